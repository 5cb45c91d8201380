// lectra [--home DIR] [--profile NAME] [--report] [--screenshot OUT.png] [BOOK]
// lectra [--home DIR] [--profile NAME] [--screenshot OUT.png] --search TEXT [--choose N] BOOK
// lectra [--home DIR] [--profile NAME] --list
// lectra transfer [--home DIR] [--profile NAME] [--fonts] [--bind ADDRESS] [--port N] [--for SECONDS]
//                 [--screenshot OUT.png]
//
// The application: fills the platform's environment, opens the sandbox,
// starts the reading SDK and launches: in a desktop window when a display
// answers, else headless. Every launch puts the reading font in place (the
// first time) and enters the books in Documents into the library. The
// program runs until its window closes, or headless until SIGTERM or
// SIGINT (which also close the window); then it ends as the application
// ends: the open book saved and closed, the sleep notice, the catalogue
// taken back from the SDK, the SDK stopped. With --list the library is
// printed, one line a book, and the program ends without a window.
//
// With BOOK the book is copied into Documents under its own file name
// (never over another file of that name), entered into the library and
// opened from it in the reading screen. A protected book's password comes
// from LECTRA_PASSWORD or the first line of standard input, never from the
// command line; it is checked before the book opens and then kept only in
// the credential store, from which the library opens the book. With
// --screenshot the window is written as a PNG once the book's first page is
// shown (as the display shows it in a window, else the composited window),
// and the program ends.
//
// With --search, once the book's first page is shown the search screen
// opens and searches TEXT through the whole book (asking for more hits as
// long as it offers them); each hit's row is printed, one line a row (its
// contents entry, its page label and its context with the match in
// brackets, separated by tabs and escaped as the list's fields are),
// followed by the status row. With --choose N hit N is then chosen, and the
// reading screen goes to it and marks it. A screenshot is then written of
// the search screen, or with --choose of the reading screen on the hit, and
// the program ends.
//
// With "transfer" the application runs headless with the books transfer
// screen up (with --fonts the fonts screen, as the library page's main menu
// opens it): it prints the service's address and access code (and the name
// it is announced under), then a line
// for each new or changed status row, until SECONDS have passed or a stop
// signal comes, or until too many wrong access codes stop the service (3,
// once the browser that gave the last one has been told); then it writes
// the screen as a PNG (when asked), closes the screen (the library
// refreshed after a change) and ends. The service
// listens on ADDRESS (else the first up, non-loopback IPv4 interface's
// address, the one a browser on the same network reaches) at port N (else
// 8080; 0 for any free port). Unless ADDRESS is a loopback one, the service
// is announced over DNS-SD while it listens ("_http._tcp." "Ferrylink"),
// and the host name it is announced under is printed too; without a
// daemon to announce it through it runs unannounced, which the log says in
// one line.
//
// With --report the program prints the reading screen's state whenever it
// changes, one tab-separated line of NAME=VALUE fields (AppReadingState):
// where the book stands, its bars and what they show, the sheet and the
// edit menu in front, the search's hits, the window's size and the state
// of the video last played; "library" while no book is open.
//
// Exit status: 0; 3 the program could not do its job (the data folder,
// the library, the copy, the screenshot, the search); 4 the book does not
// open; 64 a usage error (--choose past the hits included). Each failure
// prints one line.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include <arpa/inet.h>

#include <charconv>

#include "FerrylinkViewController.h"
#include "HTTPServer.h"
#include "cli/CommandLine.h"
#include "core/Device.h"
#include "core/Env.h"
#include "core/Files.h"
#include "core/Notify.h"
#include "core/ProgramExit.h"
#include "core/Runtime.h"
#include "core/Secret.h"
#include "core/Task.h"
#include "search/SearchViewCell.h"
#include "search/SearchViewController.h"
#include "shared/CatalogueDatabase.h"
#include "shared/HomePage.h"
#include "shared/LibraryService.h"
#include "shared/MainApplication.h"
#include "shared/ReadingView.h"
#include "shared/RecordStore.h"
#include "shared/StorageRoots.h"
#include "shell/AppDelegate.h"
#include "shell/BookDocument.h"
#include "shell/BookType.h"
#include "shell/FileWifiTransmitter.h"
#include "shell/ProgressWait.h"
#include "shell/ReadingViewController.h"
#include "shell/ReadingViewRenderer.h"
#include "shell/sdk/OrvelKitProxies.h"
#include "tk/Application.h"
#include "ui/Controls.h"
#include "ui/Draw.h"
#include "ui/Shell.h"

