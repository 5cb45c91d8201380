// CPDFFileStreamPredictor, the row predictor behind an LZW or Flate filter
// stream: it pulls the decoder's raw output from its owner and undoes the
// PNG row filters (Predictor 10 and above, one tag byte per row choosing
// the filter) or the TIFF horizontal differencing (Predictor 2) one row at
// a time. Other Predictor values pass the rows unchanged.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class CPDFFilterStream;

class CPDFFileStreamPredictor {
public:
    // The history a pixel may reach back: more bytes per pixel than this are
    // refused.
    static constexpr int32_t kMaxBytesPerPixel = 32;
    // The longest row accepted, in bytes.
    static constexpr int64_t kMaxRowSize = int64_t{16} << 20;

    // A predictor for the owner (not counted; the owner deletes the
    // predictor); null for Columns, Colors or BitsPerComponent below 1,
    // BitsPerComponent above 32 (above 16 for the TIFF predictor), more than
    // kMaxBytesPerPixel bytes per pixel or a row above kMaxRowSize bytes.
    static std::unique_ptr<CPDFFileStreamPredictor> Create(CPDFFilterStream* owner, int32_t predictor,
                                                           int32_t columns, int32_t colors,
                                                           int32_t bitsPerComponent);
    virtual ~CPDFFileStreamPredictor();
    CPDFFileStreamPredictor(const CPDFFileStreamPredictor&) = delete;
    CPDFFileStreamPredictor& operator=(const CPDFFileStreamPredictor&) = delete;

    // Reconstructs the next row; 1 when a row was made, 0 at the end of the
    // data.
    int32_t GetNextRow();
    // Back to the state after construction: a cleared row, nothing to hand out.
    void Reset();

    // The owner's reads while a predictor exists: the next byte (-1 at the
    // end), the next byte without consuming it, one byte consumed, and up
    // to size bytes copied (the count is answered).
    int32_t GetChar();
    int32_t PeekChar();
    void SkipChar();
    int32_t Read(uint8_t* buffer, int32_t size);

    int32_t GetBytesPerPixel() const { return m_bytesPerPixel; }
    int32_t GetRowSize() const { return m_rowSize; }

private:
    CPDFFileStreamPredictor(CPDFFilterStream* owner, int32_t predictor, int32_t columns, int32_t colors,
                            int32_t bitsPerComponent, int32_t bytesPerPixel, int32_t rowSize);
    // Adds each sample to the one Colors samples to its left (TIFF).
    void IntegrateRow();
    bool Available() { return m_readPos < m_rowSize || GetNextRow(); }

    CPDFFilterStream* m_owner;
    int32_t m_predictor;
    int32_t m_columns;
    int32_t m_colors;
    int32_t m_bitsPerComponent;
    int32_t m_bytesPerPixel;
    int32_t m_rowSize;
    // Bytes per pixel of zeros (the left neighbours of the first pixel),
    // then the current row, which is also the previous row while the next
    // one is reconstructed.
    std::vector<uint8_t> m_row;
    int32_t m_readPos;
};
