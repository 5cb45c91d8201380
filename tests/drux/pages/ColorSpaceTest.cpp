// Colour spaces: the bits-per-component rules, the palette count rules,
// resolving colour values against a space and its palette, and the element
// as written, palette included.
#include <gtest/gtest.h>

#include "../core/DruxTestSupport.h"
#include "PagesTestSupport.h"
#include "drux/pages/XPLColorRecords.h"
#include "drux/pages/XPLColorSpace.h"
#include "drux/core/XPLFileData.h"
#include "drux/schema/Enumerations.h"

#include <string>

namespace {

using namespace druxtest;
using namespace pagestest;

// Returns a new heap object for a palette or a colour value to hold. The object is returned even
// when parsing fails, so only the expectation below reports a bad text.
__DK_COLOR* ParsedColor(const wchar_t* text)
{
    auto* color = new __DK_COLOR();
    EXPECT_NE(ParseDKColor(text, color), nullptr);
    return color;
}

// Each space keeps a pointer to Context, so Context is declared first and is destroyed last.
// Spaces is obtained from Resource and must stay declared after it.
struct SpaceFixture {
    CXPLDocContext Context{CUnicodeString(L"/")};
    TestResource Resource;
    CXPLBaseUnitCollection* Spaces = Resource.NewCollection();

    // The tests check the log both for codes and for being empty, so it has to be recording before
    // any space is made.
    SpaceFixture() { Context.ParseLog.Enable(true); }

    // A space as read: its kind, its bits as read and its palette.
    CXPLColorSpace* Make(int64_t id, int32_t type, uint32_t bits, std::vector<const wchar_t*> palette = {},
                         uint32_t count = 0)
    {
        // Fills the fields directly, as reading would leave them. Neither ResolveResources nor
        // CompletePalette has run yet, so each test calls the ones it needs. The count is the
        // declared one and may differ from the number of colours given.
        auto* space = new CXPLColorSpace();
        space->ID = id;
        space->Context = &Context;
        space->Type = DK_COLORSPACE_TYPE(type);
        space->BitsPerComponent = bits;
        space->Palette.Count = count;
        // Without colours no list is created, which is how the empty palette case is made.
        if (!palette.empty()) {
            space->Palette.Colors = new std::vector<__DK_COLOR*>();
            for (const wchar_t* text : palette)
                space->Palette.Colors->push_back(ParsedColor(text));
        }
        // Being in the collection does not make the space findable by ID. That takes a successful
        // ResolveResources.
        Spaces->Units->push_back(space);
        return space;
    }
    bool Logged(int64_t code)
    {
        // Finds the code anywhere in the log, whatever else was logged beside it.
        for (uint32_t i = 0; i < Context.ParseLog.GetCount(); ++i)
            if (Context.ParseLog.GetLogEntry(i)->Code == code)
                return true;
        return false;
    }
};

TEST(ColorSpace, BitsPerComponentRules)
{
    // The values 0, 24 and 32 are replaced by 8 with a logged notice, and the call still succeeds.
    // The values 12 and 40 make the call fail with 0 bits in use. For CMYK the same 12 is neither
    // checked nor used.
    struct Case {
        int32_t type;
        uint32_t bits;
        int result;
        uint32_t inUse;
        int64_t logged;  // 0: nothing
    } cases[] = {
        {kXPLSpaceRGB, 8, 0, 8, 0},
        {kXPLSpaceRGB, 16, 0, 16, 0},
        {kXPLSpaceGray, 1, 0, 1, 0},
        {kXPLSpaceRGB, 24, 0, 8, kXPLColorSpaceDefaultBPC},
        {kXPLSpaceARGB, 0, 0, 8, kXPLColorSpaceDefaultBPC},
        {kXPLSpaceRGB, 32, 0, 8, kXPLColorSpaceDefaultBPC},
        {kXPLSpaceRGB, 12, kXPLColorSpaceBadBPC, 0, kXPLColorSpaceBadBPC},
        {kXPLSpaceRGB, 40, kXPLColorSpaceBadBPC, 0, kXPLColorSpaceBadBPC},
        {kXPLSpaceCMYK, 12, 0, 0, 0},  // other kinds ignore the bits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.bits);
        // A new fixture for each row, so the log and the registered units start empty and ID 3 can
        // be used again.
        SpaceFixture f;
        CXPLColorSpace* space = f.Make(3, c.type, c.bits);
        EXPECT_EQ(space->ResolveResources(f.Spaces), c.result);
        EXPECT_EQ(space->GetBitsPerComponent(), c.inUse);
        if (c.logged != 0)
            EXPECT_TRUE(f.Logged(c.logged));
        else
            EXPECT_TRUE(f.Context.ParseLog.GetCount() == 0);
        // A space that fails is not registered, so nobody finds it.
        EXPECT_EQ(f.Resource.Part.FindUnit(3, kXPLUnitColorSpace) != nullptr, c.result == 0);
    }
    CXPLColorSpace loose;
    // A space needs a collection to register in, so a null one is an error of its own.
    EXPECT_EQ(loose.ResolveResources(nullptr), kXPLColorSpaceNoCollection);
}

TEST(ColorSpace, TypeNamesAreReadInAnyCase)
{
    struct Case {
        const wchar_t* text;
        int32_t type;
    } cases[] = {{L"rgb", 2}, {L"Rgb", 2}, {L"RGB", 2}, {L"cmyk", 5}, {L"Lab", 0}, {L"index", 7}};
    for (const Case& c : cases) {
        // Starts at a value that no row expects, so the 0 for "Lab" shows that an unknown word is
        // written as 0 and not just skipped. The conversion still reports success for it.
        DK_COLORSPACE_TYPE type = DK_COLORSPACE_TYPE(9);
        XMLSAXValue value;
        value.type = XMLSAXValue::kText;
        value.text = c.text;
        EXPECT_EQ(XPLConvertText(&type, value), 0);
        EXPECT_EQ(type, c.type) << Narrow(c.text);
    }
}

TEST(ColorSpace, PaletteCountRules)
{
    // The smaller of the declared count and the number of colours is used: 5 declared with 2
    // present gives 2, and 1 declared gives 1. A mismatch is logged but never fails the call.
    struct Case {
        size_t colors;
        uint32_t declared;
        uint32_t count;
        int64_t logged;
    } cases[] = {
        {2, 2, 2, 0},
        {2, 5, 2, kXPLColorSpacePaletteCount},
        {2, 1, 1, kXPLColorSpacePaletteCount},
        {0, 4, 0, kXPLColorSpaceEmptyPalette},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.colors << " " << c.declared);
        SpaceFixture f;
        // Makes the given number of copies of one colour, since only their number matters here.
        std::vector<const wchar_t*> colors(c.colors, L"[R #FF #0 #0]");
        CXPLColorSpace* space = f.Make(4, kXPLSpaceRGB, 8, colors, c.declared);
        EXPECT_EQ(space->CompletePalette(), 0);
        EXPECT_EQ(space->GetPaletteCount(), c.count);
        if (c.logged != 0)
            EXPECT_TRUE(f.Logged(c.logged));
        else
            EXPECT_TRUE(f.Context.ParseLog.GetCount() == 0);
    }
}

