#!/usr/bin/python3
"""db-networks and enrich of the real executable against Python's maxminddb.

db-networks: the networks of each country or AS asked, found here apart
from ipconv by walking each family's space with maxminddb's look-ups (each
answer's network is skipped whole), merged by Python's ipaddress.
match --db: the same lines as match -f with db-networks' list.
enrich: seeded random log lines, their addresses taken from the databases'
networks and from anywhere, each column read by maxminddb by the rules of
geo_oracle_test.fields(). Then the faults: databases refused at open, a
broken one, and usage errors, with their statuses and messages.

Usage: geo_commands_test.py IPCONV TEST_DATA_DIR
IPCONV may be a command of several words split at blanks ("wine ipconv.exe").
"""
import ipaddress
import os
import random
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from geo_testing import (  # noqa: E402  (exits 77 without maxminddb)
    check, finish, held_networks, has_ipv4, maxminddb, open_with_addresses, python_columns, run)
from geo_oracle_test import fields  # noqa: E402  (the same rules, read apart from ipconv)


def expected_networks(reader, countries, asns):
    chosen = {4: [], 6: []}
    for version in (4, 6):
        if version == 4 and reader.metadata().ip_version == 6 and not has_ipv4(reader):
            continue
        for network, record in held_networks(reader, version):
            f = fields(record)
            if f[0].upper() in countries or (f[5] and int(f[5]) in asns):
                chosen[version].append(network)
    return [str(n) for v in (4, 6) for n in ipaddress.collapse_addresses(chosen[v])]


def test_db_networks(ipconv, data):
    cases = [
        ("GeoIP2-Country-Test.mmdb", ["GB"], []),
        ("GeoIP2-Country-Test.mmdb", ["us", "JP", "SE"], []),
        ("GeoIP2-City-Test.mmdb", ["GB", "CN", "PH", "KR"], []),
        ("GeoLite2-ASN-Test.mmdb", [], [1221, 237]),
        ("GeoIP2-Enterprise-Test.mmdb", ["US"], [7922]),
        ("MaxMind-DB-test-decoder.mmdb", [], []),
    ]
    for name, countries, asns in cases:
        path = f"{data}/{name}"
        reader = maxminddb.open_database(path, maxminddb.MODE_MMAP_EXT)
        want = expected_networks(reader, {c.upper() for c in countries}, set(asns))
        reader.close()
        args = ["db-networks", "--db", path]
        if countries:
            args += ["--country", ",".join(countries)]
        if asns:
            args += ["--asn", ",".join(f"AS{n}" if i % 2 else str(n) for i, n in enumerate(asns))]
        if not countries and not asns:
            args += ["--country", "ZZ"]
        got = run(ipconv, *args)
        check(got.stdout.splitlines() == want,
              f"db-networks {name} {countries} {asns}:\n  ipconv {got.stdout.split()}\n  python {want}")
        check(got.returncode == (0 if want else 1), f"db-networks {name} status {got.returncode}")
        check((got.stderr == "") == bool(want), f"db-networks {name} stderr {got.stderr!r}")
        print(f"db-networks {name}: {len(want)} networks")


