// CPDFFileStream, a byte range of a PDF document's file read through the
// document's file operation. The document opens one over the whole file;
// every stream object gets its own over its data range, made with
// MakeSubStream. All of them share the one file position of the file
// operation: each stream remembers where it left that position, seeks back
// to it before each refill, and makes every file access under the kit-wide
// file lock. Reset remembers the shared position and Close restores it, so a
// stream read in the middle of another stream's work leaves that work's
// position intact.
#pragma once

#include "pdf/parser/PDFBaseStream.h"

#include <cstdint>
#include <memory>

class IDPKCBFileOP;

// The offset of "%PDF-" within the first 1024 bytes of the file (it may
// start at offsets 0 to 1018), or -1 when it is not there. The file
// position is left at the start of the file.
int32_t PDFFindHeader(IDPKCBFileOP* file);

class CPDFFileStream : public CPDFBaseStream {
public:
    // Buffer sizes: the whole-file stream and ranges of at most
    // kLargeRangeThreshold bytes (or running to the end of the file) use the
    // small buffer, longer ranges the large one.
    static constexpr int32_t kSmallBufferSize = 1024;
    static constexpr int32_t kLargeBufferSize = 65536;
    static constexpr int32_t kLargeRangeThreshold = 65536;
    // The most bytes a small refill reads.
    static constexpr int32_t kSmallRefill = 256;

    // A stream over length bytes at start (length -1: to the end of the
    // file) of a file of fileSize bytes; takes a reference on the parent and
    // records the file operation's position as its own. The file operation
    // is not owned and must outlive the stream.
    CPDFFileStream(CPDFParser* document, IDPKCBFileOP* file, int32_t start, int32_t length,
                   int32_t fileSize, const CDPKObjectHandle& dict, CPDFBaseStream* parent,
                   int32_t bufferSize);
    // The whole-file stream of a document: the range from the file's start
    // to its end, with the small buffer and no document; the document moves
    // its start to the header with MoveStart. No reference is taken yet.
    static CPDFFileStream* CreateForFile(IDPKCBFileOP* file);

    int32_t Reset() override;
    int32_t ResetSmall() override { return Reset(); }
    void Close() override;
    int32_t GetChar() override
    {
        if (m_readPos < m_readEnd || FillBuffer())
            return m_buffer[static_cast<size_t>(m_readPos++)];
        return -1;
    }
    int32_t GetCharSmall() override
    {
        if (m_readPos < m_readEnd || FillBufferSmall())
            return m_buffer[static_cast<size_t>(m_readPos++)];
        return -1;
    }
    int32_t PeekChar() override
    {
        if (m_readPos < m_readEnd || FillBuffer())
            return m_buffer[static_cast<size_t>(m_readPos)];
        return -1;
    }
    void SkipChar() override
    {
        if (m_readPos < m_readEnd)
            ++m_readPos;
    }
    int32_t GetPos() override { return m_bufferPos + m_readPos; }
    // An offset of 0 or more is a file offset; a negative one counts back
    // from the end of the file, stopping at the start of the range.
    void SetPos(int32_t offset) override;
    // 1 when no unread byte is buffered and none remains in the range.
    int32_t IsEOF() override;
    // The range's length; for a range to the end of the file, the bytes
    // from its start to the end.
    int32_t GetLength() override;
    // Copies bytes until size were delivered or the data ends; 1 when the
    // request was filled, 0 otherwise (also for no buffer or no size).
    int32_t Read(uint8_t* buffer, int32_t size, int32_t* count) override;
    int32_t ReadSmall(uint8_t* buffer, int32_t size, int32_t* count) override;
    int32_t GetKind() override { return kCommonStreamFile; }
    int32_t FillBuffer() override { return Refill(m_bufferSize); }
    int32_t FillBufferSmall() override { return Refill(kSmallRefill); }

    CPDFBaseStream* MakeSubStream(int32_t start, int32_t length, const CDPKObjectHandle& dict) override;
    int32_t GetStart() override { return m_start; }
    void MoveStart(int32_t delta) override;
    int32_t GetStartPos() override { return m_start; }

    // The bytes the file really holds for the range: the length, cut at the
    // end of the file.
    int32_t GetAvailableLength() const;
    int32_t GetBufferSize() const { return m_bufferSize; }
    IDPKCBFileOP* GetFileOp() const { return m_file; }

protected:
    ~CPDFFileStream() override;

private:
    // Reads up to n bytes of the range behind the buffered ones; 1 when
    // bytes arrived.
    int32_t Refill(int32_t n);
    // The first file offset after the range.
    int64_t RangeEnd() const;
    int32_t ReadWith(uint8_t* buffer, int32_t size, int32_t* count, bool small);
    void EmptyBuffer(int32_t position);

    IDPKCBFileOP* m_file;
    int32_t m_start;
    int32_t m_length;
    int32_t m_fileSize;
    int32_t m_ownFilePos = 0;
    int32_t m_savedPos = -1;
    int32_t m_bufferSize;
    // From the pool of PDFFileStream.cpp: objects load through a new small
    // stream each, and a fresh buffer of that size per load makes the heap
    // reorganise itself every time.
    std::unique_ptr<uint8_t[]> m_buffer;
    int32_t m_bufferPos;
    int32_t m_readPos = 0;
    int32_t m_readEnd = 0;
};
