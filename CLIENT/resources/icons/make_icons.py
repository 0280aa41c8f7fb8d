#!/usr/bin/env python3
"""Draws the tray's second pictures as 32 x 32 RGBA PNG files.

message.png     a smiley face: a chat line or server notice came while minimised
alert.png       a red warning triangle: an alert is posted (the alert list's icon)
automation.png  a clock face: a rule started a plug-in (the rule editor's icon)

Shapes are sampled 4 x 4 times a pixel for smooth edges. Run it in this folder (or
pass the folder to write to). Only the standard library is used, so the output is the
same wherever it runs.
"""

import math
import os
import struct
import sys
import zlib

SIZE = 32
SAMPLES = 4

BLACK = (40, 30, 0)
YELLOW = (255, 214, 0)
PALE = (255, 255, 160)
RED = (214, 32, 32)
WHITE = (255, 255, 255)


def inside_circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def inside_ring(cx, cy, r, width):
    return lambda x, y: (r - width) ** 2 <= (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def inside_segment(x0, y0, x1, y1, width):
    def test(x, y):
        dx, dy = x1 - x0, y1 - y0
        t = max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / (dx * dx + dy * dy)))
        px, py = x0 + t * dx, y0 + t * dy
        return (x - px) ** 2 + (y - py) ** 2 <= (width / 2) ** 2
    return test


def inside_arc(cx, cy, r, width, start, end):
    """A ring's part between two angles (degrees, 0 to the right, clockwise on screen)."""
    ring = inside_ring(cx, cy, r, width)

    def test(x, y):
        if not ring(x, y):
            return False
        a = math.degrees(math.atan2(y - cy, x - cx)) % 360
        return start <= a <= end
    return test


def inside_triangle(p0, p1, p2):
    def side(a, b, x, y):
        return (b[0] - a[0]) * (y - a[1]) - (b[1] - a[1]) * (x - a[0])

    def test(x, y):
        s0, s1, s2 = side(p0, p1, x, y), side(p1, p2, x, y), side(p2, p0, x, y)
        return (s0 >= 0 and s1 >= 0 and s2 >= 0) or (s0 <= 0 and s1 <= 0 and s2 <= 0)
    return test


def render(layers):
    """layers: (shape test, colour) from the bottom up; returns rows of RGBA tuples."""
    rows = []
    for py in range(SIZE):
        row = []
        for px in range(SIZE):
            r = g = b = a = 0.0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x = px + (sx + 0.5) / SAMPLES
                    y = py + (sy + 0.5) / SAMPLES
                    colour = None
                    for test, c in layers:
                        if test(x, y):
                            colour = c
                    if colour:
                        r, g, b, a = r + colour[0], g + colour[1], b + colour[2], a + 1
            n = SAMPLES * SAMPLES
            if a:
                row.append((round(r / a), round(g / a), round(b / a), round(255 * a / n)))
            else:
                row.append((0, 0, 0, 0))
        rows.append(row)
    return rows


def message():
    return render([
        (inside_circle(16, 16, 15), BLACK),
        (inside_circle(16, 16, 13.5), YELLOW),
        (inside_circle(11, 12, 2.2), BLACK),
        (inside_circle(21, 12, 2.2), BLACK),
        (inside_arc(16, 16, 9, 2.2, 25, 155), BLACK),
    ])


def alert():
    outer = ((16, 1.5), (30.5, 29), (1.5, 29))
    inner = ((16, 5.5), (27, 26.5), (5, 26.5))
    return render([
        (inside_triangle(*outer), BLACK),
        (inside_triangle(*inner), RED),
        (inside_segment(16, 11, 16, 19, 3.2), WHITE),
        (inside_circle(16, 23, 1.8), WHITE),
    ])


def automation():
    return render([
        (inside_circle(16, 16, 14.5), BLACK),
        (inside_circle(16, 16, 12.5), PALE),
        (inside_segment(16, 16, 16, 6.5, 2.4), BLACK),
        (inside_segment(16, 16, 23, 19, 2.4), BLACK),
        (inside_circle(16, 16, 1.8), BLACK),
    ])


def png(rows):
    height = len(rows)
    width = len(rows[0])
    raw = bytearray()
    for row in rows:
        raw.append(0)  # no filter
        for pixel in row:
            raw.extend(pixel)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)  # 8 bits, RGBA
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(raw), 9))
            + chunk(b"IEND", b""))


def main(argv):
    out = argv[0] if argv else os.path.dirname(os.path.abspath(__file__))
    for name, draw in (("message", message), ("alert", alert), ("automation", automation)):
        with open(os.path.join(out, name + ".png"), "wb") as f:
            f.write(png(draw()))


if __name__ == "__main__":
    main(sys.argv[1:])
