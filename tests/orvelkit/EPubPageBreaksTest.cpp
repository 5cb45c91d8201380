// The EPUB engine's page-break count, run as the page controller runs it:
// on a thread of its own, over a second book, reporting to the delegate.
// The list it hands over, the statuses it reports instead, how closing
// the book waits for a count under way, and the pages it finds in fixture
// and corpus books.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <thread>

#include "EPubTestSupport.h"
#include "engines/base/CMKDocDictKeys.h"
#include "epub/book/EPKBook.h"
#include "epub/book/EPKChapter.h"
#include "epub/render/EPKPage.h"

namespace {

using orvelepub::EPubBreaksDelegate;
using orvelepub::EPubPage;
using orvelepub::EPubWorld;

constexpr plat::Size kEPubBreaksPage{375, 667};

// The settings a count reads: page breaks on, the page's size.
void EPubBreaksSettings() {
    auto setting = CMKSettingData::sharedSetting();
    setting->setBEnablePagesBreak(true);
    setting->setPageSize(kEPubBreaksPage);
}

// Runs getPagesBreak on a thread of its own and joins it.
void EPubCountOnAThread(CMKEPubEngine& engine) {
    std::thread counting([&] { engine.getPagesBreak(EPubPage(1, 1, kEPubBreaksPage)); });
    counting.join();
}

// The pages of chapter `chapter` as the reader's own book lays it out.
int32_t EPubBreaksPagesOf(CMKEPubEngine& engine, int32_t chapter) {
    engine.epubStrategy()->applyLayoutForSize(kEPubBreaksPage);
    IEPKChapter* found = engine.book()->GetChapter(chapter);
    __EKPAGELOCATION location;
    IEPKPage* last = found ? found->GetPageByNumber(-1, &location) : nullptr;
    if (!last) return 0;
    found->ReleasePage(last);
    return location.pageCount;
}

TEST(EPubPageBreakThreads, TheListAddsEveryChaptersPagesAndReportsProgress) {
    EPubWorld world(plat::DeviceProfile::phone667());
    EPubBreaksSettings();
    auto engine = world.Open("engine.epub");
    ASSERT_NE(nullptr, engine);
    auto listener = std::make_shared<EPubBreaksDelegate>();
    engine->setDelegate(listener);
    EPubCountOnAThread(*engine);

    const auto chapters = static_cast<int32_t>(engine->nTotalPageNumber());
    std::vector<int64_t> sums;
    std::vector<double> progress;
    int64_t running = 0;
    for (int32_t chapter = 1; chapter <= chapters; ++chapter) {
        running += EPubBreaksPagesOf(*engine, chapter);
        sums.push_back(running);
        progress.push_back(static_cast<float>(chapter) / static_cast<float>(chapters));
    }
    ASSERT_GT(chapters, 2);
    EXPECT_EQ(1, listener->starts);
    ASSERT_EQ(1u, listener->reports.size());
    EXPECT_EQ(sums, listener->reports[0]);
    EXPECT_EQ(progress, listener->progress);
    EXPECT_EQ(CMKDocEngine::kPagesBreakDone, engine->eGeneratePageBreak());

    // The list numbers the book's pages: its last page is the book's last.
    CMKSettingData::sharedSetting()->setPagesBreakInfo(orvelepub::EPubList(sums));
    auto position = plat::Dict::make();
    ASSERT_TRUE(engine->getPositionfromDataToPosition(
        EPubPage(chapters, static_cast<int64_t>(sums.back() - sums[sums.size() - 2]), kEPubBreaksPage), position));
    EXPECT_EQ(sums.back(), position->get(kCMKPosCurrentPageNumber).toInt());
    EXPECT_EQ(sums.back(), position->get(kCMKPosTotalNumber).toInt());
}

TEST(EPubPageBreakThreads, AKeptListOrACancelIsReportedAsAStatus) {
    EPubWorld world(plat::DeviceProfile::phone667());
    EPubBreaksSettings();
    auto engine = world.Open("engine.epub");
    ASSERT_NE(nullptr, engine);

    // The application keeps the list already: nothing is counted.
    auto keeps = std::make_shared<EPubBreaksDelegate>();
    keeps->exists = true;
    engine->setDelegate(keeps);
    EPubCountOnAThread(*engine);
    EXPECT_EQ(0, keeps->starts);
    EXPECT_TRUE(keeps->progress.empty());
    EXPECT_EQ((std::vector<std::vector<int64_t>>{{CMKDocEngine::kPagesBreakExist}}), keeps->reports);

    // A cancel after the first chapter: the count stops there, page breaks
    // are off and the settings' list is gone.
    auto cancelled = std::make_shared<EPubBreaksDelegate>();
    cancelled->onProgress = [&] { engine->cancelProcessPagesBreak(); };
    engine->setDelegate(cancelled);
    CMKSettingData::sharedSetting()->setPagesBreakInfo(orvelepub::EPubList({1, 2, 3}));
    EPubCountOnAThread(*engine);
    EXPECT_EQ(1u, cancelled->progress.size());
    EXPECT_EQ((std::vector<std::vector<int64_t>>{{CMKDocEngine::kPagesBreakSwitchedOff}}), cancelled->reports);
    EXPECT_FALSE(CMKSettingData::sharedSetting()->bEnablePagesBreak());
    EXPECT_EQ(nullptr, CMKSettingData::sharedSetting()->pagesBreakInfo());
}

TEST(EPubPageBreakThreads, ClosingWaitsForACountAndNoCountStartsAfterwards) {
    EPubWorld world(plat::DeviceProfile::phone667());
    EPubBreaksSettings();
    auto engine = world.Open("engine.epub");
    ASSERT_NE(nullptr, engine);
    auto listener = std::make_shared<EPubBreaksDelegate>();
    engine->setDelegate(listener);
    // The count signals from inside its first chapter's report and stays
    // there until the close has switched page breaks off, so that closeBook
    // always meets it under way.
    std::mutex gate;
    std::condition_variable inside;
    bool entered = false;
    listener->onProgress = [&] {
        {
            std::lock_guard<std::mutex> hold(gate);
            if (entered) return;
            entered = true;
        }
        inside.notify_all();
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (CMKSettingData::sharedSetting()->bEnablePagesBreak() && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    std::thread counting([&] { engine->getPagesBreak(EPubPage(1, 1, kEPubBreaksPage)); });
    {
        std::unique_lock<std::mutex> hold(gate);
        inside.wait(hold, [&] { return entered; });
    }
    EXPECT_TRUE(engine->closeBook());
    // By now the count has left: its second book is given back and its
    // status reported.
    {
        std::lock_guard<std::mutex> hold(listener->mutex);
        EXPECT_EQ(1u, listener->progress.size());
        EXPECT_EQ((std::vector<std::vector<int64_t>>{{CMKDocEngine::kPagesBreakSwitchedOff}}), listener->reports);
    }
    counting.join();

    // A count asked for after closing does not start at all.
    CMKSettingData::sharedSetting()->setBEnablePagesBreak(true);
    engine->setDelegate(listener);
    engine->setEGeneratePageBreak(CMKDocEngine::kPagesBreakNotStarted);
    EPubCountOnAThread(*engine);
    EXPECT_EQ(CMKDocEngine::kPagesBreakNotStarted, engine->eGeneratePageBreak());
    EXPECT_EQ(1, listener->starts);
    EXPECT_EQ(1u, listener->reports.size());
}

// What a book's pages are on a screen: the count's list (the running sum
// of every chapter's pages), an FNV-1a hash of it, and an FNV-1a hash of
// where each page the reader is shown starts (chapter, page, the flow
// position of its first line).
struct EPubBookBreaks {
    int64_t pages = 0;
    uint64_t countHash = 0;
    uint64_t startsHash = 0;
};

void EPubHashValue(uint64_t& hash, int64_t value) {
    for (int shift = 0; shift < 64; shift += 8)
        hash = (hash ^ ((static_cast<uint64_t>(value) >> shift) & 0xFF)) * 1099511628211ull;
}

EPubBookBreaks EPubBreaksOf(CMKEPubEngine& engine, plat::Size screen) {
    EPubBookBreaks out;
    auto listener = std::make_shared<EPubBreaksDelegate>();
    engine.setDelegate(listener);
    auto setting = CMKSettingData::sharedSetting();
    setting->setBEnablePagesBreak(true);
    setting->setPageSize(screen);
    engine.getPagesBreak(EPubPage(1, 1, screen));
    EXPECT_EQ(1u, listener->reports.size());
    const std::vector<int64_t> sums = listener->reports.empty() ? std::vector<int64_t>{} : listener->reports[0];
    out.countHash = 14695981039346656037ull;
    for (int64_t sum : sums) EPubHashValue(out.countHash, sum);
    out.pages = sums.empty() ? 0 : sums.back();

    // The pages the reader is shown, chapter by chapter: as many as the
    // count found, each starting where it did.
    engine.epubStrategy()->applyLayoutForSize(screen);
    out.startsHash = 14695981039346656037ull;
    std::vector<int64_t> shown;
    int64_t running = 0;
    for (int32_t number = 1; number <= static_cast<int32_t>(sums.size()); ++number) {
        IEPKChapter* chapter = engine.book()->GetChapter(number);
        if (!chapter) continue;
        __EKPAGELOCATION location;
        IEPKPage* last = chapter->GetPageByNumber(-1, &location);
        const int32_t count = last ? location.pageCount : 1;
        if (last) chapter->ReleasePage(last);
        for (int32_t page = 1; last && page <= count; ++page) {
            __EKPAGELOCATION start;
            IEPKPage* shownPage = chapter->GetPageByNumber(page, &start);
            EPubHashValue(out.startsHash, number);
            EPubHashValue(out.startsHash, shownPage ? start.pageNumber : -1);
            EPubHashValue(out.startsHash, start.position.lMainIndex);
            EPubHashValue(out.startsHash, start.position.lSubIndex);
            if (shownPage) chapter->ReleasePage(shownPage);
        }
        chapter->Release(false);
        running += count;
        shown.push_back(running);
    }
    EXPECT_EQ(sums, shown);
    return out;
}

// The page breaks of books with styles, images, tables, links and many
// chapters, and of the corpus's real books, on a phone's and a tablet's
// screen, as the engine found them before the count was made faster (the
// glyph measures kept with the face instead of read from the font file at
// each use, no first page laid out to draw before a chapter is counted):
// the count's list and where every page starts must stay the same.
struct EPubBreaksRow {
    const char* book;
    bool tablet;
    int64_t pages;
    uint64_t countHash;
    uint64_t startsHash;
};

void EPubCheckBreaks(const EPubBreaksRow& row, const std::string& path) {
    SCOPED_TRACE(std::string(row.book) + (row.tablet ? " on the tablet" : " on the phone"));
    const plat::DeviceProfile profile = row.tablet ? plat::DeviceProfile::tablet() : plat::DeviceProfile::phone667();
    EPubWorld world(profile);
    auto engine = std::make_shared<CMKEPubEngine>();
    ASSERT_EQ(CMKDocEngine::kOpenDone, engine->openBookfromPath(plat::str::fromUtf8(path)));
    const EPubBookBreaks found = EPubBreaksOf(*engine, profile.screen);
    EXPECT_TRUE(engine->closeBook());
    EXPECT_EQ(row.pages, found.pages);
    EXPECT_EQ(row.countHash, found.countHash) << "0x" << std::hex << found.countHash;
    EXPECT_EQ(row.startsHash, found.startsHash) << "0x" << std::hex << found.startsHash;
}

TEST(EPubPageBreaks, FixtureBooksKeepTheirBreaks) {
    const EPubBreaksRow rows[] = {
        {"styles.epub", false, 9, 0x60b3e1fa9c9c0ca4, 0xeb16eacc3283a607},
        {"styles.epub", true, 9, 0x60b3e1fa9c9c0ca4, 0xeb16eacc3283a607},
        {"tables.epub", false, 12, 0xe731fa9d3c403c0d, 0x500a6f0ea9a98555},
        {"tables.epub", true, 11, 0x36d17bacf6abed05, 0xb398056c11e94146},
        {"layout.epub", false, 53, 0xd5205fca2739f383, 0xde206cd60c2a545c},
        {"layout.epub", true, 29, 0x0b5e91d8698b1f08, 0x9fc9ed94268d373f},
        {"look.epub", false, 5, 0xa73c4fcedb1fd5a4, 0x106875c9a49a84c7},
        {"look.epub", true, 5, 0xa73c4fcedb1fd5a4, 0x106875c9a49a84c7},
        {"page.epub", false, 75, 0xb2e1aa81af7f88e6, 0xced2d527d2769dce},
        {"page.epub", true, 28, 0x80e09f55068454e2, 0x74393be2c04961a4},
        {"text.epub", false, 25, 0xfa74bf8d114cd5c5, 0xfc8a780e2000754c},
        {"text.epub", true, 10, 0x6838b06dacf45627, 0x0911d34fa06d784c},
        {"links.epub", false, 21, 0x5a4127a48a9ba110, 0x7dd32e7274b934c1},
        {"chapters.epub", true, 20, 0x9cc46ebda407d41c, 0x980c5716242ea436},
        {"engine.epub", false, 73, 0xeb805ef24f2cff0b, 0x135a78832508ec40},
        {"engine-sizes.epub", true, 3, 0xda2bfb225e0d1f05, 0xf5b8c1cb75c43146},
    };
    for (const EPubBreaksRow& row : rows) EPubCheckBreaks(row, orvelepub::EPubFixture(row.book));
}

TEST(EPubCorpusPageBreaks, BooksKeepTheirBreaks) {
    const std::filesystem::path folder = LECTRA_EPUB_CORPUS;
    if (!std::filesystem::is_directory(folder)) GTEST_SKIP() << "no corpus at " << folder;
    const EPubBreaksRow rows[] = {
        {"moby-dick.epub", false, 1931, 0x4ae157e26fa4add1, 0x1f802d83bd69afe2},
        {"moby-dick.epub", true, 727, 0xd197041ecafc4f27, 0xf965159cb3228954},
        {"childrens-literature.epub", false, 421, 0xa94258a7df45c7c3, 0x0e2a62762fff611a},
        {"childrens-literature.epub", true, 161, 0x7f6ccc6d5208fda3, 0x7a8fef8a5d0740fe},
        {"internallinks.epub", false, 35, 0xa0cc4084b0e66118, 0x5326c5c549d515be},
        {"internallinks.epub", true, 19, 0xd6c82a941806b837, 0x76a4a48358898a11},
        {"kusamakura-japanese-vertical-writing.epub", false, 1568, 0x4a0d8d916fcbf097, 0xc7aab14d9358dc40},
        {"kusamakura-japanese-vertical-writing.epub", true, 217, 0x10a833c4b7c2609a, 0xa3cc630d89aa1fdf},
        {"linear-algebra.epub", false, 1571, 0xffbac16659f0e476, 0x26369b6600e987d8},
        {"linear-algebra.epub", true, 683, 0x99378e7ef0cd4f68, 0x4c50bd9a1e60afd7},
        {"trees.epub", false, 10, 0x54fe05d563d6bcea, 0x4ca63c356ef45cec},
        {"trees.epub", true, 4, 0x7d3ba6073d3f40a2, 0x026470e80dc9a57f},
        {"wasteland.epub", false, 64, 0x6779ba74e3ecc205, 0x10ea15cfc424d040},
        {"wasteland.epub", true, 29, 0xf564bdddf7dcba38, 0xb2437969ac936c98},
    };
    for (const EPubBreaksRow& row : rows) EPubCheckBreaks(row, (folder / row.book).string());
}

}  // namespace
