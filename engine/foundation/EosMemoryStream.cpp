// Memory stream over a caller's buffer, growable chunked memory stream and
// read-only sub-range stream.
#include "foundation/EosMemoryStream.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>

namespace {

// Call sites of the memory stream.
enum : int {
    kMemOpen = 12040090,
    kMemTruncateRewind = 12040065,
    kMemReadArgs = 12040150,
    kMemSetLengthRange = 12040179,
    kMemWriteArgs = 12040195,
    kMemWriteNoRoom = 12040204,
    kMemSeekRange = 12040257,
    kMemSetAccessClosed = 12040266,
    kMemSetAccessRefused = 12040269,
};

// Call sites of the growable memory stream.
enum : int {
    kDynTruncateRewind = 12020091,
    kDynOpen = 12020170,
    kDynReadSize = 12020202,
    kDynWriteArgs = 12020260,
    kDynSeekNotAtStart = 12020343,
    kDynSeekEmpty = 12020344,
    kDynSeekBadChunk = 12020365,
    kDynSeekPastChunks = 12020372,
    kDynSeekPastFill = 12020378,
    kDynSeekBeforeStart = 12020386,
    kDynSkipAtEnd = 12020408,
    kDynSetAccessClosed = 12020430,
    kDynSetAccessRefused = 12020433,
};

// Call sites of the sub-range stream.
enum : int {
    kSubOpenInner = 12050066,
    kSubOpenWriteOnly = 12050069,
    kSubOpenRewind = 12050072,
    kSubPeek = 12050147,
    kSubRead = 12050171,
    kSubSeekOutside = 12050199,
    kSubSeekInner = 12050200,
};

constexpr int64_t kFirstChunkSize = 1024;
constexpr int64_t kMaxChunkSize = 65536;

}  // namespace

// =============================================================================
// CEosMemoryStream

CEosMemoryStream::CEosMemoryStream(void* buffer, int64_t capacity, int64_t length)
    : m_buffer(static_cast<uint8_t*>(buffer)),
      m_window(static_cast<uint8_t*>(buffer)),
      m_capacity(capacity),
      m_length(length)
{
    if (!buffer || length < 0 || capacity < length)
        throw std::runtime_error("CEosMemoryStream -- Cannot create stream - Arguments error!");
}

CEosMemoryStream::~CEosMemoryStream()
{
    Close();
}

int CEosMemoryStream::Open(int mode)
{
    // A refused mode leaves the stream closed like any failed opening.
    int rc = CheckOpenMode(mode);
    Close();
    if (rc != kEosOK)
        return rc;
    if (mode == kEosModeNone)
        return kEosOK;

    m_mode = mode;
    m_access = EosAccessOfMode(mode);
    if (mode == kEosModeAppend && m_length > 0) {
        // The old content stays out of reach until the stream is closed.
        m_window += m_length;
        m_capacity -= m_length;
        m_length = 0;
    }
    m_position = 0;
    m_open = true;
    rc = EosSiteCode(PositionAfterOpen(mode), kMemOpen);
    if (rc != kEosOK)
        Close();
    return rc;
}

int CEosMemoryStream::Close()
{
    m_open = false;
    if (m_window != m_buffer) {
        // Back to the buffer start: the appended bytes follow the old content.
        int64_t moved = m_window - m_buffer;
        m_window = m_buffer;
        m_capacity += moved;
        m_length += moved;
    }
    m_position = 0;
    m_mode = kEosModeNone;
    m_access = kEosAccessRead;
    return kEosOK;
}

int CEosMemoryStream::Truncate()
{
    if (int rc = CheckWritable(m_open, m_access); rc != kEosOK)
        return rc;
    m_length = 0;
    return EosSiteCode(Rewind(), kMemTruncateRewind);
}

void CEosMemoryStream::Discard()
{
    delete this;
}

bool CEosMemoryStream::IsEOF()
{
    return !m_open || m_position >= m_length;
}

