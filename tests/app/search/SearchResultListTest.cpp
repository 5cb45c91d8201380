// The search screen's result list: the texts of a result row for each kind
// of book, the match cut to its context, the cells and their places in the
// group, the row heights, and what a tap on a row does. Headless, over a
// delegate that answers one unit of given results a step.
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/Env.h"
#include "core/Notify.h"
#include "core/Text.h"
#include "search/SearchViewCell.h"
#include "search/SearchViewController.h"
#include "search/SearchingCell.h"
#include "testkit/Harness.h"
#include "testkit/Probe.h"
#include "testkit/TouchDriver.h"
#include "SearchScreenFixture.h"
#include "ui/View.h"

namespace searchlist_test {
namespace {

using app::search::HighlightRangeInText;
using app::search::PublicSettingsCell;
using app::search::SearchingCell;
using app::search::SearchResultRowTexts;
using app::search::SearchViewCell;
using app::search::SearchViewController;
using Hits = std::vector<std::shared_ptr<plat::Dict>>;

std::shared_ptr<plat::Dict> Hit(const std::string& context, int64_t begin, int64_t length) {
    auto hit = plat::Dict::make();
    hit->set("contentText", plat::Value::fromUtf8(context));
    hit->set("matchbegin", begin);
    hit->set("matchlength", length);
    return hit;
}

// A context of "river"s that wraps to exactly `lines` lines in a hit row's
// 290 points of bold 14.
std::string ContextOfLines(int lines) {
    std::string text;
    for (int words = 1; words < 400; ++words) {
        const std::string longer = text + (text.empty() ? "" : " ") + "river";
        plat::TextLayout layout(plat::str::fromUtf8(longer), plat::Font::boldSystemFontOfSize(14));
        layout.setWidth(290);
        if (layout.lineCount() > lines) break;
        text = longer;
    }
    return text;
}

Hits SimpleHits(int count) {
    Hits hits;
    for (int i = 0; i < count; ++i) hits.push_back(Hit("a fog", 2, 3));
    return hits;
}

// A book of units whose results are given: each step answers the next unit
// under the "page" cursor and the last one ends the book. The first step
// can be held until released.
class UnitsBook : public searchtest::QuietSearchDelegate {
public:
    explicit UnitsBook(std::vector<Hits> units) : m_units(std::move(units)) {}

    void searchingFor(const std::shared_ptr<plat::Dict>& search) override {
        {
            std::unique_lock<std::mutex> wait(m_lock);
            ++m_steps;
            m_wake.notify_all();
            if (hold) m_wake.wait(wait, [&] { return m_released; });
        }
        const auto unit = static_cast<size_t>(search->get("page").toInt(0));
        auto results = plat::Array::make();
        if (unit < m_units.size())
            for (const auto& hit : m_units[unit]) results->push(plat::Value(hit->copy()));
        search->set("searchResultsArray", results);
        search->set("page", static_cast<int64_t>(unit + 1));
        if (unit + 1 >= m_units.size()) search->set("isEnd", true);
    }
    void didSelectResult(const std::shared_ptr<plat::Dict>& result) override { chosen = result; }
    void stopSearch() override { release(); }

    void release() {
        std::lock_guard<std::mutex> hold(m_lock);
        m_released = true;
        m_wake.notify_all();
    }
    bool WaitForStep(int n) {
        std::unique_lock<std::mutex> wait(m_lock);
        return m_wake.wait_for(wait, std::chrono::seconds(5), [&] { return m_steps >= n; });
    }
    int Steps() {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_steps;
    }

