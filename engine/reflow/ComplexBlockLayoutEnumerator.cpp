/*
 * Copies the current glyph record into one the caller supplies, field by field; without a current
 * record the caller's stays untouched.
 */
#include "reflow/ComplexBlockLayoutEnumerator.h"

void CComplexBlockLayoutEnumerator::GetItem(void* item) {
    const MPLayoutGlyph* current = Current();
    MPLayoutGlyph* out = static_cast<MPLayoutGlyph*>(item);
    if (!current || !out || out == current) return;
    out->character = current->character;
    out->visible = current->visible;
    out->inserted = current->inserted;
    out->elementType = current->elementType;
    out->elementIndex = current->elementIndex;
    out->quarterTurns = current->quarterTurns;
    out->sideways = current->sideways;
    out->box = current->box;
    // For other element types these four fields keep whatever the caller's record held before.
    if (current->elementType == 0) {
        out->x = current->x;
        out->y = current->y;
        out->glyphIndex = current->glyphIndex;
        out->scale = current->scale;
    }
}
