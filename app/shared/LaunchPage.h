// The launch page: the root of the application's navigation, showing the
// library's web page in its one element.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "tk/Page.h"

namespace app {

class WebViewer;

class LaunchPage : public plat::tk::Page {
public:
    // The library's page in the application bundle.
    static constexpr std::string_view kLibraryAddress = "lectra-app:///Web/library.html";
    // The name of the page's one element.
    static constexpr std::string_view kViewerName = "libraryViewer";

    LaunchPage();

    std::shared_ptr<WebViewer> Viewer() const { return m_viewer; }

private:
    void InitializeComponent();

    std::shared_ptr<WebViewer> m_viewer;
};

}  // namespace app
