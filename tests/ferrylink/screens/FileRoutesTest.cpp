// The file routes over loopback with a screen that keeps a real folder:
// which paths they take, the list and progress texts (read back by a
// script engine), downloads, deletions and uploads stored through the
// screen, and the names from the browser that must reach no file.
#include <gtest/gtest.h>
#include <locale.h>

#include <cmath>

#include "FerrylinkBooksViewController.h"
#include "FerrylinkClient.h"
#include "FileResource.h"
#include "core/Env.h"
#include "core/Text.h"

namespace ferrylink::test {
namespace {

// A screen over one folder: it offers the names of `listed` (whether or
// not such a file exists), stores an upload by moving it into the folder
// and deletes by removing the file, noting every call.
class FolderScreen : public WebFileResourceDelegate {
public:
    explicit FolderScreen(std::string folder) : m_folder(std::move(folder)) {}

    // The count comes straight from `listed`, which tests may fill with names that have no file,
    // so count and folder can differ on purpose.
    int64_t numberOfFiles() override { return static_cast<int64_t>(listed.size()); }
    // The date and size are constants, so the list text a test expects doesn't depend on the bytes
    // stored: a book of 1000 bytes is still listed as "4Byte". An index outside the list, a
    // negative one included, makes `at` throw.
    std::shared_ptr<WebFileInfo> fileNameAtIndex(int64_t index) override {
        auto info = std::make_shared<WebFileInfo>();
        info->setStrFileName(listed.at(static_cast<size_t>(index)));
        info->setStrModification("2015-03-07 09:05:30");
        info->setStrFileSize("4Byte");
        return info;
    }
    // Joins without looking at the name, so a name such as ".." would lead out of the folder. This
    // screen refuses nothing on a download; the tests rely on that to see the routes themselves
    // turn such names away.
    std::optional<std::string> filePathForFileName(const std::string& name) override {
        return plat::fs::join(m_folder, name);
    }
    float getProgressFloat() override { return progress; }
    std::shared_ptr<WebFileInfo> getCurUploadFileInfo() override { return current; }
    // Returns no value when the upload was stored and a refusal otherwise. The name goes into the
    // list only after the move has succeeded, so a failed upload is never offered for download.
    std::optional<UploadRefusal> newFileDidUpload(const std::optional<std::string>& name,
                                                  const std::optional<std::string>& temp) override {
        // Noted before any check, so a refused upload shows in the log too. A missing part is
        // written as a dash: name "a.epub" with a file gives "new a.epub file", and neither gives
        // "new - -".
        calls.push_back("new " + name.value_or("-") + (temp ? " file" : " -"));
        // Has to come before the join below, because a name with a folder part would move the
        // upload somewhere else.
        if (!name || !temp || !plat::fs::isPlainName(*name)) return UploadRefusal{UploadFailure::Name, {}};
        if (!plat::fs::move(*temp, plat::fs::join(m_folder, *name), true)) return UploadRefusal{};
        // Not checked for duplicates: uploading the same name twice lists it twice, and the erase
        // on deletion then drops both entries.
        listed.push_back(*name);
        return std::nullopt;
    }
    // The call is logged even if there is nothing to remove, so an empty `calls` proves that the
    // routes never asked.
    void fileShouldDelete(const std::string& name) override {
        calls.push_back("delete " + name);
        plat::fs::remove(plat::fs::join(m_folder, name));
        std::erase(listed, name);
    }

