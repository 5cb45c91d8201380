// The character map of the subset builder: source maps of every format and
// encoding it reads (from fontTools' fixture fonts), damaged maps, and the
// maps it rebuilds, byte for byte and as FreeType reads them back.
#include "SubsetTestSupport.h"

#include <array>
#include <functional>

namespace {

using namespace subsettest;

// A font's bytes and its "cmap" table parsed.
struct SourceMap {
    explicit SourceMap(const Bytes& bytes) : Font(bytes)
    {
        const Directory directory = ReadDirectory(Font);
        const auto found = directory.Tables.find("cmap");
        const uint32_t offset = found != directory.Tables.end() ? found->second.Offset : 0;
        const uint32_t length = found != directory.Tables.end() ? found->second.Length : 0;
        Map = std::make_unique<CTT_Cmap2>(TTFSourceBytes{Font.data(), uint32_t(Font.size())}, offset, length);
        Map->Parse();
    }
    explicit SourceMap(const std::string& name) : SourceMap(druxtest::ReadFileBytes(FixtureFont(name))) {}

    // "platform,encoding,format" of each record kept.
    std::vector<std::string> Records() const
    {
        std::vector<std::string> records;
        for (const CTT_Cmap2::EncodingRecord& record : Map->GetRecords())
            records.push_back(std::to_string(record.PlatformID) + "," + std::to_string(record.EncodingID) + "," +
                              std::to_string(record.Subtable->Format));
        return records;
    }

