#!/usr/bin/env python3
"""Writes COUNT seeded random address lines for the filter benchmark.

Usage: make_addresses.py 4|6|bad COUNT >FILE
  4    dotted quads
  6    IPv6 texts, compressed where they have zero groups
  bad  texts every IPv4 conversion refuses, as long as dotted quads
"""
import ipaddress
import random
import sys

kind, count = sys.argv[1], int(sys.argv[2])
rng = random.Random(20261215)
out = []
for _ in range(count):
    if kind == "4":
        out.append(".".join(str(rng.randrange(256)) for _ in range(4)))
    elif kind == "6":
        # A few zero groups, so that "::" appears as it does in real lists.
        groups = [rng.randrange(65536) if rng.random() < 0.7 else 0 for _ in range(8)]
        out.append(str(ipaddress.IPv6Address(sum(g << (16 * (7 - i)) for i, g in enumerate(groups)))))
    else:
        out.append(".".join(str(rng.randrange(256, 1000)) for _ in range(4)))
sys.stdout.write("\n".join(out) + "\n")
