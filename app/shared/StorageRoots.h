// The two roots a catalogued book's FilePath is relative to: the sandbox's
// Documents folder (storage kind 0) and its Library/Caches folder (any other
// kind). The reading SDK finds a book's FileID by the text after
// "/Documents/" or "/Caches/" in the path it opened, so the relative form
// kept in the catalogue is exactly that text. The platform's FileService
// works with these.
#pragma once

#include <cstdint>
#include <string>

namespace app {

class StorageRoots {
public:
    // The root `storageKind` selects in the current sandbox.
    static std::string Root(int32_t storageKind);
    // `path` (normalised) relative to the root, without the separator;
    // `path` unchanged when it does not lie under the root.
    static std::string RelativePath(const std::string& path, int32_t storageKind);
    // `relativePath` under the root; `relativePath` itself when empty, and
    // empty when the result would leave the root ("..", or a link out of it):
    // a catalogue row never names a file elsewhere.
    static std::string FullPath(const std::string& relativePath, int32_t storageKind);
};

}  // namespace app
