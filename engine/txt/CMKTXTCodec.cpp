// The byte side of plain-text books: decoding, byte counts of decoded
// prefixes and line breaks per text coding.
#include "txt/CMKTXTCodec.h"

#include <algorithm>
#include <string>

#include "txt/TxtConverter.h"

namespace {

// Bytes of the GB 18030 character that starts at `at`: one below 0x80, four
// when the second byte is a digit (the four-byte form), else two.
size_t TxtCodecGB18030Length(std::string_view bytes, size_t at) {
    auto lead = static_cast<unsigned char>(bytes[at]);
    if (lead < 0x80) return 1;
    if (at + 1 < bytes.size()) {
        auto next = static_cast<unsigned char>(bytes[at + 1]);
        if (next >= 0x30 && next <= 0x39) return 4;
    }
    return 2;
}

size_t TxtCodecUTF8Length(unsigned char lead) {
    if (lead < 0x80) return 1;
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    return 2;
}

// The UTF-16 unit pair at `at` in the coding's byte order.
bool TxtCodecUnitIs(std::string_view bytes, size_t at, int32_t coding, unsigned char value) {
    if (at + 1 >= bytes.size()) return false;
    auto first = static_cast<unsigned char>(bytes[at]);
    auto second = static_cast<unsigned char>(bytes[at + 1]);
    return coding == CMKTXTCodec::kCodingUTF16BE ? first == 0 && second == value : first == value && second == 0;
}

bool TxtCodecIsBreakAt(std::string_view bytes, size_t at, int32_t coding) {
    if (CMKTXTCodec::isUTF16(coding)) return TxtCodecUnitIs(bytes, at, coding, 0x0A) || TxtCodecUnitIs(bytes, at, coding, 0x0D);
    return bytes[at] == '\n' || bytes[at] == '\r';
}

// The first offset at or after `from` where a unit starts.
size_t TxtCodecAligned(size_t from, int64_t fileOffset, int32_t coding) {
    if (CMKTXTCodec::isUTF16(coding) && ((static_cast<uint64_t>(fileOffset) + from) & 1)) return from + 1;
    return from;
}

// The code points of the two-byte GB 18030 characters (lead 0x81 to 0xFE,
// trail 0x40 to 0xFE but 0x7F) and of the four-byte ones from 0x81308130
// to 0x8431A439 (the Basic Multilingual Plane's rest), as the converter
// decodes each; 0 where
// it does not decode one character. Filled once, decoding all of them in a
// few long runs.
struct TxtGB18030Tables {
    static constexpr size_t kTwoByte = 126 * 191;
    static constexpr size_t kFourByte = 39420;
    std::vector<char32_t> twoByte = std::vector<char32_t>(kTwoByte, 0);
    std::vector<char32_t> fourByte = std::vector<char32_t>(kFourByte, 0);

    TxtGB18030Tables() {
        std::string bytes;
        for (unsigned lead = 0x81; lead <= 0xFE; ++lead)
            for (unsigned trail = 0x40; trail <= 0xFE; ++trail)
                if (trail != 0x7F) bytes += {char(lead), char(trail)};
        fillFrom(bytes, 2, twoByte, [](std::string_view c) {
            return size_t(static_cast<unsigned char>(c[0]) - 0x81) * 191 + (static_cast<unsigned char>(c[1]) - 0x40);
        });
        bytes.clear();
        for (unsigned a = 0x81; a <= 0x84; ++a)
            for (unsigned b = 0x30; b <= 0x39; ++b)
                for (unsigned c = 0x81; c <= 0xFE; ++c)
                    for (unsigned d = 0x30; d <= 0x39 && bytes.size() < 4 * kFourByte; ++d)
                        bytes += {char(a), char(b), char(c), char(d)};
        fillFrom(bytes, 4, fourByte, fourByteIndex);
    }

