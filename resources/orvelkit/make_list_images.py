#!/usr/bin/env python3
"""Draws the pictures of the annotation list.

    make_list_images.py OUTPUT_FOLDER

Writes the kinds' row pictures, each 29 x 25 on a clear ground, which the
list tints with the annotation's colour: "remarkSmall", a note: a pale
yellow sheet with a folded corner and three brown lines; "TextAnnotation",
the text kinds: a white card with three grey lines of text; and
"FreelineAnnotation", a pencil stroke: a white card with a dark wavy
stroke. Also "BookView_NavigationButton", the list's title bar button: a
53 x 31 light brown rounded tab with a darker rim. Edges are smoothed by
4 x 4 supersampling (make_selection_images.png). Only the standard library
is used.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_selection_images import png  # noqa: E402

WIDTH, HEIGHT = 29, 25
CLEAR = (0, 0, 0, 0.0)


def inside_round_rect(x, y, left, top, right, bottom, radius):
    if not (left <= x <= right and top <= y <= bottom):
        return False
    cx = min(max(x, left + radius), right - radius)
    cy = min(max(y, top + radius), bottom - radius)
    return math.hypot(x - cx, y - cy) <= radius


def card(x, y, fill):
    """A card of the picture with a one-pixel grey rim, or None outside."""
    if not inside_round_rect(x, y, 2, 1, 27, 24, 2):
        return None
    if not inside_round_rect(x, y, 3, 2, 26, 23, 1.5):
        return (150, 150, 150, 1.0)
    return fill


def note(x, y):
    # The folded corner at the top right.
    if x + (HEIGHT - y) > 43 and x > 20 and y < 9:
        return (225, 200, 120, 1.0) if x + (HEIGHT - y) < 45 else CLEAR
    ground = card(x, y, (255, 240, 160, 1.0))
    if ground is None:
        return CLEAR
    for line in (8, 12.5, 17):
        if line <= y < line + 1.5 and 7 <= x <= 22:
            return (122, 83, 45, 1.0)
    return ground


def text(x, y):
    ground = card(x, y, (255, 255, 255, 1.0))
    if ground is None:
        return CLEAR
    for line, end in ((6, 23), (10.5, 23), (15, 17)):
        if line <= y < line + 2 and 6 <= x <= end:
            return (110, 110, 110, 1.0)
    return ground


def freeline(x, y):
    ground = card(x, y, (255, 255, 255, 1.0))
    if ground is None:
        return CLEAR
    if 6 <= x <= 23 and abs(y - (12.5 + 4 * math.sin((x - 6) / 17 * 2 * math.pi))) < 1.2:
        return (40, 40, 40, 1.0)
    return ground


def button(x, y):
    if not inside_round_rect(x, y, 0, 0, 53, 31, 5):
        return CLEAR
    if not inside_round_rect(x, y, 1, 1, 52, 30, 4):
        return (150, 110, 70, 1.0)
    return (232, 214, 190, 1.0)


def main():
    if len(sys.argv) != 2:
        sys.stderr.write("usage: make_list_images.py OUTPUT_FOLDER\n")
        return 2
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    for name, width, height, pixel in (("remarkSmall", WIDTH, HEIGHT, note), ("TextAnnotation", WIDTH, HEIGHT, text),
                                       ("FreelineAnnotation", WIDTH, HEIGHT, freeline),
                                       ("BookView_NavigationButton", 53, 31, button)):
        path = os.path.join(folder, name + ".png")
        with open(path + ".part", "wb") as out:
            out.write(png(width, height, pixel))
        os.replace(path + ".part", path)
    return 0


if __name__ == "__main__":
    sys.exit(main())