    // Public so that a test can offer names the folder doesn't hold, or empty the log between two
    // steps.
    std::vector<std::string> listed;
    std::vector<std::string> calls;
    float progress = 0;
    std::shared_ptr<WebFileInfo> current;

private:
    std::string m_folder;
};

// A started server with the access granted and a screen over "docs".
struct RoutesWorld {
    // Declared first, so it is built before the constructor body needs its folder and is destroyed
    // after the screen.
    ServerFixture f;
    std::string docs;
    std::shared_ptr<FolderScreen> screen;
    RoutesWorld() {
        docs = plat::fs::join(f.folder->path(), "docs");
        plat::fs::createDirectories(docs, 0700);
        // This pointer is what keeps the screen alive, since the server's hold on it is weak;
        // resetting it takes the screen away from the routes.
        screen = std::make_shared<FolderScreen>(docs);
        f.server->setFileResourceDelegate(screen);
        f.authorize();
    }
    std::string doc(std::string_view name) const { return plat::fs::join(docs, name); }
    // With `listed` false the file lies in the folder but isn't offered. A failed write returns
    // from this helper only, before the name is listed, and the calling test goes on with the
    // failure recorded. Being const doesn't protect the screen, which is changed through the
    // pointer.
    void put(std::string_view name, std::string_view bytes, bool listed = true) const {
        ASSERT_TRUE(plat::fs::writeAtomic(doc(name), bytes));
        if (listed) screen->listed.emplace_back(name);
    }
    // Posts the form a browser page would send for a deletion. The target goes out as written, so
    // percent escapes reach the server undecoded. The length is counted from the body:
    // "_method=delete" gives 14. The result is empty if no reply could be read, so check it before
    // use where that may happen.
    std::optional<Reply> deleteForm(std::string_view target, std::string_view mode = "delete") {
        std::string body = "_method=" + std::string(mode);
        auto c = f.client();
        c->send(f.requestText("POST", target,
                              "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                                  std::to_string(body.size()) + "\r\n") +
                body);
        return c->readReply();
    }
    // Runs curl with the granted cookie and returns what it printed. Without its fail option curl
    // exits with 0 for a 404 or 503 as well, so the check below only catches transfers that broke
    // down; callers read the HTTP status through "-w".
    std::string curl(std::vector<std::string> args) {
        std::vector<std::string> argv = {"curl", "-s", "-H", "Cookie: " + f.cookie};
        argv.insert(argv.end(), args.begin(), args.end());
        auto result = RunProgram(argv);
        EXPECT_EQ(result.status, 0);
        return result.out;
    }
    std::string url(std::string_view path) const { return "http://" + f.host() + std::string(path); }
};

// Hex of every name read out of a list text, one a line: by a script
// engine taking the text as an array literal, or (with `pageScript`) by the
// pages' own parser; status 0 only when the text was read.
ProgramResult NamesAsAScriptReadsThem(const std::string& listText, const std::string& folder,
                                      const std::string& pageScript = {}) {
    std::string file = plat::fs::join(folder, "list.txt");
    if (!plat::fs::writeAtomic(file, listText)) return {};
    // The text is evaluated as a script expression rather than parsed as JSON, because the list
    // writes an apostrophe as \', which a JSON parser rejects. The page script expects a browser,
    // so `window` and `document` are stubbed before it is run in the global scope, where it leaves
    // its parser on `window`.
    std::string read = pageScript.empty()
                           ? "const list = Function('return ' + t)();"
                           : "global.window = {}; global.document = { addEventListener() {} };"
                             "require('vm').runInThisContext(require('fs').readFileSync(process.argv[2], 'utf8'));"
                             "const list = window.ferrylinkParseText(t);";
    // With "-e" there is no script file, so the first extra argument is argv[1], the list, and the
    // page script is argv[2]. Names are printed as hex because a raw line end inside a name would
    // split it over two output lines.
    std::vector<std::string> argv = {"node", "-e",
                                     "const t = require('fs').readFileSync(process.argv[1], 'utf8');" + read +
                                         "for (const e of list) console.log(Buffer.from(e.name, 'utf8').toString('hex'));",
                                     file};
    // Must stay after the list file, as the script text addresses both by position.
    if (!pageScript.empty()) argv.push_back(pageScript);
    return RunProgram(argv);
}

// Matches one line of the script's output: lower-case hex and a line end, so "a" and a tab become
// "6109" and "\n".
std::string HexLine(std::string_view bytes) {
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    // The unsigned type matters: as a signed char a byte such as 0xE4 would be negative, and its
    // shifted value would index before the table.
    for (unsigned char c : bytes) {
        out += kHex[c >> 4];
        out += kHex[c & 15];
    }
    return out + "\n";
}

TEST(FerrylinkFileRoutes, TextsEscapeEveryStringAndFormatTheProgressWithoutTheLocale) {
    // The folder need not exist, since the list is made from `listed` and the fixed date and size
    // alone.
    FolderScreen screen("/nowhere");
    EXPECT_EQ(FileListText(screen), "[]");
    screen.listed = {"it's.epub"};
    EXPECT_EQ(FileListText(screen),
              "[{\"name\":\"it\\'s.epub\", \"modification\":\"2015-03-07 09:05:30\", \"size\":\"4Byte\", \"id\":0}]");

    struct Case {
        std::string_view raw;
        std::string_view escaped;
    } cases[] = {
        {"plain.epub", "plain.epub"},
        {"a\"b.epub", "a\\\"b.epub"},
        {"a\\b.epub", "a\\\\b.epub"},
        {"a\\'b", "a\\\\\\'b"},
        {std::string_view("t\x01\n\x1f\x7f", 5), "t\\u0001\\u000a\\u001f\\u007f"},
        {"l\xe2\x80\xa8p\xe2\x80\xa9", "l\\u2028p\\u2029"},
        {"\xe2\x80\xa6 \xe6\x9b\xb8.epub", "\xe2\x80\xa6 \xe6\x9b\xb8.epub"},  // other characters stay
        {"</script>", "</script>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.raw));
        EXPECT_EQ(FileListEscaped(c.raw), c.escaped);
    }

    // The name holds both kinds of quote, so the progress text is seen to escape as the list does.
    WebFileInfo info;
    info.setStrFileName("it's \"x\".epub");
    info.setStrFileSize("1.00KB");
    EXPECT_EQ(UploadProgressText(nullptr, 0), "{\"fileName\":\"(null)\",\"size\":\"(null)\",\"progress\":0.000000}");
    // A value that is no number would make the text unreadable.
    EXPECT_EQ(UploadProgressText(nullptr, std::nanf("")), UploadProgressText(nullptr, 0));
    // A German locale writes a decimal comma; the text must not follow it.
    const bool german = setlocale(LC_ALL, "de_DE.UTF-8") || setlocale(LC_ALL, "de_DE.utf8");
    // 0.5005 has no exact float, but the nearest one is off by less than 0.0000001, so six
    // decimals still give 0.500500. Under a decimal comma it would read 0,500500 and break the
    // text.
    EXPECT_EQ(UploadProgressText(&info, 0.5005f),
              "{\"fileName\":\"it\\'s \\\"x\\\".epub\",\"size\":\"1.00KB\",\"progress\":0.500500}");
    EXPECT_EQ(UploadProgressText(&info, 1.0f),
              "{\"fileName\":\"it\\'s \\\"x\\\".epub\",\"size\":\"1.00KB\",\"progress\":1.000000}");
    // The locale belongs to the whole process, so leaving the German one set would change number
    // formatting in tests that run later.
    setlocale(LC_ALL, "C");
    if (!german) std::cout << "note: no German locale here; the progress was formatted under C only\n";
}

TEST(FerrylinkFileRoutes, NamesWithQuotesBackslashesAndLineEndsReadBackExactlyFromTheListText) {
    FolderScreen screen("/nowhere");
    // Each name breaks a different shortcut. A trailing backslash left as it is would escape the
    // closing quote of its string, and the \' in the fourth name would read back as a bare
    // apostrophe, losing the backslash.
    screen.listed = {"it's.epub", "say \"hi\".txt", "back\\slash.pdf", "a\\'b.epub", "line\xe2\x80\xa8sep.epub",
                     "tab\there.epub", "\xe4\xb9\xa6 \xf0\x9f\x93\x96.epub", "end\\"};
    plat::fs::TempFolder temp;
    // Skipping returns from the test, so the check with the pages' own parser below is left out as
    // well.
    if (RunProgram({"node", "--version"}).status != 0)
        GTEST_SKIP() << "node is not installed, so no script engine can read the list text";
    // Built in list order, so a swapped, missing or doubled name fails the comparison just as a
    // changed byte does.
    std::string expected;
    for (const auto& name : screen.listed) expected += HexLine(name);
    auto read = NamesAsAScriptReadsThem(FileListText(screen), temp.path());
    EXPECT_EQ(read.status, 0) << "the list text is not a script's array";
    EXPECT_EQ(read.out, expected);

    // The pages' own parser reads them the same.
    plat::Env::current().resources = LECTRA_BUILD_RESOURCES;
    const std::string page = plat::fs::join(HTTPServer::builtInWebFolder(), "ferrylink.js");
    // Checked first because a missing page would also make node fail, and that would look like the
    // parser refusing the text.
    ASSERT_TRUE(plat::fs::isRegularFile(page)) << page;
    auto byPage = NamesAsAScriptReadsThem(FileListText(screen), temp.path(), page);
    EXPECT_EQ(byPage.status, 0) << "the pages' parser refused the list text";
    EXPECT_EQ(byPage.out, expected);
}

TEST(FerrylinkFileRoutes, WhichPathsAndMethodsTheRoutesTake) {
    // Builds a request from its first line and an empty line, which ends the head, so the choice
    // of route can be tried with no server running.
    auto request = [](std::string_view line) {
        auto message = plat::net::HttpMessage::request();
        EXPECT_TRUE(message.appendBytes(std::string(line) + "\r\n\r\n"));
        return message;
    };
    // The match ignores case and needs the whole word, ended by a slash, a dot, a query or
    // nothing. Being taken promises no success: "/files.json" is answered 404 and a PUT 405
    // further down.
    for (const char* taken : {"GET /files", "GET /Files/x", "GET /files.json", "GET /progress", "PUT /progress.html",
                              "GET /FILES?x=1", "POST /files/a.epub/rest"})
        EXPECT_TRUE(FileResource::canHandle(request(std::string(taken) + " HTTP/1.1"))) << taken;
    for (const char* left : {"GET /", "GET /index.html", "GET /filesx", "GET /x/files", "GET /?files"})
        EXPECT_FALSE(FileResource::canHandle(request(std::string(left) + " HTTP/1.1"))) << left;

    RoutesWorld w;
    // Holds 1000 bytes while the list below says "4Byte", which shows that the size comes from the
    // screen and not from the file.
    w.put("My Book.epub", PatternBytes(0, 1000));
    struct Case {
        std::string_view method;
        std::string_view target;
        int status;
    } cases[] = {
        {"GET", "/files", 200},         {"GET", "/FILES", 200},      {"GET", "/files?x=1", 200},
        {"GET", "/files/", 404},        {"GET", "/files.json", 404}, {"GET", "/progress", 200},
        {"GET", "/Progress?t=1", 200},  {"HEAD", "/files", 405},     {"PUT", "/files", 405},
        {"DELETE", "/files/My%20Book.epub", 405},
        // A slash after the name makes it a folder's address, which no file is.
        {"GET", "/files/My%20Book.epub/", 404}, {"GET", "/files/My%20Book.epub//", 404},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + std::string(c.target));
        auto reply = w.f.fetch(c.method, c.target);
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, c.status);
        if (c.status == 200) { EXPECT_EQ(reply->header("Content-Type"), "text/plain; charset=utf-8"); }
    }
    EXPECT_EQ(w.f.fetch("GET", "/files")->body,
              "[{\"name\":\"My Book.epub\", \"modification\":\"2015-03-07 09:05:30\", \"size\":\"4Byte\", \"id\":0}]");
    EXPECT_EQ(w.f.fetch("GET", "/progress")->body,
              "{\"fileName\":\"(null)\",\"size\":\"(null)\",\"progress\":0.000000}");
    // The table sent a DELETE for this very file; only the form's field deletes, so the file must
    // still be there and the screen unasked.
    EXPECT_TRUE(plat::fs::isRegularFile(w.doc("My Book.epub")));
    EXPECT_TRUE(w.screen->calls.empty());
}

TEST(FerrylinkFileRoutes, DownloadsSendAListedRegularFileAsAnAttachment) {
    RoutesWorld w;
    // Long enough for the range below, which reads well past the first half megabyte.
    const std::string book = PatternBytes(0, 600000);
    w.put("My Book.epub", book);
    w.put("a.epub", "abcdefghij");
    w.put("\xe4\xb9\xa6.pdf", "pdf");

    auto reply = w.f.fetch("GET", "/files/My%20Book.epub");
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200);
    EXPECT_EQ(reply->body, book);
    EXPECT_EQ(reply->header("Content-Disposition"), "attachment; filename*=UTF-8''My%20Book.epub");
    EXPECT_EQ(reply->header("X-Content-Type-Options"), "nosniff");

