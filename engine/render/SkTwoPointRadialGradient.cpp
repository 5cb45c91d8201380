// The elliptical radial gradient: constants, root solving and selection,
// edge detection, supersampling and seam softening in 16.16 fixed point.
//
// Sums and products of 16.16 values are taken in 64 bits and kept as 32-bit
// results that wrap, so that far-away points give defined (if meaningless)
// numbers instead of overflowing; floating values too large for 32 bits
// become INT32_MIN, as the processor's own conversion gives them.
#include "render/SkTwoPointRadialGradient.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "render/PixelMath.h"

namespace {

// Colours a pixel by finding which ellipse of the family running from the first circle to the
// second passes through it. SetContext has to succeed before shading: it derives the constants of
// a quadratic and a matrix into a frame centred on the first circle. Map, Discriminant, Roots and
// Select then turn a pixel into a parameter whose upper bits index the 256 colours made by
// BuildTable. ShadeSpan compares each pixel with its left neighbour to detect edges, and only
// there pays for Coverage and blending.
constexpr int32_t kOne = 65536;

inline int32_t Wrap(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))); }
inline int32_t Add(int32_t a, int32_t b) { return Wrap(int64_t(a) + b); }
inline int32_t Sub(int32_t a, int32_t b) { return Wrap(int64_t(a) - b); }
// A plain product without the 16-bit shift, for doubling and for weights; MulShift is the one that
// multiplies two 16.16 values.
inline int32_t Mul(int32_t a, int32_t b) { return Wrap(int64_t(a) * b); }
// (a * b) >> 16 with the product in 64 bits.
inline int32_t MulShift(int32_t a, int32_t b) { return Wrap((int64_t(a) * b) >> 16); }
// 32-bit division truncating toward zero; a zero divisor gives 0 and the
// one quotient that does not fit wraps.
inline int32_t Div(int32_t a, int32_t b) {
    if (b == 0) return 0;
    return Wrap(int64_t(a) / b);
}

// trunc(v) as a 32-bit integer; INT32_MIN when it does not fit.
inline int32_t Trunc32(double v) {
    // The lower limit is one below INT32_MIN because truncation brings -2147483648.5 back into
    // range. The negated test also catches NaN.
    if (!(v > -2147483649.0 && v < 2147483648.0)) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}
// T(z): z as a 16.16 number, truncated.
inline int32_t ToFixed16(double z) { return Trunc32(z * 65536.0); }

// floor(sqrt(v)) for v below 2^48: the 24-bit integer square root. The
// double square root of such a number is within one of it (v fits the
// mantissa), and the two corrections make it exact.
uint32_t IntSqrt(uint64_t v) {
    uint64_t root = static_cast<uint64_t>(std::sqrt(static_cast<double>(v)));
    while (root * root > v) --root;
    while ((root + 1) * (root + 1) <= v) ++root;
    return static_cast<uint32_t>(root);
}

// Each channel of a premultiplied colour times scale / 256, per channel
// pair as packed colours are scaled.
inline uint32_t AlphaMul(uint32_t c, uint32_t scale) {
    // A scale of 256 leaves the colour unchanged and 128 turns 255 into 127. Two channels fit one
    // multiplication because each has 8 spare bits above it.
    uint32_t rb = (((c & 0x00FF00FF) * scale) >> 8) & 0x00FF00FF;
    uint32_t ag = (((c >> 8) & 0x00FF00FF) * scale) & 0xFF00FF00;
    return rb | ag;
}

// The range in which t >> 8 is a valid table index, 0 to 255; any other parameter means the pixel
// has no colour.
inline bool InTable(int32_t t) { return t >= 0 && t <= 65535; }

}  // namespace