int CEosMemoryStream::PeekByte(int32_t* value)
{
    if (!value)
        return kEosBadArgument;
    if (int rc = CheckReadable(m_open, m_access); rc != kEosOK)
        return rc;
    *value = m_position < m_length ? m_window[m_position] : -1;
    return kEosOK;
}

int CEosMemoryStream::Read(void* buffer, int64_t size, int64_t* bytesRead)
{
    if (bytesRead)
        *bytesRead = 0;
    if (int rc = CheckReadable(m_open, m_access); rc != kEosOK)
        return rc;
    if (!buffer || size < 0)
        return kMemReadArgs;
    int64_t n = std::min(size, m_length - m_position);
    if (n <= 0)
        return kEosOK;
    std::memcpy(buffer, m_window + m_position, static_cast<size_t>(n));
    m_position += n;
    if (bytesRead)
        *bytesRead = n;
    return kEosOK;
}

int CEosMemoryStream::Write(const void* data, int64_t size)
{
    if (int rc = CheckWritable(m_open, m_access); rc != kEosOK)
        return rc;
    if (!data || size < 0)
        return kMemWriteArgs;
    if (size > m_capacity - m_position)
        return kMemWriteNoRoom;  // nothing is written
    if (size == 0)
        return kEosOK;
    std::memcpy(m_window + m_position, data, static_cast<size_t>(size));
    m_position += size;
    if (m_position > m_length)
        m_length = m_position;
    return kEosOK;
}

int CEosMemoryStream::Flush()
{
    return CheckWritable(m_open, m_access);
}

int CEosMemoryStream::Seek(int64_t offset, int origin)
{
    if (!m_open)
        return kEosNotOpen;
    int64_t target;
    int rc = SeekTarget(m_position, m_length, offset, origin, kMemSeekRange, &target);
    if (rc == kEosOK)
        m_position = target;
    return rc;
}

int CEosMemoryStream::SetLength(int64_t length)
{
    if (int rc = CheckWritable(m_open, m_access); rc != kEosOK)
        return rc;
    if (length < 0 || length >= m_capacity)
        return kMemSetLengthRange;
    m_length = length;
    if (m_position > length)
        m_position = length;
    return kEosOK;
}

IEosStream* CEosMemoryStream::Clone()
{
    if (GetKind() != kEosKindMemory)
        return nullptr;
    try {
        return new (std::nothrow) CEosMemoryStream(m_window, m_capacity, m_length);
    } catch (...) {
        return nullptr;
    }
}

int CEosMemoryStream::SetAccess(int access)
{
    return ChangeAccess(&m_access, access, kMemSetAccessClosed, kMemSetAccessRefused);
}

bool CEosMemoryStream::SupportsAccess(int access)
{
    return IsKnownAccess(access);
}

// =============================================================================
// CEosDynamicMemoryStream

CEosDynamicMemoryStream::CEosDynamicMemoryStream() = default;

CEosDynamicMemoryStream::~CEosDynamicMemoryStream()
{
    Close();
    FreeChunks();
}

void CEosDynamicMemoryStream::FreeChunks()
{
    for (Chunk& c : m_chunks)
        delete[] c.data;
    m_chunks.clear();
}

int64_t CEosDynamicMemoryStream::GetChunkSize(int64_t index) const
{
    if (index < 0 || index >= GetChunkCount())
        return -1;
    return m_chunks[static_cast<size_t>(index)].size;
}

bool CEosDynamicMemoryStream::AppendChunk()
{
    Chunk c;
    if (m_chunks.empty()) {
        c.size = kFirstChunkSize;
        c.start = 0;
    } else {
        const Chunk& last = m_chunks.back();
        c.size = std::min(last.size * 2, kMaxChunkSize);
        c.start = last.start + last.size;
    }
    c.data = new (std::nothrow) uint8_t[static_cast<size_t>(c.size)]();
    if (!c.data)
        return false;
    try {
        m_chunks.push_back(c);
    } catch (...) {
        delete[] c.data;
        return false;
    }
    return true;
}

