// The ASCII hexadecimal text filter: two hexadecimal digits per byte, the data
// ends with '>'.
#pragma once

#include "Filter.h"

class CHexDe : public CDecoder {
public:
    static constexpr uint32_t kReadBufferSize = 65536;

    CHexDe() = default;
    ~CHexDe() override;
    CHexDe(const CHexDe&) = delete;
    CHexDe& operator=(const CHexDe&) = delete;

    // Makes the read buffer; 0 when either argument is null.
    int Init(void* opaque, FilterReadProc read) override;
    // Takes no parameters: 0.
    int SetParams(const void* params) override;
    int Decode(uint8_t* destination, uint32_t* length) override;

private:
    // The next source character; -1 once the source is exhausted, -2 when
    // the read that found it empty reported a failure.
    int ReadChar();

    void* m_opaque = nullptr;
    FilterReadProc m_read = nullptr;
    uint8_t* m_buffer = nullptr;
    uint32_t m_fill = 0;
    uint32_t m_pos = 0;
    int m_state = 0;             // 0 decoding, 1 ended, 2 failed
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
