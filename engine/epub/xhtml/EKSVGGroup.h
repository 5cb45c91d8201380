// The records of an SVG drawing as the chapter parser's tag actions build
// it: the drawing with its view and background box, its shapes as typed
// path points, its images and its text elements.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "epub/css/StyleValues.h"
#include "foundation/DKTypes.h"

struct EKImageRef;

// Types of path point.
enum : int32_t {
    kEKPointCurve = 0,      // a further point of a curve: second control point or end point
    kEKPointMove = 1,
    kEKPointLine = 3,
    kEKPointQuadControl = 4,
    kEKPointCubicControl = 5,
    kEKPointClose = 7,      // x: 1.0 for a polygon, 0.0 for a polyline and a path's close
    kEKPointRect = 8,       // corner; the next point holds width and height
    kEKPointEllipse = 9,    // centre; then semi-major axis and eccentricity; then rotation in x
};

struct EKPathPoint {
    int32_t type = 0;
    double x = 0.0;
    double y = 0.0;
};

struct EKSVGShape {
    int64_t reserved = 0;
    bool stroke = false;
    EKColor strokeColor = kEKUnsetOpaqueColor;
    bool fill = false;
    EKColor fillColor = kEKUnsetOpaqueColor;
    int32_t one = 1;
    std::vector<EKPathPoint> points;
    void* reserved2 = nullptr;
};

// A text element of a drawing: its characters set from (x, y), the start
// of the baseline, in user units.
struct EKSVGText {
    double x = 0.0;
    double y = 0.0;
    double fontSize = 16.0;  // user units
    EKColor fill = EKColor{kEKColorRGB, 255, 0, 0, 0};
    bool filled = true;
    std::wstring text;
};

// Alignments of preserveAspectRatio.
enum : int32_t {
    kEKAlignNone = 0,
    kEKAlignMin = 1,
    kEKAlignMid = 2,
    kEKAlignMax = 3,
};

struct EKSVGView {
    __DK_BOX viewBox{};
    int32_t alignX = kEKAlignNone;
    int32_t alignY = kEKAlignNone;
    bool slice = false;
};

struct EKSVGGroup {
    EKSVGGroup();
    ~EKSVGGroup();
    EKSVGGroup(const EKSVGGroup&) = delete;
    EKSVGGroup& operator=(const EKSVGGroup&) = delete;

    double x = 0.0;
    double y = 0.0;
    EKLength width;
    EKLength height;
    std::unique_ptr<EKSVGView> view;
    std::unique_ptr<__DK_BOX> background;
    void* reserved[4] = {};
    std::vector<std::unique_ptr<EKSVGShape>> shapes;
    std::vector<std::unique_ptr<EKImageRef>> images;
    std::vector<EKSVGText> texts;
};
