#!/usr/bin/env python3
"""The cases of tests/cases/both_faces.json against the real ipconv; the
page's tests (web/test_page.py) read the same file, so that the two faces
cannot drift apart unseen.

A list is given every way the command line takes one: as a file (@FILE),
on standard input as @-, as -, and, for aggregate, with no list at all.

Usage: both_faces_test.py IPCONV
"""
import json
import os
import pathlib
import subprocess
import sys
import tempfile

IPCONV = sys.argv[1]
CASES = json.loads((pathlib.Path(__file__).parent / "cases" / "both_faces.json").read_text())
failures = []


def run(args, stdin=""):
    done = subprocess.run([IPCONV, *args], input=stdin.encode(), capture_output=True, check=False)
    return done.stdout.decode(), done.stderr.decode(), done.returncode


def fail(case, what):
    failures.append(f"{json.dumps(case)}: {what}")


def text_fields(output):
    """The 'Label:   value' lines of show's text, by label."""
    fields = {}
    for line in output.splitlines():
        label, _, value = line.partition(":")
        fields[label] = value.strip()
    return fields


for case in CASES["show"]:
    out, err, status = run(["show", case["value"]])
    if "refused" in case:
        expected = f"ipconv: '{case['value']}': {case['refused']}\n"
        if status != 1 or out != "" or not err.startswith(expected):
            fail(case, f"status {status}, output {out!r}, diagnostic {err!r}")
        continue
    fields = text_fields(out)
    if status != 0 or err:
        fail(case, f"status {status}, diagnostic {err!r}")
    for label, value in case["fields"].items():
        if fields.get(label) != value:
            fail(case, f"{label}: {fields.get(label)!r}")
    for label in case.get("absent", []):
        if label in fields:
            fail(case, f"{label} is there: {fields[label]!r}")

with tempfile.TemporaryDirectory() as directory:
    for number, case in enumerate(CASES["list"]):
        first = os.path.join(directory, f"{number}.first")
        pathlib.Path(first).write_bytes(case["list"].encode())
        second = []
        if "second" in case:
            path = os.path.join(directory, f"{number}.second")
            pathlib.Path(path).write_bytes(case["second"].encode())
            second = ["@" + path]
        ways = [([f"@{first}"], ""), (["@-"], case["list"]), (["-"], case["list"])]
        if case["operation"] == "aggregate":
            ways.append(([], case["list"]))
        for lists, stdin in ways:
            out, err, status = run([case["operation"], *lists, *second], stdin)
            refused = len(err.splitlines())
            if out != case["output"] or refused != case["refused"]:
                fail(case, f"{lists}: output {out!r}, diagnostics {err!r}")
            if refused and status == 0:
                fail(case, f"{lists}: status 0 after a refused line")

for case in CASES["split"]:
    way = ([case["length"]] if "length" in case else
           ["--parts", case["parts"]] if "parts" in case else ["--hosts", case["hosts"]])
    out, err, status = run(["split", case["prefix"], *way])
    if "refused" in case:
        if status != 1 or out != "" or not err.rstrip("\n").endswith(": " + case["refused"]):
            fail(case, f"status {status}, output {out!r}, diagnostic {err!r}")
    elif out.splitlines() != case["output"] or err or status != 0:
        fail(case, f"status {status}, output {out!r}, diagnostic {err!r}")

for failure in failures:
    print("FAIL", failure)
print(f"{len(failures)} failures")
sys.exit(1 if failures else 0)
