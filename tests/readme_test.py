#!/usr/bin/env python3
"""Runs every example of the README that shows a prompt ("    $ COMMAND")
through bash in a copy of docs/examples, with the ipconv under test first
on the PATH, and compares what it writes (standard output and error
together, as a terminal shows them) with the lines the README shows under
it.

In the README's lines, a line "..." stands for any number of lines, and
"..." within a line for any text there ("Binary: 0010...", "{...}");
blanks at the end of a line are not compared (the menu's prompt ends in
one).

The README's contents must list its sections, each once, in their order
and at their depth, with the link GitHub makes for each heading.

An example that reads a MaxMind DB file (".mmdb") is not run: no such
database can be shipped here. Nor is one that reads a file that such an
example writes ("> dach.list"). Each is listed as skipped.

Usage: readme_test.py README.md EXAMPLES_DIR PATH/TO/ipconv
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile


def examples(readme):
    """(line number, command, expected lines) of each prompt in the README's
    indented blocks; the expected lines run to the next prompt or the end
    of the block."""
    found = []
    current = None
    for number, line in enumerate(readme.splitlines(), 1):
        if line.startswith("    $ "):
            current = (number, line[6:], [])
            found.append(current)
        elif current is not None and line.startswith("    "):
            current[2].append(line[4:])
        else:
            current = None
    return found


def contents_problems(readme):
    """How the "## Contents" list parts from the headings after it."""
    lines = readme.splitlines()
    start = lines.index("## Contents")
    listed = []
    for line in lines[start + 1:]:
        if line.startswith("#"):
            break
        item = re.fullmatch(r"( *)- \[(.+)\]\(#([^)]+)\)", line)
        if item:
            listed.append((len(item.group(1)) // 2, item.group(2), item.group(3)))
    headings = []
    for line in lines[start + 1:]:
        heading = re.fullmatch(r"(##+) (.+)", line)
        if heading:
            title = heading.group(2)
            link = re.sub(r"[^\w\- ]", "", title.strip().lower()).replace(" ", "-")
            headings.append((len(heading.group(1)) - 2, title, link))
    return [] if listed == headings else [f"contents {listed} but headings {headings}"]


def matches(expected, got):
    """Whether the lines `got` are those of `expected`, with its elisions."""
    if not expected:
        return not got
    head = expected[0]
    if head == "...":
        return any(matches(expected[1:], got[i:]) for i in range(len(got) + 1))
    if not got:
        return False
    pattern = ".*".join(re.escape(part) for part in head.rstrip().split("..."))
    return bool(re.fullmatch(pattern, got[0].rstrip())) and matches(expected[1:], got[1:])


def main():
    readme_path, examples_dir, ipconv = sys.argv[1:4]
    with open(readme_path, encoding="utf-8") as file:
        readme = file.read()
    program_dir = tempfile.mkdtemp(prefix="ipconv-readme-bin-")
    work = tempfile.mkdtemp(prefix="ipconv-readme-")
    failed = passed = 0
    for problem in contents_problems(readme):
        failed += 1
        print(f"FAILED: {problem}")
    try:
        os.symlink(os.path.abspath(ipconv), os.path.join(program_dir, "ipconv"))
        shutil.copytree(examples_dir, work, dirs_exist_ok=True)
        environment = dict(os.environ, PATH=program_dir + os.pathsep + os.environ["PATH"],
                           LC_ALL="C")
        unshipped = set()
        for number, command, expected in examples(readme):
            reads = set(re.findall(r"[\w.-]+", command))
            if ".mmdb" in command or reads & unshipped:
                unshipped.update(re.findall(r">\s*([\w.-]+)", command))
                print(f"skipped: README.md:{number}: {command} (needs a MaxMind DB file)")
                continue
            run = subprocess.run(["bash", "-c", command], cwd=work, env=environment,
                                 stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                 stderr=subprocess.STDOUT, check=False)
            got = run.stdout.decode("utf-8", "replace").splitlines()
            if matches(expected, got):
                passed += 1
                continue
            failed += 1
            print(f"FAILED: README.md:{number}: {command}")
            print("  the README shows:")
            print("".join(f"    {line}\n" for line in expected), end="")
            print(f"  it wrote (status {run.returncode}):")
            print("".join(f"    {line}\n" for line in got), end="")
    finally:
        shutil.rmtree(program_dir, ignore_errors=True)
        shutil.rmtree(work, ignore_errors=True)
    print(f"{passed} passed, {failed} failed")
    return 1 if failed or not passed else 0


if __name__ == "__main__":
    sys.exit(main())
