#!/usr/bin/env python3
"""The set commands of the real executable against brute-force sets.

Seeded random lists of addresses, prefixes (host bits set or not) and
ranges fall in four small windows, a /16 at either end of the IPv4 space
and a /112 at either end of the IPv6 space, so that 0.0.0.0, the last IPv4
address, :: and the last IPv6 address come up. Each window of a list is
held as one flag per address (a Python int), and exclude, common, diff,
complement (--within a window, and of the whole space), count and
overlaps are checked against the flags, or for overlaps against every
pair of entries compared directly. Outputs are read back by Python's
ipaddress, which must find the fewest prefixes (or ranges) in order,
IPv4 first. Then the identities: A is (A exclude B) with (A common B);
the complement of the complement is the aggregate; a list differs from
neither itself nor its aggregate.

Lists go as commas in an argument and as @FILE files with comments and
blank lines, mixed.

Usage: sets_oracle_test.py PATH/TO/ipconv [TRIALS]
"""
import ipaddress
import os
import random
import re
import subprocess
import sys
import tempfile

EXE = sys.argv[1]
TRIALS = int(sys.argv[2]) if len(sys.argv) > 2 else 40
SPAN = 1 << 16

# (family, first address of the window)
WINDOWS = [
    (4, 0),
    (4, (1 << 32) - SPAN),
    (6, 0),
    (6, (1 << 128) - SPAN),
]
WIDTH = {4: 32, 6: 128}
FULL = {4: (1 << 32) - 1, 6: (1 << 128) - 1}

failures = []


def fail(what):
    failures.append(what)
    print("FAIL:", what, file=sys.stderr)


def address_text(family, value):
    return str(ipaddress.IPv4Address(value) if family == 4 else ipaddress.IPv6Address(value))


class Entry:
    """A value as written, and the addresses it stands for."""

    def __init__(self, family, first, last, text):
        self.family, self.first, self.last, self.text = family, first, last, text


def random_entry(rng):
    family, base = rng.choice(WINDOWS)
    width = WIDTH[family]
    kind = rng.random()
    if kind < 0.3:
        offset = rng.choice([0, SPAN - 1, rng.randrange(SPAN)])
        value = base + offset
        return Entry(family, value, value, address_text(family, value))
    if kind < 0.7:
        length = rng.randint(width - 16, width)
        host = width - length
        value = base + rng.randrange(SPAN)
        first = value >> host << host
        last = first | ((1 << host) - 1)
        # Host bits set half the time: they are ignored.
        written = value if rng.random() < 0.5 else first
        return Entry(family, first, last, "%s/%d" % (address_text(family, written), length))
    a, b = sorted(base + rng.randrange(SPAN) for _ in range(2))
    if rng.random() < 0.2:
        a = base
    return Entry(family, a, b, "%s-%s" % (address_text(family, a), address_text(family, b)))


def random_list(rng):
    return [random_entry(rng) for _ in range(rng.randint(0, 12))]


def flags_of(entries):
    """One int of flags for each window."""
    flags = [0] * len(WINDOWS)
    for e in entries:
        for i, (family, base) in enumerate(WINDOWS):
            if e.family == family and base <= e.first < base + SPAN:
                lo, hi = e.first - base, e.last - base
                flags[i] |= ((1 << (hi - lo + 1)) - 1) << lo
    return flags


def runs_of(flags):
    """The maximal runs as (family, first, last), in address order."""
    runs = []
    for (family, base), bits in zip(WINDOWS, flags):
        text = bin(bits)[2:][::-1]  # bit 0 first
        for match in re.finditer("1+", text):
            runs.append((family, base + match.start(), base + match.end() - 1))
    return runs


def prefixes_of(runs):
    out = []
    for family, first, last in runs:
        cls = ipaddress.IPv4Address if family == 4 else ipaddress.IPv6Address
        for net in ipaddress.summarize_address_range(cls(first), cls(last)):
            out.append((family, int(net.network_address), int(net.broadcast_address)))
    return out


def expected_lines(runs, ranges):
    return list(runs) if ranges else prefixes_of(runs)


