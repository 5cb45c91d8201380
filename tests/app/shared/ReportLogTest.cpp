// The report log against a loopback upload server: nothing without the
// reader's consent, the header once and then ",entry" each time, the size
// checks at a megabyte, the gzip body equal to the file, entries recorded
// during an upload kept for the next log, and a refused upload keeping its
// file.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <nlohmann/json.hpp>

#include "AppTestSupport.h"
#include "core/Files.h"
#include "shared/AppSettings.h"
#include "shared/CatalogueDatabase.h"
#include "shared/ReportLog.h"
#include "support/LoopbackHttpServer.h"
#include "testkit/Harness.h"

using app::ReportEntry;
using app::ReportLogWriter;
using app::ReportUploader;
using apptest::AwaitTask;
using testsupport::LoopbackHttpServer;
using testsupport::ScriptedReply;

namespace {

class ReportDeviceService : public app::DeviceInformationService {
public:
    std::string DeviceText1() override { return "device"; }
    std::string DeviceText2() override { return "system"; }
    std::string DeviceText3() override { return "12.1"; }
    std::string DeviceText4() override { return "model \"x\""; }
};

// Knows the key "k" only.
class ReportLookupService : public app::LookupService {
public:
    bool LookupText1(const std::string& key, std::string& value) override { return Found(key, value, "first"); }
    bool LookupText2(const std::string& key, std::string& value) override { return Found(key, value, "second"); }
    bool LookupRecord(const std::string& key, app::DataRecord1& value) override {
        if (key != "k") return false;
        value = app::DataRecord1{"r1", "r2", "r3", "r4", std::nullopt};
        return true;
    }

private:
    static bool Found(const std::string& key, std::string& value, const char* text) {
        if (key != "k") return false;
        value = text;
        return true;
    }
};

ScriptedReply ReportReply(std::string body, int status = 200) {
    ScriptedReply reply;
    reply.status = status;
    reply.body = std::move(body);
    return reply;
}

ReportEntry ReportFileEntry(std::string path, std::string value1 = "v1") {
    ReportEntry entry;
    entry.FilePath = std::move(path);
    entry.Value1 = std::move(value1);
    entry.Value2 = "v2";
    return entry;
}

std::string ReportFile(const std::string& path) { return plat::fs::readFile(path).value_or("<none>"); }

void ReportWrite(const std::string& path, const std::string& bytes) {
    plat::fs::createDirectories(plat::fs::parent(path), 0700);
    ASSERT_TRUE(plat::fs::writeAtomic(path, bytes));
}

// The services and, unless told otherwise, the reader's consent and the
// upload server's address in the settings row.
struct ReportFixture {
    explicit ReportFixture(plat::test::Harness& harness, bool allowed = true) : h(harness) {
        apptest::RegisterFakeServices();
        plat::tk::ServiceLocator::registerService<app::DeviceInformationService>(
            std::make_shared<ReportDeviceService>());
        plat::tk::ServiceLocator::registerService<app::LookupService>(std::make_shared<ReportLookupService>());
        app::AppSettings::SetReportsAllowed(allowed);
        UploadTo(server.url("/"));
    }
    void UploadTo(app::OptText address) {
        AwaitTask(h, app::CatalogueDatabase::Instance()->SaveSettingsAsync(
                         app::SettingsRow{1, "reader", std::nullopt, std::move(address)}));
    }
    // Waits until no upload runs and the server has seen `requests`.
    void AwaitUploads(size_t requests) {
        ASSERT_TRUE(h.runUntil([&] { return !ReportUploader::Uploading() && server.requestCount() >= requests; },
                               plat::Seconds(30)));
        h.settle();
    }

    plat::test::Harness& h;
    LoopbackHttpServer server;
    const std::string log = ReportUploader::LogFilePath();
    const std::string pending = ReportUploader::PendingFilePath();
};

}  // namespace

TEST(ReportLog, WithoutConsentNothingIsWrittenOrSent) {
    plat::test::Harness h;
    ReportFixture f(h, false);
    f.server.reply(ReportReply("{\"success\":true}"));
    ReportUploader uploader;
    uploader.RecordEntry(ReportFileEntry("/b/a.epub"));
    EXPECT_FALSE(plat::fs::exists(f.log));

    ReportWrite(f.log, "{\"Tag\":\"old\"},{}");
    uploader.RecordEntry(ReportFileEntry("/b/a.epub"));
    AwaitTask(h, uploader.UploadPendingAsync());
    EXPECT_FALSE(AwaitTask(h, uploader.UploadFileAsync(f.log)));
    AwaitTask(h, uploader.UploadIfLargerAsync(f.log, 0.0));
    h.settle();
    EXPECT_EQ(ReportFile(f.log), "{\"Tag\":\"old\"},{}");
    EXPECT_EQ(f.server.requestCount(), 0u);
}

