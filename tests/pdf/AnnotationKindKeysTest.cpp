// The keys of text markup, carets, ink, links and free text: read from the
// file, changed through their editors (with the rejections they make) and
// written back.
#include "AnnotationTestSupport.h"

#include "pdf/annotations/DLAnnotationEditor.h"
#include "pdf/annotations/DLAnnotationKinds.h"
#include "pdf/document/DPKAction.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using annottest::AnnotatedFile;
using annottest::ListOf;
using pdfdoc::MemoryDoc;

using annottest::ExpectWritten;

// The checks share one open document, so their order matters: values are compared as read, then as
// written back, and only then changed through the editors. List index i stands for object i + 5 of
// the file.
TEST(AnnotationKindKeys, TextMarkupQuadsAndCaretInsets)
{
    MemoryDoc document(AnnotatedFile(
        "[5 0 R 6 0 R 7 0 R 8 0 R 9 0 R 10 0 R]",
        {"<< /Subtype /Highlight /Rect [0 0 10 10] /QuadPoints [0 10 10 10 0 0 10 0] >>",
         "<< /Subtype /Squiggly /Rect [0 0 10 10] /QuadPoints [0 10 10 10 0 0 10 0 1 1 1 1] >>",
         "<< /Subtype /StrikeOut /Rect [0 0 10 10] >>",
         "<< /Subtype /Caret /Rect [0 0 10 10] /RD [1 2 3 4] /Sy /None >>",
         "<< /Subtype /Caret /Rect [0 0 10 10] /RD [1 2 3] /Sy /P >>",
         "<< /Subtype /Underline /Rect [0 0 10 10] /QuadPoints [0 10 10 10 0 0 10 0.5] >>"}));
    ASSERT_EQ(document.Opened(), 1);
    CDLAnnotList* list = ListOf(document);
    ASSERT_EQ(list->GetCount(), 6);
    // Answers the number of quads and points the argument at their numbers, eight to a quad, so
    // quads[1] is the y of the first corner.
    auto quadsOf = [&](int32_t i, const double** quads) {
        return annottest::Query<IDPKTextMarkupAnnot>(list->GetAt(i), kDPKInterfaceTextMarkupAnnot)->GetQuadPoints(quads);
    };
    const double* quads = nullptr;
    EXPECT_EQ(quadsOf(0, &quads), 1u);
    EXPECT_EQ(quads[1], 10);
    // Twelve numbers are no quads; without quads QuadPoints is left as it
    // was, and GetQuadPoints answers 0 and null.
    EXPECT_EQ(quadsOf(1, &quads), 0u);
    // The pointer still held the array of annotation 0 before this call, so null here shows that
    // the call itself cleared it.
    EXPECT_EQ(quads, nullptr);
    EXPECT_EQ(list->GetAt(1)->GetSubtype(), kDLAnnotSquiggly);
    // Quads a little outside Rect are read as the file gives them.
    EXPECT_EQ(quadsOf(5, &quads), 1u);
    auto caret = [&](int32_t i) { return annottest::Query<IDPKCaretAnnot>(list->GetAt(i), kDPKInterfaceCaretAnnot); };
    DPKBox insets;
    caret(3)->GetInsets(&insets);
    EXPECT_EQ(insets.left, 1);
    EXPECT_EQ(insets.top, 2);
    EXPECT_EQ(insets.right, 3);
    EXPECT_EQ(insets.bottom, 4);
    EXPECT_EQ(caret(3)->GetSymbol(), 0);
    // An RD of three numbers is not taken in part. The box still holds 1 2 3 4 from the caret
    // before, so the 0 below proves that the insets were really filled in again.
    caret(4)->GetInsets(&insets);
    EXPECT_EQ(insets.left, 0);
    EXPECT_EQ(caret(4)->GetSymbol(), 1);
    // The number format tells where a value came from: 10.000000 was written from the values the
    // annotation holds, while the plain 10 of the squiggly is the file's own array left in place.
    // Writing does not mark an annotation as modified, which the state checks below rely on.
    ExpectWritten(list, {{0, {"/Subtype /Highlight", "/QuadPoints [ 0.000000 10.000000"}, {}},
                         {1, {"/Subtype /Squiggly", "/QuadPoints [ 0 10 10 10 0 0 10 0 1 1 1 1 ]"}, {}},
                         {2, {"/Subtype /StrikeOut"}, {"/QuadPoints"}},
                         {3, {"/Subtype /Caret", "/RD [ 1.000000 2.000000 3.000000 4.000000 ]"}, {"/Sy"}},
                         {4, {"/RD [ 0.000000 0.000000 0.000000 0.000000 ]", "/Sy /P"}, {}}});

    // A rejected quad keeps the old quads, marks nothing and answers 0;
    // a quad on the rectangle's edges is taken.
    auto* editor = annottest::Query<IDPKTextMarkupAnnotEditor>(list->GetAt(0), kDPKInterfaceTextMarkupAnnotEditor);
    // Only the second number is wrong: 10.001 lies just above the top of Rect at 10. One such
    // corner is enough for the whole call to be refused.
    const double outside[8] = {0, 10.001, 10, 10, 0, 0, 10, 0};
    EXPECT_EQ(editor->SetQuadPoints(1, outside), 0);
    ASSERT_EQ(quadsOf(0, &quads), 1u);
    EXPECT_EQ(quads[1], 10);
    EXPECT_EQ(list->GetAnnotation(0)->GetState(), kDLUnchanged);
    // Zero quads with a null array is answered with 1, yet the state stays unchanged, so an answer
    // of 1 does not by itself mean that the annotation was marked.
    EXPECT_EQ(editor->SetQuadPoints(0, nullptr), 1);
    EXPECT_EQ(list->GetAnnotation(0)->GetState(), kDLUnchanged);
    // Two quads that touch at (5, 5): the first covers the upper left quarter of the 10 by 10
    // rectangle, the second the lower right one. Corners run upper left, upper right, lower left,
    // lower right, so the last number, quads[15], is the bottom edge 0.
    const double two[16] = {0, 10, 5, 10, 0, 5, 5, 5, 5, 5, 10, 5, 5, 0, 10, 0};
    EXPECT_EQ(editor->SetQuadPoints(2, two), 1);
    EXPECT_EQ(quadsOf(0, &quads), 2u);
    EXPECT_EQ(quads[15], 0);
    EXPECT_EQ(list->GetAnnotation(0)->GetState(), kDLModified);

    auto* caretEditor = annottest::Query<IDPKCaretAnnotEditor>(list->GetAt(3), kDPKInterfaceCaretAnnotEditor);
    // The box is given as left, top, right, bottom, against a rectangle of 10 by 10. 4 + 6.5 =
    // 10.5 is refused, while 5 + 5 = 10 uses up the whole width and is still taken. The taken case
    // has to stay last, because the insets are read once more after the loop.
    const struct {
        DPKBox insets;
        int32_t taken;
    } cases[] = {
        {{4, 0, 6.5, 0}, 0}, {{5, 0, 6, 0}, 0},  // left + right wider than 10
        {{0, 6, 0, 5}, 0},                     // top + bottom higher than 10
        {{-1, 0, 0, 0}, 0}, {{5, 5, 5, 5}, 1},
    };
    for (const auto& c : cases) {
        // Without this reset a mark left by an earlier case would hide whether the present call
        // marked the annotation.
        list->GetAnnotation(3)->SetState(kDLUnchanged);
        EXPECT_EQ(caretEditor->SetInsets(&c.insets), c.taken) << c.insets.left << " " << c.insets.right;
        EXPECT_EQ(list->GetAnnotation(3)->GetState() == kDLModified, c.taken == 1);
    }
    caret(3)->GetInsets(&insets);
    EXPECT_EQ(insets.bottom, 5);
}

