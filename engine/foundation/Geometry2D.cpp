/*
 * Builds, combines and splits 2-D transforms, and does the box, point and angle arithmetic that
 * goes with them. Points are row vectors, so the left factor of a product acts first, and
 * composing and splitting must keep to the same order of scale, shear, rotation. Splitting and
 * composing a __DK_MATRIX goes through CMatrix2D for the linear part, with e and f passed along
 * unchanged. DecomposeAffineMatrix instead undoes rotation, skew and scale in turn on a copy and
 * reads the translation from what remains.
 */
#include "foundation/Geometry2D.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kRadiansToDegrees = 57.29577951308232;

// Entries of a model matrix closer to 0 than this count as 0.
constexpr float kMatrixEpsilon = 0.0001f;

CMatrix2D LinearPart(const __DK_MATRIX& m) { return CMatrix2D(m.a, m.b, m.c, m.d); }

}  // namespace

// ---------------------------------------------------------------- vectors

double CVector2D::Length() const { return std::sqrt(x * x + y * y); }

double CVector2D::Angle() const
{
    // atan2 of a signed zero pair can give -pi; the zero vector has angle 0.
    if (x == 0 && y == 0)
        return 0;
    return std::atan2(y, x);
}

// ---------------------------------------------------------------- matrices

CVector2D CMatrix2D::Apply(const CVector2D& v) const
{
    return CVector2D(v.x * r0.x + v.y * r1.x, v.x * r0.y + v.y * r1.y);
}

CMatrix2D& CMatrix2D::Multiply(const CMatrix2D& m)
{
    *this = *this * m;
    return *this;
}

CMatrix2D CMatrix2D::operator*(const CMatrix2D& m) const
{
    return CMatrix2D(m.Apply(r0), m.Apply(r1));
}

double CMatrix2D::SkewAngle() const
{
    double det = Determinant();
    if (det == 0)
        return kPi / 2;
    return std::atan(r0.Dot(r1) / det);
}

CMatrix2D CMatrix2D::Rotation(double theta)
{
    double c = std::cos(theta), s = std::sin(theta);
    return CMatrix2D(c, s, -s, c);
}

CMatrix2D CMatrix2D::Shear(double theta) { return CMatrix2D(1, 0, std::tan(theta), 1); }

CMatrix2D CMatrix2D::Scaling(double sx, double sy) { return CMatrix2D(sx, 0, 0, sy); }

// With s the length of r0, det is s times scale y, and the dot product is det times tan(skew), so
// their quotient gives the skew. Rows (2, 0) and (3, 3) give s = 2, det = 6, scale y = 3, skew =
// atan(6 / 6) = pi/4 and rotation 0. Scale x is a length and never negative, so mirroring shows as
// a negative scale y.
bool DecomposeMatrix2D(const CMatrix2D& m, double* out)
{
    double result[4];
    bool full = false;
    double s = m.r0.Length();
    if (s == 0) {
        // No first row: all of the map lies in the second row, read as a
        // unit scale y turned a quarter past the rotation.
        result[0] = 0;
        result[1] = 1;
        result[2] = 0;
        result[3] = m.r1.Angle() - kPi / 2;
    } else {
        double rotation = m.r0.Angle();
        double det = m.Determinant();
        double scaleY = det / s;
        result[0] = s;
        result[3] = rotation;
        if (scaleY == 0) {
            result[1] = 0;
            result[2] = 0;
        } else {
            result[1] = scaleY;
            result[2] = std::atan(m.r0.Dot(m.r1) / det);
            full = true;
        }
    }
    if (out)
        std::copy(result, result + 4, out);
    return full;
}

CMatrix2D ComposeMatrix2D(double scaleX, double scaleY, double skew, double rotation)
{
    return CMatrix2D::Scaling(scaleX, scaleY) * CMatrix2D::Shear(skew) *
           CMatrix2D::Rotation(rotation);
}

// ---------------------------------------------------------------- affine

