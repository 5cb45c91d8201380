// File stream and the process's registry of open files.
#include "foundation/EosFileStream.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "foundation/EosFile.h"
#include "foundation/EosMemoryStream.h"
#include "support/BytePatterns.h"
#include "support/TestTempDirectory.h"

#include "HoldingChild.h"
#include "support/WholeFile.h"

namespace {

std::vector<uint8_t> FileStreamPattern(size_t n, unsigned seed = 5)
{
    return testsupport::SteppedBytes(n, 197, 11, seed);
}

// Test paths are ASCII, so narrowing character by character is exact.
std::string NarrowPath(const std::wstring& s)
{
    return std::string(s.begin(), s.end());
}

void WriteFileBytes(const std::wstring& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream(NarrowPath(path), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::vector<uint8_t> ReadFileBytes(const std::wstring& path)
{
    std::ifstream in(NarrowPath(path), std::ios::binary);
    return testsupport::ReadWholeStream<std::vector<uint8_t>>(in);
}

// Descriptors of this process open on the file.
int OpenDescriptors(const std::wstring& path)
{
    char wanted[PATH_MAX];
    if (!realpath(NarrowPath(path).c_str(), wanted))
        return 0;
    int count = 0;
    DIR* dir = opendir("/proc/self/fd");
    if (!dir)
        return -1;
    while (dirent* e = readdir(dir)) {
        std::string link = std::string("/proc/self/fd/") + e->d_name;
        char target[PATH_MAX];
        ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
        if (n > 0) {
            target[n] = 0;
            if (std::strcmp(target, wanted) == 0)
                ++count;
        }
    }
    closedir(dir);
    return count;
}

// Asks another process whether it could take a lock of this type (F_RDLCK
// or F_WRLCK) on the whole file now.
bool OtherProcessCouldLock(const std::wstring& path, short type)
{
    std::string bytes = NarrowPath(path);
    pid_t pid = fork();
    if (pid == 0) {
        int fd = open(bytes.c_str(), O_RDONLY);
        if (fd < 0)
            _exit(2);
        struct flock fl;
        std::memset(&fl, 0, sizeof fl);
        fl.l_type = type;
        fl.l_whence = SEEK_SET;
        if (fcntl(fd, F_GETLK, &fl) != 0)
            _exit(2);
        _exit(fl.l_type == F_UNLCK ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 2);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Another process holding a shared lock on a file until it is destroyed.
class SharedLockHolder : public HoldingChild {
public:
    explicit SharedLockHolder(const std::wstring& path)
        : HoldingChild([bytes = NarrowPath(path)] {
              int fd = open(bytes.c_str(), O_RDONLY);
              struct flock fl;
              std::memset(&fl, 0, sizeof fl);
              fl.l_type = F_RDLCK;
              fl.l_whence = SEEK_SET;
              return fd >= 0 && fcntl(fd, F_SETLK, &fl) == 0;
          })
    {
    }
};

class FileStreamTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = testsupport::MakePrivateTestFolder(L"lectra-fstream-");
        ASSERT_FALSE(m_dir.empty());
    }
    void TearDown() override { EosRemoveDirTree(m_dir.c_str()); }
    std::wstring P(const wchar_t* name) const { return m_dir + L"/" + name; }
    void RunModel(int mode, int steps);

    std::wstring m_dir;
};

std::vector<uint8_t> ReadRest(IEosStream& s, int64_t piece = 4097)
{
    std::vector<uint8_t> out;
    std::vector<uint8_t> chunk(static_cast<size_t>(piece));
    int64_t got = 0;
    while (s.Read(chunk.data(), piece, &got) == 0 && got > 0)
        out.insert(out.end(), chunk.begin(), chunk.begin() + got);
    return out;
}

// ---------------------------------------------------------------------------
// Opening, modes and round trips

TEST_F(FileStreamTest, ConstructorNeedsAPath)
{
    for (const wchar_t* path : {static_cast<const wchar_t*>(nullptr), L""}) {
        try {
            CEosFileStream s(path, 0);
            ADD_FAILURE();
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "CEosFileStream -- Cannot open file!");
        }
    }
    CEosFileStream s(P(L"x").c_str(), 0);
    EXPECT_FALSE(s.IsOpen());
    EXPECT_EQ(s.GetLength(), -1);
    EXPECT_EQ(s.GetAccess(), kEosAccessRead);
    EXPECT_EQ(s.GetKind(), kEosKindFile);
}

TEST_F(FileStreamTest, MissingFileAndCreation)
{
    CEosFileStream s(P(L"missing.bin").c_str(), 0);
    EXPECT_EQ(s.Open(kEosModeRead), kEosCannotOpenFile);
    EXPECT_EQ(s.Open(kEosModeUpdate), kEosCannotOpenFile);
    EXPECT_FALSE(s.IsOpen());
    ASSERT_EQ(s.Open(kEosModeWrite), 0);
    EXPECT_EQ(s.GetLength(), 0);
    EXPECT_EQ(s.Close(), 0);
    EXPECT_EQ(EosGetFileSize(P(L"missing.bin").c_str()), 0);

    CEosFileStream dir(m_dir.c_str(), 0);
    EXPECT_EQ(dir.Open(kEosModeRead), kEosCannotOpenFile) << "a directory is no file";
}

TEST_F(FileStreamTest, SeventyThousandBytesRoundTrip)
{
    const std::wstring path = P(L"big.bin");
    const std::vector<uint8_t> data = FileStreamPattern(70000);
    CEosFileStream s(path.c_str(), 0);
    ASSERT_EQ(s.Open(kEosModeWrite), 0);
    ASSERT_EQ(s.Write(data.data(), int64_t(data.size())), 0);
    EXPECT_EQ(s.GetLength(), 70000);
    ASSERT_EQ(s.Close(), 0);
    EXPECT_EQ(ReadFileBytes(path), data);

    // Back in 1-byte steps.
    ASSERT_EQ(s.Open(kEosModeRead), 0);
    EXPECT_EQ(s.GetLength(), 70000);
    std::vector<uint8_t> back;
    int32_t v = 0;
    while (s.ReadByte(&v) == 0 && v >= 0)
        back.push_back(uint8_t(v));
    EXPECT_EQ(back, data);
    EXPECT_EQ(s.Tell(), 70000);
    EXPECT_TRUE(s.IsEOF());

    // And in pieces that cross the window's edges.
    for (int64_t piece : {int64_t(4097), int64_t(65536), int64_t(70001)}) {
        ASSERT_EQ(s.Rewind(), 0);
        EXPECT_EQ(ReadRest(s, piece), data) << piece;
    }
    EXPECT_EQ(s.Close(), 0);

    // Written byte by byte as well.
    ASSERT_EQ(s.Open(kEosModeUpdateNew), 0);
    for (uint8_t b : data)
        ASSERT_EQ(s.WriteByte(b), 0);
    ASSERT_EQ(s.Close(), 0);
    EXPECT_EQ(ReadFileBytes(path), data);
}

TEST_F(FileStreamTest, AppendKeepsTheOldContentOutOfReach)
{
    const std::wstring path = P(L"append.bin");
    const std::vector<uint8_t> old = FileStreamPattern(100, 1);
    WriteFileBytes(path, old);
    CEosFileStream s(path.c_str(), 0);
    ASSERT_EQ(s.Open(kEosModeAppend), 0);
    EXPECT_EQ(s.GetLength(), 0);
    EXPECT_EQ(s.Tell(), 0);
    EXPECT_EQ(s.GetAccess(), kEosAccessWrite);
    EXPECT_EQ(s.Seek(-1, kEosSeekStart), 12030512);
    const std::vector<uint8_t> tail = FileStreamPattern(10, 2);
    ASSERT_EQ(s.Write(tail.data(), 10), 0);
    EXPECT_EQ(s.GetLength(), 10);
    ASSERT_EQ(s.Close(), 0);
    std::vector<uint8_t> want = old;
    want.insert(want.end(), tail.begin(), tail.end());
    EXPECT_EQ(ReadFileBytes(path), want);
}

TEST_F(FileStreamTest, AppendTruncateAndCutNeverReachTheOldContent)
{
    // Emptying an appending stream starts it again at the file's end; a cut
    // afterwards counts from there.
    const std::wstring path = P(L"append2.bin");
    const std::vector<uint8_t> old = FileStreamPattern(100, 1);
    WriteFileBytes(path, old);
    CEosFileStream s(path.c_str(), 0);
    ASSERT_EQ(s.Open(kEosModeAppend), 0);
    ASSERT_EQ(s.Write("0123456789", 10), 0);
    ASSERT_EQ(s.Flush(), 0);
    ASSERT_EQ(s.Truncate(), 0);
    EXPECT_EQ(s.GetLength(), 0);
    ASSERT_EQ(s.Write("abcd", 4), 0);
    ASSERT_EQ(s.SetLength(2), 0);
    EXPECT_EQ(s.GetLength(), 2);
    ASSERT_EQ(s.Close(), 0);
    std::vector<uint8_t> want = old;
    for (char c : std::string("0123456789ab"))
        want.push_back(uint8_t(c));
    EXPECT_EQ(ReadFileBytes(path), want);
}

TEST_F(FileStreamTest, UpdateOverwritesExactlyTheBytesWritten)
{
    const std::wstring path = P(L"update.bin");
    const std::vector<uint8_t> data = FileStreamPattern(1000);
    WriteFileBytes(path, data);
    CEosFileStream s(path.c_str(), 0);
    ASSERT_EQ(s.Open(kEosModeUpdate), 0);
    EXPECT_EQ(s.GetAccess(), kEosAccessReadWrite);
    ASSERT_EQ(s.Seek(10, kEosSeekStart), 0);
    ASSERT_EQ(s.Write("HELLO", 5), 0);
    // Reading through the same stream sees the change before it is written.
    ASSERT_EQ(s.Seek(8, kEosSeekStart), 0);
    uint8_t out[9];
    int64_t got = 0;
    ASSERT_EQ(s.Read(out, 9, &got), 0);
    ASSERT_EQ(got, 9);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out) + 2, 5), "HELLO");
    ASSERT_EQ(s.Close(), 0);
    std::vector<uint8_t> want = data;
    std::memcpy(want.data() + 10, "HELLO", 5);
    EXPECT_EQ(ReadFileBytes(path), want);
}