TEST(AnnotationKindKeys, InkPathsReadEditedAndWritten)
{
    MemoryDoc document(AnnotatedFile(
        "[5 0 R 6 0 R 7 0 R 8 0 R 9 0 R]",
        {"<< /Subtype /Ink /InkList [[1 2 3 4 5]] /BS << /W 3 >> >>", "<< /Subtype /Ink /InkList [[1 2] 7 [3 4]] >>",
         "<< /Subtype /Ink /InkList [[1 /x] [3 4]] >>", "<< /Subtype /Ink /InkList [[]] >>",
         "<< /Subtype /Ink /Rect [0 0 5 5] /InkList [[1 1 2 2]] /C [0 0 1] >>"}));
    ASSERT_EQ(document.Opened(), 1);
    CDLAnnotList* list = ListOf(document);
    ASSERT_EQ(list->GetCount(), 5);
    auto ink = [&](int32_t i) { return annottest::Query<IDPKInkAnnot>(list->GetAt(i), kDPKInterfaceInkAnnot); };
    // Four ways a damaged InkList is read. A fifth number without a partner is dropped, leaving
    // (1, 2) and (3, 4). A member that is not an array, the 7, costs the whole list. A path
    // holding something other than numbers is dropped alone, so [3 4] moves up to index 0. An
    // empty path still counts as one path.
    const struct {
        int32_t index;
        std::vector<std::vector<double>> paths;
    } read[] = {{0, {{1, 2, 3, 4}}}, {1, {}}, {2, {{3, 4}}}, {3, {{}}}};
    for (const auto& r : read) {
        ASSERT_EQ(ink(r.index)->GetPathCount(), r.paths.size()) << r.index;
        for (uint32_t p = 0; p < r.paths.size(); ++p) {
            const DPKPos* points = nullptr;
            ASSERT_EQ(ink(r.index)->GetPath(p, &points), r.paths[p].size() / 2) << r.index;
            for (size_t k = 0; k < r.paths[p].size() / 2; ++k) {
                EXPECT_EQ(points[k].x, r.paths[p][2 * k]);
                EXPECT_EQ(points[k].y, r.paths[p][2 * k + 1]);
            }
        }
    }
    // The pointer starts as a value that is not null and is never followed, so the check below
    // shows that a path index past the end writes null instead of leaving the argument alone.
    const DPKPos* none = reinterpret_cast<const DPKPos*>(1);
    EXPECT_EQ(ink(0)->GetPath(1, &none), 0u);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(list->GetAt(0)->GetBorderWidth(), 3);
    ExpectWritten(list, {{0, {"/InkList [ [ 1.000000 2.000000 3.000000 4.000000 ] ]", "/BS <</W 3.000000"}, {}},
                         {3, {"/InkList [ [ ] ]"}, {}}});

    // The editor: insert beyond the end goes before the last path, remove
    // beyond the end removes the last, move into the shortened list.
    auto* editor = annottest::Query<IDPKInkAnnotEditor>(list->GetAt(1), kDPKInterfaceInkAnnotEditor);
    // Names a path by the x of its first point. The paths added below start at 1, 2, 3 and 4, so
    // -1 can only mean that there is no such path.
    auto firstX = [&](uint32_t p) {
        const DPKPos* points = nullptr;
        ink(1)->GetPath(p, &points);
        return points ? points[0].x : -1;
    };
    // This annotation was read without paths, so there is no last path to fall back on: the
    // removal does nothing and must not mark it.
    editor->RemovePath(0);
    EXPECT_EQ(list->GetAnnotation(1)->GetState(), kDLUnchanged);
    const DPKPos a{1, 0}, b{2, 0}, c{3, 0}, d{4, 0};
    // In an empty list there is no last path to go before, so the new path simply becomes the only
    // one, whatever the index.
    editor->InsertPath(5, &a, 1);
    EXPECT_EQ(list->GetAnnotation(1)->GetState(), kDLModified);
    editor->AddPath(&b, 1);
    editor->AddPath(&c, 1);
    // The list is 1 2 3 here. Index 9 is past the end, so 4 goes before the last path and gives 1
    // 2 4 3, not 1 2 3 4.
    editor->InsertPath(9, &d, 1);
    ASSERT_EQ(ink(1)->GetPathCount(), 4u);
    EXPECT_EQ(firstX(2), 4);
    EXPECT_EQ(firstX(3), 3);
    editor->RemovePath(9);
    // A B D: MovePath(0, 2) gives B D A.
    editor->MovePath(0, 2);
    // The path is taken out first, leaving 2 4, and then put in at index 2 of what is left, which
    // is the end. Counting the target in the old list would give 2 1 4 instead.
    EXPECT_EQ(firstX(0), 2);
    EXPECT_EQ(firstX(1), 4);
    EXPECT_EQ(firstX(2), 1);
    list->GetAnnotation(1)->SetState(kDLUnchanged);
    // Moving a path onto itself changes nothing. In the next call the target 3 is past the last
    // index 2 and the move is ignored, unlike insert and remove, which bring such an index back
    // into the list.
    editor->MovePath(1, 1);
    editor->MovePath(0, 3);
    EXPECT_EQ(list->GetAnnotation(1)->GetState(), kDLUnchanged);

    // Without paths InkList goes, and the other keys are still written.
    auto* strokeEditor = annottest::Query<IDPKInkAnnotEditor>(list->GetAt(4), kDPKInterfaceInkAnnotEditor);
    // The only path of this stroke is removed, and the colour is changed as well, from the file's
    // blue to green, so that one save has a key to drop and another to replace.
    strokeEditor->RemovePath(0);
    const double green[3] = {0, 1, 0};
    annottest::Query<IDPKAnnotationEditor>(list->GetAt(4), kDPKInterfaceAnnotationEditor)->SetColor(3, green);
    ExpectWritten(list, {{4, {"/Subtype /Ink", "/Rect [", "/C [ 0.000000 1.000000 0.000000 ]"}, {"/InkList"}}});
}