    // Both ends of a byte range count, so this asks for 524299 - 524280 + 1 = 20 bytes. They
    // straddle offset 524288 (512 KiB), with 8 bytes before it and 12 from it on.
    auto range = w.f.fetch("GET", "/files/My%20Book.epub", "Range: bytes=524280-524299\r\n");
    ASSERT_TRUE(range);
    EXPECT_EQ(range->status, 206);
    EXPECT_EQ(range->body, book.substr(524280, 20));

    // A further segment after the name is ignored and the file is sent, whereas a trailing slash
    // gives 404.
    EXPECT_EQ(w.f.fetch("GET", "/files/a.epub/rest")->body, "abcdefghij");
    auto utf8 = w.f.fetch("GET", "/files/%E4%B9%A6.pdf");
    EXPECT_EQ(utf8->body, "pdf");
    // The header carries the name as percent-encoded UTF-8, so the three bytes of the character
    // appear as %E4%B9%A6 and the header stays ASCII.
    EXPECT_EQ(utf8->header("Content-Disposition"), "attachment; filename*=UTF-8''%E4%B9%A6.pdf");

    // curl reads the same bytes back.
    std::string out = plat::fs::join(w.f.folder->path(), "got.epub");
    // The body goes to the file, which leaves the status as the only text on standard output.
    EXPECT_EQ(w.curl({"-o", out, "-w", "%{http_code}", w.url("/files/My%20Book.epub")}), "200");
    EXPECT_EQ(plat::fs::readFile(out), book);
}

// Names that must reach no file, for a download and for a deletion alike:
// each gets 404 or only the redirect, and the folder keeps every entry.
TEST(FerrylinkFileRoutes, HostileOrUnlistedNamesReachNoFile) {
    RoutesWorld w;
    w.put("a.epub", "keep");
    w.put("secret.db", "not offered", false);     // in the folder, not in the list
    w.put(".hidden.epub", "hidden");              // listed by a careless screen
    w.put("empty.epub", "");                      // listed, empty
    ASSERT_TRUE(plat::fs::createDirectories(w.doc("x.epub")));
    w.screen->listed.push_back("x.epub");         // a folder named like a book
    ASSERT_TRUE(plat::fs::writeAtomic(plat::fs::join(w.f.folder->path(), "outside.epub"), "outside"));
    ASSERT_TRUE(plat::fs::symlink(plat::fs::join(w.f.folder->path(), "outside.epub"), w.doc("link.epub")));
    w.screen->listed.push_back("link.epub");      // a link out of the folder
    w.screen->listed.push_back("missing.epub");   // listed, no such file
    // Taken once every entry is in place, the unlisted file, the folder and the link included, so
    // that it can be compared whole after all the requests.
    const auto before = plat::fs::listDirectory(w.docs);

    // Among them are ".." plain and behind "a.epub/", a slash hidden as %2F, an escape that isn't
    // hex, a NUL on either side of a listed name, a UTF-8 character cut short (%E4%B9) and an
    // overlong dot (%C0%AE). "A.EPUB" shows that the list is matched by exact case, and
    // "a.epub%0A" that a line end isn't trimmed.
    const char* names[] = {
        "..%2Fx",         "%2E%2E",     "..%2Foutside.epub", "%2E",         "a.epub%00",     "%00a.epub",
        "a%2Fb.epub",     "%ZZ.epub",   "%E4%B9",            "%C0%AE%C0%AE", "secret.db",     "%2Ehidden.epub",
        "x.epub",         "link.epub",  "missing.epub",      "A.EPUB",       "a.epub%0A",
        "%61%2E%65%70%75%62%2F%2E%2E", "a.epub/",  "a.epub/x/",
    };
    for (const char* name : names) {
        SCOPED_TRACE(name);
        auto reply = w.f.fetch("GET", "/files/" + std::string(name));
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, 404);
        // The deletion is tried with the same name and is answered with the same redirect as a
        // successful one. The status therefore says nothing about what was removed; the log and
        // the folder listing after the loop do.
        auto form = w.deleteForm("/files/" + std::string(name));
        ASSERT_TRUE(form);
        EXPECT_EQ(form->status, 302);
        EXPECT_EQ(form->header("Location"), "/");
    }
    // The streamed message is only evaluated when the check fails, so `front` isn't called on an
    // empty log.
    EXPECT_TRUE(w.screen->calls.empty()) << w.screen->calls.front();
    EXPECT_EQ(plat::fs::listDirectory(w.docs), before);
    // The listing compares names only, so a write or delete through the link would go unnoticed
    // there; the link's target is read for that reason.
    EXPECT_EQ(plat::fs::readFile(plat::fs::join(w.f.folder->path(), "outside.epub")), "outside");
    EXPECT_EQ(w.f.fetch("GET", "/files/a.epub")->body, "keep");
    EXPECT_EQ(w.f.fetch("GET", "/files/empty.epub")->status, 404);  // nothing to send
}

