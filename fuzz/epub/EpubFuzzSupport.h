// Shared by the EPUB fuzz targets: a container over an archive held in
// memory.
#pragma once

#include <cstdint>
#include <string>

#include "epub/container/OCFContainer.h"
#include "foundation/EosStream.h"

// Opens the archive's bytes, which must outlive the container; true when the
// container indexed them.
inline bool OpenInMemory(COCFContainer& container, std::string& archive)
{
    EosMemoryStreamParam param{archive.data(), static_cast<int64_t>(archive.size()),
                               static_cast<int64_t>(archive.size())};
    IEosStream* stream = nullptr;
    if (CreateEosStream(&stream, kEosKindMemory, &param, kEosModeNone) != kEosOK)
        return false;
    return container.OpenStream(stream) == kEosOK;
}
