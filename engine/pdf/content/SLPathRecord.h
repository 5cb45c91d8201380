// SLPathRecord, one record of a page's graphics stream: what the
// graphics-item pass of the content interpreter writes for each path
// operator, with every position in device space (after the current
// transformation matrix).
#pragma once

#include <cstdint>

struct SLPathRecord {
    enum : int32_t {
        kMove = 0,
        kLine = 1,
        kCurve = 2,
        kCurveFromCurrent = 3,  // v: the first control point is the current point
        kCurveToEnd = 4,        // y: the second control point is the end point
        kRectangle = 5,
        kClose = 6,
        kEnd = 7,  // n: the path ends without painting
        kStroke = 9,
        kFill = 10,
        kFillEvenOdd = 11,
    };

    int32_t type = kMove;
    // Move and line: one point (x, y); curves: their three or two points;
    // rectangle: x and y of the lower-left corner of the device box, its
    // width and height; others 0.
    double points[6] = {0, 0, 0, 0, 0, 0};
    double lineWidth = 0;  // stroke records
    // Stroke and fill records: red in bits 0-7, green 8-15, blue 16-23
    // (each component x 255, truncated); black without a colour space.
    int32_t color = 0;
    double strokeAlpha = 0;  // stroke records
    int32_t lineJoin = 0;    // stroke records
    int32_t lineCap = 0;     // stroke records
    int32_t flatness = 0;    // stroke records
    // Stroke records: the first three dash entries, -1 for each missing one;
    // others -1, -1, -1.
    double dash[3] = {-1, -1, -1};
};
