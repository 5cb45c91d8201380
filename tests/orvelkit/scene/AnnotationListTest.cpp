// The annotation list screen over a reading scene of a fake engine: the
// sections gathered one loop turn after the screen appears, the empty
// book's footer, the rows' background positions, times and texts, the
// kinds' tinted pictures probed pixel by pixel, edit mode through its
// buttons, and a chosen row moving the scene to its page; and the grouped
// rows' background drawn in both variants.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "SceneTestSupport.h"
#include "views/AnnotationViewCell.h"
#include "controller/AnnotationViewController.h"
#include "views/CMKCellBackgroundView.h"
#include "annotations/CMKPageObject.h"
#include "core/Env.h"
#include "core/Files.h"
#include "testkit/TouchDriver.h"
#include "ui/Controls.h"
#include "ui/Draw.h"

namespace {

using scenetest::FakeEngine;
using scenetest::RecordingApplication;
using scenetest::SceneBench;

// The fake engine with marks on the pages the test fills, the page count
// in its information, and a covered text for every text mark.
class ListEngine : public FakeEngine {
public:
    ListEngine(int32_t type, int64_t pages, bool fixed) : FakeEngine(type, pages, fixed) {}
    void getDocInfo(const std::shared_ptr<plat::Dict>& info) override {
        info->set(kCMKInfoNumber, static_cast<int64_t>(getTotalPageNum()));
    }
    std::shared_ptr<CMKAnnotationObjects> getAnnObjectsfromPageNumberWithViewRect(int64_t page, plat::Rect) override {
        asked.push_back(page);
        auto found = marks.find(page);
        if (found == marks.end()) return nullptr;
        auto objects = std::make_shared<CMKAnnotationObjects>();
        auto array = plat::Array::make();
        for (const auto& mark : found->second) array->push(plat::Value(mark));
        objects->setAnnObjects(array);
        return objects;
    }
    std::shared_ptr<CMKPageTextObject> getContentTextforAnnObject(
        const std::shared_ptr<CMKAnnotationObject>& annotation) override {
        auto text = std::make_shared<CMKPageTextObject>();
        text->setStrContent(u"covered " + plat::str::fromUtf8(std::to_string(annotation->nPageNumber())));
        return text;
    }
    std::map<int64_t, std::vector<std::shared_ptr<CMKAnnotationObject>>> marks;
    std::vector<int64_t> asked;
};

class ListApplication : public RecordingApplication {
public:
    void didSelectedAnnotationViewController() override { heard.push_back("didSelectedAnnotationViewController"); }
    void popAnnotationViewController() override { heard.push_back("popAnnotationViewController"); }
    std::vector<std::string> heard;
};

std::shared_ptr<CMKAnnotationObject> ListMark(int32_t kind, int64_t page, const char16_t* time,
                                              const char16_t* text = u"") {
    std::shared_ptr<CMKAnnotationObject> mark;
    switch (kind) {
    case CMKAnnTypeNote: {
        auto note = std::make_shared<CMKAnnNoteObject>();
        note->setStrContent(text);
        mark = note;
        break;
    }
    case CMKAnnTypeHighlight: mark = std::make_shared<CMKAnnHighlightObject>(); break;
    case CMKAnnTypeUnderline: mark = std::make_shared<CMKAnnUnderlineObject>(); break;
    case CMKAnnTypeDeleteline: mark = std::make_shared<CMKAnnCrosslineObject>(); break;
    case CMKAnnTypeBookmark: mark = std::make_shared<CMKAnnBookmarkObject>(); break;
    default: mark = std::make_shared<CMKAnnPencilObject>(); break;
    }
    mark->setNPageNumber(page);
    mark->setCreatedTime(time);
    return mark;
}

// A PDF scene of 10 pages at page 5 on the tablet, and the list screen it
// makes, shown in the window over the scene.
struct ListBench {
    explicit ListBench(plat::DeviceProfile profile = plat::DeviceProfile::tablet())
        : bench(5, true, false, 10, profile, [this](int64_t pages, bool fixed) {
              engine = std::make_shared<ListEngine>(CMKDocEngine::kDocTypePDF, pages, fixed);
              return engine;
          }) {
        plat::Env::current().resources = LECTRA_BUILD_RESOURCES;
        bench.scene->setSceneToPublicDelegate(app);
    }
    // Makes the screen, puts it in the window and lets it appear; the
    // gathering waits for the next loop turn unless `settle`.
    void open(bool settle = true) {
        screen = bench.scene->getAnnotationViewController();
        ASSERT_TRUE(screen);
        // In a host view over the scene, as the contents screen holds it.
        host = std::make_shared<plat::View>(bench.harness.window()->bounds());
        bench.harness.window()->addSubview(host);
        host->addSubview(screen->view());
        screen->viewWillAppear(false);
        if (settle) turn();
    }
    // The loop turn the gathering waits for.
    void turn() { bench.harness.advance(plat::Seconds(0.01)); }
    plat::TableView& table() { return *screen->tableView(); }
    std::shared_ptr<AnnotationViewCell> cell(int64_t section, int64_t row) {
        return std::dynamic_pointer_cast<AnnotationViewCell>(
            screen->tableViewCellForRowAtIndexPath(&table(), {section, row}));
    }
    plat::Button* button(int64_t tag) { return dynamic_cast<plat::Button*>(screen->view()->viewWithTag(tag)); }
    void tap(plat::View& view) {
        plat::test::TouchDriver touch(bench.harness, *bench.harness.window());
        touch.tap(view.convertPointToView(plat::Point(view.bounds().midX(), view.bounds().midY()),
                                          bench.harness.window().get()));
        bench.harness.settle();
    }

