#include "drux/core/XEKFileOp2Stream.h"

#include "drux/core/XEKFileOp.h"

#include <new>

CXEKFileOp2Stream::~CXEKFileOp2Stream()
{
    if (m_callback == nullptr)
        return;
    m_callback->Close();
    if (m_ownsCallback)
        delete m_callback;
}

int CXEKFileOp2Stream::Open(int mode)
{
    if (m_callback == nullptr)
        return kXEKOpNoCallbackOpen;
    if (!m_callback->Open(mode == kEosModeRead))
        return kXEKOpOpenRefused;
    return kEosOK;
}

int CXEKFileOp2Stream::Close()
{
    if (m_callback != nullptr)
        m_callback->Close();
    return kEosOK;
}

int CXEKFileOp2Stream::Truncate()
{
    if (m_callback == nullptr)
        return kXEKOpNoCallbackTruncate;
    if (m_callback->IsReadOnly())
        return kXEKOpTruncateReadOnly;
    int rc = Rewind();
    if (rc != kEosOK)
        return EosSiteCode(rc, kXEKOpTruncateRewind);
    rc = Flush();
    if (rc != kEosOK)
        return EosSiteCode(rc, kXEKOpTruncateFlush);
    return kEosOK;
}

int CXEKFileOp2Stream::Rewind()
{
    if (m_callback == nullptr)
        return kXEKOpNoCallbackRewind;
    m_callback->Seek(0, kEosSeekStart);
    return kEosOK;
}

int64_t CXEKFileOp2Stream::GetLength()
{
    return m_callback != nullptr ? m_callback->GetSize() : -1;
}

bool CXEKFileOp2Stream::IsEOF()
{
    if (m_callback == nullptr)
        return false;
    const int64_t size = m_callback->GetSize();
    return size <= 0 || m_callback->Tell() >= size;
}

int CXEKFileOp2Stream::ReadByte(int32_t* value)
{
    if (m_callback == nullptr)
        return kXEKOpNoCallbackReadByte;
    if (value == nullptr)
        return kEosBadArgument;
    uint8_t byte = 0;
    *value = m_callback->Read(&byte, 1) == 1 ? byte : -1;
    return kEosOK;
}

int CXEKFileOp2Stream::PeekByte(int32_t* value)
{
    if (m_callback == nullptr)
        return kXEKOpNoCallbackReadByte;
    if (value == nullptr)
        return kEosBadArgument;
    uint8_t byte = 0;
    if (m_callback->Read(&byte, 1) != 1) {
        *value = -1;
        return kEosOK;
    }
    if (m_callback->Seek(-1, 1) < 0)
        return kXEKOpSeekFailed;
    *value = byte;
    return kEosOK;
}

int CXEKFileOp2Stream::Read(void* buffer, int64_t size, int64_t* bytesRead)
{
    if (m_callback == nullptr)
        return kXEKOpNoCallbackRead;
    if (bytesRead == nullptr)
        return kEosBadArgument;
    const int64_t count = m_callback->Read(buffer, size);
    if (count < 0) {
        *bytesRead = 0;
        return kXEKOpReadFailed;
    }
    // A callback never hands over more than it was asked for.
    *bytesRead = count < size ? count : size;
    return kEosOK;
}

int CXEKFileOp2Stream::WriteByte(uint8_t byte)
{
    return Write(&byte, 1);
}

int CXEKFileOp2Stream::Write(const void* data, int64_t size)
{
    if (m_callback == nullptr)
        return kXEKOpNoCallbackWrite;
    if (m_callback->IsReadOnly())
        return kXEKOpWriteReadOnly;
    const int64_t written = m_callback->Write(data, size);
    if (written < 0 || written < size)
        return kXEKOpWriteFailed;
    return kEosOK;
}

int CXEKFileOp2Stream::Flush()
{
    if (m_callback == nullptr)
        return kXEKOpNoCallbackFlush;
    if (m_callback->IsReadOnly())
        return kXEKOpFlushReadOnly;
    if (m_callback->Flush() != 0)
        return kXEKOpFlushFailed;
    return kEosOK;
}

int64_t CXEKFileOp2Stream::Tell()
{
    return m_callback != nullptr ? m_callback->Tell() : -1;
}

int CXEKFileOp2Stream::Seek(int64_t offset, int origin)
{
    if (m_callback == nullptr)
        return kXEKOpNoCallbackSeek;
    if (origin < kEosSeekStart || origin > kEosSeekEnd)
        return kEosNotAvailable;
    if (m_callback->Seek(offset, origin) < 0)
        return kXEKOpSeekFailed;
    return kEosOK;
}

IEosStream* CXEKFileOp2Stream::Clone()
{
    if (m_callback == nullptr)
        return nullptr;
    IXEKCBFileOP* copy = m_callback->Clone();
    if (copy == nullptr)
        return nullptr;
    IEosStream* stream = new (std::nothrow) CXEKFileOp2Stream(copy, true);
    if (stream == nullptr)
        delete copy;
    return stream;
}

int CXEKFileOp2Stream::GetAccess()
{
    if (m_callback == nullptr)
        return kEosAccessRead;
    return m_callback->IsReadOnly() ? kEosAccessRead : kEosAccessReadWrite;
}

int CXEKFileOp2Stream::SetAccess(int access)
{
    if (m_callback == nullptr)
        return kXEKOpNoCallbackSetAccess;
    if (access == kEosAccessRead)
        return kEosOK;
    if (m_callback->IsReadOnly())
        return kXEKOpSetAccessReadOnly;
    return kEosOK;
}
