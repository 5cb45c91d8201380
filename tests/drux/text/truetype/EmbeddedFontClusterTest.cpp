// The embedded font cluster unit: read from its element and its part, its
// entries and their codes, the renaming of codes, the element written back,
// the part saved, and the move into another document.
#include <gtest/gtest.h>

#include "../FontsTestSupport.h"
#include "SubsetTestSupport.h"
#include "drux/core/XPLIDRemapTable.h"
#include "drux/text/truetype/XPLEmbeddedFontClusterEditor.h"

#include <string>
#include <vector>

namespace {

using namespace fontstest;

// The two constants belong together: the relative BaseLoc of the element is resolved against
// /Doc_0/Res, so "Fonts/Cluster_7.efc" has to come out as this path. A part put under another name
// would not be found by the cluster.
const wchar_t kPart[] = L"/Doc_0/Res/Fonts/Cluster_7.efc";
const char kElement[] = "<Fonts><EmbeddedFontCluster ID='7' BaseLoc='Fonts/Cluster_7.efc'/></Fonts>";

// Three fonts, the second without bytes.
std::vector<ClusterFont> ThreeFonts()
{
    // Font numbers count from 1, so the empty font is number 2. The third font lists its pairs out
    // of order, while the tests expect its codes back ascending, each with its own glyph. Code
    // 0x41 is glyph 3 in the first font and glyph 4 in the third.
    return {
        {"first", {{0x41, 3}, {0x4E00, 4}}},
        {"", {{0x42, 3}}},
        {"third", {{0x45, 7}, {0x43, 3}, {0x44, 5}, {0x41, 4}, {0x42, 6}}},
    };
}

// Asks twice: the call without a buffer gives the number of codes, the second fills a vector of
// that size. The checks are EXPECT because gtest's ASSERT macros return without a value and do not
// compile in a function that returns one.
std::vector<uint32_t> ClusterCodes(CXPLEmbeddedFontCluster* cluster, int32_t number)
{
    uint32_t count = 0;
    EXPECT_EQ(0, cluster->GetCodes(number, nullptr, &count));
    std::vector<uint32_t> codes(count);
    EXPECT_EQ(0, cluster->GetCodes(number, codes.data(), &count));
    return codes;
}

CXPLEmbeddedFontClusterEditor* ClusterEditorOf(CXPLEmbeddedFontCluster* cluster)
{
    // The cast is not checked at run time, so it relies on a cluster's editor being of this type.
    // A null editor stays null.
    return static_cast<CXPLEmbeddedFontClusterEditor*>(cluster->GetEditor());
}

TEST(EmbeddedFontCluster, EntriesAreReadOnFirstUseAndAnUnreadableFontKeepsItsPlace)
{
    FontsDocument doc;
    doc.package.Put(kPart, ClusterFile(ThreeFonts()));
    ASSERT_EQ(0, doc.Parse(kElement));
    CXPLEmbeddedFontCluster* cluster = doc.Cluster(7);
    ASSERT_NE(nullptr, cluster);
    EXPECT_EQ(kPart, Wide(Text(cluster->Location)));
    EXPECT_EQ(kXPLUnitEmbeddedFontCluster, cluster->GetUnitKind());
    // Parsing resolves the location but opens nothing; the first GetEntry below reads the part.
    EXPECT_FALSE(cluster->Loaded);
    EXPECT_EQ(0u, doc.package.Opens.size());

    ASSERT_NE(nullptr, cluster->GetEntry(1));
    EXPECT_EQ(nullptr, cluster->GetEntry(2));
    ASSERT_NE(nullptr, cluster->GetEntry(3));
    // Numbers outside 1 to 3 give null, just as the empty font does, but add nothing to the log:
    // its single record names font 2. All five lookups share one opening of the part.
    EXPECT_EQ(nullptr, cluster->GetEntry(0));
    EXPECT_EQ(nullptr, cluster->GetEntry(4));
    EXPECT_EQ("1051:2", doc.Logged());
    EXPECT_EQ(1, doc.package.Opens[kPart]);

    CXPLEmbeddedFontEntry* third = cluster->GetEntry(3);
    EXPECT_EQ("third", std::string(third->GetData(), third->GetData() + third->GetLength()));
    // Glyphs move with their codes when these are ordered: 0x44 stood third in the part and is
    // still glyph 5. An index past the last code and a code the font lacks both give 0.
    EXPECT_EQ((std::vector<uint32_t>{0x41, 0x42, 0x43, 0x44, 0x45}), ClusterCodes(cluster, 3));
    EXPECT_EQ(0x41u, third->GetCode(0));
    EXPECT_EQ(0u, third->GetCode(5));
    EXPECT_EQ(5u, third->GetGlyph(0x44));
    EXPECT_EQ(0u, third->GetGlyph(0x46));

    // Room for one code gives one, the smallest.
    uint32_t one = 0;
    // The count goes in as the room in the buffer and comes out as the number of codes written,
    // here 1 of 5. It must be set before each call that passes a buffer.
    uint32_t count = 1;
    EXPECT_EQ(0, cluster->GetCodes(3, &one, &count));
    EXPECT_EQ(1u, count);
    EXPECT_EQ(0x41u, one);
    EXPECT_EQ(kXPLClusterNoEntry, cluster->GetCodes(2, nullptr, &count));
    EXPECT_EQ(kXPLClusterNoEntry, cluster->GetCodes(0, nullptr, &count));

    std::vector<CUnicodeString> paths;
    cluster->CollectPartPaths(paths);
    ASSERT_EQ(1u, paths.size());
    EXPECT_EQ(CUnicodeString(kPart), paths[0]);
}

TEST(EmbeddedFontCluster, AMissingOrDamagedPartLeavesTheClusterWithoutEntries)
{
    FontsDocument missing;
    ASSERT_EQ(0, missing.Parse(kElement));
    CXPLEmbeddedFontCluster* cluster = missing.Cluster(7);
    ASSERT_NE(nullptr, cluster);
    // A failed read is remembered: the second Load returns the same code without another opening
    // or another log record, and so do the lookups after it.
    EXPECT_EQ(kXPLClusterBadLocation, cluster->Load());
    EXPECT_EQ(kXPLClusterBadLocation, cluster->Load());
    EXPECT_EQ(nullptr, cluster->GetEntry(1));
    uint32_t count = 0;
    EXPECT_EQ(kXPLClusterNoEntry, cluster->GetCodes(1, nullptr, &count));
    EXPECT_EQ("1050:7", missing.Logged());
    // The part is asked for once only.
    EXPECT_EQ(1, missing.package.Opens[kPart]);

    FontsDocument damaged;
    Bytes file = ClusterFile(ThreeFonts());
    // Changing the first byte spoils the magic, so Load fails although the part is there. SavePart
    // then refuses too, as no fonts were read that could be written.
    file[0] = '?';
    damaged.package.Put(kPart, file);
    ASSERT_EQ(0, damaged.Parse(kElement));
    EXPECT_EQ(kXSLClusterBadMagic, damaged.Cluster(7)->Load());
    EXPECT_EQ(nullptr, damaged.Cluster(7)->GetEntry(1));
    EXPECT_EQ(kXPLClusterEditorNotLoaded, ClusterEditorOf(damaged.Cluster(7))->SavePart());

    // An empty location is reported and the unit kept.
    FontsDocument unnamed;
    ASSERT_EQ(0, unnamed.Parse("<Fonts><EmbeddedFontCluster ID='8' BaseLoc=''/></Fonts>"));
    EXPECT_NE(nullptr, unnamed.Cluster(8));
    EXPECT_EQ("1050:8", unnamed.Logged());
}

TEST(EmbeddedFontCluster, AValidatedDocumentReadsTheClusterWhenItsElementEnds)
{
    FontsDocument good;
    // This has to be set before Parse, because the part is then read while the element is being
    // parsed. The font without bytes is only logged and does not fail the cluster.
    good.context.Validating = true;
    good.package.Put(kPart, ClusterFile(ThreeFonts()));
    ASSERT_EQ(0, good.Parse(kElement));
    ASSERT_NE(nullptr, good.Cluster(7));
    EXPECT_TRUE(good.Cluster(7)->Loaded);
    EXPECT_EQ("1051:2", good.Logged());

    // A cluster that cannot be read fails its element, which is dropped.
    FontsDocument bad;
    bad.context.Validating = true;
    ASSERT_EQ(0, bad.Parse(kElement));
    EXPECT_EQ(nullptr, bad.Cluster(7));
    EXPECT_EQ(0u, bad.UnitCount());
    // A find result of 0 means the log starts with this record; others may follow it.
    EXPECT_EQ(0, bad.Logged().find("1050:7"));
}

TEST(EmbeddedFontCluster, ReplacingACodeTakesTheGlyphOfAnExistingOne)
{
    FontsDocument doc;
    doc.package.Put(kPart, ClusterFile({{"font", {{0x41, 3}, {0x42, 4}}}}));
    ASSERT_EQ(0, doc.Parse(kElement));
    CXPLEmbeddedFontCluster* cluster = doc.Cluster(7);
    CXPLEmbeddedFontClusterEditor* editor = ClusterEditorOf(cluster);
    ASSERT_NE(nullptr, editor);

    EXPECT_EQ(kXPLClusterEditorNoEntry, editor->ReplaceCode(2, 0x41, 0x42));
    // Renaming a code to itself succeeds without marking the cluster modified. Renaming one the
    // font lacks, 0x50, fails and leaves the mark unset as well.
    EXPECT_EQ(0, editor->ReplaceCode(1, 0x41, 0x41));
    EXPECT_FALSE(cluster->Modified);
    EXPECT_EQ(kXPLClusterEditorReplace, editor->ReplaceCode(1, 0x50, 0x51));
    EXPECT_FALSE(cluster->Modified);

    // The target 0x42 already exists with glyph 4. Both records stay and both now carry 0x42, so
    // the count is still 2, and the lookup gives 4 rather than the 3 that 0x41 had.
    ASSERT_EQ(0, editor->ReplaceCode(1, 0x41, 0x42));
    EXPECT_TRUE(cluster->Modified);
    CXPLEmbeddedFontEntry* entry = cluster->GetEntry(1);
    ASSERT_EQ(2u, entry->GetCodeCount());
    EXPECT_EQ(0x42u, entry->GetCode(0));
    EXPECT_EQ(0x42u, entry->GetCode(1));
    EXPECT_EQ(4u, entry->GetGlyph(0x42));
    EXPECT_EQ(0u, entry->GetGlyph(0x41));

    // A code moved past others is sorted into place.
    FontsDocument sorted;
    sorted.package.Put(kPart, ClusterFile({{"font", {{0x41, 3}, {0x42, 4}, {0x43, 5}}}}));
    ASSERT_EQ(0, sorted.Parse(kElement));
    // No record holds 0x50 yet, so the renamed one keeps its own glyph 3 and moves from first
    // place to last.
    ASSERT_EQ(0, ClusterEditorOf(sorted.Cluster(7))->ReplaceCode(1, 0x41, 0x50));
    EXPECT_EQ((std::vector<uint32_t>{0x42, 0x43, 0x50}), ClusterCodes(sorted.Cluster(7), 1));
    EXPECT_EQ(3u, sorted.Cluster(7)->GetEntry(1)->GetGlyph(0x50));
}

TEST(EmbeddedFontCluster, SavePartWritesTheWholeClusterBack)
{
    FontsDocument doc;
    doc.package.Put(kPart, ClusterFile(ThreeFonts()));
    ASSERT_EQ(0, doc.Parse(kElement));
    CXPLEmbeddedFontCluster* cluster = doc.Cluster(7);
    ASSERT_EQ(0, ClusterEditorOf(cluster)->ReplaceCode(3, 0x45, 0x46));
    ASSERT_EQ(0, ClusterEditorOf(cluster)->SavePart());
    ASSERT_EQ(1u, doc.package.Writes.size());
    EXPECT_EQ(std::wstring(kPart), doc.package.Writes[0].Path);

    // Read again, the fonts keep their numbers and the renamed code stays.
    FontsDocument again;
    again.package.Put(kPart, doc.package.Get(kPart));
    ASSERT_EQ(0, again.Parse(kElement));
    // The font without bytes must keep its place in the saved part. If it were dropped, the third
    // font would become number 2 and references by index would point at the wrong font.
    EXPECT_EQ(nullptr, again.Cluster(7)->GetEntry(2));
    EXPECT_EQ((std::vector<uint32_t>{0x41, 0x42, 0x43, 0x44, 0x46}), ClusterCodes(again.Cluster(7), 3));

    // A cluster without fonts writes nothing.
    FontsDocument empty;
    empty.package.Put(kPart, ClusterFile({}));
    ASSERT_EQ(0, empty.Parse(kElement));
    EXPECT_EQ(0, ClusterEditorOf(empty.Cluster(7))->SavePart());
    EXPECT_TRUE(empty.package.Writes.empty());
}

TEST(EmbeddedFontCluster, TheElementIsWrittenWithItsLocationRelative)
{
    FontsDocument doc;
    ASSERT_EQ(0, doc.Parse(kElement));
    CXPLEmbeddedFontClusterEditor* editor = ClusterEditorOf(doc.Cluster(7));
    // The location is written relative to the folder of the XML file given here:
    // /Doc_0/Res/Fonts/Cluster_7.efc seen from /Doc_0/Res becomes Fonts/Cluster_7.efc. WriteXML
    // adds only attributes, so the caller starts the element before it and ends it after. The part
    // itself is not needed: this package holds none.
    const WrittenXML written = WriteXMLText(L"/Doc_0/Res/Res.xml", [&](IEosXMLSAXWriter* writer) {
        writer->StartElement(L"EmbeddedFontCluster", nullptr);
        const int rc = editor->WriteXML(writer, 16, kXPLVersion1_3);
        writer->EndElement(L"EmbeddedFontCluster", nullptr);
        return rc;
    });
    EXPECT_EQ(0, written.Code);
    EXPECT_EQ("<EmbeddedFontCluster ID=\"7\" BaseLoc=\"Fonts/Cluster_7.efc\"/>", written.Text);
    EXPECT_EQ(5, editor->WriteXML(nullptr, 16, kXPLVersion1_3));
}

TEST(EmbeddedFontCluster, MovingIntoAnotherDocumentWritesThePartThereOrKeepsTheOldLocation)
{
    FontsDocument doc;
    doc.package.Put(kPart, ClusterFile(ThreeFonts()));
    ASSERT_EQ(0, doc.Parse(kElement));
    CXPLEmbeddedFontCluster* cluster = doc.Cluster(7);

    FakeContainer failing;
    failing.FailWriteCode = 5012;
    CXPLDocContext refused{CUnicodeString(L"")};
    refused.SetContainer(&failing);
    XPLAttachRecord record;
    record.Folder = L"/Doc_1/Res";
    // The container's write error comes back unchanged and the location stays the old one, so the
    // same cluster can be attached again below.
    EXPECT_EQ(5012, ClusterEditorOf(cluster)->AttachContext(refused, record));
    EXPECT_EQ(kPart, Wide(Text(cluster->Location)));

    FakeContainer target;
    CXPLDocContext other{CUnicodeString(L"")};
    other.SetContainer(&target);
    // The new number has to be in the remap table before AttachContext, which takes the cluster's
    // ID from it: 7 becomes 101.
    other.SetMaxUnitID(100)->Remapped[7] = 101;
    EXPECT_EQ(0, ClusterEditorOf(cluster)->AttachContext(other, record));
    // Only the file name is kept; the Fonts folder of the old path is dropped and the part lies
    // directly in the record's folder.
    EXPECT_EQ("/Doc_1/Res/Cluster_7.efc", Text(cluster->Location));
    EXPECT_EQ(101, cluster->ID);
    EXPECT_EQ(&other, cluster->Context);
    // The part written there holds the same fonts under the same numbers.
    FontsDocument copy;
    copy.package.Put(kPart, target.Get(L"/Doc_1/Res/Cluster_7.efc"));
    ASSERT_EQ(0, copy.Parse(kElement));
    ASSERT_EQ(0, copy.Cluster(7)->Load());
    EXPECT_EQ(3u, copy.Cluster(7)->GetEntryCount());
    EXPECT_EQ(nullptr, copy.Cluster(7)->GetEntry(2));
    EXPECT_EQ((std::vector<uint32_t>{0x41, 0x42, 0x43, 0x44, 0x45}), ClusterCodes(copy.Cluster(7), 3));

    // A part that cannot be read is not named in the other document.
    FontsDocument missing;
    ASSERT_EQ(0, missing.Parse(kElement));
    FakeContainer third;
    CXPLDocContext elsewhere{CUnicodeString(L"")};
    elsewhere.SetContainer(&third);
    // Attaching has to read the part before it can write it, so the read error is returned,
    // nothing reaches the new container and the old location stays.
    EXPECT_EQ(kXPLClusterBadLocation, ClusterEditorOf(missing.Cluster(7))->AttachContext(elsewhere, record));
    EXPECT_EQ(kPart, Wide(Text(missing.Cluster(7)->Location)));
    EXPECT_TRUE(third.Writes.empty());
}

// A cluster font is handed out as a standalone TrueType file whose
// character map sends the code of record i to glyph 3 + i, the subset's
// glyph of that code; the subset passes through files that do not outlive
// the call.
TEST(EmbeddedFontCluster, AClusterFontIsHandedOutAsATrueTypeFileWithItsCharacterMap)
{
    using subsettest::Face;
    const std::string fixture = subsettest::FixtureFont("fixture.ttf");
    // The subset as the embedding writes it: codes ascending, no map.
    const subsettest::Written subset = subsettest::WriteSubset({fixture, 0, {0x41, 0x42, 0x4E00}, {}, {}});
    ASSERT_EQ(0, subset.WriteCode);
    // The subset must start without a map, or finding "cmap" in the font handed out would prove
    // nothing.
    ASSERT_FALSE(subsettest::ReadDirectory(subset.Font).Has("cmap"));
    const std::string bytes(subset.Font.begin(), subset.Font.end());

    // Has to exist before GetFontData runs, since it redirects TMPDIR only while it lives.
    subsettest::PrivateTemporaryDirectory temporary;
    FontsDocument doc;
    doc.package.Put(L"/Doc_0/Res/c.efc",
                    ClusterFile({{bytes, {{0x41, 3}, {0x42, 4}, {0x4E00, 5}}}, {"not a font", {{0x41, 3}}}}));
    ASSERT_EQ(0, doc.Parse("<Fonts><EmbeddedFontCluster ID='9' BaseLoc='c.efc'/>"
                           "<Font ID='4' FontName='C'><EmbeddedFont><Base FontName='C'/>"
                           "<FontFileEx BaseRef='9' Index='1'/></EmbeddedFont></Font>"
                           "<Font ID='5' FontName='D'><EmbeddedFont><Base FontName='D'/>"
                           "<FontFileEx BaseRef='9' Index='2'/></EmbeddedFont></Font></Fonts>"));
    XPL_FONTDATA data;
    ASSERT_EQ(0, doc.Font(4)->GetFontData(&data));
    EXPECT_EQ("ttf", Narrow(data.Extension));
    // The bytes are copied out first because FreeFontData ends the use of the data; the struct is
    // then used again for font 5.
    const Bytes font(data.Data, data.Data + data.Count);
    doc.Font(4)->FreeFontData(&data);
    subsettest::ExpectConforming(font);
    ASSERT_TRUE(subsettest::ReadDirectory(font).Has("cmap"));

    const Face source(druxtest::ReadFileBytes(fixture));
    const Face rebuilt(font);
    ASSERT_TRUE(rebuilt.IsOpen());
    // Three empty glyphs come first, then one for each of the three codes: 3 + 3 = 6.
    EXPECT_EQ(6, rebuilt.GlyphCount());
    const std::pair<uint32_t, uint32_t> codes[] = {{0x41, 3}, {0x42, 4}, {0x4E00, 5}};
    for (const auto& [code, glyph] : codes) {
        EXPECT_EQ(glyph, rebuilt.CharIndex(code)) << code;
        // Glyph numbers differ between the two fonts, so the shapes are compared: the source's own
        // glyph for the code against glyph 3, 4 or 5 here. The check after it rules out two empty
        // outlines passing as equal.
        EXPECT_EQ(source.Outline(source.CharIndex(code)), rebuilt.Outline(glyph)) << code;
        EXPECT_NE("", rebuilt.Outline(glyph)) << code;
    }
    EXPECT_EQ(0u, rebuilt.CharIndex(0x43));

    // Bytes that are no font give the step's code.
    EXPECT_EQ(kXPLEntryLoadSubset, doc.Font(5)->GetFontData(&data));
    EXPECT_EQ(nullptr, data.Data);
    // Checked after both a successful and a failed call, so neither may leave a file whose name
    // starts with ~FONT.
    EXPECT_EQ(std::vector<std::string>(), temporary.Left());
}

}  // namespace
