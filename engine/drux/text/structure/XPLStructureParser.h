// The structure parser: the paragraph source of a stored structure. It
// reads the structure part on a thread of its own and hands the paragraphs
// to the structure's readers one at a time, as they are asked for, so that
// the first reflowed page of a large book shows as soon as its paragraphs
// are read; the parse thread sleeps whenever it is one paragraph ahead of
// the highest index asked for.
//
// Two events carry the hand-over: a reader resets `ready`, sets `go` and
// waits for `ready`; the parse thread, once it holds the paragraph asked
// for, sets `ready`, resets `go` and waits for `go`. The paragraph list,
// the count, the index asked for and the flags change only under the
// parser's mutex; one more mutex lets one reader at a time prepare, so
// that the structure's own operations and the stories' and editors'
// requests for every paragraph never cross. The events and mutexes are
// destroyed only after the thread is joined.
//
// The parse thread holds no lock of the document, its container or its
// font engine while it waits: it parses through the document context with
// schema trees made before it starts.
#pragma once

#include "drux/text/structure/XPLParagraph.h"
#include "foundation/EosSync.h"

#include <cstdint>
#include <vector>

// Codes of the structure parser.
enum : int {
    kXPLParserEvents = 21440077,
    kXPLParserThread = 21440080,
    kXPLParserStartFailed = 21440087,
    kXPLParserNoSuchParagraph = 21440143,
    kXPLParserNotReached = 21440163,
    kXPLParserRebuildNoRoot = 21440184,
    kXPLParserRebuildPrepare = 21440185,
    kXPLParserRebuildCollect = 21440187,
};

class CXPLStructureParser : public IXPLStructureParser {
public:
    // Not started: finished, without paragraphs.
    CXPLStructureParser();
    // Wakes a waiting parse (which then reads no further), joins the
    // thread, destroys the events and mutexes, and the paragraphs it kept
    // of sections dropped while they were read.
    ~CXPLStructureParser() override;
    CXPLStructureParser(const CXPLStructureParser&) = delete;
    CXPLStructureParser& operator=(const CXPLStructureParser&) = delete;

    // Starts the parse of the root's part and waits for its first paragraph
    // (or its end). 5 without a root, 21440077 when the events cannot be
    // made, 21440080 when the thread cannot start, 21440087 when the parse
    // failed before its first paragraph; a part without paragraphs is no
    // failure.
    int Start(CXPLStructureRoot* root) override;
    bool IsFinished() override;
    // 0 once paragraph `index` exists; 21440143 when the parse has ended
    // without it (at once, or after the wait when it ended then:
    // 21440163).
    int Prepare(uint32_t index, CXPLPageHolder* pageHolder) override;
    // The parse runs to its end; its end counts as success.
    int PrepareAll(CXPLPageHolder* pageHolder) override;
    bool IsEmpty() override;
    uint32_t GetCount() override;
    IXPLParagraph* GetParagraph(uint32_t index) override;
    // On the parse thread: lists the paragraph; once it is the one asked
    // for, hands over and waits for the next request; woken to stop, ends
    // the part where it stands.
    int AddParagraph(CXPLParagraph* paragraph) override;
    // The paragraphs of the stories listed anew, once the part is read to
    // its end. 21440184 without a root.
    int Rebuild() override;
    void ForgetParagraph(CXPLParagraph* paragraph) override;
    // While the part is read, the paragraph of a section that is dropped
    // stays listed and is kept here to the end.
    bool AdoptParagraph(CXPLParagraph* paragraph) override;

    // Whether the parse ended with an error.
    bool HasFailed();

private:
    static void* RunThread(void* parser);
    void Run();
    void Lock() const { EosMutexLock(m_mutex); }
    void Unlock() const { EosMutexUnlock(m_mutex); }

    CXPLStructureRoot* m_root = nullptr;       // not owned
    std::vector<CXPLParagraph*> m_paragraphs;  // owned by their sections
    std::vector<CXPLParagraph*> m_adopted;     // owned
    bool m_finished = true;
    bool m_failed = false;
    bool m_cancelled = false;
    uint32_t m_requested = 0;
    EosThreadHandle m_thread = nullptr;
    EosEventHandle m_go = nullptr;
    EosEventHandle m_ready = nullptr;
    EosMutexHandle m_mutex = nullptr;    // the list, count, flags and index asked for
    EosMutexHandle m_prepare = nullptr;  // one preparing reader at a time
};
