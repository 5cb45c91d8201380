// The lectra program: the library of a data folder listed from the command
// line, a book a line (names escaped), for books of the four kinds written
// by the build's generators and for damaged books; the headless launch that
// runs until a stop signal; a book given on the command line copied in,
// opened and shown in the screenshot, a book that does not open and its
// password, and the copy that never replaces another file; and lectra
// transfer on loopback: its address and code, the screenshot of its running
// state, its command line's refusals and a service that cannot listen.
#include <gtest/gtest.h>

#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <thread>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/shell/AppPictures.h"
#include "app/shell/AppProcess.h"
#include "orvelkit/DRUXRightsBook.h"
#include "core/Files.h"
#include "ui/Draw.h"

namespace {

struct AppRunResult {
    int status = -1;
    std::string out, err;
};

AppRunResult RunApp(const std::string& arguments, const std::string& folder) {
    const std::string out = folder + "/stdout.txt", err = folder + "/stderr.txt";
    const std::string command =
        std::string(LECTRA_APP_COMMAND) + " " + arguments + " < /dev/null > '" + out + "' 2> '" + err + "'";
    const int status = std::system(command.c_str());
    AppRunResult run;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = plat::fs::readFile(out).value_or("");
    run.err = plat::fs::readFile(err).value_or("");
    return run;
}

// The lines of `text`, each split at its tabs.
std::vector<std::vector<std::string>> AppLines(const std::string& text) {
    std::vector<std::vector<std::string>> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> fields;
        size_t from = 0;
        for (size_t tab; (tab = line.find('\t', from)) != std::string::npos; from = tab + 1)
            fields.push_back(line.substr(from, tab - from));
        fields.push_back(line.substr(from));
        lines.push_back(fields);
    }
    return lines;
}

// The DRUX and PDF books the build's generators write from the samples,
// written once for the suite and copied into each home: the tests read them
// and never change them.
struct AppGeneratedBooks {
    plat::fs::TempFolder folder{"lectra-app-books-"};
    std::string drux, pdf;
    bool made = false;
};
const AppGeneratedBooks& AppSampleBooks() {
    static AppGeneratedBooks books;
    if (books.made) return books;
    books.made = true;
    books.drux = books.folder.path() + "/drux-book.drux";
    books.pdf = books.folder.path() + "/pdf-book.pdf";
    EXPECT_EQ(0, std::system((std::string(LECTRA_DRUXGEN_COMMAND) + " '" + LECTRA_RENDER_SAMPLES +
                              "/sample-book.txt' '" + books.drux + "' > /dev/null")
                                 .c_str()));
    EXPECT_EQ(0, std::system((std::string(LECTRA_PDFGEN_COMMAND) + " '" + LECTRA_READ_SAMPLES +
                              "/sample-book.pdfgen' '" + books.pdf + "' > /dev/null")
                                 .c_str()));
    return books;
}

// A data folder whose Documents holds a book of each kind, each under a name
// of its own (the library knows a book by its file name without extension).
struct AppHome {
    AppHome() : folder("lectra-app-") {
        documents = folder.path() + "/home/Documents";
        plat::fs::createDirectories(documents, 0755);
        const std::string samples = LECTRA_READ_SAMPLES;
        EXPECT_TRUE(plat::fs::copyFile(AppSampleBooks().drux, documents + "/drux-book.drux"));
        EXPECT_TRUE(plat::fs::copyFile(AppSampleBooks().pdf, documents + "/pdf-book.pdf"));
        EXPECT_TRUE(plat::fs::copyFile(samples + "/sample-book.txt", documents + "/text-book.txt"));
        EXPECT_TRUE(plat::fs::copyFile(std::string(LECTRA_TEST_DATA_DIR) + "/epub/engine.epub",
                                       documents + "/epub-book.epub"));
    }
    std::string home() const { return "'" + folder.path() + "/home'"; }
    plat::fs::TempFolder folder;
    std::string documents;
};

// Waits until `path` is a file, for at most `seconds`.
bool AppFileAppears(const std::string& path, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!plat::fs::isRegularFile(path)) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// The catalogue's books of `home` (a library that does not open: none),
// and how many of them have a title.
struct AppCatalogueCount {
    int books = -1, titled = -1;
};
AppCatalogueCount AppCountCatalogue(const std::string& file, int flags) {
    AppCatalogueCount count;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, flags, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT count(*), count(NULLIF(InfoText1, '')) FROM FileInfo", -1, &statement,
                               nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW) {
            count.books = sqlite3_column_int(statement, 0);
            count.titled = sqlite3_column_int(statement, 1);
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return count;
}
AppCatalogueCount AppCountBooks(const std::string& home) {
    return AppCountCatalogue(home + "/Library/Catalogue.sqlite", SQLITE_OPEN_READONLY);
}

// The same, of the catalogue as its files are now, while the program is
// paused: read from a copy of the file and its write-ahead log, as the next
// launch would recover it, since a reader of the files themselves could
// wait on a lock the paused program holds.
AppCatalogueCount AppCountBooksOnDisk(const std::string& home, const std::string& scratch) {
    const std::string from = home + "/Library/Catalogue.sqlite", to = scratch + "/Catalogue.sqlite";
    for (const char* part : {"", "-wal", "-shm"}) plat::fs::remove(to + part);
    if (!plat::fs::copyFile(from, to)) return {};
    plat::fs::copyFile(from + "-wal", to + "-wal");  // none after a checkpoint
    return AppCountCatalogue(to, SQLITE_OPEN_READWRITE);
}

}  // namespace

