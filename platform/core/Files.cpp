// File helpers over POSIX calls: checked names and containment, atomic
// writes, safe moves, positioned reads, private temporary folders.
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "core/Files.h"

namespace plat::fs {

// Wraps POSIX file calls in helpers that check names, build paths, and read, write, move and
// delete. Helpers such as join and standardize work on the text of a path alone, while isInside
// asks the file system and follows symbolic links. Whole-file reads go through File, which owns
// the descriptor of one regular file. Copying combines such a read with an atomic write, and a
// move between file systems falls back on that copy. Failures come back as false or as an empty
// result, without a reason.
bool isPlainName(std::string_view name) {
    if (name.empty() || name.size() > 255) return false;
    if (name == "." || name == ".." || name[0] == '.') return false;
    // Unsigned, because the bytes of UTF-8 letters would be negative in a signed char and count as
    // control characters.
    for (unsigned char c : name)
        if (c == '/' || c < 0x20 || c == 0x7F) return false;
    return true;
}

// Adds the limits Windows puts on names, so that a file can be carried there.
bool isPortableName(std::string_view name) {
    if (!isPlainName(name)) return false;
    if (name.find_first_of("\\:*?\"<>|") != std::string_view::npos) return false;
    if (name.back() == ' ' || name.back() == '.') return false;
    // A device name is reserved with any extension, so only the part before the first dot counts:
    // "nul.tar.gz" is tested as "NUL" and refused.
    std::string stem(name.substr(0, name.find('.')));
    for (char& c : stem)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    // Trailing spaces before the extension do not make a device name another.
    while (!stem.empty() && stem.back() == ' ') stem.pop_back();
    static constexpr std::string_view kDevices[] = {"CON", "PRN", "AUX", "NUL"};
    for (std::string_view device : kDevices)
        if (stem == device) return false;
    // "COM1" to "COM9" and "LPT1" to "LPT9" are refused; "COM10" has five characters and passes.
    if (stem.size() == 4 && (stem.starts_with("COM") || stem.starts_with("LPT")) && stem[3] >= '1' && stem[3] <= '9')
        return false;
    return true;
}

namespace {

// Empty parts vanish: "/a//b/" gives "a" and "b". The leading slash is lost too, so callers that
// need it look at the path themselves.
std::vector<std::string> Split(std::string_view path) {
    std::vector<std::string> parts;
    size_t i = 0;
    while (i < path.size()) {
        size_t j = path.find('/', i);
        if (j == std::string_view::npos) j = path.size();
        if (j > i) parts.emplace_back(path.substr(i, j - i));
        i = j + 1;
    }
    return parts;
}

std::optional<std::string> RealPath(const std::string& path) {
    char buffer[PATH_MAX];
    if (!::realpath(path.c_str(), buffer)) return std::nullopt;
    return std::string(buffer);
}

// Resolves the longest existing prefix through realpath and applies the
// rest lexically.
std::optional<std::string> Resolve(const std::string& path) {
    // A zero byte would end the C string early, and the system calls would see a shorter path than
    // the one compared.
    if (path.empty() || path.find('\0') != std::string::npos) return std::nullopt;
    std::string absolute = path;
    if (absolute[0] != '/') {
        char cwd[PATH_MAX];
        if (!getcwd(cwd, sizeof cwd)) return std::nullopt;
        absolute = std::string(cwd) + "/" + absolute;
    }
    std::vector<std::string> parts = Split(standardize(absolute));
    size_t existing = parts.size();
    std::string prefix;
    // Drops parts from the end until the prefix exists: for "/a/b/new.txt" with only "/a/b"
    // present, `existing` goes from 3 to 2. At 0 the prefix is "/", which ends the search. This
    // lets a file that is still to be created be tested.
    for (;;) {
        prefix.clear();
        for (size_t k = 0; k < existing; ++k) {
            prefix.push_back('/');
            prefix.append(parts[k]);
        }
        if (prefix.empty()) prefix.push_back('/');
        if (existing == 0 || access(prefix.c_str(), F_OK) == 0) break;
        --existing;
    }
    auto real = RealPath(prefix);
    if (!real) return std::nullopt;
    std::string result = *real;
    for (size_t k = existing; k < parts.size(); ++k) {
        if (result != "/") result += '/';
        result += parts[k];
    }
    return standardize(result);
}

}  // namespace

bool isInside(const std::string& root, const std::string& path) {
    auto r = Resolve(root);
    auto p = Resolve(path);
    if (!r || !p) return false;
    // The closing slash keeps "/database" from counting as inside "/data". The root itself is not
    // inside either, since the path must be longer than the base.
    std::string base = *r == "/" ? "/" : *r + "/";
    return p->size() > base.size() && p->compare(0, base.size(), base) == 0;
}

// Leading slashes of the name are dropped, so "/a" and "/b" give "/a/b". Parts such as ".." are
// kept as they are, and with an empty folder the name comes back unchanged.
std::string join(std::string_view folder, std::string_view name) {
    if (folder.empty()) return std::string(name);
    std::string out(folder);
    if (out.back() != '/') out += '/';
    while (!name.empty() && name.front() == '/') name.remove_prefix(1);
    out += name;
    return out;
}

// Trailing slashes do not count: "/a/b/" gives "b". The root "/" gives an empty name.
std::string fileName(std::string_view path) {
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string extension(std::string_view path) {
    std::string name = fileName(path);
    size_t dot = name.rfind('.');
    // A dot in first place starts a hidden name, not an extension: ".profile" has none, while
    // "a.tar.gz" has "gz".
    if (dot == std::string::npos || dot == 0) return std::string();
    return name.substr(dot + 1);
}

std::string deletingExtension(std::string_view path) {
    std::string ext = extension(path);
    if (ext.empty()) return std::string(path);
    return std::string(path.substr(0, path.size() - ext.size() - 1));
}

// A bare name gives ".", so the result can be used as a folder.
std::string parent(std::string_view path) {
    size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) return ".";
    if (slash == 0) return "/";
    return std::string(path.substr(0, slash));
}

std::string standardize(std::string_view path) {
    bool absolute = !path.empty() && path[0] == '/';
    std::vector<std::string> out;
    for (auto& part : Split(path)) {
        if (part == ".") continue;
        if (part == "..") {
            // A ".." takes back the part before it. With nothing to take back it is dropped in an
            // absolute path ("/../a" is "/a") and kept in a relative one ("../a").
            if (!out.empty() && out.back() != "..") out.pop_back();
            else if (!absolute) out.push_back(part);
            continue;
        }
        out.push_back(part);
    }
    std::string result = absolute ? "/" : "";
    for (size_t i = 0; i < out.size(); ++i) {
        if (i) result += '/';
        result += out[i];
    }
    // Parts may cancel out completely: "a/.." gives ".".
    return result.empty() ? "." : result;
}

bool exists(const std::string& path) {
    struct stat st;
    // Looks at the entry itself, so a link whose target is gone still exists. The folder and
    // regular-file tests follow links.
    return lstat(path.c_str(), &st) == 0;
}

bool isDirectory(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool isRegularFile(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool isSymlink(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

std::optional<uint64_t> fileSize(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return std::nullopt;
    return static_cast<uint64_t>(st.st_size);
}

std::optional<double> modificationTime(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return std::nullopt;
    return static_cast<double>(st.st_mtim.tv_sec) + st.st_mtim.tv_nsec / 1e9;
}

bool createDirectories(const std::string& path, unsigned mode) {
    if (path.empty()) return false;
    if (isDirectory(path)) return true;
    std::string so_far = path[0] == '/' ? "/" : "";
    for (auto& part : Split(path)) {
        so_far += part;
        // EEXIST is also reported when a file stands where a folder is wanted; the next mkdir or
        // the final check then fails.
        if (mkdir(so_far.c_str(), mode) != 0 && errno != EEXIST) return false;
        so_far += "/";
    }
    return isDirectory(path);
}

std::vector<std::string> listDirectory(const std::string& path) {
    std::vector<std::string> names;
    DIR* dir = opendir(path.c_str());
    if (!dir) return names;
    while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
    // readdir promises no order; sorting makes the result repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

// A link to a folder is removed as a link, leaving its target alone. A folder must be empty.
bool remove(const std::string& path) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) return false;
    return S_ISDIR(st.st_mode) ? rmdir(path.c_str()) == 0 : unlink(path.c_str()) == 0;
}

bool removeTree(const std::string& path) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) return false;
    if (!S_ISDIR(st.st_mode)) return unlink(path.c_str()) == 0;
    bool ok = true;
    // The call stands before `&& ok` so that the remaining entries are still removed after one has
    // failed.
    for (const auto& name : listDirectory(path)) ok = removeTree(join(path, name)) && ok;
    return rmdir(path.c_str()) == 0 && ok;
}

bool createEmptyFile(const std::string& path) {
    // An existing file is emptied, but a link as the last part of the path makes the open fail.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) return false;
    close(fd);
    return true;
}

bool symlink(const std::string& target, const std::string& linkPath) {
    return ::symlink(target.c_str(), linkPath.c_str()) == 0;
}

std::optional<std::string> readFile(const std::string& path, uint64_t maxBytes) {
    auto file = File::open(path);
    if (!file) return std::nullopt;
    uint64_t size = file->size();
    // The limit is tested before memory is taken for the data.
    if (size > maxBytes) return std::nullopt;
    std::string data = file->readAt(0, static_cast<size_t>(size));
    // The file may have shrunk since its size was read; a partial text is not returned.
    if (data.size() != size) return std::nullopt;
    return data;
}

namespace {

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // write may take only some of the bytes, so the loop goes on with the rest.
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// Puts the folder's entry for a renamed file on disk as well. A failure here is not reported.
void SyncFolder(const std::string& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

}  // namespace

bool writeAtomic(const std::string& path, std::string_view bytes) {
    if (isDirectory(path)) return false;
    std::string folder = parent(path);
    // The temporary file lies beside the target because rename replaces a file in one step only
    // within one file system. mkstemp fills in the X characters in place.
    std::string temp = folder;
    temp += "/.";
    temp += fileName(path);
    temp += ".XXXXXX";
    int fd = mkstemp(temp.data());
    if (fd < 0) return false;
    struct stat old;
    // mkstemp creates the file with mode 0600, so the mode of the file being replaced is carried
    // over, or 0644 for a new one.
    mode_t mode = stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644;
    // The bytes reach the disk before the rename, so after a crash the name does not stand for a
    // half-written file.
    bool ok = fchmod(fd, mode) == 0 && WriteAll(fd, bytes) && fsync(fd) == 0;
    // close comes first in the expression so that the descriptor is released after an earlier
    // failure too.
    ok = close(fd) == 0 && ok;
    if (ok) ok = rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) {
        unlink(temp.c_str());
        return false;
    }
    SyncFolder(folder);
    return true;
}

// Holds the whole file in memory. The copy keeps the mode of an existing target, or gets 0644; the
// source's mode is not carried over.
bool copyFile(const std::string& from, const std::string& to) {
    if (!isRegularFile(from)) return false;
    auto data = readFile(from, UINT64_MAX);
    return data && writeAtomic(to, *data);
}

bool move(const std::string& from, const std::string& to, bool replace) {
    struct stat src, dst;
    if (lstat(from.c_str(), &src) != 0) return false;
    bool targetExists = lstat(to.c_str(), &dst) == 0;
    if (targetExists) {
        // A folder is never replaced, and a file only on request and not by a folder.
        if (S_ISDIR(dst.st_mode) || !replace) return false;
        if (S_ISDIR(src.st_mode)) return false;
    }
    if (!targetExists) {
        // Never replace something that appeared meanwhile.
        if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
        // EXDEV means another file system, EINVAL that this one may not know the no-replace flag.
        // The latter is retried as a plain rename, whose own errno then decides below.
        if (errno != EXDEV && errno != EINVAL) return false;
        if (errno == EINVAL && rename(from.c_str(), to.c_str()) == 0) return true;
    } else if (rename(from.c_str(), to.c_str()) == 0) {
        return true;
    }
    if (errno != EXDEV || !S_ISREG(src.st_mode)) return false;
    // The source goes only after the copy is complete. If it cannot be removed, both files remain
    // and the result is false.
    return copyFile(from, to) && unlink(from.c_str()) == 0;
}

std::optional<File> File::open(const std::string& path) {
    // Without waiting: opening a named pipe for reading would block until a
    // writer came. Only a regular file is kept, and reading one never waits.
    return regularFile(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
}

// Takes over the descriptor: it ends up in the File or is closed here. A negative one is accepted,
// so callers can pass the result of open directly.
std::optional<File> File::regularFile(int fd) {
    if (fd < 0) return std::nullopt;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return std::nullopt;
    }
    File file;
    file.m_fd = fd;
    return file;
}

std::optional<File> File::openInFolder(const std::string& folder, std::string_view name) {
    if (!isPlainName(name)) return std::nullopt;
    int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return std::nullopt;
    std::string entry(name);
    // Looked up relative to the opened folder, so renaming the folder meanwhile does not lead
    // elsewhere. The entry itself may not be a link.
    int fd = ::openat(dir, entry.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
    close(dir);
    return regularFile(fd);
}

// The source is left with -1, so only one object closes the descriptor.
File::File(File&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        if (m_fd >= 0) close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

File::~File() {
    if (m_fd >= 0) close(m_fd);
}

uint64_t File::size() const {
    struct stat st;
    // 0 also stands for a closed file or a failed query, not only for an empty file.
    return m_fd >= 0 && fstat(m_fd, &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
}

std::string File::readAt(uint64_t offset, size_t length) const {
    std::string out;
    if (m_fd < 0) return out;
    out.resize(length);
    size_t done = 0;
    while (done < length) {
        ssize_t n = pread(m_fd, out.data() + done, length - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        // End of file or an error ends the loop with what was read so far, so callers that need
        // every byte compare the length, as readFile does.
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    out.resize(done);
    return out;
}

TempFolder::TempFolder(std::string_view prefix) {
    const char* base = getenv("TMPDIR");
    std::string pattern = join(base && *base ? base : "/tmp", std::string(prefix) + ".XXXXXX");
    // mkdtemp makes the folder accessible to its owner only and writes the final name into the
    // pattern. On failure the path stays empty, and the destructor has nothing to remove.
    if (mkdtemp(pattern.data())) m_path = pattern;
}

TempFolder::~TempFolder() {
    if (!m_path.empty()) removeTree(m_path);
}

}  // namespace plat::fs
