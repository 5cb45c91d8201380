// CNameTable, an open-addressing hash table from glyph names (copied in) to
// 32-bit values, and the name hash that the width tables share.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// h = h * 17 + byte over the name's bytes, in 32-bit unsigned arithmetic.
uint32_t HashGlyphName(std::string_view name);

class CNameTable {
public:
    CNameTable();

    // Stores value under name (replacing an earlier value of the same name).
    // The table grows to 2 * capacity + 1 slots before an insertion once it
    // is half full.
    void Insert(std::string_view name, int32_t value);
    // Grows the table now, by the same steps, to the capacity count
    // insertions would bring it to, so that filling a table of known size
    // rehashes nothing.
    void Reserve(size_t count);
    // The value of name, 0 when absent.
    int32_t Lookup(std::string_view name) const;

    size_t GetCapacity() const { return m_slots.size(); }
    size_t GetFillCount() const { return m_fill; }

private:
    struct Slot {
        std::string name;
        int32_t value = 0;
        bool used = false;
    };
    void Place(Slot&& slot);
    void Grow(size_t capacity);

    std::vector<Slot> m_slots;
    size_t m_fill = 0;
};
