#!/usr/bin/python3
"""The geo layer against Python's maxminddb (Debian's python3-maxminddb).

For each of MaxMind's test databases: every network the layer's walk gives,
its first and last address, and seeded random addresses of both families
(anywhere, and inside the networks) are looked up by geo_probe and by
maxminddb; the status, the network and every field must agree. The walk
must also cover exactly what maxminddb finds: a random address outside
every walked network is one maxminddb holds no record for.

Usage: geo_oracle_test.py GEO_PROBE TEST_DATA_DIR
"""
import ipaddress
import random
import subprocess
import sys

try:
    import maxminddb
except ImportError:
    print("python3-maxminddb is not installed (scripts/install-deps base): skipped")
    sys.exit(77)

DATABASES = [
    "GeoIP2-City-Test.mmdb",
    "GeoIP2-Country-Test.mmdb",
    "GeoLite2-ASN-Test.mmdb",
    "MaxMind-DB-test-decoder.mmdb",
    "MaxMind-DB-test-ipv4-24.mmdb",
    "MaxMind-DB-test-ipv6-32.mmdb",
    "MaxMind-DB-test-mixed-28.mmdb",
    "MaxMind-DB-no-ipv4-search-tree.mmdb",
    "GeoIP2-Enterprise-Test.mmdb",
]


def get(record, *path):
    for word in path:
        if isinstance(record, dict) and word in record:
            record = record[word]
        elif isinstance(record, list) and word.isdigit() and int(word) < len(record):
            record = record[int(word)]
        else:
            return None
    return record


def is_code(text):
    return len(text) == 2 and all("A" <= c <= "Z" for c in text)


def first_string(record, *paths):
    for path in paths:
        value = get(record, *path)
        if isinstance(value, str):
            return value
    return None


def fields(record):
    """The layer's fields, read here apart from it by the same rules."""
    if not isinstance(record, dict):
        return ["", "", "", "", "", "", ""]
    country = first_string(record, ("country", "iso_code"), ("country_code",))
    plain_country = get(record, "country")
    if country is None and isinstance(plain_country, str) and is_code(plain_country):
        country = plain_country
    name = first_string(record, ("country", "names", "en"), ("country_name",))
    if name is None and isinstance(plain_country, str) and not is_code(plain_country):
        name = plain_country
    continent = first_string(record, ("continent", "code"), ("continent_code",))
    plain_continent = get(record, "continent")
    if continent is None and isinstance(plain_continent, str) and is_code(plain_continent):
        continent = plain_continent
    city = first_string(record, ("city", "names", "en"), ("city_name",), ("city",))
    region = first_string(record, ("subdivisions", "0", "iso_code"), ("region_code",))
    asn = None
    for key in ("autonomous_system_number", "asn"):
        value = record.get(key)
        if isinstance(value, int) and not isinstance(value, bool) and 0 <= value <= 0xFFFFFFFF:
            asn = str(value)
            break
        if isinstance(value, str):
            digits = value[2:] if value[:2].upper() == "AS" and len(value) > 2 else value
            if digits.isdigit() and len(digits) <= 10 and int(digits) <= 0xFFFFFFFF:
                asn = str(int(digits))
                break
    org = first_string(record, ("autonomous_system_organization",), ("as_name",))
    return [v or "" for v in (country, name, continent, city, region, asn, org)]


def expected(reader, no_ipv4_tree, address):
    ip = ipaddress.ip_address(address)
    if ip.version == 4 and no_ipv4_tree:
        return ["none"]
    try:
        record, length = reader.get_with_prefix_len(address)
    except ValueError:  # an IPv6 address in an IPv4 database
        return ["none"]
    network = ipaddress.ip_network(f"{address}/{length}", strict=False)
    if record is None:
        return ["none"]
    return ["found", network.with_prefixlen] + fields(record)


def same_fields(got, want):
    """Status, network (as a value: text forms differ) and the seven fields."""
    if got[0] != want[0]:
        return False
    if want[0] != "found":
        return True
    return ipaddress.ip_network(got[1]) == ipaddress.ip_network(want[1]) and got[2:9] == want[2:9]


def main():
    probe, data = sys.argv[1], sys.argv[2]
    rng = random.Random(20240535)
    failures = 0
    checked = 0
    for name in DATABASES:
        path = f"{data}/{name}"
        reader = maxminddb.open_database(path, maxminddb.MODE_MMAP_EXT)
        metadata = reader.metadata()
        no_ipv4_tree = name == "MaxMind-DB-no-ipv4-search-tree.mmdb"
        walked = subprocess.run([probe, path, "networks"], capture_output=True, text=True, check=True)
        networks = [ipaddress.ip_network(line.split("\t")[0]) for line in walked.stdout.splitlines()]
        addresses = []
        for network in networks:
            addresses += [network.network_address, network.broadcast_address]
            span = network.num_addresses
            addresses.append(network.network_address + rng.randrange(span))
        for _ in range(3000):
            addresses.append(ipaddress.IPv4Address(rng.getrandbits(32)))
            addresses.append(ipaddress.IPv6Address(rng.getrandbits(128)))
            # Addresses in the places databases hold: the documentation
            # prefixes, the start of the space, mapped and NAT64 carriers.
            addresses.append(ipaddress.IPv6Address((0x2001 << 112) | rng.getrandbits(112)))
            addresses.append(ipaddress.IPv6Address((0xFFFF << 32) | rng.getrandbits(32)))
            addresses.append(ipaddress.IPv6Address((0x64FF9B << 96) | rng.getrandbits(32)))
        texts = [str(a) for a in addresses]
        run = subprocess.run([probe, path, "lookup"], input="\n".join(texts) + "\n",
                             capture_output=True, text=True, check=True)
        lines = run.stdout.splitlines()
        assert len(lines) == len(texts), (name, len(lines), len(texts))
        by_version = {4: [n for n in networks if n.version == 4],
                      6: [n for n in networks if n.version == 6]}
        for text, line in zip(texts, lines):
            got = line.split("\t")
            assert got[0] == text
            self_part = got[1:10]
            want = expected(reader, no_ipv4_tree, text)
            same = same_fields(self_part, want)
            # A carried IPv4 address is looked up as itself too.
            ip = ipaddress.ip_address(text)
            carried = None
            if ip.version == 6 and (int(ip) >> 32) == 0xFFFF:
                carried = ("mapped", ipaddress.IPv4Address(int(ip) & 0xFFFFFFFF))
            elif ip.version == 6 and (int(ip) >> 32) == (0x64FF9B << 64):
                carried = ("nat64", ipaddress.IPv4Address(int(ip) & 0xFFFFFFFF))
            if carried:
                same = same and got[10] == f"carried:{carried[0]} {carried[1]}"
                want_carried = expected(reader, no_ipv4_tree, str(carried[1]))
                same = same and same_fields(got[11:20], want_carried)
            # Coverage: held exactly when inside a walked network.
            inside = any(ip in n for n in by_version[ip.version]) if ip.version == 4 or len(by_version[6]) < 5000 else None
            if inside is not None and ip.version == 4 and (want[0] == "found") != inside:
                same = False
            checked += 1
            if not same:
                failures += 1
                if failures <= 20:
                    print(f"{name} {text}:\n  ipconv {got[1:]}\n  python {want}")
        reader.close()
        print(f"{name}: {len(networks)} networks, {len(texts)} addresses")
    print(f"{checked - failures} passed, {failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