TEST_F(FileStreamTest, SetLengthGrowsWithZerosAndCuts)
{
    const std::wstring path = P(L"length.bin");
    const std::vector<uint8_t> data = FileStreamPattern(1000);
    WriteFileBytes(path, data);
    CEosFileStream s(path.c_str(), 0);
    ASSERT_EQ(s.Open(kEosModeUpdate), 0);
    ASSERT_EQ(s.Seek(800, kEosSeekStart), 0);

    EXPECT_EQ(s.SetLength(-1), 0);
    EXPECT_EQ(s.SetLength(1000), 0);
    EXPECT_EQ(s.GetLength(), 1000);

    ASSERT_EQ(s.SetLength(5000), 0);
    EXPECT_EQ(s.GetLength(), 5000);
    EXPECT_EQ(s.Tell(), 800);
    ASSERT_EQ(s.Flush(), 0);
    std::vector<uint8_t> want = data;
    want.resize(5000, 0);
    EXPECT_EQ(ReadFileBytes(path), want);

    ASSERT_EQ(s.SetLength(300), 0);
    EXPECT_EQ(s.GetLength(), 300);
    EXPECT_EQ(s.Tell(), 300);
    EXPECT_EQ(EosGetFileSize(path.c_str()), 300);
    ASSERT_EQ(s.Rewind(), 0);
    EXPECT_EQ(ReadRest(s), std::vector<uint8_t>(data.begin(), data.begin() + 300));

    // Length 0 empties the stream as Truncate does.
    ASSERT_EQ(s.SetLength(0), 0);
    EXPECT_EQ(EosGetFileSize(path.c_str()), 0);
    EXPECT_EQ(s.GetAccess(), kEosAccessReadWrite) << "mode 4 stays mode 4";
    ASSERT_EQ(s.Write("xy", 2), 0);
    ASSERT_EQ(s.Close(), 0);
    EXPECT_EQ(EosGetFileSize(path.c_str()), 2);
}

