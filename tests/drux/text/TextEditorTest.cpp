// The text unit read from its "Text" element and written back by its
// editor: golden round trips at three format versions, the reading steps
// (inherited positions, escapes, kerning, glyph transforms, font and size
// checks), the write's failures, the editing operations with deferred
// measuring, and the kit's face of the unit.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TextTestSupport.h"
#include "support/CommaLocale.h"

namespace {

using namespace texttest;

std::string Wrap(const std::string& text)
{
    return "<Texts>" + text + "</Texts>";
}

// One text of every kind of content: glyph transforms, escapes, a kerning
// between runs, three codes at one place and a fourth moved along x.
const char kGolden258[] =
    "<Text ID=\"7\" Font=\"3\" Size=\"10\" Stroke=\"true\" Fill=\"false\" HScale=\"0.5\" ReadDirection=\"90\">"
    "<CGTransform CodePosition=\"1\" CodeCount=\"2\" GlyphCount=\"2\"><Glyphs>[5 6]</Glyphs>"
    "<AdvancedPosition>[1 100 20 -30]</AdvancedPosition></CGTransform>"
    "<TextCode x=\"100\" y=\"200\" CharSpace=\"1.5\">A&amp;B\\\\<Kerning>-80</Kerning>C</TextCode>"
    "<TextCode WordSpace=\"2\">second</TextCode>"
    "<TextCode UnderLine=\"true\" DeleteLine=\"true\">third</TextCode>"
    "<TextCode x=\"150\" CharDistance=\"12\">fourth</TextCode></Text>";

// Version 257 keeps the horizontal scale but not the kerning.
const char kGolden257[] =
    "<Text ID=\"7\" Font=\"3\" Size=\"10\" Stroke=\"true\" Fill=\"false\" HScale=\"0.5\" ReadDirection=\"90\">"
    "<CGTransform CodePosition=\"1\" CodeCount=\"2\" GlyphCount=\"2\"><Glyphs>[5 6]</Glyphs>"
    "<AdvancedPosition>[1 100 20 -30]</AdvancedPosition></CGTransform>"
    "<TextCode x=\"100\" y=\"200\" CharSpace=\"1.5\">A&amp;B\\\\C</TextCode>"
    "<TextCode WordSpace=\"2\">second</TextCode>"
    "<TextCode UnderLine=\"true\" DeleteLine=\"true\">third</TextCode>"
    "<TextCode x=\"150\" CharDistance=\"12\">fourth</TextCode></Text>";

// Version 256 has neither.
const char kGolden256[] =
    "<Text ID=\"7\" Font=\"3\" Size=\"10\" Stroke=\"true\" Fill=\"false\" ReadDirection=\"90\">"
    "<CGTransform CodePosition=\"1\" CodeCount=\"2\" GlyphCount=\"2\"><Glyphs>[5 6]</Glyphs>"
    "<AdvancedPosition>[1 100 20 -30]</AdvancedPosition></CGTransform>"
    "<TextCode x=\"100\" y=\"200\" CharSpace=\"1.5\">A&amp;B\\\\C</TextCode>"
    "<TextCode WordSpace=\"2\">second</TextCode>"
    "<TextCode UnderLine=\"true\" DeleteLine=\"true\">third</TextCode>"
    "<TextCode x=\"150\" CharDistance=\"12\">fourth</TextCode></Text>";

TEST(TextEditor, GoldenTextElementsRoundTripAtEachVersion)
{
    const struct {
        int32_t readVersion;
        const char* input;
        int32_t writeVersion;
        const char* expected;
    } cases[] = {
        {kXPLVersion1_2, kGolden258, kXPLVersion1_2, kGolden258},
        {kXPLVersion1_2, kGolden258, kXPLVersion1_1, kGolden257},
        {kXPLVersion1_1, kGolden257, kXPLVersion1_1, kGolden257},
        {kXPLVersion1_2, kGolden258, kXPLVersion1_0, kGolden256},
        {kXPLVersion1_0, kGolden256, kXPLVersion1_0, kGolden256},
    };
    for (const auto& c : cases) {
        TextDocument doc(c.readVersion);
        ASSERT_EQ(0, doc.Parse(Wrap(c.input))) << c.readVersion << " " << doc.fonts.Logged();
        const WrittenXML written = doc.Write(7, c.writeVersion);
        EXPECT_EQ(0, written.Code) << c.readVersion << "->" << c.writeVersion;
        EXPECT_EQ(c.expected, written.Text) << c.readVersion << "->" << c.writeVersion;
    }
}

// An application may run under a locale whose decimal separator is a comma:
// a text unit with fractions in its size, alpha, scale, positions and
// spacing reads and writes the same text under it as under "C".
TEST(TextEditor, DecimalsReadAndWrittenTheSameUnderACommaLocale)
{
    const std::string decimals =
        "<Text ID=\"7\" Alpha=\"0.25\" Font=\"3\" Size=\"10.5\" HScale=\"0.75\">"
        "<TextCode x=\"100.125\" y=\"-2.5\" CharSpace=\"1.5\" WordSpace=\"0.375\">ab</TextCode></Text>";
    const auto roundTrip = [&decimals] {
        TextDocument doc;
        if (doc.Parse(Wrap(decimals)) != 0)
            return std::string("<read failed>");
        const WrittenXML written = doc.Write(7, kXPLVersion1_2);
        return written.Code == 0 ? written.Text : std::string("<write failed>");
    };
    const std::string plain = roundTrip();
    ASSERT_EQ(decimals, plain);
    testsupport::ScopedCommaLocale comma;
    if (!comma.Active())
        GTEST_SKIP() << testsupport::kCommaLocaleMissing;
    EXPECT_EQ(plain, roundTrip());
}

TEST(TextEditor, ReadingCompletesCodesAndChecksFontSizeAndDirections)
{
    TextDocument doc;
    ASSERT_EQ(0, doc.Parse(Wrap(
                     "<Text ID=\"7\" Font=\"3\" Size=\"10\" ReadDirection=\"45\" CharDirection=\"270\">"
                     "<TextCode x=\"5\" y=\"6\"><Kerning>100</Kerning>\\0041B<Kerning>30</Kerning>"
                     "<Kerning>20</Kerning>C<Kerning>70</Kerning></TextCode>"
                     "<TextCode y=\"9\">D</TextCode></Text>"
                     "<Text ID=\"8\" Font=\"99\" Size=\"-1\">"
                     "<CGTransform CodePosition=\"9\"/><TextCode>E</TextCode></Text>")));
    // The glyph transform points past the text (1031, at the code's end);
    // font 99 is no font of the part (warning 1030); the negative size is
    // a notice (1032).
    EXPECT_EQ("1031:8 1030:8 1032:8", doc.fonts.Logged());

    CXPLText* text = doc.Text(7);
    ASSERT_NE(nullptr, text);
    EXPECT_EQ(doc.fonts.Font(3), text->Font);
    EXPECT_EQ(3, text->FontSpec.UnitID);
    EXPECT_EQ(10, text->FontSpec.Size);
    EXPECT_EQ(0, text->ReadDirection);
    EXPECT_EQ(270, text->CharDirection);
    EXPECT_FLOAT_EQ(-1, text->DirectionMatrix.b);
    ASSERT_EQ(2u, text->TextCodeCount);
    const XPL_TEXTCODE* first = text->FindTextCode(0);
    EXPECT_EQ(L"ABC", std::wstring(first->Text.GetBuffer()));
    // The kerning before the text and after it are dropped; the two in a
    // row before C add up.
    ASSERT_NE(nullptr, first->Kernings);
    ASSERT_EQ(1u, first->Kernings->size());
    EXPECT_EQ(2, (*first->Kernings)[0].Position);
    EXPECT_EQ(50, (*first->Kernings)[0].Value);
    EXPECT_EQ(nullptr, first->Content);
    // The second code keeps the x of the first and has a y of its own.
    const XPL_TEXTCODE* second = text->FindTextCode(1);
    EXPECT_EQ(5, second->x);
    EXPECT_EQ(9, second->y);

    CXPLText* missing = doc.Text(8);
    ASSERT_NE(nullptr, missing);
    EXPECT_EQ(nullptr, missing->Font);
    EXPECT_EQ(0, missing->Size);
    // The bad record is kept for writing; no clusters are built past it.
    ASSERT_NE(nullptr, missing->TextCodes->CGTransforms);
    EXPECT_EQ(nullptr, missing->PendingTransforms);

    // The hooks refuse to run outside a text.
    XPL_TEXTCODE loose;
    EXPECT_EQ(1, loose.OnElementStart(nullptr));
    EXPECT_EQ(5, loose.OnElementEnd(nullptr));
    EXPECT_EQ(5, CXPLText().OnElementEnd(nullptr));
    CXPLBaseUnitCollection orphan;
    EXPECT_EQ(kXPLTextNoResource, CXPLText().OnElementEnd(&orphan));
}

TEST(TextEditor, WritingFailsWithoutFontSizeOrTextCode)
{
    TextDocument doc;
    ASSERT_EQ(0, doc.Parse(Wrap("<Text ID=\"7\" Font=\"99\" Size=\"10\"><TextCode>A</TextCode></Text>"
                                "<Text ID=\"8\" Font=\"3\" Size=\"0\"><TextCode>A</TextCode></Text>"
                                "<Text ID=\"9\" Font=\"3\" Size=\"10\"><TextCode>A</TextCode></Text>")));
    ASSERT_EQ(0, doc.Editor(9)->RemoveTextCode(0));
    const struct {
        int64_t id;
        int code;
    } cases[] = {
        {7, kXPLTextInvalidFont},
        {8, kXPLTextInvalidSize},
        {9, kXPLTextEditorNoTextCode},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.code, doc.Write(c.id, kXPLVersion1_2).Code) << c.id;
    EXPECT_EQ(5, doc.Editor(9)->WriteXML(nullptr, 16, kXPLVersion1_2));
}

__DK_TEXTCODEINFO Info(const wchar_t* text, double x = 0, double y = 0)
{
    __DK_TEXTCODEINFO info;
    info.Text = text;
    info.x = x;
    info.y = y;
    return info;
}

TEST(TextEditor, EditsMeasureUnlessDeferredAndAddressCodesByIndex)
{
    TextDocument doc;
    ASSERT_EQ(0, doc.Parse(Wrap("<Text ID=\"7\" Font=\"3\" Size=\"10\"><TextCode x=\"0\" y=\"20\">AB</TextCode>"
                                "</Text>")));
    CXPLText* text = doc.Text(7);
    CXPLTextEditor* editor = doc.Editor(7);
    ASSERT_NE(nullptr, editor);
    EXPECT_EQ(static_cast<IXEKTextEditor*>(editor), text->QueryInterface(kXEKIIDTextEditor));
    EXPECT_EQ(static_cast<IXEKText*>(text), editor->QueryInterface(kXEKIIDText));
    EXPECT_EQ(static_cast<IXEKGraphicUnit*>(text), text->QueryInterface(kXEKIIDGraphicUnit));

    // Measured at once: two glyphs of 5 units.
    const __DK_TEXTCODEINFO appended = Info(L"BV", 30, 20);
    ASSERT_EQ(0, editor->AppendTextCode(&appended));
    ASSERT_EQ(2u, text->TextCodeCount);
    ASSERT_NE(nullptr, text->FindTextCode(1)->Positions);
    EXPECT_EQ(40, text->FindTextCode(1)->Positions[1]);
    EXPECT_EQ(40, text->CachedBoundary.x1);

    // Deferred: inserted codes wait for EndUpdate; an index past the count
    // appends.
    ASSERT_EQ(0, editor->BeginUpdate());
    const __DK_TEXTCODEINFO late = Info(L"V", 60, 20);
    const __DK_TEXTCODEINFO head = Info(L"x", -10, 20);
    ASSERT_EQ(0, editor->InsertTextCode(9, &late));
    ASSERT_EQ(0, editor->InsertTextCode(0, &head));
    ASSERT_EQ(0, editor->SetSize(20));
    EXPECT_EQ(nullptr, text->FindTextCode(0)->Positions);
    EXPECT_EQ(nullptr, text->FindTextCode(3)->Positions);
    EXPECT_EQ(40, text->CachedBoundary.x1);
    ASSERT_EQ(0, editor->EndUpdate());
    EXPECT_EQ(L"V", std::wstring(text->FindTextCode(3)->Text.GetBuffer()));
    ASSERT_NE(nullptr, text->FindTextCode(3)->Positions);
    EXPECT_EQ(70, text->FindTextCode(3)->Positions[0]);  // 10 units at size 20
    EXPECT_EQ(70, text->CachedBoundary.x1);
    EXPECT_EQ(-10, text->CachedBoundary.x0);

    // Indexes past the end change nothing.
    EXPECT_EQ(5, editor->SetTextCode(4, &late));
    EXPECT_EQ(5, editor->RemoveTextCode(4));
    EXPECT_EQ(5, editor->SetGlyphTransforms(4, nullptr, 0));
    __DK_TEXTCODEINFO info;
    EXPECT_EQ(5, text->GetTextCode(4, &info));
    ASSERT_EQ(0, editor->RemoveTextCode(0));
    EXPECT_EQ(3u, text->TextCodeCount);

    // Replacing a character: 0 as the new one changes nothing.
    EXPECT_EQ(0, editor->ReplaceChar(L'A', 0));
    EXPECT_EQ(0, editor->ReplaceChar(L'Z', L'Y'));
    EXPECT_EQ(1, editor->ReplaceChar(L'A', L'W'));
    EXPECT_EQ(L"WB", std::wstring(text->FindTextCode(0)->Text.GetBuffer()));

    // A new text code from the record, measured again.
    __DK_TEXTCODEINFO set = Info(L"xyz", 0, 50);
    set.HasCharDistance = true;
    set.CharDistance = 7;
    ASSERT_EQ(0, editor->SetTextCode(0, &set));
    ASSERT_EQ(0, text->GetTextCode(0, &info));
    EXPECT_EQ(L"xyz", std::wstring(info.Text));
    EXPECT_TRUE(info.HasCharDistance);
    EXPECT_EQ(7, info.CharDistance);
    EXPECT_EQ(50, info.y);
    ASSERT_NE(nullptr, info.EndPositions);
    EXPECT_EQ(info.Box.y1, 56);  // 0.3 em below the baseline at size 20

    // Directions always remeasure, even while deferring.
    ASSERT_EQ(0, editor->BeginUpdate());
    ASSERT_EQ(0, editor->SetReadDirection(180));
    EXPECT_EQ(180, text->GetReadDirection());
    EXPECT_NE(nullptr, text->FindTextCode(0)->Positions);
    ASSERT_EQ(0, editor->EndUpdate());

    EXPECT_EQ(5, editor->SetFont(nullptr));
    EXPECT_EQ(0, editor->SetFont(doc.fonts.Font(3)));
    EXPECT_EQ(static_cast<IXEKFont*>(doc.fonts.Font(3)), text->GetFont());
}

TEST(TextEditor, KerningsAndGlyphTransformsAreCopiedOutAndSetBack)
{
    TextDocument doc;
    ASSERT_EQ(0, doc.Parse(Wrap(
                     "<Text ID=\"7\" Font=\"3\" Size=\"10\">"
                     "<CGTransform CodePosition=\"0\" GlyphCount=\"3\"><Glyphs>[8 x]</Glyphs>"
                     "<AdvancedPosition>[2 100 5]</AdvancedPosition><AdvancedPosition>[7 1 1 1]</AdvancedPosition>"
                     "<AdvancedPosition>[x 1]</AdvancedPosition></CGTransform>"
                     "<TextCode x=\"0\" y=\"20\">A<Kerning>-80</Kerning>B</TextCode>"
                     "<TextCode>C</TextCode></Text>")));
    CXPLText* text = doc.Text(7);
    IXEKText* face = static_cast<IXEKText*>(text->QueryInterface(kXEKIIDText));
    ASSERT_NE(nullptr, face);

    XPL_TEXTCODE::KerningEntry* kernings = nullptr;
    uint32_t count = 9;
    ASSERT_EQ(0, face->GetKernings(0, &kernings, &count));
    ASSERT_EQ(1u, count);
    EXPECT_EQ(1, kernings[0].Position);
    EXPECT_EQ(-80, kernings[0].Value);
    face->FreeKernings(kernings);
    EXPECT_EQ(1, face->GetKernings(1, &kernings, &count));
    EXPECT_EQ(0u, count);
    EXPECT_EQ(5, face->GetKernings(2, &kernings, &count));

    __DK_CGTRANSFORMINFO* transforms = nullptr;
    ASSERT_EQ(0, face->GetGlyphTransforms(0, &transforms, &count));
    ASSERT_EQ(1u, count);
    // The list holds one integer of two items: it fills glyph 0 and leaves
    // glyph 1 at 0; adjustments out of range or malformed stay zero.
    ASSERT_EQ(2, transforms[0].GlyphCount);
    EXPECT_EQ(8, transforms[0].Glyphs[0]);
    EXPECT_EQ(0, transforms[0].Glyphs[1]);
    ASSERT_EQ(3, transforms[0].AdvancedPositionCount);
    EXPECT_EQ(2, transforms[0].AdvancedPositions[0].Glyph);
    EXPECT_EQ(100, transforms[0].AdvancedPositions[0].ExtraAdvance);
    EXPECT_EQ(5, transforms[0].AdvancedPositions[0].XOffset);
    EXPECT_EQ(0, transforms[0].AdvancedPositions[0].YOffset);
    EXPECT_EQ(0, transforms[0].AdvancedPositions[1].ExtraAdvance);
    EXPECT_EQ(0, transforms[0].AdvancedPositions[2].ExtraAdvance);
    face->FreeGlyphTransforms(transforms, count);
    EXPECT_EQ(1, face->GetGlyphTransforms(1, &transforms, &count));
    EXPECT_EQ(0u, count);

    // Records set on the second code come back as bracket lists and are
    // what the writer emits.
    int32_t glyphs[] = {4, 5};
    XPL_TEXTCODE::GlyphEntry adjust = {1, 250.7f, -3, 9};
    __DK_CGTRANSFORMINFO record;
    record.CodePosition = 0;
    record.GlyphCount = 2;
    record.Glyphs = glyphs;
    record.AdvancedPositionCount = 1;
    record.AdvancedPositions = &adjust;
    ASSERT_EQ(0, doc.Editor(7)->SetGlyphTransforms(1, &record, 1));
    const WrittenXML written = doc.Write(7, kXPLVersion1_2);
    EXPECT_NE(std::string::npos,
              written.Text.find("<CGTransform CodePosition=\"0\" GlyphCount=\"2\"><Glyphs>[4 5]</Glyphs>"
                                "<AdvancedPosition>[1 250 -3 9]</AdvancedPosition></CGTransform><TextCode>C"))
        << written.Text;

    // A text set shorter than its kerning entries reach: the kerning is cut
    // at the text's end (and reads back as dropped), never past it.
    const __DK_TEXTCODEINFO shorter = Info(L"A", 0, 20);
    ASSERT_EQ(0, doc.Editor(7)->SetTextCode(0, &shorter));
    const WrittenXML cut = doc.Write(7, kXPLVersion1_2);
    EXPECT_NE(std::string::npos, cut.Text.find("<TextCode x=\"0\" y=\"20\">A<Kerning>-80</Kerning></TextCode>"))
        << cut.Text;
}

TEST(TextEditor, HitTestAndUsedGlyphsGoThroughTheCodes)
{
    TextDocument doc;
    ASSERT_EQ(0, doc.Parse(Wrap("<Text ID=\"7\" Font=\"3\" Size=\"10\">"
                                "<TextCode x=\"0\" y=\"20\">AB</TextCode>"
                                "<CGTransform CodePosition=\"0\" CodeCount=\"2\" GlyphCount=\"2\">"
                                "<Glyphs>[0 9]</Glyphs></CGTransform>"
                                "<TextCode x=\"0\" y=\"40\">A&#x4E00;B</TextCode></Text>")));
    CXPLText* text = doc.Text(7);
    __DK_BOX box;
    ASSERT_TRUE(text->GetBoundary(nullptr, &box));
    const struct {
        double x;
        double y;
        int32_t code;
        int32_t index;
    } cases[] = {
        {6, 20, 0, 1},
        {1, 40, 1, 0},
        {50, 20, -1, -1},
    };
    for (const auto& c : cases) {
        int32_t code = 7;
        int32_t index = 7;
        EXPECT_EQ(0, text->HitTest(nullptr, &code, &index, c.x, c.y));
        EXPECT_EQ(c.code, code) << c.x << "," << c.y;
        EXPECT_EQ(c.index, index) << c.x << "," << c.y;
        EXPECT_EQ(c.code >= 0, text->HitTest(c.x, c.y, nullptr, nullptr)) << c.x << "," << c.y;
    }

    // Glyph 0 of the cluster is A through the character map, glyph 9 by
    // ID; the cluster covers the next character too, so B comes next.
    struct Record : IXPLFontUseRecord {
        bool Tracks(int64_t fontID) override { return fontID == 3; }
        void AddUsedCode(int64_t, uint32_t code) override { Used += "c" + std::to_string(code) + " "; }
        void AddUsedGlyph(int64_t, uint32_t glyph) override { Used += "g" + std::to_string(glyph) + " "; }
        std::string Used;
    } record;
    doc.Editor(7)->CollectUsedGlyphs(&record);
    EXPECT_EQ("c65 c66 c65 g9 c66 ", record.Used);
}

TEST(TextEditor, AMovedTextTakesTheRemappedFontAndAnIDOfTheTarget)
{
    TextDocument doc;
    ASSERT_EQ(0, doc.Parse(Wrap("<Text ID=\"7\" Font=\"3\" Size=\"10\" CharDirection=\"90\">"
                                "<TextCode>A</TextCode></Text>")));
    CXPLText* text = doc.Text(7);
    CXPLDocContext other{CUnicodeString(L"")};
    CXPLIDRemapTable* remap = other.SetMaxUnitID(100);
    remap->Remapped[3] = 103;
    doc.Editor(7)->AttachContext(other);
    EXPECT_EQ(103, text->FontID);
    EXPECT_EQ(103, text->FontSpec.UnitID);
    EXPECT_EQ(10, text->FontSpec.Size);
    EXPECT_EQ(90, text->CharDirection);
    EXPECT_EQ(101, text->ID);
    EXPECT_EQ(&other, text->Context);
    // The other context goes first: the text returns to its own.
    text->Context = &doc.fonts.context;
}

}  // namespace
