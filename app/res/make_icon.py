#!/usr/bin/env python3
"""Draws urekko.ico: one 32 x 32 image, 32 bits per pixel with alpha.

The picture is the recorder itself: a green frame around a see-through area with a red
record dot in the middle. Run it from this folder after changing the drawing.
"""
import struct

SIZE = 32
GREEN = (0x20, 0xC0, 0x20, 0xFF)  # (r, g, b, a)
DARK = (0x10, 0x50, 0x10, 0xFF)
RED = (0xE0, 0x20, 0x20, 0xFF)
CLEAR = (0, 0, 0, 0)


def pixel(x, y):
    # Frame: three pixels wide, with a one-pixel dark outline so it shows on light and dark.
    edge = min(x, y, SIZE - 1 - x, SIZE - 1 - y)
    if edge == 0 or edge == 4:
        return DARK
    if 1 <= edge <= 3:
        return GREEN
    # Record dot: radius 6.5 around the centre.
    cx = cy = (SIZE - 1) / 2
    if (x - cx) ** 2 + (y - cy) ** 2 <= 6.5 ** 2:
        return RED
    return CLEAR


def icon_bytes():
    rows = []
    for y in reversed(range(SIZE)):  # DIB rows run bottom-up
        rows.append(b"".join(bytes((b, g, r, a)) for r, g, b, a in (pixel(x, y) for x in range(SIZE))))
    xor = b"".join(rows)
    and_mask = b"\0" * (SIZE * SIZE // 8)  # alpha decides; every mask row is 4 bytes already
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 32, 0, len(xor) + len(and_mask),
                         0, 0, 0, 0)
    image = header + xor + and_mask
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 0, 0, 1, 32, len(image), 6 + 16)
    return directory + entry + image


if __name__ == "__main__":
    with open("urekko.ico", "wb") as out:
        out.write(icon_bytes())
