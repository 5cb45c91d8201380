#include "drux/text/structure/XPLStructureView.h"

#include "drux/pages/XPLPageHolder.h"
#include "drux/reflow/XPLFlowLayoutEngine.h"
#include "drux/text/structure/XPLParagraph.h"
#include "drux/text/structure/XPLStructureRoot.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <new>

namespace {

// Page sizes and scales at most this are no page.
constexpr double kViewTiny = 1e-4;
constexpr uint32_t kViewNoPosition = 0xFFFFFFFFu;

// The view whose pagination runs on this thread, while it runs: a control
// called from a listener call must not wait for its own thread.
thread_local const CXPLStructureView* t_viewOfThisThread = nullptr;

bool ViewPositionBefore(const __DK_FLOWPOSITION& a, const __DK_FLOWPOSITION& b)
{
    return a.nParaIndex < b.nParaIndex || (a.nParaIndex == b.nParaIndex && a.nElemIndex < b.nElemIndex);
}

}  // namespace

// ---- Life --------------------------------------------------------------------------------------

CXPLStructureView::CXPLStructureView(CXPLStructureRoot* root) : m_root(root)
{
    EosRWLockCreate(&m_lock);
}

CXPLStructureView::~CXPLStructureView()
{
    StopThread();
    m_engine.reset();
    EosRWLockDestroy(&m_lock);
}

void* CXPLStructureView::QueryInterface(int32_t identifier)
{
    if (identifier == kXEKSelf || identifier == kXEKIIDStructureView)
        return static_cast<IXEKStructureView*>(this);
    if (m_root == nullptr)
        return nullptr;
    if (identifier == kXEKIIDStructureDoc)
        return static_cast<IXEKStructureDoc*>(m_root);
    return m_root->QueryInterface(identifier);
}

// ---- Settings ----------------------------------------------------------------------------------

void CXPLStructureView::GetPageSize(double* width, double* height)
{
    CEosAutoRWLock guard(m_lock, CEosAutoRWLock::kRead);
    if (width != nullptr)
        *width = m_settings.Width;
    if (height != nullptr)
        *height = m_settings.Height;
}

void CXPLStructureView::SetPageSize(double width, double height)
{
    {
        CEosAutoRWLock guard(m_lock, CEosAutoRWLock::kWrite);
        m_settings.Width = width;
        m_settings.Height = height;
    }
    StopAndClear();
}

double CXPLStructureView::GetScale()
{
    CEosAutoRWLock guard(m_lock, CEosAutoRWLock::kRead);
    return m_settings.Scale;
}

void CXPLStructureView::SetScale(double scale)
{
    {
        CEosAutoRWLock guard(m_lock, CEosAutoRWLock::kWrite);
        m_settings.Scale = scale;
    }
    StopAndClear();
}

int32_t CXPLStructureView::GetDPI()
{
    CEosAutoRWLock guard(m_lock, CEosAutoRWLock::kRead);
    return m_settings.Resolution;
}

void CXPLStructureView::SetDPI(int32_t dpi)
{
    {
        CEosAutoRWLock guard(m_lock, CEosAutoRWLock::kWrite);
        m_settings.Resolution = dpi;
    }
    StopAndClear();
}

// ---- The thread ----------------------------------------------------------------------------------

bool CXPLStructureView::StopThread()
{
    if (t_viewOfThisThread == this) {
        // From a listener call: the run sees the cancel at its next step.
        m_cancel.store(true);
        return false;
    }
    if (m_thread.load() != nullptr) {
        m_cancel.store(true);
        // Taken once: a second stopper finds no thread to wait for.
        if (EosThreadHandle thread = m_thread.exchange(nullptr))
            EosThreadJoin(thread);
    }
    return true;
}

void CXPLStructureView::StopAndClear()
{
    if (StopThread())
        m_cancel.store(false);
    {
        CEosAutoRWLock guard(m_lock, CEosAutoRWLock::kWrite);
        for (Chunk& chunk : m_chunks) {
            chunk.Pages.clear();
            chunk.Complete = false;
        }
    }
    // The emptied pages belong to no finished pagination.
    m_done.store(false);
    if (IXEKStructureViewListener* listener = Listener())
        listener->OnReset();
}

void CXPLStructureView::Refresh()
{
    StopAndClear();
}

int CXPLStructureView::Start()
{
    if (t_viewOfThisThread == this)
        return 1;
    StopThread();
    m_done.store(false);
    m_cancel.store(false);
    EosThreadHandle thread = EosThreadCreate(&CXPLStructureView::RunThread, this, 0);
    m_thread.store(thread);
    if (thread != nullptr)
        return 0;
    if (IXEKStructureViewListener* listener = Listener())
        listener->OnCancelled();
    m_done.store(true);
    return 1;
}

