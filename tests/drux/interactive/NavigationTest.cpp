// Action lists and the navigation operations as the kit hands them out and
// as their editors write them: a page's actions read from a druxgen page,
// the hit test of regions, the XML of each subset and version, the edits,
// copies into another list, the parameter blocks, the destination writer,
// the launched file's names and data, and attaching to another document.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../model/ModelTestSupport.h"
#include "InteractiveTestSupport.h"
#include "drux/core/XPLDocContext.h"
#include "drux/core/XPLIDRemapTable.h"
#include "drux/interactive/XPLActions.h"
#include "drux/schema/SchemaBuilder.h"

namespace {

using druxtest::WriteXMLText;
using interactivetest::Owner;

// An owner with a document context, at the top of an action list.
struct ActionsFixture {
    ActionsFixture()
    {
        // The context gets its container and the owner its context before the list is attached, so
        // the list never sees an owner that is half set up.
        Context.SetContainer(&Package);
        Top.Context = &Context;
        EXPECT_EQ(0, List.SetOwner(&Top));
    }
    CXPLActionsEditor* Editor() { return static_cast<CXPLActionsEditor*>(List.GetEditor()); }

    // The declaration order matters. Members are destroyed in reverse, so List goes first, while
    // the owner, the context and the container it was attached to still exist.
    druxtest::FakeContainer Package;
    CXPLDocContext Context{CUnicodeString(L"")};
    Owner Top;
    CXPLActions List;
};

// Goes from the public face to the concrete action and on to its editor. Both static casts are
// unchecked, so pass only actions that come from a CXPLActions list.
CXPLActionEditor* EditorOf(IXEKAction* action)
{
    return static_cast<CXPLActionEditor*>(static_cast<CXPLAction*>(action)->GetEditor());
}

// Asks an operation's face for its editor by interface identifier. The answer is taken as
// IXEKUnknown first and then cast down, so the compiler can adjust the pointer for Editor. A null
// answer stays null through both casts. The identifier must match Editor, because nothing checks
// the pair.
template <typename Editor, typename Face>
Editor* EditorOfOperation(Face* face, int32_t identifier)
{
    return static_cast<Editor*>(static_cast<IXEKUnknown*>(face->QueryInterface(identifier)));
}

// ---- A page's actions as read ------------------------------------------------------------

TEST(PageActions, ADruxgenPageWithRegionsAndTheFourKindsIsReadAndHitInsideItsAreas)
{
    druxgen::Element square;
    // Neither area ends with a segment back to its start. The square runs 0 0, 10 0, 10 10, 0 10
    // and leaves its left side open, so the hits below also depend on the area being closed
    // implicitly.
    ASSERT_TRUE(druxgen::AreaElement(L"0 0", {L"L 10 0", L"L 10 10", L"L 0 10"}, square));
    druxgen::Element far;
    ASSERT_TRUE(druxgen::AreaElement(L"50 50", {L"Q 60 50 60 60", L"C 55 65 52 62 50 60"}, far));
    druxgen::Page page;
    page.Path = L"Doc_1/Page_1/Content.xml";
    // The four operations stand in the order of their type numbers, which the loop below relies
    // on. The second action has no region on purpose, for the last hit test.
    page.Actions = {
        druxgen::ActionElement(
            L"LMU", {square, far},
            {druxgen::GotoElement({{L"Type", L"XYZ"}, {L"PageNum", L"2"}}),
             druxgen::GotoRElement(L"other.drux", L"false", {{L"Type", L"Fit"}, {L"PageNum", L"4"}}),
             druxgen::LaunchElement(L"Mac", L"/LaunchAction/File.txt", L"-v"),
             druxgen::URIElement(L"https://example.org/", L"https://example.org/b/")}),
        druxgen::ActionElement(L"ME", {}, {druxgen::URIElement(L"https://example.org/", L"")})};
    modeltest::TestDocument test(kXPLVersion1_3);
    ASSERT_EQ(0, test.Load(modeltest::DocumentWith("")));
    // Starts at a value that is not success, so a load that never sets it fails the check below.
    int rc = -1;
    std::unique_ptr<CXPLPage> read = test.LoadPage(modeltest::PageText(page), &rc);
    ASSERT_EQ(0, rc);
    CXPLActions* actions = read->Actions;
    ASSERT_NE(nullptr, actions);
    IXEKActions* face = static_cast<IXEKActions*>(actions->QueryInterface(kXEKIIDActions));
    ASSERT_EQ(2u, face->GetActionCount());
    IXEKAction* action = face->GetAction(0);
    EXPECT_EQ(4, action->GetEvent());
    ASSERT_EQ(4u, action->GetOperationCount());
    // The type numbers start at 1: index 0 is the Goto with type 1, index 1 the GotoR with 2,
    // index 2 the launch with 3 and index 3 the URI with 4. The index after the last one answers
    // null.
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(int32_t(i + 1), action->GetOperation(i)->GetType());
    EXPECT_EQ(nullptr, action->GetOperation(4));
    auto* launch = static_cast<IXEKActionLaunch*>(action->GetOperation(2)->QueryInterface(kXEKIIDActionLaunch));
    ASSERT_NE(nullptr, launch);
    // "Mac" is read as 1. The golden list below sets 2, which is written as "Unix".
    EXPECT_EQ(1, launch->GetOSType());
    EXPECT_EQ(std::wstring(L"-v"), launch->GetParametersText());

    // Areas read from a book are hit in their interior, though the XML gives
    // no fill.
    ASSERT_EQ(2u, action->GetRegionAreaCount());
    for (uint32_t i = 0; i < 2; ++i) {
        // The fill and stroke flags are read from the concrete class here, hence the cast. An area
        // added through an editor differs: its Stroke is true, as the edit test shows.
        auto* area = static_cast<CXPLRegionArea*>(action->GetRegionArea(i));
        EXPECT_TRUE(area->Fill);
        EXPECT_FALSE(area->Stroke);
    }
    IXEKRegionArea* first = action->GetRegionArea(0);
    // Preset to a point that is not expected, so the zero read back shows that the call really
    // filled it.
    __DK_POS start{-1, -1};
    EXPECT_EQ(0, first->GetStartPoint(&start));
    EXPECT_EQ(0, start.x);
    EXPECT_EQ(3u, first->GetSegmentCount());
    XPLPathSegment segment;
    // Index 2 answers the line to 10 10, which is the second of the three lines and not the last
    // one. The index therefore does not count the lines from zero, and a caller must not loop as
    // if it did.
    EXPECT_EQ(0, first->GetSegment(2, &segment));
    EXPECT_EQ(kXPLSegmentLine, segment.Code);
    EXPECT_EQ(10, segment.Operands[0]);
    EXPECT_EQ(10, segment.Operands[1]);

    auto* hit = static_cast<CXPLAction*>(action);
    EXPECT_EQ(1, hit->HitTest(5, 5));    // inside the square
    // This point is inside only if the curve is followed. At x 58 the quadratic runs at about y
    // 53, while the straight chord from 50 50 to 60 60 is at y 58, so a hit test of the end points
    // alone would miss y 55.
    EXPECT_EQ(1, hit->HitTest(58, 55));  // inside the curved area
    EXPECT_EQ(0, hit->HitTest(30, 30));  // between them
    // One unit left of the square's open side from 0 10 to 0 0, which has to act as an edge.
    EXPECT_EQ(0, hit->HitTest(-1, 5));
    // Without a region the action covers its whole owner.
    EXPECT_EQ(1, static_cast<CXPLAction*>(face->GetAction(1))->HitTest(1e6, -1e6));

    // The checks of the read action: no operation, and a region without areas.
    // A book's action without operations is dropped with its notice (the
    // hook's failure 1023, then the list that lost its only action, 1010);
    // an empty region is refused by the reader itself (1010) before the
    // check sees it.
    struct Check {
        const char* xml;
        // What ValidateParsed answers for an action built by hand. The codes in the next field are
        // those reported when the XML is loaded as a page, so one row covers two separate paths.
        int code;
        std::vector<int64_t> logged;
    };
    for (const Check& c : {Check{"<Actions><Action Event=\"ME\"/></Actions>", kXPLActionNoOperation, {1023, 1010}},
                           Check{"<Actions><Action Event=\"ME\"><Region/><URI URI=\"u\"/></Action></Actions>",
                                 kXPLActionNoArea, {1010}}}) {
        SCOPED_TRACE(c.xml);
        CXPLAction parsed;
        // The reader never delivers an action with an empty region, so that state is built by
        // hand. It gets an operation as well, or the missing operation could be what is reported.
        // The other row needs no setup, since a new action has no operations.
        if (c.code == kXPLActionNoArea) {
            parsed.Operations = new std::vector<CXPLActionOp*>{new CXPLURIActionOp()};
            parsed.Region = new __XPL_ACTIONREGION();
        }
        EXPECT_EQ(c.code, parsed.ValidateParsed());
        // Discards the codes left by earlier loads, so the comparison after the load sees this
        // page's codes alone.
        test.TakeCodes();
        std::unique_ptr<CXPLPage> refused =
            test.LoadPage(modeltest::PageWith(std::string("<Content/>") + c.xml), &rc, L"/Doc_1/Refused.xml");
        EXPECT_EQ(c.logged, test.TakeCodes());
        // A list that lost its only action may be absent or present but empty, and both are
        // accepted. For the empty region only the logged codes are checked.
        if (c.code == kXPLActionNoOperation) {
            EXPECT_TRUE(refused->Actions == nullptr || refused->Actions->GetActionCount() == 0);
        }
    }
}

// ---- The XML of each subset and version -------------------------------------------------

// The list of the golden test: a region of a line, an arc and a close, and
// operations of the four kinds across four actions whose events are
// written as "LMD" by some subsets and versions.
void FillGoldenList(CXPLActionsEditor& editor)
{
    editor.SetHighlightMode(2);
    CXPLActionEditor* first = EditorOf(editor.AppendAction());
    first->SetEvent(13);  // "PWS": "LMD" for subset 1 and before version 259
    CXPLRegionArea* area = first->AddRegionArea();
    auto* areaEditor = static_cast<CXPLRegionAreaEditor*>(area->GetEditor());
    // The start point, line and arc are set between BeginEdit and EndEdit, while the close is
    // added on the area itself afterwards.
    areaEditor->BeginEdit();
    EXPECT_EQ(0, areaEditor->SetStartPoint(1.25, 2));
    EXPECT_EQ(0, areaEditor->LineTo(30, 2));
    // The arguments are the large-arc flag, the sweep flag, the two radii, the rotation and the
    // end point, as the expected XML shows. The arc ends at 1.25 2, the start point, so the
    // outline meets itself.
    EXPECT_EQ(0, areaEditor->ArcTo(0, 1, 5, 6, 30, 1.25, 2));
    areaEditor->EndEdit();
    // The close succeeds but leaves no element of its own: the expected Area holds a Line and an
    // Arc and nothing after them.
    EXPECT_EQ(0, area->AddClose(true));
    auto* go = EditorOfOperation<CXPLGotoActionOpEditor>(first->AddGotoOperation(), kXEKIIDActionGotoEditor);
    // Type 1 is written as "XYZ", which uses left, top and zoom. Type 2, used by the fourth
    // action, is "Fit" and needs no coordinates. Type 5, used by the GotoR, is "FitR" and needs
    // all four sides.
    go->SetDestType(1);
    go->SetPageNum(3);
    go->SetLeft(10.5);
    go->SetTop(20);
    go->SetZoom(1.5);
    go->SetAnchorName(L"a");
    auto* uri = EditorOfOperation<CXPLURIActionOpEditor>(first->AddURIOperation(), kXEKIIDActionURIEditor);
    uri->SetURI(L"https://example.org/");

    CXPLActionEditor* second = EditorOf(editor.AppendAction());
    second->SetEvent(18);  // "DP": "LMD" for subsets 1 and 8; a URI alone
    EditorOfOperation<CXPLURIActionOpEditor>(second->AddURIOperation(), kXEKIIDActionURIEditor)
        ->SetURI(L"mailto:someone@example.org");

    CXPLActionEditor* third = EditorOf(editor.AppendAction());
    third->SetEvent(9);  // "DO": "LMD" for subset 1
    auto* launch =
        EditorOfOperation<CXPLLaunchActionOpEditor>(third->AddLaunchOperation(), kXEKIIDActionLaunchEditor);
    launch->SetOSType(2);
    launch->SetFilePath(L"@notes.txt");
    launch->SetParametersText(L"-r");
    auto* remote = EditorOfOperation<CXPLGotoRActionOpEditor>(third->AddGotoROperation(), kXEKIIDActionGotoREditor);
    remote->SetNewWindow(false);
    // Set as a path from the package root but written as "other.drux", because the tests write
    // this list with "/Doc_1/" as the base path.
    remote->SetFile(L"/Doc_1/other.drux");
    remote->SetDestType(5);
    remote->SetPageNum(4);
    remote->SetLeft(1);
    remote->SetRight(2);
    remote->SetTop(3);
    remote->SetBottom(4);

    CXPLActionEditor* fourth = EditorOf(editor.AppendAction());
    // Event 4 is "LMU", which is written under its own name for every subset and version in the
    // table. This action is therefore the fixed tail of each expected text.
    fourth->SetEvent(4);
    auto* fit = EditorOfOperation<CXPLGotoActionOpEditor>(fourth->AddGotoOperation(), kXEKIIDActionGotoEditor);
    fit->SetDestType(2);
    fit->SetPageNum(2);
}

TEST(ActionsXML, EachSubsetAndVersionWritesWhatItKeeps)
{
    ActionsFixture fixture;
    FillGoldenList(*fixture.Editor());
    const std::string highlight = "<HighlightMode>InvertBorder</HighlightMode>";
    // The formats differ within one element: the start point is padded to three decimals, "1.250
    // 2.000", while the line and arc numbers drop trailing zeros.
    const std::string area =
        "<Region><Area Start=\"1.250 2.000\"><Line>30 2</Line>"
        "<Arc EndPoint=\"1.25 2\" EllipseSize=\"[5 6]\" RotationAngle=\"30\" LargeArc=\"false\" "
        "SweepDirection=\"true\"/></Area></Region>";
    // Where arcs are not kept, the arc alone goes. The region stays with its line and is not
    // dropped as a whole.
    const std::string areaNoArc = "<Region><Area Start=\"1.250 2.000\"><Line>30 2</Line></Area></Region>";
    // The attribute order is part of the comparison. "XYZ" writes Top before Left, whereas the
    // "FitR" destination below writes Left, Right, Top, Bottom.
    const std::string go = "<Goto><Dest PageNum=\"3\" AnchorName=\"a\" Type=\"XYZ\" Top=\"20\" Left=\"10.5\" "
                           "Zoom=\"1.5\"/></Goto>";
    const std::string goArchive = "<Goto><Dest PageNum=\"3\" Type=\"XYZ\" Top=\"20\" Left=\"10.5\" Zoom=\"1.5\"/></Goto>";
    const std::string uri = "<URI URI=\"https://example.org/\"/>";
    const std::string mail = "<URI URI=\"mailto:someone@example.org\"/>";
    const std::string launch = "<Launch OSType=\"Unix\"><File>@notes.txt</File><Parameters>-r</Parameters></Launch>";
    const std::string remote = "<GotoR NewWindow=\"false\"><File>other.drux</File><Dest PageNum=\"4\" Type=\"FitR\" "
                               "Left=\"1\" Right=\"2\" Top=\"3\" Bottom=\"4\"/></GotoR>";
    const std::string fit = "<Action Event=\"LMU\"><Goto><Dest PageNum=\"2\" Type=\"Fit\"/></Goto></Action>";
    // Builds the first action from the three parts that vary between rows: its event name, its
    // region and its operations.
    auto first = [&](const char* event, const std::string& region, const std::string& ops) {
        return std::string("<Action Event=\"") + event + "\">" + region + ops + "</Action>";
    };
    struct Case {
        uint32_t subset;
        int32_t version;
        std::string xml;
    };
    const std::string full259 = highlight + first("PWS", area, go + uri) + "<Action Event=\"DP\">" + mail +
                                "</Action><Action Event=\"DO\">" + launch + remote + "</Action>" + fit;
    // The rules for events and arcs combine. In the row for subset 8 at 257, event 13 becomes
    // "LMD" because of the version and event 18 because of the subset. Event 9 stays "DO", and the
    // arc is kept because only 256 drops it. For subset 1 the third action vanishes too, since it
    // holds a launch and a GotoR but no Goto.
    const Case cases[] = {
        // The archive subset keeps Gotos only, without anchors, and writes
        // events 9 to 20 as "LMD"; the action of a URI alone is left out.
        {1, 256, highlight + first("LMD", areaNoArc, goArchive) + fit},
        {1, 259, highlight + first("LMD", area, goArchive) + fit},
        // Before 259 the page events are "LMD"; at 256 arcs go but for the
        // full subset.
        {2, 256, highlight + first("LMD", areaNoArc, go + uri) + "<Action Event=\"DP\">" + mail +
                     "</Action><Action Event=\"DO\">" + launch + remote + "</Action>" + fit},
        {2, 258, highlight + first("LMD", area, go + uri) + "<Action Event=\"DP\">" + mail +
                     "</Action><Action Event=\"DO\">" + launch + remote + "</Action>" + fit},
        {2, 259, full259},
        {8, 259, highlight + first("PWS", area, go + uri) + "<Action Event=\"LMD\">" + mail +
                     "</Action><Action Event=\"DO\">" + launch + remote + "</Action>" + fit},
        {8, 257, highlight + first("LMD", area, go + uri) + "<Action Event=\"LMD\">" + mail +
                     "</Action><Action Event=\"DO\">" + launch + remote + "</Action>" + fit},
        {16, 256, highlight + first("LMD", area, go + uri) + "<Action Event=\"DP\">" + mail +
                      "</Action><Action Event=\"DO\">" + launch + remote + "</Action>" + fit},
        {16, 259, full259},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.subset) + " " + std::to_string(c.version));
        // True even for subset 1, because the list holds two Gotos and that subset keeps them.
        EXPECT_TRUE(fixture.Editor()->ContainsOperation(c.subset, c.version));
        const druxtest::WrittenXML written = WriteXMLText(L"/Doc_1/", [&](IEosXMLSAXWriter* writer) {
            return fixture.Editor()->Write(writer, c.subset, c.version);
        });
        EXPECT_EQ(0, written.Code);
        EXPECT_EQ(c.xml, written.Text);
    }
    // The other subsets and versions lie between these: every pair writes.
    for (uint32_t subset : {1u, 2u, 8u, 16u}) {
        // Checks the result code alone, so a pair that is not in the table above has no expected
        // text guarding it.
        for (int32_t version = 256; version <= 259; ++version) {
            const druxtest::WrittenXML written = WriteXMLText(L"/Doc_1/", [&](IEosXMLSAXWriter* writer) {
                return fixture.Editor()->Write(writer, subset, version);
            });
            EXPECT_EQ(0, written.Code) << subset << " " << version;
        }
    }
}

