// The canvas: a Cairo context with a save stack and a clip of whole pixels.
#include "render/RenderCanvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "render/CairoBridge.h"
#include "render/RenderBitmap.h"
#include "render/RenderPath.h"

namespace {


// A device coordinate rounded as pixel corners are (halves up), kept
// within the plane that regions can hold.
int32_t PixelEdge(double v) {
    const double limit = CRenderRegion::kPlaneLimit;
    // Clamped before the cast, because converting an out-of-range double to an integer is
    // undefined. 2.5 becomes 3 and -2.5 becomes -2. Callers must rule out NaN, which the clamp
    // lets through.
    return static_cast<int32_t>(std::clamp(std::floor(v + 0.5), -limit, limit));
}

}  // namespace

std::unique_ptr<CRenderCanvas> CRenderCanvas::Create(cairo_surface_t* surface) {
    if (!surface || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE) {
        return nullptr;
    }
    cairo_format_t format = cairo_image_surface_get_format(surface);
    if (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24) return nullptr;
    std::unique_ptr<CRenderCanvas> canvas(new CRenderCanvas(surface));
    // cairo_create reports failure through the context's status, not a null pointer. Dropping the
    // canvas here releases its surface reference too.
    if (!canvas->m_cr || cairo_status(canvas->m_cr) != CAIRO_STATUS_SUCCESS) return nullptr;
    return canvas;
}

std::unique_ptr<CRenderCanvas> CRenderCanvas::CreateForLayer(CRenderBitmap* bitmap) {
    if (!bitmap || !bitmap->Pixels()) return nullptr;
    // Clears whole rows, padding included, before Cairo has a surface over the bitmap, so there is
    // no cached drawing to flush or mark dirty.
    std::memset(bitmap->Pixels(), 0, bitmap->RowBytes() * size_t(bitmap->Height()));
    cairo_surface_t* surface = CreateSurfaceForBitmap(*bitmap);
    std::unique_ptr<CRenderCanvas> canvas = Create(surface);
    // The canvas took its own reference, so this one is released whether or not Create succeeded.
    if (surface) cairo_surface_destroy(surface);
    return canvas;
}

CRenderCanvas::CRenderCanvas(cairo_surface_t* surface)
    : m_surface(cairo_surface_reference(surface)),
      m_width(cairo_image_surface_get_width(surface)),
      m_height(cairo_image_surface_get_height(surface)),
      m_clip(CRenderIRect{0, 0, cairo_image_surface_get_width(surface), cairo_image_surface_get_height(surface)}) {
    m_cr = cairo_create(m_surface);
}

CRenderCanvas::~CRenderCanvas() {
    if (m_cr) cairo_destroy(m_cr);
    cairo_surface_destroy(m_surface);
}

cairo_t* CRenderCanvas::Context() {
    if (cairo_status(m_cr) != CAIRO_STATUS_SUCCESS) {
        // Should something have slipped through, start a fresh context
        // rather than leave the rest of the page blank.
        cairo_destroy(m_cr);
        m_cr = cairo_create(m_surface);
        // A new context has no clip and an identity matrix, so both must be installed again. The
        // old pointer is dead by now: callers should ask for the context anew rather than keep it
        // across calls.
        m_clipDirty = true;
    }
    // Clip changes reach Cairo here, not when they are made, so a run of them costs one
    // installation. Installing a partial clip discards the current path; call Context() before
    // building one.
    if (m_clipDirty) InstallState();
    return m_cr;
}

