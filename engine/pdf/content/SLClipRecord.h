// SLClipRecord, the clip record that a graphics state shares with the
// states saved from it: the chain of point nodes that the clipping paths
// applied so far ended with, one clip per save level, and a mark for every
// save, so that a restore drops the nodes added since its save.
//
// The reference count is a plain integer: records are used only under the
// render lock, like the states that hold them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Up to three device-space points and a type; the interpreter ends a path
// clipped or filled by the non-zero rule with type 7 and by the even-odd
// rule with type 8 (their points stay 0).
struct SLPointNode {
    enum : int32_t { kEndWinding = 7, kEndEvenOdd = 8 };

    double points[6] = {0, 0, 0, 0, 0, 0};
    int32_t type = 0;
    SLPointNode* next = nullptr;
};

class SLClipRecord {
public:
    // Empty, with reference count 0: the creator takes the first reference.
    SLClipRecord() = default;
    ~SLClipRecord();
    SLClipRecord(const SLClipRecord&) = delete;
    SLClipRecord& operator=(const SLClipRecord&) = delete;

    int32_t AddRef() { return ++m_refCount; }
    // Deletes the record when the count reaches 0; answers the new count.
    int32_t Release();
    int32_t GetRefCount() const { return m_refCount; }

    // Links copies of the chain's nodes (points and type) at the tail.
    void AppendCopy(const SLPointNode* chain);
    // A clip applied at the current save level: the level keeps one clip,
    // the intersection of those applied at it, so copies of the chain
    // replace the nodes added since the last mark (or all of them with no
    // mark). A content that clips a million times within one level keeps
    // one chain, not a million.
    void Intersect(const SLPointNode* chain);
    // A save: marks the current tail (null for an empty chain).
    void PushMark();
    // A restore: deletes every node after the last mark, makes the marked
    // node the tail and drops the mark; nothing without a mark.
    void PopMark();

    const SLPointNode* GetHead() const { return m_head; }
    const SLPointNode* GetTail() const { return m_tail; }
    size_t GetMarkCount() const { return m_marks.size(); }

private:
    void DeleteAfter(SLPointNode* node);

    std::vector<SLPointNode*> m_marks;
    SLPointNode* m_head = nullptr;
    SLPointNode* m_tail = nullptr;
    int32_t m_refCount = 0;
};