    std::shared_ptr<ListEngine> engine;
    SceneBench bench;
    std::shared_ptr<ListApplication> app = std::make_shared<ListApplication>();
    std::shared_ptr<plat::View> host;
    std::shared_ptr<AnnotationViewController> screen;
};

// 0xAARRGGBB of an opaque colour of components over 255.
uint32_t ListOpaque(int r, int g, int b) {
    return 0xFF000000u | static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 | static_cast<uint32_t>(b);
}

// ---- Gathering and sections ------------------------------------------------------------------------------

// Before the gathering, one empty section, no footer, rows 44 high; the
// gathering asks every page once, one loop turn after the screen appears,
// and a book without marks then shows the footer with rows 0 high.
TEST(AnnotationList, ABookWithoutMarksShowsOneEmptySectionAndAfterTheGatheringTheFooter) {
    ListBench s;
    s.open(false);
    auto& table = s.table();
    auto* source = s.screen.get();
    EXPECT_TRUE(s.engine->asked.empty()) << "the gathering waits a loop turn";
    EXPECT_FALSE(s.screen->bGetAnnotationFinished());
    EXPECT_EQ(10, s.screen->nTotalPageNumber());
    EXPECT_EQ(1, source->numberOfSectionsInTableView(&table));
    EXPECT_EQ(0, source->tableViewNumberOfRowsInSection(&table, 0));
    EXPECT_FALSE(source->tableViewTitleForHeaderInSection(&table, 0));
    EXPECT_FALSE(source->tableViewTitleForFooterInSection(&table, 0));
    EXPECT_EQ(44, table.rowHeight());

    s.turn();
    EXPECT_EQ((std::vector<int64_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}), s.engine->asked);
    EXPECT_TRUE(s.screen->bGetAnnotationFinished());
    EXPECT_EQ(1, table.numberOfSections());
    EXPECT_EQ(0, table.numberOfRowsInSection(0));
    EXPECT_EQ(u"No notes or highlights yet", source->tableViewTitleForFooterInSection(&table, 0).value_or(u"none"));
    EXPECT_EQ(0, table.rowHeight());
    EXPECT_EQ(0, s.screen->process());

