#include "drux/interactive/XPLAnimAttributes.h"

#include "foundation/NumberText.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace {

struct AnimAttribute {
    const wchar_t* Name;  // indexed names hold "[%d]"
    int32_t Identifier;
    bool Indexed;
};

constexpr AnimAttribute kPlainAttributes[] = {
    {L"_Offset", 0x00011FFF, false},
    {L"_Scale", 0x00021FFF, false},
    {L"_Rotate", 0x00031FFF, false},
    {L"Alpha", 0x00041FFF, false},
    {L"Invisible", 0x00050FFF, false},
    {L"Width", 0x0101101D, false},
    {L"Height", 0x01021018, false},
    {L"FillColor", 0x01032005, false},
    {L"StrokeColor", 0x01042005, false},
    {L"Stroke", 0x01050005, false},
    {L"Fill", 0x01060005, false},
    {L"Join", 0x01070005, false},
    {L"Cap", 0x01080005, false},
    {L"Dash", 0x01090005, false},
    {L"MiterLimit", 0x010A1005, false},
    {L"Size", 0x010B1001, false},
    {L"HScale", 0x010C1001, false},
    {L"ReadDirection", 0x010D0001, false},
    {L"CharDirection", 0x010E0001, false},
    {L"Italic", 0x010F0001, false},
    {L"Weight", 0x01100001, false},
    {L"Rule", 0x01110004, false},
    {L"UnitWidth", 0x01121002, false},
    {L"UnitHeight", 0x01131002, false},
    {L"ViewportOrg", 0x01141010, false},
    {L"XStep", 0x01151010, false},
    {L"YStep", 0x01161010, false},
    {L"ReflectMethod", 0x01170010, false},
    {L"MapUnit", 0x02011020, false},
    {L"MapType", 0x02020020, false},
    {L"StartPoint", 0x02051020, false},
    {L"EndPoint", 0x02061020, false},
    {L"StartColor", 0x02072020, false},
    {L"EndColor", 0x02082020, false},
    {L"Extend", 0x02090020, false},
    {L"Eccentricity", 0x020A1020, false},
    {L"Angle", 0x020B1020, false},
};

// In the order in which names are matched against them.
constexpr AnimAttribute kIndexedAttributes[] = {
    {L"Ellipse[%d].Extend", 0x020F0420, true},
    {L"Ellipse[%d].Center", 0x020D1420, true},
    {L"Ellipse[%d].Radius", 0x020E1420, true},
    {L"Ellipse[%d].Color", 0x020C2420, true},
    {L"Point[%d].Pos", 0x02101420, true},
    {L"Point[%d].Color", 0x02112420, true},
    {L"SamplePoint[%d].Position", 0x02030420, true},
    {L"SamplePoint[%d].Color", 0x02040420, true},
};

constexpr uint32_t kMaxIndex = 2147483647u;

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
        if (value > kMaxIndex)
            return false;
    }
    index = static_cast<uint32_t>(value);
    return true;
}

int32_t MatchIndexed(std::wstring_view name, size_t open, size_t close, uint32_t& index)
{
    const std::wstring_view head = name.substr(0, open + 1);  // up to and with "["
    const std::wstring_view tail = name.substr(close);        // from "]" on
    for (const AnimAttribute& attribute : kIndexedAttributes) {
        const std::wstring_view form(attribute.Name);
        const size_t formOpen = form.find(L'[');
        if (formOpen != open || !EqualNoCase(form.substr(0, open + 1), head))
            continue;
        // The form continues with "%d]".
        if (!EqualNoCase(form.substr(open + 3), tail))
            continue;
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
    for (const AnimAttribute& attribute : kPlainAttributes) {
        if (attribute.Identifier == identifier)
            return &attribute;
    }
    for (const AnimAttribute& attribute : kIndexedAttributes) {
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
        const size_t close = open == std::wstring_view::npos ? open : text.find(L']', open + 1);
        if (close != std::wstring_view::npos) {
            identifier = MatchIndexed(text, open, close, found);
        } else {
            for (const AnimAttribute& attribute : kPlainAttributes) {
                if (EqualNoCase(text, attribute.Name)) {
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
    const size_t mark = form.find(L"%d");
    std::wstring text(form.substr(0, mark));
    AppendNumberText(text, IntegerText(index));
    text += form.substr(mark + 2);
    name = text.c_str();
    return 1;
}
