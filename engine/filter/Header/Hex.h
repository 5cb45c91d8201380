// The ASCII hexadecimal text filter: two hexadecimal digits per byte, the data
// ends with '>'.
#pragma once

#include "Filter.h"
#include "TextDecoder.h"

class CHexDe : public CTextDecoder {
public:
    int Decode(uint8_t* destination, uint32_t* length) override;
};

class CHexEn : public CEncoder {
public:
    static constexpr int kLineLength = 80;

    int Init(void* opaque, FilterWriteProc write) override;
    // Takes no parameters: 0.
    int SetParams(const void* params) override;
    // Lower-case digits, a LF after every 80 characters; the length, or -1.
    int Encode(const uint8_t* data, int32_t length) override;
    // Everything is written by Encode: 0.
    int Flush() override;
    // Writes '>': 1, or -1.
    int Encode_EOD() override;

private:
    void* m_opaque = nullptr;
    FilterWriteProc m_write = nullptr;
    int m_column = 0;            // characters on the current output line
};
