#!/usr/bin/python3
"""show --db of the real executable: transcripts, and values against maxminddb.

Transcripts: the lines that a City and an ASN database add to show's text
for addresses, a prefix, carriers and an address no database holds, and
--db-path. Then seeded random addresses (from the databases' networks and
from anywhere, carriers among them) through show --json, each value read
by Python's maxminddb by the rules of geo_oracle_test.fields(); every
JSON key against its tsv column and env line; and the faults.

Usage: geo_show_test.py IPCONV TEST_DATA_DIR
IPCONV may be a command of several words split at blanks ("wine ipconv.exe").
"""
import ipaddress
import json
import os
import random
import shlex
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from geo_testing import (  # noqa: E402  (exits 77 without maxminddb)
    check, finish, open_with_addresses, python_columns, run)

# The lines show adds after what the address is, for a City and an ASN
# database given in that order.
TRANSCRIPTS = [
    ("81.2.69.142", [
        "Country:           GB United Kingdom",
        "Continent:         EU",
        "Region:            ENG",
        "City:              London",
        "DB network:        81.2.69.142/31"]),
    # The ASN database alone holds it: the network is that database's.
    ("1.128.0.0", [
        "AS:                AS1221 Telstra Pty Ltd",
        "DB network:        1.128.0.0/11"]),
    ("2a02:d280::/32", [
        "DB address:        2a02:d280:: (the prefix's first address)",
        "Country:           CZ Czech Republic",
        "Continent:         EU",
        "DB network:        2a02:d280::/29"]),
    ("::ffff:81.2.69.160", [
        "DB address:        81.2.69.160 (the IPv4 address it carries, mapped)",
        "Country:           GB United Kingdom",
        "Continent:         EU",
        "Region:            ENG",
        "City:              London",
        "DB network:        81.2.69.160/27"]),
    ("64:ff9b::5102:45a0", [
        "DB address:        81.2.69.160 (the IPv4 address it carries, NAT64)",
        "Country:           GB United Kingdom",
        "Continent:         EU",
        "Region:            ENG",
        "City:              London",
        "DB network:        81.2.69.160/27"]),
    ("::ffff:81.2.69.160/123", [
        "DB address:        81.2.69.160 (the IPv4 address the prefix's first address carries, "
        "mapped)",
    ]),
    ("10.0.0.1", []),
    ("2001:db8::1", []),
]
GEO_LABELS = ("DB address:", "Country:", "Continent:", "Region:", "City:", "AS:", "DB network:")


def geo_lines(block):
    return [line for line in block.splitlines() if line.startswith(GEO_LABELS)]


def test_transcripts(ipconv, city, asn):
    for address, want in TRANSCRIPTS:
        got = run(ipconv, "show", "--db", city, "--db", asn, address)
        check(got.returncode == 0 and got.stderr == "", f"show {address}: {got.returncode} {got.stderr!r}")
        lines = geo_lines(got.stdout)
        if address.startswith("::ffff:81.2.69.160/"):
            lines = lines[:1]
        check(lines == want, f"show --db {address}:\n  got  {lines}\n  want {want}")
        # The rest of the block is show's own, as without a database.
        alone = run(ipconv, "show", address)
        check([line for line in got.stdout.splitlines() if not line.startswith(GEO_LABELS)] ==
              alone.stdout.splitlines(), f"show --db {address}: the address's own lines changed")
    # Lookup paths: a number, a map as JSON, one the record lacks, and a
    # path longer than any label.
    got = run(ipconv, "show", "--db", city, "--db-path", "location latitude",
              "--db-path", "  city   names  ", "--db-path", "traits nothing",
              "--db-path", "subdivisions 0 names en", "81.2.69.142")
    lines = got.stdout.splitlines()[-3:]
    want = ['location latitude: 51.5142',
            'city names:        {"de":"London","en":"London","es":"Londres","fr":"Londres",'
            '"ja":"ロンドン","pt-BR":"Londres","ru":"Лондон"}',
            'subdivisions 0 names en: England']
    check(lines == want and "traits nothing" not in got.stdout, f"show --db-path: {lines}")
    got = run(ipconv, "show", "--json", "--db", asn, "--db", city, "--db-path", "city names en",
              "--db-path", "autonomous_system_number", "81.2.69.142", "1.128.0.1")
    objects = [json.loads(line) for line in got.stdout.splitlines()]
    check([o.get("db_values") for o in objects] ==
          [{"city names en": "London"}, {"autonomous_system_number": "1221"}],
          f"show --json --db-path: {got.stdout}")


