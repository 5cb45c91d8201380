// The Wi-Fi transfer opener: the books screen shown over the key window (a
// form sheet on a tablet), the files the browser adds and deletes kept in
// the library (plain names only), one refresh when the screen closes after
// a change, and the binding of the transfer screens (the fonts screen storing
// fonts in the folder the application keeps them in).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "FerrylinkBooksViewController.h"
#include "FerrylinkFontsViewController.h"
#include "app/shared/AppTestSupport.h"
#include "core/Env.h"
#include "core/Files.h"
#include "core/Notify.h"
#include "shared/AppFolders.h"
#include "shared/CatalogueDatabase.h"
#include "shared/LibraryNotices.h"
#include "shared/LibraryService.h"
#include "shared/BridgeNames.h"
#include "shared/ScriptBridge.h"
#include "shell/AppDelegate.h"
#include "shell/WebViewerRenderer.h"
#include "shared/LaunchPage.h"
#include "shared/MainApplication.h"
#include "shared/WebViewer.h"
#include "ui/Web.h"
#include "shell/FerrylinkBinding.h"
#include "shell/FileWifiTransmitter.h"
#include "testkit/Harness.h"
#include "testkit/TouchDriver.h"
#include "tk/Application.h"
#include "tk/MessageCentre.h"
#include "tk/ServiceLocator.h"
#include "ui/Controls.h"
#include "ui/View.h"

namespace {

using app::shell::AppDelegate;
using app::shell::FileWifiTransmitter;
using apptest::AwaitTask;

// A loaded application, a key window with a root screen, the library's
// fakes and the build's transfer resources; counts the refresh messages.
struct TransferFixture {
    explicit TransferFixture(plat::DeviceProfile profile = plat::DeviceProfile::tablet())
        : h(plat::test::HarnessOptions{profile}) {
        plat::Env::current().resources = LECTRA_BUILD_RESOURCES;
        // The screen's service on loopback, at any free port.
        ferrylink::FerrylinkViewController::setServiceEndpoint("127.0.0.1", 0);
        apptest::RegisterFakeServices();
        documents = std::make_shared<apptest::FakeDocumentService>();
        plat::tk::ServiceLocator::registerService<app::DocumentService>(documents);
        delegate.LoadApplication(application);
        root = std::make_shared<plat::ViewController>();
        h.window()->setRootViewController(root);
        plat::tk::MessageCentre::Subscribe<app::LibraryNoticeSender>(
            this, app::RefreshMessage(), [this](app::LibraryNoticeSender&) { ++refreshes; });
    }
    ~TransferFixture() { plat::tk::MessageCentre::Unsubscribe<app::LibraryNoticeSender>(this, app::RefreshMessage()); }

    static std::string Documents() { return plat::Sandbox::current().documents(); }
    static void Book(const std::string& path) {
        plat::fs::createDirectories(plat::fs::parent(path), 0755);
        plat::fs::writeAtomic(path, "book");
    }
    // The book names the catalogue holds, sorted.
    std::vector<std::string> Catalogued() {
        std::vector<std::string> names;
        auto all = app::CatalogueDatabase::Instance()->GetAllFilesAsync();
        for (const auto& row : AwaitTask(h, all)) names.push_back(row.BookName.value_or(""));
        std::sort(names.begin(), names.end());
        return names;
    }
    void Import(const std::string& path) {
        std::string name;
        AwaitTask(h, app::LibraryService::Instance()->ImportFromPath(path, name));
    }
    // How many books the library read in (one document open each).
    size_t Imports() const {
        return static_cast<size_t>(std::count_if(documents->log.begin(), documents->log.end(),
                                                 [](const std::string& line) { return line.rfind("open ", 0) == 0; }));
    }
    std::shared_ptr<ferrylink::FerrylinkBooksViewController> Shown() const {
        auto* shown = dynamic_cast<ferrylink::FerrylinkBooksViewController*>(root->presentedViewController());
        return shown ? std::static_pointer_cast<ferrylink::FerrylinkBooksViewController>(shown->shared_from_this())
                     : nullptr;
    }
    static void Post(const char* notice, const std::string& name) {
        auto info = std::make_shared<plat::Dict>();
        info->set(ferrylink::kTransferFileNameKey, plat::Value::fromUtf8(name));
        plat::NotificationCenter::defaultCenter().post(notice, nullptr, info);
    }
    // The close label, as the reader taps it.
    void Close() {
        auto shown = Shown();
        ASSERT_TRUE(shown);
        h.settle();
        auto* close = shown->view()->viewWithTag(ferrylink::FerrylinkViewController::kCloseLabelTag);
        ASSERT_NE(close, nullptr);
        plat::Rect bounds = close->bounds();
        plat::Point centre{bounds.origin.x + bounds.size.width / 2, bounds.origin.y + bounds.size.height / 2};
        plat::test::TouchDriver(h, *h.window()).tap(close->convertPointToView(centre, nullptr));
        h.settle();
    }