TEST_F(FileStreamTest, NarrowedAccessStillWritesWhatWasWritten)
{
    const std::wstring path = P(L"narrow.bin");
    WriteFileBytes(path, FileStreamPattern(50));
    CEosFileStream s(path.c_str(), 0);
    ASSERT_EQ(s.Open(kEosModeUpdate), 0);
    ASSERT_EQ(s.Write("abc", 3), 0);
    ASSERT_EQ(s.SetAccess(kEosAccessRead), 0);
    EXPECT_EQ(s.Flush(), kEosNotWritable);
    ASSERT_EQ(s.Close(), 0);
    std::vector<uint8_t> file = ReadFileBytes(path);
    ASSERT_EQ(file.size(), 50u);
    EXPECT_EQ(std::string(file.begin(), file.begin() + 3), "abc");
}

TEST_F(FileStreamTest, ResultCodes)
{
    const std::wstring path = P(L"codes.bin");
    WriteFileBytes(path, FileStreamPattern(20));
    CEosFileStream s(path.c_str(), 0);
    uint8_t out[4];
    int64_t got = 0;
    int32_t v = 0;
    EXPECT_EQ(s.Read(out, 1, &got), kEosNotOpen);
    EXPECT_EQ(s.Write(out, 1), kEosNotOpen);
    EXPECT_EQ(s.Flush(), kEosNotOpen);
    EXPECT_EQ(s.Truncate(), kEosNotOpen);
    EXPECT_EQ(s.SetLength(3), kEosNotOpen);
    EXPECT_EQ(s.Seek(0, 0), kEosNotOpen);
    EXPECT_EQ(s.PeekByte(&v), kEosNotOpen);
    EXPECT_EQ(s.Tell(), -1);
    EXPECT_TRUE(s.IsEOF());

    ASSERT_EQ(s.Open(kEosModeRead), 0);
    EXPECT_EQ(s.Write(out, 1), kEosNotWritable);
    EXPECT_EQ(s.Truncate(), kEosNotWritable);
    EXPECT_EQ(s.SetLength(3), kEosNotWritable);
    EXPECT_EQ(s.Flush(), kEosNotWritable);
    EXPECT_EQ(s.Read(nullptr, 1, &got), 12030355);
    EXPECT_EQ(s.Read(out, -1, &got), 12030355);
    EXPECT_EQ(s.Seek(21, kEosSeekStart), 12030512);
    EXPECT_EQ(s.Seek(-21, kEosSeekEnd), 12030512);
    EXPECT_EQ(s.Seek(0, 3), kEosBadArgument);
    EXPECT_EQ(s.Read(out, 0, &got), 0);

    ASSERT_EQ(s.Open(kEosModeWrite), 0);
    EXPECT_EQ(s.Read(out, 1, &got), kEosNotReadable);
    EXPECT_EQ(s.PeekByte(&v), kEosNotReadable);
    EXPECT_EQ(s.Write(nullptr, 1), kEosBadArgument);
    EXPECT_EQ(s.Write(out, -1), kEosBadArgument);
    EXPECT_EQ(s.Close(), 0);
}

