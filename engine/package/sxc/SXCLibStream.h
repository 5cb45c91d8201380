// The binary-XML codec's own byte streams: the abstract CSXCLibStream, the
// buffered C-library file stream CFileStream, and CEosStream2SXCLibStream,
// which lets the codec read or write any engine stream.
//
// Every operation answers 0 for success and 1 for failure unless stated.
#pragma once

#include "foundation/UnicodeString.h"

#include <cstdint>
#include <cstdio>

class IEosStream;

// The success answer of the codec's streams and of the codec itself.
inline constexpr int kSXCOK = 0;
// The failure answer of the codec's streams.
inline constexpr int kSXCFail = 1;

class CSXCLibStream {
public:
    virtual ~CSXCLibStream() = default;

    // Empties the stream so that it can be written from the start.
    virtual int Create() = 0;
    // Re-reads the size and returns to the start for reading.
    virtual int Refresh() = 0;
    // Deletes the stream's storage and destroys the object.
    virtual int Remove() = 0;
    virtual int64_t GetSize() = 0;
    // True when no byte is left to read.
    virtual bool IsAtEnd() = 0;
    // 1 for CFileStream, 0 for CEosStream2SXCLibStream.
    virtual int GetKind() = 0;
    virtual int ReadByte(uint8_t* byte) = 0;
    virtual int PeekByte(uint8_t* byte) = 0;
    // 0 only when all count bytes were delivered; *delivered tells how many
    // arrived in either case.
    virtual int Read(void* buffer, int64_t count, int64_t* delivered) = 0;
    virtual int WriteByte(uint8_t byte) = 0;
    virtual int Write(const void* bytes, int64_t count) = 0;
    virtual int Flush() = 0;
    virtual int64_t Tell() = 0;
    // Origin 0 the start, 1 the current position, 2 the end.
    virtual int Seek(int64_t offset, int origin) = 0;
    virtual int SkipByte() = 0;
};

// Opens a file by wide path (converted to the locale's code page) in mode
// 0 "rb", 1 "wb", 2 "ab", 3 "r+b" or 4 "w+b"; null for an empty path, a mode
// above 4 or a failed open.
FILE* SXCOpenFile(const wchar_t* path, int mode);

// A C-library file read through a 1024-byte buffer.
//
// Reading past the end: ReadByte and PeekByte give 0xFF and still succeed,
// SkipByte fails, Read fails with the bytes delivered so far. Writing enters
// a writing mode that starts at the beginning of the file (Refresh); bytes
// then go straight to the file at its position.
class CFileStream final : public CSXCLibStream {
public:
    enum { kBufferSize = 1024 };

    // Read-only opens "rb"; otherwise "r+b", falling back to "w+b" (the file
    // is created). Throws std::runtime_error "CFileStream -- Cannot open
    // file!" when the file cannot be opened.
    CFileStream(const wchar_t* path, bool readOnly);
    ~CFileStream() override;
    CFileStream(const CFileStream&) = delete;
    CFileStream& operator=(const CFileStream&) = delete;

    // Refused (1) on a read-only stream, which keeps its file open.
    int Create() override;
    int Refresh() override;
    int Remove() override;
    int64_t GetSize() override;
    bool IsAtEnd() override;
    int GetKind() override { return 1; }
    int ReadByte(uint8_t* byte) override;
    int PeekByte(uint8_t* byte) override;
    int Read(void* buffer, int64_t count, int64_t* delivered) override;
    int WriteByte(uint8_t byte) override;
    int Write(const void* bytes, int64_t count) override;
    int Flush() override;
    int64_t Tell() override;
    int Seek(int64_t offset, int origin) override;
    int SkipByte() override;

private:
    bool LeaveWriting();
    bool EnterWriting();
    // Refills the buffer from where it ended; false when no byte came.
    bool Refill();
    void FillAt(int64_t position);

    FILE* m_file = nullptr;
    CUnicodeString m_path;
    bool m_readOnly;
    bool m_writing = false;
    uint8_t m_buffer[kBufferSize];
    int64_t m_bufferPosition = 0;  // file position of the buffer's first byte
    int m_fill = 0;
    int m_readPosition = 0;
    int64_t m_size = 0;
};

// Forwards every operation to an engine stream it does not own. Any
// non-zero answer of the inner stream becomes 1; without an inner stream
// every operation fails (GetSize and Tell give -1, IsAtEnd true).
class CEosStream2SXCLibStream final : public CSXCLibStream {
public:
    explicit CEosStream2SXCLibStream(IEosStream* inner) : m_inner(inner) {}
    // Leaves the inner stream alone.
    ~CEosStream2SXCLibStream() override = default;

    int Create() override;
    int Refresh() override;
    // Releases the inner stream and destroys the adapter.
    int Remove() override;
    int64_t GetSize() override;
    bool IsAtEnd() override;
    int GetKind() override { return 0; }
    int ReadByte(uint8_t* byte) override;
    int PeekByte(uint8_t* byte) override;
    int Read(void* buffer, int64_t count, int64_t* delivered) override;
    int WriteByte(uint8_t byte) override;
    int Write(const void* bytes, int64_t count) override;
    int Flush() override;
    int64_t Tell() override;
    // An origin of 3 or more becomes 0.
    int Seek(int64_t offset, int origin) override;
    int SkipByte() override;

    IEosStream* GetInner() const { return m_inner; }

private:
    IEosStream* m_inner;
};
