// Plain-text books whose bytes do not all decode: sequences that do not
// decode read as U+FFFD in place, with page offsets, positions and search
// offsets that still say where the text is; how much of a book's start
// decodes, and the notice a book mostly undecodable starts with; and books
// in encodings the engine does not detect, which show what decodes.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "engines/base/CMKDocDictKeys.h"
#include "engines/txt/CMKTXTFlow.h"
#include "shared/CMKLocalized.h"
#include "TXTTestSupport.h"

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
        {"Russian in windows-1251 read as GB 18030", russian + russian, 1, true, CMKTXTEngine::kTextMostlyUndecodable},
        {"random bytes", binary, 1, false, CMKTXTEngine::kTextMostlyUndecodable},
        {"Chinese with one bad line in three", gb + "\x81 bad\n", 1, true, CMKTXTEngine::kTextReadable},
        {"Chinese with two bad lines in three", gb.substr(0, gb.find('\n') + 1) + "\x81 bad\n\x81 bad\n", 1, true,
         CMKTXTEngine::kTextMostlyUndecodable},
        // Blank lines hold no text, good or bad.
        {"bad lines between many blank ones", "\x81 x\n\n\n\n\nok\n\r\n \n", 1, true, CMKTXTEngine::kTextReadable},
        {"nothing", "", 4, true, CMKTXTEngine::kTextEmpty},
        {"blank lines only", " \r\n\t\n\n", 4, true, CMKTXTEngine::kTextEmpty},
        {"UTF-16 blank lines only", std::string(" \0\n\0\r\0\n\0", 8), 3, true, CMKTXTEngine::kTextEmpty},
        // A read that stops before the end: its last line may be cut, and
        // is judged only when it is the only one.
        {"a line cut inside a character by the read", gb + gb.substr(0, 5), 1, false, CMKTXTEngine::kTextReadable},
        {"one long line cut by the read", gb.substr(gb.find('\n') + 1, 7), 1, false, CMKTXTEngine::kTextReadable},
        {"blank start of a longer book", "\n\n\n", 1, false, CMKTXTEngine::kTextReadable},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.readability, CMKTXTEngine::readabilityOfText(row.bytes, 0, row.coding, row.toTheEnd));
    }
}

// Log lines of the engine, kept while a LogCatch lives.
std::vector<std::string>& TxtLogLines() {
    static std::vector<std::string> lines;
    return lines;
}
void TxtKeepLog(std::string_view line) { TxtLogLines().emplace_back(line); }
struct LogCatch {
    LogCatch() : previous(plat::SetLogHook(TxtKeepLog)) { TxtLogLines().clear(); }
    ~LogCatch() { plat::SetLogHook(previous); }
    plat::LogHook previous;
};

// A book in windows-1251: Russian prose that GB 18030 reads only in part.
std::string TxtRussianBook() {
    plat::Str text;
    for (int i = 1; i <= 60; ++i)
        text += plat::str::compose(u"Это строка номер {0}, ветер и старый маяк на берегу.\n",
                                   {plat::str::fromUtf8(std::to_string(i))});
    return plat::text::encode(text, "CP1251").bytes;
}

