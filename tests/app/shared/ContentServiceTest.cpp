// Downloads through the content service against a loopback server (progress
// on the page, the book entered into the library once the file is whole)
// and picking a file through a fake picker.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "AppTestSupport.h"
#include "core/Files.h"
#include "shared/BridgeCommandNames.h"
#include "shared/BridgeNames.h"
#include "shared/CatalogueDatabase.h"
#include "shared/ContentService.h"
#include "shared/FileKinds.h"
#include "shared/LibraryService.h"
#include "support/LoopbackHttpServer.h"
#include "testkit/Harness.h"
#include "tk/FilePicker.h"

using app::BridgeCommandNames;
using app::CatalogueDatabase;
using app::ContentService;
using apptest::AwaitTask;
using testsupport::LoopbackHttpServer;
using testsupport::ScriptedReply;

namespace {

ScriptedReply ContentReply(size_t size, const std::string& fileName) {
    ScriptedReply reply;
    reply.body.assign(size, 'x');
    reply.headers.emplace_back("Content-Disposition", "attachment; filename=\"" + fileName + "\"");
    return reply;
}

struct ContentFixture {
    ContentFixture() {
        apptest::RegisterFakeServices();
        documents = std::make_shared<apptest::FakeDocumentService>();
        plat::tk::ServiceLocator::registerService<app::DocumentService>(documents);
    }
    std::shared_ptr<apptest::FakeDocumentService> documents;
};

}  // namespace

TEST(ContentService, AFinishedBookDownloadShowsEveryReportThenUpdatesItsRowOnce) {
    plat::test::Harness h;
    ContentFixture f;
    apptest::ReplyRecorder replies;
    LoopbackHttpServer server;
    server.reply(ContentReply(10000, "Novel.drux"));
    AwaitTask(h, app::LibraryService::Instance()->AddFileAsync("Novel", app::kStorageDocuments));

    const std::string path = AwaitTask(h, ContentService::Instance()->Download(server.url("/novel")));
    h.settle();
    EXPECT_EQ(path, h.sandbox().documents() + "/Novel.drux");

    // A report per piece (at most 4,096 bytes each), then the end; the
    // last piece already completes the length, the end report comes after.
    // Then the library's list, with the book in it.
    auto calls = replies.calls();
    ASSERT_GE(calls.size(), 5u);
    const auto list = calls.back();
    calls.pop_back();
    for (size_t i = 0; i < calls.size(); ++i) {
        ASSERT_EQ(calls[i].function, app::bridge::kOnTransferProgress);
        ASSERT_EQ(calls[i].args.size(), 3u);
        EXPECT_EQ(calls[i].args[0], plat::Value::fromUtf8("Novel"));
        EXPECT_EQ(calls[i].args[2], plat::Value(i + 1 == calls.size()));
    }
    EXPECT_EQ(calls[calls.size() - 2],
              BridgeCommandNames::BuildCall6(app::TransferProgress("Novel", 10000, 10000, path, false)));
    EXPECT_EQ(calls.back(), BridgeCommandNames::BuildCall6(app::TransferProgress("Novel", 10000, 10000, path, true)));
    EXPECT_EQ(list, BridgeCommandNames::BuildCall8(AwaitTask(h, CatalogueDatabase::Instance()->GetAllFilesAsync())));

    // The document was read once, from the location stored first.
    EXPECT_EQ(f.documents->log, (std::vector<std::string>{"open " + path, "text1", "text2", "text3", "number",
                                                            "cover", "close"}));
    auto row = AwaitTask(h, CatalogueDatabase::Instance()->FindFileByTextAAsync("Novel"));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->FilePath, "Novel.drux");
    EXPECT_EQ(row->State, app::kFilePresent);
    EXPECT_EQ(row->InfoText1, "The Title");
}

