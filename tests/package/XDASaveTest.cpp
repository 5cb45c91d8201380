// Saving: incremental saves that append one block, merges of the two newest
// blocks, full rewrites written beside the book and renamed over it, saves
// into other files, memory and caller streams.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <map>

#include "foundation/EosMemoryStream.h"
#include "XDATestSupport.h"

namespace xdatest {
namespace {

// Repeatable content that hardly compresses. The same size and seed give the same bytes, so the
// tests call it again for the expected value instead of keeping a copy.
std::string Noise(size_t size, uint32_t seed)
{
    std::string bytes(size, '\0');
    for (char& b : bytes) {
        seed = seed * 1664525u + 1013904223u;
        b = static_cast<char>(seed >> 24);
    }
    return bytes;
}

class XDASave : public ::testing::Test {
protected:
    // Only the path is set here. The container starts with no package, and a test either calls
    // Book or creates its own.
    void SetUp() override { path = dir.WFile("book.xda"); }

    // A saved book with a few entries, open for writing.
    void Book()
    {
        ASSERT_EQ(0, c->Create(path.c_str(), 0, 0, 4, 0));
        ASSERT_EQ(0, AddText(c.get(), L"/base", "B"));
        ASSERT_EQ(0, AddText(c.get(), L"/gone", "G0"));
        ASSERT_EQ(0, AddText(c.get(), L"/rep", "R0"));
        ASSERT_EQ(0, AddText(c.get(), L"/x", "X0"));
        ASSERT_EQ(0, c->Save(0, 0));
        // Reopened for writing, so the tests start from one saved block and no pending change, as
        // after opening any existing book.
        ASSERT_EQ(0, c->OpenFile(path.c_str(), false));
    }

    // Reads from disk and not through the container, so a comparison shows what was really
    // written.
    Bytes File() { return ReadFileBytes(Narrow(path)); }

