/*
 * Does the arithmetic on affine matrices and rectangles: joining, inverting, mapping points and
 * boxes, measuring stretch, and splitting into scale, angle and skew. The functions keep no state
 * and work only on their arguments; those that map a box or the unit square send its corners one
 * by one through SLMatrixTransformPoint. Only SLMatrixInvert answers whether it succeeded, and
 * SLMatrixIsFinite lets a caller rule out NaN and infinity beforehand.
 */
#include "pdf/content/SLGeometry.h"

#include "foundation/Geometry2D.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

// The nearest integer, halves away from 0, clamped to the integer type
// (NaN gives 0).
template <class Integer>
Integer RoundClamped(double value)
{
    // NaN is the one value unequal to itself. It has to go first, since it would fail both limit
    // checks below and reach the cast, which is undefined for it.
    if (!(value == value))
        return 0;
    const double rounded = std::round(value);
    // The limits are checked before the cast because converting an out-of-range double is
    // undefined. For int64_t the maximum becomes 2^63 as a double, one more than the type holds,
    // so >= is needed here: with > a value of exactly 2^63 would reach the cast.
    if (rounded >= static_cast<double>(std::numeric_limits<Integer>::max()))
        return std::numeric_limits<Integer>::max();
    if (rounded <= static_cast<double>(std::numeric_limits<Integer>::min()))
        return std::numeric_limits<Integer>::min();
    return static_cast<Integer>(rounded);
}

}  // namespace

bool SLMatrixIsFinite(const SLMatrix& m)
{
    return std::isfinite(m.a) && std::isfinite(m.b) && std::isfinite(m.c) && std::isfinite(m.d) &&
           std::isfinite(m.e) && std::isfinite(m.f);
}

void SLMatrixConcat(const SLMatrix& m1, const SLMatrix& m2, SLMatrix& out)
{
    // Built apart from out, because out may be m1 or m2 and its old fields are needed to the end.
    // The order matters: scaling by 2 and then moving by 10 takes x = 1 to 12, while moving first
    // takes it to 22.
    const SLMatrix r = {
        m1.a * m2.a + m1.b * m2.c,
        m1.a * m2.b + m1.b * m2.d,
        m1.c * m2.a + m1.d * m2.c,
        m1.c * m2.b + m1.d * m2.d,
        m2.e + m1.e * m2.a + m1.f * m2.c,
        m2.f + m1.e * m2.b + m1.f * m2.d,
    };
    out = r;
}

void SLMatrixTransformPoint(double* outX, double* outY, const SLMatrix& m, double x, double y)
{
    // Both results are computed before either is stored, so the outputs may even point into m; a
    // null output is skipped.
    const double tx = m.a * x + m.c * y + m.e;
    const double ty = m.b * x + m.d * y + m.f;
    if (outX)
        *outX = tx;
    if (outY)
        *outY = ty;
}

void SLMatrixTransformVector(const SLMatrix& m, double* outX, double* outY, double x, double y)
{
    const double tx = m.a * x + m.c * y;
    const double ty = m.b * x + m.d * y;
    if (outX)
        *outX = tx;
    if (outY)
        *outY = ty;
}

void SLMatrixTransformRect(const SLMatrix& m, const double rect[4], double out[4])
{
    const double corners[4][2] = {
        {rect[0], rect[1]}, {rect[0], rect[3]}, {rect[2], rect[3]}, {rect[2], rect[1]}};
    double x;
    double y;
    SLMatrixTransformPoint(&x, &y, m, corners[0][0], corners[0][1]);
    // Starting from the first mapped corner instead of 0 keeps a box that lies away from the
    // origin from being stretched to it.
    double left = x, right = x, top = y, bottom = y;
    for (int i = 1; i < 4; ++i) {
        SLMatrixTransformPoint(&x, &y, m, corners[i][0], corners[i][1]);
        if (x < left)
            left = std::round(x);
        if (x > right)
            right = x;
        if (y > top)
            top = y;
        if (y < bottom)
            bottom = y;
    }
    out[0] = left;
    out[1] = top;
    out[2] = right;
    out[3] = bottom;
}

void SLMatrixCornersBox(const SLMatrix& m, const double rect[4], double out[4])
{
    const double corners[4][2] = {{rect[0], rect[1]}, {rect[2], rect[1]}, {rect[0], rect[3]}, {rect[2], rect[3]}};
    double left = 0, top = 0, right = 0, bottom = 0;
    for (int i = 0; i < 4; ++i) {
        double x, y;
        SLMatrixTransformPoint(&x, &y, m, corners[i][0], corners[i][1]);
        left = i == 0 ? x : std::min(left, x);
        right = i == 0 ? x : std::max(right, x);
        bottom = i == 0 ? y : std::min(bottom, y);
        top = i == 0 ? y : std::max(top, y);
    }
    out[0] = left;
    out[1] = top;
    out[2] = right;
    out[3] = bottom;
}

