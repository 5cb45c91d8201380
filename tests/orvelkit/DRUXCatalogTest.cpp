// The DRUX book's table of contents, walked from druxgen books opened
// through the kit: entries with their destinations, the title of every
// page, a walk stopped half-way, outlines as deep as a book can hold them,
// and the build on the engine's outline thread with its reports.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <thread>

#include "DocEngineTestSupport.h"
#include "engines/base/CMKDocDictKeys.h"
#include "engines/drux/CMKDRUXCatalog.h"
#include "engines/drux/CMKDRUXEngine.h"
#include "drux/schema/ParseDriver.h"
#include "testkit/Harness.h"

namespace {

using orveltest::OrvelEntry;
using orveltest::OrvelPageEntry;

// A book of `pages` pages with the outline, opened by the DRUX engine.
class OpenedCatalogBook {
public:
    OpenedCatalogBook(std::vector<druxgen::OutlineEntry> outline, int pages = 10) {
        druxgen::Book book = orveltest::OrvelPagedBook(pages);
        book.Documents[0].Outlines = std::move(outline);
        path = kit.Book(book);
        engine = std::make_shared<CMKDRUXEngine>();
        opened = engine->openBookfromPath(path);
    }
    ~OpenedCatalogBook() {
        if (engine) engine->closeBook();
    }
    orveltest::OrvelDruxKit kit;
    plat::Str path;
    std::shared_ptr<CMKDRUXEngine> engine;
    int32_t opened = 0;
};

std::map<int64_t, plat::Str> CatalogTitleRuns(std::initializer_list<std::tuple<int64_t, int64_t, const char16_t*>> runs) {
    std::map<int64_t, plat::Str> pages;
    for (const auto& [first, last, title] : runs)
        for (int64_t page = first; page <= last; ++page) pages[page] = title;
    return pages;
}

TEST(DRUXCatalog, EntriesCarryTheirDestinationAndEveryPageTheTitleInForce) {
    plat::test::Harness h;
    OpenedCatalogBook book({OrvelEntry(u"First", {{L"Type", L"XYZ"}, {L"PageNum", L"3"}, {L"Left", L"10"}, {L"Top", L"20"}}),
                            OrvelPageEntry(u"Second", 7, {OrvelEntry(u"No target", {})})});
    ASSERT_EQ(1, book.opened);
    CMKDRUXCatalog catalog(book.engine->document(), 10);
    auto entries = catalog.getOutline();
    ASSERT_NE(nullptr, entries);
    ASSERT_EQ(2u, entries->size());

    // The keys and value kinds the application reads.
    auto first = entries->at(0).dict();
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(plat::Value::Kind::String, first->get(kCMKCatalogTitle).kind());
    EXPECT_EQ(u"First", first->get(kCMKCatalogTitle).toStr());
    EXPECT_EQ(plat::Value::Kind::Int, first->get(kCMKCatalogPage).kind());
    EXPECT_EQ(3, first->get(kCMKCatalogPage).toInt());
    EXPECT_EQ(plat::Value::Kind::Double, first->get(kCMKCatalogXPos).kind());
    EXPECT_EQ(10.0, first->get(kCMKCatalogXPos).toDouble());
    EXPECT_EQ(20.0, first->get(kCMKCatalogYPos).toDouble());
    EXPECT_EQ(plat::Value::Kind::Bool, first->get(kCMKCatalogHasChild).kind());
    EXPECT_FALSE(first->get(kCMKCatalogHasChild).toBool());
    ASSERT_EQ(plat::Value::Kind::Array, first->get(kCMKCatalogChildren).kind());
    EXPECT_TRUE(first->get(kCMKCatalogChildren).array()->empty());

    auto second = entries->at(1).dict();
    EXPECT_TRUE(second->get(kCMKCatalogHasChild).toBool());
    auto child = second->get(kCMKCatalogChildren).array()->at(0).dict();
    ASSERT_NE(nullptr, child);
    EXPECT_EQ(u"No target", child->get(kCMKCatalogTitle).toStr());
    // Without a destination: no page and no point.
    EXPECT_FALSE(child->has(kCMKCatalogPage));
    EXPECT_FALSE(child->has(kCMKCatalogXPos));
    EXPECT_FALSE(child->has(kCMKCatalogYPos));

    EXPECT_EQ(CatalogTitleRuns({{1, 2, u""}, {3, 6, u"First"}, {7, 10, u"Second"}}), catalog.titlesDictionary());
    // 0.55 of ten pages looks up page 5; 0.75 page 7; 0.05 page 0, which no
    // title names.
    EXPECT_EQ(u"First", catalog.getCatalogTextByPercent(0.55));
    EXPECT_EQ(u"Second", catalog.getCatalogTextByPercent(0.75));
    EXPECT_EQ(std::nullopt, catalog.getCatalogTextByPercent(0.05));
    EXPECT_EQ(u"", catalog.getCatalogTextByNumber(2));
    EXPECT_EQ(std::nullopt, catalog.getCatalogTextByNumber(11));
    // The walk happens once: the next call answers the same entries.
    EXPECT_EQ(entries, catalog.getOutline());
}

TEST(DRUXCatalog, EachDestinationKindGivesItsPointOnThePage) {
    plat::test::Harness h;
    struct Row {
        const wchar_t* type;
        double x, y;
    } rows[] = {
        {L"XYZ", 11, 22},   // left, top
        {L"Fit", 0, 0},     // no point
        {L"FitH", 0, 22},   // top only
        {L"FitV", 11, 0},   // left only
        {L"FitR", 11, 22},  // left, top
    };
    std::vector<druxgen::OutlineEntry> outline;
    for (const Row& row : rows)
        outline.push_back(OrvelEntry(u"E", {{L"Type", row.type}, {L"PageNum", L"4"}, {L"Left", L"11"}, {L"Top", L"22"},
                                            {L"Right", L"33"}, {L"Bottom", L"44"}}));
    // An entry whose first operation opens an address has no destination,
    // though a Goto follows it.
    druxgen::OutlineEntry address;
    address.Title = L"Address";
    address.Actions = {druxgen::ActionElement(
        L"LMU", {}, {druxgen::URIElement(L"https://example.org/", L""), druxgen::GotoElement({{L"Type", L"Fit"}, {L"PageNum", L"9"}})})};
    outline.push_back(address);
    OpenedCatalogBook book(outline);
    ASSERT_EQ(1, book.opened);
    CMKDRUXCatalog catalog(book.engine->document(), 10);
    auto entries = catalog.getOutline();
    ASSERT_EQ(std::size(rows) + 1, entries->size());
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(i);
        auto entry = entries->at(i).dict();
        EXPECT_EQ(4, entry->get(kCMKCatalogPage).toInt());
        EXPECT_EQ(rows[i].x, entry->get(kCMKCatalogXPos).toDouble());
        EXPECT_EQ(rows[i].y, entry->get(kCMKCatalogYPos).toDouble());
    }
    EXPECT_FALSE(entries->at(std::size(rows)).dict()->has(kCMKCatalogPage));
}