namespace {

constexpr int kAppUsage = 64;
constexpr int kAppFailed = 3;
constexpr int kAppBookNotOpened = 4;
// How long one start-up step may take before the program gives up.
constexpr double kAppStepLimit = 300;
// How often the program looks at the reading screen while a book opens, and
// how long the shown page must stay as it is before the screenshot.
constexpr double kAppWatchInterval = 0.05;
constexpr double kAppSettleSeconds = 0.3;
// How long after a hit is chosen the scene marks it on its page.
constexpr double kAppMarkSeconds = 1.0;
// The document facade's open codes.
constexpr int32_t kDocOpened = 0;
constexpr int32_t kDocOpenFailed = 1;
constexpr int32_t kDocNeedsPassword = 2;

int AppUsage() {
    std::fprintf(stderr,
                 "usage: lectra [--home DIR] [--profile NAME] [--report] [--screenshot OUT.png] [BOOK]\n"
                 "       lectra [--home DIR] [--profile NAME] [--screenshot OUT.png] --search TEXT [--choose N] BOOK\n"
                 "       lectra [--home DIR] [--profile NAME] --list\n"
                 "       lectra transfer [--home DIR] [--profile NAME] [--fonts] [--bind ADDRESS] [--port N]\n"
                 "                       [--for SECONDS] [--screenshot OUT.png]\n"
                 "  --home DIR          the data folder (else LECTRA_HOME, else the user's data folder)\n"
                 "  --profile NAME      the device: tablet, tablet-1366, phone-568, phone-667, phone-736, phone-812\n"
                 "  --list              enter the books in DIR/Documents into the library, print it and end\n"
                 "  --report            print the reading screen's state as a line whenever it changes: page=,\n"
                 "                      percent=, bars=, title=, info=, sheet=, menu=, hits=, window=, video=\n"
                 "                      (tab-separated)\n"
                 "  --screenshot OUT    with BOOK: write the window as a PNG once the book's first page shows, and end\n"
                 "                      (with --search: once the search screen has listed the hits, or the chosen\n"
                 "                      hit is shown marked)\n"
                 "  --search TEXT       with BOOK: once its first page shows, search the whole book for TEXT, print\n"
                 "                      each hit's row (contents entry, page, context with the match in [brackets],\n"
                 "                      separated by tabs) and the status row, and end\n"
                 "  --choose N          with --search: then go to hit N (from 1) in the reading screen, marked\n"
                 "  BOOK                a .drux, .pdf, .txt or .epub file: copied into DIR/Documents under its name\n"
                 "                      (never over another file of that name) and opened in the reading screen\n"
                 "  transfer            run headless with the books transfer screen: print the address and access\n"
                 "                      code a browser opens (and the host name the service is announced under),\n"
                 "                      then each new or changed status row\n"
                 "  --fonts             with transfer: the fonts transfer screen instead of the books one\n"
                 "  --bind ADDRESS      the IPv4 address to listen on (default: the first up non-loopback\n"
                 "                      interface's address, which a browser on the same network reaches)\n"
                 "  --port N            the port (default 8080; 0 for any free port)\n"
                 "  --for SECONDS       end after SECONDS (default: on SIGTERM or SIGINT)\n"
                 "  --screenshot OUT    with transfer: write the screen as a PNG when the run ends\n"
                 "The password of a protected book comes from the environment variable LECTRA_PASSWORD, else\n"
                 "from the first line of standard input; never from the command line.\n"
                 "Without --list the application shows in a window when a display answers, else it runs\n"
                 "headless; it ends when the window closes or on SIGTERM or SIGINT.\n");
    return kAppUsage;
}

// Whether a dotted IPv4 address is one of this machine's loopback ones.
bool AppIsLoopback(const std::string& address) {
    in_addr parsed {};
    return inet_pton(AF_INET, address.c_str(), &parsed) == 1 && (ntohl(parsed.s_addr) >> 24) == 127;
}

int AppFail(const std::string& message, int code = kAppFailed) {
    std::fprintf(stderr, "lectra: %s\n", message.c_str());
    return code;
}

void AppLog(std::string_view message) { std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()), message.data()); }

// Runs the main loop until `task` is done; false when it did not end in
// time. Its failure is thrown by result().
template <class T>
bool AppAwait(const plat::Task<T>& task) {
    return plat::MainLoop::main().runUntil([&] { return task.isReady(); }, plat::Seconds(kAppStepLimit));
}

// Waits for the Documents scan, which takes as long as the library is large:
// it fails only when no entry has been passed for one step limit.
bool AppAwaitScan(const plat::Task<int>& scan) {
    return app::shell::RunUntilDoneWhileMoving([&] { return scan.isReady(); },
                                               [] { return app::shell::AppDelegate::DocumentsScanSteps(); },
                                               plat::Seconds(kAppStepLimit));
}

// A field of a list line: a backslash, tab, line break or other control
// character is escaped ("\\", "\t", "\n", "\r", "\xHH"), so that a line
// always holds five fields and reads back unchanged.
std::string AppEscaped(const app::OptText& text) {
    static const char kHex[] = "0123456789abcdef";
    std::string escaped;
    for (const char c : text.value_or("")) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\\') escaped += "\\\\";
        else if (c == '\t') escaped += "\\t";
        else if (c == '\n') escaped += "\\n";
        else if (c == '\r') escaped += "\\r";
        else if (byte < 0x20 || byte == 0x7F) escaped += std::string("\\x") + kHex[byte >> 4] + kHex[byte & 15];
        else escaped += c;
    }
    return escaped;
}

// One line a book: name, state, title, author and cover, separated by tabs.
std::string AppBookLine(const app::FileInfo& row) {
    return AppEscaped(row.BookName) + "\t" + std::to_string(row.State) + "\t" + AppEscaped(row.InfoText1) + "\t" +
           AppEscaped(row.InfoText2) + "\t" + AppEscaped(row.CoverPath);
}

