// CPDFLexer, the tokeniser of the PDF kit. It reads one stream, or the
// streams of a page's content array one after the other, and turns the bytes
// into tokens: numbers, strings, names, keywords and separators, handed out
// as CDPKObjectHandle values. It is itself an ICommonStream over the bytes it
// reads, so inline image data can be read through it.
//
// In content-array mode the boundary between two streams reads as one blank
// (a virtual separator byte), so a token never runs from one stream into
// the next; the tokens themselves flow on, so operands given at the end of
// one stream reach an operator at the start of the next.
#pragma once

#include "pdf/parser/CommonStream.h"

#include <cstdint>
#include <string>

class COLNameTable;

class CPDFLexer final : public ICommonStream {
public:
    // Single-stream mode: takes a reference on the stream and resets it.
    // The name table (a reference is taken) interns the names read; without
    // one the lexer makes a table of its own.
    CPDFLexer(ICommonStream* stream, COLNameTable* names);
    // Content-array mode over an array of stream objects; elements that give
    // no stream are skipped. The first stream is opened at once.
    CPDFLexer(const CDPKObjectHandle& contentArray, COLNameTable* names);

    // The next token; the end-of-data token (kind 24) at the end and after it.
    CDPKObjectHandle NextToken();
    // Consumes bytes through the next LF, or through the next CR and one LF
    // directly behind it.
    void SkipToNextLine();

    COLNameTable* GetNameTable() const { return m_names; }

    // Names keep at most this many bytes; further bytes of the same name are
    // read and dropped, so a long name stays one token.
    static constexpr size_t kMaxNameLength = 4096;
    // Keywords keep at most 127 bytes; the 128th is read and dropped and any
    // further bytes begin the next token.
    static constexpr int32_t kMaxWordLength = 127;

    // ---- ICommonStream ------------------------------------------------------
    int32_t Reset() override;
    int32_t ResetSmall() override { return Reset(); }
    void Close() override;
    int32_t GetChar() override
    {
        if (m_readPos < m_readEnd || FillBuffer())
            return m_buffer[m_readPos++];
        return -1;
    }
    int32_t GetCharSmall() override { return GetChar(); }
    int32_t PeekChar() override
    {
        if (m_readPos < m_readEnd || FillBuffer())
            return m_buffer[m_readPos];
        return -1;
    }
    void SkipChar() override
    {
        if (m_readPos < m_readEnd || FillBuffer())
            ++m_readPos;
    }
    int32_t GetPos() override;
    void SetPos(int32_t offset) override;
    int32_t IsEOF() override;
    int32_t GetLength() override;
    int32_t Read(uint8_t* buffer, int32_t size, int32_t* count) override;
    int32_t ReadSmall(uint8_t* buffer, int32_t size, int32_t* count) override
    {
        return Read(buffer, size, count);
    }
    CDPKObjectHandle GetDict() override;
    ICommonStream* GetBaseStream() override;
    int32_t GetKind() override;
    int32_t FillBuffer() override;
    int32_t FillBufferSmall() override { return FillBuffer(); }

protected:
    ~CPDFLexer() override;

private:
    static constexpr int32_t kBufferSize = 128;

    CDPKObjectHandle ReadNumber(int32_t first);
    CDPKObjectHandle ReadLiteralString();
    CDPKObjectHandle ReadHexString();
    CDPKObjectHandle ReadName();
    CDPKObjectHandle ReadWord(int32_t first);
    // Releases the current stream and opens the next element's stream;
    // false when no element remains. Sets the pending virtual separator.
    bool NextStream();
    void EmptyBuffer();

    CDPKObjectHandle m_contentArray;
    int32_t m_index = 0;
    ICommonStream* m_current = nullptr;
    COLNameTable* m_names = nullptr;
    CDPKObjectHandle m_element;

    uint8_t m_buffer[kBufferSize];
    int32_t m_readPos = 0;
    int32_t m_readEnd = 0;
    // A virtual separator is owed before the next stream's bytes.
    bool m_separatorPending = false;
    // The buffer starts with a virtual separator (it has no file position).
    bool m_bufferHasSeparator = false;
    std::string m_text;
};
