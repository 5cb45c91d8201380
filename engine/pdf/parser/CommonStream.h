// ICommonStream, the byte-stream interface of the PDF kit: the file, ranges
// of it, the decoding filters and the token reader all implement it. It is
// reference counted: a new stream has count 0, holders take references with
// AddRef and give them back with Release, which calls Destroy at 0.
//
// Positions and lengths are signed 32-bit: the kit refuses files of 2 GB or
// more.
#pragma once

#include "pdf/parser/DPKObjectHandle.h"

#include <cstdint>

// Stream kind codes of GetKind. Codes below 3 mark streams that read file
// bytes directly.
enum : int32_t {
    kCommonStreamFile = 0,          // CPDFFileStream
    kCommonStreamInlineImage = 2,   // CPDFSubStream over inline image data
    kCommonStreamASCII = 5,         // ASCIIHex and ASCII85 decoders
    kCommonStreamLZW = 7,
    kCommonStreamRunLength = 8,
    kCommonStreamCCITTFax = 9,
    kCommonStreamDCT = 10,
    kCommonStreamFlate = 11,
    kCommonStreamJBIG2 = 20,
    kCommonStreamJPX = 22,
    kCommonStreamDJVU = 23,
    kCommonStreamCrypt = 24,
    kCommonStreamEOF = 25,          // CPDFEOFStream, or a lexer without a current stream
};

class ICommonStream {
public:
    ICommonStream() = default;
    ICommonStream(const ICommonStream&) = delete;
    ICommonStream& operator=(const ICommonStream&) = delete;

    // Returns the new count.
    int32_t AddRef() { return ++m_refCount; }
    // Drops one reference and calls Destroy at 0; returns the new count.
    int32_t Release();

    // Rewinds to the first byte of the data and prepares decoding; nonzero
    // on success.
    virtual int32_t Reset() = 0;
    // The same rewind for the small-chunk reading path.
    virtual int32_t ResetSmall() = 0;
    // Ends reading: drops buffered bytes (file-backed streams also restore
    // the shared file position).
    virtual void Close() = 0;
    // The next byte 0..255, or -1 at the end of the data.
    virtual int32_t GetChar() = 0;
    virtual int32_t GetCharSmall() = 0;
    // The next byte without consuming it, or -1.
    virtual int32_t PeekChar() = 0;
    // Consumes one byte.
    virtual void SkipChar() = 0;
    // Reads one line into the buffer: bytes up to the end of the data, an
    // LF, or a CR (with a directly following LF), at most size - 1 of them;
    // the line end is not stored; the text is zero-terminated. Null (no
    // line) at the end of the data or for a buffer of no room.
    virtual uint8_t* GetLine(uint8_t* buffer, int32_t size);
    // The next n bits (1 to 32), most significant first; all 32 bits set
    // when fewer bits remain.
    virtual uint32_t GetBits(int32_t n);
    // The absolute position of the next unread byte.
    virtual int32_t GetPos() = 0;
    // Moves the read position (file-backed streams count a negative offset
    // from the end of the file).
    virtual void SetPos(int32_t offset) = 0;
    // 1 for the JBIG2 decoder stream, 0 for every other stream.
    virtual int32_t GetStreamFlag() { return 0; }
    // Nonzero when no byte remains.
    virtual int32_t IsEOF() = 0;
    // The length of the underlying data range, 0 when unknown.
    virtual int32_t GetLength() = 0;
    // Copies up to size bytes and reports their number in *count.
    virtual int32_t Read(uint8_t* buffer, int32_t size, int32_t* count) = 0;
    virtual int32_t ReadSmall(uint8_t* buffer, int32_t size, int32_t* count) = 0;
    // The stream's dictionary, the null handle when there is none.
    virtual CDPKObjectHandle GetDict() = 0;
    // The file-backed stream at the bottom of a chain (not a new reference).
    virtual ICommonStream* GetBaseStream() = 0;
    virtual int32_t GetKind() = 0;
    // Refills the internal buffer; nonzero when new bytes are available.
    virtual int32_t FillBuffer() = 0;
    virtual int32_t FillBufferSmall() = 0;
    // Deletes the stream (called by Release at 0).
    virtual void Destroy() { delete this; }

protected:
    virtual ~ICommonStream();

private:
    int32_t m_refCount = 0;
    uint8_t m_pendingBits[7] = {};
    int32_t m_pendingBitCount = 0;
};
