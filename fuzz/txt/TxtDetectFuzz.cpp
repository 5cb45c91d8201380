// The plain-text kit's encoding detection and its byte counts over
// arbitrary bytes: every test answers within its range, and for each coding
// the bytes that a prefix of the decoded text took decode to exactly that
// prefix; decoding with replacement accounts for every byte.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "txt/CMKTXTCodec.h"
#include "txt/TxtEncodingDetect.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 16)) return 0;
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    int32_t coding = TxtEncodingDetect::codingOfHead(bytes);
    if (coding < 0 || coding > 6) std::abort();
    int32_t score = TxtEncodingDetect::big5Score(data, size);
    if (score < 0 || score > 100) std::abort();
    TxtEncodingDetect::isUTF8WithoutMark(data, size);
    TxtEncodingDetect::isLikelyUTF8(data, size);

    for (int32_t each = 0; each <= 6; ++each) {
        std::optional<std::u16string> text = CMKTXTCodec::decode(bytes, each);
        if (!text) continue;
        for (size_t units : {size_t(1), text->size() / 3, text->size() / 2, text->size()}) {
            size_t taken = CMKTXTCodec::bytesOfUnits(bytes, each, *text, units);
            if (taken > size) std::abort();
            // A count inside a surrogate pair takes the whole pair.
            size_t whole = std::min(units, text->size());
            if (whole > 0 && whole < text->size() && (text->at(whole - 1) & 0xFC00) == 0xD800) ++whole;
            std::optional<std::u16string> prefix = CMKTXTCodec::decode(bytes.substr(0, taken), each);
            if (!prefix || *prefix != text->substr(0, whole)) std::abort();
        }
        size_t lineBreak = CMKTXTCodec::findNextLineBreak(bytes, 0, 0, each);
        if (lineBreak != CMKTXTCodec::npos && lineBreak >= size) std::abort();
    }

    // Decoding with replacement: the stretches cover the bytes and the text
    // in order, each one that decoded gives its own text, and each one that
    // did not is one U+FFFD.
    for (int32_t each = 0; each <= 6; ++each) {
        std::vector<CMKTXTCodec::Stretch> stretches;
        std::u16string text = CMKTXTCodec::decodeReplacing(bytes, each, &stretches);
        size_t at = 0, unit = 0;
        for (const CMKTXTCodec::Stretch& stretch : stretches) {
            if (stretch.bytes == 0 || at + stretch.bytes > size || unit + stretch.units > text.size()) std::abort();
            std::u16string_view piece(text.data() + unit, stretch.units);
            if (stretch.replaced) {
                if (piece != u"\uFFFD") std::abort();
            } else {
                std::optional<std::u16string> decoded = CMKTXTCodec::decode(bytes.substr(at, stretch.bytes), each);
                if (!decoded || *decoded != piece) std::abort();
            }
            at += stretch.bytes;
            unit += stretch.units;
        }
        if (at != size || unit != text.size()) std::abort();
        int32_t readability = TxtEncodingDetect::readabilityOf(bytes, 0, each, size % 2 == 0);
        if (readability < TxtEncodingDetect::kTextReadable || readability > TxtEncodingDetect::kTextMostlyUndecodable)
            std::abort();
    }
    return 0;
}
