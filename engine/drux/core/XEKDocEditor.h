// IXEKDocEditor: the write side of a document (identifier 122), with the
// records its operations take: the options of page editing and of saving,
// the save progress callback, and the descriptions of pages taken from
// another book (where they come from, how they are fitted onto the target
// page, how many are inserted).
//
// The editor is had through the document's query 122, which asks the
// document's rights first; the document owns it. Every change is reported up
// to the package file, so that the next save knows what to write. Pages are
// numbered from 1. A save leaves the book file as it was unless its commit
// succeeds: parts written before a failure stay pending in the package, the
// document stays modified, and a later save writes them again.
#pragma once

#include "drux/core/XEKRecords.h"
#include "drux/core/XEKUnknown.h"
#include "foundation/DKTypes.h"

#include <cstdint>

class CXPLForms;
class CXPLStructureRoot;
class IXEKActions;
class IXEKCBFileOP;
class IXEKGraphicRef;
class IXEKOutlines;
class IXEKPage;
class IXEKTemplatePage;
struct XEK_READINGMODE;
struct __XEK_PAGESECTIONINFO;

// What follows a change of the page sequence; every byte 0 or 1, all set
// when the editor is made.
struct __XEK_PAGEEDITOPTIONS {
    uint8_t UpdateOutlines = 1;   // outline destinations follow inserted and deleted pages
    uint8_t UpdateStructure = 1;  // the stored logical structure follows inserted and deleted pages
    uint8_t CopyForms = 1;        // the forms of a source book come along with its pages
    uint8_t RebuildPageTree = 1;  // the page sections are mapped onto the new page numbers
};

// How a save commits: incremental (a new entry block appended to the book)
// or rewritten (0), and whether the new block is merged with the one before.
struct __XEK_SAVEOPTIONS {
    uint8_t Incremental = 0;
    uint8_t Merge = 0;
};

// A caller's view of a save. Every operation is optional (the base does
// nothing); IsCancelled, asked after each page, stops the save with 11
// before anything is committed.
class IXEKSaveProgress {
public:
    virtual void OnDocumentBegin(int32_t documentCount, int32_t documentIndex) {}
    virtual void OnDocumentEnd(int32_t documentCount, int32_t documentIndex) {}
    virtual void OnPageBegin(uint32_t pageCount, uint32_t pageNumber) {}
    virtual void OnPageEnd(uint32_t pageCount, uint32_t pageNumber) {}
    virtual void OnCommitBegin() {}
    virtual void OnCommitEnd() {}
    virtual bool IsCancelled() { return false; }
    virtual ~IXEKSaveProgress() = default;
};

// How a copied page is fitted onto its target page. Fit 0 scales by the
// ratio of the two books' units only, 1 stretches both axes to fill the
// target, 2 scales both by the smaller factor so that the whole source
// fits; alignments 0 meet the low edges, 1 the centres, 2 the high edges.
// Other values act as 0.
struct __XEK_PAGEFIT {
    int32_t FitMode = 0;
    int32_t HorzAlign = 0;
    int32_t VertAlign = 0;
};

// A source book: a package path or, when given, a caller's file-operation
// callback (which stays the caller's), the document of the package to use
// (from 0) and a page number (from 1; 0 means 1 where pages are inserted).
struct __XEK_DOCSOURCE {
    const wchar_t* Path = nullptr;
    IXEKCBFileOP* FileOP = nullptr;
    int32_t OpenMode = 0;
    int32_t DocIndex = 0;
    int32_t PageNumber = 0;
};

// Pages to insert: from the source (null: one blank page), `Count` pages
// (0: every page from the source's page number on), with the page area
// taken as `AreaMode` says (1 the document's, 2 the neighbouring page's,
// else the source page's) and fitted by `Fit`.
struct __XEK_INSERTPAGES {
    const __XEK_DOCSOURCE* Source = nullptr;
    int32_t Count = 0;
    int32_t AreaMode = 0;
    __XEK_PAGEFIT Fit;
};

// One source page stamped onto a range of pages: the source as in
// __XEK_DOCSOURCE (the page number names the page), whether it goes below
// the target's content (import mode 1) or above it (0), and its fit.
struct __XEK_PAGEOVERLAY {
    const wchar_t* Path = nullptr;
    IXEKCBFileOP* FileOP = nullptr;
    int32_t OpenMode = 0;
    int32_t DocIndex = 0;
    int32_t PageNumber = 0;
    int32_t ImportMode = 0;
    __XEK_PAGEFIT Fit;
};

class IXEKDocEditor : public IXEKUnknown {
public:
    // ---- Saving ----------------------------------------------------------------------
    virtual int Save(const __XEK_SAVEOPTIONS& options, IXEKSaveProgress* progress) = 0;

