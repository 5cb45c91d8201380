// lectra-pdf annots: the corpus's annotated file lists its highlight, ink
// and note; --resave keeps every old byte and the saved file passes qpdf's
// check; a page out of range and a file that is no PDF give one-line errors.
// lectra-pdf annotate: a highlight, a stroke and a note added to the corpus
// file and to a pdfgen book, one annotation deleted, the result listed and
// drawn by the kit, pdftoppm and mutool where the marks were put.
#include "AnnotationTestSupport.h"
#include "PdfPageRender.h"
#include "RunProgram.h"
#include "TestTempDirectory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include "support/WholeFile.h"

namespace fs = std::filesystem;

namespace {

// The command's exit code with its standard output and error.
int RunAnnots(const std::vector<std::string>& args, const fs::path& folder, std::string* out, std::string* err,
              const char* command = "annots")
{
    std::vector<std::string> full = {LECTRA_PDF_COMMAND, command};
    full.insert(full.end(), args.begin(), args.end());
    return annottest::RunCapturing(full, folder.string(), out, err);
}

std::string AnnotsFileBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return testsupport::ReadWholeStream<std::string>(in);
}

TEST(PdfAnnotsCommand, ListsAndResavesTheCorpusFile)
{
    const fs::path source = fs::path(LECTRA_PDF_CORPUS) / "annotated_pdf.pdf";
    if (!fs::exists(source))
        GTEST_SKIP() << "no corpus at " << source;
    const fs::path folder = fs::path(testsupport::MakePrivateTestFolder(L"annots"));
    ASSERT_FALSE(folder.empty());
    const fs::path book = folder / "annotated.pdf";
    fs::copy_file(source, book);
    std::string out, err;
    ASSERT_EQ(RunAnnots({book.string()}, folder, &out, &err), 0) << err;
    EXPECT_NE(out.find("page 1 annotation 0 Text "), std::string::npos) << out;
    EXPECT_NE(out.find("page 1 annotation 1 Highlight "), std::string::npos) << out;
    EXPECT_NE(out.find("page 1 annotation 2 Ink "), std::string::npos) << out;
    EXPECT_NE(out.find("contents \"Highlight comment\""), std::string::npos) << out;

    const std::string before = AnnotsFileBytes(book);
    ASSERT_EQ(RunAnnots({book.string(), "--resave"}, folder, &out, &err), 0) << err;
    EXPECT_NE(out.find("saved 3 annotations"), std::string::npos) << out;
    const std::string after = AnnotsFileBytes(book);
    ASSERT_GT(after.size(), before.size());
    EXPECT_EQ(after.compare(0, before.size(), before), 0);
    if (lectrapdf::RunProgram({"qpdf", "--version"}) == 0)
        EXPECT_EQ(lectrapdf::RunProgram({"qpdf", "--check", book.string()}), 0);
    else
        ADD_FAILURE() << "qpdf is missing: run scripts/install-deps.sh";

    EXPECT_EQ(RunAnnots({book.string(), "--page", "2"}, folder, &out, &err), 1);
    EXPECT_NE(err.find("no page 2"), std::string::npos) << err;
    std::ofstream(folder / "text.pdf") << "no PDF at all";
    EXPECT_EQ(RunAnnots({(folder / "text.pdf").string()}, folder, &out, &err), 1);
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

TEST(PdfAnnotsCommand, ListsTheOwnFieldsOfEachKind)
{
    const fs::path folder = fs::path(testsupport::MakePrivateTestFolder(L"annotkinds"));
    ASSERT_FALSE(folder.empty());
    const fs::path book = folder / "kinds.pdf";
    std::ofstream(book, std::ios::binary) << annottest::AnnotatedFile(
        "[5 0 R 6 0 R 7 0 R 8 0 R 9 0 R 10 0 R 12 0 R]",
        {"<< /Type /Annot /Subtype /Stamp /Rect [0 0 9 9] /Name /TopSecret >>",
         "<< /Type /Annot /Subtype /Watermark /Rect [0 0 9 9] /FixedPrint << /Matrix [1 0 0 1 2 3] /V 0.5 >> >>",
         "<< /Type /Annot /Subtype /Circle /Rect [0 0 9 9] /IC [1] /RD [1 1 1 1] >>",
         "<< /Type /Annot /Subtype /Polygon /Rect [0 0 9 9] /Vertices [0 0 9 0 4 9] /LE [/Slash /Butt] >>",
         "<< /Type /Annot /Subtype /Line /Rect [0 0 9 9] /L [0 0 9 9] /IC [0 0 1] >>",
         "<< /Type /Annot /Subtype /FileAttachment /Rect [0 0 9 9] /Name /Tag /FS << /F (secret.txt) /EF << /F 11 0 R "
         ">> >> >>",
         "<< /Subtype /text#2Fplain /Params << /Size 11 /CheckSum <000102030405060708090A0B0C0D0E0F> >> /Length 11 "
         ">>\nstream\nhidden text\nendstream",
         "<< /Type /Annot /Subtype /Sound /Rect [0 0 9 9] /Sound 13 0 R >>",
         "<< /R 22050 /C 2 /E /Signed /Length 4 >>\nstream\nabcd\nendstream"});
    std::string out, err;
    ASSERT_EQ(RunAnnots({book.string()}, folder, &out, &err), 0) << err;
    for (const char* line : {"annotation 0 Stamp rect [0 0 9 9]", "\n  stamp 12\n", "\n  matrix [1 0 0 1 2 3] h 0 v 0.5\n",
                             "\n  interior [1] effect 0 0 insets [1 1 1 1]\n",
                             "\n  vertices [0 0 9 0 4 9] interior [] effect 0 0 endings Slash Butt\n",
                             "\n  line [0 0 9 9] interior [0 0 1] endings None None\n",
                             "\n  attachment icon 3 file \"secret.txt\" unicode - embedded yes type \"text/plain\" size 11 "
                             "created - modified - checksum 000102030405060708090a0b0c0d0e0f data 11\n",
                             "\n  sound icon 0 rate 22050 channels 2 bits 8 encoding 1\n"})
        EXPECT_NE(out.find(line), std::string::npos) << line << " in " << out;
    // An attachment's data are counted, never shown.
    EXPECT_EQ(out.find("hidden"), std::string::npos) << out;
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

// The pixel of page unit (x, y) at 72 dots per inch (y counts up from the
// page's bottom).
uint32_t AnnotateProbe(const lectrapdf::PageBitmap& page, int32_t x, int32_t y)
{
    return page.RGB(x, page.height - 1 - y);
}

bool AnnotateIsBlue(uint32_t rgb) { return (rgb >> 16 & 0xFF) < 80 && (rgb >> 8 & 0xFF) < 80 && (rgb & 0xFF) > 180; }
bool AnnotateIsRed(uint32_t rgb) { return (rgb >> 16 & 0xFF) > 180 && (rgb >> 8 & 0xFF) < 80 && (rgb & 0xFF) < 80; }

// A thin line may be drawn half (on its rectangle's edge) and smoothed: a
// pixel within two of the point whose blue clearly outweighs its red.
bool AnnotateBlueNear(const lectrapdf::PageBitmap& page, int32_t x, int32_t y)
{
    for (int32_t dy = -2; dy <= 2; ++dy)
        for (int32_t dx = -2; dx <= 2; ++dx) {
            const uint32_t rgb = AnnotateProbe(page, x + dx, y + dy);
            if (int32_t(rgb & 0xFF) - int32_t(rgb >> 16 & 0xFF) > 60)
                return true;
        }
    return false;
}

// Adds a blue highlight over (300, 400)-(400, 430), a blue underline under
// (300, 300)-(400, 330) and strike-out through (420, 300)-(520, 330), a red
// stroke through
// (100, 200), (200, 260), (300, 200) and a note at (450, 600) to page 1 of
// the book, deletes its annotation 0, and checks the list and three
// drawings of the page.
void AnnotateAndCheck(const fs::path& book, const fs::path& folder, const std::vector<std::string>& listedAfter)
{
    const std::string path = book.string();
    std::string out, err;
    const std::string before = AnnotsFileBytes(book);
    ASSERT_EQ(RunAnnots({path, "--page", "1", "highlight", "--rect", "300,400,400,430", "--color", "0,0,1"}, folder,
                        &out, &err, "annotate"),
              0)
        << err;
    EXPECT_NE(out.find("added highlight as annotation"), std::string::npos) << out;
    for (const auto& [op, rect] : {std::pair<const char*, const char*>{"underline", "300,300,400,330"},
                                   {"strikeout", "420,300,520,330"}})
        ASSERT_EQ(RunAnnots({path, "--page", "1", op, "--rect", rect, "--color", "0,0,1"}, folder, &out, &err,
                            "annotate"),
                  0)
            << err;
    ASSERT_EQ(RunAnnots({path, "--page", "1", "ink", "--points", "100,200;200,260;300,200", "--width", "4",
                         "--color", "1,0,0"},
                        folder, &out, &err, "annotate"),
              0)
        << err;
    ASSERT_EQ(RunAnnots({path, "--page", "1", "note", "--at", "450,600", "--text", "A note", "--author", "Tester"},
                        folder, &out, &err, "annotate"),
              0)
        << err;
    ASSERT_EQ(RunAnnots({path, "--page", "1", "delete", "--index", "0"}, folder, &out, &err, "annotate"), 0) << err;
    EXPECT_EQ(RunAnnots({path, "--page", "1", "delete", "--index", "40"}, folder, &out, &err, "annotate"), 1);
    EXPECT_NE(err.find("no annotation 40"), std::string::npos) << err;
    const std::string after = AnnotsFileBytes(book);
    EXPECT_EQ(after.compare(0, before.size(), before), 0) << "the book's bytes are a prefix of the marked book";

    ASSERT_EQ(RunAnnots({path}, folder, &out, &err), 0) << err;
    for (size_t i = 0; i < listedAfter.size(); ++i)
        EXPECT_NE(out.find("page 1 annotation " + std::to_string(i) + " " + listedAfter[i] + " "), std::string::npos)
            << out;
    EXPECT_EQ(out.find("page 1 annotation " + std::to_string(listedAfter.size()) + " "), std::string::npos) << out;
    EXPECT_NE(out.find("contents \"A note\""), std::string::npos) << out;

    ASSERT_TRUE(annottest::HasProgram("qpdf")) << "qpdf is missing: run scripts/install-deps.sh";
    EXPECT_EQ(lectrapdf::RunProgram({"qpdf", "--check", path}), 0);
    // The kit, pdftoppm and mutool each draw the highlight and the stroke.
    struct Drawing {
        const char* who;
        std::vector<std::string> command;
        std::string png;
    };
    const std::string kit = (folder / "kit.png").string(), poppler = (folder / "poppler").string(),
                      mupdf = (folder / "mupdf.png").string();
    std::vector<Drawing> drawings = {
        {"lectra-pdf", {LECTRA_PDF_COMMAND, "render", path, "--page", "1", "--dpi", "72", "-o", kit}, kit}};
    if (annottest::HasProgram("pdftoppm"))
        drawings.push_back(
            {"pdftoppm", {"pdftoppm", "-r", "72", "-f", "1", "-l", "1", "-png", "-singlefile", path, poppler},
             poppler + ".png"});
    if (annottest::HasProgram("mutool"))
        drawings.push_back({"mutool", {"mutool", "draw", "-r", "72", "-o", mupdf, path, "1"}, mupdf});
    for (const Drawing& drawing : drawings) {
        ASSERT_EQ(lectrapdf::RunProgram(drawing.command), 0) << drawing.who;
        lectrapdf::PageBitmap page;
        ASSERT_TRUE(lectrapdf::ReadPng(drawing.png, &page, &err)) << drawing.who << ": " << err;
        EXPECT_TRUE(AnnotateIsBlue(AnnotateProbe(page, 350, 415))) << drawing.who;
        EXPECT_FALSE(AnnotateIsBlue(AnnotateProbe(page, 350, 440))) << drawing.who;
        EXPECT_TRUE(AnnotateIsRed(AnnotateProbe(page, 150, 230))) << drawing.who;
        EXPECT_TRUE(AnnotateIsRed(AnnotateProbe(page, 250, 230))) << drawing.who;
        EXPECT_FALSE(AnnotateIsRed(AnnotateProbe(page, 150, 250))) << drawing.who;
        EXPECT_TRUE(AnnotateBlueNear(page, 350, 301)) << drawing.who;
        EXPECT_FALSE(AnnotateBlueNear(page, 350, 315)) << drawing.who;
        EXPECT_TRUE(AnnotateBlueNear(page, 470, 315)) << drawing.who;
        EXPECT_FALSE(AnnotateBlueNear(page, 470, 326)) << drawing.who;
    }
}

TEST(PdfAnnotateCommand, MarksTheCorpusFileAndAGeneratedBook)
{
    const fs::path folder = fs::path(testsupport::MakePrivateTestFolder(L"annotate"));
    ASSERT_FALSE(folder.empty());
    const fs::path source = fs::path(LECTRA_PDF_CORPUS) / "annotated_pdf.pdf";
    if (fs::exists(source)) {
        // Its annotations are direct dictionaries: the note (0) is the one
        // deleted.
        const fs::path book = folder / "annotated.pdf";
        fs::copy_file(source, book);
        AnnotateAndCheck(book, folder, {"Highlight", "Ink", "Highlight", "Underline", "StrikeOut", "Ink", "Text", "Popup"});
    }
    // A book whose page has no annotations: the highlight added first is
    // the one deleted.
    const fs::path generated = folder / "generated.pdf";
    std::ofstream(generated, std::ios::binary) << annottest::AnnotatedFile("", {});
    std::string out, err;
    // A page of 200 x 200 is too small for the marks: the book gets a larger
    // page first.
    std::string bytes = AnnotsFileBytes(generated);
    const size_t box = bytes.find("/MediaBox [0 0 200 200]");
    ASSERT_NE(box, std::string::npos);
    bytes.replace(box, 23, "/MediaBox [0 0 612 792]");
    std::ofstream(generated, std::ios::binary | std::ios::trunc) << bytes;
    ASSERT_EQ(RunAnnots({generated.string(), "--page", "1", "highlight", "--rect", "10,10,20,20"}, folder, &out, &err,
                        "annotate"),
              0)
        << err;
    AnnotateAndCheck(generated, folder, {"Highlight", "Underline", "StrikeOut", "Ink", "Text", "Popup"});
    EXPECT_EQ(RunAnnots({generated.string(), "--page", "1", "highlight"}, folder, &out, &err, "annotate"), 2);
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

}  // namespace
