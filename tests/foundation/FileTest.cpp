/*
 * Checks the Eos file, path, temporary-name, record and Huffman-table functions against a real
 * file system and against tables of expected results. Fixture tests work in a fresh folder that is
 * removed after each of them, while the plain tests compare text, records and tables and need no
 * such folder. Helpers build byte paths for the standard library and widen them for the functions
 * under test, so one name serves both sides. Locks and in-use marks are checked against a child
 * process. The rename hook, TMPDIR and the working directory belong to the whole process, so a
 * test that changes one puts it back before it ends.
 */
#include "foundation/EosFile.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cwchar>
#include <filesystem>
#include <memory>
#include <fstream>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/UnicodeString.h"
#include "support/TestTempDirectory.h"

#include "HoldingChild.h"

namespace {

namespace fs = std::filesystem;

// Test paths are ASCII, so widening byte by byte is exact.
std::wstring W(const std::string& s)
{
    // A byte above 127 would not widen to the character it encodes, so test names must stay ASCII.
    return std::wstring(s.begin(), s.end());
}

// The reverse of W. The cast keeps the low byte only, so the round trip is exact for ASCII alone:
// a wide 0x141 would come out as 0x41, "A".
std::string N(const std::wstring& s)
{
    std::string out;
    for (wchar_t ch : s)
        out += static_cast<char>(ch);
    return out;
}

void WriteFile(const std::string& path, const std::string& content)
{
    // The temporary stream is closed at the end of the statement, so the content is on disk before
    // the next call asks for the size. Opening this way also empties an existing file, which lets
    // a test write the same name twice.
    std::ofstream(path, std::ios::binary) << content;
}

// Reads from the current position to the end, so a test that has just written must call rewind
// first. Appending by count keeps zero bytes.
std::string ReadAll(FILE* f)
{
    std::string out;
    char buf[256];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0)
        out.append(buf, n);
    return out;
}

std::string CurrentDirectory()
{
    char buf[PATH_MAX];
    // An empty string stands for a failed getcwd.
    return getcwd(buf, sizeof buf) ? std::string(buf) : std::string();
}