    // ---- Security and signing --------------------------------------------------------
    virtual int RemoveSecurity() = 0;
    virtual int SetUserPassword(const wchar_t* password) = 0;
    virtual int SetAdminPassword(const wchar_t* password) = 0;
    virtual int RemoveSegment(int64_t segmentID) = 0;
    virtual int RemoveAllSegments() = 0;
    virtual int AddSegment(uint32_t firstPage, uint32_t lastPage, int64_t* segmentID) = 0;
    virtual int AddSegmentPageRange(int64_t segmentID, uint32_t firstPage, uint32_t lastPage) = 0;
    virtual int AddSegmentComponents(int64_t segmentID, const wchar_t* partPath) = 0;
    virtual int SetPermission(int64_t target, int32_t kind, int32_t allowed) = 0;
    virtual int Sign(int32_t type, const void* parameters, uint8_t* saved, IXEKGraphicRef* visibleUnit) = 0;

    // ---- Members, made on request -----------------------------------------------------
    virtual IXEKOutlines* GetOutlines() = 0;
    virtual void RemoveOutlines() = 0;
    virtual IXEKActions* GetActions() = 0;
    virtual void RemoveActions() = 0;
    virtual CXPLForms* GetForms() = 0;
    virtual void RemoveForms() = 0;
    virtual CXPLStructureRoot* GetStructureRoot() = 0;
    virtual void RemoveStructureRoot() = 0;

    // ---- Pages -----------------------------------------------------------------------
    // Kinds 0 physical, 1 application, 2 content, 3 bleed box; 5 for another.
    virtual int SetPageArea(int32_t kind, const __DK_BOX& box) = 0;
    virtual void SetPageEditOptions(const __XEK_PAGEEDITOPTIONS& options) = 0;
    virtual int InsertPagesFromSource(uint32_t position, const __XEK_INSERTPAGES* pages) = 0;
    virtual int ApplyPageFromSource(uint32_t firstPage, uint32_t count, const __XEK_PAGEOVERLAY* overlay) = 0;
    virtual int DeletePages(uint32_t firstPage, uint32_t count) = 0;
    virtual int AddTemplatePage(IXEKTemplatePage** page) = 0;

    // ---- Reading modes and page sections ------------------------------------------------
    virtual int SetDefaultReadingType(int32_t type) = 0;
    virtual int AddReadingMode(const XEK_READINGMODE& mode) = 0;
    virtual int SetReadingMode(uint32_t index, const XEK_READINGMODE& mode) = 0;
    virtual int RemoveReadingMode(uint32_t index) = 0;
    virtual int SetPageSection(uint32_t index, const __XEK_PAGESECTIONINFO& info) = 0;
    virtual int InsertPageSection(uint32_t index, const __XEK_PAGESECTIONINFO& info) = 0;
    virtual int AppendPageSection(const __XEK_PAGESECTIONINFO& info) = 0;
    virtual int RemovePageSection(uint32_t index) = 0;
    virtual int RemoveAllPageSections() = 0;
    virtual int MovePageSection(uint32_t from, uint32_t to) = 0;

    // ---- Extension parts -----------------------------------------------------------------
    virtual int SetExtensionPart(const __XEK_EXTPARTINFO* info) = 0;
    virtual int RemoveExtensionPartAt(uint32_t index) = 0;
    virtual int RemoveExtensionPart(const wchar_t* partID) = 0;

    // ---- Units between pages ---------------------------------------------------------------
    virtual IXEKGraphicRef* CopyUnitToPage(uint32_t fromPage, IXEKGraphicRef* reference, uint32_t toPage) = 0;
    virtual IXEKGraphicRef* MoveUnitToPage(uint32_t fromPage, IXEKGraphicRef* reference, uint32_t toPage) = 0;

    // ---- Page insertion ------------------------------------------------------------------
    virtual int InsertPage(uint32_t position, IXEKPage* source, IXEKPage** inserted) = 0;
    virtual int InsertPagesFromFile(uint32_t position, const wchar_t* path, uint32_t firstPage, uint32_t count) = 0;
    virtual int ApplyPageFromFile(uint32_t firstPage, const wchar_t* path, uint32_t sourcePage,
                                  int32_t importMode) = 0;

    // Packs the two flags and saves.
    int SaveWithFlags(uint8_t incremental, uint8_t merge, IXEKSaveProgress* progress)
    {
        __XEK_SAVEOPTIONS options;
        options.Incremental = incremental;
        options.Merge = merge;
        return Save(options, progress);
    }
};
