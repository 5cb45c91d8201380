// The flate decoder (zlib format) with the TIFF and PNG row predictors, and
// the parameter record and row helpers that the flate encoder shares.
#pragma once

#include "Filter.h"

struct z_stream_s;

// The parameter record of the flate encoder and decoder; a null record means
// Predictor 1 and the default level.
struct FlateParams {
    int32_t predictor;         // 1 none, 2 TIFF, 10 to 15 PNG
    int32_t level;             // -1 (default) to 9; the decoder ignores it
    int32_t columns;
    int32_t colors;
    int32_t bitsPerComponent;  // 1, 2, 4, 8, 16; with Predictor 2 only 8 or 16
};

namespace flate {

constexpr int32_t kPredictorNone = 1;
constexpr int32_t kPredictorTiff = 2;
constexpr int32_t kPredictorPngFirst = 10;
constexpr int32_t kPredictorPngLast = 15;
// No predicted row is longer than this; a record asking for more is refused.
constexpr uint32_t kMaxRowBytes = 16u << 20;

// The PNG row filter tags.
enum : uint8_t { kTagNone = 0, kTagSub = 1, kTagUp = 2, kTagAverage = 3, kTagPaeth = 4 };

// Checks a record and works out the row geometry: bytes per pixel (TIFF:
// Colors samples; PNG: whole bytes) and the row length in bytes (without the
// PNG tag). Without a predictor only the Predictor and depth are checked.
inline bool RowGeometry(const FlateParams& p, uint32_t* bpp, uint32_t* rowLength)
{
    const int32_t pr = p.predictor;
    if (pr != kPredictorNone && pr != kPredictorTiff && (pr < kPredictorPngFirst || pr > kPredictorPngLast))
        return false;
    const int32_t bpc = p.bitsPerComponent;
    if (bpc != 1 && bpc != 2 && bpc != 4 && bpc != 8 && bpc != 16)
        return false;
    if (pr == kPredictorTiff && bpc != 8 && bpc != 16)
        return false;
    *bpp = 0;
    *rowLength = 0;
    if (pr == kPredictorNone)
        return true;
    if (p.columns < 1 || p.colors < 1)
        return false;
    const uint64_t bits = uint64_t(p.colors) * uint64_t(bpc) * uint64_t(p.columns);
    const uint64_t length = pr == kPredictorTiff ? bits / 8 : (bits + 7) / 8;
    if (length == 0 || length > kMaxRowBytes)
        return false;
    *bpp = pr == kPredictorTiff ? uint32_t(p.colors) : uint32_t((uint64_t(bpc) * uint64_t(p.colors) + 7) / 8);
    *rowLength = uint32_t(length);
    return true;
}

// The Paeth predictor: whichever of left, up and upper-left is nearest to
// left + up - upper-left, ties going to left, then to up.
inline uint8_t PaethPredictor(int left, int up, int upLeft)
{
    const int p = left + up - upLeft;
    const int pa = p > left ? p - left : left - p;
    const int pb = p > up ? p - up : up - p;
    const int pc = p > upLeft ? p - upLeft : upLeft - p;
    if (pa <= pb && pa <= pc)
        return uint8_t(left);
    if (pb <= pc)
        return uint8_t(up);
    return uint8_t(upLeft);
}

}  // namespace flate

class CFlateDe : public CDecoder {
public:
    static constexpr uint32_t kReadBufferSize = 65536;

    CFlateDe() = default;
    ~CFlateDe() override;
    CFlateDe(const CFlateDe&) = delete;
    CFlateDe& operator=(const CFlateDe&) = delete;

    // Makes the read buffer; 0 when either argument is null.
    int Init(void* opaque, FilterReadProc read) override;
    // A FlateParams record or null; 0, or -1 for a record out of range or
    // when the decompressor cannot be set up.
    int SetParams(const void* params) override;
    // The bytes delivered; 0 exactly at the end of the data, -1 for a row
    // whose predictor tag is not known.
    int Decode(uint8_t* destination, uint32_t* length) override;

private:
    void Release();
    // Decompresses up to room bytes; fewer only at the end of the data.
    uint32_t Inflate(uint8_t* out, uint32_t room);
    // Undoes the predictor on the first n bytes of the row just decompressed.
    void TiffUndiffLine_16(uint32_t n);

    void* m_opaque = nullptr;
    FilterReadProc m_read = nullptr;
    z_stream_s* m_stream = nullptr;
    bool m_inflateReady = false;

    uint8_t* m_readBuffer = nullptr;
    uint32_t m_readFill = 0;
    uint32_t m_readPos = 0;
    bool m_sourceEnd = false;          // a read delivered no bytes

    int32_t m_predictor = flate::kPredictorNone;
    int32_t m_bitsPerComponent = 8;
    uint32_t m_bpp = 0;
    uint32_t m_rowLength = 0;
    // TIFF: one row. PNG: two rows of a tag byte and the row each; the
    // previous row (zero at the start) and the current one.
    uint8_t* m_rows = nullptr;
    uint8_t* m_prevRow = nullptr;
    uint8_t* m_curRow = nullptr;
    uint32_t m_rowFill = 0;            // decoded bytes of the current row
    uint32_t m_rowPos = 0;             // ... of which delivered

    bool m_ended = false;
    bool m_failed = false;
};
