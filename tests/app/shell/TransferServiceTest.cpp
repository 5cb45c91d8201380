// lectra transfer end to end, on loopback: a book that curl uploads lands
// whole in Documents and in the library's catalogue, is listed and
// downloaded, and a deletion takes it out of both, while uploads refused or
// cut off end their rows failed; then headless Chromium, driven through its
// WebDriver server, enters the access code, uploads a book through the
// books page, sees it listed with a name of quotes and backslashes beside it
// and is told why an archive was not stored, downloads the book and deletes
// it; uploads a font through the fonts page and is told why a book is not
// taken there; and, after a fifth wrong code, reads that the service
// stopped. The browser tests are skipped, saying why, where Chromium or its
// driver is not installed.
#include <curl/curl.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/shell/AppProcess.h"
#include "core/Files.h"

namespace {

using nlohmann::json;

// EVP_Digest hashes in one call and sets `size` to the digest's length, 32 bytes for SHA-256, so
// the result has 64 characters. The hex is lower case with two digits a byte, the same form the
// page script in the books test builds, so the two strings can be compared directly.
std::string TransferSha256(std::string_view bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_sha256(), nullptr);
    static const char kHex[] = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < size; ++i) {
        // The high half of the byte goes first: 0xA7 gives 10 and then 7, so "a7", and 0x05 keeps
        // its leading zero as "05".
        hex += kHex[digest[i] >> 4];
        hex += kHex[digest[i] & 15];
    }
    return hex;
}

// Waits for `done` for at most `seconds`, looking every 50 ms.
template <class Done>
bool TransferWaitFor(Done done, double seconds) {
    // The steady clock does not jump when the system time is set, so the limit holds whatever
    // happens to the wall clock.
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // `done` is asked before the time is looked at, so it runs at least once, and a call that
    // succeeds late still counts. A slow `done` can stretch the wait past `seconds`, since it is
    // not interrupted.
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

// Whether the catalogue of `home` has a row for the file Documents/`name`.
bool TransferCatalogueHas(const std::string& home, const std::string& name) {
    sqlite3* db = nullptr;
    bool found = false;
    // Opened read-only, so a look before the service has made the catalogue does not create an
    // empty one. That look gives false, as does a missing row, and callers that wait for a row ask
    // again.
    if (sqlite3_open_v2((home + "/Library/Catalogue.sqlite").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) ==
        SQLITE_OK) {
        // The service may be writing at this moment; a locked database is retried for up to 2
        // seconds before the query fails.
        sqlite3_busy_timeout(db, 2000);
        sqlite3_stmt* statement = nullptr;
        // The path is kept relative to Documents.
        if (sqlite3_prepare_v2(db, "SELECT count(*) FROM FileInfo WHERE FilePath = ?1 OR FilePath LIKE '%/' || ?1",
                               -1, &statement, nullptr) == SQLITE_OK) {
            sqlite3_bind_text(statement, 1, name.c_str(), -1, SQLITE_TRANSIENT);
            found = sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_int(statement, 0) > 0;
        }
        sqlite3_finalize(statement);
    }
    // SQLite usually hands back a handle even when opening fails, and that one must be closed too;
    // closing null does nothing.
    sqlite3_close(db);
    return found;
}

// A request with libcurl: the status and the body.
struct TransferReply {
    // Stays 0 when no HTTP exchange was completed, for example on a refused connection, so a
    // comparison with any real status fails.
    long status = 0;
    std::string body;
};

// curl calls this once for each piece of the body as it arrives, so it appends. Returning fewer
// bytes than were given would make curl abort the transfer.
size_t TransferCollect(char* data, size_t size, size_t count, void* body) {
    static_cast<std::string*>(body)->append(data, size * count);
    return size * count;
}

// Redirects are not followed, curl's default, so a 302 comes back as a 302. `body` is sent for
// POST alone; with other methods it is ignored.
TransferReply TransferRequest(const std::string& method, const std::string& url, const std::string& body = {},
                              const std::string& cookie = {}, const std::vector<std::string>& headers = {}) {
    TransferReply reply;
    CURL* easy = curl_easy_init();
    curl_slist* list = nullptr;
    for (const auto& header : headers) list = curl_slist_append(list, header.c_str());
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
    // curl keeps the pointer without copying, which works because `body` outlives the call. No
    // size is set, so the body ends at its first null byte. Without a Content-Type among
    // `headers`, curl labels the body as form data, which suits "_method=delete".
    if (method == "POST") curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body.c_str());
    if (!cookie.empty()) curl_easy_setopt(easy, CURLOPT_COOKIE, cookie.c_str());
    if (list) curl_easy_setopt(easy, CURLOPT_HTTPHEADER, list);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, TransferCollect);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &reply.body);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT, 120L);
    // Bypasses any proxy named in the environment; a proxy could not reach this machine's loopback
    // address.
    curl_easy_setopt(easy, CURLOPT_NOPROXY, "*");
    // An HTTP error status is still CURLE_OK here, so refusals such as 400 are reported with their
    // body.
    if (curl_easy_perform(easy) == CURLE_OK) curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &reply.status);
    // The header list is used during the transfer and not copied, so it is freed after the
    // perform.
    curl_slist_free_all(list);
    curl_easy_cleanup(easy);
    return reply;
}

