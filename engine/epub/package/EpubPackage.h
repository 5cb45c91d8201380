// EpubPackage, the package context of one open book, with the records that
// the readers of container.xml, the OPF and the NCX fill: resources, chapter
// records, the spine, the table of contents, the guide, the covers and the
// metadata list; and the book's identifier generator.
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
};

// One parsed or parseable document.
struct EKChapterRecord {
    EKResource* resource = nullptr;        // not owned
    EKChapterContent* content = nullptr;   // owned; set and freed by the chapter parser
    int64_t sheetKey = 0;
    int32_t status = kEKChapterNeverParsed;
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

struct EpubPackage {
    EpubPackage() = default;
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
    int32_t parseStatus = -1;  // -1 not yet read, 0 read, else the failure code
    CEKIDGenerator idGenerator;

    // ---- resources
    std::map<CUnicodeString, std::unique_ptr<EKResource>, CUnicodeStringLess> resources;
    std::map<CUnicodeString, EKResource*, CUnicodeStringLess> idIndex;  // the first item with an id keeps it

    // ---- chapters
    std::vector<EKChapterRecord*> spine;  // an entry may appear more than once
    std::map<CUnicodeString, std::unique_ptr<EKChapterRecord>, CUnicodeStringLess> chapterRecords;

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
};
