#include "foundation/Geometry2D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTol = 1e-9;

void ExpectNear(const CMatrix2D& m, double m00, double m01, double m10, double m11,
                double tol = kTol)
{
    EXPECT_NEAR(m.r0.x, m00, tol);
    EXPECT_NEAR(m.r0.y, m01, tol);
    EXPECT_NEAR(m.r1.x, m10, tol);
    EXPECT_NEAR(m.r1.y, m11, tol);
}

void ExpectNear(const __DK_MATRIX& m, const __DK_MATRIX& want, double tol = 1e-5)
{
    EXPECT_NEAR(m.a, want.a, tol);
    EXPECT_NEAR(m.b, want.b, tol);
    EXPECT_NEAR(m.c, want.c, tol);
    EXPECT_NEAR(m.d, want.d, tol);
    EXPECT_NEAR(m.e, want.e, tol);
    EXPECT_NEAR(m.f, want.f, tol);
}

void ExpectBox(const __DK_BOX& b, double x0, double y0, double x1, double y1, double tol = 1e-6)
{
    EXPECT_NEAR(b.x0, x0, tol);
    EXPECT_NEAR(b.y0, y0, tol);
    EXPECT_NEAR(b.x1, x1, tol);
    EXPECT_NEAR(b.y1, y1, tol);
}

}  // namespace

// ---------------------------------------------------------------- vectors

TEST(GeometryVectorTest, ArithmeticAndMeasures)
{
    CVector2D a(3, 4), b(1, -2);
    EXPECT_EQ(a + b, CVector2D(4, 2));
    EXPECT_EQ(a - b, CVector2D(2, 6));
    CVector2D c = a;
    c -= b;
    EXPECT_EQ(c, CVector2D(2, 6));
    c.Scale(0.5, -1);
    EXPECT_EQ(c, CVector2D(1, -6));
    EXPECT_DOUBLE_EQ(a.Dot(b), -5);
    EXPECT_DOUBLE_EQ(a.Cross(b), 3 * -2 - 4 * 1);
    EXPECT_DOUBLE_EQ(a.Length(), 5);
    EXPECT_FALSE(a == CVector2D(3, 4.000001));
    c.Zero();
    EXPECT_EQ(c, CVector2D());
    c.Set(-1, 0);
    EXPECT_DOUBLE_EQ(c.Angle(), kPi);
}

TEST(GeometryVectorTest, AngleOfZeroVectorIsZeroWhateverItsSigns)
{
    EXPECT_EQ(CVector2D(0, 0).Angle(), 0);
    EXPECT_EQ(CVector2D(-0.0, -0.0).Angle(), 0);
    EXPECT_EQ(CVector2D(-0.0, 0.0).Angle(), 0);
}

// ---------------------------------------------------------------- matrices

TEST(GeometryMatrixTest, RowVectorConventionAndProductOrder)
{
    CMatrix2D m(1, 2, 3, 4);
    // (x, y) x M = x*r0 + y*r1
    EXPECT_EQ(m.Apply(CVector2D(1, 0)), CVector2D(1, 2));
    EXPECT_EQ(m.Apply(CVector2D(0, 1)), CVector2D(3, 4));
    EXPECT_EQ(m.Apply(CVector2D(2, -1)), CVector2D(-1, 0));

    // v x (A x B) = (v x A) x B: the left matrix acts first.
    CMatrix2D a = CMatrix2D::Scaling(2, 5), b = CMatrix2D::Shear(0.3);
    CVector2D v(1.5, -0.5);
    CVector2D viaProduct = (a * b).Apply(v);
    CVector2D stepwise = b.Apply(a.Apply(v));
    EXPECT_NEAR(viaProduct.x, stepwise.x, kTol);
    EXPECT_NEAR(viaProduct.y, stepwise.y, kTol);
    // A x B differs from B x A here, so the order is really tested.
    EXPECT_GT(std::fabs((a * b).r1.x - (b * a).r1.x), 0.1);

    CMatrix2D inPlace = a;
    inPlace.Multiply(b);
    ExpectNear(inPlace, (a * b).r0.x, (a * b).r0.y, (a * b).r1.x, (a * b).r1.y, 0);

    ExpectNear(CMatrix2D::Rotation(0.4) * CMatrix2D::Rotation(0.5), std::cos(0.9), std::sin(0.9),
               -std::sin(0.9), std::cos(0.9));
    ExpectNear(CMatrix2D(), 1, 0, 0, 1, 0);
}

