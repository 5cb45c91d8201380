/*
 * Turns the bracketed width and vertical metric texts of a font into tables of runs, answers
 * advances and origins from them, and writes them back in compact form. ParseGroups parses a text
 * to a nested list and lets WalkGroups collect the runs, with CoveredCodes keeping the first value
 * of a code. The lookups, ReplaceCode and Write parse what is still unparsed, so they need no
 * order among themselves. OnElementEnd settles the defaults once the element has been read.
 */
#include "drux/text/fonts/XPLFontWidthTable.h"

#include "drux/core/XPLDocContext.h"
#include "drux/core/XPLXMLWriting.h"
#include "foundation/NumberText.h"
#include "foundation/TextForms.h"
#include "package/xml/XMLWriter.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

// An item of a list; beyond the end, the empty list.
const DK_ARRAY& ItemAt(const DK_ARRAY& list, size_t index)
{
    static const DK_ARRAY kEmpty;
    return index < list.list.size() ? list.list[index] : kEmpty;
}

bool IsWord(const DK_ARRAY& item)
{
    return item.kind == DK_ARRAY::kWord;
}

// The caller must have checked IsWord first; the text is parsed without a look at the item's kind.
int32_t NumberOf(const DK_ARRAY& item)
{
    return ParseInt(item.word.c_str());
}

// The codes already given a value, as disjoint intervals (first code to
// last code), so that a group gives values only to the codes that have none
// and overlapping groups step over each covered interval once.
class CoveredCodes {
public:
    // Calls `give(gapFirst, gapLast)` for every run of codes from first to
    // last not covered yet, then covers the whole range.
    template <typename Give>
    void Cover(int64_t first, int64_t last, Give give)
    {
        // Take the spans 5-7 and 10-12 and a new range 6-11. The span that starts before 6 reaches
        // 7, so the walk begins at 8, gives the gap 8-9, steps over 10-12 and ends with next at
        // 13.
        int64_t next = first;
        auto it = m_spans.upper_bound(first);
        if (it != m_spans.begin()) {
            auto before = std::prev(it);
            if (before->second >= first)
                next = before->second + 1;
        }
        while (next <= last) {
            const int64_t gapEnd = (it != m_spans.end() && it->first <= last) ? it->first - 1 : last;
            if (next <= gapEnd)
                give(next, gapEnd);
            if (it == m_spans.end() || it->first > last)
                break;
            next = it->second + 1;
            ++it;
        }
        Merge(first, last);
    }

private:
    // Joins the range with every span that overlaps or touches it: 6-11 with 5-7 and 10-12 becomes
    // 5-12, and 8-9 after 5-7 becomes 5-9. At least one uncovered code thus lies between two
    // spans, which lets Cover look at just one span before the range.
    void Merge(int64_t first, int64_t last)
    {
        auto it = m_spans.upper_bound(first);
        if (it != m_spans.begin()) {
            auto before = std::prev(it);
            if (before->second + 1 >= first) {
                first = before->first;
                last = std::max(last, before->second);
                it = m_spans.erase(before);
            }
        }
        while (it != m_spans.end() && it->first <= last + 1) {
            last = std::max(last, it->second);
            it = m_spans.erase(it);
        }
        m_spans.emplace(first, last);
    }

    std::map<int64_t, int64_t> m_spans;
};

