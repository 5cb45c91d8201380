// The hexadecimal decoder: pairs of digits become bytes, whitespace is
// skipped, '>' ends the data; an odd last digit gets a low half of 0.
#include "foundation/Filter/Header/Hex.h"

#include "FilterCommon.h"

#include <new>

namespace {

using filtercommon::IsWhitespace;
using filtercommon::kMaxDelivery;

inline int HexValue(int c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

}  // namespace

CHexDe::~CHexDe()
{
    delete[] m_buffer;
}

int CHexDe::Init(void* opaque, FilterReadProc read)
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
    return 1;
}

int CHexDe::SetParams(const void*)
{
    return 0;
}

int CHexDe::ReadChar()
{
    // The buffer is refilled only when used up, and the return code counts only when no bytes
    // came, so bytes delivered together with -1 are still handed out.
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

int CHexDe::Decode(uint8_t* destination, uint32_t* length)
{
    if (length == nullptr)
        return -1;
    if (m_buffer == nullptr || (*length > 0 && destination == nullptr)) {
        *length = 0;
        return -1;
    }
    const uint32_t capacity = *length > kMaxDelivery ? kMaxDelivery : *length;
    if (capacity == 0)
        return 0;
    // An end or a failure sticks: later calls read nothing from the source until Init resets the
    // state.
    if (m_state != 0) {
        *length = 0;
        return m_state == 1 ? 0 : -1;
    }
    uint32_t delivered = 0;
    // The pending high digit can be a local because a full block is returned only right after a
    // pair is completed, so no digit is left over for the next call.
    int high = -1;
    for (;;) {
        const int c = ReadChar();
        if (c == '>' || c == -1) {
            // There is room for this byte, since the loop returns as soon as the block is full;
            // "4>" yields 0x40.
            if (high >= 0)
                destination[delivered++] = uint8_t(high << 4);
            m_state = 1;
            *length = delivered;
            // The last bytes come with a return of 0, so the caller must take their number from
            // *length.
            return 0;
        }
        if (IsWhitespace(c))
            continue;
        const int v = HexValue(c);
        if (v < 0)
            break;
        if (high < 0) {
            high = v;
            continue;
        }
        destination[delivered++] = uint8_t((high << 4) | v);
        high = -1;
        if (delivered == capacity) {
            *length = delivered;
            return int(delivered);
        }
    }
    // A character that is neither a digit nor whitespace, or a failed read:
    // the bytes of this call are not reported.
    m_state = 2;
    *length = 0;
    return -1;
}
