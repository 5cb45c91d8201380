// The page's text in reading order or inside a box, and the search of it
// with rectangles and excerpts.
#include "drux/pages/XPLPageText.h"

#include "drux/core/kit/XEKTextSearch.h"
#include "drux/pages/XPLContent.h"
#include "drux/pages/XPLGraphicUnitEnumerator.h"
#include "drux/pages/XPLPage.h"
#include "drux/text/XPLText.h"
#include "drux/text/XPLTextCodeIterator.h"
#include "foundation/EosStream.h"
#include "foundation/EosSync.h"
#include "foundation/Geometry2D.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {

constexpr double kPageTextAxisTolerance = 1e-6;
// Compared with the top of a row's first record, so small differences cannot add up along a row.
constexpr double kPageTextRowTolerance = 0.0001;

// The unit vector of a reading direction (y grows downwards).
void PageTextDirectionVector(int32_t direction, double& x, double& y)
{
    switch (direction) {
    case 90: x = 0; y = 1; break;
    case 180: x = -1; y = 0; break;
    case 270: x = 0; y = -1; break;
    // Any value other than 90, 180 and 270 counts as reading to the right.
    default: x = 1; y = 0; break;
    }
}

bool PageTextHorizontal(int32_t rotation)
{
    return rotation == 0 || rotation == 180;
}

// The box's centre on the cross axis of the reading direction.
double PageTextCrossCentre(const __DK_BOX& box, int32_t direction)
{
    return PageTextHorizontal(direction) ? (box.y0 + box.y1) / 2 : (box.x0 + box.x1) / 2;
}

// A coordinate on the unit's reading axis mapped onto the page's.
double PageTextMapPosition(const __DK_MATRIX& m, int32_t unitDirection, int32_t pageRotation, double cross,
                           double position)
{
    // The unit's direction decides which coordinate the position is, and the page rotation decides
    // which one is read back. For a quarter turn with a=0, b=1, c=-1, d=0, position 10 at cross 2
    // becomes the point (-2, 10), and the result is its y, 10.
    __DK_POS point = PageTextHorizontal(unitDirection) ? __DK_POS{position, cross} : __DK_POS{cross, position};
    TransformDKPos(m, point);
    return PageTextHorizontal(pageRotation) ? point.x : point.y;
}

// The records of all groups in order.
std::vector<XPL_PAGETEXTLINE*> PageTextFlatten(const XPLPageTextLines& groups)
{
    // The pointers are borrowed: they hold as long as the groups keep their records.
    std::vector<XPL_PAGETEXTLINE*> records;
    for (const auto& group : groups) {
        for (const auto& record : group)
            records.push_back(record.get());
    }
    return records;
}

// The texts of the groups in order, each ending with a line feed when the
// separator is asked for (empty groups give nothing).
void PageTextJoin(const XPLPageTextLines& groups, bool separator, CUnicodeString& text)
{
    text.Empty();
    for (const auto& group : groups) {
        if (group.empty())
            continue;
        // Records are joined with nothing between them, so word gaps and joined line ends must
        // already be in their texts.
        for (const auto& record : group)
            text += record->Get().Text;
        if (separator)
            text += L'\n';
    }
}

// A row of the boxed text: its index, characters, top and mean height.
struct PageTextRowSummary {
    // Position in both the row list and the summary list, so a summary can still find its row
    // after sorting.
    int64_t Index = 0;
    int64_t CharCount = 0;
    double Top = 0;
    double MeanHeight = 0;
};

// The overlap of [a, a + ha] and [b, b + hb].
double PageTextOverlap(double a, double ha, double b, double hb)
{
    // Negative when the spans are apart: [0, 10] and [8, 18] give 2, [0, 10] and [12, 20] give -2.
    return std::min(a + ha, b + hb) - std::max(a, b);
}

bool PageTextAllAsciiAlnum(const CUnicodeString& text)
{
    for (uint32_t i = 0; i < text.GetLength(); ++i) {
        if (!IsAsciiAlnum(int32_t(text[i])))
            return false;
    }
    return true;
}

wchar_t* PageTextCopy(const CUnicodeString& text)
{
    // One more character for the closing zero. The caller owns the array and frees it with
    // delete[].
    auto* copy = new wchar_t[size_t(text.GetLength()) + 1];
    std::copy(text.GetBuffer(), text.GetBuffer() + text.GetLength(), copy);
    copy[text.GetLength()] = 0;
    return copy;
}

