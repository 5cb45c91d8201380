// The flate encoder: rows are filtered by the predictor, compressed, and the
// output goes out in writes of one full output buffer.
#include "filter/Header/FlateEn.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

// Input gathers in m_curRow until a row is whole, EncodeRow filters it, and Deflate compresses the
// result into m_out, which WriteOutput hands to the callback; without a predictor, Encode feeds
// Deflate directly. Init must come first, then SetParams, which allocates the buffers and starts
// the compressor. Flush and Encode_EOD both finish the stream, and Encode then refuses more data
// until SetParams runs again. EncodeRow, Deflate and Finish share their results: 1 for success, 0
// when the output callback fails, -1 for other errors.
CFlateEn::~CFlateEn()
{
    Release();
}

// m_deflateReady is true only between a successful deflateInit and its deflateEnd, so this also
// works after SetParams failed part-way or Encode_EOD ended the stream.
void CFlateEn::Release()
{
    if (m_stream != nullptr) {
        if (m_deflateReady)
            deflateEnd(m_stream);
        delete m_stream;
        m_stream = nullptr;
    }
    m_deflateReady = false;
    delete[] m_out;
    m_out = nullptr;
    // The row pointers trade places during encoding, so only m_rows still holds the address that
    // was allocated.
    delete[] m_rows;
    m_rows = m_curRow = m_prevRow = m_filtered = m_candidate = nullptr;
}

int CFlateEn::Init(void* opaque, FilterWriteProc write)
{
    if (opaque == nullptr || write == nullptr)
        return 0;
    Release();
    m_opaque = opaque;
    m_write = write;
    return 1;
}

int CFlateEn::SetParams(const void* params)
{
    if (m_write == nullptr)
        return -1;
    FlateParams p{flate::kPredictorNone, Z_DEFAULT_COMPRESSION, 1, 1, 8};
    if (params != nullptr)
        std::memcpy(&p, params, sizeof p);
    uint32_t bpp = 0;
    uint32_t rowLength = 0;
    if (!flate::RowGeometry(p, &bpp, &rowLength) || p.level < -1 || p.level > 9)
        return -1;

    // Only accepted parameters get here; refused ones leave the running encoder as it was.
    Release();
    m_predictor = p.predictor;
    m_bitsPerComponent = p.bitsPerComponent;
    m_bpp = bpp;
    m_rowLength = rowLength;
    m_rowFill = 0;
    m_outFill = 0;
    m_finished = false;
    if (m_predictor != flate::kPredictorNone) {
        // The raw row, the previous raw row (zero at the start), and two
        // rows of a tag byte and a filtered row.
        const size_t row = rowLength;
        // For a row of 3 bytes this is 14 bytes, with the parts at offsets 0, 3, 6 and 10. The
        // zeros are needed because the first row is predicted from m_prevRow too.
        m_rows = new (std::nothrow) uint8_t[2 * row + 2 * (row + 1)]();
        if (m_rows == nullptr)
            return -1;
        m_curRow = m_rows;
        m_prevRow = m_curRow + row;
        m_filtered = m_prevRow + row;
        m_candidate = m_filtered + row + 1;
    }
    m_out = new (std::nothrow) uint8_t[kOutputBufferSize];
    // The parentheses zero the structure, so deflateInit finds null allocator hooks and uses
    // zlib's own.
    m_stream = new (std::nothrow) z_stream();
    if (m_out == nullptr || m_stream == nullptr)
        return -1;
    if (deflateInit(m_stream, p.level) != Z_OK)
        return -1;
    m_deflateReady = true;
    return 0;
}

bool CFlateEn::WriteOutput()
{
    if (m_outFill == 0)
        return true;
    uint32_t written = 0;
    const int32_t rc = m_write(m_opaque, m_out, m_outFill, &written);
    // A short write counts as a failure, and m_outFill then keeps its value.
    if (rc == 0 || written != m_outFill)
        return false;
    m_written += m_outFill;
    m_outFill = 0;
    return true;
}

int CFlateEn::Deflate(const uint8_t* data, uint32_t length, int flush)
{
    m_stream->next_in = const_cast<Bytef*>(data);
    m_stream->avail_in = length;
    for (;;) {
        m_stream->next_out = m_out + m_outFill;
        m_stream->avail_out = kOutputBufferSize - m_outFill;
        const int rc = deflate(m_stream, flush);
        m_outFill = kOutputBufferSize - m_stream->avail_out;
        if (rc == Z_STREAM_ERROR)
            return -1;
        if (m_outFill == kOutputBufferSize) {
            if (!WriteOutput())
                return 0;
            // A full buffer may mean that the compressor holds more output, so it is called again.
            // If nothing is left, it answers Z_BUF_ERROR, which counts as success unless the
            // stream is being finished.
            continue;
        }
        // The output buffer has room, so the compressor took all the input
        // and, when finishing, wrote the end of the stream.
        if (flush != Z_FINISH || rc == Z_STREAM_END)
            return 1;
        if (rc == Z_BUF_ERROR)
            return -1;
    }
}

