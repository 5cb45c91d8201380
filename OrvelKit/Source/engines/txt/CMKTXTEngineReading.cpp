// Reading a plain-text book in blocks, the lines that do not decode, and
// paging forward and back by byte offset.
#include <algorithm>
#include <string_view>

#include "support/CMKLock.h"
#include "engines/txt/CMKTXTEngine.h"
#include "engines/txt/CMKTXTFlow.h"
#include "engines/txt/CMKTXTPage.h"
#include "core/Text.h"
#include "drux/core/kit/XEKTextRenderer.h"
#include "reflow/BlockLayout.h"
#include "txt/TxtConverter.h"

namespace {

// All four bytes are below 0x30, so none can occur inside a multi-byte character of UTF-8 or
// GB18030. A cut just after one therefore splits no character. That does not hold for UTF-16,
// where 0x20 may be half of a unit such as U+2020, so the readers here treat that coding
// separately.
bool TxtIsDelimiter(char byte) { return byte == '\t' || byte == '\n' || byte == '\r' || byte == ' '; }

// Works on decoded characters, not bytes, and so can also accept the ideographic space U+3000.
// layoutPageFrom uses it to tell whether what is left at the book's end is blank.
bool TxtIsBlank(char32_t c) { return c == ' ' || c == 0x3000 || c == '\t' || c == '\r' || c == '\n'; }

// The previous-page search lays the block out in a box this many page
// heights tall.
constexpr double kTxtTallBoxPages = 100;

// The block's text (after a first part) as kit text for the processor:
// U+0000 (a binary file's) would end the text early, so it is laid out as
// U+FFFD; the counts stay.
std::wstring TxtKitText(std::u32string_view text, std::u32string_view more = {}) {
    // One wide character is written for each code point. The paging code relies on this: a
    // character count or line start reported by the processor is used directly as an index into
    // the UTF-32 text.
    std::wstring wide(text.size() + more.size(), L'\0');
    wchar_t* put = wide.data();
    for (std::u32string_view part : {text, more})
        for (char32_t c : part) *put++ = c == 0 ? wchar_t(0xFFFD) : static_cast<wchar_t>(c);
    return wide;
}

// Holds the render lock for a scope.
class TxtRenderLock {
public:
    // Locking in the constructor and unlocking in the destructor releases the lock on each early
    // return of the paging methods. A method that already holds it must call pageDownLocked, not
    // getPageDownPageData.
    TxtRenderLock() { CMKLock::sharedInstance().lockAction(); }
    ~TxtRenderLock() { CMKLock::sharedInstance().unlockAction(); }
    TxtRenderLock(const TxtRenderLock&) = delete;
    TxtRenderLock& operator=(const TxtRenderLock&) = delete;
};

// The page box of a page rectangle, in pixels inside the margins.
__MP_BOX TxtPageBox(plat::Rect rcPage) {
    __DK_BOX paint{};
    // Just the size of the rectangle counts; its origin is ignored. The two null arguments decline
    // the width and height, which the box already implies.
    CMKDocEngineBuilder::getRenderPageSizeRcPaintWidthHeightWithBookType(rcPage.size, &paint, nullptr, nullptr,
                                                                        CMKDocEngine::kDocTypeTXT);
    return __MP_BOX{paint.x0, paint.y0, paint.x1, paint.y1};
}

}  // namespace

// ---- CMKTXTBlock ---------------------------------------------------------------------------

int64_t CMKTXTBlock::fileOffsetOfIndex(size_t index) const {
    // Pieces stand in text order, so the first one whose end lies beyond the index holds it. An
    // index on a boundary belongs to the following piece: with pieces covering 0 to 9 and 10 to
    // 10, index 10 gives the second piece's own file offset. Empty pieces are passed over.
    for (const Piece& piece : pieces) {
        if (index >= piece.textIndex + piece.textLength) continue;
        size_t within = index > piece.textIndex ? index - piece.textIndex : 0;
        // Piece offsets are absolute file positions while the block's bytes begin at its start,
        // hence the subtraction.
        std::string_view pieceBytes(bytes.data() + (piece.fileOffset - start), static_cast<size_t>(piece.byteLength));
        std::u16string_view pieceText(text.data() + piece.textIndex, piece.textLength);
        // Bytes are counted from the start of this piece alone, so a damaged sequence in an
        // earlier piece, whose text and byte lengths do not match, cannot shift the result.
        return piece.fileOffset +
               static_cast<int64_t>(CMKTXTCodec::bytesOfUnits(pieceBytes, coding, pieceText, within));
    }
    // An index at or past the end of the text maps to the block's end, so a page that takes the
    // whole block ends exactly where the next block begins.
    return end;
}

// ---- CMKTXTWindow --------------------------------------------------------------------------

