// C4Dim4BitTable: the CMYK lookup table on a grid of 17 points per ink
// axis, walked with integer arithmetic and 4-bit fractions.
//
// For a colour, each ink's byte splits into a grid index (the high 4 bits)
// and a fraction (the low 4 bits). The walk starts at the cell's corner and
// moves along the axes in order of falling fraction (equal fractions in the
// order C, M, Y, K), each step going the fraction f/15 of the way from the
// running value toward the next corner, rounded and truncated toward zero
// through a multiplication table. All per-pixel work is integer: no
// division and no allocation.
#pragma once

#include "pdf/content/MultiDimTable.h"

class C4Dim4BitTable : public CMultiDimTable {
public:
    static constexpr int32_t kGridPoints = 17;
    // Bytes of a grid with 3 outputs: 17^4 points of red, green, blue.
    static constexpr int32_t kGridBytes3 = 17 * 17 * 17 * 17 * 3;

    // A table over grid data of 17^4 × outputs bytes (outputs 1 to 4; the
    // CMYK table uses 3), which must outlive the table.
    C4Dim4BitTable(const uint8_t* data, int32_t outputs);

    // Each input becomes trunc(x × 255) (x clamped to 0..1), goes through
    // Convert8 and comes back as the byte / 255.
    int32_t ConvertFloat(float* c, float* m, float* y, float* k) override;
    int32_t Convert8(const Channels8& channels, int32_t count) override;
    // The same walk on 16-bit channels with 12-bit fractions.
    int32_t Convert16(const Channels16& channels, int32_t count) override;

private:
    template <typename Ink, typename Start, typename Step>
    void Walk(Ink* const* inks, int32_t count, int32_t indexShift, int32_t fractionMask,
              Start start, Step step) const;

    // Row d + 256 (d from −256 to 255), column f (0..15): trunc((d × f + 8) / 15).
    int32_t m_multiply[512][16];
    // Per axis, entry v (0..255): (v >> 4) × stride.
    int32_t m_index[kMaxInputs][256];
};