    // Must stay before the container, which is made from it and is destroyed before it.
    TempDir dir;
    ContainerPtr c = MakeContainer(dir);
    std::wstring path;
};

TEST_F(XDASave, NothingModifiedWritesNothing)
{
    Book();
    const Bytes before = File();
    EXPECT_FALSE(c->IsModified());
    // Neither an incremental save nor a merge may add an empty block or touch the file when
    // nothing is pending; both still report success.
    EXPECT_EQ(0, c->Save(1, 0));
    EXPECT_EQ(0, c->Save(1, 1));
    EXPECT_EQ(before, File());
    EXPECT_EQ(1, c->GetBlockCount());
}

TEST_F(XDASave, AnIncrementalSaveAppendsOneBlock)
{
    Book();
    const Bytes before = File();
    const PackageView old = ViewPackage(before);
    ASSERT_EQ(0, c->ReplaceEntryFromBuffer(L"/rep", "R1", 2, nullptr, 0, false));
    ASSERT_EQ(0, c->Save(1, 0));
    const Bytes after = File();
    const PackageView now = ViewPackage(after);
    ASSERT_EQ(2u, now.count);
    ASSERT_EQ(2u, now.blocks.size());
    EXPECT_EQ(old.first, now.first);
    EXPECT_EQ(before.size(), now.blocks[1]);  // the block starts where the old package ended
    // Only the count and the old block's next field changed in the old bytes.
    Bytes prefix(after.begin(), after.begin() + static_cast<long>(before.size()));
    // The link to the following block lies 12 bytes into a block and is 4 bytes wide here, as the
    // package was created with width 4.
    const size_t next = static_cast<size_t>(old.first) + 8 + 4;
    // Has to be checked before the loop below, which puts the old link back into the copy.
    EXPECT_EQ(now.blocks[1], LE(prefix, next, 4));
    // Undoes the two expected changes, the count at bytes 16 to 19 and the link. If the rest then
    // equals the old file, no other old byte was written.
    for (size_t i = 0; i < 4; ++i) {
        prefix[16 + i] = before[16 + i];
        prefix[next + i] = before[next + i];
    }
    EXPECT_EQ(before, prefix);
    EXPECT_EQ("R1", ReadAll(c.get(), L"/rep").text);
    EXPECT_EQ("R0", ReadAll(c.get(), L"/rep", 1).text);
}

TEST_F(XDASave, AMergeLeavesOneBlockForTheTwoNewest)
{
    Book();
    // The second block gets one change of each sort: a piece, a new entry, a replacement and a
    // removal. The next round changes the same four names again, so that the merge has to combine
    // each pair.
    ASSERT_EQ(0, c->AppendEntryFromBuffer(L"/base", "+1", 2, nullptr, 0));
    ASSERT_EQ(0, AddText(c.get(), L"/new1", "N1"));
    ASSERT_EQ(0, c->ReplaceEntryFromBuffer(L"/rep", "R1", 2, nullptr, 0, false));
    ASSERT_EQ(0, c->RemoveEntry(L"/x"));
    ASSERT_EQ(0, c->Save(1, 0));
    ASSERT_EQ(2, c->GetBlockCount());

    ASSERT_EQ(0, c->AppendEntryFromBuffer(L"/base", "+2", 2, nullptr, 0));
    ASSERT_EQ(0, c->RemoveEntry(L"/new1"));
    ASSERT_EQ(0, c->ReplaceEntryFromBuffer(L"/rep", "R2", 2, nullptr, 0, false));
    ASSERT_EQ(0, AddText(c.get(), L"/x", "X2"));
    const size_t before = File().size();
    // The pending changes are joined with block 2 and not added as block 3, so the count stays at
    // 2. The first block is left out of the merge and still supplies /gone.
    ASSERT_EQ(0, c->Save(1, 1));
    EXPECT_EQ(2, c->GetBlockCount());
    EXPECT_GE(File().size(), before);

    const PackageView view = ViewPackage(File());
    ASSERT_EQ(2u, view.count);
    std::vector<std::pair<std::string, int>> merged;
    // Blocks are counted from 0 in the view, so 1 is the merged one.
    for (const TableRecord& r : view.records)
        if (r.block == 1)
            merged.emplace_back(r.name, r.kind);
    // Both appended pieces stay; an entry added and removed leaves nothing; a
    // second replacement keeps the newest; an add after a removal stays one.
    const std::vector<std::pair<std::string, int>> expected = {
        {"/base", 2}, {"/base", 2}, {"/rep", 3}, {"/x", 1}};
    // The kinds are 1 for an added entry, 2 for an appended piece and 3 for a replacement. /x was
    // removed in block 2 and added again afterwards, which leaves a plain add with "X2".
    EXPECT_EQ(expected, merged);

    for (ContainerPtr* reader : {&c}) {
        EXPECT_EQ("B+1+2", ReadAll(reader->get(), L"/base").text);
        EXPECT_EQ("G0", ReadAll(reader->get(), L"/gone").text);
        EXPECT_EQ("R2", ReadAll(reader->get(), L"/rep").text);
        EXPECT_EQ("X2", ReadAll(reader->get(), L"/x").text);
        EXPECT_EQ(5054, ReadAll(reader->get(), L"/new1").rc);
    }
    // The first container might answer from what it holds in memory. A second one knows just the
    // file and so proves that the merged table on disk is complete.
    ContainerPtr fresh = MakeContainer(dir);
    ASSERT_EQ(0, fresh->OpenFile(path.c_str(), true));
    EXPECT_EQ("B+1+2", ReadAll(fresh.get(), L"/base").text);
    EXPECT_EQ("X2", ReadAll(fresh.get(), L"/x").text);
    EXPECT_EQ(0, fresh->VerifyEntries(true));
}

TEST_F(XDASave, SaveAsCopiesAndAppendsToTheNewFile)
{
    Book();
    const Bytes original = File();
    ASSERT_EQ(0, AddText(c.get(), L"/added", "A"));
    const std::wstring copy = dir.WFile("copy.xda");
    // An incremental save into another file carries over the old block and adds the pending one:
    // one block becomes two, and the original keeps its bytes.
    ASSERT_EQ(0, c->SaveAs(copy.c_str(), 1, 0));
    EXPECT_EQ(original, File());
    const Bytes written = ReadFileBytes(Narrow(copy));
    // The header is the same up to byte 16, where the block count begins.
    EXPECT_EQ(Bytes(written.begin(), written.begin() + 16), Bytes(original.begin(), original.begin() + 16));
    EXPECT_EQ(2u, ViewPackage(written).count);
    // The container now reads from the new file.
    int64_t length = 0;
    ASSERT_EQ(0, c->GetPackageBytes(nullptr, &length));
    EXPECT_EQ(static_cast<int64_t>(written.size()), length);
    // From here on, saves go to the copy: its third block comes from this change, and the first
    // book stays as it was.
    ASSERT_EQ(0, c->ReplaceEntryFromBuffer(L"/added", "A2", 2, nullptr, 0, false));
    ASSERT_EQ(0, c->Save(1, 0));
    EXPECT_EQ(3u, ViewPackage(ReadFileBytes(Narrow(copy))).count);
    EXPECT_EQ(original, File());
}

TEST_F(XDASave, AReadOnlyPackageIsSavedElsewhereOnly)
{
    Book();
    ASSERT_EQ(0, c->OpenFile(path.c_str(), true));
    // Changes are accepted in a read-only package and can be read back. It is the save into the
    // same file that is refused with 5072, incremental or full.
    ASSERT_EQ(0, AddText(c.get(), L"/note", "a reader's note"));
    EXPECT_EQ(5072, c->Save(1, 0));
    EXPECT_EQ(5072, c->Save(0, 0));
    const std::wstring copy = dir.WFile("copy.xda");
    ASSERT_EQ(0, c->SaveAs(copy.c_str(), 0, 0));
    EXPECT_EQ("a reader's note", ReadAll(c.get(), L"/note").text);
    // Opening a revision gives a read-only package as well: the save is refused although nothing
    // has been changed.
    ASSERT_EQ(0, c->OpenFileRevision(path.c_str(), 1));
    EXPECT_EQ(5072, c->Save(0, 0));
}

TEST_F(XDASave, RemovingEverythingWritesAnEmptyPackage)
{
    Book();
    for (const wchar_t* name : {L"/base", L"/gone", L"/rep", L"/x"})
        ASSERT_EQ(0, c->RemoveEntry(name));
    ASSERT_EQ(0, c->Save(0, 0));
    const Bytes bytes = File();
    // What remains is the bare header, with a block count of zero and zero in its last four bytes,
    // 22 to 25. Such a file must open again and list no names.
    ASSERT_EQ(26u, bytes.size());
    EXPECT_EQ(0u, LE(bytes, 16, 4));
    EXPECT_EQ(0u, LE(bytes, 22, 4));
    EXPECT_EQ(0, c->GetBlockCount());
    ASSERT_EQ(0, c->OpenFile(path.c_str(), true));
    std::vector<CUnicodeString> names;
    EXPECT_EQ(0, c->ListEntries(L"/", names));
    EXPECT_TRUE(names.empty());
}

TEST_F(XDASave, AFullRewriteReplacesTheBookBesideIt)
{
    Book();
    const std::string narrow = Narrow(path);
    // The rewritten book is a new file and would get its own default permissions. A chosen mode
    // shows that those of the old file are carried over.
    ASSERT_EQ(0, chmod(narrow.c_str(), 0640));
    struct stat before;
    ASSERT_EQ(0, stat(narrow.c_str(), &before));
    ASSERT_EQ(0, c->ReplaceEntryFromBuffer(L"/rep", "R1", 2, nullptr, 0, false));
    ASSERT_EQ(0, c->Save(0, 0));
    struct stat after;
    ASSERT_EQ(0, stat(narrow.c_str(), &after));
    EXPECT_NE(before.st_ino, after.st_ino);  // a new file took the old one's place
    EXPECT_EQ(0640u, after.st_mode & 0777);
    EXPECT_EQ(1u, ViewPackage(File()).count);
    EXPECT_EQ("R1", ReadAll(c.get(), L"/rep").text);
    // Nothing is left behind in the book's folder.
    EXPECT_EQ(0, system(("test \"$(ls '" + dir.Path() + "' | grep -c XDA)\" = 0").c_str()));
}

// A stored width byte of 0 reads as 4; a full rewrite, in place or into a
// new file, writes the effective width back.
TEST_F(XDASave, AFullRewriteWritesTheWidthByteZeroAsFour)
{
    Book();
    // Lets go of the book before its bytes are changed behind the container's back.
    c.reset();
    Bytes bytes = File();
    ASSERT_EQ(4, bytes[21]);
    bytes[21] = 0;
    WriteFileBytes(Narrow(path), bytes);
    const std::wstring copy = dir.WFile("copy.xda");
    for (const bool inPlace : {true, false}) {
        SCOPED_TRACE(inPlace ? "in place" : "as a copy");
        // The first round has rewritten the book with a 4, so the copy needs the patched bytes put
        // back.
        if (!inPlace)
            WriteFileBytes(Narrow(path), bytes);
        c = MakeContainer(dir);
        ASSERT_EQ(0, c->OpenFile(path.c_str(), false));
        ASSERT_EQ(0, c->ReplaceEntryFromBuffer(L"/rep", "R1", 2, nullptr, 0, false));
        ASSERT_EQ(0, inPlace ? c->Save(0, 0) : c->SaveAs(copy.c_str(), 0, 0));
        const Bytes written = ReadFileBytes(Narrow(inPlace ? path : copy));
        ASSERT_GT(written.size(), 21u);
        EXPECT_EQ(4, written[21]);
        EXPECT_EQ(1u, ViewPackage(written).count);
        EXPECT_EQ("R1", ReadAll(c.get(), L"/rep").text);
        // Ends the round without an open container, so the file can be overwritten at the start of
        // the next one.
        c.reset();
    }
}

TEST_F(XDASave, AFailedRewriteLeavesTheBookIntact)
{
    Book();
    // At 400000 bytes of noise, this entry alone is twice the limit set below, so a rewrite that
    // copies it has to fail part of the way through.
    ASSERT_EQ(0, AddText(c.get(), L"/large", Noise(400000, 7)));
    ASSERT_EQ(0, c->Save(1, 0));
    const Bytes saved = File();
    ASSERT_EQ(0, c->ReplaceEntryFromBuffer(L"/rep", "R1", 2, nullptr, 0, false));

    // No file may grow beyond 200,000 bytes: the rewritten book cannot be
    // written completely.
    struct rlimit old;
    ASSERT_EQ(0, getrlimit(RLIMIT_FSIZE, &old));
    // By default this signal ends the process when a write passes the limit. Ignored, it lets the
    // write fail with an error that the save can report.
    auto* previous = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limited = old;
    // Lowers just the soft limit. The hard limit stays, so the process may raise the soft one
    // again afterwards.
    limited.rlim_cur = 200000;
    ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &limited));
    // The result is only stored here. Limit and signal handler are restored before anything is
    // checked, so that a failing check cannot leave them in force.
    const int rc = c->Save(0, 0);
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);

    EXPECT_NE(0, rc);
    EXPECT_EQ(saved, File());
    // The command counts names with an upper-case XDA in the folder and succeeds when there are
    // none. The book itself ends in lower-case .xda and is not counted.
    EXPECT_EQ(0, system(("test \"$(ls '" + dir.Path() + "' | grep -c XDA)\" = 0").c_str()));
    // The container still reads the book, and the change is still pending.
    EXPECT_EQ(Noise(400000, 7), ReadAll(c.get(), L"/large").text);
    EXPECT_EQ("R1", ReadAll(c.get(), L"/rep").text);
    // With the limit lifted, the same pending change is saved without being made again.
    ASSERT_EQ(0, c->Save(0, 0));
    ContainerPtr fresh = MakeContainer(dir);
    ASSERT_EQ(0, fresh->OpenFile(path.c_str(), true));
    EXPECT_EQ("R1", ReadAll(fresh.get(), L"/rep").text);
    EXPECT_EQ(Noise(400000, 7), ReadAll(fresh.get(), L"/large").text);
}

