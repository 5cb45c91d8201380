// CPDFJPXStream, the filter stream of the JPXDecode filter (JPEG 2000).
#pragma once

#include "pdf/parser/PDFFilterStream.h"

#include "filter/Header/Filter.h"

class CPDFJPXStream : public CPDFFilterStream {
public:
    explicit CPDFJPXStream(ICommonStream* source) : CPDFFilterStream(source, kCommonStreamJPX, kFilterJPXDecode) {}
};
