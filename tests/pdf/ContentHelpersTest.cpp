// The content layer's helpers: matrices and rectangles, blend modes, hex
// numbers, subset tags and the decoding of PDF text strings.
#include "pdf/content/SLBlendMode.h"
#include "pdf/content/SLGeometry.h"
#include "pdf/content/SLTextHelpers.h"
#include "pdf/text/CodeConvert.h"
#include "pdf/text/PDFDocEncoding.h"
#include "render/DPKOutputSystem.h"

#include "foundation/UnicodeString.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Passes the length along with the pointer, so zero bytes inside a text reach the decoder as data.
// An ordinary C string would end at the first of them, which is the high byte of the first letter
// in UTF-16BE.
std::wstring Decode(const std::string& bytes)
{
    CUnicodeString out;
    const int32_t count =
        SLDecodePDFText(reinterpret_cast<const uint8_t*>(bytes.data()), int32_t(bytes.size()), out);
    // The returned count has to equal the length of the string that was filled. This is an EXPECT,
    // so on a mismatch the text is still returned and compared by the caller.
    EXPECT_EQ(count, int32_t(out.GetLength()));
    // Built from pointer and length, so a stray zero inside the result shows up as a difference
    // instead of cutting the text short.
    return std::wstring(out.GetBuffer(), out.GetLength());
}

// Compares field by field with an absolute tolerance. A failed field does not stop the others, so
// one run shows all that differ. The reported line is in here, not in the calling test.
void ExpectMatrix(const SLMatrix& m, const SLMatrix& expected, double tolerance = 1e-12)
{
    EXPECT_NEAR(m.a, expected.a, tolerance);
    EXPECT_NEAR(m.b, expected.b, tolerance);
    EXPECT_NEAR(m.c, expected.c, tolerance);
    EXPECT_NEAR(m.d, expected.d, tolerance);
    EXPECT_NEAR(m.e, expected.e, tolerance);
    EXPECT_NEAR(m.f, expected.f, tolerance);
}

// An output system that records the blend modes it is given and ignores
// every other operation.
class HelperRecordingOutput : public IDPKOutputSystem {
public:
    // Appends rather than overwrites, so a test can check the order of the calls and also that a
    // repeated mode was sent again.
    void SetBlendMode(int mode) override { modes.push_back(mode); }
    std::vector<int32_t> modes;

