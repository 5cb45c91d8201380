// The image walk of a page's graphics list (across groups, skipping items
// that are not images or have no state), the image count with its records
// (bitmaps, palettes and soft masks, images inside forms), hit testing for
// the object under a point, the boxes culling tests, and the kit's image
// enumerator over a page.
#include "PaintTestSupport.h"
#include "RenderFixture.h"

#include "pdf/content/SLForm.h"
#include "pdf/content/SLGraphics.h"
#include "pdf/content/SLGraphicsList.h"
#include "pdf/content/SLImage.h"
#include "pdf/content/SLState.h"
#include "pdf/document/DPKImageEnumerator.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// A path that draws nothing.
ISLGraphics* NewPath()
{
    return SLCreateGraphics(kSLGraphicsPath);
}

// An image with no stream: the unit square, no bitmap.
ISLGraphics* NewImage()
{
    return SLCreateGraphics(kSLGraphicsImage);
}

// A state placing the unit square at (x, y), w wide and h high.
CSLState* Placed(double x, double y, double w, double h)
{
    auto* state = new CSLState();
    state->SetCTM({w, 0, 0, h, x, y});
    return state;
}

std::vector<double> BoxOf(const DPKImageRecord& record)
{
    return {record.box[0], record.box[1], record.box[2], record.box[3]};
}

TEST(ImageWalk, VisitsImagesWithStatesAcrossGroups)
{
    CSLGraphicsList list;
    DPKImageRecord record;
    EXPECT_FALSE(list.FirstImage());
    EXPECT_FALSE(list.GetCurrentImage(&record));
    EXPECT_FALSE(list.NextImage());

    CSLGraphicsGroup* page = list.AddGroup(1, "PageContent");
    page->AddItem({NewPath(), Placed(0, 0, 5, 5)});
    CSLState* placed = Placed(10, 20, 100, 50);
    placed->m_imageVisibleBox[2] = 42;
    page->AddItem({NewImage(), placed});
    page->AddItem({NewImage(), nullptr});  // no state: not visited
    list.AddGroup(1, "Empty");
    list.AddGroup(1, "Second")->AddItem({NewImage(), Placed(-5, 0, 5, 8)});

    ASSERT_TRUE(list.FirstImage());
    ASSERT_TRUE(list.GetCurrentImage(&record));
    EXPECT_EQ(BoxOf(record), (std::vector<double>{10, 70, 110, 20}));
    EXPECT_DOUBLE_EQ(record.matrix[0], 100);  // the scale
    EXPECT_DOUBLE_EQ(record.matrix[4], 10);   // the translation
    EXPECT_DOUBLE_EQ(record.matrix[5], 20);
    EXPECT_DOUBLE_EQ(record.visibleBox[2], 42);
    EXPECT_EQ(record.hasMask, 0);
    EXPECT_EQ(record.header, nullptr);  // an image without a bitmap
    EXPECT_FALSE(list.GetCurrentImage(nullptr));

    ASSERT_TRUE(list.NextImage());
    ASSERT_TRUE(list.GetCurrentImage(&record));
    EXPECT_EQ(BoxOf(record), (std::vector<double>{-5, 8, 0, 0}));
    // Past the last image the walk stays ended until it starts over.
    EXPECT_FALSE(list.NextImage());
    EXPECT_FALSE(list.GetCurrentImage(&record));
    EXPECT_FALSE(list.NextImage());
    ASSERT_TRUE(list.FirstImage());
    ASSERT_TRUE(list.GetCurrentImage(&record));
    EXPECT_EQ(BoxOf(record), (std::vector<double>{10, 70, 110, 20}));

    std::vector<DPKImageRecord> records;
    EXPECT_EQ(list.CountImages(nullptr), 2u);
    EXPECT_EQ(list.CountImages(&records), 2u);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(BoxOf(records[1]), (std::vector<double>{-5, 8, 0, 0}));
}

TEST(ImageWalk, EnumeratorOfAPageWithoutImages)
{
    renderfixture::PathsDocument paths;
    ASSERT_TRUE(paths.IsOpen());
    CDLPage* page = paths.Page(1);
    ASSERT_NE(page, nullptr);
    std::unique_ptr<IDPKImageEnumerator> images(page->CreateImageEnumerator());
    EXPECT_EQ(images->QueryInterface(kDPKInterfaceObject), images.get());
    EXPECT_EQ(images->QueryInterface(kDPKInterfaceImageEnumerator), images.get());
    EXPECT_EQ(images->QueryInterface(kDPKInterfaceDoc), nullptr);
    // The walk loads the page's content for drawing, finds no image and
    // then answers nothing.
    EXPECT_EQ(images->MoveFirst(), 0);
    EXPECT_TRUE(page->IsContentLoaded());
    DPKImageRecord record;
    EXPECT_EQ(images->GetCurrent(&record), 0);
    EXPECT_EQ(images->MoveNext(), 0);
    EXPECT_EQ(images->GetCurrent(&record), 0);
}

