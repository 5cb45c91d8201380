// The DRUX fixed-layout strategy's selection: the text between two points,
// from the page's start or to its end, the whole page, and the word under
// a point, found from the characters' boxes of its line.
#include <algorithm>
#include <cmath>
#include <cwchar>
#include <vector>

#include "support/CMKSegmentor.h"
#include "engines/drux/CMKDRUXFixed.h"
#include "core/Text.h"
#include "drux/core/kit/XEKEnumerators.h"
#include "drux/pages/XEKGraphicRef.h"
#include "drux/pages/XEKGraphicUnit.h"
#include "drux/core/XEKIdentifiers.h"
#include "drux/pages/XPLPage.h"
#include "drux/text/XEKText.h"

namespace {

// One character of the word line: its code and box (page units); a
// separator stands between two words.
struct DRUXFixedLineChar {
    // Holds one wchar_t of an element's text, widened. Separator entries carry 9 here, but the
    // flag below is what marks them.
    char32_t code = 0;
    double left = 0, right = 0, top = 0, bottom = 0;
    bool separator = false;
};

// Punctuation as the C library classifies it in the "C" locale (ASCII
// only).
bool DRUXFixedCPunct(char32_t c) {
    // The four ranges are the printable ASCII codes left over after space, digits and letters. For
    // example '_' is 95, so it falls in 91 to 96 and counts as punctuation.
    return (c >= 33 && c <= 47) || (c >= 58 && c <= 64) || (c >= 91 && c <= 96) || (c >= 123 && c <= 126);
}

// The growth rule for a run whose pressed character is not a letter or digit: the run stops at
// letters, digits and both kinds of punctuation. The word at a point then goes to the segmenter,
// which needs a run without them.
bool DRUXFixedJoinsOther(char32_t c) {
    return !CMKDocEngineBuilder::isAlphaOrNumber(c) && !DRUXFixedCPunct(c) && !CMKDocEngineBuilder::isPunct(c);
}

// The centre lies inside the box, so a hit test at a word's end lands on that character and not on
// the edge it shares with its neighbour.
__DK_POS DRUXFixedCentreOf(const DRUXFixedLineChar& c) {
    return __DK_POS{(c.left + c.right) / 2, (c.top + c.bottom) / 2};
}

// Walks the text elements of a page (boxes and right edges in page units)
// until the visitor answers false; false when the page hands out no text.
template <typename Visit>
bool DRUXFixedWalkElements(CXPLPage* page, Visit visit) {
    // A null page takes the same way out as a page without a text enumerator.
    IXEKTextEnumerator* texts = page ? page->CreateTextEnumerator() : nullptr;
    if (!texts) return false;
    bool going = true;
    while (going && texts->MoveNext()) {
        __XEK_TEXTOBJECTINFO unit;
        texts->GetCurrent(&unit);
        IXEKTextCodeEnumerator* codes = texts->CreateTextCodeEnumerator();
        while (going && codes && codes->MoveNext()) {
            __XEK_TEXTCODEINFO code;
            // A code that cannot be read is skipped and the walk goes on. The visitor's answer
            // ends both loops through the shared flag.
            if (codes->GetCurrent(&code)) going = visit(unit, code);
        }
        // Released before the next text object is taken, and also when the visitor has just
        // stopped the walk.
        if (codes) texts->ReleaseTextCodeEnumerator(codes);
    }
    page->ReleaseTextEnumerator(texts);
    // True says that the text could be walked, not that something was found: it is also the answer
    // for zero elements and after an early stop. Callers keep their own found flag.
    return true;
}

}  // namespace

// Null when the strategy has no engine or one of another kind, so callers test the result before
// use.
CMKDRUXEngine* CMKDRUXFixed::engine() const { return dynamic_cast<CMKDRUXEngine*>(docEngine_); }

