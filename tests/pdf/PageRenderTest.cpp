// Page rendering through the kit's render call and lectra-pdf: pages of
// filled, stroked and clipped paths (tests/data/pdf/render/paths.txt) are
// checked at known device positions and against pdftoppm's rendering of
// the same file; replayed saves and restores, a second drawing of a page
// and a 1 x 1 request; the command's answers.
#include "PdfPageRender.h"
#include "RenderFixture.h"
#include "RunProgram.h"
#include "support/TestTempDirectory.h"

#include "pdf/document/DPKDoc.h"
#include "pdf/document/DPKPage.h"
#include "pdf/document/PdfKit.h"
#include "render/DKBitmapBuffer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Pages are drawn at 150 / 72 = 2.083 pixels per point unless a test names its own resolution, so
// 200 points become 416.7 pixels.
constexpr double kDpi = 150;

using lectrapdf::RunProgram;

// Asks for the version only; an exit code of 0 means the program can be run.
bool HasPdftoppm() { return RunProgram({"pdftoppm", "-v"}) == 0; }

// The plain mean of the three channels, so a saturated colour is not dark: 0xFF0000 gives 85,
// which the probes would take for neither ink (below 64) nor paper (above 192).
int Grey(uint32_t rgb) { return static_cast<int>(((rgb >> 16 & 0xFF) + (rgb >> 8 & 0xFF) + (rgb & 0xFF)) / 3); }

// Gives each test its own folder holding paths.pdf, and a kit initialised in this process. The
// tests of the command start it as a separate process that shares nothing with them but that
// folder and the environment.
class PageRender : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder = fs::path(testsupport::MakePrivateTestFolder(L"pagerender")).string();
        ASSERT_FALSE(m_folder.empty());
        const std::string bytes = renderfixture::PathsPdf();
        ASSERT_FALSE(bytes.empty());
        m_file = m_folder + "/paths.pdf";
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before a test or another program opens it.
        std::ofstream(m_file, std::ios::binary) << bytes;
        ASSERT_EQ(PdfKitInitialize(nullptr, nullptr, nullptr), kPdfKitOK);
    }
    void TearDown() override
    {
        PdfKitTerminate();
        std::error_code ignored;
        // The overload taking an error code does not throw, so a folder that cannot be removed
        // does not fail the test.
        fs::remove_all(m_folder, ignored);
    }

    lectrapdf::PageBitmap Render(int32_t page)
    {
        lectrapdf::PageBitmap bitmap;
        std::string error;
        // EXPECT and not ASSERT, because ASSERT returns without a value and so compiles only in
        // void functions. After a failure the caller goes on with whatever the bitmap holds.
        EXPECT_TRUE(lectrapdf::RenderFilePage(m_file, "", page, kDpi, lectrapdf::kDefaultFlags, &bitmap, &error))
            << error;
        return bitmap;
    }

    // The same page as pdftoppm draws it at dpi.
    bool Reference(int32_t page, int32_t dpi, lectrapdf::PageBitmap* bitmap)
    {
        // With -singlefile pdftoppm adds just ".png" to the prefix and no page number, which is
        // the name read back below. The page number in the prefix keeps the references of
        // different pages apart.
        const std::string prefix = m_folder + "/reference" + std::to_string(page);
        const std::string number = std::to_string(page);
        if (RunProgram({"pdftoppm", "-r", std::to_string(dpi), "-f", number, "-l", number, "-singlefile", "-png",
                        m_file, prefix}) != 0)
            return false;
        std::string error;
        // A failed run of pdftoppm only answers false, while an image that cannot be read also
        // records its reason here.
        const bool read = lectrapdf::ReadPng(prefix + ".png", bitmap, &error);
        EXPECT_TRUE(read) << error;
        return read;
    }

    std::string m_folder;
    std::string m_file;
};

// A device position in points from the top-left corner of the page as
// shown, and whether it is ink or paper there.
struct Probe {
    // Counted from 1. Probes of one page must stand together in the table, because the test keeps
    // only the page it rendered last.
    int32_t page;
    double x;
    double y;
    bool ink;
    const char* what;
};