void CEosDynamicMemoryStream::DropLastChunk()
{
    delete[] m_chunks.back().data;
    m_chunks.pop_back();
}

bool CEosDynamicMemoryStream::GrowChunksTo(int64_t end)
{
    size_t oldCount = m_chunks.size();
    while (m_chunks.empty() || m_chunks.back().start + m_chunks.back().size <= end) {
        if (!AppendChunk()) {
            while (m_chunks.size() > oldCount)
                DropLastChunk();
            return false;
        }
    }
    return true;
}

int64_t CEosDynamicMemoryStream::AbsolutePosition() const
{
    if (m_chunkIndex >= m_chunks.size())
        return m_chunks.empty() ? 0 : m_total;
    return m_chunks[m_chunkIndex].start + m_chunkOffset;
}

void CEosDynamicMemoryStream::SetAbsolutePosition(int64_t offset)
{
    if (m_chunks.empty()) {
        m_chunkIndex = 0;
        m_chunkOffset = 0;
        return;
    }
    // The chunk whose range holds offset; an offset at a full chunk's end is
    // the next chunk's start, and the last chunk is never full.
    auto it = std::upper_bound(m_chunks.begin(), m_chunks.end(), offset,
                               [](int64_t value, const Chunk& c) { return value < c.start; });
    size_t index = it == m_chunks.begin() ? 0 : static_cast<size_t>(it - m_chunks.begin()) - 1;
    m_chunkIndex = index;
    m_chunkOffset = offset - m_chunks[index].start;
}

int CEosDynamicMemoryStream::Open(int mode)
{
    // A refused mode leaves the stream closed like any failed opening.
    int rc = CheckOpenMode(mode);
    Close();
    if (rc != kEosOK)
        return rc;
    if (mode == kEosModeNone)
        return kEosOK;
    m_mode = mode;
    m_access = EosAccessOfMode(mode);
    m_open = true;
    m_base = mode == kEosModeAppend ? m_total : 0;
    rc = EosSiteCode(PositionAfterOpen(mode), kDynOpen);
    if (rc != kEosOK)
        Close();
    return rc;
}

int CEosDynamicMemoryStream::Close()
{
    m_open = false;
    m_mode = kEosModeNone;
    m_access = kEosAccessRead;
    m_base = 0;
    return kEosOK;
}

int CEosDynamicMemoryStream::Truncate()
{
    if (int rc = CheckWritable(m_open, m_access); rc != kEosOK)
        return rc;
    FreeChunks();
    m_total = 0;
    m_fill = 0;
    m_chunkIndex = 0;
    m_chunkOffset = 0;
    m_base = 0;
    return EosSiteCode(Rewind(), kDynTruncateRewind);
}

void CEosDynamicMemoryStream::Discard()
{
    delete this;
}

bool CEosDynamicMemoryStream::IsEOF()
{
    if (!m_open || m_chunkIndex >= m_chunks.size())
        return true;
    return m_chunkIndex + 1 == m_chunks.size() && m_chunkOffset >= m_fill;
}

int CEosDynamicMemoryStream::PeekByte(int32_t* value)
{
    if (!value)
        return kEosBadArgument;
    if (int rc = CheckReadable(m_open, m_access); rc != kEosOK)
        return rc;
    *value = IsEOF() ? -1 : m_chunks[m_chunkIndex].data[m_chunkOffset];
    return kEosOK;
}

