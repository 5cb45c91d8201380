// The font resource: its description for the font engines, its element read
// and written back, its font program from a font part or a cluster, glyph
// bitmaps, registration with the font engine, and its editor.
#include <gtest/gtest.h>

#include "../FontsTestSupport.h"
#include "drux/core/XPLIDRemapTable.h"
#include "drux/core/XPLRoadMap.h"
#include "drux/text/XPLFontEngine.h"
#include "drux/text/fonts/XPLFontEditor.h"
#include "drux/text/truetype/XPLEmbeddedFontClusterEditor.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace fontstest;

// The cast is unchecked, so it holds only while a CXPLFont hands out a CXPLFontEditor. A font
// without an editor gives null here, which callers would then dereference.
CXPLFontEditor* FontEditorOf(CXPLFont* font)
{
    return static_cast<CXPLFontEditor*>(font->GetEditor());
}

// The content of the font's element as the editor writes it for a subset
// type and version, in "<Font ...>...</Font>", or "code N".
std::string WrittenFont(CXPLFont* font, uint32_t subset = 16, int32_t version = kXPLVersion1_3)
{
    // The path matters to the result: part names come out relative to its folder, so a part
    // /Doc_0/Res/a.ttf is written as a.ttf.
    const WrittenXML written = WriteXMLText(L"/Doc_0/Res/Res.xml", [&](IEosXMLSAXWriter* writer) {
        // WriteXML gives the attributes and children but not the element itself, so the start tag
        // has to be open before the editor runs.
        writer->StartElement(L"Font", nullptr);
        // The code is held until the element is closed, so a refused write still leaves balanced
        // tags and it is the editor's code that reaches the caller.
        const int rc = FontEditorOf(font)->WriteXML(writer, subset, version);
        writer->EndElement(L"Font", nullptr);
        return rc;
    });
    // A failure becomes text too, so one string comparison in a test covers both the written
    // element and a refusal.
    if (written.Code != 0)
        return "code " + std::to_string(written.Code);
    return written.Text;
}

TEST(FontResource, WeightAndItalicBecomeTheDescriptionsStyle)
{
    struct Case {
        int32_t Weight;
        int32_t Italic;
        int32_t ExpectedWeight;
        int32_t ExpectedAngle;
        int32_t Flags;
    };
    // Positive weights are cut down to a whole hundred and kept within 100 to 900: 250 gives 200,
    // 50 gives 100 and 1000 gives 900. The negative marks -1 and -2 select 700 and 900, while 0
    // and the unknown -3 fall back to 400. A positive angle is taken modulo 360, so 370 gives 10,
    // the mark -1 gives 12 degrees, and -5 counts as upright.
    const Case cases[] = {
        {150, 0, 100, 0, 0x04},  {199, 0, 100, 0, 0x04},  {250, 0, 200, 0, 0x04},
        {1000, 0, 900, 0, 0x04}, {50, 0, 100, 0, 0x04},   {-2, 0, 900, 0, 0x10},
        {-1, 0, 700, 0, 0x01},   {-3, 0, 400, 0, 0x00},   {0, 0, 400, 0, 0x00},
        {0, 370, 400, 10, 0x0C}, {0, -1, 400, 12, 0x02},  {0, -5, 400, 0, 0x00},
        {-1, -1, 700, 12, 0x03}, {700, 20, 700, 20, 0x0C},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.Weight) + " " + std::to_string(c.Italic));
        // The font stands alone, with no collection or document behind it: filling the description
        // must work from the font's own fields.
        CXPLFont font;
        font.ID = 4;
        font.FontName = L"Serif";
        font.Weight = c.Weight;
        font.Italic = c.Italic;
        XPL_FONTSPEC desc;
        desc.Size = 11;
        desc.StyleFlags = 0x20;  // flags outside the style bits stay
        font.FillFontDesc(&desc);
        EXPECT_EQ(c.ExpectedWeight, desc.Weight);
        EXPECT_EQ(c.ExpectedAngle, desc.ItalicAngle);
        EXPECT_EQ(c.Flags | 0x20, desc.StyleFlags);
        EXPECT_EQ(11, desc.Size);
        EXPECT_EQ(4, desc.UnitID);
        EXPECT_EQ(std::wstring(L"Serif"), desc.FontName);
        EXPECT_FALSE(desc.Embedded);
        EXPECT_FALSE(desc.EmbeddedAsFile);
    }
    // The weight step alone leaves both explicit bits for a positive weight.
    XPL_FONTSPEC desc;
    // In the table a positive weight with an italic of 0 ends with 0x04 alone, so this direct call
    // shows an intermediate state that the full description does not.
    CXPLFont::ApplyWeight(&desc, 500);
    EXPECT_EQ(0x0C, desc.StyleFlags);
    EXPECT_EQ(500, desc.Weight);
}

