// ZFont over the generated fonts of tests/data/orvelkit/fonts (made by
// tools/orvelkit-fonts/make_name_fonts.py): which names a name table gives,
// which font counts as a symbol font and which name it is shown under.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "Shared/ZFont.h"
#include "core/Assert.h"
#include "core/Text.h"
#include "testkit/Harness.h"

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
