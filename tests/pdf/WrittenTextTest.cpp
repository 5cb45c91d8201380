// Page text of text-layout.pdf (tools/pdf-fixtures/cairo_text.cpp), pages a
// real PDF writer made: a column, two columns, Chinese written down two
// columns, a line painted twice a tenth of a character apart, a mirrored run
// and a link. The strings are what pdftotext reads from the same pages,
// where it reads them the same way.
#include "PDFFileTestSupport.h"
#include "PdfGenFile.h"
#include "PdfPageRender.h"

#include "pdf/content/SLKitServices.h"
#include "pdf/document/DLDoc.h"
#include "pdf/document/DLPage.h"
#include "pdf/document/DPKAction.h"
#include "pdf/document/DPKPageDistiller.h"
#include "pdf/document/PdfKit.h"
#include "pdf/text/CodeConvert.h"
#include "pdf/text/PDFFontResources.h"
#include "pdf/text/PDFTextDistiller.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

class WrittenText : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::wstring bundle = lectrapage::ResourceFolder();
        ASSERT_FALSE(bundle.empty());
        ASSERT_EQ(PdfKitInitialize(bundle.c_str(), nullptr, nullptr), kPdfKitOK);
        ReleaseCodeConvert();
        ReleasePDFFontResources();
        m_file = std::make_unique<pdfgen::MemoryFile>(pdffile::LoadFixture("pdf/render/text-layout.pdf"));
        ASSERT_NE(m_document.OpenFileOpWithPassword(m_file.get(), nullptr, 0), 0);
    }
    void TearDown() override
    {
        for (auto& [number, page] : m_pages)
            m_document.ReleasePage(page, 1);
        PdfKitTerminate();
    }
    // Each page is taken once and given back when the test ends.
    IDPKPage* Page(int32_t number)
    {
        IDPKPage*& page = m_pages[number];
        if (!page)
            page = m_document.GetPage(number);
        return page;
    }
    std::wstring Text(int32_t number, int32_t lineBreaks, int32_t kind)
    {
        IDPKPage* page = Page(number);
        const wchar_t* text = nullptr;
        int32_t length = -1;
        if (!page || !page->GetText(&text, &length, lineBreaks, kind))
            return L"<failed>";
        return std::wstring(text, static_cast<size_t>(length));
    }

    std::unique_ptr<pdfgen::MemoryFile> m_file;
    CDLDoc m_document;
    std::map<int32_t, IDPKPage*> m_pages;
};

TEST_F(WrittenText, LinesComeInReadingOrderWithOneBreakBetweenThem)
{
    struct {
        int32_t page;
        const wchar_t* lines;       // the page text with line breaks
        const wchar_t* inPageBox;   // the text inside the page box
    } const pages[] = {
        {1, L"The first line of a column,\nthe second line below it,\nand the third one.",
         L"The first line of a column,\nthe second line below it,\nand the third one.\n"},
        // Page text keeps the order the columns were written in; inside a
        // rectangle the text is read row by row, fragments four spaces apart.
        {2, L"Left column one\nleft column two\nRight column one\nright column two",
         L"Left column one    Right column one\nleft column two    right column two\n"},
        {4, L"Bold by painting twice", L"Bold by painting twice"},
        {6, L"Read more at the link", L"Read more at the link"},
    };
    for (const auto& expected : pages) {
        EXPECT_EQ(Text(expected.page, 1, kDPKTextWholePage), expected.lines) << expected.page;
        EXPECT_EQ(Text(expected.page, 0, kDPKTextInPageBox), expected.inPageBox) << expected.page;
        // Without breaks the lines follow one another directly.
        std::wstring joined = expected.lines;
        std::erase(joined, L'\n');
        EXPECT_EQ(Text(expected.page, 0, kDPKTextWholePage), joined) << expected.page;
    }
}

