// lectra [--home DIR] [--profile NAME] [--list]
//
// The application: fills the platform's environment, opens the sandbox,
// starts the reading SDK and launches: in a desktop window when a display
// answers, else headless. Every launch puts the reading font in place (the
// first time) and enters the books in Documents into the library. The
// program runs until its window closes, or headless until SIGTERM or
// SIGINT (which also close the window); then it ends as the application
// ends: the sleep notice, the catalogue taken back from the SDK, the SDK
// stopped. With --list the library is printed, one line a book, and the
// program ends without a window.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <iterator>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "EngineKits.h"
#include "core/Device.h"
#include "core/Env.h"
#include "core/Files.h"
#include "core/Runtime.h"
#include "core/Task.h"
#include "shared/CatalogueDatabase.h"
#include "shared/LibraryService.h"
#include "shell/AppDelegate.h"
#include "shell/BookDocument.h"
#include "shell/sdk/OrvelKitProxies.h"
#include "ui/Controls.h"
#include "ui/Shell.h"

namespace {

constexpr int kAppUsage = 64;
constexpr int kAppFailed = 3;
// How long one start-up step may take before the program gives up.
constexpr double kAppStepLimit = 300;

int AppUsage() {
    std::fprintf(stderr,
                 "usage: lectra [--home DIR] [--profile NAME] [--list]\n"
                 "  --home DIR      the data folder (else LECTRA_HOME, else the user's data folder)\n"
                 "  --profile NAME  the device: tablet, tablet-1366, phone-568, phone-667, phone-736, phone-812\n"
                 "  --list          enter the books in DIR/Documents into the library, print it and end\n"
                 "Without --list the application shows in a window when a display answers, else it runs\n"
                 "headless; it ends when the window closes or on SIGTERM or SIGINT.\n");
    return kAppUsage;
}

int AppFail(const std::string& message) {
    std::fprintf(stderr, "lectra: %s\n", message.c_str());
    return kAppFailed;
}

void AppLog(std::string_view message) { std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()), message.data()); }

// Runs the main loop until `task` is done; false when it did not end in
// time. Its failure is thrown by result().
template <class T>
bool AppAwait(const plat::Task<T>& task) {
    return plat::MainLoop::main().runUntil([&] { return task.isReady(); }, plat::Seconds(kAppStepLimit));
}

// One line a book: name, state, title, author and cover, separated by tabs
// (a tab or line break inside a text becomes a blank).
std::string AppBookLine(const app::FileInfo& row) {
    auto field = [](const app::OptText& text) {
        std::string value = text.value_or("");
        for (char& c : value)
            if (c == '\t' || c == '\n' || c == '\r') c = ' ';
        return value;
    };
    return field(row.BookName) + "\t" + std::to_string(row.State) + "\t" + field(row.InfoText1) + "\t" +
           field(row.InfoText2) + "\t" + field(row.CoverPath);
}

// SIGTERM and SIGINT end the program cleanly: the handler only notes the
// signal and wakes the main loop through a pipe, whose reader (on main)
// closes the window or ends the headless run.
int g_stopPipe[2] = {-1, -1};
volatile sig_atomic_t g_stopSignal = 0;

extern "C" void AppOnStopSignal(int signal) {
    g_stopSignal = signal;
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] ssize_t written = write(g_stopPipe[1], &byte, 1);
    errno = saved;
}

bool AppCatchStopSignals() {
    if (pipe2(g_stopPipe, O_CLOEXEC | O_NONBLOCK) != 0) return false;
    struct sigaction action = {};
    action.sa_handler = AppOnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    return sigaction(SIGTERM, &action, nullptr) == 0 && sigaction(SIGINT, &action, nullptr) == 0;
}

// Watches the pipe on the main loop; a signal closes the window (which ends
// the desktop run), is seen by the headless run, and stops the scan of
// Documents after the book it is entering, which the end waits for.
plat::WatchId AppWatchStopSignals(app::shell::AppDelegate& delegate) {
    return plat::MainLoop::main().watchFd(g_stopPipe[0], plat::kFdRead, [&delegate](unsigned) {
        char bytes[16];
        while (read(g_stopPipe[0], bytes, sizeof bytes) > 0) {
        }
        delegate.StopDocumentsScan();
        plat::shell::quit();
        plat::MainLoop::main().wake();
    });
}

// Shows the application until its window closes or a signal comes: in the
// desktop shell when a display answers, else headless.
int AppShow(app::shell::AppDelegate& delegate, bool desktop, int argc, char** argv) {
    if (g_stopSignal) return 0;
    if (desktop) return plat::shell::run(delegate.window(), "Lectra", argc, argv);
    while (!g_stopSignal) plat::MainLoop::main().runOnce(plat::Seconds(1.0));
    return 0;
}

