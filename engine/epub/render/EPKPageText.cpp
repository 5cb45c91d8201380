// The page's text operations: the text between two points (the runs nearest
// each point, the characters from one to the other, assembled into lines
// with their rectangles) and the search of the page's text (the runs joined
// into lines, with blanks where words are apart and hyphens at line ends
// removed, searched with its matches' rectangles and context).
#include "epub/render/EPKPage.h"

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cwctype>
#include <limits>
#include <locale.h>

#include "epub/book/EKPageSlot.h"
#include "foundation/Geometry2D.h"

namespace {

// The text runs of a page in item order.
std::vector<const EKTextItem*> EPKTextRuns(const EKPageSlot* slot)
{
    std::vector<const EKTextItem*> runs;
    if (!slot)
        return runs;
    for (const EKPageEntry& entry : slot->entries) {
        const EKPageItem* item = entry.item.get();
        if (item && item->kind == kEKPageItemText && item->data)
            runs.push_back(static_cast<const EKTextItem*>(item->data));
    }
    return runs;
}

// The C library's classifications under a fixed UTF-8 locale, so that the
// answers do not depend on the user's locale.
locale_t EPKTextLocale()
{
    static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    return utf8;
}

bool EPKTextIsPunct(wchar_t c)
{
    const locale_t utf8 = EPKTextLocale();
    return utf8 && iswpunct_l(static_cast<wint_t>(c), utf8) != 0;
}

wchar_t EPKTextLower(wchar_t c)
{
    const locale_t utf8 = EPKTextLocale();
    return utf8 ? static_cast<wchar_t>(towlower_l(static_cast<wint_t>(c), utf8)) : c;
}

}  // namespace

wchar_t EPKTextFoldCase(wchar_t c)
{
    return EPKTextLower(c);
}

