/*
 * Hands out single bytes from a read callback through a private buffer that ReadChar refills
 * whenever its last byte has been taken, so Init must succeed before the first ReadChar.
 */
#include "filter/Header/TextDecoder.h"

#include <new>

CTextDecoder::~CTextDecoder()
{
    delete[] m_buffer;
}

int CTextDecoder::Init(void* opaque, FilterReadProc read)
{
    if (opaque == nullptr || read == nullptr)
        return 0;
    delete[] m_buffer;
    m_buffer = new (std::nothrow) uint8_t[kReadBufferSize];
    if (m_buffer == nullptr)
        return 0;
    m_opaque = opaque;
    m_read = read;
    m_fill = m_pos = 0;
    m_state = 0;
    Restart();
    return 1;
}

int CTextDecoder::SetParams(const void*)
{
    return 0;
}

// Returns the next byte as 0 to 255, -2 when an empty read reported -1, and -1 for any other empty
// read. Bytes that arrive together with a -1 are still delivered.
int CTextDecoder::ReadChar()
{
    if (m_pos == m_fill) {
        uint32_t count = 0;
        const int32_t rc = m_read(m_opaque, m_buffer, kReadBufferSize, &count);
        if (count == 0)
            return rc == -1 ? -2 : -1;
        m_fill = count > kReadBufferSize ? kReadBufferSize : count;
        m_pos = 0;
    }
    return m_buffer[m_pos++];
}