TEST(GeometryMatrixTest, DeterminantAndSkewAngle)
{
    EXPECT_DOUBLE_EQ(CMatrix2D(1, 2, 3, 4).Determinant(), -2);
    EXPECT_NEAR(CMatrix2D::Shear(0.3).SkewAngle(), 0.3, kTol);
    EXPECT_DOUBLE_EQ(CMatrix2D(1, 1, 2, 2).SkewAngle(), kPi / 2);
}

TEST(GeometryMatrixTest, DecomposeDegenerateMatrices)
{
    const struct {
        CMatrix2D m;
        bool full;
        double want[4];
    } cases[] = {
        {CMatrix2D(), true, {1, 1, 0, 0}},
        {CMatrix2D(0, 0, 0, 2), false, {0, 1, 0, 0}},
        {CMatrix2D(0, 0, -3, 0), false, {0, 1, 0, kPi / 2}},
        // Second row parallel to the first: no scale y and no skew.
        {CMatrix2D(1, 1, 2, 2), false, {std::sqrt(2.0), 0, 0, kPi / 4}},
    };
    for (const auto& c : cases) {
        double out[4];
        EXPECT_EQ(DecomposeMatrix2D(c.m, out), c.full);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(out[i], c.want[i], kTol) << "value " << i;
    }
    EXPECT_TRUE(DecomposeMatrix2D(CMatrix2D(), nullptr));
}

TEST(GeometryMatrixTest, ComposeAndDecomposeAreInverse)
{
    ExpectNear(ComposeMatrix2D(2, 3, 0, kPi / 2), 0, 2, -3, 0);

    const double cases[][4] = {
        {2, 3, 0, kPi / 2},  {1, 1, 0, 0},          {0.5, 4, 0.7, -2.5},
        {3, -2, -1.2, 3.0},  {1e-3, 1e3, 1.5, 0.1}, {7, 0.25, -0.01, -kPi + 0.001},
    };
    for (const auto& c : cases) {
        double out[4];
        EXPECT_TRUE(DecomposeMatrix2D(ComposeMatrix2D(c[0], c[1], c[2], c[3]), out));
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(out[i], c[i], 1e-9 * std::max(1.0, std::fabs(c[i]))) << "value " << i;
    }
}

// ---------------------------------------------------------------- affine

TEST(GeometryAffineTest, ApplyCentreThenAndAboutPoint)
{
    CAffineMatrix2D move(CVector2D(1, 0), CVector2D(0, 1), CVector2D(10, 20));
    CAffineMatrix2D scale(CVector2D(2, 0), CVector2D(0, 3), CVector2D());
    EXPECT_EQ(move.Apply(CVector2D(1, 1)), CVector2D(11, 21));
    EXPECT_EQ(scale.Centre(), CVector2D(1, 1.5));
    EXPECT_EQ(move.Centre(), CVector2D(10.5, 20.5));

    // Move, then scale: the translation is scaled too.
    CAffineMatrix2D moveThenScale = move;
    moveThenScale.Then(scale);
    EXPECT_EQ(moveThenScale.Apply(CVector2D(1, 1)), CVector2D(22, 63));
    CAffineMatrix2D scaleThenMove = scale;
    scaleThenMove.Then(move);
    EXPECT_EQ(scaleThenMove.Apply(CVector2D(1, 1)), CVector2D(12, 23));

    // About a point: the point stays, others turn around it.
    CVector2D c(5, -2);
    CAffineMatrix2D turn = CAffineMatrix2D::AboutPoint(CMatrix2D::Rotation(kPi / 2), c);
    CVector2D fixed = turn.Apply(c);
    EXPECT_NEAR(fixed.x, 5, kTol);
    EXPECT_NEAR(fixed.y, -2, kTol);
    CVector2D p = turn.Apply(CVector2D(6, -2));  // one to the right of c
    EXPECT_NEAR(p.x, 5, kTol);
    EXPECT_NEAR(p.y, -1, kTol);
}

