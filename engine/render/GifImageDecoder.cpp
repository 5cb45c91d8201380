// The GIF decoder over giflib, reading a decoder stream: the first image of
// the file, placed on its logical screen (transparent where the image does
// not reach), with the transparency of its graphic control block, as
// premultiplied ARGB32. Interlaced images are read in their pass order. The
// image is read record by record so that only its own rows are allocated.
#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "render/DecoderStream.h"
#include "render/ImageDecoder.h"
#include "render/PixelMath.h"
#include "render/RenderBitmap.h"

namespace {

// giflib calls this for its input; UserData is the stream given to DGifOpen. A count below the
// requested size tells giflib that the data ended.
int ReadFn(GifFileType* gif, GifByteType* buffer, int size) {
    auto* stream = static_cast<CDecoderStream*>(gif->UserData);
    return size > 0 ? static_cast<int>(stream->Read(buffer, static_cast<size_t>(size))) : 0;
}

// Closes the file on each way out of Read once it is open. The close error is dropped because the
// result is already decided by then.
struct GifCloser {
    void operator()(GifFileType* gif) const {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};

// Returns false so that a caller can report and leave in one statement. GifErrorString gives null
// for a code it does not know, hence the substitute text.
bool Fail(int code) {
    const char* message = GifErrorString(code);
    ReportImageDecoderMessage("gif", message ? message : "unreadable image");
    return false;
}

class GifImageDecoder : public CImageDecoder {
public:
    ImageFormat GetFormat() const override { return kImageFormatGIF; }
    bool onDecode(CDecoderStream& stream, CRenderBitmap& bitmap, ImageDecodeMode mode,
                  const ImageSampling& sampling) override {
        return Read(stream, bitmap, mode, sampling);
    }

private:
    bool Read(CDecoderStream& stream, CRenderBitmap& bitmap, ImageDecodeMode mode, const ImageSampling& s);
};

bool GifImageDecoder::Read(CDecoderStream& stream, CRenderBitmap& bitmap, ImageDecodeMode mode,
                           const ImageSampling& sampling) {
    int error = 0;
    std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(&stream, ReadFn, &error));
    if (!gif) return Fail(error);
    int transparent = -1;
    for (;;) {
        GifRecordType type;
        if (DGifGetRecordType(gif.get(), &type) == GIF_ERROR) return Fail(gif->Error);
        if (type == TERMINATE_RECORD_TYPE) return false;  // no image at all
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* ext = nullptr;
            if (DGifGetExtension(gif.get(), &code, &ext) == GIF_ERROR) return Fail(gif->Error);
            // ext[0] is the block's byte count, bit 0 of ext[1] says whether a transparent index
            // is present, and ext[4] is that index. The bytes 4, 1, 0, 0, 7 make index 7
            // transparent; a later control block without the bit sets it back to -1.
            if (code == GRAPHICS_EXT_FUNC_CODE && ext && ext[0] >= 4) transparent = (ext[1] & 1) ? ext[4] : -1;
            // The remaining sub-blocks must be read until ext is null, or the next record type
            // would be read from the middle of this extension.
            while (ext) {
                if (DGifGetExtensionNext(gif.get(), &ext) == GIF_ERROR) return Fail(gif->Error);
            }
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE) continue;
        if (DGifGetImageDesc(gif.get()) == GIF_ERROR) return Fail(gif->Error);
        break;
    }
    const GifImageDesc& d = gif->Image;
    if (d.Width <= 0 || d.Height <= 0) return false;
    // A screen side of zero is replaced by the image's far edge: Left 10 and Width 50 give 60.
    int32_t screenW = gif->SWidth > 0 ? gif->SWidth : d.Left + d.Width;
    int32_t screenH = gif->SHeight > 0 ? gif->SHeight : d.Top + d.Height;
    if (screenW > CRenderBitmap::kMaxSide || screenH > CRenderBitmap::kMaxSide) return false;
    int32_t outW = sampling.OutWidth(screenW), outH = sampling.OutHeight(screenH);
    if (!bitmap.Configure(CRenderBitmap::kARGB32, outW, outH)) return false;
    // The bitmap has its size by now, which is all a bounds request needs, so no pixels are
    // allocated.
    if (mode == kDecodeBounds) return true;
    if (!bitmap.AllocPixels()) return false;
    std::memset(bitmap.Pixels(), 0, bitmap.RowBytes() * size_t(outH));

    // The image's own colours, else the screen's, else a grey ramp.
    uint32_t colours[256];
    const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
    for (int i = 0; i < 256; ++i) {
        if (map && i < map->ColorCount) {
            const GifColorType& c = map->Colors[i];
            colours[i] = PixelMath::Pack(255, c.Red, c.Green, c.Blue);
        } else {
            // An index past the end of an existing map becomes opaque black, as 20 does with 16
            // colours. The grey ramp serves only when there is no map at all.
            colours[i] = map ? 0xFF000000u : PixelMath::Pack(255, i, i, i);
        }
    }
    // Done after the table is filled, so that it overrides the colour the map gives this index.
    if (transparent >= 0) colours[transparent] = 0;

    std::vector<GifPixelType> line(static_cast<size_t>(d.Width));
    // For 10 rows the passes deliver rows 0 and 8, then 4, then 2 and 6, then 1, 3, 5, 7 and 9.
    static const int kPassStart[4] = {0, 4, 2, 1};
    static const int kPassStep[4] = {8, 8, 4, 2};
    int passes = d.Interlace ? 4 : 1;
    for (int pass = 0; pass < passes; ++pass) {
        int start = d.Interlace ? kPassStart[pass] : 0, step = d.Interlace ? kPassStep[pass] : 1;
        for (int r = start; r < d.Height; r += step) {
            // Each row is read even if it is then dropped, because the compressed data is
            // sequential and skipping a read would shift the later rows.
            if (DGifGetLine(gif.get(), line.data(), d.Width) == GIF_ERROR) return Fail(gif->Error);
            int32_t y = d.Top + r, outY;
            if (y < 0 || y >= screenH || !sampling.SampledRow(y, screenH, &outY)) continue;
            uint32_t* dst = bitmap.Row32(outY);
            for (int32_t ox = 0; ox < outW; ++ox) {
                // Goes from output column to screen column to image column. With Left 10, screen
                // column 12 reads pixel 2, while column 5 gives -5 and keeps the cleared pixel.
                int32_t x = sampling.SourceX(ox, screenW) - d.Left;
                if (x >= 0 && x < d.Width) dst[ox] = colours[line[size_t(x)]];
            }
        }
    }
    return true;
}

}  // namespace

// The test consumes six bytes, and giflib reads the signature again itself, so the stream must be
// back at its start before decoding. Null means another format, a short stream or a failed
// allocation.
CImageDecoder* GifImageDecoderFactory(CDecoderStream& stream) {
    uint8_t magic[6];
    if (!stream.ReadFully(magic, 6) ||
        (std::memcmp(magic, "GIF87a", 6) != 0 && std::memcmp(magic, "GIF89a", 6) != 0)) {
        return nullptr;
    }
    return new (std::nothrow) GifImageDecoder();
}