int CEosDynamicMemoryStream::Read(void* buffer, int64_t size, int64_t* bytesRead)
{
    if (bytesRead)
        *bytesRead = 0;
    if (!buffer)
        return kEosBadArgument;
    if (size < 0)
        return kDynReadSize;
    if (int rc = CheckReadable(m_open, m_access); rc != kEosOK)
        return rc;
    if (size == 0)
        return kEosOK;

    uint8_t* out = static_cast<uint8_t*>(buffer);
    int64_t count = 0;
    while (count < size && m_chunkIndex < m_chunks.size()) {
        const Chunk& c = m_chunks[m_chunkIndex];
        bool last = m_chunkIndex + 1 == m_chunks.size();
        int64_t end = last ? m_fill : c.size;
        int64_t n = std::min(size - count, end - m_chunkOffset);
        if (n > 0) {
            std::memcpy(out + count, c.data + m_chunkOffset, static_cast<size_t>(n));
            count += n;
            m_chunkOffset += n;
        }
        // A chunk read to its end hands over to the next one; otherwise the
        // request is served or the content ends in this (last) chunk.
        if (last || m_chunkOffset < c.size)
            break;
        ++m_chunkIndex;
        m_chunkOffset = 0;
    }
    // A short read leaves one zero byte right after the bytes delivered.
    if (count < size)
        out[count] = 0;
    if (bytesRead)
        *bytesRead = count;
    return kEosOK;
}

int CEosDynamicMemoryStream::Write(const void* data, int64_t size)
{
    if (int rc = CheckWritable(m_open, m_access); rc != kEosOK)
        return rc;
    if (!data || size < 0)
        return kDynWriteArgs;
    if (size == 0)
        return kEosOK;

    int64_t start = AbsolutePosition();
    int64_t end;
    if (__builtin_add_overflow(start, size, &end))
        return kEosFailure;
    // Every chunk the write needs is added first, so that a write that
    // cannot get its memory changes nothing.
    size_t oldCount = m_chunks.size();
    if (!GrowChunksTo(end))
        return kEosFailure;
    if (oldCount == 0)
        m_fill = 0;

    SetAbsolutePosition(start);
    const uint8_t* in = static_cast<const uint8_t*>(data);
    int64_t done = 0;
    while (done < size) {
        Chunk& c = m_chunks[m_chunkIndex];
        int64_t n = std::min(size - done, c.size - m_chunkOffset);
        std::memcpy(c.data + m_chunkOffset, in + done, static_cast<size_t>(n));
        done += n;
        m_chunkOffset += n;
        if (m_chunkOffset == c.size) {
            ++m_chunkIndex;
            m_chunkOffset = 0;
        }
    }
    if (end > m_total)
        m_total = end;
    m_fill = m_total - m_chunks.back().start;
    return kEosOK;
}

int CEosDynamicMemoryStream::SkipByte()
{
    if (!m_open)
        return kEosNotOpen;
    if (m_chunkIndex >= m_chunks.size())
        return kEosOK;
    bool last = m_chunkIndex + 1 == m_chunks.size();
    if (last && m_chunkOffset >= m_fill)
        return kDynSkipAtEnd;
    if (++m_chunkOffset == m_chunks[m_chunkIndex].size && !last) {
        ++m_chunkIndex;
        m_chunkOffset = 0;
    }
    return kEosOK;
}

int64_t CEosDynamicMemoryStream::Tell()
{
    if (!m_open)
        return -1;
    int64_t position = AbsolutePosition() - m_base;
    return position < 0 ? -1 : position;
}

int CEosDynamicMemoryStream::Seek(int64_t offset, int origin)
{
    if (!m_open)
        return kEosNotOpen;
    if (m_chunks.empty()) {
        if (m_chunkIndex != 0 || m_chunkOffset != 0)
            return kDynSeekNotAtStart;
        if (offset != 0)
            return kDynSeekEmpty;
        return kEosOK;
    }
    int64_t from;
    switch (origin) {
    case kEosSeekStart:
        from = m_base;
        break;
    case kEosSeekCurrent:
        if (m_chunkIndex >= m_chunks.size())
            return kDynSeekBadChunk;
        from = AbsolutePosition();
        break;
    case kEosSeekEnd:
        from = m_total;
        break;
    default:
        return kEosBadArgument;
    }
    int64_t target;
    if (__builtin_add_overflow(from, offset, &target))
        return offset < 0 ? kDynSeekBeforeStart : kDynSeekPastChunks;
    // The content before the base (mode 3) is out of reach like the space
    // before the first chunk.
    if (target < m_base)
        return kDynSeekBeforeStart;
    const Chunk& last = m_chunks.back();
    if (target >= last.start + last.size)
        return kDynSeekPastChunks;
    if (target > m_total)
        return kDynSeekPastFill;
    SetAbsolutePosition(target);
    return kEosOK;
}

