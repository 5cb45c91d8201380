// File operations on the sandbox's roots, each path checked first.
#include "shell/LocalFileService.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>

#include "core/Env.h"
#include "core/Files.h"
#include "shared/LibraryService.h"
#include "shared/StorageRoots.h"
#include "shell/CoverImages.h"
#include "shell/Digest.h"
#include "ui/Draw.h"

namespace app::shell {

namespace {

bool IsRootOrInside(const std::string& root, const std::string& path) {
    if (root.empty() || path.empty()) return false;
    return plat::fs::standardize(root) == plat::fs::standardize(path) || plat::fs::isInside(root, path);
}

std::string RootOf(bool inCaches) { return inCaches ? StorageRoots::CachesRoot() : StorageRoots::DocumentsRoot(); }

// The image at `path`, or none.
std::shared_ptr<const plat::Image> LoadImage(const std::string& path) {
    if (!LocalFileService::MayRead(path)) return nullptr;
    auto bytes = plat::fs::readFile(path, 64ull << 20);
    if (!bytes) return nullptr;
    return plat::Image::fromData(*bytes);
}

std::unique_ptr<FileStream> OpenStream(const std::string& path, int flags);

// The modification time of the regular file at `path` (links followed);
// none for anything else.
std::optional<timespec> RegularFileTime(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    return info.st_mtim;
}

bool SameFileTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

// Whether `bytes` begin as a PNG whose header declares `width` pixels.
bool IsPngOfWidth(std::string_view bytes, uint32_t width) {
    static constexpr std::string_view kSignature("\x89PNG\r\n\x1a\n", 8);
    if (bytes.size() < 24 || bytes.substr(0, 8) != kSignature || bytes.substr(12, 4) != "IHDR") return false;
    uint32_t declared = 0;
    for (size_t i = 16; i < 20; ++i) declared = declared << 8 | static_cast<unsigned char>(bytes[i]);
    return declared == width;
}

// The small picture kept at `small` for a cover last written at
// `coverTime`: its PNG bytes; none when it is missing, was made from
// another version of the cover, or is not a small picture.
std::optional<std::string> KeptSmallCover(const std::string& small, const timespec& coverTime) {
    if (!LocalFileService::MayRead(small)) return std::nullopt;
    const std::optional<timespec> keptTime = RegularFileTime(small);
    if (!keptTime || !SameFileTime(*keptTime, coverTime)) return std::nullopt;
    auto bytes = plat::fs::readFile(small, 64ull << 20);
    if (!bytes || !IsPngOfWidth(*bytes, LocalFileService::kSmallImageWidth)) return std::nullopt;
    return bytes;
}

// Keeps `png` at `small`, carrying the cover's time `coverTime`: written
// beside, given the time, then renamed over, so that a reader sees the old
// file or the whole new one. It is not synced: a kept picture is a cache,
// and one lost or torn by a power cut fails the header or time check and
// is made again. A failure keeps nothing, and the next list converts the
// cover again.
void KeepSmallCover(const std::string& small, const std::string& png, const timespec& coverTime) {
    if (!LocalFileService::MayWrite(small)) return;
    LocalFileService::EnsureDirectory(plat::fs::parent(small));
    static std::atomic<uint64_t> written{0};
    char digits[2][24];
    auto pid = std::to_chars(digits[0], digits[0] + sizeof digits[0], static_cast<long long>(::getpid()));
    auto count = std::to_chars(digits[1], digits[1] + sizeof digits[1], ++written);
    const std::string part = small + "." + std::string(digits[0], pid.ptr) + "-" +
                             std::string(digits[1], count.ptr) + ".part";
    const int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) return;
    FileStream stream(fd);
    const timespec times[2] = {{0, UTIME_OMIT}, coverTime};
    const bool whole = stream.Write(png) && ::futimens(fd, times) == 0;
    if (!stream.Close() || !whole || ::rename(part.c_str(), small.c_str()) != 0) ::unlink(part.c_str());
}

}  // namespace

// ---- Streams ----------------------------------------------------------------

FileStream::~FileStream() { Close(); }