    // From here on the answers are fixed: the factories give null and the drawing calls leave no
    // trace. Code tested with this class can therefore rely on nothing but SetBlendMode.
    int IsAvailable() override { return 1; }
    IDKOutputImage* BeginLayer(int32_t, int32_t) override { return nullptr; }
    void EndLayer() override {}
    CRenderCanvas* CreateDeviceCanvas(int, const __DK_BITMAPBUFFER_DEV*, int32_t*, int32_t*) override
    {
        return nullptr;
    }
    void ReleaseDeviceCanvas(CRenderCanvas*) override {}
    CRenderCanvas* SetTargetCanvas(CRenderCanvas*) override { return nullptr; }
    CRenderCanvas* GetTargetCanvas() override { return nullptr; }
    void OffsetLayer(CRenderCanvas*, int32_t, int32_t) override {}
    int SaveCanvas(CRenderCanvas*) override { return 0; }
    void RestoreCanvas(CRenderCanvas*, int, int, int) override {}
    void GetResolution(double*, double*) override {}
    int QueryDeviceMode() override { return 0; }
    int IsYAxisDown() override { return 1; }
    int Lock() override { return 0; }
    int Unlock() override { return 0; }
    int GetOverlayState() override { return 0; }
    int HasOverlay() override { return 0; }
    void SetGamma(double) override {}
    double GetGamma() override { return 1; }
    IDKOutputPath* CreatePath(IDKOutputPath*) override { return nullptr; }
    void ClipRect(CRenderCanvas*, const __DK_BOX*, int) override {}
    void ClipPath(CRenderCanvas*, IDKOutputPath*, int, int) override {}
    void ClipPolygons(CRenderCanvas*, const double*, const int32_t*, int32_t, int) override {}
    int GetClipBounds(CRenderCanvas*, __DK_BOX*) override { return 0; }
    void StrokeRect(CRenderCanvas*, IDKOutputPen*, const __DK_BOX*, int) override {}
    void StrokePath(CRenderCanvas*, IDKOutputPen*, IDKOutputPath*, int) override {}
    void FillRect(CRenderCanvas*, IDKOutputBrush*, const __DK_BOX*, int, int) override {}
    void FillPath(CRenderCanvas*, IDKOutputBrush*, IDKOutputPath*, int, int, uint32_t) override {}
    void FillStrokeWithBrush(CRenderCanvas*, IDKOutputBrush*, IDKOutputPen*, IDKOutputPath*, int, int) override {}
    IDKOutputImage* CreateImage(int32_t, int32_t) override { return nullptr; }
    IDKOutputImage* CreateImageFromDIB(const DKBitmapInfoHeader*, const void*, uint64_t) override
    {
        return nullptr;
    }
    void DrawImageRect(CRenderCanvas*, const __DK_BOX*, const DKBitmapInfoHeader*, const void*, uint64_t, double,
                       double, double, double) override {}
    void DrawKeyedImageRect(CRenderCanvas*, uint32_t, uint32_t, const __DK_BOX*, const DKBitmapInfoHeader*,
                            const void*, uint64_t, double, double, double, double) override {}
    void DrawKeyedImagePixels(CRenderCanvas*, uint32_t, uint32_t, const DKBitmapInfoHeader*, const void*, uint64_t,
                              double, double, double, double, double, double, double, double) override {}
    void DrawImageAt(CRenderCanvas*, const DKBitmapInfoHeader*, const void*, uint64_t, double, double) override {}
    void DrawImageMaskAt(CRenderCanvas*, const DKBitmapInfoHeader*, const void*, uint64_t, uint32_t, uint32_t,
                         double, double) override {}
    void DrawImageWithMatrix(CRenderCanvas*, const __DK_MATRIX*, const DKBitmapInfoHeader*, const void*, uint64_t,
                             uint32_t, uint32_t, int) override {}
    void DrawImageWithStencil(CRenderCanvas*, const DKBitmapInfoHeader*, const void*, uint64_t,
                              const DKBitmapInfoHeader*, const void*, uint64_t, double, double, double,
                              double) override {}
    void DrawImageAlpha(CRenderCanvas*, IDKOutputImage*, double, double, double) override {}
    void DrawImageDarken(CRenderCanvas*, IDKOutputImage*, double, double, double) override {}
    void DrawGlyphMask(CRenderCanvas*, const CPKGlyphBitmap*, double, double, uint32_t) override {}
    IDKOutputBrush* CreateSolidBrush(uint32_t) override { return nullptr; }
    IDKOutputBrush* CreateImageBrush(IDKOutputImage*, double, double, double, double) override { return nullptr; }
    IDKOutputBrush* CreatePatternBrush(IDKOutputImage*, int, const __DK_MATRIX*) override { return nullptr; }
    IDKOutputBrush* CreateGradientBrush(const __DK_POS*, const __DK_POS*, uint32_t, uint32_t) override
    {
        return nullptr;
    }
    IDKOutputRegion* CreateRegion() override { return nullptr; }
    IDKOutputPen* CreatePen() override { return nullptr; }
};

}  // namespace

