#!/usr/bin/env python3
"""Writes a seeded web server access log and a tagged list of networks for
the match benchmark.

Usage: make_log.py log COUNT >FILE    COUNT lines in the combined log format,
                                      one client a line, one in ten IPv6
       make_log.py list COUNT >FILE   COUNT IPv4 prefixes /8 to /28 with tags
                                      and comments, as a firewall list holds
"""
import ipaddress
import random
import sys

kind, count = sys.argv[1], int(sys.argv[2])
rng = random.Random(20261215)
paths = ["/", "/index.html", "/api/v1/items?id=42", "/static/app.js", "/login"]
agents = ["Mozilla/5.0 (X11; Linux x86_64)", "curl/8.5.0", "Go-http-client/1.1"]
out = []
if kind == "log":
    for i in range(count):
        if rng.random() < 0.1:
            client = str(ipaddress.IPv6Address((0x2001 << 112) | rng.getrandbits(96)))
        else:
            client = str(ipaddress.IPv4Address(rng.getrandbits(32)))
        out.append(
            f'{client} - - [15/Dec/2026:10:{i // 60 % 60:02d}:{i % 60:02d} +0000] '
            f'"GET {rng.choice(paths)} HTTP/1.1" {rng.choice((200, 200, 304, 404))} '
            f'{rng.randrange(100, 90000)} "-" "{rng.choice(agents)}"')
else:
    out.append("# blocked and tagged networks")
    for i in range(count):
        length = rng.randrange(8, 29)
        network = ipaddress.IPv4Network((rng.getrandbits(32) >> (32 - length) << (32 - length), length))
        out.append(f"{network} tag-{i % 97}")
sys.stdout.write("\n".join(out) + "\n")