// SIGTERM and SIGINT end the program cleanly: the handler only notes the
// signal and wakes the main loop through a pipe, whose reader (on main)
// closes the window or ends the headless run.
int g_stopPipe[2] = {-1, -1};
volatile sig_atomic_t g_stopSignal = 0;
// Set on main when the program ends by itself (the screenshot written, or
// the book did not open).
bool g_appDone = false;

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

// Ends the run the program is showing: the window closes, or the headless
// loop stops.
void AppEnd() {
    g_appDone = true;
    plat::shell::quit();
    plat::MainLoop::main().wake();
}

// Shows the application until its window closes or a signal comes: in the
// desktop shell when a display answers, else headless.
int AppShow(app::shell::AppDelegate& delegate, bool desktop, int argc, char** argv) {
    if (g_stopSignal || g_appDone) return 0;
    if (desktop) return plat::shell::run(delegate.window(), "Lectra", argc, argv);
    while (!g_stopSignal && !g_appDone) plat::MainLoop::main().runOnce(plat::Seconds(1.0));
    return 0;
}

struct AppOptions {
    std::string home, profile = "tablet", screenshot, book;
    std::optional<std::string> search;
    int64_t choose = 0;
    bool list = false;
    bool report = false;
    // lectra transfer: which screen, the service's address and port and how
    // long it runs (0: until a stop signal).
    bool transfer = false;
    bool fonts = false;
    std::optional<std::string> bind;
    uint16_t port = ferrylink::FerrylinkViewController::kServicePort;
    double seconds = 0;
};

// ---- The book of the command line -------------------------------------------------------------------

// Puts `source` into `documents` under its own file name, never replacing
// another file: a file of that name with the same bytes is the book itself
// and is used as it is. The book's path in Documents, or nullopt with
// `why` set.
std::optional<std::string> AppPlaceBook(const std::string& source, const std::string& documents,
                                        const std::string& tmp, std::string& why) {
    const std::string name = plat::fs::fileName(source);
    if (const std::string unreadable = app::cli::UnreadableBook(source); !unreadable.empty()) {
        why = source + " " + unreadable;
        return std::nullopt;
    }
    if (!plat::fs::isPlainName(name) || !app::shell::IsBookFileName(name)) {
        why = source + " is not a book lectra reads: its name must end in .drux, .pdf, .txt or .epub (in any "
                       "letter case)";
        return std::nullopt;
    }
    const std::string target = plat::fs::join(documents, name);
    std::error_code failed;
    if (std::filesystem::equivalent(source, target, failed)) return target;
    if (plat::fs::exists(target) || plat::fs::isSymlink(target)) {
        auto ours = plat::fs::readFile(source, UINT64_MAX), theirs = plat::fs::readFile(target, UINT64_MAX);
        if (ours && theirs && *ours == *theirs && plat::fs::isRegularFile(target)) return target;
        why = "Documents already holds another file named \"" + name + "\"; it is not replaced";
        return std::nullopt;
    }
    // Copied beside, then moved into place without replacing anything that
    // appeared meanwhile.
    const std::string copy = plat::fs::join(tmp, "book-" + std::to_string(getpid()) + "." + plat::fs::extension(name));
    if (!plat::fs::copyFile(source, copy)) {
        plat::fs::remove(copy);
        why = source + " cannot be copied into " + documents;
        return std::nullopt;
    }
    if (!plat::fs::move(copy, target, false)) {
        plat::fs::remove(copy);
        why = plat::fs::exists(target) ? "Documents already holds another file named \"" + name + "\"; it is not replaced"
                                       : source + " cannot be copied into " + documents;
        return std::nullopt;
    }
    return target;
}

// Checks that the book opens, asking for its password when it needs one:
// LECTRA_PASSWORD, else the first line of standard input. The password the
// book opens with (empty for none), or nullopt with `why` set.
std::optional<plat::Secret> AppBookPassword(const std::string& path, const std::string& shown, std::string& why) {
    app::shell::BookDocument& document = app::shell::BookDocument::Instance();
    const int32_t plain = document.Open(path, plat::Secret());
    document.Close();
    if (plain == kDocOpened) return plat::Secret();
    if (plain != kDocNeedsPassword) {
        why = shown + (plain == kDocOpenFailed ? " cannot be opened (a damaged or unknown book)"
                                                           : " is not read by any engine");
        return std::nullopt;
    }
    plat::Secret password = app::cli::GivenPassword().value_or(plat::Secret());
    if (password.empty()) {
        why = shown + " needs a password (LECTRA_PASSWORD or standard input)";
        return std::nullopt;
    }
    const int32_t keyed = document.Open(path, password);
    document.Close();
    if (keyed != kDocOpened) {
        why = shown + " does not open with that password";
        return std::nullopt;
    }
    return password;
}

