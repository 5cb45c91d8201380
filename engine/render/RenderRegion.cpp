// Regions over Cairo's pixman regions, with the whole plane as a flag, and
// the rasterising of paths into regions.
#include "render/RenderRegion.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "render/CairoBridge.h"
#include "render/RenderPath.h"
#include "render/WindowCut.h"

namespace {

// Coordinates within this limit of zero on both sides differ by at most 2,147,483,646, which still
// fits an int32_t.
constexpr int32_t kLimit = CRenderRegion::kPlaneLimit;
// Cairo's image surfaces are at most this wide.
constexpr int32_t kMaxRasterWidth = 32767;
// Rows are rasterised in bands of at most this many bytes.
constexpr int64_t kRegionBandBytes = 8 << 20;

// A rectangle wholly beyond the limit collapses onto it and becomes empty: edges of 1,073,741,900
// and 1,073,742,000 both turn into 1,073,741,823.
CRenderIRect Clamped(const CRenderIRect& r) {
    return {std::clamp(r.left, -kLimit, kLimit), std::clamp(r.top, -kLimit, kLimit),
            std::clamp(r.right, -kLimit, kLimit), std::clamp(r.bottom, -kLimit, kLimit)};
}

// The caller owns the returned region. Clamping comes before the subtractions, so width and height
// cannot overflow.
cairo_region_t* RegionOf(const CRenderIRect& r) {
    CRenderIRect c = Clamped(r);
    if (c.IsEmpty()) return cairo_region_create();
    cairo_rectangle_int_t rect{c.left, c.top, c.right - c.left, c.bottom - c.top};
    return cairo_region_create_rectangle(&rect);
}

cairo_region_t* PlaneSquare() { return RegionOf({-kLimit, -kLimit, kLimit, kLimit}); }

// Does not clamp: the caller must pass edges whose differences fit an int.
cairo_rectangle_int_t CairoRect(const CRenderIRect& r) {
    return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

}  // namespace

CRenderRegion::CRenderRegion() : m_region(PlaneSquare()), m_infinite(true) {}

CRenderRegion::CRenderRegion(const CRenderIRect& rect) : m_region(RegionOf(rect)), m_infinite(false) {}

CRenderRegion::CRenderRegion(const CRenderRegion& other)
    : m_region(cairo_region_copy(other.m_region)), m_infinite(other.m_infinite) {}

CRenderRegion& CRenderRegion::operator=(const CRenderRegion& other) {
    if (this != &other) {
        // Copied before the old region is released, so m_region does not point at a destroyed
        // region in between.
        cairo_region_t* copy = cairo_region_copy(other.m_region);
        cairo_region_destroy(m_region);
        m_region = copy;
        m_infinite = other.m_infinite;
    }
    return *this;
}

CRenderRegion::~CRenderRegion() { cairo_region_destroy(m_region); }

// The flag decides first; the stored square merely stands in for the plane.
bool CRenderRegion::IsEmpty() const { return !m_infinite && cairo_region_is_empty(m_region); }

void CRenderRegion::SetInfinite() {
    cairo_region_destroy(m_region);
    m_region = PlaneSquare();
    m_infinite = true;
}

void CRenderRegion::SetEmpty() {
    cairo_region_destroy(m_region);
    m_region = cairo_region_create();
    m_infinite = false;
}

// The flag is settled case by case, because Cairo's operations see just the stored squares. Every
// path must leave m_region and m_infinite in agreement.
void CRenderRegion::Combine(const CRenderRegion& shape, Op op) {
    switch (op) {
    case kReplace:
        *this = shape;
        return;
    case kIntersect:
        if (shape.m_infinite) return;
        // The plane cut to a shape is that shape. Intersecting the stored square instead would
        // leave m_infinite set on a finite region.
        if (m_infinite) {
            *this = shape;
            return;
        }
        cairo_region_intersect(m_region, shape.m_region);
        return;
    case kUnion:
        if (m_infinite || shape.m_infinite) {
            SetInfinite();
            return;
        }
        cairo_region_union(m_region, shape.m_region);
        return;
    case kXor:
        // The plane takes part as its square; the result is finite.
        cairo_region_xor(m_region, shape.m_region);
        // Two whole planes cancel to an empty region, since their squares are equal.
        m_infinite = false;
        return;
    case kDifference:
        if (shape.m_infinite) {
            SetEmpty();
            return;
        }
        cairo_region_subtract(m_region, shape.m_region);
        // The plane minus a rectangle is the plane square with a hole, which is held as a finite
        // region.
        m_infinite = false;
        return;
    case kReverseDifference: {
        if (m_infinite) {
            SetEmpty();
            return;
        }
        // Cairo writes the difference into its first argument, so the shape is copied to stay
        // unchanged. A whole plane as the shape takes part as its square.
        cairo_region_t* result = cairo_region_copy(shape.m_region);
        cairo_region_subtract(result, m_region);
        cairo_region_destroy(m_region);
        m_region = result;
        m_infinite = false;
        return;
    }
    }
}

bool CRenderRegion::ContainsPoint(int32_t x, int32_t y) const {
    return m_infinite || cairo_region_contains_point(m_region, x, y);
}

bool CRenderRegion::ContainsRect(const CRenderIRect& rect) const {
    if (rect.IsEmpty()) return false;
    if (m_infinite) return true;
    cairo_rectangle_int_t r = CairoRect(Clamped(rect));
    // A rectangle that is covered just in part reports a different overlap and so is not
    // contained.
    return cairo_region_contains_rectangle(m_region, &r) == CAIRO_REGION_OVERLAP_IN;
}

bool CRenderRegion::IntersectsRect(const CRenderIRect& rect) const {
    if (rect.IsEmpty()) return false;
    if (m_infinite) return true;
    CRenderIRect c = Clamped(rect);
    // Clamping can empty a rectangle that lies beyond the plane square, so emptiness is tested a
    // second time.
    if (c.IsEmpty()) return false;
    cairo_rectangle_int_t r = CairoRect(c);
    return cairo_region_contains_rectangle(m_region, &r) != CAIRO_REGION_OVERLAP_OUT;
}

CRenderIRect CRenderRegion::Bounds() const {
    cairo_rectangle_int_t r;
    cairo_region_get_extents(m_region, &r);
    // Cairo's width and height become exclusive right and bottom edges: x 2, y 3, width 10, height
    // 5 gives 2, 3, 12, 8.
    return {r.x, r.y, r.x + r.width, r.y + r.height};
}

std::vector<CRenderIRect> CRenderRegion::Rectangles() const {
    int n = cairo_region_num_rectangles(m_region);
    std::vector<CRenderIRect> out;
    out.reserve(n);
    for (int i = 0; i < n; ++i) {
        cairo_rectangle_int_t r;
        cairo_region_get_rectangle(m_region, i, &r);
        out.push_back({r.x, r.y, r.x + r.width, r.y + r.height});
    }
    return out;
}

namespace {

// The rectangle a path of one contour of four corners on whole pixels
// joined by horizontal and vertical lines encloses (CRenderPath::AsRectangle);
// false for any other path. Its fill covers exactly the pixels inside,
// whatever the fill rule and the contour's direction.
bool WholePixelRectangle(const CRenderPath& path, CRenderIRect* rect) {
    CRenderRect r;
    if (!path.AsRectangle(&r)) return false;
    // The range check keeps the casts below defined. It compares as double because the limit
    // rounded to float would be 1,073,741,824 and let that value through.
    for (float v : {r.left, r.top, r.right, r.bottom})
        if (v != std::floor(v) || std::fabs(double(v)) > double(kLimit)) return false;
    *rect = {int32_t(r.left), int32_t(r.top), int32_t(r.right), int32_t(r.bottom)};
    return true;
}

}  // namespace

// Draws the path as a mask band by band, collects the set pixels of each row as runs, and merges
// repeated rows into taller rectangles for the region. Whole-pixel rectangles skip the mask.
// Returns an empty region when nothing is covered.
CRenderRegion CRenderRegion::FromPath(const CRenderPath& path, const CRenderIRect& window) {
    CRenderRegion result = Empty();
    if (path.IsEmpty() || !path.IsFinite()) return result;
    CRenderRect b = path.ControlBounds();
    // The bounds are widened by a pixel on each side and clamped as double before the cast, which
    // would be undefined outside the int range. Edges at 10.3 and 20.2 become 9 and 22.
    auto lo = [](float v) { return static_cast<int32_t>(std::clamp<double>(std::floor(v) - 1, -kLimit, kLimit)); };
    auto hi = [](float v) { return static_cast<int32_t>(std::clamp<double>(std::ceil(v) + 1, -kLimit, kLimit)); };
    CRenderIRect w = Clamped(window);
    CRenderIRect area{std::max(w.left, lo(b.left)), std::max(w.top, lo(b.top)), std::min(w.right, hi(b.right)),
                      std::min(w.bottom, hi(b.bottom))};
    // Past this point width and height are at least 1, which the division and the clamp below
    // depend on.
    if (area.IsEmpty()) return result;
    // Coordinates beyond what Cairo holds are cut to the area first.
    CRenderPath cut;
    // Points either at the caller's path or at cut, which is declared outside the branch so that
    // it lives until the last band is drawn.
    const CRenderPath* shape = &path;
    if (!IsWithinCairoRange(b)) {
        cut = CutPathToWindow(path, {area.left - 2.0f, area.top - 2.0f, area.right + 2.0f, area.bottom + 2.0f}, false);
        shape = &cut;
    }
    int64_t width = std::min<int64_t>(int64_t(area.right) - area.left, kMaxRasterWidth);
    int64_t height = int64_t(area.bottom) - area.top;
    // At the full width of 32,767 this leaves 8,192 rows.
    height = std::min(height, kMaxRasterPixels / width);
    // A rectangle on whole pixels (a page's or an image's clip) covers the
    // pixels inside it: no mask is drawn and scanned for it.
    if (CRenderIRect rect; WholePixelRectangle(path, &rect)) {
        // Limited to the reduced width and height, so the shortcut keeps to the same area as the
        // mask would.
        const CRenderIRect inside{std::max(rect.left, area.left), std::max(rect.top, area.top),
                                  std::min<int32_t>(rect.right, int32_t(area.left + width)),
                                  std::min<int32_t>(rect.bottom, int32_t(area.top + height))};
        return inside.IsEmpty() ? result : CRenderRegion(inside);
    }
    int stride = cairo_format_stride_for_width(CAIRO_FORMAT_A8, static_cast<int>(width));
    // For a width of 1,000 the stride is 1,000 bytes and a band has 8,388 rows. A band has at
    // least one row and no more than the height.
    int64_t bandRows = std::clamp<int64_t>(kRegionBandBytes / stride, 1, height);

    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_A8, static_cast<int>(width), static_cast<int>(bandRows));
    cairo_t* cr = cairo_create(surface);
    std::vector<cairo_rectangle_int_t> rects;
    // Runs of the previous row, as indexes into rects, to extend downwards
    // while the rows repeat.
    std::vector<size_t> previous, current;
    std::vector<std::pair<int32_t, int32_t>> runs, previousRuns;
    // A surface or context that could not be created puts cr in an error state, so the loop does
    // not run and the result stays empty.
    for (int64_t band = 0; band < height && cairo_status(cr) == CAIRO_STATUS_SUCCESS; band += bandRows) {
        int64_t rows = std::min(bandRows, height - band);
        // The surface is reused, so the previous band's mask is wiped first. Save and restore keep
        // the clear operator from applying to the fill.
        cairo_save(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_paint(cr);
        cairo_restore(cr);
        cairo_save(cr);
        // Moves the band's top left pixel to the surface's origin: with the area at (9, 100) and
        // bands of 50 rows, the second is shifted by (-9, -150).
        cairo_translate(cr, -double(area.left), -double(area.top + band));
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
        ReplayPath(cr, *shape);
        cairo_fill(cr);
        cairo_restore(cr);
        // Cairo requires a flush before the pixels are read directly.
        cairo_surface_flush(surface);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        for (int64_t r = 0; r < rows; ++r) {
            const unsigned char* row = data + r * stride;
            int32_t y = static_cast<int32_t>(area.top + band + r);
            runs.clear();
            // The mask is drawn without smoothing: its bytes are 0 or 255,
            // passed over eight at a time where they all are one or the
            // other.
            const auto eight = [row](int64_t x) {
                uint64_t word;
                // Copying the bytes avoids reading a word from an unaligned address; the callers
                // check that all eight lie within the width.
                std::memcpy(&word, row + x, sizeof word);
                return word;
            };
            for (int64_t x = 0; x < width;) {
                if (!row[x]) {
                    ++x;
                    while (x + 8 <= width && eight(x) == 0) x += 8;
                    continue;
                }
                // A run ends before its second number: with the area's left at 9, set bytes 3 to 6
                // give the run 12 to 16.
                int64_t start = x;
                while (x + 8 <= width && eight(x) == ~uint64_t(0)) x += 8;
                while (x < width && row[x]) ++x;
                runs.emplace_back(static_cast<int32_t>(area.left + start), static_cast<int32_t>(area.left + x));
            }
            current.clear();
            // Extending works across a band's edge too, as the previous row is kept outside the
            // band loop. A blank row empties it, so equal runs after a gap start new rectangles
            // instead of stretching over the gap.
            if (!runs.empty() && runs == previousRuns) {
                for (size_t i : previous) rects[i].height += 1;
                current = previous;
            } else {
                for (auto [x0, x1] : runs) {
                    // Stored as an index because growing rects can move its elements.
                    current.push_back(rects.size());
                    rects.push_back({x0, y, x1 - x0, 1});
                }
            }
            // The swaps hand this row over without copying; what lands in current and runs is
            // cleared before its next use.
            previous.swap(current);
            previousRuns.swap(runs);
        }
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    if (!rects.empty()) {
        // The result already owns an empty region, which has to be released before its pointer is
        // replaced.
        cairo_region_destroy(result.m_region);
        result.m_region = cairo_region_create_rectangles(rects.data(), static_cast<int>(rects.size()));
    }
    return result;
}
