// A read-only view of a growable memory stream that the container shares:
// it keeps its own position and reads through the shared stream, so that
// entry data inside a package, staging or cache stream held in memory can be
// handed out without copying the whole buffer (a clone of a growable memory
// stream is a deep copy). A view must not outlive the stream it shows; the
// container drops every view before it releases the stream.
#pragma once

#include "foundation/EosStreamBase.h"

class CEosXDAStreamView : public CEosStreamBase {
public:
    explicit CEosXDAStreamView(IEosStream* target) : m_target(target) {}
    ~CEosXDAStreamView() override = default;

    int Open(int mode) override;
    int Close() override;
    bool IsOpen() override;
    int Truncate() override { return kEosNotAvailable; }
    void Discard() override { delete this; }
    int64_t GetLength() override;
    bool IsEOF() override;
    int GetKind() override { return kEosKindDynamicMemory; }
    int PeekByte(int32_t* value) override;
    int Read(void* buffer, int64_t size, int64_t* bytesRead) override;
    int WriteByte(uint8_t) override { return kEosNotAvailable; }
    int Write(const void*, int64_t) override { return kEosNotAvailable; }
    int Flush() override { return kEosNotAvailable; }
    int64_t Tell() override { return IsOpen() ? m_position : -1; }
    int Seek(int64_t offset, int origin) override;
    int SetLength(int64_t) override { return kEosNotAvailable; }
    bool IsRandomAccess() override { return true; }
    IEosStream* Clone() override;
    int GetAccess() override { return kEosAccessRead; }
    int SetAccess(int access) override { return access == kEosAccessRead ? kEosOK : kEosFailure; }
    bool SupportsAccess(int access) override { return access == kEosAccessRead; }

private:
    IEosStream* m_target;  // not owned
    int64_t m_position = 0;
    bool m_open = false;
};

// A new closed stream over the same bytes as stream, for reading: a view for
// growable memory, the stream's own clone otherwise; null on failure.
IEosStream* XDACloneForRead(IEosStream* stream);
