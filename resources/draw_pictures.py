#!/usr/bin/env python3
"""Draws Glimmerbox's pictures: the three button pictures, the logo and the application icons.

Run from anywhere: python3 resources/draw_pictures.py. It needs only the standard library and
rewrites resources/*.png, resources/icons/*/glimmerbox.png and Glimmerbox.png. The build embeds
the button pictures as they are committed; it never runs this script.

Shapes are signed distance functions in pixel units (pixel (i, j) has its centre at
(i + 0.5, j + 0.5), y grows downwards); a shape's coverage of a pixel is taken from the distance
at the pixel centre, which gives antialiased edges without supersampling.
"""

import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)


# ---------------------------------------------------------------------------------------------
# PNG files

def png_chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def filter_row(kind, row, prev, bpp):
    out = bytearray([kind])
    for i, x in enumerate(row):
        a = row[i - bpp] if i >= bpp else 0
        b = prev[i]
        c = prev[i - bpp] if i >= bpp else 0
        predictor = (0, a, b, (a + b) // 2, paeth(a, b, c))[kind]
        out.append((x - predictor) & 0xFF)
    return out


def filtered_scanlines(rows, bpp):
    # The usual heuristic: per row, the filter whose output has the smallest sum of
    # absolute (signed) bytes. Palette pictures compress best unfiltered.
    kinds = (0,) if bpp == 1 else (0, 1, 2, 3, 4)
    prev = bytes(len(rows[0]))
    data = bytearray()
    for row in rows:
        candidates = [filter_row(k, row, prev, bpp) for k in kinds]
        data += min(candidates, key=lambda f: sum(v if v < 128 else 256 - v for v in f[1:]))
        prev = row
    return bytes(data)


def png_bytes(width, height, colour_type, rows, bpp, extra_chunks=b""):
    header = struct.pack(">IIBBBBB", width, height, 8, colour_type, 0, 0, 0)
    idat = zlib.compress(filtered_scanlines(rows, bpp), 9)
    return (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", header) + extra_chunks
            + png_chunk(b"IDAT", idat) + png_chunk(b"IEND", b""))


def rgba_bytes(canvas):
    """The canvas as 8-bit straight-alpha RGBA tuples, fully transparent pixels made black."""
    pixels = []
    for r, g, b, a in canvas["px"]:
        alpha = round(a * 255)
        if alpha == 0:
            pixels.append((0, 0, 0, 0))
        else:
            pixels.append((round(r * 255), round(g * 255), round(b * 255), alpha))
    return pixels


def write_file(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def write_rgba_png(path, canvas):
    w, h = canvas["w"], canvas["h"]
    pixels = rgba_bytes(canvas)
    rows = [bytes(v for p in pixels[y * w:(y + 1) * w] for v in p) for y in range(h)]
    write_file(path, png_bytes(w, h, 6, rows, 4))


def write_palette_png(path, canvas):
    """Colour type 3; a 16 x 16 picture has at most 256 colours, so the palette is exact."""
    w, h = canvas["w"], canvas["h"]
    pixels = rgba_bytes(canvas)
    counts = {}
    for p in pixels:
        counts[p] = counts.get(p, 0) + 1
    if len(counts) > 256:
        raise SystemExit(path + ": more than 256 colours")
    # Translucent entries first keeps the tRNS chunk short; the rest by frequency.
    palette = sorted(counts, key=lambda p: (p[3] == 255, -counts[p], p))
    index = {p: i for i, p in enumerate(palette)}
    plte = bytes(v for p in palette for v in p[:3])
    alphas = bytes(p[3] for p in palette if p[3] != 255)
    chunks = png_chunk(b"PLTE", plte) + (png_chunk(b"tRNS", alphas) if alphas else b"")
    rows = [bytes(index[p] for p in pixels[y * w:(y + 1) * w]) for y in range(h)]
    write_file(path, png_bytes(w, h, 3, rows, 1, chunks))


# ---------------------------------------------------------------------------------------------
# Shapes: each returns a function (x, y) -> signed distance, negative inside

def circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def round_box(x0, y0, x1, y1, r):
    cx, cy, hx, hy = (x0 + x1) / 2, (y0 + y1) / 2, (x1 - x0) / 2 - r, (y1 - y0) / 2 - r

    def sd(x, y):
        qx, qy = abs(x - cx) - hx, abs(y - cy) - hy
        outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
        return outside + min(max(qx, qy), 0.0) - r
    return sd


def segment(ax, ay, bx, by, r):
    """A stroke from a to b of half width r with round caps."""
    dx, dy = bx - ax, by - ay
    length2 = dx * dx + dy * dy

    def sd(x, y):
        t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / length2))
        return math.hypot(x - ax - t * dx, y - ay - t * dy) - r
    return sd