    // Each appearance gathers again: a mark made since is listed.
    s.engine->marks[3] = {ListMark(CMKAnnTypeNote, 3, u"", u"new")};
    s.screen->viewWillAppear(false);
    s.turn();
    EXPECT_EQ(1, table.numberOfRowsInSection(0));
    EXPECT_EQ(u"Page 3", source->tableViewTitleForHeaderInSection(&table, 0).value_or(u"none"));
    EXPECT_FALSE(source->tableViewTitleForFooterInSection(&table, 0));
    EXPECT_EQ(44, table.rowHeight());
}

// Pages with one, two and four marks: a section each, pages ascending, and
// the rows' positions 0; 1, 2; 1, 3, 3, 2 on both backgrounds (the selected
// one marked). Times in the stored form are shown with a space, others as
// stored; a note shows its text, a text mark the text it covers, a pencil
// stroke nothing.
TEST(AnnotationList, SectionsByPageWithTheRowsPositionsTimesAndTexts) {
    ListBench s;
    s.engine->marks[7] = {ListMark(CMKAnnTypeDeleteline, 7, u"2020-01-31T23:59:59"),
                          ListMark(CMKAnnTypePencil, 7, u"2015-03-02T08:09"),
                          ListMark(CMKAnnTypeNote, 7, u"", u"third"), ListMark(CMKAnnTypeHighlight, 7, u"x")};
    s.engine->marks[2] = {ListMark(CMKAnnTypeNote, 2, u"2015-03-02T08:09:10", u"A note")};
    s.engine->marks[4] = {ListMark(CMKAnnTypeHighlight, 4, u"yesterday"), ListMark(CMKAnnTypeUnderline, 4, u"")};
    s.open();
    auto& table = s.table();
    ASSERT_EQ(3, table.numberOfSections());
    struct Row {
        int64_t section, row;
        int32_t position;
        const char16_t* time;
        const char16_t* text;
    };
    const Row rows[] = {
        {0, 0, 0, u"2015-03-02 08:09:10", u"A note"},
        {1, 0, 1, u"yesterday", u"covered 4"},
        {1, 1, 2, u"", u"covered 4"},
        {2, 0, 1, u"2020-01-31 23:59:59", u"covered 7"},
        {2, 1, 3, u"2015-03-02T08:09", u""},
        {2, 2, 3, u"", u"third"},
        {2, 3, 2, u"x", u"covered 7"},
    };
    const char16_t* headers[] = {u"Page 2", u"Page 4", u"Page 7"};
    for (int64_t section = 0; section < 3; ++section)
        EXPECT_EQ(headers[section],
                  s.screen->tableViewTitleForHeaderInSection(&table, section).value_or(u"none"));
    EXPECT_EQ(1, table.numberOfRowsInSection(0));
    EXPECT_EQ(2, table.numberOfRowsInSection(1));
    EXPECT_EQ(4, table.numberOfRowsInSection(2));
    for (const Row& row : rows) {
        SCOPED_TRACE("section " + std::to_string(row.section) + " row " + std::to_string(row.row));
        auto cell = s.cell(row.section, row.row);
        ASSERT_TRUE(cell);
        EXPECT_EQ(row.position, cell->backgroundCellView()->position());
        EXPECT_EQ(row.position, cell->selectedBackgroundCellView()->position());
        EXPECT_FALSE(cell->backgroundCellView()->isSelectedBackgroundView());
        EXPECT_TRUE(cell->selectedBackgroundCellView()->isSelectedBackgroundView());
        EXPECT_EQ(row.time, cell->labelTime()->text());
        EXPECT_EQ(row.text, cell->labelContent()->text());
        EXPECT_TRUE(cell->labelAuthor()->text().empty());
        EXPECT_TRUE(cell->annImage()->image());
        EXPECT_EQ(plat::Color::clear(), cell->backgroundColor());
    }
    EXPECT_FALSE(s.screen->tableViewTitleForFooterInSection(&table, 0));
}

