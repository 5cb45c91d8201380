// The plain-text engine: opening, the reader's settings reaching the
// processor, and paging forward and back over the fixture books on a phone
// and a tablet.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "TXTTestSupport.h"
#include "reflow/BlockLayout.h"

namespace {

using namespace txttest;

TEST(TXTOpening, CodingTextStartAndLength) {
    TxtSession session;
    struct Row {
        const char* file;
        int32_t coding;
        int64_t start;
    } rows[] = {{"river-gb18030.txt", 1, 0}, {"river-utf8-mark.txt", 5, 3}, {"river-utf16le.txt", 3, 2},
                {"river-utf16be.txt", 2, 2}, {"mountain-big5.txt", 6, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.file);
        auto engine = session.Open(TxtFixture(row.file));
        EXPECT_EQ(row.coding, engine->textCoding());
        EXPECT_EQ(row.start, engine->fileStartPos());
        auto length = static_cast<int64_t>(*plat::fs::fileSize(TxtFixture(row.file)));
        EXPECT_EQ(length, engine->totalFileLength());
        EXPECT_EQ(static_cast<uint64_t>(length), engine->nTotalPageNumber());
        auto info = plat::Dict::make();
        engine->getDocInfo(info);
        EXPECT_EQ(length, info->get("number").toInt());
        EXPECT_EQ(u"", info->get("title").toStr());
        EXPECT_TRUE(engine->closeBook());
        EXPECT_FALSE(engine->hasOpenedDoc());
    }
    // A missing file opens nothing; neither does a kit that is not started.
    auto missing = std::make_shared<CMKTXTEngine>();
    EXPECT_EQ(0, missing->openBookfromPath(u"/nonexistent/book.txt"));
    EXPECT_FALSE(missing->hasOpenedDoc());
    while (DruxKitGetStartCount() > 0) DruxKitTerminate();
    auto noKit = std::make_shared<CMKTXTEngine>();
    EXPECT_EQ(0, noKit->openBookfromPath(plat::str::fromUtf8(TxtFixture("river-gb18030.txt"))));
    EXPECT_FALSE(noKit->hasOpenedDoc());
}

// Whether a book holds anything to read: a character that shows, past
// white space, controls, byte-order marks and lines that do not decode.
TEST(TXTOpening, ABookHoldsTextWhenACharacterThatShowsDecodes) {
    TxtSession session;
    const struct {
        const char* name;
        std::string bytes;
        bool text;
    } rows[] = {
        {"empty", "", false},
        {"NUL bytes", std::string(3000, '\0'), false},
        {"white space and line breaks", std::string(" \t\r\n\r\n  ") + "\xe3\x80\x80", false},
        {"a UTF-8 mark alone", "\xef\xbb\xbf", false},
        {"controls", "\x01\x02\x1b\x7f\n", false},
        {"one letter after blank lines", std::string(5000, '\n') + "x", true},
        {"a word", "lamp\n", true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto engine = session.Open(session.Book(row.bytes, std::string(row.name) + ".txt"));
        EXPECT_EQ(row.text, engine->holdsText());
        EXPECT_TRUE(engine->closeBook());
    }
    EXPECT_TRUE(session.Open(TxtFixture("river-gb18030.txt"))->holdsText());
}

// The close answers whether the book's bookmarks were kept: false while
// their file cannot be written (a folder stands at its path).
TEST(TXTOpening, TheCloseSaysWhenTheBookmarksCouldNotBeKept) {
    TxtSession session;
    for (bool blocked : {true, false}) {
        SCOPED_TRACE(blocked ? "blocked" : "writable");
        auto engine = session.Open(TxtFixture("river-gb18030.txt"));
        EXPECT_EQ(!blocked, orveltest::OrvelCloseAfterABookmark(*engine, blocked));
    }
}

TEST(TXTOpening, BlockSizesFontSizesAndScaleClamping) {
    {
        TxtSession session;  // phone at scale 2
        auto engine = session.Open(TxtFixture("river-gb18030.txt"));
        EXPECT_EQ(38.4, engine->fontSize());
        EXPECT_EQ(29u, engine->scaleArray()->size());
        struct Row {
            double scale;
            double fontSize;
            int64_t block;
        } rows[] = {
            {0.625, 24, 3000},  // 12 points
            {0.9375, 36, 2000},  // 18 points
            {0.3, 24, 3000},    // below 12 × s: clamped, the scale rewritten
        };
        for (const Row& row : rows) {
            engine->flowStrategy()->setDScale(row.scale);
            engine->updateBookSettings();
            EXPECT_EQ(row.fontSize, engine->fontSize()) << row.scale;
            EXPECT_EQ(row.block, engine->pageBlockSize()) << row.scale;
        }
        EXPECT_EQ(0.625, engine->flowStrategy()->dScale());
        // 19.2 × 1.3 × 2 = 49.92 (49) snaps to the nearer listed size, 50;
        // 42.24 (42, a listed size) stays.
        engine->flowStrategy()->setDScale(1.3);
        engine->updateBookSettings();
        EXPECT_EQ(50, engine->fontSize());
        EXPECT_EQ(50 / 38.4, engine->flowStrategy()->dScale());
        engine->flowStrategy()->setDScale(1.1);
        engine->updateBookSettings();
        EXPECT_DOUBLE_EQ(42.24, engine->fontSize());
    }
    {
        TxtSession session(plat::DeviceProfile::tablet());
        auto engine = session.Open(TxtFixture("river-gb18030.txt"));
        EXPECT_EQ(1.25, engine->flowStrategy()->dScale());
        EXPECT_EQ(48, engine->fontSize());
        EXPECT_EQ(2500, engine->pageBlockSize());  // 24 points
        EXPECT_EQ(200, engine->pageLineSize());
    }
}

// The x of the first visible character of the first line on the first page.
double TxtFirstInkX(CMKTXTEngine& engine) {
    auto page = TxtPageOf(TxtNext(engine, TxtPageAt(engine.fileStartPos())));
    if (!page) return -1;
    for (const __MP_CHARINFO& info : page->charInfoVec)
        if (info.bVisible) return info.dX;
    return -1;
}

TEST(TXTOpening, FirstLineIndentIsTheSettingInEms) {
    for (double indent : {0.0, 2.0}) {
        TxtSession session;
        CMKSettingData::sharedSetting()->setFirstLineIndent(indent);
        auto engine = session.Open(TxtFixture("river-gb18030.txt"));
        double x = TxtFirstInkX(*engine);
        EXPECT_NEAR(indent * engine->fontSize(), x, 0.05 * engine->fontSize()) << indent;
        // A change reaches the processor at the next settings update.
        CMKSettingData::sharedSetting()->setFirstLineIndent(indent == 0 ? 2.0 : 0.0);
        engine->updateBookSettings();
        EXPECT_NEAR((indent == 0 ? 2.0 : 0.0) * engine->fontSize(), TxtFirstInkX(*engine), 0.05 * engine->fontSize())
            << indent;
    }
}

// ---- Paging ---------------------------------------------------------------------------------

struct TxtBookRow {
    const char* file;
    int32_t coding;
};

const TxtBookRow kTxtPagedBooks[] = {
    {"river-gb18030.txt", 1}, {"river-crlf-gb18030.txt", 1}, {"river-utf8.txt", 4},   {"river-utf8-mark.txt", 5},
    {"river-utf16be.txt", 2}, {"river-utf16le.txt", 3},      {"mountain-big5.txt", 6}, {"field-notes.txt", 4},
};

TEST(TXTPaging, ForwardPagesJoinedGiveTheTextAndBackStaysWithinAPage) {
    for (plat::DeviceProfile profile : {plat::DeviceProfile::phone667(), plat::DeviceProfile::tablet()}) {
        TxtSession session(profile);
        for (const TxtBookRow& row : kTxtPagedBooks) {
            SCOPED_TRACE(std::string(row.file) + " on " + profile.name);
            std::string path = TxtFixture(row.file);
            auto engine = session.Open(path);
            std::vector<TxtPageData> pages = TxtPagesForward(*engine);
            ASSERT_GE(pages.size(), 3u);
            plat::Str joined;
            int64_t expectedStart = engine->fileStartPos();
            for (const TxtPageData& page : pages) {
                EXPECT_EQ(expectedStart, page->startOffset());
                EXPECT_LT(page->startOffset(), page->currentOffset());
                joined += TxtPageOf(page)->pageContent;
                expectedStart = page->currentOffset();
            }
            EXPECT_EQ(engine->totalFileLength(), pages.back()->currentOffset());
            EXPECT_FALSE(engine->canPageNext(pages.back()));
            EXPECT_EQ(TxtDecodedBook(path, row.coding), joined);
            EXPECT_TRUE(engine->dirtyLines().empty());

            // Back from each page: the earliest start from which the text up
            // to the page fits on one page, so at or a little before the
            // page before it (a paragraph's spacing may have cut that one
            // short by a line).
            EXPECT_FALSE(engine->canPagePrevious(pages.front()));
            EXPECT_EQ(nullptr, TxtPrevious(*engine, pages.front()));
            for (size_t i = pages.size() - 1; i > 0; --i) {
                TxtPageData previous = TxtPrevious(*engine, pages[i]);
                ASSERT_TRUE(previous) << i;
                EXPECT_LE(previous->startOffset(), pages[i - 1]->startOffset()) << i;
                EXPECT_GT(previous->startOffset(), i >= 2 ? pages[i - 2]->startOffset() : -1) << i;
                EXPECT_GE(previous->currentOffset(), pages[i]->startOffset()) << i;
            }
        }
    }
}

TEST(TXTPaging, ForwardThenBackGivesTheSameStartsForLinesThatAreParagraphs) {
    // Short lines, each a paragraph of its own, in every coding.
    plat::Str text;
    for (int i = 1; i <= 160; ++i) text += u'第' + plat::str::fromUtf8(std::to_string(i)) + u"行，短短的一句话。\r\n";
    struct Row {
        const char* encoding;
        std::string mark;
    } rows[] = {{"GB18030", ""}, {"UTF-8", "\xEF\xBB\xBF"}, {"UTF-16LE", "\xFF\xFE"}, {"UTF-16BE", "\xFE\xFF"}};
    for (plat::DeviceProfile profile : {plat::DeviceProfile::phone667(), plat::DeviceProfile::tablet()}) {
        TxtSession session(profile);
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(row.encoding) + " on " + profile.name);
            auto engine = session.Open(session.Book(row.mark + plat::text::encode(text, row.encoding).bytes,
                                                    std::string(row.encoding) + ".txt"));
            std::vector<TxtPageData> pages = TxtPagesForward(*engine);
            ASSERT_GE(pages.size(), 3u);
            for (size_t i = pages.size() - 1; i > 0; --i) {
                TxtPageData previous = TxtPrevious(*engine, pages[i]);
                ASSERT_TRUE(previous) << i;
                EXPECT_EQ(pages[i - 1]->startOffset(), previous->startOffset()) << i;
                EXPECT_EQ(pages[i - 1]->currentOffset(), previous->currentOffset()) << i;
            }
        }
    }
}

