#!/usr/bin/env python3
"""Draws the transfer screens' six pictures as PNG files.

    make_pictures.py OUTPUT_FOLDER

The running state shows a computer, a Wi-Fi sign and a tablet in colour; the
failed state the same shapes in grey with the Wi-Fi sign crossed out. The
sizes are fixed, because the screen lays its pictures out by their own size:
the computer 96 x 72, the Wi-Fi sign 44 x 36, the tablet 72 x 96 points.
Only the standard library is used (zlib for the PNG data).
"""
import math
import os
import struct
import sys
import zlib

SIZES = {"Computer": (96, 72), "WifiLogo": (44, 36), "iPad": (72, 96)}


class Canvas:
    def __init__(self, width, height):
        self.width, self.height = width, height
        self.pixels = [[(0, 0, 0, 0)] * width for _ in range(height)]

    def put(self, x, y, colour):
        if 0 <= x < self.width and 0 <= y < self.height:
            self.pixels[y][x] = colour

    def rect(self, x0, y0, x1, y1, colour):
        for y in range(max(0, y0), min(self.height, y1)):
            for x in range(max(0, x0), min(self.width, x1)):
                self.pixels[y][x] = colour

    def frame(self, x0, y0, x1, y1, width, colour):
        self.rect(x0, y0, x1, y0 + width, colour)
        self.rect(x0, y1 - width, x1, y1, colour)
        self.rect(x0, y0, x0 + width, y1, colour)
        self.rect(x1 - width, y0, x1, y1, colour)

    def arc(self, cx, cy, radius, thickness, colour):
        for y in range(self.height):
            for x in range(self.width):
                dx, dy = x + 0.5 - cx, y + 0.5 - cy
                if dy > 0:
                    continue
                angle = math.degrees(math.atan2(-dy, dx))
                if 45 <= angle <= 135 and abs(math.hypot(dx, dy) - radius) <= thickness / 2:
                    self.pixels[y][x] = colour

    def line(self, x0, y0, x1, y1, thickness, colour):
        steps = int(max(abs(x1 - x0), abs(y1 - y0)) * 2) + 1
        for i in range(steps + 1):
            t = i / steps
            x, y = x0 + (x1 - x0) * t, y0 + (y1 - y0) * t
            r = thickness / 2
            for yy in range(int(y - r), int(y + r) + 1):
                for xx in range(int(x - r), int(x + r) + 1):
                    if (xx + 0.5 - x) ** 2 + (yy + 0.5 - y) ** 2 <= r * r:
                        self.put(xx, yy, colour)

    def png(self):
        rows = b"".join(b"\x00" + b"".join(bytes(p) for p in row) for row in self.pixels)

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 6, 0, 0, 0)
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


def draw(kind, running):
    width, height = SIZES[kind]
    canvas = Canvas(width, height)
    body = (52, 112, 190, 255) if running else (150, 150, 150, 255)
    screen = (214, 232, 250, 255) if running else (225, 225, 225, 255)
    if kind == "Computer":
        canvas.rect(4, 2, 92, 56, body)
        canvas.rect(9, 7, 87, 51, screen)
        canvas.rect(40, 56, 56, 64, body)
        canvas.rect(24, 64, 72, 70, body)
    elif kind == "iPad":
        canvas.rect(6, 2, 66, 94, body)
        canvas.rect(11, 9, 61, 82, screen)
        canvas.rect(33, 86, 39, 91, screen)
    else:
        wave = (40, 160, 80, 255) if running else (150, 150, 150, 255)
        cx, cy = 22, 33
        canvas.rect(cx - 3, cy - 6, cx + 3, cy, wave)
        for radius in (12, 21, 30):
            canvas.arc(cx, cy, radius, 4, wave)
        if not running:
            canvas.line(8, 6, 36, 32, 4, (200, 40, 30, 255))
    return canvas.png()


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_pictures.py OUTPUT_FOLDER")
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    for state, running in (("Success", True), ("Failed", False)):
        for kind in SIZES:
            path = os.path.join(folder, "Wifi%s%s.png" % (state, kind))
            data = draw(kind, running)
            with open(path + ".part", "wb") as out:
                out.write(data)
            os.replace(path + ".part", path)


if __name__ == "__main__":
    main()
