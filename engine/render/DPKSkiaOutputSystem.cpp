// The PDF-side output system: device canvases, layers, state, the mutex,
// clipping, paths and brushes.
#include "render/DPKSkiaOutputSystem.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include <pixman.h>

#include "foundation/Geometry2D.h"
#include "render/CairoBridge.h"
#include "render/DPKSkiaOutputImage.h"
#include "render/GlyphGamma.h"
#include "render/RenderStroker.h"
#include "render/SkiaOutputBrush.h"
#include "render/SkiaOutputPath.h"
#include "render/SkiaOutputPen.h"

namespace {

constexpr uint32_t kBrushFlags = CRenderPaint::kAntiAlias | CRenderPaint::kFilterBitmap;

// Sets a path's fill rule for one operation and puts the old one back.
class FillRuleScope {
public:
    FillRuleScope(CRenderPath& path, int fillRule) : m_path(path), m_saved(path.GetFillRule()) {
        if (fillRule == IDPKOutputSystem::kFillWinding) path.SetFillRule(CRenderPath::kWinding);
        if (fillRule == IDPKOutputSystem::kFillEvenOdd) path.SetFillRule(CRenderPath::kEvenOdd);
    }
    ~FillRuleScope() { m_path.SetFillRule(m_saved); }
    FillRuleScope(const FillRuleScope&) = delete;
    FillRuleScope& operator=(const FillRuleScope&) = delete;

private:
    CRenderPath& m_path;
    CRenderPath::FillRule m_saved;
};

// Sets a paint's flags and transfer mode for one drawing and puts the old
// flags and source-over back.
class PaintScope {
public:
    PaintScope(CRenderPaint& paint, int aaMode, CRenderPaint::TransferMode mode)
        : m_paint(paint), m_flags(paint.GetFlags()) {
        if (aaMode == IDPKOutputSystem::kAntialiasOn) paint.SetFlags(m_flags | CRenderPaint::kAntiAlias);
        paint.SetTransferMode(mode);
    }
    ~PaintScope() {
        m_paint.SetFlags(m_flags);
        m_paint.SetTransferMode(CRenderPaint::kSrcOver);
    }
    PaintScope(const PaintScope&) = delete;
    PaintScope& operator=(const PaintScope&) = delete;

private:
    CRenderPaint& m_paint;
    uint32_t m_flags;
};

// Whether every pixel of the row has alpha 255: the pixels' words ANDed
// together, which the compiler does many at a time.
bool RowIsOpaque(const uint8_t* row, int32_t width) {
    uint32_t all = 0xFFFFFFFFu;
    for (int32_t x = 0; x < width; ++x) {
        uint32_t pixel;
        std::memcpy(&pixel, row + size_t(x) * 4, 4);
        all &= pixel;
    }
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&all);
    return bytes[3] == 0xFF;
}

// Sets the alpha byte of each pixel of a page target to 255 before it is
// drawn on. A caller that cleared its page to white has done so already:
// the rows are read first and rewritten only from the first row that has
// a pixel of another alpha, so such a page costs one read instead of a
// rewrite. A page is millions of pixels, so the rows rewritten but the last
// go through pixman's x8r8g8b8 to a8r8g8b8 conversion, the buffer its own
// source (each pixel depends on itself only); the last row is set pixel by
// pixel, so that the sanitizer builds still check the buffer's end against
// the size the target declares.
void MakeDeviceRowsOpaque(uint8_t* pixels, int32_t width, int32_t height, int32_t stride) {
    int32_t first = 0;
    while (first < height && RowIsOpaque(pixels + int64_t(first) * stride, width)) ++first;
    if (first == height) return;
    pixels += int64_t(first) * stride;
    height -= first;
    int32_t loopFrom = 0;
    if (height > 1 && reinterpret_cast<uintptr_t>(pixels) % 4 == 0) {
        auto* bits = reinterpret_cast<uint32_t*>(pixels);
        pixman_image_t* source = pixman_image_create_bits(PIXMAN_x8r8g8b8, width, height - 1, bits, stride);
        pixman_image_t* target = pixman_image_create_bits(PIXMAN_a8r8g8b8, width, height - 1, bits, stride);
        if (source && target) {
            pixman_image_composite32(PIXMAN_OP_SRC, source, nullptr, target, 0, 0, 0, 0, 0, 0, width, height - 1);
            loopFrom = height - 1;
        }
        if (source) pixman_image_unref(source);
        if (target) pixman_image_unref(target);
    }
    for (int32_t y = loopFrom; y < height; ++y) {
        uint8_t* row = pixels + int64_t(y) * stride;
        for (int32_t x = 0; x < width; ++x) row[x * 4 + 3] = 0xFF;
    }
}

}  // namespace

