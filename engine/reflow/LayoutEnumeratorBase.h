// The shared body of the layout enumerators: the item and line lists that a
// processor fills, the cursor and position that a caller walks with, the
// character count and the transform. Two families build on it:
//  - TCharLayoutEnumerator (simple and complex enumerators): the position is
//    a character index; inserted hyphens do not advance it, and lines are
//    found by their first character;
//  - TBlockLayoutEnumerator (stream and HTML enumerators): the position is an
//    item index, and lines are found by running sums of their item counts.
// The items are kept by a store (LayoutItemStore.h): as they are, or packed
// with what a run of them shares kept once.
#pragma once

#include "reflow/BlockLayout.h"
#include "reflow/LayoutItemStore.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

template <class Interface, class Item, class Line, class Store>
class TLayoutEnumerator : public Interface {
public:
    void Reset() override {
        m_atStart = true;
        m_cursor = 0;
        m_position = 0;
    }
    // The cursor and the at-start flag stay: a Reset comes before the next walk.
    void Clear() override {
        m_items.Clear();
        m_lines.clear();
        // The lines of a long paragraph are not kept for the short ones after it.
        if (m_lines.capacity() > kKeptLines) std::vector<Line>().swap(m_lines);
        m_charCount = 0;
    }
    void GetTransform(MPLayoutTransform* transform) override {
        if (transform) *transform = m_transform;
    }
    int32_t GetCharCount() override { return m_charCount; }

    // For the processors.
    void AddItem(const Item& item) { m_items.Append(item); }
    void AddLine(const Line& line) { m_lines.push_back(line); }
    void SetTransform(const MPLayoutTransform& transform) { m_transform = transform; }
    void SetCharCount(int32_t count) { m_charCount = count; }
    void AddCharCount(int32_t count) { m_charCount += count; }
    int32_t GetItemCount() const { return static_cast<int32_t>(m_items.Size()); }

protected:
    // Clear keeps room for this many lines (a page's worth).
    static constexpr size_t kKeptLines = 256;

    ~TLayoutEnumerator() = default;

    // The first step of a walk after Reset stays on the first item: 1, or 0
    // when there is no item. Returns false when the walk has begun already.
    bool FirstStep(int32_t* result) {
        if (!m_atStart) return false;
        *result = m_items.Empty() ? 0 : 1;
        if (*result) m_atStart = false;
        return true;
    }
    // The current item, null at the end. A packed store rebuilds it into a
    // buffer that the next call overwrites.
    const Item* Current() const {
        return m_cursor < m_items.Size() ? m_items.Find(m_cursor, &m_currentItem) : nullptr;
    }
    void MoveCursorTo(size_t index) { m_cursor = std::min(index, m_items.Size()); }

    Store m_items;
    mutable Item m_currentItem;
    std::vector<Line> m_lines;
    size_t m_cursor = 0;
    bool m_atStart = true;
    int32_t m_position = -1;
    int32_t m_charCount = 0;
    MPLayoutTransform m_transform;
};

// Traits of a character-position enumerator:
//   static bool Inserted(const Item&)       the item stands for no character
//   static int32_t FirstChar(const Line&)   characters before the line
//   static size_t FirstItem(lines, index)   the line's first item
//   static constexpr bool kNeverStepToFirstLine
template <class Interface, class Item, class Line, class Traits,
          class Store = TVectorItemStore<Item>>
class TCharLayoutEnumerator : public TLayoutEnumerator<Interface, Item, Line, Store> {
public:
    int32_t NextItem() override {
        int32_t result;
        if (this->FirstStep(&result)) return result;
        if (this->m_cursor >= this->m_items.Size()) return 0;
        ++this->m_cursor;
        const Item* item = this->Current();
        if (!item) return 0;
        if (!Traits::Inserted(*item)) ++this->m_position;
        return 1;
    }

    int32_t NextLine() override {
        int32_t result;
        if (this->FirstStep(&result)) return result;
        size_t line = FirstLineAfter(this->m_position);
        if (line >= this->m_lines.size()) return 0;
        if (Traits::kNeverStepToFirstLine && line == 0) return 0;
        this->MoveCursorTo(Traits::FirstItem(this->m_lines, line));
        this->m_position = Traits::FirstChar(this->m_lines[line]);
        return 1;
    }

    void GetLine(Line* out) override {
        if (!out) return;
        size_t after = FirstLineAfter(this->m_position);
        if (after == 0) return;  // no lines, or the position lies before the first
        *out = this->m_lines[after - 1];
    }

protected:
    ~TCharLayoutEnumerator() = default;

private:
    // The first line whose first character lies after the position.
    size_t FirstLineAfter(int32_t position) const {
        auto it = std::upper_bound(
            this->m_lines.begin(), this->m_lines.end(), position,
            [](int32_t value, const Line& line) { return value < Traits::FirstChar(line); });
        return static_cast<size_t>(it - this->m_lines.begin());
    }
};