TEST(FontResource, TheEncodingFollowsTheUnicodeMark)
{
    struct Case {
        const char* Attributes;
        int32_t Encoding;
        bool Unicode;
    };
    // A recognised Encoding decides over UnicodeText: 'true' with Big5 still gives encoding 5 and
    // no Unicode. Without an Encoding the mark chooses between 1 and 8, and a missing mark counts
    // as true. An unknown name such as Klingon is treated like a missing one and does not fail the
    // parse.
    const Case cases[] = {
        {"", 1, true},
        {"UnicodeText='true'", 1, true},
        {"UnicodeText='true' Encoding='Big5'", 5, false},
        {"Encoding='UCS-2'", 1, true},
        {"Encoding='shiftjis'", 2, false},
        {"UnicodeText='false'", 8, false},
        {"UnicodeText='false' Encoding='PRC'", 4, false},
        {"Encoding='Klingon'", 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Attributes);
        FontsDocument doc;
        ASSERT_EQ(0, doc.Parse(std::string("<Fonts><Font ID='3' FontName='F' ") + c.Attributes + "/></Fonts>"));
        CXPLFont* font = doc.Font(3);
        ASSERT_NE(nullptr, font);
        EXPECT_EQ(c.Encoding, font->GetEncoding());
        EXPECT_EQ(c.Unicode, font->IsUnicodeText());
        XPL_FONTSPEC desc;
        font->FillFontDesc(&desc);
        // The description has to carry the same encoding as the getter, including the value that
        // was derived from the mark alone.
        EXPECT_EQ(c.Encoding, desc.FontType);
    }
}

