// A page's text operations: the page text with and without line breaks and
// inside the page box, selections with their rounded rectangles and line
// breaks, searches with their limit, and the link and image under a point.
#include "PdfPageRender.h"
#include "PdfGen.h"
#include "PdfGenFile.h"

#include "pdf/content/SLKitServices.h"
#include "pdf/document/DLDoc.h"
#include "pdf/document/DLPage.h"
#include "pdf/document/DPKAction.h"
#include "pdf/document/DPKPageDistiller.h"
#include "pdf/document/PdfKit.h"
#include "pdf/text/CodeConvert.h"
#include "pdf/text/PDFFontResources.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Page 1: two lines and a link over the first word, a grey inline image;
// page 2: "ab" 1,500 times; page 3: two Courier lines at half units, one
// left of the page's edge.
std::string PageTextBook()
{
    // Thirty baselines from 290 down to 29 (290 - 9 * 29), each holding "ab " fifty times, give 30
    // * 50 = 1,500 matches. At size 4 a line is about 278 units wide, so starting at 5 it still
    // ends inside the 300 unit page.
    std::string many;
    for (int line = 0; line < 30; ++line) {
        many += "BT /F1 4 Tf 5 " + std::to_string(290 - 9 * line) + " Td (";
        for (int i = 0; i < 50; ++i)
            many += "ab ";
        many += ") Tj ET ";
    }
    // The positions here fix the numbers in the tests. The image matrix puts its unit square on x
    // 100 to 120 and y 10 to 30. Td moves relative to the previous line start, so page 3's second
    // line begins at 2.5 - 5 = -2.5 and 50 - 30 = 20.
    return "header 1.7\n"
           "obj 1 0 << /Type /Catalog /Pages 2 0 R >>\n"
           "obj 2 0 << /Type /Pages /Kids [3 0 R 5 0 R 7 0 R] /Count 3 /MediaBox [0 0 300 300] /Resources 10 0 R >>\n"
           "obj 10 0 << /Font << /F1 11 0 R /F2 12 0 R >> >>\n"
           "obj 11 0 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>\n"
           "obj 12 0 << /Type /Font /Subtype /Type1 /BaseFont /Courier >>\n"
           "obj 3 0 << /Type /Page /Parent 2 0 R /Contents 4 0 R /Annots [<< /Type /Annot /Subtype /Link"
           " /Rect [10 95 40 110] /A << /S /URI /URI (http://example.com/) >> >>] >>\n"
           "stream 4 0 << >> | raw | BT /F1 10 Tf 10 100 Td (Hello world) Tj 0 -20 Td (second line) Tj ET"
           " q 20 0 0 20 100 10 cm BI /W 2 /H 2 /CS /G /BPC 8 /F /AHx ID 00FF8040> EI Q\n"
           "obj 5 0 << /Type /Page /Parent 2 0 R /Contents 6 0 R >>\n"
           "stream 6 0 << >> | raw | " +
           many +
           "\n"
           "obj 7 0 << /Type /Page /Parent 2 0 R /Contents 8 0 R >>\n"
           "stream 8 0 << >> | raw | BT /F2 10 Tf 2.5 50 Td (ab) Tj -5 -30 Td (cd) Tj ET\n"
           "trailer /Root 1 0 R\nxref table\nstartxref\n";
}

class PageText : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::wstring bundle = lectrapage::ResourceFolder();
        ASSERT_FALSE(bundle.empty());
        // The kit is started before the document is opened, and TearDown ends it after the pages
        // are released.
        ASSERT_EQ(PdfKitInitialize(bundle.c_str(), nullptr, nullptr), kPdfKitOK);
        ReleaseCodeConvert();
        ReleasePDFFontResources();
        std::string error;
        m_file = std::make_unique<pdfgen::MemoryFile>(pdfgen::Build(PageTextBook(), &error));
        ASSERT_TRUE(error.empty()) << error;
        ASSERT_NE(m_document.OpenFileOpWithPassword(m_file.get(), nullptr, 0), 0);
    }
    void TearDown() override
    {
        // One release for each successful GetPage, done before the kit is terminated. A page asked
        // for twice is in the list twice and is released twice.
        for (IDPKPage* page : m_pages)
            m_document.ReleasePage(page, 1);
        PdfKitTerminate();
    }
    IDPKPage* Page(int32_t number)
    {
        // Page numbers start at 1 here: Page(1) is the page with "Hello world".
        IDPKPage* page = m_document.GetPage(number);
        if (page)
            m_pages.push_back(page);
        return page;
    }

    // Declared before m_document, which is given its raw pointer, so that the file is destroyed
    // after the document.
    std::unique_ptr<pdfgen::MemoryFile> m_file;
    CDLDoc m_document;
    std::vector<IDPKPage*> m_pages;
};

std::wstring PageTextOf(IDPKPage* page, int32_t lineBreaks, int32_t kind)
{
    // The length comes from the call, and a refused call gives "<failed>", so a test can tell
    // failure from a page text that is empty.
    const wchar_t* text = nullptr;
    int32_t length = -1;
    if (!page->GetText(&text, &length, lineBreaks, kind))
        return L"<failed>";
    return std::wstring(text, static_cast<size_t>(length));
}

