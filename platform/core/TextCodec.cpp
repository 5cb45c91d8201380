// Legacy encodings through iconv, with the offset of the first bad byte.
#include <iconv.h>

#include <cerrno>
#include <cstring>

#include "core/Text.h"

namespace plat::text {

namespace {

// Closes the converter on every path.
class Converter {
public:
    Converter(const std::string& to, const std::string& from)
        : m_cd(iconv_open(to.c_str(), from.c_str())) {}
    ~Converter() {
        if (ok()) iconv_close(m_cd);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    // iconv_open reports failure as -1 cast to iconv_t, not as null.
    bool ok() const { return m_cd != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return m_cd; }

private:
    iconv_t m_cd;
};

// Maps ASCII letters only, whatever the locale: 'b' (98) becomes 'B' (66).
std::string Upper(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return out;
}

}  // namespace

std::string iconvName(std::string_view encoding) {
    // Upper-casing first makes the matches below ignore case; a name with no mapping goes on to
    // iconv in upper case.
    std::string name = Upper(encoding);
    // glibc knows neither of the internal names the kits use.
    if (name == "UCS-4-INTERNAL" || name == "INTERNAL") return "UTF-32LE";
    if (name == "UCS-2-INTERNAL") return "UCS-2LE";
    if (name == "BIG5-E") return "BIG5-HKSCS";
    if (name == "MACROMAN") return "MACINTOSH";
    return name;
}

// Naming the byte order keeps iconv from writing a byte order mark, and decode relies on it when
// it joins the bytes.
Decoder::Decoder(std::string_view encoding)
    : m_cd(iconv_open("UTF-16LE", iconvName(encoding).c_str())) {}

Decoder::~Decoder() {
    if (ok()) iconv_close(static_cast<iconv_t>(m_cd));
}

bool Decoder::ok() const { return m_cd != reinterpret_cast<void*>(-1); }

Decoded Decoder::decode(std::string_view bytes) {
    Decoded result;
    if (!ok()) {
        result.ok = false;
        return result;
    }
    auto cd = static_cast<iconv_t>(m_cd);
    // The first state again, whatever the last decode left.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    std::string out;
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = bytes.size();
    char buffer[4096];
    while (inLeft > 0) {
        char* o = buffer;
        size_t oLeft = sizeof buffer;
        size_t r = iconv(cd, &in, &inLeft, &o, &oLeft);
        // Appended before the error check, so a failed decode still returns the text ahead of the
        // bad byte.
        out.append(buffer, static_cast<size_t>(o - buffer));
        if (r == static_cast<size_t>(-1)) {
            // Only the buffer is full: iconv has moved `in` and `inLeft` past what it converted,
            // so the next round goes on from there.
            if (errno == E2BIG) continue;
            // EILSEQ: a bad sequence; EINVAL: a sequence cut at the end.
            result.ok = false;
            // iconv stops at the start of the bad sequence: with 10 bytes given and 4 left, the
            // offset is 6.
            result.errorOffset = bytes.size() - inLeft;
            break;
        }
    }
    // A converter may hold back a character until it sees what follows; a call with no input
    // writes it out. After a failure this is skipped.
    if (result.ok) {
        char* o = buffer;
        size_t oLeft = sizeof buffer;
        iconv(cd, nullptr, nullptr, &o, &oLeft);
        out.append(buffer, static_cast<size_t>(o - buffer));
    }
    // Two bytes make one unit, low byte first: 0x2D, 0x4E give 0x4E2D. Going through unsigned char
    // stops a byte of 0x80 or more from sign-extending into the other half.
    result.text.resize(out.size() / 2);
    for (size_t i = 0; i < result.text.size(); ++i)
        result.text[i] = static_cast<char16_t>(static_cast<unsigned char>(out[2 * i]) |
                                               (static_cast<unsigned char>(out[2 * i + 1]) << 8));
    return result;
}

// Opens and closes a converter for each call; a caller with many texts in one encoding can keep a
// Decoder instead.
Decoded decode(std::string_view bytes, std::string_view encoding) { return Decoder(encoding).decode(bytes); }

Encoded encode(std::u16string_view text, std::string_view encoding) {
    Encoded result;
    Converter cd(iconvName(encoding), "UTF-16LE");
    if (!cd.ok()) {
        result.ok = false;
        return result;
    }
    std::string in;
    in.resize(text.size() * 2);
    for (size_t i = 0; i < text.size(); ++i) {
        // Low byte first whatever the host's order, to match the "UTF-16LE" the converter was
        // opened with.
        in[2 * i] = static_cast<char>(text[i] & 0xFF);
        in[2 * i + 1] = static_cast<char>(text[i] >> 8);
    }
    char* p = in.data();
    size_t inLeft = in.size();
    char buffer[4096];
    while (inLeft > 0) {
        char* o = buffer;
        size_t oLeft = sizeof buffer;
        size_t r = iconv(cd.get(), &p, &inLeft, &o, &oLeft);
        result.bytes.append(buffer, static_cast<size_t>(o - buffer));
        if (r == static_cast<size_t>(-1)) {
            if (errno == E2BIG) continue;
            result.ok = false;
            // Bytes consumed, halved into units: 6 units are 12 bytes, so with 8 left the index is
            // 2.
            result.errorIndex = (in.size() - inLeft) / 2;
            return result;
        }
    }
    char* o = buffer;
    size_t oLeft = sizeof buffer;
    // Stateful encodings such as ISO-2022-JP need a closing sequence back to their first state,
    // which this call writes.
    iconv(cd.get(), nullptr, nullptr, &o, &oLeft);
    result.bytes.append(buffer, static_cast<size_t>(o - buffer));
    return result;
}

}  // namespace plat::text
