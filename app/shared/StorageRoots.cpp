// Catalogue paths relative to the sandbox's storage roots.
#include "shared/StorageRoots.h"

#include <filesystem>
#include <system_error>

#include "core/Files.h"
#include "shared/CatalogueRecords.h"

namespace app {

std::string StorageRoots::Root(int32_t storageKind) {
    plat::Sandbox box = plat::Sandbox::current();
    return storageKind == kStorageDocuments ? box.documents() : box.caches();
}

std::string StorageRoots::DocumentsRoot() { return plat::Sandbox::current().documents(); }

std::string StorageRoots::CachesRoot() { return plat::Sandbox::current().caches(); }

std::string StorageRoots::CachePath() { return plat::fs::join(CachesRoot(), CacheSubPath); }

std::string StorageRoots::BundleResourcePath() {
    auto bundle = plat::Bundle::named(BundleName);
    if (!bundle) return std::string();
    return plat::fs::join(bundle->resourcePath(), ResourceSubPath);
}

std::string StorageRoots::DocumentsSubfolder() {
    std::string folder = DocumentsRoot();
    for (std::string_view part : DocumentsSubfolderParts) folder = plat::fs::join(folder, part);
    plat::fs::createDirectories(folder);
    return folder;
}

std::string StorageRoots::DataRoot() { return plat::Sandbox::current().library(); }

std::string StorageRoots::RelativePath(const std::string& path, int32_t storageKind) {
    std::string root = plat::fs::standardize(Root(storageKind));
    std::string clean = plat::fs::standardize(path);
    if (clean.size() <= root.size() + 1 || clean.compare(0, root.size(), root) != 0 || clean[root.size()] != '/')
        return path;
    return clean.substr(root.size() + 1);
}

std::string StorageRoots::FullPath(const std::string& relativePath, int32_t storageKind) {
    if (relativePath.empty()) return relativePath;
    std::string root = Root(storageKind);
    std::string full = plat::fs::standardize(plat::fs::join(root, relativePath));
    if (!plat::fs::isInside(root, full)) return std::string();
    return full;
}

bool StorageRoots::IsRemovableEntry(const std::string& path) {
    if (path.empty()) return false;
    const std::string documents = DocumentsRoot(), caches = CachesRoot();
    if (!plat::fs::isSymlink(path)) return plat::fs::isInside(documents, path) || plat::fs::isInside(caches, path);
    const std::string folder = plat::fs::parent(plat::fs::standardize(path));
    std::error_code failed;
    return plat::fs::isInside(documents, folder) || plat::fs::isInside(caches, folder) ||
           std::filesystem::equivalent(folder, documents, failed) || std::filesystem::equivalent(folder, caches, failed);
}

}  // namespace app
