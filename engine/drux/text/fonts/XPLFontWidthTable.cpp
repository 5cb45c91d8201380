#include "drux/text/fonts/XPLFontWidthTable.h"

#include "drux/core/XPLDocContext.h"
#include "drux/core/XPLXMLWriting.h"
#include "foundation/NumberText.h"
#include "foundation/TextForms.h"
#include "package/xml/XMLWriter.h"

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

int32_t NumberOf(const DK_ARRAY& item)
{
    return ParseInt(item.word.c_str());
}

// The codes already given a value by a range, as disjoint intervals (first
// code to last code), so that overlapping ranges visit each code once.
class CoveredCodes {
public:
    // Calls `give` for every code from first to last not covered yet, then
    // covers the whole range.
    template <typename Give>
    void Cover(int64_t first, int64_t last, Give give)
    {
        int64_t next = first;
        auto it = m_spans.upper_bound(first);
        if (it != m_spans.begin()) {
            auto before = std::prev(it);
            if (before->second >= first)
                next = before->second + 1;
        }
        while (next <= last) {
            const int64_t gapEnd = (it != m_spans.end() && it->first <= last) ? it->first - 1 : last;
            for (int64_t code = next; code <= gapEnd; ++code)
                give(code);
            if (it == m_spans.end() || it->first > last)
                break;
            next = it->second + 1;
            ++it;
        }
        Merge(first, last);
    }

private:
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
// many numbers make one value. Answers false when the text is malformed.
template <typename Value, size_t Arity, typename Make>
bool WalkGroups(const DK_ARRAY& top, std::map<int64_t, Value>& map, Make make)
{
    CoveredCodes covered;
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
            const size_t values = next.list.size() / Arity;
            if (values > 0 && first + static_cast<int64_t>(values) - 1 > kXPLWidthTableMaxCode)
                return false;
            for (size_t j = 0; j < values; ++j) {
                const DK_ARRAY* numbers[Arity];
                bool words = true;
                for (size_t a = 0; a < Arity; ++a) {
                    numbers[a] = &next.list[j * Arity + a];
                    words = words && IsWord(*numbers[a]);
                }
                if (!words) {
                    // A single width that is a list is passed over but keeps
                    // its place; a triple must be made of numbers.
                    if (Arity == 1)
                        continue;
                    return false;
                }
                map.emplace(first + static_cast<int64_t>(j), make(numbers));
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
            covered.Cover(first, last, [&](int64_t code) { map.emplace(code, value); });
            i += 2 + Arity;
        } else {
            ++i;
        }
    }
    return true;
}

// Parses a text into a new map: null when the text is missing, is not a
// list, has no items or is malformed.
template <typename Value, size_t Arity, typename Make>
std::unique_ptr<std::map<int64_t, Value>> ParseGroups(const CUnicodeString* text, Make make)
{
    if (text == nullptr)
        return nullptr;
    DK_ARRAY top;
    if (DK_ARRAY::ParseText(text->GetBuffer(), &top) == nullptr || top.list.empty())
        return nullptr;
    auto map = std::make_unique<std::map<int64_t, Value>>();
    if (!WalkGroups<Value, Arity>(top, *map, make))
        return nullptr;
    return map;
}

// The compact text of a map: runs of consecutive codes with equal values
// as "first last value", with differing values as "first [v0 v1 ...]", and
// a lone code as "code [value]", each group followed by a blank, the whole
// in brackets. `put` appends one value.
template <typename Value, typename Put>
std::wstring RunsText(const std::map<int64_t, Value>& map, Put put)
{
    if (map.empty())
        return std::wstring();
    const std::vector<std::pair<int64_t, Value>> entries(map.begin(), map.end());
    std::wstring out = L"[";
    enum Kind { kStart = 0, kSingle = 1, kDiffering = 2, kEqual = 3 };
    auto code = [&](int64_t value) { AppendNumberText(out, IntegerText(value)); };
    auto writeRun = [&](size_t first, size_t end, int kind) {
        if (first >= end)
            return;
        if (end - first == 1) {
            code(entries[first].first);
            out += L" [";
            put(out, entries[first].second);
            out += L"] ";
        } else if (kind == kEqual) {
            code(entries[first].first);
            out += L' ';
            code(entries[end - 1].first);
            out += L' ';
            put(out, entries[first].second);
            out += L' ';
        } else {
            code(entries[first].first);
            out += L" [";
            for (size_t k = first; k < end; ++k) {
                if (k > first)
                    out += L' ';
                put(out, entries[k].second);
            }
            out += L"] ";
        }
    };
    size_t start = 0;
    int kind = kStart;
    for (size_t e = 1; e < entries.size(); ++e) {
        if (entries[e].first != entries[e - 1].first + 1) {
            writeRun(start, e, kind);
            start = e;
            kind = kSingle;
            continue;
        }
        const int pair = entries[e].second == entries[e - 1].second ? kEqual : kDiffering;
        if (pair == kind)
            continue;
        if (kind == kStart || kind == kSingle) {
            kind = pair;
        } else if (pair == kEqual) {
            // The previous entry joins the run of equal values.
            writeRun(start, e - 1, kind);
            start = e - 1;
            kind = kEqual;
        } else {
            writeRun(start, e, kind);
            start = e;
            kind = kDiffering;
        }
    }
    writeRun(start, entries.size(), kind);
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
bool MoveCode(std::map<int64_t, Value>* map, int64_t oldCode, int64_t newCode)
{
    if (map == nullptr)
        return false;
    auto found = map->find(oldCode);
    if (found == map->end())
        return false;
    const Value value = found->second;
    map->erase(found);
    map->emplace(newCode, value);
    return true;
}

}  // namespace

CXPLFontWidthTable::~CXPLFontWidthTable()
{
    delete DefaultVMetricsList;
    delete WidthsText;
    delete VMetricsText;
}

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

const std::map<int64_t, int32_t>* CXPLFontWidthTable::GetWidths()
{
    ParseWidths();
    return Widths.get();
}

const std::map<int64_t, XPLVerticalMetrics>* CXPLFontWidthTable::GetVerticalMetrics()
{
    ParseVMetrics();
    return VMetrics.get();
}

double CXPLFontWidthTable::GetAdvance(int64_t code, double size)
{
    ParseWidths();
    int32_t width = DefaultWidth;
    if (Widths != nullptr) {
        if (auto found = Widths->find(code); found != Widths->end())
            width = found->second;
    }
    return width * size * 0.001;
}

void CXPLFontWidthTable::GetVMetrics(int64_t code, double* advance, double* originX, double* originY,
                                     double size)
{
    ParseVMetrics();
    XPLVerticalMetrics metrics{DefaultVAdvance, DefaultOriginX, DefaultOriginY};
    if (VMetrics != nullptr) {
        if (auto found = VMetrics->find(code); found != VMetrics->end())
            metrics = found->second;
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