TEST_F(PageRender, PathsLandAtTheirDevicePositions)
{
    // Page 6 is absent: its units are 2/72 inch, and PageSizesFollowRotationAndUserUnit probes it
    // with a scale of its own.
    const Probe probes[] = {
        {1, 35, 75, true, "non-zero fill"},
        {1, 5, 95, false, "outside every path"},
        {1, 115, 30, true, "inside both nested clips"},
        {1, 145, 30, false, "clipped by the inner clip"},
        {1, 120, 5, false, "clipped by the outer clip"},
        {1, 180, 80, true, "fill after the clips were restored"},
        {1, 72, 75, true, "even-odd ring"},
        {1, 80, 75, false, "even-odd hole"},
        {1, 15, 35, true, "even-odd clip ring"},
        {1, 35, 23, false, "even-odd clip hole"},
        {2, 30, 135, true, "butt-capped line"},
        {2, 30, 145, false, "beyond a butt cap"},
        {2, 70, 148, true, "inside a round cap"},
        {2, 62, 148, false, "outside a round cap's corner"},
        {2, 102, 148, true, "corner of a square cap"},
        {2, 140, 135, true, "first dash"},
        {2, 140, 127.5, false, "gap between dashes"},
        {2, 140, 120, true, "second dash"},
        {2, 35, 24, true, "miter join tip"},
        {2, 95, 24, false, "above a bevel join"},
        {2, 155, 24, false, "miter cut by the miter limit"},
        {3, 20, 30, true, "turned 90: first box"},
        {3, 75, 170, true, "turned 90: second box"},
        {3, 80, 30, false, "turned 90: paper"},
        {4, 170, 20, true, "turned 180: first box"},
        {4, 30, 75, true, "turned 180: second box"},
        {4, 30, 20, false, "turned 180: paper"},
        {5, 80, 170, true, "turned 270: first box"},
        {5, 25, 30, true, "turned 270: second box"},
        {5, 25, 170, false, "turned 270: paper"},
        {7, 15, 85, true, "clip saved in one stream"},
        {7, 60, 40, false, "clipped until the next stream restores"},
        {7, 125, 25, true, "fill after the restore in the next stream"},
        {8, 125, 75, true, "fill after too many restores"},
        {8, 15, 85, false, "a clip with no fill"},
        {9, 15, 85, true, "inside a clip never restored"},
        {9, 60, 40, false, "outside a clip never restored"},
    };
    // No probe names page 0, so the first one always causes a rendering.
    int32_t rendered = 0;
    lectrapdf::PageBitmap bitmap;
    for (const Probe& probe : probes) {
        // Rendering only when the page changes makes eight renderings serve the whole table.
        if (probe.page != rendered) {
            bitmap = Render(probe.page);
            rendered = probe.page;
        }
        const double scale = kDpi / 72;
        // The casts cut off the fraction: the probe at (35, 75) is scaled to (72.9, 156.25) and
        // reads pixel (72, 156), counted from the top-left corner.
        const uint32_t rgb = bitmap.RGB(static_cast<int32_t>(probe.x * scale), static_cast<int32_t>(probe.y * scale));
        // The band from 64 to 192 fails both ways, so a probe has to sit well inside its shape or
        // its gap; a half-covered edge pixel would satisfy neither check.
        if (probe.ink)
            EXPECT_LT(Grey(rgb), 64) << "page " << probe.page << ": " << probe.what;
        else
            EXPECT_GT(Grey(rgb), 192) << "page " << probe.page << ": " << probe.what;
    }
}

