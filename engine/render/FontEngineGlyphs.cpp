// Glyph operations of CFontEngine: font and size selection for a request,
// the charset-default fallback, glyph images as DIBs and 8-bit bitmaps,
// outlines into paths or segment lists, and glyph boxes.
#include "render/FontEngine.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_CACHE_H
#include FT_GLYPH_H
#include FT_BITMAP_H
#include FT_OUTLINE_H

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <span>

#include "foundation/EosByteOrder.h"
#include "foundation/Geometry2D.h"
#include "render/DKOutput.h"

namespace {

// All four sets carry FT_LOAD_NO_BITMAP, so strikes embedded in a font are passed over and glyphs
// come from their outlines. FT_LOAD_MONOCHROME later selects the render mode, and
// FT_LOAD_NO_HINTING tells DropFailedHinting that no unhinted retry is left.
enum : int32_t {
    kLoadAntiAliased = FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP,  // 10
    kLoadBiLevel = FT_LOAD_MONOCHROME | FT_LOAD_NO_BITMAP,      // 4104
    kLoadHinted = FT_LOAD_NO_BITMAP,                            // 8
    kLoadUnscaled = FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP,       // 9
};

// A point 100 units above the baseline moves 15 units to the right.
constexpr FT_Fixed kItalicShear = 9830;  // 0.15 in 16.16
// The size made active on a face whose glyph boxes are read.
constexpr FT_UInt kBoxPixels = 64;
constexpr double kSkewEpsilon = 0.0001;

// Off-diagonal entries smaller than the epsilon count as zero, so rounding noise in an upright
// matrix does not push its glyphs off the cached routes.
bool HasSkew(const __DK_MATRIX& m) {
    return std::fabs(m.b) >= kSkewEpsilon || std::fabs(m.c) >= kSkewEpsilon;
}

// 1.0 becomes 65536. Values that are not finite, or too large for a 16.16 number held in 32 bits,
// become 0 instead of overflowing.
FT_Fixed ToFixed(double v) {
    if (!std::isfinite(v) || std::fabs(v) >= 32767.0) return 0;
    return FT_Fixed(std::lround(v * 65536.0));
}

// The glyph transform for a skewed or mirrored text matrix: the inverse of
// the product of its two shears, mirrored along an axis the matrix flips
// when `mirror` is set.
FT_Matrix SkewMatrix(const __DK_MATRIX& text, bool mirror) {
    // With b = 0 and c = 0.25 the first shear is the identity and the inverse holds c = -0.25, so
    // m.xy becomes -16384. FT_Matrix lists xx, xy, yx, yy, which is why c comes before b below. A
    // product that cannot be inverted falls back to the identity.
    const __DK_MATRIX shearB{1, text.b, 0, 1, 0, 0};
    const __DK_MATRIX shearC{1, 0, text.c, 1, 0, 0};
    __DK_MATRIX product{}, inverse{1, 0, 0, 1, 0, 0};
    MultiplyDKMatrix(shearB, shearC, product);
    if (!InvertDKMatrix(product, inverse)) inverse = __DK_MATRIX{1, 0, 0, 1, 0, 0};
    FT_Matrix m{ToFixed(inverse.a), ToFixed(inverse.c), ToFixed(inverse.b), ToFixed(inverse.d)};
    if (mirror && text.a < 0) m.xx = -m.xx;
    if (mirror && text.d < 0) m.yy = -m.yy;
    return m;
}

// The x of a point grows with its y while y stays as it is, so the baseline does not move.
FT_Matrix ItalicMatrix() { return FT_Matrix{1 << 16, kItalicShear, 0, 1 << 16}; }

// Pixel size from a scale and a matrix entry; false for sizes FreeType
// cannot take.
bool PixelSize(double scale, float entry, uint16_t* out) {
    // The sign is dropped here because mirroring is handled by the glyph transform, and the
    // fraction is cut off: a scale of 1 with an entry of -12.7 gives 12. An entry below one pixel
    // gives 0 and still succeeds.
    const double v = std::fabs(scale * double(entry));
    if (!std::isfinite(v) || v >= 65536.0) return false;
    *out = uint16_t(v);
    return true;
}

// Collects outline segments into a path or a list while FreeType walks an
// outline.
struct OutlineSink {
    // A null output pointer switches that output off, so the same callbacks serve both path
    // building and segment listing.
    IDKOutputPath* path = nullptr;
    const __DK_MATRIX* transform = nullptr;
    std::vector<CFontEngine::OutlineSegment>* segments = nullptr;
    double x = 0, y = 0;  // current point, untransformed

    // Without a transform the point passes through unchanged.
    void Map(double px, double py, double* ox, double* oy) const {
        if (!transform) {
            *ox = px;
            *oy = py;
            return;
        }
        *ox = transform->a * px + transform->c * py + transform->e;
        *oy = transform->b * px + transform->d * py + transform->f;
    }
    // The path receives transformed points with an explicit start, while the segment list receives
    // raw ones without it. The current point must be replaced last, because it is still needed as
    // the start of the curve.
    void Curve(double x1, double y1, double x2, double y2, double x3, double y3) {
        if (path) {
            double a, b, c, d, e, f, g, h;
            Map(x, y, &a, &b);
            Map(x1, y1, &c, &d);
            Map(x2, y2, &e, &f);
            Map(x3, y3, &g, &h);
            path->AddBezier(a, b, c, d, e, f, g, h);
        }
        if (segments)
            segments->push_back({x1, y1, x2, y2, x3, y3, CFontEngine::kSegmentCurve});
        x = x3;
        y = y3;
    }

