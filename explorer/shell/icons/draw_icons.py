#!/usr/bin/env python3
"""Draws the explorer's own command icons and its window icon, at 32 pixels.

    draw_icons.py [FOLDER]   writes <name>.png (default: this script's folder)

The program scales them down smoothly for its 16-pixel bars and menus (the
shapes are sampled 8 x 8 times per pixel, so the 32-pixel drawing holds all
the detail the smaller size shows).

The shapes, the sampling and the PNG writer are the workflow-icon library's
(vaultclient/pelliwick/icons/draw_icons.py), so both sets share one hand and
one palette: blue items, amber folders, white pages, green for what is added
or taken in, red for what is removed.
"""
import importlib.util
import os
import sys

_here = os.path.dirname(os.path.abspath(__file__))
_spec = importlib.util.spec_from_file_location(
    "pelliwick_draw", os.path.join(_here, "..", "..", "..", "vaultclient", "pelliwick", "icons", "draw_icons.py"))
_draw = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(_draw)

circle, ring, polygon, stroke, rounded_rect = _draw.circle, _draw.ring, _draw.polygon, _draw.stroke, _draw.rounded_rect
colour, render, png, WHITE = _draw.colour, _draw.render, _draw.png, _draw.WHITE

BLUE, BLUE_RIM = colour("#3d8be0"), colour("#1f5a9c")
AMBER, AMBER_RIM = colour("#f5b82e"), colour("#a87510")
GREEN, GREEN_RIM = colour("#3fb55a"), colour("#23773a")
RED, RED_RIM = colour("#e0483e"), colour("#98241d")
GREY, GREY_RIM = colour("#a7b0ba"), colour("#5d6873")
PAPER, FOLD = colour("#fbfcfd"), colour("#d5dbe1")


def placed(shape, dx, dy, scale=1.0):
    """`shape` scaled by `scale` about the origin, then moved by (dx, dy)."""
    return lambda x, y: shape((x - dx) / scale, (y - dy) / scale)


def layers_placed(layers, dx, dy, scale=1.0):
    return [(placed(shape, dx, dy, scale), paint) for shape, paint in layers]


# A sheet of paper with its corner folded, on the 32-unit square.
def page():
    return [
        (polygon([(5, 1.5), (20.5, 1.5), (27.5, 8.5), (27.5, 30.5), (5, 30.5)]), GREY_RIM),
        (polygon([(7, 3.5), (19.5, 3.5), (25.5, 9.5), (25.5, 28.5), (7, 28.5)]), PAPER),
        (polygon([(19, 3.5), (19, 10), (25.5, 10)]), FOLD),
        (stroke([(10.5, 14.5), (22, 14.5)], 1.6), GREY),
        (stroke([(10.5, 19), (22, 19)], 1.6), GREY),
        (stroke([(10.5, 23.5), (18, 23.5)], 1.6), GREY),
    ]


# An item of the vault: a blue record card with its tag hole and two lines.
def item():
    return [
        (rounded_rect(2.5, 6.5, 29.5, 26.5, 3.5), BLUE_RIM),
        (rounded_rect(4.5, 8.5, 27.5, 24.5, 2.0), BLUE),
        (circle(9.5, 16.5, 2.6), WHITE),
        (stroke([(15, 13.5), (24, 13.5)], 2.0), WHITE),
        (stroke([(15, 19.5), (21, 19.5)], 2.0), WHITE),
    ]


# An item folder: an amber folder with its tab.
def folder():
    return [
        (polygon([(2, 7), (12, 7), (15, 10), (30, 10), (30, 27), (2, 27)]), AMBER_RIM),
        (polygon([(4, 9), (11.2, 9), (14.2, 12), (28, 12), (28, 25), (4, 25)]), AMBER),
        (stroke([(4.5, 15), (27.5, 15)], 1.2), colour("#ffe29a")),
    ]


def badge(fill, rim, mark, cx=23.5, cy=23.5, r=7.5):
    """A round mark at the lower right: a plus, a minus or a cross on a disc."""
    layers = [(circle(cx, cy, r), rim), (circle(cx, cy, r - 1.8), fill)]
    arm = r - 3.6
    if mark in ("plus", "minus"):
        layers.append((stroke([(cx - arm, cy), (cx + arm, cy)], 2.6), WHITE))
    if mark == "plus":
        layers.append((stroke([(cx, cy - arm), (cx, cy + arm)], 2.6), WHITE))
    if mark == "cross":
        d = arm * 0.75
        layers.append((stroke([(cx - d, cy - d), (cx + d, cy + d)], 2.4), WHITE))
        layers.append((stroke([(cx - d, cy + d), (cx + d, cy - d)], 2.4), WHITE))
    return layers


