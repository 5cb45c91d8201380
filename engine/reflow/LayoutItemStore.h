// How the layout enumerators keep their item records. A laid-out paragraph
// has one item per character, but most of an item's fields are the same for
// every character of a run (one element on one line): the baseline, the top
// and bottom of the cell, the element, the kind, the scale and the turns.
// The packed store keeps per item only what changes from one character to
// the next (the character, its flags, its origin and the end of its cell
// along the line: 24 bytes) and the rest once per run of items that share
// it, and rebuilds the whole record when it is read. The start of the cell
// is the origin in horizontal text; where it is not (upright glyphs in
// vertical text, compressed punctuation), the run keeps it apart, 8 bytes
// per item. The records read back are the records appended, bit for bit.
//
// Both lists grow block by block, so that filling them never copies what
// they hold and never sets aside more than one block beyond it; emptying
// them keeps the first 128 KiB of blocks for the next fill (a paragraph of
// some thousand characters) and frees the rest.
#pragma once

#include "reflow/BlockLayout.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// A list of T that grows by blocks of kBlock entries.
template <class T, size_t kBlock>
class TBlockList {
public:
    void PushBack(const T& value) {
        if (m_size == m_blocks.size() * kBlock) {
            m_blocks.push_back(std::unique_ptr<T[]>(new T[kBlock]));
        }
        m_blocks[m_size / kBlock][m_size % kBlock] = value;
        ++m_size;
    }
    T& operator[](size_t index) { return m_blocks[index / kBlock][index % kBlock]; }
    const T& operator[](size_t index) const { return m_blocks[index / kBlock][index % kBlock]; }
    T& Back() { return (*this)[m_size - 1]; }
    size_t Size() const { return m_size; }
    bool Empty() const { return m_size == 0; }
    // Empties the list and frees the blocks beyond those it keeps.
    void Clear() {
        m_size = 0;
        if (m_blocks.size() > kKeptBlocks) m_blocks.resize(kKeptBlocks);
    }

private:
    static constexpr size_t kKeptBlocks =
        std::max<size_t>(1, (size_t{128} << 10) / (kBlock * sizeof(T)));

    std::vector<std::unique_ptr<T[]>> m_blocks;
    size_t m_size = 0;
};

// Items kept as they are, in one vector.
template <class Item>
class TVectorItemStore {
public:
    void Append(const Item& item) { m_items.push_back(item); }
    size_t Size() const { return m_items.size(); }
    bool Empty() const { return m_items.empty(); }
    // The item at index (< Size()); the buffer is not needed.
    const Item* Find(size_t index, Item*) const { return &m_items[index]; }
    void Clear() { m_items.clear(); }

private:
    std::vector<Item> m_items;
};

// What changes from one item to the next, but the start of its cell.
struct PackedItemCell {
    double x;
    double boxX1;
    int32_t character;
    uint8_t visible;
    uint8_t inserted;
};

// Equality of every bit, so that -0 and 0 (or two NaNs) are told apart.
inline bool SameDoubleBits(double a, double b) {
    return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b);
}

// A packing splits an item into its cell, the start of its cell and its
// shared part, tells whether an item's shared part continues a run at an
// offset from the run's first item (and may settle what the run's second
// item decides), and joins them into the item again:
//   using Item; struct Shared;
//   static void Split(const Item&, PackedItemCell*, double* boxX0, Shared*);
//   static bool Extend(Shared* run, size_t offset, const Shared& next);
//   static Item Join(const PackedItemCell&, double boxX0, const Shared& run,
//                    size_t offset);
template <class Packing>
class TPackedItemStore {
public:
    using Item = typename Packing::Item;
    using Shared = typename Packing::Shared;

