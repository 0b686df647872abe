#!/usr/bin/env python3
"""Draws Pavlon's icon, a globe under a yellow arrow, and writes it as icons/pavlon.ico:
one 32 x 32 image in the 16 standard colours (4 bits a pixel, 16-entry palette) with a
1-bit transparency mask. The same drawing, rendered anew at each size of the desktop's icon
theme, goes to icons/pavlon-<size>.png, and as shapes to icons/pavlon.svg.
Run it again after changing the drawing; the files it writes are kept in git."""

import math
import os
import struct
import zlib

SIZE = 32
# The sizes of the icon theme; SIZE itself is the .ico's own picture.
THEME_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)
# The 16 standard colours, in their usual order.
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
BLACK, GREEN, NAVY, TEAL, GREY, LIME, YELLOW, BLUE, AQUA, WHITE = 0, 2, 4, 6, 8, 10, 11, 12, 14, 15
TRANSPARENT = None

# The drawing is made of shapes in a plane where pixel (x, y) of the 32 x 32 picture is
# centred on the point (x, y): sampled at whole numbers it is the .ico's picture, sampled
# finer it is a larger picture of the same drawing.
CENTRE, RADIUS = 15.5, 14.5
RIM = 1.2
GLARE = 4
PARALLELS = (8, 16, 24)
MERIDIAN_X, MERIDIAN_HALF_WIDTH = 16, 8
# Land: three ellipses (centre offsets from the middle, and half axes).
LAND = ((-5, -4, 6, 8), (6, 5, 5, 6), (4, -8, 4, 3))
# Lit from the top left: where dx + dy < LIT.
LIT = -8
# The arrow's shaft (left, top, right, bottom edges) and its head (base, tip, middle row).
SHAFT = (13.5, 19.5, 22.5, 24.5)
HEAD_BASE, HEAD_TIP, HEAD_ROW = 21.5, 29.5, 22


def on_land(dx, dy):
    return any(((dx - cx) / ax) ** 2 + ((dy - cy) / ay) ** 2 < 1 for cx, cy, ax, ay in LAND)


def globe(x, y):
    dx, dy = x - CENTRE, y - CENTRE
    distance = math.hypot(dx, dy)
    if distance > RADIUS:
        return TRANSPARENT
    if distance > RADIUS - RIM:
        return NAVY
    # Land: three blobs, with a lighter coast lit from the top left.
    lit = dx + dy < LIT
    if on_land(dx, dy):
        return LIME if lit else GREEN
    # The grid of a globe: the equator, two parallels and three meridians.
    meridian = MERIDIAN_HALF_WIDTH * math.sqrt(max(0.0, 1 - (dy / RADIUS) ** 2))
    if (any(abs(y - row) < 0.5 for row in PARALLELS) or abs(x - MERIDIAN_X) < 0.5 or
            abs(abs(dx) - meridian) < 0.5):
        return TEAL
    return AQUA if lit and distance < RADIUS - GLARE else BLUE


def in_arrow(x, y):
    left, top, right, bottom = SHAFT
    shaft = left < x < right and top < y < bottom
    head = HEAD_BASE < x and abs(y - HEAD_ROW) <= HEAD_TIP - x
    return shaft or head


def shade(x, y):
    """The colour at a point of the drawing: an arrow pointing right across the lower half,
    outlined in black (going somewhere), over the globe."""
    if in_arrow(x, y):
        return YELLOW
    if any(in_arrow(x + nx, y + ny) for nx, ny in ((1, 0), (-1, 0), (0, 1), (0, -1))):
        return BLACK
    return globe(x, y)


def draw():
    return [[shade(x, y) for x in range(SIZE)] for y in range(SIZE)]


def ico(pixels):
    # The image: a BITMAPINFOHEADER whose height counts the colour rows and the mask rows,
    # the palette, then both bitmaps bottom row first.
    header = struct.pack('<IiiHHIIiiII', 40, SIZE, SIZE * 2, 1, 4, 0, 0, 0, 0, 16, 0)
    palette = b''.join(struct.pack('<BBBB', b, g, r, 0) for r, g, b in PALETTE)
    colours = bytearray()
    mask = bytearray()
    for row in reversed(pixels):
        indexes = [BLACK if p is TRANSPARENT else p for p in row]
        colours += bytes(indexes[i] << 4 | indexes[i + 1] for i in range(0, SIZE, 2))
        bits = 0
        for p in row:
            bits = bits << 1 | (p is TRANSPARENT)
        mask += struct.pack('>I', bits)
    image = header + palette + bytes(colours) + bytes(mask)
    directory = struct.pack('<HHH', 0, 1, 1)
    entry = struct.pack('<BBBBHHII', SIZE, SIZE, 16, 0, 1, 4, len(image), 6 + 16)
    return directory + entry + image