    // FreeType hands over 26.6 coordinates, so 96 means 1.5 pixels. The callbacks return 0 because
    // any other value would stop the decomposition.
    static int MoveTo(const FT_Vector* to, void* user) {
        auto* sink = static_cast<OutlineSink*>(user);
        sink->x = to->x / 64.0;
        sink->y = to->y / 64.0;
        if (sink->path) {
            // A new contour closes the one before it; the last contour has no successor and is
            // closed by WalkOutlineWithLoadFlags. The start point is not passed to the path, as
            // the lines and curves that follow carry their own start.
            sink->path->CloseFigure();
            sink->path->BeginFigure();
        }
        if (sink->segments) sink->segments->push_back({sink->x, sink->y, 0, 0, 0, 0, CFontEngine::kSegmentMove});
        return 0;
    }
    // The path needs both ends of the line, so the current point is read before it moves. The
    // segment list stores just the end point, its start being implied by the previous segment.
    static int LineTo(const FT_Vector* to, void* user) {
        auto* sink = static_cast<OutlineSink*>(user);
        const double px = to->x / 64.0, py = to->y / 64.0;
        if (sink->path) {
            double a, b, c, d;
            sink->Map(sink->x, sink->y, &a, &b);
            sink->Map(px, py, &c, &d);
            sink->path->AddLine(a, b, c, d);
        }
        if (sink->segments) sink->segments->push_back({px, py, 0, 0, 0, 0, CFontEngine::kSegmentLine});
        sink->x = px;
        sink->y = py;
        return 0;
    }
    // Raises a quadratic curve to the equivalent cubic: each inner control point lies two thirds
    // of the way from an end point to the quadratic control point. Start (0,0), control (3,6) and
    // end (6,0) give controls (2,4) and (4,4).
    static int ConicTo(const FT_Vector* control, const FT_Vector* to, void* user) {
        auto* sink = static_cast<OutlineSink*>(user);
        const double qx = control->x / 64.0, qy = control->y / 64.0;
        const double px = to->x / 64.0, py = to->y / 64.0;
        sink->Curve((sink->x + 2 * qx) / 3, (sink->y + 2 * qy) / 3, (2 * qx + px) / 3,
                    (2 * qy + py) / 3, px, py);
        return 0;
    }
    static int CubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
        static_cast<OutlineSink*>(user)->Curve(c1->x / 64.0, c1->y / 64.0, c2->x / 64.0,
                                               c2->y / 64.0, to->x / 64.0, to->y / 64.0);
        return 0;
    }
};

// The palette of a glyph DIB with 256 levels: coverage i shows as grey
// 255 - i, the fourth byte of each entry 0.
std::array<uint8_t, 1024> GreyGlyphPalette() {
    // Value initialisation supplies the zero fourth bytes, so the loop writes just the three
    // colour bytes: no coverage is white, full coverage black.
    std::array<uint8_t, 1024> palette{};
    for (int32_t i = 0; i < 256; ++i)
        palette[size_t(4 * i)] = palette[size_t(4 * i + 1)] = palette[size_t(4 * i + 2)] = uint8_t(255 - i);
    return palette;
}

// Releases the glyph objects an operation made.
struct OwnedGlyphs {
    // Slot 0 takes a glyph copied from the face, slot 1 a bitmap rendered from an outline. The
    // struct must not be copied, since both copies would release the same glyphs.
    FT_Glyph glyphs[2] = {nullptr, nullptr};
    ~OwnedGlyphs() { Release(); }
    // Slots are nulled after release, so a second call does nothing and the slots can be filled
    // again by a retry.
    void Release() {
        for (FT_Glyph& glyph : glyphs) {
            if (glyph) FT_Done_Glyph(glyph);
            glyph = nullptr;
        }
    }
};

}  // namespace

// A rendered glyph: rows top first, one bit (kind 1) or eight bits (kind 4)
// per pixel, with its bearings.
struct CFontEngine::GlyphImage {
    int32_t rows = 0;
    int32_t width = 0;
    int32_t pitch = 0;
    int32_t kind = 0;
    int32_t grays = 0;
    // Borrowed memory: it points into an owned glyph, a FreeType cache entry, m_scratch or the
    // kept mask. Bytes in a cache entry or in m_scratch last until the next cache lookup or
    // conversion, so they must be copied out before the engine lock is given up.
    const uint8_t* pixels = nullptr;
    // The kept mask pixels points into, rows width bytes apart, when it
    // does.
    std::shared_ptr<const std::vector<uint8_t>> kept;
    // left runs from the pen position to the left edge, top upwards from the baseline to the first
    // row.
    int32_t left = 0;
    int32_t top = 0;
    OwnedGlyphs owned;
};

// Turns the selected face and the request's scale into an active FreeType size. For bitmaps it
// also picks the load flags; the outline operations choose theirs later in ChooseOutlineLoadFlags.
bool CFontEngine::LookupFaceAndSize(const FontRequest& font, GlyphOp op, bool antiAlias) {
    // Cleared first so that a failed lookup cannot leave the previous glyph's face in use;
    // PrepareGlyph tests m_currentFace after such a failure.
    m_currentFace = nullptr;
    m_currentSize = nullptr;
    if (!m_imageFace || !m_cacheManager) return false;
    if (op == GlyphOp::kBox) {
        // Boxes are read unscaled, but a TrueType face loads no glyph, not
        // even unscaled, before a size of it was set: one is made active.
        FTC_ScalerRec scaler{};
        scaler.face_id = m_imageFace;
        scaler.width = scaler.height = kBoxPixels;
        scaler.pixel = 1;
        FT_Size size = nullptr;
        if (FTC_Manager_LookupSize(m_cacheManager, &scaler, &size) != 0 || !size) return false;
        // m_currentSize stays null for boxes, and the pixel width and height of the last drawing
        // operation are left alone.
        m_currentFace = size->face;
        return true;
    }
    // Both sizes are truncated to whole pixels, so matrix entries 12.0 and 12.9 share one FreeType
    // size at scale 1.
    if (!PixelSize(font.hScale, font.matrix.a, &m_pixelWidth) ||
        !PixelSize(font.vScale, font.matrix.d, &m_pixelHeight))
        return false;
    if (op == GlyphOp::kBitmap) {
        m_loadFlags = antiAlias ? kLoadAntiAliased : kLoadBiLevel;
        // At 9 pixels or less both ways, hinting is turned off unless the face has its bytecode
        // flag set. Adding the flag to kLoadAntiAliased changes nothing, so this matters for
        // bi-level text.
        if (m_pixelWidth <= 9 && m_pixelHeight <= 9 && !m_imageFace->bytecode)
            m_loadFlags |= FT_LOAD_NO_HINTING;
    }
    FTC_ScalerRec scaler{};
    scaler.face_id = m_imageFace;
    scaler.width = m_pixelWidth;
    scaler.height = m_pixelHeight;
    // Marks width and height as whole pixels; with 0 the cache would read them as 26.6 point sizes
    // with a resolution.
    scaler.pixel = 1;
    FT_Size size = nullptr;
    if (FTC_Manager_LookupSize(m_cacheManager, &scaler, &size) != 0 || !size) return false;
    m_currentSize = size;
    m_currentFace = size->face;
    return true;
}

