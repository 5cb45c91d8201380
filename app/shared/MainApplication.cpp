#include "shared/MainApplication.h"

#include <utility>

#include "shared/LaunchPage.h"

namespace app {

MainApplication::MainApplication(std::string startupText, StartWork firstStart)
    : plat::tk::Application(), m_firstStart(std::move(firstStart)) {
    InitializeComponent();
    SetMainPage(std::make_shared<LaunchPage>());
    m_startupText = std::move(startupText);
}

MainApplication::~MainApplication() = default;

std::shared_ptr<LaunchPage> MainApplication::Launch() const {
    return std::dynamic_pointer_cast<LaunchPage>(MainPage());
}

void MainApplication::OnStart() {
    // Taken out first: the work runs once even when it starts again.
    StartWork work = std::exchange(m_firstStart, nullptr);
    if (work) work();
}

}  // namespace app
