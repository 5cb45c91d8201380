// CMKTXTBlock: a stretch of a plain-text book as paging, the page-break run
// and search read it: the file range it covers, its bytes and the text they
// decoded to. In lines that did not decode, each sequence that does not
// decode reads as one U+FFFD; the pieces keep where they stand in the text
// and in the file (such a U+FFFD is a piece of its own), so any index of
// the text maps back to an exact file offset.
#pragma once

#include <cstdint>
#include <string>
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
