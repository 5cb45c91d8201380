/*
 * Copies out the current character, leaving the caller's item untouched without one, and extends
 * the last line.
 */
#include "reflow/SimpleBlockLayoutEnumerator.h"

void CSimpleBlockLayoutEnumerator::GetItem(void* item) {
    const __MP_CHARINFO* current = Current();
    if (current && item) *static_cast<__MP_CHARINFO*>(item) = *current;
}

void CSimpleBlockLayoutEnumerator::AddCharsToLastLine(int32_t count) {
    if (!m_lines.empty()) m_lines.back().nCharCount += count;
}
