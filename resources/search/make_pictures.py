#!/usr/bin/env python3
"""Draws the search screen's and the settings lists' pictures as PNG files.

    make_pictures.py BUNDLE_FOLDER IMAGES_FOLDER

BUNDLE_FOLDER receives the nine pictures of "SearchResources": the strip
behind the search bar, the disclosure chevron (9 x 13) and check mark
(13 x 13), the list area, the title strip, the middle and bottom of the
catalogue background, the colour-wheel body and the brown navigation
button (53 x 31). IMAGES_FOLDER, the application bundle's Images folder,
receives the three the factory takes from the main bundle: the white back
button's ground (50 x 30), the general settings bar (320 x 46) and its list
ground. The strips and grounds are stretched by the screens beyond caps of
10 points, so they are drawn small. The PNG writer is the transfer screens'
(resources/ferrylink/make_pictures.py); only the standard library is used.
"""
import os
import sys

# No byte-code beside the imported script: the checkout stays as it is.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "ferrylink"))
from make_pictures import Canvas  # noqa: E402

BROWN = (122, 83, 45, 255)
PAPER = (249, 245, 240, 255)
LINEN = (238, 230, 219, 255)
TAN = (214, 196, 172, 255)
EDGE = (176, 148, 125, 255)


def ground(width, height, fill, edge=None, bands=None):
    c = Canvas(width, height)
    c.rect(0, 0, width, height, fill)
    if bands:
        for y in range(0, height, 4):
            c.rect(0, y, width, y + 1, bands)
    if edge:
        c.rect(0, height - 1, width, height, edge)
    return c


def chevron():
    c = Canvas(9, 13)
    c.line(1.5, 1.5, 7, 6.5, 2, BROWN)
    c.line(7, 6.5, 1.5, 11.5, 2, BROWN)
    return c


def check_mark():
    c = Canvas(13, 13)
    c.line(1.5, 7, 5, 10.5, 2, BROWN)
    c.line(5, 10.5, 11.5, 2, 2, BROWN)
    return c


def button(width, height, fill, edge):
    c = Canvas(width, height)
    c.rect(2, 0, width - 2, height, fill)
    c.rect(0, 2, width, height - 2, fill)
    c.rect(1, 1, width - 1, height - 1, fill)
    c.frame(1, 1, width - 1, height - 1, 1, edge)
    return c


SEARCH_PICTURES = {
    "BookView_NaviagtionView": lambda: ground(32, 44, TAN, EDGE),
    "BookView_AccessoryView": chevron,
    "BookView_CheckMark": check_mark,
    "BookView_TableViewBackground": lambda: ground(32, 32, LINEN, bands=(232, 223, 211, 255)),
    "BookView_SettingTop": lambda: ground(32, 45, TAN, EDGE),
    "BookView_SettingMiddle": lambda: ground(32, 32, LINEN),
    "BookView_SettingsBottom": lambda: ground(32, 45, LINEN, EDGE),
    "BookView_ColorWheelBackground": lambda: ground(32, 32, PAPER),
    "BookView_NavigationButton": lambda: button(53, 31, (232, 214, 190, 255), BROWN),
}

MAIN_PICTURES = {
    "CloseBtn": lambda: button(50, 30, (150, 120, 92, 255), (96, 70, 46, 255)),
    "BigNavigationBar": lambda: ground(320, 46, TAN, EDGE),
    "BookshelfTableViewBackground": lambda: ground(32, 32, LINEN, bands=(232, 223, 211, 255)),
}


def write(folder, pictures):
    os.makedirs(folder, exist_ok=True)
    for name, draw in pictures.items():
        with open(os.path.join(folder, name + ".png"), "wb") as out:
            out.write(draw().png())


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: make_pictures.py BUNDLE_FOLDER IMAGES_FOLDER")
    write(sys.argv[1], SEARCH_PICTURES)
    write(sys.argv[2], MAIN_PICTURES)


if __name__ == "__main__":
    main()