TEST(AppProgramTest, TheListShowsEveryBookWithItsTitleAndCover) {
    AppHome h;
    AppRunResult run = RunApp("--home " + h.home() + " --list", h.folder.path());
    ASSERT_EQ(0, run.status) << run.err;
    auto lines = AppLines(run.out);
    ASSERT_EQ(4u, lines.size()) << run.out;
    struct Expected {
        const char* name;
        const char* title;
        const char* author;
    };
    // The catalogue's order: the scan's, which is the folder's sorted one. A
    // book without a stored title is titled by its file name.
    const Expected expected[] = {{"drux-book", "Sample", ""},
                                 {"epub-book", "Engine Book", "Ann Author"},
                                 {"pdf-book", "pdf-book", ""},
                                 {"text-book", "text-book", ""}};
    for (size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        ASSERT_EQ(5u, lines[i].size());
        EXPECT_EQ(expected[i].name, lines[i][0]);
        EXPECT_EQ("2", lines[i][1]);
        EXPECT_EQ(expected[i].title, lines[i][2]);
        EXPECT_EQ(expected[i].author, lines[i][3]);
        // The cover is a picture file in the caches.
        ASSERT_FALSE(lines[i][4].empty());
        EXPECT_TRUE(plat::fs::isRegularFile(h.folder.path() + "/home/Library/Caches/" + lines[i][4]));
    }
    // The reading font was put in place.
    const std::string font = h.documents + "/Resources/Fonts/Reading/DroidSerif-Regular.ttf";
    EXPECT_GT(plat::fs::fileSize(font).value_or(0), 0u);

    // A second launch finds the same books and enters none twice, and leaves
    // the font the reader put there.
    ASSERT_TRUE(plat::fs::writeAtomic(font, "the reader's font"));
    AppRunResult again = RunApp("--home " + h.home() + " --list", h.folder.path());
    ASSERT_EQ(0, again.status) << again.err;
    EXPECT_EQ(run.out, again.out);
    EXPECT_TRUE(plat::fs::readFile(font) == std::optional<std::string>("the reader's font")) << "the font was replaced";
}

TEST(AppProgramTest, DamagedBooksAreListedWithoutInformation) {
    AppHome h;
    std::ofstream(h.documents + "/garbage.epub", std::ios::binary) << "not a book at all";
    const std::string epub = plat::fs::readFile(h.documents + "/epub-book.epub").value_or("");
    std::ofstream(h.documents + "/cut.epub", std::ios::binary) << epub.substr(0, epub.size() / 3);
    std::ofstream(h.documents + "/broken.pdf", std::ios::binary) << "%PDF-1.4\n1 0 obj<<";
    std::ofstream(h.documents + "/empty.drux", std::ios::binary) << "";
    // Books cut short, as by an upload that stopped: whatever of them reads
    // is listed (the cut DRUX book keeps its information, the PDF its
    // pages), and nothing crashes.
    for (const char* book : {"drux-book.drux", "pdf-book.pdf"}) {
        const std::string bytes = plat::fs::readFile(h.documents + "/" + book).value_or("");
        std::ofstream(h.documents + "/cut-" + book, std::ios::binary) << bytes.substr(0, bytes.size() / 3);
    }
    AppRunResult run = RunApp("--home " + h.home() + " --list", h.folder.path());
    ASSERT_EQ(0, run.status) << run.err;
    auto lines = AppLines(run.out);
    ASSERT_EQ(10u, lines.size()) << run.out;
    for (const auto& line : lines) {
        ASSERT_EQ(5u, line.size());
        EXPECT_EQ("2", line[1]) << line[0];
        if (line[0] != "garbage" && line[0] != "cut" && line[0] != "broken" && line[0] != "empty") continue;
        SCOPED_TRACE(line[0]);
        EXPECT_EQ((std::vector<std::string>{line[0], "2", "", "", ""}), line);
    }
}

TEST(AppProgramTest, UsageErrorsALibraryThatDoesNotOpenAndAFolderThatCannotBeMade) {
    plat::fs::TempFolder folder("lectra-app-usage-");
    for (const char* arguments : {"--unknown", "--home", "--profile watch --list", "--list extra"}) {
        SCOPED_TRACE(arguments);
        AppRunResult run = RunApp(arguments, folder.path());
        EXPECT_EQ(64, run.status);
        EXPECT_NE(std::string::npos, run.err.find("usage: lectra"));
    }
    // A library that cannot be opened (its file is a folder): one line, no
    // list.
    plat::fs::createDirectories(folder.path() + "/home/Library/Catalogue.sqlite", 0755);
    AppRunResult locked = RunApp("--home '" + folder.path() + "/home' --list", folder.path());
    EXPECT_EQ(3, locked.status);
    EXPECT_TRUE(locked.out.empty());
    EXPECT_NE(std::string::npos, locked.err.find("the library does not open")) << locked.err;
    // A data folder below a file.
    std::ofstream(folder.path() + "/file") << "x";
    AppRunResult run = RunApp("--home '" + folder.path() + "/file/home' --list", folder.path());
    EXPECT_EQ(3, run.status);
    EXPECT_TRUE(run.out.empty());
}

// A resource folder without the SDK's bundle ends the program before the
// kits start, with a line that names the folder.
TEST(AppProgramTest, AResourceFolderWithoutTheBundleEndsWithAMessage) {
    plat::fs::TempFolder folder("lectra-app-bundle-");
    setenv("LECTRA_RESOURCES", folder.path().c_str(), 1);
    AppRunResult run = RunApp("--home '" + folder.path() + "/home' --list", folder.path());
    unsetenv("LECTRA_RESOURCES");
    EXPECT_EQ(3, run.status);
    EXPECT_TRUE(run.out.empty());
    const std::string said = "lectra: the resource bundle OrvelKitResources is not in " + folder.path();
    EXPECT_NE(std::string::npos, run.err.find(said)) << run.err;
}

// Without a display (none set, or one that does not answer) lectra launches
// headless: it puts the font in place, enters the books and runs until
// SIGTERM or SIGINT, then ends cleanly, leaving a library that the next
// launch lists whole.
TEST(AppProgramTest, WithoutADisplayItRunsHeadlessUntilAStopSignal) {
    AppHome h;
    const std::string font = h.documents + "/Resources/Fonts/Reading/DroidSerif-Regular.ttf";
    const struct {
        const char* display;
        int signal;
    } runs[] = {{"", SIGTERM}, {":4093", SIGINT}};
    for (const auto& run : runs) {
        SCOPED_TRACE(std::string("DISPLAY=") + run.display + " signal " + std::to_string(run.signal));
        plat::fs::remove(font);
        const auto display = *run.display ? apptest::AppProcess::Display::Named : apptest::AppProcess::Display::None;
        apptest::AppProcess app({"--home", h.folder.path() + "/home"}, h.folder.path(), display, run.display);
        ASSERT_GT(app.pid, 0);
        ASSERT_TRUE(AppFileAppears(font, 120)) << app.Errors();
        // Still running: it waits for a signal.
        EXPECT_EQ(-1, app.Wait(0.5));
        ASSERT_EQ(0, kill(app.pid, run.signal));
        EXPECT_EQ(0, app.Wait(120)) << app.Errors();
        // --list needs no display either, even one that does not answer.
        apptest::AppProcess list({"--home", h.folder.path() + "/home", "--list"}, h.folder.path(), display,
                                 run.display);
        ASSERT_EQ(0, list.Wait(120)) << list.Errors();
        auto lines = AppLines(list.Output());
        ASSERT_EQ(4u, lines.size());
        for (const auto& line : lines) EXPECT_EQ("2", line[1]) << line[0];
        EXPECT_EQ("Engine Book", lines[1][2]);
    }
}

