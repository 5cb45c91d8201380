// Catalogue paths relative to the sandbox's storage roots.
#include "shared/StorageRoots.h"

#include "core/Files.h"
#include "shared/CatalogueRecords.h"

namespace app {

std::string StorageRoots::Root(int32_t storageKind) {
    plat::Sandbox box = plat::Sandbox::current();
    return storageKind == kStorageDocuments ? box.documents() : box.caches();
}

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

}  // namespace app