TEST(FontResource, ElementEndRefusesAFontWithoutNameOrClusterAndRegistersTheOthers)
{
    FontsDocument doc;
    // The engine has to exist before the parse, because fonts register with it while their
    // elements end. Created later, it would not hold the fonts looked up below.
    ASSERT_EQ(0, doc.context.EnsureFontEngine());
    doc.package.Put(L"/Doc_0/Res/c.efc", ClusterFile({{"font", {{0x41, 3}}}}));
    // Refused fonts do not fail the parse: the call still returns 0, and the refusals show in the
    // log and as missing units. Font 5 can resolve its reference because the cluster element comes
    // before it. The second font with ID 4 stands after the first one, to show which of the two
    // the engine keeps.
    ASSERT_EQ(0, doc.Parse(
                     "<Fonts><EmbeddedFontCluster ID='9' BaseLoc='c.efc'/>"
                     "<Font ID='1' FontName=''/>"
                     "<Font ID='2' FontName='A'><EmbeddedFont><Base FontName='A'/>"
                     "<FontFileEx BaseRef='99' Index='1'/></EmbeddedFont></Font>"
                     // A reference to a unit that is not a cluster is refused alike.
                     "<Font ID='3' FontName='B'><EmbeddedFont><Base FontName='B'/>"
                     "<FontFileEx BaseRef='4' Index='1'/></EmbeddedFont></Font>"
                     "<Font ID='4' FontName='C'/>"
                     "<Font ID='5' FontName='D'><EmbeddedFont><Base FontName='D'/>"
                     "<FontFileEx BaseRef='9' Index='1'/></EmbeddedFont></Font>"
                     "<Font ID='6' FontName='E'><EmbeddedFont><Base FontName='E'/>"
                     "<FontFileEx BaseRef='0' Index='1'/></EmbeddedFont></Font>"
                     "<Font ID='4' FontName='C again'/>"
                     "</Fonts>"));
    EXPECT_EQ(nullptr, doc.Font(1));
    EXPECT_EQ(nullptr, doc.Font(2));
    EXPECT_EQ(nullptr, doc.Font(3));
    EXPECT_EQ(nullptr, doc.Font(6));
    ASSERT_NE(nullptr, doc.Font(4));
    ASSERT_NE(nullptr, doc.Font(5));
    // Log entries read as code, colon, unit ID. An empty name gives 1054, and a cluster reference
    // that leads to no cluster gives 1052, which covers the reference 0 of font 6 as well.
    EXPECT_NE(std::string::npos, doc.Logged().find("1054:1"));
    EXPECT_NE(std::string::npos, doc.Logged().find("1052:2"));
    EXPECT_NE(std::string::npos, doc.Logged().find("1052:3"));
    EXPECT_NE(std::string::npos, doc.Logged().find("1052:6"));

    CXPLFont* clustered = doc.Font(5);
    EXPECT_TRUE(clustered->IsInCluster());
    EXPECT_EQ(doc.Cluster(9), clustered->EmbeddedFont->Cluster);
    // The record points back to its font, so this link and the font's own pointer to the record
    // have to stay a pair.
    EXPECT_EQ(clustered, clustered->EmbeddedFont->Font);
    uint32_t code = 0;
    // The count goes in as the room behind the code pointer, so it is set before the call.
    uint32_t count = 1;
    EXPECT_EQ(0, clustered->GetEmbeddedCodes(&code, &count));
    EXPECT_EQ(0x41u, code);
    // A font without a cluster entry gets its own code here, so a caller can tell it from a
    // cluster that fails to answer.
    EXPECT_EQ(kXPLFontNotInCluster, doc.Font(4)->GetEmbeddedCodes(&code, &count));

    // The first registration of an ID stays; a destroyed font leaves.
    CXPLFontEngine* engine = doc.context.FontEngine;
    EXPECT_EQ(doc.Font(4), engine->GetFont(4));
    EXPECT_EQ(std::wstring(L"C"), engine->GetFont(4)->GetFontName());
    EXPECT_EQ(doc.Font(5), engine->FindFontByName(L"D"));
    EXPECT_EQ(nullptr, engine->GetFont(1));
    auto* editor = static_cast<CXPLBaseUnitCollectionEditor*>(doc.collection->GetEditor());
    // The font is destroyed together with its unit, so clustered dangles from here on. The check
    // after this asks the engine by ID and does not touch the pointer.
    ASSERT_TRUE(editor->RemoveUnit(5, true));
    EXPECT_EQ(nullptr, engine->GetFont(5));

    // Both a null parent and a collection that belongs to no document are refused with the same
    // code, since neither leads to a context in which a cluster or an engine could be found.
    CXPLFont loose;
    EXPECT_EQ(kXPLFontNoCollection, loose.OnElementEnd(nullptr));
    CXPLBaseUnitCollection detached;
    EXPECT_EQ(kXPLFontNoCollection, loose.OnElementEnd(&detached));
}

TEST(FontResource, AFontFileWinsOverAClusterReference)
{
    FontsDocument doc;
    // The file name is resolved against the folder of the resource part and normalised:
    // Fonts/../a.ttf becomes /Doc_0/Res/a.ttf. No c.efc is put into the package, and the parse
    // still succeeds, so a cluster's bytes are not needed at this stage.
    ASSERT_EQ(0, doc.Parse("<Fonts><EmbeddedFontCluster ID='9' BaseLoc='c.efc'/>"
                           "<Font ID='2' FontName='A'><EmbeddedFont><Base FontName='A'/>"
                           "<FontFile>Fonts/../a.ttf</FontFile><FontFileEx BaseRef='9' Index='1'/>"
                           "</EmbeddedFont></Font></Fonts>"));
    CXPLFont* font = doc.Font(2);
    ASSERT_NE(nullptr, font);
    EXPECT_FALSE(font->IsInCluster());
    EXPECT_EQ("/Doc_0/Res/a.ttf", Text(font->EmbeddedFont->FontFile));
    // The cluster reference is gone from the written element, so a font read with both forms is
    // written back with the file alone.
    EXPECT_EQ("<Font ID=\"2\" FontName=\"A\"><EmbeddedFont><Base FontName=\"A\"/>"
              "<FontFile>a.ttf</FontFile></EmbeddedFont></Font>",
              WrittenFont(font));
    std::vector<CUnicodeString> paths;
    // The font reports its own part here and not the cluster's, although its element named both.
    font->CollectPartPaths(paths);
    ASSERT_EQ(1u, paths.size());
    EXPECT_EQ("/Doc_0/Res/a.ttf", Text(paths[0]));
}