TEST_F(WrittenText, ASelectionKeepsASpaceBetweenRunsOfOneLineSetApart)
{
    // The page selected whole: the two columns' runs of each row, apart
    // by far more than a space, keep one between them.
    const DPKBox* rects = nullptr;
    const wchar_t* text = nullptr;
    int32_t count = 0, length = 0;
    ASSERT_EQ(Page(2)->GetSelectedText(0, 200, 300, 0, 2, 0, &rects, &count, &text, &length), 1);
    EXPECT_EQ(std::wstring(text, static_cast<size_t>(length)),
              L"Left column one Right column one\nleft column two right column two");
    EXPECT_EQ(count, 4);
    // Fragments of one line that touch join as they stand.
    ASSERT_EQ(Page(6)->GetSelectedText(0, 200, 300, 0, 2, 0, &rects, &count, &text, &length), 1);
    EXPECT_EQ(std::wstring(text, static_cast<size_t>(length)), L"Read more at the link");
    // A run half a line below that lies behind the one before it is not
    // its continuation: a space still parts their words.
    ASSERT_EQ(Page(7)->GetSelectedText(0, 200, 300, 0, 2, 0, &rects, &count, &text, &length), 1);
    EXPECT_EQ(std::wstring(text, static_cast<size_t>(length)), L"Line one Line two");
}

TEST_F(WrittenText, ColumnsOfVerticalChineseReadDownEachColumn)
{
    // The right column was written first; a vertical page has no breaks.
    EXPECT_EQ(Text(3, 1, kDPKTextWholePage), L"\u7ad6\u6392\u4e2d\u6587\u4ece\u53f3\u5230\u5de6");
    auto* distiller = static_cast<CPDFTextDistiller*>(Page(3)->GetDistiller());
    ASSERT_NE(distiller, nullptr);
    ASSERT_EQ(distiller->GetArrivalLines().size(), 2u);
    for (const SLTextLine& line : distiller->GetArrivalLines()) {
        EXPECT_EQ(line.direction, kSLLineUpDown);
        EXPECT_EQ(line.codes.size(), 4u);
    }
    // A selection over the whole page reads the columns from the right,
    // as they are read, whatever order they were written in.
    const DPKBox* rects = nullptr;
    const wchar_t* text = nullptr;
    int32_t count = 0, length = 0;
    ASSERT_EQ(Page(3)->GetSelectedText(0, 200, 300, 0, 2, 0, &rects, &count, &text, &length), 1);
    EXPECT_EQ(std::wstring(text, static_cast<size_t>(length)), L"\u7ad6\u6392\u4e2d\u6587\n\u4ece\u53f3\u5230\u5de6");
    ASSERT_EQ(count, 2);
    EXPECT_GT(rects[0].left, rects[1].right);
}

TEST_F(WrittenText, AMirroredRunRunsRightToLeft)
{
    EXPECT_EQ(Text(5, 1, kDPKTextWholePage), L"mirror");
    auto* distiller = static_cast<CPDFTextDistiller*>(Page(5)->GetDistiller());
    ASSERT_NE(distiller, nullptr);
    ASSERT_EQ(distiller->GetArrivalLines().size(), 1u);
    const SLTextLine& line = distiller->GetArrivalLines().front();
    EXPECT_EQ(line.direction, kSLLineRightToLeft);
    // Each bound is where its character starts (the run starts at 200),
    // further left each time.
    ASSERT_EQ(line.bounds.size(), 6u);
    EXPECT_DOUBLE_EQ(line.bounds[0], 200);
    for (size_t i = 1; i < line.bounds.size(); ++i)
        EXPECT_LT(line.bounds[i], line.bounds[i - 1]) << i;
}

TEST_F(WrittenText, TheLinkOverTheLastWordsAnswersItsAction)
{
    IDPKPage* page = Page(6);
    ASSERT_NE(page, nullptr);
    auto* distiller = static_cast<IDPKPageDistiller*>(page->GetDistiller());
    ASSERT_NE(distiller, nullptr);
    // The page is 200 points high; the line's baseline is 60 from its top.
    DPKLinkRecord link;
    ASSERT_EQ(distiller->GetLinkAt(125, 145, &link), 1);
    EXPECT_EQ(link.actionType, kDPKActionURI);
    EXPECT_EQ(distiller->GetLinkAt(40, 145, &link), 0);
    auto uri = std::make_unique<DPK_URITARGET>();
    ASSERT_EQ(distiller->GetLinkDestinationAt(125, 145, 0, uri.get()), 1);
    EXPECT_EQ(std::wstring(uri->uri), L"https://example.org/lectra");
}

}  // namespace
