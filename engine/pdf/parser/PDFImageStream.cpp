/*
 * Turns packed rows of the source into one byte per sample. The constructor checks the geometry
 * and sizes both buffers once. Each read then pulls one row into m_packed, from where it is copied
 * out as it is or spread into m_line. Rows come strictly in order, since nothing here seeks the
 * source.
 */
#include "pdf/parser/PDFImageStream.h"

#include <algorithm>
#include <cstring>

CPDFImageStream::CPDFImageStream(ICommonStream* source, int32_t width, int32_t components,
                                 int32_t bitsPerComponent)
    : m_source(source), m_bitsPerComponent(bitsPerComponent)
{
    const bool depthKnown = bitsPerComponent == 1 || bitsPerComponent == 2 || bitsPerComponent == 4 ||
                            bitsPerComponent == 8 || bitsPerComponent == 16;
    // Formed in 64 bits so that a huge width times components meets the kMaxLineSize test instead
    // of wrapping. After a refusal m_valid stays false and both buffers stay empty.
    const int64_t samples = int64_t(width) * components;
    if (!source || width < 1 || components < 1 || !depthKnown || samples > kMaxLineSize)
        return;
    m_samplesPerLine = static_cast<int32_t>(samples);
    m_lineSize = bitsPerComponent == 1 ? (m_samplesPerLine + 7) / 8 * 8 : m_samplesPerLine;
    // Ten 1-bit samples give a 16-byte line but (10 + 7) / 8 = 2 packed bytes.
    m_packedSize = static_cast<int32_t>((samples * bitsPerComponent + 7) / 8);
    m_line.assign(static_cast<size_t>(m_lineSize), 0);
    m_packed.assign(static_cast<size_t>(m_packedSize), 0);
    // Starting at the end of a line makes the first GetPixels read one.
    m_position = m_samplesPerLine;
    m_valid = true;
}

CPDFImageStream::~CPDFImageStream() = default;

bool CPDFImageStream::ReadPacked()
{
    if (!m_valid)
        return false;
    int32_t got = 0;
    m_source->Read(m_packed.data(), m_packedSize, &got);
    got = std::clamp(got, 0, m_packedSize);
    // The buffer is reused, so a short read would otherwise leave the tail of the previous row in
    // place.
    std::fill(m_packed.begin() + got, m_packed.end(), 0);
    return true;
}

int32_t CPDFImageStream::ReadLine()
{
    if (!ReadPacked())
        return 0;
    const uint8_t* packed = m_packed.data();
    uint8_t* line = m_line.data();
    switch (m_bitsPerComponent) {
    case 8:
        std::memcpy(line, packed, static_cast<size_t>(m_samplesPerLine));
        break;
    case 16:
        for (int32_t s = 0; s < m_samplesPerLine; ++s)
            line[s] = packed[2 * s];
        break;
    case 1:
        // Whole bytes: the line size is a multiple of 8.
        for (int32_t s = 0; s < m_lineSize; ++s)
            line[s] = s / 8 < m_packedSize ? (packed[s / 8] >> (7 - s % 8)) & 1 : 0;
        break;
    default: {
        const int32_t bits = m_bitsPerComponent;
        const int32_t perByte = 8 / bits;
        const uint8_t mask = static_cast<uint8_t>((1 << bits) - 1);
        for (int32_t s = 0; s < m_samplesPerLine; ++s) {
            // With 4 bits, sample 0 shifts by 4 and sample 1 by 0, so the byte 0xA3 gives 10 and
            // 3.
            const int32_t shift = 8 - bits * (s % perByte + 1);
            line[s] = (packed[s / perByte] >> shift) & mask;
        }
        break;
    }
    }
    return 1;
}

int32_t CPDFImageStream::GetPixels(uint8_t* destination, int32_t size)
{
    if (!destination)
        return 0;
    if (m_position >= m_samplesPerLine) {
        if (!ReadLine())
            return 0;
        m_position = 0;
    }
    const int32_t n = std::clamp(size, 0, m_lineSize);
    std::memcpy(destination, m_line.data(), static_cast<size_t>(n));
    // A whole line is counted even when size was smaller: the rest is dropped and the next call
    // reads a new line.
    m_position += m_lineSize;
    return 1;
}

int32_t CPDFImageStream::ReadPackedLine(uint8_t* destination)
{
    if (!destination || !ReadPacked())
        return 0;
    std::memcpy(destination, m_packed.data(), static_cast<size_t>(m_packedSize));
    m_position = 0;
    return 1;
}
