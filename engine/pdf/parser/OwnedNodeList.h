// COwnedNodeList, the singly linked list with head and tail behind the
// record lists of a page's content: it owns its nodes (each with a next
// link) and frees them on Clear and destruction.
#pragma once

#include <cstddef>

template <typename Node>
class COwnedNodeList {
public:
    COwnedNodeList() = default;
    virtual ~COwnedNodeList() { Clear(); }
    COwnedNodeList(const COwnedNodeList&) = delete;
    COwnedNodeList& operator=(const COwnedNodeList&) = delete;

    // Frees every node.
    void Clear()
    {
        for (Node* node = m_head; node;) {
            Node* next = node->next;
            delete node;
            node = next;
        }
        m_head = m_tail = nullptr;
        m_count = 0;
    }

    const Node* GetHead() const { return m_head; }
    const Node* GetTail() const { return m_tail; }
    size_t GetCount() const { return m_count; }

protected:
    // Takes the new node as the last one.
    void Link(Node* node)
    {
        node->next = nullptr;
        if (m_tail)
            m_tail->next = node;
        else
            m_head = node;
        m_tail = node;
        ++m_count;
    }

private:
    Node* m_head = nullptr;
    Node* m_tail = nullptr;
    size_t m_count = 0;
};