TEST(FontResource, AFontElementReadsBackAsItWasWritten)
{
    // The text is compared character for character, so it has to be in the writer's own form: its
    // attribute order, double quotes, and the space before the closing bracket of a width list.
    // Text that means the same but is laid out differently would read well and still fail.
    const std::string golden =
        "<Font ID=\"12\" FontName=\"Old Song\" FamilyName=\"Song\" Italic=\"15\" Weight=\"-1\" "
        "UnicodeText=\"false\" Encoding=\"PRC\"><EmbeddedFont><Base FontName=\"Old Song Std\" "
        "FamilyName=\"Song\" Italic=\"-1\" Weight=\"600\"/><FontFileEx BaseRef=\"9\" Index=\"1\"/>"
        "</EmbeddedFont><WidthTable DefaultWidth=\"900\"><Widths>[32 [250 -30] 40 45 500 ]</Widths>"
        "<VMetrics>[100 [1000 500 -880] ]</VMetrics></WidthTable>"
        "<FontDescriptor FixedPitch=\"true\" Serif=\"false\" Italic=\"true\"/></Font>";
    FontsDocument doc;
    ASSERT_EQ(0, doc.Parse("<Fonts><EmbeddedFontCluster ID='9' BaseLoc='c.efc'/>" + golden + "</Fonts>"));
    ASSERT_NE(nullptr, doc.Font(12));
    // An empty log shows that no attribute or list was refused on the way in. A dropped value
    // would otherwise appear only as a difference in the written text.
    EXPECT_EQ("", doc.Logged());
    EXPECT_EQ(golden, WrittenFont(doc.Font(12)));

    // Version 1.1 leaves the descriptor's italic mark out; subset type 1
    // writes neither the encoding nor the descriptor.
    const std::string noDescriptorItalic =
        golden.substr(0, golden.find(" Italic=\"true\"")) + "/></Font>";
    // The expected text is cut at the first Italic="true". The font and its Base carry the numbers
    // 15 and -1 there, so the first match is the descriptor's mark. Changing either number to the
    // word true would cut the text in the wrong place.
    EXPECT_EQ(noDescriptorItalic, WrittenFont(doc.Font(12), 16, kXPLVersion1_1));
    const std::string subsetA = WrittenFont(doc.Font(12), 1, kXPLVersion1_3);
    EXPECT_EQ(std::string::npos, subsetA.find("Encoding"));
    EXPECT_EQ(std::string::npos, subsetA.find("FontDescriptor"));
    // The width table does not depend on the subset type, so it has to remain when the encoding
    // and the descriptor are left out.
    EXPECT_NE(std::string::npos, subsetA.find("<WidthTable"));
    // Version 1.0 knows neither.
    const std::string version10 = WrittenFont(doc.Font(12), 16, kXPLVersion1_0);
    EXPECT_EQ(std::string::npos, version10.find("Encoding"));
    EXPECT_EQ(std::string::npos, version10.find("FontDescriptor"));
}

TEST(FontResource, TheWriterRefusesFontsItCannotDescribe)
{
    FontsDocument doc;
    // UCS-2 is the encoding a font has without any attribute, so the writer omits it and the
    // element comes back shorter than it was read.
    ASSERT_EQ(0, doc.Parse("<Fonts><Font ID='2' FontName='Plain' Encoding='UCS-2'/></Fonts>"));
    CXPLFont* font = doc.Font(2);
    EXPECT_EQ("<Font ID=\"2\" FontName=\"Plain\"/>", WrittenFont(font));
    // Subset type 1 demands an embedded record, so the same font that is written under 16 is
    // refused here.
    EXPECT_EQ("code " + std::to_string(kXPLFontEditorNoEmbeddedFont), WrittenFont(font, 1));
    EXPECT_EQ(5, FontEditorOf(font)->WriteXML(nullptr, 16, kXPLVersion1_3));

    // A record that names neither a cluster entry nor a font part.
    FontEditorOf(font)->EnsureEmbeddedInfo();
    EXPECT_EQ("code " + std::to_string(kXPLFontEditorNoFontFile), WrittenFont(font));
    // The empty record is still in place, yet the code changes to the one for the name, so the
    // writer checks the name before it looks at the record.
    FontEditorOf(font)->SetFontName(L"");
    EXPECT_EQ("code 1054", WrittenFont(font));
}

