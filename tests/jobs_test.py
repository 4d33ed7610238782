#!/usr/bin/env python3
"""-j N against -j 1 on the real executable: every command that works a
regular file with threads gives, for every input and block size, the
standard output, standard error and exit status of one thread, byte for
byte.

The inputs are seeded: log lines with IPv4 and IPv6 addresses (mapped,
bracketed, with ports), values the commands refuse, blank lines, CR LF
line ends, lines longer than the 64 KiB a line may hold (one of them
longer than a block, and one last with no newline), inputs smaller than a
block and inputs of many blocks. IPCONV_TEST_BLOCK_SIZE makes the blocks
small enough that a few hundred kilobytes cross hundreds of them, and
the block size of a run that leaves it alone is tried too.

Besides: a pipe is still read a line at a time, each answer written
before the next line comes (a co-process waits for it); a FILE that
cannot be read among ones that can is named, the others read, status 2.

Usage: jobs_test.py [--short] IPCONV [MMDB_TEST_DATA]
       jobs_test.py --windows "WINE IPCONV.EXE"  fewer commands and inputs,
                                                no terminal or co-process
--short, for a sanitized build: the same commands on smaller inputs and
fewer block sizes, in minutes rather than tens of them.
"""
import os
import pty
import random
import select
import shlex
import subprocess
import sys
import tempfile

SHORT = len(sys.argv) > 1 and sys.argv[1] == "--short"
if SHORT:
    del sys.argv[1]
WINDOWS = sys.argv[1] == "--windows"
IPCONV = shlex.split(sys.argv[2]) if WINDOWS else [sys.argv[1]]
MMDB = sys.argv[2] if len(sys.argv) > 2 and not WINDOWS else ""
LONGEST = 64 << 10
failures = []


def address(rng):
    kind = rng.random()
    if kind < 0.45:
        return ".".join(str(rng.randrange(256)) for _ in range(4))
    if kind < 0.55:
        # The test databases' networks, so that enrich finds something.
        return rng.choice(["81.2.69.", "89.160.20.", "216.160.83.", "2.125.160.", "67.43.156.",
                           "1.128.0."]) + str(rng.randrange(256))
    if kind < 0.85:
        groups = [format(rng.randrange(1 << 16), "x") for _ in range(8)]
        if rng.random() < 0.5:
            cut = rng.randrange(1, 7)
            return ":".join(groups[:cut]) + "::" + groups[7]
        return ":".join(groups)
    if kind < 0.92:
        return "::ffff:" + ".".join(str(rng.randrange(256)) for _ in range(4))
    return "2001:" + rng.choice(["218", "480", "db8"]) + "::" + format(rng.randrange(1 << 16), "x")


def line(rng):
    """One line without its end: mostly logs, some bare values, refused
    values (decimal numbers, for show's hint), blanks, and long lines."""
    kind = rng.random()
    if kind < 0.40:
        client = address(rng)
        if ":" in client and rng.random() < 0.5:
            client = "[" + client + "]:" + str(rng.randrange(65536))
        return (f'{client} - - [15/Dec/2026:10:00:{rng.randrange(60):02}] "GET /x?y={rng.randrange(99)} '
                f'HTTP/1.1" 200 {rng.randrange(99999)} "-" "curl/8" to {address(rng)}')
    if kind < 0.65:
        return address(rng)
    if kind < 0.70:
        return f"{address(rng)}\t{address(rng)}\t{rng.randrange(9)}"
    if kind < 0.78:
        return rng.choice(["300.1.2.3", "1.2.3", "::g", "not an address", "1.2.3.4/33",
                           str(rng.randrange(1 << 32)), "  10.0.0.1  ", "10.0.0.1 x"])
    if kind < 0.86:
        return rng.choice(["", " ", "\t"])
    if kind < 0.995:
        return f"{address(rng)} x{rng.randrange(9)}"
    # Longer than a line may be: by a little, or by many blocks.
    return address(rng) + " " + "y" * rng.choice([LONGEST - 10, LONGEST + 1, LONGEST + 5000, 300000])