// `lectra transfer` on 127.0.0.1 at a free port in a data folder of its
// own (with `extra` arguments, "--fonts" for the fonts screen); its address
// and code once it printed them.
struct TransferService {
    // `files` (name, bytes) are in Documents before the screen lists it.
    explicit TransferService(const std::vector<std::pair<std::string, std::string>>& files = {},
                             const std::vector<std::string>& extra = {})
        : folder("lectra-transfer-") {
        home = folder.path() + "/home";
        documents = home + "/Documents";
        plat::fs::createDirectories(documents);
        // A constructor cannot use the ASSERT macros, which return from the function. Failures
        // here are recorded with EXPECT, and each test then checks that `code` is not empty before
        // going on.
        for (const auto& [name, bytes] : files) EXPECT_TRUE(plat::fs::writeAtomic(documents + "/" + name, bytes));
        // Port 0 lets the system pick a free port, so the address is known only from what the
        // program prints.
        std::vector<std::string> arguments{"transfer",  "--home", home, "--bind", "127.0.0.1",
                                           "--port",    "0",      "--for", "600"};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        app = std::make_unique<apptest::AppProcess>(arguments, folder.path(), apptest::AppProcess::Display::None);
        // The newline before "code " ties the match to the start of a line. The output is parsed
        // once after this wait, so the address line has to be printed by the time the code line is
        // seen.
        const bool up = TransferWaitFor([&] { return Output().find("\ncode ") != std::string::npos; }, 240);
        EXPECT_TRUE(up) << app->Errors();
        std::istringstream lines(Output());
        for (std::string line; std::getline(lines, line);) {
            if (line.starts_with("address ")) base = line.substr(8);
            if (line.starts_with("code ")) code = line.substr(5);
        }
    }
    std::string Output() const { return app->Output(); }
    // Redeems the code as the access page's form does: the granted cookie.
    std::string Cookie() {
        CURL* easy = curl_easy_init();
        curl_easy_setopt(easy, CURLOPT_URL, (base + "/?code=" + code).c_str());
        // Setting this option turns on curl's cookie engine; without it the cookie list read below
        // would be empty.
        curl_easy_setopt(easy, CURLOPT_COOKIEFILE, "");
        curl_easy_setopt(easy, CURLOPT_NOPROXY, "*");
        std::string ignored;
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, TransferCollect);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &ignored);
        std::string cookie;
        if (curl_easy_perform(easy) == CURLE_OK) {
            curl_slist* cookies = nullptr;
            curl_easy_getinfo(easy, CURLINFO_COOKIELIST, &cookies);
            for (curl_slist* c = cookies; c; c = c->next) {
                // Netscape lines: the last two fields are the name and value.
                std::string line = c->data;
                // For a line ending in "\t0\tsid\tabc", `value` is the tab before "abc" and `name`
                // the tab before "sid", which gives "sid=abc". Counting from the end leaves the
                // fields in front, and any prefix curl puts on the line, out of it.
                size_t value = line.rfind('\t'), name = line.rfind('\t', value - 1);
                cookie = line.substr(name + 1, value - name - 1) + "=" + line.substr(value + 1);
            }
            // The list curl returns for CURLINFO_COOKIELIST belongs to the caller.
            curl_slist_free_all(cookies);
        }
        curl_easy_cleanup(easy);
        return cookie;
    }
    // Ends the run as SIGINT does: 0 once the screen closed.
    int Stop() {
        kill(app->pid, SIGINT);
        return app->Wait(240);
    }

    // Members are destroyed in reverse order, so `app` goes before `folder`: the process object is
    // gone before the folder holding its data.
    plat::fs::TempFolder folder;
    std::string home, documents, base, code;
    std::unique_ptr<apptest::AppProcess> app;
};

