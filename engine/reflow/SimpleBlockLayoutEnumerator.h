// The result of the simple block processor: one __MP_CHARINFO per laid-out
// character and one __MP_LINEINFO per line. The processor appends to it over
// several layouts; its callers Clear it once they have read it.
#pragma once

#include "reflow/LayoutEnumeratorBase.h"

struct SimpleEnumeratorTraits {
    static bool Inserted(const __MP_CHARINFO& item) { return item.bHyphen; }
    static int32_t FirstChar(const __MP_LINEINFO& line) { return line.nStartPos; }
    static size_t FirstItem(const std::vector<__MP_LINEINFO>& lines, size_t index) {
        return static_cast<size_t>(std::max(lines[index].nFirstChar, 0));
    }
    // Line 0 is reached by the first step of a walk only.
    static constexpr bool kNeverStepToFirstLine = true;
};

class CSimpleBlockLayoutEnumerator final
    : public TCharLayoutEnumerator<ISimpleBlockLayoutEnumerator, __MP_CHARINFO, __MP_LINEINFO,
                                   SimpleEnumeratorTraits> {
public:
    using ISimpleBlockLayoutEnumerator::GetItem;
    void GetItem(void* item) override;

    // Adds characters to the last line's count; nothing when there is no line.
    void AddCharsToLastLine(int32_t count);
};