TEST_F(PageRender, PageSizesFollowRotationAndUserUnit)
{
    // 200 x 100 units at 150 dpi is 416.7 x 208.3 pixels; a quarter turn
    // exchanges the sides; 100 x 50 units of 2/72 inch are as large.
    const struct {
        int32_t page;
        int32_t width;
        int32_t height;
    } sizes[] = {{1, 417, 208}, {2, 417, 333}, {3, 208, 417}, {4, 417, 208}, {5, 208, 417}, {6, 417, 208}};
    // Sides go to the nearest whole pixel: 416.7 becomes 417 and 208.3 becomes 208. Pages 3 and 5
    // have the sides of page 1 exchanged by their quarter turns.
    for (const auto& size : sizes) {
        const lectrapdf::PageBitmap bitmap = Render(size.page);
        EXPECT_EQ(bitmap.width, size.width) << "page " << size.page;
        EXPECT_EQ(bitmap.height, size.height) << "page " << size.page;
    }
    // The box of the user-unit page, 10 to 30 by 10 to 20 units.
    const lectrapdf::PageBitmap unit = Render(6);
    // Pixels per user unit, 2 * 150 / 72 = 4.17. The page is 50 units high and its box is measured
    // from the bottom, so from the top the box spans 30 to 40 units and (20, 35) lies inside it,
    // at pixel (83, 145).
    const double scale = 2 * kDpi / 72;
    EXPECT_LT(Grey(unit.RGB(static_cast<int32_t>(20 * scale), static_cast<int32_t>(35 * scale))), 64);
    // The two paper probes lie to the right of the box and above it. With the user unit ignored or
    // the page upside down, one of the three checks would fail.
    EXPECT_GT(Grey(unit.RGB(static_cast<int32_t>(50 * scale), static_cast<int32_t>(35 * scale))), 192);
    EXPECT_GT(Grey(unit.RGB(static_cast<int32_t>(20 * scale), static_cast<int32_t>(25 * scale))), 192);
}

TEST_F(PageRender, PagesMatchASecondRenderer)
{
    if (!HasPdftoppm())
        GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
    for (int32_t page = 1; page <= 9; ++page) {
        // pdftoppm stops drawing a page at a restore too many; the probes
        // check page 8.
        if (page == 8)
            continue;
        const lectrapdf::PageBitmap own = Render(page);
        lectrapdf::PageBitmap other;
        // pdftoppm leaves out the user unit: page 6's units of 2/72 inch
        // take twice its resolution.
        ASSERT_TRUE(Reference(page, page == 6 ? 300 : 150, &other)) << "page " << page;
        // The renderers may round a broken side differently, 208.3 to 208 or to 209, so one pixel
        // of difference is allowed.
        ASSERT_LE(std::abs(own.width - other.width), 1) << "page " << page;
        ASSERT_LE(std::abs(own.height - other.height), 1) << "page " << page;
        // Edges may be shaded differently; a pixel that is ink in one and
        // paper in the other is a real difference.
        int64_t differ = 0, ink = 0;
        // Only the area both images have is compared; a surplus row or column of either is left
        // out.
        const int32_t width = std::min(own.width, other.width), height = std::min(own.height, other.height);
        for (int32_t y = 0; y < height; ++y) {
            for (int32_t x = 0; x < width; ++x) {
                const int a = Grey(own.RGB(x, y)), b = Grey(other.RGB(x, y));
                // Counts the dark pixels of the reference, so that two blank images cannot pass as
                // a match.
                ink += b < 128;
                // Black against a half-shaded 128 is not counted, black against white is.
                differ += std::abs(a - b) > 160;
            }
        }
        EXPECT_GT(ink, 0) << "page " << page;
        // At most one pixel in 200 may differ: for 417 x 208 that is 86736 / 200 = 433. The
        // int64_t factor makes the multiplication 64 bits wide.
        EXPECT_LE(differ, int64_t{width} * height / 200) << "page " << page << ": " << differ << " pixels differ";
    }
}

TEST_F(PageRender, ADocumentDrawsAPageTwiceTheSame)
{
    IDPKDoc* document = nullptr;
    ASSERT_EQ(PdfKitCreateDocument(&document), kPdfKitOK);
    // Widens the path byte by byte, which is right only while it is plain ASCII.
    const std::wstring path(m_file.begin(), m_file.end());
    ASSERT_TRUE(document->Open(path.c_str(), nullptr, 0));
    document->SetPageCacheLimit(3);
    // Page 9 leaves its saves open and 8 restores too often; drawn again
    // from the kept content, each gives the same pixels.
    for (int32_t page : {1, 7, 8, 9}) {
        // New bitmaps for every page, so nothing of an earlier drawing can make the comparison
        // succeed.
        lectrapdf::PageBitmap first, second;
        ASSERT_EQ(lectrapdf::RenderDocumentPage(document, page, 72, lectrapdf::kDefaultFlags, &first),
                  lectrapdf::RenderStatus::kRendered);
        ASSERT_EQ(lectrapdf::RenderDocumentPage(document, page, 72, lectrapdf::kDefaultFlags, &second),
                  lectrapdf::RenderStatus::kRendered);
        // Compares every byte without tolerance, since both drawings come from the same renderer.
        EXPECT_EQ(first.pixels, second.pixels) << "page " << page;
    }
    PdfKitReleaseDocument(&document);
}