TEST(FontResource, FontDataComesFromTheFontPartAsACopy)
{
    FontsDocument doc;
    doc.package.Put(L"/Doc_0/Res/a.ttf", std::string("glyph data"));
    ASSERT_EQ(0, doc.Parse("<Fonts><EmbeddedFontCluster ID='9' BaseLoc='c.efc'/>"
                           "<Font ID='2' FontName='A'><EmbeddedFont><Base FontName='A'/>"
                           "<FontFile>a.ttf</FontFile></EmbeddedFont></Font>"
                           "<Font ID='3' FontName='B'/>"
                           "<Font ID='4' FontName='C'><EmbeddedFont><Base FontName='C'/>"
                           "<FontFileEx BaseRef='9' Index='1'/></EmbeddedFont></Font>"
                           "<Font ID='5' FontName='D'><EmbeddedFont><Base FontName='D'/>"
                           "<FontFile>gone.ttf</FontFile></EmbeddedFont></Font></Fonts>"));
    // The cluster file arrives after the parse, which shows that its bytes are fetched when a font
    // asks for them and not while the element is read.
    doc.package.Put(L"/Doc_0/Res/c.efc", ClusterFile({{"font", {{0x41, 3}}}}));
    CXPLFont* font = doc.Font(2);
    XPL_FONTDATA data;
    ASSERT_EQ(0, font->GetFontData(&data));
    EXPECT_EQ("glyph data", std::string(data.Data, data.Data + data.Count));
    EXPECT_EQ("ttf", Narrow(data.Extension));
    // The caller gets a buffer of its own and has to give it back through FreeFontData. Handing
    // out the record's pointer would let that call free bytes the record still uses.
    EXPECT_NE(font->EmbeddedFont->Data, data.Data);
    font->FreeFontData(&data);
    EXPECT_EQ(nullptr, data.Data);
    EXPECT_EQ(0, data.Count);
    EXPECT_EQ(0, data.Extension[0]);
    // The record keeps its bytes: the part is read once.
    ASSERT_EQ(0, font->GetFontData(&data));
    EXPECT_EQ("glyph data", std::string(data.Data, data.Data + data.Count));
    font->FreeFontData(&data);
    // The package keeps a list of paths for reads and a counter for opens. The two are added, so
    // the test holds whichever way the part is fetched, as long as it happens once for the two
    // calls.
    const auto reads = std::count(doc.package.Reads.begin(), doc.package.Reads.end(), L"/Doc_0/Res/a.ttf");
    EXPECT_EQ(1, reads + doc.package.Opens[L"/Doc_0/Res/a.ttf"]);

    EXPECT_EQ(kXPLFontNoEmbeddedInfo, doc.Font(3)->GetFontData(&data));
    // A cluster font is made a standalone font file from its subset, which
    // these bytes are not.
    EXPECT_EQ(kXPLEntryLoadSubset, doc.Font(4)->GetFontData(&data));
    // The exact code is left open because it depends on how the part fails to load. What counts is
    // that the failure leaves no buffer behind, so nothing has to be freed afterwards.
    EXPECT_NE(0, doc.Font(5)->GetFontData(&data));
    EXPECT_EQ(nullptr, data.Data);
}

