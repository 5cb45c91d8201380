// CEPKCallBack, the book's side of the layout callback: it stores a
// chapter's laid-out items and placed drawings in the chapter's page slots,
// gives the layout each chapter's decoration store, keeps the layout's
// records until the chapter's layout is released, registers and measures
// images in the book's image registry, resolves fonts through the book's
// font cache and tables, and hands out the block processors of the book's
// layout helper. The book makes one when it opens; it has no state of its
// own and takes no lock (the chapter operation that runs the layout holds
// the book's).
#pragma once

#include "epub/book/E2DBookCallBack.h"

class CEPKBook;
class CEPKChapter;

class CEPKCallBack : public CE2DBookCallBack {
public:
    explicit CEPKCallBack(CEPKBook* book) : m_book(book) {}
    ~CEPKCallBack() override = default;

    CEPKCallBack(const CEPKCallBack&) = delete;
    CEPKCallBack& operator=(const CEPKCallBack&) = delete;

    CEPKBook* GetBook() const { return m_book; }

    int32_t GetDecorationMode() override { return kEKDecorationsPerChapter; }
    int32_t OnLineInfo(const void*) override { return 0; }
    EKDecorationStore* GetDecorationStore(int32_t chapter) override;
    void KeepForChapter(const void* source, EKKeptObject* record, int32_t chapter) override;
    bool EnsurePages(int32_t pages, int32_t chapter) override;
    bool AddPageItem(int32_t page, int32_t chapter, EKPageItem* item) override;
    int32_t RegisterImage(int32_t chapter, const wchar_t* source, int64_t imageId) override;
    IHTMLBlockProcessor* CreateBlockProcessor(void* userData, ContentCallback callback) override;
    void DestroyBlockProcessor(IHTMLBlockProcessor* processor) override;
    int64_t GetFont(EKFontReference* reference, const EKStyle* style, int32_t charset, bool useEmbedded) override;
    bool GetImageSize(int64_t imageId, int32_t* width, int32_t* height) override;
    void HandOverDecorations(const void*, const void*, int32_t, int32_t) override {}
    // object is an EKSVGGroup; its view box is fitted into the target by its
    // aspect rule. A box or target under 1 pixel adds nothing (true).
    bool AddFittedItem(int32_t page, int32_t chapter, const void* object, const double* target) override;

private:
    CEPKChapter* ChapterAt(int32_t chapter) const;

    CEPKBook* m_book;  // the owner
};