// Random reads, writes, seeks, cuts and flushes against a byte string; the
// file must hold the model after closing. A write-only stream (mode 2) has
// no file bytes in its window, so its overwrites must reach the file alone.
TEST_F(FileStreamTest, AgreesWithAModelUnderRandomOperations)
{
    for (int mode : {kEosModeUpdateNew, kEosModeWrite})
        RunModel(mode, mode == kEosModeWrite ? 600 : 1500);
}

// A read-only stream jumps about a file: short windows after jumps, whole
// windows when reading on, large reads straight into the buffer, and reads
// at an offset, all against the file's bytes.
TEST_F(FileStreamTest, ReadOnlyJumpsAndLargeReadsAgreeWithTheFile)
{
    const std::wstring path = P(L"jumps.bin");
    const std::vector<uint8_t> bytes = FileStreamPattern(300000, 9);
    WriteFileBytes(path, bytes);
    CEosFileStream s(path.c_str(), 0);
    ASSERT_EQ(s.Open(kEosModeRead), 0);
    std::mt19937 rng(31);
    std::vector<uint8_t> buffer(140000);
    int64_t pos = 0;
    const int64_t length = int64_t(bytes.size());
    for (int step = 0; step < 3000; ++step) {
        SCOPED_TRACE(step);
        const int64_t size = rng() % 3 == 0 ? int64_t(rng() % 140000) : int64_t(rng() % 5000);
        switch (rng() % 4) {
        case 0: {
            pos = int64_t(rng() % (bytes.size() + 1));
            ASSERT_EQ(s.Seek(pos, kEosSeekStart), 0);
            break;
        }
        case 1:
        case 2: {
            int64_t got = -1;
            ASSERT_EQ(s.Read(buffer.data(), size, &got), 0);
            const int64_t want = std::min(size, length - pos);
            ASSERT_EQ(got, want);
            ASSERT_EQ(std::memcmp(buffer.data(), bytes.data() + pos, size_t(want)), 0);
            pos += want;
            break;
        }
        default: {
            const int64_t at = int64_t(rng() % (bytes.size() + 1));
            int64_t got = -1;
            ASSERT_EQ(s.ReadSpan(at, buffer.data(), size, &got, step % 2 ? int64_t{CEosFileStream::kAfterSize} : int64_t{0}), 0);
            const int64_t want = std::min(size, length - at);
            ASSERT_EQ(got, want);
            ASSERT_EQ(std::memcmp(buffer.data(), bytes.data() + at, size_t(want)), 0);
            // Every other read at an offset keeps the bytes after it, which
            // answer a read that falls within them (or partly past them).
            const int64_t next = at + want - int64_t(rng() % 3);
            const int64_t small = int64_t(rng() % 40);
            if (next >= 0) {
                ASSERT_EQ(s.ReadSpan(next, buffer.data(), small, &got), 0);
                const int64_t rest = std::max<int64_t>(0, std::min(small, length - next));
                ASSERT_EQ(got, rest);
                ASSERT_EQ(std::memcmp(buffer.data(), bytes.data() + next, size_t(rest)), 0);
            }
            break;
        }
        }
        ASSERT_EQ(s.Tell(), pos);
    }
    int64_t got = 0;
    EXPECT_NE(s.ReadSpan(-1, buffer.data(), 10, &got), 0);
    EXPECT_EQ(s.Close(), 0);
    EXPECT_NE(s.ReadSpan(0, buffer.data(), 10, &got), 0);
}

// A stream that may write keeps no bytes after a read at an offset, and
// writing drops what was kept: a read afterwards sees what was written.
TEST_F(FileStreamTest, BytesKeptAfterASpanGoWhenTheFileIsWritten)
{
    const std::wstring path = P(L"kept.bin");
    WriteFileBytes(path, FileStreamPattern(1000, 3));
    CEosFileStream s(path.c_str(), 0);
    ASSERT_EQ(s.Open(kEosModeUpdate), 0);
    uint8_t span[100];
    uint8_t after[8];
    int64_t got = 0;
    for (const bool seekWrite : {false, true}) {
        SCOPED_TRACE(seekWrite);
        ASSERT_EQ(s.ReadSpan(0, span, 100, &got, CEosFileStream::kAfterSize), 0);
        const uint8_t mark[8] = {1, 2, 3, 4, 5, 6, 7, seekWrite ? uint8_t(9) : uint8_t(8)};
        if (seekWrite) {
            ASSERT_EQ(s.Seek(100, kEosSeekStart), 0);
            ASSERT_EQ(s.Write(mark, 8), 0);
        } else {
            ASSERT_EQ(s.SetLength(100), 0);
            ASSERT_EQ(s.Seek(0, kEosSeekEnd), 0);
            ASSERT_EQ(s.Write(mark, 8), 0);
        }
        ASSERT_EQ(s.ReadSpan(100, after, 8, &got), 0);
        ASSERT_EQ(got, 8);
        EXPECT_EQ(std::memcmp(after, mark, 8), 0);
    }
}

