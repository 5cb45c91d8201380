// The DCTDecode decoder: baseline and progressive JPEG streams decoded row by
// row into interleaved samples in the colour space the codec chooses for the
// stream (1 component for grey, 3 for colour, 4 for CMYK).
#pragma once

#include "Filter.h"

class CDctFilter : public CDecoder {
public:
    // Bytes asked of the read callback per read: 4,096 for type code 1, 1 for
    // type code 101.
    static constexpr uint32_t kSourceBufferSize = 4096;

    explicit CDctFilter(uint32_t bytesPerRead = kSourceBufferSize);
    ~CDctFilter() override;

    CDctFilter(const CDctFilter&) = delete;
    CDctFilter& operator=(const CDctFilter&) = delete;

    // 1, or 0 when either argument is null.
    int Init(void* opaque, FilterReadProc read) override;
    // Reads the header and starts decompression; the row length in bytes
    // (output width x output components), or -1.
    int SetParams(const void* params) override;
    // Delivers whole rows straight into the destination when they fit,
    // otherwise the rest of one row; the bytes delivered, 0 once every row
    // has been delivered (or the source ended early), -1 after a codec error.
    int Decode(uint8_t* destination, uint32_t* length) override;

    struct Impl;  // the codec's records and the decoder's state, in the source

private:
    Impl* m_impl;
};
