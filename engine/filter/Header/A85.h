// The ASCII base-85 text filter: four bytes become five characters from '!'
// to 'u' ('z' for four zero bytes), the data ends with "~>".
#pragma once

#include "Filter.h"
#include "TextDecoder.h"

class C85De : public CTextDecoder {
public:
    // Never writes more than *length bytes: the bytes of a group that do not
    // fit stay for the next call.
    int Decode(uint8_t* destination, uint32_t* length) override;

private:
    void Restart() override { m_groupCount = m_groupPos = 0; }

    uint8_t m_group[4] = {};     // decoded bytes waiting for room
    uint32_t m_groupCount = 0;
    uint32_t m_groupPos = 0;
};

class C85En : public CEncoder {
public:
    static constexpr int kLineLength = 80;

    int Init(void* opaque, FilterWriteProc write) override;
    // Takes no parameters: 0.
    int SetParams(const void* params) override;
    // Whole groups are written at once; 0 to 3 bytes are carried. Returns 0
    // when everything was carried, otherwise the length, or -1 on a short write.
    int Encode(const uint8_t* data, int32_t length) override;
    // Everything is written by Encode: 0.
    int Flush() override;
    // The carried bytes as a short group, LF, then "~>"; the count written.
    int Encode_EOD() override;

private:
    void* m_opaque = nullptr;
    FilterWriteProc m_write = nullptr;
    uint8_t m_carry[3] = {};
    int m_nAvailBytesInBuf = 0;
    int m_column = 0;            // characters on the current output line
};
