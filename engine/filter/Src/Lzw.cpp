// The LZW filter. The encoder keeps its dictionary as a tree of first-child
// and next-sibling links; the decoder keeps the previous code and last symbol
// of each entry and assembles each string backwards in a bounded work area.
#include "filter/Header/Lzw.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

const LzwParams kDefaultLzwParams = {1, 0, 1, 8, 1, 8, 0};

constexpr int32_t kPredictorTiff = 2;

}  // namespace

CLzwFilter::CLzwFilter()
{
    std::fill(std::begin(m_link1), std::end(m_link1), kNone);
    std::fill(std::begin(m_link2), std::end(m_link2), kNone);
    std::fill(std::begin(m_last), std::end(m_last), uint16_t(0));
    std::fill(std::begin(m_work), std::end(m_work), uint16_t(0));
}

CLzwFilter::~CLzwFilter() = default;

bool CLzwFilter::StoreParams(const void* params)
{
    LzwParams p = kDefaultLzwParams;
    if (params != nullptr)
        std::memcpy(&p, params, sizeof p);
    if (p.unitSize < 1 || p.unitSize > 11)
        return false;

    uint32_t rowLength = 0;
    if (p.predictor == kPredictorTiff) {
        // The predictor works on bytes; other symbol sizes would cut rows
        // in the middle of a symbol.
        if (p.unitSize != 8 || p.columns < 1 || p.colors < 1 || p.bitsPerComponent < 1)
            return false;
        const uint64_t bits = uint64_t(p.columns) * uint64_t(p.colors) * uint64_t(p.bitsPerComponent);
        const uint64_t bytes = (bits + 7) / 8;
        if (bytes > kMaxRowBytes)
            return false;
        rowLength = uint32_t(bytes);
        // The row itself and a scratch row for regrouping.
        m_row.reset(new (std::nothrow) uint8_t[size_t(rowLength) * 2]);
        if (!m_row)
            return false;
    } else {
        m_row.reset();
    }

    m_predictor = p.predictor;
    m_colors = p.colors;
    m_bitsPerComponent = p.bitsPerComponent;
    m_earlyChange = p.earlyChange != 0;
    m_dwUnitSize = uint32_t(p.unitSize);
    m_rowLength = rowLength;
    m_clearCode = 1u << m_dwUnitSize;
    m_endCode = m_clearCode + 1;
    return true;
}

// ---------------------------------------------------------------------------
// Predictor 2

void CLzwFilter::PredictRow(uint8_t* row, uint32_t length, bool encode)
{
    if (m_bitsPerComponent == 8 || m_colors == 1) {
        // Each byte against the byte one pixel (8-bit components) or one byte
        // (a single part) before it.
        const uint32_t stride = m_bitsPerComponent == 8 ? uint32_t(m_colors) : 1;
        if (encode) {
            for (uint32_t i = length; i-- > stride;)
                row[i] = uint8_t(row[i] - row[i - stride]);
        } else {
            for (uint32_t i = stride; i < length; ++i)
                row[i] = uint8_t(row[i] + row[i - stride]);
        }
        return;
    }

    // Other depths with several colours: the row is cut into Colors parts of
    // equal length; the coded order takes one byte of each part in turn, each
    // against the previous byte of its part. Bytes left over after the last
    // whole part pass unchanged.
    const uint32_t colors = uint32_t(m_colors);
    const uint32_t part = m_rowLength / colors;
    const uint32_t mixed = part * colors;
    uint8_t* scratch = m_row.get() + m_rowLength;
    if (encode) {
        for (uint32_t k = 0; k < mixed; ++k) {
            const uint32_t i = k / colors;
            const uint32_t at = (k % colors) * part + i;
            scratch[k] = uint8_t(row[at] - (i > 0 ? row[at - 1] : 0));
        }
        std::memcpy(row, scratch, mixed);
        return;
    }
    // A short last row leaves the bytes it lacks at 0.
    std::memset(scratch, 0, m_rowLength);
    const uint32_t present = std::min(length, mixed);
    for (uint32_t k = 0; k < present; ++k) {
        const uint32_t i = k / colors;
        const uint32_t at = (k % colors) * part + i;
        scratch[at] = uint8_t(row[k] + (i > 0 ? scratch[at - 1] : 0));
    }
    std::memcpy(row, scratch, std::min(length, mixed));
}

