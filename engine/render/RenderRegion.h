// CRenderRegion: a set of whole pixels kept as a Cairo (pixman) region, or
// the whole 32-bit plane, which Cairo cannot hold (its rectangles take int
// widths) and which is therefore a flag. Paths enter a region as the pixels
// whose centres their non-antialiased fill covers.
#pragma once

#include <cstdint>
#include <vector>

#include "render/RenderTypes.h"

typedef struct _cairo_region cairo_region_t;
class CRenderPath;

class CRenderRegion {
public:
    // How a shape combines with the region: the clip modes of the output
    // systems. kReverseDifference is the shape minus the region.
    enum Op : uint8_t {
        kReplace = 0,
        kIntersect = 1,
        kUnion = 2,
        kXor = 3,
        kDifference = 4,
        kReverseDifference = 5,
    };
    // The operation of an output system's clip mode 0 to 5; any other mode
    // intersects.
    static Op OpOfClipMode(int mode) {
        return mode >= kReplace && mode <= kReverseDifference ? static_cast<Op>(mode) : kIntersect;
    }
    // Where the plane has to be spelled out as a rectangle (exclusive or and
    // differences with it) it is this square, whose size fits an int.
    static constexpr int32_t kPlaneLimit = (1 << 30) - 1;
    // A path's pixels are found over at most this many pixels; a larger
    // area is cut to this many rows, from the top.
    static constexpr int64_t kMaxRasterPixels = int64_t(1) << 28;

    // The whole plane.
    CRenderRegion();
    explicit CRenderRegion(const CRenderIRect& rect);
    CRenderRegion(const CRenderRegion& other);
    CRenderRegion& operator=(const CRenderRegion& other);
    ~CRenderRegion();

    static CRenderRegion Empty() { return CRenderRegion(CRenderIRect{}); }
    // The pixels that the path's fill covers within the window (clipped to
    // the plane square).
    static CRenderRegion FromPath(const CRenderPath& path, const CRenderIRect& window);

    bool IsInfinite() const { return m_infinite; }
    bool IsEmpty() const;
    void SetInfinite();
    void SetEmpty();

    void Combine(const CRenderRegion& shape, Op op);
    void Combine(const CRenderIRect& rect, Op op) { Combine(CRenderRegion(rect), op); }

    bool ContainsPoint(int32_t x, int32_t y) const;
    // False for an empty rectangle.
    bool ContainsRect(const CRenderIRect& rect) const;
    bool IntersectsRect(const CRenderIRect& rect) const;
    // The bounds; the plane square for the whole plane, all zero when empty.
    CRenderIRect Bounds() const;
    // The rectangles of the region, top to bottom; the plane square for the
    // whole plane.
    std::vector<CRenderIRect> Rectangles() const;

    // The Cairo region (the plane square for the whole plane), owned by the
    // object.
    cairo_region_t* Handle() const { return m_region; }

private:
    cairo_region_t* m_region;  // never null; the plane square while m_infinite
    bool m_infinite = true;
};