// Lengths are counted with both ends included, so the result is the overlap plus one. Spans 0 to
// 10 and 5 to 20 give 11 + 16 - 21 = 6, and touching spans 0 to 10 and 10 to 20 give 1. Zero needs
// a gap of at least one unit.
double CMKDRUXFixed::intersectline(double a1, double a2, double b1, double b2) {
    const double measure = (a2 - a1 + 1) + (b2 - b1 + 1) - (std::max(a2, b2) - std::min(a1, b1) + 1);
    return measure > 0 ? measure : 0;
}

// Finds the page units that one view point covers, taking the smaller of the two side ratios. A
// 600 by 800 crop box in a 300 by 500 view gives min(2, 1.6) = 1.6. The crop box and scale are
// written only on success.
bool CMKDRUXFixed::selectionScale(CXPLPage* page, int64_t pageNumber, plat::Rect viewRect, plat::Rect* crop,
                                  double* k) {
    __DK_BOX box{};
    if (!cropBoxOfPage(page, cropsType(), pageNumber, &box)) return false;
    const double w = box.x1 - box.x0, h = box.y1 - box.y0;
    const double scale = std::min(w / viewRect.size.width, h / viewRect.size.height);
    // The negated comparison also refuses a scale that is not a number, and the second test an
    // infinite one, as a view without width and height produces. Callers divide by this value.
    if (!(scale > 0) || !std::isfinite(scale)) return false;
    *crop = plat::Rect(box.x0, box.y0, w, h);
    *k = scale;
    return true;
}

// ---- Between two points --------------------------------------------------------------------

std::shared_ptr<CMKPageTextObject> CMKDRUXFixed::hitTestByLineFromStartToEnd(const PageData& pageData,
                                                                              plat::Point start, plat::Point end) {
    CMKDRUXEngine* owner = engine();
    if (!pageData || !owner || !doc_) return nullptr;
    const int64_t n = pageData->nPageNumber();
    // The hold stays in scope until the text info is built, because the page pointer used below
    // comes from it.
    CMKDRUXEngine::PageHold hold(owner, n);
    plat::Rect crop;
    double k = 0;
    if (!hold.page() || !CMKDRUXEngine::distillerOf(hold.page()) ||
        !selectionScale(hold.page(), n, pageData->rcPage(), &crop, &k))
        return nullptr;
    // View to page: scale first, then add the crop origin. With k 1.6 and origin (10, 20), the
    // view point (100, 50) becomes (170, 100).
    const __DK_POS from{start.x * k + crop.origin.x, start.y * k + crop.origin.y};
    const __DK_POS to{end.x * k + crop.origin.x, end.y * k + crop.origin.y};
    __DK_GREFELEMPOS first, last;
    if (CMKDRUXEngine::hitTestByLine(hold.page(), from, to, &first, &last) != 0) return nullptr;
    // The positions in content order of their page objects; the points
    // stay as they are.
    if (last.UnitID < first.UnitID) std::swap(first, last);
    // The swap compares unit numbers alone; two positions in one unit are passed on as the hit
    // test returned them.
    return owner->getTextInfofromElemPos(first, last, n, k, from, to, crop, false);
}

// Finds the first element's corner, turns it into a view point and leaves the rest to
// hitTestByLineFromStartToEnd, which expects view points.
std::shared_ptr<CMKPageTextObject> CMKDRUXFixed::selectTextFromPageStartToEnd(const PageData& pageData,
                                                                              plat::Point end) {
    CMKDRUXEngine* owner = engine();
    if (!pageData || !owner || !doc_ || !structure_) return nullptr;
    const int64_t n = pageData->nPageNumber();
    plat::Point start;
    {
        // The inner block ends this hold before the delegated call takes its own.
        CMKDRUXEngine::PageHold hold(owner, n);
        plat::Rect crop;
        double k = 0;
        if (!hold.page() || !selectionScale(hold.page(), n, pageData->rcPage(), &crop, &k)) return nullptr;
        // The top-left corner of the page's first text element.
        __DK_POS first{0, 0};
        bool found = false;
        const bool readable = DRUXFixedWalkElements(hold.page(), [&](const __XEK_TEXTOBJECTINFO&,
                                                                     const __XEK_TEXTCODEINFO& code) {
            // Elements without text are passed over; the first one with text ends the walk by
            // answering false.
            if (!code.Text) return true;
            first = __DK_POS{code.Box.x0, code.Box.y0};
            found = true;
            return false;
        });
        if (!readable) return nullptr;
        // The inverse of the mapping in hitTestByLineFromStartToEnd, which restores the page
        // point. Without text the start is page point (0, 0), which in the view is minus the crop
        // origin divided by k.
        start = found ? plat::Point{(first.x - crop.origin.x) / k, (first.y - crop.origin.y) / k}
                      : plat::Point{-crop.origin.x / k, -crop.origin.y / k};
    }
    return hitTestByLineFromStartToEnd(pageData, start, end);
}

