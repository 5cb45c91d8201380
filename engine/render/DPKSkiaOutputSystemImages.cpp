// The PDF-side system's image drawing: images decoded from device-
// independent bitmaps for one call, with colour-key masking, stencil
// colouring and stencil masks, images through their matrices, images with
// opacity, and glyph coverage masks in a colour.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <span>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <pixman.h>

#include "foundation/EosByteOrder.h"
#include "foundation/Geometry2D.h"
#include "render/CairoBridge.h"
#include "render/DPKSkiaOutputImage.h"
#include "render/DPKSkiaOutputSystem.h"
#include "render/PixelMath.h"
#include "render/RenderGeometry.h"
#include "render/SkBitmapInfoStream.h"

using namespace PixelMath;

namespace {

// The most pixels one glyph mask may have.
constexpr int64_t kMaxGlyphPixels = int64_t(1) << 24;
// Masks up to this size as bitmap files (a glyph's) are kept once coloured,
// up to this many bytes in all; the rest are decoded for each drawing.
constexpr uint32_t kMaxKeptMaskBytes = 16384;
constexpr size_t kMaxKeptMasksBytes = size_t(8) << 20;

// One row of glyph coverage composed over the row's pixels: each pixel
// becomes colors[coverage] plus the pixel's channels times (255 - that
// colour's alpha) / 255, each rounded as the compositor rounds and at most
// 255 (a colour of 0 leaves the pixel, an opaque one replaces it). Eight
// pixels of no coverage are passed over, eight of whole coverage in an
// opaque colour written at once, the others composed four at a time where
// SSE2 is there, with the same arithmetic in 16-bit lanes.
void BlendCoverageRow(uint32_t* row, const uint8_t* coverage, int32_t width, const uint32_t* colors) {
    int32_t k = 0;
#if defined(__SSE2__)
    const bool skipsNone = colors[0] == 0;
    const uint32_t whole = colors[255];
    const bool writesWhole = whole >> 24 == 255;
    const __m128i zero = _mm_setzero_si128(), half = _mm_set1_epi16(0x80), full = _mm_set1_epi32(255);
    // times(d, rest) rounded in each 16-bit lane: (t + (t >> 8)) >> 8 for
    // t = d * rest + 128, which stays within 16 bits.
    const auto timesLanes = [&](__m128i d, __m128i rest) {
        const __m128i t = _mm_add_epi16(_mm_mullo_epi16(d, rest), half);
        return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
    };
    const auto four = [&](uint32_t* out, const uint8_t* c) {
        const __m128i s = _mm_setr_epi32(int(colors[c[0]]), int(colors[c[1]]), int(colors[c[2]]), int(colors[c[3]]));
        __m128i rest = _mm_sub_epi32(full, _mm_srli_epi32(s, 24));
        rest = _mm_or_si128(rest, _mm_slli_epi32(rest, 16));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out));
        const __m128i low = timesLanes(_mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi32(rest, rest));
        const __m128i high = timesLanes(_mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi32(rest, rest));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_adds_epu8(_mm_packus_epi16(low, high), s));
    };
    for (; k + 8 <= width; k += 8) {
        uint64_t eight;
        std::memcpy(&eight, coverage + k, sizeof eight);
        if (eight == 0 && skipsNone) continue;
        if (eight == ~uint64_t(0) && writesWhole) {
            const __m128i colour = _mm_set1_epi32(int(whole));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(row + k), colour);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(row + k + 4), colour);
            continue;
        }
        four(row + k, coverage + k);
        four(row + k + 4, coverage + k + 4);
    }
    for (; k + 4 <= width; k += 4) four(row + k, coverage + k);
#endif
    // Two channels (bits 0-7 and 16-23) times a, each rounded.
    const auto times = [](uint32_t pair, uint32_t a) {
        const uint32_t t = (pair & 0x00FF00FF) * a + 0x00800080;
        return ((t + ((t >> 8) & 0x00FF00FF)) >> 8) & 0x00FF00FF;
    };
    // Two channels added, each at most 255.
    const auto add = [](uint32_t a, uint32_t b) {
        const uint32_t t = a + b;
        return (t | (0x10000100 - ((t >> 8) & 0x00FF00FF))) & 0x00FF00FF;
    };
    for (; k < width; ++k) {
        const uint32_t s = colors[coverage[k]];
        if (s == 0) continue;
        const uint32_t rest = 255 - (s >> 24);
        if (rest == 0) {
            row[k] = s;
            continue;
        }
        const uint32_t d = row[k];
        row[k] = add(s & 0x00FF00FF, times(d, rest)) | add((s >> 8) & 0x00FF00FF, times(d >> 8, rest)) << 8;
    }
}

