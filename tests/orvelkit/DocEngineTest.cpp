// The document engine base: the factory, kit strings, the base open and
// close, positions in the position dictionary, and bookmarks kept by the
// annotation store.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "DocEngineTestSupport.h"
#include "engines/base/CMKDocAnnotation.h"
#include "engines/base/CMKDocDictKeys.h"
#include "engines/drux/CMKDRUXEngine.h"
#include "engines/epub/CMKEPubEngine.h"
#include "engines/pdf/CMKPDFEngine.h"
#include "engines/txt/CMKTXTEngine.h"
#include "core/Text.h"
#include "testkit/Harness.h"

namespace {

using orveltest::OrvelTestEngine;
using orveltest::OrvelTitledCatalog;

// Tests the engine base through the factory and through a test engine whose strategies, catalog
// and page count are set by hand. Opening a book gives the engine its path, its password and an
// annotation store, and bookmark calls then pass through the engine to that store. Closing saves
// the store and drops all three. Positions are written into a dictionary supplied by the caller,
// with the page count and, if there is one, the catalog as input. Calls made without the state
// they need answer with false, null or nothing rather than failing.
TEST(DocEngine, TheFactoryMakesTheEngineOfEachBookTypeAndNothingElse) {
    plat::test::Harness h;
    struct Row {
        // The lambdas capture nothing, so they convert to plain function pointers, and each row
        // can carry its own dynamic_cast.
        int32_t type;
        bool (*isClass)(const CMKDocEngine&);
    } rows[] = {
        {0, [](const CMKDocEngine& e) { return dynamic_cast<const CMKDRUXEngine*>(&e) != nullptr; }},
        {1, [](const CMKDocEngine& e) { return dynamic_cast<const CMKPDFEngine*>(&e) != nullptr; }},
        {2, [](const CMKDocEngine& e) { return dynamic_cast<const CMKTXTEngine*>(&e) != nullptr; }},
        {3, [](const CMKDocEngine& e) { return dynamic_cast<const CMKEPubEngine*>(&e) != nullptr; }},
    };
    for (const Row& row : rows) {
        auto engine = CMKDocEngine::createEngineWithType(row.type);
        ASSERT_NE(nullptr, engine) << row.type;
        EXPECT_TRUE(row.isClass(*engine)) << row.type;
        EXPECT_EQ(row.type, engine->docType());
        EXPECT_EQ(CMKDocEngine::kOutlineNotBuilt, engine->eGenerateOutLine());
        EXPECT_FALSE(engine->enableAnnotation());
        EXPECT_FALSE(engine->isPreOpenBook());
        // No strategies yet: the current one counts as the reflow one.
        EXPECT_EQ(CMKDocEngine::kStrategyFlow, engine->getCurrentStrategy());
    }
    // Both neighbours of the valid range 0 to 3 and both ends of the type give null, so a caller
    // has to check the result.
    for (int32_t type : {4, -1, INT32_MAX, INT32_MIN}) EXPECT_EQ(nullptr, CMKDocEngine::createEngineWithType(type)) << type;
    // The engines that cannot open yet say so.
    for (int32_t type : {1, 2, 3})
        EXPECT_EQ(CMKDocEngine::kOpenFailed, CMKDocEngine::createEngineWithType(type)->openBookfromPath(u"/no/book"));
}

TEST(DocEngine, KitStringsKeepEveryCharacter) {
    struct Row {
        std::u16string text;
        std::u32string wide;
        std::string utf8;
    } rows[] = {
        {u"", U"", ""},
        {u"pass", U"pass", "pass"},
        {u"密码口令", U"密码口令", "\xE5\xAF\x86\xE7\xA0\x81\xE5\x8F\xA3\xE4\xBB\xA4"},
        // A character above U+FFFF is one unit, not two halves.
        {u"a\U00020000b", U"a\U00020000b", "a\xF0\xA0\x80\x80" "b"},
        // The kits read to the first zero.
        {std::u16string(u"ab\0cd", 5), U"ab", "ab"},
    };
    for (const Row& row : rows) {
        const std::u16string& text = row.text;
        wchar_t* wide = CMKDocEngine::allocWCharWithString(text);
        // Even empty text gives a buffer, one that holds just the terminator; null is not used to
        // mean empty here.
        ASSERT_NE(nullptr, wide);
        // The cast relies on wchar_t being as wide as char32_t. The string is read up to its zero,
        // so a missing terminator would show as extra characters.
        EXPECT_EQ(row.wide, std::u32string(reinterpret_cast<const char32_t*>(wide))) << row.utf8;
        CMKDocEngine::deallocWChar(wide);
        char* narrow = CMKDocEngine::allocCharWithString(text);
        ASSERT_NE(nullptr, narrow);
        EXPECT_EQ(row.utf8, std::string(narrow));
        CMKDocEngine::deallocChar(narrow);

        // A password gives the same, from its UTF-8.
        plat::Secret password(row.utf8);
        // The overload for a password starts from UTF-8 instead of UTF-16 and has to arrive at the
        // same characters.
        wide = CMKDocEngine::allocWCharWithString(password);
        EXPECT_EQ(row.wide, std::u32string(reinterpret_cast<const char32_t*>(wide))) << row.utf8;
        CMKDocEngine::deallocWChar(wide);
        narrow = CMKDocEngine::allocCharWithString(password);
        EXPECT_EQ(row.utf8, std::string(narrow));
        CMKDocEngine::deallocChar(narrow);
    }
    // A password's broken UTF-8 becomes U+FFFD, never a character it does
    // not hold: a lone continuation byte, a cut sequence, an overlong form, a
    // surrogate.
    plat::Secret broken(std::string("\x80" "a\xE4\xBD" "b\xC0\xAF" "c\xED\xA0\x80", 11));
    wchar_t* wide = CMKDocEngine::allocWCharWithString(broken);
    // Each bad byte becomes its own U+FFFD: one for the lone 80, two for E4 BD, two for C0 AF and
    // three for ED A0 80. The letters between them survive, so decoding picks up again right after
    // a bad byte.
    EXPECT_EQ(U"\uFFFDa\uFFFD\uFFFDb\uFFFD\uFFFDc\uFFFD\uFFFD\uFFFD", std::u32string(reinterpret_cast<const char32_t*>(wide)));
    CMKDocEngine::deallocWChar(wide);
    // Null is ignored.
    CMKDocEngine::deallocWChar(nullptr);
    CMKDocEngine::deallocChar(nullptr);
}

TEST(DocEngine, TheBaseOpenKeepsTheFirstPathAndThePasswordOnlyWhileOpen) {
    plat::test::Harness h;
    auto engine = std::make_shared<OrvelTestEngine>();
    auto fixed = std::make_shared<CMKDocFixed>();
    auto flow = std::make_shared<CMKDocFlow>();
    // The third argument is the current strategy, here the fixed one.
    engine->setStrategies(fixed, flow, fixed);
    // The store does not exist until the book is opened.
    EXPECT_EQ(nullptr, engine->annotationStore());
    plat::Secret password("secret");
    EXPECT_EQ(CMKDocEngine::kOpenDone, engine->openBookfromPathWithCode(u"/books/first.drux", &password));
    // The second open reports success but changes nothing: neither its path nor its missing
    // password replaces what the first one set.
    EXPECT_EQ(CMKDocEngine::kOpenDone, engine->openBookfromPathWithCode(u"/books/second.drux", nullptr));
    EXPECT_EQ(u"/books/first.drux", engine->filePath());
    ASSERT_NE(nullptr, engine->passCode());
    EXPECT_EQ("secret", engine->passCode()->reveal());
    // The strategies answer to the engine; the generic store was made and
    // named after the book.
    EXPECT_EQ(engine.get(), fixed->docEngineDelegate());
    EXPECT_EQ(engine.get(), flow->docEngineDelegate());
    ASSERT_NE(nullptr, engine->annotationStore());
    EXPECT_EQ(u"/books/first.drux", engine->annotationStore()->filePath());

    // A reference of the test's own keeps the store alive, so its flag can still be read after the
    // engine has let go of it.
    auto store = engine->annotationStore();
    // Raises the flag, so that finding it lowered after closeBook shows that the close really
    // saved.
    engine->updateAnnObject(std::make_shared<CMKAnnNoteObject>());
    EXPECT_TRUE(store->bChanged());
    EXPECT_TRUE(engine->closeBook());
    // Closing saved the store and forgot it, the path and the password.
    EXPECT_FALSE(store->bChanged());
    EXPECT_EQ(nullptr, engine->annotationStore());
    EXPECT_EQ(std::nullopt, engine->filePath());
    EXPECT_EQ(nullptr, engine->passCode());
    EXPECT_TRUE(engine->isClosing());
    // The closing state outlasts closeBook, so background work can no longer begin on this engine.
    EXPECT_FALSE(engine->enterBackgroundWork());
}

// A leave without its entry is refused in every build, with its code: the
// count of entries inside stays as it was.
TEST(DocEngine, ALeaveWithoutItsEntryIsRefused) {
    plat::test::Harness h;
    auto engine = std::make_shared<OrvelTestEngine>();
    plat::test::RefusalWatch refusals;
    // Clears what an earlier call may have left, so the code read below belongs to this leave.
    plat::ClearRefusal();
    engine->leaveBackgroundWork();
    EXPECT_EQ(plat::LastRefusal(), plat::Refusal::Unbalanced);
    EXPECT_EQ(refusals.lines(),
              std::vector<std::string>{"refused (code 2): CMKDocEngine: background work left that was never entered"});
    // If the refused leave had lowered the count below zero, this entry and its leave would not
    // balance; here they do, and no refusal is recorded.
    ASSERT_TRUE(engine->enterBackgroundWork());
    plat::ClearRefusal();
    engine->leaveBackgroundWork();
    EXPECT_EQ(plat::LastRefusal(), plat::Refusal::None);
}

TEST(DocEngine, PositionFromAFractionStaysWithinTheBook) {
    plat::test::Harness h;
    auto engine = std::make_shared<OrvelTestEngine>();
    auto position = plat::Dict::make();
    // No pages: nothing written.
    position->set("keep", 1);
    EXPECT_FALSE(engine->getPosfromPercentToPos(0.5, position));
    EXPECT_EQ(1u, position->size());

    // The page is the fraction times 10, cut and then held within 1 to 10: 0.55 gives 5.5 and so
    // page 5, 0.05 gives 0 and so page 1, 1.7 gives 17 and so page 10. The percent is computed
    // back from that page as 5 / 10 = 0.5, except that page 1 counts as 0.0.
    engine->setNTotalPageNumber(10);
    struct Row {
        double fraction;
        int64_t page;
        double percent;
    } rows[] = {
        {0.0, 1, 0.0}, {0.05, 1, 0.0}, {0.55, 5, 0.5}, {1.0, 10, 1.0}, {1.7, 10, 1.0}, {-0.3, 1, 0.0},
    };
    for (const Row& row : rows) {
        // A new dictionary for each row, so keys from the row before cannot satisfy the checks.
        auto pos = plat::Dict::make();
        ASSERT_TRUE(engine->getPosfromPercentToPos(row.fraction, pos)) << row.fraction;
        EXPECT_EQ(plat::Value::Kind::Int, pos->get(kCMKPosPage).kind());
        EXPECT_EQ(row.page, pos->get(kCMKPosPage).toInt()) << row.fraction;
        EXPECT_EQ(plat::Value::Kind::Double, pos->get(kCMKPosPercent).kind());
        EXPECT_DOUBLE_EQ(row.percent, pos->get(kCMKPosPercent).toDouble()) << row.fraction;
        // No catalog: no title.
        EXPECT_FALSE(pos->has(kCMKPosCatalogInfo));
        EXPECT_FALSE(pos->has(kCMKPosFlowScale));
    }

    // With a catalog, the title at the fraction as given (0.55 → page 5).
    auto catalog = std::make_shared<OrvelTitledCatalog>(10);
    catalog->publishTitles({{1, 4, u"One"}, {5, 10, u"Two"}});
    engine->useCatalog(catalog);
    auto pos = plat::Dict::make();
    ASSERT_TRUE(engine->getPosfromPercentToPos(0.55, pos));
    EXPECT_EQ(plat::Value::Kind::String, pos->get(kCMKPosCatalogInfo).kind());
    EXPECT_EQ(u"Two", pos->get(kCMKPosCatalogInfo).toStr());
    // 0.05 looks up page 0, which has no title.
    pos = plat::Dict::make();
    // The position is held to page 1, but the title is looked up with the unclamped fraction, 0.05
    // × 10 cut to 0. That is why "One", the title of page 1, is not given.
    ASSERT_TRUE(engine->getPosfromPercentToPos(0.05, pos));
    EXPECT_FALSE(pos->has(kCMKPosCatalogInfo));
}

// The percent is page over total, 3 / 4 = 0.75, with page 1 always giving 0.0, even in a book of
// one page.
TEST(DocEngine, PositionFromPageDataCarriesTheFlowScaleOnlyWhenTheBookReflows) {
    plat::test::Harness h;
    auto engine = std::make_shared<OrvelTestEngine>();
    auto page = CMKDocPageData::sharedWithDocFormatWithPageSize(CMKDocPageData::kDocFormatDRUX, {100, 100});
    struct Row {
        uint64_t pages;
        int64_t page;
        double percent;
    } rows[] = {{1, 1, 0.0}, {4, 3, 0.75}, {4, 1, 0.0}, {10, 10, 1.0}};
    auto fixed = std::make_shared<CMKDocFixed>();
    // No flow strategy is given, so the rows below must not contain a scale.
    engine->setStrategies(fixed, nullptr, fixed);
    for (const Row& row : rows) {
        engine->setNTotalPageNumber(row.pages);
        page->setNPageNumber(row.page);
        auto pos = plat::Dict::make();
        ASSERT_TRUE(engine->getPositionfromDataToPosition(page, pos));
        EXPECT_EQ(row.page, pos->get(kCMKPosPage).toInt());
        EXPECT_EQ(plat::Value::Kind::Double, pos->get(kCMKPosPercent).kind());
        EXPECT_DOUBLE_EQ(row.percent, pos->get(kCMKPosPercent).toDouble());
        EXPECT_FALSE(pos->has(kCMKPosFlowScale));
    }
    auto flow = std::make_shared<CMKDocFlow>();
    flow->setDScale(1.25);
    // The fixed strategy stays the current one and the scale is still written: what counts is that
    // a flow strategy exists, not that it is in use.
    engine->setStrategies(fixed, flow, fixed);
    auto pos = plat::Dict::make();
    ASSERT_TRUE(engine->getPositionfromDataToPosition(page, pos));
    EXPECT_EQ(plat::Value::Kind::Double, pos->get(kCMKPosFlowScale).kind());
    EXPECT_EQ(1.25, pos->get(kCMKPosFlowScale).toDouble());

    // Nothing without pages or page data.
    engine->setNTotalPageNumber(0);
    pos = plat::Dict::make();
    EXPECT_FALSE(engine->getPositionfromDataToPosition(page, pos));
    engine->setNTotalPageNumber(4);
    EXPECT_FALSE(engine->getPositionfromDataToPosition(nullptr, pos));
    // The dictionary went through both refused calls, without pages and without page data, and
    // neither wrote to it.
    EXPECT_TRUE(pos->empty());
    // The base has no text to offer for a bookmark, whether the book has pages or not.
    EXPECT_EQ(std::nullopt, engine->getBookMarkContentfromPage(page));
    engine->setNTotalPageNumber(0);
    EXPECT_EQ(std::nullopt, engine->getBookMarkContentfromPage(page));
}

// A plain-text catalog stand-in: whether its chapters are stored, and how
// often it was asked to build.
class StoredChaptersCatalog : public CMKDocCatalog {
public:
    explicit StoredChaptersCatalog(bool stored) : stored_(stored) {}
    bool didGeneratingCatalog() override { return stored_; }
    // Publishes the entries as well as returning them, as the base's caller expects the catalog to
    // hold what it built. The count lets a test see whether this ran at all.
    std::shared_ptr<plat::Array> getOutline() override {
        ++builds;
        auto entries = plat::Array::make();
        entries->push(plat::Dict::make());
        publishOutline(entries, CMKCatalogTitles(0));
        return entries;
    }
    int builds = 0;

private:
    bool stored_;
};

// Hands out a catalog prepared by the test instead of making one, and counts the requests. The
// catalog has to be assigned before getOutline is called.
class PlainTextOutlineEngine : public OrvelTestEngine {
public:
    void createDocCatalog() override {
        // Counted before the check for an existing catalog, so a needless second request shows up
        // even though it would change nothing.
        ++made;
        if (!getDocCatalog()) useCatalog(catalog);
    }
    std::shared_ptr<StoredChaptersCatalog> catalog;
    int made = 0;
};

TEST(DocEngine, APlainTextBookBuildsItsStoredChaptersInPlace) {
    plat::test::Harness h;
    for (bool stored : {true, false}) {
        SCOPED_TRACE(stored);
        auto engine = std::make_shared<PlainTextOutlineEngine>();
        // The document type decides whether getOutline creates a catalog and builds in place, so
        // it is set before the call.
        engine->setDocType(CMKDocEngine::kDocTypeTXT);
        engine->catalog = std::make_shared<StoredChaptersCatalog>(stored);
        auto entries = engine->getOutline();
        EXPECT_EQ(1, engine->made);
        ASSERT_NE(nullptr, entries);
        // Stored chapters are built once and give one entry. Without them the answer is an empty
        // list, not null, and the catalog is never asked to build.
        EXPECT_EQ(stored ? 1u : 0u, entries->size());
        EXPECT_EQ(stored ? 1 : 0, engine->catalog->builds);
        EXPECT_EQ(stored ? CMKDocEngine::kOutlineBuilt : CMKDocEngine::kOutlineNotBuilt, engine->eGenerateOutLine());
        // The engine becomes the catalog's delegate only when it builds. The cast gives the
        // address of the delegate base within the engine, which is what the catalog stores.
        EXPECT_EQ(stored ? static_cast<CMKDocCatalogDelegate*>(engine.get()) : nullptr, engine->catalog->delegate());
        // The catalog is made once.
        engine->getOutline();
        EXPECT_EQ(1, engine->made);
    }
    // Other books only answer what their catalog holds: nothing here.
    auto engine = std::make_shared<PlainTextOutlineEngine>();
    engine->setDocType(CMKDocEngine::kDocTypeDRUX);
    engine->catalog = std::make_shared<StoredChaptersCatalog>(true);
    // Null here differs from the empty list a plain-text book gives, and the zero count shows that
    // no catalog was even requested.
    EXPECT_EQ(nullptr, engine->getOutline());
    EXPECT_EQ(0, engine->made);
}

// ---- Bookmarks ---------------------------------------------------------------------------

std::shared_ptr<plat::Dict> EngineBookMark(int64_t page, int64_t para, int64_t elem, const char16_t* title) {
    // Leaves out the reflow flag and the date, since the tests below look only at places and
    // titles.
    auto bookMark = plat::Dict::make();
    bookMark->set(kCMKBookMarkPageNo, page);
    bookMark->set(kCMKBookMarkParaIndex, para);
    bookMark->set(kCMKBookMarkElemIndex, elem);
    bookMark->set(kCMKBookMarkTitle, plat::Str(title));
    return bookMark;
}

std::vector<plat::Str> EngineBookMarkTitles(CMKDocEngine& engine) {
    std::vector<plat::Str> titles;
    // Held in a local, so the array stays alive while the loop walks its items.
    auto bookMarks = engine.getBookMark();
    for (const plat::Value& bookMark : bookMarks->items())
        titles.push_back(bookMark.dict()->get(kCMKBookMarkTitle).toStr());
    return titles;
}

TEST(DocEngine, WritingBookmarksReplacesThemAll) {
    plat::test::Harness h;
    auto engine = std::make_shared<OrvelTestEngine>();
    // Opening creates the store; without it the additions below would be dropped.
    engine->openBookfromPath(u"/books/book.drux");
    engine->addBookMark(EngineBookMark(1, 0, 0, u"a"));
    engine->addBookMark(EngineBookMark(2, 0, 0, u"b"));
    engine->addBookMark(EngineBookMark(3, 0, 0, u"c"));
    auto replacement = plat::Array::make();
    replacement->push(EngineBookMark(7, 0, 0, u"x"));
    replacement->push(EngineBookMark(8, 0, 0, u"y"));
    engine->writeBookMarks(replacement);
    EXPECT_EQ((std::vector<plat::Str>{u"x", u"y"}), EngineBookMarkTitles(*engine));
    // Index 1 counts in the replaced list, so it is "y" that is renamed and not the earlier "b".
    engine->updateBookMarkTitleWithIndex(u"z", 1);
    EXPECT_EQ((std::vector<plat::Str>{u"x", u"z"}), EngineBookMarkTitles(*engine));
    // Writing an empty list is the way to remove every bookmark at once.
    engine->writeBookMarks(plat::Array::make());
    EXPECT_TRUE(engine->getBookMark()->empty());
}

// Only a DRUX book with the fixed strategy current ignores paragraph and element when it looks for
// a bookmark; the same book in reflow, or a PDF in its fixed layout, needs all three numbers to
// match.
TEST(DocEngine, ADruxBookInItsFixedLayoutKeepsBookmarksByPage) {
    plat::test::Harness h;
    struct Row {
        const char* name;
        int32_t docType;
        bool reflow;
        bool hasOther;                   // a bookmark on page 3 at another place is found
        std::vector<plat::Str> remains;  // after deleting at page 3, paragraph 1, element 2
    } rows[] = {
        // The generic store removes the page's first bookmark only.
        {"DRUX fixed", CMKDocEngine::kDocTypeDRUX, false, true, {u"other", u"four"}},
        {"DRUX reflow", CMKDocEngine::kDocTypeDRUX, true, false, {u"other", u"four"}},
        {"PDF fixed", CMKDocEngine::kDocTypePDF, false, false, {u"other", u"four"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto engine = std::make_shared<OrvelTestEngine>();
        engine->setDocType(row.docType);
        auto fixed = std::make_shared<CMKDocFixed>();
        auto flow = std::make_shared<CMKDocFlow>();
        // The third argument switches the layout. The cast to the base type gives both branches of
        // the conditional a common type.
        engine->setStrategies(fixed, flow, row.reflow ? std::shared_ptr<CMKDocStrategy>(flow) : fixed);
        // A book of its own each: the bookmarks stay in the book's file.
        engine->openBookfromPath(plat::Str(u"/books/") + plat::str::fromUtf8(row.name));
        engine->addBookMark(EngineBookMark(3, 1, 2, u"this"));
        engine->addBookMark(EngineBookMark(3, 5, 6, u"other"));
        engine->addBookMark(EngineBookMark(4, 1, 2, u"four"));
        EXPECT_TRUE(engine->hasBookMarkWithParaIndexWithElemIndex(3, 1, 2));
        // No entry lies at (3, 9, 9), so a hit means that the page alone was compared.
        EXPECT_EQ(row.hasOther, engine->hasBookMarkWithParaIndexWithElemIndex(3, 9, 9));
        EXPECT_FALSE(engine->hasBookMarkWithParaIndexWithElemIndex(5, 1, 2));
        // All three rows end alike: "this" is both the exact match and the first bookmark on page
        // 3, so either way of matching removes it and leaves "other".
        engine->deleteBookMarkWithParaIndexWithElemIndex(3, 1, 2);
        EXPECT_EQ(row.remains, EngineBookMarkTitles(*engine));
    }
}

TEST(DocEngine, WithoutAStoreBookmarkAndAnnotationRequestsDoNothing) {
    plat::test::Harness h;
    // Never opened, so there is no store behind it.
    auto engine = std::make_shared<OrvelTestEngine>();
    // Null rather than an empty list, unlike an open book without bookmarks.
    EXPECT_EQ(nullptr, engine->getBookMark());
    engine->writeBookMarks(plat::Array::make());
    engine->addBookMark(EngineBookMark(1, 0, 0, u"a"));
    engine->deleteBookMark(0);
    EXPECT_FALSE(engine->hasBookMarkWithParaIndexWithElemIndex(1, 0, 0));
    EXPECT_FALSE(engine->addAnnot(std::make_shared<CMKAnnHighlightObject>()));
    // The annotation's text is null as well, so a caller has to check before using it.
    EXPECT_EQ(nullptr, engine->getContentTextforAnnObject(std::make_shared<CMKAnnHighlightObject>()));
}

}  // namespace
