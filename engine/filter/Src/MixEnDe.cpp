// The shared base of the two-way filters: the block encoder and decoder, the
// input/output buffer and the bit writer.
#include "filter/Header/MixEnDe.h"

#include "FilterCommon.h"

#include <algorithm>
#include <cstring>
#include <new>

CMixEnDe::CMixEnDe() = default;

CMixEnDe::~CMixEnDe()
{
    delete[] m_ioBuffer;
    delete[] m_pBuffer;
}

// Frees any earlier buffer before allocating, so a filter can be initialised again. When the
// allocation fails, all three buffer pointers end up null, a state that PutBytes and Flush answer
// with -1.
bool CMixEnDe::StartIO(void* opaque)
{
    delete[] m_ioBuffer;
    m_ioBuffer = new (std::nothrow) uint8_t[kIOBufferSize];
    if (m_ioBuffer == nullptr) {
        m_ioPos = m_ioEnd = nullptr;
        return false;
    }
    m_opaque = opaque;
    // SetParams sets these again; they are set here too so that the buffer
    // is never used with a stale or missing end.
    m_ioPos = m_ioBuffer;
    m_ioEnd = m_ioBuffer + kIOBufferSize;
    return true;
}

// Clearing m_read, and m_write in InitDecode, leaves one direction active. Flush checks m_write,
// so a filter set up for decoding cannot write out its buffer.
int CMixEnDe::InitEncode(void* opaque, FilterWriteProc write)
{
    if (opaque == nullptr || write == nullptr || !StartIO(opaque))
        return 0;
    m_write = write;
    m_read = nullptr;
    return 1;
}

int CMixEnDe::InitDecode(void* opaque, FilterReadProc read)
{
    if (opaque == nullptr || read == nullptr || !StartIO(opaque))
        return 0;
    m_read = read;
    m_write = nullptr;
    return 1;
}

// The old block goes first, with whatever bytes it held. A total of 0 succeeds without a buffer
// and leaves the block size 0, which Encode takes as "use the first call's length" and
// DecodeBlocks as "decode straight into the caller's memory". The spare bytes enlarge only the
// allocation, not the block size.
bool CMixEnDe::MakeBlockBuffer(uint32_t size, uint32_t spare)
{
    delete[] m_pBuffer;
    m_pBuffer = nullptr;
    // Added in 64 bits because a 32-bit sum could wrap: 0xFFFFFFFF plus 1 would give 0 and no
    // buffer.
    const uint64_t total = uint64_t(size) + spare;
    if (total > 0) {
        m_pBuffer = new (std::nothrow) uint8_t[size_t(total)];
        if (m_pBuffer == nullptr)
            return false;
    }
    m_dwBytesOfUnit = size;
    m_dwBlockCount = 0;
    return true;
}

// Returns how many bytes of this call's data went into encoded blocks, 0 while they are only held,
// or -1. With a block size of 10 and 4 bytes held, 5 more bytes are held and give 0. With 4 held
// and 25 passed, 6 complete the first block, 10 make a second, 9 stay held and the result is 16.
int CMixEnDe::Encode(const uint8_t* data, int32_t length)
{
    if (length < 0 || (length > 0 && data == nullptr))
        return -1;
    if (m_dwBytesOfUnit == 0) {
        // The first call's length becomes the block size.
        if (length == 0)
            return 0;
        if (!MakeBlockBuffer(uint32_t(length)))
            return -1;
    }
    if (m_pBuffer == nullptr)
        return -1;

    const uint32_t unit = m_dwBytesOfUnit;
    const uint32_t total = uint32_t(length);
    const uint32_t need = unit - m_dwBlockCount;

    if (total < unit) {
        if (total < need) {
            std::memcpy(m_pBuffer + m_dwBlockCount, data, total);
            m_dwBlockCount += total;
            return 0;
        }
        std::memcpy(m_pBuffer + m_dwBlockCount, data, need);
        // Cleared before EncodeBlock runs, so that a block that fails is not still counted as held
        // and encoded again by a later call or by Encode_EOD.
        m_dwBlockCount = 0;
        if (EncodeBlock(m_pBuffer, int32_t(unit)) == -1)
            return -1;
        std::memcpy(m_pBuffer, data + need, total - need);
        m_dwBlockCount = total - need;
        return int(need);
    }

    // Complete the held block, then encode every further whole block.
    std::memcpy(m_pBuffer + m_dwBlockCount, data, need);
    m_dwBlockCount = 0;
    if (EncodeBlock(m_pBuffer, int32_t(unit)) == -1)
        return -1;
    uint32_t offset = need;
    while (total - offset >= unit) {
        std::memcpy(m_pBuffer, data + offset, unit);
        if (EncodeBlock(m_pBuffer, int32_t(unit)) == -1)
            return -1;
        offset += unit;
    }
    const uint32_t rest = total - offset;
    std::memcpy(m_pBuffer, data + offset, rest);
    m_dwBlockCount = rest;
    return int(total - rest);
}

