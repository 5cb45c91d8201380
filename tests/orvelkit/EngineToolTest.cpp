// The lectra-engine command: a book's open result, information, contents
// and page images, and the password from the environment or standard input,
// never from its arguments.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>

#include "DRUXLetterBook.h"
#include "DRUXReflowBook.h"
#include "DRUXRightsBook.h"
#include "DocEngineTestSupport.h"
#include "DruxGenSecurity.h"
#include "PDFEngineTestSupport.h"
#include "PdfGen.h"
#include "core/Files.h"
#include "ui/Draw.h"

namespace {

// Runs the command with the arguments (the shell's quoting is the test's
// business), standard input from a file, and answers its exit status and
// output.
int RunEngineTool(const std::string& arguments, const std::string& input, const std::string& folder,
                  std::string* output) {
    const std::string in = folder + "/stdin.txt", out = folder + "/stdout.txt";
    std::ofstream(in, std::ios::binary) << input;
    const std::string command = std::string(LECTRA_ENGINE_COMMAND) + " " + arguments + " < '" + in + "' > '" + out +
                                "' 2> '" + folder + "/stderr.txt'";
    const int status = std::system(command.c_str());
    std::ifstream result(out, std::ios::binary);
    output->assign(std::istreambuf_iterator<char>(result), std::istreambuf_iterator<char>());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(EngineTool, PrintsTheBookAndWritesItsPages) {
    plat::fs::TempFolder folder("lectra-engine-tool-");
    const std::string book = folder.path() + "/book.pdf";
    std::ofstream(book, std::ios::binary) << orvelpdf::PdfTestBook(
        {{"[0 0 300 400]", "", orvelpdf::PdfFill(0, 0, 300, 400, "0 0 1")}, {}, {}}, "/Outlines 1000 0 R",
        {"<< /First 1001 0 R /Count 2 >>", "<< /Title (One) /Dest [3 0 R /Fit] /Next 1002 0 R >>",
         "<< /Title (Three) /Dest [7 0 R /Fit] >>"});
    std::string output;
    ASSERT_EQ(0, RunEngineTool("1 '" + book + "' --view 150x200@2 --pages 2 --contents --info --out '" +
                                   folder.path() + "/pages'",
                               "", folder.path(), &output));
    for (const char* line : {"open result: 1\n", "title: A Test Book\n", "pages: 3\n", "One -> page 1\n",
                             "Three -> page 3\n", "contents: 2 entries", "page 2: page 2, 300 x 400 pixels"})
        EXPECT_NE(std::string::npos, output.find(line)) << line << " in\n" << output;
    auto first = plat::Image::fromFile(folder.path() + "/pages/page0001.png");
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(300, first->pixelWidth());
    EXPECT_EQ(400, first->pixelHeight());
    EXPECT_EQ(0xFF0000FFu, first->pixel(150, 200));
    EXPECT_TRUE(plat::fs::exists(folder.path() + "/pages/page0002.png"));
    EXPECT_FALSE(plat::fs::exists(folder.path() + "/pages/page0003.png"));

    // A range of pages, each written under its page number.
    plat::fs::TempFolder range("lectra-engine-range-");
    ASSERT_EQ(0, RunEngineTool("1 '" + book + "' --view 150x200@1 --pages 2-3 --out '" + range.path() + "'", "",
                               folder.path(), &output));
    EXPECT_NE(std::string::npos, output.find("page 1: page 2, 150 x 200 pixels")) << output;
    EXPECT_NE(std::string::npos, output.find("page 2: page 3, 150 x 200 pixels")) << output;
    EXPECT_FALSE(plat::fs::exists(range.path() + "/page0001.png"));
    EXPECT_TRUE(plat::fs::exists(range.path() + "/page0002.png"));
    EXPECT_TRUE(plat::fs::exists(range.path() + "/page0003.png"));

    // Fit 1 fills the view's width: a wide view makes the tall page taller
    // than the view.
    ASSERT_EQ(0, RunEngineTool("1 '" + book + "' --view 300x200@1 --fit 1 --pages 1", "", folder.path(), &output));
    EXPECT_NE(std::string::npos, output.find("page 1: page 1, 300 x 400 pixels")) << output;

    // Usage errors: a bad view, a fit out of range, a backward range, a range
    // of an EPUB book, a password argument.
    for (const std::string& arguments : {"1 '" + book + "' --view 10x10", "1 '" + book + "' --fit 2",
                                         "1 '" + book + "' --pages 3-2", "3 '" + book + "' --pages 2-3",
                                         "1 '" + book + "' --password user"})
        EXPECT_EQ(2, RunEngineTool(arguments, "", folder.path(), &output)) << arguments;
}

TEST(EngineTool, PrintsAPagesTextTheWordAtAPointADragAndSearchHits) {
    plat::fs::TempFolder folder("lectra-engine-tool-");
    const std::string book = folder.path() + "/text.pdf";
    pdfgen::Builder file;
    file.Raw("%" + std::string(200, '.') + "\n");
    file.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    file.Object(2, "<< /Type /Pages /Kids [3 0 R 5 0 R] /Count 2 /MediaBox [0 0 300 400] /Resources << /Font << /F1"
                   " << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >> >>");
    for (int n = 0; n < 2; ++n) {
        file.Object(3 + 2 * n, "<< /Type /Page /Parent 2 0 R /Contents " + std::to_string(4 + 2 * n) + " 0 R >>");
        file.Stream(4 + 2 * n, "<< >>", "BT /F1 20 Tf 20 300 Td (page " + std::to_string(n + 1) + ", a needle) Tj ET");
    }
    file.Trailer("/Root 1 0 R");
    file.XRefTable();
    file.StartXRef();
    std::ofstream(book, std::ios::binary) << file.Bytes();
    std::string output;
    // The view shows the page at its own size: view y = 400 - page y.
    ASSERT_EQ(0, RunEngineTool("1 '" + book + "' --view 300x400@1 --text --word 40,95 --select 25,95,90,95 --search needle",
                               "", folder.path(), &output))
        << output;
    for (const char* line : {"text: \"page 1, a needle\" [", "word: \"page\" [", "select: \"page 1", "hit 1: page 1 [",
                             "hit 2: page 2 [", "search: 2 hits\n"})
        EXPECT_NE(std::string::npos, output.find(line)) << line << " in\n" << output;
    EXPECT_EQ(2, RunEngineTool("1 '" + book + "' --word 40", "", folder.path(), &output));

    // Pages a PDF writer made: a column, and Chinese set down two columns,
    // read from the right.
    const std::string layout = std::string(LECTRA_TEST_DATA_DIR) + "/pdf/render/text-layout.pdf";
    const struct {
        const char* pages;
        const char* text;
    } written[] = {
        {"1-1", "text: \"The first line of a column,\nthe second line below it,\nand the third one.\" ["},
        {"3-3", "text: \"\u7ad6\u6392\u4e2d\u6587\n\u4ece\u53f3\u5230\u5de6\" ["},
    };
    for (const auto& page : written) {
        ASSERT_EQ(0, RunEngineTool("1 '" + layout + "' --view 300x200@1 --pages " + page.pages + " --text", "",
                                   folder.path(), &output))
            << output;
        EXPECT_NE(std::string::npos, output.find(page.text)) << page.text << " in\n" << output;
    }
}

// A protected book (DRUXRightsBook.h) and a PDF that forbids copying, read
// with the user password, print no hit, text or selection past their
// rights: the DRUX book's pages 2 and 3, which the reader may not see, give
// no hit and no text, and page 4 a hit without its context; the PDF's hits
// have no context and its pages no text.
TEST(EngineTool, PrintsNothingPastTheBooksRights) {
    plat::fs::TempFolder folder("lectra-engine-rights-");
    const std::string book = folder.path() + "/rights.drux";
    {
        orveltest::OrvelDruxKit kit;
        ASSERT_EQ("", orveltest::WriteDRUXRightsBook(book));
    }
    unsetenv("LECTRA_PASSWORD");
    std::string output;
    ASSERT_EQ(0, RunEngineTool("0 '" + book + "' --search zebra", "reader\n", folder.path(), &output)) << output;
    EXPECT_NE(std::string::npos, output.find("hit 1: page 1 [")) << output;
    EXPECT_NE(std::string::npos, output.find("] \"Quokka zebra sentence 1.\"\nhit 2: page 4 [")) << output;
    EXPECT_NE(std::string::npos, output.find("] \"\"\nsearch: 2 hits\n")) << output;
    for (int page = 1; page <= 4; ++page) {
        SCOPED_TRACE(page);
        ASSERT_EQ(0, RunEngineTool("0 '" + book + "' --pages " + std::to_string(page) + "-" + std::to_string(page) +
                                       " --text --select 0,0,768,1024",
                                   "reader\n", folder.path(), &output))
            << output;
        const bool taken = page == 1;
        EXPECT_EQ(taken, output.find("text: \"Quokka zebra sentence 1.\"") != std::string::npos) << output;
        EXPECT_EQ(taken, output.find("select: \"Quokka zebra sentence 1.\"") != std::string::npos) << output;
        if (!taken) {
            EXPECT_EQ(std::string::npos, output.find("sentence " + std::to_string(page))) << output;
        }
    }
    const std::string pdf = std::string(LECTRA_TEST_DATA_DIR) + "/pdf/enc_r3_deny_all.pdf";
    ASSERT_EQ(0, RunEngineTool("1 '" + pdf + "' --search one --text --select 0,0,768,1024", "user\n", folder.path(),
                               &output))
        << output;
    for (const char* line : {"] \"\"\nsearch: 1 hits\n", "text: nothing\n", "select: nothing\n"})
        EXPECT_NE(std::string::npos, output.find(line)) << line << " in\n" << output;
}

TEST(EngineTool, APasswordComesFromTheEnvironmentOrStandardInput) {
    plat::fs::TempFolder folder("lectra-engine-tool-");
    const std::string book = std::string(LECTRA_TEST_DATA_DIR) + "/pdf/enc_r4_aes_128.pdf";
    const std::string arguments = "1 '" + book + "' --view 100x100@1";
    std::string output;
    unsetenv("LECTRA_PASSWORD");
    EXPECT_EQ(0, RunEngineTool(arguments, "user\n", folder.path(), &output));
    EXPECT_NE(std::string::npos, output.find("open result: 1\n")) << output;
    // Standard input that ends before a line gives no password: the book
    // still needs one. An empty line is the empty password, which is wrong.
    EXPECT_EQ(1, RunEngineTool(arguments, "", folder.path(), &output));
    EXPECT_NE(std::string::npos, output.find("open result: 3\n")) << output;
    EXPECT_EQ(1, RunEngineTool(arguments, "\n", folder.path(), &output));
    EXPECT_NE(std::string::npos, output.find("open result: 0\n")) << output;
    setenv("LECTRA_PASSWORD", "owner", 1);
    EXPECT_EQ(0, RunEngineTool(arguments, "", folder.path(), &output));
    EXPECT_NE(std::string::npos, output.find("open result: 1\n")) << output;
    setenv("LECTRA_PASSWORD", "wrong", 1);
    EXPECT_EQ(1, RunEngineTool(arguments, "user\n", folder.path(), &output));
    unsetenv("LECTRA_PASSWORD");
}

// Page 1 of the letter book, drawn whole to fit a 320-point-wide view at
// scale 2, and a part of it; pixel-probed, the part against the whole. A
// protected copy opens with the password from the environment only.
TEST(EngineTool, DrawsADRUXPageAndAPartOfIt) {
    plat::fs::TempFolder folder("lectra-engine-drux-");
    std::string book, locked;
    {
        orveltest::OrvelDruxKit kit;
        book = folder.path() + "/letter.drux";
        locked = folder.path() + "/locked.drux";
        ASSERT_EQ("", druxgen::WriteFile(orveltest::DRUXLetterBook(), orveltest::OrvelWide(book)));
        ASSERT_EQ("", druxgen::WriteFile(orveltest::DRUXLetterBook(), orveltest::OrvelWide(locked)));
        druxgen::Protection protection;
        protection.OwnerPassword = L"owner-secret";
        protection.UserPassword = L"user-secret";
        ASSERT_EQ("", druxgen::ProtectFile(orveltest::OrvelWide(locked), protection, 0));
    }
    std::string output;
    ASSERT_EQ(0, RunEngineTool("0 '" + book + "' --view 320x480@2 --fit 1 --pages 1 --out '" + folder.path() +
                                   "/whole'",
                               "", folder.path(), &output));
    EXPECT_NE(std::string::npos, output.find("open result: 1\n")) << output;
    EXPECT_NE(std::string::npos, output.find("page 1: page 1, 640 x 828 pixels")) << output;
    auto whole = plat::Image::fromFile(folder.path() + "/whole/page0001.png");
    ASSERT_NE(nullptr, whole);
    ASSERT_EQ(640, whole->pixelWidth());
    ASSERT_EQ(828, whole->pixelHeight());
    const double k = 640 / 215.9;  // pixels a millimetre
    auto at = [&](double xmm, double ymm) {
        return whole->pixel(static_cast<int>(xmm * k), static_cast<int>(ymm * k)) & 0xFFFFFFu;
    };
    EXPECT_EQ(0xFFFFFFu, at(2, 2));
    EXPECT_EQ(0xFFFFFFu, at(95, 170));
    EXPECT_EQ(0xFF0000u, at(125, 170));
    EXPECT_EQ(0x2080C0u, at(60, 215));
    int ink = 0;
    for (double y = 28; y < 46; y += 0.25)
        for (double x = 18; x < 60; x += 0.25)
            if (((at(x, y) >> 16) & 0xFF) < 128) ++ink;
    EXPECT_GT(ink, 20);

    ASSERT_EQ(0, RunEngineTool("0 '" + book + "' --view 320x480@2 --fit 1 --pages 1 --part 100,200,150,150 --out '" +
                                   folder.path() + "/part'",
                               "", folder.path(), &output));
    auto part = plat::Image::fromFile(folder.path() + "/part/page0001.png");
    ASSERT_NE(nullptr, part);
    ASSERT_EQ(300, part->pixelWidth());
    ASSERT_EQ(300, part->pixelHeight());
    int off = 0;
    for (int y = 0; y < 300; ++y) {
        for (int x = 0; x < 300; ++x) {
            const uint32_t a = part->pixel(x, y), b = whole->pixel(x + 200, y + 400);
            for (int shift : {0, 8, 16})
                if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 48) {
                    ++off;
                    break;
                }
        }
    }
    EXPECT_LT(off, 900);

    unsetenv("LECTRA_PASSWORD");
    EXPECT_EQ(1, RunEngineTool("0 '" + locked + "' --view 320x480@2", "", folder.path(), &output));
    EXPECT_NE(std::string::npos, output.find("open result: 3\n")) << output;
    EXPECT_EQ(0, RunEngineTool("0 '" + locked + "' --view 320x480@2", "user-secret\n", folder.path(), &output));
    EXPECT_NE(std::string::npos, output.find("open result: 1\n")) << output;
    setenv("LECTRA_PASSWORD", "owner-secret", 1);
    EXPECT_EQ(0, RunEngineTool("0 '" + locked + "' --view 320x480@2 --pages 1", "", folder.path(), &output));
    EXPECT_NE(std::string::npos, output.find("page 1: page 1,")) << output;
    unsetenv("LECTRA_PASSWORD");
    // A part belongs to DRUX pages only, and is a rectangle.
    EXPECT_EQ(2, RunEngineTool("1 '" + book + "' --part 0,0,10,10", "", folder.path(), &output));
    EXPECT_EQ(2, RunEngineTool("0 '" + book + "' --part 0,0,10", "", folder.path(), &output));
    EXPECT_EQ(2, RunEngineTool("0 '" + book + "' --part 0,0,10,0", "", folder.path(), &output));
}

}  // namespace