TEST_F(PageRender, RequestsThatDrawNothing)
{
    IDPKDoc* document = nullptr;
    ASSERT_EQ(PdfKitCreateDocument(&document), kPdfKitOK);
    const std::wstring path(m_file.begin(), m_file.end());
    ASSERT_TRUE(document->Open(path.c_str(), nullptr, 0));
    // The filler is neither white nor black, so even a request that only painted the paper would
    // be noticed.
    std::vector<uint8_t> pixels(20 * 20 * 4, 0x7F);
    __DK_BITMAPBUFFER_DEV device;
    device.lWidth = device.lHeight = 20;
    device.nKind = kDKPixelKindRGB32;
    // 20 pixels of 4 bytes. Stride, height and the 1600 bytes of the buffer have to agree, because
    // the renderer writes through the raw pointer below.
    device.lStride = 80;
    device.nDPI = 72;
    device.pbyBuffer = pixels.data();
    DPKRenderRequest request;
    request.pageNumber = 1;
    request.deviceKind = kDKPixelKindRGB32;
    request.device = &device;
    request.flags = lectrapdf::kDefaultFlags;
    const struct {
        // Left, top, right and bottom with y pointing up: {0, 100, 200, 0} is the whole of page 1.
        DPKBox area;
        int32_t page;
        int32_t deviceKind;
        const char* what;
    } cases[] = {
        {DPKBox{0, 1, 1, 0}, 1, 1, "an area of 1 x 1 unit"},
        {DPKBox{0, 100, 200, 0}, 10, 1, "a page past the last"},
        {DPKBox{0, 100, 200, 0}, 0, 1, "page 0"},
        {DPKBox{0, 100, 200, 0}, 1, 2, "a device kind the output system refuses"},
    };
    for (const auto& c : cases) {
        request.area = c.area;
        request.pageNumber = c.page;
        request.deviceKind = c.deviceKind;
        // A request that draws nothing is still answered with kDPKRenderDone, so only the
        // untouched buffer shows that it was turned down.
        EXPECT_EQ(document->RenderPage(&request, nullptr), kDPKRenderDone) << c.what;
        EXPECT_EQ(pixels, std::vector<uint8_t>(pixels.size(), 0x7F)) << c.what;
    }
    // The same page over the whole area does draw.
    request.area = DPKBox{0, 100, 200, 0};
    // The loop leaves the values of its last case in the request, so page and device kind are set
    // again. This drawing proves that the buffer and the request work, without which the unchanged
    // pixels above would mean little.
    request.pageNumber = 1;
    request.deviceKind = kDKPixelKindRGB32;
    document->RenderPage(&request, nullptr);
    EXPECT_NE(pixels, std::vector<uint8_t>(pixels.size(), 0x7F));
    PdfKitReleaseDocument(&document);
}

