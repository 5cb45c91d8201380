// Pages of text (the fixtures of tests/data/pdf/render listed below) drawn
// by the kit with the fonts of its resource bundle and compared with
// pdftoppm's rendering; the document's font list page by page; documents
// drawn while another runs its text pass.
#include "PdfPageRender.h"
#include "PDFFileTestSupport.h"
#include "PdfGen.h"
#include "PdfGenFile.h"
#include "PeerJudge.h"
#include "RunProgram.h"
#include "support/TestTempDirectory.h"

#include "pdf/content/SLDocResourceCache.h"
#include "pdf/content/SLKitServices.h"
#include "pdf/document/DLDoc.h"
#include "pdf/document/DLPage.h"
#include "pdf/document/PdfKit.h"
#include "pdf/text/CodeConvert.h"
#include "pdf/text/PDFFontResources.h"
#include "pdf/text/PDFTextDistiller.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

// The characters of the distiller's lines one after the other.
std::wstring RenderTestDistilledText(const CPDFTextDistiller& distiller)
{
    std::wstring text;
    for (const SLTextLine& line : distiller.GetArrivalLines())
        for (int32_t code : line.codes)
            text.push_back(static_cast<wchar_t>(code));
    return text;
}


namespace fs = std::filesystem;

int GreyLevel(uint32_t rgb) { return static_cast<int>(((rgb >> 16 & 0xFF) + (rgb >> 8 & 0xFF) + (rgb & 0xFF)) / 3); }

class TextRender : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder = fs::path(testsupport::MakePrivateTestFolder(L"textrender")).string();
        ASSERT_FALSE(m_folder.empty());
        std::string error;
        const std::string bytes = pdfgen::Build(pdffile::LoadFixture("pdf/render/text.txt"), &error);
        ASSERT_FALSE(bytes.empty()) << error;
        m_file = m_folder + "/text.pdf";
        std::ofstream(m_file, std::ios::binary) << bytes;
        // The bundle's Resource/Font/ holds the fonts of the standard names.
        const std::wstring bundle = lectrapage::ResourceFolder();
        ASSERT_FALSE(bundle.empty());
        ASSERT_EQ(PdfKitInitialize(bundle.c_str(), nullptr, nullptr), kPdfKitOK);
        // Code tables and CMaps read by earlier tests without the kit came
        // from another folder (or none): they are read again from the kit's.
        ReleaseCodeConvert();
        ReleasePDFFontResources();
    }
    void TearDown() override
    {
        PdfKitTerminate();
        std::error_code ignored;
        fs::remove_all(m_folder, ignored);
    }

    // The share of pixels where one picture has ink and the other paper.
    static double Differing(const lectrapdf::PageBitmap& own, const lectrapdf::PageBitmap& other, int64_t* ink)
    {
        int64_t differ = 0;
        *ink = 0;
        const int32_t width = std::min(own.width, other.width), height = std::min(own.height, other.height);
        for (int32_t y = 0; y < height; ++y) {
            for (int32_t x = 0; x < width; ++x) {
                const int a = GreyLevel(own.RGB(x, y)), b = GreyLevel(other.RGB(x, y));
                *ink += a < 128;
                differ += std::abs(a - b) > 160;
            }
        }
        return width * height > 0 ? double(differ) / (double(width) * height) : 1.0;
    }

    // Two renderings of one page: sizes within a pixel, more than minInk
    // pixels of ink, and ink against paper in fewer than 2 % of the pixels
    // (the faces differ a little from the second renderer's: the text
    // stands in the same places with the same strokes).
    static void ExpectAlike(const lectrapdf::PageBitmap& own, const lectrapdf::PageBitmap& other, int64_t minInk)
    {
        ASSERT_LE(std::abs(own.width - other.width), 1);
        ASSERT_LE(std::abs(own.height - other.height), 1);
        int64_t ink = 0;
        const double share = Differing(own, other, &ink);
        EXPECT_GT(ink, minInk);
        EXPECT_LT(share, 0.02);
    }

    // Writes a fixture of tests/data/pdf/render into the test's folder as
    // a PDF file (a pdfgen description, .txt, built; a PDF file copied) and
    // gives its path; empty, with a failure, when it cannot.
    std::string WriteFixture(const std::string& name)
    {
        const std::string file = m_folder + "/" + name + ".pdf";
        std::string bytes = pdffile::LoadFixture("pdf/render/" + name);
        if (!bytes.empty() && name.ends_with(".txt")) {
            std::string error;
            bytes = pdfgen::Build(bytes, &error);
            if (!error.empty()) {
                ADD_FAILURE() << name << ": " << error;
                return {};
            }
        }
        if (bytes.empty())
            return {};
        std::ofstream(file, std::ios::binary) << bytes;
        return file;
    }

    std::string m_folder;
    std::string m_file;
};

