// The DRUX engine's page text services: anchors from the kit's character
// positions and back, the text info of a selection, the text and the
// rectangles an annotation covers in either layout, and the media object
// under a point of a fixed page.
#include <algorithm>
#include <cmath>
#include <cwchar>

#include "engines/base/CMKDocDictKeys.h"
#include "engines/drux/CMKDRUXEngine.h"
#include "engines/drux/CMKDRUXFixed.h"
#include "engines/drux/CMKDRUXFlow.h"
#include "engines/drux/CMKDRUXTextPieces.h"
#include "engines/base/CMKDocAnnotation.h"
#include "shared/CMKScreen.h"
#include "core/Text.h"
#include "drux/core/XEKIdentifiers.h"
#include "drux/pages/XEKGraphicRef.h"
#include "drux/pages/XEKGraphicUnit.h"
#include "drux/pages/XPLPage.h"
#include "drux/text/XEKText.h"
#include "drux/text/structure/XPLStructureRoot.h"
#include "foundation/Geometry2D.h"
#include "ui/View.h"

namespace {

// The reflow-position record of a character position on a fixed page.
XPLDispSourceRef DRUXEngineSourceRef(const __DK_GREFELEMPOS& position) {
    // Line takes the index of the text piece and Offset the character within it. The fixed-page
    // lookup of an annotation reads an XPLDispSourceRef the same way round, so the two mappings
    // have to stay in step.
    XPLDispSourceRef ref;
    ref.UnitID = position.UnitID;
    ref.Line = position.CodeIndex;
    ref.Offset = position.CharIndex;
    return ref;
}

// Gives null unless the annotation is a text block with both end anchors. Callers dereference
// startPos() and endPos() on the strength of this check alone.
std::shared_ptr<CMKRefContentObject> DRUXEngineRangeOf(const std::shared_ptr<CMKAnnotationObject>& annotation) {
    auto block = std::dynamic_pointer_cast<CMKAnnTextBlockObject>(annotation);
    auto range = block ? block->refObject() : nullptr;
    return range && range->startPos() && range->endPos() ? range : nullptr;
}

// Saturates instead of truncating: 4294967296 becomes 4294967295, where a plain cast would wrap to
// 0 and point at the start of the book.
uint32_t DRUXEngineIndex(uint64_t value) { return static_cast<uint32_t>(std::min<uint64_t>(value, UINT32_MAX)); }

}  // namespace

// The page's box as the fixed layout sees it under the current crops, with crops type 0 when there
// is no crops info. Without a fixed layout the box is the zero rectangle, which the rectangle code
// below turns away through its scale check.
plat::Rect CMKDRUXEngine::fixedPageBox(int64_t pageNumber) const {
    auto fixed = std::dynamic_pointer_cast<CMKDRUXFixed>(fixed_);
    if (!fixed) return plat::Rect::zero();
    handCropsTo(*fixed);
    return fixed->getPageRectByPageNumberPageNumber(cropsInfo() ? cropsInfo()->eCropsType() : 0, pageNumber);
}

// ---- Page text -----------------------------------------------------------------------------

IXEKPageDistiller* CMKDRUXEngine::distillerOf(CXPLPage* page) {
    // Null for a null page, so callers can pass the result of a hold straight in. The static_cast
    // relies on the interface id and the target type naming the same interface; change them
    // together.
    return page ? static_cast<IXEKPageDistiller*>(page->QueryInterface(kXEKIIDPageDistiller)) : nullptr;
}

bool CMKDRUXEngine::pageAllowsText(CXPLPage* page) {
    // The page hands out no text enumerator when the document's rights
    // refuse its text.
    IXEKTextEnumerator* texts = page ? page->CreateTextEnumerator() : nullptr;
    if (!texts) return false;
    // The enumerator is made only to learn whether the page grants one. Nothing is read from it,
    // so it goes back to the page at once.
    page->ReleaseTextEnumerator(texts);
    return true;
}

