// Downloads against a loopback server: progress in pieces, the file whole in
// its place before the last report, names, and every refusal or failure
// leaving no file behind.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "AppTestSupport.h"
#include "net/HttpClient.h"
#include "shared/BridgeCommandNames.h"
#include "shared/BridgeNames.h"
#include "shared/HttpStatusError.h"
#include "shared/HttpTransfer.h"
#include "support/LoopbackHttpServer.h"
#include "testkit/Harness.h"

using app::HttpTransfer;
using app::TransferProgress;
using apptest::AwaitTask;
using apptest::FailureOf;
using apptest::FilesUnder;
using testsupport::LoopbackHttpServer;
using testsupport::ScriptedReply;

namespace {

// The step of 7 shares no factor with 26, so the letters run through all 26 before repeating: a,
// h, o, v, c and so on. A 4,096-byte piece is not a multiple of 26, so a piece lost or written
// twice shifts the letters after it and the comparison with the body fails.
std::string DownloadBytes(size_t count) {
    std::string bytes(count, '\0');
    for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<char>('a' + i * 7 % 26);
    return bytes;
}

ScriptedReply NamedReply(std::string body, const std::string& fileName) {
    ScriptedReply reply;
    reply.body = std::move(body);
    reply.headers.emplace_back("Content-Disposition", "attachment; filename=\"" + fileName + "\"");
    return reply;
}

}  // namespace

TEST(Download, ReportsPiecesAndFinishesOnceTheFileIsWhole) {
    plat::test::Harness h;
    apptest::RegisterFakeServices();
    LoopbackHttpServer server;
    const std::string body = DownloadBytes(10000);
    ScriptedReply reply = NamedReply(body, "book.epub");
    // The hold lies past the first 4,096-byte piece and short of the end, so the first report is
    // made while the file is still unfinished.
    reply.holdAfter = 5000;
    server.reply(reply);
    const std::string target = h.sandbox().caches() + "/Downloads/book.epub";

    std::vector<TransferProgress> reports;
    std::vector<std::string> tmpWhileWriting;
    bool wholeAtLastReport = false;
    auto task = HttpTransfer::DownloadToFile(server.url("/get"), [&](const TransferProgress& p) {
        reports.push_back(p);
        if (p.Finished) {
            // Both facts are taken inside the last report, because looking after the task has
            // ended would not show that the file was in place by then. Without a finished report
            // the flag stays false and the test fails.
            wholeAtLastReport = plat::fs::readFile(target) == body && FilesUnder(h.sandbox().tmp()).empty();
        } else if (reports.size() == 1) {
            // Half way: the body grows beside, privately, not at its place.
            tmpWhileWriting = FilesUnder(h.sandbox().tmp());
            struct stat st {};
            // The size test comes first because index 0 is only valid when a file was found.
            if (tmpWhileWriting.size() == 1 && stat((h.sandbox().tmp() + "/" + tmpWhileWriting[0]).c_str(), &st) == 0) {
                // The mask drops the file type bits that st_mode also carries, leaving the
                // permissions.
                EXPECT_EQ(st.st_mode & 0777, 0600u);
            }
            // This has to be an EXPECT: a failing ASSERT would return from the callback before
            // release(), and the server would go on holding the second half.
            EXPECT_FALSE(plat::fs::exists(target));
            server.release();
        }
    }, {}, "");
    EXPECT_EQ(AwaitTask(h, task), target);
    EXPECT_EQ(tmpWhileWriting.size(), 1u);
    EXPECT_TRUE(wholeAtLastReport);

    // An ASSERT, since reports.back() below needs at least one element. The fewest possible
    // reports carry 4096, 8192, 10000 and again 10000, the last one with Finished set.
    ASSERT_GE(reports.size(), 4u);  // 10,000 bytes in pieces of at most 4,096, then the end
    int64_t previous = 0;
    for (size_t i = 0; i < reports.size(); ++i) {
        const TransferProgress& p = reports[i];
        EXPECT_EQ(p.TotalBytes, 10000);
        EXPECT_EQ(p.Name, "book");
        EXPECT_EQ(p.TargetPath, target);
        EXPECT_EQ(p.Finished, i + 1 == reports.size());
        EXPECT_LE(p.ReceivedBytes - previous, HttpTransfer::BufferSize);
        // Equality is allowed because the finishing report can repeat the count of the last piece.
        EXPECT_GE(p.ReceivedBytes, previous);
        previous = p.ReceivedBytes;
    }
    EXPECT_TRUE(reports.back().IsComplete());
    EXPECT_FLOAT_EQ(reports.back().Fraction(), 1.0f);
}