TEST(DRUXCatalog, AChildPointingBeforeItsParentMovesTheTitlesBack) {
    plat::test::Harness h;
    // "Part" goes to page 6, its child "Intro" back to page 2, then "End" to
    // page 9: from page 2 on "Intro" is in force until page 9.
    OpenedCatalogBook book({OrvelPageEntry(u"Part", 6, {OrvelPageEntry(u"Intro", 2)}), OrvelPageEntry(u"End", 9)});
    ASSERT_EQ(1, book.opened);
    CMKDRUXCatalog catalog(book.engine->document(), 10);
    ASSERT_NE(nullptr, catalog.getOutline());
    EXPECT_EQ(CatalogTitleRuns({{1, 1, u""}, {2, 8, u"Intro"}, {9, 10, u"End"}}), catalog.titlesDictionary());
}

TEST(DRUXCatalog, DestinationsBeyondTheBookTitleOnlyItsPages) {
    plat::test::Harness h;
    // A destination far past the last page, then one on page 0: the title
    // runs stay within pages 1 to 10.
    OpenedCatalogBook book({OrvelPageEntry(u"Far", 4000000000u), OrvelPageEntry(u"Zero", 0), OrvelPageEntry(u"Five", 5)});
    ASSERT_EQ(1, book.opened);
    CMKDRUXCatalog catalog(book.engine->document(), 10);
    auto entries = catalog.getOutline();
    ASSERT_EQ(3u, entries->size());
    EXPECT_EQ(4000000000, entries->at(0).dict()->get(kCMKCatalogPage).toInt());
    EXPECT_EQ(CatalogTitleRuns({{1, 4, u"Zero"}, {5, 10, u"Five"}}), catalog.titlesDictionary());
}

TEST(DRUXCatalog, ABookWithoutOutlineHasNoEntriesAndNoTitles) {
    plat::test::Harness h;
    OpenedCatalogBook book({});
    ASSERT_EQ(1, book.opened);
    CMKDRUXCatalog catalog(book.engine->document(), 10);
    EXPECT_EQ(nullptr, catalog.getOutline());
    EXPECT_TRUE(catalog.titlesDictionary().empty());
    EXPECT_TRUE(catalog.arrayOfCatalog()->empty());
    CMKDRUXCatalog withoutDocument(nullptr, 10);
    EXPECT_EQ(nullptr, withoutDocument.getOutline());
}