    static size_t fourByteIndex(std::string_view c) {
        const auto u = [&](size_t i) { return size_t(static_cast<unsigned char>(c[i])); };
        return (((u(0) - 0x81) * 10 + (u(1) - 0x30)) * 126 + (u(2) - 0x81)) * 10 + (u(3) - 0x30);
    }

    // Decodes the characters of `width` bytes each in long runs; a run that
    // stops at a character that does not decode goes on after it.
    template <class Index>
    static void fillFrom(const std::string& bytes, size_t width, std::vector<char32_t>& table, Index index) {
        size_t at = 0;
        while (at < bytes.size()) {
            const size_t length = std::min(bytes.size() - at, width * 4096);
            std::string_view run(bytes.data() + at, length);
            TxtDecoded decoded = TxtConverter::decode(run, "GB18030");
            const size_t good = decoded.ok ? length : decoded.errorOffset / width * width;
            std::u32string codes = TxtCodePointsOf(TxtConverter::decode(run.substr(0, good), "GB18030").text);
            if (codes.size() == good / width)
                for (size_t k = 0; k < codes.size(); ++k) table[index(run.substr(k * width, width))] = codes[k];
            at += good + (good < length ? width : 0);
        }
    }
};

const TxtGB18030Tables& TxtGB18030() {
    static const TxtGB18030Tables tables;
    return tables;
}

// What a UTF-8 lead byte starts: the sequence's length (0 where the byte
// leads no shortest form), the range its second byte takes (no overlong
// forms, surrogates or values past U+10FFFF) and the lead's bits of the code.
struct Utf8Lead {
    size_t length = 0;
    unsigned low = 0x80, high = 0xBF;
    char32_t bits = 0;
};

Utf8Lead ReadUtf8Lead(unsigned lead) {
    Utf8Lead start;
    if (lead >= 0xC2 && lead <= 0xDF) {
        start.length = 2;
        start.bits = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        start.length = 3;
        start.bits = lead & 0x0F;
        if (lead == 0xE0) start.low = 0xA0;
        if (lead == 0xED) start.high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        start.length = 4;
        start.bits = lead & 0x07;
        if (lead == 0xF0) start.low = 0x90;
        if (lead == 0xF4) start.high = 0x8F;
    }
    return start;
}

bool TxtDecodeUTF8(std::string_view bytes, std::u32string* out) {
    const auto* at = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = at + bytes.size();
    // Never more code points than bytes: written in place, then cut.
    out->resize(bytes.size());
    char32_t* put = out->data();
    while (at < end) {
        const unsigned lead = *at;
        if (lead < 0x80) {
            *put++ = lead;
            ++at;
            continue;
        }
        // Only the shortest forms of scalar values, as the converter takes.
        const Utf8Lead start = ReadUtf8Lead(lead);
        const size_t length = start.length;
        if (length == 0 || static_cast<size_t>(end - at) < length) return false;
        char32_t code = start.bits;
        for (size_t k = 1; k < length; ++k) {
            const unsigned next = at[k];
            if (next < (k == 1 ? start.low : 0x80) || next > (k == 1 ? start.high : 0xBF)) return false;
            code = (code << 6) | (next & 0x3F);
        }
        // A byte-order mark is left to the converter.
        if (code == 0xFEFF) return false;
        *put++ = code;
        at += length;
    }
    out->resize(static_cast<size_t>(put - out->data()));
    return true;
}

bool TxtDecodeGB18030(std::string_view bytes, std::u32string* out) {
    const TxtGB18030Tables& tables = TxtGB18030();
    const auto* at = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = at + bytes.size();
    out->resize(bytes.size());
    char32_t* put = out->data();
    while (at < end) {
        const unsigned lead = *at;
        if (lead < 0x80) {
            *put++ = lead;
            ++at;
            continue;
        }
        if (lead == 0x80 || lead == 0xFF || end - at < 2) return false;
        char32_t code = 0;
        if (at[1] >= 0x30 && at[1] <= 0x39) {
            if (lead > 0x84 || end - at < 4 || at[2] < 0x81 || at[2] > 0xFE || at[3] < 0x30 || at[3] > 0x39) return false;
            const size_t index = TxtGB18030Tables::fourByteIndex(std::string_view(reinterpret_cast<const char*>(at), 4));
            if (index >= TxtGB18030Tables::kFourByte) return false;
            code = tables.fourByte[index];
            at += 4;
        } else {
            if (at[1] < 0x40 || at[1] == 0x7F || at[1] == 0xFF) return false;
            code = tables.twoByte[size_t(lead - 0x81) * 191 + (at[1] - 0x40)];
            at += 2;
        }
        if (code == 0 || code == 0xFEFF) return false;
        *put++ = code;
    }
    out->resize(static_cast<size_t>(put - out->data()));
    return true;
}

}  // namespace