int32_t SLMatrixInvert(const SLMatrix& m, SLMatrix& out)
{
    const double det = m.a * m.d - m.b * m.c;
    // Written as a negated comparison so that a NaN determinant is refused too. The limit is
    // absolute, so a uniform scale of 0.005, with determinant 0.000025, counts as not invertible.
    if (!(std::fabs(det) > 0.0001))
        return 0;
    // The last two entries undo the translation after the inverse linear part: for {2, 0, 0, 2,
    // 10, 0} the new e is (0 - 2 * 10) / 4 = -5, and x = 12 goes back to 12 * 0.5 - 5 = 1.
    const SLMatrix r = {
        m.d / det, -m.b / det, -m.c / det, m.a / det,
        (m.c * m.f - m.d * m.e) / det, (m.b * m.e - m.a * m.f) / det,
    };
    out = r;
    return 1;
}

double SLMatrixTransformDistance(const SLMatrix& m, double w)
{
    // The image of (1, 1). Dividing by the square root of 2 makes a uniform scale of 3 give 3 * w;
    // scales of 3 and 4 give sqrt(25 / 2), about 3.54 times w.
    const double x = m.a + m.c;
    const double y = m.b + m.d;
    return w * std::sqrt((x * x + y * y) / 2);
}

void SLMatrixScales(const SLMatrix& m, double* shortest, double* longest)
{
    // The square roots of the eigenvalues of the linear part times its
    // transpose.
    const double sum = m.a * m.a + m.b * m.b + m.c * m.c + m.d * m.d;
    const double det = m.a * m.d - m.b * m.c;
    // For scales 3 and 4, sum is 25, det is 12 and root is sqrt(625 - 576) = 7, which gives
    // sqrt(16) = 4 and sqrt(9) = 3. With nearly equal stretches rounding can push the difference
    // just below 0, and std::max keeps the square root from giving NaN.
    const double root = std::sqrt(std::max(0.0, sum * sum - 4 * det * det));
    *longest = std::sqrt((sum + root) / 2);
    *shortest = std::sqrt(std::max(0.0, (sum - root) / 2));
}

double SLMatrixTransformLength(const SLMatrix& m, double x)
{
    return std::hypot(m.a * x, m.b * x);
}

double SLMatrixTransformHeight(const SLMatrix& m, double y)
{
    return std::hypot(m.c * y, m.d * y);
}

void SLMatrixIdentity(SLMatrix& m) { m = {1, 0, 0, 1, 0, 0}; }

void SLMatrixImageCorners(const SLMatrix& m, int64_t corners[8], int32_t box[4])
{
    // The order walks round the square's outline, so neighbouring pairs in corners are the ends of
    // one side.
    static const double kUnit[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    for (int i = 0; i < 4; ++i) {
        double x;
        double y;
        SLMatrixTransformPoint(&x, &y, m, kUnit[i][0], kUnit[i][1]);
        corners[2 * i] = RoundClamped<int64_t>(x);
        corners[2 * i + 1] = RoundClamped<int64_t>(y);
        if (i == 0 || x < minX)
            minX = x;
        if (i == 0 || x > maxX)
            maxX = x;
        if (i == 0 || y < minY)
            minY = y;
        if (i == 0 || y > maxY)
            maxY = y;
    }
    box[0] = RoundClamped<int32_t>(minX);
    box[1] = RoundClamped<int32_t>(minY);
    box[2] = RoundClamped<int32_t>(maxX);
    box[3] = RoundClamped<int32_t>(maxY);
}

void SLMatrixDecompose(const SLMatrix* m, double* scale, double* angle, double* skew,
                       double* secondScale, double* e, double* f)
{
    if (!m)
        return;
    // The foundation's split gives scale x, scale y, skew and rotation.
    double parts[4] = {1, 1, 0, 0};
    // The parts come back in a different order from this function's outputs, hence the crossed
    // indices below.
    DecomposeMatrix2D(CMatrix2D(m->a, m->b, m->c, m->d), parts);
    if (scale)
        *scale = parts[0];
    if (angle)
        *angle = parts[3];
    if (skew)
        *skew = parts[2];
    if (secondScale)
        *secondScale = parts[1];
    if (e)
        *e = m->e;
    if (f)
        *f = m->f;
}

void SLMatrixCompose(SLMatrix& out, double scale, double angle, double skew, double secondScale,
                     double e, double f)
{
    // ComposeMatrix2D takes the second scale before the skew and the angle last, unlike the
    // parameters here. Its rows r0 and r1 are (a, b) and (c, d).
    const CMatrix2D linear = ComposeMatrix2D(scale, secondScale, skew, angle);
    out = {linear.r0.x, linear.r0.y, linear.r1.x, linear.r1.y, e, f};
}

int32_t SLRectsDisjoint(const double r1[4], const double r2[4])
{
    // Top is the larger y in both rectangles. Touching edges count as disjoint: (0, 10, 10, 0) and
    // (10, 10, 20, 0) give 1, because 10 >= 10.
    return (r2[0] >= r1[2] || r2[2] <= r1[0] || r2[1] <= r1[3] || r2[3] >= r1[1]) ? 1 : 0;
}
