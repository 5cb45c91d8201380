// The shared body of the layout enumerators: the item and line lists that a
// processor fills, the cursor and position that a caller walks with, the
// character count and the transform. Two families build on it:
//  - TCharLayoutEnumerator (simple and complex enumerators): the position is
//    a character index; inserted hyphens do not advance it, and lines are
//    found by their first character;
//  - TBlockLayoutEnumerator (stream and HTML enumerators): the position is an
//    item index, and lines are found by running sums of their item counts.
#pragma once

#include "reflow/BlockLayout.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

template <class Interface, class Item, class Line>
class TLayoutEnumerator : public Interface {
public:
    void Reset() override {
        m_atStart = true;
        m_cursor = 0;
        m_position = 0;
    }
    // The cursor and the at-start flag stay: a Reset comes before the next walk.
    void Clear() override {
        m_items.clear();
        m_lines.clear();
        m_charCount = 0;
    }
    void GetTransform(MPLayoutTransform* transform) override {
        if (transform) *transform = m_transform;
    }
    int32_t GetCharCount() override { return m_charCount; }

    // For the processors.
    void AddItem(const Item& item) { m_items.push_back(item); }
    void AddLine(const Line& line) { m_lines.push_back(line); }
    void SetTransform(const MPLayoutTransform& transform) { m_transform = transform; }
    void SetCharCount(int32_t count) { m_charCount = count; }
    void AddCharCount(int32_t count) { m_charCount += count; }
    int32_t GetItemCount() const { return static_cast<int32_t>(m_items.size()); }

protected:
    ~TLayoutEnumerator() = default;

    // The first step of a walk after Reset stays on the first item: 1, or 0
    // when there is no item. Returns false when the walk has begun already.
    bool FirstStep(int32_t* result) {
        if (!m_atStart) return false;
        *result = m_items.empty() ? 0 : 1;
        if (*result) m_atStart = false;
        return true;
    }
    const Item* Current() const { return m_cursor < m_items.size() ? &m_items[m_cursor] : nullptr; }
    void MoveCursorTo(size_t index) { m_cursor = std::min(index, m_items.size()); }

    std::vector<Item> m_items;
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
template <class Interface, class Item, class Line, class Traits>
class TCharLayoutEnumerator : public TLayoutEnumerator<Interface, Item, Line> {
    using Base = TLayoutEnumerator<Interface, Item, Line>;

public:
    int32_t NextItem() override {
        int32_t result;
        if (this->FirstStep(&result)) return result;
        if (this->m_cursor >= this->m_items.size()) return 0;
        ++this->m_cursor;
        if (this->m_cursor >= this->m_items.size()) return 0;
        if (!Traits::Inserted(this->m_items[this->m_cursor])) ++this->m_position;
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

// The stream and HTML enumerators.
template <class Interface>
class TBlockLayoutEnumerator : public TLayoutEnumerator<Interface, BlockItem, BlockLine> {
public:
    using Interface::GetItem;

    int32_t NextItem() override {
        int32_t result;
        if (this->FirstStep(&result)) return result;
        if (this->m_cursor >= this->m_items.size()) return 0;
        ++this->m_cursor;
        ++this->m_position;
        return this->m_cursor < this->m_items.size() ? 1 : 0;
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

    int32_t NextLine() override {
        int32_t result;
        if (this->FirstStep(&result)) return result;
        int64_t sum = 0;
        for (size_t i = 0; i < this->m_lines.size(); ++i) {
            sum += this->m_lines[i].itemCount;
            if (sum > this->m_position) {
                if (i + 1 == this->m_lines.size()) return 0;
                this->MoveCursorTo(this->m_cursor + static_cast<size_t>(sum - this->m_position));
                this->m_position = static_cast<int32_t>(sum);
                return 1;
            }
        }
        return 0;
    }

    void GetLine(BlockLine* out) override {
        if (!out) return;
        int64_t first = 0;
        for (const BlockLine& line : this->m_lines) {
            if (this->m_position >= first && this->m_position < first + line.itemCount) {
                *out = line;
                return;
            }
            first += line.itemCount;
        }
    }

protected:
    ~TBlockLayoutEnumerator() = default;
};
