#include "FaultInjection.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "foundation/EosFile.h"
#include "foundation/EosStream.h"
#include "foundation/UnicodeString.h"
#include "WholeFile.h"

namespace faultinject {
namespace {

Plan g_plan;

class FaultStream;
std::vector<FaultStream*> g_watched;

constexpr int kDropped = -1;

bool Tracking()
{
    return g_plan.armed && g_plan.fault == Fault::kStopTorn;
}

// The answer of a watched operation: 0 to do it, an error once the failure
// is due, kDropped from the stop on.
int Operation()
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
    if (g_plan.fault == Fault::kFailOnce)
        return g_plan.seen == g_plan.at ? kEosFailure : kEosOK;
    PowerCut();
    g_plan.stopped = true;
    return kDropped;
}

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
            change.after = std::string(static_cast<const char*>(data), static_cast<size_t>(size));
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

    void FlushInner() { m_inner->Flush(); }

    // Of the changes since the last sync, only the newest stays. The file is
    // changed directly, behind the stream, once the stream has written back
    // what it holds.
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

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

IEosStream* WatchStream(IEosStream* file, const wchar_t* path)
{
    CUnicodeString wide(path);
    const char* bytes = wide.ToMultiByte(0);
    const std::string name = bytes != nullptr ? bytes : "";
    if (FolderOf(name) != g_plan.folder)
        return file;
    return new FaultStream(file, name);
}

int WatchRename(const char* from, const char* to)
{
    if (FolderOf(from) == g_plan.folder || FolderOf(to) == g_plan.folder) {
        const int rc = Operation();
        if (rc == kDropped)
            return 0;
        if (rc != kEosOK)
            return -1;
    }
    return rename(from, to) == 0 ? 0 : -1;
}

}  // namespace

Plan& CurrentPlan()
{
    return g_plan;
}

void PowerCut()
{
    for (FaultStream* s : g_watched) {
        if (g_plan.fault == Fault::kStopTorn)
            s->Tear();
        else
            s->FlushInner();
    }
    struct stat info;
    g_plan.bookAtStop = stat(g_plan.book.c_str(), &info) == 0;
    g_plan.bookBytes = g_plan.bookAtStop ? ReadFileBytes(g_plan.book) : std::vector<uint8_t>();
}

Watch::Watch(const std::string& folder, const std::string& book)
{
    g_plan = Plan();
    g_plan.folder = folder;
    g_plan.book = book;
    EosSetFileStreamWrapper(&WatchStream);
    EosSetRenameWrapper(&WatchRename);
}

Watch::~Watch()
{
    EosSetFileStreamWrapper(nullptr);
    EosSetRenameWrapper(nullptr);
    g_plan = Plan();
}

void Watch::Arm(Fault fault, int at)
{
    g_plan.fault = fault;
    g_plan.at = at;
    g_plan.seen = 0;
    g_plan.stopped = false;
    g_plan.armed = true;
}

void Watch::Disarm()
{
    g_plan.armed = false;
}

int Watch::Seen() const
{
    return g_plan.seen;
}

bool Watch::Stopped() const
{
    return g_plan.stopped;
}

void Watch::TakeBookAtStop()
{
    std::remove(g_plan.book.c_str());
    if (g_plan.bookAtStop)
        WriteFileBytes(g_plan.book, g_plan.bookBytes);
}

std::vector<uint8_t> ReadFileBytes(const std::string& path)
{
    return testsupport::ReadWholeFile<std::vector<uint8_t>>(path);
}

void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace faultinject
