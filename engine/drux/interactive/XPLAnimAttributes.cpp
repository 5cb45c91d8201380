/*
 * Translates animated attributes between three notations: names, 32-bit identifiers and small type
 * codes. All lookups are linear scans over one constant table, so adding an attribute means adding
 * one row there. The name parser splits a bracketed name into the text around its index and
 * compares those pieces with the indexed rows, while names without a closed bracket are compared
 * whole with the plain rows. Lookups by identifier share one finder, and the code lookups rely on
 * the zero that ends a short code list. Nothing is kept between calls, and unknown input yields 0
 * or null.
 */
#include "drux/interactive/XPLAnimAttributes.h"

#include "foundation/NumberText.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace {

// One attribute: its name (indexed names hold "[%d]"), identifier, and the
// type codes that name it. The first code is the attribute's value kind;
// an indexed attribute's codes stand for its elements 0, 1, 2 in turn, a
// plain attribute's further codes are aliases. 0 ends the list.
struct AnimAttribute {
    const wchar_t* Name;
    int32_t Identifier;
    bool Indexed;
    // A row may fill all four places, as Width does, and then has no ending 0. Loops over the
    // codes must therefore also stop at 4.
    int32_t Codes[4];
};

// Each identifier and each code occurs in one row, so the order of rows does not affect a lookup.
// A new row must keep this, because the scans return the first match.
constexpr AnimAttribute kAnimAttributes[] = {
    {L"_Offset", 0x00011FFF, false, {1}},
    {L"_Scale", 0x00021FFF, false, {}},
    {L"_Rotate", 0x00031FFF, false, {}},
    {L"Alpha", 0x00041FFF, false, {2}},
    {L"Invisible", 0x00050FFF, false, {40}},
    {L"Width", 0x0101101D, false, {20, 5, 6, 27}},
    {L"Height", 0x01021018, false, {21, 28}},
    {L"FillColor", 0x01032005, false, {29, 31}},
    {L"StrokeColor", 0x01042005, false, {30, 32}},
    {L"Stroke", 0x01050005, false, {41, 45}},
    {L"Fill", 0x01060005, false, {42, 46}},
    {L"Join", 0x01070005, false, {}},
    {L"Cap", 0x01080005, false, {}},
    {L"Dash", 0x01090005, false, {}},
    {L"MiterLimit", 0x010A1005, false, {}},
    {L"Size", 0x010B1001, false, {3}},
    {L"HScale", 0x010C1001, false, {4}},
    {L"ReadDirection", 0x010D0001, false, {43}},
    {L"CharDirection", 0x010E0001, false, {44}},
    {L"Italic", 0x010F0001, false, {}},
    {L"Weight", 0x01100001, false, {}},
    {L"Rule", 0x01110004, false, {47}},
    {L"UnitWidth", 0x01121002, false, {25}},
    {L"UnitHeight", 0x01131002, false, {26}},
    {L"ViewportOrg", 0x01141010, false, {22}},
    {L"XStep", 0x01151010, false, {23}},
    {L"YStep", 0x01161010, false, {24}},
    {L"ReflectMethod", 0x01170010, false, {53}},
    {L"MapUnit", 0x02011020, false, {7, 10}},
    {L"MapType", 0x02020020, false, {50, 48}},
    {L"SamplePoint[%d].Position", 0x02030420, true, {}},
    {L"SamplePoint[%d].Color", 0x02040420, true, {}},
    {L"StartPoint", 0x02051020, false, {8}},
    {L"EndPoint", 0x02061020, false, {9}},
    {L"StartColor", 0x02072020, false, {33}},
    {L"EndColor", 0x02082020, false, {34}},
    {L"Extend", 0x02090020, false, {49}},
    {L"Eccentricity", 0x020A1020, false, {11}},
    {L"Angle", 0x020B1020, false, {12}},
    {L"Ellipse[%d].Color", 0x020C2420, true, {35, 36}},
    {L"Ellipse[%d].Center", 0x020D1420, true, {13, 14}},
    {L"Ellipse[%d].Radius", 0x020E1420, true, {15, 16}},
    {L"Ellipse[%d].Extend", 0x020F0420, true, {51, 52}},
    {L"Point[%d].Pos", 0x02101420, true, {17, 18, 19}},
    {L"Point[%d].Color", 0x02112420, true, {37, 38, 39}},
};

constexpr uint32_t kMaxIndex = 2147483647u;

// Folds only A to Z, so the result does not depend on the locale and other letters must match
// exactly.
wchar_t LowerAZ(wchar_t ch)
{
    return ch >= L'A' && ch <= L'Z' ? static_cast<wchar_t>(ch - L'A' + L'a') : ch;
}

bool EqualNoCase(std::wstring_view a, std::wstring_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (LowerAZ(a[i]) != LowerAZ(b[i]))
            return false;
    }
    return true;
}

// The element number right after the bracket at `open`: its run of digits,
// 0 without digits. False when the number exceeds kMaxIndex.
bool ReadIndex(std::wstring_view name, size_t open, uint32_t& index)
{
    uint64_t value = 0;
    for (size_t i = open + 1; i < name.size() && name[i] >= L'0' && name[i] <= L'9'; ++i) {
        value = value * 10 + static_cast<uint64_t>(name[i] - L'0');
        // Checking after each digit also keeps the 64-bit value from overflowing, however long the
        // run of digits is.
        if (value > kMaxIndex)
            return false;
    }
    index = static_cast<uint32_t>(value);
    return true;
}

