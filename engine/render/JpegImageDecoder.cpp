// The JPEG decoder over libjpeg(-turbo), reading a decoder stream.
//
// The codec reports fatal errors through a callback that must not return; it
// leaves by longjmp to the jump point in RunProtected. The frames the jump
// crosses (the codec's, ErrorExit and the workers below) hold only trivially
// destructible locals; results travel through the JpegJob record.
//
// Sampling: libjpeg scales both axes by one factor (1/2, 1/4 or 1/8) during
// the inverse DCT, which is much cheaper than decoding whole; the largest
// power of two that divides both axis factors (at most 8) goes to it, and
// the rest of each axis factor is taken by hand from the decoded rows: each
// output pixel is the average of its block of decoded pixels, so that an
// engraving's fine lines become an even tone instead of moiré.
//
// A stream that ends early ends with an inserted end marker, as libjpeg's own
// sources do: the image keeps what was decoded and the rest stays grey.
// CMYK images are turned to RGB, inverted first when an Adobe marker says
// the data is stored inverted (as Adobe's writers do).
#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>

#include <jpeglib.h>

#include "render/DecoderStream.h"
#include "render/ImageDecoder.h"
#include "render/RenderBitmap.h"

namespace {

// The most memory libjpeg may take for one image (progressive images keep
// every coefficient); beyond it the image fails instead of allocating.
constexpr long kMaxCodecMemory = 512L * 1024 * 1024;
constexpr size_t kSourceBufferSize = 16 * 1024;

struct JpegJob {
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    jmp_buf jump;
    jpeg_source_mgr source;
    CDecoderStream* stream;
    uint8_t buffer[kSourceBufferSize];
    bool created;

