/*
 * Opens a book, reads its package documents once, and afterwards parses, sizes, extracts and
 * releases its parts on request. EpubPackageOpen only builds the context; ReadPackage then fills
 * the tables that the chapter calls depend on, the spine above all. Chapter calls turn a 1-based
 * spine position into a shared record, and that record's status decides whether a parse runs, is
 * refused or is answered from before. The caller has to set the chapter parser before asking for a
 * chapter. Documents named by frames travel through the package's pending list, which the parser
 * fills and EpubPackageParseChapter drains.
 */
#include "epub/package/EpubPackage.h"

#include <new>

#include "epub/container/EntryLoader.h"
#include "epub/css/KitStyles.h"
#include "epub/package/EKNCXParser.h"
#include "epub/package/EKOPFParser.h"
#include "epub/package/EKRootParser.h"

EKResource* EpubPackage::FindResource(const CUnicodeString& path) const
{
    auto it = resources.find(path);
    return it == resources.end() ? nullptr : it->second.get();
}

void EpubPackage::ResolveLink(EKHyperlink& link) const
{
    link.targetResource = nullptr;
    const int32_t hash = link.href.Find(L'#');
    // For "a.xhtml#b#c" the hash is at 7, so the fragment is the 11 - 7 - 1 = 3 characters "b#c"
    // and the resource is looked up as "a.xhtml".
    if (hash >= 0) {
        link.fragment = link.href.Mid(static_cast<uint32_t>(hash) + 1,
                                      link.href.GetLength() - static_cast<uint32_t>(hash) - 1);
        link.targetResource = FindResource(link.href.Left(static_cast<uint32_t>(hash)));
    } else {
        link.fragment.Empty();
        link.targetResource = FindResource(link.href);
    }
}

namespace {

constexpr wchar_t kContainerDocument[] = L"META-INF/container.xml";

// A callee's generic failure 1 becomes the call site's own code.
int SiteCode(int rc, int site)
{
    // Success (0) and specific codes pass through: 7205 stays 7205, while a 1 from Open is
    // reported as 51010167.
    return rc == 1 ? site : rc;
}

bool IsParseable(const EKChapterRecord* record)
{
    // Refusing 0, failure codes and kEKChapterInProgress is what stops frames that name each other
    // from parsing for ever.
    return record && (record->status == kEKChapterNeverParsed || record->status == kEKChapterReleased);
}

EKChapterRecord* SpineRecord(EpubPackage* package, int32_t chapter)
{
    // The lower bound matters as much as the upper: position 0 would pass the size test and then
    // wrap round when 1 is subtracted.
    if (!package || chapter < 1 || static_cast<size_t>(chapter) > package->spine.size())
        return nullptr;
    return package->spine[static_cast<size_t>(chapter) - 1];
}

// One document through the chapter parser; the record is marked in
// progress while it parses.
int ParseOneDocument(EpubPackage* package, EKChapterRecord* record)
{
    if (!record->resource) {
        record->status = kEKPackageNoResource;
        return kEKPackageNoResource;
    }
    // Saved before the next line overwrites it, because the parser can tell a first parse from a
    // repeated one only by this field.
    record->statusBeforeParse = record->status;
    record->status = kEKChapterInProgress;
    const int rc = package->chapterParser->ParseChapter(package->container.get(), record->resource->path,
                                                        package, record);
    if (rc != 0) {
        record->status = SiteCode(rc, kEKPackageParserFailed);
        return record->status;
    }
    // On success the record is still marked in progress; the caller sets 0 when it considers the
    // document finished.
    return 0;
}

int ReadPackage(EpubPackage* package)
{
    if (!package->container)
        return kEKPackageNoContainer;
    package->metadataRecord.reset();

    int rc = package->container->Open(package->bookPath.GetBuffer());
    if (rc != 0)
        return SiteCode(rc, kEKPackageOpenFailed);

    std::vector<CUnicodeString> roots;
    CEKRootParser rootParser;
    rc = rootParser.ParseRootFile(package->container.get(), CUnicodeString(kContainerDocument), &roots);
    if (rc != 0)
        return SiteCode(rc, kEKPackageRootFailed);
    // Only the first root file is read; further ones are ignored.
    if (roots.empty() || roots.front().IsEmpty())
        return kEKPackageNoRootPath;

    CEKOPFParser opfParser;
    rc = opfParser.ParsePackage(package->container.get(), roots.front(), package);
    if (rc != 0)
        return SiteCode(rc, kEKPackageOPFFailed);

    // Field k sits in slot k - 1, so the title (1) is entries[0]. The slots point into the
    // metadata vector, which therefore must not be resized or replaced while this record is in
    // use.
    auto record = std::make_unique<EKMetadata>();
    if (package->metadata.size() == static_cast<size_t>(kEKMetaCount))
        for (int32_t k = 1; k < kEKMetaCount; ++k)
            if (!package->metadata[static_cast<size_t>(k)].IsEmpty())
                record->entries[k - 1] = &package->metadata[static_cast<size_t>(k)];
    package->metadataRecord = std::move(record);

    // A book whose table of contents cannot be read still opens.
    if (package->ncx) {
        CEKNCXParser ncxParser;
        ncxParser.ParseNCX(package->container.get(), package->ncx, package);
    }

    if (package->styleParser) {
        const CUnicodeString basePath(kEKDefaultSheetPath);
        EKStyleParseInput input;
        input.text = kEKDefaultStyleSheet;
        input.basePath = &basePath;
        // Key 0 cannot clash with a book's own sheet, since the identifier generator starts at 1.
        input.sheetKey = 0;
        package->styleParser->Parse(input);
    }
    return 0;
}

int LoadKindOf(const EKResource* resource)
{
    // A path the resource table does not list can still be loaded, as kind "other".
    if (!resource)
        return kOCFEntryOther;
    switch (resource->kind) {
    case kEKResourceStyleSheet:
        return kOCFEntryStyleSheet;
    case kEKResourceFont:
        return kOCFEntryFont;
    case kEKResourceImage:
        return kOCFEntryImage;
    case kEKResourceNCX:
    case kEKResourceSpineChapter:
    case kEKResourceFrame:
    case kEKResourceXHTML:
        return kOCFEntryDocument;
    default:
        return kOCFEntryOther;
    }
}

}  // namespace

