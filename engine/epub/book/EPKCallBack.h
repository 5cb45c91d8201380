// CEPKCallBack, the book's side of the layout callback: it hands the
// layout's block processors out through the book's layout helper and
// answers the rest for a book whose chapters keep no pages yet. The book
// makes one when it opens.
#pragma once

#include "epub/book/E2DBookCallBack.h"

class CEPKBook;

class CEPKCallBack : public CE2DBookCallBack {
public:
    explicit CEPKCallBack(CEPKBook* book) : m_book(book) {}
    ~CEPKCallBack() override = default;

    CEPKCallBack(const CEPKCallBack&) = delete;
    CEPKCallBack& operator=(const CEPKCallBack&) = delete;

    CEPKBook* GetBook() const { return m_book; }

    int32_t GetDecorationMode() override { return kEKDecorationsPerChapter; }
    int32_t OnLineInfo(const void*) override { return 0; }
    EKDecorationStore* GetDecorationStore(int32_t) override { return nullptr; }
    void KeepForChapter(const void* source, EKKeptObject* record, int32_t chapter) override;
    bool EnsurePages(int32_t, int32_t) override { return false; }
    bool AddPageItem(int32_t, int32_t, EKPageItem*) override { return false; }
    int32_t RegisterImage(int32_t, const wchar_t*, int64_t) override { return 0; }
    IHTMLBlockProcessor* CreateBlockProcessor(void* userData, ContentCallback callback) override;
    void DestroyBlockProcessor(IHTMLBlockProcessor* processor) override;
    int64_t GetFont(EKFontReference* reference, const EKStyle*, int32_t, bool) override;
    bool GetImageSize(int64_t, int32_t*, int32_t*) override { return false; }
    void HandOverDecorations(const void*, const void*, int32_t, int32_t) override {}
    bool AddFittedItem(int32_t, int32_t, const void*, const double*) override { return false; }

private:
    CEPKBook* m_book;  // the owner
};
