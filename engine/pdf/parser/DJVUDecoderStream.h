// CDJVUDecoderStream, the filter stream of the DjVuDecode filter. The filter
// library has no decoder of its type, so the stream never starts and
// delivers no data.
#pragma once

#include "pdf/parser/PDFFilterStream.h"

class CDJVUDecoderStream : public CPDFFilterStream {
public:
    // The decoder type the stream asks the filter library for.
    static constexpr int32_t kDecoderType = 19;

    CDJVUDecoderStream(ICommonStream* source, int32_t components, int32_t bitsPerComponent, int32_t length)
        : CPDFFilterStream(source, kCommonStreamDJVU, kDecoderType),
          m_params{components, bitsPerComponent, length}
    {
    }

protected:
    const void* GetParams() override { return m_params; }

private:
    int32_t m_params[3];
};