TEST(TXTDecoding, ABookMostlyUndecodableStartsWithANoticeAndLogsIt) {
    TxtSession session;
    LogCatch log;
    std::string bytes = TxtRussianBook();
    auto engine = session.Open(session.Book(bytes, "russian.txt"));
    EXPECT_EQ(CMKTXTCodec::kCodingGB18030, engine->textCoding());
    ASSERT_EQ(CMKTXTEngine::kTextMostlyUndecodable, engine->textReadability());
    const plat::Str notice = CMKLocalizedString(CMKTXTEngine::kUndecodableNoticeKey);
    EXPECT_NE(plat::str::fromUtf8(CMKTXTEngine::kUndecodableNoticeKey), notice) << "the bundle lacks the notice";
    EXPECT_EQ(notice, engine->undecodableNotice());
    ASSERT_EQ(1u, TxtLogLines().size());
    EXPECT_NE(std::string::npos, TxtLogLines()[0].find("russian.txt")) << TxtLogLines()[0];
    EXPECT_NE(std::string::npos, TxtLogLines()[0].find("GB18030")) << TxtLogLines()[0];

    // The first page starts with the notice, a paragraph of its own; what
    // follows is the book's text from its first byte, and every page's text
    // is what its bytes hold (the notice aside).
    std::vector<TxtPageData> pages = TxtPagesForward(*engine);
    ASSERT_GE(pages.size(), 2u);
    auto first = TxtPageOf(pages[0]);
    EXPECT_EQ(0u, first->pageContent.find(notice + u"\r\n"));
    EXPECT_EQ(notice.size() + 2, first->noticeUnits);
    plat::Str joined;
    for (const TxtPageData& page : pages) {
        auto text = TxtPageOf(page);
        plat::Str own = text->pageContent.substr(text->noticeUnits);
        std::string range = bytes.substr(static_cast<size_t>(page->startOffset()),
                                         static_cast<size_t>(page->currentOffset() - page->startOffset()));
        EXPECT_EQ(CMKTXTCodec::decodeReplacing(range, CMKTXTCodec::kCodingGB18030, nullptr), own)
            << page->startOffset();
        if (page != pages[0]) {
            EXPECT_EQ(0u, text->noticeUnits);
        }
        joined += own;
    }
    EXPECT_EQ(CMKTXTCodec::decodeReplacing(bytes, CMKTXTCodec::kCodingGB18030, nullptr), joined);
    EXPECT_NE(plat::Str::npos, joined.find(kReplacement));
    // A bookmark of the first page is titled by the book's text, and a
    // search finds nothing in the notice.
    auto title = engine->getBookMarkContentfromPage(pages[0]);
    ASSERT_TRUE(title);
    EXPECT_EQ(plat::Str::npos, title->find(notice.substr(0, 8)));
    auto hit = plat::Dict::make();
    hit->set(kCMKResultText, notice.substr(4, 8));
    auto rects = engine->txtFlow()->getSearchResultRectsFromDataDocPageData(hit, pages[0]);
    ASSERT_TRUE(rects);
    EXPECT_TRUE(rects->empty());
}

TEST(TXTDecoding, BooksTheDetectionDoesNotKnowShowWhatDecodes) {
    // Shift-JIS is read as GB 18030: most of its pairs are GB 18030 pairs
    // too, so it shows other characters and no notice; an ordinary book
    // with a few bad lines shows no notice either.
    TxtSession session;
    LogCatch log;
    plat::Str japanese;
    for (int i = 0; i < 30; ++i) japanese += u"吾輩は猫である。名前はまだ無い。\n";
    auto shiftJis = session.Open(session.Book(plat::text::encode(japanese, "SHIFT_JIS").bytes, "sjis.txt"));
    EXPECT_EQ(CMKTXTCodec::kCodingGB18030, shiftJis->textCoding());
    EXPECT_EQ(CMKTXTEngine::kTextReadable, shiftJis->textReadability());
    auto page = TxtPageOf(TxtNext(*shiftJis, TxtPageAt(0)));
    ASSERT_TRUE(page);
    EXPECT_EQ(0u, page->noticeUnits);
    EXPECT_FALSE(page->pageContent.empty());
    auto fixture = session.Open(TxtFixture("undecodable-gb18030.txt"));
    EXPECT_EQ(CMKTXTEngine::kTextReadable, fixture->textReadability());
    EXPECT_TRUE(TxtLogLines().empty());
}

