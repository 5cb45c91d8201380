// The readers of SVG geometry text that the SVG tag actions use: the points
// of polylines and polygons, path data, and preserveAspectRatio.
#pragma once

#include <vector>

#include "epub/xhtml/EKSVGGroup.h"

// Pairs of a points attribute: "," ends the x number, a blank or the end ends
// the pair; a pair counts only when its y part holds a digit, and a pair
// without a comma has x 0.
struct EKPointPair {
    double x = 0.0;
    double y = 0.0;
};
std::vector<EKPointPair> ReadSVGPoints(const wchar_t* text);

// The points of path data: move, line, horizontal and vertical line, cubic
// and smooth cubic, quadratic and smooth quadratic curves and close, each in
// absolute and relative form. Other commands (arcs among them) add nothing;
// numbers left over after a command's last complete group are dropped.
// Exponents belong to their number ("1e2" is 100), and after a close the
// current point is the start of the closed figure.
std::vector<EKPathPoint> ReadSVGPathData(const wchar_t* text);

// Reads preserveAspectRatio into the view's alignments and slice flag: "none"
// gives 0, 0; "xMidYMid slice" gives 2, 2 and slice.
void ReadAspectRatio(const wchar_t* text, EKSVGView& view);