// Common first step of the glyph operations: selects the font, activates its size and finds the
// glyph index, trying one substitute font if the glyph is missing. It changes the engine's
// current-font state, so callers hold m_mutex from here until they have finished with the glyph.
bool CFontEngine::PrepareGlyph(const FontRequest& font, const GlyphRequest& glyph, GlyphOp op,
                               bool antiAlias, uint32_t* index) {
    *index = 0;
    if (!m_cacheManager) return false;
    if (op == GlyphOp::kBitmap) m_euro = glyph.code == 128 && glyph.unicode == 0x20AC;
    m_syntheticStyle = font.style;
    // Glyphs that follow each other in the same font skip SelectFont. Style, scale and matrix are
    // left out of the comparison because they are applied anew on each call.
    const bool same = m_hasRequest && m_requestName == font.name &&
                      m_requestEmbedded == font.embedded && m_requestFontId == font.fontId &&
                      m_requestExtra == font.extra && m_requestVertical == font.vertical;
    if (!same || m_reselect) {
        if (!SelectFont(font.name.c_str(), !font.embedded, font.fontId)) return false;
        // The request is remembered after SelectFont has succeeded, so the stored fields describe
        // a font that was really selected.
        m_hasRequest = true;
        m_reselect = false;
        m_requestName = font.name;
        m_requestEmbedded = font.embedded;
        m_requestFontId = font.fontId;
        m_requestExtra = font.extra;
        m_requestVertical = font.vertical;
    }
    // Box and segment operations look up the horizontal glyph even for a vertical font.
    const bool vertical =
        (op == GlyphOp::kBitmap || op == GlyphOp::kPathOutline) && font.vertical;
    if (!LookupFaceAndSize(font, op, antiAlias)) return false;
    // The caller has already picked the glyph, so no character lookup and no substitute font are
    // tried. An index beyond the face's glyph count becomes 0, the missing-glyph shape.
    if (glyph.indexChosen) {
        *index = m_currentFace && glyph.fallbackIndex < FT_ULong(m_currentFace->num_glyphs) ? glyph.fallbackIndex : 0;
        return m_currentFace != nullptr;
    }
    *index = GetGlyphIndex(glyph.code, glyph.unicode, glyph.fallbackIndex, glyph.glyphName,
                           glyph.unicodeFirst, vertical);
    // An index of 0 is accepted as it stands for the other record kinds; just these two go on to
    // the charset default.
    if (*index != 0 || !m_currentRecord ||
        (m_currentRecord->kind != kFontRecordFile && m_currentRecord->kind != kFontRecordMemory + 1))
        return true;

    // A font file without the glyph: try the default font of the name's
    // charset once. The request's own font is selected again for the next
    // glyph.
    m_reselect = true;
    // The outline operations go on with the missing-glyph shape; a box of
    // a glyph no face has stays the default box.
    const bool outlineOp = op == GlyphOp::kPathOutline || op == GlyphOp::kSegments;
    // When no default font can be selected, an outline operation may continue with index 0. If the
    // size lookup is what failed, m_currentFace has been cleared and every operation fails.
    if (!SelectCharsetDefault(GetFontCharset(font.name.c_str())) ||
        !LookupFaceAndSize(font, op, antiAlias))
        return outlineOp && m_currentFace;
    *index = GetGlyphIndex(glyph.code, glyph.unicode, glyph.fallbackIndex, glyph.glyphName,
                           glyph.unicodeFirst, vertical);
    // A bitmap or box with index 0 is reported as a failure, so no missing-glyph box is drawn or
    // measured from the substitute font.
    return *index != 0 || outlineOp;
}

// Returns true when a retry is worthwhile, that is, when the failed attempt was hinted. Since it
// sets FT_LOAD_NO_HINTING itself, a second call for the same glyph returns false and the retry
// cannot repeat. The mark on the record spares later glyphs the failing attempt.
bool CFontEngine::DropFailedHinting(FaceRecord* record) {
    if (!record || (m_loadFlags & FT_LOAD_NO_HINTING)) return false;
    record->hintingFails = true;
    m_loadFlags |= FT_LOAD_NO_HINTING;
    return true;
}

bool CFontEngine::RenderImage(const FontRequest& font, uint32_t index, bool convertTo8Bit,
                              GlyphImage* image) {
    // A face already known to fail with hinting starts unhinted, so a failure here is final.
    if (m_imageFace && m_imageFace->hintingFails) m_loadFlags |= FT_LOAD_NO_HINTING;
    if (RenderImageWithLoadFlags(font, index, convertTo8Bit, image)) return true;
    if (!DropFailedHinting(m_imageFace)) return false;
    // The failed attempt may have filled the slots; without this release the retry would overwrite
    // them and leak the glyphs.
    image->owned.Release();
    return RenderImageWithLoadFlags(font, index, convertTo8Bit, image);
}