void FileStreamTest::RunModel(int mode, int steps)
{
    SCOPED_TRACE(mode);
    const std::wstring path = P(L"model.bin");
    std::mt19937 rng(77);
    CEosFileStream s(path.c_str(), 0);
    ASSERT_EQ(s.Open(mode), 0);
    const bool readable = mode != kEosModeWrite;
    std::vector<uint8_t> model;
    int64_t pos = 0;
    std::vector<uint8_t> buffer(140000);
    for (int step = 0; step < steps; ++step) {
        SCOPED_TRACE(step);
        int op = int(rng() % 7);
        if (!readable && (op == 1 || op == 4 || op == 6))
            op = 2;
        int64_t size = rng() % 3 == 0 ? int64_t(rng() % 140000) : int64_t(rng() % 700);
        if (op == 0 || op == 5) {
            size = std::max<int64_t>(size, 1);  // an empty vector has no data pointer to write
            std::vector<uint8_t> bytes = FileStreamPattern(size_t(size), unsigned(step));
            ASSERT_EQ(s.Write(bytes.data(), size), 0);
            if (pos + size > int64_t(model.size()))
                model.resize(size_t(pos + size));
            std::copy(bytes.begin(), bytes.end(), model.begin() + pos);
            pos += size;
        } else if (op == 1) {
            int64_t got = -1;
            ASSERT_EQ(s.Read(buffer.data(), size, &got), 0);
            int64_t want = std::min<int64_t>(size, int64_t(model.size()) - pos);
            ASSERT_EQ(got, want);
            ASSERT_EQ(std::memcmp(buffer.data(), model.data() + pos, size_t(want)), 0);
            pos += want;
        } else if (op == 2) {
            int64_t target = int64_t(rng() % (model.size() + 1));
            ASSERT_EQ(s.Seek(target, kEosSeekStart), 0);
            pos = target;
        } else if (op == 3) {
            if (rng() % 5 == 0) {
                int64_t n = int64_t(rng() % (model.size() + 2000)) + 1;
                ASSERT_EQ(s.SetLength(n), 0);
                if (n < int64_t(model.size()))
                    pos = std::min(pos, n);
                model.resize(size_t(n), 0);
            } else {
                ASSERT_EQ(s.Flush(), 0);
            }
        } else if (op == 6) {
            // A read at an offset sees the unwritten bytes and keeps the position.
            const int64_t at = int64_t(rng() % (model.size() + 1));
            int64_t got = -1;
            ASSERT_EQ(s.ReadSpan(at, buffer.data(), size, &got), 0);
            const int64_t want = std::min<int64_t>(size, int64_t(model.size()) - at);
            ASSERT_EQ(got, want);
            ASSERT_EQ(std::memcmp(buffer.data(), model.data() + at, size_t(want)), 0);
        } else {
            int32_t v = 0;
            ASSERT_EQ(s.ReadByte(&v), 0);
            ASSERT_EQ(v, pos < int64_t(model.size()) ? model[size_t(pos)] : -1);
            if (v >= 0)
                ++pos;
        }
        ASSERT_EQ(s.Tell(), pos);
        ASSERT_EQ(s.GetLength(), int64_t(model.size()));
    }
    ASSERT_EQ(s.Close(), 0);
    EXPECT_EQ(ReadFileBytes(path), model);
}

TEST_F(FileStreamTest, DiscardDeletesTheFileCloneKeepsIt)
{
    const std::wstring path = P(L"discard.bin");
    WriteFileBytes(path, FileStreamPattern(10));
    CEosFileStream* never = new CEosFileStream(path.c_str(), 0);
    IEosStream* clone = never->Clone();
    ASSERT_NE(clone, nullptr);
    EXPECT_FALSE(clone->IsOpen());
    EXPECT_EQ(clone->GetKind(), kEosKindFile);
    never->Discard();
    EXPECT_FALSE(EosFileExists(path.c_str())) << "deleted though never opened";

    // An open one is closed first; its written bytes are irrelevant.
    ASSERT_EQ(clone->Open(kEosModeWrite), 0);
    ASSERT_EQ(clone->Write("abc", 3), 0);
    clone->Discard();
    EXPECT_FALSE(EosFileExists(path.c_str()));
    EXPECT_EQ(OpenDescriptors(m_dir + L"/discard.bin"), 0);
}

