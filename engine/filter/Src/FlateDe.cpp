// The flate decoder. Inflate takes its input straight from the read buffer;
// it never consumes a byte behind the end of the compressed stream, so the
// data ends exactly where the stream does.
#include "filter/Header/FlateDe.h"

#include "FilterCommon.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace {

using filtercommon::kMaxDelivery;

// The most input handed to one inflate call. Inflate stops by itself at the
// end of the compressed stream (taking nothing behind it) and when the output
// is full, so the bytes delivered do not depend on this, only the speed: one
// byte per call ran at a quarter to a third of plain inflate's rate on
// image-like data (bench/filter/FlateBench.cpp).
constexpr uint32_t kInflateSlice = CFlateDe::kReadBufferSize;

}  // namespace

CFlateDe::~CFlateDe()
{
    Release();
    delete[] m_readBuffer;
}

void CFlateDe::Release()
{
    if (m_stream != nullptr) {
        if (m_inflateReady)
            inflateEnd(m_stream);
        delete m_stream;
        m_stream = nullptr;
    }
    m_inflateReady = false;
    delete[] m_rows;
    m_rows = m_prevRow = m_curRow = nullptr;
}

int CFlateDe::Init(void* opaque, FilterReadProc read)
{
    if (opaque == nullptr || read == nullptr)
        return 0;
    Release();
    delete[] m_readBuffer;
    m_readBuffer = new (std::nothrow) uint8_t[kReadBufferSize];
    if (m_readBuffer == nullptr)
        return 0;
    m_opaque = opaque;
    m_read = read;
    m_readFill = m_readPos = 0;
    m_sourceEnd = false;
    return 1;
}

int CFlateDe::SetParams(const void* params)
{
    if (m_readBuffer == nullptr)
        return -1;
    FlateParams p{flate::kPredictorNone, -1, 1, 1, 8};
    if (params != nullptr)
        std::memcpy(&p, params, sizeof p);
    uint32_t bpp = 0;
    uint32_t rowLength = 0;
    if (!flate::RowGeometry(p, &bpp, &rowLength))
        return -1;

    Release();
    m_predictor = p.predictor;
    m_bitsPerComponent = p.bitsPerComponent;
    m_bpp = bpp;
    m_rowLength = rowLength;
    m_rowFill = m_rowPos = 0;
    m_ended = m_failed = false;
    if (m_predictor != flate::kPredictorNone) {
        const bool png = m_predictor >= flate::kPredictorPngFirst;
        const size_t size = png ? 2 * (size_t(rowLength) + 1) : size_t(rowLength);
        m_rows = new (std::nothrow) uint8_t[size]();
        if (m_rows == nullptr)
            return -1;
        m_curRow = m_rows;
        m_prevRow = png ? m_rows + rowLength + 1 : nullptr;
    }

    m_stream = new (std::nothrow) z_stream();
    if (m_stream == nullptr)
        return -1;
    if (inflateInit(m_stream) != Z_OK)
        return -1;
    m_inflateReady = true;
    return 0;
}

uint32_t CFlateDe::Inflate(uint8_t* out, uint32_t room)
{
    uint32_t produced = 0;
    while (produced < room && !m_ended) {
        if (m_readPos == m_readFill && !m_sourceEnd) {
            uint32_t count = 0;
            m_read(m_opaque, m_readBuffer, kReadBufferSize, &count);
            if (count == 0) {
                m_sourceEnd = true;
            } else {
                m_readFill = std::min(count, kReadBufferSize);
                m_readPos = 0;
            }
        }
        const uint32_t slice = std::min(m_readFill - m_readPos, kInflateSlice);
        const uint32_t space = room - produced;
        m_stream->next_in = m_readBuffer + m_readPos;
        m_stream->avail_in = slice;
        m_stream->next_out = out + produced;
        m_stream->avail_out = space;
        const int rc = inflate(m_stream, Z_SYNC_FLUSH);
        const uint32_t used = slice - m_stream->avail_in;
        const uint32_t made = space - m_stream->avail_out;
        m_readPos += used;
        produced += made;
        if (rc == Z_STREAM_END) {
            m_ended = true;
            break;
        }
        if (rc != Z_OK && rc != Z_BUF_ERROR) {
            // A damaged stream (or one asking for a preset dictionary): what
            // was produced before the damage stands and the data ends.
            m_ended = true;
            break;
        }
        if (used == 0 && made == 0 && (m_sourceEnd || m_readPos < m_readFill)) {
            // The source is exhausted and inflate has nothing more to give,
            // or inflate takes no more input although it has room.
            m_ended = true;
            break;
        }
    }
    return produced;
}

