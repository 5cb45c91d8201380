// The hexadecimal encoder: two lower-case digits per byte, lines of 80
// characters, '>' at the end.
#include "filter/Header/Hex.h"

#include "FilterCommon.h"

#include <cstdint>
#include <memory>
#include <new>

// Each Encode call builds its whole text in a temporary buffer and passes it to WriteAll, so
// nothing waits between calls except the column in m_column, and Flush has nothing to do.
int CHexEn::Init(void* opaque, FilterWriteProc write)
{
    if (opaque == nullptr || write == nullptr)
        return 0;
    m_opaque = opaque;
    m_write = write;
    return 1;
}

int CHexEn::SetParams(const void*)
{
    return 0;
}

int CHexEn::Flush()
{
    return 0;
}

int CHexEn::Encode(const uint8_t* data, int32_t length)
{
    if (m_write == nullptr || length < 0 || (length > 0 && data == nullptr))
        return -1;
    if (length == 0)
        return 0;
    static const char kDigits[] = "0123456789abcdef";
    const size_t n = size_t(length);
    // Two digits per byte and a line feed per 40 bytes; the extra 1 covers a line begun earlier.
    // One byte at column 78 needs 3 characters: 2 digits and the line feed.
    const size_t capacity = 2 * n + n / 40 + 1;
    if (capacity > UINT32_MAX)  // more than one write can take
        return -1;
    std::unique_ptr<uint8_t[]> out(new (std::nothrow) uint8_t[capacity]);
    if (!out)
        return -1;
    size_t used = 0;
    auto put = [&](char c) {
        out[used++] = uint8_t(c);
        // The column carries over to the next call, so line breaks do not depend on how the input
        // is split.
        if (++m_column == kLineLength) {
            out[used++] = '\n';
            m_column = 0;
        }
    };
    for (size_t i = 0; i < n; ++i) {
        put(kDigits[data[i] >> 4]);
        put(kDigits[data[i] & 15]);
    }
    return filtercommon::WriteAll(m_write, m_opaque, out.get(), uint32_t(used)) ? length : -1;
}

int CHexEn::Encode_EOD()
{
    if (m_write == nullptr)
        return -1;
    const uint8_t mark = '>';
    return filtercommon::WriteAll(m_write, m_opaque, &mark, 1) ? 1 : -1;
}
