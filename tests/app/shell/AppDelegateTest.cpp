// The application's start: the reading font copied once, the Documents scan
// (books only, directly in Documents, exact extensions, one refresh), the
// catalogue handed to the SDK at launch and taken back at the end, the
// reader's settings loaded at launch, and the life-cycle events.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "annotations/CMKDataBase.h"
#include "app/shared/AppTestSupport.h"
#include "core/Device.h"
#include "core/Env.h"
#include "core/Files.h"
#include "core/Text.h"
#include "shared/AppSettings.h"
#include "shared/BridgeCommandNames.h"
#include "shared/CatalogueDatabase.h"
#include "shared/RecordStore.h"
#include "shared/StorageRoots.h"
#include "shell/AppDelegate.h"
#include "shell/BookDocument.h"
#include "shell/BookDocumentService.h"
#include "shell/LocalFileService.h"
#include "shell/ProgressWait.h"
#include "support/StartedSdk.h"
#include "testkit/Harness.h"
#include "tk/Application.h"
#include "tk/ServiceLocator.h"

namespace {

using app::shell::AppDelegate;
using apptest::AwaitTask;

// A resource root of the test's own with the font in its bundle.
struct FontBundle {
    explicit FontBundle(std::string bytes) {
        root = plat::Sandbox::current().tmp() + "/resources";
        std::string folder = root + "/" + std::string(app::StorageRoots::BundleName) + ".bundle/" +
                             std::string(app::StorageRoots::ResourceSubPath);
        plat::fs::createDirectories(folder, 0755);
        plat::fs::writeAtomic(folder + "/" + std::string(AppDelegate::kReadingFontFileName), bytes);
        saved = std::exchange(plat::Env::current().resources, root);
    }
    ~FontBundle() { plat::Env::current().resources = saved; }
    std::string root;
    std::string saved;
};

// The document service and the files of a scan test.
struct ScanFixture {
    ScanFixture() {
        files = apptest::RegisterFakeServices();
        documents = std::make_shared<apptest::FakeDocumentService>();
        plat::tk::ServiceLocator::registerService<app::DocumentService>(documents);
    }
    static void Book(const std::string& relative) {
        std::string path = plat::Sandbox::current().documents() + "/" + relative;
        plat::fs::createDirectories(plat::fs::parent(path), 0755);
        plat::fs::writeAtomic(path, "book");
    }
    std::shared_ptr<apptest::FakeFileService> files;
    std::shared_ptr<apptest::FakeDocumentService> documents;
};

// The library's lists sent to the page: one a refresh.
std::vector<app::ScriptCall> BookLists(const std::vector<app::ScriptCall>& sent) {
    const std::string list = app::BridgeCommandNames::BuildCall8(std::nullopt).function;
    std::vector<app::ScriptCall> lists;
    std::copy_if(sent.begin(), sent.end(), std::back_inserter(lists),
                 [&](const app::ScriptCall& call) { return call.function == list; });
    return lists;
}

}  // namespace

// The program waits for the Documents scan this way: a scan of a large
// library takes as long as it moves (here work that moves at every look and
// ends after twice the stall limit, however slowly the machine runs), while
// one that stops moving ends the wait.
TEST(AppDelegateTest, AWaitOnMovingWorkLastsWhileItMovesAndEndsWhenItStalls) {
    plat::test::Harness h;
    const plat::Seconds stall(0.5);
    {
        const auto begin = std::chrono::steady_clock::now();
        uint64_t steps = 0;
        const bool done = app::shell::RunUntilDoneWhileMoving(
            [&] { return std::chrono::steady_clock::now() - begin >= 2 * stall; }, [&] { return ++steps; }, stall);
        EXPECT_TRUE(done);
        EXPECT_GE(std::chrono::steady_clock::now() - begin, 2 * stall);
    }
    {
        const auto begin = std::chrono::steady_clock::now();
        EXPECT_FALSE(app::shell::RunUntilDoneWhileMoving([] { return false; }, [] { return uint64_t(7); }, stall));
        EXPECT_GE(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(500));
    }
}

