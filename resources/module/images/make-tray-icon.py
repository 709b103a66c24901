#!/usr/bin/env python3
"""Draws the tray icon (icon 101): a white handset on a rounded green tile, 32 pixels, with an
alpha channel. Run it from this folder after changing the picture; the PNG it writes is committed
and compiled into the module by kxrc.
"""
import math
import struct
import zlib

SIZE = 32
TILE, EDGE, HANDSET = (34, 139, 74), (20, 90, 48), (250, 250, 246)


def inside_rounded(x, y, r=7):
    cx = min(max(x, r), SIZE - 1 - r)
    cy = min(max(y, r), SIZE - 1 - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def on_handset(x, y):
    # A thick arc bowed towards the top left, with the ear and mouth pieces at its ends.
    d = math.hypot(x - 27, y - 27)
    arc = 15 <= d <= 20 and x < 25 and y < 25
    ends = any(math.hypot(x - ex, y - ey) <= 4.5 for ex, ey in ((8.5, 23.5), (23.5, 8.5)))
    return arc or ends


def pixel(x, y):
    if not inside_rounded(x, y):
        return (0, 0, 0, 0)
    if not inside_rounded(x, y, 6) or x in (0, SIZE - 1) or y in (0, SIZE - 1):
        return EDGE + (255,)
    if on_handset(x, y):
        return HANDSET + (255,)
    return TILE + (255,)


def write_png(path, rows):
    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data))

    raw = b"".join(b"\x00" + bytes(c for p in row for c in p) for row in rows)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)))
        out.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        out.write(chunk(b"IEND", b""))


write_png("tray-101.png", [[pixel(x, y) for x in range(SIZE)] for y in range(SIZE)])
