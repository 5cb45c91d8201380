// CDLDoc, the document of the PDF kit (IDPKDoc): it opens a file by path
// (with the password bytes of an encrypted file) or over a caller's file
// operation, checks the "%PDF-" header and its version, builds the file
// parser and the catalogue, and answers the pages, the page cache, page
// rendering, the document information, the file identifier and the
// permissions. It keeps the records of the objects changed since the file
// was opened and saves them as an incremental update (DLDocSave.cpp).
#pragma once

#include "pdf/document/DPKDoc.h"
#include "pdf/parser/DPKObjectHandle.h"

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

class CDLCatalog;
class CDLPage;
class COGManager;
class CDPKFontEngine;
class CPDFFileStream;
class CPDFParser;
class CSLDocResourceCache;
struct SLFontRecord;
struct CPDFDocInfo;
class CDLOCGroupList;

// The page-drawing job RenderPage runs: it gets the page, marks it in the
// document's page cache, loads its content when needed and draws it into
// the request's device (DLRunDrawPageJob unless another job is installed).
using DLDrawPageJob = void (*)(class CDLDoc* document, const DPKRenderRequest& request, void* target);

// One changed object for the next save: the indirect object to write (or
// whose deletion to record) and its change (kDLModified, kDLNew or
// kDLRemoved). The writer sets offset: where a written object begins, or
// for a deleted one the number of the next deleted object of the update.
struct CDLObjectSlot {
    CDPKObjectHandle object;
    int32_t offset = 0;
    int32_t state = 0;
};

// The clock whose seconds enter the file identifier of a save.
using DLSaveClock = int64_t (*)();

class CDLDoc : public IDPKDoc {
public:
    // A "%PDF-" header is looked for in the first this many bytes; the
    // version after a header near their end is read from a few more.
    static constexpr int32_t kHeaderWindow = 1024;
    static constexpr int32_t kVersionSlack = 32;
    // Files of this size or more are not opened.
    static constexpr int32_t kMaxFileSize = 2147483647;

    CDLDoc();
    ~CDLDoc() override;
    CDLDoc(const CDLDoc&) = delete;
    CDLDoc& operator=(const CDLDoc&) = delete;

    void* QueryInterface(int32_t interfaceNumber) override;
    int32_t OpenFileOp(IDPKCBFileOP* file, uint8_t cacheStreams, int32_t unused) override;
    int32_t Open(const wchar_t* path, const uint8_t* password, int32_t passwordLength) override;
    void Close() override { m_closing = 1; }
    void GetVersion(int32_t* major, int32_t* minor) override;
    int32_t GetPageCount() override;
    int32_t SetPageCacheLimit(int32_t limit) override;
    int32_t RenderPage(const DPKRenderRequest* request, void* target) override;
    IDPKPage* GetPage(int32_t number) override;
    void ReleasePage(IDPKPage* page, int32_t mode) override;
    IDPKOutline* GetOutline() override;
    int32_t SetDefaultFont(const wchar_t* name, uint32_t charset) override;
    // The trailer's Info dictionary, or, when the trailer has none, what
    // the catalogue's XMP metadata holds; read once and kept.
    int32_t GetDocInfo(const CPDFDocInfo** info) override;
    int32_t FreeDocInfo() override;
    // Where the kept information came from (after GetDocInfo).
    enum : int32_t { kDocInfoNone = 0, kDocInfoDictionary = 1, kDocInfoXmp = 2 };
    int32_t GetDocInfoSource() const { return m_docInfo ? m_docInfoSource : kDocInfoNone; }
    int32_t GetFileID(uint8_t* first, int32_t* firstLength, uint8_t* second, int32_t* secondLength) override;
    int32_t CanModify() override;
    int32_t CanAssemble() override;
    int32_t IsOwnerAuthenticated() override;
    int32_t IsEncrypted() override { return m_encrypted; }
    int32_t CanPrint() override;
    int32_t CanCopy() override;
    // Saves the changes as an incremental update (see DLDocSave.cpp). 1 when
    // the update was written or nothing needed writing; 0 for mode 0, an
    // encrypted document, or when the update could not be written (the file
    // is then as it was and the changes stay for a later save).
    int32_t Save(int32_t mode) override;

    // ---- Changed objects ----
    // Gives an object that has no number yet (a direct object, or one with
    // a temporary number) the next object number and generation 0; answers
    // the object's number (0 for a handle that holds no object).
    int32_t AssignObjectNumber(const CDPKObjectHandle& object);
    // Appends a record for the next save.
    void AddChangedObject(const CDPKObjectHandle& object, int32_t state);
    const std::vector<CDLObjectSlot>& GetChangedObjects() const { return m_changes; }
    void ClearChangedObjects() { m_changes.clear(); }
    // The number the next new object gets: the trailer's Size at open (or
    // the highest number the file holds plus one, when that is more).
    int32_t GetNextObjectNumber() const { return m_nextObjectNumber; }
    // The offset of the newest cross-reference section: the startxref value
    // read at open, then that of every update saved.
    int32_t GetPreviousSection() const { return m_previousSection; }
    // Replaces the clock of every document's saves (null: the system time).
    static void SetSaveClock(DLSaveClock clock);
    // As OpenFileOp, and an encrypted file is opened with the password
    // bytes as Open does.
    int32_t OpenFileOpWithPassword(IDPKCBFileOP* file, const uint8_t* password, int32_t passwordLength);

