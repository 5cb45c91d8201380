// Text forms of the document model's values (see TextForms.h).
//
// All scanning walks the text with pointers and stops at the terminator, so
// no input can make a reader run past the end of its text. Work is linear in
// the length of the text.
#include "foundation/TextForms.h"

#include <cfloat>
#include <cstddef>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <string>
#include <utility>
#include <vector>

#include "foundation/DKTypes.h"
#include "foundation/NumberText.h"
#include "foundation/UnicodeString.h"

namespace {

// The compact formatter's buffer inside DoubleToText.
constexpr int kCompactRoom = 64;

constexpr int kMaxDecimals = 6;

// Result of IntToTextA/W for a text that does not fit or a bad argument.
constexpr int kIntToTextInvalid = 22;

constexpr double kPowersOfTen[kMaxDecimals + 1] = {1.0,     10.0,     100.0,    1000.0,
                                                   10000.0, 100000.0, 1000000.0};
constexpr uint64_t kIntPowersOfTen[kMaxDecimals + 1] = {1,     10,     100,    1000,
                                                        10000, 100000, 1000000};

// 2^64: the first value that no longer fits an unsigned 64-bit integer.
constexpr double kTwoPow64 = 18446744073709551616.0;

template <typename Ch>
inline bool IsBlank(Ch ch)
{
    return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r';
}

template <typename Ch>
inline bool IsDigit(Ch ch)
{
    return ch >= '0' && ch <= '9';
}

template <typename Ch>
inline int DigitValue(Ch ch)
{
    return static_cast<int>(ch - '0');
}

// The first non-blank at or after p (the terminator when none).
template <typename Ch>
const Ch* SkipBlanksPtr(const Ch* p)
{
    while (IsBlank(*p))
        ++p;
    return p;
}

// Steps over one '+' or '-' at p: true for '-'.
template <typename Ch>
bool ReadSign(const Ch*& p)
{
    if (*p != '-' && *p != '+')
        return false;
    return *p++ == '-';
}

// The first blank at or after p (the terminator when none).
const wchar_t* FindBlankPtr(const wchar_t* p)
{
    while (*p != 0 && !IsBlank(*p))
        ++p;
    return p;
}

bool HasDigit(const wchar_t* p)
{
    for (; *p != 0; ++p) {
        if (IsDigit(*p))
            return true;
    }
    return false;
}

// A position as a signed 32-bit index; -1 for texts too long to index.
template <typename Ch>
int32_t PositionOf(const Ch* text, const Ch* p)
{
    const std::ptrdiff_t index = p - text;
    return index <= INT32_MAX ? static_cast<int32_t>(index) : -1;
}

int ClampDecimals(int decimals)
{
    return (decimals < 0 || decimals > kMaxDecimals) ? kMaxDecimals : decimals;
}

// 10^exponent for 0 <= exponent <= 308, built from 1e50, 1e8 and 10.
double PowerOfTen(int exponent)
{
    double power = 1.0;
    while (exponent >= 50) {
        power *= 1e50;
        exponent -= 50;
    }
    while (exponent >= 8) {
        power *= 1e8;
        exponent -= 8;
    }
    while (exponent > 0) {
        power *= 10.0;
        --exponent;
    }
    return power;
}

template <typename Ch>
double StringToDoubleT(const Ch* text, const Ch** end)
{
    if (text == nullptr) {
        if (end != nullptr)
            *end = text;
        return 0.0;
    }
    const Ch* p = text;
    while (*p == ' ' || *p == '\t')
        ++p;
    const bool negative = ReadSign(p);
    double value = 0.0;
    while (IsDigit(*p)) {
        value = value * 10.0 + DigitValue(*p);
        ++p;
    }
    if (*p == '.') {
        ++p;
        double divisor = 1.0;
        while (IsDigit(*p)) {
            divisor *= 10.0;
            value += DigitValue(*p) / divisor;
            ++p;
        }
    }
    if (*p == 'e' || *p == 'E') {
        ++p;
        const bool negativeExponent = ReadSign(p);
        int exponent = 0;
        while (IsDigit(*p)) {
            // Stop accumulating once past the cap so long digit runs cannot overflow.
            if (exponent <= 308)
                exponent = exponent * 10 + DigitValue(*p);
            ++p;
        }
        if (exponent > 308)
            exponent = 308;
        const double scale = PowerOfTen(exponent);
        value = negativeExponent ? value / scale : value * scale;
    }
    if (end != nullptr)
        *end = p;
    return negative ? -value : value;
}

// Spaces and tabs, one sign, decimal digits accumulated with wrap-around.
template <typename U>
U ParseDecimal(const wchar_t* text)
{
    if (text == nullptr)
        return 0;
    const wchar_t* p = text;
    while (*p == ' ' || *p == '\t')
        ++p;
    const bool negative = ReadSign(p);
    U value = 0;
    while (IsDigit(*p)) {
        value = static_cast<U>(value * 10u + static_cast<U>(DigitValue(*p)));
        ++p;
    }
    return negative ? static_cast<U>(U(0) - value) : value;
}

template <typename Ch>
int32_t FormatDoubleT(Ch* buffer, int32_t size, int decimals, double value)
{
    if (buffer == nullptr || size <= 0)
        return 0;
    buffer[0] = 0;
    const int k = ClampDecimals(decimals);
    Ch* out = buffer;
    int32_t room = size;
    if (value < 0) {
        if (room <= 2)
            return 0;
        // The sign goes out before rounding, so a tiny negative value gives "-0".
        *out++ = '-';
        --room;
        value = -value;
    }
    const double scaled = value * kPowersOfTen[k] + 0.5;
    // Also rejects infinities and not-a-number.
    if (!(scaled < kTwoPow64)) {
        buffer[0] = 0;
        return 0;
    }
    const uint64_t x = static_cast<uint64_t>(scaled);
    int digits = 1;
    for (uint64_t rest = x; rest >= 10; rest /= 10)
        ++digits;
    const int intDigits = digits > k ? digits - k : 1;
    if (room < intDigits + k + 2) {
        buffer[0] = 0;
        return 0;
    }

    // Fraction digits from the last; trailing zeros are dropped.
    uint64_t fraction = x % kIntPowersOfTen[k];
    Ch* point = out + intDigits;
    int kept = 0;
    for (int i = k; i >= 1; --i) {
        const int digit = static_cast<int>(fraction % 10);
        fraction /= 10;
        if (kept == 0 && digit == 0)
            continue;
        if (kept == 0)
            kept = i;
        point[i] = static_cast<Ch>('0' + digit);
    }
    int32_t length;
    if (kept > 0) {
        point[0] = '.';
        point[kept + 1] = 0;
        length = intDigits + 1 + kept;
    } else {
        point[0] = 0;
        length = intDigits;
    }

    uint64_t integer = x / kIntPowersOfTen[k];
    for (int i = intDigits - 1; i >= 0; --i) {
        out[i] = static_cast<Ch>('0' + static_cast<int>(integer % 10));
        integer /= 10;
    }
    return static_cast<int32_t>(out - buffer) + length;
}

// The compact text of value. Values the compact formatter cannot take are
// written in fixed notation with their trailing decimal zeros and a
// trailing point removed.
void AppendCompact(std::wstring& text, int decimals, double value)
{
    wchar_t buffer[kCompactRoom];
    if (FormatDoubleW(buffer, kCompactRoom, decimals, value) > 0) {
        text += buffer;
        return;
    }
    AppendNumberText(text, TrimmedFixedText(value, ClampDecimals(decimals)));
}

void AppendFixed3(std::wstring& text, double value)
{
    AppendNumberText(text, FixedText(value, 3));
}

// Writes the decimal digits of value ending just before end; returns the
// first character written. Needs room for 20 characters.
wchar_t* WriteDecimalBackwards(int64_t value, wchar_t* end)
{
    uint64_t magnitude = value < 0 ? uint64_t(0) - static_cast<uint64_t>(value)
                                   : static_cast<uint64_t>(value);
    wchar_t* p = end;
    do {
        *--p = static_cast<wchar_t>(L'0' + static_cast<int>(magnitude % 10));
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0)
        *--p = L'-';
    return p;
}

void AssignDecimal(int64_t value, CUnicodeString& out)
{
    wchar_t buffer[24];
    buffer[23] = 0;
    out = WriteDecimalBackwards(value, buffer + 23);
}

template <typename Ch>
int IntToTextT(int64_t value, Ch* buffer, int32_t size, int radix)
{
    if (buffer == nullptr || size <= 0)
        return kIntToTextInvalid;
    buffer[0] = 0;
    if (radix < 2 || radix > 16)
        return kIntToTextInvalid;
    static const char kDigits[] = "0123456789abcdef";
    uint64_t magnitude = value < 0 ? uint64_t(0) - static_cast<uint64_t>(value)
                                   : static_cast<uint64_t>(value);
    Ch reversed[64];
    int count = 0;
    do {
        reversed[count++] = static_cast<Ch>(kDigits[magnitude % static_cast<unsigned>(radix)]);
        magnitude /= static_cast<unsigned>(radix);
    } while (magnitude != 0);
    const int needed = count + (value < 0 ? 1 : 0);
    if (needed > size - 1)
        return kIntToTextInvalid;
    Ch* p = buffer;
    if (value < 0)
        *p++ = '-';
    while (count > 0)
        *p++ = reversed[--count];
    *p = 0;
    return 0;
}

// Narrows to float without relying on an out-of-range conversion.
float NarrowToFloat(double value)
{
    if (value > static_cast<double>(FLT_MAX))
        return HUGE_VALF;
    if (value < -static_cast<double>(FLT_MAX))
        return -HUGE_VALF;
    return static_cast<float>(value);
}

int HexPairValue(wchar_t high, wchar_t low)
{
    return HexDigitValue(high) * 16 + HexDigitValue(low);
}

// The words and nested lists of one bracketed list, read without recursion.
bool ParseBracketList(const wchar_t* text, DK_ARRAY* array)
{
    const wchar_t* p = SkipBlanksPtr(text);
    if (*p != L'[')
        return false;
    ++p;
    // The lists being read, outermost first. Each one is the last item of
    // the one before it, and only the innermost one grows, so the pointers
    // stay valid.
    std::vector<DK_ARRAY*> open;
    open.push_back(array);
    while (!open.empty()) {
        DK_ARRAY* current = open.back();
        const wchar_t ch = *p;
        if (ch == 0)
            return false;
        if (IsBlank(ch)) {
            ++p;
        } else if (ch == L']') {
            open.pop_back();
            ++p;
        } else if (ch == L'[') {
            if (static_cast<int32_t>(open.size()) >= DK_ARRAY::kMaxDepth)
                return false;
            current->list.emplace_back();
            current->kind = DK_ARRAY::kList;
            open.push_back(&current->list.back());
            ++p;
        } else {
            const wchar_t* end = p;
            while (*end != 0 && !IsBlank(*end) && *end != L'[' && *end != L']')
                ++end;
            if (*end == 0)
                return false;
            DK_ARRAY word;
            word.kind = DK_ARRAY::kWord;
            word.word.assign(p, end);
            current->list.push_back(std::move(word));
            current->kind = DK_ARRAY::kList;
            p = end;
        }
    }
    return true;
}

}  // namespace

