// Helpers of the DRUX fuzz targets: a package made in memory that holds the
// fuzzer's bytes under one or more entry names (and fixed parts beside
// them, among them a forms part with data that form controls can be bound
// to), numbers taken from the input, the formatting of every diagnostic a
// parse log recorded, the text a writer left in a memory stream, and what a
// unit's editor writes.
#pragma once

#include "drux/core/XPLBaseUnit.h"
#include "drux/core/kit/DruxKit.h"
#include "drux/schema/ParseLog.h"
#include "foundation/EosStream.h"
#include "package/xda/XDAContainer.h"
#include "package/xml/XMLWriter.h"
#include "render/FontManager.h"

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

// The forms part of AddControlForms.
inline constexpr wchar_t kControlFormsPath[] = L"/Doc_1/Forms.xml";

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

// Adds to the package a forms part "/Doc_1/Forms.xml" whose form "f" holds
// at /data/a to /data/e a check box's value, a radio's, a line of text, a
// 2 x 2 PNG picture and two lines: false when it cannot.
inline bool AddControlForms(druxns::IEosContainer* package)
{
    static const char kForms[] = "<Forms><Form ID=\"1\" Name=\"f\"><FormData>f_Data.xml</FormData></Form></Forms>";
    static const char kData[] =
        "<data><a>True</a><b>b</b><c>Field text of a line</c><d>[png]:iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAIAAAD91JpzAAAA"
        "EklEQVR4nGP4z8DAAMIM/4EAAB/uBfsL2WiLAAAAAElFTkSuQmCC</d><e>one\ntwo</e></data>";
    return AddFixedParts(*package, {{kControlFormsPath, kForms}, {L"/Doc_1/f_Data.xml", kData}});
}

// Starts the kit once for the process, with the font that the controls'
// texts name registered in its font manager: false when it cannot.
inline bool StartKitWithControlFonts()
{
    static const bool started = [] {
        if (DruxKitInitialize(L"/nonexistent-resources/", nullptr, nullptr) != 0 || DruxKitGetFontManager() == nullptr)
            return false;
        return DruxKitGetFontManager()->RegisterFont(L"DejaVu Sans",
                                                     L"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf") != 0;
    }();
    return started;
}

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

// What the unit's editor writes inside a "Unit" element of a document
// whose base folder is the given one, for the subset and version: false
// (and the bytes dropped) when the write fails.
inline bool WriteUnitElement(CXPLBaseUnitEditor* editor, const wchar_t* folder, uint32_t subset, int32_t version,
                             std::string& text)
{
    IEosStream* stream = nullptr;
    if (editor == nullptr || CreateEosStream(&stream, kEosKindDynamicMemory, nullptr, kEosModeWrite) != kEosOK)
        return false;
    bool written = false;
    {
        std::unique_ptr<IEosXMLSAXWriter> writer(CreateXMLSAXStreamWriter(stream, CUnicodeString(folder)));
        EosXMLWriterOptions options;
        options.noBOM = 1;
        if (writer != nullptr && writer->StartDocument(&options) == 0) {
            writer->StartElement(L"Unit", nullptr);
            written = editor->WriteXML(writer.get(), subset, version) == 0;
            writer->EndElement(L"Unit", nullptr);
            writer->EndDocument();
        }
    }
    return TakeWrittenText(stream, written, text);
}

}  // namespace druxfuzz