def parse_line(line, ranges):
    """A line of a set's output as (family, first, last); prefixes must be
    written with their host bits clear."""
    if ranges:
        if "-" in line:
            a, b = line.split("-")
            a, b = ipaddress.ip_address(a), ipaddress.ip_address(b)
            if a >= b:
                raise ValueError("a range of one address, or reversed: " + line)
        else:
            a = b = ipaddress.ip_address(line)
        return (a.version, int(a), int(b))
    net = ipaddress.ip_network(line, strict=True)
    return (net.version, int(net.network_address), int(net.broadcast_address))


class Lists:
    """Writes lists as arguments, half of them as @FILE with notes."""

    def __init__(self, rng, directory):
        self.rng, self.directory, self.files = rng, directory, 0

    def argument(self, entries):
        if not entries:
            # An empty list can only be a file.
            return self.file(entries)
        if self.rng.random() < 0.5:
            return ",".join(e.text for e in entries)
        return self.file(entries)

    def file(self, entries):
        self.files += 1
        path = os.path.join(self.directory, "list%d" % self.files)
        with open(path, "w") as f:
            f.write("# a list\n")
            for e in entries:
                f.write("  " + e.text + (" # note\n" if self.rng.random() < 0.3 else "\n"))
                if self.rng.random() < 0.2:
                    f.write("\n")
        return "@" + path


def run(args, stdin=""):
    done = subprocess.run([EXE] + args, input=stdin.encode(), capture_output=True)
    return done.stdout.decode(), done.stderr.decode(), done.returncode


def check_set(name, args, runs, ranges=False):
    out, err, status = run(args)
    if status != 0 or err:
        fail("%s: status %d, %r" % (name, status, err))
        return out
    try:
        got = [parse_line(line, ranges) for line in out.splitlines()]
    except ValueError as e:
        fail("%s: %s" % (name, e))
        return out
    if got != expected_lines(runs, ranges):
        fail("%s %s: got %s\nwanted %s" % (name, args, got, expected_lines(runs, ranges)))
    return out


def window_prefix(window):
    family, base = window
    return "%s/%d" % (address_text(family, base), WIDTH[family] - 16)


def complement_runs(runs):
    """Of the whole space of each family present."""
    out = []
    for family in (4, 6):
        mine = [r for r in runs if r[0] == family]
        if not mine:
            continue
        at = 0
        for _, first, last in mine:
            if first > at:
                out.append((family, at, first - 1))
            at = last + 1
        if at <= FULL[family]:
            out.append((family, at, FULL[family]))
    return out


def relation(a, b):
    if a.first == b.first and a.last == b.last:
        return "equals"
    if a.first <= b.first and b.last <= a.last:
        return "holds"
    if b.first <= a.first and a.last <= b.last:
        return "inside"
    return "overlaps"


def check_overlaps(lists, writer):
    """Every pair of entries of the lists, compared directly."""
    named = len(lists) > 1
    places = []
    arguments = []
    for number, entries in enumerate(lists, 1):
        argument = writer.argument(entries)
        arguments.append(argument)
        if argument.startswith("@"):
            # Its lines: the note, then each entry and perhaps a blank line.
            with open(argument[1:]) as f:
                lines = f.read().split("\n")
            at = [i + 1 for i, line in enumerate(lines) if line.strip() and
                  not line.strip().startswith("#")]
        else:
            at = list(range(1, len(entries) + 1))
        for e, place in zip(entries, at):
            places.append((e, ("%d:%d" % (number, place)) if named else str(place)))
    wanted = []
    for i in range(len(places)):
        for j in range(i + 1, len(places)):
            a, pa = places[i]
            b, pb = places[j]
            if a.family == b.family and a.first <= b.last and b.first <= a.last:
                wanted.append("%s: %s %s %s: %s" % (pa, a.text, relation(a, b), pb, b.text))
    out, err, status = run(["overlaps"] + arguments)
    if sorted(out.splitlines()) != sorted(wanted) or err or status != (1 if wanted else 0):
        fail("overlaps %s: status %d, got\n%s\nwanted\n%s" %
             (arguments, status, out, "\n".join(sorted(wanted))))