namespace {

// A home whose Documents holds `count` copies of the plain-text sample,
// book-100.txt onwards.
void AppTextBooks(const std::string& home, int count) {
    ASSERT_TRUE(plat::fs::createDirectories(home + "/Documents", 0755));
    for (int i = 0; i < count; ++i) {
        ASSERT_TRUE(plat::fs::copyFile(std::string(LECTRA_READ_SAMPLES) + "/sample-book.txt",
                                       home + "/Documents/book-" + std::to_string(100 + i) + ".txt"));
    }
}

// Stops the program at a moment when `holds` (a look at what it has
// written) is true: it is paused for each look and goes on between them, so
// that what the look saw is still so when the test acts, however slowly the
// test runs beside it. False when the program ended, or `seconds` passed,
// before such a moment.
bool AppStopWhen(apptest::AppProcess& app, const std::function<bool()>& holds, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (app.Pause()) {
        if (holds()) return true;
        app.Resume();
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

// The first launch has written a cover: the scan has begun.
bool AppCoverWritten(const std::string& home) {
    return !plat::fs::listDirectory(home + "/Library/Caches/Covers").empty();
}

// A further launch with --list lists all `count` text books, each with its
// title (the sample's is its file name) and a cover file.
void AppExpectEveryTextBookWhole(const std::string& home, const std::string& folder, int count) {
    apptest::AppProcess again({"--home", home, "--list"}, folder, apptest::AppProcess::Display::None);
    ASSERT_EQ(0, again.Wait(300)) << again.Errors();
    auto lines = AppLines(again.Output());
    ASSERT_EQ(static_cast<size_t>(count), lines.size());
    for (const auto& line : lines) {
        ASSERT_EQ(5u, line.size());
        EXPECT_EQ(line[0], line[2]);
        EXPECT_FALSE(line[4].empty()) << line[0];
        EXPECT_TRUE(plat::fs::isRegularFile(home + "/Library/Caches/" + line[4])) << line[4];
    }
}

}  // namespace

// A stop signal while the first launch enters a Documents folder of many
// books ends the program soon, after the book it is entering: the library
// holds only books entered whole, and the next launch enters the rest.
TEST(AppProgramTest, AStopSignalDuringTheScanEndsItAfterTheBookItIsEntering) {
    constexpr int kBooks = 8;
    const struct {
        bool list;
        int signal;
        int code;
    } runs[] = {{true, SIGTERM, 3}, {false, SIGINT, 0}};
    for (const auto& run : runs) {
        SCOPED_TRACE(std::string(run.list ? "--list" : "headless") + ", signal " + std::to_string(run.signal));
        plat::fs::TempFolder folder("lectra-app-stop-");
        const std::string home = folder.path() + "/home";
        AppTextBooks(home, kBooks);
        std::vector<std::string> arguments = {"--home", home};
        if (run.list) arguments.push_back("--list");
        apptest::AppProcess app(arguments, folder.path(), apptest::AppProcess::Display::None);
        ASSERT_GT(app.pid, 0);
        // Stopped while the scan is under way with two books or more still
        // to enter, which the signal is seen before.
        ASSERT_TRUE(AppStopWhen(
            app,
            [&] {
                const AppCatalogueCount entered = AppCountBooksOnDisk(home, folder.path());
                return AppCoverWritten(home) && entered.books >= 1 && entered.books <= kBooks - 2;
            },
            120))
            << app.Errors();
        ASSERT_EQ(0, kill(app.pid, run.signal));
        app.Resume();
        EXPECT_EQ(run.code, app.Wait(120)) << app.Errors();
        if (run.list) {
            EXPECT_TRUE(app.Output().empty());
            EXPECT_NE(std::string::npos, app.Errors().find("stopped before the library was listed")) << app.Errors();
        }
        const AppCatalogueCount first = AppCountBooks(home);
        EXPECT_GE(first.books, 1);
        EXPECT_LT(first.books, kBooks);
        EXPECT_EQ(first.books, first.titled);
        AppExpectEveryTextBookWhole(home, folder.path(), kBooks);
    }
}

// A launch killed while it enters a book of Documents leaves that book's
// row without its information; the next launch reads it again, and lists
// every book with its title and cover.
TEST(AppProgramTest, ABookWhoseImportWasKilledGetsItsTitleAndCoverAtTheNextLaunch) {
    constexpr int kBooks = 6;
    plat::fs::TempFolder folder("lectra-app-kill-");
    const std::string home = folder.path() + "/home";
    AppTextBooks(home, kBooks);
    apptest::AppProcess app({"--home", home, "--list"}, folder.path(), apptest::AppProcess::Display::None);
    ASSERT_GT(app.pid, 0);
    // Killed at a moment when a book's row is entered without its
    // information.
    ASSERT_TRUE(AppStopWhen(
        app,
        [&] {
            const AppCatalogueCount entered = AppCountBooksOnDisk(home, folder.path());
            return entered.books >= 1 && entered.titled < entered.books;
        },
        120))
        << app.Errors();
    ASSERT_EQ(0, kill(app.pid, SIGKILL));
    app.Wait(120);
    const AppCatalogueCount first = AppCountBooks(home);
    ASSERT_GE(first.books, 1);
    ASSERT_LT(first.titled, first.books) << "the kill left no book half entered";
    AppExpectEveryTextBookWhole(home, folder.path(), kBooks);
}

namespace {

// The page between the home page's bars on the tablet (points).
constexpr double kPageTop = 72, kPageBottom = 928;

struct ScreenshotRun {
    int status = -1;
    std::string errors;
};

// lectra on `book` without a display, writing its screenshot to `out`.
ScreenshotRun AppScreenshot(const std::string& home, const std::string& book, const std::string& out,
                            const std::string& folder, const std::vector<std::string>& environment = {},
                            const std::string& input = "/dev/null") {
    apptest::AppProcess app({"--home", home, "--screenshot", out, book}, folder, apptest::AppProcess::Display::None,
                            {}, environment, input);
    ScreenshotRun run;
    run.status = app.Wait(300);
    run.errors = app.Errors();
    return run;
}

}  // namespace

// Each of the main job's books, given to lectra on its command line, is
// copied into Documents, opened from the library in the reading screen, and
// the screenshot shows its first page with the ink and colour lectra-read
// draws for it, in the same places.
TEST(AppProgramTest, TheScreenshotShowsEachBooksFirstPageWhereLectraReadDrawsIt) {
    plat::fs::TempFolder folder("lectra-app-shot-");
    const auto books = apptest::MainJobBooks(folder.path());
    ASSERT_EQ(4u, books.size());
    for (size_t i = 0; i < books.size(); ++i) {
        const std::string& book = books[i];
        SCOPED_TRACE(book);
        const std::string home = folder.path() + "/home-" + std::to_string(i);
        const std::string out = folder.path() + "/shot-" + std::to_string(i) + ".png";
        const std::string bytes = plat::fs::readFile(book).value_or("");
        ScreenshotRun run = AppScreenshot(home, book, out, folder.path());
        ASSERT_EQ(0, run.status) << run.errors;
        EXPECT_EQ(plat::fs::readFile(home + "/Documents/" + plat::fs::fileName(book)).value_or("-"), bytes);
        auto shown = plat::Image::fromFile(out);
        ASSERT_TRUE(shown);
        // The window of the tablet at its scale.
        EXPECT_EQ(1536, shown->pixelWidth());
        EXPECT_EQ(2048, shown->pixelHeight());
        auto expected = apptest::LectraReadPicture(book, "768x1024@2", folder.path());
        ASSERT_TRUE(expected);
        const apptest::PixelBox ink = apptest::BoxOf(*expected, 2, apptest::PixelKind::Ink, kPageTop, kPageBottom);
        ASSERT_GT(ink.count, 50);
        for (auto kind : {apptest::PixelKind::Ink, apptest::PixelKind::Colour}) {
            SCOPED_TRACE(kind == apptest::PixelKind::Ink ? "ink" : "colour");
            apptest::ExpectSameBox(apptest::BoxOf(*shown, 2, kind, kPageTop, kPageBottom),
                                   apptest::BoxOf(*expected, 2, kind, kPageTop, kPageBottom));
        }
    }
}

// A book that does not open (damaged, no password, a wrong one from the
// environment or from standard input) ends the program with 4 and one line
// that says why, writes no screenshot and never shows the password; the
// right password, from either, opens the book.
TEST(AppProgramTest, ABookThatDoesNotOpenEndsWithAMessageAndTheRightPasswordOpensIt) {
    plat::fs::TempFolder folder("lectra-app-locked-");
    const std::string locked = folder.path() + "/locked.pdf";
    ASSERT_TRUE(plat::fs::copyFile(std::string(LECTRA_TEST_DATA_DIR) + "/pdf/enc_r4_aes_128.pdf", locked));
    const std::string garbage = folder.path() + "/garbage.epub";
    ASSERT_TRUE(plat::fs::writeAtomic(garbage, "not a book at all"));
    const std::string cut = folder.path() + "/cut.pdf";
    ASSERT_TRUE(plat::fs::writeAtomic(cut, "%PDF-1.4\n1 0 obj<<"));
    ASSERT_TRUE(plat::fs::writeAtomic(folder.path() + "/wrong.txt", "wrong-secret\n"));
    ASSERT_TRUE(plat::fs::writeAtomic(folder.path() + "/right.txt", "user\n"));
    const struct {
        const char* name;
        std::string book;
        std::vector<std::string> environment;
        std::string input;
        int status;
        const char* message;
    } cases[] = {
        {"damaged", garbage, {}, "/dev/null", 4, "garbage.epub cannot be opened"},
        {"cut short", cut, {}, "/dev/null", 4, "cut.pdf cannot be opened"},
        {"no password", locked, {}, "/dev/null", 4, "locked.pdf needs a password"},
        {"wrong from the environment", locked, {"LECTRA_PASSWORD=wrong-secret"}, "/dev/null", 4,
         "locked.pdf does not open with that password"},
        {"wrong from standard input", locked, {}, folder.path() + "/wrong.txt", 4,
         "locked.pdf does not open with that password"},
        {"right from the environment", locked, {"LECTRA_PASSWORD=user"}, "/dev/null", 0, nullptr},
        {"right from standard input", locked, {}, folder.path() + "/right.txt", 0, nullptr},
    };
    // The password's variable is only what each case gives.
    unsetenv("LECTRA_PASSWORD");
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string out = folder.path() + "/shot-" + std::to_string(++n) + ".png";
        ScreenshotRun run = AppScreenshot(folder.path() + "/home-" + std::to_string(n), c.book, out, folder.path(),
                                          c.environment, c.input);
        EXPECT_EQ(c.status, run.status) << run.errors;
        EXPECT_EQ(std::string::npos, run.errors.find("wrong-secret")) << run.errors;
        if (c.message) {
            EXPECT_NE(std::string::npos, run.errors.find(std::string("lectra: ") + c.message)) << run.errors;
            EXPECT_FALSE(plat::fs::exists(out));
        } else {
            EXPECT_TRUE(plat::Image::fromFile(out)) << run.errors;
        }
    }
}

// The book goes into Documents under its own name, and the program's end
// closes it as the reader's close does; the same book again is used as it
// is; another file of that name is never replaced, nor is a
// book of another kind opened under a catalogued name; a file that is not a
// book is refused; the options are checked.
TEST(AppProgramTest, ABookIsCopiedUnderItsNameAndNeverOverAnotherFile) {
    plat::fs::TempFolder folder("lectra-app-copy-");
    const std::string home = folder.path() + "/home";
    const std::string book = folder.path() + "/text-book.txt";
    ASSERT_TRUE(plat::fs::copyFile(std::string(LECTRA_READ_SAMPLES) + "/sample-book.txt", book));
    const std::string copied = home + "/Documents/text-book.txt";
    ASSERT_EQ(0, AppScreenshot(home, book, folder.path() + "/a.png", folder.path()).status);
    const std::string bytes = plat::fs::readFile(book).value_or("");
    EXPECT_EQ(bytes, plat::fs::readFile(copied).value_or("-"));
    // The end closed the book's screen, which kept its reading record.
    EXPECT_EQ(1u, plat::fs::listDirectory(home + "/Library/UserData/ReadingRecords").size());
    // The same book again, and the copy in Documents itself.
    ASSERT_EQ(0, AppScreenshot(home, book, folder.path() + "/b.png", folder.path()).status);
    ASSERT_EQ(0, AppScreenshot(home, copied, folder.path() + "/c.png", folder.path()).status);

    plat::fs::createDirectories(folder.path() + "/other", 0755);
    ASSERT_TRUE(plat::fs::writeAtomic(folder.path() + "/other/text-book.txt", "another text"));
    const std::string epub = folder.path() + "/other/text-book.epub";
    ASSERT_TRUE(plat::fs::copyFile(std::string(LECTRA_TEST_DATA_DIR) + "/epub/engine.epub", epub));
    ASSERT_TRUE(plat::fs::writeAtomic(folder.path() + "/notes.doc", "a letter"));
    const struct {
        const char* name;
        std::string book;
        const char* message;
    } refused[] = {
        {"another file of the name", folder.path() + "/other/text-book.txt",
         "Documents already holds another file named \"text-book.txt\"; it is not replaced"},
        {"a catalogued name", epub, "the library has another book named \"text-book\""},
        {"not a book", folder.path() + "/notes.doc", "is not a book lectra reads"},
        {"no file", folder.path() + "/missing.epub", "missing.epub is not a file"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        ScreenshotRun run = AppScreenshot(home, c.book, folder.path() + "/refused.png", folder.path());
        EXPECT_EQ(3, run.status);
        EXPECT_NE(std::string::npos, run.errors.find(c.message)) << run.errors;
        EXPECT_FALSE(plat::fs::exists(folder.path() + "/refused.png"));
    }
    EXPECT_EQ(bytes, plat::fs::readFile(copied).value_or("-"));
    EXPECT_TRUE(plat::fs::isRegularFile(home + "/Documents/text-book.epub")) << "copied, but not opened";

    for (const std::string& arguments : {std::string("--screenshot x.png"), "'" + book + "' '" + book + "'",
                                        "--list '" + book + "'", "--list --screenshot x.png '" + book + "'"}) {
        SCOPED_TRACE(arguments);
        AppRunResult run = RunApp("--home '" + home + "' " + arguments, folder.path());
        EXPECT_EQ(64, run.status);
        EXPECT_NE(std::string::npos, run.err.find("usage: lectra"));
    }
}

// A book's kind is read from its extension in any letter case: the scan
// enters LOUD.PDF as the PDF book it is (titled, its first page drawn as its
// cover, where a book misread has neither), and lectra copies Quiet.Pdf in
// and opens it in the reading screen.
TEST(AppProgramTest, AnExtensionInCapitalsIsTheBooksKindAllTheSame) {
    plat::fs::TempFolder folder("lectra-app-case-");
    const std::string home = folder.path() + "/home";
    plat::fs::createDirectories(home + "/Documents", 0755);
    ASSERT_TRUE(plat::fs::copyFile(AppSampleBooks().pdf, home + "/Documents/LOUD.PDF"));
    AppRunResult run = RunApp("--home '" + home + "' --list", folder.path());
    ASSERT_EQ(0, run.status) << run.err;
    auto lines = AppLines(run.out);
    ASSERT_EQ(1u, lines.size()) << run.out;
    ASSERT_EQ(5u, lines[0].size());
    EXPECT_EQ("LOUD", lines[0][0]);
    EXPECT_EQ("LOUD", lines[0][2]);
    EXPECT_FALSE(lines[0][4].empty()) << "no cover: not read as a PDF book";

    const std::string quiet = folder.path() + "/Quiet.Pdf";
    ASSERT_TRUE(plat::fs::copyFile(AppSampleBooks().pdf, quiet));
    ScreenshotRun shot = AppScreenshot(home, quiet, folder.path() + "/quiet.png", folder.path());
    EXPECT_EQ(0, shot.status) << shot.errors;
    EXPECT_TRUE(plat::fs::isRegularFile(home + "/Documents/Quiet.Pdf"));
    EXPECT_TRUE(plat::fs::isRegularFile(folder.path() + "/quiet.png"));
}

// The list escapes what would break its lines: a tab, a line break or a
// backslash in a book's name stays inside its field, and reads back.
TEST(AppProgramTest, TheListEscapesTabsLineBreaksAndBackslashesInNames) {
    plat::fs::TempFolder folder("lectra-app-names-");
    const std::string documents = folder.path() + "/home/Documents";
    plat::fs::createDirectories(documents, 0755);
    const std::string sample = std::string(LECTRA_READ_SAMPLES) + "/sample-book.txt";
    for (const char* name : {"back\\slash.txt", "line\nbreak.txt", "tab\there.txt"})
        ASSERT_TRUE(plat::fs::copyFile(sample, documents + "/" + name));
    AppRunResult run = RunApp("--home '" + folder.path() + "/home' --list", folder.path());
    ASSERT_EQ(0, run.status) << run.err;
    auto lines = AppLines(run.out);
    ASSERT_EQ(3u, lines.size()) << run.out;
    std::vector<std::string> names;
    for (const auto& line : lines) {
        ASSERT_EQ(5u, line.size()) << run.out;
        names.push_back(line[0]);
        EXPECT_EQ(line[0], line[2]) << "a plain-text book is titled by its name";
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ((std::vector<std::string>{"back\\\\slash", "line\\nbreak", "tab\\there"}), names);
}

namespace {

// Pixels of strong green in a pixel rectangle: the running state's Wi-Fi
// sign (the failed state has none).
struct AppPixelCount {
    int green = 0;
};
AppPixelCount AppGreenPixels(const plat::Image& image, int left, int top, int right, int bottom) {
    AppPixelCount counted;
    const int from = std::max(0, left), to = std::min(right, image.pixelWidth());
    for (int y = std::max(0, top); y < std::min(bottom, image.pixelHeight()); ++y) {
        const uint8_t* row = apptest::PixelRow(image, y);
        for (int x = from; x < to; ++x) {
            const uint32_t p = apptest::PixelWord(row, x);
            const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            if (g > r + 60 && g > b + 60) ++counted.green;
        }
    }
    return counted;
}

}  // namespace

TEST(AppProgramTest, TransferPrintsTheLoopbackAddressAndACodeAndItsScreenshotShowsTheRunningState) {
    plat::fs::TempFolder folder("lectra-transfer-");
    const std::string png = folder.path() + "/s.png";
    AppRunResult run = RunApp("transfer --home '" + folder.path() +
                                  "/home' --bind 127.0.0.1 --port 0 --for 1 --screenshot '" + png + "'",
                              folder.path());
    ASSERT_EQ(run.status, 0) << run.err;
    const auto lines = AppLines(run.out);
    ASSERT_GE(lines.size(), 2u) << run.out;
    EXPECT_TRUE(lines[0][0].starts_with("address http://127.0.0.1:")) << lines[0][0];
    EXPECT_NE(lines[0][0], "address http://127.0.0.1:0");
    ASSERT_EQ(lines[1][0].size(), std::string("code ").size() + 8) << lines[1][0];
    EXPECT_TRUE(lines[1][0].starts_with("code "));

    // The tablet's form sheet (540 x 620 points at the middle of 768 x 1024,
    // two pixels a point): its panel holds the green Wi-Fi sign.
    auto picture = plat::Image::fromFile(png);
    ASSERT_TRUE(picture);
    ASSERT_EQ(picture->pixelWidth(), 1536);
    const int sheetLeft = (768 - 540) / 2 * 2, sheetTop = (1024 - 620) / 2 * 2;
    const int panelTop = sheetTop + 45 * 2, panelBottom = panelTop + 180 * 2;
    EXPECT_GT(AppGreenPixels(*picture, sheetLeft, panelTop, sheetLeft + 540 * 2, panelBottom).green, 200);
    // Outside the sheet nothing is green.
    EXPECT_EQ(AppGreenPixels(*picture, 0, 0, 1536, sheetTop).green, 0);
}

TEST(AppProgramTest, TransferRefusesBadArgumentsAndSaysWhenItsServiceCannotListen) {
    plat::fs::TempFolder folder("lectra-transfer-");
    const std::pair<const char*, int> cases[] = {
        {"--bind localhost", 64},     {"--bind 10.0.0", 64},   {"--port 65536", 64}, {"--port -1", 64},
        {"--port 80x", 64},           {"--for 0", 64},         {"--for soon", 64},   {"--list", 64},
        {"book.epub", 64},            {"--bind", 64},
        // TEST-NET-1: no interface has it, so the service cannot listen.
        {"--bind 192.0.2.1 --port 0 --for 1", 3},
    };
    const std::string png = folder.path() + "/failed.png";
    for (const auto& [arguments, status] : cases) {
        AppRunResult run = RunApp("transfer --home '" + folder.path() + "/home' " + arguments +
                                      (status == 3 ? " --screenshot '" + png + "'" : ""),
                                  folder.path());
        EXPECT_EQ(run.status, status) << arguments << ": " << run.err;
        if (status == 3) {
            EXPECT_NE(run.err.find("the transfer service does not start on 192.0.2.1"), std::string::npos) << run.err;
            EXPECT_EQ(run.out, "");
            // The failed state's pictures are grey: the probe of the running
            // state finds no green.
            auto picture = plat::Image::fromFile(png);
            ASSERT_TRUE(picture);
            EXPECT_EQ(AppGreenPixels(*picture, 0, 0, picture->pixelWidth(), picture->pixelHeight()).green, 0);
        }
    }
}

namespace {

// The pixels of a picture's band of pixel rows [top, bottom) that `kind`
// accepts: their count and their box in pixels.
struct AppPixelBox {
    int count = 0, left = INT32_MAX, top = INT32_MAX, right = -1, bottom = -1;
};
template <class Kind>
AppPixelBox AppPixelsOf(const plat::Image& image, int top, int bottom, Kind kind) {
    AppPixelBox box;
    const int width = image.pixelWidth();
    for (int y = std::max(0, top); y < std::min(bottom, image.pixelHeight()); ++y) {
        const uint8_t* row = apptest::PixelRow(image, y);
        for (int x = 0; x < width; ++x) {
            const uint32_t p = apptest::PixelWord(row, x);
            if (!kind((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF)) continue;
            ++box.count;
            if (x < box.left) box.left = x;
            if (y < box.top) box.top = y;
            if (x + 1 > box.right) box.right = x + 1;
            if (y + 1 > box.bottom) box.bottom = y + 1;
        }
    }
    return box;
}

// The search-hit overlay's translucent blue over the grey page: as much
// red as green and far more blue; over the word's black ink, a dark blue.
bool AppOverlaid(int r, int g, int b) { return std::abs(r - g) < 12 && b > r + 60; }
bool AppOverlaidInk(int r, int g, int b) { return r < 50 && g < 50 && b > 60 && b < 140; }
// The list's highlighted match: orange (0.88, 0.43, 0.02).
bool AppMatchOrange(int r, int g, int b) { return r > 180 && g > 70 && g < 150 && b < 60; }

}  // namespace

// lectra --search on the plain-text book prints a row for each hit (its
// contents entry, its percentage, its context with the match in brackets)
// and the status row, and writes the search screen listing them; with
// --choose 2 it writes the reading screen on the second hit, the word
// marked by the search-hit overlay. A hit past the list, and a search or
// choice without what it needs, end with 64 and one line.
TEST(AppProgramTest, ASearchPrintsItsRowsAndWritesTheSearchScreenOrTheChosenHitMarked) {
    plat::fs::TempFolder folder("lectra-app-search-");
    const std::string book = folder.path() + "/keeper.txt";
    ASSERT_TRUE(plat::fs::copyFile(std::string(LECTRA_READ_SAMPLES) + "/sample-book.txt", book));
    const std::string home = folder.path() + "/home";
    const auto search = [&](std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), {"--home", home, "--search", "lamp"});
        arguments.push_back(book);
        apptest::AppProcess app(arguments, folder.path(), apptest::AppProcess::Display::None);
        AppRunResult run;
        run.status = app.Wait(300);
        run.out = app.Output();
        run.err = app.Errors();
        return run;
    };
    // The book holds "lamp" twice, in its second and fourth chapters.
    const auto expectRows = [](const std::string& out) {
        const auto lines = AppLines(out);
        ASSERT_EQ(lines.size(), 3u) << out;
        double before = -1;
        for (size_t i = 0; i < 2; ++i) {
            SCOPED_TRACE(out);
            ASSERT_EQ(lines[i].size(), 3u);
            EXPECT_FALSE(lines[i][0].empty());
            // A plain-text hit's place is its percentage of the book.
            const std::string& page = lines[i][1];
            ASSERT_TRUE(page.size() > 4 && page.ends_with("%") && page[page.size() - 4] == '.') << page;
            const double percent = std::stod(page);
            EXPECT_GT(percent, before);
            EXPECT_LT(percent, 100);
            before = percent;
            EXPECT_NE(lines[i][2].find("[lamp]"), std::string::npos);
        }
        EXPECT_NE(lines[0][2].find("and the [lamp] sat"), std::string::npos);
        EXPECT_NE(lines[1][2].find("the oil [lamp]."), std::string::npos);
        // The status row: the search finished with its count.
        ASSERT_EQ(lines[2].size(), 1u);
        EXPECT_NE(lines[2][0].find(" 2 "), std::string::npos);
    };

    // The search screen: the tablet's form sheet (540 x 620 points in the
    // middle of 768 x 1024, two pixels a point) lists the two hits, their
    // matches in orange; nothing is marked on the page.
    const std::string listed = folder.path() + "/listed.png";
    AppRunResult run = search({"--screenshot", listed});
    ASSERT_EQ(run.status, 0) << run.err;
    expectRows(run.out);
    auto picture = plat::Image::fromFile(listed);
    ASSERT_TRUE(picture);
    ASSERT_EQ(picture->pixelWidth(), 1536);
    ASSERT_EQ(picture->pixelHeight(), 2048);
    const int sheetLeft = (768 - 540) / 2 * 2, sheetTop = (1024 - 620) / 2 * 2;
    const AppPixelBox orange = AppPixelsOf(*picture, 0, 2048, AppMatchOrange);
    EXPECT_GT(orange.count, 100);
    EXPECT_GE(orange.left, sheetLeft);
    EXPECT_LE(orange.right, sheetLeft + 540 * 2);
    EXPECT_GE(orange.top, sheetTop);
    EXPECT_LE(orange.bottom, sheetTop + 620 * 2);
    EXPECT_EQ(AppPixelsOf(*picture, 0, 2048, AppOverlaid).count, 0);

    // The second hit chosen: the reading screen shows its page with one
    // word's box under the overlay, the word's ink inside it.
    const std::string chosen = folder.path() + "/chosen.png";
    run = search({"--choose", "2", "--screenshot", chosen});
    ASSERT_EQ(run.status, 0) << run.err;
    expectRows(run.out);
    picture = plat::Image::fromFile(chosen);
    ASSERT_TRUE(picture);
    const AppPixelBox overlay = AppPixelsOf(*picture, 0, 2048, AppOverlaid);
    ASSERT_GT(overlay.count, 200);
    EXPECT_LT(overlay.right - overlay.left, 150 * 2) << "more than a word marked";
    EXPECT_LT(overlay.bottom - overlay.top, 50 * 2) << "more than a line marked";
    const AppPixelBox ink = AppPixelsOf(*picture, overlay.top, overlay.bottom, AppOverlaidInk);
    EXPECT_GT(ink.count, 20);
    EXPECT_GE(ink.left, overlay.left);
    EXPECT_LE(ink.right, overlay.right);
    EXPECT_EQ(AppPixelsOf(*picture, 0, 2048, AppMatchOrange).count, 0) << "the search screen is still up";

    // Bad arguments.
    run = search({"--choose", "3"});
    EXPECT_EQ(run.status, 64);
    EXPECT_NE(run.err.find("--choose 3: the search found 2 hits"), std::string::npos) << run.err;
    EXPECT_EQ(AppLines(run.out).size(), 3u) << "the rows are printed before";
    const std::pair<std::string, std::string> refused[] = {
        {"--search", "--search needs a text"},
        {"--search '' keeper.txt", "--search needs a text"},
        {"--search lamp", "--search needs BOOK"},
        {"--choose 2 keeper.txt", "--choose needs --search"},
        {"--search lamp --choose two keeper.txt", "--choose needs the number of a hit"},
        {"--search lamp --choose 0 keeper.txt", "--choose needs the number of a hit"},
        {"--search lamp --choose 2x keeper.txt", "--choose needs the number of a hit"},
        {"--search lamp --list", "usage: lectra"},
    };
    for (const auto& [arguments, message] : refused) {
        AppRunResult refusal = RunApp("--home '" + home + "' " + arguments, folder.path());
        EXPECT_EQ(refusal.status, 64) << arguments;
        EXPECT_NE(refusal.err.find(message), std::string::npos) << arguments << ": " << refusal.err;
        EXPECT_EQ(refusal.out, "") << arguments;
    }
}

// lectra --search over an EPUB book lists the hits the engine's own search
// steps find in the same book (lectra-engine --search), in their order and
// with their contexts, across the requests for more its 163 hits of "e"
// take; the places go forward through the book.
TEST(AppProgramTest, AnEpubSearchListsTheHitsTheEngineFinds) {
    plat::fs::TempFolder folder("lectra-app-epub-search-");
    const std::string book = folder.path() + "/orchard.epub";
    ASSERT_EQ(0, std::system(("python3 '" + std::string(LECTRA_READ_SAMPLES) +
                              "/../epub-fixtures/make_fixtures.py' --reader-book '" + book + "'")
                                 .c_str()));
    const AppRunResult app = RunApp("--home '" + folder.path() + "/home' --search e '" + book + "'", folder.path());
    ASSERT_EQ(app.status, 0) << app.err;
    const std::string found = folder.path() + "/engine.txt";
    ASSERT_EQ(0, std::system((std::string(LECTRA_ENGINE_COMMAND) + " 3 '" + book + "' --search e > '" + found +
                              "' 2> /dev/null")
                                 .c_str()));
    // The engine's lines: `hit N: page P [RECT] "CONTEXT"`, then `search: N hits`.
    std::vector<std::string> engine;
    std::optional<size_t> count;
    std::istringstream lines(plat::fs::readFile(found).value_or(""));
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with("hit ")) {
            const size_t quote = line.find(" \"");
            ASSERT_TRUE(quote != std::string::npos && line.ends_with("\"")) << line;
            engine.push_back(line.substr(quote + 2, line.size() - quote - 3));
            ASSERT_EQ(engine.back().find_first_of("[]\\\t"), std::string::npos) << line;
        } else if (line.starts_with("search: ")) {
            count = std::stoul(line.substr(8));
        }
    }
    ASSERT_TRUE(count);
    ASSERT_EQ(engine.size(), *count);
    ASSERT_GT(*count, 100u) << "the hits pass the list's first hundred";

