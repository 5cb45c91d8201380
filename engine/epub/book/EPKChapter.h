// IEPKChapter, one chapter of an open book as the SDK reaches it, and
// CEPKChapter, the kit's chapter: the spine position it stands for, its entry
// size, and the parsed content it holds for its layout and pages. A chapter
// marks its spine position as using the record's parsed content while it
// holds it, so that a chapter listed twice in the spine keeps its content
// while the other position releases it. Pages and layout are still to come.
#pragma once

#include <cstdint>

class CEPKBook;
struct EKChapterContent;

class IEPKChapter {
public:
    virtual ~IEPKChapter() = default;
};

class CEPKChapter : public IEPKChapter {
public:
    CEPKChapter(CEPKBook* book, int32_t number) : m_book(book), m_number(number) {}
    ~CEPKChapter() override = default;

    CEPKChapter(const CEPKChapter&) = delete;
    CEPKChapter& operator=(const CEPKChapter&) = delete;

    // Parses the chapter (when it has no content yet) and lays out its first
    // page, under the book's write lock; 0 or the book's code. The chapter
    // then holds the content.
    int EnsureParsed();
    // Gives up the layout and the hold on the content; unless keepParsed the
    // parsed content is freed too (it stays while another spine position of
    // the same document holds it).
    void Release(bool keepParsed);
    // The parsed content while the chapter holds it, else null.
    const EKChapterContent* GetContent() const;

    int32_t GetNumber() const { return m_number; }
    int64_t GetSize() const { return m_size; }
    void SetSize(int64_t size) { m_size = size; }

private:
    CEPKBook* m_book;  // the owner
    int32_t m_number;
    int64_t m_size = 0;
    bool m_holdsContent = false;
};