TEST(SLMatrix, ConcatTransformAndInvert)
{
    // Fields run a, b, c, d, e, f, with x' = a*x + c*y + e and y' = b*x + d*y + f. The last two
    // numbers are the offset.
    const SLMatrix scale = {2, 0, 0, 3, 0, 0};
    const SLMatrix move = {1, 0, 0, 1, 10, 20};
    SLMatrix m;
    // The order of the arguments matters: with the move first, its offset would be scaled as well
    // and the result would be {2, 0, 0, 3, 20, 60}.
    SLMatrixConcat(scale, move, m);  // scale first, then move
    ExpectMatrix(m, {2, 0, 0, 3, 10, 20});
    double x, y;
    SLMatrixTransformPoint(&x, &y, m, 1, 1);
    EXPECT_EQ(x, 12);
    EXPECT_EQ(y, 23);
    // A vector has no position, so e and f are left out: (1, 1) gives (2, 3) where the point gave
    // (12, 23). Note that the matrix comes before the outputs here and after them in the point
    // version.
    SLMatrixTransformVector(m, &x, &y, 1, 1);
    EXPECT_EQ(x, 2);
    EXPECT_EQ(y, 3);
    // Applies m twice: x becomes 2*(2x + 10) + 10 = 4x + 30, and y becomes 3*(3y + 20) + 20 = 9y +
    // 80. An implementation that wrote fields of the output before it had read all the inputs
    // would fail here.
    SLMatrixConcat(m, m, m);  // out may be an input
    ExpectMatrix(m, {4, 0, 0, 9, 30, 80});

    SLMatrix inverse;
    const SLMatrix rotated = {0, 1, -1, 0, 5, 7};
    // Stops the test on failure, since the product below means nothing without an inverse. The
    // matrix has an offset of (5, 7), so the inverse must undo the move as well as the quarter
    // turn.
    ASSERT_EQ(SLMatrixInvert(rotated, inverse), 1);
    SLMatrix product;
    SLMatrixConcat(rotated, inverse, product);
    ExpectMatrix(product, {1, 0, 0, 1, 0, 0});

    // The determinant threshold: 0.0001 fails, a little more succeeds.
    SLMatrix untouched = {9, 9, 9, 9, 9, 9};
    EXPECT_EQ(SLMatrixInvert({0.01, 0, 0, 0.01, 0, 0}, untouched), 0);
    // The nines are a sentinel: a refused inversion must leave the output as it was.
    ExpectMatrix(untouched, {9, 9, 9, 9, 9, 9});
    // The determinant is now 0.011 * 0.01 = 0.00011, just above the limit. This call fills the
    // output, so the nines are gone from here on.
    EXPECT_EQ(SLMatrixInvert({0.011, 0, 0, 0.01, 0, 0}, untouched), 1);
    EXPECT_NEAR(untouched.a, 1 / 0.011, 1e-9);
    // Its rows are multiples of each other: 1*4 - 2*2 = 0, so there is no inverse however large
    // the entries are.
    EXPECT_EQ(SLMatrixInvert({1, 2, 2, 4, 0, 0}, untouched), 0);

    SLMatrixIdentity(m);
    ExpectMatrix(m, {1, 0, 0, 1, 0, 0});
}

TEST(SLMatrix, LengthsAndDistances)
{
    // The large offset is a trap: lengths must not depend on it. A length is scaled by the size of
    // (a, b), here 5, so 2 gives 10. A height is scaled by the size of (c, d), here 2, so 3 gives
    // 6.
    const SLMatrix m = {3, 4, 0, 2, 100, 100};
    EXPECT_DOUBLE_EQ(SLMatrixTransformLength(m, 2), 10);
    EXPECT_DOUBLE_EQ(SLMatrixTransformHeight(m, 3), 6);
    // The image of (1, 1) is (3, 6): length sqrt(45), over sqrt(2).
    EXPECT_DOUBLE_EQ(SLMatrixTransformDistance(m, 2), 2 * std::sqrt(45.0 / 2));
}

TEST(SLMatrix, TransformRectRoundsOnlyAMovedLeftEdge)
{
    struct Case {
        const char* what;
        SLMatrix m;
        // Two opposite corners as x, y, x, y, in either order: the "half" case starts at x 2 and
        // goes to -2.5.
        double rect[4];
        double out[4];  // left, top, right, bottom
    };
    // The left edge starts as the x of the first mapped corner, unrounded, and is rounded only
    // when another corner lies further left. The other three edges keep their fractions in every
    // case, and top is the larger y.
    const Case cases[] = {
        // Corners at x 10.4 then -3.6: left rounded to -4, right kept at 10.4.
        {"left moved", {1, 0, -14, 1, 10.4, 0}, {0, 0, 0, 1}, {-4, 1, 10.4, 0}},
        // The first corner is the leftmost: nothing is rounded.
        {"left from the first corner", {1, 0, 0, 1, 0.4, 0.3}, {0, 0, 2, 2}, {0.4, 2.3, 2.4, 0.3}},
        // A flip: top is the larger y whatever the order of the corners; the
        // left edge -2.5 moved by the third corner rounds away from 0.
        {"flipped", {-1, 0, 0, -1, 0, 0}, {0.5, 0.5, 2.5, 3.5}, {-3, -0.5, -0.5, -3.5}},
        // Halves round away from 0.
        {"half", {1, 0, 0, 1, 0, 0}, {2, 0, -2.5, 1}, {-3, 1, 2, 0}},
    };
    for (const Case& c : cases) {
        // Left unset on purpose of the check: each of the four edges is compared, so the call has
        // to write them all.
        double out[4];
        SLMatrixTransformRect(c.m, c.rect, out);
        for (int i = 0; i < 4; ++i)
            EXPECT_DOUBLE_EQ(out[i], c.out[i]) << c.what << " edge " << i;
    }
}

