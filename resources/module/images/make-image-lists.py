#!/usr/bin/env python3
"""Draws the shared 16-pixel image lists of the resource module as PNG strips.

Run it from this folder after changing a picture; the PNG files it writes are committed and
compiled into the module by kxrc. Each list is one strip of 16x16 images on the list's mask
colour, which the program makes transparent.
"""
import math
import struct
import zlib

W = 16
# White is one step off pure white, which is the mask colour of two lists.
BLACK, WHITE, GREY, DARK = (0, 0, 0), (252, 252, 252), (160, 160, 160), (96, 96, 96)
YELLOW, RED, GREEN = (240, 200, 40), (200, 30, 30), (30, 150, 50)
BLUE, PAPER, BROWN = (40, 90, 200), (250, 250, 235), (150, 100, 40)


class Tile:
    def __init__(self, background):
        self.px = [[background] * W for _ in range(W)]

    def dot(self, x, y, c):
        if 0 <= x < W and 0 <= y < W:
            self.px[y][x] = c

    def rect(self, x0, y0, x1, y1, fill, edge=BLACK):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                border = x in (x0, x1) or y in (y0, y1)
                self.dot(x, y, edge if border and edge else fill)

    def line(self, x0, y0, x1, y1, c):
        n = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(n + 1):
            self.dot(round(x0 + (x1 - x0) * i / n), round(y0 + (y1 - y0) * i / n), c)

    def disc(self, cx, cy, r, c):
        for y in range(W):
            for x in range(W):
                if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
                    self.dot(x, y, c)


def envelope(t, fill=PAPER, edge=BLACK):
    t.rect(1, 4, 14, 12, fill, edge)
    t.line(1, 4, 7, 9, edge)
    t.line(14, 4, 8, 9, edge)


def page(t, fill=PAPER):
    t.rect(3, 1, 12, 14, fill)
    t.line(10, 1, 12, 3, BLACK)


def lines(t, y0, y1, c=DARK):
    for y in range(y0, y1 + 1, 2):
        t.line(5, y, 10, y, c)


def phone(t):
    t.rect(2, 8, 13, 13, DARK)
    t.rect(1, 4, 14, 6, BLACK, None)
    t.rect(6, 9, 9, 11, WHITE, None)


def fax_machine(t):
    t.rect(4, 1, 11, 7, PAPER)
    t.rect(1, 7, 14, 13, GREY)
    t.line(3, 10, 8, 10, BLACK)
    t.dot(11, 10, GREEN)


def folder(t, open_=False):
    t.rect(1, 3, 6, 5, YELLOW)
    t.rect(1, 5, 14, 13, YELLOW)
    if open_:
        t.rect(3, 8, 15, 13, (250, 225, 110))


def person(t, c=BLUE):
    t.disc(7.5, 4, 2.6, (230, 180, 140))
    t.rect(3, 8, 12, 14, c)


def speaker(t):
    t.rect(2, 6, 5, 10, DARK)
    for i in range(5):
        t.line(6 + i, 6 - i, 6 + i, 10 + i, DARK)
    t.line(13, 4, 13, 12, BLUE)


def arrow_right(t, c=GREEN, y=12):
    t.line(8, y, 15, y, c)
    t.line(12, y - 3, 15, y, c)
    t.line(12, y + 3, 15, y, c)


def arrow_left(t, c=BLUE, y=12):
    t.line(1, y, 8, y, c)
    t.line(1, y, 4, y - 3, c)
    t.line(1, y, 4, y + 3, c)


def cross(t, c=RED):
    t.line(9, 9, 15, 15, c)
    t.line(15, 9, 9, 15, c)


def check(t, c=GREEN):
    t.line(8, 12, 10, 14, c)
    t.line(10, 14, 15, 8, c)


def star(t, c=YELLOW):
    t.disc(11.5, 4, 2.5, c)
    t.line(11, 0, 11, 8, c)
    t.line(7, 4, 15, 4, c)


def clock(t):
    t.disc(7.5, 7.5, 6.5, BLACK)
    t.disc(7.5, 7.5, 5.5, WHITE)
    t.line(7, 7, 7, 3, BLACK)
    t.line(7, 7, 10, 9, BLACK)


def lock(t):
    t.line(5, 2, 5, 7, BLACK)
    t.line(10, 2, 10, 7, BLACK)
    t.line(5, 2, 10, 2, BLACK)
    t.rect(3, 7, 12, 14, YELLOW)


