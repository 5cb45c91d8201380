// CMKPDFSelectPage: turns touches on a PDF page into text selections (the
// word under a finger, the text between two points, the whole page), one
// object per request over the open document. The page's text is not read
// yet, so every request answers nil and leaves its points as they are.
#pragma once

#include <cstdint>
#include <memory>

#include "Scene/CMKPageObject.h"
#include "core/Geometry.h"

class IDPKDoc;

class CMKPDFSelectPage {
public:
    // initWithFile: the document is not owned.
    explicit CMKPDFSelectPage(IDPKDoc* document) : document_(document) {}

    IDPKDoc* document() const { return document_; }

    // The text between two page points (in: page space; out: view space).
    std::shared_ptr<CMKPageTextObject> hitTestByLinePageRectCurrentViewRectScaleToPointStartToPointEnd(
        int64_t pageNumber, plat::Rect pageRect, plat::Rect viewRect, double scale, plat::Point* start,
        plat::Point* end);
    // The whole page's text.
    std::shared_ptr<CMKPageTextObject> getSelectAllPageRectCurrentViewRectScaleFromPointToPointStartToPointEnd(
        int64_t pageNumber, plat::Rect pageRect, plat::Rect viewRect, double scale, plat::Point touch,
        plat::Point* start, plat::Point* end);
    // The word at a page point.
    std::shared_ptr<CMKPageTextObject> getWordByPointFixedPageRectCurrentViewRectScaleFromPointToPointStartToPointEnd(
        int64_t pageNumber, plat::Rect pageRect, plat::Rect viewRect, double scale, plat::Point touch,
        plat::Point* start, plat::Point* end);

private:
    IDPKDoc* document_;
};
