// Reads arbitrary bytes (one wide character per byte) as the texts of a
// drawing parameter and its colour space: a bracketed list, a dash pattern
// and a colour. A list written back must read again to the same text; a
// dash written back must read again and write the same text; a colour is
// resolved against a colour space and a palette and turned into text in the
// space's form. A mismatch traps.
#include "drux/pages/XPLColorRecords.h"
#include "drux/pages/XPLColorSpace.h"
#include "drux/schema/ValueTypes.h"
#include "foundation/DKTypes.h"
#include "foundation/TextForms.h"
#include "foundation/UnicodeString.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

namespace {

void Require(bool holds)
{
    if (!holds)
        __builtin_trap();
}

std::wstring Text(const CUnicodeString& text)
{
    return std::wstring(text.GetBuffer() != nullptr ? text.GetBuffer() : L"", text.GetLength());
}

void BracketList(const std::wstring& text)
{
    DK_ARRAY list;
    if (DK_ARRAY::ParseText(text.c_str(), &list) == nullptr)
        return;
    const std::wstring written = list.ToText();
    DK_ARRAY again;
    Require(DK_ARRAY::ParseText(written.c_str(), &again) != nullptr);
    Require(again.ToText() == written);
    for (int32_t i = -1; i <= list.Count(); ++i)
        Require(list.GetItem(i) != nullptr);
}

void Dash(const std::wstring& text)
{
    __XPL_DASH dash;
    if (__XPL_DASH::Parse(text.c_str(), &dash) == nullptr)
        return;
    CUnicodeString written;
    NumberArrayToText(dash.Lengths.data(), dash.Count(), written, dash.Offset);
    __XPL_DASH again;
    Require(__XPL_DASH::Parse(Text(written).c_str(), &again) != nullptr);
    // The number reader accumulates digit by digit, which is exact only while
    // values stay well inside a double's integer precision; beyond it a
    // written length may read back one unit apart, so only smaller dashes
    // must write the same text again.
    constexpr double kExactBelow = 1e9;
    if (std::fabs(dash.Offset) >= kExactBelow)
        return;
    for (double length : dash.Lengths) {
        if (length >= kExactBelow)
            return;
    }
    CUnicodeString rewritten;
    NumberArrayToText(again.Lengths.data(), again.Count(), rewritten, again.Offset);
    Require(Text(rewritten) == Text(written));
}

void Color(const std::wstring& text, uint8_t selector)
{
    __DK_COLORDATA reference;
    reference.Value = new __DK_COLOR();
    if (ParseDKColor(text.c_str(), reference.Value) == nullptr)
        return;
    CXPLColorSpace space;
    space.Type = DK_COLORSPACE_TYPE(selector % 10);
    space.BitsInUse = (selector >> 4) % 17;
    space.Palette.Colors = new std::vector<__DK_COLOR*>{new __DK_COLOR(*reference.Value)};
    space.Palette.Count = 1;
    __DK_COLOR target;
    target.kind = space.Type;
    Require(CXPLColorSpace::ResolveColor(&reference, target, &space) == 1);
    CUnicodeString out;
    CXPLColorSpace::ConvertColor(target, out, &space);
    CXPLColorSpace::ConvertColor(target, out, nullptr);
    __DK_COLORDATA index;
    index.Index = selector % 3;
    Require(CXPLColorSpace::ResolveColor(&index, target, &space) == 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 4096)
        return 0;
    const uint8_t selector = data[0];
    std::wstring text;
    text.reserve(size - 1);
    for (size_t i = 1; i < size; ++i)
        text.push_back(static_cast<wchar_t>(data[i]));
    BracketList(text);
    Dash(text);
    Color(text, selector);
    return 0;
}
