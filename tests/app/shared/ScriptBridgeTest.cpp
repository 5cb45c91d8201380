// The script bridge and its handlers: every command through Dispatch to its
// effect or answer, the unavailable call, the platform's two tasks,
// unknown names, and attaching and detaching.
#include <gtest/gtest.h>

#include <coroutine>
#include <functional>

#include "AppTestSupport.h"
#include "net/Connectivity.h"
#include "shared/AppSettings.h"
#include "shared/BridgeCommandNames.h"
#include "shared/BridgeNames.h"
#include "shared/CatalogueDatabase.h"
#include "shared/LibraryService.h"
#include "shared/ScriptBridge.h"
#include "testkit/Harness.h"
#include "tk/FilePicker.h"

using app::BridgeCommandNames;
using app::ScriptBridge;
using app::ScriptCall;
using apptest::AwaitTask;
namespace bridge = app::bridge;

namespace {

// A point a platform task waits at until the test lets it go on.
struct BridgeGate {
    // Null while nothing waits. There is room for one handle, so a second task reaching the gate
    // would overwrite the first, which could then no longer be resumed from here.
    std::coroutine_handle<> waiting;
    // Never ready, so every co_await suspends, even after an earlier open(): the gate lets one
    // waiter go and does not stay open.
    bool await_ready() const { return false; }
    void await_suspend(std::coroutine_handle<> handle) { waiting = handle; }
    void await_resume() const {}
    void open() {
        // Emptied before resuming, because the resumed coroutine may reach the gate again and
        // store a new handle, which clearing afterwards would wipe out. Opening with nobody
        // waiting does nothing.
        auto handle = std::exchange(waiting, nullptr);
        if (handle) handle.resume();
    }
};

// The file service's two tasks, held at a gate when `gated`; `fail` makes
// them fail once let go.
class BridgeFileService : public apptest::FakeFileService {
public:
    plat::Task<void> QueryValueAsync() override {
        // Counted ahead of the gate, so a call still held there is included.
        ++valueQueries;
        if (gated) co_await gate;
        if (fail) throw std::runtime_error("the platform failed");
    }
    plat::Task<double> QueryNumberAsync() override {
        if (gated) co_await gate;
        // Read after the gate, so the value `fail` has when the gate opens decides, not the value
        // at the call.
        if (fail) throw std::runtime_error("the platform failed");
        // 2.5 has an exact binary form, so the tests can compare the answer built from it for
        // equality.
        co_return 2.5;
    }
    BridgeGate gate;
    bool gated = false;
    bool fail = false;
    int valueQueries = 0;
};

class CountingServiceA : public app::ServiceA {
public:
    void Run() override { ++runs; }
    int runs = 0;
};

class BridgeConnectivity : public plat::net::Connectivity {
public:
    bool isConnected() override { return true; }
    // Together with isConnected() being true, this list is what the Wi-Fi status command is
    // expected to answer with BuildCall12(true).
    std::vector<int> connectionKinds() override { return {2, 1}; }
};

class BridgePicker : public plat::tk::FilePicker {
public:
    bool IsSupported() override { return true; }
    // Completes without suspending, with a path at which none of these tests creates a file.
    plat::Task<std::optional<std::string>> Pick() override { co_return "/pictures/p.png"; }
};

// Every platform service a command may reach, ServiceB aside (the shell
// registers it, the fonts transfer opener; here its unavailable answer is
// seen).
struct BridgeFixture {
    // Replaces entries in the static service locator and the current Env, so it has to exist
    // before a command is dispatched; the tests declare it right after their Harness.
    BridgeFixture() {
        files = std::make_shared<BridgeFileService>();
        documents = std::make_shared<apptest::FakeDocumentService>();
        page = std::make_shared<apptest::FakePresentingPage>();
        serviceA = std::make_shared<CountingServiceA>();
        // The locator gets the same object the field keeps. That lets a test set `gated` or read a
        // counter on the very service the handler calls.
        plat::tk::ServiceLocator::registerService<app::FileService>(files);
        plat::tk::ServiceLocator::registerService<app::FolderService>(std::make_shared<apptest::FakeFolderService>());
        plat::tk::ServiceLocator::registerService<app::DocumentService>(documents);
        plat::tk::ServiceLocator::registerService<app::PresentingPage>(page);
        plat::tk::ServiceLocator::registerService<app::ServiceA>(serviceA);
        // Both factories build a new object on each call, so nothing stored in a connectivity or
        // picker object carries over between commands.
        plat::Env::current().makeConnectivity = [] { return std::make_shared<BridgeConnectivity>(); };
        plat::Env::current().makeFilePicker = [] { return std::make_shared<BridgePicker>(); };
    }
    // Puts a book both on disk and in the catalogue, under `name` as file stem and as row key:
    // "book" becomes documents()/book.epub. The returned path is what the page is later expected
    // to have opened.
    std::string AddBook(plat::test::Harness& h, const std::string& name) {
        std::string path = plat::Sandbox::current().documents() + "/" + name + ".epub";
        plat::fs::writeAtomic(path, "book");
        auto library = app::LibraryService::Instance();
        AwaitTask(h, library->AddFileAsync(name, app::kStorageDocuments));
        // Comes after the row has been added, since it sets the location of the entry known by
        // this name. Each step is awaited to its end, so the book is complete when the method
        // returns.
        AwaitTask(h, library->SetFileLocationAsync(name, path));
        return path;
    }
    // Asks the database anew each time, so a caller sees the row as the last settled command left
    // it; empty when no row has that name.
    std::optional<app::FileInfo> Row(plat::test::Harness& h, const std::string& name) {
        return AwaitTask(h, app::CatalogueDatabase::Instance()->FindFileByTextAAsync(name));
    }