// A book the library does not know yet enters it when its download ends:
// one of the application's own format as a book of Documents, the others
// as cached books. A picture or a font leaves the page and the catalogue
// alone, and a book whose name the library gives another book is not kept.
TEST(ContentService, ABookDownloadedEntersTheLibraryAndOtherFilesLeaveItAlone) {
    plat::test::Harness h;
    ContentFixture f;
    apptest::ReplyRecorder replies;
    LoopbackHttpServer server;
    auto content = ContentService::Instance();
    auto catalogue = CatalogueDatabase::Instance();

    server.reply(ContentReply(5000, "cover.png"));
    server.reply(ContentReply(100, "Serif.ttf"));
    AwaitTask(h, content->Download(server.url("/a")));
    AwaitTask(h, content->Download(server.url("/b")));
    h.settle();
    EXPECT_TRUE(replies.take().empty());
    EXPECT_TRUE(AwaitTask(h, catalogue->GetAllFilesAsync()).empty());

    struct Case {
        const char* file;
        std::string stored;
        int32_t storageKind;
        const char* relative;
    };
    const Case cases[] = {
        {"Stranger.drux", h.sandbox().documents() + "/Stranger.drux", app::kStorageDocuments, "Stranger.drux"},
        {"Voyage.epub", h.sandbox().caches() + "/Downloads/Voyage.epub", app::BookRecord::kCachedStorageKind,
         "Downloads/Voyage.epub"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        server.reply(ContentReply(100, c.file));
        EXPECT_EQ(AwaitTask(h, content->DownloadAsync(server.url("/c"), "")), c.stored);
        h.settle();
        auto calls = replies.take();
        ASSERT_GE(calls.size(), 3u);
        EXPECT_EQ(calls[calls.size() - 2].function, app::bridge::kOnTransferProgress);
        EXPECT_EQ(calls[calls.size() - 2].args.at(2), plat::Value(true));
        EXPECT_EQ(calls.back(), BridgeCommandNames::BuildCall8(AwaitTask(h, catalogue->GetAllFilesAsync())));
        auto row = AwaitTask(h, catalogue->FindFileByTextAAsync(app::FileKinds::NameWithoutExtension(c.file)));
        ASSERT_TRUE(row);
        EXPECT_EQ(row->StorageKind, c.storageKind);
        EXPECT_EQ(row->FilePath, c.relative);
        EXPECT_EQ(row->State, app::kFilePresent);
        EXPECT_EQ(row->InfoText1, "The Title");
        EXPECT_EQ(f.documents->log.front(), "open " + c.stored);
        f.documents->log.clear();
    }

    // "Stranger" is taken: the other book's download goes, and the page
    // is told.
    server.reply(ContentReply(100, "Stranger.pdf"));
    const std::string other = AwaitTask(h, content->DownloadAsync(server.url("/d"), ""));
    h.settle();
    EXPECT_FALSE(plat::fs::exists(other));
    auto calls = replies.take();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().function, app::bridge::kOnCommandError);
    EXPECT_EQ(calls.back().args.at(0), plat::Value::fromUtf8(app::bridge::kDownload));
    auto kept = AwaitTask(h, catalogue->FindFileByTextAAsync("Stranger"));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->FilePath, "Stranger.drux");
    EXPECT_EQ(kept->StorageKind, app::kStorageDocuments);
    EXPECT_TRUE(f.documents->log.empty());

    // The default download has no address configured: it fails, and the
    // page gets nothing.
    EXPECT_NE(apptest::FailureOf(h, content->DownloadDefault()), "");
    h.settle();
    EXPECT_TRUE(replies.take().empty());
}

namespace {

class CaptureFakePicker : public plat::tk::FilePicker {
public:
    void Initialize() override { ++initialized; }
    bool IsSupported() override { return supported; }
    plat::Task<std::optional<std::string>> Pick() override {
        ++picks;
        co_return next;
    }
    bool supported = true;
    std::optional<std::string> next;
    int initialized = 0;
    int picks = 0;
};

// Converts a file into its bytes, recording the path it was handed.
class CaptureFileService : public apptest::FakeFileService {
public:
    std::string ConvertForPage(const std::string& path) override {
        converted.push_back(path);
        if (!plat::fs::isRegularFile(path)) return "list:none";
        return "list:" + plat::fs::readFile(path).value_or("none");
    }
    std::vector<std::string> converted;
};

}  // namespace

// The picked file may lie anywhere: the file service, which reads only in
// the sandbox, converts a copy in the caches, deleted once converted; a file
// that cannot be copied (missing, a folder, a pipe) converts as no file.
TEST(CapturePicker, AnswersOnlyAPickedFileConvertedFromACopyInTheCaches) {
    plat::test::Harness h;
    auto files = std::make_shared<CaptureFileService>();
    plat::tk::ServiceLocator::registerService<app::FileService>(files);
    auto picker = std::make_shared<CaptureFakePicker>();
    plat::Env::current().makeFilePicker = [picker] { return picker; };
    apptest::ReplyRecorder replies;
    plat::fs::TempFolder outside("lectra-picked-");
    const std::string picture = outside.path() + "/a \"b\".png";
    ASSERT_TRUE(plat::fs::writeAtomic(picture, "picture bytes"));
    const std::string pipe = outside.path() + "/pipe";
    ASSERT_EQ(0, mkfifo(pipe.c_str(), 0600));
    struct Case {
        const char* what;
        bool supported;
        std::optional<std::string> picked;
        std::vector<app::ScriptCall> expected;
        int picks;
    };
    const Case cases[] = {
        {"no picker", false, "/x.png", {BridgeCommandNames::BuildCall11(std::string(app::bridge::kStartCapture))}, 0},
        {"cancelled", true, std::nullopt, {}, 1},
        {"empty path", true, "", {}, 1},
        {"picked", true, picture, {BridgeCommandNames::BuildCall14("list:picture bytes")}, 1},
        {"missing", true, outside.path() + "/missing.png", {BridgeCommandNames::BuildCall14("list:none")}, 1},
        {"folder", true, outside.path(), {BridgeCommandNames::BuildCall14("list:none")}, 1},
        {"pipe", true, pipe, {BridgeCommandNames::BuildCall14("list:none")}, 1},
    };
    const std::string caches = plat::Sandbox::current().caches();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        picker->supported = c.supported;
        picker->next = c.picked;
        picker->picks = 0;
        files->converted.clear();
        app::CapturePicker::Instance()->Start();
        h.settle();
        EXPECT_EQ(replies.take(), c.expected);
        EXPECT_EQ(picker->picks, c.picks);
        for (const std::string& path : files->converted) {
            if (!path.empty()) { EXPECT_TRUE(plat::fs::isInside(caches, path)) << path; }
            EXPECT_FALSE(plat::fs::exists(path)) << path;
        }
    }
    EXPECT_EQ(plat::fs::readFile(picture), std::optional<std::string>("picture bytes"));
    EXPECT_EQ(picker->initialized, 1);
}
