// CPDFRunLengthDecoderStream, the filter stream of the RunLengthDecode filter.
#pragma once

#include "pdf/parser/PDFFilterStream.h"

#include "filter/Header/Filter.h"

class CPDFRunLengthDecoderStream : public CPDFFilterStream {
public:
    explicit CPDFRunLengthDecoderStream(ICommonStream* source) : CPDFFilterStream(source, kCommonStreamRunLength, kFilterRunDecode) {}
};