// The status rows the program printed: for each row number its last status
// (with `info`, its information text and its status, a tab between).
std::vector<std::string> TransferRowStates(const std::string& output, bool info = false) {
    std::vector<std::string> states;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        if (!line.starts_with("row ")) continue;
        const size_t tab = line.find('\t'), last = line.rfind('\t');
        // "row 12\ta.epub\tFailed" has its first tab at 6, so the number is substr(4, 2), "12".
        // The status follows the last tab, "Failed"; with `info` the text from the first tab on is
        // kept, "a.epub\tFailed".
        const size_t row = std::stoul(line.substr(4, tab - 4));
        if (states.size() < row) states.resize(row);
        states[row - 1] = line.substr(info ? tab + 1 : last + 1);
    }
    return states;
}

// Connects to the service at `base` ("http://127.0.0.1:PORT"); -1 when it
// cannot.
int TransferConnect(const std::string& base) {
    const int port = std::stoi(base.substr(base.rfind(':') + 1));
    // Close-on-exec keeps the socket out of programs started later; a copy held there would keep
    // the connection open after this side closes it.
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return fd;
    if (fd >= 0) close(fd);
    return -1;
}

}  // namespace

// Each step leaves one row in the program's output, in the order of the steps, and the checks
// after Stop rely on that order: upload, deletion, refused name, cut-off upload.
TEST(TransferService, ACurlUploadReachesDocumentsAndTheCatalogueAndADeleteTakesItOutOfBoth) {
    TransferService service;
    ASSERT_FALSE(service.code.empty());
    const std::string cookie = service.Cookie();
    ASSERT_FALSE(cookie.empty());
    const std::string book = plat::fs::readFile(std::string(LECTRA_TEST_DATA_DIR) + "/epub/engine.epub").value();
    const std::string local = service.folder.path() + "/Night Train.epub";
    ASSERT_TRUE(plat::fs::writeAtomic(local, book));

    // Without the cookie nothing is listed or taken.
    EXPECT_NE(TransferRequest("GET", service.base + "/files").status, 200);

    CURL* easy = curl_easy_init();
    curl_mime* form = curl_mime_init(easy);
    curl_mimepart* part = curl_mime_addpart(form);
    curl_mime_name(part, "newfile");
    // curl reads the file while it sends and gives its base name, "Night Train.epub", as the
    // part's file name, which is the name expected in Documents.
    curl_mime_filedata(part, local.c_str());
    curl_easy_setopt(easy, CURLOPT_URL, (service.base + "/files").c_str());
    // This makes the request a multipart POST with a boundary of curl's own. The form has to stay
    // alive until the perform returns.
    curl_easy_setopt(easy, CURLOPT_MIMEPOST, form);
    curl_easy_setopt(easy, CURLOPT_COOKIE, cookie.c_str());
    curl_easy_setopt(easy, CURLOPT_NOPROXY, "*");
    std::string ignored;
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, TransferCollect);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &ignored);
    long status = 0;
    EXPECT_EQ(curl_easy_perform(easy), CURLE_OK);
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    curl_mime_free(form);
    curl_easy_cleanup(easy);
    EXPECT_EQ(status, 302);
    // In Documents before the reply, then in the catalogue.
    EXPECT_EQ(plat::fs::readFile(service.documents + "/Night Train.epub"), book);
    EXPECT_TRUE(TransferWaitFor([&] { return TransferCatalogueHas(service.home, "Night Train.epub"); }, 120));

    const TransferReply list = TransferRequest("GET", service.base + "/files", {}, cookie);
    EXPECT_EQ(list.status, 200);
    EXPECT_NE(list.body.find("\"name\":\"Night Train.epub\""), std::string::npos) << list.body;
    // The space must be written as %20 in the URL; the service has to decode it to find the file.
    const TransferReply download = TransferRequest("GET", service.base + "/files/Night%20Train.epub", {}, cookie);
    EXPECT_EQ(download.status, 200);
    EXPECT_EQ(TransferSha256(download.body), TransferSha256(book));

    // HTML forms can send only GET and POST, so a deletion is a POST whose field names the real
    // method.
    EXPECT_EQ(TransferRequest("POST", service.base + "/files/Night%20Train.epub", "_method=delete", cookie).status, 302);
    EXPECT_FALSE(plat::fs::exists(service.documents + "/Night Train.epub"));
    EXPECT_TRUE(TransferWaitFor([&] { return !TransferCatalogueHas(service.home, "Night Train.epub"); }, 120));
    EXPECT_EQ(TransferRequest("GET", service.base + "/files", {}, cookie).body, "[]");

    // A name no common file system takes is refused, and the browser told why.
    const std::string body =
        "--b\r\nContent-Disposition: form-data; name=\"newfile\"; filename=\"C:\\x6.pdf\"\r\n\r\n%PDF\r\n--b--\r\n";
    const TransferReply refused =
        TransferRequest("POST", service.base + "/files", body, cookie,
                        {"Content-Type: multipart/form-data; boundary=b", "Expect:"});
    EXPECT_EQ(refused.status, 400);
    EXPECT_TRUE(refused.body.starts_with("C:\\x6.pdf was not stored: its name must be a plain file name")) << refused.body;
    // The whole listing is compared, so a refused file left under some other name would show too.
    EXPECT_EQ(plat::fs::listDirectory(service.documents), std::vector<std::string>{"Resources"});
    // An upload its browser leaves mid-body.
    const int cut = TransferConnect(service.base);
    ASSERT_GE(cut, 0);
    const std::string head = "POST /files HTTP/1.1\r\nHost: " + service.base.substr(7) + "\r\nCookie: " + cookie +
                             "\r\nContent-Type: multipart/form-data; boundary=b\r\nContent-Length: 100000\r\n\r\n" +
                             "--b\r\nContent-Disposition: form-data; name=\"newfile\"; filename=\"cut.epub\"\r\n\r\n" +
                             std::string(9000, 'c');
    // MSG_NOSIGNAL turns a connection the service has already closed into a failed send; otherwise
    // SIGPIPE would end the whole test program.
    ASSERT_EQ(send(cut, head.data(), head.size(), MSG_NOSIGNAL), static_cast<ssize_t>(head.size()));
    // Closing waits until the service has shown the file name. Closed earlier, the connection
    // could be gone before the upload has a row.
    EXPECT_TRUE(TransferWaitFor([&] { return service.Output().find("cut.epub") != std::string::npos; }, 60));
    close(cut);
    // Waiting for "cut off" before Stop ties the failure to the closed connection and not to the
    // service shutting down.
    EXPECT_TRUE(TransferWaitFor([&] { return service.Output().find("cut off") != std::string::npos; }, 60));

    EXPECT_EQ(service.Stop(), 0) << service.app->Errors();
    // The deletion has a row of its own instead of changing the upload's, so the first row still
    // reads "Uploaded".
    EXPECT_EQ(TransferRowStates(service.Output()), (std::vector<std::string>{"Uploaded", "Deleted", "Failed", "Failed"}))
        << service.Output();
    const std::vector<std::string> rows = TransferRowStates(service.Output(), true);
    ASSERT_EQ(rows.size(), 4u);
    // This literal holds two backslashes, since the printed row doubles the one in the name, while
    // the reply body above showed it single. Only the end of the row is compared, so text before
    // the name does not matter.
    EXPECT_TRUE(rows[2].ends_with("C:\\\\x6.pdf \u2014 not a plain file name\tFailed")) << rows[2];
    EXPECT_TRUE(rows[3].ends_with("cut.epub \u2014 cut off\tFailed")) << rows[3];
    // Neither the finished uploads nor the refused and cut-off ones may leave a temporary file
    // behind.
    EXPECT_TRUE(plat::fs::listDirectory(service.home + "/tmp/ferrylink").empty());
}