CVector2D CAffineMatrix2D::Centre() const
{
    CVector2D c = matrix.r0 + matrix.r1;
    c.Scale(0.5, 0.5);
    return c + translation;
}

CAffineMatrix2D& CAffineMatrix2D::Then(const CAffineMatrix2D& other)
{
    // (p x M + t) x M' + t' equals p x (M x M') + (t x M' + t'). The translation goes first so
    // that other may be this object, its matrix still unchanged when applied.
    translation = other.Apply(translation);
    matrix.Multiply(other.matrix);
    return *this;
}

CAffineMatrix2D CAffineMatrix2D::AboutPoint(const CMatrix2D& l, const CVector2D& c)
{
    return CAffineMatrix2D(l.r0, l.r1, c - l.Apply(c));
}

// The transform's rows are read as the images of the box's whole sides, so a row (20, 0) over a
// box 10 wide is scale 2. When both rows are zero, the neutral values are returned and the
// translation is ignored.
void DecomposeAffineMatrix(const __DK_BOX& box, const CAffineMatrix2D& transform, double out[6])
{
    if (out == nullptr)
        return;
    out[0] = 0;
    out[1] = 0;
    out[2] = 1;
    out[3] = 1;
    out[4] = 0;
    out[5] = 0;

    CAffineMatrix2D a = transform;
    const CVector2D zero;
    if (a.matrix.r0 == zero && a.matrix.r1 == zero)
        return;

    // Turn the image of the x axis onto the positive x axis, about the
    // image of the box centre so that the centre stays put.
    double theta = a.matrix.r0 == zero ? std::atan2(a.matrix.r1.x, a.matrix.r1.y)
                                       : std::atan2(-a.matrix.r0.y, a.matrix.r0.x);
    // Each step below turns, shears or scales about this point and so leaves it in place, which
    // lets one centre serve all three.
    const CVector2D centre = a.Centre();
    a.Then(CAffineMatrix2D::AboutPoint(CMatrix2D::Rotation(theta), centre));
    // The turn is already applied; this only brings the reported angle into [0, 2pi). A tiny
    // negative angle can round up to 2pi, hence the second test.
    if (theta < 0) {
        theta += 2 * kPi;
        if (theta >= 2 * kPi)
            theta = 0;
    }

    // The skew is the lean of the second row from the vertical, kept within
    // (-pi/2, pi/2]; shearing it back makes the second row vertical.
    const CVector2D& r0 = a.matrix.r0;
    const CVector2D& r1 = a.matrix.r1;
    double det = r0.x * r1.y - r0.y * r1.x;
    // A mirrored transform has a negative det and lands outside that range: rows (1, 0) and (1,
    // -1) give 3pi/4, folded to -pi/4. The tangent stays the same, so the shear still works and
    // the mirroring ends up in sy.
    double psi = det == 0 ? 0 : std::atan2(r0.x * r1.x + r0.y * r1.y, det);
    if (psi > kPi / 2)
        psi -= kPi;
    else if (psi <= -kPi / 2)
        psi += kPi;
    a.Then(CAffineMatrix2D::AboutPoint(CMatrix2D::Shear(-psi), centre));

    // What is left on the diagonal is the scale against the box size.
    double width = box.x1 - box.x0;
    double height = box.y1 - box.y0;
    double sx = width == 0 ? (a.matrix.r0.x < 0 ? -1 : 1) : a.matrix.r0.x / width;
    double sy = height == 0 ? (a.matrix.r1.y < 0 ? -1 : 1) : a.matrix.r1.y / height;
    // Keeps 1 / sx finite; the replacement is also the scale reported.
    if (sx == 0)
        sx = 0.001;
    if (sy == 0)
        sy = 0.001;
    a.Then(CAffineMatrix2D::AboutPoint(CMatrix2D::Scaling(1 / sx, 1 / sy), centre));

    // With all three undone, the translation is the corner of a box of the original size, so a box
    // merely scaled about its own centre reports translation 0.
    out[0] = a.translation.x - box.x0;
    out[1] = a.translation.y - box.y0;
    out[2] = sx;
    out[3] = sy;
    out[4] = psi * kRadiansToDegrees;
    out[5] = theta * kRadiansToDegrees;
}

