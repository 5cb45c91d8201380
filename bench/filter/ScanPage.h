// A synthetic scanned book page for the image decode benchmarks: A4 at
// 600 dpi, paragraphs of glyph-like shapes (stems, bars, bowls, diagonals)
// on white, with a heading, a page number and a few specks of dust, as a
// bi-level bitmap and as an 8-bit gray scan of the same page.
#pragma once

#include <cstdint>
#include <vector>

struct ScanPage {
    static constexpr uint32_t kWidth = 4960;   // 210 mm at 600 dpi
    static constexpr uint32_t kHeight = 7016;  // 297 mm at 600 dpi

    // Rows of (kWidth + 7) / 8 bytes, most significant bit first, 1 = black.
    std::vector<uint8_t> bits;
    // kWidth x kHeight samples, 0 = black, paper about 235.
    std::vector<uint8_t> gray;

    static uint32_t RowBytes() { return (kWidth + 7) / 8; }
    // The same page every time.
    static const ScanPage& Get();
};