bool CMKTXTCodec::decodeCodePoints(std::string_view bytes, int32_t coding, std::u32string* out) {
    if (coding == kCodingUTF8 || coding == kCodingUTF8Mark) return TxtDecodeUTF8(bytes, out);
    if (coding == kCodingGB18030) return TxtDecodeGB18030(bytes, out);
    return false;
}

const char* CMKTXTCodec::encodingName(int32_t coding) {
    switch (coding) {
        case kCodingGB18030: return "GB18030";
        case kCodingUTF16BE: return "UTF-16BE";
        case kCodingUTF16LE: return "UTF-16LE";
        case kCodingUTF8:
        case kCodingUTF8Mark: return "UTF-8";
        case kCodingBig5: return "BIG5";
        default: return "UTF-32LE";
    }
}

int64_t CMKTXTCodec::textStart(int32_t coding) {
    switch (coding) {
        case kCodingUTF16BE:
        case kCodingUTF16LE: return 2;
        case kCodingUTF8Mark: return 3;
        default: return 0;
    }
}

bool CMKTXTCodec::isUTF16(int32_t coding) { return coding == kCodingUTF16BE || coding == kCodingUTF16LE; }

int32_t CMKTXTCodec::unitSize(int32_t coding) { return isUTF16(coding) ? 2 : 1; }

std::optional<std::u16string> CMKTXTCodec::decode(std::string_view bytes, int32_t coding) {
    if (bytes.empty()) return std::u16string();
    TxtDecoded decoded = TxtConverter::decode(bytes, encodingName(coding));
    if (!decoded.ok) return std::nullopt;
    return std::move(decoded.text);
}

size_t CMKTXTCodec::undecodableLength(std::string_view bytes, int32_t coding) {
    if (bytes.empty()) return 0;
    switch (coding) {
        case kCodingUTF8:
        case kCodingUTF8Mark: {
            const Utf8Lead start = ReadUtf8Lead(static_cast<unsigned char>(bytes[0]));
            if (start.length == 0) return 1;
            size_t taken = 1;
            while (taken < start.length && taken < bytes.size()) {
                auto next = static_cast<unsigned char>(bytes[taken]);
                if (taken == 1 ? next < start.low || next > start.high : (next & 0xC0) != 0x80) break;
                ++taken;
            }
            return taken;
        }
        case kCodingUTF16BE:
        case kCodingUTF16LE: return std::min<size_t>(2, bytes.size());
        case kCodingGB18030:
        case kCodingBig5: return 1;
        default: return std::min<size_t>(4, bytes.size());
    }
}