// Takes one of three routes: a private copy for glyphs that need a transform or have a synthetic
// style, the large-mask store from 48 pixels in either direction, and FreeType's small-bitmap
// cache for the rest.
bool CFontEngine::RenderImageWithLoadFlags(const FontRequest& font, uint32_t index, bool convertTo8Bit,
                                           GlyphImage* image) {
    FT_Face face = m_currentFace;
    const __DK_MATRIX& text = font.matrix;
    // Pixel sizes have lost their sign, so a mirrored matrix must take the transforming route or
    // its glyph would come out unmirrored.
    const bool skewed = HasSkew(text) || text.a < 0 || text.d < 0;
    const FT_Render_Mode mode =
        (m_loadFlags & FT_LOAD_MONOCHROME) ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL;
    FT_Bitmap view;
    FT_Bitmap_Init(&view);

    if (skewed || m_syntheticStyle != 0) {
        // This bypasses the caches: FT_Glyph_Transform changes a glyph in place, and cached glyphs
        // are shared.
        if (FT_Load_Glyph(face, index, m_loadFlags) != 0) return false;
        FT_Glyph outline = nullptr;
        if (FT_Get_Glyph(face->glyph, &outline) != 0) return false;
        // Handed to the owner at once, so the failure returns below release it.
        image->owned.glyphs[0] = outline;
        FT_Matrix m = ItalicMatrix();
        // A skewed or mirrored matrix replaces the italic shear; the two are not combined.
        if (skewed) m = SkewMatrix(text, true);
        if (skewed || m_syntheticStyle == 2 || m_syntheticStyle == 3)
            FT_Glyph_Transform(outline, &m, nullptr);
        FT_Glyph bitmap = outline;
        // The 0 keeps the source outline alive, so outline and bitmap are separate objects and
        // both are owned.
        if (FT_Glyph_To_Bitmap(&bitmap, mode, nullptr, 0) != 0) return false;
        // FT_Glyph_To_Bitmap leaves the pointer as it was when the glyph is already a bitmap.
        // Storing it again would release the same glyph twice.
        if (bitmap != outline) image->owned.glyphs[1] = bitmap;
        const auto* bg = reinterpret_cast<FT_BitmapGlyph>(bitmap);
        view = bg->bitmap;
        image->left = bg->left;
        image->top = bg->top;
    } else if (m_pixelWidth >= 48 || m_pixelHeight >= 48) {
        return RenderLargeImage(index, convertTo8Bit, mode, image);
    } else {
        FTC_ImageTypeRec type{m_imageFace, m_pixelWidth, m_pixelHeight, FT_Int32(m_loadFlags)};
        FTC_SBit sbit = nullptr;
        // No cache node is requested, so the entry is not pinned and its buffer holds until the
        // next cache call.
        if (FTC_SBitCache_Lookup(m_sbitCache, &type, index, &sbit, nullptr) != 0 || !sbit) return false;
        view.rows = sbit->height;
        view.width = sbit->width;
        view.pitch = sbit->pitch;
        view.buffer = sbit->buffer;
        view.pixel_mode = sbit->format;
        // The cache stores the highest level, the view the number of levels: 255 becomes 256,
        // which needs more than a byte.
        view.num_grays = uint16_t(sbit->max_grays + 1);
        image->left = sbit->left;
        image->top = sbit->top;
    }

    return TakeView(view, convertTo8Bit, image);
}

// Brings FreeType's pixel modes down to the two kinds the callers handle, and points the image at
// the resulting bytes without copying them.
bool CFontEngine::TakeView(FT_Bitmap& view, bool convertTo8Bit, GlyphImage* image) {
    // The copy loops step down from the first row by a positive pitch, so bitmaps stored bottom
    // row first are refused.
    if (view.pitch < 0) return false;
    switch (view.pixel_mode) {
    case FT_PIXEL_MODE_GRAY:
        image->kind = 4;
        image->grays = view.num_grays;
        break;
    case FT_PIXEL_MODE_MONO:
        // One-bit pixels are passed on packed unless the caller wants bytes, in which case they
        // join the conversion below.
        if (!convertTo8Bit) {
            image->kind = 1;
            image->grays = 2;
            break;
        }
        [[fallthrough]];
    case FT_PIXEL_MODE_GRAY2:
    case FT_PIXEL_MODE_GRAY4:
        // Conversion unpacks pixels to one byte each, holding level numbers rather than scaled
        // coverage: one-bit input gives 0 and 1 with num_grays 2. m_scratch is reused, so the next
        // conversion overwrites these bytes.
        if (FT_Bitmap_Convert(m_library, &view, m_scratch, 1) != 0) return false;
        view = *m_scratch;
        image->kind = 4;
        image->grays = view.num_grays;
        break;
    default:
        return false;
    }
    image->rows = int32_t(view.rows);
    image->width = int32_t(view.width);
    image->pitch = view.pitch;
    image->pixels = view.buffer;
    return true;
}

// Every input that can change the pixels takes part, load flags included, so hinted and unhinted
// renders of a glyph are kept apart.
bool CFontEngine::LargeKey::operator==(const LargeKey& other) const {
    return face == other.face && index == other.index && loadFlags == other.loadFlags && width == other.width &&
           height == other.height && convertTo8Bit == other.convertTo8Bit;
}

size_t CFontEngine::LargeKeyHash::operator()(const LargeKey& key) const {
    uint64_t h = std::hash<const void*>()(key.face);
    const auto mix = [&h](uint64_t v) { h = (h ^ v) * 0x100000001B3ull; };
    mix(key.index);
    mix(uint32_t(key.loadFlags));
    // The fields occupy separate bits: the flag bit 0, the 16-bit height bits 1 to 16, the width
    // those above. Width 60, height 50 and true give 7864421.
    mix(uint64_t(key.width) << 17 | uint64_t(key.height) << 1 | uint64_t(key.convertTo8Bit));
    return size_t(h);
}

// The glyph cache keeps the outlines of large glyphs but not their
// bitmaps (its bitmaps hold at most a byte a side): rendering them again
// for each draw was most of a large-text page's time, so their coverage is
// kept here, the same bytes the render gave.
bool CFontEngine::RenderLargeImage(uint32_t index, bool convertTo8Bit, int32_t renderMode, GlyphImage* image) {
    // m_loadFlags also decides the render mode, so renderMode needs no field of its own in the
    // key.
    const LargeKey key{m_imageFace, index, m_loadFlags, m_pixelWidth, m_pixelHeight, convertTo8Bit};
    const LargeMask* kept = m_largeMasks.find(key);
    if (!kept) {
        FTC_ImageTypeRec type{m_imageFace, m_pixelWidth, m_pixelHeight, FT_Int32(m_loadFlags)};
        FT_Glyph cached = nullptr;
        if (FTC_ImageCache_Lookup(m_imageCache, &type, index, &cached, nullptr) != 0) return false;
        FT_Glyph bitmap = cached;
        // An outline is rendered into a new bitmap that the image owns, while the cached outline
        // stays intact. A glyph already cached as a bitmap belongs to the cache and must not be
        // put in a slot.
        if (cached->format != FT_GLYPH_FORMAT_BITMAP) {
            if (FT_Glyph_To_Bitmap(&bitmap, FT_Render_Mode(renderMode), nullptr, 0) != 0) return false;
            image->owned.glyphs[1] = bitmap;
        }
        const auto* bg = reinterpret_cast<FT_BitmapGlyph>(bitmap);
        FT_Bitmap view = bg->bitmap;
        image->left = bg->left;
        image->top = bg->top;
        // Fills the image from the fresh render first, which is what the early returns below hand
        // back.
        if (!TakeView(view, convertTo8Bit, image)) return false;
        // One-bit rows are drawn from the render each time.
        if (image->kind != 4 || image->width < 1 || image->rows < 1) return true;
        LargeMask made;
        made.left = image->left;
        made.top = image->top;
        made.grays = image->grays;
        // The kept copy drops row padding, so its pitch equals its width and RenderGlyphBitmap can
        // share it as it is.
        made.bitmap.width = made.bitmap.pitch = image->width;
        made.bitmap.rows = image->rows;
        auto bytes = std::make_shared<std::vector<uint8_t>>(size_t(image->width) * size_t(image->rows));
        for (int32_t row = 0; row < image->rows; ++row)
            std::memcpy(bytes->data() + size_t(row) * size_t(image->width),
                        image->pixels + size_t(row) * size_t(image->pitch), size_t(image->width));
        made.bitmap.kept = std::move(bytes);
        kept = m_largeMasks.keep(key, std::move(made));
        // A glyph too large to keep is given from its render.
        if (!kept) return true;
    }
    // Stored and newly made masks meet here, and the image is described from the mask, no longer
    // from the render.
    const LargeMask& mask = *kept;
    image->kind = 4;
    image->grays = mask.grays;
    image->left = mask.left;
    image->top = mask.top;
    image->rows = mask.bitmap.rows;
    image->width = mask.bitmap.width;
    image->pitch = mask.bitmap.pitch;
    // The image takes a share of the bytes, so they stay alive for it even if the store drops the
    // entry.
    image->kept = mask.bitmap.kept;
    image->pixels = image->kept->data();
    return true;
}