def arc(cx, cy, radius, start, end, r):
    """A stroke of half width r along a circle, from angle start to end (degrees, counter-
    clockwise as seen on screen, 0 pointing right), with round caps."""
    span = (end - start) % 360
    ends = [(cx + radius * math.cos(math.radians(a)), cy - radius * math.sin(math.radians(a)))
            for a in (start, end)]

    def sd(x, y):
        angle = math.degrees(math.atan2(cy - y, x - cx))
        if (angle - start) % 360 <= span:
            return abs(math.hypot(x - cx, y - cy) - radius) - r
        return min(math.hypot(x - ex, y - ey) for ex, ey in ends) - r
    return sd


def polygon(points):
    n = len(points)

    def sd(x, y):
        best = float("inf")
        inside = False
        for i in range(n):
            ax, ay = points[i]
            bx, by = points[i - 1]
            ex, ey = bx - ax, by - ay
            t = max(0.0, min(1.0, ((x - ax) * ex + (y - ay) * ey) / (ex * ex + ey * ey)))
            best = min(best, math.hypot(x - ax - t * ex, y - ay - t * ey))
            if (ay > y) != (by > y) and x < ax + (y - ay) * ex / ey:
                inside = not inside
        return -best if inside else best
    return sd


def union(*shapes):
    return lambda x, y: min(s(x, y) for s in shapes)


def intersect(a, b):
    return lambda x, y: max(a(x, y), b(x, y))


def ring(cx, cy, radius, r):
    return lambda x, y: abs(math.hypot(x - cx, y - cy) - radius) - r


def star(cx, cy, outer, inner, points=4, turn=90.0):
    corners = []
    for i in range(points * 2):
        a = math.radians(turn + i * 180.0 / points)
        d = outer if i % 2 == 0 else inner
        corners.append((cx + d * math.cos(a), cy - d * math.sin(a)))
    return polygon(corners)


def magnified(shape, cx, cy, factor):
    """The shape as seen through a lens at (cx, cy) that enlarges by factor."""
    return lambda x, y: shape(cx + (x - cx) / factor, cy + (y - cy) / factor) * factor


# ---------------------------------------------------------------------------------------------
# Painting

def new_canvas(w, h):
    return {"w": w, "h": h, "px": [[0.0, 0.0, 0.0, 0.0] for _ in range(w * h)]}


def hex_colour(text, alpha=1.0):
    return (int(text[1:3], 16) / 255, int(text[3:5], 16) / 255, int(text[5:7], 16) / 255, alpha)


def mix(c0, c1, t):
    t = max(0.0, min(1.0, t))
    return tuple(a + (b - a) * t for a, b in zip(c0, c1))


def vertical(top, bottom, y0, y1):
    """A colour function: a vertical gradient from top at y0 to bottom at y1."""
    c0, c1 = hex_colour(top), hex_colour(bottom)
    return lambda x, y: mix(c0, c1, (y - y0) / (y1 - y0))


def paint(canvas, shape, colour, opacity=1.0, feather=1.0, clip=None):
    """Lays the shape over the canvas ("over" on straight alpha). colour is a tuple of four
    floats or a function (x, y) -> tuple; feather widens the edge for soft shapes."""
    w = canvas["w"]
    px = canvas["px"]
    for j in range(canvas["h"]):
        for i in range(w):
            x, y = i + 0.5, j + 0.5
            cover = max(0.0, min(1.0, 0.5 - shape(x, y) / feather))
            if clip is not None and cover > 0.0:
                cover *= max(0.0, min(1.0, 0.5 - clip(x, y)))
            if cover <= 0.0:
                continue
            r, g, b, a = colour(x, y) if callable(colour) else colour
            sa = a * cover * opacity
            d = px[j * w + i]
            da = d[3] * (1.0 - sa)
            out = sa + da
            d[0] = (r * sa + d[0] * da) / out
            d[1] = (g * sa + d[1] * da) / out
            d[2] = (b * sa + d[2] * da) / out
            d[3] = out


WHITE = (1.0, 1.0, 1.0, 1.0)