namespace {

bool EPKTextAsciiAlnum(wchar_t c)
{
    return (c >= L'0' && c <= L'9') || (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z');
}

const __DK_BOX& EPKTextCharBox(const EKTextItem& run, int32_t i)
{
    return reinterpret_cast<const __DK_BOX*>(run.boxes.get())[i];
}

bool EPKTextUsable(const EKTextItem* run)
{
    return run && run->count > 0 && run->text && run->boxes;
}

// The union box of characters from..to (the page's rule for the range).
bool EPKTextUnion(const EKTextItem& run, int32_t from, int32_t to, __DK_BOX* box)
{
    if (!run.boxes)
        return false;
    from = std::max(from, 0);
    if (run.count <= from)
        return false;
    if (to < 0 || to >= run.count)
        to = run.count - 1;
    if (to < from)
        to = from;
    *box = EPKTextCharBox(run, from);
    for (int32_t i = from + 1; i <= to; ++i)
        *box = UnionDKBox(*box, EPKTextCharBox(run, i));
    return true;
}

// The two boxes share a row: their bottoms are within half the smaller
// height, or they overlap vertically by more than that.
bool EPKTextSameRow(const __DK_BOX& a, const __DK_BOX& b)
{
    const double ha = std::fabs(a.y1 - a.y0), hb = std::fabs(b.y1 - b.y0);
    const double m = std::min(ha, hb) * 0.5;
    if (std::fabs(a.y1 - b.y1) < m)
        return true;
    return ha + hb - (std::max(a.y1, b.y1) - std::min(a.y0, b.y0)) > m;
}

bool EPKTextSameColumn(const __DK_BOX& a, const __DK_BOX& b)
{
    const double wa = std::fabs(a.x1 - a.x0), wb = std::fabs(b.x1 - b.x0);
    const double m = std::min(wa, wb) * 0.5;
    if (std::fabs(a.x1 - b.x1) < m)
        return true;
    return wa + wb - (std::max(a.x1, b.x1) - std::min(a.x0, b.x0)) > m;
}

// The boxes of the visual lines of characters from..to: a character that
// shares neither a row nor a column with the one before starts a new box.
std::vector<__DK_BOX> EPKTextLineBoxes(const EKTextItem& run, int32_t from, int32_t to)
{
    std::vector<__DK_BOX> boxes;
    if (!run.boxes)
        return boxes;
    from = std::max(from, 0);
    if (run.count <= from)
        return boxes;
    if (to < 0 || to >= run.count)
        to = run.count - 1;
    if (to < from)
        to = from;
    __DK_BOX current = EPKTextCharBox(run, from);
    for (int32_t i = from + 1; i <= to; ++i) {
        const __DK_BOX& previous = EPKTextCharBox(run, i - 1);
        const __DK_BOX& next = EPKTextCharBox(run, i);
        if (EPKTextSameRow(previous, next) || EPKTextSameColumn(previous, next)) {
            current = UnionDKBox(current, next);
        } else {
            boxes.push_back(current);
            current = next;
        }
    }
    boxes.push_back(current);
    return boxes;
}

// The first character whose box holds the point, or -1.
int32_t EPKTextCharAt(const EKTextItem& run, double x, double y)
{
    for (int32_t i = 0; run.boxes && i < run.count; ++i) {
        const __DK_BOX& b = EPKTextCharBox(run, i);
        if (b.x0 <= x && x <= b.x1 && b.y0 <= y && y <= b.y1)
            return i;
    }
    return -1;
}

bool EPKTextSameBox(const __DK_BOX& a, const __DK_BOX& b)
{
    constexpr double kEps = 1e-4;
    return std::fabs(a.x0 - b.x0) <= kEps && std::fabs(a.y0 - b.y0) <= kEps && std::fabs(a.x1 - b.x1) <= kEps &&
           std::fabs(a.y1 - b.y1) <= kEps;
}

// Where a point of a selection lies: a run and the character in it.
struct EPKTextNearest {
    bool hit = false;
    const EKTextItem* run = nullptr;
    int32_t index = -1;
};

// The run nearest the point p, looking towards the other point q: a
// character under p, else a line p lies beside (above or below it, or
// before its start, by less than a line or a character), else the nearest
// line in p's column or row, else the nearest line ahead of p.
EPKTextNearest EPKTextFindNearest(const std::vector<const EKTextItem*>& runs, __DK_POS p, __DK_POS q)
{
    constexpr double kTie = 1e-4;
    const bool forwardX = std::fabs(p.x - q.x) <= kTie ? p.y < q.y : p.x < q.x;
    const bool forwardY = std::fabs(p.y - q.y) <= kTie ? p.x < q.x : p.y < q.y;
    constexpr double kFar = std::numeric_limits<double>::max();

    int best = 4;
    const EKTextItem* bestRun = nullptr;
    __DK_BOX bestLine{};
    const EKTextItem* rowRun = nullptr;
    const EKTextItem* columnRun = nullptr;
    const EKTextItem* diagonalRun = nullptr;
    __DK_BOX rowLine{};
    double rowDistance = kFar, columnDistance = kFar, diagonalDistance = kFar;

    for (const EKTextItem* run : runs) {
        if (!run || run->count <= 0)
            continue;
        bool exact = false;
        for (const __DK_BOX& box : EPKTextLineBoxes(*run, 0, -1)) {
            if (box.x0 <= p.x && p.x <= box.x1 && box.y0 <= p.y && p.y <= box.y1) {
                best = 0;
                bestRun = run;
                exact = true;
                break;
            }
            if (box.y0 <= p.y && p.y <= box.y1) {
                const double d = std::fabs((forwardX ? box.x0 : box.x1) - p.x);
                if (best >= 3 && d < (box.x1 - box.x0) / run->count) {
                    best = 2;
                    bestRun = run;
                    bestLine = box;
                } else if (d < rowDistance) {
                    rowDistance = d;
                    rowRun = run;
                    rowLine = box;
                }
            } else if (box.x0 <= p.x && p.x <= box.x1) {
                const double d = std::fabs((forwardY ? box.y0 : box.y1) - p.y);
                if (best >= 2 && d < (box.y1 - box.y0) * 0.5) {
                    best = 1;
                    bestRun = run;
                } else if (d < columnDistance) {
                    columnDistance = d;
                    columnRun = run;
                }
            } else {
                const bool aheadX = forwardX ? p.x < box.x0 : p.x > box.x1;
                const bool aheadY = forwardY ? p.y < box.y0 : p.y > box.y1;
                if (!aheadX || !aheadY)
                    continue;
                const double d =
                    std::fabs(forwardX ? box.x0 - p.x : p.x - box.x1) + std::fabs(forwardY ? box.y0 - p.y : p.y - box.y1);
                if (best == 4 && d < box.y1 - box.y0) {
                    best = 3;
                    bestRun = run;
                } else if (d < diagonalDistance) {
                    diagonalDistance = d;
                    diagonalRun = run;
                }
            }
        }
        if (exact)
            break;
    }

    // A point beside a line (in its rows) takes the line's character nearest
    // to it: p's x held inside the line, at the line's middle height.
    const auto besideLine = [&p](const EKTextItem& run, const __DK_BOX& line) {
        const double x = std::clamp(p.x, line.x0, line.x1);
        return EPKTextCharAt(run, x, (line.y0 + line.y1) / 2);
    };
    const auto middleY = [](const EKTextItem& run) {
        __DK_BOX u{};
        EPKTextUnion(run, 0, -1, &u);
        return (u.y0 + u.y1) / 2;
    };

    EPKTextNearest out;
    switch (best) {
    case 0:
        out.run = bestRun;
        out.index = EPKTextCharAt(*bestRun, p.x, p.y);
        break;
    case 1:
        out.run = bestRun;
        out.index = EPKTextCharAt(*bestRun, p.x, middleY(*bestRun));
        break;
    case 2:
        out.run = bestRun;
        out.index = besideLine(*bestRun, bestLine);
        break;
    case 3:
        out.run = bestRun;
        break;
    default:
        if (columnRun) {
            out.run = columnRun;
            out.index = EPKTextCharAt(*columnRun, p.x, middleY(*columnRun));
        } else if (rowRun) {
            out.run = rowRun;
            out.index = besideLine(*rowRun, rowLine);
        } else {
            out.run = diagonalRun;
        }
        break;
    }
    out.hit = best <= 3;
    return out;
}

// Characters a..b of the run (either order; b -1 the last) as segments:
// characters drawn over each other stay together, others each make one.
void EPKTextAddSegments(std::vector<EKTextSegment>* segments, const EKTextItem& run, int32_t a, int32_t b)
{
    int32_t lo = a, hi = b;
    if (b != -1 && a > b)
        std::swap(lo, hi);
    const int32_t start = std::max(lo, 0);
    if (hi < 0)
        hi = run.count - 1;
    if (start >= run.count || start > hi || hi > run.count - 1)
        return;
    int32_t first = start;
    for (int32_t i = start; i <= hi; ++i) {
        if (i < hi) {
            const __DK_BOX& c = EPKTextCharBox(run, i);
            const __DK_BOX& n = EPKTextCharBox(run, i + 1);
            if (EPKTextSameRow(c, n) && EPKTextSameColumn(c, n))
                continue;
        }
        EKTextSegment segment;
        EPKTextUnion(run, first, i, &segment.box);
        segment.text.assign(run.text + first, run.text + i + 1);
        segments->push_back(std::move(segment));
        first = i + 1;
    }
}

// Everything from run A's character a to run B's character b, in item
// order, whichever of the two comes first.
void EPKTextCollectBetween(std::vector<EKTextSegment>* segments, const std::vector<const EKTextItem*>& runs,
                           const EKTextItem* a, int32_t ia, const EKTextItem* b, int32_t ib)
{
    segments->clear();
    if (a == b && ib != -1 && ib < ia)
        std::swap(ia, ib);
    bool started = false;
    for (const EKTextItem* run : runs) {
        if (!EPKTextUsable(run))
            continue;
        if (!started) {
            if (run != a && run != b)
                continue;
            if (run == b && run != a) {
                std::swap(a, b);
                std::swap(ia, ib);
            }
            started = true;
        }
        if (run == a && run == b) {
            EPKTextAddSegments(segments, *run, ia, ib);
            return;
        }
        if (run == a) {
            EPKTextAddSegments(segments, *run, ia, -1);
        } else if (run == b) {
            EPKTextAddSegments(segments, *run, 0, ib);
            return;
        } else {
            EPKTextAddSegments(segments, *run, 0, -1);
        }
    }
}

// The runs inside the rectangle: a run the rectangle holds whole (or that
// holds the rectangle) whole, else its characters under the rectangle's
// horizontal extent.
void EPKTextCollectInRect(std::vector<EKTextSegment>* segments, const std::vector<const EKTextItem*>& runs,
                          __DK_BOX r)
{
    NormalizeDKBox(r);
    segments->clear();
    for (const EKTextItem* run : runs) {
        if (!EPKTextUsable(run))
            continue;
        __DK_BOX u{};
        EPKTextUnion(*run, 0, -1, &u);
        if (!(u.x0 <= r.x1 && u.x1 >= r.x0 && u.y0 <= r.y1 && u.y1 >= r.y0))
            continue;
        const __DK_BOX inside = IntersectDKBox(u, r);
        EKTextSegment segment;
        if (EPKTextSameBox(u, inside) || EPKTextSameBox(r, inside)) {
            segment.box = u;
            segment.text.assign(run->text, run->text + run->count);
        } else {
            const double middle = (u.y0 + u.y1) / 2;
            int32_t s = EPKTextCharAt(*run, inside.x0, middle);
            int32_t e = EPKTextCharAt(*run, inside.x1, middle);
            if (s < 0)
                s = 0;
            if (e < 0)
                e = run->count - 1;
            if (e < s)
                std::swap(s, e);
            EPKTextUnion(*run, s, e, &segment.box);
            segment.text.assign(run->text + s, run->text + e + 1);
        }
        segments->push_back(std::move(segment));
    }
}

struct EPKTextComparison {
    bool sameLine = false;
    bool adjacent = false;
    bool gap = false;
};

EPKTextComparison EPKTextCompare(const __DK_BOX& p, size_t pChars, const __DK_BOX& c, size_t cChars)
{
    const double hp = std::fabs(p.y1 - p.y0), hc = std::fabs(c.y1 - c.y0);
    const double h = std::max(hp, hc), g = std::min(hp, hc);
    const double f = hp + hc + std::min(p.y0, c.y0) - std::max(p.y1, c.y1);
    const size_t chars = pChars + cChars;
    const double e = chars ? (std::fabs(p.x1 - p.x0) + std::fabs(c.x1 - c.x0)) / static_cast<double>(chars) : 0;
    const double d = c.x0 - p.x1;
    EPKTextComparison out;
    if (std::fabs(p.y1 - c.y1) < g * 0.5 || f > g * 0.5) {
        out.sameLine = true;
        out.adjacent = d < 2 * h;
        out.gap = d > 0.35 * e;
    }
    return out;
}

// The same text drawn again over the previous piece (bold made by drawing
// twice): equal texts that overlap along x.
bool EPKTextDuplicate(const __DK_BOX& p, const std::wstring& pText, const __DK_BOX& c, const std::wstring& cText,
                      bool skipLineTest)
{
    if (pText != cText)
        return false;
    if (!skipLineTest && !EPKTextCompare(p, pText.size(), c, cText.size()).sameLine)
        return false;
    const double wp = p.x1 - p.x0, wc = c.x1 - c.x0;
    const double m = std::min(wp, wc);
    return std::fabs(p.x1 - c.x1) < m * 0.35 || wp + wc + std::min(p.x0, c.x0) - std::max(p.x1, c.x1) > m * 0.65;
}

// The selection's text and rectangles from its segments: pieces on one line
// joined (with a blank where they are apart, when blanks are asked for),
// lines joined with "\n" or a blank after a letter or digit, and one
// rectangle a segment or, with mergeLines, one a run of adjacent pieces.
void EPKTextAssemble(EKTextSelection* selection, bool blanks, bool lineBreaks, bool mergeLines)
{
    selection->rectangles.clear();
    selection->text.clear();
    const std::vector<EKTextSegment>& segments = selection->segments;
    if (segments.empty())
        return;
    const EKTextSegment* p = &segments.front();
    selection->text = p->text;
    __DK_BOX line = p->box;
    if (!mergeLines)
        selection->rectangles.push_back(p->box);
    for (size_t i = 1; i < segments.size(); ++i) {
        const EKTextSegment& c = segments[i];
        const EPKTextComparison cmp = EPKTextCompare(p->box, p->text.size(), c.box, c.text.size());
        if (cmp.sameLine) {
            if (EPKTextDuplicate(p->box, p->text, c.box, c.text, true))
                continue;
            if (blanks && cmp.gap)
                selection->text += L' ';
        } else if (lineBreaks) {
            selection->text += L'\n';
        } else if (blanks && !selection->text.empty() && EPKTextAsciiAlnum(selection->text.back())) {
            selection->text += L' ';
        }
        selection->text += c.text;
        if (!mergeLines) {
            selection->rectangles.push_back(c.box);
        } else if (cmp.sameLine && cmp.adjacent) {
            line = UnionDKBox(line, c.box);
        } else {
            selection->rectangles.push_back(line);
            line = c.box;
        }
        p = &c;
    }
    if (mergeLines)
        selection->rectangles.push_back(line);
}

// A piece of the page text: a run's characters, possibly with a blank added
// after them or a line-end hyphen removed.
struct EPKTextLineSegment {
    const EKTextItem* run = nullptr;
    __DK_BOX box{};
    std::wstring text;
    bool blankAdded = false;
};

void EPKTextAddGapSpace(EPKTextLineSegment& p, const EPKTextLineSegment& n)
{
    if (p.blankAdded || n.box.x0 < p.box.x1)
        return;
    const size_t chars = p.text.size() + n.text.size();
    if (chars == 0)
        return;
    const double e = (p.box.x1 - p.box.x0 + n.box.x1 - n.box.x0) / static_cast<double>(chars);
    if (n.box.x0 - p.box.x1 > 0.35 * e) {
        p.text += L' ';
        const double widened = std::min(n.box.x0, p.box.x1 + e);
        if (widened > p.box.x1)
            p.box.x1 = widened;
        p.blankAdded = true;
    }
}

// The end of a line before the next: a word broken by a hyphen is joined;
// a word or punctuation followed by a word on the next line gets a blank.
void EPKTextJoinLineEnds(EPKTextLineSegment& p, const EPKTextLineSegment* q, const EPKTextLineSegment* n)
{
    if (p.text.empty() || p.text.back() == L' ')
        return;
    const wchar_t d = n && !n->text.empty() ? n->text.front() : 0;
    const wchar_t last = p.text.back();
    if (last == L'-') {
        wchar_t c = 0;
        if (p.text.size() >= 2)
            c = p.text[p.text.size() - 2];
        else if (q && !q->text.empty())
            c = q->text.back();
        if (c && EPKTextAsciiAlnum(c) && EPKTextAsciiAlnum(d)) {
            p.text.pop_back();
            return;
        }
    }
    if ((EPKTextAsciiAlnum(last) || EPKTextIsPunct(last)) && EPKTextAsciiAlnum(d) && !p.blankAdded) {
        p.text += L' ';
        p.blankAdded = true;
    }
}

// The page text: every run a segment, runs that share a row joined into
// lines (the same text drawn twice kept once), lines laid end to end.
std::vector<EPKTextLineSegment> EPKTextBuildPageText(const std::vector<const EKTextItem*>& runs)
{
    std::vector<EPKTextLineSegment> all;
    std::vector<std::vector<EPKTextLineSegment>> lines;
    for (const EKTextItem* run : runs) {
        if (!EPKTextUsable(run))
            continue;
        EPKTextLineSegment n;
        n.run = run;
        EPKTextUnion(*run, 0, -1, &n.box);
        n.text.assign(run->text, run->text + run->count);
        if (lines.empty()) {
            lines.push_back({std::move(n)});
            continue;
        }
        std::vector<EPKTextLineSegment>& line = lines.back();
        EPKTextLineSegment& p = line.back();
        if (EPKTextSameRow(p.box, n.box)) {
            if (EPKTextDuplicate(p.box, p.text, n.box, n.text, true))
                continue;
            EPKTextAddGapSpace(p, n);
            line.push_back(std::move(n));
        } else {
            const EPKTextLineSegment* q = line.size() >= 2 ? &line[line.size() - 2] : nullptr;
            EPKTextJoinLineEnds(p, q, &n);
            lines.push_back({std::move(n)});
        }
    }
    for (auto& line : lines)
        for (auto& segment : line)
            all.push_back(std::move(segment));
    return all;
}

// The index of the earliest keyword at or after from, and which; with
// several keywords a later one counts only when it ends within the best
// match so far.
int64_t EPKTextFindEarliest(const std::wstring& text, const std::vector<std::wstring>& keywords, size_t from,
                            size_t* which)
{
    size_t end = text.size();
    int64_t best = -1;
    for (size_t k = 0; k < keywords.size(); ++k) {
        const size_t at = text.find(keywords[k], from);
        if (at == std::wstring::npos || at + keywords[k].size() > end)
            continue;
        if (best < 0 || static_cast<int64_t>(at) < best) {
            best = static_cast<int64_t>(at);
            *which = k;
            end = at + keywords[k].size();
        }
    }
    return best;
}

// The line boxes of a segment's characters from..to (its run's indices).
std::vector<__DK_BOX> EPKTextSegmentBoxes(const EPKTextLineSegment& s, int32_t from, int32_t to)
{
    if (from >= s.run->count)
        return {};
    return EPKTextLineBoxes(*s.run, from, to);
}

}  // namespace

int CEPKPage::GetTextBetweenPoints(const __DK_BOX** rects, uint32_t* rectCount, const wchar_t** text,
                                   uint32_t* textLength, int32_t lineBreaks, int32_t mergeLines, double x0,
                                   double y0, double x1, double y1)
{
    CEosAutoRWLock hold(m_lock, CEosAutoRWLock::kRead);
    if (!m_selection)
        return kEPKSelectNoRecord;
    const std::vector<const EKTextItem*> runs = EPKTextRuns(m_slot);
    const __DK_POS first{x0, y0}, second{x1, y1};
    const EPKTextNearest a = EPKTextFindNearest(runs, first, second);
    if (a.hit) {
        if (!a.run)
            return kEPKSelectFirstPointNoRun;
        const EPKTextNearest b = EPKTextFindNearest(runs, second, first);
        if (!b.run)
            return kEPKSelectSecondPointNoRun;
        EPKTextCollectBetween(&m_selection->segments, runs, a.run, a.index, b.run, b.index);
    } else {
        EPKTextCollectInRect(&m_selection->segments, runs, {x0, y0, x1, y1});
    }
    EPKTextAssemble(m_selection.get(), true, lineBreaks != 0, mergeLines != 0);
    const bool none = m_selection->rectangles.empty();
    if (rects)
        *rects = none ? nullptr : m_selection->rectangles.data();
    if (rectCount)
        *rectCount = static_cast<uint32_t>(m_selection->rectangles.size());
    if (text)
        *text = m_selection->text.empty() ? nullptr : m_selection->text.c_str();
    if (textLength)
        *textLength = static_cast<uint32_t>(m_selection->text.size());
    return 0;
}

int CEPKPage::FindText(const EKSearchQuery* query, const EKSearchResult** results, int32_t* count)
{
    {
        CEosAutoRWLock hold(m_lock, CEosAutoRWLock::kWrite);
        m_results.clear();
        m_stored.clear();
    }
    if (results)
        *results = nullptr;
    if (count)
        *count = 0;
    if (!query || !query->text || !query->text[0])
        return kEPKFindUnusable;

    std::vector<EPKTextLineSegment> segments;
    {
        CEosAutoRWLock hold(m_lock, CEosAutoRWLock::kRead);
        segments = EPKTextBuildPageText(EPKTextRuns(m_slot));
    }
    if (segments.empty())
        return kEPKFindNothing;

    const std::wstring sought(query->text);
    std::vector<std::wstring> keywords;
    if (query->splitWords) {
        size_t at = 0;
        while (at < sought.size()) {
            const size_t start = sought.find_first_not_of(L' ', at);
            if (start == std::wstring::npos)
                break;
            const size_t end = std::min(sought.find(L' ', start), sought.size());
            keywords.push_back(sought.substr(start, end - start));
            at = end;
        }
    } else {
        keywords.push_back(sought);
    }
    if (keywords.empty())
        return kEPKFindUnusable;

    // The page text laid end to end, where each segment starts in it, and a
    // lower-cased copy to search unless the case must match.
    std::wstring original;
    std::vector<size_t> starts;
    for (const EPKTextLineSegment& s : segments) {
        starts.push_back(original.size());
        original += s.text;
    }
    std::wstring searched = original;
    if (!query->matchCase) {
        for (wchar_t& c : searched)
            c = EPKTextLower(c);
        for (std::wstring& k : keywords)
            for (wchar_t& c : k)
                c = EPKTextLower(c);
    }
    const bool wholeWords = query->wholeWords && std::all_of(sought.begin(), sought.end(), EPKTextAsciiAlnum);
    const int32_t context = query->contextLength;

    std::vector<StoredResult> found;
    size_t t = 0;
    for (;;) {
        size_t which = 0;
        const int64_t at = EPKTextFindEarliest(searched, keywords, t, &which);
        if (at < 0)
            break;
        const size_t i = static_cast<size_t>(at);
        const size_t n = keywords[which].size();
        t = i + 1;
        if (wholeWords && ((i > 0 && EPKTextAsciiAlnum(searched[i - 1])) ||
                           (i + n < searched.size() && EPKTextAsciiAlnum(searched[i + n]))))
            continue;
        const size_t last = i + n - 1;
        // The segments the match covers, and its offsets in the first and
        // the last of them.
        const size_t first = static_cast<size_t>(std::upper_bound(starts.begin(), starts.end(), i) - starts.begin()) - 1;
        const size_t end = static_cast<size_t>(std::upper_bound(starts.begin(), starts.end(), last) - starts.begin()) - 1;

        EKTextSelection pieces;
        for (size_t s = first; s <= end; ++s) {
            const EPKTextLineSegment& segment = segments[s];
            const int32_t from = s == first ? static_cast<int32_t>(i - starts[s]) : 0;
            const int32_t to = s == end ? static_cast<int32_t>(last - starts[s]) : -1;
            std::vector<__DK_BOX> boxes = EPKTextSegmentBoxes(segment, from, -1);
            if (s == end) {
                // The match ends in this segment: each piece is cut down to
                // the lines that hold the match's characters, and a piece on
                // a line after the match is left out (not kept as an empty
                // rectangle).
                const std::vector<__DK_BOX> matched = EPKTextSegmentBoxes(segment, 0, to);
                std::vector<__DK_BOX> cut;
                for (__DK_BOX piece : boxes) {
                    bool met = false;
                    for (const __DK_BOX& box : matched) {
                        const __DK_BOX common = IntersectDKBox(piece, box);
                        if (common.x1 - common.x0 > 0 && common.y1 - common.y0 > 0) {
                            piece = common;
                            met = true;
                        }
                    }
                    if (met)
                        cut.push_back(piece);
                }
                boxes = std::move(cut);
            }
            for (const __DK_BOX& box : boxes) {
                EKTextSegment piece;
                piece.box = box;
                piece.text = segment.text;
                pieces.segments.push_back(std::move(piece));
            }
        }
        // A segment over several lines gives one piece a line: only the last
        // of equal neighbours keeps the text, so that a piece is never taken
        // for the same text drawn twice.
        for (size_t p = 0; p + 1 < pieces.segments.size(); ++p)
            if (pieces.segments[p].text == pieces.segments[p + 1].text)
                pieces.segments[p].text.clear();
        EPKTextAssemble(&pieces, false, false, true);
        if (pieces.rectangles.empty())
            continue;
        StoredResult result;
        result.rects = std::move(pieces.rectangles);
        if (context >= 0) {
            // k characters before the match (at most the context length),
            // the match, and twice the context length less k after it.
            const size_t l = static_cast<size_t>(context);
            const size_t k = std::min(l, i);
            const size_t after = std::min(2 * l - k, original.size() - (i + n));
            result.context = original.substr(i - k, k + n + after);
            result.hasContext = !result.context.empty();
            if (result.hasContext) {
                result.matchStart = static_cast<int32_t>(k);
                result.matchLength = static_cast<int32_t>(n);
            }
        }
        found.push_back(std::move(result));
    }
    if (found.empty())
        return kEPKFindNothing;

    CEosAutoRWLock hold(m_lock, CEosAutoRWLock::kWrite);
    m_stored = std::move(found);
    m_results.clear();
    for (const StoredResult& stored : m_stored) {
        EKSearchResult result;
        result.rects = stored.rects.data();
        result.rectCount = static_cast<int32_t>(stored.rects.size());
        result.contextText = stored.hasContext ? stored.context.c_str() : nullptr;
        result.matchStart = stored.matchStart;
        result.matchLength = stored.matchLength;
        m_results.push_back(result);
    }
    if (results)
        *results = m_results.data();
    if (count)
        *count = static_cast<int32_t>(m_results.size());
    return kEPKFindFound;
}