    plat::test::Harness h;
    std::shared_ptr<apptest::FakeDocumentService> documents;
    std::shared_ptr<plat::tk::Application> application = std::make_shared<plat::tk::Application>();
    plat::tk::ApplicationDelegate delegate;
    std::shared_ptr<plat::ViewController> root;
    int refreshes = 0;
};

}  // namespace

TEST(FileWifiTransmitter, TwoAdditionsADeletionAndACloseGiveTwoImportsOneRemovalAndOneRefresh) {
    TransferFixture f;
    TransferFixture::Book(TransferFixture::Documents() + "/gone.txt");
    f.Import(TransferFixture::Documents() + "/gone.txt");
    size_t before = f.Imports();
    auto transmitter = std::make_shared<FileWifiTransmitter>();

    transmitter->ShowTransferScreen();
    ASSERT_TRUE(f.Shown());
    for (const char* name : {"one.epub", "two.pdf"}) {
        TransferFixture::Book(TransferFixture::Documents() + "/" + name);
        TransferFixture::Post(ferrylink::kUploadingFinished, name);
    }
    plat::fs::remove(TransferFixture::Documents() + "/gone.txt");
    TransferFixture::Post(ferrylink::kFileDeleted, "gone.txt");
    f.h.settle();
    EXPECT_EQ(f.Imports() - before, 2u);
    EXPECT_EQ(f.Catalogued(), (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(f.refreshes, 0);

    f.Close();
    EXPECT_EQ(f.refreshes, 1);
    EXPECT_FALSE(f.Shown());
    EXPECT_TRUE(transmitter->changed());

    // The flag is never cleared: a later screen closed without a change
    // refreshes again, and a closed screen hears no more notices.
    transmitter->ShowTransferScreen();
    f.Close();
    EXPECT_EQ(f.refreshes, 2);
    TransferFixture::Book(TransferFixture::Documents() + "/late.epub");
    TransferFixture::Post(ferrylink::kUploadingFinished, "late.epub");
    f.h.settle();
    EXPECT_EQ(f.Catalogued(), (std::vector<std::string>{"one", "two"}));
}

TEST(FileWifiTransmitter, ClosingWithoutAChangeSendsNoRefreshAndAMissingUploadIsIgnored) {
    TransferFixture f;
    auto transmitter = std::make_shared<FileWifiTransmitter>();
    transmitter->ShowTransferScreen();
    // An upload whose file is not (or no longer) in Documents.
    TransferFixture::Post(ferrylink::kUploadingFinished, "never.epub");
    f.h.settle();
    f.Close();
    EXPECT_EQ(f.refreshes, 0);
    EXPECT_FALSE(transmitter->changed());
    EXPECT_EQ(f.Imports(), 0u);
}

TEST(FileWifiTransmitter, NamesThatAreNotPlainAreIgnored) {
    TransferFixture f;
    std::string root = plat::Sandbox::current().root();
    // A book beside Documents that "../x.epub" would reach, and a catalogued
    // book that "sub/../kept.epub" would name once the path is cleaned.
    TransferFixture::Book(root + "/x.epub");
    TransferFixture::Book(TransferFixture::Documents() + "/kept.epub");
    f.Import(TransferFixture::Documents() + "/kept.epub");
    size_t before = f.Imports();
    auto transmitter = std::make_shared<FileWifiTransmitter>();
    transmitter->ShowTransferScreen();
    const std::vector<std::string> names = {"../x.epub",    "", ".", "..", "sub/../kept.epub", root + "/x.epub",
                                            ".hidden.epub", "a\nb.epub"};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        transmitter->handleAddFile(name);
        transmitter->handleDeleteFile(name);
        f.h.settle();
        EXPECT_EQ(f.Imports(), before);
        EXPECT_EQ(f.Catalogued(), std::vector<std::string>{"kept"});
        EXPECT_FALSE(transmitter->changed());
    }
    f.Close();
    EXPECT_EQ(f.refreshes, 0);
    EXPECT_TRUE(plat::fs::isRegularFile(TransferFixture::Documents() + "/kept.epub"));
}

TEST(FileWifiTransmitter, DeletingAFileOfACataloguedNameLeavesThatNamesOwnBook) {
    TransferFixture f;
    // sample.pdf was never entered: the library's "sample" is sample.drux.
    TransferFixture::Book(TransferFixture::Documents() + "/sample.drux");
    f.Import(TransferFixture::Documents() + "/sample.drux");
    TransferFixture::Book(TransferFixture::Documents() + "/sample.pdf");
    f.Import(TransferFixture::Documents() + "/sample.pdf");
    ASSERT_EQ(f.Catalogued(), std::vector<std::string>{"sample"});

    auto transmitter = std::make_shared<FileWifiTransmitter>();
    transmitter->ShowTransferScreen();
    plat::fs::remove(TransferFixture::Documents() + "/sample.pdf");
    TransferFixture::Post(ferrylink::kFileDeleted, "sample.pdf");
    f.h.settle();
    EXPECT_EQ(f.Catalogued(), std::vector<std::string>{"sample"});
    EXPECT_TRUE(plat::fs::isRegularFile(TransferFixture::Documents() + "/sample.drux"));

    // The book's own file deleted removes it.
    plat::fs::remove(TransferFixture::Documents() + "/sample.drux");
    TransferFixture::Post(ferrylink::kFileDeleted, "sample.drux");
    f.h.settle();
    EXPECT_TRUE(f.Catalogued().empty());
}

TEST(FileWifiTransmitter, ADeletionTheLibraryCannotTakeIsReportedNotThrownIntoTheScreen) {
    plat::test::Harness h;
    // No file service is registered: the library cannot name the file.
    FileWifiTransmitter transmitter;
    EXPECT_NO_THROW(transmitter.handleDeleteFile("a.epub"));
    EXPECT_TRUE(transmitter.changed());
    h.settle();
}

TEST(FileWifiTransmitter, ATabletGetsAFormSheetAndAPhoneTheDefaultPresentation) {
    const struct {
        const char* profile;
        plat::ModalPresentationStyle style;
    } cases[] = {
        {"tablet", plat::ModalPresentationStyle::FormSheet},
        {"tablet-1366", plat::ModalPresentationStyle::FormSheet},
        {"phone-568", plat::ModalPresentationStyle::FullScreen},
        {"phone-812", plat::ModalPresentationStyle::FullScreen},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.profile);
        TransferFixture f(plat::DeviceProfile::named(c.profile));
        auto transmitter = std::make_shared<FileWifiTransmitter>();
        transmitter->ShowTransferScreen();
        auto shown = f.Shown();
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->modalPresentationStyle(), c.style);
        EXPECT_EQ(shown->nibName(), std::string(FileWifiTransmitter::kNibName));
        EXPECT_EQ(shown->doneDelegate(), transmitter);
        plat::Color background = shown->view()->backgroundColor();
        EXPECT_NEAR(background.red * 255, 245, 1e-9);
        EXPECT_NEAR(background.green * 255, 241, 1e-9);
        EXPECT_NEAR(background.blue * 255, 235, 1e-9);
        EXPECT_NEAR(background.alpha, 1, 1e-9);
        // A second command while the screen is up shows no second one.
        transmitter->ShowTransferScreen();
        EXPECT_EQ(f.Shown(), shown);
        f.Close();
    }
}

