/*
 * Turns pieces of style sheet or attribute text into colours, lengths and lists of parts. The CSS
 * readers work on ranges that need no terminating NUL and report text they cannot read by
 * returning false; the HTML length reader takes a NUL-terminated string and produces a length from
 * whatever it gets. ParseColor tries the name table, then the hexadecimal form, then rgb(), while
 * SplitCSSValue and TrimCSS cut a value into the ranges such readers take. Both length readers
 * pass their number through ClampLengthValue before storing it.
 */
#include "epub/css/StyleValueReaders.h"

#include <cstddef>
#include <string>
#include <vector>

#include "foundation/TextForms.h"

namespace {

int HexDigit(wchar_t ch)
{
    if (ch >= L'0' && ch <= L'9')
        return ch - L'0';
    if (ch >= L'a' && ch <= L'f')
        return ch - L'a' + 10;
    if (ch >= L'A' && ch <= L'F')
        return ch - L'A' + 10;
    return -1;
}

bool IsAsciiLetter(wchar_t ch)
{
    return (ch >= L'a' && ch <= L'z') || (ch >= L'A' && ch <= L'Z');
}

// Expects the caller to have seen the leading '#', which counts towards the lengths 7 and 4. All
// digits are checked before a component is written, so a bad digit leaves the colour's numbers as
// they were. "#1a2B3c" gives 26, 43, 60.
bool ParseHexColor(EKColor& color, EKCharRange value)
{
    const std::ptrdiff_t length = value.end - value.begin;
    int digits[6];
    if (length == 7) {
        for (int i = 0; i < 6; ++i)
            if ((digits[i] = HexDigit(value.begin[1 + i])) < 0)
                return false;
        color.red = digits[0] * 16 + digits[1];
        color.green = digits[2] * 16 + digits[3];
        color.blue = digits[4] * 16 + digits[5];
    } else if (length == 4) {
        for (int i = 0; i < 3; ++i)
            if ((digits[i] = HexDigit(value.begin[1 + i])) < 0)
                return false;
        // Multiplying by 17 equals writing the digit twice (d * 16 + d), so "#fa0" gives 255, 170,
        // 0, the same as "#ffaa00".
        color.red = digits[0] * 17;
        color.green = digits[1] * 17;
        color.blue = digits[2] * 17;
    } else {
        return false;
    }
    color.kind = kEKColorRGB;
    color.alpha = 255;
    return true;
}

// One component of rgb(): digits only, optionally a percentage. -1 when it
// is no component.
int32_t ParseRgbComponent(EKCharRange part)
{
    bool percent = false;
    // At least two characters are required, so a lone "%" keeps its sign and fails the digit test
    // below.
    if (part.end - part.begin >= 2 && part.end[-1] == L'%') {
        percent = true;
        --part.end;
    }
    if (part.begin >= part.end)
        return -1;
    int32_t value = 0;
    for (const wchar_t* p = part.begin; p < part.end; ++p) {
        if (!IsCSSDigit(*p))
            return -1;
        value = value * 10 + (*p - L'0');
        // Checked after each digit, so value cannot exceed 2559 and long digit strings cannot
        // overflow. Numbers above 255 are refused, not clamped.
        if (value > 255)
            return -1;
    }
    if (percent) {
        if (value > 100)
            return -1;
        // Maps 1 to 100 percent onto 1 to 255 in integers: 50% gives 12800 / 100 - 1 = 127, and
        // 100% gives 255. Zero is handled apart because the formula would give -1, the failure
        // value.
        return value == 0 ? 0 : value * 256 / 100 - 1;
    }
    return value;
}

bool ParseRgbColor(EKColor& color, EKCharRange value)
{
    // Ten characters is the shortest complete form, "rgb(0,0,0)"; the length test also makes the
    // four prefix reads stay inside the range.
    if (value.end - value.begin < 10 || value.begin[0] != L'r' || value.begin[1] != L'g' ||
        value.begin[2] != L'b' || value.begin[3] != L'(')
        return false;
    // Three parts split at every comma; parentheses do not protect commas.
    EKCharRange parts[3];
    int count = 0;
    const wchar_t* start = value.begin;
    for (const wchar_t* p = value.begin;; ++p) {
        if (p == value.end || *p == L',') {
            // Stops a fourth part before it would be written past the end of the array.
            if (count == 3)
                return false;
            parts[count++] = TrimCSS({start, p});
            if (p == value.end)
                break;
            start = p + 1;
        }
    }
    if (count != 3)
        return false;
    // The first part loses "rgb(", the last its closing character, which is
    // not checked.
    if (parts[0].end - parts[0].begin < 4 || parts[2].end - parts[2].begin < 2)
        return false;
    // For "rgb(1,2,3)" the parts are "rgb(1", "2" and "3)", which become "1", "2" and "3" here.
    parts[0].begin += 4;
    parts[2].end -= 1;
    int32_t* targets[3] = {&color.red, &color.green, &color.blue};
    for (int i = 0; i < 3; ++i) {
        const int32_t component = ParseRgbComponent(parts[i]);
        if (component < 0)
            return false;
        *targets[i] = component;
    }
    // Set last, so when a component is refused the kind stays at the unset value ParseColor gave
    // it.
    color.kind = kEKColorRGB;
    return true;
}

}  // namespace