TEST_F(XDASave, ABookAnotherProcessHoldsIsNotReplaced)
{
    Book();
    const Bytes saved = File();
    ASSERT_EQ(0, c->ReplaceEntryFromBuffer(L"/rep", "R1", 2, nullptr, 0, false));

    // Another process reads the book under a shared lock.
    int ready[2];
    int release[2];
    ASSERT_EQ(0, pipe(ready));
    ASSERT_EQ(0, pipe(release));
    const std::string narrow = Narrow(path);
    // Record locks belong to a process, and a process never conflicts with its own. A second
    // process is therefore needed to hold the book against the container.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const int fd = open(narrow.c_str(), O_RDONLY);
        // Start and length stay zero, which makes the lock cover the whole file.
        struct flock lock = {};
        lock.l_type = F_RDLCK;
        lock.l_whence = SEEK_SET;
        char byte = fd >= 0 && fcntl(fd, F_SETLKW, &lock) == 0 ? 'y' : 'n';
        // Reports whether the lock was obtained, then blocks until the parent writes a byte. The
        // lock is held for that whole time and ends with the process.
        if (write(ready[1], &byte, 1) != 1 || read(release[0], &byte, 1) < 0)
            _exit(2);
        // Leaves without running exit handlers or the destructors of objects inherited from the
        // parent, which still uses them.
        _exit(0);
    }
    char byte = 0;
    // Waits for the child's report, so the saves below cannot run before the lock is in place.
    ASSERT_EQ(1, read(ready[0], &byte, 1));
    ASSERT_EQ('y', byte);
    // Both results are kept and checked after the child has been released and waited for.
    const int rcWhileHeld = c->Save(0, 0);
    const int incrementalWhileHeld = c->Save(1, 0);
    ASSERT_EQ(1, write(release[1], &byte, 1));
    int status = 0;
    waitpid(child, &status, 0);
    for (int fd : {ready[0], ready[1], release[0], release[1]})
        close(fd);

    EXPECT_EQ(5066, rcWhileHeld);
    EXPECT_EQ(5066, incrementalWhileHeld);
    EXPECT_EQ(saved, File());
    EXPECT_EQ(0, system(("test \"$(ls '" + dir.Path() + "' | grep -c XDA)\" = 0").c_str()));
    EXPECT_EQ("R1", ReadAll(c.get(), L"/rep").text);
    EXPECT_EQ("B", ReadAll(c.get(), L"/base").text);
    // Once the child is gone, its lock is gone too, and the change that was refused twice is
    // written.
    ASSERT_EQ(0, c->Save(0, 0));
    EXPECT_EQ(1u, ViewPackage(File()).count);
}