size_t CFontEngine::LargeMaskCount() const {
    EosMutexLock(m_mutex);
    const size_t count = m_largeMasks.masks.size();
    EosMutexUnlock(m_mutex);
    return count;
}

// On success the caller owns both blocks and gives them back through FreeGlyphDIB. On failure both
// pointers are null, and x and y are not written.
bool CFontEngine::RenderGlyphDIB(const FontRequest& font, const GlyphRequest& glyph, bool antiAlias,
                                 uint8_t** header, uint8_t** bits, double* x, double* y,
                                 bool convertTo8Bit) {
    if (!header || !bits) return false;
    *header = nullptr;
    *bits = nullptr;
    EosMutexLock(m_mutex);
    uint32_t index = 0;
    GlyphImage image;
    // The order matters: PrepareGlyph sets the face, size and flags that RenderImage reads. A
    // glyph without ink, such as a space, has no width or rows and returns false.
    bool drawn = PrepareGlyph(font, glyph, GlyphOp::kBitmap, antiAlias, &index) &&
                 RenderImage(font, index, convertTo8Bit, &image) && image.width > 0 &&
                 image.rows > 0 && image.pixels;
    if (drawn) {
        // The bearing top points up while y grows downwards: a pen at y = 100 with top = 12 puts
        // the first row at 88.
        __DK_BOX box{glyph.x + image.left, glyph.y - image.top, 0, 0};
        box.x1 = box.x0 + image.width;
        box.y1 = box.y0 + image.rows;
        NormalizeDKBox(box);
        const int32_t bpp = image.kind == 4 ? 8 : 1;
        // DIB rows are padded to four bytes. A width of 10 takes 12 bytes at 8 bits per pixel and
        // 4 bytes at 1 bit, of which rowBytes counts 10 and 2 as pixels.
        const size_t stride = (size_t(bpp) * size_t(image.width) + 31) / 32 * 4;
        const size_t rowBytes = image.kind == 4 ? size_t(image.width) : (size_t(image.width) + 7) / 8;
        *header = static_cast<uint8_t*>(std::calloc(1, kDIBHeaderBlockSize));
        *bits = static_cast<uint8_t*>(std::calloc(size_t(image.rows), stride));
        // If just one allocation succeeded, FreeGlyphDIB releases it and nulls both pointers.
        if (!*header || !*bits) {
            FreeGlyphDIB(header, bits);
            drawn = false;
        } else {
            uint8_t* h = *header;
            // The fields follow the standard 40-byte BITMAPINFOHEADER in little-endian order, with
            // the palette directly behind. Fields not written here stay 0 from calloc.
            EosPutLE32(h, 40);
            EosPutLE32(h + 4, uint32_t(image.width));
            EosPutLE32(h + 8, uint32_t(image.rows));
            EosPutLE16(h + 12, 1);
            EosPutLE16(h + 14, uint16_t(bpp));
            uint8_t* palette = h + 40;
            if (bpp == 8) {
                // The level count sizes the palette, so it is held to what an 8-bit index can
                // address.
                const int32_t n = std::clamp(image.grays, 1, 256);
                EosPutLE32(h + 32, uint32_t(n));
                if (n == 256) {
                    // Nearly every glyph has 256 levels: their palette is
                    // made once.
                    static const std::array<uint8_t, 1024> kFullPalette = GreyGlyphPalette();
                    std::memcpy(palette, kFullPalette.data(), kFullPalette.size());
                } else {
                    for (int32_t i = 0; i < n; ++i) {
                        // Spreads the levels evenly from white to black: four levels give 255,
                        // 170, 85 and 0. A single level is handled apart, because n - 1 would
                        // divide by zero.
                        const uint8_t gray = n == 1 ? 255 : uint8_t(255 - i * 255 / (n - 1));
                        palette[4 * i] = palette[4 * i + 1] = palette[4 * i + 2] = gray;
                    }
                }
            } else {
                // Entry 0, the background, becomes white; entry 1 stays black from calloc, so set
                // bits draw black.
                palette[0] = palette[1] = palette[2] = 255;
            }
            // Source and target pitch can differ, so the smallest of the three lengths keeps each
            // copy within both rows. Padding stays zero from calloc.
            const size_t copy = std::min({rowBytes, size_t(image.pitch), stride});
            for (int32_t row = 0; row < image.rows; ++row)
                std::memcpy(*bits + size_t(row) * stride, image.pixels + size_t(row) * size_t(image.pitch), copy);
            if (x) *x = box.x0;
            if (y) *y = box.y0;
        }
    }
    EosMutexUnlock(m_mutex);
    return drawn;
}

// Always asks for bi-level loading. With the pen at zero, x and y return the bearings alone: left,
// and top negated.
bool CFontEngine::RenderGlyphDIBAtOrigin(const FontRequest& font, const GlyphRequest& glyph,
                                         uint8_t** header, uint8_t** bits, double* x, double* y,
                                         bool convertTo8Bit) {
    GlyphRequest atOrigin = glyph;
    atOrigin.x = 0;
    atOrigin.y = 0;
    return RenderGlyphDIB(font, atOrigin, false, header, bits, x, y, convertTo8Bit);
}