// A stream, its clones and its later reopenings stay with the file it first
// opened, even once another file was renamed over the path; only what can
// no longer reach that file fails, and nothing of the new file is touched.
TEST_F(FileStreamTest, StreamsStayWithTheFileTheyOpened)
{
    const std::wstring path = P(L"book.bin");
    const std::wstring beside = P(L"book.new");
    const std::vector<uint8_t> oldBytes = FileStreamPattern(90000, 1);
    const std::vector<uint8_t> newBytes = FileStreamPattern(70000, 2);
    WriteFileBytes(path, oldBytes);

    CEosFileStream source(path.c_str(), 0);
    ASSERT_EQ(source.Open(kEosModeRead), 0);
    std::unique_ptr<IEosStream> clone(source.Clone());
    ASSERT_NE(clone, nullptr);
    // A handle of the old file waits idle for reuse.
    CEosFileStream idle(path.c_str(), 0);
    ASSERT_EQ(idle.Open(kEosModeRead), 0);
    ASSERT_EQ(idle.Close(), 0);

    WriteFileBytes(beside, newBytes);
    ASSERT_EQ(rename(NarrowPath(beside).c_str(), NarrowPath(path).c_str()), 0);

    // The clone reads the old file, a new stream of the path the new one.
    ASSERT_EQ(clone->Open(kEosModeRead), 0);
    EXPECT_EQ(ReadRest(*clone), oldBytes);
    CEosFileStream fresh(path.c_str(), 0);
    ASSERT_EQ(fresh.Open(kEosModeRead), 0);
    EXPECT_EQ(ReadRest(fresh), newBytes);
    ASSERT_EQ(fresh.Close(), 0);

    // Reopened while the process still holds the old file, the source reads
    // it again; writing into it or emptying it is refused, and the new file
    // keeps every byte.
    ASSERT_EQ(source.Close(), 0);
    ASSERT_EQ(source.Open(kEosModeRead), 0);
    EXPECT_EQ(ReadRest(source), oldBytes);
    for (int mode : {kEosModeUpdate, kEosModeUpdateNew, kEosModeWrite, kEosModeAppend}) {
        SCOPED_TRACE(mode);
        std::unique_ptr<IEosStream> writer(source.Clone());
        EXPECT_EQ(writer->Open(mode), kEosCannotOpenFile);
    }
    EXPECT_EQ(ReadFileBytes(path), newBytes);

    // Once nothing holds the old file, it cannot be reached any more.
    ASSERT_EQ(source.Close(), 0);
    ASSERT_EQ(clone->Close(), 0);
    EXPECT_EQ(source.Open(kEosModeRead), kEosCannotOpenFile);
    // Discarding a stream of the old file leaves the new one alone.
    clone.release()->Discard();
    EXPECT_EQ(ReadFileBytes(path), newBytes);
    EXPECT_EQ(OpenDescriptors(path), 0);
}

TEST_F(FileStreamTest, SubRangeOverAFileReleasesWithoutDiscarding)
{
    const std::wstring path = P(L"package.bin");
    const std::vector<uint8_t> data = FileStreamPattern(300);
    WriteFileBytes(path, data);
    IEosStream* sub = new CEosReadOnlySubStream(new CEosFileStream(path.c_str(), 0), 100, 50);
    ASSERT_EQ(sub->Open(kEosModeRead), 0);
    EXPECT_EQ(ReadRest(*sub), std::vector<uint8_t>(data.begin() + 100, data.begin() + 150));
    sub->Discard();
    EXPECT_EQ(ReadFileBytes(path), data);
    EXPECT_EQ(OpenDescriptors(path), 0);
}

// ---------------------------------------------------------------------------
// The registry of open files

TEST_F(FileStreamTest, IdleReadHandlesAreReusedAndClosedWithTheLast)
{
    const std::wstring path = P(L"shared.bin");
    const std::vector<uint8_t> data = FileStreamPattern(5000);
    WriteFileBytes(path, data);
    CEosFileStream a(path.c_str(), 0);
    CEosFileStream b(path.c_str(), 0);
    ASSERT_EQ(a.Open(kEosModeRead), 0);
    ASSERT_EQ(b.Open(kEosModeRead), 0);
    EXPECT_EQ(OpenDescriptors(path), 2);

    // Closing the first keeps its handle idle; reopening reuses it, and the
    // stream reads from its own start.
    ASSERT_EQ(a.Seek(4000, kEosSeekStart), 0);
    uint8_t byte[1];
    int64_t got = 0;
    ASSERT_EQ(a.Read(byte, 1, &got), 0);
    ASSERT_EQ(a.Close(), 0);
    EXPECT_EQ(OpenDescriptors(path), 2);
    ASSERT_EQ(a.Open(kEosModeRead), 0);
    EXPECT_EQ(OpenDescriptors(path), 2);
    EXPECT_EQ(ReadRest(a), data);

    ASSERT_EQ(a.Close(), 0);
    ASSERT_EQ(b.Close(), 0);
    EXPECT_EQ(OpenDescriptors(path), 0);
}

TEST_F(FileStreamTest, IdleHandlesBeyondThreeCloseUnlessALockNeedsThem)
{
    const std::wstring path = P(L"many.bin");
    WriteFileBytes(path, FileStreamPattern(100));
    // Streams without advisory locks: at most three handles stay idle.
    // With locks, closing a handle would drop the lock the open streams
    // hold, so the surplus stays open, unused, until the last one closes.
    for (uint8_t noLock : {uint8_t(1), uint8_t(0)}) {
        SCOPED_TRACE(int(noLock));
        CEosFileStream a(path.c_str(), noLock);
        CEosFileStream b(path.c_str(), noLock);
        ASSERT_EQ(a.Open(kEosModeRead), 0);
        ASSERT_EQ(b.Open(kEosModeRead), 0);
        std::vector<std::unique_ptr<CEosFileStream>> more;
        for (int i = 0; i < 5; ++i) {
            more.emplace_back(new CEosFileStream(path.c_str(), noLock));
            ASSERT_EQ(more.back()->Open(kEosModeRead), 0);
        }
        EXPECT_EQ(OpenDescriptors(path), 7);
        for (auto& m : more)
            ASSERT_EQ(m->Close(), 0);
        EXPECT_EQ(OpenDescriptors(path), noLock ? 5 : 7);

        // Every one of them is reused before a new handle is opened.
        for (auto& m : more)
            ASSERT_EQ(m->Open(kEosModeRead), 0);
        EXPECT_EQ(OpenDescriptors(path), 7);
        for (auto& m : more)
            ASSERT_EQ(m->Close(), 0);
        ASSERT_EQ(a.Close(), 0);
        ASSERT_EQ(b.Close(), 0);
        EXPECT_EQ(OpenDescriptors(path), 0);
    }
}