def arrow(points, head, body, rim, width=5.0):
    """A thick arrow along `points` whose head is the triangle `head`; a rim under a lighter body."""
    return [(stroke(points, width + 2.4), rim), (polygon(head[0]), rim),
            (stroke(points, width), body), (polygon(head[1]), body)]


# The vault's drawer that check-in fills and check-out empties.
def drawer():
    return [
        (rounded_rect(3, 17, 29, 30, 2.5), GREY_RIM),
        (rounded_rect(5, 19, 27, 28, 1.2), GREY),
        (rounded_rect(11.5, 21.5, 20.5, 24.5, 1.2), GREY_RIM),
    ]


def magnifier(cx, cy, r, handle_to):
    return [
        (circle(cx, cy, r), colour("#dcecfb", 230)),
        (ring(cx, cy, r, 2.6), GREY_RIM),
        (stroke([(cx + r * 0.72, cy + r * 0.72), handle_to], 4.2), GREY_RIM),
        (circle(cx - r * 0.35, cy - r * 0.35, r * 0.28), colour("#ffffff", 200)),
    ]


def eye(cx, cy, w, h):
    """An almond eye with its iris."""
    import math
    outline = [(cx + w * math.cos(t / 24 * 2 * math.pi), cy + h * math.sin(t / 24 * 2 * math.pi) *
                abs(math.sin(t / 24 * 2 * math.pi)) ** 0.2) for t in range(24)]
    inner = [(cx + (w - 1.8) * math.cos(t / 24 * 2 * math.pi), cy + (h - 1.8) * math.sin(t / 24 * 2 * math.pi) *
              abs(math.sin(t / 24 * 2 * math.pi)) ** 0.2) for t in range(24)]
    return [(polygon(outline), GREY_RIM), (polygon(inner), WHITE), (circle(cx, cy, h * 0.62), BLUE),
            (circle(cx, cy, h * 0.28), colour("#17324f"))]


