// The plain-text kit's encoding detection: marks and first bytes, the
// fixture books and their Big5 scores.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>

#include "support/TxtFixtures.h"
#include "txt/TxtEncodingDetect.h"

namespace {

using namespace txttest;

std::string TxtBytes(std::initializer_list<int> bytes) {
    std::string out;
    for (int b : bytes) out.push_back(static_cast<char>(b));
    return out;
}

TEST(TXTDetection, MarksAndFirstBytesDecideTheCoding) {
    std::string twoByteUtf8;
    for (int i = 0; i < 20; ++i) twoByteUtf8 += "ab\xC3\xA9";  // 80 bytes: 20 two-byte sequences
    twoByteUtf8 += std::string(70, 'x');
    struct Row {
        const char* name;
        std::string head;
        int32_t coding;
    } rows[] = {
        {"empty", "", 0},
        {"one byte", "A", 0},
        {"UTF-8 mark", TxtBytes({0xEF, 0xBB, 0xBF, 'a', 'b'}), 5},
        {"EF BB without BF", TxtBytes({0xEF, 0xBB, 0x41, 'a'}), 1},
        {"EF BB at the end", TxtBytes({0xEF, 0xBB}), 1},
        {"UTF-16 LE mark", TxtBytes({0xFF, 0xFE, 'a', 0}), 3},
        {"UTF-16 BE mark", TxtBytes({0xFE, 0xFF, 0, 'a'}), 2},
        // ASCII decides nothing: a start of ASCII only reads as UTF-8, and
        // the UTF-8 test starts at the first byte above 0x7F.
        {"60 bytes of ASCII", std::string(60, 'a'), 4},
        {"a start of ASCII only", std::string(5000, 'a'), 4},
        {"ASCII, then curly quotes and a dash", std::string(300, 'a') + "\xE2\x80\x9C" "b\xE2\x80\x9D \xE2\x80\x94 c", 4},
        {"ASCII, then Chinese in GB 18030", std::string(300, 'a') + TxtBytes({0xD6, 0xD0, 0xCE, 0xC4, 0xC4, 0xDA}), 1},
        {"ASCII, then a lone continuation byte", std::string(300, 'a') + "\x80zz", 1},
        // A character the sample's end cuts is neither right nor wrong.
        {"a dash cut at byte 100", std::string(64, 'a') + "\xE2\x80\x94" + std::string(31, 'b') + "\xE2\x80\x94xyz", 4},
        {"150 bytes, 20 two-byte sequences in the first 100", twoByteUtf8, 4},
        {"short UTF-8 with one sequence", "abc\xE4\xB8\xAD", 4},
        {"short text cut inside a sequence", "abc\xE4\xB8", 4},
        {"a lone continuation byte", "abc\x80zz", 1},
        {"GB 18030 Chinese", TxtBytes({0xD6, 0xD0, 0xCE, 0xC4, 0xC4, 0xDA, 0xC8, 0xDD}), 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.coding, TxtEncodingDetect::codingOfHead(row.head));
    }
    // The strict test (which takes four-byte sequences) is consulted below
    // 100 bytes only; the rate test counts them for nothing.
    const std::string emoji = "\xF0\x9F\x98\x80";
    EXPECT_EQ(4, TxtEncodingDetect::codingOfHead(std::string(95, 'a') + emoji));
    EXPECT_EQ(1, TxtEncodingDetect::codingOfHead(std::string(96, 'a') + emoji));
}

TEST(TXTDetection, FixtureBooksAndTheirBig5Scores) {
    struct Row {
        const char* file;
        int32_t coding;
    } rows[] = {
        {"river-gb18030.txt", 1},   {"river-crlf-gb18030.txt", 1}, {"river-utf8.txt", 4},
        {"river-utf8-mark.txt", 5}, {"river-utf16be.txt", 2},      {"river-utf16le.txt", 3},
        {"mountain-big5.txt", 6},   {"mountain-gb18030.txt", 1},   {"field-notes.txt", 4},
        {"undecodable-gb18030.txt", 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.file);
        std::string head = TxtReadFile(TxtFixture(row.file)).substr(0, TxtEncodingDetect::kDetectionReadOnBytes);
        EXPECT_EQ(row.coding, TxtEncodingDetect::codingOfHead(head));
    }
    // The same traditional text in both encodings lies on both sides of
    // the threshold, with room.
    auto score = [](const char* file) {
        std::string head = TxtReadFile(TxtFixture(file)).substr(0, TxtEncodingDetect::kDetectionBytes);
        return TxtEncodingDetect::big5Score(reinterpret_cast<const uint8_t*>(head.data()), head.size());
    };
    EXPECT_GE(score("mountain-big5.txt"), TxtEncodingDetect::kBig5Threshold + 3);
    EXPECT_LT(score("mountain-gb18030.txt"), TxtEncodingDetect::kBig5Threshold - 3);
    EXPECT_LT(score("river-gb18030.txt"), TxtEncodingDetect::kBig5Threshold - 3);
    // The table's fixed head and its empty last cell.
    EXPECT_EQ(600, TxtEncodingDetect::big5Weight(0xAA, 0xBA));
    EXPECT_EQ(593, TxtEncodingDetect::big5Weight(0xA6, 0x62));
    EXPECT_EQ(0, TxtEncodingDetect::big5Weight(0xA4, 0xB6));
}

}  // namespace
