#include "foundation/EosStreamDecorator.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>

namespace {

// Call-site codes of the decorator base.
enum : int {
    kSiteTruncateNotWriting = 12070059,
    kSiteTruncateInner = 12070062,
    kSiteRewindReadInner = 12070099,
    kSiteRewindWriteInner = 12070126,
    kSiteOpenInner = 12070140,
    kSiteOpenSetAccess = 12070141,
    kSiteCloseInner = 12070167,
    kSiteCloseFlush = 12070168,
    kSitePeekDecode = 12070291,
    kSiteReadNegativeSize = 12070306,
    kSiteNextBlockIndex = 12070337,
    kSiteNextBlockNotLast = 12070341,
    kSiteNextBlockLength = 12070348,
    kSiteFlushEncode = 12070369,
    kSiteFlushInner = 12070370,
    kSiteWriteArguments = 12070382,
    kSiteWriteAfterEncode = 12070386,
    kSiteWriteNextBlock = 12070411,
    kSiteWriteEncode = 12070416,
    kSiteWriteBlockState = 12070420,
    kSiteSeekNegative = 12070486,
    kSiteSeekDecode = 12070505,
    kSiteSeekBeyondEnd = 12070519,
    kSiteSeekWriteNotKept = 12070525,
    kSiteSeekWriteBeyondLength = 12070526,
};

// Appends a new zero-filled block to the list; null when memory runs out.
uint8_t* AppendZeroBlock(std::vector<uint8_t*>& blocks)
{
    uint8_t* block = new (std::nothrow) uint8_t[CEosStreamDecorator::kBlockSize];
    if (!block)
        return nullptr;
    std::memset(block, 0, CEosStreamDecorator::kBlockSize);
    try {
        blocks.push_back(block);
    } catch (const std::bad_alloc&) {
        delete[] block;
        return nullptr;
    }
    return block;
}

}  // namespace

CEosStreamDecorator::CEosStreamDecorator(IEosStream* inner)
{
    if (!inner)
        throw std::runtime_error("CEosStreamDecorator -- Cannot Decorate Stream - Stream arguments error!");
    m_inner = inner;
    if (m_inner->IsOpen())
        m_inner->Close();
    CEosStreamDecorator::Reset();
}

CEosStreamDecorator::~CEosStreamDecorator()
{
    // The subclass has flushed and closed already; what is left is the
    // inner stream and the base's own blocks.
    if (m_inner && m_inner->IsOpen())
        m_inner->Close();
    CEosStreamDecorator::Reset();
    delete m_inner;
    m_inner = nullptr;
}

// ---- State helpers ------------------------------------------------------------

bool CEosStreamDecorator::IsReading()
{
    return m_access == kEosAccessRead && IsOpen();
}

bool CEosStreamDecorator::IsWriting()
{
    return m_access == kEosAccessWrite && IsOpen();
}

void CEosStreamDecorator::ClearBlock()
{
    m_blockStart = m_cursor = m_blockEnd = m_dataEnd = nullptr;
}

void CEosStreamDecorator::FreeBlocks()
{
    for (uint8_t* block : m_blocks)
        delete[] block;
    m_blocks.clear();
    m_blockIndex = 0;
}

void CEosStreamDecorator::Reset()
{
    FreeBlocks();
    ClearBlock();
    m_position = 0;
    m_length = 0;
    m_singleBlock = false;
    m_inputEnded = false;
    m_dirty = false;
    m_failure = kEosOK;
}

bool CEosStreamDecorator::HasDataAtCursor() const
{
    return m_blockStart && m_cursor >= m_blockStart && m_cursor < m_dataEnd && m_position < m_length;
}

CEosStreamDecorator::Availability CEosStreamDecorator::MakeDataAvailable(int* code)
{
    if (HasDataAtCursor())
        return Availability::Available;
    if (m_failure != kEosOK) {
        *code = m_failure;
        return Availability::Error;
    }
    if (m_inputEnded)
        return Availability::End;
    const int rc = DecodeBlock();
    if (rc != kEosOK) {
        // A decoder that ends its content at the failure will not get
        // further on a later attempt: the failure stays.
        if (m_inputEnded)
            m_failure = rc;
        *code = rc;
        return Availability::Error;
    }
    // A step that produced nothing ends this read without ending the input,
    // so that a later read tries again.
    return HasDataAtCursor() ? Availability::Available : Availability::End;
}

// ---- Opening and closing ------------------------------------------------------

