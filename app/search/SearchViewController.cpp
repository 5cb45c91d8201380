// The search screen: its view, and a search run step by step on its queue.
#include "search/SearchViewController.h"

#include <charconv>
#include <system_error>
#include <utility>

#include "core/Device.h"
#include "core/Runtime.h"
#include "core/Text.h"

namespace app::search {

namespace {

constexpr double kSearchBarHeight = 44;
constexpr double kStatusHeight = 32;
constexpr double kBackButtonHeight = 44;
constexpr char kResultsWord[] = " results";
constexpr char kBackTitle[] = "Back";

plat::Color SearchBackground() { return plat::Color::rgba(249 / 255.0, 245 / 255.0, 240 / 255.0); }
plat::Color SearchText() { return plat::Color::rgba(122 / 255.0, 83 / 255.0, 45 / 255.0); }

}  // namespace

// One search: its dictionary, used by the queue's step only while it runs,
// and the flag that stops it between steps.
struct SearchViewController::SearchRun {
    std::shared_ptr<plat::Dict> search = plat::Dict::make();
    std::shared_ptr<SearchTextDelegate> delegate;
    std::atomic<bool> stopped{false};
};

// The search field's keys: search starts a search, cancel stops it.
class SearchViewController::BarDelegate final : public plat::SearchBarDelegate {
public:
    explicit BarDelegate(SearchViewController* screen) : m_screen(screen) {}
    void searchBarSearchButtonClicked(plat::SearchBar* bar) override {
        m_screen->searchTextWithStr(plat::str::toUtf8(bar->text()));
    }
    void searchBarCancelButtonClicked(plat::SearchBar*) override { m_screen->cancelSearching(); }

private:
    SearchViewController* m_screen;  // owns this delegate
};

SearchViewController::SearchViewController() : m_barDelegate(std::make_shared<BarDelegate>(this)) {}

SearchViewController::~SearchViewController() { StopRun(); }

void SearchViewController::loadView() {
    const plat::Rect screen = plat::Device::screenBounds();
    const double width = screen.size.width;
    auto root = std::make_shared<plat::View>(plat::Rect(0, 0, width, screen.size.height));
    root->setBackgroundColor(SearchBackground());
    root->setAutoresizingMask(plat::kFlexibleWidth | plat::kFlexibleHeight);

    m_searchBar = std::make_shared<plat::SearchBar>(plat::Rect(0, 0, width, kSearchBarHeight));
    m_searchBar->setShowsCancelButton(true);
    m_searchBar->setDelegate(m_barDelegate);
    m_searchBar->setAutoresizingMask(plat::kFlexibleWidth);
    root->addSubview(m_searchBar);

    m_statusLabel = std::make_shared<plat::Label>(plat::Rect(10, kSearchBarHeight, width - 20, kStatusHeight));
    m_statusLabel->setTextColor(SearchText());
    m_statusLabel->setFont(plat::Font::boldSystemFontOfSize(15));
    m_statusLabel->setBackgroundColor(plat::Color::clear());
    m_statusLabel->setAutoresizingMask(plat::kFlexibleWidth);
    root->addSubview(m_statusLabel);

    m_backButton = std::make_shared<plat::Button>(
        plat::Rect(0, screen.size.height - kBackButtonHeight, width, kBackButtonHeight), plat::ButtonType::Custom);
    m_backButton->setTitleForState(plat::str::fromUtf8(kBackTitle), plat::kControlStateNormal);
    m_backButton->setTitleColorForState(SearchText(), plat::kControlStateNormal);
    m_backButton->setAutoresizingMask(plat::kFlexibleWidth | plat::kFlexibleTopMargin);
    m_backButton->addTargetForControlEvents([this](plat::Control*) { backToReading(); },
                                            plat::kControlEventTouchUpInside);
    root->addSubview(m_backButton);
    setView(root);
    ShowStatus();
}

const std::shared_ptr<plat::SearchBar>& SearchViewController::searchBar() {
    if (!isViewLoaded()) view();
    return m_searchBar;
}

const std::shared_ptr<plat::Label>& SearchViewController::statusLabel() {
    if (!isViewLoaded()) view();
    return m_statusLabel;
}

void SearchViewController::prepareSearch() {
    auto root = view();
    const plat::Rect screen = plat::Device::screenBounds();
    root->setFrame(plat::Rect(0, 0, screen.size.width, screen.size.height));
    m_searchBar->setText(plat::str::fromUtf8(m_text));
    ShowStatus();
}

void SearchViewController::clearSearch() {
    StopRun();
    m_text.clear();
    m_results.clear();
    if (isViewLoaded()) {
        m_searchBar->setText(plat::Str());
        ShowStatus();
    }
}

void SearchViewController::searchTextWithStr(const std::string& text) {
    PLAT_ASSERT_MAIN();
    if (text.empty()) return;
    StopRun();
    m_text = text;
    m_results.clear();
    if (isViewLoaded()) m_searchBar->setText(plat::str::fromUtf8(text));
    auto delegate = m_delegate.lock();
    if (!delegate) {
        ShowStatus();
        return;
    }

    auto run = std::make_shared<SearchRun>();
    run->delegate = delegate;
    run->search->set(kSearchTitleKey, plat::Value::fromUtf8(text));
    run->search->set(kSearchMinCountKey, int64_t(1));
    run->search->set(kSearchIsEndKey, false);
    m_run = run;
    ShowStatus();
    delegate->willSearch();
    delegate->beginSearch();
    if (m_run != run) return;  // a delegate that stopped the search at once

    if (!m_queue) m_queue = std::make_unique<plat::OperationQueue>("SearchQueue", 1);
    std::weak_ptr<SearchViewController> self =
        std::static_pointer_cast<SearchViewController>(shared_from_this());
    m_queue->addBlock([run, self] {
        const size_t wanted = kResultsPerBatch * static_cast<size_t>(run->search->get(kSearchMinCountKey).toInt(1));
        size_t found = 0;
        while (!run->stopped.load()) {
            // A step that writes no result list cannot search further.
            run->search->remove(kSearchResultsKey);
            run->delegate->searchingFor(run->search);
            if (run->stopped.load()) break;
            auto results = run->search->get(kSearchResultsKey).array();
            const bool end = run->search->get(kSearchIsEndKey).toBool(false);
            if (results && !results->empty()) {
                std::vector<std::shared_ptr<plat::Dict>> batch;
                for (size_t i = 0; i < results->size(); ++i)
                    if (auto result = results->at(i).dict()) batch.push_back(result);
                found += batch.size();
                plat::MainLoop::main().post([self, run, batch = std::move(batch)]() mutable {
                    if (auto screen = self.lock()) screen->TakeResults(run, std::move(batch));
                });
            }
            if (!results || end || found > wanted) break;
        }
        plat::MainLoop::main().post([self, run] {
            if (auto screen = self.lock()) screen->FinishRun(run);
        });
    });
}

void SearchViewController::StopRun() {
    auto run = std::move(m_run);
    if (!run) return;
    run->stopped.store(true);
    // The engine may cut its step short; the wait is for the step to end.
    if (run->delegate) run->delegate->stopSearch();
    if (m_queue) {
        m_queue->cancelAll();
        m_queue->waitUntilAllFinished();
    }
}

void SearchViewController::TakeResults(const std::shared_ptr<SearchRun>& run,
                                       std::vector<std::shared_ptr<plat::Dict>> found) {
    if (run != m_run) return;  // the results of a search since stopped
    for (auto& result : found) m_results.push_back(std::move(result));
    ShowStatus();
}

void SearchViewController::FinishRun(const std::shared_ptr<SearchRun>& run) {
    if (run != m_run) return;
    m_run.reset();
    ShowStatus();
    if (auto delegate = m_delegate.lock()) {
        delegate->searchloopDone();
        delegate->searchDoneWithHeight(kResultRowHeight * static_cast<double>(m_results.size()));
    }
}

void SearchViewController::selectResultAtIndex(size_t index) {
    if (index >= m_results.size()) return;
    auto result = m_results[index];
    if (auto delegate = m_delegate.lock()) delegate->didSelectResult(result);
}

void SearchViewController::backToReading() {
    if (auto delegate = m_delegate.lock()) delegate->backToRead();
}

void SearchViewController::cancelSearching() {
    StopRun();
    ShowStatus();
    if (auto delegate = m_delegate.lock()) delegate->clickCancelSearhingbutton();
}

void SearchViewController::ShowStatus() {
    if (!m_statusLabel) return;
    if (m_text.empty()) {
        m_statusLabel->setText(plat::Str());
        return;
    }
    char count[24];
    auto [end, error] = std::to_chars(count, count + sizeof count, m_results.size());
    std::string text = error == std::errc() ? std::string(count, end) + kResultsWord : std::string();
    if (m_run) text += " …";
    m_statusLabel->setText(plat::str::fromUtf8(text));
}

}  // namespace app::search