TEST(FerrylinkFileRoutes, DeletionsAskTheScreenOnlyForAListedFileAndAlwaysRedirect) {
    RoutesWorld w;
    w.put("a.epub", "a");
    w.put("My Book.epub", "b");

    // The mode is accepted in capitals too, while the calls after this one use the lower-case
    // default.
    auto reply = w.deleteForm("/files/a.epub", "DELETE");
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 302);
    EXPECT_FALSE(plat::fs::exists(w.doc("a.epub")));
    // The log below shows the name with its space, so the screen is handed the decoded form and
    // not "My%20Book.epub".
    EXPECT_EQ(w.deleteForm("/files/My%20Book.epub")->status, 302);
    EXPECT_FALSE(plat::fs::exists(w.doc("My Book.epub")));
    EXPECT_EQ(w.screen->calls, (std::vector<std::string>{"delete a.epub", "delete My Book.epub"}));

    // Any other mode is the end of an upload that carried no file, which
    // the browser is told without asking the screen; no name deletes
    // nothing.
    w.put("c.epub", "c");
    // Drops the two deletions above, so that the empty log further down speaks only for the
    // requests made from here on.
    w.screen->calls.clear();
    auto noFile = w.deleteForm("/files/c.epub", "remove");
    ASSERT_TRUE(noFile);
    EXPECT_EQ(noFile->status, 400);
    EXPECT_EQ(noFile->body, UploadFailureText(UploadFailure::NoFile, ""));
    EXPECT_EQ(w.deleteForm("/files", "delete")->status, 302);
    EXPECT_TRUE(w.screen->calls.empty());
    EXPECT_TRUE(plat::fs::exists(w.doc("c.epub")));
    EXPECT_EQ(w.f.fetch("GET", "/files")->body.find("a.epub"), std::string::npos);
}

