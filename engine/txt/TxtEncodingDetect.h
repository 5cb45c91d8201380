// TxtEncodingDetect: how a plain-text book's text coding is decided from
// its first bytes (a byte-order mark; else a UTF-8 test over 100 bytes from
// the first byte above 0x7F, a start of ASCII only reading as UTF-8; else a
// Big5 score over the first 4 KiB; else GB 18030), and how much of what was
// read of a book decodes in the coding found. Codings are CMKTXTCodec's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

class TxtEncodingDetect {
public:
    // A Big5 score (big5Score over the first 4 KiB) at or above this picks
    // Big5 for a book without a mark that is not UTF-8.
    static constexpr int32_t kBig5Threshold = 70;
    // Bytes of the start of the file that the Big5 score reads.
    static constexpr size_t kDetectionBytes = 4096;
    // Bytes the UTF-8 test reads, from the first byte above 0x7F.
    static constexpr size_t kUTF8SampleBytes = 100;
    // Bytes of the start of the file a reader hands to codingOfHead: where
    // to look for the first byte above 0x7F, and how much of the book is
    // judged for whether it decodes.
    static constexpr size_t kDetectionReadOnBytes = 65536;

    // What readabilityOf finds of a book's text.
    enum : int32_t {
        kTextReadable = 0,
        // Nothing but blank lines (or nothing) after the mark.
        kTextEmpty = 1,
        // More than half of the lines that hold text do not decode.
        kTextMostlyUndecodable = 2,
    };

    // The coding of a book whose file starts with `head` (up to its first
    // kDetectionReadOnBytes bytes).
    static int32_t codingOfHead(std::string_view head);
    // Whether the lines of `bytes` (read at `fileOffset`; the file's end
    // when toTheEnd, else the last line, cut by the read, is left out
    // unless it is the only one) hold text that decodes in the coding:
    // kTextEmpty when none holds text and the book ends there,
    // kTextMostlyUndecodable when more than half of those that hold text
    // do not decode, else kTextReadable.
    static int32_t readabilityOf(std::string_view bytes, int64_t fileOffset, int32_t coding, bool toTheEnd);

    // The tests over the first `length` bytes of a sample without a mark:
    // UTF-8 or GB 18030 by the two UTF-8 tests; whether the bytes are UTF-8
    // sequences throughout with one above 0x7F; whether at least 98 % of the
    // bytes above 0x7F (95 % with more than 30 in sequences) lie in two- and
    // three-byte sequences; the Big5 score, 0 to 100.
    static int32_t codingOfSample(const uint8_t* bytes, size_t length);
    static bool isUTF8WithoutMark(const uint8_t* bytes, size_t length);
    static bool isLikelyUTF8(const uint8_t* bytes, size_t length);
    static int32_t big5Score(const uint8_t* bytes, size_t length);
    // The weight of the Big5 cell of a lead and a trail byte (0 for any cell
    // outside the table).
    static int32_t big5Weight(uint8_t lead, uint8_t trail);
};
