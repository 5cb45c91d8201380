// The paragraph items that the stream and HTML block processors gather from
// their content callback before they hand them to the complex block
// processor as one list, with the copying of the complex processor's result
// into their own enumerators.
#pragma once

#include "reflow/BlockLayout.h"
#include "reflow/LayoutEnumeratorBase.h"

#include <cstdint>
#include <vector>

class CBlockRunList {
public:
    void Clear() { m_items.clear(); }
    void Append(const ContentItem& item) { m_items.push_back(item); }
    bool IsEmpty() const { return m_items.empty(); }
    const ContentItem* Data() const { return m_items.data(); }
    int32_t Count() const { return static_cast<int32_t>(m_items.size()); }
    const ContentItem& First() const { return m_items.front(); }

    // Removes the first count characters: text runs by their length, a ruby
    // or horizontal-in-vertical group whole (by the characters of its runs),
    // a combine-lines group in part (the characters placed are recorded as
    // consumed in its group data), any other item as one character. Returns
    // whether the last character removed was a line feed.
    bool DropCharacters(int64_t count);

    // The characters an item stands for.
    static int64_t CharacterCount(const ContentItem& item);

private:
    std::vector<ContentItem> m_items;
};

// Appends the complex processor's last result to a block enumerator: one
// item per glyph record, positions counted from firstPosition (an inserted
// hyphen stands for no character), moved by (dx, dy); one line per line
// record unless lines is false. Measuring adds empty items only.
template <class Enumerator>
void CopyComplexResult(IComplexBlockLayoutEnumerator* source, Enumerator* target,
                       int64_t firstPosition, double dx, double dy, bool measuring);

// Places a block object of width w and height h at top in a box W x H with
// its margins: unscaled when it fits; scaled to the width (from margin to
// margin, whatever its alignment) when the width limits it more; else scaled
// to the height left. Alignment 1 right, 2 centred, others left. Returns
// kVeskLayoutDone, or kVeskLayoutNoFit when no scale leaves it any size.
int32_t FitBlockObject(double w, double h, double W, double H, double top, const MPMargins& margins,
                       int32_t alignment, __MP_BOX* placed);
// The item and line of a placed block object (the line widened by the
// margins) appended to a block enumerator; the line only when lines is true.
template <class Enumerator>
void AddBlockObject(Enumerator* target, const ContentItem& record, const __MP_BOX& placed,
                    const MPMargins& margins, int32_t objectRotation, bool lines) {
    BlockItem item;
    item.position = record.position;
    item.kind = record.type;
    item.visible = 1;
    item.box = placed;
    item.objectRotation = objectRotation;
    target->AddItem(item);
    target->AddCharCount(1);
    if (!lines) return;
    BlockLine line;
    line.position = record.position;
    line.itemCount = 1;
    line.left = placed.X0 - margins.left;
    line.right = placed.X1 + margins.right;
    line.top = placed.Y0 - margins.top;
    line.bottom = placed.Y1 + margins.bottom;
    target->AddLine(line);
}

// Makes one BlockItem of a glyph record of the complex processor.
BlockItem BlockItemFromGlyph(const MPLayoutGlyph& glyph, int64_t position, double dx, double dy);
// Makes one BlockLine of a line record of the complex processor.
BlockLine BlockLineFromLine(const MPLayoutLine& line, int64_t firstPosition, double dx, double dy);

template <class Enumerator>
void CopyComplexResult(IComplexBlockLayoutEnumerator* source, Enumerator* target,
                       int64_t firstPosition, double dx, double dy, bool measuring) {
    if (!source) return;
    source->Reset();
    int64_t characters = 0;
    while (source->NextGlyph()) {
        MPLayoutGlyph glyph;
        source->GetGlyph(&glyph);
        if (measuring) {
            target->AddItem(BlockItem());
        } else {
            target->AddItem(BlockItemFromGlyph(glyph, firstPosition + characters, dx, dy));
        }
        if (!glyph.inserted) ++characters;
    }
    if (measuring) return;
    source->Reset();
    if (!source->NextLine()) return;
    do {
        MPLayoutLine line;
        source->GetLine(&line);
        target->AddLine(BlockLineFromLine(line, firstPosition, dx, dy));
    } while (source->NextLine());
}