// The device box of width x height pixels whose corner is at x, y in the
// canvas's space, when the canvas is ARGB32 and its matrix and the corner
// place them on whole pixels within the plane; false otherwise.
bool WholePixelBox(CRenderCanvas* c, double x, double y, int32_t width, int32_t height, cairo_rectangle_int_t* box) {
    if (cairo_image_surface_get_format(c->Surface()) != CAIRO_FORMAT_ARGB32) return false;
    const CRenderMatrix& m = c->GetMatrix();
    if (m.xx != 1 || m.yy != 1 || m.xy != 0 || m.yx != 0 || m.x0 != std::floor(m.x0) || m.y0 != std::floor(m.y0))
        return false;
    const double left = x + m.x0, top = y + m.y0;
    const double limit = CRenderRegion::kPlaneLimit;
    if (left != std::floor(left) || top != std::floor(top) ||
        !(left > -limit && top > -limit && left + width < limit && top + height < limit)) {
        return false;
    }
    *box = {int32_t(left), int32_t(top), width, height};
    return true;
}

// The bitmap of an image decoded for one call, or null.
CRenderBitmap* Pixels(const std::unique_ptr<CDPKSkiaOutputImage>& image) {
    CRenderBitmap* b = image ? image->GetBitmap() : nullptr;
    return b && b->HasPixels() ? b : nullptr;
}

std::unique_ptr<CDPKSkiaOutputImage> Decode(const DKBitmapInfoHeader* info, const void* data, uint64_t length,
                                            int flipRows = 0, const __DK_MATRIX* matrix = nullptr) {
    if (!info || !data) return nullptr;
    return std::make_unique<CDPKSkiaOutputImage>(info, data, length, flipRows, matrix);
}

// The key's blue, green and red bytes bound each un-premultiplied channel:
// pixels within all three become transparent. Only when every high byte is
// at least its low byte.
void MaskColorKey(CRenderBitmap& bitmap, uint32_t low, uint32_t high) {
    for (int shift = 0; shift < 24; shift += 8) {
        if (((high >> shift) & 0xFF) < ((low >> shift) & 0xFF)) return;
    }
    auto within = [&](uint32_t c, uint32_t alpha, int shift) {
        uint32_t v = (((c >> shift) & 0xFF) * 256 / (alpha + 1)) & 0xFF;
        return v >= ((low >> shift) & 0xFF) && v <= ((high >> shift) & 0xFF);
    };
    for (int32_t y = 0; y < bitmap.Height(); ++y) {
        uint32_t* row = bitmap.Row32(y);
        for (int32_t x = 0; x < bitmap.Width(); ++x) {
            uint32_t c = row[x], a = c >> 24;
            if (a != 0 && within(c, a, 0) && within(c, a, 8) && within(c, a, 16)) row[x] = 0;
        }
    }
}

// Dark mask pixels paint the colour, light ones stay transparent.
uint32_t Stencil(uint32_t pixel, uint32_t color) {
    uint32_t alpha = 255 - ((307 * Red(pixel) + 604 * Green(pixel) + 113 * Blue(pixel)) >> 10);
    return Premultiply((alpha << 24) | (color & 0x00FFFFFF));
}

void ApplyStencil(CRenderBitmap& bitmap, uint32_t color, uint32_t rop) {
    if (rop != IDPKOutputSystem::kRopStencil) return;
    if (bitmap.GetFormat() == CRenderBitmap::kIndex8) {
        for (uint32_t& entry : std::span<uint32_t>(bitmap.Palette(), 256)) entry = Stencil(entry, color);
        return;
    }
    for (int32_t y = 0; y < bitmap.Height(); ++y) {
        uint32_t* row = bitmap.Row32(y);
        for (int32_t x = 0; x < bitmap.Width(); ++x) row[x] = Stencil(row[x], color);
    }
}