    const auto rows = AppLines(app.out);
    ASSERT_EQ(rows.size(), *count + 1) << app.out;
    EXPECT_EQ(rows.back(), std::vector<std::string>{"Search finished, Found " + std::to_string(*count) + " results"});
    std::vector<std::string> listed;
    double place = 0;
    for (size_t i = 0; i < *count; ++i) {
        ASSERT_EQ(rows[i].size(), 3u) << i;
        const double percent = std::stod(rows[i][1]);
        EXPECT_GE(percent, place) << i;
        place = percent;
        // The one-letter match in brackets, taken out.
        std::string context = rows[i][2];
        const size_t open = context.find('[');
        ASSERT_TRUE(open != std::string::npos && open + 2 < context.size() && context[open + 2] == ']') << context;
        EXPECT_TRUE(context[open + 1] == 'e' || context[open + 1] == 'E') << context;
        context.erase(open + 2, 1);
        context.erase(open, 1);
        listed.push_back(context);
    }
    ASSERT_FALSE(listed.empty());
    EXPECT_EQ(listed.front(), engine.front());
    EXPECT_EQ(listed.back(), engine.back());
    EXPECT_EQ(listed, engine);
}

// lectra --search over a protected book (DRUXRightsBook.h) opened with the
// user password lists no row past the book's rights: page 1's hit with its
// context, page 4's without (its text may not be taken), none of pages 2
// and 3, which the reader may not see.
TEST(AppProgramTest, ASearchListsNoHitPastTheBooksRights) {
    plat::fs::TempFolder folder("lectra-app-rights-");
    const std::string book = folder.path() + "/rights.drux";
    {
        orveltest::OrvelDruxKit kit;
        ASSERT_EQ("", orveltest::WriteDRUXRightsBook(book));
    }
    apptest::AppProcess app({"--home", folder.path() + "/home", "--search", "zebra", book}, folder.path(),
                            apptest::AppProcess::Display::None, {}, {"LECTRA_PASSWORD=reader"});
    ASSERT_EQ(app.Wait(300), 0) << app.Errors();
    const auto lines = AppLines(app.Output());
    ASSERT_EQ(lines.size(), 3u) << app.Output();
    ASSERT_EQ(lines[0].size(), 3u);
    EXPECT_EQ(lines[0][1], "Page 1");
    EXPECT_NE(lines[0][2].find("[zebra] sentence 1."), std::string::npos) << lines[0][2];
    ASSERT_EQ(lines[1].size(), 3u);
    EXPECT_EQ(lines[1][1], "Page 4");
    EXPECT_EQ(lines[1][2].find("sentence"), std::string::npos) << lines[1][2];
    EXPECT_NE(lines[2][0].find(" 2 "), std::string::npos) << lines[2][0];
    for (const char* hidden : {"sentence 2", "sentence 3", "sentence 4"})
        EXPECT_EQ(app.Output().find(hidden), std::string::npos) << hidden;
}

