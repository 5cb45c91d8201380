// CPDFMemoryStream, bytes held in memory read through the kit's byte-stream
// interface, with the dictionary that describes them: the data of an inline
// image, and the content of a stream the kit created itself.
#pragma once

#include "pdf/parser/CommonStream.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class CPDFMemoryStream : public ICommonStream {
public:
    CPDFMemoryStream(std::vector<uint8_t> bytes, const CDPKObjectHandle& dict)
        : m_bytes(std::move(bytes)), m_dict(dict)
    {
    }

    int32_t Reset() override
    {
        m_pos = 0;
        return 1;
    }
    int32_t ResetSmall() override { return Reset(); }
    void Close() override {}
    int32_t GetChar() override { return m_pos < Size() ? m_bytes[size_t(m_pos++)] : -1; }
    int32_t GetCharSmall() override { return GetChar(); }
    int32_t PeekChar() override { return m_pos < Size() ? m_bytes[size_t(m_pos)] : -1; }
    void SkipChar() override
    {
        if (m_pos < Size())
            ++m_pos;
    }
    int32_t GetPos() override { return m_pos; }
    void SetPos(int32_t offset) override;
    int32_t IsEOF() override { return m_pos >= Size(); }
    int32_t GetLength() override { return Size(); }
    int32_t Read(uint8_t* buffer, int32_t size, int32_t* count) override;
    int32_t ReadSmall(uint8_t* buffer, int32_t size, int32_t* count) override { return Read(buffer, size, count); }
    CDPKObjectHandle GetDict() override { return m_dict; }
    ICommonStream* GetBaseStream() override { return this; }
    int32_t GetKind() override { return kCommonStreamInlineImage; }
    int32_t FillBuffer() override { return m_pos < Size(); }
    int32_t FillBufferSmall() override { return FillBuffer(); }

private:
    int32_t Size() const { return int32_t(m_bytes.size()); }

    std::vector<uint8_t> m_bytes;
    CDPKObjectHandle m_dict;
    int32_t m_pos = 0;
};