bool CMKTXTWindow::fill(std::string_view bytes, int64_t fileStart, int32_t coding) {
    // The window is emptied before anything can fail. blockEnd and slice both refuse a window
    // without offsets, so a failed fill cannot serve text from an earlier position.
    start = end = fileStart;
    text.clear();
    offsets.clear();
    const bool utf8 = coding == CMKTXTCodec::kCodingUTF8 || coding == CMKTXTCodec::kCodingUTF8Mark;
    // The walk below needs codings whose character length shows in the first one or two bytes;
    // others are refused, and the caller then decodes the block by itself.
    if (!utf8 && coding != CMKTXTCodec::kCodingGB18030) return false;
    std::u32string codes;
    // The direct decoding to code points is tried first, then the general one followed by a
    // conversion. If both refuse the bytes, the window stays empty.
    if (!CMKTXTCodec::decodeCodePoints(bytes, coding, &codes)) {
        std::optional<plat::Str> decoded = CMKTXTCodec::decode(bytes, coding);
        if (!decoded) return false;
        codes = plat::str::toUtf32(*decoded);
    }
    // Each character's length from its first bytes; a count that differs
    // from the decoded one leaves the window empty.
    offsets.reserve(codes.size() + 1);
    // For the GB18030 bytes 41 B0 A1 0A the walk records 0, 1 and 3: one byte, then two because A1
    // is not between 30 and 39, then one. The closing entry added later is 4.
    size_t at = 0;
    // Reading past the end gives 0, so a lead byte cut off at the end still gets a length. The
    // position then overshoots the size and the check after the loop rejects the window.
    const auto byte = [&](size_t i) { return i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : 0; };
    while (at < bytes.size()) {
        offsets.push_back(static_cast<uint32_t>(at));
        const unsigned char lead = byte(at);
        size_t length = 1;
        if (utf8)
            length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        else if (lead >= 0x80)
            length = byte(at + 1) >= 0x30 && byte(at + 1) <= 0x39 ? 4 : 2;
        at += length;
    }
    if (at != bytes.size() || offsets.size() != codes.size()) {
        offsets.clear();
        return false;
    }
    // The closing entry makes offsets one longer than the text. Without it slice could not find
    // the index of an end that coincides with the window's end.
    offsets.push_back(static_cast<uint32_t>(at));
    text = std::move(codes);
    end = fileStart + static_cast<int64_t>(bytes.size());
    // The raw bytes are kept beside the text because blockEnd looks for delimiters in them and
    // isNewParagraph takes the bytes before a page from them.
    this->bytes.assign(bytes);
    return true;
}

// Finds from the held bytes where readNextBlockBytes would end a block, and returns false when
// they cannot settle it. Both must keep to the same rule, or a measured page and a drawn page
// could end at different offsets.
bool CMKTXTWindow::blockEnd(int64_t from, int64_t size, int64_t total, int64_t reach, int64_t* out) const {
    if (offsets.empty() || from < start || from >= total) return false;
    // With from 1000, size 4096 and a longer book, read is 5096. If byte 5095 is a letter and the
    // next delimiter is byte 5100, the block ends at 5101, just after it.
    const int64_t read = std::min(from + size, total);
    const auto byteAt = [&](int64_t offset) { return bytes[static_cast<size_t>(offset - start)]; };
    // A block that reaches the book's end stops there whatever its last byte is, so the window
    // need not hold those bytes.
    if (read == total) {
        *out = total;
        return true;
    }
    if (read > end) return false;
    if (TxtIsDelimiter(byteAt(read - 1))) {
        *out = read;
        return true;
    }
    const int64_t last = std::min(read + reach, total);
    // The scan stops at the window's end too, since byteAt has no bounds check of its own.
    for (int64_t at = read; at < std::min(last, end); ++at) {
        if (TxtIsDelimiter(byteAt(at))) {
            *out = at + 1;
            return true;
        }
    }
    // No delimiter follows, but the book ends within reach and the window holds it to its end, so
    // the block takes the rest.
    if (last == total && end == total) {
        *out = total;
        return true;
    }
    // Either the window stops short or the line is longer than the reach. The second case may need
    // a cut at a character's end, which readNextBlockBytes finds by decoding.
    return false;
}

// Gives a view into the window's text for a byte range, and the index of its first character. The
// view lasts until the window is filled again or destroyed.
bool CMKTXTWindow::slice(int64_t from, int64_t to, std::u32string_view* out, size_t* first) const {
    if (offsets.empty() || from < start || to > end || from > to) return false;
    const auto indexOf = [&](int64_t offset, size_t* index) {
        const auto relative = static_cast<uint32_t>(offset - start);
        // The offsets ascend, so a binary search works. The hit must be exact: with offsets 0, 1,
        // 3, 4 a request for 2 lands on 3 and fails, because 2 lies inside a character.
        auto at = std::lower_bound(offsets.begin(), offsets.end(), relative);
        if (at == offsets.end() || *at != relative) return false;
        *index = static_cast<size_t>(at - offsets.begin());
        return true;
    };
    size_t a = 0, b = 0;
    if (!indexOf(from, &a) || !indexOf(to, &b)) return false;
    *out = std::u32string_view(text).substr(a, b - a);
    *first = a;
    return true;
}

// ---- Reading -------------------------------------------------------------------------------

std::string CMKTXTEngine::readAt(int64_t offset, int64_t length) const {
    // A missing file, a negative offset, a length of zero or less and an offset at the end all
    // give an empty string, which the callers take as nothing to read.
    if (!_fileHandle || offset < 0 || length <= 0 || offset >= _totalFileLength) return std::string();
    // Clipped to the book's end, so a result may be shorter than asked for; callers go by its
    // size.
    length = std::min(length, _totalFileLength - offset);
    return _fileHandle->readAt(static_cast<uint64_t>(offset), static_cast<size_t>(length));
}