// A GB 18030 book of short paragraphs, every fourth holding a byte that
// does not decode.
std::string TxtBookWithBadLines() {
    std::string bytes;
    for (int i = 1; i <= 200; ++i) {
        const plat::Str number = plat::str::fromUtf8(std::to_string(i));
        bytes += plat::text::encode(plat::str::compose(u"第{0}段，河边的书店开门了。", {number}), "GB18030").bytes;
        if (i % 4 == 0) bytes += "\x81 ";
        bytes += plat::text::encode(plat::str::compose(u"灯塔 lamp{0}\r\n", {number}), "GB18030").bytes;
    }
    return bytes;
}

TEST(TXTDecoding, PositionsAndSearchOffsetsAcrossReplacedBytesNameTheirText) {
    TxtSession session;
    std::string bytes = TxtBookWithBadLines();
    std::string path = session.Book(bytes, "bad-lines.txt");
    auto engine = session.Open(path);
    std::vector<TxtPageData> pages = TxtPagesForward(*engine);
    ASSERT_GE(pages.size(), 6u);
    // A page well past several bad lines: its position, saved and restored
    // in another opening of the book, gives the same page again (by its
    // offset, as a bookmark), or the page from the next line (by "page", as
    // a reading position), with the same text and percent.
    const TxtPageData& saved = pages[pages.size() / 2];
    auto position = plat::Dict::make();
    ASSERT_TRUE(engine->getPositionfromDataToPosition(saved, position));
    EXPECT_EQ(saved->startOffset(), position->get(kCMKPosPage).toInt());
    auto again = session.Open(path);
    TxtPageData byOffset = TxtPageAt(0);
    auto bookmark = plat::Dict::make();
    bookmark->set(kCMKPosStartOffset, saved->startOffset());
    again->gotoPositionWithPosition(byOffset, bookmark);
    EXPECT_EQ(saved->startOffset(), byOffset->startOffset());
    EXPECT_EQ(saved->currentOffset(), byOffset->currentOffset());
    EXPECT_EQ(TxtPageOf(saved)->pageContent, TxtPageOf(byOffset)->pageContent);
    TxtPageData byPage = TxtPageAt(0);
    again->gotoPositionWithPosition(byPage, position);
    auto restored = plat::Dict::make();
    ASSERT_TRUE(again->getPositionfromDataToPosition(byPage, restored));
    const size_t lineEnd = bytes.find("\r\n", static_cast<size_t>(saved->startOffset())) + 2;
    EXPECT_GE(byPage->startOffset(), saved->startOffset());
    EXPECT_LE(byPage->startOffset(), static_cast<int64_t>(lineEnd));
    EXPECT_EQ(CMKTXTCodec::decodeReplacing(bytes.substr(static_cast<size_t>(byPage->startOffset()),
                                                        static_cast<size_t>(byPage->currentOffset() -
                                                                            byPage->startOffset())),
                                           CMKTXTCodec::kCodingGB18030, nullptr),
              TxtPageOf(byPage)->pageContent);
    EXPECT_NEAR(position->get(kCMKPosPercent).toDouble(), restored->get(kCMKPosPercent).toDouble(),
                static_cast<double>(lineEnd - static_cast<size_t>(saved->startOffset())) / bytes.size());

    // With a page list, a search hit's offset is its word's bytes in the
    // file, also after lines with replaced bytes.
    CMKSettingData::sharedSetting()->setPagesBreakInfo(std::make_shared<plat::Array>(plat::Array{int64_t(0)}));
    auto search = plat::Dict::make();
    search->set(kCMKSearchTitle, plat::Str(u"lamp123"));
    int64_t found = -1;
    while (found < 0 && !search->get(kCMKSearchIsEnd).toBool()) {
        engine->searchingFor(search);
        if (auto results = search->get(kCMKSearchResultsArray).array())
            for (const plat::Value& result : results->items()) found = result.dict()->get(kCMKPosStartOffset).toInt();
    }
    EXPECT_EQ(static_cast<int64_t>(bytes.find("lamp123")), found);
}

}  // namespace

namespace {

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