TEST_F(PageText, PageTextAndTextInThePageBox)
{
    IDPKPage* page = Page(1);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(PageTextOf(page, 1, kDPKTextWholePage), L"Hello world\nsecond line");
    EXPECT_EQ(PageTextOf(page, 0, kDPKTextWholePage), L"Hello worldsecond line");
    // The page box text ends each line with a newline, the last one too, although line breaks are
    // switched off in the call.
    EXPECT_EQ(PageTextOf(page, 0, kDPKTextInPageBox), L"Hello world\nsecond line\n");
    // Kind 7 is answered with success and an empty text, not with a failure, which would read
    // "<failed>".
    EXPECT_EQ(PageTextOf(page, 0, 7), L"");
    EXPECT_NE(page->GetDistiller(), nullptr);
}

TEST_F(PageText, SelectionsRoundTheirRectanglesAndBreakBetweenLines)
{
    IDPKPage* page = Page(3);
    ASSERT_NE(page, nullptr);
    const DPKBox* rects = nullptr;
    const wchar_t* text = nullptr;
    int32_t count = 0, length = 0;
    // The whole page as a rectangle: both lines.
    ASSERT_EQ(page->GetSelectedText(-10, 100, 100, -10, 2, 0, &rects, &count, &text, &length), 1);
    EXPECT_EQ(std::wstring(text, static_cast<size_t>(length)), L"ab\ncd");
    ASSERT_EQ(count, 2);
    // 2.5 → 3, 14.5 → 15 and 59.5 → 60, 46.5 → 47; -2.5 → -3.
    EXPECT_EQ(rects[0].left, 3);
    EXPECT_EQ(rects[0].right, 15);
    EXPECT_EQ(rects[0].top, 60);
    EXPECT_EQ(rects[0].bottom, 47);
    EXPECT_EQ(rects[1].left, -3);
    // The second line ends at -2.5 + 12 = 9.5, which rounds to 10.
    EXPECT_EQ(rects[1].right, 10);
    // A drag inside one line; nothing selected far from the text.
    ASSERT_EQ(page->GetSelectedText(4, 52, 10, 52, 1, 0, &rects, &count, &text, &length), 1);
    // The drag starts inside "a" (2.5 to 8.5) and ends inside "b" (8.5 to 14.5). Both glyphs are
    // selected whole although each is only partly crossed.
    EXPECT_EQ(std::wstring(text, static_cast<size_t>(length)), L"ab");
    // The outputs still hold the previous selection here, so the checks below show that an empty
    // selection resets them.
    EXPECT_EQ(page->GetSelectedText(200, 200, 250, 250, 2, 0, &rects, &count, &text, &length), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(text, nullptr);
}

TEST_F(PageText, SearchKeepsAtMostOneThousandAndOneMatches)
{
    IDPKPage* page = Page(2);
    ASSERT_NE(page, nullptr);
    DPKSearchRequest request;
    request.text = L"ab";
    request.contextLength = 4;
    const DPKSearchResult* results = nullptr;
    int32_t count = 0;
    ASSERT_EQ(page->Search(&request, &results, &count), kDPKSearchFound);
    // The page has 1,500 matches; the search stops at 1,001 and still reports success.
    EXPECT_EQ(count, 1001);
    EXPECT_EQ(results[0].rectCount, 1);
    // The result's text can hold context around the match, so the match itself is cut out with
    // start and length.
    EXPECT_EQ(std::wstring(results[0].text).substr(static_cast<size_t>(results[0].start),
                                                    static_cast<size_t>(results[0].length)),
              L"ab");
    request.text = L"zz";
    EXPECT_EQ(page->Search(&request, &results, &count), kDPKSearchNothing);
    EXPECT_EQ(count, 0);
    // An empty search text is a failed request, unlike "zz", which is searched for and not found.
    request.text = L"";
    EXPECT_EQ(page->Search(&request, &results, &count), kDPKSearchFailed);
}

TEST_F(PageText, TheLinkAndTheImageUnderAPoint)
{
    IDPKPage* page = Page(1);
    ASSERT_NE(page, nullptr);
    auto* distiller = static_cast<IDPKPageDistiller*>(page->GetDistiller());
    ASSERT_NE(distiller, nullptr);
    DPKLinkRecord link;
    // The point lies inside the annotation's Rect [10 95 40 110]; rect[2] below is its right edge.
    ASSERT_EQ(distiller->GetLinkAt(20, 100, &link), 1);
    EXPECT_EQ(link.actionType, kDPKActionURI);
    EXPECT_EQ(link.rect[2], 40);
    EXPECT_EQ(distiller->GetLinkAt(200, 200, &link), 0);
    auto uri = std::make_unique<DPK_URITARGET>();
    ASSERT_EQ(distiller->GetLinkDestinationAt(20, 100, 0, uri.get()), 1);
    EXPECT_EQ(std::wstring(uri->uri), L"http://example.com/");

    // The image answers once the page is drawn; two copies are the same.
    EXPECT_EQ(distiller->IsImageAt(110, 20), 0);
    {
        // The lock covers only the content load and is released at the end of this block, before
        // the image queries.
        CSLRenderLock render;
        static_cast<CDLPage*>(page->QueryInterface(kDPKInterfaceObject))->LoadContent(0);
    }
    EXPECT_EQ(distiller->IsImageAt(110, 20), 1);
    EXPECT_EQ(distiller->IsImageAt(50, 200), 0);
    DPKImageCopy first, second;
    ASSERT_EQ(distiller->GetImageAt(110, 20, &first), 1);
    ASSERT_EQ(distiller->GetImageAt(110, 20, &second), 1);
    // The size is that of the image's samples, 2 by 2, not the 20 by 20 units it covers on the
    // page.
    EXPECT_EQ(first.width, 2);
    EXPECT_EQ(first.height, 2);
    EXPECT_FALSE(first.pixels.empty());
    EXPECT_EQ(first.pixels, second.pixels);
}

}  // namespace
