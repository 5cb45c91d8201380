// 2-D geometry with row vectors: a linear map with rows r0 and r1 sends
// (x, y) to x*r0 + y*r1, an affine transform then adds its translation, and
// "A then B" is the product A x B.
//
// Two layers: double-precision vectors, 2x2 matrices and affine transforms
// with their decomposition into scale, skew, rotation and translation; and the
// operations on the model's value types __DK_POS, __DK_BOX and __DK_MATRIX.
#pragma once

#include "foundation/DKTypes.h"

class CVector2D {
public:
    CVector2D() : x(0), y(0) {}
    CVector2D(double x_, double y_) : x(x_), y(y_) {}

    void Zero() { x = y = 0; }
    void Set(double x_, double y_) { x = x_; y = y_; }

    CVector2D operator+(const CVector2D& v) const { return CVector2D(x + v.x, y + v.y); }
    CVector2D operator-(const CVector2D& v) const { return CVector2D(x - v.x, y - v.y); }
    CVector2D& operator-=(const CVector2D& v) { x -= v.x; y -= v.y; return *this; }

    // Multiplies x by sx and y by sy.
    CVector2D& Scale(double sx, double sy) { x *= sx; y *= sy; return *this; }

    double Dot(const CVector2D& v) const { return x * v.x + y * v.y; }
    // x1*y2 - y1*x2
    double Cross(const CVector2D& v) const { return x * v.y - y * v.x; }
    double Length() const;
    // atan2(y, x); 0 for the zero vector.
    double Angle() const;

    // Exact equality of both components.
    bool operator==(const CVector2D& v) const { return x == v.x && y == v.y; }

    double x;
    double y;
};

class CMatrix2D {
public:
    CMatrix2D() : r0(1, 0), r1(0, 1) {}
    CMatrix2D(double m00, double m01, double m10, double m11) : r0(m00, m01), r1(m10, m11) {}
    CMatrix2D(const CVector2D& row0, const CVector2D& row1) : r0(row0), r1(row1) {}

    // v x M: v.x*r0 + v.y*r1.
    CVector2D Apply(const CVector2D& v) const;
    // this := this x m
    CMatrix2D& Multiply(const CMatrix2D& m);
    // this x m, each row of this multiplied by m
    CMatrix2D operator*(const CMatrix2D& m) const;

    double Determinant() const { return r0.Cross(r1); }
    // atan(dot(r0, r1) / determinant), or pi/2 when the determinant is 0.
    double SkewAngle() const;

    // Rows (cos t, sin t) and (-sin t, cos t).
    static CMatrix2D Rotation(double theta);
    // Rows (1, 0) and (tan t, 1).
    static CMatrix2D Shear(double theta);
    // Rows (sx, 0) and (0, sy).
    static CMatrix2D Scaling(double sx, double sy);

    CVector2D r0;
    CVector2D r1;
};

class CAffineMatrix2D {
public:
    CAffineMatrix2D() = default;
    CAffineMatrix2D(const CAffineMatrix2D&) = default;
    CAffineMatrix2D& operator=(const CAffineMatrix2D&) = default;
    CAffineMatrix2D(const CVector2D& row0, const CVector2D& row1, const CVector2D& t)
        : matrix(row0, row1), translation(t) {}
    ~CAffineMatrix2D() = default;

    // p x M + t
    CVector2D Apply(const CVector2D& p) const { return matrix.Apply(p) + translation; }
    // The image of the unit square's centre: 0.5*r0 + 0.5*r1 + t.
    CVector2D Centre() const;
    // this := this then other.
    CAffineMatrix2D& Then(const CAffineMatrix2D& other);

    // The transform p -> (p - c) x l + c.
    static CAffineMatrix2D AboutPoint(const CMatrix2D& l, const CVector2D& c);

    CMatrix2D matrix;
    CVector2D translation;
};

// Splits m into out[0] scale x, out[1] scale y, out[2] skew and out[3]
// rotation (radians), so that m = scale x shear(skew) x rotation. Returns
// false when m is singular and only part of the split could be made. out may
// be null.
bool DecomposeMatrix2D(const CMatrix2D& m, double* out);

// scale(sx, sy) x shear(skew) x rotation(rotation).
CMatrix2D ComposeMatrix2D(double scaleX, double scaleY, double skew, double rotation);

// Splits an affine transform, as placed over box, into out[0..5]:
// translation x, translation y, scale x, scale y, skew and rotation (degrees).
void DecomposeAffineMatrix(const __DK_BOX& box, const CAffineMatrix2D& transform, double out[6]);

// Model value types. Any output pointer may be null.
void DecomposeDKMatrix(const __DK_MATRIX& m, double* scaleX, double* rotation, double* skew,
                       double* scaleY, double* translateX, double* translateY);
void ComposeDKMatrix(__DK_MATRIX& out, double scaleX, double rotation, double skew, double scaleY,
                     double translateX, double translateY);
// A rotation by 90, 180 or 270 degrees; any other value gives the identity.
void MakeRotationDKMatrix(int degrees, __DK_MATRIX& out);
// pi/2, pi or 3pi/2 for 90, 180 and 270; 0 for anything else.
double RightAngleToRadians(int degrees);
// Returns 0, leaving out untouched, when |determinant| < 0.0001; else 1.
int InvertDKMatrix(const __DK_MATRIX& m, __DK_MATRIX& out);
// m1 then m2; out may be either input.
void MultiplyDKMatrix(const __DK_MATRIX& m1, const __DK_MATRIX& m2, __DK_MATRIX& out);
void TransformDKPos(const __DK_MATRIX& m, __DK_POS& p);
// The bounding box of the four transformed corners of box.
__DK_BOX TransformDKBox(const __DK_MATRIX& m, const __DK_BOX& box);
double DKMatrixScaleX(const __DK_MATRIX& m);
void GetDKMatrixScale(const __DK_MATRIX& m, double& scaleX, double& scaleY);
bool IsDKMatrixRotated(const __DK_MATRIX& m);
// The signed angle from (x1, y1) to (x2, y2) in radians, in [-pi, pi].
double VectorAngle(double x1, double y1, double x2, double y2);
// The common part of two boxes that overlap or touch; all zeros otherwise.
__DK_BOX IntersectDKBox(const __DK_BOX& a, const __DK_BOX& b);
__DK_BOX UnionDKBox(const __DK_BOX& a, const __DK_BOX& b);
void NormalizeDKBox(__DK_BOX& box);
double PointDistance(const __DK_POS& p, const __DK_POS& q);
// 0 inside the box, else the distance to its nearest point.
double PointToDKBoxDistance(const __DK_POS& p, const __DK_BOX& box);
