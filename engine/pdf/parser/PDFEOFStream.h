// CPDFEOFStream, the stream that stands for a filter the kit cannot decode
// (an unknown name, a non-name element of a filter array, WaveletDecode): it
// delivers no data, so the rest of the chain over it delivers none either.
#pragma once

#include "pdf/parser/PDFFilterStream.h"

class CPDFEOFStream : public CPDFFilterStream {
public:
    explicit CPDFEOFStream(ICommonStream* source) : CPDFFilterStream(source, kCommonStreamEOF, -1) {}

    int32_t Reset() override { return 0; }
    int32_t ResetSmall() override { return 0; }
    int32_t GetChar() override { return -1; }
    int32_t PeekChar() override { return -1; }
    void SkipChar() override {}
    int32_t FillBuffer() override { return 0; }
};