// Another container replaces the book (written beside it and renamed over
// it) while one has it open: the first goes on reading the book it opened,
// even through several entry streams at once, and never writes into the
// file that took its place; the second and every later reader see the new
// book.
TEST_F(XDASave, AnOpenBookIsTheFileItWasOpenedAs)
{
    Book();
    ASSERT_EQ(0, AddText(c.get(), L"/long", Noise(200000, 9), {Code(2), Code(255)}));
    ASSERT_EQ(0, c->Save(1, 0));
    const std::map<std::string, std::string> old = {
        {"/base", "B"}, {"/gone", "G0"}, {"/long", Noise(200000, 9)}, {"/rep", "R0"}, {"/x", "X0"}};
    EXPECT_EQ("B", ReadAll(c.get(), L"/base").text);

    ContainerPtr other = MakeContainer(dir);
    ASSERT_EQ(0, other->OpenFile(path.c_str(), false));
    ASSERT_EQ(0, other->ReplaceEntryFromBuffer(L"/rep", "R1", 2, nullptr, 0, false));
    ASSERT_EQ(0, other->RemoveEntry(L"/gone"));
    ASSERT_EQ(0, AddText(other.get(), L"/new", "N1"));
    // The full rewrite puts a new file under the same name. The first container still holds the
    // old file, which on a POSIX system lives on without a name for as long as it is open.
    ASSERT_EQ(0, other->Save(0, 0));
    const Bytes replaced = File();
    const std::map<std::string, std::string> now = {
        {"/base", "B"}, {"/long", Noise(200000, 9)}, {"/new", "N1"}, {"/rep", "R1"}, {"/x", "X0"}};

    // Every entry of the old book, each through its own open stream.
    std::vector<IEosStream*> streams;
    // All streams are opened before the first is read, so they share the old book at the same
    // time. Both loops walk the same sorted map, which is why streams[i] belongs to the i-th name.
    for (const auto& [name, text] : old) {
        IEosStream* stream = nullptr;
        ASSERT_EQ(0, c->OpenEntryStream(Wide(name).c_str(), &stream, 0, nullptr, false)) << name;
        ASSERT_EQ(kEosOK, stream->Open(kEosModeRead)) << name;
        streams.push_back(stream);
    }
    size_t i = 0;
    for (const auto& [name, text] : old) {
        // One byte more than expected, so that a stream delivering too much is noticed: for "B"
        // there is room for 2, and the count must be 1.
        std::string read(text.size() + 1, '\0');
        int64_t got = 0;
        ASSERT_EQ(kEosOK, streams[i]->Read(&read[0], static_cast<int64_t>(read.size()), &got)) << name;
        read.resize(static_cast<size_t>(got));
        EXPECT_EQ(text, read) << name;
        streams[i++]->Close();
    }
    for (const auto& [name, text] : old)
        EXPECT_EQ(text, ReadAll(c.get(), Wide(name).c_str()).text) << name;
    EXPECT_EQ(0, c->VerifyEntries(true));

    // Its own changes neither go into the book that replaced it nor replace
    // it in turn.
    ASSERT_EQ(0, c->ReplaceEntryFromBuffer(L"/base", "B2", 2, nullptr, 0, false));
    // Refused with 5066, the same answer as for a book locked by another process. An incremental
    // save would append to a foreign file, and a full one would discard the other container's
    // changes.
    EXPECT_EQ(5066, c->Save(1, 0));
    EXPECT_EQ(5066, c->Save(0, 0));
    EXPECT_EQ(replaced, File());
    EXPECT_EQ("G0", ReadAll(c.get(), L"/gone").text);

    ContainerPtr fresh = MakeContainer(dir);
    ASSERT_EQ(0, fresh->OpenFile(path.c_str(), true));
    for (druxns::IEosContainer* reader : {other.get(), fresh.get()}) {
        std::vector<CUnicodeString> names;
        ASSERT_EQ(0, reader->ListEntries(L"/", names));
        std::map<std::string, std::string> contents;
        for (const CUnicodeString& name : names)
            contents[Narrow(name.GetBuffer())] = ReadAll(reader, name.GetBuffer()).text;
        // Comparing whole maps also catches names that should not be there, such as /gone.
        EXPECT_EQ(now, contents);
        EXPECT_EQ(0, reader->VerifyEntries(true));
    }
}

