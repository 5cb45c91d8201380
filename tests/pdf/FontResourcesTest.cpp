// The kit-wide font resources: the glyph-name tables and the 14 standard
// width tables built from the installed glyph lists and AFM files, glyph-name
// lookups with and without the Adobe Glyph List, and the name hash table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pdf/text/CodeConvert.h"
#include "pdf/text/NameTable.h"
#include "pdf/text/PDFDocEncoding.h"
#include "pdf/text/PDFFontResources.h"
#include "pdf/text/PDFFontTables.h"
#include "pdf/text/PDFToUnicodeMap.h"
#include "pdf/text/TextResourceFile.h"

// The glyph-name counts are constants of the generated tables, while the width counts come from
// tables that the font resources build, so a changed source list and a faulty build both show up
// here.
TEST(FontResourcesTest, TableSizesOfTheInstalledSources)
{
    // The Adobe Glyph List 2.0 has 4,200 single-value names and 81 names of
    // 76 pairs, 4 triples and one quadruple; the dingbats list 201 names, to
    // which the font's "space" is added.
    EXPECT_EQ(kAGLSingleValueCount, 4200u);
    // An assertion, because the tally below runs over this many entries and its three checks add
    // up to the same number: 76 + 4 + 1 = 81. That leaves no entry with another count, so sizes 0
    // and 1 need no check of their own.
    ASSERT_EQ(kAGLSequenceCount, 81u);
    // Indexed directly by an entry's value count, so there are slots for 0 to 4. A list with
    // longer sequences needs a larger array, or the increment writes past its end.
    size_t bySize[5] = {};
    for (size_t i = 0; i < kAGLSequenceCount; ++i)
        ++bySize[kAGLSequences[i].count];
    EXPECT_EQ(bySize[2], 76u);
    EXPECT_EQ(bySize[3], 4u);
    EXPECT_EQ(bySize[4], 1u);
    EXPECT_EQ(kZapfDingbatsValueCount, 202u);
    // The metric-compatible AFM files list the Latin fonts' full glyph sets.
    const struct {
        const char* font;
        size_t count;
    } widths[kStandardFontCount] = {
        {"Courier", 854}, {"Courier-Bold", 854}, {"Courier-BoldOblique", 854},
        {"Courier-Oblique", 854}, {"Helvetica", 854}, {"Helvetica-Bold", 854},
        {"Helvetica-BoldOblique", 854}, {"Helvetica-Oblique", 854}, {"Symbol", 190},
        {"Times-Bold", 854}, {"Times-BoldItalic", 854}, {"Times-Italic", 854},
        {"Times-Roman", 854}, {"ZapfDingbats", 202},
    };
    CPDFFontResources resources;
    for (size_t i = 0; i < kStandardFontCount; ++i) {
        // The index is a position in a fixed order, the font names sorted as in the list above.
        // Inserting or reordering a font shifts the indexes after it, which the name check
        // catches.
        const CBuiltinWidthTable* table = resources.GetBuiltinWidthTable(i);
        ASSERT_NE(table, nullptr);
        EXPECT_STREQ(table->GetFontName(), widths[i].font);
        EXPECT_EQ(table->GetCount(), widths[i].count) << widths[i].font;
    }
    // The first index past the end answers null, so a caller may probe an index without checking
    // it beforehand.
    EXPECT_EQ(resources.GetBuiltinWidthTable(kStandardFontCount), nullptr);
}

