// ZFont over the generated fonts of tests/data/orvelkit/fonts (made by
// tools/orvelkit-fonts/make_name_fonts.py): which names a name table gives,
// which font counts as a symbol font and which name it is shown under; and
// the copies of a face's tables set against FreeType's.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shared/ZFont.h"
#include "core/Assert.h"
#include "core/Files.h"
#include "core/Text.h"
#include "testkit/Harness.h"
#include "ui/Draw.h"

namespace {

std::string FontNameFixture(const char* file) { return std::string(LECTRA_TEST_DATA_DIR) + "/orvelkit/fonts/" + file; }

std::string FontNameText(const std::optional<plat::Str>& name) {
    return name ? plat::str::toUtf8(*name) : std::string("(none)");
}

}  // namespace

TEST(FontNames, NameTablesOfTheGeneratedFonts) {
    plat::test::Harness harness;
    const plat::Font uiFont{"Fixture Face", 12};
    struct Row {
        const char* file;
        bool symbol, hasChinese, hasEnglish;
        const char *chinese, *english, *family, *display;
    };
    const Row rows[] = {
        // A symbol family stops the reading: the names after it stay unread.
        {"EmojiFamily.ttf", true, false, false, "(none)", "(none)", "Test Emoji", "Test Emoji"},
        // Chinese (Windows, 2052) before English (Macintosh, 0): both read,
        // the Chinese one shown.
        {"ChineseEnglish.ttf", false, true, true, "测试宋体", "Test Song", "Test Song", "测试宋体"},
        // An English full name holding "Symbol" with no family before it.
        {"SymbolEnglish.ttf", true, false, false, "(none)", "Test Symbol Pi", "(none)", "Test Symbol Pi"},
        // The symbol words are case-sensitive.
        {"LowerSymbol.ttf", false, false, true, "(none)", "test symbol", "test symbolic", "test symbol"},
        // The first of two English full names.
        {"TwoEnglish.ttf", false, false, true, "(none)", "First Name", "(none)", "First Name"},
        // Encoding 10 on platform 3 is not read.
        {"Encoding10.ttf", false, false, false, "(none)", "(none)", "Encoding Ten", "Encoding Ten"},
        // Mac Roman and GB 18030 names decoded.
        {"MacNames.ttf", false, true, true, "测试黑体", "Cafe Black", "Café", "测试黑体"},
        // A record whose string lies past the table's end is skipped.
        {"PastEnd.ttf", false, false, false, "(none)", "(none)", "Past End", "Past End"},
        // No name table: a symbol font shown under the UI font's name.
        {"NoName.ttf", true, false, false, "(none)", "(none)", "(none)", "FixtureFace"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.file);
        auto font = ZFont::fontWithUIFontAndPath(&uiFont, plat::str::fromUtf8(FontNameFixture(row.file)));
        ASSERT_NE(nullptr, font);
        EXPECT_EQ(row.symbol, font->isSymbol());
        EXPECT_EQ(row.hasChinese, font->hasChnFontInfo());
        EXPECT_EQ(row.hasEnglish, font->hasEngFontInfo());
        EXPECT_EQ(row.chinese, FontNameText(font->chnFontName()));
        EXPECT_EQ(row.english, FontNameText(font->engFontName()));
        EXPECT_EQ(row.family, FontNameText(font->familyName()));
        EXPECT_EQ(row.display, plat::str::toUtf8(font->displayName()));
        EXPECT_EQ("FixtureFace", plat::str::toUtf8(font->uiFontName()));
        EXPECT_DOUBLE_EQ(12.0 / 1000, font->ratio());
    }
    // The display name is chosen once.
    auto font = ZFont::fontWithUIFontAndPath(&uiFont, plat::str::fromUtf8(FontNameFixture("ChineseEnglish.ttf")));
    EXPECT_EQ(u"TestSong", font->postScriptName().value_or(u""));
    EXPECT_EQ(&font->displayName(), &font->displayName());
    // No UI font: no font (and an assertion where one is required).
    EXPECT_EQ(nullptr, ZFont::initWithUIFontAndPath(nullptr, u"/none.ttf"));
    if (plat::ChecksEnabled())
        EXPECT_THROW(ZFont::fontWithUIFontAndPath(nullptr, u"/none.ttf"), plat::AssertionFailure);
    else
        EXPECT_EQ(nullptr, ZFont::fontWithUIFontAndPath(nullptr, u"/none.ttf"));
}

// Tables cut short: a header promising more records than the table holds
// reads the records that are there, and nothing is read past the end.
TEST(FontNames, TablesCutShortAreReadUpToTheirEnd) {
    const plat::Font uiFont{"Fixture Face", 12};
    auto record = [](uint16_t platform, uint16_t encoding, uint16_t language, uint16_t id, uint16_t length,
                     uint16_t offset) {
        std::string bytes;
        for (uint16_t value : {platform, encoding, language, id, length, offset}) {
            bytes += static_cast<char>(value >> 8);
            bytes += static_cast<char>(value & 0xFF);
        }
        return bytes;
    };
    // Five records promised, one there, its string right after it.
    std::string table = std::string("\0\0\0\5\0\22", 6) + record(1, 0, 0, 1, 4, 0) + "Kept";
    auto font = ZFont::fontWithNameTable(uiFont, table);
    EXPECT_EQ("Kept", FontNameText(font->familyName()));
    EXPECT_FALSE(font->isSymbol());
    // A string running one byte past the end.
    table = std::string("\0\0\0\1\0\22", 6) + record(1, 0, 0, 1, 5, 0) + "Kept";
    font = ZFont::fontWithNameTable(uiFont, table);
    EXPECT_EQ("(none)", FontNameText(font->familyName()));
    EXPECT_TRUE(font->isSymbol());
    // Shorter than its header, and empty.
    for (std::string shortTable : {std::string("\0\0\0", 3), std::string()}) {
        font = ZFont::fontWithNameTable(uiFont, shortTable);
        EXPECT_EQ("FixtureFace", plat::str::toUtf8(font->displayName()));
    }
}

