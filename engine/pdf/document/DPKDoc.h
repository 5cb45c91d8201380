// IDPKDoc, a document of the PDF kit: opening with a password, the header
// version, pages and the page cache, page rendering, the outline, document
// information, the file identifier and the permissions.
#pragma once

#include "pdf/document/DPKUnknown.h"
#include "render/DPKBox.h"
#include "render/RenderRequest.h"

#include <cstdint>

class IDPKCBFileOP;
class IDPKOutline;
class IDPKPage;
struct CPDFDocInfo;

// What RenderPage answers whether or not anything was drawn.
constexpr int32_t kDPKRenderDone = -1;
// The page cache holds at most this many pages.
constexpr int32_t kDPKMaxPageCache = 100;

class IDPKDoc : public IDPKUnknown {
public:
    // Opens over a caller's file operation (not owned); with cacheStreams
    // the parser keeps loaded stream objects. An encrypted file opens only
    // when its user password is empty. 1 or 0.
    virtual int32_t OpenFileOp(IDPKCBFileOP* file, uint8_t cacheStreams, int32_t unused) = 0;
    // Opens a path with the password bytes. 0 for every failure; a wrong or
    // missing password leaves IsEncrypted answering 1.
    virtual int32_t Open(const wchar_t* path, const uint8_t* password, int32_t passwordLength) = 0;
    virtual void Close() = 0;
    virtual void GetVersion(int32_t* major, int32_t* minor) = 0;
    virtual int32_t GetPageCount() = 0;
    // 0 for a limit above kDPKMaxPageCache (or below 0); else 1.
    virtual int32_t SetPageCacheLimit(int32_t limit) = 0;
    // Draws a page through the page-drawing job; always kDPKRenderDone.
    virtual int32_t RenderPage(const DPKRenderRequest* request, void* target) = 0;
    // The page (from 1), loaded when needed; null outside 1 to the count.
    virtual IDPKPage* GetPage(int32_t number) = 0;
    // Gives back a page from GetPage: mode 0 unloads its content, another
    // mode drops a reference (at once, or when the page cache lets it go).
    virtual void ReleasePage(IDPKPage* page, int32_t mode) = 0;
    // The outline (the document's own; not released by the caller), null
    // while the document has none.
    virtual IDPKOutline* GetOutline() = 0;
    // The default font of a Windows character set.
    virtual int32_t SetDefaultFont(const wchar_t* name, uint32_t charset) = 0;
    // 1 and the (cached) information record, 0 without information.
    virtual int32_t GetDocInfo(const CPDFDocInfo** info) = 0;
    virtual int32_t FreeDocInfo() = 0;
    // 0 without an ID array of two strings. With either buffer null only the
    // lengths are told; else both parts are copied into buffers the caller
    // made at least as long as it was told.
    virtual int32_t GetFileID(uint8_t* first, int32_t* firstLength, uint8_t* second, int32_t* secondLength) = 0;
    // Permissions: 1 allowed, 0 not.
    virtual int32_t CanModify() = 0;
    virtual int32_t CanAssemble() = 0;
    // 1 for a document that is not encrypted or was opened with its owner
    // password; 0 after the user password.
    virtual int32_t IsOwnerAuthenticated() = 0;
    virtual int32_t IsEncrypted() = 0;
    virtual int32_t CanPrint() = 0;
    virtual int32_t CanCopy() = 0;
    // Appends the document's changes to its file as an incremental update
    // (any mode but 0). 1 when it was saved or nothing needed saving; 0 for
    // mode 0, an encrypted document, or a save that could not be written
    // (the file is then as it was).
    virtual int32_t Save(int32_t mode) = 0;
};