TEST(ReportLog, TheHeaderOnceThenACommaAndEachEntry) {
    plat::test::Harness h;
    ReportFixture f(h);
    ReportUploader uploader;
    ReportLogWriter writer;
    ReportEntry lookup;
    lookup.UsesLookup = true;
    lookup.LookupKey = "k";
    lookup.Value2 = std::nullopt;
    ReportEntry unknown = lookup;
    unknown.LookupKey = "other";
    const ReportEntry file = ReportFileEntry("/books/my.book.epub");
    for (const ReportEntry& entry : {file, lookup, unknown}) uploader.RecordEntry(entry);
    h.settle();

    EXPECT_EQ(f.log, plat::Sandbox::current().library() + "/ReportLog/report.log");
    const std::string text = ReportFile(f.log);
    EXPECT_EQ(text, writer.BuildHeaderJson() + "," + writer.BuildEntryJson(file) + "," +
                        writer.BuildEntryJson(lookup) + "," + writer.BuildEntryJson(unknown));
    struct stat info {};
    ASSERT_EQ(stat(f.log.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // Read as the list it becomes between brackets.
    const nlohmann::json all = nlohmann::json::parse("[" + text + "]");
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[0], nlohmann::json::parse(R"({"Tag":"lectra-report","Device":{"Text1":"device"},
        "System":{"Text2":"system","Text3":"12.1","Text4":"model \"x\""}})"));
    EXPECT_EQ(all[1], nlohmann::json::parse(R"({"Head":{"Value":"1"},
        "Body":{"Member1":null,"Member2":null,"Member3":null,"Member4":null,"Member5":null,
                "Member6":"my.book","Member7":"epub","Member8":null,"Member9":null,"Member10":null},
        "Items":[{"Value":"v1","Name":"value1","Extra":null},{"Value":"v2","Name":"value2","Extra":null}]})"));
    EXPECT_EQ(all[2]["Body"], nlohmann::json::parse(R"({"Member1":"first","Member2":"second","Member3":"r1",
        "Member4":"r2","Member5":"r3","Member6":"r4","Member7":null,"Member8":null,"Member9":null,"Member10":null})"));
    EXPECT_EQ(all[2]["Items"][0], nlohmann::json::parse(R"({"Value":"","Name":"value1","Extra":null})"));
    EXPECT_TRUE(all[2]["Items"][1]["Value"].is_null());
    EXPECT_TRUE(all[3]["Body"]["Member1"].is_null());
    EXPECT_TRUE(all[3]["Body"]["Member3"].is_null());
    EXPECT_EQ(f.server.requestCount(), 0u);
}

TEST(ReportLog, OneMegabyteStaysOneByteMoreIsUploadedAndRemoved) {
    plat::test::Harness h;
    ReportFixture f(h);
    f.server.reply(ReportReply("{\"success\":true}"));
    ReportUploader uploader;
    ReportLogWriter writer;
    const ReportEntry entry = ReportFileEntry("/b/a.epub");
    const std::string header = writer.BuildHeaderJson();
    const std::string tail = "," + writer.BuildEntryJson(entry);
    // After the entry the log is exactly 1048576 bytes.
    ReportWrite(f.log, header + std::string(1048576 - header.size() - tail.size(), ' '));
    uploader.RecordEntry(entry);
    AwaitTask(h, uploader.UploadIfLargerAsync(f.log, 1.0));
    h.settle();
    ASSERT_EQ(plat::fs::fileSize(f.log), 1048576u);
    EXPECT_EQ(f.server.requestCount(), 0u);

    const std::string bigger = ReportFile(f.log) + ",";
    ReportWrite(f.log, bigger);
    AwaitTask(h, uploader.UploadIfLargerAsync(f.log, 1.0));
    ASSERT_EQ(f.server.requestCount(), 1u);
    const auto request = f.server.requests()[0];
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.target, "/reports");
    EXPECT_EQ(request.header("Content-Encoding"), "gzip");
    EXPECT_TRUE(request.gunzippedBody() == bigger);
    EXPECT_FALSE(plat::fs::exists(f.log));
    EXPECT_FALSE(plat::fs::exists(f.pending));
}

TEST(ReportLog, AnEntryRecordedDuringAnUploadStartsTheNextLog) {
    plat::test::Harness h;
    ReportFixture f(h);
    ScriptedReply held = ReportReply("{\"success\":true}");
    held.holdAfter = 0;
    f.server.reply(held);
    ReportUploader uploader;
    ReportLogWriter writer;
    const ReportEntry first = ReportFileEntry("/b/first.epub");
    const ReportEntry second = ReportFileEntry("/b/second.epub");
    ReportWrite(f.log, writer.BuildHeaderJson() + std::string(1048576, ' '));
    uploader.RecordEntry(first);
    ASSERT_TRUE(h.runUntil([&] { return f.server.holding(); }, plat::Seconds(30)));
    const std::string sent = ReportFile(f.pending);

    uploader.RecordEntry(second);
    EXPECT_EQ(ReportFile(f.log), writer.BuildHeaderJson() + "," + writer.BuildEntryJson(second));
    f.server.release();
    f.AwaitUploads(1);
    EXPECT_EQ(f.server.requestCount(), 1u);
    // (Compared as a whole: the texts are a megabyte long.)
    EXPECT_TRUE(f.server.requests()[0].gunzippedBody() == sent);
    EXPECT_EQ(sent.size(), writer.BuildHeaderJson().size() + 1048576 + 1 + writer.BuildEntryJson(first).size());
    EXPECT_NE(sent.find(writer.BuildEntryJson(first)), std::string::npos);
    EXPECT_FALSE(plat::fs::exists(f.pending));
    EXPECT_EQ(ReportFile(f.log), writer.BuildHeaderJson() + "," + writer.BuildEntryJson(second));
}