// A stored time is shown with a space only when it names a real moment:
// a day or second past the month's or minute's end is shown as stored,
// never moved to the moment it would roll over to.
TEST(AnnotationList, OnlyRealStoredTimesAreShownRewritten) {
    const struct {
        const char16_t* stored;
        const char16_t* shown;
    } rows[] = {
        {u"2015-03-02T08:09:10", u"2015-03-02 08:09:10"},
        {u"2016-02-29T23:59:59", u"2016-02-29 23:59:59"},
        {u"2015-02-29T08:09:10", u"2015-02-29T08:09:10"},
        {u"2015-02-30T08:09:10", u"2015-02-30T08:09:10"},
        {u"2015-04-31T00:00:00", u"2015-04-31T00:00:00"},
        {u"2015-03-02T08:09:60", u"2015-03-02T08:09:60"},
        {u"2015-03-02T24:00:00", u"2015-03-02T24:00:00"},
        {u"2015-3-2T8:9:10", u"2015-3-2T8:9:10"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(plat::str::toUtf8(row.stored));
        EXPECT_EQ(row.shown, AnnotationViewController::shownTime(row.stored));
    }
}

// A strings table whose section title carries other printf directives:
// only its "%ld" takes the page, the rest is shown as written; a title
// without "%ld" is shown as it is.
TEST(AnnotationList, TheSectionTitleIsNeverUsedAsAFormat) {
    ListBench s;
    s.engine->marks[3] = {ListMark(CMKAnnTypeNote, 3, u"", u"three")};
    s.open();
    plat::fs::TempFolder resources("lectra-annlist-strings-");
    const std::string folder = resources.path() + "/OrvelKitResources.bundle/en.lproj";
    std::filesystem::create_directories(folder);
    auto& table = s.table();
    const struct {
        const char* entry;
        const char16_t* shown;
    } rows[] = {
        {"\"STRING_PAGENUMBER\" = \"%s%n%x page %ld of %ld\";", u"%s%n%x page 3 of %ld"},
        {"\"STRING_PAGENUMBER\" = \"Page\";", u"Page"},
        {"", u"STRING_PAGENUMBER"},
    };
    plat::Env::current().resources = resources.path();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.entry);
        std::ofstream(folder + "/Localizable.strings", std::ios::binary | std::ios::trunc) << row.entry << "\n";
        EXPECT_EQ(row.shown, s.screen->tableViewTitleForHeaderInSection(&table, 0).value_or(u"none"));
    }
    plat::Env::current().resources = LECTRA_BUILD_RESOURCES;
}

// ---- Row pictures -------------------------------------------------------------------------------------

