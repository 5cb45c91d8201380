/*
 * Turns EPUB chapters into 32-bit page bitmaps by way of the EPUB kit. A session must have started
 * the kit before a document opens a book; the document then passes the reader's settings to the
 * book and asks its chapters for pages. Each page is drawn into memory owned by the caller's
 * bitmap and handed back to the chapter straight after. The page size and dpi kept from opening
 * also set the size and resolution of every bitmap. Failures come back as messages or kit codes.
 */
#include "EpubPageRender.h"


#include <cstdlib>
#include <filesystem>
#include <string>

#include "epub/book/EPKBook.h"
#include "epub/book/EPKChapter.h"
#include "epub/book/EpubKit.h"
#include "epub/render/EPKPage.h"
#include "package/xml/XMLText.h"
#include "render/FontManager.h"
#include "render/DKBitmapBuffer.h"

namespace lectraepub {

namespace {

constexpr wchar_t kLatinFamily[] = L"DejaVu Sans";
constexpr wchar_t kGBFamily[] = L"WenQuanYi Zen Hei";
constexpr wchar_t kLatinFontPath[] = L"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr wchar_t kGBFontPath[] = L"/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc";

std::wstring Wide(const std::string& utf8)
{
    const CUnicodeString text = WidenUTF8(utf8.c_str(), static_cast<int64_t>(utf8.size()));
    return std::wstring(text.GetBuffer(), text.GetLength());
}

// An environment setting wins and is used without a directory check; the built-in folder counts
// only if it exists, and the temp folder is the last resort.
std::wstring ResourceFolder()
{
    if (const char* folder = std::getenv("LECTRA_EPUB_RESOURCES"))
        return Wide(folder);
#ifdef LECTRA_DEFAULT_RESOURCES
    std::error_code error;
    if (std::filesystem::is_directory(LECTRA_DEFAULT_RESOURCES, error))
        return Wide(LECTRA_DEFAULT_RESOURCES);
#endif
    return Wide(std::filesystem::temp_directory_path().string());
}

}  // namespace

EpubKitSession::EpubKitSession()
{
    // mkdtemp overwrites the six X characters in place, so the pattern has to be a writable
    // string.
    std::string pattern = (std::filesystem::temp_directory_path() / "lectra-epub-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        m_error = "cannot make a private working folder";
        return;
    }
    // Set only once the folder exists, since the destructor deletes whatever this names.
    m_working = pattern;
    const std::wstring resources = ResourceFolder();
    const std::wstring working = Wide(m_working);
    // The kit starts the layout library (hyphenation patterns, language
    // data) over the same resource folder itself.
    m_kitStarted = EpubKitInitialize(resources.c_str(), working.c_str()) == 0;
    if (!m_kitStarted) {
        m_error = "the EPUB kit does not start";
        return;
    }
    EpubKitRegisterFont(kLatinFamily, kLatinFontPath);
    EpubKitRegisterFont(kGBFamily, kGBFontPath);
    if (CFontManager* manager = EpubKitGetFontManager()) {
        manager->SetDefaultFont(kGBFamily, 134);
        manager->SetDefaultFont(kLatinFamily, 0);
    }
    m_started = true;
}

EpubKitSession::~EpubKitSession()
{
    // Tested apart from m_started. The kit stops before its working folder is removed from under
    // it.
    if (m_kitStarted)
        EpubKitTerminate();
    if (!m_working.empty()) {
        std::error_code error;
        std::filesystem::remove_all(m_working, error);
    }
}

EpubDocument::EpubDocument() = default;

EpubDocument::~EpubDocument()
{
    // release() gives up ownership first, so the kit frees the book and unique_ptr does not delete
    // it again. This is a kit call, so the document should be destroyed before its session.
    if (m_book)
        EpubKitReleaseBook(m_book.release());
}

bool EpubDocument::Open(const std::string& path, const EKReaderSettings& settings, std::string* error)
{
    m_settings = settings;
    // Widening to 64 bits keeps the product from overflowing. The limit is inclusive: 8192 by 8192
    // is exactly 2^26 and passes, 8193 by 8192 is refused.
    if (settings.pageWidth < 1 || settings.pageHeight < 1 ||
        int64_t(settings.pageWidth) * settings.pageHeight > kMaxPixels) {
        if (error)
            *error = "the page size is not usable";
        return false;
    }
    const std::wstring wide = Wide(path);
    m_book.reset(static_cast<CEPKBook*>(EpubKitCreateBook(wide.c_str())));
    if (!m_book) {
        if (error)
            *error = "the EPUB kit makes no book";
        return false;
    }
    // Starting from the book's own values keeps whatever the mapping leaves alone. Both sets go in
    // before Open, and the first nonzero code skips the remaining steps.
    __EKLAYOUTPARAM layout = m_book->GetLayoutParam();
    __EKPARAGRAPHSTYLE paragraph = m_book->GetParagraphStyle();
    MapReaderSettings(settings, &layout, &paragraph);
    layout.fonts = nullptr;
    layout.fontCount = 0;
    int rc = m_book->SetLayoutParam(&layout);
    if (rc == 0)
        rc = m_book->SetParagraphStyle(&paragraph);
    if (rc == 0)
        rc = m_book->Open();
    if (rc != 0) {
        if (error)
            *error = "the book does not open (code " + std::to_string(rc) + ")";
        return false;
    }
    return true;
}

int32_t EpubDocument::ChapterCount() const
{
    return m_book ? m_book->GetChapterCount() : 0;
}

int EpubDocument::Draw(void* handle, PageBitmap* out)
{
    auto* page = static_cast<IEPKPage*>(handle);
    out->width = m_settings.pageWidth;
    out->height = m_settings.pageHeight;
    // Four bytes a pixel, all 0xFF for white: 600 by 800 takes 1,920,000 bytes. The kit draws
    // directly into this vector, so it must not be resized before Render returns.
    out->pixels.assign(static_cast<size_t>(out->width) * static_cast<size_t>(out->height) * 4, 0xFF);
    __DK_BITMAPBUFFER_DEV device;
    device.lWidth = out->width;
    device.lHeight = out->height;
    device.nKind = kDKPixelKindRGB32;
    device.lStride = int64_t(out->width) * 4;
    device.nDPI = static_cast<int32_t>(m_settings.dpi ? m_settings.dpi : 96);
    device.pbyBuffer = out->pixels.data();
    EKRenderRequest request;
    request.deviceKind = 1;
    request.device = &device;
    request.flags = kDefaultFlags;
    request.gamma = 1.0;
    return page->Render(&request);
}

int EpubDocument::RenderPage(int32_t chapter, int32_t page, PageBitmap* out, int32_t* pageCount)
{
    IEPKChapter* target = m_book ? m_book->GetChapter(chapter) : nullptr;
    if (!target || !out)
        return 5;
    __EKPAGELOCATION location;
    IEPKPage* handle = target->GetPageByNumber(page, &location);
    if (pageCount)
        *pageCount = location.pageCount;
    if (!handle)
        return static_cast<int>(location.result);
    // The code is held so that the page is released whether or not drawing worked.
    const int rc = Draw(handle, out);
    target->ReleasePage(handle);
    return rc;
}

int32_t EpubDocument::DrawChapter(int32_t chapter, const std::function<void(int32_t, const PageBitmap&)>& onPage,
                                  int* code)
{
    if (code)
        *code = 0;
    auto* target = m_book ? static_cast<CEPKChapter*>(m_book->GetChapter(chapter)) : nullptr;
    if (!target) {
        if (code)
            *code = 5;
        return -1;
    }
    // Page after page as the layout goes on, each page's items given up
    // once it is drawn, and the whole chapter when its last page is: what
    // the loop holds does not grow with the book.
    int32_t count = 0;
    for (int32_t page = 1;; ++page) {
        PageBitmap bitmap;
        const int rc = RenderPage(chapter, page, &bitmap);
        // The end is found by asking for one page too many: with three pages, page 4 gives this
        // code and the count stays 3. On page 1 the same code is treated as an error.
        if (rc == kEPKChapterPageBeyond && page > 1)
            break;
        if (rc != 0) {
            if (code)
                *code = rc;
            target->Release(false);
            return -1;
        }
        // The bitmap lasts for this pass only, so a callback must copy what it wants to keep.
        // Pages already delivered are not taken back if a later one fails.
        if (onPage)
            onPage(page, bitmap);
        count = page;
        target->ReleasePagesThrough(page);
    }
    target->Release(false);
    return count;
}


}  // namespace lectraepub
