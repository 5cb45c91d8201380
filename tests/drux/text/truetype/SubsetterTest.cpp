// The TrueType subset builder: the glyphs a list of codes gives (three empty
// ones first, composites with their components), the tables and directory
// it writes, collections, fonts it cannot write, long subsets, and damaged
// sources. Every subset is read back by FreeType and checked against the
// format's checksums; the fontTools check (check_subsets.py) reads the ones
// SubsetsForTheIndependentCheck writes.
#include "SubsetTestSupport.h"

#include <cstdlib>
#include <fstream>
#include <functional>

namespace {

using namespace subsettest;

// Glyph numbers of subset.ttf.
enum : uint32_t { kNotdef = 0, kA = 1, kB = 2, kC = 3, kD = 4, kE = 5, kF = 6, kG = 7, kIdeograph = 8 };

// hhea's numberOfHMetrics, maxp's numGlyphs, and the first loca entries.
struct SubsetCounts {
    uint16_t HMetrics = 0;
    uint16_t Glyphs = 0;
    std::vector<uint32_t> FirstLoca;
};

SubsetCounts CountsOf(const Bytes& font)
{
    const Directory directory = ReadDirectory(font);
    SubsetCounts counts;
    counts.HMetrics = Be16(directory.Table(font, "hhea"), 34);
    counts.Glyphs = Be16(directory.Table(font, "maxp"), 4);
    const Bytes loca = directory.Table(font, "loca");
    const bool longLoca = Be16(directory.Table(font, "head"), 50) == 1;
    for (size_t i = 0; i < 4; ++i)
        counts.FirstLoca.push_back(longLoca ? Be32(loca, 4 * i) : 2u * Be16(loca, 2 * i));
    return counts;
}

TEST(TrueTypeSubset, CodesGiveTheirGlyphsAfterThreeEmptyOnes)
{
    struct Case {
        const char* name;
        std::vector<uint64_t> codes;
        uint16_t glyphs;
        // Subset glyph and the source glyph whose outline and advance it has.
        std::vector<std::pair<uint32_t, uint32_t>> copies;
        // Subset glyph and the glyphs it names as components.
        std::map<uint32_t, std::vector<int>> components;
    };
    const Case cases[] = {
        {"two codes", {0x41, 0x42}, 5, {{3, kA}, {4, kB}}, {}},
        {"a composite", {0x43}, 6, {{3, kC}, {4, kA}, {5, kB}}, {{3, {4, 5}}}},
        {"a composite that names itself", {0x44}, 6, {{5, kA}}, {{3, {4, 5}}, {4, {4, 5}}}},
        {"a cycle of composites", {0x45}, 7, {{6, kB}}, {{3, {4}}, {4, {5, 6}}, {5, {4}}}},
        {"the same code twice", {0x41, 0x41}, 5, {{3, kA}, {4, kA}}, {}},
        {"a code the font lacks", {0x2603}, 4, {{3, kNotdef}}, {}},
        {"a code beyond Unicode", {0x1234567890ull}, 4, {{3, kNotdef}}, {}},
    };
    const Bytes source = druxtest::ReadFileBytes(FixtureFont("subset.ttf"));
    const Face original(source);
    ASSERT_TRUE(original.IsOpen());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Written written = WriteSubset({FixtureFont("subset.ttf"), 0, c.codes, {}, {}});
        ASSERT_EQ(0, written.LoadCode);
        ASSERT_EQ(0, written.WriteCode);
        ExpectConforming(written.Font);
        const SubsetCounts counts = CountsOf(written.Font);
        EXPECT_EQ(c.glyphs, counts.HMetrics);
        EXPECT_EQ(c.glyphs, counts.Glyphs);
        EXPECT_EQ((std::vector<uint32_t>{0, 0, 0, 0}), counts.FirstLoca);
        const Bytes hmtx = ReadDirectory(written.Font).Table(written.Font, "hmtx");
        ASSERT_EQ(4u * c.glyphs, hmtx.size());
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(256, Be16(hmtx, 4 * i));
            EXPECT_EQ(2, Be16(hmtx, 4 * i + 2));
        }

