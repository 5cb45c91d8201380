// The PNG decoder over libpng, reading a decoder stream: every colour type
// and depth becomes premultiplied ARGB32. Sizes are checked against the
// bitmap limits before any row is allocated, and libpng's memory for
// ancillary chunks is bounded.
//
// libpng reports fatal errors by longjmp to the jump point in RunProtected;
// the frames the jump crosses hold only trivially destructible locals, and
// the row buffer is owned by the PngJob record.
#include <png.h>

#include <csetjmp>
#include <cstring>
#include <new>

#include "render/DecoderStream.h"
#include "render/ImageDecoder.h"
#include "render/PixelMath.h"
#include "render/RenderBitmap.h"
#include "render/RenderLimits.h"

namespace {

constexpr png_alloc_size_t kMaxChunkBytes = 8 * 1024 * 1024;

struct PngJob {
    CDecoderStream* stream;
    uint8_t* rows = nullptr;  // one row, or the whole image when interlaced
};

void ReadData(png_structp png, png_bytep data, size_t length) {
    auto* job = static_cast<PngJob*>(png_get_io_ptr(png));
    if (job->stream->Read(data, length) != length) png_error(png, "the data ends early");
}

void ErrorFn(png_structp png, png_const_charp message) {
    ReportImageDecoderMessage("png", message);
    png_longjmp(png, 1);
}

void WarningFn(png_structp, png_const_charp) {}

bool Run(png_structp png, png_infop info, PngJob* job, CRenderBitmap& bitmap, ImageDecodeMode mode,
         const ImageSampling& sampling) {
    png_set_read_fn(png, job, ReadData);
    png_set_user_limits(png, CRenderBitmap::kMaxSide, CRenderBitmap::kMaxSide);
    png_set_chunk_malloc_max(png, kMaxChunkBytes);
    png_read_info(png, info);
    png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
    int32_t w = static_cast<int32_t>(width), h = static_cast<int32_t>(height);
    int32_t outW = sampling.OutWidth(w), outH = sampling.OutHeight(h);
    if (!bitmap.Configure(CRenderBitmap::kARGB32, outW, outH)) return false;
    if (mode == kDecodeBounds) return true;

    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_bgr(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != size_t(width) * 4) return false;

    bool interlaced = passes > 1;
    // An interlaced image needs all its rows at once: it counts whole
    // against the cap.
    if (interlaced && int64_t(w) * h > GetImagePixelCap()) return false;
    size_t rowBytes = size_t(width) * 4;
    job->rows = new (std::nothrow) uint8_t[interlaced ? rowBytes * height : rowBytes];
    if (!job->rows || !bitmap.AllocPixels()) return false;
    if (interlaced) {
        for (int pass = 0; pass < passes; ++pass)
            for (png_uint_32 y = 0; y < height; ++y) png_read_row(png, job->rows + rowBytes * y, nullptr);
    }
    for (int32_t y = 0; y < h; ++y) {
        uint8_t* row = interlaced ? job->rows + rowBytes * size_t(y) : job->rows;
        if (!interlaced) png_read_row(png, row, nullptr);
        int32_t outY;
        if (!sampling.SampledRow(y, h, &outY)) continue;
        uint32_t* dst = bitmap.Row32(outY);
        for (int32_t ox = 0; ox < outW; ++ox) {
            uint32_t c;
            std::memcpy(&c, row + size_t(sampling.SourceX(ox, w)) * 4, 4);
            dst[ox] = PixelMath::Premultiply(c);
        }
    }
    return true;
}

// Runs the decoding under the jump point. After a jump nothing of this
// frame or of Run's (which may be inlined into it) is read again: the
// answer is a constant.
int RunProtected(png_structp png, png_infop info, PngJob* job, CRenderBitmap& bitmap, ImageDecodeMode mode,
                 const ImageSampling& sampling) {
    if (setjmp(png_jmpbuf(png)) != 0) return 0;
    return Run(png, info, job, bitmap, mode, sampling) ? 1 : 0;
}

class PngImageDecoder : public CImageDecoder {
public:
    ImageFormat GetFormat() const override { return kImageFormatPNG; }
    bool onDecode(CDecoderStream& stream, CRenderBitmap& bitmap, ImageDecodeMode mode,
                  const ImageSampling& sampling) override {
        png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, ErrorFn, WarningFn);
        if (!png) return false;
        png_infop info = png_create_info_struct(png);
        // The row buffer lives in the job, so that it is freed after a jump too.
        PngJob* job = new (std::nothrow) PngJob{&stream};
        bool ok = false;
        if (job && info) ok = RunProtected(png, info, job, bitmap, mode, sampling) == 1;
        png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        if (job) delete[] job->rows;
        delete job;
        return ok;
    }
};

}  // namespace

CImageDecoder* PngImageDecoderFactory(CDecoderStream& stream) {
    uint8_t magic[8];
    if (!stream.ReadFully(magic, 8) || png_sig_cmp(magic, 0, 8) != 0) return nullptr;
    return new (std::nothrow) PngImageDecoder();
}
