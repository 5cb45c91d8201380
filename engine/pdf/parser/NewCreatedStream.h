// CNewCreatedStream, the bytes of a stream the kit creates itself
// (appearance streams, cross-reference streams), with its dictionary. The
// bytes stay as they were given: a stream written with FlateDecode is
// deflated into the written bytes only, so the stream still reads back as
// its content after it was saved.
#pragma once

#include "pdf/parser/DPKObjectHandle.h"

#include <cstdint>
#include <memory>
#include <vector>

class CPDFParser;

class CNewCreatedStream {
public:
    CNewCreatedStream() = default;
    virtual ~CNewCreatedStream();
    CNewCreatedStream(const CNewCreatedStream&) = delete;
    CNewCreatedStream& operator=(const CNewCreatedStream&) = delete;

    // Keeps the document and a copy of the dictionary handle and replaces
    // the data with a copy of length bytes (a negative length counts as 0).
    void SetData(CPDFParser* document, const uint8_t* bytes, int32_t length,
                 const CDPKObjectHandle& dict);
    // Replaces only the data.
    void ReplaceData(const uint8_t* bytes, int32_t length);
    // The data deflated at the default level into out; false (out emptied)
    // when deflating fails or the result would not fit 32 bits.
    bool Deflate(std::vector<uint8_t>* out) const;
    // A new array with a copy of the data, which the caller owns, and its
    // length.
    std::unique_ptr<uint8_t[]> CopyData(int32_t* length) const;

    CPDFParser* GetDocument() const { return m_document; }
    const CDPKObjectHandle& GetDict() const { return m_dict; }
    // The data, followed by one 0 byte.
    const uint8_t* GetData() const { return m_data.get(); }
    int32_t GetLength() const { return m_length; }

private:
    CPDFParser* m_document = nullptr;
    CDPKObjectHandle m_dict = CDPKObjectHandle::Null();
    std::unique_ptr<uint8_t[]> m_data;
    int32_t m_length = 0;
};