std::u16string CMKTXTCodec::decodeReplacing(std::string_view bytes, int32_t coding, std::vector<Stretch>* stretches) {
    std::u16string text;
    TxtConverter decoder(encodingName(coding));
    auto add = [&](size_t length, std::u16string_view units, bool replaced) {
        text.append(units);
        if (!stretches) return;
        if (!replaced && !stretches->empty() && !stretches->back().replaced) {
            stretches->back().bytes += length;
            stretches->back().units += units.size();
        } else {
            stretches->push_back({length, units.size(), replaced});
        }
    };
    // Decoded a window at a time, so that a line with many bad bytes is not
    // decoded again from each of them to its end.
    constexpr size_t kWindow = 256;
    size_t at = 0;
    while (at < bytes.size()) {
        const size_t rest = bytes.size() - at;
        const size_t window = std::min(rest, kWindow);
        TxtDecoded decoded = decoder.decode(bytes.substr(at, window));
        const size_t good = decoded.ok ? window : std::min(decoded.errorOffset, window);
        if (good > 0) add(good, decoded.text, false);
        at += good;
        // A character the window's end cut is read with the next window.
        const bool cutByTheWindow = !decoded.ok && window < rest && good > 0 && good + 4 > window;
        if (decoded.ok || cutByTheWindow) continue;
        const size_t bad = std::max<size_t>(1, undecodableLength(bytes.substr(at), coding));
        add(bad, u"\uFFFD", true);
        at += bad;
    }
    return text;
}

size_t CMKTXTCodec::bytesOfUnits(std::string_view bytes, int32_t coding, std::u16string_view text, size_t units) {
    size_t at = 0, unit = 0;
    while (unit < units && unit < text.size() && at < bytes.size()) {
        bool pair = (text[unit] & 0xFC00) == 0xD800 && unit + 1 < text.size();
        switch (coding) {
            case kCodingGB18030: at += TxtCodecGB18030Length(bytes, at); break;
            case kCodingUTF16BE:
            case kCodingUTF16LE: at += pair ? 4 : 2; break;
            case kCodingUTF8:
            case kCodingUTF8Mark: at += TxtCodecUTF8Length(static_cast<unsigned char>(bytes[at])); break;
            // The converter takes 0x80 alone as well.
            case kCodingBig5: at += static_cast<unsigned char>(bytes[at]) <= 0x80 ? 1 : 2; break;
            default: at += 4; break;
        }
        unit += pair ? 2 : 1;
    }
    if (unit >= text.size()) return bytes.size();
    return at < bytes.size() ? at : bytes.size();
}

bool CMKTXTCodec::isLineFeedAt(std::string_view bytes, size_t at, int64_t fileOffset, int32_t coding) {
    if (at >= bytes.size()) return false;
    if (isUTF16(coding)) return TxtCodecAligned(at, fileOffset, coding) == at && TxtCodecUnitIs(bytes, at, coding, 0x0A);
    return bytes[at] == '\n';
}

bool CMKTXTCodec::isCarriageReturnAt(std::string_view bytes, size_t at, int64_t fileOffset, int32_t coding) {
    if (at >= bytes.size()) return false;
    if (isUTF16(coding)) return TxtCodecAligned(at, fileOffset, coding) == at && TxtCodecUnitIs(bytes, at, coding, 0x0D);
    return bytes[at] == '\r';
}

size_t CMKTXTCodec::findNextLineBreak(std::string_view bytes, size_t from, int64_t fileOffset, int32_t coding) {
    size_t step = static_cast<size_t>(unitSize(coding));
    for (size_t at = TxtCodecAligned(from, fileOffset, coding); at + step <= bytes.size(); at += step) {
        if (isLineFeedAt(bytes, at, fileOffset, coding)) return at;
        if (isCarriageReturnAt(bytes, at, fileOffset, coding))
            return isLineFeedAt(bytes, at + step, fileOffset, coding) ? at + step : at;
    }
    return npos;
}

size_t CMKTXTCodec::findLastLineBreak(std::string_view bytes, int64_t fileOffset, int32_t coding) {
    size_t step = static_cast<size_t>(unitSize(coding));
    if (bytes.size() < step) return npos;
    size_t at = bytes.size() - step;
    if (isUTF16(coding) && ((static_cast<uint64_t>(fileOffset) + at) & 1)) {
        if (at == 0) return npos;
        --at;
    }
    for (;;) {
        if (TxtCodecIsBreakAt(bytes, at, coding)) return at;
        if (at < step) return npos;
        at -= step;
    }
}
