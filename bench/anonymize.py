#!/usr/bin/env python3
"""What `ipconv anonymize` does, as a Python user would write it with `re`
and `ipaddress`: every address in each line of standard input cut to its
first 24 (IPv4) or 48 (IPv6) bits; a Teredo address's server and client
cut as IPv4 addresses, its flags and port zero. For the benchmark's logs
(bench/make_log.py) it writes the same bytes as ipconv.

Usage: anonymize.py <LOG >ANONYMIZED
"""
import ipaddress
import re
import sys

KEEP4, KEEP6 = 24, 48
MASK4 = (1 << 32) - (1 << (32 - KEEP4))
MASK6 = (1 << 128) - (1 << (128 - KEEP6))
TEREDO = ipaddress.IPv6Network("2001::/32")

# A dotted quad, or a run of hex digits and colons with at least one colon
# (and maybe a dotted tail), that no letter, digit or dot continues.
CANDIDATE = re.compile(
    r"(?<![\w.:])(?:(?:\d{1,3}\.){3}\d{1,3}|[0-9A-Fa-f]*:[0-9A-Fa-f:]*(?:\d{1,3}\.){0,3}[0-9A-Fa-f]*)(?![\w.])"
)


def cut(match):
    text = match.group(0)
    try:
        address = ipaddress.ip_address(text)
    except ValueError:
        return text
    bits = int(address)
    if address.version == 4:
        new = ipaddress.IPv4Address(bits & MASK4)
    elif address in TEREDO:
        server, client = address.teredo
        new = ipaddress.IPv6Address(
            (0x20010000 << 96)
            | ((int(server) & MASK4) << 64)
            | ((int(client) & MASK4) ^ 0xFFFFFFFF)  # stored inverted
        )
    else:
        new = ipaddress.IPv6Address(bits & MASK6)
    return text if new == address else str(new)


write = sys.stdout.write
for line in sys.stdin:
    write(CANDIDATE.sub(cut, line))
