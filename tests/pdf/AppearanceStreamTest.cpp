// The appearance-stream writer: the reader's four appearances byte for
// byte, the lines and resources of each operation, text encoded for its
// font, and the fit of a form onto its annotation's rectangle.
#include "AnnotationTestSupport.h"

#include "pdf/annotations/DLAppearanceStream.h"
#include "pdf/parser/OLDict.h"
#include "pdf/parser/OLStream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>

namespace {

using annottest::AnnotatedFile;
using annottest::ListOf;
using pdfdoc::MemoryDoc;

// A document with one highlight and one note read with an appearance of
// its own from the file.
class AppearanceWriter : public ::testing::Test {
protected:
    // A fatal assertion here keeps the test body from running, so the tests can use m_list without
    // checking it again.
    void SetUp() override
    {
        ASSERT_EQ(m_document.Opened(), 1);
        m_list = ListOf(m_document);
        ASSERT_NE(m_list, nullptr);
    }
    // A new appearance made in memory for the annotation at the index.
    CDPKAppearanceStream* Fresh(int32_t index = 0)
    {
        // The annotation takes ownership of the new appearance and the caller gets a borrowed
        // pointer. Calling again for the same index replaces the appearance, so finish with the
        // earlier pointer first.
        CDLAnnotation* annotation = m_list->GetAnnotation(index);
        annotation->SetAppearance(std::make_unique<CDPKAppearanceStream>(
            annotation, CDPKAppearanceStream::CreateFormStream(annotation)));
        return annotation->GetAppearance();
    }
    static COLDict* StreamDict(CDPKAppearanceStream* appearance)
    {
        // The cast is unchecked: it relies on the appearance's handle holding a stream object.
        return DLDictOf(static_cast<COLStream*>(appearance->GetStream().GetObject())->GetDict());
    }
    static COLDict* Resource(CDPKAppearanceStream* appearance, const char* kind)
    {
        // Null means that the form has no resources or none of this kind, which lets a test check
        // that a kind is absent.
        COLDict* resources = DLDictOf(StreamDict(appearance)->Get("Resources"));
        return resources ? DLDictOf(resources->Get(kind)) : nullptr;
    }