void CRenderCanvas::InstallState() {
    cairo_reset_clip(m_cr);
    // The region is in device pixels, so its rectangles must be added without the user matrix,
    // which is put back at the end.
    cairo_identity_matrix(m_cr);
    bool whole = m_clip.ContainsRect(Bounds());
    if (!whole) {
        cairo_antialias_t aa = cairo_get_antialias(m_cr);
        cairo_new_path(m_cr);
        for (const CRenderIRect& r : m_clip.Rectangles()) {
            // Sizes are subtracted as doubles so that far-apart edges cannot overflow an int32_t.
            cairo_rectangle(m_cr, r.left, r.top, double(r.right) - r.left, double(r.bottom) - r.top);
        }
        cairo_set_antialias(m_cr, CAIRO_ANTIALIAS_NONE);
        cairo_clip(m_cr);  // an empty path clips everything away
        cairo_set_antialias(m_cr, aa);
    }
    cairo_matrix_t m = ToCairoMatrix(m_matrix);
    cairo_set_matrix(m_cr, &m);
    m_clipDirty = false;
}

bool CRenderCanvas::SetMatrix(const CRenderMatrix& matrix) {
    // Refusing here also guarantees that GetLocalClipBounds can invert any matrix set through this
    // method.
    if (!IsUsableMatrix(matrix)) return false;
    m_matrix = matrix;
    cairo_matrix_t m = ToCairoMatrix(m_matrix);
    // The clip needs no reinstalling, since it is kept in device pixels and does not move with the
    // matrix.
    cairo_set_matrix(m_cr, &m);
    return true;
}

// After Translate(10, 0), Scale(2, 2) takes x = 1 to 2 and then to 12. The product is checked as
// well, so two usable matrices whose product overflows are refused.
bool CRenderCanvas::Concat(const CRenderMatrix& matrix) { return SetMatrix(matrix.Then(m_matrix)); }

bool CRenderCanvas::Translate(double dx, double dy) { return Concat({1, 0, 0, 1, dx, dy}); }

bool CRenderCanvas::Rotate(double degrees) {
    double r = degrees * std::numbers::pi / 180;
    double c = std::cos(r), s = std::sin(r);
    // Entries run xx, yx, xy, yy, x0, y0. At 90 degrees (1, 0) goes to about (0, 1), which is
    // clockwise on a surface whose rows run downwards.
    return Concat({c, s, -s, c, 0, 0});
}

bool CRenderCanvas::Scale(double sx, double sy) { return Concat({sx, 0, 0, sy, 0, 0}); }

int CRenderCanvas::Save() {
    int count = GetSaveCount();
    m_stack.push_back({m_matrix, m_clip});
    return count;
}

void CRenderCanvas::Restore() {
    if (m_stack.empty()) return;
    m_matrix = m_stack.back().matrix;
    m_clip = std::move(m_stack.back().clip);
    m_stack.pop_back();
    // The matrix goes to Cairo at once below, but the clip waits for the next Context().
    m_clipDirty = true;
    cairo_matrix_t m = ToCairoMatrix(m_matrix);
    cairo_set_matrix(m_cr, &m);
}

// A count below 1 is taken as 1, and one at or above the present count restores nothing.
void CRenderCanvas::RestoreToCount(int count) {
    while (!m_stack.empty() && GetSaveCount() > std::max(count, 1)) Restore();
}

// Needed after every combination, because a mode that adds area could carry the clip past the
// surface.
void CRenderCanvas::CutToSurface() { m_clip.Combine(Bounds(), CRenderRegion::kIntersect); }

void CRenderCanvas::ClipRegion(const CRenderRegion& shape, CRenderRegion::Op op) {
    m_clip.Combine(shape, op);
    CutToSurface();
    m_clipDirty = true;
}

bool CRenderCanvas::ClipPath(const CRenderPath& path, CRenderRegion::Op op) {
    if (!path.IsFinite()) return false;
    CRenderPath device = path;
    device.Transform(m_matrix);
    // Checked again because finite points can overflow to infinity under a large matrix.
    if (!device.IsFinite()) return false;
    ClipRegion(CRenderRegion::FromPath(device, Bounds()), op);
    return true;
}

