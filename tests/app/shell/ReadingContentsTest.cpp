// The contents screen over the reading screen, headless, in the application
// as it launches: shown by the home page's contents button, its tabs for
// each kind of book, the tab switches, the tab row on the tablet and the
// phones, and an entry or a note of the notes tab chosen, which moves the
// reading screen and closes the contents screen once.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <memory>
#include <string>
#include <vector>

#include "ReadingScreenHarness.h"
#include "core/Files.h"
#include "shared/HomePage.h"
#include "shared/LaunchPage.h"
#include "shared/ReadingMessages.h"
#include "search/SearchViewController.h"
#include "shell/AppDelegate.h"
#include "shell/ReadingContentsViewController.h"
#include "shell/ReadingViewController.h"
#include "ui/Controls.h"
#include "ui/View.h"
#include "core/Device.h"
#include "testkit/Probe.h"
#include "ui/Draw.h"
#include "controller/AnnotationViewController.h"
#include "scene/CMKScene.h"
#include "core/Text.h"

namespace readingcontents_test {
namespace {

using app::shell::ReadingContentsViewController;

// The books, written once for the suite by the build's generators.
struct ContentsBooks : readingscreen_support::SampleBookPaths {
    plat::fs::TempFolder folder{"lectra-reading-contents-"};
    bool made = false;
};

const ContentsBooks& Books() {
    static ContentsBooks books;
    if (books.made) return books;
    books.made = true;
    EXPECT_TRUE(readingscreen_support::WriteFourSampleBooks(books.folder.path(), books));
    return books;
}

class ContentsScreenTest : public readingscreen_support::LaunchedApplicationTest {
protected:
    explicit ContentsScreenTest(plat::DeviceProfile profile = plat::DeviceProfile::tablet())
        : LaunchedApplicationTest(std::move(profile)) {}

    void SetUp() override {
        Books();
        app::shell::AppDelegate::RegisterPlatformServices();
        LaunchedApplicationTest::SetUp();
    }


    static plat::Button* Tab(ReadingContentsViewController& contents, int64_t tag) {
        return dynamic_cast<plat::Button*>(contents.view()->viewWithTag(tag));
    }

    // The tab row on this device: the catalogue's and the bookmarks' frames.
    void ExpectTabRow(const std::string& book, plat::Point catalogue, plat::Point bookmarks) {
        OpenBook(book);
        auto contents = ShowContents();
        ASSERT_TRUE(contents);
        auto* catalogueTab = Tab(*contents, ReadingContentsViewController::kCatalogueTag);
        auto* bookmarkTab = Tab(*contents, ReadingContentsViewController::kBookmarkTag);
        ASSERT_TRUE(catalogueTab && bookmarkTab);
        EXPECT_EQ(plat::Rect(catalogue.x, catalogue.y, 91, 34), catalogueTab->frame());
        EXPECT_EQ(plat::Rect(bookmarks.x, bookmarks.y, 91, 34), bookmarkTab->frame());
    }

    // The window's picture, kept in the test's output as `name`.png.
    std::shared_ptr<const plat::Image> Picture(const std::string& name) {
        return readingscreen_support::WindowPicture(harness_.outputFolder() + "/" + name + ".png");
    }

    // A probe at `at`, a point of the contents screen's view.
    void Probe(const plat::Image& image, ReadingContentsViewController& contents, plat::Point at, uint32_t colour) {
        const plat::Point window = contents.view()->convertPointToView(at, nullptr);
        const double scale = image.pixelWidth() / plat::Device::screenBounds().size.width;
        SCOPED_TRACE(testing::Message() << "at (" << at.x << ", " << at.y << ")");
        plat::test::ExpectColor(image, static_cast<int>(window.x * scale), static_cast<int>(window.y * scale), colour,
                                6);
    }