// Returns 0 on success, 1 when the page has no distiller, kTextRefused when the page gives no
// text, or else the distiller's own code. Both outputs are optional and are written only on
// success, so a caller must check the result before using them.
int CMKDRUXEngine::getTextBetween(CXPLPage* page, __DK_POS from, __DK_POS to, bool lineBreaks,
                                  std::vector<__DK_BOX>* boxes, plat::Str* text) {
    IXEKPageDistiller* distiller = distillerOf(page);
    if (!distiller) return 1;
    // The rights check stands before SelectText, so a refused page never has its text selected at
    // all.
    if (!pageAllowsText(page)) return kTextRefused;
    const wchar_t* chars = nullptr;
    uint32_t length = 0;
    const __DK_BOX* rects = nullptr;
    uint32_t count = 0;
    const int rc =
        distiller->SelectText(1, &chars, &length, &rects, &count, lineBreaks, false, from.x, from.y, to.x, to.y, true);
    if (rc != 0) return rc;
    // A null array counts as empty whatever count says. The boxes are copied into the caller's
    // vector, so the caller does not hold on to the distiller's array.
    if (boxes) boxes->assign(rects, rects + (rects ? count : 0));
    if (text) {
        std::u32string wide;
        // Reading ends at the first zero character even when length runs further. One wchar_t is
        // taken as one UTF-32 unit.
        for (uint32_t i = 0; chars && i < length && chars[i] != 0; ++i) wide += static_cast<char32_t>(chars[i]);
        *text = plat::str::fromUtf32(wide);
    }
    return 0;
}

// Turns two page points into the element positions at either end of the range between them, with
// the same return codes as getTextBetween. The distiller writes into locals, so start and end keep
// their old values on failure.
int CMKDRUXEngine::hitTestByLine(CXPLPage* page, __DK_POS from, __DK_POS to, __DK_GREFELEMPOS* start,
                                 __DK_GREFELEMPOS* end) {
    IXEKPageDistiller* distiller = distillerOf(page);
    if (!distiller) return 1;
    if (!pageAllowsText(page)) return kTextRefused;
    __DK_GREFELEMPOS a, b;
    const int rc = distiller->GetTextRange(&a, &b, true, from.x, from.y, to.x, to.y);
    if (rc != 0) return rc;
    if (start) *start = a;
    if (end) *end = b;
    return 0;
}

// ---- Anchors ---------------------------------------------------------------------------------

uint64_t CMKDRUXEngine::getRefElemObjIndexPage(const __DK_GREFELEMPOS& position, int64_t pageNumber) {
    // Flattens a piece and character pair into one index within the text object, the form an
    // anchor stores. getPosfromRefPosObject undoes it, so both must count characters with
    // DRUXEngineTextPieceLength. With pieces of 5, 3 and 4 characters, piece 2 and character 1
    // give 5 + 3 + 1 = 9.
    if (!doc_) return 0;
    PageHold hold(this, pageNumber);
    IXEKText* text = DRUXEngineTextOfRef(hold.page(), position.UnitID);
    if (!text) return 0;
    // A negative piece index counts as 0 and one past the end as the piece count, so the loop
    // stays within the text.
    const uint32_t pieces = std::min<uint32_t>(text->GetTextCodeCount(), static_cast<uint32_t>(std::max(position.CodeIndex, 0)));
    uint64_t index = 0;
    for (uint32_t i = 0; i < pieces; ++i) {
        __DK_TEXTCODEINFO piece;
        // A piece that cannot be read adds nothing. The reverse lookup skips such pieces too,
        // which keeps the indexes aligned.
        if (text->GetTextCode(i, &piece) == 0) index += DRUXEngineTextPieceLength(piece);
    }
    return index + static_cast<uint64_t>(std::max(position.CharIndex, 0));
}

