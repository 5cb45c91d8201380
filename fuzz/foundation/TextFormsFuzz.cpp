// Feeds arbitrary bytes, read as UTF-8 attribute text, to every parser of the
// value text forms, writes each parsed value back out and reads that again:
// the value read back must be the value first read, within the decimals the
// text form keeps, and writing and reading it once more must give exactly
// that value again. A mismatch traps.
#include "foundation/DKTypes.h"
#include "foundation/TextForms.h"
#include "foundation/UnicodeString.h"

#include <array>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

void Require(bool holds)
{
    if (!holds)
        __builtin_trap();
}

// Values a document can hold with every written decimal kept: a double keeps
// three decimals of numbers below a billion with room to spare, which larger
// coordinates and durations would lose to rounding alone.
constexpr double kExact = 1e9;

bool InRange(double value)
{
    return std::fabs(value) < kExact;
}

// Whether b lies within half a unit of the last written decimal of a (plus
// the rounding of the type that holds the value).
bool Near(double a, double b, double halfStep, double epsilon = DBL_EPSILON)
{
    return std::fabs(a - b) <= halfStep * (1 + 1e-9) + 4 * epsilon * std::fabs(a);
}

constexpr double kThreeDecimals = 0.0005;

// Writes the value first read, reads that back with parse (true on success)
// and hands both readings to close; then writes and reads the second
// reading once more, which must give it back exactly (same).
template <typename T, typename Parse, typename Write, typename Close, typename Same>
void RoundTrip(const T& first, Parse parse, Write write, Close close, Same same)
{
    CUnicodeString written;
    write(first, written);
    T second{};
    Require(parse(written.GetBuffer(), &second));
    Require(close(first, second));
    write(second, written);
    T third{};
    Require(parse(written.GetBuffer(), &third));
    Require(same(second, third));
}

void CheckPos(const wchar_t* text)
{
    __DK_POS pos{};
    if (!ParseDKPos(text, &pos) || !InRange(pos.x) || !InRange(pos.y))
        return;
    RoundTrip(
        pos, [](const wchar_t* t, __DK_POS* p) { return ParseDKPos(t, p) != nullptr; }, DKPosToText,
        [](const __DK_POS& a, const __DK_POS& b) {
            return Near(a.x, b.x, kThreeDecimals) && Near(a.y, b.y, kThreeDecimals);
        },
        [](const __DK_POS& a, const __DK_POS& b) { return a.x == b.x && a.y == b.y; });
}

void CheckBox(const wchar_t* text)
{
    __DK_BOX box{};
    if (!ParseDKBox(text, &box) || !InRange(box.x0) || !InRange(box.y0) || !InRange(box.x1) ||
        !InRange(box.y1))
        return;
    // The text holds a corner and the size, each rounded once. The box keeps
    // corners, so a size is a difference of two corners and carries their
    // rounding, which grows with the corners' magnitude, not the size's: a
    // size of 0.05 at x 5905011 is off by some 1e-9 before it is written.
    auto sizeNear = [](double a0, double a1, double b0, double b1) {
        const double corners = std::fabs(a0) + std::fabs(a1) + std::fabs(b0) + std::fabs(b1);
        return std::fabs((a1 - a0) - (b1 - b0)) <= kThreeDecimals * (1 + 1e-9) + 4 * DBL_EPSILON * corners;
    };
    RoundTrip(
        box, [](const wchar_t* t, __DK_BOX* b) { return ParseDKBox(t, b) != nullptr; }, DKBoxToText,
        [&](const __DK_BOX& a, const __DK_BOX& b) {
            return Near(a.x0, b.x0, kThreeDecimals) && Near(a.y0, b.y0, kThreeDecimals) &&
                   sizeNear(a.x0, a.x1, b.x0, b.x1) && sizeNear(a.y0, a.y1, b.y0, b.y1);
        },
        [](const __DK_BOX& a, const __DK_BOX& b) {
            return a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1;
        });
}

void CheckMatrix(const wchar_t* text)
{
    __DK_MATRIX matrix{};
    if (!ParseDKMatrix(text, &matrix))
        return;
    for (float value : {matrix.a, matrix.b, matrix.c, matrix.d, matrix.e, matrix.f}) {
        if (!InRange(value))
            return;
    }
    auto values = [](const __DK_MATRIX& m) {
        return std::array<float, 6>{m.a, m.b, m.c, m.d, m.e, m.f};
    };
    RoundTrip(
        matrix, [](const wchar_t* t, __DK_MATRIX* m) { return ParseDKMatrix(t, m) != nullptr; }, DKMatrixToText,
        [&](const __DK_MATRIX& a, const __DK_MATRIX& b) {
            const auto x = values(a), y = values(b);
            for (size_t i = 0; i < x.size(); ++i) {
                if (!Near(x[i], y[i], kThreeDecimals, FLT_EPSILON))
                    return false;
            }
            return true;
        },
        [&](const __DK_MATRIX& a, const __DK_MATRIX& b) { return values(a) == values(b); });
}