TEST(ColorSpace, PaletteColoursFollowTheBitsAsRead)
{
    SpaceFixture f;
    // Four-bit components: #F is full intensity.
    CXPLColorSpace* space = f.Make(4, kXPLSpaceRGB, 4, {L"[R #F #0 #0]", L"[R #0 #F #0]"}, 3);
    // ResolveResources is not called here, so the colours are scaled by the bits as read, not by
    // the bits in use. With four bits #F is 15 of 15 and becomes 255, where with eight bits it
    // would stay 15.
    ASSERT_EQ(space->CompletePalette(), 0);
    int32_t a = 0, r = 0, g = 0, b = 0;
    ASSERT_EQ(space->GetPaletteARGB(&a, &r, &g, &b, 0), 0);
    EXPECT_EQ(r, 255);
    EXPECT_EQ(g, 0);
    // Three colours were declared but only two exist, so index 2 is already out of range and is
    // refused with 1.
    EXPECT_EQ(space->GetPaletteARGB(&a, &r, &g, &b, 2), 1);
    DKColorValue value{};
    EXPECT_EQ(space->GetPaletteColor(&value, 1), 0);
    EXPECT_EQ(value.bits, 4);
    EXPECT_EQ(space->GetPaletteColor(&value, 2), 1);
}

TEST(ColorSpace, ResolvingColours)
{
    SpaceFixture f;
    CXPLColorSpace* space = f.Make(4, kXPLSpaceRGB, 8, {L"[R #10 #20 #30]", L"[R #40 #50 #60]"}, 2);
    ASSERT_EQ(space->CompletePalette(), 0);
    ASSERT_EQ(space->ResolveResources(f.Spaces), 0);

    __DK_COLORDATA index;
    // Indexes start at 0, so this picks the second colour. The comparison below masks off the top
    // byte and checks only red, green and blue.
    index.Index = 1;
    __DK_COLOR target;
    EXPECT_EQ(CXPLColorSpace::ResolveColor(&index, target, space), 1);
    EXPECT_EQ(target.argb & 0xFFFFFF, 0x405060u);

    // An index at or above the count leaves the target as it was.
    __DK_COLOR untouched;
    untouched.argb = 0x12345678;
    index.Index = 2;
    // The result is 1 even though nothing was written to the target. A caller cannot tell from the
    // result alone that the index was out of range.
    EXPECT_EQ(CXPLColorSpace::ResolveColor(&index, untouched, space), 1);
    EXPECT_EQ(untouched.argb, 0x12345678u);
    // Without a space an index resolves to nothing.
    EXPECT_EQ(CXPLColorSpace::ResolveColor(&index, untouched, nullptr), 0);
    EXPECT_EQ(CXPLColorSpace::ResolveColor(nullptr, untouched, space), 0);

    __DK_COLORDATA value;
    // A colour given by its components needs no palette, so it resolves even with a null space.
    value.Value = ParsedColor(L"[R #1 #2 #3]");
    EXPECT_EQ(CXPLColorSpace::ResolveColor(&value, target, nullptr), 1);
    EXPECT_EQ(target.argb & 0xFFFFFF, 0x010203u);
}

