// Saves that fail or stop at any write: an incremental save, a merge, a full
// rewrite and the first save of a new book, interrupted at each of their
// writes, leave a book that opens and reads entirely as before or entirely
// as after the save.
//
// The files in the book's folder (the book and what is written beside it)
// are watched through the file streams the factory makes. A failure makes
// the chosen write, sync or cut and every later one answer an error. A stop
// is a power cut there: the book is taken as it is on the disk at that
// moment (later writes, cuts and syncs are dropped silently, and the book is
// opened as it was at the stop, whatever the save did after it, a rename
// included). What reached the disk before depends on the syncs: stopped in
// order, every earlier write did; stopped torn, of the writes since the last
// sync only the newest did (the others are undone, the room they added
// zeroed), and a power cut right after a completed save tears it the same
// way.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cctype>
#include <map>

#include "XDATestSupport.h"

namespace xdatest {
namespace {

enum class Fault { kCount, kFail, kStopInOrder, kStopTorn };

struct Plan {
    std::string folder;  // files directly in it are watched
    bool armed = false;
    Fault fault = Fault::kCount;
    int at = 0;          // the operation that fails or stops, from 1
    int seen = 0;        // operations of the watched files while armed
    std::string book;    // the book's path
    bool stopped = false;  // later operations are dropped
    bool bookAtStop = false;  // the book existed at the stop
    std::vector<uint8_t> bookBytes;  // and held these bytes
};

Plan g_plan;

class FaultStream;
std::vector<FaultStream*> g_watched;

// A file stream whose writes, syncs and cuts follow the plan.
class FaultStream : public IEosStream, public IEosDurableStream {
public:
    FaultStream(IEosStream* inner, const std::string& path) : m_inner(inner), m_path(path)
    {
        g_watched.push_back(this);
    }
    ~FaultStream() override
    {
        g_watched.erase(std::remove(g_watched.begin(), g_watched.end(), this), g_watched.end());
        delete m_inner;
    }

    int Open(int mode) override { return m_inner->Open(mode); }
    int Close() override { return m_inner->Close(); }
    bool IsOpen() override { return m_inner->IsOpen(); }
    int Truncate() override
    {
        const int rc = Operation();
        return rc == kDropped ? kEosOK : rc != kEosOK ? rc : m_inner->Truncate();
    }
    int Rewind() override { return m_inner->Rewind(); }
    void Discard() override
    {
        IEosStream* inner = m_inner;
        m_inner = nullptr;
        inner->Discard();
        delete this;
    }
    int64_t GetLength() override { return m_inner->GetLength(); }
    bool IsEOF() override { return m_inner->IsEOF(); }
    int GetKind() override { return m_inner->GetKind(); }
    int ReadByte(int32_t* value) override { return m_inner->ReadByte(value); }
    int PeekByte(int32_t* value) override { return m_inner->PeekByte(value); }
    int Read(void* buffer, int64_t size, int64_t* bytesRead) override
    {
        return m_inner->Read(buffer, size, bytesRead);
    }
    int WriteByte(uint8_t byte) override { return Write(&byte, 1); }
    int Write(const void* data, int64_t size) override
    {
        const int rc = Operation();
        if (rc != kEosOK)
            return rc == kDropped ? kEosOK : rc;
        if (Tracking()) {
            Change change;
            change.offset = m_inner->Tell();
            change.lengthBefore = m_inner->GetLength();
            change.before = BytesAt(change.offset, std::min(change.offset + size, change.lengthBefore));
            change.after.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
            m_unsynced.push_back(change);
        }
        return m_inner->Write(data, size);
    }
    int Flush() override { return m_inner->Flush(); }
    int64_t Tell() override { return m_inner->Tell(); }
    int Seek(int64_t offset, int origin) override { return m_inner->Seek(offset, origin); }
    int SetLength(int64_t length) override
    {
        const int rc = Operation();
        if (rc != kEosOK)
            return rc == kDropped ? kEosOK : rc;
        if (Tracking()) {
            Change change;
            change.cut = true;
            change.offset = length;
            change.lengthBefore = m_inner->GetLength();
            change.before = BytesAt(length, change.lengthBefore);
            m_unsynced.push_back(change);
        }
        return m_inner->SetLength(length);
    }
    bool IsRandomAccess() override { return m_inner->IsRandomAccess(); }
    int SkipByte() override { return m_inner->SkipByte(); }
    IEosStream* Clone() override { return m_inner->Clone(); }
    int GetAccess() override { return m_inner->GetAccess(); }
    int SetAccess(int access) override { return m_inner->SetAccess(access); }
    bool SupportsAccess(int access) override { return m_inner->SupportsAccess(access); }
    int SyncData() override
    {
        const int rc = Operation();
        if (rc != kEosOK)
            return rc == kDropped ? kEosOK : rc;
        m_unsynced.clear();
        return EosSyncStream(m_inner);
    }