// A fixture of tests/data/pdf/render: a pdfgen description (.txt), written
// at test time, or a file a PDF writer made (.pdf), read as it is.
struct PeerFixture {
    const char* name;
    int32_t pages;
};

const PeerFixture kPeerFixtures[] = {
    // Standard fonts without programs, a turned page, Type 3 glyphs, text
    // clips, slanted, turned and rising text.
    {"text.txt", 4},
    // Chinese text across and down (a predefined and an embedded vertical
    // CMap), every render mode with TJ kerning, a turned page with an image
    // and colours.
    {"fonts.txt", 3},
    // Embedded TrueType and compact subsets with ToUnicode maps beside an
    // image, a bitmap face as a Type 3 font, Chinese text in an embedded
    // composite font with Identity-H codes.
    {"embedded-fonts.pdf", 4},
};

TEST_F(TextRender, PagesMatchASecondRenderer)
{
    if (lectrapdf::RunProgram({"pdftoppm", "-v"}) != 0)
        GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
    for (const PeerFixture& fixture : kPeerFixtures) {
        const std::string name = fixture.name;
        const std::string file = WriteFixture(name);
        ASSERT_FALSE(file.empty()) << name;
        for (int32_t page = 1; page <= fixture.pages; ++page) {
            SCOPED_TRACE(name + " page " + std::to_string(page));
            lectrapdf::PageBitmap own, other;
            std::string error;
            ASSERT_TRUE(lectrapdf::RenderFilePage(file, "", page, 150, lectrapdf::kDefaultFlags, &own, &error))
                << error;
            const std::string prefix = m_folder + "/reference";
            const std::string number = std::to_string(page);
            ASSERT_EQ(lectrapdf::RunProgram({"pdftoppm", "-r", "150", "-f", number, "-l", number, "-singlefile",
                                             "-png", file, prefix}),
                      0);
            ASSERT_TRUE(lectrapdf::ReadPng(prefix + ".png", &other, &error)) << error;
            ExpectAlike(own, other, 2000);
        }
    }
}

// Pages drawn at 72 dpi against the images of tests/data/pdf/render/golden/
// (pdftoppm's, written by tools/pdf-fixtures/make_render_goldens.sh and
// reviewed once by eye): unlike the comparison above, they stay what they
// were when a newer second renderer draws differently.
TEST_F(TextRender, PagesMatchTheirReviewedImages)
{
    const struct {
        const char* fixture;
        int32_t page;
    } pages[] = {{"text.txt", 1}, {"fonts.txt", 1}, {"fonts.txt", 3}, {"embedded-fonts.pdf", 1}};
    std::vector<lectrapdf::PageBitmap> drawn, reviewed;
    for (const auto& entry : pages) {
        const std::string name = entry.fixture;
        const std::string stem = name.substr(0, name.find('.'));
        const std::string label = stem + "-" + std::to_string(entry.page);
        SCOPED_TRACE(label);
        const std::string file = WriteFixture(name);
        ASSERT_FALSE(file.empty());
        lectrapdf::PageBitmap own, golden;
        std::string error;
        ASSERT_TRUE(lectrapdf::RenderFilePage(file, "", entry.page, 72, lectrapdf::kDefaultFlags, &own, &error))
            << error;
        const std::string png = m_folder + "/" + label + ".png";
        std::ofstream(png, std::ios::binary) << pdffile::LoadFixture("pdf/render/golden/" + label + ".png");
        ASSERT_TRUE(lectrapdf::ReadPng(png, &golden, &error)) << error;
        ExpectAlike(own, golden, 500);
        drawn.push_back(std::move(own));
        reviewed.push_back(std::move(golden));
    }
    // The tolerance tells pages apart: no page passes against the image of
    // the next one.
    for (size_t i = 0; i < drawn.size(); ++i) {
        int64_t ink = 0;
        EXPECT_GT(Differing(drawn[i], reviewed[(i + 1) % reviewed.size()], &ink), 0.02) << i;
    }
}

