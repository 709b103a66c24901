#!/usr/bin/env python3
"""Draws the pictures at the left of the setup wizard's pages as PNG files.

Run it from this folder after changing a picture; the PNG files it writes are committed and
compiled into the module by kxrc. Each picture is a blue gradient with a white emblem of its
step, drawn at four times the size and scaled down, so that the edges are smooth.
"""
import math
import struct
import zlib

W, H = 140, 245
S = 4  # supersampling factor
TOP, BOTTOM = (18, 74, 140), (70, 150, 210)
WHITE, SHADE, ACCENT = (255, 255, 255), (200, 225, 245), (255, 196, 60)


class Canvas:
    def __init__(self):
        self.w, self.h = W * S, H * S
        self.px = []
        for y in range(self.h):
            t = y / (self.h - 1)
            c = tuple(round(a + (b - a) * t) for a, b in zip(TOP, BOTTOM))
            self.px.append([c] * self.w)

    def fill(self, inside, colour, box):
        x0, y0, x1, y1 = (max(0, int(v * S)) for v in box)
        for y in range(y0, min(self.h, int(y1 * S) + 1)):
            row = self.px[y]
            for x in range(x0, min(self.w, int(x1 * S) + 1)):
                if inside((x + 0.5) / S, (y + 0.5) / S):
                    row[x] = colour

    def circle(self, cx, cy, r, colour):
        self.fill(lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r, colour,
                  (cx - r, cy - r, cx + r, cy + r))

    def ring(self, cx, cy, r, width, colour):
        def inside(x, y):
            d = math.hypot(x - cx, y - cy)
            return r - width <= d <= r
        self.fill(inside, colour, (cx - r, cy - r, cx + r, cy + r))

    def rect(self, x0, y0, x1, y1, colour, radius=0):
        def inside(x, y):
            dx = max(x0 + radius - x, 0, x - (x1 - radius))
            dy = max(y0 + radius - y, 0, y - (y1 - radius))
            return dx * dx + dy * dy <= radius * radius
        self.fill(inside, colour, (x0, y0, x1, y1))

    def line(self, xa, ya, xb, yb, width, colour):
        def inside(x, y):
            vx, vy = xb - xa, yb - ya
            t = max(0, min(1, ((x - xa) * vx + (y - ya) * vy) / (vx * vx + vy * vy)))
            return math.hypot(x - (xa + t * vx), y - (ya + t * vy)) <= width / 2
        self.fill(inside, colour, (min(xa, xb) - width, min(ya, yb) - width,
                                   max(xa, xb) + width, max(ya, yb) + width))

    def png(self, path):
        raw = bytearray()
        for y in range(H):
            raw.append(0)
            for x in range(W):
                acc = [0, 0, 0]
                for sy in range(S):
                    row = self.px[y * S + sy]
                    for sx in range(S):
                        c = row[x * S + sx]
                        acc[0] += c[0]
                        acc[1] += c[1]
                        acc[2] += c[2]
                raw.extend(v // (S * S) for v in acc)

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

        with open(path, "wb") as out:
            out.write(b"\x89PNG\r\n\x1a\n")
            out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, 8, 2, 0, 0, 0)))
            out.write(chunk(b"IDAT", zlib.compress(bytes(raw), 9)))
            out.write(chunk(b"IEND", b""))


def backdrop(c):
    # A soft disc behind the emblem and a few rising circles, the program's "signal" motif.
    c.circle(70, 110, 54, (40, 105, 175))
    for i, r in enumerate((8, 5, 3)):
        c.circle(112 - i * 14, 206 + i * 8, r, (95, 165, 220))


def phone(c):
    c.rect(36, 70, 104, 150, WHITE, 10)
    c.rect(44, 78, 96, 96, (40, 105, 175), 3)
    for row in range(3):
        for col in range(3):
            c.circle(52 + col * 18, 108 + row * 13, 4, (40, 105, 175))
    c.line(30, 62, 110, 62, 10, ACCENT)


def computer(c):
    c.rect(28, 72, 112, 132, WHITE, 6)
    c.rect(35, 79, 105, 125, (40, 105, 175), 2)
    c.rect(64, 132, 76, 144, WHITE)
    c.rect(48, 144, 92, 150, WHITE, 3)
    c.line(44, 112, 96, 92, 5, ACCENT)