    // Of the changes since the last sync, only the newest stays. The file
    // is changed directly, behind the stream, once the stream has written
    // back what it holds.
    void Tear()
    {
        if (m_unsynced.empty())
            return;
        m_inner->Flush();
        const int fd = open(m_path.c_str(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        for (auto c = m_unsynced.rbegin(); c != m_unsynced.rend(); ++c)
            Undo(fd, *c);
        Redo(fd, m_unsynced.back());
        close(fd);
        m_unsynced.clear();
    }

private:
    struct Change {
        bool cut = false;
        int64_t offset = 0;
        int64_t lengthBefore = 0;
        std::string before;  // the bytes the change replaced (or cut off)
        std::string after;   // the bytes written
    };

    static constexpr int kDropped = -1;

    static bool Tracking() { return g_plan.armed && g_plan.fault == Fault::kStopTorn; }

    // The answer of a watched operation: 0 to do it, an error once the
    // failure is due, kDropped from the stop on.
    static int Operation()
    {
        if (!g_plan.armed)
            return kEosOK;
        if (g_plan.stopped)
            return kDropped;
        ++g_plan.seen;
        if (g_plan.fault == Fault::kCount || g_plan.seen < g_plan.at)
            return kEosOK;
        if (g_plan.fault == Fault::kFail)
            return kEosFailure;
        PowerCut();
        g_plan.stopped = true;
        return kDropped;
    }

public:
    // What the disk holds when the power goes now: the book's bytes.
    static void PowerCut()
    {
        for (FaultStream* s : g_watched) {
            if (g_plan.fault == Fault::kStopTorn)
                s->Tear();
            else
                s->m_inner->Flush();
        }
        struct stat info;
        g_plan.bookAtStop = stat(g_plan.book.c_str(), &info) == 0;
        g_plan.bookBytes = g_plan.bookAtStop ? ReadFileBytes(g_plan.book) : Bytes();
    }

private:

    std::string BytesAt(int64_t from, int64_t to)
    {
        std::string bytes;
        if (to <= from)
            return bytes;
        const int64_t saved = m_inner->Tell();
        bytes.resize(static_cast<size_t>(to - from));
        int64_t got = 0;
        m_inner->Seek(from, kEosSeekStart);
        m_inner->Read(&bytes[0], to - from, &got);
        bytes.resize(static_cast<size_t>(std::max<int64_t>(got, 0)));
        m_inner->Seek(saved, kEosSeekStart);
        return bytes;
    }

    static void WriteAt(int fd, const std::string& bytes, int64_t offset)
    {
        EXPECT_EQ(static_cast<ssize_t>(bytes.size()),
                  pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset)));
    }

    static void Undo(int fd, const Change& c)
    {
        if (c.cut) {
            WriteAt(fd, c.before, c.offset);
            return;
        }
        // Room the write added keeps its size but not its bytes.
        std::string old = c.before;
        old.resize(c.after.size(), '\0');
        WriteAt(fd, old, c.offset);
    }

    static void Redo(int fd, const Change& c)
    {
        if (c.cut)
            EXPECT_EQ(0, ftruncate(fd, static_cast<off_t>(c.offset)));
        else
            WriteAt(fd, c.after, c.offset);
    }

