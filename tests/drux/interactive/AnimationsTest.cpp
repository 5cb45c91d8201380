// Animated attributes by name and identifier, the check of animation
// operations that were read, and what an animation frees.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "drux/interactive/XPLAnimAttributes.h"
#include "drux/interactive/XPLAnimations.h"
#include "InteractiveTestSupport.h"

namespace {

using interactivetest::WideOf;

// One row per attribute. A name containing %d takes an element index; the tests look for that mark
// to decide whether an index has to survive the conversion.
struct Attribute {
    const wchar_t* Name;
    int32_t Identifier;
};

// Every attribute; the indexed ones by their form.
const Attribute kAttributes[] = {
    {L"_Offset", 0x00011FFF}, {L"_Scale", 0x00021FFF}, {L"_Rotate", 0x00031FFF},
    {L"Alpha", 0x00041FFF}, {L"Invisible", 0x00050FFF}, {L"Width", 0x0101101D},
    {L"Height", 0x01021018}, {L"FillColor", 0x01032005}, {L"StrokeColor", 0x01042005},
    {L"Stroke", 0x01050005}, {L"Fill", 0x01060005}, {L"Join", 0x01070005},
    {L"Cap", 0x01080005}, {L"Dash", 0x01090005}, {L"MiterLimit", 0x010A1005},
    {L"Size", 0x010B1001}, {L"HScale", 0x010C1001}, {L"ReadDirection", 0x010D0001},
    {L"CharDirection", 0x010E0001}, {L"Italic", 0x010F0001}, {L"Weight", 0x01100001},
    {L"Rule", 0x01110004}, {L"UnitWidth", 0x01121002}, {L"UnitHeight", 0x01131002},
    {L"ViewportOrg", 0x01141010}, {L"XStep", 0x01151010}, {L"YStep", 0x01161010},
    {L"ReflectMethod", 0x01170010}, {L"MapUnit", 0x02011020}, {L"MapType", 0x02020020},
    {L"SamplePoint[%d].Position", 0x02030420}, {L"SamplePoint[%d].Color", 0x02040420},
    {L"StartPoint", 0x02051020}, {L"EndPoint", 0x02061020}, {L"StartColor", 0x02072020},
    {L"EndColor", 0x02082020}, {L"Extend", 0x02090020}, {L"Eccentricity", 0x020A1020},
    {L"Angle", 0x020B1020}, {L"Ellipse[%d].Color", 0x020C2420},
    {L"Ellipse[%d].Center", 0x020D1420}, {L"Ellipse[%d].Radius", 0x020E1420},
    {L"Ellipse[%d].Extend", 0x020F0420}, {L"Point[%d].Pos", 0x02101420},
    {L"Point[%d].Color", 0x02112420},
};

// Puts the index in place of the two characters %d, so Point[%d].Pos with 7 gives Point[7].Pos. A
// name without the mark is returned unchanged and the index is dropped.
std::wstring WithIndex(const wchar_t* form, uint32_t index)
{
    std::wstring name(form);
    const size_t mark = name.find(L"%d");
    if (mark != std::wstring::npos)
        name.replace(mark, 2, std::to_wstring(index));
    return name;
}

TEST(AnimAttributes, EveryNameAndIdentifierConvertBothWays)
{
    for (const Attribute& attribute : kAttributes) {
        const bool indexed = std::wstring(attribute.Name).find(L"%d") != std::wstring::npos;
        // The last value is the largest index a name may carry; one more, 2147483648, makes the
        // name unknown in the next test.
        for (uint32_t index : {0u, 1u, 7u, 2147483647u}) {
            const std::wstring name = WithIndex(attribute.Name, index);
            // Narrowing each character works here because the names in the table are plain ASCII.
            SCOPED_TRACE(std::string(name.begin(), name.end()));
            uint32_t parsed = 99;
            EXPECT_EQ(attribute.Identifier, XPLAnimNameToAttr(name.c_str(), &parsed));
            // For an attribute without an index the result must be 0, not the 99 it started with,
            // so the function has to write its output in that case too.
            EXPECT_EQ(indexed ? index : 0u, parsed);

            // Starts with other text to prove that the name is replaced and not appended to.
            CUnicodeString back(L"stale");
            EXPECT_EQ(1, XPLAnimAttrToName(attribute.Identifier, index, back));
            EXPECT_EQ(name, WideOf(back));
        }
    }
}

// Each name is looked up twice, with and without a place for the index, and the identifier must be
// the same both times.
TEST(AnimAttributes, NamesAreMatchedWholeAndIndicesReadSafely)
{
    struct Case {
        const wchar_t* name;
        int32_t identifier;
        uint32_t index;
    };
    // Letters match in either case, but a space at either end makes the name unknown. Reading an
    // index stops at the first character that is no digit: "2x" gives 2, while "-1", "+3" and an
    // empty bracket give 0. A number above 2147483647 rejects the whole name; 4294967297, which
    // would wrap to 1 in 32 bits, must not be taken for element 1.
    const Case cases[] = {
        {nullptr, 0, 0},
        {L"", 0, 0},
        {L"alpha", 0x00041FFF, 0},
        {L"ALPHA", 0x00041FFF, 0},
        {L"Alpha ", 0, 0},
        {L" Alpha", 0, 0},
        {L"Alph", 0, 0},
        {L"Opacity", 0, 0},
        {L"ellipse[12].center", 0x020D1420, 12},
        {L"point[2].color", 0x02112420, 2},
        {L"Ellipse[].Center", 0x020D1420, 0},
        {L"Ellipse[2x].Center", 0x020D1420, 2},
        {L"Ellipse[-1].Center", 0x020D1420, 0},
        {L"Ellipse[+3].Center", 0x020D1420, 0},
        {L"Ellipse[007].Radius", 0x020E1420, 7},
        {L"Ellipse[2147483648].Radius", 0, 0},
        {L"Ellipse[99999999999999999999999999].Color", 0, 0},
        {L"Ellipse[4294967297].Extend", 0, 0},
        {L"Ellipse[1].Centre", 0, 0},
        {L"Ellipse[1].Center ", 0, 0},
        {L"Ellipse[1].Center.X", 0, 0},
        {L"Ellipse[1.Center", 0, 0},
        {L"Ellipse1].Center", 0, 0},
        {L"Ellipse[1]", 0, 0},
        {L"Ellipses[1].Center", 0, 0},
        {L"Point[1].Position", 0, 0},
        {L"SamplePoint[4].Pos", 0, 0},
        {L"Width[1]", 0, 0},
        {L"[1]", 0, 0},
        {L"[", 0, 0},
        {L"]", 0, 0},
        {L"Point[1]]].Pos", 0, 0},
        // Only the text before the first bracket and from the closing one on
        // must match; the index is the digits right after the bracket.
        {L"Point[[1].Pos", 0x02101420, 0},
        {L"VeryLongPrefixThatMatchesNothingAtAll[1].Color", 0, 0},
    };
    for (const Case& c : cases) {
        // The first case is a null name, which cannot be turned into a string, so the trace needs
        // a text of its own.
        SCOPED_TRACE(c.name == nullptr ? std::string("(null)")
                                       : std::string(c.name, c.name + std::wcslen(c.name)));
        // The starting value 77 appears in no case, so an index left unwritten is noticed. Unknown
        // names must set it to 0 as well.
        uint32_t index = 77;
        EXPECT_EQ(c.identifier, XPLAnimNameToAttr(c.name, &index));
        EXPECT_EQ(c.index, index);
        EXPECT_EQ(c.identifier, XPLAnimNameToAttr(c.name, nullptr));
    }
}

TEST(AnimAttributes, UnknownIdentifiersHaveNoName)
{
    // 0x00041FFE differs from the identifier of Alpha in its lowest bit only: the whole value must
    // match, not just its upper part.
    for (int32_t identifier : {0, 1, 0x00041FFE, 0x02122420, -1}) {
        SCOPED_TRACE(identifier);
        CUnicodeString name(L"stale");
        EXPECT_EQ(0, XPLAnimAttrToName(identifier, 3, name));
        // A failed lookup empties the string, so a caller that ignores the result sees no name
        // instead of an old one.
        EXPECT_TRUE(name.IsEmpty());
    }
    CUnicodeString name;
    // The index 7 is accepted and ignored, because the name _Offset has no place for it.
    EXPECT_EQ(1, XPLAnimAttrToName(0x00011FFF, 7, name));
    EXPECT_EQ(L"_Offset", WideOf(name));
}

TEST(AnimAttributes, NameFormsAndIndexFlagsFollowTheIdentifier)
{
    for (const Attribute& attribute : kAttributes) {
        SCOPED_TRACE(attribute.Identifier);
        uint32_t flag = 99;
        const wchar_t* form = XPLAnimAttrNameFormat(attribute.Identifier, &flag);
        // Fatal on purpose: the next check builds a string comparison from form, which must not be
        // null.
        ASSERT_NE(nullptr, form);
        EXPECT_EQ(std::wstring(attribute.Name), form);
        const bool indexed = std::wstring(attribute.Name).find(L"%d") != std::wstring::npos;
        // Group 0 carries both bits as part of its unit-kind mask.
        const uint32_t expected = (attribute.Identifier >> 24) == 0 ? 3u : indexed ? 1u : 0u;
        EXPECT_EQ(expected, flag);
        // Every index of the table's sample comes back through the name.
        for (uint32_t index : {0u, 1u, 2u, 12u}) {
            CUnicodeString name;
            ASSERT_EQ(1, XPLAnimAttrToName(attribute.Identifier, index, name));
            uint32_t parsed = 77;
            EXPECT_EQ(attribute.Identifier, XPLAnimNameToAttr(name.GetBuffer(), &parsed));
            EXPECT_EQ(indexed ? index : 0u, parsed);
            CUnicodeString again;
            ASSERT_EQ(1, XPLAnimAttrToName(attribute.Identifier, parsed, again));
            EXPECT_EQ(WideOf(name), WideOf(again));
        }
    }
    uint32_t flag = 99;
    EXPECT_EQ(nullptr, XPLAnimAttrNameFormat(0x00041FFE, &flag));
    // An unknown identifier still writes the flag, as 0. The next call shows that the place for
    // the flag may be null.
    EXPECT_EQ(0u, flag);
    EXPECT_EQ(nullptr, XPLAnimAttrNameFormat(0, nullptr));
}

TEST(AnimAttributes, TypeCodesSelectAnAttributeAndAnElement)
{
    // Every code from 0 to 54: the attribute's name with the element the
    // code selects, or none.
    const wchar_t* const kByCode[] = {
        nullptr,                 // 0
        L"_Offset", L"Alpha", L"Size", L"HScale", L"Width", L"Width", L"MapUnit", L"StartPoint", L"EndPoint",
        L"MapUnit",              // 10
        L"Eccentricity", L"Angle", L"Ellipse[0].Center", L"Ellipse[1].Center", L"Ellipse[0].Radius",
        L"Ellipse[1].Radius", L"Point[0].Pos", L"Point[1].Pos", L"Point[2].Pos",
        L"Width",                // 20
        L"Height", L"ViewportOrg", L"XStep", L"YStep", L"UnitWidth", L"UnitHeight", L"Width", L"Height",
        L"FillColor",
        L"StrokeColor",          // 30
        L"FillColor", L"StrokeColor", L"StartColor", L"EndColor", L"Ellipse[0].Color", L"Ellipse[1].Color",
        L"Point[0].Color", L"Point[1].Color", L"Point[2].Color",
        L"Invisible",            // 40
        L"Stroke", L"Fill", L"ReadDirection", L"CharDirection", L"Stroke", L"Fill", L"Rule", L"MapType",
        L"Extend",
        L"MapType",              // 50
        L"Ellipse[0].Extend", L"Ellipse[1].Extend", L"ReflectMethod",
        nullptr,                 // 54
    };
    // The list is indexed by code, so a line added or dropped would shift every later name. This
    // stops the build if the count is no longer 55; the numbers beside the rows help to find the
    // place.
    static_assert(sizeof kByCode / sizeof kByCode[0] == 55);
    for (int32_t code = 0; code <= 54; ++code) {
        SCOPED_TRACE(code);
        uint32_t index = 77;
        const int32_t identifier = XPLAnimTypeToAttr(code, &index);
        // Codes without an attribute answer 0 and also reset the index. The rest of the loop is
        // skipped because there is no name to make.
        if (kByCode[code] == nullptr) {
            EXPECT_EQ(0, identifier);
            EXPECT_EQ(0u, index);
            continue;
        }
        CUnicodeString name;
        ASSERT_EQ(1, XPLAnimAttrToName(identifier, index, name));
        EXPECT_EQ(std::wstring(kByCode[code]), WideOf(name));
        // The first code of an attribute is its value kind; aliases give it
        // back as the first.
        const int32_t kind = XPLAnimAttrValueKind(identifier, index);
        EXPECT_NE(0, kind);
        uint32_t kindIndex = 77;
        EXPECT_EQ(identifier, XPLAnimTypeToAttr(kind, &kindIndex));
    }
    // Codes below and above the range answer 0 like code 0, and a null index pointer is accepted.
    for (int32_t code : {-1, 55, 1000})
        EXPECT_EQ(0, XPLAnimTypeToAttr(code, nullptr));

    struct Kind {
        int32_t identifier;
        uint32_t index;
        int32_t kind;
    };
    // Only some elements have a code of their own, so higher ones share one: Point[5].Pos gives
    // 18, the code of the second point, and Ellipse[3].Color gives 36. Kind 0 covers two
    // situations, an unknown identifier and a known attribute that no code selects, such as Join.
    const Kind kinds[] = {
        {XPLAnimTypeToAttr(27, nullptr), 0, 20},  // "Width" by an alias gives its first code
        {0x02101420, 5, 18},                      // "Point[%d].Pos": elements past the third
        {0x02101420, 2, 19},
        {0x02101420, 0, 17},
        {0x020C2420, 3, 36},                      // "Ellipse[%d].Color": every element past the first
        {0x020C2420, 0, 35},
        {0x00021FFF, 0, 0},                       // "_Scale"
        {0x01070005, 0, 0},                       // "Join"
        {0x02040420, 1, 0},                       // "SamplePoint[%d].Color"
        {0x12345678, 0, 0},
    };
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.identifier);
        EXPECT_EQ(k.kind, XPLAnimAttrValueKind(k.identifier, k.index));
    }
    EXPECT_EQ(0x0101101D, XPLAnimTypeToAttr(27, nullptr));
}

