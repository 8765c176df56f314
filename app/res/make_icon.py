#!/usr/bin/env python3
"""Draws urekko.ico: the program icon, drawn anew for each size Windows shows it at.

The picture is the recorder itself: a green frame around a see-through area with a red record
dot in the middle. Every size is drawn on its own pixel grid from the same proportions (the
32-pixel picture is the reference: a one-pixel dark outline on both sides of a three-pixel
green band, a dot of radius 6.5), so the frame's edges stay sharp at 16 pixels and at 256
instead of being scaled from one size. The dot's edge is smoothed by its coverage of each
pixel.

Sizes up to 64 are 32-bit bitmaps with alpha; the 256-pixel one is PNG-compressed, as Windows
Vista and later read it. Run it after changing the drawing; it writes urekko.ico beside itself.
The release check imports it to compare the pictures in the built program with these.
"""
import os
import struct
import zlib

SIZES = (16, 20, 24, 32, 40, 48, 64, 256)
PNG_FROM = 256  # sizes from this one up are stored as PNG

GREEN = (0x20, 0xC0, 0x20, 0xFF)  # (r, g, b, a)
DARK = (0x10, 0x50, 0x10, 0xFF)
RED = (0xE0, 0x20, 0x20)
CLEAR = (0, 0, 0, 0)
SUBSAMPLES = 4  # per pixel side, for the dot's coverage


def proportions(size):
    """Outline and band widths in whole pixels, and the dot's radius, for one size."""
    unit = size / 32
    # Halves round down, so the small sizes keep room for the dot.
    outline = max(1, int(unit + 0.49))
    band = max(1, int(3 * unit + 0.49))
    return outline, band, 6.5 * unit


def dot_coverage(x, y, size, radius):
    centre = size / 2
    inside = 0
    for i in range(SUBSAMPLES):
        for j in range(SUBSAMPLES):
            px = x + (i + 0.5) / SUBSAMPLES
            py = y + (j + 0.5) / SUBSAMPLES
            inside += (px - centre) ** 2 + (py - centre) ** 2 <= radius ** 2
    return inside / SUBSAMPLES ** 2


def pixel(x, y, size):
    outline, band, radius = proportions(size)
    edge = min(x, y, size - 1 - x, size - 1 - y)
    if edge < outline or outline + band <= edge < 2 * outline + band:
        return DARK
    if edge < outline + band:
        return GREEN
    coverage = dot_coverage(x, y, size, radius)
    if coverage == 0:
        return CLEAR
    return RED + (round(255 * coverage),)


def picture(size):
    """Rows from the top, each a list of (r, g, b, a)."""
    return [[pixel(x, y, size) for x in range(size)] for y in range(size)]


def bitmap_image(size):
    rows = picture(size)
    # DIB rows run bottom-up; the height counts the colour rows and the mask rows.
    colour = b"".join(bytes((b, g, r, a)) for row in reversed(rows) for r, g, b, a in row)
    mask_row_bytes = (size + 31) // 32 * 4
    mask = b""
    for row in reversed(rows):
        bits = 0
        for x, (_, _, _, a) in enumerate(row):
            if a == 0:  # see-through where alpha is 0, for readers that ignore alpha
                bits |= 1 << (mask_row_bytes * 8 - 1 - x)
        mask += bits.to_bytes(mask_row_bytes, "big")
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(colour) + len(mask),
                         0, 0, 0, 0)
    return header + colour + mask


def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def png_image(size):
    raw = b"".join(b"\0" + bytes(c for p in row for c in p) for row in picture(size))
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", header) +
            png_chunk(b"IDAT", zlib.compress(raw, 9)) + png_chunk(b"IEND", b""))


def icon_bytes():
    images = [png_image(s) if s >= PNG_FROM else bitmap_image(s) for s in SIZES]
    directory = struct.pack("<HHH", 0, 1, len(images))
    offset = len(directory) + 16 * len(images)
    entries = b""
    for size, image in zip(SIZES, images):
        side = size if size < 256 else 0  # 0 stands for 256
        entries += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
    return directory + entries + b"".join(images)


if __name__ == "__main__":
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "urekko.ico"), "wb") as out:
        out.write(icon_bytes())
