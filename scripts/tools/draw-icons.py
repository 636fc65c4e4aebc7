#!/usr/bin/env python3
"""Draws the tray images and the program icons as .ico files into
apps/resources/: a white arrow, up (upload) or down (download), over a
tray-like shape in green (idle), red (busy) or yellow (initial), 16 x 16 with a
transparent background, and the 48 x 48 PNG that the Linux desktop entries
show. Run it again after changing the drawing; the .ico
files are kept in the tree."""
import os
import struct
import zlib

COLOURS = {"idle": (0x20, 0xA0, 0x30), "busy": (0xD0, 0x20, 0x20), "initial": (0xE8, 0xC0, 0x10)}
OUTLINE = (0x20, 0x20, 0x20)
WHITE = (0xFF, 0xFF, 0xFF)


def tray(pixels, colour):
    # A shallow open box: floor rows 12-14, walls at both ends from row 9.
    for y in range(9, 15):
        for x in range(1, 15):
            wall = x in (1, 2, 13, 14)
            floor = y >= 12
            if wall or floor:
                pixels[y][x] = colour
    for x in range(1, 15):
        pixels[15][x] = OUTLINE
    for y in range(8, 16):
        pixels[y][0] = OUTLINE
        pixels[y][15] = OUTLINE
    for x in (0, 1, 2, 13, 14, 15):
        pixels[8][x] = OUTLINE
    for y in range(9, 12):
        pixels[y][3] = OUTLINE
        pixels[y][12] = OUTLINE
    for x in range(3, 13):
        pixels[11][x] = OUTLINE if pixels[11][x] is None else pixels[11][x]


def arrow(pixels, up):
    # Shaft columns 6-9, head a triangle five rows tall; outlined in dark.
    shape = set()
    head_rows = range(0, 5) if up else range(7, 12)
    shaft_rows = range(5, 12) if up else range(0, 7)
    for i, y in enumerate(head_rows):
        half = i if up else 4 - i
        for x in range(7 - half, 9 + half):
            shape.add((x, y))
    for y in shaft_rows:
        for x in range(6, 10):
            shape.add((x, y))
    for (x, y) in shape:
        for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
            n = (x + dx, y + dy)
            if n not in shape and 0 <= n[0] < 16 and 0 <= n[1] < 16:
                pixels[n[1]][n[0]] = OUTLINE
    for (x, y) in shape:
        pixels[y][x] = WHITE


def image(colour, up):
    pixels = [[None] * 16 for _ in range(16)]
    tray(pixels, colour)
    arrow(pixels, up)
    return pixels


def scaled(pixels, factor):
    size = len(pixels) * factor
    return [[pixels[y // factor][x // factor] for x in range(size)] for y in range(size)]


def icon_entry(pixels):
    size = len(pixels)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    colour = b""
    for y in reversed(range(size)):
        for x in range(size):
            p = pixels[y][x]
            colour += bytes((0, 0, 0, 0)) if p is None else bytes((p[2], p[1], p[0], 0xFF))
    row_bytes = ((size + 31) // 32) * 4
    mask = b""
    for y in reversed(range(size)):
        bits = 0
        for x in range(size):
            if pixels[y][x] is None:
                bits |= 1 << (row_bytes * 8 - 1 - x)
        mask += bits.to_bytes(row_bytes, "big")
    return header + colour + mask


def write_icon(path, images):
    data = [icon_entry(p) for p in images]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for p, d in zip(images, data):
        size = len(p)
        out += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(d), offset)
        offset += len(d)
    with open(path, "wb") as f:
        f.write(out + b"".join(data))


def write_png(path, pixels):
    size = len(pixels)
    raw = b"".join(b"\0" + b"".join(bytes((0, 0, 0, 0)) if p is None else bytes(p) + b"\xff" for p in row)
                   for row in pixels)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "apps", "resources")
    for direction, up in (("up", True), ("down", False)):
        for index, state in enumerate(("idle", "busy", "initial")):
            write_icon(os.path.join(folder, f"tray_{direction}_{index}.ico"), [image(COLOURS[state], up)])
    write_icon(os.path.join(folder, "program.ico"),
               [image(COLOURS["idle"], True), scaled(image(COLOURS["idle"], True), 2)])
    write_icon(os.path.join(folder, "logwindow.ico"),
               [image(COLOURS["initial"], False), scaled(image(COLOURS["initial"], False), 2)])
    write_png(os.path.join(folder, "zofa-sentrel.png"), scaled(image(COLOURS["idle"], True), 3))


if __name__ == "__main__":
    main()