TEST(FileWifiTransmitter, NoWindowOrNoResourcesPresentsNothing) {
    TransferFixture f;
    auto transmitter = std::make_shared<FileWifiTransmitter>();
    f.h.window()->setRootViewController(nullptr);
    transmitter->ShowTransferScreen();
    EXPECT_FALSE(f.Shown());

    f.h.window()->setRootViewController(f.root);
    plat::Env::current().resources = plat::Sandbox::current().tmp();
    transmitter->ShowTransferScreen();
    EXPECT_FALSE(f.Shown());
}

TEST(FileWifiTransmitter, ThePagesCommandShowsTheScreenOfTheTransmitterTheApplicationKeeps) {
    TransferFixture f;
    // The platform's services as the application registers them, with the
    // library's fakes put back over the file and document services.
    AppDelegate::RegisterPlatformServices();
    apptest::RegisterFakeServices();
    plat::tk::ServiceLocator::registerService<app::DocumentService>(f.documents);
    ASSERT_TRUE(std::dynamic_pointer_cast<FileWifiTransmitter>(plat::tk::ServiceLocator::get<app::ServiceA>()));

    // The library page's command, through the page's bridge.
    app::ScriptBridge bridge;
    bridge.Dispatch(app::bridge::kRunServiceA, "");
    auto shown = f.Shown();
    ASSERT_TRUE(shown);
    // The screen holds its done delegate weakly; the registration keeps it.
    ASSERT_TRUE(shown->doneDelegate());
    TransferFixture::Book(TransferFixture::Documents() + "/one.epub");
    TransferFixture::Post(ferrylink::kUploadingFinished, "one.epub");
    f.h.settle();
    EXPECT_EQ(f.Catalogued(), std::vector<std::string>{"one"});
    f.Close();
    EXPECT_EQ(f.refreshes, 1);
}

