/*
 * Turns a resource folder and name into a path, reads the file there into wide text, and cuts that
 * text into lines. The three steps are separate calls, and the lines are views, so the text must
 * outlive them and stay unchanged.
 */
#include "reflow/ResourceText.h"

#include "reflow/TextServices.h"

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Bytes in front of the text that the readers skip.
constexpr size_t kLeadBytes = 3;

// Closes a descriptor when it goes out of scope.
class FileCloser {
public:
    explicit FileCloser(int fd) : m_fd(fd) {}
    ~FileCloser() {
        if (m_fd >= 0) ::close(m_fd);
    }
    FileCloser(const FileCloser&) = delete;
    FileCloser& operator=(const FileCloser&) = delete;

private:
    int m_fd;
};

// Reads the whole regular file into bytes, refusing one above the cap.
bool ReadFileBytes(const char* path, std::string* bytes) {
    int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    FileCloser closer(fd);
    struct stat info;
    // The open descriptor is examined and not the path, so the checks apply to the very file that
    // is read.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0 ||
        static_cast<unsigned long long>(info.st_size) > kVeskMaxResourceFileBytes) {
        return false;
    }
    bytes->clear();
    bytes->reserve(static_cast<size_t>(info.st_size));
    char buffer[16384];
    for (;;) {
        ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (got == 0) break;
        // The cap is tested again while reading, because a file may grow after its size was taken.
        if (bytes->size() + static_cast<size_t>(got) > kVeskMaxResourceFileBytes) return false;
        bytes->append(buffer, static_cast<size_t>(got));
    }
    return true;
}

}  // namespace

// No separator is put between the parts, so the folder must end with one: "/res" and "a.txt" would
// give "/resa.txt". The name must not be a view into *path, which is overwritten first.
bool ComposeResourcePath(const std::wstring& folder, std::wstring_view name, std::wstring* path) {
    if (folder.empty() || folder.size() + name.size() >= kVeskResourcePathCapacity) return false;
    path->assign(folder);
    path->append(name);
    return true;
}

bool ReadResourceText(const std::wstring& path, std::wstring* text) {
    std::unique_ptr<char[]> narrowPath(VeskWideToMultiByte(path.c_str(), kVeskCodePageLocale));
    if (!narrowPath) return false;
    std::string bytes;
    // A file of three bytes or fewer ends here, so the pointer past the lead bytes below stays
    // inside the string. On failure *text is left as it was.
    if (!ReadFileBytes(narrowPath.get(), &bytes) || bytes.size() <= kLeadBytes) return false;
    std::unique_ptr<wchar_t[]> wide(
        VeskMultiByteToWide(bytes.c_str() + kLeadBytes, kVeskCodePageUTF8));
    if (!wide) return false;
    text->assign(wide.get());
    return true;
}

std::vector<std::wstring_view> SplitResourceLines(std::wstring_view text,
                                                  std::wstring_view commentStarts) {
    std::vector<std::wstring_view> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of(L"\r\n", start);
        if (end == std::wstring_view::npos) end = text.size();
        std::wstring_view line = text.substr(start, end - start);
        if (!line.empty() && commentStarts.find(line[0]) == std::wstring_view::npos) {
            lines.push_back(line);
        }
        // Skips the whole run of line ends. With '#' as comment start, "ab\r\n#c\nd" gives "ab"
        // and "d".
        start = text.find_first_not_of(L"\r\n", end);
        if (start == std::wstring_view::npos) break;
    }
    return lines;
}