bool IsLink(const std::string& path)
{
    struct stat st;
    // lstat looks at the link itself; stat would follow it and report on the target.
    return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

mode_t Permissions(const std::string& path)
{
    struct stat st;
    // The mask drops the file-type bits and keeps the permission, set-id and sticky bits. A failed
    // stat gives 0, which matches none of the modes the tests expect.
    return stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// Splits a name of the form stem + seconds + "-" + counter; false when it
// has another form.
bool SplitTempName(const std::string& name, const std::string& stem, long* seconds, long* counter)
{
    // A name shorter than the stem fails here too, because compare then sees a shorter piece.
    if (name.compare(0, stem.size(), stem) != 0)
        return false;
    const std::string tail = name.substr(stem.size());
    const size_t dash = tail.find('-');
    // Both sides of the dash must hold something: "-4" has its dash at 0, and in "123-" the dash
    // is the last character.
    if (dash == std::string::npos || dash == 0 || dash + 1 == tail.size())
        return false;
    const std::string a = tail.substr(0, dash);
    const std::string b = tail.substr(dash + 1);
    // stol would accept a sign or leading blanks and ignore a tail such as "-7", so only digits
    // pass. The outputs are written after this check and keep their values when the result is
    // false.
    if (a.find_first_not_of("0123456789") != std::string::npos ||
        b.find_first_not_of("0123456789") != std::string::npos)
        return false;
    *seconds = std::stol(a);
    *counter = std::stol(b);
    return true;
}

size_t CountEntries(const std::string& dir)
{
    // Counts direct entries only: a subfolder or a link is one entry whatever lies behind it, and
    // "." and ".." are not listed.
    size_t n = 0;
    for (auto it = fs::directory_iterator(dir); it != fs::directory_iterator(); ++it)
        ++n;
    return n;
}

// Each test works in a private folder of its own.
class FileTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so a test never works with an
    // empty m_dir.
    void SetUp() override
    {
        const std::wstring made = testsupport::MakePrivateTestFolder(L"lectra-filetest-");
        ASSERT_FALSE(made.empty());
        m_dir = N(made);
    }
    void TearDown() override
    {
        // With an error code, a failed clean-up does not throw out of TearDown. remove_all deletes
        // links without following them.
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }
    std::string P(const std::string& name) const { return m_dir + "/" + name; }
    std::wstring WP(const std::string& name) const { return W(P(name)); }

    std::string m_dir;
};

// A child process that holds a file open with EosOpenFile in a given mode
// (with its advisory lock) until the holder is destroyed.
class LockHolder : public HoldingChild {
public:
    // The child reports whether its open succeeded. A test must ask Holding() before it relies on
    // the lock, since a failed open would otherwise look like a lock that refuses nobody.
    LockHolder(const std::string& path, int mode)
        : HoldingChild([&] { return EosOpenFile(W(path).c_str(), mode, 0) != nullptr; })
    {
    }
};

// ---------------------------------------------------------------------------
// Opening files

TEST_F(FileTest, OpenModesReadWriteAppendAndTruncate)
{
    // One file passes through all the steps and each relies on what the last one left: "hello",
    // "hello world", "Hello world", empty, "abc", and empty again.
    const std::wstring path = WP("data.bin");

    FILE* f = EosOpenFile(path.c_str(), kEosOpenWrite, 0);  // creates
    ASSERT_NE(f, nullptr);
    fputs("hello", f);
    // The text may sit in the stream's buffer until the close, so the size is asked for only
    // afterwards.
    EXPECT_EQ(EosCloseFile(f, 0), 0);
    EXPECT_EQ(EosGetFileSize(path.c_str()), 5);

    f = EosOpenFile(path.c_str(), kEosOpenAppend, 0);
    ASSERT_NE(f, nullptr);
    fputs(" world", f);
    EosCloseFile(f, 0);

    // This mode keeps the content and starts at the first byte, so the single "H" replaces the "h"
    // and leaves the other ten bytes alone.
    f = EosOpenFile(path.c_str(), kEosOpenReadWrite, 0);
    ASSERT_NE(f, nullptr);
    fputc('H', f);
    // C requires a repositioning call between writing and reading on one stream, and the read has
    // to begin at the start anyway.
    rewind(f);
    EXPECT_EQ(ReadAll(f), "Hello world");
    EosCloseFile(f, 0);

    f = EosOpenFile(path.c_str(), kEosOpenRead, 0);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(ReadAll(f), "Hello world");
    EXPECT_EQ(fputc('x', f), EOF);  // read only
    EosCloseFile(f, 0);

    f = EosOpenFile(path.c_str(), kEosOpenCreateRW, 0);  // empties the file
    ASSERT_NE(f, nullptr);
    // Nothing has been written through the stream yet, so a size of 0 shows that the open itself
    // emptied the file.
    EXPECT_EQ(EosGetFileSize(path.c_str()), 0);
    fputs("abc", f);
    rewind(f);
    EXPECT_EQ(ReadAll(f), "abc");
    EosCloseFile(f, 0);

    // The file holds "abc" here. Nothing is written before the close, so the later size of 0 comes
    // from the open alone. The flag goes to the close as well as to the open.
    f = EosOpenFile(path.c_str(), kEosOpenWrite, kEosFileNoLock);
    ASSERT_NE(f, nullptr);
    EosCloseFile(f, kEosFileNoLock);
    EXPECT_EQ(EosGetFileSize(path.c_str()), 0);
    // Closing a null stream counts as success.
    EXPECT_EQ(EosCloseFile(nullptr, 0), 0);
}

TEST_F(FileTest, OpenRefusesBadModesAndPaths)
{
    const std::wstring path = WP("never.bin");
    // Existence is checked inside the loop so that a failure names the mode that created the file.
    for (int mode : {0, 6, -1, 100}) {
        EXPECT_EQ(EosOpenFile(path.c_str(), mode, 0), nullptr) << mode;
        EXPECT_FALSE(EosFileExists(path.c_str())) << "mode " << mode << " created the file";
    }
    // Modes that do not create fail on a missing file and create nothing.
    EXPECT_EQ(EosOpenFile(path.c_str(), kEosOpenRead, 0), nullptr);
    // Read-write needs an existing file, unlike the write and create modes.
    EXPECT_EQ(EosOpenFile(path.c_str(), kEosOpenReadWrite, 0), nullptr);
    EXPECT_FALSE(EosFileExists(path.c_str()));

    // A mode that creates files is used here, so the refusal can only come from the path and not
    // from a missing file.
    EXPECT_EQ(EosOpenFile(nullptr, kEosOpenWrite, 0), nullptr);
    EXPECT_EQ(EosOpenFile(L"", kEosOpenWrite, 0), nullptr);
}

TEST_F(FileTest, ExclusiveLockOfAnotherProcessRefusesEveryMode)
{
    const std::string path = P("locked.bin");
    WriteFile(path, "hello");
    {
        // The inner block bounds the holder's life: leaving it ends the child and with it the
        // lock, which the open after the block depends on.
        LockHolder holder(path, kEosOpenReadWrite);
        ASSERT_TRUE(holder.Holding());
        // The loop treats the mode constants as consecutive integers. A mode added outside this
        // range would not be tried.
        for (int mode = kEosOpenRead; mode <= kEosOpenCreateRW; ++mode)
            EXPECT_EQ(EosOpenFile(W(path).c_str(), mode, 0), nullptr) << "mode " << mode;
        // The refused opens in modes 2 and 5 did not empty the holder's file.
        EXPECT_EQ(EosGetFileSize(W(path).c_str()), 5);

        // Without the lock the file opens.
        FILE* f = EosOpenFile(W(path).c_str(), kEosOpenRead, kEosFileNoLock);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(ReadAll(f), "hello");
        EosCloseFile(f, kEosFileNoLock);
    }
    // Once the holder has ended, the file opens with a lock again.
    FILE* f = EosOpenFile(W(path).c_str(), kEosOpenRead, 0);
    ASSERT_NE(f, nullptr);
    EosCloseFile(f, 0);
}

TEST_F(FileTest, SharedLockOfAnotherProcessAdmitsOnlyReaders)
{
    const std::string path = P("shared.bin");
    WriteFile(path, "hello");
    // Holding the file for reading takes a shared lock, which goes together with other readers but
    // not with a writer.
    LockHolder holder(path, kEosOpenRead);
    ASSERT_TRUE(holder.Holding());

    FILE* f = EosOpenFile(W(path).c_str(), kEosOpenRead, 0);
    ASSERT_NE(f, nullptr);
    EosCloseFile(f, 0);
    EXPECT_EQ(EosOpenFile(W(path).c_str(), kEosOpenReadWrite, 0), nullptr);
    EXPECT_EQ(EosOpenFile(W(path).c_str(), kEosOpenCreateRW, 0), nullptr);
    // The create mode empties a file, so the 5 bytes show that the lock is tested before the
    // content is cut.
    EXPECT_EQ(EosGetFileSize(W(path).c_str()), 5);
}

// ---------------------------------------------------------------------------
// Removing, creating, existence and size

TEST_F(FileTest, CreateRemoveExistsAndSize)
{
    const std::wstring file = WP("f.txt");
    const std::wstring dir = WP("d");

    EXPECT_FALSE(EosFileExists(file.c_str()));
    // -1 marks a missing file, so it cannot be confused with the 0 of an empty one.
    EXPECT_EQ(EosGetFileSize(file.c_str()), -1);
    EXPECT_FALSE(EosRemoveFile(file.c_str()));

    WriteFile(P("f.txt"), "");
    EXPECT_TRUE(EosFileExists(file.c_str()));
    EXPECT_EQ(EosGetFileSize(file.c_str()), 0);
    WriteFile(P("f.txt"), std::string(1000, 'x'));
    EXPECT_EQ(EosGetFileSize(file.c_str()), 1000);
    EXPECT_TRUE(EosRemoveFile(file.c_str()));
    EXPECT_FALSE(EosFileExists(file.c_str()));

    // umask can only be read by setting it, so it is set to 0 and put back at once. Files made by
    // another thread between the two calls would get no mask.
    mode_t mask = umask(0);
    umask(mask);
    EXPECT_TRUE(EosCreateDirectory(dir.c_str()));
    EXPECT_TRUE(fs::is_directory(P("d")));
    // With a mask of 022 the expected mode is 0755: the mask takes the write bit from group and
    // others.
    EXPECT_EQ(Permissions(P("d")), 0775u & ~mask);
    EXPECT_TRUE(EosFileExists(dir.c_str()));
    EXPECT_FALSE(EosCreateDirectory(dir.c_str()));  // exists already
    EXPECT_FALSE(EosRemoveFile(dir.c_str()));      // not a file
    EXPECT_TRUE(fs::is_directory(P("d")));
    // Only the last folder of a path is made; a missing parent is a failure.
    EXPECT_FALSE(EosCreateDirectory(WP("missing/child").c_str()));

    // The cast gives both list elements the same type, without which the list could not be
    // deduced.
    for (const wchar_t* bad : {static_cast<const wchar_t*>(nullptr), L""}) {
        EXPECT_FALSE(EosFileExists(bad));
        EXPECT_EQ(EosGetFileSize(bad), -1);
        EXPECT_FALSE(EosRemoveFile(bad));
        EXPECT_FALSE(EosCreateDirectory(bad));
        EXPECT_FALSE(EosRemoveDirTree(bad));
    }
    EXPECT_FALSE(EosRemoveDirTreeA(nullptr));
    EXPECT_FALSE(EosRemoveDirTreeA(""));
}

// Has the signature and the failure value of rename, so it can be set as the hook. It touches no
// file.
int FailRename(const char*, const char*)
{
    return -1;
}

TEST_F(FileTest, AFileRenamedOverAnotherTakesItsPlaceAndPermissions)
{
    mode_t mask = umask(0);
    umask(mask);
    WriteFile(P("book"), "old");
    // The two files get different modes, 0640 for the target and 0600 for the source, so the
    // result tells whose permissions were kept.
    ASSERT_EQ(0, chmod(P("book").c_str(), 0640));
    WriteFile(P("beside"), "new");
    ASSERT_EQ(0, chmod(P("beside").c_str(), 0600));
    EXPECT_TRUE(EosRenameFile(WP("beside").c_str(), WP("book").c_str()));
    EXPECT_FALSE(fs::exists(P("beside")));
    FILE* f = fopen(P("book").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(ReadAll(f), "new");
    fclose(f);
    // The content comes from the new file and the mode from the one it replaced.
    EXPECT_EQ(Permissions(P("book")), 0640u);

    // Where nothing is replaced, the file-creation mask decides.
    WriteFile(P("beside"), "first");
    ASSERT_EQ(0, chmod(P("beside").c_str(), 0600));
    EXPECT_TRUE(EosRenameFile(WP("beside").c_str(), WP("copy").c_str()));
    // With a mask of 022 this is 0644, although the source had 0600: the private mode of a work
    // file does not carry over to a new name.
    EXPECT_EQ(Permissions(P("copy")), 0666u & ~mask);

    // A rename the hook refuses leaves both files where they were.
    WriteFile(P("beside"), "refused");
    // The hook stays set for later calls in the process. The check that follows is an EXPECT,
    // which goes on after a failure, so the reset to null is always reached.
    EosSetRenameWrapper(&FailRename);
    EXPECT_FALSE(EosRenameFile(WP("beside").c_str(), WP("book").c_str()));
    EosSetRenameWrapper(nullptr);
    EXPECT_TRUE(fs::exists(P("beside")));
    // "new" is what the first rename put there; "refused" must still be in the source file.
    f = fopen(P("book").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(ReadAll(f), "new");
    fclose(f);

    // The source exists at this point, so both refusals come from the null or empty path.
    EXPECT_FALSE(EosRenameFile(nullptr, WP("book").c_str()));
    EXPECT_FALSE(EosRenameFile(WP("beside").c_str(), L""));
}

// ---------------------------------------------------------------------------
// Removing directory trees

TEST_F(FileTest, RemoveDirTreeKeepsWorkingDirectoryAndLinkTargets)
{
    // This folder lies beside the tree and is reached from it only through links. Anything missing
    // from it afterwards would mean that the removal had followed a link.
    fs::create_directories(P("outside/keepdir"));
    WriteFile(P("outside/keep.txt"), "keep");
    WriteFile(P("outside/keepdir/inner.txt"), "inner");

    fs::create_directories(P("tree/sub/deeper"));
    fs::create_directories(P("tree/empty"));
    WriteFile(P("tree/a.txt"), "a");
    WriteFile(P("tree/sub/b.txt"), "b");
    WriteFile(P("tree/sub/deeper/c.txt"), "c");
    fs::create_symlink(P("outside/keep.txt"), P("tree/link-file"));
    fs::create_directory_symlink(P("outside/keepdir"), P("tree/sub/link-dir"));
    fs::create_symlink("/nonexistent/target", P("tree/sub/dangling"));
    fs::create_directory_symlink("../../outside", P("tree/sub/deeper/up"));

    // The working directory is shared by the whole process, so a removal that changed it on the
    // way has to come back.
    const std::string cwd = CurrentDirectory();
    EXPECT_TRUE(EosRemoveDirTree(WP("tree").c_str()));
    EXPECT_EQ(CurrentDirectory(), cwd);
    // symlink_status does not follow links, so even a dangling link left under this name would
    // count as existing.
    EXPECT_FALSE(fs::exists(fs::symlink_status(P("tree"))));

    // Links were removed as links; what they pointed at is untouched.
    EXPECT_TRUE(fs::exists(P("outside/keep.txt")));
    EXPECT_TRUE(fs::exists(P("outside/keepdir/inner.txt")));
    // The two entries are keep.txt and keepdir.
    EXPECT_EQ(CountEntries(P("outside")), 2u);
}

TEST_F(FileTest, RemoveDirTreeForms)
{
    // A deep tree, a trailing separator and the byte-path form.
    std::string deep = P("deep");
    // Sixty nested folders add 120 characters to the path, with one file at the bottom.
    for (int i = 0; i < 60; ++i)
        deep += "/d";
    fs::create_directories(deep);
    WriteFile(deep + "/leaf.txt", "x");
    EXPECT_TRUE(EosRemoveDirTree(WP("deep/").c_str()));
    EXPECT_FALSE(fs::exists(P("deep")));

    fs::create_directories(P("bytes/x"));
    EXPECT_TRUE(EosRemoveDirTreeA(P("bytes").c_str()));
    EXPECT_FALSE(fs::exists(P("bytes")));

    // A relative path is resolved against the working directory.
    fs::create_directories(P("rel/inner"));
    const std::string cwd = CurrentDirectory();
    // The results are stored and checked only after the old working directory is back, so a failed
    // check cannot leave later tests in this folder.
    ASSERT_EQ(chdir(m_dir.c_str()), 0);
    bool removed = EosRemoveDirTree(L"rel");
    const std::string after = CurrentDirectory();
    ASSERT_EQ(chdir(cwd.c_str()), 0);
    EXPECT_TRUE(removed);
    // getcwd reports the path with links resolved, so m_dir is resolved in the same way before the
    // two are compared.
    EXPECT_EQ(after, fs::canonical(m_dir).string());
    EXPECT_FALSE(fs::exists(P("rel")));
}

TEST_F(FileTest, RemoveDirTreeRefusesWhatIsNotADirectory)
{
    fs::create_directories(P("target"));
    WriteFile(P("target/inner.txt"), "inner");
    fs::create_directory_symlink(P("target"), P("link"));
    WriteFile(P("plain.txt"), "plain");

    // A link to a directory is not entered, with or without a trailing "/".
    EXPECT_FALSE(EosRemoveDirTree(WP("link").c_str()));
    // A trailing "/" normally makes the system look through a link to its target, so this form
    // needs a check of its own.
    EXPECT_FALSE(EosRemoveDirTree(WP("link/").c_str()));
    EXPECT_TRUE(IsLink(P("link")));
    EXPECT_TRUE(fs::exists(P("target/inner.txt")));

    EXPECT_FALSE(EosRemoveDirTree(WP("plain.txt").c_str()));
    EXPECT_TRUE(fs::exists(P("plain.txt")));
    EXPECT_FALSE(EosRemoveDirTree(WP("missing").c_str()));
}

// ---------------------------------------------------------------------------
// Temporary names, folders and files

TEST(FileTempName, FormatAndCounter)
{
    wchar_t buf[128];

    // The clock may tick during the call, so the seconds in the name are checked against a reading
    // from each side of it.
    const long before = static_cast<long>(time(nullptr));
    int len = EosMakeTempFileName(128, buf, L"/tmp", L"~x");
    const long after = static_cast<long>(time(nullptr));
    ASSERT_GT(len, 0);
    // The returned length leaves out the terminator.
    EXPECT_EQ(static_cast<size_t>(len), wcslen(buf));
    long seconds1 = 0, counter1 = 0;
    ASSERT_TRUE(SplitTempName(N(buf), "/tmp/~x", &seconds1, &counter1)) << N(buf);
    EXPECT_GE(seconds1, before);
    EXPECT_LE(seconds1, after);

    // A directory ending with "/" gets no second one; the counter moves on.
    EosMakeTempFileName(128, buf, L"/tmp/", L"~x");
    long seconds2 = 0, counter2 = 0;
    ASSERT_TRUE(SplitTempName(N(buf), "/tmp/~x", &seconds2, &counter2)) << N(buf);
    // Exactly one step is expected, so no other name may be made between the two calls. A first
    // name ending in "-4" is followed by one ending in "-5".
    EXPECT_EQ(counter2, counter1 + 1);

    // A small buffer cuts the name instead of refusing it. Size 8 holds 7 characters and the
    // terminator, which is just "/tmp/~x" without its numbers; size 2 holds only "/".
    EXPECT_EQ(EosMakeTempFileName(8, buf, L"/tmp", L"~x"), 7);
    EXPECT_STREQ(buf, L"/tmp/~x");
    EXPECT_EQ(EosMakeTempFileName(2, buf, L"/tmp", L"~x"), 1);
    EXPECT_STREQ(buf, L"/");
    // An empty prefix is accepted, unlike a null one, and a relative folder is used as given.
    EXPECT_GT(EosMakeTempFileName(64, buf, L"dir", L""), 0);
    EXPECT_EQ(N(buf).rfind("dir/", 0), 0u);
}

TEST(FileTempName, RefusedArgumentsWriteNothing)
{
    wchar_t buf[64];
    struct Case {
        int size;
        wchar_t* buffer;
        const wchar_t* dir;
        const wchar_t* prefix;
    };
    // Size 1 is refused although it could hold a terminator. EosGetTempDirectory differs here:
    // with size 1 it writes an empty string.
    const Case cases[] = {
        {1, buf, L"/tmp", L"~x"},     {0, buf, L"/tmp", L"~x"},  {-5, buf, L"/tmp", L"~x"},
        {64, nullptr, L"/tmp", L"~x"}, {64, buf, nullptr, L"~x"}, {64, buf, L"/tmp", nullptr},
        {64, buf, L"", L"~x"},
    };
    for (const Case& c : cases) {
        // The buffer is refilled for each case, so a write by one case cannot be blamed on the
        // next.
        wcscpy(buf, L"untouched");
        EXPECT_EQ(EosMakeTempFileName(c.size, c.buffer, c.dir, c.prefix), 0);
        EXPECT_STREQ(buf, L"untouched");
    }
}

TEST(FileTempName, ThreadsNeverShareAName)
{
    constexpr int kThreads = 8;
    constexpr int kNames = 500;
    // The outer vector has its full size before the threads start, and each thread appends only to
    // its own list, so no lock is needed.
    std::vector<std::vector<std::wstring>> names(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The index is captured by value because the loop changes it while the thread runs.
        threads.emplace_back([&names, t] {
            wchar_t buf[128];
            for (int i = 0; i < kNames; ++i) {
                EosMakeTempFileName(128, buf, L"/tmp", L"~~XDA");
                names[t].emplace_back(buf);
            }
        });
    }
    for (auto& th : threads)
        th.join();
    // The set drops duplicates, so 8 threads with 500 names each must leave 4000. Many names fall
    // within the same second, which leaves the counter to tell them apart.
    std::set<std::wstring> all;
    for (const auto& list : names)
        all.insert(list.begin(), list.end());
    EXPECT_EQ(all.size(), static_cast<size_t>(kThreads * kNames));
}

// Sets TMPDIR (or removes it for null) for the lifetime of the object and
// puts back what was there.
class ScopedTmpDir {
public:
    // Changes the environment of the whole process, so no other thread should read or change it at
    // that moment.
    explicit ScopedTmpDir(const char* value)
    {
        // The text is copied before the change, because setenv may invalidate the pointer that
        // getenv returned.
        if (const char* old = std::getenv("TMPDIR"))
            m_old = old;
        // Tells an unset variable from an empty one. Both leave m_old empty, but the first is
        // removed again and the second is set to "".
        m_had = std::getenv("TMPDIR") != nullptr;
        if (value)
            setenv("TMPDIR", value, 1);
        else
            unsetenv("TMPDIR");
    }
    ~ScopedTmpDir()
    {
        if (m_had)
            setenv("TMPDIR", m_old.c_str(), 1);
        else
            unsetenv("TMPDIR");
    }
    // A copy would restore the variable a second time, possibly after another object had changed
    // it.
    ScopedTmpDir(const ScopedTmpDir&) = delete;
    ScopedTmpDir& operator=(const ScopedTmpDir&) = delete;

private:
    std::string m_old;
    bool m_had = false;
};

TEST(FileTempName, TempDirectoryIsCutToTheBuffer)
{
    // With the variable removed, the result is /tmp wherever the tests run.
    ScopedTmpDir unset(nullptr);
    struct Case {
        int size;
        int length;
        const wchar_t* text;
    };
    // The result is the length written, not the length needed: size 3 gives "/t" and 2. Size 5 is
    // the smallest that holds "/tmp" and its terminator.
    const Case cases[] = {{1, 0, L""}, {3, 2, L"/t"}, {5, 4, L"/tmp"}, {64, 4, L"/tmp"}};
    wchar_t buf[64];
    for (const Case& c : cases) {
        wcscpy(buf, L"untouched");
        EXPECT_EQ(EosGetTempDirectory(c.size, buf), c.length) << c.size;
        EXPECT_STREQ(buf, c.text);
    }
    wcscpy(buf, L"untouched");
    // Size 0 has no room even for a terminator, so the buffer is left as it was.
    EXPECT_EQ(EosGetTempDirectory(0, buf), 0);
    EXPECT_STREQ(buf, L"untouched");
    EXPECT_EQ(EosGetTempDirectory(64, nullptr), 0);
}

// TMPDIR names the temporary directory when it is an absolute path to a
// directory; anything else falls back to /tmp, so work folders can still be
// made.
TEST_F(FileTest, TempDirectoryFollowsTmpDir)
{
    ASSERT_EQ(mkdir(P("chosen").c_str(), 0700), 0);
    std::ofstream(P("plain")) << "x";
    struct Case {
        std::string tmpdir;
        std::string expected;
    };
    // Trailing slashes are dropped, so "chosen//" gives "chosen", but a path that is only "/"
    // stays "/" and does not become empty. A path to a plain file falls back like a missing one.
    const Case cases[] = {
        {P("chosen"), P("chosen")},
        {P("chosen") + "//", P("chosen")},
        {"", "/tmp"},
        {"relative/dir", "/tmp"},
        {P("missing"), "/tmp"},
        {P("plain"), "/tmp"},
        {"/", "/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tmpdir);
        // Lives for one round, so each case starts from the value the variable had before the
        // loop.
        ScopedTmpDir set(c.tmpdir.c_str());
        wchar_t buf[1024];
        const int length = EosGetTempDirectory(1024, buf);
        EXPECT_EQ(N(buf), c.expected);
        EXPECT_EQ(length, static_cast<int>(c.expected.size()));
    }

    // The work folders and files of the engine land there.
    ScopedTmpDir set(P("chosen").c_str());
    wchar_t dir[1024];
    ASSERT_GT(EosGetTempDirectory(1024, dir), 0);
    wchar_t made[1024];
    ASSERT_GT(EosCreatePrivateTempDirectory(1024, made, dir, L"work"), 0);
    // rfind with position 0 can only match at the start, which makes this a prefix test. The
    // folder lies in the fixture's own folder and goes with it.
    EXPECT_EQ(N(made).rfind(P("chosen/work"), 0), 0u) << N(made);
}

TEST_F(FileTest, PrivateTempDirectoryIsOwnerOnly)
{
    wchar_t buf[512];
    const std::wstring stem = W(m_dir) + L"/~DRUX";
    int len = EosCreatePrivateTempDirectory(512, buf, W(m_dir).c_str(), L"~DRUX");
    ASSERT_GT(len, 0);
    const std::wstring first(buf);
    EXPECT_EQ(static_cast<size_t>(len), first.size());
    // The name is the folder, "/", the prefix and six more characters.
    EXPECT_EQ(first.size(), stem.size() + 6);
    EXPECT_EQ(first.compare(0, stem.size(), stem), 0);
    EXPECT_TRUE(fs::is_directory(N(first)));
    EXPECT_EQ(Permissions(N(first)), 0700u);

    // A directory given with a trailing "/" gets no second one.
    ASSERT_GT(EosCreatePrivateTempDirectory(512, buf, (W(m_dir) + L"/").c_str(), L"~DRUX"), 0);
    // The same folder and prefix give a different name on the second call.
    EXPECT_NE(first, buf);
    EXPECT_EQ(std::wstring(buf).compare(0, stem.size(), stem), 0);
    EXPECT_EQ(CountEntries(m_dir), 2u);

    // Refusals create nothing: a name that would not fit, bad arguments.
    const int exact = static_cast<int>(stem.size() + 6);
    // The size must include the terminator. For a stem of 30 characters the name has 36, so a size
    // of 36 is refused and 37 is enough. Unlike EosMakeTempFileName, this function does not cut
    // the name.
    EXPECT_EQ(EosCreatePrivateTempDirectory(exact, buf, W(m_dir).c_str(), L"~DRUX"), 0);
    EXPECT_EQ(EosCreatePrivateTempDirectory(512, buf, L"", L"~DRUX"), 0);
    EXPECT_EQ(EosCreatePrivateTempDirectory(512, buf, nullptr, L"~DRUX"), 0);
    EXPECT_EQ(EosCreatePrivateTempDirectory(512, buf, W(m_dir).c_str(), nullptr), 0);
    EXPECT_EQ(EosCreatePrivateTempDirectory(512, nullptr, W(m_dir).c_str(), L"~DRUX"), 0);
    EXPECT_EQ(EosCreatePrivateTempDirectory(512, buf, WP("missing").c_str(), L"~DRUX"), 0);
    EXPECT_EQ(CountEntries(m_dir), 2u);

    // The name just fits with one more character of room.
    EXPECT_EQ(EosCreatePrivateTempDirectory(exact + 1, buf, W(m_dir).c_str(), L"~DRUX"), exact);
}

// The names in the folder.
std::set<std::string> Entries(const std::string& dir)
{
    // Bare names in a set have a fixed order, so two listings can be compared whatever order the
    // system returns them in.
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.insert(entry.path().filename().string());
    return names;
}

// Work files and folders marked in use: a look for stale ones removes what a
// process that ended left (marked or not), and leaves what a living process
// marks, other names, links, and entries of the other kind.
TEST_F(FileTest, StaleTemporariesAreThoseNoLivingProcessMarks)
{
    const std::wstring dir = W(m_dir);
    // Marked entries of a process that goes on, then of one that ends.
    auto make = [&] {
        wchar_t buf[512];
        int fileMark = -1, folderMark = -1;
        FILE* f = EosCreateTempFile(512, buf, dir.c_str(), L"~~XDA", &fileMark);
        if (!f)
            return false;
        // Closing the stream does not end the mark, which has a handle of its own.
        std::fclose(f);
        return fileMark >= 0 && EosCreatePrivateTempDirectory(512, buf, dir.c_str(), L"~DRUX", &folderMark) > 0 &&
               folderMark >= 0;
    };
    // Held by pointer so that the test can end this child midway with reset().
    auto living = std::make_unique<HoldingChild>(make);
    ASSERT_TRUE(living->Holding());
    // The child's buffer is out of the parent's reach, so its two names are taken from the folder,
    // before anything else is created there.
    const std::set<std::string> kept = Entries(m_dir);
    ASSERT_EQ(kept.size(), 2u);
    {
        // Leaving this block ends the child. Its marks end with it, but its file and folder stay
        // behind.
        HoldingChild ended(make);
        ASSERT_TRUE(ended.Holding());
    }
    // An unmarked one left by this process, other names and a link.
    wchar_t buf[512];
    FILE* unmarked = EosCreateTempFile(512, buf, dir.c_str(), L"~~XDA");
    ASSERT_NE(unmarked, nullptr);
    std::fclose(unmarked);
    // Each of these fails one condition: "~~XDbook" and "book.drux" lack the prefix, "~~XDAlink"
    // is a link, "~~XDAfolder" is a folder where files are asked for, and "~DRUXfile" is a file
    // where folders are asked for.
    std::ofstream(P("book.drux")) << "x";
    std::ofstream(P("~~XDbook")) << "x";
    fs::create_symlink(P("book.drux"), P("~~XDAlink"));
    fs::create_directory(P("~~XDAfolder"));
    std::ofstream(P("~DRUXfile")) << "x";
    // This process's own marks count as a living process's.
    int ownMark = -1;
    FILE* own = EosCreateTempFile(512, buf, dir.c_str(), L"~~XDA", &ownMark);
    ASSERT_NE(own, nullptr);
    std::fclose(own);
    const std::string ownName = fs::path(N(buf)).filename().string();

    // The last argument picks the kind, false for files and true for folders. The two files are
    // the one of the ended child and the unmarked one; the one folder is the ended child's.
    EXPECT_EQ(EosRemoveStaleTemporaries(dir.c_str(), L"~~XDA", false), 2);
    EXPECT_EQ(EosRemoveStaleTemporaries(dir.c_str(), L"~DRUX", true), 1);
    std::set<std::string> expected = kept;
    expected.insert({"book.drux", "~~XDbook", "~~XDAlink", "~~XDAfolder", "~DRUXfile", ownName});
    EXPECT_EQ(Entries(m_dir), expected);
    // A look again removes nothing; once the marks end, their entries go.
    EXPECT_EQ(EosRemoveStaleTemporaries(dir.c_str(), L"~~XDA", false), 0);
    // After this release and the end of the living child, two files are free to go, this process's
    // own and the child's, and then the child's folder.
    EosReleaseInUse(ownMark);
    living.reset();
    EXPECT_EQ(EosRemoveStaleTemporaries(dir.c_str(), L"~~XDA", false), 2);
    EXPECT_EQ(EosRemoveStaleTemporaries(dir.c_str(), L"~DRUX", true), 1);
    EXPECT_EQ(Entries(m_dir), (std::set<std::string>{"book.drux", "~~XDbook", "~~XDAlink", "~~XDAfolder", "~DRUXfile"}));
    // A missing folder simply gives a count of 0.
    EXPECT_EQ(EosRemoveStaleTemporaries(WP("missing").c_str(), L"~~XDA", false), 0);
}

TEST_F(FileTest, TempFileIsNewAndOwnerOnly)
{
    wchar_t buf[512];
    const std::wstring stem = W(m_dir) + L"/~~SXC";
    FILE* f = EosCreateTempFile(512, buf, W(m_dir).c_str(), L"~~SXC");
    ASSERT_NE(f, nullptr);
    const std::wstring name(buf);
    EXPECT_EQ(name.size(), stem.size() + 6);
    EXPECT_EQ(name.compare(0, stem.size(), stem), 0);
    // Group and others get no access from the moment the test can see the file.
    EXPECT_EQ(Permissions(N(name)), 0600u);
    fputs("work", f);
    // The one stream both writes and reads, so it needs repositioning in between.
    rewind(f);
    EXPECT_EQ(ReadAll(f), "work");
    fclose(f);
    EXPECT_EQ(EosGetFileSize(name.c_str()), 4);

    const int exact = static_cast<int>(stem.size() + 6);
    // A size equal to the name's length leaves no room for the terminator, so no file is made.
    EXPECT_EQ(EosCreateTempFile(exact, buf, W(m_dir).c_str(), L"~~SXC"), nullptr);
    EXPECT_EQ(EosCreateTempFile(512, buf, L"", L"~~SXC"), nullptr);
    EXPECT_EQ(EosCreateTempFile(512, buf, WP("missing").c_str(), L"~~SXC"), nullptr);
    // Only the first file is there; the refused calls left nothing behind.
    EXPECT_EQ(CountEntries(m_dir), 1u);
}

TEST_F(FileTest, ConcurrentTempFilesInOneFolderNeverShareAName)
{
    constexpr int kThreads = 8;
    constexpr int kFiles = 40;
    const std::wstring dir = W(m_dir);
    std::mutex mutex;
    std::set<std::wstring> names;
    int failures = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            wchar_t buf[512];
            for (int i = 0; i < kFiles; ++i) {
                // The file is created before the lock is taken, so the threads really compete for
                // names. The mutex guards only the set and the failure count.
                FILE* f = EosCreateTempFile(512, buf, dir.c_str(), L"~~XDA");
                std::lock_guard<std::mutex> lock(mutex);
                if (!f) {
                    ++failures;
                    continue;
                }
                names.insert(buf);
                fclose(f);
            }
        });
    }
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(names.size(), static_cast<size_t>(kThreads * kFiles));
    // The folder must hold 320 files as well, 8 times 40. A name handed out twice would leave the
    // set smaller.
    EXPECT_EQ(CountEntries(m_dir), static_cast<size_t>(kThreads * kFiles));
}

// ---------------------------------------------------------------------------
// Paths

TEST(FilePath, GetFileExtension)
{
    struct Case {
        const wchar_t* path;
        const wchar_t* expected;
    };
    // The text after the last dot of the whole path is taken, even if a separator follows it:
    // "/a.b/c" gives "b/c". Without a dot the output is not touched, while a final dot sets it to
    // an empty string.
    const Case cases[] = {
        {L"/a.b/c", L"b/c"},
        {L"/a/c", L"unchanged"},
        {L"", L"unchanged"},
        {L"book.drux", L"drux"},
        {L"x.tar.gz", L"gz"},
        {L"dir\\name.TXT", L"TXT"},
        {L"trailing.", L""},
    };
    for (const Case& c : cases) {
        CUnicodeString out(L"unchanged");
        GetFileExtension(CUnicodeString(c.path), out);
        EXPECT_STREQ(out.GetBuffer(), c.expected) << c.path;
    }
}

TEST(FilePath, GetFileDirectory)
{
    struct Case {
        const wchar_t* path;
        const wchar_t* expected;
    };
    // Both "/" and "\" end a folder, and the last one is kept without being converted. A name with
    // no separator gives "/", but an empty path leaves the output alone.
    const Case cases[] = {
        {L"C:\\dir\\file.txt", L"C:\\dir\\"},
        {L"file.txt", L"/"},
        {L"/a/b/c.txt", L"/a/b/"},
        {L"/a\\b/c", L"/a\\b/"},
        {L"/a/b/", L"/a/b/"},
        {L"/", L"/"},
        {L"", L"unchanged"},
    };
    for (const Case& c : cases) {
        CUnicodeString out(L"unchanged");
        GetFileDirectory(CUnicodeString(c.path), out);
        EXPECT_STREQ(out.GetBuffer(), c.expected) << c.path;
    }
}

TEST(FilePath, ReplaceFileDirectory)
{
    struct Case {
        const wchar_t* path;
        const wchar_t* dir;
        const wchar_t* expected;
    };
    // The file name is what follows the last separator, and it is joined to the new folder with
    // one "/". An empty folder returns the path unchanged; a path that ends in a separator has an
    // empty name and gives "/new/".
    const Case cases[] = {
        {L"/old/name.txt", L"/new", L"/new/name.txt"},
        {L"/old/name.txt", L"/new/", L"/new/name.txt"},
        {L"C:\\old\\name.txt", L"/new", L"/new/name.txt"},
        {L"/old/name.txt", L"", L"/old/name.txt"},
        // A path without a separator is all file name.
        {L"name.txt", L"/new", L"/new/name.txt"},
        {L"/old/dir/", L"/new", L"/new/"},
        {L"", L"/new", L"/new/"},
    };
    for (const Case& c : cases) {
        CUnicodeString result = ReplaceFileDirectory(CUnicodeString(c.path), CUnicodeString(c.dir));
        EXPECT_STREQ(result.GetBuffer(), c.expected) << c.path << " in " << c.dir;
    }
}

TEST(FilePath, MakeAbsolutePath)
{
    struct Case {
        const wchar_t* base;
        const wchar_t* path;
        const wchar_t* expected;
        bool ok;
    };
    // For "/a/b" and "c/../d" the segments are a, b, c; ".." drops c and d is added, giving
    // "/a/b/d". A ".." at the root drops nothing and makes the result false, but the path is still
    // completed: "/a" with "../../z" gives "/z". A path that is empty or ends in "/", "." or ".."
    // gives a result ending in "/".
    const Case cases[] = {
        {L"/a/b", L"c/../d", L"/a/b/d", true},
        {L"", L"/x/./y/", L"/x/y/", true},
        {L"", L"a/..", L"/", true},
        {L"/a", L"", L"/a/", true},
        {L"", L"../z", L"/z", false},
        {L"", L"a\\b/c", L"/a/b/c", true},
        {L"/a/b", L"/x", L"/x", true},        // an absolute path ignores the base
        {L"/a/b", L"\\x\\y", L"/x/y", true},
        {L"a//b/", L"c", L"/a/b/c", true},     // empty base segments dropped
        {L"/a", L"../../z", L"/z", false},
        {L"/a/b", L".", L"/a/b/", true},
        {L"/a/b", L"..", L"/a/", true},
        {L"/a/b", L"c/./d/.", L"/a/b/c/d/", true},
        {L"", L"a//b", L"/a/b", true},
        {L"", L"/", L"/", true},
        {L"", L"///", L"/", true},
        {L"", L"", L"/", true},
        {L"/a/../..", L"c", L"/c", false},     // the base's ".." count too
    };
    for (const Case& c : cases) {
        CUnicodeString path(c.path);
        // The path is both input and output, so it is checked even when the call returns false.
        bool ok = MakeAbsolutePath(path, CUnicodeString(c.base));
        EXPECT_STREQ(path.GetBuffer(), c.expected) << "base " << c.base << " path " << c.path;
        EXPECT_EQ(ok, c.ok) << "base " << c.base << " path " << c.path;
    }
}

// ---------------------------------------------------------------------------
// File-info records

EosFileInfo MakeInfo(const wchar_t* extension, const std::string& bytes)
{
    // Zeroed first, so a record made without bytes has a null pointer and a length of 0. The
    // extension must fit in 32 characters with its terminator.
    EosFileInfo info{};
    wcscpy(info.extension, extension);
    if (!bytes.empty()) {
        info.length = static_cast<int64_t>(bytes.size());
        // The caller owns this array and must free it with delete[].
        info.data = new uint8_t[bytes.size()];
        std::memcpy(info.data, bytes.data(), bytes.size());
    }
    return info;
}

std::string InfoBytes(const EosFileInfo& info)
{
    // A null pointer gives an empty string, whatever the length says.
    return info.data ? std::string(reinterpret_cast<const char*>(info.data),
                                   static_cast<size_t>(info.length))
                     : std::string();
}

TEST(FileInfoRecord, CopyKeyedBufferReplacesTheTarget)
{
    // The hex escape ends before "P", which is not a hex digit, so the first byte is 0x89.
    EosFileInfo source = MakeInfo(L"png", "\x89PNG-bytes");
    EosFileInfo target = MakeInfo(L"old", "previous content");

    EXPECT_EQ(CopyKeyedBuffer(&source, &target), 0);
    EXPECT_STREQ(target.extension, L"png");
    EXPECT_EQ(InfoBytes(target), "\x89PNG-bytes");
    EXPECT_NE(target.data, source.data);  // a copy, not shared

    // A source without bytes (or with a length of 0) clears the target's.
    EosFileInfo noBytes = MakeInfo(L"txt", "");
    EXPECT_EQ(CopyKeyedBuffer(&noBytes, &target), 0);
    EXPECT_EQ(target.data, nullptr);
    EXPECT_EQ(target.length, 0);
    EXPECT_STREQ(target.extension, L"txt");

    EosFileInfo zeroLength = MakeInfo(L"bin", "abc");
    // The bytes are still there, so this shows that a length of 0 alone is enough to clear the
    // target.
    zeroLength.length = 0;
    EXPECT_EQ(CopyKeyedBuffer(&zeroLength, &target), 0);
    EXPECT_EQ(target.data, nullptr);
    zeroLength.length = 3;

    // Copying a record onto itself keeps its content.
    EXPECT_EQ(CopyKeyedBuffer(&source, &source), 0);
    EXPECT_EQ(InfoBytes(source), "\x89PNG-bytes");
    EXPECT_STREQ(source.extension, L"png");

    // A source text that fills all 32 characters is cut and terminated.
    for (wchar_t& ch : source.extension)
        ch = L'e';
    EXPECT_EQ(CopyKeyedBuffer(&source, &target), 0);
    EXPECT_EQ(wcslen(target.extension), 31u);

    EXPECT_NE(CopyKeyedBuffer(nullptr, &target), 0);
    EXPECT_NE(CopyKeyedBuffer(&source, nullptr), 0);

    // Source and target hold separate arrays, so each is freed once. The record without bytes has
    // nothing to free.
    delete[] source.data;
    delete[] target.data;
    delete[] zeroLength.data;
}

// ---------------------------------------------------------------------------
// Standard JPEG Huffman tables

// The canonical code of a symbol in a table (16 counts then the values), as
// a string of bits; empty when the symbol is absent.
std::string CanonicalCode(const uint8_t* table, uint8_t symbol)
{
    // Codes of one length are consecutive, and moving to the next length doubles the code. In the
    // luma DC table the only 2-bit code is 00; the code then becomes 1 and is doubled to 2, so the
    // first 3-bit code is 010. k runs on through the values across all lengths.
    unsigned code = 0;
    int k = 0;
    for (int len = 1; len <= 16; ++len) {
        for (int i = 0; i < table[len - 1]; ++i, ++k, ++code) {
            if (table[16 + k] == symbol) {
                std::string bits;
                // Written from the highest bit down over the full length, so leading zeros are
                // kept.
                for (int b = len - 1; b >= 0; --b)
                    bits += (code >> b) & 1 ? '1' : '0';
                return bits;
            }
        }
        code <<= 1;
    }
    return std::string();
}

TEST(FileHuffman, SelectorsAndSums)
{
    const EosHuffmanTables& t = kEosStandardHuffmanTables;
    // The selector follows the JPEG table header: the low four bits choose luma (0) or chroma (1),
    // and adding 16 chooses AC instead of DC.
    EXPECT_EQ(GetStandardHuffmanTable(&t, 0), t.lumaDC);
    EXPECT_EQ(GetStandardHuffmanTable(&t, 16), t.lumaAC);
    EXPECT_EQ(GetStandardHuffmanTable(&t, 1), t.chromaDC);
    EXPECT_EQ(GetStandardHuffmanTable(&t, 17), t.chromaAC);
    // 0x100 shows that the selector is not cut to a byte, which would turn it into 0 and select a
    // table.
    for (int selector : {2, -1, 15, 18, 32, 0x100})
        EXPECT_EQ(GetStandardHuffmanTable(&t, selector), nullptr) << selector;
    EXPECT_EQ(GetStandardHuffmanTable(nullptr, 0), nullptr);

    // The sum of the 16 counts is the number of values that follow them.
    EXPECT_EQ(SumHuffmanBits(t.lumaDC), 12);
    EXPECT_EQ(SumHuffmanBits(t.lumaAC), 162);
    EXPECT_EQ(SumHuffmanBits(t.chromaDC), 12);
    EXPECT_EQ(SumHuffmanBits(t.chromaAC), 162);
    EXPECT_EQ(SumHuffmanBits(nullptr), 0);
}

TEST(FileHuffman, TablesHoldEverySymbolOnce)
{
    const EosHuffmanTables& t = kEosStandardHuffmanTables;
    std::set<int> dcSymbols;
    for (int v = 0; v <= 11; ++v)
        dcSymbols.insert(v);
    // An AC symbol has the run of zeros in its high four bits and the size in its low four: run 2
    // with size 3 is 0x23. 16 runs times 10 sizes plus these two make 162.
    std::set<int> acSymbols = {0x00, 0xF0};  // end of block, run of sixteen zeros
    for (int run = 0; run < 16; ++run)
        for (int size = 1; size <= 10; ++size)
            acSymbols.insert(run << 4 | size);

    const struct {
        const uint8_t* table;
        const std::set<int>* symbols;
    } cases[] = {{t.lumaDC, &dcSymbols}, {t.chromaDC, &dcSymbols},
                 {t.lumaAC, &acSymbols}, {t.chromaAC, &acSymbols}};
    for (const auto& c : cases) {
        const int n = SumHuffmanBits(c.table);
        // Skips the 16 counts. The multiset keeps repeated symbols, so its size exposes a
        // duplicate that the set comparison alone would hide.
        std::multiset<int> seen(c.table + 16, c.table + 16 + n);
        EXPECT_EQ(seen.size(), c.symbols->size());
        EXPECT_EQ(std::set<int>(seen.begin(), seen.end()), *c.symbols);
        // The code space is not over-subscribed and no code is all ones.
        unsigned long used = 0;
        // A code of length len takes up 2^(16 - len) of the 65536 possible 16-bit patterns, 16384
        // for a 2-bit code. A sum strictly below 65536 leaves the all-ones pattern free.
        for (int len = 1; len <= 16; ++len)
            used += static_cast<unsigned long>(c.table[len - 1]) << (16 - len);
        EXPECT_LT(used, 1ul << 16);
    }
}

TEST(FileHuffman, KnownCodeWords)
{
    const EosHuffmanTables& t = kEosStandardHuffmanTables;
    struct Case {
        const uint8_t* table;
        uint8_t symbol;
        const char* code;
    };
    // The luma AC codes 1010, 1011 and 1100 are neighbours of one length, so they also check the
    // order of the values and not just the counts.
    const Case cases[] = {
        {t.lumaDC, 0, "00"},        {t.lumaDC, 1, "010"},         {t.lumaDC, 6, "1110"},
        {t.lumaDC, 11, "111111110"}, {t.chromaDC, 0, "00"},        {t.chromaDC, 3, "110"},
        {t.chromaDC, 11, "11111111110"},
        {t.lumaAC, 0x01, "00"},     {t.lumaAC, 0x00, "1010"},     {t.lumaAC, 0x04, "1011"},
        {t.lumaAC, 0x11, "1100"},   {t.lumaAC, 0xF0, "11111111001"},
        {t.chromaAC, 0x00, "00"},   {t.chromaAC, 0x01, "01"},     {t.chromaAC, 0x02, "100"},
        {t.chromaAC, 0xF0, "1111111010"},
    };
    // The cast to int makes a failure print the symbol as a hex number; a uint8_t would be printed
    // as a character.
    for (const Case& c : cases)
        EXPECT_EQ(CanonicalCode(c.table, c.symbol), c.code) << std::hex << int(c.symbol);
}

}  // namespace
