/*
 * Builds each text-run node with its clip points in a vector, so the node does not depend on the
 * caller's chain afterwards.
 */
#include "pdf/parser/ContentTextStream.h"

#include <cstring>

void CContentTextStream::Append(const SLTextRun& run, const SLPointNode* positions)
{
    auto* node = new Node{run, {}, nullptr};
    for (const SLPointNode* position = positions; position; position = position->next) {
        SLPointNode copy;
        std::memcpy(copy.points, position->points, sizeof copy.points);
        copy.type = position->type;
        node->positions.push_back(copy);
    }
    Link(node);
}