TEST(GeometryAffineTest, DecomposeSpecialTransforms)
{
    const __DK_BOX unit = {0, 0, 1, 1};
    const struct {
        const char* name;
        CAffineMatrix2D a;
        __DK_BOX box;
        double want[6];
    } cases[] = {
        {"identity", CAffineMatrix2D(), unit, {0, 0, 1, 1, 0, 0}},
        {"quarter turn", CAffineMatrix2D(CVector2D(0, 1), CVector2D(-1, 0), CVector2D()), unit,
         {-1, 0, 1, 1, 0, 270}},
        {"zero matrix keeps the neutral result",
         CAffineMatrix2D(CVector2D(0, 0), CVector2D(0, 0), CVector2D(7, 8)), unit,
         {0, 0, 1, 1, 0, 0}},
        {"translation against an offset box",
         CAffineMatrix2D(CVector2D(4, 0), CVector2D(0, 2), CVector2D(7, 8)), {1, 2, 5, 4},
         {6, 6, 1, 1, 0, 0}},
        {"mirrored with an empty box gives unit scales by sign",
         CAffineMatrix2D(CVector2D(1, 0), CVector2D(0, -3), CVector2D()), {2, 2, 2, 2},
         {-2, -5, 1, -1, 0, 0}},
        {"flat transform gets the smallest scale, not a division by zero",
         CAffineMatrix2D(CVector2D(2, 0), CVector2D(0, 0), CVector2D()), unit,
         {0.5, 0, 2, 0.001, 0, 0}},
    };
    for (const auto& c : cases) {
        double out[6];
        DecomposeAffineMatrix(c.box, c.a, out);
        for (int i = 0; i < 6; ++i)
            EXPECT_NEAR(out[i], c.want[i], 1e-9) << c.name << ", value " << i;
    }
}

// A transform built from known parts (the box placed at a translation, then
// scaled, skewed and turned about its centre) decomposes into those parts.
TEST(GeometryAffineTest, DecomposeRecoversBuiltTransforms)
{
    const double deg = kPi / 180;
    const struct {
        __DK_BOX box;
        double tx, ty, sx, sy, skewDeg, rotDeg;
    } cases[] = {
        {{10, 20, 110, 70}, 5, -3, 1.5, 0.5, 20, 30},
        {{10, 20, 110, 70}, 0, 0, 2, 2, -35, 200},
        {{-4, -4, 4, 4}, 12, 1, 0.25, 3, 0, 359},
        {{0, 0, 50, 10}, -8, 9, 1, 1, 60, 90},
    };
    for (const auto& c : cases) {
        double w = c.box.x1 - c.box.x0, h = c.box.y1 - c.box.y0;
        CAffineMatrix2D a(CVector2D(w, 0), CVector2D(0, h),
                          CVector2D(c.box.x0 + c.tx, c.box.y0 + c.ty));
        CVector2D centre = a.Centre();
        a.Then(CAffineMatrix2D::AboutPoint(CMatrix2D::Scaling(c.sx, c.sy), centre));
        a.Then(CAffineMatrix2D::AboutPoint(CMatrix2D::Shear(c.skewDeg * deg), centre));
        a.Then(CAffineMatrix2D::AboutPoint(CMatrix2D::Rotation(-c.rotDeg * deg), centre));

        double out[6];
        DecomposeAffineMatrix(c.box, a, out);
        const double want[6] = {c.tx, c.ty, c.sx, c.sy, c.skewDeg, c.rotDeg};
        for (int i = 0; i < 6; ++i)
            EXPECT_NEAR(out[i], want[i], 1e-7) << "rotation " << c.rotDeg << ", value " << i;
    }
}

// ---------------------------------------------------------------- model types

TEST(GeometryDKMatrixTest, ComposeDecomposeAndRightAngles)
{
    __DK_MATRIX m;
    ComposeDKMatrix(m, 2, kPi / 2, 0, 3, 7, -8);
    ExpectNear(m, {0, 2, -3, 0, 7, -8});

    double sx, rot, skew, sy, tx, ty;
    DecomposeDKMatrix(m, &sx, &rot, &skew, &sy, &tx, &ty);
    EXPECT_NEAR(sx, 2, 1e-6);
    EXPECT_NEAR(rot, kPi / 2, 1e-6);
    EXPECT_NEAR(skew, 0, 1e-6);
    EXPECT_NEAR(sy, 3, 1e-6);
    EXPECT_EQ(tx, 7);
    EXPECT_EQ(ty, -8);
    DecomposeDKMatrix(m, nullptr, &rot, nullptr, nullptr, nullptr, nullptr);

    const struct {
        int degrees;
        double radians;
        __DK_MATRIX m;
    } cases[] = {
        {90, kPi / 2, {0, 1, -1, 0, 0, 0}},   {180, kPi, {-1, 0, 0, -1, 0, 0}},
        {270, 3 * kPi / 2, {0, -1, 1, 0, 0, 0}}, {0, 0, {1, 0, 0, 1, 0, 0}},
        {45, 0, {1, 0, 0, 1, 0, 0}},          {-90, 0, {1, 0, 0, 1, 0, 0}},
        {360, 0, {1, 0, 0, 1, 0, 0}},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(RightAngleToRadians(c.degrees), c.radians) << c.degrees;
        __DK_MATRIX r = {9, 9, 9, 9, 9, 9};
        MakeRotationDKMatrix(c.degrees, r);
        ExpectNear(r, c.m);
    }
}

