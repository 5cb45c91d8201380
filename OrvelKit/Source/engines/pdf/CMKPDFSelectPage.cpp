// Text selection on PDF pages: the page's selection between two points or
// inside a rectangle, and the word under a finger, which the characters of
// the touched line decide (gaps wider than usual break words; Chinese and
// other scripts without spaces are cut by the word segmenter).
#include "engines/pdf/CMKPDFSelectPage.h"

#include "support/CMKSegmentor.h"
#include "engines/base/CMKDocEngineBuilder.h"
#include "core/Text.h"
#include "pdf/content/SLKitServices.h"
#include "pdf/document/DPKDoc.h"
#include "pdf/document/DPKPage.h"
#include "pdf/document/DPKPageDistiller.h"
#include "pdf/parser/ContentTextStream.h"

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cwctype>
#include <locale.h>
#include <vector>

namespace {

// One character of the touched line, page space (top the larger y); a
// break between words is a tab.
struct PDFSelectChar {
    char32_t ch = 0;
    double left = 0, right = 0, top = 0, bottom = 0;
};

constexpr char32_t kPDFSelectBreak = 9;

plat::Point PDFSelectViewPoint(const plat::Rect& r, double s, double x, double y) {
    return {(x - r.origin.x) / s, (r.origin.y + r.size.height - y) / s};
}

// Punctuation as the C library classifies it, under a fixed UTF-8 locale so
// that the answer does not depend on the user's.
bool PDFSelectClassifiedPunct(char32_t c) {
    static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    return utf8 && iswpunct_l(static_cast<wint_t>(c), utf8) != 0;
}

IDPKPage* PDFSelectGetPage(IDPKDoc* document, int64_t number) {
    if (!document || number < 1 || number > INT32_MAX) return nullptr;
    CSLRenderLock render;
    return document->GetPage(static_cast<int32_t>(number));
}

// The page's selection between a and b in the mode (1 the text flowing
// between the points, 2 the characters inside their rectangle); releases
// the page.
std::shared_ptr<CMKPageTextObject> PDFSelectCollect(IDPKDoc* document, IDPKPage* page, plat::Point a,
                                                    plat::Point b, int32_t mode, const plat::Rect& r, double s) {
    const DPKBox* rects = nullptr;
    const wchar_t* text = nullptr;
    int32_t count = 0, length = 0;
    auto textRects = plat::Array::make();
    auto srcRects = plat::Array::make();
    std::optional<plat::Str> content;
    if (page->GetSelectedText(static_cast<int32_t>(a.x), static_cast<int32_t>(a.y), static_cast<int32_t>(b.x),
                              static_cast<int32_t>(b.y), mode, 1, &rects, &count, &text, &length)) {
        for (int32_t i = 0; rects && i < count; ++i) {
            double x0 = rects[i].left, y0 = rects[i].top, x1 = rects[i].right, y1 = rects[i].bottom;
            if (y0 < y1) std::swap(y0, y1);
            srcRects->push(plat::Rect(x0, y0, x1 - x0, y1 - y0));
            textRects->push(plat::Rect((x0 - r.origin.x) / s, (r.origin.y + r.size.height - y0) / s, (x1 - x0) / s,
                                       (y0 - y1) / s));
        }
        if (length > 0 && text) content = CMKDocEngineBuilder::WCharArrayToNSString(text);
    }
    document->ReleasePage(page, 0);
    if (textRects->empty()) return nullptr;
    auto selection = std::make_shared<CMKPageTextObject>();
    selection->setTextRectArray(textRects);
    selection->setSrcRectArray(srcRects);
    if (content) selection->setStrContent(*content);
    return selection;
}

char32_t PDFSelectGlyphChar(const SLTextGlyph& glyph) {
    if (glyph.unicode.empty()) return 0;
    const uint32_t high = glyph.unicode[0];
    if (high >= 0xD800 && high <= 0xDBFF && glyph.unicode.size() > 1 && glyph.unicode[1] >= 0xDC00 &&
        glyph.unicode[1] <= 0xDFFF)
        return static_cast<char32_t>(0x10000 + ((high - 0xD800) << 10) + (glyph.unicode[1] - 0xDC00));
    return static_cast<char32_t>(high);
}

plat::Point PDFSelectCentre(const PDFSelectChar& c) {
    return {std::trunc(c.left + (c.right - c.left) / 2), std::trunc(c.top + (c.bottom - c.top) / 2)};
}

// Narrows the entries from..to to the word of text (their characters with
// the page's spaces and line breaks between them) that holds entry hit;
// nothing changes when the text's other characters are not the entries'.
void PDFSelectNarrowToWord(const std::wstring& text, size_t hit, size_t* from, size_t* to) {
    size_t index = *from, wordFrom = *from, newFrom = *from, newTo = *to;
    bool found = false;
    for (size_t i = 0; i <= text.size(); ++i) {
        const bool gap = i == text.size() || text[i] == L' ' || text[i] == L'\n' || text[i] == L'\t';
        if (gap) {
            if (index > wordFrom && wordFrom <= hit && hit < index) {
                newFrom = wordFrom;
                newTo = index - 1;
                found = true;
            }
            wordFrom = index;
            continue;
        }
        ++index;
    }
    if (found && index == *to + 1) {
        *from = newFrom;
        *to = newTo;
    }
}

}  // namespace

