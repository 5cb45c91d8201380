// The application layer's binding of the search screen, headless: required
// arguments refused before the screen hears anything, the delegate kept alive
// for the screen and read back as any object or as a search delegate, a cell
// derived by the application built as the base cell, and a search run
// through the binding alone.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "core/Runtime.h"
#include "core/Value.h"
#include "search/SearchBinding.h"
#include "SearchScreenFixture.h"

namespace searchbinding_test {

// A two-page book played through the binding's delegate base: one hit on
// each page. It leaves backToRead to the base.
class TwoPageBook : public Search::SearchTextDelegateBase {
public:
    void stopSearch() override { messages.push_back("stopSearch"); }
    void beginSearch() override { messages.push_back("beginSearch"); }
    void didSelectResult(const std::shared_ptr<plat::Dict>& result) override {
        messages.push_back("didSelectResult");
        chosen = result;
    }
    void searchDoneWithHeight(double) override { messages.push_back("searchDoneWithHeight"); }
    void willSearch() override {}
    void searchloopDone() override {}
    void rotateSearching(int64_t) override { messages.push_back("rotateSearching"); }
    void clickCancelSearhingbutton() override { messages.push_back("clickCancelSearhingbutton"); }
    void searchingFor(const std::shared_ptr<plat::Dict>& search) override {
        const int64_t page = search->get("page").toInt(1);
        auto hit = plat::Dict::make();
        hit->set("page", plat::Value::fromUtf8(std::to_string(page)));
        hit->set("contentText", plat::Value::fromUtf8("the " + search->get("title").toUtf8()));
        hit->set("matchbegin", 4);
        hit->set("matchlength", static_cast<int64_t>(search->get("title").toUtf8().size()));
        auto hits = plat::Array::make();
        hits->push(plat::Value(hit));
        search->set("searchResultsArray", hits);
        search->set("page", page + 1);
        if (page >= 2) search->set("isEnd", true);
    }