    IEosStream* m_inner;
    std::string m_path;
    std::vector<Change> m_unsynced;
};

IEosStream* Watch(IEosStream* file, const wchar_t* path)
{
    const std::string name = Narrow(path);
    const size_t slash = name.rfind('/');
    if (slash == std::string::npos || name.substr(0, slash) != g_plan.folder)
        return file;
    return new FaultStream(file, name);
}

// ---- Books and what they read as ----

using Contents = std::map<std::string, std::string>;

std::string LetterNoise(size_t size, uint32_t seed)
{
    std::string bytes(size, '\0');
    for (char& b : bytes) {
        seed = seed * 1664525u + 1013904223u;
        b = static_cast<char>('a' + (seed >> 24) % 26);
    }
    return bytes;
}

const std::vector<__XDA_ECSITEM> kDeflate = {Code(2), Code(255)};

// Every name and content a book reads as, or why it cannot be read.
bool ReadBook(const TempDir& dir, const std::wstring& path, Contents* contents, std::string* why)
{
    ContainerPtr c = MakeContainer(dir);
    int rc = c->OpenFile(path.c_str(), true);
    if (rc != 0) {
        *why = "opening answers " + std::to_string(rc);
        return false;
    }
    std::vector<CUnicodeString> names;
    if (c->ListEntries(L"/", names) != 0) {
        *why = "the entries cannot be listed";
        return false;
    }
    for (const CUnicodeString& name : names) {
        ReadResult r = ReadAll(c.get(), name.GetBuffer());
        if (r.rc != 0) {
            *why = Narrow(name.GetBuffer()) + " answers " + std::to_string(r.rc);
            return false;
        }
        (*contents)[Narrow(name.GetBuffer())] = r.text;
    }
    rc = c->VerifyEntries(true);
    if (rc != 0) {
        *why = "verifying answers " + std::to_string(rc);
        return false;
    }
    return true;
}

// A save to interrupt: the book before it, the changes, the save and the
// book after it.
struct Flow {
    const char* what;
    int blocks;      // blocks of the book before (0: the book is made by the changes)
    int saveMode;
    int merge;
};

const Flow kFlows[] = {
    {"incremental save", 2, 1, 0},
    {"merge of the only two blocks", 1, 1, 1},
    {"merge behind an older block", 2, 1, 1},
    {"full rewrite", 2, 0, 0},
    {"first save of a new book", 0, 1, 0},
};

const Contents kBefore = {{"/a", "alpha 2"}, {"/b", "bravo"}, {"/c", "charlie"}};
const Contents kAfter = {{"/a", "alpha 2+tail"}, {"/b", "bravo 2"}, {"/d", LetterNoise(3000, 4)}};

class XDAInterruptedSave : public ::testing::TestWithParam<Flow> {
protected:
    void SetUp() override
    {
        path = dir.WFile("book.xda");
        g_plan = Plan();
        g_plan.folder = dir.Path();
        g_plan.book = Narrow(path);
        EosSetFileStreamWrapper(&Watch);
        const Flow& flow = GetParam();
        if (flow.blocks > 0) {
            ContainerPtr c = MakeContainer(dir);
            ASSERT_EQ(0, c->Create(path.c_str(), 0, 0, 4, 0));
            ASSERT_EQ(0, AddText(c.get(), L"/a", "alpha"));
            ASSERT_EQ(0, AddText(c.get(), L"/b", "bravo", kDeflate));
            ASSERT_EQ(0, AddText(c.get(), L"/c", "charlie"));
            ASSERT_EQ(0, c->Save(0, 0));
            ASSERT_EQ(0, c->OpenFile(path.c_str(), false));
            ASSERT_EQ(0, c->ReplaceEntryFromBuffer(L"/a", "alpha 2", 7, nullptr, 0, false));
            ASSERT_EQ(0, c->Save(flow.blocks == 1 ? 0 : 1, 0));
            ASSERT_EQ(flow.blocks, c->GetBlockCount());
            before = ReadFileBytes(Narrow(path));
        }
    }
    void TearDown() override { EosSetFileStreamWrapper(nullptr); }

    // Puts the book back as it was before the save.
    void Restore()
    {
        std::remove(Narrow(path).c_str());
        if (!before.empty())
            WriteFileBytes(Narrow(path), before);
    }

    // The changes of the save, in c; false when one fails.
    bool Change(druxns::IEosContainer* c)
    {
        const Flow& flow = GetParam();
        if (flow.blocks == 0) {
            // A new book: its entries are written straight into it.
            if (c->Create(path.c_str(), 0, 0, 4, 0) != 0)
                return false;
            for (const auto& [name, text] : kAfter)
                if (AddText(c, Wide(name).c_str(), text, kDeflate) != 0)
                    return false;
            return true;
        }
        return c->OpenFile(path.c_str(), false) == 0 &&
               c->ReplaceEntryFromBuffer(L"/b", "bravo 2", 7, kDeflate.data(), 2, false) == 0 &&
               c->AppendEntryFromBuffer(L"/a", "+tail", 5, nullptr, 0) == 0 && c->RemoveEntry(L"/c") == 0 &&
               AddText(c, L"/d", kAfter.at("/d"), kDeflate) == 0;
    }

    int Save(druxns::IEosContainer* c) { return c->Save(GetParam().saveMode, GetParam().merge); }