def rgba(index):
    return (0, 0, 0, 0) if index is TRANSPARENT else PALETTE[index] + (255,)


def render(size):
    """The drawing as size x size RGBA pixels. At SIZE it is the .ico's picture itself; at
    other sizes each pixel averages a grid of samples over the area it covers."""
    if size == SIZE:
        return [[rgba(p) for p in row] for row in draw()]
    step = SIZE / size
    samples = max(4, math.ceil(4 * step))
    offsets = [(k + 0.5) / samples * step - 0.5 for k in range(samples)]
    pixels = []
    for j in range(size):
        row = []
        for i in range(size):
            total = [0, 0, 0, 0]
            for oy in offsets:
                for ox in offsets:
                    r, g, b, a = rgba(shade(i * step + ox, j * step + oy))
                    total[0] += r * a
                    total[1] += g * a
                    total[2] += b * a
                    total[3] += a
            alpha = total[3]
            if alpha == 0:
                row.append((0, 0, 0, 0))
                continue
            row.append(tuple(round(c / alpha) for c in total[:3]) +
                       (round(alpha / samples ** 2),))
        pixels.append(row)
    return pixels


def png(pixels):
    def chunk(kind, data):
        return (struct.pack('>I', len(data)) + kind + data +
                struct.pack('>I', zlib.crc32(kind + data) & 0xffffffff))

    height, width = len(pixels), len(pixels[0])
    raw = b''.join(b'\0' + bytes(c for p in row for c in p) for row in pixels)
    return (b'\x89PNG\r\n\x1a\n' +
            chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 6, 0, 0, 0)) +
            chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))


def svg():
    """The same shapes for scalable icon themes. Its unit is a pixel of the 32 x 32 picture,
    whose pixel (x, y) covers the square from (x, y) to (x + 1, y + 1)."""
    def colour(index):
        return '#%02x%02x%02x' % PALETTE[index]

    c = CENTRE + 0.5
    lit_half = '%g,0 0,%g 0,0' % (2 * c + LIT, 2 * c + LIT)  # where x + y < 2c + LIT
    land = ''.join('<ellipse cx="%g" cy="%g" rx="%g" ry="%g"/>' % (c + cx, c + cy, ax, ay)
                   for cx, cy, ax, ay in LAND)
    grid = ''.join('<path d="M0,%gH32"/>' % (row + 0.5) for row in PARALLELS)
    grid += '<path d="M%g,0V32"/>' % (MERIDIAN_X + 0.5)
    grid += '<ellipse cx="%g" cy="%g" rx="%g" ry="%g"/>' % (c, c, MERIDIAN_HALF_WIDTH, RADIUS)
    left, top, right, bottom = (v + 0.5 for v in SHAFT)
    base, tip, middle = HEAD_BASE + 0.5, HEAD_TIP + 0.5, HEAD_ROW + 0.5
    arrow = 'M%g,%gH%gV%gL%g,%gL%g,%gV%gH%gZ' % (
        left, top, base, middle - (tip - base), tip, middle, base, middle + (tip - base),
        bottom, left)
    outline = ''.join('<path transform="translate(%d,%d)" d="%s"/>' % (nx, ny, arrow)
                      for nx, ny in ((1, 0), (-1, 0), (0, 1), (0, -1)))
    return f'''<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32" viewBox="0 0 32 32">
  <defs>
    <clipPath id="sea"><circle cx="{c}" cy="{c}" r="{RADIUS - RIM}"/></clipPath>
    <clipPath id="lit"><polygon points="{lit_half}"/></clipPath>
  </defs>
  <circle cx="{c}" cy="{c}" r="{RADIUS}" fill="{colour(NAVY)}"/>
  <g clip-path="url(#sea)">
    <circle cx="{c}" cy="{c}" r="{RADIUS - RIM}" fill="{colour(BLUE)}"/>
    <circle cx="{c}" cy="{c}" r="{RADIUS - GLARE}" fill="{colour(AQUA)}" clip-path="url(#lit)"/>
    <g fill="none" stroke="{colour(TEAL)}" stroke-width="1">{grid}</g>
    <g fill="{colour(GREEN)}">{land}</g>
    <g fill="{colour(LIME)}" clip-path="url(#lit)">{land}</g>
  </g>
  <g fill="{colour(BLACK)}">{outline}</g>
  <path fill="{colour(YELLOW)}" d="{arrow}"/>
</svg>
'''


if __name__ == '__main__':
    # The icon's own folder, which holds the icon and its renders.
    here = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'icons')
    with open(os.path.join(here, 'pavlon.ico'), 'wb') as out:
        out.write(ico(draw()))
    for size in THEME_SIZES:
        with open(os.path.join(here, 'pavlon-%d.png' % size), 'wb') as out:
            out.write(png(render(size)))
    with open(os.path.join(here, 'pavlon.svg'), 'w') as out:
        out.write(svg())
