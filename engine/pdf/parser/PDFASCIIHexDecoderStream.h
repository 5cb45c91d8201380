// CPDFASCIIHexDecoderStream, the filter stream of the ASCIIHexDecode filter.
#pragma once

#include "pdf/parser/PDFFilterStream.h"

#include "filter/Header/Filter.h"

class CPDFASCIIHexDecoderStream : public CPDFFilterStream {
public:
    explicit CPDFASCIIHexDecoderStream(ICommonStream* source) : CPDFFilterStream(source, kCommonStreamASCII, kFilterHexDecode) {}
};