// ---------------------------------------------------------------------------
// Encoder

uint32_t CLzwFilter::EncoderThreshold() const
{
    return (1u << m_dwCodeLen) + (m_earlyChange ? 0 : 1);
}

void CLzwFilter::ResetEncoderTable()
{
    // Only the roots need clearing: every later entry is set when it is made.
    std::fill(m_link1, m_link1 + m_clearCode, kNone);
    m_dwNextCode = m_endCode + 1;
    m_dwCodeLen = m_dwUnitSize + 1;
    m_threshold = EncoderThreshold();
}

int CLzwFilter::SetEncodeParams(const void* params)
{
    m_encodeReady = false;
    if (m_ioBuffer == nullptr || m_write == nullptr)
        return -1;
    if (!StoreParams(params))
        return -1;
    m_ioPos = m_ioBuffer;
    m_ioEnd = m_ioBuffer + kIOBufferSize;
    ResetBits();
    ResetEncoderTable();
    m_taken = false;
    m_inBits = m_inCount = 0;
    if (WriteBit(m_clearCode, int(m_dwCodeLen)) < 0)
        return -1;

    // Rows with Predictor 2, otherwise no blocks.
    if (!MakeBlockBuffer(m_rowLength))
        return -1;
    m_encodeReady = true;
    return int(m_rowLength);
}

int CLzwFilter::Encode(const uint8_t* data, int32_t length)
{
    if (m_dwBytesOfUnit > 0)
        return CMixEnDe::Encode(data, length);
    if (length < 0 || (length > 0 && data == nullptr))
        return -1;
    return EncodeBlock(data, length);
}

int CLzwFilter::Flush()
{
    return FlushBits();
}

int CLzwFilter::TakeSymbol(uint32_t symbol)
{
    if (!m_taken) {
        m_current = symbol;
        m_taken = true;
        return 0;
    }
    uint32_t lastChild = kNone;
    for (uint32_t child = m_link1[m_current]; child != kNone; child = m_link2[child]) {
        if (m_last[child] == symbol) {
            m_current = child;
            return 0;
        }
        lastChild = child;
    }

    // A new string: the current one followed by the symbol. The next code
    // never passes 4,096, the table's last entry.
    const uint32_t code = m_dwNextCode;
    m_last[code] = uint16_t(symbol);
    m_link1[code] = kNone;
    m_link2[code] = kNone;
    if (lastChild == kNone)
        m_link1[m_current] = uint16_t(code);
    else
        m_link2[lastChild] = uint16_t(code);

    if (WriteBit(m_current, int(m_dwCodeLen)) < 0)
        return -1;
    ++m_dwNextCode;
    // "Reached or passed" rather than "reached": with one-bit symbols and an
    // early change the first threshold (4) lies below the first free code (4).
    if (m_dwNextCode >= m_threshold) {
        if (m_dwCodeLen == kMaxCodeLen) {
            if (WriteBit(m_clearCode, int(kMaxCodeLen)) < 0)
                return -1;
            ResetEncoderTable();
        } else {
            ++m_dwCodeLen;
            m_threshold = EncoderThreshold();
        }
    }
    m_current = symbol;
    return 0;
}

int CLzwFilter::TakeBytes(const uint8_t* data, uint32_t length)
{
    if (m_dwUnitSize == 8) {
        for (uint32_t i = 0; i < length; ++i) {
            if (TakeSymbol(data[i]) < 0)
                return -1;
        }
        return 0;
    }
    // Symbols of other sizes: a bit stream, most significant bit first; the
    // bits of an incomplete symbol wait for the next call.
    const uint32_t size = m_dwUnitSize;
    const uint32_t mask = (1u << size) - 1;
    for (uint32_t i = 0; i < length; ++i) {
        m_inBits = (m_inBits << 8) | data[i];
        m_inCount += 8;
        while (m_inCount >= size) {
            m_inCount -= size;
            if (TakeSymbol((m_inBits >> m_inCount) & mask) < 0)
                return -1;
        }
        m_inBits &= (1u << m_inCount) - 1;
    }
    return 0;
}