TEST_F(XDASave, PackagesInMemory)
{
    Options options;
    // Without a work folder the package and its changes stay in memory. That is also why the
    // extraction to an unnamed file further down is refused: it has nowhere to put one.
    options.noWorkFolder = true;
    ContainerPtr memory = MakeContainer(dir, options);
    const std::vector<__XDA_ECSITEM> deflate = {Code(2), Code(255)};

    // A new package saved incrementally copies its own records within the
    // one memory stream.
    ASSERT_EQ(0, memory->Create(nullptr, 0, 0, 4, 0));
    ASSERT_EQ(0, AddText(memory.get(), L"/first", Noise(70000, 5)));
    ASSERT_EQ(0, AddText(memory.get(), L"/second", "second", deflate));
    ASSERT_EQ(0, memory->Save(1, 0));
    EXPECT_EQ(Noise(70000, 5), ReadAll(memory.get(), L"/first").text);
    int64_t size = 0;
    // The first call, with a null buffer, asks for the size, and the second fills a buffer of that
    // size.
    ASSERT_EQ(0, memory->GetPackageBytes(nullptr, &size));
    Bytes first(static_cast<size_t>(size));
    ASSERT_EQ(0, memory->GetPackageBytes(first.data(), &size));
    ASSERT_EQ(0, c->OpenBuffer(first.data(), size, 0));
    EXPECT_EQ(Noise(70000, 5), ReadAll(c.get(), L"/first").text);
    EXPECT_EQ("second", ReadAll(c.get(), L"/second").text);
    EXPECT_EQ(0, c->VerifyEntries(true));

    ASSERT_EQ(0, memory->Create(nullptr, 0, 0, 4, 0));
    ASSERT_EQ(0, AddText(memory.get(), L"/a", "alpha", deflate));
    ASSERT_EQ(0, AddText(memory.get(), L"/b", Noise(100000, 3)));
    ASSERT_EQ(0, memory->Save(0, 0));
    // A plain piece on top of a deflated entry: the two parts of "alpha+" are decoded in different
    // ways, first from a pending change and then from a second block.
    ASSERT_EQ(0, memory->AppendEntryFromBuffer(L"/a", "+", 1, nullptr, 0));
    EXPECT_EQ("alpha+", ReadAll(memory.get(), L"/a").text);
    ASSERT_EQ(0, memory->Save(1, 0));
    CUnicodeString none;
    EXPECT_EQ(10052250, memory->ExtractEntry(L"/b", none, 0, nullptr));

    int64_t length = 0;
    ASSERT_EQ(0, memory->GetPackageBytes(nullptr, &length));
    Bytes bytes(static_cast<size_t>(length));
    ASSERT_EQ(0, memory->GetPackageBytes(bytes.data(), &length));
    EXPECT_EQ(2u, ViewPackage(bytes).count);
    ASSERT_EQ(0, c->OpenBuffer(bytes.data(), length, 0));
    EXPECT_EQ("alpha+", ReadAll(c.get(), L"/a").text);
    EXPECT_EQ(Noise(100000, 3), ReadAll(c.get(), L"/b").text);
}

