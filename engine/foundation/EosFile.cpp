#include "foundation/EosFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <charconv>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cwchar>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "foundation/CodePage.h"
#include "foundation/NumberText.h"
#include "foundation/UnicodeString.h"

namespace {

// A wide path converted to bytes in the locale's code page. get() is null
// when the path is null or empty, or when the conversion fails or is empty.
class NarrowPath {
public:
    explicit NarrowPath(const wchar_t* path)
        : m_bytes(path && *path ? WideToMultiByte(path, kCodePageLocale) : nullptr)
    {
    }
    ~NarrowPath() { delete[] m_bytes; }
    NarrowPath(const NarrowPath&) = delete;
    NarrowPath& operator=(const NarrowPath&) = delete;

    const char* get() const { return m_bytes && *m_bytes ? m_bytes : nullptr; }

private:
    char* m_bytes;
};

bool IsSeparator(wchar_t ch)
{
    return ch == L'/' || ch == L'\\';
}

// Index of the last separator, or -1.
long LastSeparator(const wchar_t* text, size_t length)
{
    for (size_t i = length; i > 0; --i) {
        if (IsSeparator(text[i - 1]))
            return static_cast<long>(i - 1);
    }
    return -1;
}

// Whole-file advisory lock of the process (F_RDLCK, F_WRLCK or F_UNLCK).
bool SetFileLock(int fd, short type)
{
    struct flock fl;
    std::memset(&fl, 0, sizeof fl);
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = 0;
    return fcntl(fd, F_SETLK, &fl) == 0;
}

// Copies text into buffer, cut to size - 1 characters, and terminates it.
int CopyCut(int size, wchar_t* buffer, const std::wstring& text)
{
    size_t n = text.size();
    if (n > static_cast<size_t>(size - 1))
        n = static_cast<size_t>(size - 1);
    wmemcpy(buffer, text.data(), n);
    buffer[n] = 0;
    return static_cast<int>(n);
}

// Removes the directory entry `name` of the directory parentFd and all it
// holds, without following links and without changing the working
// directory. True when the directory itself was removed.
bool RemoveTreeAt(int parentFd, const char* name)
{
    int fd = openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    DIR* dir = fdopendir(fd);
    if (!dir) {
        close(fd);
        return false;
    }
    // Entries are collected first so that removing them cannot disturb the
    // directory stream.
    std::vector<std::string> files;
    std::vector<std::string> dirs;
    while (struct dirent* entry = readdir(dir)) {
        const char* n = entry->d_name;
        if (std::strcmp(n, ".") == 0 || std::strcmp(n, "..") == 0)
            continue;
        bool isDir = false;
        if (entry->d_type == DT_DIR) {
            isDir = true;
        } else if (entry->d_type == DT_UNKNOWN) {
            struct stat st;
            isDir = fstatat(fd, n, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
        }
        (isDir ? dirs : files).emplace_back(n);
    }
    for (const std::string& f : files)
        unlinkat(fd, f.c_str(), 0);
    for (const std::string& d : dirs)
        RemoveTreeAt(fd, d.c_str());
    closedir(dir);
    return unlinkat(parentFd, name, AT_REMOVEDIR) == 0;
}

std::atomic<long> g_tempNameCounter{0};

// TMPDIR when it is an absolute path naming a directory (trailing slashes
// removed), else "/tmp": a TMPDIR that cannot hold work folders must not
// make every temporary file fail.
std::wstring TempDirectoryPath()
{
    const char* chosen = std::getenv("TMPDIR");
    struct stat st;
    if (!chosen || chosen[0] != '/' || stat(chosen, &st) != 0 || !S_ISDIR(st.st_mode))
        return L"/tmp";
    std::unique_ptr<wchar_t[]> wide(MultiByteToWide(chosen, kCodePageLocale));
    if (!wide)
        return L"/tmp";
    std::wstring path(wide.get());
    while (path.size() > 1 && path.back() == L'/')
        path.pop_back();
    return path;
}

// dir, a "/" when it does not end with one, and prefix; empty when an
// argument is null or dir is empty.
std::wstring JoinDirAndPrefix(const wchar_t* dir, const wchar_t* prefix)
{
    if (!dir || !*dir || !prefix)
        return std::wstring();
    std::wstring s(dir);
    if (s.back() != L'/')
        s += L'/';
    s += prefix;
    return s;
}

// The byte template for mkdtemp/mkstemp of a wide name stem, with the wide
// name the result will have once the six "X" are replaced. False when the
// arguments are bad or the name would not fit in size - 1 characters.
bool MakeTemplate(int size, wchar_t* buffer, const wchar_t* dir, const wchar_t* prefix,
                  std::string& bytes, std::wstring& wide)
{
    if (size < 2 || !buffer)
        return false;
    wide = JoinDirAndPrefix(dir, prefix);
    if (wide.empty() || wide.size() + 6 > static_cast<size_t>(size - 1))
        return false;
    NarrowPath stem(wide.c_str());
    if (!stem.get())
        return false;
    bytes = stem.get();
    bytes += "XXXXXX";
    return true;
}

// Writes the finished wide name: the stem and the six characters that
// replaced the "X" (they are ASCII letters and digits).
int FinishTemplate(wchar_t* buffer, const std::string& bytes, std::wstring& wide)
{
    for (size_t i = bytes.size() - 6; i < bytes.size(); ++i)
        wide += static_cast<wchar_t>(static_cast<unsigned char>(bytes[i]));
    wmemcpy(buffer, wide.data(), wide.size());
    buffer[wide.size()] = 0;
    return static_cast<int>(wide.size());
}

// The parent folder of a work entry being made and marked, locked shared
// (when marking is asked) while this lives: a look for stale entries, which
// locks it exclusively, waits for the making to end, and is not waited on
// itself.
class MakingInFolder {
public:
    MakingInFolder(bool marking, const std::string& entryTemplate)
    {
        if (!marking)
            return;
        const size_t slash = entryTemplate.rfind('/');
        const std::string parent =
            slash == std::string::npos ? "." : slash == 0 ? "/" : entryTemplate.substr(0, slash);
        m_fd = open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (m_fd >= 0 && flock(m_fd, LOCK_SH) != 0) {
            close(m_fd);
            m_fd = -1;
        }
    }
    ~MakingInFolder()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    MakingInFolder(const MakingInFolder&) = delete;
    MakingInFolder& operator=(const MakingInFolder&) = delete;

private:
    int m_fd = -1;
};

// Marks the entry of the descriptor in use: the descriptor with its lock, or
// -1 (the descriptor closed) when the lock cannot be had.
int MarkInUse(int fd)
{
    if (fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

// ---------------------------------------------------------------------------
// Files

FILE* EosOpenFile(const wchar_t* path, int mode, int flags)
{
    struct ModeInfo {
        const char* text;
        int openFlags;
        bool truncate;
    };
    static const ModeInfo kModes[] = {
        {"rb", O_RDONLY, false},
        {"wb", O_WRONLY | O_CREAT, true},
        {"ab", O_WRONLY | O_CREAT | O_APPEND, false},
        {"r+b", O_RDWR, false},
        {"w+b", O_RDWR | O_CREAT, true},
    };
    if (mode < kEosOpenRead || mode > kEosOpenCreateRW)
        return nullptr;
    NarrowPath bytes(path);
    if (!bytes.get())
        return nullptr;
    const ModeInfo& m = kModes[mode - 1];

    // The file is opened without truncation and emptied only once the lock
    // is granted, so that a refused open leaves the holder's content alone.
    int fd = open(bytes.get(), m.openFlags | O_CLOEXEC, 0666);
    if (fd < 0)
        return nullptr;
    if (!(flags & kEosFileNoLock) &&
        !SetFileLock(fd, mode == kEosOpenRead ? F_RDLCK : F_WRLCK)) {
        close(fd);
        return nullptr;
    }
    if (m.truncate && ftruncate(fd, 0) != 0) {
        close(fd);
        return nullptr;
    }
    FILE* file = fdopen(fd, m.text);
    if (!file)
        close(fd);
    return file;
}

int EosCloseFile(FILE* file, int flags)
{
    if (!file)
        return 0;
    // Buffered bytes reach the file before another process may take it.
    fflush(file);
    if (!(flags & kEosFileNoLock))
        SetFileLock(fileno(file), F_UNLCK);
    return fclose(file);
}

bool EosRemoveFile(const wchar_t* path)
{
    NarrowPath bytes(path);
    return bytes.get() && unlink(bytes.get()) == 0;
}

namespace {

std::atomic<EosRenameWrapper> g_renameWrapper{nullptr};

bool SyncFileOrFolder(const char* path, bool folder)
{
    const int fd = open(path, O_RDONLY | O_CLOEXEC | (folder ? O_DIRECTORY : 0));
    if (fd < 0)
        return false;
    const bool synced = fsync(fd) == 0;
    close(fd);
    return synced;
}

// The permissions a file that takes the place of path gets: those of the
// file there, or what the process's file-creation mask leaves of 0666.
mode_t ModeForReplacing(const char* path)
{
    struct stat info;
    if (stat(path, &info) == 0)
        return info.st_mode & 07777;
    // The mask is read, not set: setting it would race other threads.
    mode_t mask = 022;
    if (FILE* status = std::fopen("/proc/self/status", "re")) {
        char line[256];
        while (std::fgets(line, sizeof line, status) != nullptr) {
            if (std::strncmp(line, "Umask:", 6) != 0)
                continue;
            const char* digits = line + 6;
            while (*digits == ' ' || *digits == '\t')
                ++digits;
            unsigned value = 0;
            const auto [end, error] = std::from_chars(digits, line + std::strlen(line), value, 8);
            if (error == std::errc() && end != digits)
                mask = static_cast<mode_t>(value & 0777);
            break;
        }
        std::fclose(status);
    }
    return 0666 & ~mask;
}

// The folder of a byte path ("." for a bare name).
std::string FolderOfBytes(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    if (slash == nullptr)
        return ".";
    return slash == path ? std::string("/") : std::string(path, static_cast<size_t>(slash - path));
}

}  // namespace

void EosSetRenameWrapper(EosRenameWrapper wrapper)
{
    g_renameWrapper.store(wrapper);
}

int EosRenamePath(const char* from, const char* to)
{
    if (from == nullptr || to == nullptr)
        return -1;
    if (EosRenameWrapper wrapper = g_renameWrapper.load())
        return wrapper(from, to) == 0 ? 0 : -1;
    return rename(from, to) == 0 ? 0 : -1;
}

bool EosRenameFile(const wchar_t* from, const wchar_t* to)
{
    NarrowPath source(from);
    NarrowPath target(to);
    if (!source.get() || !target.get())
        return false;
    chmod(source.get(), ModeForReplacing(target.get()));
    if (!SyncFileOrFolder(source.get(), false) || EosRenamePath(source.get(), target.get()) != 0)
        return false;
    SyncFileOrFolder(FolderOfBytes(target.get()).c_str(), true);
    return true;
}

bool EosCreateDirectory(const wchar_t* path)
{
    NarrowPath bytes(path);
    return bytes.get() && mkdir(bytes.get(), 0775) == 0;
}

bool EosFileExists(const wchar_t* path)
{
    NarrowPath bytes(path);
    struct stat st;
    return bytes.get() && stat(bytes.get(), &st) == 0;
}

int64_t EosGetFileSize(const wchar_t* path)
{
    NarrowPath bytes(path);
    struct stat st;
    if (!bytes.get() || stat(bytes.get(), &st) != 0)
        return -1;
    return static_cast<int64_t>(st.st_size);
}

bool EosRemoveDirTree(const wchar_t* path)
{
    NarrowPath bytes(path);
    return bytes.get() && EosRemoveDirTreeA(bytes.get());
}

bool EosRemoveDirTreeA(const char* path)
{
    if (!path || !*path)
        return false;
    // Trailing separators would make the last name resolve through a link.
    std::string p(path);
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    if (p == "/")
        return false;
    return RemoveTreeAt(AT_FDCWD, p.c_str());
}

int EosMakeTempFileName(int size, wchar_t* buffer, const wchar_t* dir, const wchar_t* prefix)
{
    if (size < 2 || !buffer)
        return 0;
    std::wstring name = JoinDirAndPrefix(dir, prefix);
    if (name.empty())
        return 0;
    long count = g_tempNameCounter.fetch_add(1, std::memory_order_relaxed) + 1;
    AppendNumberText(name, IntegerText(static_cast<int64_t>(time(nullptr))) + "-" + IntegerText(count));
    return CopyCut(size, buffer, name);
}

int EosGetTempDirectory(int size, wchar_t* buffer)
{
    if (size < 1 || !buffer)
        return 0;
    return CopyCut(size, buffer, TempDirectoryPath());
}

int EosCreatePrivateTempDirectory(int size, wchar_t* buffer, const wchar_t* dir,
                                  const wchar_t* prefix, int* inUse)
{
    if (inUse)
        *inUse = -1;
    std::string bytes;
    std::wstring wide;
    if (!MakeTemplate(size, buffer, dir, prefix, bytes, wide))
        return 0;
    const MakingInFolder making(inUse != nullptr, bytes);
    if (!mkdtemp(bytes.data()))
        return 0;
    if (inUse)
        *inUse = MarkInUse(open(bytes.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    return FinishTemplate(buffer, bytes, wide);
}

FILE* EosCreateTempFile(int size, wchar_t* buffer, const wchar_t* dir, const wchar_t* prefix, int* inUse)
{
    if (inUse)
        *inUse = -1;
    std::string bytes;
    std::wstring wide;
    if (!MakeTemplate(size, buffer, dir, prefix, bytes, wide))
        return nullptr;
    const MakingInFolder making(inUse != nullptr, bytes);
    // mkostemp creates the file with O_EXCL and mode 0600 and tries new
    // random names while a name is taken.
    int fd = mkostemp(bytes.data(), O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    FILE* file = fdopen(fd, "w+b");
    if (!file) {
        close(fd);
        unlink(bytes.c_str());
        return nullptr;
    }
    // The mark shares the file's open description, so that it stays when
    // the file is closed.
    if (inUse)
        *inUse = MarkInUse(fcntl(fd, F_DUPFD_CLOEXEC, 0));
    FinishTemplate(buffer, bytes, wide);
    return file;
}

void EosReleaseInUse(int inUse)
{
    if (inUse >= 0)
        close(inUse);
}

int EosCreateTempFileA(std::string& path, const char* dir, const char* prefix, int* inUse)
{
    if (inUse)
        *inUse = -1;
    path.clear();
    if (!dir || !*dir || !prefix)
        return -1;
    std::string bytes = std::string(dir) + (dir[std::strlen(dir) - 1] == '/' ? "" : "/") + prefix + "XXXXXX";
    const MakingInFolder making(inUse != nullptr, bytes);
    const int fd = mkostemp(bytes.data(), O_CLOEXEC);
    if (fd < 0)
        return -1;
    if (inUse)
        *inUse = MarkInUse(fcntl(fd, F_DUPFD_CLOEXEC, 0));
    path = bytes;
    return fd;
}

int EosRemoveStaleTemporaries(const wchar_t* dir, const wchar_t* prefix, bool folders)
{
    NarrowPath folder(dir);
    NarrowPath start(prefix);
    return EosRemoveStaleTemporariesA(folder.get(), start.get(), folders);
}

int EosRemoveStaleTemporariesA(const char* dir, const char* prefix, bool folders)
{
    if (!dir || !*dir || !prefix || !*prefix)
        return 0;
    const int fd = open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    // No entry is being made while the folder is held; a folder another
    // process is making an entry in is left for another time.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return 0;
    }
    std::vector<std::string> names;
    const int listed = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (DIR* entries = listed >= 0 ? fdopendir(listed) : nullptr) {
        const size_t length = std::strlen(prefix);
        while (struct dirent* entry = readdir(entries)) {
            if (std::strncmp(entry->d_name, prefix, length) == 0)
                names.emplace_back(entry->d_name);
        }
        closedir(entries);
    } else if (listed >= 0) {
        close(listed);
    }
    int removed = 0;
    for (const std::string& name : names) {
        struct stat st;
        if (fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || st.st_uid != geteuid() ||
            !(folders ? S_ISDIR(st.st_mode) : S_ISREG(st.st_mode)))
            continue;
        const int entry =
            openat(fd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | (folders ? O_DIRECTORY : 0));
        if (entry < 0)
            continue;
        // A mark held by a living process refuses the lock; one whose
        // process ended left none.
        if (flock(entry, LOCK_EX | LOCK_NB) == 0 &&
            (folders ? RemoveTreeAt(fd, name.c_str()) : unlinkat(fd, name.c_str(), 0) == 0))
            ++removed;
        close(entry);
    }
    close(fd);
    return removed;
}

// ---------------------------------------------------------------------------
// Paths

void GetFileExtension(const CUnicodeString& path, CUnicodeString& out)
{
    int32_t point = path.ReverseFind(L'.');
    if (point < 0)
        return;
    out = path.GetBuffer() + point + 1;
}

void GetFileDirectory(const CUnicodeString& path, CUnicodeString& out)
{
    if (path.IsEmpty())
        return;
    long sep = LastSeparator(path.GetBuffer(), path.GetLength());
    if (sep < 0) {
        out = L"/";
        return;
    }
    std::wstring dir(path.GetBuffer(), static_cast<size_t>(sep) + 1);
    out = dir.c_str();
}

CUnicodeString ReplaceFileDirectory(const CUnicodeString& path, const CUnicodeString& newDir)
{
    if (newDir.IsEmpty())
        return path;
    // A path without a separator is all file name.
    long sep = LastSeparator(path.GetBuffer(), path.GetLength());
    std::wstring result(newDir.GetBuffer(), newDir.GetLength());
    if (result.back() != L'/')
        result += L'/';
    result += path.GetBuffer() + (sep + 1);
    return CUnicodeString(result.c_str());
}

bool MakeAbsolutePath(CUnicodeString& path, const CUnicodeString& base)
{
    const wchar_t* p = path.GetBuffer();
    const size_t plen = path.GetLength();
    std::vector<std::wstring> segments;

    // The base's segments come first unless the path is itself absolute;
    // empty segments of the base are dropped.
    if (!base.IsEmpty() && !(plen > 0 && IsSeparator(p[0]))) {
        const wchar_t* b = base.GetBuffer();
        std::wstring seg;
        for (size_t i = 0, n = base.GetLength(); i <= n; ++i) {
            if (i == n || IsSeparator(b[i])) {
                if (!seg.empty())
                    segments.push_back(seg);
                seg.clear();
            } else {
                seg += b[i];
            }
        }
    }

    // The path's segments: empty ones are dropped, except a last one, which
    // marks a path ending with a separator.
    if (plen > 0) {
        std::wstring seg;
        for (size_t i = 0; i <= plen; ++i) {
            if (i == plen || IsSeparator(p[i])) {
                if (!seg.empty() || i == plen)
                    segments.push_back(seg);
                seg.clear();
            } else {
                seg += p[i];
            }
        }
    }
    // An empty path, or one ending in "." or "..", names a directory.
    if (plen == 0 || segments.back() == L"." || segments.back() == L"..")
        segments.emplace_back();

    bool ok = true;
    std::vector<std::wstring> kept;
    for (const std::wstring& seg : segments) {
        if (seg == L".")
            continue;
        if (seg == L"..") {
            if (kept.empty())
                ok = false;
            else
                kept.pop_back();
            continue;
        }
        kept.push_back(seg);
    }

    std::wstring result;
    for (const std::wstring& seg : kept) {
        result += L'/';
        result += seg;
    }
    if (result.empty())
        result = L"/";
    path = result.c_str();
    return ok;
}

// ---------------------------------------------------------------------------
// File-info record

int CopyKeyedBuffer(const EosFileInfo* source, EosFileInfo* target)
{
    if (!source || !target)
        return 5;
    if (source == target)
        return 0;
    delete[] target->data;
    target->data = nullptr;
    target->length = 0;
    target->extension[0] = 0;

    if (source->data && source->length > 0) {
        uint8_t* bytes = new (std::nothrow) uint8_t[static_cast<size_t>(source->length)];
        if (!bytes)
            return 1;
        std::memcpy(bytes, source->data, static_cast<size_t>(source->length));
        target->data = bytes;
        target->length = source->length;
    }
    const size_t capacity = sizeof target->extension / sizeof target->extension[0];
    size_t n = wcsnlen(source->extension, capacity - 1);
    wmemcpy(target->extension, source->extension, n);
    target->extension[n] = 0;
    return 0;
}

// ---------------------------------------------------------------------------
// Standard JPEG Huffman tables

namespace {

const uint8_t kLumaDC[16 + 12] = {
    0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0,
    0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11,
};

const uint8_t kChromaDC[16 + 12] = {
    0, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0,
    0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11,
};

const uint8_t kLumaAC[16 + 162] = {
    0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 4, 4, 0, 0, 1, 0x7d,
    0x01, 0x02, 0x03, 0x00, 0x04, 0x11, 0x05, 0x12, 0x21, 0x31, 0x41, 0x06, 0x13, 0x51, 0x61,
    0x07, 0x22, 0x71, 0x14, 0x32, 0x81, 0x91, 0xa1, 0x08, 0x23, 0x42, 0xb1, 0xc1, 0x15, 0x52,
    0xd1, 0xf0, 0x24, 0x33, 0x62, 0x72, 0x82, 0x09, 0x0a, 0x16, 0x17, 0x18, 0x19, 0x1a, 0x25,
    0x26, 0x27, 0x28, 0x29, 0x2a, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3a, 0x43, 0x44, 0x45,
    0x46, 0x47, 0x48, 0x49, 0x4a, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5a, 0x63, 0x64,
    0x65, 0x66, 0x67, 0x68, 0x69, 0x6a, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7a, 0x83,
    0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8a, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99,
    0x9a, 0xa2, 0xa3, 0xa4, 0xa5, 0xa6, 0xa7, 0xa8, 0xa9, 0xaa, 0xb2, 0xb3, 0xb4, 0xb5, 0xb6,
    0xb7, 0xb8, 0xb9, 0xba, 0xc2, 0xc3, 0xc4, 0xc5, 0xc6, 0xc7, 0xc8, 0xc9, 0xca, 0xd2, 0xd3,
    0xd4, 0xd5, 0xd6, 0xd7, 0xd8, 0xd9, 0xda, 0xe1, 0xe2, 0xe3, 0xe4, 0xe5, 0xe6, 0xe7, 0xe8,
    0xe9, 0xea, 0xf1, 0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7, 0xf8, 0xf9, 0xfa,
};

const uint8_t kChromaAC[16 + 162] = {
    0, 2, 1, 2, 4, 4, 3, 4, 7, 5, 4, 4, 0, 1, 2, 0x77,
    0x00, 0x01, 0x02, 0x03, 0x11, 0x04, 0x05, 0x21, 0x31, 0x06, 0x12, 0x41, 0x51, 0x07, 0x61,
    0x71, 0x13, 0x22, 0x32, 0x81, 0x08, 0x14, 0x42, 0x91, 0xa1, 0xb1, 0xc1, 0x09, 0x23, 0x33,
    0x52, 0xf0, 0x15, 0x62, 0x72, 0xd1, 0x0a, 0x16, 0x24, 0x34, 0xe1, 0x25, 0xf1, 0x17, 0x18,
    0x19, 0x1a, 0x26, 0x27, 0x28, 0x29, 0x2a, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3a, 0x43, 0x44,
    0x45, 0x46, 0x47, 0x48, 0x49, 0x4a, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5a, 0x63,
    0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6a, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7a,
    0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8a, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97,
    0x98, 0x99, 0x9a, 0xa2, 0xa3, 0xa4, 0xa5, 0xa6, 0xa7, 0xa8, 0xa9, 0xaa, 0xb2, 0xb3, 0xb4,
    0xb5, 0xb6, 0xb7, 0xb8, 0xb9, 0xba, 0xc2, 0xc3, 0xc4, 0xc5, 0xc6, 0xc7, 0xc8, 0xc9, 0xca,
    0xd2, 0xd3, 0xd4, 0xd5, 0xd6, 0xd7, 0xd8, 0xd9, 0xda, 0xe2, 0xe3, 0xe4, 0xe5, 0xe6, 0xe7,
    0xe8, 0xe9, 0xea, 0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7, 0xf8, 0xf9, 0xfa,
};

}  // namespace

const EosHuffmanTables kEosStandardHuffmanTables = {kLumaDC, kLumaAC, kChromaDC, kChromaAC};

int SumHuffmanBits(const uint8_t* counts)
{
    if (!counts)
        return 0;
    int sum = 0;
    for (int i = 0; i < 16; ++i)
        sum += counts[i];
    return sum;
}

const uint8_t* GetStandardHuffmanTable(const EosHuffmanTables* tables, int selector)
{
    if (!tables)
        return nullptr;
    switch (selector) {
    case 0x00: return tables->lumaDC;
    case 0x10: return tables->lumaAC;
    case 0x01: return tables->chromaDC;
    case 0x11: return tables->chromaAC;
    default: return nullptr;
    }
}
