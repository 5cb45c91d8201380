// The graphics-item pass of the content interpreter: the path records it
// writes into a page's graphics stream, the stream list itself, and a
// page's graphics items through the kit's document.
#include "ContentTestSupport.h"
#include "RenderFixture.h"

#include "pdf/content/SLPathRecord.h"
#include "pdf/parser/ContentGraStream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The records of a 100 x 100 page's content.
std::vector<SLPathRecord> RecordsOf(const std::string& content, int32_t rotation = 0)
{
    contenttest::Page page;
    CContentGraStream stream;
    SLPageSetup setup;
    setup.parser = page.Book().Document();
    setup.contents = page.Book().Stream("<< >>", content);
    setup.resources = page.Book().Parse("<< >>");
    setup.rotation = rotation;
    const double box[4] = {0, 100, 100, 0};
    std::copy(box, box + 4, setup.box);
    setup.cache = &page.Cache();
    setup.graphicsStream = &stream;
    CSLContentStream interpreter;
    interpreter.ProcessPage(setup, CSLContentStream::kModeGraphicsStream);
    std::vector<SLPathRecord> records;
    for (const CContentGraStream::Node* node = stream.GetHead(); node; node = node->next)
        records.push_back(node->record);
    return records;
}

std::vector<int32_t> TypesOf(const std::vector<SLPathRecord>& records)
{
    std::vector<int32_t> types;
    for (const SLPathRecord& record : records)
        types.push_back(record.type);
    return types;
}

TEST(GraphicsStream, RecordTypesOfEachOperator)
{
    const struct {
        const char* content;
        std::vector<int32_t> types;
    } cases[] = {
        {"10 20 m 30 40 l 1 2 3 4 5 6 c 7 8 9 10 v 11 12 13 14 y h S", {0, 1, 2, 3, 4, 6, 9}},
        {"0 0 10 10 re f", {5, 10}},
        {"0 0 10 10 re F", {5, 10}},
        {"0 0 10 10 re f*", {5, 11}},
        {"0 0 m 5 5 l s", {0, 1, 9}},
        {"0 0 m 5 5 l B", {0, 1, 10, 9}},
        {"0 0 m 5 5 l B*", {0, 1, 11, 9}},
        {"0 0 m 5 5 l b", {0, 1, 6, 10, 9}},
        {"0 0 m 5 5 l b*", {0, 1, 6, 11, 9}},
        // n writes its record with or without a path; a clip path ends with n.
        {"n", {7}},
        {"0 0 10 10 re W n", {5, 7}},
        // Without a current path the construction and painting operators
        // write nothing.
        {"5 5 l 1 2 3 4 5 6 c h S f B b s", {}},
        // Operators outside the pass change nothing.
        {"BT /F1 12 Tf (x) Tj ET 0 0 m S", {0, 9}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TypesOf(RecordsOf(c.content)), c.types) << c.content;
}

TEST(GraphicsStream, PointsAreInDeviceSpace)
{
    // A scaled and moved rectangle becomes its device box: lower-left
    // corner, width and height.
    std::vector<SLPathRecord> records = RecordsOf("2 0 0 2 5 5 cm 10 10 20 30 re f");
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].type, SLPathRecord::kRectangle);
    EXPECT_DOUBLE_EQ(records[0].points[0], 25);
    EXPECT_DOUBLE_EQ(records[0].points[1], 25);
    EXPECT_DOUBLE_EQ(records[0].points[2], 40);
    EXPECT_DOUBLE_EQ(records[0].points[3], 60);
    // A negative width and height still give the lower-left corner.
    records = RecordsOf("30 40 -20 -30 re n");
    ASSERT_EQ(records.size(), 2u);
    EXPECT_DOUBLE_EQ(records[0].points[0], 10);
    EXPECT_DOUBLE_EQ(records[0].points[1], 10);
    EXPECT_DOUBLE_EQ(records[0].points[2], 20);
    EXPECT_DOUBLE_EQ(records[0].points[3], 30);

    // Curves keep their given points only: v and y two, c three.
    records = RecordsOf("1 0 0 1 100 0 cm 0 0 m 1 2 3 4 5 6 c 7 8 9 10 v 11 12 13 14 y S");
    ASSERT_EQ(records.size(), 5u);
    const double expected[4][6] = {
        {100, 0, 0, 0, 0, 0}, {101, 2, 103, 4, 105, 6}, {107, 8, 109, 10, 0, 0}, {111, 12, 113, 14, 0, 0}};
    for (size_t i = 0; i < 4; ++i)
        for (size_t k = 0; k < 6; ++k)
            EXPECT_DOUBLE_EQ(records[i].points[k], expected[i][k]) << "record " << i << " value " << k;

    // A page turned by 90 maps the user-space point through its matrix.
    records = RecordsOf("10 20 m S", 90);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_DOUBLE_EQ(records[0].points[0], 20);
    EXPECT_DOUBLE_EQ(records[0].points[1], 90);
}

