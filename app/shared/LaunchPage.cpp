#include "shared/LaunchPage.h"

#include "ui/View.h"

namespace app {

LaunchPage::LaunchPage() { InitializeComponent(); }

void LaunchPage::InitializeComponent() {
    const std::string name(kViewerName);
    Add(name, std::make_shared<LaunchViewer>(std::string(kLibraryAddress)), view()->bounds());
    m_viewer = FindByName<LaunchViewer>(name);
}

}  // namespace app
