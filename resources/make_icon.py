#!/usr/bin/env python3
"""Draws the ipconv icon and writes resources/ipconv.ico.

The picture: the letters "IP" above a two-headed arrow (one address form
turned into another), white and amber on a blue rounded square. Every size
is drawn from the same shapes in unit coordinates, so the small sizes are
rendered, not scaled down from the large one.

The 256-pixel image is stored as PNG, as Windows expects for that size; the
smaller ones as 32-bit bitmaps, which every Windows version reads.

Standard library only. Run it again after changing the drawing and commit
the .ico it writes:  python3 resources/make_icon.py
"""

import os
import struct
import zlib

SIZES = (16, 32, 48, 256)
SAMPLES = 4  # per axis: 16 samples a pixel smooth the edges

TOP = (0x2B, 0x7F, 0xC8)  # background gradient, top
BOTTOM = (0x0E, 0x3A, 0x6B)  # and bottom
WHITE = (0xFF, 0xFF, 0xFF)
AMBER = (0xFF, 0xB8, 0x3D)


def in_rounded_rect(x, y, left, top, right, bottom, radius):
    if not (left <= x <= right and top <= y <= bottom):
        return False
    cx = min(max(x, left + radius), right - radius)
    cy = min(max(y, top + radius), bottom - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius**2


def in_triangle(x, y, a, b, c):
    def side(p, q):
        return (q[0] - p[0]) * (y - p[1]) - (q[1] - p[1]) * (x - p[0])

    d1, d2, d3 = side(a, b), side(b, c), side(c, a)
    has_neg = d1 < 0 or d2 < 0 or d3 < 0
    has_pos = d1 > 0 or d2 > 0 or d3 > 0
    return not (has_neg and has_pos)


def letters(x, y):
    # "I": a plain bar.
    if 0.20 <= x <= 0.33 and 0.15 <= y <= 0.57:
        return True
    # "P": a stem and a rounded bowl with a hole.
    if 0.43 <= x <= 0.56 and 0.15 <= y <= 0.57:
        return True
    bowl = in_rounded_rect(x, y, 0.43, 0.15, 0.82, 0.43, 0.14)
    hole = in_rounded_rect(x, y, 0.56, 0.26, 0.69, 0.32, 0.03)
    return bowl and not hole


def arrow(x, y):
    if 0.26 <= x <= 0.74 and 0.70 <= y <= 0.78:
        return True
    left_head = in_triangle(x, y, (0.12, 0.74), (0.32, 0.62), (0.32, 0.86))
    right_head = in_triangle(x, y, (0.88, 0.74), (0.68, 0.62), (0.68, 0.86))
    return left_head or right_head


def colour_at(x, y):
    """The colour (r, g, b, a) of the point (x, y) of the unit square."""
    if not in_rounded_rect(x, y, 0.02, 0.02, 0.98, 0.98, 0.20):
        return (0, 0, 0, 0)
    if letters(x, y):
        return WHITE + (255,)
    if arrow(x, y):
        return AMBER + (255,)
    t = (y - 0.02) / 0.96
    return tuple(round(a + (b - a) * t) for a, b in zip(TOP, BOTTOM)) + (255,)


def render(size):
    """Rows of (r, g, b, a) pixels, top row first, with premultiplied
    averaging so that transparent samples do not darken the edges."""
    rows = []
    n = SAMPLES * SAMPLES
    for py in range(size):
        row = []
        for px in range(size):
            r = g = b = a = 0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x = (px + (sx + 0.5) / SAMPLES) / size
                    y = (py + (sy + 0.5) / SAMPLES) / size
                    cr, cg, cb, ca = colour_at(x, y)
                    r += cr * ca
                    g += cg * ca
                    b += cb * ca
                    a += ca
            if a == 0:
                row.append((0, 0, 0, 0))
            else:
                row.append((round(r / a), round(g / a), round(b / a), round(a / n)))
        rows.append(row)
    return rows


def png(rows):
    size = len(rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    raw = b"".join(b"\x00" + bytes(c for pixel in row for c in pixel) for row in rows)
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def bitmap(rows):
    """A 32-bit DIB as icons hold it: bottom row first, BGRA, the height
    doubled for the AND mask that follows (unused with alpha, but present)."""
    size = len(rows)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = b"".join(bytes((b, g, r, a)) for row in reversed(rows) for r, g, b, a in row)
    mask_row_bytes = ((size + 31) // 32) * 4
    mask = bytearray()
    for row in reversed(rows):
        bits = bytearray(mask_row_bytes)
        for x, (_, _, _, a) in enumerate(row):
            if a == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    return header + pixels + bytes(mask)


def ico(images):
    """images: (size, encoded image) pairs."""
    directory = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    data = b""
    for size, encoded in images:
        side = 0 if size >= 256 else size  # 0 stands for 256
        directory += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(encoded), offset)
        offset += len(encoded)
        data += encoded
    return directory + data


def main():
    images = []
    for size in SIZES:
        rows = render(size)
        images.append((size, png(rows) if size >= 256 else bitmap(rows)))
    target = os.path.join(os.path.dirname(os.path.abspath(__file__)), "ipconv.ico")
    with open(target, "wb") as out:
        out.write(ico(images))
    if os.environ.get("IPCONV_ICON_PREVIEW"):
        with open(os.environ["IPCONV_ICON_PREVIEW"], "wb") as out:
            out.write(png(render(256)))


if __name__ == "__main__":
    main()
