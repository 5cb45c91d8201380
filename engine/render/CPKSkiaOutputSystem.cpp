// The DRUX-side output system: target, layers, state, clipping, paths and
// images.
#include "render/CPKSkiaOutputSystem.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "foundation/Geometry2D.h"
#include "render/CPKSkiaOutputImage.h"
#include "render/CairoBridge.h"
#include "render/GlyphGamma.h"
#include "render/PixelMath.h"
#include "render/RenderCanvas.h"
#include "render/RenderGeometry.h"
#include "render/SkiaOutputBrush.h"
#include "render/SkiaOutputPath.h"
#include "render/SkiaOutputPen.h"
#include "render/SkiaOutputRegion.h"

using namespace PixelMath;

namespace {

// Frees an image the system made but could not fill.
IDKOutputImage* Keep(IDKOutputImage* image) {
    // The image constructors report failure only by leaving no bitmap, so the Create methods pass
    // their new image through here. A caller such as BeginLayer can then rely on a non-null image
    // having a bitmap.
    if (image && !image->GetBitmap()) {
        delete image;
        return nullptr;
    }
    return image;
}

bool IsFiniteBox(const __DK_BOX& b) {
    return std::isfinite(b.x0) && std::isfinite(b.y0) && std::isfinite(b.x1) && std::isfinite(b.y1);
}

}  // namespace

CCPKSkiaOutputSystem::CCPKSkiaOutputSystem() {
    // Starts as the identity table, so values pass unchanged until SetGamma refills it.
    for (int i = 0; i < 256; ++i) m_gammaTable[i] = static_cast<uint8_t>(i);
}

CCPKSkiaOutputSystem::~CCPKSkiaOutputSystem() {
    EndDevice();
    // A failed grey conversion leaves the target attached; let it go now.
    ReleaseTarget();
}

// ---- Target ------------------------------------------------------------------

int CCPKSkiaOutputSystem::BeginDevice(int type, const __DK_BITMAPBUFFER_DEV* target, int printing,
                                      const CPKPrintOptions* printOptions, const double* viewTransform) {
    // Arguments refused here leave a device that is already open untouched. The checks on kind,
    // size and stride come after the old device is closed, so failing one of those leaves no
    // device open.
    if (type != 1 || !target || target->lWidth < 1 || target->lHeight < 1 || target->nDPI < 1 || !target->pbyBuffer)
        return 0;
    // Ending the open device first lets a grey page be written back to its buffer. If that
    // conversion fails, EndDevice keeps the canvas, and the next line lets it go without
    // converting.
    if (m_canvas) EndDevice();
    if (m_canvas) ReleaseTarget();
    m_resX = m_resY = target->nDPI;
    int32_t kind = target->nKind;
    if (kind != kDKPixelKindRGB32 && kind != kDKPixelKindGrey8 && kind != kDKPixelKindARGB32) return 0;
    // Cairo's image surfaces stop at 32,767 pixels a side; rows must hold
    // the pixels and, for 32-bit kinds, start on a word.
    if (target->lWidth > CRenderBitmap::kMaxSide || target->lHeight > CRenderBitmap::kMaxSide) return 0;
    int32_t width = static_cast<int32_t>(target->lWidth), height = static_cast<int32_t>(target->lHeight);
    int64_t stride = target->lStride;
    if (stride > INT_MAX) return 0;

    cairo_surface_t* surface = nullptr;
    if (kind == kDKPixelKindGrey8) {
        if (stride < width) return 0;
        auto grey = std::make_unique<CRenderBitmap>();
        auto color = std::make_unique<CRenderBitmap>();
        // The grey bitmap is laid over the caller's buffer, while drawing goes to a separate
        // colour bitmap. The caller's buffer receives the result only in EndDevice.
        if (!grey->InstallPixels(CRenderBitmap::kIndex8, width, height, target->pbyBuffer, size_t(stride)) ||
            !color->ConfigureTarget(CRenderBitmap::kARGB32, width, height) || !color->AllocPixels()) {
            return 0;
        }
        // The colour bitmap starts as the grey page, so that what is not
        // drawn over comes back unchanged.
        for (int32_t y = 0; y < height; ++y) {
            const uint8_t* g = grey->Row8(y);
            uint32_t* c = color->Row32(y);
            // The multiplication copies the grey value into the three colour bytes: 0x80 gives
            // 0xFF808080.
            for (int32_t x = 0; x < width; ++x) c[x] = 0xFF000000u | uint32_t(g[x]) * 0x010101u;
        }
        // The surface refers to the colour bitmap's pixels. Moving the unique_ptr below moves only
        // the ownership, not the bitmap, so the surface still points to the right memory.
        surface = CreateSurfaceForBitmap(*color);
        m_greyBitmap = std::move(grey);
        m_colorBitmap = std::move(color);
    } else {
        cairo_format_t format = kind == kDKPixelKindRGB32 ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32;
        // Both formats take four bytes a pixel, so a width of 100 needs a stride of at least 400.
        // The test also turns away zero and negative strides.
        if (stride < cairo_format_stride_for_width(format, width) || stride % 4 != 0) return 0;
        // Cairo does not copy this buffer, so drawing lands directly in the caller's memory, which
        // must stay valid until the device is ended.
        surface = cairo_image_surface_create_for_data(target->pbyBuffer, format, width, height, int(stride));
    }
    m_canvas = CRenderCanvas::Create(surface);
    // Drops this function's own reference; cairo surfaces are reference counted.
    if (surface) cairo_surface_destroy(surface);
    if (!m_canvas) {
        // The bitmaps were already stored in the members, so a failed canvas has to clear them
        // again.
        m_greyBitmap.reset();
        m_colorBitmap.reset();
        return 0;
    }
    m_kind = kind;
    m_printing = printing & 0xFF;
    m_hasPrintOptions = printOptions != nullptr;
    // The options are copied, so the caller's structure is not needed after this call.
    m_printOptions = printOptions ? *printOptions : CPKPrintOptions{};
    m_hasViewTransform = viewTransform != nullptr;
    // Reads three doubles, so a non-null viewTransform must point to at least that many.
    if (viewTransform) std::copy(viewTransform, viewTransform + 3, m_viewTransform);
    return 1;
}