// Finds the centre of the anchored character in page coordinates, which is what getTextBetween
// takes as an end point. All failures give the point 0, 0; there is no separate sign of failure.
__DK_POS CMKDRUXEngine::getPosfromRefPosObject(const std::shared_ptr<CMKRefPosObject>& anchor) {
    if (!doc_ || !anchor) return __DK_POS{0, 0};
    const auto number = static_cast<int64_t>(std::min<uint64_t>(anchor->nPageNumber(), INT64_MAX));
    PageHold hold(this, number);
    IXEKGraphicRef* ref = nullptr;
    IXEKText* text = DRUXEngineTextOfRef(hold.page(), static_cast<int64_t>(anchor->nRefID()), &ref);
    if (!text) return __DK_POS{0, 0};
    // The piece that holds the character: pieces that cannot be read are
    // passed over.
    const uint32_t count = text->GetTextCodeCount();
    // r is what remains of the index after the pieces passed. For index 9 and pieces of 5, 3 and 4
    // characters it goes 9, 4, 1 and stops at piece 2, since 1 is less than 4. If it never fits,
    // index ends equal to count.
    uint64_t r = anchor->nObjectElemIndex();
    uint32_t index = 0;
    for (; index < count; ++index) {
        __DK_TEXTCODEINFO piece;
        if (text->GetTextCode(index, &piece) != 0) continue;
        const uint32_t length = DRUXEngineTextPieceLength(piece);
        if (r < length) break;
        r -= length;
    }
    // That piece, or the nearest earlier one that can be read.
    __DK_TEXTCODEINFO piece;
    bool found = false;
    // The count is widened to a signed type before 1 is taken off, so a text without pieces starts
    // at -1 and the loop does not run. When index equals count, the search starts at the last
    // piece and the mismatch below selects its last character.
    for (int64_t i = std::min<int64_t>(index, static_cast<int64_t>(count) - 1); i >= 0 && !found; --i) {
        if (text->GetTextCode(static_cast<uint32_t>(i), &piece) != 0) continue;
        found = true;
        // A character past the piece read (an anchor of another version of
        // the book, or the piece fallen back to) is its last character.
        if (static_cast<uint32_t>(i) != index) r = UINT64_MAX;
    }
    if (!found) return __DK_POS{0, 0};
    const uint32_t n = DRUXEngineTextPieceLength(piece);
    // Brings the marker UINT64_MAX, or an index too large for the piece, down to the last
    // character. The test for n keeps n - 1 from wrapping on an empty piece.
    if (n > 0) r = std::min<uint64_t>(r, n - 1);
    const __DK_BOX& box = piece.Box;
    double x = 0;
    // An empty piece or a single character has no inner edges to use, so the middle of the whole
    // box serves.
    if (n == 0 || (r == 0 && n == 1)) {
        x = box.x0 + std::fabs(box.x1 - box.x0) / 2;
    } else if (r == 0) {
        x = (box.x0 + DRUXEngineRightEdge(piece, n, 0)) / 2;
    } else {
        const auto c = static_cast<uint32_t>(r);
        // A character lies between the right edge of the one before it and its own. With a box
        // starting at 10 and right edges at 16 and 24, character 0 is centred at 13 and character
        // 1 at 20.
        x = (DRUXEngineRightEdge(piece, n, c - 1) + DRUXEngineRightEdge(piece, n, c)) / 2;
    }
    __DK_POS point{x, box.y0 + std::fabs(box.y1 - box.y0) / 2};
    // The edges and the box are in the text's own space, so the matrix is applied last, to the
    // finished point.
    if (const __DK_MATRIX* matrix = ref->GetCTM()) TransformDKPos(*matrix, point);
    return point;
}

// ---- Text info -------------------------------------------------------------------------------

