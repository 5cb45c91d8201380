#!/usr/bin/python3
"""Prints the pdfgen description of the benchmarks' text page: 40 lines of
two standard fonts over a letter page. With an angle in degrees (the first
argument), the lines are turned by it about the page's middle."""
import math
import sys

lines = []
for i in range(40):
    font = "/F%d" % (1 + i % 2)
    lines.append("BT %s 11 Tf 56 %d Td (Line %d: the quick brown fox jumps over the lazy dog, 0123456789.) Tj ET"
                 % (font, 740 - i * 17, i + 1))
content = " ".join(lines)
if len(sys.argv) > 1:
    turn = math.radians(float(sys.argv[1]))
    c, s = math.cos(turn), math.sin(turn)
    matrix = "%.6f %.6f %.6f %.6f %.3f %.3f cm" % (c, s, -s, c, 306 - 306 * c + 396 * s, 396 - 306 * s - 396 * c)
    content = "q " + matrix + " " + content + " Q"
print("header 1.7")
print("obj 1 0 << /Type /Catalog /Pages 2 0 R >>")
print("obj 2 0 << /Type /Pages /Kids [3 0 R] /Count 1 >>")
print("obj 3 0 << /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 5 0 R /F2 6 0 R >> >> "
      "/Contents 4 0 R >>")
print("stream 4 0 << /Filter /FlateDecode >> | flate | " + content)
print("obj 5 0 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>")
print("obj 6 0 << /Type /Font /Subtype /Type1 /BaseFont /Times-Roman >>")
print("trailer /Root 1 0 R")
print("xref table")
print("startxref")
