// A druxgen book whose structure has two hard page breaks, opened with its
// structure view, a listener that records the view's calls, and the pages
// the view found: for the structure view's tests and its thread tests.
#pragma once

#include "StructuredBookSupport.h"
#include "drux/text/structure/XPLStructureRoot.h"
#include "drux/text/structure/XPLStructureView.h"

#include <algorithm>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace structureview {

inline std::string ViewTextPiece(const std::string& ids)
{
    return "<Piece><ReferenceObjList><ReferenceObj RefIDList=\"[" + ids + "]\"/></ReferenceObjList></Piece>";
}

// A paragraph of many words on page 1001 that ends with a hard page
// break: long enough that a page begins inside it.
inline std::string BreakParagraph()
{
    std::string pieces;
    for (int i = 0; i < 30; ++i)
        pieces += ViewTextPiece(std::to_string(1 + i % 4));
    return "<Paragraph><Fragment PageID=\"1001\">" + pieces +
           "<Marker Type=\"NewPage\" Value=\"1\"/></Fragment></Paragraph>";
}

// Twenty paragraphs: 0 to 5 and 7 to 12 of a line each, 6 and 13 long
// ones that end with a hard page break, 14 to 19 of a line each and the
// last of them without a break; `more` plain ones follow.
inline std::string ThreeChapters(int more = 0)
{
    std::string text;
    for (int i = 0; i < 20 + more; ++i) {
        if (i == 6 || i == 13)
            text += BreakParagraph();
        else if (i % 3 == 0)
            text += structuredbook::ObjectsParagraph(1002, {21, 22});
        else
            text += structuredbook::ObjectsParagraph(1001, {1 + i % 4, 1 + (i + 1) % 4});
    }
    return structuredbook::Structure(text, true);
}

inline bool ViewBefore(const __DK_FLOWPOSITION& a, const __DK_FLOWPOSITION& b)
{
    return a.nParaIndex < b.nParaIndex || (a.nParaIndex == b.nParaIndex && a.nElemIndex < b.nElemIndex);
}

// Records every call as a line, and lets a test act inside the calls that
// come on the pagination thread.
class RecordingListener : public IXEKStructureViewListener {
public:
    void OnReset() override { Add("OnReset"); }
    void OnChunkBegin(uint32_t chunk) override
    {
        Add("OnChunkBegin " + std::to_string(chunk));
        if (ChunkBegins)
            ChunkBegins(chunk);
    }
    void OnChunkProgress(uint32_t chunk, uint32_t pages) override
    {
        Add("OnChunkProgress " + std::to_string(chunk) + " " + std::to_string(pages));
        if (ChunkProgress)
            ChunkProgress(chunk);
    }
    void OnChunkDone(uint32_t chunk) override
    {
        Add("OnChunkDone " + std::to_string(chunk));
        if (ChunkDone)
            ChunkDone(chunk);
    }
    void OnAllDone() override { Add("OnAllDone"); }
    void OnCancelled() override { Add("OnCancelled"); }

    std::vector<std::string> Lines()
    {
        std::lock_guard<std::mutex> hold(m_mutex);
        return m_lines;
    }
    int Count(const std::string& line)
    {
        std::lock_guard<std::mutex> hold(m_mutex);
        return static_cast<int>(std::count(m_lines.begin(), m_lines.end(), line));
    }
    void Clear()
    {
        std::lock_guard<std::mutex> hold(m_mutex);
        m_lines.clear();
    }

    std::function<void(uint32_t)> ChunkBegins;
    std::function<void(uint32_t)> ChunkProgress;
    std::function<void(uint32_t)> ChunkDone;

private:
    void Add(const std::string& line)
    {
        std::lock_guard<std::mutex> hold(m_mutex);
        m_lines.push_back(line);
    }

    std::mutex m_mutex;
    std::vector<std::string> m_lines;
};

struct ViewPage {
    uint32_t Chunk = 0;
    uint32_t Number = 0;
    __DK_FLOWPOSITION Start;
    __DK_FLOWPOSITION End;
};

// Every page of the complete chunks in order.
inline std::vector<ViewPage> AllPages(IXEKStructureView& view)
{
    std::vector<ViewPage> pages;
    for (uint32_t chunk = 0; chunk < view.GetChunkCount(); ++chunk) {
        for (uint32_t page = 1; page <= view.GetChunkPageCount(chunk); ++page) {
            ViewPage found{chunk, page, {}, {}};
            EXPECT_EQ(0, view.GetPageRange(chunk, page, &found.Start, &found.End));
            pages.push_back(found);
        }
    }
    return pages;
}

// The chunks' first paragraphs and paragraph counts.
inline std::vector<std::pair<uint32_t, uint32_t>> ChunkParagraphs(CXPLStructureView& view)
{
    std::vector<std::pair<uint32_t, uint32_t>> chunks;
    for (uint32_t chunk = 0; chunk < view.GetChunkCount(); ++chunk) {
        uint32_t first = 0;
        uint32_t count = 0;
        EXPECT_EQ(0, view.GetChunkParagraphs(chunk, &first, &count));
        chunks.emplace_back(first, count);
    }
    return chunks;
}

// The chunks of ThreeChapters: first paragraph and paragraph count.
inline const std::vector<std::pair<uint32_t, uint32_t>> kThreeChunks = {{0, 7}, {7, 7}, {14, 6}};

// The book of ThreeChapters opened, its stored structure and its view.
class ViewedBook {
public:
    explicit ViewedBook(int more = 0) : ViewedBook(ThreeChapters(more), 0) {}
    // A book of these paragraphs in one story, with the two styles.
    explicit ViewedBook(const std::string& paragraphs) : ViewedBook(structuredbook::Structure(paragraphs, true), 0) {}

    druxtest::OpenedBook Opened;
    CXPLStructureRoot* Root = nullptr;
    CXPLStructureView* View = nullptr;

private:
    // Over a whole structure part.
    ViewedBook(const std::string& structure, int) : Opened(structuredbook::Book(structure, structuredbook::TwoStyles()))
    {
        if (Opened.Face == nullptr)
            return;
        Root = Opened.Face->GetStructureDoc();
        if (Root != nullptr)
            View = Root->GetStructureView();
    }
};

}  // namespace structureview