TEST(GeometryDKMatrixTest, MultiplyMeansFirstThenSecondAndMayAlias)
{
    const __DK_MATRIX m1 = {1, 2, 3, 4, 5, 6};
    const __DK_MATRIX m2 = {0.5f, -1, 2, 0.25f, -3, 7};
    __DK_MATRIX product;
    MultiplyDKMatrix(m1, m2, product);
    ExpectNear(product, {1 * 0.5 + 2 * 2, 1 * -1 + 2 * 0.25, 3 * 0.5 + 4 * 2, 3 * -1 + 4 * 0.25,
                         5 * 0.5 + 6 * 2 - 3, 5 * -1 + 6 * 0.25 + 7});

    __DK_POS viaProduct = {1.5, -2}, stepwise = {1.5, -2};
    TransformDKPos(product, viaProduct);
    TransformDKPos(m1, stepwise);
    TransformDKPos(m2, stepwise);
    EXPECT_NEAR(viaProduct.x, stepwise.x, 1e-5);
    EXPECT_NEAR(viaProduct.y, stepwise.y, 1e-5);

    __DK_MATRIX intoFirst = m1;
    MultiplyDKMatrix(intoFirst, m2, intoFirst);
    ExpectNear(intoFirst, product, 0);
    __DK_MATRIX intoSecond = m2;
    MultiplyDKMatrix(m1, intoSecond, intoSecond);
    ExpectNear(intoSecond, product, 0);
}

TEST(GeometryDKMatrixTest, Invert)
{
    const __DK_MATRIX m = {2, 1, -1, 3, 4, -5};
    __DK_MATRIX inv;
    ASSERT_EQ(InvertDKMatrix(m, inv), 1);
    __DK_MATRIX both;
    MultiplyDKMatrix(m, inv, both);
    ExpectNear(both, {1, 0, 0, 1, 0, 0});

    // In place gives the same inverse.
    __DK_MATRIX self = m;
    ASSERT_EQ(InvertDKMatrix(self, self), 1);
    ExpectNear(self, inv, 0);

    // Determinants inside (-0.0001, 0.0001) are refused and out is kept.
    const __DK_MATRIX nearlySingular[] = {
        {0.00005f, 0, 0, 1, 1, 1}, {1, 0, 0, -0.00005f, 0, 0}, {1, 2, 2, 4, 0, 0}};
    for (const auto& n : nearlySingular) {
        __DK_MATRIX out = {9, 9, 9, 9, 9, 9};
        EXPECT_EQ(InvertDKMatrix(n, out), 0);
        ExpectNear(out, {9, 9, 9, 9, 9, 9}, 0);
    }
}

TEST(GeometryDKMatrixTest, TransformPosAndBox)
{
    __DK_POS p = {2, 3};
    TransformDKPos({1, 2, 3, 4, 5, 6}, p);
    EXPECT_DOUBLE_EQ(p.x, 1 * 2 + 3 * 3 + 5);
    EXPECT_DOUBLE_EQ(p.y, 2 * 2 + 4 * 3 + 6);

    // Under a 45-degree turn the extremes come from the two corners that are
    // not the box's own corner pair, so all four corners must be used.
    const float r = float(std::sqrt(0.5));
    __DK_BOX turned = TransformDKBox({r, r, -r, r, 10, 0}, {0, 0, 1, 1});
    ExpectBox(turned, 10 - r, 0, 10 + r, 2 * r);

    // A mirror still gives an ordered box.
    ExpectBox(TransformDKBox({-1, 0, 0, 2, 0, 0}, {1, 2, 3, 5}), -3, 4, -1, 10);
}