CRenderPaint::TransferMode CDPKSkiaOutputSystem::TransferModeOf(int blendMode) {
    switch (blendMode) {
    case kBlendMultiply: return CRenderPaint::kMultiply;
    case kBlendDarken: return CRenderPaint::kDarken;
    case kBlendScreen: return CRenderPaint::kScreen;
    case kBlendOverlay: return CRenderPaint::kOverlay;
    case kBlendLighten: return CRenderPaint::kLighten;
    case kBlendColorDodge: return CRenderPaint::kColorDodge;
    case kBlendColorBurn: return CRenderPaint::kColorBurn;
    case kBlendHardLight: return CRenderPaint::kHardLight;
    case kBlendSoftLight: return CRenderPaint::kSoftLight;
    case kBlendDifference: return CRenderPaint::kDifference;
    case kBlendExclusion: return CRenderPaint::kExclusion;
    case kBlendHue: return CRenderPaint::kHue;
    case kBlendSaturation: return CRenderPaint::kSaturation;
    case kBlendColor: return CRenderPaint::kColor;
    case kBlendLuminosity: return CRenderPaint::kLuminosity;
    default: return CRenderPaint::kSrcOver;
    }
}

CDPKSkiaOutputSystem::CDPKSkiaOutputSystem() : m_mutex(EosMutexCreate()) {
    for (int i = 0; i < 256; ++i) m_gammaTable[i] = static_cast<uint8_t>(i);
    m_imagePaint.SetFlags(kBrushFlags);
}

CDPKSkiaOutputSystem::~CDPKSkiaOutputSystem() {
    m_layers.clear();
    EosMutexDestroy(m_mutex);
}

// ---- Canvases and layers --------------------------------------------------------

CRenderCanvas* CDPKSkiaOutputSystem::CreateDeviceCanvas(int kind, const __DK_BITMAPBUFFER_DEV* target, int32_t* resX,
                                                        int32_t* resY) {
    if (kind != 1 || !target || target->lWidth < 1 || target->lHeight < 1 || target->nDPI < 1 || !target->pbyBuffer)
        return nullptr;
    if (resX) *resX = target->nDPI;
    if (resY) *resY = target->nDPI;
    if (target->nKind != kDKPixelKindRGB32 && target->nKind != kDKPixelKindARGB32) return nullptr;
    if (target->lWidth > CRenderBitmap::kMaxSide || target->lHeight > CRenderBitmap::kMaxSide) return nullptr;
    const int32_t width = static_cast<int32_t>(target->lWidth), height = static_cast<int32_t>(target->lHeight);
    const int64_t stride = target->lStride;
    if (stride > INT_MAX || stride % 4 != 0 || stride < cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, width))
        return nullptr;
    // The page is drawn as opaque pixels with alpha.
    if (!target->bOpaque) MakeDeviceRowsOpaque(target->pbyBuffer, width, height, static_cast<int32_t>(stride));
    cairo_surface_t* surface = cairo_image_surface_create_for_data(target->pbyBuffer, CAIRO_FORMAT_ARGB32, width,
                                                                   height, static_cast<int>(stride));
    std::unique_ptr<CRenderCanvas> canvas = CRenderCanvas::Create(surface);
    cairo_surface_destroy(surface);
    return canvas.release();
}

