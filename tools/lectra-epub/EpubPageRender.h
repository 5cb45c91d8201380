// Drawing EPUB pages into white 32-bit pixel buffers through the EPUB kit,
// as the reading SDK starts and drives it, and writing them as PNG files:
// what `lectra-epub` does, shared with the tests, the fuzz target and the
// benchmark.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "PageBitmap.h"
#include "epub/book/ReaderSettings.h"

class CEPKBook;

namespace lectraepub {

// The drawing flags the reading SDK hands to every render.
constexpr int32_t kDefaultFlags = 14;
// A page larger than this many pixels is refused.
constexpr int64_t kMaxPixels = int64_t{1} << 26;

using PageBitmap = lectrapage::PageBitmap;
using lectrapage::WritePng;

// The kit started with the build's resource bundle (or LECTRA_EPUB_RESOURCES)
// and a private working folder (the kit starts the layout library over the
// bundle), with DejaVu Sans as the Latin and WenQuanYi Zen Hei as the GB
// default font; stopped and the folder removed on destruction.
class EpubKitSession {
public:
    EpubKitSession();
    ~EpubKitSession();
    EpubKitSession(const EpubKitSession&) = delete;
    EpubKitSession& operator=(const EpubKitSession&) = delete;

    bool Started() const { return m_started; }
    const std::string& Error() const { return m_error; }

private:
    std::string m_working;
    bool m_kitStarted = false;
    bool m_started = false;
    std::string m_error;
};

// One book opened with the reader's settings applied.
class EpubDocument {
public:
    EpubDocument();
    ~EpubDocument();
    EpubDocument(const EpubDocument&) = delete;
    EpubDocument& operator=(const EpubDocument&) = delete;

    // Opens the file inside a started session; false with a message.
    bool Open(const std::string& path, const EKReaderSettings& settings, std::string* error);
    int32_t ChapterCount() const;
    // Draws page (from 1) of chapter (from 1) into a new white bitmap: 0, or
    // the kit's code (a page outside the chapter among them).
    int RenderPage(int32_t chapter, int32_t page, PageBitmap* out, int32_t* pageCount = nullptr);
    // Draws every page of the chapter in turn as the layout goes on, giving
    // up each page once drawn and the chapter's layout and content at its
    // end; the callback gets each page; the chapter's page count, or -1 with
    // the kit's code in *code.
    int32_t DrawChapter(int32_t chapter, const std::function<void(int32_t page, const PageBitmap&)>& onPage,
                        int* code);
    CEPKBook* Book() const { return m_book.get(); }

private:
    int Draw(void* page, PageBitmap* out);

    std::unique_ptr<CEPKBook> m_book;
    EKReaderSettings m_settings;
};


}  // namespace lectraepub
