// CPDFASCII85DecoderStream, the filter stream of the ASCII85Decode filter.
#pragma once

#include "pdf/parser/PDFFilterStream.h"

#include "filter/Header/Filter.h"

class CPDFASCII85DecoderStream : public CPDFFilterStream {
public:
    explicit CPDFASCII85DecoderStream(ICommonStream* source) : CPDFFilterStream(source, kCommonStreamASCII, kFilterA85Decode) {}
};