// Calls `visit` with every text code of the content (composites entered)
// that the read filter keeps, its unit and the matrix that places it.
template <typename Visit>
void PageTextWalk(CXPLContent* content, int32_t readFilter, Visit visit)
{
    CXPLTextCodeIterator codes(content, true, readFilter);
    while (codes.Next() != 0) {
        __DK_MATRIX matrix{1, 0, 0, 1, 0, 0};
        CXPLText* unit = nullptr;
        XPL_TEXTCODE* code = nullptr;
        codes.GetCurrent(nullptr, &matrix, &unit, &code);
        if (unit != nullptr && code != nullptr)
            visit(*unit, *code, matrix);
    }
}

}  // namespace

// ---- Records -----------------------------------------------------------------------------

bool XPLPlacedRotation(const __DK_MATRIX& m, int32_t readDirection, int32_t* rotation)
{
    double ux = 0;
    double uy = 0;
    PageTextDirectionVector(readDirection, ux, uy);
    // Only the linear part of the matrix counts; a translation does not turn text.
    const double px = ux * m.a + uy * m.c;
    const double py = ux * m.b + uy * m.d;
    int32_t nearest;
    // The nearest quarter turn is reported even for slanted text. At 45 degrees both parts are
    // equal and the horizontal one wins, giving 0, while the function itself returns false.
    if (std::fabs(px) >= std::fabs(py))
        nearest = px >= 0 ? 0 : 180;
    else
        nearest = py >= 0 ? 90 : 270;
    if (rotation != nullptr)
        *rotation = nearest;
    const bool axisAligned = std::fabs(m.b) < kPageTextAxisTolerance && std::fabs(m.c) < kPageTextAxisTolerance;
    const bool quarterTurn = std::fabs(m.a) < kPageTextAxisTolerance && std::fabs(m.d) < kPageTextAxisTolerance;
    const double determinant = double(m.a) * m.d - double(m.b) * m.c;
    // True only if the axes map onto axes and the matrix does not flatten the text to a line or a
    // point.
    return (axisAligned || quarterTurn) && std::fabs(determinant) > kPageTextAxisTolerance;
}

// Places a run on the page: PageRun gets its own copies of the text, kernings and positions in
// page units, while Source only points to the original run, which must outlive the record if it is
// to be used.
XPL_PAGETEXTLINE::XPL_PAGETEXTLINE(const XPL_TEXTCODE& run, const __DK_MATRIX& m, int32_t readDirection)
    : Source(&run)
{
    int32_t rotation = 0;
    const bool exact = XPLPlacedRotation(m, readDirection, &rotation);
    PageRun.Text = run.Text;
    PageRun.Bounds = TransformDKBox(m, run.Bounds);
    double ux = 0;
    double uy = 0;
    PageTextDirectionVector(readDirection, ux, uy);
    // How long a unit of the run's reading axis is on the page.
    const double scale = std::hypot(ux * m.a + uy * m.c, ux * m.b + uy * m.d);
    // Spacing is a length, so only the scale applies. With a matrix that doubles everything the
    // scale is 2, and a spacing of 3 becomes 6.
    PageRun.CharSpace = run.CharSpace * scale;
    if (run.Kernings != nullptr) {
        PageRun.Kernings = new std::vector<XPL_TEXTCODE::KerningEntry>(*run.Kernings);
        for (XPL_TEXTCODE::KerningEntry& entry : *PageRun.Kernings)
            entry.Distance *= scale;
    }
    // Single coordinates can be carried over only when axes map onto axes; for slanted text
    // PageRun gets no positions. The cross centre merely completes the point, as it has no real
    // effect on the coordinate read back.
    if (exact && run.Positions != nullptr && run.PositionCount > 0) {
        const double cross = PageTextCrossCentre(run.Bounds, readDirection);
        PageRun.Positions = new double[run.PositionCount];
        PageRun.PositionCount = run.PositionCount;
        for (uint32_t i = 0; i < run.PositionCount; ++i)
            PageRun.Positions[i] = PageTextMapPosition(m, readDirection, rotation, cross, run.Positions[i]);
    }
    // Comes last because the line is built from the address of PageRun, which must be complete by
    // then.
    Line.emplace(&PageRun, nullptr, rotation);
}

// ---- Extraction ---------------------------------------------------------------------------