// The reading screen of the home page on top, while there is one.
std::shared_ptr<app::shell::ReadingViewController> AppReadingScreen() {
    auto application = plat::tk::Application::Current();
    auto navigation = application ? application->navigation() : nullptr;
    if (!navigation || navigation->NavigationStack().empty()) return nullptr;
    auto home = std::dynamic_pointer_cast<app::HomePage>(navigation->NavigationStack().back());
    auto view = home ? home->FindByName<app::ReadingView>("readingView") : nullptr;
    auto* renderer = view ? dynamic_cast<app::shell::ReadingViewRenderer*>(view->renderer()) : nullptr;
    return renderer ? renderer->Controller() : nullptr;
}

// ---- The search of the command line ----------------------------------------------------------------

// A hit's row as the search screen's list shows it: its contents entry (the
// localised text for none), its page label and its context with the match
// in brackets, as three escaped fields.
std::string AppHitLine(const plat::Dict& hit, int32_t docType) {
    const app::search::SearchRowTexts texts = app::search::SearchResultRowTexts(hit, docType);
    return AppEscaped(texts.position) + "\t" + AppEscaped(texts.page) + "\t" +
           AppEscaped(texts.contextWithMatchMarked("[", "]"));
}

// ---- The reading state (--report) ------------------------------------------------------------------

// The state of the reading screen on top, as one line of tab-separated
// NAME=VALUE fields (values escaped as the list's fields): the book's page
// and percent as the scene has them, the bars (shown or hidden), the top
// bar's title, the information bar's texts (chapter|percent|page, the page
// only while it shows), the sheet in front (none, search, contents, keys or
// other), the edit menu's items (none while it is hidden), the search
// screen's hits and the window's size in points. "library" while no book is
// open.
std::string AppReadingState() {
    auto application = plat::tk::Application::Current();
    auto navigation = application ? application->navigation() : nullptr;
    if (!navigation || navigation->NavigationStack().empty()) return "library";
    auto home = std::dynamic_pointer_cast<app::HomePage>(navigation->NavigationStack().back());
    auto screen = AppReadingScreen();
    if (!home || !screen || !screen->scene()) return "library";
    auto position = plat::Dict::make();
    screen->scene()->getCurrentPosition(position);
    auto label = [&](const char* name) {
        auto shown = home->FindByName<plat::Label>(name);
        return shown && !shown->isHidden() ? plat::str::toUtf8(shown->text()) : std::string();
    };
    std::string sheet = "none";
    plat::Window* window = plat::Application::sharedApplication().keyWindow();
    if (plat::ViewController* front = window ? window->topPresentedViewController() : nullptr) {
        if (front == screen->searchScreen().get()) sheet = "search";
        else if (front == screen->contentsScreen().get()) sheet = "contents";
        else if (front == screen->keysScreen().get()) sheet = "keys";
        else sheet = "other";
    }
    std::string menu = "none";
    const plat::MenuController& edit = plat::MenuController::sharedMenuController();
    if (edit.isMenuVisible()) {
        menu.clear();
        for (const plat::MenuItem& item : edit.menuItems())
            menu += (menu.empty() ? "" : ",") + plat::str::toUtf8(item.title);
    }
    char percent[32];
    std::snprintf(percent, sizeof percent, "%.3f", position->get("percent").toDouble());
    const plat::Size size = window ? window->bounds().size : plat::Size();
    const auto search = screen->searchScreen();
    return "reading\tpage=" + std::to_string(position->get("page").toInt()) + "\tpercent=" + percent +
           "\tbars=" + (screen->barsVisible() ? "shown" : "hidden") + "\ttitle=" + AppEscaped(label("titleLabel")) +
           "\tinfo=" + AppEscaped(label("infoLabel1") + "|" + label("infoLabel2") + "|" + label("infoLabel3")) +
           "\tsheet=" + sheet + "\tmenu=" + AppEscaped(menu) +
           "\thits=" + std::to_string(search ? search->resultCount() : 0) + "\twindow=" +
           std::to_string(static_cast<int>(size.width)) + "x" + std::to_string(static_cast<int>(size.height));
}

// The name of a movie player's state in the report.
const char* AppMovieStateName(plat::MoviePlaybackState state) {
    switch (state) {
    case plat::MoviePlaybackState::Stopped: return "stopped";
    case plat::MoviePlaybackState::Playing: return "playing";
    case plat::MoviePlaybackState::Paused: return "paused";
    case plat::MoviePlaybackState::Interrupted: return "interrupted";
    case plat::MoviePlaybackState::Ended: return "ended";
    case plat::MoviePlaybackState::Failed: return "failed";
    }
    return "stopped";
}

// Prints the state each time it is another than the last printed; a reading
// screen's line ends with the state the last movie player reported
// ("video=", none before any).
struct AppReport {
    std::string last;
    std::string video = "none";
    plat::ObserverToken movies{plat::NotificationCenter::defaultCenter().addObserver(
        plat::MoviePlayer::kPlaybackStateDidChange, nullptr, [this](const plat::Notification& changed) {
            video = AppMovieStateName(static_cast<const plat::MoviePlayer*>(changed.object)->playbackState());
        })};
    void Look() {
        std::string now = AppReadingState();
        if (now.rfind("reading\t", 0) == 0) now += "\tvideo=" + video;
        if (now == last) return;
        last = std::move(now);
        std::printf("%s\n", last.c_str());
        std::fflush(stdout);
    }
};

