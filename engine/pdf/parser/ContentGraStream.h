// CContentGraStream, a page's graphics stream: the path records that the
// graphics-item pass of the content interpreter writes, kept in order as
// copies in a list that owns its nodes.
#pragma once

#include "pdf/content/SLPathRecord.h"
#include "pdf/parser/OwnedNodeList.h"

struct SLPathRecordNode {
    SLPathRecord record;
    SLPathRecordNode* next = nullptr;
};

class CContentGraStream : public COwnedNodeList<SLPathRecordNode> {
public:
    using Node = SLPathRecordNode;

    // A copy of the record becomes the last node.
    void Append(const SLPathRecord& record) { Link(new Node{record, nullptr}); }
};

// Appends a copy of the record to the list (nothing without a list).
void SLPointListAppend(CContentGraStream* list, const SLPathRecord& record);
