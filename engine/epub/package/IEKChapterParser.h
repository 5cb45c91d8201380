// IEKChapterParser, what the package context needs of the parser of chapter
// documents: parse one document into its chapter record, and free parsed
// content. The XHTML chapter parser implements it; tests put a recording
// parser in its place.
#pragma once

#include "foundation/UnicodeString.h"

class COCFContainer;
struct EpubPackage;
struct EKChapterContent;
struct EKChapterRecord;

class IEKChapterParser {
public:
    virtual ~IEKChapterParser() = default;

    // Parses the document at path into record's content (freeing the content
    // it held) and registers the documents its frames name on the package's
    // pending list. 0 or a failure code; the caller stores it as the
    // record's status.
    virtual int ParseChapter(COCFContainer* container, const CUnicodeString& path, EpubPackage* package,
                             EKChapterRecord* record) = 0;
    // Frees parsed content (null is ignored).
    virtual void FreeContent(EKChapterContent* content) = 0;
};