// Nulling the caller's pointers makes a repeated call harmless; free accepts null.
void CFontEngine::FreeGlyphDIB(uint8_t** header, uint8_t** bits) {
    if (header) {
        std::free(*header);
        *header = nullptr;
    }
    if (bits) {
        std::free(*bits);
        *bits = nullptr;
    }
}

// Gives one byte per pixel and nothing else: a one-bit render counts as failure unless
// convertTo8Bit is set. On success the bytes are in either kept or pixels, so a reader has to
// check which one is filled.
bool CFontEngine::RenderGlyphBitmap(const FontRequest& font, const GlyphRequest& glyph,
                                    bool antiAlias, GlyphBitmap* bitmap, double* x, double* y,
                                    bool convertTo8Bit) {
    if (!bitmap) return false;
    // Emptied up front, so a failed call leaves no pixels of an earlier glyph behind.
    FreeGlyphBitmap(bitmap);
    EosMutexLock(m_mutex);
    uint32_t index = 0;
    GlyphImage image;
    bool drawn = PrepareGlyph(font, glyph, GlyphOp::kBitmap, antiAlias, &index) &&
                 RenderImage(font, index, convertTo8Bit, &image) && image.width > 0 &&
                 image.rows > 0 && image.pixels && image.kind == 4;
    if (drawn) {
        __DK_BOX box{glyph.x + image.left, glyph.y - image.top, 0, 0};
        box.x1 = box.x0 + image.width;
        box.y1 = box.y0 + image.rows;
        NormalizeDKBox(box);
        bitmap->width = image.width;
        bitmap->rows = image.rows;
        bitmap->pitch = image.width;
        if (image.kept) {
            // A kept mask is shared, not copied.
            bitmap->kept = std::move(image.kept);
        } else {
            // These bytes are borrowed from FreeType and must be copied under the lock. Rows are
            // packed to the glyph width on the way.
            bitmap->pixels.resize(size_t(image.width) * size_t(image.rows));
            for (int32_t row = 0; row < image.rows; ++row)
                std::memcpy(bitmap->pixels.data() + size_t(row) * size_t(image.width),
                            image.pixels + size_t(row) * size_t(image.pitch), size_t(image.width));
        }
        if (x) *x = box.x0;
        if (y) *y = box.y0;
    }
    EosMutexUnlock(m_mutex);
    return drawn;
}

void CFontEngine::FreeGlyphBitmap(GlyphBitmap* bitmap) {
    if (!bitmap) return;
    bitmap->width = bitmap->rows = bitmap->pitch = 0;
    bitmap->pixels.clear();
    // clear alone would keep the capacity; this asks for the memory itself to be returned.
    bitmap->pixels.shrink_to_fit();
    bitmap->kept.reset();
}

// Outlines are loaded hinted for characters from U+2E80 upwards, when the font has bytecode that
// has not failed before. U+4E00 qualifies, U+0041 does not.
void CFontEngine::ChooseOutlineLoadFlags(const GlyphRequest& glyph) {
    m_loadFlags = (m_currentRecord && m_currentRecord->bytecode && !m_currentRecord->hintingFails &&
                   glyph.unicode > 0x2E7F)
                      ? kLoadHinted
                      : kLoadAntiAliased;
}

bool CFontEngine::WalkOutline(const FontRequest& font, const GlyphRequest& glyph, uint32_t index,
                              bool forPath, IDKOutputPath* path, const __DK_MATRIX* transform,
                              std::vector<OutlineSegment>* segments) {
    ChooseOutlineLoadFlags(glyph);
    // A false result means the glyph failed to load, which happens before anything is emitted. The
    // retry therefore cannot add a contour twice.
    if (WalkOutlineWithLoadFlags(font, index, forPath, path, transform, segments)) return true;
    return DropFailedHinting(m_currentRecord) &&
           WalkOutlineWithLoadFlags(font, index, forPath, path, transform, segments);
}

// Loads the outline for the current flags and lends it to use for the length of the call. The
// return value tells whether loading worked: a glyph that is not an outline gives true without use
// being called.
template <typename Use>
bool CFontEngine::WithOutline(const FontRequest& font, uint32_t index, bool forPath, Use&& use) {
    FT_Face face = m_currentFace;
    const __DK_MATRIX& text = font.matrix;
    const bool skew = HasSkew(text);
    const bool italic = m_syntheticStyle == 2 || m_syntheticStyle == 3;
    OwnedGlyphs owned;
    FT_Glyph source = nullptr;
    if (skew || italic) {
        if (FT_Load_Glyph(face, index, m_loadFlags) != 0 || FT_Get_Glyph(face->glyph, &source) != 0)
            return false;
        // The private copy is released when this function returns, so use must not keep a pointer
        // into it.
        owned.glyphs[0] = source;
        FT_Matrix m = ItalicMatrix();
        // Mirroring is applied for paths and left out for segment lists, which stay in the glyph's
        // own orientation.
        if (skew || (forPath && (text.a < 0 || text.d < 0))) m = SkewMatrix(text, forPath);
        FT_Glyph_Transform(source, &m, nullptr);
    } else {
        FTC_ImageTypeRec type{m_imageFace, m_pixelWidth, m_pixelHeight, FT_Int32(m_loadFlags)};
        // This glyph belongs to the cache, so it is not put in owned, and use must not alter it.
        if (FTC_ImageCache_Lookup(m_imageCache, &type, index, &source, nullptr) != 0) return false;
    }
    if (source->format == FT_GLYPH_FORMAT_OUTLINE) use(reinterpret_cast<FT_OutlineGlyph>(source)->outline);
    return true;
}

bool CFontEngine::WalkOutlineWithLoadFlags(const FontRequest& font, uint32_t index, bool forPath,
                                           IDKOutputPath* path, const __DK_MATRIX* transform,
                                           std::vector<OutlineSegment>* segments) {
    return WithOutline(font, index, forPath, [&](FT_Outline& outline) {
        OutlineSink sink;
        sink.path = path;
        sink.transform = transform;
        sink.segments = segments;
        FT_Outline_Funcs funcs{};
        funcs.move_to = OutlineSink::MoveTo;
        funcs.line_to = OutlineSink::LineTo;
        funcs.conic_to = OutlineSink::ConicTo;
        funcs.cubic_to = OutlineSink::CubicTo;
        // The zeroed funcs leave shift and delta at 0, so points arrive as plain 26.6 values.
        FT_Outline_Decompose(&outline, &funcs, &sink);
        if (path) path->CloseFigure();
    });
}

