// Annotation appearances drawn with their page: an appearance written in
// this opening shows before any save, hides and shows again with the
// annotation's visible switch, and shows after the book was saved and
// opened again (also for pdftoppm); forms from other producers are fitted
// onto their rectangles and clipped to their boxes (on a page without
// Contents too), and a form without area draws nothing.
#include "CapturedDiagnostics.h"
#include "DocumentTestSupport.h"
#include "PdfPageRender.h"
#include "RunProgram.h"
#include "TestTempDirectory.h"

#include "pdf/annotations/DLAnnotList.h"
#include "pdf/annotations/DLAppearanceStream.h"
#include "pdf/content/SLContentBudget.h"
#include "pdf/document/PdfKit.h"
#include "pdf/text/CodeConvert.h"
#include "pdf/text/PDFFontResources.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// Objects 1 to 4 of a file of one white 200 x 200 page with no content
// and the annotations of the array `annots`.
void AnnotatedPage(pdfgen::Builder& file, const std::string& annots)
{
    file.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    file.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    file.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Resources << >> /Contents 4 0 R "
                   "/Annots " + annots + " >>");
    file.Stream(4, "<< >>", "");
}

// The file's bytes, with its cross-reference table and trailer.
std::string Finished(pdfgen::Builder& file)
{
    file.Trailer("/Root 1 0 R");
    file.XRefTable();
    file.StartXRef();
    return file.Bytes();
}

// A highlight without appearance, a square whose form's BBox is its Rect
// with no Matrix (blue), and one whose BBox has no width and whose content
// would paint the whole page green.
std::string AppearancePage()
{
    pdfgen::Builder file;
    AnnotatedPage(file, "[5 0 R 6 0 R 7 0 R]");
    file.Object(5, "<< /Type /Annot /Subtype /Highlight /Rect [50 50 150 100] /F 4 "
                   "/QuadPoints [50 100 150 100 50 50 150 50] >>");
    file.Object(6, "<< /Type /Annot /Subtype /Square /Rect [20 140 60 160] /AP << /N 8 0 R >> >>");
    file.Object(7, "<< /Type /Annot /Subtype /Square /Rect [150 150 190 190] /AP << /N 9 0 R >> >>");
    file.Stream(8, "<< /Type /XObject /Subtype /Form /BBox [20 140 60 160] >>", "0 0 1 rg 20 140 40 20 re f\n");
    file.Stream(9, "<< /Type /XObject /Subtype /Form /BBox [0 0 0 10] >>", "0 1 0 rg 0 0 200 200 re f\n");
    return Finished(file);
}

// Page units are pixels at 72 dots per inch; y counts down from the top.
uint32_t AnnotPixelAt(const lectrapdf::PageBitmap& page, int32_t x, int32_t y) { return page.RGB(x, page.height - 1 - y); }

bool AnnotIsYellow(uint32_t rgb) { return (rgb >> 16 & 0xFF) > 200 && (rgb >> 8 & 0xFF) > 150 && (rgb & 0xFF) < 80; }
bool AnnotIsBlue(uint32_t rgb) { return (rgb >> 16 & 0xFF) < 60 && (rgb >> 8 & 0xFF) < 60 && (rgb & 0xFF) > 200; }

bool AnnotHasGreen(const lectrapdf::PageBitmap& page)
{
    for (int32_t y = 0; y < page.height; ++y)
        for (int32_t x = 0; x < page.width; ++x) {
            const uint32_t rgb = page.RGB(x, y);
            if ((rgb >> 8 & 0xFF) > 200 && (rgb >> 16 & 0xFF) < 100)
                return true;
        }
    return false;
}