ICONS = {
    # New Item: an item card with a green plus.
    "item_new": item() + badge(GREEN, GREEN_RIM, "plus"),
    # New Item From File: a page behind, the item made from it in front.
    "item_from_file": layers_placed(page(), -3, -1, 0.85) + layers_placed(item(), 9, 12, 0.7),
    # Add Files To Item: the item with a page added to it.
    "new_link_to_file": layers_placed(item(), -1, -2, 0.8) + layers_placed(page(), 14, 12, 0.55)
    + badge(GREEN, GREEN_RIM, "plus", 9, 25, 6.5),
    # Remove From Item: the item with its page taken off.
    "delete_link": layers_placed(item(), -1, -2, 0.8) + layers_placed(page(), 14, 12, 0.55)
    + badge(RED, RED_RIM, "minus", 9, 25, 6.5),
    # New Item Folder: a folder with a green plus.
    "item_folder_new": folder() + badge(GREEN, GREEN_RIM, "plus"),
    # Hide Files: a page whose eye is struck through.
    "hide_files": layers_placed(page(), -3, -1, 0.62) + eye(17.5, 21, 13, 8)
    + [(stroke([(6, 30), (29, 11)], 4.6), WHITE), (stroke([(6, 30), (29, 11)], 2.6), RED)],
    # Expand Levels: a tree opened level by level, with the arrow that opens it.
    "expand_levels": [
        (stroke([(6.5, 7), (6.5, 24.5), (13, 24.5)], 1.6), GREY_RIM),
        (stroke([(6.5, 15.5), (13, 15.5)], 1.6), GREY_RIM),
        (rounded_rect(2, 2, 11, 11, 1.5), AMBER_RIM), (rounded_rect(3.5, 3.5, 9.5, 9.5, 0.8), AMBER),
        (rounded_rect(11, 11, 20, 20, 1.5), AMBER_RIM), (rounded_rect(12.5, 12.5, 18.5, 18.5, 0.8), AMBER),
        (rounded_rect(11, 20, 20, 29, 1.5), BLUE_RIM), (rounded_rect(12.5, 21.5, 18.5, 27.5, 0.8), BLUE),
    ] + arrow([(25.5, 4), (25.5, 19)], ([(19.5, 17), (31.5, 17), (25.5, 27)], [(21.4, 18.2), (29.6, 18.2), (25.5, 24.8)]),
              GREEN, GREEN_RIM, 3.2),
    # Check In: the item goes down into the vault's drawer.
    "check_in": drawer() + layers_placed(item(), 9, -1, 0.55)
    + arrow([(7.5, 3), (7.5, 12)], ([(1.5, 10.5), (13.5, 10.5), (7.5, 18.5)], [(3.4, 11.7), (11.6, 11.7), (7.5, 16.2)]),
            GREEN, GREEN_RIM, 3.4),
    # Check Out: the item comes up out of the drawer, to be worked on.
    "check_out": drawer() + layers_placed(item(), 9, -1, 0.55)
    + arrow([(7.5, 16), (7.5, 8)], ([(1.5, 9.5), (13.5, 9.5), (7.5, 1.5)], [(3.4, 8.3), (11.6, 8.3), (7.5, 3.8)]),
            BLUE, BLUE_RIM, 3.4),
    # Undo Check Out: an arrow turning back.
    "undo": [(stroke([(26, 27), (26, 16), (21, 11), (12, 11)], 7.0), BLUE_RIM),
             (polygon([(2.5, 11.0), (14.0, 1.5), (14.0, 20.5)]), BLUE_RIM),
             (stroke([(26, 27), (26, 16), (21, 11), (12, 11)], 3.6), BLUE),
             (polygon([(6.2, 11.0), (12.4, 5.8), (12.4, 16.2)]), BLUE)],
    # Cut: open scissors.
    "cut": [(stroke([(9, 2), (20.5, 21)], 3.0), GREY_RIM), (stroke([(23, 2), (11.5, 21)], 3.0), GREY_RIM),
            (stroke([(9.6, 3), (20.5, 21)], 1.2), colour("#e6eaee")), (stroke([(22.4, 3), (11.5, 21)], 1.2),
                                                                        colour("#e6eaee")),
            (circle(16, 15.5, 1.4), GREY_RIM),
            (ring(9, 25, 5.5, 2.6), RED_RIM), (ring(23, 25, 5.5, 2.6), RED_RIM),
            (ring(9, 25, 4.7, 1.2), RED), (ring(23, 25, 4.7, 1.2), RED)],
    # Copy: a second page laid over the first.
    "copy": layers_placed(page(), -4, -1, 0.72) + layers_placed(page(), 8, 8, 0.72),
    # Paste: a page on the clipboard.
    "paste": [(rounded_rect(3, 4, 25, 30, 3), AMBER_RIM), (rounded_rect(5, 6, 23, 28, 2), AMBER),
              (rounded_rect(9, 1.5, 19, 7.5, 1.8), GREY_RIM), (rounded_rect(10.5, 3, 17.5, 6, 1.0), GREY)]
    + layers_placed(page(), 11, 10, 0.66),
    # Delete: a red cross.
    "delete": [(stroke([(6, 6), (26, 26)], 8.0), RED_RIM), (stroke([(6, 26), (26, 6)], 8.0), RED_RIM),
               (stroke([(6, 6), (26, 26)], 4.6), RED), (stroke([(6, 26), (26, 6)], 4.6), RED)],
    # Search: the magnifying glass.
    "search": magnifier(13, 13, 10, (28.5, 28.5)),
    # File Viewer: a page seen through the glass.
    "file_viewer": layers_placed(page(), -4, -1, 0.9) + magnifier(19, 19, 7.5, (29.5, 29.5)),
    # Inbox: a letter dropping into the tray.
    "inbox": [(polygon([(2, 17), (9, 17), (11.5, 21), (20.5, 21), (23, 17), (30, 17), (30, 30), (2, 30)]), BLUE_RIM),
              (polygon([(4, 19), (8, 19), (10.5, 23), (21.5, 23), (24, 19), (28, 19), (28, 28), (4, 28)]), BLUE),
              (rounded_rect(7, 2, 25, 15, 1.5), GREY_RIM), (rounded_rect(8.5, 3.5, 23.5, 13.5, 0.8), PAPER),
              (stroke([(9, 4.5), (16, 9.5), (23, 4.5)], 1.6), GREY_RIM)],
    # The explorer itself: a tree of item folders and items on its blue tile.
    "halvaran": [(rounded_rect(1, 1, 31, 31, 6), BLUE_RIM), (rounded_rect(2.6, 2.6, 29.4, 29.4, 4.8), BLUE),
                 (circle(12, 11, 12), colour("#ffffff", 40)),
                 (stroke([(10, 9), (10, 23.5), (16, 23.5)], 2.0), WHITE),
                 (stroke([(10, 15.5), (16, 15.5)], 2.0), WHITE),
                 (rounded_rect(5.5, 4.5, 14.5, 11, 1.5), AMBER_RIM), (rounded_rect(6.8, 5.8, 13.2, 9.7, 0.8), AMBER),
                 (rounded_rect(15, 12, 26.5, 19, 1.5), AMBER_RIM), (rounded_rect(16.3, 13.3, 25.2, 17.7, 0.8), AMBER),
                 (rounded_rect(15, 20, 26.5, 27, 1.5), WHITE), (circle(18.3, 23.5, 1.3), BLUE),
                 (stroke([(21, 23.5), (24.5, 23.5)], 1.2), BLUE)],
}


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else _here
    for name, layers in ICONS.items():
        with open(os.path.join(folder, f"{name}.png"), "wb") as out:
            out.write(png(render(layers, 32), 32))


if __name__ == "__main__":
    main()
