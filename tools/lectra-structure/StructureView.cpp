/*
 * Runs the structure view over a document's stored structure and appends a text listing of the run
 * to the caller's string. PaginateView takes the view from the structure root, attaches a
 * listener, sets size, scale and dpi, starts the pagination and blocks until it ends. The
 * listener's lines go into the listing first, then the totals, the page ranges and, if asked for,
 * the page of one position.
 */
#include "StructureFlow.h"

#include "drux/core/XEKIdentifiers.h"
#include "drux/core/XPLDocument.h"
#include "drux/text/structure/XPLStructureRoot.h"
#include "drux/text/structure/XPLStructureView.h"

#include <mutex>
#include <string>

namespace lectrastructure {

namespace {

std::string ViewPositionText(const __DK_FLOWPOSITION& position)
{
    return std::to_string(position.nParaIndex) + "," + std::to_string(position.nElemIndex);
}

// Every call as a line, in the order they come (the pagination's on its
// thread, OnReset on the caller's).
class PrintingListener : public IXEKStructureViewListener {
public:
    void OnReset() override { Add("OnReset"); }
    void OnChunkBegin(uint32_t chunk) override { Add("OnChunkBegin " + std::to_string(chunk)); }
    void OnChunkProgress(uint32_t chunk, uint32_t pages) override
    {
        Add("OnChunkProgress " + std::to_string(chunk) + " " + std::to_string(pages));
    }
    void OnChunkDone(uint32_t chunk) override { Add("OnChunkDone " + std::to_string(chunk)); }
    void OnAllDone() override { Add("OnAllDone"); }
    void OnCancelled() override { Add("OnCancelled"); }

    std::string Take()
    {
        // The result is built before the lock is released. It moves the text out, so one call at
        // the end of a run is what this serves.
        std::lock_guard<std::mutex> hold(m_mutex);
        return std::move(m_lines);
    }

private:
    void Add(const std::string& line)
    {
        std::lock_guard<std::mutex> hold(m_mutex);
        m_lines += line + "\n";
    }

    std::mutex m_mutex;
    std::string m_lines;
};

}  // namespace

int PaginateView(CXPLDocument& document, int32_t width, int32_t height, double scale, int32_t dpi,
                 const __DK_FLOWPOSITION* find, std::string& out)
{
    if (width <= 0 || height <= 0)
        return 5;
    CXPLStructureRoot* root = document.GetStructureDoc();
    if (root == nullptr || root->IsEmpty())
        return 8;
    auto* view = static_cast<IXEKStructureView*>(root->QueryInterface(kXEKIIDStructureView));
    if (view == nullptr)
        return 8;
    PrintingListener listener;
    view->SetListener(&listener);
    view->SetPageSize(width, height);
    // 1.0 and, below, 96 are the command line's defaults: without those options the view keeps its
    // own settings.
    if (scale != 1.0)
        view->SetScale(scale);
    if (dpi != 96)
        view->SetDPI(dpi);
    // The code is held back until the wait is over and the listener's lines are collected, so a
    // failed start still leaves them in the listing.
    const int started = view->Start();
    view->Wait();
    // The listener lives in this stack frame, so the view has to let go of it before the function
    // returns.
    view->SetListener(nullptr);
    out += listener.Take();
    if (started != 0)
        return started;
    const uint32_t chunks = view->GetChunkCount();
    out += "chunks " + std::to_string(chunks) + "\n";
    out += "pages " + std::to_string(view->GetPageCount()) + "\n";
    for (uint32_t chunk = 0; chunk < chunks; ++chunk) {
        const uint32_t pages = view->GetChunkPageCount(chunk);
        // Chunks count from 0, pages within a chunk from 1: chunks of 2 and 1 pages are listed as
        // 0/1, 0/2, 1/1. A page without a range is skipped.
        for (uint32_t page = 1; page <= pages; ++page) {
            __DK_FLOWPOSITION start;
            __DK_FLOWPOSITION end;
            if (view->GetPageRange(chunk, page, &start, &end) != 0)
                continue;
            out += "chunk " + std::to_string(chunk) + " page " + std::to_string(page) + ": " +
                   ViewPositionText(start) + " - " + ViewPositionText(end) + "\n";
        }
    }
    if (find == nullptr)
        return 0;
    uint32_t chunk = 0;
    uint32_t page = 0;
    const int rc = view->FindPage(find, &chunk, &page);
    if (rc != 0) {
        // The listing is already complete here, so the caller can print it and still report the
        // code.
        out += "find " + ViewPositionText(*find) + ": no page\n";
        return rc;
    }
    out += "find " + ViewPositionText(*find) + ": chunk " + std::to_string(chunk) + " page " + std::to_string(page) +
           "\n";
    return 0;
}

}  // namespace lectrastructure
