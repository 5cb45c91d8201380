// The keys of stamps, watermarks, squares, circles, polygons, polylines and
// lines: read from the file, changed through their editors (with what the
// editors refuse or clamp) and written back, then saved into the book and
// read again by the kit and by qpdf.
#include "AnnotationTestSupport.h"

#include "pdf/annotations/DLAnnotationEditor.h"
#include "pdf/annotations/DLAnnotationKinds.h"
#include "pdf/parser/PDFParser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace {

using annottest::AnnotatedFile;
using annottest::ListOf;
using annottest::Query;
using pdfdoc::MemoryDoc;

// A plain substring search: a part counts as found wherever it stands in the text, whichever
// object or key it belongs to.
bool ShapeHas(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Asks each of seven annotations for every editor id in turn, so an editor that answers for the
// wrong kind fails the test just as a missing one does.
TEST(AnnotationShapeKeys, EachKindAnswersItsOwnEditor)
{
    MemoryDoc document(AnnotatedFile("[5 0 R 6 0 R 7 0 R 8 0 R 9 0 R 10 0 R 11 0 R]",
                                     {"<< /Subtype /Stamp >>", "<< /Subtype /Watermark >>", "<< /Subtype /Square >>",
                                      "<< /Subtype /Circle >>", "<< /Subtype /Polygon >>", "<< /Subtype /PolyLine >>",
                                      "<< /Subtype /Line >>"}));
    ASSERT_EQ(document.Opened(), 1);
    CDLAnnotList* list = ListOf(document);
    ASSERT_EQ(list->GetCount(), 7);
    // The two editors shared by all kinds here but the watermark, which has no markup editor and
    // is therefore spelled out in the table without this set.
    const std::set<int32_t> markup = {kDPKInterfaceAnnotationEditor, kDPKInterfaceMarkupAnnotEditor};
    // Works on a copy of the shared set, so the id added for one kind does not turn up in the next
    // kind's answers.
    auto with = [&](int32_t id) {
        std::set<int32_t> ids = markup;
        ids.insert(id);
        return ids;
    };
    // One entry per annotation, in the order of the array in the file: squares and circles share
    // the rectangle editor, polygons and polylines the polygon editor.
    const std::set<int32_t> answers[] = {
        with(kDPKInterfaceStampAnnotEditor),
        {kDPKInterfaceAnnotationEditor, kDPKInterfaceWatermarkAnnotEditor},
        with(kDPKInterfaceRectAnnotEditor),
        with(kDPKInterfaceRectAnnotEditor),
        with(kDPKInterfacePolyAnnotEditor),
        with(kDPKInterfacePolyAnnotEditor),
        with(kDPKInterfaceLineAnnotEditor),
    };
    for (int32_t i = 0; i < 7; ++i) {
        // The walk relies on the editor ids being consecutive numbers from the first to the last
        // named here. The list editor's id lies among them but belongs to the list, so it is left
        // out.
        for (int32_t id = kDPKInterfaceAnnotationEditor; id <= kDPKInterfaceLineAnnotEditor; ++id) {
            if (id != kDPKInterfaceAnnotListEditor) {
                EXPECT_EQ(list->GetAt(i)->QueryInterface(id) != nullptr, answers[i].count(id) == 1) << i << " " << id;
            }
        }
    }
    // The list editor makes every one of them.
    auto* adder = Query<IDPKAnnotListEditor>(list, kDPKInterfaceAnnotListEditor);
    ASSERT_NE(adder, nullptr);
    // Five of the seven kinds are made here; circles and polygons are added in
    // EditedKindsSaveAndReadBack.
    for (int32_t code : {kDLAnnotStamp, kDLAnnotWatermark, kDLAnnotSquare, kDLAnnotPolyLine, kDLAnnotLine})
        EXPECT_EQ(adder->AddAnnotation(code)->GetSubtype(), code);
}

// Covers how a stamp's Name becomes an icon code and when writing keeps, replaces or removes the
// file's Name. An unknown name reads as Draft, so the code alone cannot tell a chosen Draft from a
// name that was not understood.
TEST(AnnotationShapeKeys, StampNamesAndTheNamesOfOtherTools)
{
    MemoryDoc document(AnnotatedFile("[5 0 R 6 0 R 7 0 R 8 0 R 9 0 R]",
                                     {"<< /Subtype /Stamp /Rect [0 0 10 10] /Name /Draft >>",
                                      "<< /Subtype /Stamp /Rect [0 0 10 10] >>",
                                      "<< /Subtype /Stamp /Rect [0 0 10 10] /Name /Custom >>",
                                      "<< /Subtype /Stamp /Rect [0 0 10 10] /Name /ForPublicRelease >>",
                                      "<< /Subtype /Stamp /Rect [0 0 10 10] /Name (Approved) >>"}));
    ASSERT_EQ(document.Opened(), 1);
    CDLAnnotList* list = ListOf(document);
    ASSERT_EQ(list->GetCount(), 5);
    auto icon = [&](int32_t i) { return Query<IDPKStampAnnot>(list->GetAt(i), kDPKInterfaceStampAnnot)->GetIcon(); };
    // Draft is also the answer for a missing Name, for a name not in the kit's table and for a
    // Name that is a string: (Approved) does not count as the name /Approved.
    EXPECT_EQ(icon(0), kDLStampDraft);
    EXPECT_EQ(icon(1), kDLStampDraft);
    EXPECT_EQ(icon(2), kDLStampDraft);
    EXPECT_EQ(icon(3), kDLStampForPublicRelease);
    EXPECT_EQ(icon(4), kDLStampDraft);
    // Draft is the default and not written; a name of another tool stays
    // while no stamp was chosen (it would otherwise come back as Draft).
    annottest::ExpectWritten(list, {{0, {"/Subtype /Stamp"}, {"/Name"}},
                               {1, {"/Subtype /Stamp"}, {"/Name"}},
                               {2, {"/Name /Custom"}, {}},
                               {3, {"/Name /ForPublicRelease"}, {}},
                               {4, {}, {"/Name"}}});

    auto editor = [&](int32_t i) { return Query<IDPKStampAnnotEditor>(list->GetAt(i), kDPKInterfaceStampAnnotEditor); };
    // Replaces a name the kit does not know. From here on the annotation has a chosen stamp, so
    // the old /Custom is no longer kept when it is written.
    editor(2)->SetIcon(kDLStampAsIs);
    EXPECT_EQ(list->GetAnnotation(2)->GetState(), kDLModified);
    // The setter neither refuses nor clamps a code: 20 is stored and answered as it is. Only the
    // writing looks for a name to go with it and, finding none, leaves ForPublicRelease.
    editor(3)->SetIcon(20);
    EXPECT_EQ(icon(3), 20);
    editor(1)->SetIcon(kDLStampTopSecret);
    // A chosen Draft removes the other tool's name.
    MemoryDoc custom(AnnotatedFile("[5 0 R]", {"<< /Subtype /Stamp /Rect [0 0 10 10] /Name /Custom >>"}));
    // A fresh document is needed, because the /Custom stamp of the first one has already been
    // given another icon.
    ASSERT_EQ(custom.Opened(), 1);
    // The icon already reads as Draft before this call, so the stored code does not change. The
    // name goes away because a choice was made, which the setter has to record even when the value
    // is the same.
    Query<IDPKStampAnnotEditor>(ListOf(custom)->GetAt(0), kDPKInterfaceStampAnnotEditor)->SetIcon(kDLStampDraft);
    annottest::ExpectWritten(ListOf(custom), {{0, {"/Subtype /Stamp"}, {"/Name"}}});
    // A code outside the table leaves Name as it was.
    annottest::ExpectWritten(list, {{2, {"/Name /AsIs"}, {"/Custom"}},
                               {3, {"/Name /ForPublicRelease"}, {}},
                               {1, {"/Name /TopSecret"}, {}}});
}

// Offsets are treated differently by their source: those in the file are taken unchanged, even
// outside 0 to 1, while the editor's setters clamp to that range. Matrix is all or nothing: six
// leading numbers or no matrix.
TEST(AnnotationShapeKeys, WatermarkFixedPrintReadClampedAndWritten)
{
    MemoryDoc document(AnnotatedFile(
        "[5 0 R 6 0 R 7 0 R 8 0 R]",
        {"<< /Subtype /Watermark /Rect [0 0 10 10] /FixedPrint << /Type /FixedPrint /H 0.00005 /V 0 >> >>",
         "<< /Subtype /Watermark /Rect [0 0 10 10] /FixedPrint << /Matrix [1 0 0 1 5 6.5 7 8] /H 1.5 /V -2 >> >>",
         "<< /Subtype /Watermark /Rect [0 0 10 10] /FixedPrint << /Matrix [1 0 0 1 /x 6] /H /a >> >>",
         "<< /Subtype /Watermark /Rect [0 0 10 10] /FixedPrint << /Matrix [1 0 0 1 5] >> >>"}));
    ASSERT_EQ(document.Opened(), 1);
    CDLAnnotList* list = ListOf(document);
    ASSERT_EQ(list->GetCount(), 4);
    auto mark = [&](int32_t i) { return Query<IDPKWatermarkAnnot>(list->GetAt(i), kDPKInterfaceWatermarkAnnot); };
    // The first dictionary has no Matrix, and its tiny H is still read exactly. Only writing
    // treats 0.00005 as nothing. That is not a matter of printed digits, since six decimals would
    // show it as 0.000050.
    EXPECT_EQ(mark(0)->GetMatrix(), nullptr);
    EXPECT_EQ(mark(0)->GetHorizontalOffset(), 0.00005);
    // Eight numbers give a matrix of the first six; offsets are read as
    // they stand.
    ASSERT_NE(mark(1)->GetMatrix(), nullptr);
    // Index 5 is the last number kept: of [1 0 0 1 5 6.5 7 8] the matrix takes 1 0 0 1 5 6.5 and
    // ignores 7 and 8.
    EXPECT_EQ(mark(1)->GetMatrix()[5], 6.5);
    EXPECT_EQ(mark(1)->GetHorizontalOffset(), 1.5);
    EXPECT_EQ(mark(1)->GetVerticalOffset(), -2);
    // A name among the six, or five numbers: no matrix.
    EXPECT_EQ(mark(2)->GetMatrix(), nullptr);
    // H holds a name instead of a number and reads as 0. Unlike a bad entry in Matrix, it spoils
    // nothing but itself.
    EXPECT_EQ(mark(2)->GetHorizontalOffset(), 0);
    EXPECT_EQ(mark(3)->GetMatrix(), nullptr);

    // A FixedPrint that holds nothing is removed, and the common keys are
    // written all the same (an edit of the rectangle reaches the file).
    list->GetAnnotation(0)->SetRect(DPKBox{1, 9, 9, 1});
    // The box is given as left, top, right, bottom, but Rect is written as left, bottom, right,
    // top: {1, 9, 9, 1} becomes 1 1 9 9.
    annottest::ExpectWritten(list, {{0, {"/Subtype /Watermark", "/Rect [ 1.000000 1.000000 9.000000 9.000000 ]"},
                                {"/FixedPrint"}}});

    auto editor = [&](int32_t i) {
        return Query<IDPKWatermarkAnnotEditor>(list->GetAt(i), kDPKInterfaceWatermarkAnnotEditor);
    };
    // Values past either end stop at the end: 1.5 becomes 1 and -0.2 becomes 0. NaN needs care of
    // its own, as it compares false with both bounds and would pass through a clamp made of two
    // comparisons; it is stored as 0.
    const struct {
        double set, stored;
    } offsets[] = {{1.5, 1}, {-0.2, 0}, {0.25, 0.25}, {std::nan(""), 0}};
    for (const auto& c : offsets) {
        editor(2)->SetHorizontalOffset(c.set);
        editor(2)->SetVerticalOffset(c.set);
        EXPECT_EQ(mark(2)->GetHorizontalOffset(), c.stored) << c.set;
        EXPECT_EQ(mark(2)->GetVerticalOffset(), c.stored) << c.set;
    }
    EXPECT_EQ(list->GetAnnotation(2)->GetState(), kDLModified);
    // No matrix and H 0.5: FixedPrint with Type and H only.
    editor(1)->SetMatrix(nullptr);
    // This annotation came with a matrix, H 1.5 and V -2. Dropping the matrix and setting V to 0
    // must remove both keys from the file's dictionary, not merely leave them unwritten.
    editor(1)->SetHorizontalOffset(0.5);
    editor(1)->SetVerticalOffset(0);
    // The whole dictionary is compared, line ends included, so an extra key would show. The space
    // in "/V " keeps the search from matching a longer key that begins with V.
    annottest::ExpectWritten(list, {{1, {"/FixedPrint <</H 0.500000 /Type /FixedPrint \r>>\r"}, {"/Matrix", "/V "}}});
    // The fourth watermark had only five numbers and so no matrix. The new one replaces that
    // array, and with both offsets at 0 neither H nor V is written beside it.
    const __DK_MATRIX matrix{2, 0, 0, 2, 10, 20};
    editor(3)->SetMatrix(&matrix);
    annottest::ExpectWritten(list, {{3,
                                {"/Matrix [ 2.000000 0.000000 0.000000 2.000000 10.000000 20.000000 ]",
                                 "/Type /FixedPrint"},
                                {"/H ", "/V "}}});
}

// Follows the interior colour, the border effect and the insets through reading, writing and
// editing. Bad values are met in three ways: clamped (colour components, intensity), read as 0 (a
// name in RD) or refused as a whole (insets that do not fit).
TEST(AnnotationShapeKeys, SquaresAndCirclesColourEffectAndInsets)
{
    MemoryDoc document(AnnotatedFile(
        "[5 0 R 6 0 R 7 0 R]",
        {"<< /Subtype /Square /Rect [0 0 10 20] /RD [1 2 3 4] /IC [0 2 1] /BE << /S /C /I 3 >> /BS << /W 2 >> >>",
         "<< /Subtype /Circle /Rect [0 0 10 20] /IC [0.5 0.5] >>",
         "<< /Subtype /Square /Rect [0 0 10 20] /RD [1 /a 3 4 5] /IC [0 0 0] >>"}));
    ASSERT_EQ(document.Opened(), 1);
    CDLAnnotList* list = ListOf(document);
    ASSERT_EQ(list->GetCount(), 3);
    auto shape = [&](int32_t i) { return Query<IDPKRectAnnot>(list->GetAt(i), kDPKInterfaceRectAnnot); };
    DPKBox insets;
    // RD [1 2 3 4] maps to left, top, right, bottom in that order.
    shape(0)->GetInsets(&insets);
    EXPECT_EQ(insets.left, 1);
    EXPECT_EQ(insets.top, 2);
    EXPECT_EQ(insets.right, 3);
    EXPECT_EQ(insets.bottom, 4);
    const double* components = nullptr;
    ASSERT_EQ(shape(0)->GetInteriorColor(&components), 3);
    // Components are clamped to 1 on reading: the 2 in IC [0 2 1] becomes 1. The intensity is
    // limited likewise, from 3 to 2.
    EXPECT_EQ(components[1], 1);
    EXPECT_EQ(shape(0)->GetBorderEffectStyle(), kDLBorderEffectCloudy);
    EXPECT_EQ(shape(0)->GetBorderEffectIntensity(), 2);
    EXPECT_EQ(list->GetAt(0)->GetBorderWidth(), 2);
    // Two components are no colour a file may give, so the count is 0. The pointer still holds the
    // square's colour from the call above and must be reset to null.
    EXPECT_EQ(shape(1)->GetInteriorColor(&components), 0);
    EXPECT_EQ(components, nullptr);
    shape(2)->GetInsets(&insets);
    // In RD [1 /a 3 4 5] the name reads as 0 without shifting the numbers after it, so right is
    // still 3, and the fifth entry is ignored.
    EXPECT_EQ(insets.top, 0);
    EXPECT_EQ(insets.right, 3);
    // The circle had no RD, yet four zeros are written for it, while its unusable two-component IC
    // is removed.
    annottest::ExpectWritten(list, {{0,
                                {"/Subtype /Square", "/RD [ 1.000000 2.000000 3.000000 4.000000 ]",
                                 "/IC [ 0.000000 1.000000 1.000000 ]", "/BE <</I 2.000000 /S /C", "/BS <<"},
                                {}},
                               {1, {"/Subtype /Circle", "/RD [ 0.000000 0.000000 0.000000 0.000000 ]"}, {"/IC", "/BE"}}});

    auto* editor = Query<IDPKRectAnnotEditor>(list->GetAt(2), kDPKInterfaceRectAnnotEditor);
    const double five[5] = {0.1, 0.2, 0.3, 0.4, 0.5};
    // More components than a colour can have are cut to three rather than refused.
    editor->SetInteriorColor(five, 5);
    EXPECT_EQ(shape(2)->GetInteriorColor(&components), 3);
    EXPECT_EQ(list->GetAnnotation(2)->GetState(), kDLModified);
    // Two components are kept and answered, but not written: the file's IC
    // stays.
    editor->SetInteriorColor(five, 2);
    EXPECT_EQ(shape(2)->GetInteriorColor(&components), 2);
    // The integers show that the array is the file's own: a colour written by the kit would read
    // 0.000000.
    annottest::ExpectWritten(list, {{2, {"/IC [ 0 0 0 ]"}, {}}});
    // No components at all means no interior colour, which removes IC, unlike the two components
    // above, which left it alone.
    editor->SetInteriorColor(nullptr, 0);
    annottest::ExpectWritten(list, {{2, {}, {"/IC"}}});
    // The setter keeps the intensity between 0 and 2: 3.5 is stored as 2 and -1 as 0.
    editor->SetBorderEffect(1, 3.5);
    EXPECT_EQ(shape(2)->GetBorderEffectIntensity(), 2);
    editor->SetBorderEffect(1, -1);
    EXPECT_EQ(shape(2)->GetBorderEffectIntensity(), 0);
    // The rectangle is 10 wide and 20 high, and opposite insets may use it up but not exceed it. 5
    // + 5.5 = 10.5 is too wide and 10 + 10.5 = 20.5 too high, while 5 + 5 = 10 and 10 + 10 = 20
    // just fit. A negative inset is refused even though its sum would fit.
    const struct {
        DPKBox insets;
        int32_t taken;
    } cases[] = {
        {{5, 0, 5.5, 0}, 0}, {{0, 10, 0, 10.5}, 0}, {{0, -1, 0, 0}, 0}, {{5, 10, 5, 10}, 1}, {{0, 0, 0, 0}, 1},
    };
    for (const auto& c : cases) {
        // Earlier edits left the annotation modified. The state is reset before each case so that
        // a refused call can be seen to leave it untouched.
        list->GetAnnotation(2)->SetState(kDLUnchanged);
        EXPECT_EQ(editor->SetInsets(&c.insets), c.taken) << c.insets.left << " " << c.insets.top;
        EXPECT_EQ(list->GetAnnotation(2)->GetState() == kDLModified, c.taken == 1);
    }
    EXPECT_EQ(editor->SetInsets(nullptr), 0);
}

// Covers the point lists of polygons, polylines and lines and the endings of their two ends. The
// second argument of the ending calls is 1 for the start, the first name in LE, and 0 for the end,
// the second name.
TEST(AnnotationShapeKeys, PolygonVerticesAndLineEndpoints)
{
    MemoryDoc document(AnnotatedFile(
        "[5 0 R 6 0 R 7 0 R 8 0 R 9 0 R]",
        {"<< /Subtype /Polygon /Rect [0 0 50 50] /Vertices [10 20 30] /LE [/Circle /OpenArrow] /IC [1] >>",
         "<< /Subtype /PolyLine /Rect [0 0 50 50] /Vertices [10 /a 30 40] >>",
         "<< /Subtype /Line /Rect [0 0 50 50] /L [1 2 3 4 5] >>",
         "<< /Subtype /Line /Rect [0 0 50 50] /L [1 2 3.5 4] /LE [/None /Slash] /IC [0 0 1] /BE << /S /C >> >>",
         "<< /Subtype /Line /Rect [0 0 50 50] /L [1 2 /x 4] >>"}));
    ASSERT_EQ(document.Opened(), 1);
    CDLAnnotList* list = ListOf(document);
    ASSERT_EQ(list->GetCount(), 5);
    auto poly = [&](int32_t i) { return Query<IDPKPolyAnnot>(list->GetAt(i), kDPKInterfacePolyAnnot); };
    auto line = [&](int32_t i) { return Query<IDPKLineAnnot>(list->GetAt(i), kDPKInterfaceLineAnnot); };
    const DPKPos* points = nullptr;
    // Numbers are taken in pairs: [10 20 30] gives the point (10, 20) and the single 30 is
    // dropped.
    ASSERT_EQ(poly(0)->GetVertices(&points), 1u);
    EXPECT_EQ(points[0].x, 10);
    EXPECT_EQ(points[0].y, 20);
    EXPECT_EQ(poly(0)->GetLineEnding(1), kDLEndingCircle);
    EXPECT_EQ(poly(0)->GetLineEnding(0), kDLEndingOpenArrow);
    // A name among the numbers voids the whole list; the good pair 30 40 after it is not used. The
    // pointer, still set from the polygon, must become null.
    EXPECT_EQ(poly(1)->GetVertices(&points), 0u);
    EXPECT_EQ(points, nullptr);
    // A line needs exactly four numbers. Five give no line here, whereas a watermark's matrix with
    // too many numbers is merely cut short.
    EXPECT_EQ(line(2)->GetLine(), nullptr);
    ASSERT_NE(line(3)->GetLine(), nullptr);
    EXPECT_EQ(line(3)->GetLine()[1].x, 3.5);
    EXPECT_EQ(line(3)->GetLineEnding(0), kDLEndingSlash);
    EXPECT_EQ(line(4)->GetLine(), nullptr);
    const double* components = nullptr;
    EXPECT_EQ(line(3)->GetInteriorColor(&components), 3);
    // Without vertices or a line the file's keys stay as they were; a line
    // has no border effect to write.
    annottest::ExpectWritten(list, {{0,
                                {"/Subtype /Polygon", "/Vertices [ 10.000000 20.000000 ]", "/LE [ /Circle /OpenArrow ]",
                                 "/IC [ 1.000000 ]"},
                                {}},
                               {1, {"/Subtype /PolyLine", "/Vertices [ 10 /a 30 40 ]"}, {"/LE"}},
                               {2, {"/Subtype /Line", "/L [ 1 2 3 4 5 ]"}, {}},
                               {3, {"/L [ 1.000000 2.000000 3.500000 4.000000 ]", "/LE [ /None /Slash ]"}, {}}});

    auto* polyEditor = Query<IDPKPolyAnnotEditor>(list->GetAt(1), kDPKInterfacePolyAnnotEditor);
    const DPKPos three[3] = {{1, 2}, {3, 4}, {5, 6}};
    polyEditor->SetVertices(three, 3);
    // Only the start gets an ending. LE holds both ends, so the untouched end is written as None:
    // [ /Butt /None ].
    polyEditor->SetLineEnding(kDLEndingButt, 1);
    polyEditor->SetBorderEffect(kDLBorderEffectCloudy, 1.25);
    EXPECT_EQ(poly(1)->GetLineEnding(1), kDLEndingButt);
    EXPECT_EQ(poly(1)->GetLineEnding(0), kDLEndingNone);
    annottest::ExpectWritten(list, {{1,
                                {"/Vertices [ 1.000000 2.000000 3.000000 4.000000 5.000000 6.000000 ]",
                                 "/LE [ /Butt /None ]", "/BE <</I 1.250000 /S /C"},
                                {}}});
    // Null with a count of 0 clears the vertices set above.
    polyEditor->SetVertices(nullptr, 0);
    EXPECT_EQ(poly(1)->GetVertices(&points), 0u);

    auto* lineEditor = Query<IDPKLineAnnotEditor>(list->GetAt(2), kDPKInterfaceLineAnnotEditor);
    // Null is ignored and does not clear the line, unlike null vertices; the annotation must not
    // count as modified either.
    lineEditor->SetLine(nullptr);
    EXPECT_EQ(list->GetAnnotation(2)->GetState(), kDLUnchanged);
    const DPKPos ends[2] = {{0, 0}, {40, 45}};
    lineEditor->SetLine(ends);
    // The 0 stands for the end of the line, so ClosedArrow becomes the second name in LE and the
    // start is filled with None.
    lineEditor->SetLineEnding(kDLEndingClosedArrow, 0);
    EXPECT_EQ(list->GetAnnotation(2)->GetState(), kDLModified);
    annottest::ExpectWritten(list, {{2, {"/L [ 0.000000 0.000000 40.000000 45.000000 ]", "/LE [ /None /ClosedArrow ]"}, {}}});
}

// Runs edits and additions through a real save, then checks the bytes twice: once with the kit's
// own reader and once with qpdf, which would notice a mistake that the kit's writer and reader
// share.
TEST(AnnotationShapeKeys, EditedKindsSaveAndReadBack)
{
    const std::string original = AnnotatedFile(
        "[5 0 R 6 0 R]", {"<< /Type /Annot /Subtype /Stamp /Rect [10 10 60 40] /Name /Custom >>",
                          "<< /Type /Annot /Subtype /Watermark /Rect [0 0 200 20] /FixedPrint << /H 0.00005 >> >>"});
    annottest::EditableBook book(original);
    ASSERT_EQ(book.opened, 1);
    IDPKAnnotList* list = book.Page(0)->GetAnnotList();
    ASSERT_NE(list, nullptr);
    auto* adder = Query<IDPKAnnotListEditor>(list, kDPKInterfaceAnnotListEditor);
    // A stamp edited elsewhere (its name kept), a watermark with an offset,
    // and a new circle, polygon and line.
    Query<IDPKMarkupAnnotEditor>(list->GetAt(0), kDPKInterfaceMarkupAnnotEditor)->SetTitle(L"Reader");
    // Setting V alone makes this FixedPrint worth writing; the H of 0.00005 beside it would not
    // have been enough.
    Query<IDPKWatermarkAnnotEditor>(list->GetAt(1), kDPKInterfaceWatermarkAnnotEditor)->SetVerticalOffset(0.75);
    const DPKBox rect{20, 120, 80, 60};
    IDPKAnnotation* circle = adder->AddAnnotation(kDLAnnotCircle);
    // The rectangle has to be set before the insets, because SetInsets measures them against it: 2
    // + 2 fits into its width and height of 60.
    Query<IDPKAnnotationEditor>(circle, kDPKInterfaceAnnotationEditor)->SetRect(&rect);
    const double red[3] = {1, 0, 0};
    Query<IDPKRectAnnotEditor>(circle, kDPKInterfaceRectAnnotEditor)->SetInteriorColor(red, 3);
    const DPKBox insets{2, 2, 2, 2};
    EXPECT_EQ(Query<IDPKRectAnnotEditor>(circle, kDPKInterfaceRectAnnotEditor)->SetInsets(&insets), 1);
    IDPKAnnotation* polygon = adder->AddAnnotation(kDLAnnotPolygon);
    Query<IDPKAnnotationEditor>(polygon, kDPKInterfaceAnnotationEditor)->SetRect(&rect);
    const DPKPos triangle[3] = {{20, 60}, {80, 60}, {50, 120}};
    Query<IDPKPolyAnnotEditor>(polygon, kDPKInterfacePolyAnnotEditor)->SetVertices(triangle, 3);
    IDPKAnnotation* line = adder->AddAnnotation(kDLAnnotLine);
    Query<IDPKAnnotationEditor>(line, kDPKInterfaceAnnotationEditor)->SetRect(&rect);
    // A line takes two points, so only the triangle's first two are used: it runs from (20, 60) to
    // (80, 60).
    Query<IDPKLineAnnotEditor>(line, kDPKInterfaceLineAnnotEditor)->SetLine(triangle);
    Query<IDPKLineAnnotEditor>(line, kDPKInterfaceLineAnnotEditor)->SetLineEnding(kDLEndingOpenArrow, 0);
    ASSERT_EQ(book.doc.Save(1), 1);

    const std::string saved = book.file.Bytes();
    MemoryDoc again(saved);
    ASSERT_EQ(again.Opened(), 1);
    // A repaired file could still show all the annotations, so reading them back proves a sound
    // save only if no repair was needed.
    EXPECT_FALSE(again.Doc().GetParser()->WasRepaired());
    CDLAnnotList* read = ListOf(again);
    // The two annotations of the original come first, then the three added ones in the order they
    // were made: circle at 2, polygon at 3, line at 4.
    ASSERT_EQ(read->GetCount(), 5);
    EXPECT_TRUE(ShapeHas(pdftest::TextOf(read->GetAnnotation(0)->GetDictionary()), "/Name /Custom"));
    EXPECT_EQ(Query<IDPKWatermarkAnnot>(read->GetAt(1), kDPKInterfaceWatermarkAnnot)->GetVerticalOffset(), 0.75);
    const double* components = nullptr;
    EXPECT_EQ(Query<IDPKRectAnnot>(read->GetAt(2), kDPKInterfaceRectAnnot)->GetInteriorColor(&components), 3);
    const DPKPos* points = nullptr;
    EXPECT_EQ(Query<IDPKPolyAnnot>(read->GetAt(3), kDPKInterfacePolyAnnot)->GetVertices(&points), 3u);
    ASSERT_NE(Query<IDPKLineAnnot>(read->GetAt(4), kDPKInterfaceLineAnnot)->GetLine(), nullptr);
    EXPECT_EQ(Query<IDPKLineAnnot>(read->GetAt(4), kDPKInterfaceLineAnnot)->GetLineEnding(0), kDLEndingOpenArrow);

    const std::string output = annottest::QpdfCheckedJson(saved, L"annotshapes");
    // The title is looked for in two pieces, the key with its opening quote and the end of the
    // value, so that anything the JSON puts before the text does not matter.
    for (const char* part : {"\"/Name\": \"/Custom\"", "\"/T\": \"", "Reader\"", "\"/FixedPrint\": {", "\"/V\": 0.75",
                             "\"/Subtype\": \"/Circle\"", "\"/IC\": [", "\"/RD\": [", "\"/Subtype\": \"/Polygon\"",
                             "\"/Vertices\": [", "\"/Subtype\": \"/Line\"", "\"/L\": [", "\"/LE\": ["})
        EXPECT_TRUE(ShapeHas(output, part)) << part;
}

}  // namespace