int CEosDynamicMemoryStream::SetLength(int64_t length)
{
    if (int rc = CheckWritable(m_open, m_access); rc != kEosOK)
        return rc;
    if (length < 0)
        return kEosBadArgument;
    if (length == m_total - m_base)
        return kEosOK;
    int64_t newTotal;
    if (__builtin_add_overflow(m_base, length, &newTotal))
        return kEosFailure;
    int64_t position = AbsolutePosition();

    if (newTotal > m_total) {
        size_t oldCount = m_chunks.size();
        if (!GrowChunksTo(newTotal))
            return kEosFailure;
        // Bytes after the old end may hold what an earlier, longer content
        // left behind: the added range reads as zeros.
        for (size_t i = 0; i < oldCount; ++i) {
            Chunk& c = m_chunks[i];
            int64_t from = std::max(m_total, c.start);
            int64_t to = std::min(newTotal, c.start + c.size);
            if (from < to)
                std::memset(c.data + (from - c.start), 0, static_cast<size_t>(to - from));
        }
    } else {
        // Chunks that start beyond the new end go; a chunk that starts
        // exactly there stays as the (empty) last one.
        while (m_chunks.size() > 1 && m_chunks.back().start > newTotal)
            DropLastChunk();
    }
    m_total = newTotal;
    m_fill = m_total - m_chunks.back().start;
    SetAbsolutePosition(std::min(position, m_total));
    return kEosOK;
}

void CEosDynamicMemoryStream::CopyChunksFrom(const CEosDynamicMemoryStream& other)
{
    m_chunks.reserve(other.m_chunks.size());
    for (const Chunk& c : other.m_chunks) {
        if (!c.data || c.size <= 0)
            throw std::runtime_error("CEosDynamicMemoryStream -- Data Error!");
        Chunk copy = c;
        copy.data = new uint8_t[static_cast<size_t>(c.size)];
        std::memcpy(copy.data, c.data, static_cast<size_t>(c.size));
        m_chunks.push_back(copy);
    }
}

IEosStream* CEosDynamicMemoryStream::Clone()
{
    if (GetKind() != kEosKindDynamicMemory)
        return nullptr;
    CEosDynamicMemoryStream* copy = new (std::nothrow) CEosDynamicMemoryStream();
    if (!copy)
        return nullptr;
    try {
        copy->CopyChunksFrom(*this);
    } catch (...) {
        delete copy;
        return nullptr;
    }
    copy->m_access = m_access;
    copy->m_mode = m_mode;
    copy->m_total = m_total;
    copy->m_base = m_base;
    copy->m_fill = m_fill;
    copy->m_chunkIndex = 0;
    copy->m_chunkOffset = 0;
    return copy;
}

int CEosDynamicMemoryStream::SetAccess(int access)
{
    return ChangeAccess(&m_access, access, kDynSetAccessClosed, kDynSetAccessRefused);
}

bool CEosDynamicMemoryStream::SupportsAccess(int access)
{
    return IsKnownAccess(access);
}

// =============================================================================
// CEosReadOnlySubStream

CEosReadOnlySubStream::CEosReadOnlySubStream(IEosStream* inner, int64_t offset, int64_t length)
    : m_inner(inner), m_offset(offset), m_length(length)
{
    int64_t end;
    if (!inner || offset < 0 || length < 0 || __builtin_add_overflow(offset, length, &end)) {
        ReleaseEosStream(&inner);
        m_inner = nullptr;
        throw std::runtime_error(
            "CEosReadOnlySubStream -- Cannot Decorate Stream -- Invalid argument!");
    }
    if (m_inner->IsOpen())
        m_inner->Close();
}