EpubPackage::EpubPackage() = default;

EpubPackage::~EpubPackage()
{
    // The container first: it closes the book file and removes extracted
    // files. Parsed content goes back to the parser that made it.
    container.reset();
    for (auto& entry : chapterRecords) {
        EKChapterRecord& record = *entry.second;
        if (record.content && chapterParser)
            chapterParser->FreeContent(record.content);
        record.content = nullptr;
    }
    // Both parsers go while the tables and the style registry still exist; the style parser was
    // built with a pointer to this package.
    chapterParser.reset();
    styleParser.reset();
}

EpubPackage* EpubPackageOpen(const wchar_t* path, const wchar_t* workingFolder)
{
    auto package = std::unique_ptr<EpubPackage>(new (std::nothrow) EpubPackage);
    if (!package)
        return nullptr;
    package->bookPath = path;
    package->container.reset(new (std::nothrow) COCFContainer(workingFolder));
    package->styleParser.reset(new (std::nothrow) CE2DPageStyleParser(package.get()));
    // An early return here lets the unique_ptr destroy the half-built context.
    if (!package->container || !package->styleParser)
        return nullptr;
    return package.release();
}

void EpubPackageDestroy(EpubPackage* package)
{
    delete package;
}

int EpubPackageParseMetadata(EpubPackage* package)
{
    if (!package)
        return kEKPackageBadArgument;
    // Tested before the status changes, so a call made too early does not use up the single
    // reading attempt.
    if (!GetStyleTables())
        return kEKPackageNoStyleTables;
    if (package->parseStatus == 0)
        return 0;
    // The specific code is answered once: after a 7203, the next call replaces it with 7202.
    if (package->parseStatus != -1 && package->parseStatus != -2) {
        package->parseStatus = kEKPackageReadFailedBefore;
        return kEKPackageReadFailedBefore;
    }
    package->parseStatus = ReadPackage(package);
    return package->parseStatus;
}

int EpubPackageEnsureChapter(EpubPackage* package, int32_t chapter)
{
    EKChapterRecord* record = SpineRecord(package, chapter);
    if (!record)
        return kEKPackageChapterOutOfRange;
    if (!package->chapterParser || !package->styleParser)
        return kEKPackageNoParser;
    if (record->status == 0)
        return 0;
    if (IsParseable(record))
        return SiteCode(EpubPackageParseChapter(package, record), kEKPackageChapterFailed);
    // Left here are stored failures and kEKChapterInProgress, which comes back as -3. A failed
    // chapter is not tried again until a release sets its status to -2.
    return SiteCode(record->status, kEKPackageStoredFailure);
}

