// Parses arbitrary bytes as the one chapter of a book: a stored entry of an
// in-memory archive with a style sheet and an image beside it, read by the
// XHTML chapter parser into its content list under the built-in style sheet;
// then the chapter is released and parsed again, as a book does when a
// chapter comes back into view.
#include <cstdint>
#include <memory>
#include <string>

#include "EpubFuzzSupport.h"
#include "epub/css/KitStyles.h"
#include "epub/package/EpubPackage.h"
#include "epub/xhtml/E2DBookPageParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool kStarted = InitStyleTables();
    if (!kStarted)
        return 0;
    std::string archive;
    const std::string sheet = "p { color: red } @import url(other.css); .c { float: left }";
    AddStoredEntry(archive, "OEBPS/s.css", sheet.data(), sheet.size());
    AddStoredEntry(archive, "OEBPS/other.css", "b{display:block}", 16);
    AddStoredEntry(archive, "OEBPS/i.png", "png", 3);
    AddStoredEntry(archive, "OEBPS/c.xhtml", reinterpret_cast<const char*>(data), size);

    auto package = std::make_unique<EpubPackage>();
    package->container = std::make_unique<COCFContainer>(nullptr);
    package->styleParser = std::make_unique<CE2DPageStyleParser>(package.get());
    package->chapterParser = std::make_unique<CE2DBookPageParser>();
    if (!OpenInMemory(*package->container, archive))
        return 0;
    const CUnicodeString path(L"OEBPS/c.xhtml");
    for (const wchar_t* name : {L"OEBPS/c.xhtml", L"OEBPS/s.css", L"OEBPS/i.png"}) {
        auto resource = std::make_unique<EKResource>();
        resource->path = name;
        resource->kind = kEKResourceXHTML;
        package->resources[CUnicodeString(name)] = std::move(resource);
    }
    CE2DBookPageParser::ParseStyleText(package->styleParser.get(), kEKDefaultStyleSheet,
                                       CUnicodeString(kEKDefaultSheetPath), 0, package.get());
    auto record = std::make_unique<EKChapterRecord>();
    record->resource = package->FindResource(path);
    EKChapterRecord* chapter = record.get();
    package->chapterRecords[path] = std::move(record);
    package->spine.push_back(chapter);
    if (EpubPackageEnsureChapter(package.get(), 1) == 0) {
        EpubPackageReleaseChapter(package.get(), 1);
        EpubPackageEnsureChapter(package.get(), 1);
    }
    return 0;
}
