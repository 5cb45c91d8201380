// File stream with its 65,536-byte window, and the process's registry of
// open files.
#include "foundation/EosFileStream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <map>
#include <new>
#include <stdexcept>
#include <vector>

#include "foundation/CodePage.h"
#include "foundation/EosFile.h"

namespace {

// Call sites of the file stream.
enum : int {
    kFileTruncateRewind = 12030210,
    kFileOpenRewind = 12030276,
    kFileCloseFlush = 12030309,
    kFilePeekWriteBack = 12030340,
    kFilePeekMove = 12030341,
    kFileReadArgs = 12030355,
    kFileReadWriteBack = 12030362,
    kFileReadMove = 12030363,
    kFileReadDirect = 12030366,
    kFileWriteWriteBack = 12030394,
    kFileWriteMove = 12030395,
    kFileFlush = 12030427,
    kFileSetLengthTruncate = 12030450,
    kFileSetLengthWriteBack = 12030452,
    kFileSetLengthSeekEnd = 12030461,
    kFileSetLengthZeros = 12030464,
    kFileSetLengthSeekBack = 12030468,
    kFileSetLengthCut = 12030483,
    kFileSetLengthSeek = 12030488,
    kFileSeekRange = 12030512,
    kFileSetAccessClosed = 12030524,
    kFileSetAccessRefused = 12030527,
    kFileWindowCannotMove = 12030545,
    kFileWriteBackGap = 12030624,
    kFileWriteBackShort = 12030630,
    kFileSyncWriteBack = 12030660,
    kFileSync = 12030661,
};

// Growing a file writes zeros in pieces of this size.
constexpr int64_t kZeroPiece = 512;

// The window a read-only stream fills after a jump.
constexpr int64_t kShortWindow = 4096;

// Every access to a file is positional: descriptors of one file may share
// their offset (duplicates do), so no read or write relies on it.

// The file's size; -1 when it cannot be examined.
int64_t SizeOfFile(FILE* file)
{
    struct stat st;
    return fstat(fileno(file), &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
}

// Reads up to size bytes at offset; the count read (short only at the
// file's end), or -1 on an error.
int64_t ReadAt(FILE* file, uint8_t* buffer, int64_t size, int64_t offset)
{
    const int fd = fileno(file);
    int64_t done = 0;
    while (done < size) {
        const ssize_t n = pread(fd, buffer + done, static_cast<size_t>(size - done),
                                static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        done += n;
    }
    return done;
}

// Reads size bytes at offset into buffer like ReadAt and, in the same call,
// up to afterSize bytes that follow them into after; *afterGot is how many
// of those came (0 when the first read fell short).
int64_t ReadAtWithAfter(FILE* file, uint8_t* buffer, int64_t size, uint8_t* after, int64_t afterSize,
                        int64_t offset, int64_t* afterGot)
{
    *afterGot = 0;
    iovec pieces[2] = {{buffer, static_cast<size_t>(size)}, {after, static_cast<size_t>(afterSize)}};
    ssize_t n;
    do
        n = preadv(fileno(file), pieces, 2, static_cast<off_t>(offset));
    while (n < 0 && errno == EINTR);
    if (n < 0)
        return -1;
    if (n >= size) {
        *afterGot = n - size;
        return size;
    }
    const int64_t rest = ReadAt(file, buffer + n, size - n, offset + n);
    return rest < 0 ? -1 : n + rest;
}

// Writes size bytes at offset (at the file's end for a file opened for
// appending); false when not all of them could be written.
bool WriteAt(FILE* file, const uint8_t* data, int64_t size, int64_t offset)
{
    const int fd = fileno(file);
    int64_t done = 0;
    while (done < size) {
        const ssize_t n = pwrite(fd, data + done, static_cast<size_t>(size - done),
                                 static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// Modes 2 and 5 empty the file they open.
bool EmptiesOnOpen(int mode)
{
    return mode == kEosModeWrite || mode == kEosModeUpdateNew;
}

// ---- Advisory locks ----------------------------------------------------------

enum : int { kLockNone = 0, kLockShared = 1, kLockExclusive = 2 };

// Sets the process's whole-file lock on the file to a level, through any of
// its descriptors (a new level replaces the old one; failing leaves it).
bool SetProcessLock(FILE* file, int level)
{
    struct flock fl;
    std::memset(&fl, 0, sizeof fl);
    fl.l_type = level == kLockExclusive ? F_WRLCK : level == kLockShared ? F_RDLCK : F_UNLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = 0;
    return fcntl(fileno(file), F_SETLK, &fl) == 0;
}

// Whether a lock of the level can be set through the file's descriptor: a
// shared lock needs it open for reading, an exclusive one for writing.
bool CanCarry(FILE* file, int level)
{
    if (level == kLockNone)
        return true;
    const int flags = fcntl(fileno(file), F_GETFL);
    if (flags < 0)
        return false;
    const int access = flags & O_ACCMODE;
    return level == kLockShared ? access != O_WRONLY : access != O_RDONLY;
}

int LockLevelOfMode(int mode, bool noLock)
{
    if (noLock)
        return kLockNone;
    return mode == kEosModeRead ? kLockShared : kLockExclusive;
}

// Identity of a file, whatever path names it.
struct FileId {
    dev_t dev;
    ino_t ino;
    bool operator<(const FileId& o) const { return dev != o.dev ? dev < o.dev : ino < o.ino; }
    bool operator==(const FileId& o) const { return dev == o.dev && ino == o.ino; }
};

FileId IdOfIdentity(const EosFileIdentity& identity)
{
    return FileId{static_cast<dev_t>(identity.device), static_cast<ino_t>(identity.inode)};
}

bool IdOfPath(const CUnicodeString& path, FileId* id)
{
    char* bytes = WideToMultiByte(path.GetBuffer(), kCodePageLocale);
    struct stat st;
    bool ok = bytes && *bytes && stat(bytes, &st) == 0;
    delete[] bytes;
    if (ok)
        *id = FileId{st.st_dev, st.st_ino};
    return ok;
}

// The registry of the process; it is made on first use and marked gone when
// the process's static objects are destroyed.
std::atomic<bool> g_registryGone{false};

struct RegistryHolder {
    CEosFileRegistry registry;
    ~RegistryHolder() { g_registryGone = true; }
};

}  // namespace

// =============================================================================
// CEosFileRegistry

struct CEosFileRegistry::State {
    struct PathRecord;

    enum RecordState { kInUse, kIdle, kParked, kLoose };

    struct FileRecord {
        FILE* file;
        bool noLock;
        int mode;
        RecordState state;
        FileId id;
        PathRecord* owner;
    };

    // Per path: the files streams hold, read-only files kept for reuse, and
    // files kept open only because closing them would drop a lock that
    // another stream of the same file still relies on.
    struct PathRecord {
        CUnicodeString path;
        std::map<FILE*, FileRecord*> open;
        std::vector<FileRecord*> idle;
        std::vector<FileRecord*> parked;
    };

    // Every open descriptor of one file, and the lock level the process
    // holds on it.
    struct FileGroup {
        std::vector<FileRecord*> live;
        int held = kLockNone;
    };

    std::map<CUnicodeString, PathRecord, CUnicodeStringLess> paths;
    std::map<FileId, FileGroup> groups;

    static int Need(const FileRecord* r)
    {
        return r->state == kInUse ? LockLevelOfMode(r->mode, r->noLock) : kLockNone;
    }

    static int Desired(const FileGroup& g)
    {
        int level = kLockNone;
        for (const FileRecord* r : g.live)
            level = std::max(level, Need(r));
        return level;
    }

    // A descriptor of the group that can carry a lock of the level (file
    // when it can); null when none can.
    static FILE* Carrier(const FileGroup& g, int level, FILE* file = nullptr)
    {
        if (file && CanCarry(file, level))
            return file;
        for (const FileRecord* r : g.live)
            if (CanCarry(r->file, level))
                return r->file;
        return nullptr;
    }

    // Brings the held lock to what the streams in use need (lowering always
    // succeeds; raising only fails when another process holds the file).
    static void Settle(FileGroup& g)
    {
        int desired = Desired(g);
        if (desired == g.held)
            return;
        FILE* via = Carrier(g, desired);
        if (via && SetProcessLock(via, desired))
            g.held = desired;
    }

    // Raises the held lock to at least level, through file when it can
    // carry it, else through another descriptor of the group; false when
    // the lock cannot be had (the lock held before stays).
    static bool Raise(FileGroup& g, FILE* file, int level)
    {
        if (level <= g.held)
            return true;
        FILE* via = Carrier(g, level, file);
        if (!via || !SetProcessLock(via, level))
            return false;
        g.held = level;
        return true;
    }

    // A descriptor of the group was closed unexpectedly, which dropped the
    // process's lock on the file: take what is needed again.
    static void Reassert(FileGroup& g)
    {
        g.held = kLockNone;
        Settle(g);
    }

    void CloseRecord(FileRecord* r)
    {
        FileId id = r->id;
        auto git = groups.find(id);
        EosCloseFile(r->file, r->noLock ? kEosFileNoLock : 0);
        if (git != groups.end()) {
            FileGroup& g = git->second;
            g.live.erase(std::remove(g.live.begin(), g.live.end(), r), g.live.end());
            // Closing a descriptor ends every lock of the process on the
            // file; nothing in use needed one, or the record would have been
            // parked.
            g.held = kLockNone;
            if (g.live.empty())
                groups.erase(git);
        }
        delete r;
    }

    // A record that no stream uses and that is not kept idle: closed, or
    // parked while closing it would take away a lock still needed.
    void Dispose(FileRecord* r)
    {
        auto git = groups.find(r->id);
        if (git != groups.end() && Desired(git->second) != kLockNone) {
            fflush(r->file);
            r->state = kParked;
            r->owner->parked.push_back(r);
            return;
        }
        CloseRecord(r);
    }

    // Closes the parked records of a file once no stream needs its lock.
    void ReleaseParked(const FileId& id)
    {
        auto git = groups.find(id);
        if (git == groups.end() || Desired(git->second) != kLockNone)
            return;
        std::vector<FileRecord*> parked;
        for (FileRecord* r : git->second.live)
            if (r->state == kParked)
                parked.push_back(r);
        for (FileRecord* r : parked) {
            PathRecord* owner = r->owner;
            owner->parked.erase(std::remove(owner->parked.begin(), owner->parked.end(), r),
                                owner->parked.end());
            CloseRecord(r);
            Prune(owner);
        }
    }

    void Prune(PathRecord* p)
    {
        if (p->open.empty() && p->idle.empty() && p->parked.empty()) {
            const CUnicodeString key = p->path;  // the record holding it goes
            paths.erase(key);
        }
    }

    // Prune by path: closing records on the way may have removed the path's
    // record already.
    void PrunePath(const CUnicodeString& path)
    {
        auto it = paths.find(path);
        if (it != paths.end())
            Prune(&it->second);
    }

    void TakeIntoUse(PathRecord& p, FileRecord* r, bool noLock)
    {
        r->state = kInUse;
        r->noLock = noLock;
        p.open[r->file] = r;
    }

    // An idle or parked file of the path for the mode, opened on the file
    // target; null with *failed clear when there is none, null with *failed
    // set when one was there but its lock could not be had.
    FILE* Reuse(PathRecord& p, int mode, bool noLock, const FileId& target, bool* failed)
    {
        *failed = false;
        std::vector<FileRecord*>* list = nullptr;
        size_t index = 0;
        if (mode == kEosModeRead) {
            // The most recently returned first.
            for (size_t i = p.idle.size(); i > 0 && !list; --i) {
                if (p.idle[i - 1]->id == target) {
                    list = &p.idle;
                    index = i - 1;
                }
            }
        }
        for (size_t i = p.parked.size(); i > 0 && !list; --i) {
            if (p.parked[i - 1]->mode == mode && p.parked[i - 1]->id == target) {
                list = &p.parked;
                index = i - 1;
            }
        }
        if (!list)
            return nullptr;

        FileRecord* r = (*list)[index];
        FileGroup& g = groups[r->id];
        if (!Raise(g, r->file, LockLevelOfMode(mode, noLock))) {
            *failed = true;
            return nullptr;
        }
        if (EmptiesOnOpen(mode) && ftruncate(fileno(r->file), 0) != 0) {
            Settle(g);
            *failed = true;
            return nullptr;
        }
        clearerr(r->file);
        list->erase(list->begin() + static_cast<std::ptrdiff_t>(index));
        TakeIntoUse(p, r, noLock);
        return r->file;
    }

    // A new descriptor of a file the process holds (a duplicate of one of
    // the group's descriptors that allows the mode), taking no lock of its
    // own; null when none allows it. Appending needs a descriptor opened for
    // it and is never served this way.
    static FILE* Duplicate(const FileGroup& g, int mode)
    {
        if (mode == kEosModeAppend)
            return nullptr;
        for (const FileRecord* r : g.live) {
            const int fd = fileno(r->file);
            const int flags = fcntl(fd, F_GETFL);
            if (flags < 0 || (flags & O_APPEND))
                continue;
            const int access = flags & O_ACCMODE;
            if (mode == kEosModeRead ? access == O_WRONLY : access != O_RDWR)
                continue;
            const int copy = fcntl(fd, F_DUPFD_CLOEXEC, 0);
            if (copy < 0)
                return nullptr;
            FILE* file = fdopen(copy, mode == kEosModeRead ? "rb" : "r+b");
            if (!file)
                close(copy);
            return file;
        }
        return nullptr;
    }

    // A descriptor newly opened for the path, or (bound) duplicated from one
    // the process holds of the bound file; null when none can be had.
    FILE* OpenNew(PathRecord& p, const CUnicodeString& path, int mode, bool noLock,
                  const FileId* bound)
    {
        int need = LockLevelOfMode(mode, noLock);
        // When the file already has descriptors here, the process's lock on
        // it is raised through one of them first and the new descriptor
        // takes none: a lock taken through it could lower the level others
        // need, and a descriptor closed after a refused lock would drop
        // theirs.
        FileGroup* known = nullptr;
        FileId pathId;
        const bool pathNamesFile = IdOfPath(path, &pathId);
        const bool pathIsBound = pathNamesFile && (!bound || pathId == *bound);
        const FileId* target = bound ? bound : pathNamesFile ? &pathId : nullptr;
        if (target) {
            auto git = groups.find(*target);
            if (git != groups.end() && !git->second.live.empty())
                known = &git->second;
        }
        // A writer that opens beside readers finds no descriptor that can
        // carry its lock: the new one carries it.
        const bool carried = !known || need <= known->held || Carrier(*known, need);
        // A file is emptied only once its lock is granted and, when the
        // stream is bound to it, its identity confirmed (the path may name
        // another file by then).
        const int openMode = (bound || !carried) && EmptiesOnOpen(mode) ? kEosModeUpdate : mode;
        FILE* file = nullptr;
        if (known) {
            if (carried && !Raise(*known, nullptr, need))
                return nullptr;
            if (bound)
                file = Duplicate(*known, mode);
            if (!file && pathIsBound)
                file = EosOpenFile(path.GetBuffer(), openMode, kEosFileNoLock);
            if (file && !carried && !Raise(*known, file, need)) {
                // Closing it drops the process's locks on the file.
                EosCloseFile(file, kEosFileNoLock);
                file = nullptr;
            }
            if (!file) {
                Reassert(*known);
                return nullptr;
            }
        } else if (pathIsBound || !bound) {
            file = EosOpenFile(path.GetBuffer(), openMode, noLock ? kEosFileNoLock : 0);
            if (!file)
                return nullptr;
        } else {
            return nullptr;  // the bound file is out of reach
        }

        // The stream's window is the only buffer: a buffer of the C library
        // could hand a reused handle, or a reader beside a writer of the same
        // file, bytes that the file no longer holds.
        setvbuf(file, nullptr, _IONBF, 0);

        struct stat st;
        if (fstat(fileno(file), &st) != 0 || S_ISDIR(st.st_mode)) {
            EosCloseFile(file, kEosFileNoLock);
            if (known)
                Reassert(*known);
            return nullptr;
        }
        FileId id{st.st_dev, st.st_ino};
        FileGroup& g = groups[id];
        bool lockedByOpen = !known && !noLock;
        if (g.live.empty())
            g.held = lockedByOpen ? need : kLockNone;
        else if (lockedByOpen)
            g.held = need;  // the new descriptor's lock replaced the level held

        FileRecord* r = new FileRecord{file, noLock, mode, kLoose, id, &p};
        g.live.push_back(r);
        TakeIntoUse(p, r, noLock);

        bool ok = !bound || id == *bound;
        int desired = Desired(g);
        if (desired != g.held) {
            FILE* via = Carrier(g, desired, file);
            if (via && SetProcessLock(via, desired))
                g.held = desired;
            else if (desired > g.held)
                ok = false;
        }
        if (known && known != &g)
            Settle(*known);  // the path named another file by the time it was opened
        if (ok && openMode != mode && ftruncate(fileno(file), 0) != 0)
            ok = false;
        if (!ok) {
            p.open.erase(file);
            r->state = kLoose;
            Dispose(r);
            ReleaseParked(id);
            return nullptr;
        }
        return file;
    }
};

CEosFileRegistry::CEosFileRegistry() : m_state(new State)
{
    EosRWLockCreate(&m_lock);
}

CEosFileRegistry::~CEosFileRegistry()
{
    CloseAll();
    delete m_state;
    EosRWLockDestroy(&m_lock);
}

CEosFileRegistry* CEosFileRegistry::GetInstance()
{
    if (g_registryGone)
        return nullptr;
    static RegistryHolder holder;
    return g_registryGone ? nullptr : &holder.registry;
}

FILE* CEosFileRegistry::OpenFile(const CUnicodeString& path, int mode, bool noLock,
                                 const EosFileIdentity* bound)
{
    if (path.IsEmpty() || mode < kEosModeRead || mode > kEosModeUpdateNew)
        return nullptr;
    // Without its lock the registry could not keep its records straight
    // between threads, so it opens nothing.
    if (!m_lock)
        return nullptr;
    CEosAutoRWLock guard(m_lock, CEosAutoRWLock::kWrite);
    try {
        auto [it, inserted] = m_state->paths.try_emplace(path);
        State::PathRecord& p = it->second;
        if (inserted)
            p.path = path;
        // A kept handle serves the bound file, or else the file the path
        // names now (none when it names nothing).
        const bool isBound = bound && bound->known;
        FileId target{};
        bool haveTarget = true;
        if (isBound)
            target = IdOfIdentity(*bound);
        else
            haveTarget = IdOfPath(path, &target);
        const FileId* boundFile = isBound ? &target : nullptr;
        bool failed = false;
        FILE* file = haveTarget ? m_state->Reuse(p, mode, noLock, target, &failed) : nullptr;
        if (!file && !failed)
            file = m_state->OpenNew(p, path, mode, noLock, boundFile);
        if (!file)
            m_state->PrunePath(path);
        return file;
    } catch (...) {
        return nullptr;
    }
}

void CEosFileRegistry::CloseFile(const CUnicodeString& path, FILE* file)
{
    if (!file || path.IsEmpty())
        return;
    CEosAutoRWLock guard(m_lock, CEosAutoRWLock::kWrite);
    auto pit = m_state->paths.find(path);
    if (pit == m_state->paths.end())
        return;
    State::PathRecord& p = pit->second;
    auto fit = p.open.find(file);
    if (fit == p.open.end())
        return;
    State::FileRecord* r = fit->second;
    p.open.erase(fit);
    r->state = State::kLoose;

    std::vector<FileId> touched{r->id};
    auto git = m_state->groups.find(r->id);
    if (git != m_state->groups.end())
        State::Settle(git->second);

    try {
        if (r->mode == kEosModeRead && p.idle.size() < kIdleLimit) {
            r->state = State::kIdle;
            p.idle.push_back(r);
        } else {
            m_state->Dispose(r);
        }
        if (p.open.empty()) {
            std::vector<State::FileRecord*> idle;
            idle.swap(p.idle);
            for (State::FileRecord* i : idle) {
                touched.push_back(i->id);
                i->state = State::kLoose;
                m_state->Dispose(i);
            }
        }
    } catch (...) {
        // Out of memory while parking: the records stay where they are.
    }
    for (const FileId& id : touched)
        m_state->ReleaseParked(id);
    m_state->PrunePath(path);
}

bool CEosFileRegistry::HoldsFile(const CUnicodeString& path, FILE* file)
{
    if (!file || path.IsEmpty())
        return false;
    CEosAutoRWLock guard(m_lock, CEosAutoRWLock::kRead);
    auto pit = m_state->paths.find(path);
    return pit != m_state->paths.end() && pit->second.open.count(file) != 0;
}

void CEosFileRegistry::CloseAll()
{
    CEosAutoRWLock guard(m_lock, CEosAutoRWLock::kWrite);
    for (auto& entry : m_state->paths) {
        State::PathRecord& p = entry.second;
        std::vector<State::FileRecord*> all;
        for (auto& f : p.open)
            all.push_back(f.second);
        all.insert(all.end(), p.idle.begin(), p.idle.end());
        all.insert(all.end(), p.parked.begin(), p.parked.end());
        for (State::FileRecord* r : all) {
            EosCloseFile(r->file, r->noLock ? kEosFileNoLock : 0);
            delete r;
        }
    }
    m_state->paths.clear();
    m_state->groups.clear();
}

void EosCloseAllFiles()
{
    if (CEosFileRegistry* registry = CEosFileRegistry::GetInstance())
        registry->CloseAll();
}

// =============================================================================
// CEosFileStream

CEosFileStream::CEosFileStream(const wchar_t* path, uint8_t noLock) : m_noLock(noLock)
{
    if (!path || !*path)
        throw std::runtime_error("CEosFileStream -- Cannot open file!");
    m_path = path;
}

CEosFileStream::~CEosFileStream()
{
    Close();
    delete[] m_window;
}

void CEosFileStream::ResetWindow()
{
    m_afterCount = 0;
    m_cursor = 0;
    m_validEnd = 0;
    m_windowOffset = 0;
    m_dirty = false;
}

void CEosFileStream::ForgetFile()
{
    m_file = nullptr;
    delete[] m_window;
    m_window = nullptr;
    ResetWindow();
    m_length = -1;
    m_position = 0;
    m_appendBase = 0;
    m_mode = kEosModeNone;
    m_access = kEosAccessRead;
}

int CEosFileStream::Open(int mode)
{
    // A refused mode leaves the stream closed like any failed opening.
    int rc = CheckOpenMode(mode);
    Close();
    if (rc != kEosOK)
        return rc;
    if (mode == kEosModeNone)
        return kEosOK;

    CEosFileRegistry* registry = CEosFileRegistry::GetInstance();
    if (!registry)
        return kEosRegistryGone;
    FILE* file = registry->OpenFile(m_path, mode, m_noLock != 0, &m_identity);
    if (!file)
        return kEosCannotOpenFile;

    m_file = file;
    m_mode = mode;
    m_access = EosAccessOfMode(mode);
    if (!m_identity.known) {
        struct stat st;
        if (fstat(fileno(m_file), &st) != 0) {
            Close();
            return kEosCannotOpenFile;
        }
        m_identity.device = static_cast<uint64_t>(st.st_dev);
        m_identity.inode = static_cast<uint64_t>(st.st_ino);
        m_identity.known = true;
    }
    // The window is made on first use: a stream that only reads spans of a
    // window or more reads them straight into the caller's buffer.
    ResetWindow();
    m_position = 0;
    m_appendBase = 0;

    int64_t size = SizeOfFile(m_file);
    if (size < 0) {
        Close();
        return kEosCannotOpenFile;
    }
    if (mode == kEosModeAppend) {
        m_appendBase = size;
        m_length = 0;
    } else {
        m_length = size;
    }
    rc = EosSiteCode(Rewind(), kFileOpenRewind);
    if (rc != kEosOK)
        Close();
    return rc;
}

int CEosFileStream::Close()
{
    if (!m_file)
        return kEosOK;
    // The registry closes every file when the process ends or the kit shuts
    // down; a handle it no longer holds must not be touched again.
    CEosFileRegistry* registry = CEosFileRegistry::GetInstance();
    if (!registry || !registry->HoldsFile(m_path, m_file)) {
        ForgetFile();
        return kEosRegistryGone;
    }
    int rc = kEosOK;
    if (m_access != kEosAccessRead)
        rc = Flush();
    else if (m_dirty)
        rc = WriteBackWindow();  // written before the access was narrowed
    registry->CloseFile(m_path, m_file);
    ForgetFile();
    return EosSiteCode(rc, kFileCloseFlush);
}

int CEosFileStream::Truncate()
{
    if (int rc = CheckWritable(m_file != nullptr, m_access); rc != kEosOK)
        return rc;
    ResetWindow();
    if (m_window)
        std::memset(m_window, 0, kWindowSize);
    m_position = 0;
    m_appendBase = 0;
    m_length = 0;

    CEosFileRegistry* registry = CEosFileRegistry::GetInstance();
    if (!registry || !registry->HoldsFile(m_path, m_file)) {
        ForgetFile();
        return kEosRegistryGone;
    }
    registry->CloseFile(m_path, m_file);
    m_file = nullptr;
    // Update mode reopens as "update, emptied" and keeps reporting mode 4.
    int reopenMode = m_mode == kEosModeUpdate ? kEosModeUpdateNew : m_mode;
    FILE* file = registry->OpenFile(m_path, reopenMode, m_noLock != 0, &m_identity);
    if (!file) {
        ForgetFile();
        return kEosCannotOpenFile;
    }
    m_file = file;
    m_access = EosAccessOfMode(m_mode);
    if (m_mode == kEosModeAppend) {
        // Appending keeps the file's content out of reach, as at opening, so
        // that cutting the stream later never cuts into it.
        int64_t size = SizeOfFile(m_file);
        if (size < 0) {
            Close();
            return kEosCannotOpenFile;
        }
        m_appendBase = size;
    }
    int rc = EosSiteCode(Rewind(), kFileTruncateRewind);
    if (rc != kEosOK)
        Close();
    return rc;
}

void CEosFileStream::Discard()
{
    Close();
    // A file that was renamed over the path since is not this stream's.
    FileId now;
    if (!m_identity.known || (IdOfPath(m_path, &now) && now == IdOfIdentity(m_identity)))
        EosRemoveFile(m_path.GetBuffer());
    delete this;
}

bool CEosFileStream::IsEOF()
{
    return !m_file || m_position >= m_length;
}

bool CEosFileStream::PositionInWindow() const
{
    if (m_position < m_windowOffset)
        return false;
    int64_t end = m_windowOffset + m_validEnd;
    if (m_position < end)
        return true;
    // At the end of a window that is not full and reaches the stream's end:
    // the window can grow there by writing.
    return m_validEnd < kWindowSize && end >= m_length && m_position - m_windowOffset < kWindowSize;
}

bool CEosFileStream::MustLeaveWindow() const
{
    if (!m_dirty)
        return false;
    if (m_position < m_windowOffset)
        return true;
    int64_t end = m_windowOffset + m_validEnd;
    return m_position >= end && (m_validEnd == kWindowSize || end < m_length);
}

int CEosFileStream::MoveWindow()
{
    if (!m_window) {
        m_window = new (std::nothrow) uint8_t[kWindowSize]();
        if (!m_window)
            return kFileWindowCannotMove;
    }
    if (PositionInWindow()) {
        m_cursor = m_position - m_windowOffset;
        return kEosOK;
    }
    if (!m_file || m_dirty || m_position > m_length)
        return kFileWindowCannotMove;
    // A read-only stream that jumps (to an entry's header in a package, say)
    // fills a short window first; reading on from it fills whole windows.
    // A window holds no more than what is read soon after.
    const bool jump = m_position != m_windowOffset + m_validEnd;
    const int64_t span = jump && m_access == kEosAccessRead ? kShortWindow : kWindowSize;
    int64_t want = std::min<int64_t>(m_length - m_position, span);
    int64_t got = 0;
    // A write-only file has nothing to give; the window then starts empty
    // and only the bytes written into it go back to the file.
    if (want > 0 && m_access != kEosAccessWrite) {
        got = ReadAt(m_file, m_window, want, m_position + m_appendBase);
        if (got < 0)
            return kFileWindowCannotMove;
    }
    m_cursor = 0;
    m_validEnd = got;
    m_windowOffset = m_position;
    return kEosOK;
}

int CEosFileStream::WriteBackWindow()
{
    m_afterCount = 0;
    if (!m_file)
        return kEosNotOpen;
    if (!m_dirty)
        return kEosOK;
    int64_t size = SizeOfFile(m_file);
    if (size < 0)
        return kEosFailure;
    if (m_mode == kEosModeAppend)
        size -= m_appendBase;
    if (size < m_windowOffset)
        return kFileWriteBackGap;
    if (!WriteAt(m_file, m_window, m_validEnd, m_windowOffset + m_appendBase))
        return kFileWriteBackShort;
    m_windowOffset += m_validEnd;
    m_cursor = 0;
    m_validEnd = 0;
    m_dirty = false;
    return kEosOK;
}

int CEosFileStream::PeekByte(int32_t* value)
{
    if (!value)
        return kEosBadArgument;
    int rc = CheckReadable(m_file != nullptr, m_access);
    if (rc != kEosOK)
        return rc;
    if (MustLeaveWindow() && (rc = WriteBackWindow()) != kEosOK)
        return EosSiteCode(rc, kFilePeekWriteBack);
    if ((rc = MoveWindow()) != kEosOK)
        return EosSiteCode(rc, kFilePeekMove);
    *value = m_cursor < m_validEnd ? m_window[m_cursor] : -1;
    return kEosOK;
}

int CEosFileStream::Read(void* buffer, int64_t size, int64_t* bytesRead)
{
    if (bytesRead)
        *bytesRead = 0;
    if (int rc = CheckReadable(m_file != nullptr, m_access); rc != kEosOK)
        return rc;
    if (!buffer || size < 0)
        return kFileReadArgs;
    uint8_t* out = static_cast<uint8_t*>(buffer);
    int64_t count = 0;
    while (count < size) {
        int rc;
        if (MustLeaveWindow() && (rc = WriteBackWindow()) != kEosOK)
            return EosSiteCode(rc, kFileReadWriteBack);
        // A span of half a window or more outside the window goes from the
        // file straight into the caller's buffer. The window holds no
        // unwritten bytes here (written back above, or never written), so
        // the file has the current bytes; the window stays where it was.
        if (!m_dirty && size - count >= kWindowSize / 2 && !PositionInWindow()) {
            const int64_t want = std::min(size - count, m_length - m_position);
            if (want <= 0)
                break;
            const int64_t got = ReadAt(m_file, out + count, want, m_position + m_appendBase);
            if (got < 0)
                return kFileReadDirect;
            m_position += got;
            count += got;
            if (bytesRead)
                *bytesRead = count;
            if (got < want)
                break;
            continue;
        }
        if ((rc = MoveWindow()) != kEosOK)
            return EosSiteCode(rc, kFileReadMove);
        int64_t n = std::min(size - count, m_validEnd - m_cursor);
        if (n <= 0)
            break;
        std::memcpy(out + count, m_window + m_cursor, static_cast<size_t>(n));
        m_cursor += n;
        m_position += n;
        count += n;
        if (bytesRead)
            *bytesRead = count;
    }
    return kEosOK;
}

int CEosFileStream::ReadSpan(int64_t offset, void* buffer, int64_t size, int64_t* bytesRead, int64_t keepAfter)
{
    if (bytesRead)
        *bytesRead = 0;
    if (int rc = CheckReadable(m_file != nullptr, m_access); rc != kEosOK)
        return rc;
    if (!buffer || size < 0 || offset < 0 || !bytesRead)
        return kFileReadArgs;
    if (m_dirty) {
        const int rc = WriteBackWindow();
        if (rc != kEosOK)
            return EosSiteCode(rc, kFileReadWriteBack);
    }
    const int64_t want = std::min(size, m_length - offset);
    if (want <= 0)
        return kEosOK;
    const bool reading = m_access == kEosAccessRead;
    if (reading && m_afterCount > 0 && offset >= m_afterOffset && want <= m_afterOffset + m_afterCount - offset) {
        std::memcpy(buffer, m_after + (offset - m_afterOffset), static_cast<size_t>(want));
        *bytesRead = want;
        return kEosOK;
    }
    const int64_t after = reading ? std::min({keepAfter, int64_t(kAfterSize), m_length - offset - want}) : 0;
    int64_t got;
    if (after > 0) {
        int64_t kept = 0;
        got = ReadAtWithAfter(m_file, static_cast<uint8_t*>(buffer), want, m_after, after, offset + m_appendBase,
                              &kept);
        m_afterOffset = offset + want;
        m_afterCount = got == want ? kept : 0;
    } else {
        got = ReadAt(m_file, static_cast<uint8_t*>(buffer), want, offset + m_appendBase);
    }
    if (got < 0)
        return kFileReadDirect;
    *bytesRead = got;
    return kEosOK;
}

int CEosFileStream::Write(const void* data, int64_t size)
{
    if (int rc = CheckWritable(m_file != nullptr, m_access); rc != kEosOK)
        return rc;
    m_afterCount = 0;
    if (!data || size < 0)
        return kEosBadArgument;
    const uint8_t* in = static_cast<const uint8_t*>(data);
    int64_t done = 0;
    while (done < size) {
        int rc;
        if ((MustLeaveWindow() || (m_dirty && m_cursor >= kWindowSize)) &&
            (rc = WriteBackWindow()) != kEosOK)
            return EosSiteCode(rc, kFileWriteWriteBack);
        if ((rc = MoveWindow()) != kEosOK)
            return EosSiteCode(rc, kFileWriteMove);
        int64_t n = std::min(size - done, kWindowSize - m_cursor);
        if (n <= 0)
            return kFileWriteMove;
        std::memcpy(m_window + m_cursor, in + done, static_cast<size_t>(n));
        m_cursor += n;
        if (m_cursor > m_validEnd)
            m_validEnd = m_cursor;
        m_position += n;
        done += n;
        m_dirty = true;
        if (m_position > m_length)
            m_length = m_position;
    }
    return kEosOK;
}

int CEosFileStream::Flush()
{
    if (int rc = CheckWritable(m_file != nullptr, m_access); rc != kEosOK)
        return rc;
    return EosSiteCode(WriteBackWindow(), kFileFlush);
}

int CEosFileStream::Seek(int64_t offset, int origin)
{
    if (!m_file)
        return kEosNotOpen;
    int64_t target;
    int rc = SeekTarget(m_position, m_length, offset, origin, kFileSeekRange, &target);
    if (rc == kEosOK)
        m_position = target;
    return rc;
}

int CEosFileStream::SetLength(int64_t length)
{
    if (int rc = CheckWritable(m_file != nullptr, m_access); rc != kEosOK)
        return rc;
    if (length < 0 || length == m_length)
        return kEosOK;
    if (length == 0)
        return EosSiteCode(Truncate(), kFileSetLengthTruncate);

    int rc = WriteBackWindow();
    if (rc != kEosOK)
        return EosSiteCode(rc, kFileSetLengthWriteBack);
    int64_t position = Tell();
    if (length > m_length) {
        if ((rc = Seek(0, kEosSeekEnd)) != kEosOK)
            return EosSiteCode(rc, kFileSetLengthSeekEnd);
        static const uint8_t kZeros[kZeroPiece] = {};
        for (int64_t left = length - m_length; left > 0;) {
            int64_t n = std::min(left, kZeroPiece);
            if ((rc = Write(kZeros, n)) != kEosOK)
                return EosSiteCode(rc, kFileSetLengthZeros);
            left -= n;
        }
        return EosSiteCode(Seek(position, kEosSeekStart), kFileSetLengthSeekBack);
    }
    if (ftruncate(fileno(m_file), static_cast<off_t>(length + m_appendBase)) != 0)
        return kFileSetLengthCut;
    if (m_window)
        std::memset(m_window, 0, kWindowSize);
    ResetWindow();
    m_length = length;
    return EosSiteCode(Seek(std::min(length, position), kEosSeekStart), kFileSetLengthSeek);
}

IEosStream* CEosFileStream::Clone()
{
    if (GetKind() != kEosKindFile)
        return nullptr;
    CEosFileStream* clone = nullptr;
    try {
        clone = new (std::nothrow) CEosFileStream(m_path.GetBuffer(), m_noLock);
    } catch (...) {
        return nullptr;
    }
    if (clone)
        clone->m_identity = m_identity;
    return clone;
}

int CEosFileStream::SyncData()
{
    if (!m_file)
        return kEosNotOpen;
    if (m_dirty) {
        const int rc = WriteBackWindow();
        if (rc != kEosOK)
            return EosSiteCode(rc, kFileSyncWriteBack);
    }
    if (fdatasync(fileno(m_file)) != 0)
        return kFileSync;
    return kEosOK;
}

int CEosFileStream::SetAccess(int access)
{
    m_afterCount = 0;
    return ChangeAccess(&m_access, access, kFileSetAccessClosed, kFileSetAccessRefused);
}

bool CEosFileStream::SupportsAccess(int access)
{
    return IsKnownAccess(access);
}