void CCPKSkiaOutputSystem::ReleaseTarget() {
    // Layer canvases and the target's draw over pixels that outlive them;
    // the colour bitmap goes after the canvas over it.
    m_canvas.reset();
    while (!m_layers.empty()) m_layers.pop_back();
    m_colorBitmap.reset();
    m_greyBitmap.reset();
}

// Returns 1 when no device is open. For a grey target the conversion comes before ReleaseTarget,
// which frees both bitmaps; if it fails, 0 is returned with the target and its state still in
// place. Gamma, pen and brush are not reset and carry over to the next device.
int CCPKSkiaOutputSystem::EndDevice() {
    m_glyphColorsValid = false;
    if (!m_canvas) return 1;
    if (m_kind == kDKPixelKindGrey8) {
        // Announces direct pixel access before the bitmap behind the canvas is read.
        m_canvas->BeginPixelAccess();
        if (!ConvertToGrey(m_colorBitmap.get(), m_greyBitmap.get())) return 0;
    }
    ReleaseTarget();
    m_resX = m_resY = 0;
    m_printing = 0;
    m_hasPrintOptions = false;
    m_printOptions = {};
    m_flags = 0;
    m_displayFlags = 0;
    m_textMode = 0;
    m_hasViewTransform = false;
    m_kind = 0;
    return 1;
}

int CCPKSkiaOutputSystem::ConvertToGrey(const CRenderBitmap* source, CRenderBitmap* destination) {
    if (!source || !destination || !source->HasPixels() || !destination->HasPixels() ||
        source->Width() != destination->Width() || source->Height() != destination->Height() ||
        destination->GetFormat() != CRenderBitmap::kIndex8) {
        return 0;
    }
    for (int32_t y = 0; y < source->Height(); ++y) {
        uint8_t* out = destination->Row8(y);
        for (int32_t x = 0; x < source->Width(); ++x) {
            uint32_t c = source->PixelAt(x, y);
            uint8_t a = Alpha(c);
            // Colours are stored premultiplied, so they are divided by alpha before weighting.
            uint32_t r = Unmultiply(Red(c), a), g = Unmultiply(Green(c), a), b = Unmultiply(Blue(c), a);
            // The weights add up to 16, which the shift divides out. Equal channels therefore keep
            // their value, as 16 * 200 >> 4 is 200, while pure red gives 5 * 255 >> 4 = 79.
            out[x] = static_cast<uint8_t>((5 * r + 7 * g + 4 * b) >> 4);
        }
    }
    return 1;
}