// ---- Scanning ----------------------------------------------------------

int32_t SkipBlanksW(const wchar_t* text, int32_t start)
{
    if (text == nullptr || start < 0)
        return -1;
    const wchar_t* p = SkipBlanksPtr(text + start);
    return *p != 0 ? PositionOf(text, p) : -1;
}

int32_t SkipBlanksA(const char* text, int32_t start)
{
    if (text == nullptr || start < 0)
        return -1;
    const char* p = SkipBlanksPtr(text + start);
    return *p != 0 ? PositionOf(text, p) : -1;
}

int32_t FindBlank(const wchar_t* text, int32_t start)
{
    if (text == nullptr || start < 0)
        return -1;
    const wchar_t* p = FindBlankPtr(text + start);
    return *p != 0 ? PositionOf(text, p) : -1;
}

int32_t FindWideDelimiter(const wchar_t* text, int32_t start)
{
    if (text == nullptr || start < 0 || text[start] == 0)
        return -1;
    const wchar_t* p = text + start;
    while (*p != 0 && !IsBlank(*p) && *p != L'[' && *p != L']')
        ++p;
    return PositionOf(text, p);
}

// ---- Numbers -----------------------------------------------------------

double StringToDoubleW(const wchar_t* text, const wchar_t** end)
{
    return StringToDoubleT(text, end);
}

