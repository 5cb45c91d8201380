// The JPXDecode decoder: a JPEG 2000 codestream or JP2 file decoded whole
// when the decoder is initialised, delivered as 8-bit samples, pixel
// interleaved, in the geometry of the first component.
#pragma once

#include "Filter.h"

#include <cstddef>

class CJpxDe : public CDecoder {
public:
    // The source is read whole by Init, this many bytes per read.
    static constexpr uint32_t kReadSize = 65536;
    // A source longer than this fails Init: a read callback that never
    // reports the end must not exhaust memory.
    static constexpr size_t kMaxSourceSize = size_t{128} << 20;
    // The most samples (over all components) an image may announce; a larger
    // one is not decoded, as the codec holds every sample in memory.
    static constexpr uint64_t kMaxSamples = uint64_t{64} << 20;
    // The most tiles times components an image may announce; the codec sets
    // up every tile when it reads the header, and its work per tile does not
    // shrink with the tile: 65,535 tiny tiles would cost seconds.
    static constexpr uint64_t kMaxTileComponents = uint64_t{1} << 15;

    CJpxDe();
    ~CJpxDe() override;

    CJpxDe(const CJpxDe&) = delete;
    CJpxDe& operator=(const CJpxDe&) = delete;

    // Reads the whole source and decodes it: a first byte of 0 selects the
    // JP2 file format, any other a raw codestream. 1 when an image was made,
    // or when the data's second byte is FF (nothing is decoded then); 0 for
    // a null argument, a source that cannot be held, or no image.
    int Init(void* opaque, FilterReadProc read) override;
    // The parameters are ignored: 0.
    int SetParams(const void* params) override;
    // Delivers the image's samples; 0 once the last sample has been
    // delivered, or at once without an image; 1 while samples remain.
    int Decode(uint8_t* destination, uint32_t* length) override;

    // The next source byte through the read buffer, refilled with one read of
    // kReadSize bytes when used up; -1 when the refill delivers nothing.
    virtual int GetSourceByte();
    // That byte without taking it; when the refill delivers nothing, the low
    // byte of the read callback's result.
    virtual int PeekSourceByte();

    struct Impl;  // the codec's image and the decoder's state, in the source

private:
    Impl* m_impl;
};