// The mirror of selectTextFromPageStartToEnd. It reads the boxes of whole text units, so it needs
// no walk through their codes.
std::shared_ptr<CMKPageTextObject> CMKDRUXFixed::selectTextToPageEndFromStart(const PageData& pageData,
                                                                              plat::Point start) {
    CMKDRUXEngine* owner = engine();
    if (!pageData || !owner || !doc_ || !structure_) return nullptr;
    const int64_t n = pageData->nPageNumber();
    plat::Point end;
    {
        CMKDRUXEngine::PageHold hold(owner, n);
        plat::Rect crop;
        double k = 0;
        if (!hold.page() || !selectionScale(hold.page(), n, pageData->rcPage(), &crop, &k)) return nullptr;
        // The bottom-right corner of the page's last text unit.
        __DK_POS last{0, 0};
        IXEKTextEnumerator* texts = hold.page()->CreateTextEnumerator();
        if (!texts) return nullptr;
        while (texts->MoveNext()) {
            __XEK_TEXTOBJECTINFO unit;
            // Overwritten by each readable unit, so the last in enumeration order stands, wherever
            // it lies on the page. With no readable unit the point stays (0, 0).
            if (texts->GetCurrent(&unit)) last = __DK_POS{unit.Box.x1, unit.Box.y1};
        }
        hold.page()->ReleaseTextEnumerator(texts);
        end = plat::Point{(last.x - crop.origin.x) / k, (last.y - crop.origin.y) / k};
    }
    return hitTestByLineFromStartToEnd(pageData, start, end);
}

// The two out points are in page units, unlike the view points the other selections take;
// getWordByPoint converts them. Either pointer may be null.
std::shared_ptr<CMKPageTextObject> CMKDRUXFixed::getSelectAllPageTextInfoDocStartPosDocEndPos(
    const PageData& pageData, __DK_POS* start, __DK_POS* end) {
    CMKDRUXEngine* owner = engine();
    if (!pageData || !owner || !doc_) return nullptr;
    const int64_t n = pageData->nPageNumber();
    CMKDRUXEngine::PageHold hold(owner, n);
    if (!hold.page() || !CMKDRUXEngine::distillerOf(hold.page())) return nullptr;
    // The first element's top-left corner and the last one's bottom right.
    __DK_POS first{0, 0}, last{0, 0};
    bool found = false;
    const bool readable =
        DRUXFixedWalkElements(hold.page(), [&](const __XEK_TEXTOBJECTINFO&, const __XEK_TEXTCODEINFO& code) {
            if (!code.Text) return true;
            // The first corner is taken once, while the last one moves on with each element that
            // has text, so a single element supplies both.
            if (!found) first = __DK_POS{code.Box.x0, code.Box.y0};
            last = __DK_POS{code.Box.x1, code.Box.y1};
            found = true;
            return true;
        });
    plat::Rect crop;
    double k = 0;
    if (!readable || !selectionScale(hold.page(), n, pageData->rcPage(), &crop, &k)) return nullptr;
    __DK_GREFELEMPOS a, b;
    // The out points are written after this test, so a failure leaves the caller's values as they
    // were.
    if (CMKDRUXEngine::hitTestByLine(hold.page(), first, last, &a, &b) != 0) return nullptr;
    if (start) *start = first;
    if (end) *end = last;
    // The final argument is true for the whole page; the selections between points and by word
    // pass false.
    return owner->getTextInfofromElemPos(a, b, n, k, first, last, crop, true);
}

