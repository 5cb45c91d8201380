// The EPUB kit's book: IEPKBook, the interface through which the SDK reaches
// one book, and CEPKBook, the kit's book object, made by EpubKitCreateBook
// for a file path and given back with EpubKitReleaseBook. The book opens its
// package and serves chapters, metadata, outline and cover; here it holds
// the path it was made for.
#pragma once

#include "foundation/UnicodeString.h"

class IEPKBook {
public:
    virtual ~IEPKBook() = default;
};

class CEPKBook : public IEPKBook {
public:
    // A copy of path is kept; a null path gives a book that cannot open.
    explicit CEPKBook(const wchar_t* path);
    ~CEPKBook() override;

    CEPKBook(const CEPKBook&) = delete;
    CEPKBook& operator=(const CEPKBook&) = delete;

    // The path given at creation; null when none was given.
    const wchar_t* GetPath() const { return m_path; }

private:
    wchar_t* m_path = nullptr;  // new[] copy
};