bool CRenderCanvas::ClipRect(const CRenderRect& rect, CRenderRegion::Op op) {
    if (!std::isfinite(rect.left) || !std::isfinite(rect.top) || !std::isfinite(rect.right) ||
        !std::isfinite(rect.bottom)) {
        return false;
    }
    // With either cross term set the rectangle may turn or shear, so its corners no longer
    // describe it. Rotate(180) also comes this way: its computed sine is about 1.2e-16, not 0.
    if (m_matrix.xy != 0 || m_matrix.yx != 0) {
        CRenderPath path;
        path.AddRect({std::min(rect.left, rect.right), std::min(rect.top, rect.bottom),
                      std::max(rect.left, rect.right), std::max(rect.top, rect.bottom)});
        return ClipPath(path, op);
    }
    double x0 = m_matrix.xx * rect.left + m_matrix.x0, x1 = m_matrix.xx * rect.right + m_matrix.x0;
    double y0 = m_matrix.yy * rect.top + m_matrix.y0, y1 = m_matrix.yy * rect.bottom + m_matrix.y0;
    if (!std::isfinite(x0) || !std::isfinite(x1) || !std::isfinite(y0) || !std::isfinite(y1)) return false;
    // A negative scale swaps the ends, hence min and max. At the identity matrix 0.5 to 2.4
    // becomes 1 to 2, which is one column.
    CRenderIRect r{PixelEdge(std::min(x0, x1)), PixelEdge(std::min(y0, y1)), PixelEdge(std::max(x0, x1)),
                   PixelEdge(std::max(y0, y1))};
    // A span such as 1.1 to 1.4 rounds to 1 and 1 and is empty. It is still combined, since
    // intersecting with nothing must empty the clip.
    ClipRegion(r.IsEmpty() ? CRenderRegion::Empty() : CRenderRegion(r), op);
    return true;
}

CRenderIRect CRenderCanvas::GetDeviceClipBounds() const {
    if (m_clip.IsEmpty()) return {};
    return m_clip.Bounds();
}

bool CRenderCanvas::GetLocalClipBounds(CRenderRect* bounds) const {
    CRenderIRect d = GetDeviceClipBounds();
    if (d.IsEmpty()) {
        if (bounds) *bounds = {};
        return false;
    }
    CRenderMatrix inverse = InvertMatrix(m_matrix);
    // Under a scale of 2, a clip from 0 to 10 grows to -1 and 11 and maps back to -0.5 and 5.5.
    double xs[2] = {double(d.left) - 1, double(d.right) + 1};
    double ys[2] = {double(d.top) - 1, double(d.bottom) + 1};
    double l = INFINITY, t = INFINITY, r = -INFINITY, b = -INFINITY;
    // All four corners are mapped, because under rotation or shear any of them can be the extreme
    // one.
    for (double x : xs) {
        for (double y : ys) {
            double ux = inverse.xx * x + inverse.xy * y + inverse.x0;
            double uy = inverse.yx * x + inverse.yy * y + inverse.y0;
            l = std::min(l, ux);
            r = std::max(r, ux);
            t = std::min(t, uy);
            b = std::max(b, uy);
        }
    }
    if (bounds) *bounds = {float(l), float(t), float(r), float(b)};
    return true;
}

uint8_t* CRenderCanvas::Pixels() const { return cairo_image_surface_get_data(m_surface); }

int CRenderCanvas::Stride() const { return cairo_image_surface_get_stride(m_surface); }

// Makes Cairo finish pending drawing, so that the memory holds it before it is read or
// overwritten.
void CRenderCanvas::BeginPixelAccess() { cairo_surface_flush(m_surface); }

void CRenderCanvas::EndPixelAccess(const CRenderIRect& written) {
    if (written.IsEmpty()) return;
    // Tells Cairo that this area changed behind its back, so it does not rely on anything cached
    // for it.
    cairo_surface_mark_dirty_rectangle(m_surface, written.left, written.top, written.right - written.left,
                                       written.bottom - written.top);
}
