// The plain-text engine's page-break run (on a background thread, as the
// page controller runs it) with its markers, and positions: page numbers,
// percent, going to a position and bookmark titles.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <mutex>

#include "engines/base/CMKDocDictKeys.h"
#include "TXTTestSupport.h"
#include "core/Threads.h"

namespace {

using namespace txttest;

// Records the run's reports; can answer that the breaks exist, and can
// switch page breaks off after a number of pages.
class TxtBreakDelegate : public CMKDocEngineDelegate {
public:
    void generatingProcess(double) override {}
    void completedCatalog() override {}
    // Answering true makes the run save the marker -1003 in place of a list, without calling
    // startingProcessPages. The scale is kept so that a test can compare it with the engine's flow
    // scale.
    bool isPageBreakExists(double scale) override {
        askedScale = scale;
        return exists;
    }
    // Called on the run's thread; the counter is atomic, so it needs no lock.
    void startingProcessPages() override { ++starts; }
    void processingPages(double done) override {
        // The run reports from its own thread, so the two vectors are filled under the mutex.
        std::lock_guard<std::mutex> hold(mutex);
        fractions.push_back(done);
        // The size already counts the report just pushed: with switchOffAfter at 2, the second
        // report turns the setting off. The default -1 never equals a size, so the setting then
        // stays as it is.
        if (static_cast<int>(fractions.size()) == switchOffAfter) CMKSettingData::sharedSetting()->setBEnablePagesBreak(false);
    }
    void savePagesBreakInfo(const std::shared_ptr<plat::Array>& info) override {
        std::lock_guard<std::mutex> hold(mutex);
        // Keeps the shared pointer as handed over, so a test reads the same array object that the
        // engine saved.
        saved.push_back(info);
    }

