#!/usr/bin/env python3
"""Writes a seeded web server access log and a tagged list of networks for
the match benchmark.

Usage: make_log.py log COUNT >FILE    COUNT lines in the combined log format,
                                      one client a line, one in ten IPv6
       make_log.py inner COUNT >FILE  the same lines with the client inside
                                      the line ("client=ADDRESS,")
       make_log.py log6 COUNT >FILE   the same lines, every client IPv6 in
                                      2001:db8::/32
       make_log.py list COUNT >FILE   COUNT IPv4 prefixes /12 to /28 with tags
                                      and comments, as a firewall list holds
       make_log.py list6 COUNT >FILE  COUNT IPv6 prefixes /44 to /64 inside
                                      2001:db8::/32, with tags
"""
import ipaddress
import random
import sys

kind, count = sys.argv[1], int(sys.argv[2])
rng = random.Random(20261215)
paths = ["/", "/index.html", "/api/v1/items?id=42", "/static/app.js", "/login"]
agents = ["Mozilla/5.0 (X11; Linux x86_64)", "curl/8.5.0", "Go-http-client/1.1"]
out = []
if kind in ("log", "inner", "log6"):
    for i in range(count):
        if kind == "log6":
            client = str(ipaddress.IPv6Address((0x20010DB8 << 96) | rng.getrandbits(96)))
        elif rng.random() < 0.1:
            client = str(ipaddress.IPv6Address((0x2001 << 112) | rng.getrandbits(96)))
        else:
            client = str(ipaddress.IPv4Address(rng.getrandbits(32)))
        when = f'[15/Dec/2026:10:{i // 60 % 60:02d}:{i % 60:02d} +0000]'
        request = f'"GET {rng.choice(paths)} HTTP/1.1" {rng.choice((200, 200, 304, 404))}'
        size = rng.randrange(100, 90000)
        if kind == "inner":
            out.append(f'{when} {request} {size} client={client}, "{rng.choice(agents)}"')
        else:
            out.append(f'{client} - - {when} {request} {size} "-" "{rng.choice(agents)}"')
elif kind == "list":
    out.append("# blocked and tagged networks")
    for i in range(count):
        length = rng.randrange(12, 29)
        network = ipaddress.IPv4Network((rng.getrandbits(32) >> (32 - length) << (32 - length), length))
        out.append(f"{network} tag-{i % 97}")
else:
    out.append("# blocked and tagged IPv6 networks")
    for i in range(count):
        length = rng.randrange(44, 65)
        bits = ((0x20010DB8 << 96) | rng.getrandbits(96)) >> (128 - length) << (128 - length)
        out.append(f"{ipaddress.IPv6Network((bits, length))} tag-{i % 97}")
sys.stdout.write("\n".join(out) + "\n")
