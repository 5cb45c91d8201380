// The toolkit's application, its notices and the delegate that sends them.
#include "tk/Application.h"

#include <mutex>

#include "core/Assert.h"
#include "core/Device.h"
#include "core/Env.h"
#include "tk/Page.h"
#include "ui/View.h"

namespace plat::tk {

namespace {

std::shared_ptr<Application>& CurrentApplication() {
    static auto* current = new std::shared_ptr<Application>();  // lives for the process
    return *current;
}

// Makes a singleton reset drop the current application. Init and LoadApplication both call it, and
// the once flag keeps the entry from being added twice.
void RegisterReset() {
    static std::once_flag registered;
    std::call_once(registered, [] { SingletonRegistry::add("tk::Application", [] { CurrentApplication().reset(); }); });
}

}  // namespace

Application::Application() = default;

Application::~Application() = default;

std::shared_ptr<Application> Application::Current() { return CurrentApplication(); }

void Application::SetMainPage(std::shared_ptr<Page> page) {
    PLAT_ASSERT_MAIN();
    // Only a non-null page returns early. A null page goes on and clears both the page and the
    // navigation.
    if (page && page == m_mainPage) return;  // already the root of its navigation
    m_mainPage = page;
    m_navigation = page ? Navigation::create(page) : nullptr;
    // Before launch the page is only stored; applicationDidFinishLaunchingWithOptions shows it
    // later.
    if (m_launched) show();
}

// Does nothing without a key window. With a window but no main page, it clears the window's root
// controller.
void Application::show() {
    Window* window = plat::Application::sharedApplication().keyWindow();
    if (window) window->setRootViewController(m_navigation ? m_navigation->controller() : nullptr);
}

void Application::SendStart() {
    PLAT_ASSERT_MAIN();
    OnStart();
}

void Application::SendSleep() {
    PLAT_ASSERT_MAIN();
    OnSleep();
}

void Application::SendResume() {
    PLAT_ASSERT_MAIN();
    OnResume();
}

void BeginInvokeOnMainThread(std::function<void()> work) { MainLoop::main().post(std::move(work)); }

std::string RuntimePlatform() { return Device::profile().platformName; }

ApplicationDelegate::ApplicationDelegate() = default;

ApplicationDelegate::~ApplicationDelegate() = default;

void ApplicationDelegate::Init() {
    PLAT_ASSERT_MAIN();
    RegisterReset();
}

// Both the delegate and the toolkit hold the application, so after a reset Current() gives none
// while this delegate still has its own reference.
void ApplicationDelegate::LoadApplication(std::shared_ptr<Application> application) {
    PLAT_ASSERT_MAIN();
    RegisterReset();
    m_application = application;
    CurrentApplication() = std::move(application);
}

// Prefers whatever window is key now over its own. It makes a window only when there is no key
// window, and keeps it for later calls.
std::shared_ptr<Window> ApplicationDelegate::window() {
    if (Window* key = plat::Application::sharedApplication().keyWindow()) {
        return std::static_pointer_cast<Window>(key->shared_from_this());
    }
    if (!m_window) {
        m_window = std::make_shared<Window>(Device::screenBounds());
        m_window->setBackgroundColor(Color::whiteColor());
        plat::Application::sharedApplication().setKeyWindow(m_window);
    }
    return m_window;
}

bool ApplicationDelegate::applicationDidFinishLaunchingWithOptions(const Dict&) {
    PLAT_ASSERT_MAIN();
    // Leaves before window() is called, so a launch without an application creates no window.
    if (!m_application) return false;
    // The window has to be key before show(), which draws into the key window and looks for no
    // other.
    window()->makeKeyAndVisible();
    // Set before the start notice, so that an OnStart override calling SetMainPage sees its page
    // shown at once.
    m_application->m_launched = true;
    m_application->show();
    m_application->SendStart();
    return true;
}

// Sends the same notice as applicationWillEnterForeground, so OnResume can run twice in a row with
// no sleep between.
void ApplicationDelegate::applicationDidBecomeActive() {
    if (m_application) m_application->SendResume();
}

void ApplicationDelegate::applicationDidEnterBackground() {
    if (m_application) m_application->SendSleep();
}

void ApplicationDelegate::applicationWillEnterForeground() {
    if (m_application) m_application->SendResume();
}

// Sends sleep even if entering the background already did, so OnSleep can also run twice in a row.
void ApplicationDelegate::applicationWillTerminate() {
    if (m_application) m_application->SendSleep();
}

}  // namespace plat::tk
