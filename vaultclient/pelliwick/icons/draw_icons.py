#!/usr/bin/env python3
"""Draws the workflow-icon library's artwork: each icon at 16 and 32 pixels.

The workflow states' lamps and marks come first, then the explorer's type icons
(vaults, folders, items, files, BOMs) and the overlays drawn over them.

    draw_icons.py [FOLDER]   writes <name>_16.png and <name>_32.png (default: this script's folder)

Shapes are laid out on a 32-unit square and sampled 8 x 8 times per pixel, so
both sizes come out smooth from one drawing. Only the standard library is
used (the PNG writer is below), so the artwork can be redrawn on any machine.
"""
import math
import os
import struct
import sys
import zlib


# Shapes: each answers whether the point (x, y) in 32-unit space is inside.
def circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ring(cx, cy, r, width):
    return lambda x, y: (r - width) ** 2 <= (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def polygon(points):
    def inside(x, y):
        result = False
        j = len(points) - 1
        for i, (xi, yi) in enumerate(points):
            xj, yj = points[j]
            if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                result = not result
            j = i
        return result
    return inside


def regular_polygon(cx, cy, r, sides, turn=0.0):
    return [(cx + r * math.cos(turn + 2 * math.pi * k / sides), cy + r * math.sin(turn + 2 * math.pi * k / sides))
            for k in range(sides)]


def stroke(points, width):
    """A polyline with round joins and ends."""
    half = width / 2

    def near(x, y):
        for (ax, ay), (bx, by) in zip(points, points[1:]):
            dx, dy = bx - ax, by - ay
            t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
            if (x - ax - t * dx) ** 2 + (y - ay - t * dy) ** 2 <= half * half:
                return True
        return False
    return near


def rounded_rect(x0, y0, x1, y1, r):
    def inside(x, y):
        if not (x0 <= x <= x1 and y0 <= y <= y1):
            return False
        cx = min(max(x, x0 + r), x1 - r)
        cy = min(max(y, y0 + r), y1 - r)
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    return inside


def colour(text, alpha=255):
    return (int(text[1:3], 16), int(text[3:5], 16), int(text[5:7], 16), alpha)


def lamp(fill, rim):
    """A round status lamp: the body, its rim and a soft highlight."""
    return [
        (circle(16, 16, 13), colour(fill)),
        (circle(13, 12, 5), colour("#ffffff", 90)),
        (ring(16, 16, 13, 2.2), colour(rim)),
    ]


WHITE = colour("#ffffff")

# The icons by resource name. Lamps share one shape; the others keep its rim
# width and palette so that a row of them reads as one set.
ICONS = {
    # A state with no icon of its own: a neutral grey lamp.
    "default_status": lamp("#a7b0ba", "#5d6873"),
    # Work in progress: a blue lamp with a white pencil.
    "edit": lamp("#3d8be0", "#1f5a9c") + [
        (stroke([(10.5, 21.5), (20.5, 11.5)], 4.4), WHITE),
        (polygon([(8.0, 24.0), (8.9, 19.4), (12.6, 23.1)]), WHITE),
    ],
    # Under review: an amber lamp.
    "yellow_light": lamp("#f5b82e", "#a87510"),
    # Released or approved: a green lamp.
    "green_light": lamp("#3fb55a", "#23773a"),
    # Obsolete or rejected: a red lamp.
    "red_light": lamp("#e0483e", "#98241d"),
    # Approved as a check mark (revisions, a completed step).
    "check_mark": [(stroke([(6.5, 16.5), (13.0, 23.0), (25.5, 9.0)], 5.6), colour("#23773a")),
                   (stroke([(6.5, 16.5), (13.0, 23.0), (25.5, 9.0)], 3.0), colour("#3fb55a"))],
    # Stopped: a red octagon with a white bar.
    "stop": [(polygon(regular_polygon(16, 16, 14, 8, math.pi / 8)), colour("#98241d")),
             (polygon(regular_polygon(16, 16, 11.8, 8, math.pi / 8)), colour("#e0483e")),
             (rounded_rect(8.5, 13.5, 23.5, 18.5, 1.2), WHITE)],
    # The workflow: three states joined by transitions.
    "workflow": [(stroke([(8, 9), (24, 9), (16, 23), (8, 9)], 2.6), colour("#5d6873")),
                 (rounded_rect(2.5, 3.5, 13.5, 14.5, 2.5), colour("#1f5a9c")),
                 (rounded_rect(4.5, 5.5, 11.5, 12.5, 1.2), colour("#3d8be0")),
                 (rounded_rect(18.5, 3.5, 29.5, 14.5, 2.5), colour("#a87510")),
                 (rounded_rect(20.5, 5.5, 27.5, 12.5, 1.2), colour("#f5b82e")),
                 (rounded_rect(10.5, 17.5, 21.5, 28.5, 2.5), colour("#23773a")),
                 (rounded_rect(12.5, 19.5, 19.5, 26.5, 1.2), colour("#3fb55a"))],
    # A revoked transition: an arrow turning back to the state before.
    "revoke": [(stroke([(24, 25), (24, 15), (20, 11), (12, 11)], 7.0), colour("#a85a10")),
               (polygon([(3.0, 11.0), (14.0, 2.0), (14.0, 20.0)]), colour("#a85a10")),
               (stroke([(24, 25), (24, 15), (20, 11), (12, 11)], 3.6), colour("#f08c2e")),
               (polygon([(6.6, 11.0), (12.4, 6.2), (12.4, 15.8)]), colour("#f08c2e"))],
}


def page(fill, rim):
    """A sheet with its top right corner folded."""
    outline = [(7, 3), (20, 3), (26, 9), (26, 29), (7, 29)]
    inner = [(8.6, 4.6), (19.3, 4.6), (24.4, 9.7), (24.4, 27.4), (8.6, 27.4)]
    return [(polygon(outline), colour(rim)), (polygon(inner), colour(fill)),
            (polygon([(19.3, 3.5), (25.5, 9.7), (19.3, 9.7)]), colour(rim))]


def folder(body, rim, tab):
    """A closed folder: its tab behind, the body in front."""
    return [(rounded_rect(2.5, 6.5, 14.5, 13.5, 1.8), colour(rim)),
            (rounded_rect(3.8, 7.8, 13.2, 12.5, 1.0), colour(tab)),
            (rounded_rect(2.5, 10.0, 29.5, 27.5, 2.2), colour(rim)),
            (rounded_rect(3.9, 11.4, 28.1, 26.1, 1.4), colour(body))]


def open_folder(body, rim, tab):
    """An open folder: the back with its tab, the front tilted towards the viewer."""
    return [(rounded_rect(2.5, 6.5, 14.5, 13.5, 1.8), colour(rim)),
            (rounded_rect(3.8, 7.8, 13.2, 12.5, 1.0), colour(tab)),
            (rounded_rect(2.5, 10.0, 27.5, 27.5, 2.2), colour(rim)),
            (rounded_rect(3.9, 11.4, 26.1, 26.1, 1.4), colour(tab)),
            (polygon([(7.0, 15.5), (31.0, 15.5), (26.5, 27.5), (2.5, 27.5)]), colour(rim)),
            (polygon([(8.0, 16.9), (29.0, 16.9), (25.5, 26.1), (4.6, 26.1)]), colour(body))]


def card(fill, rim):
    """An item: a part-number card with a punched hole and two lines of text."""
    return [(rounded_rect(4.5, 6.5, 27.5, 25.5, 3.0), colour(rim)),
            (rounded_rect(6.0, 8.0, 26.0, 24.0, 2.0), colour(fill)),
            (circle(10.5, 12.5, 2.2), colour(rim)),
            (circle(10.5, 12.5, 1.1), WHITE),
            (rounded_rect(14.5, 11.0, 23.0, 13.5, 1.0), WHITE),
            (rounded_rect(9.0, 17.0, 23.0, 19.5, 1.0), WHITE)]


def drum(x0, y0, x1, y1, fill, rim, band):
    """A vault: a storage drum with two bands."""
    rx = (x1 - x0) / 2
    cx = (x0 + x1) / 2
    ry = rx * 0.35

    def ellipse(cy, grow=0.0):
        return lambda x, y: ((x - cx) / (rx + grow)) ** 2 + ((y - cy) / (ry + grow)) ** 2 <= 1

    def body(grow):
        return lambda x, y: x0 - grow <= x <= x1 + grow and y0 <= y <= y1

    return [(body(0), colour(rim)), (ellipse(y1, 0), colour(rim)),
            (lambda x, y: x0 + 1.4 <= x <= x1 - 1.4 and y0 <= y <= y1, colour(fill)),
            (lambda x, y: ((x - cx) / (rx - 1.4)) ** 2 + ((y - y1) / (ry - 1.0)) ** 2 <= 1, colour(fill)),
            (lambda x, y: x0 + 1.4 <= x <= x1 - 1.4 and abs(y - (y0 + (y1 - y0) * 0.45)) <= 0.8, colour(band)),
            (ellipse(y0, 0), colour(rim)),
            (lambda x, y: ((x - cx) / (rx - 1.4)) ** 2 + ((y - y0) / (ry - 1.0)) ** 2 <= 1, colour(band))]


def overlay_badge(layers):
    """An overlay drawn in the bottom left quarter on a white rim, so that it reads over any icon."""
    return [(circle(8.5, 23.5, 8.0), WHITE)] + layers


ICONS.update({
    # An item: a blue part-number card.
    "item": card("#4f8fd6", "#1f5a9c"),
    # An item whose local copy is not the latest: the card with an orange refresh arrow.
    "item_refresh": card("#4f8fd6", "#1f5a9c") + [
        (circle(22.5, 22.5, 8.8), WHITE),
        (ring(22.5, 22.5, 7.2, 2.8), colour("#d9731a")),
        (polygon([(22.5, 22.5), (31.0, 22.5), (31.0, 31.0), (22.5, 31.0)]), WHITE),
        (polygon([(26.0, 21.0), (32.0, 21.0), (29.0, 26.5)]), colour("#d9731a"))],
    # An item folder: an amber folder holding a small card.
    "item_folder": folder("#f2c14e", "#a87510", "#e0a92c") + [
        (rounded_rect(12.5, 15.5, 25.5, 23.5, 1.8), colour("#1f5a9c")),
        (rounded_rect(13.7, 16.7, 24.3, 22.3, 1.0), colour("#4f8fd6")),
        (rounded_rect(16.5, 18.6, 22.5, 20.4, 0.6), WHITE)],
    # The vault: a steel-blue drum.
    "tavrosk": drum(6.0, 7.0, 26.0, 25.0, "#6f8fae", "#33506d", "#a9c0d6"),
    # The vault's root folder: a folder with the drum on it.
    "folder_vault": folder("#f2c14e", "#a87510", "#e0a92c")
        + drum(14.0, 16.0, 26.0, 24.0, "#6f8fae", "#33506d", "#a9c0d6"),
    # Folders of the vault that are not item folders, closed and open.
    "folder_gray": folder("#c9ced4", "#6b737c", "#b3b9c0"),
    "open_folder_gray": open_folder("#d6dade", "#6b737c", "#b3b9c0"),
    # Folders that are not reachable now: grey with a red bar.
    "folder_offline": folder("#c9ced4", "#6b737c", "#b3b9c0") + [
        (circle(23.5, 23.5, 7.0), WHITE), (circle(23.5, 23.5, 5.6), colour("#c0392b")),
        (rounded_rect(19.5, 22.3, 27.5, 24.7, 0.8), WHITE)],
    "open_offline": open_folder("#d6dade", "#6b737c", "#b3b9c0") + [
        (circle(23.5, 23.5, 7.0), WHITE), (circle(23.5, 23.5, 5.6), colour("#c0392b")),
        (rounded_rect(19.5, 22.3, 27.5, 24.7, 0.8), WHITE)],
    # A file whose type has no icon: a plain sheet with a question mark.
    "unknown": page("#ffffff", "#7a838c") + [
        (stroke([(13.0, 13.5), (14.0, 11.0), (17.0, 10.0), (20.0, 11.5), (20.0, 14.5), (16.5, 17.0),
                 (16.5, 19.5)], 2.4), colour("#7a838c")),
        (circle(16.5, 23.5, 1.5), colour("#7a838c"))],
    # A shared object: a small blue hand-over arrow in the corner.
    "overlay_shared": overlay_badge([
        (circle(8.5, 23.5, 6.6), colour("#1f5a9c")),
        (stroke([(5.0, 27.0), (5.0, 23.0), (11.0, 23.0)], 2.2), WHITE),
        (polygon([(10.0, 19.5), (13.5, 23.0), (10.0, 26.5)]), WHITE)]),
    # A link: a small chain of two rings in the corner.
    "link": overlay_badge([
        (circle(8.5, 23.5, 6.6), colour("#23773a")),
        (ring(6.5, 25.5, 3.0, 1.4), WHITE),
        (ring(10.5, 21.5, 3.0, 1.4), WHITE),
        (stroke([(6.5, 25.5), (10.5, 21.5)], 1.4), WHITE)]),
    # A state change that ignores the previous state: a grey skip arrow in the corner.
    "ignore_prev_state_param": overlay_badge([
        (circle(8.5, 23.5, 6.6), colour("#5d6873")),
        (stroke([(4.5, 23.5), (10.5, 23.5)], 2.2), WHITE),
        (polygon([(9.5, 20.0), (13.0, 23.5), (9.5, 27.0)]), WHITE),
        (rounded_rect(3.5, 19.5, 5.0, 27.5, 0.5), WHITE)]),
    # The computer: a monitor on its stand.
    "computer": [(rounded_rect(3.5, 5.5, 28.5, 22.5, 2.0), colour("#4a545e")),
                 (rounded_rect(5.5, 7.5, 26.5, 20.5, 0.8), colour("#7fb2e5")),
                 (polygon([(6.0, 8.0), (17.0, 8.0), (6.0, 17.0)]), colour("#ffffff", 70)),
                 (polygon([(13.5, 22.5), (18.5, 22.5), (19.5, 26.5), (12.5, 26.5)]), colour("#4a545e")),
                 (rounded_rect(8.5, 26.0, 23.5, 28.5, 1.0), colour("#4a545e"))],
    # A cut-list item of a weldment: the end of an I-beam.
    "weldment_cut_list": [
        (polygon([(5, 5), (27, 5), (27, 10), (19, 10), (19, 22), (27, 22), (27, 27), (5, 27), (5, 22), (13, 22),
                  (13, 10), (5, 10)]), colour("#4a545e")),
        (polygon([(6.5, 6.5), (25.5, 6.5), (25.5, 8.5), (17.5, 8.5), (17.5, 23.5), (25.5, 23.5), (25.5, 25.5),
                  (6.5, 25.5), (6.5, 23.5), (14.5, 23.5), (14.5, 8.5), (6.5, 8.5)]), colour("#9aa6b2"))],
    # A bill of materials: a sheet of rows with a number column.
    "save_bom": page("#ffffff", "#1f5a9c") + [
        (rounded_rect(10.0, 12.0, 12.5, 14.0, 0.5), colour("#1f5a9c")),
        (rounded_rect(14.0, 12.0, 22.5, 14.0, 0.5), colour("#7a838c")),
        (rounded_rect(10.0, 17.0, 12.5, 19.0, 0.5), colour("#1f5a9c")),
        (rounded_rect(14.0, 17.0, 22.5, 19.0, 0.5), colour("#7a838c")),
        (rounded_rect(10.0, 22.0, 12.5, 24.0, 0.5), colour("#1f5a9c")),
        (rounded_rect(14.0, 22.0, 22.5, 24.0, 0.5), colour("#7a838c"))],
    # A file's first version: a new sheet with a green plus in its corner.
    "new_file": page("#ffffff", "#7a838c") + [
        (circle(22.0, 22.0, 8.0), WHITE),
        (circle(22.0, 22.0, 6.8), colour("#3fb55a")),
        (rounded_rect(20.8, 17.5, 23.2, 26.5, 0.6), WHITE),
        (rounded_rect(17.5, 20.8, 26.5, 23.2, 0.6), WHITE)],
    # A path copied: a sheet behind a sheet whose lines are the parts of a
    # path, joined by backslashes.
    "copy_path": [
        (rounded_rect(3.5, 2.5, 19.5, 21.5, 1.8), colour("#7a838c")),
        (rounded_rect(5.0, 4.0, 18.0, 20.0, 1.0), WHITE),
        (rounded_rect(11.5, 9.5, 28.5, 29.5, 1.8), colour("#1f5a9c")),
        (rounded_rect(13.0, 11.0, 27.0, 28.0, 1.0), WHITE),
        (rounded_rect(15.0, 14.0, 18.5, 16.5, 0.6), colour("#1f5a9c")),
        (stroke([(19.0, 13.5), (21.0, 17.5)], 1.4), colour("#f08c2e")),
        (rounded_rect(21.5, 14.0, 25.0, 16.5, 0.6), colour("#1f5a9c")),
        (rounded_rect(15.0, 20.0, 20.5, 22.5, 0.6), colour("#1f5a9c")),
        (stroke([(21.0, 19.5), (23.0, 23.5)], 1.4), colour("#f08c2e"))],
    # A label of versions: a price tag with its eyelet.
    "label": [
        (polygon([(4.0, 16.0), (14.0, 6.0), (27.0, 6.0), (27.0, 26.0), (14.0, 26.0)]), colour("#a87510")),
        (polygon([(6.2, 16.0), (14.9, 8.0), (25.0, 8.0), (25.0, 24.0), (14.9, 24.0)]), colour("#f2c14e")),
        (circle(13.0, 16.0, 2.2), colour("#a87510")),
        (rounded_rect(17.0, 13.0, 23.0, 14.6, 0.5), colour("#a87510")),
        (rounded_rect(17.0, 17.4, 23.0, 19.0, 0.5), colour("#a87510"))],
})

SAMPLES = 8


def render(layers, size):
    scale = 32.0 / size
    rows = []
    for py in range(size):
        row = bytearray([0])  # PNG filter: none
        for px in range(size):
            r = g = b = a = 0.0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x = (px + (sx + 0.5) / SAMPLES) * scale
                    y = (py + (sy + 0.5) / SAMPLES) * scale
                    cr = cg = cb = ca = 0.0  # premultiplied, painted bottom up
                    for inside, (lr, lg, lb, la) in layers:
                        if inside(x, y):
                            alpha = la / 255.0
                            cr = lr * alpha + cr * (1 - alpha)
                            cg = lg * alpha + cg * (1 - alpha)
                            cb = lb * alpha + cb * (1 - alpha)
                            ca = alpha + ca * (1 - alpha)
                    r, g, b, a = r + cr, g + cg, b + cb, a + ca
            n = SAMPLES * SAMPLES
            alpha = a / n
            if alpha > 0:
                row += bytes([round(r / n / alpha), round(g / n / alpha), round(b / n / alpha), round(alpha * 255)])
            else:
                row += bytes(4)
        rows.append(bytes(row))
    return rows


def png(rows, size):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(b"".join(rows), 9))
            + chunk(b"IEND", b""))


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    for name, layers in ICONS.items():
        for size in (16, 32):
            with open(os.path.join(folder, f"{name}_{size}.png"), "wb") as out:
                out.write(png(render(layers, size), size))


if __name__ == "__main__":
    main()
