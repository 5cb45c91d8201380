// The DRUX engine's reading positions: the position dictionary of a page
// or a fraction of the book, going to a stored position in either layout,
// the reflow start of a page, and the point on its fixed page where an
// annotation made in the reflow layout lies.
#include <algorithm>
#include <cmath>

#include "engines/base/CMKDocDictKeys.h"
#include "engines/drux/CMKDRUXEngine.h"
#include "engines/drux/CMKDRUXFlow.h"
#include "engines/drux/CMKDRUXTextPieces.h"
#include "drux/reflow/XPLDispPiece.h"
#include "drux/text/structure/XPLStructureRoot.h"
#include "foundation/Geometry2D.h"

namespace {

CMKDRUXDocPageData* DRUXPositionsPageData(const CMKDocEngine::PageData& pageData) {
    return dynamic_cast<CMKDRUXDocPageData*>(pageData.get());
}

// A reflow index of a position dictionary: the number's value within the
// 32 bits of a position (a negative one or one that is not a number is 0).
uint32_t DRUXPositionsIndex(const plat::Value& value) {
    const double number = value.toDouble();
    if (!(number > 0)) return 0;
    return number >= static_cast<double>(UINT32_MAX) ? UINT32_MAX : static_cast<uint32_t>(number);
}

// What a layout changes in a page data, kept to put back when it fails.
struct DRUXPositionsPlace {
    explicit DRUXPositionsPlace(const CMKDRUXDocPageData& page)
        : number(page.nPageNumber()), start(page.posStart()), end(page.posEnd()), result(page.renderResult()) {}
    void restore(CMKDRUXDocPageData& page) const {
        page.setNPageNumber(number);
        page.setPosStart(start);
        page.setPosEnd(end);
        page.setRenderResult(result);
    }
    int64_t number;
    __DK_FLOWPOSITION start, end;
    __DK_FLOWRENDERRESULT result;
};

}  // namespace

// ---- Position dictionaries -------------------------------------------------------------------

bool CMKDRUXEngine::getPosfromPercentToPos(double fraction, const std::shared_ptr<plat::Dict>& position) {
    if (nTotalPageNumber() == 0 || !position) return false;
    if (currentFixed()) position->set(kCMKPosTotalNumber, static_cast<int64_t>(nTotalPageNumber()));
    return CMKDocEngine::getPosfromPercentToPos(fraction, position);
}

bool CMKDRUXEngine::getPositionfromDataToPosition(const PageData& pageData,
                                                  const std::shared_ptr<plat::Dict>& position) {
    if (nTotalPageNumber() == 0 || !pageData || !position) return false;
    if (currentFixed()) position->set(kCMKPosTotalNumber, static_cast<int64_t>(nTotalPageNumber()));
    __DK_FLOWPOSITION start;
    if (CMKDRUXDocPageData* page = DRUXPositionsPageData(pageData)) start = page->posStart();
    position->set(kCMKPosPara, static_cast<int64_t>(start.nParaIndex));
    position->set(kCMKPosElem, static_cast<int64_t>(start.nElemIndex));
    // The base writes "flowScale", "percent", "page" and "catalogInfo".
    return CMKDocEngine::getPositionfromDataToPosition(pageData, position);
}

// ---- Going to a position ---------------------------------------------------------------------

void CMKDRUXEngine::gotoPositionWithPosition(const PageData& pageData, const std::shared_ptr<plat::Dict>& position) {
    if (!position || nTotalPageNumber() == 0 || !pageData) return;
    const bool hasPage = position->has(kCMKPosPage);
    const int64_t number = position->get(kCMKPosPage).toInt(0);
    auto flow = std::dynamic_pointer_cast<CMKDRUXFlow>(flow_);
    CMKDRUXDocPageData* page = DRUXPositionsPageData(pageData);
    if (!flow || currentStrategy_ != flow_ || !page) {
        // The fixed layout shows the page itself (its same-page step answers
        // the page data as it is).
        pageData->setNPageNumber(number);
        if (currentStrategy_) currentStrategy_->getDocPageDatafromWithAction(pageData, 2);
        return;
    }
    const DRUXPositionsPlace before(*page);
    page->setNPageNumber(number);

    // A point of a fixed page (a table-of-contents destination).
    if (position->has(kCMKPosXPos) && position->has(kCMKPosYPos)) {
        const plat::Point point{position->get(kCMKPosXPos).toDouble(), position->get(kCMKPosYPos).toDouble()};
        if (!flow->getPageImageByPointWithPoint(pageData, point) || page->renderResult().nRowCount == 0)
            before.restore(*page);
        return;
    }

    // A reflow position. One that the fixed layout wrote beside its page
    // (the reflow start a page data kept from the last reflowed page shown)
    // may lie on another fixed page: the page it names wins then.
    bool byPosition = position->has(kCMKPosPara) && position->has(kCMKPosElem);
    const __DK_FLOWPOSITION start(DRUXPositionsIndex(position->get(kCMKPosPara)),
                                  DRUXPositionsIndex(position->get(kCMKPosElem)));
    if (byPosition && hasPage && number >= 1) {
        const int64_t holder = flow->getPageNumberFromReflowPos(start);
        if (holder >= 1 && holder != number) byPosition = false;
    }
    PageData laidOut;
    if (byPosition) {
        page->setPosStart(start);
        laidOut = flow->getDocPageDatafromWithAction(pageData, 2);
    } else {
        laidOut = flow->getDocPageDatafromWithAction(pageData, 3);
    }
    CMKDRUXDocPageData* result = DRUXPositionsPageData(laidOut);
    if (!result || result->renderResult().nRowCount == 0) {
        // The page cannot be laid out (or holds nothing, as a position past
        // the book's end, say of a bookmark of another version of the book,
        // gives): the page data shows what it showed.
        before.restore(*page);
        return;
    }
    page->setNPageNumber(result->nPageNumber());
    page->setPosStart(result->posStart());
    page->setPosEnd(result->posEnd());
    page->setRenderResult(result->renderResult());
    // Gone to by page: the dictionary learns where that is.
    if (!byPosition) CMKDocEngine::getPositionfromDataToPosition(pageData, position);
}

