// CMKPDFSelectPage: turns touches on a PDF page into text selections (the
// word under a finger, the text between two points, the whole page), one
// object per request over the open document. Every method takes the page
// number, the page rectangle R (page space, y upwards), the view rectangle
// and the scale s (page units per view point); a page point (x, y) shows at
// ((x − R.x) / s, (R.y + R.height − y) / s). Answers hold the selected
// rectangles in view space (textRectArray) and in page space (srcRectArray,
// top edge first, negative height) and the selected text; nil when nothing
// is selected.
#pragma once

#include <cstdint>
#include <memory>

#include "annotations/CMKPageObject.h"
#include "core/Geometry.h"

class IDPKDoc;

class CMKPDFSelectPage {
public:
    // initWithFile: the document is not owned.
    explicit CMKPDFSelectPage(IDPKDoc* document) : document_(document) {}

    IDPKDoc* document() const { return document_; }

    // The text between two page points (in: page space; out: view space).
    std::shared_ptr<CMKPageTextObject> hitTestByLine(int64_t pageNumber, plat::Rect pageRect, plat::Rect viewRect,
                                                     double scale, plat::Point* start, plat::Point* end);
    // The whole page's text.
    std::shared_ptr<CMKPageTextObject> getSelectAll(int64_t pageNumber, plat::Rect pageRect, plat::Rect viewRect,
                                                    double scale, plat::Point touch, plat::Point* start,
                                                    plat::Point* end);
    // The word at a page point.
    std::shared_ptr<CMKPageTextObject> getWordByPointFixed(int64_t pageNumber, plat::Rect pageRect, plat::Rect viewRect,
                                                           double scale, plat::Point touch, plat::Point* start,
                                                           plat::Point* end);

    // The overlap of the closed intervals [a, b] and [c, d] in whole units:
    // (b − a + 1) + (d − c + 1) − (max(b, d) − min(a, c) + 1), or 0.
    static double intersectline(double a, double b, double c, double d);

private:
    IDPKDoc* document_;
};