// An undeclared length is reported as a total of -1 and a negative fraction, even once everything
// has arrived. An empty body has no pieces, so its single report is the finishing one.
TEST(Download, WithoutALengthOrABodyTheReportsSaySo) {
    plat::test::Harness h;
    apptest::RegisterFakeServices();
    LoopbackHttpServer server;
    ScriptedReply unsized = NamedReply(DownloadBytes(5000), "a.txt");
    unsized.declareLength = false;
    server.reply(unsized);
    // Replies are used in the order they are queued, so this one answers the second download.
    server.reply(NamedReply("", "empty.txt"));

    std::vector<TransferProgress> reports;
    auto record = [&](const TransferProgress& p) { reports.push_back(p); };
    AwaitTask(h, HttpTransfer::DownloadToFile(server.url("/a"), record, {}, ""));
    ASSERT_FALSE(reports.empty());
    for (const TransferProgress& p : reports) {
        EXPECT_EQ(p.TotalBytes, -1);
        EXPECT_FALSE(p.IsComplete());
        EXPECT_LT(p.Fraction(), 0.0f);
    }
    EXPECT_EQ(reports.back().ReceivedBytes, 5000);

    // The callback appends to the same vector, so the first download's reports must go before the
    // next are counted.
    reports.clear();
    std::string path = AwaitTask(h, HttpTransfer::DownloadToFile(server.url("/e"), record, {}, ""));
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].ReceivedBytes, 0);
    EXPECT_TRUE(reports[0].Finished);
    EXPECT_EQ(plat::fs::fileSize(path), 0u);
}

TEST(Download, NamesComeFromTheCallerAndTheServer) {
    plat::test::Harness h;
    apptest::RegisterFakeServices();
    LoopbackHttpServer server;
    const std::string downloads = h.sandbox().caches() + "/Downloads/";
    struct Case {
        ScriptedReply reply;
        std::string path;  // of the request
        std::string name;  // the caller's
        // The stored name is relative to Downloads and keeps its extension; the reported one has
        // lost its last extension, so x.y.z is reported as x.y.
        std::string stored, reportedName;
    };
    ScriptedReply plain;
    plain.body = "x";
    ScriptedReply extended = plain;
    extended.headers.emplace_back("Content-Disposition", "attachment; filename*=UTF-8''%E4%B8%AD%20%22b%22.pdf");
    // A caller's name takes the last extension of the server's name: a with x.y.z gives a.z. With
    // neither name given, the last part of the address serves, percent-decoded and without query
    // or fragment. In the extended form %20 becomes a space, while the decoded quotes around b are
    // dropped. The stored names must differ, as the cases share one folder and an existing target
    // is refused.
    const Case cases[] = {
        {NamedReply("1", "x.y.z"), "/n", "a", "a.z", "a"},
        {NamedReply("2", "x.y.z"), "/n", "", "x.y.z", "x.y"},
        {plain, "/files/My%20Book.PDF?id=3#top", "", "My Book.PDF", "My Book"},
        {plain, "/files/Only", "b", "b", "b"},
        {extended, "/n", "", "\xE4\xB8\xAD b.pdf", "\xE4\xB8\xAD b"},
    };
    for (const Case& c : cases) {
        server.reply(c.reply);
        std::string reported;
        std::string path = AwaitTask(h, HttpTransfer::DownloadToFile(server.url(c.path),
                                                                     [&](const TransferProgress& p) { reported = p.Name; },
                                                                     {}, c.name));
        EXPECT_EQ(path, downloads + c.stored) << c.stored;
        EXPECT_EQ(reported, c.reportedName) << c.stored;
        EXPECT_TRUE(plat::fs::isRegularFile(path)) << c.stored;
    }
}

// The page is told with the caller's name, Mine, and not with the x.epub of the reply. The body of
// the 404 counts as no progress, so the callback is never run.
TEST(Download, AFailedStatusTellsThePageAndLeavesNoFile) {
    plat::test::Harness h;
    apptest::RegisterFakeServices();
    apptest::ReplyRecorder page;
    LoopbackHttpServer server;
    ScriptedReply missing = NamedReply("not here", "x.epub");
    missing.status = 404;
    server.reply(missing);
    int reports = 0;
    auto task = HttpTransfer::DownloadToFile(server.url("/x"), [&](const TransferProgress&) { ++reports; }, {}, "Mine");
    std::string failure = FailureOf(h, task);
    EXPECT_NE(failure.find("404"), std::string::npos) << failure;
    EXPECT_THROW(task.result(), app::HttpStatusError);
    // Comparing the whole list also proves that the page got exactly one call.
    EXPECT_EQ(page.calls(), std::vector<app::ScriptCall>{app::BridgeCommandNames::BuildCall22(app::bridge::kDownload, "Mine")});
    EXPECT_EQ(page.calls().at(0).text(), "lectra.onCommandError(\"download\",\"Mine\")");
    EXPECT_EQ(reports, 0);
    EXPECT_TRUE(FilesUnder(h.sandbox().root()).empty());
}

