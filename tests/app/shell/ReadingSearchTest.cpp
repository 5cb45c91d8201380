// The search screen driven through the reading screen over the main job's
// four books and a DRUX book read reflowed, headless, on a tablet and a
// phone: a word the book holds on several pages ("lamp" in the main job's
// books) is searched from the home page's search button; its hits are
// listed with the match in their context; the second one chosen takes the
// reading screen to that hit's page (the scene's current position is the
// hit's) and the search-hit overlay is drawn over the word on the page.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "AppPictures.h"
#include "ReadingScreenHarness.h"
#include "views/CMKSearchResultView.h"
#include "engines/base/CMKDocPageData.h"
#include "core/Device.h"
#include "core/Text.h"
#include "orvelkit/DRUXReflowBook.h"
#include "search/SearchViewController.h"
#include "shared/HomePage.h"
#include "shared/ReadingMessages.h"
#include "testkit/Probe.h"
#include "tk/MessageCentre.h"

namespace readingsearch_test {

using app::shell::ReadingViewController;
using plat::tk::MessageCentre;

// The book kinds: the engines' fixed and reflowed layouts.
enum class Kind { Drux, Pdf, Text, Epub, DruxReflowed };

// The search screen's type code of a kind's book.
int32_t DocType(Kind kind) {
    switch (kind) {
    case Kind::Pdf: return 1;
    case Kind::Text: return 2;
    case Kind::Epub: return 3;
    default: return 0;
    }
}

// A book, the word searched in it and how many times it holds the word.
struct SearchedBook {
    std::string path;
    Kind kind;
    std::string word;
    size_t hits;
};

class ReadingSearchTest : public readingscreen_support::LaunchedApplicationTest {
protected:
    explicit ReadingSearchTest(plat::DeviceProfile profile = plat::DeviceProfile::tablet())
        : LaunchedApplicationTest(std::move(profile)) {}

    void SetUp() override {
        const auto books = apptest::MainJobBooks(folder_.path());
        ASSERT_EQ(books.size(), 4u) << "the main job's books could not be written";
        const Kind kinds[] = {Kind::Drux, Kind::Pdf, Kind::Text, Kind::Epub};
        for (size_t i = 0; i < books.size(); ++i) books_.push_back({books[i], kinds[i], "lamp", 2});
        // Thirty paragraphs over three pages, each reading "Paragraph i";
        // "Paragraph 2" is the third and the last ten.
        const std::string reflow = folder_.path() + "/reflow.drux";
        ASSERT_EQ("", druxgen::WriteFile(orveltest::DRUXReflowBook(), std::wstring(reflow.begin(), reflow.end())));
        books_.push_back({reflow, Kind::DruxReflowed, "Paragraph 2", 11});
        LaunchedApplicationTest::SetUp();
    }

    static std::shared_ptr<plat::Dict> Position(ReadingViewController& screen) {
        auto position = plat::Dict::make();
        screen.scene()->getCurrentPosition(position);
        return position;
    }

    // The page of one chapter the scene shows (EPUB), 0 when it shows none.
    static int64_t PageOfChapterShown() {
        auto scene = ActiveScene();
        auto view = scene ? scene->getActiveDocView() : nullptr;
        auto group = view ? view->getCurrentReadingPageView() : nullptr;
        auto cell = group ? group->imageViewLeft() : nullptr;
        auto data = cell ? std::dynamic_pointer_cast<CMKEPubDocPageData>(cell->docPageData()) : nullptr;
        return data ? data->nPageNumberOfChapter() : 0;
    }

