#!/usr/bin/env python3
"""Writes the program's icon file (16, 32 and 48 pixels): the envelope on a blue disc that
VORNA.exe draws in the notification area (filter/win32/images.cpp), for the places that
need a file: Explorer, the Start menu, the installed-apps list and the setup program.
Each pixel is sampled 4 x 4 times, so the edges are smooth.
Usage: draw_icon.py <output.ico>"""
import math
import struct
import sys

SAMPLES = 4
DISC_EDGE, DISC = (20, 60, 140), (40, 100, 200)
PAPER_EDGE, PAPER = (90, 90, 90), (255, 255, 255)
FOLD = (200, 30, 30)


def segment_distance(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))


def colour_at(x, y, s):
    """The colour at a point of an s x s icon, or None outside the disc."""
    r = s / 2
    centre = math.hypot(x - r, y - r)
    if centre > r:
        return None
    left, right, top, bottom = s // 5, s - s // 5, s * 3 / 10, s * 7 / 10
    fold = 1.0 if s >= 32 else 0.5
    v = (s / 2, s / 2 + 1)
    if left <= x <= right and top <= y <= bottom:
        if (segment_distance(x, y, left, top, *v) <= fold or
                segment_distance(x, y, *v, right, top) <= fold):
            return FOLD
        edge = min(x - left, right - x, y - top, bottom - y) <= 1
        return PAPER_EDGE if edge else PAPER
    return DISC_EDGE if centre > r - 1 else DISC


def pixels(s):
    """Rows from the bottom up (as a DIB holds them), each pixel B, G, R, A."""
    rows = []
    for row in range(s - 1, -1, -1):
        line = bytearray()
        for col in range(s):
            total = [0.0, 0.0, 0.0]
            covered = 0
            for i in range(SAMPLES):
                for j in range(SAMPLES):
                    colour = colour_at(col + (i + 0.5) / SAMPLES, row + (j + 0.5) / SAMPLES, s)
                    if colour is None:
                        continue
                    covered += 1
                    for k in range(3):
                        total[k] += colour[k]
            if covered == 0:
                line += bytes(4)
                continue
            red, green, blue = (round(t / covered) for t in total)
            line += bytes((blue, green, red, round(255 * covered / SAMPLES ** 2)))
        rows.append(bytes(line))
    return b"".join(rows)


def image(s):
    header = struct.pack("<IiiHHIIiiII", 40, s, 2 * s, 1, 32, 0, 0, 0, 0, 0, 0)
    mask_row = ((s + 31) // 32) * 4  # the AND mask: all zero, the alpha channel decides
    return header + pixels(s) + bytes(mask_row * s)


def main():
    sizes = (16, 32, 48)
    images = [image(s) for s in sizes]
    out = struct.pack("<HHH", 0, 1, len(sizes))
    offset = 6 + 16 * len(sizes)
    for s, data in zip(sizes, images):
        out += struct.pack("<BBBBHHII", s, s, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    with open(sys.argv[1], "wb") as f:
        f.write(out + b"".join(images))


if __name__ == "__main__":
    main()
