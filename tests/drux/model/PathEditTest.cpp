// The path editor: the abbreviated text it generates, which reads back into
// the same commands, and the segment elements of old versions, which
// draw what the abbreviated text draws.
#include <gtest/gtest.h>

#include "ResourceTestSupport.h"
#include "drux/core/XPLDocContext.h"
#include "drux/pages/XPLPath.h"
#include "drux/pages/XPLPathEditor.h"
#include "drux/schema/SchemaBuilder.h"

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace {

using namespace modeltest;

// A new path made the way the resource editor makes one, with its editor.
struct EditedPath {
    // Declared before the path, so it is destroyed after it; the path keeps a plain pointer to
    // this context.
    CXPLDocContext Context{CUnicodeString(L"/")};
    CXPLPath Path;
    CXPLPathEditor* Editor = nullptr;

    EditedPath()
    {
        Context.ParseLog.Enable(true);
        // The context and the ID are set before the path is initialized and its editor is asked
        // for, so the editor starts from a path that already has both.
        Path.Context = &Context;
        Path.ID = 9;
        Path.InitNewPath();
        // The cast gives null if the path's editor is of another type, which is why tests check
        // the pointer before using it.
        Editor = dynamic_cast<CXPLPathEditor*>(Path.GetEditor());
    }
};

std::string PathEditNarrow(const std::wstring& text)
{
    // Each wide character is cut down to one char. That is enough for path text, which is made of
    // ASCII letters, digits, signs and blanks.
    return std::string(text.begin(), text.end());
}

TEST(PathEdit, OperandsAreRoundedToThreeDecimals)
{
    // Trailing zeros and a bare decimal point are left out, so 2 stays "2". A small negative value
    // keeps its sign as "-0", and 1e-9 becomes "0" and not an exponent.
    const struct {
        double Value;
        const char* Text;
    } cases[] = {
        {1.5, "1.5"}, {2, "2"}, {1.2344, "1.234"}, {1.2346, "1.235"}, {-0.0004, "-0"}, {-1.5, "-1.5"}, {1e-9, "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Value);
        EditedPath path;
        ASSERT_NE(nullptr, path.Editor);
        ASSERT_EQ(0, path.Editor->AddStart(c.Value, 0));
        EXPECT_EQ(std::string("S ") + c.Text + " 0", PathEditNarrow(CXPLPathEditor::GenerateAbbreviatedData(path.Path)));
    }
}

TEST(PathEdit, GeneratedTextReadsBackIntoTheSameCommands)
{
    EditedPath made;
    ASSERT_NE(nullptr, made.Editor);
    CXPLPathEditor& editor = *made.Editor;
    ASSERT_EQ(0, editor.AddStart(1.25, -2));
    // The fourth decimal is lost in the text, which says 100. The value read back therefore
    // differs by 0.0004, within the 0.001 allowed at the end.
    ASSERT_EQ(0, editor.AddLine(100.0004, 0));
    ASSERT_EQ(0, editor.AddQuadraticBezier(120, 10, 130, 40));
    ASSERT_EQ(0, editor.AddCubicBezier(140, 50, 150, 60, 160, 70.5));
    // The two flags come first in the call but fourth and fifth in the text: size 30 20, angle 15,
    // then 1 0 for true and false, then the end point 200 80.
    ASSERT_EQ(0, editor.AddArc(true, false, 30, 20, 15, 200, 80));
    ASSERT_EQ(0, editor.AddClose(true));
    // Corners in reverse order: the rectangle stands at the first corner.
    ASSERT_EQ(0, editor.AddRect(__DK_BOX{50, 60, 10, 20}));
    ASSERT_EQ(0, editor.AddEllipse(300, 300, 40, 0.25, 30));
    const std::wstring text = CXPLPathEditor::GenerateAbbreviatedData(made.Path);
    EXPECT_EQ("S 1.25 -2 L 100 0 Q 120 10 130 40 B 140 50 150 60 160 70.5 A 30 20 15 1 0 200 80 C "
              "R 50 60 40 40 E 300 300 40 0.25 30",
              PathEditNarrow(text));

    CXPLPath read;
    ASSERT_EQ(0, read.SetAbbreviatedData(text.c_str()));
    EXPECT_EQ(made.Path.Commands, read.Commands);
    // Checked with an assertion because the loop below indexes both lists by the length of one.
    ASSERT_EQ(made.Path.Coordinates.size(), read.Coordinates.size());
    for (size_t i = 0; i < read.Coordinates.size(); ++i)
        EXPECT_NEAR(made.Path.Coordinates[i], read.Coordinates[i], 0.001) << i;
}

TEST(PathEdit, APathBegunWithoutAStartReadsBackWithoutWarnings)
{
    for (int begin : {0, 1}) {
        SCOPED_TRACE(begin);
        EditedPath made;
        ASSERT_NE(nullptr, made.Editor);
        // Both calls are made on an empty path, where there is no current point yet. The editor
        // must supply a start at 0 0 itself.
        ASSERT_EQ(0, begin == 0 ? made.Editor->AddLine(5, 6) : made.Editor->AddCurrent(5, 6));
        ASSERT_EQ(0, made.Editor->AddLine(10, 0));
        const std::wstring text = CXPLPathEditor::GenerateAbbreviatedData(made.Path);
        // Searching backwards from position 0 can match only at the very beginning, so this tests
        // for a prefix.
        EXPECT_EQ(0u, text.rfind(L"S 0 0 ", 0)) << PathEditNarrow(text);

        CXPLDocContext context{CUnicodeString(L"/")};
        context.ParseLog.Enable(true);
        CXPLPath read;
        // Without a context the path would have no log to write to, and the count of 0 below would
        // prove nothing.
        read.Context = &context;
        EXPECT_EQ(0, read.SetAbbreviatedData(text.c_str()));
        EXPECT_EQ(0u, context.ParseLog.GetCount());
    }
}

// The "Path" element written by the editor for the version and subset.
druxtest::WrittenXML PathEditWrite(CXPLPathEditor& editor, uint32_t subset, int32_t version)
{
    return druxtest::WriteXMLText(L"/Doc_1/", [&](IEosXMLSAXWriter* writer) {
        writer->StartElement(L"Path", nullptr);
        // The editor writes its attributes and children into the element just opened. The result
        // is kept so that the element is closed even when writing fails.
        const int rc = editor.WriteXML(writer, subset, version);
        writer->EndElement(L"Path", nullptr);
        return rc;
    });
}

TEST(PathEdit, OldVersionsWriteSegmentsThatDrawWhatTheTextDraws)
{
    EditedPath made;
    ASSERT_NE(nullptr, made.Editor);
    ASSERT_EQ(0, made.Editor->AddRect(__DK_BOX{10, 10, 50, 30}));
    ASSERT_EQ(0, made.Editor->AddEllipse(100, 80, 20, 0.2, 30));
    ASSERT_EQ(0, made.Editor->SetFill(true));
    ASSERT_EQ(0, made.Editor->SetFillRule(2));

    const druxtest::WrittenXML old = PathEditWrite(*made.Editor, kXPLSubsetFull, kXPLVersion1_0);
    ASSERT_EQ(0, old.Code);
    // Version 1.0 has no rectangle segment here: the box from 10 10 to 50 30 becomes a start,
    // three lines and a close, which draws the fourth side. The last start belongs to the ellipse.
    EXPECT_EQ(0u, old.Text.find("<Path ID=\"9\" Fill=\"true\" Rule=\"Even-Odd\"><Start>10 10</Start><Line>50 10</Line>"
                                "<Line>50 30</Line><Line>10 30</Line><Close>true</Close><Start>"))
        << old.Text;
    EXPECT_EQ(std::string::npos, old.Text.find("<Rect")) << old.Text;
    EXPECT_EQ(std::string::npos, old.Text.find("<Ellipse")) << old.Text;

    // Read back at 1.0, the segments cover what the new text covers.
    TestDocument test(kXPLVersion1_0);
    const size_t open = old.Text.find("<Path");
    auto resource = LoadResource(test, ResWith("<Paths>" + old.Text.substr(open) + "</Paths>"));
    auto* read = dynamic_cast<CXPLPath*>(resource->LookupUnit(9, kXPLUnitPath));
    ASSERT_NE(nullptr, read);
    EXPECT_TRUE(read->Fill);
    EXPECT_EQ(2, static_cast<int>(read->Rule));
    EXPECT_EQ((std::vector<uint8_t>{1, 3, 3, 3, 7, 1, 5, 5, 5, 5, 7}), read->Commands);
    // Every curve's end and middle lie on the ellipse (centre (100, 80),
    // radius 20, eccentricity 0.2, turned by 30 degrees).
    const double a = 20;
    // The short radius follows from the eccentricity e as a * (1 - e) / (1 + e); with e = 0.2 that
    // is 20 * 0.8 / 1.2, about 13.33.
    const double b = a * 0.8 / 1.2;
    const double phi = 30 * std::numbers::pi / 180;
    // Moves the point to the centre, turns it back by 30 degrees and scales it by the two radii,
    // so a result of 1 means that it lies on the outline.
    auto onEllipse = [&](double x, double y) {
        const double dx = x - 100;
        const double dy = y - 80;
        const double u = dx * std::cos(phi) + dy * std::sin(phi);
        const double v = -dx * std::sin(phi) + dy * std::cos(phi);
        return std::sqrt(u * u / (a * a) + v * v / (b * b));
    };
    // A start or line takes 2 numbers, a curve 6 and a close 1. The rectangle uses 9 and the
    // ellipse 27, 36 in all.
    ASSERT_EQ(2u + 2 + 2 + 2 + 1 + 2 + 4 * 6 + 1, read->Coordinates.size());
    // Skips the 9 numbers of the rectangle, so c points at the start of the ellipse.
    const double* c = read->Coordinates.data() + 9;
    EXPECT_NEAR(1.0, onEllipse(c[0], c[1]), 0.001);
    __DK_POS from{c[0], c[1]};
    for (int quarter = 0; quarter < 4; ++quarter) {
        // Each curve holds two control points, q[0] to q[3], and its end, q[4] and q[5]. Its
        // beginning is not stored but is the end of the curve before, carried along in from.
        const double* q = c + 2 + quarter * 6;
        EXPECT_NEAR(1.0, onEllipse(q[4], q[5]), 0.001) << quarter;
        // The middle of a cubic curve, at t = 1/2, is its four points weighted 1, 3, 3, 1 and
        // divided by 8. Checking it catches control points that are wrong although the ends fit.
        const double mx = (from.x + 3 * q[0] + 3 * q[2] + q[4]) / 8;
        const double my = (from.y + 3 * q[1] + 3 * q[3] + q[5]) / 8;
        EXPECT_NEAR(1.0, onEllipse(mx, my), 0.001) << quarter;
        from = {q[4], q[5]};
    }

    // The arc rule at 1.0: the text subset leaves arcs out, the full one
    // writes them; from 1.1 the path is one abbreviated text, and a rule of
    // an unfilled path is not written.
    EditedPath arc;
    ASSERT_EQ(0, arc.Editor->AddStart(0, 0));
    ASSERT_EQ(0, arc.Editor->AddArc(false, true, 5, 5, 0, 10, 0));
    ASSERT_EQ(0, arc.Editor->SetFillRule(2));
    EXPECT_EQ(std::string::npos, PathEditWrite(*arc.Editor, kXPLSubsetA, kXPLVersion1_0).Text.find("<Arc"));
    EXPECT_NE(std::string::npos, PathEditWrite(*arc.Editor, kXPLSubsetFull, kXPLVersion1_0).Text.find("<Arc"));
    // The same subset that left the arc out at 1.0 keeps it here, as the rule concerns arc
    // segments and not the arc command in the text.
    const druxtest::WrittenXML text = PathEditWrite(*arc.Editor, kXPLSubsetA, kXPLVersion1_1);
    ASSERT_EQ(0, text.Code);
    EXPECT_NE(std::string::npos, text.Text.find("<Path ID=\"9\"><AbbreviatedData>S 0 0 A 5 5 0 0 1 10 0</AbbreviatedData>"))
        << text.Text;

    EditedPath empty;
    // A path without commands is refused with its own code, even at version 1.3 with the full
    // subset.
    EXPECT_EQ(kXPLPathEditWriteEmpty, PathEditWrite(*empty.Editor, kXPLSubsetFull, kXPLVersion1_3).Code);
}

TEST(PathEdit, TheUpdateBracketIsAFlag)
{
    EditedPath made;
    ASSERT_NE(nullptr, made.Editor);
    // Two calls to begin are closed by a single end, so brackets do not nest: an inner end also
    // closes the outer update.
    made.Editor->BeginUpdate();
    made.Editor->BeginUpdate();
    EXPECT_TRUE(made.Editor->UpdateOpen);
    made.Editor->EndUpdate();
    EXPECT_FALSE(made.Editor->UpdateOpen);
    // The interface may be a base at another address within the editor. Casting back down to the
    // editor before comparing makes both sides the address of the whole object.
    EXPECT_EQ(static_cast<void*>(made.Editor),
              static_cast<void*>(static_cast<CXPLPathEditor*>(
                  static_cast<IXEKPathEditor*>(made.Path.QueryInterface(kXEKIIDPathEditor)))));
}

}  // namespace