// The share of a picture's marked pixels (darker than the paper) that are
// neither paper nor full ink: the soft edges of smoothed glyphs and paths.
double SoftEdgeShare(const lectrapdf::PageBitmap& picture)
{
    int64_t marked = 0, soft = 0;
    for (int32_t y = 0; y < picture.height; ++y) {
        for (int32_t x = 0; x < picture.width; ++x) {
            const int grey = GreyLevel(picture.RGB(x, y));
            marked += grey < 240;
            soft += grey >= 48 && grey < 208;
        }
    }
    return marked > 0 ? double(soft) / double(marked) : 0;
}

// The reader's drawing of black text is smoothed as the second renderer's
// is: nearly as many of its marked pixels are soft edges, where one-bit
// glyphs have a quarter fewer (only where their masks are placed between
// pixels).
TEST_F(TextRender, DefaultDrawingSmoothsGlyphEdges)
{
    if (lectrapdf::RunProgram({"pdftoppm", "-v"}) != 0)
        GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
    const std::string file = m_folder + "/black.pdf";
    std::string error;
    const std::string bytes = pdfgen::Build(
        "header 1.7\n"
        "obj 1 0 << /Type /Catalog /Pages 2 0 R >>\n"
        "obj 2 0 << /Type /Pages /Kids [3 0 R] /Count 1 >>\n"
        "obj 3 0 << /Type /Page /Parent 2 0 R /MediaBox [0 0 300 120] /Contents 4 0 R "
        "/Resources << /Font << /F1 5 0 R >> >> >>\n"
        "stream 4 0 << >> | raw | BT /F1 20 Tf 10 80 Td (Smooth edges of text) Tj 0 -40 Td (drawn for reading) Tj "
        "ET\\n\n"
        "obj 5 0 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>\n"
        "trailer /Root 1 0 R\nxref table\nstartxref\n",
        &error);
    ASSERT_FALSE(bytes.empty()) << error;
    std::ofstream(file, std::ios::binary) << bytes;
    lectrapdf::PageBitmap own, other;
    ASSERT_TRUE(lectrapdf::RenderFilePage(file, "", 1, 144, lectrapdf::kDefaultFlags, &own, &error)) << error;
    const std::string prefix = m_folder + "/reference";
    ASSERT_EQ(lectrapdf::RunProgram({"pdftoppm", "-r", "144", "-singlefile", "-png", file, prefix}), 0);
    ASSERT_TRUE(lectrapdf::ReadPng(prefix + ".png", &other, &error)) << error;
    const double reference = SoftEdgeShare(other);
    ASSERT_GT(reference, 0.1);
    EXPECT_GT(SoftEdgeShare(own), reference * 0.9) << "pdftoppm's share " << reference;
}

