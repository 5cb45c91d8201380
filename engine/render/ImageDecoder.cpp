// The decoder registry and the sampling arithmetic.
#include "render/ImageDecoder.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>

#include "foundation/EosDiagnostic.h"
#include "render/DecoderStream.h"
#include "render/RenderBitmap.h"

ImageSampling ImageSampling::Of(int x, int y) {
    ImageSampling s;
    s.x = std::clamp(x, 1, kMaxFactor);
    s.y = std::clamp(y, 1, kMaxFactor);
    s.overall = std::max(s.x, s.y);
    return s;
}

// The fields are public and may hold 0, hence the guard on the divisor. Width 10 with x 4 gives 2
// columns; width 3 gives 0, raised to 1.
int32_t ImageSampling::OutWidth(int32_t width) const { return std::max(1, width / std::max(1, x)); }
int32_t ImageSampling::OutHeight(int32_t height) const { return std::max(1, height / std::max(1, y)); }

// With x 4 and width 10, output columns 0 and 1 take source columns 2 and 6. In an image 2 wide,
// column 2 would lie outside, so the last column, 1, is used.
int32_t ImageSampling::SourceX(int32_t outX, int32_t width) const {
    return std::min(outX * std::max(1, x) + std::max(1, x) / 2, width - 1);
}

bool ImageSampling::SampledRow(int32_t sourceY, int32_t height, int32_t* outY) const {
    int32_t fy = std::max(1, y);
    int32_t rows = OutHeight(height);
    // An image smaller than a block still gives its one row.
    int32_t offset = std::min(fy / 2, height - 1);
    if (sourceY < offset || (sourceY - offset) % fy != 0) return false;
    int32_t out = (sourceY - offset) / fy;
    // The incomplete block at the bottom can still contain a centre: with height 11 and factor 4,
    // rows 2, 6 and 10 match, but only two rows come out, so row 10 is refused.
    if (out >= rows) return false;
    if (outY) *outY = out;
    return true;
}

namespace {

ImageDecoderNode g_bmp{BmpImageDecoderFactory, nullptr};
ImageDecoderNode g_jpeg{JpegImageDecoderFactory, nullptr};
ImageDecoderNode g_png{PngImageDecoderFactory, nullptr};
ImageDecoderNode g_gif{GifImageDecoderFactory, nullptr};
ImageDecoderNode g_tiff{SkTIFFImageDecoderFactory, nullptr};

std::mutex g_registryMutex;
// Read and changed only while g_registryMutex is held.
ImageDecoderNode* g_head = nullptr;

// The built-in decoders, then TIFF put at the head as its start-up
// registration does.
void RegisterBuiltIns() {
    static std::once_flag once;
    std::call_once(once, [] {
        std::lock_guard<std::mutex> hold(g_registryMutex);
        g_gif.next = g_head;
        g_png.next = &g_gif;
        g_jpeg.next = &g_png;
        g_bmp.next = &g_jpeg;
        g_head = &g_bmp;
        g_tiff.next = g_head;
        g_head = &g_tiff;
    });
}

}  // namespace

void RegisterImageDecoderAtHead(ImageDecoderNode* node) {
    if (!node) return;
    // The built-ins must be linked first, or they would later go in front of this node and be
    // tried before it. The call also has to precede the lock, since it takes the same
    // non-recursive mutex.
    RegisterBuiltIns();
    std::lock_guard<std::mutex> hold(g_registryMutex);
    node->next = g_head;
    g_head = node;
}

CImageDecoder* FindImageDecoder(CDecoderStream& stream) {
    RegisterBuiltIns();
    ImageDecoderNode* node;
    {
        // Only the head needs the lock. Registration writes just the new node and the head, so the
        // chain from this snapshot stays as it is; a node added during the walk is not seen.
        std::lock_guard<std::mutex> hold(g_registryMutex);
        node = g_head;
    }
    for (; node; node = node->next) {
        if (!stream.Rewind()) return nullptr;
        CImageDecoder* decoder = node->factory(stream);
        // The factory has consumed some bytes, and both the next factory and the accepted decoder
        // expect the stream at its start. If it cannot go back, the new decoder is deleted here
        // because no caller will receive it.
        if (!stream.Rewind()) {
            delete decoder;
            return nullptr;
        }
        if (decoder) return decoder;
    }
    return nullptr;
}

bool CImageDecoder::Decode(CDecoderStream& stream, CRenderBitmap& bitmap, ImageDecodeMode mode,
                           const ImageSampling& sampling) {
    if (onDecode(stream, bitmap, mode, sampling)) return true;
    bitmap.Reset();
    return false;
}

bool DecodeImageStream(CDecoderStream& stream, CRenderBitmap& bitmap, ImageDecodeMode mode,
                       const ImageSampling& sampling) {
    // FindImageDecoder hands over ownership, so the decoder is deleted on every way out.
    std::unique_ptr<CImageDecoder> decoder(FindImageDecoder(stream));
    return decoder && decoder->Decode(stream, bitmap, mode, sampling);
}

void ReportImageDecoderMessage(const char* decoder, const char* message) {
    std::string text = std::string(decoder ? decoder : "") + ": " + (message ? message : "");
    EosReportDiagnostic(kEosDiagWarning, "render", text.c_str());
}
