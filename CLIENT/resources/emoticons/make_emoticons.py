#!/usr/bin/env python3
"""Draws the eight emoticon pictures of the chat panes as 24-bit PNG files.

Faces are 13 x 12 pixels, the fish 22 x 12. Run it in this folder (or pass the folder
to write to); --preview DIR also writes each picture enlarged ten times for checking.
Only the standard library is used, so the output is the same wherever it runs.
"""

import math
import os
import struct
import sys
import zlib

PALETTE = {
    ".": (255, 255, 255),  # background
    "k": (48, 32, 0),  # outline and features
    "y": (255, 214, 0),  # face
    "w": (255, 255, 255),  # teeth
    "r": (214, 32, 32),  # mouth, tongue
    "p": (255, 140, 150),  # blush
    "b": (0, 64, 176),  # fish line
    "c": (176, 216, 255),  # fish body
}

FACES = {
    "smile": [
        "....kkkkk....",
        "..kkyyyyykk..",
        ".kyyyyyyyyyk.",
        ".kyykyyykyyk.",
        "kyyykyyykyyyk",
        "kyyyyyyyyyyyk",
        "kyyyyyyyyyyyk",
        "kykyyyyyyykyk",
        ".kykyyyyykyk.",
        ".kyykkkkkyyk.",
        "..kkyyyyykk..",
        "....kkkkk....",
    ],
    "frown": [
        "....kkkkk....",
        "..kkyyyyykk..",
        ".kyyyyyyyyyk.",
        ".kyykyyykyyk.",
        "kyyykyyykyyyk",
        "kyyyyyyyyyyyk",
        "kyyyyyyyyyyyk",
        "kyyyykkkyyyyk",
        ".kyykyyykyyk.",
        ".kykyyyyykyk.",
        "..kkyyyyykk..",
        "....kkkkk....",
    ],
    "wink": [
        "....kkkkk....",
        "..kkyyyyykk..",
        ".kyyyyyyyyyk.",
        ".kyyyyyykyyk.",
        "kyykkkyykyyyk",
        "kyyyyyyyyyyyk",
        "kyyyyyyyyyyyk",
        "kykyyyyyyykyk",
        ".kykyyyyykyk.",
        ".kyykkkkkyyk.",
        "..kkyyyyykk..",
        "....kkkkk....",
    ],
    "grin": [
        "....kkkkk....",
        "..kkyyyyykk..",
        ".kyyyyyyyyyk.",
        ".kyykyyykyyk.",
        "kyyykyyykyyyk",
        "kyyyyyyyyyyyk",
        "kyykkkkkkkyyk",
        "kyykwwwwwkyyk",
        ".kyykrrrkyyk.",
        ".kyyykkkyyyk.",
        "..kkyyyyykk..",
        "....kkkkk....",
    ],
    "tongue": [
        "....kkkkk....",
        "..kkyyyyykk..",
        ".kyyyyyyyyyk.",
        ".kyykyyykyyk.",
        "kyyykyyykyyyk",
        "kyyyyyyyyyyyk",
        "kyyykkkkkyyyk",
        "kyyyykrrrkyyk",
        ".kyyykrrrkyk.",
        ".kyyyykkkyyk.",
        "..kkyyyyykk..",
        "....kkkkk....",
    ],
    "laugh": [
        "....kkkkk....",
        "..kkyyyyykk..",
        ".kyyyyyyyyyk.",
        ".kyykyyykyyk.",
        "kyykykykykyyk",
        "kyyyyyyyyyyyk",
        "kyyyykkkyyyyk",
        "kyyykrrrkyyyk",
        ".kyykrrrkyyk.",
        ".kyyykkkyyyk.",
        "..kkyyyyykk..",
        "....kkkkk....",
    ],
    "embarrassed": [
        "....kkkkk....",
        "..kkyyyyykk..",
        ".kyyyyyyyyyk.",
        ".kyykyyykyyk.",
        "kyyykyyykyyyk",
        "kyppyyyyyppyk",
        "kyyyyyyyyyyyk",
        "kyykkkkkkkyyk",
        ".kykwkwkwkyk.",
        ".kykkkkkkkyk.",
        "..kkyyyyykk..",
        "....kkkkk....",
    ],
}


def fish():
    """The fish of two crossing arcs, nose to the left, tail to the right."""
    width, height = 22, 12
    grid = [["."] * width for _ in range(height)]

    def upper(x):
        return 5.5 - 4.5 * (1.0 - ((x - 9.0) / 8.0) ** 2)

    def lower(x):
        return 11.0 - upper(x)

    # Body between the arcs, up to where they cross.
    for x in range(2, 17):
        for y in range(height):
            if upper(x) + 0.5 < y < lower(x) - 0.5:
                grid[y][x] = "c"
    # The arcs, sampled finely so that steep parts leave no gaps.
    for arc in (upper, lower):
        steps = 400
        for i in range(steps + 1):
            x = 1.0 + 19.5 * i / steps
            y = arc(x)
            px, py = int(round(x)), int(round(y))
            if 0 <= px < width and 0 <= py < height:
                grid[py][px] = "b"
    grid[4][5] = "b"  # the eye
    return ["".join(row) for row in grid]


def png(rows):
    height = len(rows)
    width = len(rows[0])
    assert all(len(r) == width for r in rows), "ragged picture"
    raw = bytearray()
    for row in rows:
        raw.append(0)  # no filter
        for ch in row:
            raw.extend(PALETTE[ch])

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)  # 8 bits, RGB
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(raw), 9))
            + chunk(b"IEND", b""))


def enlarged(rows, scale):
    return ["".join(ch * scale for ch in row) for row in rows for _ in range(scale)]


def main(argv):
    out = os.path.dirname(os.path.abspath(__file__))
    preview = None
    args = list(argv)
    while args:
        arg = args.pop(0)
        if arg == "--preview" and args:
            preview = args.pop(0)
        else:
            out = arg
    pictures = dict(FACES)
    pictures["jesus"] = fish()
    for name, rows in pictures.items():
        with open(os.path.join(out, name + ".png"), "wb") as f:
            f.write(png(rows))
        if preview:
            os.makedirs(preview, exist_ok=True)
            with open(os.path.join(preview, name + ".png"), "wb") as f:
                f.write(png(enlarged(rows, 10)))


if __name__ == "__main__":
    main(sys.argv[1:])