int AppRun(bool list, int argc, char** argv) {
    // Asked before the launch: with a display the launch page's web viewer
    // gets a desktop web view.
    const bool desktop = !list && plat::shell::available();
    auto delegate = std::make_shared<app::shell::AppDelegate>();
    const plat::WatchId stopWatch = AppWatchStopSignals(*delegate);
    plat::Application::sharedApplication().setDelegate(delegate);
    if (!delegate->applicationDidFinishLaunchingWithOptions(plat::Dict())) {
        plat::Application::sharedApplication().setDelegate(nullptr);
        plat::MainLoop::main().unwatchFd(stopWatch);
        return AppFail("the library does not open");
    }
    delegate->applicationDidBecomeActive();
    int code = 0;
    try {
        const auto& start = *delegate->RecordStoreStart();
        if (!AppAwait(start)) return AppFail("the start did not end");
        start.result();
        if (list) {
            // The application's start copied the font and began the scan.
            const auto& scan = *delegate->DocumentsScan();
            if (!AppAwait(scan)) return AppFail("the scan of Documents did not end");
            scan.result();
            if (g_stopSignal) {
                code = AppFail("stopped before the library was listed");
            } else {
                auto all = app::CatalogueDatabase::Instance()->GetAllFilesAsync();
                if (!AppAwait(all)) return AppFail("the library could not be read");
                for (const app::FileInfo& row : all.result()) std::printf("%s\n", AppBookLine(row).c_str());
                std::fflush(stdout);
            }
        } else {
            // The scan goes on while the application shows; the end waits
            // for it, since it reads books through the SDK.
            code = AppShow(*delegate, desktop, argc, argv);
            const auto& scan = *delegate->DocumentsScan();
            if (!AppAwait(scan)) return AppFail("the scan of Documents did not end");
            scan.result();
        }
    } catch (const std::exception& e) {
        code = AppFail(std::string("the library could not be read: ") + e.what());
    }
    delegate->applicationWillTerminate();
    plat::Application::sharedApplication().setDelegate(nullptr);
    plat::MainLoop::main().unwatchFd(stopWatch);
    return code;
}

}  // namespace

int main(int argc, char** argv) {
    // First, so that a signal at any later moment ends the program cleanly.
    if (!AppCatchStopSignals()) return AppFail("the stop signals cannot be caught");
    std::string home, profile = "tablet";
    bool list = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--home" && i + 1 < argc) {
            home = argv[++i];
        } else if (arg == "--profile" && i + 1 < argc) {
            profile = argv[++i];
        } else if (arg == "--list") {
            list = true;
        } else {
            return AppUsage();
        }
    }
    static const char* const kProfiles[] = {"tablet",    "tablet-1366", "phone-568",
                                            "phone-667", "phone-736",   "phone-812"};
    if (std::find(std::begin(kProfiles), std::end(kProfiles), profile) == std::end(kProfiles)) return AppUsage();

    plat::SetLogHook(&AppLog);
    plat::Env& env = plat::Env::current();
    env.profile = plat::DeviceProfile::named(profile);
    env.resources = lectraengine::ResourcesFolder();
    env.queueMode = plat::QueueMode::Threaded;
    if (!home.empty() && home[0] != '/') {
        std::error_code failed;
        home = (std::filesystem::current_path(failed) / home).string();
    }
    std::string root = plat::Sandbox::defaultRoot(home);
    if (root.empty()) return AppFail("no data folder: give --home DIR or set LECTRA_HOME");
    std::string error;
    auto sandbox = plat::Sandbox::open(root, &error);
    if (!sandbox) return AppFail(root + ": " + error);
    env.home = sandbox->root();
    plat::MainLoop::main().reset(std::make_shared<plat::RealClock>());

    if (!app::sdk::OrvelKit::initialize()) {
        app::sdk::OrvelKit::destroy();
        return AppFail("the reading kits do not start");
    }
    std::optional<lectraengine::EngineKits> kits(std::in_place);
    if (!kits->started()) {
        std::string why = kits->error();
        kits.reset();
        app::sdk::OrvelKit::destroy();
        return AppFail(why);
    }
    app::shell::AppDelegate::RegisterPlatformServices();

    int code = AppRun(list, argc, argv);
    app::shell::BookDocument::Instance().Release();
    kits.reset();
    app::sdk::OrvelKit::destroy();
    return code;
}