namespace {

// A WebDriver session of headless Chromium (W3C protocol over libcurl).
class TransferBrowser {
public:
    // The key the WebDriver standard fixes for element references in replies.
    static constexpr const char* kElementKey = "element-6066-11e4-a52e-4f735466cecf";

    // Null with `why` set when the browser cannot be had.
    static std::unique_ptr<TransferBrowser> Open(const std::string& folder, std::string& why) {
        if (!plat::fs::isRegularFile("/usr/bin/chromium") || !plat::fs::isRegularFile("/usr/bin/chromedriver")) {
            why = "Chromium or its WebDriver server (Debian's chromium and chromium-driver) is not installed";
            return nullptr;
        }
        auto browser = std::unique_ptr<TransferBrowser>(new TransferBrowser());
        const int port = FreePort();
        // The driver listens on loopback only (its default).
        const std::string log = folder + "/chromedriver.txt";
        std::string portOption = "--port=" + std::to_string(port);
        // posix_spawn wants writable char pointers, hence the cast. `portOption` is a named string
        // because the array points into it until the call is done.
        char* argv[] = {const_cast<char*>("/usr/bin/chromedriver"), portOption.data(), nullptr};
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        // The actions run in this order in the child: output must go to the log before standard
        // error is made a copy of it. The log serves as the reason when the driver does not
        // answer.
        posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&files, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&files, 1, 2);
        // After a failed spawn the process id is not defined, so it is set back to -1, which the
        // destructor takes as nothing to kill.
        if (posix_spawn(&browser->driver_, argv[0], &files, nullptr, argv, environ) != 0) browser->driver_ = -1;
        posix_spawn_file_actions_destroy(&files);
        browser->base_ = "http://127.0.0.1:" + std::to_string(port);
        // A spawned driver needs a moment before it listens; a session asked for too early would
        // be refused.
        if (browser->driver_ < 0 ||
            !TransferWaitFor([&] { return TransferRequest("GET", browser->base_ + "/status").status == 200; }, 60)) {
            why = "chromedriver did not answer: " + plat::fs::readFile(log).value_or("");
            return nullptr;
        }
        // A profile inside the test's folder keeps this run apart from the user's own browser.
        // Chromium is also told not to use /dev/shm, which is often small in containers.
        json args = {"--headless=new", "--disable-gpu", "--no-first-run", "--disable-dev-shm-usage",
                     "--user-data-dir=" + folder + "/profile"};
        // Chromium's own sandbox cannot run as root.
        if (geteuid() == 0) args.push_back("--no-sandbox");
        // The JSON library turns a braced list into an object when every item is a pair starting
        // with a string, so the nesting of the braces decides the shape sent.
        json caps = {{"capabilities",
                      {{"alwaysMatch",
                        {{"browserName", "chrome"},
                         {"goog:chromeOptions", {{"binary", "/usr/bin/chromium"}, {"args", args}}}}}}}};
        json session = browser->Call("POST", "/session", caps);
        if (!session.contains("sessionId")) {
            why = "Chromium did not start: " + session.dump();
            return nullptr;
        }
        browser->session_ = "/session/" + session["sessionId"].get<std::string>();
        return browser;
    }
    // The session is deleted first, while the driver is still there to close Chromium. The test
    // for a positive id matters: kill with -1 would signal every process this user may signal.
    // waitpid then reaps the driver so that no zombie remains.
    ~TransferBrowser() {
        if (!session_.empty()) Call("DELETE", session_, nullptr);
        if (driver_ > 0) {
            kill(driver_, SIGTERM);
            waitpid(driver_, nullptr, 0);
        }
    }

