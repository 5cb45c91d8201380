// The CCITT fax filter in both directions: bi-level rows coded with the
// Group 3 one-dimensional and two-dimensional schemes and the Group 4 scheme,
// chosen by K. Rows are ceil(Columns / 8) bytes, most significant bit first;
// 0 bits are black unless BlackIs1 is set.
#pragma once

#include "MixEnDe.h"

#include <memory>

// The parameter record of the fax encoder and decoder; a null record means
// {0, 0, 0, 0, 1728, 0, 1, 0}.
struct FaxParams {
    int32_t reserved;          // not used
    int32_t k;                 // < 0 two-dimensional only, 0 one-dimensional, > 0 mixed
    int32_t endOfLine;         // the encoder takes 1 as true, the decoder any non-zero value
    int32_t encodedByteAlign;  // as endOfLine
    int32_t columns;           // pixels per row
    int32_t rows;              // not used
    int32_t endOfBlock;        // non-zero: the data ends with the end-of-block code
    int32_t blackIs1;          // non-zero: 1 bits are black
};

class CFaxFilter : public CMixEnDe {
public:
    // Widest row either direction accepts; positions are 32-bit.
    static constexpr int32_t kMaxColumns = 1 << 20;
    static constexpr uint32_t kReadBufferSize = 65536;

    CFaxFilter();
    ~CFaxFilter() override;
    CFaxFilter(const CFaxFilter&) = delete;
    CFaxFilter& operator=(const CFaxFilter&) = delete;

    // Writes the whole bytes of the bit writer and the output buffer.
    int Flush() override;

    // The next decoded byte, or -1 at the end of the data.
    virtual int ReadByte();

protected:
    // Decodes the next row when the current one has been output and returns
    // its next byte; -1 at the end. Called by ReadByte when the current row
    // is used up.
    virtual int DecodeNextByte();

    // The row length; -1 without Init or for Columns outside 1 to kMaxColumns.
    int SetEncodeParams(const void* params) override;
    // The row length (Columns below 1 count as 1); -1 without Init or for
    // Columns above kMaxColumns.
    int SetDecodeParams(const void* params) override;

    // Encodes whole rows and returns the bytes taken; -2 when the length is
    // not a whole number of rows.
    int EncodeBlock(const uint8_t* data, int32_t length) override;
    // Writes the end-of-block code when asked for, pads and flushes.
    int EncodeEOD_W() override;
    // Fills the buffer with the bytes ReadByte would give, whole rows at a
    // time: what is left of the current row, then further rows, each decoded
    // straight into the buffer when it fits. The row length while rows
    // follow, 0 at the end, -1 when a read of the source fails.
    int DecodeBlock(uint8_t* buffer, uint32_t* length) override;

private:
    // Encoder.
    int WriteEOL();
    int WriteRun(uint32_t run, int black);
    int EncodeRow(const uint8_t* row);
    int EncodeRow1D();
    int EncodeRow2D();
    // Counts the pixels of one colour from the current source bit, at most
    // limit; 1 is black inside the encoder.
    uint32_t MeasureRun(int black, uint32_t limit);

    // Decoder: the bit reader over the read buffer. Bits past the end of the
    // source look like 0 bits but cannot be consumed.
    bool NextSourceByte(uint8_t* byte);
    // Moves source bytes into the bit buffer: all it can hold of the read
    // buffer, then further reads until it has n bits or the source ends.
    void RefillBits(uint32_t n);
    uint64_t LookBits(uint32_t n);
    bool EatBits(uint32_t n);
    bool SkipZerosAndEOL();
    // Tells whether an EOL, with any zero fill before it, comes next.
    bool EOLAhead(bool requireSecond);
    // The next run of a colour: make-up codes and the terminating code.
    // false when the source ended first.
    bool ReadRun(int black, int32_t* run);
    bool DecodeRow1D();
    bool DecodeRow2D();
    // Decodes the next row into `row` (the row length); false at the end.
    bool DecodeRow(uint8_t* row);
    // Repairs, looks for the EOL and the end of the block after a row.
    void FinishRow();
    void RenderRow(uint8_t* row);

    // Parameters.
    int32_t m_k = 0;
    bool m_endOfLine = false;
    bool m_byteAlign = false;
    int32_t m_columns = 1728;
    bool m_endOfBlock = true;
    bool m_blackIs1 = false;
    uint32_t m_rowLength = 216;

    // Encoder state.
    bool m_encodeReady = false;
    std::unique_ptr<uint8_t[]> m_rowCopy;   // the row being coded, 1 = black
    const uint8_t* m_pSrc = nullptr;        // next byte of the row
    uint32_t m_dwSrcCurrent = 0;            // the current byte, unread bits leading
    uint32_t m_dwSrcBits = 0;               // its unread bits
    std::unique_ptr<int32_t[]> m_encRef;    // changing elements of the reference row
    std::unique_ptr<int32_t[]> m_encCur;    // and of the row being coded

    // Decoder state.
    bool m_decodeReady = false;
    std::unique_ptr<uint8_t[]> m_readBuffer;
    uint32_t m_readFill = 0;
    uint32_t m_readPos = 0;
    bool m_sourceDone = false;
    uint64_t m_bitBuffer = 0;
    uint32_t m_bitCount = 0;
    // Changing elements: entry 0 is the row start, entry i > 0 the end of
    // run i (white runs at odd i). Capacity checked on every write.
    std::unique_ptr<int32_t[]> m_codingLine;
    std::unique_ptr<int32_t[]> m_refLine;
    uint32_t m_lineCapacity = 0;
    uint32_t m_a0 = 0;                      // index of the last element of the coding row
    bool m_nextLine2D = false;
    bool m_rowError = false;
    bool m_sawEOL = false;                  // an EOL came before a row
    uint32_t m_rowCount = 0;
    bool m_eof = false;
    bool m_failed = false;                  // a read of the source failed
    std::unique_ptr<uint8_t[]> m_rowBytes;  // the row being handed out in part
    uint32_t m_rowPos = 0;                  // next byte of it to hand out
};