    bool hold = false;
    std::shared_ptr<plat::Dict> chosen;

private:
    std::vector<Hits> m_units;
    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_released = false;
    int m_steps = 0;
};

class SearchResultListTest : public searchtest::SearchScreenFixture {
protected:
    static int64_t Rows(SearchViewController& screen) { return screen.tableView()->numberOfRowsInSection(0); }
    static std::shared_ptr<plat::TableViewCell> Cell(SearchViewController& screen, int64_t row) {
        return screen.tableView()->cellForRowAtIndexPath(plat::IndexPath{0, row});
    }
    static int32_t Position(SearchViewController& screen, int64_t row) {
        auto cell = std::dynamic_pointer_cast<PublicSettingsCell>(Cell(screen, row));
        return cell ? cell->backgroundCellView()->position() : -100;
    }
    static std::string Text(const plat::Label* label) { return label ? plat::str::toUtf8(label->text()) : "<none>"; }
};

// The page label by the kind of book: a fraction of a plain-text book in
// hundredths, EPUB's own percentage text, a page between the localised
// prefix and suffix; and the contents entry or the localised "none".
TEST_F(SearchResultListTest, TheRowTextsFollowTheKindOfBook) {
    struct Case {
        int32_t docType;
        plat::Value page, percent;
        std::string expected;
    };
    const Case cases[] = {
        {2, plat::Value(), 0.5, "50.00%"},
        {2, plat::Value(), 1.0, "100.00%"},
        {2, plat::Value(), 0.0, "0.00%"},
        {3, "3", "12.34", "12.34%"},
        {3, plat::Value(), "12.34", "12.34%"},
        {0, "7", plat::Value(), "Page 7"},
        {1, "12", plat::Value(), "Page 12"},
        {0, plat::Value(), plat::Value(), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.docType << " " << c.expected);
        auto hit = Hit("a fog", 2, 3);
        if (!c.page.isNull()) hit->set("page", c.page);
        if (!c.percent.isNull()) hit->set("percent", c.percent);
        EXPECT_EQ(SearchResultRowTexts(*hit, c.docType).page, c.expected);
    }

    auto hit = Hit("a fog", 2, 3);
    EXPECT_EQ(SearchResultRowTexts(*hit, 0).position, "Outside the contents");
    hit->set("catalogInfo", "");
    EXPECT_EQ(SearchResultRowTexts(*hit, 0).position, "Outside the contents");
    hit->set("catalogInfo", "Chapter 2");
    EXPECT_EQ(SearchResultRowTexts(*hit, 0).position, "Chapter 2");

    plat::Env::current().profile.languages = {"zh-Hans", "en"};
    hit->set("page", "7");
    hit->remove("catalogInfo");
    const auto chinese = SearchResultRowTexts(*hit, 0);
    EXPECT_EQ(chinese.page, "第7页");
    EXPECT_EQ(chinese.position, "不在目录中");
}

// A match is cut to the context it lies in: engines count in units of their
// own, so a match may reach past the text or start outside it.
TEST_F(SearchResultListTest, TheMatchIsCutToItsContext) {
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max(), kMin = std::numeric_limits<int64_t>::min();
    struct Case {
        int64_t begin, length;
        std::optional<plat::Range> expected;
    };
    const Case cases[] = {
        {3, 4, plat::Range{3, 4}},   {0, 10, plat::Range{0, 10}}, {8, 5, plat::Range{8, 2}},
        {-2, 4, plat::Range{0, 2}},  {0, kMax, plat::Range{0, 10}}, {kMax, kMax, std::nullopt},
        {10, 1, std::nullopt},       {20, 5, std::nullopt},       {-5, 3, std::nullopt},
        {-5, 5, std::nullopt},       {2, 0, std::nullopt},        {2, -3, std::nullopt},
        {kMin, kMax, std::nullopt},  {kMin, 1, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.begin << ", " << c.length);
        EXPECT_EQ(HighlightRangeInText(10, c.begin, c.length), c.expected);
    }

    // The row's context with its match marked, counted in UTF-16 units.
    EXPECT_EQ(SearchResultRowTexts(*Hit("...the fog rolls", 7, 3), 2).contextWithMatchMarked("[", "]"),
              "...the [fog] rolls");
    EXPECT_EQ(SearchResultRowTexts(*Hit("\U0001F600 fog", 3, 3), 2).contextWithMatchMarked("[", "]"),
              "\U0001F600 [fog]");
    EXPECT_EQ(SearchResultRowTexts(*Hit("the fog", 5, 40), 2).contextWithMatchMarked("[", "]"), "the f[og]");
    EXPECT_EQ(SearchResultRowTexts(*Hit("the fog", 30, 3), 2).contextWithMatchMarked("[", "]"), "the fog");
    auto bare = plat::Dict::make();  // no context, no match
    EXPECT_EQ(SearchResultRowTexts(*bare, 2).contextWithMatchMarked("[", "]"), "");
}

// Pixels of orange (the match's colour) in an image; the brown of the rest
// of the text has far less red.
int OrangePixels(const plat::Image& image) {
    int count = 0;
    for (int y = 0; y < image.pixelHeight(); ++y)
        for (int x = 0; x < image.pixelWidth(); ++x) {
            const uint32_t p = image.pixel(x, y);
            const int a = p >> 24, r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            if (a > 200 && r > 190 && g > 70 && g < 150 && b < 60) ++count;
        }
    return count;
}

// The text label draws the match in orange at the label's top; a match
// outside its context or empty highlights nothing, and the text still
// draws.
TEST_F(SearchResultListTest, TheMatchIsDrawnInOrangeAndNothingOutsideTheText) {
    SearchViewCell cell(plat::TableViewCellStyle::Default, SearchViewCell::kReuseIdentifier);
    cell.setFrame(plat::Rect(0, 0, 320, 130));
    cell.layoutIfNeeded();
    plat::Label* text = cell.textLabel();
    ASSERT_NE(text, cell.PublicSettingsCell::textLabel());
    EXPECT_TRUE(cell.PublicSettingsCell::textLabel()->isHidden());
    EXPECT_EQ(text->frame().origin, (plat::Point{15, 37}));
    EXPECT_EQ(text->numberOfLines(), 0);
    EXPECT_EQ(cell.positionLabel()->frame(), (plat::Rect{15, 9, 144, 29}));
    EXPECT_EQ(cell.pageLabel()->frame().origin, (plat::Point{227, 9}));
    EXPECT_EQ(cell.pageLabel()->textAlignment(), plat::TextAlignment::Right);

    struct Case {
        plat::Range range;
        std::optional<plat::Range> highlighted;
    };
    const plat::Str context = u"over the fog river";
    const Case cases[] = {{{9, 3}, plat::Range{9, 3}},
                          {{9, 300}, plat::Range{9, 9}},
                          {{40, 3}, std::nullopt},
                          {{9, 0}, std::nullopt},
                          {{-20, 4}, std::nullopt}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.range.location << ", " << c.range.length);
        cell.setStr(context, c.range, 220);
        EXPECT_EQ(cell.highlightRange(), c.highlighted);
        ASSERT_EQ(text->colorRanges().size(), c.highlighted ? 1u : 0u);
        ASSERT_EQ(text->fontRanges().size(), c.highlighted ? 1u : 0u);
        if (c.highlighted) {
            EXPECT_EQ(text->colorRanges()[0].first, *c.highlighted);
            EXPECT_EQ(text->fontRanges()[0].second.pointSize, 15);
        }
        auto image = plat::Compositor::snapshot(*text, 2);
        ASSERT_TRUE(image);
        const plat::Rect ink = plat::test::InkBox(*image, 0x00000000);
        ASSERT_FALSE(ink.isNull());
        // At the top of the label, not in the middle of its height.
        EXPECT_LT(ink.minY(), 8);
        EXPECT_EQ(OrangePixels(*image) > 20, c.highlighted.has_value()) << OrangePixels(*image);
    }
}

// Before a search no rows; while the first step runs only the status row
// with the searching text, alone in its group; then the hits in positions
// top, middle, middle and the status row at the bottom with the finish
// text. A book without hits ends with the status row alone.
TEST_F(SearchResultListTest, TheRowsAreTheHitsThenTheStatusRowInTheirPlaces) {
    auto book = std::make_shared<UnitsBook>(std::vector<Hits>{SimpleHits(2), SimpleHits(1)});
    book->hold = true;
    auto screen = MakeScreen(book);
    EXPECT_EQ(Rows(*screen), 0);

    screen->selectionSearchClicked("fog");
    ASSERT_TRUE(book->WaitForStep(1));
    screen->reloadData();
    ASSERT_EQ(Rows(*screen), 1);
    auto searching = std::dynamic_pointer_cast<SearchingCell>(Cell(*screen, 0));
    ASSERT_TRUE(searching);
    EXPECT_EQ(Text(searching->textLabel()), "Searching…");
    EXPECT_EQ(searching->textLabel()->textAlignment(), plat::TextAlignment::Left);
    EXPECT_EQ(searching->backgroundCellView()->position(), 0);
    EXPECT_EQ(Text(searching->infoLabel()), "");
    EXPECT_FALSE(searching->activityView()->isAnimating());

    book->release();
    ASSERT_TRUE(RunEnds(*screen));
    ASSERT_EQ(Rows(*screen), 4);
    std::vector<int32_t> positions;
    for (int64_t row = 0; row < 4; ++row) positions.push_back(Position(*screen, row));
    EXPECT_EQ(positions, (std::vector<int32_t>{1, 3, 3, 2}));
    for (int64_t row = 0; row < 3; ++row) {
        auto hit = std::dynamic_pointer_cast<SearchViewCell>(Cell(*screen, row));
        ASSERT_TRUE(hit);
        EXPECT_EQ(Text(hit->textLabel()), "a fog");
        EXPECT_EQ(hit->highlightRange(), (plat::Range{2, 3}));
        EXPECT_EQ(Text(hit->positionLabel()), "Outside the contents");
        EXPECT_EQ(hit->selectionStyle(), plat::TableViewCellSelectionStyle::None);
    }
    auto status = Cell(*screen, 3);
    EXPECT_EQ(status->reuseIdentifier(), "SearchResultCell");
    EXPECT_EQ(Text(status->textLabel()), "Search finished, Found 3 results");
    EXPECT_EQ(status->textLabel()->textAlignment(), plat::TextAlignment::Center);

    // Drawn in their places: the first row's top corners are rounded away,
    // a middle row is square, the status row's bottom corners are rounded.
    auto corners = [&](int64_t row) {
        auto image = plat::Compositor::snapshot(*Cell(*screen, row), 2);
        const int bottom = image->pixelHeight() - 1;
        return std::pair{image->pixel(0, 0) == 0, image->pixel(0, bottom) == 0};
    };
    EXPECT_EQ(corners(0), (std::pair{true, false}));
    EXPECT_EQ(corners(1), (std::pair{false, false}));
    EXPECT_EQ(corners(3), (std::pair{false, true}));

    auto empty = std::make_shared<UnitsBook>(std::vector<Hits>{{}, {}});
    auto none = MakeScreen(empty);
    none->selectionSearchClicked("fog");
    ASSERT_TRUE(RunEnds(*none));
    ASSERT_EQ(Rows(*none), 1);
    EXPECT_EQ(Position(*none, 0), 0);
    EXPECT_EQ(Text(Cell(*none, 0)->textLabel()), "Search finished, Found 0 results");
    auto corner = plat::Compositor::snapshot(*Cell(*none, 0), 2);
    EXPECT_EQ(corner->pixel(0, 0), 0u);
    EXPECT_EQ(corner->pixel(0, corner->pixelHeight() - 1), 0u);
}

// A list that is not live shows a blank plain row for each row, and its
// steps queue nothing more; a request for more makes it live again.
TEST_F(SearchResultListTest, AListThatIsNotLiveShowsBlankRows) {
    std::vector<Hits> units(5, SimpleHits(1));
    units[0] = SimpleHits(101);
    auto book = std::make_shared<UnitsBook>(units);
    auto screen = MakeScreen(book);
    screen->selectionSearchClicked("fog");
    ASSERT_TRUE(RunEnds(*screen));
    ASSERT_EQ(screen->resultCount(), 101u);
    ASSERT_TRUE(screen->bHasMore());
    screen->setBNeedReloadTable(false);
    screen->reloadData();
    ASSERT_EQ(Rows(*screen), 102);
    for (int64_t row : {0, 1}) {
        auto cell = Cell(*screen, row);
        ASSERT_TRUE(cell);
        EXPECT_FALSE(std::dynamic_pointer_cast<PublicSettingsCell>(cell));
        EXPECT_EQ(Text(cell->textLabel()), "");
    }
    // A pass over a list that is not live queues nothing.
    screen->doSearching();
    harness_.settle();
    EXPECT_EQ(book->Steps(), 1);

    screen->tableViewDidSelectRowAtIndexPath(screen->tableView().get(), plat::IndexPath{0, 101});
    ASSERT_TRUE(RunEnds(*screen));
    EXPECT_TRUE(screen->bNeedReloadTable());
    EXPECT_EQ(screen->resultCount(), 105u);
    EXPECT_TRUE(std::dynamic_pointer_cast<SearchViewCell>(Cell(*screen, 0)));
}

// A hit's row is 90 points plus its context's lines in bold 14; a result
// without a context and the status row are 100.
TEST_F(SearchResultListTest, ARowIsNinetyPointsPlusItsContextsLines) {
    const std::string three = ContextOfLines(3);
    auto noContext = plat::Dict::make();
    noContext->set("page", "2");
    auto book = std::make_shared<UnitsBook>(std::vector<Hits>{{Hit(three, 0, 5), Hit("fog", 0, 3), noContext}});
    auto screen = MakeScreen(book);
    screen->selectionSearchClicked("fog");
    ASSERT_TRUE(RunEnds(*screen));
    ASSERT_EQ(Rows(*screen), 4);
    const double line = plat::Font::boldSystemFontOfSize(14).lineHeight();
    auto height = [&](int64_t row) { return screen->tableView()->rectForRowAtIndexPath(plat::IndexPath{0, row}).size.height; };
    EXPECT_NEAR(height(0), 90 + 3 * line, 2);
    EXPECT_NEAR(height(1), 90 + line, 1);
    EXPECT_EQ(height(2), 100);
    EXPECT_EQ(height(3), 100);
    EXPECT_EQ(Text(std::dynamic_pointer_cast<SearchViewCell>(Cell(*screen, 2))->textLabel()), "");
    EXPECT_EQ(Text(std::dynamic_pointer_cast<SearchViewCell>(Cell(*screen, 2))->pageLabel()), "Page 2");
    // The screen's own measure counts 100 a row, plus 44.
    EXPECT_EQ(screen->getHeight(), 444);
}

// Each step's hits join the list as rows at its end, above the status row,
// without a reload of the rows listed: a run reloads the table as often
// whether it takes three steps or forty, and its rows, some taller than
// others, lie where a whole reload puts them, each showing its own hit.
TEST_F(SearchResultListTest, EachStepsHitsJoinTheListWithoutReloadingIt) {
    const std::string tall = ContextOfLines(3);
    std::vector<int64_t> reloads;
    for (int steps : {3, 40}) {
        SCOPED_TRACE(steps);
        std::vector<Hits> units(static_cast<size_t>(steps));
        std::vector<std::string> contexts;
        for (auto& unit : units)
            for (int i = 0; i < 2; ++i) {
                const size_t n = contexts.size();
                contexts.push_back("fog " + std::to_string(n) + (n % 3 == 1 ? " " + tall : ""));
                unit.push_back(Hit(contexts.back(), 0, 3));
            }
        auto book = std::make_shared<UnitsBook>(units);
        auto screen = MakeScreen(book);
        const auto table = screen->tableView();
        const int64_t before = table->reloadCount();
        screen->selectionSearchClicked("fog");
        ASSERT_TRUE(RunEnds(*screen));
        harness_.settle();
        reloads.push_back(table->reloadCount() - before);
        const auto rows = static_cast<int64_t>(contexts.size()) + 1;
        ASSERT_EQ(Rows(*screen), rows);
        int shown = 0;
        for (int64_t row = 0; row + 1 < rows; ++row)
            if (auto cell = std::dynamic_pointer_cast<SearchViewCell>(Cell(*screen, row))) {
                ++shown;
                EXPECT_EQ(Text(cell->textLabel()), contexts[static_cast<size_t>(row)]);
            }
        EXPECT_GT(shown, 2);
        std::vector<plat::Rect> rects;
        for (int64_t row = 0; row < rows; ++row) rects.push_back(table->rectForRowAtIndexPath(plat::IndexPath{0, row}));
        EXPECT_GT(rects[1].size.height, rects[0].size.height);
        screen->reloadData();
        for (int64_t row = 0; row < rows; ++row)
            EXPECT_EQ(table->rectForRowAtIndexPath(plat::IndexPath{0, row}), rects[static_cast<size_t>(row)]) << row;
        table->scrollToRowAtIndexPathAtScrollPositionAnimated(plat::IndexPath{0, rows - 1},
                                                              plat::TableViewScrollPosition::Bottom, false);
        auto status = Cell(*screen, rows - 1);
        ASSERT_TRUE(status);
        EXPECT_EQ(Text(status->textLabel()), "Search finished, Found " + std::to_string(contexts.size()) + " results");
        auto last = std::dynamic_pointer_cast<SearchViewCell>(Cell(*screen, rows - 2));
        ASSERT_TRUE(last);
        EXPECT_EQ(Text(last->textLabel()), contexts.back());
    }
    EXPECT_EQ(reloads[0], reloads[1]);
}

// The rows of a list searched again take the heights of their own contexts,
// not those of the hits that stood in their places: after a new search and
// after the cancel button emptied the list.
TEST_F(SearchResultListTest, ASearchedAgainListsRowsTakeTheirOwnHeights) {
    const double line = plat::Font::boldSystemFontOfSize(14).lineHeight();
    auto tall = std::make_shared<UnitsBook>(std::vector<Hits>{{Hit(ContextOfLines(3), 0, 5), Hit("fog", 0, 3)}});
    auto flat = std::make_shared<UnitsBook>(std::vector<Hits>{{Hit("fog", 0, 3), Hit(ContextOfLines(2), 0, 5)}});
    struct Run {
        std::shared_ptr<UnitsBook> book;
        bool cancelFirst;
        std::vector<int> lines;
    };
    const Run runs[] = {{tall, false, {3, 1}}, {flat, false, {1, 2}}, {tall, true, {3, 1}}};
    auto screen = MakeScreen(tall);
    for (const Run& run : runs) {
        if (run.cancelFirst) screen->searchBarCancelButtonClicked();
        screen->setDelegate(run.book);
        screen->selectionSearchClicked("fog");
        ASSERT_TRUE(RunEnds(*screen));
        ASSERT_EQ(Rows(*screen), 3);
        for (size_t row = 0; row < run.lines.size(); ++row)
            EXPECT_NEAR(screen->tableView()->rectForRowAtIndexPath(plat::IndexPath{0, static_cast<int64_t>(row)}).size.height,
                        90 + run.lines[row] * line, 2)
                << row;
    }
}

// The status row asks for 100 more while it offers more, and nothing once
// the book has ended.
TEST_F(SearchResultListTest, TheStatusRowAsksForMoreOnlyWhileItOffersMore) {
    std::vector<Hits> units(30, SimpleHits(10));
    units[0] = SimpleHits(95);
    auto book = std::make_shared<UnitsBook>(units);
    auto screen = MakeScreen(book);
    screen->selectionSearchClicked("fog");
    ASSERT_TRUE(RunEnds(*screen));
    ASSERT_EQ(Rows(*screen), 106);
    EXPECT_EQ(screen->statusText(), "Found 105 results, Search for more");
    auto table = screen->tableView();
    screen->tableViewDidSelectRowAtIndexPath(table.get(), plat::IndexPath{0, 105});
    ASSERT_TRUE(RunEnds(*screen));
    EXPECT_EQ(screen->resultCount(), 205u);
    EXPECT_EQ(Rows(*screen), 206);

    auto short_book = std::make_shared<UnitsBook>(std::vector<Hits>{SimpleHits(2)});
    auto ended = MakeScreen(short_book);
    ended->selectionSearchClicked("fog");
    ASSERT_TRUE(RunEnds(*ended));
    ASSERT_EQ(short_book->Steps(), 1);
    ended->tableViewDidSelectRowAtIndexPath(ended->tableView().get(), plat::IndexPath{0, 2});
    harness_.settle();
    EXPECT_FALSE(ended->isSearching());
    EXPECT_EQ(short_book->Steps(), 1);
    EXPECT_EQ(ended->statusText(), "Search finished, Found 2 results");
}

// A tap on a hit's row pauses the run, hands the delegate that very result,
// dismisses the screen and posts the reading view's notice once, with no
// object; no row stays selected.
TEST_F(SearchResultListTest, ATappedHitGoesToTheDelegateAndTheScreenCloses) {
    auto book = std::make_shared<UnitsBook>(std::vector<Hits>{SimpleHits(2), SimpleHits(2)});
    auto screen = MakeScreen(book);
    auto host = std::make_shared<plat::ViewController>();
    auto window = harness_.window();
    window->addSubview(host->view());
    host->presentViewControllerAnimatedCompletion(screen, false, nullptr);
    screen->selectionSearchClicked("fog");
    ASSERT_TRUE(RunEnds(*screen));
    ASSERT_EQ(screen->resultCount(), 4u);

    int posted = 0;
    const void* sender = &posted;
    plat::ObserverToken watch(plat::NotificationCenter::defaultCenter().addObserver(
        app::search::kReadingViewOrientationChangeNotification, nullptr, [&](const plat::Notification& notice) {
            ++posted;
            sender = notice.object;
        }));
    auto table = screen->tableView();
    const plat::Rect row = table->convertRectToView(table->rectForRowAtIndexPath(plat::IndexPath{0, 1}), nullptr);
    plat::test::TouchDriver touch(harness_, *window);
    touch.tap(plat::Point{row.midX(), row.midY()});
    harness_.settle();

    ASSERT_TRUE(book->chosen);
    EXPECT_EQ(book->chosen, screen->results()[1]);
    EXPECT_EQ(posted, 1);
    EXPECT_EQ(sender, nullptr);
    EXPECT_EQ(host->presentedViewController(), nullptr);
    EXPECT_FALSE(screen->view()->superview());
    EXPECT_FALSE(screen->bContinueSearch());
    EXPECT_FALSE(table->indexPathForSelectedRow());
}

}  // namespace
}  // namespace searchlist_test
