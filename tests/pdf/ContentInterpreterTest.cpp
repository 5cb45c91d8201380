// The content interpreter: operator dispatch (operand counts and kinds, the
// operand stack's limit, unknown operators, compatibility sections, operands
// and operators in different streams of a content array), the save/restore
// recording, the graphics-state and path operators and the paths they make.
#include "ContentTestSupport.h"

#include "pdf/content/SLSpecialOP.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using contenttest::Page;

namespace {

// One content text, or several for an array, with the state its single painted path must carry.
// The name becomes part of the test's name, so it must be unique and hold only letters, digits and
// underscores.
struct DispatchCase {
    const char* name;
    std::vector<std::string> contents;
    double lineWidth;  // of the one painted path
    int32_t lineCap;
    double ctmA;
};

class ContentDispatch : public ::testing::TestWithParam<DispatchCase> {};

TEST_P(ContentDispatch, StateOfThePaintedPath)
{
    const DispatchCase& c = GetParam();
    Page page;
    // More than one text makes an array of streams, which is how a case spreads operands and their
    // operator over stream borders.
    ASSERT_EQ(page.Run(c.contents, c.contents.size() > 1), 1);
    const auto paths = page.Paths();
    // Fatal, because the checks below index the first path.
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_DOUBLE_EQ(paths[0].second->m_lineWidth, c.lineWidth);
    EXPECT_EQ(paths[0].second->m_lineCap, c.lineCap);
    EXPECT_DOUBLE_EQ(paths[0].second->GetCTM().a, c.ctmA);
}

// A refused operator shows as an untouched default: width 1, cap 0 and scale 1. In "5 xyz 3 w 7
// xyz w" the last w finds no operand, because xyz took the 7 with it, so the width stays 3.
INSTANTIATE_TEST_SUITE_P(
    Operators, ContentDispatch,
    ::testing::Values(
        DispatchCase{"Plain", {"3 w 1 J 2 0 0 2 0 0 cm 0 0 1 1 re f"}, 3, 1, 2},
        // The first eight operands stay; cm then has the wrong count.
        DispatchCase{"FifteenBeforeCm", {"1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 cm 0 0 1 1 re f"}, 1, 0, 1},
        // A fixed-count operator takes the last operands of a longer stack.
        DispatchCase{"ExtraOperandsTakeTheLast", {"7 3 w 9 1 J 5 0 0 1 1 re f"}, 3, 1, 1},
        DispatchCase{"RealForIntegerOperand", {"1.0 J 0 0 1 1 re f"}, 1, 0, 1},
        DispatchCase{"UnknownOperatorDropsItsOperands", {"5 xyz 3 w 7 xyz w 0 0 1 1 re f"}, 3, 0, 1},
        DispatchCase{"NameForNumber", {"/A w 0 0 1 1 re f"}, 1, 0, 1},
        DispatchCase{"CompatibilitySection", {"BX 4 w 2 J EX 0 0 1 1 re f"}, 4, 2, 1},
        DispatchCase{"OperandsInTheStreamBefore", {"6 0 0 6 0", "0 cm 2", "w 0 0 1 1 re", "f"}, 2, 0, 6},
        DispatchCase{"TooFewForRectangle", {"0 0 1 re 0 0 1 1 re f"}, 1, 0, 1}),
    [](const ::testing::TestParamInfo<DispatchCase>& info) { return std::string(info.param.name); });

TEST(ContentInterpreter, ContentWithANonStreamElementIsNotInterpreted)
{
    Page page;
    // The empty text becomes an integer in the array. That one element makes the whole run fail:
    // even the good stream before it leaves no items.
    EXPECT_EQ(page.Run({"0 0 1 1 re f", ""}, true), 0);
    EXPECT_TRUE(page.Items().empty());
    Page other;
    EXPECT_EQ(other.Run({"0 0 1 1 re f", "0 0 2 2 re f"}, true), 1);
    EXPECT_EQ(other.Paths().size(), 2u);
}

TEST(ContentInterpreter, TableSignatures)
{
    size_t count = 0;
    const CSLContentStream::OperatorEntry* full = CSLContentStream::TableOf(CSLContentStream::kModeDraw, &count);
    ASSERT_EQ(count, 73u);
    // Strictly ascending names, so the table is sorted and no operator appears twice. A new entry
    // has to go in its sorted place.
    for (size_t i = 1; i < count; ++i)
        EXPECT_LT(std::string(full[i - 1].name), std::string(full[i].name));
    auto find = [&](const char* name) {
        for (size_t i = 0; i < count; ++i)
            if (std::string(full[i].name) == name)
                return full[i].count;
        // A count that none of the checks below expects, so a name absent from the table fails
        // them.
        return 99;
    };
    // In PDF the number of operands of SC and SCN varies with the colour space; their entries
    // carry a negative count, while cm has its plain six.
    EXPECT_EQ(find("SC"), -4);
    EXPECT_EQ(find("SCN"), -5);
    EXPECT_EQ(find("cm"), 6);
    // The text pass follows marked content (BDC, BMC, EMC) for hidden layers.
    const std::pair<uint32_t, size_t> sizes[] = {{1, 24}, {2, 40}, {3, 44}, {4, 1}, {5, 73}};
    for (const auto& [mode, size] : sizes) {
        CSLContentStream::TableOf(mode, &count);
        EXPECT_EQ(count, size) << "mode " << mode;
    }
}

TEST(ContentInterpreter, SavesAndRestoresStayBalanced)
{
    struct Case {
        const char* content;
        int32_t saves;
        int32_t restores;
        // Each save and each restore puts one item into the list, so two of both make four.
        size_t markerItems;
    };
    const Case cases[] = {
        {"q q Q Q Q", 2, 2, 4},  // the third Q does nothing
        {"q q", 2, 2, 4},        // two restores added at the end
        {"Q", 0, 0, 0},
    };
    for (const Case& c : cases) {
        Page page;
        page.Run({c.content});
        // All these items point to one shared recorder object, which is why comparing the pointer
        // is enough to count them.
        const CSLSpecialOP* marker = page.interpreter.GetSaveRecorder();
        EXPECT_EQ(marker->GetSaves(), c.saves) << c.content;
        EXPECT_EQ(marker->GetRestores(), c.restores) << c.content;
        size_t markers = 0;
        for (const SLGraphicsItem& item : page.Items())
            markers += item.object == marker ? 1 : 0;
        EXPECT_EQ(markers, c.markerItems) << c.content;

        contenttest::RecordingOutput output;
        page.Draw(&output);
        EXPECT_EQ(output.saves, output.restores) << c.content;
        // The recorder sets its depth to the restored handle less one, so 0 at the end means the
        // last restore was given handle 1, the outermost save.
        EXPECT_EQ(output.depth, 0) << c.content;
    }
}

TEST(ContentInterpreter, SaveAndRestoreGluedAcrossStreams)
{
    Page page;
    // The graphics state runs on across the stream border: the Q in the second stream undoes the
    // width 5 set in the first, and the path is stroked with the default 1.
    page.Run({"q 5 w", "Q 0 0 1 1 re S"}, true);
    EXPECT_EQ(page.interpreter.GetSaveRecorder()->GetSaves(), 1);
    EXPECT_EQ(page.interpreter.GetSaveRecorder()->GetRestores(), 1);
    ASSERT_EQ(page.Paths().size(), 1u);
    EXPECT_DOUBLE_EQ(page.Paths()[0].second->m_lineWidth, 1);
    contenttest::RecordingOutput output;
    page.Draw(&output);
    EXPECT_EQ(output.saves, 1);
    EXPECT_EQ(output.restores, 1);
}

TEST(ContentInterpreter, LineParameters)
{
    Page page;
    page.Run({"[3] 0 d 0.7 i 2 j 4 M 0 0 1 1 re S [] 0 d 0 0 1 1 re S [1 2 /x] 5 d 0 0 1 1 re S"});
    const auto paths = page.Paths();
    ASSERT_EQ(paths.size(), 3u);
    // A single dash length is doubled to a dash and an equal gap. Three entries, as in the last
    // path, are kept as they are, with 0 in place of the one that is not a number.
    EXPECT_EQ(paths[0].second->GetDash(), (std::vector<double>{3, 3}));
    // An operand of 0.7 leaves the flatness at 0.
    EXPECT_EQ(paths[0].second->m_flatness, 0);
    EXPECT_EQ(paths[0].second->m_lineJoin, 2);
    EXPECT_DOUBLE_EQ(paths[0].second->m_miterLimit, 4);
    EXPECT_TRUE(paths[1].second->GetDash().empty());
    EXPECT_EQ(paths[2].second->GetDash(), (std::vector<double>{1, 2, 0}));
    EXPECT_DOUBLE_EQ(paths[2].second->GetDashPhase(), 5);
}

TEST(ContentInterpreter, PaintingAndClipping)
{
    struct Case {
        const char* content;
        int32_t paint;
        int32_t clip;
    };
    // W and W* only mark the path; the painting operator that follows completes it. With n a clip
    // path is kept as clip-only, while with f it is both filled and used for clipping.
    const Case cases[] = {
        {"0 0 1 1 re W n", CSLPath::kPaintClipOnly, CSLPath::kClipWinding},
        {"0 0 1 1 re W* n", CSLPath::kPaintClipOnly, CSLPath::kClipEvenOdd},
        {"0 0 1 1 re W f", CSLPath::kPaintFill, CSLPath::kClipWinding},
        {"0 0 m 1 1 l b*", CSLPath::kPaintCloseFillStrokeEvenOdd, CSLPath::kClipNone},
        {"0 0 m 1 1 l F", CSLPath::kPaintFill, CSLPath::kClipNone},
        {"0 0 m 1 1 l B*", CSLPath::kPaintFillStrokeEvenOdd, CSLPath::kClipNone},
    };
    for (const Case& c : cases) {
        Page page;
        page.Run({c.content});
        const auto paths = page.Paths();
        ASSERT_EQ(paths.size(), 1u) << c.content;
        EXPECT_EQ(paths[0].first->m_paint, c.paint) << c.content;
        EXPECT_EQ(paths[0].first->m_clip, c.clip) << c.content;
    }
    // An unpainted path is dropped; painting without a path does nothing,
    // and lines without a current path add nothing.
    Page page;
    // Only the last four operators leave a path: the rectangle ends with n and no clip, f and S
    // then have nothing to paint, and l and h have no current point.
    page.Run({"0 0 1 1 re n f S 5 5 l h 0 0 m 2 2 l S"});
    const auto paths = page.Paths();
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_EQ(paths[0].first->GetSegments().size(), 6u);  // m, x, y, l, x, y
}

TEST(ContentInterpreter, SegmentsAndBounds)
{
    Page page;
    page.Run({"10 20 m 30 5 -50 90 40 60 c 1 1 2 2 v 3 3 4 4 y h s"});
    const auto paths = page.Paths();
    ASSERT_EQ(paths.size(), 1u);
    std::vector<int32_t> markers;
    for (const CSLPath::Segment& s : paths[0].first->GetSegments())
        markers.push_back(s.kind);
    // An operator adds one entry for itself and one for each coordinate, all of its kind: c gives
    // 1 + 6 sevenfold 2s, v and y five entries each. The two 6s are the h and the closing done by
    // s.
    EXPECT_EQ(markers, (std::vector<int32_t>{0, 0, 0, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 4, 4, 4, 4, 4, 6, 6}));
    double box[4];
    paths[0].first->GetBBox(box, nullptr);
    // Control points do not widen the bounds.
    EXPECT_EQ(std::vector<double>(box, box + 4), (std::vector<double>{2, 2, 40, 60}));
}

TEST(ContentInterpreter, ExtGStateThroughTheResources)
{
    Page page;
    page.Book().Define(7, page.Book().Parse("<< /CA 0.5 /ca 0.25 /BM [/Hue /Multiply] /AIS true >>"));
    // The name /Missing is not in the resources; that gs is passed over and the values set by /G1
    // stay.
    page.Run({"/G1 gs /Missing gs 0 0 1 1 re S"}, false, "<< /ExtGState << /G1 7 0 R >> >>");
    const auto paths = page.Paths();
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_DOUBLE_EQ(paths[0].second->m_strokeAlpha, 0.5);
    EXPECT_DOUBLE_EQ(paths[0].second->m_fillAlpha, 0.25);
    // Of the two names in the /BM array the first one, /Hue, decides.
    EXPECT_EQ(paths[0].second->m_blendMode, 13);
    EXPECT_TRUE(paths[0].second->m_alphaIsShape);
}

TEST(ContentInterpreter, InlineImageDataIsNotReadAsOperators)
{
    Page page;
    page.Run({"BI /W 2 /H 1 /BPC 8 /CS /G ID \x01 f S 0 0 1 1 re\nEI 0 0 2 2 re f"});
    const auto paths = page.Paths();
    ASSERT_EQ(paths.size(), 1u);
    double box[4];
    paths[0].first->GetBBox(box, nullptr);
    // The right edge of the 2 by 2 rectangle: reading goes on normally after EI.
    EXPECT_EQ(box[2], 2);
}

TEST(ContentInterpreter, NonFiniteGeometryNeverReachesTheOutput)
{
    Page page;
    // Forty scales of 2 * 10^9 multiply beyond the range of doubles.
    std::string content;
    // The product passes the largest double, about 1.8 * 10^308, at the 34th factor.
    for (int i = 0; i < 40; ++i)
        content += "2000000000 0 0 2000000000 0 0 cm ";
    page.Run({content + "0 0 1 1 re f 0 0 m 1 1 l S"});
    // Both paths still enter the list; they are held back only when the page is drawn.
    ASSERT_EQ(page.Paths().size(), 2u);
    contenttest::RecordingOutput output;
    page.Draw(&output);
    for (const std::string& entry : output.log) {
        // The search is tied to position 0, so it asks whether the entry begins with the word.
        // Other entries, such as saves, are allowed.
        EXPECT_NE(entry.rfind("fill", 0), 0u) << entry;
        EXPECT_NE(entry.rfind("stroke", 0), 0u) << entry;
    }
}

}  // namespace