int CEosStreamDecorator::Open(int mode)
{
    int rc = CheckOpenMode(mode);
    if (rc != kEosOK)
        return rc;
    const int access = EosAccessOfMode(mode);
    Close();
    if (mode == kEosModeNone)
        return kEosOK;
    if (!m_inner)
        return kEosNotOpen;

    rc = m_inner->Open(mode);
    if (rc != kEosOK) {
        Close();
        return EosSiteCode(rc, kSiteOpenInner);
    }
    rc = m_inner->SetAccess(access);
    if (rc != kEosOK) {
        Close();
        return EosSiteCode(rc, kSiteOpenSetAccess);
    }
    m_access = access;
    Reset();
    return kEosOK;
}

int CEosStreamDecorator::Close()
{
    int flushRc = kEosOK;
    int closeRc = kEosOK;
    if (m_inner && m_inner->IsOpen()) {
        if (IsWriting())
            flushRc = Flush();
        closeRc = m_inner->Close();
    }
    Reset();
    m_access = kEosAccessRead;
    if (closeRc != kEosOK)
        return EosSiteCode(closeRc, kSiteCloseInner);
    return EosSiteCode(flushRc, kSiteCloseFlush);
}

bool CEosStreamDecorator::IsOpen()
{
    return m_inner && m_inner->IsOpen();
}

void CEosStreamDecorator::Discard()
{
    Close();
    IEosStream* inner = m_inner;
    m_inner = nullptr;
    if (inner)
        inner->Discard();
    delete this;
}

int CEosStreamDecorator::Truncate()
{
    if (!IsOpen())
        return kEosNotOpen;
    if (!IsWriting())
        return kSiteTruncateNotWriting;
    Reset();
    return EosSiteCode(m_inner->Truncate(), kSiteTruncateInner);
}

int CEosStreamDecorator::Rewind()
{
    if (!IsOpen())
        return kEosNotOpen;
    if (IsReading()) {
        if (m_singleBlock && m_inputEnded && m_blockStart) {
            // The whole content is still in the first block.
            m_cursor = m_blockStart;
            m_position = 0;
            return kEosOK;
        }
        const int rc = m_inner->Rewind();
        Reset();
        return EosSiteCode(rc, kSiteRewindReadInner);
    }
    if (m_length > 0) {
        if (!KeepsAllData() || m_blocks.empty())
            return kEosNotOnDecorator;
        m_blockIndex = 0;
        m_blockStart = m_cursor = m_blocks[0];
        m_blockEnd = m_blockStart + kBlockSize;
        m_dataEnd = m_blockStart + std::min(m_length, kBlockSize);
        m_position = 0;
        return kEosOK;
    }
    const int rc = m_inner->Rewind();
    Reset();
    return EosSiteCode(rc, kSiteRewindWriteInner);
}

// ---- Queries --------------------------------------------------------------------

int64_t CEosStreamDecorator::GetLength()
{
    if (!IsOpen())
        return -1;
    if (IsWriting() || m_inputEnded)
        return m_length;
    return -1;
}

bool CEosStreamDecorator::IsEOF()
{
    if (!IsOpen())
        return true;
    if (IsWriting())
        return m_position >= m_length;
    if (HasDataAtCursor())
        return false;
    return m_inputEnded;
}

int64_t CEosStreamDecorator::Tell()
{
    return IsOpen() ? m_position : -1;
}

bool CEosStreamDecorator::IsRandomAccess()
{
    return false;
}

int CEosStreamDecorator::GetAccess()
{
    return m_inner ? m_inner->GetAccess() : kEosAccessRead;
}

int CEosStreamDecorator::SetAccess(int access)
{
    if (!SupportsAccess(access))
        return kEosFailure;
    return m_inner ? m_inner->SetAccess(access) : kEosNotOpen;
}

bool CEosStreamDecorator::SupportsAccess(int access)
{
    return access == kEosAccessRead || access == kEosAccessWrite;
}

int CEosStreamDecorator::SetLength(int64_t)
{
    if (!IsOpen())
        return kEosNotOpen;
    if (IsReading())
        return kEosNotWritable;
    return kEosNotOnDecorator;
}

// ---- Reading ----------------------------------------------------------------------

