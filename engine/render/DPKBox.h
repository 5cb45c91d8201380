// The box and position records that cross the page-rendering interfaces:
// the render request and the pages and documents of the kits that draw
// through it. A box is left, top, right, bottom in page units with top the
// larger y. They live in the back end so that a kit's records never have to
// be reached from below.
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
