// Chapter headings of plain-text books: the heading test, exact offsets in
// every encoding, the stored outline, progress reports and titles by offset.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>

#include "engines/base/CMKDocDictKeys.h"
#include "engines/txt/CMKTXTCatalog.h"
#include "TXTTestSupport.h"

namespace {

using namespace txttest;

TEST(TXTCatalog, HeadingLines) {
    struct Row {
        const char16_t* line;
        bool heading;
    } rows[] = {
        {u"第一百章 归来", true},
        {u"第 12 回", true},
        {u"第一章", true},
        {u"第１２节　夜", true},
        {u"《第三卷》", true},
        {u"——第二部", true},
        {u"卷首第一章", false},        // 第 after an ordinary character
        {u"第一天的早晨", false},      // a numeral, then no unit word
        {u"第章", false},              // no numeral
        {u"第一", false},              // ends before deciding
        {u"次第三章", false},
        {u"这是第一次", false},
    };
    for (const Row& row : rows) EXPECT_EQ(row.heading, CMKTXTCatalog::analyseLineText(row.line)) << plat::str::toUtf8(row.line);

    // Accepted lines: 3 to 49 units before trimming; trimmed both ends.
    EXPECT_EQ(u"第一章 夜", CMKTXTCatalog::formatLineText(u"\u3000 第一章 夜\r").value_or(u"?"));
    EXPECT_FALSE(CMKTXTCatalog::formatLineText(u"第一"));
    EXPECT_TRUE(CMKTXTCatalog::formatLineText(u"第一\r"));
    plat::Str sixty = u"第一章" + plat::Str(57, u'字');
    EXPECT_FALSE(CMKTXTCatalog::formatLineText(sixty));
    EXPECT_EQ(u" \t ", CMKTXTCatalog::formatLineText(u" \t ").value_or(u"?"));  // nothing but blanks: taken whole
}

// Scans a book through a catalog and answers its entries.
std::shared_ptr<plat::Array> TxtScan(const std::string& path, int32_t coding,
                                     CMKDocCatalogDelegate* delegate = nullptr) {
    CMKTXTCatalog catalog(plat::str::fromUtf8(path), coding);
    catalog.setDelegate(delegate);
    return catalog.getOutline();
}

TEST(TXTCatalog, HeadingOffsetsInEveryEncoding) {
    TxtSession session;
    struct Row {
        const char* file;
        int32_t coding;
        size_t chapters;
        const char* encoding;
    } rows[] = {
        {"river-gb18030.txt", 1, 6, "GB18030"},      {"river-crlf-gb18030.txt", 1, 6, "GB18030"},
        {"river-utf8.txt", 4, 6, "UTF-8"},           {"river-utf8-mark.txt", 5, 6, "UTF-8"},
        {"river-utf16be.txt", 2, 6, "UTF-16BE"},     {"river-utf16le.txt", 3, 6, "UTF-16LE"},
        {"mountain-big5.txt", 6, 4, "BIG5"},         {"mountain-gb18030.txt", 1, 4, "GB18030"},
        {"field-notes.txt", 4, 0, "UTF-8"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.file);
        std::string path = TxtFixture(row.file);
        std::string bytes = TxtReadFile(path);
        auto entries = TxtScan(path, row.coding);
        ASSERT_EQ(row.chapters, entries->size());
        for (const plat::Value& value : entries->items()) {
            auto entry = value.dict();
            plat::Str title = entry->get(kCMKCatalogTitle).toStr();
            EXPECT_FALSE(entry->get(kCMKCatalogHasChild).toBool(true));
            // The bytes at the entry's offset are the title in the book's
            // encoding.
            std::string encoded = plat::text::encode(title, row.encoding).bytes;
            EXPECT_EQ(encoded, bytes.substr(static_cast<size_t>(entry->get(kCMKCatalogPage).toInt()), encoded.size()))
                << plat::str::toUtf8(title);
        }
    }
}

class TxtProgress : public CMKDocCatalogDelegate {
public:
    void generatingProcess(double progress) override { reports.push_back(progress); }
    std::vector<double> reports;
};

TEST(TXTCatalog, ProgressEveryTwentyAcceptedLines) {
    TxtSession session;
    std::string book;
    int accepted = 0;
    for (int i = 0; i < 1045; ++i) {
        if (i % 23 == 0 && i / 23 < 45) {
            book += "\xB5\xDA" + std::to_string(i / 23 + 1) + "\xD5\xC2\n";  // 第n章
        } else {
            book += "line " + std::to_string(i) + "\n";
        }
        ++accepted;
    }
    book += std::string(200, 'x') + "\n";  // too long to count
    book += "\n\n";                           // too short to count
    std::string path = session.Book(book);
    TxtProgress progress;
    auto entries = TxtScan(path, 1, &progress);
    EXPECT_EQ(45u, entries->size());
    EXPECT_EQ(static_cast<size_t>(accepted / 20), progress.reports.size());
    EXPECT_TRUE(std::is_sorted(progress.reports.begin(), progress.reports.end()));
}

TEST(TXTCatalog, TheStoredOutlineIsLoadedWithoutAScan) {
    TxtSession session;
    std::string river = TxtReadFile(TxtFixture("river-gb18030.txt"));
    std::string path = session.Book(river, "river.txt");
    CMKTXTCatalog first(plat::str::fromUtf8(path), 1);
    EXPECT_FALSE(first.didGeneratingCatalog());
    EXPECT_EQ(6u, first.getOutline()->size());
    EXPECT_TRUE(first.didGeneratingCatalog());

    // The book changes, the stored outline stays: a second catalog loads it,
    // does not scan, and loading twice does not list anything twice.
    session.Book("no chapters here\n", "river.txt");
    CMKTXTCatalog second(plat::str::fromUtf8(path), 1);
    EXPECT_EQ(6u, second.getOutline()->size());
    EXPECT_EQ(6u, second.getOutline()->size());
    EXPECT_EQ(u"第三章 雨夜来客", second.getCatalogTextByPageIndex(1400).value_or(u"?"));
    EXPECT_FALSE(second.getCatalogTextByPageIndex(3));
    EXPECT_EQ(u"第六章 秋天的码头", second.getCatalogTextByPageIndex(1 << 30).value_or(u"?"));

    // A book of the same name elsewhere shares it.
    std::string other = plat::fs::join(session.harness.sandbox().tmp(), "river.txt");
    std::ofstream(other, std::ios::binary) << "plain\n";
    EXPECT_TRUE(CMKTXTCatalog(plat::str::fromUtf8(other), 1).didGeneratingCatalog());

    // Deleting removes it; a scan without headings stores nothing.
    second.deleteOutline(plat::str::fromUtf8(path));
    EXPECT_FALSE(second.didGeneratingCatalog());
    CMKTXTCatalog third(plat::str::fromUtf8(path), 1);
    EXPECT_TRUE(third.getOutline()->empty());
    EXPECT_FALSE(third.didGeneratingCatalog());
}

// Holds the outline thread at the first progress report of a scan until
// the catalog's stop flag is set (at most 20 s), so that a stop asked for
// right after the scan started always lands in its middle, however the
// threads are scheduled.
class TxtHeldScanDelegate : public orveltest::OrvelRecordingDelegate {
public:
    void generatingProcess(double progress) override {
        if (auto scanning = catalog.lock(); scanning && !held.exchange(true)) {
            auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (!scanning->shouldStopOutline() && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        OrvelRecordingDelegate::generatingProcess(progress);
    }
    std::weak_ptr<CMKTXTCatalog> catalog;
    std::atomic<bool> held{false};
};

TEST(TXTCatalog, AScanStoppedOnItsThreadStoresNothing) {
    TxtSession session;
    std::string book;
    for (int i = 0; i < 400; ++i)
        book += i % 40 == 0 ? "\xB5\xDA" + std::to_string(i / 40 + 1) + "\xD5\xC2\n"  // 第n章
                            : "line " + std::to_string(i) + "\n";
    std::string path = session.Book(book, "long.txt");
    auto engine = session.Open(path);
    auto listener = std::make_shared<TxtHeldScanDelegate>();
    engine->setDelegate(listener);
    EXPECT_TRUE(engine->getOutline()->empty());  // nothing stored yet
    listener->catalog = std::dynamic_pointer_cast<CMKTXTCatalog>(engine->getDocCatalog());
    engine->performOutlineInBackground();
    engine->cancelGenerateOutline();  // joins
    EXPECT_FALSE(std::dynamic_pointer_cast<CMKTXTCatalog>(engine->getDocCatalog())->didGeneratingCatalog());
    EXPECT_FALSE(CMKTXTCatalog(plat::str::fromUtf8(path), 1).didGeneratingCatalog());
}

TEST(TXTCatalog, TheEngineBuildsOnItsOutlineThreadAndLooksTitlesUp) {
    TxtSession session;
    std::string path = session.Book(TxtReadFile(TxtFixture("river-utf16le.txt")), "wide.txt");
    auto engine = session.Open(path);
    auto listener = std::make_shared<orveltest::OrvelRecordingDelegate>();
    listener->engine = engine.get();
    engine->setDelegate(listener);
    EXPECT_TRUE(engine->getOutline()->empty());  // nothing stored yet
    engine->performOutlineInBackground();
    auto catalog = std::dynamic_pointer_cast<CMKTXTCatalog>(engine->getDocCatalog());
    ASSERT_TRUE(session.harness.runUntil([&] { return catalog->didGeneratingCatalog(); }, plat::Seconds(20)));
    engine->cancelGenerateOutline();  // joins the finished build
    EXPECT_EQ(CMKDocEngine::kOutlineBuilt, engine->eGenerateOutLine());
    EXPECT_EQ(6u, engine->getDocCatalog()->arrayOfCatalog()->size());
    auto position = plat::Dict::make();
    TxtPageData page = TxtPageAt(2000);
    page->setCurrentOffset(2100);
    engine->getPositionfromDataToPosition(page, position);
    EXPECT_EQ(u"第三章 雨夜来客", position->get(kCMKPosCatalogInfo).toStr());
    // Reopened, the engine has its chapters at once.
    engine->closeBook();
    auto again = session.Open(path);
    EXPECT_EQ(6u, again->getOutline()->size());
    // The book's chapters are deleted only once built.
    again->deleteCatalog();
    EXPECT_EQ(CMKDocEngine::kOutlineNotBuilt, again->eGenerateOutLine());
    EXPECT_FALSE(std::dynamic_pointer_cast<CMKTXTCatalog>(again->getDocCatalog())->didGeneratingCatalog());
}

}  // namespace
