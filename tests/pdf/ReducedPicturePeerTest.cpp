// Pictures drawn smaller than their pixels on a PDF page (a photograph and
// an engraving as JPEG data, line art through Flate; each at a half, a
// third and an eighth of its size) drawn by the kit as `lectra-pdf render`
// draws them and judged against pdftoppm's and mutool's drawings of the
// same file: after a blur of two pixels the kit differs from each no more
// than they differ from each other. An engraving drawn at a third by taking
// every third pixel shows moiré and broken hatching, which the blur leaves.
#include "PdfPageRender.h"
#include "support/ReducedPictures.h"
#include "support/TestTempDirectory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

TEST(ReducedPicturePeers, PdfPagesReduceTheirPicturesAsTheReferencesDo)
{
    namespace rp = reducedpictures;
    const std::string folder = std::filesystem::path(testsupport::MakePrivateTestFolder(L"reducedpdf")).string();
    ASSERT_FALSE(folder.empty());
    struct Removed {
        std::string path;
        ~Removed() { std::filesystem::remove_all(path); }
    } removed{folder};
    for (rp::Picture picture : rp::kPictures) {
        SCOPED_TRACE(rp::Name(picture));
        lectrapage::PageBitmap references[2];
        if (!rp::DrawReferences(picture, folder, references))
            GTEST_SKIP() << "pdftoppm or mutool is not installed (poppler-utils, mupdf-tools)";
        lectrapage::PageBitmap own;
        std::string error;
        ASSERT_TRUE(lectrapdf::RenderFilePage(folder + "/picture.pdf", "", 1, 144, lectrapdf::kDefaultFlags, &own, &error)) << error;
        EXPECT_EQ("", rp::JudgeDrawing(own, references));
    }
}

}  // namespace