// Cuts src to the bitmap and dst with it, so that nothing outside the
// bitmap is drawn; false when nothing is left.
bool CutSource(CRenderRect& src, CRenderRect& dst, int32_t width, int32_t height) {
    double sl = src.left, st = src.top, sr = src.right, sb = src.bottom;
    if (!(sr > sl && sb > st)) return false;
    double kx = (double(dst.right) - dst.left) / (sr - sl), ky = (double(dst.bottom) - dst.top) / (sb - st);
    double cl = std::max(sl, 0.0), ct = std::max(st, 0.0), cr = std::min(sr, double(width)),
           cb = std::min(sb, double(height));
    if (!(cr > cl && cb > ct)) return false;
    dst = {float(dst.left + (cl - sl) * kx), float(dst.top + (ct - st) * ky), float(dst.left + (cr - sl) * kx),
           float(dst.top + (cb - st) * ky)};
    src = {float(cl), float(ct), float(cr), float(cb)};
    return true;
}

}  // namespace

void CDPKSkiaOutputSystem::DrawBitmap(CRenderCanvas* canvas, CRenderBitmap& bitmap, const CRenderRect* src,
                                      const CRenderRect& dst, CRenderPaint::TransferMode mode, uint8_t alpha) {
    CRenderPaint paint = m_imagePaint;
    paint.SetTransferMode(mode);
    paint.SetAlpha(alpha);
    DrawBitmapRect(canvas->Context(), bitmap, src, dst, paint);
}

void CDPKSkiaOutputSystem::DrawImageRect(CRenderCanvas* canvas, const __DK_BOX* destination,
                                         const DKBitmapInfoHeader* info, const void* data, uint64_t dataLength,
                                         double srcLeft, double srcTop, double srcRight, double srcBottom) {
    CRenderCanvas* c = Target(canvas);
    if (!c || !destination) return;
    auto image = Decode(info, data, dataLength);
    CRenderBitmap* bitmap = Pixels(image);
    if (!bitmap) return;
    __DK_BOX d = *destination;
    NormalizeDKBox(d);
    CRenderRect src{float(srcLeft), float(srcTop), float(srcRight), float(srcBottom)};
    CRenderRect dst = DKBoxToSkRect(d);
    if (!RenderAllFinite({srcLeft, srcTop, srcRight, srcBottom, d.x0, d.y0, d.x1, d.y1}) ||
        !CutSource(src, dst, bitmap->Width(), bitmap->Height())) {
        return;
    }
    DrawBitmap(c, *bitmap, &src, dst, TransferModeOf(m_blendMode), 255);
}

void CDPKSkiaOutputSystem::DrawKeyed(CRenderCanvas* canvas, uint32_t keyLow, uint32_t keyHigh,
                                     const __DK_BOX& destination, const DKBitmapInfoHeader* info, const void* data,
                                     uint64_t dataLength, const CRenderRect& source) {
    CRenderCanvas* c = Target(canvas);
    if (!c) return;
    auto image = Decode(info, data, dataLength);
    CRenderBitmap* bitmap = Pixels(image);
    if (!bitmap) return;
    if (bitmap->GetFormat() == CRenderBitmap::kARGB32) MaskColorKey(*bitmap, keyLow, keyHigh);
    __DK_BOX d = destination;
    NormalizeDKBox(d);
    CRenderRect src = source, dst = DKBoxToSkRect(d);
    if (!RenderAllFinite({src.left, src.top, src.right, src.bottom, d.x0, d.y0, d.x1, d.y1}) ||
        !CutSource(src, dst, bitmap->Width(), bitmap->Height())) {
        return;
    }
    DrawBitmap(c, *bitmap, &src, dst, TransferModeOf(m_blendMode), 255);
}

void CDPKSkiaOutputSystem::DrawKeyedImageRect(CRenderCanvas* canvas, uint32_t keyLow, uint32_t keyHigh,
                                              const __DK_BOX* destination, const DKBitmapInfoHeader* info,
                                              const void* data, uint64_t dataLength, double srcLeft, double srcTop,
                                              double srcRight, double srcBottom) {
    if (!destination) return;
    DrawKeyed(canvas, keyLow, keyHigh, *destination, info, data, dataLength,
              {float(srcLeft), float(srcTop), float(srcRight), float(srcBottom)});
}