def test_against_python(ipconv, data):
    rng = random.Random(20261218)
    sets = [
        ["GeoIP2-City-Test.mmdb", "GeoLite2-ASN-Test.mmdb"],
        ["GeoLite2-ASN-Test.mmdb", "GeoIP2-Country-Test.mmdb"],
        ["MaxMind-DB-no-ipv4-search-tree.mmdb"],
        ["GeoIP2-Enterprise-Test.mmdb"],
    ]
    columns = ["country", "country_name", "continent", "city", "region", "asn", "as_org",
               "network"]
    for names in sets:
        paths = [f"{data}/{n}" for n in names]
        readers, addresses = open_with_addresses(rng, paths, 500)
        # A prefix is looked up by its first address.
        inputs = []
        for i, address in enumerate(addresses):
            if i % 7 == 3:
                length = rng.randrange(8, address.max_prefixlen + 1)
                network = ipaddress.ip_network(f"{address}/{length}", strict=False)
                inputs.append((f"{address}/{length}", network.network_address))
            else:
                inputs.append((str(address), address))
        args = ["show", "--json"] + [w for p in paths for w in ("--db", p)]
        got = run(ipconv, *args, stdin="".join(text + "\n" for text, _ in inputs))
        check(got.returncode == 0 and got.stderr == "", f"show {names}: {got.returncode} {got.stderr}")
        objects = [json.loads(line) for line in got.stdout.splitlines()]
        check(len(objects) == len(inputs), f"show {names}: {len(objects)} objects")
        keys = {"country": "country", "country_name": "country_name", "continent": "continent",
                "city": "city", "region": "region", "asn": "asn", "as_org": "as_org",
                "network": "db_network"}
        for (text, looked), got_object in zip(inputs, objects):
            want = python_columns(readers, str(looked), columns)
            got_values = [got_object.get(keys[c], "\\N") for c in columns]
            same = got_values[:-1] == want[:-1] and (
                (got_values[-1] == "\\N") == (want[-1] == "\\N") and
                (want[-1] == "\\N" or ipaddress.ip_network(got_values[-1]) ==
                 ipaddress.ip_network(want[-1])))
            check(same, f"show --db {names} {text}:\n  ipconv {got_values}\n  python {want}")
            held = want[-1] != "\\N"
            carried = ipaddress.ip_address(str(looked)).version == 6 and (
                int(looked) >> 32 == 0xFFFF or int(looked) >> 32 == 0x64FF9B << 64)
            if held:
                via = got_object.get("db_via", "")
                check(("first" in via) == ("/" in text), f"show {text}: db_via {via!r}")
                check(not via.endswith(("mapped", "nat64")) or carried, f"show {text}: db_via {via!r}")
        for reader, _ in readers:
            reader.close()
        print(f"show --db {names}: {len(inputs)} values")


