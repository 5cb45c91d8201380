// A second, plain implementation of the elliptical radial gradient's span
// shading for the tests: written straight from the arithmetic's
// description (constants in single precision, 16.16 roots, selection, edge
// rules, supersampling and seam softening by literal loops), without the
// shortcuts of the real shader. It shades spans over an opaque target.
// Every integer is 64 bits wide, so no sum or product can overflow: the
// results are the exact ones wherever the 32-bit values of the shader fit.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace rendertest {

// Shades a span of a two-circle, optionally squashed gradient and blends it into the given pixels.
// The constructor reduces the geometry to 16.16 constants that later calls only read. For each
// pixel Shade takes a discriminant from Disc and, where it is not negative, two parameters from
// Roots, of which Select picks one. Pixels on the outline or on a seam go through U, which mixes
// parameters, and Coverage, which repeats the same steps on 16 samples. Edges are found by
// comparison with the pixel before, so the order from left to right matters.
class RadialReference {
public:
    struct Params {
        float x0, y0, x1, y1, r0, r1, eps;
        bool extendStart, extendEnd;
        float left, top, right, bottom;
        // With mapType 1 and q below 1 the range is cut into bands of width q: 0.25 puts seams at
        // table indices 64, 128 and 192. There q must be above 0, as the loops over k stop only
        // once k * q reaches 1.
        float q;
        int mapType;
    };

    // table: the shader's 256 premultiplied colours; (a, b, c, d, e, f) the
    // device-to-user matrix.
    RadialReference(const Params& p, const uint32_t* table, const double inverse[6]) : m_p(p), m_table(table) {
        for (int i = 0; i < 6; ++i) m_inv[i] = inverse[i];
        float dr = p.r1 - p.r0;
        m_dr = dr;
        float E = std::sqrt((p.x0 - p.x1) * (p.x0 - p.x1) + (p.y0 - p.y1) * (p.y0 - p.y1));
        // One circle lies wholly inside the other. Both bounds below then stay 0, and Select falls
        // back on its separate nested rules.
        m_nested = E < std::fabs(dr);
        m_v = 1.0f / std::sqrt(dr * dr + (p.x0 - p.x1) * (p.x0 - p.x1) + (p.y0 - p.y1) * (p.y0 - p.y1));
        // The squeeze applied to x: eps 0 gives 1, a true circle, and eps 0.2 gives 0.8 / 1.2,
        // about 0.67.
        float e = (1.0f - p.eps) / (1.0f + p.eps);
        m_e2 = e * e;
        m_ux = (p.x0 - p.x1) * m_v;
        float uy = (p.y0 - p.y1) * m_v;
        float rho0 = p.r0 * m_v, delta = dr * m_v;
        // Leading term of A*t*t + 2*B*t + C = 0, whose roots are the circles through a point. It
        // can be negative, for instance for nested circles with eps 0, and H then is negative too.
        float A = (e * m_ux) * (e * m_ux) + uy * uy - (e * delta) * (e * delta);
        float H = 1.0f / (2.0f * A);
        float sbound = 0, ebound = 0;
        if (!m_nested && p.extendStart) {
            if (p.r0 < p.r1) {
                // Where the growing radius was still zero: r0 = 10 and r1 = 30 give -0.5.
                sbound = -p.r0 / dr;
            } else if (std::fabs(p.x0 - p.x1) <= 0.0001f) {
                sbound = ((p.y1 <= p.y0 ? p.bottom : p.top) - p.y0) / (p.y1 - p.y0);
            } else {
                // Otherwise the extension runs to the box side behind the start: x0 = 100, x1 =
                // 200 and left = 0 give -1.
                sbound = ((p.x1 <= p.x0 ? p.right : p.left) - p.x0) / (p.x1 - p.x0);
            }
        }
        if (!m_nested && p.extendEnd) {
            if (p.r0 > p.r1) {
                ebound = p.r1 / dr;
            } else if (std::fabs(p.x0 - p.x1) <= 0.0001f) {
                ebound = ((p.y1 <= p.y0 ? p.top : p.bottom) - p.y1) / (p.y1 - p.y0);
            } else {
                ebound = ((p.x1 <= p.x0 ? p.left : p.right) - p.x1) / (p.x1 - p.x0);
            }
        }
        m_kx = T(m_e2 * m_ux);
        m_ky = T(uy);
        m_kb = T(m_e2 * rho0 * delta);
        m_kc = T(m_e2 * rho0 * rho0);
        m_ka = T(4 * A);
        m_kh = T(H);
        m_sb = -std::abs(T(sbound));
        // Counted from the end circle, hence the added 65535: r0 = 30 and r1 = 10 give -0.5, so
        // 32768 + 65535 = 98303. Without an extension the bound is plain 65535.
        m_eb = std::abs(T(ebound)) + 65535;
    }