TEST(FerrylinkFileRoutes, WithoutAScreenListsAndDownloadsAreNotFoundAndChangesUnavailable) {
    RoutesWorld w;
    w.put("a.epub", "a");
    // Only the server's link to the screen is cut. The screen itself lives on in the world, so its
    // log can still be read at the end.
    w.f.server->setFileResourceDelegate({});
    for (const char* target : {"/files", "/progress", "/files/a.epub"}) EXPECT_EQ(w.f.fetch("GET", target)->status, 404);
    EXPECT_EQ(w.deleteForm("/files/a.epub")->status, 503);
    // Neither a deletion nor an upload with a file, which with a screen set would be answered 400;
    // that it is 503 here shows that the missing screen is settled first.
    EXPECT_EQ(w.deleteForm("/files", "x")->status, 503);
    EXPECT_TRUE(plat::fs::exists(w.doc("a.epub")));
    EXPECT_TRUE(w.screen->calls.empty());

    // The screen gone (the server holds it weakly) is the same as none.
    w.f.server->setFileResourceDelegate(w.screen);
    // Drops the owning pointer. `put` with its default argument goes through it and can't be used
    // after this.
    w.screen.reset();
    EXPECT_EQ(w.f.fetch("GET", "/files")->status, 404);
}

TEST(FerrylinkFileRoutes, CurlUploadLandsThroughTheScreenAfterItsNoticesAndIsListedDownloadedAndDeleted) {
    RoutesWorld w;
    // Declared before the tokens, so it is destroyed after them; the observers hold a reference to
    // it.
    std::vector<std::string> events;
    std::vector<plat::ObserverToken> tokens;
    for (const char* name : {kFileLength, kUploadingStarted, kUploadingProgress})
        tokens.emplace_back(plat::NotificationCenter::defaultCenter().addObserver(
            name, nullptr, [&events, name](const plat::Notification& n) {
                plat::Value value = n.userInfo->get(kNotificationValueKey);
                if (std::string_view(name) == kUploadingProgress)
                    events.push_back(value.toDouble() == 1.0 ? "progress 1" : "progress");
                else if (std::string_view(name) == kUploadingStarted)
                    events.push_back("started " + plat::str::toUtf8(value.toStr()));
                else
                    events.push_back("length");
            }));
    // The bytes in the middle look like the start of a multipart boundary. A receiver that stopped
    // at "\r\n--" without comparing the rest would cut the book after 30000 bytes instead of
    // storing all 30106.
    std::string book = PatternBytes(0, 30000) + "\r\n--\r\n" + PatternBytes(5, 100);
    // Lies beside "docs" and not in it, so a file found in "docs" later can only have come through
    // the upload.
    std::string local = plat::fs::join(w.f.folder->path(), "a.epub");
    ASSERT_TRUE(plat::fs::writeAtomic(local, book));
    w.screen->calls.clear();

    // The "@" makes curl send the file's content as a file part, with "a.epub" as its file name.
    EXPECT_EQ(w.curl({"-o", "/dev/null", "-w", "%{http_code}", "-F", "newfile=@" + local, w.url("/files")}), "302");
    EXPECT_EQ(plat::fs::readFile(w.doc("a.epub")), book);
    EXPECT_EQ(w.screen->calls, (std::vector<std::string>{"new a.epub file"}));
    // Stops the test before the fixed indexes below could run past the end. The number of progress
    // notices in between isn't fixed, which is why the final one is looked up from the back.
    ASSERT_GE(events.size(), 4u);
    EXPECT_EQ(events[0], "length");
    EXPECT_EQ(events[2], "started a.epub");
    EXPECT_EQ(events.back(), "progress 1");
    // The received file was moved into the folder by the screen, so no upload file may remain.
    EXPECT_EQ(UploadFilesLeft(), 0u);

    EXPECT_NE(w.curl({w.url("/files")}).find("\"name\":\"a.epub\""), std::string::npos);
    std::string back = plat::fs::join(w.f.folder->path(), "back.epub");
    w.curl({"-o", back, w.url("/files/a.epub")});
    EXPECT_EQ(plat::fs::readFile(back), book);
    // With "-d" curl posts a URL-encoded form, the same kind of request that `deleteForm` builds
    // by hand.
    EXPECT_EQ(w.curl({"-o", "/dev/null", "-w", "%{http_code}", "-d", "_method=delete", w.url("/files/a.epub")}),
              "302");
    EXPECT_FALSE(plat::fs::exists(w.doc("a.epub")));
    EXPECT_EQ(w.curl({w.url("/files")}), "[]");
}