// Each kind's picture, tinted with its colour and probed against the
// untinted picture: a green highlight darkens the whole picture (white
// turns green, grey lines keep their darkness in green); an underline's
// 2-point bar sits 2 points above the bottom; a cross-line's bar through
// the middle; a red pencil lightens (the dark stroke turns red, white stays
// white); a note is untinted. A bookmark has no picture.
TEST(AnnotationList, KindPicturesAreTintedWithTheMarksColour) {
    plat::test::Harness harness;
    plat::Env::current().resources = LECTRA_BUILD_RESOURCES;
    auto screen = std::make_shared<AnnotationViewController>();
    auto bundle = plat::Bundle::named("OrvelKitResources");
    ASSERT_TRUE(bundle);
    auto base = [&](const char* name) {
        auto path = bundle->pathForResourceOfType(name, "png");
        return path ? plat::Image::fromFile(*path) : nullptr;
    };
    auto textPicture = base("TextAnnotation"), pencilPicture = base("FreelineAnnotation"),
         notePicture = base("remarkSmall");
    ASSERT_TRUE(textPicture && pencilPicture && notePicture);
    ASSERT_EQ(29, textPicture->pixelWidth());
    ASSERT_EQ(25, textPicture->pixelHeight());
    const uint32_t white = ListOpaque(255, 255, 255), grey = ListOpaque(110, 110, 110);
    // The pictures' own pixels the probes stand on.
    ASSERT_EQ(white, textPicture->pixel(24, 13));
    ASSERT_EQ(grey, textPicture->pixel(10, 7));
    ASSERT_EQ(white, textPicture->pixel(14, 19));

    const plat::Color green = plat::Color::rgba(0, 1, 0), red = plat::Color::rgba(1, 0, 0);
    auto tinted = [&](int32_t kind, plat::Color colour) {
        auto mark = ListMark(kind, 1, u"");
        mark->setColor(colour);
        return screen->getAnnotationImage(mark);
    };
    auto highlight = tinted(CMKAnnTypeHighlight, green);
    ASSERT_TRUE(highlight);
    EXPECT_EQ(ListOpaque(0, 255, 0), highlight->pixel(24, 13));
    EXPECT_EQ(ListOpaque(0, 110, 0), highlight->pixel(10, 7));

    auto underline = tinted(CMKAnnTypeUnderline, red);
    ASSERT_TRUE(underline);
    for (int x : {4, 14, 24}) {
        SCOPED_TRACE("x " + std::to_string(x));
        EXPECT_EQ(ListOpaque(255, 0, 0), underline->pixel(x, 21));
        EXPECT_EQ(ListOpaque(255, 0, 0), underline->pixel(x, 22));
        EXPECT_EQ(textPicture->pixel(x, 20), underline->pixel(x, 20));
        EXPECT_EQ(textPicture->pixel(x, 23), underline->pixel(x, 23));
        EXPECT_EQ(textPicture->pixel(x, 12), underline->pixel(x, 12));
    }

    auto crossed = tinted(CMKAnnTypeDeleteline, red);
    ASSERT_TRUE(crossed);
    // (25 - 2) / 2 = 11.5: the bar covers row 12 whole, rows 11 and 13 half.
    EXPECT_EQ(ListOpaque(255, 0, 0), crossed->pixel(24, 12));
    EXPECT_EQ(textPicture->pixel(24, 21), crossed->pixel(24, 21));
    EXPECT_EQ(textPicture->pixel(24, 4), crossed->pixel(24, 4));

    auto pencil = tinted(CMKAnnTypePencil, red);
    ASSERT_TRUE(pencil);
    int stroked = 0;
    for (int y = 0; y < 25; ++y)
        for (int x = 0; x < 29; ++x) {
            const uint32_t before = pencilPicture->pixel(x, y);
            if (before == ListOpaque(40, 40, 40)) {
                ++stroked;
                EXPECT_EQ(ListOpaque(255, 40, 40), pencil->pixel(x, y)) << x << "," << y;
            } else if (before == white) {
                EXPECT_EQ(white, pencil->pixel(x, y)) << x << "," << y;
            }
        }
    EXPECT_GT(stroked, 10);

    auto note = tinted(CMKAnnTypeNote, red);
    ASSERT_TRUE(note);
    for (int y = 0; y < 25; ++y)
        for (int x = 0; x < 29; ++x) EXPECT_EQ(notePicture->pixel(x, y), note->pixel(x, y)) << x << "," << y;

    EXPECT_FALSE(tinted(CMKAnnTypeBookmark, red));
}

// ---- Edit mode, going back and choosing ------------------------------------------------------------------

// The edit button enters edit mode: it reads Done, the back button is
// disabled, 200 more points below the list, rows deletable and
// drawn without their rounded background; Done restores all of it. Back
// works only outside edit mode.
TEST(AnnotationList, EditModeDisablesBackAndAddsRoomBelowTheListUntilDone) {
    ListBench s;
    s.engine->marks[4] = {ListMark(CMKAnnTypeHighlight, 4, u""), ListMark(CMKAnnTypeUnderline, 4, u"")};
    s.open();
    auto& table = s.table();
    auto* back = s.button(AnnotationViewController::kBackTag);
    auto* edit = s.button(AnnotationViewController::kEditTag);
    ASSERT_TRUE(back && edit);
    EXPECT_EQ(u"Edit", edit->titleForState(plat::kControlStateNormal));
    EXPECT_EQ(u"Back", back->titleForState(plat::kControlStateNormal));
    const double bottom = table.contentInset().bottom;
    EXPECT_EQ(-20, bottom);
    EXPECT_FALSE(s.screen->tableViewCanEditRowAtIndexPath(&table, {0, 0}).value_or(true));

    s.tap(*edit);
    EXPECT_TRUE(table.isEditing());
    EXPECT_EQ(u"Done", edit->titleForState(plat::kControlStateNormal));
    EXPECT_FALSE(back->isEnabled());
    EXPECT_EQ(bottom + 200, table.contentInset().bottom);
    EXPECT_TRUE(s.screen->tableViewCanEditRowAtIndexPath(&table, {0, 0}).value_or(false));
    auto cell = s.cell(0, 1);
    EXPECT_EQ(-1, cell->backgroundCellView()->position());
    EXPECT_NE(plat::Color::clear(), cell->backgroundColor());
    s.tap(*back);
    EXPECT_TRUE(s.app->heard.empty()) << "back is disabled in edit mode";

    s.tap(*edit);
    EXPECT_FALSE(table.isEditing());
    EXPECT_EQ(u"Edit", edit->titleForState(plat::kControlStateNormal));
    EXPECT_TRUE(back->isEnabled());
    EXPECT_EQ(bottom, table.contentInset().bottom);
    EXPECT_EQ(2, s.cell(0, 1)->backgroundCellView()->position());
    s.tap(*back);
    EXPECT_EQ(std::vector<std::string>{"popAnnotationViewController"}, s.app->heard);
}

