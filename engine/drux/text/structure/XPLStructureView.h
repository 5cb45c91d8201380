// The structure view: the whole reflowed structure paginated in the
// background for one page size, scale and resolution, so that a client
// knows the number of reflowed pages, the page of any position and the
// positions of every page without laying the book out page by page itself.
//
// The structure is cut into chunks that end at hard page breaks and at the
// end of the structure; each chunk records the start and end positions of
// its pages, the end of each page being the start of the next. A later run
// (after a setter changed the page) paginates the same chunks again in
// place and then looks for more after the last one, so a run that was
// stopped part way is finished by the next.
//
// Threads and locks. One pagination thread per view (the engine's own
// thread), started by Start and stopped (cancelled and joined) by the
// setters, a new Start and the view's destruction; the structure root
// destroys its view first, before anything the thread reads. The thread
// lays pages out with a flow layout engine of its own and holds the root's
// lock for writing for each page's collection, layout and position step,
// releasing it between pages, where it also looks for a cancel: a page the
// root renders on another thread waits for one page step at most and
// keeps its own layout. The view's own read-write lock guards the chunk
// list and the settings; queries take it for reading and look only at
// complete chunks. No lock is held while the listener is called or while
// the thread is waited for.
//
// The controls (setters, SetListener, Start, Wait) belong to one owner
// thread; the queries, and Refresh, may be asked from any thread. A setter or Start
// called from a listener call on the pagination thread does not wait for
// that thread: a setter cancels its run there and resets, Start answers 1.
#pragma once

#include "drux/core/XEKUnknown.h"
#include "drux/core/kit/XEKFlowTypes.h"
#include "foundation/EosSync.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class CXPLDispPiece;
class CXPLFlowLayoutEngine;
class CXPLPageHolder;
class CXPLStructureRoot;

// Receives the progress of a pagination. Implemented by the client, which
// keeps it alive while it is set. Called on the pagination thread, except
// OnReset (on the caller of a setter) and OnCancelled when the thread
// cannot start (on the caller of Start).
class IXEKStructureViewListener {
public:
    // The pages were emptied by a setter.
    virtual void OnReset() = 0;
    virtual void OnChunkBegin(uint32_t chunk) = 0;
    // The chunk has `pages` pages so far.
    virtual void OnChunkProgress(uint32_t chunk, uint32_t pages) = 0;
    virtual void OnChunkDone(uint32_t chunk) = 0;
    // The run reached the end of the structure.
    virtual void OnAllDone() = 0;
    // The run stopped at a cancel (once per run), or could not start.
    virtual void OnCancelled() = 0;
    // The view never destroys its listener.
    virtual ~IXEKStructureViewListener() = default;
};

// The view's kit interface, in its slot order. Page numbers count from 1,
// chunk indexes from 0. 0 success, 1 not done or not found, 5 a page
// number beyond the chunks.
class IXEKStructureView : public IXEKUnknown {
public:
    virtual void GetPageSize(double* width, double* height) = 0;
    // Each setter takes its value as it is and then stops the pagination
    // and empties every chunk's pages (the chunks stay), with OnReset.
    virtual void SetPageSize(double width, double height) = 0;
    virtual double GetScale() = 0;
    virtual void SetScale(double scale) = 0;
    virtual int32_t GetDPI() = 0;
    virtual void SetDPI(int32_t dpi) = 0;
    // Borrowed; null for none.
    virtual void SetListener(IXEKStructureViewListener* listener) = 0;
    // (Re)starts the pagination thread: 0, or 1 when it cannot start (the
    // listener then gets OnCancelled and the view counts as done).
    virtual int Start() = 0;
    virtual bool IsDone() = 0;
    // Waits for the thread: 1 when there is none or it ran to the end of
    // the structure, 0 when it stopped at a cancel.
    virtual int Wait() = 0;
    // The number of chunks once done, else 0.
    virtual uint32_t GetChunkCount() = 0;
    // The page count of a complete chunk, else 0.
    virtual uint32_t GetChunkPageCount(uint32_t chunk) = 0;
    // Once done, the sum of the complete chunks' page counts, else 0.
    virtual uint32_t GetPageCount() = 0;
    // The chunk of page `page` and its number within the chunk. 1 when not
    // done, 5 for page 0 or a page beyond the chunks.
    virtual int GetChunkOfPage(uint32_t page, uint32_t* chunk, uint32_t* pageInChunk) = 0;
    // The start and end positions of a page of a complete chunk; 1 for page
    // 0, a chunk past the list, an incomplete chunk or a page past its
    // count.
    virtual int GetPageRange(uint32_t chunk, uint32_t pageInChunk, __DK_FLOWPOSITION* start,
                             __DK_FLOWPOSITION* end) = 0;
    // The page that holds the position: start <= position < end (ends are
    // exclusive), over the complete chunks. 1 when none does.
    virtual int FindPage(const __DK_FLOWPOSITION* position, uint32_t* chunk, uint32_t* pageInChunk) = 0;
};