void CCPKSkiaOutputSystem::GetResolution(double* x, double* y) {
    // Without a canvas the default resolution is reported, whatever an earlier device had set.
    double rx = m_canvas ? m_resX : __DK_BITMAPBUFFER_DEV::kDefaultDPI;
    double ry = m_canvas ? m_resY : __DK_BITMAPBUFFER_DEV::kDefaultDPI;
    if (x) *x = rx;
    if (y) *y = ry;
}

// ---- Layers ------------------------------------------------------------------

IDKOutputImage* CCPKSkiaOutputSystem::BeginLayer(int32_t width, int32_t height) {
    // The returned image belongs to the caller, but the layer's canvas draws into its bitmap, so
    // it has to live until EndLayer has dropped that canvas.
    if (!m_canvas) return nullptr;
    IDKOutputImage* image = CreateImage(width, height);
    if (!image) return nullptr;
    std::unique_ptr<CRenderCanvas> canvas = CRenderCanvas::CreateForLayer(image->GetBitmap());
    if (!canvas) {
        delete image;
        return nullptr;
    }
    // The current canvas is set aside only once the new one exists, so a failure above leaves
    // drawing where it was.
    m_layers.push_back(std::move(m_canvas));
    m_canvas = std::move(canvas);
    return image;
}

void CCPKSkiaOutputSystem::EndLayer() {
    if (m_layers.empty()) return;
    // Assigning the saved canvas destroys the layer's canvas. A call without an open layer does
    // nothing.
    m_canvas = std::move(m_layers.back());
    m_layers.pop_back();
}

// ---- State -------------------------------------------------------------------

void CCPKSkiaOutputSystem::EnsurePenAndBrush() {
    // The flags come from m_flags, so a pen or brush made on first use starts with the render
    // flags in force at that moment.
    uint32_t p = ((m_flags & kFlagAntialias) ? CRenderPaint::kAntiAlias : 0u) |
                 ((m_flags & kFlagImageSmoothing) ? CRenderPaint::kFilterBitmap : 0u);
    if (!m_pen) {
        m_pen = std::make_unique<CSkiaOutputPen>();
        m_pen->GetPaint().SetFlags(p);
    }
    if (!m_brush) {
        m_brush = std::make_unique<CSkiaOutputBrush>();
        m_brush->GetPaint().SetFlags(p);
    }
}

IDKOutputBrush* CCPKSkiaOutputSystem::GetBrush() {
    EnsurePenAndBrush();
    // The system keeps ownership of the brush, as of the pen below; callers must not delete them.
    return m_brush.get();
}

IDKOutputPen* CCPKSkiaOutputSystem::GetPen() {
    EnsurePenAndBrush();
    return m_pen.get();
}

void CCPKSkiaOutputSystem::SetRenderFlags(uint32_t flags) {
    // Stored before EnsurePenAndBrush, which reads it when it has to create the pen or brush.
    m_flags = flags;
    uint32_t p = ((flags & kFlagAntialias) ? CRenderPaint::kAntiAlias : 0u) |
                 ((flags & kFlagImageSmoothing) ? CRenderPaint::kFilterBitmap : 0u);
    EnsurePenAndBrush();
    m_imagePaint.SetFlags(p);
    m_pen->GetPaint().SetFlags(p);
    m_brush->GetPaint().SetFlags(p);
    m_textMode = 0;
    // Subpixel text needs fine rendering, an RGB32 target and no open layer, as they stand at this
    // call. The flags therefore have to be set after BeginDevice, which sets m_kind. If both
    // subpixel orders are given, the first wins.
    if ((flags & kFlagFineRendering) && m_layers.empty() && m_kind == kDKPixelKindRGB32) {
        m_textMode = (flags & kFlagSubpixelOrder1) ? 1 : (flags & kFlagSubpixelOrder2) ? 2 : 0;
    }
}

