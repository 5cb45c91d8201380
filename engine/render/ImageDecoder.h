// The image decoders and their registry. A decoder reads a decoder stream
// into a bitmap, either only its bounds (format and size, no pixels) or its
// pixels, sampled down by whole factors per axis. The registry holds one
// factory per format; each sniffs the stream's first bytes and answers a
// decoder or null. TIFF is tried first, then BMP, JPEG, PNG and GIF.
#pragma once

#include <cstdint>

class CDecoderStream;
class CRenderBitmap;

enum ImageDecodeMode : int {
    kDecodeBounds = 0,  // format and size only, no pixels
    kDecodePixels = 1,
};

enum ImageFormat : int {
    kImageFormatUnknown = 0,
    kImageFormatBMP = 1,
    kImageFormatGIF = 2,
    kImageFormatJPEG = 4,
    kImageFormatPNG = 5,
    kImageFormatTIFF = 6,
};

// Down-sampling by whole factors, each 1 to 16: the image comes out
// trunc(width / x) by trunc(height / y) pixels (at least 1), each output
// pixel the source pixel nearest the centre of its block. overall is the
// larger factor.
struct ImageSampling {
    static constexpr int kMaxFactor = 16;
    int overall = 1;
    int x = 1;
    int y = 1;

    static ImageSampling Of(int x, int y);
    int32_t OutWidth(int32_t width) const;
    int32_t OutHeight(int32_t height) const;
    // The source column of an output column, and whether a source row is
    // sampled (and to which output row).
    int32_t SourceX(int32_t outX, int32_t width) const;
    bool SampledRow(int32_t sourceY, int32_t height, int32_t* outY) const;
};

class CImageDecoder {
public:
    virtual ~CImageDecoder() = default;
    virtual ImageFormat GetFormat() const = 0;
    // Reads the stream (from its start) into the bitmap; false for an image
    // that cannot be read, leaving the bitmap empty.
    bool Decode(CDecoderStream& stream, CRenderBitmap& bitmap, ImageDecodeMode mode, const ImageSampling& sampling);

protected:
    // The format's own decoding. A decoder never reads past the stream's end
    // and checks the size against the image pixel cap (RenderLimits.h)
    // before allocating; what it leaves in the bitmap after answering false
    // is dropped.
    virtual bool onDecode(CDecoderStream& stream, CRenderBitmap& bitmap, ImageDecodeMode mode,
                          const ImageSampling& sampling) = 0;
};

// A factory reads the first bytes of the stream and answers a new decoder
// for its format, or null. The registry rewinds the stream after each.
using ImageDecoderFactory = CImageDecoder* (*)(CDecoderStream& stream);

struct ImageDecoderNode {
    ImageDecoderFactory factory;
    ImageDecoderNode* next;
};

// Puts a node at the head of the registry, so that its format is tried
// before those registered earlier. The node must live as long as the
// process.
void RegisterImageDecoderAtHead(ImageDecoderNode* node);

// The first decoder whose factory accepts the stream, or null.
CImageDecoder* FindImageDecoder(CDecoderStream& stream);

// Finds the decoder for the stream and decodes it; false when no decoder
// accepts it or decoding fails.
bool DecodeImageStream(CDecoderStream& stream, CRenderBitmap& bitmap, ImageDecodeMode mode,
                       const ImageSampling& sampling);

// The built-in factories.
CImageDecoder* BmpImageDecoderFactory(CDecoderStream& stream);
CImageDecoder* JpegImageDecoderFactory(CDecoderStream& stream);
CImageDecoder* PngImageDecoderFactory(CDecoderStream& stream);
CImageDecoder* GifImageDecoderFactory(CDecoderStream& stream);
CImageDecoder* SkTIFFImageDecoderFactory(CDecoderStream& stream);

// Passes a decoder's message to the engine's diagnostic hook.
void ReportImageDecoderMessage(const char* decoder, const char* message);
