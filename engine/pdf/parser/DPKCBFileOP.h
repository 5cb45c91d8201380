// IDPKCBFileOP, the file-operation interface through which a PDF document
// reads and writes its file; a host may implement it, and the kit does over
// a path (CDPKInternalFileOp). Integers are signed 32-bit.
#pragma once

#include <cstdint>

// Paths handed to or taken from a file operation hold fewer characters than
// this, so GetPath fits a buffer of kDPKMaxPath characters.
constexpr int32_t kDPKMaxPath = 1024;

// Seek origins.
enum : int32_t {
    kDPKSeekStart = 0,
    kDPKSeekCurrent = 1,
    kDPKSeekEnd = 2,
};

// File modes of SetMode.
enum : int32_t {
    kDPKModeRead = 0,
    kDPKModeReadWrite = 1,
};

class IDPKCBFileOP {
public:
    // Reference counting (0 from an implementation without it).
    virtual int32_t AddRef() = 0;
    virtual int32_t Release() = 0;
    // The size of the file in bytes, leaving the position unchanged; 0
    // without an open file.
    virtual int32_t GetSize() = 0;
    // Moves the position and answers the new one; an unknown origin, or no
    // open file, answers 0 and does nothing. Seek(0, 1) tells the position.
    virtual int32_t Seek(int32_t offset, int32_t origin) = 0;
    // Reads up to count bytes; answers the number read.
    virtual int32_t Read(void* buffer, int32_t count) = 0;
    // Writes count bytes at the position; answers the number written.
    virtual int32_t Write(const void* bytes, int32_t count) = 0;
    virtual int32_t Close() = 0;
    virtual int32_t Reserved1() = 0;
    virtual int32_t Reserved2() = 0;
    // Mode 0 read only, 1 read and write; 1 when the file is in that mode
    // afterwards.
    virtual int32_t SetMode(int32_t mode) = 0;
    virtual int32_t Reserved3() = 0;
    virtual void Reserved4() = 0;
    // The same as Write.
    virtual int32_t WriteAlt(const void* bytes, int32_t count) = 0;
    virtual void Reserved5() = 0;
    // Copies the path with its terminator into a buffer of kDPKMaxPath
    // characters.
    virtual void GetPath(wchar_t* destination) = 0;
    virtual void SetPath(const wchar_t* path) = 0;
    virtual ~IDPKCBFileOP() = default;
};