# ---------------------------------------------------------------------------------------------
# The button pictures, 16 x 16

def blue_disc(canvas):
    """The round blue base of the help and about buttons, with a darker rim for light themes."""
    paint(canvas, circle(8, 8, 7.6), hex_colour("#1d4f9e"))
    paint(canvas, circle(8, 8, 6.7), vertical("#6aa8f0", "#2366c8", 1.5, 14.5))


def draw_help_button():
    canvas = new_canvas(16, 16)
    blue_disc(canvas)
    hook = union(arc(8.0, 6.1, 2.35, -55, 195, 0.95),
                 segment(9.35, 8.03, 8.0, 9.1, 0.95),
                 round_box(7.05, 9.0, 8.95, 10.0, 0.3))
    paint(canvas, hook, WHITE)
    paint(canvas, circle(8.0, 12.0, 1.1), WHITE)
    return canvas


def draw_about_button():
    canvas = new_canvas(16, 16)
    blue_disc(canvas)
    paint(canvas, circle(8.0, 4.0, 1.15), WHITE)
    letter = union(round_box(7.0, 6.0, 9.0, 13.0, 0.2),   # stem
                   round_box(6.0, 6.0, 8.0, 7.0, 0.2),    # serif at the top left
                   round_box(6.0, 12.0, 10.0, 13.0, 0.2))  # foot
    paint(canvas, letter, WHITE)
    return canvas


def draw_link_toggle():
    canvas = new_canvas(16, 16)
    paint(canvas, round_box(0.0, 0.0, 16.0, 16.0, 3.0), hex_colour("#dfe4ec"))
    paint(canvas, round_box(1.0, 1.0, 15.0, 15.0, 2.2), vertical("#475264", "#1f242d", 1, 15))
    # Up from the bottom, a quarter turn to the right, then the head pointing right.
    shaft = union(segment(5.0, 13.0, 5.0, 9.5, 0.95),
                  arc(9.0, 9.5, 4.0, 90, 180, 0.95),
                  segment(9.0, 5.5, 10.0, 5.5, 0.95))
    head = polygon([(9.5, 2.2), (13.6, 5.5), (9.5, 8.8)])
    paint(canvas, union(shaft, head), WHITE)
    return canvas


# ---------------------------------------------------------------------------------------------
# The logo: a board of small icon tiles under a magnifying glass, with a glimmer at its corner.
# Drawn for each size from the same plan: lengths are fractions of the size, tile edges are put
# on whole pixels, thin lines never fall below one pixel, and small sizes leave out the gloss.

TILE_COLOURS = [("#ff8a7a", "#e0453a"), ("#ffd36b", "#f0a020"), ("#8be08a", "#3aa84a"),
                ("#7fd6f0", "#2a9cc8"), ("#c4a2f5", "#8a5ad8"), ("#ffb0d0", "#e0608f"),
                ("#a8e6cf", "#45b08a"), ("#9ab8ff", "#4a70e0"), ("#ffc48a", "#e67a2a")]


def logo_tiles(size):
    """The 3 x 3 tiles as (shape, colour function) on whole pixels."""
    left, pitch, tile = 0.135 * size, 0.23 * size, 0.18 * size
    radius = max(1.0, 0.04 * size)
    tiles = []
    for row in range(3):
        for col in range(3):
            x0 = round(left + col * pitch)
            y0 = round(left + row * pitch)
            x1 = x0 + round(tile)
            y1 = y0 + round(tile)
            top, bottom = TILE_COLOURS[row * 3 + col]
            tiles.append((round_box(x0, y0, x1, y1, radius), vertical(top, bottom, y0, y1),
                          (x0, y0, x1, y1)))
    return tiles


def draw_board(canvas, size):
    s = size
    line = max(1.0, s / 64)
    x0, x1 = round(0.04 * s), round(0.86 * s)
    board = round_box(x0, x0, x1, x1, 0.13 * s)
    paint(canvas, round_box(x0, x0 + 1.5 * line, x1, x1 + 1.5 * line, 0.13 * s),
          (0.0, 0.0, 0.0, 0.35), feather=2.0 * line)
    paint(canvas, board, hex_colour("#141a28"))
    inner = round_box(x0 + line, x0 + line, x1 - line, x1 - line, 0.13 * s - line)
    paint(canvas, inner, vertical("#3b4b6e", "#1e2740", x0, x1))
    if s >= 128:
        # A soft sheen over the upper half of the board.
        sheen = intersect(inner, circle(0.3 * s, -0.55 * s, 0.95 * s))
        paint(canvas, sheen, (1.0, 1.0, 1.0, 0.07))
    for shape, colour, box in logo_tiles(s):
        paint(canvas, shape, colour)
        if s >= 128:
            bx0, by0, bx1, by1 = box
            gloss = intersect(shape, round_box(bx0 - 2, by0 - 2, bx1 + 2, (by0 + by1) / 2, 0.0))
            paint(canvas, gloss, (1.0, 1.0, 1.0, 0.18))