// The walk shared by both texts: `Value` is what one code gets, `Arity` how
// many numbers make one value. Collects the runs of codes that get a value
// (disjoint, in no order); answers false when the text is malformed.
template <typename Value, size_t Arity, typename Make>
bool WalkGroups(const DK_ARRAY& top, std::vector<typename CXPLCodeRanges<Value>::Run>& runs, Make make)
{
    CoveredCodes covered;
    auto give = [&runs](const Value& value) {
        // The inner function holds a reference to the value, so it may run only while that value
        // lives; Cover calls it before returning and does not keep it.
        return [&runs, &value](int64_t first, int64_t last) { runs.push_back({first, last, value}); };
    };
    const size_t count = top.list.size();
    size_t i = 0;
    while (i < count) {
        const DK_ARRAY& item = ItemAt(top, i);
        if (!IsWord(item))
            return false;
        const DK_ARRAY& next = ItemAt(top, i + 1);
        if (next.kind == DK_ARRAY::kList) {
            const int64_t first = NumberOf(item);
            if (first < 0)
                return false;
            // The division drops numbers that do not fill a value: seven numbers give two triples,
            // and the seventh is ignored.
            const size_t values = next.list.size() / Arity;
            // Starting at 0x10FFFE, two values fit and a third makes the text malformed. The sum
            // is taken in 64 bits, so it cannot overflow.
            if (values > 0 && first + static_cast<int64_t>(values) - 1 > kXPLWidthTableMaxCode)
                return false;
            for (size_t j = 0; j < values; ++j) {
                const DK_ARRAY* numbers[Arity];
                bool words = true;
                for (size_t a = 0; a < Arity; ++a) {
                    numbers[a] = &next.list[j * Arity + a];
                    words = words && IsWord(*numbers[a]);
                }
                // In "65 [500 [1] 600]" code 65 gets 500 and code 67 gets 600. Code 66 is not
                // marked as covered, so a later group can still give it a width.
                if (!words) {
                    // A single width that is a list is passed over but keeps
                    // its place; a triple must be made of numbers.
                    if (Arity == 1)
                        continue;
                    return false;
                }
                const int64_t code = first + static_cast<int64_t>(j);
                const Value value = make(numbers);
                covered.Cover(code, code, give(value));
            }
            i += 2;
        } else if (next.kind == DK_ARRAY::kWord) {
            const int64_t first = NumberOf(item);
            const int64_t last = NumberOf(next);
            const DK_ARRAY* numbers[Arity];
            for (size_t a = 0; a < Arity; ++a) {
                numbers[a] = &ItemAt(top, i + 2 + a);
                if (!IsWord(*numbers[a]))
                    return false;
            }
            if (first < 0 || last < 0 || first > last || last > kXPLWidthTableMaxCode)
                return false;
            const Value value = make(numbers);
            covered.Cover(first, last, give(value));
            i += 2 + Arity;
        } else {
            // The next item is neither a list nor a word. If it exists, it becomes the item of the
            // next pass, fails IsWord there and makes the text malformed.
            ++i;
        }
    }
    return true;
}

// Parses a text into a new table: null when the text is missing, is not a
// list, has no items or is malformed.
template <typename Value, size_t Arity, typename Make>
std::unique_ptr<CXPLCodeRanges<Value>> ParseGroups(const CUnicodeString* text, Make make)
{
    if (text == nullptr)
        return nullptr;
    DK_ARRAY top;
    if (DK_ARRAY::ParseText(text->GetBuffer(), &top) == nullptr || top.list.empty())
        return nullptr;
    std::vector<typename CXPLCodeRanges<Value>::Run> runs;
    // Runs collected before the malformed group are dropped too, so no table is built from part of
    // a text.
    if (!WalkGroups<Value, Arity>(top, runs, make))
        return nullptr;
    return std::make_unique<CXPLCodeRanges<Value>>(std::move(runs));
}

// The compact text of a table, each group followed by a blank, the whole
// in brackets: a run of two or more codes with one value as "first last
// value", and consecutive codes that each differ from the next as "first
// [v0 v1 ...]" (a lone code as "code [value]"). `put` appends one value.
template <typename Value, typename Put>
std::wstring RunsText(const CXPLCodeRanges<Value>& table, Put put)
{
    // The runs 65 with 500, 66 with 600 and 70 to 72 with 250 give "[65 [500 600] 70 72 250 ]",
    // which WalkGroups reads back to the same values.
    const auto& runs = table.Runs();
    if (runs.empty())
        return std::wstring();
    std::wstring out = L"[";
    auto code = [&](int64_t value) { AppendNumberText(out, IntegerText(value)); };
    size_t r = 0;
    while (r < runs.size()) {
        if (runs[r].Last > runs[r].First) {
            code(runs[r].First);
            out += L' ';
            code(runs[r].Last);
            out += L' ';
            put(out, runs[r].Value);
            out += L' ';
            ++r;
            continue;
        }
        // One-code runs that follow each other without a gap share a list.
        code(runs[r].First);
        out += L" [";
        put(out, runs[r].Value);
        // Only the first code of a list is written, so a gap inside it would shift the later
        // values to wrong codes. A run of several codes also ends the list, as it has its own
        // form.
        while (r + 1 < runs.size() && runs[r + 1].First == runs[r].Last + 1 && runs[r + 1].Last == runs[r + 1].First) {
            ++r;
            out += L' ';
            put(out, runs[r].Value);
        }
        out += L"] ";
        ++r;
    }
    out += L']';
    return out;
}

