// How a plain-text book's coding is decided: the byte-order mark, then a
// UTF-8 test over 100 bytes from the first byte above 0x7F (ASCII alone
// decides nothing, and a start of ASCII only reads as UTF-8), then a Big5
// score over the first 4 KiB, else GB 18030; and how much of the book's
// start decodes in the coding found.
#include "txt/TxtEncodingDetect.h"

#include <algorithm>
#include <array>

#include "txt/CMKTXTCodec.h"
#include "txt/TxtConverter.h"

namespace {

// One weighted Big5 cell.
struct TxtBig5Cell {
    uint8_t lead;
    uint8_t trail;
    int32_t weight;
};

constexpr TxtBig5Cell kTxtBig5Cells[] = {
#include "txt/CMKTXTBig5Weights.inc"
};

constexpr int kTxtBig5Rows = 94;
constexpr int kTxtBig5Columns = 158;
using TxtBig5Table = std::array<std::array<int32_t, kTxtBig5Columns>, kTxtBig5Rows>;

// The column of a trail byte: 0x40-0x7E from 0, 0xA1-0xFE from 64; -1 for
// any other byte.
int TxtBig5Column(uint8_t trail) {
    if (trail >= 0x40 && trail <= 0x7E) return trail - 0x40;
    if (trail >= 0xA1 && trail <= 0xFE) return trail - 0x61;
    return -1;
}

// The weights, filled once on first use from any thread.
const TxtBig5Table& TxtBig5Weights() {
    static const TxtBig5Table table = [] {
        TxtBig5Table filled{};
        for (const TxtBig5Cell& cell : kTxtBig5Cells) {
            int column = TxtBig5Column(cell.trail);
            if (cell.lead >= 0xA1 && column >= 0) filled[cell.lead - 0xA1][column] = cell.weight;
        }
        return filled;
    }();
    return table;
}

bool TxtHasHighByte(const uint8_t* bytes, size_t length) {
    for (size_t i = 0; i < length; ++i)
        if (bytes[i] >= 0x80) return true;
    return false;
}

// The length of a sample without a UTF-8 sequence that its end cuts (a lead
// byte whose continuation bytes run past the end, and those that are
// there): a character the sample cut is neither right nor wrong.
size_t TxtLengthWithoutCutSequence(const uint8_t* bytes, size_t length) {
    for (size_t back = 1; back <= 3 && back <= length; ++back) {
        uint8_t byte = bytes[length - back];
        if ((byte & 0xC0) == 0x80) continue;
        size_t needed = byte >= 0xF8 ? 1 : byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        return needed > back ? length - back : length;
    }
    return length;
}

// Bytes that leave a line blank in every coding: NUL (the other half of a
// UTF-16 unit), tab, line feed, carriage return and space.
bool TxtIsBlankByte(char byte) { return byte == 0 || byte == '\t' || byte == '\n' || byte == '\r' || byte == ' '; }

}  // namespace

int32_t TxtEncodingDetect::big5Weight(uint8_t lead, uint8_t trail) {
    int column = TxtBig5Column(trail);
    if (lead < 0xA1 || column < 0) return 0;
    return TxtBig5Weights()[lead - 0xA1][column];
}

bool TxtEncodingDetect::isUTF8WithoutMark(const uint8_t* bytes, size_t length) {
    if (!bytes) return false;
    int expected = 0;
    for (size_t i = 0; i < length; ++i) {
        uint8_t byte = bytes[i];
        if (expected == 0) {
            if (byte >= 0x80) {
                int ones = 0;
                for (uint8_t mask = 0x80; mask && (byte & mask); mask >>= 1) ++ones;
                expected = ones - 1;
                if (expected == 0) return false;  // a continuation byte without a lead
            }
        } else {
            if ((byte & 0xC0) != 0x80) return false;
            --expected;
        }
    }
    return TxtHasHighByte(bytes, length);
}

bool TxtEncodingDetect::isLikelyUTF8(const uint8_t* bytes, size_t length) {
    if (!bytes) return false;
    length = TxtLengthWithoutCutSequence(bytes, length);
    size_t ascii = 0, utf8 = 0;
    auto follower = [&](size_t at) { return at < length && bytes[at] >= 0x80 && bytes[at] <= 0xBF; };
    for (size_t i = 0; i < length; ++i) {
        uint8_t byte = bytes[i];
        if (byte < 0x80) {
            ++ascii;
        } else if (byte >= 0xC0 && byte <= 0xDF && follower(i + 1)) {
            utf8 += 2;
            i += 1;
        } else if (byte >= 0xE0 && byte <= 0xEF && follower(i + 1) && follower(i + 2)) {
            utf8 += 3;
            i += 2;
        }
    }
    if (ascii == length) return false;
    auto rate = static_cast<int32_t>(100.0f * static_cast<float>(utf8) / static_cast<float>(length - ascii));
    return rate > 98 || (rate > 95 && utf8 > 30);
}

