// The SDK's PDF selections: the word under a finger (words, punctuation,
// spaces, gaps between words, Chinese cut by the word segmenter), a drag
// between two points, the whole page, and the overlap of two intervals.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "PDFEngineTestSupport.h"
#include "engines/pdf/CMKPDFSelectPage.h"
#include "pdf/document/PdfKit.h"
#include "testkit/Harness.h"

namespace {

// Page 1: a sentence in Helvetica; page 2: squares 5 units wide (a Type 3
// font) in two lines, one with a gap of 3 units and one with a gap of 2,
// and squares 10 units wide with a gap of 2;
// page 3: Chinese in a composite font with a ToUnicode map; page 4: no text.
std::string SelectPageBook() {
    pdfgen::Builder file;
    file.Raw("%" + std::string(200, '.') + "\n");
    file.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    file.Object(2, "<< /Type /Pages /Kids [3 0 R 5 0 R 7 0 R 9 0 R] /Count 4 /MediaBox [0 0 300 400]"
                   " /Resources 20 0 R >>");
    file.Object(20, "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> /T3 21 0 R /C 23 0 R >> >>");
    file.Object(21, "<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix [0.001 0 0 0.001 0 0]"
                    " /CharProcs << /a 22 0 R /b 22 0 R /c 22 0 R /d 22 0 R /e 22 0 R /f 22 0 R >> /Encoding"
                    " << /Type /Encoding /Differences [97 /a /b /c /d /e /f] >> /FirstChar 97 /LastChar 102"
                    " /Widths [1000 1000 1000 1000 1000 1000] >>");
    file.Stream(22, "<< >>", "1000 0 0 0 1000 1000 d1 0 0 1000 1000 re f");
    file.Object(23, "<< /Type /Font /Subtype /Type0 /BaseFont /Han /Encoding /Identity-H /ToUnicode 24 0 R"
                    " /DescendantFonts [<< /Type /Font /Subtype /CIDFontType2 /BaseFont /Han /CIDSystemInfo"
                    " << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /DW 1000 >>] >>");
    file.Stream(24, "<< >>",
                "/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CMapName /Han def"
                " 1 begincodespacerange <0000> <FFFF> endcodespacerange 6 beginbfchar <0001> <6211> <0002> <4EEC>"
                " <0003> <559C> <0004> <6B22> <0005> <8BFB> <0006> <4E66> endbfchar endcmap CMapName currentdict"
                " /CMap defineresource pop end end");
    file.Object(3, "<< /Type /Page /Parent 2 0 R /Contents 4 0 R >>");
    file.Stream(4, "<< >>", "BT /F1 20 Tf 20 300 Td (Hello world, again) Tj ET");
    file.Object(5, "<< /Type /Page /Parent 2 0 R /Contents 6 0 R >>");
    file.Stream(6, "<< >>", "BT /T3 5 Tf 20 300 Td [(abc) -600 (def)] TJ ET BT /T3 5 Tf 20 200 Td [(abc) -400 (def)] TJ ET"
                           " BT /T3 10 Tf 20 100 Td [(abc) -200 (def)] TJ ET");
    file.Object(7, "<< /Type /Page /Parent 2 0 R /Contents 8 0 R >>");
    file.Stream(8, "<< >>", "BT /C 20 Tf 20 300 Td <000100020003000400050006> Tj ET");
    file.Object(9, "<< /Type /Page /Parent 2 0 R /Contents 10 0 R >>");
    file.Stream(10, "<< >>", "0 0 1 rg 10 10 50 50 re f");
    file.Trailer("/Root 1 0 R");
    file.XRefTable();
    file.StartXRef();
    return file.Bytes();
}

class PDFSelectPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(PdfKitCreateDocument(&document_), kPdfKitOK);
        const std::string path = plat::str::toUtf8(kit_.Write(SelectPageBook()));
        const std::wstring wide(path.begin(), path.end());
        ASSERT_NE(document_->Open(wide.c_str(), nullptr, 0), 0);
    }
    void TearDown() override { PdfKitReleaseDocument(&document_); }

    // The word at a page point; its text, or "<nil>".
    std::u16string Word(int64_t page, double x, double y, plat::Point* start = nullptr, plat::Point* end = nullptr) {
        CMKPDFSelectPage select(document_);
        plat::Point a{-1, -1}, b{-1, -1};
        auto found = select.getWordByPointFixed(page, kPage, kPage, 1, plat::Point{x, y}, &a, &b);
        if (start) *start = a;
        if (end) *end = b;
        return found ? found->strContent() : u"<nil>";
    }

    static inline const plat::Rect kPage{0, 0, 300, 400};
    plat::test::Harness h_;
    orvelpdf::OrvelPdfKit kit_;
    IDPKDoc* document_ = nullptr;
};

