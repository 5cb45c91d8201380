// The two roots a catalogued book's FilePath is relative to: the sandbox's
// Documents folder (storage kind 0) and its Library/Caches folder (any other
// kind). The reading SDK finds a book's FileID by the text after
// "/Documents/" or "/Caches/" in the path it opened, so the relative form
// kept in the catalogue is exactly that text. The platform's FileService
// works with these; the platform's FolderService is this class.
//
// Beside them: the folder of cached downloads below the Caches root, the
// application bundle's resource folder, and the Documents folder the
// reading font is put in.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "shared/PlatformServices.h"

namespace app {

class StorageRoots : public FolderService {
public:
    // The application bundle in the platform's resource root.
    static constexpr std::string_view BundleName = "Lectra";
    // Below the Caches root: the application's cached downloads.
    static constexpr std::string_view CacheSubPath = "Downloads";
    // Below the bundle's resource folder: the files copied out at launch.
    static constexpr std::string_view ResourceSubPath = "Resources";
    // Below the Documents root: where the reading font is put.
    static constexpr std::string_view DocumentsSubfolderParts[3] = {"Resources", "Fonts", "Reading"};

    static std::string DocumentsRoot();
    static std::string CachesRoot();
    // CachesRoot joined with CacheSubPath.
    static std::string CachePath();
    // The bundle's resource folder joined with ResourceSubPath; empty when
    // the bundle is not installed.
    static std::string BundleResourcePath();
    // DocumentsRoot joined with DocumentsSubfolderParts, created when
    // missing.
    static std::string DocumentsSubfolder();

    // The folder service: RootA Documents, RootB Caches, DataRoot Library.
    std::string RootA() override { return DocumentsRoot(); }
    std::string RootB() override { return CachesRoot(); }
    std::string DataRoot() override;

    // The root `storageKind` selects in the current sandbox.
    static std::string Root(int32_t storageKind);
    // `path` (normalised) relative to the root, without the separator;
    // `path` unchanged when it does not lie under the root.
    static std::string RelativePath(const std::string& path, int32_t storageKind);
    // `relativePath` under the root; `relativePath` itself when empty, and
    // empty when the result would leave the root ("..", or a link out of it):
    // a catalogue row never names a file elsewhere.
    static std::string FullPath(const std::string& relativePath, int32_t storageKind);
    // Whether the entry at `path` lies in Documents or Caches, so that it may
    // be deleted: a file where it is (links resolved); a link where the link
    // itself lies (its folder, links resolved), since deleting it removes
    // the link and never what it points at.
    static bool IsRemovableEntry(const std::string& path);
};

}  // namespace app