    // Has to be set before the run starts, as the run's thread reads it without a lock.
    bool exists = false;
    int switchOffAfter = -1;
    // Neither atomic nor locked: the run's thread writes it, and it may be read elsewhere only
    // once that thread has been joined.
    double askedScale = 0;
    std::atomic<int> starts{0};
    std::mutex mutex;
    std::vector<double> fractions;
    std::vector<std::shared_ptr<plat::Array>> saved;
};

// Runs the page breaks on a background thread and joins it.
std::shared_ptr<plat::Array> TxtRunPageBreaks(CMKTXTEngine& engine, TxtBreakDelegate& listener) {
    // Set before the thread starts, and on every call, because a listener with switchOffAfter
    // leaves this shared setting off behind it.
    CMKSettingData::sharedSetting()->setBEnablePagesBreak(true);
    // The run begins at the engine's own start of text, which need not be 0: the book with a byte
    // mark is expected to start at 3.
    TxtPageData from = TxtPageAt(engine.fileStartPos());
    // The lambda holds the engine and the start page by reference; both outlive the thread because
    // it is joined below, in the same function.
    plat::BackgroundThread run =
        plat::BackgroundThread::start("page breaks", [&](const std::atomic<bool>&) { engine.getPagesBreak(from); });
    // After the join, what the run wrote is visible here, including the listener's fields that
    // have no lock.
    run.join();
    EXPECT_EQ(CMKDocEngine::kPagesBreakDone, engine.eGeneratePageBreak());
    std::lock_guard<std::mutex> hold(listener.mutex);
    // One save for one run, whether it is a list or a marker. The vector is never cleared, so a
    // listener can serve for a single call only: a second run with it would count 2.
    EXPECT_EQ(1u, listener.saved.size());
    // Null when nothing was saved; TxtInts turns that into an empty vector, so the caller's
    // comparison fails instead of crashing.
    return listener.saved.empty() ? nullptr : listener.saved.back();
}

// A null list gives an empty vector. Markers such as -1002 come through as plain numbers, so they
// compare like offsets.
std::vector<int64_t> TxtInts(const std::shared_ptr<plat::Array>& list) {
    std::vector<int64_t> out;
    if (list)
        for (const plat::Value& value : list->items()) out.push_back(value.toInt());
    return out;
}

TEST(TXTPageBreaks, TheRunsListEqualsForwardPaging) {
    for (plat::DeviceProfile profile : {plat::DeviceProfile::phone667(), plat::DeviceProfile::tablet()}) {
        TxtSession session(profile);
        for (const char* file : {"river-gb18030.txt", "river-utf16le.txt", "river-utf8-mark.txt", "undecodable-gb18030.txt"}) {
            SCOPED_TRACE(std::string(file) + " on " + profile.name);
            auto engine = session.Open(TxtFixture(file));
            auto listener = std::make_shared<TxtBreakDelegate>();
            engine->setDelegate(listener);
            std::vector<int64_t> expected;
            // Paging forward gives the reference: the run has to list the same start offsets in
            // the same order.
            for (const TxtPageData& page : TxtPagesForward(*engine)) expected.push_back(page->startOffset());
            EXPECT_EQ(expected, TxtInts(TxtRunPageBreaks(*engine, *listener)));
            EXPECT_EQ(1, listener->starts.load());
            // Breaks hold for one font scale only, so the question whether they exist has to carry
            // the scale in use.
            EXPECT_EQ(engine->flowStrategy()->dScale(), listener->askedScale);
            // One report for each page listed.
            EXPECT_EQ(expected.size(), listener->fractions.size());
            // The first report stands for the first page's start, not its end: in a book of 3759
            // bytes, 0.001 is under 4 bytes, far less than a page.
            EXPECT_LT(listener->fractions.front(), 0.001);
            // Equal neighbours pass; progress that goes back does not.
            EXPECT_TRUE(std::is_sorted(listener->fractions.begin(), listener->fractions.end()));
        }
    }
}

// The page breaks of longer books (fixture texts repeated) at several font
// sizes, alignments and hyphenation settings, as the engine found them
// before the run measured its pages without keeping their records: the
// number of pages and an FNV-1a hash of their start offsets. The run must
// keep finding the same pages, the ones paging forward finds.
TEST(TXTPageBreaks, LongerBooksKeepTheirBreaks) {
    struct Row {
        const char* file;
        int copies;
        bool tablet;
        double scale;  // of the font size; 0 keeps the profile's
        int32_t align;
        int32_t hyphenation;
        size_t pages;
        uint64_t hash;
        // Last in the struct and with a default, so the rows that leave it out get false.
        bool oneParagraph = false;  // line breaks turned into spaces
    } rows[] = {
        {"field-notes.txt", 16, false, 0, 3, 1, 87, 0x70d179086a11a0af},
        {"field-notes.txt", 16, false, 0.625, 3, 1, 20, 0x1137bde6ddab1fff},
        {"field-notes.txt", 16, false, 1.3, 0, 1, 76, 0x138e68ae770be8ea},
        {"field-notes.txt", 16, false, 0.9375, 3, 0, 40, 0x142f1055d0451f6c},
        {"field-notes.txt", 16, true, 0, 3, 1, 46, 0xd631b33bdecb144c},
        {"river-utf8.txt", 6, false, 0, 3, 1, 37, 0x6f977e167f57c7e6},
        {"river-utf8.txt", 6, false, 0.625, 1, 1, 17, 0xc956cd94aafb2bb8},
        {"river-gb18030.txt", 9, false, 0, 3, 1, 55, 0x6bb8511fffb13b7d},
        {"river-gb18030.txt", 9, false, 1.3, 3, 1, 86, 0x228c784816820734},
        {"river-gb18030.txt", 9, true, 0, 2, 1, 57, 0x430b802eb574e8bc},
        {"mountain-big5.txt", 16, false, 0, 3, 1, 52, 0x1c9d3a95448fe108},
        {"field-notes.txt", 16, false, 0, 3, 1, 34, 0x11d3be37de66a37a, true},
        {"river-gb18030.txt", 9, false, 0, 3, 1, 39, 0x7f7605993e1effb7, true},
    };
    auto setting = CMKSettingData::sharedSetting();
    // The settings object is shared by the whole process, so the old values are kept and put back
    // after the loop. The loop uses EXPECT throughout: a failing ASSERT would return before they
    // are restored.
    const int32_t align = setting->textAlign(), hyphenation = setting->nHyphenationLanguage();
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.file) + " x" + std::to_string(row.copies) + (row.oneParagraph ? " joined" : "") +
                     (row.tablet ? " tablet" : " phone") +
                     " scale " + std::to_string(row.scale) + " align " + std::to_string(row.align) + " hyphenation " +
                     std::to_string(row.hyphenation));
        TxtSession session(row.tablet ? plat::DeviceProfile::tablet() : plat::DeviceProfile::phone667());
        setting->setTextAlign(row.align);
        setting->setNHyphenationLanguage(row.hyphenation);
        std::string text = TxtReadFile(TxtFixture(row.file)), bytes;
        for (int i = 0; i < row.copies; ++i) bytes += text;
        // Swaps byte for byte, so the book keeps its length and "\r\n" becomes two spaces. This
        // works on encoded text because neither byte occurs inside a longer UTF-8 or GB18030
        // character.
        if (row.oneParagraph) std::replace_if(bytes.begin(), bytes.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
        auto engine = session.Open(session.Book(bytes));
        if (row.scale > 0) engine->flowStrategy()->setDScale(row.scale);
        // Comes after the alignment, hyphenation and scale are set and before the run and the
        // paging, so that both lay out under the same settings.
        engine->updateBookSettings();
        auto listener = std::make_shared<TxtBreakDelegate>();
        engine->setDelegate(listener);
        std::vector<int64_t> starts = TxtInts(TxtRunPageBreaks(*engine, *listener));
        // The offset basis of 64-bit FNV-1a; an empty list would hash to this value.
        uint64_t hash = 14695981039346656037ull;
        // Feeds the eight bytes of a start, lowest first, whatever the machine's byte order. Each
        // byte is xored in before the multiplication, which wraps in unsigned arithmetic. The
        // order of the starts counts too, so the hash is no mere sum.
        for (int64_t start : starts)
            for (int shift = 0; shift < 64; shift += 8) hash = (hash ^ ((static_cast<uint64_t>(start) >> shift) & 0xFF)) * 1099511628211ull;
        EXPECT_EQ(row.pages, starts.size());
        // A mismatch prints the hash found in hexadecimal, the form used in the table.
        EXPECT_EQ(row.hash, hash) << "0x" << std::hex << hash;
        // Paging forward lays out whole pages with their records.
        std::vector<int64_t> forward;
        for (const TxtPageData& page : TxtPagesForward(*engine)) forward.push_back(page->startOffset());
        // The table pins absolute values; this compares the two ways of paging with each other, so
        // a difference between run and paging shows even where a table value is replaced.
        EXPECT_EQ(forward, starts);
    }
    setting->setTextAlign(align);
    setting->setNHyphenationLanguage(hyphenation);
}

