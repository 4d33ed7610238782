#!/usr/bin/env python3
"""split and hosts of the real executable against Python's ipaddress.

Seeded random prefixes of both families, with the ends of each space and
the IPv4-mapped block among them: `split P L` and `split P --parts N`
against subnets(), `hosts P` against every address of the network and
`hosts --usable P` against hosts() for IPv4 (which follows RFC 3021 for
/31 and /32 as show does), `hosts FIRST-LAST` against the addresses
between, all byte for byte.
Usage: cut_oracle_test.py PATH/TO/ipconv
"""
import ipaddress
import random
import subprocess
import sys

IPCONV = sys.argv[1]
failures = 0


def text(address):
    # RFC 5952 section 5 writes an IPv4-mapped address with a dotted quad;
    # ipaddress writes it in hex groups.
    if address.version == 6 and address.ipv4_mapped is not None:
        return "::ffff:" + str(address.ipv4_mapped)
    return str(address)


def network_text(network):
    return text(network.network_address) + "/" + str(network.prefixlen)


def lines(items):
    return "".join(item + "\n" for item in items)


def check(args, expected):
    global failures
    run = subprocess.run([IPCONV] + args, capture_output=True, text=True, check=False)
    if run.returncode != 0 or run.stdout != expected or run.stderr != "":
        failures += 1
        if failures <= 10:
            got = run.stdout.splitlines()
            wanted = expected.splitlines()
            first = next((i for i, (a, b) in enumerate(zip(got, wanted)) if a != b),
                         min(len(got), len(wanted)))
            print(f"ipconv {' '.join(args)}: status {run.returncode}, {run.stderr.strip()!r}; "
                  f"{len(got)} lines, wanted {len(wanted)}; first difference at line {first + 1}: "
                  f"{got[first:first + 1]} against {wanted[first:first + 1]}")


def random_prefix(rng, width, length):
    """A prefix of `length` whose address keeps random host bits, as users
    write them; now and then at either end of the space, or mapped."""
    pick = rng.random()
    if pick < 0.1:
        bits = 0
    elif pick < 0.2:
        bits = (1 << width) - 1
    elif pick < 0.3 and width == 128:
        bits = (0xFFFF << 32) | rng.getrandbits(32)
    else:
        bits = rng.getrandbits(width)
    address = ipaddress.ip_address(bits) if width == 32 else ipaddress.IPv6Address(bits)
    return f"{address}/{length}"


def main():
    rng = random.Random(2026)
    for round_ in range(200):
        width = 32 if round_ % 2 == 0 else 128
        length = rng.randint(0, width)
        written = random_prefix(rng, width, length)
        network = ipaddress.ip_network(written, strict=False)

        # Subnets of a length at most 10 bits longer: at most 1024 lines.
        sub = rng.randint(length, min(width, length + 10))
        subnets = [network_text(each) for each in network.subnets(new_prefix=sub)]
        check(["split", written, str(sub)], lines(subnets))
        check(["split", "--parts", str(1 << (sub - length)), written], lines(subnets))

        # Every address of a network of at most 4096.
        small = ipaddress.ip_network(f"{network.network_address}/{max(length, width - 12)}",
                                     strict=False)
        check(["hosts", str(small)], lines(text(a) for a in small))
        if width == 32:
            check(["hosts", "--usable", str(small)], lines(text(a) for a in small.hosts()))

        # A range that need not be aligned, and may touch an end.
        first = small.network_address + rng.randrange(small.num_addresses)
        last = first + rng.randrange(int(small.broadcast_address) - int(first) + 1)
        check(["hosts", f"{first}-{last}"],
              lines(text(ipaddress.ip_address(int(first) + i) if width == 32
                         else ipaddress.IPv6Address(int(first) + i))
                    for i in range(int(last) - int(first) + 1)))
    print(f"{failures} failed" if failures else "split and hosts agree with ipaddress")
    return 1 if failures else 0


sys.exit(main())