void CDPKSkiaOutputSystem::DrawKeyedImagePixels(CRenderCanvas* canvas, uint32_t keyLow, uint32_t keyHigh,
                                                const DKBitmapInfoHeader* info, const void* data,
                                                uint64_t dataLength, double dstLeft, double dstTop, double dstRight,
                                                double dstBottom, double srcLeft, double srcTop, double srcRight,
                                                double srcBottom) {
    DrawKeyed(canvas, keyLow, keyHigh, {dstLeft, dstTop, dstRight, dstBottom}, info, data, dataLength,
              {float(RoundHalfAway(srcLeft)), float(RoundHalfAway(srcTop)), float(RoundHalfAway(srcRight)),
               float(RoundHalfAway(srcBottom))});
}

void CDPKSkiaOutputSystem::DrawImageAt(CRenderCanvas* canvas, const DKBitmapInfoHeader* info, const void* data,
                                       uint64_t dataLength, double x, double y) {
    CRenderCanvas* c = Target(canvas);
    if (!c || !RenderAllFinite({x, y})) return;
    if (DrawRowsAt(c, info, data, dataLength, x, y)) return;
    auto image = Decode(info, data, dataLength);
    CRenderBitmap* bitmap = Pixels(image);
    if (!bitmap) return;
    DrawBitmap(c, *bitmap, nullptr, {float(x), float(y), float(x + bitmap->Width()), float(y + bitmap->Height())},
               TransferModeOf(m_blendMode), 255);
}

bool CDPKSkiaOutputSystem::DrawRowsAt(CRenderCanvas* canvas, const DKBitmapInfoHeader* info, const void* data,
                                      uint64_t dataLength, double x, double y) {
    // Uncompressed palette and 24-bit rows only, whole, of a size the
    // decoder takes; the rest goes through it.
    if (!info || !data || info->size != 40 || info->compression != 0) return false;
    const uint32_t bits = info->bitCount;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24) return false;
    const int64_t width = info->width, height = info->height < 0 ? -int64_t(info->height) : info->height;
    CRenderBitmap probe;
    if (!probe.Configure(CRenderBitmap::kIndex8, int32_t(std::clamp<int64_t>(width, 0, CRenderBitmap::kMaxSide + 1)),
                         int32_t(std::clamp<int64_t>(height, 0, CRenderBitmap::kMaxSide + 1)))) {
        return false;
    }
    const size_t rowBytes = (size_t(bits) * size_t(width) + 31) / 32 * 4;
    if (dataLength < rowBytes * size_t(height)) return false;
    // The palette as the decoder reads it: opaque colours, black past its
    // entries.
    uint32_t palette[256];
    if (bits <= 8) {
        const int32_t entries = SkBitmapInfoStream::PaletteEntries(*info);
        if (entries < 0) return false;
        const auto* table = reinterpret_cast<const uint8_t*>(info) + sizeof *info;
        for (int32_t i = 0; i < 256; ++i) {
            palette[i] = 0xFF000000u;
            if (i < entries) palette[i] = Pack(255, table[4 * i + 2], table[4 * i + 1], table[4 * i]);
        }
    }
    // Drawn in bands of rows, each expanded into one small bitmap, where
    // the canvas places pixels one to one at whole-pixel offsets (bands then
    // meet exactly); else in one band.
    cairo_matrix_t m;
    cairo_get_matrix(canvas->Context(), &m);
    const bool whole = m.xx == 1 && m.yy == 1 && m.xy == 0 && m.yx == 0 && m.x0 == std::floor(m.x0) &&
                       m.y0 == std::floor(m.y0) && x == std::floor(x) && y == std::floor(y);
    const int32_t band = whole ? int32_t(std::min<int64_t>(height, 64)) : int32_t(height);
    CRenderBitmap rows;
    if (!rows.Configure(CRenderBitmap::kARGB32, int32_t(width), band) || !rows.AllocPixels()) return false;
    rows.SetOpaque(true);
    const auto* file = static_cast<const uint8_t*>(data);
    const CRenderPaint::TransferMode mode = TransferModeOf(m_blendMode);
    for (int32_t first = 0; first < height; first += band) {
        const int32_t count = int32_t(std::min<int64_t>(band, height - first));
        for (int32_t r = 0; r < count; ++r) {
            const int64_t y0 = first + r;
            const uint8_t* src = file + rowBytes * size_t(info->height < 0 ? y0 : height - 1 - y0);
            uint32_t* out = rows.Row32(r);
            // One loop a depth, each pixel a table look-up or a packing.
            switch (bits) {
            case 1:
                for (int32_t ox = 0; ox < width; ++ox) out[ox] = palette[(src[ox >> 3] >> (7 - (ox & 7))) & 1];
                break;
            case 4:
                for (int32_t ox = 0; ox < width; ++ox) out[ox] = palette[(src[ox >> 1] >> (ox & 1 ? 0 : 4)) & 0xF];
                break;
            case 8:
                for (int32_t ox = 0; ox < width; ++ox) out[ox] = palette[src[ox]];
                break;
            default:
                // Four bytes read at a time, the next pixel's first dropped;
                // the row's last pixel by its three, at the data's end.
                for (int32_t ox = 0; ox + 1 < width; ++ox, src += 3)
                    out[ox] = 0xFF000000u | (EosGetLE32(src) & 0x00FFFFFFu);
                out[width - 1] = Pack(255, src[2], src[1], src[0]);
                break;
            }
        }
        const CRenderRect source{0, 0, float(width), float(count)};
        DrawBitmap(canvas, rows, &source,
                   {float(x), float(y + first), float(x + width), float(y + first + count)}, mode, 255);
    }
    return true;
}

