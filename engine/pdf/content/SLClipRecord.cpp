/*
 * Keeps a singly linked chain of point nodes that the record owns, with save marks that are
 * pointers into the chain itself. AppendCopy extends the tail, while Intersect and PopMark cut the
 * chain back through DeleteAfter, which keeps head and tail in step. Marks stay valid because,
 * before destruction, no cut falls ahead of the last mark.
 */
#include "pdf/content/SLClipRecord.h"

#include <cstring>

SLClipRecord::~SLClipRecord()
{
    DeleteAfter(nullptr);
}

int32_t SLClipRecord::Release()
{
    const int32_t count = --m_refCount;
    if (count <= 0)
        delete this;
    return count;
}

void SLClipRecord::AppendCopy(const SLPointNode* chain)
{
    for (const SLPointNode* node = chain; node; node = node->next) {
        auto* copy = new SLPointNode;
        std::memcpy(copy->points, node->points, sizeof copy->points);
        copy->type = node->type;
        if (m_tail)
            m_tail->next = copy;
        else
            m_head = copy;
        m_tail = copy;
    }
}

void SLClipRecord::Intersect(const SLPointNode* chain)
{
    // The level's nodes are overwritten where the chain has as many, so a
    // run of clips reuses them.
    SLPointNode* mark = m_marks.empty() ? nullptr : m_marks.back();
    // last trails node by one and ends as the last node to keep: for a level of 3 nodes and a
    // chain of 2, the third node is deleted.
    SLPointNode* last = mark;
    SLPointNode* node = mark ? mark->next : m_head;
    for (; node && chain; last = node, node = node->next, chain = chain->next) {
        std::memcpy(node->points, chain->points, sizeof node->points);
        node->type = chain->type;
    }
    DeleteAfter(last);
    AppendCopy(chain);
}

void SLClipRecord::PushMark()
{
    m_marks.push_back(m_tail);
}

void SLClipRecord::PopMark()
{
    if (m_marks.empty())
        return;
    SLPointNode* mark = m_marks.back();
    m_marks.pop_back();
    DeleteAfter(mark);
}

void SLClipRecord::DeleteAfter(SLPointNode* node)
{
    SLPointNode* doomed = node ? node->next : m_head;
    while (doomed) {
        SLPointNode* next = doomed->next;
        delete doomed;
        doomed = next;
    }
    if (node)
        node->next = nullptr;
    else
        m_head = nullptr;
    m_tail = node;
}