// Collects bytes up to and including the next delimiter, one chunk at a time. If none turns up
// within kMaxLineExtension bytes, what was read is returned without one, and the caller tells the
// cases apart by the last byte.
std::string CMKTXTEngine::readNextLineData(int64_t offset) {
    std::string kept;
    int64_t at = offset;
    while (at < _totalFileLength && static_cast<int64_t>(kept.size()) < kMaxLineExtension) {
        // The last chunk is shortened so that the total cannot pass the limit.
        int64_t want = std::min<int64_t>(_pageLineSize, kMaxLineExtension - static_cast<int64_t>(kept.size()));
        std::string chunk = readAt(at, want);
        if (chunk.empty()) break;
        auto delimiter = std::find_if(chunk.begin(), chunk.end(), TxtIsDelimiter);
        if (delimiter != chunk.end()) {
            kept.append(chunk.begin(), delimiter + 1);
            break;
        }
        kept += chunk;
        at += static_cast<int64_t>(chunk.size());
    }
    return kept;
}

std::optional<CMKTXTBlock> CMKTXTEngine::readNextBlockData(int64_t* offset) {
    // The start is saved first because readNextBlockBytes moves the offset to the block's end,
    // while the decoded block needs the place where it began.
    int64_t start = offset ? *offset : 0;
    std::string bytes;
    if (!readNextBlockBytes(offset, &bytes)) return std::nullopt;
    return decodeBlock(std::move(bytes), start);
}

// Reads about _pageBlockSize bytes and adjusts the end so that the next block starts on a
// character. The offset and the output are written at the very end, so a failed call leaves both
// as they were.
bool CMKTXTEngine::readNextBlockBytes(int64_t* offset, std::string* out) {
    if (!offset || *offset >= _totalFileLength || *offset < 0 || !_fileHandle) return false;
    int64_t start = *offset;
    std::string bytes = readAt(start, _pageBlockSize);
    int64_t end = start + static_cast<int64_t>(bytes.size());
    if (CMKTXTCodec::isUTF16(_textCoding)) {
        // Whole units only, and never half of a surrogate pair.
        if ((end - start) & 1) {
            // An odd last byte is left for the next block. A single byte that ends the book is
            // kept instead: dropping it would leave an empty block and the tail could not be
            // passed.
            if (end < _totalFileLength || bytes.size() > 1) {
                bytes.pop_back();
                --end;
            }
        }
        if (bytes.size() >= 2 && end < _totalFileLength) {
            size_t last = bytes.size() - 2;
            // The high byte of the last unit comes first in big-endian text and second in
            // little-endian. Masked with 0xFC it equals 0xD8 for D800 to DBFF, the first half of a
            // surrogate pair.
            auto hi = static_cast<unsigned char>(_textCoding == CMKTXTCodec::kCodingUTF16BE ? bytes[last]
                                                                                              : bytes[last + 1]);
            if ((hi & 0xFC) == 0xD8) {
                // With other units in the block the half pair moves to the next one. At the book's
                // end this test is skipped, since no second half can follow.
                if (bytes.size() > 2) {
                    bytes.resize(last);
                    end -= 2;
                } else {
                    // The block is nothing but the first half, so the second is fetched. Dropping
                    // the half would leave the block empty and stop the reading here.
                    std::string more = readAt(end, 2);
                    bytes += more;
                    end += static_cast<int64_t>(more.size());
                }
            }
        }
    } else if (!bytes.empty() && end < _totalFileLength && !TxtIsDelimiter(bytes.back())) {
        // The block is lengthened to the end of the word or line it stopped in, which also keeps a
        // multi-byte character whole.
        std::string rest = readNextLineData(end);
        bytes += rest;
        end += static_cast<int64_t>(rest.size());
        if (!TxtIsDelimiter(bytes.back()) && end < _totalFileLength) {
            // A line without a delimiter within reach: cut it where a
            // character ends, so the next block starts on one.
            TxtDecoded decoded = TxtConverter::decode(bytes, stringEncoding());
            // An error in the last three bytes is taken as a character cut by the block's end. In
            // 10000 bytes an error at 9998 shortens the block to 9998, while one at 9000 is damage
            // inside the text and leaves the length alone. The test against 0 keeps the block from
            // becoming empty.
            if (!decoded.ok && decoded.errorOffset + 4 > bytes.size() && decoded.errorOffset > 0) {
                end = start + static_cast<int64_t>(decoded.errorOffset);
                bytes.resize(decoded.errorOffset);
            }
        }
    }
    if (bytes.empty()) return false;
    *offset = end;
    *out = std::move(bytes);
    return true;
}

bool CMKTXTEngine::windowSlice(CMKTXTWindow* window, int64_t start, int64_t end, std::u32string_view* text,
                               size_t* first) {
    // Tries the window as it stands, then refills it once from the page's start. Without a window,
    // or when the refill does not help, false sends the caller to decode the block alone.
    if (!window) return false;
    if (window->slice(start, end, text, first)) return true;
    // A new window from the page's start, ending after its last delimiter
    // (a delimiter is a character of its own in both codings) unless it
    // reaches the book's end.
    std::string bytes = readAt(start, std::max<int64_t>(kWindowBytes, end - start));
    if (start + static_cast<int64_t>(bytes.size()) < _totalFileLength) {
        // The reverse search gives the last delimiter: for "ab\ncd" three bytes remain. Without
        // the trimming, a character cut at the end could make the whole window fail to decode. If
        // there is no delimiter, nothing remains.
        auto last = std::find_if(bytes.rbegin(), bytes.rend(), TxtIsDelimiter);
        bytes.resize(static_cast<size_t>(bytes.rend() - last));
    }
    return window->fill(bytes, start, _eStringEncoding) && window->slice(start, end, text, first);
}

