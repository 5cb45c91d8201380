// CPDFCCITTFaxDecoderStream, the filter stream of the CCITTFaxDecode filter
// (Group 3 and Group 4 fax data) with its parameter record.
#pragma once

#include "pdf/parser/PDFFilterStream.h"

#include "filter/Header/Fax.h"

class CPDFCCITTFaxDecoderStream : public CPDFFilterStream {
public:
    CPDFCCITTFaxDecoderStream(ICommonStream* source, const FaxParams& params)
        : CPDFFilterStream(source, kCommonStreamCCITTFax, kFilterFaxDecode), m_params(params)
    {
    }

protected:
    const void* GetParams() override { return &m_params; }

private:
    FaxParams m_params;
};
