// TxtConverter: the kit's decoder of one encoding's bytes into UTF-16 text
// through the C library's iconv, with the offset of the first byte that
// does not decode. Encodings are iconv names ("GB18030", "UTF-16BE", "BIG5",
// ...).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

struct TxtDecoded {
    std::u16string text;
    bool ok = true;
    // The offset of the first byte not decoded (also the first byte of a
    // character cut at the end), when !ok.
    size_t errorOffset = 0;
};

class TxtConverter {
public:
    // Opens the converter once for many decodes.
    explicit TxtConverter(const char* encoding);
    ~TxtConverter();
    TxtConverter(const TxtConverter&) = delete;
    TxtConverter& operator=(const TxtConverter&) = delete;

    // False when iconv does not know the encoding: every decode then fails
    // at offset 0.
    bool ok() const;
    // Decodes the bytes whole from the converter's first state, whatever
    // the last decode left; up to the first byte that does not decode, and
    // that byte's offset, when one does not. One thread at a time.
    TxtDecoded decode(std::string_view bytes);

    // One decode with a converter of its own.
    static TxtDecoded decode(std::string_view bytes, const char* encoding);

private:
    void* handle_;
};

// The code points of well-formed UTF-16 text (a lone surrogate stands for
// itself).
std::u32string TxtCodePointsOf(std::u16string_view text);
