// The base-85 encoder: four bytes to five characters, 'z' for a zero group,
// lines of 80 characters.
#include "filter/Header/A85.h"

#include "foundation/EosByteOrder.h"
#include "FilterCommon.h"

#include <cstring>
#include <memory>
#include <new>

namespace {

// The five base-85 characters of a value, most significant first.
void Digits(uint32_t value, char out[5])
{
    // Filled from the back because each remainder is the lowest digit left; five digits hold any
    // 32-bit value, as 85^5 exceeds 2^32. The value 1 gives "!!!!" and a double quote.
    for (int i = 4; i >= 0; --i) {
        out[i] = char('!' + value % 85);
        value /= 85;
    }
}

}  // namespace

int C85En::Init(void* opaque, FilterWriteProc write)
{
    if (opaque == nullptr || write == nullptr)
        return 0;
    m_opaque = opaque;
    m_write = write;
    return 1;
}

int C85En::SetParams(const void*)
{
    return 0;
}

int C85En::Flush()
{
    return 0;
}

// Encodes whole groups only and carries the last 0 to 3 bytes to the next call, so data may arrive
// in pieces of any size. Returns length once a group is written, 0 while the bytes still make
// none, -1 on failure.
int C85En::Encode(const uint8_t* data, int32_t length)
{
    if (m_write == nullptr || length < 0 || (length > 0 && data == nullptr))
        return -1;
    const uint64_t available = uint64_t(m_nAvailBytesInBuf) + uint64_t(length);
    if (available <= 3) {
        std::memcpy(m_carry + m_nAvailBytesInBuf, data, size_t(length));
        m_nAvailBytesInBuf = int(available);
        return 0;
    }

    const uint64_t groups = available / 4;
    // Worst case: no 'z', and a line already begun by an earlier call. 17 groups give 85
    // characters; starting at column 79 they take two line breaks, 85 / 80 + 1.
    const uint64_t capacity = 5 * groups + (5 * groups) / kLineLength + 1;
    std::unique_ptr<uint8_t[]> out(new (std::nothrow) uint8_t[size_t(capacity)]);
    if (!out)
        return -1;
    size_t used = 0;
    auto put = [&](char c) {
        out[used++] = uint8_t(c);
        // The column outlives the call, so line breaks do not depend on how the data is split.
        if (++m_column == kLineLength) {
            out[used++] = '\n';
            m_column = 0;
        }
    };
    auto putGroup = [&](const uint8_t* bytes) {
        const uint32_t value = EosGetBE32(bytes);
        if (value == 0) {
            put('z');
            return;
        }
        char digits[5];
        Digits(value, digits);
        for (char c : digits)
            put(c);
    };

    // The first group starts with the carried bytes.
    const uint8_t* src = data;
    size_t rest = size_t(length);
    if (m_nAvailBytesInBuf > 0) {
        uint8_t first[4];
        // Never more than length, since at least four bytes are available here.
        const size_t take = size_t(4 - m_nAvailBytesInBuf);
        std::memcpy(first, m_carry, size_t(m_nAvailBytesInBuf));
        std::memcpy(first + m_nAvailBytesInBuf, src, take);
        putGroup(first);
        src += take;
        rest -= take;
    }
    while (rest >= 4) {
        putGroup(src);
        src += 4;
        rest -= 4;
    }
    std::memcpy(m_carry, src, rest);
    m_nAvailBytesInBuf = int(rest);

    return filtercommon::WriteAll(m_write, m_opaque, out.get(), uint32_t(used)) ? length : -1;
}

int C85En::Encode_EOD()
{
    if (m_write == nullptr)
        return -1;
    // At most 7 are used: four characters, a line break and the two of the marker.
    uint8_t tail[9];
    uint32_t used = 0;
    const int n = m_nAvailBytesInBuf;
    if (n > 0) {
        // The carried bytes are the high bytes of a value whose other bytes
        // are 0; its first n + 1 characters stand for them (never 'z').
        uint8_t group[4] = {};
        std::memcpy(group, m_carry, size_t(n));
        char digits[5];
        Digits(EosGetBE32(group), digits);
        // A single carried byte 1 makes the value 16777216, whose first two characters are "!<".
        for (int i = 0; i <= n; ++i)
            tail[used++] = uint8_t(digits[i]);
        tail[used++] = '\n';
    }
    tail[used++] = '~';
    tail[used++] = '>';
    if (!filtercommon::WriteAll(m_write, m_opaque, tail, used))
        return -1;
    m_nAvailBytesInBuf = 0;
    return int(used);
}