class CXPLStructureView : public IXEKStructureView {
public:
    // Over the root, which owns the view and outlives it. 96 dpi, scale 1,
    // no page size yet.
    explicit CXPLStructureView(CXPLStructureRoot* root);
    // Stops the thread (cancel, wait), then frees the chunks and the lock.
    ~CXPLStructureView() override;
    CXPLStructureView(const CXPLStructureView&) = delete;
    CXPLStructureView& operator=(const CXPLStructureView&) = delete;

    // 0 and 178 the view; 81 the root's structure face; other identifiers
    // go to the root.
    void* QueryInterface(int32_t identifier) override;

    void GetPageSize(double* width, double* height) override;
    void SetPageSize(double width, double height) override;
    double GetScale() override;
    void SetScale(double scale) override;
    int32_t GetDPI() override;
    void SetDPI(int32_t dpi) override;
    void SetListener(IXEKStructureViewListener* listener) override { m_listener.store(listener); }
    int Start() override;
    bool IsDone() override { return m_done.load(); }
    int Wait() override;
    uint32_t GetChunkCount() override;
    uint32_t GetChunkPageCount(uint32_t chunk) override;
    uint32_t GetPageCount() override;
    int GetChunkOfPage(uint32_t page, uint32_t* chunk, uint32_t* pageInChunk) override;
    int GetPageRange(uint32_t chunk, uint32_t pageInChunk, __DK_FLOWPOSITION* start,
                     __DK_FLOWPOSITION* end) override;
    int FindPage(const __DK_FLOWPOSITION* position, uint32_t* chunk, uint32_t* pageInChunk) override;

    // After the structure's paragraphs changed (the document's access
    // rose, the structure was rebuilt): as a setter does, the run stops,
    // the pages go and the listener gets OnReset. Any thread may call it.
    void Refresh();
    // The first paragraph and paragraph count of a complete chunk; 1 as
    // GetPageRange.
    int GetChunkParagraphs(uint32_t chunk, uint32_t* first, uint32_t* count);

private:
    struct Page {
        __DK_FLOWPOSITION Start;
        __DK_FLOWPOSITION End;
    };
    struct Chunk {
        std::vector<Page> Pages;
        bool Complete = false;
        uint32_t FirstParagraph = 0;
        uint32_t ParagraphCount = 0;
    };
    // The page settings of one chunk's pagination.
    struct Settings {
        double Width = 0;
        double Height = 0;
        double Scale = 1.0;
        int32_t Resolution = 96;
    };
    // What a chunk's pagination ended with.
    enum class Outcome { Paginated, Nothing, Cancelled };
    // What one page step found (under the root's lock).
    struct PageStep {
        bool Failed = false;    // no pieces, or the layout failed
        bool Filled = false;    // the page ended full
        bool Break = false;     // the window ends at a hard break or the end
        bool AtEnd = false;     // the page ends past the structure's last element
        uint32_t EndParagraph = 0;  // the window's last paragraph
        uint64_t Elements = 0;  // the window's element total
        uint64_t Placed = 0;    // elements on the page
        __DK_FLOWPOSITION End;  // where the page ends
    };

    static void* RunThread(void* view);
    // The whole pagination run: true when it reached the end.
    bool Run();
    // Stops a running thread (cancel, wait, forget); true unless called on
    // the pagination thread, which cannot wait for itself.
    bool StopThread();
    // After a setter: the thread stopped, every chunk's pages emptied (the
    // chunks stay), done cleared, OnReset.
    void StopAndClear();
    Outcome PaginateChunk(Chunk& chunk, uint32_t index);
    // One page from (b, c) with the element budget, under the root's write
    // lock.
    PageStep LayoutOnePage(__DK_FLOWPOSITION start, uint64_t budget);
    // The last paragraph of the window from b for the budget, and whether
    // it ends at a hard break (or the structure's end).
    // Whether the source has the paragraph (read on as far as needed).
    bool HasParagraph(uint32_t index);
    uint32_t FindChunkEnd(CXPLPageHolder* holder, uint32_t b, uint64_t budget, bool& atBreak);
    bool IsCancelled() const { return m_cancel.load(); }
    IXEKStructureViewListener* Listener() const { return m_listener.load(); }

    EosRWLockHandle m_lock = nullptr;  // the chunks and the settings
    CXPLStructureRoot* m_root;         // not owned; owns the view
    std::atomic<IXEKStructureViewListener*> m_listener{nullptr};  // borrowed
    std::atomic<EosThreadHandle> m_thread{nullptr};  // the running (or ended, not yet joined) thread
    Settings m_settings;
    std::vector<Chunk> m_chunks;
    std::atomic<bool> m_done{false};
    std::atomic<bool> m_cancel{false};
    // The thread's own layout engine and the pieces of its page (borrowed
    // from the paragraphs while the root's lock is held).
    std::unique_ptr<CXPLFlowLayoutEngine> m_engine;
    std::vector<CXPLDispPiece*> m_pieces;
};