TEST(TXTPaging, BlocksEndAfterADelimiterOrWithWholeUnits) {
    TxtSession session;
    {
        auto engine = session.Open(TxtFixture("river-gb18030.txt"));
        std::string bytes = TxtReadFile(TxtFixture("river-gb18030.txt"));
        int64_t offset = 0;
        while (auto block = engine->readNextBlockData(&offset)) {
            char last = bytes[static_cast<size_t>(block->end - 1)];
            EXPECT_TRUE(block->end == engine->totalFileLength() || last == '\n' || last == '\r' || last == ' ' ||
                        last == '\t')
                << block->end;
            EXPECT_EQ(block->text, CMKTXTCodec::decode(block->bytes, 1).value_or(u"?"));
        }
    }
    {
        // UTF-16: blocks are exactly the block size unless a supplementary
        // character would be split.
        std::string book = "\xFF\xFE";
        plat::Str text;
        for (int i = 0; i < 3000; ++i) text += i % 7 == 6 ? plat::Str(u"\U00020000") : plat::Str(u"字");
        book += plat::text::encode(text, "UTF-16LE").bytes;
        auto engine = session.Open(session.Book(book));
        int64_t offset = engine->fileStartPos();
        plat::Str joined;
        while (auto block = engine->readNextBlockData(&offset)) {
            EXPECT_EQ(0, block->start % 2);
            int64_t size = block->end - block->start;
            EXPECT_TRUE(size == engine->pageBlockSize() || size == engine->pageBlockSize() - 2 ||
                        block->end == engine->totalFileLength())
                << size;
            joined += block->text;
        }
        EXPECT_EQ(text, joined);
        EXPECT_TRUE(engine->dirtyLines().empty());
    }
}