double StringToDoubleA(const char* text, const char** end)
{
    return StringToDoubleT(text, end);
}

int32_t ParseInt(const wchar_t* text)
{
    return static_cast<int32_t>(ParseDecimal<uint32_t>(text));
}

int64_t ParseLong(const wchar_t* text)
{
    return static_cast<int64_t>(ParseDecimal<uint64_t>(text));
}

uint32_t ParseUInt(const wchar_t* text)
{
    const int64_t value = ParseIntegerPrefix(text, nullptr, 0);
    return value < 0 ? 0u : static_cast<uint32_t>(value);
}

bool ParseBool(const wchar_t* text)
{
    if (text == nullptr)
        return false;
    const wchar_t first = *SkipBlanksPtr(text);
    return first == L'T' || first == L't';
}

int ParseHexByte(const wchar_t* text)
{
    if (text == nullptr)
        return 0;
    // White space, then at most two characters: a sign and one digit, or two
    // digits.
    const wchar_t* p = text;
    while (*p == L' ' || (*p >= L'\t' && *p <= L'\r'))
        ++p;
    wchar_t field[3] = {p[0], p[0] != 0 ? p[1] : L'\0', 0};
    const int value = static_cast<int>(ParseIntegerPrefix(field, nullptr, 16));
    // A sign before the digits could push the value outside a byte.
    return value & 0xFF;
}