std::shared_ptr<CMKPageTextObject> CMKDRUXEngine::getTextInfofromElemPos(const __DK_GREFELEMPOS& start,
                                                                         const __DK_GREFELEMPOS& end,
                                                                         int64_t pageNumber, double scale,
                                                                         __DK_POS startPoint, __DK_POS endPoint,
                                                                         plat::Rect rcOriginal, bool isAll) {
    // Builds the record of a selection: two anchors that each carry a fixed-page place and a
    // reflow place, then the text and its rectangles. The double anchors are what let
    // getContentTextforAnnObject and the rectangle code work in either layout.
    PageHold hold(this, pageNumber);
    CXPLPage* page = hold.page();
    if (!page || !distillerOf(page)) return nullptr;
    const bool structured = structure_ && !structure_->IsEmpty();
    const auto kitPage = static_cast<int32_t>(std::clamp<int64_t>(pageNumber, 0, INT32_MAX));

    __DK_FLOWPOSITION from(0, 0);
    if (structured) {
        const XPLDispSourceRef element = DRUXEngineSourceRef(start);
        // The reflow start is that of the element, or of the page when the whole page is selected
        // or the element has none. If that fails too it is 0, 0. Resetting before each fallback
        // keeps out anything a failed call may have written.
        if (isAll || structure_->GetObjectPosition(kitPage, &element, &from) != 0) {
            from = __DK_FLOWPOSITION(0, 0);
            if (structure_->GetPagePosition(kitPage, &from) != 0) from = __DK_FLOWPOSITION(0, 0);
        }
    }
    auto range = std::make_shared<CMKRefContentObject>();
    range->setStartPos(std::make_shared<CMKRefPosObject>(static_cast<uint64_t>(start.UnitID), pageNumber,
                                                         getRefElemObjIndexPage(start, pageNumber), from.nParaIndex,
                                                         from.nElemIndex));

    __DK_FLOWPOSITION to(0, 0);
    if (structured) {
        // A whole-page selection ends where the next page starts: in a book of 10 pages, page 9
        // takes the start of page 10. The last page has no next one, so it goes by its end element
        // like an ordinary selection.
        if (isAll && pageNumber <= static_cast<int64_t>(nTotalPageNumber()) - 1) {
            if (structure_->GetPagePosition(kitPage + 1, &to) != 0) to = __DK_FLOWPOSITION(0, 0);
        } else {
            const XPLDispSourceRef element = DRUXEngineSourceRef(end);
            if (structure_->GetObjectPosition(kitPage, &element, &to) != 0) {
                to = __DK_FLOWPOSITION(0, 0);
                // When the end element has no reflow position, the end point on the page is looked
                // up instead.
                if (structure_->GetPagePointPosition(kitPage, endPoint.x, endPoint.y, &to) != 0)
                    to = __DK_FLOWPOSITION(0, 0);
            }
        }
    }
    auto info = std::make_shared<CMKPageTextObject>();
    range->setEndPos(std::make_shared<CMKRefPosObject>(static_cast<uint64_t>(end.UnitID), pageNumber,
                                                       getRefElemObjIndexPage(end, pageNumber), to.nParaIndex,
                                                       to.nElemIndex));
    // The range is set before the text is read, so a page that refuses its text still yields an
    // info with anchors, only without content or rectangles.
    info->setRefContent(range);

    std::vector<__DK_BOX> boxes;
    plat::Str text;
    if (getTextBetween(page, startPoint, endPoint, true, &boxes, &text) == 0) {
        // A scale that is zero, negative, infinite or not a number counts as 1, as it divides
        // every coordinate below.
        const double k = scale > 0 && std::isfinite(scale) ? scale : 1;
        std::vector<plat::Rect> ordered;
        for (const __DK_BOX& box : boxes) {
            // Moves the box to the origin of rcOriginal, then scales it. A box from x 110 to 150
            // with origin 10 and scale 2 gives x 50 and width 20.
            const plat::Rect rect((box.x0 - rcOriginal.origin.x) / k, (box.y0 - rcOriginal.origin.y) / k,
                                  (box.x1 - box.x0) / k, (box.y1 - box.y0) / k);
            // Keeps the rectangles sorted by their top edge: tops 30, 10, 20 come out as 10, 20,
            // 30. One whose top equals that of an earlier one is placed before it.
            auto at = std::find_if(ordered.begin(), ordered.end(),
                                   [&](const plat::Rect& other) { return other.origin.y >= rect.origin.y; });
            ordered.insert(at, rect);
        }
        // With no boxes the array is left unset, so a reader of the info has to expect none.
        if (!ordered.empty()) {
            auto rects = plat::Array::make();
            for (const plat::Rect& rect : ordered) rects->push(rect);
            info->setTextRectArray(rects);
        }
        info->setStrContent(text);
    }
    return info;
}

