// EpubPackage, the package context of one open book: everything the kit
// knows of the book apart from its layout. It owns the container, the parser
// of chapter documents and the style sheet parser, and the records they
// fill: resources, chapter records, the spine, the table of contents, the
// guide, the covers, the metadata, the book's identifier generator and its
// style registry. The operations below open the package, parse chapters on
// request, size them and read resources whole.
//
// The tables are read in place by the book and its parsers; they change only
// inside the parsers and the context's own operations. The context has no
// lock of its own: the book holds its lock around every use.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "epub/container/OCFContainer.h"
#include "epub/css/E2DPageStyleParser.h"
#include "epub/package/EKStyleRegistry.h"
#include "epub/package/IEKChapterParser.h"
#include "epub/xhtml/EKIDGenerator.h"
#include "foundation/UnicodeString.h"

// Kinds of resource.
enum : int32_t {
    kEKResourceOther = 0,
    kEKResourceStyleSheet = 2,
    kEKResourceNCX = 3,
    kEKResourceSpineChapter = 4,
    kEKResourceFrame = 5,
    kEKResourceImage = 6,
    kEKResourceFont = 7,
    kEKResourceXHTML = 8,
};

// One distinct archive path that the book refers to.
struct EKResource {
    CUnicodeString path;          // full archive path
    int32_t kind = kEKResourceOther;
    int32_t spinePosition = 0;    // 1-based; 0 when not in the spine
    std::vector<CUnicodeString> ids;
};

// A chapter's parsed content; made by the chapter parser.
struct EKChapterContent;

// Statuses of a chapter record besides 0 (parsed) and failure codes.
enum : int32_t {
    kEKChapterNeverParsed = -1,
    kEKChapterReleased = -2,
    kEKChapterInProgress = -3,  // being parsed, with the documents its frames name
};

// One parsed or parseable document.
struct EKChapterRecord {
    EKResource* resource = nullptr;        // not owned
    EKChapterContent* content = nullptr;   // owned; set and freed by the chapter parser
    int64_t sheetKey = 0;
    int32_t status = kEKChapterNeverParsed;
    // The status the record had when its current parse began: a parse of a
    // released record (-2) finds its style sheets and inline rules
    // registered already.
    int32_t statusBeforeParse = kEKChapterNeverParsed;
    std::vector<int64_t> sheetKeys;
};

// A link inside the book.
struct EKHyperlink {
    CUnicodeString href;                   // resolved against its document
    int32_t target = 0;                    // 0 none, 1 _blank, 2 _parent, 3 _self, 4 _top
    EKResource* targetResource = nullptr;  // the document part's resource, or null
    CUnicodeString fragment;               // after the first "#"; empty when none
};

// One navigation point of the table of contents.
struct EKNavPoint {
    std::vector<std::unique_ptr<EKNavPoint>> children;
    CUnicodeString label;
    EKHyperlink link;
    int32_t playOrder = 0;
    int32_t sequence = 0;   // 1-based order of the points' start tags
    CUnicodeString extra;   // not filled by the NCX reader
};

// Kinds of guide reference.
enum : int32_t {
    kEKGuideOther = 0,
    kEKGuideText = 1,
    kEKGuideCover = 2,
    kEKGuideCoverImage = 3,
};

// One guide reference or tour site.
struct EKGuideReference {
    CUnicodeString title;
    int32_t kind = kEKGuideOther;
    EKHyperlink link;
};

// Metadata fields of the metadata list (entries 8 and 9 are never filled).
enum : int32_t {
    kEKMetaTitle = 1,
    kEKMetaLanguage = 2,
    kEKMetaSubject = 3,
    kEKMetaCreator = 4,
    kEKMetaAuthor = 5,
    kEKMetaPublisher = 6,
    kEKMetaIdentifier = 7,
    kEKMetaDescription = 10,
    kEKMetaCoverage = 11,
    kEKMetaSource = 12,
    kEKMetaDate = 13,
    kEKMetaRights = 14,
    kEKMetaContributor = 15,
    kEKMetaType = 16,
    kEKMetaFormat = 17,
    kEKMetaRelation = 18,
    kEKMetaBuilder = 19,
    kEKMetaBuilderVersion = 20,
    kEKMetaCount = 21,
};

// The metadata as pointers into the metadata list (entries 1 to 20), null
// for what was not recorded.
struct EKMetadata {
    const CUnicodeString* entries[kEKMetaCount - 1] = {};
    const CUnicodeString* Get(int32_t field) const
    {
        return field >= 1 && field < kEKMetaCount ? entries[field - 1] : nullptr;
    }
};

// An image that a chapter shows, with the identifier the layout knows it by.
struct EKImageIdentifier {
    int64_t id = 0;
    EKResource* resource = nullptr;  // not owned
};

// A container entry read whole (EpubPackageLoadResource), owned by the caller.
struct EKResourceData {
    static constexpr int kExtensionCapacity = 32;
    // The text after the path's last ".", at most 31 characters; empty when
    // the path has no ".".
    wchar_t extension[kExtensionCapacity] = {};
    int64_t byteCount = 0;
    std::unique_ptr<uint8_t[]> bytes;  // byteCount bytes and a spare 0
};

struct EpubPackage {
    EpubPackage();
    ~EpubPackage();
    EpubPackage(const EpubPackage&) = delete;
    EpubPackage& operator=(const EpubPackage&) = delete;

    // The next identifier of the book; the first is 1.
    int64_t NewID() { return idGenerator.TakeNext(); }
    // Fills the link's target resource and fragment from its href: the text
    // after the first "#" is the fragment and the text before it names the
    // resource; a link without "#" has an empty fragment. The href itself is
    // not changed.
    void ResolveLink(EKHyperlink& link) const;
    // The resource of a path, or null.
    EKResource* FindResource(const CUnicodeString& path) const;