TEST_F(FileStreamTest, ReadLockSurvivesOtherHandlesOfTheFile)
{
    const std::wstring path = P(L"locked.bin");
    WriteFileBytes(path, FileStreamPattern(100));
    CEosFileStream holder(path.c_str(), 0);
    ASSERT_EQ(holder.Open(kEosModeRead), 0);
    EXPECT_FALSE(OtherProcessCouldLock(path, F_WRLCK));
    EXPECT_TRUE(OtherProcessCouldLock(path, F_RDLCK));

    // Short-lived readers, more than stay idle, and an unlocked one.
    for (int round = 0; round < 3; ++round) {
        std::vector<std::unique_ptr<CEosFileStream>> readers;
        for (int i = 0; i < 5; ++i) {
            readers.emplace_back(new CEosFileStream(path.c_str(), i == 4 ? 1 : 0));
            ASSERT_EQ(readers.back()->Open(kEosModeRead), 0);
        }
        for (auto& r : readers)
            ASSERT_EQ(r->Close(), 0);
        EXPECT_FALSE(OtherProcessCouldLock(path, F_WRLCK)) << "round " << round;
    }
    // The same file under another name.
    const std::wstring alias = P(L"alias.bin");
    ASSERT_EQ(symlink(NarrowPath(path).c_str(), NarrowPath(alias).c_str()), 0);
    {
        CEosFileStream other(alias.c_str(), 0);
        ASSERT_EQ(other.Open(kEosModeRead), 0);
        ASSERT_EQ(other.Close(), 0);
    }
    EXPECT_FALSE(OtherProcessCouldLock(path, F_WRLCK));

    ASSERT_EQ(holder.Close(), 0);
    EXPECT_TRUE(OtherProcessCouldLock(path, F_WRLCK));
    EXPECT_EQ(OpenDescriptors(path), 0);
}

TEST_F(FileStreamTest, WriteLockIsNotWeakenedByReaders)
{
    const std::wstring path = P(L"written.bin");
    const std::wstring alias = P(L"written-alias.bin");
    WriteFileBytes(path, FileStreamPattern(100));
    ASSERT_EQ(link(NarrowPath(path).c_str(), NarrowPath(alias).c_str()), 0);

    CEosFileStream writer(path.c_str(), 0);
    ASSERT_EQ(writer.Open(kEosModeUpdate), 0);
    EXPECT_FALSE(OtherProcessCouldLock(path, F_RDLCK));

    // Readers of the same file, by its path and by another name, open and
    // close while the writer works: the exclusive lock stays.
    for (const std::wstring& p : {path, alias, path, path, path, path}) {
        CEosFileStream reader(p.c_str(), 0);
        ASSERT_EQ(reader.Open(kEosModeRead), 0);
        EXPECT_FALSE(OtherProcessCouldLock(path, F_RDLCK));
        ASSERT_EQ(reader.Close(), 0);
        EXPECT_FALSE(OtherProcessCouldLock(path, F_RDLCK));
    }
    ASSERT_EQ(writer.Write("abc", 3), 0);

    // With a reader left, closing the writer lowers the lock to shared.
    CEosFileStream reader(alias.c_str(), 0);
    ASSERT_EQ(reader.Open(kEosModeRead), 0);
    ASSERT_EQ(writer.Close(), 0);
    EXPECT_TRUE(OtherProcessCouldLock(path, F_RDLCK));
    EXPECT_FALSE(OtherProcessCouldLock(path, F_WRLCK));
    uint8_t out[3];
    int64_t got = 0;
    ASSERT_EQ(reader.Read(out, 3, &got), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 3), "abc");
    ASSERT_EQ(reader.Close(), 0);
    EXPECT_TRUE(OtherProcessCouldLock(path, F_WRLCK));
    EXPECT_EQ(OpenDescriptors(path), 0);
}

TEST_F(FileStreamTest, RefusedWriterLeavesTheReadersLock)
{
    const std::wstring path = P(L"contended.bin");
    WriteFileBytes(path, FileStreamPattern(100));
    CEosFileStream reader(path.c_str(), 0);
    ASSERT_EQ(reader.Open(kEosModeRead), 0);
    {
        SharedLockHolder other(path);
        ASSERT_TRUE(other.Holding());
        for (int mode : {kEosModeUpdate, kEosModeWrite, kEosModeUpdateNew, kEosModeAppend}) {
            CEosFileStream writer(path.c_str(), 0);
            EXPECT_EQ(writer.Open(mode), kEosCannotOpenFile) << mode;
        }
        EXPECT_EQ(EosGetFileSize(path.c_str()), 100) << "nothing emptied";
    }
    // The other process is gone; this process's shared lock is still there.
    EXPECT_FALSE(OtherProcessCouldLock(path, F_WRLCK));
    EXPECT_TRUE(OtherProcessCouldLock(path, F_RDLCK));
    ASSERT_EQ(reader.Close(), 0);
    EXPECT_TRUE(OtherProcessCouldLock(path, F_WRLCK));
}