// ---- The word at a point ----------------------------------------------------------------------

std::shared_ptr<CMKPageTextObject> CMKDRUXFixed::getWordByPoint(const PageData& pageData, plat::Point point,
                                                                plat::Point* start, plat::Point* end, bool selectAll) {
    // Two ways: the whole page through the select-all method, or one word through
    // getWordByPointFixed. Both answer the ends in view points, and both build the text info from
    // page positions.
    CMKDRUXEngine* owner = engine();
    if (!pageData || !owner || !doc_) return nullptr;
    const int64_t n = pageData->nPageNumber();
    if (selectAll) {
        // Preset because the call below leaves them alone when it fails; the conversion then works
        // on page point (0, 0).
        __DK_POS a{0, 0}, b{0, 0};
        auto info = getSelectAllPageTextInfoDocStartPosDocEndPos(pageData, &a, &b);
        CMKDRUXEngine::PageHold hold(owner, n);
        plat::Rect crop;
        double k = 0;
        if (hold.page() && selectionScale(hold.page(), n, pageData->rcPage(), &crop, &k)) {
            if (start) *start = plat::Point{(a.x - crop.origin.x) / k, (a.y - crop.origin.y) / k};
            if (end) *end = plat::Point{(b.x - crop.origin.x) / k, (b.y - crop.origin.y) / k};
        }
        return info;
    }
    CMKDRUXEngine::PageHold hold(owner, n);
    plat::Rect crop;
    double k = 0;
    if (!hold.page() || !selectionScale(hold.page(), n, pageData->rcPage(), &crop, &k)) return nullptr;
    __DK_POS docStart{0, 0}, docEnd{0, 0};
    __DK_GREFELEMPOS first, last;
    plat::Point a, b;
    // The view points go to the caller, while the page points and element positions feed the text
    // info. On failure the caller's points are not touched.
    if (!getWordByPointFixed(n, hold.page(), crop, pageData->rcPage(), point, &a, &b, &docStart, &docEnd, &first,
                             &last))
        return nullptr;
    if (start) *start = a;
    if (end) *end = b;
    return owner->getTextInfofromElemPos(first, last, n, k, docStart, docEnd, crop, false);
}

