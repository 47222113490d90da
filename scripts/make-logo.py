#!/usr/bin/env python3
"""Draws the start-up logo (resources/logo.png): a teal badge with an orange disc holding a white
triangle, and the word "Tavix" in a blocky type. Standard library only, so anyone can redraw it."""

import struct
import sys
import zlib

WIDTH, HEIGHT = 256, 128
TEAL = (30, 136, 168, 255)
ORANGE = (240, 138, 36, 255)
WHITE = (255, 255, 255, 255)
CLEAR = (0, 0, 0, 0)

# 5 x 7 glyphs, one string per row.
GLYPHS = {
    "T": ["11111", "00100", "00100", "00100", "00100", "00100", "00100"],
    "a": ["00000", "00000", "01110", "00001", "01111", "10001", "01111"],
    "v": ["00000", "00000", "10001", "10001", "10001", "01010", "00100"],
    "i": ["00100", "00000", "01100", "00100", "00100", "00100", "01110"],
    "x": ["00000", "00000", "10001", "01010", "00100", "01010", "10001"],
}


def inside_badge(x, y, radius=20):
    cx = min(max(x, radius), WIDTH - 1 - radius)
    cy = min(max(y, radius), HEIGHT - 1 - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius


def inside_triangle(x, y, cx, cy, r):
    # Points right, like a play mark.
    left, top, bottom, tip = cx - r * 0.5, cy - r * 0.8, cy + r * 0.8, cx + r * 0.9
    if x < left or x > tip:
        return False
    half = (tip - x) / (tip - left) * (bottom - top) / 2
    return abs(y - cy) <= half


def text_pixel(x, y, text="Tavix", left=140, top=54, scale=3, gap=3):
    if y < top or y >= top + 7 * scale:
        return False
    column = x - left
    if column < 0:
        return False
    glyph_span = 5 * scale + gap
    index = column // glyph_span
    if index >= len(text):
        return False
    gx = (column % glyph_span) // scale
    if gx >= 5:
        return False
    return GLYPHS[text[index]][(y - top) // scale][gx] == "1"


def pixel(x, y):
    if not inside_badge(x, y):
        return CLEAR
    cx, cy, r = 72, 64, 44
    if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
        return WHITE if inside_triangle(x, y, cx, cy, 26) else ORANGE
    return WHITE if text_pixel(x, y) else TEAL


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def main(path):
    rows = bytearray()
    for y in range(HEIGHT):
        rows.append(0)
        for x in range(WIDTH):
            rows.extend(pixel(x, y))
    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", WIDTH, HEIGHT, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(rows), 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as out:
        out.write(png)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "resources/logo.png")