// ---------------------------------------------------------------- model types

void DecomposeDKMatrix(const __DK_MATRIX& m, double* scaleX, double* rotation, double* skew,
                       double* scaleY, double* translateX, double* translateY)
{
    // Filled in the order scale x, scale y, skew, rotation, which differs from the parameter
    // order.
    double parts[4];
    DecomposeMatrix2D(LinearPart(m), parts);
    if (scaleX)
        *scaleX = parts[0];
    if (scaleY)
        *scaleY = parts[1];
    if (skew)
        *skew = parts[2];
    if (rotation)
        *rotation = parts[3];
    if (translateX)
        *translateX = m.e;
    if (translateY)
        *translateY = m.f;
}

void ComposeDKMatrix(__DK_MATRIX& out, double scaleX, double rotation, double skew, double scaleY,
                     double translateX, double translateY)
{
    CMatrix2D m = ComposeMatrix2D(scaleX, scaleY, skew, rotation);
    out.a = float(m.r0.x);
    out.b = float(m.r0.y);
    out.c = float(m.r1.x);
    out.d = float(m.r1.y);
    out.e = float(translateX);
    out.f = float(translateY);
}

double RightAngleToRadians(int degrees)
{
    switch (degrees) {
    case 90:
        return kPi / 2;
    case 180:
        return kPi;
    case 270:
        return 3 * kPi / 2;
    default:
        return 0;
    }
}

void MakeRotationDKMatrix(int degrees, __DK_MATRIX& out)
{
    ComposeDKMatrix(out, 1, RightAngleToRadians(degrees), 0, 1, 0, 0);
}

int InvertDKMatrix(const __DK_MATRIX& m, __DK_MATRIX& out)
{
    double a = m.a, b = m.b, c = m.c, d = m.d, e = m.e, f = m.f;
    double det = a * d - b * c;
    // The limit is absolute: a uniform scale of 0.005 has determinant 0.000025 and is refused.
    if (det > -0.0001 && det < 0.0001)
        return 0;
    out.a = float(d / det);
    out.b = float(-b / det);
    out.c = float(-c / det);
    out.d = float(a / det);
    out.e = float((c * f - d * e) / det);
    out.f = float((b * e - a * f) / det);
    return 1;
}

void MultiplyDKMatrix(const __DK_MATRIX& m1, const __DK_MATRIX& m2, __DK_MATRIX& out)
{
    // Built in a local so that out may be m1 or m2.
    __DK_MATRIX r;
    r.a = m1.a * m2.a + m1.b * m2.c;
    r.b = m1.a * m2.b + m1.b * m2.d;
    r.c = m1.c * m2.a + m1.d * m2.c;
    r.d = m1.c * m2.b + m1.d * m2.d;
    r.e = m1.e * m2.a + m1.f * m2.c + m2.e;
    r.f = m1.e * m2.b + m1.f * m2.d + m2.f;
    out = r;
}

void TransformDKPos(const __DK_MATRIX& m, __DK_POS& p)
{
    double x = p.x, y = p.y;
    p.x = m.a * x + m.c * y + m.e;
    p.y = m.b * x + m.d * y + m.f;
}

// Any corner can become an extreme: a quarter turn sends (0, 0)-(2, 1) to (-1, 0)-(0, 2).
__DK_BOX TransformDKBox(const __DK_MATRIX& m, const __DK_BOX& box)
{
    __DK_POS corners[4] = {{box.x0, box.y0}, {box.x1, box.y0}, {box.x1, box.y1}, {box.x0, box.y1}};
    for (__DK_POS& p : corners)
        TransformDKPos(m, p);
    __DK_BOX r = {corners[0].x, corners[0].y, corners[0].x, corners[0].y};
    for (int i = 1; i < 4; ++i) {
        r.x0 = std::min(r.x0, corners[i].x);
        r.y0 = std::min(r.y0, corners[i].y);
        r.x1 = std::max(r.x1, corners[i].x);
        r.y1 = std::max(r.y1, corners[i].y);
    }
    return r;
}

