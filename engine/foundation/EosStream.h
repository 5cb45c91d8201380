// The engine's one byte-stream interface, its result codes, the factory that
// makes every kind of stream, and the whole-stream helpers.
#pragma once

#include <cstdint>

// ---- Result codes ----------------------------------------------------------
enum : int {
    kEosOK = 0,
    kEosFailure = 1,              // generic failure of a callee
    kEosNotOnDecorator = 3,       // operation not available on this decorator
    kEosBadArgument = 5,
    kEosNotAvailable = 7,         // operation not offered by this kind
    kEosRegistryGone = 8,         // the open-file registry no longer exists
    kEosNotOpen = 6001,
    kEosNotReadable = 6002,       // write only
    kEosNotWritable = 6003,       // read only
    kEosCopyFailed = 6004,        // a read or write failed while copying
    kEosCannotConstruct = 6005,
    kEosCannotOpenFile = 6006,
    kEosEncodeFailed = 6007,
    kEosDecodeFailed = 6008,
    kEosBadMode = 6009,           // open mode above 5, or access not supported
};

// Where a callee answers the generic failure 1, a caller answers a code
// unique to its own call site instead; every other code passes on unchanged.
inline int EosSiteCode(int rc, int siteCode) { return rc == kEosFailure ? siteCode : rc; }

// ---- Kinds, modes, access, origins -----------------------------------------
enum : int {
    kEosKindFile = 1,
    kEosKindMemory = 2,
    kEosKindDynamicMemory = 3,
    kEosKindSXC = 4,
    kEosKindZip = 5,
    kEosKindADM = 6,
    kEosKindSubStream = 7,
};

enum : int {
    kEosModeNone = 0,       // opening with mode 0 only closes the stream
    kEosModeRead = 1,
    kEosModeWrite = 2,      // content emptied
    kEosModeAppend = 3,
    kEosModeUpdate = 4,     // read and write, content kept
    kEosModeUpdateNew = 5,  // read and write, content emptied
};

enum : int {
    kEosAccessReadWrite = 0,
    kEosAccessRead = 1,
    kEosAccessWrite = 2,
};

enum : int {
    kEosSeekStart = 0,
    kEosSeekCurrent = 1,
    kEosSeekEnd = 2,
};

// The access kind an open mode implies; modes above 5 map to read access.
inline int EosAccessOfMode(int mode) {
    static const int kAccess[6] = {1, 1, 2, 2, 0, 0};
    return mode >= 0 && mode <= 5 ? kAccess[mode] : kEosAccessRead;
}

// ---- The stream interface ---------------------------------------------------
class IEosStream {
public:
    virtual ~IEosStream() = default;

    virtual int Open(int mode) = 0;
    virtual int Close() = 0;
    virtual bool IsOpen() = 0;
    virtual int Truncate() = 0;
    virtual int Rewind() = 0;
    // Closes the stream, removes its backing store where it has one and
    // destroys the object.
    virtual void Discard() = 0;

    // -1 where the kind cannot tell.
    virtual int64_t GetLength() = 0;
    virtual bool IsEOF() = 0;
    virtual int GetKind() = 0;
    // The next byte (0 to 255), or -1 at the end.
    virtual int ReadByte(int32_t* value) = 0;
    virtual int PeekByte(int32_t* value) = 0;
    virtual int Read(void* buffer, int64_t size, int64_t* bytesRead) = 0;

    virtual int WriteByte(uint8_t byte) = 0;
    virtual int Write(const void* data, int64_t size) = 0;
    virtual int Flush() = 0;
    // -1 when closed.
    virtual int64_t Tell() = 0;
    virtual int Seek(int64_t offset, int origin) = 0;
    virtual int SetLength(int64_t length) = 0;

    virtual bool IsRandomAccess() = 0;
    virtual int SkipByte() = 0;
    // A new, closed stream of the same kind over the same backing data.
    virtual IEosStream* Clone() = 0;
    virtual int GetAccess() = 0;
    virtual int SetAccess(int access) = 0;
    virtual bool SupportsAccess(int access) = 0;
};

// A stream whose written bytes can be made durable. SyncData writes back
// what the stream still buffers and returns once its data has reached the
// storage device; 0 or a code.
class IEosDurableStream {
public:
    virtual ~IEosDurableStream() = default;
    virtual int SyncData() = 0;
};

// ---- Factory parameter records ----------------------------------------------
struct EosFileStreamParam {
    const wchar_t* path;
    uint8_t noLock;  // take no advisory file lock
};

struct EosMemoryStreamParam {
    void* buffer;
    int64_t capacity;
    int64_t length;  // valid content
};

struct EosSXCStreamParam {
    IEosStream* inner;
    const wchar_t* schemaPath;
    const wchar_t* workDirectory;
};

struct EosZipStreamParam {
    IEosStream* inner;
    uint8_t raw;  // raw deflate, no zlib header
};

struct EosADMStreamParam {
    IEosStream* inner;
    const uint8_t* key;
    int64_t keyLength;
    const wchar_t* algorithm;
    uint8_t ivAtHead;  // the initialisation vector is stored at the inner stream's head
};

struct EosSubStreamParam {
    IEosStream* inner;
    int64_t offset;
    int64_t length;
};

// ---- Factory and helpers ----------------------------------------------------

// The binary-XML stream (kind 4) lives with the binary-XML codec, above this
// library; that library registers the function that makes it. The maker
// takes over the record's inner stream and returns null (having released
// it) when the stream cannot be made. While no maker is registered the
// factory answers 6005 for kind 4 and releases the inner stream itself.
using EosSXCStreamMaker = IEosStream* (*)(const EosSXCStreamParam& param);
void EosRegisterSXCStreamMaker(EosSXCStreamMaker maker);

// Makes a stream of a kind from its record (null only for kind 3) and opens
// it when mode is not 0. Decorators (kinds 4 to 7) take over the inner stream
// whatever the result, except for 5 answered before construction.
int CreateEosStream(IEosStream** out, int kind, const void* param, int mode);

// Reads the whole stream into a new[] buffer one byte longer than the
// content (the spare byte is 0); the caller delete[]s it.
int ReadEosStreamToBuffer(IEosStream* stream, uint8_t** buffer, int64_t* length);

// Copies count bytes (0: to the end) from the source at offset (from the
// source origin) to the destination (at the destination origin), folding an
// XOR check byte over the data when checkByte is given.
int CopyEosStream(IEosStream* destination, IEosStream* source, uint8_t* checkByte,
                  int destinationOrigin, int sourceOrigin, int64_t sourceOffset, int64_t count);

// A growable memory stream holding a copy of the source, open in mode 2 and
// rewound; null on any failure.
IEosStream* CopyEosStreamToMemory(IEosStream* source);

// Releases the stream and clears the pointer.
void ReleaseEosStream(IEosStream** stream);

// Flushes the stream and, when it is an IEosDurableStream, makes its data
// durable. 0, or the failing step's code (5 without a stream).
int EosSyncStream(IEosStream* stream);

// A hook for tests that watch or fail the writes of file streams: while one
// is set, every file stream the factory makes (kind 1) is handed to it with
// its path, and the stream it returns (it takes the file stream over) is
// handed out instead. Null, the default, hands file streams out as they are.
using EosFileStreamWrapper = IEosStream* (*)(IEosStream* file, const wchar_t* path);
void EosSetFileStreamWrapper(EosFileStreamWrapper wrapper);
