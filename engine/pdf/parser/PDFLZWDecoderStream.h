// CPDFLZWDecoderStream, the filter stream of the LZWDecode filter, with a
// row predictor behind the decoder when Predictor is not 1. The decoder runs
// with the filter library's own settings (EarlyChange 1).
#pragma once

#include "pdf/parser/PDFFilterStream.h"

#include "filter/Header/Filter.h"

class CPDFLZWDecoderStream : public CPDFFilterStream {
public:
    CPDFLZWDecoderStream(ICommonStream* source, int32_t predictor, int32_t columns, int32_t colors,
                         int32_t bitsPerComponent)
        : CPDFFilterStream(source, kCommonStreamLZW, kFilterLZWDecode)
    {
        if (predictor != 1)
            SetPredictor(predictor, columns, colors, bitsPerComponent);
    }
};