def picture(kind, background):
    t = Tile(background)
    if kind == "phone":
        phone(t)
    elif kind == "fax":
        fax_machine(t)
    elif kind == "folder":
        folder(t)
    elif kind == "folder-open":
        folder(t, True)
    elif kind == "message":
        envelope(t)
    elif kind == "message-grey":
        envelope(t, (225, 225, 225), GREY)
    elif kind == "message-read":
        t.rect(1, 6, 14, 13, PAPER)
        t.line(1, 6, 7, 2, BLACK)
        t.line(14, 6, 8, 2, BLACK)
    elif kind == "outgoing":
        envelope(t)
        arrow_right(t)
    elif kind == "sent":
        envelope(t)
        check(t)
    elif kind == "failed":
        envelope(t)
        cross(t)
    elif kind == "request":
        envelope(t)
        arrow_left(t, RED)
    elif kind == "request-grey":
        envelope(t, (225, 225, 225), GREY)
        arrow_left(t, GREY)
    elif kind == "new":
        envelope(t)
        star(t)
    elif kind == "clock":
        clock(t)
    elif kind == "reference":
        envelope(t, (225, 235, 250), BLUE)
        arrow_right(t, BLUE, 3)
    elif kind == "sound":
        speaker(t)
    elif kind == "fax-page":
        page(t, WHITE)
        for y in range(4, 13, 3):
            t.line(5, y, 10, y, BLACK)
            t.line(5, y + 1, 8, y + 1, BLACK)
    elif kind == "document":
        page(t)
        t.rect(5, 4, 10, 7, BLUE, None)
        lines(t, 9, 12)
    elif kind == "pager":
        t.rect(2, 3, 13, 12, DARK)
        t.rect(4, 5, 11, 8, GREEN, None)
    elif kind == "text":
        page(t)
        lines(t, 4, 12)
    elif kind == "email":
        t.disc(7.5, 7.5, 6, BLUE)
        t.disc(7.5, 7.5, 4, WHITE)
        t.disc(7.5, 7.5, 2, BLUE)
    elif kind == "person":
        person(t)
    elif kind == "mailbox":
        t.rect(2, 5, 13, 13, BLUE)
        t.rect(4, 7, 11, 10, PAPER, None)
    elif kind == "trash":
        t.rect(3, 4, 12, 14, GREY)
        t.line(2, 3, 13, 3, BLACK)
    elif kind == "mobile":
        t.rect(5, 1, 10, 14, DARK)
        t.rect(6, 3, 9, 7, GREEN, None)
    elif kind == "box-person":
        person(t, GREEN)
    elif kind == "unknown":
        t.rect(3, 2, 12, 13, GREY)
        t.line(6, 5, 9, 5, BLACK)
        t.line(9, 5, 9, 8, BLACK)
        t.dot(8, 11, BLACK)
    elif kind == "book":
        t.rect(3, 1, 12, 14, RED)
        t.line(4, 13, 11, 13, WHITE)
    elif kind == "lock":
        lock(t)
    elif kind == "group":
        person(t, BLUE)
        t.rect(10, 9, 15, 14, GREEN)
    elif kind == "group-open":
        person(t, BLUE)
        t.rect(10, 9, 15, 14, YELLOW)
    elif kind == "star":
        star(t)
    elif kind == "printer":
        t.rect(4, 1, 11, 6, PAPER)
        t.rect(1, 6, 14, 12, GREY)
        t.rect(4, 11, 11, 15, PAPER)
    elif kind == "replied":
        envelope(t)
        arrow_left(t)
    elif kind == "forwarded":
        envelope(t)
        arrow_right(t, BLUE)
    elif kind in TOOL_PICTURES:
        TOOL_PICTURES[kind](t)
    elif kind != "blank":
        raise ValueError(kind)
    return t


def triangle(t, left, c=BLUE):
    for i in range(6):
        x = 4 + i if left else 11 - i
        t.line(x, 8 - i, x, 7 + i, c)


def magnifier(t, plus):
    t.disc(6.5, 6.5, 5, BLACK)
    t.disc(6.5, 6.5, 4, (225, 240, 255))
    t.line(4, 6, 9, 6, BLACK)
    t.line(4, 7, 9, 7, BLACK)
    if plus:
        t.line(6, 4, 6, 9, BLACK)
        t.line(7, 4, 7, 9, BLACK)
    for i in range(4):
        t.line(10 + i, 11 + i, 11 + i, 11 + i, DARK)
        t.line(10 + i, 12 + i, 11 + i, 12 + i, DARK)