void CCPKSkiaOutputSystem::SetGamma(double gamma) {
    if (gamma == m_gamma) return;
    m_gamma = StoredGamma(gamma);
    FillGammaTable(m_gamma, m_gammaTable);
    // The cached glyph colours depend on the gamma table and must be worked out again once it
    // changes.
    m_glyphColorsValid = false;
}

// ---- Paths and clips -----------------------------------------------------------

IDKOutputPath* CCPKSkiaOutputSystem::CreatePath(IDKOutputPath* copyFrom) {
    // The new path belongs to the caller. Segments of copyFrom are appended to it, and a null
    // copyFrom gives an empty path.
    auto* path = new CSkiaOutputPath();
    if (copyFrom) path->AppendPath(copyFrom);
    return path;
}

void CCPKSkiaOutputSystem::StrokePath(IDKOutputPath* path) {
    // A null path or one of another class makes the cast give null, and nothing is drawn.
    auto* p = dynamic_cast<CSkiaOutputPath*>(path);
    if (!m_canvas || !p) return;
    EnsurePenAndBrush();
    DrawPathWithPaint(m_canvas->Context(), p->GetPath(), m_pen->GetPaint());
}

void CCPKSkiaOutputSystem::FillPath(IDKOutputPath* path) {
    auto* p = dynamic_cast<CSkiaOutputPath*>(path);
    if (!m_canvas || !p) return;
    EnsurePenAndBrush();
    DrawPathWithPaint(m_canvas->Context(), p->GetPath(), m_brush->GetPaint());
}

void CCPKSkiaOutputSystem::DrawPath(IDKOutputPath* path, int fill, int stroke) {
    auto* p = dynamic_cast<CSkiaOutputPath*>(path);
    // Unlike StrokePath and FillPath, this does not create the pen and brush, so they must exist
    // already through GetPen, GetBrush, SetRenderFlags or one of those two.
    if (!m_canvas || !p || !m_pen || !m_brush) return;
    CRenderPaint& penPaint = m_pen->GetPaint();
    CRenderPaint& brushPaint = m_brush->GetPaint();
    uint32_t remembered = penPaint.GetFlags();
    // For this one drawing, fine rendering alone decides on antialiasing, in place of the flags
    // the paints carry.
    uint32_t flags = UsesFineRendering() ? uint32_t(CRenderPaint::kAntiAlias) : 0u;
    penPaint.SetFlags(flags);
    brushPaint.SetFlags(flags);
    cairo_t* cr = m_canvas->Context();
    // The fill comes first so that the stroke lies on top of it along the edge.
    if (fill) DrawPathWithPaint(cr, p->GetPath(), brushPaint);
    if (stroke) DrawPathWithPaint(cr, p->GetPath(), penPaint);
    penPaint.SetFlags(remembered);
    brushPaint.SetFlags(remembered);
}

IDKOutputRegion* CCPKSkiaOutputSystem::SaveClip() {
    if (!m_canvas) return nullptr;
    // The region belongs to the caller, who hands it back once, either to RestoreClip or to
    // FreeClip. Both delete it.
    return new CSkiaOutputRegion(m_canvas->GetClip());
}

void CCPKSkiaOutputSystem::RestoreClip(IDKOutputRegion* clip) {
    auto* r = dynamic_cast<CSkiaOutputRegion*>(clip);
    if (m_canvas && r) m_canvas->ClipRegion(r->GetRegion(), CRenderRegion::kReplace);
    // Deleted even when there is no canvas or the region is of another class, so the pointer must
    // not be used after this call.
    delete clip;
}

void CCPKSkiaOutputSystem::FreeClip(IDKOutputRegion* clip) { delete clip; }

__DK_BOX CCPKSkiaOutputSystem::GetClipBounds() {
    CRenderRect r;
    // No canvas or no clip bounds gives a box of zeros, which a caller cannot tell from an empty
    // clip at the origin.
    if (!m_canvas || !m_canvas->GetLocalClipBounds(&r)) return {0, 0, 0, 0};
    return {r.left, r.top, r.right, r.bottom};
}