// A measured page's block ends where reading the block ends it, found in
// the window's bytes: from every character of books whose lines end in
// delimiters, of one long paragraph, of a line longer than reading
// reaches for a delimiter and of a book ending without one; with the window
// over all of the book or its first part only (a block past it is read).
TEST(TXTPageBreaks, AWindowEndsABlockAsReadingDoes) {
    TxtSession session;
    std::string notes, river, longLine(20000, 'x');
    for (int i = 0; i < 8; ++i) notes += TxtReadFile(TxtFixture("field-notes.txt"));
    for (int i = 0; i < 4; ++i) river += TxtReadFile(TxtFixture("river-gb18030.txt"));
    std::string joined = notes;
    std::replace_if(joined.begin(), joined.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    struct Row {
        std::string bytes;
        // Picks the coding for the window, which has to be told; the engine is opened with the
        // path alone.
        bool gb18030;
    } rows[] = {{notes, false},          {river, true},          {joined, false},
                {notes + longLine + notes, false}, {notes + "tail" + longLine, false}};
    for (const Row& row : rows) {
        auto engine = session.Open(session.Book(row.bytes));
        ASSERT_TRUE(engine);
        const int64_t first = engine->fileStartPos(), total = engine->totalFileLength();
        const int32_t coding = row.gb18030 ? CMKTXTCodec::kCodingGB18030 : CMKTXTCodec::kCodingUTF8;
        // A part of the book ends after a delimiter, as a window does.
        int64_t part = first + (total - first) * 3 / 5;
        while (part > first && row.bytes[static_cast<size_t>(part - 1)] != ' ' && row.bytes[static_cast<size_t>(part - 1)] != '\n') --part;
        // The cut behind a space or line feed also falls between characters, since neither byte
        // occurs inside a longer character of the two codings. The window therefore gets whole
        // characters in its shorter form too.
        for (int64_t windowEnd : {total, part}) {
            std::string windowBytes = row.bytes.substr(static_cast<size_t>(first), static_cast<size_t>(windowEnd - first));
            CMKTXTWindow window;
            // The second argument is the file offset of the window's first byte; with it the
            // window answers in file offsets, which can be compared with those of reading.
            ASSERT_TRUE(window.fill(windowBytes, first, coding)) << row.bytes.size() << " to " << windowEnd;
            size_t found = 0;
            // The last entry of offsets is not tried as a start. Writing k + 1 on the left avoids
            // the wrap of size() - 1 for an empty vector.
            for (size_t k = 0; k + 1 < window.offsets.size(); ++k) {
                const int64_t from = window.fileOffsetOfChar(k);
                // No block can end at -1, so an answer of true that left the end unset would fail
                // the comparison.
                int64_t end = -1;
                // False means that the window cannot tell the end from its own bytes; such a start
                // is skipped and not counted.
                if (!window.blockEnd(from, engine->pageBlockSize(), total, CMKTXTEngine::kMaxLineExtension, &end)) continue;
                ++found;
                int64_t read = from;
                std::string bytes;
                // The offset goes in as the block's start and comes back as its end, which is the
                // value compared.
                ASSERT_TRUE(engine->readNextBlockBytes(&read, &bytes));
                // Stops at the first difference; with a start at every character, EXPECT could
                // report thousands.
                ASSERT_EQ(read, end) << "from " << from << " of " << total;
            }
            // Keeps the skipping above from emptying the test: of 1000 offsets, more than 500 must
            // have been answered by the window.
            EXPECT_GT(found, window.offsets.size() / 2);
        }
    }
}

TEST(TXTPageBreaks, MarkersInsteadOfAList) {
    TxtSession session;
    {
        auto engine = session.Open(TxtFixture("river-gb18030.txt"));
        auto listener = std::make_shared<TxtBreakDelegate>();
        listener->exists = true;
        engine->setDelegate(listener);
        EXPECT_EQ(std::vector<int64_t>{-1003}, TxtInts(TxtRunPageBreaks(*engine, *listener)));
        // The question comes before the start: with breaks that exist, the run never announces any
        // pages.
        EXPECT_EQ(0, listener->starts.load());
    }
    {
        auto engine = session.Open(TxtFixture("river-gb18030.txt"));
        auto listener = std::make_shared<TxtBreakDelegate>();
        listener->switchOffAfter = 2;
        engine->setDelegate(listener);
        // The pages measured before the switch-off are dropped: the marker stands alone, not
        // behind a partial list.
        EXPECT_EQ(std::vector<int64_t>{-1002}, TxtInts(TxtRunPageBreaks(*engine, *listener)));
        // No page is reported after the one that turned the setting off.
        EXPECT_EQ(2u, listener->fractions.size());
    }
    {
        // Nothing of the book decodes: its bad bytes show as U+FFFD, so its
        // pages hold text, and the run lists them as paging finds them.
        std::string bytes;
        // Nine bytes a line, 3600 in all. The space after the last \xFF also ends the escape,
        // which would otherwise take the "ba" of "bad" as hexadecimal digits.
        for (int line = 0; line < 400; ++line) bytes += "\x81\x20\xFF\xFF bad\n";
        auto engine = session.Open(session.Book(bytes));
        auto listener = std::make_shared<TxtBreakDelegate>();
        engine->setDelegate(listener);
        std::vector<int64_t> expected;
        std::vector<TxtPageData> pages = TxtPagesForward(*engine);
        for (const TxtPageData& page : pages) expected.push_back(page->startOffset());
        EXPECT_EQ(expected, TxtInts(TxtRunPageBreaks(*engine, *listener)));
        // ASSERT, because back() on an empty vector is undefined.
        ASSERT_GE(pages.size(), 2u);
        EXPECT_EQ(engine->totalFileLength(), pages.back()->currentOffset());
    }
}

TEST(TXTPositions, PositionsOfPagesWithAndWithoutAList) {
    TxtSession session;
    auto engine = session.Open(TxtFixture("river-gb18030.txt"));
    auto setting = CMKSettingData::sharedSetting();
    auto list = plat::Array::make();
    // Ten pages starting at 0, 300 and so on up to 2700.
    for (int64_t i = 0; i < 10; ++i) list->push(i * 300);
    setting->setPagesBreakInfo(list);
    struct Row {
        int64_t start;
        double percent;
        int64_t number;
    } rows[] = {{0, 0, 1}, {2700, 1, 10}, {900, 0.3, 4}, {950, 0.3, 4}};
    // With a list, percent is the page's index over the count, and 1 on the last page. Start 950
    // lies in the page from 900, index 3: 3 / 10 = 0.3, number 4. Start 2700 has index 9, which
    // would give 0.9, but as the last page it gives 1.
    for (const Row& row : rows) {
        TxtPageData page = TxtPageAt(row.start);
        // The end offset must not decide here: for start 900 it would give 1200 / 3759, about
        // 0.32, instead of 0.3.
        page->setCurrentOffset(row.start + 300);
        auto position = plat::Dict::make();
        ASSERT_TRUE(engine->getPositionfromDataToPosition(page, position));
        EXPECT_EQ(row.percent, position->get(kCMKPosPercent).toDouble()) << row.start;
        EXPECT_EQ(row.number, position->get(kCMKPosCurrentPageNumber).toInt()) << row.start;
        EXPECT_EQ(10, position->get(kCMKPosTotalNumber).toInt());
        // The page's own start, 950 in the last row, not the 900 of the list entry it falls under.
        EXPECT_EQ(row.start, position->get(kCMKPosPage).toInt());
        EXPECT_EQ(engine->flowStrategy()->dScale(), position->get(kCMKPosFlowScale).toDouble());
    }
    // A list starting with -1 is no list: percent from the offsets.
    setting->setPagesBreakInfo(std::make_shared<plat::Array>(plat::Array{plat::Value(int64_t(-1))}));
    TxtPageData page = TxtPageAt(1000);
    page->setCurrentOffset(1500);
    // A fresh dictionary, so that the check for a missing page number is not misled by an earlier
    // call.
    auto position = plat::Dict::make();
    ASSERT_TRUE(engine->getPositionfromDataToPosition(page, position));
    // Counted from the page's end, 1500, not its start: 1500 / 3759 is about 0.40, while 1000
    // would give 0.27.
    EXPECT_FLOAT_EQ(1500.0f / 3759.0f, static_cast<float>(position->get(kCMKPosPercent).toDouble()));
    EXPECT_FALSE(position->has(kCMKPosCurrentPageNumber));
    page->setCurrentOffset(engine->totalFileLength());
    engine->getPositionfromDataToPosition(page, position);
    EXPECT_EQ(1.0, position->get(kCMKPosPercent).toDouble());
    EXPECT_FALSE(engine->getPositionfromDataToPosition(nullptr, position));
}

TEST(TXTPositions, PercentAndPageNumbersToOffsets) {
    TxtSession session;
    auto engine = session.Open(session.Book(std::string(10000, 'a')));
    auto position = plat::Dict::make();
    ASSERT_TRUE(engine->getPosfromPercentToPos(0, position));
    // The offset is at least 1 even for percent 0, while the percent itself stays 0.
    EXPECT_EQ(1, position->get(kCMKPosPage).toInt());
    EXPECT_EQ(0.0, position->get(kCMKPosPercent).toDouble());
    engine->getPosfromPercentToPos(1.0, position);
    EXPECT_EQ(10000, position->get(kCMKPosPage).toInt());
    EXPECT_EQ(1.0, position->get(kCMKPosPercent).toDouble());
    engine->getPosfromPercentToPos(0.25, position);
    EXPECT_EQ(2500, position->get(kCMKPosPage).toInt());
    // NaN and 1e300 have no int64_t value, and converting them is undefined in C++, so they have
    // to be caught before the conversion. The result must lie within 1 to 10000 for each.
    for (double odd : {-3.0, 7.0, std::nan(""), 1e300}) {
        engine->getPosfromPercentToPos(odd, position);
        int64_t offset = position->get(kCMKPosPage).toInt();
        EXPECT_TRUE(offset >= 1 && offset <= 10000) << odd;
    }

    auto list = std::make_shared<plat::Array>(plat::Array{int64_t(0), int64_t(5000), int64_t(9800), int64_t(9900)});
    auto byNumber = plat::Dict::make();
    // The same key carries a page number in and a file offset out: number 3 is entry 2 of the
    // list, 9800.
    byNumber->set(kCMKPosPage, int64_t(3));
    engine->getPosfromPagesInfoToPos(list, byNumber);
    EXPECT_EQ(9800, byNumber->get(kCMKPosPage).toInt());
    EXPECT_EQ(3, byNumber->get(kCMKPosCurrentPageNumber).toInt());
    EXPECT_EQ(4, byNumber->get(kCMKPosTotalNumber).toInt());
    // Index 2 of 4 entries: 2 / 4.
    EXPECT_EQ(0.5, byNumber->get(kCMKPosPercent).toDouble());
    // Set again because the call before replaced the number with an offset.
    byNumber->set(kCMKPosPage, int64_t(1));
    engine->getPosfromPagesInfoToPos(list, byNumber);
    // The first entry is 0, but the offset handed back is 1, the same lower bound as for percent
    // 0.
    EXPECT_EQ(1, byNumber->get(kCMKPosPage).toInt());
    EXPECT_EQ(0.0, byNumber->get(kCMKPosPercent).toDouble());
    // Without a list the dictionary's percent decides.
    auto byPercent = plat::Dict::make();
    byPercent->set(kCMKPosPercent, 0.5);
    engine->getPosfromPagesInfoToPos(nullptr, byPercent);
    EXPECT_EQ(5000, byPercent->get(kCMKPosPage).toInt());

    // Gives the index of the last entry not above the value, or -1 when the value is below the
    // first. 9799 is still under 9800, so it belongs to entry 1; 20000 is past the end and stays
    // with entry 3.
    EXPECT_EQ(-1, CMKTXTEngine::queryIndexValue(list, -5));
    EXPECT_EQ(0, CMKTXTEngine::queryIndexValue(list, 0));
    EXPECT_EQ(1, CMKTXTEngine::queryIndexValue(list, 9799));
    EXPECT_EQ(3, CMKTXTEngine::queryIndexValue(list, 20000));
}

TEST(TXTPositions, GoingToAPosition) {
    TxtSession session;
    auto engine = session.Open(TxtFixture("river-utf8-mark.txt"));
    struct Row {
        const char* key;
        int64_t value;
        int64_t start;  // -1: the start the forward pages have there
    } rows[] = {{kCMKPosPage, 15, 3},
                {kCMKPosPage, 1, 3},
                {kCMKPosPage, 0, 3},
                // Before the text's start (a damaged record): the start.
                {kCMKPosPage, -5, 3},
                {kCMKPosPage, std::numeric_limits<int64_t>::min(), 3}};
    // Subtracting from the smallest int64_t would overflow, so a position has to be bounded before
    // it is used in arithmetic.
    for (const Row& row : rows) {
        TxtPageData page = TxtPageAt(0);
        auto position = plat::Dict::make();
        position->set(row.key, row.value);
        // The result goes into the page passed in: its offsets and its laid-out text are both
        // replaced.
        engine->gotoPositionWithPosition(page, position);
        EXPECT_EQ(row.start, page->startOffset()) << row.value;
        EXPECT_TRUE(TxtPageOf(page)) << row.value;
    }
    // An offset inside a line moves on to the next line's start.
    std::string bytes = TxtReadFile(TxtFixture("river-utf8-mark.txt"));
    size_t inside = bytes.find("\xE8\x80\x81\xE5\x91\xA8\xE5\x90\xAC");  // 老周听 (a line start)
    ASSERT_NE(std::string::npos, inside);
    TxtPageData page = TxtPageAt(0);
    auto position = plat::Dict::make();
    // 27 bytes before the line's start, which has to fall inside the line just before it; from an
    // earlier line the page would start elsewhere.
    position->set(kCMKPosPage, static_cast<int64_t>(inside - 30 + 3));
    engine->gotoPositionWithPosition(page, position);
    EXPECT_EQ(static_cast<int64_t>(inside), page->startOffset());
    // The book's end: the page before it.
    position->set(kCMKPosPage, engine->totalFileLength());
    engine->gotoPositionWithPosition(page, position);
    EXPECT_EQ(engine->totalFileLength(), page->currentOffset());
    // By start offset alone.
    auto byOffset = plat::Dict::make();
    byOffset->set(kCMKPosStartOffset, static_cast<int64_t>(inside));
    engine->gotoPositionWithPosition(page, byOffset);
    // An offset that is already a line's start stays where it is.
    EXPECT_EQ(static_cast<int64_t>(inside), page->startOffset());
}

TEST(TXTPositions, BookmarkTitles) {
    TxtSession session;
    std::string gb = plat::text::encode(u"\r\n\u3000\r\n第一章　秋天的码头来了\r\n正文从这里开始，写得很长很长。\r\n", "GB18030").bytes;
    auto engine = session.Open(session.Book(gb));
    TxtPageData page = TxtNext(*engine, TxtPageAt(0));
    // Empty lines and one holding only an ideographic space are passed over; the title is the
    // first line with visible text, without the line after it. The "?" makes a missing title show
    // up as a mismatch.
    EXPECT_EQ(u"第一章　秋天的码头来了", engine->getBookMarkContentfromPage(page).value_or(u"?"));
    EXPECT_EQ(0, engine->getReflowParaIndex(page));
    // Blank text only, or no page text: no title.
    auto blank = session.Open(session.Book("   \r\n\r\n  \n", "blank.txt"));
    EXPECT_FALSE(blank->getBookMarkContentfromPage(TxtNext(*blank, TxtPageAt(0))));
    EXPECT_FALSE(engine->getBookMarkContentfromPage(TxtPageAt(0)));
}

TEST(TXTPositions, PagingAlongTheList) {
    TxtSession session;
    auto engine = session.Open(TxtFixture("river-gb18030.txt"));
    // The checks below use pages 0 to 2, so the fixture has to fill at least three pages.
    std::vector<TxtPageData> pages = TxtPagesForward(*engine);
    auto list = plat::Array::make();
    for (const TxtPageData& page : pages) list->push(page->startOffset());
    CMKSettingData::sharedSetting()->setPagesBreakInfo(list);
    // The second argument picks the direction along the list: 1 gives the next entry, 0 the
    // previous one, and 2 the page's own.
    auto next = std::dynamic_pointer_cast<CMKTXTDocPageData>(engine->getDocPageFromPageBreakWithAction(pages[1], 1));
    EXPECT_EQ(pages[2]->startOffset(), next->startOffset());
    auto previous = std::dynamic_pointer_cast<CMKTXTDocPageData>(engine->getDocPageFromPageBreakWithAction(pages[2], 0));
    EXPECT_EQ(pages[1]->startOffset(), previous->startOffset());
    auto same = std::dynamic_pointer_cast<CMKTXTDocPageData>(engine->getDocPageFromPageBreakWithAction(pages[2], 2));
    EXPECT_EQ(pages[2]->startOffset(), same->startOffset());
}

}  // namespace
