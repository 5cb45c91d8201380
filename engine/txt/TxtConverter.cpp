// Decoding through iconv into UTF-16 little-endian units, a buffer at a time.
#include "txt/TxtConverter.h"

#include <iconv.h>

#include <cerrno>

namespace {

iconv_t TxtHandle(void* handle) { return static_cast<iconv_t>(handle); }

const iconv_t kTxtNotOpen = reinterpret_cast<iconv_t>(-1);

// Appends little-endian UTF-16 bytes as units (an odd last byte, which
// iconv never leaves, is dropped).
void TxtAppendUnits(std::u16string& text, const char* bytes, size_t length) {
    for (size_t at = 0; at + 1 < length; at += 2)
        text.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[at]) |
                                             (static_cast<unsigned char>(bytes[at + 1]) << 8)));
}

}  // namespace

TxtConverter::TxtConverter(const char* encoding) : handle_(iconv_open("UTF-16LE", encoding)) {}

TxtConverter::~TxtConverter() {
    if (ok()) iconv_close(TxtHandle(handle_));
}

bool TxtConverter::ok() const { return TxtHandle(handle_) != kTxtNotOpen; }

TxtDecoded TxtConverter::decode(std::string_view bytes) {
    TxtDecoded result;
    if (!ok()) {
        result.ok = false;
        return result;
    }
    iconv_t handle = TxtHandle(handle_);
    iconv(handle, nullptr, nullptr, nullptr, nullptr);
    result.text.reserve(bytes.size());
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = bytes.size();
    char buffer[4096];
    // The bytes, then with none left the shift back to the first state,
    // which writes what a stateful encoding still holds.
    bool flushing = false;
    for (;;) {
        char* out = buffer;
        size_t outLeft = sizeof buffer;
        flushing = flushing || inLeft == 0;
        const size_t done = flushing ? iconv(handle, nullptr, nullptr, &out, &outLeft)
                                     : iconv(handle, &in, &inLeft, &out, &outLeft);
        TxtAppendUnits(result.text, buffer, sizeof buffer - outLeft);
        if (done != static_cast<size_t>(-1)) {
            if (flushing) break;
            continue;
        }
        if (errno == E2BIG) continue;
        if (flushing) break;
        // EILSEQ: a sequence that does not decode; EINVAL: one cut at the end.
        result.ok = false;
        result.errorOffset = bytes.size() - inLeft;
        break;
    }
    return result;
}

TxtDecoded TxtConverter::decode(std::string_view bytes, const char* encoding) {
    TxtConverter converter(encoding);
    return converter.decode(bytes);
}

std::u32string TxtCodePointsOf(std::u16string_view text) {
    std::u32string codes;
    codes.reserve(text.size());
    for (size_t at = 0; at < text.size(); ++at) {
        const char32_t unit = text[at];
        if ((unit & 0xFC00) == 0xD800 && at + 1 < text.size() && (text[at + 1] & 0xFC00) == 0xDC00) {
            codes.push_back(0x10000 + ((unit - 0xD800) << 10) + (text[at + 1] - 0xDC00));
            ++at;
        } else {
            codes.push_back(unit);
        }
    }
    return codes;
}