// Turned text drawn as the masks the font engine keeps against the same
// text filled straight from its outlines (render mode 4, which fills the
// outlines and adds them to a clip that nothing else meets): at several
// angles, sizes and places, skewed, mirrored and on a turned page. After
// the peer judge's blur no pixel may differ, so that the masks draw within
// what the comparisons with the references allow.
TEST_F(TextRender, TurnedGlyphMasksDrawAsTheirOutlinesFilled)
{
    struct Turned {
        const char* name;
        double degrees, size, skew, x, y;
        int32_t rotate;  // the page's /Rotate
        bool mirrored;
    };
    const Turned cases[] = {
        {"a quarter turn", 90, 12, 0, 100.3, 10.7, 0, false},
        {"fifteen degrees, small", 15, 7, 0, 10.15, 20.4, 0, false},
        {"thirty degrees", 30, 16, 0, 12.5, 12.25, 0, false},
        {"thirty degrees, large", 30, 60, 0, 20.9, 5.1, 0, false},
        {"upside down", 180, 14, 0, 220.6, 100.35, 0, false},
        {"a hundred and thirty-five degrees", 135, 18, 0, 180.2, 110.8, 0, false},
        {"minus fifty degrees", -50, 11, 0, 30.45, 110.55, 0, false},
        {"slanted", 0, 20, 0.35, 10.33, 60.66, 0, false},
        {"slanted and turned", 20, 13, -0.4, 15.1, 30.9, 0, false},
        {"mirrored", 10, 15, 0, 200.7, 40.2, 0, true},
        {"upright on a page turned by 90", 0, 12, 0, 10.4, 50.6, 90, false},
        {"upright on a page turned by 270", 0, 9, 0, 10.6, 80.3, 270, false},
    };
    std::string objects, kids;
    int32_t object = 10;
    for (const Turned& c : cases) {
        const double turn = c.degrees * M_PI / 180;
        const double a = std::cos(turn), b = std::sin(turn), sign = c.mirrored ? -1 : 1;
        // The text matrix: turned by the angle after a slant along x.
        const double m[4] = {sign * a, sign * b, c.skew * a - b, c.skew * b + a};
        char matrix[160];
        std::snprintf(matrix, sizeof matrix, "%.6f %.6f %.6f %.6f %.3f %.3f Tm", m[0], m[1], m[2], m[3], c.x, c.y);
        const std::string show = "/F1 " + std::to_string(c.size) + " Tf " + matrix + " (Turned glyphs: sleek ee) Tj";
        for (const std::string& content : {"BT " + show + " ET", "q BT 4 Tr " + show + " ET Q"}) {
            objects += "obj " + std::to_string(object) + " 0 << /Type /Page /Parent 2 0 R /Rotate " +
                       std::to_string(c.rotate) + " /Contents " + std::to_string(object + 1) + " 0 R >>\n";
            objects += "stream " + std::to_string(object + 1) + " 0 << >> | raw | " + content + "\n";
            kids += std::to_string(object) + " 0 R ";
            object += 2;
        }
    }
    const std::string description =
        "header 1.7\nobj 1 0 << /Type /Catalog /Pages 2 0 R >>\n"
        "obj 2 0 << /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(2 * std::size(cases)) +
        " /MediaBox [0 0 240 120] /Resources << /Font << /F1 3 0 R >> >> >>\n"
        "obj 3 0 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>\n" + objects +
        "trailer /Root 1 0 R\nxref table\nstartxref\n";
    std::string error;
    const std::string bytes = pdfgen::Build(description, &error);
    ASSERT_TRUE(error.empty()) << error;
    const std::string file = m_folder + "/turned.pdf";
    std::ofstream(file, std::ios::binary) << bytes;
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        lectrapdf::PageBitmap masked, filled;
        ASSERT_TRUE(lectrapdf::RenderFilePage(file, "", int32_t(2 * i + 1), 150, lectrapdf::kDefaultFlags, &masked,
                                              &error))
            << error;
        ASSERT_TRUE(lectrapdf::RenderFilePage(file, "", int32_t(2 * i + 2), 150, lectrapdf::kDefaultFlags, &filled,
                                              &error))
            << error;
        ASSERT_EQ(masked.width, filled.width);
        ASSERT_EQ(masked.height, filled.height);
        int64_t ink = 0, filledInk = 0;
        int largest = 0;
        for (int32_t y = 0; y < masked.height; ++y) {
            for (int32_t x = 0; x < masked.width; ++x) {
                const int a = GreyLevel(masked.RGB(x, y)), b = GreyLevel(filled.RGB(x, y));
                ink += 255 - a;
                filledInk += 255 - b;
                largest = std::max(largest, std::abs(a - b));
            }
        }
        EXPECT_GT(filledInk, 255 * 100) << "the text is drawn";
        // The same ink within a hundredth: neither bolder nor lighter.
        EXPECT_NEAR(double(ink), double(filledInk), filledInk / 100.0);
        EXPECT_EQ(lectrapdf::BlurredDifference(masked, filled), 0) << "largest difference " << largest;
    }
}