TEST_F(FileStreamTest, WriterThenReaderOfTheSamePathInOneProcess)
{
    // Locks of one process do not exclude each other: a writer and readers
    // of one path work side by side, and parked handles are reused.
    const std::wstring path = P(L"mixed.bin");
    for (int round = 0; round < 4; ++round) {
        CEosFileStream writer(path.c_str(), 0);
        ASSERT_EQ(writer.Open(kEosModeUpdateNew), 0);
        const std::vector<uint8_t> data = FileStreamPattern(1000, unsigned(round));
        ASSERT_EQ(writer.Write(data.data(), 1000), 0);
        ASSERT_EQ(writer.Flush(), 0);
        CEosFileStream reader(path.c_str(), 0);
        ASSERT_EQ(reader.Open(kEosModeRead), 0);
        EXPECT_EQ(ReadRest(reader), data);
        // Keep a reader open across the writer's close.
        ASSERT_EQ(writer.Close(), 0);
        CEosFileStream second(path.c_str(), 0);
        ASSERT_EQ(second.Open(kEosModeWrite), 0);
        ASSERT_EQ(second.Write("z", 1), 0);
        ASSERT_EQ(second.Close(), 0);
        EXPECT_LE(OpenDescriptors(path), 3);
        ASSERT_EQ(reader.Close(), 0);
    }
    EXPECT_EQ(OpenDescriptors(path), 0);
    EXPECT_EQ(ReadFileBytes(path), std::vector<uint8_t>(1, 'z'));
}

TEST_F(FileStreamTest, ConcurrentReadersOfOnePackage)
{
    const std::wstring path = P(L"package.bin");
    const std::vector<uint8_t> data = FileStreamPattern(200000);
    WriteFileBytes(path, data);
    CEosFileStream container(path.c_str(), 0);
    ASSERT_EQ(container.Open(kEosModeRead), 0);

    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            IEosStream* clone = container.Clone();
            for (int i = 0; i < 100 && clone; ++i) {
                int64_t at = (t * 7919 + i * 1543) % 190000;
                uint8_t buf[1000];
                int64_t got = 0;
                if (clone->Open(kEosModeRead) != 0 || clone->Seek(at, 0) != 0 ||
                    clone->Read(buf, 1000, &got) != 0 || got != 1000 ||
                    std::memcmp(buf, data.data() + at, 1000) != 0 || clone->Close() != 0)
                    ++failures;
            }
            delete clone;
        });
    }
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(failures, 0);
    EXPECT_FALSE(OtherProcessCouldLock(path, F_WRLCK));
    ASSERT_EQ(container.Close(), 0);
    EXPECT_EQ(OpenDescriptors(path), 0);
}

TEST_F(FileStreamTest, CloseAllFilesLeavesOpenStreamsHarmless)
{
    const std::wstring path = P(L"shutdown.bin");
    CEosFileStream s(path.c_str(), 0);
    ASSERT_EQ(s.Open(kEosModeWrite), 0);
    ASSERT_EQ(s.Write("abc", 3), 0);
    EosCloseAllFiles();
    EXPECT_EQ(OpenDescriptors(path), 0);
    // The stream's handle went with the registry's files; closing it does
    // not touch the handle again.
    EXPECT_EQ(s.Close(), kEosRegistryGone);
    EXPECT_FALSE(s.IsOpen());
    ASSERT_EQ(s.Open(kEosModeUpdate), 0);
    EXPECT_EQ(s.Close(), 0);
}

// After the process's registry has gone (the static objects are being
// destroyed), opening answers 8 and an open stream closes without touching
// its handle.
const wchar_t* g_exitPath = nullptr;
const wchar_t* g_exitDir = nullptr;
CEosFileStream* g_exitStream = nullptr;

void CheckAfterRegistryIsGone()
{
    int closed = g_exitStream->Close();
    CEosFileStream late(g_exitPath, 0);
    int opened = late.Open(kEosModeWrite);
    // The fixture's tear-down does not run in this process.
    EosRemoveDirTree(g_exitDir);
    _exit(closed == kEosRegistryGone && opened == kEosRegistryGone ? 42 : 1);
}

TEST_F(FileStreamTest, OpenAfterTheRegistryIsGoneAnswers8)
{
    // The child must start afresh: the registry must not exist yet when the
    // exit handler is registered.
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    static std::wstring path;
    path = P(L"late.bin");
    EXPECT_EXIT(
        {
            // Registered before the registry exists, so it runs after the
            // registry has been destroyed.
            std::atexit(CheckAfterRegistryIsGone);
            g_exitPath = path.c_str();
            g_exitDir = m_dir.c_str();
            g_exitStream = new CEosFileStream(path.c_str(), 0);
            if (g_exitStream->Open(kEosModeWrite) != 0 || g_exitStream->Write("a", 1) != 0)
                _exit(2);
            std::exit(0);
        },
        ::testing::ExitedWithCode(42), "");
    GTEST_FLAG_SET(death_test_style, style);
}

}  // namespace