def make_input(rng, count):
    parts = []
    for _ in range(count):
        end = "\r\n" if rng.random() < 0.1 else "\n"
        parts.append(line(rng) + end)
    text = "".join(parts)
    ending = rng.random()
    if ending < 0.3:
        text = text.rstrip("\n")  # a last line with no newline
    elif ending < 0.4:
        text += "z" * (LONGEST + 100)  # and that one too long
    return text.encode()


def run(args, stdin_path, env_block=None, offset=0):
    env = dict(os.environ)
    env.pop("IPCONV_TEST_BLOCK_SIZE", None)
    if env_block is not None:
        env["IPCONV_TEST_BLOCK_SIZE"] = str(env_block)
    with open(stdin_path, "rb") as stdin:
        stdin.seek(offset)
        done = subprocess.run(IPCONV + args, stdin=stdin, capture_output=True, env=env,
                              timeout=300)
    return done.stdout, done.stderr, done.returncode


def to_full_disk(args, stdin_path, block):
    """Standard error and the status, standard output on /dev/full."""
    env = dict(os.environ)
    env.pop("IPCONV_TEST_BLOCK_SIZE", None)
    if block is not None:
        env["IPCONV_TEST_BLOCK_SIZE"] = str(block)
    with open(stdin_path, "rb") as stdin, open("/dev/full", "wb") as full:
        done = subprocess.run(IPCONV + args, stdin=stdin, stdout=full, stderr=subprocess.PIPE,
                              env=env, timeout=300)
    return done.stderr, done.returncode


def on_terminal(args, stdin_path, block):
    """What a terminal shows of both streams, and the status."""
    env = dict(os.environ)
    env.pop("IPCONV_TEST_BLOCK_SIZE", None)
    if block is not None:
        env["IPCONV_TEST_BLOCK_SIZE"] = str(block)
    master, slave = pty.openpty()
    with open(stdin_path, "rb") as stdin:
        process = subprocess.Popen(IPCONV + args, stdin=stdin, stdout=slave, stderr=slave,
                                   env=env)
    os.close(slave)
    seen = []
    while True:
        try:
            chunk = os.read(master, 65536)
        except OSError:  # EIO: the last writer has gone
            break
        if not chunk:
            break
        seen.append(chunk)
    os.close(master)
    return b"".join(seen), process.wait(timeout=60)


def compare(name, args, stdin_path, blocks, offset=0):
    """args hold {J}, replaced by -j 1 and by -j N."""
    one = run([a.replace("{J}", "1") for a in args], stdin_path, None, offset)
    for jobs, block in blocks:
        many = run([a.replace("{J}", str(jobs)) for a in args], stdin_path, block, offset)
        if many != one:
            which = [k for k, a, b in zip(("stdout", "stderr", "status"), one, many) if a != b]
            failures.append(f"{name}: -j {jobs} with blocks of {block} differs from -j 1 in "
                            f"{', '.join(which)}: ipconv {' '.join(args)}")
            for k, a, b in zip(("stdout", "stderr", "status"), one, many):
                if a != b and k != "status":
                    at = next((i for i in range(min(len(a), len(b))) if a[i] != b[i]),
                              min(len(a), len(b)))
                    failures.append(f"  {k} at byte {at}: -j 1 {a[at:at + 80]!r}, "
                                    f"-j {jobs} {b[at:at + 80]!r}")
    return one


