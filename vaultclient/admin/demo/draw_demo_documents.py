#!/usr/bin/env python3
"""Draws the demo vault's documentation of the gearbox: a drawing sheet (PDF) and a picture (PNG).

    draw_demo_documents.py [FOLDER]   writes "GB-1000 Gearbox.pdf" and "GB-1000 Gearbox.png"
                                      (default: this script's folder)

tools/demo.sh imports both into the demo vault. Only the standard library is
used, so the documents can be redrawn on any machine.
"""
import math
import os
import struct
import sys
import zlib

# ---------------------------------------------------------------- the sheet (PDF)

MM = 72 / 25.4  # points per millimetre
SHEET_W, SHEET_H = 297, 210  # A4 landscape, millimetres


class Page:
    """A PDF content stream in millimetres from the sheet's bottom left corner."""

    def __init__(self):
        self.ops = []

    def width(self, mm):
        self.ops.append(f"{mm * MM:.2f} w")

    def grey(self, level):
        self.ops.append(f"{level:.2f} G {level:.2f} g")

    def dash(self, on=None, off=None):
        self.ops.append(f"[{on * MM:.2f} {off * MM:.2f}] 0 d" if on else "[] 0 d")

    def line(self, x1, y1, x2, y2):
        self.ops.append(f"{x1 * MM:.2f} {y1 * MM:.2f} m {x2 * MM:.2f} {y2 * MM:.2f} l S")

    def rect(self, x, y, w, h, fill=False):
        self.ops.append(f"{x * MM:.2f} {y * MM:.2f} {w * MM:.2f} {h * MM:.2f} re {'B' if fill else 'S'}")

    def circle(self, cx, cy, r):
        k = 0.5523 * r  # four Bezier quarters
        p = lambda x, y: f"{x * MM:.2f} {y * MM:.2f}"
        self.ops.append(
            f"{p(cx + r, cy)} m {p(cx + r, cy + k)} {p(cx + k, cy + r)} {p(cx, cy + r)} c "
            f"{p(cx - k, cy + r)} {p(cx - r, cy + k)} {p(cx - r, cy)} c "
            f"{p(cx - r, cy - k)} {p(cx - k, cy - r)} {p(cx, cy - r)} c "
            f"{p(cx + k, cy - r)} {p(cx + r, cy - k)} {p(cx + r, cy)} c S")

    def text(self, x, y, size, words, bold=False):
        escaped = words.replace("\\", "\\\\").replace("(", "\\(").replace(")", "\\)")
        self.ops.append(f"BT /{'F2' if bold else 'F1'} {size:.1f} Tf {x * MM:.2f} {y * MM:.2f} Td ({escaped}) Tj ET")

    def dimension(self, x1, y1, x2, y2, offset, label):
        """A dimension between two points, drawn `offset` mm to the side, with arrows and its value."""
        dx, dy = x2 - x1, y2 - y1
        length = math.hypot(dx, dy)
        ux, uy = dx / length, dy / length
        nx, ny = -uy * offset, ux * offset
        a1, a2 = (x1 + nx, y1 + ny), (x2 + nx, y2 + ny)
        self.width(0.18)
        sign = 1 if offset > 0 else -1
        self.line(x1 + ux * 0 + (-uy) * 1 * sign, y1 + ux * 1 * sign, a1[0] + (-uy) * 1.5 * sign, a1[1] + ux * 1.5 * sign)
        self.line(x2 + (-uy) * 1 * sign, y2 + ux * 1 * sign, a2[0] + (-uy) * 1.5 * sign, a2[1] + ux * 1.5 * sign)
        self.line(*a1, *a2)
        for (px, py), d in ((a1, 1), (a2, -1)):  # filled arrow heads
            bx, by = px + ux * 3 * d, py + uy * 3 * d
            self.ops.append(f"{px * MM:.2f} {py * MM:.2f} m {(bx - uy * 0.8) * MM:.2f} {(by + ux * 0.8) * MM:.2f} l "
                            f"{(bx + uy * 0.8) * MM:.2f} {(by - ux * 0.8) * MM:.2f} l f")
        mx, my = (a1[0] + a2[0]) / 2, (a1[1] + a2[1]) / 2
        if abs(dx) >= abs(dy):
            self.text(mx - len(label) * 1.0, my + 1.2, 9, label)
        else:
            self.ops.append(f"BT /F1 9.0 Tf 0 1 -1 0 {(mx - 1.2) * MM:.2f} {(my - len(label) * 1.0) * MM:.2f} Tm ({label}) Tj ET")