// Reads the block that ends at the given offset and moves the offset back to its start. Returns
// nothing, with the offset unchanged, when it is already at the text's start or no bytes can be
// read.
std::optional<CMKTXTBlock> CMKTXTEngine::readPreBlockData(int64_t* offset) {
    if (!offset || *offset <= _fileStartPos || !_fileHandle) return std::nullopt;
    int64_t end = std::min(*offset, _totalFileLength);
    int64_t start = end - _pageBlockSize;
    bool first = start <= _fileStartPos;
    if (first) start = _fileStartPos;
    if (!first && CMKTXTCodec::isUTF16(_textCoding)) {
        // Any unit may start a UTF-16 block, but not the second half of a
        // surrogate pair.
        if ((start - _fileStartPos) & 1) --start;
        // The unit at the proposed start is read to see whether it is the second half of a pair,
        // DC00 to DFFF. If so the block starts one unit earlier and holds both halves.
        std::string unit = readAt(start, 2);
        auto hi = unit.size() == 2 ? static_cast<unsigned char>(
                                         _textCoding == CMKTXTCodec::kCodingUTF16BE ? unit[0] : unit[1])
                                   : 0;
        if ((hi & 0xFC) == 0xDC && start - 2 >= _fileStartPos) start -= 2;
    } else if (!first && !findDelimiterBefore(&start)) {
        // No delimiter was in reach, and the search has left start at the place where it gave up.
        // That may be inside a character, so it is moved forward to a boundary.
        start = alignToCharacter(start);
    }
    std::string bytes = readAt(start, end - start);
    if (bytes.empty()) return std::nullopt;
    *offset = start;
    return decodeBlock(std::move(bytes), start);
}

CMKTXTBlock CMKTXTEngine::decodeBlock(std::string bytes, int64_t start) {
    // Text that decodes as a whole becomes a single piece covering all the bytes. A single bad
    // sequence sends the block to the line-by-line path instead, so damage stays confined to its
    // own line.
    if (auto text = CMKTXTCodec::decode(bytes, _eStringEncoding)) {
        CMKTXTBlock block;
        block.start = start;
        block.end = start + static_cast<int64_t>(bytes.size());
        block.coding = _eStringEncoding;
        block.text = std::move(*text);
        block.pieces.push_back({0, block.text.size(), start, block.end - start});
        // The bytes are moved last, since the end and the piece length above depend on their size.
        // They stay in the block because fileOffsetOfIndex measures characters in them.
        block.bytes = std::move(bytes);
        return block;
    }
    return reConstructContentWithDataAndOffset(std::move(bytes), start);
}

// Returns how many bytes the offset moved back. From 500 with the last delimiter at 479 the offset
// becomes 480 and the result is 20. The move also happens when the search gives up, so the result
// of findDelimiterBefore is not needed.
int64_t CMKTXTEngine::getPreLinePos(int64_t* offset) {
    if (!offset) return 0;
    int64_t from = *offset;
    findDelimiterBefore(offset);
    return from - *offset;
}

// Searches backwards in chunks and leaves the offset just after the nearest delimiter; if that is
// the byte right before the offset, nothing moves. On failure the offset is left where the search
// stopped.
bool CMKTXTEngine::findDelimiterBefore(int64_t* offset) {
    int64_t at = *offset;
    // The offset keeps its first value during the loop, so the difference is the distance already
    // searched.
    while (at > _fileStartPos && *offset - at < kMaxLineExtension) {
        int64_t chunkStart = std::max<int64_t>(_fileStartPos, at - _pageLineSize);
        std::string chunk = readAt(chunkStart, at - chunkStart);
        if (chunk.empty()) break;
        for (size_t i = chunk.size(); i > 0; --i) {
            if (TxtIsDelimiter(chunk[i - 1])) {
                *offset = chunkStart + static_cast<int64_t>(i);
                return true;
            }
        }
        at = chunkStart;
    }
    *offset = at;
    // Reaching the start of the text counts as success, as a line begins there without a delimiter
    // before it.
    return at <= _fileStartPos;
}

int64_t CMKTXTEngine::alignToCharacter(int64_t offset) {
    if (_textCoding == CMKTXTCodec::kCodingUTF8 || _textCoding == CMKTXTCodec::kCodingUTF8Mark) {
        // UTF-8 continuation bytes have the form 10xxxxxx. From the second byte of E4 B8 AD two
        // bytes are skipped, and the result is the start of the next character.
        std::string head = readAt(offset, 4);
        size_t skip = 0;
        while (skip < head.size() && (static_cast<unsigned char>(head[skip]) & 0xC0) == 0x80) ++skip;
        return offset + static_cast<int64_t>(skip);
    }
    // Double-byte encodings: the first of the next four offsets from which a
    // sample decodes (a character cut by the sample's end aside).
    for (int64_t shift = 0; shift < 4; ++shift) {
        std::string sample = readAt(offset + shift, 64);
        TxtDecoded decoded = TxtConverter::decode(sample, stringEncoding());
        // An error in the sample's last three bytes is put down to the cut there, so this start is
        // accepted.
        if (decoded.ok || decoded.errorOffset + 4 > sample.size()) return offset + shift;
    }
    // None of the four starts decodes, so the text here is damaged. The offset stays, and
    // decodeBlock goes through the block line by line.
    return offset;
}