int CEosStreamDecorator::PeekByte(int32_t* value)
{
    if (value)
        *value = -1;
    if (!IsOpen())
        return kEosNotOpen;
    if (!IsReading())
        return kEosNotReadable;
    if (!value)
        return kEosBadArgument;
    int failure = kEosOK;
    switch (MakeDataAvailable(&failure)) {
    case Availability::Error:
        return kSitePeekDecode;
    case Availability::End:
        return kEosOK;
    case Availability::Available:
        break;
    }
    *value = *m_cursor;
    return kEosOK;
}

int CEosStreamDecorator::Read(void* buffer, int64_t size, int64_t* bytesRead)
{
    if (bytesRead)
        *bytesRead = 0;
    if (!IsOpen())
        return kEosNotOpen;
    if (!IsReading())
        return kEosNotReadable;
    if (!buffer)
        return kEosBadArgument;
    if (size < 0)
        return kSiteReadNegativeSize;

    uint8_t* out = static_cast<uint8_t*>(buffer);
    int64_t done = 0;
    int failure = kEosOK;
    // The read ends with the bytes copied so far as soon as no data is
    // available, at the end of the content or at a decoding failure.
    while (done < size && MakeDataAvailable(&failure) == Availability::Available) {
        const int64_t n = std::min<int64_t>(size - done, m_dataEnd - m_cursor);
        if (n <= 0)
            break;
        std::memcpy(out + done, m_cursor, static_cast<size_t>(n));
        m_cursor += n;
        m_position += n;
        done += n;
    }
    if (bytesRead)
        *bytesRead = done;
    // The bytes decoded before a failure are delivered; the read that finds
    // no byte because of it answers the failure, so that damaged data never
    // looks like the end of the content.
    return done == 0 && size > 0 ? failure : kEosOK;
}

// ---- Writing ----------------------------------------------------------------------

int CEosStreamDecorator::MoveToNextBlock()
{
    const uint64_t index = static_cast<uint64_t>(m_position / kBlockSize);
    if (index > m_blocks.size())
        return kSiteNextBlockIndex;
    if (index == m_blocks.size()) {
        if (m_blocks.empty() || m_blockIndex != m_blocks.size() - 1)
            return kSiteNextBlockNotLast;
        if (static_cast<uint64_t>(m_length / kBlockSize) != index)
            return kSiteNextBlockLength;
        uint8_t* block = AppendZeroBlock(m_blocks);
        if (!block)
            return kSiteWriteBlockState;
        m_blockIndex = static_cast<size_t>(index);
        m_blockStart = m_cursor = block;
        m_blockEnd = block + kBlockSize;
        m_dataEnd = block + m_length % kBlockSize;
        return kEosOK;
    }
    m_blockIndex = static_cast<size_t>(index);
    m_blockStart = m_cursor = m_blocks[m_blockIndex];
    m_blockEnd = m_blockStart + kBlockSize;
    m_dataEnd = m_blockStart + std::min(kBlockSize, m_length - static_cast<int64_t>(index) * kBlockSize);
    return kEosOK;
}

int CEosStreamDecorator::Write(const void* data, int64_t size)
{
    if (!IsOpen())
        return kEosNotOpen;
    if (!IsWriting())
        return kEosNotWritable;
    if (!data || size < 0)
        return kSiteWriteArguments;
    if (size == 0)
        return kEosOK;
    // A decorator that encodes a full block at once cannot take more bytes
    // once its content was encoded to the end.
    if (!m_dirty && m_length > 0 && !AllowsWriteAfterEncode())
        return kSiteWriteAfterEncode;

    if (!m_blockStart) {
        Reset();
        uint8_t* block = AppendZeroBlock(m_blocks);
        if (!block)
            return kSiteWriteBlockState;
        m_blockIndex = 0;
        m_blockStart = m_cursor = m_dataEnd = block;
        m_blockEnd = block + kBlockSize;
        m_position = 0;
        m_length = 0;
    }

    const uint8_t* in = static_cast<const uint8_t*>(data);
    int64_t remaining = size;
    while (remaining > 0) {
        if (m_cursor == m_blockEnd) {
            if (KeepsAllData()) {
                const int rc = MoveToNextBlock();
                if (rc != kEosOK)
                    return EosSiteCode(rc, kSiteWriteNextBlock);
            } else {
                const int rc = EncodeBlock(false);
                if (rc != kEosOK)
                    return EosSiteCode(rc, kSiteWriteEncode);
            }
        }
        if (!m_blockStart || m_cursor < m_blockStart || m_cursor > m_dataEnd || m_dataEnd > m_blockEnd ||
            m_cursor == m_blockEnd)
            return kSiteWriteBlockState;
        const int64_t n = std::min<int64_t>(remaining, m_blockEnd - m_cursor);
        std::memcpy(m_cursor, in, static_cast<size_t>(n));
        in += n;
        remaining -= n;
        m_cursor += n;
        m_position += n;
        if (m_position > m_length) {
            m_length = m_position;
            m_dataEnd = m_cursor;
        }
        m_dirty = true;
    }
    return kEosOK;
}