    // One span of count pixels from (x, y) over the pixels in span.
    void Shade(int x, int y, uint32_t* span, int count) const {
        // Discriminant, chosen parameter, larger and smaller root of the pixel before. They
        // restart at zero, so the first pixel of a span is not taken for an outline edge.
        int64_t Dp = 0, tp = 0, Mp = 0, mp = 0;
        for (int i = 0; i < count; ++i) {
            int px = x + i;
            int64_t D, twoB;
            Disc(px, y, &D, &twoB);
            bool edge = false, paramEdge = false, roots = false;
            int64_t tmin = 0, tmax = 0, t = -1;
            // Just past the outline there are no roots, so the last ones stand in and Coverage
            // decides how much of the pixel is painted.
            if (D < 0 && Dp > 0) {
                edge = true;
                tmin = mp;
                tmax = Mp;
                t = Select(mp, Mp);
                mp = std::min(mp, Mp);
            } else if (D >= 0) {
                roots = true;
                Roots(D, twoB, &tmin, &tmax);
                if (Dp < 0 || (Dp > 0 && D == 0)) {
                    edge = true;
                } else {
                    if (!m_p.extendStart &&
                        ((tmax > 0 && tmin < 0 && Mp < 0 && m_ux <= 0) || (tmin < 0 && mp > 0 && tmax >= 65536 && m_ux >= 0) ||
                         (tmin > 0 && mp < 0 && tmax >= 65536 && m_ux <= 0) || (tmax < 0 && Mp > 0 && tmin < 0 && m_ux >= 0)))
                        paramEdge = true;
                    // A larger root that crosses the end bound between two pixels marks a seam. Mp
                    // is 0 until roots have been seen, which the first test excludes.
                    if (Mp != 0 && ((tmax < m_eb && m_eb < Mp) || (Mp < m_eb && m_eb <= tmax))) paramEdge = true;
                    if (tmax > m_eb && ((mp < m_eb && m_eb < tmin) || (tmin < m_eb && m_eb < mp))) paramEdge = true;
                    if (m_p.mapType == 1 && std::fabs(m_p.q - 1) > 0.0001f && m_p.q < 1 && (Mp >> 8) != 0) {
                        int64_t cur = tmax >> 8, prev = Mp >> 8;
                        for (int k = 1; k * m_p.q < 1; ++k) {
                            int64_t S = int64_t(std::floor(k * m_p.q * 256));
                            if ((prev < S && S <= cur) || (cur <= S && S < prev)) paramEdge = true;
                        }
                    }
                    edge = paramEdge;
                }
                t = Select(tmin, tmax);
                mp = tmin;
            }
            if (!edge) {
                if (t >= 0 && t <= 65535) span[i] = m_table[t >> 8];
            } else {
                int64_t u = U(t, tp, tmin, tmax, Mp, paramEdge);
                if (u >= 0 && u <= 65535) {
                    uint32_t c = m_table[u >> 8];
                    uint32_t cov = Coverage(px, y);
                    // Coverage 128 with an opaque colour leaves 256 - 127 = 129 for the target. As
                    // the table is premultiplied, the sums stay within 255 and do not carry into
                    // the next channel.
                    uint32_t a = 256 - ((cov * (c >> 24)) >> 8);
                    span[i] = Scale(span[i] | 0xFF000000u, a) + Scale(c, cov);
                }
            }
            Dp = D;
            tp = t;
            // Pixels without roots leave Mp alone, so a later pixel compares with the last real
            // root.
            if (roots) Mp = tmax;
        }
    }

private:
    // Rounds towards zero, whereas the shifts by 16 elsewhere round down; the two differ for
    // negative values.
    static int64_t T(double z) { return static_cast<int64_t>(std::trunc(z * 65536.0)); }
    static uint32_t Scale(uint32_t c, uint32_t s) {
        uint32_t out = 0;
        for (int sh = 0; sh < 32; sh += 8) out |= ((((c >> sh) & 0xFF) * s) >> 8) << sh;
        return out;
    }