TEST(ActionsXML, WhatCannotBeWrittenAnswersItsCode)
{
    ActionsFixture fixture;
    CXPLActionsEditor* editor = fixture.Editor();
    // Always writes at version 259 and returns just the code, so each check below varies the list
    // or the subset and nothing else.
    auto write = [&](uint32_t subset) {
        return WriteXMLText(L"/", [&](IEosXMLSAXWriter* writer) { return editor->Write(writer, subset, 259); }).Code;
    };
    // The list is empty at this point too, yet the answer is 5 and not the code for no actions:
    // the null writer is caught first.
    EXPECT_EQ(5, editor->Write(nullptr, 16, 259));
    EXPECT_EQ(kXPLWriteNoActions, write(16));
    EXPECT_FALSE(editor->ContainsOperation(16, 259));

    CXPLActionEditor* action = EditorOf(editor->AppendAction());
    // The operation has no URI yet, so the action is wrong twice. The event's code comes out
    // first, and the missing URI shows once the event is valid.
    auto* uri = EditorOfOperation<CXPLURIActionOpEditor>(action->AddURIOperation(), kXEKIIDActionURIEditor);
    // Event 0 (a token no table knows) fails the whole list.
    EXPECT_EQ(kXPLWriteBadEvent, write(16));
    action->SetEvent(1);
    EXPECT_EQ(kXPLActionNoURL, write(16));
    uri->SetURI(L"u");
    EXPECT_EQ(0, write(16));
    // Nothing of it is kept for the archive subset.
    EXPECT_FALSE(editor->ContainsOperation(1, 259));
    editor->SetHighlightMode(7);
    EXPECT_EQ(kXPLWriteHighlightBadMode, write(16));
    // Back to a mode that can be written, since the bad one would make the later writes fail as
    // well.
    editor->SetHighlightMode(0);

    // A Goto made by the editor has no type until one is set.
    action->AddGotoOperation();
    // Subset 1 is used because it keeps Gotos and skips the URI beside it, so the untyped Goto is
    // what decides the answer.
    EXPECT_EQ(kXPLDestWriteBadType, write(1));
    // The URI is operation 0 and the Goto is 1. The Goto must go, or its missing type would spoil
    // the launch checks that follow.
    EXPECT_EQ(0, action->RemoveOperation(1));
    // A launch needs its file, and an OS type it knows.
    auto* launch = EditorOfOperation<CXPLLaunchActionOpEditor>(action->AddLaunchOperation(), kXEKIIDActionLaunchEditor);
    EXPECT_EQ(kXPLActionNoFileLoc, write(16));
    launch->SetFilePath(L"@x");
    // The OS type has not been set yet, so a new launch's default type is one that can be written.
    EXPECT_EQ(0, write(16));
    launch->SetOSType(7);
    EXPECT_EQ(kXPLLaunchWriteBadOS, write(16));
}