    // The contents screen of a plain-text book drawn on this device: its two
    // tabs, the catalogue's brown with a white title and the bookmarks'
    // light with a brown one, each title inside its tab; then, on the
    // bookmark tab, the title bar, list and foot pieces across the screen
    // (the sheet on a tablet), and the reading screen around a sheet as it
    // was before the sheet came.
    void ExpectLayoutPicture(const std::string& name) {
        OpenBook(Books().txt);
        auto before = Picture(name + "-reading");
        auto contents = ShowContents();
        ASSERT_TRUE(contents && before);
        harness_.advance(plat::Seconds(0.5));
        auto tabs = Picture(name + "-contents");
        ASSERT_TRUE(tabs);
        const plat::Rect catalogueTab = contents->catalogueButton()->frame();
        const plat::Rect bookmarkTab = contents->bookmarkButton()->frame();
        Probe(*tabs, *contents, {catalogueTab.minX() + 3, catalogueTab.minY() + 3}, 0xFF7A532D);
        Probe(*tabs, *contents, {bookmarkTab.maxX() - 3, bookmarkTab.minY() + 3}, 0xFFECE2D4);
        // On a phone the two tabs overlap; each title is looked for where
        // its tab is alone.
        const plat::Rect catalogueAlone(catalogueTab.minX(), catalogueTab.minY(),
                                        bookmarkTab.minX() - catalogueTab.minX(), catalogueTab.size.height);
        const plat::Rect bookmarkAlone(catalogueTab.maxX(), bookmarkTab.minY(), bookmarkTab.maxX() - catalogueTab.maxX(),
                                       bookmarkTab.size.height);
        EXPECT_GT(readingscreen_support::PixelsNear(*tabs, *contents->view(), catalogueAlone, 0xFFFFFFFF, 24), 10);
        EXPECT_GT(readingscreen_support::PixelsNear(*tabs, *contents->view(), bookmarkAlone, 0xFF7A532D, 24), 10);

        contents->bookmarkButton()->sendActionsForControlEvents(plat::kControlEventTouchUpInside);
        harness_.advance(plat::Seconds(0.5));
        auto marks = Picture(name + "-bookmarks");
        ASSERT_TRUE(marks);
        const bool tablet = plat::Device::isPad();
        const double width = tablet ? 290 : plat::Device::screenBounds().size.width;
        const double height = tablet ? 388 : plat::Device::screenBounds().size.height;
        Probe(*marks, *contents, {70, 30}, 0xFFD6C4AC);
        Probe(*marks, *contents, {width - 4, 30}, 0xFFD6C4AC);
        Probe(*marks, *contents, {width / 2, 200}, 0xFFEEE6DB);
        Probe(*marks, *contents, {width - 4, 200}, 0xFFEEE6DB);
        Probe(*marks, *contents, {20, height - 10}, 0xFFEEE6DB);
        if (!tablet) return;
        EXPECT_EQ(plat::Rect(239, 318, 290, 388), contents->view()->frame());
        // Around the sheet the page shows through its dimming, and nothing
        // of the sheet is drawn there.
        for (plat::Point outside : {plat::Point{529 + 20, 318 + 200}, plat::Point{239 + 100, 318 + 388 + 40}}) {
            SCOPED_TRACE(testing::Message() << "outside at (" << outside.x << ", " << outside.y << ")");
            const uint32_t page = before->pixel(static_cast<int>(outside.x * 2), static_cast<int>(outside.y * 2));
            auto dimmed = [&](int shift) { return static_cast<uint32_t>(((page >> shift) & 0xFF) * 0.7) << shift; };
            plat::test::ExpectColor(*marks, static_cast<int>(outside.x * 2), static_cast<int>(outside.y * 2),
                                    0xFF000000u | dimmed(16) | dimmed(8) | dimmed(0), 6);
        }
    }