    void Disc(double px, double py, int64_t* D, int64_t* twoB) const {
        double ux = m_inv[0] * px + m_inv[2] * py + m_inv[4];
        double uy = m_inv[1] * px + m_inv[3] * py + m_inv[5];
        double fx = (ux - m_p.x0) * m_v, fy = (uy - m_p.y0) * m_v;
        int64_t X = T(fx), Y = T(fy);
        int64_t B = ((X * m_kx) >> 16) + ((Y * m_ky) >> 16) - m_kb;
        int64_t xx = (X * X) >> 16;
        // xx passes through single precision and is truncated, not shifted; an integer product
        // here could change the last bits.
        int64_t C = ((Y * Y) >> 16) - m_kc + int64_t(std::trunc(m_e2 * float(xx)));
        int64_t b2 = 2 * B;
        *twoB = b2;
        *D = ((b2 * b2) >> 16) - ((C * m_ka) >> 16);
    }

    void Roots(int64_t D, int64_t twoB, int64_t* tmin, int64_t* tmax) const {
        // Root of D in 16.16: D = 65536, which is 1.0, gives s = 65536. The two loops correct a
        // floating-point result that is off by one. D must not be negative.
        int64_t s = int64_t(std::floor(std::sqrt(double(D) * 65536.0)));
        while (s * s > D * 65536) --s;
        while ((s + 1) * (s + 1) <= D * 65536) ++s;
        int64_t a = ((s - twoB) * m_kh) >> 16;
        int64_t b = (-(twoB + s) * m_kh) >> 16;
        *tmin = std::min(a, b);
        *tmax = std::max(a, b);
    }

    int64_t Select(int64_t tmin, int64_t tmax) const {
        // Prefers the larger root unless it lies past the end: roots 20000 and 70000 give 20000. A
        // result outside 0..65535 means not painted, unless an extension below replaces it.
        int64_t t = tmax < 65536 ? tmax : tmin;
        if (m_p.extendStart) {
            if ((m_dr > 0 && tmax < 0 && tmin > m_sb) || (tmin < 0 && tmax >= 65536) ||
                (m_dr <= 0 && m_sb < tmax && tmax < 0))
                t = 1;
            // Values 1 and 65534 hit the first and last table entries, while -1 leaves the pixel
            // unpainted. The end rules run later and so win when both match.
            if (m_nested && m_dr > 0) {
                if (tmin < 0 && tmax < 0) t = 1;
                else if (tmin < 0 && tmax >= 65536) t = -1;
            }
            if (m_nested && m_dr < 0) {
                if (tmin < 0) t = 1;
                else if (tmin >= 65536) t = -1;
            }
        }
        if (m_p.extendEnd) {
            if ((m_dr > 0 && tmin >= 65536) || (m_dr <= 0 && 65536 <= tmin && tmin < m_eb) ||
                (tmin <= 65534 && 65536 <= tmax && tmax < m_eb))
                t = 65534;
            if (m_nested && m_dr > 0 && tmin < 0 && tmax >= 65536) t = 65534;
            if (m_nested && m_dr < 0 && tmin >= 65536) t = 65534;
        }
        return t;
    }