// Sets the stop flag while it makes the first entry, as a close arriving
// then would.
class StopInFirstEntryCatalog : public CMKDRUXCatalog {
public:
    using CMKDRUXCatalog::CMKDRUXCatalog;
    std::shared_ptr<plat::Dict> GetOutlineFromNode(IXEKOutlineElem* node) override {
        if (calls++ == 0) generateCatalogEnd();
        return CMKDRUXCatalog::GetOutlineFromNode(node);
    }
    int calls = 0;
};

TEST(DRUXCatalog, AWalkStoppedInTheFirstEntryKeepsThatEntryAndAnswersItAgain) {
    plat::test::Harness h;
    OpenedCatalogBook book({OrvelPageEntry(u"First", 3, {OrvelPageEntry(u"Child", 4)}), OrvelPageEntry(u"Second", 7)});
    ASSERT_EQ(1, book.opened);
    StopInFirstEntryCatalog catalog(book.engine->document(), 10);
    auto entries = catalog.getOutline();
    ASSERT_NE(nullptr, entries);
    ASSERT_EQ(1u, entries->size());
    // Below the top level the walk goes on: the entry is whole.
    EXPECT_EQ(1u, entries->at(0).dict()->get(kCMKCatalogChildren).array()->size());
    // The pages after the last destination were not reached.
    EXPECT_EQ(CatalogTitleRuns({{1, 2, u""}, {3, 3, u"First"}}), catalog.titlesDictionary());

    int walked = catalog.calls;
    catalog.generateCatalogBegin();
    EXPECT_EQ(entries, catalog.getOutline());
    EXPECT_EQ(walked, catalog.calls);
}

TEST(DRUXCatalog, AnOutlineAsDeepAsABookHoldsIsWalkedWhole) {
    plat::test::Harness h;
    // Entries nest as deep as a document part can be read: every level goes
    // to the next page, round the book.
    const int levels = static_cast<int>(kXPLMaxParseDepth) - 2;
    druxgen::OutlineEntry deepest = OrvelEntry(u"L" + plat::str::fromUtf8(std::to_string(levels)), {});
    for (int level = levels - 1; level >= 1; --level) {
        druxgen::OutlineEntry parent =
            level == 1 ? OrvelPageEntry(u"L1", 2) : OrvelEntry(u"L" + plat::str::fromUtf8(std::to_string(level)), {});
        parent.Children = {deepest};
        deepest = parent;
    }
    OpenedCatalogBook book({deepest});
    ASSERT_EQ(1, book.opened);
    CMKDRUXCatalog catalog(book.engine->document(), 10);
    auto entries = catalog.getOutline();
    ASSERT_NE(nullptr, entries);
    int depth = 0;
    for (auto level = entries; level && !level->empty();
         level = level->at(0).dict()->get(kCMKCatalogChildren).array())
        ++depth;
    EXPECT_EQ(levels, depth);
    EXPECT_EQ(u"L1", catalog.getCatalogTextByNumber(10));
}

// ---- The build on the engine's outline thread ---------------------------------------

TEST(OutlineBuildThread, TheEngineBuildsOnItsThreadAndReportsBeforeItCountsAsBuilt) {
    plat::test::Harness h;
    OpenedCatalogBook book({OrvelPageEntry(u"First", 3), OrvelPageEntry(u"Second", 7)});
    ASSERT_EQ(1, book.opened);
    auto delegate = std::make_shared<orveltest::OrvelRecordingDelegate>();
    delegate->engine = book.engine.get();
    book.engine->setDelegate(delegate);
    EXPECT_EQ(CMKDocEngine::kOutlineNotBuilt, book.engine->eGenerateOutLine());
    EXPECT_EQ(nullptr, book.engine->getOutline());

    book.engine->performOutlineInBackground();
    h.settle();
    EXPECT_EQ(CMKDocEngine::kOutlineBuilt, book.engine->eGenerateOutLine());
    // completedCatalog came once, while the build still counted as running.
    EXPECT_EQ(std::vector<int32_t>{CMKDocEngine::kOutlineBuilding}, delegate->completions());
    auto entries = book.engine->getOutline();
    ASSERT_NE(nullptr, entries);
    EXPECT_EQ(2u, entries->size());
    EXPECT_EQ(u"First", book.engine->getCatalogTextByNumber(5));
    EXPECT_EQ(u"Second", book.engine->getCatalogTextByPercent(0.7));

    // Positions and bookmark titles take their title from the catalog.
    auto position = plat::Dict::make();
    ASSERT_TRUE(book.engine->getPosfromPercentToPos(0.55, position));
    EXPECT_EQ(u"First", position->get(kCMKPosCatalogInfo).toStr());
    auto page = CMKDocPageData::sharedWithDocFormatWithPageSize(CMKDocPageData::kDocFormatDRUX, {100, 100});
    page->setNPageNumber(8);
    EXPECT_EQ(u"Second", book.engine->getBookMarkContentfromPage(page));
}

