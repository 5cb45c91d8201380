// CPDFObjectParser builds PDF objects from the tokens of a CPDFLexer:
// numbers, booleans, names, strings, references, arrays, dictionaries and
// stream objects, with a check of a stream's declared length against the
// bytes that follow it. It looks two tokens ahead, and after the keyword ID
// of an inline image it stops reading tokens so that the caller can read the
// image data from the lexer.
#pragma once

#include "pdf/parser/DPKObjectHandle.h"

#include <cstdint>

class COLDict;
class CPDFLexer;
class CPDFParser;

class CPDFObjectParser {
public:
    // Takes a reference on the lexer and reads the first two tokens. The
    // document may be null (content streams).
    CPDFObjectParser(CPDFParser* document, CPDFLexer* lexer);
    ~CPDFObjectParser();
    CPDFObjectParser(const CPDFObjectParser&) = delete;
    CPDFObjectParser& operator=(const CPDFObjectParser&) = delete;

    // One object. key is the document's decryption key or null; with
    // makeIndirect the result becomes the indirect object (number,
    // generation), which also select the per-object key. End of data inside
    // an array or dictionary gives what was read so far; so does nesting
    // deeper than kMaxDepth, after which the rest is left for the next call.
    CDPKObjectHandle ParseObject(const uint8_t* key, bool makeIndirect, int32_t number,
                                 int32_t generation);
    // Advances the look-ahead by one token.
    void Shift();
    // Builds the stream object that follows a dictionary and the word
    // "stream". Without an integer Length (none, or a reference to nothing)
    // the data ends before the first "endstream" or "endobj" after it; the
    // none handle when neither is found.
    CDPKObjectHandle MakeStream(const CDPKObjectHandle& dict, const uint8_t* key, bool makeIndirect,
                                int32_t number, int32_t generation);

    CPDFLexer* GetLexer() const { return m_lexer; }
    // 0 normally; 1 and 2 while an inline image's data is being read.
    int32_t GetInlineImageState() const { return m_inlineImage; }
    const CDPKObjectHandle& GetFirstToken() const { return m_first; }
    const CDPKObjectHandle& GetSecondToken() const { return m_second; }

    static constexpr int32_t kMaxDepth = 256;

private:
    CDPKObjectHandle Parse(const uint8_t* key, bool makeIndirect, int32_t number,
                           int32_t generation, int32_t depth);
    CDPKObjectHandle ParseArray(const uint8_t* key, bool makeIndirect, int32_t number,
                                int32_t generation, int32_t depth);
    CDPKObjectHandle ParseDict(const uint8_t* key, bool makeIndirect, int32_t number,
                               int32_t generation, int32_t depth);
    // The bytes by which a declared stream length must grow to reach the end
    // of the data: found by looking for "endstream" and similar words just
    // after start + length, else by the search for the data's end from start
    // (MeasureStream) when that lies further on.
    int32_t LengthCorrection(int32_t start, int32_t length);
    // The length of the data from start to the first "endstream" or
    // "endobj", without the end of line before it; -1 when neither is
    // found within the document's scan allowance (or without a document).
    int32_t MeasureStream(int32_t start);

    CPDFParser* m_document;
    CPDFLexer* m_lexer;
    CDPKObjectHandle m_first;
    CDPKObjectHandle m_second;
    int32_t m_inlineImage = 0;
    // Set when nesting reached kMaxDepth: every open level ends there.
    bool m_tooDeep = false;
};