    // The command's "value"; errors come back as {"error": ...}.
    json Call(const std::string& method, const std::string& path, const json& body) {
        const TransferReply reply = TransferRequest(method, base_ + path, body.is_null() ? "" : body.dump(), {},
                                                    {"Content-Type: application/json"});
        // The last argument turns exceptions off: malformed text gives a discarded value instead
        // of throwing.
        json answer = json::parse(reply.body, nullptr, false);
        if (answer.is_discarded() || !answer.contains("value")) return json{{"error", reply.body}};
        return answer["value"];
    }
    // The default body is an empty object because WebDriver expects a JSON object with each POST,
    // even for commands without parameters.
    json Session(const std::string& method, const std::string& path, const json& body = json::object()) {
        return Call(method, session_ + path, body);
    }
    void Go(const std::string& url) { Session("POST", "/url", {{"url", url}}); }
    // The element's reference, or empty.
    std::string Find(const std::string& css) {
        json found = Session("POST", "/element", {{"using", "css selector"}, {"value", css}});
        return found.contains(kElementKey) ? found[kElementKey].get<std::string>() : std::string();
    }
    std::vector<std::string> FindAll(const std::string& css) {
        std::vector<std::string> elements;
        json found = Session("POST", "/elements", {{"using", "css selector"}, {"value", css}});
        if (found.is_array())
            for (const auto& e : found) elements.push_back(e[kElementKey].get<std::string>());
        return elements;
    }
    // For a file input the text is a path, and the browser selects that file instead of typing;
    // the path must exist on this machine.
    void Type(const std::string& element, const std::string& text) {
        Session("POST", "/element/" + element + "/value", {{"text", text}});
    }
    void Click(const std::string& element) { Session("POST", "/element/" + element + "/click"); }
    // `script` is the body of a function: it needs its own `return` to give a value, and `args`
    // reach it as `arguments`.
    json Run(const std::string& script, const json& args = json::array()) {
        return Session("POST", "/execute/sync", {{"script", script}, {"args", args}});
    }
    // The driver adds a callback after `args`, and the command ends when the script calls it; what
    // is passed to it is the result.
    json RunAsync(const std::string& script, const json& args = json::array()) {
        return Session("POST", "/execute/async", {{"script", script}, {"args", args}});
    }
    // The names the page lists (empty while it loads).
    std::vector<std::string> Listed() {
        json names = Run("return document.body && document.body.hasAttribute('data-listed') ? "
                         "Array.from(document.querySelectorAll('td.name a')).map(a => a.textContent) : null;");
        std::vector<std::string> out;
        if (names.is_array())
            for (const auto& n : names) out.push_back(n.get<std::string>());
        return out;
    }

private:
    TransferBrowser() = default;
    // Binding to port 0 makes the system choose a port, which getsockname then reads back. The
    // socket is closed before the return so that the driver can bind the port itself.
    static int FreePort() {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
        const int port = ntohs(address.sin_port);
        close(fd);
        return port;
    }

