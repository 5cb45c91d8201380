// CMKDRUXEngine: the SDK's engine of DRUX books, so far as far as its table
// of contents needs: it opens document 0 of a package through the DRUX kit
// (with the reader's password), counts its pages, runs the base open, and
// makes the DRUX catalog of the document. It has no layout strategies yet,
// so page requests get the base engine's neutral answers.
//
// Closing stops the background work first, so no outline walk still reads
// the document; then the base close, then the catalog goes, and only then
// the package file with its document.
#pragma once

#include "Scene/DocEngine/CMKDocEngine.h"

class IXEKDRUXFile;
class IXEKDoc;

class CMKDRUXEngine : public CMKDocEngine {
public:
    CMKDRUXEngine() = default;
    ~CMKDRUXEngine() override;

    // 1 when document 0 opened, else 0 (nothing kept open). The DRUX kit
    // must be started.
    int32_t openBookfromPathWithCode(const plat::Str& path, const plat::Secret* password) override;
    bool closeBook() override;
    // The DRUX catalog of the open document, made once.
    void createDocCatalog() override;
    // Stops a running build and forgets the catalog.
    void deleteCatalog() override;

    // The open document, null before the open and after the close.
    IXEKDoc* document() const { return doc_; }

private:
    // Releases the package file with its documents.
    void releaseFile();

    IXEKDRUXFile* file_ = nullptr;
    IXEKDoc* doc_ = nullptr;
};