std::shared_ptr<SkTwoPointRadialGradient> CreateEllipticalRadialGradient(
    float x0, float y0, bool extendStart, float x1, float y1, bool extendEnd, const uint32_t* colors,
    const float* positions, int32_t count, int /*tileMode*/, float r0, float r1, float eccentricity,
    const CRenderRect& rect, float periodRatio, int32_t mapType) {
    // Written as negated comparisons so that a NaN radius is refused too.
    if (!(r0 >= 0) || !(r1 >= 0) || !colors || count <= 0) return nullptr;
    for (float v : {x0, y0, x1, y1, r0, r1, eccentricity, rect.left, rect.top, rect.right, rect.bottom, periodRatio}) {
        if (!std::isfinite(v)) return nullptr;
    }
    std::shared_ptr<SkTwoPointRadialGradient> g(new SkTwoPointRadialGradient);
    g->m_x0 = x0;
    g->m_y0 = y0;
    g->m_x1 = x1;
    g->m_y1 = y1;
    g->m_r0 = r0;
    g->m_r1 = r1;
    g->m_extendStart = extendStart;
    g->m_extendEnd = extendEnd;
    g->m_eccentricity = eccentricity;
    g->m_rect = rect;
    g->m_q = periodRatio;
    g->m_mapType = mapType;
    // BuildTable divides by count - 1 and reads the stop after the current one, so a single colour
    // is doubled into two equal stops.
    if (count == 1) {
        uint32_t two[2] = {colors[0], colors[0]};
        g->BuildTable(two, nullptr, 2);
    } else {
        g->BuildTable(colors, positions, count);
    }
    return g;
}

void SkTwoPointRadialGradient::BuildTable(const uint32_t* colors, const float* positions, int32_t count) {
    // Positions are clamped to 0..1 and made non-decreasing; without them
    // the stops are evenly spaced.
    auto position = [&](int32_t i) -> double {
        if (!positions) return double(i) / (count - 1);
        double p = std::isfinite(positions[i]) ? std::clamp<double>(positions[i], 0, 1) : 0;
        return p;
    };
    m_opaque = true;
    for (int32_t i = 0; i < count; ++i) m_opaque = m_opaque && (colors[i] >> 24) == 0xFF;
    int32_t k = 0;
    double previous = position(0);
    double kPos = previous, nextPos = count > 1 ? std::max(previous, position(1)) : previous;
    for (int i = 0; i < 256; ++i) {
        double t = i / 255.0;
        // Moves on to the segment holding t. Stops at 0, 0.5, 0.5 and 1 give a hard change: entry
        // 128 has t of about 0.502, passes both middle stops and blends from the third colour.
        while (k + 1 < count - 1 && t > nextPos) {
            ++k;
            kPos = nextPos;
            nextPos = std::max(kPos, position(k + 1));
        }
        uint32_t c;
        if (t <= kPos) {
            c = colors[k];
        } else if (t >= nextPos) {
            c = colors[std::min(k + 1, count - 1)];
        } else {
            // Here t lies strictly between the two positions, so the divisor cannot be zero even
            // when stops coincide.
            double f = (t - kPos) / (nextPos - kPos);
            uint32_t a = colors[k], b = colors[k + 1];
            auto mix = [f](uint32_t ca, uint32_t cb, int shift) {
                double va = (ca >> shift) & 0xFF, vb = (cb >> shift) & 0xFF;
                return static_cast<uint32_t>(std::lround(va + (vb - va) * f)) << shift;
            };
            c = mix(a, b, 24) | mix(a, b, 16) | mix(a, b, 8) | mix(a, b, 0);
        }
        // Blending is done on the unpremultiplied stop colours and the result is premultiplied
        // last, the form AlphaMul expects.
        m_table[i] = PixelMath::Premultiply(c);
    }
    (void)previous;
}

