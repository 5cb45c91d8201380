// The JBIG2Decode decoder: an embedded JBIG2 stream (no file header), with
// the optional global segments of the stream's JBIG2Globals, decoded to the
// first page's bitmap, one bit per pixel, rows padded to whole bytes, black
// as 0 bits.
#pragma once

#include "Filter.h"

#include <cstddef>

// The parameter record of JBig2De::SetParams: the length of the global
// segments in the machine's byte order, followed directly by that many bytes
// (the decoded contents of the JBIG2Globals stream). A null record means the
// stream has no global segments.
struct JBig2GlobalsParam {
    uint32_t dwLength;
    // dwLength bytes follow.
};

class JBig2De : public CDecoder {
public:
    // The source is read whole at set-up, this many bytes per read.
    static constexpr uint32_t kReadSize = 65536;
    // A source longer than this fails the set-up: a read callback that never
    // reports the end must not exhaust memory.
    static constexpr size_t kMaxSourceSize = size_t{64} << 20;
    // The most memory the codec may hold at once (page bitmap, regions,
    // symbols and its copy of the data); beyond it the codec's allocations
    // fail, which it reports as a damaged stream.
    static constexpr size_t kMaxCodecMemory = size_t{64} << 20;
    // The codec's time goes into the bitmaps it decodes, and a short stream
    // can make it decode without end: the bytes it allocates for regions,
    // symbols and refined instances (refinement counted three times, the
    // bitmap of a text region refining its instances once, the page bitmap
    // not at all) are bounded per stream. A page with a region of 600 dpi A3
    // size fits, and so does a text region of that size refining its
    // symbols.
    static constexpr uint64_t kMaxCodecWork = uint64_t{16} << 20;

    JBig2De();
    ~JBig2De() override;

    JBig2De(const JBig2De&) = delete;
    JBig2De& operator=(const JBig2De&) = delete;

    // 1, or 0 when either argument is null.
    int Init(void* opaque, FilterReadProc read) override;
    // Reads the whole source and decodes it, with the global segments of
    // params (a JBig2GlobalsParam block) when not null. 0, or -1 when the
    // source cannot be held or the codec cannot start.
    int SetParams(const void* params) override;
    // Copies the page bitmap's bytes in order, inverted. 0 once the last byte
    // has been delivered (at once when no page was produced), 1 otherwise.
    int Decode(uint8_t* destination, uint32_t* length) override;

    struct Impl;  // the codec's contexts and the decoder's state, in the source

private:
    Impl* m_impl;
};
