#!/usr/bin/env python3
"""Draws Pavlon's icon, a globe under a yellow arrow, and writes it as about/pavlon.ico:
one 32 x 32 image in the 16 standard colours (4 bits a pixel, 16-entry palette) with a
1-bit transparency mask. Run it again after changing the drawing; the .ico is kept in git."""

import math
import os
import struct

SIZE = 32
# The 16 standard colours, in their usual order.
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
BLACK, GREEN, NAVY, TEAL, GREY, LIME, YELLOW, BLUE, AQUA, WHITE = 0, 2, 4, 6, 8, 10, 11, 12, 14, 15
TRANSPARENT = None


def draw():
    pixels = [[TRANSPARENT] * SIZE for _ in range(SIZE)]
    centre, radius = 15.5, 14.5
    for y in range(SIZE):
        for x in range(SIZE):
            dx, dy = x - centre, y - centre
            distance = math.hypot(dx, dy)
            if distance > radius:
                continue
            if distance > radius - 1.2:
                pixels[y][x] = NAVY
                continue
            # Land: three blobs, with a lighter coast lit from the top left.
            land = (((dx + 5) / 6) ** 2 + ((dy + 4) / 8) ** 2 < 1 or
                    ((dx - 6) / 5) ** 2 + ((dy - 5) / 6) ** 2 < 1 or
                    ((dx - 4) / 4) ** 2 + ((dy + 8) / 3) ** 2 < 1)
            lit = dx + dy < -8
            if land:
                pixels[y][x] = LIME if lit else GREEN
            else:
                pixels[y][x] = AQUA if lit and distance < radius - 4 else BLUE
            # The grid of a globe: the equator, two parallels and three meridians.
            if not land and (y in (8, 16, 24) or x == 16 or
                             abs(abs(dx) - 8 * math.sqrt(1 - (dy / radius) ** 2)) < 0.5):
                pixels[y][x] = TEAL
    # An arrow pointing right across the lower half, outlined in black: going somewhere.
    for y in range(SIZE):
        for x in range(SIZE):
            shaft = 14 <= x <= 22 and 20 <= y <= 24
            head = 22 <= x <= 29 and abs(y - 22) <= 29 - x
            if shaft or head:
                pixels[y][x] = YELLOW
    for y in range(SIZE):
        for x in range(SIZE):
            if pixels[y][x] != YELLOW:
                continue
            for nx, ny in ((x + 1, y), (x - 1, y), (x, y + 1), (x, y - 1)):
                if 0 <= nx < SIZE and 0 <= ny < SIZE and pixels[ny][nx] != YELLOW:
                    pixels[ny][nx] = BLACK
    return pixels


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


if __name__ == '__main__':
    target = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'pavlon.ico')
    with open(target, 'wb') as out:
        out.write(ico(draw()))
