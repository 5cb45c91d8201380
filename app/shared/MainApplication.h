// The root object of the shared logic: the toolkit's application, whose
// main page is the launch page.
//
// The platform makes it once launching has finished, with one text of its
// own and the work to do when the application first starts (the reading
// font's copy and the scan of Documents); the start notice runs that work
// the first time only. Sleep and resume do nothing here.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "shared/DataRecords.h"
#include "tk/Application.h"

namespace app {

class LaunchPage;

class MainApplication : public plat::tk::Application {
public:
    using StartWork = std::function<void()>;

    explicit MainApplication(std::string startupText, StartWork firstStart = {});
    ~MainApplication() override;

    const std::string& StartupText() const { return m_startupText; }
    std::shared_ptr<LaunchPage> Launch() const;

protected:
    void OnStart() override;
    void OnSleep() override {}
    void OnResume() override {}

private:
    void InitializeComponent() {}

    std::string m_startupText = DefaultText;
    StartWork m_firstStart;
};

}  // namespace app