    std::shared_ptr<BridgeFileService> files;
    std::shared_ptr<apptest::FakeDocumentService> documents;
    std::shared_ptr<apptest::FakePresentingPage> page;
    std::shared_ptr<CountingServiceA> serviceA;
};

using BridgeCalls = std::vector<ScriptCall>;

}  // namespace

TEST(ScriptBridge, EveryCommandReachesItsHandler) {
    plat::test::Harness h;
    BridgeFixture f;
    const std::string bookPath = f.AddBook(h, "book");
    f.AddBook(h, "doomed");
    ScriptBridge b;
    BridgeCalls answers;
    // The callback keeps a reference to `answers`, which is destroyed before the bridge, so the
    // test detaches before it ends.
    b.Attach([&answers](const ScriptCall& call) { answers.push_back(call); });

    struct Case {
        const char* name;
        std::string arg1;
        std::optional<std::string> arg2;
        // The answers expected, read once the command has settled.
        std::function<BridgeCalls()> expected;
        std::function<void()> check;
    };
    // The rows run in this order against one bridge and one database, so a row sees the effects of
    // those before it: the list query stands before the deletion and still finds both books.
    // Inserting or moving a row can change what later ones must expect.
    const Case cases[] = {
        {bridge::kOpenBook, "book", {}, [] { return BridgeCalls{}; },
         [&] { EXPECT_EQ(f.page->opened, std::vector<std::string>{bookPath + "|"}); }},
        {bridge::kQueryBook, "book", {}, [&] { return BridgeCalls{BridgeCommandNames::BuildCall7(f.Row(h, "book"))}; }, {}},
        {bridge::kQueryBookStatus, "book", {},
         [&] { return BridgeCalls{BridgeCommandNames::BuildCall10("book", f.Row(h, "book"))}; },
         [&] { EXPECT_EQ(f.Row(h, "book")->State, app::kFilePresent); }},
        {bridge::kQueryBookNumbers, "book", {},
         [] { return BridgeCalls{BridgeCommandNames::BuildCall9("book", std::nullopt)}; }, {}},
        {bridge::kQueryBookList, "ignored", {},
         [&] {
             // Read back when the answer is compared, so the expected list reflects the rows as
             // they are after the command.
             return BridgeCalls{BridgeCommandNames::BuildCall8(
                 AwaitTask(h, app::CatalogueDatabase::Instance()->GetAllFilesAsync()))};
         },
         {}},
        {bridge::kRunServiceA, "", {}, [] { return BridgeCalls{}; }, [&] { EXPECT_EQ(f.serviceA->runs, 1); }},
        {bridge::kStoreIdentity, "reader-7", {}, [] { return BridgeCalls{}; },
         [] { EXPECT_EQ(app::AppSettings::Identity(), "reader-7"); }},
        {bridge::kDeleteBook, "doomed", {}, [] { return BridgeCalls{}; },
         [&] {
             // Both rows are looked up: the named book must be gone and the other one must remain,
             // which a handler clearing the whole table would fail.
             EXPECT_FALSE(f.Row(h, "doomed"));
             EXPECT_TRUE(f.Row(h, "book"));
         }},
        {bridge::kRunServiceB, "x", {},
         [] { return BridgeCalls{BridgeCommandNames::BuildCall11(std::string(bridge::kRunServiceB))}; }, {}},
        // The picked file is not there: it is answered as no file.
        {bridge::kStartCapture, "anything", {}, [] { return BridgeCalls{BridgeCommandNames::BuildCall14("list:")}; }, {}},
        {bridge::kStartCapture, "something else", {},
         [] { return BridgeCalls{BridgeCommandNames::BuildCall14("list:")}; }, {}},
        {bridge::kQueryWifiStatus, "", {}, [] { return BridgeCalls{BridgeCommandNames::BuildCall12(true)}; }, {}},
        {bridge::kQueryServiceValue, "", {}, [] { return BridgeCalls{BridgeCommandNames::BuildCall13()}; },
         [&] { EXPECT_EQ(f.files->valueQueries, 1); }},
        {bridge::kQueryServiceNumber, "", {}, [] { return BridgeCalls{BridgeCommandNames::BuildCall19(2.5)}; }, {}},
        {bridge::kStoreSetting, bridge::kServerAddressKey, "https://server.example", [] { return BridgeCalls{}; },
         [] { EXPECT_EQ(app::AppSettings::ServerAddress(), "https://server.example"); }},
        // The page's download: an address that is not a web one is refused
        // with the download's error call.
        {bridge::kDownload, "file:///etc/passwd", {},
         [] {
             return BridgeCalls{BridgeCommandNames::BuildCall22(bridge::kDownload,
                                                                "only http and https addresses are downloaded")};
         },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The two overloads look up different kinds of command, so a row must fill in arg2 exactly
        // when its command takes two texts.
        if (c.arg2) b.Dispatch(c.name, c.arg1, *c.arg2);
        else b.Dispatch(c.name, c.arg1);
        // Handlers may answer from tasks, so everything pending runs before the answers are read.
        h.settle();
        // Takes the answers and leaves the list empty for the next row. An answer that came too
        // late would show up there as one too many.
        BridgeCalls got = std::exchange(answers, {});
        // expected() is called only now, not when the table is built, because several rows compute
        // it from the database after the command.
        EXPECT_EQ(got, c.expected());
        if (c.check) c.check();
    }
    // Nothing beyond what each command did: one page open, one run.
    EXPECT_EQ(f.page->opened.size(), 1u);
    EXPECT_EQ(f.serviceA->runs, 1);
    // Needed before `answers` goes out of scope, as the attached callback still refers to it.
    b.Detach();
}

// Uses the common fakes instead of BridgeFixture, which would register ServiceA and let the first
// command succeed.
TEST(ScriptBridge, AMissingPlatformServiceGivesOneUnavailableCall) {
    plat::test::Harness h;
    apptest::RegisterFakeServices();
    ScriptBridge b;
    // The bridge is never attached in this test; the recorder still receives the answers, so
    // dispatching does not depend on Attach.
    apptest::ReplyRecorder replies;
    b.Dispatch(bridge::kRunServiceA, "");
    h.settle();
    EXPECT_EQ(replies.take(), BridgeCalls{BridgeCommandNames::BuildCall11(std::string(bridge::kRunServiceA))});

    // The two tasks of the file service: without one, the unavailable call.
    plat::tk::ServiceLocator::remove<app::FileService>();
    b.Dispatch(bridge::kQueryServiceValue, "");
    b.Dispatch(bridge::kQueryServiceNumber, "");
    h.settle();
    // Compared as a sequence: one call for each command, in the order dispatched, each carrying
    // the name of its own command.
    EXPECT_EQ(replies.take(), (BridgeCalls{BridgeCommandNames::BuildCall11(std::string(bridge::kQueryServiceValue)),
                                     BridgeCommandNames::BuildCall11(std::string(bridge::kQueryServiceNumber))}));
}

TEST(ScriptBridge, PlatformTasksAnswerWhenTheyCompleteAndNotWhenTheyFail) {
    plat::test::Harness h;
    BridgeFixture f;
    ScriptBridge b;
    apptest::ReplyRecorder replies;
    // Set before the first dispatch and left on, so the task of each round stops at the gate.
    f.files->gated = true;
    for (bool fail : {false, true}) {
        SCOPED_TRACE(fail ? "failing" : "completing");
        f.files->fail = fail;
        b.Dispatch(bridge::kQueryServiceNumber, "");
        h.settle();
        // While the task is held there must be no answer yet, neither a value nor an unavailable
        // call.
        EXPECT_TRUE(replies.take().empty());
        // Shows that the handler did start the task. Without this, open() would do nothing and the
        // failing round would pass although no task had run.
        ASSERT_TRUE(f.files->gate.waiting);
        f.files->gate.open();
        h.settle();
        // The exception of the failing round must not come out of settle() and must not turn into
        // an error answer: the page hears nothing.
        EXPECT_EQ(replies.take(), fail ? BridgeCalls{} : BridgeCalls{BridgeCommandNames::BuildCall19(2.5)});
    }
}

TEST(ScriptBridge, EmptyUnknownAndMistypedNamesDoNothing) {
    plat::test::Harness h;
    BridgeFixture f;
    ScriptBridge b;
    apptest::ReplyRecorder replies;
    // An empty name is tried through both overloads, as each does its own lookup.
    b.Dispatch("", "book");
    b.Dispatch("", "a", "b");
    b.Dispatch("noSuchCommand", "book");
    // Names have to match exactly, capitals included.
    b.Dispatch("QUERYWIFISTATUS", "");
    b.Dispatch(bridge::kStoreSetting, bridge::kServerAddressKey);        // a two-text command with one
    b.Dispatch(bridge::kQueryWifiStatus, "a", "b");                      // a one-text command with two
    b.Dispatch(bridge::kStoreIdentity, "reader", "b");
    // An empty name must be refused on entry too. Had it been stored, the dispatch of "" below
    // would run this handler and fail the test.
    b.AddHandler("", [&](const std::string&) { ADD_FAILURE() << "an empty name was entered"; });
    // A null handler may be given, but the dispatch of "nothing" below must not try to call it.
    b.AddHandler("nothing", nullptr);
    b.Dispatch("", "x");
    b.Dispatch("nothing", "x");
    h.settle();
    EXPECT_TRUE(replies.calls().empty());
    // Both settings are still unset, so the calls with the wrong number of texts did not store a
    // part of their input either.
    EXPECT_FALSE(app::AppSettings::Identity());
    EXPECT_FALSE(app::AppSettings::ServerAddress());
}

TEST(ScriptBridge, AttachAndDetach) {
    plat::test::Harness h;
    BridgeFixture f;
    // Each bridge has its own table of handlers, while the callback for answers is shared by both.
    // The steps below tell the two apart.
    ScriptBridge first, second;
    BridgeCalls toFirst, toSecond;
    // The returned callback holds the list by reference, so the list must outlive its time as the
    // process's callback.
    auto into = [](BridgeCalls& calls) { return [&calls](const ScriptCall& call) { calls.push_back(call); }; };

    // The callback is process-wide: the second attach replaces the first.
    first.Attach(into(toFirst));
    first.Dispatch(bridge::kQueryWifiStatus, "");
    first.Dispatch(bridge::kRunServiceB, "");
    h.settle();
    EXPECT_EQ(toFirst, (BridgeCalls{BridgeCommandNames::BuildCall12(true),
                              BridgeCommandNames::BuildCall11(std::string(bridge::kRunServiceB))}));
    second.Attach(into(toSecond));
    // Dispatched through the first bridge, yet the answer lands in toSecond: it goes to the
    // callback set last, whichever bridge ran the command.
    first.Dispatch(bridge::kQueryWifiStatus, "");
    h.settle();
    EXPECT_EQ(toFirst.size(), 2u);
    EXPECT_EQ(toSecond, BridgeCalls{BridgeCommandNames::BuildCall12(true)});

    // Detaching either silences both, and the detached bridge's one-text
    // commands are gone for good, while its two-text command stays.
    first.Detach();
    // The second bridge still runs its handler, but detaching the first cleared the shared
    // callback, so the answer is dropped and toSecond stays at one.
    second.Dispatch(bridge::kQueryWifiStatus, "");
    h.settle();
    EXPECT_EQ(toSecond.size(), 1u);
    // Attaching again brings back the callback only, not the one-text handlers, so the next two
    // dispatches find nothing.
    first.Attach(into(toFirst));
    first.Dispatch(bridge::kQueryWifiStatus, "");
    first.Dispatch(bridge::kStoreIdentity, "ignored");
    first.Dispatch(bridge::kStoreSetting, bridge::kUploadAddressKey, "http://upload.example");
    h.settle();
    EXPECT_EQ(toFirst.size(), 2u);
    EXPECT_FALSE(app::AppSettings::Identity());
    EXPECT_EQ(app::AppSettings::UploadAddress(), "http://upload.example");
    // The other bridge still has its table.
    second.Dispatch(bridge::kQueryWifiStatus, "");
    // The third entry in toFirst comes from a command run by the second bridge, answered through
    // the callback the first one set again.
    h.settle();
    EXPECT_EQ(toFirst, (BridgeCalls{BridgeCommandNames::BuildCall12(true),
                              BridgeCommandNames::BuildCall11(std::string(bridge::kRunServiceB)),
                              BridgeCommandNames::BuildCall12(true)}));
    // The callback still points at toFirst, a local, so it is removed before the test returns.
    app::ScriptReplyChannel::Instance()->ClearCallback();
}