CRenderBitmap* CDPKSkiaOutputSystem::StencilMask(const DKBitmapInfoHeader* info, const void* data, uint64_t dataLength,
                                                uint32_t color, uint32_t rop,
                                                std::unique_ptr<CDPKSkiaOutputImage>* uncached) {
    // The key: colour, operation and the bitmap file the decoder reads
    // (headers, palette and rows), so that equal keys decode alike.
    std::string key;
    if (info && data && info->compression != kDKCompressionJPEG) {
        SkBitmapInfoStream stream(info, data, dataLength);
        if (stream.IsValid() && stream.GetFileSize() <= kMaxKeptMaskBytes) {
            key.resize(8 + stream.GetFileSize());
            EosPutLE32(reinterpret_cast<uint8_t*>(key.data()), color);
            EosPutLE32(reinterpret_cast<uint8_t*>(key.data()) + 4, rop);
            if (stream.Read(key.data() + 8, stream.GetFileSize()) != stream.GetFileSize()) key.clear();
        }
    }
    if (!key.empty()) {
        auto kept = m_stencilMasks.find(key);
        if (kept != m_stencilMasks.end()) return kept->second.get();
    }
    *uncached = Decode(info, data, dataLength);
    CRenderBitmap* bitmap = Pixels(*uncached);
    if (!bitmap) return nullptr;
    ApplyStencil(*bitmap, color, rop);
    if (key.empty()) return bitmap;
    // Kept expanded: a palette bitmap would be expanded for every drawing.
    auto owned = std::make_unique<CRenderBitmap>();
    if (!bitmap->CopyToARGB32(*owned)) return bitmap;
    const size_t bytes = owned->RowBytes() * size_t(owned->Height()) + key.size();
    if (m_stencilMaskBytes + bytes > kMaxKeptMasksBytes) {
        m_stencilMasks.clear();
        m_stencilMaskBytes = 0;
    }
    m_stencilMaskBytes += bytes;
    return m_stencilMasks.emplace(std::move(key), std::move(owned)).first->second.get();
}

void CDPKSkiaOutputSystem::DrawImageMaskAt(CRenderCanvas* canvas, const DKBitmapInfoHeader* info, const void* data,
                                           uint64_t dataLength, uint32_t color, uint32_t rop, double x, double y) {
    CRenderCanvas* c = Target(canvas);
    if (!c || !RenderAllFinite({x, y})) return;
    Guard guard(*this);
    std::unique_ptr<CDPKSkiaOutputImage> uncached;
    CRenderBitmap* bitmap = StencilMask(info, data, dataLength, color, rop, &uncached);
    if (!bitmap) return;
    DrawBitmap(c, *bitmap, nullptr, {float(x), float(y), float(x + bitmap->Width()), float(y + bitmap->Height())},
               TransferModeOf(m_blendMode), 255);
}

