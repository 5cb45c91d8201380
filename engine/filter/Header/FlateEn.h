// The flate encoder (zlib format) with the TIFF and PNG row predictors.
#pragma once

#include "FlateDe.h"

class CFlateEn : public CEncoder {
public:
    static constexpr uint32_t kOutputBufferSize = 16384;

    CFlateEn() = default;
    ~CFlateEn() override;
    CFlateEn(const CFlateEn&) = delete;
    CFlateEn& operator=(const CFlateEn&) = delete;

    // 0 when either argument is null, else 1.
    int Init(void* opaque, FilterWriteProc write) override;
    // A FlateParams record or null; 0, or -1.
    int SetParams(const void* params) override;
    // 1 when all was taken, 0 when a write failed; 0 for a length of 0.
    int Encode(const uint8_t* data, int32_t length) override;
    // Completes the compressed stream and writes every full output buffer;
    // the bytes written, or -1. No data can follow.
    int Flush() override;
    // Completes the stream, writes the rest and releases the compressor: 0,
    // or -1 on a short write.
    int Encode_EOD() override;

private:
    void Release();
    // Gives bytes to the compressor, writing every full output buffer.
    // 1, 0 when a write failed (result 0 or a short count), -1 on a
    // compressor failure.
    int Deflate(const uint8_t* data, uint32_t length, int flush);
    // Writes the gathered output; false on a short write.
    bool WriteOutput();
    // Filters the first n bytes of the gathered row and compresses them.
    int EncodeRow(uint32_t n);
    // Completes the stream: a partial row, then the compressor's end.
    int Finish();
    // The TIFF differences of the first n bytes of the gathered row.
    void TiffDiffLine_16(uint32_t n);
    // The PNG filter of a tag over the first n bytes of the gathered row,
    // into out (tag byte first).
    void PngFilterLine(uint8_t tag, uint32_t n, uint8_t* out) const;

    void* m_opaque = nullptr;
    FilterWriteProc m_write = nullptr;
    z_stream_s* m_stream = nullptr;
    bool m_deflateReady = false;
    bool m_finished = false;           // the compressed stream is complete

    uint8_t* m_out = nullptr;
    uint32_t m_outFill = 0;
    uint32_t m_written = 0;            // bytes written by the current Flush

    int32_t m_predictor = flate::kPredictorNone;
    int32_t m_bitsPerComponent = 8;
    uint32_t m_bpp = 0;
    uint32_t m_rowLength = 0;
    uint32_t m_rowFill = 0;            // input bytes gathered for the current row
    uint8_t* m_rows = nullptr;
    uint8_t* m_curRow = nullptr;       // the raw row being gathered
    uint8_t* m_prevRow = nullptr;      // the previous raw row (PNG)
    uint8_t* m_filtered = nullptr;     // tag byte and filtered row (PNG)
    uint8_t* m_candidate = nullptr;    // Predictor 15's trial row
};