bool SkTwoPointRadialGradient::SetContext(const CRenderMatrix& matrix) {
    // Cleared first, so that after a failed call ShadeSpan draws nothing instead of using the
    // constants of an earlier matrix.
    m_ready = false;
    if (!IsUsableMatrix(matrix)) return false;
    const float x0 = m_x0, y0 = m_y0, x1 = m_x1, y1 = m_y1, r0 = m_r0, r1 = m_r1;
    const float dr = r1 - r0;
    if (dr == 0) return false;
    const float dx = x0 - x1, dy = y0 - y1;
    const float E = std::sqrt(dx * dx + dy * dy);
    // Nested means one circle lies strictly inside the other: the centres are closer than the
    // radii differ. Such a family has no apex in reach to limit, so the bounds below stay 0.
    const bool nested = E < std::fabs(dr);
    const float v = 1.0f / std::sqrt(dr * dr + dx * dx + dy * dy);
    const float e = (1.0f - m_eccentricity) / (1.0f + m_eccentricity);
    const float ux = dx * v, uy = dy * v;
    const float rho0 = r0 * v, delta = dr * v;
    // A is the t squared coefficient of e2*(X + t*ux)^2 + (Y + t*uy)^2 = e2*(rho0 + t*delta)^2,
    // where -t*(ux, uy) is the centre at t and rho0 + t*delta its radius. It may be negative,
    // which flips the order of the roots.
    const float A = (e * ux) * (e * ux) + uy * uy - (e * delta) * (e * delta);
    const float H = 1.0f / (2.0f * A);
    const float e2 = e * e;

    float startBound = 0, endBound = 0;
    if (!nested) {
        if (m_extendStart) {
            if (r0 < r1) {
                // The parameter where the shrinking radius reaches zero: radii 10 and 30 give -10
                // / 20 = -0.5. When the radius grows towards the start instead, the bound is where
                // the centre meets the edge of the rectangle on that side.
                startBound = -r0 / dr;
            } else if (std::fabs(x0 - x1) <= 0.0001f) {
                float edge = y1 <= y0 ? m_rect.bottom : m_rect.top;
                startBound = (edge - y0) / (y1 - y0);
            } else {
                float edge = x1 <= x0 ? m_rect.right : m_rect.left;
                startBound = (edge - x0) / (x1 - x0);
            }
        }
        if (m_extendEnd) {
            if (r0 > r1) {
                // Measured as the distance beyond 1, with its sign dropped later: radii 30 and 10
                // give 10 / -20 = -0.5, and the radius is indeed zero at 1.5.
                endBound = r1 / dr;
            } else if (std::fabs(x0 - x1) <= 0.0001f) {
                float edge = y1 <= y0 ? m_rect.top : m_rect.bottom;
                endBound = (edge - y1) / (y1 - y0);
            } else {
                float edge = x1 <= x0 ? m_rect.left : m_rect.right;
                endBound = (edge - x1) / (x1 - x0);
            }
        }
    }
    // An eccentricity of -1 or A = 0 make the constants infinite: nothing
    // can be drawn from them.
    for (float c : {v, e, ux, uy, rho0, delta, A, H, e2, startBound, endBound}) {
        if (!std::isfinite(c)) return false;
    }
    if (A == 0) return false;

    m_dr = dr;
    m_nested = nested;
    m_v = v;
    m_e2 = e2;
    m_ux = ux;
    m_uy = uy;
    m_kx = ToFixed16(e2 * ux);
    m_ky = ToFixed16(uy);
    m_kb = ToFixed16(e2 * rho0 * delta);
    m_kc = ToFixed16(e2 * rho0 * rho0);
    m_ka = ToFixed16(4 * A);
    m_kh = ToFixed16(H);
    // Puts the start bound at or below 0 and the end bound at or above 65535. The 0.5 beyond the
    // end becomes 32768 + 65535 = 98303. The sums are taken in 64 bits and then clamped, so a huge
    // bound cannot wrap to the other side.
    int64_t sb = -std::llabs(int64_t(ToFixed16(startBound)));
    int64_t eb = std::llabs(int64_t(ToFixed16(endBound))) + 65535;
    m_sb = static_cast<int32_t>(std::max<int64_t>(sb, std::numeric_limits<int32_t>::min()));
    m_eb = static_cast<int32_t>(std::min<int64_t>(eb, std::numeric_limits<int32_t>::max()));
    m_seams = m_mapType == kMapRepeat && std::fabs(m_q - 1) > 0.0001f;
    m_halfQ = ToFixed16(m_q) / 2;
    m_q256 = double(m_q) * 256;

    // Device pixel -> user space -> shader frame (translation by -c0, then
    // scaling by v).
    CRenderMatrix frame{v, 0, 0, v, -double(x0) * v, -double(y0) * v};
    // Then applies its argument second, so a device pixel first goes back to user space and only
    // then into the frame. The order cannot be swapped.
    m_toFrame = InvertMatrix(matrix).Then(frame);
    m_ready = true;
    return true;
}