    pid_t driver_ = -1;
    std::string base_, session_;
};

bool TransferLists(TransferBrowser& browser, const std::string& name, bool listed) {
    return TransferWaitFor(
        [&] {
            auto names = browser.Listed();
            const bool has = std::find(names.begin(), names.end(), name) != names.end();
            // For an absent name the page must also be loaded and its list filled in. Without
            // these two conditions the empty list of a page still loading would pass as a
            // deletion.
            return listed ? has : (!has && browser.Run("return document.readyState;") == "complete" &&
                                   browser.Run("return document.body.hasAttribute('data-listed');") == true);
        },
        60);
}

// Sends `file` with the page's upload form and waits until the page's status
// line reads `said`; the status line it reads then.
std::string TransferSends(TransferBrowser& browser, const std::string& file, const std::string& said) {
    const std::string input = browser.Find("#newfile");
    if (input.empty()) return "no upload form";
    browser.Type(input, file);
    browser.Click(browser.Find("#send"));
    std::string status;
    TransferWaitFor(
        [&] {
            json text = browser.Run("return document.getElementById('status').textContent;");
            // While the page changes, the script may give null or an error object; its JSON text
            // does not match `said`, so the wait goes on.
            status = text.is_string() ? text.get<std::string>() : text.dump();
            return status == said;
        },
        60);
    return status;
}

// Enters `code` in the access page at `base`, as a reader types it.
void TransferEnterCode(TransferBrowser& browser, const std::string& base, const std::string& code) {
    browser.Go(base + "/");
    const std::string field = browser.Find("#code");
    ASSERT_FALSE(field.empty());
    browser.Type(field, code);
    browser.Click(browser.Find("button[type=submit]"));
}

}  // namespace