class AnnotationRender : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The bundle's fonts draw the text of appearances.
        const std::wstring bundle = lectrapage::ResourceFolder();
        ASSERT_FALSE(bundle.empty());
        ASSERT_EQ(PdfKitInitialize(bundle.c_str(), nullptr, nullptr), kPdfKitOK);
        // Code tables read by earlier tests without the kit came from another
        // folder (or none): they are read again from the kit's.
        ReleaseCodeConvert();
        ReleasePDFFontResources();
        m_folder = fs::path(testsupport::MakePrivateTestFolder(L"annotrender"));
        ASSERT_FALSE(m_folder.empty());
        m_book = m_folder / "book.pdf";
        std::ofstream(m_book, std::ios::binary) << AppearancePage();
    }
    void TearDown() override
    {
        PdfKitTerminate();
        std::error_code ignored;
        fs::remove_all(m_folder, ignored);
    }
    static lectrapdf::PageBitmap Render(CDLDoc& doc)
    {
        lectrapdf::PageBitmap page;
        EXPECT_EQ(lectrapdf::RenderDocumentPage(&doc, 1, 72, lectrapdf::kDefaultFlags, &page),
                  lectrapdf::RenderStatus::kRendered);
        return page;
    }

    fs::path m_folder;
    fs::path m_book;
};

TEST_F(AnnotationRender, AWrittenHighlightShowsHidesAndIsSaved)
{
    const double yellow[3] = {1, 0.9, 0};
    {
        CDLDoc doc;
        ASSERT_EQ(doc.Open(m_book.wstring().c_str(), nullptr, 0), 1);
        // The page stays loaded between renders, so later renders bring its
        // annotation groups up to date instead of loading it anew.
        ASSERT_EQ(doc.SetPageCacheLimit(3), 1);
        lectrapdf::PageBitmap page = Render(doc);
        EXPECT_EQ(AnnotPixelAt(page, 100, 75), 0xFFFFFFu);
        EXPECT_TRUE(AnnotIsBlue(AnnotPixelAt(page, 40, 150)));
        EXPECT_EQ(AnnotPixelAt(page, 19, 150), 0xFFFFFFu);
        EXPECT_FALSE(AnnotHasGreen(page));

        CDLAnnotation* highlight = doc.GetCatalog()->GetPage(0)->GetAnnotListObject()->GetAnnotation(0);
        highlight->SetAppearance(std::make_unique<CDPKAppearanceStream>(
            highlight, CDPKAppearanceStream::CreateFormStream(highlight)));
        CDPKAppearanceStream* appearance = highlight->GetAppearance();
        appearance->SaveState();
        appearance->SetBlendMode(1);
        appearance->SetFillColor(yellow, 3);
        appearance->MoveTo(50, 100);
        appearance->LineTo(150, 100);
        appearance->LineTo(150, 50);
        appearance->LineTo(50, 50);
        appearance->ClosePath();
        appearance->Fill(1);
        appearance->RestoreState();
        highlight->MarkModified();
        page = Render(doc);
        EXPECT_TRUE(AnnotIsYellow(AnnotPixelAt(page, 100, 75))) << std::hex << AnnotPixelAt(page, 100, 75);
        EXPECT_EQ(AnnotPixelAt(page, 100, 45), 0xFFFFFFu);

        highlight->SetVisible(0);
        page = Render(doc);
        EXPECT_EQ(AnnotPixelAt(page, 100, 75), 0xFFFFFFu);
        EXPECT_TRUE(AnnotIsBlue(AnnotPixelAt(page, 40, 150)));
        highlight->SetVisible(1);
        ASSERT_EQ(doc.Save(1), 1);
        // After the save the stream still draws from its content.
        doc.GetCatalog()->GetPage(0)->UnloadContent();
        EXPECT_TRUE(AnnotIsYellow(AnnotPixelAt(Render(doc), 100, 75)));
    }
    CDLDoc reopened;
    ASSERT_EQ(reopened.Open(m_book.wstring().c_str(), nullptr, 0), 1);
    const lectrapdf::PageBitmap page = Render(reopened);
    EXPECT_TRUE(AnnotIsYellow(AnnotPixelAt(page, 100, 75)));
    EXPECT_TRUE(AnnotIsBlue(AnnotPixelAt(page, 40, 150)));
    EXPECT_FALSE(AnnotHasGreen(page));

    // A second reader draws the saved highlight where the kit does.
    if (lectrapdf::RunProgram({"pdftoppm", "-v"}) != 0)
        GTEST_SKIP() << "pdftoppm is missing";
    const std::string prefix = (m_folder / "peer").string();
    ASSERT_EQ(lectrapdf::RunProgram({"pdftoppm", "-r", "72", "-png", "-singlefile", m_book.string(), prefix}), 0);
    lectrapdf::PageBitmap peer;
    std::string error;
    ASSERT_TRUE(lectrapdf::ReadPng(prefix + ".png", &peer, &error)) << error;
    EXPECT_TRUE(AnnotIsYellow(AnnotPixelAt(peer, 100, 75)));
    EXPECT_TRUE(AnnotIsBlue(AnnotPixelAt(peer, 40, 150)));
}