// Takes fractional pixel positions as well, which Coverage needs for its quarter-pixel samples.
void SkTwoPointRadialGradient::Map(double x, double y, int32_t* X, int32_t* Y) const {
    const CRenderMatrix& m = m_toFrame;
    *X = ToFixed16(m.xx * x + m.xy * y + m.x0);
    *Y = ToFixed16(m.yx * x + m.yy * y + m.y0);
}

// Returns (2B)^2 - 4AC for the quadratic in t and hands back 2B for Roots. A negative result means
// that no ellipse of the family passes through the point. X and Y must already be in the shader
// frame.
int32_t SkTwoPointRadialGradient::Discriminant(int32_t X, int32_t Y, int32_t* twoB) const {
    int32_t B = Sub(Add(MulShift(X, m_kx), MulShift(Y, m_ky)), m_kb);
    int32_t xx = MulShift(X, X);
    int32_t C = Add(Sub(MulShift(Y, Y), m_kc), Trunc32(double(m_e2 * static_cast<float>(xx))));
    int32_t b2 = Mul(B, 2);
    *twoB = b2;
    return Sub(MulShift(b2, b2), MulShift(C, m_ka));
}

// Needs D >= 0, since a negative value would be read as a large unsigned one. Solves (-2B - s) /
// 2A and (-2B + s) / 2A with the stored reciprocal.
void SkTwoPointRadialGradient::Roots(int32_t D, int32_t twoB, int32_t* tmin, int32_t* tmax) const {
    // The extra shift keeps the root in 16.16: D = 262144 stands for 4.0, shifted it is 2^34, and
    // its root 131072 stands for 2.0.
    int32_t s = static_cast<int32_t>(IntSqrt(uint64_t(uint32_t(D)) << 16));
    int32_t a = MulShift(Sub(s, twoB), m_kh);
    int32_t b = MulShift(Wrap(-int64_t(Add(twoB, s))), m_kh);
    *tmin = std::min(a, b);
    *tmax = std::max(a, b);
}

// Picks the root that gives the colour, the larger one if it is below 1, else the smaller.
// Extension then replaces the choice by 1 (first table entry) or 65534 (last entry), and -1 leaves
// the pixel unpainted. A result outside 0 to 65535 is normal and callers test it with InTable.
int32_t SkTwoPointRadialGradient::Select(int32_t tmin, int32_t tmax) const {
    int32_t t = tmax < kOne ? tmax : tmin;
    const float dr = m_dr;
    if (m_extendStart) {
        if ((dr > 0 && tmax < 0 && tmin > m_sb) || (tmin < 0 && tmax >= kOne) || (dr <= 0 && m_sb < tmax && tmax < 0))
            t = 1;
        if (m_nested && dr > 0) {
            if (tmin < 0 && tmax < 0) {
                t = 1;
            } else if (tmin < 0 && tmax >= kOne) {
                // Undoes the start colour chosen just above, because beyond the outer circle only
                // an end extension may paint.
                t = -1;
            }
        } else if (m_nested && dr < 0) {
            if (tmin < 0) {
                t = 1;
            } else if (tmin >= kOne) {
                t = -1;
            }
        }
    }
    // Runs after the start rules so that the end wins where both apply. With roots 30000 and 70000
    // and an end bound of 98303, the smaller root was chosen, but the extended end covers it and
    // gives 65534.
    if (m_extendEnd) {
        if ((dr > 0 && tmin >= kOne) || (dr <= 0 && kOne <= tmin && tmin < m_eb) ||
            (tmin <= 65534 && kOne <= tmax && tmax < m_eb))
            t = 65534;
        if (m_nested && dr > 0) {
            if (tmin < 0 && tmax >= kOne) t = 65534;
        } else if (m_nested && dr < 0) {
            if (tmin >= kOne) t = 65534;
        }
    }
    return t;
}

// Expects shader-frame coordinates and a successful SetContext. True means only that roots exist;
// the parameter may still lie outside the table.
bool SkTwoPointRadialGradient::ParameterAt(double fx, double fy, int32_t* t) const {
    int32_t twoB;
    int32_t D = Discriminant(ToFixed16(fx), ToFixed16(fy), &twoB);
    if (D < 0) return false;
    int32_t tmin, tmax;
    Roots(D, twoB, &tmin, &tmax);
    *t = Select(tmin, tmax);
    return true;
}

