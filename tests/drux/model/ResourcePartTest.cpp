// The tree of a resource part: its version gates over the schema sets 1.0
// to 1.4 and 0xFFFF, and the end checks of its unit elements (colour
// spaces, fonts, texts, paths, images, shadings and form controls).
#include <gtest/gtest.h>

#include "ResourceTestSupport.h"
#include "drux/core/XPLBaseUnitCollection.h"
#include "drux/interactive/XPLCheckBox.h"
#include "drux/interactive/XPLDropdownList.h"
#include "drux/interactive/XPLRadio.h"
#include "drux/interactive/XPLRadioGroup.h"
#include "drux/interactive/XPLTextField.h"
#include "drux/pages/XPLAxialShd.h"
#include "drux/pages/XPLColorSpace.h"
#include "drux/pages/XPLCompositeGraphicUnit.h"
#include "drux/pages/XPLFunction.h"
#include "drux/pages/XPLPath.h"
#include "drux/pages/images/XPLImage.h"
#include "drux/pages/XPLRadialShd.h"
#include "drux/schema/SchemaBuilder.h"
#include "drux/text/XPLTable.h"
#include "drux/text/XPLTableCell.h"
#include "drux/text/XPLText.h"
#include "drux/text/fonts/XPLFont.h"
#include "render/OutputSystemFactory.h"

#include <string>
#include <vector>