TEST(EngineTool, ReadsADRUXBookReflowedAtTheReadersSettings) {
    plat::fs::TempFolder folder("lectra-engine-reflow-");
    const std::string book = folder.path() + "/reflow.drux";
    {
        orveltest::OrvelDruxKit kit;
        ASSERT_EQ("", druxgen::WriteFile(orveltest::DRUXReflowBook(), orveltest::OrvelWide(book)));
    }
    std::string output;
    ASSERT_EQ(0, RunEngineTool("0 '" + book + "' --mode reflow --view 375x667@2 --pages 3 --font-scale 1.5 "
                                   "--line-space 1.2 --text-color 000080 --out '" + folder.path() + "/pages'",
                               "", folder.path(), &output));
    EXPECT_NE(std::string::npos, output.find("page 1: page 1, 0,0 - ")) << output;
    EXPECT_NE(std::string::npos, output.find("page 3: page ")) << output;
    EXPECT_NE(std::string::npos, output.find(", 750 x 1334 pixels")) << output;
    auto third = plat::Image::fromFile(folder.path() + "/pages/page0003.png");
    ASSERT_NE(nullptr, third);
    ASSERT_EQ(750, third->pixelWidth());
    ASSERT_EQ(1334, third->pixelHeight());
    // The paint box lies inside the phone's margins of 10 x 15 points; the
    // text in it is navy, the margins white.
    int navy = 0, marks = 0;
    for (int y = 0; y < 1334; y += 2)
        for (int x = 0; x < 750; x += 2) {
            const uint32_t p = third->pixel(x, y);
            const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            const bool inside = x >= 20 && x < 730 && y >= 30 && y < 1304;
            if (inside) {
                navy += b > r + 60 && b > g + 60 && r < 128;
            } else {
                marks += (p & 0xFFFFFFu) != 0xFFFFFFu;
            }
        }
    EXPECT_GT(navy, 500);
    EXPECT_EQ(0, marks);
    // The same third page alone, written to a file of its own name; a page
    // past the book's end writes nothing.
    const std::string alone = folder.path() + "/p3.png";
    ASSERT_EQ(0, RunEngineTool("0 '" + book + "' --mode reflow --page 3 --view 375x667@2 --font-scale 1.5 "
                                   "--line-space 1.2 --text-color 000080 -o '" + alone + "'",
                               "", folder.path(), &output));
    auto single = plat::Image::fromFile(alone);
    ASSERT_NE(nullptr, single);
    ASSERT_EQ(750, single->pixelWidth());
    ASSERT_EQ(1334, single->pixelHeight());
    int differ = 0;
    for (int y = 0; y < 1334; ++y)
        for (int x = 0; x < 750; ++x) differ += single->pixel(x, y) != third->pixel(x, y);
    EXPECT_EQ(0, differ);
    EXPECT_EQ(1, RunEngineTool("0 '" + book + "' --mode reflow --page 500 -o '" + folder.path() + "/none.png'", "",
                               folder.path(), &output));
    EXPECT_FALSE(plat::fs::exists(folder.path() + "/none.png"));

    // Search in either layout: every paragraph's mill, with its place.
    ASSERT_EQ(0, RunEngineTool("0 '" + book + "' --mode reflow --search mill", "", folder.path(), &output));
    EXPECT_NE(std::string::npos, output.find("search: 30 hits\n")) << output;
    EXPECT_NE(std::string::npos, output.find("hit 14: page 2 at 13,")) << output;
    EXPECT_NE(std::string::npos, output.find("\"...s home past the old mill.")) << output;
    ASSERT_EQ(0, RunEngineTool("0 '" + book + "' --mode fixed --search mill", "", folder.path(), &output));
    EXPECT_NE(std::string::npos, output.find("search: 30 hits\n")) << output;
    EXPECT_NE(std::string::npos, output.find("hit 30: page 3 [")) << output;
    // The word at a point of the fixed page: (15, 28.5) of the page, whose
    // 210 x 297 fill 375 x 667 points at 0.445 a point.
    ASSERT_EQ(0, RunEngineTool("0 '" + book + "' --mode fixed --view 375x667@2 --word 33.7,64 --select 33.7,64,60,120",
                               "", folder.path(), &output));
    EXPECT_NE(std::string::npos, output.find("word: \"Paragraph\" [")) << output;
    EXPECT_NE(std::string::npos, output.find("select: \"aragraph 0 tells")) << output;

    // The word at a point of the first reflowed page, the whole page and a
    // drag, each with its rectangles in view points.
    ASSERT_EQ(0, RunEngineTool("0 '" + book + "' --mode reflow --view 375x667@2 --word 80,28 --text --select 60,28,120,55",
                               "", folder.path(), &output));
    // The first line begins after the paragraph's indent, at 56.2 points.
    for (const char* line : {"word: \"Paragraph\" [56.2,15.0 ", "text: \"Paragraph 0 tells of rivers,",
                             "select: \"Paragraph 0 tells of rivers, hills and q\" [56.2,15.0 304.1x26.8] [10.0,41.8 "})
        EXPECT_NE(std::string::npos, output.find(line)) << line << " in\n" << output;
    // In the indent: no word.
    ASSERT_EQ(0, RunEngineTool("0 '" + book + "' --mode reflow --view 375x667@2 --word 30,28", "", folder.path(),
                               &output));
    EXPECT_NE(std::string::npos, output.find("word: nothing\n")) << output;

    // A book without a logical structure has nothing to reflow.
    const std::string letter = folder.path() + "/letter.drux";
    {
        orveltest::OrvelDruxKit kit;
        ASSERT_EQ("", druxgen::WriteFile(orveltest::DRUXLetterBook(), orveltest::OrvelWide(letter)));
    }
    EXPECT_EQ(1, RunEngineTool("0 '" + letter + "' --mode reflow --pages 1", "", folder.path(), &output));
    EXPECT_EQ(2, RunEngineTool("1 '" + letter + "' --mode reflow", "", folder.path(), &output));
}