    // Choosing an entry (page 3 of the PDF book) moves the reading screen to
    // it, shows the bars and closes the contents screen.
    void ExpectEntryChosen() {
        OpenBook(Books().pdf);
        auto screen = Screen();
        auto contents = ShowContents();
        ASSERT_TRUE(contents);
        EXPECT_FALSE(screen->barsVisible());
        auto entry = plat::Dict::make();
        entry->set("page", int64_t{3});
        contents->GotoEntry(entry);
        auto position = plat::Dict::make();
        screen->scene()->getCurrentPosition(position);
        EXPECT_EQ(3, position->get("page").toInt());
        EXPECT_TRUE(screen->barsVisible());
        EXPECT_EQ(nullptr, screen->presentedViewController());
        EXPECT_EQ(nullptr, contents->view()->superview());
    }
};

// A tablet of the system version whose lists take the wide layout.
plat::DeviceProfile WideLayoutTablet() {
    plat::DeviceProfile profile = plat::DeviceProfile::tablet();
    profile.systemVersion = "7.1";
    return profile;
}

class ContentsScreenOnWideTablet : public ContentsScreenTest {
protected:
    ContentsScreenOnWideTablet() : ContentsScreenTest(WideLayoutTablet()) {}
};
class ContentsScreenOnPhone667 : public ContentsScreenTest {
protected:
    ContentsScreenOnPhone667() : ContentsScreenTest(plat::DeviceProfile::phone667()) {}
};
class ContentsScreenOnPhone736 : public ContentsScreenTest {
protected:
    ContentsScreenOnPhone736() : ContentsScreenTest(plat::DeviceProfile::phone736()) {}
};
class ContentsScreenOnPhone568 : public ContentsScreenTest {
protected:
    ContentsScreenOnPhone568() : ContentsScreenTest(plat::DeviceProfile::phone568()) {}
};

// Each kind of book: its tabs, the catalogue's selected and shown; then each
// switch, in a table, selects its tab alone and shows its list alone.
TEST_F(ContentsScreenTest, EachBookGetsItsTabsAndEachSwitchShowsOneList) {
    struct Case {
        std::string book;
        int32_t type;
        bool annotations;
    };
    const std::vector<Case> cases = {
        {Books().txt, 2, false}, {Books().epub, 3, false}, {Books().drux, 0, true}, {Books().pdf, 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.book);
        OpenBook(c.book);
        auto contents = ShowContents();
        ASSERT_TRUE(contents);
        EXPECT_EQ(c.type, contents->GetBookType());
        auto* catalogueTab = Tab(*contents, ReadingContentsViewController::kCatalogueTag);
        auto* bookmarkTab = Tab(*contents, ReadingContentsViewController::kBookmarkTag);
        auto* annotationTab = Tab(*contents, ReadingContentsViewController::kAnnotationTag);
        ASSERT_TRUE(catalogueTab && bookmarkTab);
        EXPECT_EQ(c.annotations, annotationTab != nullptr);
        EXPECT_EQ(c.annotations, contents->annotationNav() != nullptr);
        EXPECT_EQ(plat::str::fromUtf8("Contents"), catalogueTab->titleForState(plat::kControlStateNormal));
        EXPECT_EQ(plat::str::fromUtf8("Bookmarks"), bookmarkTab->titleForState(plat::kControlStateNormal));

        // What is selected and shown: catalogue, annotations, bookmarks.
        auto state = [&] {
            std::vector<bool> seen = {catalogueTab->isSelected(), !contents->catalogueNav()->view()->isHidden(),
                                      bookmarkTab->isSelected(), !contents->bookmarkNav()->view()->isHidden()};
            if (annotationTab) {
                seen.push_back(annotationTab->isSelected());
                seen.push_back(!contents->annotationNav()->view()->isHidden());
            }
            return seen;
        };
        auto expected = [&](bool catalogue, bool bookmarks, bool annotations) {
            std::vector<bool> want = {catalogue, catalogue, bookmarks, bookmarks};
            if (c.annotations) {
                want.push_back(annotations);
                want.push_back(annotations);
            }
            return want;
        };
        EXPECT_EQ(expected(true, false, false), state());

        bookmarkTab->sendActionsForControlEvents(plat::kControlEventTouchUpInside);
        EXPECT_EQ(expected(false, true, false), state());
        if (annotationTab) {
            annotationTab->sendActionsForControlEvents(plat::kControlEventTouchUpInside);
            EXPECT_EQ(expected(false, false, true), state());
            // The annotation list is the scene's own.
            EXPECT_TRUE(dynamic_cast<AnnotationViewController*>(contents->annotationNav()->topViewController()));
        }
        catalogueTab->sendActionsForControlEvents(plat::kControlEventTouchUpInside);
        EXPECT_EQ(expected(true, false, false), state());
        bookmarkTab->sendActionsForControlEvents(plat::kControlEventTouchUpInside);
        EXPECT_EQ(expected(false, true, false), state());
        // A two-tab screen holds no view of the annotation tab's tag.
        if (!c.annotations) { EXPECT_EQ(nullptr, contents->view()->viewWithTag(ReadingContentsViewController::kAnnotationTag)); }
        contents->DismissContents();
    }
}

// On a tablet the screen is a 290 × 388 form sheet presented by the reading
// screen, which hides its bars; shown again it is the same screen.
TEST_F(ContentsScreenTest, OnATabletTheScreenIsAFormSheetWithItsTabsAtTheFoot) {
    ExpectTabRow(Books().txt, {54, 350}, {142, 350});
    auto screen = Screen();
    auto contents = screen->contentsScreen();
    EXPECT_EQ(plat::ModalPresentationStyle::FormSheet, contents->modalPresentationStyle());
    EXPECT_EQ(plat::Size(290, 388), contents->preferredContentSize());
    EXPECT_EQ(contents.get(), screen->presentedViewController());
    EXPECT_FALSE(screen->barsVisible());
    contents->DismissContents();
    EXPECT_EQ(nullptr, screen->presentedViewController());
    EXPECT_EQ(contents, ShowContents());
    EXPECT_EQ(contents.get(), screen->presentedViewController());

    // A DRUX book's three tabs share the row evenly, annotations between.
    ExpectTabRow(Books().drux, {3, 350}, {196, 350});
    auto drux = Screen()->contentsScreen();
    auto* annotationTab = Tab(*drux, ReadingContentsViewController::kAnnotationTag);
    ASSERT_TRUE(annotationTab);
    EXPECT_EQ(plat::Rect(100, 350, 91, 34), annotationTab->frame());
}

// On a phone the screen's view lies over the reading screen's, its tab row
// 60 points above the foot.
TEST_F(ContentsScreenOnPhone667, TheTabsSitAboveTheFootAndTheViewLiesOverTheReadingScreen) {
    ExpectTabRow(Books().epub, {98, 607}, {180, 607});
    auto screen = Screen();
    auto contents = screen->contentsScreen();
    EXPECT_EQ(nullptr, screen->presentedViewController());
    EXPECT_EQ(screen->view().get(), contents->view()->superview());
    EXPECT_EQ(plat::Rect(0, 0, 375, 667), contents->view()->frame());
    EXPECT_FALSE(screen->barsVisible());
    contents->DismissContents();
    EXPECT_EQ(nullptr, contents->view()->superview());
}

TEST_F(ContentsScreenOnPhone667, APdfBooksThreeTabsShareTheRow) {
    ExpectTabRow(Books().pdf, {17, 607}, {267, 607});
    auto* annotationTab = Tab(*Screen()->contentsScreen(), ReadingContentsViewController::kAnnotationTag);
    ASSERT_TRUE(annotationTab);
    EXPECT_EQ(plat::Rect(142, 607, 91, 34), annotationTab->frame());
}

TEST_F(ContentsScreenOnPhone736, TheTabsSitAboveTheFoot) { ExpectTabRow(Books().txt, {125, 676}, {214, 676}); }

TEST_F(ContentsScreenOnPhone568, TheTabsSitAboveTheFoot) { ExpectTabRow(Books().txt, {67, 508}, {156, 508}); }

// Choosing an entry moves the reading screen and closes the contents screen;
// closing it dismisses nothing else the reading screen presents.
TEST_F(ContentsScreenTest, ChoosingAnEntryMovesTheReadingScreenAndClosesTheSheet) {
    ExpectEntryChosen();
    // Closing the contents screen dismisses nothing else the reading screen
    // presents.
    auto screen = Screen();
    screen->ShowSearch(std::nullopt);
    ASSERT_NE(nullptr, screen->presentedViewController());
    screen->CloseContents();
    EXPECT_EQ(static_cast<plat::ViewController*>(screen->searchScreen().get()), screen->presentedViewController());
}

// The notes tab of a PDF book with a note on page 3: the scene's list,
// gathered once it shows, with the note's section and row; the row chosen
// moves the reading screen to page 3, shows the bars and closes the
// contents screen.
TEST_F(ContentsScreenTest, ANoteChosenInTheNotesTabMovesTheReadingScreenAndClosesTheSheet) {
    OpenBook(Books().pdf);
    auto scene = ActiveScene();
    ASSERT_TRUE(scene && scene->docEngine());
    auto note = std::make_shared<CMKAnnNoteObject>();
    note->setNPageNumber(3);
    note->setPtPosition(plat::Point(100, 100));
    note->setStrContent(u"Look here");
    note->setCreatedTime(u"2015-03-02T08:09:10");
    ASSERT_TRUE(scene->docEngine()->addAnnot(note));
    auto screen = Screen();
    auto contents = ShowContents();
    ASSERT_TRUE(contents);
    auto* notesTab = Tab(*contents, ReadingContentsViewController::kAnnotationTag);
    ASSERT_TRUE(notesTab);
    notesTab->sendActionsForControlEvents(plat::kControlEventTouchUpInside);
    harness_.advance(plat::Seconds(0.5));
    auto* list = dynamic_cast<AnnotationViewController*>(contents->annotationNav()->topViewController());
    ASSERT_TRUE(list);
    ASSERT_TRUE(list->bGetAnnotationFinished());
    auto table = list->tableView();
    ASSERT_EQ(1, table->numberOfSections());
    ASSERT_EQ(1, table->numberOfRowsInSection(0));
    EXPECT_EQ(u"Page 3", list->tableViewTitleForHeaderInSection(table.get(), 0).value_or(u"none"));
    EXPECT_FALSE(screen->barsVisible());

    list->tableViewDidSelectRowAtIndexPath(table.get(), {0, 0});
    harness_.advance(plat::Seconds(0.5));
    auto position = plat::Dict::make();
    screen->scene()->getCurrentPosition(position);
    EXPECT_EQ(3, position->get("page").toInt());
    EXPECT_TRUE(screen->barsVisible());
    EXPECT_EQ(nullptr, screen->presentedViewController());
}

TEST_F(ContentsScreenOnPhone667, ChoosingAnEntryMovesTheReadingScreenAndTakesTheViewAway) {
    ExpectEntryChosen();
}

// The picture of each layout, probed.
TEST_F(ContentsScreenTest, ThePictureShowsTheSheetItsTabsAndItsPieces) { ExpectLayoutPicture("tablet"); }
TEST_F(ContentsScreenOnWideTablet, ThePictureShowsTheSheetItsTabsAndItsPieces) { ExpectLayoutPicture("wide"); }
TEST_F(ContentsScreenOnPhone667, ThePictureShowsTheScreenItsTabsAndItsPieces) { ExpectLayoutPicture("phone-667"); }
TEST_F(ContentsScreenOnPhone736, ThePictureShowsTheScreenItsTabsAndItsPieces) { ExpectLayoutPicture("phone-736"); }
TEST_F(ContentsScreenOnPhone568, ThePictureShowsTheScreenItsTabsAndItsPieces) { ExpectLayoutPicture("phone-568"); }

}  // namespace
}  // namespace readingcontents_test
