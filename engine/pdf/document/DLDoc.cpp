#include "pdf/document/DLDoc.h"

#include "pdf/document/DLCatalog.h"
#include "pdf/document/DLDrawPageJob.h"
#include "pdf/document/DLOptionalContent.h"
#include "pdf/document/DLOutline.h"
#include "pdf/document/DLPage.h"
#include "pdf/document/DLXmpMetadata.h"
#include "pdf/content/SLDocResourceCache.h"
#include "pdf/content/SLKitServices.h"
#include "pdf/document/DPKFontEngine.h"
#include "pdf/document/PdfKit.h"
#include "pdf/parser/DPKInternalFileOp.h"
#include "pdf/parser/PDFFileLock.h"
#include "pdf/parser/PDFFileStream.h"
#include "pdf/parser/PDFParser.h"
#include "render/OGManager.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

namespace {

const char kHeader[] = "%PDF-";
constexpr int32_t kHeaderLength = 5;

std::atomic<DLDrawPageJob> g_drawPageJob{nullptr};

bool IsBlank(uint8_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The leading decimal integer of the text, sign included; 0 without digits.
int32_t LeadingInteger(const char* begin, const char* end)
{
    bool negative = false;
    if (begin < end && (*begin == '+' || *begin == '-')) {
        negative = *begin == '-';
        ++begin;
    }
    int64_t value = 0;
    for (; begin < end && *begin >= '0' && *begin <= '9'; ++begin)
        value = std::min<int64_t>(value * 10 + (*begin - '0'), INT32_MAX);
    return static_cast<int32_t>(negative ? -value : value);
}

}  // namespace

CDLDoc::CDLDoc()
    : m_fontEngine(std::make_unique<CDPKFontEngine>(PdfKitGetFontManager())),
      m_optionalContent(std::make_unique<CDLOCGroupList>())
{
}

CDLDoc::~CDLDoc()
{
    m_changes.clear();
    // Pages leave the page cache as the catalogue releases them.
    m_catalog.reset();
    FreeDocInfo();
    DropFile();
    m_pageCache.clear();
}

void* CDLDoc::QueryInterface(int32_t interfaceNumber)
{
    if (interfaceNumber == kDPKInterfaceObject || interfaceNumber == kDPKInterfaceDoc)
        return this;
    return nullptr;
}

int32_t CDLDoc::CheckHeader(const uint8_t* bytes, int32_t length, int32_t* major, int32_t* minor)
{
    int32_t position = -1;
    for (int32_t i = 0; i <= kHeaderWindow - kHeaderLength - 1 && i + kHeaderLength <= length; ++i) {
        if (std::memcmp(bytes + i, kHeader, kHeaderLength) == 0) {
            position = i;
            break;
        }
    }
    *major = *minor = 0;
    if (position < 0)
        return -1;
    int32_t at = position + kHeaderLength;
    while (at < length && IsBlank(bytes[at]))
        ++at;
    int32_t end = at;
    while (end < length && !IsBlank(bytes[end]))
        ++end;
    const char* token = reinterpret_cast<const char*>(bytes + at);
    const char* tokenEnd = reinterpret_cast<const char*>(bytes + end);
    const char* dot = std::find(token, tokenEnd, '.');
    const int32_t majorValue = LeadingInteger(token, dot);
    if (majorValue == 0)
        return position;
    int32_t minorValue = 0;
    if (dot < tokenEnd) {
        minorValue = LeadingInteger(dot + 1, tokenEnd);
        if (minorValue == 0 && (dot + 1 == tokenEnd || dot[1] != '0'))
            return position;
    }
    *major = majorValue;
    *minor = minorValue;
    return position;
}

int32_t CDLDoc::Open(const wchar_t* path, const uint8_t* password, int32_t passwordLength)
{
    DropFile();
    auto* file = new CDPKInternalFileOp(path);
    m_file = file;
    m_ownsFile = 1;
    if (!file->IsOpen()) {
        DropFile();
        return 0;
    }
    std::string native;
    if (file->GetNativePath(&native))
        RemoveStaleSaves(native);
    return OpenOver(file, false, password, passwordLength);
}

int32_t CDLDoc::OpenFileOp(IDPKCBFileOP* file, uint8_t cacheStreams, int32_t)
{
    DropFile();
    if (!file)
        return 0;
    m_file = file;
    m_ownsFile = 0;
    // An encrypted file read without its key would give garbage: it opens
    // only when its user password is empty.
    return OpenOver(file, cacheStreams != 0, nullptr, 0);
}

int32_t CDLDoc::OpenFileOpWithPassword(IDPKCBFileOP* file, const uint8_t* password, int32_t passwordLength)
{
    DropFile();
    if (!file)
        return 0;
    m_file = file;
    m_ownsFile = 0;
    return OpenOver(file, false, password, passwordLength);
}

int32_t CDLDoc::OpenOver(IDPKCBFileOP* file, bool cacheStreams, const uint8_t* password, int32_t passwordLength)
{
    m_encrypted = 0;
    int32_t size = 0;
    uint8_t head[kHeaderWindow + kVersionSlack];
    int32_t got = 0;
    {
        CPDFFileLock lock;
        size = file->GetSize();
        file->Seek(0, kDPKSeekStart);
        got = std::clamp(file->Read(head, int32_t(sizeof head)), 0, int32_t(sizeof head));
        file->Seek(0, kDPKSeekStart);
    }
    if (size < 0 || size >= kMaxFileSize) {
        DropFile();
        return 0;
    }
    // A file whose header is lost or damaged is read from its first byte:
    // its cross-reference data, or else the repair scan, decide whether it
    // holds a document.
    const int32_t header = std::max(CheckHeader(head, got, &m_major, &m_minor), 0);
    m_fileStream = CPDFFileStream::CreateForFile(file);
    if (!m_fileStream) {
        DropFile();
        return 0;
    }
    m_fileStream->AddRef();
    m_fileStream->MoveStart(header);
    m_parser = std::make_unique<CPDFParser>(m_fileStream, cacheStreams);
    m_encrypted = m_parser->IsEncrypted() ? 1 : 0;
    const bool refused = m_encrypted && !m_parser->CheckPassword(password, passwordLength);
    if (refused || !m_parser->IsValid()) {
        DropFile();
        return 0;
    }
    m_fileStream->SetDocument(m_parser.get());
    m_resourceCache = std::make_unique<CSLDocResourceCache>(m_parser.get());
    m_resourceCache->SetFontEngine(m_fontEngine.get());
    m_fontListComplete = false;
    m_catalog = std::make_unique<CDLCatalog>(this);
    if (!m_ogManager)
        m_ogManager = std::make_unique<COGManager>();
    if (!m_catalog->Load(m_parser.get())) {
        m_catalog.reset();
        DropFile();
        return 0;
    }
    // The optional-content groups, once; a file without a usable
    // configuration has none.
    if (!m_optionalContent->Read(m_catalog->GetCatalog()))
        m_optionalContent->Clear();
    // The content of every stream, forms and their nesting included, asks
    // the groups whether a section or an XObject is shown. The list lives
    // as long as the document; the cache goes first.
    if (!m_optionalContent->Empty()) {
        const CDLOCGroupList* groups = m_optionalContent.get();
        m_resourceCache->SetOptionalContentTest(
            [groups](const CDPKObjectHandle& properties) { return DLIsOptionalContentVisible(properties, *groups) != 0; });
    }
    // New objects are numbered from the trailer's Size on. The parser's
    // table holds Size entries (cut to what the file can hold), and more
    // when a repaired file holds higher numbers, which are never given out
    // again.
    m_nextObjectNumber = m_parser->GetSize();
    m_previousSection = m_parser->GetStartXRef();
    m_changes.clear();
    return 1;
}

int32_t CDLDoc::GetPageFonts(int32_t number, std::vector<SLFontRecord>* fonts)
{
    if (fonts)
        fonts->clear();
    if (!m_resourceCache)
        return 0;
    // Once the list is complete only page 1 reports (the whole list again);
    // the page that completes it still reports its own new fonts.
    const bool wasComplete = m_fontListComplete;
    IDPKPage* page = wasComplete ? nullptr : GetPage(number);
    if (!wasComplete && !page)
        return 0;
    {
        CSLRenderLock render;
        if (number == 1)
            m_resourceCache->ResetReportedFonts();
        if (page) {
            if (auto* own = static_cast<CDLPage*>(page->QueryInterface(kDPKInterfaceObject)))
                own->RunTextPass(CSLContentStream::kModeFonts, nullptr, nullptr);
            if (number == GetPageCount())
                m_fontListComplete = true;
        }
        if (!wasComplete || number == 1) {
            std::vector<SLFontRecord> records = m_resourceCache->GetNewFontRecords();
            if (fonts)
                *fonts = std::move(records);
        }
    }
    if (page)
        ReleasePage(page, 1);
    return 1;
}

void CDLDoc::DropFile()
{
    // The pages' ties to the groups go with the catalogue's pages: the groups
    // are emptied first and freed with the document.
    m_optionalContent->Clear();
    m_catalog.reset();
    m_resourceCache.reset();
    m_parser.reset();
    if (m_fileStream) {
        m_fileStream->Release();
        m_fileStream = nullptr;
    }
    if (m_ownsFile && m_file) {
        m_file->Close();
        delete m_file;
    }
    m_file = nullptr;
    m_ownsFile = 0;
}

void CDLDoc::GetVersion(int32_t* major, int32_t* minor)
{
    if (major)
        *major = m_major;
    if (minor)
        *minor = m_minor;
}

int32_t CDLDoc::GetPageCount() { return m_catalog ? m_catalog->GetPageCount() : 0; }

IDPKPage* CDLDoc::GetPage(int32_t number)
{
    return m_catalog ? m_catalog->GetPage(number - 1) : nullptr;
}

int32_t CDLDoc::SetPageCacheLimit(int32_t limit)
{
    if (limit < 0 || limit > kDPKMaxPageCache)
        return 0;
    m_pageCacheLimit = limit;
    TrimPageCache();
    return 1;
}

void CDLDoc::MarkPageInUse(CDLPage* page)
{
    if (!page)
        return;
    RemoveFromPageCache(page);
    m_pageCache.push_front(CacheEntry{page, CacheState::kInUse});
    TrimPageCache();
}

void CDLDoc::RemoveFromPageCache(CDLPage* page)
{
    m_pageCache.remove_if([page](const CacheEntry& entry) { return entry.page == page; });
}

std::list<CDLPage*> CDLDoc::GetCachedPages() const
{
    std::list<CDLPage*> pages;
    for (const CacheEntry& entry : m_pageCache)
        pages.push_back(entry.page);
    return pages;
}

void CDLDoc::TrimPageCache()
{
    int64_t excess = static_cast<int64_t>(m_pageCache.size()) - m_pageCacheLimit;
    while (excess > 0 && !m_pageCache.empty()) {
        const CacheEntry oldest = m_pageCache.back();
        m_pageCache.pop_back();
        if (oldest.state == CacheState::kRelease)
            oldest.page->Release();
        else if (oldest.state == CacheState::kUnload)
            oldest.page->DropContent();
        --excess;
    }
}

void CDLDoc::ReleasePage(IDPKPage* page, int32_t mode)
{
    auto* own = page ? static_cast<CDLPage*>(page->QueryInterface(kDPKInterfaceObject)) : nullptr;
    if (!own)
        return;
    CSLRenderLock render;
    for (CacheEntry& entry : m_pageCache) {
        if (entry.page == own) {
            entry.state = mode != 0 ? CacheState::kRelease : CacheState::kUnload;
            return;
        }
    }
    if (mode != 0)
        own->Release();
    else
        own->DropContent();
}

void CDLDoc::SetDrawPageJob(DLDrawPageJob job) { g_drawPageJob.store(job); }

int32_t CDLDoc::RenderPage(const DPKRenderRequest* request, void* target)
{
    if (!request)
        return kDPKRenderDone;
    const DPKBox& area = request->area;
    const double extent = std::fabs((area.right - area.left) * (area.bottom - area.top));
    if (!(extent > 1.0))
        return kDPKRenderDone;
    // One render at a time in the process, for the whole job: the content
    // layer's reference counts and kit-wide caches rely on it.
    CSLRenderLock render;
    const DLDrawPageJob job = g_drawPageJob.load();
    (job ? job : DLRunDrawPageJob)(this, *request, target);
    return kDPKRenderDone;
}

IDPKOutline* CDLDoc::GetOutline() { return m_catalog ? m_catalog->GetOutline() : nullptr; }

int32_t CDLDoc::SetDefaultFont(const wchar_t* name, uint32_t charset)
{
    return m_fontEngine->SetDefaultFont(name, charset) ? 1 : 0;
}

int32_t CDLDoc::GetDocInfo(const CPDFDocInfo** info)
{
    if (info)
        *info = nullptr;
    if (!m_docInfo && m_parser) {
        auto made = std::make_unique<CPDFDocInfo>();
        if (m_parser->GetDocInfo(*made)) {
            m_docInfo = std::move(made);
            m_docInfoSource = kDocInfoDictionary;
        } else if (m_catalog && DLReadXmpMetadata(m_catalog->GetCatalog(), made.get())) {
            m_docInfo = std::move(made);
            m_docInfoSource = kDocInfoXmp;
        }
    }
    if (!m_docInfo)
        return 0;
    if (info)
        *info = m_docInfo.get();
    return 1;
}

int32_t CDLDoc::FreeDocInfo()
{
    m_docInfo.reset();
    return 1;
}

int32_t CDLDoc::GetFileID(uint8_t* first, int32_t* firstLength, uint8_t* second, int32_t* secondLength)
{
    if (!m_parser || !m_parser->HasIdentifier() || !firstLength || !secondLength)
        return 0;
    const std::string& one = m_parser->GetIdentifier(0);
    const std::string& two = m_parser->GetIdentifier(1);
    *firstLength = static_cast<int32_t>(one.size());
    *secondLength = static_cast<int32_t>(two.size());
    if (first && second) {
        std::memcpy(first, one.data(), one.size());
        std::memcpy(second, two.data(), two.size());
    }
    return 1;
}

// Without an opened parser an encrypted document grants nothing, and a
// plain one what a plain file grants.
int32_t CDLDoc::CanModify() { return m_parser ? m_parser->CanModify() : 0; }
int32_t CDLDoc::CanAssemble() { return m_parser ? m_parser->CanAssemble() : 0; }
int32_t CDLDoc::CanPrint() { return m_parser ? m_parser->CanPrint() : !m_encrypted; }
int32_t CDLDoc::CanCopy() { return m_parser ? m_parser->CanCopy() : !m_encrypted; }
int32_t CDLDoc::IsOwnerAuthenticated() { return m_parser ? m_parser->IsOwnerAuthenticated() : !m_encrypted; }
