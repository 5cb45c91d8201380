// Files, the sandbox, bundles, property lists and codecs.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <ctime>
#include <fstream>

#include "core/Files.h"
#include "core/Text.h"
#include "support/TestWatchdog.h"
#include "testkit/Harness.h"

namespace plat {
namespace {

// Length is judged at a sharp edge, with 255 letters accepted and 256 refused. A leading dot is
// enough to refuse a name, as is a control character such as a tab or 0x7f, while text outside
// ASCII passes.
TEST(Files, PlainNames) {
    struct Case {
        std::string name;
        bool plain;
    };
    // The case with an inner zero byte is built with an explicit length of 3. A bare literal would
    // end at the zero and arrive as "a", a name that gives no reason for refusal.
    const Case cases[] = {
        {"Book.epub", true},
        {"中文书.pdf", true},
        {std::string(255, 'a'), true},
        {std::string(256, 'a'), false},
        {"", false},
        {".", false},
        {"..", false},
        {".hidden", false},
        {"a/b", false},
        {std::string("a\0b", 3), false},
        {"tab\there", false},
        {"del\x7f", false},
    };
    for (const auto& c : cases) EXPECT_EQ(fs::isPlainName(c.name), c.plain) << c.name;
}

// Device names are matched without regard to case and on the part before the first dot, so
// "Nul.tar.gz" is refused while "a.con" passes. A space before that dot does not rescue "PRN
// .txt". The match is on the whole part, so "CONSOLE", "COM0" and "LPT10" stay allowed although
// they resemble refused names.
TEST(Files, PortableNamesAreThePlainOnesEveryCommonFileSystemTakes) {
    struct Case {
        std::string name;
        bool portable;
    };
    const Case cases[] = {
        {"Book.epub", true},      {"中文书.pdf", true},     {"x8.PDF", true},       {"CONSOLE.txt", true},
        {"COM0.pdf", true},       {"LPT10.pdf", true},      {"a.con", true},        {"it's (1).epub", true},
        {".hidden", false},       {"a/b", false},           {"C:\\x6.pdf", false},  {"a\\b.epub", false},
        {"a:b.epub", false},      {"what?.pdf", false},     {"star*.txt", false},   {"q\"uote\".epub", false},
        {"a<b>.drux", false},     {"pipe|.epub", false},    {"ends.", false},       {"ends ", false},
        {"CON", false},           {"con.epub", false},      {"Nul.tar.gz", false},  {"PRN .txt", false},
        {"aux.pdf", false},       {"COM1.epub", false},     {"lpt9", false},        {"tab\there", false},
    };
    for (const auto& c : cases) EXPECT_EQ(fs::isPortableName(c.name), c.portable) << c.name;
}

// The answer has to come from where a path really leads, not from its spelling: "escape/x" begins
// with the root's own text but leads to a folder beside it, and "fine/x" passes a link yet ends up
// inside.
TEST(Files, InsideChecksResolvePathsAndLinks) {
    fs::TempFolder temp;
    std::string root = fs::join(temp.path(), "root");
    std::string outside = fs::join(temp.path(), "outside");
    ASSERT_TRUE(fs::createDirectories(fs::join(root, "sub")));
    ASSERT_TRUE(fs::createDirectories(outside));
    ASSERT_TRUE(fs::symlink(outside, fs::join(root, "escape")));
    ASSERT_TRUE(fs::symlink(fs::join(root, "sub"), fs::join(root, "fine")));
    struct Case {
        std::string path;
        bool inside;
    };
    // Most of these paths name nothing that exists, so the check has to resolve the part that does
    // exist and still judge the rest. Comparing bare prefixes would wrongly accept the "2/x"
    // sibling, which is why a separator has to follow the root.
    const Case cases[] = {
        {fs::join(root, "sub/book.pdf"), true},       // need not exist
        {fs::join(root, "new/deeper/x"), true},
        {fs::join(root, "fine/x"), true},              // a link that stays inside
        {fs::join(root, "escape/x"), false},           // a link out
        {fs::join(root, "sub/../../outside/x"), false},
        {fs::join(root, ".."), false},
        {root, false},                                 // the root itself
        {root + "2/x", false},                         // a sibling sharing the prefix
        {std::string("/etc/passwd"), false},
        {fs::join(root, std::string("a\0b", 3)), false},
    };
    for (const auto& c : cases) EXPECT_EQ(fs::isInside(root, c.path), c.inside) << c.path;
}

// A write either replaces the whole file or leaves the previous contents readable. The second
// write shows that an existing target is replaced, which the later failure case relies on for its
// expected contents.
TEST(Files, AtomicWriteKeepsTheOldFileOnFailure) {
    fs::TempFolder temp;
    std::string path = fs::join(temp.path(), "list.plist");
    ASSERT_TRUE(fs::writeAtomic(path, "old"));
    ASSERT_TRUE(fs::writeAtomic(path, "new contents"));
    EXPECT_EQ(fs::readFile(path), "new contents");
    // A folder that refuses new entries: the write fails and the old stays.
    ASSERT_EQ(chmod(temp.path().c_str(), 0500), 0);
    // The result is kept and the mode restored before anything is checked. Mode 0500 allows
    // listing and reading but no new entries, so the folder must be writable again before the test
    // ends and its contents are cleared.
    bool wrote = fs::writeAtomic(path, "lost");
    chmod(temp.path().c_str(), 0700);
    if (geteuid() != 0) {  // root ignores folder permissions
        EXPECT_FALSE(wrote);
        EXPECT_EQ(fs::readFile(path), "new contents");
    }
    // The exact list also catches a temporary file left beside the target by the failed attempt.
    // It holds for root too, where the write may succeed but still leaves one entry.
    EXPECT_EQ(fs::listDirectory(temp.path()), std::vector<std::string>{"list.plist"});  // no leftovers
    // The target here is the folder itself, which must survive as a folder and not be swapped for
    // a file.
    EXPECT_FALSE(fs::writeAtomic(temp.path(), "a folder"));
    EXPECT_TRUE(fs::isDirectory(temp.path()));
}

// The third argument of move allows an existing file to be replaced, but that permission does not
// extend to folders. The steps build on each other: the two refused moves must leave the source in
// place, or the later successful one would have nothing to move.
TEST(Files, MovesNeverReplaceAFolder) {
    fs::TempFolder temp;
    std::string a = fs::join(temp.path(), "a.epub"), b = fs::join(temp.path(), "b.epub");
    std::string folder = fs::join(temp.path(), "Resources");
    ASSERT_TRUE(fs::writeAtomic(a, "A"));
    ASSERT_TRUE(fs::writeAtomic(b, "B"));
    ASSERT_TRUE(fs::createDirectories(fs::join(folder, "Fonts")));
    EXPECT_FALSE(fs::move(a, folder, true));
    // Checking the inner folder shows that the refused move did not empty the target on its way to
    // failing.
    EXPECT_TRUE(fs::isDirectory(fs::join(folder, "Fonts")));
    EXPECT_FALSE(fs::move(a, b, false));
    EXPECT_EQ(fs::readFile(b), "B");
    EXPECT_TRUE(fs::move(a, b, true));
    EXPECT_EQ(fs::readFile(b), "A");
    EXPECT_FALSE(fs::exists(a));
    // Without permission to replace, a move still works when the target name is free.
    EXPECT_TRUE(fs::move(b, fs::join(temp.path(), "c.epub"), false));
}

TEST(Files, PositionedReadsAndLimits) {
    fs::TempFolder temp;
    std::string path = fs::join(temp.path(), "f");
    ASSERT_TRUE(fs::writeAtomic(path, "0123456789"));
    auto file = fs::File::open(path);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->size(), 10u);
    // A read that runs past the end is cut short, not refused: from offset 7 of 10 bytes only 3
    // remain, so asking for 10 gives "789".
    EXPECT_EQ(file->readAt(7, 10), "789");
    EXPECT_EQ(file->readAt(20, 4), "");
    // The limit refuses the whole file instead of cutting it: 10 bytes against a limit of 9 gives
    // no contents at all.
    EXPECT_FALSE(fs::readFile(path, 9));
    EXPECT_FALSE(fs::File::open(temp.path()));  // a folder is not a file
    // None of these folders exist, so this works on the text alone: the double slash collapses,
    // "." vanishes, "c/.." cancels out and the trailing slash is dropped, leaving "/a/b/d".
    EXPECT_EQ(fs::standardize("/a//b/./c/../d/"), "/a/b/d");
    // The extension keeps its case, so callers comparing it with a known type have to fold the
    // case themselves.
    EXPECT_EQ(fs::extension("x/Book.EPUB"), "EPUB");
    EXPECT_EQ(fs::extension(".hidden"), "");
}

// What is not a regular file is refused at once: a named pipe or a socket
// whose name looks like a book's must not wait for a writer that never
// comes.
TEST(Files, PipesAndSocketsAreRefusedWithoutWaiting) {
    fs::TempFolder temp;
    const std::string pipe = fs::join(temp.path(), "book.pdf");
    ASSERT_EQ(0, mkfifo(pipe.c_str(), 0600));
    const std::string socket = fs::join(temp.path(), "cover.png");
    {
        // The leading colons are needed because the local string named socket hides the system
        // function of that name.
        int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_GE(fd, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The comparison is strict so that at least one byte stays free. As the structure starts
        // out zeroed, that byte ends the path, which copy does not do by itself.
        ASSERT_LT(socket.size(), sizeof address.sun_path);
        socket.copy(address.sun_path, socket.size());
        ASSERT_EQ(0, bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address));
        // Closing the descriptor does not remove the name that bind created, so a socket entry
        // stays in the folder for the checks below.
        close(fd);
    }
    // Opening a pipe for reading normally blocks until a writer appears, and an expectation cannot
    // report a call that never returns. The watchdog covers that case, with a limit of 20 seconds.
    testsupport::TestWatchdog watchdog("opening a pipe and a socket", std::chrono::seconds(20));
    for (const std::string& path : {pipe, socket}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(fs::File::open(path));
        EXPECT_FALSE(fs::readFile(path));
        EXPECT_FALSE(fs::isRegularFile(path));
    }
}

// A name from outside opens only a regular file directly in its folder:
// not a link (even to a file beside it), a folder, a pipe or a name that
// reaches elsewhere.
TEST(Files, OpenInFolderTakesOnlyARegularFileNamedPlainly) {
    fs::TempFolder temp;
    const std::string folder = fs::join(temp.path(), "docs");
    ASSERT_TRUE(fs::createDirectories(fs::join(folder, "x.epub")));
    ASSERT_TRUE(fs::writeAtomic(fs::join(folder, "a.epub"), "book"));
    ASSERT_TRUE(fs::writeAtomic(fs::join(temp.path(), "secret.txt"), "outside"));
    ASSERT_TRUE(fs::symlink(fs::join(temp.path(), "secret.txt"), fs::join(folder, "out.txt")));
    // A relative link target is resolved from the folder holding the link, so this one leads to
    // the regular file beside it. It must be refused all the same, for being a link.
    ASSERT_TRUE(fs::symlink("a.epub", fs::join(folder, "alias.epub")));
    ASSERT_EQ(0, mkfifo(fs::join(folder, "p.epub").c_str(), 0600));

    auto file = fs::File::openInFolder(folder, "a.epub");
    ASSERT_TRUE(file);
    EXPECT_EQ(file->readAt(0, 10), "book");
    // Several of these lead to something that exists, so the refusal cannot come from absence
    // alone. "../secret.txt" names a readable regular file and fails only because the name leaves
    // the folder.
    for (const char* name : {"x.epub", "out.txt", "alias.epub", "p.epub", "missing.epub", "../secret.txt", "..",
                             ".", "", "docs/a.epub"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(fs::File::openInFolder(folder, name));
    }
    EXPECT_FALSE(fs::File::openInFolder(fs::join(folder, "a.epub"), "a.epub"));  // not a folder
}

// Opening creates the folders when they are missing, as the root does not exist beforehand.
// Opening again on the same root keeps the structure but clears the temporary folder, so nothing
// put there may be expected to outlast a restart.
TEST(Sandbox, FoldersArePrivateAndTmpStartsEmpty) {
    fs::TempFolder temp;
    std::string root = fs::join(temp.path(), "data");
    auto box = Sandbox::open(root);
    ASSERT_TRUE(box);
    ASSERT_TRUE(fs::writeAtomic(fs::join(box->tmp(), "upload.part"), "x"));
    // The second open runs while the first result is still held in box, because the assignment
    // happens only after the call returns.
    box = Sandbox::open(root);
    ASSERT_TRUE(box);
    EXPECT_TRUE(fs::listDirectory(box->tmp()).empty());
    struct stat st;
    ASSERT_EQ(stat(root.c_str(), &st), 0);
    // The mask drops the file type bits and keeps the nine permission bits, so 0700 means the
    // owner has full access and nobody else has any.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(stat(box->tmp().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_TRUE(fs::isDirectory(box->fonts()));
    EXPECT_TRUE(fs::isDirectory(box->bookmarks()));
    EXPECT_TRUE(fs::isDirectory(box->outlines()));
    EXPECT_EQ(box->specialFolder(Sandbox::kDocuments), fs::join(root, "Documents"));
    EXPECT_EQ(box->specialFolder(Sandbox::kCaches), fs::join(root, "Library/Caches"));
    EXPECT_EQ(box->databasePath("Lectra.db"), fs::join(root, "Library/Lectra.db"));
    // Documents and the database sit in separate branches under the root, so a path confined to
    // the documents folder cannot name the database.
    EXPECT_FALSE(fs::isInside(box->documents(), box->databasePath("Lectra.db")));
}

TEST(Sandbox, TheHomeFolderItselfIsRefused) {
    fs::TempFolder temp;
    const char* previous = getenv("HOME");
    // The value is copied because the pointer from getenv may stop being valid once setenv changes
    // the same variable.
    std::string saved = previous ? previous : "";
    setenv("HOME", temp.path().c_str(), 1);
    std::string error;
    EXPECT_FALSE(Sandbox::open(temp.path(), &error));
    // A trailing slash must not disguise the home folder, so the comparison cannot be made on the
    // raw text.
    EXPECT_FALSE(Sandbox::open(temp.path() + "/", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(Sandbox::open("relative/path"));
    // The default root is under the data folder, never the home itself.
    unsetenv("LECTRA_HOME");
    // With both variables cleared, the expected default depends only on HOME, which points at the
    // temporary folder.
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(Sandbox::defaultRoot(), fs::join(temp.path(), ".local/share/lectra"));
    // A path given by the caller is taken as it is, ahead of any default.
    EXPECT_EQ(Sandbox::defaultRoot("/x/y"), "/x/y");
    if (previous) setenv("HOME", saved.c_str(), 1);
}

TEST(Bundle, LocalizedStringsFallBackToTheKey) {
    test::Harness h;
    auto bundle = Bundle::named("Test");
    ASSERT_TRUE(bundle);
    EXPECT_EQ(bundle->localizedStringForKeyValueTable("STRING_GOTOPAGE_PROMPT_LASTPAGE", u"", ""),
              u"This is the last page");
    EXPECT_EQ(bundle->localizedStringForKeyValueTable("QUOTED", u"", ""), u"Say \"hi\"\nthen go");
    EXPECT_EQ(bundle->localizedStringForKeyValueTable("STRING_MISSING", u"", ""), u"STRING_MISSING");
    EXPECT_EQ(bundle->localizedStringForKeyValueTable("STRING_MISSING", u"fallback", ""), u"fallback");
    // The languages change after the bundle has already answered in English. The same object must
    // then answer in Chinese, so the language may not be fixed when the bundle is made or at its
    // first lookup.
    Env::current().profile.languages = {"zh-Hans", "en"};
    EXPECT_EQ(bundle->localizedStringForKeyValueTable("STRING_GOTOPAGE_PROMPT_LASTPAGE", u"", ""),
              u"已经是最后一页");
    EXPECT_EQ(bundle->infoValue("CFBundleShortVersionString").toUtf8(), "1.0.0");
    EXPECT_TRUE(bundle->pathForResourceOfType("Info", "plist"));
    // A resource name that climbs out of the bundle finds nothing, whatever may lie at that place.
    EXPECT_FALSE(bundle->pathForResourceOfType("../../CMakeLists", "txt"));
    EXPECT_FALSE(Bundle::named("Missing"));
}

// A table is read again when its file changes, and a table that appears
// later is found; a key given twice reads as its first.
TEST(Bundle, LocalizedStringsFollowTheirTablesFile) {
    test::Harness h;
    fs::TempFolder folder("lectra-bundle-");
    ASSERT_TRUE(fs::createDirectories(folder.path() + "/en.lproj", 0755));
    const std::string table = folder.path() + "/en.lproj/Screens.strings";
    ASSERT_TRUE(fs::writeAtomic(table, "\"TITLE\" = \"Books\";\n\"TITLE\" = \"Other\";\n"));
    auto bundle = Bundle::bundleWithPath(folder.path());
    ASSERT_TRUE(bundle);
    EXPECT_EQ(bundle->localizedStringForKeyValueTable("TITLE", u"", "Screens"), u"Books");
    EXPECT_EQ(bundle->localizedStringForKeyValueTable("CLOSE", u"", "Screens"), u"CLOSE");
    // Both versions of the table are 38 bytes long, so comparing sizes alone would miss this
    // change and keep answering "Books".
    ASSERT_TRUE(fs::writeAtomic(table, "\"TITLE\" = \"Library\"; \"CLOSE\" = \"Done\";"));
    EXPECT_EQ(bundle->localizedStringForKeyValueTable("TITLE", u"", "Screens"), u"Library");
    EXPECT_EQ(bundle->localizedStringForKeyValueTable("CLOSE", u"", "Screens"), u"Done");
    // The same size again, written in place a minute later: the file's time
    // tells the change.
    std::ofstream(table, std::ios::trunc) << "\"TITLE\" = \"Library\"; \"CLOSE\" = \"Shut\";";
    // The first entry leaves the access time alone and the second moves the modification time 60
    // seconds ahead. Without it, two quick writes could carry the same time on a coarse clock. It
    // has to follow the write, since writing would set the time again; the temporary stream has
    // closed by then.
    const timespec later[2] = {{0, UTIME_OMIT}, {time(nullptr) + 60, 0}};
    ASSERT_EQ(0, utimensat(AT_FDCWD, table.c_str(), later, 0));
    EXPECT_EQ(bundle->localizedStringForKeyValueTable("CLOSE", u"", "Screens"), u"Shut");
    // Once the file is gone its cached entries must go too, so the lookup falls back to the key.
    fs::remove(table);
    EXPECT_EQ(bundle->localizedStringForKeyValueTable("TITLE", u"", "Screens"), u"TITLE");
    // This table lies at the top of the bundle and not in a language folder, and is found there
    // after an earlier lookup has failed.
    ASSERT_TRUE(fs::writeAtomic(folder.path() + "/Screens.strings", "\"TITLE\" = \"Shelf\";"));
    EXPECT_EQ(bundle->localizedStringForKeyValueTable("TITLE", u"", "Screens"), u"Shelf");
}

TEST(Plist, RoundTripsEveryKind) {
    auto dict = Dict::make();
    dict->set("title", Value(u"第一章 \"<&>\""));
    dict->set("page", Value(int64_t(-12)));
    dict->set("percent", Value(0.125));
    // 0.125 above is exact in binary, so the real number can be compared for equality after
    // passing through text. Both truth values are stored, as they could be mixed up separately.
    dict->set("bookmarked", Value(true));
    dict->set("off", Value(false));
    dict->set("date", Value(Date{1425719130}));
    dict->set("bytes", Value::data({0, 1, 2, 250}));
    auto list = Array::make();
    // The list gets a copy of the dictionary, which puts every kind of value one level deeper,
    // inside an array inside a dictionary.
    list->push(Value(dict->copy()));
    list->push(Value(Array::make()));
    auto root = Dict::make();
    root->set("entries", Value(list));
    root->set("empty", Value(Dict::make()));
    std::string xml = plist::write(Value(root));
    auto back = plist::read(xml);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, Value(root)) << xml;
    // Writing what was read gives identical text, so the order of keys and the number format must
    // not vary between runs of the writer.
    EXPECT_EQ(plist::write(*back), xml);
}

TEST(Plist, MalformedInputIsRefused) {
    const char* head = "<?xml version=\"1.0\"?><plist version=\"1.0\">";
    // Each entry is meant to fail for its own reason, so a new one should be well formed apart
    // from the rule it breaks. The long integer has 20 digits, beyond the signed 64-bit maximum of
    // about 9.2 times 10 to the 18th. The entity case is refused even though its declaration is
    // complete.
    const std::string bad[] = {
        "",
        "not xml",
        std::string(head) + "<dict><key>a</key></dict></plist>",              // key without value
        std::string(head) + "<dict><string>x</string></dict></plist>",        // value without key
        std::string(head) + "<integer>12x</integer></plist>",
        std::string(head) + "<integer>99999999999999999999</integer></plist>",
        std::string(head) + "<real>1.5.5</real></plist>",
        std::string(head) + "<date>2015-13-01T00:00:00Z</date></plist>",
        std::string(head) + "<data>!!!</data></plist>",
        std::string(head) + "<unknown/></plist>",
        std::string(head) + "<string>a</string><string>b</string></plist>",   // two roots
        "<?xml version=\"1.0\"?><!DOCTYPE plist [<!ENTITY e \"boom\">]><plist><string>&e;</string></plist>",
        std::string(head) + std::string(200, '\0') + "</plist>",
    };
    for (const auto& input : bad) EXPECT_FALSE(plist::read(input)) << input;
    // The 100 arrays are properly closed, and an empty array is valid in the round trip above, so
    // depth is the only reason left to refuse this input.
    std::string deep = head;
    for (int i = 0; i < 100; ++i) deep += "<array>";
    for (int i = 0; i < 100; ++i) deep += "</array>";
    EXPECT_FALSE(plist::read(deep + "</plist>"));
}

TEST(Codec, Base64AndGzip) {
    struct Case {
        std::string plain, encoded;
    };
    // The lengths run through each padding case: one byte left over gives two signs, two give one,
    // and a full group of three gives none.
    const Case cases[] = {{"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}};
    for (const auto& c : cases) {
        EXPECT_EQ(codec::base64Encode(c.plain), c.encoded);
        EXPECT_EQ(codec::base64Decode(c.encoded), c.plain);
    }
    // A line break inside the text is skipped, but other foreign characters are not, and nothing
    // may follow the padding.
    EXPECT_EQ(codec::base64Decode("Zm9v\nYg=="), "foob");
    EXPECT_FALSE(codec::base64Decode("Zm9v*"));
    EXPECT_FALSE(codec::base64Decode("Zg==Zg"));
    std::string text(100000, 'x');
    std::string packed = codec::gzip(text);
    EXPECT_LT(packed.size(), 1000u);
    EXPECT_EQ(codec::gunzip(packed), text);
    // The limit counts unpacked bytes: the packed input is itself under 1000 bytes, yet it grows
    // to 100000 and is refused.
    EXPECT_FALSE(codec::gunzip(packed, 1000));  // bounded
    // A stream cut in half gives no result, not the part that could be unpacked.
    EXPECT_FALSE(codec::gunzip(packed.substr(0, packed.size() / 2)));
}

}  // namespace
}  // namespace plat
