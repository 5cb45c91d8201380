// Affine matrices and rectangles of the PDF content layer.
//
// A matrix holds six numbers a b c d e f; the point (x, y) maps to
// (a x + c y + e, b x + d y + f), and the identity is (1, 0, 0, 1, 0, 0).
// The transforming helpers read a rectangle as (x0, y0, x1, y1) and write
// (left, top, right, bottom) with top the larger y.
#pragma once

#include <cstdint>

struct SLMatrix {
    double a;
    double b;
    double c;
    double d;
    double e;
    double f;
};

// The largest side of a surface that forms, groups and masks are drawn
// through, in pixels: the back end's own limit.
inline constexpr double kSLSurfaceSideLimit = 32768;

// True when all six numbers are finite.
bool SLMatrixIsFinite(const SLMatrix& m);
// out = m1 followed by m2; out may be either input.
void SLMatrixConcat(const SLMatrix& m1, const SLMatrix& m2, SLMatrix& out);
// The point mapped with translation.
void SLMatrixTransformPoint(double* outX, double* outY, const SLMatrix& m, double x, double y);
// (a x + c y, b x + d y), without translation.
void SLMatrixTransformVector(const SLMatrix& m, double* outX, double* outY, double x, double y);
// The box of the four mapped corners, taken in the order (x0, y0), (x0, y1),
// (x1, y1), (x1, y0): the first sets all four edges, each later one widens
// them; a later corner that moves the left edge sets it rounded to the
// nearest integer (halves away from 0). No other edge is rounded.
void SLMatrixTransformRect(const SLMatrix& m, const double rect[4], double out[4]);
// The bounding box of all four mapped corners of (x0, y0, x1, y1), written
// as (left, top, right, bottom) without rounding.
void SLMatrixCornersBox(const SLMatrix& m, const double rect[4], double out[4]);
// 0 when |a d - b c| is at most 0.0001 (out untouched); else the inverse
// and 1.
int32_t SLMatrixInvert(const SLMatrix& m, SLMatrix& out);
// w times the length of the image of (1, 1) divided by the square root of 2
// (line widths).
double SLMatrixTransformDistance(const SLMatrix& m, double w);
// How much the linear part stretches a unit vector at least and at most,
// over all directions.
void SLMatrixScales(const SLMatrix& m, double* shortest, double* longest);
// The length of the image of (x, 0).
double SLMatrixTransformLength(const SLMatrix& m, double x);
// The length of the image of (0, y).
double SLMatrixTransformHeight(const SLMatrix& m, double y);
void SLMatrixIdentity(SLMatrix& m);
// The unit square's corners (0,0), (0,1), (1,1), (1,0) mapped with
// translation, each coordinate rounded to the nearest integer (halves away
// from 0) as x, y pairs; and the rounded bounding box of the unrounded
// corners as (min x, min y, max x, max y). Values beyond 32 bits are clamped
// in the box.
void SLMatrixImageCorners(const SLMatrix& m, int64_t corners[8], int32_t box[4]);
// Splits (a, b, c, d) into scale, rotation angle (radians), skew and second
// scale, and hands out the translation; nothing when m is null. Any output
// may be null.
void SLMatrixDecompose(const SLMatrix* m, double* scale, double* angle, double* skew,
                       double* secondScale, double* e, double* f);
// The inverse of SLMatrixDecompose: composing a decomposition gives the
// matrix back.
void SLMatrixCompose(SLMatrix& out, double scale, double angle, double skew, double secondScale,
                     double e, double f);

// 1 when r2, read as (left, top, right, bottom), lies wholly beside r1.
int32_t SLRectsDisjoint(const double r1[4], const double r2[4]);
