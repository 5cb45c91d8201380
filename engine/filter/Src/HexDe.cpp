// The hexadecimal decoder: pairs of digits become bytes, whitespace is
// skipped, '>' ends the data; an odd last digit gets a low half of 0.
#include "filter/Header/Hex.h"

#include "FilterCommon.h"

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

int CHexDe::Decode(uint8_t* destination, uint32_t* length)
{
    if (length == nullptr)
        return -1;
    if (!HasBuffer() || (*length > 0 && destination == nullptr)) {
        *length = 0;
        return -1;
    }
    const uint32_t capacity = *length > kMaxDelivery ? kMaxDelivery : *length;
    if (capacity == 0)
        return 0;
    if (m_state != 0) {
        *length = 0;
        return m_state == 1 ? 0 : -1;
    }
    uint32_t delivered = 0;
    int high = -1;
    for (;;) {
        const int c = ReadChar();
        if (c == '>' || c == -1) {
            if (high >= 0)
                destination[delivered++] = uint8_t(high << 4);
            m_state = 1;
            *length = delivered;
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