TEST_F(PageRender, ConcurrentDocumentsGiveTheSamePixels)
{
    // Two documents over the same file, each drawing its own pages in turn
    // (their content kept by the page caches and drawn again), first one
    // after the other, then from two threads at once.
    const std::vector<int32_t> pages[2] = {{1, 2, 7, 1, 9}, {3, 9, 4, 3, 6}};
    // Uses no assertions: a document that cannot be created or opened leaves the list short, and
    // the size checks at the end report it. Each call has a document and an output list of its own
    // and only reads m_file.
    const auto run = [this](const std::vector<int32_t>& list, std::vector<lectrapdf::PageBitmap>* out) {
        IDPKDoc* document = nullptr;
        if (PdfKitCreateDocument(&document) != kPdfKitOK)
            return;
        const std::wstring path(m_file.begin(), m_file.end());
        if (document->Open(path.c_str(), nullptr, 0)) {
            document->SetPageCacheLimit(3);
            for (int32_t page : list) {
                // The entry is added before the drawing, whose status is not looked at, so entry i
                // always belongs to page i of the list.
                out->emplace_back();
                lectrapdf::RenderDocumentPage(document, page, 40, lectrapdf::kDefaultFlags, &out->back());
            }
        }
        PdfKitReleaseDocument(&document);
    };
    std::vector<lectrapdf::PageBitmap> alone[2], together[2];
    // The runs one after the other finish before a thread starts and serve as the reference. Page
    // 9 is in both lists, so both documents draw it.
    run(pages[0], &alone[0]);
    run(pages[1], &alone[1]);
    // std::thread copies its arguments; std::cref passes the page list by reference instead, which
    // is valid because the list outlives both joins. The threads write to different vectors and so
    // need no lock.
    std::thread first(run, std::cref(pages[0]), &together[0]);
    std::thread second(run, std::cref(pages[1]), &together[1]);
    // Both threads must be joined before their results are read, and a std::thread destroyed while
    // joinable ends the program.
    first.join();
    second.join();
    for (int d = 0; d < 2; ++d) {
        ASSERT_EQ(alone[d].size(), pages[d].size());
        ASSERT_EQ(together[d].size(), pages[d].size());
        for (size_t i = 0; i < pages[d].size(); ++i) {
            // Two drawings that both failed would compare equal, so empty pixels are ruled out
            // first.
            EXPECT_FALSE(alone[d][i].pixels.empty());
            EXPECT_EQ(alone[d][i].pixels, together[d][i].pixels) << "document " << d << " page " << pages[d][i];
        }
    }
}

TEST_F(PageRender, TheCommandWritesAPngOrSaysWhy)
{
    const std::string command = LECTRA_PDF_COMMAND;
    const std::string out = m_folder + "/page.png";
    // No --dpi is given; the 417 x 208 pixels expected below show that the command defaults to
    // 150.
    EXPECT_EQ(RunProgram({command, "render", m_file, "--page", "6", "-o", out}), 0);
    lectrapdf::PageBitmap bitmap;
    std::string error;
    ASSERT_TRUE(lectrapdf::ReadPng(out, &bitmap, &error)) << error;
    EXPECT_EQ(bitmap.width, 417);
    EXPECT_EQ(bitmap.height, 208);
    // Writes over the first PNG. At 72 dpi a point is one pixel, so the new size also shows that
    // the file was replaced.
    EXPECT_EQ(RunProgram({command, "render", m_file, "--page", "1", "--dpi", "72", "--flags", "0", "-o", out}), 0);
    ASSERT_TRUE(lectrapdf::ReadPng(out, &bitmap, &error)) << error;
    EXPECT_EQ(bitmap.width, 200);
    EXPECT_EQ(bitmap.height, 100);

    const struct {
        std::vector<std::string> args;
        // 2 stands for arguments the command does not accept, such as a missing option or "1,5" as
        // a number; 1 for a well-formed request that cannot be carried out, such as page 10 of
        // nine, 0 dpi or a missing file.
        int code;
    } failures[] = {
        {{command}, 2},
        {{command, "render", m_file, "-o", out}, 2},
        {{command, "render", m_file, "--page", "1"}, 2},
        {{command, "render", m_file, "--page", "x", "-o", out}, 2},
        {{command, "render", m_file, "--page", "1", "--dpi", "1,5", "-o", out}, 2},
        {{command, "render", m_file, "--page", "10", "-o", out}, 1},
        {{command, "render", m_file, "--page", "1", "--dpi", "0", "-o", out}, 1},
        {{command, "render", m_folder + "/missing.pdf", "--page", "1", "-o", out}, 1},
        {{command, "render", m_file, "--page", "1", "-o", m_folder + "/no/such/folder.png"}, 1},
        {{"env", "LECTRA_PDF_RESOURCES=" + m_folder + "/no-resources", command, "render", m_file, "--page", "1", "-o",
          out},
         1},
    };
    for (const auto& failure : failures) {
        std::string line;
        for (const std::string& arg : failure.args)
            line += arg + " ";
        EXPECT_EQ(RunProgram(failure.args), failure.code) << line;
    }
}

