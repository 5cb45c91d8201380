/*
 * Measures and trims a list of content items in characters, and converts laid-out glyphs, lines
 * and objects into the caller's coordinates. CharacterCount and DropCharacters rest on the same
 * two counting helpers, so trimming follows the measure used for counting. The converters share no
 * state: the caller supplies the offsets and first position, and FitBlockObject writes its box
 * through a pointer.
 */
#include "reflow/BlockRunList.h"

#include <cwchar>

namespace {

// A negative length marks zero-terminated text, which is measured here; a run that is not text
// counts as one character. Text "abc" with length -1 plus one other run gives 4.
int64_t RunCharacters(const MPLayoutRun* runs, int32_t count) {
    int64_t total = 0;
    for (int32_t i = 0; runs && i < count; ++i) {
        const MPLayoutRun& run = runs[i];
        if (run.kind == kElementText) {
            total += run.length >= 0 ? run.length
                                     : (run.text ? static_cast<int64_t>(std::wcslen(run.text)) : 0);
        } else {
            ++total;
        }
    }
    return total;
}

int64_t TextLength(const ContentItem& item) {
    if (!item.text) return 0;
    return item.length >= 0 ? item.length : static_cast<int64_t>(std::wcslen(item.text));
}

}  // namespace

int64_t CBlockRunList::CharacterCount(const ContentItem& item) {
    switch (item.type) {
    case kContentText:
        return TextLength(item);
    case kContentRuby:
        return item.group ? RunCharacters(item.group->baseRuns, item.group->baseCount) +
                                RunCharacters(item.group->annotationRuns,
                                              item.group->annotationCount)
                          : 1;
    case kContentHorizontalInVertical:
    case kContentCombineLines:
        return item.group ? RunCharacters(item.group->runs, item.group->runCount) : 1;
    default:
        return 1;
    }
}

// Returns whether the last character dropped was a line feed in a text item. With "ab\n" and "cd",
// dropping 3 removes the first item and returns true; dropping 4 also shortens the second to "d"
// and returns false.
bool CBlockRunList::DropCharacters(int64_t count) {
    bool lineFeed = false;
    size_t removed = 0;
    while (count > 0 && removed < m_items.size()) {
        ContentItem& item = m_items[removed];
        if (item.type == kContentText) {
            const int64_t length = TextLength(item);
            if (count < length) {
                item.text += count;
                item.position += count;
                if (item.length >= 0) item.length -= static_cast<int32_t>(count);
                // The pointer has already moved, so index -1 is the last dropped character; count
                // is at least 1 here, which keeps it inside the text.
                lineFeed = item.text[-1] == L'\n';
                count = 0;
                break;
            }
            lineFeed = length > 0 && item.text[length - 1] == L'\n';
            ++removed;
            count -= length;
            continue;
        }
        if (item.type == kContentCombineLines && item.group) {
            const int64_t total = RunCharacters(item.group->runs, item.group->runCount);
            // Combined lines can be cut part way, and consumed remembers what earlier calls
            // dropped. With 10 characters and 4 consumed, dropping 3 sets consumed to 7.
            const int64_t left = total - item.group->consumed;
            if (count < left) {
                item.group->consumed += static_cast<int32_t>(count);
                item.position += count;
                count = 0;
                lineFeed = false;
                break;
            }
            ++removed;
            count -= left;
            lineFeed = false;
            continue;
        }
        const int64_t characters = CharacterCount(item);
        lineFeed = false;
        ++removed;
        // These items cannot be split: dropping 2 from a ruby of 5 characters removes it whole,
        // and the negative count ends the loop.
        count -= characters;
    }
    m_items.erase(m_items.begin(), m_items.begin() + static_cast<std::ptrdiff_t>(removed));
    return lineFeed;
}

BlockItem BlockItemFromGlyph(const MPLayoutGlyph& glyph, int64_t position, double dx, double dy) {
    BlockItem item;
    item.position = position;
    item.kind = glyph.elementType == kElementText || glyph.elementType == kElementLineBreak
                    ? 0
                    : glyph.elementType;
    item.visible = glyph.visible;
    item.character = glyph.character;
    item.x = glyph.x + dx;
    item.y = glyph.y + dy;
    item.glyphIndex = glyph.glyphIndex;
    item.horizontalScale = glyph.scale;
    item.box = {glyph.box.X0 + dx, glyph.box.Y0 + dy, glyph.box.X1 + dx, glyph.box.Y1 + dy};
    item.objectRotation = glyph.quarterTurns;
    item.glyphRotation = glyph.sideways;
    return item;
}

BlockLine BlockLineFromLine(const MPLayoutLine& line, int64_t firstPosition, double dx, double dy) {
    BlockLine out;
    out.position = firstPosition + line.firstChar;
    out.itemCount = line.glyphCount;
    out.left = line.start + dx;
    out.right = line.end + dx;
    // Here y grows downward, so a baseline at 100 with ascent 12 and descent -4 gives top 88 and
    // bottom 104 when dy is 0.
    out.top = dy + line.baseline - line.ascent;
    out.bottom = dy + line.baseline - line.descent;
    return out;
}

int32_t FitBlockObject(double w, double h, double W, double H, double top, const MPMargins& m,
                       int32_t alignment, __MP_BOX* placed) {
    const double sx = w > W - m.left - m.right ? (W - m.left - m.right) / w : 1;
    const double sy = h > H - top - m.bottom ? (H - top - m.bottom) / h : 1;
    // The negated tests also refuse NaN; placed is left untouched.
    if (!(sx > 0) || !(sy > 0)) return kVeskLayoutNoFit;
    double width = w;
    if (sx >= 1 && sy >= 1) {
        placed->Y0 = top;
        placed->Y1 = top + h;
    } else if (sx <= sy) {
        *placed = {m.left, top, W - m.right, top + sx * h};
        // The object fills the width between the margins, so alignment has nothing left to decide.
        return kVeskLayoutDone;
    } else {
        // A 100 by 200 object with 100 of height free is halved to a width of 50; with W 120 and
        // side margins of 10, alignment 2 puts X0 at 35.
        width = sy * w;
        placed->Y0 = top;
        placed->Y1 = H - m.bottom;
    }
    if (alignment == 1) placed->X0 = W - m.right - width;
    else if (alignment == 2) placed->X0 = m.left + (W - width - m.left - m.right) / 2;
    else placed->X0 = m.left;
    placed->X1 = placed->X0 + width;
    return kVeskLayoutDone;
}