void CDPKSkiaOutputSystem::DrawImageWithMatrix(CRenderCanvas* canvas, const __DK_MATRIX* matrix,
                                               const DKBitmapInfoHeader* info, const void* data, uint64_t dataLength,
                                               uint32_t color, uint32_t rop, int flipRows) {
    CRenderCanvas* c = Target(canvas);
    if (!c || !info) return;
    if (matrix && !IsUsableMatrix(DKMatrixToSkMatrix(*matrix))) return;
    // JPEG data drawn smaller than it is decodes at a reduced scale.
    auto image = Decode(info, data, dataLength, flipRows, info->compression == kDKCompressionJPEG ? matrix : nullptr);
    CRenderBitmap* bitmap = Pixels(image);
    if (!bitmap) return;
    ApplyStencil(*bitmap, color, rop);
    const double W = info->width, H = std::fabs(double(info->height));
    const double w = bitmap->Width(), h = bitmap->Height();
    const CRenderPaint::TransferMode mode = TransferModeOf(m_blendMode);
    const CRenderRect whole{0, 0, float(w), float(h)};
    if (matrix && IsDKMatrixRotated(*matrix)) {
        const __DK_MATRIX& m = *matrix;
        CRenderMatrix through;
        if (std::fabs(m.b) <= kRenderNear && std::fabs(m.c) <= kRenderNear && m.a > 0 && m.d < 0) {
            // Flipped rows only: the box snaps to whole pixels like an
            // upright image, then the rows are drawn upwards from it.
            __DK_POS p0{0, 0}, p1{W * W / w, H * H / h};
            TransformDKPos(m, p0);
            TransformDKPos(m, p1);
            __DK_BOX box{p0.x, p0.y, p1.x, p1.y};
            if (!RenderAllFinite({box.x0, box.y0, box.x1, box.y1})) return;
            SnapBoxToPixels(&box);
            through = {(box.x1 - box.x0) / W, 0, 0, (box.y1 - box.y0) / H, box.x0, box.y0};
        } else {
            through = {m.a * W / w, m.b, m.c, m.d * H / h, m.e, m.f};
        }
        c->Save();
        if (c->Concat(through)) DrawBitmap(c, *bitmap, nullptr, whole, mode, 255);
        c->Restore();
        return;
    }
    __DK_BOX box{0, 0, W, H};
    if (matrix) {
        __DK_POS p0{box.x0, box.y0}, p1{box.x1, box.y1};
        TransformDKPos(*matrix, p0);
        TransformDKPos(*matrix, p1);
        box = {p0.x, p0.y, p1.x, p1.y};
    }
    if (!RenderAllFinite({box.x0, box.y0, box.x1, box.y1})) return;
    SnapBoxToPixels(&box);
    DrawBitmap(c, *bitmap, nullptr, DKBoxToSkRect(box), mode, 255);
}

void CDPKSkiaOutputSystem::DrawImageWithStencil(CRenderCanvas* canvas, const DKBitmapInfoHeader* info,
                                                const void* data, uint64_t dataLength,
                                                const DKBitmapInfoHeader* maskInfo, const void* maskData,
                                                uint64_t maskLength, double a, double, double, double d) {
    Guard guard(*this);
    CRenderCanvas* c = Target(canvas);
    if (!c || !RenderAllFinite({a, d})) return;
    auto image = Decode(info, data, dataLength);
    auto mask = Decode(maskInfo, maskData, maskLength);
    CRenderBitmap* bitmap = Pixels(image);
    CRenderBitmap* m = Pixels(mask);
    if (!bitmap || !m || bitmap->GetFormat() != CRenderBitmap::kARGB32) return;
    const int32_t width = std::min(bitmap->Width(), m->Width()), height = std::min(bitmap->Height(), m->Height());
    const bool grey = m->GetFormat() == CRenderBitmap::kIndex8;
    for (int32_t y = 0; y < height; ++y) {
        uint32_t* row = bitmap->Row32(y);
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t mc = m->PixelAt(x, y);
            // A one-byte mask marks with its grey's top bit, a colour mask
            // with bit 17 of its weighted sum.
            const bool marked = grey ? Red(mc) >= 128 : ((307 * Red(mc) + 604 * Green(mc) + 113 * Blue(mc)) >> 17) & 1;
            if (marked) row[x] = 0;
        }
    }
    DrawBitmap(c, *bitmap, nullptr, {float(a), float(d), float(a + bitmap->Width()), float(d + bitmap->Height())},
               TransferModeOf(m_blendMode), 255);
}