void PutWidth(std::wstring& out, int32_t width)
{
    AppendNumberText(out, IntegerText(width));
}

void PutTriple(std::wstring& out, const XPLVerticalMetrics& metrics)
{
    AppendNumberText(out, IntegerText(metrics.Advance));
    out += L' ';
    AppendNumberText(out, IntegerText(metrics.OriginX));
    out += L' ';
    AppendNumberText(out, IntegerText(metrics.OriginY));
}

template <typename Value>
bool MoveCode(CXPLCodeRanges<Value>* table, int64_t oldCode, int64_t newCode)
{
    // The value is taken out before it is added, so the old code ends without one, and moving a
    // code onto itself puts its value back.
    Value value{};
    if (table == nullptr || !table->Take(oldCode, &value))
        return false;
    table->Add(newCode, value);
    return true;
}

}  // namespace

CXPLFontWidthTable::~CXPLFontWidthTable()
{
    // These raw pointers are owned here. They are set to null wherever they are freed earlier, so
    // none is deleted twice.
    delete DefaultVMetricsList;
    delete WidthsText;
    delete VMetricsText;
}

// The flag is set even for a missing or malformed text, which fixes the outcome after the first
// call. Code that fills Widths itself must set the flag too, or this call replaces the table with
// null.
void CXPLFontWidthTable::ParseWidths()
{
    if (WidthsParsed)
        return;
    Widths = ParseGroups<int32_t, 1>(WidthsText, [](const DK_ARRAY* const* numbers) {
        return NumberOf(*numbers[0]);
    });
    delete WidthsText;
    WidthsText = nullptr;
    WidthsParsed = true;
}

void CXPLFontWidthTable::ParseVMetrics()
{
    if (VMetricsParsed)
        return;
    VMetrics = ParseGroups<XPLVerticalMetrics, 3>(VMetricsText, [](const DK_ARRAY* const* numbers) {
        XPLVerticalMetrics metrics;
        metrics.Advance = NumberOf(*numbers[0]);
        metrics.OriginX = NumberOf(*numbers[1]);
        metrics.OriginY = NumberOf(*numbers[2]);
        return metrics;
    });
    delete VMetricsText;
    VMetricsText = nullptr;
    VMetricsParsed = true;
}

const XPLWidthRanges* CXPLFontWidthTable::GetWidths()
{
    ParseWidths();
    return Widths.get();
}

const XPLVerticalRanges* CXPLFontWidthTable::GetVerticalMetrics()
{
    ParseVMetrics();
    return VMetrics.get();
}

double CXPLFontWidthTable::GetAdvance(int64_t code, double size)
{
    ParseWidths();
    int32_t width = DefaultWidth;
    if (Widths != nullptr) {
        // The test is on the pointer, so a listed width of 0 is used as it stands. A width of 500
        // at size 12 gives 6.
        if (const int32_t* found = Widths->Find(code))
            width = *found;
    }
    return width * size * 0.001;
}

void CXPLFontWidthTable::GetVMetrics(int64_t code, double* advance, double* originX, double* originY,
                                     double size)
{
    ParseVMetrics();
    // With the initial defaults and no triple for the code, size 10 gives an advance of 10 and an
    // origin of 5 and -8.8.
    XPLVerticalMetrics metrics{DefaultVAdvance, DefaultOriginX, DefaultOriginY};
    if (VMetrics != nullptr) {
        if (const XPLVerticalMetrics* found = VMetrics->Find(code))
            metrics = *found;
    }
    if (advance != nullptr)
        *advance = metrics.Advance * size * 0.001;
    if (originX != nullptr)
        *originX = metrics.OriginX * size * 0.001;
    if (originY != nullptr)
        *originY = metrics.OriginY * size * 0.001;
}

