// ICodeConvert, the kit-wide code converter of the PDF text layer: codes of
// the East Asian code pages and of CID collections to Unicode. A two-byte
// code is passed as a 16-bit value whose low 8 bits are its first byte.
#pragma once

#include <cstdint>

// Numbers that select a CID-to-Unicode table instead of a code page.
enum : int32_t {
    kCodeConvertGB1CID = 0x7F88FF00,   // Adobe-GB1
    kCodeConvertCNS1CID = 0x7F88FF01,  // Adobe-CNS1
};

class ICodeConvert {
public:
    // Decodes zero-terminated bytes of the code page: a byte above 0x80
    // begins a two-byte code with the next byte (code 0 when it is the last
    // byte), any other byte is a code of its own. Each code's Unicode value
    // is stored while fewer than capacity values are stored. Answers the
    // number stored, the number of codes for capacity 0, -1 for a capacity
    // below 0.
    virtual int32_t MultiByteToUnicode(int32_t codePage, const char* bytes, int32_t* out,
                                       int32_t capacity) = 0;
    // The Unicode value of one code (0 when there is none) in *out; answers 2.
    virtual int32_t CodeToUnicode(int32_t codePage, uint32_t code, uint16_t* out) = 0;
    virtual ~ICodeConvert() = default;
};