// Follows the book's opening on the main loop: once its first page is shown
// and has stayed so a moment, runs the search (when asked), writes the
// screenshot (when asked) and ends the run; a book that does not open ends
// it with a message.
struct AppBookWatch {
    // Opening: the book's first page is awaited. Searching: the search
    // screen searches. Listed: the hits are printed and the search screen
    // shows them. Chosen: the reading screen goes to the chosen hit.
    enum class Phase { Opening, Searching, Listed, Chosen };

    std::string shown, screenshot;
    std::optional<std::string> search;
    int64_t choose = 0;
    bool desktop = false;
    int code = 0;
    bool ended = false, capturing = false;
    double started = 0, stableSince = -1;
    int drawn = 0;
    plat::TimerId timer = 0;
    // What the timer runs (Look over the application's delegate).
    std::function<void()> look;
    // Lives as long as the watch: a screen that outlives it calls no look.
    std::shared_ptr<void> token = std::make_shared<char>();
    Phase phase = Phase::Opening;
    double phaseSince = 0, movedAt = 0;
    size_t found = 0;

    void Finish(int result) {
        code = result;
        ended = true;
        if (timer) plat::MainLoop::main().invalidate(timer);
        timer = 0;
        AppEnd();
    }

    void Write(const std::shared_ptr<const plat::Image>& picture) {
        if (!picture) {
            Finish(AppFail("the window could not be read back for " + screenshot));
        } else if (!picture->writePng(screenshot)) {
            Finish(AppFail(screenshot + " cannot be written"));
        } else {
            Finish(0);
        }
    }

    // Looks every `interval` seconds from now on.
    void Pace(double interval) {
        if (timer) plat::MainLoop::main().invalidate(timer);
        timer = plat::MainLoop::main().timer(plat::Seconds(interval), true, [this](plat::TimerId) { look(); });
    }

    void Enter(Phase next, double now) {
        phase = next;
        phaseSince = movedAt = now;
    }

    // The search runs to the book's end, asking for more as long as the
    // screen offers more; then its rows are printed and hit `choose` (if
    // any) is chosen.
    void FollowSearch(app::shell::ReadingViewController& screen, double now) {
        const auto& searchScreen = screen.searchScreen();
        if (!searchScreen) return Finish(AppFail("the search screen did not open"));
        if (searchScreen->resultCount() != found) {
            found = searchScreen->resultCount();
            movedAt = now;
        }
        if (searchScreen->isSearching()) {
            if (now - movedAt > kAppStepLimit) Finish(AppFail("the search of " + shown + " stopped moving"));
            return;
        }
        if (searchScreen->bHasMore()) {
            searchScreen->doSearchingMore();
            movedAt = now;
            return;
        }
        const auto hits = searchScreen->results();
        for (const auto& hit : hits) std::printf("%s\n", AppHitLine(*hit, searchScreen->docType()).c_str());
        std::printf("%s\n", AppEscaped(searchScreen->statusText()).c_str());
        std::fflush(stdout);
        if (choose == 0) return Enter(Phase::Listed, now);
        if (choose > static_cast<int64_t>(hits.size()))
            return Finish(AppFail("--choose " + std::to_string(choose) + ": the search found " +
                                      std::to_string(hits.size()) + (hits.size() == 1 ? " hit" : " hits"),
                                  kAppUsage));
        searchScreen->selectResultAtIndex(static_cast<size_t>(choose - 1));
        Enter(Phase::Chosen, now);
    }

    void Look(app::shell::AppDelegate& delegate) {
        if (ended || capturing) return;
        const double now = plat::MainLoop::main().now().count();
        auto screen = AppReadingScreen();
        if (!screen) {
            if (now - started > kAppStepLimit) Finish(AppFail(shown + " did not reach the reading screen"));
            return;
        }
        const bool busy = screen->busyIndicator() && screen->busyIndicator()->isAnimating();
        if (!screen->scene()) {
            if (!busy) Finish(AppFail(shown + " does not open in the reading screen", kAppBookNotOpened));
            return;
        }
        // Shown: drawn (a book with nothing to read shows its notice, and no
        // page), its reading state restored, and no drawing since a moment.
        const bool pageWanted = screen->scene()->holdsText();
        if (busy || (pageWanted && screen->pagesDrawn() == 0) || screen->pagesDrawn() != drawn) {
            drawn = screen->pagesDrawn();
            stableSince = now;
            if (now - started > kAppStepLimit) Finish(AppFail(shown + " did not show its first page"));
            return;
        }
        if (now - stableSince < kAppSettleSeconds) return;
        switch (phase) {
        case Phase::Opening:
            if (search) {
                Enter(Phase::Searching, now);
                screen->ShowSearch(*search);
                // A run that has listed its batch of hits waits for the
                // request for more: it is made as soon as the run settles,
                // the timer only watching that the search moves.
                if (const auto& searchScreen = screen->searchScreen())
                    searchScreen->setSettledHandler([this, alive = std::weak_ptr<void>(token)] {
                        if (!alive.expired()) look();
                    });
                return;
            }
            break;
        case Phase::Searching: return FollowSearch(*screen, now);
        case Phase::Listed:
            if (now - phaseSince < kAppSettleSeconds) return;
            break;
        case Phase::Chosen:
            // Gone to, drawn, and marked.
            if (now - phaseSince < kAppMarkSeconds + kAppSettleSeconds) return;
            break;
        }
        if (screenshot.empty()) {
            // A search ends the run; without one the reader reads on.
            if (search) return Finish(0);
            if (timer) plat::MainLoop::main().invalidate(timer);
            timer = 0;
            return;
        }
        capturing = true;
        if (desktop) {
            plat::shell::captureWindow([this](std::shared_ptr<const plat::Image> picture) { Write(picture); });
        } else {
            Write(plat::Compositor::snapshot(*delegate.window()));
        }
    }
};