TEST(AppDelegateTest, TheReadingFontIsCopiedOnceAndAChangedCopyStays) {
    plat::test::Harness h;
    FontBundle bundle("font bytes");
    std::string target = AppDelegate::ReadingFontTarget();
    EXPECT_EQ(target, plat::Sandbox::current().documents() + "/Resources/Fonts/Reading/" +
                          std::string(AppDelegate::kReadingFontFileName));
    EXPECT_TRUE(AppDelegate::CopyResourceFileOnce());
    EXPECT_EQ(plat::fs::readFile(target), std::optional<std::string>("font bytes"));

    // The reader changed the font; the second launch leaves it alone.
    plat::fs::writeAtomic(target, "the reader's font");
    EXPECT_TRUE(AppDelegate::CopyResourceFileOnce());
    EXPECT_EQ(plat::fs::readFile(target), std::optional<std::string>("the reader's font"));
}

TEST(AppDelegateTest, AMissingFontInTheBundleIsReportedAndCopiesNothing) {
    plat::test::Harness h;
    std::string saved = std::exchange(plat::Env::current().resources, plat::Sandbox::current().tmp() + "/none");
    EXPECT_FALSE(AppDelegate::CopyResourceFileOnce());
    EXPECT_FALSE(plat::fs::exists(AppDelegate::ReadingFontTarget()));
    plat::Env::current().resources = saved;
}

TEST(AppDelegateTest, TheScanImportsTheBooksInDocumentsAndRefreshesOnce) {
    plat::test::Harness h;
    ScanFixture f;
    apptest::ReplyRecorder replies;
    for (const char* name : {"one.drux", "two.pdf", "three.epub", "letter.doc", "shelf/four.txt", "LOUD.PDF"})
        ScanFixture::Book(name);
    plat::fs::createDirectories(plat::Sandbox::current().documents() + "/folder.pdf", 0755);

    // LOUD.PDF is a PDF book whatever the letter case of its extension.
    EXPECT_EQ(AwaitTask(h, AppDelegate::ScanDocumentsForBooksAsync()), 4);
    auto rows = AwaitTask(h, app::CatalogueDatabase::Instance()->GetAllFilesAsync());
    std::vector<std::string> names;
    for (const auto& row : rows) {
        names.push_back(row.BookName.value_or(""));
        EXPECT_EQ(row.InfoText1, std::optional<std::string>("The Title"));
        EXPECT_EQ(row.InfoText2, std::optional<std::string>("An Author"));
        EXPECT_EQ(row.State, app::kFilePresent);
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"LOUD", "one", "three", "two"}));
    // One refresh: the list goes to the page once, with every book in it.
    EXPECT_EQ(BookLists(replies.take()), std::vector<app::ScriptCall>{app::BridgeCommandNames::BuildCall8(rows)});

    // A second scan imports nobody twice.
    EXPECT_EQ(AwaitTask(h, AppDelegate::ScanDocumentsForBooksAsync()), 4);
    EXPECT_EQ(AwaitTask(h, app::CatalogueDatabase::Instance()->GetAllFilesAsync()).size(), 4u);
}

TEST(AppDelegateTest, NoBooksOrNoDocumentsMeansNoRefresh) {
    plat::test::Harness h;
    ScanFixture f;
    apptest::ReplyRecorder replies;
    ScanFixture::Book("notes.doc");
    ScanFixture::Book("inner/book.epub");
    EXPECT_EQ(AwaitTask(h, AppDelegate::ScanDocumentsForBooksAsync()), 0);
    plat::fs::removeTree(plat::Sandbox::current().documents());
    EXPECT_EQ(AwaitTask(h, AppDelegate::ScanDocumentsForBooksAsync()), 0);
    EXPECT_TRUE(replies.take().empty());
    EXPECT_TRUE(AwaitTask(h, app::CatalogueDatabase::Instance()->GetAllFilesAsync()).empty());
    EXPECT_TRUE(f.documents->log.empty());
}