// For "Point[2].Color" the bracket is at 5, the head is "Point[" and the tail "].Color", which
// fits the form "Point[%d].Color" and gives index 2. Text between the digits and the closing
// bracket is not compared, so "Point[2x].Color" also gives 2.
int32_t MatchIndexed(std::wstring_view name, size_t open, size_t close, uint32_t& index)
{
    const std::wstring_view head = name.substr(0, open + 1);  // up to and with "["
    const std::wstring_view tail = name.substr(close);        // from "]" on
    for (const AnimAttribute& attribute : kAnimAttributes) {
        if (!attribute.Indexed)
            continue;
        const std::wstring_view form(attribute.Name);
        const size_t formOpen = form.find(L'[');
        // Equal bracket positions make the head and the start of the form equally long, so the
        // comparison cannot match a mere prefix.
        if (formOpen != open || !EqualNoCase(form.substr(0, open + 1), head))
            continue;
        // The form continues with "%d]".
        if (!EqualNoCase(form.substr(open + 3), tail))
            continue;
        // The index is read only once a form fits. Head and tail single out one row, so a number
        // that is too large ends the search.
        if (!ReadIndex(name, open, index))
            return 0;
        return attribute.Identifier;
    }
    return 0;
}

const AnimAttribute* FindIdentifier(int32_t identifier)
{
    if (identifier == 0)
        return nullptr;
    for (const AnimAttribute& attribute : kAnimAttributes) {
        if (attribute.Identifier == identifier)
            return &attribute;
    }
    return nullptr;
}

}  // namespace

int32_t XPLAnimNameToAttr(const wchar_t* name, uint32_t* index)
{
    uint32_t found = 0;
    int32_t identifier = 0;
    if (name != nullptr && name[0] != 0) {
        const std::wstring_view text(name);
        const size_t open = text.find(L'[');
        // Without an opening bracket the "not found" value is passed on, so one test of close
        // covers both missing brackets. A name with an unclosed "[" goes to the plain rows, none
        // of which contains a bracket, and gives 0.
        const size_t close = open == std::wstring_view::npos ? open : text.find(L']', open + 1);
        if (close != std::wstring_view::npos) {
            identifier = MatchIndexed(text, open, close, found);
        } else {
            for (const AnimAttribute& attribute : kAnimAttributes) {
                if (!attribute.Indexed && EqualNoCase(text, attribute.Name)) {
                    identifier = attribute.Identifier;
                    break;
                }
            }
        }
    }
    if (identifier == 0)
        found = 0;
    if (index != nullptr)
        *index = found;
    return identifier;
}

int XPLAnimAttrToName(int32_t identifier, uint32_t index, CUnicodeString& name)
{
    name.Empty();
    const AnimAttribute* attribute = FindIdentifier(identifier);
    if (attribute == nullptr)
        return 0;
    if (!attribute->Indexed) {
        name = attribute->Name;
        return 1;
    }
    const std::wstring_view form(attribute->Name);
    // Indexed forms contain "%d", so the mark is found. The number replaces these two characters:
    // Point[%d].Pos with index 2 becomes "Point[2].Pos".
    const size_t mark = form.find(L"%d");
    std::wstring text(form.substr(0, mark));
    AppendNumberText(text, IntegerText(index));
    text += form.substr(mark + 2);
    name = text.c_str();
    return 1;
}

// The returned text is a literal from the table, so the caller must not free it.
const wchar_t* XPLAnimAttrNameFormat(int32_t identifier, uint32_t* indexFlag)
{
    const AnimAttribute* attribute = FindIdentifier(identifier);
    // Indexed rows give 1 here and plain rows of groups 1 and 2 give 0. Group 0 identifiers have
    // both bits set, so 0x00011FFF gives 3 although _Offset is plain.
    if (indexFlag != nullptr)
        *indexFlag = attribute != nullptr ? (static_cast<uint32_t>(identifier) >> 10) & 3u : 0;
    return attribute != nullptr ? attribute->Name : nullptr;
}

// Code 38 is the second code of Point[%d].Color, so it gives that identifier and index 1. Code 31
// is an alias of FillColor and gives index 0.
int32_t XPLAnimTypeToAttr(int32_t code, uint32_t* index)
{
    if (index != nullptr)
        *index = 0;
    if (code <= 0)
        return 0;
    for (const AnimAttribute& attribute : kAnimAttributes) {
        for (uint32_t i = 0; i < 4 && attribute.Codes[i] != 0; ++i) {
            if (attribute.Codes[i] != code)
                continue;
            if (index != nullptr && attribute.Indexed)
                *index = i;
            return attribute.Identifier;
        }
    }
    return 0;
}

int32_t XPLAnimAttrValueKind(int32_t identifier, uint32_t index)
{
    const AnimAttribute* attribute = FindIdentifier(identifier);
    if (attribute == nullptr || attribute->Codes[0] == 0)
        return 0;
    if (!attribute->Indexed || index == 0)
        return attribute->Codes[0];
    // Elements past the listed ones take the second code, but the third
    // element of a three-code attribute (a triangle's corner) its own.
    if (index == 2 && attribute->Codes[2] != 0)
        return attribute->Codes[2];
    return attribute->Codes[1] != 0 ? attribute->Codes[1] : attribute->Codes[0];
}
