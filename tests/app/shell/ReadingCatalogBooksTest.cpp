// The table of contents over real books, in the application as it launches:
// a plain-text book's contents generated from its chapter lines and cleared,
// an EPUB book's nested entries on screens of their own, a DRUX book's
// outline sending the reading screen to the page it names, the list opened
// at the current chapter, and pictures of the list's rounded group on the
// tablet and a phone.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "ReadingScreenHarness.h"
#include "core/Device.h"
#include "core/Files.h"
#include "core/Text.h"
#include "search/PublicSettingsCell.h"
#include "shared/HomePage.h"
#include "shared/LaunchPage.h"
#include "shell/AppDelegate.h"
#include "shell/ReadingCatalogViewController.h"
#include "shell/ReadingContentsViewController.h"
#include "shell/ReadingViewController.h"
#include "testkit/Probe.h"
#include "ui/Controls.h"
#include "ui/View.h"

namespace readingcatalogbooks_test {
namespace {

using app::shell::ReadingCatalogViewController;
using app::shell::ReadingContentsViewController;

constexpr int kTextChapters = 25;

// A plain-text book of kTextChapters chapters whose heading lines the
// engine finds ("第N章 ..."), a paragraph under each.
std::string ChapterBookText() {
    std::string text = "示例书\n\n";
    for (int chapter = 1; chapter <= kTextChapters; ++chapter) {
        text += "第" + std::to_string(chapter) + "章 海岸\n";
        for (int line = 0; line < 6; ++line)
            text += "灯塔在岛的北端，守灯人每晚点亮它，船只沿着光走进港口。风从海上吹来，带着盐的味道。\n";
    }
    return text;
}
std::string ChapterTitle(int chapter) { return "第" + std::to_string(chapter) + "章 海岸"; }

// Three A4 pages; the outline: "Opening" (page 1) holding "Opening detail"
// (page 2), then "Closing" (page 3). Only page 3 has red ink: a 150 × 100 mm
// square.
constexpr const char* kOutlineBook = R"(version 1.3
subset DRUX_Full
document
title Outline
unit 1
maxid 400
publicres Res/Res_1.xml
page 1001|Pages/Page_1.xml
page 1002|Pages/Page_2.xml
page 1003|Pages/Page_3.xml
outline 1|Opening|
action outline|ME
goto Type=Fit|PageNum=1
outline 2|Opening detail|
action outline|ME
goto Type=Fit|PageNum=2
outline 1|Closing|
action outline|ME
goto Type=Fit|PageNum=3
pagepart Doc_1/Pages/Page_1.xml
layer Body
block 10
object 11|151|1 0 0 1 20 30|140
endblock
pagepart Doc_1/Pages/Page_2.xml
layer Body
block 20
object 21|151|1 0 0 1 20 60|140
endblock
pagepart Doc_1/Pages/Page_3.xml
layer Body
block 30
object 31|150|5 0 0 5 20 30|101
endblock
respart Doc_1/Res/Res_1.xml|.|100|
resunit DrawParams|<DrawParam ID="140"><ColorSpace>100</ColorSpace><StrokeColor Value="[R #0 #0 #FF]"/><Width>2</Width></DrawParam>
resunit Paths|<Path ID="150" Fill="true"><Start>0 0</Start><Line>30 0</Line><Line>30 20</Line><Line>0 20</Line><Close>true</Close></Path>
resunit Paths|<Path ID="151" Stroke="true" Fill="false"><Start>0 0</Start><Line>30 0</Line><Line>30 20</Line><Line>0 20</Line><Close>true</Close></Path>
)";

struct CatalogBooks {
    plat::fs::TempFolder folder{"lectra-reading-catalog-"};
    std::string text, drux, nested, chapters;
    bool made = false;
};

const CatalogBooks& Books() {
    static CatalogBooks books;
    if (books.made) return books;
    books.made = true;
    const std::string& at = books.folder.path();
    books.text = at + "/chapters.txt";
    books.drux = at + "/outline.drux";
    books.nested = at + "/nested.epub";
    books.chapters = at + "/chapters.epub";
    EXPECT_TRUE(plat::fs::writeAtomic(books.text, ChapterBookText()));
    const std::string description = at + "/outline.txt";
    EXPECT_TRUE(plat::fs::writeAtomic(description, kOutlineBook));
    EXPECT_EQ(0, std::system((std::string(LECTRA_DRUXGEN_COMMAND) + " '" + description + "' '" + books.drux +
                              "' > /dev/null")
                                 .c_str()));
    EXPECT_TRUE(plat::fs::copyFile(std::string(LECTRA_TEST_DATA_DIR) + "/epub/engine-sizes.epub", books.nested));
    EXPECT_TRUE(plat::fs::copyFile(std::string(LECTRA_TEST_DATA_DIR) + "/epub/engine.epub", books.chapters));
    return books;
}

class CatalogBooksTest : public readingscreen_support::LaunchedApplicationTest {
protected:
    explicit CatalogBooksTest(plat::DeviceProfile profile = plat::DeviceProfile::tablet())
        : LaunchedApplicationTest(std::move(profile)) {}

