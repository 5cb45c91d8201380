// The search screen: its view, and a search run step by step on its queue.
#include "search/SearchViewController.h"

#include <algorithm>
#include <charconv>
#include <system_error>
#include <utility>

#include "core/Device.h"
#include "core/Notify.h"
#include "core/Runtime.h"
#include "core/Text.h"
#include "search/SearchResources.h"
#include "search/SearchViewCell.h"
#include "search/SettingUtilities.h"
#include "search/SearchingCell.h"

namespace app::search {

namespace {

// The search bar and its strip keep their place at the top and their
// margins: flexible left margin, width, right margin and bottom margin.
constexpr unsigned kBarMask =
    plat::kFlexibleLeftMargin | plat::kFlexibleWidth | plat::kFlexibleRightMargin | plat::kFlexibleBottomMargin;
constexpr double kBackToReadDelay = 0.5;
constexpr char kSearchResultCellIdentifier[] = "SearchResultCell";
// A hit's row: 90 points around its context, laid out in bold 14 in a box
// this wide; other rows are 100.
constexpr double kResultRowPadding = 90;
constexpr double kResultTextWidth = 290;
constexpr double kPlainRowHeight = 100;

plat::Color SearchBackground() { return plat::Color::rgba(249 / 255.0, 245 / 255.0, 240 / 255.0); }

std::string Decimal(uint64_t value) {
    char text[24];
    auto [end, error] = std::to_chars(text, text + sizeof text, value);
    return error == std::errc() ? std::string(text, end) : std::string();
}

// The first 80 UTF-16 units of a query, 79 when the 80th would split a
// surrogate pair.
std::string CutQuery(const std::string& text) {
    plat::Str units = plat::str::fromUtf8(text);
    if (units.size() <= SearchViewController::kMaxQueryUnits) return text;
    size_t keep = SearchViewController::kMaxQueryUnits;
    const char16_t last = units[keep - 1];
    if (last >= 0xD800 && last <= 0xDBFF) --keep;
    units.resize(keep);
    return plat::str::toUtf8(units);
}

// The engine's cursor as a step leaves it: every key but the screen's own.
std::vector<std::pair<std::string, plat::Value>> Cursor(const plat::Dict& search) {
    std::vector<std::pair<std::string, plat::Value>> cursor;
    for (const auto& key : search.keys()) {
        if (key == kSearchResultsKey || key == kSearchMinCountKey || key == kSearchTitleKey) continue;
        cursor.emplace_back(key, search.get(key));
    }
    return cursor;
}

}  // namespace

// The search field's messages.
class SearchViewController::BarDelegate final : public plat::SearchBarDelegate {
public:
    explicit BarDelegate(SearchViewController* screen) : m_screen(screen) {}
    void searchBarTextDidChange(plat::SearchBar*, const plat::Str& text) override {
        m_screen->searchBarTextDidChange(plat::str::toUtf8(text));
    }
    void searchBarSearchButtonClicked(plat::SearchBar*) override { m_screen->searchBarSearchButtonClicked(); }
    void searchBarCancelButtonClicked(plat::SearchBar*) override { m_screen->searchBarCancelButtonClicked(); }
    std::optional<bool> searchBarShouldBeginEditing(plat::SearchBar*) override { return true; }

private:
    SearchViewController* m_screen;  // owns this delegate
};

// The table's questions and taps.
class SearchViewController::TableSource final : public plat::TableViewDataSource, public plat::TableViewDelegate {
public:
    explicit TableSource(SearchViewController* screen) : m_screen(screen) {}
    std::optional<int64_t> numberOfSectionsInTableView(plat::TableView* table) override {
        return m_screen->numberOfSectionsInTableView(table);
    }
    int64_t tableViewNumberOfRowsInSection(plat::TableView* table, int64_t section) override {
        return m_screen->tableViewNumberOfRowsInSection(table, section);
    }
    std::shared_ptr<plat::TableViewCell> tableViewCellForRowAtIndexPath(plat::TableView* table,
                                                                        plat::IndexPath path) override {
        return m_screen->tableViewCellForRowAtIndexPath(table, path);
    }
    std::optional<double> tableViewHeightForRowAtIndexPath(plat::TableView* table, plat::IndexPath path) override {
        return m_screen->tableViewHeightForRowAtIndexPath(table, path);
    }
    void tableViewDidSelectRowAtIndexPath(plat::TableView* table, plat::IndexPath path) override {
        m_screen->tableViewDidSelectRowAtIndexPath(table, path);
    }
    void scrollViewDidScroll(plat::ScrollView*) override { m_screen->scrollViewDidScroll(); }

private:
    SearchViewController* m_screen;  // owns this source
};

SearchViewController::SearchViewController()
    : m_searchParam(plat::Dict::make()),
      m_searchQueue(std::make_unique<plat::OperationQueue>("search", 1)),
      m_barDelegate(std::make_shared<BarDelegate>(this)),
      m_tableSource(std::make_shared<TableSource>(this)) {
    m_searchParam->set(kSearchMinCountKey, int64_t(1));
}

SearchViewController::~SearchViewController() {
    // The steps call back into this screen: none may outlive it.
    m_bContinueSearch.store(false);
    WaitForStep(true);
}

std::weak_ptr<SearchViewController> SearchViewController::Self() {
    return std::static_pointer_cast<SearchViewController>(weak_from_this().lock());
}

void SearchViewController::loadView() {
    // The bare root; initSearchView lays the screen out in it.
    auto root = std::make_shared<plat::View>(plat::Device::screenBounds());
    root->setBackgroundColor(SearchBackground());
    root->setAutoresizingMask(plat::kFlexibleWidth | plat::kFlexibleHeight);
    setView(root);
}

void SearchViewController::initSearchView() {
    PLAT_ASSERT_MAIN();
    if (m_viewBuilt) return;
    m_viewBuilt = true;
    m_bNeedReloadTable.store(true);
    auto root = view();
    const plat::Rect screen = plat::Device::screenBounds();
    // In landscape the screen's size with its sides swapped.
    if (screen.size.height <= screen.size.width)
        root->setFrame(plat::Rect(0, 0, screen.size.height, screen.size.width));
    const double width = screen.size.height > screen.size.width ? screen.size.width : screen.size.height;

    SettingUtilities& factory = SettingUtilities::sharedInstance();
    auto background = factory.getBackgroundImageViewForiPhone(root->bounds().size.height);
    root->addSubview(background);
    root->sendSubviewToBack(background.get());

    m_titleLabel = factory.getSettingTitleLabel();
    m_titleLabel->setText(LocalizedSearchString("STRING_BOOKMANAGER_SEARCH_PLACEHOLDER"));
    root->addSubview(m_titleLabel);

    m_backButton = factory.getSettingButton();
    m_backButton->addTargetForControlEvents([this](plat::Control*) { backToPrevious(); },
                                            plat::kControlEventTouchUpInside);
    root->addSubview(m_backButton);

    auto strip = SearchResourceImage("BookView_NaviagtionView");
    m_barStripView = std::make_shared<plat::ImageView>(
        strip ? strip->stretchableImageWithLeftCapWidthTopCapHeight(10, 10) : nullptr);
    m_barStripView->setBackgroundColor(plat::Color::clear());
    m_barStripView->setAutoresizingMask(kBarMask);
    m_barStripView->setFrame(plat::Rect(4, 69, width - 6, 40));

    m_searchBar = std::make_shared<plat::SearchBar>(plat::Rect(10, 66, width - 20, 44));
    root->addSubview(m_barStripView);
    m_searchBar->setAutoresizingMask(kBarMask);
    m_searchBar->setShowsCancelButton(true);

    // The table starts 110 points down but is only 90 shorter than the
    // root, so it reaches 20 points below it.
    m_tableView = std::make_shared<plat::TableView>(plat::Rect(0, 110, width, root->frame().size.height - 90),
                                                    plat::TableViewStyle::Grouped);
    m_tableView->setAutoresizingMask(plat::kFlexibleWidth | plat::kFlexibleHeight);

    m_searchBar->setPlaceholder(LocalizedSearchString("STRING_SEARCH_PLACEHOLDER"));
    m_searchBar->setDelegate(m_barDelegate);
    // The bar lies over the strip: its own grey backdrop goes.
    if (!m_searchBar->subviews().empty()) {
        const auto& inner = m_searchBar->subviews().front()->subviews();
        if (!inner.empty()) inner.front()->removeFromSuperview();
    }

    m_tableView->setDataSource(m_tableSource);
    m_tableView->setTableDelegate(m_tableSource);
    m_tableView->setBackgroundColor(plat::Color::clear());
    m_tableView->setOpaque(false);
    m_tableView->setBackgroundView(nullptr);
    m_tableView->setSeparatorStyle(plat::TableViewCellSeparatorStyle::None);
    root->addSubview(m_tableView);

    m_nCurPosition = 1;
    m_bHasMore.store(false);
    m_bHasSearched.store(false);
    m_bIsSearching.store(false);
    m_bNeedReloadTable.store(true);
    if (!m_searchStr.empty()) m_searchParam->set(kSearchTitleKey, plat::Value::fromUtf8(m_searchStr));

    root->addSubview(m_searchBar);
    root->bringSubviewToFront(m_searchBar.get());
    if (m_searchStr.empty()) m_searchBar->becomeFirstResponder();
    reloadData();
}

const std::shared_ptr<plat::SearchBar>& SearchViewController::searchBar() {
    if (!m_viewBuilt) initSearchView();
    return m_searchBar;
}

const std::shared_ptr<plat::TableView>& SearchViewController::tableView() {
    if (!m_viewBuilt) initSearchView();
    return m_tableView;
}

void SearchViewController::prepareSearch() {
    if (!m_viewBuilt) initSearchView();
    auto root = view();
    const plat::Rect screen = plat::Device::screenBounds();
    root->setFrame(plat::Rect(0, 0, screen.size.width, screen.size.height));
    m_bNeedReloadTable.store(true);
    m_searchBar->setText(plat::str::fromUtf8(m_searchStr));
    reloadData();
}

void SearchViewController::setBackgroundImageView(std::shared_ptr<plat::View> view) {
    m_backgroundImageView = std::move(view);
}

void SearchViewController::hideBackgroundView() {
    if (m_backgroundImageView) m_backgroundImageView->setHidden(true);
}

void SearchViewController::ShowBackgroundView() {
    if (m_backgroundImageView) m_backgroundImageView->setHidden(false);
}

void SearchViewController::WaitForStep(bool notify) {
    if (m_searchQueue->operationCount() == 0) return;
    if (notify)
        if (auto delegate = m_delegate.lock()) delegate->stopSearch();
    m_searchQueue->cancelAll();
    // The serving wait: a step that hands work to main cannot deadlock it.
    m_searchQueue->waitUntilAllFinished();
}

void SearchViewController::clearSearch() {
    PLAT_ASSERT_MAIN();
    m_bContinueSearch.store(false);
    WaitForStep(true);
    m_searchStr.clear();
    m_searchParam->clear();
    m_searchParam->set(kSearchMinCountKey, int64_t(1));
    initSearchingPara();
    m_bHasSearched.store(false);
    m_runActive = false;
    if (isViewLoaded()) m_searchBar->setText(plat::Str());
    reloadData();
}

void SearchViewController::searchBarSearchButtonClicked() {
    PLAT_ASSERT_MAIN();
    if (m_searchQueue->operationCount() > 0) {
        m_bContinueSearch.store(false);
        WaitForStep(true);
    }
    ShowBackgroundView();
    const std::string text = plat::str::toUtf8(searchBar()->text());
    if (text.empty()) return;
    const std::string query = CutQuery(text);
    m_searchParam->clear();
    m_searchParam->set(kSearchMinCountKey, int64_t(1));
    if (query != m_searchStr) {
        m_searchStr = query;
        ResetResults();
    }
    m_searchParam->set(kSearchTitleKey, plat::Value::fromUtf8(m_searchStr));
    m_searchBar->resignFirstResponder();
    searchTextWithStr(m_searchStr);
}

void SearchViewController::selectionSearchClicked(const std::string& text) {
    PLAT_ASSERT_MAIN();
    if (text.empty()) return;
    ShowBackgroundView();
    // The dictionary is the running step's until it returns.
    m_bContinueSearch.store(false);
    WaitForStep(false);
    m_searchStr = CutQuery(text);
    m_searchParam->clear();
    m_searchParam->set(kSearchMinCountKey, int64_t(1));
    m_searchParam->set(kSearchTitleKey, plat::Value::fromUtf8(m_searchStr));
    ResetResults();
    searchTextWithStr(m_searchStr);
}

void SearchViewController::searchTextWithStr(const std::string& text) {
    PLAT_ASSERT_MAIN();
    auto bar = searchBar();
    bar->setText(plat::str::fromUtf8(text));
    if (bar->isFirstResponder()) bar->resignFirstResponder();
    if (auto delegate = m_delegate.lock()) delegate->beginSearch();
    doNewSearching();
}

void SearchViewController::initSearchingPara() {
    m_bContinueSearch.store(false);
    m_bHasSearched.store(false);
    m_bIsSearching.store(false);
    m_bHasMore.store(false);
    ResetResults();
    m_nResultCount.store(0);
    m_statusAfterEdit.store(false);
    reloadData();
    m_searchParam->set(kSearchIsEndKey, false);
}

void SearchViewController::doNewSearching() {
    PLAT_ASSERT_MAIN();
    // Whatever still runs belongs to the run this one replaces.
    m_bContinueSearch.store(false);
    WaitForStep(false);
    initSearchingPara();
    m_bNeedReloadTable.store(true);
    m_bContinueSearch.store(true);
    m_bHasSearched.store(true);
    m_bIsSearching.store(true);
    m_bHasMore.store(true);
    m_epoch.fetch_add(1);
    m_runActive = true;
    reloadData();
    doSearching();
}

bool SearchViewController::IsEnd() const {
    const plat::Value end = m_searchParam->get(kSearchIsEndKey);
    return end.isNull() ? true : end.toBool(true);
}

void SearchViewController::doSearching() {
    m_bIsSearching.store(false);
    if (!m_bNeedReloadTable.load()) {
        PostSettled();
        return;
    }
    // A run going on after an edit emptied its list shows its status row
    // again.
    if (m_bContinueSearch.load() && m_statusAfterEdit.exchange(false)) {
        m_bHasSearched.store(true);
        PostReload();
    }
    const auto n = static_cast<int64_t>(resultCount());
    if (n != m_nResultCount.load()) {
        PostReload();
        m_nResultCount.store(n);
    }
    if (!m_bContinueSearch.load()) {
        PostSettled();
        return;
    }
    m_bHasMore.store(!IsEnd());
    const int64_t budget = kResultsPerBatch * m_searchParam->get(kSearchMinCountKey).toInt(1);
    if (n > budget) {
        PostReload();
        PostSettled();
        return;
    }
    if (auto delegate = m_delegate.lock()) delegate->willSearch();
    // The book's end is read before the step is queued: from then on the
    // dictionary is the step's, which on main may already run, and the
    // step's own pass reports the end it finds.
    const bool end = IsEnd();
    m_bHasMore.store(!end);
    if (end) PostReload();
    const bool queued = !end && searchDocument();
    if (!queued) {
        if (auto delegate = m_delegate.lock()) delegate->searchloopDone();
        PostSettled();
    }
}

bool SearchViewController::searchDocument() {
    if (IsEnd()) return false;
    m_bIsSearching.store(true);
    auto step = std::make_shared<SearchingOperation>(
        [this](const std::shared_ptr<plat::Dict>& search) { searchDocumentOperation(search); }, m_searchParam);
    step->setDelegate(this);
    {
        // Noted before the step is queued: it may run and answer at once.
        plat::LockGuard hold(m_stepLock);
        m_lastStep = step;
        m_lastStepAnswered = false;
    }
    m_searchQueue->add(step);
    return true;
}

bool SearchViewController::searchDocumentOperation(const std::shared_ptr<plat::Dict>& search) {
    auto delegate = m_delegate.lock();
    // The list the hits are for is the one as the step starts.
    const uint64_t generation = ListGeneration();
    const auto before = Cursor(*search);
    search->remove(kSearchResultsKey);
    if (delegate) delegate->searchingFor(search);
    // A step that neither moved the engine's cursor nor ended the book (a
    // strategy that cannot search, no open book) ends the run: asking again
    // would give the same answer for ever.
    if (Cursor(*search) == before) search->set(kSearchIsEndKey, true);
    auto results = search->get(kSearchResultsKey).array();
    if (results && !results->empty()) {
        std::vector<std::shared_ptr<plat::Dict>> found;
        for (size_t i = 0; i < results->size(); ++i)
            if (auto result = results->at(i).dict()) found.push_back(std::move(result));
        AppendResults(generation, std::move(found));
    }
    return true;
}

void SearchViewController::done() {
    {
        plat::LockGuard hold(m_stepLock);
        m_lastStepAnswered = true;
    }
    if (auto delegate = m_delegate.lock()) delegate->searchloopDone();
    doSearching();
}

void SearchViewController::ResumeAfterEdit() {
    // Every step queued before this check has run or been dropped, and no
    // step runs beside it, so the dictionary is this pass's alone.
    bool dropped = false;
    bool answered = false;
    {
        plat::LockGuard hold(m_stepLock);
        answered = !m_lastStep || m_lastStepAnswered;
        dropped = !answered && m_lastStep->isCancelled();
    }
    if (answered) {
        // The last step's pass queued nothing: the run had ended, and the
        // emptied list stays as the edit left it.
        m_statusAfterEdit.store(false);
        return;
    }
    // A step queued after the edit carries the run on by itself.
    if (!dropped || !m_bContinueSearch.load()) return;
    doSearching();
}

uint64_t SearchViewController::ListGeneration() const {
    plat::LockGuard hold(m_resultsLock);
    return m_generation;
}

void SearchViewController::AppendResults(uint64_t generation, std::vector<std::shared_ptr<plat::Dict>> found) {
    plat::LockGuard hold(m_resultsLock);
    if (generation != m_generation) return;  // hits of a list since reset
    m_results.insert(m_results.end(), std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
}

void SearchViewController::ResetResults() {
    {
        plat::LockGuard hold(m_resultsLock);
        ++m_generation;
        m_results.clear();
    }
    ForgetShownRows();
}

void SearchViewController::EmptyResults() {
    {
        plat::LockGuard hold(m_resultsLock);
        m_results.clear();
    }
    ForgetShownRows();
}

void SearchViewController::ForgetShownRows() {
    PLAT_ASSERT_MAIN();
    m_rowHeights.clear();
    m_rowsStale = true;
}

std::vector<std::shared_ptr<plat::Dict>> SearchViewController::results() const {
    plat::LockGuard hold(m_resultsLock);
    return m_results;
}

size_t SearchViewController::resultCount() const {
    plat::LockGuard hold(m_resultsLock);
    return m_results.size();
}

std::shared_ptr<plat::Dict> SearchViewController::ResultAt(size_t index) const {
    plat::LockGuard hold(m_resultsLock);
    return index < m_results.size() ? m_results[index] : nullptr;
}

void SearchViewController::PostReload() {
    plat::MainLoop::main().post([self = Self()] {
        if (auto screen = self.lock()) screen->ShowNewRows();
    });
}

void SearchViewController::ShowNewRows() {
    PLAT_ASSERT_MAIN();
    const size_t count = resultCount();
    const int64_t status = m_bHasSearched.load() ? 1 : 0;
    // Anything but hits added behind those shown, under the status row the
    // table has, is a reload.
    if (!m_tableView || m_rowsStale || count < m_shownCount || m_tableView->numberOfSections() != 1 ||
        m_tableView->numberOfRowsInSection(0) != static_cast<int64_t>(m_shownCount) + status)
        return reloadData();
    std::vector<plat::IndexPath> added;
    added.reserve(count - m_shownCount);
    for (size_t row = m_shownCount; row < count; ++row) added.push_back(plat::IndexPath{0, static_cast<int64_t>(row)});
    m_shownCount = count;
    if (!added.empty()) m_tableView->insertRowsAtIndexPaths(added);
    // The status row says how the run stands and sits below the hits.
    if (status) m_tableView->reloadRowsAtIndexPaths({plat::IndexPath{0, static_cast<int64_t>(count)}});
}

void SearchViewController::PostSettled() {
    plat::MainLoop::main().post([self = Self(), epoch = m_epoch.load()] {
        auto screen = self.lock();
        if (!screen || epoch != screen->m_epoch.load()) return;
        screen->m_runActive = false;
        screen->reloadData();
        if (screen->m_settledHandler) screen->m_settledHandler();
    });
}

void SearchViewController::doSearchingMore() {
    PLAT_ASSERT_MAIN();
    // The dictionary is the running step's until it returns.
    m_bContinueSearch.store(false);
    WaitForStep(false);
    m_bNeedReloadTable.store(true);
    m_bContinueSearch.store(true);
    m_searchParam->set(kSearchMinCountKey, m_searchParam->get(kSearchMinCountKey).toInt(1) + 1);
    m_epoch.fetch_add(1);
    m_runActive = true;
    reloadData();
    doSearching();
}

void SearchViewController::pauseSearching() {
    PLAT_ASSERT_MAIN();
    m_bContinueSearch.store(false);
    m_searchQueue->cancelAll();
    m_bIsSearching.store(false);
    m_epoch.fetch_add(1);
    m_runActive = false;
    reloadData();
}

void SearchViewController::stopSearching() {
    PLAT_ASSERT_MAIN();
    m_bContinueSearch.store(false);
    WaitForStep(false);
    if (m_tableView) {
        m_tableView->setBackgroundColor(plat::Color::clear());
        m_tableView->setBackgroundView(nullptr);
    }
    initSearchingPara();
    m_epoch.fetch_add(1);
    m_runActive = false;
    plat::MainLoop::main().post([self = Self()] {
        if (auto screen = self.lock()) screen->hideBackgroundView();
    });
}

void SearchViewController::cancelSearch() {
    PLAT_ASSERT_MAIN();
    m_bHasSearched.store(false);
    m_bIsSearching.store(false);
    if (auto delegate = m_delegate.lock()) delegate->clickCancelSearhingbutton();
    reloadData();
    dismissViewControllerAnimatedCompletion(true, nullptr);
}

void SearchViewController::clearSearchResult() {
    PLAT_ASSERT_MAIN();
    // The hits of a step still running are not listed again.
    ResetResults();
    reloadData();
}

double SearchViewController::getHeight() const {
    const float rows = static_cast<float>(resultCount()) + (m_bHasSearched.load() ? 1.0f : 0.0f);
    return static_cast<double>(rows * 100.0f + 44.0f);
}

void SearchViewController::searchBarCancelButtonClicked() {
    PLAT_ASSERT_MAIN();
    if (m_tableView) m_tableView->setBackgroundView(nullptr);
    m_bContinueSearch.store(false);
    m_searchQueue->cancelAll();
    // The hits of a step still running are dropped, not listed again.
    ResetResults();
    m_nResultCount.store(0);
    m_statusAfterEdit.store(false);
    m_bHasSearched.store(false);
    m_bIsSearching.store(false);
    m_epoch.fetch_add(1);
    m_runActive = false;
    reloadData();
}

void SearchViewController::searchBarTextDidChange(const std::string& text) {
    PLAT_ASSERT_MAIN();
    if (text.empty()) {
        m_bContinueSearch.store(false);
        m_bIsSearching.store(false);
        m_epoch.fetch_add(1);
        m_runActive = false;
        reloadData();
        return;
    }
    auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
    if (text.find_first_not_of(" \t\n\r\v\f") == std::string::npos) return;
    if (!isSpace(text.front()) && !isSpace(text.back())) return;
    // Leading or trailing white space: queued steps go and the list is
    // emptied; a running run goes on refilling it, the running step's hits
    // included, and shows its status row again from its next pass.
    m_searchQueue->cancelAll();
    EmptyResults();
    m_bHasSearched.store(false);
    m_bIsSearching.store(false);
    reloadData();
    if (!m_bContinueSearch.load()) return;
    // The step dropped may have been queued by a step that has returned, and
    // then nothing queues the next one; main may not look at the dictionary
    // to find out, as a step may be writing it. A check queued behind the
    // dropped steps finds out on the queue's thread and goes on if need be.
    m_statusAfterEdit.store(true);
    m_searchQueue->add(plat::InvocationOperation::make([this] { ResumeAfterEdit(); }));
}

void SearchViewController::viewWillAppear(bool animated) {
    plat::ViewController::viewWillAppear(animated);
    m_bNeedReloadTable.store(true);
    auto bar = searchBar();
    if (resultCount() > 0)
        bar->resignFirstResponder();
    else
        bar->becomeFirstResponder();
    reloadData();
}

void SearchViewController::viewWillDisappear(bool animated) {
    plat::ViewController::viewWillDisappear(animated);
    m_bContinueSearch.store(false);
    m_searchQueue->cancelAll();
    m_bIsSearching.store(false);
    m_epoch.fetch_add(1);
    m_runActive = false;
    reloadData();
}

void SearchViewController::willRotateToInterfaceOrientationDuration(plat::InterfaceOrientation orientation,
                                                                     double) {
    if (m_docType != 3) {
        pauseSearching();
        return;
    }
    if (orientation == interfaceOrientation()) return;
    stopSearching();
    if (auto delegate = m_delegate.lock()) delegate->rotateSearching(static_cast<int64_t>(orientation));
}

void SearchViewController::scrollViewDidScroll() {
    if (resultCount() > 0) searchBar()->resignFirstResponder();
}

void SearchViewController::selectResultAtIndex(size_t index) {
    PLAT_ASSERT_MAIN();
    auto result = ResultAt(index);
    if (!result) return;
    m_bContinueSearch.store(false);
    pauseSearching();
    if (auto delegate = m_delegate.lock()) delegate->didSelectResult(result);
    dismissViewControllerAnimatedCompletion(true, nullptr);
    plat::NotificationCenter::defaultCenter().post(kReadingViewOrientationChangeNotification);
}

void SearchViewController::backToRead() {
    PLAT_ASSERT_MAIN();
    if (isViewLoaded()) view()->removeFromSuperview();
    if (auto delegate = m_delegate.lock()) delegate->backToRead();
}

void SearchViewController::backToPrevious() {
    PLAT_ASSERT_MAIN();
    dismissViewControllerAnimatedCompletion(true, nullptr);
    // The screen is kept until the return has been told.
    auto self = std::static_pointer_cast<SearchViewController>(shared_from_this());
    plat::MainLoop::main().performAfter(self, plat::PerformKey{"backToRead"}, plat::Seconds(kBackToReadDelay),
                                        [this] { backToRead(); });
}

bool SearchViewController::pressKey(const plat::RawEvent& key) {
    if (key.key != "Escape") return plat::ViewController::pressKey(key);
    backToPrevious();
    return true;
}

bool SearchViewController::StatusSearching() const { return m_bIsSearching.load() || m_runActive; }

std::string SearchViewController::statusText() const { return StatusText(resultCount()); }

std::string SearchViewController::StatusText(size_t count) const {
    if (!m_bHasSearched.load()) return std::string();
    auto text = [](std::string_view key) { return plat::str::toUtf8(LocalizedSearchString(key)); };
    if (StatusSearching()) return text("STRING_SEARCHING");
    const std::string counted = text("STRING_SEARCH_COUNT") + Decimal(count) + text("STRING_SEARCH_COUNT_END");
    if (m_bHasMore.load()) return counted + ", " + text("STRING_SEARCH_FOR_MORE");
    return text("STRING_SEARCH_FINISH") + ", " + counted;
}

void SearchViewController::reloadData() {
    PLAT_ASSERT_MAIN();
    // The rows until the next reload: steps that append meanwhile show then.
    m_shownCount = resultCount();
    m_rowsStale = false;
    if (m_tableView) m_tableView->reloadData();
}

int64_t SearchViewController::numberOfSectionsInTableView(plat::TableView*) const { return 1; }

int64_t SearchViewController::tableViewNumberOfRowsInSection(plat::TableView*, int64_t) const {
    return static_cast<int64_t>(m_shownCount) + (m_bHasSearched.load() ? 1 : 0);
}

double SearchViewController::tableViewHeightForRowAtIndexPath(plat::TableView*, plat::IndexPath path) const {
    if (path.row < 0 || static_cast<size_t>(path.row) >= m_shownCount) return kPlainRowHeight;
    // A row's context is laid out once: the list only grows until it is
    // emptied, and every reload asks every row again.
    const auto row = static_cast<size_t>(path.row);
    if (row < m_rowHeights.size() && m_rowHeights[row] >= 0) return m_rowHeights[row];
    const auto result = ResultAt(row);
    double height = kPlainRowHeight;
    if (result && result->has(kResultContentTextKey)) {
        plat::TextLayout text(result->get(kResultContentTextKey).toStr(), plat::Font::boldSystemFontOfSize(14));
        text.setWidth(kResultTextWidth);
        text.setLineBreakMode(plat::LineBreakMode::WordWrap);
        height = kResultRowPadding + text.size().height;
    }
    if (m_rowHeights.size() <= row) m_rowHeights.resize(std::max(row + 1, m_shownCount), -1);
    m_rowHeights[row] = height;
    return height;
}

std::shared_ptr<plat::TableViewCell> SearchViewController::tableViewCellForRowAtIndexPath(plat::TableView* table,
                                                                                          plat::IndexPath path) {
    // A list that is not live shows blank rows.
    if (!m_bNeedReloadTable.load())
        return std::make_shared<plat::TableViewCell>(plat::TableViewCellStyle::Default, std::string());
    const bool hasResults = m_shownCount > 0;
    auto place = [](PublicSettingsCell& cell, int32_t position) {
        cell.backgroundCellView()->setPosition(position);
        cell.selectedBackgroundCellView()->setPosition(position);
        cell.backgroundCellView()->setNeedsDisplay();
        cell.setBackgroundColor(plat::Color::clear());
    };
    const auto shown = path.row >= 0 && static_cast<size_t>(path.row) < m_shownCount
                           ? ResultAt(static_cast<size_t>(path.row))
                           : nullptr;
    if (shown) {
        auto cell = std::dynamic_pointer_cast<SearchViewCell>(
            table->dequeueReusableCellWithIdentifier(SearchViewCell::kReuseIdentifier));
        if (!cell) {
            cell = std::make_shared<SearchViewCell>(plat::TableViewCellStyle::Default, SearchViewCell::kReuseIdentifier);
            cell->setSelectionStyle(plat::TableViewCellSelectionStyle::None);
        }
        const plat::Dict& result = *shown;
        const SearchRowTexts texts = SearchResultRowTexts(result, m_docType);
        const plat::Range match{static_cast<int32_t>(result.get(kResultMatchBeginKey).toInt(0)),
                                static_cast<int32_t>(result.get(kResultMatchLengthKey).toInt(0))};
        cell->setStr(result.get(kResultContentTextKey).toStr(), match, 220);
        cell->positionLabel()->setText(plat::str::fromUtf8(texts.position));
        cell->pageLabel()->setText(plat::str::fromUtf8(texts.page));
        place(*cell, path.row == 0 ? 1 : 3);
        return cell;
    }
    if (StatusSearching()) {
        auto cell = std::dynamic_pointer_cast<SearchingCell>(
            table->dequeueReusableCellWithIdentifier(SearchingCell::kReuseIdentifier));
        if (!cell) {
            cell = std::make_shared<SearchingCell>(plat::TableViewCellStyle::Default, SearchingCell::kReuseIdentifier);
            cell->setSelectionStyle(plat::TableViewCellSelectionStyle::None);
        }
        cell->textLabel()->setTextAlignment(plat::TextAlignment::Left);
        cell->textLabel()->setText(LocalizedSearchString("STRING_SEARCHING"));
        place(*cell, hasResults ? 2 : 0);
        return cell;
    }
    auto cell = std::dynamic_pointer_cast<PublicSettingsCell>(
        table->dequeueReusableCellWithIdentifier(kSearchResultCellIdentifier));
    if (!cell) {
        cell = std::make_shared<PublicSettingsCell>(plat::TableViewCellStyle::Default, kSearchResultCellIdentifier);
        cell->setSelectionStyle(plat::TableViewCellSelectionStyle::None);
    }
    place(*cell, hasResults ? 2 : 0);
    cell->textLabel()->setTextAlignment(plat::TextAlignment::Center);
    cell->textLabel()->setNumberOfLines(0);
    cell->textLabel()->setText(plat::str::fromUtf8(StatusText(m_shownCount)));
    return cell;
}

void SearchViewController::tableViewDidSelectRowAtIndexPath(plat::TableView* table, plat::IndexPath path) {
    PLAT_ASSERT_MAIN();
    // No row stays marked: the rows have no selected look.
    if (table) table->deselectRowAtIndexPathAnimated(path, false);
    if (path.row < 0) return;
    if (static_cast<size_t>(path.row) < m_shownCount) {
        selectResultAtIndex(static_cast<size_t>(path.row));
        return;
    }
    if (m_bHasMore.load()) doSearchingMore();
}

}  // namespace app::search
