// The data of a path as read: the text form of a start segment, and the
// check at the end of the data (an action area's end), which keeps the
// segments in order or drops them for abbreviated text.
#include <gtest/gtest.h>

#include "ModelTestSupport.h"
#include "drux/pages/XPLPath.h"
#include "drux/pages/XPLPathData.h"
#include "drux/schema/SchemaBuilder.h"
#include "package/xml/SAXReader.h"

#include <vector>

namespace {

using namespace modeltest;

// Wraps a text in the value type that the conversion takes, marked as text, since the conversion
// looks at the type as well as the content.
XMLSAXValue TextValue(const wchar_t* text)
{
    XMLSAXValue value;
    value.type = XMLSAXValue::kText;
    value.text = text;
    return value;
}

TEST(PathData, AStartSegmentReadsAPosition)
{
    CXPLPathStartData start;
    // Blanks before, between and after the two numbers are skipped, and the numbers may be
    // fractional or negative.
    EXPECT_EQ(0, XPLConvertText(&start, TextValue(L" 12.5  -3 ")));
    EXPECT_EQ(12.5, start.Point.x);
    EXPECT_EQ(-3, start.Point.y);
    // A blank text or a single number is refused; the point stays.
    EXPECT_NE(0, XPLConvertText(&start, TextValue(L"   ")));
    EXPECT_NE(0, XPLConvertText(&start, TextValue(L"7")));
    EXPECT_EQ(-3, start.Point.y);
    // A value that is already an integer is refused too: a position needs two numbers and is read
    // from text only.
    XMLSAXValue number;
    number.type = XMLSAXValue::kInt;
    number.integer = 4;
    EXPECT_NE(0, XPLConvertText(&start, number));
}

TEST(PathData, TheEndOfTheDataChecksTheFirstSegment)
{
    enum Kind { kStart, kLine, kRect, kEllipse };
    const struct {
        const char* Name;
        std::vector<Kind> Segments;
        const wchar_t* Abbreviated;  // null: none
        int Result;
        size_t Kept;
    } cases[] = {
        {"no segment", {}, nullptr, kXPLPathNoData, 0},
        {"a line first", {kLine, kStart}, nullptr, kXPLPathNoStart, 2},
        {"a start, then lines", {kStart, kLine, kLine}, nullptr, 0, 3},
        {"a rectangle", {kRect}, nullptr, 0, 1},
        {"an ellipse, then a line", {kEllipse, kLine}, nullptr, 0, 2},
        {"abbreviated text replaces the segments", {kLine}, L"M 0 0 L 1 1", 0, 0},
        {"empty abbreviated text is dropped", {kStart}, L"", 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // A new document for each case gives an empty log, so entry 0 below can only come from
        // this case.
        TestDocument test(kXPLVersion1_3);
        CXPLPath path;
        path.ID = 31;
        // The owner links the path to the document's context, and through it to the parse log
        // where a refusal is recorded.
        path.SetOwner(test.Document.get());
        for (Kind kind : c.Segments) {
            // The list is made only with the first segment, so the case without segments runs with
            // a null list and not an empty one.
            if (path.Data == nullptr)
                path.Data = new std::vector<CXPLPathData*>();
            switch (kind) {
            case kStart:
                path.Data->push_back(new CXPLPathStartData());
                break;
            case kLine:
                path.Data->push_back(new CXPLPathLineData());
                break;
            case kRect:
                path.Data->push_back(new CXPLPathRectData());
                break;
            case kEllipse:
                path.Data->push_back(new CXPLPathEllipseData());
                break;
            }
        }
        // Null means no abbreviated text at all, while an empty text is assigned and must then be
        // removed by the check, leaving the segments as they were.
        if (c.Abbreviated != nullptr) {
            path.AbbreviatedData = new CXPLPath::AnsiString();
            path.AbbreviatedData->Assign(c.Abbreviated);
        }
        EXPECT_EQ(c.Result, path.CompleteData());
        // A refusal does not clear the list: "a line first" returns its code and still has both
        // segments. Only abbreviated text with content brings the count to 0.
        EXPECT_EQ(c.Kept, path.Data != nullptr ? path.Data->size() : 0u);
        EXPECT_EQ(c.Abbreviated != nullptr && c.Abbreviated[0] != 0, path.AbbreviatedData != nullptr);
        // A refusal is recorded with the path's unit ID.
        if (c.Result != 0) {
            // The entry is read before the codes are taken, because taking them empties the log.
            const XPLParseLogEntry* entry = test.Context().ParseLog.GetLogEntry(0);
            ASSERT_NE(nullptr, entry);
            EXPECT_EQ(31, entry->Number);
        }
        // The value returned and the code recorded are the same number, and a good result records
        // nothing.
        const std::vector<int64_t> expected =
            c.Result != 0 ? std::vector<int64_t>{c.Result} : std::vector<int64_t>{};
        EXPECT_EQ(expected, test.TakeCodes());
    }
}

}  // namespace