    void SetUp() override {
        Books();
        app::shell::AppDelegate::RegisterPlatformServices();
        LaunchedApplicationTest::SetUp();
    }

    static ReadingCatalogViewController* Catalogue(ReadingContentsViewController& contents) {
        return dynamic_cast<ReadingCatalogViewController*>(contents.catalogueNav()->topViewController());
    }
    static int64_t Rows(ReadingCatalogViewController& catalogue) {
        return catalogue.TableView->numberOfRowsInSection(0);
    }
    static std::shared_ptr<app::search::PublicSettingsCell> Row(ReadingCatalogViewController& catalogue, int64_t row) {
        return std::dynamic_pointer_cast<app::search::PublicSettingsCell>(
            catalogue.TableView->cellForRowAtIndexPath({0, row}));
    }
    static std::string RowTitle(ReadingCatalogViewController& catalogue, int64_t row) {
        auto cell = Row(catalogue, row);
        return cell ? plat::str::toUtf8(cell->textLabel()->text()) : std::string("(no row)");
    }
    static void Tap(plat::Button& button) { button.sendActionsForControlEvents(plat::kControlEventTouchUpInside); }
    static plat::Button* ButtonTitled(ReadingCatalogViewController& catalogue, std::string_view title) {
        for (const auto& view : catalogue.view()->subviews())
            if (auto* button = dynamic_cast<plat::Button*>(view.get());
                button && button->titleForState(plat::kControlStateNormal) == plat::str::fromUtf8(title))
                return button;
        return nullptr;
    }
    bool ContentsShown(ReadingContentsViewController& contents) {
        return plat::Device::isPad() ? Screen()->presentedViewController() == &contents
                                     : contents.view()->superview() != nullptr;
    }

