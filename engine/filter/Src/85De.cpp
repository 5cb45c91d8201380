// The base-85 decoder. Groups of five digits become four bytes, 'z' four zero
// bytes; a short last group before "~>" gives one byte less than its digits.
#include "filter/Header/A85.h"

#include "FilterCommon.h"

namespace {

using filtercommon::IsWhitespace;
using filtercommon::kMaxDelivery;

constexpr uint64_t kMaxGroupValue = 0xFFFFFFFFu;
// The weight of each digit of a group, most significant first.
constexpr uint64_t kWeight[5] = {52200625, 614125, 7225, 85, 1};
// What the missing digits of a short last group add when read as 'u'.
constexpr uint64_t kPadding[5] = {0, 0, 614124, 7224, 84};
}  // namespace

int C85De::Decode(uint8_t* destination, uint32_t* length)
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
    uint32_t delivered = 0;

    // Bytes of a group that did not fit into the previous call's destination.
    while (m_groupPos < m_groupCount && delivered < capacity)
        destination[delivered++] = m_group[m_groupPos++];
    if (m_groupPos < m_groupCount) {
        *length = delivered;
        return 1;
    }
    m_groupPos = m_groupCount = 0;
    if (m_state != 0) {
        *length = delivered;
        return m_state == 1 || delivered > 0 ? 0 : -1;
    }

    // Hands out the top n bytes of a group value; what does not fit waits.
    auto emit = [&](uint64_t value, int n) {
        for (int i = 0; i < n; ++i) {
            const uint8_t byte = uint8_t(value >> (24 - 8 * i));
            if (delivered < capacity)
                destination[delivered++] = byte;
            else
                m_group[m_groupCount++] = byte;
        }
    };

    while (delivered < capacity) {
        uint64_t value = 0;
        int digits = 0;
        for (;;) {
            const int c = ReadChar();
            if (IsWhitespace(c))
                continue;
            if (c == 'z' && digits == 0) {
                emit(0, 4);
                break;
            }
            if (c >= '!' && c <= 'u') {
                value += uint64_t(c - '!') * kWeight[digits++];
                if (value > kMaxGroupValue)
                    goto failed;
                if (digits == 5) {
                    emit(value, 4);
                    break;
                }
                continue;
            }
            if (c == '~' && ReadChar() == '>') {
                // The end marker: a short group is completed as if padded
                // with 'u' and gives one byte less than its digits.
                if (digits >= 2) {
                    value += kPadding[digits];
                    if (value > kMaxGroupValue)
                        goto failed;
                    emit(value, digits - 1);
                }
                m_state = 1;
                *length = delivered;
                return m_groupCount > 0 ? 1 : 0;
            }
            // Any other character, 'z' or '~' out of place, or the end of
            // the input: the partial group is dropped.
            goto failed;
        }
    }
    *length = delivered;
    return 1;

failed:
    if (delivered > 0) {
        m_state = 1;
        *length = delivered;
        return 0;
    }
    m_state = 2;
    *length = 0;
    return -1;
}