    CRenderBitmap* bitmap;
    ImageDecodeMode mode;
    ImageSampling sampling;
    ImageSampling rest;  // the part of the sampling taken by hand
    int32_t rowsDone;    // output rows written
};

JpegJob* Owner(j_common_ptr cinfo) { return static_cast<JpegJob*>(cinfo->client_data); }

[[noreturn]] void ErrorExit(j_common_ptr cinfo) {
    char message[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, message);
    ReportImageDecoderMessage("jpeg", message);
    longjmp(Owner(cinfo)->jump, 1);
}

// Warnings (corrupt data, an early end) are not reported one by one: a
// damaged image would report thousands of them.
void EmitMessage(j_common_ptr, int) {}

void InitSource(j_decompress_ptr) {}
void TermSource(j_decompress_ptr) {}

boolean FillInputBuffer(j_decompress_ptr cinfo) {
    JpegJob* job = Owner(reinterpret_cast<j_common_ptr>(cinfo));
    size_t got = job->stream->Read(job->buffer, kSourceBufferSize);
    if (got == 0) {
        // The data ended: an end-of-image marker finishes the image.
        job->buffer[0] = 0xFF;
        job->buffer[1] = JPEG_EOI;
        got = 2;
    }
    job->source.next_input_byte = job->buffer;
    job->source.bytes_in_buffer = got;
    return TRUE;
}

void SkipInputData(j_decompress_ptr cinfo, long n) {
    if (n <= 0) return;
    JpegJob* job = Owner(reinterpret_cast<j_common_ptr>(cinfo));
    jpeg_source_mgr& s = job->source;
    size_t left = static_cast<size_t>(n);
    if (left <= s.bytes_in_buffer) {
        s.next_input_byte += left;
        s.bytes_in_buffer -= left;
        return;
    }
    left -= s.bytes_in_buffer;
    s.bytes_in_buffer = 0;
    job->stream->Skip(left);
}

int Gcd2Power(int a, int b) {
    int p = 1;
    while (p < 8 && a % (p * 2) == 0 && b % (p * 2) == 0) p *= 2;
    return p;
}

uint8_t Mul255(int a, int b) { return static_cast<uint8_t>((a * b + 127) / 255); }

int DoDecode(JpegJob* job) {
    jpeg_decompress_struct& c = job->cinfo;
    job->created = true;
    jpeg_create_decompress(&c);
    c.mem->max_memory_to_use = kMaxCodecMemory;
    job->source.init_source = InitSource;
    job->source.fill_input_buffer = FillInputBuffer;
    job->source.skip_input_data = SkipInputData;
    job->source.resync_to_restart = jpeg_resync_to_restart;
    job->source.term_source = TermSource;
    job->source.next_input_byte = job->buffer;
    job->source.bytes_in_buffer = 0;
    c.src = &job->source;
    if (jpeg_read_header(&c, TRUE) != JPEG_HEADER_OK) return 0;

    const ImageSampling& s = job->sampling;
    int dct = Gcd2Power(s.x, s.y);
    c.scale_num = 8 / dct;
    c.scale_denom = 8;
    job->rest = ImageSampling::Of(s.x / dct, s.y / dct);
    bool cmyk = c.jpeg_color_space == JCS_CMYK || c.jpeg_color_space == JCS_YCCK;
    bool grey = c.jpeg_color_space == JCS_GRAYSCALE;
    c.out_color_space = cmyk ? JCS_CMYK : grey ? JCS_GRAYSCALE : JCS_EXT_BGRA;
    jpeg_calc_output_dimensions(&c);
    int32_t outW = job->rest.OutWidth(static_cast<int32_t>(c.output_width));
    int32_t outH = job->rest.OutHeight(static_cast<int32_t>(c.output_height));
    if (c.output_width > uint32_t(CRenderBitmap::kMaxSide) * 8 || c.output_height > uint32_t(CRenderBitmap::kMaxSide) * 8)
        return 0;
    // The bounds alone are the full size, which the caller may then ask to
    // be decoded at a reduced scale: only pixels decoded are capped.
    const bool sized = job->mode == kDecodeBounds ? job->bitmap->ConfigureTarget(CRenderBitmap::kARGB32, outW, outH)
                                                  : job->bitmap->Configure(CRenderBitmap::kARGB32, outW, outH);
    if (!sized) return 0;
    job->bitmap->SetOpaque(true);
    if (job->mode == kDecodeBounds) return 1;
    if (!job->bitmap->AllocPixels()) return 0;

    if (!jpeg_start_decompress(&c)) return 0;
    int comps = c.output_components;
    JSAMPARRAY row = (*c.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&c), JPOOL_IMAGE,
                                            c.output_width * comps, 1);
    bool inverted = cmyk && c.saw_Adobe_marker;
    int32_t srcW = static_cast<int32_t>(c.output_width), srcH = static_cast<int32_t>(c.output_height);
    auto toRGB = [&](const JSAMPLE* p) -> uint32_t {
        if (grey) return uint32_t(p[0]) * 0x010101u;
        if (cmyk) {
            int k = inverted ? p[3] : 255 - p[3];
            auto channel = [&](int v) { return Mul255(inverted ? v : 255 - v, k); };
            return uint32_t(channel(p[0])) << 16 | uint32_t(channel(p[1])) << 8 | channel(p[2]);
        }
        return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    };
    const int32_t fx = job->rest.x, fy = job->rest.y;
    if (fx == 1 && fy == 1) {
        // Colour rows go straight into the bitmap: the codec writes blue,
        // green, red and an opaque fourth byte.
        const bool direct = !grey && !cmyk;
        while (c.output_scanline < c.output_height) {
            const int32_t y = static_cast<int32_t>(c.output_scanline);
            if (direct) {
                JSAMPROW target = reinterpret_cast<JSAMPROW>(job->bitmap->Row32(y));
                if (jpeg_read_scanlines(&c, &target, 1) != 1) break;
            } else {
                if (jpeg_read_scanlines(&c, row, 1) != 1) break;
                uint32_t* dst = job->bitmap->Row32(y);
                for (int32_t x = 0; x < outW; ++x) dst[x] = 0xFF000000u | toRGB(row[0] + size_t(x) * comps);
            }
            job->rowsDone = y + 1;
        }
    } else {
        // Block j of an axis covers the decoded pixels j * f to j * f + f - 1
        // (those of the image, for one smaller than a block); pixels past the
        // last whole block are left out. The sums of the block row being
        // read, three channels an output column, live in libjpeg's pool.
        const size_t sumCount = size_t(outW) * 3;
        auto* sums = static_cast<uint32_t*>(
            (*c.mem->alloc_large)(reinterpret_cast<j_common_ptr>(&c), JPOOL_IMAGE, sumCount * sizeof(uint32_t)));
        std::memset(sums, 0, sumCount * sizeof(uint32_t));
        while (c.output_scanline < c.output_height) {
            const int32_t y = static_cast<int32_t>(c.output_scanline);
            if (jpeg_read_scanlines(&c, row, 1) != 1) break;
            const int32_t outY = y / fy;
            if (outY >= outH) continue;
            const JSAMPLE* src = row[0];
            for (int32_t ox = 0; ox < outW; ++ox) {
                const int32_t end = std::min(ox * fx + fx, srcW);
                uint32_t* sum = sums + size_t(ox) * 3;
                for (int32_t x = ox * fx; x < end; ++x) {
                    const uint32_t rgb = toRGB(src + size_t(x) * comps);
                    sum[0] += rgb >> 16 & 0xFF;
                    sum[1] += rgb >> 8 & 0xFF;
                    sum[2] += rgb & 0xFF;
                }
            }
            if (y % fy != fy - 1 && y != srcH - 1) continue;
            const uint32_t rows = uint32_t(std::min(fy, srcH - outY * fy));
            uint32_t* dst = job->bitmap->Row32(outY);
            for (int32_t ox = 0; ox < outW; ++ox) {
                const uint32_t n = rows * uint32_t(std::min(fx, srcW - ox * fx));
                uint32_t* sum = sums + size_t(ox) * 3;
                auto mean = [n](uint32_t total) { return (total + n / 2) / n; };
                dst[ox] = 0xFF000000u | mean(sum[0]) << 16 | mean(sum[1]) << 8 | mean(sum[2]);
                sum[0] = sum[1] = sum[2] = 0;
            }
            job->rowsDone = outY + 1;
        }
    }
    // Rows the data never reached stay white rather than undefined.
    for (int32_t y = job->rowsDone; y < outH; ++y) std::memset(job->bitmap->Row32(y), 0xFF, job->bitmap->RowBytes());
    jpeg_abort_decompress(&c);
    return 1;
}

