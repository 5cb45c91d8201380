// The plain-text kit's decoding of bytes that do not all decode: each
// sequence that does not decode reads as one U+FFFD in place, with the
// bytes it stands for; how much of a book's start decodes; and the code
// points decoded without the converter, which are the converter's.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/Text.h"
#include "support/TxtFixtures.h"
#include "txt/CMKTXTCodec.h"
#include "txt/TxtEncodingDetect.h"

namespace {

using namespace txttest;

constexpr char16_t kReplacement = 0xFFFD;

TEST(TXTDecoding, SequencesThatDoNotDecodeReadAsOneReplacementEach) {
    // What a UTF-8 decoder that replaces the longest start of a character
    // gives (as WHATWG's decoder and Python's "replace" do).
    struct Row {
        const char* name;
        int32_t coding;
        std::string bytes;
        plat::Str text;
        std::vector<size_t> replacedBytes;  // the bytes of each U+FFFD, in order
    } rows[] = {
        {"UTF-8 cut at the end", 4, "a\xE2\x80", u"a\uFFFD", {2}},
        {"UTF-8 lead with one follower, then ASCII", 4, "\xE2\x80" "A", u"\uFFFDA", {2}},
        {"UTF-8 overlong: two bytes that never start a character", 4, "\xC0\xAF", u"\uFFFD\uFFFD", {1, 1}},
        {"UTF-8 surrogate: its second byte out of range", 4, "\xED\xA0\x80z", u"\uFFFD\uFFFD\uFFFDz", {1, 1, 1}},
        {"UTF-8 four-byte start before ASCII", 5, "\xF0\x9F\x98x", u"\uFFFDx", {3}},
        {"UTF-8 past U+10FFFF", 4, "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD", {1, 1, 1, 1}},
        {"GB 18030 lead before a space", 1, "\x81 abc", u"\uFFFD abc", {1}},
        {"GB 18030 lead, digit, bad third byte", 1, "\x81\x30\x81\x61", u"\uFFFD0\u4E64", {1}},
        {"UTF-16 LE lone high surrogate", 3, std::string("a\0\x00\xD8" "b\0", 6), u"a\uFFFDb", {2}},
        {"UTF-16 BE lone low surrogate", 2, std::string("\0a\xDC\x00\0b", 6), u"a\uFFFDb", {2}},
        {"Big5 lead at the end", 6, "ab\xA4", u"ab\uFFFD", {1}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<CMKTXTCodec::Stretch> stretches;
        EXPECT_EQ(row.text, CMKTXTCodec::decodeReplacing(row.bytes, row.coding, &stretches));
        size_t bytes = 0, units = 0;
        std::vector<size_t> replaced;
        for (const CMKTXTCodec::Stretch& stretch : stretches) {
            bytes += stretch.bytes;
            units += stretch.units;
            if (stretch.replaced) {
                EXPECT_EQ(1u, stretch.units);
                replaced.push_back(stretch.bytes);
            }
        }
        EXPECT_EQ(row.bytes.size(), bytes);
        EXPECT_EQ(row.text.size(), units);
        EXPECT_EQ(row.replacedBytes, replaced);
    }
}

TEST(TXTDecoding, ALongLineWithManyBadBytesKeepsEveryCharacterAndItsBytes) {
    // Characters of one to four bytes with a bad byte after every seventh,
    // so that characters fall across every point where the decoding of a
    // long line may pause.
    const plat::Str characters[] = {u"a", u"\u00E9", u"\u4E2D", u"\U0001F600", u" "};
    std::string bytes;
    plat::Str expected;
    for (int i = 0; i < 900; ++i) {
        const plat::Str& character = characters[i % 5];
        bytes += plat::str::toUtf8(character);
        expected += character;
        if (i % 7 == 6) {
            bytes += '\xFF';
            expected += kReplacement;
        }
    }
    std::vector<CMKTXTCodec::Stretch> stretches;
    EXPECT_EQ(expected, CMKTXTCodec::decodeReplacing(bytes, CMKTXTCodec::kCodingUTF8, &stretches));
    size_t at = 0;
    for (const CMKTXTCodec::Stretch& stretch : stretches) {
        if (stretch.replaced) {
            EXPECT_EQ('\xFF', bytes[at]) << at;
        }
        at += stretch.bytes;
    }
    EXPECT_EQ(bytes.size(), at);
}

TEST(TXTDecoding, HowMuchOfABooksStartDecodes) {
    std::string russian = plat::text::encode(u"Глава первая\nЭто строка номер один, ветер и старый маяк.\n", "CP1251").bytes;
    std::string gb = plat::text::encode(u"第一章 河边\n天刚蒙蒙亮，河面上还浮着雾。\n", "GB18030").bytes;
    std::mt19937 random(117);
    std::string binary;
    for (int i = 0; i < 20000; ++i) binary.push_back(static_cast<char>(random() & 0xFF));
    struct Row {
        const char* name;
        std::string bytes;
        int32_t coding;
        bool toTheEnd;
        int32_t readability;
    } rows[] = {
        {"Russian in windows-1251 read as GB 18030", russian + russian, 1, true, TxtEncodingDetect::kTextMostlyUndecodable},
        {"random bytes", binary, 1, false, TxtEncodingDetect::kTextMostlyUndecodable},
        {"Chinese with one bad line in three", gb + "\x81 bad\n", 1, true, TxtEncodingDetect::kTextReadable},
        {"Chinese with two bad lines in three", gb.substr(0, gb.find('\n') + 1) + "\x81 bad\n\x81 bad\n", 1, true,
         TxtEncodingDetect::kTextMostlyUndecodable},
        // Blank lines hold no text, good or bad.
        {"bad lines between many blank ones", "\x81 x\n\n\n\n\nok\n\r\n \n", 1, true, TxtEncodingDetect::kTextReadable},
        {"nothing", "", 4, true, TxtEncodingDetect::kTextEmpty},
        {"blank lines only", " \r\n\t\n\n", 4, true, TxtEncodingDetect::kTextEmpty},
        {"UTF-16 blank lines only", std::string(" \0\n\0\r\0\n\0", 8), 3, true, TxtEncodingDetect::kTextEmpty},
        // A read that stops before the end: its last line may be cut, and
        // is judged only when it is the only one.
        {"a line cut inside a character by the read", gb + gb.substr(0, 5), 1, false, TxtEncodingDetect::kTextReadable},
        {"one long line cut by the read", gb.substr(gb.find('\n') + 1, 7), 1, false, TxtEncodingDetect::kTextReadable},
        {"blank start of a longer book", "\n\n\n", 1, false, TxtEncodingDetect::kTextReadable},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.readability, TxtEncodingDetect::readabilityOf(row.bytes, 0, row.coding, row.toTheEnd));
    }
}

// The code points decoded without the converter are the converter's: for
// the fixture books, which decode there whole; for every two-byte and
// four-byte GB 18030 character of the Basic Multilingual Plane among ASCII
// that the converter decodes;
// for every UTF-8 scalar value's boundaries; and for random bytes, where a
// sequence the converter rejects (overlong, surrogate, cut, past U+10FFFF,
// a stray lead or trail) is never decoded here.
TEST(TXTDecoding, CodePointsDecodedWithoutTheConverterAreItsOwn) {
    using txttest::TxtFixture;
    using txttest::TxtReadFile;
    const auto converted = [](std::string_view bytes, int32_t coding) -> std::optional<std::u32string> {
        std::optional<plat::Str> text = CMKTXTCodec::decode(bytes, coding);
        if (!text) return std::nullopt;
        return plat::str::toUtf32(*text);
    };
    const auto expectSame = [&](std::string_view bytes, int32_t coding, bool decodable) {
        std::u32string here;
        const bool decoded = CMKTXTCodec::decodeCodePoints(bytes, coding, &here);
        std::optional<std::u32string> there = converted(bytes, coding);
        if (decodable) {
            EXPECT_TRUE(decoded);
        }
        if (decoded) {
            EXPECT_TRUE(there.has_value());
            if (there) {
                EXPECT_EQ(*there, here);
            }
        }
        return decoded;
    };
    expectSame(TxtReadFile(TxtFixture("river-utf8.txt")), CMKTXTCodec::kCodingUTF8, true);
    expectSame(TxtReadFile(TxtFixture("field-notes.txt")), CMKTXTCodec::kCodingUTF8, true);
    expectSame(TxtReadFile(TxtFixture("river-gb18030.txt")), CMKTXTCodec::kCodingGB18030, true);
    expectSame(TxtReadFile(TxtFixture("mountain-gb18030.txt")), CMKTXTCodec::kCodingGB18030, true);

    std::vector<std::string> characters;
    for (unsigned lead = 0x81; lead <= 0xFE; ++lead)
        for (unsigned trail = 0x40; trail <= 0xFE; ++trail)
            if (trail != 0x7F) characters.push_back({char(lead), char(trail)});
    for (unsigned a = 0x81; a <= 0x84; ++a)
        for (unsigned b = 0x30; b <= 0x39; ++b)
            for (unsigned c = 0x81; c <= 0xFE; ++c)
                for (unsigned d = 0x30; d <= 0x39; ++d) characters.push_back({char(a), char(b), char(c), char(d)});
    for (size_t at = 0; at < characters.size(); at += 512) {
        std::string bytes;
        for (size_t k = at; k < std::min(characters.size(), at + 512); ++k) bytes += characters[k] + "a";
        // What the converter decodes (not the few forms it rejects, nor the
        // four-byte forms past U+FFFF) decodes here too.
        expectSame(bytes, CMKTXTCodec::kCodingGB18030, converted(bytes, CMKTXTCodec::kCodingGB18030).has_value());
    }

    std::string scalars;
    for (char32_t code : {0x7FU, 0x80U, 0x7FFU, 0x800U, 0xD7FFU, 0xE000U, 0xFEFEU, 0xFFFDU, 0xFFFFU, 0x10000U, 0x10FFFFU})
        scalars += plat::str::toUtf8(plat::str::fromUtf32(std::u32string(1, code))) + " ";
    expectSame(scalars, CMKTXTCodec::kCodingUTF8, true);

    std::mt19937 random(122);
    const unsigned char utf8Bytes[] = {'a', ' ', 0x80, 0xBF, 0xC0, 0xC2, 0xDF, 0xE0, 0xA0, 0xED, 0x9F, 0xEF,
                                       0xBB, 0xF0, 0x90, 0xF4, 0x8F, 0xF5, 0xFF};
    const unsigned char gbBytes[] = {'a', '0', '9', 0x30, 0x39, 0x40, 0x7F, 0x80, 0x81, 0x84, 0x85, 0x8F,
                                     0x90, 0xA1, 0xFE, 0xFF, 0x31, 0xA4};
    for (int round = 0; round < 4000; ++round) {
        std::string bytes;
        const bool utf8 = round % 2 == 0;
        for (size_t k = 0, n = 1 + random() % 12; k < n; ++k)
            bytes.push_back(char(utf8 ? utf8Bytes[random() % sizeof utf8Bytes] : gbBytes[random() % sizeof gbBytes]));
        expectSame(bytes, utf8 ? CMKTXTCodec::kCodingUTF8 : CMKTXTCodec::kCodingGB18030, false);
    }
}

}  // namespace