TEST(FontResource, SetFontDataNamesAFontPartInTheBaseFolder)
{
    FontsDocument doc;
    ASSERT_EQ(0, doc.Parse("<Fonts><Font ID='21' FontName='New'/><Font ID='22' FontName='Loose'/>"
                           "<Font ID='23' FontName='Held'><EmbeddedFont><Base FontName='Held'/>"
                           "<FontFile>h.otf</FontFile></EmbeddedFont></Font></Fonts>"));
    const std::string bytes = "new font";
    XPL_FONTDATA data;
    // The structure borrows the string's bytes. It must not go to FreeFontData, and the string has
    // to outlive the calls that read from it.
    data.Data = reinterpret_cast<uint8_t*>(const_cast<char*>(bytes.data()));
    data.Count = static_cast<int64_t>(bytes.size());
    WideStrCopyN(data.Extension, 32, L"ttf", 3);

    CXPLFont* font = doc.Font(21);
    // The base folder has to be set before the data, because the part name is built from it at
    // that moment: the folder, Font_, the ID 21 and the extension ttf.
    font->SetBaseFolder(CUnicodeString(L"/Doc_0/Res/"));
    ASSERT_EQ(0, FontEditorOf(font)->SetFontData(&data));
    ASSERT_NE(nullptr, font->EmbeddedFont);
    // The font had no record, so one is created and its Base takes over the font's name.
    EXPECT_EQ("New", Text(font->EmbeddedFont->Base.FontName));
    EXPECT_EQ("/Doc_0/Res/Font_21.ttf", Text(font->EmbeddedFont->FontFile));
    // The new name is entered in the road map as well, so that another part cannot be given the
    // same one.
    EXPECT_TRUE(doc.context.RoadMap->IsNameTaken(CUnicodeString(L"/Doc_0/Res/Font_21.ttf")));
    XPL_FONTDATA out;
    ASSERT_EQ(0, font->GetFontData(&out));
    EXPECT_EQ(bytes, std::string(out.Data, out.Data + out.Count));
    font->FreeFontData(&out);
    EXPECT_NE(std::string::npos, WrittenFont(font).find("<FontFile>Font_21.ttf</FontFile>"));

    // Without a base folder the bytes are kept but no part is named, so the
    // font cannot be written.
    CXPLFont* loose = doc.Font(22);
    // The call succeeds even though no part can be named. The problem shows up only when the font
    // is written, so a result of 0 here does not mean that the font can be saved.
    ASSERT_EQ(0, FontEditorOf(loose)->SetFontData(&data));
    EXPECT_TRUE(loose->EmbeddedFont->FontFile.IsEmpty());
    EXPECT_EQ("code " + std::to_string(kXPLFontEditorNoFontFile), WrittenFont(loose));

    // A font with a part keeps its name.
    CXPLFont* held = doc.Font(23);
    held->SetBaseFolder(CUnicodeString(L"/Doc_0/Res/"));
    ASSERT_EQ(0, FontEditorOf(held)->SetFontData(&data));
    // The name stays even though the new data carries the extension ttf and the part ends in otf:
    // the extension is used for naming a new part, not for renaming an existing one.
    EXPECT_EQ("/Doc_0/Res/h.otf", Text(held->EmbeddedFont->FontFile));

    XPL_FONTDATA empty;
    EXPECT_EQ(5, FontEditorOf(held)->SetFontData(&empty));
    EXPECT_EQ(5, FontEditorOf(held)->SetFontData(nullptr));
}

TEST(FontResource, GlyphBitmapsNeedAFontEngineAndAreBlendedBottomRowFirst)
{
    FontsDocument doc;
    ASSERT_EQ(0, doc.Parse("<Fonts><Font ID='2' FontName='A'/></Fonts>"));
    CXPLFont* font = doc.Font(2);
    const int32_t black[3] = {0, 0, 0};
    // The outputs start as non-null values that must not be dereferenced, so the null checks prove
    // that a failing call clears them.
    XPLBitmapInfoHeader* header = reinterpret_cast<XPLBitmapInfoHeader*>(1);
    uint8_t* pixels = reinterpret_cast<uint8_t*>(1);
    // The size 0 is refused with 5 although there is no engine either, so the arguments are
    // checked before the engine.
    EXPECT_EQ(5, font->RenderGlyphOnWhite(black, L'A', 1, &header, &pixels, 0));
    EXPECT_EQ(nullptr, header);
    EXPECT_EQ(nullptr, pixels);
    EXPECT_EQ(kXPLFontNoEngine, font->RenderGlyphOnWhite(black, L'A', 1, &header, &pixels, 12));
    ASSERT_EQ(0, doc.context.EnsureFontEngine());
    // With an engine present the failure moves on to the rendering step and has its own code, and
    // the header still comes back null.
    EXPECT_EQ(kXPLFontRender, font->RenderGlyphOnWhite(black, L'A', 1, &header, &pixels, 12));
    EXPECT_EQ(nullptr, header);

    // Two rows of three pixels, top row coverage 0, 255, 128.
    const uint8_t coverage[] = {0, 255, 128, 0xEE, 64, 64, 64, 0xEE};
    XPL_GLYPHBITMAP bitmap;
    bitmap.Width = 3;
    bitmap.Rows = 2;
    bitmap.Pitch = 4;
    bitmap.Buffer = coverage;
    const int32_t text[3] = {255, 0, 10};   // red, green, blue
    const int32_t back[3] = {0, 100, 250};
    // The builder is static and takes plain coverage, so the blending can be checked without a
    // font engine that is able to render.
    ASSERT_EQ(0, CXPLFont::BuildGlyphDIB(bitmap, text, back, &header, &pixels));
    EXPECT_EQ(40u, header->Size);
    EXPECT_EQ(3, header->Width);
    EXPECT_EQ(2, header->Height);
    EXPECT_EQ(1, header->Planes);
    EXPECT_EQ(24, header->BitCount);
    EXPECT_EQ(0u, header->Compression);
    // Rows of 9 bytes padded to 12, bottom row first, blue green red.
    const std::vector<uint8_t> expected = {
        // coverage 64: blue (250*191+10*64)/255 truncated, green 100*191/255, red 255*64/255
        189, 74, 64, 189, 74, 64, 189, 74, 64, 0, 0, 0,
        // coverage 0, 255, 128
        250, 100, 0, 10, 0, 255, 129, 49, 128, 0, 0, 0,
    };
    // Two rows of 12 bytes make the 24 compared here. For coverage 128 the blue byte is (250*127 +
    // 10*128)/255 = 129 and the green one is 100*127/255 = 49, both truncated. Rounding would give
    // other values.
    EXPECT_EQ(expected, std::vector<uint8_t>(pixels, pixels + 24));
    font->FreeGlyphBitmap(header, pixels);
    font->FreeGlyphBitmap(nullptr, nullptr);

    // header still holds the pointer freed above, so the null check after the call shows that an
    // empty glyph clears it as well.
    bitmap.Rows = 0;
    EXPECT_EQ(kXPLFontEmptyGlyph, CXPLFont::BuildGlyphDIB(bitmap, text, back, &header, &pixels));
    EXPECT_EQ(nullptr, header);
}

