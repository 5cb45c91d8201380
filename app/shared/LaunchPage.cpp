#include "shared/LaunchPage.h"

#include "shared/WebViewer.h"
#include "ui/View.h"

namespace app {

LaunchPage::LaunchPage() { InitializeComponent(); }

void LaunchPage::InitializeComponent() {
    const std::string name(kViewerName);
    auto viewer = std::make_shared<WebViewer>();
    viewer->SetPageAddress(std::string(kLibraryAddress));
    Add(name, std::move(viewer), view()->bounds());
    m_viewer = FindByName<WebViewer>(name);
}

}  // namespace app