int HexDigitValue(wchar_t ch)
{
    if (ch >= L'0' && ch <= L'9')
        return ch - L'0';
    if (ch >= L'A' && ch <= L'F')
        return ch - L'A' + 10;
    if (ch >= L'a' && ch <= L'f')
        return ch - L'a' + 10;
    return 0;
}

void IntToText(int32_t value, CUnicodeString& out)
{
    AssignDecimal(value, out);
}

void IntToText2(int32_t value, CUnicodeString& out)
{
    AssignDecimal(value, out);
}

void UIntToText(uint32_t value, CUnicodeString& out)
{
    AssignDecimal(value, out);
}

void BoolToText(bool value, CUnicodeString& out)
{
    out = value ? L"true" : L"false";
}

void DoubleToText(CUnicodeString& out, int decimals, double value)
{
    std::wstring text;
    AppendCompact(text, decimals, value);
    out = text.c_str();
}

int32_t FormatDoubleW(wchar_t* buffer, int32_t size, int decimals, double value)
{
    return FormatDoubleT(buffer, size, decimals, value);
}

int32_t FormatDoubleA(char* buffer, int32_t size, int decimals, double value)
{
    return FormatDoubleT(buffer, size, decimals, value);
}

int IntToTextA(int64_t value, char* buffer, int32_t size, int radix)
{
    return IntToTextT(value, buffer, size, radix);
}

