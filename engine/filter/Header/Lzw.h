// The LZW filter in both directions: variable-length codes of up to 12 bits,
// most significant bit first, with a clear code and an end code. Symbols may
// be 1 to 11 bits wide (8 is the usual byte stream), and the filter can apply
// the TIFF horizontal predictor to whole rows itself.
#pragma once

#include "MixEnDe.h"

#include <memory>

// The parameter record of the LZW encoder and decoder; a null record means
// {1, 0, 1, 8, 1, 8, 0}.
struct LzwParams {
    int32_t predictor;         // 2: the TIFF predictor on whole rows; other values: none
    int32_t columns;           // with Predictor 2: pixels per row
    int32_t colors;            // with Predictor 2: components per pixel
    int32_t bitsPerComponent;  // with Predictor 2: bits per component
    int32_t earlyChange;       // non-zero: the code length grows one code early
    int32_t unitSize;          // symbol size in bits, 1 to 11
    int32_t translate;         // accepted and ignored: bytes pass unchanged
};

class CLzwFilter : public CMixEnDe {
public:
    static constexpr uint32_t kMaxCodeLen = 12;
    static constexpr uint32_t kTableSize = 4097;        // codes 0 to 4096
    static constexpr uint32_t kWorkSize = 4097;         // symbols of the longest string, plus one
    static constexpr uint32_t kReadBufferSize = 65536;
    static constexpr uint32_t kMaxRowBytes = 16u << 20; // longest predicted row accepted
    static constexpr uint16_t kNone = 0xFFFF;           // an absent link or previous code

    CLzwFilter();
    ~CLzwFilter() override;
    CLzwFilter(const CLzwFilter&) = delete;
    CLzwFilter& operator=(const CLzwFilter&) = delete;

    // Without a predictor every call goes straight to EncodeBlock; with
    // Predictor 2 the data is cut into rows by the block encoder.
    int Encode(const uint8_t* data, int32_t length) override;
    // Writes the whole bytes of the bit writer and the output buffer.
    int Flush() override;

protected:
    // Writes the clear code. The row length with Predictor 2, else 0; -1
    // without Init or for a record out of range (a symbol size outside 1 to
    // 11, Predictor 2 with symbols other than 8 bits or without a row).
    int SetEncodeParams(const void* params) override;
    // Reads the first code, which must be the clear code or the end code.
    // The row length with Predictor 2, else 0; -1 on failure.
    int SetDecodeParams(const void* params) override;

    // Encodes all of the data and returns its length; -2 with Predictor 2
    // when the length is not a whole number of rows.
    int EncodeBlock(const uint8_t* data, int32_t length) override;
    // Writes the current string's code, the end code, pads and flushes.
    int EncodeEOD_W() override;
    // Decodes until *length bytes are produced (1) or the data ends (0);
    // -1 for a damaged code stream or a failing read.
    int DecodeBlock(uint8_t* buffer, uint32_t* length) override;

    // The bit reader: the next n bits (n <= 12), most significant first.
    // 1 with *code set, 0 when the source is exhausted first, -1 when a read
    // fails.
    int ReadBit(uint32_t n, uint32_t* code);

private:
    bool StoreParams(const void* params);
    // Encoder.
    int TakeSymbol(uint32_t symbol);
    int TakeBytes(const uint8_t* data, uint32_t length);
    void ResetEncoderTable();
    uint32_t EncoderThreshold() const;
    // Decoder.
    void ResetDecoderTable();
    // Reads and expands the next code into the work area; 1 when a string
    // is pending or the dictionary was cleared, 0 at the end, -1 on failure.
    int NextString();
    // Puts the string of a code at the end of the work area, extended by
    // `extra` symbols; false when it does not fit or the links are damaged.
    bool ExpandCode(uint32_t code, uint32_t extra);
    // Fills dst with decoded bytes; the number produced in *produced.
    int DecodeRaw(uint8_t* dst, uint32_t capacity, uint32_t* produced);
    // Predictor 2 on one row, in place (encode: to differences).
    void PredictRow(uint8_t* row, uint32_t length, bool encode);

    // Parameters.
    int32_t m_predictor = 1;
    int32_t m_colors = 1;
    int32_t m_bitsPerComponent = 8;
    bool m_earlyChange = true;
    uint32_t m_dwUnitSize = 8;
    uint32_t m_rowLength = 0;       // with Predictor 2, else 0
    uint32_t m_clearCode = 256;
    uint32_t m_endCode = 257;

    // The dictionary. The encoder uses the first two tables as a tree (first
    // child and next sibling of each code), the decoder the first as the
    // previous code of each entry; the third holds each entry's last symbol.
    uint16_t m_link1[kTableSize];
    uint16_t m_link2[kTableSize];
    uint16_t m_last[kTableSize];

    // Shared code state.
    uint32_t m_dwNextCode = 258;
    uint32_t m_dwCodeLen = 9;
    uint32_t m_threshold = 512;

    // Encoder state.
    bool m_encodeReady = false;     // SetParams succeeded and no end was written
    uint32_t m_current = 0;         // the current string's code
    bool m_taken = false;           // a symbol has been taken
    uint32_t m_inBits = 0;          // bits of an incomplete input symbol
    uint32_t m_inCount = 0;
    std::unique_ptr<uint8_t[]> m_row; // one predicted row

    // Decoder state.
    bool m_decodeReady = false;     // SetParams succeeded
    std::unique_ptr<uint8_t[]> m_readBuffer;
    uint32_t m_readFill = 0;
    uint32_t m_readPos = 0;
    bool m_sourceDone = false;
    uint32_t m_bitBuffer = 0;       // the bit reader's accumulator
    uint32_t m_bitCount = 0;
    uint32_t m_previous = kNone;
    uint32_t m_firstOfPrevious = 0;
    bool m_ended = false;           // the end code was read (or the source ran out)
    bool m_failed = false;          // a damaged code or a failing read
    uint16_t m_work[kWorkSize];     // the current string, at the end of the area
    uint32_t m_pendingPos = kWorkSize;
    uint32_t m_outBits = 0;         // symbols of other sizes: packed output bits
    uint32_t m_outCount = 0;
};