TEST(SLMatrix, ImageCornersAndRectsDisjoint)
{
    int64_t corners[8];
    int32_t box[4];
    // The corners are those of the unit square in the order (0,0), (0,1), (1,1), (1,0). For
    // example (0,1) maps to (10.5, 60.2 - 50.5) = (10.5, 9.7) and is rounded to (11, 10).
    SLMatrixImageCorners({100, 0, 0, -50.5, 10.5, 60.2}, corners, box);
    const int64_t expectedCorners[8] = {11, 60, 11, 10, 111, 10, 111, 60};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(corners[i], expectedCorners[i]) << i;
    // The box rounds the unrounded extremes: y 9.7 and 60.2, x 10.5 and 110.5.
    EXPECT_EQ(box[0], 11);
    EXPECT_EQ(box[1], 10);
    EXPECT_EQ(box[2], 111);
    EXPECT_EQ(box[3], 60);
    SLMatrixImageCorners({1e300, 0, 0, 1, 0, 0}, corners, box);
    // A right edge far beyond 32 bits is held at the largest value instead of wrapping to some
    // other number.
    EXPECT_EQ(box[2], INT32_MAX);

    // Left, top, right, bottom with y growing upwards, so top is 10 and bottom is 0.
    const double r1[4] = {0, 10, 10, 0};
    struct Case {
        double r2[4];
        int32_t disjoint;
    };
    // Rectangles that share only an edge count as disjoint: the first case starts at x 10, exactly
    // where r1 ends.
    const Case cases[] = {
        {{10, 5, 20, 0}, 1},   // beside, right
        {{-5, 5, 0, 0}, 1},    // beside, left
        {{2, 20, 4, 10}, 1},   // above
        {{2, 0, 4, -5}, 1},    // below
        {{5, 5, 15, 2}, 0},    // overlapping
        {{2, 8, 4, 2}, 0},     // inside
    };
    for (const Case& c : cases)
        EXPECT_EQ(SLRectsDisjoint(r1, c.r2), c.disjoint) << c.r2[0] << "," << c.r2[1];
}

TEST(SLMatrix, DecomposeAndComposeGiveTheMatrixBack)
{
    // The last matrix is a mirror with determinant -1. Its sign has to survive in one of the
    // parts, or the composed matrix would come back unmirrored.
    const SLMatrix matrices[] = {
        {1, 0, 0, 1, 0, 0}, {2, 0, 0, 3, 5, -7}, {0, 1, -1, 0, 1, 1}, {1.5, 0.3, -0.7, 2.2, 10, 20},
        {-1, 0, 0, 1, 0, 0},
    };
    for (const SLMatrix& m : matrices) {
        double scale, angle, skew, second, e, f;
        SLMatrixDecompose(&m, &scale, &angle, &skew, &second, &e, &f);
        SLMatrix back;
        SLMatrixCompose(back, scale, angle, skew, second, e, f);
        // Looser than the default tolerance because the way through an angle and back costs some
        // digits.
        ExpectMatrix(back, m, 1e-9);
    }
    // A pure rotation by a quarter turn and a pure scale split as expected.
    double scale, angle, skew, second;
    const SLMatrix quarter = {0, 1, -1, 0, 0, 0};
    // The two offset outputs may be null when only the linear part is wanted.
    SLMatrixDecompose(&quarter, &scale, &angle, &skew, &second, nullptr, nullptr);
    EXPECT_NEAR(scale, 1, 1e-12);
    EXPECT_NEAR(second, 1, 1e-12);
    EXPECT_NEAR(skew, 0, 1e-12);
    // Compares the size of the angle only, so the test does not fix which direction of turning
    // counts as positive.
    EXPECT_NEAR(std::fabs(angle), M_PI / 2, 1e-12);
    // A null matrix must simply return. Nothing is checked afterwards, so the test makes no
    // promise about the outputs in that case.
    SLMatrixDecompose(nullptr, &scale, &angle, &skew, &second, nullptr, nullptr);
}