// Glyph coverage, open faces and dropped hinting are kept by a document
// from one drawing to the next: pages of large text in embedded programs
// drawn again in one document give the pixels the command gives drawing
// each once in its own process.
TEST_F(TextRender, LargeTextDrawnAgainGivesTheSamePixels)
{
    const char* root = std::getenv("LECTRA_TEST_DATA");
    ASSERT_NE(root, nullptr);
    const char* const files[] = {"cid-truetype-cmaps", "compact-own-encodings", "opentype-programs",
                                 "truetype-failing-instructions", "truetype-symbolic"};
    for (const char* name : files) {
        SCOPED_TRACE(name);
        const std::string file = std::string(root) + "/pdf/peers/" + name + ".pdf";
        const std::string png = m_folder + "/" + name + ".png";
        ASSERT_EQ(lectrapdf::RunProgram({LECTRA_PDF_COMMAND, "render", file, "--page", "1", "--dpi", "150", "-o", png}),
                  0);
        lectrapdf::PageBitmap expected;
        std::string error;
        ASSERT_TRUE(lectrapdf::ReadPng(png, &expected, &error)) << error;
        IDPKDoc* document = nullptr;
        ASSERT_EQ(PdfKitCreateDocument(&document), kPdfKitOK);
        const std::wstring path(file.begin(), file.end());
        ASSERT_TRUE(document->Open(path.c_str(), nullptr, 0));
        for (int drawing = 1; drawing <= 3; ++drawing) {
            lectrapdf::PageBitmap drawn;
            ASSERT_EQ(lectrapdf::RenderDocumentPage(document, 1, 150, lectrapdf::kDefaultFlags, &drawn),
                      lectrapdf::RenderStatus::kRendered);
            ASSERT_EQ(drawn.width, expected.width);
            ASSERT_EQ(drawn.height, expected.height);
            int64_t differing = 0;
            for (int32_t y = 0; y < drawn.height; ++y)
                for (int32_t x = 0; x < drawn.width; ++x)
                    differing += drawn.RGB(x, y) != expected.RGB(x, y);
            EXPECT_EQ(differing, 0) << "drawing " << drawing;
        }
        PdfKitReleaseDocument(&document);
    }
}

TEST_F(TextRender, TheFontListGivesEachFontOnceByPage)
{
    pdfgen::MemoryFile file(pdfgen::Build(pdffile::LoadFixture("pdf/render/text.txt"), nullptr));
    CDLDoc document;
    ASSERT_NE(document.OpenFileOpWithPassword(&file, nullptr, 0), 0);
    auto names = [&](int32_t number) {
        std::vector<SLFontRecord> fonts;
        EXPECT_EQ(document.GetPageFonts(number, &fonts), 1);
        std::vector<std::wstring> list;
        for (const SLFontRecord& font : fonts)
            list.push_back(font.name);
        return list;
    };
    using List = std::vector<std::wstring>;
    // Times-Roman is shown in the system face its alias names.
    EXPECT_EQ(names(1), (List{L"Helvetica", L"Times New Roman", L"Courier-Bold"}));
    EXPECT_EQ(names(2), List{});
    EXPECT_EQ(names(3), List{L"T3Font"});
    EXPECT_EQ(names(4), List{});
    // Complete: page 1 gives the whole list again, later pages nothing.
    EXPECT_EQ(names(1).size(), 4u);
    EXPECT_EQ(names(3), List{});
    std::vector<SLFontRecord> none;
    EXPECT_EQ(document.GetPageFonts(9, &none), 1);
    EXPECT_TRUE(none.empty());
}

