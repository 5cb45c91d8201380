/*
 * Checks how a GSUB table is read for one feature and how glyphs are then replaced, on small
 * tables built in memory. The helpers describe coverages and substitution subtables, Build turns
 * them into bytes, and ReadVert loads these and reads vert for kana and JAN. Loading comes before
 * ReadFeature, and SubstituteGlyph then works on what the last read left in the table. Damaged
 * input shows up as fewer or no subtables, not as an error code.
 */
#include "reflow/MPGSUBTable.h"

#include "GSUBTableBuilder.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using gsubtest::Build;
using gsubtest::Coverage;
using gsubtest::Feature;
using gsubtest::Lookup;
using gsubtest::Subtable;

using Glyphs = std::vector<uint16_t>;

// The reference leads into the table, so a later ReadFeature on the same table changes what it
// shows. The 0 is expected for empty and damaged bytes too.
const std::vector<CMPGSUBTable::Subtable>& ReadVert(CMPGSUBTable& table, const std::vector<uint8_t>& bytes) {
    table.LoadBytes(bytes.data(), bytes.size());
    EXPECT_EQ(table.ReadFeature("kana", "JAN", "vert"), 0);
    return table.GetSubtables();
}

Subtable ByList(Coverage coverage, Glyphs substitutes) {
    Subtable s;
    s.format = 2;
    s.coverage = std::move(coverage);
    s.substitutes = std::move(substitutes);
    return s;
}

Subtable ByDelta(Coverage coverage, int16_t delta) {
    Subtable s;
    s.format = 1;
    s.coverage = std::move(coverage);
    s.delta = delta;
    return s;
}

// Both ends of a pair belong to the range: {10, 12} covers 10, 11 and 12.
Coverage Ranges(std::vector<std::pair<uint16_t, uint16_t>> ranges) {
    Coverage c;
    c.format = 2;
    c.ranges = std::move(ranges);
    return c;
}

Coverage List(Glyphs glyphs) {
    Coverage c;
    c.glyphs = std::move(glyphs);
    return c;
}

TEST(GSUBTable, BothSubtableFormats) {
    CMPGSUBTable table;
    auto& subtables = ReadVert(
        table, Build({{"vert", {0}}},
                     {{1,
                       {ByList(Ranges({{10, 12}, {20, 20}}), {30, 31, 32, 40}),
                        ByDelta(List({5, 7}), 100), ByDelta(List({3}), -10)}}}));
    ASSERT_EQ(subtables.size(), 3u);
    EXPECT_EQ(subtables[0].coverage, (Glyphs{10, 11, 12, 20}));
    EXPECT_EQ(subtables[0].substitutes, (Glyphs{30, 31, 32, 40}));
    EXPECT_EQ(subtables[0].delta, 0);
    EXPECT_EQ(subtables[1].delta, 100);
    // A delta subtable has its substitutes worked out in coverage order: 5 + 100 and 7 + 100. In
    // the third subtable 3 - 10 is -7, which is 65529 in 16 bits.
    EXPECT_EQ(subtables[1].substitutes, (Glyphs{105, 107}));
    // A delta wraps around the 16-bit glyph range.
    EXPECT_EQ(subtables[2].substitutes, (Glyphs{65529}));
    for (const auto& s : subtables) EXPECT_EQ(s.kind, 1);

    // 9 is neither 0 nor 1, so the first check proves that the flag is written.
    uint8_t substituted = 9;
    EXPECT_EQ(table.SubstituteGlyph(11, &substituted), 31u);
    EXPECT_EQ(substituted, 1);
    EXPECT_EQ(table.SubstituteGlyph(7, &substituted), 107u);
    EXPECT_EQ(table.SubstituteGlyph(8, &substituted), 8u);
    EXPECT_EQ(substituted, 0);
}

TEST(GSUBTable, LookupsOfTheFeatureOnceInOrderFound) {
    CMPGSUBTable table;
    Lookup single{1, {ByDelta(List({1}), 1)}};
    Lookup ligature{4, {ByDelta(List({2}), 1)}};
    // The first vert names lookups 2 and 0; the second names 0 again, which is dropped, and 1.
    auto bytes = Build({{"vert", {2, 0}}, {"liga", {3}}, {"vert", {0, 1}}},
                       {single, ligature, {1, {ByDelta(List({3}), 1)}}, {1, {ByDelta(List({4}), 1)}}});
    auto& subtables = ReadVert(table, bytes);
    EXPECT_EQ(table.GetLookupIndices(), (std::vector<uint16_t>{2, 0, 1}));
    // Lookup 1 is not a single substitution; liga's lookup 3 is not asked for.
    ASSERT_EQ(subtables.size(), 2u);
    EXPECT_EQ(subtables[0].coverage, (Glyphs{3}));
    EXPECT_EQ(subtables[1].coverage, (Glyphs{1}));

    // Each read replaces the indices and subtables of the one before; vrt2, which the table lacks,
    // leaves no subtables.
    EXPECT_EQ(table.ReadFeature("kana", "JAN", "liga"), 0);
    EXPECT_EQ(table.GetLookupIndices(), (std::vector<uint16_t>{3}));
    EXPECT_EQ(table.ReadFeature("kana", "JAN", "vrt2"), 0);
    EXPECT_TRUE(table.GetSubtables().empty());
}

