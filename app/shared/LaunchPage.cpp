#include "shared/LaunchPage.h"

#include <coroutine>
#include <exception>
#include <utility>

#include "shared/HomePage.h"
#include "shared/LibraryNotices.h"
#include "shared/LibraryService.h"
#include "shared/WebViewer.h"
#include "tk/Application.h"
#include "tk/MessageCentre.h"
#include "ui/View.h"

namespace app {

namespace {

// The open's code while the request has not run to its end.
constexpr int32_t kOpenNotDone = 5;

// What one open request carries from the caller to its main-thread step.
struct OpenRequest {
    std::shared_ptr<HomePage> page;
    std::string path;
    std::string option;
    std::shared_ptr<LaunchPage> launchPage;
    int32_t result = kOpenNotDone;
};

// Resumes the awaiting coroutine on the main thread, after the work posted
// before it, even when it awaits there already.
struct OnMainThreadLater {
    bool await_ready() const { return false; }
    void await_suspend(std::coroutine_handle<> handle) const {
        plat::tk::BeginInvokeOnMainThread([handle] { handle.resume(); });
    }
    void await_resume() const {}
};

// Pushes `page` onto `below`'s navigation with the default animation; false
// when there is no navigation or the push fails.
plat::Task<bool> PushAbove(std::shared_ptr<LaunchPage> below, std::shared_ptr<HomePage> page) {
    auto navigation = below->navigation();
    if (!navigation) co_return false;
    auto push = navigation->PushAsync(std::move(page), true);
    try {
        co_await push;
    } catch (const std::exception&) {
        co_return false;
    }
    co_return true;
}

}  // namespace

LaunchPage::LaunchPage() {
    InitializeComponent();
    // The library's notices: a refresh reloads the library and answers the
    // page the list; a progress notice goes to the page as it is.
    plat::tk::MessageCentre::Subscribe<LibraryNoticeSender>(this, RefreshMessage(), [](LibraryNoticeSender&) {
        plat::detach(LibraryService::Instance()->RefreshLibraryAsync());
    });
    plat::tk::MessageCentre::Subscribe<LibraryNoticeSender, ScriptCall>(
        this, ProgressNoticeMessage,
        [](LibraryNoticeSender&, const ScriptCall& notice) { ScriptReplyChannel::Instance()->Raise(notice); });
}

LaunchPage::~LaunchPage() {
    plat::tk::MessageCentre::Unsubscribe<LibraryNoticeSender>(this, RefreshMessage());
    plat::tk::MessageCentre::Unsubscribe<LibraryNoticeSender, ScriptCall>(this, ProgressNoticeMessage);
}

void LaunchPage::InitializeComponent() {
    const std::string name(kViewerName);
    auto viewer = std::make_shared<WebViewer>();
    viewer->SetPageAddress(std::string(kLibraryAddress));
    Add(name, std::move(viewer), view()->bounds());
    m_viewer = FindByName<WebViewer>(name);
}

plat::Task<int32_t> LaunchPage::OpenInHomePageAsync(std::string path, std::string option) {
    auto request = std::make_shared<OpenRequest>();
    request->launchPage = std::static_pointer_cast<LaunchPage>(shared_from_this());
    request->path = std::move(path);
    request->option = std::move(option);
    // Pages and their views belong to the main thread: the home page is made
    // there, in the step the caller's call queues.
    OnMainThreadLater later;
    co_await later;
    request->page = std::make_shared<HomePage>();
    auto push = PushAbove(request->launchPage, request->page);
    bool pushed = co_await std::move(push);
    if (pushed) request->result = request->page->OpenBook(request->path, request->option);
    co_return request->result;
}

plat::Task<void> LaunchPage::OnOpenHome(plat::Control*) {
    auto self = std::static_pointer_cast<LaunchPage>(shared_from_this());
    auto push = PushAbove(self, std::make_shared<HomePage>());
    co_await std::move(push);
}

plat::Task<void> LaunchPage::OpenAsync(std::string fullPath, std::string option) {
    auto open = OpenInHomePageAsync(std::move(fullPath), std::move(option));
    co_await std::move(open);
}

}  // namespace app