TEST_F(TextRender, FontStreamsReadFromTheFileStayAliveWhileRead)
{
    // The parser keeps no stream objects: a font's program, its ToUnicode
    // map and a FontFile3 subtype are read through handles that hold them.
    const std::string description =
        "header 1.7\n"
        "obj 1 0 << /Type /Catalog /Pages 2 0 R >>\n"
        "obj 2 0 << /Type /Pages /Kids [3 0 R] /Count 1 /MediaBox [0 0 100 50] >>\n"
        "obj 3 0 << /Type /Page /Parent 2 0 R /Resources << /Font << /A 5 0 R /B 8 0 R >> >> /Contents 4 0 R >>\n"
        "stream 4 0 << >> | raw | BT /A 10 Tf 5 20 Td (ab) Tj /B 10 Tf (c) Tj ET\n"
        "obj 5 0 << /Type /Font /Subtype /TrueType /BaseFont /Damaged /ToUnicode 7 0 R /FontDescriptor << /Type "
        "/FontDescriptor /FontName /Damaged /Flags 32 /FontFile2 6 0 R >> >>\n"
        "stream 6 0 << >> | raw | true not a font program\n"
        "stream 7 0 << >> | raw | 1 begincodespacerange <00> <FF> endcodespacerange 1 beginbfchar <61> <0042> "
        "endbfchar\n"
        "obj 8 0 << /Type /Font /Subtype /Type1 /BaseFont /Other /FontDescriptor << /Type /FontDescriptor /FontName "
        "/Other /Flags 32 /FontFile3 9 0 R >> >>\n"
        "stream 9 0 << /Subtype /Type1C >> | raw | not a compact font either\n"
        "trailer /Root 1 0 R\nxref table\nstartxref\n";
    std::string error;
    pdfgen::MemoryFile file(pdfgen::Build(description, &error));
    ASSERT_TRUE(error.empty()) << error;
    CDLDoc document;
    ASSERT_NE(document.OpenFileOpWithPassword(&file, nullptr, 0), 0);
    IDPKPage* page = document.GetPage(1);
    ASSERT_NE(page, nullptr);
    CPDFTextDistiller distiller;
    {
        CSLRenderLock render;
        static_cast<CDLPage*>(page->QueryInterface(kDPKInterfaceObject))
            ->RunTextPass(CSLContentStream::kModeText, &distiller, nullptr);
    }
    document.ReleasePage(page, 1);
    // The ToUnicode map was read: "a" stands for "B".
    EXPECT_EQ(RenderTestDistilledText(distiller).substr(0, 1), L"B");
}

TEST_F(TextRender, ConcurrentTextPassAndDrawingOnTwoDocuments)
{
    // One document draws its pages while another runs its text pass, first
    // one after the other, then from two threads at once.
    const auto draw = [this](std::vector<lectrapdf::PageBitmap>* out) {
        IDPKDoc* document = nullptr;
        if (PdfKitCreateDocument(&document) != kPdfKitOK)
            return;
        const std::wstring path(m_file.begin(), m_file.end());
        if (document->Open(path.c_str(), nullptr, 0)) {
            for (int32_t page = 1; page <= 4; ++page) {
                out->emplace_back();
                lectrapdf::RenderDocumentPage(document, page, 40, lectrapdf::kDefaultFlags, &out->back());
            }
        }
        PdfKitReleaseDocument(&document);
    };
    const auto extract = [](std::wstring* text) {
        pdfgen::MemoryFile file(pdfgen::Build(pdffile::LoadFixture("pdf/render/text.txt"), nullptr));
        CDLDoc document;
        if (!document.OpenFileOpWithPassword(&file, nullptr, 0))
            return;
        for (int32_t number = 1; number <= 4; ++number) {
            IDPKPage* page = document.GetPage(number);
            if (!page)
                continue;
            CPDFTextDistiller distiller;
            {
                CSLRenderLock render;
                static_cast<CDLPage*>(page->QueryInterface(kDPKInterfaceObject))
                    ->RunTextPass(CSLContentStream::kModeText, &distiller, nullptr);
            }
            *text += RenderTestDistilledText(distiller);
            document.ReleasePage(page, 1);
        }
    };
    std::vector<lectrapdf::PageBitmap> alone, together;
    std::wstring textAlone, textTogether;
    draw(&alone);
    extract(&textAlone);
    std::thread first(draw, &together);
    std::thread second(extract, &textTogether);
    first.join();
    second.join();
    ASSERT_EQ(alone.size(), 4u);
    ASSERT_EQ(together.size(), 4u);
    for (size_t i = 0; i < alone.size(); ++i) {
        EXPECT_FALSE(alone[i].pixels.empty());
        EXPECT_EQ(alone[i].pixels, together[i].pixels) << "page " << i + 1;
    }
    EXPECT_NE(textAlone.find(L"Hello, PDF text"), std::wstring::npos);
    EXPECT_EQ(textAlone, textTogether);
}

}  // namespace