int CXPLStructureView::Wait()
{
    if (t_viewOfThisThread == this)
        return 0;
    EosThreadHandle thread = m_thread.exchange(nullptr);
    if (thread == nullptr)
        return 1;
    return EosThreadJoin(thread) == 1 ? 1 : 0;
}

void* CXPLStructureView::RunThread(void* view)
{
    auto* self = static_cast<CXPLStructureView*>(view);
    t_viewOfThisThread = self;
    const bool reached = self->Run();
    t_viewOfThisThread = nullptr;
    return reinterpret_cast<void*>(static_cast<uintptr_t>(reached ? 1 : 0));
}

bool CXPLStructureView::Run()
{
    auto cancelled = [this] {
        if (IXEKStructureViewListener* listener = Listener())
            listener->OnCancelled();
        return false;
    };
    size_t existing = 0;
    {
        CEosAutoRWLock guard(m_lock, CEosAutoRWLock::kRead);
        existing = m_chunks.size();
    }
    // A later run: the chunks found before, paginated again in place.
    uint32_t next = 0;
    for (size_t i = 0; i < existing; ++i) {
        Chunk work;
        {
            CEosAutoRWLock guard(m_lock, CEosAutoRWLock::kWrite);
            Chunk& chunk = m_chunks[i];
            chunk.Pages.clear();
            chunk.Complete = false;
            work.FirstParagraph = chunk.FirstParagraph;
            work.ParagraphCount = chunk.ParagraphCount;
        }
        const Outcome outcome = PaginateChunk(work, static_cast<uint32_t>(i));
        if (outcome == Outcome::Cancelled)
            return cancelled();
        if (outcome == Outcome::Nothing) {
            if (IXEKStructureViewListener* listener = Listener())
                listener->OnChunkDone(static_cast<uint32_t>(i));
            work.Pages.clear();
            work.Complete = true;
        }
        {
            // A setter called from a listener call has emptied the pages:
            // they stay empty.
            CEosAutoRWLock guard(m_lock, CEosAutoRWLock::kWrite);
            if (!IsCancelled())
                m_chunks[i] = std::move(work);
            next = m_chunks[i].FirstParagraph + m_chunks[i].ParagraphCount;
        }
        if (IsCancelled())
            return cancelled();
    }
    // The first run from paragraph 0; a later one goes on after the last
    // chunk, so that a run stopped part way is finished.
    for (;;) {
        Chunk work;
        work.FirstParagraph = next;
        const uint32_t index = static_cast<uint32_t>(existing);
        const Outcome outcome = PaginateChunk(work, index);
        if (outcome == Outcome::Cancelled)
            return cancelled();
        if (outcome == Outcome::Nothing)
            break;
        const uint32_t after = work.FirstParagraph + work.ParagraphCount;
        {
            CEosAutoRWLock guard(m_lock, CEosAutoRWLock::kWrite);
            if (!IsCancelled())
                m_chunks.push_back(std::move(work));
        }
        if (IsCancelled())
            return cancelled();
        ++existing;
        // A chunk that covers no paragraph would be found again.
        if (after <= next)
            break;
        next = after;
    }
    m_done.store(true);
    if (IXEKStructureViewListener* listener = Listener())
        listener->OnAllDone();
    return true;
}

// ---- Pagination ----------------------------------------------------------------------------------

