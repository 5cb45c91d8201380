/*
 * A document's name passes two checks here: its bytes are tested before the disk is touched, then
 * the real paths of folder and file are compared before the file is opened. The folder setting is
 * process-wide and held under a mutex. The path functions take their folder as an argument instead
 * of reading that setting.
 */
#include "pdf/text/TextResourceFile.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>

namespace {

std::mutex g_folderLock;
std::string g_folder;

bool IsNameByte(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '_' || c == '+' || c == '-';
}

// The real path with links followed, empty when it does not exist.
std::string RealPath(const std::string& path) {
    // With a null buffer realpath allocates its result by malloc, hence the free deleter, which is
    // not run for null.
    std::unique_ptr<char, decltype(&std::free)> real(realpath(path.c_str(), nullptr), &std::free);
    return real ? std::string(real.get()) : std::string();
}

}  // namespace

void SetTextResourceFolder(const std::string& folder) {
    std::lock_guard<std::mutex> hold(g_folderLock);
    g_folder = folder;
}

std::string GetTextResourceFolder() {
    std::lock_guard<std::mutex> hold(g_folderLock);
    return g_folder;
}

bool IsSafeResourceName(std::string_view name) {
    if (name.empty() || name.size() > kMaxResourceNameLength) return false;
    if (name.find("..") != std::string_view::npos) return false;
    for (char c : name)
        if (!IsNameByte(c)) return false;
    return true;
}

bool BuildResourcePath(std::string_view resourceFolder, std::string_view subfolder,
                       std::string_view name, std::string_view suffix, std::string& path) {
    path.clear();
    if (resourceFolder.empty() || !IsSafeResourceName(name)) return false;
    path.reserve(resourceFolder.size() + subfolder.size() + name.size() + suffix.size());
    path.append(resourceFolder).append(subfolder).append(name).append(suffix);
    return true;
}

bool ReadResourceFile(std::string_view resourceFolder, std::string_view subfolder,
                      std::string_view name, std::string_view suffix, size_t maxBytes,
                      std::vector<uint8_t>& bytes) {
    bytes.clear();
    std::string path;
    if (!BuildResourcePath(resourceFolder, subfolder, name, suffix, path)) return false;
    const std::string folder = RealPath(std::string(resourceFolder).append(subfolder));
    const std::string real = RealPath(path);
    // Without the slash test a sibling folder would match as a prefix: for "/k/CMap" (7 bytes),
    // "/k/CMapX/a" has "X" at index 7. The size test comes first to keep that index in range.
    if (folder.empty() || real.size() <= folder.size() + 1 || real.compare(0, folder.size(), folder) != 0 ||
        real[folder.size()] != '/')
        return false;
    std::unique_ptr<FILE, decltype(&std::fclose)> file(std::fopen(real.c_str(), "rb"), &std::fclose);
    if (!file) return false;
    uint8_t chunk[8192];
    for (;;) {
        const size_t got = std::fread(chunk, 1, sizeof chunk, file.get());
        if (got == 0) break;
        // bytes never outgrows maxBytes, so the subtraction cannot wrap. With a limit of 10000,
        // 1808 bytes remain after a full chunk; exactly that many still pass.
        if (got > maxBytes - bytes.size()) {
            bytes.clear();
            return false;
        }
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    // fread gives 0 at the end and on an error alike, so a partial read is told apart here.
    if (std::ferror(file.get())) {
        bytes.clear();
        return false;
    }
    return true;
}
