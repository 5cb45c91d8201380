// An engine stream over a caller's file-operation callback: how the package
// file reads (and saves) a book that a caller hands in through callbacks
// rather than as a plain file.
#pragma once

#include "foundation/EosStream.h"

class IXEKCBFileOP;

// Result codes of the adapter's call sites.
enum : int {
    kXEKOpNoCallbackTruncate = 9990038,
    kXEKOpTruncateReadOnly = 9990039,
    kXEKOpTruncateRewind = 9990041,
    kXEKOpTruncateFlush = 9990042,
    kXEKOpNoCallbackOpen = 9990050,
    kXEKOpOpenRefused = 9990052,
    kXEKOpNoCallbackRewind = 9990068,
    kXEKOpNoCallbackReadByte = 9990109,
    kXEKOpNoCallbackRead = 9990128,
    kXEKOpReadFailed = 9990131,
    kXEKOpNoCallbackWrite = 9990144,
    kXEKOpWriteReadOnly = 9990145,
    kXEKOpWriteFailed = 9990147,
    kXEKOpNoCallbackFlush = 9990155,
    kXEKOpFlushReadOnly = 9990156,
    kXEKOpFlushFailed = 9990158,
    kXEKOpNoCallbackSeek = 9990178,
    kXEKOpSeekFailed = 9990198,
    kXEKOpNoCallbackSetAccess = 9990230,
    kXEKOpSetAccessReadOnly = 9990232,
};

// The stream reports no stream kind of its own (GetKind answers 0), is
// always open while it has a callback and never changes the callback's
// access. It does not own the callback it is made over: destroying the
// adapter only closes it. A clone made by Clone owns the callback clone it
// runs over, since nobody else holds that one.
class CXEKFileOp2Stream final : public IEosStream {
public:
    explicit CXEKFileOp2Stream(IXEKCBFileOP* callback, bool ownsCallback = false)
        : m_callback(callback), m_ownsCallback(ownsCallback)
    {
    }
    ~CXEKFileOp2Stream() override;
    CXEKFileOp2Stream(const CXEKFileOp2Stream&) = delete;
    CXEKFileOp2Stream& operator=(const CXEKFileOp2Stream&) = delete;

    // Mode 1 opens the callback read-only, every other mode read-write.
    int Open(int mode) override;
    int Close() override;
    bool IsOpen() override { return m_callback != nullptr; }
    // Rewinds and flushes; the content is not shortened.
    int Truncate() override;
    int Rewind() override;
    // Nothing: the adapter is destroyed by its owner.
    void Discard() override {}

    int64_t GetLength() override;
    bool IsEOF() override;
    int GetKind() override { return 0; }
    // Always 0: the value is -1 unless one byte was read.
    int ReadByte(int32_t* value) override;
    // The next byte without moving on (-1 at the end): read, then the
    // callback steps back.
    int PeekByte(int32_t* value) override;
    int Read(void* buffer, int64_t size, int64_t* bytesRead) override;

    int WriteByte(uint8_t byte) override;
    // Every byte must be taken: a callback that writes fewer bytes than it
    // was given fails the write.
    int Write(const void* data, int64_t size) override;
    int Flush() override;
    int64_t Tell() override;
    int Seek(int64_t offset, int origin) override;
    int SetLength(int64_t length) override { return kEosNotOnDecorator; }

    bool IsRandomAccess() override { return true; }
    int SkipByte() override { return Seek(1, kEosSeekCurrent); }
    IEosStream* Clone() override;
    int GetAccess() override;
    int SetAccess(int access) override;
    bool SupportsAccess(int access) override { return access >= 0 && access <= 2; }

    IXEKCBFileOP* GetCallback() const { return m_callback; }

private:
    IXEKCBFileOP* m_callback;
    bool m_ownsCallback;
};