int IntToTextW(int64_t value, wchar_t* buffer, int32_t size, int radix)
{
    return IntToTextT(value, buffer, size, radix);
}

// ---- Value types -------------------------------------------------------

__DK_POS* ParseDKPos(const wchar_t* text, __DK_POS* out)
{
    if (text == nullptr || out == nullptr)
        return nullptr;
    const wchar_t* p = SkipBlanksPtr(text);
    if (*p == 0)
        return nullptr;
    out->x = StringToDoubleW(p);
    p = FindBlankPtr(p);
    if (*p == 0)
        return nullptr;
    p = SkipBlanksPtr(p);
    if (*p == 0)
        return nullptr;
    out->y = StringToDoubleW(p);
    return out;
}

void DKPosToText(const __DK_POS& pos, CUnicodeString& out)
{
    std::wstring text;
    AppendFixed3(text, pos.x);
    text += L' ';
    AppendFixed3(text, pos.y);
    out = text.c_str();
}

__DK_BOX* ParseDKBox(const wchar_t* text, __DK_BOX* out)
{
    if (text == nullptr || out == nullptr)
        return nullptr;
    double values[4];
    const wchar_t* p = text;
    for (int i = 0; i < 4; ++i) {
        p = SkipBlanksPtr(p);
        if (*p == 0)
            return nullptr;
        values[i] = StringToDoubleW(p);
        if (i < 3) {
            p = FindBlankPtr(p);
            if (*p == 0)
                return nullptr;
        }
    }
    out->x0 = values[0];
    out->y0 = values[1];
    out->x1 = values[0] + values[2];
    out->y1 = values[1] + values[3];
    return out;
}

void DKBoxToText(const __DK_BOX& box, CUnicodeString& out)
{
    std::wstring text;
    AppendCompact(text, 3, box.x0);
    text += L' ';
    AppendCompact(text, 3, box.y0);
    text += L' ';
    AppendCompact(text, 3, box.x1 - box.x0);
    text += L' ';
    AppendCompact(text, 3, box.y1 - box.y0);
    out = text.c_str();
}

__DK_MATRIX* ParseDKMatrix(const wchar_t* text, __DK_MATRIX* out)
{
    if (text == nullptr || out == nullptr)
        return nullptr;
    const wchar_t* p = text;
    while (*p == L'[')
        ++p;
    if (*p == 0)
        return nullptr;
    double values[6];
    for (int i = 0; i < 6; ++i) {
        p = SkipBlanksPtr(p);
        if (*p == 0)
            return nullptr;
        values[i] = StringToDoubleW(p);
        p = FindBlankPtr(p);
        if (*p == 0 && i < 5)
            return nullptr;
    }
    out->a = NarrowToFloat(values[0]);
    out->b = NarrowToFloat(values[1]);
    out->c = NarrowToFloat(values[2]);
    out->d = NarrowToFloat(values[3]);
    out->e = NarrowToFloat(values[4]);
    out->f = NarrowToFloat(values[5]);
    return out;
}

void DKMatrixToText(const __DK_MATRIX& matrix, CUnicodeString& out)
{
    const float values[6] = {matrix.a, matrix.b, matrix.c, matrix.d, matrix.e, matrix.f};
    std::wstring text = L"[";
    for (int i = 0; i < 6; ++i) {
        if (i > 0)
            text += L' ';
        AppendCompact(text, 3, values[i]);
    }
    text += L']';
    out = text.c_str();
}