    // Where a hit lies, as the scene's position names the page it shows:
    // the page (fixed DRUX, PDF), the page's first byte (plain text, whose
    // hit pages start at the hit), the chapter and its page (EPUB), the
    // paragraph and element (reflowed DRUX, whose hit pages start at the
    // hit too).
    static std::vector<int64_t> HitPlace(Kind kind, const plat::Dict& hit) {
        switch (kind) {
        case Kind::Text: return {hit.get("startOffset").toInt(-1)};
        case Kind::Epub: return {hit.get("chapter").toInt(-1), hit.get("page").toInt(-1)};
        case Kind::DruxReflowed: return {hit.get("para").toInt(-1), hit.get("elem").toInt(-1)};
        default: return {hit.get("page").toInt(-1)};
        }
    }
    static std::vector<int64_t> ShownPlace(Kind kind, const plat::Dict& position) {
        if (kind == Kind::Epub) return {position.get("page").toInt(-1), PageOfChapterShown()};
        if (kind == Kind::DruxReflowed) return {position.get("para").toInt(-1), position.get("elem").toInt(-1)};
        return {position.get("page").toInt(-1)};
    }

    // The overlay of the marked hit over the page, while there is one.
    static CMKSearchResultView* Overlay() {
        auto scene = ActiveScene();
        auto view = scene ? scene->getActiveDocView() : nullptr;
        auto group = view ? view->getAnimationView() : nullptr;
        auto* found = group ? group->viewWithTag(CMKSearchResultView::kTag) : nullptr;
        return dynamic_cast<CMKSearchResultView*>(found);
    }

    // Probes the overlay of the chosen hit: the reading screen's picture with
    // it shows, inside each of its rectangles, the picture without it under
    // translucent blue (0, 0, 1, 0.36), and the word's ink lies under it.
    void ExpectOverlayOverTheWord(ReadingViewController& screen) {
        CMKSearchResultView* overlay = Overlay();
        ASSERT_TRUE(overlay) << "no search-hit overlay on the page";
        ASSERT_TRUE(overlay->dataArray() && overlay->dataArray()->size() > 0);
        // At the screen's scale, so that the thin strokes of small text
        // keep their ink.
        const double scale = plat::Device::screenScale();
        auto marked = plat::Compositor::snapshot(*screen.view(), scale);
        overlay->setHidden(true);
        auto plain = plat::Compositor::snapshot(*screen.view(), scale);
        overlay->setHidden(false);
        ASSERT_TRUE(marked && plain);
        const plat::Rect bounds = screen.view()->bounds();
        for (size_t i = 0; i < overlay->dataArray()->size(); ++i) {
            const plat::Rect rect =
                overlay->superview()->convertRectToView(overlay->dataArray()->at(i).toRect(), screen.view().get());
            SCOPED_TRACE("rectangle " + std::to_string(i));
            ASSERT_GT(rect.size.width, 2);
            ASSERT_GT(rect.size.height, 2);
            ASSERT_GE(rect.origin.x, bounds.origin.x);
            ASSERT_LE(rect.origin.x + rect.size.width, bounds.size.width);
            ASSERT_GE(rect.origin.y, bounds.origin.y);
            ASSERT_LE(rect.origin.y + rect.size.height, bounds.size.height);
            // Whole pixels well inside the rectangle, clear of its smoothed
            // edges.
            const int left = static_cast<int>(std::ceil((rect.origin.x + 1) * scale));
            const int right = static_cast<int>(std::floor((rect.origin.x + rect.size.width - 1) * scale));
            const int top = static_cast<int>(std::ceil((rect.origin.y + 1) * scale));
            const int bottom = static_cast<int>(std::floor((rect.origin.y + rect.size.height - 1) * scale));
            int ink = 0, tinted = 0, probed = 0;
            for (int y = top; y < bottom; ++y)
                for (int x = left; x < right; ++x) {
                    const uint32_t under = plain->pixel(x, y);
                    const auto channel = [&](int shift) { return static_cast<int>((under >> shift) & 0xFF); };
                    const int r = channel(16), g = channel(8), b = channel(0);
                    if (r * 299 + g * 587 + b * 114 < 96 * 1000) ++ink;
                    const uint32_t blended = 0xFF000000u | static_cast<uint32_t>(std::lround(r * 0.64)) << 16 |
                                             static_cast<uint32_t>(std::lround(g * 0.64)) << 8 |
                                             static_cast<uint32_t>(std::lround(b * 0.64 + 255 * 0.36));
                    ++probed;
                    if (plat::test::ColorNear(marked->pixel(x, y), blended, 6)) ++tinted;
                }
            ASSERT_GT(probed, 0);
            EXPECT_EQ(tinted, probed) << "pixels of the rectangle not under the overlay's blue";
            EXPECT_GT(ink, 0) << "no ink of the word under the overlay";
        }
        // Outside the rectangles the page is as it is without the overlay.
        const int corner = static_cast<int>((bounds.size.height - 2) * scale);
        plat::test::ExpectColor(*marked, 2, corner, plain->pixel(2, corner), 0);
    }