// The position moves back only after a complete write, so a failed one leaves the bytes in the
// buffer.
int CMixEnDe::Flush()
{
    if (m_write == nullptr || m_ioBuffer == nullptr)
        return -1;
    const uint32_t size = uint32_t(m_ioPos - m_ioBuffer);
    if (size == 0)
        return 0;
    if (!filtercommon::WriteAll(m_write, m_opaque, m_ioBuffer, size))
        return -1;
    m_ioPos = m_ioBuffer;
    return 0;
}

// The last block is passed on with its real length, for example 3 of 10 bytes, and must be encoded
// before the end mark is written. The count is cleared first, so a second call does not encode the
// block again.
int CMixEnDe::Encode_EOD()
{
    if (m_dwBlockCount > 0 && m_pBuffer != nullptr) {
        const uint32_t held = m_dwBlockCount;
        m_dwBlockCount = 0;
        EncodeBlock(m_pBuffer, int32_t(held));
    }
    return EncodeEOD_W();
}

// On entry *length is the room in destination, on return the bytes delivered. The result is 1
// while more may follow, 0 once the source has ended and its last block is used up, and -1 on
// failure. With blocks of 8 and room for 10, a call delivers one block and 2 bytes of the next;
// the other 6 open the next call.
int CMixEnDe::DecodeBlocks(uint8_t* destination, uint32_t* length)
{
    if (length == nullptr)
        return -1;
    if (*length > 0 && destination == nullptr)
        return -1;
    if (m_dwBytesOfUnit == 0)
        return DecodeBlock(destination, length);
    if (m_pBuffer == nullptr)
        return -1;

    const uint32_t room = *length;
    uint32_t delivered = 0;

    // Hands out the undelivered part of the current block, as much as fits.
    auto deliverPending = [&] {
        const uint32_t pending = m_dwBlockFill - m_dwBlockCount;
        const uint32_t n = std::min(pending, room - delivered);
        if (n > 0) {
            std::memcpy(destination + delivered, m_pBuffer + m_dwBlockCount, n);
            m_dwBlockCount += n;
            delivered += n;
        }
    };
    auto decodeNext = [&]() -> bool {
        uint32_t produced = m_dwBytesOfUnit;
        const int rc = DecodeBlock(m_pBuffer, &produced);
        if (rc == -1) {
            // Emptied so that a call after a failure does not hand out bytes of the broken block.
            m_dwBlockFill = m_dwBlockCount = 0;
            return false;
        }
        if (rc == 0)
            m_moreData = 0;
        // The cap keeps deliverPending within the block even if a decoder reports more than it was
        // given room for.
        m_dwBlockFill = std::min(produced, m_dwBytesOfUnit);
        m_dwBlockCount = 0;
        return true;
    };

    deliverPending();
    // The destination is full but the block is not used up. Decoding another one now would
    // overwrite the undelivered bytes.
    if (m_dwBlockCount < m_dwBlockFill) {
        *length = delivered;
        return 1;
    }
    // Whole blocks while they fit, then one block that is delivered in part.
    while (m_moreData) {
        // Also false when no room is left at all. One block is then decoded ahead and none of it
        // delivered, which lets the call return 0 at once if that block turns out to be an empty
        // last one.
        const bool fits = room - delivered >= m_dwBytesOfUnit;
        if (!decodeNext()) {
            *length = delivered;
            return -1;
        }
        deliverPending();
        if (!fits)
            break;
    }
    *length = delivered;
    return (!m_moreData && m_dwBlockCount >= m_dwBlockFill) ? 0 : 1;
}