// The antiAlias argument passed on has no effect here, since LookupFaceAndSize reads it for
// bitmaps alone.
bool CFontEngine::AddGlyphOutlineToPath(const FontRequest& font, const GlyphRequest& glyph,
                                        IDKOutputPath* path, const __DK_MATRIX& transform) {
    if (!path) return false;
    EosMutexLock(m_mutex);
    uint32_t index = 0;
    const bool done = PrepareGlyph(font, glyph, GlyphOp::kPathOutline, true, &index) &&
                      WalkOutline(font, glyph, index, true, path, &transform, nullptr);
    EosMutexUnlock(m_mutex);
    return done;
}

// Matrix and phase are compared as rounded integers, so placements that differ by less than the
// rounding step share a mask.
bool CFontEngine::TurnedKey::operator==(const TurnedKey& other) const {
    return face == other.face && index == other.index && loadFlags == other.loadFlags && style == other.style &&
           outlineSize == other.outlineSize && std::equal(matrix, matrix + 4, other.matrix) &&
           phase[0] == other.phase[0] && phase[1] == other.phase[1];
}

size_t CFontEngine::TurnedKeyHash::operator()(const TurnedKey& key) const {
    uint64_t h = std::hash<const void*>()(key.face);
    const auto mix = [&h](uint64_t v) { h = (h ^ v) * 0x100000001B3ull; };
    mix(key.index);
    // Flags and style take 32 bits each, so neither disturbs the other.
    mix(uint32_t(key.loadFlags) | uint64_t(uint32_t(key.style)) << 32);
    mix(key.outlineSize);
    for (int32_t entry : key.matrix) mix(uint32_t(entry));
    // phase[1] stays below kTurnedPhases, so each pair gives a different number.
    mix(uint32_t(key.phase[0] * kTurnedPhases + key.phase[1]));
    return size_t(h);
}

// Reports two results. A false return means the glyph did not load and may be tried unhinted; true
// with *filled false means it loaded but yields no mask, so a retry would not help.
bool CFontEngine::RenderTurnedMask(const FontRequest& font, uint32_t index, const TurnedKey& key, TurnedMask* mask,
                                   bool* filled) {
    *filled = false;
    const bool loaded = WithOutline(font, index, true, [&](FT_Outline& source) {
        FT_Outline outline{};
        // The source may belong to the image cache, so the points are moved in a copy.
        if (FT_Outline_New(m_library, FT_UInt(source.n_points), source.n_contours, &outline) != 0) return;
        if (FT_Outline_Copy(&source, &outline) != 0) {
            FT_Outline_Done(m_library, &outline);
            return;
        }
        // The glyph is filled by nonzero winding, as its path is.
        outline.flags &= ~FT_OUTLINE_EVEN_ODD_FILL;
        // Outline pixels (y up, 26.6) through the kept matrix, the origin at
        // its phase, into device pixels with y turned up for the rasteriser.
        const double unit = 1.0 / (64.0 * key.outlineSize);
        // Key entries are the transform times the font size in 64ths, and the division undoes
        // both. At size 12, a transform entry of 1.5 is kept as 1152, and 1152 / 768 gives 1.5
        // device pixels per outline pixel.
        const double a = key.matrix[0] * unit, b = key.matrix[1] * unit;
        const double c = key.matrix[2] * unit, d = key.matrix[3] * unit;
        const double x0 = double(key.phase[0]) / kTurnedPhases, y0 = double(key.phase[1]) / kTurnedPhases;
        for (FT_Vector& point : std::span(outline.points, size_t(outline.n_points))) {
            const double px = point.x / 64.0, py = point.y / 64.0;
            point.x = FT_Pos(std::lround((a * px + c * py + x0) * 64));
            // FreeType rasterises with y upwards, so device y is negated: 2.5 pixels down becomes
            // -160.
            point.y = FT_Pos(-std::lround((b * px + d * py + y0) * 64));
        }
        FT_BBox box{};
        FT_Outline_Get_CBox(&outline, &box);
        // Edges are widened to whole pixels so that partly covered border pixels are included. An
        // outline without points gets an empty box.
        const FT_Pos left = outline.n_points > 0 ? FT_Pos(std::floor(box.xMin / 64.0)) : 0;
        const FT_Pos bottom = outline.n_points > 0 ? FT_Pos(std::floor(box.yMin / 64.0)) : 0;
        const FT_Pos right = outline.n_points > 0 ? FT_Pos(std::ceil(box.xMax / 64.0)) : 0;
        const FT_Pos top = outline.n_points > 0 ? FT_Pos(std::ceil(box.yMax / 64.0)) : 0;
        mask->left = int32_t(left);
        // Back to y downwards: a highest point at 10.9 pixels gives top 11 and a stored -11.
        mask->top = int32_t(-top);
        GlyphBitmap& bitmap = mask->bitmap;
        bitmap.width = int32_t(right - left);
        bitmap.rows = int32_t(top - bottom);
        bitmap.pitch = bitmap.width;
        // Points far outside the em (a damaged program) are filled from the
        // outline as a path, which the device clips.
        if (int64_t(bitmap.width) * bitmap.rows > kTurnedMaskPixels) {
            // Checked before the buffer is allocated, with a 64-bit product so that a huge box
            // cannot overflow the test.
            FT_Outline_Done(m_library, &outline);
            return;
        }
        auto bytes = std::make_shared<std::vector<uint8_t>>(size_t(bitmap.width) * size_t(bitmap.rows), 0);
        *filled = true;
        // An empty mask counts as filled, so blank glyphs are kept too and not loaded again.
        if (!bytes->empty()) {
            // Moves the lower left corner of the box to the bitmap's origin; the part outside the
            // bitmap would otherwise be clipped away.
            FT_Outline_Translate(&outline, -left * 64, -bottom * 64);
            FT_Bitmap target;
            FT_Bitmap_Init(&target);
            target.rows = unsigned(bitmap.rows);
            target.width = unsigned(bitmap.width);
            // A positive pitch makes FreeType write the top row first, the order the other glyph
            // bitmaps use.
            target.pitch = bitmap.pitch;
            target.buffer = bytes->data();
            target.pixel_mode = FT_PIXEL_MODE_GRAY;
            target.num_grays = 256;
            *filled = FT_Outline_Get_Bitmap(m_library, &outline, &target) == 0;
        }
        // Kept masks are handed out shared.
        bitmap.kept = std::move(bytes);
        FT_Outline_Done(m_library, &outline);
    });
    return loaded;
}

