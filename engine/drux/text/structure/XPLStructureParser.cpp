/*
 * Reads a structure part on a second thread and lets it run just as far as readers ask. Start
 * makes the events and the thread, then requests paragraph 0. The parse thread lists its
 * paragraphs through AddParagraph and sleeps there once the requested index exists; Prepare
 * records a higher index and wakes it. Run marks the end, after which requests return without
 * waiting. Rebuild relists the paragraphs from the stories after a complete read, and the
 * destructor joins the thread before destroying what it uses.
 */
#include "drux/text/structure/XPLStructureParser.h"

#include "drux/core/XPLDocContext.h"
#include "drux/trees/XPLSchemaSet.h"
#include "drux/text/structure/XPLStory.h"
#include "drux/text/structure/XPLStructureRoot.h"

#include <algorithm>

namespace {

// The index asked for by PrepareAll: past every paragraph.
constexpr uint32_t kParserEveryParagraph = 0xFFFFFFFFu;

}  // namespace

CXPLStructureParser::CXPLStructureParser() : m_mutex(EosMutexCreate()), m_prepare(EosMutexCreate()) {}

CXPLStructureParser::~CXPLStructureParser()
{
    if (m_thread != nullptr) {
        // Flag and wake-up are given under the mutex that AddParagraph holds when it resets m_go,
        // so the wake-up cannot be wiped out and leave the join waiting.
        Lock();
        m_cancelled = true;
        EosEventSet(m_go);
        Unlock();
        EosThreadJoin(m_thread);
        m_thread = nullptr;
    }
    for (CXPLParagraph* paragraph : m_paragraphs) {
        if (paragraph->Source == this)
            paragraph->Source = nullptr;
    }
    for (CXPLParagraph* paragraph : m_adopted) {
        paragraph->Source = nullptr;
        delete paragraph;
    }
    EosEventDestroy(m_go);
    EosEventDestroy(m_ready);
    EosMutexDestroy(m_prepare);
    EosMutexDestroy(m_mutex);
}

int CXPLStructureParser::Start(CXPLStructureRoot* root)
{
    if (root == nullptr)
        return 5;
    // m_thread stays set after the parse ends, so a second Start does nothing and returns 0, even
    // for another root.
    if (m_thread != nullptr)
        return 0;
    Lock();
    m_root = root;
    m_finished = false;
    m_failed = false;
    m_cancelled = false;
    m_requested = 0;
    EosEventDestroy(m_go);
    EosEventDestroy(m_ready);
    m_go = EosEventCreate(1, 1);
    m_ready = EosEventCreate(1, 1);
    const bool events = m_go != nullptr && m_ready != nullptr && m_mutex != nullptr && m_prepare != nullptr;
    if (!events)
        m_finished = true;
    Unlock();
    if (!events)
        return kXPLParserEvents;
    // The trees are made and the part read now, on the caller's thread: the
    // parse thread then holds no lock of the schema set, the document or the
    // container while it waits (a part that cannot be read fails the parse).
    if (CXPLSchemaSet* schemas = root->Context != nullptr ? root->Context->SchemaSet : nullptr) {
        schemas->GetStructureSchema();
        schemas->GetStorySchema();
    }
    root->PrepareRead();
    m_thread = EosThreadCreate(&CXPLStructureParser::RunThread, this, 0);
    if (m_thread == nullptr) {
        // Without a thread nobody would set m_ready; marking the parse finished lets Prepare
        // return instead of waiting.
        Lock();
        m_finished = true;
        Unlock();
        return kXPLParserThread;
    }
    Prepare(0, nullptr);
    Lock();
    // Prepare's result is not used, since a part without paragraphs also makes it fail; an error
    // after the first paragraph is left to HasFailed.
    const bool failed = m_failed && m_paragraphs.empty();
    Unlock();
    return failed ? kXPLParserStartFailed : 0;
}

void* CXPLStructureParser::RunThread(void* parser)
{
    static_cast<CXPLStructureParser*>(parser)->Run();
    return nullptr;
}

void CXPLStructureParser::Run()
{
    const int rc = m_root->ReadPart();
    Lock();
    m_failed = rc != 0;
    m_finished = true;
    // Wakes a reader whose index the part never reached: with 3 paragraphs, a waiting Prepare(7)
    // returns 21440163 and the next one 21440143.
    EosEventSet(m_ready);
    Unlock();
}

bool CXPLStructureParser::IsFinished()
{
    Lock();
    const bool finished = m_finished;
    Unlock();
    return finished;
}