    // Finds "%PDF-" in the first kHeaderWindow - 5 positions and reads the
    // version after it: the header's position, or -1 when there is none.
    // A version that cannot be read (a major part that reads as 0, a minor
    // part that reads as 0 without starting with "0") and a missing header
    // give 0.0.
    static int32_t CheckHeader(const uint8_t* bytes, int32_t length, int32_t* major, int32_t* minor);

    // ---- For the pages and the drawing job ----
    CPDFParser* GetParser() const { return m_parser.get(); }
    CDLCatalog* GetCatalog() const { return m_catalog.get(); }
    // The optional-content groups read at open (empty: all content shows).
    const CDLOCGroupList& GetOptionalContent() const { return *m_optionalContent; }
    CDPKFontEngine* GetFontEngine() const { return m_fontEngine.get(); }
    // What the content streams of the document share; null while no file
    // is open.
    CSLDocResourceCache* GetResourceCache() const { return m_resourceCache.get(); }
    // The fonts first met on the page (from 1) in the document's font list:
    // page 1 starts the report again; once the list is complete up to the
    // last page, later pages give nothing. 0 for a page that is absent.
    // Takes the render lock.
    int32_t GetPageFonts(int32_t number, std::vector<SLFontRecord>* fonts);
    // Puts the page at the front of the page cache in use, then trims the
    // cache to its limit.
    void MarkPageInUse(CDLPage* page);
    // Forgets the page's cache entry (a page being destroyed calls it).
    void RemoveFromPageCache(CDLPage* page);
    // The pages in the cache, most recently used first.
    std::list<CDLPage*> GetCachedPages() const;
    // Serialises the drawing of the document's pages; null while no file is
    // open.
    COGManager* GetOGManager() const { return m_ogManager.get(); }
    // Replaces the drawing job of every document (null: DLRunDrawPageJob).
    static void SetDrawPageJob(DLDrawPageJob job);

private:
    // What the page cache does with a page it lets go.
    enum class CacheState { kInUse, kUnload, kRelease };
    struct CacheEntry {
        CDLPage* page;
        CacheState state;
    };

    int32_t OpenOver(IDPKCBFileOP* file, bool cacheStreams, const uint8_t* password, int32_t passwordLength);
    // ---- Saving (DLDocSave.cpp) ----
    // The update's bytes for a file of fileSize bytes (header included):
    // the changed objects, then a cross-reference table or stream with the
    // trailer. Sets *startXRef to the new section's offset.
    std::string WriteIncrementalUpdate(int32_t fileSize, int32_t* startXRef);
    // Removes the files that saves killed while they wrote beside a book
    // left in the folder of the book at `path`.
    static void RemoveStaleSaves(const std::string& path);
    void WriteXRefTable(class CDLUpdateBuffer& out, const std::vector<CDLObjectSlot>& records,
                        int32_t freeListHead, int32_t* startXRef);
    void WriteXRefStream(class CDLUpdateBuffer& out, std::vector<CDLObjectSlot>& records, int32_t* startXRef);
    // The trailer's entries: Size, Prev, Root, Encrypt and Info as read at
    // open when they are dictionaries, and a new ID.
    void FillTrailer(class COLDict* trailer, int32_t fileSize);
    CDPKObjectHandle BuildFileID(int32_t fileSize);
    void ComputeFileIDDigest(int32_t fileSize, uint8_t digest[16]);
    // Writes the update beside the book and renames it over it, or appends
    // it through a caller's file operation; false when it did not reach the
    // file whole.
    bool WriteOut(const std::string& update);
    // The pages that exist, in page order.
    std::vector<CDLPage*> LoadedPages() const;
    void DropFile();
    void TrimPageCache();

    std::unique_ptr<CDPKFontEngine> m_fontEngine;
    CPDFFileStream* m_fileStream = nullptr;  // one reference
    std::unique_ptr<CPDFParser> m_parser;
    std::unique_ptr<CDLOCGroupList> m_optionalContent;
    std::unique_ptr<CDLCatalog> m_catalog;
    std::unique_ptr<CSLDocResourceCache> m_resourceCache;
    bool m_fontListComplete = false;
    std::unique_ptr<COGManager> m_ogManager;
    IDPKCBFileOP* m_file = nullptr;
    uint8_t m_ownsFile = 0;
    uint8_t m_encrypted = 0;
    uint8_t m_closing = 0;
    int32_t m_major = 0;
    int32_t m_minor = 0;
    std::unique_ptr<CPDFDocInfo> m_docInfo;
    int32_t m_docInfoSource = kDocInfoNone;
    int32_t m_pageCacheLimit = 1;
    std::list<CacheEntry> m_pageCache;
    std::vector<CDLObjectSlot> m_changes;
    int32_t m_nextObjectNumber = 0;
    int32_t m_previousSection = 0;
};
