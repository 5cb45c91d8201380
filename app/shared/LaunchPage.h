// The launch page: the root of the application's navigation, showing the
// library's web page in its one element.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "tk/Element.h"
#include "tk/Page.h"

namespace app {

// The element that shows a web page by its address. It holds the address
// only: the page is drawn by the web view's renderer of the reading screen.
class LaunchViewer : public plat::tk::Element {
public:
    explicit LaunchViewer(std::string address) : m_address(std::move(address)) {}
    const std::string& Address() const { return m_address; }

private:
    std::string m_address;
};

class LaunchPage : public plat::tk::Page {
public:
    // The library's page in the application bundle.
    static constexpr std::string_view kLibraryAddress = "lectra-app:///Web/library.html";
    // The name of the page's one element.
    static constexpr std::string_view kViewerName = "libraryViewer";

    LaunchPage();

    std::shared_ptr<LaunchViewer> Viewer() const { return m_viewer; }

private:
    void InitializeComponent();

    std::shared_ptr<LaunchViewer> m_viewer;
};

}  // namespace app