CXPLStructureView::Outcome CXPLStructureView::PaginateChunk(Chunk& chunk, uint32_t index)
{
    Settings settings;
    {
        CEosAutoRWLock guard(m_lock, CEosAutoRWLock::kRead);
        settings = m_settings;
    }
    if (m_root == nullptr || settings.Scale <= kViewTiny || settings.Resolution < 1 || settings.Width <= kViewTiny ||
        settings.Height <= kViewTiny)
        return Outcome::Nothing;
    if (m_engine == nullptr) {
        m_engine.reset(new (std::nothrow) CXPLFlowLayoutEngine(m_root->Context));
        if (m_engine == nullptr)
            return Outcome::Nothing;
    }
    m_engine->ClearLayout();
    m_engine->Resolution = settings.Resolution;
    m_engine->Width = settings.Width;
    m_engine->Height = settings.Height;
    m_engine->Scale = settings.Scale;
    // A chunk that would begin past the last paragraph is no chunk: it is
    // not begun.
    if (!HasParagraph(chunk.FirstParagraph))
        return Outcome::Nothing;
    if (IXEKStructureViewListener* listener = Listener())
        listener->OnChunkBegin(index);
    chunk.Pages.clear();
    __DK_FLOWPOSITION start{chunk.FirstParagraph, 0};
    uint64_t budget = 1;
    uint32_t endParagraph = chunk.FirstParagraph;
    for (;;) {
        const PageStep step = LayoutOnePage(start, budget);
        if (step.Failed)
            return Outcome::Nothing;
        if (!step.Filled && !step.Break) {
            // Too little for a page and no break yet: a larger window.
            budget = std::max<uint64_t>(step.Elements, 1);
            budget = budget > UINT32_MAX ? budget : 2 * budget;
            if (IsCancelled())
                return Outcome::Cancelled;
            continue;
        }
        chunk.Pages.push_back({start, step.End});
        budget = step.Placed;
        if (IXEKStructureViewListener* listener = Listener())
            listener->OnChunkProgress(index, static_cast<uint32_t>(chunk.Pages.size()));
        start = step.End;
        endParagraph = step.End.nParaIndex;
        if (step.AtEnd)
            break;
        // The chunk ends at its break: after a page that was not filled, or
        // once a page has reached past the break's paragraph.
        if (step.Break && (!step.Filled || step.End.nParaIndex > step.EndParagraph))
            break;
        if (IsCancelled())
            return Outcome::Cancelled;
    }
    chunk.Complete = true;
    chunk.ParagraphCount = endParagraph > chunk.FirstParagraph ? endParagraph - chunk.FirstParagraph : 0;
    if (IXEKStructureViewListener* listener = Listener())
        listener->OnChunkDone(index);
    return Outcome::Paginated;
}

CXPLStructureView::PageStep CXPLStructureView::LayoutOnePage(__DK_FLOWPOSITION start, uint64_t budget)
{
    PageStep step;
    // Paragraphs are built, the cache trimmed and the pieces borrowed only
    // while the root's lock is held: a page the root renders meanwhile
    // waits for this step.
    CEosAutoRWLock guard(m_root->GetLock(), CEosAutoRWLock::kWrite);
    std::unique_ptr<CXPLPageHolder> holder;
    if (m_root->Document != nullptr)
        holder = std::make_unique<CXPLPageHolder>(m_root->Document);
    try {
        bool atBreak = false;
        step.EndParagraph = FindChunkEnd(holder.get(), start.nParaIndex, budget, atBreak);
        step.Break = atBreak;
        m_pieces.clear();
        int32_t before = 0;
        step.Elements =
            m_root->CollectPiecesInto(holder.get(), start.nParaIndex, step.EndParagraph, start, m_pieces, nullptr, before);
        if (m_pieces.empty()) {
            step.Failed = true;
            return step;
        }
        int32_t placed = 0;
        bool full = false;
        if (m_engine->LayoutPage(holder.get(), &m_pieces, before, &placed, &full) != 0) {
            m_pieces.clear();
            step.Failed = true;
            return step;
        }
        m_pieces.clear();
        // A filled page that took nothing (its first line does not fit at
        // all) still takes one element, so that the pagination goes on.
        if (full && placed <= 0)
            placed = 1;
        step.Filled = full;
        step.Placed = static_cast<uint64_t>(std::max(placed, 0));
        if (full || atBreak) {
            step.End = m_root->ElemOffsetToPosition(holder.get(), start.nParaIndex, int64_t(before) + placed);
            if (step.End.nParaIndex == kViewNoPosition) {
                IXPLStructureParser* source = m_root->GetStructureParser();
                step.End = {source != nullptr ? source->GetCount() : 0, 0};
                step.AtEnd = true;
            }
        }
    } catch (const std::exception&) {
        m_pieces.clear();
        step.Failed = true;
    }
    return step;
}

bool CXPLStructureView::HasParagraph(uint32_t index)
{
    CEosAutoRWLock guard(m_root->GetLock(), CEosAutoRWLock::kWrite);
    IXPLStructureParser* source = m_root->GetStructureParser();
    if (source == nullptr)
        return false;
    std::unique_ptr<CXPLPageHolder> holder;
    if (m_root->Document != nullptr)
        holder = std::make_unique<CXPLPageHolder>(m_root->Document);
    return source->Prepare(index, holder.get()) == 0;
}

uint32_t CXPLStructureView::FindChunkEnd(CXPLPageHolder* holder, uint32_t b, uint64_t budget, bool& atBreak)
{
    atBreak = false;
    // A page may begin inside the paragraph that ends with the break.
    if (m_root->EndsWithPageBreak(holder, b)) {
        atBreak = true;
        return b;
    }
    uint64_t left = budget;
    for (uint64_t i = uint64_t(b) + 1;; ++i) {
        uint32_t elements = 0;
        if (i >= kViewNoPosition || !m_root->ParagraphElements(holder, uint32_t(i), elements)) {
            atBreak = true;
            return i == uint64_t(b) + 1 ? uint32_t(i) : uint32_t(i - 1);
        }
        if (m_root->EndsWithPageBreak(holder, uint32_t(i))) {
            atBreak = true;
            return uint32_t(i);
        }
        if (elements > left)
            return uint32_t(i);
        left -= elements;
    }
}