    // ---- reading
    std::unique_ptr<COCFContainer> container;
    CUnicodeString bookPath;
    std::unique_ptr<IEKChapterParser> chapterParser;
    std::unique_ptr<CE2DPageStyleParser> styleParser;
    int32_t parseStatus = -1;  // -1 not yet read, 0 read, else the failure code
    CEKIDGenerator idGenerator;

    // ---- resources
    std::map<CUnicodeString, std::unique_ptr<EKResource>, CUnicodeStringLess> resources;
    std::map<CUnicodeString, EKResource*, CUnicodeStringLess> idIndex;  // the first item with an id keeps it
    std::map<CUnicodeString, EKImageIdentifier, CUnicodeStringLess> imageIdentifiers;

    // ---- chapters
    std::vector<EKChapterRecord*> spine;  // an entry may appear more than once
    std::map<CUnicodeString, std::unique_ptr<EKChapterRecord>, CUnicodeStringLess> chapterRecords;
    // Documents to parse after the current chapter (the documents of frames).
    std::vector<EKChapterRecord*> pendingDocuments;
    // Per spine position: whether that position's chapter holds a layout or
    // pages over the record's parsed content.
    std::vector<uint8_t> spineInUse;

    // ---- navigation
    std::vector<std::unique_ptr<EKNavPoint>> tableOfContents;
    std::vector<std::unique_ptr<EKGuideReference>> guide;
    EKResource* ncx = nullptr;

    // ---- covers
    EKResource* guideCoverImage = nullptr;
    EKResource* guideCoverPage = nullptr;
    EKResource* metadataCoverImage = nullptr;
    EKResource* idCoverPage = nullptr;
    EKResource* idCoverImage = nullptr;

    // ---- metadata: kEKMetaCount entries once any text was recorded (entry 0
    // stays empty), else none
    std::vector<CUnicodeString> metadata;
    std::unique_ptr<EKMetadata> metadataRecord;

    // ---- styles
    EKStyleRegistry styles{idGenerator};
};

// Result codes of the package context's operations.
enum : int {
    kEKPackageBadArgument = 5,
    kEKPackageNoStyleTables = 7200,
    kEKPackageNoContainer = 7201,
    kEKPackageReadFailedBefore = 7202,
    kEKPackageNoRootPath = 7203,
    kEKPackageNoResource = 7205,
    kEKPackageOpenFailed = 51010167,
    kEKPackageRootFailed = 51010179,
    kEKPackageOPFFailed = 51010186,
    kEKPackageChapterOutOfRange = 51010306,
    kEKPackageNoParser = 51010307,
    kEKPackageChapterFailed = 51010315,
    kEKPackageStoredFailure = 51010322,
    kEKPackageNoPath = 51010353,
    kEKPackageExtractFailed = 51010355,
    kEKPackageSizeOutOfRange = 51010421,
    kEKPackageEntryInfoFailed = 51010426,
    kEKPackageParserFailed = 51010438,
    kEKPackageChapterBusy = 51010441,  // the record is being parsed right now
};

// A new context for the book file at path: tables empty, parse status -1,
// the container made with the working folder (null or empty: the system's
// temporary directory) and the style parser made. Reads nothing yet. The
// chapter parser is set by the caller. Null when memory runs out.
EpubPackage* EpubPackageOpen(const wchar_t* path, const wchar_t* workingFolder);
// Destroys the context and everything it owns (null is ignored).
void EpubPackageDestroy(EpubPackage* package);

// Reads container.xml, the OPF and the NCX (whose failure is ignored), then
// the kit's built-in style sheet. A failed reading is final: a later call
// answers 7202. 0 when the package was read (now or before), 7200 when the
// kit's style tables are not built, 7201, 7203, or the code of the
// container or a document reader.
int EpubPackageParseMetadata(EpubPackage* package);
// Makes sure the chapter at a 1-based spine position has parsed content. A
// chapter whose parse failed answers its stored code until it is released.
int EpubPackageEnsureChapter(EpubPackage* package, int32_t chapter);
// Parses one document, then the documents its frames name. A named document
// is parsed only while it was never parsed or was released since, so frames
// that name their own document, each other or a parsed chapter end without
// parsing again. The result is the document's own: 0, 7205, the chapter
// parser's code, or 51010441 for a record being parsed right now.
int EpubPackageParseChapter(EpubPackage* package, EKChapterRecord* record);
// Marks whether the chapter at a spine position holds a layout or pages over
// its record's parsed content.
void EpubPackageSetChapterInUse(EpubPackage* package, int32_t chapter, bool inUse);
// The chapter at a spine position no longer holds its layout: its record's
// parsed content is freed, unless another spine position of the same record
// still holds one, and the record becomes parseable again. Registered
// styles stay. Other positions do nothing.
void EpubPackageReleaseChapter(EpubPackage* package, int32_t chapter);
// The uncompressed size of the chapter's entry (0 on failure).
int EpubPackageGetChapterSize(EpubPackage* package, int32_t chapter, int64_t* size);
// The container's ExtractEntry for a path.
int EpubPackageExtractResource(EpubPackage* package, const wchar_t* path, const wchar_t** filePath);
// A whole entry in memory, read under the cap of its resource's kind
// (document, style sheet, font, image or other); null when the path is
// missing, the entry cannot be read or is larger than its cap.
std::unique_ptr<EKResourceData> EpubPackageLoadResource(EpubPackage* package, const wchar_t* path);