TEST(FontResource, TheEditorChangesTheFontAndReportsIt)
{
    FontsDocument doc;
    doc.package.Put(L"/Doc_0/Res/c.efc", ClusterFile({{"font", {{0x41, 3}, {0x43, 5}}}}));
    ASSERT_EQ(0, doc.Parse("<Fonts><EmbeddedFontCluster ID='9' BaseLoc='c.efc'/>"
                           "<Font ID='2' FontName='A'/>"
                           "<Font ID='5' FontName='D'><EmbeddedFont><Base FontName='D'/>"
                           "<FontFileEx BaseRef='9' Index='1'/></EmbeddedFont>"
                           "<WidthTable><Widths>[65 [300]]</Widths></WidthTable></Font></Fonts>"));
    CXPLFont* font = doc.Font(2);
    CXPLFontEditor* editor = FontEditorOf(font);
    ASSERT_NE(nullptr, editor);
    // Expected pointers are cast to the interface first, because with several base classes its
    // address can differ from that of the object. Font and editor answer for each other: the font
    // gives out the editor's interface and the editor gives out the font's.
    EXPECT_EQ(static_cast<IXEKFontEditor*>(editor), font->QueryInterface(kXEKIIDFontEditor));
    EXPECT_EQ(static_cast<IXEKFont*>(font), font->QueryInterface(kXEKIIDFont));
    EXPECT_EQ(static_cast<IXEKBaseUnit*>(font), font->QueryInterface(kXEKIIDBaseUnit));
    EXPECT_EQ(static_cast<IXEKFont*>(font), editor->QueryInterface(kXEKIIDFont));
    EXPECT_EQ(static_cast<IXEKBaseUnitEditor*>(editor), editor->QueryInterface(kXEKIIDBaseUnitEditor));
    EXPECT_EQ(static_cast<IXEKFontEditor*>(editor), editor->QueryInterface(kXEKIIDFontEditor));
    EXPECT_EQ(kXPLUnitFont, font->GetUnitKind());

    EXPECT_EQ(0, editor->SetFontName(L"Renamed"));
    EXPECT_EQ(0, editor->SetFamilyName(L"Family"));
    EXPECT_EQ(0, editor->SetItalic(-1));
    EXPECT_EQ(0, editor->SetWeight(300));
    EXPECT_EQ(0, editor->SetEncoding(kXPLFontEncodingBig5));
    EXPECT_EQ("<Font ID=\"2\" FontName=\"Renamed\" FamilyName=\"Family\" Italic=\"-1\" Weight=\"300\" "
              "Encoding=\"Big5\"/>",
              WrittenFont(font));

    // Embedding marks a font without a record, and the document with it.
    EXPECT_EQ(1, editor->SetEmbed(true));
    EXPECT_TRUE(font->ShouldEmbed());
    EXPECT_TRUE(doc.context.EmbedFonts);
    CXPLFont* clustered = doc.Font(5);
    EXPECT_EQ(1, FontEditorOf(clustered)->SetEmbed(true));
    // This font already has an embedded record, so the request is met without a mark and the call
    // still answers 1.
    EXPECT_FALSE(clustered->EmbedMark);

    // Codes are renamed in the cluster entry and the width table together.
    EXPECT_EQ(kXPLFontEditorNotInCluster, editor->ReplaceCode(0x41, 0x42));
    ASSERT_EQ(0, FontEditorOf(clustered)->ReplaceCode(0x41, 0x42));
    // The entry's change has to mark the cluster as modified, since the font itself does not hold
    // the codes.
    EXPECT_TRUE(doc.Cluster(9)->Modified);
    uint32_t codes[2] = {};
    uint32_t count = 2;
    ASSERT_EQ(0, clustered->GetEmbeddedCodes(codes, &count));
    EXPECT_EQ(0x42u, codes[0]);
    // The width 300 has followed the code: 300 * 10 / 1000 = 3. Left under 0x41, it would give the
    // default advance for 0x42.
    EXPECT_DOUBLE_EQ(3.0, clustered->WidthTable->GetAdvance(0x42, 10));
    // The cluster's own code for a code it does not hold passes through.
    EXPECT_EQ(kXPLClusterEditorReplace, FontEditorOf(clustered)->ReplaceCode(0x41, 0x44));
    // A cluster font's program cannot be replaced.
    XPL_FONTDATA data;
    const uint8_t byte = 1;
    data.Data = const_cast<uint8_t*>(&byte);
    data.Count = 1;
    EXPECT_EQ(kXPLFontEditorClusterData, FontEditorOf(clustered)->SetFontData(&data));
}

