// The test harness.
#include "testkit/Harness.h"

#include <gtest/gtest.h>
#include <locale.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string_view>

#include "core/Notify.h"
#include "core/ProgramExit.h"
#include "core/Secret.h"
#include "tk/Alert.h"
#include "ui/Controls.h"
#include "ui/GestureArena.h"

namespace plat::test {

namespace {

// Fonts come only from the two families the tests rely on.
void PinFonts() {
    // Runs once per process, since the environment variable it sets is shared by all tests.
    static std::once_flag once;
    std::call_once(once, [] {
        // Static, so the configuration and its cache outlive each test's own folder while
        // FONTCONFIG_FILE still points at them.
        static fs::TempFolder folder("lectra-fonts");
        std::string conf =
            "<?xml version=\"1.0\"?>\n<fontconfig>\n"
            "  <dir>/usr/share/fonts/truetype/dejavu</dir>\n"
            "  <dir>/usr/share/fonts/truetype/wqy</dir>\n"
            "  <cachedir>" + fs::join(folder.path(), "cache") + "</cachedir>\n"
            "  <config><rescan><int>0</int></rescan></config>\n"
            "</fontconfig>\n";
        std::string path = fs::join(folder.path(), "fonts.conf");
        fs::writeAtomic(path, conf);
        setenv("FONTCONFIG_FILE", path.c_str(), 1);
    });
}

// The test program's way out: after the last test, work that tests started
// outside a harness finishes and its threads join before the program's
// static objects go. Work still busy then fails the program and ends it at
// once, instead of freeing what that work still reads or hanging in a join.
class StopWorkersAtProgramEnd final : public ::testing::Environment {
public:
    void TearDown() override {
        if (!MainLoop::main().isMainThread()) return;
        const std::vector<std::string> busy = StopWorkers(kExitWorkersLimit);
        if (busy.empty()) return;
        std::string names;
        for (const auto& name : busy) names += (names.empty() ? "" : ", ") + name;
        std::fprintf(stderr, "work still busy when the tests ended: %s\n", names.c_str());
        // _exit neither flushes stdio buffers nor destroys static objects, so the output is
        // flushed by hand first.
        std::fflush(nullptr);
        _exit(1);
    }
};

// The initialiser registers the environment before main runs. Google Test owns and deletes the
// object; the pointer is not to be freed.
[[maybe_unused]] const ::testing::Environment* const g_stopWorkersAtProgramEnd =
    ::testing::AddGlobalTestEnvironment(new StopWorkersAtProgramEnd());

}  // namespace

namespace {

// Guards g_refusalLines, which the log hook appends to and RefusalWatch clears and copies.
std::mutex g_refusalMutex;
std::vector<std::string> g_refusalLines;
// The hooks are plain functions with no object to reach, so the handlers they pass calls on to are
// kept in globals.
std::atomic<AssertHandler> g_handlerBeforeWatch{nullptr};
std::atomic<LogHook> g_logBeforeWatch{nullptr};

void KeepRefusal(std::string_view line) {
    // The prefix alone decides: "refused (code 3): no file" is kept and not passed on, any other
    // line goes to the earlier hook, or nowhere if there was none.
    if (!line.starts_with("refused (")) {
        if (LogHook before = g_logBeforeWatch.load()) before(line);
        return;
    }
    std::lock_guard<std::mutex> hold(g_refusalMutex);
    g_refusalLines.emplace_back(line);
}

void LetRefusalFollow(const char* message, const char* file, int line) {
    // Returning lets the checked call continue to its refusal.
    if (Refusing()) return;
    AssertHandler before = g_handlerBeforeWatch.load();
    // This call must not return, as the next line calls `before` without a check.
    if (!before) AbortingAssertHandler(message, file, line);
    before(message, file, line);
}

}  // namespace

RefusalWatch::RefusalWatch() {
    {
        // The lines are global and would otherwise carry over from an earlier watch. They are
        // cleared before the hooks go in, so no new refusal is lost.
        std::lock_guard<std::mutex> hold(g_refusalMutex);
        g_refusalLines.clear();
    }
    m_previousHandler = SetAssertHandler(LetRefusalFollow);
    m_previousLog = SetLogHook(KeepRefusal);
    g_handlerBeforeWatch = m_previousHandler;
    g_logBeforeWatch = m_previousLog;
}

RefusalWatch::~RefusalWatch() {
    // The earlier hooks go back before the globals are cleared; in the other order, a line logged
    // in between would be dropped and a failed check would abort.
    SetLogHook(m_previousLog);
    SetAssertHandler(m_previousHandler);
    g_handlerBeforeWatch = nullptr;
    g_logBeforeWatch = nullptr;
}

std::vector<std::string> RefusalWatch::lines() const {
    std::lock_guard<std::mutex> hold(g_refusalMutex);
    return g_refusalLines;
}

std::string Harness::fixtures() { return LECTRA_PLATFORM_FIXTURES; }

Harness::Harness() : Harness(HarnessOptions()) {}

Harness::Harness(HarnessOptions options) : m_options(std::move(options)) {
    // Installed first so that it covers the set-up below; the destructor puts the earlier handler
    // back.
    m_previousHandler = SetAssertHandler(ThrowingAssertHandler);
    PinFonts();
    // The sign in a POSIX TZ is reversed: CST-8 is eight hours ahead of UTC, so the clock's start
    // at 2026-01-01T00:00Z reads 08:00 local time.
    setenv("TZ", "CST-8", 1);
    tzset();
    setenv("LC_CTYPE", "C.UTF-8", 1);
    // Setting the variable does not change the locale of a running process; this call does.
    setlocale(LC_CTYPE, "C.UTF-8");

    MainLoop::main().reset(std::make_shared<VirtualClock>(kVirtualEpoch));
    m_temp = std::make_unique<fs::TempFolder>("lectra-test");
    std::string error;
    auto box = Sandbox::open(fs::join(m_temp->path(), "home"), &error);
    // ADD_FAILURE does not stop the constructor, so the next line falls back to the current
    // sandbox instead of reading an empty result.
    if (!box) ADD_FAILURE() << "sandbox: " << error;
    m_sandbox = std::make_unique<Sandbox>(box ? *box : Sandbox::current());

    Env& env = Env::current();
    // Everything an earlier test set is dropped here, so the assignments have to come after it.
    env = Env();
    env.profile = m_options.profile;
    env.profile.deviceName = "Test Device";
    env.profile.languages = {"en"};
    env.home = m_sandbox->root();
    env.resources = fixtures();
    env.queueMode = m_options.queueMode;
    // Tests never reach the desktop's keyring.
    env.makeCredentialStore = [] { return std::make_shared<MemoryCredentialStore>(); };

    // With the variable at "/tmp/out", test Opens of suite Reader writes to
    // "/tmp/out/Reader.Opens"; outside a running test the folder is "output". An empty value
    // counts as unset.
    if (const char* keep = getenv("LECTRA_TEST_OUTPUT"); keep && *keep) {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_output = fs::join(keep, info ? std::string(info->test_suite_name()) + "." + info->name() : "output");
    } else {
        m_output = fs::join(m_temp->path(), "output");
    }
    fs::createDirectories(m_output, 0700);
}

Harness::~Harness() {
    // Work is settled first, while the window, singletons and Env it may use still exist.
    failIfBusy(MainLoop::main().settle(m_options.guard), "end of test");
    m_window.reset();
    SingletonRegistry::resetAll();
    GestureArena::clear();
    // Anything the resets above left queued runs here, still under this test's clock and Env.
    MainLoop::main().runPending();
    MainLoop::main().reset(std::make_shared<VirtualClock>(kVirtualEpoch));
    Env::current() = Env();
    SetAssertHandler(m_previousHandler);
}

void Harness::failIfBusy(const std::vector<std::string>& busy, const char* what) {
    if (busy.empty()) return;
    std::string names;
    for (const auto& name : busy) names += (names.empty() ? "" : ", ") + name;
    // Records a failure without ending the test, so the caller goes on with work still pending.
    ADD_FAILURE() << "work did not settle (" << what << "): " << names;
}

void Harness::advance(Seconds d) { failIfBusy(MainLoop::main().advance(d, m_options.guard), "advance"); }

void Harness::settle() { failIfBusy(MainLoop::main().settle(m_options.guard), "settle"); }

bool Harness::runUntil(const std::function<bool()>& done, Seconds realLimit) {
    // Unlike advance() and settle(), this records no failure; the caller has to check the result.
    return MainLoop::main().runUntil(done, realLimit);
}

std::shared_ptr<Window> Harness::window() {
    if (!m_window) {
        m_window = std::make_shared<Window>(Device::screenBounds());
        m_window->setBackgroundColor(Color::whiteColor());
        Application::sharedApplication().setKeyWindow(m_window);
    }
    return m_window;
}

std::string Harness::snap(const std::string& name) {
    std::string path = fs::join(m_output, name + ".png");
    // window() makes the window if there is none yet, so an early snapshot shows an empty white
    // one.
    auto image = Compositor::snapshot(*window());
    // A failure is recorded, but the path is returned all the same.
    if (!image || !image->writePng(path)) ADD_FAILURE() << "could not write " << path;
    return path;
}

Seconds Harness::now() const { return MainLoop::main().now(); }

bool Harness::answerAlert(bool accept) {
    auto alert = tk::Alert::front();
    if (!alert) return false;
    alert->answer(accept);
    // The effects of the answer have run by the time this returns, unless settling fails the test.
    settle();
    return true;
}

std::vector<std::string> Harness::servedDuringWaits() const { return MainLoop::main().servedDuringWaits(); }

}  // namespace plat::test
