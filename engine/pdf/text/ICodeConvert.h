// ICodeConvert, the kit-wide code converter of the PDF text layer: codes of
// the East Asian code pages and of CID collections to Unicode and back, and
// UTF-16 / UTF-32 conversion. A two-byte code is passed as a 16-bit value
// whose low 8 bits are its first byte.
#pragma once

#include <cstdint>
#include <string>

// Numbers that select a CID-to-Unicode table instead of a code page.
enum : int32_t {
    kCodeConvertGB1CID = 0x7F88FF00,   // Adobe-GB1
    kCodeConvertCNS1CID = 0x7F88FF01,  // Adobe-CNS1
};

class ICodeConvert {
public:
    // Each value's low 16 bits through UnicodeToCode: a one-byte code is
    // written as one byte, a two-byte code as two (first byte first). The
    // string ends at the first value without a code. Answers its length.
    virtual int32_t UnicodeToMultiByte(int32_t codePage, const int32_t* values, int32_t count,
                                       std::string& out) = 0;
    // Decodes zero-terminated bytes of the code page: a byte above 0x80
    // begins a two-byte code with the next byte (code 0 when it is the last
    // byte), any other byte is a code of its own. Each code's Unicode value
    // is stored while fewer than capacity values are stored. Answers the
    // number stored, the number of codes for capacity 0, -1 for a capacity
    // below 0.
    virtual int32_t MultiByteToUnicode(int32_t codePage, const char* bytes, int32_t* out,
                                       int32_t capacity) = 0;
    // As UnicodeToMultiByte over UTF-16LE bytes (an odd last byte ignored).
    virtual int32_t UTF16ToMultiByte(int32_t codePage, const uint8_t* bytes, int32_t length,
                                     std::string& out) = 0;
    // As MultiByteToUnicode (a byte of 0x80 or above begins a two-byte
    // code), writing UTF-16LE bytes while they fit below capacity; no
    // terminator. Answers the bytes written, twice the code count for
    // capacity 0, -1 for a capacity below 0.
    virtual int32_t MultiByteToUTF16(int32_t codePage, const char* bytes, uint8_t* out,
                                     int32_t capacity) = 0;
    // The Unicode value of one code (0 when there is none) in *out; answers 2.
    virtual int32_t CodeToUnicode(int32_t codePage, uint32_t code, uint16_t* out) = 0;
    // The code of one character in *out (0 when none); answers 0 for none,
    // 1 for a code below 256, else 2.
    virtual int32_t UnicodeToCode(int32_t codePage, uint32_t unicode, uint16_t* out) = 0;
    // UTF-16 units (one per cell) up to a zero unit or count code points;
    // writes the code points and a terminating 0 when out is given. Answers
    // the number of code points, -1 for a high surrogate without its low one.
    virtual int32_t UTF16ToUTF32(const int32_t* units, int32_t count, int32_t* out) = 0;
    // Code points up to a zero value or count values; writes the units and a
    // terminating 0 when out is given. Answers the number of units, -1 for a
    // value above U+10FFFF or a surrogate.
    virtual int32_t UTF32ToUTF16(const int32_t* values, int32_t count, int32_t* out) = 0;
    virtual int32_t WideUTF16ToUTF32(const std::wstring& text, int32_t count, int32_t* out) = 0;
    // Replaces text by the UTF-16 units of the code points (one per wide
    // character); on a negative answer text is left as it was.
    virtual int32_t UTF32ToWideUTF16(const int32_t* values, int32_t count, std::wstring& text) = 0;
    virtual bool IsGBDoubleByte(uint16_t code) = 0;
    virtual bool IsBig5DoubleByte(uint16_t code) = 0;
    virtual ~ICodeConvert() = default;
};
