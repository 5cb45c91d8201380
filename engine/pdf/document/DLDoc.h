// CDLDoc, the document of the PDF kit (IDPKDoc): it opens a file by path
// (with the password bytes of an encrypted file) or over a caller's file
// operation, checks the "%PDF-" header and its version, builds the file
// parser and the catalogue, and answers the pages, the page cache, page
// rendering, the document information, the file identifier and the
// permissions.
#pragma once

#include "pdf/document/DPKDoc.h"

#include <cstdint>
#include <list>
#include <memory>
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

// The page-drawing job RenderPage runs: it gets the page, marks it in the
// document's page cache, loads its content when needed and draws it into
// the request's device (DLRunDrawPageJob unless another job is installed).
using DLDrawPageJob = void (*)(class CDLDoc* document, const DPKRenderRequest& request, void* target);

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
    void* GetOutline() override { return nullptr; }
    int32_t SetDefaultFont(const wchar_t* name, uint32_t charset) override;
    int32_t GetDocInfo(const CPDFDocInfo** info) override;
    int32_t FreeDocInfo() override;
    int32_t GetFileID(uint8_t* first, int32_t* firstLength, uint8_t* second, int32_t* secondLength) override;
    int32_t CanModify() override;
    int32_t CanAssemble() override;
    int32_t IsOwnerAuthenticated() override;
    int32_t IsEncrypted() override { return m_encrypted; }
    int32_t CanPrint() override;
    int32_t CanCopy() override;

    // As OpenFileOp, and an encrypted file is opened with the password
    // bytes as Open does.
    int32_t OpenFileOpWithPassword(IDPKCBFileOP* file, const uint8_t* password, int32_t passwordLength);

    // Finds "%PDF-" in the first kHeaderWindow - 5 positions and reads the
    // version after it; -1 when there is no header or the version is
    // refused (a major part that reads as 0, a minor part that reads as 0
    // without starting with "0").
    static int32_t CheckHeader(const uint8_t* bytes, int32_t length, int32_t* major, int32_t* minor);

    // ---- For the pages and the drawing job ----
    CPDFParser* GetParser() const { return m_parser.get(); }
    CDLCatalog* GetCatalog() const { return m_catalog.get(); }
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
    void DropFile();
    void TrimPageCache();

    std::unique_ptr<CDPKFontEngine> m_fontEngine;
    CPDFFileStream* m_fileStream = nullptr;  // one reference
    std::unique_ptr<CPDFParser> m_parser;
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
    int32_t m_pageCacheLimit = 1;
    std::list<CacheEntry> m_pageCache;
};