TEST(AnnotationKindKeys, LinksKeepTheirActionsAsData)
{
    MemoryDoc document(AnnotatedFile(
        "[5 0 R 6 0 R 7 0 R 8 0 R 9 0 R]",
        {"<< /Subtype /Link /Rect [10 10 50 30] /Dest [3 0 R /Fit] /A << /S /URI /URI (http://a.example/) >> "
         "/H /I >>",
         "<< /Subtype /Link /Rect [10 10 50 30] /Dest null /A << /S /URI /URI (http://b.example/) >> /H /O >>",
         "<< /Subtype /Link /Rect [10 10 50 30] /A << /S /Launch /F (run.sh) >> /QuadPoints [10 30 50 30 10 10 50 "
         "9.5] >>",
         "<< /Subtype /Link /Rect [10 10 50 30] /A << /S /Named /N /NextPage >> /H /Q >>",
         "<< /Subtype /Link /Rect [10 10 50 30] >>"}));
    ASSERT_EQ(document.Opened(), 1);
    CDLAnnotList* list = ListOf(document);
    ASSERT_EQ(list->GetCount(), 5);
    auto link = [&](int32_t i) { return static_cast<CDLLinkAnnotation*>(list->GetAnnotation(i)); };
    // Dest wins over A when both are there, so link 0 is a GoTo although its A is a URI. A null
    // Dest counts as none, and link 1 falls through to its A. Link 4 has neither and answers 0. A
    // missing H, /I and a name that is not known, here /Q, give the same mode.
    const struct {
        int32_t index, action, mode;
    } read[] = {{0, kDPKActionGoTo, kDLHighlightInvert},
                {1, kDPKActionURI, kDLHighlightOutline},
                {2, kDPKActionLaunch, kDLHighlightInvert},
                {3, kDPKActionNamed, kDLHighlightInvert},
                {4, 0, kDLHighlightInvert}};
    for (const auto& r : read) {
        EXPECT_EQ(link(r.index)->GetActionType(), r.action) << r.index;
        EXPECT_EQ(link(r.index)->GetHighlightMode(), r.mode) << r.index;
    }
    // The text layer's look-up: the link 2 units outside its edge with a
    // tolerance of 3, not 4 units outside.
    DPKBox box;
    EXPECT_TRUE(link(0)->HitTestPoint(52, 20, &box, kDLAnnotLink, 3));
    EXPECT_FALSE(link(0)->HitTestPoint(54, 20, &box, kDLAnnotLink, 3));
    // The page tells the text layer the type of each link's action.
    DPKAnnotationInfo* infos = nullptr;
    int32_t count = 0;
    // The page hands out the array and takes it back through FreeAnnotationInfos with the same
    // count, so the entries must be read before that call. Their order is that of the list:
    // infos[1] is link 1.
    ASSERT_EQ(document.Page(0)->GetAnnotationInfos(&infos, &count), 1);
    ASSERT_EQ(count, 5);
    EXPECT_EQ(infos[1].actionType, kDPKActionURI);
    document.Page(0)->FreeAnnotationInfos(infos, count);

    const double* quads = nullptr;
    // The last corner of this quad is at y 9.5, below the bottom of Rect at 10, and is read all
    // the same. The bounds are enforced by the editor: the x of 50.5 below, past the right edge at
    // 50, is refused and the file's quad stays.
    EXPECT_EQ(link(2)->GetQuadPoints(&quads), 1u);
    auto* editor = annottest::Query<IDPKLinkAnnotEditor>(list->GetAt(2), kDPKInterfaceLinkAnnotEditor);
    const double outside[8] = {10, 30, 50, 30, 10, 10, 50.5, 10};
    EXPECT_EQ(editor->SetQuadPoints(1, outside), 0);
    EXPECT_EQ(link(2)->GetQuadPoints(&quads), 1u);
    EXPECT_EQ(list->GetAnnotation(2)->GetState(), kDLUnchanged);
    // Mode 0 removes H, also when the file had /I; the actions are never
    // written back; without quads QuadPoints goes.
    ExpectWritten(list, {{0, {"/Dest [", "/A <<"}, {"/H"}},
                         {1, {"/H /O"}, {}},
                         // An unknown H name reads as mode 0.
                         {3, {}, {"/H"}}});
    // Zero quads clear a link's list, and the key then leaves the dictionary. Text markup differs:
    // there a QuadPoints that gave no quads was written back as it stood.
    EXPECT_EQ(editor->SetQuadPoints(0, nullptr), 1);
    EXPECT_EQ(link(2)->GetQuadPoints(&quads), 0u);
    ExpectWritten(list, {{2, {"/Subtype /Link"}, {"/QuadPoints"}}});
}