// ---- Edits --------------------------------------------------------------------------------

TEST(ActionEdits, MovesReorderAndRegionAreasReportTheirSegments)
{
    ActionsFixture fixture;
    CXPLActionsEditor* editor = fixture.Editor();
    // An editor whose list was never filled answers a code of its own here, not the 5 given for
    // bad indexes.
    EXPECT_EQ(kXPLMoveActionNoList, editor->MoveAction(0, 1));
    for (int event : {1, 2, 3})
        EditorOf(editor->AppendAction())->SetEvent(event);
    // Shows the order as letters: events 1, 2 and 3 become A, B and C. It holds for those three
    // events only, so it is not called again once a new action is inserted.
    auto events = [&] {
        std::string text;
        for (uint32_t i = 0; i < fixture.List.GetActionCount(); ++i)
            text += "ABC"[fixture.List.GetAction(i)->GetEvent() - 1];
        return text;
    };
    EXPECT_EQ(0, editor->MoveAction(2, 0));
    EXPECT_EQ("CAB", events());
    // The second index is the place the action has after the move. From CAB, C is taken out and
    // put at index 2, which gives ABC. Inserting before the old index 2 would give ACB.
    EXPECT_EQ(0, editor->MoveAction(0, 2));
    EXPECT_EQ("ABC", events());
    // Moving an action onto itself is refused like an index past the end, and neither call changes
    // the order.
    EXPECT_EQ(5, editor->MoveAction(1, 1));
    EXPECT_EQ(5, editor->MoveAction(3, 0));
    EXPECT_EQ("ABC", events());
    // An index far past the end still adds an action, unlike MoveAction, which refuses such an
    // index.
    editor->InsertAction(99);
    EXPECT_EQ(4u, fixture.List.GetActionCount());
    editor->RemoveAction(3);
    // The first call removed the fourth action, so index 3 is now past the end and this call
    // changes nothing. The count stays at three.
    editor->RemoveAction(3);
    EXPECT_EQ(3u, fixture.List.GetActionCount());

    CXPLActionEditor* action = EditorOf(fixture.List.GetAction(0));
    EXPECT_EQ(kXPLMoveOperationNoList, action->MoveOperation(0, 1));
    action->AddGotoOperation();
    action->AddURIOperation();
    // The list was Goto, URI. Moving index 1 to 0 puts the URI in front, and index 2 equals the
    // count, so the removal below is refused.
    EXPECT_EQ(0, action->MoveOperation(1, 0));
    EXPECT_EQ(kXPLActionURI, fixture.List.GetAction(0)->GetOperation(0)->GetType());
    EXPECT_EQ(5, action->RemoveOperation(2));
    EXPECT_EQ(0, action->RemoveOperation(0));
    EXPECT_EQ(0, action->RemoveAllOperations());
    EXPECT_EQ(0u, fixture.List.GetAction(0)->GetOperationCount());

    // An area of its start point alone has no segment to hand out.
    CXPLRegionArea* area = action->AddRegionArea();
    EXPECT_TRUE(area->Stroke);  // an area added by an editor keeps the path's defaults
    auto* areaEditor = static_cast<IXEKRegionAreaEditor*>(area->QueryInterface(kXEKIIDRegionAreaEditor));
    ASSERT_NE(nullptr, areaEditor);
    // SetStartPoint and LineTo also succeed without the BeginEdit and EndEdit pair that the golden
    // list uses.
    EXPECT_EQ(0, areaEditor->SetStartPoint(4, 5));
    __DK_POS start;
    XPLPathSegment segment;
    EXPECT_EQ(kXPLAreaNoSegmentsStart, area->GetStartPoint(&start));
    EXPECT_EQ(kXPLAreaNoSegments, area->GetSegment(0u, &segment));
    EXPECT_EQ(0u, area->GetSegmentCount());
    // With one real segment the start point set earlier becomes readable, so it was held all along
    // and merely not handed out.
    EXPECT_EQ(0, areaEditor->LineTo(8, 5));
    EXPECT_EQ(0, area->GetStartPoint(&start));
    EXPECT_EQ(4, start.x);
    EXPECT_EQ(5, start.y);
    EXPECT_EQ(0, areaEditor->Reset());
    EXPECT_EQ(0u, area->GetSegmentCount());
    // The area's query hands out only its own faces.
    EXPECT_EQ(nullptr, area->QueryInterface(kXEKIIDPath));
    EXPECT_EQ(nullptr, area->QueryInterface(kXEKIIDGraphicUnit));
    EXPECT_EQ(5, action->RemoveRegionArea(1));
    EXPECT_EQ(0, action->RemoveAllRegionAreas());
    EXPECT_EQ(0u, fixture.List.GetAction(0)->GetRegionAreaCount());
    // Once its last area is gone, the action covers its whole owner again, as one that never had a
    // region does. Removing areas can therefore widen what is hit.
    EXPECT_EQ(1, fixture.List.GetAction(0)->HitTest(1e9, 1e9));
}