// Decodes the block line by line once it has failed as a whole. Pieces are appended in order and
// cover the bytes without gaps, which fileOffsetOfIndex depends on.
CMKTXTBlock CMKTXTEngine::reConstructContentWithDataAndOffset(std::string bytes, int64_t fileOffset) {
    CMKTXTBlock block;
    block.start = fileOffset;
    block.end = fileOffset + static_cast<int64_t>(bytes.size());
    block.coding = _eStringEncoding;
    size_t at = 0;
    while (at < bytes.size()) {
        // Each piece takes its line break with it: one code unit, which is two bytes in UTF-16.
        // Without a break the piece runs to the block's end.
        size_t lineBreak = CMKTXTCodec::findNextLineBreak(bytes, at, fileOffset, _textCoding);
        size_t pieceEnd = lineBreak == CMKTXTCodec::npos
                              ? bytes.size()
                              : lineBreak + static_cast<size_t>(CMKTXTCodec::unitSize(_textCoding));
        pieceEnd = std::min(pieceEnd, bytes.size());
        std::string_view piece(bytes.data() + at, pieceEnd - at);
        int64_t pieceOffset = fileOffset + static_cast<int64_t>(at);
        if (auto text = CMKTXTCodec::decode(piece, _eStringEncoding)) {
            block.pieces.push_back({block.text.size(), text->size(), pieceOffset, static_cast<int64_t>(piece.size())});
            block.text += *text;
        } else {
            // The line stays in the text, each sequence that does not decode
            // shown as U+FFFD where it stands: a piece of its own that maps
            // back to its bytes.
            std::vector<CMKTXTCodec::Stretch> stretches;
            plat::Str replaced = CMKTXTCodec::decodeReplacing(piece, _eStringEncoding, &stretches);
            int64_t stretchOffset = pieceOffset;
            // With the piece at offset 100 and text index 50, stretches of 2 units and 2 bytes,
            // then 1 and 1, then 2 and 2 give pieces at 50/100, 52/102 and 53/103.
            size_t textIndex = block.text.size();
            for (const CMKTXTCodec::Stretch& stretch : stretches) {
                block.pieces.push_back({textIndex, stretch.units, stretchOffset, static_cast<int64_t>(stretch.bytes)});
                textIndex += stretch.units;
                stretchOffset += static_cast<int64_t>(stretch.bytes);
            }
            block.text += replaced;
            // The first line may have begun before this block and the last may run on after it, so
            // both ends are looked up in the file. The recorded range then covers the line as far
            // as the search limit allows, not merely the part in this block.
            int64_t lineStart = at == 0 ? lineStartBefore(pieceOffset) : pieceOffset;
            int64_t lineEnd = lineBreak != CMKTXTCodec::npos ? fileOffset + static_cast<int64_t>(pieceEnd)
                                                             : lineEndAfter(pieceOffset);
            recordDirtyLine(lineStart, lineEnd - lineStart);
        }
        at = pieceEnd;
    }
    block.bytes = std::move(bytes);
    return block;
}

int64_t CMKTXTEngine::lineStartBefore(int64_t offset) {
    int64_t lowest = std::max(_fileStartPos, offset - kMaxLineBreakSearch);
    // UTF-16 units lie at even offsets, so an odd lower bound moves up by one; otherwise each unit
    // would be read from two halves.
    if (CMKTXTCodec::isUTF16(_textCoding) && (lowest & 1)) ++lowest;
    if (offset <= lowest) return std::max(_fileStartPos, offset);
    std::string bytes = readAt(lowest, offset - lowest);
    size_t lineBreak = CMKTXTCodec::findLastLineBreak(bytes, lowest, _textCoding);
    // Without a break in reach, the lower bound itself serves as the line's start. A found break
    // belongs to the line before, so its unit is stepped over below.
    if (lineBreak == CMKTXTCodec::npos) return lowest;
    return lowest + static_cast<int64_t>(lineBreak) + CMKTXTCodec::unitSize(_textCoding);
}

int64_t CMKTXTEngine::lineEndAfter(int64_t offset) {
    std::string bytes = readAt(offset, kMaxLineBreakSearch);
    size_t lineBreak = CMKTXTCodec::findNextLineBreak(bytes, 0, offset, _textCoding);
    // Without a break, the line ends where the reading did: at the search limit or at the book's
    // end.
    if (lineBreak == CMKTXTCodec::npos) return offset + static_cast<int64_t>(bytes.size());
    return offset + static_cast<int64_t>(lineBreak) + CMKTXTCodec::unitSize(_textCoding);
}

void CMKTXTEngine::recordDirtyLine(int64_t offset, int64_t length) {
    if (length <= 0) return;
    std::lock_guard<std::mutex> hold(dirtyLinesMutex_);
    auto range = std::make_pair(offset, length);
    // Paging back and forth decodes the same blocks again, so a range already listed is not added
    // twice.
    if (std::find(_dirtyLines.begin(), _dirtyLines.end(), range) == _dirtyLines.end()) _dirtyLines.push_back(range);
}

std::vector<std::pair<int64_t, int64_t>> CMKTXTEngine::dirtyLines() const {
    std::lock_guard<std::mutex> hold(dirtyLinesMutex_);
    // The list is copied under the lock, so the caller can walk it while other blocks are being
    // decoded.
    return _dirtyLines;
}