int64_t CMKDRUXEngine::getReflowParaIndex(const PageData& pageData) {
    CMKDRUXDocPageData* page = DRUXPositionsPageData(pageData);
    if (!page || !structure_ || structure_->IsEmpty()) return 0;
    return page->posStart().nParaIndex;
}

int64_t CMKDRUXEngine::getReflowElemIndex(const PageData& pageData) {
    CMKDRUXDocPageData* page = DRUXPositionsPageData(pageData);
    if (!page || !structure_ || structure_->IsEmpty()) return 0;
    return page->posStart().nElemIndex;
}

// ---- A reflow position on its fixed page -------------------------------------------------------

bool CMKDRUXEngine::getPointfromAnnWithPageDataToPageNumberToPoint(
    const std::shared_ptr<CMKAnnotationObject>& annotation, const PageData&, int64_t* pageNumber, plat::Point* point) {
    // Notes and bookmarks carry a reflow position.
    auto anchored = std::dynamic_pointer_cast<CMKAnnSimpleTextObject>(annotation);
    if (!structure_ || structure_->IsEmpty() || !anchored) return false;
    const __DK_FLOWPOSITION position(static_cast<uint32_t>(std::min<uint64_t>(anchored->nParaIndex(), UINT32_MAX)),
                                     static_cast<uint32_t>(std::min<uint64_t>(anchored->nElemIndex(), UINT32_MAX)));
    // The fixed page and the character the structure shows there.
    int32_t fixedPage = 0;
    XPLDispSourceRef element;
    if (structure_->GetPositionUnit(&position, &fixedPage, &element, nullptr) != 0) return false;
    if (pageNumber) *pageNumber = fixedPage;

    PageHold hold(this, fixedPage);
    CXPLPage* page = hold.page();
    if (!page || !distillerOf(page)) return false;
    IXEKGraphicRef* ref = nullptr;
    IXEKText* text = DRUXEngineTextOfRef(page, element.UnitID, &ref);
    if (!text) return false;
    // The element's piece, or the nearest earlier one that can be read.
    const uint32_t count = text->GetTextCodeCount();
    const auto wanted = static_cast<uint32_t>(std::max(element.Line, 0));
    __DK_TEXTCODEINFO piece;
    bool found = false;
    bool replaced = false;
    for (int64_t i = std::min<int64_t>(wanted, static_cast<int64_t>(count) - 1); i >= 0 && !found; --i) {
        if (text->GetTextCode(static_cast<uint32_t>(i), &piece) != 0) continue;
        found = true;
        replaced = static_cast<uint32_t>(i) != wanted;
    }
    if (!found) return false;
    // A character past the piece read (the character that joins two lines,
    // or the piece fallen back to) is its last character.
    const uint32_t length = DRUXEngineTextPieceLength(piece);
    uint32_t c = replaced ? UINT32_MAX : static_cast<uint32_t>(std::max(element.Offset, 0));
    if (length > 0) c = std::min(c, length - 1);
    else c = 0;
    // The left edge of the character at the top of its piece.
    __DK_POS at{c > 0 ? DRUXEngineRightEdge(piece, length, c - 1) : piece.Box.x0, piece.Box.y0};
    if (const __DK_MATRIX* matrix = ref->GetCTM()) TransformDKPos(*matrix, at);
    if (point) *point = plat::Point{at.x, at.y};
    return true;
}
