#!/usr/bin/env python3
"""Draws every picture of the add-in module and writes it in its Windows file format.

    draw_pictures.py [--out DIR] [--preview DIR]

Without --out the files go beside this script, where the resource script finds them. --preview
also writes enlarged PNG copies for looking at. The output depends on nothing but this file, so
every run gives the same bytes.
"""

import argparse
import math
import os
import struct
import zlib

# ---- Colours ------------------------------------------------------------------------------------

BLACK = (0, 0, 0)
MAROON = (128, 0, 0)
GREEN = (0, 128, 0)
OLIVE = (128, 128, 0)
NAVY = (0, 0, 128)
PURPLE = (128, 0, 128)
TEAL = (0, 128, 128)
SILVER = (192, 192, 192)
GREY = (128, 128, 128)
RED = (255, 0, 0)
LIME = (0, 255, 0)
YELLOW = (255, 255, 0)
BLUE = (0, 0, 255)
FUCHSIA = (255, 0, 255)
AQUA = (0, 255, 255)
WHITE = (255, 255, 255)

# The standard 16-colour palette, in its usual index order.
VGA_PALETTE = [BLACK, MAROON, GREEN, OLIVE, NAVY, PURPLE, TEAL, SILVER,
               GREY, RED, LIME, YELLOW, BLUE, FUCHSIA, AQUA, WHITE]

FACE = SILVER  # button face and toolbar ground
SHADOW = GREY
HILIGHT = WHITE
DKSHADOW = BLACK

# ---- Canvas -------------------------------------------------------------------------------------