double CMKPDFSelectPage::intersectline(double a, double b, double c, double d) {
    const double overlap = (b - a + 1) + (d - c + 1) - (std::max(b, d) - std::min(a, c) + 1);
    return overlap > 0 ? overlap : 0;
}

std::shared_ptr<CMKPageTextObject> CMKPDFSelectPage::hitTestByLine(int64_t pageNumber, plat::Rect pageRect, plat::Rect,
                                                                   double scale, plat::Point* start, plat::Point* end) {
    if (!start || !end || !(scale > 0)) return nullptr;
    IDPKPage* page = PDFSelectGetPage(document_, pageNumber);
    if (!page) return nullptr;
    const plat::Point a{std::trunc(start->x), std::trunc(start->y)};
    const plat::Point b{std::trunc(end->x), std::trunc(end->y)};
    *start = PDFSelectViewPoint(pageRect, scale, a.x, a.y);
    *end = PDFSelectViewPoint(pageRect, scale, b.x, b.y);
    return PDFSelectCollect(document_, page, a, b, 1, pageRect, scale);
}

std::shared_ptr<CMKPageTextObject> CMKPDFSelectPage::getSelectAll(int64_t pageNumber, plat::Rect pageRect, plat::Rect,
                                                                  double scale, plat::Point, plat::Point* start,
                                                                  plat::Point* end) {
    if (!(scale > 0)) return nullptr;
    IDPKPage* page = PDFSelectGetPage(document_, pageNumber);
    if (!page) return nullptr;
    const plat::Point a{std::trunc(pageRect.origin.x), std::trunc(pageRect.origin.y + pageRect.size.height)};
    const plat::Point b{std::trunc(pageRect.origin.x + pageRect.size.width), std::trunc(pageRect.origin.y)};
    if (start) *start = PDFSelectViewPoint(pageRect, scale, a.x, a.y);
    if (end) *end = PDFSelectViewPoint(pageRect, scale, b.x, b.y);
    return PDFSelectCollect(document_, page, a, b, 2, pageRect, scale);
}

