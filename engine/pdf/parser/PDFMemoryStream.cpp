/*
 * Seeks and reads share one position, kept from 0 to the size.
 */
#include "pdf/parser/PDFMemoryStream.h"

#include <algorithm>
#include <cstring>

void CPDFMemoryStream::SetPos(int32_t offset)
{
    // A negative offset counts back from the end: -3 of 10 bytes gives 7.
    m_pos = offset < 0 ? std::max(0, Size() + offset) : std::min(offset, Size());
}

int32_t CPDFMemoryStream::Read(uint8_t* buffer, int32_t size, int32_t* count)
{
    // A null buffer or negative size leaves the position alone.
    const int32_t n = buffer ? std::max(0, std::min(size, Size() - m_pos)) : 0;
    if (n > 0)
        std::memcpy(buffer, m_bytes.data() + m_pos, size_t(n));
    m_pos += n;
    if (count)
        *count = n;
    return n > 0;
}