int RunProtected(JpegJob* job) {
    if (setjmp(job->jump) != 0) return 0;
    return DoDecode(job);
}

class JpegImageDecoder : public CImageDecoder {
public:
    ImageFormat GetFormat() const override { return kImageFormatJPEG; }
    bool onDecode(CDecoderStream& stream, CRenderBitmap& bitmap, ImageDecodeMode mode,
                  const ImageSampling& sampling) override {
        JpegJob* job = new (std::nothrow) JpegJob();
        if (!job) return false;
        job->stream = &stream;
        job->bitmap = &bitmap;
        job->mode = mode;
        job->sampling = sampling;
        job->cinfo.err = jpeg_std_error(&job->err);
        job->err.error_exit = ErrorExit;
        job->err.emit_message = EmitMessage;
        job->cinfo.client_data = job;
        bool ok = RunProtected(job) == 1;
        if (job->created) jpeg_destroy_decompress(&job->cinfo);
        delete job;
        return ok;
    }
};

}  // namespace

CImageDecoder* JpegImageDecoderFactory(CDecoderStream& stream) {
    uint8_t magic[3];
    if (!stream.ReadFully(magic, 3) || magic[0] != 0xFF || magic[1] != 0xD8 || magic[2] != 0xFF) return nullptr;
    return new (std::nothrow) JpegImageDecoder();
}