DK_CLOCKTIME* ParseDKClockTime(const wchar_t* text, DK_CLOCKTIME* out)
{
    if (text == nullptr || out == nullptr)
        return nullptr;
    const wchar_t* start = SkipBlanksPtr(text);
    if (*start == 0)
        start = text;
    if (!HasDigit(start)) {
        if (std::wcscmp(start, L"indefinite") != 0)
            return nullptr;
        out->value = 0.0;
        out->indefinite = true;
        return out;
    }
    double value = StringToDoubleW(start);

    // The unit must follow the number's digits directly: "250ms", "1.5s".
    const wchar_t* u = start;
    while (IsDigit(*u))
        ++u;
    const wchar_t* unit;
    if (*u == 0 || u == text) {
        unit = text;
    } else {
        const wchar_t* q = u;
        while (*q == L'.')
            ++q;
        while (IsDigit(*q))
            ++q;
        unit = *q != 0 ? q : u;
    }
    if (std::wcscmp(unit, L"ms") != 0)
        value *= 1000.0;
    out->value = value;
    out->indefinite = false;
    return out;
}

void DKClockTimeToText(const DK_CLOCKTIME& time, CUnicodeString& out)
{
    if (time.indefinite) {
        out = L"indefinite";
        return;
    }
    std::wstring text;
    const double seconds = time.value * 0.001;
    if (std::fabs(seconds) < 0.1 && time.value < 0) {
        // The reader takes "ms" only after a number without a sign ("-50ms"
        // reads as seconds), so a short negative time is written in seconds,
        // with the decimals that keep its milliseconds.
        AppendCompact(text, 6, seconds);
    } else if (std::fabs(seconds) < 0.1) {
        AppendCompact(text, 3, time.value);
        text += L"ms";
    } else {
        AppendCompact(text, 3, seconds);
    }
    out = text.c_str();
}

DK_REPEATCOUNT* ParseDKRepeatCount(const wchar_t* text, DK_REPEATCOUNT* out)
{
    if (text == nullptr || out == nullptr)
        return nullptr;
    const wchar_t* start = SkipBlanksPtr(text);
    if (HasDigit(start)) {
        out->count = StringToDoubleW(start);
        out->indefinite = false;
        return out;
    }
    if (std::wcscmp(start, L"indefinite") != 0)
        return nullptr;
    out->count = 0.0;
    out->indefinite = true;
    return out;
}

void DKRepeatCountToText(const DK_REPEATCOUNT& count, CUnicodeString& out)
{
    if (count.indefinite) {
        out = L"indefinite";
        return;
    }
    DoubleToText(out, 3, count.count);
}

DK_ARRAY* ParseLongArray(const wchar_t* text, DK_ARRAY* out)
{
    if (out == nullptr)
        return nullptr;
    out->items.clear();
    if (text == nullptr)
        return nullptr;
    const wchar_t* p = text;
    while (*p == L'[')
        ++p;
    for (;;) {
        p = SkipBlanksPtr(p);
        if (*p == 0 || *p == L']')
            break;
        // Elements are read as full 64-bit values, without a wrap at 32 bits.
        out->items.push_back(ParseLong(p));
        p = FindBlankPtr(p);
        if (*p == 0)
            break;
    }
    return out;
}

DK_ARRAY* DK_ARRAY::ParseText(const wchar_t* text, DK_ARRAY* array)
{
    if (array == nullptr)
        return nullptr;
    array->items.clear();
    array->list.clear();
    array->word.clear();
    array->kind = kEmptyList;
    if (text == nullptr)
        return nullptr;
    return ParseBracketList(text, array) ? array : nullptr;
}

const DK_ARRAY* DK_ARRAY::GetItem(int32_t index) const
{
    static const DK_ARRAY kEmpty;
    if (index < 0 || index >= Count())
        return &kEmpty;
    return &list[static_cast<size_t>(index)];
}

namespace {

// Appends the text form of a node; nesting is bounded by the parser's depth
// cap for parsed lists.
void AppendArrayText(const DK_ARRAY& array, std::wstring& text)
{
    if (array.kind == DK_ARRAY::kWord) {
        text += array.word;
        return;
    }
    text += L'[';
    for (size_t i = 0; i < array.list.size(); ++i) {
        if (i > 0)
            text += L' ';
        AppendArrayText(array.list[i], text);
    }
    text += L']';
}

}  // namespace