TEST(GSUBTable, OtherVersionsAndMissingTablesGiveNothing) {
    CMPGSUBTable table;
    auto bytes = Build({{"vert", {0}}}, {{1, {ByDelta(List({1}), 1)}}}, 0x00020000);
    EXPECT_TRUE(ReadVert(table, bytes).empty());
    EXPECT_TRUE(ReadVert(table, {}).empty());
    table.LoadBytes(nullptr, 0);
    EXPECT_EQ(table.ReadFeature("kana", "JAN", "vert"), 0);
    EXPECT_TRUE(table.GetSubtables().empty());
}

// The walk of the font engine: a subtable that maps the glyph to itself
// marks it substituted and the walk goes on; one whose lists differ in
// length is passed over.
TEST(GSUBTable, SubstituteWalk) {
    CMPGSUBTable table;
    // Glyph 6 maps to itself in the first subtable, passes the second and becomes 61 in the third.
    // Glyph 4 is only in the first, so it comes back unchanged yet flagged.
    ReadVert(table, Build({{"vert", {0}}},
                          {{1,
                            {ByDelta(List({4, 6}), 0), ByList(List({6, 8}), {60}),
                             ByList(List({6, 9}), {61, 91})}}}));
    uint8_t substituted = 0;
    EXPECT_EQ(table.SubstituteGlyph(6, &substituted), 61u);
    EXPECT_EQ(substituted, 1);
    EXPECT_EQ(table.SubstituteGlyph(4, &substituted), 4u);
    EXPECT_EQ(substituted, 1);
    EXPECT_EQ(table.SubstituteGlyph(8, &substituted), 8u) << "the subtable with 2 covered, 1 substitute";
    EXPECT_EQ(substituted, 0);
}

TEST(GSUBTable, DamagedTables) {
    const auto good = Build({{"vert", {0, 5}}},
                            {{1, {ByList(Ranges({{10, 12}}), {1, 2, 3}), ByDelta(List({7}), 1)}}});
    {
        // Every shorter table: nothing is read outside it, and what is read
        // is what the whole table gives.
        CMPGSUBTable full;
        size_t fullCount = ReadVert(full, good).size();
        for (size_t length = 0; length < good.size(); ++length) {
            CMPGSUBTable table;
            // The prefix gets a vector of its own, so a read past the cut leaves that vector
            // instead of landing on the rest of the good table.
            std::vector<uint8_t> cut(good.begin(), good.begin() + length);
            EXPECT_LE(ReadVert(table, cut).size(), fullCount) << length;
        }
    }
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        size_t subtables;
    } cases[] = {
        {"a range running backwards", Build({{"vert", {0}}}, {{1, {ByList(Ranges({{12, 10}}), {1, 2, 3})}}}), 0},
        {"a coverage of every glyph", Build({{"vert", {0}}}, {{1, {ByDelta(Ranges({{0, 65535}}), 1)}}}), 1},
        {"a coverage beyond every glyph",
         Build({{"vert", {0}}}, {{1, {ByDelta(Ranges({{0, 65535}, {0, 0}}), 1)}}}), 0},
        {"lookup index beyond the list", Build({{"vert", {7}}}, {{1, {ByDelta(List({1}), 1)}}}), 0},
    };
    for (const Case& c : cases) {
        CMPGSUBTable table;
        EXPECT_EQ(ReadVert(table, c.bytes).size(), c.subtables) << c.what;
    }
    // A substitute count that runs past the table's end.
    auto bytes = Build({{"vert", {0}}}, {{1, {ByList(List({1}), {9})}}});
    // Counted from the end: 6 bytes of coverage (format, count, one glyph), 2 of substitute, 2 of
    // count. This is the count's high byte, so 1 becomes 0x7F01, or 32513 substitutes.
    bytes[bytes.size() - 10] = 0x7F;  // the format-2 substitute count
    CMPGSUBTable table;
    EXPECT_TRUE(ReadVert(table, bytes).empty());
}

}  // namespace
