// The box and position records that cross the PDF kit's interfaces: a box
// is left, top, right, bottom in page units with top the larger y.
#pragma once

struct DPKBox {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
};

struct DPKPos {
    double x = 0;
    double y = 0;
};