def same_columns(got, want, columns):
    if len(got) != len(want):
        return False
    for g, w, column in zip(got, want, columns * (len(got) // max(len(columns), 1))):
        if column == "network" and w != "\\N" and g != "\\N":
            if ipaddress.ip_network(g) != ipaddress.ip_network(w):
                return False
        elif g != w:
            return False
    return True


def test_enrich(ipconv, data):
    rng = random.Random(20261217)
    sets = [
        (["GeoIP2-City-Test.mmdb", "GeoLite2-ASN-Test.mmdb"],
         ["country", "country_name", "continent", "city", "region", "asn", "as_org", "network"]),
        (["GeoIP2-Country-Test.mmdb"], ["country", "network"]),
        (["GeoLite2-ASN-Test.mmdb", "GeoIP2-Country-Test.mmdb"], ["asn", "country"]),
        (["MaxMind-DB-no-ipv4-search-tree.mmdb"], ["country", "network"]),
        # One database and no network: each record's row is written whole.
        (["GeoIP2-City-Test.mmdb"], ["country", "continent", "city"]),
    ]
    for names, columns in sets:
        paths = [f"{data}/{n}" for n in names]
        readers, addresses = open_with_addresses(rng, paths, 2000)
        lines, want = [], []
        for i, address in enumerate(addresses):
            if i % 50 == 7:
                lines.append(f"{i} no address on this line")
                want.append(["\\N"] * len(columns))
                continue
            text = f"[{address}]:443" if address.version == 6 and i % 3 == 0 else str(address)
            lines.append(f"{i} - - {text} \"GET /x HTTP/1.1\" 200")
            want.append(python_columns(readers, str(address), columns))
        args = ["enrich", "--columns", ",".join(columns), "--null", "\\N"]
        for path in paths:
            args += ["--db", path]
        got = run(ipconv, *args, stdin="\n".join(lines) + "\n")
        check(got.returncode == 0 and got.stderr == "", f"enrich {names}: {got.returncode} {got.stderr}")
        rows = got.stdout.split("\n")
        check(rows[-1] == "" and len(rows) == len(lines) + 1, f"enrich {names}: {len(rows)} rows")
        for line, row, w in zip(lines, rows, want):
            cells = row.split("\t")
            check(cells[0] == line and same_columns(cells[1:], w, columns),
                  f"enrich {names}: {line}\n  ipconv {cells[1:]}\n  python {w}")
        # The same with the address alone as field 2 of a table, and with
        # every address of two-address lines.
        table = [f"{i}\t{a}\tx" for i, a in enumerate(addresses[:500])]
        got = run(ipconv, *args, "--field", "2", stdin="\n".join(table) + "\n")
        for i, row in enumerate(got.stdout.splitlines()):
            want_row = python_columns(readers, str(addresses[i]), columns)
            check(row.split("\t")[3:] == want_row or same_columns(row.split("\t")[3:], want_row, columns),
                  f"enrich --field 2 {names}: {row}")
        pairs = [f"{addresses[i]} to {addresses[i + 1]}" for i in range(0, 400, 2)]
        got = run(ipconv, *args, "--all", stdin="\n".join(pairs) + "\n")
        for i, row in enumerate(got.stdout.splitlines()):
            want_row = python_columns(readers, str(addresses[2 * i]), columns) + \
                python_columns(readers, str(addresses[2 * i + 1]), columns)
            check(same_columns(row.split("\t")[1:], want_row, columns), f"enrich --all {names}: {row}")
        for reader, _ in readers:
            reader.close()
        print(f"enrich {names}: {len(lines)} lines")


def test_match(ipconv, data):
    rng = random.Random(535)
    path = f"{data}/GeoIP2-City-Test.mmdb"
    reader = maxminddb.open_database(path, maxminddb.MODE_MMAP_EXT)
    inside = [n.network_address + rng.randrange(n.num_addresses)
              for v in (4, 6) for n, _ in held_networks(reader, v)]
    reader.close()
    lines = []
    for i in range(3000):
        address = rng.choice(inside) if i % 2 else ipaddress.ip_address(
            rng.getrandbits(32) if i % 4 == 1 else rng.getrandbits(128))
        lines.append(f"{i} {address} x")
    log = "\n".join(lines) + "\n"
    for selection in (["--country", "GB,se"], ["--country", "US", "--country", "JP"],
                      ["--asn", "1221"]):
        networks = run(ipconv, "db-networks", "--db", path, *selection)
        with tempfile.NamedTemporaryFile("w", suffix=".list") as listed:
            listed.write(networks.stdout)
            listed.flush()
            for flags in ([], ["-v"], ["-c"], ["-o"]):
                want = run(ipconv, "match", *flags, "-f", listed.name, stdin=log)
                got = run(ipconv, "match", *flags, "--db", path, *selection, stdin=log)
                check((got.stdout, got.returncode) == (want.stdout, want.returncode),
                      f"match {flags} --db {selection}: {got.returncode} {len(got.stdout)} "
                      f"{got.stderr!r}, as a list {want.returncode} {len(want.stdout)}")
        print(f"match --db {selection}: {len(networks.stdout.splitlines())} networks")


def test_faults(ipconv, data):
    with tempfile.TemporaryDirectory() as scratch:
        text = os.path.join(scratch, "notes.mmdb")
        with open(text, "w") as f:
            f.write("not a database\n")
        empty = os.path.join(scratch, "empty.mmdb")
        open(empty, "w").close()
        refused = [
            os.path.join(scratch, "missing.mmdb"), text, empty,
            f"{data}/GeoIP2-City-Test-Invalid-Node-Count.mmdb",
        ]
        for path in refused:
            for args in (["db-networks", "--db", path, "--country", "DE"],
                         ["match", "--db", path, "--country", "DE"],
                         ["enrich", "--db", path], ["enrich", "--db", f"{data}/GeoIP2-City-Test.mmdb",
                                                    "--db", path]):
                got = run(ipconv, *args, stdin="1.2.3.4\n")
                check(got.returncode == 2 and got.stdout == "" and
                      got.stderr.startswith(f"ipconv: {path}: ") and got.stderr.count("\n") == 1,
                      f"{args}: {got.returncode} {got.stdout!r} {got.stderr!r}")
    # A broken tree gives no part of a list.
    for name in ("MaxMind-DB-test-broken-pointers-24.mmdb", "MaxMind-DB-test-broken-search-tree-24.mmdb"):
        for command in ("db-networks", "match"):
            got = run(ipconv, command, "--db", f"{data}/{name}", "--country", "DE", stdin="1.1.1.1\n")
            check(got.returncode == 2 and got.stdout == "" and
                  f"{name}: the search tree is broken" in got.stderr,
                  f"{command} {name}: {got.returncode} {got.stdout!r} {got.stderr!r}")
    # A database broken where a look-up goes is one fault, status 2, for
    # every command that looks addresses up: the address keeps its row (or
    # its block) without that database's values, the others are answered,
    # and the message names the database, the line where there is one, and
    # the address. 1.1.1.16's record is broken, 1.1.1.32's pointer leaves
    # the tree; 1.1.1.1 is answered, 1.1.1.33 is in no network.
    broken = f"{data}/MaxMind-DB-test-broken-pointers-24.mmdb"
    name = os.path.basename(broken)
    good = f"{data}/MaxMind-DB-test-ipv4-24.mmdb"
    log = "a 1.1.1.1\nb 1.1.1.16\nc 1.1.1.32\nd 1.1.1.33\n"
    addresses = ["1.1.1.1", "1.1.1.16", "1.1.1.32", "1.1.1.33"]
    on_lines = [("line 2: '1.1.1.16'", "the record at data offset"),
                ("line 3: '1.1.1.32'", "search tree is corrupt")]
    as_arguments = [("'1.1.1.16'", "the record at data offset"),
                    ("'1.1.1.32'", "search tree is corrupt")]
    with tempfile.TemporaryDirectory() as scratch:
        log_file = os.path.join(scratch, "access.log")
        with open(log_file, "w") as f:
            f.write(log)
        lookups = [
            # args, standard input, the rows wanted (None: each address's own
            # block, checked by its presence), the faults' places
            (["enrich", "--db", broken, "--columns", "network", "--null", "-"], log,
             "a 1.1.1.1\t1.1.1.1/32\nb 1.1.1.16\t-\nc 1.1.1.32\t-\nd 1.1.1.33\t-\n", on_lines),
            # Whole rows, the broken record and pointer met a second time.
            (["enrich", "--db", broken, "--columns", "country,city", "--null", "-"], log + log,
             "a 1.1.1.1\t-\t-\nb 1.1.1.16\t-\t-\nc 1.1.1.32\t-\t-\nd 1.1.1.33\t-\t-\n" * 2,
             on_lines + [(place.replace("line 2", "line 6").replace("line 3", "line 7"), reason)
                         for place, reason in on_lines]),
            (["enrich", "--db", broken, "--columns", "network", "--null", "-", log_file], "",
             "a 1.1.1.1\t1.1.1.1/32\nb 1.1.1.16\t-\nc 1.1.1.32\t-\nd 1.1.1.33\t-\n", on_lines),
            (["enrich", "--db", broken, "--columns", "network", "--field", "2", "-d", " "], log,
             "a 1.1.1.1\t1.1.1.1/32\nb 1.1.1.16\t\nc 1.1.1.32\t\nd 1.1.1.33\t\n", on_lines),
            (["enrich", "--db", broken, "--columns", "network", "--all"], log,
             "a 1.1.1.1\t1.1.1.1/32\nb 1.1.1.16\t\nc 1.1.1.32\t\nd 1.1.1.33\t\n", on_lines),
            # A second database still gives its values where the first is broken.
            (["enrich", "--db", broken, "--db", good, "--columns", "network"], log,
             "a 1.1.1.1\t1.1.1.1/32\nb 1.1.1.16\t1.1.1.16/28\nc 1.1.1.32\t1.1.1.32/32\n"
             "d 1.1.1.33\t\n", on_lines),
            (["show", "--db", broken, *addresses], "", None, as_arguments),
            (["show", "--db", broken], "\n".join(addresses) + "\n", None, on_lines),
            (["show", "--db", broken, "--json", *addresses], "", None, as_arguments),
            (["show", "--db", broken, "--format", "tsv", "--field", "2", "-d", " "], log, None,
             on_lines),
        ]
        for args, stdin, rows, faults in lookups:
            got = run(ipconv, *args, stdin=stdin)
            what = f"{args[:1] + args[3:]}: {got.returncode} {got.stdout!r} {got.stderr!r}"
            check(got.returncode == 2, f"status: {what}")
            if rows is not None:
                check(got.stdout == rows, f"rows: {what}")
            else:
                check(all(address in got.stdout for address in addresses), f"rows: {what}")
            messages = got.stderr.splitlines()
            check(len(messages) == len(faults) and all(
                message.startswith("ipconv: ") and f"{name}: {place}: " in message and reason in message
                for message, (place, reason) in zip(messages, faults)), f"messages: {what}")
    # The walks give no part of a list (above), with the same status.
    for args in (["db-networks", "--db", broken, "--asn", "1"],
                 ["match", "--db", broken, "--asn", "1"]):
        got = run(ipconv, *args, stdin=log)
        check(got.returncode == 2 and got.stdout == "" and f"{name}: " in got.stderr,
              f"{args[:1]}: {got.returncode} {got.stdout!r} {got.stderr!r}")
    usage = [
        ["db-networks", "--country", "DE"],
        ["db-networks", "--db", broken],
        ["db-networks", "--db", broken, "--country", "DEU"],
        ["db-networks", "--db", broken, "--asn", "AS4294967296"],
        ["db-networks", "--db", broken, "--db", broken, "--asn", "1"],
        ["db-networks", "--db", broken, "--asn", "1", "extra"],
        ["enrich"],
        ["enrich", "--db", broken, "--columns", "country,town"],
        ["enrich", "--db", broken, "--all", "--field", "2"],
        ["enrich", "--db", broken, "--delimiter", ","],
        ["enrich", "--db", broken, "--field", "0"],
        ["enrich", "--db"],
        ["match", "--country", "DE", "10.0.0.0/8"],
        ["match", "--db", broken, "10.0.0.0/8"],
        ["match", "--db", broken, "--asn", "x"],
    ]
    for args in usage:
        got = run(ipconv, *args, stdin="")
        check(got.returncode == 2 and got.stdout == "" and got.stderr.endswith(" --help'.\n"),
              f"{args}: {got.returncode} {got.stderr!r}")


def main():
    ipconv, data = sys.argv[1], sys.argv[2]
    test_db_networks(ipconv, data)
    test_enrich(ipconv, data)
    test_match(ipconv, data)
    test_faults(ipconv, data)
    return finish()


if __name__ == "__main__":
    sys.exit(main())
