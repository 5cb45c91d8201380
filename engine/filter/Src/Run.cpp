// The run-length filter. The decoder reads its source one byte per read and
// never takes a byte beyond the next length byte, so that the data behind the
// end mark stays in the source.
#include "filter/Header/Run.h"

#include <algorithm>
#include <cstring>

CRunFilter::CRunFilter() = default;

CRunFilter::~CRunFilter() = default;

int CRunFilter::SetEncodeParams(const void* params)
{
    if (m_ioBuffer == nullptr)
        return -1;
    int32_t size = 0;
    if (params != nullptr)
        std::memcpy(&size, params, sizeof size);
    if (size < 0)
        return -1;
    m_ioPos = m_ioBuffer;
    m_ioEnd = m_ioBuffer + kIOBufferSize;
    if (!MakeBlockBuffer(uint32_t(size)))
        return -1;
    return size;
}

int CRunFilter::EncodeBlock(const uint8_t* data, int32_t length)
{
    if (length <= 0 || data == nullptr)
        return -1;
    uint32_t rest = uint32_t(length);
    const uint32_t piece = m_dwBytesOfUnit;
    // With a block size set, longer data is cut into pieces of that size,
    // each encoded on its own so that no run spans two pieces.
    while (piece > 0 && rest > piece) {
        if (WriteRunPack(data, piece) != 0)
            return -1;
        data += piece;
        rest -= piece;
    }
    if (WriteRunPack(data, rest) != 0)
        return -1;
    return int(rest);
}

int CRunFilter::WriteRunPack(const uint8_t* data, uint32_t n)
{
    uint32_t i = 0;
    while (i < n) {
        uint32_t j = i + 1;
        while (j < n && data[j] == data[i])
            ++j;
        if (j - i >= 2) {
            // A repeat run, in chunks of at most 128 copies.
            uint32_t run = j - i;
            while (run > 0) {
                const uint32_t chunk = std::min(run, kMaxRun);
                const uint8_t pack[2] = {chunk == 1 ? uint8_t(0) : uint8_t(257 - chunk), data[i]};
                if (PutBytes(pack, 2) != 0)
                    return -1;
                run -= chunk;
            }
            i = j;
            continue;
        }
        // A literal stretch: every byte differs from its successor.
        uint32_t k = i;
        while (k < n && (k + 1 == n || data[k] != data[k + 1]))
            ++k;
        while (i < k) {
            const uint32_t chunk = std::min(k - i, kMaxRun);
            const uint8_t head = uint8_t(chunk - 1);
            if (PutBytes(&head, 1) != 0 || PutBytes(data + i, chunk) != 0)
                return -1;
            i += chunk;
        }
    }
    return 0;
}

int CRunFilter::EncodeEOD_W()
{
    const uint8_t mark = kEndOfData;
    if (PutBytes(&mark, 1) != 0)
        return -1;
    return Flush() == 0 ? 1 : -1;
}

int CRunFilter::SetDecodeParams(const void*)
{
    if (m_ioBuffer == nullptr || m_read == nullptr)
        return -1;
    uint8_t first = 0;
    if (!ReadSourceByte(&first))
        return -1;
    m_length = first;
    m_dwBytesOfUnit = 0;
    m_pendingCount = m_pendingPos = 0;
    m_decodeReady = true;
    return 0;
}

bool CRunFilter::ReadSourceByte(uint8_t* byte)
{
    uint32_t count = 0;
    m_read(m_opaque, m_ioBuffer, 1, &count);
    if (count == 0)
        return false;
    *byte = m_ioBuffer[0];
    return true;
}

void CRunFilter::ReadLengthByte()
{
    uint8_t next = 0;
    m_length = ReadSourceByte(&next) ? int(next) : -1;
}

int CRunFilter::DecodeBlock(uint8_t* buffer, uint32_t* length)
{
    if (!m_decodeReady)
        return -1;
    const uint32_t room = *length;
    uint32_t delivered = 0;

    // The rest of a run cut by the previous call.
    if (m_pendingPos < m_pendingCount) {
        const uint32_t n = std::min(m_pendingCount - m_pendingPos, room);
        std::memcpy(buffer, m_pending + m_pendingPos, n);
        m_pendingPos += n;
        delivered = n;
        if (m_pendingPos < m_pendingCount) {
            *length = delivered;
            return 1;
        }
        m_pendingPos = m_pendingCount = 0;
    }

    while (delivered < room) {
        if (m_length < 0 || m_length == kEndOfData) {
            // The end mark, or a source exhausted where a length byte was due.
            m_length = -1;
            *length = delivered;
            return 0;
        }
        bool cut = false;
        if (m_length < 128) {
            const uint32_t count = uint32_t(m_length) + 1;
            uint32_t got = 0;
            for (; got < count; ++got) {
                uint8_t byte = 0;
                if (!ReadSourceByte(&byte))
                    break;
                if (delivered < room)
                    buffer[delivered++] = byte;
                else
                    m_pending[m_pendingCount++] = byte;
            }
            cut = m_pendingCount > 0;
            if (got < count) {
                // Exhausted inside the run: the run ends there, then the data.
                m_length = -1;
                *length = delivered;
                return cut ? 1 : 0;
            }
        } else {
            if (!ReadSourceByte(&m_fill)) {
                m_length = -1;
                *length = delivered;
                return 0;
            }
            const uint32_t count = 257 - uint32_t(m_length);
            const uint32_t n = std::min(count, room - delivered);
            std::memset(buffer + delivered, m_fill, n);
            delivered += n;
            if (n < count) {
                m_pendingCount = count - n;
                std::memset(m_pending, m_fill, m_pendingCount);
                cut = true;
            }
        }
        ReadLengthByte();
        if (cut)
            break;
    }
    *length = delivered;
    return 1;
}