    // Before or after, never anything else; which of them in *after.
    void ExpectBeforeOrAfter(int k, bool* after = nullptr)
    {
        Contents contents;
        std::string why;
        ASSERT_TRUE(ReadBook(dir, path, &contents, &why)) << "at " << k << ": " << why;
        const Contents empty;
        const Contents& old = GetParam().blocks == 0 ? empty : kBefore;
        EXPECT_TRUE(contents == old || contents == kAfter) << "at " << k << ": a mix";
        if (after)
            *after = contents == kAfter;
    }

    // The watched operations of the save, counted on an uninterrupted one,
    // which must leave the book as after it.
    int CountOperations()
    {
        Restore();
        ContainerPtr c = MakeContainer(dir);
        if (!Change(c.get()))
            return -1;
        g_plan.fault = Fault::kCount;
        g_plan.seen = 0;
        g_plan.armed = true;
        const int rc = Save(c.get());
        g_plan.armed = false;
        c.reset();
        bool after = false;
        ExpectBeforeOrAfter(0, &after);
        return rc == 0 && after ? g_plan.seen : -1;
    }

    TempDir dir;
    std::wstring path;
    Bytes before;
};

TEST_P(XDAInterruptedSave, AFailureAtAnyWriteLeavesTheBookBeforeOrAfter)
{
    const int total = CountOperations();
    ASSERT_GT(total, 0);

    for (int k = 1; k <= total; ++k) {
        Restore();
        ContainerPtr c = MakeContainer(dir);
        ASSERT_TRUE(Change(c.get())) << k;
        g_plan.fault = Fault::kFail;
        g_plan.at = k;
        g_plan.seen = 0;
        g_plan.armed = true;
        const int rc = Save(c.get());
        g_plan.armed = false;
        EXPECT_NE(0, rc) << "a failed write at " << k << " reported as success";
        ExpectBeforeOrAfter(k);
        // The container still reads its changes and saves them once the
        // writes succeed again.
        for (const auto& [name, text] : kAfter)
            EXPECT_EQ(text, ReadAll(c.get(), Wide(name).c_str()).text) << k << " " << name;
        EXPECT_EQ(5054, ReadAll(c.get(), L"/c").rc) << k;
        ASSERT_EQ(0, Save(c.get())) << k;
        c.reset();
        bool after = false;
        ExpectBeforeOrAfter(k, &after);
        EXPECT_TRUE(after) << k;
    }
}

TEST_P(XDAInterruptedSave, AStopAtAnyWriteLeavesTheBookBeforeOrAfter)
{
    const int total = CountOperations();
    ASSERT_GT(total, 0);

    for (Fault fault : {Fault::kStopInOrder, Fault::kStopTorn}) {
        SCOPED_TRACE(fault == Fault::kStopTorn ? "torn" : "in order");
        bool reachedAfter = false;
        for (int k = 1; k <= total + 1; ++k) {
            Restore();
            g_plan.fault = fault;
            g_plan.at = k;
            g_plan.seen = 0;
            g_plan.stopped = false;
            ContainerPtr c = MakeContainer(dir);
            ASSERT_TRUE(Change(c.get())) << k;
            g_plan.armed = true;
            const int rc = Save(c.get());
            // The power may also go right after a completed save.
            if (!g_plan.stopped)
                FaultStream::PowerCut();
            c.reset();
            g_plan.armed = false;
            // Stopped at every operation of the save, completed after them.
            EXPECT_EQ(k <= total, g_plan.stopped) << k;
            if (k > total) {
                EXPECT_EQ(0, rc);
            }
            std::remove(Narrow(path).c_str());
            if (g_plan.bookAtStop)
                WriteFileBytes(Narrow(path), g_plan.bookBytes);
            bool after = false;
            ExpectBeforeOrAfter(k, &after);
            if (k > total) {
                EXPECT_TRUE(after);
            }
            reachedAfter = reachedAfter || after;
        }
        EXPECT_TRUE(reachedAfter);
    }
}

INSTANTIATE_TEST_SUITE_P(Saves, XDAInterruptedSave, ::testing::ValuesIn(kFlows),
                         [](const ::testing::TestParamInfo<Flow>& info) {
                             std::string name;
                             for (const char* p = info.param.what; *p; ++p)
                                 if (std::isalnum(static_cast<unsigned char>(*p)))
                                     name += *p;
                             return name;
                         });

}  // namespace
}  // namespace xdatest