TEST_F(XDASave, ACallersStreamIsRewrittenInPlace)
{
    Book();
    const Bytes original = File();
    CEosDynamicMemoryStream stream;
    ASSERT_EQ(kEosOK, stream.Open(kEosModeWrite));
    ASSERT_EQ(kEosOK, stream.Write(original.data(), static_cast<int64_t>(original.size())));
    // Handed over closed; the container opens it itself.
    stream.Close();
    ASSERT_EQ(0, c->OpenStream(&stream, false));
    ASSERT_EQ(0, c->ReplaceEntryFromBuffer(L"/rep", "R9", 2, nullptr, 0, false));
    // A stream has no name under which a new file could be slipped in, so the full rewrite goes
    // into the stream itself. The save after it appends, which gives the two blocks checked below.
    ASSERT_EQ(0, c->Save(0, 0));
    ASSERT_EQ(0, c->AppendEntryFromBuffer(L"/rep", "+", 1, nullptr, 0));
    ASSERT_EQ(0, c->Save(1, 0));
    ASSERT_EQ(0, c->Close());  // the stream stays the caller's

    ContainerPtr reader = MakeContainer(dir);
    ASSERT_EQ(0, reader->OpenStream(&stream, true));
    EXPECT_EQ("R9+", ReadAll(reader.get(), L"/rep").text);
    EXPECT_EQ(2, reader->GetBlockCount());
    EXPECT_EQ(0, reader->Close());
    // The book on disk merely supplied the bytes for the stream, so none of these saves may reach
    // it.
    EXPECT_EQ(original, File());
}

TEST_F(XDASave, APackageMadeWithoutAPathIsSavedToOne)
{
    ASSERT_EQ(0, c->Create(nullptr, 0, 0, 8, 0));
    ASSERT_EQ(0, AddText(c.get(), L"/a", "alpha"));
    ASSERT_EQ(0, c->Save(1, 0));  // into its work file
    // Nothing is pending at this point, yet the other file must receive the complete package. The
    // width of 8 chosen at creation goes with it, and the later save writes to this path.
    ASSERT_EQ(0, c->SaveAs(path.c_str(), 1, 0));
    const PackageView view = ViewPackage(File());
    EXPECT_EQ(8, view.width);
    ASSERT_EQ(0, c->AppendEntryFromBuffer(L"/a", "+", 1, nullptr, 0));
    ASSERT_EQ(0, c->Save(1, 1));
    ContainerPtr fresh = MakeContainer(dir);
    ASSERT_EQ(0, fresh->OpenFile(path.c_str(), true));
    EXPECT_EQ("alpha+", ReadAll(fresh.get(), L"/a").text);
}

}  // namespace
}  // namespace xdatest
