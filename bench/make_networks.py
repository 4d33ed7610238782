#!/usr/bin/env python3
"""Writes COUNT seeded random network lines for the aggregate benchmark.

Usage: make_networks.py 4|6|ranges COUNT >FILE
  4       IPv4 prefixes, lengths 16 to 32: most 24 or longer, a few /16
          and /20, inside 64 /8s so that some overlap and touch
  6       IPv6 prefixes inside 2000::/3: /32 to /64 networks and /128
          hosts, inside 4,096 /20s so that some overlap and touch
  ranges  IPv4 ranges FIRST-LAST of 1 to 65,536 addresses
"""
import random
import sys

kind, count = sys.argv[1], int(sys.argv[2])
rng = random.Random(20261219)


def ipv4_text(bits):
    return ".".join(str((bits >> shift) & 255) for shift in (24, 16, 8, 0))


def ipv4_length():
    roll = rng.random()
    if roll < 0.001:
        return 16
    if roll < 0.006:
        return 20
    if roll < 0.06:
        return rng.randrange(21, 24)
    if roll < 0.50:
        return 24
    return rng.randrange(25, 33)


def ipv6_text(bits):
    # Lower case, the longest run of two or more zero groups as "::", as
    # ipconv and Python both write it.
    groups = [(bits >> (112 - 16 * i)) & 0xFFFF for i in range(8)]
    best, best_len, i = -1, 1, 0
    while i < 8:
        end = i
        while end < 8 and groups[end] == 0:
            end += 1
        if end - i > best_len:
            best, best_len = i, end - i
        i = max(end, i + 1)
    parts = ["%x" % g for g in groups]
    if best < 0:
        return ":".join(parts)
    return ":".join(parts[:best]) + "::" + ":".join(parts[best + best_len:])


def ipv6_length():
    roll = rng.random()
    if roll < 0.05:
        return rng.randrange(32, 48)
    if roll < 0.40:
        return 48
    if roll < 0.60:
        return 56
    if roll < 0.80:
        return 64
    return 128


eights = rng.sample(range(1, 224), 64)
twenties = [(0x2 << 124) | (rng.getrandbits(17) << 108) for _ in range(4096)]
out = []
for _ in range(count):
    if kind == "4":
        length = ipv4_length()
        bits = (rng.choice(eights) << 24) | rng.getrandbits(24)
        bits &= ~((1 << (32 - length)) - 1) & 0xFFFFFFFF
        out.append("%s/%d" % (ipv4_text(bits), length))
    elif kind == "6":
        length = ipv6_length()
        bits = rng.choice(twenties) | rng.getrandbits(108)
        bits &= ~((1 << (128 - length)) - 1)
        out.append("%s/%d" % (ipv6_text(bits), length))
    else:
        first = rng.getrandbits(32)
        last = min(0xFFFFFFFF, first + rng.getrandbits(rng.randrange(17)))
        out.append("%s-%s" % (ipv4_text(first), ipv4_text(last)))
sys.stdout.write("\n".join(out) + "\n")
