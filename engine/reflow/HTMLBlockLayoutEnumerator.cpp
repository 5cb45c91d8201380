/*
 * Answers questions about a stored layout: where its last line ends, which kind of item the cursor
 * is on, and how an object is turned.
 */
#include "reflow/HTMLBlockLayoutEnumerator.h"

double CHTMLBlockLayoutEnumerator::GetContentBottom() {
    return m_lines.empty() ? 0 : m_lines.back().bottom;
}

int32_t CHTMLBlockLayoutEnumerator::GetKindOfCurrent() {
    return m_cursor < m_items.Size() ? m_items.SharedOf(m_cursor).kind : -1;
}

void CHTMLBlockLayoutEnumerator::GetRotationTransform(int32_t code, MPLayoutTransform* transform) {
    if (!transform) return;
    // Adding 360 keeps the remainder from going negative: code 1 at orientation 180 gives 270.
    int32_t angle = (code >= 0 && code <= 3) ? (code * 90 + 360 - m_orientation) % 360
                                             : (360 - m_orientation) % 360;
    MPLayoutTransform result;
    switch (angle) {
    case 90: result = {0, 1, -1, 0, 0, 0}; break;
    case 180: result = {-1, 0, 0, -1, 0, 0}; break;
    case 270: result = {0, -1, 1, 0, 0, 0}; break;
    default: break;
    }
    *transform = result;
}