    void SearchesAndChoosesTheSecondHit();

    plat::fs::TempFolder folder_{"lectra-reading-search-"};
    std::vector<SearchedBook> books_;
};

class ReadingSearchOnPhone : public ReadingSearchTest {
protected:
    ReadingSearchOnPhone() : ReadingSearchTest(plat::DeviceProfile::phone667()) {}
};

void ReadingSearchTest::SearchesAndChoosesTheSecondHit() {
    for (const SearchedBook& book : books_) {
        const Kind kind = book.kind;
        SCOPED_TRACE(book.path);
        auto screen = OpenInHomePage(book.path);
        ASSERT_TRUE(screen && screen->scene());
        if (kind == Kind::DruxReflowed) {
            // The library opens it in its fixed pages.
            ASSERT_TRUE(screen->scene()->canSwitchStrategy());
            screen->SwitchStrategy();
            harness_.advance(plat::Seconds(1));
            ASSERT_TRUE(PageShown());
        }
        const std::vector<int64_t> start = ShownPlace(kind, *Position(*screen));

        MessageCentre::Send<app::HomePage, std::string>(*home_, app::SearchMessage, book.word);
        auto search = screen->searchScreen();
        ASSERT_TRUE(search);
        EXPECT_EQ(search->docType(), DocType(kind));
        ASSERT_TRUE(AdvanceUntil([&] { return !search->isSearching(); }));

        // Listed: each hit shows the word in its context, and the first two
        // lie on two pages, the second after the first.
        const auto hits = search->results();
        ASSERT_EQ(hits.size(), book.hits);
        EXPECT_FALSE(search->bHasMore());
        for (const auto& hit : hits) {
            const plat::Str context = hit->get("contentText").toStr();
            const auto begin = static_cast<size_t>(hit->get("matchbegin").toInt(-1));
            const auto length = static_cast<size_t>(hit->get("matchlength").toInt());
            ASSERT_LE(begin + length, context.size()) << plat::str::toUtf8(context);
            EXPECT_EQ(plat::str::toUtf8(context.substr(begin, length)), book.word) << plat::str::toUtf8(context);
        }
        const std::vector<int64_t> first = HitPlace(kind, *hits[0]), second = HitPlace(kind, *hits[1]);
        EXPECT_LT(first, second);
        EXPECT_NE(second, start);
        EXPECT_EQ(Overlay(), nullptr) << "a hit is marked before one is chosen";

        // Chosen: the reading screen shows the second hit's page, marked.
        search->selectResultAtIndex(1);
        harness_.advance(plat::Seconds(1.1));
        EXPECT_EQ(ShownPlace(kind, *Position(*screen)), second);
        EXPECT_TRUE(PageShown());
        ExpectOverlayOverTheWord(*screen);
        CloseHome();
    }
}

TEST_F(ReadingSearchTest, EachBookListsTheWordsHitsAndShowsTheSecondOneMarked) { SearchesAndChoosesTheSecondHit(); }
TEST_F(ReadingSearchOnPhone, EachBookListsTheWordsHitsAndShowsTheSecondOneMarked) {
    SearchesAndChoosesTheSecondHit();
}

}  // namespace readingsearch_test
