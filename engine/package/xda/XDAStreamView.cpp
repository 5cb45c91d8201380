/*
 * Lets a reader borrow a shared stream: each read or peek notes where the target stands, seeks to
 * the view's own offset, does its work and seeks back. Reads, peeks and seeks first ask IsOpen,
 * which needs both the view's flag and an open target. Since one stream serves both sides, calls
 * on the view and its target must not overlap.
 */
#include "package/xda/XDAStreamView.h"

#include <new>

#include "foundation/EosMemoryStream.h"

int CEosXDAStreamView::Open(int mode)
{
    const int rc = CheckOpenMode(mode);
    // Reset before the mode check is judged, so a refused Open also leaves the view closed at
    // position 0.
    m_open = false;
    m_position = 0;
    if (rc != kEosOK)
        return rc;
    if (mode == kEosModeNone)
        return kEosOK;
    if (!m_target || !m_target->IsOpen())
        return kEosNotOpen;
    if (m_target->GetAccess() == kEosAccessWrite)
        return kEosNotReadable;
    m_open = true;
    return kEosOK;
}

int CEosXDAStreamView::Close()
{
    m_open = false;
    return kEosOK;
}

bool CEosXDAStreamView::IsOpen()
{
    return m_open && m_target && m_target->IsOpen();
}

int64_t CEosXDAStreamView::GetLength()
{
    return m_target ? m_target->GetLength() : -1;
}

bool CEosXDAStreamView::IsEOF()
{
    // The target can shrink below the view: position 100 with length 60 counts as the end.
    return !IsOpen() || m_position >= m_target->GetLength();
}

int CEosXDAStreamView::PeekByte(int32_t* value)
{
    if (!value)
        return kEosBadArgument;
    if (!IsOpen())
        return kEosNotOpen;
    if (IsEOF()) {
        *value = -1;
        return kEosOK;
    }
    const int64_t saved = m_target->Tell();
    int rc = m_target->Seek(m_position, kEosSeekStart);
    if (rc == kEosOK)
        rc = m_target->PeekByte(value);
    // The result of seeking back is dropped, so rc still tells how the peek went.
    if (saved >= 0)
        m_target->Seek(saved, kEosSeekStart);
    return rc;
}

int CEosXDAStreamView::Read(void* buffer, int64_t size, int64_t* bytesRead)
{
    if (bytesRead)
        *bytesRead = 0;
    if (!IsOpen())
        return kEosNotOpen;
    if (!buffer || size < 0 || !bytesRead)
        return kEosBadArgument;
    if (size == 0 || IsEOF())
        return kEosOK;
    // The shared stream's own position is left where it was: it may be
    // written at the same time (a package copying its own records).
    const int64_t saved = m_target->Tell();
    int rc = m_target->Seek(m_position, kEosSeekStart);
    if (rc == kEosOK) {
        rc = m_target->Read(buffer, size, bytesRead);
        // Advances by what arrived, even beside an error code: position 10 with 30 of 100 bytes
        // read becomes 40.
        if (*bytesRead > 0)
            m_position += *bytesRead;
    }
    if (saved >= 0)
        m_target->Seek(saved, kEosSeekStart);
    return rc;
}

int CEosXDAStreamView::Seek(int64_t offset, int origin)
{
    if (!IsOpen())
        return kEosNotOpen;
    int64_t base;
    switch (origin) {
    case kEosSeekStart: base = 0; break;
    case kEosSeekCurrent: base = m_position; break;
    case kEosSeekEnd: base = m_target->GetLength(); break;
    default: return kEosBadArgument;
    }
    int64_t target;
    // With length 100, offset -20 from the end gives 80; 100 itself is allowed, 101 is refused.
    if (__builtin_add_overflow(base, offset, &target) || target < 0 ||
        target > m_target->GetLength())
        return kEosBadArgument;
    m_position = target;
    return kEosOK;
}

IEosStream* CEosXDAStreamView::Clone()
{
    return m_target ? new (std::nothrow) CEosXDAStreamView(m_target) : nullptr;
}

IEosStream* XDACloneForRead(IEosStream* stream)
{
    if (!stream)
        return nullptr;
    // Tests the class, not GetKind: a view reports the growable kind too, and its own Clone
    // already yields a view of the same target.
    if (dynamic_cast<CEosDynamicMemoryStream*>(stream))
        return new (std::nothrow) CEosXDAStreamView(stream);
    return stream->Clone();
}