TEST_F(PDFSelectPageTest, TheWordUnderAFinger) {
    // The second word only; its ends in view space (y downwards).
    plat::Point start, end;
    EXPECT_EQ(Word(1, 78, 305, &start, &end), u"world");
    EXPECT_GT(start.x, 71);
    EXPECT_LT(end.x, 119);
    EXPECT_NEAR(start.y, 400 - 307, 4);
    // A comma alone, both ends at the touch; a space and the margin: nil.
    EXPECT_EQ(Word(1, 121, 299, &start, &end), u",");
    EXPECT_EQ(start.x, 121);
    EXPECT_EQ(end.y, 400 - 299);
    EXPECT_EQ(Word(1, 127, 305), u"<nil>");
    EXPECT_EQ(Word(1, 250, 50), u"<nil>");
    // Squares 5 wide touching but for a gap of 3 units: a break. A gap of 2
    // is no wider than the average, but the page's text has a space there
    // (more than a fifth of the size): the word ends at it. Squares 10 wide
    // with a gap of 2: one word, as the page's text has it.
    EXPECT_EQ(Word(2, 27, 302), u"abc");
    EXPECT_EQ(Word(2, 27, 202), u"abc");
    EXPECT_EQ(Word(2, 35, 105), u"abcdef");
    // Chinese: the segmenter picks the word under the finger.
    EXPECT_EQ(Word(3, 70, 305), u"\u559c\u6b22");
    EXPECT_EQ(Word(9, 70, 305), u"<nil>");
}

TEST_F(PDFSelectPageTest, DragsAndTheWholePage) {
    CMKPDFSelectPage select(document_);
    plat::Point start{25.7, 305.2}, end{100, 305};
    auto dragged = select.hitTestByLine(1, kPage, kPage, 1, &start, &end);
    ASSERT_NE(dragged, nullptr);
    EXPECT_EQ(dragged->strContent(), u"Hello wor");
    EXPECT_EQ(start.x, 25);
    EXPECT_EQ(start.y, 400 - 305);
    ASSERT_EQ(dragged->srcRectArray()->size(), 1u);
    // The page-space rectangle keeps its top edge and a negative height.
    const plat::Rect src = dragged->srcRectArray()->at(0).toRect();
    EXPECT_LT(src.size.height, 0);
    const plat::Rect view = dragged->textRectArray()->at(0).toRect();
    EXPECT_EQ(view.origin.y, 400 - src.origin.y);
    EXPECT_EQ(view.size.height, -src.size.height);

    plat::Point a, b;
    auto all = select.getSelectAll(1, kPage, kPage, 1, plat::Point{}, &a, &b);
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(all->strContent(), u"Hello world, again");
    EXPECT_EQ(b.x, 300);
    EXPECT_EQ(b.y, 400);
    EXPECT_EQ(select.getSelectAll(4, kPage, kPage, 1, plat::Point{}, &a, &b), nullptr);
    EXPECT_EQ(select.getSelectAll(0, kPage, kPage, 1, plat::Point{}, &a, &b), nullptr);
}

TEST(PDFSelectPage, IntervalsOverlapInWholeUnits) {
    const struct {
        double a, b, c, d, overlap;
    } cases[] = {{0, 10, 5, 20, 6}, {0, 10, 20, 30, 0}, {0, 10, 11, 20, 0}, {0, 10, 10, 20, 1}, {5, 6, 0, 20, 2}};
    for (const auto& c : cases)
        EXPECT_EQ(CMKPDFSelectPage::intersectline(c.a, c.b, c.c, c.d), c.overlap)
            << c.a << " " << c.b << " " << c.c << " " << c.d;
}

}  // namespace