bool CMKTXTEngine::isDirtyLineSaved(int64_t offset, int64_t length) const {
    std::lock_guard<std::mutex> hold(dirtyLinesMutex_);
    // Matches the exact pair that recordDirtyLine stored; a range inside a recorded line is not
    // found.
    return std::find(_dirtyLines.begin(), _dirtyLines.end(), std::make_pair(offset, length)) != _dirtyLines.end();
}

bool CMKTXTEngine::isNewParagraph(int64_t offset, const CMKTXTWindow* held) {
    // Two code units are examined, enough for a CR LF pair.
    int64_t window = CMKTXTCodec::isUTF16(_textCoding) ? 4 : 2;
    int64_t from = offset - window;
    // With fewer than two units before it, the offset counts as the start of a paragraph, which
    // covers the text's first page.
    if (from < _fileStartPos) return true;
    if (from >= _totalFileLength) return false;
    // The bytes before it from a window that holds them, else read.
    const bool inHeld = held && !held->offsets.empty() && from >= held->start && offset <= held->end;
    std::string bytes = inHeld ? held->bytes.substr(static_cast<size_t>(from - held->start), static_cast<size_t>(window))
                               : readAt(from, window);
    if (static_cast<int64_t>(bytes.size()) < window) return false;
    auto b = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
    switch (_textCoding) {
        case CMKTXTCodec::kCodingUTF16LE:
            return (b(0) == 0x0D && b(1) == 0x00 && b(2) == 0x0A && b(3) == 0x00) || (b(2) == 0x0D && b(3) == 0x00);
        case CMKTXTCodec::kCodingUTF16BE:
            return (b(0) == 0x00 && b(1) == 0x0D && b(2) == 0x00 && b(3) == 0x0A) || (b(2) == 0x00 && b(3) == 0x0D);
        // Of "x\r\n" the offsets 2 and 3 both count: at 2 the byte before is CR, at 3 the two
        // bytes before are CR LF.
        default: return b(1) == 0x0D || (b(0) == 0x0D && b(1) == 0x0A);
    }
}

// Moves the offset over a run of line-break bytes, at most 100 of them; any other byte ends the
// run.
void CMKTXTEngine::ignoreInvalidChar(int64_t* offset) {
    if (!offset) return;
    std::string bytes = readAt(*offset, 100);
    size_t skip = 0;
    while (skip < bytes.size() && (bytes[skip] == '\r' || bytes[skip] == '\n')) ++skip;
    *offset += static_cast<int64_t>(skip);
}

// ---- Paging --------------------------------------------------------------------------------

bool CMKTXTEngine::layoutPageFrom(ISimpleBlockProcessor* processor, plat::Rect rcPage, int64_t start, int64_t* end,
                                  CMKTXTPage* page, bool* showsText, CMKTXTWindow* window) {
    // Lays out one page from start and reports in end the offset of the first character that did
    // not fit. A null page means the page is just measured, and then the window may supply the
    // text. The caller holds the render lock, as the processor is shared.
    if (!processor || start >= _totalFileLength) return false;
    // The first page of a book mostly undecodable starts with the notice, a
    // paragraph of its own, unless it leaves no room for the book's text.
    plat::Str notice = start == _fileStartPos && !undecodableNotice_.empty() ? undecodableNotice_ + u"\r\n" : u"";
    // A measured page's block ends where reading would end it, found in
    // the window's bytes when they hold it.
    int64_t blockEnd = start;
    std::string bytes;
    const bool endInWindow = !page && notice.empty() && window &&
                             window->blockEnd(start, _pageBlockSize, _totalFileLength, kMaxLineExtension, &blockEnd);
    if (!endInWindow && !readNextBlockBytes(&blockEnd, &bytes)) return false;
    // Measured pages take their text from the window when it holds the
    // block (the same code points as the block decoded alone).
    // The text is a view into the window, or into the block decoded here.
    std::u32string_view text;
    // Declared outside the branch below because text is a view into it and is still read in the
    // loop.
    std::u32string decoded;
    size_t windowFirst = 0;
    const bool inWindow = !page && notice.empty() && windowSlice(window, start, blockEnd, &text, &windowFirst);
    std::optional<CMKTXTBlock> block;
    if (!inWindow) {
        // The window knew the block's end but could not supply its characters, so nothing has been
        // read yet.
        if (endInWindow) bytes = readAt(start, blockEnd - start);
        block = decodeBlock(std::move(bytes), start);
        decoded = plat::str::toUtf32(block->text);
        text = decoded;
    }
    // Runs at most twice. The second pass has no notice, and the branch that repeats the loop
    // needs one.
    for (;;) {
        const std::u32string noticeText = plat::str::toUtf32(notice);
        const auto noticeChars = static_cast<int64_t>(noticeText.size());
        const std::wstring wide = TxtKitText(noticeText, text);

        processor->SetRect(TxtPageBox(rcPage));
        if (auto* enumerator = processor->GetLayoutEnumerator()) enumerator->Clear();
        uint8_t newParagraph = noticeChars > 0 || isNewParagraph(start, inWindow ? window : nullptr) ? 1 : 0;
        int32_t result = processor->LayoutTextContinued(wide.c_str(), &newParagraph, page ? 0 : 1);
        ISimpleBlockLayoutEnumerator* enumerator = processor->GetLayoutEnumerator();
        if (!enumerator) return false;
        enumerator->Reset();
        int64_t laid = enumerator->GetCharCount();
        // A count outside 1 to the text's length is taken as the whole text. Accepting 0 would end
        // the page where it starts, and paging forward would stand still.
        if (laid < 1 || laid > static_cast<int64_t>(wide.size())) laid = static_cast<int64_t>(wide.size());
        // The notice filled the page, which would then hold nothing of the book. It is dropped and
        // the text laid out alone.
        if (noticeChars > 0 && laid <= noticeChars && !text.empty()) {
            enumerator->Clear();
            notice.clear();
            continue;
        }
        // From here the count refers to the book's text, which is what the file offset is derived
        // from.
        laid -= noticeChars;
        // Blank lines that end the book wait for more text when blank lines
        // are collapsed or dropped; at the book's end there is none, so the
        // page takes them.
        if (result == kVeskLayoutFull && blockEnd >= _totalFileLength &&
            std::all_of(text.begin() + laid, text.end(), TxtIsBlank))
            laid = static_cast<int64_t>(text.size());
        if (inWindow) {
            *end = std::min(window->fileOffsetOfChar(windowFirst + static_cast<size_t>(laid)), _totalFileLength);
            if (showsText) *showsText = laid > 0;
            enumerator->Clear();
            return true;
        }
        // The count is in code points, the block's text in UTF-16 units. Three characters "a",
        // U+1F600, "b" are four units, because the middle one is a surrogate pair.
        size_t units = plat::str::utf16Index(block->text, static_cast<size_t>(laid));
        *end = std::min(block->fileOffsetOfIndex(units), _totalFileLength);
        if (showsText) *showsText = !notice.empty() || units > 0;
        if (page) {
            // The page takes its lines and characters from the enumerator, so this must come
            // before the Clear below. noticeUnits lets the search for hit rectangles skip the
            // notice.
            page->initPage(enumerator);
            page->pageContent = notice + block->text.substr(0, units);
            page->noticeUnits = notice.size();
        }
        enumerator->Clear();
        return true;
    }
}