def test_table_and_env(ipconv, city, asn):
    """Every JSON key has its tsv column and env line, and a value no
    database holds has empty ones."""
    values = ["81.2.69.142", "1.128.0.0", "2a02:d280::/32", "::ffff:81.2.69.160",
              "64:ff9b::5102:45a0", "10.0.0.1", "2001:db8::1", "216.160.83.56", "89.160.20.112"]
    dbs = ["--db", city, "--db", asn, "--db-path", "location", "--db-path", "city names en"]
    json_run = run(ipconv, "show", "--json", *dbs, *values)
    tsv = run(ipconv, "show", "--format", "tsv", "--header", *dbs, *values)
    rows = [row.split("\t") for row in tsv.stdout.splitlines()]
    header = rows[0]
    for value, line, row in zip(values, json_run.stdout.splitlines(), rows[1:]):
        members = json.loads(line)
        for column, cell in zip(header, row):
            want = members.pop(column, "")
            if column == "carried":
                want = ",".join(f"{c['via']}:{c['ipv4']}" for c in want)
            elif isinstance(want, dict):
                check(json.loads(cell) == want, f"tsv {value} {column}: {cell}")
                continue
            check(cell == want, f"tsv {value} {column}: {cell!r}, JSON {want!r}")
        check(not members, f"tsv {value}: JSON keys without a column: {sorted(members)}")
    for key in ("db_address", "db_via", "country", "country_name", "continent", "region", "city",
                "asn", "as_org", "db_network", "db_values"):
        check(key in header, f"tsv header lacks {key}")
    # --null stands in every column of a refused value, not of one no
    # database holds: that is an answer, with empty cells.
    got = run(ipconv, "show", "--format", "tsv", "--field", "1", "--null", "\\N", "--db", city,
              stdin="10.0.0.1\nnot-an-address\n81.2.69.142\n")
    rows = [row.split("\t") for row in got.stdout.splitlines()]
    country = header.index("country")
    check(got.returncode == 0 and [r[country] for r in rows] == ["", "\\N", "GB"],
          f"show tsv --null: {got.returncode} {[r[country] for r in rows]}")
    # env: a shell's eval gives the values back, and empty ones where the
    # databases hold nothing, so that an earlier eval's do not linger.
    for value, country_code in (("81.2.69.142", "GB"), ("10.0.0.1", "")):
        env = run(ipconv, "show", "--format", "env", "--db", city, "--db", asn, value)
        script = env.stdout + 'printf "%s|%s|%s" "$IPCONV_COUNTRY" "$IPCONV_DB_NETWORK" "$IPCONV_ASN"'
        shell = subprocess.run(["sh", "-c", "IPCONV_COUNTRY=stale; " + script], capture_output=True,
                               text=True)
        want = "GB|81.2.69.142/31|" if country_code else "||"
        check(shell.stdout == want, f"show env {value}: {shell.stdout!r}")


def test_faults(ipconv, data, city):
    with tempfile.TemporaryDirectory() as scratch:
        text = os.path.join(scratch, "notes.mmdb")
        with open(text, "w") as f:
            f.write("not a database\n")
        for path in (os.path.join(scratch, "missing.mmdb"), text,
                     f"{data}/GeoIP2-City-Test-Invalid-Node-Count.mmdb"):
            for args in (["show", "--db", path, "1.2.3.4"],
                         ["show", "--db", city, "--db", path, "--json"]):
                got = run(ipconv, *args, stdin="1.2.3.4\n")
                check(got.returncode == 2 and got.stdout == "" and
                      got.stderr.startswith(f"ipconv: {path}: ") and got.stderr.count("\n") == 1,
                      f"{args}: {got.returncode} {got.stdout!r} {got.stderr!r}")
    # A record that is broken costs the address its values, with a
    # diagnostic naming the database and the line, and status 2.
    broken = f"{data}/MaxMind-DB-test-broken-pointers-24.mmdb"
    got = run(ipconv, "show", "--format", "tsv", "--header", "--db", broken,
              stdin="1.1.1.1\n1.1.1.16\n")
    rows = [row.split("\t") for row in got.stdout.splitlines()]
    network = rows[0].index("db_network") if rows else 0
    check(got.returncode == 2 and len(rows) == 3 and rows[1][network] == "1.1.1.1/32" and
          rows[2][network] == "" and rows[2][1] == "4" and
          got.stderr.startswith(f"ipconv: {broken}: line 2: '1.1.1.16': ") and
          got.stderr.count("\n") == 1, f"show broken: {got.returncode} {got.stdout!r} {got.stderr!r}")
    # A database of one family answers nothing for the other.
    got = run(ipconv, "show", "--json", "--db", f"{data}/MaxMind-DB-no-ipv4-search-tree.mmdb",
              "1.2.3.4")
    check(got.returncode == 0 and "db_network" not in got.stdout, f"no IPv4 tree: {got.stdout}")
    for args in (["show", "--db-path", "country iso_code", "1.2.3.4"],
                 ["show", "--db", city, "--db-path", " ", "1.2.3.4"],
                 ["show", "--db"]):
        got = run(ipconv, *args)
        check(got.returncode == 2 and got.stdout == "" and got.stderr.endswith(" --help'.\n"),
              f"{shlex.join(args)}: {got.returncode} {got.stderr!r}")


def main():
    ipconv, data = sys.argv[1], sys.argv[2]
    city, asn = f"{data}/GeoIP2-City-Test.mmdb", f"{data}/GeoLite2-ASN-Test.mmdb"
    test_transcripts(ipconv, city, asn)
    test_against_python(ipconv, data)
    test_table_and_env(ipconv, city, asn)
    test_faults(ipconv, data, city)
    return finish()


if __name__ == "__main__":
    sys.exit(main())
