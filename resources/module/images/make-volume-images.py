#!/usr/bin/env python3
"""Draws the volume pop-up's two 22-pixel images (0 microphone, 1 speaker) as one PNG strip.

Run it from this folder after changing a picture; the PNG it writes is committed and compiled
into the module by kxrc. Magenta is the mask colour, which the pop-up makes transparent.
"""
import math
import struct
import zlib

SIZE = 22
MAGENTA = (255, 0, 255)
BODY, EDGE, SHINE, WAVE = (70, 74, 84), (30, 32, 38), (150, 156, 170), (40, 110, 200)


def blank():
    return [[MAGENTA] * SIZE for _ in range(SIZE)]


def put(img, x, y, c):
    if 0 <= x < SIZE and 0 <= y < SIZE:
        img[y][x] = c


def microphone():
    img = blank()
    # The capsule: a rounded bar with a highlight.
    for y in range(2, 13):
        for x in range(8, 14):
            corner = (y < 4 or y > 10) and x in (8, 13)
            if not corner:
                put(img, x, y, EDGE if x in (8, 13) or y in (2, 12) else BODY)
        put(img, 10, y, SHINE if 3 < y < 11 else img[y][10])
    # The holder, the stem and the foot.
    for a in range(0, 181, 6):
        r = math.radians(a)
        put(img, round(11 + 5.5 * math.cos(r)), round(9 + 5 * math.sin(r)), EDGE)
    for y in range(15, 19):
        put(img, 11, y, EDGE)
    for x in range(7, 16):
        put(img, x, 19, EDGE)
    return img


def speaker():
    img = blank()
    # The magnet and the cone.
    for y in range(8, 14):
        for x in range(3, 7):
            put(img, x, y, EDGE if x == 3 or y in (8, 13) else BODY)
    for x in range(7, 12):
        spread = x - 6
        for y in range(8 - spread, 14 + spread):
            put(img, x, y, EDGE if y in (8 - spread, 13 + spread) or x == 11 else BODY)
    # Two sound waves.
    for radius in (4, 7):
        for a in range(-50, 51, 5):
            r = math.radians(a)
            put(img, round(11 + radius * math.cos(r)), round(10.5 + radius * math.sin(r)), WAVE)
    return img


def write_png(path, rows):
    height, width = len(rows), len(rows[0])
    scanlines = b"".join(b"\0" + bytes(v for px in row for v in px) for row in rows)

    def chunk(tag, data):
        return (struct.pack(">I", len(data)) + tag + data +
                struct.pack(">I", zlib.crc32(tag + data)))

    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        out.write(chunk(b"IDAT", zlib.compress(scanlines, 9)))
        out.write(chunk(b"IEND", b""))


images = [microphone(), speaker()]
write_png("volume-293.png", [images[0][y] + images[1][y] for y in range(SIZE)])
