// The result of the complex block processor's paragraph layout: one
// MPLayoutGlyph per placed character or group sub-glyph, one MPLayoutLine per
// line, the character count and the transform from line coordinates to the
// frame. The processor clears and refills it on every paragraph call; the
// stream and HTML processors walk it to build their own results. The glyph
// records are packed (LayoutItemStore.h): a paragraph laid out whole keeps
// one per character.
#pragma once

#include "reflow/LayoutEnumeratorBase.h"

struct ComplexEnumeratorTraits {
    static bool Inserted(const MPLayoutGlyph& glyph) { return glyph.inserted != 0; }
    static int32_t FirstChar(const MPLayoutLine& line) { return line.firstChar; }
    // The glyph counts of the lines before it.
    static size_t FirstItem(const std::vector<MPLayoutLine>& lines, size_t index) {
        int64_t sum = 0;
        for (size_t i = 0; i < index; ++i) sum += lines[i].glyphCount;
        return static_cast<size_t>(std::max<int64_t>(sum, 0));
    }
    static constexpr bool kNeverStepToFirstLine = false;
};

class CComplexBlockLayoutEnumerator final
    : public TCharLayoutEnumerator<IComplexBlockLayoutEnumerator, MPLayoutGlyph, MPLayoutLine,
                                   ComplexEnumeratorTraits,
                                   TPackedItemStore<ComplexGlyphPacking>> {
public:
    using IComplexBlockLayoutEnumerator::GetItem;
    // Character, visibility, inserted flag, element type and index, turns,
    // sideways flag and box always; origin, glyph index and scale only for
    // text (element type 0). Copying onto the current record copies nothing.
    void GetItem(void* item) override;

    void AddGlyph(const MPLayoutGlyph& glyph) { AddItem(glyph); }
    int32_t GetGlyphRecordCount() const { return GetItemCount(); }
};