        const Face subset(written.Font);
        ASSERT_TRUE(subset.IsOpen());
        EXPECT_EQ(c.glyphs, subset.GlyphCount());
        for (uint32_t empty = 0; empty < 3; ++empty) {
            EXPECT_EQ("", subset.Outline(empty));
            EXPECT_EQ(256, subset.Advance(empty));
        }
        for (const auto& [glyph, from] : c.copies) {
            EXPECT_EQ(original.Outline(from), subset.Outline(glyph)) << glyph;
            EXPECT_EQ(original.Advance(from), subset.Advance(glyph)) << glyph;
        }
        for (const auto& [glyph, names] : c.components)
            EXPECT_EQ(names, subset.Components(glyph)) << glyph;
    }
}

TEST(TrueTypeSubset, TheDirectoryListsTheTablesTheSourceHasInTagOrder)
{
    struct Case {
        std::string font;
        std::vector<std::string> tables;
        uint16_t searchRange, entrySelector, rangeShift;
    };
    const Case cases[] = {
        // make_text_fonts.py's font has no "cvt ", "fpgm" or "prep", and
        // tables ("kern", "GSUB", "vhea", "vmtx") a subset leaves out.
        {"fixture.ttf", {"OS/2", "glyf", "head", "hhea", "hmtx", "loca", "maxp", "name", "post"}, 128, 3, 16},
        {"subset.ttf",
         {"OS/2", "cvt ", "fpgm", "glyf", "head", "hhea", "hmtx", "loca", "maxp", "name", "post", "prep"},
         128, 3, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.font);
        const Written written = WriteSubset({FixtureFont(c.font), 0, {0x41}, {}, {}});
        ASSERT_EQ(0, written.WriteCode);
        ExpectConforming(written.Font);
        const Directory directory = ReadDirectory(written.Font);
        EXPECT_EQ(c.tables, directory.Order);
        EXPECT_EQ(c.tables.size(), directory.NumTables);
        EXPECT_EQ(c.searchRange, directory.SearchRange);
        EXPECT_EQ(c.entrySelector, directory.EntrySelector);
        EXPECT_EQ(c.rangeShift, directory.RangeShift);
        // Room is kept for thirteen records: the first table starts at 220,
        // and what the directory does not use stays zero.
        const size_t end = 12 + 16 * c.tables.size();
        EXPECT_EQ(Bytes(220 - end, 0), Bytes(written.Font.begin() + end, written.Font.begin() + 220));
        uint32_t first = UINT32_MAX;
        for (const auto& [tag, record] : directory.Tables)
            first = std::min(first, record.Offset);
        EXPECT_EQ(220u, first);
    }

    // Tables copied as they stand, and those written anew.
    const Bytes source = druxtest::ReadFileBytes(FixtureFont("subset.ttf"));
    const Directory from = ReadDirectory(source);
    const Written written = WriteSubset({FixtureFont("subset.ttf"), 0, {0x41, 0x42}, {}, {}});
    const Directory to = ReadDirectory(written.Font);
    for (const char* tag : {"OS/2", "cvt ", "fpgm", "prep"})
        EXPECT_EQ(from.Table(source, tag), to.Table(written.Font, tag)) << tag;
    const Bytes post = to.Table(written.Font, "post");
    ASSERT_EQ(32u, post.size());
    EXPECT_EQ(0x00030000u, Be32(post, 0));
    EXPECT_EQ(uint32_t(-12 * 65536), Be32(post, 4));
    // Only platform-3 names, the PostScript name overwritten.
    const Bytes name = to.Table(written.Font, "name");
    const uint16_t count = Be16(name, 2);
    ASSERT_GT(count, 0);
    bool postScript = false;
    for (uint16_t i = 0; i < count; ++i) {
        const size_t record = 6 + 12 * size_t(i);
        EXPECT_EQ(3, Be16(name, record));
        if (Be16(name, record + 6) == 6) {
            postScript = true;
            const size_t at = Be16(name, 4) + Be16(name, record + 10);
            const uint16_t length = Be16(name, record + 8);
            ASSERT_GE(length, 4);
            EXPECT_EQ((Bytes{0x4E, 0x2D, 0x4E, 0x2D}), Bytes(name.begin() + at, name.begin() + at + 4));
            EXPECT_EQ(Bytes(length - 4, 0), Bytes(name.begin() + at + 4, name.begin() + at + length));
        }
    }
    EXPECT_TRUE(postScript);
    // The bounding box of the glyphs written: A (100 0 500 700) and B
    // (50 0 650 600).
    const Bytes head = to.Table(written.Font, "head");
    EXPECT_EQ((std::vector<int>{50, 0, 650, 700}),
              (std::vector<int>{int16_t(Be16(head, 36)), int16_t(Be16(head, 38)), int16_t(Be16(head, 40)),
                                int16_t(Be16(head, 42))}));
}