bool CXPLFontWidthTable::ReplaceCode(int64_t oldCode, int64_t newCode)
{
    ParseWidths();
    ParseVMetrics();
    // Both moves are made before the results are combined, so a hit in the widths does not keep
    // the vertical metrics from being moved.
    const bool widths = MoveCode(Widths.get(), oldCode, newCode);
    const bool vertical = MoveCode(VMetrics.get(), oldCode, newCode);
    return widths || vertical;
}

int CXPLFontWidthTable::OnElementEnd()
{
    if (DefaultWidth <= 0)
        return kXPLWidthTableBadSize;
    if (DefaultVMetricsList != nullptr) {
        const DK_ARRAY& list = *DefaultVMetricsList;
        // The list holds origin y, then the advance; origin x is half the default width, rounded
        // toward zero. With a default width of 555, "[-900 1000]" gives origin y -900, advance
        // 1000 and origin x 277. A list that is shorter or not made of words leaves the defaults
        // as they were.
        if (list.list.size() > 1 && IsWord(list.list[0]) && IsWord(list.list[1])) {
            DefaultOriginY = NumberOf(list.list[0]);
            DefaultOriginX = DefaultWidth / 2;
            DefaultVAdvance = NumberOf(list.list[1]);
            if (DefaultVAdvance <= 0)
                return kXPLWidthTableBadSize;
        }
        delete DefaultVMetricsList;
        DefaultVMetricsList = nullptr;
    }
    const bool now = Context != nullptr && Context->Validating;
    if (WidthsText == nullptr)
        WidthsParsed = true;
    else if (now)
        ParseWidths();
    if (VMetricsText == nullptr)
        VMetricsParsed = true;
    else if (now)
        ParseVMetrics();
    return 0;
}

int CXPLFontWidthTable::Write(IEosXMLSAXWriter* writer)
{
    if (writer == nullptr)
        return 5;
    // A width of 1000 is left out because a new table starts with it.
    if (DefaultWidth >= 1 && DefaultWidth != 1000) {
        if (writer->StartAttribute(L"DefaultWidth") != 0 || writer->WriteInt(DefaultWidth) != 0 ||
            writer->EndAttribute() != 0)
            return kXPLWidthTableWriteDefaultWidth;
    }
    if (DefaultVMetricsList != nullptr && DefaultVAdvance >= 1) {
        std::wstring text = L"[";
        AppendNumberText(text, TrimmedFixedText(DefaultOriginY, 3));
        text += L' ';
        AppendNumberText(text, TrimmedFixedText(DefaultVAdvance, 3));
        text += L']';
        if (writer->StartAttribute(L"DefaultVMetrics") != 0 ||
            writer->WriteString(CUnicodeString(text.c_str())) != 0 || writer->EndAttribute() != 0)
            return kXPLWidthTableWriteDefaultVMetrics;
    }
    // GetWidths parses a text not used so far, so what is written is the compact form, and a
    // malformed text gives no element. The children must follow the attributes, which belong to
    // the start tag in XML.
    if (const auto* widths = GetWidths()) {
        const std::wstring text = RunsText(*widths, PutWidth);
        const int rc = XPLWriteTextElement(writer, L"Widths", CUnicodeString(text.c_str()),
                                           kXPLWidthTableWriteWidths);
        if (rc != 0)
            return rc;
    }
    if (const auto* vertical = GetVerticalMetrics()) {
        const std::wstring text = RunsText(*vertical, PutTriple);
        const int rc = XPLWriteTextElement(writer, L"VMetrics", CUnicodeString(text.c_str()),
                                           kXPLWidthTableWriteVMetrics);
        if (rc != 0)
            return rc;
    }
    return 0;
}
