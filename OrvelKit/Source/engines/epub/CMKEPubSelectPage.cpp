// Text selection on laid-out EPUB pages: the word under a finger is the run
// of one kind of characters (letters and digits, or other letters) on the
// pressed line around the pressed character, the whole page runs from its
// first character to its last, and every selection ends in the page's own
// text between two points.
#include "engines/epub/CMKEPubSelectPage.h"

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cwctype>
#include <limits>
#include <locale.h>
#include <vector>

#include "support/CMKSegmentor.h"
#include "engines/base/CMKDocEngineBuilder.h"
#include "core/Text.h"
#include "epub/book/EPKBook.h"
#include "epub/book/EKLinkTarget.h"
#include "epub/book/EPKChapter.h"
#include "epub/layout/EKPageItem.h"
#include "epub/layout/IEPKLayoutEnumerator.h"
#include "epub/render/EPKPage.h"

namespace {

// A press this far (view points) beside a character's box still counts as
// on it. It is measured in view points, so that on a page of millimetres it
// stays well below a character's width: a reach of 1.5 millimetres would
// put the press on a neighbour, often the blank after the word.
constexpr double kEPubSelectTolerance = 1.5;

// Punctuation as the C library classifies it, under a fixed UTF-8 locale so
// that the answer does not depend on the user's.
bool EPubSelectClassifiedPunct(char32_t c) {
    static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    return utf8 && iswpunct_l(static_cast<wint_t>(c), utf8) != 0;
}

// Millimetres a view point, or 0 when the rectangles give none.
double EPubSelectScale(const plat::Rect& pageRect, const plat::Rect& viewRect) {
    if (!(viewRect.size.width > 0) || !(viewRect.size.height > 0)) return 0;
    const double s = std::min(pageRect.size.width / viewRect.size.width, pageRect.size.height / viewRect.size.height);
    return std::isfinite(s) && s > 0 ? s : 0;
}

plat::Point EPubSelectToView(const plat::Rect& r, double s, plat::Point p) {
    return {(p.x - r.origin.x) / s, (p.y - r.origin.y) / s};
}

plat::Point EPubSelectToPage(const plat::Rect& r, double s, plat::Point p) {
    return {p.x * s + r.origin.x, p.y * s + r.origin.y};
}

// A chapter's page, given back to the chapter when the holder goes.
class EPubSelectPageHold {
public:
    EPubSelectPageHold(IEPKBook* book, int64_t chapter, int64_t page) {
        if (!book || chapter < 1 || chapter > std::numeric_limits<int32_t>::max() || page < 1 ||
            page > std::numeric_limits<int32_t>::max())
            return;
        chapter_ = book->GetChapter(static_cast<int32_t>(chapter));
        __EKPAGELOCATION location;
        if (chapter_) page_ = chapter_->GetPageByNumber(static_cast<int32_t>(page), &location);
    }
    ~EPubSelectPageHold() {
        if (page_) chapter_->ReleasePage(page_);
    }
    EPubSelectPageHold(const EPubSelectPageHold&) = delete;
    EPubSelectPageHold& operator=(const EPubSelectPageHold&) = delete;
    IEPKPage* page() const { return page_; }

private:
    IEPKChapter* chapter_ = nullptr;
    IEPKPage* page_ = nullptr;
};

// Every text run of the page in layout order (the enumerator released).
template <typename Visit>
bool EPubSelectEachRun(IEPKPage* page, Visit visit) {
    IEPKLayoutEnumerator* walk = page->CreateLayoutEnumerators();
    if (!walk) return false;
    while (walk->Next()) {
        EKPageItem item;
        walk->GetCurrent(&item);
        if (item.kind != kEKPageItemText || !item.data) continue;
        const auto& run = *static_cast<const EKTextItem*>(item.data);
        if (run.count > 0 && run.text && run.boxes) visit(run);
    }
    page->ReleaseLayoutEnumerators(walk);
    return true;
}

std::shared_ptr<FixedTextInfo> EPubSelectInfo(const EKTextItem& run, int32_t i) {
    const double* b = run.boxes.get() + 4 * static_cast<size_t>(i);
    auto info = std::make_shared<FixedTextInfo>();
    info->setWChar(static_cast<char32_t>(run.text[i]));
    info->setDLeft(b[0]);
    info->setDTop(b[1]);
    info->setDRight(b[2]);
    info->setDBottom(b[3]);
    return info;
}

plat::Point EPubSelectCentre(const FixedTextInfo& c) {
    return {c.dLeft() + (c.dRight() - c.dLeft()) / 2, c.dTop() + (c.dBottom() - c.dTop()) / 2};
}

}  // namespace