// Joins two selections in the order given: the texts follow each other with no separator, and the
// range runs from the start of the first to the end of the second. A missing side leaves its
// anchor null, and DRUXEngineRangeOf rejects such a range. Rectangles are not carried over.
std::shared_ptr<CMKPageTextObject> CMKDRUXEngine::mergeTextInfoWithTextInfo(
    const std::shared_ptr<CMKPageTextObject>& first, const std::shared_ptr<CMKPageTextObject>& second) {
    auto merged = std::make_shared<CMKPageTextObject>();
    plat::Str text;
    if (first) text += first->strContent();
    if (second) text += second->strContent();
    merged->setStrContent(text);
    auto a = first ? std::dynamic_pointer_cast<CMKRefContentObject>(first->refContent()) : nullptr;
    auto b = second ? std::dynamic_pointer_cast<CMKRefContentObject>(second->refContent()) : nullptr;
    auto range = std::make_shared<CMKRefContentObject>();
    range->setStartPos(a ? a->startPos() : nullptr);
    range->setEndPos(b ? b->endPos() : nullptr);
    merged->setRefContent(range);
    return merged;
}

// ---- Covered text ----------------------------------------------------------------------------

std::shared_ptr<CMKPageTextObject> CMKDRUXEngine::getContentTextforAnnObject(
    const std::shared_ptr<CMKAnnotationObject>& annotation) {
    if (!doc_ || !annotation) return nullptr;
    // The fixed layout reads the text from the pages through the anchors' page places; otherwise
    // it comes from the book's structure through their paragraph and element indexes.
    if (getCurrentStrategy() == kStrategyFixed) return getContentOfAnnObject(annotation);
    auto range = DRUXEngineRangeOf(annotation);
    if (!range || !structure_) return nullptr;
    const __DK_FLOWPOSITION from(DRUXEngineIndex(range->startPos()->nParaIndex()),
                                 DRUXEngineIndex(range->startPos()->nParaElemIndex()));
    // The end anchor names the last element covered, while the range asked for ends one past it:
    // elements 3 to 7 of a paragraph are requested as 3 to 8.
    const __DK_FLOWPOSITION to(DRUXEngineIndex(range->endPos()->nParaIndex()),
                               DRUXEngineIndex(range->endPos()->nParaElemIndex() + 1));
    wchar_t* text = nullptr;
    int32_t length = 0;
    const int rc = structure_->GetText(&from, &to, &text, &length);
    std::shared_ptr<CMKPageTextObject> info;
    // A structure that refuses text access (51) gives no text.
    if (rc == 0 && text) {
        info = std::make_shared<CMKPageTextObject>();
        info->setRefContent(range);
        // Text that cannot be converted becomes an empty string, so the caller still gets an info
        // with its range.
        info->setStrContent(CMKDocEngineBuilder::WCharArrayToNSString(text).value_or(plat::Str()));
    }
    // Released by the structure that handed it out, whatever the return code, and only after the
    // string above has been made from it.
    if (text) structure_->FreeText(text);
    return info;
}