int CXPLPage::WholeText(CUnicodeString& text, bool separator, XPLPageTextLines* lines)
{
    return ReadingOrderText(kXPLUnitsTextReadable, text, separator, lines, nullptr);
}

int CXPLPage::ReadingOrderText(int32_t readFilter, CUnicodeString& text, bool separator, XPLPageTextLines* lines,
                               bool* textWithheld)
{
    // Outputs are emptied before any check, so a refusal or an error never leaves old text with
    // the caller.
    text.Empty();
    if (lines != nullptr)
        lines->clear();
    if (textWithheld != nullptr)
        *textWithheld = false;
    CXPLContent* content = GetContent();
    if (content == nullptr)
        return 1;
    // The page's own segment first: nothing of a page the reader may not
    // see, no text of one whose text the reader may not take.
    if (!MayBeSeen())
        return 0;
    if (!MayReadContent(kXPLReadText)) {
        // With the stricter filter a refused page gives an empty text and success. With a wider
        // filter the walk goes on, and the flag tells the caller that the text must not be handed
        // out.
        if (readFilter == kXPLUnitsTextReadable)
            return 0;
        if (textWithheld != nullptr)
            *textWithheld = true;
    }
    XPLPageTextLines groups;
    try {
        PageTextWalk(content, readFilter, [&](const CXPLText& unit, const XPL_TEXTCODE& code, const __DK_MATRIX& matrix) {
            // One unit that may be seen but not read is enough to set the flag for the whole page.
            if (textWithheld != nullptr && !*textWithheld && !unit.MayBeRead(kXPLUnitsTextReadable))
                *textWithheld = true;
            auto record = std::make_unique<XPL_PAGETEXTLINE>(code, matrix, unit.ReadDirection);
            // The first record opens the first group. From then on each group holds at least one
            // record, so the calls of back() below are valid.
            if (groups.empty()) {
                groups.emplace_back();
                groups.back().push_back(std::move(record));
                return;
            }
            auto& group = groups.back();
            XEK_TEXTLINE& last = group.back()->Get();
            // Only the last record read is compared, so lines follow the order of the content and
            // not the position on the page.
            if (last.IsSameLine(record->Get())) {
                // Text drawn twice at one place (bold made by overprinting)
                // counts once.
                if (last.IsDuplicateOf(record->Get(), true))
                    return;
                last.AppendWordGap(record->Get());
                group.push_back(std::move(record));
                return;
            }
            // Without a separator the line end is settled in the record's own text. With one,
            // PageTextJoin adds the line feed instead.
            if (!separator) {
                const XEK_TEXTLINE* before = group.size() >= 2 ? &group[group.size() - 2]->Get() : nullptr;
                last.JoinLineEnd(before, &record->Get());
            }
            // Adding a group may move the list's storage, so the reference taken above is no
            // longer used and the new group is fetched afresh.
            groups.emplace_back();
            groups.back().push_back(std::move(record));
        });
    } catch (const std::bad_alloc&) {
        return 8;
    }
    // The text has to be joined before the groups are moved out to the caller.
    PageTextJoin(groups, separator, text);
    if (lines != nullptr)
        *lines = std::move(groups);
    return 0;
}