def draw_magnifier(canvas, size):
    s = size
    line = max(1.0, s / 64)
    cx = cy = 0.455 * s   # over the middle tile, which it shows enlarged
    outer = 0.25 * s
    rim = max(2.0, 0.055 * s)
    lens = circle(cx, cy, outer - rim / 2)
    # Handle first, so the rim covers its inner end.
    hx0 = hy0 = cx + (outer - rim) * 0.7071
    hx1 = hy1 = 0.91 * s
    paint(canvas, segment(hx0 + line, hy0 + 2 * line, hx1 + line, hy1 + 2 * line, 0.065 * s),
          (0.0, 0.0, 0.0, 0.35), feather=2.0 * line)
    paint(canvas, segment(hx0, hy0, hx1, hy1, 0.065 * s), hex_colour("#1b1410"))
    paint(canvas, segment(hx0, hy0, hx1, hy1, 0.065 * s - line),
          vertical("#b5793f", "#6b3f1c", hy0, hy1))
    if s >= 128:
        paint(canvas, segment(hx0 - 0.015 * s, hy0 + 0.015 * s, hx1 - 0.02 * s, hy1,
                              0.012 * s), (1.0, 1.0, 1.0, 0.25))
    # The glass: a pale tint, then the tiles below it enlarged.
    paint(canvas, circle(cx + line, cy + 2 * line, outer), (0.0, 0.0, 0.0, 0.3),
          feather=2.0 * line)
    paint(canvas, lens, hex_colour("#24304c"))
    for shape, colour, _ in logo_tiles(s):
        paint(canvas, magnified(shape, cx, cy, 1.45), colour, clip=lens)
    paint(canvas, lens, (0.75, 0.9, 1.0, 0.16))
    if s >= 48:
        glare = arc(cx, cy, outer - rim * 1.7, 105, 165, max(0.6, 0.022 * s))
        paint(canvas, glare, (1.0, 1.0, 1.0, 0.8))
    # The rim: dark outline, a silver ring, and a light edge on its upper left.
    paint(canvas, ring(cx, cy, outer - rim / 2, rim / 2 + line), hex_colour("#10141c"))
    paint(canvas, ring(cx, cy, outer - rim / 2, rim / 2),
          lambda x, y: mix(hex_colour("#f4f6fa"), hex_colour("#8c96a8"),
                           ((x - cx) + (y - cy)) / (2 * outer) + 0.5))


def draw_glimmer(canvas, size):
    s = size
    cx, cy = 0.83 * s, 0.17 * s
    paint(canvas, circle(cx, cy, 0.02 * s), (1.0, 0.95, 0.6, 0.55), feather=0.16 * s)
    paint(canvas, star(cx, cy, 0.15 * s, 0.032 * s), hex_colour("#fff3b0"))
    paint(canvas, star(cx, cy, 0.11 * s, 0.02 * s), WHITE)
    if s >= 48:
        paint(canvas, star(0.93 * s, 0.33 * s, 0.05 * s, 0.014 * s), hex_colour("#fff6c8"))


def draw_logo(size):
    canvas = new_canvas(size, size)
    draw_board(canvas, size)
    draw_magnifier(canvas, size)
    draw_glimmer(canvas, size)
    return canvas


def main():
    write_rgba_png(os.path.join(HERE, "help-button.png"), draw_help_button())
    write_rgba_png(os.path.join(HERE, "about-button.png"), draw_about_button())
    write_palette_png(os.path.join(HERE, "link-toggle.png"), draw_link_toggle())
    write_rgba_png(os.path.join(ROOT, "Glimmerbox.png"), draw_logo(64))
    for size in (48, 256):
        path = os.path.join(HERE, "icons", "%dx%d" % (size, size), "glimmerbox.png")
        write_rgba_png(path, draw_logo(size))


if __name__ == "__main__":
    main()