int CLzwFilter::EncodeBlock(const uint8_t* data, int32_t length)
{
    if (!m_encodeReady)
        return -1;
    if (length <= 0)
        return 0;
    if (data == nullptr)
        return -1;
    if (m_rowLength == 0)
        return TakeBytes(data, uint32_t(length)) < 0 ? -1 : length;

    if (uint32_t(length) % m_rowLength != 0)
        return -2;
    for (uint32_t offset = 0; offset < uint32_t(length); offset += m_rowLength) {
        std::memcpy(m_row.get(), data + offset, m_rowLength);
        PredictRow(m_row.get(), m_rowLength, true);
        if (TakeBytes(m_row.get(), m_rowLength) < 0)
            return -1;
    }
    return length;
}

int CLzwFilter::EncodeEOD_W()
{
    if (!m_encodeReady)
        return -1;
    m_encodeReady = false;
    if (m_taken) {
        if (WriteBit(m_current, int(m_dwCodeLen)) < 0)
            return -1;
        ++m_dwNextCode;
        if (m_dwNextCode >= m_threshold && m_dwCodeLen < kMaxCodeLen)
            ++m_dwCodeLen;
        m_taken = false;
    }
    if (WriteBit(m_endCode, int(m_dwCodeLen)) < 0)
        return -1;
    PadToByte();
    return FlushBits() == 0 ? 1 : -1;
}

// ---------------------------------------------------------------------------
// Decoder

void CLzwFilter::ResetDecoderTable()
{
    m_dwNextCode = m_clearCode + 1;
    m_dwCodeLen = m_dwUnitSize + 1;
    m_threshold = (1u << m_dwCodeLen) - (m_earlyChange ? 1 : 0);
    m_previous = kNone;
}

int CLzwFilter::SetDecodeParams(const void* params)
{
    m_decodeReady = false;
    if (m_ioBuffer == nullptr || m_read == nullptr)
        return -1;
    if (!StoreParams(params))
        return -1;
    if (!m_readBuffer) {
        m_readBuffer.reset(new (std::nothrow) uint8_t[kReadBufferSize]);
        if (!m_readBuffer)
            return -1;
    }
    m_readFill = m_readPos = 0;
    m_sourceDone = false;
    m_bitBuffer = m_bitCount = 0;
    m_ended = m_failed = false;
    m_pendingPos = kWorkSize;
    m_outBits = m_outCount = 0;

    ResetDecoderTable();
    uint32_t first = 0;
    if (ReadBit(m_dwCodeLen, &first) != 1)
        return -1;
    if (first == m_endCode)
        m_ended = true;
    else if (first != m_clearCode)
        return -1;

    m_dwBlockFill = 0;
    m_moreData = 1;
    if (!MakeBlockBuffer(m_rowLength))
        return -1;
    m_decodeReady = true;
    return int(m_rowLength);
}

int CLzwFilter::ReadBit(uint32_t n, uint32_t* code)
{
    while (m_bitCount < n) {
        if (m_readPos >= m_readFill) {
            if (m_sourceDone)
                return 0;
            uint32_t count = 0;
            if (m_read(m_opaque, m_readBuffer.get(), kReadBufferSize, &count) == -1)
                return -1;
            if (count == 0) {
                m_sourceDone = true;
                return 0;
            }
            m_readFill = std::min(count, kReadBufferSize);
            m_readPos = 0;
        }
        m_bitBuffer = (m_bitBuffer << 8) | m_readBuffer[m_readPos++];
        m_bitCount += 8;
    }
    m_bitCount -= n;
    *code = (m_bitBuffer >> m_bitCount) & ((1u << n) - 1);
    m_bitBuffer &= (1u << m_bitCount) - 1;
    return 1;
}

bool CLzwFilter::ExpandCode(uint32_t code, uint32_t extra)
{
    uint32_t pos = kWorkSize - extra;
    uint32_t c = code;
    // Every step writes one symbol below pos, so a damaged chain of links
    // (a loop among replaced entries) ends when the area is full.
    while (c >= m_clearCode) {
        if (c == m_clearCode || c == m_endCode || c >= kTableSize || pos == 0)
            return false;
        m_work[--pos] = m_last[c];
        c = m_link1[c];
    }
    if (pos == 0)
        return false;
    m_work[--pos] = uint16_t(c);
    m_pendingPos = pos;
    return true;
}

