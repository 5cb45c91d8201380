// CMKTXTPage: one laid-out page of a plain-text book: its text and the line
// and character records of the layout that placed it, copied out of the
// block processor's enumerator. The flow draws, searches and hit-tests the
// page from these records alone, so a page stays valid after the processor
// lays out other text.
//
// Character records are in layout order and in device pixels relative to
// the layout box; a line's first index (nStartPos) counts characters (code
// points) of the page text, its nFirstChar and nCharCount count records.
#pragma once

#include <cstdint>
#include <vector>

#include "core/Runtime.h"
#include "core/Value.h"
#include "reflow/BlockLayout.h"

class CMKTXTPage : public plat::Object {
public:
    CMKTXTPage();

    // Empties both lists, then copies every line and every character record
    // of the enumerator. Leaves the enumerator reset, not cleared.
    void initPage(ISimpleBlockLayoutEnumerator* enumerator);

    // Copies record `index`: false for an index outside the list.
    bool getLineInfoAtIndex(__MP_LINEINFO* line, int64_t index) const;
    bool getCharInfoAtIndex(__MP_CHARINFO* info, int64_t index) const;
    int64_t getLineCount() const { return static_cast<int64_t>(lineInfoVec.size()); }
    int64_t getCharCount() const { return static_cast<int64_t>(charInfoVec.size()); }

    // Whether a line may break before the character: blanks, wide (East
    // Asian) characters and spaces, which is where a selection's end snaps.
    static bool isBreakPosition(const __MP_CHARINFO& info);

    plat::Str pageContent;
    // UTF-16 units at the start of pageContent that are the notice of a book
    // mostly undecodable (with its line break), not text of the book.
    size_t noticeUnits = 0;
    std::vector<__MP_CHARINFO> charInfoVec;
    std::vector<__MP_LINEINFO> lineInfoVec;
    int32_t nPosInFile = 0;
    int32_t nCharCount = 0;
    int32_t nPageIndex = 0;
    __MP_BOX docBox = {0, 0, 0, 0};
    double dFontSize = 0;
};