def main():
    work = tempfile.mkdtemp()
    rng = random.Random(20261218)
    inputs = []
    # Smaller than one block of the default size, and of many blocks.
    counts = (1, 7, 300, 4000, 20000)
    if WINDOWS:
        counts = (7, 1000)
    elif SHORT:
        counts = (1, 7, 300, 1200)
    for count in counts:
        path = os.path.join(work, f"in{count}")
        with open(path, "wb") as out:
            out.write(make_input(rng, count))
        inputs.append(path)
    empty = os.path.join(work, "empty")
    open(empty, "wb").close()
    inputs.append(empty)
    tail = os.path.join(work, "tail")
    with open(tail, "wb") as out:
        out.write(b"10.0.0.1\n" + b"q" * (LONGEST * 5))  # a last line of many blocks
    inputs.append(tail)

    # (threads, block size): tiny blocks that cut near every line, one
    # below the longest line, and the usual size (None).
    blocks = [(3, 97), (2, 4096), (7, 50000), (4, None)]
    if WINDOWS:
        blocks = [(3, 97), (4, None)]
    elif SHORT:
        blocks = [(3, 97), (2, 4096), (4, None)]

    commands = [
        ("conversion", ["ipv4-to-decimal", "-j", "{J}"]),
        ("conversion 5", ["5", "--jobs={J}"]),
        ("conversion field", ["ipv6-expand", "-j{J}", "--field", "2", "--null", "\\N"]),
        ("conversion append -q", ["ipv4-to-hex", "-j", "{J}", "-a", "-q"]),
        ("show json", ["show", "--json", "-j", "{J}"]),
        ("show tsv", ["show", "--format", "tsv", "--header", "-j", "{J}"]),
        ("show tsv field", ["show", "--format", "tsv", "-f", "1", "-j", "{J}"]),
        ("show text", ["show", "-j", "{J}"]),
        ("anonymize", ["anonymize", "-j", "{J}"]),
        ("anonymize bits", ["anonymize", "--ipv4", "16", "--ipv6", "32", "--keep-nonglobal",
                            "-j", "{J}"]),
        ("anonymize field", ["anonymize", "-f", "2", "-j", "{J}"]),
        ("anonymize null", ["anonymize", "-f", "3", "--null", "-", "-j", "{J}"]),
        ("match", ["match", "-j", "{J}", "0.0.0.0/1,2000::/4"]),
        ("match tag", ["match", "-j", "{J}", "--tag", "-e", "81.2.69.0/24,1.0.0.0/8"]),
        ("match -v -c", ["match", "-j", "{J}", "-v", "-c", "10.0.0.0/8,::/1"]),
        ("match -o", ["match", "-j", "{J}", "-o", "128.0.0.0/1"]),
        ("match field", ["match", "-j", "{J}", "--field", "1", "0.0.0.0/0,::/0"]),
        ("match none", ["match", "-j", "{J}", "192.0.2.0/24"]),
        ("match -q", ["match", "-j", "{J}", "-q", "81.2.69.0/24"]),
    ]
    if WINDOWS:
        commands = [c for c in commands if c[0] in ("conversion", "anonymize field", "match tag",
                                                    "match -v -c", "show json")]
    if MMDB:
        city = os.path.join(MMDB, "GeoIP2-City-Test.mmdb")
        asn = os.path.join(MMDB, "GeoLite2-ASN-Test.mmdb")
        broken = os.path.join(MMDB, "GeoIP2-City-Test-Broken-Double-Format.mmdb")
        commands += [
            ("enrich", ["enrich", "-j", "{J}", "--db", city, "--db", asn]),
            ("enrich all", ["enrich", "-j", "{J}", "--db", city, "--all", "--columns",
                            "country,city,network", "--null", "-"]),
            ("enrich field", ["enrich", "-j", "{J}", "--db", asn, "-f", "1"]),
            ("enrich broken", ["enrich", "-j", "{J}", "--db", broken, "--columns",
                               "country,city"]),
            ("show db", ["show", "--json", "-j", "{J}", "--db", city, "--db-path",
                         "location latitude"]),
        ]
    for name, args in commands:
        for path in inputs:
            compare(f"{name} < {os.path.basename(path)}", args, path, blocks)

    # Two inputs of a few blocks and of many.
    pair = inputs[:2] if WINDOWS else inputs[2:4]

    # Standard input that an earlier reader left in the middle of its file,
    # in the middle of a line: it is read from there, as one thread reads it.
    for name, args in [("anonymize", ["anonymize", "-j", "{J}"]),
                       ("match -c", ["match", "-c", "-j", "{J}", "::/0"])]:
        for offset in (1, 5000, 123457):
            compare(f"{name} from byte {offset}", args, pair[1], blocks, offset)

    # FILE operands, as match, anonymize and enrich read them: each file
    # cut on its own, the names in the diagnostics, one missing.
    files = [pair[0], os.path.join(work, "missing"), pair[1], work]
    for name, args in [("anonymize FILEs", ["anonymize", "-j", "{J}"]),
                       ("anonymize field FILEs", ["anonymize", "-j", "{J}", "-f", "2"]),
                       ("match FILEs", ["match", "-j", "{J}", "-c", "0.0.0.0/2"]),
                       ("match FILEs names", ["match", "-j", "{J}", "--tag", "0.0.0.0/3"])]:
        _, err, status = compare(name, args + files, empty, blocks)
        if status != 2 or b"missing: No such file or directory" not in err:
            failures.append(f"{name}: a missing FILE is not named, or the status is not 2")

    if WINDOWS:
        return report()

    # Output that cannot be written (a full disk): one thread writes what
    # it has before each read of 64 KiB, and stops at the first write that
    # fails; the diagnostics that reached standard error before it are the
    # same whatever the threads.
    for name, args in [("conversion", ["ipv4-to-decimal", "-j", "{J}"]),
                       ("show tsv", ["show", "--format", "tsv", "--header", "-j", "{J}"]),
                       ("anonymize field", ["anonymize", "-f", "2", "-j", "{J}"]),
                       ("match field", ["match", "-j", "{J}", "--field", "1", "::/0"])]:
        for path in inputs[2:5]:
            seen = [to_full_disk([a.replace("{J}", j) for a in args], path, block)
                    for j, block in (("1", None), ("3", 97), ("2", 70000), ("4", None))]
            if any(each != seen[0] for each in seen[1:]):
                failures.append(f"{name} < {os.path.basename(path)}: after a failed write, "
                                f"-j N's diagnostics or status differ from -j 1's")

    # A terminal for both streams, as a person running it sees them: each
    # line at once, the diagnostics between the lines they follow, as with
    # one thread.
    for name, args in [("conversion", ["ipv4-to-decimal", "-j", "{J}"]),
                       ("show json", ["show", "--json", "-j", "{J}"]),
                       ("anonymize field", ["anonymize", "-f", "2", "-j", "{J}"]),
                       ("match field", ["match", "-j", "{J}", "--field", "1", "::/0"])]:
        for path in inputs[1:4]:
            seen = [on_terminal([a.replace("{J}", j) for a in args], path, block)
                    for j, block in (("1", None), ("3", 97))]
            if seen[0] != seen[1]:
                failures.append(f"{name} < {os.path.basename(path)}: a terminal sees -j 3 "
                                f"otherwise than -j 1")

    # A co-process: each line's answer comes before the next line is sent,
    # through a pipe, whatever -j says.
    for args in (["anonymize", "-j", "4"], ["5", "-j", "4"], ["match", "-j", "4", "0.0.0.0/0"],
                 ["show", "--json", "-j", "4"]):
        co = subprocess.Popen(IPCONV + args, stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        for value in ("10.1.2.3", "192.168.7.7"):
            co.stdin.write(value.encode() + b"\n")
            co.stdin.flush()
            ready, _, _ = select.select([co.stdout], [], [], 20)
            answer = os.read(co.stdout.fileno(), 65536) if ready else b""
            if not answer.endswith(b"\n"):
                failures.append(f"ipconv {' '.join(args)}: no answer to {value} through a pipe "
                                f"before the next line")
                break
        co.stdin.close()
        co.wait(timeout=20)

    return report()


def report():
    if failures:
        print("\n".join(failures))
        return 1
    print("every command alike at every -j, over files and FILEs" +
          ("" if WINDOWS else "; pipes still stream"))
    return 0


sys.exit(main())