void CDPKSkiaOutputSystem::ReleaseDeviceCanvas(CRenderCanvas* canvas) {
    if (canvas && canvas == m_targetCanvas) m_targetCanvas = nullptr;
    delete canvas;
    m_glyphBuffer.clear();
    m_glyphBuffer.shrink_to_fit();
    m_stencilMasks.clear();
    m_stencilMaskBytes = 0;
}

CRenderCanvas* CDPKSkiaOutputSystem::SetTargetCanvas(CRenderCanvas* canvas) {
    m_targetCanvas = canvas;
    return canvas;
}

IDKOutputImage* CDPKSkiaOutputSystem::BeginLayer(int32_t width, int32_t height) {
    IDKOutputImage* image = CreateImage(width, height);
    if (!image) return nullptr;
    std::unique_ptr<CRenderCanvas> canvas = CRenderCanvas::CreateForLayer(image->GetBitmap());
    if (!canvas) {
        delete image;
        return nullptr;
    }
    m_layers.push_back(std::move(canvas));
    return image;
}

void CDPKSkiaOutputSystem::EndLayer() {
    if (!m_layers.empty()) m_layers.pop_back();
}

void CDPKSkiaOutputSystem::OffsetLayer(CRenderCanvas*, int32_t dx, int32_t dy) {
    if (!m_layers.empty()) m_layers.back()->Translate(dx, dy);
}

int CDPKSkiaOutputSystem::SaveCanvas(CRenderCanvas* canvas) {
    CRenderCanvas* c = Target(canvas);
    return c ? c->Save() : 0;
}

void CDPKSkiaOutputSystem::RestoreCanvas(CRenderCanvas* canvas, int, int, int) {
    if (CRenderCanvas* c = Target(canvas)) c->Restore();
}

void CDPKSkiaOutputSystem::GetResolution(double* x, double* y) {
    if (x) *x = 72;
    if (y) *y = 72;
}

// ---- Mutex and gamma ------------------------------------------------------------

int CDPKSkiaOutputSystem::Lock() {
    const std::thread::id me = std::this_thread::get_id();
    if (m_owner.load() == me) {
        ++m_depth;
        return 1;
    }
    EosMutexLock(m_mutex);
    m_owner.store(me);
    m_depth = 1;
    return 1;
}

int CDPKSkiaOutputSystem::Unlock() {
    // Only the thread that holds the mutex can let it go.
    if (m_owner.load() != std::this_thread::get_id()) return 0;
    if (--m_depth == 0) {
        m_owner.store(std::thread::id());
        EosMutexUnlock(m_mutex);
    }
    return 1;
}

void CDPKSkiaOutputSystem::SetGamma(double gamma) {
    if (gamma == m_gamma) return;
    m_gamma = StoredGamma(gamma);
    FillGammaTable(m_gamma, m_gammaTable);
    m_glyphColorsValid = false;
}

// ---- Paths and clips ------------------------------------------------------------

IDKOutputPath* CDPKSkiaOutputSystem::CreatePath(IDKOutputPath* copyFrom) {
    return new CSkiaOutputPath(dynamic_cast<CSkiaOutputPath*>(copyFrom));
}

void CDPKSkiaOutputSystem::ClipRect(CRenderCanvas* canvas, const __DK_BOX* box, int mode) {
    CRenderCanvas* c = Target(canvas);
    if (!c || !box) return;
    __DK_BOX b = *box;
    NormalizeDKBox(b);
    c->ClipRect({float(b.x0), float(b.y0), float(b.x1), float(b.y1)}, CRenderRegion::OpOfClipMode(mode));
}

void CDPKSkiaOutputSystem::ClipPath(CRenderCanvas* canvas, IDKOutputPath* path, int mode, int fillRule) {
    CRenderCanvas* c = Target(canvas);
    auto* p = dynamic_cast<CSkiaOutputPath*>(path);
    if (!c || !p) return;
    FillRuleScope rule(p->GetPath(), fillRule);
    c->ClipPath(p->GetPath(), CRenderRegion::OpOfClipMode(mode));
}

