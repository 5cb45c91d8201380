// CContentTextStream, a page's text stream: the text runs that the
// text-stream pass of the content interpreter builds, each kept as a copy
// together with a copy of the clip nodes in force when it was shown, in a
// list that owns its nodes.
#pragma once

#include "pdf/content/SLClipRecord.h"
#include "pdf/content/SLTextRun.h"
#include "pdf/parser/OwnedNodeList.h"

#include <vector>

struct SLTextRunNode {
    SLTextRun run;
    // The clip nodes' points and types, in order (their links unused).
    std::vector<SLPointNode> positions;
    SLTextRunNode* next = nullptr;
};

class CContentTextStream : public COwnedNodeList<SLTextRunNode> {
public:
    using Node = SLTextRunNode;

    // Appends a copy of the run, its strings and glyph records, with copies
    // of the node chain that starts at positions (null for none).
    void Append(const SLTextRun& run, const SLPointNode* positions);
};