// Copies the book in, enters it into the library and opens it from there;
// the watch follows the opening. 0, or the failure's code (printed).
int AppOpenBook(const AppOptions& options, AppBookWatch& watch) {
    std::string why;
    const auto& sandbox = plat::Sandbox::current();
    auto placed = AppPlaceBook(options.book, sandbox.documents(), sandbox.tmp(), why);
    if (!placed) return AppFail(why);
    const std::string& path = *placed;
    auto library = app::LibraryService::Instance();
    std::string name;
    auto import = library->ImportFromPath(path, name);
    if (!AppAwait(import)) return AppFail("the book could not be entered into the library");
    import.result();
    // The library knows the book by its name: that name's row must be this
    // file's.
    auto find = app::CatalogueDatabase::Instance()->FindFileByTextAAsync(name);
    if (!AppAwait(find)) return AppFail("the library could not be read");
    std::optional<app::FileInfo> row = find.result();
    if (!row || row->FilePath != app::StorageRoots::RelativePath(path, app::kStorageDocuments))
        return AppFail("the library has another book named \"" + name + "\"; " + plat::fs::fileName(path) +
                       " is not opened");

    auto password = AppBookPassword(path, plat::fs::fileName(path), why);
    if (!password) return AppFail(why, kAppBookNotOpened);
    // Kept for the book in the credential store, from which the library's
    // open takes it.
    if (!password->empty() &&
        !plat::CredentialStore::shared()->store(app::RecordStore::PasswordAccount(row->FileID), *password))
        return AppFail("the password cannot be kept for " + plat::fs::fileName(path));

    watch.shown = plat::fs::fileName(path);
    watch.screenshot = options.screenshot;
    watch.search = options.search;
    watch.choose = options.choose;
    watch.started = plat::MainLoop::main().now().count();
    plat::detach(library->OpenBook(name));
    return 0;
}

// Closes the home page on top, so that its reading screen saves the
// reading state and closes the book, and waits for the screen to go.
void AppCloseReading() {
    std::weak_ptr<app::shell::ReadingViewController> screen = AppReadingScreen();
    if (screen.expired()) return;
    auto application = plat::tk::Application::Current();
    auto home = std::dynamic_pointer_cast<app::HomePage>(application->navigation()->NavigationStack().back());
    if (!home) return;
    auto close = home->OnClose(nullptr);
    AppAwait(close);
    home.reset();
    plat::MainLoop::main().runUntil([&] { return screen.expired(); }, plat::Seconds(kAppStepLimit));
}

// ---- lectra transfer --------------------------------------------------------------------------------

// Prints the transfer screen's status rows as they come and change: "row",
// its number from 1 in the order the rows came (the screen keeps only the
// newest rows, so a row's place in the table is not its number), its
// information and its status, tab-separated.
struct AppTransferWatch {
    std::shared_ptr<ferrylink::FerrylinkViewController> screen;
    // The status last printed of each row the screen still has.
    std::map<uint64_t, plat::Str> shown;
    // Too many wrong access codes stopped the service: the run ends once
    // the connection that gave the last one, which the service keeps to
    // say why, has gone.
    bool lockedOut = false;
    bool ending = false;

    void Look() {
        if (!lockedOut && !screen->initSuccess()) lockedOut = true;
        if (lockedOut && !ending &&
            (!screen->httpServer() || screen->httpServer()->numberOfHTTPConnections() == 0)) {
            ending = true;
            AppEnd();
        }
        const auto& infos = screen->arrayForStrInfo();
        const auto& statuses = screen->arrayForStrStatus();
        const auto& numbers = screen->statusRowNumbers();
        std::map<uint64_t, plat::Str> now;
        for (size_t i = 0; i < statuses.size() && i < infos.size() && i < numbers.size(); ++i) {
            auto before = shown.find(numbers[i]);
            if (before == shown.end() || before->second != statuses[i])
                std::printf("row %llu\t%s\t%s\n", static_cast<unsigned long long>(numbers[i]),
                            AppEscaped(plat::str::toUtf8(infos[i])).c_str(),
                            AppEscaped(plat::str::toUtf8(statuses[i])).c_str());
            now.emplace(numbers[i], statuses[i]);
        }
        shown = std::move(now);
        std::fflush(stdout);
    }
};

