// CPDFCryptStream, the Crypt filter of documents with crypt filters: at each
// start it reads the whole encoded data of its source once and decrypts it
// in one piece with its copy of a crypt filter. Without a crypt filter (the
// name is not defined by the document, "Identity" for one) the bytes pass
// unchanged.
#pragma once

#include "pdf/parser/PDFCryptFilter.h"
#include "pdf/parser/PDFFilterStream.h"

#include <memory>

class CPDFCryptStream : public CPDFFilterStream {
public:
    // Data of unknown length (a source that is not a range of the file) is
    // read up to this many bytes.
    static constexpr int32_t kMaxUnknownLength = 256 << 20;

    // Takes the crypt filter (may be null) and prepares it for the object.
    CPDFCryptStream(ICommonStream* source, std::unique_ptr<CPDFCryptFilter> filter, int32_t number,
                    int32_t generation);

    int32_t Reset() override;
    int32_t ResetSmall() override { return Reset(); }
    // Reads and decrypts the whole data, once per start. The buffer is sized
    // by the bytes the file really holds for the source, never by a declared
    // length beyond the end of the file; a source that delivers fewer bytes
    // than that, or a failing decryption, gives no data.
    int32_t FillBuffer() override;

    // Replaces the crypt filter and prepares it for the object.
    void SetCryptFilter(std::unique_ptr<CPDFCryptFilter> filter, int32_t number, int32_t generation);
    CPDFCryptFilter* GetCryptFilter() const { return m_filter.get(); }

private:
    std::unique_ptr<CPDFCryptFilter> m_filter;
};
