// What the PDF kit's tests (and its fuzz target) share: a byte stream over
// memory that stands in for a file stream, a file operation that collects
// what is written, and short ways to tokenise, parse and write text.
#pragma once

#include "pdf/parser/CommonStream.h"
#include "pdf/parser/DPKCBFileOP.h"
#include "pdf/parser/OLArray.h"
#include "pdf/parser/OLDict.h"
#include "pdf/parser/OLNameTable.h"
#include "pdf/parser/OLObject.h"
#include "pdf/parser/OLWrite.h"
#include "pdf/parser/PDFLexer.h"
#include "pdf/parser/PDFObjectParser.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace pdftest {

// Bytes given as numbers, as a string.
inline std::string ByteString(std::initializer_list<int> values)
{
    std::string bytes;
    for (int v : values)
        bytes += static_cast<char>(v);
    return bytes;
}

// The bytes of a text of hexadecimal digit pairs.
inline std::string HexBytes(std::string_view hex)
{
    std::string bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
    return bytes;
}

// The containers a handle holds.
inline COLDict* Dict(const CDPKObjectHandle& h) { return static_cast<COLDict*>(h.GetObject()); }
inline COLArray* Array(const CDPKObjectHandle& h) { return static_cast<COLArray*>(h.GetObject()); }

// A stream over a copy of some bytes, reading them like a file stream: it
// is its own base stream, knows its length, and counts a negative position
// from the end. Reads hand out at most `chunk` bytes at a time, so tests can
// make the lexer refill often.
class CMemoryStream : public ICommonStream {
public:
    explicit CMemoryStream(std::string bytes, CDPKObjectHandle dict = CDPKObjectHandle::Null(),
                           int32_t chunk = INT32_MAX)
        : m_bytes(std::move(bytes)), m_dict(std::move(dict)), m_chunk(chunk) {}

    // A new stream with one reference for the caller.
    static CMemoryStream* Make(std::string bytes, CDPKObjectHandle dict = CDPKObjectHandle::Null(),
                               int32_t chunk = INT32_MAX)
    {
        auto* stream = new CMemoryStream(std::move(bytes), std::move(dict), chunk);
        stream->AddRef();
        return stream;
    }

    int32_t Reset() override { m_pos = 0; ++m_resets; return 1; }
    int32_t ResetSmall() override { return Reset(); }
    void Close() override { ++m_closes; }
    int32_t GetChar() override { return m_pos < Size() ? uint8_t(m_bytes[size_t(m_pos++)]) : -1; }
    int32_t GetCharSmall() override { return GetChar(); }
    int32_t PeekChar() override { return m_pos < Size() ? uint8_t(m_bytes[size_t(m_pos)]) : -1; }
    void SkipChar() override { if (m_pos < Size()) ++m_pos; }
    int32_t GetPos() override { return m_pos; }
    void SetPos(int32_t offset) override
    {
        m_pos = offset < 0 ? std::max(0, Size() + offset) : std::min(offset, Size());
    }
    int32_t IsEOF() override { return m_pos >= Size(); }
    int32_t GetLength() override { return Size(); }
    int32_t Read(uint8_t* buffer, int32_t size, int32_t* count) override
    {
        const int32_t n = std::max(0, std::min({size, Size() - m_pos, m_chunk}));
        if (n > 0)
            std::memcpy(buffer, m_bytes.data() + m_pos, size_t(n));
        m_pos += n;
        *count = n;
        return n > 0;
    }
    int32_t ReadSmall(uint8_t* buffer, int32_t size, int32_t* count) override
    {
        return Read(buffer, size, count);
    }
    CDPKObjectHandle GetDict() override { return m_dict; }
    ICommonStream* GetBaseStream() override { return this; }
    int32_t GetKind() override { return kCommonStreamFile; }
    int32_t FillBuffer() override { return m_pos < Size(); }
    int32_t FillBufferSmall() override { return FillBuffer(); }

    int32_t m_resets = 0;
    int32_t m_closes = 0;

private:
    int32_t Size() const { return int32_t(m_bytes.size()); }

    std::string m_bytes;
    CDPKObjectHandle m_dict;
    int32_t m_chunk;
    int32_t m_pos = 0;
};

// A file operation that appends what is written to a string.
class CStringFileOp : public IDPKCBFileOP {
public:
    int32_t AddRef() override { return 0; }
    int32_t Release() override { return 0; }
    int32_t GetSize() override { return int32_t(text.size()); }
    int32_t Seek(int32_t, int32_t) override { return 0; }
    int32_t Read(void*, int32_t) override { return 0; }
    int32_t Write(const void* bytes, int32_t count) override
    {
        if (!bytes || count <= 0)
            return 0;
        text.append(static_cast<const char*>(bytes), size_t(count));
        return count;
    }
    int32_t Close() override { return 0; }
    int32_t Reserved1() override { return 1; }
    int32_t Reserved2() override { return 0; }
    int32_t SetMode(int32_t) override { return 0; }
    int32_t Reserved3() override { return 0; }
    void Reserved4() override {}
    int32_t WriteAlt(const void* bytes, int32_t count) override { return Write(bytes, count); }
    void Reserved5() override {}
    void GetPath(wchar_t* destination) override { destination[0] = 0; }
    void SetPath(const wchar_t*) override {}

    std::string text;
};

// The text form of a handle; the count WriteValue answered must match it.
inline std::string TextOf(const CDPKObjectHandle& handle, int32_t* count = nullptr)
{
    CStringFileOp file;
    const int32_t written = WriteValue(handle, &file);
    if (count)
        *count = written;
    return file.text;
}

// A lexer over the text in single-stream mode (one reference for the caller).
inline CPDFLexer* MakeLexer(const std::string& text, COLNameTable* names = nullptr,
                            int32_t chunk = INT32_MAX)
{
    CMemoryStream* stream = CMemoryStream::Make(text, CDPKObjectHandle::Null(), chunk);
    auto* lexer = new CPDFLexer(stream, names);
    lexer->AddRef();
    stream->Release();
    return lexer;
}

// All tokens up to the end of data. Names point into the lexer's name
// table, so they are read while the lexer lives.
inline std::vector<CDPKObjectHandle> Tokens(CPDFLexer* lexer)
{
    std::vector<CDPKObjectHandle> tokens;
    for (CDPKObjectHandle token = lexer->NextToken(); !token.IsEnd(); token = lexer->NextToken())
        tokens.push_back(token);
    return tokens;
}

// An object parser over the text; the document may be null.
class ParserOver {
public:
    explicit ParserOver(const std::string& text, CPDFParser* document = nullptr,
                        COLNameTable* names = nullptr)
    {
        CPDFLexer* lexer = MakeLexer(text, names);
        parser = new CPDFObjectParser(document, lexer);
        lexer->Release();
    }
    ~ParserOver() { delete parser; }
    ParserOver(const ParserOver&) = delete;
    ParserOver& operator=(const ParserOver&) = delete;

    CDPKObjectHandle Next() { return parser->ParseObject(nullptr, false, 0, 0); }

    CPDFObjectParser* parser;
};

}  // namespace pdftest
