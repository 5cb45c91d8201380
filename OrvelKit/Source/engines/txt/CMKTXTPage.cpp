// A laid-out plain-text page: copies of the layout's records.
#include "engines/txt/CMKTXTPage.h"

CMKTXTPage::CMKTXTPage() = default;

void CMKTXTPage::initPage(ISimpleBlockLayoutEnumerator* enumerator) {
    lineInfoVec.clear();
    charInfoVec.clear();
    if (!enumerator) return;
    enumerator->Reset();
    while (enumerator->NextLine()) {
        __MP_LINEINFO line = {};
        // 0 is a valid position and record index, so both fields start at -1, and a line GetLine
        // leaves unset cannot pass for one that starts the page.
        line.nStartPos = -1;
        line.nFirstChar = -1;
        enumerator->GetLine(&line);
        lineInfoVec.push_back(line);
    }
    // The second walk starts from the top again, whatever place the line walk left behind.
    enumerator->Reset();
    while (enumerator->NextItem()) {
        __MP_CHARINFO info = {};
        enumerator->GetItem(&info);
        charInfoVec.push_back(info);
    }
    enumerator->Reset();
}

bool CMKTXTPage::getLineInfoAtIndex(__MP_LINEINFO* line, int64_t index) const {
    if (!line || index < 0 || index >= getLineCount()) return false;
    *line = lineInfoVec[static_cast<size_t>(index)];
    return true;
}

bool CMKTXTPage::getCharInfoAtIndex(__MP_CHARINFO* info, int64_t index) const {
    if (!info || index < 0 || index >= getCharCount()) return false;
    *info = charInfoVec[static_cast<size_t>(index)];
    return true;
}

bool CMKTXTPage::isBreakPosition(const __MP_CHARINFO& info) {
    // A visible, narrow 'a' gives false; a space, a wide character or an invisible record gives
    // true.
    return !info.bVisible || info.nWide != 0 || info.nChar == ' ';
}
