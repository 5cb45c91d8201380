// The readers of SVG geometry text: points of polylines, path data with every
// command in both forms, and preserveAspectRatio.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "epub/xhtml/SVGGeometry.h"

namespace {

struct P {
    int32_t type;
    double x;
    double y;
};

void ExpectPoints(const std::vector<P>& expected, const std::vector<EKPathPoint>& actual, const std::string& what)
{
    ASSERT_EQ(expected.size(), actual.size()) << what;
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(expected[i].type, actual[i].type) << what << " #" << i;
        EXPECT_DOUBLE_EQ(expected[i].x, actual[i].x) << what << " #" << i;
        EXPECT_DOUBLE_EQ(expected[i].y, actual[i].y) << what << " #" << i;
    }
}

TEST(SVGGeometryTest, PathData)
{
    struct Case {
        const wchar_t* d;
        std::vector<P> points;
    };
    const Case cases[] = {
        {L"M10 10 l5 5 z", {{1, 10, 10}, {3, 15, 15}, {7, 0, 0}}},
        // A lower-case m at the start is absolute; further pairs are lines.
        {L"m1,2 3,4", {{1, 1, 2}, {3, 4, 6}}},
        {L"M0 0 10 10", {{1, 0, 0}, {3, 10, 10}}},
        {L"M1 1H5V7h-1v-2", {{1, 1, 1}, {3, 5, 1}, {3, 5, 7}, {3, 4, 7}, {3, 4, 5}}},
        // Signs separate numbers; a cubic and its smooth continuation.
        {L"M0 0C1-1 2-2 3 0S5 2 6 0", {{1, 0, 0}, {5, 1, -1}, {0, 2, -2}, {0, 3, 0}, {5, 4, 2}, {0, 5, 2}, {0, 6, 0}}},
        {L"M0 0q1 1 2 0t2 0", {{1, 0, 0}, {4, 1, 1}, {0, 2, 0}, {4, 3, -1}, {0, 4, 0}}},
        // A cubic with five numbers adds nothing; arcs add nothing.
        {L"M0 0C1 2 3 4 5A1 1 0 0 1 9 9L1 1", {{1, 0, 0}, {3, 1, 1}}},
        // Exponents belong to their number.
        {L"M1e1 2E-1", {{1, 10, 0.2}}},
        // After a close, relative moves start from the closed figure's start.
        {L"M5 5l1 0zl0 1", {{1, 5, 5}, {3, 6, 5}, {7, 0, 0}, {3, 5, 6}}},
        // Numbers before the first command, and left over, are dropped.
        {L"3 4 M1 2 3", {{1, 1, 2}}},
        {L"", {}},
    };
    for (const Case& c : cases)
        ExpectPoints(c.points, ReadSVGPathData(c.d), std::string(c.d, c.d + wcslen(c.d)));
}

TEST(SVGGeometryTest, Points)
{
    struct Case {
        const wchar_t* text;
        std::vector<std::pair<double, double>> pairs;
    };
    const Case cases[] = {
        {L"10,20 30,40", {{10, 20}, {30, 40}}},
        // Numbers separated only by blanks are pairs with x 0.
        {L"10 20", {{0, 10}, {0, 20}}},
        // A pair whose y part has no digit is dropped.
        {L"1, 2  3,", {{0, 2}}},
        {L"", {}},
    };
    for (const Case& c : cases) {
        const std::vector<EKPointPair> pairs = ReadSVGPoints(c.text);
        ASSERT_EQ(c.pairs.size(), pairs.size()) << std::string(c.text, c.text + wcslen(c.text));
        for (size_t i = 0; i < pairs.size(); ++i) {
            EXPECT_EQ(c.pairs[i].first, pairs[i].x);
            EXPECT_EQ(c.pairs[i].second, pairs[i].y);
        }
    }
}

TEST(SVGGeometryTest, AspectRatio)
{
    struct Case {
        const wchar_t* text;
        int32_t x, y;
        bool slice;
    };
    const Case cases[] = {
        {L"xMidYMid slice", 2, 2, true},
        {L"xMinYMax", 1, 3, false},
        {L"xMaxYMin meet", 3, 1, false},
        {L"none", 0, 0, false},
        {L"xmidymid slice", 0, 0, false},  // position checks are case-sensitive
        {L"xMidYMid  slice", 2, 2, true},
    };
    for (const Case& c : cases) {
        EKSVGView view;
        view.alignX = 9;
        ReadAspectRatio(c.text, view);
        EXPECT_EQ(c.x, view.alignX) << std::string(c.text, c.text + wcslen(c.text));
        EXPECT_EQ(c.y, view.alignY);
        EXPECT_EQ(c.slice, view.slice);
    }
}

}  // namespace