std::string WriteSpace(CXPLColorSpace& space, int* code = nullptr)
{
    // The editor writes the attributes and the palette into an element opened here. The code is
    // optional, for tests that compare only the text.
    auto* editor = static_cast<CXPLColorSpaceEditor*>(space.GetEditor());
    const WrittenXML written = WriteXMLText(L"/Doc_0/Res/", [&](IEosXMLSAXWriter* writer) {
        writer->StartElement(L"ColorSpace", nullptr);
        const int rc = editor->WriteXML(writer, 16, 258);
        writer->EndElement(L"ColorSpace", nullptr);
        return rc;
    });
    if (code != nullptr)
        *code = written.Code;
    return written.Text;
}

TEST(ColorSpace, WrittenWithItsPaletteAndReadBackEqual)
{
    SpaceFixture f;
    CXPLColorSpace* space = f.Make(4, kXPLSpaceRGB, 8, {L"[R #10 #20 #30]", L"[R #FF #0 #80]"}, 2);
    ASSERT_EQ(space->CompletePalette(), 0);
    ASSERT_EQ(space->ResolveResources(f.Spaces), 0);
    // Starts at -1 so that the 0 expected below must come from the write.
    int code = -1;
    const std::string text = WriteSpace(*space, &code);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(text, "<ColorSpace ID=\"4\" Type=\"RGB\" BitsPerComponent=\"8\"><Palette Count=\"2\">"
                    "<CV>[R #10 #20 #30]</CV><CV>[R #FF #0 #80]</CV></Palette></ColorSpace>");

    // Read back: the count and the colours as written.
    const size_t countAt = text.find("Count=\"");
    ASSERT_NE(countAt, std::string::npos);
    // The searched text Count=" is 7 characters long, and the conversion stops by itself at the
    // closing quote.
    const uint32_t count = static_cast<uint32_t>(std::stoul(text.substr(countAt + 7)));
    std::vector<std::wstring> colours;
    // The opening tag is 4 characters long, which gives both the start of each colour and the
    // amount taken off its length. Searching again from at + 1 steps past the current match.
    for (size_t at = text.find("<CV>"); at != std::string::npos; at = text.find("<CV>", at + 1)) {
        const size_t end = text.find("</CV>", at);
        ASSERT_NE(end, std::string::npos);
        colours.push_back(Wide(text.substr(at + 4, end - at - 4)));
    }
    SpaceFixture g;
    // Filled only once the list of strings is complete. Adding to that list could move the strings
    // and leave these pointers dangling.
    std::vector<const wchar_t*> texts;
    for (const std::wstring& c : colours)
        texts.push_back(c.c_str());
    // A second fixture, so the space read back can have the same ID 4 without meeting the
    // original.
    CXPLColorSpace* back = g.Make(4, kXPLSpaceRGB, 8, texts, count);
    ASSERT_EQ(back->CompletePalette(), 0);
    ASSERT_EQ(back->GetPaletteCount(), space->GetPaletteCount());
    // Compares the colours as computed, alpha included, and not their texts.
    for (uint32_t i = 0; i < back->GetPaletteCount(); ++i) {
        int32_t a1, r1, g1, b1, a2, r2, g2, b2;
        ASSERT_EQ(space->GetPaletteARGB(&a1, &r1, &g1, &b1, i), 0);
        ASSERT_EQ(back->GetPaletteARGB(&a2, &r2, &g2, &b2, i), 0);
        EXPECT_EQ(std::vector<int32_t>({a1, r1, g1, b1}), std::vector<int32_t>({a2, r2, g2, b2}));
    }
}

