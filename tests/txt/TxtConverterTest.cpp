// The plain-text kit's converter: whole decodes longer than its buffer, the
// offset of the first byte that does not decode (also past the buffer, and
// for a character cut at the end) with the text decoded before it, an
// encoding iconv does not know, and a converter used again after a decode
// that left it shifted or failed.
#include <gtest/gtest.h>

#include <string>

#include "core/Text.h"
#include "txt/TxtConverter.h"

namespace {

TEST(TxtConverter, DecodesWholeOrUpToTheFirstByteThatDoesNotDecode) {
    std::u16string chinese;
    for (int i = 0; i < 3000; ++i) chinese += static_cast<char16_t>(0x4E00 + i % 500);
    const std::string gb = plat::text::encode(chinese, "GB18030").bytes;
    const std::string ascii(5000, 'a');
    struct Row {
        const char* name;
        const char* encoding;
        std::string bytes;
        bool ok;
        std::u16string text;
        size_t errorOffset;
    } rows[] = {
        {"nothing", "UTF-8", "", true, u"", 0},
        {"GB 18030 longer than the buffer", "GB18030", gb, true, chinese, 0},
        {"a character past U+FFFF in UTF-16", "UTF-16LE", std::string("\x3D\xD8\x00\xDE", 4), true, u"\U0001F600", 0},
        {"a bad byte after the first buffer", "UTF-8", ascii + "\x80z", false, std::u16string(5000, u'a'), 5000},
        {"GB 18030 with a bad byte after it", "GB18030", gb + "\xFF", false, chinese, gb.size()},
        {"UTF-8 cut at the end", "UTF-8", "ab\xE4\xB8", false, u"ab", 2},
        {"UTF-16 cut inside a unit", "UTF-16BE", std::string("\0a\0", 3), false, u"a", 2},
        {"Big5 lead at the end", "BIG5", "ab\xA4", false, u"ab", 2},
        {"an encoding iconv does not know", "NO-SUCH-ENCODING", "abc", false, u"", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TxtDecoded decoded = TxtConverter::decode(row.bytes, row.encoding);
        EXPECT_EQ(row.ok, decoded.ok);
        // Compared whole: the long rows would print thousands of units.
        EXPECT_EQ(row.text.size(), decoded.text.size());
        EXPECT_TRUE(row.text == decoded.text);
        if (!row.ok) {
            EXPECT_EQ(row.errorOffset, decoded.errorOffset);
        }
    }
    EXPECT_FALSE(TxtConverter("NO-SUCH-ENCODING").ok());
}

TEST(TxtConverter, EachDecodeStartsFromTheFirstState) {
    // ISO-2022-JP shifts into JIS X 0208 with ESC $ B: "0!" is then one
    // kanji, and two ASCII characters again from the first state.
    TxtConverter converter("ISO-2022-JP");
    ASSERT_TRUE(converter.ok());
    EXPECT_EQ(u"\u4E9C", converter.decode("\x1B$B0!").text);
    EXPECT_EQ(u"0!", converter.decode("0!").text);
    TxtDecoded failed = converter.decode("\x1B$B0");
    EXPECT_FALSE(failed.ok);
    EXPECT_EQ(u"0!", converter.decode("0!").text);
}

}  // namespace