TEST(ActionEdits, ACopyAndItsSourceEachLiveOnWithoutTheOther)
{
    // Held by pointer so that the source can be destroyed in the middle of the test while the copy
    // is still in use.
    auto source = std::make_unique<ActionsFixture>();
    FillGoldenList(*source->Editor());
    // Sets the highlight mode before writing, so the comparison covers the actions and does not
    // depend on whether a copy takes over the mode.
    auto writeAll = [](ActionsFixture& fixture) {
        fixture.Editor()->SetHighlightMode(2);
        const auto written = WriteXMLText(L"/Doc_1/", [&](IEosXMLSAXWriter* writer) {
            return fixture.Editor()->Write(writer, 16, 259);
        });
        EXPECT_EQ(0, written.Code);
        return written.Text;
    };
    const std::string before = writeAll(*source);

    // A copy that goes first leaves the source whole: it still hits, reads
    // and writes what it did (the address sanitizer watches its areas and
    // operations).
    {
        ActionsFixture imported;
        ASSERT_EQ(0, imported.Editor()->CopyFrom(&source->List, nullptr, nullptr));
        ASSERT_EQ(4u, imported.List.GetActionCount());
    }
    // The point lies half a unit from the line at y 2, on the side where the arc bulges. The point
    // 10 50 used below is far beyond the arc.
    EXPECT_EQ(1, source->List.GetAction(0)->HitTest(10, 2.5));
    EXPECT_EQ(before, writeAll(*source));

    // A copy outlives its source, which frees only its own.
    ActionsFixture target;
    // With neither a target document nor a range, the pages are kept: the text compared below
    // still has page numbers 3 and 2. GotoAttach shows how a target document changes that.
    ASSERT_EQ(0, target.Editor()->CopyFrom(&source->List, nullptr, nullptr));
    source.reset();
    EXPECT_EQ(1, target.List.GetAction(0)->HitTest(10, 2.5));
    EXPECT_EQ(0, target.List.GetAction(0)->HitTest(10, 50));
    EXPECT_EQ(before, writeAll(target));
    EXPECT_EQ(5, target.Editor()->CopyFrom(nullptr, nullptr, nullptr));
}

