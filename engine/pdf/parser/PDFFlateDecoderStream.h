// CPDFFlateDecoderStream, the filter stream of the FlateDecode filter, with a
// row predictor behind the decoder when Predictor is not 1. The decoder
// itself always runs without a predictor; it is given Columns, Colors and
// BitsPerComponent and refuses depths other than 1, 2, 4, 8 and 16, which
// leaves the stream empty.
#pragma once

#include "pdf/parser/PDFFilterStream.h"

#include "filter/Header/FlateDe.h"

class CPDFFlateDecoderStream : public CPDFFilterStream {
public:
    CPDFFlateDecoderStream(ICommonStream* source, int32_t predictor, int32_t columns, int32_t colors,
                           int32_t bitsPerComponent)
        : CPDFFilterStream(source, kCommonStreamFlate, kFilterFlateDecode),
          m_params{flate::kPredictorNone, -1, columns, colors, bitsPerComponent}
    {
        if (predictor != 1)
            SetPredictor(predictor, columns, colors, bitsPerComponent);
    }

protected:
    const void* GetParams() override { return &m_params; }

private:
    FlateParams m_params;
};