namespace {

using namespace modeltest;

// The order is that of the strings in Expected, since the gate test uses one index for both
// arrays. Moving a set here without moving its string in each case would compare a log with
// another set's text.
constexpr int32_t kResourceVersions[] = {kXPLVersion1_0, kXPLVersion1_1, kXPLVersion1_2,
                                         kXPLVersion1_3, kXPLVersion1_4, kXPLVersionLast};
// Also the length of Expected, so a set added above widens every case. A case that then gives too
// few strings still compiles: the rest are null pointers, and comparing a null char pointer with a
// std::string is undefined.
constexpr size_t kResourceVersionCount = sizeof kResourceVersions / sizeof kResourceVersions[0];

// The codes and arguments recorded, in order; the deprecation notices of
// the last set, which it records for every node read, only as their count.
std::string ResourceSummary(TestDocument& test)
{
    CXPLParseLog& log = test.Context().ParseLog;
    std::string out;
    int deprecated = 0;
    for (uint32_t i = 0; i < log.GetCount(); ++i) {
        const XPLParseLogEntry* entry = log.GetLogEntry(i);
        // The two codes are folded for the last set alone. In 1.3 and 1.4 a 1006 is listed like
        // any other code, which is how the gate test sees 1006:Tables there.
        if (test.Context().Version == kXPLVersionLast && (entry->Code == 1005 || entry->Code == 1006)) {
            ++deprecated;
            continue;
        }
        if (!out.empty())
            out += ' ';
        // An entry is its code, then its argument after a colon or else its number after a hash:
        // 1010:Font, 1211#2. An argument hides the number, and a number of 0 is not shown, so an
        // entry with neither leaves the bare code.
        out += std::to_string(entry->Code);
        if (!entry->Argument.IsEmpty())
            out += ':' + druxtest::Text(entry->Argument);
        else if (entry->Number != 0)
            out += '#' + std::to_string(entry->Number);
    }
    // The count goes last wherever the notices stood in the log, so their place among the other
    // codes is not compared. One operand has to be a std::string, as two char pointers cannot be
    // added.
    if (deprecated != 0)
        out += (out.empty() ? "" : " ") + std::string("deprecated x") + std::to_string(deprecated);
    return out;
}

// One part that is loaded once for each set. Subset goes to the TestDocument beside the version,
// and the strings in Expected have the form that ResourceSummary returns, where an empty string
// stands for an empty log.
struct ResourceGate {
    const char* Name;
    uint32_t Subset;
    std::string Xml;
    // The ID that a lookup of any kind must find afterwards (0: none asked).
    int64_t Kept;
    // What the sets 1.0, 1.1, 1.2, 1.3, 1.4 and 0xFFFF record.
    const char* Expected[kResourceVersionCount];
};

// A std::string and not a literal, so that the cases can join it to literals with +.
const std::string kSpace8 = "BitsPerComponent=\"8\"";

// Eight parts by six sets make 48 loads. Comparing the whole summary rather than one code also
// catches a diagnostic that is added, lost or moved.
TEST(ResourcePartGates, OneSetOfPartsReadWithEverySet)
{
    // The tables and scripts row shows how to read the columns: 1.0 refuses both collections with
    // 1003, 1.1 refuses only the scripts, 1.2 takes both silently, and 1.3 and 1.4 record 1006 for
    // the tables. The deprecated counts depend on the XML of the row, so adding a node to a part
    // can change them. The first row is used again after the loop by its index and has to stay
    // first.
    const ResourceGate cases[] = {
        {"a font collection holding only a cluster", 16,
         ResWith("<Fonts><EmbeddedFontCluster ID=\"1\" BaseLoc=\"c.dat\"/></Fonts>"), 0,
         {"1010:Font", "", "", "", "", "deprecated x5"}},
        {"tables and scripts", 16,
         ResWith("<Tables/><Scripts><Script ID=\"8\" LanguageType=\"JavaScript\"><Code>1;</Code></Script>"
                 "</Scripts>"),
         0, {"1003:Tables 1003:Scripts", "1003:Scripts", "", "1006:Tables", "1006:Tables", "deprecated x7"}},
        {"bits per component 24 become 8", 16, ResWith(SpaceXml(2, "Type=\"RGB\" BitsPerComponent=\"24\"")), 2,
         {"1211#2", "1211#2", "1211#2", "1211#2", "1211#2", "1211#2 deprecated x6"}},
        {"bits per component 12 drop the space", 16,
         ResWith(SpaceXml(2, "Type=\"RGB\" BitsPerComponent=\"12\"")), 0,
         // The only colour space fails, so the collection misses its
         // required colour space and is dropped as well.
         {"1210#2 1023:ColorSpace 1010:ColorSpace", "1210#2 1023:ColorSpace 1010:ColorSpace",
          "1210#2 1023:ColorSpace 1010:ColorSpace", "1210#2 1023:ColorSpace 1010:ColorSpace",
          "1210#2 1023:ColorSpace 1010:ColorSpace", "1210#2 1023:ColorSpace 1010:ColorSpace deprecated x6"}},
        {"a palette of count 5 with three colours", 16,
         ResWith("<ColorSpaces><ColorSpace ID=\"3\" Type=\"INDEX\" " + kSpace8 +
                 "><Palette Count=\"5\"><CV>[R #1 #2 #3]</CV><CV>[R #4 #5 #6]</CV><CV>[R #7 #8 #9]</CV></Palette></ColorSpace></ColorSpaces>"),
         3, {"1041#3", "1041#3", "1041#3", "1041#3", "1041#3", "1041#3 deprecated x11"}},
        {"subset 1 needs the embedded font", 1,
         ResWith("<Fonts><Font ID=\"4\" FontName=\"F\"/></Fonts>"), 0,
         // In 1.0 the collection then misses its required font.
         {"1010:EmbeddedFont 1010:Font", "1010:EmbeddedFont", "1010:EmbeddedFont", "1010:EmbeddedFont",
          "1010:EmbeddedFont", "1010:EmbeddedFont deprecated x5"}},
        {"the full subset does not", 16, ResWith("<Fonts><Font ID=\"4\" FontName=\"F\"/></Fonts>"), 4,
         {"", "", "", "", "", "deprecated x5"}},
        {"a font naming a missing cluster", 16,
         ResWith("<Fonts><Font ID=\"5\" FontName=\"F\"><EmbeddedFont><Base FontName=\"F\"/>"
                 "<FontFileEx BaseRef=\"9\" Index=\"0\"/></EmbeddedFont></Font></Fonts>" +
                 SpaceXml(6, "Type=\"GRAY\" " + kSpace8)),
         6, {"1052#5 1023:Font 1010:Font", "1052#5 1023:Font", "1052#5 1023:Font", "1052#5 1023:Font",
             "1052#5 1023:Font", "1052#5 1023:Font deprecated x16"}},
    };
    // The last row also shows how far a failure reaches: font 5 is lost, and in 1.0 its collection
    // reports a missing font too, yet colour space 6 of the same part must still be found.
    for (const ResourceGate& c : cases) {
        for (size_t v = 0; v < kResourceVersionCount; ++v) {
            // A new document for each pair keeps the log to the entries of one load; a shared one
            // would mix the codes of several sets.
            TestDocument test(kResourceVersions[v], c.Subset);
            auto resource = LoadResource(test, c.Xml);
            // The set is printed in hexadecimal, so the last one shows as ffff in a failure
            // message.
            EXPECT_EQ(c.Expected[v], ResourceSummary(test)) << c.Name << " in set " << std::hex << kResourceVersions[v];
            // A 0 means that nothing is looked up, not that the unit must be missing. The row
            // whose colour space is dropped is therefore checked by its codes alone.
            if (c.Kept != 0) {
                EXPECT_NE(nullptr, resource->LookupUnit(c.Kept, 0)) << c.Name;
            }
        }
    }
    // The version 1.0 part dropped its collection with the cluster; the
    // cluster is not found, and 1.1 keeps both.
    TestDocument old(kXPLVersion1_0);
    auto dropped = LoadResource(old, cases[0].Xml);
    EXPECT_EQ(nullptr, dropped->LookupUnit(1, 0));
    EXPECT_EQ(0u, dropped->GetCount());
    TestDocument newer(kXPLVersion1_1);
    // The loaded resource is a temporary that lives until the comparison is done, so the unit
    // found in it must not be kept beyond this statement.
    EXPECT_NE(nullptr, LoadResource(newer, cases[0].Xml)->LookupUnit(1, kXPLUnitEmbeddedFontCluster));
}

// ---- Units read in version 1.3 ---------------------------------------------------

struct LoadedResource {
    // Members are destroyed in reverse order, so the resource goes before the document it was read
    // with. Moving Test below Resource would turn that round, and would also leave Test unbuilt
    // when the other members are set up.
    TestDocument Test{kXPLVersion1_3};
    std::unique_ptr<CXPLSingleResource> Resource;
    std::vector<int64_t> Codes;