// ---- Parameter blocks -----------------------------------------------------------------------

TEST(NavigationParameters, BlocksAreFilledFieldByField)
{
    CXPLGotoActionOp go;
    // Every field gets a different value, so two sides swapped on the way into the block would
    // show.
    go.Dest.Type = DK_ACTION_DEST_TYPE(5);
    go.Dest.PageNum = 6;
    go.Dest.Left = 1;
    go.Dest.Right = 2;
    go.Dest.Top = 3;
    go.Dest.Bottom = 4;
    go.Dest.Zoom = 1.1;
    go.Dest.AnchorName = L"here";
    XEK_GOTOPARAMS block;
    // A marker: GetParameters must leave this field alone, so 77 has to survive the call.
    block.Reserved = 77;
    ASSERT_EQ(0, go.GetParameters(&block));
    EXPECT_EQ(4, block.DestType);  // the type less one
    EXPECT_EQ(6u, block.PageNum);
    EXPECT_EQ(1, block.Left);
    EXPECT_EQ(3, block.Top);  // the box is ordered left, top, right, bottom
    EXPECT_EQ(2, block.Right);
    EXPECT_EQ(4, block.Bottom);
    EXPECT_EQ(77, block.Reserved);
    // The destination holds the zoom as a double and the block as a float. The expected value must
    // be 1.1f, because 1.1 as a double is not equal to it.
    EXPECT_EQ(1.1f, block.Zoom);
    EXPECT_EQ(std::wstring(L"here"), block.AnchorName);

    // The longest text that is accepted. With its terminator it makes 1024 characters, and one
    // more is refused instead of being cut.
    const std::wstring fits(1023, L'f');
    const std::wstring overflows(1024, L'o');
    struct Case {
        const char* name;
        int expected;
        std::function<int()> run;
    };
    CXPLGotoRActionOp remote;
    remote.Dest.Type = DK_ACTION_DEST_TYPE(2);
    remote.NewWindow = false;
    XEK_GOTORPARAMS remoteBlock;
    CXPLLaunchActionOp launch;
    auto launchBlock = std::make_unique<XEK_LAUNCHPARAMS>();
    CXPLURIActionOp uri;
    auto uriBlock = std::make_unique<XEK_URIPARAMS>();
    // The rows run in order on shared objects and leave their values behind, so a row has to set
    // whatever could fail before the field it tests.
    const Case cases[] = {
        {"GotoR file of 1023", 0, [&] { remote.File = fits.c_str(); return remote.GetParameters(&remoteBlock); }},
        {"GotoR file of 1024", kXPLGotoRFileTooLong,
         [&] {
             remote.File = overflows.c_str();
             // The row before filled the block, so it is reset to its defaults. NewWindow is true
             // by default and false in the operation, so even a partial copy before the length
             // check would show.
             remoteBlock = XEK_GOTORPARAMS();
             const int rc = remote.GetParameters(&remoteBlock);
             // Nothing at all is copied.
             EXPECT_TRUE(remoteBlock.NewWindow);
             EXPECT_EQ(0, remoteBlock.File[0]);
             return rc;
         }},
        {"Launch file of 1024", kXPLLaunchFileTooLong,
         [&] { launch.File.Path = overflows.c_str(); return launch.GetParameters(launchBlock.get()); }},
        {"Launch parameters of 1024", kXPLLaunchParametersTooLong,
         [&] {
             // The row before left a path that is too long. It has to fit here, or the path and
             // not the parameters could be refused.
             launch.File.Path = fits.c_str();
             launch.Parameters = overflows.c_str();
             return launch.GetParameters(launchBlock.get());
         }},
        {"URI of 2048", kXPLURITooLong,
         [&] { uri.URI = std::wstring(2048, L'u').c_str(); return uri.GetParameters(uriBlock.get()); }},
        {"URI base of 2048", kXPLURIBaseTooLong,
         [&] {
             // 2047 characters still fit, which leaves the base as the one field that can fail.
             uri.URI = std::wstring(2047, L'u').c_str();
             uri.Base = std::wstring(2048, L'b').c_str();
             return uri.GetParameters(uriBlock.get());
         }},
        {"null blocks", 5, [&] { return remote.GetParameters(nullptr) + launch.GetParameters(nullptr) - 5; }},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, c.run()) << c.name;
    // The last file row left the name that is too long, so the one that fits is put back before
    // the copied fields are checked.
    remote.File = fits.c_str();
    ASSERT_EQ(0, remote.GetParameters(&remoteBlock));
    EXPECT_FALSE(remoteBlock.NewWindow);
    EXPECT_EQ(fits, std::wstring(remoteBlock.File));
    EXPECT_EQ(1, remoteBlock.Dest.DestType);
}

