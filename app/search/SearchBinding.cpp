// The application layer's binding of the search screen.
#include "search/SearchBinding.h"

#include <stdexcept>

namespace Search {

namespace {

// Builds texts such as "SearchViewController.setSearchStr: text is required". Being noreturn, it
// lets the two checks below use their argument right after the test.
[[noreturn]] void MissingSearchArgument(const char* member, const char* parameter) {
    throw std::invalid_argument(std::string(member) + ": " + parameter + " is required");
}

// Hands back the very reference it was given, so a check can stand inside an initializer or a
// call's argument list. The result lives only as long as the caller's argument.
template <class Pointer>
const Pointer& RequiredObject(const Pointer& object, const char* member, const char* parameter) {
    if (!object) MissingSearchArgument(member, parameter);
    return object;
}

// Only an absent text throws; an empty one is present and passes. The reference points into the
// optional, which must outlive its use.
const std::string& RequiredText(const OptText& text, const char* member, const char* parameter) {
    if (!text) MissingSearchArgument(member, parameter);
    return *text;
}

}  // namespace

// ---- SearchTextDelegateProxy ------------------------------------------------------------------------

SearchTextDelegateProxy::SearchTextDelegateProxy(const std::shared_ptr<SearchTextDelegate>& native, bool owns)
    : m_owned(owns ? RequiredObject(native, "SearchTextDelegateProxy", "native") : nullptr),
      m_native(RequiredObject(native, "SearchTextDelegateProxy", "native")) {}

// Locking gives the caller a strong reference. Each forwarder below holds it in target until its
// call returns, so a delegate released meanwhile, perhaps on another thread, stays alive to the
// end of that message. For an owning proxy the lock succeeds as long as the proxy lives.
std::shared_ptr<SearchTextDelegate> SearchTextDelegateProxy::native() const { return m_native.lock(); }

void SearchTextDelegateProxy::stopSearch() {
    if (auto target = native()) target->stopSearch();
}

void SearchTextDelegateProxy::beginSearch() {
    if (auto target = native()) target->beginSearch();
}

// The dictionary is checked before the target is looked up, so a null one throws even when the
// delegate has already gone.
void SearchTextDelegateProxy::didSelectResult(const std::shared_ptr<plat::Dict>& result) {
    RequiredObject(result, "SearchTextDelegateProxy.didSelectResult", "result");
    if (auto target = native()) target->didSelectResult(result);
}

void SearchTextDelegateProxy::searchingFor(const std::shared_ptr<plat::Dict>& search) {
    RequiredObject(search, "SearchTextDelegateProxy.searchingFor", "search");
    if (auto target = native()) target->searchingFor(search);
}

void SearchTextDelegateProxy::searchDoneWithHeight(double height) {
    if (auto target = native()) target->searchDoneWithHeight(height);
}

void SearchTextDelegateProxy::willSearch() {
    if (auto target = native()) target->willSearch();
}

void SearchTextDelegateProxy::searchloopDone() {
    if (auto target = native()) target->searchloopDone();
}

void SearchTextDelegateProxy::rotateSearching(int64_t orientation) {
    if (auto target = native()) target->rotateSearching(orientation);
}

void SearchTextDelegateProxy::clickCancelSearhingbutton() {
    if (auto target = native()) target->clickCancelSearhingbutton();
}

// This override is needed although the base class has an empty one: without it the message would
// end in the proxy and not reach the delegate.
void SearchTextDelegateProxy::backToRead() {
    if (auto target = native()) target->backToRead();
}

// ---- PublicSettingsCell -----------------------------------------------------------------------------

PublicSettingsCell::PublicSettingsCell()
    : app::search::PublicSettingsCell(plat::TableViewCellStyle::Default, std::string()) {}

// The identifier is checked while the base's argument is made, so a missing
// one throws before any part of the cell is built.
PublicSettingsCell::PublicSettingsCell(plat::TableViewCellStyle style, const OptText& reuseIdentifier)
    : app::search::PublicSettingsCell(style, RequiredText(reuseIdentifier, "PublicSettingsCell", "reuseIdentifier")) {}

// ---- UACellBackgroundView ---------------------------------------------------------------------------

UACellBackgroundView::UACellBackgroundView() : m_native(std::make_shared<app::search::UACellBackgroundView>()) {}

// The object is shared, not copied: a position set here shows in any cell that uses the same
// background.
UACellBackgroundView::UACellBackgroundView(std::shared_ptr<app::search::UACellBackgroundView> native)
    : m_native(RequiredObject(native, "UACellBackgroundView", "native")) {}

// ---- SettingUtilities -------------------------------------------------------------------------------

SettingUtilities SettingUtilities::sharedInstance() {
    return SettingUtilities(app::search::SettingUtilities::sharedInstance());
}

// The check comes before the conversion from UTF-8 to the platform's string, so a missing title
// makes no button.
std::shared_ptr<plat::Button> SettingUtilities::getButtonWithTitle(const OptText& title) const {
    const std::string& text = RequiredText(title, "SettingUtilities.getButtonWithTitle", "title");
    return m_native->getButtonWithTitle(plat::Value::fromUtf8(text).toStr());
}

// ---- SearchViewController ---------------------------------------------------------------------------

SearchViewController::SearchViewController() : m_native(std::make_shared<app::search::SearchViewController>()) {}

// Several binding objects may share one screen, yet each keeps its own m_keptDelegate. A delegate
// set through one is found by the others when they read delegate().
SearchViewController::SearchViewController(std::shared_ptr<app::search::SearchViewController> native)
    : m_native(RequiredObject(native, "SearchViewController", "native")) {}

void SearchViewController::searchTextWithStr(const OptText& query) {
    m_native->searchTextWithStr(RequiredText(query, "SearchViewController.searchTextWithStr", "query"));
}

void SearchViewController::selectionSearchClicked(const OptText& selectedText) {
    m_native->selectionSearchClicked(
        RequiredText(selectedText, "SearchViewController.selectionSearchClicked", "selectedText"));
}

// The answer is the screen's own; a false result therefore differs from a missing dictionary,
// which throws.
bool SearchViewController::searchDocumentOperation(const std::shared_ptr<plat::Dict>& search) {
    return m_native->searchDocumentOperation(
        RequiredObject(search, "SearchViewController.searchDocumentOperation", "search"));
}

// The screen takes a plain pointer; the caller's shared pointer keeps the table alive during the
// call.
int64_t SearchViewController::tableViewNumberOfRowsInSection(const std::shared_ptr<plat::TableView>& tableView,
                                                             int64_t section) const {
    RequiredObject(tableView, "SearchViewController.tableViewNumberOfRowsInSection", "tableView");
    return m_native->tableViewNumberOfRowsInSection(tableView.get(), section);
}

std::shared_ptr<plat::TableViewCell> SearchViewController::tableViewCellForRowAtIndexPath(
    const std::shared_ptr<plat::TableView>& tableView, plat::IndexPath indexPath) {
    RequiredObject(tableView, "SearchViewController.tableViewCellForRowAtIndexPath", "tableView");
    return m_native->tableViewCellForRowAtIndexPath(tableView.get(), indexPath);
}

// Since null throws, this setter cannot be used to take a background away.
void SearchViewController::setBackgroundImageView(const std::shared_ptr<plat::View>& view) {
    m_native->setBackgroundImageView(RequiredObject(view, "SearchViewController.setBackgroundImageView", "view"));
}

void SearchViewController::setSearchStr(const OptText& text) {
    m_native->setSearchStr(RequiredText(text, "SearchViewController.setSearchStr", "text"));
}

// Reconciles the screen's delegate, which may have been changed on the screen directly, with the
// object kept here. While the delegate stays the same, repeated reads return the same object, so
// callers may compare pointers.
std::shared_ptr<plat::Object> SearchViewController::delegate() {
    std::shared_ptr<SearchTextDelegate> current = m_native->delegate();
    if (!current) {
        // An object that is no search delegate was set: the screen holds
        // none, the binding keeps it.
        if (m_keptDelegate && !dynamic_cast<SearchTextDelegate*>(m_keptDelegate.get())) return m_keptDelegate;
        // What is kept here is a search delegate the screen no longer has, or a proxy whose target
        // has gone, so it is let go.
        m_keptDelegate.reset();
        return nullptr;
    }
    // Both sides are compared as SearchTextDelegate pointers, because an object with two bases has
    // a different address for each. A null kept object casts to null and cannot match, as current
    // is set here.
    if (dynamic_cast<SearchTextDelegate*>(m_keptDelegate.get()) == current.get()) return m_keptDelegate;
    // Finds the proxy made by an earlier read; without this test each read would make another one.
    if (auto proxy = std::dynamic_pointer_cast<SearchTextDelegateProxy>(m_keptDelegate);
        proxy && proxy->native() == current)
        return m_keptDelegate;
    // A delegate set on the screen itself: an object of the application's
    // as it is, any other through a proxy that does not own it.
    if (auto object = std::dynamic_pointer_cast<plat::Object>(current)) m_keptDelegate = std::move(object);
    else m_keptDelegate = std::make_shared<SearchTextDelegateProxy>(current, false);
    return m_keptDelegate;
}

// The cast gives null for an object that is no search delegate, so the screen is cleared while the
// object is still kept for delegate() to return. The screen gets the new delegate before the
// assignment drops the old one, whose destructor may run there.
void SearchViewController::setDelegate(std::shared_ptr<plat::Object> delegate) {
    m_native->setDelegate(std::dynamic_pointer_cast<SearchTextDelegate>(delegate));
    m_keptDelegate = std::move(delegate);
}

// Goes through delegate(), so a delegate set on the screen that is no plat::Object comes back as
// its proxy, not as itself.
std::shared_ptr<SearchTextDelegate> SearchViewController::searchTextDelegate() {
    return std::dynamic_pointer_cast<SearchTextDelegate>(delegate());
}

// Null is accepted and clears both the screen's delegate and the kept one.
void SearchViewController::setSearchTextDelegate(std::shared_ptr<SearchTextDelegateBase> delegate) {
    setDelegate(std::move(delegate));
}

}  // namespace Search
