#!/usr/bin/env python3
"""Draws the tool's icons (res/icon<id>_<size>.png): an air handling unit, a casing with a fan,
on a rounded square. Standard library only; the output is the same on every run."""
import math
import os
import struct
import sys
import zlib

SIZES = (16, 32)
# id: (background, casing/fan colour, accent)
ICONS = {
    128: ((0x1F, 0x5F, 0xA8), (0xFF, 0xFF, 0xFF), (0xF2, 0xB1, 0x34)),
    132: ((0x17, 0x7E, 0x74), (0xFF, 0xFF, 0xFF), (0xF2, 0xB1, 0x34)),
    133: ((0x17, 0x7E, 0x74), (0xFF, 0xFF, 0xFF), (0xF2, 0xB1, 0x34)),
}
SUPERSAMPLE = 4


def rounded_square(x, y, r):
    """Inside the unit square with corners of radius r."""
    cx = min(max(x, r), 1 - r)
    cy = min(max(y, r), 1 - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r and 0 <= x <= 1 and 0 <= y <= 1


def shade(x, y, colours):
    """The colour (r, g, b, a) at a point of the unit square."""
    background, fg, accent = colours
    if not rounded_square(x, y, 0.18):
        return (0, 0, 0, 0)
    # The casing: a frame from 0.14 to 0.86 across, 0.24 to 0.76 down.
    left, right, top, bottom, line = 0.12, 0.88, 0.24, 0.78, 0.07
    in_casing = left <= x <= right and top <= y <= bottom
    in_hollow = left + line <= x <= right - line and top + line <= y <= bottom - line
    if in_casing and not in_hollow:
        return fg + (255,)
    # The fan in the casing's right half: a ring and three blades.
    fx, fy, fr = 0.62, 0.51, 0.17
    d = math.hypot(x - fx, y - fy)
    if fr - 0.05 <= d <= fr:
        return fg + (255,)
    if d < fr - 0.05:
        angle = math.atan2(y - fy, x - fx)
        if math.cos(3 * angle) > 0.35 or d < 0.035:
            return accent + (255,)
    # The coil: three bars in the left half.
    for bx in (0.24, 0.31, 0.38):
        if bx - 0.022 <= x <= bx + 0.022 and top + line + 0.04 <= y <= bottom - line - 0.04:
            return fg + (255,)
    return background + (255,)


def render(size, colours):
    rows = []
    n = SUPERSAMPLE
    for py in range(size):
        row = bytearray([0])
        for px in range(size):
            acc = [0, 0, 0, 0]
            for sy in range(n):
                for sx in range(n):
                    r, g, b, a = shade((px + (sx + 0.5) / n) / size, (py + (sy + 0.5) / n) / size, colours)
                    acc[0] += r * a
                    acc[1] += g * a
                    acc[2] += b * a
                    acc[3] += a
            alpha = acc[3] / (n * n)
            if acc[3]:
                row += bytes((round(acc[0] / acc[3]), round(acc[1] / acc[3]), round(acc[2] / acc[3]), round(alpha)))
            else:
                row += bytes((0, 0, 0, 0))
        rows.append(bytes(row))
    return b"".join(rows)


def png(size, pixels):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(pixels, 9)) + chunk(b"IEND", b"")


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "res")
    for icon, colours in ICONS.items():
        for size in SIZES:
            with open(os.path.join(out, f"icon{icon}_{size}.png"), "wb") as f:
                f.write(png(size, render(size, colours)))


if __name__ == "__main__":
    main()