TEST(FileWifiTransmitter, ThePagesSecondCommandShowsTheFontsScreenWhichLeavesTheLibraryAlone) {
    TransferFixture f;
    AppDelegate::RegisterPlatformServices();
    apptest::RegisterFakeServices();
    plat::tk::ServiceLocator::registerService<app::DocumentService>(f.documents);
    ASSERT_TRUE(
        std::dynamic_pointer_cast<app::shell::FontWifiTransmitter>(plat::tk::ServiceLocator::get<app::ServiceB>()));

    // The library page's main menu sends it.
    app::ScriptBridge bridge;
    bridge.Dispatch(app::bridge::kRunServiceB, "");
    auto* shown = dynamic_cast<ferrylink::FerrylinkFontsViewController*>(f.root->presentedViewController());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->modalPresentationStyle(), plat::ModalPresentationStyle::FormSheet);
    EXPECT_TRUE(shown->initSuccess()) << "its service runs";
    EXPECT_EQ(shown->strDocDir(), plat::Sandbox::current().fonts());
    EXPECT_EQ(shown->strServerfile(), "addfont.html");
    // The fonts screen's own background, not the books screen's.
    EXPECT_NE(shown->view()->backgroundColor(), FileWifiTransmitter::ScreenBackground());
    // It stores fonts, which are no books: nothing enters the library, even
    // when Documents holds a file of the stored name.
    EXPECT_FALSE(shown->doneDelegate());
    TransferFixture::Book(TransferFixture::Documents() + "/face.ttf");
    TransferFixture::Post(ferrylink::kUploadingFinished, "face.ttf");
    f.h.settle();
    EXPECT_TRUE(f.Catalogued().empty());
    shown->doingDone();
    f.h.settle();
    EXPECT_EQ(f.root->presentedViewController(), nullptr);
    EXPECT_EQ(f.refreshes, 0);
}

TEST(FileWifiTransmitter, TheLibraryPagesTransferButtonShowsTheScreenOverTheLaunchedApplication) {
    plat::test::Harness h;
    plat::Env::current().resources = LECTRA_BUILD_RESOURCES;
    AppDelegate::RegisterPlatformServices();
    apptest::RegisterFakeServices();
    plat::tk::ServiceLocator::registerService<app::DocumentService>(std::make_shared<apptest::FakeDocumentService>());
    // The application is made as the launch makes it, after the renderers
    // are registered.
    std::shared_ptr<app::MainApplication> application;
    AppDelegate delegate([&] { return application = std::make_shared<app::MainApplication>("startup"); });
    ASSERT_TRUE(delegate.applicationDidFinishLaunchingWithOptions(plat::Dict()));
    h.settle();

    // The library page's transfer button posts "runServiceA" with the view's
    // token, as its script does.
    auto* renderer = dynamic_cast<app::shell::WebViewerRenderer*>(application->Launch()->Viewer()->renderer());
    ASSERT_TRUE(renderer);
    auto web = std::dynamic_pointer_cast<plat::HeadlessWebView>(renderer->webView());
    ASSERT_TRUE(web);
    std::string body = std::string(R"({"command":")") + app::bridge::kRunServiceA + R"(","token":")" +
                       renderer->token() + R"("})";
    ASSERT_TRUE(web->deliver(app::bridge::kBridgeHandlerName, body, web->url()));
    h.settle();

    plat::Window* window = plat::Application::sharedApplication().keyWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_NE(window->rootViewController(), nullptr);
    auto* shown = dynamic_cast<ferrylink::FerrylinkBooksViewController*>(window->rootViewController()->presentedViewController());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->modalPresentationStyle(), plat::ModalPresentationStyle::FormSheet);
    // Its view stands in the window, above the library page, in what it
    // is presented in.
    EXPECT_EQ(shown->view()->window(), window);
    EXPECT_EQ(window->subviews().back().get(), shown->view()->superview());
    EXPECT_EQ(window->topPresentedViewController(), shown);
    shown->doingDone();
    h.settle();
    EXPECT_EQ(window->rootViewController()->presentedViewController(), nullptr);
    delegate.applicationWillTerminate();
}