// The fixture's text with each byte 81 that stands before a space (which
// GB 18030 cannot decode) read as U+FFFD, decoded piece by piece.
plat::Str TxtWithReplacement(const std::string& bytes) {
    plat::Str text;
    size_t from = 0;
    for (size_t bad = bytes.find("\x81\x20"); bad != std::string::npos; bad = bytes.find("\x81\x20", from)) {
        text += CMKTXTCodec::decode(bytes.substr(from, bad - from), 1).value_or(u"?");
        text += u"\uFFFD";
        from = bad + 1;
    }
    return text + CMKTXTCodec::decode(bytes.substr(from), 1).value_or(u"?");
}

TEST(TXTPaging, AnUndecodableLineShowsReplacementsInPlaceAndIsRecordedOnce) {
    TxtSession session;
    std::string path = TxtFixture("undecodable-gb18030.txt");
    auto engine = session.Open(path);
    EXPECT_EQ(CMKTXTEngine::kTextReadable, engine->textReadability());
    std::vector<TxtPageData> pages = TxtPagesForward(*engine);
    plat::Str joined;
    std::string bytes = TxtReadFile(path);
    for (const TxtPageData& page : pages) {
        joined += TxtPageOf(page)->pageContent;
        // Each page's text is what its bytes hold.
        EXPECT_EQ(TxtWithReplacement(bytes.substr(static_cast<size_t>(page->startOffset()),
                                                  static_cast<size_t>(page->currentOffset() - page->startOffset()))),
                  TxtPageOf(page)->pageContent)
            << page->startOffset();
    }
    // Forward and back again: each read of the line records nothing new.
    for (size_t i = pages.size() - 1; i > 0; --i) TxtPrevious(*engine, pages[i]);
    std::vector<std::pair<int64_t, int64_t>> dirty = engine->dirtyLines();
    ASSERT_EQ(1u, dirty.size());

    // The recorded range is exactly the line with its line feed, and the
    // line is on its page, its bad byte shown as U+FFFD.
    size_t bad = bytes.find("\x81\x20");
    size_t lineStart = bytes.rfind('\n', bad) + 1;
    size_t lineEnd = bytes.find('\n', bad) + 1;
    EXPECT_EQ(static_cast<int64_t>(lineStart), dirty[0].first);
    EXPECT_EQ(static_cast<int64_t>(lineEnd - lineStart), dirty[0].second);
    EXPECT_EQ(TxtWithReplacement(bytes), joined);
    EXPECT_EQ(1, std::count(joined.begin(), joined.end(), u'\uFFFD'));
}

