// CPDFJBIG2Stream, the filter stream of the JBIG2Decode filter. The global
// segments of the stream's JBIG2Globals stream are decoded at each start
// and handed to the decoder with the stream's own data.
#pragma once

#include "pdf/parser/PDFFilterStream.h"

#include <vector>

class CPDFJBIG2Stream : public CPDFFilterStream {
public:
    // The most global-segment bytes read, as much as the decoder holds of a
    // source.
    static constexpr int32_t kMaxGlobalsSize = 64 << 20;

    // globals: the JBIG2Globals stream object, or any other handle for none.
    CPDFJBIG2Stream(ICommonStream* source, const CDPKObjectHandle& globals);

    int32_t GetStreamFlag() override { return 1; }

protected:
    // Reads the decoded globals into the parameter record.
    bool PrepareParams() override;
    const void* GetParams() override { return m_record.empty() ? nullptr : m_record.data(); }

private:
    CDPKObjectHandle m_globals;
    // A 32-bit byte count in the machine's order, then the bytes.
    std::vector<uint8_t> m_record;
};