int CEosStreamDecorator::Flush()
{
    if (!IsOpen())
        return kEosNotOpen;
    if (!IsWriting())
        return kEosNotWritable;
    if (m_dirty) {
        const int rc = EncodeBlock(true);
        if (rc != kEosOK)
            return EosSiteCode(rc, kSiteFlushEncode);
    }
    return EosSiteCode(m_inner->Flush(), kSiteFlushInner);
}

// ---- Seeking ----------------------------------------------------------------------

int CEosStreamDecorator::Seek(int64_t offset, int origin)
{
    if (!IsOpen())
        return kEosNotOpen;
    int64_t base;
    switch (origin) {
    case kEosSeekStart:
        base = 0;
        break;
    case kEosSeekCurrent:
        base = m_position;
        break;
    case kEosSeekEnd:
        // The end of a stream being read is not known.
        if (!IsWriting())
            return kEosNotAvailable;
        base = m_length;
        break;
    default:
        return kEosBadArgument;
    }
    int64_t target;
    if (__builtin_add_overflow(base, offset, &target))
        target = offset < 0 ? -1 : INT64_MAX;
    if (target == m_position)
        return kEosOK;
    if (m_blockStart) {
        const int64_t blockStart = BlockStartPosition();
        if (target >= blockStart && target - blockStart <= m_dataEnd - m_blockStart) {
            m_cursor = m_blockStart + (target - blockStart);
            m_position = target;
            return kEosOK;
        }
    }
    if (target < 0)
        return kSiteSeekNegative;
    return IsReading() ? SeekForRead(target) : SeekForWrite(target);
}

int CEosStreamDecorator::SeekForRead(int64_t target)
{
    if (target < m_position) {
        // Decoding runs one way: start again from the beginning.
        const int rc = m_inner->Rewind();
        Reset();
        if (rc != kEosOK)
            return EosSiteCode(rc, kSiteRewindReadInner);
    }
    for (;;) {
        if (m_blockStart) {
            const int64_t blockStart = BlockStartPosition();
            const int64_t blockBytes = m_dataEnd - m_blockStart;
            if (target >= blockStart && target - blockStart <= blockBytes) {
                m_cursor = m_blockStart + (target - blockStart);
                m_position = target;
                return kEosOK;
            }
            // Skip the rest of the current block.
            m_position = blockStart + blockBytes;
            m_cursor = m_dataEnd;
        } else if (target == m_position) {
            return kEosOK;
        }
        if (m_failure != kEosOK)
            return EosSiteCode(m_failure, kSiteSeekDecode);
        if (m_inputEnded)
            return kSiteSeekBeyondEnd;
        const int64_t before = m_position;
        const int rc = DecodeBlock();
        if (rc != kEosOK)
            return EosSiteCode(rc, kSiteSeekDecode);
        // A step that produced nothing brings the target no closer.
        if (!HasDataAtCursor() && !m_inputEnded && m_position == before)
            return kSiteSeekBeyondEnd;
    }
}

int CEosStreamDecorator::SeekForWrite(int64_t target)
{
    if (!KeepsAllData())
        return kSiteSeekWriteNotKept;
    if (target > m_length)
        return kSiteSeekWriteBeyondLength;
    if (m_blocks.empty())
        return kSiteSeekWriteBeyondLength;
    int64_t index = target / kBlockSize;
    int64_t within = target % kBlockSize;
    // A target at the very end of a full last block stays in that block, at
    // its end, so that the next write moves on to a new block.
    if (within == 0 && index > 0 && target == m_length) {
        --index;
        within = kBlockSize;
    }
    if (index >= static_cast<int64_t>(m_blocks.size()))
        return kSiteSeekWriteBeyondLength;
    m_blockIndex = static_cast<size_t>(index);
    m_blockStart = m_blocks[m_blockIndex];
    m_blockEnd = m_blockStart + kBlockSize;
    m_dataEnd = m_blockStart + std::min(kBlockSize, m_length - index * kBlockSize);
    m_cursor = m_blockStart + within;
    m_position = target;
    return kEosOK;
}