// Flushes only when the buffer is full and more bytes are waiting, so data that exactly fills it
// stays there until the next call. The qualified call runs this class's Flush, whatever a derived
// class defines under that name.
int CMixEnDe::PutBytes(const uint8_t* data, size_t length)
{
    if (m_ioBuffer == nullptr || m_ioPos == nullptr || m_ioEnd == nullptr)
        return -1;
    while (length > 0) {
        if (m_ioPos >= m_ioEnd && CMixEnDe::Flush() != 0)
            return -1;
        const size_t n = std::min(length, size_t(m_ioEnd - m_ioPos));
        std::memcpy(m_ioPos, data, n);
        m_ioPos += n;
        data += n;
        length -= n;
    }
    return 0;
}

// Codes fill the accumulator from the top bit down. m_freeBits counts the unused low bits, which
// must stay zero because new codes are or-ed in.
void CMixEnDe::ResetBits()
{
    m_bitAccumulator = 0;
    m_freeBits = 32;
}

// Takes the low n bits of code, n from 1 to 31; any other n writes nothing and returns 0. With 3
// bits free, the 5-bit code 10110 gives its top bits 101 to the current word and 10 to the top of
// the next, leaving 30 free. A code that exactly fills the word leaves it waiting for the next
// code or FlushBits.
int CMixEnDe::WriteBit(uint32_t code, int n)
{
    if (n <= 0 || n >= 32)
        return 0;
    // Stray bits above n would otherwise be or-ed into codes already in the accumulator.
    code &= (uint32_t(1) << n) - 1;
    m_freeBits -= n;
    if (m_freeBits >= 0) {
        m_bitAccumulator |= code << m_freeBits;
        return 0;
    }
    // The code's high part completes the accumulator, which goes out most
    // significant byte first; its low part starts the next one.
    const int over = -m_freeBits;
    m_bitAccumulator |= code >> over;
    if (m_ioBuffer == nullptr || m_ioEnd == nullptr)
        return -1;
    if (m_ioEnd - m_ioPos < 4 && CMixEnDe::Flush() != 0) {
        // Leave the accumulator as it was before this code.
        const int before = n - over;
        // For n = 5 and over = 2, before is 3, the free count on entry; the mask clears just those
        // 3 low bits, so the same code can be written again.
        m_bitAccumulator &= ~((uint32_t(1) << before) - 1);
        m_freeBits = before;
        return -1;
    }
    m_ioPos[0] = uint8_t(m_bitAccumulator >> 24);
    m_ioPos[1] = uint8_t(m_bitAccumulator >> 16);
    m_ioPos[2] = uint8_t(m_bitAccumulator >> 8);
    m_ioPos[3] = uint8_t(m_bitAccumulator);
    m_ioPos += 4;
    m_freeBits = 32 - over;
    m_bitAccumulator = code << m_freeBits;
    return 0;
}

// Rounds the free count down to a multiple of 8: 13 free bits become 8, and the 5 skipped bits go
// out as zeros.
void CMixEnDe::PadToByte()
{
    m_freeBits &= ~7;
}

// Sends only whole bytes: with 13 bits free, 19 are used, so 2 bytes go out and 3 bits remain.
// Call PadToByte first if those must go out too. Each byte is shifted away only after PutBytes
// took it, so a failure leaves the unsent bits at the top.
int CMixEnDe::FlushBits()
{
    const int whole = (32 - m_freeBits) / 8;
    for (int i = 0; i < whole; ++i) {
        const uint8_t byte = uint8_t(m_bitAccumulator >> 24);
        if (PutBytes(&byte, 1) != 0)
            return -1;
        m_bitAccumulator <<= 8;
        m_freeBits += 8;
    }
    return CMixEnDe::Flush();
}