void CCPKSkiaOutputSystem::ClipPath(IDKOutputPath* path, int mode) {
    auto* p = dynamic_cast<CSkiaOutputPath*>(path);
    if (!m_canvas || !p) return;
    m_canvas->ClipPath(p->GetPath(), CRenderRegion::OpOfClipMode(mode));
}

void CCPKSkiaOutputSystem::ClipRegion(IDKOutputRegion* region, int mode) {
    auto* r = dynamic_cast<CSkiaOutputRegion*>(region);
    if (!m_canvas || !r) return;
    m_canvas->ClipRegion(r->GetRegion(), CRenderRegion::OpOfClipMode(mode));
}

void CCPKSkiaOutputSystem::ClipRect(int mode, double x0, double y0, double x1, double y1) {
    if (!m_canvas) return;
    m_canvas->ClipRect({float(x0), float(y0), float(x1), float(y1)}, CRenderRegion::OpOfClipMode(mode));
}

IDKOutputRegion* CCPKSkiaOutputSystem::CreateRegion() { return new CSkiaOutputRegion(); }

// ---- Images -------------------------------------------------------------------

IDKOutputImage* CCPKSkiaOutputSystem::CreateImage(int32_t width, int32_t height) {
    return Keep(new CCPKSkiaOutputImage(width, height));
}

IDKOutputImage* CCPKSkiaOutputSystem::CreateImageFromDIB(const DKBitmapInfoHeader* info, const void* data,
                                                         uint64_t dataLength) {
    return Keep(new CCPKSkiaOutputImage(info, data, dataLength));
}

IDKOutputImage* CCPKSkiaOutputSystem::CreateImageFromStream(IEosStream* stream) {
    return Keep(new CCPKSkiaOutputImage(stream));
}

IDKOutputImage* CCPKSkiaOutputSystem::CreateImageFromFile(const wchar_t* path) {
    return Keep(new CCPKSkiaOutputImage(path));
}

IDKOutputImage* CCPKSkiaOutputSystem::CreateScaledImageFromFile(const wchar_t* path, const double* sizeRecord,
                                                                const __DK_MATRIX* transform, float tag) {
    return Keep(new CCPKSkiaOutputImage(path, sizeRecord, transform, tag));
}

IDKOutputImage* CCPKSkiaOutputSystem::CreateScaledImageFromStream(IEosStream* stream, const double* sizeRecord,
                                                                  const __DK_MATRIX* transform, float tag) {
    return Keep(new CCPKSkiaOutputImage(stream, sizeRecord, transform, tag));
}

IDKOutputImage* CCPKSkiaOutputSystem::CreateImageFromDIBEx(const DKBitmapInfoHeader* info, const void* data,
                                                           uint64_t dataLength, void*, const __DK_MATRIX* transform) {
    return Keep(new CCPKSkiaOutputImage(info, data, dataLength, transform));
}

void CCPKSkiaOutputSystem::DrawImageAt(IDKOutputImage* image, const __DK_POS* position, const __DK_MATRIX* matrix,
                                       double opacity) {
    // The opacity test is negated so that NaN is refused along with negative values. The bitmap is
    // checked before the image's size is used.
    if (!image || !position || !m_canvas || !(opacity >= 0) || !image->GetBitmap()) return;
    __DK_BOX box{position->x, position->y, position->x + image->GetWidth(), position->y + image->GetHeight()};
    DrawImage(image, &box, matrix, opacity);
}