TEST(GeometryDKMatrixTest, ScaleAndRotationQueries)
{
    EXPECT_DOUBLE_EQ(DKMatrixScaleX({3, 4, 9, 9, 9, 9}), 5);

    const struct {
        __DK_MATRIX m;
        bool rotated;
        double sx, sy;
    } cases[] = {
        {{1, 0, 0, 1, 0, 0}, false, 1, 1},
        {{2, 0.00005f, 0, 3, 5, 5}, false, 2, 3},
        {{-1, 0, 0, 1, 0, 0}, true, 1, -1},
        {{1, 0, 0, -1, 0, 0}, true, 1, -1},
        {{1, 0.0001f, 0, 1, 0, 0}, true, 1, 1},
        {{1, 0, -0.0002f, 1, 0, 0}, true, 1, 1},
        {{0, 2, -3, 0, 0, 0}, true, 2, 3},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsDKMatrixRotated(c.m), c.rotated) << c.m.a << " " << c.m.b << " " << c.m.c;
        double sx = 0, sy = 0;
        GetDKMatrixScale(c.m, sx, sy);
        EXPECT_NEAR(sx, c.sx, 1e-3);
        EXPECT_NEAR(sy, c.sy, 1e-3);
    }
}

TEST(GeometryDKMatrixTest, VectorAngle)
{
    const struct {
        double x1, y1, x2, y2, angle;
    } cases[] = {
        {1, 0, 0, 1, kPi / 2},
        {1, 0, 0, -1, -kPi / 2},
        {1, 0, -1, 0, kPi},
        {2, 2, -3, 0, 3 * kPi / 4},
        // Parallel and opposite vectors whose cosine rounds past +-1.
        {0.1, 0.3, 0.1 * 1.1, 0.3 * 1.1, 0},
        {0.1, 0.3, -0.1 * 1.1, -0.3 * 1.1, kPi},
        // A zero vector has no direction.
        {0, 0, 1, 1, 0},
        {1, 1, 0, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(VectorAngle(c.x1, c.y1, c.x2, c.y2), c.angle, 1e-7)
            << c.x1 << "," << c.y1 << " to " << c.x2 << "," << c.y2;
}

// ---------------------------------------------------------------- boxes

TEST(GeometryBoxTest, IntersectAndUnion)
{
    const struct {
        __DK_BOX a, b, want;
    } cases[] = {
        {{0, 0, 10, 10}, {10, 0, 20, 10}, {10, 0, 10, 10}},  // touching
        {{0, 0, 10, 10}, {11, 0, 20, 10}, {0, 0, 0, 0}},     // apart in x
        {{0, 0, 10, 10}, {0, 11, 10, 20}, {0, 0, 0, 0}},     // apart in y
        {{0, 0, 10, 10}, {5, -5, 15, 5}, {5, 0, 10, 5}},
        {{0, 0, 10, 10}, {2, 3, 4, 5}, {2, 3, 4, 5}},        // contained
    };
    for (const auto& c : cases) {
        __DK_BOX r = IntersectDKBox(c.a, c.b);
        ExpectBox(r, c.want.x0, c.want.y0, c.want.x1, c.want.y1, 0);
        r = IntersectDKBox(c.b, c.a);
        ExpectBox(r, c.want.x0, c.want.y0, c.want.x1, c.want.y1, 0);
    }
    ExpectBox(UnionDKBox({0, 5, 10, 10}, {-2, 7, 4, 30}), -2, 5, 10, 30, 0);
}

TEST(GeometryBoxTest, Normalize)
{
    __DK_BOX b = {10, 20, 0, 5};
    NormalizeDKBox(b);
    ExpectBox(b, 0, 5, 10, 20, 0);
    b = {1, 8, 3, 2};
    NormalizeDKBox(b);
    ExpectBox(b, 1, 2, 3, 8, 0);
}

TEST(GeometryBoxTest, Distances)
{
    EXPECT_DOUBLE_EQ(PointDistance({1, 1}, {4, 5}), 5);

    const __DK_BOX box = {0, 0, 10, 20};
    const __DK_BOX reversed = {10, 20, 0, 0};
    const struct {
        __DK_POS p;
        double d;
    } cases[] = {
        {{5, 5}, 0},    {{0, 20}, 0},     // inside, on a corner
        {{-3, 5}, 3},   {{14, 5}, 4},     // beside
        {{5, -2}, 2},   {{5, 26}, 6},     // above, below
        {{13, 24}, 5},  {{-3, -4}, 5},    // diagonally off a corner
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(PointToDKBoxDistance(c.p, box), c.d) << c.p.x << "," << c.p.y;
        EXPECT_DOUBLE_EQ(PointToDKBoxDistance(c.p, reversed), c.d) << c.p.x << "," << c.p.y;
    }
}