namespace {

// The tables FreeType gives for the face: what the start-up's own reader of
// table directories must answer.
std::vector<std::optional<std::string>> FontNameFreeTypeTables(const std::string& file, int index,
                                                               const std::vector<std::string_view>& tags) {
    std::vector<std::optional<std::string>> tables(tags.size());
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) return tables;
    FT_Face face = nullptr;
    if (FT_New_Face(library, file.c_str(), index, &face) == 0) {
        for (size_t i = 0; i < tags.size(); ++i) {
            const std::string_view tag = tags[i];
            FT_ULong length = 0;
            const FT_ULong sfnt = FT_MAKE_TAG(tag[0], tag[1], tag[2], tag[3]);
            if (!FT_IS_SFNT(face) || FT_Load_Sfnt_Table(face, sfnt, 0, nullptr, &length) != 0) continue;
            std::string bytes(length, '\0');
            if (length == 0 || FT_Load_Sfnt_Table(face, sfnt, 0, reinterpret_cast<FT_Byte*>(bytes.data()), &length) == 0)
                tables[i] = std::move(bytes);
        }
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return tables;
}

std::string FontNameBytes(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

// The tables of a face as FreeType reads them, for the generated fonts, for
// files made from them (cut short, a table moved past the end, wrapped in a
// collection, a Type 1 program, no font at all) and for the installed faces.
TEST(FontNames, TablesAreCopiedAsFreeTypeReadsThem) {
    plat::fs::TempFolder folder("lectra-font-tables-");
    const std::string test = FontNameFixture("Test.ttf"), serif = FontNameFixture("TestSerif.ttf");
    const std::string bytes = FontNameBytes(test), second = FontNameBytes(serif);
    auto write = [&folder](const char* name, const std::string& content) {
        const std::string path = folder.path() + "/" + name;
        std::ofstream(path, std::ios::binary) << content;
        return path;
    };
    // The first table record's offset (at 12 + 8) moved past the file's end.
    std::string moved = bytes;
    moved[20] = '\x7F';
    // A collection of the two fonts: its header, then both files, each
    // table offset counted from the collection's start.
    auto shifted = [](std::string font, uint32_t by) {
        const size_t count = size_t(uint8_t(font[4])) << 8 | uint8_t(font[5]);
        for (size_t r = 0; r < count; ++r) {
            uint8_t* at = reinterpret_cast<uint8_t*>(font.data()) + 12 + r * 16 + 8;
            uint32_t offset = uint32_t(at[0]) << 24 | uint32_t(at[1]) << 16 | uint32_t(at[2]) << 8 | at[3];
            offset += by;
            for (int b = 0; b < 4; ++b) at[b] = uint8_t(offset >> (24 - 8 * b));
        }
        return font;
    };
    const uint32_t first = 20, next = first + uint32_t(bytes.size());
    std::string collection = std::string("ttcf\0\1\0\0\0\0\0\2", 12);
    for (uint32_t offset : {first, next})
        for (int b = 0; b < 4; ++b) collection += char(offset >> (24 - 8 * b));
    collection += shifted(bytes, first) + shifted(second, next);
    struct Case {
        std::string file;
        int index;
    };
    std::vector<Case> cases;
    for (const char* name : {"ChineseEnglish.ttf", "EmojiFamily.ttf", "Encoding10.ttf", "MacNames.ttf", "NoName.ttf",
                             "PastEnd.ttf", "Test.ttf", "TestSerifBold.ttf"})
        cases.push_back({FontNameFixture(name), 0});
    cases.push_back({test, 1});
    cases.push_back({write("cut-header.ttf", bytes.substr(0, 20)), 0});
    cases.push_back({write("cut-half.ttf", bytes.substr(0, bytes.size() / 2)), 0});
    cases.push_back({write("moved.ttf", moved), 0});
    for (int index : {0, 1, 2}) cases.push_back({write("two.ttc", collection), index});
    cases.push_back({write("program.pfa", "%!PS-AdobeFont-1.0: Nothing 001\n/FontName /Nothing def\n"), 0});
    cases.push_back({write("segments.pfb", std::string("\x80\x01\x10\0\0\0%!PS-AdobeFont", 20)), 0});
    cases.push_back({write("text.ttf", "not a font at all"), 0});
    cases.push_back({folder.path() + "/missing.ttf", 0});
    for (const plat::fonts::InstalledFace& face : plat::fonts::installedFaces()) cases.push_back({face.file, face.index});

    const std::vector<std::string_view> tags = {"head", "name", "OS/2", "cmap", "zzzz"};
    for (const Case& c : cases) {
        const auto expected = FontNameFreeTypeTables(c.file, c.index, tags);
        const auto tables = plat::fonts::copyTables(c.file, c.index, tags);
        ASSERT_EQ(tables.size(), tags.size());
        for (size_t i = 0; i < tags.size(); ++i)
            EXPECT_EQ(tables[i], expected[i]) << c.file << " face " << c.index << " table " << tags[i];
        EXPECT_EQ(plat::fonts::copyTable(c.file, c.index, "name"), expected[1]) << c.file << " face " << c.index;
    }
}