TEST(AnnotationKindKeys, FreeTextKeysAndRejectedMargins)
{
    MemoryDoc document(AnnotatedFile(
        "[5 0 R 6 0 R]",
        {"<< /Subtype /FreeText /Rect [0 0 15 40] /DA (/Helv 12 Tf 0 g) /Q 2 /RD [1 2 3 4] /CL [1 2 3 4 5 6] "
         "/LE [/Circle /Square] /BE << /S /C /I 1.5 >> /BS << /W 2 >> >>",
         "<< /Subtype /FreeText /Rect [0 0 15 40] /Q 5 >>"}));
    ASSERT_EQ(document.Opened(), 1);
    CDLAnnotList* list = ListOf(document);
    ASSERT_EQ(list->GetCount(), 2);
    auto* first = annottest::Query<IDPKFreeTextAnnot>(list->GetAt(0), kDPKInterfaceFreeTextAnnot);
    EXPECT_STREQ(first->GetDefaultAppearance(), L"/Helv 12 Tf 0 g");
    EXPECT_EQ(first->GetQuadding(), 2);
    DPKBox margins;
    first->GetInnerMargins(&margins);
    EXPECT_EQ(margins.left, 1);
    EXPECT_EQ(margins.top, 2);
    EXPECT_EQ(margins.right, 3);
    EXPECT_EQ(margins.bottom, 4);
    const DPKPos* callout = nullptr;
    // The six numbers of CL make three points, so callout[2].y is the sixth number.
    ASSERT_EQ(first->GetCallout(&callout), 3u);
    EXPECT_EQ(callout[2].y, 6);
    // The argument is not an index into LE: 1 asks for the first name, Circle, and 0 for the
    // second, Square. Reading it as an array index would swap the two ends.
    EXPECT_EQ(first->GetLineEnding(1), kDLEndingCircle);
    EXPECT_EQ(first->GetLineEnding(0), kDLEndingSquare);
    EXPECT_EQ(first->GetBorderEffectStyle(), kDLBorderEffectCloudy);
    EXPECT_EQ(first->GetBorderEffectIntensity(), 1.5);
    EXPECT_EQ(list->GetAt(0)->GetBorderWidth(), 2);
    auto* second = annottest::Query<IDPKFreeTextAnnot>(list->GetAt(1), kDPKInterfaceFreeTextAnnot);
    // The file's Q is 5, which is outside the known values and reads as 0. The key is then dropped
    // at the save rather than copied.
    EXPECT_EQ(second->GetQuadding(), 0);
    // DA is written as the bytes it is, never as UTF-16; RD always.
    ExpectWritten(list, {{0,
                          {"/DA (/Helv 12 Tf 0 g)", "/Q 2", "/RD [ 1.000000 2.000000 3.000000 4.000000 ]", "/CL [",
                           "/LE [ /Circle /Square ]", "/BE <<", "/BS <<"},
                          {"\xFE\xFF"}},
                         {1, {"/RD [ 0.000000 0.000000 0.000000 0.000000 ]"}, {"/Q", "/DA"}}});
    // A DA written by the kit reads back as the same text.
    const std::string written = pdftest::TextOf(list->GetAnnotation(0)->GetDictionary());
    // Cuts out the outermost dictionary, so that it can stand as object 5 of a new file. The end
    // is searched from the back because the nested BE and BS dictionaries close with the same
    // signs.
    const size_t open = written.find("<<"), close = written.rfind(">>");
    ASSERT_NE(close, std::string::npos);
    MemoryDoc again(AnnotatedFile("[5 0 R]", {written.substr(open, close + 2 - open)}));
    ASSERT_EQ(again.Opened(), 1);
    EXPECT_STREQ(annottest::Query<IDPKFreeTextAnnot>(ListOf(again)->GetAt(0), kDPKInterfaceFreeTextAnnot)
                     ->GetDefaultAppearance(),
                 L"/Helv 12 Tf 0 g");

    auto* editor = annottest::Query<IDPKFreeTextAnnotEditor>(list->GetAt(1), kDPKInterfaceFreeTextAnnotEditor);
    // Left and right add up to 20 on a rectangle 15 wide, so the call is refused and marks
    // nothing. The margins tried next fit: 10 of 15 across, and 20 + 20 = 40, exactly the height.
    const DPKBox tooWide{10, 0, 10, 0};
    EXPECT_EQ(editor->SetInnerMargins(&tooWide), 0);
    EXPECT_EQ(list->GetAnnotation(1)->GetState(), kDLUnchanged);
    const DPKBox fits{5, 20, 5, 20};
    EXPECT_EQ(editor->SetInnerMargins(&fits), 1);
    // The intensity is brought into the range 0 to 2 rather than refused: 3.5 becomes 2, and the
    // -1 below becomes 0.
    editor->SetBorderEffect(1, 3.5);
    EXPECT_EQ(second->GetBorderEffectIntensity(), 2);
    editor->SetBorderEffect(1, -1);
    EXPECT_EQ(second->GetBorderEffectIntensity(), 0);
    // As with the getter, 1 means the first name of LE. The other end was never set and is written
    // as /None, since the array holds both.
    editor->SetLineEnding(kDLEndingSlash, 1);
    EXPECT_EQ(second->GetLineEnding(1), kDLEndingSlash);
    editor->SetDefaultAppearance(L"/Helv 9 Tf 1 0 0 rg");
    editor->SetQuadding(1);
    // Q was absent from this annotation's earlier save because its value was 0. With 1 it is
    // written again.
    ExpectWritten(list, {{1, {"/DA (/Helv 9 Tf 1 0 0 rg)", "/Q 1", "/LE [ /Slash /None ]"}, {}}});
}

}  // namespace
