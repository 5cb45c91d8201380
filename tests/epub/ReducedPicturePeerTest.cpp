// Pictures drawn smaller than their pixels in an EPUB chapter (a photograph
// and an engraving as JPEG files, line art as PNG; img elements a half, a
// third and an eighth of the picture's size) drawn through the kit and
// judged against pdftoppm's and mutool's drawings of the same pictures at
// the same pixel sizes: after a blur of two pixels the kit differs from
// each no more than they differ from each other.
#include "EpubPageRender.h"
#include "OneChapterBook.h"
#include "support/ReducedPictures.h"
#include "support/TestTempDirectory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

TEST(ReducedPicturePeers, EpubChaptersReduceTheirPicturesAsTheReferencesDo)
{
    namespace rp = reducedpictures;
    lectraepub::EpubKitSession session;
    ASSERT_TRUE(session.Started()) << session.Error();
    const std::string folder = std::filesystem::path(testsupport::MakePrivateTestFolder(L"reducedepub")).string();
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

        const rendertest::Bytes bytes = rp::FileBytes(picture);
        const std::string name = rp::IsJpeg(picture) ? "picture.jpg" : "picture.png";
        std::string body;
        for (int side : rp::kDrawnSides) {
            const std::string size = std::to_string(side);
            body += "<div><img src=\"" + name + "\" width=\"" + size + "\" height=\"" + size + "\"/></div>";
        }
        const std::string book = folder + "/book.epub";
        std::ofstream(book, std::ios::binary | std::ios::trunc) << lectraepub::OneChapterBook(
            "body { margin: 0 } div { margin: 0 0 8px 0 } img { display: block }", body,
            {{name, rp::IsJpeg(picture) ? "image/jpeg" : "image/png", std::string(bytes.begin(), bytes.end())}});
        EKReaderSettings settings;
        settings.pageWidth = 300;
        settings.pageHeight = 520;
        settings.marginX = settings.marginY = 8;
        lectraepub::EpubDocument document;
        std::string error;
        ASSERT_TRUE(document.Open(book, settings, &error)) << error;
        lectrapage::PageBitmap own;
        ASSERT_EQ(0, document.RenderPage(1, 1, &own));

        EXPECT_EQ("", rp::JudgeDrawing(own, references));
    }
}

}  // namespace