std::shared_ptr<CMKPageTextObject> CMKDRUXEngine::getContentOfAnnObject(
    const std::shared_ptr<CMKAnnotationObject>& annotation) {
    if (!doc_ || !annotation) return nullptr;
    auto range = DRUXEngineRangeOf(annotation);
    if (!range) return nullptr;
    const auto p = static_cast<int64_t>(std::min<uint64_t>(range->startPos()->nPageNumber(), INT64_MAX));
    const auto q = static_cast<int64_t>(std::min<uint64_t>(range->endPos()->nPageNumber(), INT64_MAX));
    auto makeInfo = [&](const plat::Str& text) {
        auto info = std::make_shared<CMKPageTextObject>();
        info->setRefContent(range);
        info->setStrContent(text);
        return info;
    };
    // On a single page one selection between the two anchor points is enough. It is read without
    // line breaks, unlike the two parts of a range over several pages.
    if (p == q) {
        const __DK_POS a = getPosfromRefPosObject(range->startPos()), b = getPosfromRefPosObject(range->endPos());
        PageHold hold(this, p);
        plat::Str text;
        if (!hold.page() || getTextBetween(hold.page(), a, b, false, nullptr, &text) != 0) return nullptr;
        return makeInfo(text);
    }
    // Only the two end pages are read: from the start anchor to the first
    // page's far corner, and from the last page's corner to the end anchor.
    std::optional<plat::Str> text;
    {
        const plat::Rect box = fixedPageBox(p);
        const __DK_POS a = getPosfromRefPosObject(range->startPos());
        PageHold hold(this, p);
        // A page that cannot be held or has no distiller ends the whole call, whereas a failed
        // selection only loses its own part.
        if (!hold.page() || !distillerOf(hold.page())) return nullptr;
        plat::Str part;
        if (getTextBetween(hold.page(), a, __DK_POS{box.origin.x + box.size.width, box.origin.y + box.size.height},
                           true, nullptr, &part) == 0)
            text = part;
    }
    {
        const plat::Rect box = fixedPageBox(q);
        const __DK_POS b = getPosfromRefPosObject(range->endPos());
        PageHold hold(this, q);
        if (!hold.page() || !distillerOf(hold.page())) return nullptr;
        plat::Str part;
        // If the first page gave nothing, the text of the last page stands alone.
        if (getTextBetween(hold.page(), __DK_POS{box.origin.x, box.origin.y}, b, true, nullptr, &part) == 0)
            text = text.value_or(plat::Str()) + part;
    }
    return text ? makeInfo(*text) : nullptr;
}

// ---- Rectangles --------------------------------------------------------------------------------

