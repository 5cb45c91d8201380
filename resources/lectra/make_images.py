#!/usr/bin/env python3
"""Draws the home page's button pictures as PNG files.

    make_images.py OUTPUT_FOLDER

Each picture is 44 x 44 pixels, light shapes on a clear ground for the home
page's dark bars: back, search, contents, night mode, the bookmark off and
on, and the mode button's two pictures (reflowed lines of text, a fixed
page), the latter also in the desktop's darker tone. The PNG writer is the
transfer screens' (resources/ferrylink/make_pictures.py); only the standard
library is used.
"""
import math
import os
import sys

# No byte-code beside the imported script: the checkout stays as it is.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "ferrylink"))
from make_pictures import Canvas  # noqa: E402

SIDE = 44
LIGHT = (240, 240, 240, 255)
DESKTOP = (200, 206, 214, 255)
MARK = (230, 70, 60, 255)


def ring(c, cx, cy, radius, thickness, ink, start, end):
    """The part of a circle from `start` to `end` degrees (counter-clockwise from east)."""
    for y in range(c.height):
        for x in range(c.width):
            dx, dy = x + 0.5 - cx, y + 0.5 - cy
            angle = math.degrees(math.atan2(-dy, dx)) % 360
            inside = start <= angle <= end or start <= angle + 360 <= end
            if inside and abs(math.hypot(dx, dy) - radius) <= thickness / 2:
                c.put(x, y, ink)


def back(c, ink):
    c.line(27, 10, 15, 22, 4, ink)
    c.line(15, 22, 27, 34, 4, ink)


def search(c, ink):
    ring(c, 19, 19, 9, 3, ink, 0, 360)
    c.line(26, 26, 35, 35, 4, ink)


def contents(c, ink):
    for y in (12, 21, 30):
        c.rect(9, y, 13, y + 3, ink)
        c.rect(16, y, 35, y + 3, ink)


def night(c, ink):
    """A crescent moon: a disc less a disc moved up and right."""
    for y in range(c.height):
        for x in range(c.width):
            px, py = x + 0.5, y + 0.5
            if math.hypot(px - 21, py - 23) <= 13 and math.hypot(px - 28, py - 17) > 11:
                c.put(x, y, ink)


def bookmark(c, ink, filled):
    """A ribbon with a notch cut into its foot."""
    for y in range(8, 38):
        for x in range(13, 31):
            notch = y > 29 and abs(x + 0.5 - 22) < (y - 29) * 9 / 8
            edge = x < 16 or x >= 28 or y < 11
            if not notch and (filled or edge):
                c.put(x, y, ink)
    if not filled:
        c.line(14, 37, 22, 29.5, 3, ink)
        c.line(30, 37, 22, 29.5, 3, ink)


def reflow(c, ink):
    for y, right in ((10, 35), (17, 32), (24, 35), (31, 27)):
        c.rect(9, y, right, y + 3, ink)


def fixed(c, ink):
    c.frame(11, 7, 33, 37, 3, ink)
    c.rect(16, 14, 28, 22, ink)
    c.rect(16, 26, 28, 28, ink)
    c.rect(16, 31, 25, 33, ink)


PICTURES = {
    "back.png": lambda c: back(c, LIGHT),
    "search.png": lambda c: search(c, LIGHT),
    "contents.png": lambda c: contents(c, LIGHT),
    "night.png": lambda c: night(c, LIGHT),
    "bookmark-off.png": lambda c: bookmark(c, LIGHT, False),
    "bookmark-on.png": lambda c: bookmark(c, MARK, True),
    "mode-reflow.png": lambda c: reflow(c, LIGHT),
    "mode-fixed.png": lambda c: fixed(c, LIGHT),
    "mode-reflow-desktop.png": lambda c: reflow(c, DESKTOP),
    "mode-fixed-desktop.png": lambda c: fixed(c, DESKTOP),
}


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_images.py OUTPUT_FOLDER")
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    for name, draw in PICTURES.items():
        canvas = Canvas(SIDE, SIDE)
        draw(canvas)
        path = os.path.join(folder, name)
        with open(path + ".part", "wb") as out:
            out.write(canvas.png())
        os.replace(path + ".part", path)


if __name__ == "__main__":
    main()