TEST(AppProgramTest, TransferEndsWhenWrongAccessCodesStopItsService) {
    plat::fs::TempFolder folder("lectra-transfer-");
    apptest::AppProcess app({"transfer", "--home", folder.path() + "/home", "--bind", "127.0.0.1", "--port", "0",
                             "--for", "300"},
                            folder.path(), apptest::AppProcess::Display::None);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(240);
    while (app.Output().find("\ncode ") == std::string::npos && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const auto lines = AppLines(app.Output());
    ASSERT_GE(lines.size(), 2u) << app.Errors();
    const std::string base = lines[0][0].substr(std::string("address ").size());
    for (int i = 0; i < 4; ++i)
        std::system(("curl -s -o /dev/null '" + base + "/?code=WRONG" + std::to_string(i) + "'").c_str());
    // The fifth is answered with the page that says the service stopped.
    const std::string fifth = folder.path() + "/fifth.txt";
    std::system(
        ("curl -s -o '" + fifth + "' -w '%{http_code}' '" + base + "/?code=WRONG4' > '" + fifth + ".status'").c_str());
    EXPECT_EQ(plat::fs::readFile(fifth + ".status"), "503");
    EXPECT_NE(plat::fs::readFile(fifth).value_or("").find("The transfer service has stopped"), std::string::npos);
    EXPECT_EQ(app.Wait(60), 3) << app.Errors();
    EXPECT_NE(app.Errors().find("the transfer service stopped after too many wrong access codes"), std::string::npos)
        << app.Errors();
}

// An orderly run removes what it made in the temporary folder: the kits'
// working folder, lectra-read's private data folder. Each run gets an empty
// TMPDIR of its own, looked at once the program has ended.
TEST(AppProgramTest, OrderlyRunsLeaveTheirTemporaryFolderEmpty) {
    AppHome h;
    const std::string app = LECTRA_APP_COMMAND, read = LECTRA_READ_COMMAND;
    std::string book(1, '\'');
    book += LECTRA_READ_SAMPLES;
    book += "/sample-book.txt'";
    const std::pair<const char*, std::string> runs[] = {
        {"lectra --list", app + " --home " + h.home() + " --list"},
        {"lectra transfer", app + " transfer --home " + h.home() + " --bind 127.0.0.1 --port 0 --for 1"},
        {"lectra-read a page", read + " " + book + " -o '" + h.folder.path() + "/page.png'"},
        {"lectra-read --info", read + " " + book + " --info"},
    };
    int n = 0;
    for (const auto& [what, command] : runs) {
        SCOPED_TRACE(what);
        const std::string temp = h.folder.path() + "/tmp-" + std::to_string(++n);
        ASSERT_TRUE(plat::fs::createDirectories(temp, 0700));
        const std::string err = h.folder.path() + "/stderr.txt";
        const int status = std::system(("TMPDIR='" + temp + "' " + command + " < /dev/null > /dev/null 2> '" + err + "'").c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << plat::fs::readFile(err).value_or("");
        std::vector<std::string> left;
        for (const auto& entry : std::filesystem::directory_iterator(temp)) left.push_back(entry.path().filename());
        EXPECT_TRUE(left.empty()) << "left in TMPDIR: " << ::testing::PrintToString(left);
    }
}
