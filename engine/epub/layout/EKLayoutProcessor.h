// CEKLayoutProcessor, the chapter layout of one book: lays a chapter's parsed
// content out into pages in batches, keeps a record per chapter of how far it
// got, and counts a chapter's pages in a count-only mode. It reads the book's
// layout context in place. Here it keeps its chapter records and answers as
// a layout that places nothing; the flow itself is still to come.
#pragma once

#include <cstdint>
#include <set>
#include <vector>

#include "epub/book/EKLayoutParam.h"

struct EpubPackage;
struct EKChapterContent;
class CEPKCallBack;

// What the book lends its layout processor, read in place.
struct EKLayoutContext {
    EpubPackage* package = nullptr;
    CEPKCallBack* callback = nullptr;
    const __EKLAYOUTPARAM* settings = nullptr;
    const std::vector<__EKFONTFORCHARSET>* defaultFonts = nullptr;
    const EKColorValue* forcedTextColor = nullptr;
    const __EKPARAGRAPHSTYLE* paragraphOverrides = nullptr;
};

class CEKLayoutProcessor {
public:
    explicit CEKLayoutProcessor(const EKLayoutContext& context);
    virtual ~CEKLayoutProcessor() = default;

    CEKLayoutProcessor(const CEKLayoutProcessor&) = delete;
    CEKLayoutProcessor& operator=(const CEKLayoutProcessor&) = delete;

    // Makes one record per chapter; false for no chapters.
    bool Init(int32_t chapterCount);
    // Forgets how far the chapter was laid out (chapters are 1-based).
    void ResetChapterLayout(int32_t chapter);
    void SetCountOnly(bool countOnly) { m_countOnly = countOnly; }
    bool IsCountOnly() const { return m_countOnly; }
    const EKLayoutContext& GetContext() const { return m_context; }
    // Lays the chapter out from startPage until pageTarget pages (0 or less:
    // to its end) or the element at elementTarget (-1: none) are placed; a
    // null content continues the layout under way. The number of pages laid
    // out.
    int32_t LayoutChapter(int32_t chapter, const EKChapterContent* content, int32_t startPage, int32_t pageTarget,
                          int32_t elementTarget);
    // Whether the chapter's layout is under way.
    bool HasFlow(int32_t chapter) const;
    // Whether the chapter is laid out to its end; true for a number outside
    // the records.
    bool IsChapterLaidOut(int32_t chapter) const;
    int32_t GetChapterCount() const { return static_cast<int32_t>(m_laidOut.size()); }
    // Whether a letter after the character starts a word (white space,
    // digits and ASCII punctuation), for text-transform capitalize.
    bool IsWordSeparator(int32_t ch) const { return m_wordSeparators.count(ch) != 0; }

private:
    EKLayoutContext m_context;
    std::vector<uint8_t> m_laidOut;  // per chapter
    bool m_countOnly = false;
    std::set<int32_t> m_wordSeparators;
};