std::shared_ptr<plat::Array> CMKDRUXEngine::getRectsfromRefContentDocPageViewPageDataToView(
    const std::shared_ptr<CMKRefContentObject>& range, const std::shared_ptr<plat::View>& pageView,
    const PageData& pageData, const std::shared_ptr<plat::View>& view) {
    // The rectangles a range covers on the page shown, in the coordinates of view, or of the page
    // view when either view is missing. Null means they could not be determined; an empty array
    // means nothing here is covered.
    auto* page = dynamic_cast<CMKDRUXDocPageData*>(pageData.get());
    if (!page || !range || !range->startPos() || !range->endPos()) return nullptr;
    double s = CMKMainScreenScale();
    // Written as a negated comparison so that a scale that is not a number also becomes 1.
    if (!(s > 1)) s = 1;
    auto convert = [&](plat::Rect rect) {
        return pageView && view ? pageView->convertRectToView(rect, view.get()) : rect;
    };

    if (getCurrentStrategy() == kStrategyFlow) {
        auto flow = std::dynamic_pointer_cast<CMKDRUXFlow>(flow_);
        if (!flow) return nullptr;
        const __DK_FLOWPOSITION pageStart = page->renderResult().posStart, pageEnd = page->renderResult().posEnd;
        const uint32_t startPara = DRUXEngineIndex(range->startPos()->nParaIndex());
        const uint32_t startElem = DRUXEngineIndex(range->startPos()->nParaElemIndex());
        const uint32_t endPara = DRUXEngineIndex(range->endPos()->nParaIndex());
        const uint32_t endElem = DRUXEngineIndex(range->endPos()->nParaElemIndex());
        // The start is the later of the range's and the page's. For a page starting at paragraph
        // 5, element 10, a range from 5, 3 starts at 5, 10, while one from 6, 2 keeps its own
        // start.
        __DK_FLOWPOSITION from = pageStart;
        if (startPara > pageStart.nParaIndex) from = __DK_FLOWPOSITION(startPara, startElem);
        else if (startPara == pageStart.nParaIndex)
            from = __DK_FLOWPOSITION(startPara, std::max(startElem, pageStart.nElemIndex));
        // The end is the earlier of the two, with 1 added to include the last element. For a page
        // ending at 8, 20, a range to 8, 12 ends at 8, 13 and one to 8, 20 stays at the page end.
        // The sum is widened to 64 bits for earlier paragraphs; in the page's last paragraph the
        // comparison already rules out overflow.
        __DK_FLOWPOSITION to = pageEnd;
        if (endPara < pageEnd.nParaIndex) to = __DK_FLOWPOSITION(endPara, DRUXEngineIndex(uint64_t(endElem) + 1));
        else if (endPara == pageEnd.nParaIndex && endElem < pageEnd.nElemIndex)
            to = __DK_FLOWPOSITION(endPara, endElem + 1);
        auto rects = plat::Array::make();
        for (const __DK_BOX& box : flow->rangeBoxesOnPage(*page, from, to)) {
            // Boxes without width would show nothing and are left out. The others are divided by
            // the screen scale: at scale 2, x 100 to 140 becomes x 50 and width 20.
            if (box.x1 - box.x0 == 0) continue;
            rects->push(convert(plat::Rect(box.x0 / s, box.y0 / s, (box.x1 - box.x0) / s, (box.y1 - box.y0) / s)));
        }
        return rects;
    }

    const int64_t n = page->nPageNumber();
    const plat::Rect box = fixedPageBox(n);
    // The page view's frame, or the page data's view rectangle without one.
    const plat::Size frame = pageView ? pageView->frame().size : page->rcPage().size;
    // Page units per view unit, taken from the tighter side: a 600 by 800 page in a 300 by 400
    // frame gives 2. A missing page box gives 0, and the next line drops zero, infinite and
    // undefined results before anything is divided by f.
    const double f = std::min(box.size.width / frame.width, box.size.height / frame.height);
    if (!(f > 0) || !std::isfinite(f)) return nullptr;
    const auto p = static_cast<int64_t>(std::min<uint64_t>(range->startPos()->nPageNumber(), INT64_MAX));
    const auto q = static_cast<int64_t>(std::min<uint64_t>(range->endPos()->nPageNumber(), INT64_MAX));
    // A page between the two anchors' pages is covered from corner to
    // corner (an anchor's centre is a point of its own page only); a page
    // outside them not at all.
    if (n < std::min(p, q) || n > std::max(p, q)) return plat::Array::make();
    // The corners are the default and an anchor replaces one only on its own page. For a range
    // from page 4 to 6, page 4 runs from the start anchor to the far corner, page 5 from corner to
    // corner and page 6 from the near corner to the end anchor.
    __DK_POS from{box.origin.x, box.origin.y}, to{box.origin.x + box.size.width, box.origin.y + box.size.height};
    if (p == q) {
        from = getPosfromRefPosObject(range->startPos());
        to = getPosfromRefPosObject(range->endPos());
    } else if (p == n) {
        from = getPosfromRefPosObject(range->startPos());
    } else if (q == n) {
        to = getPosfromRefPosObject(range->endPos());
    }
    PageHold hold(this, n);
    if (!hold.page() || !distillerOf(hold.page())) return nullptr;
    std::vector<__DK_BOX> boxes;
    if (getTextBetween(hold.page(), from, to, true, &boxes, nullptr) != 0) return nullptr;
    auto rects = plat::Array::make();
    // The page box's origin comes off before scaling, since a cropped page need not begin at 0, 0.
    // With origin 10 and f 2, a box at x 110 lands at 50.
    for (const __DK_BOX& b : boxes)
        rects->push(convert(plat::Rect((b.x0 - box.origin.x) / f, (b.y0 - box.origin.y) / f, (b.x1 - b.x0) / f,
                                       (b.y1 - b.y0) / f)));
    return rects;
}