class Canvas:
    """A grid of RGB tuples; None is a transparent pixel (icons, pictures to be composed)."""

    def __init__(self, width, height, fill=None):
        self.width = width
        self.height = height
        self.px = [[fill] * width for _ in range(height)]

    def set(self, x, y, colour):
        if 0 <= x < self.width and 0 <= y < self.height:
            self.px[y][x] = colour

    def fill(self, x0, y0, x1, y1, colour):
        """Fills the rectangle with corners (x0, y0) and (x1, y1), both inclusive."""
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.set(x, y, colour)

    def frame(self, x0, y0, x1, y1, colour):
        self.hline(x0, x1, y0, colour)
        self.hline(x0, x1, y1, colour)
        self.vline(x0, y0, y1, colour)
        self.vline(x1, y0, y1, colour)

    def hline(self, x0, x1, y, colour):
        self.fill(x0, y, x1, y, colour)

    def vline(self, x, y0, y1, colour):
        self.fill(x, y0, x, y1, colour)

    def line(self, x0, y0, x1, y1, colour):
        dx, dy = abs(x1 - x0), -abs(y1 - y0)
        sx, sy = (1 if x1 > x0 else -1), (1 if y1 > y0 else -1)
        err = dx + dy
        while True:
            self.set(x0, y0, colour)
            if x0 == x1 and y0 == y1:
                return
            e2 = 2 * err
            if e2 >= dy:
                err += dy
                x0 += sx
            if e2 <= dx:
                err += dx
                y0 += sy

    def disc(self, cx, cy, r, colour):
        """Pixels whose centres lie within r of (cx, cy); cx, cy may be half-integers."""
        for y in range(int(cy - r) - 1, int(cy + r) + 2):
            for x in range(int(cx - r) - 1, int(cx + r) + 2):
                if dist2(x, y, cx, cy) <= r * r:
                    self.set(x, y, colour)

    def ring(self, cx, cy, r_outer, r_inner, colour):
        for y in range(int(cy - r_outer) - 1, int(cy + r_outer) + 2):
            for x in range(int(cx - r_outer) - 1, int(cx + r_outer) + 2):
                d = dist2(x, y, cx, cy)
                if r_inner * r_inner < d <= r_outer * r_outer:
                    self.set(x, y, colour)

    def text(self, x, y, string, colour, font=None):
        font = font or TINY_FONT
        for ch in string:
            glyph = font[ch]
            for gy, row in enumerate(glyph):
                for gx, bit in enumerate(row):
                    if bit == '#':
                        self.set(x + gx, y + gy, colour)
            x += len(glyph[0]) + 1

    def blit(self, other, dx, dy):
        for y in range(other.height):
            for x in range(other.width):
                c = other.px[y][x]
                if c is not None:
                    self.set(x + dx, y + dy, c)

    def scaled(self, factor):
        out = Canvas(self.width * factor, self.height * factor)
        for y in range(out.height):
            out.px[y] = [self.px[y // factor][x // factor] for x in range(out.width)]
        return out


def dist2(x, y, cx, cy):
    # Products rather than ** 2: a float power goes through the C library's pow, which need not
    # round alike everywhere, and the files must come out the same on every machine.
    return (x - cx) * (x - cx) + (y - cy) * (y - cy)


# A tiny font for the labels on pages: 3 pixels wide, 5 high.
TINY_FONT = {
    'C': [".##", "#..", "#..", "#..", ".##"],
    'h': ["#..", "#..", "##.", "#.#", "#.#"],
    'a': ["...", "##.", "..#", "#.#", ".##"],
    'f': [".##", ".#.", "###", ".#.", ".#."],
    'x': ["...", "#.#", ".#.", ".#.", "#.#"],
    '/': ["..#", "..#", ".#.", "#..", "#.."],
}

# ---- Shared shapes ------------------------------------------------------------------------------


def page(c, x0, y0, x1, y1, fold=3, paper=WHITE, ink=BLACK):
    """A sheet of paper with its top right corner folded over."""
    c.fill(x0 + 1, y0 + 1, x1 - 1, y1 - 1, paper)
    c.hline(x0, x1 - fold, y0, ink)
    c.vline(x0, y0, y1, ink)
    c.hline(x0, x1, y1, ink)
    c.vline(x1, y0 + fold, y1, ink)
    for y in range(2, fold):                     # the turned-over flap, under the diagonal
        c.fill(x1 - fold + 1, y0 + y, x1 - fold + y - 1, y0 + y, SILVER)
    for i in range(fold + 1):
        c.set(x1 - fold + i, y0 + i, ink)        # the fold's diagonal
    c.hline(x1 - fold, x1, y0 + fold, ink)
    c.vline(x1 - fold, y0, y0 + fold, ink)


def flag(c, x, y, colour=RED):
    """A bookmark flag: a pole 9 high with a pennant, top left at (x, y)."""
    c.vline(x, y, y + 8, BLACK)
    c.fill(x + 1, y, x + 4, y + 3, colour)
    c.frame(x, y, x + 5, y + 4, BLACK)
    c.set(x + 5, y + 2, colour)


def disk(c, x, y):
    """A 10 x 11 floppy disk, top left at (x, y)."""
    c.fill(x, y, x + 9, y + 10, NAVY)
    c.fill(x + 2, y, x + 7, y + 3, SILVER)       # the shutter
    c.vline(x + 6, y + 1, y + 2, NAVY)
    c.fill(x + 2, y + 6, x + 7, y + 10, WHITE)   # the label
    c.hline(x + 3, x + 6, y + 8, GREY)
    c.set(x, y, None)
    c.set(x + 9, y, None)


def arrow_right(c, x0, x1, y, colour):
    c.hline(x0, x1, y, colour)
    c.vline(x1 - 1, y - 1, y + 1, colour)
    c.vline(x1 - 2, y - 2, y + 2, colour)


def arrow_left(c, x0, x1, y, colour):
    c.hline(x0, x1, y, colour)
    c.vline(x0 + 1, y - 1, y + 1, colour)
    c.vline(x0 + 2, y - 2, y + 2, colour)


# ---- Button pictures (22 x 12, composed into 30 x 20 buttons) -----------------------------------

PIC_W, PIC_H = 22, 12
PIC_X, PIC_Y = 4, 4  # inside the edge and the focus frame


def pic_cpph():
    c = Canvas(PIC_W, PIC_H)
    page(c, 0, 0, 7, 11, fold=2)
    c.text(2, 2, "C", BLUE)
    c.hline(2, 5, 9, GREY)
    page(c, 14, 0, 21, 11, fold=2)
    c.text(16, 2, "h", MAROON)
    c.hline(16, 19, 9, GREY)
    arrow_left(c, 8, 13, 3, RED)
    arrow_right(c, 8, 13, 8, RED)
    return c


def pic_stdafx():
    c = Canvas(PIC_W, PIC_H)
    page(c, 4, 0, 17, 11, fold=3)
    c.text(5, 3, "afx", NAVY)
    c.hline(6, 15, 9, GREY)
    return c


def pic_bmksave():
    c = Canvas(PIC_W, PIC_H)
    flag(c, 0, 1)
    arrow_right(c, 6, 11, 8, GREEN)
    disk(c, 12, 1)
    return c


def pic_bmkload():
    c = Canvas(PIC_W, PIC_H)
    folder(c, 0, 2)
    arrow_right(c, 10, 15, 8, GREEN)
    flag(c, 16, 1)
    return c


def folder(c, x, y):
    """An open yellow folder, 12 x 10, top left at (x, y)."""
    c.fill(x + 1, y + 1, x + 4, y + 1, YELLOW)
    c.hline(x + 1, x + 4, y, BLACK)
    c.fill(x, y + 2, x + 9, y + 9, OLIVE)
    c.frame(x, y + 1, x + 9, y + 9, BLACK)
    c.fill(x + 1, y + 2, x + 8, y + 2, YELLOW)
    # the front flap, tipped forward
    for i, yy in enumerate(range(y + 4, y + 10)):
        c.hline(x + 1 + (i // 3), x + 10, yy, YELLOW)
    c.line(x + 2, y + 4, x + 11, y + 4, BLACK)
    c.line(x + 1, y + 4, x + 1, y + 9, BLACK)
    c.line(x + 11, y + 4, x + 9, y + 9, BLACK)
    c.hline(x, x + 9, y + 9, BLACK)


def pic_comment():
    c = Canvas(PIC_W, PIC_H)
    page(c, 2, 0, 19, 11, fold=3)
    c.text(4, 1, "//", GREEN)
    c.hline(12, 15, 4, GREEN)
    c.hline(4, 13, 8, BLACK)
    c.hline(6, 16, 10, BLUE)
    return c


def pic_revision():
    c = Canvas(PIC_W, PIC_H)
    page(c, 0, 0, 14, 11, fold=3)
    c.hline(2, 9, 2, RED)
    c.hline(2, 7, 4, RED)
    c.hline(2, 10, 7, GREY)
    c.hline(2, 8, 9, GREY)
    clock(c, 16.5, 6.5)
    return c


def clock(c, cx, cy):
    c.disc(cx, cy, 5.3, BLACK)
    c.disc(cx, cy, 4.3, WHITE)
    x, y = int(cx), int(cy)
    c.vline(x, y - 3, y, BLACK)
    c.hline(x, x + 2, y, BLACK)


BUTTONS = [
    ("cpph", pic_cpph),
    ("stdafx", pic_stdafx),
    ("bmksave", pic_bmksave),
    ("bmkload", pic_bmkload),
    ("comment", pic_comment),
    ("revision", pic_revision),
]

BUTTON_W, BUTTON_H = 30, 20


def raised_edge(c):
    w, h = c.width, c.height
    c.hline(0, w - 2, 0, HILIGHT)
    c.vline(0, 0, h - 2, HILIGHT)
    c.hline(0, w - 1, h - 1, DKSHADOW)
    c.vline(w - 1, 0, h - 1, DKSHADOW)
    c.hline(1, w - 2, h - 2, SHADOW)
    c.vline(w - 2, 1, h - 2, SHADOW)


def sunken_edge(c):
    w, h = c.width, c.height
    c.hline(0, w - 1, 0, DKSHADOW)
    c.vline(0, 0, h - 1, DKSHADOW)
    c.hline(1, w - 2, 1, SHADOW)
    c.vline(1, 1, h - 2, SHADOW)
    c.hline(0, w - 1, h - 1, HILIGHT)
    c.vline(w - 1, 0, h - 1, HILIGHT)


def focus_frame(c, inset):
    """A dotted frame, every other pixel, as the focus rectangle is drawn."""
    x0, y0, x1, y1 = inset, inset, c.width - 1 - inset, c.height - 1 - inset
    for x in range(x0, x1 + 1):
        for y in (y0, y1):
            if (x + y) % 2 == 0:
                c.set(x, y, BLACK)
    for y in range(y0, y1 + 1):
        for x in (x0, x1):
            if (x + y) % 2 == 0:
                c.set(x, y, BLACK)


def embossed(picture):
    """The picture as a disabled control shows it: its dark parts grey, with white one pixel below
    and right; light parts vanish into the face."""
    out = Canvas(picture.width + 1, picture.height + 1)
    ink = [(x, y) for y in range(picture.height) for x in range(picture.width)
           if picture.px[y][x] is not None and luminance(picture.px[y][x]) < 160]
    for x, y in ink:
        out.set(x + 1, y + 1, HILIGHT)
    for x, y in ink:
        out.set(x, y, SHADOW)
    return out


def luminance(rgb):
    r, g, b = rgb
    return (299 * r + 587 * g + 114 * b) // 1000


def button_states(picture):
    """The four bitmaps of one button: normal, pressed, focused, disabled."""
    up = Canvas(BUTTON_W, BUTTON_H, FACE)
    raised_edge(up)
    up.blit(picture, PIC_X, PIC_Y)

    down = Canvas(BUTTON_W, BUTTON_H, FACE)
    sunken_edge(down)
    down.blit(picture, PIC_X + 1, PIC_Y + 1)

    focused = Canvas(BUTTON_W, BUTTON_H, FACE)
    raised_edge(focused)
    focused.blit(picture, PIC_X, PIC_Y)
    focus_frame(focused, 3)

    disabled = Canvas(BUTTON_W, BUTTON_H, FACE)
    raised_edge(disabled)
    disabled.blit(embossed(picture), PIC_X, PIC_Y)
    return {'u': up, 'd': down, 'f': focused, 'x': disabled}


# ---- The command's toolbar glyph ----------------------------------------------------------------

# Lines of an outline, in the colours its rules show them in: (indent, length) per line.
OUTLINE_LINES = [(0, 7, MAROON), (1, 8, BLUE), (1, 6, PURPLE), (0, 5, TEAL), (1, 7, BLUE)]


def glyph_small():
    c = Canvas(16, 16, FACE)
    c.fill(1, 1, 14, 14, WHITE)
    c.frame(1, 1, 14, 14, BLACK)
    c.fill(2, 2, 13, 4, NAVY)
    c.fill(11, 3, 12, 3, SILVER)
    for i, (indent, length, colour) in enumerate(OUTLINE_LINES[:4]):
        x = 3 + indent
        c.hline(x, min(x + length - 1, 12), 6 + 2 * i, colour)
    return c


def glyph_large():
    c = Canvas(32, 32, FACE)
    c.fill(2, 3, 29, 28, WHITE)
    c.fill(3, 29, 30, 29, GREY)  # a shadow, so the window lifts off the ground
    c.fill(30, 4, 30, 29, GREY)
    c.frame(2, 3, 29, 28, BLACK)
    c.fill(3, 4, 28, 8, NAVY)
    c.fill(5, 5, 12, 7, BLUE)
    for x in (20, 23, 26):
        c.fill(x, 5, x + 1, 7, SILVER)
    for i, (indent, length, colour) in enumerate(OUTLINE_LINES):
        x = 5 + 3 * indent
        c.fill(x, 11 + 3 * i, min(x + 3 * length - 1, 26), 12 + 3 * i, colour)
    return c


def toolbar_strip(cell, count=2):
    strip = Canvas(cell.width * count, cell.height, FACE)
    strip.blit(cell, 0, 0)
    return strip


# ---- Icons --------------------------------------------------------------------------------------


def icon_kodrin(size):
    c = Canvas(size, size)
    if size == 32:
        c.fill(1, 3, 30, 28, WHITE)
        c.frame(1, 3, 30, 28, BLACK)
        c.fill(2, 4, 29, 8, NAVY)
        c.fill(4, 5, 11, 7, BLUE)
        for x in (21, 24):
            c.fill(x, 5, x + 1, 7, SILVER)
        c.fill(27, 5, 28, 7, SILVER)
        c.vline(31, 4, 29, GREY)
        c.hline(2, 31, 29, GREY)
        for i, (indent, length, colour) in enumerate(OUTLINE_LINES):
            x = 4 + 3 * indent
            c.fill(x, 11 + 3 * i, min(x + 3 * length - 1, 27), 12 + 3 * i, colour)
    else:
        c.fill(0, 1, 14, 14, WHITE)
        c.frame(0, 1, 14, 14, BLACK)
        c.fill(1, 2, 13, 4, NAVY)
        c.fill(11, 3, 12, 3, SILVER)
        c.vline(15, 2, 15, GREY)
        c.hline(1, 15, 15, GREY)
        for i, (indent, length, colour) in enumerate(OUTLINE_LINES[:4]):
            x = 2 + indent
            c.hline(x, min(x + length, 12), 6 + 2 * i, colour)
    return c


def icon_mail(size):
    c = Canvas(size, size)
    if size == 32:
        x0, y0, x1, y1 = 1, 7, 30, 25
        c.fill(x0, y0, x1, y1, WHITE)
        c.line(x0 + 1, y1 - 1, 12, 16, GREY)      # the back seams
        c.line(x1 - 1, y1 - 1, 19, 16, GREY)
        for i in range(0, 10):                     # the flap, a shaded triangle
            c.hline(x0 + 1 + i * 14 // 10, x1 - 1 - i * 14 // 10, y0 + 1 + i, SILVER)
        c.line(x0 + 1, y0 + 1, 15, 17, BLACK)
        c.line(x1 - 1, y0 + 1, 16, 17, BLACK)
        c.frame(x0, y0, x1, y1, BLACK)
        c.fill(24, 19, 28, 23, RED)                # a stamp
        c.frame(23, 18, 29, 24, GREY)
        c.fill(2, 26, 31, 26, GREY)
        c.vline(31, 8, 26, GREY)
    else:
        x0, y0, x1, y1 = 0, 3, 14, 12
        c.fill(x0, y0, x1, y1, WHITE)
        for i in range(0, 5):
            c.hline(x0 + 1 + i * 6 // 5, x1 - 1 - i * 6 // 5, y0 + 1 + i, SILVER)
        c.line(x0 + 1, y0 + 1, 7, 8, BLACK)
        c.line(x1 - 1, y0 + 1, 7, 8, BLACK)
        c.frame(x0, y0, x1, y1, BLACK)
        c.fill(11, 9, 12, 10, RED)
        c.hline(1, 15, 13, GREY)
        c.vline(15, 4, 13, GREY)
    return c


def book(c, x0, y0, x1, y1, cover, spine_mark=YELLOW):
    """A book lying flat: its spine faces us, pages show at the right end."""
    c.fill(x0, y0, x1, y1, cover)
    c.frame(x0, y0, x1, y1, BLACK)
    c.fill(x1 - 2, y0 + 1, x1 - 1, y1 - 1, WHITE)
    c.vline(x1 - 3, y0 + 1, y1 - 1, BLACK)
    if y1 - y0 >= 4:
        c.hline(x0 + 2, x0 + 3, y0 + 1 + (y1 - y0 - 2) // 2, spine_mark)


def handle(c, x, y, length, width):
    """The glass's handle, running down to the right from (x, y): a band with dark sides."""
    for t in range(length):
        c.hline(x + t - 1, x + t + width, y + t, BLACK)
        c.hline(x + t, x + t + width - 1, y + t, MAROON)
    c.hline(x + length - 1, x + length + width, y + length, BLACK)


def icon_web(size):
    c = Canvas(size, size)
    if size == 32:
        book(c, 2, 25, 27, 30, RED)
        book(c, 4, 20, 29, 25, BLUE)
        book(c, 1, 15, 24, 20, GREEN)
        # the glass: a thick rim with a light lens, its handle to the lower right
        handle(c, 19, 15, 9, 2)
        c.disc(13.5, 9.5, 9.2, BLACK)
        c.disc(13.5, 9.5, 8.2, GREY)
        c.disc(13.5, 9.5, 6.6, AQUA)
        c.disc(11, 7, 2.2, WHITE)  # a glint
        c.ring(13.5, 9.5, 6.6, 5.7, TEAL)
    else:
        book(c, 1, 12, 14, 15, RED)
        book(c, 0, 8, 12, 11, BLUE)
        handle(c, 10, 8, 5, 1)
        c.disc(7, 5, 5.2, BLACK)
        c.disc(7, 5, 3.9, AQUA)
        c.set(5, 3, WHITE)
        c.set(6, 3, WHITE)
        c.set(5, 4, WHITE)
    return c


# ---- The maker's logo ---------------------------------------------------------------------------

LOGO_W, LOGO_H = 170, 145
LOGO_PAPER = WHITE
LOGO_INK = (28, 40, 92)      # deep ink blue
LOGO_ACCENT = (0, 140, 150)  # sea green
SUPERSAMPLE = 4


class Shape:
    """A region of the plane, given by a test on a point and a bounding box."""

    def __init__(self, box, inside):
        self.box = box          # x0, y0, x1, y1
        self.inside = inside    # (x, y) -> bool


def seg_dist2(px, py, ax, ay, bx, by):
    vx, vy = bx - ax, by - ay
    wx, wy = px - ax, py - ay
    length2 = vx * vx + vy * vy
    t = 0.0 if length2 == 0 else max(0.0, min(1.0, (wx * vx + wy * vy) / length2))
    dx, dy = wx - t * vx, wy - t * vy
    return dx * dx + dy * dy


def stroke(ax, ay, bx, by, width):
    """A straight stroke with round ends."""
    r = width / 2
    r2 = r * r
    box = (min(ax, bx) - r, min(ay, by) - r, max(ax, bx) + r, max(ay, by) + r)
    return Shape(box, lambda x, y: seg_dist2(x, y, ax, ay, bx, by) <= r2)


def arc(cx, cy, radius, width, keep=None):
    """A ring of the given mean radius; keep(dx, dy) says which directions of it are drawn."""
    r_in, r_out = radius - width / 2, radius + width / 2
    r_in2, r_out2 = r_in * r_in, r_out * r_out
    box = (cx - radius - width, cy - radius - width, cx + radius + width, cy + radius + width)

    def inside(x, y):
        dx, dy = x - cx, y - cy
        d2 = dx * dx + dy * dy
        return r_in2 <= d2 <= r_out2 and (keep is None or keep(dx, dy))
    return Shape(box, inside)


def dot(cx, cy, r):
    return Shape((cx - r, cy - r, cx + r, cy + r),
                 lambda x, y: dist2(x, y, cx, cy) <= r * r)


def polygon(points):
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]

    def inside(x, y):
        result = False
        j = len(points) - 1
        for i in range(len(points)):
            xi, yi = points[i]
            xj, yj = points[j]
            if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                result = not result
            j = i
        return result
    return Shape((min(xs), min(ys), max(xs), max(ys)), inside)


def ring_end(cx, cy, radius, dx, dy, width):
    """The round cap of an arc at the direction (dx, dy) from its centre."""
    n = math.sqrt(dx * dx + dy * dy)
    return dot(cx + radius * dx / n, cy + radius * dy / n, width / 2)


class Painter:
    """Paints shapes with antialiased edges; coverage is counted in whole samples, so the result
    has few distinct colours and is the same on every machine."""

    def __init__(self, width, height, paper):
        self.canvas = Canvas(width, height, paper)

    def paint(self, shapes, colour):
        x0 = max(0, int(min(s.box[0] for s in shapes)) - 1)
        y0 = max(0, int(min(s.box[1] for s in shapes)) - 1)
        x1 = min(self.canvas.width - 1, int(max(s.box[2] for s in shapes)) + 1)
        y1 = min(self.canvas.height - 1, int(max(s.box[3] for s in shapes)) + 1)
        n = SUPERSAMPLE
        full = n * n
        for py in range(y0, y1 + 1):
            for px in range(x0, x1 + 1):
                hits = 0
                for sy in range(n):
                    y = py + (sy + 0.5) / n
                    for sx in range(n):
                        x = px + (sx + 0.5) / n
                        if any(s.inside(x, y) for s in shapes):
                            hits += 1
                if hits:
                    old = self.canvas.px[py][px]
                    self.canvas.px[py][px] = tuple(
                        (o * (full - hits) + c * hits + full // 2) // full
                        for o, c in zip(old, colour))


def word_velmora(left, base, xh, weight):
    """The letters of "Velmora" as round-ended strokes; returns the shapes and the word's right end."""
    w = weight
    cap = xh * 1.42
    r = xh / 2 - w / 2           # mean radius of the round letters
    mid = base - xh / 2
    gap = xh * 0.18
    shapes = []
    x = left + w / 2

    # V
    vw = cap * 0.78
    shapes += [stroke(x, base - cap + w / 2, x + vw / 2, base - w / 2, w),
               stroke(x + vw, base - cap + w / 2, x + vw / 2, base - w / 2, w)]
    x += vw + gap + w * 0.6

    # e: a round bowl with a bar, open at the lower right
    cx = x + r
    shapes += [arc(cx, mid, r, w, keep=lambda dx, dy: not (dy > 0 and dx > 0 and dy < 1.6 * dx)),
               stroke(cx - r, mid, cx + r, mid, w * 0.85),
               ring_end(cx, mid, r, 1.0, 1.6, w)]
    x = cx + r + w + gap

    # l
    shapes.append(stroke(x, base - cap + w / 2, x, base - w / 2, w))
    x += w + gap

    # m: two arches over three stems
    ar = xh * 0.3
    shapes += [stroke(x, base - xh + w / 2, x, base - w / 2, w)]
    for k in range(2):
        acx = x + ar + k * 2 * ar
        acy = base - xh + w / 2 + ar
        shapes += [arc(acx, acy, ar, w, keep=lambda dx, dy: dy <= 0),
                   stroke(acx + ar, acy, acx + ar, base - w / 2, w)]
    x += 4 * ar + w + gap

    # o
    cx = x + r
    shapes.append(arc(cx, mid, r, w))
    x = cx + r + w + gap

    # r: a stem with a shoulder
    shapes.append(stroke(x, base - xh + w / 2, x, base - w / 2, w))
    rcx, rr = x + r * 0.95, r * 0.95
    rcy = base - xh + w / 2 + rr
    shapes += [arc(rcx, rcy, rr, w, keep=lambda dx, dy: dy <= 0 and dx <= 0.55 * -dy),
               ring_end(rcx, rcy, rr, 0.55, -1.0, w)]
    x += rr * 1.55 + w + gap

    # a: a round bowl with a stem on its right
    cx = x + r
    shapes += [arc(cx, mid, r, w), stroke(cx + r, base - xh + w / 2, cx + r, base - w / 2, w)]
    x = cx + r + w / 2
    return shapes, x


def velmora_mark(cx, cy, size):
    """The mark: a wave-crest V, two leaves meeting at the bottom, under a sea-green dot."""
    s = size
    left = polygon([(cx - 0.50 * s, cy - 0.38 * s), (cx - 0.30 * s, cy - 0.38 * s),
                    (cx + 0.02 * s, cy + 0.38 * s), (cx - 0.08 * s, cy + 0.50 * s)])
    right = polygon([(cx + 0.50 * s, cy - 0.38 * s), (cx + 0.30 * s, cy - 0.38 * s),
                     (cx - 0.02 * s, cy + 0.38 * s), (cx + 0.08 * s, cy + 0.50 * s)])
    return left, right, dot(cx, cy - 0.30 * s, 0.10 * s)


def draw_logo():
    p = Painter(LOGO_W, LOGO_H, LOGO_PAPER)
    cx = LOGO_W / 2
    p.paint([arc(cx, 48, 33, 3.2)], LOGO_ACCENT)
    left, right, drop = velmora_mark(cx, 50, 44)
    p.paint([left], LOGO_INK)
    p.paint([right], LOGO_ACCENT)
    p.paint([drop], LOGO_INK)

    xh, weight = 17.0, 3.6
    shapes, right_end = word_velmora(0, 0, xh, weight)
    width = right_end
    shapes, _ = word_velmora(cx - width / 2, 118, xh, weight)
    p.paint(shapes, LOGO_INK)
    p.paint([stroke(cx - 22, 130, cx + 22, 130, 1.6)], LOGO_ACCENT)
    return p.canvas


# ---- File formats -------------------------------------------------------------------------------


def palette_for(canvas, bits):
    """The 16 standard colours first, then whatever else the picture uses, padded to 2**bits."""
    palette = list(VGA_PALETTE) if bits >= 4 else []
    extra = sorted({c for row in canvas.px for c in row if c is not None and c not in palette})
    palette += extra
    if len(palette) > (1 << bits):
        raise ValueError("picture uses %d colours, more than %d bits hold" % (len(palette), bits))
    return palette + [BLACK] * ((1 << bits) - len(palette))


def rgbquads(palette):
    return b''.join(struct.pack('<BBBB', b, g, r, 0) for r, g, b in palette)


def pack_rows(canvas, bits, index_of):
    """Pixel rows bottom-up, each padded to four bytes."""
    out = bytearray()
    per_byte = 8 // bits
    row_bytes = (canvas.width * bits + 31) // 32 * 4
    for y in range(canvas.height - 1, -1, -1):
        row = bytearray(row_bytes)
        for x in range(canvas.width):
            shift = (per_byte - 1 - x % per_byte) * bits
            row[x // per_byte] |= index_of(canvas.px[y][x]) << shift
        out += row
    return bytes(out)


def info_header(width, height, bits, image_size):
    return struct.pack('<IiiHHIIiiII', 40, width, height, 1, bits, 0, image_size, 0, 0, 0, 0)


def bmp_bytes(canvas, bits, palette=None):
    palette = palette or palette_for(canvas, bits)
    index = {c: i for i, c in reversed(list(enumerate(palette)))}
    pixels = pack_rows(canvas, bits, lambda c: index[c])
    colours = rgbquads(palette)
    offset = 14 + 40 + len(colours)
    header = struct.pack('<2sIHHI', b'BM', offset + len(pixels), 0, 0, offset)
    return header + info_header(canvas.width, canvas.height, bits, len(pixels)) + colours + pixels


def ico_image(canvas):
    """One 4-bit icon image: header, palette, colour bits, then the mask (1 = transparent)."""
    index = {c: i for i, c in enumerate(VGA_PALETTE)}
    xor = pack_rows(canvas, 4, lambda c: 0 if c is None else index[c])
    mask = pack_rows(canvas, 1, lambda c: 1 if c is None else 0)
    header = info_header(canvas.width, canvas.height * 2, 4, len(xor) + len(mask))
    return header + rgbquads(VGA_PALETTE) + xor + mask


def ico_bytes(canvases):
    images = [ico_image(c) for c in canvases]
    out = struct.pack('<HHH', 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for canvas, image in zip(canvases, images):
        out += struct.pack('<BBBBHHII', canvas.width, canvas.height, 16, 0, 1, 4, len(image), offset)
        offset += len(image)
    return out + b''.join(images)


def png_bytes(canvas, ground=(255, 0, 255)):
    raw = bytearray()
    for row in canvas.px:
        raw.append(0)
        for c in row:
            raw += bytes(c if c is not None else ground)

    def chunk(kind, data):
        body = kind + data
        return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body) & 0xFFFFFFFF)
    ihdr = struct.pack('>IIBBBBB', canvas.width, canvas.height, 8, 2, 0, 0, 0)
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', ihdr) + chunk(b'IDAT', zlib.compress(bytes(raw), 9))
            + chunk(b'IEND', b''))


# ---- Output -------------------------------------------------------------------------------------


def pictures():
    """Every file this script writes, as (relative path, bytes, preview canvas)."""
    files = []
    small, large = glyph_small(), glyph_large()
    medium_strip, large_strip = toolbar_strip(small), toolbar_strip(large)
    files.append(("toolbar_medium.bmp", bmp_bytes(medium_strip, 4, VGA_PALETTE), medium_strip))
    files.append(("toolbar_large.bmp", bmp_bytes(large_strip, 4, VGA_PALETTE), large_strip))
    logo = draw_logo()
    files.append(("maker_logo.bmp", bmp_bytes(logo, 8), logo))
    for name, draw in (("kodrin", icon_kodrin), ("mail", icon_mail), ("web", icon_web)):
        images = [draw(32), draw(16)]
        files.append((name + ".ico", ico_bytes(images), side_by_side(images)))
    for name, draw in BUTTONS:
        states = button_states(draw())
        for state in "udfx":
            files.append(("buttons/%s%s.bmp" % (name, state), bmp_bytes(states[state], 8),
                          states[state]))
    return files


def side_by_side(canvases, ground=None):
    width = sum(c.width for c in canvases) + 2 * (len(canvases) - 1)
    out = Canvas(width, max(c.height for c in canvases), ground)
    x = 0
    for c in canvases:
        out.blit(c, x, 0)
        x += c.width + 2
    return out


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'wb') as f:
        f.write(data)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('--out', default=os.path.dirname(os.path.abspath(__file__)))
    parser.add_argument('--preview', help='folder for enlarged PNG copies')
    args = parser.parse_args()
    files = pictures()
    for name, data, canvas in files:
        write(os.path.join(args.out, name), data)
        if args.preview:
            factor = 4 if canvas.width > 100 else 8
            preview = canvas.scaled(factor)
            write(os.path.join(args.preview, os.path.splitext(name)[0] + ".png"), png_bytes(preview))
    if args.preview:
        write_contact_sheets(files, args.preview)


def write_contact_sheets(files, folder):
    """The buttons as the dialog shows them, at actual size and enlarged; the icons on the face."""
    buttons = [c for name, _, c in files if name.startswith("buttons/")]
    sheet = Canvas(4 * 34 + 4, 6 * 24 + 4, FACE)
    for i, c in enumerate(buttons):
        sheet.blit(c, 4 + (i % 4) * 34, 4 + (i // 4) * 24)
    write(os.path.join(folder, "sheet_buttons_1x.png"), png_bytes(sheet))
    write(os.path.join(folder, "sheet_buttons_4x.png"), png_bytes(sheet.scaled(4)))
    icons = [c for name, _, c in files if name.endswith(".ico")]
    sheet = Canvas(3 * 56 + 4, 40, FACE)
    for i, c in enumerate(icons):
        sheet.blit(c, 4 + i * 56, 4)
    write(os.path.join(folder, "sheet_icons_1x.png"), png_bytes(sheet))
    write(os.path.join(folder, "sheet_icons_6x.png"), png_bytes(sheet.scaled(6)))


if __name__ == '__main__':
    main()