    int64_t U(int64_t t, int64_t tp, int64_t tmin, int64_t tmax, int64_t Mp, bool paramEdge) const {
        bool startSide = m_p.extendStart || (1 <= tmin && tmin <= 65534);
        bool startUp = startSide && Mp < 65536 && 65536 <= tmax && m_ux <= 0;
        bool startDown = startSide && tmax < 65536 && 65536 <= Mp && m_ux >= 0;
        bool endUp = m_p.extendEnd && Mp < m_eb && m_eb <= tmax && m_ux <= 0;
        bool endDown = m_p.extendEnd && tmax <= m_eb && m_eb < Mp && m_ux >= 0;
        if (m_p.mapType == 1 && std::fabs(m_p.q - 1) > 0.0001f && T(m_p.q) / 2 < tmax && tmax <= 65534) {
            int64_t u = t;
            int64_t cur = tmax >> 8, prev = Mp >> 8, wp = tp >> 8;
            if (m_p.q < 1 && prev != 0) {
                for (int k = 0; (k + 1) * m_p.q < 1; ++k) {
                    int64_t S = int64_t(std::floor((k + 1) * m_p.q * 256)), S0 = int64_t(std::floor(k * m_p.q * 256));
                    int64_t w = u >> 8;
                    if (prev < S && S <= cur) {
                        // Mixes the offsets within the two bands, weighted by distance from the
                        // seam. With q = 0.25, prev = 60, cur = 68, w = 68 and wp = 60 this is (4
                        // * 4 + 4 * 60) / 8 = 32, so u = 8192.
                        u = 256 * (((cur - S) * (w - S) + (S - prev) * (wp - S0)) / (cur - prev));
                    } else if (cur <= S && S < prev) {
                        u = 256 * (((prev - S) * (wp - S) + (S - cur) * (w - S0)) / (prev - cur));
                    }
                }
            }
            return u;
        }
        if (!m_nested && paramEdge && (startUp || startDown || endUp || endDown)) {
            int64_t u1 = t;
            // Weights add up to the divisor: Mp = 65000 and tmax = 66000 give 535 parts of tp and
            // 465 of t. The conditions of each case keep the divisor above zero.
            if (startUp) u1 = (tp * (65535 - Mp) + t * (tmax - 65535)) / (tmax - Mp);
            else if (startDown) u1 = (tp * (Mp - 65535) + t * (65535 - tmax)) / (Mp - tmax);
            if (endUp) return (tp * (m_eb - Mp) + u1 * (tmax - m_eb)) / (tmax - Mp);
            if (endDown) return (tp * (Mp - m_eb) + u1 * (m_eb - tmax)) / (Mp - tmax);
            return u1;
        }
        return t >= 0 && t <= 65535 ? t : tp;
    }

    uint32_t Coverage(int px, int py) const {
        int n = 0;
        // Carried through all 16 samples, also from one column to the next, so the loop order
        // affects the count.
        int64_t dp = 0;
        for (int i = -2; i <= 1; ++i) {
            for (int j = -2; j <= 1; ++j) {
                int64_t d, twoB;
                Disc(px + i / 4.0, py + j / 4.0, &d, &twoB);
                if (d < 0) {
                    if (dp > 0) ++n;
                } else {
                    int64_t tmin, tmax;
                    Roots(d, twoB, &tmin, &tmax);
                    int64_t t = Select(tmin, tmax);
                    if ((t >= 0 && t <= 65535) || dp < 0 || (dp > 0 && d == 0)) ++n;
                }
                dp = d;
            }
        }
        // Maps 0..16 hits to 1..256, so that full coverage scales a channel by exactly 1: 8 hits
        // give 127 + 1 = 128.
        return uint32_t(n * 255 / 16 + 1);
    }

    Params m_p;
    // Not copied: the caller's 256 entries must outlive this object.
    const uint32_t* m_table;
    double m_inv[6];
    float m_dr, m_v, m_e2, m_ux;
    bool m_nested;
    int64_t m_kx, m_ky, m_kb, m_kc, m_ka, m_kh, m_sb, m_eb;
};

}  // namespace rendertest