void CDPKSkiaOutputSystem::ClipPolygons(CRenderCanvas* canvas, const double* points, const int32_t* counts,
                                        int32_t polygonCount, int fillRule) {
    CRenderCanvas* c = Target(canvas);
    if (!c || !points || !counts || polygonCount <= 0) return;
    CRenderPath path;
    size_t next = 0;
    for (int32_t j = 0; j < polygonCount; ++j) {
        if (counts[j] <= 0) continue;
        path.MoveTo(float(points[next * 2]), float(points[next * 2 + 1]));
        ++next;
        for (int32_t k = 1; k < counts[j]; ++k, ++next) path.LineTo(float(points[next * 2]), float(points[next * 2 + 1]));
        path.Close();
    }
    FillRuleScope rule(path, fillRule);
    c->ClipPath(path, CRenderRegion::kIntersect);
}

int CDPKSkiaOutputSystem::GetClipBounds(CRenderCanvas* canvas, __DK_BOX* box) {
    CRenderCanvas* c = Target(canvas);
    CRenderRect r;
    if (!c || !c->GetLocalClipBounds(&r)) {
        if (box) *box = {0, 0, 0, 0};
        return 0;
    }
    if (box) *box = {r.left + 1.0, r.top + 1.0, r.right - 1.0, r.bottom - 1.0};
    return 1;
}

// ---- Drawing paths --------------------------------------------------------------

void CDPKSkiaOutputSystem::StrokeRect(CRenderCanvas* canvas, IDKOutputPen* pen, const __DK_BOX* box, int aaMode) {
    if (!box) return;
    __DK_BOX b = *box;
    NormalizeDKBox(b);
    CSkiaOutputPath path;
    path.AddRect(b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0);
    StrokePath(canvas, pen, &path, aaMode);
}

void CDPKSkiaOutputSystem::StrokePath(CRenderCanvas* canvas, IDKOutputPen* pen, IDKOutputPath* path, int aaMode) {
    Guard guard(*this);
    CRenderCanvas* c = Target(canvas);
    auto* p = dynamic_cast<CSkiaOutputPath*>(path);
    auto* k = dynamic_cast<CSkiaOutputPen*>(pen);
    if (!c || !p || !k) return;
    PaintScope scope(k->GetPaint(), aaMode, TransferModeOf(m_blendMode));
    CRenderMatrix shape;
    if (k->GetStretch(&shape)) {
        // A pen the page's matrix stretches: the path taken back through
        // the stretch and stroked under it, so that the stroke's width is
        // stretched as its path is.
        CRenderPath unstretched = p->GetPath();
        unstretched.Transform(InvertMatrix(shape));
        cairo_t* cr = c->Context();
        cairo_save(cr);
        const cairo_matrix_t stretch = ToCairoMatrix(shape);
        cairo_transform(cr, &stretch);
        DrawPathWithPaint(cr, unstretched, k->GetPaint());
        cairo_restore(cr);
        return;
    }
    DrawPathWithPaint(c->Context(), p->GetPath(), k->GetPaint());
}

void CDPKSkiaOutputSystem::FillRect(CRenderCanvas* canvas, IDKOutputBrush* brush, const __DK_BOX* box, int fillRule,
                                    int aaMode) {
    if (!box) return;
    __DK_BOX b = *box;
    NormalizeDKBox(b);
    // A side shorter than one unit is drawn one unit long.
    CSkiaOutputPath path;
    path.AddRect(b.x0, b.y0, std::max(b.x1 - b.x0, 1.0), std::max(b.y1 - b.y0, 1.0));
    FillPath(canvas, brush, &path, fillRule, aaMode, 0);
}