// A deletion in edit mode asks the page controller to delete the row's
// mark, gathers again and stays in edit mode.
TEST(AnnotationList, ADeletionRemovesTheRowsMarkAndKeepsEditMode) {
    ListBench s;
    auto kept = ListMark(CMKAnnTypeUnderline, 4, u"");
    auto gone = ListMark(CMKAnnTypeHighlight, 4, u"");
    s.engine->marks[4] = {gone, kept};
    s.open();
    auto& table = s.table();
    s.tap(*s.button(AnnotationViewController::kEditTag));
    // The page's marks after the store's deletion.
    s.engine->marks[4] = {kept};
    s.engine->asked.clear();
    s.screen->tableViewCommitEditingStyleForRowAtIndexPath(&table, plat::TableViewCellEditingStyle::Delete,
                                                                     {0, 0});
    EXPECT_EQ(10u, s.engine->asked.size()) << "gathered again";
    EXPECT_TRUE(table.isEditing());
    ASSERT_EQ(1, table.numberOfRowsInSection(0));
    EXPECT_EQ(kept, s.screen->arrayAnnotation()[0]->objectAt(0));
}

// A row tapped moves the scene to the mark's page and tells the
// application; the row of page 7 shows page 7.
TEST(AnnotationList, AChosenRowMovesTheSceneToItsPage) {
    ListBench s;
    s.engine->marks[2] = {ListMark(CMKAnnTypeNote, 2, u"", u"two")};
    s.engine->marks[7] = {ListMark(CMKAnnTypeHighlight, 7, u"")};
    s.open();
    ASSERT_EQ(5, s.bench.shownPage());
    auto& table = s.table();
    const plat::Rect row = table.rectForRowAtIndexPath({1, 0});
    ASSERT_GT(row.size.height, 0);
    plat::test::TouchDriver touch(s.bench.harness, *s.bench.harness.window());
    touch.tap(table.convertPointToView(plat::Point(row.midX(), row.midY()), s.bench.harness.window().get()));
    s.bench.prepare();
    EXPECT_EQ(std::vector<std::string>{"didSelectedAnnotationViewController"}, s.app->heard);
    EXPECT_EQ(7, s.bench.shownPage());
}

// ---- Layout ------------------------------------------------------------------------------------------

