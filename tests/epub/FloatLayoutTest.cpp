// Floats of the chapter layout: text beside a floated image and back to
// the full width below it, floats too wide for their space laid out as
// blocks or pushing the text below, a float of the other side starting
// below a float still in effect, and an unsized floated text block.
#include <algorithm>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "LayoutTestSupport.h"
#include "epub/layout/EKPageItem.h"
#include "epub/xhtml/EKElementIds.h"

using epubtest::ContentBuilder;
using epubtest::kElemDiv;
using epubtest::kElemP;
using epubtest::Px;
using epubtest::kPixelsPerMillimetre;

namespace {

class FloatLayoutTest : public epubtest::LayoutTestBase {
protected:
    void SetUp() override
    {
        LayoutTestBase::SetUp();
        // A 600-pixel column: the page without side margins.
        harness.settings.portraitMargins.left = harness.settings.portraitMargins.right = 0;
        ASSERT_TRUE(harness.MakeLayout(1));
    }
    static std::wstring Words(int count)
    {
        std::wstring text;
        for (int i = 0; i < count; ++i)
            text += L"word ";
        return text;
    }
    EKStyle& FloatStyle(ContentBuilder& b, int32_t side, double width, double height = 0)
    {
        EKStyle& style = b.NewStyle();
        epubtest::BoxOf(style).floatMode = side;
        if (width > 0)
            epubtest::BoxOf(style).width = Px(width);
        if (height > 0)
            epubtest::BoxOf(style).height = Px(height);
        return style;
    }
    void Image(ContentBuilder& b, const EKStyle& style)
    {
        EKContentElement& image = b.Add(kEKContentImage, kEKElemImg, &style, L"");
        image.Run()->image = std::make_unique<EKImageRef>();
    }
    void Paragraph(ContentBuilder& b, const wchar_t* text)
    {
        b.Add(kEKContentBlockStart, kElemP);
        b.Add(kEKContentText, 0, nullptr, text);
        b.Add(kEKContentBlockEnd, kElemP);
    }
    void LayOut(const ContentBuilder& builder)
    {
        harness.layout->ResetChapterLayout(1, true);
        harness.callback->items.clear();
        ASSERT_GE(harness.layout->LayoutChapter(&builder.content, 1, 0, 0, -1), 1);
    }
    // The leftmost glyph of page 1 whose top lies in [top, bottom), in pixels;
    // -1 when there is none.
    double LeftmostGlyph(double top, double bottom) const
    {
        double left = -1;
        for (const EKPageItemPtr& item : harness.callback->items[1][1]) {
            if (item->kind != kEKPageItemText)
                continue;
            const auto& run = *static_cast<const EKTextItem*>(item->data);
            for (int32_t i = 0; i < run.count; ++i) {
                const double x = run.boxes[4 * i] * kPixelsPerMillimetre;
                const double y = run.boxes[4 * i + 1] * kPixelsPerMillimetre;
                if (y >= top && y < bottom && (left < 0 || x < left))
                    left = x;
            }
        }
        return left;
    }
    // The right end of the rightmost glyph of page 1 whose top lies in
    // [top, bottom), in pixels; -1 when there is none.
    double RightmostGlyphEnd(double top, double bottom) const
    {
        double right = -1;
        for (const EKPageItemPtr& item : harness.callback->items[1][1]) {
            if (item->kind != kEKPageItemText)
                continue;
            const auto& run = *static_cast<const EKTextItem*>(item->data);
            for (int32_t i = 0; i < run.count; ++i) {
                const double y = run.boxes[4 * i + 1] * kPixelsPerMillimetre;
                if (y >= top && y < bottom)
                    right = std::max(right, run.boxes[4 * i + 2] * kPixelsPerMillimetre);
            }
        }
        return right;
    }
    // The top of the first glyph of page 1, in pixels.
    double FirstGlyphTop() const
    {
        for (const EKPageItemPtr& item : harness.callback->items[1][1])
            if (item->kind == kEKPageItemText)
                return static_cast<const EKTextItem*>(item->data)->boxes[1] * kPixelsPerMillimetre;
        return -1;
    }
    // The image items of page 1.
    std::vector<const EKImageItem*> Images() const
    {
        std::vector<const EKImageItem*> images;
        for (const EKPageItemPtr& item : harness.callback->items[1][1])
            if (item->kind == kEKPageItemImage)
                images.push_back(static_cast<const EKImageItem*>(item->data));
        return images;
    }
};

TEST_F(FloatLayoutTest, TextFlowsBesideAFloatedImageAndBelowItAtFullWidth)
{
    ContentBuilder b;
    EKStyle& floated = FloatStyle(b, 7, 100, 100);
    epubtest::MarginOf(floated).right = Px(5);
    b.Add(kEKContentBlockStart, kElemP);
    Image(b, floated);
    b.Add(kEKContentText, 0, nullptr, Words(400).c_str());
    b.Add(kEKContentBlockEnd, kElemP);
    LayOut(b);

    const auto images = Images();
    ASSERT_EQ(1u, images.size());
    const double top = images[0]->y * kPixelsPerMillimetre;
    const double bottom = top + images[0]->height * kPixelsPerMillimetre;
    EXPECT_NEAR(0, images[0]->x * kPixelsPerMillimetre, 3);
    EXPECT_NEAR(100, bottom - top, 0.5);
    // The margin of 5 is raised to 10.
    EXPECT_NEAR(110, LeftmostGlyph(top - 1, bottom - 20), 0.5);
    EXPECT_NEAR(0, LeftmostGlyph(bottom + 20, 800), 0.5);
}

TEST_F(FloatLayoutTest, FloatsTooWideForTheirSpace)
{
    {
        SCOPED_TRACE("a float as wide as the space is a block");
        ContentBuilder b;
        EKStyle& wide = FloatStyle(b, 7, 2000);
        b.Add(kEKContentBlockStart, kElemDiv, &wide);
        b.Add(kEKContentText, 0, nullptr, L"inside");
        b.Add(kEKContentBlockEnd, kElemDiv, &wide);
        Paragraph(b, Words(300).c_str());
        LayOut(b);
        EXPECT_NEAR(0, LeftmostGlyph(0, 800), 0.5);
        EXPECT_FALSE(harness.layout->GetChapterLayout(1)->positions.empty());
    }
    {
        SCOPED_TRACE("one that leaves less than a font size pushes the text below");
        ContentBuilder b;
        EKStyle& almost = FloatStyle(b, 7, 595, 120);
        b.Add(kEKContentBlockStart, kElemP);
        Image(b, almost);
        b.Add(kEKContentText, 0, nullptr, L"below");
        b.Add(kEKContentBlockEnd, kElemP);
        LayOut(b);
        const auto images = Images();
        ASSERT_EQ(1u, images.size());
        const double bottom = (images[0]->y + images[0]->height) * kPixelsPerMillimetre;
        EXPECT_GE(FirstGlyphTop(), bottom - 0.5);
        EXPECT_NEAR(0, LeftmostGlyph(0, 800), 0.5);
    }
}

TEST_F(FloatLayoutTest, ARightFloatAfterALiveLeftFloatStartsBelowIt)
{
    ContentBuilder b;
    EKStyle& left = FloatStyle(b, 7, 100, 100);
    EKStyle& right = FloatStyle(b, 8, 100, 60);
    b.Add(kEKContentBlockStart, kElemP);
    Image(b, left);
    b.Add(kEKContentText, 0, nullptr, L"beside");
    Image(b, right);
    b.Add(kEKContentText, 0, nullptr, Words(200).c_str());
    b.Add(kEKContentBlockEnd, kElemP);
    LayOut(b);
    const auto images = Images();
    ASSERT_EQ(2u, images.size());
    const double leftBottom = (images[0]->y + images[0]->height) * kPixelsPerMillimetre;
    // The right float starts below the left one, under the line of text
    // that was pending when it came.
    const double rightTop = images[1]->y * kPixelsPerMillimetre;
    EXPECT_GE(rightTop, leftBottom - 0.5);
    EXPECT_LT(rightTop, leftBottom + 30);
    // The text beside the right float keeps left of it.
    const double rightX = images[1]->x * kPixelsPerMillimetre;
    const double rightBottom = rightTop + images[1]->height * kPixelsPerMillimetre;
    EXPECT_GT(RightmostGlyphEnd(rightTop, rightBottom - 10), 300);
    EXPECT_LE(RightmostGlyphEnd(rightTop, rightBottom - 10), rightX);
    EXPECT_NEAR(600, (images[1]->x + images[1]->width) * kPixelsPerMillimetre, 0.5);
}

// Two floats of one side stand side by side, and the text beside them
// starts past the second, clear of both, down to the lower of them.
TEST_F(FloatLayoutTest, AFloatBesideAnotherOfItsSideKeepsTheTextClearOfBoth)
{
    for (const bool block : {false, true}) {
        SCOPED_TRACE(block ? "a floated block beside an image" : "two images");
        ContentBuilder b;
        EKStyle& first = FloatStyle(b, 7, 100, 100);
        EKStyle& second = FloatStyle(b, 7, 80, 60);
        b.Add(kEKContentBlockStart, kElemP);
        Image(b, first);
        if (block) {
            b.Add(kEKContentBlockEnd, kElemP);
            b.Add(kEKContentBlockStart, kElemDiv, &second);
            Image(b, FloatStyle(b, 0, 80, 60));
            b.Add(kEKContentBlockEnd, kElemDiv, &second);
            b.Add(kEKContentBlockStart, kElemP);
        } else {
            Image(b, second);
        }
        b.Add(kEKContentText, 0, nullptr, Words(300).c_str());
        b.Add(kEKContentBlockEnd, kElemP);
        LayOut(b);
        const auto images = Images();
        ASSERT_EQ(2u, images.size());
        const double top = images[0]->y * kPixelsPerMillimetre;
        const double secondLeft = images[1]->x * kPixelsPerMillimetre;
        EXPECT_GE(secondLeft, 109.5);  // past the first float and its gap
        EXPECT_NEAR(top, images[1]->y * kPixelsPerMillimetre, 0.5);
        // The text starts past the second float and its gap (each float's
        // edge 10 pixels beyond it) and keeps to the full width below both.
        EXPECT_GE(LeftmostGlyph(top - 1, top + 80), 110 + 80 + 9.5);
        EXPECT_NEAR(0, LeftmostGlyph(top + 130, 800), 0.5);
    }
}

// An inline element that floats right: its text stands at the right edge,
// its border is recorded around it, and the paragraph's text runs beside it.
TEST_F(FloatLayoutTest, AnInlineFloatContainerStandsAtItsSide)
{
    ContentBuilder b;
    EKStyle& floated = FloatStyle(b, 8, 0);
    EKBorderSide side;
    side.widthKind = kEKBorderWidthExplicit;
    side.width = Px(2);
    side.style = 5;
    side.color = EKColor{kEKColorRGB, 255, 255, 0, 0};
    epubtest::BorderOf(floated) = EKStyleBorder{side, side, side, side};
    b.Add(kEKContentBlockStart, kElemP);
    b.Add(kEKContentFloatStart, 0, &floated);
    const uint32_t inside = b.Add(kEKContentText, 0, nullptr, L"aside").index;
    b.Add(kEKContentFloatEnd, 0, &floated);
    const uint32_t text = b.Add(kEKContentText, 0, nullptr, Words(40).c_str()).index;
    b.Add(kEKContentBlockEnd, kElemP);
    LayOut(b);
    const EKChapterLayout* record = harness.layout->GetChapterLayout(1);
    const double asideX = record->positions.at(PositionKey(int32_t(inside), 0)).x * kPixelsPerMillimetre;
    const double textX = record->positions.at(PositionKey(int32_t(text), 0)).x * kPixelsPerMillimetre;
    EXPECT_GT(asideX, 450);
    EXPECT_NEAR(0, textX, 0.5);
    EXPECT_NEAR(0, LeftmostGlyph(0, 800), 0.5);
    const EKDecorationStore& store = harness.callback->stores[1];
    ASSERT_EQ(1u, store.bordersUnder.size());
    const EKBorderBox& box = store.bordersUnder.begin()->second.at(1).front();
    EXPECT_LT(box.x0, asideX);
    EXPECT_GT(box.x1, asideX);
}

TEST_F(FloatLayoutTest, AnUnsizedFloatedTextBlockTakesTheColumn)
{
    ContentBuilder b;
    EKStyle& floated = FloatStyle(b, 7, 0);
    b.Add(kEKContentBlockStart, kElemDiv, &floated);
    const uint32_t inside = b.Add(kEKContentText, 0, nullptr, L"floated text").index;
    b.Add(kEKContentBlockEnd, kElemDiv, &floated);
    b.Add(kEKContentBlockStart, kElemP);
    const uint32_t after = b.Add(kEKContentText, 0, nullptr, L"after").index;
    b.Add(kEKContentBlockEnd, kElemP);
    LayOut(b);
    const EKChapterLayout* record = harness.layout->GetChapterLayout(1);
    const EKLineLocation& a = record->positions.at(PositionKey(int32_t(inside), 0));
    const EKLineLocation& c = record->positions.at(PositionKey(int32_t(after), 0));
    EXPECT_GT(c.y, a.y + 1);
    EXPECT_NEAR(0, c.x, 0.1);
}

}  // namespace
