#include "pdf/parser/PDFFileStreamPredictor.h"

#include "pdf/parser/PDFFilterStream.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int32_t kPredictorTiff = 2;
constexpr int32_t kPredictorPng = 10;

enum : int32_t { kTagNone = 0, kTagSub = 1, kTagUp = 2, kTagAverage = 3, kTagPaeth = 4 };

uint8_t Paeth(int32_t left, int32_t up, int32_t upLeft)
{
    const int32_t p = left + up - upLeft;
    const int32_t pa = std::abs(p - left);
    const int32_t pb = std::abs(p - up);
    const int32_t pc = std::abs(p - upLeft);
    if (pa <= pb && pa <= pc)
        return static_cast<uint8_t>(left);
    if (pb <= pc)
        return static_cast<uint8_t>(up);
    return static_cast<uint8_t>(upLeft);
}

// Samples of any width up to 16 bits, most significant bit first, counted
// from the start of a byte run.
uint32_t GetSample(const uint8_t* bytes, int64_t index, int32_t bits)
{
    uint32_t value = 0;
    int64_t bit = index * bits;
    for (int32_t k = 0; k < bits; ++k, ++bit)
        value = (value << 1) | ((bytes[bit / 8] >> (7 - bit % 8)) & 1u);
    return value;
}

void PutSample(uint8_t* bytes, int64_t index, int32_t bits, uint32_t value)
{
    int64_t bit = index * bits + bits - 1;
    for (int32_t k = 0; k < bits; ++k, --bit, value >>= 1) {
        const uint8_t mask = static_cast<uint8_t>(1u << (7 - bit % 8));
        bytes[bit / 8] = static_cast<uint8_t>((value & 1u) ? bytes[bit / 8] | mask : bytes[bit / 8] & ~mask);
    }
}

}  // namespace

std::unique_ptr<CPDFFileStreamPredictor> CPDFFileStreamPredictor::Create(CPDFFilterStream* owner,
                                                                         int32_t predictor,
                                                                         int32_t columns, int32_t colors,
                                                                         int32_t bitsPerComponent)
{
    const int32_t maxBits = predictor == kPredictorTiff ? 16 : 32;
    if (!owner || columns < 1 || colors < 1 || bitsPerComponent < 1 || bitsPerComponent > maxBits)
        return nullptr;
    const int64_t pixelBits = int64_t(colors) * bitsPerComponent;
    const int64_t bytesPerPixel = (pixelBits + 7) / 8;
    if (bytesPerPixel > kMaxBytesPerPixel)
        return nullptr;
    const int64_t rowSize = bytesPerPixel + (int64_t(columns) * pixelBits + 7) / 8;
    if (rowSize > kMaxRowSize)
        return nullptr;
    return std::unique_ptr<CPDFFileStreamPredictor>(
        new CPDFFileStreamPredictor(owner, predictor, columns, colors, bitsPerComponent,
                                    static_cast<int32_t>(bytesPerPixel), static_cast<int32_t>(rowSize)));
}

CPDFFileStreamPredictor::CPDFFileStreamPredictor(CPDFFilterStream* owner, int32_t predictor,
                                                 int32_t columns, int32_t colors,
                                                 int32_t bitsPerComponent, int32_t bytesPerPixel,
                                                 int32_t rowSize)
    : m_owner(owner),
      m_predictor(predictor),
      m_columns(columns),
      m_colors(colors),
      m_bitsPerComponent(bitsPerComponent),
      m_bytesPerPixel(bytesPerPixel),
      m_rowSize(rowSize),
      m_row(static_cast<size_t>(rowSize), 0),
      m_readPos(rowSize)
{
}

CPDFFileStreamPredictor::~CPDFFileStreamPredictor() = default;

void CPDFFileStreamPredictor::Reset()
{
    std::fill(m_row.begin(), m_row.end(), 0);
    m_readPos = m_rowSize;
}

int32_t CPDFFileStreamPredictor::GetNextRow()
{
    const bool png = m_predictor >= kPredictorPng;
    int32_t method = kTagNone;
    if (png) {
        const int32_t tag = m_owner->GetRawChar();
        if (tag == -1)
            return 0;
        method = tag;  // tags of 5 and above leave the row as it is
    }
    uint8_t* row = m_row.data();
    const int32_t bpp = m_bytesPerPixel;
    // The previous row's bytes of the last pixel, kept as the row is
    // overwritten: the up-left neighbour of byte i is up[i % bpp].
    uint8_t up[kMaxBytesPerPixel] = {};
    for (int32_t i = bpp; i < m_rowSize; ++i) {
        const int32_t raw = m_owner->GetRawChar();
        if (raw == -1) {
            if (i == bpp && !png)
                return 0;
            break;  // the rest keeps the previous row's bytes
        }
        const int32_t left = row[i - bpp];
        const int32_t above = row[i];
        const int32_t aboveLeft = up[i % bpp];
        up[i % bpp] = static_cast<uint8_t>(above);
        int32_t value = raw;
        switch (method) {
        case kTagSub: value = raw + left; break;
        case kTagUp: value = raw + above; break;
        case kTagAverage: value = raw + (left + above) / 2; break;
        case kTagPaeth: value = raw + Paeth(left, above, aboveLeft); break;
        default: break;
        }
        row[i] = static_cast<uint8_t>(value);
    }
    if (m_predictor == kPredictorTiff)
        IntegrateRow();
    m_readPos = bpp;
    return 1;
}

void CPDFFileStreamPredictor::IntegrateRow()
{
    uint8_t* samples = m_row.data() + m_bytesPerPixel;
    const int64_t count = int64_t(m_columns) * m_colors;
    if (m_bitsPerComponent == 8) {
        for (int64_t s = m_colors; s < count; ++s)
            samples[s] = static_cast<uint8_t>(samples[s] + samples[s - m_colors]);
        return;
    }
    const uint32_t mask = (1u << m_bitsPerComponent) - 1;
    for (int64_t s = m_colors; s < count; ++s) {
        const uint32_t sum = GetSample(samples, s, m_bitsPerComponent) +
                             GetSample(samples, s - m_colors, m_bitsPerComponent);
        PutSample(samples, s, m_bitsPerComponent, sum & mask);
    }
}

int32_t CPDFFileStreamPredictor::GetChar()
{
    return Available() ? m_row[static_cast<size_t>(m_readPos++)] : -1;
}

int32_t CPDFFileStreamPredictor::PeekChar()
{
    return Available() ? m_row[static_cast<size_t>(m_readPos)] : -1;
}

void CPDFFileStreamPredictor::SkipChar()
{
    if (Available())
        ++m_readPos;
}

int32_t CPDFFileStreamPredictor::Read(uint8_t* buffer, int32_t size)
{
    int32_t done = 0;
    while (done < size && Available()) {
        const int32_t n = std::min(m_rowSize - m_readPos, size - done);
        std::memcpy(buffer + done, m_row.data() + m_readPos, static_cast<size_t>(n));
        m_readPos += n;
        done += n;
    }
    return done;
}