TEST(SLBlendMode, EveryModePassesAndTheRestIsNormal)
{
    HelperRecordingOutput out;
    // Values from 2 to 16 go through unchanged. Mode 1 and everything outside that range, such as
    // -1 and 17, arrive as 0.
    for (int32_t mode : {1, 2, 7, 12, 13, 14, 15, 16, 0, -1, 17, 99})
        SLApplyBlendMode(mode, &out);
    SLResetBlendMode(&out);
    // Twelve applied modes and one reset give thirteen entries: a mode equal to the one before is
    // still sent on.
    EXPECT_EQ(out.modes, (std::vector<int32_t>{0, 2, 7, 12, 13, 14, 15, 16, 0, 0, 0, 0, 0}));
    // Without an output both calls have nothing to do and must return quietly.
    SLApplyBlendMode(2, nullptr);
    SLResetBlendMode(nullptr);
}

TEST(SLText, HexSubsetTagsAndCopies)
{
    struct HexCase {
        const char* text;
        int32_t value;
        int32_t result;
    };
    // Reading stops at the first character that is not a hex digit: "1aZ" gives 0x1A = 26 and
    // still succeeds. Success needs at least one digit. Of nine digits the low 32 bits remain, so
    // the leading 1 of "123456789" is lost.
    const HexCase hexCases[] = {
        {"1aZ", 26, 1}, {"Z", 0, 0}, {"", 0, 0}, {"FF", 255, 1}, {"00ff00", 0xFF00, 1},
        {"DeadBeef", int32_t(0xDEADBEEF), 1}, {"123456789", 0x23456789, 1},
    };
    for (const HexCase& c : hexCases) {
        // Starts at -1 to show that a failed parse also writes its output, namely 0.
        int32_t value = -1;
        EXPECT_EQ(SLParseHex(c.text, &value), c.result) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }

    EXPECT_EQ(SLIsSubsetTag(L"ABCDEF+Times"), 1);
    // Nothing has to follow the plus sign; six capitals and the plus are enough.
    EXPECT_EQ(SLIsSubsetTag(L"ABCDEF+"), 1);
    EXPECT_EQ(SLIsSubsetTag(L"ABCDEf+Times"), 0);
    // With seven letters the plus is one place too late. A short text such as "ABC" ends before
    // that place is reached.
    EXPECT_EQ(SLIsSubsetTag(L"ABCDEFG+Times"), 0);
    EXPECT_EQ(SLIsSubsetTag(L"ABC"), 0);
    EXPECT_EQ(SLIsSubsetTag(nullptr), 0);

    char* copy = SLStrDup("text");
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy, "text");
    // The copy belongs to the caller and is released with free, so it has to come from the malloc
    // family and not from new.
    std::free(copy);
    EXPECT_EQ(SLStrDup(nullptr), nullptr);
}