TEST(AppDelegateTest, LaunchHandsTheCatalogueToTheSdkAndTheEndTakesItBack) {
    plat::test::Harness h;
    ScanFixture f;
    ScanFixture::Book("kept.pdf");
    AwaitTask(h, AppDelegate::ScanDocumentsForBooksAsync());
    auto row = AwaitTask(h, app::CatalogueDatabase::Instance()->FindFileByTextAAsync("kept"));
    ASSERT_TRUE(row);
    std::string path = plat::Sandbox::current().documents() + "/kept.pdf";

    AppDelegate delegate;
    EXPECT_TRUE(delegate.applicationDidFinishLaunchingWithOptions(plat::Dict()));
    ASSERT_TRUE(delegate.StoresStart());
    AwaitTask(h, *delegate.StoresStart());
    auto sdk = CMKDataBase::sharedDatabase();
    sdk->setFileIDbyPath(plat::str::fromUtf8(path));
    EXPECT_EQ(sdk->nFileID(), row->FileID);
    // The file records' table is there.
    app::FileRecord record;
    record.Path = path;
    EXPECT_EQ(AwaitTask(h, app::RecordStore().SaveFileRecordAsync(std::move(record))), 1);

    delegate.applicationWillTerminate();
    auto after = CMKDataBase::sharedDatabase();
    after->setFileIDbyPath(plat::str::fromUtf8(path));
    EXPECT_EQ(after->nFileID(), -1);
}

// What a reader stored in one run (the settings row, written at each
// commit) is there from the start of the next: the launch loads it before
// its pages take commands.
TEST(AppDelegateTest, TheSettingsAReaderStoredAreThereAtTheNextLaunch) {
    plat::test::Harness h;
    apptest::RegisterFakeServices();
    app::AppSettings::SetIdentity("ann");
    app::AppSettings::SetServerAddress("https://server.example");
    AwaitTask(h, app::AppSettings::CommitAsync());
    // A new process: nothing held but what the sandbox keeps.
    plat::SingletonRegistry::resetAll();
    apptest::RegisterFakeServices();
    EXPECT_FALSE(app::AppSettings::Identity());

    auto application = std::make_shared<plat::tk::Application>();
    AppDelegate delegate([&] { return application; });
    ASSERT_TRUE(delegate.applicationDidFinishLaunchingWithOptions(plat::Dict()));
    AwaitTask(h, *delegate.StoresStart());
    EXPECT_EQ(app::AppSettings::Identity(), "ann");
    EXPECT_EQ(app::AppSettings::ServerAddress(), "https://server.example");
    EXPECT_FALSE(app::AppSettings::UploadAddress());
    delegate.applicationWillTerminate();
}

namespace {

// The toolkit's notices, counted.
class CountingApplication : public plat::tk::Application {
public:
    int starts = 0, resumes = 0, sleeps = 0;

protected:
    void OnStart() override { ++starts; }
    void OnResume() override { ++resumes; }
    void OnSleep() override { ++sleeps; }
};

}  // namespace

TEST(AppDelegateTest, BecomingActiveResumesAndEnteringTheForegroundDoesNot) {
    plat::test::Harness h;
    auto application = std::make_shared<CountingApplication>();
    AppDelegate delegate([&] { return application; });
    EXPECT_TRUE(delegate.applicationDidFinishLaunchingWithOptions(plat::Dict()));
    EXPECT_EQ(plat::tk::Application::Current(), application);
    EXPECT_EQ(application->starts, 1);
    delegate.applicationWillEnterForeground();
    EXPECT_EQ(application->resumes, 0);
    delegate.applicationDidBecomeActive();
    EXPECT_EQ(application->resumes, 1);
    delegate.applicationWillTerminate();
    EXPECT_EQ(application->sleeps, 1);
    AwaitTask(h, *delegate.StoresStart());
}

TEST(AppDelegateTest, ThePlatformChoiceFollowsTheDevice) {
    struct Case {
        plat::DeviceProfile profile;
        std::string_view choice;
    };
    for (const Case& c : {Case{plat::DeviceProfile::tablet(), AppDelegate::kTabletChoice},
                          Case{plat::DeviceProfile::tablet1366(), AppDelegate::kTabletChoice},
                          Case{plat::DeviceProfile::phone667(), AppDelegate::kPhoneChoice},
                          Case{plat::DeviceProfile::phone812(), AppDelegate::kPhoneChoice}}) {
        plat::test::HarnessOptions options;
        options.profile = c.profile;
        plat::test::Harness h(options);
        EXPECT_EQ(AppDelegate::PlatformChoice(), c.choice);
    }
}

