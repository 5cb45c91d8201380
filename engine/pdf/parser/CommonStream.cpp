/*
 * Supplies the reference count, line reading and bit reading shared by the streams, built on the
 * virtual GetChar, PeekChar, SkipChar and Read. GetBits fetches whole bytes and parks the bits it
 * was not asked for in m_pendingBits, where its next call starts. GetLine does not look at those
 * parked bits.
 */
#include "pdf/parser/CommonStream.h"

ICommonStream::~ICommonStream() = default;

int32_t ICommonStream::Release()
{
    if (--m_refCount <= 0) {
        // A new stream has count 0, so a Release without AddRef reaches -1; it is destroyed as
        // well and 0 is answered.
        m_refCount = 0;
        Destroy();
        return 0;
    }
    return m_refCount;
}

uint8_t* ICommonStream::GetLine(uint8_t* buffer, int32_t size)
{
    if (!buffer || size < 1 || PeekChar() == -1)
        return nullptr;
    int32_t stored = 0;
    for (;;) {
        const int32_t c = GetChar();
        if (c == -1 || c == '\n')
            break;
        if (c == '\r') {
            if (PeekChar() == '\n')
                SkipChar();
            break;
        }
        // Bytes beyond the room are consumed but dropped, so the next call starts at the next
        // line.
        if (stored < size - 1)
            buffer[stored++] = static_cast<uint8_t>(c);
    }
    buffer[stored] = 0;
    return buffer;
}

uint32_t ICommonStream::GetBits(int32_t n)
{
    if (n < 1 || n > 32)
        return 0xFFFFFFFFu;
    uint32_t result = 0;
    int32_t need = n;
    int32_t used = 0;
    while (need > 0 && used < m_pendingBitCount) {
        result = (result << 1) | m_pendingBits[used++];
        --need;
    }
    // Keep the pending bits not used in front.
    for (int32_t i = used; i < m_pendingBitCount; ++i)
        m_pendingBits[i - used] = m_pendingBits[i];
    m_pendingBitCount -= used;
    if (need == 0)
        return result;

    uint8_t bytes[4];
    // For 12 bits with none pending, two bytes are read and the last 4 bits become pending; at
    // most 7 can be left over.
    const int32_t byteCount = (need + 7) / 8;
    int32_t got = 0;
    Read(bytes, byteCount, &got);
    if (got < byteCount)
        return 0xFFFFFFFFu;
    int32_t bit = 0;
    for (; bit < need; ++bit)
        result = (result << 1) | ((bytes[bit / 8] >> (7 - bit % 8)) & 1u);
    m_pendingBitCount = 0;
    for (; bit < byteCount * 8; ++bit)
        m_pendingBits[m_pendingBitCount++] = (bytes[bit / 8] >> (7 - bit % 8)) & 1u;
    return result;
}