// ---- Queries -------------------------------------------------------------------------------------

uint32_t CXPLStructureView::GetChunkCount()
{
    CEosAutoRWLock guard(m_lock, CEosAutoRWLock::kRead);
    return m_done.load() ? static_cast<uint32_t>(m_chunks.size()) : 0;
}

uint32_t CXPLStructureView::GetChunkPageCount(uint32_t chunk)
{
    CEosAutoRWLock guard(m_lock, CEosAutoRWLock::kRead);
    if (chunk >= m_chunks.size() || !m_chunks[chunk].Complete)
        return 0;
    return static_cast<uint32_t>(m_chunks[chunk].Pages.size());
}

uint32_t CXPLStructureView::GetPageCount()
{
    CEosAutoRWLock guard(m_lock, CEosAutoRWLock::kRead);
    if (!m_done.load())
        return 0;
    uint64_t total = 0;
    for (const Chunk& chunk : m_chunks) {
        if (chunk.Complete)
            total += chunk.Pages.size();
    }
    return static_cast<uint32_t>(std::min<uint64_t>(total, UINT32_MAX));
}

int CXPLStructureView::GetChunkOfPage(uint32_t page, uint32_t* chunk, uint32_t* pageInChunk)
{
    CEosAutoRWLock guard(m_lock, CEosAutoRWLock::kRead);
    if (!m_done.load())
        return 1;
    if (page == 0)
        return 5;
    uint64_t sum = 0;
    for (size_t i = 0; i < m_chunks.size(); ++i) {
        if (!m_chunks[i].Complete)
            continue;
        const uint64_t before = sum;
        sum += m_chunks[i].Pages.size();
        if (sum >= page) {
            if (chunk != nullptr)
                *chunk = static_cast<uint32_t>(i);
            if (pageInChunk != nullptr)
                *pageInChunk = static_cast<uint32_t>(page - before);
            return 0;
        }
    }
    return 5;
}

int CXPLStructureView::GetPageRange(uint32_t chunk, uint32_t pageInChunk, __DK_FLOWPOSITION* start,
                                    __DK_FLOWPOSITION* end)
{
    CEosAutoRWLock guard(m_lock, CEosAutoRWLock::kRead);
    if (pageInChunk == 0 || chunk >= m_chunks.size() || !m_chunks[chunk].Complete ||
        pageInChunk > m_chunks[chunk].Pages.size())
        return 1;
    const Page& found = m_chunks[chunk].Pages[pageInChunk - 1];
    if (start != nullptr)
        *start = found.Start;
    if (end != nullptr)
        *end = found.End;
    return 0;
}

int CXPLStructureView::FindPage(const __DK_FLOWPOSITION* position, uint32_t* chunk, uint32_t* pageInChunk)
{
    if (position == nullptr)
        return 5;
    CEosAutoRWLock guard(m_lock, CEosAutoRWLock::kRead);
    for (size_t i = 0; i < m_chunks.size(); ++i) {
        const Chunk& candidate = m_chunks[i];
        if (!candidate.Complete || candidate.Pages.empty())
            continue;
        if (ViewPositionBefore(*position, candidate.Pages.front().Start) ||
            !ViewPositionBefore(*position, candidate.Pages.back().End))
            continue;
        // The first page that ends after the position, when it starts at or
        // before it.
        const auto page = std::upper_bound(
            candidate.Pages.begin(), candidate.Pages.end(), *position,
            [](const __DK_FLOWPOSITION& p, const Page& page) { return ViewPositionBefore(p, page.End); });
        if (page == candidate.Pages.end() || ViewPositionBefore(*position, page->Start))
            return 1;
        if (chunk != nullptr)
            *chunk = static_cast<uint32_t>(i);
        if (pageInChunk != nullptr)
            *pageInChunk = static_cast<uint32_t>(page - candidate.Pages.begin()) + 1;
        return 0;
    }
    return 1;
}

int CXPLStructureView::GetChunkParagraphs(uint32_t chunk, uint32_t* first, uint32_t* count)
{
    CEosAutoRWLock guard(m_lock, CEosAutoRWLock::kRead);
    if (chunk >= m_chunks.size() || !m_chunks[chunk].Complete)
        return 1;
    if (first != nullptr)
        *first = m_chunks[chunk].FirstParagraph;
    if (count != nullptr)
        *count = m_chunks[chunk].ParagraphCount;
    return 0;
}
