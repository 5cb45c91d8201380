// TIFF decoding over libtiff.
#include "render/SkTIFFImageDecoder.h"

#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <new>
#include <vector>

#include "render/DecoderStream.h"
#include "render/RenderBitmap.h"

namespace {

// The largest single allocation libtiff may make for one image's strips or
// tiles.
constexpr tmsize_t kMaxSingleAlloc = 256 * 1024 * 1024;

// The stream with the position libtiff's seeks need.
struct Source {
    CDecoderStream* stream;
    uint64_t position;
};

tmsize_t ReadProc(thandle_t h, void* buffer, tmsize_t size) {
    auto* s = static_cast<Source*>(h);
    if (size <= 0) return 0;
    size_t got = s->stream->Read(buffer, static_cast<size_t>(size));
    s->position += got;
    return static_cast<tmsize_t>(got);
}

tmsize_t WriteProc(thandle_t, void*, tmsize_t) { return 0; }

toff_t SeekProc(thandle_t h, toff_t offset, int whence) {
    auto* s = static_cast<Source*>(h);
    uint64_t target;
    switch (whence) {
    case SEEK_SET: target = offset; break;
    case SEEK_CUR: target = s->position + static_cast<int64_t>(offset); break;
    case SEEK_END: target = s->stream->GetLength() + static_cast<int64_t>(offset); break;
    default: return s->position;
    }
    // Forward seeks skip; backward ones rewind first. The answer is the
    // position reached, which is short of the target past the end.
    if (target < s->position) {
        if (!s->stream->Rewind()) return static_cast<toff_t>(-1);
        s->position = 0;
    }
    s->position += s->stream->Skip(static_cast<size_t>(target - s->position));
    return s->position;
}

int CloseProc(thandle_t) { return 0; }
toff_t SizeProc(thandle_t h) { return static_cast<Source*>(h)->stream->GetLength(); }
int MapProc(thandle_t, void**, toff_t*) { return 0; }
void UnmapProc(thandle_t, void*, toff_t) {}

// libtiff hands over a printf format and its arguments; the attribute lets
// the compiler check the call below as a forwarding of both.
__attribute__((format(printf, 4, 0)))
int ErrorHandler(TIFF*, void*, const char* module, const char* fmt, va_list ap) {
    char message[512];
    std::vsnprintf(message, sizeof(message), fmt, ap);
    ReportImageDecoderMessage(module ? module : "tiff", message);
    return 1;
}

int WarningHandler(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// The RGBA reader's state with what the grey put routine needs; the reader
// comes first, so that the routine can find the rest from it.
struct GreyReader {
    TIFFRGBAImage img;
    tileContigRoutine original;
    uint8_t* grey;     // the Index8 pixels
    uint32_t* base;    // the raster address handed to libtiff, never read
    uint64_t pixels;   // width x height of the raster
    std::vector<uint32_t> scratch;
};

// Lets libtiff's own routine convert a piece into RGBA words, then keeps the
// red sample of each as the grey index.
void PutGrey(TIFFRGBAImage* img, uint32_t* cp, uint32_t x, uint32_t y, uint32_t w, uint32_t h,
             int32_t fromskew, int32_t toskew, unsigned char* pp) {
    auto* r = reinterpret_cast<GreyReader*>(img);
    size_t need = size_t(w) * h;
    if (r->scratch.size() < need) r->scratch.resize(need + need / 4 + 5);
    (*r->original)(img, r->scratch.data(), x, y, w, h, fromskew, 0, pp);
    int64_t at = static_cast<int64_t>((reinterpret_cast<uintptr_t>(cp) - reinterpret_cast<uintptr_t>(r->base)) /
                                      sizeof(uint32_t));
    for (uint32_t row = 0; row < h; ++row) {
        int64_t start = at + int64_t(row) * (int64_t(w) + toskew);
        if (start < 0 || uint64_t(start) + w > r->pixels) continue;
        const uint32_t* src = r->scratch.data() + size_t(row) * w;
        uint8_t* dst = r->grey + start;
        for (uint32_t i = 0; i < w; ++i) dst[i] = static_cast<uint8_t>(src[i]);
    }
}

bool ReadImage(TIFF* tif, CRenderBitmap& bitmap, ImageDecodeMode mode) {
    if (!TIFFSetDirectory(tif, 0)) return false;
    uint32_t width = 0, height = 0;
    if (!TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width) || !TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height))
        return false;
    if (width > uint32_t(CRenderBitmap::kMaxSide) || height > uint32_t(CRenderBitmap::kMaxSide)) return false;
    int32_t w = static_cast<int32_t>(width), h = static_cast<int32_t>(height);
    if (mode == kDecodeBounds) return bitmap.Configure(CRenderBitmap::kARGB32, w, h);