// The frames of the title bar, the list and a row's text on a tablet and
// on a phone (its bar lower, the edit button and list following the
// screen's width; on a phone of system 6.1.4 or older the bar at the top
// and the list of fixed measures, rows deletable by a swipe outside edit
// mode); a phone turned on its side lays the list out again over the
// turned view.
TEST(AnnotationList, TabletAndPhoneFramesAndAPhoneTurnedOnItsSide) {
    plat::DeviceProfile olderPhone = plat::DeviceProfile::phone667();
    olderPhone.systemVersion = "6.1.4";
    struct Row {
        const char* what;
        plat::DeviceProfile profile;
        plat::Rect back, edit, table, content;
        bool deletableOutsideEditMode;
    };
    const Row rows[] = {
        {"tablet", plat::DeviceProfile::tablet(), {10, 8, 53, 31}, {224, 8, 53, 31}, {0, 45, 290, 298},
         {47, 20, 190, 21}, false},
        {"phone", plat::DeviceProfile::phone667(), {10, 28, 53, 31}, {312, 28, 53, 31}, {0, 66, 375, 555},
         {47, 20, 240, 21}, false},
        {"older phone", olderPhone, {10, 8, 53, 31}, {257, 8, 53, 31}, {0, 46, 375, 575}, {47, 20, 240, 21}, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ListBench s(row.profile);
        s.engine->marks[1] = {ListMark(CMKAnnTypeNote, 1, u"", u"one")};
        s.open();
        EXPECT_EQ(row.back, s.button(AnnotationViewController::kBackTag)->frame());
        EXPECT_EQ(row.edit, s.button(AnnotationViewController::kEditTag)->frame());
        EXPECT_EQ(row.table, s.table().frame());
        EXPECT_EQ(row.content, s.cell(0, 0)->labelContent()->frame());
        EXPECT_EQ(row.deletableOutsideEditMode,
                  s.screen->tableViewCanEditRowAtIndexPath(&s.table(), {0, 0}).value_or(false));
        const plat::Rect before = s.table().frame();
        s.screen->rotateToInterfaceOrientation(plat::InterfaceOrientation::LandscapeLeft);
        const plat::Size turned = s.screen->view()->bounds().size;
        if (row.profile.idiom == plat::Idiom::Pad) {
            EXPECT_EQ(before, s.table().frame()) << "a tablet keeps its list";
        } else {
            EXPECT_EQ(plat::Rect(0, 46, turned.width, turned.height - 92), s.table().frame());
        }
    }
}

// ---- Row backgrounds ----------------------------------------------------------------------------------

// A row background of 100 x 44 drawn by position: its top and left edge
// rows are the border where the outline runs inside the bounds (the top
// of the last and middle rows lies one point above them, so their first
// row is fill), rounded corners stay clear, and the selected variant keeps
// its border; other positions draw nothing.
TEST(AnnotationList, RowBackgroundsDrawTheirOutlineByPosition) {
    plat::test::Harness harness;
    struct Row {
        int32_t position;
        bool topBorder, cornersClear, drawn;
    };
    const Row rows[] = {
        {0, true, true, true},  {1, true, true, true},  {2, false, false, true},
        {3, false, false, true}, {-1, false, false, false}, {4, false, false, false},
    };
    for (bool selected : {false, true}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(selected ? "selected " : "") + "position " + std::to_string(row.position));
            auto view = std::make_shared<CMKCellBackgroundView>(plat::Rect(0, 0, 100, 44));
            view->setIsSelectedBackgroundView(selected);
            view->setPosition(row.position);
            EXPECT_FALSE(view->isOpaque());
            plat::ImageContext context(plat::Size(100, 44), false, 1);
            plat::graphicsPushContext(&context.gc());
            view->drawRect(view->bounds());
            plat::graphicsPopContext();
            auto image = context.image();
            const uint32_t middle = image->pixel(50, 22);
            if (!row.drawn) {
                EXPECT_EQ(0u, middle);
                EXPECT_EQ(0u, image->pixel(0, 22));
                continue;
            }
            EXPECT_NE(0u, middle);
            // The border is darker than the fill in every variant (green
            // taken out of its premultiplied form).
            const auto green = [](uint32_t p) {
                const uint32_t alpha = p >> 24;
                return alpha ? ((p >> 8) & 0xFF) * 255 / alpha : 0;
            };
            EXPECT_LT(green(image->pixel(0, 22)), green(middle)) << "left border";
            EXPECT_EQ(row.topBorder, green(image->pixel(50, 0)) < green(middle)) << "top border";
            EXPECT_EQ(row.cornersClear, image->pixel(0, 0) == 0u) << "top left corner";
        }
    }
}

}  // namespace