int CXPLPage::BoxedText(CUnicodeString& text, const __DK_BOX& area, bool separator, XPLPageTextLines* rowsOut)
{
    text.Empty();
    if (rowsOut != nullptr)
        rowsOut->clear();
    CXPLContent* content = GetContent();
    if (content == nullptr)
        return 1;
    if (!MayReadContent(kXPLReadText))
        return 0;
    __DK_BOX box = area;
    // The caller may give the corners in any order; the comparisons below need x0 <= x1 and y0 <=
    // y1.
    NormalizeDKBox(box);
    XPLPageTextLines rows;
    try {
        std::vector<std::unique_ptr<XPL_PAGETEXTLINE>> records;
        PageTextWalk(content, kXPLUnitsTextReadable, [&](const CXPLText& unit, const XPL_TEXTCODE& code,
                                                         const __DK_MATRIX& matrix) {
            const __DK_BOX placed = TransformDKBox(matrix, code.Bounds);
            // Touching edges count as inside.
            if (placed.x0 > box.x1 || placed.x1 < box.x0 || placed.y0 > box.y1 || placed.y1 < box.y0)
                return;
            records.push_back(std::make_unique<XPL_PAGETEXTLINE>(code, matrix, unit.ReadDirection));
        });
        if (records.empty())
            return 0;
        // The grouping below looks only at the latest row, so records of equal top must come one
        // after another. The stable sort keeps content order among equals.
        std::stable_sort(records.begin(), records.end(),
                         [](const auto& a, const auto& b) { return CompareLinesByTop(&a->Get(), &b->Get()); });
        double rowTop = 0;
        for (auto& record : records) {
            const double top = record->Get().Box.y0;
            // Tops 10, 10.00005 and 10.00015 give two rows: the second is within 0.0001 of 10, the
            // third is not and starts a new row.
            if (rows.empty() || std::fabs(top - rowTop) > kPageTextRowTolerance) {
                rows.emplace_back();
                rowTop = top;
            }
            rows.back().push_back(std::move(record));
        }

        // Sized once and not changed afterwards, because the sorted list below keeps pointers into
        // it.
        std::vector<PageTextRowSummary> summaries(rows.size());
        for (size_t i = 0; i < rows.size(); ++i) {
            PageTextRowSummary& summary = summaries[i];
            summary.Index = int64_t(i);
            summary.Top = rows[i].front()->Get().Box.y0;
            double weighted = 0;
            double plain = 0;
            // The mean is weighted by characters so that a few large letters do not dominate. Nine
            // characters of height 10 and one of height 20 give (90 + 20) / 10 = 11.
            for (const auto& record : rows[i]) {
                const double height = record->Get().Box.y1 - record->Get().Box.y0;
                const int64_t characters = record->Length();
                summary.CharCount += characters;
                weighted += height * double(characters);
                plain += height;
            }
            // A row of empty texts weighs its records alike.
            summary.MeanHeight = summary.CharCount > 0 ? weighted / double(summary.CharCount)
                                                       : plain / double(rows[i].size());
        }
        // Pointers are sorted and not the summaries themselves, so summaries[j] still describes
        // rows[j].
        std::vector<const PageTextRowSummary*> order;
        for (const PageTextRowSummary& summary : summaries)
            order.push_back(&summary);
        std::stable_sort(order.begin(), order.end(), CompareRowsByCharCount<PageTextRowSummary>);

        // Rows closer than half the smaller height, or overlapping by more,
        // are one row: the fuller row takes its neighbours in, nearest
        // first, until one does not qualify.
        auto qualifies = [](const PageTextRowSummary& a, const PageTextRowSummary& b) {
            const double e = 0.5 * std::min(a.MeanHeight, b.MeanHeight);
            return std::fabs(a.Top - b.Top) < e || PageTextOverlap(a.Top, a.MeanHeight, b.Top, b.MeanHeight) > e;
        };
        for (const PageTextRowSummary* summary : order) {
            auto& row = rows[size_t(summary->Index)];
            // An empty row has already been taken in by a fuller one and may not collect
            // neighbours itself.
            if (row.empty())
                continue;
            // Upwards first, then downwards. The collecting row is measured by its original
            // summary throughout, so it does not reach further as it grows.
            for (int direction : {-1, 1}) {
                for (int64_t j = summary->Index + direction; j >= 0 && j < int64_t(rows.size()); j += direction) {
                    auto& neighbour = rows[size_t(j)];
                    // Rows taken in earlier are stepped over; they do not end the search, as a row
                    // that fails the test does.
                    if (neighbour.empty())
                        continue;
                    if (!qualifies(*summary, summaries[size_t(j)]))
                        break;
                    for (auto& record : neighbour)
                        row.push_back(std::move(record));
                    // The moved records leave null pointers behind. Clearing the row removes them
                    // and marks it as taken.
                    neighbour.clear();
                }
            }
        }
        // From here on row indices no longer match the summaries, which are not used again.
        rows.erase(std::remove_if(rows.begin(), rows.end(), [](const auto& row) { return row.empty(); }),
                   rows.end());
        for (auto& row : rows) {
            // Merging appended whole rows, so reading order within the row has to be restored.
            // Both the duplicate test and the word gaps look at direct neighbours and depend on
            // it.
            std::stable_sort(row.begin(), row.end(),
                             [](const auto& a, const auto& b) { return CompareLinesByLeft(&a->Get(), &b->Get()); });
            // Text drawn twice at one place (bold made by overprinting)
            // counts once here too.
            for (size_t i = 1; i < row.size();) {
                if (row[i - 1]->Get().IsDuplicateOf(row[i]->Get(), true))
                    row.erase(row.begin() + std::ptrdiff_t(i));
                else
                    ++i;
            }
            // Runs after the duplicates are gone, so that no gap is added for a dropped record.
            for (size_t i = 0; i + 1 < row.size(); ++i)
                row[i]->Get().AppendWordGap(row[i + 1]->Get());
        }
        if (!separator) {
            // The last row has no successor and keeps its end as it is. No row is empty at this
            // point, so front() and back() are valid.
            for (size_t i = 0; i + 1 < rows.size(); ++i) {
                const auto& upper = rows[i];
                const XEK_TEXTLINE* before = upper.size() >= 2 ? &upper[upper.size() - 2]->Get() : nullptr;
                upper.back()->Get().JoinLineEnd(before, &rows[i + 1].front()->Get());
            }
        }
    } catch (const std::bad_alloc&) {
        return 8;
    }
    PageTextJoin(rows, separator, text);
    if (rowsOut != nullptr)
        *rowsOut = std::move(rows);
    return 0;
}

