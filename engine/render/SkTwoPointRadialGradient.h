// SkTwoPointRadialGradient: the radial shading shader of the DRUX side. The
// colour at a point is found on a family of ellipses running from a start
// circle (parameter 0) to an end circle (parameter 1), each centred on the
// line between the two centres, with a semi-axis r0 + t * (r1 - r0) along
// the frame's x axis and e times that along its y axis, where e = (1 - eps)
// / (1 + eps) for the eccentricity eps. The family may be extended before
// the start and after the end (up to the cone's apex or the drawing
// rectangle), discontinuities are smoothed by 4x4 supersampling, and the
// seams between repetitions of a repeated shading are softened. Per-pixel
// arithmetic is 16.16 fixed point with 64-bit intermediate products; only
// the mapping into the shader's frame and one product are in floating
// point.
//
// The colours go through a 256-entry table of premultiplied colours
// interpolated between the stops, clamped at both ends.
#pragma once

#include <cstdint>
#include <memory>

#include "render/RenderTypes.h"

class SkTwoPointRadialGradient {
public:
    enum : int32_t { kMapRepeat = 1, kMapReflect = 2 };
    // How ShadeSpan treats the span it is given.
    enum SpanMode {
        // The span holds the opaque target's pixels: a pixel without colour
        // keeps its value and an edge pixel is blended over it.
        kOverTarget,
        // The span is the source of an OVER composite: a pixel without
        // colour becomes 0 and an edge pixel the colour scaled by its
        // coverage.
        kSourceOnly,
    };

    // What the shader reports about itself to a gradient query.
    struct TwoPointRadialInfo {
        float x0, y0, r0;
        float x1, y1, r1;
    };

    // Prepares drawing through the matrix that maps the shader's user space
    // to device pixels. False (nothing may be drawn) when the radii are
    // equal, the constants are not finite (an eccentricity of -1, a start
    // circle touching the end circle from inside with circles, A = 0) or
    // the matrix cannot be inverted.
    bool SetContext(const CRenderMatrix& matrix);
    // Colours count pixels of row y from column x on. Requires a context.
    void ShadeSpan(int32_t x, int32_t y, uint32_t* span, int32_t count, SpanMode mode) const;

    // The 256 premultiplied colours (bytes B, G, R, A in memory).
    const uint32_t* ColorTable() const { return m_table; }
    bool IsOpaque() const { return m_opaque; }
    TwoPointRadialInfo AsTwoPointRadial() const { return {m_x0, m_y0, m_r0, m_x1, m_y1, m_r1}; }

    // The parameter of a point of the shader frame as the span shading
    // selects it from the roots (16.16; 0 to 65535 picks a colour), and
    // whether the point lies on a member of the family (D >= 0). For tests
    // and the supersampling.
    bool ParameterAt(double fx, double fy, int32_t* t) const;

    // The constants of set-up, for tests: start and end bounds as 16.16
    // integers (Sb <= 0, Eb >= 65535) and whether one circle lies inside
    // the other.
    int32_t StartBound() const { return m_sb; }
    int32_t EndBound() const { return m_eb; }
    bool IsNested() const { return m_nested; }

private:
    friend std::shared_ptr<SkTwoPointRadialGradient> CreateEllipticalRadialGradient(
        float, float, bool, float, float, bool, const uint32_t*, const float*, int32_t, int, float, float, float,
        const CRenderRect&, float, int32_t);
    SkTwoPointRadialGradient() = default;

    void BuildTable(const uint32_t* colors, const float* positions, int32_t count);
    // Maps a device point into the shader frame as 16.16 numbers.
    void Map(double x, double y, int32_t* X, int32_t* Y) const;
    // D, and 2B through twoB.
    int32_t Discriminant(int32_t X, int32_t Y, int32_t* twoB) const;
    void Roots(int32_t D, int32_t twoB, int32_t* tmin, int32_t* tmax) const;
    int32_t Select(int32_t tmin, int32_t tmax) const;
    bool SeamBetween(int32_t cur, int32_t prev) const;
    int32_t SoftenSeams(int32_t u, int32_t tPrev, int32_t cur, int32_t prev) const;
    int32_t Coverage(int32_t x, int32_t y) const;

    // Creation parameters.
    float m_x0 = 0, m_y0 = 0, m_x1 = 0, m_y1 = 0, m_r0 = 0, m_r1 = 0;
    bool m_extendStart = false, m_extendEnd = false;
    float m_eccentricity = 0;
    CRenderRect m_rect;
    float m_q = 1;
    int32_t m_mapType = 0;
    uint32_t m_table[256] = {};
    bool m_opaque = true;

    // Constants of set-up.
    bool m_ready = false;
    float m_dr = 0;
    bool m_nested = false;
    float m_v = 0, m_e2 = 0, m_ux = 0, m_uy = 0;
    int32_t m_kx = 0, m_ky = 0, m_kb = 0, m_kc = 0, m_ka = 0, m_kh = 0, m_sb = 0, m_eb = 65535;
    bool m_seams = false;      // map type 1 with q away from 1
    int32_t m_halfQ = 0;       // T(q) / 2
    double m_q256 = 0;
    // Device pixel to shader frame: f = frame(x, y).
    CRenderMatrix m_toFrame;
};

// The shader for the parameters, owned through the shared pointer, or null
// when a radius is negative, the colours are absent, the count is below 1
// or a number is not finite. A count of 1 gives two stops of that colour.
// positions may be null (even spacing). The tile mode is always clamp and
// is not read. rect is the drawing rectangle in the shader's user space;
// periodRatio is the length of one repetition over the whole parameter
// range and mapType 1 repeat, 2 reflect, other values one repetition.
std::shared_ptr<SkTwoPointRadialGradient> CreateEllipticalRadialGradient(
    float x0, float y0, bool extendStart, float x1, float y1, bool extendEnd, const uint32_t* colors,
    const float* positions, int32_t count, int tileMode, float r0, float r1, float eccentricity,
    const CRenderRect& rect, float periodRatio, int32_t mapType);
