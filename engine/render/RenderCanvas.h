// CRenderCanvas: what both output systems draw on: a Cairo context over one
// image surface (a caller's render target, a private colour bitmap or a
// layer's image), with the state Cairo does not keep the way the systems
// need it: a save stack with a count, and the clip as a region of whole
// device pixels that the six clip modes combine.
//
// The clip is always inside the surface's rectangle and is installed in
// Cairo as pixel-aligned rectangles, so it is exact and never antialiased.
// Matrices that are not finite or cannot be inverted, and paths with
// non-finite points, are refused before they reach Cairo, whose sticky
// error state would blank every later drawing; should the context fall
// into an error state all the same, it is made anew with the canvas's
// state.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "render/RenderRegion.h"
#include "render/RenderTypes.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;
class CRenderBitmap;
class CRenderPath;

class CRenderCanvas {
public:
    // A canvas over the surface (it takes a reference of its own); null when
    // the surface is not a usable image surface.
    static std::unique_ptr<CRenderCanvas> Create(cairo_surface_t* surface);
    // A canvas over a layer's image: the bitmap is cleared to transparent
    // first. Null when the bitmap cannot be drawn on.
    static std::unique_ptr<CRenderCanvas> CreateForLayer(CRenderBitmap* bitmap);
    ~CRenderCanvas();
    CRenderCanvas(const CRenderCanvas&) = delete;
    CRenderCanvas& operator=(const CRenderCanvas&) = delete;

    // The Cairo context with the canvas's matrix and clip in force. Callers
    // that change its state bracket the change with cairo_save/cairo_restore.
    cairo_t* Context();
    cairo_surface_t* Surface() const { return m_surface; }
    int32_t Width() const { return m_width; }
    int32_t Height() const { return m_height; }
    CRenderIRect Bounds() const { return {0, 0, m_width, m_height}; }

    // ---- Matrix (user space to device pixels) ----
    const CRenderMatrix& GetMatrix() const { return m_matrix; }
    // Each answers false and changes nothing for a matrix that is not
    // finite or cannot be inverted.
    bool SetMatrix(const CRenderMatrix& matrix);
    // The matrix applied first, then the current one.
    bool Concat(const CRenderMatrix& matrix);
    bool Translate(double dx, double dy);
    bool Rotate(double degrees);
    bool Scale(double sx, double sy);

    // ---- Save stack ----
    // Saves matrix and clip; answers the count before the save (a fresh
    // canvas has count 1), which RestoreToCount takes back to.
    int Save();
    // Restores the last saved state; nothing when none is saved.
    void Restore();
    void RestoreToCount(int count);
    int GetSaveCount() const { return static_cast<int>(m_stack.size()) + 1; }

    // ---- Clip (device pixels) ----
    const CRenderRegion& GetClip() const { return m_clip; }
    // Combines the clip with a shape in device pixels; the result is cut to
    // the surface.
    void ClipRegion(const CRenderRegion& shape, CRenderRegion::Op op);
    // The path in user space; its pixels are those whose centres its
    // non-antialiased fill covers. False (clip unchanged) for non-finite
    // points.
    bool ClipPath(const CRenderPath& path, CRenderRegion::Op op);
    // A rectangle in user space: under a matrix that keeps rectangles
    // upright its device corners are rounded to whole pixels, otherwise it
    // is clipped as a path. False (clip unchanged) for non-finite numbers.
    bool ClipRect(const CRenderRect& rect, CRenderRegion::Op op);
    // Whole pixels covered by the clip; empty when the clip is.
    CRenderIRect GetDeviceClipBounds() const;
    // The clip's bounds in user space, taken conservatively: the device
    // bounds grown by one pixel on every side and mapped back through the
    // matrix. False, with an all-zero rectangle, when the clip is empty.
    bool GetLocalClipBounds(CRenderRect* bounds) const;

    // ---- Direct pixel access ----
    // The surface's pixels and row stride, for writes that bypass Cairo:
    // call BeginPixelAccess before touching them and EndPixelAccess with the
    // rectangle written afterwards (empty when nothing was written).
    uint8_t* Pixels() const;
    int Stride() const;
    void BeginPixelAccess();
    void EndPixelAccess(const CRenderIRect& written);

private:
    explicit CRenderCanvas(cairo_surface_t* surface);
    struct State {
        CRenderMatrix matrix;
        CRenderRegion clip;
    };
    // Installs the clip in the context (at the identity matrix), then the
    // matrix.
    void InstallState();
    void CutToSurface();

    cairo_surface_t* m_surface = nullptr;
    cairo_t* m_cr = nullptr;
    int32_t m_width = 0;
    int32_t m_height = 0;
    CRenderMatrix m_matrix;
    CRenderRegion m_clip;
    bool m_clipDirty = true;
    std::vector<State> m_stack;
};