TEST(TransferService, ChromiumUploadsListsDownloadsAndDeletesABookThroughTheBooksPage) {
    // A name the list escapes, which the page's parser must read back whole.
    const std::string odd = "say \"hi\" \\ it's.epub";
    // The file is in Documents before the service starts, so it is listed without an upload and
    // adds no row to the printed states.
    TransferService service({{odd, "odd"}});
    ASSERT_FALSE(service.code.empty());
    std::string why;
    // `browser` is declared after `service`, so it is destroyed first even when an assertion
    // leaves early: Chromium is closed before the folder with its profile goes.
    auto browser = TransferBrowser::Open(service.folder.path(), why);
    if (!browser) GTEST_SKIP() << why;

    const std::string book = plat::fs::readFile(std::string(LECTRA_TEST_DATA_DIR) + "/epub/engine.epub").value();
    const std::string local = service.folder.path() + "/upload.epub";
    ASSERT_TRUE(plat::fs::writeAtomic(local, book));

    // The access page first; its code leads to the books page.
    TransferEnterCode(*browser, service.base, service.code);
    ASSERT_TRUE(TransferLists(*browser, odd, true)) << browser->Run("return document.body.innerHTML;").dump();

    const std::string stored = "upload.epub was stored. / 已上传。";
    EXPECT_EQ(TransferSends(*browser, local, stored), stored);
    ASSERT_TRUE(TransferLists(*browser, "upload.epub", true));
    EXPECT_EQ(plat::fs::readFile(service.documents + "/upload.epub"), book);
    EXPECT_TRUE(TransferWaitFor([&] { return TransferCatalogueHas(service.home, "upload.epub"); }, 120));

    // A kind the books screen does not take: the page says what the reader
    // answered.
    const std::string archive = service.folder.path() + "/bundle.zip";
    ASSERT_TRUE(plat::fs::writeAtomic(archive, "PK"));
    const std::string notStored = "bundle.zip was not stored: this screen takes only .drux, .pdf, .txt and .epub "
                                  "files. / 未能上传 bundle.zip：此页面只接收 .drux、.pdf、.txt 和 .epub 文件。";
    EXPECT_EQ(TransferSends(*browser, archive, notStored), notStored);
    EXPECT_FALSE(plat::fs::exists(service.documents + "/bundle.zip"));

    // The page's link downloads the book's bytes.
    json digest = browser->RunAsync(
        "const done = arguments[arguments.length - 1];"
        "const link = Array.from(document.querySelectorAll('td.name a')).find(a => a.textContent === arguments[0]);"
        "fetch(link.href).then(r => r.arrayBuffer()).then(b => crypto.subtle.digest('SHA-256', b))"
        ".then(d => done(Array.from(new Uint8Array(d)).map(x => x.toString(16).padStart(2, '0')).join('')))"
        ".catch(e => done('failed: ' + e));",
        json::array({"upload.epub"}));
    EXPECT_EQ(digest, TransferSha256(book));

    // Its delete button, confirmed.
    const std::vector<std::string> names = browser->Listed();
    // The position among the names is used as the position among the delete buttons, so the page
    // must have one button for each listed file, in the same order. A name not found gives
    // names.size(), which the bounds check below then rejects: with two files, 2 is not less than
    // 2.
    const auto at = std::find(names.begin(), names.end(), "upload.epub") - names.begin();
    const std::vector<std::string> buttons = browser->FindAll("form.delete button");
    ASSERT_LT(static_cast<size_t>(at), buttons.size());
    browser->Click(buttons[static_cast<size_t>(at)]);
    // The confirmation may not be open yet right after the click. Accepting gives an error until
    // it is, so the command is repeated until it succeeds once.
    EXPECT_TRUE(TransferWaitFor([&] { return !browser->Session("POST", "/alert/accept").contains("error"); }, 30));
    ASSERT_TRUE(TransferLists(*browser, "upload.epub", false));
    EXPECT_FALSE(plat::fs::exists(service.documents + "/upload.epub"));
    EXPECT_TRUE(TransferWaitFor([&] { return !TransferCatalogueHas(service.home, "upload.epub"); }, 120));
    // The file with the odd name is still there, so the deletion took the chosen file alone.
    EXPECT_EQ(browser->Listed(), std::vector<std::string>{odd});

    browser.reset();
    EXPECT_EQ(service.Stop(), 0) << service.app->Errors();
    // The archive, never stored, ends its row failed.
    EXPECT_EQ(TransferRowStates(service.Output()), (std::vector<std::string>{"Uploaded", "Failed", "Deleted"}));
}