// An appearance that paints the whole page shows only inside its box
// carried onto its rectangle, on a page with content and on one without
// Contents (whose annotations still show), and a turned appearance's box
// is turned with it.
TEST_F(AnnotationRender, AppearancesShowOnlyInsideTheirBoxes)
{
    const struct {
        const char* name;
        const char* contents;
        const char* matrix;
        int32_t insideX, insideY;
    } cases[] = {
        {"a page with content", "/Contents 4 0 R", "", 40, 40},
        {"a page without Contents", "", "", 40, 40},
        {"a turned appearance", "/Contents 4 0 R", "/Matrix [0 1 -1 0 0 0]", 60, 30},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pdfgen::Builder file;
        file.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
        file.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
        file.Object(3, std::string("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Resources << >> ") +
                           c.contents + " /Annots [5 0 R] >>");
        file.Stream(4, "<< >>", "");
        // The rectangle is 100 wide and 50 high; the box, 50 by 100, is
        // turned onto it, or 100 by 50 placed as it is.
        file.Object(5, "<< /Type /Annot /Subtype /Square /Rect [20 20 120 70] /AP << /N 6 0 R >> >>");
        const std::string box = *c.matrix ? "[0 0 50 100]" : "[0 0 100 50]";
        file.Stream(6, "<< /Type /XObject /Subtype /Form /BBox " + box + " " + c.matrix + " >>",
                    "0 0 1 rg -300 -300 600 600 re f\n");
        std::ofstream(m_book, std::ios::binary | std::ios::trunc) << Finished(file);
        CDLDoc doc;
        ASSERT_EQ(doc.Open(m_book.wstring().c_str(), nullptr, 0), 1);
        const lectrapdf::PageBitmap page = Render(doc);
        EXPECT_TRUE(AnnotIsBlue(AnnotPixelAt(page, c.insideX, c.insideY)));
        EXPECT_TRUE(AnnotIsBlue(AnnotPixelAt(page, 115, 65)));
        for (const auto& [x, y] : {std::pair{10, 10}, {125, 45}, {70, 75}, {150, 150}, {15, 190}})
            EXPECT_EQ(AnnotPixelAt(page, x, y), 0xFFFFFFu) << x << "," << y;
    }
}

