#include "pdf/parser/ContentGraStream.h"

CContentGraStream::~CContentGraStream()
{
    Clear();
}

void CContentGraStream::Append(const SLPathRecord& record)
{
    Node* node = new Node{record, nullptr};
    if (m_tail)
        m_tail->next = node;
    else
        m_head = node;
    m_tail = node;
    ++m_count;
}

void CContentGraStream::Clear()
{
    for (Node* node = m_head; node;) {
        Node* next = node->next;
        delete node;
        node = next;
    }
    m_head = m_tail = nullptr;
    m_count = 0;
}

void SLPointListAppend(CContentGraStream* list, const SLPathRecord& record)
{
    if (list)
        list->Append(record);
}