    void Append(const Item& item) {
        PackedItemCell cell;
        double boxX0;
        Shared shared;
        Packing::Split(item, &cell, &boxX0, &shared);
        const bool ownStart = !SameDoubleBits(boxX0, cell.x);
        const size_t index = m_cells.Size();
        if (m_runs.Empty() || m_runs.Back().ownStarts != ownStart ||
            !Packing::Extend(&m_runs.Back().shared, index - m_runs.Back().first, shared)) {
            m_runs.PushBack(Run{shared, index, m_starts.Size(), ownStart});
        }
        if (ownStart) m_starts.PushBack(boxX0);
        m_cells.PushBack(cell);
    }
    size_t Size() const { return m_cells.Size(); }
    bool Empty() const { return m_cells.Empty(); }
    // The item at index (< Size()), rebuilt into the buffer.
    const Item* Find(size_t index, Item* buffer) const {
        const Run& run = m_runs[RunOf(index)];
        const size_t offset = index - run.first;
        const PackedItemCell& cell = m_cells[index];
        const double boxX0 = run.ownStarts ? m_starts[run.firstStart + offset] : cell.x;
        *buffer = Packing::Join(cell, boxX0, run.shared, offset);
        return buffer;
    }
    // The shared part of the item at index (< Size()), as Find gives it,
    // without rebuilding the item.
    const Shared& SharedOf(size_t index) const { return m_runs[RunOf(index)].shared; }
    void Clear() {
        m_cells.Clear();
        m_starts.Clear();
        m_runs.Clear();
        m_lastRun = 0;
    }

private:
    struct Run {
        Shared shared;
        size_t first;       // index of the run's first item
        size_t firstStart;  // with own starts: index of the first one's start
        bool ownStarts;     // the cells start elsewhere than at the origin
    };

    // The run that holds an item. Items are read in order mostly: the run
    // of the last lookup or the one after it is tried before a search.
    size_t RunOf(size_t index) const {
        const size_t count = m_runs.Size();
        size_t run = m_lastRun < count ? m_lastRun : 0;
        if (m_runs[run].first <= index) {
            if (run + 1 == count || index < m_runs[run + 1].first) return run;
            if (run + 2 == count || index < m_runs[run + 2].first) return m_lastRun = run + 1;
        }
        // The first run starts at item 0: the last run starting at or
        // before the index holds it.
        size_t low = 0;
        size_t high = count;
        while (high - low > 1) {
            const size_t middle = low + (high - low) / 2;
            if (m_runs[middle].first <= index) low = middle;
            else high = middle;
        }
        return m_lastRun = low;
    }

    TBlockList<PackedItemCell, 512> m_cells;
    TBlockList<double, 512> m_starts;  // the cell starts of the runs that own them
    TBlockList<Run, 128> m_runs;
    mutable size_t m_lastRun = 0;
};

// The complex processor's glyph records: the baseline, the cell's top and
// bottom, the element, the glyph index, the scale and the turns are shared.
struct ComplexGlyphPacking {
    using Item = MPLayoutGlyph;
    struct Shared {
        double y;
        double scale;
        double boxY0;
        double boxY1;
        int64_t elementIndex;
        int32_t glyphIndex;
        int32_t elementType;
        int32_t quarterTurns;
        int32_t sideways;
    };