// The scan through the shell's own services over the SDK: three books, a
// letter and a book in a sub-folder give three rows whose titles and
// authors are the SDK's, and one refresh. The EPUB fixtures' package
// documents name them: the author is the creator in the author's role, so
// a book whose one creator has no role has none; a plain-text book has no
// information and is titled by its file name.
TEST(AppDelegateTest, TheScanReadsTheBooksThroughTheSdk) {
    plat::test::Harness h;
    testsupport::StartedSdk sdk(LECTRA_BUILD_RESOURCES);
    ASSERT_TRUE(sdk.started()) << sdk.error();
    AppDelegate::RegisterPlatformServices();
    // The locator answers the shell's services, the storage roots among them.
    EXPECT_TRUE(std::dynamic_pointer_cast<app::shell::LocalFileService>(
        plat::tk::ServiceLocator::get<app::FileService>()));
    EXPECT_TRUE(std::dynamic_pointer_cast<app::shell::BookDocumentService>(
        plat::tk::ServiceLocator::get<app::DocumentService>()));
    auto folders = plat::tk::ServiceLocator::get<app::FolderService>();
    ASSERT_TRUE(std::dynamic_pointer_cast<app::StorageRoots>(folders));
    EXPECT_EQ(folders->RootA(), plat::Sandbox::current().documents());
    EXPECT_EQ(folders->RootB(), plat::Sandbox::current().caches());
    EXPECT_EQ(folders->DataRoot(), plat::Sandbox::current().library());
    apptest::ReplyRecorder replies;
    const std::string documents = plat::Sandbox::current().documents();
    plat::fs::createDirectories(documents + "/shelf", 0755);
    ASSERT_TRUE(plat::fs::copyFile(std::string(LECTRA_READ_SAMPLES) + "/sample-book.txt", documents + "/text-book.txt"));
    ASSERT_TRUE(plat::fs::copyFile(std::string(LECTRA_TEST_DATA_DIR) + "/epub/engine.epub", documents + "/engine.epub"));
    ASSERT_TRUE(plat::fs::copyFile(std::string(LECTRA_TEST_DATA_DIR) + "/epub/basic.epub", documents + "/basic.epub"));
    ASSERT_TRUE(plat::fs::copyFile(std::string(LECTRA_TEST_DATA_DIR) + "/epub/chapters.epub", documents + "/shelf/inner.epub"));
    plat::fs::writeAtomic(documents + "/letter.doc", "not a book");

    EXPECT_EQ(AwaitTask(h, AppDelegate::ScanDocumentsForBooksAsync()), 3);
    auto rows = AwaitTask(h, app::CatalogueDatabase::Instance()->GetAllFilesAsync());
    ASSERT_EQ(rows.size(), 3u);
    const std::map<std::string, std::pair<std::string, std::string>> expected = {
        {"basic", {"Small Book", ""}},
        {"engine", {"Engine Book", "Ann Author"}},
        {"text-book", {"text-book", ""}},
    };
    std::map<std::string, std::pair<std::string, std::string>> found;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.BookName.value_or(""));
        found[row.BookName.value_or("")] = {row.InfoText1.value_or("-"), row.InfoText2.value_or("-")};
        EXPECT_EQ(row.State, app::kFilePresent);
        EXPECT_TRUE(plat::fs::isRegularFile(plat::Sandbox::current().caches() + "/" + row.CoverPath.value_or("-")));
    }
    EXPECT_EQ(found, expected);
    // A cover file a book, written once.
    EXPECT_EQ(plat::fs::listDirectory(plat::Sandbox::current().caches() + "/Covers").size(), 3u);
    EXPECT_EQ(BookLists(replies.take()), std::vector<app::ScriptCall>{app::BridgeCommandNames::BuildCall8(rows)});

    app::shell::BookDocument::Instance().Release();
}