// Looks tables up by font name rather than by index and checks a few widths in each kind of font:
// proportional, fixed pitch, symbolic and dingbats.
TEST(FontResourcesTest, StandardWidthsAreThePublishedMetrics)
{
    CPDFFontResources resources;
    const struct {
        const char* font;
        const char* glyph;
        // The lookup reports absence through its return value, not through the width, so -1 exists
        // just in this list and is not a width the table gives back.
        int width;  // -1: absent
    } cases[] = {
        {"Helvetica", "A", 667}, {"Helvetica", "space", 278}, {"Times-Roman", "A", 722},
        {"Times-Roman", "space", 250}, {"Courier", "W", 600}, {"Courier-Bold", "a", 600},
        {"Helvetica-Bold", "A", 722}, {"Times-Italic", "a", 500}, {"Symbol", "alpha", 631},
        {"ZapfDingbats", "a1", 974}, {"ZapfDingbats", "a9", 577}, {"Helvetica", "a1", -1},
        {"Helvetica", ".notdef", -1}, {"Helvetica", "", -1},
    };
    for (const auto& c : cases) {
        const CBuiltinWidthTable* table = resources.FindBuiltinWidthTable(c.font);
        ASSERT_NE(table, nullptr) << c.font;
        uint16_t width = 0;
        // A glyph can be absent because it belongs to another font ("a1" is a dingbat, not a
        // Helvetica glyph), because it is ".notdef", or because the name is empty. These cases
        // must answer false, not a width of 0.
        const bool found = table->Lookup(c.glyph, width);
        EXPECT_EQ(found, c.width >= 0) << c.font << " " << c.glyph;
        if (found) {
            EXPECT_EQ(width, c.width) << c.font << " " << c.glyph;
        }
    }
    // The name has to be one of the standard ones. A font that is commonly replaced by Helvetica
    // is not matched here, so such a substitution has to happen before this call.
    EXPECT_EQ(resources.FindBuiltinWidthTable("Arial"), nullptr);
}

// The flag chooses the list and the two are not merged: "a9" is found without the AGL and missing
// with it, and "A" the other way round. "space" is in the dingbats list because it is added to it.
TEST(FontResourcesTest, GlyphNamesToUnicode)
{
    CPDFFontResources resources;
    const struct {
        const char* name;
        bool useAGL;
        std::vector<uint32_t> values;
    } cases[] = {
        {"a9", false, {0x2720}},
        {"a9", true, {}},
        {"space", false, {0x20}},
        {"A", false, {}},
        {"A", true, {0x41}},
        {"dalethatafpatah", true, {0x05D3, 0x05B2}},
        {"lamedholamdageshhebrew", true, {0x05DC, 0x05B9, 0x05BC}},
        {"lamedholamdagesh", true, {0x05DC, 0x05B9, 0x05BC}},
        {"Euro", true, {0x20AC}},
        {"uni4E00", true, {}},  // computed names belong to the fonts
        {"", true, {}},
    };
    for (const auto& c : cases) {
        // The lookup is not told the size of the buffer, so the caller must provide
        // kMaxGlyphValues entries even for a name expected to give one value.
        uint32_t values[CPDFFontResources::kMaxGlyphValues] = {};
        const int32_t count = resources.LookupGlyphUnicode(c.name, values, c.useAGL);
        // The returned count bounds what is compared. A count of 0 makes an empty vector, which
        // equals the {} of the names that are not found.
        EXPECT_EQ(std::vector<uint32_t>(values, values + count), c.values)
            << c.name << (c.useAGL ? " AGL" : " dingbats");
    }
}