TEST(OutlineBuildThread, AFailedBuildStillReportsAndEndsBuilt) {
    plat::test::Harness h;
    OpenedCatalogBook book({});
    ASSERT_EQ(1, book.opened);
    auto delegate = std::make_shared<orveltest::OrvelRecordingDelegate>();
    delegate->engine = book.engine.get();
    book.engine->setDelegate(delegate);
    book.engine->performOutlineInBackground();
    h.settle();
    EXPECT_EQ(std::vector<int32_t>{CMKDocEngine::kOutlineBuilding}, delegate->completions());
    EXPECT_EQ(CMKDocEngine::kOutlineBuilt, book.engine->eGenerateOutLine());
    auto entries = book.engine->getOutline();
    ASSERT_NE(nullptr, entries);
    EXPECT_TRUE(entries->empty());
    EXPECT_EQ(std::nullopt, book.engine->getCatalogTextByNumber(1));
}

// An engine whose catalog is made only when the test lets it, so that a
// build can be held running.
class HeldBuildEngine : public orveltest::OrvelTestEngine {
public:
    void createDocCatalog() override {
        std::unique_lock<std::mutex> hold(mutex);
        ++made;
        started.notify_all();
        released.wait(hold, [this] { return go; });
    }
    void release() {
        std::lock_guard<std::mutex> hold(mutex);
        go = true;
        released.notify_all();
    }
    void waitStarted() {
        std::unique_lock<std::mutex> hold(mutex);
        started.wait(hold, [this] { return made > 0; });
    }
    std::mutex mutex;
    std::condition_variable started, released;
    int made = 0;
    bool go = false;
};

TEST(OutlineBuildThread, OneBuildAtATimeAndNoneOnceClosingBegan) {
    plat::test::Harness h;
    auto engine = std::make_shared<HeldBuildEngine>();
    auto delegate = std::make_shared<orveltest::OrvelRecordingDelegate>();
    delegate->engine = engine.get();
    engine->setDelegate(delegate);
    engine->performOutlineInBackground();
    engine->waitStarted();
    engine->performOutlineInBackground();  // one runs: nothing more starts
    engine->release();
    h.settle();
    EXPECT_EQ(1, engine->made);
    EXPECT_EQ(1u, delegate->completions().size());

    // A finished build may be followed by another.
    engine->performOutlineInBackground();
    h.settle();
    EXPECT_EQ(2, engine->made);

    engine->closeBook();
    engine->performOutlineInBackground();
    h.settle();
    EXPECT_EQ(2, engine->made);
    EXPECT_EQ(2u, delegate->completions().size());
}

// A DRUX engine whose catalog is made only when the test lets it.
class HeldCatalogEngine : public CMKDRUXEngine {
public:
    ~HeldCatalogEngine() override { stopBackgroundWork(); }
    void createDocCatalog() override {
        {
            std::unique_lock<std::mutex> hold(mutex);
            asked = true;
            started.notify_all();
            released.wait(hold, [this] { return go; });
        }
        if (!getDocCatalog() && document()) {
            made = std::make_shared<CMKDRUXCatalog>(document(), static_cast<int64_t>(nTotalPageNumber()));
            useCatalog(made);
        }
    }
    void useCatalog(std::shared_ptr<CMKDocCatalog> catalog) { setDocCatalog(std::move(catalog)); }
    std::mutex mutex;
    std::condition_variable started, released;
    bool asked = false, go = false;
    std::shared_ptr<CMKDRUXCatalog> made;  // read after the build is joined
};

TEST(OutlineBuildThread, AStopAskedBeforeTheCatalogExistsStillStopsTheBuild) {
    plat::test::Harness h;
    druxgen::Book book = orveltest::OrvelPagedBook(10);
    book.Documents[0].Outlines = {OrvelPageEntry(u"First", 3), OrvelPageEntry(u"Second", 7)};
    orveltest::OrvelDruxKit kit;
    auto engine = std::make_shared<HeldCatalogEngine>();
    ASSERT_EQ(1, engine->openBookfromPath(kit.Book(book)));
    engine->performOutlineInBackground();
    {
        std::unique_lock<std::mutex> hold(engine->mutex);
        engine->started.wait(hold, [&] { return engine->asked; });
    }
    // The catalog is made after the stop: its walk must not run.
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::lock_guard<std::mutex> hold(engine->mutex);
        engine->go = true;
        engine->released.notify_all();
    });
    engine->cancelGenerateOutline();
    releaser.join();
    ASSERT_NE(nullptr, engine->made);
    EXPECT_TRUE(engine->made->arrayOfCatalog()->empty());
    EXPECT_TRUE(engine->made->titlesDictionary().empty());
    EXPECT_EQ(CMKDocEngine::kOutlineBuilt, engine->eGenerateOutLine());
}

}  // namespace
