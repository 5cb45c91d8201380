// CContentGraStream, a page's graphics stream: the path records that the
// graphics-item pass of the content interpreter writes, kept in order in a
// singly linked list that owns its nodes.
#pragma once

#include "pdf/content/SLPathRecord.h"

#include <cstddef>

class CContentGraStream {
public:
    struct Node {
        SLPathRecord record;
        Node* next = nullptr;
    };

    CContentGraStream() = default;
    virtual ~CContentGraStream();
    CContentGraStream(const CContentGraStream&) = delete;
    CContentGraStream& operator=(const CContentGraStream&) = delete;

    // A copy of the record becomes the last node.
    void Append(const SLPathRecord& record);
    // Frees every node.
    void Clear();

    const Node* GetHead() const { return m_head; }
    const Node* GetTail() const { return m_tail; }
    size_t GetCount() const { return m_count; }

private:
    Node* m_head = nullptr;
    Node* m_tail = nullptr;
    size_t m_count = 0;
};

// Appends a copy of the record to the list (nothing without a list).
void SLPointListAppend(CContentGraStream* list, const SLPathRecord& record);
