// Text selection on PDF pages: nothing is selected until the pages' text
// can be read.
#include "Scene/DocEngine/PDF/CMKPDFSelectPage.h"

// Answers the selection requests with nullptr without reading page number, rectangles, scale or
// points, which is why the parameters have no names. The start and end pointers are not
// dereferenced here.
std::shared_ptr<CMKPageTextObject> CMKPDFSelectPage::hitTestByLinePageRectCurrentViewRectScaleToPointStartToPointEnd(
    int64_t, plat::Rect, plat::Rect, double, plat::Point*, plat::Point*) {
    return nullptr;
}

// Callers must test the result before they use start and end, which still hold whatever the caller
// put there.
std::shared_ptr<CMKPageTextObject>
CMKPDFSelectPage::getSelectAllPageRectCurrentViewRectScaleFromPointToPointStartToPointEnd(int64_t, plat::Rect,
                                                                                         plat::Rect, double,
                                                                                         plat::Point, plat::Point*,
                                                                                         plat::Point*) {
    return nullptr;
}

// The touch point is ignored too, so no point of the page finds a word.
std::shared_ptr<CMKPageTextObject>
CMKPDFSelectPage::getWordByPointFixedPageRectCurrentViewRectScaleFromPointToPointStartToPointEnd(
    int64_t, plat::Rect, plat::Rect, double, plat::Point, plat::Point*, plat::Point*) {
    return nullptr;
}