def draw_sheet():
    p = Page()
    p.grey(0)
    # Border and frame with zone marks.
    p.width(0.35)
    p.rect(5, 5, SHEET_W - 10, SHEET_H - 10)
    p.width(0.7)
    p.rect(15, 10, SHEET_W - 25, SHEET_H - 20)
    p.width(0.25)
    for i, x in enumerate(range(15, SHEET_W - 10, 45)):
        if x > 15:
            p.line(x, 5, x, 10)
            p.line(x, SHEET_H - 10, x, SHEET_H - 5)
        p.text(x + 20, 6.5, 8, str(i + 1))
        p.text(x + 20, SHEET_H - 8.5, 8, str(i + 1))
    # Title block, bottom right.
    bx, by, bw, bh = SHEET_W - 10 - 120, 10, 120, 42
    p.width(0.5)
    p.rect(bx, by, bw, bh)
    p.width(0.25)
    for y in (by + 10, by + 20, by + 30):
        p.line(bx, y, bx + bw, y)
    p.line(bx + 40, by, bx + 40, by + 30)
    p.line(bx + 80, by, bx + 80, by + 30)
    p.text(bx + 3, by + 34, 14, "GB-1000 Gearbox", bold=True)
    rows = [("Drawn", "Designer"), ("Checked", "Reviewer"), ("Scale", "1:2")]
    for i, (a, b) in enumerate(rows):
        y = by + 22 - i * 10
        p.text(bx + 2, y + 3.5, 7, a)
        p.text(bx + 14, y + 3.5, 9, b)
    p.text(bx + 42, by + 25.5, 7, "Material")
    p.text(bx + 42, by + 22.2, 9, "EN-GJL-250")
    p.text(bx + 42, by + 15.5, 7, "Sheet")
    p.text(bx + 42, by + 12.2, 9, "1 of 1")
    p.text(bx + 42, by + 5.5, 7, "Revision")
    p.text(bx + 42, by + 2.2, 9, "B")
    p.text(bx + 82, by + 25.5, 7, "Format")
    p.text(bx + 82, by + 22.2, 9, "A4")
    p.text(bx + 82, by + 15.5, 7, "Projection")
    p.text(bx + 82, by + 12.2, 9, "First angle")
    p.text(bx + 82, by + 5.5, 7, "Units")
    p.text(bx + 82, by + 2.2, 9, "mm")

    # Front view: the housing with its flanges, the shaft and the bearing cover.
    fx, fy = 40, 80  # bottom left of the housing
    hw, hh = 110, 70
    p.width(0.6)
    p.rect(fx, fy, hw, hh)
    p.rect(fx - 6, fy - 6, hw + 12, 6)  # foot
    p.rect(fx + 8, fy + hh, hw - 16, 6)  # lid
    for x in (fx + 14, fx + hw - 14):  # lid bolts
        p.rect(x - 3, fy + hh + 6, 6, 3)
    cx, cy = fx + hw / 2, fy + hh / 2
    p.circle(cx, cy, 24)  # bearing cover
    p.circle(cx, cy, 16)
    p.circle(cx, cy, 9)  # shaft
    for k in range(6):  # cover screws on a 40 mm circle
        a = math.pi / 6 + k * math.pi / 3
        p.circle(cx + 20 * math.cos(a), cy + 20 * math.sin(a), 1.8)
    p.width(0.18)
    p.dash(6, 1.5)  # centre lines
    p.line(cx - 34, cy, cx + 34, cy)
    p.line(cx, cy - 34, cx, cy + 34)
    p.dash()
    p.dimension(fx, fy, fx + hw, fy, -14, "220")
    p.dimension(fx + hw, fy, fx + hw, fy + hh, 12, "140")
    p.width(0.18)
    p.line(cx + 9 * 0.7, cy + 9 * 0.7, cx + 40, cy + 44)
    p.line(cx + 40, cy + 44, cx + 58, cy + 44)
    p.text(cx + 41, cy + 45.5, 9, "\xd8 18 h6")

    # Side view: the housing's depth with the shaft through it.
    sx = fx + hw + 40
    sw = 55
    p.width(0.6)
    p.rect(sx, fy, sw, hh)
    p.rect(sx - 6, fy - 6, sw + 12, 6)
    p.rect(sx + 6, fy + hh, sw - 12, 6)
    p.rect(sx - 18, cy - 9, 18, 18)  # shaft end, out of the front
    p.rect(sx + sw, cy - 7, 14, 14)  # shaft end, out of the back
    p.rect(sx - 4, cy - 24, 4, 48)  # cover
    p.width(0.18)
    p.dash(6, 1.5)
    p.line(sx - 24, cy, sx + sw + 20, cy)
    p.dash()
    p.dimension(sx, fy, sx + sw, fy, -14, "110")
    p.text(fx + 30, fy + hh + 22, 10, "FRONT VIEW", bold=True)
    p.text(sx + 4, fy + hh + 22, 10, "SIDE VIEW", bold=True)

    # Notes.
    notes = ["NOTES", "1. Remove all burrs and sharp edges.", "2. Untoleranced dimensions to ISO 2768-mK.",
             "3. Fill with gear oil ISO VG 220 to the sight glass."]
    for i, note in enumerate(notes):
        p.text(22, 44 - i * 6, 9 if i else 10, note, bold=(i == 0))
    return "\n".join(p.ops).encode("latin-1")