TEST(SLText, DecodesUnicodeTextStrings)
{
    struct Case {
        const char* what;
        std::string bytes;
        std::wstring text;
    };
    // The literals are split because a hex escape takes every hex digit after it: "\x00A" would be
    // a single character. Surrogates combine as 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, while
    // one without its partner is kept as its own value.
    const Case cases[] = {
        {"UTF-16BE", std::string("\xFE\xFF\x00" "A\x00" "B", 6), L"AB"},
        {"UTF-16LE", std::string("\xFF\xFE" "A\x00" "B\x00", 6), L"AB"},
        {"odd last byte dropped", std::string("\xFE\xFF\x00" "A\x00", 5), L"A"},
        {"surrogate pair", std::string("\xFE\xFF\xD8\x3D\xDE\x00", 6), L"\U0001F600"},
        {"surrogate pair, LE", std::string("\xFF\xFE\x3D\xD8\x00\xDE", 6), L"\U0001F600"},
        {"lone high surrogate", std::string("\xFE\xFF\xD8\x3D\x00" "A", 6), std::wstring{0xD83D, L'A'}},
        {"lone low surrogate", std::string("\xFE\xFF\xDE\x00", 4), std::wstring{0xDE00}},
        {"UTF-8", "\xEF\xBB\xBF" "caf\xC3\xA9 \xE4\xB8\xAD", L"caf\u00E9 \u4E2D"},
        {"UTF-8 beyond the BMP", "\xEF\xBB\xBF\xF0\x9F\x98\x80", L"\U0001F600"},
        {"empty", "", L""},
        {"marks only", "\xFE\xFF", L""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Decode(c.bytes), c.text) << c.what;
}

TEST(SLText, ByteStringsUseTheDocumentEncodingElseGBK)
{
    // The table's records come from the kit's resources; a test supplies a
    // few, as the resource file would.
    const uint32_t sources[] = {'A', 'B', 0x80, 0xA0};
    const uint32_t targets[] = {'A', 'B', 0x2022, 0x20AC};
    // The records sit in a shared object and not in the decoder's arguments, so they have to be
    // set before the first Decode and stay in force until the release below.
    GetPDFDocEncoding()->SetRecords(sources, targets, 4);
    EXPECT_EQ(Decode("AB\x80\xA0"), L"AB\u2022\u20AC");
    // Text ends at a zero byte.
    EXPECT_EQ(Decode(std::string("AB\0A", 4)), L"AB");
    // One byte without an entry: the whole text is read as GBK.
    EXPECT_EQ(Decode("A\xB0\xA1"), L"A\u554A");
    EXPECT_EQ(Decode("C"), L"C");
    // UTF-8 marks before bytes that are not UTF-8: the rest is read as bytes.
    EXPECT_EQ(Decode("\xEF\xBB\xBF" "AB\x80"), L"AB\u2022");
    // Drops the four records; the next check depends on the table being empty again.
    ReleasePDFDocEncoding();

    // Without records every byte is unmapped: all of it is GBK.
    EXPECT_EQ(Decode("Plain \xD6\xD0\xCE\xC4"), L"Plain \u4E2D\u6587");
    // A code without a value stands as U+FFFD instead of ending the text.
    EXPECT_EQ(Decode("A\xB0"), L"A\uFFFD");
    ReleasePDFDocEncoding();
    ReleaseCodeConvert();
}

TEST(CodeConvert, CodesToUnicode)
{
    ICodeConvert* convert = GetCodeConvert();
    ASSERT_NE(convert, nullptr);
    // Repeated calls give the same object until it is released.
    EXPECT_EQ(GetCodeConvert(), convert);
    // Starts at a value that no check below expects, so the first conversion must really have
    // written it.
    uint16_t value = 0xFFFF;
    // Two-byte codes carry their first byte in the low 8 bits.
    EXPECT_EQ(convert->CodeToUnicode(936, 0xA1B0, &value), 2);
    // Code 0xA1B0 stands for the bytes B0 A1: the low byte is the lead byte. The same two bytes
    // give U+554A in the string conversion further down.
    EXPECT_EQ(value, 0x554A);
    convert->CodeToUnicode(936, 'x', &value);
    EXPECT_EQ(value, 'x');
    convert->CodeToUnicode(936, 0, &value);
    EXPECT_EQ(value, 0);
    // CID tables are not installed here: no value.
    convert->CodeToUnicode(kCodeConvertGB1CID, 34, &value);
    EXPECT_EQ(value, 0);

    int32_t cells[8];
    // The count is in characters, not bytes: four bytes with one two-byte code among them fill
    // three cells.
    EXPECT_EQ(convert->MultiByteToUnicode(936, "a\xB0\xA1" "b", cells, 8), 3);
    EXPECT_EQ(cells[0], 'a');
    EXPECT_EQ(cells[1], 0x554A);
    EXPECT_EQ(cells[2], 'b');
    // With room for two cells the conversion stops there and reports what it wrote. With a null
    // buffer and size 0 it reports the number needed, and a negative size is refused with -1.
    EXPECT_EQ(convert->MultiByteToUnicode(936, "a\xB0\xA1" "b", cells, 2), 2);
    EXPECT_EQ(convert->MultiByteToUnicode(936, "a\xB0\xA1" "b", nullptr, 0), 3);
    EXPECT_EQ(convert->MultiByteToUnicode(936, "a", cells, -1), -1);
    // A lead byte at the end is code 0.
    EXPECT_EQ(convert->MultiByteToUnicode(936, "a\xB0", cells, 8), 2);
    // The cut-off code still takes up a cell. The text decoder shows U+FFFD for it, as the "A\xB0"
    // check in the test before expects.
    EXPECT_EQ(cells[1], 0);
    ReleaseCodeConvert();
}
