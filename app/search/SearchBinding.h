// The search screen as the application layer drives it: thin objects over
// the search screen, its row background and its interface factory, each
// call going straight to the one object it holds; a base cell and a base
// delegate for the application to derive its own from.
//
// A required argument that is missing (a null object, a missing text)
// throws std::invalid_argument naming the parameter before anything is
// called, so the screen is left as it was. The screen holds its delegate
// weakly; the binding keeps the delegate last set alive for as long as the
// binding object lives or until another is set.
//
//     Search::SearchViewController screen;
//     auto delegate = std::make_shared<MyDelegate>();   // a SearchTextDelegateBase
//     screen.setDelegate(delegate);
//     screen.setDocType(type);
//     screen.initSearchView();                          // once
//     parent->presentViewControllerAnimatedCompletion(screen.native(), true, {});
//     screen.selectionSearchClicked("word");
//
// The appearance lookups of the views have no counterpart on this platform:
// its views take their looks from the code that makes them.
//
// Main thread only, as the screen is; the delegate hears searchingFor and
// some willSearch and searchloopDone calls on the screen's search queue.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/Runtime.h"
#include "core/Value.h"
#include "search/PublicSettingsCell.h"
#include "search/SearchTextDelegate.h"
#include "search/SearchViewController.h"
#include "search/SettingUtilities.h"
#include "search/UACellBackgroundView.h"
#include "ui/Controls.h"

namespace Search {

// An application text that may be missing.
using OptText = std::optional<std::string>;

// The screen's delegate protocol: nine messages required, backToRead
// doing nothing unless answered.
using SearchTextDelegate = app::search::SearchTextDelegate;

// The base of the application's search delegates: the nine messages the
// screen sends must all be answered, and backToRead does nothing unless a
// subclass answers it (the screen sends it without asking).
class SearchTextDelegateBase : public plat::Object, public SearchTextDelegate {
public:
    void stopSearch() override = 0;
    void beginSearch() override = 0;
    void didSelectResult(const std::shared_ptr<plat::Dict>& result) override = 0;
    void searchDoneWithHeight(double height) override = 0;
    void willSearch() override = 0;
    void searchloopDone() override = 0;
    void rotateSearching(int64_t orientation) override = 0;
    void clickCancelSearhingbutton() override = 0;
    void searchingFor(const std::shared_ptr<plat::Dict>& search) override = 0;
    void backToRead() override {}
};

// A delegate the application did not make, seen through the binding: each
// message goes to it. An owning proxy keeps it alive; a proxy that does not
// own it sends nothing once it is gone.
class SearchTextDelegateProxy final : public SearchTextDelegateBase {
public:
    SearchTextDelegateProxy(const std::shared_ptr<SearchTextDelegate>& native, bool owns);

    void stopSearch() override;
    void beginSearch() override;
    // The dictionaries are required.
    void didSelectResult(const std::shared_ptr<plat::Dict>& result) override;
    void searchingFor(const std::shared_ptr<plat::Dict>& search) override;
    void searchDoneWithHeight(double height) override;
    void willSearch() override;
    void searchloopDone() override;
    void rotateSearching(int64_t orientation) override;
    void clickCancelSearhingbutton() override;
    void backToRead() override;

    // The delegate, or none once a delegate not owned has gone.
    std::shared_ptr<SearchTextDelegate> native() const;

private:
    std::shared_ptr<SearchTextDelegate> m_owned;
    std::weak_ptr<SearchTextDelegate> m_native;
};

// The base cell of the application's settings-style lists. A class derived
// from it gets the cell's set-up (both row backgrounds, brown bold texts on
// a clear ground) by constructing this base, and the custom accessory
// pictures through setAccssoryView.
class PublicSettingsCell : public app::search::PublicSettingsCell {
public:
    // A cell of the default style without a reuse identifier.
    PublicSettingsCell();
    // The reuse identifier is required: a missing one throws before the cell
    // is built.
    PublicSettingsCell(plat::TableViewCellStyle style, const OptText& reuseIdentifier);
};

// A grouped row's background, made new or over one the application holds.
class UACellBackgroundView {
public:
    UACellBackgroundView();
    explicit UACellBackgroundView(std::shared_ptr<app::search::UACellBackgroundView> native);

    int32_t position() const { return m_native->position(); }
    void setPosition(int32_t position) { m_native->setPosition(position); }
    bool isSelectBackgroundView() const { return m_native->isSelectBackgroundView(); }
    void setIsSelectBackgroundView(bool selected) { m_native->setIsSelectBackgroundView(selected); }

    const std::shared_ptr<app::search::UACellBackgroundView>& native() const { return m_native; }

private:
    std::shared_ptr<app::search::UACellBackgroundView> m_native;
};

// The shared interface factory: backgrounds, navigation buttons and the
// title label, and the settings screens' lock flag. The process has one;
// every binding object over it reaches the same.
class SettingUtilities {
public:
    static SettingUtilities sharedInstance();

    bool isSettingViewLocked() const { return m_native->isSettingViewLocked(); }
    void setSettingViewStatus(bool locked) { m_native->setSettingViewStatus(locked); }