void CFlateDe::TiffUndiffLine_16(uint32_t n)
{
    if (m_predictor == flate::kPredictorTiff) {
        uint8_t* row = m_curRow;
        const uint32_t bpp = m_bpp;
        if (m_bitsPerComponent == 8) {
            for (uint32_t i = bpp; i < n; ++i)
                row[i] = uint8_t(row[i] + row[i - bpp]);
        } else {
            // 16-bit samples, low byte first.
            const uint32_t samples = n / 2;
            for (uint32_t j = bpp; j < samples; ++j) {
                const uint32_t left = row[2 * (j - bpp)] | (uint32_t(row[2 * (j - bpp) + 1]) << 8);
                const uint32_t cur = row[2 * j] | (uint32_t(row[2 * j + 1]) << 8);
                const uint32_t sum = (cur + left) & 0xFFFF;
                row[2 * j] = uint8_t(sum);
                row[2 * j + 1] = uint8_t(sum >> 8);
            }
        }
        return;
    }

    // PNG: the tag byte says how the row was filtered.
    uint8_t* row = m_curRow + 1;
    const uint8_t* up = m_prevRow + 1;
    const uint32_t bpp = m_bpp;
    switch (m_curRow[0]) {
    case flate::kTagNone:
        break;
    case flate::kTagSub:
        for (uint32_t i = bpp; i < n; ++i)
            row[i] = uint8_t(row[i] + row[i - bpp]);
        break;
    case flate::kTagUp:
        for (uint32_t i = 0; i < n; ++i)
            row[i] = uint8_t(row[i] + up[i]);
        break;
    case flate::kTagAverage:
        for (uint32_t i = 0; i < n; ++i) {
            const unsigned left = i >= bpp ? row[i - bpp] : 0;
            row[i] = uint8_t(row[i] + ((left + up[i]) >> 1));
        }
        break;
    case flate::kTagPaeth:
        for (uint32_t i = 0; i < n; ++i) {
            const int left = i >= bpp ? row[i - bpp] : 0;
            const int upLeft = i >= bpp ? up[i - bpp] : 0;
            row[i] = uint8_t(row[i] + flate::PaethPredictor(left, up[i], upLeft));
        }
        break;
    default:
        break;
    }
}

int CFlateDe::Decode(uint8_t* destination, uint32_t* length)
{
    if (length == nullptr)
        return -1;
    if (!m_inflateReady || (*length > 0 && destination == nullptr)) {
        *length = 0;
        return -1;
    }
    const uint32_t room = std::min(*length, kMaxDelivery);

    if (m_predictor == flate::kPredictorNone) {
        if (room == 0)
            return m_ended ? 0 : 1;
        const uint32_t produced = Inflate(destination, room);
        *length = produced;
        return int(produced);
    }

    const bool png = m_predictor >= flate::kPredictorPngFirst;
    uint8_t* rowData = png ? m_curRow + 1 : m_curRow;
    uint32_t delivered = 0;
    auto deliver = [&] {
        const uint32_t n = std::min(m_rowFill - m_rowPos, room - delivered);
        std::memcpy(destination + delivered, rowData + m_rowPos, n);
        m_rowPos += n;
        delivered += n;
    };

    deliver();
    while (delivered < room && !m_ended && !m_failed) {
        uint32_t got = 0;
        if (png) {
            std::swap(m_prevRow, m_curRow);
            rowData = m_curRow + 1;
            got = Inflate(m_curRow, m_rowLength + 1);
            if (got > 0 && m_curRow[0] > flate::kTagPaeth) {
                // A row with an unknown filter tag: decoding stops before it.
                m_failed = true;
                m_rowFill = m_rowPos = 0;
                break;
            }
            got = got > 0 ? got - 1 : 0;
        } else {
            got = Inflate(m_curRow, m_rowLength);
        }
        TiffUndiffLine_16(got);
        m_rowFill = got;
        m_rowPos = 0;
        deliver();
    }
    *length = delivered;
    if (delivered > 0)
        return int(delivered);
    if (m_failed)
        return -1;
    // Nothing delivered: the end, unless the destination had no room.
    return m_ended && m_rowPos >= m_rowFill ? 0 : 1;
}