bool CMKDRUXEngine::getRectfromAnnWithPageDataToRcValue(const std::shared_ptr<CMKAnnotationObject>& annotation,
                                                        const PageData& pageData, plat::Rect* rect) {
    // Answered by the reflow layout alone, whichever layout is current; without one the result is
    // false and rect is left untouched.
    auto flow = std::dynamic_pointer_cast<CMKDRUXFlow>(flow_);
    return flow && flow->getRectfromAnnWithPageDataToRcValue(annotation, pageData, rect);
}

std::shared_ptr<CMKAnnotationObjects> CMKDRUXEngine::getAnnObjectsfromPageNumberWithViewRect(int64_t pageNumber,
                                                                                              plat::Rect) {
    // The page number alone selects the annotations; the view rectangle plays no part.
    return annotation_ ? annotation_->getAnnObjectsfromPageNumber(pageNumber) : nullptr;
}

// ---- Media under a point -----------------------------------------------------------------------

std::shared_ptr<plat::Dict> CMKDRUXEngine::hitTestObjectByPos(const PageData& pageData, plat::Point point) {
    if (!pageData) return nullptr;
    const int64_t n = pageData->nPageNumber();
    PageHold hold(this, n);
    if (!hold.page()) return nullptr;
    // The point arrives in view coordinates and is converted with the page data's rectangle,
    // because the page's hit test works in its own coordinates.
    const plat::Point q = deviceToLogicalPointWithViewRectAndPageNumber(point, pageData->rcPage(), n);
    IXEKGraphicRef* ref = hold.page()->HitTestGraphicRef(q.x, q.y, false);
    IXEKGraphicUnit* unit = ref ? ref->GetGraphicUnit() : nullptr;
    // Each step passes null on, so the one test of base covers a point that hits nothing, a
    // reference without a unit and a unit without this interface.
    auto* base = unit ? static_cast<IXEKBaseUnit*>(unit->QueryInterface(kXEKIIDBaseUnit)) : nullptr;
    if (!base) return nullptr;
    const int32_t type = base->GetUnitType();
    if (type != kXPLUnitAudio && type != kXPLUnitVideo) return nullptr;
    auto hit = plat::Dict::make();
    // The dictionary's type is 1 for audio and 2 for video; other kinds of unit have already
    // returned null.
    hit->set(kCMKHitType, static_cast<int64_t>(type == kXPLUnitAudio ? 1 : 2));
    hit->set(kCMKHitID, base->GetID());
    return hit;
}

// Unlike hitTestObjectByPos this accepts a reference of any kind. The box is returned as the
// reference gives it, not converted back to the view, and the null rectangle says that nothing was
// hit.
plat::Rect CMKDRUXEngine::hitTestObjectBoxByPos(const PageData& pageData, plat::Point point) {
    if (!pageData) return plat::Rect::null();
    const int64_t n = pageData->nPageNumber();
    PageHold hold(this, n);
    if (!hold.page()) return plat::Rect::null();
    const plat::Point q = deviceToLogicalPointWithViewRectAndPageNumber(point, pageData->rcPage(), n);
    IXEKGraphicRef* ref = hold.page()->HitTestGraphicRef(q.x, q.y, false);
    const __DK_BOX* box = ref ? ref->GetRefBoundary() : nullptr;
    if (!box) return plat::Rect::null();
    // Taking absolute values keeps width and height from being negative when a boundary's corners
    // are swapped; the origin stays at x0, y0.
    return plat::Rect(box->x0, box->y0, std::fabs(box->x1 - box->x0), std::fabs(box->y1 - box->y0));
}