TEST(GraphicsStream, StrokeRecordsCarryTheLineParameters)
{
    const struct {
        const char* content;
        double dash[3];
    } dashes[] = {
        {"[1 2 3 4 5] 0 d", {1, 2, 3}},
        {"[4] 0 d", {4, 4, -1}},
        {"[] 0 d", {-1, -1, -1}},
        {"", {-1, -1, -1}},
    };
    for (const auto& d : dashes) {
        const std::vector<SLPathRecord> records =
            RecordsOf(std::string(d.content) + " 3 w 2 J 1 j 5.7 i 0.5 0 0 0.5 0 0 cm 10 10 m 20 20 l S");
        ASSERT_EQ(records.size(), 3u) << d.content;
        const SLPathRecord& stroke = records[2];
        EXPECT_EQ(stroke.type, SLPathRecord::kStroke);
        for (int i = 0; i < 3; ++i)
            EXPECT_DOUBLE_EQ(stroke.dash[i], d.dash[i]) << d.content << " entry " << i;
        EXPECT_DOUBLE_EQ(stroke.lineWidth, 3);
        EXPECT_EQ(stroke.lineCap, 2);
        EXPECT_EQ(stroke.lineJoin, 1);
        EXPECT_EQ(stroke.flatness, 5);
        EXPECT_DOUBLE_EQ(stroke.strokeAlpha, 1);
        EXPECT_EQ(stroke.color, 0);  // the default gray, black
        // Construction records carry none of them.
        EXPECT_DOUBLE_EQ(records[0].lineWidth, 0);
        EXPECT_DOUBLE_EQ(records[0].dash[0], -1);
    }
    // A fill record has a colour and no line parameters.
    const std::vector<SLPathRecord> fill = RecordsOf("7 w [2 2] 0 d 0 0 5 5 re f");
    ASSERT_EQ(fill.size(), 2u);
    EXPECT_DOUBLE_EQ(fill[1].lineWidth, 0);
    EXPECT_DOUBLE_EQ(fill[1].dash[0], -1);
}

TEST(GraphicsStream, ListKeepsCopiesInOrder)
{
    CContentGraStream list;
    list.Clear();  // nothing to free
    EXPECT_EQ(list.GetHead(), nullptr);
    SLPathRecord record;
    record.type = SLPathRecord::kLine;
    record.points[0] = 7;
    SLPointListAppend(&list, record);
    ASSERT_NE(list.GetHead(), nullptr);
    EXPECT_EQ(list.GetHead(), list.GetTail());
    record.points[0] = 8;  // the list holds its own copy
    EXPECT_DOUBLE_EQ(list.GetHead()->record.points[0], 7);
    SLPointListAppend(&list, record);
    SLPointListAppend(nullptr, record);
    EXPECT_EQ(list.GetCount(), 2u);
    EXPECT_DOUBLE_EQ(list.GetTail()->record.points[0], 8);
    EXPECT_EQ(list.GetHead()->next, list.GetTail());
    list.Clear();
    EXPECT_EQ(list.GetHead(), nullptr);
    EXPECT_EQ(list.GetTail(), nullptr);
    EXPECT_EQ(list.GetCount(), 0u);
}

TEST(GraphicsStream, PageGraphicsItemsThroughTheDocument)
{
    renderfixture::PathsDocument paths;
    ASSERT_TRUE(paths.IsOpen());
    CDLPage* page = paths.Page(7);
    ASSERT_NE(page, nullptr);
    // Page 7's clip is saved in one stream and restored in the next; its
    // first record is the clip's rectangle.
    const CContentGraStream::Node* first = nullptr;
    ASSERT_EQ(page->GetGraphicsItems(&first), 1);
    std::vector<int32_t> types;
    for (const CContentGraStream::Node* node = first; node; node = node->next)
        types.push_back(node->record.type);
    EXPECT_EQ(types, (std::vector<int32_t>{5, 7, 5, 10, 5, 10}));
    // Asked again, the page answers the same list.
    const CContentGraStream::Node* again = nullptr;
    ASSERT_EQ(page->GetGraphicsItems(&again), 1);
    EXPECT_EQ(again, first);
    // The pass leaves the drawing pass to come untouched.
    EXPECT_FALSE(page->IsContentLoaded());
}

}  // namespace