// An ARGB32 image at whole pixels, unscaled, in normal blending at full
// opacity, composed over an ARGB32 canvas by pixman one rectangle of the
// clip at a time: what Cairo's paint composes through that clip (the
// image's box and the clip's pixels, every pixel the source over the
// destination), without handing Cairo the clip as a path of its rectangles
// first, which for a glyph clip of some hundred rectangles cost more than
// the composing. False when the paint has to go through Cairo.
bool CDPKSkiaOutputSystem::ComposeImageInPlace(CRenderCanvas* c, CRenderBitmap& bitmap, double x, double y) {
    cairo_rectangle_int_t box;
    if (bitmap.GetFormat() != CRenderBitmap::kARGB32 || !WholePixelBox(c, x, y, bitmap.Width(), bitmap.Height(), &box))
        return false;
    if (c->GetClip().IsEmpty()) return true;
    cairo_region_t* parts = ClipOnSurface(c);
    cairo_region_intersect_rectangle(parts, &box);
    const int count = cairo_region_status(parts) == CAIRO_STATUS_SUCCESS ? cairo_region_num_rectangles(parts) : -1;
    pixman_image_t* source = nullptr;
    pixman_image_t* target = nullptr;
    if (count > 0) {
        c->BeginPixelAccess();
        source = pixman_image_create_bits(PIXMAN_a8r8g8b8, bitmap.Width(), bitmap.Height(),
                                          reinterpret_cast<uint32_t*>(bitmap.Pixels()), int(bitmap.RowBytes()));
        target = pixman_image_create_bits(PIXMAN_a8r8g8b8, cairo_image_surface_get_width(c->Surface()),
                                          cairo_image_surface_get_height(c->Surface()),
                                          reinterpret_cast<uint32_t*>(c->Pixels()), c->Stride());
    }
    const bool composed = count == 0 || (source && target);
    if (source && target) {
        for (int i = 0; i < count; ++i) {
            cairo_rectangle_int_t r;
            cairo_region_get_rectangle(parts, i, &r);
            pixman_image_composite32(PIXMAN_OP_OVER, source, nullptr, target, r.x - box.x, r.y - box.y, 0, 0, r.x,
                                     r.y, r.width, r.height);
        }
        cairo_rectangle_int_t written;
        cairo_region_get_extents(parts, &written);
        c->EndPixelAccess({written.x, written.y, written.x + written.width, written.y + written.height});
    }
    if (source) pixman_image_unref(source);
    if (target) pixman_image_unref(target);
    cairo_region_destroy(parts);
    return composed;
}

void CDPKSkiaOutputSystem::DrawAlphaImage(CRenderCanvas* canvas, IDKOutputImage* image, double x, double y,
                                          double opacity, CRenderPaint::TransferMode mode) {
    CRenderCanvas* c = Target(canvas);
    CRenderBitmap* bitmap = image ? image->GetBitmap() : nullptr;
    if (!c || !bitmap || !bitmap->HasPixels() || !RenderAllFinite({x, y, opacity})) return;
    uint8_t alpha = 255;
    if (opacity < 1) {
        // opacity * 256 - 1, halves away from zero, at least 1.
        int32_t v = RoundHalfAway(opacity * 256 - 1);
        alpha = v <= 0 ? 1 : static_cast<uint8_t>(v);
    }
    if (alpha == 255 && mode == CRenderPaint::kSrcOver && ComposeImageInPlace(c, *bitmap, x, y)) return;
    DrawBitmap(c, *bitmap, nullptr, {float(x), float(y), float(x + bitmap->Width()), float(y + bitmap->Height())},
               mode, alpha);
}

void CDPKSkiaOutputSystem::DrawImageAlpha(CRenderCanvas* canvas, IDKOutputImage* image, double x, double y,
                                          double opacity) {
    DrawAlphaImage(canvas, image, x, y, opacity, TransferModeOf(m_blendMode));
}