// Gives a glyph's coverage under a rotating or scaling transform, with the device position of its
// top left pixel. False means that no mask was made, and bitmap is then empty with left and top
// not written.
bool CFontEngine::RenderTransformedGlyph(const FontRequest& font, const GlyphRequest& glyph,
                                         const __DK_MATRIX& transform, GlyphBitmap* bitmap, int32_t* left,
                                         int32_t* top) {
    if (!bitmap || !left || !top) return false;
    FreeGlyphBitmap(bitmap);
    // The outline size is an upright square; the matrix and the origin
    // within the range the masks are made for.
    const double size = font.matrix.a;
    const double entries[4] = {transform.a * size, transform.b * size, transform.c * size, transform.d * size};
    const double limit = double(kTurnedMaskEm);
    // Requires an upright square font matrix with a whole size of at least 1. The comparisons are
    // written negated so that NaN fails them as well.
    if (font.matrix.b != 0 || font.matrix.c != 0 || font.matrix.a != font.matrix.d || !(size >= 1) ||
        size != std::floor(size) ||
        font.hScale != 1 || font.vScale != 1 ||
        !std::all_of(entries, entries + 4, [limit](double v) { return std::fabs(v) <= limit; }) ||
        !(std::fabs(transform.e) < 1e9 && std::fabs(transform.f) < 1e9)) {
        return false;
    }
    const auto place = [](double v, int32_t* phase) {
        // Splits a coordinate into a whole pixel and a rounded sub-pixel phase. floor keeps the
        // fraction positive, so -0.25 becomes pixel -1 plus 0.75. A fraction that rounds up to a
        // full pixel is carried over, which keeps the phase below kTurnedPhases.
        double whole = std::floor(v);
        *phase = int32_t(std::lround((v - whole) * kTurnedPhases));
        if (*phase == kTurnedPhases) {
            whole += 1;
            *phase = 0;
        }
        return int64_t(whole);
    };
    TurnedKey key{};
    const int64_t originX = place(transform.e, &key.phase[0]), originY = place(transform.f, &key.phase[1]);
    // Rounded to 64ths so that nearly equal matrices find the same mask; the mask is rendered from
    // these rounded values, not from the exact transform.
    for (int i = 0; i < 4; ++i) key.matrix[i] = int32_t(std::lround(entries[i] * 64));
    EosMutexLock(m_mutex);
    uint32_t index = 0;
    bool drawn = PrepareGlyph(font, glyph, GlyphOp::kPathOutline, true, &index);
    const TurnedMask* mask = nullptr;
    // The first pass uses the chosen flags, the second runs unhinted after a failed load. A mask
    // found, made or ruled out ends the loop.
    for (int attempt = 0; drawn && !mask && attempt < 2; ++attempt) {
        if (attempt == 0) {
            ChooseOutlineLoadFlags(glyph);
        } else if (!DropFailedHinting(m_currentRecord)) {
            break;
        }
        // Filled in on each pass because DropFailedHinting changes the flags, and the unhinted
        // mask needs its own key.
        key.face = m_imageFace;
        key.index = index;
        key.loadFlags = m_loadFlags;
        key.style = m_syntheticStyle;
        // The checks above demand scale 1 and a whole size, so the truncated pixel width equals
        // the font size.
        key.outlineSize = m_pixelWidth;
        if ((mask = m_turnedMasks.find(key))) break;
        // A glyph that fails to load hinted is tried again unhinted, as its
        // outline is; one without an outline to fill has no mask.
        TurnedMask made;
        bool filled = false;
        // The glyph did not load; the next pass drops hinting, or ends the loop if it was already
        // off.
        if (!RenderTurnedMask(font, index, key, &made, &filled)) continue;
        if (!filled) break;
        // (A turned mask's pixels are bounded well below the budget.)
        mask = m_turnedMasks.keep(key, std::move(made));
    }
    drawn = mask != nullptr;
    // The mask was made relative to the whole-pixel origin, so that origin is added back here. The
    // bitmap shares the kept bytes rather than copying them.
    if (drawn) {
        *bitmap = mask->bitmap;
        *left = int32_t(originX + mask->left);
        *top = int32_t(originY + mask->top);
    }
    EosMutexUnlock(m_mutex);
    return drawn;
}

size_t CFontEngine::TurnedMaskCount() const {
    EosMutexLock(m_mutex);
    const size_t count = m_turnedMasks.masks.size();
    EosMutexUnlock(m_mutex);
    return count;
}

// Segments are appended to whatever the list already holds, in pixels at the font's size with y
// upwards and no placement applied.
bool CFontEngine::GetGlyphOutline(const FontRequest& font, const GlyphRequest& glyph,
                                  std::vector<OutlineSegment>* segments) {
    if (!segments) return false;
    EosMutexLock(m_mutex);
    uint32_t index = 0;
    const bool done = PrepareGlyph(font, glyph, GlyphOp::kSegments, true, &index) &&
                      WalkOutline(font, glyph, index, false, nullptr, nullptr, segments);
    EosMutexUnlock(m_mutex);
    return done;
}

bool CFontEngine::GetGlyphBBox(const FontRequest& font, const GlyphRequest& glyph, __DK_BOX* box) {
    if (!box) return false;
    *box = __DK_BOX{0, -0.3, 1, 0.95};
    // The default box is already in place, so a caller that ignores a false result still has a
    // usable box.
    EosMutexLock(m_mutex);
    uint32_t index = 0;
    // Skips the pixel sizes altogether: unscaled loading gives coordinates in font units,
    // independent of the request's scale and matrix.
    bool done = PrepareGlyph(font, glyph, GlyphOp::kBox, true, &index) && m_currentFace &&
                FT_Load_Glyph(m_currentFace, index, kLoadUnscaled) == 0 &&
                m_currentFace->glyph->format == FT_GLYPH_FORMAT_OUTLINE &&
                m_currentFace->units_per_EM > 0;
    if (done) {
        FT_BBox cbox;
        // The control box encloses the curves' control points as well, so it can be larger than
        // the visible shape.
        FT_Outline_Get_CBox(&m_currentFace->glyph->outline, &cbox);
        // The result is in fractions of the em: with 2048 units per em, an xMax of 1024 gives 0.5.
        const double em = m_currentFace->units_per_EM;
        *box = __DK_BOX{cbox.xMin / em, cbox.yMin / em, cbox.xMax / em, cbox.yMax / em};
    }
    EosMutexUnlock(m_mutex);
    return done;
}