void CheckClockTime(const wchar_t* text)
{
    DK_CLOCKTIME time{};
    if (!ParseDKClockTime(text, &time) || !InRange(time.value))
        return;
    // Milliseconds, written with three decimals of milliseconds or of seconds.
    RoundTrip(
        time, [](const wchar_t* t, DK_CLOCKTIME* c) { return ParseDKClockTime(t, c) != nullptr; },
        DKClockTimeToText,
        [](const DK_CLOCKTIME& a, const DK_CLOCKTIME& b) {
            return a.indefinite == b.indefinite && Near(a.value, b.value, 0.5);
        },
        [](const DK_CLOCKTIME& a, const DK_CLOCKTIME& b) {
            return a.indefinite == b.indefinite && a.value == b.value;
        });
}

void CheckRepeatCount(const wchar_t* text)
{
    DK_REPEATCOUNT count{};
    if (!ParseDKRepeatCount(text, &count) || !InRange(count.count))
        return;
    RoundTrip(
        count, [](const wchar_t* t, DK_REPEATCOUNT* c) { return ParseDKRepeatCount(t, c) != nullptr; },
        DKRepeatCountToText,
        [](const DK_REPEATCOUNT& a, const DK_REPEATCOUNT& b) {
            return a.indefinite == b.indefinite && Near(a.count, b.count, kThreeDecimals);
        },
        [](const DK_REPEATCOUNT& a, const DK_REPEATCOUNT& b) {
            return a.indefinite == b.indefinite && a.count == b.count;
        });
}

void CheckLongArray(const wchar_t* text)
{
    DK_ARRAY array;
    if (!ParseLongArray(text, &array))
        return;
    CUnicodeString written;
    LongVectorToText(array, written);
    DK_ARRAY back;
    Require(ParseLongArray(written.GetBuffer(), &back) != nullptr);
    Require(back.items == array.items);
}

void CheckNumbers(const wchar_t* text, int decimals)
{
    const double value = ParseDouble(text);
    CUnicodeString written;
    if (InRange(value)) {
        const int kept = decimals < 0 || decimals > 6 ? 6 : decimals;
        DoubleToText(written, decimals, value);
        const double back = ParseDouble(written.GetBuffer());
        Require(Near(value, back, 0.5 * std::pow(10.0, -kept)));
        DoubleToText(written, decimals, back);
        Require(ParseDouble(written.GetBuffer()) == back);
    }

    const int32_t integer = ParseInt(text);
    IntToText(integer, written);
    Require(ParseInt(written.GetBuffer()) == integer);
    const uint32_t unsignedValue = ParseUInt(text);
    UIntToText(unsignedValue, written);
    Require(ParseUInt(written.GetBuffer()) == unsignedValue);
    const bool flag = ParseBool(text);
    BoolToText(flag, written);
    Require(ParseBool(written.GetBuffer()) == flag);
    ParseLong(text);
    ParseHexByte(text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Widen byte by byte so every input reaches the parsers, valid UTF-8 or not.
    std::wstring text(data, data + size);
    for (wchar_t& ch : text) {
        if (ch == 0) ch = L' ';
    }
    const wchar_t* w = text.c_str();

    CheckPos(w);
    CheckBox(w);
    CheckMatrix(w);
    CheckClockTime(w);
    CheckRepeatCount(w);
    CheckLongArray(w);
    CheckNumbers(w, static_cast<int>(size % 8));

    for (int32_t i = 0; i <= static_cast<int32_t>(text.size()) && i < 64; ++i) {
        SkipBlanksW(w, i);
        FindBlank(w, i);
        FindWideDelimiter(w, i);
    }
    std::string bytes(reinterpret_cast<const char*>(data), size);
    StringToDoubleA(bytes.c_str());

    // Bytes written as hexadecimal pairs read back unchanged.
    uint8_t hex[16];
    const int32_t count = static_cast<int32_t>(size < sizeof hex ? size : sizeof hex);
    CUnicodeString pairs;
    BytesToHexText(data, count, pairs);
    HexTextToBytes(pairs, hex, count);
    Require(std::memcmp(hex, data, static_cast<size_t>(count)) == 0);

    CUnicodeString escaped(w);
    UnescapeUnicodeText(escaped);
    HexTextToBytes(escaped, hex, sizeof hex);
    return 0;
}
