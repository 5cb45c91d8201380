// Reads an arbitrary structure part over the fixed one-page book and has
// the structure view paginate it in the background at a few page sizes: a
// run cancelled at once by a new size, a run to its end whose pages must
// join end to start and be found again by number and by position, a
// restart at another scale that a listener call may cancel from the
// pagination thread, and last the book released while a run may still go
// on. The input's first byte chooses the sizes and what happens at the
// end; the rest is the structure part.
#include "StructureFuzzBook.h"
#include "DruxFuzzSaving.h"
#include "drux/text/structure/XPLStructureRoot.h"
#include "drux/text/structure/XPLStructureView.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

// A run is stopped after this many pages, so that a large part on a tiny
// page stays within the input's time.
constexpr uint32_t kViewFuzzPages = 1000;

// Counts the pages of a run and, once there are too many, cancels the run
// from its own thread through a setter.
class CappingListener : public IXEKStructureViewListener {
public:
    explicit CappingListener(IXEKStructureView* view) : m_view(view) {}

    void OnReset() override { m_pages = 0; }
    void OnChunkBegin(uint32_t) override {}
    void OnChunkProgress(uint32_t, uint32_t) override
    {
        if (++m_pages == kViewFuzzPages) {
            double width = 0;
            double height = 0;
            m_view->GetPageSize(&width, &height);
            m_view->SetPageSize(width, height);
        }
    }
    void OnChunkDone(uint32_t) override {}
    void OnAllDone() override {}
    void OnCancelled() override {}
    void Restart() { m_pages = 0; }

private:
    IXEKStructureView* m_view;
    std::atomic<uint32_t> m_pages{0};
};

bool ViewFuzzBefore(const __DK_FLOWPOSITION& a, const __DK_FLOWPOSITION& b)
{
    return a.nParaIndex < b.nParaIndex || (a.nParaIndex == b.nParaIndex && a.nElemIndex < b.nElemIndex);
}

// The pages of a finished run join end to start within each chunk, and
// each chunk begins at or after the end of the one before; each page is
// found by its number and, when it holds something, by its start.
void CheckPages(IXEKStructureView& view)
{
    if (!view.IsDone())
        return;
    const uint32_t total = view.GetPageCount();
    bool first = true;
    __DK_FLOWPOSITION previous;
    uint32_t number = 0;
    for (uint32_t chunk = 0; chunk < view.GetChunkCount(); ++chunk) {
        for (uint32_t page = 1; page <= view.GetChunkPageCount(chunk); ++page) {
            ++number;
            __DK_FLOWPOSITION start;
            __DK_FLOWPOSITION end;
            if (view.GetPageRange(chunk, page, &start, &end) != 0)
                __builtin_trap();
            if (!first && (page > 1 ? !(start == previous) : start.nParaIndex < previous.nParaIndex))
                __builtin_trap();
            if (ViewFuzzBefore(end, start))
                __builtin_trap();
            uint32_t foundChunk = 0;
            uint32_t foundPage = 0;
            if (view.GetChunkOfPage(number, &foundChunk, &foundPage) != 0 || foundChunk != chunk || foundPage != page)
                __builtin_trap();
            if (ViewFuzzBefore(start, end) &&
                (view.FindPage(&start, &foundChunk, &foundPage) != 0 || foundChunk != chunk || foundPage != page))
                __builtin_trap();
            previous = end;
            first = false;
        }
    }
    if (number != total)
        __builtin_trap();
    uint32_t chunk = 0;
    uint32_t page = 0;
    if (!first && view.FindPage(&previous, &chunk, &page) != 1)
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2 || size > (1u << 16) || !druxfuzz::StartSavingKit())
        return 0;
    const uint8_t selector = data[0];
    druxfuzz::StructureFuzzBook book;
    if (!druxfuzz::OpenStructureFuzzBook(data + 1, size - 1, (selector & 1) != 0, book))
        return 0;
    CXPLStructureRoot* root = book.root;
    auto* view = static_cast<IXEKStructureView*>(root->QueryInterface(kXEKIIDStructureView));
    if (view == nullptr)
        return 0;
    static const double kWidths[] = {1, 60, 150, 400};
    static const double kHeights[] = {1, 40, 120, 300};
    const double width = kWidths[(selector >> 1) & 3];
    const double height = kHeights[(selector >> 3) & 3];
    CappingListener listener(view);
    view->SetListener(&listener);
    // Started and cancelled at once by another size.
    view->SetPageSize(kWidths[3 - ((selector >> 1) & 3)], height);
    view->Start();
    view->SetPageSize(width, height);
    // Paginated to the end (or the cap), then asked.
    listener.Restart();
    view->Start();
    view->Wait();
    CheckPages(*view);
    // A larger text, paginated again in the same chunks.
    view->SetScale((selector & 0x20) != 0 ? 0.5 : 2.0);
    listener.Restart();
    view->Start();
    if ((selector & 0x40) != 0) {
        view->Wait();
        CheckPages(*view);
    }
    // The book goes, with the view and its thread, perhaps while it runs.
    book.document.reset();
    return 0;
}
