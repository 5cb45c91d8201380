// CMKTXTBlock: a stretch of a plain-text book as paging, the page-break run
// and search read it: the file range it covers, its bytes and the text they
// decoded to. In lines that did not decode, each sequence that does not
// decode reads as one U+FFFD; the pieces keep where they stand in the text
// and in the file (such a U+FFFD is a piece of its own), so any index of
// the text maps back to an exact file offset.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/Value.h"

struct CMKTXTBlock {
    // One stretch of bytes that decoded: its first unit in `text`, its
    // length there, and its bytes in the file.
    struct Piece {
        size_t textIndex = 0;
        size_t textLength = 0;
        int64_t fileOffset = 0;
        int64_t byteLength = 0;
    };

    int64_t start = 0;  // file offset of the block's first byte
    int64_t end = 0;    // file offset just past its last byte
    int32_t coding = 0;
    std::string bytes;  // the file's bytes from start to end
    plat::Str text;     // UTF-16
    std::vector<Piece> pieces;

    // The file offset where the text's unit `index` begins; past the text,
    // the block's end.
    int64_t fileOffsetOfIndex(size_t index) const;
};

// A longer stretch of a book decoded once for the pages that lie in it, as
// the page-break run reads them: its code points and where each starts in
// the file. It holds only bytes that decoded whole, in UTF-8 or GB 18030,
// whose characters' lengths follow from their first bytes.
struct CMKTXTWindow {
    int64_t start = 0;
    int64_t end = 0;
    std::u32string text;
    std::vector<uint32_t> offsets;  // of each code point from `start`, then end - start

    // Takes the bytes read at `start` when they decode whole in `coding`
    // (else empties the window and answers false).
    bool fill(std::string_view bytes, int64_t fileStart, int32_t coding);
    // The code points of the file range [from, to) and the index of the
    // first, when both ends are starts of code points in the window; the
    // view lasts until the window is filled again.
    bool slice(int64_t from, int64_t to, std::u32string_view* out, size_t* first) const;
    int64_t fileOffsetOfChar(size_t index) const { return start + offsets[index]; }
    // Where the block read from `from` ends, found in the window's bytes as
    // reading finds it: `size` bytes, then on through the next delimiter
    // within `reach` bytes, or the book's end at `total`. False when the
    // bytes it takes are not all in the window, or no delimiter is within
    // reach (reading cuts such a block where a character ends).
    bool blockEnd(int64_t from, int64_t size, int64_t total, int64_t reach, int64_t* out) const;

    std::string bytes;  // the bytes the window decoded
};
