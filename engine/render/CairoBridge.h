// Where the back end's own objects meet Cairo: replaying a path into a
// context, applying a paint, drawing a path with a paint, and Cairo surfaces
// over bitmaps. The only header of the library that includes cairo.h; the
// output systems' sources include it, nothing widely included does.
#pragma once

#include <cairo.h>

#include "render/RenderPaint.h"
#include "render/RenderPath.h"
#include "render/RenderTypes.h"

class CRenderBitmap;

cairo_matrix_t ToCairoMatrix(const CRenderMatrix& m);

// Replaces the context's current path by the path and sets its fill rule.
void ReplayPath(cairo_t* cr, const CRenderPath& path);

// Sets source, antialiasing, operator and the stroke settings of the paint.
// A hairline (width 0) becomes one device pixel at the current transform,
// and the dash lengths go to Cairo as given (an odd count repeats).
void ApplyPaint(cairo_t* cr, const CRenderPaint& paint);

// The context's clip extents in device pixels.
CRenderRect DeviceWindow(cairo_t* cr);

// Fills and/or strokes the path as the paint's style says. A paint with a
// shader and an alpha below 255 draws the shader with that alpha. Paths
// with non-finite points are not drawn (Cairo's error state would blank the
// rest of the drawing); paths that reach beyond Cairo's coordinates are cut
// to the context's clip first (WindowCut.h).
void DrawPathWithPaint(cairo_t* cr, const CRenderPath& path, const CRenderPaint& paint);

// An image surface over an ARGB32 bitmap's own pixels (the bitmap must
// outlive it), or over a new expanded copy of an Index8 bitmap. Null for a
// bitmap without pixels. The caller destroys it.
cairo_surface_t* CreateSurfaceForBitmap(CRenderBitmap& bitmap);
// Whether a bitmap drawn through m (bitmap pixels to device pixels) comes
// out smaller than its pixels along either of its axes.
inline constexpr double kReducingScale = 0.999;
bool IsReducingMatrix(const CRenderMatrix& m);
// Draws the src rectangle of the bitmap (the whole bitmap when src is null)
// stretched into dst, both in the context's user space, with the paint's
// alpha, transfer mode, filtering (averaging the covered pixels when the
// bitmap is drawn smaller than its pixels; when it is not, bilinear with
// the edges clamped if the paint filters, else nearest) and antialiasing
// of dst's edges. Nothing is drawn for an empty
// or non-finite rectangle or a bitmap without pixels.
void DrawBitmapRect(cairo_t* cr, CRenderBitmap& bitmap, const CRenderRect* src, const CRenderRect& dst,
                    const CRenderPaint& paint);
// The Cairo operator of a paint's transfer mode.
cairo_operator_t OperatorOfMode(CRenderPaint::TransferMode mode);
// A new image surface holding an ARGB32 copy of the bitmap (an Index8
// bitmap expanded); null without pixels. The caller destroys it.
cairo_surface_t* CreateSurfaceCopyOfBitmap(const CRenderBitmap& bitmap);
