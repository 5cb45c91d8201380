// The upload receiver by itself: the Content-Type and part-header matchers,
// old Windows paths, URL-encoded forms, and multipart bodies fed in chunks
// cut at every place that matters, with the files they leave.
#include <gtest/gtest.h>

#include "UploadReceiver.h"
#include "core/Files.h"

namespace ferrylink {
namespace {

// Each row pins one matching rule. The type and the parameter name match in any case, but a
// leading space already rules the value out. Quotes are dropped and the value stops at a semicolon
// even inside them, so "a b;c" yields "a b". When boundary is given twice, the last one with a
// value wins.
TEST(FerrylinkUploadReceiver, BoundaryOfTheContentType) {
    struct Case {
        const char* type;
        // With the leading "--" already in front, ready for UploadReceiver::begin; nullopt means
        // the body has no multipart delimiter to look for.
        std::optional<std::string> delimiter;
    };
    const Case cases[] = {
        {"multipart/form-data; boundary=abc", "--abc"},
        {"MULTIPART/FORM-DATA; BOUNDARY=abc", "--abc"},
        {"multipart/form-data; boundary=\"a b;c\"", "--a b"},
        {"multipart/form-data; boundary=\"q1\"; charset=utf-8", "--q1"},
        {"multipart/form-data; boundary=x1;charset=utf-8", "--x1"},
        {"multipart/form-data; boundary=first; boundary=second", "--second"},
        {"multipart/form-data; boundary=first; boundary=;", "--first"},  // the last that names one
        {"multipart/form-data", std::nullopt},
        {"multipart/form-data; boundary=", std::nullopt},
        {"text/plain; boundary=abc", std::nullopt},
        {" multipart/form-data; boundary=abc", std::nullopt},
        {"application/x-www-form-urlencoded", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(MultipartDelimiter(c.type), c.delimiter) << c.type;
}

// A file name counts only in quotes, while a field name may come without them. Escaped quotes do
// not end the file name, and their backslashes stay in it. An empty filename="" gives an empty
// string, not nullopt, which keeps a file input left blank apart from a text field.
TEST(FerrylinkUploadReceiver, FileAndFieldNamesOfAPartHeader) {
    struct Case {
        const char* header;
        std::optional<std::string> file;
        std::optional<std::string> field;
    };
    const Case cases[] = {
        {"Content-Disposition: form-data; name=\"newfile\"; filename=\"a.epub\"\r\nContent-Type: x", "a.epub",
         "newfile"},
        {"content-disposition: form-data; name=newfile; filename=\"b.epub\"", "b.epub", "newfile"},
        {"Content-Disposition: form-data; name=\"newfile\"; filename=c.epub", std::nullopt, "newfile"},  // unquoted
        {"Content-Disposition: form-data; name=\"note\"", std::nullopt, "note"},  // a text field
        {"Content-Disposition: form-data; filename=\"d.epub\"", "d.epub", std::nullopt},
        {"Content-Disposition: form-data; name=\"f\"; filename=\"say \\\"hi\\\".txt\"", "say \\\"hi\\\".txt", "f"},
        {"Content-Disposition: form-data; name=\"f\"; filename=\"x\"; filename=\"y\"", "y", "f"},  // the last
        {"Content-Disposition: form-data; name=\"f\"; filename=\"\"", "", "f"},
        {"Content-Type: x\r\nContent-Disposition: form-data; name=\"f\"; filename=\"e\"", "e", "f"},
        {"Content-Disposition: form-data\r\n name=\"f\" filename=\"e\"", std::nullopt, std::nullopt},  // next line
    };
    for (const Case& c : cases) {
        // Both matchers run on every header because "filename=" contains "name=": the d.epub row,
        // which has no field name, fails if the field matcher picks up the tail of the other
        // parameter.
        EXPECT_EQ(PartFileName(c.header), c.file) << c.header;
        EXPECT_EQ(PartFieldName(c.header), c.field) << c.header;
    }
}

// Everything up to the last slash goes for any agent. Backslashes are cut only when the agent is
// MSIE and the name begins like a drive or a share; elsewhere a backslash is an ordinary character
// of the name. "." and ".." come out empty because they name folders, whereas "..." is a usable
// file name.
TEST(FerrylinkUploadReceiver, UploadNamesAndOldWindowsPaths) {
    const std::string msie = "Mozilla/4.0 (compatible; MSIE 8.0; Windows NT 6.1; Trident/4.0)";
    const std::string other = "Mozilla/5.0 (X11; Linux x86_64)";
    struct Case {
        const char* name;
        // nullptr stands for a request without a user agent and is turned into nullopt at the
        // call.
        const std::string* agent;
        const char* expected;
    };
    const Case cases[] = {
        {"C:\\Users\\me\\My Book.epub", &msie, "My Book.epub"},
        {"\\\\server\\share\\a.pdf", &msie, "a.pdf"},
        {"C:\\Users\\me\\My Book.epub", &other, "C:\\Users\\me\\My Book.epub"},
        {"\\\\server\\share\\a.pdf", nullptr, "\\\\server\\share\\a.pdf"},
        {"dir\\a.pdf", &msie, "dir\\a.pdf"},  // not a Windows path
        {"a/b/c.epub", &other, "c.epub"},
        {"..", &other, ""},
        {"x/.", &other, ""},
        {"...", &other, "..."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UploadName(c.name, c.agent ? std::optional<std::string>(*c.agent) : std::nullopt), c.expected)
            << c.name;
}

TEST(FerrylinkUploadReceiver, UrlEncodedForms) {
    // Seeded as if an upload had already set its path, to show that parsing adds to the map
    // instead of replacing it.
    FormParams params{{"tmpfilename", "/kept"}};
    // Keys are lowercased, but neither %20 nor + is decoded. A pair needs exactly one "=": "x=1=2"
    // and "noequals" are dropped, while "y=" is kept with an empty value.
    ParseFormBody("_METHOD=DELETE&x=1=2&y=&noequals&A%20B=c+d", params);
    EXPECT_EQ(params, (FormParams{{"_method", "DELETE"}, {"y", ""}, {"a%20b", "c+d"}, {"tmpfilename", "/kept"}}));
    // A form must not be able to set tmpfilename in any spelling: routes read the uploaded file
    // from that path, so a client could otherwise point them at a file of its choice. Other keys,
    // such as _method, are overwritten by the later body.
    ParseFormBody("TmpFileName=/etc/passwd&_method=x", params);
    EXPECT_EQ(params["tmpfilename"], "/kept");
    EXPECT_EQ(params["_method"], "x");
    ParseFormBody("k=\xff\xfe", params);
    EXPECT_EQ(params.count("k"), 0u) << "not UTF-8";
}

// A folder for the receiver's files and the bodies the tests post.
struct UploadBench {
    // Must stay declared before the receiver: members are built in order and destroyed in reverse,
    // so the folder exists when the receiver takes its path and outlives it.
    plat::fs::TempFolder folder{"ferrylink-upload"};
    UploadReceiver receiver{folder.path()};
    FormParams params;
    std::vector<std::string> started;

    // Builds one part and the delimiter after it: Body("q", h, "book") gives "--q", h, an empty
    // line, "book" and "--q--", with CR LF between them. Passing "\r\n" as the rest leaves the
    // form open, so the caller can append the header of another part.
    static std::string Body(std::string_view boundary, std::string_view header, std::string_view data,
                            std::string_view rest = "--\r\n") {
        std::string body = "--" + std::string(boundary) + "\r\n" + std::string(header) + "\r\n\r\n";
        body.append(data).append("\r\n--").append(boundary).append(rest);
        return body;
    }

    // Feeds `body` cut at the offsets `cuts`, the first piece as the first chunk.
    void feed(std::string_view body, std::vector<size_t> cuts) {
        // The end of the body is the last cut, so an empty list feeds everything in one call. Cuts
        // must ascend and stay within the body, since cut - at is unsigned and would wrap.
        cuts.push_back(body.size());
        size_t at = 0;
        bool first = true;
        for (size_t cut : cuts) {
            std::string_view piece = body.substr(at, cut - at);
            // The opening line and the part header are looked for in the first piece only, so a
            // test that wants its file found must not cut before the header ends.
            if (first)
                receiver.handleMultipartHeader(piece, params, std::nullopt,
                                               [this](const std::string& name) { started.push_back(name); });
            else
                receiver.handleMultipartBody(piece);
            first = false;
            at = cut;
        }
        // Called once after the last piece; the tests look at complete() and the form only after
        // this.
        receiver.finish(params);
    }
    // The marker keeps a missing file distinct from an empty one.
    std::string stored() const { return plat::fs::readFile(receiver.tmpPath()).value_or("<none>"); }
    size_t filesLeft() const { return plat::fs::listDirectory(folder.path()).size(); }
};

constexpr std::string_view kHeader = "Content-Disposition: form-data; name=\"newfile\"; filename=\"a.epub\"";

TEST(FerrylinkUploadReceiver, DelimiterCutAtEveryPositionIsFoundAndLookAlikesAreKept) {
    // 30 characters long, so the whole mark with CR LF and "--" in front is 34 bytes.
    const std::string boundary = "----WebKitFormBoundary7MA4YWxk";
    // Data with CR LF "--" look-alikes, a shorter boundary and a CR at the end.
    const std::string data = "ab\r\n--\r\n----WebKit\r\n" + std::string("\r\n--") + boundary.substr(0, 10) + "x\r";
    const std::string body = UploadBench::Body(boundary, kHeader, data);
    // The first empty line ends the part header; the 4 skips its two CR LF pairs.
    const size_t dataStart = body.find("\r\n\r\n") + 4;
    const size_t markStart = dataStart + data.size();
    const size_t m = boundary.size() + 4;  // CR LF "--" boundary
    // From the whole mark in the last piece (cut 0) to the whole mark in the piece before it (cut
    // 34), 35 cuts in all. The data ends in CR and the mark begins with one, so a matcher that has
    // taken the first CR must start over at the second, or it misses the delimiter.
    for (size_t cut = markStart; cut <= markStart + m; ++cut) {
        UploadBench bench;
        bench.receiver.begin("--" + boundary);
        // The first piece carries the header and a single byte of data, so the remaining data and
        // the mark go through handleMultipartBody.
        bench.feed(body, {dataStart + 1, cut});
        ASSERT_TRUE(bench.receiver.complete()) << "cut at " << cut - markStart;
        EXPECT_EQ(bench.stored(), data) << "cut at " << cut - markStart;
        EXPECT_EQ(bench.params["newfile"], "a.epub");
        EXPECT_EQ(bench.params["tmpfilename"], bench.receiver.tmpPath());
        EXPECT_EQ(bench.started, std::vector<std::string>{"a.epub"});
        // The content and the path are checked before this, because reset removes the file.
        bench.receiver.reset();
        EXPECT_EQ(bench.filesLeft(), 0u) << "a file nobody moved goes";
    }
    // One byte at a time.
    UploadBench bench;
    bench.receiver.begin("--" + boundary);
    std::vector<size_t> cuts;
    // The first cut falls right after the header, so the first piece holds no data and every later
    // one is a single byte: a partial match of the mark has to survive across 34 calls.
    for (size_t i = dataStart; i < body.size(); ++i) cuts.push_back(i);
    bench.feed(body, cuts);
    EXPECT_TRUE(bench.receiver.complete());
    EXPECT_EQ(bench.stored(), data);
}

TEST(FerrylinkUploadReceiver, BodiesWithoutAWholeUploadLeaveNothing) {
    const std::string b = "xyz";
    struct Case {
        const char* what;
        std::string body;
        // True once a quoted file name was read from a complete, valid header, even if that name
        // is then refused or the body never closes. The 256-byte name is 251 letters plus the 5 of
        // ".epub", one more than Linux file systems commonly allow.
        bool reported;  // UploadingStarted
    };
    const Case cases[] = {
        {"a preamble", "preamble\r\n" + UploadBench::Body(b, kHeader, "data"), false},
        {"shorter than the opening line", "--xy", false},
        {"a text field first",
         UploadBench::Body(b, "Content-Disposition: form-data; name=\"note\"", "hi", "\r\n") +
             std::string(kHeader) + "\r\n\r\ndata\r\n--xyz--\r\n",
         false},
        {"an unquoted file name", UploadBench::Body(b, "Content-Disposition: form-data; name=\"f\"; filename=a", "d"),
         false},
        {"a header that does not end", "--xyz\r\n" + std::string(kHeader) + "\r\n", false},
        {"a header that is not UTF-8",
         UploadBench::Body(b, "Content-Disposition: form-data; name=\"f\"; filename=\"\xc0\xaf\"", "d"), false},
        {"no closing delimiter", "--xyz\r\n" + std::string(kHeader) + "\r\n\r\n" + std::string(3000, 'a'), true},
        {"a name \"..\"", UploadBench::Body(b, "Content-Disposition: form-data; name=\"f\"; filename=\"..\"", "d"),
         true},
        {"a hidden name",
         UploadBench::Body(b, "Content-Disposition: form-data; name=\"f\"; filename=\".hidden\"", "d"), true},
        {"a 256-byte name",
         UploadBench::Body(b, "Content-Disposition: form-data; name=\"f\"; filename=\"" + std::string(251, 'n') +
                                  ".epub\"",
                           "d"),
         true},
        {"a NUL",
         UploadBench::Body(
             b, std::string("Content-Disposition: form-data; name=\"f\"; filename=\"a") + '\0' + ".epub\"", "d"),
         true},
        {"a control character",
         UploadBench::Body(b, "Content-Disposition: form-data; name=\"f\"; filename=\"a\x01.epub\"", "d"), true},
        {"an empty field name",
         "--xyz\r\nContent-Disposition: form-data; name=\";x\"; filename=\"a.epub\"\r\n\r\n" + std::string(3000, 'd'),
         true},
        {"no file chosen", UploadBench::Body(b, "Content-Disposition: form-data; name=\"f\"; filename=\"\"", ""),
         true},
    };
    for (const Case& c : cases) {
        UploadBench bench;
        bench.receiver.begin("--" + b);
        // Cutting 3 bytes before the end splits the "--" CR LF that closes a whole body, so the
        // end arrives in a second piece. The short body "--xy" is fed uncut.
        bench.feed(c.body, c.body.size() > 10 ? std::vector<size_t>{c.body.size() - 3} : std::vector<size_t>{});
        EXPECT_FALSE(bench.receiver.complete()) << c.what;
        EXPECT_EQ(bench.filesLeft(), 0u) << c.what;
        EXPECT_TRUE(bench.params.empty()) << c.what;
        EXPECT_EQ(bench.started.size(), c.reported ? 1u : 0u) << c.what;
    }
}

// Names are judged as they came and once percent-decoded: a name that decodes
// to a path or a hidden name gets no file (its start is still reported).
TEST(FerrylinkUploadReceiver, ANameMustStayPlainOncePercentDecoded) {
    // A percent sign without two hex digits after it is plain text, so "100%.epub" and "%zz.epub"
    // are stored. "%2e%2e%2fevil.txt" reads "../evil.txt" once decoded and is refused, as is
    // "%01", a control character.
    struct Case {
        const char* name;
        bool stored;
    } cases[] = {
        {"a%20b.epub", true},  {"100%.epub", true},         {"%zz.epub", true},
        {"%2e%2e%2fevil.txt", false}, {"a%2fb.epub", false}, {"%2ehidden.epub", false},
        {"%2E%2E", false},     {"a%01b.epub", false},
    };
    for (const Case& c : cases) {
        UploadBench bench;
        bench.receiver.begin("--q");
        std::string header = std::string("Content-Disposition: form-data; name=\"newfile\"; filename=\"") + c.name + "\"";
        // With no cuts, the header, the data and the closing delimiter all arrive in the one call
        // to handleMultipartHeader.
        bench.feed(UploadBench::Body("q", header, "book"), {});
        EXPECT_EQ(bench.started.size(), 1u) << c.name;
        EXPECT_EQ(bench.receiver.complete(), c.stored) << c.name;
        EXPECT_EQ(bench.filesLeft(), c.stored ? 1u : 0u) << c.name;
        if (c.stored) { EXPECT_EQ(bench.stored(), "book") << c.name; }
    }
}

TEST(FerrylinkUploadReceiver, OnlyTheFirstFileOfAFormIsStored) {
    UploadBench bench;
    bench.receiver.begin("--q");
    // The first part ends in a delimiter without the closing "--", so the second file is a regular
    // part of the same form and not trailing bytes.
    std::string body = UploadBench::Body("q", kHeader, "first", "\r\n") +
                       "Content-Disposition: form-data; name=\"other\"; filename=\"b.epub\"\r\n\r\nsecond\r\n--q--\r\n";
    bench.feed(body, {body.size() / 2});
    EXPECT_EQ(bench.stored(), "first");
    EXPECT_EQ(bench.params.count("other"), 0u);
    EXPECT_EQ(bench.filesLeft(), 1u);
    // The next body of the connection starts afresh.
    bench.receiver.begin("--r");
    // begin by itself drops the file of the body before, without a reset in between; otherwise
    // each further upload on a kept connection would leave one behind.
    EXPECT_EQ(bench.filesLeft(), 0u);
    EXPECT_TRUE(bench.receiver.remainBody().empty());
}

}  // namespace
}  // namespace ferrylink
