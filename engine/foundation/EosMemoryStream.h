// Streams that do not touch files themselves: a caller's fixed buffer
// (kind 2), a growable buffer of chunks (kind 3) and a read-only window of
// another stream (kind 7).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/EosStreamBase.h"

// A caller's fixed buffer. The stream never owns or frees the buffer; the
// caller keeps it alive for the lifetime of the stream and of its clones.
class CEosMemoryStream : public CEosStreamBase {
public:
    // Throws std::runtime_error for a null buffer, a negative length or a
    // capacity below the length.
    CEosMemoryStream(void* buffer, int64_t capacity, int64_t length);
    ~CEosMemoryStream() override;

    int Open(int mode) override;
    int Close() override;
    bool IsOpen() override { return m_open; }
    int Truncate() override;
    void Discard() override;
    int64_t GetLength() override { return m_length; }
    bool IsEOF() override;
    int GetKind() override { return kEosKindMemory; }
    int PeekByte(int32_t* value) override;
    int Read(void* buffer, int64_t size, int64_t* bytesRead) override;
    int Write(const void* data, int64_t size) override;
    int Flush() override;
    int64_t Tell() override { return m_open ? m_position : -1; }
    int Seek(int64_t offset, int origin) override;
    int SetLength(int64_t length) override;
    bool IsRandomAccess() override { return true; }
    IEosStream* Clone() override;
    int GetAccess() override { return m_access; }
    int SetAccess(int access) override;
    bool SupportsAccess(int access) override;

private:
    uint8_t* m_buffer;      // the caller's buffer start
    uint8_t* m_window;      // buffer start, moved past the old content in mode 3
    int64_t m_capacity;     // bytes available from the window start
    int64_t m_length;       // valid bytes from the window start
    int64_t m_position = 0;
    int m_mode = kEosModeNone;
    int m_access = kEosAccessRead;
    bool m_open = false;
};

// A growable buffer of its own, kept as a list of chunks that are never
// moved: the first holds 1,024 bytes, each later one twice the one before,
// at most 65,536. Every chunk but the last is full, and the last is never
// left full (the write that fills it appends its successor).
class CEosDynamicMemoryStream : public CEosStreamBase {
public:
    CEosDynamicMemoryStream();
    ~CEosDynamicMemoryStream() override;

    int Open(int mode) override;
    int Close() override;
    bool IsOpen() override { return m_open; }
    int Truncate() override;
    void Discard() override;
    int64_t GetLength() override { return m_total - m_base; }
    bool IsEOF() override;
    int GetKind() override { return kEosKindDynamicMemory; }
    int PeekByte(int32_t* value) override;
    int Read(void* buffer, int64_t size, int64_t* bytesRead) override;
    int Write(const void* data, int64_t size) override;
    int SkipByte() override;
    int Flush() override { return kEosOK; }
    int64_t Tell() override;
    int Seek(int64_t offset, int origin) override;
    int SetLength(int64_t length) override;
    bool IsRandomAccess() override { return true; }
    IEosStream* Clone() override;
    int GetAccess() override { return m_access; }
    int SetAccess(int access) override;
    bool SupportsAccess(int access) override;

    // The chunks' sizes and the fill of the last one (for inspection).
    int64_t GetChunkCount() const { return static_cast<int64_t>(m_chunks.size()); }
    int64_t GetChunkSize(int64_t index) const;
    int64_t GetLastChunkFill() const { return m_fill; }

private:
    struct Chunk {
        uint8_t* data;
        int64_t size;
        int64_t start;  // content offset of the chunk's first byte
    };

    void FreeChunks();
    // Appends a zero-filled chunk of the next size; false when out of memory.
    bool AppendChunk();
    void DropLastChunk();
    // Appends chunks until content offset end lies inside the last one (so
    // that the last is never left full); when memory runs out, the chunks
    // added are dropped again and the result is false.
    bool GrowChunksTo(int64_t end);
    // Content offset of the position (chunk index and offset in it).
    int64_t AbsolutePosition() const;
    // Sets the position to a content offset between 0 and the total length.
    void SetAbsolutePosition(int64_t offset);
    // Throws std::runtime_error when a chunk has no memory or no size.
    void CopyChunksFrom(const CEosDynamicMemoryStream& other);

    std::vector<Chunk> m_chunks;
    int64_t m_total = 0;   // valid bytes in all chunks
    int64_t m_fill = 0;    // valid bytes of the last chunk
    size_t m_chunkIndex = 0;
    int64_t m_chunkOffset = 0;
    int64_t m_base = 0;    // total length at opening in mode 3, else 0
    int m_mode = kEosModeNone;
    int m_access = kEosAccessRead;
    bool m_open = false;
};

// A read-only window of another stream, which it owns: releasing the window
// releases the inner stream (closing it first when the window is open).
class CEosReadOnlySubStream : public CEosStreamBase {
public:
    // Takes over inner. A null inner stream, a negative offset or length, or
    // a window whose end does not fit a 64-bit offset releases the inner
    // stream (when there is one) and throws std::runtime_error. An open inner
    // stream is closed.
    CEosReadOnlySubStream(IEosStream* inner, int64_t offset, int64_t length);
    ~CEosReadOnlySubStream() override;

    int Open(int mode) override;
    int Close() override;
    bool IsOpen() override { return m_open; }
    int Truncate() override { return kEosNotAvailable; }
    void Discard() override;
    int64_t GetLength() override { return m_length; }
    bool IsEOF() override;
    int GetKind() override { return kEosKindSubStream; }
    int PeekByte(int32_t* value) override;
    int Read(void* buffer, int64_t size, int64_t* bytesRead) override;
    int WriteByte(uint8_t) override { return kEosNotAvailable; }
    int Write(const void*, int64_t) override { return kEosNotAvailable; }
    int Flush() override { return kEosNotAvailable; }
    int64_t Tell() override;
    int Seek(int64_t offset, int origin) override;
    int SetLength(int64_t) override { return kEosNotAvailable; }
    bool IsRandomAccess() override { return m_inner && m_inner->IsRandomAccess(); }
    IEosStream* Clone() override;
    int GetAccess() override { return kEosAccessRead; }
    int SetAccess(int access) override;
    bool SupportsAccess(int access) override { return access == kEosAccessRead; }

    // The stream the window reads and where the window starts in it.
    IEosStream* GetInner() const { return m_inner; }
    int64_t GetOffset() const { return m_offset; }

private:
    IEosStream* m_inner;
    int64_t m_offset;
    int64_t m_length;
    bool m_open = false;
};