    // Objects are numbered from 5 in list order: the highlight is 5, the note 6 and the form that
    // the note's AP names is 7. Adding one in between shifts these references. The Length of 8
    // counts "0 0 m S" and its line feed.
    MemoryDoc m_document{AnnotatedFile(
        "[5 0 R 6 0 R]", {"<< /Subtype /Highlight /Rect [100 190 150.25 200.5] >>",
                          "<< /Subtype /Text /Rect [0 0 20 20] /AP << /N 7 0 R >> >>",
                          "<< /Type /XObject /Subtype /Form /BBox [0 0 20 20] /Length 8 >>\nstream\n0 0 m S\n\nendstream"})};
    // Borrowed from m_document, which has to outlive it.
    CDLAnnotList* m_list = nullptr;
};

TEST_F(AppearanceWriter, TheReadersFourAppearancesByteForByte)
{
    const double yellow[3] = {1, 0.8, 0}, blue[3] = {0, 0, 1}, red[3] = {1, 0, 0};
    const double dashes[2] = {8, 4};
    // One quad: upper left, upper right, lower left, lower right.
    const double x1 = 100, y1 = 200.5, x2 = 150.25, y2 = 200.5, x3 = 100, y3 = 190, x4 = 150.25, y4 = 190;

    CDPKAppearanceStream* highlight = Fresh();
    highlight->SaveState();
    highlight->SetBlendMode(1);
    highlight->SetFillColor(yellow, 3);
    highlight->MoveTo(x1, y1);
    highlight->LineTo(x2, y2);
    // The fourth corner comes before the third because a quad lists its corners row by row.
    // Joining them in stored order would cross the path over itself instead of going round the
    // box.
    highlight->LineTo(x4, y4);
    highlight->LineTo(x3, y3);
    highlight->ClosePath();
    highlight->Fill(1);
    highlight->RestoreState();
    EXPECT_EQ(highlight->GetContent(), "q\n/OrvelGS_0 gs\n1 0.8 0 rg\n100 200.5 m\n150.25 200.5 l\n150.25 190 l\n"
                                       "100 190 l\nh\nf\nQ\n");
    COLDict* states = Resource(highlight, "ExtGState");
    ASSERT_NE(states, nullptr);
    // Opacity was never set, so the state holds the blend mode alone, without CA or ca.
    EXPECT_EQ(pdftest::TextOf(states->Get("OrvelGS_0")), "<</AIS false /BM /Multiply /Type /ExtGState \r>>\r");
    EXPECT_TRUE(highlight->IsDirty());
    EXPECT_TRUE(highlight->UsesBlend());

    // The same line drawn twice: along the lower edge, then at half height, (200.5 + 190) / 2 =
    // 195.25.
    for (const bool cross : {false, true}) {
        CDPKAppearanceStream* line = Fresh();
        line->SaveState();
        line->SetLineWidth(1.5);
        line->SetStrokeColor(blue, 3);
        line->SetDash(dashes, 2, 0);
        const double m = (y2 + y3) / 2;
        line->MoveTo(x3, cross ? m : y3);
        line->LineTo(x4, cross ? m : y4);
        line->Stroke();
        line->RestoreState();
        EXPECT_EQ(line->GetContent(), cross ? "q\n1.5 w\n0 0 1 RG\n[ 8 4] 0 d\n100 195.25 m\n150.25 195.25 l\nS\nQ\n"
                                            : "q\n1.5 w\n0 0 1 RG\n[ 8 4] 0 d\n100 190 m\n150.25 190 l\nS\nQ\n");
    }

    // No state is saved here, so the text has no q and Q: the writer adds none by itself. Polyline
    // only builds the path, one m and then an l for each further point, and Stroke paints it.
    CDPKAppearanceStream* pencil = Fresh();
    const __DK_POS points[3] = {{10, 10}, {20, 15}, {30, 12}};
    pencil->SetLineWidth(2);
    pencil->SetStrokeColor(red, 3);
    pencil->Polyline(points, 3);
    pencil->Stroke();
    EXPECT_EQ(pencil->GetContent(), "2 w\n1 0 0 RG\n10 10 m\n20 15 l\n30 12 l\nS\n");

    // The form it writes into: BBox the rectangle, Matrix moving its corner
    // to the origin.
    EXPECT_EQ(pdftest::TextOf(StreamDict(pencil)->Get("BBox")), "[ 100.000000 190.000000 150.250000 200.500000 ] ");
    EXPECT_EQ(pdftest::TextOf(StreamDict(pencil)->Get("Matrix")), "[ 1 0 0 1 -100.000000 -190.000000 ] ");
}

TEST_F(AppearanceWriter, LinesOfEachOperation)
{
    // Eleven dash lengths are more than SetDash accepts; the call writes nothing at all rather
    // than a shortened pattern.
    const double eleven[11] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    const double three = 3;
    const double grey = 0.5, cmyk[4] = {0, 0.1, 0.2, 1}, two[2] = {1, 1};
    // The fields are left, top, right, bottom, while the re operator takes a corner and a size: 10
    // 20, then 30 - 10 = 20 wide and 50 - 20 = 30 high.
    const __DK_BOX box{10, 50, 30, 20};
    const __DK_MATRIX matrix{1, 0, 0, 1, 5.5f, -2};
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // An empty line means the call is refused: a colour of two components, null input, or MoveText
    // outside a text object. MoveText takes absolute positions but Td is relative, so 110 690
    // after 100 700 is written as 10 -10. Brackets and backslashes in shown text are escaped.
    const struct {
        std::function<void(CDPKAppearanceStream*)> write;
        const char* line;
    } cases[] = {
        {[](CDPKAppearanceStream* a) { a->SetLineCap(5); }, "0 J\n"},
        {[](CDPKAppearanceStream* a) { a->SetLineJoin(2); }, "2 j\n"},
        {[](CDPKAppearanceStream* a) { a->SetMiterLimit(10); }, "10 M \n"},
        {[&](CDPKAppearanceStream* a) { a->SetDash(eleven, 11, 0); }, ""},
        {[&](CDPKAppearanceStream* a) { a->SetDash(&three, 1, 0.5); }, "[ 3] 0.5 d\n"},
        {[](CDPKAppearanceStream* a) { a->SetFlatness(50); }, "50 i\n"},
        {[&](CDPKAppearanceStream* a) { a->Rectangle(&box); }, "10 20 20 30 re\n"},
        {[&](CDPKAppearanceStream* a) { a->Concat(&matrix); }, "1 0 0 1 5.5 -2 cm\n"},
        {[](CDPKAppearanceStream* a) { a->CurveTo(1, 2, 3, 4, 5, -0.0000001); }, "1 2 3 4 5 -0 c\n"},
        {[](CDPKAppearanceStream* a) { a->Fill(0), a->FillStroke(1), a->FillStroke(0); }, "f*\nB\nB*\n"},
        {[](CDPKAppearanceStream* a) { a->EndPath(), a->Clip(1), a->Clip(0); }, "n\nW\nW*\n"},
        {[&](CDPKAppearanceStream* a) { a->SetStrokeColor(&grey, 1), a->SetFillColor(cmyk, 4); },
         "0.5 G\n0 0.1 0.2 1 k\n"},
        {[&](CDPKAppearanceStream* a) { a->SetFillColor(two, 2), a->SetFillColor(nullptr, 3); }, ""},
        {[](CDPKAppearanceStream* a) { a->Polyline(nullptr, 0), a->ShowText(nullptr); }, ""},
        {[](CDPKAppearanceStream* a) { a->RestoreState(); }, "Q\n"},
        // Numbers the formatter cannot write are clamped, and not-a-number
        // is 0, so no operator loses an operand.
        {[&](CDPKAppearanceStream* a) { a->SetLineWidth(1e30), a->MoveTo(-1e300, nan); },
         "1000000000 w\n-1000000000 0 m\n"},
        {[](CDPKAppearanceStream* a) { a->MoveText(5, 5); }, ""},
        {[](CDPKAppearanceStream* a) { a->BeginText(), a->MoveText(100, 700), a->MoveText(110, 690), a->EndText(); },
         "BT \n100 700 Td\n10 -10 Td\nET \n"},
        {[](CDPKAppearanceStream* a) { a->BeginText(), a->MoveShowText(1, 2, L"a(b)c\\"); },
         "BT \n1 2 Td\n(a\\(b\\)c\\\\) Tj\n"},
    };
    for (const auto& c : cases) {
        // Each case gets its own appearance, so a text position or an open text object from one
        // case cannot reach the next.
        CDPKAppearanceStream* appearance = Fresh();
        c.write(appearance);
        EXPECT_EQ(appearance->GetContent(), c.line);
        // A refused call must also leave the appearance clean, so dirty is expected exactly when
        // the line is not empty.
        EXPECT_EQ(appearance->IsDirty(), *c.line != 0) << c.line;
    }
}

TEST_F(AppearanceWriter, GraphicsStatesAndFontsInTheResources)
{
    CDPKAppearanceStream* appearance = Fresh();
    // Opacity is clamped to 0..1, so 1.7 gives 1 and -2 gives 0; not-a-number gives 1, fully
    // opaque.
    appearance->SetOpacity(1.7);
    appearance->SetOpacity(-2);
    appearance->SetBlendMode(1);
    appearance->SetOpacity(0.5);
    appearance->SetOpacity(std::numeric_limits<double>::quiet_NaN());
    // Each of the five calls adds a state under a new name rather than changing an earlier one,
    // since content already written still refers to that name.
    EXPECT_EQ(appearance->GetContent(), "/OrvelGS_0 gs\n/OrvelGS_1 gs\n/OrvelGS_2 gs\n/OrvelGS_3 gs\n/OrvelGS_4 gs\n");
    COLDict* states = Resource(appearance, "ExtGState");
    // One opacity sets both CA, for strokes, and ca, for fills.
    EXPECT_EQ(pdftest::TextOf(states->Get("OrvelGS_0")), "<</AIS false /CA 1.000000 /Type /ExtGState /ca 1.000000 \r>>\r");
    EXPECT_EQ(pdftest::TextOf(states->Get("OrvelGS_1")), "<</AIS false /CA 0.000000 /Type /ExtGState /ca 0.000000 \r>>\r");
    // The blend mode keeps the alphas before it, the opacity the blend mode.
    EXPECT_EQ(pdftest::TextOf(states->Get("OrvelGS_2")),
              "<</AIS false /BM /Multiply /CA 0.000000 /Type /ExtGState /ca 0.000000 \r>>\r");
    EXPECT_EQ(pdftest::TextOf(states->Get("OrvelGS_3")),
              "<</AIS false /BM /Multiply /CA 0.500000 /Type /ExtGState /ca 0.500000 \r>>\r");
    EXPECT_NE(pdftest::TextOf(states->Get("OrvelGS_4")).find("/CA 1.000000"), std::string::npos);

    // SaveState and RestoreState bring the state before back: after Q the
    // next opacity has no blend mode again.
    appearance->Reset();
    // Reset drops the content, the graphics states and the dirty mark, but the numbering goes on:
    // the next state is OrvelGS_5, and it is the only one in the new dictionary.
    EXPECT_FALSE(appearance->IsDirty());
    EXPECT_EQ(appearance->GetContent(), "");
    EXPECT_EQ(Resource(appearance, "ExtGState"), nullptr);
    appearance->SetOpacity(0.25);
    EXPECT_EQ(appearance->GetContent(), "/OrvelGS_5 gs\n");
    EXPECT_EQ(Resource(appearance, "ExtGState")->GetCount(), 1);

    // Font 1 is written as Song and font 0 as Helv. The resources gain an entry for each, and both
    // stay after the switch.
    appearance->SetFont(1, 12);
    appearance->SetFont(0, 9);
    EXPECT_EQ(appearance->GetContent(), "/OrvelGS_5 gs\n/Song 12 Tf\n/Helv 9 Tf\n");
    COLDict* fonts = Resource(appearance, "Font");
    ASSERT_NE(fonts, nullptr);
    // The Encoding fixes which bytes ShowText has to write: GBK codes for Song and WinAnsi codes
    // for Helv.
    EXPECT_EQ(pdftest::TextOf(fonts->Get("Song")),
              "<</BaseFont /SimSun /DescendantFonts [ <</BaseFont /SimSun /CIDSystemInfo <</Ordering (GB1)/Registry "
              "(Adobe)/Supplement 2 \r>>\r/DW 1000 /FontDescriptor <</Ascent 859 /CapHeight 500 /Descent -145 /Flags "
              "32 /FontBBox [ -8 -145 1000 859 ] /FontName /SimSun /ItalicAngle 0 /StemV 80 /Type /FontDescriptor "
              "\r>>\r/Subtype /CIDFontType2 /Type /Font \r>>\r] /Encoding /GBK-EUC-H /Subtype /Type0 /Type /Font "
              "\r>>\r");
    EXPECT_EQ(pdftest::TextOf(fonts->Get("Helv")),
              "<</BaseFont /Helvetica /Encoding /WinAnsiEncoding /Subtype /Type1 /Type /Font \r>>\r");
}

TEST_F(AppearanceWriter, TextIsEncodedForItsFont)
{
    CDPKAppearanceStream* appearance = Fresh();
    // The font set last decides how the next text is encoded, so the order of SetFont and ShowText
    // matters here.
    appearance->BeginText();
    appearance->SetFont(1, 12);
    appearance->ShowText(L"\u4E2D\u6587A");
    appearance->SetFont(0, 12);
    appearance->ShowText(L"Caf\u00E9\u2013\u4E2D");
    // In Song the two Chinese characters take two GBK bytes each and A stays one byte. In Helv the
    // accented e is E9 and the dash 96, while the Chinese character has no WinAnsi code and
    // becomes a question mark. The literal is split before A, which would otherwise be read as
    // part of the hex escape.
    EXPECT_EQ(appearance->GetContent(), std::string("BT \n/Song 12 Tf\n(\xD6\xD0\xCE\xC4" "A) Tj\n/Helv 12 Tf\n"
                                                    "(Caf\xE9\x96?) Tj\n"));
}

TEST_F(AppearanceWriter, AnAppearanceFromTheFileIsNeverWritten)
{
    // Index 1 is the note, whose appearance comes from the file; Fresh is not used, as it would
    // replace it with a writable one.
    CDLAnnotation* note = m_list->GetAnnotation(1);
    CDPKAppearanceStream* read = note->GetAppearance();
    ASSERT_NE(read, nullptr);
    EXPECT_FALSE(read->IsWritable());
    // Taken before the calls, so the last check can show that neither the stream nor its
    // dictionary changed.
    const std::string before = pdftest::TextOf(read->GetStream());
    // Every one of these calls has to do nothing, including the Reset and Flush that would
    // otherwise clear or store the content.
    read->SetOpacity(0.5);
    read->SetFont(1, 10);
    read->MoveTo(1, 1);
    read->Reset();
    read->Flush();
    EXPECT_FALSE(read->IsDirty());
    // The content is only what was written through this object; the operators in the file's stream
    // do not appear in it.
    EXPECT_EQ(read->GetContent(), "");
    EXPECT_EQ(pdftest::TextOf(read->GetStream()), before);
}

// The result takes form space straight to the page, with the form's Matrix already included. The
// box goes through Matrix, and the bounds of what comes out are scaled and moved onto the
// rectangle. In the quarter turn, the 20 by 10 box lands on x -10..0 and y 0..20, so a shift of 10
// in x is all that is added.
TEST(AppearanceFit, FormBoxMappedOntoTheRectangle)
{
    const struct {
        double bbox[4];
        double matrix[6];
        double rect[4];  // left, bottom, right, top
        // There is no fit when the box, the box after its matrix or the rectangle has no area, or
        // when a number is not finite, as the last four cases show.
        bool fits;
        double out[6];
    } cases[] = {
        // A form without Matrix whose box starts at the origin.
        {{0, 0, 20, 10}, {1, 0, 0, 1, 0, 0}, {100, 200, 140, 220}, true, {2, 0, 0, 2, 100, 200}},
        // The forms this program writes land in page space unchanged.
        {{100, 190, 150, 200}, {1, 0, 0, 1, -100, -190}, {100, 190, 150, 200}, true, {1, 0, 0, 1, 0, 0}},
        // BBox equal to Rect with the identity matrix lands on Rect.
        {{30, 40, 80, 60}, {1, 0, 0, 1, 0, 0}, {30, 40, 80, 60}, true, {1, 0, 0, 1, 0, 0}},
        // A quarter turn: the turned box fills the rectangle.
        {{0, 0, 20, 10}, {0, 1, -1, 0, 0, 0}, {0, 0, 10, 20}, true, {0, 1, -1, 0, 10, 0}},
        // A rectangle stored the other way round is drawn where it lies.
        {{0, 0, 10, 10}, {1, 0, 0, 1, 0, 0}, {20, 20, 10, 10}, true, {1, 0, 0, 1, 10, 10}},
        {{0, 0, 0, 10}, {1, 0, 0, 1, 0, 0}, {0, 0, 10, 10}, false, {}},
        {{0, 0, 10, 10}, {0, 0, 0, 0, 0, 0}, {0, 0, 10, 10}, false, {}},
        {{0, 0, 10, 10}, {1, 0, 0, 1, 0, 0}, {5, 5, 5, 9}, false, {}},
        {{0, 0, 10, 10}, {1, 0, 0, 1, 0, std::nan("")}, {0, 0, 10, 10}, false, {}},
    };
    for (const auto& c : cases) {
        double out[6] = {};
        // A wrong answer ends the test here, since the numbers in out mean nothing then. The
        // message names the case by the right edge of its box.
        ASSERT_EQ(DLFitAppearance(c.bbox, c.matrix, c.rect, out), c.fits) << c.bbox[2];
        // The matrix is compared only when a fit is expected; what a failed call leaves in out is
        // not checked.
        for (int i = 0; c.fits && i < 6; ++i)
            EXPECT_NEAR(out[i], c.out[i], 1e-9) << c.bbox[2] << " " << i;
    }
}

}  // namespace