    char emsg[1024] = "";
    auto reader = std::make_unique<GreyReader>();
    if (!TIFFRGBAImageOK(tif, emsg) || !TIFFRGBAImageBegin(&reader->img, tif, 0, emsg)) {
        TIFFErrorExtR(tif, "SkTIFFImageDecoder", "%s", emsg);
        return false;
    }
    reader->img.req_orientation = ORIENTATION_TOPLEFT;
    uint16_t photometric = reader->img.photometric, bits = reader->img.bitspersample;
    bool grey = int64_t(w) * h > SkTIFFImageDecoder::kMaxPixelsFor32Bit && photometric <= PHOTOMETRIC_MINISBLACK &&
                reader->img.isContig && bits <= 8;
    bool ok = bitmap.Configure(grey ? CRenderBitmap::kIndex8 : CRenderBitmap::kARGB32, w, h) &&
              bitmap.AllocPixels();
    if (ok && grey) {
        // libtiff turns a row that is stored right to left by swapping 32-bit
        // words of the raster in place, which would write four bytes a pixel
        // into the grey raster of one (past its end). Such rows are asked for
        // as stored, top to bottom as the file has them turned (libtiff does
        // that through the put routine's steps), and reversed here.
        bool reverseRows = false;
        switch (reader->img.orientation) {
        case ORIENTATION_TOPRIGHT:
        case ORIENTATION_RIGHTTOP:
        case ORIENTATION_BOTRIGHT:
        case ORIENTATION_RIGHTBOT:
            reader->img.req_orientation = ORIENTATION_TOPRIGHT;
            reverseRows = true;
            break;
        default: break;
        }
        for (uint32_t i = 0; i < 256; ++i) bitmap.Palette()[i] = 0xFF000000u | i * 0x010101u;
        bitmap.SetOpaque(true);
        reader->original = reader->img.put.contig;
        reader->grey = bitmap.Pixels();
        reader->base = reinterpret_cast<uint32_t*>(bitmap.Pixels());
        reader->pixels = uint64_t(w) * h;
        reader->img.put.contig = PutGrey;
        ok = reader->original && TIFFRGBAImageGet(&reader->img, reader->base, width, height);
        for (int64_t row = 0; ok && reverseRows && row < h; ++row)
            std::reverse(reader->grey + row * w, reader->grey + row * w + w);
    } else if (ok) {
        uint32_t* raster = reinterpret_cast<uint32_t*>(bitmap.Pixels());
        ok = TIFFRGBAImageGet(&reader->img, raster, width, height);
        // libtiff packs red in the low byte; the bitmap wants blue there.
        for (uint64_t i = 0, n = uint64_t(w) * h; ok && i < n; ++i) {
            uint32_t c = raster[i];
            raster[i] = (c & 0xFF00FF00u) | (c & 0xFF) << 16 | ((c >> 16) & 0xFF);
        }
    }
    TIFFRGBAImageEnd(&reader->img);
    return ok;
}

}  // namespace

bool SkTIFFImageDecoder::onDecode(CDecoderStream& stream, CRenderBitmap& bitmap, ImageDecodeMode mode,
                                const ImageSampling&) {
    Source source{&stream, 0};
    if (!stream.Rewind()) return false;
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (!options) return false;
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, kMaxSingleAlloc);
    TIFFOpenOptionsSetErrorHandlerExtR(options, ErrorHandler, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, WarningHandler, nullptr);
    TIFF* tif = TIFFClientOpenExt("r", "r", &source, ReadProc, WriteProc, SeekProc, CloseProc, SizeProc, MapProc,
                                  UnmapProc, options);
    TIFFOpenOptionsFree(options);
    if (!tif) return false;
    bool ok = ReadImage(tif, bitmap, mode);
    TIFFClose(tif);
    return ok;
}

CImageDecoder* SkTIFFImageDecoderFactory(CDecoderStream& stream) {
    uint8_t magic[2];
    if (!stream.ReadFully(magic, 2)) return nullptr;
    if (!((magic[0] == 'I' && magic[1] == 'I') || (magic[0] == 'M' && magic[1] == 'M'))) return nullptr;
    return new (std::nothrow) SkTIFFImageDecoder();
}