// The same name goes through the three operation kinds that carry an attribute, and all must end
// with the same code and index.
TEST(AnimationOps, TheCheckResolvesTheAttributeNameAndNeverFails)
{
    struct Case {
        const wchar_t* name;
        int32_t code;
        int32_t index;
    };
    // The names that cannot be resolved end with code 0 and index 0. The last one is a known form
    // whose index 3000000000 is too large, so it counts as unknown and is not cut down to a
    // smaller element.
    const Case cases[] = {
        {L"Ellipse[2].Color", 0x020C2420, 2},
        {L"fillcolor", 0x01032005, 0},
        {L"", 0, 0},
        {L"Nothing", 0, 0},
        {L"Point[3000000000].Pos", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name, c.name + std::wcslen(c.name)));
        CXPLSimpleAnimationOp simple;
        CXPLSetAnimationOp set;
        CXPLColorAnimationOp color;
        simple.AttributeName = c.name;
        set.AttributeName = c.name;
        color.AttributeName = c.name;
        // A name changed after an earlier check replaces the earlier result.
        simple.AttributeCode = set.AttributeCode = color.AttributeCode = 0x00041FFF;
        // Alpha's identifier and index 5 stand in for an earlier result. If a failed lookup left
        // them untouched, the empty name would still seem to mean Alpha.
        simple.AttributeIndex = set.AttributeIndex = color.AttributeIndex = 5;
        // The result is 0 even for names that resolve to nothing, so whoever loads an operation
        // has to look at AttributeCode to learn whether an attribute was found.
        EXPECT_EQ(0, simple.CompleteLoad());
        EXPECT_EQ(0, set.CompleteLoad());
        EXPECT_EQ(0, color.CompleteLoad());
        for (const auto& [code, index] : {std::pair{simple.AttributeCode, simple.AttributeIndex},
                                          std::pair{set.AttributeCode, set.AttributeIndex},
                                          std::pair{color.AttributeCode, color.AttributeIndex}}) {
            EXPECT_EQ(c.code, code);
            EXPECT_EQ(c.index, index);
        }
    }
    // A motion operation is given a path and no attribute name. Its check also returns 0, and the
    // rotate type keeps the default 3.
    CXPLMotionAnimationOp motion;
    motion.Path = L"M 0 0 L 10 10";
    CXPLBaseAnimationOp& base = motion;
    EXPECT_EQ(0, base.CompleteLoad());
    EXPECT_EQ(3, static_cast<int32_t>(motion.RotateType));
}