std::shared_ptr<CMKPageTextObject> CMKEPubSelectPage::getTextInfo(IEPKPage* page, plat::Rect pageRect, double scale,
                                                                  plat::Point start, plat::Point end) {
    if (!page || !(scale > 0)) return nullptr;
    const __DK_BOX* rects = nullptr;
    const wchar_t* text = nullptr;
    uint32_t count = 0, length = 0;
    if (page->GetTextBetweenPoints(&rects, &count, &text, &length, 0, 1, start.x, start.y, end.x, end.y) != 0)
        return nullptr;
    // A selection of nothing is no selection.
    if ((!rects || count == 0) && (!text || length == 0)) return nullptr;
    auto textRects = plat::Array::make();
    for (uint32_t i = 0; rects && i < count; ++i) {
        const __DK_BOX& b = rects[i];
        textRects->push(plat::Rect((b.x0 - pageRect.origin.x) / scale, (b.y0 - pageRect.origin.y) / scale,
                                   (b.x1 - b.x0) / scale, (b.y1 - b.y0) / scale));
    }
    auto selection = std::make_shared<CMKPageTextObject>();
    selection->setTextRectArray(textRects);
    if (text && length > 0) {
        if (auto content = CMKDocEngineBuilder::WCharArrayToNSString(text)) selection->setStrContent(*content);
    }
    return selection;
}

CMKEPubSelectPage::Link CMKEPubSelectPage::getLinkPageRectCurrentViewRectAtPoint(int64_t page, plat::Rect pageRect,
                                                                                 plat::Rect viewRect,
                                                                                 plat::Point point) {
    EPubSelectPageHold hold(erkBook_, nChapter_, page);
    const double s = EPubSelectScale(pageRect, viewRect);
    Link link;
    if (!hold.page() || s == 0) return link;
    const plat::Point p = EPubSelectToPage(pageRect, s, point);
    EKHitTestRecord hit;
    if (hold.page()->HitTestObject(&hit, p.x, p.y) != 1 || !hit.item) return link;
    if (hit.objectKind == kEPKHitLinkInBook && hit.item->linkTarget) {
        link.kind = Link::kInBook;
        link.chapter = hit.item->linkTarget->chapter;
        link.anchor = CMKDocEngineBuilder::WCharArrayToNSString(hit.item->linkTarget->anchor).value_or(plat::Str());
    } else if (hit.objectKind == kEPKHitLinkOutside && hit.item->linkText) {
        link.kind = Link::kOutside;
        link.address = CMKDocEngineBuilder::WCharArrayToNSString(hit.item->linkText).value_or(plat::Str());
    }
    return link;
}

std::shared_ptr<CMKPageTextObject> CMKEPubSelectPage::hitTestByLine(int64_t page, plat::Rect pageRect,
                                                                    plat::Rect viewRect, plat::Point from,
                                                                    plat::Point to, plat::Point* start,
                                                                    plat::Point* end) {
    EPubSelectPageHold hold(erkBook_, nChapter_, page);
    const double s = EPubSelectScale(pageRect, viewRect);
    if (!hold.page() || s == 0) return nullptr;
    // The page origin is added on the way in as it is taken off on the way
    // out, so that the handles land where the finger was.
    const plat::Point a = EPubSelectToPage(pageRect, s, from), b = EPubSelectToPage(pageRect, s, to);
    if (start) *start = EPubSelectToView(pageRect, s, a);
    if (end) *end = EPubSelectToView(pageRect, s, b);
    return getTextInfo(hold.page(), pageRect, s, a, b);
}

std::shared_ptr<CMKPageTextObject> CMKEPubSelectPage::getSelectAll(int64_t page, plat::Rect pageRect,
                                                                   plat::Rect viewRect, plat::Point* start,
                                                                   plat::Point* end) {
    EPubSelectPageHold hold(erkBook_, nChapter_, page);
    const double s = EPubSelectScale(pageRect, viewRect);
    if (!hold.page() || s == 0) return nullptr;
    plat::Point first, last;
    bool any = false;
    const bool walked = EPubSelectEachRun(hold.page(), [&](const EKTextItem& run) {
        for (int32_t i = 0; i < run.count; ++i) {
            const double* b = run.boxes.get() + 4 * static_cast<size_t>(i);
            if (!any) first = {b[0], b[1]};
            any = true;
            last = {b[2], b[3]};
        }
    });
    if (!walked) return nullptr;
    if (start) *start = EPubSelectToView(pageRect, s, first);
    if (end) *end = EPubSelectToView(pageRect, s, last);
    return getTextInfo(hold.page(), pageRect, s, first, last);
}