// A name that is not plain is refused before the screen is asked, a screen
// that refuses an upload leaves its file to be removed, and a text field
// posted under the upload's names is no upload; the browser hears why.
TEST(FerrylinkFileRoutes, UploadsUnderHostileNamesOrRefusedStoreNothingAndLeaveNoFile) {
    RoutesWorld w;
    std::string local = plat::fs::join(w.f.folder->path(), "book.epub");
    ASSERT_TRUE(plat::fs::writeAtomic(local, "book bytes"));
    // An empty `calls` means that the name was refused before the screen heard of it. The last
    // name has 252 + 5 = 257 bytes, over the 255 that common file systems allow for one name.
    struct Case {
        std::string filename;
        std::string status;
        std::vector<std::string> calls;
    } cases[] = {
        {"../evil.epub", "302", {"new evil.epub file"}},  // cut after the last '/', as the receiver does
        {"..", "400", {}},
        {".hidden.epub", "400", {}},
        {std::string(252, 'n') + ".epub", "400", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filename.substr(0, 20));
        // Cleared for each name, or the one stored in the first round would show up in the rounds
        // after it.
        w.screen->calls.clear();
        EXPECT_EQ(w.curl({"-o", "/dev/null", "-w", "%{http_code}", "-F", "newfile=@" + local + ";filename=" + c.filename,
                          w.url("/files")}),
                  c.status);
        EXPECT_EQ(w.screen->calls, c.calls);
        EXPECT_EQ(UploadFilesLeft(), 0u);
    }
    // After all four uploads only the cut name is in the folder, and the next check finds nothing
    // one level up, where "../evil.epub" would have landed.
    EXPECT_EQ(plat::fs::listDirectory(w.docs), std::vector<std::string>{"evil.epub"});
    EXPECT_EQ(plat::fs::readFile(plat::fs::join(w.f.folder->path(), "evil.epub")), std::nullopt);

    // A field of text named like the upload's file carries no file.
    w.screen->calls.clear();
    // The text field holds the path of a real file. If it were taken for a received upload, that
    // file would be moved away, so its existence is checked afterwards. The line end in "-w" puts
    // the status on a line of its own after the body.
    EXPECT_EQ(w.curl({"-w", "\n%{http_code}", "-F", "tmpfilename=" + local, "-F", "newfile=x.epub", w.url("/files")}),
              UploadFailureText(UploadFailure::NoFile, "") + "\n400");
    EXPECT_TRUE(w.screen->calls.empty());
    EXPECT_TRUE(plat::fs::exists(local));

    // A screen that does not store the upload: its file still goes.
    w.f.server->setFileResourceDelegate({});
    // No screen is set at this point, so the upload is answered 503, and the file received for it
    // must be gone as well.
    EXPECT_EQ(w.curl({"-o", "/dev/null", "-w", "%{http_code}", "-F", "newfile=@" + local, w.url("/files")}), "503");
    EXPECT_EQ(UploadFilesLeft(), 0u);
}