bool CMKDRUXFixed::getWordByPointFixed(int64_t, CXPLPage* page, plat::Rect pageRect, plat::Rect viewRect,
                                       plat::Point point, plat::Point* start, plat::Point* end, __DK_POS* docStart,
                                       __DK_POS* docEnd, __DK_GREFELEMPOS* startElemPos, __DK_GREFELEMPOS* endElemPos) {
    // Works in steps: check that text lies under the point, classify its character, collect the
    // characters of its line, grow a run around the pressed one, and let the segmenter shorten a
    // run of other scripts. Some outputs are filled before the last check, so they count only when
    // the method returns true.
    IXEKPageDistiller* distiller = CMKDRUXEngine::distillerOf(page);
    if (!distiller || !CMKDRUXEngine::pageAllowsText(page)) return false;
    // The same scale rule as selectionScale, here from the crop box the caller has already found.
    const double k = std::min(pageRect.size.width / viewRect.size.width, pageRect.size.height / viewRect.size.height);
    if (!(k > 0) || !std::isfinite(k)) return false;
    auto toView = [&](__DK_POS p) {
        return plat::Point{(p.x - pageRect.origin.x) / k, (p.y - pageRect.origin.y) / k};
    };
    const __DK_POS at{point.x * k + pageRect.origin.x, point.y * k + pageRect.origin.y};
    if (distiller->IsPointOnText(at.x, at.y) == 0) return false;
    std::vector<__DK_BOX> hitBoxes;
    // The same point serves as both ends, so the boxes describe what lies under it. The first one
    // later identifies the pressed character in the line.
    if (CMKDRUXEngine::getTextBetween(page, at, at, true, &hitBoxes, nullptr) != 0 || hitBoxes.empty()) return false;
    const __DK_BOX hit = hitBoxes.front();
    __DK_GREFELEMPOS position, ignored;
    if (CMKDRUXEngine::hitTestByLine(page, at, at, &position, &ignored) != 0) return false;
    IXEKGraphicRef* ref = page->FindGraphicRef(position.UnitID);
    IXEKGraphicUnit* unit = ref ? ref->GetGraphicUnit() : nullptr;
    if (!unit || unit->IsInvisible()) return false;
    // Preset to the point itself. This is the final answer when punctuation is pressed, and is
    // overwritten when a word is found.
    if (docStart) *docStart = at;
    if (docEnd) *docEnd = at;
    if (startElemPos) *startElemPos = position;
    if (endElemPos) *endElemPos = position;

    // Stays false when the unit offers no text interface, so the run then grows by the rule for
    // other characters.
    bool ascii = false;
    if (auto* text = static_cast<IXEKText*>(unit->QueryInterface(kXEKIIDText))) {
        __DK_TEXTCODEINFO piece;
        if (position.CodeIndex < 0 || text->GetTextCode(static_cast<uint32_t>(position.CodeIndex), &piece) != 0 ||
            !piece.Text)
            return false;
        const size_t length = std::wcslen(piece.Text);
        const auto index = static_cast<size_t>(std::max(position.CharIndex, 0));
        // A position past the piece's text counts as its last character.
        if (length == 0) return false;
        // With a length of 5 and an index of 7, the character at 4 is read. Negative indexes were
        // raised to 0 above.
        const auto c = static_cast<char32_t>(piece.Text[std::min(index, length - 1)]);
        if (CMKDocEngineBuilder::isSpecial(c)) return false;
        // Punctuation is selected alone: both ends are the pressed point and the preset positions
        // stand.
        if (CMKDocEngineBuilder::isPunct(c)) {
            if (start) *start = toView(at);
            if (end) *end = toView(at);
            return true;
        }
        ascii = CMKDocEngineBuilder::isAlphaOrNumber(c);
    }

    // The line: every character of the elements that span the point's
    // height, with the mean of the gaps between elements.
    std::vector<DRUXFixedLineChar> line;
    double gap = 0;
    DRUXFixedWalkElements(page, [&](const __XEK_TEXTOBJECTINFO&, const __XEK_TEXTCODEINFO& code) {
        // The comparison is strict, so a point exactly on an element's top or bottom edge does not
        // take that element into the line.
        if (!code.Text || !(code.Box.y0 < at.y && at.y < code.Box.y1)) return true;
        const size_t count = std::wcslen(code.Text);
        for (size_t i = 0; i < count; ++i) {
            DRUXFixedLineChar c;
            c.code = static_cast<char32_t>(code.Text[i]);
            const double width = code.Box.x1 - code.Box.x0;
            // Without positions the box is shared out evenly: in a box 30 wide with three
            // characters, the second ends 20 from the left edge.
            const double right = code.Positions ? code.Positions[i]
                                                : code.Box.x0 + width * static_cast<double>(i + 1) / double(count);
            const double left = i == 0 ? code.Box.x0 : line.back().right;
            c.left = left;
            c.right = right;
            c.top = code.Box.y0;
            c.bottom = code.Box.y1;
            // Read before the push, after which the line's last entry would be the current
            // character itself.
            const double before = line.empty() ? 0 : line.back().right;
            line.push_back(c);
            // A gap counts when it is positive and below one and a half character widths, so
            // column jumps stay out. Later gaps weigh more: 2 and then 4 give 1 and then 2.5.
            if (before < code.Box.x0 && code.Box.x0 - before < 1.5 * (c.right - c.left))
                gap = (code.Box.x0 - before + gap) / 2;
        }
        return true;
    });
    if (line.empty()) return false;

    // The word line: separators between words, and the character at the
    // point, the one whose box overlaps the hit box most.
    std::vector<DRUXFixedLineChar> words{line.front()};
    // Index 0 stands when no later character overlaps the hit box, since the loop begins with the
    // second one.
    size_t pressed = 0;
    double best = 0;
    for (size_t i = 1; i < line.size(); ++i) {
        const DRUXFixedLineChar& prev = line[i - 1];
        const DRUXFixedLineChar& cur = line[i];
        const double d = cur.left - prev.right, w = (cur.right - cur.left) / 5;
        // A separator needs a gap of the mean plus a fifth of the character's width: with a mean
        // of 2.5 and a width of 10, from 4.5 on. A step back to the left without overlap, as
        // between differently ordered elements, also parts words.
        if ((d >= 0 && d >= gap + w) || (d < 0 && intersectline(prev.left, prev.right, cur.left, cur.right) == 0)) {
            DRUXFixedLineChar separator = cur;
            separator.code = 9;
            separator.separator = true;
            words.push_back(separator);
        }
        words.push_back(cur);
        const double ox = intersectline(hit.x0, hit.x1, cur.left, cur.right);
        const double oy = intersectline(hit.y0, hit.y1, cur.top, cur.bottom);
        if (ox != 0 && oy != 0 && ox * oy > best) {
            best = ox * oy;
            // An index into the word line, not the line: separators already inserted shift it, so
            // line entry 3 after one separator is word entry 4.
            pressed = words.size() - 1;
        }
    }
    // A separator stops the run whatever its code. The pressed character's class picks the rule
    // for both directions.
    auto joins = [&](const DRUXFixedLineChar& c) {
        return !c.separator && (ascii ? CMKDocEngineBuilder::isAlphaOrNumber(c.code) : DRUXFixedJoinsOther(c.code));
    };
    size_t s = pressed, e = pressed;
    while (s > 0 && joins(words[s - 1])) --s;
    while (e + 1 < words.size() && joins(words[e + 1])) ++e;
    __DK_POS a = DRUXFixedCentreOf(words[s]), b = DRUXFixedCentreOf(words[e]);

    if (!ascii && e > s) {
        // The segmenter cuts the run; its indexes count UTF-16 units from
        // the run's first character, which the distiller's text must match.
        plat::Str text;
        // The text is read between the centres of the run's ends, the same points the final hit
        // test uses.
        if (CMKDRUXEngine::getTextBetween(page, a, b, true, nullptr, &text) == 0 && !text.empty()) {
            std::u32string run;
            for (size_t i = s; i <= e; ++i) run += words[i].code;
            const plat::Str expected = plat::str::fromUtf32(run);
            // When the texts differ, the segmenter's indexes would not fit the boxes, so the whole
            // run stays selected.
            if (text == expected) {
                auto unitOf = [&](size_t i) { return static_cast<int64_t>(plat::str::utf16Index(expected, i - s)); };
                int64_t first = 0, last = 0;
                if (CMKSegmentor::sharedInstance().cutSentenceCurIndexStartIndexEndIndex(text, unitOf(pressed), &first,
                                                                                         &last)) {
                    // Turns the segmenter's units back into entries by taking the last character
                    // that begins at or before each. With one unit per character and a cut of 2 to
                    // 3, the word is s + 2 to s + 3. A unit inside a surrogate pair maps to its
                    // character.
                    size_t ns = s, ne = s;
                    for (size_t i = s; i <= e; ++i) {
                        if (unitOf(i) <= first) ns = i;
                        if (unitOf(i) <= last) ne = i;
                    }
                    s = ns;
                    e = ne;
                    a = DRUXFixedCentreOf(words[s]);
                    b = DRUXFixedCentreOf(words[e]);
                }
            }
        }
    }
    if (docStart) *docStart = a;
    if (docEnd) *docEnd = b;
    if (start) *start = toView(a);
    if (end) *end = toView(b);
    // The element positions come from the same centres as the points, so text and markers agree. A
    // failed hit test makes the whole call fail.
    return CMKDRUXEngine::hitTestByLine(page, a, b, startElemPos, endElemPos) == 0;
}
