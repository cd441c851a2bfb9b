#!/usr/bin/env python3
"""Draws the workflow-icon library's pictures: the About box's header and bottom pictures.

    draw_pictures.py [FOLDER]   writes about_header_<id>.png (ids 342, 958-961) and about_bottom_346.png
                                (default: this script's folder)

The header picture is a banner behind the product's name: a flat night blue
at its left edge (the About box fills the strip left of it with that
colour), gears drawn towards its right. One drawing in a 242 x 110 space is
sampled at each of the five sizes the box chooses from by the screen's small
icon size. The bottom picture is a faint drawing for the white area below.
Only the standard library is used.
"""
import math
import os
import struct
import sys
import zlib

SAMPLES = 3  # per pixel and axis

NIGHT = (20, 44, 78)
ORANGE = (200, 130, 1)

# id -> (width, height) in pixels: 100 %, 125 %, 150 %, 200 %, 250 % of the base.
HEADER_SIZES = {342: (242, 110), 958: (303, 138), 959: (363, 165), 960: (484, 220), 961: (605, 275)}
BOTTOM_SIZE = (220, 64)


def gear(cx, cy, r_root, r_tip, teeth, r_hole, turn=0.0):
    """A spur gear: a tooth where the angle's phase is in the tooth's half, with a hole."""
    def inside(x, y):
        dx, dy = x - cx, y - cy
        d = math.hypot(dx, dy)
        if d < r_hole or d > r_tip:
            return False
        if d <= r_root:
            return True
        phase = ((math.atan2(dy, dx) - turn) / (2 * math.pi) * teeth) % 1.0
        # Tapered teeth: narrower towards the tip.
        half = 0.28 - 0.10 * (d - r_root) / (r_tip - r_root)
        return abs(phase - 0.5) < half
    return inside


def ring(cx, cy, r_outer, r_inner):
    return lambda x, y: r_inner <= math.hypot(x - cx, y - cy) <= r_outer


def spokes(cx, cy, r_inner, r_outer, count, width, turn=0.0):
    def inside(x, y):
        dx, dy = x - cx, y - cy
        d = math.hypot(dx, dy)
        if not r_inner <= d <= r_outer:
            return False
        for k in range(count):
            a = turn + 2 * math.pi * k / count
            if abs(-math.sin(a) * dx + math.cos(a) * dy) <= width / 2 and math.cos(a) * dx + math.sin(a) * dy > 0:
                return True
        return False
    return inside


def header_layers():
    """Layers in the base space (242 x 110), bottom up: (inside, colour, alpha)."""
    big = (196, 62)
    small = (131, 30)
    body = (44, 80, 122)
    return [
        (gear(*big, 44, 52, 22, 8, turn=0.2), body, 255),
        (ring(*big, 36, 13), (28, 56, 92), 255),  # the web between rim and hub, set back
        (spokes(*big, 12, 37, 7, 5, turn=0.5), body, 255),
        (ring(*big, 44, 36), (58, 100, 146), 255),
        (ring(*big, 12, 8), ORANGE, 255),
        (gear(*small, 20, 26, 12, 6, turn=0.1), (46, 84, 128), 255),
        (ring(*small, 20, 15), (64, 108, 156), 255),
        (ring(*small, 7, 5), ORANGE, 230),
        (gear(150, 96, 12, 16, 9, 4), (32, 62, 100), 255),
    ]


def header_background(x, y):
    """Flat night blue at the left; a soft light behind the gears."""
    d = math.hypot(x - 190, y - 55)
    light = max(0.0, 1.0 - d / 140.0) ** 2 * 0.5
    return tuple(c + (255 - c) * light * 0.25 for c in NIGHT)


def bottom_layers():
    line = (214, 220, 228)
    return [
        (gear(34, 40, 20, 25, 14, 8), line, 255),
        (gear(72, 26, 12, 16, 9, 4, turn=0.15), line, 255),
        (ring(34, 40, 5, 3), (232, 236, 240), 255),
    ]


def render(layers, background, base_size, size):
    scale_x, scale_y = base_size[0] / size[0], base_size[1] / size[1]
    width, height = size
    rows = []
    for py in range(height):
        row = bytearray([0])
        for px in range(width):
            r = g = b = a = 0.0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x = (px + (sx + 0.5) / SAMPLES) * scale_x
                    y = (py + (sy + 0.5) / SAMPLES) * scale_y
                    if background:
                        cr, cg, cb = background(x, y)
                        ca = 1.0
                    else:
                        cr = cg = cb = ca = 0.0
                    for inside, (lr, lg, lb), la in layers:
                        if inside(x, y):
                            alpha = la / 255.0
                            cr = lr * alpha + cr * (1 - alpha)
                            cg = lg * alpha + cg * (1 - alpha)
                            cb = lb * alpha + cb * (1 - alpha)
                            ca = alpha + ca * (1 - alpha)
                    r, g, b, a = r + cr * ca, g + cg * ca, b + cb * ca, a + ca
            n = SAMPLES * SAMPLES
            if a > 0:
                row += bytes([round(r / a), round(g / a), round(b / a), round(a / n * 255)])
            else:
                row += bytes(4)
        rows.append(bytes(row))
    return rows


def png(rows, width, height):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(b"".join(rows), 9))
            + chunk(b"IEND", b""))


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    base = HEADER_SIZES[342]
    for picture, size in HEADER_SIZES.items():
        with open(os.path.join(folder, f"about_header_{picture}.png"), "wb") as out:
            out.write(png(render(header_layers(), header_background, base, size), *size))
    with open(os.path.join(folder, "about_bottom_346.png"), "wb") as out:
        out.write(png(render(bottom_layers(), None, BOTTOM_SIZE, BOTTOM_SIZE), *BOTTOM_SIZE))


if __name__ == "__main__":
    main()
