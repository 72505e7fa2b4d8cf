#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Draws Vantrel's icons: the three tray badges, the main icon, an SVG and the desktop's PNG sizes.

The tray badges are 32-pixel icons; high-DPI panels also get each badge drawn at the other sizes
trays ask for, so that none of them is a scaled copy.

Run it from anywhere: it writes into the icons folder beside it. Only the standard library is
used and nothing depends on time or hashing order, so every run writes the same bytes.
"""

import math
import struct
import zlib
from pathlib import Path

ICON_DIR = Path(__file__).resolve().parent / "icons"

# The sizes desktops look up in the hicolor icon theme, beside the scalable SVG.
HICOLOR_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)

# The sizes trays draw their icons at besides 32: panels of 16 to 24 pixels, and the same at
# scale factors up to 4 (status trays ask for 22 and 64, and at most 64 times the scale).
TRAY_SIZES = (16, 22, 24, 48, 64, 96, 128)
TRAY_BADGES = {
    "enabled": ("blue", False),
    "converting": ("violet", False),
    "disabled": ("blue", True),
}

# Geometry on a unit square, y pointing down.
CENTRE = 0.5
RADIUS = 0.48
RIM_WIDTH = 0.05
RIM_SHADOW = 0.012  # a dark line just inside the rim sets the dome off from it
BODY_LIGHT_Y = 0.64  # the dome is lit from below the middle
BODY_REACH = RADIUS * 1.15

# The letter's straight edges fall on whole pixels of the 32-pixel icon, which keeps them sharp.
U_OUTER = 8 / 32  # from the middle to the outer edge of each stem
U_INNER = 3 / 32
U_TOP = 8 / 32
U_BOWL_Y = 18 / 32  # centre of the U's bowl
U_SLANT = 1.5 / 32  # the stems' tops are cut on a slant, higher on the outside
SHADOW_DROP = 1 / 32

GLOSS_Y = 0.27
GLOSS_RX = 0.36
GLOSS_RY = 0.20
GLOSS_PEAK = 0.5
GLOSS_BASE = 0.04

CROSS_END = 0.10  # the red X runs from (CROSS_END, CROSS_END) to the opposite corner
CROSS_HALF = 0.062
CROSS_EDGE = 0.028

BODY_INNER = (40, 50, 68)
BODY_OUTER = (9, 11, 17)
RIM_TOP = (150, 166, 192)
RIM_BOTTOM = (34, 41, 56)

LETTERS = {
    "blue": ((214, 241, 255), (66, 170, 255)),
    "violet": ((240, 214, 255), (160, 84, 255)),
}
CROSS_TOP = (255, 96, 80)
CROSS_BOTTOM = (196, 16, 24)
CROSS_DARK = (70, 0, 4)


def mix(a, b, t):
    t = min(max(t, 0.0), 1.0)
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def gloss_alpha(t):
    """Opacity of the highlight from its top (t = 0) to its bottom (t = 1)."""
    return GLOSS_PEAK * (1.0 - t) ** 1.6 + GLOSS_BASE


def in_u(x, y):
    """Whether (x, y) lies in the letter U."""
    dx = x - CENTRE
    if y >= U_BOWL_Y:
        r = math.hypot(dx, y - U_BOWL_Y)
        return U_INNER <= r <= U_OUTER
    side = abs(dx)
    if not U_INNER <= side <= U_OUTER:
        return False
    top = U_TOP - U_SLANT * (side - U_INNER) / (U_OUTER - U_INNER)
    return y >= top


def segment_distance(x, y, ax, ay, bx, by):
    vx, vy = bx - ax, by - ay
    t = ((x - ax) * vx + (y - ay) * vy) / (vx * vx + vy * vy)
    t = min(max(t, 0.0), 1.0)
    return math.hypot(x - ax - t * vx, y - ay - t * vy)


def shade(x, y, letter, crossed):
    """Premultiplied colour and alpha of the picture at one point."""
    r = g = b = a = 0.0

    def over(colour, alpha):
        nonlocal r, g, b, a
        keep = 1.0 - alpha
        r = colour[0] * alpha + r * keep
        g = colour[1] * alpha + g * keep
        b = colour[2] * alpha + b * keep
        a = alpha + a * keep

    d = math.hypot(x - CENTRE, y - CENTRE)
    if d <= RADIUS:
        inner = RADIUS - RIM_WIDTH
        if d >= inner:
            # The rim catches light from above.
            over(mix(RIM_TOP, RIM_BOTTOM, (y - CENTRE) / (2 * RADIUS) + 0.5), 1.0)
            if d < inner + RIM_SHADOW:
                over((0, 0, 0), 0.6)
        else:
            glow = math.hypot(x - CENTRE, y - BODY_LIGHT_Y) / BODY_REACH
            over(mix(BODY_INNER, BODY_OUTER, glow), 1.0)
            if in_u(x, y - SHADOW_DROP):
                over((0, 0, 0), 0.55)
            if in_u(x, y):
                top, bottom = LETTERS[letter]
                over(mix(top, bottom, (y - U_TOP) / (U_BOWL_Y + U_OUTER - U_TOP)), 1.0)
            gy = (y - GLOSS_Y) / GLOSS_RY
            gx = (x - CENTRE) / GLOSS_RX
            if gx * gx + gy * gy <= 1.0:
                # Strong at the top of the dome, fading out towards its middle.
                over((255, 255, 255), gloss_alpha((gy + 1.0) / 2.0))

    if crossed:
        lo, hi = CROSS_END, 1.0 - CROSS_END
        near = min(segment_distance(x, y, lo, lo, hi, hi), segment_distance(x, y, hi, lo, lo, hi))
        if near <= CROSS_HALF + CROSS_EDGE:
            over(CROSS_DARK, 1.0)
        if near <= CROSS_HALF:
            over(mix(CROSS_TOP, CROSS_BOTTOM, y), 1.0)
            if near <= CROSS_HALF * 0.35 and y < 0.5:
                over((255, 255, 255), 0.18)
    return r, g, b, a


def render(size, letter, crossed, samples):
    """RGBA rows (floats, colour not premultiplied) averaged over samples x samples points per pixel."""
    rows = []
    step = 1.0 / (size * samples)
    offsets = [(i + 0.5) * step for i in range(samples)]
    count = samples * samples
    for py in range(size):
        row = []
        for px in range(size):
            r = g = b = a = 0.0
            for oy in offsets:
                y = py / size + oy
                for ox in offsets:
                    sr, sg, sb, sa = shade(px / size + ox, y, letter, crossed)
                    r += sr
                    g += sg
                    b += sb
                    a += sa
            a /= count
            if a > 0.0:
                row.append((r / count / a, g / count / a, b / count / a, a))
            else:
                row.append((0.0, 0.0, 0.0, 0.0))
        rows.append(row)
    return rows


def to_byte(v):
    return min(max(int(round(v)), 0), 255)


def median_cut(weights, limit):
    """At most limit colours standing for the weighted colours, split at weighted medians."""
    boxes = [sorted(weights)]
    while len(boxes) < limit:
        best, best_range, best_channel = -1, 0, 0
        for i, box in enumerate(boxes):
            for c in range(3):
                spread = max(col[c] for col in box) - min(col[c] for col in box)
                if spread > best_range:
                    best, best_range, best_channel = i, spread, c
        if best < 0:
            break
        box = sorted(boxes[best], key=lambda col: (col[best_channel], col))
        total = sum(weights[col] for col in box)
        run, cut = 0, 1
        for cut in range(1, len(box)):
            run += weights[box[cut - 1]]
            if run * 2 >= total:
                break
        boxes[best:best + 1] = [box[:cut], box[cut:]]
    palette = []
    for box in boxes:
        total = sum(weights[col] for col in box)
        palette.append(tuple(to_byte(sum(col[c] * weights[col] for col in box) / total) for c in range(3)))
    return sorted(set(palette))


def write_ico(path, rows):
    """One 32 x 32 image, 256-colour palette, AND mask from half coverage."""
    size = len(rows)
    opaque = [[p[3] >= 0.5 for p in row] for row in rows]
    colours = [[tuple(to_byte(v) for v in p[:3]) for p in row] for row in rows]
    weights = {}
    for y in range(size):
        for x in range(size):
            if opaque[y][x]:
                weights[colours[y][x]] = weights.get(colours[y][x], 0) + 1
    # Entry 0 stays black: under a set mask bit the screen is kept unchanged.
    palette = [(0, 0, 0)] + median_cut(weights, 255)
    lookup = {}
    for colour in weights:
        lookup[colour] = min(
            range(1, len(palette)),
            key=lambda i: (sum((palette[i][c] - colour[c]) ** 2 for c in range(3)), i),
        )
    palette += [(0, 0, 0)] * (256 - len(palette))

    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 8, 0, size * size + size * 4, 0, 0, 256, 0)
    table = b"".join(struct.pack("<BBBB", c[2], c[1], c[0], 0) for c in palette)
    xor = bytearray()
    mask = bytearray()
    for y in reversed(range(size)):  # bitmaps are stored bottom-up
        xor += bytes(lookup[colours[y][x]] if opaque[y][x] else 0 for x in range(size))
        bits = 0
        for x in range(size):
            bits = bits << 1 | (0 if opaque[y][x] else 1)
        mask += bits.to_bytes(size // 8, "big")
        mask += bytes(-(size // 8) % 4)
    image = header + table + bytes(xor) + bytes(mask)
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", size, size, 0, 0, 1, 8, len(image), 6 + 16)
    path.write_bytes(directory + entry + image)


def write_png(path, rows):
    size = len(rows)
    raw = bytearray()
    for row in rows:
        raw.append(0)
        for r, g, b, a in row:
            raw += bytes((to_byte(r), to_byte(g), to_byte(b), to_byte(a * 255)))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    path.write_bytes(
        b"\x89PNG\r\n\x1a\n"
        + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
        + chunk(b"IDAT", zlib.compress(bytes(raw), 9))
        + chunk(b"IEND", b"")
    )


def svg():
    """The enabled badge as vector shapes on a 256-unit canvas."""
    s = 256

    def f(v):
        return f"{v * s:.2f}".rstrip("0").rstrip(".")

    def hexc(c):
        return "#" + "".join(f"{to_byte(v):02x}" for v in c)

    top, bottom = LETTERS["blue"]
    inner = RADIUS - RIM_WIDTH
    left_out, left_in = CENTRE - U_OUTER, CENTRE - U_INNER
    right_in, right_out = CENTRE + U_INNER, CENTRE + U_OUTER
    u_path = (
        f"M{f(left_out)} {f(U_TOP - U_SLANT)}L{f(left_in)} {f(U_TOP)}V{f(U_BOWL_Y)}"
        f"A{f(U_INNER)} {f(U_INNER)} 0 0 0 {f(right_in)} {f(U_BOWL_Y)}"
        f"V{f(U_TOP)}L{f(right_out)} {f(U_TOP - U_SLANT)}V{f(U_BOWL_Y)}"
        f"A{f(U_OUTER)} {f(U_OUTER)} 0 0 1 {f(left_out)} {f(U_BOWL_Y)}Z"
    )
    gloss_stops = "\n".join(
        f'      <stop offset="{t}" stop-color="#fff" stop-opacity="{gloss_alpha(t):.3f}"/>' for t in (0, 0.25, 0.5, 0.75, 1)
    )
    return f"""<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg" width="{s}" height="{s}" viewBox="0 0 {s} {s}">
  <title>Vantrel</title>
  <defs>
    <linearGradient id="rim" x1="0" y1="0" x2="0" y2="1">
      <stop offset="0" stop-color="{hexc(RIM_TOP)}"/>
      <stop offset="1" stop-color="{hexc(RIM_BOTTOM)}"/>
    </linearGradient>
    <radialGradient id="body" gradientUnits="userSpaceOnUse" cx="{f(CENTRE)}" cy="{f(BODY_LIGHT_Y)}" r="{f(BODY_REACH)}">
      <stop offset="0" stop-color="{hexc(BODY_INNER)}"/>
      <stop offset="1" stop-color="{hexc(BODY_OUTER)}"/>
    </radialGradient>
    <linearGradient id="letter" gradientUnits="userSpaceOnUse" x1="0" y1="{f(U_TOP)}" x2="0" y2="{f(U_BOWL_Y + U_OUTER)}">
      <stop offset="0" stop-color="{hexc(top)}"/>
      <stop offset="1" stop-color="{hexc(bottom)}"/>
    </linearGradient>
    <linearGradient id="gloss" gradientUnits="userSpaceOnUse" x1="0" y1="{f(GLOSS_Y - GLOSS_RY)}" x2="0" y2="{f(GLOSS_Y + GLOSS_RY)}">
{gloss_stops}
    </linearGradient>
    <clipPath id="dome">
      <circle cx="{f(CENTRE)}" cy="{f(CENTRE)}" r="{f(inner)}"/>
    </clipPath>
  </defs>
  <circle cx="{f(CENTRE)}" cy="{f(CENTRE)}" r="{f(RADIUS)}" fill="url(#rim)"/>
  <circle cx="{f(CENTRE)}" cy="{f(CENTRE)}" r="{f(inner + RIM_SHADOW / 2)}" fill="none" stroke="#000" stroke-opacity="0.6" stroke-width="{f(RIM_SHADOW)}"/>
  <circle cx="{f(CENTRE)}" cy="{f(CENTRE)}" r="{f(inner)}" fill="url(#body)"/>
  <path d="{u_path}" fill="#000" fill-opacity="0.55" transform="translate(0 {f(SHADOW_DROP)})"/>
  <path d="{u_path}" fill="url(#letter)"/>
  <ellipse cx="{f(CENTRE)}" cy="{f(GLOSS_Y)}" rx="{f(GLOSS_RX)}" ry="{f(GLOSS_RY)}" fill="url(#gloss)" clip-path="url(#dome)"/>
</svg>
"""


def samples_for(size):
    """About as many samples across as the 32-pixel icons take, and never fewer than 3 a pixel."""
    return max(3, 256 // size)


def main():
    ICON_DIR.mkdir(exist_ok=True)
    enabled = render(32, "blue", False, 8)
    write_ico(ICON_DIR / "enabled.ico", enabled)
    write_ico(ICON_DIR / "main.ico", enabled)
    write_ico(ICON_DIR / "converting.ico", render(32, "violet", False, 8))
    write_ico(ICON_DIR / "disabled.ico", render(32, "blue", True, 8))
    for size in HICOLOR_SIZES:
        write_png(ICON_DIR / f"vantrel-{size}.png", render(size, "blue", False, samples_for(size)))
    (ICON_DIR / "tray").mkdir(exist_ok=True)
    for name, (letter, crossed) in TRAY_BADGES.items():
        for size in TRAY_SIZES:
            write_png(ICON_DIR / "tray" / f"{name}-{size}.png", render(size, letter, crossed, samples_for(size)))
    (ICON_DIR / "vantrel.svg").write_text(svg(), encoding="utf-8")


if __name__ == "__main__":
    main()
