// CNewCreatedStream, the bytes of a stream the kit creates itself
// (appearance streams, rewritten content), with its dictionary, and their
// one-time compression with zlib when the stream is written.
#pragma once

#include "pdf/parser/DPKObjectHandle.h"

#include <cstdint>
#include <memory>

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
    // Replaces only the data; the stream is no longer compressed.
    void ReplaceData(const uint8_t* bytes, int32_t length);
    // Deflates the data once at the default level. When deflating fails the
    // data stays as it was and the stream stays uncompressed.
    void Compress();
    // A new array with a copy of the data, which the caller owns, and its
    // length.
    std::unique_ptr<uint8_t[]> CopyData(int32_t* length) const;

    CPDFParser* GetDocument() const { return m_document; }
    const CDPKObjectHandle& GetDict() const { return m_dict; }
    // The data, followed by one 0 byte.
    const uint8_t* GetData() const { return m_data.get(); }
    int32_t GetLength() const { return m_length; }
    bool IsCompressed() const { return m_compressed; }

private:
    CPDFParser* m_document = nullptr;
    CDPKObjectHandle m_dict = CDPKObjectHandle::Null();
    std::unique_ptr<uint8_t[]> m_data;
    int32_t m_length = 0;
    bool m_compressed = false;
};
