// The image walk of a page's graphics list (across groups, skipping items
// that are not images or have no state), the image count with its records,
// and the kit's image enumerator over a page.
#include "RenderFixture.h"

#include "pdf/content/SLGraphics.h"
#include "pdf/content/SLGraphicsList.h"
#include "pdf/content/SLState.h"
#include "pdf/document/DPKImageEnumerator.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// An object of the unit square that draws nothing.
class FakeObject : public ISLGraphics {
public:
    explicit FakeObject(int32_t type = kSLGraphicsImage) : m_type(type) {}
    int32_t GetType() const override { return m_type; }
    void Draw(const SLDrawContext&, CSLState*) override {}

private:
    int32_t m_type;
};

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
    page->AddItem({new FakeObject(kSLGraphicsPath), Placed(0, 0, 5, 5)});
    CSLState* placed = Placed(10, 20, 100, 50);
    placed->m_imageVisibleBox[2] = 42;
    page->AddItem({new FakeObject, placed});
    page->AddItem({new FakeObject, nullptr});  // no state: not visited
    list.AddGroup(1, "Empty");
    list.AddGroup(1, "Second")->AddItem({new FakeObject, Placed(-5, 0, 5, 8)});

    ASSERT_TRUE(list.FirstImage());
    ASSERT_TRUE(list.GetCurrentImage(&record));
    EXPECT_EQ(BoxOf(record), (std::vector<double>{10, 70, 110, 20}));
    EXPECT_DOUBLE_EQ(record.matrix[0], 100);  // the scale
    EXPECT_DOUBLE_EQ(record.matrix[4], 10);   // the translation
    EXPECT_DOUBLE_EQ(record.matrix[5], 20);
    EXPECT_DOUBLE_EQ(record.visibleBox[2], 42);
    EXPECT_EQ(record.hasMask, 0);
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

}  // namespace