void CDPKSkiaOutputSystem::FillPath(CRenderCanvas* canvas, IDKOutputBrush* brush, IDKOutputPath* path, int fillRule,
                                    int aaMode, uint32_t flags) {
    Guard guard(*this);
    CRenderCanvas* c = Target(canvas);
    auto* p = dynamic_cast<CSkiaOutputPath*>(path);
    auto* b = dynamic_cast<CSkiaOutputBrush*>(brush);
    if (!c || !p || !b) return;
    FillRuleScope rule(p->GetPath(), fillRule);
    const CRenderPaint::TransferMode mode = TransferModeOf(m_blendMode);
    const bool outlined = (flags & 0xFF00) && b->GetOutlinePaint();
    PaintScope scope(b->GetPaint(), aaMode, mode);
    // (Before the canvas's context, which hands Cairo the clip.)
    if (!outlined && FillClipInPlace(c, p->GetPath(), b->GetPaint())) return;
    cairo_t* cr = c->Context();
    if (outlined) {
        // A hairline in the brush colour first covers the fill's edges.
        PaintScope outline(*b->GetOutlinePaint(), aaMode, mode);
        DrawPathWithPaint(cr, p->GetPath(), *b->GetOutlinePaint());
    }
    DrawPathWithPaint(cr, p->GetPath(), b->GetPaint());
}

cairo_region_t* CDPKSkiaOutputSystem::ClipOnSurface(CRenderCanvas* c) {
    cairo_region_t* parts = cairo_region_copy(c->GetClip().Handle());
    const cairo_rectangle_int_t surface{0, 0, cairo_image_surface_get_width(c->Surface()),
                                        cairo_image_surface_get_height(c->Surface())};
    cairo_region_intersect_rectangle(parts, &surface);
    return parts;
}

// A page's clip (text used as a clip, a path) filled by a rectangle larger
// than it is common; Cairo was first given the clip as a path of its
// rectangles, some hundreds of them for text, which cost more than the fill.
// The rectangle must reach a 64th of a pixel past the clip's box on each
// side, so that every pixel of the clip is covered whole whatever rounding
// Cairo's fill would have made of the rectangle's edges.
bool CDPKSkiaOutputSystem::FillClipInPlace(CRenderCanvas* c, const CRenderPath& path, const CRenderPaint& paint) {
    if (paint.GetShader() || paint.GetStyle() != CRenderPaint::kFill || paint.GetColor() >> 24 != 255 ||
        paint.GetTransferMode() != CRenderPaint::kSrcOver ||
        cairo_image_surface_get_format(c->Surface()) != CAIRO_FORMAT_ARGB32) {
        return false;
    }
    const CRenderMatrix& m = c->GetMatrix();
    CRenderRect r;
    if (m.xy != 0 || m.yx != 0 || !path.AsRectangle(&r)) return false;
    const double x0 = m.xx * r.left + m.x0, x1 = m.xx * r.right + m.x0;
    const double y0 = m.yy * r.top + m.y0, y1 = m.yy * r.bottom + m.y0;
    const double left = std::min(x0, x1), right = std::max(x0, x1), top = std::min(y0, y1), bottom = std::max(y0, y1);
    if (!(std::isfinite(left) && std::isfinite(right) && std::isfinite(top) && std::isfinite(bottom))) return false;
    if (c->GetClip().IsEmpty()) return true;
    cairo_region_t* parts = ClipOnSurface(c);
    cairo_rectangle_int_t box{};
    cairo_region_get_extents(parts, &box);
    constexpr double kMargin = 1.0 / 64;
    const int count = cairo_region_status(parts) == CAIRO_STATUS_SUCCESS ? cairo_region_num_rectangles(parts) : -1;
    const bool covers = count == 0 || (count > 0 && left <= box.x - kMargin && top <= box.y - kMargin &&
                                       right >= double(box.x) + box.width + kMargin &&
                                       bottom >= double(box.y) + box.height + kMargin);
    if (covers && count > 0) {
        c->BeginPixelAccess();
        uint8_t* pixels = c->Pixels();
        const int stride = c->Stride();
        const uint32_t colour = paint.GetColor();
        for (int i = 0; i < count; ++i) {
            cairo_rectangle_int_t part;
            cairo_region_get_rectangle(parts, i, &part);
            for (int y = part.y; y < part.y + part.height; ++y) {
                uint32_t* row = reinterpret_cast<uint32_t*>(pixels + int64_t(y) * stride) + part.x;
                std::fill(row, row + part.width, colour);
            }
        }
        c->EndPixelAccess({box.x, box.y, box.x + box.width, box.y + box.height});
    }
    cairo_region_destroy(parts);
    return covers;
}