TEST(ReportLog, BothChecksOfOneEntryUploadOnce) {
    plat::test::Harness h;
    ReportFixture f(h);
    for (int i = 0; i < 3; ++i) f.server.reply(ReportReply("{\"success\":true}"));
    ReportUploader uploader;
    ReportLogWriter writer;
    const ReportEntry entry = ReportFileEntry("/b/a.epub");
    ReportWrite(f.log, writer.BuildHeaderJson() + std::string(2 * 1048576, ' '));
    uploader.RecordEntry(entry);
    f.AwaitUploads(1);
    EXPECT_EQ(f.server.requestCount(), 1u);
    auto body = f.server.requests()[0].gunzippedBody();
    ASSERT_TRUE(body);
    EXPECT_EQ(body->substr(body->size() - writer.BuildEntryJson(entry).size()), writer.BuildEntryJson(entry));
    EXPECT_FALSE(plat::fs::exists(f.log));
    EXPECT_FALSE(plat::fs::exists(f.pending));
}

TEST(ReportLog, ARefusedUploadKeepsItsFileForTheNextTime) {
    plat::test::Harness h;
    ReportFixture f(h);
    for (int i = 0; i < 8; ++i) f.server.reply(ReportReply("{\"success\":false}"));
    f.server.reply(ReportReply("{\"success\":true}"));
    ReportUploader uploader;
    const std::string text = "{\"Tag\":\"lectra-report\"},{}";
    ReportWrite(f.log, text);
    EXPECT_FALSE(AwaitTask(h, uploader.UploadFileAsync(f.log)));
    EXPECT_EQ(f.server.requestCount(), 4u);
    EXPECT_EQ(ReportFile(f.log), text);

    // Refused again: the file waits under its pending name, and entries
    // go to a new log meanwhile.
    AwaitTask(h, uploader.UploadPendingAsync());
    EXPECT_EQ(f.server.requestCount(), 8u);
    EXPECT_EQ(ReportFile(f.pending), text);
    uploader.RecordEntry(ReportFileEntry("/b/a.epub"));
    EXPECT_TRUE(plat::fs::exists(f.log));

    // The pending file goes first; the newer log stays for its turn.
    AwaitTask(h, uploader.UploadPendingAsync());
    ASSERT_EQ(f.server.requestCount(), 9u);
    EXPECT_EQ(f.server.requests()[8].gunzippedBody(), text);
    EXPECT_FALSE(plat::fs::exists(f.pending));
    EXPECT_TRUE(plat::fs::exists(f.log));
}

TEST(ReportLog, WithoutAnUploadAddressOrAnythingToSendNoRequest) {
    plat::test::Harness h;
    ReportFixture f(h);
    f.server.reply(ReportReply("{\"success\":true}"));
    ReportUploader uploader;
    // An empty log is not sent.
    ReportWrite(f.log, "");
    AwaitTask(h, uploader.UploadPendingAsync());
    EXPECT_EQ(f.server.requestCount(), 0u);
    EXPECT_TRUE(plat::fs::exists(f.log));

    ReportWrite(f.log, "{}");
    for (const app::OptText& address : {app::OptText(), app::OptText(""), app::OptText("http://reports.example")}) {
        f.UploadTo(address);
        EXPECT_EQ(AwaitTask(h, uploader.GetUploadUrlAsync()), "");
        AwaitTask(h, uploader.UploadPendingAsync());
        EXPECT_EQ(ReportFile(f.log), "{}");
        EXPECT_FALSE(plat::fs::exists(f.pending));
    }
    EXPECT_EQ(f.server.requestCount(), 0u);
}

TEST(ReportLog, AFailingServerLeavesTheFileAndIsNotRetried) {
    plat::test::Harness h;
    ReportFixture f(h);
    for (int i = 0; i < 4; ++i) f.server.reply(ReportReply("broken", 500));
    ReportUploader uploader;
    ReportWrite(f.log, "{}");
    AwaitTask(h, uploader.UploadPendingAsync());
    EXPECT_EQ(f.server.requestCount(), 1u);
    EXPECT_EQ(ReportFile(f.pending), "{}");
    EXPECT_FALSE(ReportUploader::Uploading());
}