CMKTXTEngine::PageData CMKTXTEngine::getPageDownPageData(const PageData& pageData) {
    TxtRenderLock hold;
    return pageDownLocked(pageData);
}

// The new page starts at the source's currentOffset, and its own currentOffset is where it ends. A
// source ending at 4000 gives, say, a page from 4000 to 5200, and passing that result in again
// continues at 5200. The caller must hold the render lock.
CMKTXTEngine::PageData CMKTXTEngine::pageDownLocked(const PageData& pageData) {
    auto source = std::dynamic_pointer_cast<CMKTXTDocPageData>(pageData);
    if (!source || !_pProcesser || _totalFileLength <= _fileStartPos) return nullptr;
    int64_t start = std::max(source->currentOffset(), _fileStartPos);
    auto page = std::make_shared<CMKTXTPage>();
    int64_t end = start;
    if (!layoutPageFrom(_pProcesser, source->rcPage(), start, &end, page.get())) return nullptr;
    auto result = std::static_pointer_cast<CMKTXTDocPageData>(CMKDocPageData::initWithPageData(*source));
    // The page number is the byte offset of the page's start, not a running count.
    result->setNPageNumber(start);
    result->setStartOffset(start);
    result->setCurrentOffset(end);
    result->setPageTextData(page);
    return result;
}

// Finds where the page before start begins. Text cannot be laid out backwards, so the preceding
// block is laid out as a whole, its line starts are noted, and the earliest one is sought whose
// remaining text fits a page. The caller holds the render lock.
std::optional<int64_t> CMKTXTEngine::pageUpStart(plat::Rect rcPage, int64_t start) {
    int64_t blockStart = start;
    std::optional<CMKTXTBlock> block = readPreBlockData(&blockStart);
    if (!block) return std::nullopt;
    std::u32string text = plat::str::toUtf32(block->text);
    std::wstring wide = TxtKitText(text);
    ISimpleBlockProcessor* processor = _pProcesser;
    __MP_BOX box = TxtPageBox(rcPage);

    // Lines of one page of this text.
    processor->SetRect(box);
    if (auto* enumerator = processor->GetLayoutEnumerator()) enumerator->Clear();
    uint8_t newParagraph = isNewParagraph(block->start) ? 1 : 0;
    processor->LayoutTextContinued(wide.c_str(), &newParagraph, 0);
    ISimpleBlockLayoutEnumerator* enumerator = processor->GetLayoutEnumerator();
    if (!enumerator) return std::nullopt;
    int64_t linesPerPage = 0;
    enumerator->Reset();
    while (enumerator->NextLine()) ++linesPerPage;
    enumerator->Clear();

    // The whole block in a tall box: its line starts.
    __MP_BOX tall = box;
    // The width is unchanged, so lines break as they do on a real page; the box just has room for
    // many more of them.
    tall.Y1 = box.Y1 * kTxtTallBoxPages;
    processor->SetRect(tall);
    // The flag is passed by address, so it is set afresh before each layout.
    newParagraph = isNewParagraph(block->start) ? 1 : 0;
    processor->LayoutTextContinued(wide.c_str(), &newParagraph, 0);
    enumerator->Reset();
    int64_t laid = std::min<int64_t>(enumerator->GetCharCount(), static_cast<int64_t>(text.size()));
    std::vector<int64_t> lineStarts;
    while (enumerator->NextLine()) {
        __MP_LINEINFO line = {};
        enumerator->GetLine(&line);
        lineStarts.push_back(line.nStartPos);
    }
    enumerator->Clear();
    // The page box is restored because the trial layouts below must run full where a real page
    // does.
    processor->SetRect(box);

    // The earliest line start from which the rest of the block fits on one
    // page, searched from a little before the last page's worth of lines.
    int64_t total = static_cast<int64_t>(lineStarts.size());
    // target counts lines from 1. With 50 lines and 20 to a page it is 30, less 2 is 28, so the
    // first trial starts at index 27. If the lines are equal, 28 to 30 overflow and 31 is the
    // first to leave just 20 lines. When one page holds the whole block, the search is skipped and
    // the page begins at the block's start.
    int64_t target = linesPerPage < total ? total - linesPerPage : 1;
    int64_t k = 0;
    if (target > 1) {
        target -= 2;
        for (;;) {
            k = target <= 0 ? 0 : lineStarts[static_cast<size_t>(std::min(target, total) - 1)];
            k = std::clamp<int64_t>(k, 0, laid);
            std::wstring rest(wide.begin() + k, wide.begin() + laid);
            size_t units = plat::str::utf16Index(block->text, static_cast<size_t>(k));
            uint8_t restStarts = isNewParagraph(block->fileOffsetOfIndex(units)) ? 1 : 0;
            int32_t result = processor->LayoutTextContinued(rest.c_str(), &restStarts, 1);
            if (auto* trial = processor->GetLayoutEnumerator()) trial->Clear();
            // Full means that text was left over, so the start moves down a line. The test against
            // total ends the search once there are no lines left to try.
            if (result == kVeskLayoutFull && target <= total) {
                ++target;
                continue;
            }
            break;
        }
    }
    size_t units = plat::str::utf16Index(block->text, static_cast<size_t>(std::max<int64_t>(k, 0)));
    int64_t newStart = k < 1 ? block->start : block->fileOffsetOfIndex(units);
    return std::max(newStart, _fileStartPos);
}