// The uncompressed output holds the same pixels as the PNG file, chosen by
// the file's ending or by --format whatever the ending.
TEST_F(PageRender, TheCommandWritesTheSamePixelsAsAPpmFile)
{
    const std::string command = LECTRA_PDF_COMMAND;
    const std::string png = m_folder + "/page.png";
    ASSERT_EQ(RunProgram({command, "render", m_file, "--page", "6", "-o", png}), 0);
    lectrapdf::PageBitmap expected;
    std::string error;
    ASSERT_TRUE(lectrapdf::ReadPng(png, &expected, &error)) << error;
    // For page 6 the header is "P6\n417 208\n255\n", 15 bytes, followed by 417 * 208 * 3 = 260208
    // bytes of pixels.
    const std::string header = "P6\n" + std::to_string(expected.width) + " " + std::to_string(expected.height) + "\n255\n";
    std::string pixels;
    for (int32_t y = 0; y < expected.height; ++y)
        for (int32_t x = 0; x < expected.width; ++x) {
            const uint32_t rgb = expected.RGB(x, y);
            // Red, green, blue from the top row down; each cast keeps the low eight bits, so
            // 0xFF8000 becomes FF 80 00.
            pixels += {char(rgb >> 16), char(rgb >> 8), char(rgb)};
        }
    const struct {
        std::string out;
        std::vector<std::string> format;
    } cases[] = {
        {m_folder + "/page.ppm", {}},
        {m_folder + "/page.out", {"--format", "ppm"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {command, "render", m_file, "--page", "6", "-o", c.out};
        args.insert(args.end(), c.format.begin(), c.format.end());
        ASSERT_EQ(RunProgram(args), 0) << c.out;
        std::ifstream in(c.out, std::ios::binary);
        // The extra parentheses around the first argument keep this from being parsed as the
        // declaration of a function.
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Has to be an ASSERT: compare() below throws when its start lies beyond the end of the
        // string, as it would for a file shorter than the header.
        ASSERT_EQ(bytes.substr(0, header.size()), header) << c.out;
        // Comparing up to npos also catches surplus bytes at the end. EXPECT_TRUE keeps a failure
        // from printing the whole image.
        EXPECT_TRUE(bytes.compare(header.size(), std::string::npos, pixels) == 0) << c.out;
    }
    // --format png keeps the PNG writer for a ".ppm" name; other formats are refused.
    const std::string named = m_folder + "/named.ppm";
    ASSERT_EQ(RunProgram({command, "render", m_file, "--page", "6", "--format", "png", "-o", named}), 0);
    lectrapdf::PageBitmap read;
    EXPECT_TRUE(lectrapdf::ReadPng(named, &read, &error)) << error;
    // An unknown format counts as a wrong argument (2), a folder that does not exist as a failed
    // rendering (1).
    EXPECT_EQ(RunProgram({command, "render", m_file, "--page", "6", "--format", "gif", "-o", named}), 2);
    EXPECT_EQ(RunProgram({command, "render", m_file, "--page", "6", "-o", m_folder + "/no/such/folder.ppm"}), 1);
}

// An encrypted file's password reaches the command through its
// environment, where other users of the machine do not see it.
TEST_F(PageRender, TheCommandTakesAPasswordFromItsEnvironment)
{
    const char* root = std::getenv("LECTRA_TEST_DATA");
    const std::string file = std::string(root ? root : "tests/data") + "/pdf/enc_r3_rc4_128.pdf";
    const std::string out = m_folder + "/locked.png";
    const std::vector<std::string> render = {LECTRA_PDF_COMMAND, "render", file, "--page", "1", "-o", out};
    // Holds only if LECTRA_PDF_PASSWORD is not already set where the tests run, since the command
    // inherits their environment.
    EXPECT_EQ(RunProgram(render), 1);
    ASSERT_EQ(setenv("LECTRA_PDF_PASSWORD", "user", 1), 0);
    const int code = RunProgram(render);
    // Removed before the result is checked, so that commands started by later tests do not inherit
    // the password.
    unsetenv("LECTRA_PDF_PASSWORD");
    EXPECT_EQ(code, 0);
    lectrapdf::PageBitmap bitmap;
    std::string error;
    EXPECT_TRUE(lectrapdf::ReadPng(out, &bitmap, &error)) << error;
}

TEST_F(PageRender, PngFilesKeepEveryChannelOfEveryPixel)
{
    // Rows of distinct blue, green and red values, of an odd width.
    lectrapdf::PageBitmap written;
    written.width = 37;
    written.height = 5;
    written.pixels.resize(size_t(written.width) * size_t(written.height) * 4);
    // The bytes of a pixel are blue, green, red and an unused 0. Neighbouring channels differ by 7
    // (0, 7, 14, then 29, 36, 43), so exchanged channels or a shifted row would show; the cast
    // wraps larger values at 256.
    for (size_t i = 0; i < written.pixels.size(); ++i)
        written.pixels[i] = i % 4 == 3 ? 0x00 : static_cast<uint8_t>(i * 7 + i / 4);
    const std::string out = m_folder + "/channels.png";
    std::string error;
    ASSERT_TRUE(lectrapdf::WritePng(written, out, &error)) << error;
    lectrapdf::PageBitmap read;
    ASSERT_TRUE(lectrapdf::ReadPng(out, &read, &error)) << error;
    ASSERT_EQ(read.width, written.width);
    ASSERT_EQ(read.height, written.height);
    for (int32_t y = 0; y < written.height; ++y)
        for (int32_t x = 0; x < written.width; ++x)
            ASSERT_EQ(read.RGB(x, y), written.RGB(x, y)) << x << "," << y;

    // A file that cannot be made is refused with a reason and leaves nothing.
    const std::string missing = m_folder + "/no/such/folder.png";
    error.clear();
    EXPECT_FALSE(lectrapdf::WritePng(written, missing, &error));
    EXPECT_NE(error.find("cannot write the PNG file"), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(missing));
    // Leaves 739 bytes where 37 * 5 * 4 = 740 are needed. The exact comparison below also shows
    // that the message replaces the one of the call before.
    written.pixels.pop_back();
    EXPECT_FALSE(lectrapdf::WritePng(written, out, &error));
    EXPECT_EQ(error, "no pixels to write");
}

}  // namespace

// Stands outside the fixture: the file is built in memory and the document object is used
// directly, without the kit's initialisation.
TEST(PageRenderStreams, AnICCProfileReadFromTheFileStaysAliveWhileRead)
{
    // The parser keeps no stream objects: the profile's dictionary is read
    // through a handle that holds the stream. The box is filled in the
    // profile's three components.
    const std::string description =
        "header 1.7\n"
        "obj 1 0 << /Type /Catalog /Pages 2 0 R >>\n"
        "obj 2 0 << /Type /Pages /Kids [3 0 R] /Count 1 /MediaBox [0 0 20 20] >>\n"
        "obj 3 0 << /Type /Page /Parent 2 0 R /Resources << /ColorSpace << /P [/ICCBased 5 0 R] >> >> "
        "/Contents 4 0 R >>\n"
        "stream 4 0 << >> | raw | /P cs 1 0 0 sc 0 0 20 20 re f\n"
        "stream 5 0 << /N 3 >> | raw | not a profile\n"
        "trailer /Root 1 0 R\nxref table\nstartxref\n";
    std::string error;
    // Declared before the document and so destroyed after it, because the document reads through
    // this object.
    pdfgen::MemoryFile file(pdfgen::Build(description, &error));
    ASSERT_TRUE(error.empty()) << error;
    CDLDoc document;
    ASSERT_NE(document.OpenFileOpWithPassword(&file, nullptr, 0), 0);
    lectrapdf::PageBitmap bitmap;
    ASSERT_EQ(lectrapdf::RenderDocumentPage(&document, 1, 72, lectrapdf::kDefaultFlags, &bitmap),
              lectrapdf::RenderStatus::kRendered);
    // The page is 20 x 20 pixels at 72 dpi, so this is its middle. The components 1 0 0 have to
    // come out as pure red although the stream's data is no usable profile.
    EXPECT_EQ(bitmap.RGB(10, 10), 0xFF0000u);
}