def pdf(content):
    objects = [
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        (f"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 {SHEET_W * MM:.2f} {SHEET_H * MM:.2f}] "
         "/Resources << /Font << /F1 4 0 R /F2 5 0 R >> >> /Contents 6 0 R >>").encode(),
        b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
        b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold /Encoding /WinAnsiEncoding >>",
        b"<< /Length %d >>\nstream\n" % len(content) + content + b"\nendstream",
        b"<< /Title (GB-1000 Gearbox) /Creator (draw_demo_documents.py) >>",
    ]
    out = bytearray(b"%PDF-1.4\n%\xe2\xe3\xcf\xd3\n")
    offsets = []
    for number, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % number + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    for offset in offsets:
        out += b"%010d 00000 n \n" % offset
    out += b"trailer\n<< /Size %d /Root 1 0 R /Info 7 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
    return bytes(out)


# ---------------------------------------------------------------- the picture (PNG)

PICTURE_W, PICTURE_H = 480, 320
SAMPLES = 3  # per pixel and axis


def polygon(points, colour):
    xs, ys = [p[0] for p in points], [p[1] for p in points]
    box = (min(xs), min(ys), max(xs), max(ys))

    def inside(x, y):
        result = False
        j = len(points) - 1
        for i, (xi, yi) in enumerate(points):
            xj, yj = points[j]
            if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                result = not result
            j = i
        return result
    return box, inside, colour


def ellipse(cx, cy, rx, ry, colour):
    box = (cx - rx, cy - ry, cx + rx, cy + ry)
    return box, (lambda x, y: ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1), colour


def shade(base, factor):
    return tuple(min(255, max(0, round(c * factor))) for c in base)


# Isometric projection of (x right, y back, z up) in model units onto the picture.
ISO_X, ISO_Y = (math.cos(math.radians(30)), math.sin(math.radians(30)))


def iso(x, y, z, origin=(236, 156), scale=1.12):
    return (origin[0] + (x - y) * ISO_X * scale, origin[1] + (x + y) * ISO_Y * scale - z * scale)