// Builds an animation by hand, without an editor, to fix what its destructor must free: the list
// of identifiers, the list of operations and each operation in it.
TEST(AnimationOwnership, DestroyingAnAnimationFreesItsIDsAndOperations)
{
    auto* animation = new CXPLAnimation();
    // Both lists and the operations must come from new, because the animation deletes them.
    // Freeing any of them here as well would be a double deletion.
    animation->RefIDList = new std::vector<int64_t>{12, 13};
    animation->Trigger = DK_ANIMTRIGGER_TYPE(1);
    animation->Operations = new std::vector<CXPLBaseAnimationOp*>();
    auto* simple = new CXPLSimpleAnimationOp();
    simple->From = L"0";
    simple->To = L"1";
    simple->AttributeName = L"Alpha";
    animation->Operations->push_back(simple);
    animation->Operations->push_back(new CXPLSetAnimationOp());
    // The list may hold a null entry between real ones; the destructor has to get past it and
    // still free the two operations that follow.
    animation->Operations->push_back(nullptr);
    animation->Operations->push_back(new CXPLMotionAnimationOp());
    animation->Operations->push_back(new CXPLColorAnimationOp());
    for (CXPLBaseAnimationOp* operation : *animation->Operations) {
        if (operation != nullptr) {
            EXPECT_EQ(0, operation->SetOwner(animation));
            // Every kind of operation reports object kind 1, while the animation itself reports 2,
            // so the two can be told apart without knowing the class.
            EXPECT_EQ(1, operation->GetObjectKind());
        }
    }
    EXPECT_EQ(2, animation->GetObjectKind());
    // Nothing can be asked of the object after this line, so no expectation follows. A crash shows
    // up by itself; a leak shows only when the tests run under a tool that tracks memory.
    delete animation;

    // An animation that was never filled has neither list, and destroying it must cope with that.
    delete new CXPLAnimation();
}

}  // namespace
