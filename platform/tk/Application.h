// The toolkit's application and the platform delegate that runs it.
//
// An `Application` is the shared logic's root object: it has a main page,
// which becomes the root of its navigation, and gets three notices: start
// (once, when launching has finished), sleep (the application leaves the
// foreground or ends) and resume (it becomes active). A program derives its
// application from it and overrides the notices it needs.
//
// `ApplicationDelegate` is the platform end: `Init` prepares the toolkit,
// `LoadApplication` hands it the application, and the platform's launch and
// life-cycle events become the notices:
//   launch finished  -> the main page's navigation in the key window, start
//   became active    -> resume
//   entered background, will terminate -> sleep
//   will enter foreground -> resume
// A delegate that overrides an event without calling this one's handler
// gives no notice for it.
//
// Main thread only.
#pragma once

#include <functional>
#include <memory>

#include "core/Runtime.h"
#include "core/Value.h"
#include "ui/Controls.h"

namespace plat {
class Window;
}

namespace plat::tk {

class Page;
class Navigation;

class Application : public Object {
public:
    Application();
    ~Application() override;

    // The application loaded into the toolkit, none before.
    static std::shared_ptr<Application> Current();

    std::shared_ptr<Page> MainPage() const { return m_mainPage; }
    // Makes `page` the main page: the root of a new navigation, shown in the
    // key window once the application is loaded and launched.
    void SetMainPage(std::shared_ptr<Page> page);
    // The main page's navigation; none without a main page.
    std::shared_ptr<Navigation> navigation() const { return m_navigation; }

    void SendStart();
    void SendSleep();
    void SendResume();

protected:
    virtual void OnStart() {}
    virtual void OnSleep() {}
    virtual void OnResume() {}

private:
    friend class ApplicationDelegate;
    void show();
    std::shared_ptr<Page> m_mainPage;
    std::shared_ptr<Navigation> m_navigation;
    bool m_launched = false;
};

// Runs `work` on the main thread after the work posted before it; any thread.
void BeginInvokeOnMainThread(std::function<void()> work);

// The name of the platform the program runs on (the device profile's).
std::string RuntimePlatform();

class ApplicationDelegate : public plat::ApplicationDelegate {
public:
    ApplicationDelegate();
    ~ApplicationDelegate() override;

    // Prepares the toolkit (once per process; again after a reset).
    static void Init();
    // Makes `application` the current application, to be shown at launch.
    void LoadApplication(std::shared_ptr<Application> application);
    std::shared_ptr<Application> application() const { return m_application; }
    // The window the application shows in: the key window, or one made of
    // the screen's size and made key.
    std::shared_ptr<Window> window();

    // Shows the main page and sends the start notice; answers true when an
    // application is loaded.
    virtual bool applicationDidFinishLaunchingWithOptions(const Dict& options);
    void applicationDidBecomeActive() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
    void applicationWillTerminate() override;

private:
    std::shared_ptr<Application> m_application;
    std::shared_ptr<Window> m_window;
};

}  // namespace plat::tk