    Bytes Font;
    std::unique_ptr<CTT_Cmap2> Map;
};

TEST(TrueTypeCharacterMap, SourceMapsAreReadByTheirEncodings)
{
    struct Case {
        const char* font;
        std::vector<std::string> records;
        std::vector<std::pair<uint32_t, uint32_t>> lookups;  // code, glyph
    };
    const Case cases[] = {
        // Only a UCS-4 subtable: passed over, so no code is found.
        {"cmap-ucs4.ttf", {"3,10,12"}, {{0x41, 0}, {0x1F600, 0}}},
        // A symbol subtable before the Unicode one is passed over; the
        // format-6 one between the format-4 ones is dropped; the PRC one is
        // looked up through GBK (U+4E00 is D2BB).
        {"cmap-mixed.ttf", {"3,0,4", "3,1,4", "3,3,4"}, {{0x41, 1}, {0x42, 0}, {0x4E00, 3}, {0x4E01, 0}}},
        {"cmap-format2.ttf", {"3,3,2"}, {{0x41, 1}, {0x42, 0}, {0x4E00, 3}, {0xD2BB, 0}}},
        {"cmap-format10.ttf", {"3,1,10", "3,1,12"}, {{0x41, 1}, {0x42, 2}, {0x43, 0}, {0x40, 0}, {0x1F600, 3}}},
        {"subset.ttf", {"3,1,4"}, {{0x41, 1}, {0x47, 7}, {0x4E00, 8}, {0x48, 0}, {0x1F600, 0}}},
        // No map at all: nothing is found.
        {"nocmap.ttf", {}, {{0x41, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.font);
        const SourceMap map(c.font);
        EXPECT_EQ(c.records, map.Records());
        for (const auto& [code, glyph] : c.lookups)
            EXPECT_EQ(glyph, map.Map->GetGlyphIndex(code)) << std::hex << code;
    }
}

TEST(TrueTypeCharacterMap, DamagedMapsFindNothingBeyondTheirTable)
{
    const Bytes source = druxtest::ReadFileBytes(FixtureFont("cmap-mixed.ttf"));
    const Directory directory = ReadDirectory(source);
    const uint32_t cmap = directory.Tables.at("cmap").Offset;
    const uint32_t length = directory.Tables.at("cmap").Length;
    // The (3,1) record is the second; its subtable's offset.
    const uint32_t unicode = Be32(source, cmap + 4 + 8 + 4);
    auto put16 = [](Bytes& b, size_t at, uint16_t v) {
        b[at] = uint8_t(v >> 8);
        b[at + 1] = uint8_t(v);
    };
    auto put32 = [](Bytes& b, size_t at, uint32_t v) {
        for (int k = 0; k < 4; ++k)
            b[at + k] = uint8_t(v >> (24 - 8 * k));
    };
    struct Case {
        const char* name;
        std::function<void(Bytes&)> damage;
        int records;  // -1: whatever the damaged records give
        uint32_t glyphOfA;
    };
    const Case cases[] = {
        // The records past the real ones are read from the subtables' bytes.
        {"more records than the table holds", [&](Bytes& b) { put16(b, cmap + 2, 0xFFFF); }, -1, 1},
        {"a subtable past the table's end", [&](Bytes& b) { put32(b, cmap + 4 + 8 + 4, length + 10); }, 2, 0},
        {"a subtable at the table's last byte", [&](Bytes& b) { put32(b, cmap + 4 + 8 + 4, length - 1); }, 2, 0},
        {"segments past the table's end", [&](Bytes& b) { put16(b, cmap + unicode + 6, 0xFFFE); }, 3, 0},
        {"a range offset past the table's end",
         [&](Bytes& b) {
             // The first segment (A) takes its glyph through a range offset.
             const uint32_t segments = Be16(source, cmap + unicode + 6) / 2;
             put16(b, cmap + unicode + 16 + 6 * segments, 0xFFF0);
         },
         3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes b = source;
        c.damage(b);
        const SourceMap map(b);
        if (c.records >= 0) {
            EXPECT_EQ(size_t(c.records), map.Records().size());
        }
        EXPECT_EQ(c.glyphOfA, map.Map->GetGlyphIndex(0x41));
        for (uint32_t code : {0x42u, 0x4E00u, 0xFFFFu, 0x10000u})
            map.Map->GetGlyphIndex(code);
    }
}

// A rebuilt map's bytes.
Bytes Rebuilt(const std::vector<uint64_t>& codes)
{
    CTT_Cmap2 map;
    map.RebuildFromCodes(codes.data(), codes.size());
    map.Serialize();
    return Bytes(map.GetData(), map.GetData() + map.GetDataLength());
}

// The records of a written map: "encoding:format@offset".
std::vector<std::string> WrittenRecords(const Bytes& table)
{
    std::vector<std::string> records;
    for (uint16_t i = 0; i < Be16(table, 2); ++i) {
        const size_t at = 4 + 8 * size_t(i);
        const uint32_t offset = Be32(table, at + 4);
        records.push_back(std::to_string(Be16(table, at)) + "," + std::to_string(Be16(table, at + 2)) + ":" +
                          std::to_string(Be16(table, offset)) + "@" + std::to_string(offset));
    }
    return records;
}

TEST(TrueTypeCharacterMap, RebuiltMapsSendEachCodeToTheGlyphOfItsPosition)
{
    struct Format4 {
        uint16_t length, segCountX2, searchRange, entrySelector, rangeShift;
        std::vector<uint16_t> ends, deltas;
    };
    struct Case {
        const char* name;
        std::vector<uint64_t> codes;
        std::vector<std::string> records;
        Format4 format4;  // of the (3,1) record, when there is one
        std::vector<std::array<uint32_t, 3>> groups;  // of the (3,10) record
    };
    const Case cases[] = {
        // Codes above U+FFFF keep their positions in the format-4 map and
        // are carried by a format-12 one beside it.
        {"two basic codes and one above them", {0x4E00, 0x1F600, 0x41}, {"3,1:4@20", "3,10:12@60"},
         {40, 6, 4, 1, 2, {0x41, 0x4E00, 0xFFFF}, {uint16_t(5 - 0x41), uint16_t(3 - 0x4E00), 1}},
         {{0x41, 0x41, 5}, {0x4E00, 0x4E00, 3}, {0x1F600, 0x1F600, 4}}},
        {"one code", {0x41}, {"3,1:4@12"}, {32, 4, 4, 1, 0, {0x41, 0xFFFF}, {uint16_t(3 - 0x41), 1}}, {}},
        {"the same code twice", {0x41, 0x41}, {"3,1:4@12"},
         {40, 6, 4, 1, 2, {0x41, 0x41, 0xFFFF}, {uint16_t(3 - 0x41), uint16_t(4 - 0x41), 1}}, {}},
        {"only codes above U+FFFF", {0x1F600, 0x1F601, 0x1F603}, {"3,10:12@12"}, {},
         {{0x1F600, 0x1F601, 3}, {0x1F603, 0x1F603, 5}}},
        {"no code", {}, {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes table = Rebuilt(c.codes);
        EXPECT_EQ(c.records, WrittenRecords(table));
        EXPECT_EQ(size_t(Be16(table, 2)), c.records.size());
        if (c.records.empty()) {
            EXPECT_EQ((Bytes{0, 0, 0, 0}), table);
        }
        for (uint16_t i = 0; i < Be16(table, 2); ++i) {
            const size_t at = Be32(table, 4 + 8 * size_t(i) + 4);
            if (Be16(table, at) == 4) {
                const Format4& f = c.format4;
                EXPECT_EQ(f.length, Be16(table, at + 2));
                EXPECT_EQ(0, Be16(table, at + 4));  // language
                EXPECT_EQ(f.segCountX2, Be16(table, at + 6));
                EXPECT_EQ(f.searchRange, Be16(table, at + 8));
                EXPECT_EQ(f.entrySelector, Be16(table, at + 10));
                EXPECT_EQ(f.rangeShift, Be16(table, at + 12));
                const size_t segments = f.segCountX2 / 2;
                for (size_t k = 0; k < segments; ++k) {
                    EXPECT_EQ(f.ends[k], Be16(table, at + 14 + 2 * k));                     // endCode
                    EXPECT_EQ(f.ends[k], Be16(table, at + 16 + 2 * segments + 2 * k));      // startCode
                    EXPECT_EQ(f.deltas[k], Be16(table, at + 16 + 4 * segments + 2 * k));    // idDelta
                    EXPECT_EQ(0, Be16(table, at + 16 + 6 * segments + 2 * k));              // idRangeOffset
                }
            } else {
                ASSERT_EQ(12, Be16(table, at));
                const uint32_t groups = Be32(table, at + 12);
                EXPECT_EQ(16 + 12 * groups, Be32(table, at + 4));
                ASSERT_EQ(c.groups.size(), groups);
                for (uint32_t k = 0; k < groups; ++k) {
                    const std::array<uint32_t, 3> group = {Be32(table, at + 16 + 12 * k),
                                                           Be32(table, at + 20 + 12 * k),
                                                           Be32(table, at + 24 + 12 * k)};
                    EXPECT_EQ(c.groups[k], group);
                }
            }
        }
        // The map reads back as it was made, the first of equal codes
        // found.
        CTT_Cmap2 back(TTFSourceBytes{table.data(), uint32_t(table.size())}, 0, uint32_t(table.size()));
        back.Parse();
        for (size_t i = c.codes.size(); i-- > 0;) {
            size_t first = i;
            for (size_t k = 0; k < i; ++k) {
                if (c.codes[k] == c.codes[i]) {
                    first = k;
                    break;
                }
            }
            const uint32_t expected = c.codes[i] < 0x10000 ? uint32_t(3 + first) : 0;
            EXPECT_EQ(expected, back.GetGlyphIndex(uint32_t(c.codes[i]))) << c.codes[i];
        }
    }
}

TEST(TrueTypeCharacterMap, FreeTypeReadsBackEveryCodeOfALargeMap)
{
    // 8,188 codes fit a format-4 subtable; 9,000 need a format-12 one.
    for (size_t count : {size_t(8188), size_t(9000)}) {
        SCOPED_TRACE(count);
        std::vector<uint64_t> codes;
        for (size_t i = 0; i < count; ++i)
            codes.push_back(0x4E00 + 3 * i);
        const Written written =
            WriteSubset({FixtureFont("subset.ttf"), 0, {}, codes, std::vector<uint64_t>(count, 1)});
        ASSERT_EQ(0, written.WriteCode);
        ExpectConforming(written.Font);
        const Directory directory = ReadDirectory(written.Font);
        const Bytes cmap = directory.Table(written.Font, "cmap");
        EXPECT_EQ(std::vector<std::string>{count == 8188 ? "3,1:4@12" : "3,10:12@12"}, WrittenRecords(cmap));
        const Face face(written.Font);
        ASSERT_TRUE(face.IsOpen());
        size_t found = 0;
        for (size_t i = 0; i < count; ++i)
            found += face.CharIndex(uint32_t(codes[i])) == 3 + i ? 1 : 0;
        EXPECT_EQ(count, found);
        EXPECT_EQ(0u, face.CharIndex(0x4E01));
    }
}

}  // namespace