def and_not(a, b):
    return [x & ~y for x, y in zip(a, b)]


def check_trial(rng, directory):
    writer = Lists(rng, directory)
    lists = [random_list(rng) for _ in range(rng.randint(2, 4))]
    flags = [flags_of(entries) for entries in lists]
    args = [writer.argument(entries) for entries in lists]
    ranges = rng.random() < 0.5
    option = ["--ranges"] if ranges else []

    union_rest = [0] * len(WINDOWS)
    for f in flags[1:]:
        union_rest = [x | y for x, y in zip(union_rest, f)]
    check_set("exclude", ["exclude"] + option + args, runs_of(and_not(flags[0], union_rest)),
              ranges)

    every = flags[0]
    for f in flags[1:]:
        every = [x & y for x, y in zip(every, f)]
    check_set("common", ["common"] + option + args, runs_of(every), ranges)

    whole = [0] * len(WINDOWS)
    for f in flags:
        whole = [x | y for x, y in zip(whole, f)]
    aggregate = check_set("aggregate", ["aggregate"] + args, runs_of(whole))

    # diff of the first two: each side's runs, merged in address order.
    left, right = flags[0], flags[1]
    pieces = sorted([("<",) + r for r in runs_of(and_not(left, right))] +
                    [(">",) + r for r in runs_of(and_not(right, left))],
                    key=lambda p: (p[1], p[2]))
    wanted = []
    for mark, family, first, last in pieces:
        for line in expected_lines([(family, first, last)], ranges):
            wanted.append((mark,) + line)
    out, err, status = run(["diff"] + option + args[:2])
    got = [(line[0], ) + parse_line(line[2:], ranges) for line in out.splitlines()]
    if got != wanted or err or status != (1 if wanted else 0) or \
            any(line[1] != " " for line in out.splitlines()):
        fail("diff %s: status %d, got %s, wanted %s" % (args[:2], status, got, wanted))

    # complement within each window, and of the whole space.
    for i, window in enumerate(WINDOWS):
        mask = (1 << SPAN) - 1
        inside = [0] * len(WINDOWS)
        inside[i] = mask & ~whole[i]
        check_set("complement --within", ["complement", "--within", window_prefix(window)] +
                  option + args, runs_of(inside), ranges)
    complement = check_set("complement", ["complement"] + args,
                           complement_runs(runs_of(whole)))

    # count: one line for each family present.
    wanted = ""
    for family in (4, 6):
        if any(f == family and bits for (f, _), bits in zip(WINDOWS, whole)):
            total = sum(bin(bits).count("1") for (f, _), bits in zip(WINDOWS, whole)
                        if f == family)
            wanted += "IPv%d %d\n" % (family, total)
    out, err, status = run(["count"] + args)
    if (out, err, status) != (wanted, "", 0):
        fail("count %s: %r %r %d, wanted %r" % (args, out, err, status, wanted))

    # Identities, through files of the outputs.
    def saved(name, text):
        path = os.path.join(directory, name)
        with open(path, "w") as f:
            f.write(text)
        return "@" + path

    first, second = args[0], args[1]
    less = saved("less", run(["exclude", first, second])[0])
    both = saved("both", run(["common", first, second])[0])
    alone = run(["aggregate", first])[0]
    if run(["aggregate", less, both])[0] != alone:
        fail("A is not (A exclude B) with (A common B) for %s %s" % (first, second))
    again = run(["complement", saved("complement", complement)])[0]
    if again != aggregate:
        fail("the complement of the complement of %s is not their aggregate" % args)
    for other in (first, saved("aggregate", alone)):
        out, err, status = run(["diff", first, other])
        if (out, err, status) != ("", "", 0):
            fail("diff of %s with %s: %r %r %d" % (first, other, out, err, status))

    check_overlaps(lists[:rng.randint(1, 2)], writer)


def main():
    rng = random.Random(2026)
    with tempfile.TemporaryDirectory() as directory:
        for _ in range(TRIALS):
            check_trial(rng, directory)
            if len(failures) > 10:
                break
    print("%d trials, %d failures" % (TRIALS, len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