TEST(TrueTypeSubset, ACollectionFontIsReadByItsIndex)
{
    const std::string pair = FixtureFont("collection.ttc");
    const Bytes source = druxtest::ReadFileBytes(pair);
    // The second font maps "A" only through a Unicode platform map, which
    // FreeType reads from that font, not from the first.
    const Written second = WriteSubset({pair, 1, {0x41}, {}, {}});
    ASSERT_EQ(0, second.WriteCode);
    EXPECT_EQ((std::vector<uint64_t>{2}), second.Glyphs);
    ExpectConforming(second.Font);
    EXPECT_EQ(0x74727565u, ReadDirectory(second.Font).SfntVersion);  // "true"
    const Face two(source, 1);
    const Face subset(second.Font);
    EXPECT_EQ(two.Outline(2), subset.Outline(3));

    const Written first = WriteSubset({pair, 0, {0x41}, {}, {}});
    ASSERT_EQ(0, first.WriteCode);
    EXPECT_EQ((std::vector<uint64_t>{1}), first.Glyphs);
    EXPECT_EQ(0x00010000u, ReadDirectory(first.Font).SfntVersion);
    const Face one(source, 0);
    EXPECT_EQ(one.Outline(1), Face(first.Font).Outline(3));

    EXPECT_EQ(1, WriteSubset({pair, 2, {0x41}, {}, {}}).LoadCode);
    EXPECT_EQ(1, WriteSubset({pair, -1, {0x41}, {}, {}}).LoadCode);
}

// subset.ttf with its directory record of a tag renamed.
Bytes WithoutTable(const Bytes& font, const std::string& tag)
{
    Bytes changed = font;
    const Directory directory = ReadDirectory(font);
    for (size_t i = 0; i < directory.NumTables; ++i) {
        const size_t record = 12 + 16 * i;
        if (TagText(Be32(font, record)) == tag)
            changed[record + 3] = 'X';
    }
    return changed;
}

Written WriteBytesSubset(const Bytes& font, const std::vector<uint64_t>& codes, int32_t index = 0)
{
    druxtest::TempDir dir;
    druxtest::WriteFileBytes(dir.File("source.ttf"), font);
    return WriteSubset({dir.File("source.ttf"), index, codes, {}, {}});
}

TEST(TrueTypeSubset, FontsWithoutTrueTypeOutlinesOrTablesAreNotWritten)
{
    // A CFF font loads but has no glyphs to write: the file stays empty.
    const Written cff = WriteSubset({FixtureFont("cff.otf"), 0, {0x41}, {}, {}});
    EXPECT_EQ(0, cff.LoadCode);
    EXPECT_EQ(1, cff.WriteCode);
    EXPECT_TRUE(cff.Font.empty());

    const Bytes source = druxtest::ReadFileBytes(FixtureFont("subset.ttf"));
    for (const char* tag : {"head", "hhea", "hmtx", "maxp", "loca", "glyf"}) {
        SCOPED_TRACE(tag);
        const Written written = WriteBytesSubset(WithoutTable(source, tag), {0x41});
        EXPECT_EQ(0, written.LoadCode);
        EXPECT_EQ(1, written.WriteCode);
        EXPECT_TRUE(written.Font.empty());
    }

    // A font without a character map still gives every code a glyph at its
    // own position: FreeType's (from the glyph names), else the first.
    const Written bare = WriteSubset({FixtureFont("nocmap.ttf"), 0, {0x41, 0x2603, 0x42}, {}, {}});
    ASSERT_EQ(0, bare.WriteCode);
    EXPECT_EQ((std::vector<uint64_t>{1, 0, 2}), bare.Glyphs);
    EXPECT_EQ(6, Face(bare.Font).GlyphCount());
}

