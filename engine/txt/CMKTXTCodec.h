// CMKTXTCodec: the byte side of a plain-text book for each text coding the
// engine detects: its encoding, where its text starts (after a byte-order
// mark), how its bytes decode, how many bytes a prefix of the decoded text
// took, and where its line breaks are.
//
// Text codings: 0 a file shorter than two bytes (UTF-32 little-endian),
// 1 GB 18030, 2 UTF-16 big-endian with its mark, 3 UTF-16 little-endian with
// its mark, 4 UTF-8 without a mark, 5 UTF-8 with its mark, 6 Big5; any other
// number reads as coding 0.
//
// In UTF-16 books a line break is a 2-byte unit at an even offset in the
// file's byte order (offsets count from the file's start, whose mark is two
// bytes long); in every other coding it is one byte.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CMKTXTCodec {
public:
    enum : int32_t {
        kCodingShort = 0,
        kCodingGB18030 = 1,
        kCodingUTF16BE = 2,
        kCodingUTF16LE = 3,
        kCodingUTF8 = 4,
        kCodingUTF8Mark = 5,
        kCodingBig5 = 6,
    };

    // The encoding's name for the converter ("GB18030", "UTF-16BE", ...).
    static const char* encodingName(int32_t coding);
    // The offset of the first text byte: 2 after a UTF-16 mark, 3 after a
    // UTF-8 mark, else 0.
    static int64_t textStart(int32_t coding);
    static bool isUTF16(int32_t coding);
    // Bytes of one line-break unit: 2 in UTF-16, else 1.
    static int32_t unitSize(int32_t coding);

    // The bytes decoded whole, or nullopt when any of them does not decode
    // (also a character cut at the end).
    static std::optional<std::u16string> decode(std::string_view bytes, int32_t coding);

    // The code points decode gives for UTF-8 and GB 18030 bytes, decoded
    // here rather than by the converter (GB 18030 through tables the
    // converter fills once); false, leaving *out unspecified, for another
    // coding and for bytes decoded here that may not decode, or decode
    // otherwise, there.
    static bool decodeCodePoints(std::string_view bytes, int32_t coding, std::u32string* out);

    // A stretch of bytes as decodeReplacing read them: its length in bytes
    // and in UTF-16 units; a stretch that did not decode is one U+FFFD.
    struct Stretch {
        size_t bytes = 0;
        size_t units = 0;
        bool replaced = false;
    };
    // The bytes decoded with every sequence that does not decode (also one
    // cut at the end) read as one U+FFFD, and the stretches they fell into,
    // in order: the stretches' bytes add up to all the bytes, their units
    // to the text.
    static std::u16string decodeReplacing(std::string_view bytes, int32_t coding, std::vector<Stretch>* stretches);
    // How many bytes at the start of `bytes`, which do not decode there, one
    // U+FFFD stands for: in UTF-8 the lead byte and the continuation bytes
    // that may follow it (the longest start of a character), in UTF-16 one
    // unit, else one byte.
    static size_t undecodableLength(std::string_view bytes, int32_t coding);
    // How many of `bytes` decoded to the first `units` UTF-16 units of
    // `text`, where `text` is what `bytes` decoded to. A count inside a
    // surrogate pair counts the whole pair; past the text, all the bytes.
    static size_t bytesOfUnits(std::string_view bytes, int32_t coding, std::u16string_view text, size_t units);

    // Whether the unit at `at` (an offset into `bytes`, which start at file
    // offset `fileOffset`) is a line feed, a carriage return.
    static bool isLineFeedAt(std::string_view bytes, size_t at, int64_t fileOffset, int32_t coding);
    static bool isCarriageReturnAt(std::string_view bytes, size_t at, int64_t fileOffset, int32_t coding);
    // The offset in `bytes` of the first line-break unit at or after `from`,
    // the second unit of a CR LF pair for such a pair, or npos. Units start
    // at even file offsets in UTF-16.
    static size_t findNextLineBreak(std::string_view bytes, size_t from, int64_t fileOffset, int32_t coding);
    // The offset of the first unit of the last line-break unit of `bytes`,
    // or npos.
    static size_t findLastLineBreak(std::string_view bytes, int64_t fileOffset, int32_t coding);

    static constexpr size_t npos = static_cast<size_t>(-1);
};
