// Helpers of the DRUX fuzz targets: a package made in memory that holds the
// fuzzer's bytes under one or more entry names, the formatting of every
// diagnostic a parse log recorded, and the text a writer left in a memory
// stream.
#pragma once

#include "drux/schema/ParseLog.h"
#include "foundation/EosStream.h"
#include "package/xda/XDAContainer.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

namespace druxfuzz {

struct ContainerDeleter {
    void operator()(druxns::IEosContainer* c) const { delete c; }
};
using Package = std::unique_ptr<druxns::IEosContainer, ContainerDeleter>;

// A new version 1.3 package whose entries at the paths hold the bytes; null
// when it cannot be made.
inline Package MakePackage(std::initializer_list<const wchar_t*> paths, const uint8_t* data,
                           size_t size)
{
    static const __XDA_SETTINGS settings = {L"", L"/nonexistent-resources/", 3, 1, 0};
    druxns::IEosContainer* made = nullptr;
    if (CreateXDAContainer(1, &settings, &made) != 0 || made == nullptr)
        return nullptr;
    Package package(made);
    if (package->Create(nullptr, 16, 0x103, 4, 0) != 0)
        return nullptr;
    static const uint8_t kEmpty[1] = {0};
    for (const wchar_t* path : paths) {
        if (package->AddEntryFromBuffer(path, size > 0 ? data : kEmpty, static_cast<int64_t>(size),
                                        nullptr, 0, false) != 0)
            return nullptr;
    }
    return package;
}

// Adds fixed parts (path, text) to the package: false when one cannot be
// added.
inline bool AddFixedParts(druxns::IEosContainer& package,
                          std::initializer_list<std::pair<const wchar_t*, const char*>> parts)
{
    for (const auto& [path, text] : parts) {
        if (package.AddEntryFromBuffer(path, reinterpret_cast<const uint8_t*>(text),
                                       static_cast<int64_t>(std::char_traits<char>::length(text)), nullptr, 0,
                                       false) != 0)
            return false;
    }
    return true;
}

// Numbers below a bound taken from the input in turn, two bytes each,
// round again from its start.
struct InputIndices {
    const uint8_t* Data;
    size_t Size;
    size_t At = 0;

    uint32_t Next(uint32_t bound)
    {
        if (bound == 0 || Size == 0)
            return 0;
        const uint32_t value = uint32_t(Data[At % Size]) | uint32_t(Data[(At + 1) % Size]) << 8;
        At += 2;
        return value % bound;
    }
};

// Formats every recorded diagnostic, as a caller asking for them would.
inline void FormatDiagnostics(CXPLParseLog& log)
{
    for (uint32_t i = 0; i < log.GetCount(); ++i) {
        XPLParseDiagnostic diagnostic;
        log.GetEntry(i, &diagnostic);
        delete[] diagnostic.PartName;
        delete[] diagnostic.Message;
    }
}

// What a writer left in a memory stream (opened for reading here) when it
// wrote (`written`), and the stream released either way: false when nothing
// was written or the bytes cannot be had.
inline bool TakeWrittenText(IEosStream* stream, bool written, std::string& text)
{
    uint8_t* bytes = nullptr;
    int64_t length = 0;
    stream->Open(kEosModeRead);
    if (written && ReadEosStreamToBuffer(stream, &bytes, &length) == kEosOK)
        text.assign(reinterpret_cast<char*>(bytes), static_cast<size_t>(length));
    else
        written = false;
    delete[] bytes;
    ReleaseEosStream(&stream);
    return written;
}

}  // namespace druxfuzz