namespace {

// S(k) = floor(k * q * 256), the table index of the k-th repetition seam.
inline int64_t SeamIndex(int64_t k, double q256) { return static_cast<int64_t>(std::floor(double(k) * q256)); }

// The smallest k >= 1 whose seam index is at least s (s >= 0).
int64_t FirstSeamFrom(int32_t s, double q256) {
    // The division gives a first guess that the loops below correct for rounding. With q256 = 64
    // and s = 65 it is 2, whose seam is 128, while seam 1 at 64 is too early. q256 must be
    // positive.
    double guess = std::ceil(double(s) / q256);
    int64_t k = guess < 1 ? 1 : guess > 1e15 ? int64_t(1e15) : static_cast<int64_t>(guess);
    while (k > 1 && SeamIndex(k - 1, q256) >= s) --k;
    while (SeamIndex(k, q256) < s) ++k;
    return k;
}

}  // namespace

bool SkTwoPointRadialGradient::SeamBetween(int32_t cur, int32_t prev) const {
    // Some k >= 1 with k * q < 1 has its seam S in (prev, cur] or [cur, prev).
    if (!(m_q > 0) || cur == prev) return false;
    // The interval leaves out prev and includes cur, so a seam is not counted again at the next
    // pixel. For prev = 60 and cur = 66 it is 61 to 66, which holds the seam at 64 when q is 0.25.
    int32_t lo = prev < cur ? prev + 1 : cur;
    int32_t hi = prev < cur ? cur : prev - 1;
    lo = std::max(lo, 0);
    hi = std::min(hi, 255);
    if (lo > hi) return false;
    int64_t k = FirstSeamFrom(lo, m_q256);
    return double(k) * m_q < 1 && SeamIndex(k, m_q256) <= hi;
}

int32_t SkTwoPointRadialGradient::SoftenSeams(int32_t u, int32_t tPrev, int32_t cur, int32_t prev) const {
    // For k = 0, 1, ... while (k + 1) * q < 1, a seam S = S(k + 1) between
    // the previous and the current larger root moves u. Only seams in that
    // interval act, so the walk starts at the first of them; where many k
    // share one seam (repetitions finer than the colour table) the same
    // step repeats, and once it leaves u unchanged the rest of the run is
    // skipped.
    if (!(m_q > 0) || cur == prev) return u;
    const bool rising = prev < cur;
    int32_t lo = std::max(rising ? prev + 1 : cur, 0);
    int32_t hi = std::min(rising ? cur : prev - 1, 255);
    if (lo > hi) return u;
    const int32_t wPrev = tPrev >> 8;
    // One less than the first seam, because the loop works on seam k + 1 and needs seam k as the
    // start of the repetition before it.
    int64_t k = FirstSeamFrom(lo, m_q256) - 1;
    int64_t runS = -1, runS0 = -1;
    int repeats = 0;
    for (; double(k + 1) * m_q < 1; ++k) {
        int64_t S = SeamIndex(k + 1, m_q256);
        if (S > hi) break;
        int64_t S0 = SeamIndex(k, m_q256);
        int32_t s = static_cast<int32_t>(S), s0 = static_cast<int32_t>(S0);
        int32_t w = u >> 8;
        int32_t before = u;
        if (rising) {
            // Averages the two pixels' offsets into their own repetitions, each weighted by its
            // share of the step across the seam. With prev = 60, cur = 68, s = 64 and s0 = 0, it
            // is (4 * 4 + 4 * 60) / 8 = 32, so u becomes 8192. The falling case mirrors this.
            int32_t n = Add(Mul(Sub(cur, s), Sub(w, s)), Mul(Sub(s, prev), Sub(wPrev, s0)));
            u = Mul(256, Div(n, Sub(cur, prev)));
        } else {
            int32_t n = Add(Mul(Sub(prev, s), Sub(wPrev, s)), Mul(Sub(s, cur), Sub(w, s0)));
            u = Mul(256, Div(n, Sub(prev, cur)));
        }
        if (S == runS && S0 == runS0) {
            // The limit of 64 bounds the work when u keeps changing within a run.
            if (u == before || ++repeats >= 64) {
                // Jump to the last k of this run of equal seams.
                double end = std::ceil(double(S + 1) / m_q256) - 2;
                int64_t last = end > 1e15 ? int64_t(1e15) : static_cast<int64_t>(end);
                while (SeamIndex(last + 1, m_q256) > S) --last;
                while (SeamIndex(last + 2, m_q256) == S && double(last + 2) * m_q < 1) ++last;
                // Only ever moves forward; going back would repeat the same seams without end.
                if (last > k) k = last;
                repeats = 0;
            }
        } else {
            runS = S;
            runS0 = S0;
            repeats = 0;
        }
    }
    return u;
}