TEST(TXTPaging, APageEndingInsideALineBeforeItsBadBytesMapsPastThem) {
    // One long paragraph whose second half holds a byte GB 18030 cannot
    // decode: a page ends in its first half, and the next block starts
    // there and decodes line by line; the bad byte shows as U+FFFD, and the
    // pages' offsets still say where their text is.
    TxtSession session;
    plat::Str head, tail;
    for (int i = 0; i < 400; ++i) head += u"河边的书店 ";
    for (int i = 0; i < 40; ++i) tail += u"第二段文字。";
    std::string gb = plat::text::encode(head, "GB18030").bytes + "\x81\x20" + "abc\n" +
                     plat::text::encode(tail, "GB18030").bytes + "\n";
    auto engine = session.Open(session.Book(gb));
    std::vector<TxtPageData> pages = TxtPagesForward(*engine);
    ASSERT_GE(pages.size(), 2u);
    plat::Str joined;
    for (const TxtPageData& page : pages) {
        joined += TxtPageOf(page)->pageContent;
        std::string range = gb.substr(static_cast<size_t>(page->startOffset()),
                                      static_cast<size_t>(page->currentOffset() - page->startOffset()));
        EXPECT_EQ(TxtWithReplacement(range), TxtPageOf(page)->pageContent) << page->startOffset();
    }
    EXPECT_EQ(TxtWithReplacement(gb), joined);
    EXPECT_EQ(engine->totalFileLength(), pages.back()->currentOffset());
}

