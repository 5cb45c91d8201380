// SkDCTImageStream: JPEG data in a caller's memory read as a decoder stream,
// without copying it. The length is the header's image-size field, which the
// image constructors check against the data the caller supplied.
#pragma once

#include "render/DecoderStream.h"

class SkDCTImageStream : public CMemoryDecoderStream {
public:
    SkDCTImageStream(const void* data, size_t length) : CMemoryDecoderStream(data, length), m_valid(data != nullptr) {}

    bool IsValid() const { return m_valid; }
    bool Rewind() override { return CMemoryDecoderStream::Rewind() && m_valid; }

private:
    bool m_valid;
};