void CFlateEn::TiffDiffLine_16(uint32_t n)
{
    uint8_t* row = m_curRow;
    const uint32_t bpp = m_bpp;
    if (m_bitsPerComponent == 8) {
        // Going from the end to the start keeps each left neighbour raw until it has been used.
        // With a bpp of 1, the bytes 10 12 15 become 10 2 3; the first bpp bytes stay as they are.
        for (uint32_t i = n; i-- > bpp;)
            row[i] = uint8_t(row[i] - row[i - bpp]);
        return;
    }
    // 16-bit samples, low byte first.
    for (uint32_t j = n / 2; j-- > bpp;) {
        const uint32_t left = row[2 * (j - bpp)] | (uint32_t(row[2 * (j - bpp) + 1]) << 8);
        const uint32_t cur = row[2 * j] | (uint32_t(row[2 * j + 1]) << 8);
        const uint32_t diff = (cur - left) & 0xFFFF;
        row[2 * j] = uint8_t(diff);
        row[2 * j + 1] = uint8_t(diff >> 8);
    }
}

void CFlateEn::PngFilterLine(uint8_t tag, uint32_t n, uint8_t* out) const
{
    const uint8_t* row = m_curRow;
    const uint8_t* up = m_prevRow;
    const uint32_t bpp = m_bpp;
    out[0] = tag;
    uint8_t* filtered = out + 1;
    for (uint32_t i = 0; i < n; ++i) {
        const int left = i >= bpp ? row[i - bpp] : 0;
        const int upLeft = i >= bpp ? up[i - bpp] : 0;
        int prediction = 0;
        switch (tag) {
        case flate::kTagSub: prediction = left; break;
        case flate::kTagUp: prediction = up[i]; break;
        case flate::kTagAverage: prediction = (left + up[i]) >> 1; break;
        case flate::kTagPaeth: prediction = flate::PaethPredictor(left, up[i], upLeft); break;
        default: break;
        }
        // The difference wraps modulo 256: for Average with left 5, up 8 and a raw byte of 4, the
        // prediction is 6 and the stored byte 254.
        filtered[i] = uint8_t(row[i] - prediction);
    }
}

int CFlateEn::EncodeRow(uint32_t n)
{
    if (m_predictor == flate::kPredictorTiff) {
        TiffDiffLine_16(n);
        return Deflate(m_curRow, n, Z_NO_FLUSH);
    }
    if (m_predictor == flate::kPredictorPngLast) {
        // Try None, Sub, Up and Average; keep the first with the smallest
        // sum of the filtered bytes read as signed magnitudes.
        uint64_t best = UINT64_MAX;
        for (uint8_t tag = flate::kTagNone; tag <= flate::kTagAverage; ++tag) {
            PngFilterLine(tag, n, m_candidate);
            uint64_t cost = 0;
            for (uint32_t i = 1; i <= n; ++i) {
                // A stored 254 reads as -2 here and costs 2, so small differences of either sign
                // are cheap.
                const int v = int8_t(m_candidate[i]);
                cost += uint64_t(v < 0 ? -v : v);
            }
            if (cost < best) {
                best = cost;
                // The best row so far moves to m_filtered without a copy, and the next attempt
                // overwrites the other buffer.
                std::swap(m_filtered, m_candidate);
            }
        }
    } else {
        PngFilterLine(uint8_t(m_predictor - flate::kPredictorPngFirst), n, m_filtered);
    }
    const int rc = Deflate(m_filtered, n + 1, Z_NO_FLUSH);
    // The raw row becomes the previous one for the next call. Encode then refills the older buffer
    // from its start, so its contents do not matter.
    std::swap(m_prevRow, m_curRow);
    return rc;
}

int CFlateEn::Encode(const uint8_t* data, int32_t length)
{
    if (length == 0)
        return 0;
    if (!m_deflateReady || m_finished || length < 0 || data == nullptr)
        return -1;
    if (m_predictor == flate::kPredictorNone)
        return Deflate(data, uint32_t(length), Z_NO_FLUSH);

    uint32_t rest = uint32_t(length);
    while (rest > 0) {
        // With rows of 4 bytes, 3 of them already held, 6 new bytes are taken as 1, 4 and 1; the
        // last one waits for the next call or for Finish.
        const uint32_t take = std::min(rest, m_rowLength - m_rowFill);
        std::memcpy(m_curRow + m_rowFill, data, take);
        m_rowFill += take;
        data += take;
        rest -= take;
        if (m_rowFill == m_rowLength) {
            m_rowFill = 0;
            const int rc = EncodeRow(m_rowLength);
            if (rc != 1)
                return rc;
        }
    }
    return 1;
}

int CFlateEn::Finish()
{
    if (m_finished)
        return 1;
    if (m_rowFill > 0) {
        // A last row that is not whole is filtered over the bytes it has, so
        // that no input is dropped.
        const uint32_t n = m_rowFill;
        // Cleared before encoding, so a repeated Finish after a failure does not filter the same
        // bytes twice.
        m_rowFill = 0;
        const int rc = EncodeRow(n);
        if (rc != 1)
            return rc;
    }
    const int rc = Deflate(nullptr, 0, Z_FINISH);
    if (rc == 1)
        m_finished = true;
    return rc;
}

int CFlateEn::Flush()
{
    if (!m_deflateReady)
        return -1;
    // The result counts only bytes written during this call, including those already waiting in
    // m_out.
    m_written = 0;
    if (!WriteOutput() || Finish() != 1)
        return -1;
    return int(m_written);
}

int CFlateEn::Encode_EOD()
{
    if (!m_deflateReady)
        return -1;
    // Finish can leave a partly filled buffer, hence the second write. If Flush has already
    // finished the stream, Finish returns 1 at once and only the waiting bytes go out.
    const bool ok = WriteOutput() && Finish() == 1 && WriteOutput();
    deflateEnd(m_stream);
    m_deflateReady = false;
    return ok ? 0 : -1;
}