void CDPKSkiaOutputSystem::FillStrokeWithBrush(CRenderCanvas* canvas, IDKOutputBrush* brush, IDKOutputPen* pen,
                                               IDKOutputPath* path, int, int aaMode) {
    Guard guard(*this);
    CRenderCanvas* c = Target(canvas);
    auto* p = dynamic_cast<CSkiaOutputPath*>(path);
    auto* b = dynamic_cast<CSkiaOutputBrush*>(brush);
    auto* k = dynamic_cast<CSkiaOutputPen*>(pen);
    if (!c || !p || !b || !k) return;
    const CRenderPaint& stroke = k->GetPaint();
    CRenderPaint paint = b->GetPaint();
    if (aaMode == kAntialiasOn) paint.SetFlags(paint.GetFlags() | CRenderPaint::kAntiAlias);
    paint.SetTransferMode(TransferModeOf(m_blendMode));
    const double width = stroke.GetStrokeWidth();
    if (width > 0 && std::isfinite(width)) {
        // The outline of the pen's stroke, filled with the brush.
        CRenderPath outline = CRenderStroker::Stroke(p->GetPath(), width, stroke.GetCap(), stroke.GetJoin(),
                                                     stroke.GetMiterLimit());
        paint.SetStyle(CRenderPaint::kFill);
        DrawPathWithPaint(c->Context(), outline, paint);
    } else {
        // A hairline pen has no outline to fill: the brush strokes one
        // device pixel.
        paint.SetStyle(CRenderPaint::kStroke);
        paint.SetStrokeWidth(0);
        DrawPathWithPaint(c->Context(), p->GetPath(), paint);
    }
}

// ---- Objects --------------------------------------------------------------------

IDKOutputImage* CDPKSkiaOutputSystem::CreateImage(int32_t width, int32_t height) {
    auto* image = new CDPKSkiaOutputImage(width, height);
    if (!image->GetBitmap()) {
        delete image;
        return nullptr;
    }
    return image;
}

IDKOutputImage* CDPKSkiaOutputSystem::CreateImageFromDIB(const DKBitmapInfoHeader* info, const void* data,
                                                         uint64_t dataLength) {
    auto* image = new CDPKSkiaOutputImage(info, data, dataLength, 0, nullptr);
    if (!image->GetBitmap()) {
        delete image;
        return nullptr;
    }
    return image;
}

namespace {

CSkiaOutputBrush* WithBrushFlags(CSkiaOutputBrush* brush) {
    brush->GetPaint().SetFlags(kBrushFlags);
    if (brush->GetOutlinePaint()) brush->GetOutlinePaint()->SetFlags(kBrushFlags);
    return brush;
}

}  // namespace

IDKOutputBrush* CDPKSkiaOutputSystem::CreateSolidBrush(uint32_t color) {
    return WithBrushFlags(new CSkiaOutputBrush(color));
}

IDKOutputBrush* CDPKSkiaOutputSystem::CreateImageBrush(IDKOutputImage* image, double x, double y, double width,
                                                       double height) {
    return WithBrushFlags(new CSkiaOutputBrush(image, x, y, width, height));
}

IDKOutputBrush* CDPKSkiaOutputSystem::CreatePatternBrush(IDKOutputImage* image, int, const __DK_MATRIX* matrix) {
    return WithBrushFlags(new CSkiaOutputBrush(image, matrix));
}

IDKOutputBrush* CDPKSkiaOutputSystem::CreateGradientBrush(const __DK_POS* start, const __DK_POS* end,
                                                          uint32_t startColor, uint32_t endColor) {
    const __DK_POS origin{0, 0};
    return WithBrushFlags(new CSkiaOutputBrush(start ? *start : origin, end ? *end : origin, startColor, endColor));
}

IDKOutputPen* CDPKSkiaOutputSystem::CreatePen() {
    auto* pen = new CSkiaOutputPen();
    pen->GetPaint().SetFlags(CRenderPaint::kAntiAlias);
    return pen;
}