// What the books screen's done delegate hears, with whether the stored
// file was already in place when it heard of it.
struct ArrivalLog : FerrylinkDoneDelegate {
    // Keeps a plain pointer to the test's own list, which therefore has to outlive every notice.
    // `docs` must be filled in before the first file arrives, as the "in place" check looks there.
    explicit ArrivalLog(std::vector<std::string>* events) : events(events) {}
    void handleAddFile(const std::string& name) override {
        events->push_back("add " + name + (plat::fs::isRegularFile(plat::fs::join(docs, name)) ? " (in place)" : ""));
    }
    void handleDeleteFile(const std::string& name) override { events->push_back("deleted " + name); }
    std::vector<std::string>* events;
    std::string docs;
};

// The books screen itself behind the routes: a browser's upload lands in
// Documents through the screen before the redirect, after the notices in
// their order, is listed, downloaded and deleted; what the screen refuses
// leaves nothing.
TEST(FerrylinkFileRoutes, TheBooksScreenStoresListsServesAndDeletesThroughTheRoutes) {
    plat::test::Harness h;
    plat::Env::current().resources = LECTRA_BUILD_RESOURCES;
    plat::Env::current().profile.languages = {"en"};
    // Port 0 lets the system pick a free port, so the real one is asked of the running server
    // below. The setting is static and is put back at the end of the test.
    FerrylinkViewController::setServiceEndpoint("127.0.0.1", 0);
    auto bundle = plat::Bundle::named("FerrylinkResources");
    ASSERT_TRUE(bundle);
    auto screen = FerrylinkBooksViewController::initWithNibNameBundle("FerrylinkBooksViewController", *bundle);
    std::vector<std::string> events;
    auto done = std::make_shared<ArrivalLog>(&events);
    done->docs = screen->strDocDir();
    screen->setDoneDelegate(done);
    // Heard before the screen starts hearing them, so each notice is noted
    // before what the screen does on it.
    std::vector<plat::ObserverToken> tokens;
    for (const char* name : {kFileLength, kUploadingStarted, kUploadingProgress, kUploadingFinished})
        tokens.emplace_back(plat::NotificationCenter::defaultCenter().addObserver(
            name, nullptr, [&events, name](const plat::Notification& n) {
                plat::Value value = n.userInfo->get(kNotificationValueKey);
                std::string_view notice = name;
                // Progress is compared exactly with the two ends, and values in between are
                // dropped because how many there are isn't fixed.
                if (notice == kUploadingProgress) {
                    double p = value.toDouble();
                    // Only the two ends, to keep the order readable.
                    if (p == 0.0 || p == 1.0) events.push_back(p == 0.0 ? "progress 0" : "progress 1");
                } else if (notice == kFileLength) {
                    events.push_back("length");
                } else {
                    events.push_back(std::string(name) + " " + plat::str::toUtf8(value.toStr()));
                }
            }));

    // The observers must be registered by now. The server's port and the access code are read only
    // after both checks have passed.
    ASSERT_TRUE(screen->view());
    ASSERT_TRUE(screen->initSuccess());
    const std::string host = "127.0.0.1:" + std::to_string(screen->httpServer()->port());

    // Opens the access as a browser does: a request with the code is answered by a redirect that
    // sets the cookie, and each curl call below sends that cookie.
    RawClient grant("127.0.0.1", screen->httpServer()->port());
    grant.send("GET /?code=" + screen->accessCode() + " HTTP/1.1\r\nHost: " + host + "\r\n\r\n");
    auto granted = grant.readReply();
    ASSERT_TRUE(granted && granted->status == 302);
    // Keeps the name and value and drops the attributes after the first semicolon, which belong to
    // the reply and not to a request's Cookie header.
    const std::string cookie = granted->header("Set-Cookie").value_or("").substr(0, granted->header("Set-Cookie")->find(';'));
    auto curl = [&](std::vector<std::string> args) {
        std::vector<std::string> argv = {"curl", "-s", "-H", "Cookie: " + cookie};
        argv.insert(argv.end(), args.begin(), args.end());
        auto result = RunProgram(argv);
        EXPECT_EQ(result.status, 0);
        return result.out;
    };
    const std::string base = "http://" + host;

    plat::fs::TempFolder local;
    // Ends in "\r\n--\r\n", directly before the real boundary, which itself begins with "\r\n--";
    // both the stored file and the later download must still have those bytes.
    const std::string book = PatternBytes(0, 50000) + "\r\n--\r\n";
    const std::string source = plat::fs::join(local.path(), "a.epub");
    ASSERT_TRUE(plat::fs::writeAtomic(source, book));
    EXPECT_EQ(curl({"-o", "/dev/null", "-w", "%{http_code}", "-F", "newfile=@" + source, base + "/files"}), "302");
    // The finished notice comes before "add" because this test's observer was registered ahead of
    // the screen's. "(in place)" shows that the delegate is told only after the file has reached
    // Documents.
    EXPECT_EQ(events, (std::vector<std::string>{"length", "progress 0", "UploadingStarted a.epub", "progress 1",
                                                "UploadingFinished a.epub", "add a.epub (in place)"}));
    EXPECT_EQ(plat::fs::readFile(plat::fs::join(screen->strDocDir(), "a.epub")), book);
    EXPECT_EQ(UploadFilesLeft(), 0u);

    // An apostrophe's name is listed escaped; refused kinds store nothing.
    const std::string quoted = plat::fs::join(local.path(), "it's.epub");
    ASSERT_TRUE(plat::fs::writeAtomic(quoted, "q"));
    EXPECT_EQ(curl({"-o", "/dev/null", "-w", "%{http_code}", "-F", "newfile=@" + quoted, base + "/files"}), "302");
    // Without "-o" the body is printed too, so the whole refusal, in both languages and naming the
    // file, is compared together with status 415.
    for (const char* refused : {"notes.doc", "a.zip"}) {
        const std::string path = plat::fs::join(local.path(), refused);
        ASSERT_TRUE(plat::fs::writeAtomic(path, "no"));
        EXPECT_EQ(curl({"-w", "\n%{http_code}", "-F", "newfile=@" + path, base + "/files"}),
                  std::string(refused) + " was not stored: this screen takes only .drux, .pdf, .txt and .epub files. / "
                                         "未能上传 " + refused + "：此页面只接收 .drux、.pdf、.txt 和 .epub 文件。\n415");
        EXPECT_FALSE(plat::fs::exists(plat::fs::join(screen->strDocDir(), refused))) << refused;
        EXPECT_EQ(UploadFilesLeft(), 0u) << refused;
    }
    // A folder with a book's ending: it must be missing from the list, give 404 as a download and
    // survive the deletion tried below.
    ASSERT_TRUE(plat::fs::createDirectories(plat::fs::join(screen->strDocDir(), "x.epub")));
    std::string list = curl({base + "/files"});
    EXPECT_NE(list.find("\"name\":\"a.epub\""), std::string::npos) << list;
    EXPECT_NE(list.find("\"name\":\"it\\'s.epub\""), std::string::npos) << list;
    EXPECT_EQ(list.find("x.epub"), std::string::npos) << list;
    EXPECT_EQ(list.find("notes.doc"), std::string::npos) << list;

    const std::string back = plat::fs::join(local.path(), "back.epub");
    EXPECT_EQ(curl({"-o", back, "-w", "%{http_code}", base + "/files/a.epub"}), "200");
    EXPECT_EQ(plat::fs::readFile(back), book);
    EXPECT_EQ(curl({"-o", "/dev/null", "-w", "%{http_code}", base + "/files/x.epub"}), "404");
    // "a.epub" does exist in Documents at this point, so the 404 is due to the encoded "../" and
    // not to a missing book.
    EXPECT_EQ(curl({"-o", "/dev/null", "-w", "%{http_code}", base + "/files/..%2Fa.epub"}), "404");

    // Leaves out the notices of the uploads, so that what remains below comes from the two
    // deletions.
    events.clear();
    EXPECT_EQ(curl({"-o", "/dev/null", "-w", "%{http_code}", "-d", "_method=delete", base + "/files/x.epub"}), "302");
    EXPECT_TRUE(plat::fs::isDirectory(plat::fs::join(screen->strDocDir(), "x.epub")));
    EXPECT_EQ(curl({"-o", "/dev/null", "-w", "%{http_code}", "-d", "_method=delete", base + "/files/a.epub"}), "302");
    EXPECT_FALSE(plat::fs::exists(plat::fs::join(screen->strDocDir(), "a.epub")));
    // Length and progress notices are dropped, as they say nothing about deletions. The one entry
    // left proves that the delegate never heard of the folder "x.epub", although that request was
    // redirected too.
    std::erase_if(events, [](const std::string& e) { return e == "length" || e.starts_with("progress"); });
    EXPECT_EQ(events, std::vector<std::string>{"deleted a.epub"});
    // The quotes are part of the search, so only an entry with exactly this name would match.
    EXPECT_EQ(curl({base + "/files"}).find("\"a.epub\""), std::string::npos);

    screen->doingDone();
    // Puts back the service's own port, as the setting outlives this screen and would otherwise
    // reach later tests.
    FerrylinkViewController::setServiceEndpoint(std::nullopt, FerrylinkViewController::kServicePort);
}

}  // namespace
}  // namespace ferrylink::test