// Each case must fail, never report Finished, and leave the sandbox holding just the file placed
// there beforehand. The cases share one server and one sandbox, so anything left behind by one
// would also show in the next.
TEST(Download, RefusedOrBrokenDownloadsLeaveNoFileAnywhere) {
    plat::test::Harness h;
    apptest::RegisterFakeServices();
    LoopbackHttpServer server;
    const std::string existing = h.sandbox().caches() + "/Downloads/taken.epub";
    ASSERT_TRUE(plat::fs::createDirectories(plat::fs::parent(existing), 0755));
    ASSERT_TRUE(plat::fs::writeAtomic(existing, "the reader's own book"));

    struct Case {
        const char* what;
        std::optional<ScriptedReply> reply;  // none: no request may reach the server
        std::string address;
        std::string name;
        uint64_t maxBytes = HttpTransfer::kMaxDownloadBytes;
    };
    ScriptedReply dropped = NamedReply(DownloadBytes(10000), "d.epub");
    // The reply declares 10,000 bytes but the connection ends after 3,000, so the shortfall must
    // count as a failure and not as the end of the file.
    dropped.dropAfter = 3000;
    ScriptedReply unsized = NamedReply(DownloadBytes(9000), "big.epub");
    // With no declared length, the limit of 5,000 can only be noticed by counting bytes as they
    // arrive; the last case gives the same size in its header.
    unsized.declareLength = false;
    const Case cases[] = {
        {"dropped connection", dropped, "/d", ""},
        {"name ..", NamedReply("x", ".."), "/n", ""},
        {"a path for a name", NamedReply("x", "../../Library/Catalogue.sqlite"), "/n", ""},
        {"caller's name with a separator", NamedReply("x", "x.epub"), "/n", "sub/dir"},
        {"existing target", NamedReply("x", "taken.epub"), "/t", ""},
        {"a file: address", std::nullopt, "file:///etc/passwd", ""},
        {"an ftp address", std::nullopt, "ftp://127.0.0.1/x.epub", ""},
        {"body past the limit", unsized, "/b", "", 5000},
        {"declared length past the limit", NamedReply(DownloadBytes(9000), "big.epub"), "/b", "", 5000},
    };
    for (const Case& c : cases) {
        size_t requestsBefore = server.requestCount();
        if (c.reply) server.reply(*c.reply);
        // A leading slash marks a path on the loopback server; other addresses are passed on
        // unchanged, so their scheme reaches the download as written.
        std::string address = c.address[0] == '/' ? server.url(c.address) : c.address;
        bool finished = false;
        // Or-ing keeps the flag set even if a later report were unfinished.
        auto task = HttpTransfer::DownloadToFile(address, [&](const TransferProgress& p) { finished |= p.Finished; },
                                                 {}, c.name, c.maxBytes);
        EXPECT_NE(FailureOf(h, task), "") << c.what;
        EXPECT_FALSE(finished) << c.what;
        h.settle();
        EXPECT_EQ(FilesUnder(h.sandbox().root()), std::vector<std::string>{"Library/Caches/Downloads/taken.epub"})
            << c.what;
        // The count grows over the whole loop, so it is compared with its value before this case:
        // one more with a reply, unchanged without.
        EXPECT_EQ(server.requestCount(), requestsBefore + (c.reply ? 1 : 0)) << c.what;
    }
    // The loop compares file names only, so the contents are checked here to show that the refused
    // download did not overwrite them.
    EXPECT_EQ(plat::fs::readFile(existing), "the reader's own book");
}

TEST(Download, AStopRequestEndsIt) {
    plat::test::Harness h;
    apptest::RegisterFakeServices();
    LoopbackHttpServer server;
    ScriptedReply reply = NamedReply(DownloadBytes(10000), "s.epub");
    // The remaining 5,904 bytes are held back, so the download cannot complete before the stop
    // request made in its first report takes effect.
    reply.holdAfter = 4096;
    server.reply(reply);
    std::stop_source stop;
    auto task = HttpTransfer::DownloadToFile(server.url("/s"), [&](const TransferProgress&) { stop.request_stop(); },
                                             stop.get_token(), "");
    std::string failure = FailureOf(h, task);
    // Released only after the failure is in hand; earlier, the rest of the body could arrive and
    // compete with the stop.
    server.release();
    EXPECT_NE(failure.find("stopped"), std::string::npos) << failure;
    h.settle();
    EXPECT_TRUE(FilesUnder(h.sandbox().root()).empty());
}

// The replies are queued in order, so the first post gets the 200-style answer with its body and
// the second gets the 500, whose status must appear in the failure text.
TEST(PostText, AnswersTheReplyOrFailsWithTheStatus) {
    plat::test::Harness h;
    LoopbackHttpServer server;
    ScriptedReply ok;
    ok.body = "thanks";
    server.reply(ok);
    ScriptedReply broken;
    broken.status = 500;
    server.reply(broken);
    EXPECT_EQ(AwaitTask(h, HttpTransfer::PostText(server.url("/p"), "hello")), "thanks");
    EXPECT_EQ(server.requests().at(0).method, "POST");
    EXPECT_EQ(server.requests().at(0).body, "hello");
    std::string failure = FailureOf(h, HttpTransfer::PostText(server.url("/p"), "again"));
    EXPECT_NE(failure.find("500"), std::string::npos) << failure;
}