    // Messages other than the step's, on the main thread only.
    std::vector<std::string> messages;
    std::shared_ptr<plat::Dict> chosen;
};

// An object of the application that is no search delegate.
class NotADelegate : public plat::Object {};

// A cell of the application's own list, as the bookmark list derives one.
class ListCell : public Search::PublicSettingsCell {
public:
    ListCell(plat::TableViewCellStyle style, const Search::OptText& reuseIdentifier)
        : Search::PublicSettingsCell(style, reuseIdentifier) {}
};

static_assert(std::is_abstract_v<Search::SearchTextDelegateBase>);
static_assert(!std::is_abstract_v<TwoPageBook>);

class SearchBindingTest : public searchtest::SearchScreenFixture {
protected:
    // The binding's screen over `book`, laid out and readied as the reading
    // screen does.
    Search::SearchViewController MakeBound(const std::shared_ptr<plat::Object>& book) {
        Search::SearchViewController screen;
        screen.setDelegate(book);
        screen.setDocType(1);
        screen.initSearchView();
        screen.native()->prepareSearch();
        return screen;
    }
};

// The message of an argument error names the parameter.
void ExpectRefused(const std::function<void()>& call, const std::string& parameter) {
    try {
        call();
        ADD_FAILURE() << "accepted a missing " << parameter;
    } catch (const std::invalid_argument& error) {
        EXPECT_NE(std::string(error.what()).find(parameter), std::string::npos) << error.what();
    }
}

TEST_F(SearchBindingTest, MissingArgumentsAreRefusedBeforeTheScreenHearsOfThem) {
    auto book = std::make_shared<TwoPageBook>();
    auto screen = MakeBound(book);
    screen.setSearchStr("lamp");
    auto shown = std::make_shared<plat::View>();
    screen.setBackgroundImageView(shown);

    struct Case {
        const char* parameter;
        std::function<void()> call;
    };
    const Case cases[] = {
        {"text", [&] { screen.setSearchStr(std::nullopt); }},
        {"query", [&] { screen.searchTextWithStr(std::nullopt); }},
        {"selectedText", [&] { screen.selectionSearchClicked(std::nullopt); }},
        {"search", [&] { screen.searchDocumentOperation(nullptr); }},
        {"view", [&] { screen.setBackgroundImageView(nullptr); }},
        {"tableView", [&] { screen.tableViewNumberOfRowsInSection(nullptr, 0); }},
        {"tableView", [&] { screen.tableViewCellForRowAtIndexPath(nullptr, plat::IndexPath{0, 0}); }},
        {"title", [] { Search::SettingUtilities::sharedInstance().getButtonWithTitle(std::nullopt); }},
        {"native", [] { Search::SearchViewController(nullptr); }},
        {"native", [] { Search::UACellBackgroundView(nullptr); }},
        {"native", [] { Search::SearchTextDelegateProxy(nullptr, true); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.parameter);
        ExpectRefused(c.call, c.parameter);
    }
    EXPECT_EQ(screen.searchStr(), "lamp");
    EXPECT_EQ(screen.backgroundImageView(), shown);
    EXPECT_TRUE(book->messages.empty());
    EXPECT_FALSE(screen.native()->isSearching());
    EXPECT_TRUE(screen.searchResults().empty());
}

TEST_F(SearchBindingTest, ASearchRunsThroughTheBindingOverTheDelegateItKeeps) {
    auto book = std::make_shared<TwoPageBook>();
    std::weak_ptr<TwoPageBook> held = book;
    auto screen = MakeBound(book);
    // The screen holds its delegate weakly: only the binding keeps it now.
    book.reset();
    ASSERT_FALSE(held.expired());

    screen.selectionSearchClicked("lamp");
    ASSERT_TRUE(RunEnds(*screen.native()));
    const auto results = screen.searchResults();
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[1]->get("page").toUtf8(), "2");
    EXPECT_EQ(screen.searchStr(), "lamp");
    EXPECT_FALSE(screen.bHasMore());
    EXPECT_FALSE(screen.bIsSearching());
    auto table = screen.tableView();
    EXPECT_EQ(screen.tableViewNumberOfRowsInSection(table, 0), 3);  // two hits and the status row
    EXPECT_TRUE(screen.tableViewCellForRowAtIndexPath(table, plat::IndexPath{0, 1}));
    EXPECT_EQ(held.lock()->messages, (std::vector<std::string>{"beginSearch"}));

    // The base's backToRead does nothing: the screen's return reaches it.
    screen.native()->backToRead();
    screen.native()->selectResultAtIndex(1);
    EXPECT_EQ(held.lock()->chosen, results[1]);

    // None clears the screen's delegate and lets go of the one kept.
    screen.setDelegate(nullptr);
    EXPECT_FALSE(screen.native()->delegate());
    EXPECT_FALSE(screen.delegate());
    EXPECT_TRUE(held.expired());
}

TEST_F(SearchBindingTest, TheDelegateReadsBackAsAnyObjectOrAsASearchDelegate) {
    Search::SearchViewController screen;

    // An object that is no search delegate: kept and read back as set, not
    // handed to the screen, and no search delegate.
    auto other = std::make_shared<NotADelegate>();
    screen.setDelegate(other);
    EXPECT_EQ(screen.delegate(), other);
    EXPECT_FALSE(screen.searchTextDelegate());
    EXPECT_FALSE(screen.native()->delegate());

    // The application's delegate, set through the typed property.
    auto book = std::make_shared<TwoPageBook>();
    screen.setSearchTextDelegate(book);
    EXPECT_EQ(screen.delegate(), book);
    EXPECT_EQ(screen.searchTextDelegate().get(), static_cast<Search::SearchTextDelegate*>(book.get()));
    EXPECT_EQ(screen.native()->delegate().get(), static_cast<Search::SearchTextDelegate*>(book.get()));

    // A delegate set on the screen itself that the application did not make
    // reads back through one proxy, which does not keep it.
    auto foreign = std::make_shared<searchtest::QuietSearchDelegate>();
    screen.native()->setDelegate(foreign);
    auto seen = screen.delegate();
    auto proxy = std::dynamic_pointer_cast<Search::SearchTextDelegateProxy>(seen);
    ASSERT_TRUE(proxy);
    EXPECT_EQ(proxy->native(), foreign);
    EXPECT_EQ(screen.delegate(), seen);
    EXPECT_EQ(screen.searchTextDelegate(), proxy);
    foreign.reset();
    EXPECT_FALSE(proxy->native());
    EXPECT_FALSE(screen.delegate());
}

TEST(SearchBindingProxyTest, AProxyForwardsEachMessageAndKeepsItsDelegateOnlyWhenItOwnsIt) {
    auto book = std::make_shared<TwoPageBook>();
    Search::SearchTextDelegateProxy owning(book, true);
    Search::SearchTextDelegateProxy borrowing(book, false);

    ExpectRefused([&] { owning.didSelectResult(nullptr); }, "result");
    ExpectRefused([&] { owning.searchingFor(nullptr); }, "search");
    EXPECT_TRUE(book->messages.empty());

    auto search = plat::Dict::make();
    search->set("title", plat::Value::fromUtf8("lamp"));
    borrowing.searchingFor(search);
    EXPECT_EQ(search->get("page").toInt(), 2);
    auto result = plat::Dict::make();
    owning.beginSearch();
    owning.didSelectResult(result);
    owning.searchDoneWithHeight(144);
    owning.rotateSearching(3);
    owning.clickCancelSearhingbutton();
    owning.stopSearch();
    EXPECT_EQ(book->messages, (std::vector<std::string>{"beginSearch", "didSelectResult", "searchDoneWithHeight",
                                                        "rotateSearching", "clickCancelSearhingbutton", "stopSearch"}));
    EXPECT_EQ(book->chosen, result);

    std::weak_ptr<TwoPageBook> held = book;
    book.reset();
    ASSERT_FALSE(held.expired());
    EXPECT_TRUE(borrowing.native());
    owning = Search::SearchTextDelegateProxy(std::make_shared<TwoPageBook>(), true);
    EXPECT_TRUE(held.expired());
    EXPECT_FALSE(borrowing.native());
    borrowing.stopSearch();  // gone: nothing to send to
}

TEST_F(SearchBindingTest, ACellTheApplicationDerivesIsBuiltAsTheBaseCell) {
    auto cell = std::make_shared<ListCell>(plat::TableViewCellStyle::Subtitle, "BookmarkCell");
    EXPECT_EQ(cell->reuseIdentifier(), "BookmarkCell");
    ASSERT_TRUE(cell->backgroundCellView());
    EXPECT_EQ(cell->backgroundCellView()->superview(), cell.get());
    EXPECT_EQ(cell->textLabel()->textColor(), app::search::PublicSettingsCell::brownTextColor());
    EXPECT_EQ(cell->textLabel()->font().pointSize, 15);
    EXPECT_TRUE(cell->textLabel()->font().bold);
    EXPECT_EQ(cell->textLabel()->backgroundColor(), plat::Color::clear());
    EXPECT_EQ(cell->detailTextLabel()->textColor(), app::search::PublicSettingsCell::lightBrownTextColor());
    EXPECT_EQ(cell->detailTextLabel()->font().pointSize, 14);
    cell->setAccssoryView(1);
    ASSERT_TRUE(cell->accessoryView());
    EXPECT_EQ(cell->accessoryView()->frame(), (plat::Rect{0, 0, 9, 13}));

    ExpectRefused([] { std::make_shared<ListCell>(plat::TableViewCellStyle::Default, std::nullopt); },
                  "reuseIdentifier");

    // A row background of the application's own, placed in its group.
    Search::UACellBackgroundView row;
    row.setPosition(2);
    row.setIsSelectBackgroundView(true);
    EXPECT_EQ(row.native()->position(), 2);
    EXPECT_TRUE(row.native()->isSelectBackgroundView());

    auto factory = Search::SettingUtilities::sharedInstance();
    EXPECT_EQ(factory.getButtonWithTitle("Fonts")->titleForState(plat::kControlStateNormal), u"Fonts");
    factory.setSettingViewStatus(true);
    EXPECT_TRUE(app::search::SettingUtilities::sharedInstance().isSettingViewLocked());
    factory.setSettingViewStatus(false);
}

}  // namespace searchbinding_test