TEST(TXTPaging, ParagraphStartsFollowCarriageReturnsOnly) {
    TxtSession session;
    auto lf = session.Open(session.Book("first\nsecond\n", "lf.txt"));
    EXPECT_TRUE(lf->isNewParagraph(0));
    EXPECT_FALSE(lf->isNewParagraph(6));  // after a lone line feed
    auto crlf = session.Open(session.Book("first\r\nsecond\r\n", "crlf.txt"));
    EXPECT_TRUE(crlf->isNewParagraph(7));
    EXPECT_TRUE(crlf->isNewParagraph(6));  // right after the CR
    for (const char* encoding : {"UTF-16LE", "UTF-16BE"}) {
        SCOPED_TRACE(encoding);
        std::string mark = encoding[6] == 'L' ? "\xFF\xFE" : "\xFE\xFF";
        std::string utf16 = mark + plat::text::encode(u"abc\r\nde\nf", encoding).bytes;
        auto wide = session.Open(session.Book(utf16, std::string(encoding) + ".txt"));
        EXPECT_TRUE(wide->isNewParagraph(4));    // the window reaches before the text
        EXPECT_FALSE(wide->isNewParagraph(8));   // after "bc"
        EXPECT_TRUE(wide->isNewParagraph(10));   // right after the CR
        EXPECT_TRUE(wide->isNewParagraph(12));   // after CR LF
        EXPECT_FALSE(wide->isNewParagraph(18));  // after a lone LF
    }
}

TEST(TXTPaging, AMarkedBookStartHasNoPreviousPage) {
    TxtSession session;
    auto engine = session.Open(TxtFixture("river-utf8-mark.txt"));
    for (int64_t start : {0, 2, 3}) {
        TxtPageData page = TxtPageAt(start);
        EXPECT_FALSE(engine->canPagePrevious(page)) << start;
        EXPECT_EQ(nullptr, engine->getPageUpPageData(page)) << start;
    }
    // A page whose preceding text fits on one page goes back to the start.
    TxtPageData first = TxtNext(*engine, TxtPageAt(3));
    TxtPageData second = TxtNext(*engine, first);
    EXPECT_EQ(3, TxtPrevious(*engine, second)->startOffset());
}

TEST(TXTPaging, ABookEndingInBlankLinesPagesToItsEnd) {
    for (int32_t mode : {0, 1, 2}) {
        TxtSession session;
        CMKSettingData::sharedSetting()->setBlanklineStrategy(mode);
        auto engine = session.Open(TxtFixture("blank-end-gb18030.txt"));
        std::vector<TxtPageData> pages = TxtPagesForward(*engine, 50);
        ASSERT_FALSE(pages.empty()) << mode;
        EXPECT_LT(pages.size(), 50u) << mode;
        EXPECT_EQ(engine->totalFileLength(), pages.back()->currentOffset()) << mode;
        EXPECT_FALSE(engine->canPageNext(pages.back())) << mode;
    }
}

TEST(TXTPaging, StepsOfTheSamePage) {
    TxtSession session;
    auto engine = session.Open(TxtFixture("river-gb18030.txt"));
    TxtPageData first = TxtNext(*engine, TxtPageAt(0));
    TxtPageData second = TxtNext(*engine, first);
    for (int32_t action : {2, 4}) {
        auto again = std::dynamic_pointer_cast<CMKTXTDocPageData>(engine->getDocPageDatafromWithAction(second, action));
        ASSERT_TRUE(again);
        EXPECT_EQ(second->startOffset(), again->startOffset());
        EXPECT_EQ(second->currentOffset(), again->currentOffset());
    }
    EXPECT_EQ(nullptr, engine->getDocPageDatafromWithAction(second, 3));
    auto next = std::dynamic_pointer_cast<CMKTXTDocPageData>(engine->getDocPageDatafromWithAction(first, 1));
    EXPECT_EQ(second->startOffset(), next->startOffset());
    auto back = std::dynamic_pointer_cast<CMKTXTDocPageData>(engine->getDocPageDatafromWithAction(second, 0));
    EXPECT_EQ(0, back->startOffset());
}

}  // namespace
