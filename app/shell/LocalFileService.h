// The application's file operations on plain text paths: existence, reading
// as text or Base64, streams for writing, copying, deleting, paths relative
// to the Documents and Caches roots, shrinking images, the stored covers,
// and the size and removal of the cached books and downloads. It is the
// platform's FileService.
//
// Every path is checked against the sandbox before it is used: a file is
// read only inside Documents, Caches or the application bundle, and
// written, created or deleted only inside Documents or Caches. A refused
// read answers "", a refused write or delete does nothing (answering
// false), a refused stream is none. No state lives between calls.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/Task.h"
#include "shared/CatalogueRecords.h"
#include "shared/PlatformServices.h"

namespace app::shell {

// A file opened for writing; closed when it goes.
class FileStream {
public:
    // Takes the open descriptor `fd`.
    explicit FileStream(int fd) : m_fd(fd) {}
    ~FileStream();
    FileStream(const FileStream&) = delete;
    FileStream& operator=(const FileStream&) = delete;
    // Writes all of `bytes`; false once a write has failed or after Close.
    bool Write(std::string_view bytes);
    // Puts what was written on the disk.
    bool Finish();
    bool Close();
    bool IsOpen() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

class LocalFileService : public FileService {
public:
    // Below the cache path (StorageRoots::CachePath): the folder of loose
    // cached downloads.
    static constexpr std::string_view CacheFolderName = "Files";
    // Below the Caches root: the stored covers.
    static constexpr std::string_view CoverFolderName = "Covers";
    // Below the Caches root: the small pictures of the stored covers that
    // ReadImageBase64Small keeps, each under its cover's file name.
    static constexpr std::string_view SmallCoverFolderName = "SmallCovers";
    // Below the Documents root: the folder DocumentsFolderFile uses.
    static constexpr std::string_view DocumentsFolderParts[2] = {"Resources", "Fonts"};
    // The bundle resource EnsureFromResource copies.
    static constexpr std::string_view ResourceName = "default";
    static constexpr std::string_view ResourceType = "epub";
    // The width ReadImageBase64Small shrinks an image to.
    static constexpr int kSmallImageWidth = 200;

    static bool Exists(const std::string& path);
    static void EnsureDirectory(const std::string& folder);
    // The Documents folder file `name` (a plain name; "" otherwise), the
    // folder made when missing; the path is normalised.
    static std::string DocumentsFolderFile(std::string_view name);
    // Copies the bundle's default resource to `path` when no file is there.
    static bool EnsureFromResource(const std::string& path);
    // Copies `source` to `target` only when no file is at `target`; true
    // when a copy was made.
    static bool CopyIfMissing(const std::string& source, const std::string& target);
    static std::string ReadText(const std::string& path);
    static std::string ReadBase64(const std::string& path);
    // The image at `path` shrunk to kSmallImageWidth wide (height in
    // proportion), as PNG in Base64; "" when it is missing or no image. A
    // cover directly in the covers folder keeps its small picture at
    // SmallCoverPath, made on first use and read from there while it
    // carries the cover's modification time (made again when the cover
    // was written since, or the kept file is missing or not a small
    // picture); the value is the same either way.
    static std::string ReadImageBase64Small(const std::string& path);
    // Where the small picture of the cover at `path` is kept; "" for a file
    // that does not lie directly in the covers folder.
    static std::string SmallCoverPath(const std::string& path);
    // The length in bytes; 0 when missing or refused.
    static int64_t Size(const std::string& path);
    // Deletes the file when there is one (never a folder).
    static bool Delete(const std::string& path);
    // A stream on a new or truncated file; none when it cannot be made.
    static std::unique_ptr<FileStream> CreateFile(const std::string& path);
    // A stream that appends to the file, made when missing.
    static std::unique_ptr<FileStream> OpenForAppend(const std::string& path);
    static bool StreamFinish(FileStream& stream) { return stream.Finish(); }
    static bool StreamClose(FileStream& stream) { return stream.Close(); }

    // The part of `path` after the chosen root (Caches when `inCaches`, else
    // Documents) and the separator that follows it, when the file exists
    // and the path starts with that root; else `path` unchanged.
    static std::string RelativePath(const std::string& path, bool inCaches);
    // The chosen root joined with `relativePath`; "" stays "". A relative
    // path that would leave the root gives "".
    static std::string AbsolutePath(const std::string& relativePath, bool inCaches);
    static std::string RelativeToCaches(const std::string& path) { return RelativePath(path, true); }
    static std::string AbsoluteInCaches(const std::string& relativePath) { return AbsolutePath(relativePath, true); }

    // Rewrites the image at `path` as JPEG of `quality` (0 to 1); false
    // when it is no image or the write fails (the old file then stays).
    static bool RecompressImage(const std::string& path, double quality);
    // The cover images' ScaleImageToWidth, for a file inside Documents or
    // Caches only.
    static bool ScaleImageToWidth(const std::string& path, int width);

    // The size in MiB of the cached books (the library's book records of
    // storage kind 3 and state 2: the book file, its cover and its bookmark
    // file) and of the loose files directly in the cache folder. Each
    // record's state is refreshed on the way; the records as first read
    // decide what counts.
    static plat::Task<double> CacheSizeAsync();
    // Deletes the cached books through the library and the loose files
    // directly in the cache folder; its sub-folders stay.
    static plat::Task<void> ClearCacheAsync();
    // The reading SDK's bookmark file of a record's book.
    static std::string RecordFilePath(const BookRecord& record);
    // The folder of loose cached downloads.
    static std::string CacheFolder();

    // The gzip-compressed bytes of the file; none when it cannot be read.
    static std::optional<std::string> CompressFile(const std::string& path);

    // FileService.
    std::string FullPath(const std::string& relativePath, int32_t storageKind) override;
    std::string RelativePath(const std::string& path, int32_t storageKind) override;
    bool FileExists(const std::string& path) override { return Exists(path); }
    // Deletes the file, and a cover's kept small picture with it.
    void DeleteFile(const std::string& path) override;
    // Writes the image as PNG into the covers folder under a name of its
    // own; its location relative to Caches ("Covers/<name>.png"), "" when
    // the image is none or the write fails. A cover the document service
    // wrote (ReadCover's picture) is not written again: its file's location.
    std::string SaveImage(std::shared_ptr<plat::Image> image) override;
    std::string ResolvePath(const std::string& storedLocation) override { return AbsoluteInCaches(storedLocation); }
    std::string ConvertForPage(const std::string& path) override { return ReadImageBase64Small(path); }
    std::string ConvertLocationForPage(const std::string& location) override { return ReadBase64(location); }
    void PrepareFolder(const std::string& folder) override { EnsureDirectory(folder); }
    plat::Task<void> QueryValueAsync() override { return ClearCacheAsync(); }
    plat::Task<double> QueryNumberAsync() override { return CacheSizeAsync(); }
    int64_t FileSize(const std::string& path) override { return Size(path); }
    std::string ReadAllText(const std::string& path) override { return ReadText(path); }

    // Whether a path may be read, or written and deleted.
    static bool MayRead(const std::string& path);
    static bool MayWrite(const std::string& path);
};

}  // namespace app::shell
