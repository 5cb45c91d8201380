// Plain-text books whose bytes do not all decode: sequences that do not
// decode read as U+FFFD in place, with page offsets, positions and search
// offsets that still say where the text is; the notice a book mostly
// undecodable starts with; and books in encodings the engine does not
// detect, which show what decodes. (The codec and the detection alone are
// tested with the plain-text kit, tests/txt.)
#include <gtest/gtest.h>

#include "engines/base/CMKDocDictKeys.h"
#include "engines/txt/CMKTXTFlow.h"
#include "shared/CMKLocalized.h"
#include "TXTTestSupport.h"

namespace {

using namespace txttest;

constexpr char16_t kReplacement = 0xFFFD;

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