int32_t TxtEncodingDetect::big5Score(const uint8_t* bytes, size_t length) {
    if (!bytes) return 0;
    int64_t leads = 1, valid = 1, sum = 0, base = 1;
    for (size_t i = 0; i + 1 < length; ++i) {
        uint8_t lead = bytes[i];
        if (lead <= 0x7E) continue;
        ++leads;
        uint8_t trail = bytes[++i];
        if (lead >= 0xA1 && lead <= 0xF9 && TxtBig5Column(trail) >= 0) {
            ++valid;
            base += 500;
            int32_t weight = big5Weight(lead, trail);
            int row = lead - 0xA1;
            if (weight != 0)
                sum += weight;
            else if (row >= 3 && row <= 37)
                sum += 200;
        }
    }
    float score = 50.0f * static_cast<float>(valid) / static_cast<float>(leads) +
                  50.0f * static_cast<float>(sum) / static_cast<float>(base);
    // Weights above 500 can lift the second half past 50: the score keeps
    // to its range of 0 to 100.
    return std::min(static_cast<int32_t>(score), 100);
}

int32_t TxtEncodingDetect::codingOfSample(const uint8_t* bytes, size_t length) {
    if ((length < 100 && isUTF8WithoutMark(bytes, length)) || isLikelyUTF8(bytes, length))
        return CMKTXTCodec::kCodingUTF8;
    return CMKTXTCodec::kCodingGB18030;
}

int32_t TxtEncodingDetect::codingOfHead(std::string_view head) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(head.data());
    if (head.size() < 2) return CMKTXTCodec::kCodingShort;
    if (bytes[0] == 0xFF && bytes[1] == 0xFE) return CMKTXTCodec::kCodingUTF16LE;
    if (bytes[0] == 0xFE && bytes[1] == 0xFF) return CMKTXTCodec::kCodingUTF16BE;
    if (bytes[0] == 0xEF && bytes[1] == 0xBB)
        return head.size() >= 3 && bytes[2] == 0xBF ? CMKTXTCodec::kCodingUTF8Mark : CMKTXTCodec::kCodingGB18030;
    // ASCII decides nothing: the sample starts at the first byte above 0x7F
    // of what was read, and a start of ASCII only reads as UTF-8 (which
    // ASCII is).
    size_t sampleStart = 0;
    if (!TxtHasHighByte(bytes, std::min(head.size(), kUTF8SampleBytes))) {
        auto high = std::find_if(head.begin(), head.end(), [](char c) { return static_cast<uint8_t>(c) >= 0x80; });
        if (high == head.end()) return CMKTXTCodec::kCodingUTF8;
        sampleStart = static_cast<size_t>(high - head.begin());
    }
    int32_t coding = codingOfSample(bytes + sampleStart, std::min(head.size() - sampleStart, kUTF8SampleBytes));
    if (coding != CMKTXTCodec::kCodingGB18030) return coding;

    // Not UTF-8: Big5 when the sample scores like Big5 text and decodes as
    // Big5 (a character cut by the end of the sample does not count).
    std::string_view sample = head.substr(0, kDetectionBytes);
    if (big5Score(bytes, sample.size()) < kBig5Threshold) return coding;
    TxtDecoded decoded = TxtConverter::decode(sample, "BIG5");
    bool cutAtTheEnd = !decoded.ok && sample.size() == kDetectionBytes && decoded.errorOffset + 1 >= sample.size();
    return decoded.ok || cutAtTheEnd ? CMKTXTCodec::kCodingBig5 : coding;
}

int32_t TxtEncodingDetect::readabilityOf(std::string_view bytes, int64_t fileOffset, int32_t coding, bool toTheEnd) {
    size_t lines = 0, undecodable = 0, at = 0;
    while (at < bytes.size()) {
        size_t lineBreak = CMKTXTCodec::findNextLineBreak(bytes, at, fileOffset, coding);
        bool last = lineBreak == CMKTXTCodec::npos;
        size_t end = last ? bytes.size()
                          : std::min(bytes.size(), lineBreak + static_cast<size_t>(CMKTXTCodec::unitSize(coding)));
        std::string_view line = bytes.substr(at, end - at);
        at = end;
        // A last line the read cut off counts only when it is the only one.
        if (last && !toTheEnd && lines > 0) break;
        if (std::all_of(line.begin(), line.end(), TxtIsBlankByte)) continue;
        ++lines;
        if (CMKTXTCodec::decode(line, coding)) continue;
        if (last && !toTheEnd) {
            TxtDecoded decoded = TxtConverter::decode(line, CMKTXTCodec::encodingName(coding));
            if (decoded.errorOffset + 4 > line.size()) continue;
        }
        ++undecodable;
    }
    if (lines == 0) return toTheEnd ? kTextEmpty : kTextReadable;
    return undecodable * 2 > lines ? kTextMostlyUndecodable : kTextReadable;
}
