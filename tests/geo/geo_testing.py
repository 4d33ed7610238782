#!/usr/bin/python3
"""What the tests of the geo commands share: Python's maxminddb (the run is
skipped, status 77, without it), the real executable run, failures kept
and counted, the networks a database holds found by its own look-ups, and
the addresses and the columns maxminddb gives for them, read by the rules
of geo_oracle_test.fields().
"""
import ipaddress
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
try:
    import maxminddb
except ImportError:
    print("python3-maxminddb is not installed (scripts/install-deps base): skipped")
    sys.exit(77)
from geo_oracle_test import fields  # noqa: E402  (the same rules, read apart from ipconv)

FAILURES = []


def check(condition, what):
    if not condition:
        FAILURES.append(what)
        if len(FAILURES) <= 20:
            print("FAILED:", what)


def finish():
    """The exit status of a run: 1 if any check failed."""
    print(f"{len(FAILURES)} failed")
    return 1 if FAILURES else 0


def run(ipconv, *args, stdin=""):
    """IPCONV may be a command of several words split at blanks ("wine ipconv.exe")."""
    return subprocess.run([*ipconv.split(), *args], input=stdin, capture_output=True, text=True)


def held_networks(reader, version):
    """Every network the database answers for, with its record, by look-ups."""
    space = 32 if version == 4 else 128
    make = ipaddress.IPv4Address if version == 4 else ipaddress.IPv6Address
    skip = []
    if version == 6:
        # An IPv6 database's IPv4 subtree and its aliases (mapped, Teredo,
        # 6to4) are IPv4's.
        skip = [ipaddress.ip_network(n)
                for n in ("::/96", "::ffff:0:0/96", "2001::/32", "2002::/16")]
    at = 0
    while at < 1 << space:
        address = make(at)
        jumped = False
        for network in skip:
            if address in network:
                at = int(network.broadcast_address) + 1
                jumped = True
        if jumped:
            continue
        try:
            record, length = reader.get_with_prefix_len(str(address))
        except ValueError:  # an IPv6 address in an IPv4 database
            return
        network = ipaddress.ip_network(f"{address}/{length}", strict=False)
        if record is not None:
            yield network, record
        at = int(network.broadcast_address) + 1


def has_ipv4(reader):
    # A database written without IPv4 ends its tree above ::/96.
    _, length = reader.get_with_prefix_len("::1.2.3.4")
    return length >= 96


def open_with_addresses(rng, paths, random_rounds):
    """Each database's reader, with whether it holds IPv4, and addresses to
    look up, shuffled: one in each network the databases hold, then for
    each round a random IPv4 and IPv6 address and the mapped and NAT64
    carriers of an IPv4 address among those so far."""
    readers, addresses = [], []
    for path in paths:
        reader = maxminddb.open_database(path, maxminddb.MODE_MMAP_EXT)
        readers.append((reader, reader.metadata().ip_version == 4 or has_ipv4(reader)))
        for version in (4, 6):
            for network, _ in held_networks(reader, version):
                addresses.append(network.network_address + rng.randrange(network.num_addresses))
    for _ in range(random_rounds):
        addresses.append(ipaddress.IPv4Address(rng.getrandbits(32)))
        addresses.append(ipaddress.IPv6Address(rng.getrandbits(128)))
        v4 = ipaddress.IPv4Address(rng.choice(addresses).packed[-4:])
        addresses.append(ipaddress.IPv6Address((0xFFFF << 32) | int(v4)))
        addresses.append(ipaddress.IPv6Address((0x64FF9B << 96) | int(v4)))
    rng.shuffle(addresses)
    return readers, addresses


def python_columns(readers, address, columns):
    ip = ipaddress.ip_address(address)
    carried = None
    if ip.version == 6 and int(ip) >> 32 == 0xFFFF:
        carried = ipaddress.IPv4Address(int(ip) & 0xFFFFFFFF)
    elif ip.version == 6 and int(ip) >> 32 == 0x64FF9B << 64:
        carried = ipaddress.IPv4Address(int(ip) & 0xFFFFFFFF)
    answers = []
    for reader, ipv4 in readers:
        answer = None
        for candidate in ([carried] if carried else []) + [ip]:
            if candidate.version == 4 and not ipv4:
                continue
            try:
                record, length = reader.get_with_prefix_len(str(candidate))
            except ValueError:
                continue
            if record is not None:
                network = ipaddress.ip_network(f"{candidate}/{length}", strict=False)
                answer = fields(record) + [network.with_prefixlen]
                break
        answers.append(answer)
    index = {"country": 0, "country_name": 1, "continent": 2, "city": 3, "region": 4,
             "asn": 5, "as_org": 6, "network": 7}
    out = []
    for column in columns:
        value = ""
        for answer in answers:
            if answer and answer[index[column]]:
                value = answer[index[column]]
                break
        out.append(value or "\\N")
    return out
