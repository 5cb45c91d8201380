/*
 * Turns the literal words of an expression into items of a call and checks that the finished call
 * has a head and a fitting number of arguments. AddLiteral tries the booleans first and then reads
 * a number digit by digit; it appends an item only on success, so a refused word leaves Items as
 * it was. CheckArity counts those items, so it has to run after the head is set and the last
 * argument is added.
 */
#include "drux/pages/XPLFuncExp.h"

#include "drux/pages/XPLBasicFuncManager.h"
#include "drux/pages/XPLFunction.h"

#include <cwctype>

namespace {

// Whether the text starts with the lower-case word, without regard to case.
bool StartsWithWord(const wchar_t* text, const char* word)
{
    for (; *word != 0; ++text, ++word) {
        if (*text == 0 || std::towlower(static_cast<wint_t>(*text)) != static_cast<wint_t>(*word))
            return false;
    }
    return true;
}

bool IsDigit(wchar_t c)
{
    return c >= L'0' && c <= L'9';
}

// The largest power of ten a double can hold, so Scale stays finite.
constexpr uint32_t kMaxExponent = 308;

// 10 to the exponent (at most 308), built in steps of 1e50, 1e8 and 10.
double Scale(uint32_t exponent)
{
    // For 308 this takes six steps of 1e50, one of 1e8 and none of 10.
    double scale = 1;
    for (uint32_t i = 0; i < exponent / 50; ++i)
        scale *= 1e50;
    const uint32_t rest = exponent % 50;
    for (uint32_t i = 0; i < rest / 8; ++i)
        scale *= 1e8;
    for (uint32_t i = 0; i < rest % 8; ++i)
        scale *= 10;
    return scale;
}

}  // namespace

int CXPLFuncExp::AddLiteral(const wchar_t* word)
{
    if (word == nullptr)
        return kXPLFuncExpNotALiteral;
    const wchar_t* p = word;
    while (*p == L' ' || *p == L'\t')
        ++p;
    XPLFuncItem item;
    if ((*p == L't' || *p == L'T') && StartsWithWord(p, "true")) {
        item.Type = XPLFuncItem::kBoolean;
        item.Boolean = true;
        Items.push_back(item);
        return 0;
    }
    if ((*p == L'f' || *p == L'F') && StartsWithWord(p, "false")) {
        item.Type = XPLFuncItem::kBoolean;
        item.Boolean = false;
        Items.push_back(item);
        return 0;
    }
    bool negative = false;
    if (*p == L'-') {
        negative = true;
        ++p;
    } else if (*p == L'+') {
        ++p;
    }
    // The integer part wraps at 32 bits, as it is kept in 32 bits.
    uint32_t whole = 0;
    bool digits = false;
    while (IsDigit(*p)) {
        whole = whole * 10u + static_cast<uint32_t>(*p - L'0');
        digits = true;
        ++p;
    }
    bool real = false;
    double value = 0;
    if (*p == L'.') {
        real = true;
        value = static_cast<double>(static_cast<int32_t>(whole));
        ++p;
        double divisor = 10;
        while (IsDigit(*p)) {
            value += static_cast<double>(*p - L'0') / divisor;
            divisor *= 10;
            ++p;
        }
    }
    // A lone "-" ends here, while a lone "." passes as the real 0.
    if (!digits && !real)
        return kXPLFuncExpNotALiteral;
    if (*p == L'e' || *p == L'E') {
        if (!real) {
            real = true;
            // Without a "." the value has not been taken from the integer part yet, as in 1e3.
            value = static_cast<double>(static_cast<int32_t>(whole));
        }
        ++p;
        bool negativeExponent = false;
        if (*p == L'-') {
            negativeExponent = true;
            ++p;
        } else if (*p == L'+') {
            ++p;
        }
        uint32_t exponent = 0;
        while (IsDigit(*p)) {
            // Saturates: any exponent beyond the clamp gives the clamp.
            if (exponent <= kMaxExponent)
                exponent = exponent * 10u + static_cast<uint32_t>(*p - L'0');
            ++p;
        }
        // 9999 stops growing at 999 in the loop and becomes 308 here; unchecked growth could wrap
        // round to a small exponent.
        if (exponent > kMaxExponent)
            exponent = kMaxExponent;
        const double scale = Scale(exponent);
        value = negativeExponent ? value / scale : value * scale;
    }
    if (real) {
        item.Type = XPLFuncItem::kReal;
        // The sign is applied last: -2.5e1 is read as 2.5, scaled to 25 and then negated.
        item.Real = negative ? -value : value;
    } else {
        item.Type = XPLFuncItem::kInteger;
        // Negating as unsigned avoids signed overflow, so -2147483648 is read correctly.
        item.Integer = static_cast<int32_t>(negative ? 0u - whole : whole);
    }
    Items.push_back(item);
    return 0;
}

int CXPLFuncExp::CheckArity() const
{
    const int32_t count = static_cast<int32_t>(Items.size());
    if (count == 0)
        return kXPLFuncExpNoArguments;
    if (BuiltIn != nullptr)
        return BuiltIn->AcceptsCount(count) ? 0 : kXPLFuncExpBadArity;
    if (Called != nullptr)
        return Called->GetArgumentCount() == count ? 0 : kXPLFuncExpCalleeArguments;
    return kXPLFuncExpNoHead;
}
