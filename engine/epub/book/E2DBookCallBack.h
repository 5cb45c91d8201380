// CE2DBookCallBack, the interface through which a chapter's layout reaches
// the open book without knowing it: pages and decoration stores of a
// chapter, laid-out items and kept records, images and their sizes, fonts
// for a style and charset, and the HTML block processors of the layout
// slots. Chapters are numbered from 1; page numbers from 1.
#pragma once

#include <cstdint>

#include "reflow/BlockLayout.h"

struct EKDecorationStore;
struct EKKeptObject;
struct EKPageItem;
struct EKStyle;

// How the layout hands over borders and backgrounds (GetDecorationMode).
enum : int32_t {
    kEKDecorationsHandedOver = 1,  // the layout keeps them and hands them over at the end
    kEKDecorationsPerChapter = 2,  // the callee gives a store per chapter
};

// Layer codes of HandOverDecorations.
enum : int32_t {
    kEKHandOverUnder = 1,
    kEKHandOverOver = 3,
};

// The font reference that GetFont fills: the kind (kFontByHandle) and the
// book's font record, or none.
struct EKFontReference {
    int32_t kind = kFontByHandle;
    void* record = nullptr;
};

class CE2DBookCallBack {
public:
    virtual ~CE2DBookCallBack() = default;

    virtual int32_t GetDecorationMode() = 0;
    virtual int32_t OnLineInfo(const void* line) = 0;
    // The chapter's store, or null for a chapter outside the book.
    virtual EKDecorationStore* GetDecorationStore(int32_t chapter) = 0;
    // Takes ownership of record until the chapter's layout is released (or
    // the book's, for a chapter outside the book); null is ignored.
    virtual void KeepForChapter(const void* source, EKKeptObject* record, int32_t chapter) = 0;
    // Makes the chapter have at least pages pages; false for pages <= 0 or a
    // chapter outside the book.
    virtual bool EnsurePages(int32_t pages, int32_t chapter) = 0;
    // Appends the item (taking ownership when accepted) to the page.
    virtual bool AddPageItem(int32_t page, int32_t chapter, EKPageItem* item) = 0;
    virtual int32_t RegisterImage(int32_t chapter, const wchar_t* source, int64_t imageId) = 0;
    virtual IHTMLBlockProcessor* CreateBlockProcessor(void* userData, ContentCallback callback) = 0;
    virtual void DestroyBlockProcessor(IHTMLBlockProcessor* processor) = 0;
    // The font id for the style's families in the charset (0 when none),
    // with *reference set to the font record; embedded fonts only when
    // useEmbedded.
    virtual int64_t GetFont(EKFontReference* reference, const EKStyle* style, int32_t charset,
                            bool useEmbedded) = 0;
    // The natural size of the registered image in pixels; false when it has
    // no file or does not decode.
    virtual bool GetImageSize(int64_t imageId, int32_t* width, int32_t* height) = 0;
    virtual void HandOverDecorations(const void* borders, const void* backgrounds, int32_t chapter,
                                     int32_t layer) = 0;
    // Places object into the target rectangle (x0, y0, width, height in
    // pixels) on the page.
    virtual bool AddFittedItem(int32_t page, int32_t chapter, const void* object, const double* target) = 0;
};