int CLzwFilter::NextString()
{
    uint32_t code = 0;
    const int rc = ReadBit(m_dwCodeLen, &code);
    if (rc < 0) {
        m_failed = true;
        return -1;
    }
    // An exhausted source ends the data as the end code does.
    if (rc == 0 || code == m_endCode) {
        m_ended = true;
        return 0;
    }
    if (code == m_clearCode) {
        ResetDecoderTable();
        return 1;
    }

    if (code < m_clearCode) {
        m_work[kWorkSize - 1] = uint16_t(code);
        m_pendingPos = kWorkSize - 1;
    } else if (m_previous != kNone && code < m_dwNextCode) {
        if (!ExpandCode(code, 0)) {
            m_failed = true;
            return -1;
        }
    } else if (m_previous != kNone && code == m_dwNextCode) {
        // The previous string followed by its own first symbol.
        if (!ExpandCode(m_previous, 1)) {
            m_failed = true;
            return -1;
        }
        m_work[kWorkSize - 1] = uint16_t(m_firstOfPrevious);
    } else {
        // A code beyond the dictionary.
        m_failed = true;
        return -1;
    }
    const uint32_t first = m_work[m_pendingPos];

    // The new entry. Right after a clear code it lands on the end code's
    // place, which is never looked up.
    if (m_dwNextCode < kTableSize) {
        m_link1[m_dwNextCode] = uint16_t(m_previous);
        m_last[m_dwNextCode] = uint16_t(first);
    }
    ++m_dwNextCode;
    if (m_dwNextCode >= m_threshold) {
        if (m_dwCodeLen < kMaxCodeLen) {
            ++m_dwCodeLen;
            m_threshold = (1u << m_dwCodeLen) - (m_earlyChange ? 1 : 0);
        } else {
            // The table is full: until the next clear code each new entry
            // replaces the last one.
            --m_dwNextCode;
        }
    }
    m_previous = code;
    m_firstOfPrevious = first;
    return 1;
}

int CLzwFilter::DecodeRaw(uint8_t* dst, uint32_t capacity, uint32_t* produced)
{
    const uint32_t size = m_dwUnitSize;
    uint32_t n = 0;
    while (n < capacity) {
        if (size != 8 && m_outCount >= 8) {
            m_outCount -= 8;
            dst[n++] = uint8_t(m_outBits >> m_outCount);
            m_outBits &= (1u << m_outCount) - 1;
            continue;
        }
        if (m_pendingPos < kWorkSize) {
            if (size == 8) {
                const uint32_t take = std::min(kWorkSize - m_pendingPos, capacity - n);
                for (uint32_t i = 0; i < take; ++i)
                    dst[n++] = uint8_t(m_work[m_pendingPos++]);
            } else {
                m_outBits = (m_outBits << size) | m_work[m_pendingPos++];
                m_outCount += size;
            }
            continue;
        }
        if (m_ended) {
            // Symbols of other sizes: the last byte, filled with zero bits.
            if (m_outCount > 0) {
                dst[n++] = uint8_t(m_outBits << (8 - m_outCount));
                m_outBits = m_outCount = 0;
            }
            break;
        }
        if (NextString() < 0) {
            *produced = n;
            return -1;
        }
    }
    *produced = n;
    const bool done = m_ended && m_pendingPos >= kWorkSize && m_outCount == 0;
    return done ? 0 : 1;
}

int CLzwFilter::DecodeBlock(uint8_t* buffer, uint32_t* length)
{
    if (length == nullptr)
        return -1;
    if (!m_decodeReady || m_failed) {
        *length = 0;
        return -1;
    }
    uint32_t capacity = *length;
    if (m_rowLength > 0)
        capacity -= capacity % m_rowLength;
    if (capacity > 0 && buffer == nullptr)
        return -1;

    uint32_t produced = 0;
    const int rc = DecodeRaw(buffer, capacity, &produced);
    if (m_rowLength > 0) {
        for (uint32_t offset = 0; offset < produced; offset += m_rowLength)
            PredictRow(buffer + offset, std::min(m_rowLength, produced - offset), false);
    }
    *length = produced;
    return rc;
}
