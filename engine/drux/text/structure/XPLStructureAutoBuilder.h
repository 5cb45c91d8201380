// The auto builder: the paragraph source of the structure built from the
// pages of a book that stores none. It reads the fixed pages one by one, in
// page order and only as far as the paragraph asked for, and turns each
// page's content into paragraphs of display pieces:
//
// - the runs of the page's texts are joined into visual lines (runs of one
//   row with word gaps, a repeated run dropped, line ends settled);
// - each line, and each picture (paths, images, media, composite units,
//   shadings, patterns and blocks that reflow whole), is a group; pictures
//   move next to the group whose top is nearest;
// - a line starts a paragraph when its orientation changes, when the line
//   before it ended short, or when its dominant font size or colour differs
//   from the line before;
// - the text of a paragraph takes one piece style, made once per font and
//   colour in the built structure's own style table from the dominant font
//   of the paragraph's first line.
//
// Paragraphs never continue across pages. Pages that may not be viewed, or
// that have no content, give no paragraphs; a page that cannot be loaded is
// passed over like them.
//
// No lock: driven by the structure root on the thread that holds the
// document (the page holder and the document take their own).
#pragma once

#include "drux/text/structure/XPLAutoBuildParagraph.h"
#include "drux/text/structure/XPLParagraph.h"

#include <cstdint>
#include <memory>
#include <vector>

class CXPLPage;
class CXPLPageHolder;
class CXPLStructureRoot;
class CXPLStyleTable;
class SABStyleCache;

// Codes of the auto builder.
enum : int {
    kXPLAutoBuildNoPageHolder = 21430938,
    kXPLAutoBuildFinished = 21430941,
    kXPLAutoBuildPhysicalBox = 21430961,
    kXPLAutoBuildContentBox = 21430962,
    kXPLAutoBuildApplicationBox = 21430963,
    kXPLAutoBuildNoSuchParagraph = 21430999,
    kXPLAutoBuildResetNoRoot = 21431025,
};

class CXPLStructureAutoBuilder : public IXPLStructureParser {
public:
    // The style table (not owned) in which the paragraphs' styles are made;
    // not started: no root, no paragraphs, no style cache.
    explicit CXPLStructureAutoBuilder(CXPLStyleTable* styleTable);
    // Destroys every paragraph and the style cache.
    ~CXPLStructureAutoBuilder() override;
    CXPLStructureAutoBuilder(const CXPLStructureAutoBuilder&) = delete;
    CXPLStructureAutoBuilder& operator=(const CXPLStructureAutoBuilder&) = delete;

    // Binds the builder to the root, starts again from page 1 and makes the
    // style cache with its default style (12 points, no face name). 5
    // without a root.
    int Start(CXPLStructureRoot* root) override;
    bool IsFinished() override { return m_finished; }
    // Reads pages from the next one until paragraph `index` exists: 0 then,
    // at once when it exists already. 21430938 without a page holder,
    // 21430941 when every page was read; 21430961, 21430962 or 21430963
    // when a page's physical, content or application box cannot be read;
    // 21430999 when the pages end before the paragraph.
    int Prepare(uint32_t index, CXPLPageHolder* pageHolder) override;
    // Every page read; the end of the pages counts as success.
    int PrepareAll(CXPLPageHolder* pageHolder) override;
    bool IsEmpty() override { return false; }
    uint32_t GetCount() override { return static_cast<uint32_t>(m_paragraphs.size()); }
    IXPLParagraph* GetParagraph(uint32_t index) override;
    // Built structures have no part whose parse would hand paragraphs over.
    int AddParagraph(CXPLParagraph*) override { return 1; }

    // Forgets what was built (after the root emptied its style table): the
    // paragraphs go, the style cache empties and the pages are read again
    // from page 1. 21431025 without a root or style cache.
    int Reset();

    // The next page to read (1-based).
    uint32_t GetNextPage() const { return m_nextPage; }

private:
    // Reads one page's content into paragraphs. 0, or a code of the page
    // boxes.
    int BuildPage(CXPLPageHolder* pageHolder, CXPLPage* page, int64_t pageID);
    // The default style of the paragraphs without a font: 12 points, no
    // face name; none without a style table or when it cannot be made.
    void MakeDefaultStyle();

    CXPLStructureRoot* m_root = nullptr;  // not owned
    std::vector<std::unique_ptr<CXPLAutoBuildParagraph>> m_paragraphs;
    bool m_finished = false;
    uint32_t m_requested = 0;
    uint32_t m_nextPage = 1;
    CXPLStyleTable* m_styleTable = nullptr;  // not owned
    std::unique_ptr<SABStyleCache> m_styleCache;
};