int CXPLPage::GetText(const wchar_t** text, uint32_t* length, bool separator, int32_t mode)
{
    if (mode != 1 && mode != 2)
        return 5;
    CUnicodeString extracted;
    int rc;
    {
        // The read lock covers only the extraction. It is released at the end of this block,
        // before the write lock is asked for, as one call must not hold both.
        CEosAutoRWLock guard(Lock, CEosAutoRWLock::kRead);
        if (mode == 1) {
            rc = EosSiteCode(WholeText(extracted, separator, nullptr), kXPLPageWholeText);
        } else {
            __DK_BOX box{0, 0, 0, 0};
            // Mode 2 takes the text inside the page area, ordered by position, where mode 1
            // follows the content order.
            rc = GetPageArea(0, &box);
            if (rc == 0)
                rc = BoxedText(extracted, box, separator, nullptr);
            rc = EosSiteCode(rc, kXPLPageBoxedText);
        }
    }
    // On failure the stored text and the caller's outputs stay as they were.
    if (rc != 0)
        return rc;
    CEosAutoRWLock guard(Lock, CEosAutoRWLock::kWrite);
    // The page owns the returned text. A pointer from an earlier call ends here, so callers must
    // copy what they want to keep.
    delete[] m_text;
    m_text = PageTextCopy(extracted);
    if (text != nullptr)
        *text = m_text;
    // The length includes the closing zero: "abc" gives 4.
    if (length != nullptr)
        *length = extracted.GetLength() + 1;
    return 0;
}

// ---- Search ------------------------------------------------------------------------------

void CXPLPage::FreeSearchResults()
{
    for (uint64_t i = 0; i < m_searchCount; ++i) {
        delete[] m_searchResults[i].Rects;
        delete[] m_searchResults[i].Excerpt;
    }
    delete[] m_searchResults;
    m_searchResults = nullptr;
    m_searchCount = 0;
}

void CXPLPage::FreeTextCaches()
{
    delete[] m_text;
    m_text = nullptr;
    FreeSearchResults();
}