TEST(TrueTypeSubset, ASubsetPastAShortLocaIsWrittenWithALongOne)
{
    const Bytes source = druxtest::ReadFileBytes(FixtureFont("subset.ttf"));
    ASSERT_EQ(0, Be16(ReadDirectory(source).Table(source, "head"), 50));
    // G's thousands of points, twenty times, pass 0x1FFFE bytes.
    const Written written = WriteSubset({FixtureFont("subset.ttf"), 0, std::vector<uint64_t>(20, 0x47), {}, {}});
    ASSERT_EQ(0, written.WriteCode);
    ExpectConforming(written.Font);
    const Directory directory = ReadDirectory(written.Font);
    EXPECT_GT(directory.Tables.at("glyf").Length, 0x1FFFEu);
    EXPECT_EQ(1, Be16(directory.Table(written.Font, "head"), 50));
    EXPECT_EQ(4u * (23 + 1), directory.Tables.at("loca").Length);
    const Face original(source);
    const Face subset(written.Font);
    EXPECT_EQ(original.Outline(kG), subset.Outline(3));
    EXPECT_EQ(original.Outline(kG), subset.Outline(22));
}

TEST(TrueTypeSubset, DamagedSourcesFailToLoadOrGiveEmptyGlyphs)
{
    const Bytes source = druxtest::ReadFileBytes(FixtureFont("subset.ttf"));
    const Directory directory = ReadDirectory(source);
    auto put16 = [](Bytes& b, size_t at, uint16_t v) {
        b[at] = uint8_t(v >> 8);
        b[at + 1] = uint8_t(v);
    };
    auto put32 = [](Bytes& b, size_t at, uint32_t v) {
        for (int k = 0; k < 4; ++k)
            b[at + k] = uint8_t(v >> (24 - 8 * k));
    };
    auto recordOf = [&](const std::string& tag) {
        for (size_t i = 0; i < directory.NumTables; ++i) {
            if (TagText(Be32(source, 12 + 16 * i)) == tag)
                return 12 + 16 * i;
        }
        return size_t(0);
    };
    const uint32_t loca = directory.Tables.at("loca").Offset;

    // Sources that fail Load.
    {
        Bytes b = source;
        put32(b, recordOf("glyf") + 12, uint32_t(source.size()));  // past the end
        EXPECT_EQ(1, WriteBytesSubset(b, {0x41}).LoadCode);
    }
    {
        Bytes b = source;
        put16(b, 4, 0xFFFF);  // more records than the file holds
        EXPECT_EQ(1, WriteBytesSubset(b, {0x41}).LoadCode);
    }
    {
        Bytes b = source;
        put32(b, recordOf("head") + 12, 20);  // a head too short for its fields
        EXPECT_EQ(1, WriteBytesSubset(b, {0x41}).LoadCode);
    }
    {
        // A collection that claims more fonts than its header has room for.
        Bytes b = {'t', 't', 'c', 'f', 0, 1, 0, 0, 0, 0, 0, 9};
        EXPECT_EQ(1, WriteBytesSubset(b, {0x41}, 8).LoadCode);
        EXPECT_EQ(1, WriteBytesSubset(Bytes(5, 0), {0x41}).LoadCode);
    }

    // Sources whose glyphs are empty: A's range past "glyf", a composite
    // cut inside its component records, a component past the glyph count.
    struct Case {
        const char* name;
        uint64_t code;
        std::function<void(Bytes&)> damage;
        uint16_t glyphs;
    };
    const Case cases[] = {
        {"a glyph past the glyph table", 0x41, [&](Bytes& b) { put16(b, loca + 2 * kB, 0xFFF0); }, 4},
        {"a glyph too short for its header", 0x41,
         [&](Bytes& b) { put16(b, loca + 2 * kB, Be16(source, loca + 2 * kA) + 2); }, 4},
        // Cut after its first component record: the second is not read.
        {"a composite cut in its records", 0x43,
         [&](Bytes& b) { put16(b, loca + 2 * kD, Be16(source, loca + 2 * kC) + 9); }, 5},
        {"a component past the glyph count", 0x43,
         [&](Bytes& b) {
             const size_t glyph = directory.Tables.at("glyf").Offset + 2 * size_t(Be16(source, loca + 2 * kC));
             put16(b, glyph + 12, 0xFFF0);
         },
         6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes b = source;
        c.damage(b);
        const Written written = WriteBytesSubset(b, {c.code});
        ASSERT_EQ(0, written.LoadCode);
        ASSERT_EQ(0, written.WriteCode);
        ExpectConforming(written.Font);
        EXPECT_EQ(c.glyphs, Face(written.Font).GlyphCount());
    }
}

// Subsets of every kind the builder writes, each with what fontTools is to
// find in it, into the folder LECTRA_SUBSET_CHECK_DIR names (a private one
// when it is not set): "<name>.ttf" and "<name>.expect", whose lines are
// "source FILE INDEX", "glyphs N", "copy SUBSETGLYPH SOURCEGLYPH" and
// "cmap CODE GLYPH".
TEST(TrueTypeSubset, SubsetsForTheIndependentCheck)
{
    druxtest::TempDir own;
    const char* named = std::getenv("LECTRA_SUBSET_CHECK_DIR");
    const std::string folder = named != nullptr && *named != 0 ? named : own.Path();
    struct Case {
        std::string name;
        SubsetRequest request;
        std::string source;
        uint16_t glyphs;
        std::vector<std::pair<uint32_t, uint32_t>> copies;
        std::vector<std::pair<uint32_t, uint32_t>> cmap;
    };
    std::vector<uint64_t> many;
    std::vector<uint64_t> manyGlyphs;
    for (uint64_t i = 0; i < 9000; ++i) {
        many.push_back(0x4E00 + 2 * i);
        manyGlyphs.push_back(i % 2 == 0 ? kA : kB);
    }
    std::vector<Case> cases = {
        {"codes", {FixtureFont("subset.ttf"), 0, {0x41, 0x42}, {}, {}}, "subset.ttf", 5, {{3, kA}, {4, kB}}, {}},
        {"composite", {FixtureFont("subset.ttf"), 0, {0x43, 0x41}, {}, {}}, "subset.ttf", 7,
         {{3, kC}, {4, kA}, {5, kA}, {6, kB}}, {}},
        {"cycle", {FixtureFont("subset.ttf"), 0, {0x45}, {}, {}}, "subset.ttf", 7, {{6, kB}}, {}},
        {"plain", {FixtureFont("fixture.ttf"), 0, {0x41, 0x4E00}, {}, {}}, "fixture.ttf", 5, {}, {}},
        {"second", {FixtureFont("collection.ttc"), 1, {0x41}, {}, {}}, "collection.ttc", 4, {{3, 2}}, {}},
        {"long", {FixtureFont("subset.ttf"), 0, std::vector<uint64_t>(20, 0x47), {}, {}}, "subset.ttf", 23,
         {{3, kG}, {22, kG}}, {}},
        {"mapped", {FixtureFont("subset.ttf"), 0, {}, {0x42, 0x41, 0x1F600}, {kB, kA, kIdeograph}}, "subset.ttf", 6,
         {{3, kB}, {4, kA}, {5, kIdeograph}}, {{0x41, 4}, {0x42, 3}, {0x1F600, 5}}},
        {"large", {FixtureFont("subset.ttf"), 0, {}, many, manyGlyphs}, "subset.ttf", 9003, {{3, kA}, {9002, kB}},
         {{0x4E00, 3}, {0x4E00 + 2 * 8999, 9002}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Written written = WriteSubset(c.request);
        ASSERT_EQ(0, written.WriteCode);
        ExpectConforming(written.Font);
        druxtest::WriteFileBytes(folder + "/" + c.name + ".ttf", written.Font);
        std::ofstream expect(folder + "/" + c.name + ".expect");
        expect << "source " << c.source << " " << c.request.Index << "\n";
        expect << "glyphs " << c.glyphs << "\n";
        for (const auto& [glyph, from] : c.copies)
            expect << "copy " << glyph << " " << from << "\n";
        for (const auto& [code, glyph] : c.cmap)
            expect << "cmap " << code << " " << glyph << "\n";
    }
}

}  // namespace