// ---- Writing a destination ------------------------------------------------------------------

TEST(NavigationWriting, DestinationsWriteTheirPageAndTheCoordinatesOfTheirType)
{
    CXPLDocContext context(CUnicodeString(L""));
    // One known page, number 3 with ID 103. The writer uses it in both directions, and page 9 is
    // left out so that its lookup fails.
    const interactivetest::PageTable pages{{3, 103}};
    struct Case {
        const char* name;
        int32_t type;
        int64_t pageID;
        uint32_t pageNum;
        // The rows list the values in this order, left, top, right, bottom, zoom, which differs
        // from the order in which the attributes are written.
        double left, top, right, bottom, zoom;
        uint32_t subset;
        int32_t version;
        // False stands for the destination of a GotoR, which gets a page number even at versions
        // that would otherwise write the ID.
        bool withID;
        // The expected text counts even when the code is a failure: the page is written before the
        // type is checked, so a bad type leaves its PageNum behind.
        int code;
        std::string xml;
    };
    const Case cases[] = {
        {"ID from 258", 2, 103, 0, 0, 0, 0, 0, 0, 16, 258, true, 0, "PageID=\"103\" Type=\"Fit\""},
        {"number from an ID at 257", 2, 103, 0, 0, 0, 0, 0, 0, 16, 257, true, 0, "PageNum=\"3\" Type=\"Fit\""},
        {"ID looked up from the number", 2, 0, 3, 0, 0, 0, 0, 0, 16, 259, true, 0, "PageID=\"103\" Type=\"Fit\""},
        {"GotoR: never an ID", 2, 103, 0, 0, 0, 0, 0, 0, 16, 259, false, 0, "PageNum=\"3\" Type=\"Fit\""},
        {"zero XYZ: the type alone", 1, 0, 3, 0, 0, 0, 0, 0, 16, 257, true, 0, "PageNum=\"3\" Type=\"XYZ\""},
        {"XYZ: top, left, zoom", 1, 0, 3, 1, 2, 9, 9, 0.5, 16, 257, true, 0,
         "PageNum=\"3\" Type=\"XYZ\" Top=\"2\" Left=\"1\" Zoom=\"0.5\""},
        {"XYZ: a negative zoom is left out", 1, 0, 3, 1, 2, 0, 0, -2, 16, 257, true, 0,
         "PageNum=\"3\" Type=\"XYZ\" Top=\"2\" Left=\"1\""},
        {"FitH: top", 3, 0, 3, 1, 2, 3, 4, 5, 16, 257, true, 0, "PageNum=\"3\" Type=\"FitH\" Top=\"2\""},
        {"FitV: left", 4, 0, 3, 1, 2, 3, 4, 5, 16, 257, true, 0, "PageNum=\"3\" Type=\"FitV\" Left=\"1\""},
        {"FitR: a right of 0.00005 is left out", 5, 0, 3, 1, 2, 0.00005, 4, 5, 16, 257, true, 0,
         "PageNum=\"3\" Type=\"FitR\" Left=\"1\" Top=\"2\" Bottom=\"4\""},
        {"no page", 2, 0, 0, 0, 0, 0, 0, 0, 16, 259, true, 0, "Type=\"Fit\""},
        {"a number without an ID keeps its number", 2, 0, 9, 0, 0, 0, 0, 0, 16, 259, true, 0,
         "PageNum=\"9\" Type=\"Fit\""},
        {"bad type after the page", 6, 0, 3, 0, 0, 0, 0, 0, 16, 257, true, kXPLDestWriteBadType, "PageNum=\"3\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        XPL_GOTOACTIONDEST dest;
        dest.Type = DK_ACTION_DEST_TYPE(c.type);
        dest.PageID = c.pageID;
        dest.PageNum = c.pageNum;
        dest.Left = c.left;
        dest.Top = c.top;
        dest.Right = c.right;
        dest.Bottom = c.bottom;
        dest.Zoom = c.zoom;
        const druxtest::WrittenXML written = WriteXMLText(L"/", [&](IEosXMLSAXWriter* writer) {
            // XPLWriteGotoDest adds attributes to an element that is already open, so the caller
            // opens it. It is closed whatever the result, which keeps the text comparable for the
            // failing row.
            writer->StartElement(L"Dest", nullptr);
            const int rc = XPLWriteGotoDest(&context, writer, c.subset, c.version, dest, c.withID, &pages);
            writer->EndElement(L"Dest", nullptr);
            return rc;
        });
        EXPECT_EQ(c.code, written.Code);
        EXPECT_EQ("<Dest " + c.xml + "/>", written.Text);
    }
    // Anchors are written for every subset but the archive's.
    XPL_GOTOACTIONDEST anchored;
    anchored.Type = DK_ACTION_DEST_TYPE(2);
    anchored.AnchorName = L"x";
    // No page and no page table are given here, which the writer accepts, so the anchor is what
    // varies between the subsets.
    for (uint32_t subset : {1u, 2u, 8u, 16u}) {
        const auto written = WriteXMLText(L"/", [&](IEosXMLSAXWriter* writer) {
            writer->StartElement(L"Dest", nullptr);
            const int rc = XPLWriteGotoDest(&context, writer, subset, 259, anchored, true, nullptr);
            writer->EndElement(L"Dest", nullptr);
            return rc;
        });
        EXPECT_EQ(subset != 1, written.Text.find("AnchorName=\"x\"") != std::string::npos) << subset;
    }
    // The writer is not a real object, and any call through it would crash. The null context must
    // be refused before the writer is touched.
    EXPECT_EQ(5, XPLWriteGotoDest(nullptr, reinterpret_cast<IEosXMLSAXWriter*>(1), 16, 259, anchored, true, nullptr));
}

// ---- The launched file ------------------------------------------------------------------------

TEST(LaunchFile, PathsAreBookNamesAndLocalFilesComeOnlyFromTheCaller)
{
    ActionsFixture fixture;
    CXPLActionEditor* action = EditorOf(fixture.Editor()->AppendAction());
    IXEKActionLaunch* first = action->AddLaunchOperation();
    auto* editor = EditorOfOperation<CXPLLaunchActionOpEditor>(first, kXEKIIDActionLaunchEditor);
    ASSERT_NE(nullptr, editor);

    // Only "file://" (any case) and "@" name a launched file.
    for (const auto& [path, kept] : {std::pair{L"C:\\Windows\\notepad.exe", false}, std::pair{L"notes.txt", false},
                                     std::pair{L"FILE://notes.txt", true}, std::pair{L"@notes.txt", true}}) {
        // A refused path leaves the old value in place, so the path is emptied first. Otherwise a
        // name kept by an earlier row would pass for this one.
        static_cast<CXPLLaunchActionOp*>(first)->File.Path.Empty();
        editor->SetFilePath(path);
        EXPECT_EQ(kept, first->GetFilePath() != nullptr) << druxtest::Narrow(path);
    }
    // A null path is ignored, and the name from the last row of the loop stays.
    editor->SetFilePath(nullptr);
    EXPECT_EQ(std::wstring(L"@notes.txt"), first->GetFilePath());

    // A book's path names a package part, never a file of the host, even
    // when one exists there.
    druxtest::TempDir dir;
    const std::wstring local = dir.WFile("clip.mp4");
    // The stream is a temporary, closed at the end of this statement, so the bytes are in the file
    // before anything reads it.
    std::ofstream(druxtest::Narrow(local.c_str()), std::ios::binary) << "MOVIE";
    // Written straight into the field, because SetFilePath refuses a path of this form.
    static_cast<CXPLLaunchActionOp*>(first)->File.Path = local.c_str();
    XPLFileData data;
    EXPECT_NE(0, first->ReadFileData(&data));
    EXPECT_TRUE(data.IsEmpty());

    // Two new launches of one package with local ".mp4" files get two names;
    // their data is the caller's file.
    static_cast<CXPLLaunchActionOp*>(first)->File.Path.Empty();
    editor->SetSourceFile(local.c_str());
    IXEKActionLaunch* second = action->AddLaunchOperation();
    // Both launches have the same source file, yet each gets its own part name: the second takes
    // "(2)" before the extension, and the extension comes from the source.
    EditorOfOperation<CXPLLaunchActionOpEditor>(second, kXEKIIDActionLaunchEditor)->SetSourceFile(local.c_str());
    EXPECT_EQ(std::wstring(L"/LaunchAction/File.mp4"), first->GetFilePath());
    EXPECT_EQ(std::wstring(L"/LaunchAction/File(2).mp4"), second->GetFilePath());
    ASSERT_EQ(0, second->ReadFileData(&data));
    EXPECT_EQ("MOVIE", std::string(reinterpret_cast<const char*>(data.Data), static_cast<size_t>(data.Length)));
    // Pairs with the successful ReadFileData above and leaves the block empty, so it can be used
    // again.
    second->ReleaseFileData(&data);
    EXPECT_TRUE(data.IsEmpty());
    // An empty path changes nothing.
    editor->SetSourceFile(L"");
    EXPECT_EQ(std::wstring(L"/LaunchAction/File.mp4"), first->GetFilePath());
}

// ---- Attaching to another document --------------------------------------------------------------

TEST(GotoAttach, PagesMoveWithTheirRangeOrAreDropped)
{
    struct Case {
        const char* name;
        bool withRange;
        // A value other than zero makes the row test the ID. Zero makes it test the page number
        // instead.
        int64_t pageID;
        uint32_t pageNum;
        int64_t expectedID;
        uint32_t expectedNum;
    };
    const Case cases[] = {
        {"no range: the page is dropped", false, 0, 2, 0, 0},
        {"no range: an ID too", false, 105, 0, 0, 0},
        {"in the range", true, 0, 2, 0, 11},
        {"first of the range", true, 0, 1, 0, 10},
        {"past the range", true, 0, 4, 0, 0},
        {"an ID takes its new ID", true, 105, 0, 9005, 0},
        {"an ID not copied stays", true, 77, 0, 77, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ActionsFixture source;
        CXPLActionEditor* action = EditorOf(source.Editor()->AppendAction());
        auto* go = EditorOfOperation<CXPLGotoActionOpEditor>(action->AddGotoOperation(), kXEKIIDActionGotoEditor);
        go->SetDestType(2);
        if (c.pageID != 0)
            go->SetPageID(c.pageID);
        else
            go->SetPageNum(c.pageNum);
        CXPLDocContext target(CUnicodeString(L""));
        // Records that unit 105 was copied as 9005. ID 77 is not in the table and so keeps its
        // value when a range is given.
        target.SetMaxUnitID(9000)->Remapped[105] = 9005;
        // First source page 1, first target page 10, three pages. Page 2 becomes 10 + (2 - 1) =
        // 11, and page 4 is past the last copied page, 3, so it becomes 0.
        const XPL_PAGERANGEMAP range{1, 10, 3};
        ActionsFixture copy;
        // Without a range even ID 105 is dropped, although the table could remap it: the missing
        // range decides before the table does.
        ASSERT_EQ(0, copy.Editor()->CopyFrom(&source.List, &target, c.withRange ? &range : nullptr));
        auto* copied = static_cast<CXPLGotoActionOp*>(copy.List.GetAction(0)->GetOperation(0));
        // The copied operation must point at the target document and not at the one it was copied
        // from, which may be gone earlier.
        EXPECT_EQ(&target, copied->Context);
        EXPECT_EQ(c.expectedID, copied->Dest.PageID);
        EXPECT_EQ(c.expectedNum, copied->Dest.PageNum);
    }
}

}  // namespace