def fit(t):
    page(t, WHITE)
    t.line(5, 5, 10, 5, BLUE)
    t.line(5, 10, 10, 10, BLUE)
    t.line(5, 5, 5, 10, BLUE)
    t.line(10, 5, 10, 10, BLUE)


def turn(t, quarters):
    """A page with a curved arrow; quarters says how far it turns (1, 2 or 3)."""
    t.rect(5, 4, 12, 14, WHITE)
    lines(t, 7, 12)
    arc = [(1, 8), (1, 6), (2, 4), (3, 3), (5, 2), (7, 2), (9, 3)]
    for (x0, y0), (x1, y1) in zip(arc, arc[1:]):
        t.line(x0, y0, x1, y1, GREEN)
    t.line(9, 3, 7, 1, GREEN)
    t.line(9, 3, 7, 5, GREEN)
    for i in range(quarters):
        t.dot(14, 5 + 3 * i, RED)
        t.dot(15, 5 + 3 * i, RED)


def pointer(t):
    for i in range(10):
        t.line(4, 2 + i, 4 + i * 6 // 10, 2 + i, BLACK)
    t.line(7, 10, 10, 14, BLACK)
    t.line(8, 10, 11, 14, BLACK)


def draw_line(t):
    t.line(2, 13, 13, 2, RED)
    t.line(3, 13, 13, 3, RED)


def draw_rect(t):
    for x0, y0, x1, y1 in ((2, 3, 13, 3), (2, 12, 13, 12), (2, 3, 2, 12), (13, 3, 13, 12)):
        t.line(x0, y0, x1, y1, RED)


def draw_ellipse(t):
    for a in range(0, 360, 4):
        t.dot(round(7.5 + 6 * math.cos(math.radians(a))), round(7.5 + 4.5 * math.sin(math.radians(a))), RED)


def draw_text(t):
    t.line(3, 13, 7, 2, RED)
    t.line(8, 2, 12, 13, RED)
    t.line(7, 2, 8, 2, RED)
    t.line(5, 9, 10, 9, RED)


def freehand(t):
    pts = [(1, 10), (3, 6), (5, 5), (7, 8), (9, 11), (11, 10), (13, 5), (14, 3)]
    for (x0, y0), (x1, y1) in zip(pts, pts[1:]):
        t.line(x0, y0, x1, y1, RED)
        t.line(x0, y0 + 1, x1, y1 + 1, RED)


def block(t):
    t.rect(2, 4, 13, 11, BLACK, BLACK)
    for x in range(3, 13, 3):
        t.line(x, 5, x + 2, 10, (80, 80, 80))


def attach(t):
    t.line(6, 2, 6, 11, DARK)
    t.line(9, 4, 9, 13, DARK)
    t.line(6, 2, 9, 2, DARK)
    t.line(6, 11, 9, 13, DARK)
    t.line(3, 5, 3, 13, DARK)
    t.line(3, 13, 9, 13, DARK)


def remove_part(t):
    page(t)
    lines(t, 4, 8)
    cross(t)


def preview(t):
    page(t, WHITE)
    lines(t, 4, 7)
    t.disc(10, 10, 3.5, BLACK)
    t.disc(10, 10, 2.5, (225, 240, 255))
    t.line(12, 12, 15, 15, BLACK)


def undo(t):
    arc = [(12, 12), (13, 9), (12, 6), (10, 4), (7, 4), (4, 5)]
    for (x0, y0), (x1, y1) in zip(arc, arc[1:]):
        t.line(x0, y0, x1, y1, BLUE)
    t.line(4, 5, 6, 2, BLUE)
    t.line(4, 5, 7, 7, BLUE)


def scissors(t):
    t.disc(4, 12, 2.5, BLUE)
    t.disc(11, 12, 2.5, BLUE)
    t.disc(4, 12, 1.2, WHITE)
    t.disc(11, 12, 1.2, WHITE)
    t.line(5, 10, 10, 1, DARK)
    t.line(10, 10, 5, 1, DARK)


def copy_pages(t):
    t.rect(1, 1, 8, 10, WHITE)
    lines(t, 3, 8)
    t.rect(6, 5, 14, 14, WHITE)
    for y in range(7, 13, 2):
        t.line(8, y, 12, y, DARK)


def text_with_arrow(t, arrow):
    page(t)
    lines(t, 4, 12)
    arrow(t, GREEN, 8)


def paste(t):
    t.rect(2, 2, 11, 14, BROWN)
    t.rect(5, 1, 8, 3, GREY)
    t.rect(7, 6, 14, 15, WHITE)
    for y in range(8, 14, 2):
        t.line(9, y, 12, y, DARK)


def clear(t):
    t.line(3, 3, 12, 12, RED)
    t.line(4, 3, 13, 12, RED)
    t.line(12, 3, 3, 12, RED)
    t.line(13, 3, 4, 12, RED)


TOOL_PICTURES = {
    "page-back": lambda t: (page(t, WHITE), triangle(t, True)),
    "page-next": lambda t: (page(t, WHITE), triangle(t, False)),
    "page-go": lambda t: (page(t, WHITE), t.line(5, 8, 10, 8, BLUE), t.line(8, 5, 10, 8, BLUE),
                          t.line(8, 11, 10, 8, BLUE)),
    "zoom-in": lambda t: magnifier(t, True),
    "zoom-out": lambda t: magnifier(t, False),
    "fit": fit,
    "turn-270": lambda t: turn(t, 3),
    "turn-180": lambda t: turn(t, 2),
    "turn-90": lambda t: turn(t, 1),
    "pointer": pointer,
    "draw-line": draw_line,
    "draw-rect": draw_rect,
    "draw-ellipse": draw_ellipse,
    "draw-text": draw_text,
    "freehand": freehand,
    "block": block,
    "attach": attach,
    "remove-part": remove_part,
    "preview": preview,
    "undo": undo,
    "cut": scissors,
    "copy": copy_pages,
    "export-text": lambda t: text_with_arrow(t, arrow_right),
    "paste": paste,
    "import-text": lambda t: text_with_arrow(t, arrow_left),
    "clear": clear,
}


# The general list: the address, folder, message and component pictures by image number.
GENERAL = ["phone", "fax", "folder", "folder-open", "message", "message-grey", "message-read",
           "outgoing", "sent", "failed", "request", "request-grey", "new", "clock", "reference",
           "sound", "fax-page", "document", "pager", "text", "email", "person", "mailbox",
           "trash", "mobile", "box-person", "unknown", "book", "lock", "group", "group-open",
           "star"]
# State pictures of received messages.
STATES = ["blank", "new", "message-read", "replied", "forwarded", "printer", "lock", "trash"]

LISTS = {
    "list-17005.png": (GENERAL, (255, 0, 255)),
    "list-17009.png": (GENERAL, (0, 0, 255)),
    "list-287.png": (["folder", "folder-open", "message", "sound"], (0, 0, 255)),
    "list-17014.png": (STATES, (0, 0, 255)),
    "list-289.png": (GENERAL, (255, 255, 255)),
    "list-290.png": (["person", "phone", "fax", "email"], (255, 255, 255)),
    # The mailbox window's tool bar: address, new, delete, forward, reply, schedule, send.
    "toolbar-17002.png": (["person", "new", "trash", "forwarded", "replied", "clock", "outgoing"],
                          (192, 192, 192)),
    # The fax tool bar: paging, zoom, rotation, then the annotation tools.
    "toolbar-132.png": (["page-back", "page-next", "page-go", "zoom-in", "zoom-out", "fit",
                         "turn-270", "turn-180", "turn-90", "pointer", "draw-line", "draw-rect",
                         "draw-ellipse", "draw-text", "freehand", "block"], (192, 192, 192)),
    # The message viewer's tool bar: address, new, delete, forward, reply, send, attach, remove
    # part, print, print preview.
    "toolbar-161.png": (["person", "new", "trash", "forwarded", "replied", "outgoing", "attach",
                         "remove-part", "printer", "preview"], (192, 192, 192)),
    # The text editor's tool bar: undo, cut, copy, export, paste, import, clear.
    "toolbar-245.png": (["undo", "cut", "copy", "export-text", "paste", "import-text", "clear"],
                        (192, 192, 192)),
}


def write_png(path, rows):
    height, width = len(rows), len(rows[0])
    raw = b"".join(b"\0" + bytes(v for px in row for v in px) for row in rows)

    def chunk(tag, data):
        body = tag + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                  chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


for name, (kinds, mask) in LISTS.items():
    tiles = [picture(kind, mask) for kind in kinds]
    rows = [sum((tile.px[y] for tile in tiles), []) for y in range(W)]
    write_png(name, rows)