    explicit LoadedResource(const std::string& collections, int32_t version = kXPLVersion1_3) : Test(version)
    {
        Resource = LoadResource(Test, ResWith(collections, "."));
        // Codes is a snapshot of the load. What is recorded later, as by a check called by hand,
        // has to be taken from Test again.
        Codes = Test.TakeCodes();
    }
    template <typename T>
    T* Unit(int64_t id) const
    {
        // Null means either that no unit has the ID or that the unit is of another type, since the
        // lookup takes any kind and the cast then tests the type.
        return dynamic_cast<T*>(Resource->LookupUnit(id, 0));
    }
};

std::string TextsXml(const std::string& codes, const std::string& attributes = "")
{
    // The attributes are put straight behind the closing quote of Size, so a caller has to begin
    // them with a space. The text has ID 2 and names font 1, which stands in the same part.
    return "<Fonts><Font ID=\"1\" FontName=\"F\"/></Fonts><Texts><Text ID=\"2\" Font=\"1\" Size=\"10\"" + attributes +
           ">" + codes + "</Text></Texts>";
}

TEST(ResourceParts, TextCodesJoinTheirItemsAndKernings)
{
    // After the C++ escapes the second code reads x, two backslashes, y, one backslash and 0041.
    // The doubled backslash gives one, and 0041 is taken as hexadecimal, the letter A, so four
    // characters remain.
    LoadedResource kerned(TextsXml("<TextCode x=\"3\" y=\"4\">ab<Kerning>-20</Kerning>c</TextCode>"
                                   "<TextCode><Kerning>-5</Kerning>x\\\\y\\0041</TextCode>"),
                  kXPLVersion1_2);
    EXPECT_EQ((std::vector<int64_t>{}), kerned.Codes);
    auto* text = kerned.Unit<CXPLText>(2);
    ASSERT_NE(nullptr, text);
    ASSERT_EQ(2u, text->TextCodeCount);
    const XPL_TEXTCODE* first = text->TextCodes;
    EXPECT_EQ("abc", druxtest::Text(first->Text));
    ASSERT_NE(nullptr, first->Kernings);
    ASSERT_EQ(1u, first->Kernings->size());
    // The position counts the characters before the kerning: a and b come first, so it is 2, and
    // the c after it is joined to the same text.
    EXPECT_EQ(2, (*first->Kernings)[0].Position);
    EXPECT_EQ(-20, (*first->Kernings)[0].Value);
    EXPECT_EQ(nullptr, first->Content);
    // The second code starts where the first did, drops its leading
    // kerning and resolves its escapes.
    const XPL_TEXTCODE* second = first->Next;
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(3, second->x);
    EXPECT_EQ(4, second->y);
    EXPECT_EQ("x\\yA", druxtest::Text(second->Text));
    EXPECT_EQ(nullptr, second->Kernings);
    // The text points to the very font object that the resource finds under ID 1, not to a copy of
    // it.
    EXPECT_EQ(static_cast<CXPLBaseUnit*>(text->Font), kerned.Resource->LookupUnit(1, kXPLUnitFont));

    // Before 1.2 a text code has no child elements: a kerning is skipped
    // with its value, and, as an element that allows no children refuses
    // one, without a diagnostic.
    LoadedResource old(TextsXml("<TextCode>a<Kerning>-20</Kerning>b</TextCode>"), kXPLVersion1_1);
    EXPECT_EQ((std::vector<int64_t>{}), old.Codes);
    auto* oldText = old.Unit<CXPLText>(2);
    ASSERT_NE(nullptr, oldText);
    EXPECT_EQ("ab", druxtest::Text(oldText->TextCodes->Text));
    EXPECT_EQ(nullptr, oldText->TextCodes->Kernings);
}

TEST(ResourceParts, TextUnitsCorrectWhatTheyCannotUse)
{
    // None of these faults costs the unit itself: the text is found in each row, with a usable
    // value in place of the bad one. A direction of 45 becomes 0 without a code, while the missing
    // font gives 1030 and the size of -3 gives 1032 and becomes 0.
    struct {
        const char* name;
        std::string xml;
        std::vector<int64_t> codes;
        int32_t readDirection;
        double size;
    } const cases[] = {
        {"a reading direction of 45", TextsXml("<TextCode>a</TextCode>", " ReadDirection=\"45\""), {}, 0, 10},
        {"a reading direction of 90", TextsXml("<TextCode>a</TextCode>", " ReadDirection=\"90\""), {}, 90, 10},
        {"a missing font", "<Texts><Text ID=\"2\" Font=\"7\" Size=\"-3\"><TextCode>a</TextCode></Text></Texts>",
         {1030, 1032}, 0, 0},
        // The glyphs of a cluster are bounded by the IDs it gives: a count
        // beyond them is an inconsistent transform.
        {"a glyph transform counting glyphs it does not give",
         TextsXml("<CGTransform CodePosition=\"0\" GlyphCount=\"100000\"><Glyphs>[5]</Glyphs></CGTransform>"
                  "<TextCode>ab</TextCode>"),
         {1031}, 0, 10},
        {"a glyph transform counting the glyphs it gives",
         TextsXml("<CGTransform CodePosition=\"0\" GlyphCount=\"2\"><Glyphs>[5 6]</Glyphs></CGTransform>"
                  "<TextCode>ab</TextCode>"),
         {}, 0, 10},
    };
    for (const auto& c : cases) {
        LoadedResource loaded(c.xml);
        EXPECT_EQ(c.codes, loaded.Codes) << c.name;
        auto* text = loaded.Unit<CXPLText>(2);
        // A failed assertion leaves the whole test, so the rows after it are not run; the failed
        // expectations around it let the loop go on.
        ASSERT_NE(nullptr, text) << c.name;
        EXPECT_EQ(c.readDirection, text->ReadDirection) << c.name;
        EXPECT_EQ(c.size, text->Size) << c.name;
    }
}

TEST(ResourceParts, PathsNeedAStartAndImagesTheirData)
{
    // Each row uses ID 2, so one lookup serves them all. A code of the unit's own check comes
    // first, and 1023 follows when that check costs the unit: a width of -1 gives 1123 and 1023,
    // while a unit width of 0 gives 1124 alone and the image stays.
    struct {
        const char* name;
        std::string xml;
        std::vector<int64_t> codes;
        bool kept;
    } const cases[] = {
        {"a path from a start", "<Paths><Path ID=\"2\"><Start>0 0</Start><Line>1 1</Line></Path></Paths>", {}, true},
        {"a path from a line", "<Paths><Path ID=\"2\"><Line>1 1</Line></Path></Paths>", {1061, 1023}, false},
        {"an image of width -1",
         "<Images><Image ID=\"2\" Width=\"-1\"><Data><ImageFile>a.png</ImageFile></Data></Image></Images>",
         {1123, 1023}, false},
        {"an image without data", "<Images><Image ID=\"2\"><Data/></Image></Images>", {1122, 1023}, false},
        {"an image in a missing cluster",
         "<Images><Image ID=\"2\"><Data><ImageFileEx BaseRef=\"9\" Index=\"0\" ColorSpace=\"1\"/></Data></Image>"
         "</Images>",
         {1122, 1023}, false},
        {"an image of unit width 0",
         "<Images><Image ID=\"2\" UnitWidth=\"0\"><Data><ImageFile>a.png</ImageFile></Data></Image></Images>",
         {1124}, true},
    };
    for (const auto& c : cases) {
        LoadedResource loaded(c.xml);
        EXPECT_EQ(c.codes, loaded.Codes) << c.name;
        EXPECT_EQ(c.kept, loaded.Resource->LookupUnit(2, 0) != nullptr) << c.name;
    }
    LoadedResource image("<Images><Image ID=\"2\" UnitWidth=\"0\"><Data><ImageFile>a.png</ImageFile></Data></Image></Images>");
    auto* unit = image.Unit<CXPLImage>(2);
    ASSERT_NE(nullptr, unit);
    // The given width of 0 is replaced by 1, and the height, which the XML does not name, reads as
    // 1 as well.
    EXPECT_EQ(1.0, unit->UnitWidth);
    EXPECT_EQ(1.0, unit->UnitHeight);
    // The type of the data object tells which form was read: this one for an ImageFile,
    // CXPLTinyImageData for an ImageFileEx.
    auto* file = dynamic_cast<CXPLImageFileData*>(unit->Data.Data);
    ASSERT_NE(nullptr, file);
    EXPECT_EQ("/Doc_1/a.png", druxtest::Text(file->File.GetPath()));

    // Both data forms: the one read last stays, the first is freed.
    LoadedResource both("<ColorSpaces><ColorSpace ID=\"1\" Type=\"RGB\" BitsPerComponent=\"8\"/></ColorSpaces>"
                        "<Images><ImageFileCluster ID=\"3\" BaseLoc=\"c.dat\"/><Image ID=\"2\"><Data>"
                        "<ImageFile>a.png</ImageFile><ImageFileEx BaseRef=\"3\" Index=\"4\" ColorSpace=\"1\"/>"
                        "</Data></Image></Images>");
    EXPECT_EQ((std::vector<int64_t>{}), both.Codes);
    auto* tiny = dynamic_cast<CXPLTinyImageData*>(both.Unit<CXPLImage>(2)->Data.Data);
    ASSERT_NE(nullptr, tiny);
    EXPECT_EQ(4, tiny->Index);
    // The BaseRef of 3 has been resolved to the cluster unit itself, so the image data and the
    // resource share one object.
    EXPECT_EQ(both.Resource->LookupUnit(3, 0), tiny->Cluster);
}

std::string Stop(double position)
{
    // The position is written with six decimals, so 0.2 becomes 0.200000. That still reads back as
    // the same double, which the exact comparison of the positions relies on.
    return "<SamplePoint Position=\"" + std::to_string(position) + "\"><Color Value=\"0 0 0\"/></SamplePoint>";
}

std::string Ellipse(int n)
{
    std::string out;
    // The ellipses are all alike because the shading test varies only how many there are: one is
    // too few, two are accepted and three are one too many.
    for (int i = 0; i < n; ++i)
        out += "<Ellipse Center=\"0 0\" Radius=\"1\"><Color Value=\"1 2 3\"/></Ellipse>";
    return out;
}

TEST(ResourceParts, ShadingsCheckTheirDataAndTheirFunction)
{
    // This is put before every row, so the reference to colour space 1 resolves. The row with the
    // missing space names 5 instead, and its 1070 can come from nothing else.
    const std::string space = "<ColorSpaces><ColorSpace ID=\"1\" Type=\"RGB\" BitsPerComponent=\"8\"/></ColorSpaces>";
    const std::string function =
        "<Functions><Function ID=\"8\" Name=\"f\"><InOutArgs>[a b]</InOutArgs><Expression>[set b a]</Expression>"
        "</Function></Functions>";
    // Only too few ellipses cost the shading. A surplus ellipse, an unknown colour space and a
    // function that does not fit each leave one code and the unit is still found.
    struct {
        const char* name;
        std::string xml;
        std::vector<int64_t> codes;
        bool kept;
    } const cases[] = {
        {"one ellipse", "<Shadings><RadialShd ID=\"2\"><ColorSpace>1</ColorSpace>" + Ellipse(1) + "</RadialShd></Shadings>",
         {1071, 1023}, false},
        {"three ellipses", "<Shadings><RadialShd ID=\"2\"><ColorSpace>1</ColorSpace>" + Ellipse(3) + "</RadialShd></Shadings>",
         {1072}, true},
        {"a missing colour space",
         "<Shadings><RadialShd ID=\"2\"><ColorSpace>5</ColorSpace>" + Ellipse(2) + "</RadialShd></Shadings>",
         {1070}, true},
        {"a function of the wrong arity",
         function + "<Shadings><RadialShd ID=\"2\"><ColorSpace>1</ColorSpace><Function>8</Function>" + Ellipse(2) +
             "</RadialShd></Shadings>",
         {1074}, true},
    };
    for (const auto& c : cases) {
        LoadedResource loaded(space + c.xml);
        EXPECT_EQ(c.codes, loaded.Codes) << c.name;
        EXPECT_EQ(c.kept, loaded.Resource->LookupUnit(2, 0) != nullptr) << c.name;
    }

    // The three stops break two rules. The second, at 0.1, lies before the first and is raised to
    // 0.2, and the third, at 1.5, is cut to 1. Both corrections together are expected to leave a
    // single 1075.
    LoadedResource stops(space + "<Shadings><AxialShd ID=\"2\" StartPoint=\"0 0\" EndPoint=\"1 1\"><ColorSpace>1</ColorSpace>"
                         "<StartColor Value=\"1 2 3\"/><EndColor Value=\"4 5 6\"/>" +
                 Stop(0.2) + Stop(0.1) + Stop(1.5) + "</AxialShd></Shadings>");
    EXPECT_EQ((std::vector<int64_t>{1075}), stops.Codes);
    auto* axial = stops.Unit<CXPLAxialShd>(2);
    ASSERT_NE(nullptr, axial);
    ASSERT_NE(nullptr, axial->SamplePoints);
    std::vector<double> positions;
    for (const __XPL_SAMPLEPOINT* stop : *axial->SamplePoints) {
        positions.push_back(stop->Position);
        // The stops stay in the list without a colour, so code that walks them has to expect a
        // null here, as it does for the start and end colours below.
        EXPECT_EQ(nullptr, stop->Color);
    }
    EXPECT_EQ((std::vector<double>{0.2, 0.2, 1.0}), positions);
    EXPECT_EQ(nullptr, axial->StartColor);
    EXPECT_EQ(nullptr, axial->EndColor);
}

std::string TableXml(const std::string& grid, const std::string& rows)
{
    // GridV counts the columns and GridH the rows. The grid text holds both attributes, so a row
    // of the test can put any size against the same table rows.
    return "<Tables><Table ID=\"2\" Width=\"10\" Height=\"10\" " + grid + "><Content/>" + rows +
           "</Table></Tables>";
}

std::string Cell(int column, const std::string& span = "")
{
    // Without a span the Spans element is left out altogether, so the cell is read with no span
    // given rather than with an empty one.
    const std::string spans = span.empty() ? "" : "<Spans><Span " + span + "/></Spans>";
    return "<Cell StartGridV=\"" + std::to_string(column) + "\">" + spans + "<Content/></Cell>";
}

TEST(ResourceParts, TablesAreCheckedAgainstABoundedGrid)
{
    // This row fills three columns: the first cell covers 0 and 1, and the second starts at 2.
    // Columns and rows count from 0.
    const std::string row0 = "<Row StartGridH=\"0\">" + Cell(0, "Width=\"2\" Height=\"1\"") + Cell(2) + "</Row>";
    // A bad grid gives 1201 and a row or cell outside a good one gives 1202. The misses are by
    // one: in a grid of 3 by 2 the last row is 1 and the last column 2, so a row at 2, a row of
    // height 3 from 0 and a cell at 3 all fail. The grid of 100000 by 100000 has 10,000,000,000
    // cells, more than 32 bits can count, so a bound tested on a 32-bit product would see a much
    // smaller number.
    struct {
        const char* name;
        std::string xml;
        std::vector<int64_t> codes;
        bool kept;
    } const cases[] = {
        {"a grid of 3 by 2", TableXml("GridV=\"3\" GridH=\"2\"", row0), {}, true},
        {"a grid of 100000 by 100000", TableXml("GridV=\"100000\" GridH=\"100000\"", row0), {1201, 1023}, false},
        {"a grid of 0 columns", TableXml("GridV=\"0\" GridH=\"2\"", row0), {1201, 1023}, false},
        // Spans size nothing: cells that say they cover far more than the
        // grid are read as they are.
        {"cells spanning far more than the grid",
         TableXml("GridV=\"1024\" GridH=\"1024\"",
                  "<Row StartGridH=\"0\" MaxHeight=\"1024\">" + Cell(0, "Width=\"100000\" Height=\"100000\"") +
                      Cell(0, "Width=\"100000\" Height=\"100000\"") + "</Row>"),
         {}, true},
        {"a row below the grid", TableXml("GridV=\"3\" GridH=\"2\"", "<Row StartGridH=\"2\">" + Cell(0) + "</Row>"),
         {1202, 1023}, false},
        {"a row taller than the grid",
         TableXml("GridV=\"3\" GridH=\"2\"", "<Row StartGridH=\"0\" MaxHeight=\"3\">" + Cell(0) + "</Row>"),
         {1202, 1023}, false},
        {"a cell right of the grid",
         TableXml("GridV=\"3\" GridH=\"2\"", "<Row StartGridH=\"0\">" + Cell(3) + "</Row>"), {1202, 1023}, false},
    };
    for (const auto& c : cases) {
        // Version 1.2 is chosen because it reads tables without a notice. With the default of 1.3
        // every row would also record 1006 for the Tables element.
        LoadedResource loaded(c.xml, kXPLVersion1_2);
        EXPECT_EQ(c.codes, loaded.Codes) << c.name;
        EXPECT_EQ(c.kept, loaded.Resource->LookupUnit(2, 0) != nullptr) << c.name;
    }
}

std::string ControlsXml(const std::string& controls)
{
    return "<Controls>" + controls + "</Controls>";
}

// Every control in these cases except the one that tests the caption itself uses this empty
// caption, so the codes come from the part that a row changes.
const std::string kCaption = "<Caption/>";

TEST(ResourceParts, FormControlsAreCheckedAndRadiosBelongToTheirGroup)
{
    LoadedResource group(ControlsXml("<RadioGroup ID=\"2\" Width=\"5\" Height=\"5\" Binding=\"b\">" + kCaption +
                                     "<Radio ID=\"3\" Width=\"1\" Height=\"1\" UIBoundary=\"0 0 1 1\" Pos=\"0 0\" Value=\"x\">" +
                                     kCaption + "</Radio><Radio ID=\"4\" Width=\"1\" Height=\"1\" UIBoundary=\"0 0 1 1\" "
                                        "Pos=\"0 0\" Value=\"y\">" +
                             kCaption + "</Radio></RadioGroup>"));
    EXPECT_EQ((std::vector<int64_t>{}), group.Codes);
    auto* radios = group.Unit<CXPLRadioGroup>(2);
    ASSERT_NE(nullptr, radios);
    ASSERT_NE(nullptr, radios->Radios);
    ASSERT_EQ(2u, radios->Radios->size());
    EXPECT_EQ(3, (*radios->Radios)[0]->ID);
    // A radio is reached through its group alone: looking up ID 3 in the resource finds nothing,
    // and the count below is 1 for the group, not 3.
    EXPECT_EQ(nullptr, group.Resource->LookupUnit(3, 0));
    EXPECT_EQ(1u, group.Resource->GetCount());

    // A dropped control does not always record 1023. That code follows a failed end check, as with
    // 1165 for a width of 0. A radio without its Value stops earlier with 1009, and the group that
    // then has no radio with 1010, so the kept column has to be checked apart from the codes.
    struct {
        const char* name;
        std::string xml;
        std::vector<int64_t> codes;
        bool kept;
    } const cases[] = {
        {"a button with a second border",
         "<Button ID=\"2\" Width=\"5\" Height=\"5\">" + kCaption + "<UIBorder/></Button>", {1003}, true},
        {"a button of width 0", "<Button ID=\"2\" Width=\"0\" Height=\"5\">" + kCaption + "</Button>", {1165, 1023},
         false},
        {"a check box with an empty binding",
         "<CheckBox ID=\"2\" Width=\"5\" Height=\"5\" Binding=\"\" UIBoundary=\"0 0 1 1\">" + kCaption + "</CheckBox>",
         {1164, 1023}, false},
        // The failed radio leaves the group without its required radio.
        {"a group whose only radio fails",
         "<RadioGroup ID=\"2\" Width=\"5\" Height=\"5\" Binding=\"b\">" + kCaption +
             "<Radio ID=\"3\" Width=\"1\" Height=\"1\" UIBoundary=\"0 0 1 1\" Pos=\"0 0\">" + kCaption +
             "</Radio></RadioGroup>",
         {1009, 1010}, false},
        // A group without a radio misses its required element: the group's
        // own check (1161) never runs, as end checks run only after the
        // required nodes were found.
        {"a group without radios",
         "<RadioGroup ID=\"2\" Width=\"5\" Height=\"5\" Binding=\"b\">" + kCaption + "</RadioGroup>", {1010},
         false},
        {"a caption naming no text",
         "<Button ID=\"2\" Width=\"5\" Height=\"5\"><Caption><TextObj ID=\"6\" BaseRef=\"40\"/></Caption></Button>",
         {1160}, true},
    };
    for (const auto& c : cases) {
        LoadedResource loaded(ControlsXml(c.xml));
        EXPECT_EQ(c.codes, loaded.Codes) << c.name;
        EXPECT_EQ(c.kept, loaded.Resource->LookupUnit(2, 0) != nullptr) << c.name;
    }

    LoadedResource list(ControlsXml("<DropdownList ID=\"2\" Width=\"5\" Height=\"5\" Binding=\"b\" UIBoundary=\"0 0 1 1\">" +
                                    kCaption + "<Items ItemHeight=\"2\"><Item ItemText=\"a\" ItemValue=\"v\"/>"
                                       "<Item ItemText=\"b\"/></Items></DropdownList>"
                                       "<CheckBox ID=\"3\" Width=\"5\" Height=\"5\" Binding=\"c\" UIBoundary=\"0 0 1 1\" "
                                       "OnValue=\"Yes\">" +
                            kCaption + "</CheckBox>"));
    EXPECT_EQ((std::vector<int64_t>{}), list.Codes);
    auto* dropdown = list.Unit<CXPLDropdownList>(2);
    ASSERT_NE(nullptr, dropdown);
    EXPECT_EQ("v", druxtest::Text((*dropdown->Items->Items)[0]->ItemValue));
    // The second item gives no ItemValue and still gets a value, while the first keeps the one it
    // names.
    EXPECT_EQ("2", druxtest::Text((*dropdown->Items->Items)[1]->ItemValue));
    auto* check = list.Unit<CXPLCheckBox>(3);
    ASSERT_NE(nullptr, check);
    EXPECT_EQ("Yes", druxtest::Text(check->OnValue));
    // The unnamed OffValue reads as False even though OnValue was given, so the two are filled in
    // independently.
    EXPECT_EQ("False", druxtest::Text(check->OffValue));

    // Version 1.0 does not know the Controls element and refuses it as a whole with one 1003. The
    // resource is not kept, as only the log of the document is asked.
    TestDocument old(kXPLVersion1_0);
    LoadResource(old, ResWith(ControlsXml("")));
    EXPECT_EQ((std::vector<int64_t>{1003}), old.TakeCodes());

    // A group that ends without radios (one made without the reader) fails
    // on its own check.
    CXPLRadioGroup empty;
    // The owner ties the group to the document of the earlier load, which is why its code turns up
    // in that document's log below. The size and the binding are set so that the missing radios
    // are all that is left to fail.
    empty.SetOwner(group.Test.Document.get());
    empty.ID = 9;
    empty.Width = empty.Height = 1;
    empty.Binding = L"b";
    CXPLBaseUnitCollection collection;
    collection.SetResource(group.Resource.get());
    // The check both returns its code and records it, so the two expectations cover separate
    // results.
    EXPECT_EQ(1161, empty.CompleteLoad(&collection));
    EXPECT_EQ((std::vector<int64_t>{1161}), group.Test.TakeCodes());
}

// ---- Composite units: masks and functions ------------------------------------

std::string MaskedXml(const std::string& inside, const std::string& size = "Width=\"4.2\" Height=\"3\"")
{
    // The width of 4.2 is no whole number on purpose: an alpha array that takes its size from the
    // unit must round it up to 5, while the height of 3 stays 3. Image 4 is the one that a mask
    // can name, and the composite unit is 7.
    return "<Images><Image ID=\"4\" Width=\"2\" Height=\"2\"><Data><ImageFile>m.png</ImageFile></Data></Image>"
           "</Images><CompositeGraphicUnits><CompositeGraphicUnit ID=\"7\" " +
           size + ">" + inside + "<Content/></CompositeGraphicUnit></CompositeGraphicUnits>";
}

std::string Alpha(const std::string& attributes)
{
    return "<AlphaArray " + attributes + "/>";
}

TEST(ResourceParts, CompositeMasksNeedAnImageOrAUsableAlphaArray)
{
    // The outcomes separate losing the mask from losing the unit. With kNoMask the unit is found
    // and its Mask is null; with kDropped the unit itself is gone.
    enum Outcome { kImage, kNoMask, kAlpha, kDropped };
    // The width and height are compared only for kAlpha, so the other rows may leave them at 0.
    // Versions matter for an alpha array without a size: 1.1 takes the size of the unit, while 1.2
    // records 1009 and drops the mask but not the unit. A unit of width 1e300 cannot lend its
    // size, as no 32-bit width holds it, and gives 1111.
    struct {
        const char* name;
        int32_t version;
        std::string xml;
        std::vector<int64_t> codes;
        Outcome outcome;
        uint32_t width = 0;
        uint32_t height = 0;
    } const cases[] = {
        {"an image unit wins over the alpha array", kXPLVersion1_3,
         MaskedXml("<Mask><Image>4</Image>" + Alpha("Width=\"1\" Height=\"1\" BitsPerChannel=\"8\" Data=\"a.dat\"") +
                   "</Mask>"),
         {}, kImage},
        {"an ID that names no image and no alpha array", kXPLVersion1_3, MaskedXml("<Mask><Image>9</Image></Mask>"),
         {}, kNoMask},
        {"an ID of a unit that is no image falls to the alpha array", kXPLVersion1_3,
         SpaceXml(1) + MaskedXml("<Mask><Image>1</Image>" + Alpha("Width=\"2\" Height=\"1\" BitsPerChannel=\"1\" Data=\"a.dat\"") +
                   "</Mask>"),
         {}, kAlpha, 2, 1},
        {"an empty mask", kXPLVersion1_3, MaskedXml("<Mask/>"), {}, kNoMask},
        {"an alpha array of 32 bits", kXPLVersion1_3,
         MaskedXml("<Mask>" + Alpha("Width=\"3\" Height=\"2\" BitsPerChannel=\"32\" Data=\"a.dat\"") + "</Mask>"), {},
         kAlpha, 3, 2},
        {"an alpha array of 3 bits", kXPLVersion1_3,
         MaskedXml("<Mask>" + Alpha("Width=\"3\" Height=\"2\" BitsPerChannel=\"3\" Data=\"a.dat\"") + "</Mask>"),
         {1111, 1023}, kDropped},
        {"an alpha array without a data path", kXPLVersion1_3,
         MaskedXml("<Mask>" + Alpha("Width=\"3\" Height=\"2\" BitsPerChannel=\"8\" Data=\"\"") + "</Mask>"),
         {1111, 1023}, kDropped},
        {"an alpha array without size takes the unit's, rounded up", kXPLVersion1_1,
         MaskedXml("<Mask>" + Alpha("BitsPerChannel=\"8\" Data=\"a.dat\"") + "</Mask>"), {}, kAlpha, 5, 3},
        {"an alpha array of width 0 takes only the unit's width", kXPLVersion1_2,
         MaskedXml("<Mask>" + Alpha("Width=\"0\" Height=\"9\" BitsPerChannel=\"8\" Data=\"a.dat\"") + "</Mask>"), {},
         kAlpha, 5, 9},
        {"from 1.2 an alpha array needs its size", kXPLVersion1_2,
         MaskedXml("<Mask>" + Alpha("Height=\"9\" BitsPerChannel=\"8\" Data=\"a.dat\"") + "</Mask>"), {1009},
         kNoMask},
        {"a unit too wide to size its alpha array", kXPLVersion1_1,
         MaskedXml("<Mask>" + Alpha("BitsPerChannel=\"8\" Data=\"a.dat\"") + "</Mask>", "Width=\"1e300\" Height=\"3\""),
         {1111, 1023}, kDropped},
    };
    for (const auto& c : cases) {
        // The trace adds the name of the row to each failure in this pass, so the expectations
        // below need not repeat it.
        SCOPED_TRACE(c.name);
        LoadedResource loaded(c.xml, c.version);
        EXPECT_EQ(c.codes, loaded.Codes);
        auto* unit = loaded.Unit<CXPLCompositeGraphicUnit>(7);
        if (c.outcome == kDropped) {
            EXPECT_EQ(nullptr, unit);
            continue;
        }
        ASSERT_NE(nullptr, unit);
        if (c.outcome == kNoMask) {
            EXPECT_EQ(nullptr, unit->Mask);
            continue;
        }
        ASSERT_NE(nullptr, unit->Mask);
        std::vector<CUnicodeString> paths;
        // The unit lists the file of its alpha array and nothing for a mask image, so the list is
        // empty for kImage and holds exactly one path for kAlpha.
        unit->CollectPartPaths(paths);
        if (c.outcome == kImage) {
            EXPECT_EQ(loaded.Resource->LookupUnit(4, 0), unit->Mask->MaskImage);
            EXPECT_EQ(nullptr, unit->Mask->AlphaArray);
            EXPECT_TRUE(paths.empty());
            continue;
        }
        EXPECT_EQ(nullptr, unit->Mask->MaskImage);
        const __XPL_ALPHAARRAY* alpha = unit->Mask->AlphaArray;
        ASSERT_NE(nullptr, alpha);
        EXPECT_EQ(c.width, alpha->Width);
        EXPECT_EQ(c.height, alpha->Height);
        EXPECT_EQ("/Doc_1/a.dat", druxtest::Text(alpha->Data.GetPath()));
        ASSERT_EQ(1u, paths.size());
        EXPECT_EQ("/Doc_1/a.dat", druxtest::Text(paths[0]));
    }
}

TEST(ResourceParts, CompositeFunctionsMustHaveCompiled)
{
    // Function 2 squares its argument. Function 3 gives mul a single operand and fails to compile,
    // and as both stand in every load, 3085 is expected in each row, even in the one that uses
    // function 2.
    const std::string functions =
        "<Functions><Function ID=\"2\" Name=\"ok\"><InOutArgs>[v]</InOutArgs><Expression>[set v [mul v v]]"
        "</Expression></Function><Function ID=\"3\" Name=\"bad\"><InOutArgs>[v]</InOutArgs><Expression>[mul v]"
        "</Expression></Function></Functions>";
    // A function that cannot be used adds 1112 and leaves the pointer null, but the composite unit
    // is kept, so code that uses the unit must allow for a null Function.
    struct {
        const char* name;
        int64_t function;
        std::vector<int64_t> codes;
        bool bound;
    } const cases[] = {
        {"a compiled function", 2, {3085}, true},
        {"a function that failed to compile", 3, {3085, 1112}, false},
        {"a missing function", 9, {3085, 1112}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoadedResource loaded(functions + MaskedXml("<Function>" + std::to_string(c.function) + "</Function>"));
        // 3085 is the failed function's own notice.
        EXPECT_EQ(c.codes, loaded.Codes);
        auto* unit = loaded.Unit<CXPLCompositeGraphicUnit>(7);
        ASSERT_NE(nullptr, unit);
        EXPECT_EQ(c.bound ? loaded.Resource->LookupUnit(c.function, 0) : nullptr, static_cast<CXPLBaseUnit*>(unit->Function));
    }
}

TEST(ResourceParts, PathsKeepTheirFillRule)
{
    // Two squares wound the same way, one inside the other: the inner one
    // is a hole only under the even-odd rule.
    const std::string nested = "<AbbreviatedData>S 0 0 L 40 0 L 40 40 L 0 40 C S 10 10 L 30 10 L 30 30 L 10 30 C"
                               "</AbbreviatedData>";
    // A path without a rule gets the same value as one that names NonZero. The rule text begins
    // with a space because it follows the closing quote of Stroke.
    struct {
        const char* name;
        std::string rule;
        int32_t kept;
        bool centreHit;
    } const cases[] = {
        {"no rule", "", 1, true},
        {"non-zero winding", " Rule=\"NonZero\"", 1, true},
        {"even-odd", " Rule=\"Even-Odd\"", 2, false},
    };
    // The hit tests need an output system, and one serves all rows. The pointer owns it until the
    // test ends.
    std::unique_ptr<ICPKOutputSystem> output(CreateSkiaOutputSystem());
    ASSERT_NE(nullptr, output);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // With the stroke off, only the filled area can answer the hit tests, so the result
        // depends on the fill rule alone.
        LoadedResource loaded("<Paths><Path ID=\"2\" Fill=\"true\" Stroke=\"false\"" + c.rule + ">" + nested +
                              "</Path></Paths>");
        EXPECT_EQ((std::vector<int64_t>{}), loaded.Codes);
        auto* path = loaded.Unit<CXPLPath>(2);
        ASSERT_NE(nullptr, path);
        EXPECT_EQ(c.kept, static_cast<int32_t>(path->Rule));
        EXPECT_EQ(c.kept, static_cast<int32_t>(path->GetFillRule()));
        // The point 20,20 lies in both squares. They turn the same way, so its winding number is
        // 2, which is not zero and counts as inside, while two is an even number of crossings and
        // counts as outside under even-odd. The point 5,5 lies in the outer square alone and is
        // hit under both rules.
        EXPECT_EQ(c.centreHit, path->HitTest(20, 20, output.get(), nullptr));
        EXPECT_TRUE(path->HitTest(5, 5, output.get(), nullptr));
    }
}

}  // namespace