double DKMatrixScaleX(const __DK_MATRIX& m)
{
    double a = m.a, b = m.b;
    return std::sqrt(a * a + b * b);
}

bool IsDKMatrixRotated(const __DK_MATRIX& m)
{
    // Negative diagonal entries count because a half turn leaves b and c at about 0.
    return std::fabs(m.b) >= kMatrixEpsilon || std::fabs(m.c) >= kMatrixEpsilon || m.a < 0 ||
           m.d < 0;
}

void GetDKMatrixScale(const __DK_MATRIX& m, double& scaleX, double& scaleY)
{
    if (!IsDKMatrixRotated(m)) {
        scaleX = m.a;
        scaleY = m.d;
    } else {
        // Mirroring in x, a = -1 and d = 1, comes out as scale (1, -1), because the split reads it
        // as a half turn, which is not passed on.
        DecomposeDKMatrix(m, &scaleX, nullptr, nullptr, &scaleY, nullptr, nullptr);
    }
}

double VectorAngle(double x1, double y1, double x2, double y2)
{
    double lengths = std::sqrt((x1 * x1 + y1 * y1) * (x2 * x2 + y2 * y2));
    // A zero vector has no direction; without this the result would be NaN.
    if (lengths == 0)
        return 0;
    // Rounding can push the cosine of (anti)parallel vectors just past +-1,
    // where acos gives NaN.
    double cosine = std::clamp((x1 * x2 + y1 * y2) / lengths, -1.0, 1.0);
    double angle = std::acos(cosine);
    // acos gives no direction, so the cross product supplies the sign: (1, 0) to (0, 1) is +pi/2.
    return x1 * y2 - y1 * x2 < 0 ? -angle : angle;
}

__DK_BOX IntersectDKBox(const __DK_BOX& a, const __DK_BOX& b)
{
    // Both boxes must have ordered corners. Boxes that only touch give a result of zero width or
    // height.
    if (a.x0 <= b.x1 && a.x1 >= b.x0 && a.y0 <= b.y1 && a.y1 >= b.y0)
        return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1),
                std::min(a.y1, b.y1)};
    return {0, 0, 0, 0};
}

// An all-zero box is not treated as empty: joining one, such as IntersectDKBox returns for
// disjoint boxes, extends the result to the origin.
__DK_BOX UnionDKBox(const __DK_BOX& a, const __DK_BOX& b)
{
    return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1),
            std::max(a.y1, b.y1)};
}

void NormalizeDKBox(__DK_BOX& box)
{
    if (box.x0 > box.x1)
        std::swap(box.x0, box.x1);
    if (box.y0 > box.y1)
        std::swap(box.y0, box.y1);
}

double PointDistance(const __DK_POS& p, const __DK_POS& q)
{
    double dx = p.x - q.x, dy = p.y - q.y;
    return std::sqrt(dx * dx + dy * dy);
}

// The edges are ordered here, so the box need not be normalized. Point (13, 14) against (0,
// 0)-(10, 10) has dx = 3 and dy = 4, giving 5.
double PointToDKBoxDistance(const __DK_POS& p, const __DK_BOX& box)
{
    double left = std::min(box.x0, box.x1), right = std::max(box.x0, box.x1);
    double top = std::min(box.y0, box.y1), bottom = std::max(box.y0, box.y1);
    double dx = p.x < left ? left - p.x : (p.x > right ? p.x - right : 0);
    double dy = p.y < top ? top - p.y : (p.y > bottom ? p.y - bottom : 0);
    return std::sqrt(dx * dx + dy * dy);
}