TEST(FontResourcesTest, NameTableGrowsWhenHalfFullAndKeepsTheLastValue)
{
    EXPECT_EQ(HashGlyphName(""), 0u);
    // The hash multiplies by 17 and adds the next byte, starting from 0: "A" gives 65, then "AB"
    // gives 65 * 17 + 66 = 1171. An empty name therefore hashes to 0.
    EXPECT_EQ(HashGlyphName("AB"), 65u * 17u + 66u);
    CNameTable table;
    EXPECT_EQ(table.GetCapacity(), 31u);
    std::vector<std::string> names;
    for (int i = 0; i < 16; ++i)
        names.push_back('g' + std::to_string(i));
    // Values start at 1 because Lookup answers 0 for a missing name. A stored 0 could not be told
    // from absence.
    for (size_t i = 0; i < 15; ++i)
        table.Insert(names[i], static_cast<int32_t>(i + 1));
    EXPECT_EQ(table.GetCapacity(), 31u);
    table.Insert(names[15], 16);  // 15 filled of 31: grows to 63 first
    EXPECT_EQ(table.GetCapacity(), 63u);
    table.Insert("g3", 300);  // a name again: replaced, and counted
    // The fill count goes up with an insertion, not with a new name: 16 different names and one
    // repeat make 17. Repeated names therefore bring the next growth nearer.
    EXPECT_EQ(table.GetFillCount(), 17u);
    // Runs after the growth to 63, so it also shows that entries placed under the old capacity are
    // still found under the new one.
    for (size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(table.Lookup(names[i]), names[i] == "g3" ? 300 : static_cast<int32_t>(i + 1));
    EXPECT_EQ(table.Lookup("g16"), 0);
}

// The kit finds every name of its lists with its values, and names that
// hold a listed one and a byte more not at all.
TEST(FontResourcesTest, EveryListedGlyphNameIsFound)
{
    CPDFFontResources resources;
    uint32_t values[CPDFFontResources::kMaxGlyphValues] = {};
    // Tries the name with one byte more at either end, which catches a comparison that stops at
    // the shorter length or ignores the start. It passes the shared values buffer to the lookup,
    // so call it after the values of the real name have been compared.
    auto absentBeside = [&](const std::string& name, bool useAGL) {
        for (const std::string& other : {name + '\x01', '\x01' + name})
            EXPECT_EQ(resources.LookupGlyphUnicode(other, values, useAGL), 0) << other;
    };
    for (size_t i = 0; i < kAGLSingleValueCount; ++i) {
        const PDFGlyphNameValue& entry = kAGLSingleValues[i];
        ASSERT_EQ(resources.LookupGlyphUnicode(entry.name, values, true), 1) << entry.name;
        ASSERT_EQ(values[0], entry.value) << entry.name;
        absentBeside(entry.name, true);
    }
    for (size_t i = 0; i < kAGLSequenceCount; ++i) {
        const PDFGlyphNameSequence& entry = kAGLSequences[i];
        // The return value is the number of code points, so a name that stands for three
        // characters must answer 3, not 1 for success.
        ASSERT_EQ(resources.LookupGlyphUnicode(entry.name, values, true), static_cast<int32_t>(entry.count))
            << entry.name;
        EXPECT_EQ(std::vector<uint32_t>(values, values + entry.count),
                  std::vector<uint32_t>(entry.values, entry.values + entry.count))
            << entry.name;
        absentBeside(entry.name, true);
    }
    for (size_t i = 0; i < kZapfDingbatsValueCount; ++i) {
        const PDFGlyphNameValue& entry = kZapfDingbatsValues[i];
        // The dingbats list is searched with the flag off. With it on, a name such as "a9" is not
        // found at all.
        ASSERT_EQ(resources.LookupGlyphUnicode(entry.name, values, false), 1) << entry.name;
        ASSERT_EQ(values[0], entry.value) << entry.name;
        absentBeside(entry.name, false);
    }
}

// Reserving must lead to the same capacity as inserting one by one, because the two tables are
// compared at the end of both phases. A change to the growth rule has to be made in Reserve as
// well.
TEST(FontResourcesTest, AReservedNameTableTakesItsFinalSizeAtOnce)
{
    // Counts around the growth points (15 and 16, 47 and 48) and beyond.
    for (const size_t count : {size_t(0), size_t(1), size_t(15), size_t(16), size_t(47), size_t(48), size_t(1000)}) {
        CNameTable grown, reserved;
        reserved.Reserve(count);
        const size_t capacity = reserved.GetCapacity();
        for (size_t i = 0; i < count; ++i) {
            const std::string name = 'n' + std::to_string(i);
            grown.Insert(name, static_cast<int32_t>(i + 1));
            reserved.Insert(name, static_cast<int32_t>(i + 1));
        }
        // Compared with the capacity noted before the insertions: if it differs, the reservation
        // was too small and the table had to grow after all.
        EXPECT_EQ(reserved.GetCapacity(), capacity) << count << " names grew a reserved table";
        EXPECT_EQ(capacity, grown.GetCapacity()) << count;
        for (size_t i = 0; i < count; ++i)
            ASSERT_EQ(reserved.Lookup('n' + std::to_string(i)), static_cast<int32_t>(i + 1)) << count;
        // A reservation on a filled table counts from its fill.
        reserved.Reserve(count);
        // The other table now receives as many new names as were reserved, making 2 * count in
        // total, for example 32 for a count of 16. Had Reserve taken its argument as the total,
        // the reserved table would have stayed at the size for 16.
        for (size_t i = 0; i < count; ++i)
            grown.Insert('m' + std::to_string(i), 1);
        EXPECT_EQ(reserved.GetCapacity(), grown.GetCapacity()) << count;
    }
}

// The bundle's text resources, made at build time from the same installed
// files in two forms, agree with each other and with the published tables.
class BundleTextResourcesTest : public ::testing::Test {
protected:
    // The resources are released after the folder is changed, so that the next use builds them
    // from the bundle and not from what an earlier test loaded.
    void SetUp() override
    {
        m_saved = GetTextResourceFolder();
        SetTextResourceFolder(std::string(LECTRA_RESOURCE_BUNDLE) + "/");
        ReleasePDFFontResources();
    }
    // Releases what was loaded from the bundle and puts the folder back, so later tests do not see
    // resources from a folder they did not choose.
    void TearDown() override
    {
        ReleasePDFFontResources();
        SetTextResourceFolder(m_saved);
    }
    std::string m_saved;
};

TEST_F(BundleTextResourcesTest, CIDToUnicodeFilesAgreeWithTheConvertersCIDTables)
{
    CCodeConvert convert(GetTextResourceFolder());
    const struct {
        const char* collection;
        int32_t codePage;
        uint32_t cid;
        uint32_t unicode;
    } collections[] = {
        {"Adobe-GB1", kCodeConvertGB1CID, 1, 0x20},
        {"Adobe-CNS1", kCodeConvertCNS1CID, 1, 0x20},
    };
    for (const auto& c : collections) {
        CPDFToUnicodeMap* map = GetPDFFontResources()->GetCIDToUnicode(c.collection);
        ASSERT_NE(map, nullptr) << c.collection;
        // Keeps the comparison below from passing on an empty or cut-off map, since the loop runs
        // over the size the map itself reports.
        EXPECT_GT(map->GetSize(), 14000u);
        size_t compared = 0;
        for (uint32_t cid = 0; cid < map->GetSize(); ++cid) {
            uint32_t value = 0;
            const int32_t count = map->MapCode(cid, &value, 1);
            // Starts at 0, the value that stands for "no mapping" in the comparison, so a CID that
            // the converter leaves unwritten still compares correctly.
            uint16_t converted = 0;
            convert.CodeToUnicode(c.codePage, cid, &converted);
            // The converter gives one 16-bit value, while the map can hold none, several or a
            // larger one. Those three cases are expected as 0.
            const uint32_t expected = count == 1 && value <= 0xFFFF ? value : 0;
            if (expected != converted) {
                ADD_FAILURE() << c.collection << " CID " << cid;
                // Stops at the first difference instead of reporting thousands. The count of
                // compared CIDs then falls short of the map's size.
                break;
            }
            ++compared;
        }
        EXPECT_EQ(compared, map->GetSize());
        uint32_t value = 0;
        EXPECT_EQ(map->MapCode(c.cid, &value, 1), 1);
        EXPECT_EQ(value, c.unicode);
        // Gives back the reference obtained from GetCIDToUnicode; the map must not be used after
        // this.
        map->Release();
    }
}

TEST_F(BundleTextResourcesTest, DocumentEncodingTable)
{
    // The cases take in bytes that map to themselves (0x41, 0xE9), bytes that do not (0xA0 is the
    // euro sign, not a no-break space) and undefined ones, which answer 0.
    CPDFDocEncoding table;
    const struct {
        uint32_t byte;
        uint32_t unicode;
    } cases[] = {
        {0x09, 0x09}, {0x18, 0x02D8}, {0x1F, 0x02DC}, {0x41, 0x41}, {0x80, 0x2022},
        {0x8D, 0x201C}, {0x9E, 0x017E}, {0xA0, 0x20AC}, {0xE9, 0xE9}, {0xFF, 0xFF},
        {0x00, 0}, {0x7F, 0}, {0x9F, 0}, {0xAD, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(table.Map(c.byte), c.unicode) << std::hex << c.byte;
}