def line(c):
    c.rect(48, 66, 92, 104, WHITE, 6)
    c.rect(58, 104, 82, 118, SHADE)
    for x in (57, 70, 83):
        c.rect(x - 3, 54, x + 3, 68, SHADE, 2)
    c.line(70, 118, 70, 140, 6, WHITE)
    c.line(70, 140, 40, 160, 6, WHITE)
    c.circle(40, 160, 7, ACCENT)


def globe(c):
    c.circle(70, 110, 40, WHITE)
    c.ring(70, 110, 40, 3, (40, 105, 175))
    for dy in (-20, 0, 20):
        c.line(34, 110 + dy, 106, 110 + dy, 3, (40, 105, 175))
    c.line(70, 70, 70, 150, 3, (40, 105, 175))
    c.ring(70, 110, 22, 3, (40, 105, 175))
    c.circle(98, 80, 9, ACCENT)


def caller_id(c):
    c.rect(26, 78, 114, 140, WHITE, 8)
    c.rect(34, 86, 106, 104, (40, 105, 175), 3)
    c.line(40, 95, 80, 95, 4, ACCENT)
    c.line(36, 116, 104, 116, 5, SHADE)
    c.line(36, 128, 84, 128, 5, SHADE)


def bell(c):
    c.circle(70, 98, 30, WHITE)
    c.rect(40, 98, 100, 130, WHITE)
    c.rect(30, 126, 110, 136, WHITE, 4)
    c.circle(70, 144, 8, ACCENT)
    c.circle(70, 66, 5, WHITE)
    for side in (-1, 1):
        c.line(70 + side * 40, 78, 70 + side * 50, 70, 4, SHADE)
        c.line(70 + side * 44, 96, 70 + side * 56, 94, 4, SHADE)


def tape(c):
    c.rect(22, 80, 118, 140, WHITE, 8)
    c.circle(48, 106, 13, (40, 105, 175))
    c.circle(92, 106, 13, (40, 105, 175))
    c.circle(48, 106, 5, WHITE)
    c.circle(92, 106, 5, WHITE)
    c.rect(40, 124, 100, 134, SHADE, 3)
    c.line(48, 93, 92, 93, 3, ACCENT)


def microphone(c):
    c.rect(54, 56, 86, 116, WHITE, 16)
    for y in (72, 84, 96):
        c.line(60, y, 80, y, 3, SHADE)
    # The holder: a half ring below the head.
    points = [(70 + 26 * math.cos(math.radians(a)), 100 + 26 * math.sin(math.radians(a)))
              for a in range(0, 181, 15)]
    for (xa, ya), (xb, yb) in zip(points, points[1:]):
        c.line(xa, ya, xb, yb, 5, WHITE)
    c.rect(67, 126, 73, 146, WHITE)
    c.rect(50, 146, 90, 152, WHITE, 3)
    c.circle(100, 66, 7, ACCENT)


def mailbox(c):
    c.rect(30, 84, 100, 128, WHITE, 6)
    c.circle(52, 92, 22, WHITE)
    c.rect(30, 92, 52, 128, WHITE)
    c.rect(40, 96, 64, 122, (40, 105, 175), 4)
    c.rect(66, 128, 74, 160, WHITE)
    c.rect(96, 70, 100, 100, ACCENT)
    c.rect(100, 70, 116, 80, ACCENT)


def person(c):
    c.circle(70, 86, 22, WHITE)
    c.rect(32, 116, 108, 162, WHITE, 22)
    c.circle(98, 132, 9, ACCENT)


def book(c):
    c.rect(30, 78, 68, 140, WHITE, 4)
    c.rect(72, 78, 110, 140, WHITE, 4)
    for y in (92, 104, 116):
        c.line(38, y, 60, y, 3, SHADE)
        c.line(80, y, 102, y, 3, SHADE)
    c.line(70, 76, 70, 142, 4, (40, 105, 175))
    c.circle(100, 66, 8, ACCENT)


def check(c):
    c.circle(70, 110, 40, WHITE)
    c.line(50, 110, 65, 126, 10, (40, 150, 80))
    c.line(65, 126, 94, 94, 10, (40, 150, 80))


PICTURES = {
    108: phone, 109: computer, 111: line, 285: globe, 113: caller_id, 112: bell,
    114: tape, 17010: microphone, 17013: mailbox, 115: person, 298: book, 110: check,
}

if __name__ == "__main__":
    for picture_id, draw in PICTURES.items():
        canvas = Canvas()
        backdrop(canvas)
        draw(canvas)
        canvas.png(f"wizard-{picture_id}.png")
