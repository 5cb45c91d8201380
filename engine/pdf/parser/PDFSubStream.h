// CPDFSubStream, the data of an inline image read straight from the content
// lexer that holds it. With end detection on, the data ends at the word EI:
// an "E" that follows white space, directly followed by "I" and then by
// white space, a delimiter or the end of the content. Compressed image data
// often holds the bytes "EI" elsewhere; those do not end it.
#pragma once

#include "pdf/parser/PDFBaseStream.h"

#include <cstdint>

class CPDFSubStream : public CPDFBaseStream {
public:
    // The inner stream (the content lexer, positioned at the first data
    // byte) is not counted: the caller keeps it alive while this stream is
    // read.
    CPDFSubStream(CPDFParser* document, ICommonStream* inner, const CDPKObjectHandle& dict);

    // On by default; off, every read goes to the inner stream unchanged.
    void SetEndDetection(bool on) { m_endDetection = on; }
    // 0 reading, 2 ended (at EI or at the end of the content).
    int32_t GetEndState() const { return m_ended ? 2 : 0; }

    int32_t Reset() override { return 1; }
    int32_t ResetSmall() override { return 1; }
    void Close() override {}
    int32_t GetChar() override;
    int32_t GetCharSmall() override { return GetChar(); }
    // Not used by the kit: reports the end of the data.
    int32_t PeekChar() override { return -1; }
    void SkipChar() override { GetChar(); }
    int32_t GetPos() override { return m_inner ? m_inner->GetPos() : 0; }
    void SetPos(int32_t) override {}
    int32_t IsEOF() override { return 0; }
    int32_t GetLength() override { return 0; }
    // Nonzero when at least one byte was delivered.
    int32_t Read(uint8_t* buffer, int32_t size, int32_t* count) override;
    // Not used by the kit: reports the end of the data.
    int32_t ReadSmall(uint8_t*, int32_t, int32_t* count) override
    {
        if (count)
            *count = 0;
        return 0;
    }
    int32_t GetKind() override { return kCommonStreamInlineImage; }
    int32_t FillBuffer() override { return 0; }
    int32_t FillBufferSmall() override { return 0; }

    CPDFBaseStream* MakeSubStream(int32_t, int32_t, const CDPKObjectHandle&) override { return nullptr; }
    int32_t GetStart() override { return 0; }
    void MoveStart(int32_t) override {}
    int32_t GetStartPos() override { return 0; }

private:
    // The next data byte with end detection on, or -1 at the end.
    int32_t NextDataByte();

    ICommonStream* m_inner;
    bool m_endDetection = true;
    bool m_ended = false;
    // The byte before the next one was white space (the data follows the
    // white space after ID).
    bool m_afterWhiteSpace = true;
    // An "I" read past an "E" that did not end the data, owed next.
    bool m_pendingI = false;
};