CEosReadOnlySubStream::~CEosReadOnlySubStream()
{
    Close();
    ReleaseEosStream(&m_inner);
}

int CEosReadOnlySubStream::Open(int mode)
{
    // A refused mode leaves the stream closed like any failed opening.
    int rc = CheckOpenMode(mode);
    Close();
    if (rc != kEosOK)
        return rc;
    if (mode == kEosModeNone)
        return kEosOK;

    rc = m_inner->Open(mode);
    if (rc != kEosOK)
        return EosSiteCode(rc, kSubOpenInner);
    m_open = true;
    int access = m_inner->GetAccess();
    if (access == kEosAccessReadWrite || access == kEosAccessRead)
        rc = EosSiteCode(PositionAfterOpen(mode), kSubOpenRewind);
    else
        rc = kSubOpenWriteOnly;
    if (rc != kEosOK)
        Close();
    return rc;
}

int CEosReadOnlySubStream::Close()
{
    if (!m_open)
        return kEosOK;
    m_open = false;
    return m_inner->Close();
}

void CEosReadOnlySubStream::Discard()
{
    delete this;
}

bool CEosReadOnlySubStream::IsEOF()
{
    if (!m_open)
        return true;
    int64_t position = m_inner->Tell();
    if (position < m_offset || position >= m_offset + m_length)
        return true;
    return m_inner->IsEOF();
}

int CEosReadOnlySubStream::PeekByte(int32_t* value)
{
    if (!value)
        return kEosBadArgument;
    if (!m_open)
        return kEosNotOpen;
    if (IsEOF()) {
        *value = -1;
        return kEosOK;
    }
    return EosSiteCode(m_inner->PeekByte(value), kSubPeek);
}

int CEosReadOnlySubStream::Read(void* buffer, int64_t size, int64_t* bytesRead)
{
    if (bytesRead)
        *bytesRead = 0;
    if (!m_open)
        return kEosNotOpen;
    if (!buffer || size < 0)
        return kEosBadArgument;
    if (size == 0)
        return kEosOK;
    int64_t position = m_inner->Tell();
    if (position < m_offset)
        return kEosOK;
    int64_t n = std::min(size, m_offset + m_length - position);
    if (n <= 0)
        return kEosOK;
    return EosSiteCode(m_inner->Read(buffer, n, bytesRead), kSubRead);
}

int64_t CEosReadOnlySubStream::Tell()
{
    if (!m_open)
        return -1;
    int64_t position = m_inner->Tell() - m_offset;
    return position < m_length ? position : m_length;
}

int CEosReadOnlySubStream::Seek(int64_t offset, int origin)
{
    if (!m_open)
        return kEosNotOpen;
    int64_t base;
    switch (origin) {
    case kEosSeekStart: base = m_offset; break;
    case kEosSeekCurrent: base = m_inner->Tell(); break;
    case kEosSeekEnd: base = m_offset + m_length; break;
    default: return kEosBadArgument;
    }
    int64_t target;
    if (__builtin_add_overflow(base, offset, &target) || target < m_offset ||
        target > m_offset + m_length)
        return kSubSeekOutside;
    return EosSiteCode(m_inner->Seek(target, kEosSeekStart), kSubSeekInner);
}

IEosStream* CEosReadOnlySubStream::Clone()
{
    if (GetKind() != kEosKindSubStream || !m_inner)
        return nullptr;
    IEosStream* inner = m_inner->Clone();
    return inner ? NewEosStreamOver<CEosReadOnlySubStream>(inner, m_offset, m_length) : nullptr;
}

int CEosReadOnlySubStream::SetAccess(int access)
{
    if (!SupportsAccess(access))
        return kEosFailure;
    return m_inner->SetAccess(access);
}
