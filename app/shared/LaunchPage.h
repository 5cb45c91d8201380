// The launch page: the root of the application's navigation, showing the
// library's web page in its one element, and the page that presents books:
// each book opens in a fresh home page pushed above it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/Task.h"
#include "shared/PlatformServices.h"
#include "tk/Page.h"

namespace plat {
class Control;
}

namespace app {

class WebViewer;

class LaunchPage : public plat::tk::Page, public PresentingPage {
public:
    // The library's page in the application bundle.
    static constexpr std::string_view kLibraryAddress = "lectra-app:///Web/library.html";
    // The name of the page's one element.
    static constexpr std::string_view kViewerName = "libraryViewer";

    // Subscribes to the library's notices (LibraryNotices.h) until it goes.
    LaunchPage();
    ~LaunchPage() override;

    std::shared_ptr<WebViewer> Viewer() const { return m_viewer; }

    // Opens the book at `path` in a new home page: on the main thread, after
    // the work posted before, the page is pushed above this one and, once
    // the push has ended, opens the book with `option` (passed through
    // unchanged). The task completes with the open's code: the reading
    // screen's, 4 while its reading view has no open handler, or 5 when the
    // page could not be pushed. Any thread.
    plat::Task<int32_t> OpenInHomePageAsync(std::string path, std::string option);
    // Pushes a fresh, empty home page above this one; each call stacks one
    // more. The sender is ignored; a push that fails ends it quietly.
    plat::Task<void> OnOpenHome(plat::Control* sender);

    // The presenting page's open: completes when the home page has opened
    // the book, whatever its code.
    plat::Task<void> OpenAsync(std::string fullPath, std::string option) override;

private:
    void InitializeComponent();

    std::shared_ptr<WebViewer> m_viewer;
};

}  // namespace app