bool IsCSSSpace(wchar_t ch)
{
    return ch == L' ' || (ch >= L'\t' && ch <= L'\r');
}

EKCharRange TrimCSS(EKCharRange range)
{
    // A null or reversed range becomes an empty one at begin, so callers can compare begin and end
    // without further tests.
    if (!range.begin || range.begin >= range.end)
        return {range.begin, range.begin};
    while (range.begin < range.end && IsCSSSpace(*range.begin))
        ++range.begin;
    while (range.end > range.begin && IsCSSSpace(range.end[-1]))
        --range.end;
    return range;
}

// The parts point into the text of value, so that text must outlive them. Separators inside
// parentheses do not split: "url(a b) 1px" cut at spaces gives "url(a b)" and "1px". An unclosed
// parenthesis keeps the rest together.
std::vector<EKCharRange> SplitCSSValue(EKCharRange value, bool atCommas)
{
    std::vector<EKCharRange> parts;
    if (!value.begin || value.begin >= value.end)
        return parts;
    int depth = 0;
    const wchar_t* start = value.begin;
    for (const wchar_t* p = value.begin;; ++p) {
        // Tested before any read of *p, since the loop also visits value.end to emit the last
        // part.
        const bool end = p == value.end;
        if (end || (depth == 0 && (atCommas ? *p == L',' : IsCSSSpace(*p)))) {
            const EKCharRange part = TrimCSS({start, p});
            // Drops empty parts, so runs of spaces or doubled commas add nothing to the list.
            if (part.begin < part.end)
                parts.push_back(part);
            if (end)
                break;
            start = p + 1;
        } else if (*p == L'(') {
            // A closing parenthesis without an opening one is ignored, so depth never goes
            // negative and later separators still count.
            ++depth;
        } else if (*p == L')' && depth > 0) {
            --depth;
        }
    }
    return parts;
}

bool ParseColor(const EKStyleTables& tables, EKColor& color, EKCharRange value)
{
    if (!value.begin || value.begin >= value.end)
        return false;
    // Reset before the attempts, so a non-empty value that no form accepts leaves the kind unset;
    // an empty value leaves the colour untouched.
    color.kind = kEKColorUnset;
    const auto named = tables.colors.find(value);
    if (named != tables.colors.end()) {
        color.kind = kEKColorRGB;
        color.alpha = named->second.alpha;
        color.red = named->second.red;
        color.green = named->second.green;
        color.blue = named->second.blue;
        return true;
    }
    if (*value.begin == L'#')
        return ParseHexColor(color, value);
    return ParseRgbColor(color, value);
}

bool ParseCSSLength(const EKStyleTables& tables, EKLength& length, EKCharRange value)
{
    const wchar_t* p = value.begin;
    if (!p || p >= value.end)
        return false;
    // p only checks the start: an optional '-', an optional '.', then a digit. "-.5em" passes;
    // "+5px" and "auto" do not.
    if (*p == L'-')
        ++p;
    if (p < value.end && *p == L'.')
        ++p;
    if (p >= value.end || !IsCSSDigit(*p))
        return false;
    const wchar_t* unit = value.end;
    // Walks back from the end over letters and '%', so "1.5em" splits into "1.5" and "em". The
    // first character is never taken into the unit.
    while (unit - 1 > value.begin && (IsAsciiLetter(unit[-1]) || unit[-1] == L'%'))
        --unit;
    int32_t kind = kEKUnitNumber;
    // An unknown unit does not fail the length; it is stored as a plain number, the same as text
    // without a unit.
    if (unit < value.end && !EKStyleTables::Find(tables.units, {unit, value.end}, &kind))
        kind = kEKUnitNumber;
    // Copied because ParseDouble is given a NUL-terminated string and the range ends in the middle
    // of the sheet's text. It starts at value.begin, so the sign is included.
    const std::wstring number(value.begin, unit);
    length.unit = kind;
    length.value = ClampLengthValue(ParseDouble(number.c_str()));
    return true;
}

void ParseHtmlLength(const wchar_t* text, EKLength& length)
{
    // The null test is needed because constructing a std::wstring from a null pointer is
    // undefined.
    const std::wstring value = text ? text : L"";
    const size_t percent = value.find(L'%');
    // Text from the first '%' on is ignored, so "50%" gives 50 percent. Without a '%' the number
    // counts as pixels: "120" gives 120 px.
    if (percent != std::wstring::npos) {
        length.unit = kEKUnitPercent;
        length.value = ClampLengthValue(ParseDouble(value.substr(0, percent).c_str()));
    } else {
        length.unit = kEKUnitPx;
        length.value = ClampLengthValue(ParseDouble(value.c_str()));
    }
}