TEST(ColorSpace, WriteRules)
{
    // Only some kinds can be written. CMYK is written without its bits, since they are ignored for
    // that kind, and the last four kinds are refused.
    struct Case {
        int32_t type;
        uint32_t bits;
        int code;
        const char* expected;  // null: not checked
    } cases[] = {
        {kXPLSpaceCMYK, 8, 0, "<ColorSpace ID=\"4\" Type=\"CMYK\"/>"},
        {kXPLSpaceGray, 16, 0, "<ColorSpace ID=\"4\" Type=\"GRAY\" BitsPerComponent=\"16\"/>"},
        {kXPLSpaceIndex, 8, kXPLColorSpaceWriteType, nullptr},
        {kXPLSpaceYCrCb, 8, kXPLColorSpaceWriteType, nullptr},
        {kXPLSpaceAGray, 8, kXPLColorSpaceWriteType, nullptr},
        {kXPLSpaceNone, 8, kXPLColorSpaceWriteType, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        SpaceFixture f;
        CXPLColorSpace* space = f.Make(4, c.type, c.bits);
        // Resolving succeeds even for the kinds that cannot be written, so the code expected below
        // comes from the writer alone.
        ASSERT_EQ(space->ResolveResources(f.Spaces), 0);
        int code = -1;
        const std::string text = WriteSpace(*space, &code);
        EXPECT_EQ(code, c.code);
        if (c.expected != nullptr) {
            EXPECT_EQ(text, c.expected);
        }
    }
    // Bits that cannot be written.
    SpaceFixture f;
    CXPLColorSpace* space = f.Make(4, kXPLSpaceRGB, 8);
    // Set directly, because ResolveResources would refuse 12 and leave 0. The writer has to check
    // the bits in use itself.
    space->BitsInUse = 12;
    int code = -1;
    WriteSpace(*space, &code);
    EXPECT_EQ(code, kXPLColorSpaceBadBPC);
}

TEST(ColorSpace, QueriesAndSizes)
{
    SpaceFixture f;
    CXPLColorSpace* space = f.Make(4, kXPLSpaceARGB, 8);
    ASSERT_EQ(space->ResolveResources(f.Spaces), 0);
    EXPECT_EQ(space->QueryInterface(kXEKIIDColorSpace), nullptr);
    auto* editor = static_cast<CXPLColorSpaceEditor*>(space->GetEditor());
    // Asked again once the editor exists, and the answer is still null. The space answers for
    // neither face, so both have to be reached through its editor.
    EXPECT_EQ(space->QueryInterface(kXEKIIDColorSpaceEditor), nullptr);
    EXPECT_EQ(editor->QueryInterface(kXEKIIDColorSpace), static_cast<IXEKColorSpace*>(space));
    EXPECT_EQ(editor->QueryInterface(kXEKIIDColorSpaceEditor), static_cast<IXEKColorSpaceEditor*>(editor));
    // Four components, alpha included, of 8 bits each.
    EXPECT_EQ(space->GetBitsPerPixel(), 32u);
    // Alpha counts as a component, which makes five with the four of CMYK. An index space has none
    // of its own and gives 0.
    EXPECT_EQ(XPLColorSpaceComponentCount(kXPLSpaceACMYK), 5);
    EXPECT_EQ(XPLColorSpaceComponentCount(kXPLSpaceIndex), 0);
    XPLFileData data;
    // A space made without a profile reports this as a code of its own.
    EXPECT_EQ(space->GetProfileData(&data), kXPLColorSpaceNoProfile);
}

}  // namespace