// Returns a scale for AlphaMul from 1 to 256, taken from 16 samples between half a pixel before
// and a quarter pixel after the position. 8 hits give 127 + 1 = 128, and 16 give the full 256.
int32_t SkTwoPointRadialGradient::Coverage(int32_t x, int32_t y) const {
    int32_t n = 0, dPrev = 0;
    for (int i = -2; i <= 1; ++i) {
        for (int j = -2; j <= 1; ++j) {
            int32_t X, Y, twoB;
            Map(x + i / 4.0, y + j / 4.0, &X, &Y);
            int32_t d = Discriminant(X, Y, &twoB);
            if (d < 0) {
                // The first sample past the boundary still counts, as does the first one inside
                // it. dPrev carries over from one column of samples to the next.
                if (dPrev > 0) ++n;
            } else {
                int32_t tmin, tmax;
                Roots(d, twoB, &tmin, &tmax);
                if (InTable(Select(tmin, tmax)) || dPrev < 0 || (dPrev > 0 && d == 0)) ++n;
            }
            dPrev = d;
        }
    }
    return n * 255 / 16 + 1;
}

// Both modes write interior pixels straight from the table and blend only at edges. Unpainted
// pixels become 0 in kSourceOnly and otherwise keep their content. Neighbour state starts at zero
// on each call, so splitting a span can change the pixel after the split.
void SkTwoPointRadialGradient::ShadeSpan(int32_t x, int32_t y, uint32_t* span, int32_t count, SpanMode mode) const {
    if (!m_ready) return;
    int32_t dPrev = 0, tPrev = 0, maxPrev = 0, minPrev = 0;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t px = x + i;
        int32_t X, Y, twoB;
        Map(px, y, &X, &Y);
        const int32_t D = Discriminant(X, Y, &twoB);
        bool edge = false, parameterEdge = false, hasRoots = false;
        int32_t tmin = 0, tmax = 0, t = -1;
        if (D < 0) {
            if (dPrev > 0) {
                edge = true;
                // This pixel has no roots of its own, so it borrows those of its left neighbour,
                // which had some because its discriminant was positive. Coverage then fades the
                // colour out.
                tmin = minPrev;
                tmax = maxPrev;
                t = Select(tmin, tmax);
                minPrev = std::min(minPrev, maxPrev);
            }
        } else {
            hasRoots = true;
            Roots(D, twoB, &tmin, &tmax);
            if (dPrev < 0 || (dPrev > 0 && D == 0)) {
                edge = true;
            } else {
                bool p = false;
                // Without start extension, a root changing sign between neighbours marks the rim
                // of the first circle. The sign of m_ux ties each test to the direction in which
                // the axis runs.
                if (!m_extendStart) {
                    p = (tmax > 0 && tmin < 0 && maxPrev < 0 && m_ux <= 0) ||
                        (tmin < 0 && minPrev > 0 && tmax >= kOne && m_ux >= 0) ||
                        (tmin > 0 && minPrev < 0 && tmax >= kOne && m_ux <= 0) ||
                        (tmax < 0 && maxPrev > 0 && tmin < 0 && m_ux >= 0);
                }
                // The larger root passing the end bound is an edge too. The test for 0 keeps the
                // initial state from looking like a crossing.
                p = p || (maxPrev != 0 && ((tmax < m_eb && m_eb < maxPrev) || (maxPrev < m_eb && m_eb <= tmax)));
                p = p || (tmax > m_eb && ((minPrev < m_eb && m_eb < tmin) || (tmin < m_eb && m_eb < minPrev)));
                p = p || (m_seams && m_q < 1 && (maxPrev >> 8) != 0 && SeamBetween(tmax >> 8, maxPrev >> 8));
                edge = parameterEdge = p;
            }
            t = Select(tmin, tmax);
            minPrev = tmin;
        }

        if (!edge) {
            if (InTable(t)) {
                span[i] = m_table[t >> 8];
            } else if (mode == kSourceOnly) {
                span[i] = 0;
            }
        } else {
            int32_t u;
            const int32_t cur = tmax >> 8, prev = maxPrev >> 8;
            if (m_seams && m_halfQ < tmax && tmax <= 65534) {
                u = t;
                // Softening needs a left neighbour to average with; an index of 0 is taken as
                // having none.
                if (m_q < 1 && prev != 0) u = SoftenSeams(u, tPrev, cur, prev);
            } else {
                const bool startSide = m_extendStart || (tmin >= 1 && tmin <= 65534);
                const bool startUp = startSide && maxPrev < kOne && kOne <= tmax && m_ux <= 0;
                const bool startDown = startSide && tmax < kOne && kOne <= maxPrev && m_ux >= 0;
                const bool endUp = m_extendEnd && maxPrev < m_eb && m_eb <= tmax && m_ux <= 0;
                const bool endDown = m_extendEnd && tmax <= m_eb && m_eb < maxPrev && m_ux >= 0;
                if (!m_nested && parameterEdge && (startUp || startDown || endUp || endDown)) {
                    int32_t u1 = t;
                    if (startUp) {
                        // A linear blend at the point where the larger root crosses 65535. With
                        // tPrev = maxPrev = 65000, tmax = 66000 and t = 30000, it is (65000 * 535
                        // + 30000 * 465) / 1000 = 48725, table entry 190.
                        u1 = Div(Add(Mul(tPrev, Sub(65535, maxPrev)), Mul(t, Sub(tmax, 65535))), Sub(tmax, maxPrev));
                    } else if (startDown) {
                        u1 = Div(Add(Mul(tPrev, Sub(maxPrev, 65535)), Mul(t, Sub(65535, tmax))), Sub(maxPrev, tmax));
                    }
                    // Starts from u1, so when the larger root crosses both 1 and the end bound in
                    // one step, both blends take effect.
                    if (endUp) {
                        u = Div(Add(Mul(tPrev, Sub(m_eb, maxPrev)), Mul(u1, Sub(tmax, m_eb))), Sub(tmax, maxPrev));
                    } else if (endDown) {
                        u = Div(Add(Mul(tPrev, Sub(maxPrev, m_eb)), Mul(u1, Sub(m_eb, tmax))), Sub(maxPrev, tmax));
                    } else {
                        u = u1;
                    }
                } else {
                    // Just outside the gradient the left neighbour's parameter supplies the
                    // colour, so the rim can fade instead of stopping short.
                    u = InTable(t) ? t : tPrev;
                }
            }
            if (InTable(u)) {
                const uint32_t c = m_table[u >> 8];
                const uint32_t cov = static_cast<uint32_t>(Coverage(px, y));
                if (mode == kOverTarget) {
                    // The weights are matched so that channels cannot overflow: for an opaque
                    // colour and coverage 128, a is 256 - 127 = 129, and two channels of 255 give
                    // 128 + 127 = 255. The target is treated as opaque.
                    uint32_t a = 256 - ((cov * (c >> 24)) >> 8);
                    span[i] = AlphaMul(span[i] | 0xFF000000u, a) + AlphaMul(c, cov);
                } else {
                    span[i] = AlphaMul(c, cov);
                }
            } else if (mode == kSourceOnly) {
                span[i] = 0;
            }
        }
        dPrev = D;
        tPrev = t;
        // A pixel without roots keeps the last known larger root, while dPrev and tPrev are
        // updated for each pixel.
        if (hasRoots) maxPrev = tmax;
    }
}