TEST(FontResource, MovingIntoAnotherDocumentCopiesTheFontPartOrKeepsItsName)
{
    FontsDocument doc;
    ASSERT_EQ(0, doc.context.EnsureFontEngine());
    doc.package.Put(L"/Doc_0/Res/a.ttf", std::string("glyph data"));
    // Font 2 names a cluster 30 that does not exist. The font file beside it makes the reference
    // harmless, and its number stays in the record to be remapped later.
    ASSERT_EQ(0, doc.Parse("<Fonts><Font ID='2' FontName='A'><EmbeddedFont><Base FontName='A'/>"
                           "<FontFile>a.ttf</FontFile><FontFileEx BaseRef='30' Index='1'/></EmbeddedFont>"
                           "</Font><Font ID='3' FontName='B'><EmbeddedFont><Base FontName='B'/>"
                           "<FontFile>gone.ttf</FontFile></EmbeddedFont></Font></Fonts>"));
    CXPLFont* font = doc.Font(2);
    XPLAttachRecord record;
    record.Folder = L"/Doc_1/Res/";

    FakeContainer target;
    // The container is declared before the context that uses it, so it is destroyed after it.
    CXPLDocContext other{CUnicodeString(L"")};
    other.SetContainer(&target);
    ASSERT_EQ(0, other.EnsureFontEngine());
    // The table maps old unit IDs to new ones. The entry has to be there before AttachContext,
    // which turns the record's BaseRef from 30 into 31.
    other.SetMaxUnitID(50)->Remapped[30] = 31;
    EXPECT_EQ(0, FontEditorOf(font)->AttachContext(other, record));
    EXPECT_EQ("/Doc_1/Res/a.ttf", Text(font->EmbeddedFont->FontFile));
    EXPECT_EQ(31, font->EmbeddedFont->FontFileEx.BaseRef);
    EXPECT_EQ("glyph data", target.Get(L"/Doc_1/Res/a.ttf"));
    // The registration moves with the font: it leaves the old engine and enters the new one, so
    // the old document cannot reach a font that now belongs elsewhere.
    EXPECT_EQ(nullptr, doc.context.FontEngine->GetFont(2));
    EXPECT_EQ(font, other.FontEngine->GetFont(2));

    // A part that cannot be read is not named in the other document.
    CXPLFont* missing = doc.Font(3);
    // A failing copy does not stop the move. The font is registered in the other document all the
    // same and keeps its old part name, so a caller cannot take a non-zero code to mean that
    // nothing happened.
    const int rc = FontEditorOf(missing)->AttachContext(other, record);
    EXPECT_NE(0, rc);
    EXPECT_EQ("/Doc_0/Res/gone.ttf", Text(missing->EmbeddedFont->FontFile));
    EXPECT_EQ(missing, other.FontEngine->GetFont(3));

    // Back to their own document before the other one goes.
    FontEditorOf(font)->AttachContext(doc.context, record);
    FontEditorOf(missing)->AttachContext(doc.context, record);
    EXPECT_EQ(nullptr, other.FontEngine->GetFont(2));
}

}  // namespace
