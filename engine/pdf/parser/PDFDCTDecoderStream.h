// CPDFDCTDecoderStream, the filter stream of the DCTDecode filter (JPEG). In
// byte mode its decoder asks the source for one byte per read, which inline
// images need so that no byte after the image data is consumed.
#pragma once

#include "pdf/parser/PDFFilterStream.h"

#include "filter/Header/Filter.h"

class CPDFDCTDecoderStream : public CPDFFilterStream {
public:
    CPDFDCTDecoderStream(ICommonStream* source, bool byteMode)
        : CPDFFilterStream(source, kCommonStreamDCT, byteMode ? kFilterDCTByteReads : kFilterDCT),
          m_byteMode(byteMode)
    {
    }

    // The small-chunk path starts the decoder like Reset.
    int32_t ResetSmall() override { return Reset(); }
    bool IsByteMode() const { return m_byteMode; }

protected:
    const void* GetParams() override { return m_params; }

private:
    bool m_byteMode;
    int32_t m_params[4] = {};
};