    // Generates the plain-text book's contents through the generate button
    // and checks the entries, a jump to one of them and the clear.
    void GeneratesAndClearsTheTextBooksContents();
    void OpensANestedEntryOnAScreenOfItsOwn();
    // The nested EPUB book's list drawn to the PNG `name`, probed.
    void ExpectsAPictureOfOneRoundedGroup(const std::string& name);
};

class CatalogBooksOnPhone667 : public CatalogBooksTest {
protected:
    CatalogBooksOnPhone667() : CatalogBooksTest(plat::DeviceProfile::phone667()) {}
};

void CatalogBooksTest::GeneratesAndClearsTheTextBooksContents() {
    OpenBook(Books().text);
    auto contents = ShowContents();
    ASSERT_TRUE(contents);
    auto* catalogue = Catalogue(*contents);
    ASSERT_TRUE(catalogue);
    EXPECT_EQ(ReadingCatalogViewController::kNotGenerated, catalogue->GenerateState);
    ASSERT_EQ(1, Rows(*catalogue));
    EXPECT_FALSE(catalogue->GenerateButton->isHidden());
    EXPECT_TRUE(catalogue->ClearButton->isHidden());

    // The engine's reports reach the screen: it leaves "generating" with
    // every chapter listed and the clear button.
    Tap(*catalogue->GenerateButton);
    EXPECT_EQ(ReadingCatalogViewController::kGenerating, catalogue->GenerateState);
    ASSERT_TRUE(AdvanceUntil([&] { return catalogue->GenerateState != ReadingCatalogViewController::kGenerating; }))
        << "the generation never completed";
    harness_.advance(plat::Seconds(0.1));
    EXPECT_EQ(ReadingCatalogViewController::kGenerated, catalogue->GenerateState);
    // The engine reported its progress once, after 20 of the 25 headings.
    EXPECT_GT(catalogue->Progress, 0.5);
    EXPECT_LT(catalogue->Progress, 1.0);
    ASSERT_EQ(kTextChapters, Rows(*catalogue));
    EXPECT_EQ(ChapterTitle(1), RowTitle(*catalogue, 0));
    EXPECT_EQ(ChapterTitle(2), RowTitle(*catalogue, 1));
    EXPECT_EQ(1, Row(*catalogue, 0)->backgroundCellView()->position());
    EXPECT_EQ(3, Row(*catalogue, 1)->backgroundCellView()->position());
    EXPECT_TRUE(catalogue->GenerateButton->isHidden());
    EXPECT_FALSE(catalogue->ClearButton->isHidden());

    // The third chapter chosen: the reading screen goes there and the
    // contents screen closes.
    catalogue->tableDelegate()->tableViewDidSelectRowAtIndexPath(catalogue->TableView.get(), {0, 2});
    harness_.advance(plat::Seconds(0.5));
    EXPECT_EQ(ChapterTitle(3), Screen()->CurrentChapterText());
    EXPECT_FALSE(ContentsShown(*contents));
    EXPECT_TRUE(Screen()->barsVisible());

    // Shown again, the list opens at that chapter; clear deletes the
    // contents from the book too.
    ASSERT_EQ(contents, ShowContents());
    Tap(*catalogue->ClearButton);
    EXPECT_EQ(ReadingCatalogViewController::kNotGenerated, catalogue->GenerateState);
    EXPECT_EQ(1, Rows(*catalogue));
    EXPECT_FALSE(catalogue->GenerateButton->isHidden());
    EXPECT_EQ(nullptr, contents->GetCatalog());
}

TEST_F(CatalogBooksTest, APlainTextBooksContentsAreGeneratedAndCleared) { GeneratesAndClearsTheTextBooksContents(); }
TEST_F(CatalogBooksOnPhone667, APlainTextBooksContentsAreGeneratedAndCleared) {
    GeneratesAndClearsTheTextBooksContents();
}

void CatalogBooksTest::OpensANestedEntryOnAScreenOfItsOwn() {
    OpenBook(Books().nested);
    auto contents = ShowContents();
    ASSERT_TRUE(contents);
    auto* catalogue = Catalogue(*contents);
    ASSERT_TRUE(catalogue);
    ASSERT_EQ(5, Rows(*catalogue));
    // Only "Two" has sub-entries, and with them its expand button.
    for (int64_t row = 0; row < 5; ++row) EXPECT_EQ(row == 1, Row(*catalogue, row)->accessoryView() != nullptr) << row;
    auto expand = std::dynamic_pointer_cast<plat::Button>(Row(*catalogue, 1)->accessoryView());
    ASSERT_TRUE(expand);
    EXPECT_EQ(plat::Size(45, 45), expand->frame().size);
    // EPUB entries show no page.
    EXPECT_TRUE(Row(*catalogue, 1)->detailTextLabel()->text().empty());

    Tap(*expand);
    auto navigation = contents->catalogueNav();
    ASSERT_EQ(2u, navigation->viewControllers().size());
    auto* inner = dynamic_cast<ReadingCatalogViewController*>(navigation->topViewController());
    ASSERT_TRUE(inner);
    EXPECT_EQ(u"Two", inner->title());
    ASSERT_EQ(1, Rows(*inner));
    EXPECT_EQ("Two, inside", RowTitle(*inner, 0));
    EXPECT_EQ(0, Row(*inner, 0)->backgroundCellView()->position());

    // Back returns to the book's entries; back there closes the screen.
    auto* back = ButtonTitled(*inner, ReadingCatalogViewController::kBackTitle);
    ASSERT_TRUE(back);
    Tap(*back);
    EXPECT_EQ(1u, navigation->viewControllers().size());
    EXPECT_EQ(catalogue, navigation->topViewController());
    EXPECT_TRUE(ContentsShown(*contents));

    // A sub-entry chosen moves the reading screen and closes the screen.
    Tap(*std::dynamic_pointer_cast<plat::Button>(Row(*catalogue, 1)->accessoryView()));
    inner = dynamic_cast<ReadingCatalogViewController*>(navigation->topViewController());
    ASSERT_TRUE(inner && inner != catalogue);
    inner->tableDelegate()->tableViewDidSelectRowAtIndexPath(inner->TableView.get(), {0, 0});
    harness_.advance(plat::Seconds(0.5));
    EXPECT_FALSE(ContentsShown(*contents));
    EXPECT_TRUE(Screen()->barsVisible());

    ASSERT_EQ(contents, ShowContents());
    auto* backOnRoot = ButtonTitled(*catalogue, ReadingCatalogViewController::kBackTitle);
    ASSERT_TRUE(backOnRoot);
    navigation->popToRootViewControllerAnimated(false);
    Tap(*backOnRoot);
    EXPECT_FALSE(ContentsShown(*contents));
}

TEST_F(CatalogBooksTest, ANestedEntryOpensOnAScreenOfItsOwn) { OpensANestedEntryOnAScreenOfItsOwn(); }
TEST_F(CatalogBooksOnPhone667, ANestedEntryOpensOnAScreenOfItsOwn) { OpensANestedEntryOnAScreenOfItsOwn(); }

// Red pixels of the reading screen's picture.
int RedPixels(const plat::Image& image) {
    int count = 0;
    for (int y = 0; y < image.pixelHeight(); ++y)
        for (int x = 0; x < image.pixelWidth(); ++x) {
            const uint32_t p = image.pixel(x, y);
            const int r = static_cast<int>((p >> 16) & 0xFF), g = static_cast<int>((p >> 8) & 0xFF),
                      b = static_cast<int>(p & 0xFF);
            if (r > 200 && g < 60 && b < 60) ++count;
        }
    return count;
}

// The DRUX book's outline: two top-level entries with their pages, the
// first with its sub-entry; the second sends the reading screen to page 3,
// whose red square then shows.
TEST_F(CatalogBooksTest, ADruxOutlineEntrySendsTheReadingScreenToItsPage) {
    OpenBook(Books().drux);
    auto contents = ShowContents();
    ASSERT_TRUE(contents);
    auto* catalogue = Catalogue(*contents);
    ASSERT_TRUE(catalogue);
    // The outline is built on the engine's thread after the open; its
    // completion refreshes the list if it came later.
    ASSERT_TRUE(AdvanceUntil([&] { return Rows(*catalogue) == 2 && catalogue->OutlineCount() == 2; }));
    EXPECT_EQ("Opening", RowTitle(*catalogue, 0));
    EXPECT_EQ("Closing", RowTitle(*catalogue, 1));
    EXPECT_EQ(u"Page 1", Row(*catalogue, 0)->detailTextLabel()->text());
    EXPECT_EQ(u"Page 3", Row(*catalogue, 1)->detailTextLabel()->text());
    EXPECT_EQ(1, Row(*catalogue, 0)->backgroundCellView()->position());
    EXPECT_EQ(2, Row(*catalogue, 1)->backgroundCellView()->position());
    EXPECT_TRUE(Row(*catalogue, 0)->accessoryView());
    EXPECT_FALSE(Row(*catalogue, 1)->accessoryView());
    // A paged book has no generate or clear button.
    EXPECT_TRUE(catalogue->GenerateButton->frame().isEmpty());
    EXPECT_TRUE(catalogue->ClearButton->frame().isEmpty());

    auto before = plat::Compositor::snapshot(*Screen()->view());
    ASSERT_TRUE(before);
    EXPECT_EQ(0, RedPixels(*before));
    const int drawn = Screen()->pagesDrawn();
    catalogue->tableDelegate()->tableViewDidSelectRowAtIndexPath(catalogue->TableView.get(), {0, 1});
    ASSERT_TRUE(AdvanceUntil([&] { return Screen()->pagesDrawn() > drawn && PageShown(); }));
    harness_.advance(plat::Seconds(1));
    auto position = plat::Dict::make();
    Screen()->scene()->getCurrentPosition(position);
    EXPECT_EQ(3, position->get("page").toInt());
    EXPECT_FALSE(ContentsShown(*contents));
    auto after = plat::Compositor::snapshot(*Screen()->view());
    ASSERT_TRUE(after);
    // The square covers a good share of the page on the screen.
    EXPECT_GT(RedPixels(*after), after->pixelWidth() * after->pixelHeight() / 20);
}

// An EPUB book read at its third chapter opens the list with that row at
// the top.
TEST_F(CatalogBooksTest, TheListOpensAtTheChapterBeingRead) {
    OpenBook(Books().chapters);
    auto contents = ShowContents();
    ASSERT_TRUE(contents);
    auto* catalogue = Catalogue(*contents);
    ASSERT_TRUE(catalogue);
    ASSERT_TRUE(AdvanceUntil([&] { return Rows(*catalogue) == 10; }));
    // At the first chapter, its row is at the top.
    EXPECT_EQ(catalogue->TableView->rectForRowAtIndexPath({0, 0}).minY(), catalogue->TableView->contentOffset().y);
    catalogue->tableDelegate()->tableViewDidSelectRowAtIndexPath(catalogue->TableView.get(), {0, 2});
    harness_.advance(plat::Seconds(1));
    EXPECT_EQ("Chapter 3", Screen()->CurrentChapterText());
    ASSERT_EQ(contents, ShowContents());
    const double top = catalogue->TableView->rectForRowAtIndexPath({0, 2}).minY();
    EXPECT_GT(top, 0);
    EXPECT_EQ(top, catalogue->TableView->contentOffset().y);
}

// The contents screen drawn to a PNG and read back: the five entries of the
// EPUB book form one group, rounded at its top and bottom only.
void ExpectRoundedGroup(plat::test::Harness& harness, ReadingContentsViewController& contents,
                        ReadingCatalogViewController& catalogue, const std::string& name) {
    auto picture = plat::Compositor::snapshot(*contents.view());
    ASSERT_TRUE(picture);
    const std::string path = harness.outputFolder() + "/" + name + ".png";
    ASSERT_TRUE(picture->writePng(path));
    auto image = plat::Image::fromFile(path);
    ASSERT_TRUE(image);
    const double scale = image->scale() > 0 ? static_cast<double>(image->pixelWidth()) / contents.view()->bounds().size.width
                                            : 1;
    constexpr uint32_t kBorder = 0xFFB0947D;
    constexpr uint32_t kFill = 0xFFF9F5F0;
    for (int64_t row = 0; row < 5; ++row) {
        SCOPED_TRACE(row);
        auto cell = catalogue.TableView->cellForRowAtIndexPath({0, row});
        ASSERT_TRUE(cell);
        const plat::Point origin = cell->convertPointToView({0, 0}, contents.view().get());
        const plat::Size size = cell->bounds().size;
        const int left = static_cast<int>(origin.x * scale);
        const int top = static_cast<int>(origin.y * scale);
        const int bottom = static_cast<int>((origin.y + size.height) * scale) - 1;
        // The fill inside the row, above its text.
        plat::test::ExpectColor(*image, static_cast<int>((origin.x + size.width / 2) * scale), top + 3, kFill, 3);
        // The left border runs into a square corner; a rounded one bends
        // away from the edge.
        const bool roundedTop = row == 0, roundedBottom = row == 4;
        EXPECT_EQ(!roundedTop, plat::test::ColorNear(image->pixel(left, top + 3), kBorder, 3)) << "top";
        EXPECT_EQ(!roundedBottom, plat::test::ColorNear(image->pixel(left, bottom - 3), kBorder, 3)) << "bottom";
        // Halfway down every row has its left border.
        plat::test::ExpectColor(*image, left, static_cast<int>((origin.y + size.height / 2) * scale), kBorder, 3);
    }
}

void CatalogBooksTest::ExpectsAPictureOfOneRoundedGroup(const std::string& name) {
    OpenBook(Books().nested);
    auto contents = ShowContents();
    ASSERT_TRUE(contents);
    auto* catalogue = Catalogue(*contents);
    ASSERT_TRUE(catalogue);
    ASSERT_EQ(5, Rows(*catalogue));
    ExpectRoundedGroup(harness_, *contents, *catalogue, name);
}

TEST_F(CatalogBooksTest, APictureOfTheListShowsOneRoundedGroup) { ExpectsAPictureOfOneRoundedGroup("catalogue-tablet"); }
TEST_F(CatalogBooksOnPhone667, APictureOfTheListShowsOneRoundedGroup) {
    ExpectsAPictureOfOneRoundedGroup("catalogue-phone667");
}

}  // namespace
}  // namespace readingcatalogbooks_test