bool CXPLStructureParser::HasFailed()
{
    Lock();
    const bool failed = m_failed;
    Unlock();
    return failed;
}

int CXPLStructureParser::Prepare(uint32_t index, CXPLPageHolder*)
{
    EosMutexLock(m_prepare);
    Lock();
    if (index < m_paragraphs.size()) {
        Unlock();
        EosMutexUnlock(m_prepare);
        return 0;
    }
    if (m_finished || m_go == nullptr || m_ready == nullptr) {
        Unlock();
        EosMutexUnlock(m_prepare);
        return kXPLParserNoSuchParagraph;
    }
    // The index is stored and m_ready reset before m_go is set; resetting m_ready later could
    // erase the hand-over just made.
    m_requested = index;
    EosEventReset(m_ready);
    EosEventSet(m_go);
    Unlock();
    EosEventWait(m_ready);
    Lock();
    const bool listed = index < m_paragraphs.size();
    Unlock();
    EosMutexUnlock(m_prepare);
    return listed ? 0 : kXPLParserNotReached;
}

int CXPLStructureParser::PrepareAll(CXPLPageHolder* pageHolder)
{
    // No list reaches this index, so AddParagraph does not stop to hand over and Prepare fails at
    // the end of the part; that failure is turned into 0.
    const int rc = Prepare(kParserEveryParagraph, pageHolder);
    return IsFinished() ? 0 : rc;
}

bool CXPLStructureParser::IsEmpty()
{
    return GetCount() == 0;
}

uint32_t CXPLStructureParser::GetCount()
{
    Lock();
    const auto count = static_cast<uint32_t>(m_paragraphs.size());
    Unlock();
    return count;
}

IXPLParagraph* CXPLStructureParser::GetParagraph(uint32_t index)
{
    Lock();
    CXPLParagraph* paragraph = index < m_paragraphs.size() ? m_paragraphs[index] : nullptr;
    Unlock();
    return paragraph;
}

int CXPLStructureParser::AddParagraph(CXPLParagraph* paragraph)
{
    if (paragraph == nullptr)
        return 0;
    Lock();
    if (m_cancelled) {
        // Stopped while it ran: the rest of the part is left unread.
        Unlock();
        m_root->FinishParse();
        return 0;
    }
    m_paragraphs.push_back(paragraph);
    paragraph->Source = this;
    // With m_requested 2, sizes 1 and 2 read on and size 3 hands over, because index 2 now exists.
    if (m_paragraphs.size() <= m_requested) {
        Unlock();
        return 0;
    }
    // The paragraph asked for is here: hand over, and sleep until a reader
    // wants more.
    EosEventSet(m_ready);
    EosEventReset(m_go);
    Unlock();
    EosEventWait(m_go);
    Lock();
    const bool cancelled = m_cancelled;
    Unlock();
    if (cancelled)
        m_root->FinishParse();
    return 0;
}

int CXPLStructureParser::Rebuild()
{
    if (m_root == nullptr)
        return kXPLParserRebuildNoRoot;
    const int rc = PrepareAll(nullptr);
    if (rc != 0)
        return rc == 1 ? kXPLParserRebuildPrepare : rc;
    std::vector<CXPLParagraph*> paragraphs;
    for (CXPLStory* story : m_root->Stories)
        story->CollectParagraphs(paragraphs);
    Lock();
    // Old links are cleared before new ones are set, so a paragraph in both lists ends up linked
    // and one that left ends up with null.
    for (CXPLParagraph* paragraph : m_paragraphs) {
        if (paragraph->Source == this)
            paragraph->Source = nullptr;
    }
    m_paragraphs = std::move(paragraphs);
    for (CXPLParagraph* paragraph : m_paragraphs)
        paragraph->Source = this;
    Unlock();
    return 0;
}

void CXPLStructureParser::ForgetParagraph(CXPLParagraph* paragraph)
{
    Lock();
    m_paragraphs.erase(std::remove(m_paragraphs.begin(), m_paragraphs.end(), paragraph), m_paragraphs.end());
    m_adopted.erase(std::remove(m_adopted.begin(), m_adopted.end(), paragraph), m_adopted.end());
    Unlock();
}

bool CXPLStructureParser::AdoptParagraph(CXPLParagraph* paragraph)
{
    Lock();
    // True passes ownership to the parser, false leaves it with the caller.
    const bool reading = !m_finished;
    if (reading)
        m_adopted.push_back(paragraph);
    Unlock();
    return reading;
}