CMKTXTEngine::PageData CMKTXTEngine::getPageUpPageData(const PageData& pageData) {
    auto source = std::dynamic_pointer_cast<CMKTXTDocPageData>(pageData);
    if (!source || _totalFileLength <= _fileStartPos || source->startOffset() <= _fileStartPos) return nullptr;
    TxtRenderLock hold;
    if (!_pProcesser) return nullptr;
    // The search goes back from startOffset, where the current page begins, so that the previous
    // page ends about there.
    std::optional<int64_t> start = pageUpStart(source->rcPage(), source->startOffset());
    if (!start) return nullptr;
    auto from = std::static_pointer_cast<CMKTXTDocPageData>(CMKDocPageData::initWithPageData(*source));
    from->setStartOffset(*start);
    // pageDownLocked begins at currentOffset, so this is the value that places the page.
    from->setCurrentOffset(*start);
    // The previous page is laid out forward from the start found; the lock
    // is not re-entrant, so this runs under the hold taken above.
    return pageDownLocked(from);
}

CMKTXTEngine::PageData CMKTXTEngine::getDocPageDatafromWithAction(const PageData& pageData, int32_t action) {
    auto source = std::dynamic_pointer_cast<CMKTXTDocPageData>(pageData);
    if (!source) return nullptr;
    switch (action) {
        case kActionPrevious: return getPageUpPageData(source);
        case kActionNext: return getPageDownPageData(source);
        case kActionSame:
        case kActionSameAgain: {
            auto again = std::static_pointer_cast<CMKTXTDocPageData>(CMKDocPageData::initWithPageData(*source));
            // Putting currentOffset back to the page's start makes the forward step produce the
            // same page again, for instance after the layout has changed.
            again->setCurrentOffset(again->startOffset());
            return getPageDownPageData(again);
        }
        default: return nullptr;
    }
}

bool CMKTXTEngine::canPageNext(const PageData& pageData) {
    auto page = std::dynamic_pointer_cast<CMKTXTDocPageData>(pageData);
    // currentOffset is where the page ends, so the last page has it equal to the file length. Data
    // of another type gives false.
    return page && page->currentOffset() < _totalFileLength;
}

bool CMKTXTEngine::canPagePrevious(const PageData& pageData) {
    auto page = std::dynamic_pointer_cast<CMKTXTDocPageData>(pageData);
    return page && page->startOffset() > _fileStartPos;
}

std::shared_ptr<const plat::Image> CMKTXTEngine::getPageImage(const PageData& pageData) {
    auto flow = txtFlow();
    return flow ? flow->getPageImage(pageData) : nullptr;
}

CMKDocEngineBuilder::PixelBuffer CMKTXTEngine::getPageImageBytesToWidthToHeight(const PageData& pageData,
                                                                                 int64_t* width, int64_t* height) {
    PageData page = pageData;
    if (isPreOpenBook()) {
        // A pre-opened book draws its cover: the layout is made now, and page
        // data not laid out yet is laid out from where it starts.
        if (!prepareLayoutOfPreOpenedBook()) return nullptr;
        auto text = std::dynamic_pointer_cast<CMKTXTDocPageData>(pageData);
        if (text && !text->pageTextData()) page = getDocPageDatafromWithAction(pageData, kActionSame);
    }
    auto flow = txtFlow();
    // page is null when the cover's page could not be laid out, and then no picture is drawn.
    return flow && page ? flow->getPageImageBytesToWidthToHeight(page, width, height) : nullptr;
}