TEST(FerrylinkBinding, TheScreensAreConfiguredAndTheirDelegatesAreKept) {
    plat::test::Harness h;
    plat::Env::current().resources = LECTRA_BUILD_RESOURCES;
    auto bundle = plat::Bundle::named("FerrylinkResources");
    ASSERT_TRUE(bundle);
    auto screen = app::ferrylink::FerrylinkBooksViewController::initWithNibNameBundle(std::string("nib"), &*bundle);
    auto native = screen.native();
    std::string home = plat::Sandbox::current().root();
    EXPECT_EQ(native->arrayExtension(), (std::vector<std::string>{"drux", "pdf", "txt", "epub"}));
    EXPECT_EQ(native->strDocDir(), home + "/Documents");
    EXPECT_EQ(native->strBookcoverDir(), std::optional<std::string>(home + "/Library/Caches/OnlineShop/Image"));
    EXPECT_EQ(native->strServerfile(), "addbook.html");

    // Delegates set through the binding live as long as it does, though the
    // screen holds them weakly; the screen's own delegate hears the close
    // before the done delegate.
    struct Order : ferrylink::FerrylinkDoneDelegate, ferrylink::FerrylinkBooksDoneDelegate {
        std::vector<std::string>* log;
        explicit Order(std::vector<std::string>* l) : log(l) {}
        void refreshFile() override { log->push_back("refreshFile"); }
        void recoverGroupIDWifiClosed() override { log->push_back("recoverGroupIDWifiClosed"); }
    };
    std::vector<std::string> log;
    {
        auto order = std::make_shared<Order>(&log);
        screen.SetDoneDelegate(order);
        screen.SetDelegate(order);
    }
    ASSERT_TRUE(screen.DoneDelegate());
    ASSERT_TRUE(screen.Delegate());
    native->doingDone();
    EXPECT_EQ(log, (std::vector<std::string>{"recoverGroupIDWifiClosed", "refreshFile"}));

    // The fonts screen's binding keeps its delegate too.
    {
        auto fonts = app::ferrylink::FerrylinkFontsViewController::initWithNibNameBundle(std::string("nib"), &*bundle);
        fonts.SetDelegate(std::make_shared<ferrylink::FerrylinkFontsDelegate>());
        EXPECT_TRUE(fonts.Delegate());
        EXPECT_EQ(fonts.native()->strServerfile(), "addfont.html");
        EXPECT_THROW(app::ferrylink::FerrylinkFontsViewController::initWithNibNameBundle(std::string("nib"), nullptr),
                     std::invalid_argument);
    }

    // Required arguments.
    EXPECT_THROW(app::ferrylink::FerrylinkBooksViewController::initWithNibNameBundle(std::nullopt, &*bundle),
                 std::invalid_argument);
    EXPECT_THROW(app::ferrylink::FerrylinkBooksViewController::initWithNibNameBundle(std::string("nib"), nullptr),
                 std::invalid_argument);
    auto info = app::ferrylink::WebFileInfo::init();
    info.SetStrFileName(std::string("a.epub"));
    info.SetStrFileSize(std::string("1024Byte"));
    EXPECT_THROW(info.SetStrFileName(std::nullopt), std::invalid_argument);
    EXPECT_THROW(info.SetStrFileSize(std::nullopt), std::invalid_argument);
    EXPECT_THROW(info.SetStrModification(std::nullopt), std::invalid_argument);
    EXPECT_EQ(info.StrFileName(), std::optional<std::string>("a.epub"));
    EXPECT_EQ(info.StrFileSize(), std::optional<std::string>("1024Byte"));
    EXPECT_FALSE(info.StrModification());
}

TEST(FerrylinkBinding, TheFontsScreenStoresFontsWhereTheApplicationKeepsThem) {
    TransferFixture f;
    auto bundle = plat::Bundle::named("FerrylinkResources");
    ASSERT_TRUE(bundle);
    auto fonts = app::ferrylink::FerrylinkFontsViewController::initWithNibNameBundle(std::string("nib"), &*bundle);
    const std::string kept = app::AppFolders::PathForFile("Serif.ttf");
    ASSERT_FALSE(kept.empty());
    EXPECT_EQ(fonts.native()->strDocDir(), plat::fs::parent(kept));
}