void CCPKSkiaOutputSystem::DrawImage(IDKOutputImage* image, const __DK_BOX* box, const __DK_MATRIX* matrix,
                                     double opacity) {
    if (!image || !box || !m_canvas || !(opacity >= 0)) return;
    CRenderBitmap* bitmap = image->GetBitmap();
    if (!bitmap || !bitmap->HasPixels() || !IsFiniteBox(*box)) return;
    // A matrix that cannot be inverted draws nothing.
    if (matrix && !IsUsableMatrix(DKMatrixToSkMatrix(*matrix))) return;
    // An opacity of 0.5 gives alpha 127. From 1 upwards the paint keeps the 255 that the end of
    // each drawing restores.
    if (opacity < 1) m_imagePaint.SetAlpha(static_cast<uint8_t>(std::clamp(std::trunc(opacity * 255), 0.0, 255.0)));
    // A rotated box cannot be described by two corners, so it is drawn through the matrix.
    // Otherwise the two corners are transformed here, and the result can be snapped to whole
    // pixels.
    if (matrix && IsDKMatrixRotated(*matrix)) {
        // Drawn through the matrix itself, which replaces the canvas's for
        // this one drawing.
        if (m_canvas->Save() && m_canvas->SetMatrix(DKMatrixToSkMatrix(*matrix))) {
            DrawBitmapRect(m_canvas->Context(), *bitmap, nullptr, DKBoxToSkRect(*box), m_imagePaint);
        }
        m_canvas->Restore();
    } else {
        __DK_BOX b = *box;
        if (matrix) {
            __DK_POS p0{b.x0, b.y0}, p1{b.x1, b.y1};
            TransformDKPos(*matrix, p0);
            TransformDKPos(*matrix, p1);
            b = {p0.x, p0.y, p1.x, p1.y};
        }
        // Checked again because finite corners can overflow to infinity in the transform.
        if (IsFiniteBox(b)) {
            SnapBoxToPixels(&b);
            DrawBitmapRect(m_canvas->Context(), *bitmap, nullptr, DKBoxToSkRect(b), m_imagePaint);
        }
    }
    // The paint is shared by later image drawings, which would otherwise inherit this opacity.
    m_imagePaint.SetAlpha(255);
}

void CCPKSkiaOutputSystem::BlendBackdropIntoImage(IDKOutputImage* image, double x, double y) {
    if (!m_canvas || !image || !std::isfinite(x) || !std::isfinite(y)) return;
    CRenderBitmap* bitmap = image->GetBitmap();
    // The loop below reads and writes 32-bit pixels, so the image is expanded first.
    if (!bitmap || !bitmap->ExpandToARGB32()) return;
    const int64_t left = RoundHalfAway(x), top = RoundHalfAway(y);
    // The part of the image over the canvas.
    int64_t x0 = std::max<int64_t>(0, -left), y0 = std::max<int64_t>(0, -top);
    int64_t x1 = std::min<int64_t>(bitmap->Width(), m_canvas->Width() - left);
    int64_t y1 = std::min<int64_t>(bitmap->Height(), m_canvas->Height() - top);
    if (x0 >= x1 || y0 >= y1) return;
    // Has to come before the pixel pointer is used, because the loop reads the canvas memory
    // directly.
    m_canvas->BeginPixelAccess();
    const uint8_t* pixels = m_canvas->Pixels();
    const int stride = m_canvas->Stride();
    // A kind-1 target has no alpha of its own: it counts as opaque.
    const uint32_t opaque = m_kind == kDKPixelKindRGB32 && m_layers.empty() ? 0xFF000000u : 0;
    for (int64_t j = y0; j < y1; ++j) {
        uint32_t* row = bitmap->Row32(static_cast<int32_t>(j));
        const uint32_t* under = reinterpret_cast<const uint32_t*>(pixels + (top + j) * stride) + left;
        for (int64_t i = x0; i < x1; ++i) {
            uint32_t im = row[i], tg = under[i] | opaque;
            // Mixes 225/256 of the image with 31/256 of the backdrop, two channels at a time: 200
            // over 100 gives 48100 >> 8 = 187. The weights add up to 256, so a channel's sum is at
            // most 65280 and cannot carry into its neighbour.
            uint32_t rb = ((225 * (im & 0x00FF00FF) + 31 * (tg & 0x00FF00FF)) >> 8) & 0x00FF00FF;
            // Alpha and green are shifted down into the same two lanes, mixed alike, and shifted
            // back when the pixel is put together.
            uint32_t ag = ((225 * ((im >> 8) & 0x00FF00FF) + 31 * ((tg >> 8) & 0x00FF00FF)) >> 8) & 0x00FF00FF;
            row[i] = rb | (ag << 8);
        }
    }
}