    static void Split(const MPLayoutGlyph& glyph, PackedItemCell* cell, double* boxX0,
                      Shared* shared) {
        *cell = {glyph.x, glyph.box.X1, glyph.character, glyph.visible, glyph.inserted};
        *boxX0 = glyph.box.X0;
        *shared = {glyph.y,           glyph.scale,      glyph.box.Y0,
                   glyph.box.Y1,      glyph.elementIndex, glyph.glyphIndex,
                   glyph.elementType, glyph.quarterTurns, glyph.sideways};
    }
    static bool Extend(Shared* run, size_t, const Shared& next) {
        return SameDoubleBits(run->y, next.y) && SameDoubleBits(run->scale, next.scale) &&
               SameDoubleBits(run->boxY0, next.boxY0) && SameDoubleBits(run->boxY1, next.boxY1) &&
               run->elementIndex == next.elementIndex && run->glyphIndex == next.glyphIndex &&
               run->elementType == next.elementType && run->quarterTurns == next.quarterTurns &&
               run->sideways == next.sideways;
    }
    static MPLayoutGlyph Join(const PackedItemCell& cell, double boxX0, const Shared& run,
                              size_t) {
        MPLayoutGlyph glyph;
        glyph.character = cell.character;
        glyph.visible = cell.visible;
        glyph.inserted = cell.inserted;
        glyph.x = cell.x;
        glyph.y = run.y;
        glyph.glyphIndex = run.glyphIndex;
        glyph.scale = run.scale;
        glyph.elementType = run.elementType;
        glyph.box = {boxX0, run.boxY0, cell.boxX1, run.boxY1};
        glyph.elementIndex = run.elementIndex;
        glyph.quarterTurns = run.quarterTurns;
        glyph.sideways = run.sideways;
        return glyph;
    }
};

// The stream and HTML processors' items: as the glyph records, and the
// position, which within a run stays the same (items of a count-only layout,
// an inserted hyphen before the next character) or grows by one per item.
struct BlockItemPacking {
    using Item = BlockItem;
    struct Shared {
        int64_t position;      // of the run's first item
        double y;
        double horizontalScale;
        double boxY0;
        double boxY1;
        int32_t kind;
        int32_t glyphIndex;
        int32_t objectRotation;
        int32_t glyphRotation;
        int32_t positionStep;  // 0 or 1, settled by the run's second item; -1 before
    };

    static void Split(const BlockItem& item, PackedItemCell* cell, double* boxX0,
                      Shared* shared) {
        *cell = {item.x, item.box.X1, item.character, item.visible, 0};
        *boxX0 = item.box.X0;
        *shared = {item.position,    item.y,          item.horizontalScale,
                   item.box.Y0,      item.box.Y1,     item.kind,
                   item.glyphIndex,  item.objectRotation, item.glyphRotation,
                   -1};
    }
    static bool Extend(Shared* run, size_t offset, const Shared& next) {
        if (!(SameDoubleBits(run->y, next.y) && SameDoubleBits(run->horizontalScale, next.horizontalScale) &&
              SameDoubleBits(run->boxY0, next.boxY0) && SameDoubleBits(run->boxY1, next.boxY1) &&
              run->kind == next.kind && run->glyphIndex == next.glyphIndex &&
              run->objectRotation == next.objectRotation &&
              run->glyphRotation == next.glyphRotation)) {
            return false;
        }
        // Positions are compared as unsigned numbers, which wrap instead of
        // overflowing; Join adds the same way.
        const uint64_t first = static_cast<uint64_t>(run->position);
        const uint64_t position = static_cast<uint64_t>(next.position);
        if (run->positionStep < 0) {
            if (offset != 1 || position - first > 1) return false;
            run->positionStep = static_cast<int32_t>(position - first);
            return true;
        }
        return position == first + static_cast<uint64_t>(run->positionStep) * offset;
    }
    static BlockItem Join(const PackedItemCell& cell, double boxX0, const Shared& run,
                          size_t offset) {
        BlockItem item;
        const uint64_t step = run.positionStep > 0 ? static_cast<uint64_t>(run.positionStep) : 0;
        item.position = static_cast<int64_t>(static_cast<uint64_t>(run.position) + step * offset);
        item.kind = run.kind;
        item.visible = cell.visible;
        item.character = cell.character;
        item.x = cell.x;
        item.y = run.y;
        item.glyphIndex = run.glyphIndex;
        item.horizontalScale = run.horizontalScale;
        item.box = {boxX0, run.boxY0, cell.boxX1, run.boxY1};
        item.objectRotation = run.objectRotation;
        item.glyphRotation = run.glyphRotation;
        return item;
    }
};