    std::shared_ptr<plat::View> getBackgroundImageView() const { return m_native->getBackgroundImageView(); }
    std::shared_ptr<plat::View> getCatalogBackgroundImageView() const {
        return m_native->getCatalogBackgroundImageView();
    }
    std::shared_ptr<plat::View> getColorWheelBackgroundImageView() const {
        return m_native->getColorWheelBackgroundImageView();
    }
    std::shared_ptr<plat::View> getGeneralSettingBackgroundImageView() const {
        return m_native->getGeneralSettingBackgroundImageView();
    }
    std::shared_ptr<plat::View> getBackgroundImageViewForiPhone(double height) const {
        return m_native->getBackgroundImageViewForiPhone(height);
    }
    std::shared_ptr<plat::View> getColorWheelBackgroundImageViewForiPhone(double height) const {
        return m_native->getColorWheelBackgroundImageViewForiPhone(height);
    }
    std::shared_ptr<plat::View> getCatalogBackgroundImageViewForiPhone(plat::Size size) const {
        return m_native->getCatalogBackgroundImageViewForiPhone(size);
    }
    std::shared_ptr<plat::Button> getSettingButton() const { return m_native->getSettingButton(); }
    std::shared_ptr<plat::Button> getSettingDoneButton() const { return m_native->getSettingDoneButton(); }
    // The title (UTF-8) is required.
    std::shared_ptr<plat::Button> getButtonWithTitle(const OptText& title) const;
    std::shared_ptr<plat::Label> getSettingTitleLabel() const { return m_native->getSettingTitleLabel(); }

    app::search::SettingUtilities& native() const { return *m_native; }

private:
    explicit SettingUtilities(app::search::SettingUtilities& native) : m_native(&native) {}
    app::search::SettingUtilities* m_native;
};

// The search screen. The order its owner keeps: construct, set the
// delegate, set docType, initSearchView once, show native(), and then,
// optionally, selectionSearchClicked with a text (or searchTextWithStr when
// searchStr was set to it before initSearchView).
class SearchViewController {
public:
    // A new screen.
    SearchViewController();
    // A binding object over a screen the application already holds.
    explicit SearchViewController(std::shared_ptr<app::search::SearchViewController> native);

    void initSearchView() { m_native->initSearchView(); }
    void initSearchingPara() { m_native->initSearchingPara(); }
    void clearSearchResult() { m_native->clearSearchResult(); }
    void doNewSearching() { m_native->doNewSearching(); }
    void doSearching() { m_native->doSearching(); }
    void doSearchingMore() { m_native->doSearchingMore(); }
    void pauseSearching() { m_native->pauseSearching(); }
    void stopSearching() { m_native->stopSearching(); }
    void returnShelfButtonClicked() { m_native->returnShelfButtonClicked(); }
    // The texts are required.
    void searchTextWithStr(const OptText& query);
    void selectionSearchClicked(const OptText& selectedText);
    bool searchDocument() { return m_native->searchDocument(); }
    // The dictionary is required.
    bool searchDocumentOperation(const std::shared_ptr<plat::Dict>& search);
    double getHeight() const { return m_native->getHeight(); }
    // The table is required.
    int64_t tableViewNumberOfRowsInSection(const std::shared_ptr<plat::TableView>& tableView, int64_t section) const;
    std::shared_ptr<plat::TableViewCell> tableViewCellForRowAtIndexPath(const std::shared_ptr<plat::TableView>& tableView,
                                                                       plat::IndexPath indexPath);

    bool bContinueSearch() const { return m_native->bContinueSearch(); }
    bool bHasMore() const { return m_native->bHasMore(); }
    bool bIsSearching() const { return m_native->bIsSearching(); }
    bool bNeedReloadTable() const { return m_native->bNeedReloadTable(); }
    void setBNeedReloadTable(bool live) { m_native->setBNeedReloadTable(live); }
    const std::shared_ptr<plat::View>& backgroundImageView() const { return m_native->backgroundImageView(); }
    // The view is required.
    void setBackgroundImageView(const std::shared_ptr<plat::View>& view);
    int32_t docType() const { return m_native->docType(); }
    void setDocType(int32_t type) { m_native->setDocType(type); }
    uint64_t nCurPosition() const { return m_native->nCurPosition(); }
    const std::shared_ptr<plat::SearchBar>& pzSearchBar() { return m_native->pzSearchBar(); }
    std::vector<std::shared_ptr<plat::Dict>> searchResults() const { return m_native->searchResults(); }
    const std::string& searchStr() const { return m_native->searchStr(); }
    // The text is required.
    void setSearchStr(const OptText& text);
    const std::shared_ptr<plat::TableView>& tableView() { return m_native->tableView(); }

    // The delegate as any object: the screen hears the one set when it is a
    // search delegate, and nothing otherwise. None clears the screen's
    // delegate and lets go of the one kept.
    std::shared_ptr<plat::Object> delegate();
    void setDelegate(std::shared_ptr<plat::Object> delegate);
    // The same delegate seen as a search delegate: none when the object set
    // is not one.
    std::shared_ptr<SearchTextDelegate> searchTextDelegate();
    void setSearchTextDelegate(std::shared_ptr<SearchTextDelegateBase> delegate);

    const std::shared_ptr<app::search::SearchViewController>& native() const { return m_native; }

private:
    std::shared_ptr<app::search::SearchViewController> m_native;
    // The delegate last set or read, kept alive for the screen.
    std::shared_ptr<plat::Object> m_keptDelegate;
};

}  // namespace Search
