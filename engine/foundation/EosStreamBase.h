// Operation bodies that several stream kinds share: the open-mode check, the
// positioning after opening, the byte-wise operations built on Peek, Seek and
// Write, and the rule for changing the access of an open stream.
//
// Constructors of the stream kinds report invalid arguments by throwing
// std::runtime_error with a fixed message; CreateEosStream turns that into
// 6005, and callers that construct a kind directly must expect it.
#pragma once

#include <new>

#include "foundation/EosStream.h"

class CEosStreamBase : public IEosStream {
public:
    // PeekByte, then (when a byte was there) SkipByte, whose result is
    // ignored; -1 at the end leaves the position where it was.
    int ReadByte(int32_t* value) override;
    // Write of that one byte.
    int WriteByte(uint8_t byte) override;
    // Seek to offset 0 from the start.
    int Rewind() override;
    // Seek by 1 from the current position.
    int SkipByte() override;

protected:
    // 6009 for a mode outside 0 to 5 or one whose access kind this stream
    // does not support; else 0.
    int CheckOpenMode(int mode);
    // Modes 2 and 5 empty the stream (Truncate), modes 1, 3 and 4 rewind.
    int PositionAfterOpen(int mode);
    // The access rule of an open stream: asking for the current access
    // succeeds; otherwise only a narrowing from read-and-write to a supported
    // read-only or write-only access is allowed. closedCode when the stream
    // is not open, refusedCode for a refused change (*access unchanged), 0
    // once *access holds the new value.
    int ChangeAccess(int* access, int newAccess, int closedCode, int refusedCode);
    // kEosNotOpen for a closed stream, kEosNotReadable for a write-only one,
    // else 0.
    static int CheckReadable(bool open, int access)
    {
        return !open ? kEosNotOpen : access == kEosAccessWrite ? kEosNotReadable : kEosOK;
    }
    // kEosNotOpen for a closed stream, kEosNotWritable for a read-only one,
    // else 0.
    static int CheckWritable(bool open, int access)
    {
        return !open ? kEosNotOpen : access == kEosAccessRead ? kEosNotWritable : kEosOK;
    }
    // True for the three access kinds: read and write, read, write.
    static bool IsKnownAccess(int access)
    {
        return access == kEosAccessReadWrite || access == kEosAccessRead || access == kEosAccessWrite;
    }
    // The position a seek asks for in content of the given length: 5 for an
    // unknown origin, rangeCode when the target lies outside 0 to length.
    static int SeekTarget(int64_t position, int64_t length, int64_t offset, int origin,
                          int rangeCode, int64_t* target);
};

// Makes a stream of type S over an inner stream that it takes over; null when
// it cannot be made. The inner stream is then released: here when the object
// could not even be allocated (its constructor never ran), by the constructor
// itself when that throws.
template <class S, class... Args>
IEosStream* NewEosStreamOver(IEosStream* inner, Args... args)
{
    IEosStream* made = nullptr;
    try {
        made = new (std::nothrow) S(inner, args...);
    } catch (...) {
        return nullptr;
    }
    if (!made)
        ReleaseEosStream(&inner);
    return made;
}