def box(x0, y0, z0, dx, dy, dz, colour):
    """The three faces of a box seen from the front right, from the back forwards."""
    top = [iso(x0, y0, z0 + dz), iso(x0 + dx, y0, z0 + dz), iso(x0 + dx, y0 + dy, z0 + dz), iso(x0, y0 + dy, z0 + dz)]
    left = [iso(x0, y0 + dy, z0), iso(x0 + dx, y0 + dy, z0), iso(x0 + dx, y0 + dy, z0 + dz), iso(x0, y0 + dy, z0 + dz)]
    right = [iso(x0 + dx, y0, z0), iso(x0 + dx, y0 + dy, z0), iso(x0 + dx, y0 + dy, z0 + dz), iso(x0 + dx, y0, z0 + dz)]
    return [polygon(top, shade(colour, 1.18)), polygon(left, shade(colour, 0.95)), polygon(right, shade(colour, 0.72))]


def cylinder_x(x0, length, y, z, r, colour, steps=48):
    """A round bar along x at (y, z): its side and its front end cap."""
    rim = lambda x: [iso(x, y + r * math.cos(a), z + r * math.sin(a)) for a in
                     (2 * math.pi * k / steps for k in range(steps))]
    near, far = rim(x0 + length), rim(x0)
    side = []
    # The outline of the bar: both rims' outer halves joined.
    for a, b in zip(far, near):
        side.append(polygon([a, b, near[(near.index(b) + 1) % steps], far[(far.index(a) + 1) % steps]],
                            shade(colour, 0.8 + 0.3 * math.sin(2 * math.pi * far.index(a) / steps))))
    return side + [polygon(near, shade(colour, 1.05))]


def scene():
    cast = (92, 118, 140)  # painted cast iron
    steel = (190, 196, 204)
    shapes = []
    shapes += box(-10, -10, 0, 140, 100, 12, shade(cast, 0.9))  # foot
    shapes += box(0, 0, 12, 120, 80, 90, cast)  # housing
    shapes += box(10, 8, 102, 100, 64, 10, shade(cast, 1.05))  # lid
    for bx in (18, 92):  # lid bolts
        shapes += box(bx, 30, 112, 10, 10, 6, steel)
    shapes += cylinder_x(120, 10, 40, 57, 30, shade(cast, 1.1))  # bearing cover
    shapes += cylinder_x(130, 46, 40, 57, 13, steel)  # shaft
    key = box(158, 36, 68, 18, 8, 3, shade(steel, 0.7))  # key on the shaft
    shapes += key
    for k in range(6):  # cover screws, on the cover's front face
        a = math.pi / 6 + k * math.pi / 3
        px, py = iso(130, 40 + 22 * math.cos(a), 57 + 22 * math.sin(a))
        shapes.append(ellipse(px, py, 3.2, 3.2, shade(steel, 0.6)))
    return shapes


def render_picture():
    shapes = scene()
    top, bottom = (246, 248, 251), (214, 222, 232)  # a studio background
    rows = []
    for py in range(PICTURE_H):
        row = bytearray([0])
        base = tuple(t + (b - t) * py / PICTURE_H for t, b in zip(top, bottom))
        candidates = [s for s in shapes if s[0][1] - 1 <= py + 1 and s[0][3] + 1 >= py]
        for px in range(PICTURE_W):
            here = [s for s in candidates if s[0][0] - 1 <= px + 1 and s[0][2] + 1 >= px]
            acc = [0.0, 0.0, 0.0]
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x, y = px + (sx + 0.5) / SAMPLES, py + (sy + 0.5) / SAMPLES
                    colour = base
                    for _, inside, c in here:
                        if inside(x, y):
                            colour = c
                    for i in range(3):
                        acc[i] += colour[i]
            n = SAMPLES * SAMPLES
            row += bytes(round(v / n) for v in acc)
        rows.append(bytes(row))
    return rows


def png(rows, width, height):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)  # 8-bit RGB
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(b"".join(rows), 9))
            + chunk(b"IEND", b""))


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(folder, "GB-1000 Gearbox.pdf"), "wb") as out:
        out.write(pdf(draw_sheet()))
    with open(os.path.join(folder, "GB-1000 Gearbox.png"), "wb") as out:
        out.write(png(render_picture(), PICTURE_W, PICTURE_H))


if __name__ == "__main__":
    main()