void CDPKSkiaOutputSystem::DrawImageDarken(CRenderCanvas* canvas, IDKOutputImage* image, double x, double y,
                                           double opacity) {
    DrawAlphaImage(canvas, image, x, y, opacity, CRenderPaint::kDarken);
}

// The glyph in its colours (m_glyphColors, premultiplied) composed over
// the canvas's pixels directly, as Cairo's paint would compose them, where
// that gives the same pixels: normal blending onto an ARGB32 surface, a
// matrix that moves by whole pixels and a glyph wholly inside the clip (or
// wholly outside it, where nothing is drawn), row by row through
// BlendCoverageRow. False when the paint has to go through Cairo.
bool CDPKSkiaOutputSystem::BlendGlyphInPlace(CRenderCanvas* c, const CPKGlyphBitmap& glyph, double x, double y) {
    cairo_rectangle_int_t box;
    if (TransferModeOf(m_blendMode) != CRenderPaint::kSrcOver || !WholePixelBox(c, x, y, glyph.width, glyph.height, &box))
        return false;
    const CRenderRegion& clip = c->GetClip();
    if (clip.IsEmpty()) return true;
    const cairo_region_overlap_t overlap = cairo_region_contains_rectangle(clip.Handle(), &box);
    if (overlap == CAIRO_REGION_OVERLAP_OUT) return true;
    if (overlap != CAIRO_REGION_OVERLAP_IN) return false;
    c->BeginPixelAccess();
    uint8_t* pixels = c->Pixels();
    const int stride = c->Stride();
    for (int32_t r = 0; r < glyph.height; ++r) {
        uint32_t* row = reinterpret_cast<uint32_t*>(pixels + int64_t(box.y + r) * stride) + box.x;
        BlendCoverageRow(row, glyph.coverage + int64_t(r) * glyph.pitch, glyph.width, m_glyphColors);
    }
    c->EndPixelAccess({box.x, box.y, box.x + glyph.width, box.y + glyph.height});
    return true;
}

void CDPKSkiaOutputSystem::DrawGlyphMask(CRenderCanvas* canvas, const CPKGlyphBitmap* glyph, double x, double y,
                                         uint32_t color) {
    Guard guard(*this);
    CRenderCanvas* c = Target(canvas);
    if (!c || !glyph || glyph->width < 1 || glyph->height < 1 || !glyph->coverage || !RenderAllFinite({x, y})) return;
    if (glyph->width > CRenderBitmap::kMaxSide || glyph->height > CRenderBitmap::kMaxSide ||
        int64_t(glyph->width) * glyph->height > kMaxGlyphPixels) {
        return;
    }
    const size_t pixels = size_t(glyph->width) * size_t(glyph->height);
    if (m_glyphBuffer.size() < pixels) m_glyphBuffer.resize(pixels);
    if (!m_glyphColorsValid || color != m_glyphColorSource) {
        for (int i = 0; i < 256; ++i) {
            uint32_t alpha = ((Alpha(color) + 1) * m_gammaTable[i]) >> 8;
            m_glyphColors[i] = Premultiply((alpha << 24) | (color & 0x00FFFFFF));
        }
        m_glyphColorSource = color;
        m_glyphColorsValid = true;
    }
    const double px = RoundHalfAway(x), py = RoundHalfAway(y);
    if (BlendGlyphInPlace(c, *glyph, px, py)) return;
    for (int32_t r = 0; r < glyph->height; ++r) {
        const uint8_t* cov = glyph->coverage + int64_t(r) * glyph->pitch;
        uint32_t* out = m_glyphBuffer.data() + size_t(r) * size_t(glyph->width);
        for (int32_t k = 0; k < glyph->width; ++k) out[k] = m_glyphColors[cov[k]];
    }
    cairo_surface_t* surface =
        cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(m_glyphBuffer.data()), CAIRO_FORMAT_ARGB32,
                                            glyph->width, glyph->height, glyph->width * 4);
    cairo_t* cr = c->Context();
    cairo_save(cr);
    cairo_set_operator(cr, OperatorOfMode(TransferModeOf(m_blendMode)));
    cairo_set_source_surface(cr, surface, px, py);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_surface_finish(surface);
    cairo_surface_destroy(surface);
}
