// Pictures drawn smaller than their pixels on a DRUX page (a photograph and
// an engraving as JPEG parts, line art as a PNG part; one image unit placed
// at a half, a third and an eighth of its size) drawn as the reader draws
// the page and judged against pdftoppm's and mutool's drawings of the same
// pictures at the same pixel sizes: after a blur of two pixels the kit
// differs from each no more than they differ from each other.
#include <gtest/gtest.h>

#include "../core/KitTestSupport.h"
#include "DruxPageRender.h"
#include "support/ReducedPictures.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The page in millimetre units, drawn at ten pixels a millimetre: the
// image unit 600 at 24, 16 and 6 millimetres square, 2 millimetres from the
// top and from each other.
std::string ReducedPictureBook(const rendertest::Bytes& file, bool jpeg)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string hex;
    hex.reserve(file.size() * 2);
    for (uint8_t byte : file) {
        hex += kHex[byte >> 4];
        hex += kHex[byte & 15];
    }
    const std::string name = jpeg ? "Picture.jpg" : "Picture.png";
    return "version 1.3\nsubset DRUX_Full\ndocument\nunit 1\nmaxid 700\npublicres Pics/Pics.xml\n"
           "page 1001|Pages/Page_1.xml\npagepart Doc_1/Pages/Page_1.xml\nlayer Body\nblock 10\n"
           "object 11|600|24 0 0 24 2 2\nobject 12|600|16 0 0 16 28 2\nobject 13|600|6 0 0 6 46 2\nendblock\n"
           "resource Doc_1/Pics/Pics.xml|.\n"
           "resunit Images|<Image ID=\"600\" Width=\"480\" Height=\"480\"><Data><ImageFile>" + name +
           "</ImageFile></Data></Image>\n"
           "part /Doc_1/Pics/" + name + "|hex:" + hex + "\n";
}

// The top left of a page, where its pictures are.
lectrapage::PageBitmap ReducedPageCorner(const lectrapage::PageBitmap& page, int width, int height)
{
    lectrapage::PageBitmap part;
    part.width = std::min(width, page.width);
    part.height = std::min(height, page.height);
    part.pixels.resize(size_t(part.width) * size_t(part.height) * 4);
    for (int y = 0; y < part.height; ++y)
        std::copy_n(page.pixels.begin() + ptrdiff_t(size_t(y) * size_t(page.width) * 4), size_t(part.width) * 4,
                    part.pixels.begin() + ptrdiff_t(size_t(y) * size_t(part.width) * 4));
    return part;
}

TEST(ReducedPicturePeers, DruxPagesReduceTheirPicturesAsTheReferencesDo)
{
    namespace rp = reducedpictures;
    druxtest::KitSession kit;
    for (rp::Picture picture : rp::kPictures) {
        SCOPED_TRACE(rp::Name(picture));
        const std::wstring folderPath = kit.Dir.WFile("");
        const std::string folder(folderPath.begin(), folderPath.end());
        lectrapage::PageBitmap references[2];
        if (!rp::DrawReferences(picture, folder, references))
            GTEST_SKIP() << "pdftoppm or mutool is not installed (poppler-utils, mupdf-tools)";

        std::vector<druxgen::Book> states;
        ASSERT_EQ("", druxgen::Parse(ReducedPictureBook(rp::FileBytes(picture), rp::IsJpeg(picture)), states));
        const std::wstring book = kit.Book(states, "reduced.drux");
        lectrarender::RenderOptions options;
        options.Scale = 254.0 / 96;  // ten pixels a millimetre
        lectrapage::PageBitmap page;
        std::string error;
        ASSERT_EQ(0, lectrarender::RenderBookPage(book, options, &page, &error)) << error;
        const lectrapage::PageBitmap own = ReducedPageCorner(page, 600, 300);

        EXPECT_EQ("", rp::JudgeDrawing(own, references));
    }
}

}  // namespace