// The stream and HTML enumerators. Their items are packed: a paragraph laid
// out whole (an EPUB chapter's run in a column without a bottom) keeps one
// item per character.
template <class Interface>
class TBlockLayoutEnumerator
    : public TLayoutEnumerator<Interface, BlockItem, BlockLine,
                               TPackedItemStore<BlockItemPacking>> {
    using Base =
        TLayoutEnumerator<Interface, BlockItem, BlockLine, TPackedItemStore<BlockItemPacking>>;

public:
    using Interface::GetItem;

    void Clear() override {
        Base::Clear();
        m_lineEnds.clear();
        if (m_lineEnds.capacity() > Base::kKeptLines) std::vector<int64_t>().swap(m_lineEnds);
        m_lineEndsRise = true;
    }

    int32_t NextItem() override {
        int32_t result;
        if (this->FirstStep(&result)) return result;
        if (this->m_cursor >= this->m_items.Size()) return 0;
        ++this->m_cursor;
        ++this->m_position;
        return this->m_cursor < this->m_items.Size() ? 1 : 0;
    }

    // Position, kind, visibility, box and the rotation codes always; the
    // glyph fields only for a glyph (kind 0), so that a caller's record keeps
    // what it holds there for an object.
    void GetItem(void* item) override {
        const BlockItem* current = this->Current();
        BlockItem* out = static_cast<BlockItem*>(item);
        if (!current || !out) return;
        out->position = current->position;
        out->kind = current->kind;
        out->visible = current->visible;
        out->box = current->box;
        out->objectRotation = current->objectRotation;
        out->glyphRotation = current->glyphRotation;
        if (current->kind == 0) {
            out->character = current->character;
            out->x = current->x;
            out->y = current->y;
            out->glyphIndex = current->glyphIndex;
            out->horizontalScale = current->horizontalScale;
        }
    }

    int32_t GetLineCount() override { return static_cast<int32_t>(this->m_lines.size()); }

    // For the processors: the count of lines laid beside the float whose
    // line this is.
    void SetFollowingLines(size_t line, int32_t count) {
        if (line < this->m_lines.size()) this->m_lines[line].followingLines = count;
    }

    // Moves to the line after the one whose items reach past the position,
    // by running sums of the lines' item counts; 0 when that line is the last.
    int32_t NextLine() override {
        int32_t result;
        if (this->FirstStep(&result)) return result;
        const size_t line = FirstLineEndingAfter(this->m_position);
        if (line + 1 >= this->m_lines.size()) return 0;
        const int64_t sum = m_lineEnds[line];
        this->MoveCursorTo(this->m_cursor + static_cast<size_t>(sum - this->m_position));
        this->m_position = static_cast<int32_t>(sum);
        return 1;
    }

    // The line whose items hold the position; nothing when none does.
    void GetLine(BlockLine* out) override {
        if (!out) return;
        const int64_t position = this->m_position;
        UpdateLineEnds();
        if (m_lineEndsRise) {
            const size_t line = FirstLineEndingAfter(position);
            if (line < this->m_lines.size() && LineStart(line) <= position) {
                *out = this->m_lines[line];
            }
            return;
        }
        for (size_t line = 0; line < this->m_lines.size(); ++line) {
            if (position >= LineStart(line) && position < m_lineEnds[line]) {
                *out = this->m_lines[line];
                return;
            }
        }
    }

protected:
    ~TBlockLayoutEnumerator() = default;

private:
    // Brings the running sums up to the lines added since the last walk
    // step. Lines are only ever appended, and their counts never change.
    void UpdateLineEnds() {
        for (size_t line = m_lineEnds.size(); line < this->m_lines.size(); ++line) {
            const int64_t count = this->m_lines[line].itemCount;
            if (count < 0) m_lineEndsRise = false;
            m_lineEnds.push_back(LineStart(line) + count);
        }
    }
    int64_t LineStart(size_t line) const { return line == 0 ? 0 : m_lineEnds[line - 1]; }
    // The first line whose running sum exceeds the position: a binary
    // search while no count is negative (the sums then never fall).
    size_t FirstLineEndingAfter(int64_t position) {
        UpdateLineEnds();
        if (m_lineEndsRise) {
            return static_cast<size_t>(
                std::upper_bound(m_lineEnds.begin(), m_lineEnds.end(), position) -
                m_lineEnds.begin());
        }
        size_t line = 0;
        while (line < m_lineEnds.size() && m_lineEnds[line] <= position) ++line;
        return line;
    }

    // The item count of lines 0 to k, for each line k.
    std::vector<int64_t> m_lineEnds;
    bool m_lineEndsRise = true;
};