// Eight squares side by side on an empty page, each with the same
// appearance: many operators that paint nothing, then a blue fill. The
// page's appearances share one budget: with the bound lowered to three
// appearances' worth, the first three squares show and the others, cut
// before their fill, do not.
TEST_F(AnnotationRender, ThePageAppearancesShareOneBudget)
{
    struct Restore {
        ~Restore() { SLSetContentOperatorCap(SLContentBudget::kMaxOperators); }
    } restore;
    std::string paintsLate = "0 0 1 rg\n";
    for (int i = 0; i < 100; ++i)
        paintsLate += "0 0 10 10 re n\n";
    paintsLate += "0 0 10 10 re f\n";
    constexpr int32_t kOperators = 1 + 2 * 100 + 2;
    pdfgen::Builder file;
    AnnotatedPage(file, "[6 0 R 7 0 R 8 0 R 9 0 R 10 0 R 11 0 R 12 0 R 13 0 R]");
    file.Stream(5, "<< /Type /XObject /Subtype /Form /BBox [0 0 10 10] >>", paintsLate);
    for (int32_t i = 0; i < 8; ++i) {
        const int32_t left = 10 + 20 * i;
        file.Object(6 + i, "<< /Type /Annot /Subtype /Square /Rect [" + std::to_string(left) + " 50 " +
                               std::to_string(left + 10) + " 60] /AP << /N 5 0 R >> >>");
    }
    std::ofstream(m_book, std::ios::binary | std::ios::trunc) << Finished(file);

    SLSetContentOperatorCap(3 * kOperators + kOperators / 2);
    testsupport::CapturedDiagnostics diagnostics;
    CDLDoc doc;
    ASSERT_EQ(doc.Open(m_book.wstring().c_str(), nullptr, 0), 1);
    const lectrapdf::PageBitmap page = Render(doc);
    for (int32_t i = 0; i < 8; ++i)
        EXPECT_EQ(AnnotIsBlue(AnnotPixelAt(page, 15 + 20 * i, 55)), i < 3) << i;
    EXPECT_EQ(diagnostics.Messages().size(), 1u);
}

// Dark pixels in the rows from top to bottom (counted from the page's top).
int32_t AnnotInkBetween(const lectrapdf::PageBitmap& page, int32_t top, int32_t bottom)
{
    int32_t ink = 0;
    for (int32_t y = top; y < bottom && y < page.height; ++y)
        for (int32_t x = 0; x < page.width; ++x)
            ink += (page.RGB(x, y) & 0xFF) < 128;
    return ink;
}

TEST_F(AnnotationRender, TextOfNewAppearancesShowsInItsFonts)
{
    {
        CDLDoc doc;
        ASSERT_EQ(doc.Open(m_book.wstring().c_str(), nullptr, 0), 1);
        // The square whose form had no area gets a new appearance.
        CDLAnnotation* note = doc.GetCatalog()->GetPage(0)->GetAnnotListObject()->GetAnnotation(2);
        note->SetRect(DPKBox{0, 200, 200, 0});
        note->SetAppearance(std::make_unique<CDPKAppearanceStream>(note, CDPKAppearanceStream::CreateFormStream(note)));
        CDPKAppearanceStream* appearance = note->GetAppearance();
        appearance->BeginText();
        appearance->SetFont(1, 30);
        appearance->MoveShowText(10, 160, L"\u4E2D\u6587");
        appearance->SetFont(0, 30);
        appearance->MoveShowText(10, 110, L"Caf\u00E9");
        appearance->EndText();
        note->MarkModified();
        const lectrapdf::PageBitmap page = Render(doc);
        EXPECT_GT(AnnotInkBetween(page, 10, 50), 100);
        EXPECT_GT(AnnotInkBetween(page, 60, 100), 100);
        ASSERT_EQ(doc.Save(1), 1);
    }
    if (lectrapdf::RunProgram({"pdftoppm", "-v"}) != 0)
        GTEST_SKIP() << "pdftoppm is missing";
    const std::string prefix = (m_folder / "text").string();
    ASSERT_EQ(lectrapdf::RunProgram({"pdftoppm", "-r", "72", "-png", "-singlefile", m_book.string(), prefix}), 0);
    lectrapdf::PageBitmap peer;
    std::string error;
    ASSERT_TRUE(lectrapdf::ReadPng(prefix + ".png", &peer, &error)) << error;
    EXPECT_GT(AnnotInkBetween(peer, 10, 50), 100);
    EXPECT_GT(AnnotInkBetween(peer, 60, 100), 100);
}

}  // namespace