TEST(TransferService, ChromiumUploadsAFontThroughTheFontsPageAndIsToldWhyABookIsNotTakenThere) {
    TransferService service({}, {"--fonts"});
    ASSERT_FALSE(service.code.empty());
    std::string why;
    auto browser = TransferBrowser::Open(service.folder.path(), why);
    if (!browser) GTEST_SKIP() << why;
    const std::string fonts = service.documents + "/Resources/Fonts";
    // The font has to be installed on the machine: without it this test fails instead of being
    // skipped.
    const std::string font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    // The ending is in capitals while the page offers ".ttf", so storing it shows that case does
    // not matter.
    const std::string local = service.folder.path() + "/Reading Sans.TTF";
    ASSERT_TRUE(plat::fs::copyFile(font, local)) << font;

    TransferEnterCode(*browser, service.base, service.code);
    ASSERT_TRUE(TransferWaitFor([&] { return browser->Run("return document.title;") == "Lectra: fonts"; }, 60));
    EXPECT_EQ(browser->Run("return document.getElementById('newfile').accept;"), ".ttf,.ttc");

    const std::string stored = "Reading Sans.TTF was stored. / 已上传。";
    EXPECT_EQ(TransferSends(*browser, local, stored), stored);
    ASSERT_TRUE(TransferLists(*browser, "Reading Sans.TTF", true));
    EXPECT_EQ(plat::fs::readFile(fonts + "/Reading Sans.TTF"), plat::fs::readFile(font));

    const std::string book = service.folder.path() + "/novel.epub";
    ASSERT_TRUE(plat::fs::writeAtomic(book, "PK"));
    const std::string notTaken = "novel.epub was not stored: this screen takes only .ttf and .ttc files. / "
                                 "未能上传 novel.epub：此页面只接收 .ttf 和 .ttc 文件。";
    EXPECT_EQ(TransferSends(*browser, book, notTaken), notTaken);
    // Both folders are checked, since a book taken by mistake could land in Documents instead of
    // among the fonts.
    EXPECT_FALSE(plat::fs::exists(fonts + "/novel.epub"));
    EXPECT_FALSE(plat::fs::exists(service.documents + "/novel.epub"));

    browser.reset();
    EXPECT_EQ(service.Stop(), 0) << service.app->Errors();
    EXPECT_EQ(TransferRowStates(service.Output()), (std::vector<std::string>{"Uploaded", "Failed"}));
}

TEST(TransferService, AfterTheFifthWrongCodeChromiumReadsThatTheServiceStopped) {
    TransferService service;
    ASSERT_FALSE(service.code.empty());
    std::string why;
    auto browser = TransferBrowser::Open(service.folder.path(), why);
    if (!browser) GTEST_SKIP() << why;
    for (int i = 0; i < 5; ++i) {
        // Each try uses a different code, WRONG0 to WRONG4, so the address tells its answer from
        // the one before. Waiting for that answer keeps the next navigation from breaking off a
        // try the service has not yet counted.
        TransferEnterCode(*browser, service.base, "WRONG" + std::to_string(i));
        ASSERT_TRUE(TransferWaitFor(
            [&] { return browser->Run("return document.readyState;") == "complete" &&
                         browser->Run("return location.search;") == "?code=WRONG" + std::to_string(i); },
            60));
    }
    // If the element is missing, the script gives null and the comparison fails, instead of the
    // script throwing an error.
    EXPECT_EQ(browser->Run("return document.getElementById('stopped') && "
                           "document.getElementById('stopped').textContent;"),
              "The transfer service has stopped");
    // No signal is sent here: the program ends by itself, and its exit status 3 differs from the 0
    // it gives after SIGINT.
    EXPECT_EQ(service.app->Wait(60), 3) << service.app->Errors();
}