int EpubPackageParseChapter(EpubPackage* package, EKChapterRecord* record)
{
    if (!package || !record)
        return kEKPackageBadArgument;
    if (!package->chapterParser)
        return kEKPackageNoParser;
    // Status 0 is not refused here, so a direct call parses a finished document again;
    // EpubPackageEnsureChapter is the one that skips it.
    if (record->status == kEKChapterInProgress)
        return kEKPackageChapterBusy;
    const int rc = ParseOneDocument(package, record);
    if (rc != 0)
        return rc;

    // The documents the frames name, depth first in the order they were
    // registered, on a work list rather than the call stack. A document that
    // is parsed already, or being parsed, is not parsed again: frames that
    // name themselves or each other end here, and a laid-out chapter keeps
    // the content its pages point into.
    struct Pending {
        std::vector<EKChapterRecord*> documents;
        size_t next = 0;
    };
    std::vector<Pending> work;
    // A moved-from vector has no guaranteed content, hence the clear that follows before the
    // parser appends again.
    work.push_back(Pending{std::move(package->pendingDocuments), 0});
    package->pendingDocuments.clear();
    // If the chapter names B and C, and B names D, the order is B, D, C: D's list is pushed above
    // the one still holding C.
    while (!work.empty()) {
        Pending& top = work.back();
        if (top.next == top.documents.size()) {
            work.pop_back();
            continue;
        }
        // The position advances before anything is pushed, since push_back may move the elements
        // and leave "top" dangling.
        EKChapterRecord* document = top.documents[top.next++];
        // A frame document's failure stays in its own record and does not fail the requested
        // chapter.
        if (!IsParseable(document) || ParseOneDocument(package, document) != 0)
            continue;
        document->status = 0;
        if (!package->pendingDocuments.empty()) {
            work.push_back(Pending{std::move(package->pendingDocuments), 0});
            package->pendingDocuments.clear();
        }
    }
    // Set last, so a frame naming the requested document finds it in progress and skips it.
    record->status = 0;
    return 0;
}

void EpubPackageSetChapterInUse(EpubPackage* package, int32_t chapter, bool inUse)
{
    if (!SpineRecord(package, chapter))
        return;
    package->spineInUse.resize(package->spine.size(), 0);
    package->spineInUse[static_cast<size_t>(chapter) - 1] = inUse ? 1 : 0;
}

void EpubPackageReleaseChapter(EpubPackage* package, int32_t chapter)
{
    EKChapterRecord* record = SpineRecord(package, chapter);
    if (!record)
        return;
    // Besides clearing this position's mark, the call sizes spineInUse to the spine, which the
    // loop below relies on when indexing. If positions 2 and 5 share a record and both are in use,
    // releasing 2 keeps the content and releasing 5 then frees it.
    EpubPackageSetChapterInUse(package, chapter, false);
    // A chapter listed twice in the spine shares its record: the content
    // stays while another position still draws from it.
    for (size_t i = 0; i < package->spine.size(); ++i)
        if (package->spine[i] == record && package->spineInUse[i])
            return;
    if (record->content && package->chapterParser)
        package->chapterParser->FreeContent(record->content);
    record->content = nullptr;
    // Failure codes also become released, which makes a failed chapter parseable again. A running
    // parse keeps its mark, and a record never parsed stays at -1.
    if (record->status != kEKChapterNeverParsed && record->status != kEKChapterInProgress)
        record->status = kEKChapterReleased;
}

int EpubPackageGetChapterSize(EpubPackage* package, int32_t chapter, int64_t* size)
{
    // Zeroed first so that each failure below leaves 0; size may be null when only the code
    // matters.
    if (size)
        *size = 0;
    EKChapterRecord* record = SpineRecord(package, chapter);
    if (!record)
        return kEKPackageSizeOutOfRange;
    if (!record->resource)
        return kEKPackageNoResource;
    if (!package->container)
        return kEKPackageNoContainer;
    OCFEntryInfo info;
    const int rc = package->container->GetEntryInfo(record->resource->path.GetBuffer(), &info);
    if (rc != 0)
        return SiteCode(rc, kEKPackageEntryInfoFailed);
    if (size)
        *size = info.uncompressedSize;
    return 0;
}

int EpubPackageExtractResource(EpubPackage* package, const wchar_t* path, const wchar_t** filePath)
{
    if (!package || !path || !*path || !package->container)
        return kEKPackageNoPath;
    return SiteCode(package->container->ExtractEntry(path, filePath), kEKPackageExtractFailed);
}

std::unique_ptr<EKResourceData> EpubPackageLoadResource(EpubPackage* package, const wchar_t* path)
{
    if (!package || !path || !*path || !package->container)
        return nullptr;
    const CUnicodeString name(path);
    uint8_t* bytes = nullptr;
    int64_t length = 0;
    // On success the array belongs to this function, so it is deleted by hand until data->bytes
    // takes it over.
    if (package->container->LoadEntry(path, LoadKindOf(package->FindResource(name)), &bytes, &length) != 0)
        return nullptr;
    auto data = std::unique_ptr<EKResourceData>(new (std::nothrow) EKResourceData);
    if (!data) {
        delete[] bytes;
        return nullptr;
    }
    data->bytes.reset(bytes);
    data->byteCount = length;
    const int32_t dot = name.ReverseFind(L'.');
    if (dot >= 0) {
        uint32_t at = static_cast<uint32_t>(dot) + 1;
        // Stopping at 31 characters keeps the zero-initialised last element as terminator.
        // "img/a.png" has its dot at 5 and gives "png"; a dot in a folder name counts too, so
        // "a.b/c" gives "b/c".
        for (int i = 0; i < EKResourceData::kExtensionCapacity - 1 && at < name.GetLength(); ++i, ++at)
            data->extension[i] = name[at];
    }
    return data;
}