std::wstring DK_ARRAY::ToText() const
{
    std::wstring text;
    AppendArrayText(*this, text);
    return text;
}

void LongVectorToText(const DK_ARRAY& array, CUnicodeString& out)
{
    std::wstring text;
    text.reserve(2 + array.items.size() * 4);
    text += L'[';
    wchar_t number[24];
    wchar_t* const end = number + 23;
    *end = 0;
    bool first = true;
    for (int64_t item : array.items) {
        if (!first)
            text += L' ';
        first = false;
        text += WriteDecimalBackwards(item, end);
    }
    text += L']';
    out = text.c_str();
}

void NumberArrayToText(const double* values, int32_t count, CUnicodeString& out, double phase)
{
    out.Empty();
    if (values == nullptr || count < 2) {
        out = L"[]";
        return;
    }
    std::wstring text;
    const bool withPhase = std::fabs(phase) >= 0.0001;
    if (withPhase) {
        text += L'[';
        AppendFixed3(text, phase);
        text += L' ';
    }
    text += L'[';
    for (int32_t i = 0; i < count; ++i) {
        if (i > 0)
            text += L' ';
        AppendFixed3(text, values[i]);
    }
    text += L']';
    if (withPhase)
        text += L']';
    out = text.c_str();
}

// ---- Byte strings and escapes ------------------------------------------

void BytesToHexText(const uint8_t* bytes, int32_t count, CUnicodeString& out)
{
    out.Empty();
    if (bytes == nullptr || count <= 0)
        return;
    static const wchar_t kDigits[] = L"0123456789ABCDEF";
    // Out of memory leaves the text empty: there is no room to write into.
    if (!out.Allocate(static_cast<uint32_t>(count) * 2u))
        return;
    wchar_t* p = out.GetWritableBuffer();
    for (int32_t i = 0; i < count; ++i) {
        *p++ = kDigits[bytes[i] >> 4];
        *p++ = kDigits[bytes[i] & 0x0F];
    }
}

void HexTextToBytes(const CUnicodeString& text, uint8_t* buffer, int32_t size)
{
    if (buffer == nullptr || size < 1)
        return;
    std::memset(buffer, 0, static_cast<size_t>(size));
    const wchar_t* chars = text.GetBuffer();
    uint32_t count = text.GetLength() / 2;
    if (count > static_cast<uint32_t>(size))
        count = static_cast<uint32_t>(size);
    for (uint32_t i = 0; i < count; ++i)
        buffer[i] = static_cast<uint8_t>(HexPairValue(chars[2 * i], chars[2 * i + 1]));
}

void UnescapeUnicodeText(CUnicodeString& text)
{
    const wchar_t* src = text.GetBuffer();
    const uint32_t length = text.GetLength();
    bool needed = false;
    for (uint32_t i = 0; i < length && !needed; ++i)
        needed = src[i] == L'\\' || src[i] <= 31;
    if (!needed)
        return;

    std::wstring result;
    result.reserve(length);
    uint32_t i = 0;
    while (i < length) {
        const wchar_t ch = src[i];
        if (ch == L'\\') {
            const uint32_t after = length - i - 1;
            if (after == 0)
                break;  // A trailing backslash is dropped.
            if (src[i + 1] == L'\\') {
                result += L'\\';
                i += 2;
                continue;
            }
            if (after < 4)
                break;  // An escape cut short drops the rest of the text.
            const int code = HexPairValue(src[i + 1], src[i + 2]) * 256 +
                             HexPairValue(src[i + 3], src[i + 4]);
            // A text cannot hold character 0: "\0000" resolves to nothing.
            if (code != 0)
                result += static_cast<wchar_t>(code);
            i += 5;
            continue;
        }
        if (ch > 31)
            result += ch;
        ++i;
    }
    text = result.c_str();
}