std::shared_ptr<CMKPageTextObject> CMKPDFSelectPage::getWordByPointFixed(int64_t pageNumber, plat::Rect pageRect,
                                                                         plat::Rect, double scale, plat::Point touch,
                                                                         plat::Point* start, plat::Point* end) {
    if (!(scale > 0)) return nullptr;
    IDPKPage* page = PDFSelectGetPage(document_, pageNumber);
    if (!page) return nullptr;
    const auto fail = [&]() -> std::shared_ptr<CMKPageTextObject> {
        document_->ReleasePage(page, 0);
        return nullptr;
    };
    const plat::Point p{std::trunc(touch.x), std::trunc(touch.y)};
    const int32_t px = static_cast<int32_t>(p.x), py = static_cast<int32_t>(p.y);
    auto* distiller = static_cast<IDPKPageDistiller*>(page->GetDistiller());
    if (!distiller || !distiller->IsPointInText(px, py)) return fail();

    // The character under the point and its rectangle H.
    const DPKBox* rects = nullptr;
    const wchar_t* text = nullptr;
    int32_t count = 0, length = 0;
    if (!page->GetSelectedText(px, py, px, py, 2, 1, &rects, &count, &text, &length) || length <= 0 || count <= 0 ||
        !text || !rects)
        return fail();
    const char32_t hit = static_cast<char32_t>(text[0]);
    const DPKBox h = rects[0];
    if (CMKDocEngineBuilder::isSpecial(hit)) return fail();
    if (CMKDocEngineBuilder::isPunct(hit)) {
        if (start) *start = PDFSelectViewPoint(pageRect, scale, p.x, p.y);
        if (end) *end = PDFSelectViewPoint(pageRect, scale, p.x, p.y);
        return PDFSelectCollect(document_, page, p, p, 2, pageRect, scale);
    }
    const bool wordMode = CMKDocEngineBuilder::isAlphaOrNumber(hit);
    const auto qualifies = [wordMode](char32_t c) {
        if (wordMode) return CMKDocEngineBuilder::isAlphaOrNumber(c);
        return !CMKDocEngineBuilder::isAlphaOrNumber(c) && !PDFSelectClassifiedPunct(c) &&
               !CMKDocEngineBuilder::isPunct(c);
    };

    // The characters of the lines at the hit character's height, with the
    // average gap between neighbours.
    const SLTextRunNode* first = nullptr;
    if (!page->GetTextLines(&first, 0)) return fail();
    const double hTop = std::max(h.top, h.bottom), hBottom = std::min(h.top, h.bottom);
    std::vector<PDFSelectChar> chars;
    double averageGap = 0;
    for (const SLTextRunNode* node = first; node; node = node->next) {
        const SLTextRun& run = node->run;
        if (!run.text || run.text->empty()) continue;
        const double middle = (run.box[1] + run.box[3]) / 2;
        if (!(hBottom < middle && middle < hTop)) continue;
        for (const SLTextGlyph& glyph : run.glyphs) {
            PDFSelectChar c;
            c.ch = PDFSelectGlyphChar(glyph);
            c.left = glyph.box[0];
            c.right = glyph.box[2];
            c.top = std::max(glyph.box[1], glyph.box[3]);
            c.bottom = std::min(glyph.box[1], glyph.box[3]);
            if (!chars.empty()) {
                const double gap = c.left - chars.back().right;
                if (gap > 0 && gap < 1.5 * (c.right - c.left)) averageGap = (gap + averageGap) / 2;
            }
            chars.push_back(c);
        }
    }
    if (chars.empty()) return fail();

    // The run list: a break before a character that starts left of its
    // predecessor (a new line) or after a gap wider than usual; the entry
    // that overlaps H most is the hit.
    std::vector<PDFSelectChar> entries;
    size_t hitIndex = 0;
    double best = 0;
    for (size_t i = 0; i < chars.size(); ++i) {
        const PDFSelectChar& c = chars[i];
        if (i > 0) {
            const PDFSelectChar& q = chars[i - 1];
            const double gap = c.left - q.right;
            const double fifth = (c.right - c.left) / 5;
            if ((gap <= 0 && intersectline(q.left, q.right, c.left, c.right) == 0) ||
                (gap > 0 && gap > averageGap + fifth)) {
                PDFSelectChar mark = c;
                mark.ch = kPDFSelectBreak;
                entries.push_back(mark);
            }
        }
        entries.push_back(c);
        const double ox = intersectline(h.left, h.right, c.left, c.right);
        const double oy = intersectline(hBottom, hTop, c.bottom, c.top);
        if (ox != 0 && oy != 0 && ox * oy > best) {
            best = ox * oy;
            hitIndex = entries.size() - 1;
        }
    }

    // The word: the qualifying entries on both sides of the hit.
    size_t from = hitIndex, to = hitIndex;
    while (from > 0 && qualifies(entries[from - 1].ch)) --from;
    while (to + 1 < entries.size() && qualifies(entries[to + 1].ch)) ++to;
    if (!wordMode && to > from) {
        // Script without spaces: the segmenter narrows the run to the word
        // that holds the hit.
        std::u32string run;
        for (size_t i = from; i <= to; ++i) run.push_back(entries[i].ch);
        const plat::Str units = plat::str::fromUtf32(run);
        const auto current = static_cast<int64_t>(plat::str::utf16Index(units, hitIndex - from));
        int64_t wordStart = 0, wordEnd = 0;
        if (CMKSegmentor::sharedInstance().cutSentenceCurIndexStartIndexEndIndex(units, current, &wordStart,
                                                                                &wordEnd)) {
            const size_t newFrom = from + plat::str::kitIndex(units, static_cast<size_t>(std::max<int64_t>(wordStart, 0)));
            const size_t newTo = from + plat::str::kitIndex(units, static_cast<size_t>(std::max<int64_t>(wordEnd, 0)));
            if (newFrom <= hitIndex && hitIndex <= newTo && newTo <= to) {
                from = newFrom;
                to = newTo;
            }
        }
    }
    if (wordMode && to > from) {
        // Word gaps written as text positioning rather than spaces can be
        // as narrow as the gaps the average is made of: the page's own text
        // between the word's ends, where its lines put a space at every gap
        // wider than a fifth of an em, narrows the run to the word that
        // holds the hit.
        const plat::Point a = PDFSelectCentre(entries[from]);
        const plat::Point b = PDFSelectCentre(entries[to]);
        const DPKBox* spanRects = nullptr;
        const wchar_t* span = nullptr;
        int32_t spanCount = 0, spanLength = 0;
        if (page->GetSelectedText(static_cast<int32_t>(a.x), static_cast<int32_t>(a.y), static_cast<int32_t>(b.x),
                                  static_cast<int32_t>(b.y), 2, 1, &spanRects, &spanCount, &span, &spanLength) &&
            span)
            PDFSelectNarrowToWord(std::wstring(span, static_cast<size_t>(std::max(spanLength, 0))), hitIndex, &from,
                                  &to);
    }
    const plat::Point a = PDFSelectCentre(entries[from]);
    const plat::Point b = PDFSelectCentre(entries[to]);
    if (start) *start = PDFSelectViewPoint(pageRect, scale, a.x, a.y);
    if (end) *end = PDFSelectViewPoint(pageRect, scale, b.x, b.y);
    return PDFSelectCollect(document_, page, a, b, 2, pageRect, scale);
}