// Shows the books (or fonts) transfer screen over the application's window,
// prints its address and code and follows its rows until the run ends; then
// writes the screenshot and closes the screen. 0, or the failure's code
// (printed).
int AppTransfer(const AppOptions& options, app::shell::AppDelegate& delegate) {
    ferrylink::FerrylinkViewController::setServiceEndpoint(options.bind, options.port);
    // Kept for the run: the books screen holds its done delegate weakly.
    auto transmitter = std::make_shared<app::shell::FileWifiTransmitter>();
    if (options.fonts) app::shell::FontWifiTransmitter().ShowFontsTransferScreen();
    else transmitter->ShowTransferScreen();
    plat::Window* window = plat::Application::sharedApplication().keyWindow();
    plat::ViewController* root = window ? window->rootViewController() : nullptr;
    auto* presented = root ? dynamic_cast<ferrylink::FerrylinkViewController*>(root->presentedViewController()) : nullptr;
    if (!presented) return AppFail("the transfer screen does not show");
    AppTransferWatch watch{std::static_pointer_cast<ferrylink::FerrylinkViewController>(presented->shared_from_this()), {}};
    auto& screen = *watch.screen;
    int code = 0;
    if (!screen.initSuccess() || !screen.httpServer()) {
        code = AppFail("the transfer service does not start" +
                       (options.bind ? " on " + *options.bind : std::string(" (no network address)")));
    } else {
        std::printf("address http://%s:%u\ncode %s\n", screen.httpServer()->listenAddress().c_str(),
                    static_cast<unsigned>(screen.httpServer()->port()), screen.accessCode().c_str());
        if (auto name = screen.httpServer()->announcedHostName())
            std::printf("announced http://%s:%u\n", name->c_str(), static_cast<unsigned>(screen.httpServer()->port()));
        std::fflush(stdout);
        const plat::TimerId rows =
            plat::MainLoop::main().timer(plat::Seconds(kAppWatchInterval), true, [&](plat::TimerId) { watch.Look(); });
        plat::TimerId end = 0;
        if (options.seconds > 0)
            end = plat::MainLoop::main().timer(plat::Seconds(options.seconds), false, [](plat::TimerId) { AppEnd(); });
        while (!g_stopSignal && !g_appDone) plat::MainLoop::main().runOnce(plat::Seconds(1.0));
        plat::MainLoop::main().invalidate(rows);
        if (end && !g_appDone) plat::MainLoop::main().invalidate(end);
        watch.Look();
        if (watch.lockedOut) code = AppFail("the transfer service stopped after too many wrong access codes");
    }
    if (!options.screenshot.empty()) {
        auto picture = plat::Compositor::snapshot(*window);
        if (!picture) code = code ? code : AppFail("the screen could not be read back for " + options.screenshot);
        else if (!picture->writePng(options.screenshot)) code = code ? code : AppFail(options.screenshot + " cannot be written");
    }
    // Stops the service and has the library refreshed after a change.
    screen.doingDone();
    return code;
}