// A page placing image /Im (object 4) with the content given; object 5 may
// be its soft mask, object 6 a form that places /Im again.
painttest::FilePage PlacedImagePage(const std::string& content, const std::string& imageDict, const std::string& data)
{
    return painttest::FilePage(
        {{2, "<< >>", content},
         painttest::Plain(3, "<< /XObject << /Im 4 0 R /Fm 6 0 R >> >>"),
         {4, "<< /Type /XObject /Subtype /Image " + imageDict + " >>", data},
         {5, "<< /Type /XObject /Subtype /Image /Width 2 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray >>",
          std::string("\x40\xC0", 2)},
         {6, "<< /Type /XObject /Subtype /Form /BBox [0 0 1 1] /Resources 3 0 R >>",
          "q 0.5 0 0 0.5 0 0 cm /Im Do Q"}},
        2, 3);
}

std::vector<uint8_t> CopiedBytes(const uint8_t* data, uint64_t length)
{
    return data ? std::vector<uint8_t>(data, data + length) : std::vector<uint8_t>{};
}

// The records carry the image's bitmap as it is kept: a palette for grey
// images, rows converted at full size for raw samples, the soft mask's own
// bitmap beside it.
TEST(ImageRecords, BitmapsPalettesAndSoftMasks)
{
    struct Case {
        const char* name;
        std::string dict;
        std::string data;
        int32_t bitCount;
        uint32_t paletteCount;
        std::vector<uint8_t> firstRow;  // the row's first bytes
        bool mask;
    };
    const Case cases[] = {
        {"GreyPalette", "/Width 2 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray", std::string("\x00\xFF", 2), 8,
         256, {0x00, 0xFF}, false},
        // 2-bit grey keeps raw samples until drawn; the record converts
        // them at full size: white, then black, blue green red.
        {"RawSamples", "/Width 2 /Height 1 /BitsPerComponent 2 /ColorSpace /DeviceGray", std::string("\xC0", 1), 24,
         0, {0xFF, 0xFF, 0xFF, 0, 0, 0}, false},
        {"SoftMask", "/Width 2 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceRGB /SMask 5 0 R",
         std::string("\xFF\x00\x00\x00\x00\xFF", 6), 24, 0, {0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        painttest::FilePage page = PlacedImagePage("q 50 0 0 20 10 30 cm /Im Do Q", c.dict, c.data);
        std::vector<DPKImageRecord> records;
        ASSERT_EQ(page.list.CountImages(&records), 1u);
        const DPKImageRecord& record = records[0];
        EXPECT_EQ(BoxOf(record), (std::vector<double>{10, 50, 60, 30}));
        ASSERT_NE(record.header, nullptr);
        EXPECT_EQ(record.header->width, 2);
        EXPECT_EQ(record.header->height, 1);
        EXPECT_EQ(record.header->bitCount, c.bitCount);
        EXPECT_EQ(record.paletteCount, c.paletteCount);
        EXPECT_EQ(record.palette != nullptr, c.paletteCount != 0);
        std::vector<uint8_t> row = CopiedBytes(record.pixels, record.pixelLength);
        ASSERT_GE(row.size(), c.firstRow.size());
        row.resize(c.firstRow.size());
        EXPECT_EQ(row, c.firstRow);
        EXPECT_EQ(record.hasMask, c.mask ? 1 : 0);
        if (c.mask) {
            ASSERT_NE(record.maskHeader, nullptr);
            EXPECT_EQ(record.maskHeader->width, 2);
            ASSERT_EQ(record.maskPaletteCount, 256u);
            ASSERT_GE(record.maskLength, 2u);
            EXPECT_EQ(record.maskPixels[0], 0x40);
            EXPECT_EQ(record.maskPixels[1], 0xC0);
        } else {
            EXPECT_EQ(record.maskHeader, nullptr);
            EXPECT_EQ(record.maskPixels, nullptr);
        }
    }
}

// Images placed inside a form count in the form's place once the form has
// been interpreted for its placement, and are found under a point there.
TEST(ImageRecords, ImagesInsideFormsAndTheObjectUnderAPoint)
{
    painttest::FilePage page = PlacedImagePage(
        "q 40 0 0 40 0 0 cm /Im Do Q q 1 0 0 1 0 60 cm 0 0 10 10 re f 80 0 0 40 0 0 cm /Fm Do Q",
        "/Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray", std::string("\x80", 1));
    // The form's content is interpreted when the page is first drawn.
    EXPECT_EQ(page.list.CountImages(nullptr), 1u);
    page.Render(10);
    std::vector<DPKImageRecord> records;
    ASSERT_EQ(page.list.CountImages(&records), 2u);
    EXPECT_EQ(BoxOf(records[0]), (std::vector<double>{0, 40, 40, 0}));
    // Inside the form: half of the form's 80 x 40 placement, 60 up.
    EXPECT_EQ(BoxOf(records[1]), (std::vector<double>{0, 80, 40, 60}));

    // A form placed twice but interpreted for its first placement only:
    // the second placement has no content of its own to count yet.
    {
        painttest::FilePage twice = PlacedImagePage(
            "q 80 0 0 40 0 0 cm /Fm Do Q q 80 0 0 40 0 50 cm /Fm Do Q",
            "/Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray", std::string("\x80", 1));
        for (const SLGraphicsItem& item : twice.Items()) {
            if (item.object->GetType() == kSLGraphicsForm) {
                ASSERT_TRUE(static_cast<CSLForm*>(item.object)->Load(item.state, 0, nullptr));
                break;
            }
        }
        EXPECT_EQ(twice.list.CountImages(nullptr), 1u);
    }

    ISLGraphics* direct = nullptr;
    for (const SLGraphicsItem& item : page.Items())
        if (!direct && item.object->GetType() == kSLGraphicsImage)
            direct = item.object;
    const struct {
        double x, y;
        int32_t type;
        bool found;
    } cases[] = {
        {20, 20, kSLGraphicsImage, true},   // the image placed on the page
        {20, 70, kSLGraphicsImage, true},   // the image inside the form
        {60, 70, kSLGraphicsImage, false},  // in the form, beside its image
        {20, 50, kSLGraphicsImage, false},  // between the two
        {40, 20, kSLGraphicsImage, false},  // on the edge: strictly inside only
        {5, 65, kSLGraphicsPath, false},    // paths answer no hit test
    };
    for (const auto& c : cases) {
        const double point[2] = {c.x, c.y};
        ISLGraphics* found = page.list.FindObjectAt(c.type, point);
        EXPECT_EQ(found != nullptr, c.found) << c.x << "," << c.y;
        if (found) {
            EXPECT_EQ(found == direct, c.y < 40) << c.x << "," << c.y;
        }
    }
}

// Culling boxes: an image's box takes every corner of its rotated square
// (rounded), a form's box every corner of its BBox under the placing CTM.
TEST(GraphicsList, CullingBoxesOfImagesAndForms)
{
    CSLImage image;
    const struct {
        SLMatrix ctm;
        std::vector<double> box;  // left, top, right, bottom
    } images[] = {
        {{50, 0, 0, 20, 10, 30}, {10, 50, 60, 30}},
        {{-50, 0, 0, -20, 60.4, 50.5}, {10, 51, 60, 31}},  // halves round away from zero
        // Turned by 45 degrees: the corner (1, 0) reaches right of the two
        // diagonal corners.
        {{10, 10, -10, 10, 0, 0}, {-10, 20, 10, 0}},
    };
    for (const auto& c : images) {
        double box[4];
        image.GetBBox(box, nullptr);
        image.TransformBBox(box, c.ctm);
        EXPECT_EQ(std::vector<double>(box, box + 4), c.box);
    }
    CSLForm form;
    double box[4] = {0, 0, 10, 20};  // left, bottom, right, top
    form.TransformBBox(box, {0, 1, -1, 0, 100, 0});
    EXPECT_EQ(std::vector<double>(box, box + 4), (std::vector<double>{80, 10, 100, 0}));

    // An image turned into the view by one corner only stays in.
    CSLGraphicsList list;
    auto* state = new CSLState();
    state->SetCTM({10, 10, -10, 10, 0, 0});
    list.AddGroup(1, "PageContent")->AddItem({NewImage(), state});
    const struct {
        double view[4];
        bool kept;
    } views[] = {{{-100, 100, -5, 0}, true}, {{-100, 100, -11, 0}, false}, {{5, 100, 100, 0}, true}};
    for (const auto& v : views) {
        list.SetViewBox(v.view);
        list.BuildDrawList(false);
        EXPECT_EQ(list.GetDrawItemCount(), v.kept ? 1u : 0u) << v.view[0] << ".." << v.view[2];
    }
}

}  // namespace