bool FileStream::Write(std::string_view bytes) {
    while (m_fd >= 0 && !bytes.empty()) {
        ssize_t written = ::write(m_fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes.remove_prefix(static_cast<size_t>(written));
    }
    return m_fd >= 0;
}

bool FileStream::Finish() { return m_fd >= 0 && ::fsync(m_fd) == 0; }

bool FileStream::Close() {
    if (m_fd < 0) return false;
    int fd = m_fd;
    m_fd = -1;
    return ::close(fd) == 0;
}

namespace {

std::unique_ptr<FileStream> OpenStream(const std::string& path, int flags) {
    if (!LocalFileService::MayWrite(path) || plat::fs::isDirectory(path)) return nullptr;
    int fd = ::open(path.c_str(), flags | O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) return nullptr;
    return std::make_unique<FileStream>(fd);
}

}  // namespace

// ---- The sandbox check ----------------------------------------------------------

bool LocalFileService::MayWrite(const std::string& path) {
    return plat::fs::isInside(StorageRoots::DocumentsRoot(), path) ||
           plat::fs::isInside(StorageRoots::CachesRoot(), path);
}

bool LocalFileService::MayRead(const std::string& path) {
    if (MayWrite(path)) return true;
    const std::string& resources = plat::Env::current().resources;
    auto bundle = plat::Bundle::named(StorageRoots::BundleName);
    return bundle && !resources.empty() && plat::fs::isInside(bundle->resourcePath(), path);
}

// ---- Files and folders ----------------------------------------------------------

bool LocalFileService::Exists(const std::string& path) { return MayRead(path) && plat::fs::isRegularFile(path); }

void LocalFileService::EnsureDirectory(const std::string& folder) {
    if (!IsRootOrInside(StorageRoots::DocumentsRoot(), folder) && !IsRootOrInside(StorageRoots::CachesRoot(), folder))
        return;
    if (!plat::fs::isDirectory(folder)) plat::fs::createDirectories(folder);
}

std::string LocalFileService::DocumentsFolderFile(std::string_view name) {
    if (!plat::fs::isPlainName(name)) return std::string();
    std::string folder = StorageRoots::DocumentsRoot();
    for (std::string_view part : DocumentsFolderParts) folder = plat::fs::join(folder, part);
    EnsureDirectory(folder);
    return plat::fs::standardize(plat::fs::join(folder, name));
}

bool LocalFileService::EnsureFromResource(const std::string& path) {
    auto bundle = plat::Bundle::named(StorageRoots::BundleName);
    if (!bundle) return false;
    auto source = bundle->pathForResourceOfType(ResourceName, ResourceType);
    return source && CopyIfMissing(*source, path);
}

bool LocalFileService::CopyIfMissing(const std::string& source, const std::string& target) {
    if (!MayRead(source) || !MayWrite(target)) return false;
    if (plat::fs::exists(target) || plat::fs::isSymlink(target)) return false;
    if (!plat::fs::isRegularFile(source)) return false;
    return plat::fs::copyFile(source, target);
}

std::string LocalFileService::ReadText(const std::string& path) {
    if (!MayRead(path)) return std::string();
    return plat::fs::readFile(path).value_or(std::string());
}

std::string LocalFileService::ReadBase64(const std::string& path) {
    if (!MayRead(path)) return std::string();
    auto bytes = plat::fs::readFile(path);
    return bytes ? plat::codec::base64Encode(*bytes) : std::string();
}

std::string LocalFileService::SmallCoverPath(const std::string& path) {
    const std::string caches = StorageRoots::CachesRoot();
    if (caches.empty() || path.empty()) return std::string();
    const std::string file = plat::fs::standardize(path);
    const std::string name = plat::fs::fileName(file);
    const std::string covers = plat::fs::standardize(plat::fs::join(caches, CoverFolderName));
    if (!plat::fs::isPlainName(name) || plat::fs::parent(file) != covers) return std::string();
    return plat::fs::join(plat::fs::join(caches, SmallCoverFolderName), name);
}

std::string LocalFileService::ReadImageBase64Small(const std::string& path) {
    // Decoding a full-size cover and redrawing it is what the library's list
    // costs, once a book; a cover's small picture is therefore kept, and
    // read back while the cover has not been written since (its time is
    // taken before the cover is read, so a cover written meanwhile is
    // converted again next time).
    const std::string kept = MayRead(path) ? SmallCoverPath(path) : std::string();
    const std::optional<timespec> coverTime = kept.empty() ? std::nullopt : RegularFileTime(path);
    if (coverTime) {
        if (auto bytes = KeptSmallCover(kept, *coverTime)) return plat::codec::base64Encode(*bytes);
    }
    // Scaled as ScaleImageToWidth scales a file, but in memory: nothing is
    // written over the picture, which may be in the read-only bundle.
    auto image = LoadImage(path);
    auto small = image ? ScaledToWidth(*image, kSmallImageWidth) : nullptr;
    const std::string png = small ? small->encodePng() : std::string();
    if (png.empty()) {
        // A cover that no longer converts leaves no stale small picture.
        if (!kept.empty()) Delete(kept);
        return std::string();
    }
    if (coverTime) KeepSmallCover(kept, png, *coverTime);
    return plat::codec::base64Encode(png);
}

int64_t LocalFileService::Size(const std::string& path) {
    if (!MayRead(path)) return 0;
    auto size = plat::fs::fileSize(path);
    return size ? static_cast<int64_t>(*size) : 0;
}

bool LocalFileService::Delete(const std::string& path) {
    // A link goes where it lies, whatever it points at; its target stays.
    if (!StorageRoots::IsRemovableEntry(path)) return false;
    if (!plat::fs::isRegularFile(path) && !plat::fs::isSymlink(path)) return false;
    return plat::fs::remove(path);
}

std::unique_ptr<FileStream> LocalFileService::CreateFile(const std::string& path) { return OpenStream(path, O_TRUNC); }

std::unique_ptr<FileStream> LocalFileService::OpenForAppend(const std::string& path) {
    return OpenStream(path, O_APPEND);
}

// ---- Paths relative to a root ---------------------------------------------------

std::string LocalFileService::RelativePath(const std::string& path, bool inCaches) {
    // Only a path that starts with the root and a separator loses them; a
    // path elsewhere, or naming the root in its middle, stays as it is.
    if (!plat::fs::isRegularFile(path)) return path;
    std::string root = RootOf(inCaches);
    if (root.empty() || path.size() <= root.size() + 1 || path.compare(0, root.size(), root) != 0 ||
        path[root.size()] != '/')
        return path;
    return path.substr(root.size() + 1);
}

std::string LocalFileService::AbsolutePath(const std::string& relativePath, bool inCaches) {
    if (relativePath.empty()) return relativePath;
    return StorageRoots::FullPath(relativePath, inCaches ? BookRecord::kCachedStorageKind : kStorageDocuments);
}

std::string LocalFileService::FullPath(const std::string& relativePath, int32_t storageKind) {
    return StorageRoots::FullPath(relativePath, storageKind);
}

std::string LocalFileService::RelativePath(const std::string& path, int32_t storageKind) {
    return RelativePath(path, storageKind != kStorageDocuments);
}

// ---- Images -----------------------------------------------------------------

bool LocalFileService::RecompressImage(const std::string& path, double quality) {
    if (!MayWrite(path)) return false;
    auto image = LoadImage(path);
    if (!image) return false;
    std::string bytes = image->encodeJpeg(std::clamp(quality, 0.0, 1.0));
    return !bytes.empty() && plat::fs::writeAtomic(path, bytes);
}

bool LocalFileService::ScaleImageToWidth(const std::string& path, int width) {
    return MayWrite(path) && shell::ScaleImageToWidth(path, width);
}

void LocalFileService::DeleteFile(const std::string& path) {
    const std::string small = SmallCoverPath(path);
    Delete(path);
    if (!small.empty()) Delete(small);
}

std::string LocalFileService::SaveImage(std::shared_ptr<plat::Image> image) {
    if (!image || image->pixelWidth() <= 0 || image->pixelHeight() <= 0) return std::string();
    std::string folder = plat::fs::join(StorageRoots::CachesRoot(), CoverFolderName);
    // A cover the document service has just written is that file already:
    // its location, with no second copy.
    const std::string stored = StoredCoverFile(image);
    if (!stored.empty() && plat::fs::isInside(folder, stored) && plat::fs::isRegularFile(stored))
        return RelativePath(stored, true);
    std::string bytes = image->encodePng();
    if (bytes.empty()) return std::string();
    EnsureDirectory(folder);
    // Named by the picture, numbered when that name is taken, so that no two
    // books share a cover file and deleting one never takes the other's.
    std::string base = HexDigest(bytes);
    std::string name = base + ".png";
    for (int n = 1; plat::fs::exists(plat::fs::join(folder, name)); ++n) {
        char digits[12];
        auto result = std::to_chars(digits, digits + sizeof digits, n);
        name = base + "-" + std::string(digits, result.ptr) + ".png";
    }
    std::string path = plat::fs::join(folder, name);
    if (!MayWrite(path) || !plat::fs::writeAtomic(path, bytes)) return std::string();
    return plat::fs::join(CoverFolderName, name);
}

// ---- The cache ----------------------------------------------------------------

std::string LocalFileService::RecordFilePath(const BookRecord& record) {
    std::string name = plat::fs::fileName(record.FilePath.value_or(std::string()));
    if (!plat::fs::isPlainName(name)) return std::string();
    return plat::fs::join(plat::Sandbox::current().bookmarks(), name + ".plist");
}

std::string LocalFileService::CacheFolder() { return plat::fs::join(StorageRoots::CachePath(), CacheFolderName); }

namespace {

// The regular files directly in the cache folder.
std::vector<std::string> LooseCacheFiles() {
    std::vector<std::string> files;
    std::string folder = LocalFileService::CacheFolder();
    if (!plat::fs::isDirectory(folder) || plat::fs::isSymlink(folder)) return files;
    for (const std::string& name : plat::fs::listDirectory(folder)) {
        std::string path = plat::fs::join(folder, name);
        if (plat::fs::isRegularFile(path) && !plat::fs::isSymlink(path)) files.push_back(path);
    }
    return files;
}

int64_t SizeIfInside(const std::string& path) {
    if (path.empty()) return 0;
    if (!LocalFileService::MayWrite(path) && !plat::fs::isInside(plat::Sandbox::current().bookmarks(), path)) return 0;
    if (!plat::fs::isRegularFile(path)) return 0;
    return static_cast<int64_t>(plat::fs::fileSize(path).value_or(0));
}

}  // namespace

plat::Task<double> LocalFileService::CacheSizeAsync() {
    auto library = LibraryService::Instance();
    auto all = library->BookRecordsAsync();
    std::vector<BookRecord> records = co_await std::move(all);
    int64_t bytes = 0;
    for (const BookRecord& record : records) {
        std::string name = record.Name.value_or(std::string());
        auto refresh = library->RefreshStateAsync(name);
        co_await std::move(refresh);
        if (!record.IsCached()) continue;
        bytes += SizeIfInside(AbsolutePath(record.FilePath.value_or(std::string()), true));
        bytes += SizeIfInside(AbsoluteInCaches(record.CoverPath.value_or(std::string())));
        bytes += SizeIfInside(RecordFilePath(record));
    }
    for (const std::string& path : LooseCacheFiles()) bytes += SizeIfInside(path);
    co_return static_cast<double>(bytes) / 1024.0 / 1024.0;
}

plat::Task<void> LocalFileService::ClearCacheAsync() {
    auto library = LibraryService::Instance();
    auto all = library->BookRecordsAsync();
    std::vector<BookRecord> records = co_await std::move(all);
    for (const BookRecord& record : records) {
        std::string name = record.Name.value_or(std::string());
        auto refresh = library->RefreshStateAsync(name);
        co_await std::move(refresh);
        if (!record.IsCached()) continue;
        auto remove = library->DeleteBookAsync(name);
        co_await std::move(remove);
    }
    for (const std::string& path : LooseCacheFiles()) Delete(path);
}

std::optional<std::string> LocalFileService::CompressFile(const std::string& path) {
    if (!MayRead(path)) return std::nullopt;
    auto bytes = plat::fs::readFile(path);
    if (!bytes) return std::nullopt;
    return plat::codec::gzip(*bytes);
}

}  // namespace app::shell