int AppRun(const AppOptions& options, int argc, char** argv) {
    // Asked before the launch: with a display the launch page's web viewer
    // gets a desktop web view.
    const bool desktop = !options.list && !options.transfer && plat::shell::available();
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
    AppBookWatch watch;
    watch.desktop = desktop;
    try {
        const auto& start = *delegate->StoresStart();
        if (!AppAwait(start)) return AppFail("the start did not end");
        start.result();
        if (options.transfer) {
            code = AppTransfer(options, *delegate);
            const auto& scan = *delegate->DocumentsScan();
            if (!AppAwaitScan(scan)) return AppFail("the scan of Documents stopped moving");
            scan.result();
        } else if (options.list) {
            // The application's start copied the font and began the scan.
            const auto& scan = *delegate->DocumentsScan();
            if (!AppAwaitScan(scan)) return AppFail("the scan of Documents stopped moving");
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
            if (!options.book.empty()) {
                // The book is entered after the scan, which may meet it too.
                const auto& scan = *delegate->DocumentsScan();
                if (!AppAwaitScan(scan)) return AppFail("the scan of Documents stopped moving");
                scan.result();
                if (!g_stopSignal) code = AppOpenBook(options, watch);
                if (code == 0) {
                    watch.look = [&] { watch.Look(*delegate); };
                    watch.Pace(kAppWatchInterval);
                }
            }
            AppReport report;
            plat::TimerId reporting = 0;
            if (options.report)
                reporting = plat::MainLoop::main().timer(plat::Seconds(kAppWatchInterval), true,
                                                         [&](plat::TimerId) { report.Look(); });
            // The scan goes on while the application shows; the end waits
            // for it, since it reads books through the SDK.
            if (code == 0) code = AppShow(*delegate, desktop, argc, argv);
            if (reporting) plat::MainLoop::main().invalidate(reporting);
            if (code == 0 && watch.ended) code = watch.code;
            if (watch.timer) plat::MainLoop::main().invalidate(watch.timer);
            AppCloseReading();
            const auto& scan = *delegate->DocumentsScan();
            if (!AppAwaitScan(scan)) return AppFail("the scan of Documents stopped moving");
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
    AppOptions options;
    int first = 1;
    if (argc > 1 && std::string_view(argv[1]) == "transfer") {
        options.transfer = true;
        first = 2;
    }
    for (int i = first; i < argc; ++i) {
        const std::string arg = argv[i];
        if (options.transfer && arg == "--bind" && i + 1 < argc) {
            in_addr address {};
            options.bind = argv[++i];
            if (inet_pton(AF_INET, options.bind->c_str(), &address) != 1) return AppUsage();
        } else if (options.transfer && arg == "--port" && i + 1 < argc) {
            const std::string_view text = argv[++i];
            auto [end, failed] = std::from_chars(text.data(), text.data() + text.size(), options.port);
            if (failed != std::errc() || end != text.data() + text.size()) return AppUsage();
        } else if (options.transfer && arg == "--fonts") {
            options.fonts = true;
        } else if (options.transfer && arg == "--for" && i + 1 < argc) {
            const std::string_view text = argv[++i];
            auto [end, failed] = std::from_chars(text.data(), text.data() + text.size(), options.seconds);
            if (failed != std::errc() || end != text.data() + text.size() || !(options.seconds > 0)) return AppUsage();
        } else if (arg == "--home" && i + 1 < argc) {
            options.home = argv[++i];
        } else if (arg == "--profile" && i + 1 < argc) {
            options.profile = argv[++i];
        } else if (arg == "--screenshot" && i + 1 < argc) {
            options.screenshot = argv[++i];
        } else if (arg == "--search") {
            if (i + 1 >= argc || argv[i + 1][0] == '\0') return AppFail("--search needs a text to search for", kAppUsage);
            options.search = argv[++i];
        } else if (arg == "--choose") {
            const std::string_view given = i + 1 < argc ? std::string_view(argv[++i]) : std::string_view();
            int64_t number = 0;
            const auto read = std::from_chars(given.data(), given.data() + given.size(), number);
            if (given.empty() || read.ec != std::errc() || read.ptr != given.data() + given.size() || number < 1)
                return AppFail("--choose needs the number of a hit, from 1 (not \"" + std::string(given) + "\")",
                               kAppUsage);
            options.choose = number;
        } else if (arg == "--list") {
            options.list = true;
        } else if (!options.transfer && arg == "--report") {
            options.report = true;
        } else if (!options.transfer && !arg.empty() && arg[0] != '-' && options.book.empty()) {
            options.book = arg;
        } else {
            return AppUsage();
        }
    }
    static const char* const kProfiles[] = {"tablet",    "tablet-1366", "phone-568",
                                            "phone-667", "phone-736",   "phone-812"};
    if (std::find(std::begin(kProfiles), std::end(kProfiles), options.profile) == std::end(kProfiles))
        return AppUsage();
    // The list ends without a window; a screenshot is of a book's page.
    if (options.list && (!options.book.empty() || !options.screenshot.empty() || options.transfer || options.report))
        return AppUsage();
    if (!options.screenshot.empty() && options.book.empty() && !options.transfer) return AppUsage();
    // A search is of a book; a hit is chosen from a search.
    if (options.search && (options.list || options.transfer)) return AppUsage();
    if (options.search && options.book.empty()) return AppFail("--search needs BOOK", kAppUsage);
    if (options.choose > 0 && !options.search) return AppFail("--choose needs --search", kAppUsage);

    plat::SetLogHook(&AppLog);
    plat::Env& env = plat::Env::current();
    env.profile = plat::DeviceProfile::named(options.profile);
    // The transfer service is announced on the network (DNS-SD) while it
    // listens, unless it listens on loopback only, where no other machine
    // reaches it.
    env.announceServices = !options.bind || !AppIsLoopback(*options.bind);
    env.resources = app::cli::ResourcesFolder();
    env.queueMode = plat::QueueMode::Threaded;
    std::error_code failed;
    const std::filesystem::path here = std::filesystem::current_path(failed);
    for (std::string* given : {&options.home, &options.book, &options.screenshot})
        if (!given->empty() && (*given)[0] != '/') *given = (here / *given).string();
    std::string root = plat::Sandbox::defaultRoot(options.home);
    if (root.empty()) return AppFail("no data folder: give --home DIR or set LECTRA_HOME");
    std::string error;
    auto sandbox = plat::Sandbox::open(root, &error);
    if (!sandbox) return AppFail(root + ": " + error);
    env.home = sandbox->root();
    plat::MainLoop::main().reset(std::make_shared<plat::RealClock>());

    // The SDK's start-up starts every kit the books need, over the bundle.
    if (!plat::Bundle::named("OrvelKitResources"))
        return AppFail("the resource bundle OrvelKitResources is not in " + env.resources);
    if (!app::sdk::OrvelKit::initialize()) {
        app::sdk::OrvelKit::destroy();
        return AppFail("the reading kits do not start");
    }
    app::shell::AppDelegate::RegisterPlatformServices();

    int code = AppRun(options, argc, argv);
    app::shell::BookDocument::Instance().Release();
    app::sdk::OrvelKit::destroy();
    // The library's last steps (a record saved, a refresh after a transfer)
    // finish and its workers join before the static objects they use go.
    return plat::ExitAfterWorkers(code, plat::kExitWorkersLimit);
}