std::shared_ptr<CMKPageTextObject> CMKEPubSelectPage::getWordByPointFixed(int64_t page, plat::Rect pageRect,
                                                                          plat::Rect viewRect, plat::Point point,
                                                                          plat::Point* start, plat::Point* end) {
    EPubSelectPageHold hold(erkBook_, nChapter_, page);
    const double s = EPubSelectScale(pageRect, viewRect);
    IEPKPage* kitPage = hold.page();
    if (!kitPage || s == 0) return nullptr;
    const plat::Point p = EPubSelectToPage(pageRect, s, point);

    EKPageItem* item = nullptr;
    const int32_t index = kitPage->GetItemAtPoint(&item, p.x, p.y);
    if (index < 0 || !item || item->kind != kEKPageItemText || !item->data) return nullptr;
    const auto& pressedRun = *static_cast<const EKTextItem*>(item->data);
    if (index >= pressedRun.count || !pressedRun.text) return nullptr;
    const auto c = static_cast<char32_t>(pressedRun.text[index]);
    if (CMKDocEngineBuilder::isSpecial(c)) return nullptr;
    if (CMKDocEngineBuilder::isPunct(c)) {
        if (start) *start = point;
        if (end) *end = point;
        return getTextInfo(kitPage, pageRect, s, p, p);
    }

    // The pressed line: every character whose box spans the press's height,
    // across columns; the press is on the last one within the tolerance.
    std::vector<std::shared_ptr<FixedTextInfo>> line;
    size_t k = 0;
    const double reach = kEPubSelectTolerance * s;
    const bool walked = EPubSelectEachRun(kitPage, [&](const EKTextItem& run) {
        for (int32_t i = 0; i < run.count; ++i) {
            const double* b = run.boxes.get() + 4 * static_cast<size_t>(i);
            if (!(b[1] < p.y && p.y < b[3])) continue;
            if (b[0] - reach < p.x && p.x < b[2] + reach) k = line.size();
            line.push_back(EPubSelectInfo(run, i));
        }
    });
    if (!walked || line.empty()) return nullptr;

    // The run of the pressed character's kind: letters and digits, or other
    // characters that are not punctuation.
    const bool letters = CMKDocEngineBuilder::isAlphaOrNumber(c);
    const auto belongs = [letters](char32_t ch) {
        if (letters) return CMKDocEngineBuilder::isAlphaOrNumber(ch);
        return !CMKDocEngineBuilder::isAlphaOrNumber(ch) && !EPubSelectClassifiedPunct(ch) &&
               !CMKDocEngineBuilder::isPunct(ch);
    };
    size_t from = k, to = k;
    while (from > 0 && belongs(line[from - 1]->wChar())) --from;
    while (to + 1 < line.size() && belongs(line[to + 1]->wChar())) ++to;

    if (!letters && to > from) {
        // Script without blanks: the segmenter narrows the run to the word
        // that holds the press. It reads the run's own characters, so that
        // its indexes are the line's.
        std::u32string run;
        for (size_t i = from; i <= to; ++i) run.push_back(line[i]->wChar());
        const plat::Str units = plat::str::fromUtf32(run);
        const auto current = static_cast<int64_t>(plat::str::utf16Index(units, k - from));
        int64_t wordStart = 0, wordEnd = 0;
        if (CMKSegmentor::sharedInstance().cutSentenceCurIndexStartIndexEndIndex(units, current, &wordStart, &wordEnd)) {
            const size_t newFrom = from + plat::str::kitIndex(units, static_cast<size_t>(std::max<int64_t>(wordStart, 0)));
            const size_t newTo = from + plat::str::kitIndex(units, static_cast<size_t>(std::max<int64_t>(wordEnd, 0)));
            if (newFrom <= k && k <= newTo && newTo <= to) {
                from = newFrom;
                to = newTo;
            }
        }
    }
    const plat::Point a = EPubSelectCentre(*line[from]);
    const plat::Point b = EPubSelectCentre(*line[to]);
    if (start) *start = EPubSelectToView(pageRect, s, a);
    if (end) *end = EPubSelectToView(pageRect, s, b);
    return getTextInfo(kitPage, pageRect, s, a, b);
}
