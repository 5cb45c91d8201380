// The application object the delegate makes: its launch page, the first
// start's font copy and scan (once), and the notices that reach it.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/shared/AppTestSupport.h"
#include "core/Env.h"
#include "core/Files.h"
#include "shared/CatalogueDatabase.h"
#include "shared/LaunchPage.h"
#include "shared/MainApplication.h"
#include "shared/PlatformServices.h"
#include "shared/StorageRoots.h"
#include "shared/WebViewer.h"
#include "shell/AppDelegate.h"
#include "testkit/Harness.h"
#include "tk/Page.h"
#include "tk/ServiceLocator.h"
#include "tk/ServiceLocator.h"

namespace mainapptest {

using app::shell::AppDelegate;
using apptest::AwaitTask;

// The fake services, a font in a bundle of the test's own, and books in
// Documents.
struct StartFixture {
    StartFixture() {
        apptest::RegisterFakeServices();
        plat::tk::ServiceLocator::registerService<app::DocumentService>(
            std::make_shared<apptest::FakeDocumentService>());
        std::string root = plat::Sandbox::current().tmp() + "/resources";
        std::string folder = root + "/" + std::string(app::StorageRoots::BundleName) + ".bundle/" +
                             std::string(app::StorageRoots::ResourceSubPath);
        plat::fs::createDirectories(folder, 0755);
        plat::fs::writeAtomic(folder + "/" + std::string(AppDelegate::kReadingFontFileName), "font bytes");
        savedResources = std::exchange(plat::Env::current().resources, root);
    }
    ~StartFixture() { plat::Env::current().resources = savedResources; }
    static void Book(const std::string& name) {
        plat::fs::writeAtomic(plat::Sandbox::current().documents() + "/" + name, "book");
    }
    static size_t Rows(plat::test::Harness& h) {
        return AwaitTask(h, app::CatalogueDatabase::Instance()->GetAllFilesAsync()).size();
    }
    std::string savedResources;
};

// A MainApplication that counts the sleep and resume notices reaching it.
class CountedMainApplication : public app::MainApplication {
public:
    using app::MainApplication::MainApplication;
    int resumes = 0, sleeps = 0;

protected:
    void OnResume() override {
        ++resumes;
        app::MainApplication::OnResume();
    }
    void OnSleep() override {
        ++sleeps;
        app::MainApplication::OnSleep();
    }
};

TEST(MainApplicationTest, TheMainPageIsTheLaunchPageShowingTheLibrary) {
    plat::test::Harness h;
    auto application = std::make_shared<app::MainApplication>("phone");
    EXPECT_EQ(application->StartupText(), "phone");
    auto launch = application->Launch();
    ASSERT_TRUE(launch);
    EXPECT_EQ(application->MainPage(), launch);
    // The launch page is its navigation's root and holds one element: the
    // viewer of the library's page.
    ASSERT_TRUE(application->navigation());
    EXPECT_EQ(application->navigation()->NavigationStack(),
              (std::vector<std::shared_ptr<plat::tk::Page>>{launch}));
    EXPECT_EQ(launch->childCount(), 1u);
    EXPECT_EQ(launch->names(), (std::vector<std::string>{std::string(app::LaunchPage::kViewerName)}));
    ASSERT_TRUE(launch->Viewer());
    EXPECT_EQ(launch->FindByName<app::WebViewer>(std::string(app::LaunchPage::kViewerName)), launch->Viewer());
    EXPECT_EQ(launch->Viewer()->PageAddress(), "lectra-app:///Web/library.html");
}

TEST(MainApplicationTest, TheFirstStartCopiesTheFontAndScansDocumentsOnce) {
    plat::test::Harness h;
    StartFixture f;
    for (const char* name : {"one.drux", "two.pdf", "three.epub", "letter.doc"}) StartFixture::Book(name);

    AppDelegate delegate;
    EXPECT_FALSE(delegate.DocumentsScan());
    ASSERT_TRUE(delegate.applicationDidFinishLaunchingWithOptions(plat::Dict()));
    AwaitTask(h, *delegate.StoresStart());
    auto application = std::dynamic_pointer_cast<app::MainApplication>(plat::tk::Application::Current());
    ASSERT_TRUE(application);
    EXPECT_EQ(application->StartupText(), AppDelegate::PlatformChoice());
    ASSERT_TRUE(application->Launch());
    // The library presents its books through the launch page.
    EXPECT_EQ(plat::tk::ServiceLocator::get<app::PresentingPage>().get(),
              static_cast<app::PresentingPage*>(application->Launch().get()));
    EXPECT_EQ(plat::fs::readFile(AppDelegate::ReadingFontTarget()), std::optional<std::string>("font bytes"));
    ASSERT_TRUE(delegate.DocumentsScan());
    EXPECT_EQ(AwaitTask(h, *delegate.DocumentsScan()), 3);
    EXPECT_EQ(StartFixture::Rows(h), 3u);

    // Another start notice, and the life-cycle events, do neither again: a
    // changed font stays and a new book is not taken in.
    plat::fs::writeAtomic(AppDelegate::ReadingFontTarget(), "the reader's font");
    StartFixture::Book("four.txt");
    application->SendStart();
    delegate.applicationDidBecomeActive();
    h.settle();
    EXPECT_EQ(plat::fs::readFile(AppDelegate::ReadingFontTarget()), std::optional<std::string>("the reader's font"));
    EXPECT_EQ(StartFixture::Rows(h), 3u);
    delegate.applicationWillTerminate();
}

// The launch page's viewer answers the library's page from the catalogue:
// a catalogue that cannot be opened (its file is a folder) ends the launch
// with false before any page is built, and nothing is loaded or started.
TEST(MainApplicationTest, ALibraryThatDoesNotOpenEndsTheLaunchBeforeThePages) {
    plat::test::Harness h;
    StartFixture f;
    ASSERT_TRUE(plat::fs::createDirectories(app::CatalogueDatabase::DatabasePath(), 0755));
    AppDelegate delegate;
    EXPECT_FALSE(delegate.applicationDidFinishLaunchingWithOptions(plat::Dict()));
    EXPECT_FALSE(plat::tk::Application::Current());
    EXPECT_FALSE(delegate.StoresStart());
    EXPECT_FALSE(delegate.DocumentsScan());
    EXPECT_FALSE(plat::fs::exists(AppDelegate::ReadingFontTarget()));
}

TEST(MainApplicationTest, SleepAndResumeReachTheApplication) {
    plat::test::Harness h;
    StartFixture f;
    int firstStarts = 0;
    auto application = std::make_shared<CountedMainApplication>("tablet", [&] { ++firstStarts; });
    AppDelegate delegate([&] { return application; });
    ASSERT_TRUE(delegate.applicationDidFinishLaunchingWithOptions(plat::Dict()));
    AwaitTask(h, *delegate.StoresStart());
    EXPECT_EQ(firstStarts, 1);
    // An application of the caller's own: the delegate starts no scan.
    EXPECT_FALSE(delegate.DocumentsScan());

    delegate.applicationWillEnterForeground();
    EXPECT_EQ(application->resumes, 0);
    delegate.applicationDidBecomeActive();
    EXPECT_EQ(application->resumes, 1);
    delegate.applicationDidEnterBackground();
    EXPECT_EQ(application->sleeps, 1);
    delegate.applicationDidBecomeActive();
    delegate.applicationWillTerminate();
    EXPECT_EQ(application->resumes, 2);
    EXPECT_EQ(application->sleeps, 2);
    EXPECT_EQ(firstStarts, 1);
}

}  // namespace mainapptest