int CXPLPage::Search(const __XEK_SEARCHQUERY* query, __XEK_SEARCHRESULT** results, uint64_t* count)
{
    {
        CEosAutoRWLock guard(Lock, CEosAutoRWLock::kWrite);
        // Done before the query is looked at, so results of the previous search are gone even when
        // this call fails.
        FreeSearchResults();
    }
    if (results != nullptr)
        *results = nullptr;
    if (count != nullptr)
        *count = 0;
    // The return value only tells found, nothing or error; for a rejected query or failed text
    // extraction the precise reason is kept in this member.
    m_lastSearchCode = 0;
    if (query == nullptr || query->Text == nullptr) {
        m_lastSearchCode = kXPLPageSearchNoQuery;
        return kXEKSearchError;
    }
    if (query->Text[0] == 0) {
        m_lastSearchCode = kXPLPageSearchEmptyQuery;
        return kXEKSearchError;
    }
    // A hit is found in every text the reader may see; its excerpt is given
    // only when the reader may take the text of everything seen on the page.
    CUnicodeString pageText;
    XPLPageTextLines groups;
    bool textWithheld = false;
    // Asked for without separators, so that the page text is exactly the records' texts in a row.
    // The offsets computed further down rely on this.
    if (int rc = ReadingOrderText(kXPLUnitsViewable, pageText, false, &groups, &textWithheld)) {
        m_lastSearchCode = EosSiteCode(rc, kXPLPageSearchText);
        return kXEKSearchError;
    }
    const std::vector<XPL_PAGETEXTLINE*> records = PageTextFlatten(groups);
    if (records.empty())
        return kXEKSearchNothing;
    const CUnicodeString queryText(query->Text);
    std::vector<CUnicodeString> patterns;
    if (query->AnyWord != 0)
        SplitAtSpaces(queryText, patterns);
    else
        patterns.push_back(queryText);
    // Reached when splitting leaves no word, for example when an any-word query holds only spaces.
    if (patterns.empty()) {
        m_lastSearchCode = kXPLPageSearchNoPattern;
        return kXEKSearchError;
    }
    // Text and patterns must go through the same changes to stay comparable. Match positions are
    // later applied to the unchanged record texts, so these steps may not alter the length of the
    // page text.
    if (query->MatchCase == 0) {
        ToLowerWide(pageText);
        for (CUnicodeString& pattern : patterns)
            ToLowerWide(pattern);
    }
    if (query->TextOption != 0) {
        pageText = SearchTextOptionNoOp(pageText);
        for (CUnicodeString& pattern : patterns)
            pattern = SearchTextOptionNoOp(pattern);
    }
    // Word borders are tested only for a query made wholly of ASCII letters and digits; one with a
    // space or another character is searched without the test.
    const bool wholeWord = query->WholeWord != 0 && PageTextAllAsciiAlnum(queryText);
    // -1 turns excerpts off but keeps the rectangles, so hits can still be shown where the text is
    // withheld.
    const int64_t context = textWithheld ? -1 : query->Context;

    // Where each record starts in the page text.
    std::vector<uint64_t> starts;
    // Records of lengths 5, 3 and 4 start at 0, 5 and 8.
    uint64_t total = 0;
    for (const XPL_PAGETEXTLINE* record : records) {
        starts.push_back(total);
        total += record->Length();
    }
    auto textOf = [&records](size_t index) -> const CUnicodeString& { return records[index]->Get().Text; };

    std::vector<__XEK_SEARCHRESULT> found;
    auto freeFound = [&found]() {
        for (__XEK_SEARCHRESULT& result : found) {
            delete[] result.Rects;
            delete[] result.Excerpt;
        }
        found.clear();
    };
    try {
        uint64_t from = 0;
        for (;;) {
            const CUnicodeString* pattern = nullptr;
            const uint64_t at = FindFirstPattern(pageText, patterns, from, &pattern);
            if (at == kXEKPatternNotFound || pattern == nullptr)
                break;
            // Going on one character after the start, not after the end, also finds overlapping
            // hits: "aa" occurs in "aaa" at 0 and at 1.
            from = at + 1;
            const uint64_t length = pattern->GetLength();
            if (length == 0)
                continue;
            if (wholeWord) {
                const bool before = at > 0 && IsAsciiAlnum(int32_t(pageText[uint32_t(at - 1)]));
                const bool after = at + length < pageText.GetLength() &&
                                   IsAsciiAlnum(int32_t(pageText[uint32_t(at + length)]));
                if (before || after)
                    continue;
            }
            // With starts 0, 5 and 8, a match at 6 gives index 2 from the search, less one is
            // record 1, at offset 1. Where an empty record shares its start with the next one, the
            // later is chosen.
            const size_t first = size_t(std::upper_bound(starts.begin(), starts.end(), at) - starts.begin()) - 1;
            const int64_t offset = int64_t(at - starts[first]);
            const uint64_t end = at + length;  // one past the match

            XEK_TEXTBLOCK block;
            std::vector<size_t> pieceRecords;
            int64_t matchOffset = 0;
            {
                auto* piece = new XEK_TEXTPIECE();
                block.Pieces.push_back(piece);
                pieceRecords.push_back(first);
                const XEK_TEXTLINE& line = records[first]->Get();
                // Begins at the match. If the match ends in this same record, the box is cut at
                // its end further down.
                piece->Box = line.GetRangeDeviceRect(int32_t(offset), -1);
                piece->Rotation = line.Rotation;
                if (context >= 0) {
                    // Offset 7 with context 3 cuts at 4 and puts the match at 3 in the excerpt.
                    // Offset 2 with context 5 cuts at 0, and the loop fetches the 3 characters
                    // still needed from earlier records.
                    const int64_t cut = std::max<int64_t>(0, offset - context);
                    const CUnicodeString& own = textOf(first);
                    CUnicodeString excerpt = own.Mid(uint32_t(cut), own.GetLength() - uint32_t(cut));
                    matchOffset = std::min<int64_t>(offset, context);
                    // Context before the match from earlier records, nearest
                    // first.
                    for (size_t j = first; matchOffset < context && j > 0; --j) {
                        const CUnicodeString& earlier = textOf(j - 1);
                        const int64_t take = std::min<int64_t>(context - matchOffset, earlier.GetLength());
                        CUnicodeString prefix = earlier.Right(uint32_t(take));
                        prefix += excerpt;
                        excerpt = prefix;
                        matchOffset += take;
                    }
                    piece->Text = excerpt;
                }
            }
            size_t last = first;
            // Takes in records until one reaches the end of the match. With starts 0, 5 and 8, a
            // match from 3 to 9 covers three records.
            while (starts[last] + records[last]->Length() < end && last + 1 < records.size()) {
                ++last;
                auto* piece = new XEK_TEXTPIECE();
                block.Pieces.push_back(piece);
                pieceRecords.push_back(last);
                const XEK_TEXTLINE& line = records[last]->Get();
                piece->Box = line.GetDeviceRect();
                piece->Rotation = line.Rotation;
                if (context >= 0)
                    piece->Text = textOf(last);
            }
            // The last rectangle ends where the match does.
            const int64_t endInLast = int64_t(std::min<uint64_t>(end, starts[last] + records[last]->Length()) -
                                              starts[last]) - 1;
            XEK_TEXTPIECE* tail = block.Pieces.back();
            if (endInLast >= 0)
                tail->Box = IntersectDKBox(tail->Box, records[last]->Get().GetRangeDeviceRect(0, int32_t(endInLast)));
            if (context >= 0) {
                // Characters of the last piece after the match.
                const int64_t after = int64_t(records[last]->Length()) - (endInLast + 1);
                if (after < context) {
                    int64_t needed = context - after;
                    for (size_t j = last + 1; needed > 0 && j < records.size(); ++j) {
                        const CUnicodeString& next = textOf(j);
                        const int64_t take = std::min<int64_t>(needed, next.GetLength());
                        tail->Text += next.Left(uint32_t(take));
                        needed -= take;
                    }
                } else {
                    // Counted from the piece's own text, which in a one-record match has been cut
                    // or extended at the front and so differs in length from the record.
                    const uint32_t keep = uint32_t(int64_t(tail->Text.GetLength()) - (after - context));
                    tail->Text = tail->Text.Left(keep);
                }
            }
            const __DK_BOX* rects = nullptr;
            uint32_t rectCount = 0;
            const wchar_t* excerpt = nullptr;
            uint32_t excerptLength = 0;
            block.BuildText(&rects, &rectCount, &excerpt, &excerptLength, false, false, true);
            // A hit without any rectangle has nothing to show and is left out.
            if (rectCount == 0)
                continue;
            __XEK_SEARCHRESULT result;
            // Copied because the block ends with this pass of the loop, while the result has to
            // outlive it.
            result.Rects = new __DK_BOX[rectCount];
            std::copy(rects, rects + rectCount, result.Rects);
            result.RectCount = rectCount;
            if (context >= 0 && excerptLength > 0) {
                result.Excerpt = PageTextCopy(block.Text);
                result.MatchOffset = int32_t(matchOffset);
                result.MatchLength = int32_t(length);
            }
            // The list holds plain pointers, so their arrays are freed by hand on failure and
            // otherwise pass to the page.
            found.push_back(result);
        }
    } catch (const std::bad_alloc&) {
        freeFound();
        return kXEKSearchError;
    }
    if (found.empty())
        return kXEKSearchNothing;
    CEosAutoRWLock guard(Lock, CEosAutoRWLock::kWrite);
    // Called again because another search may have stored results since the start of this one.
    FreeSearchResults();
    m_searchResults = new __XEK_SEARCHRESULT[found.size()];
    // A shallow copy: the rectangle and excerpt arrays now belong to m_searchResults, and the
    // local list must not free them.
    std::copy(found.begin(), found.end(), m_searchResults);
    m_searchCount = found.size();
    // The array stays the page's own and is valid until the next search or until the text caches
    // are freed.
    if (results != nullptr)
        *results = m_searchResults;
    if (count != nullptr)
        *count = m_searchCount;
    return kXEKSearchFound;
}
