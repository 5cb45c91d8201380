// Shared by the EPUB fuzz targets: stored entries packed into an archive
// held in memory, and a container over it.
#pragma once

#include <cstdint>
#include <string>

#include "epub/container/OCFContainer.h"
#include "foundation/EosStream.h"

// Appends a local file header of a stored entry and its data.
inline void AddStoredEntry(std::string& archive, const std::string& name, const char* data, size_t size)
{
    const auto put16 = [&archive](uint32_t v) {
        archive += static_cast<char>(v & 0xFF);
        archive += static_cast<char>((v >> 8) & 0xFF);
    };
    const auto put32 = [&put16](uint32_t v) {
        put16(v & 0xFFFF);
        put16(v >> 16);
    };
    put32(0x04034B50);
    put16(20);
    put16(0);
    put16(0);
    put32(0);
    put32(0);
    put32(static_cast<uint32_t>(size));
    put32(static_cast<uint32_t>(size));
    put16(static_cast<uint32_t>(name.size()));
    put16(0);
    archive += name;
    archive.append(data, size);
}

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
