// Actions: the check of an action that was read, the destination queries of
// Goto operations, the page fix-ups of action lists, the set operation's
// editor and what an action tree frees. The address sanitizer checks that
// destroying a tree frees everything it owns, once.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "drux/core/XPLDocContext.h"
#include "drux/interactive/XPLActions.h"
#include "drux/interactive/XPLAnimAttributes.h"
#include "InteractiveTestSupport.h"

namespace {

using interactivetest::Owner;
using interactivetest::PageTable;
using interactivetest::WideOf;

CXPLGotoActionOp* MakeGoto(uint32_t pageNum, int64_t pageID = 0)
{
    auto* op = new CXPLGotoActionOp();
    op->Dest.Type = DK_ACTION_DEST_TYPE(1);
    op->Dest.PageNum = pageNum;
    op->Dest.PageID = pageID;
    op->Dest.Left = 10;
    op->Dest.Top = 20;
    op->Dest.Right = 30;
    op->Dest.Bottom = 40;
    op->Dest.Zoom = 1.5;
    return op;
}

CXPLAction* AddAction(CXPLActions& actions, const std::vector<CXPLActionOp*>& operations)
{
    if (actions.Actions == nullptr)
        actions.Actions = new std::vector<CXPLAction*>();
    auto* action = new CXPLAction();
    action->SetOwner(&actions);
    action->Operations = new std::vector<CXPLActionOp*>();
    for (CXPLActionOp* operation : operations) {
        operation->SetOwner(action);
        action->Operations->push_back(operation);
    }
    actions.Actions->push_back(action);
    return action;
}

// The page numbers of the Goto operations of an action, in order; other
// kinds appear as their negated kind.
std::vector<int64_t> Pages(const CXPLAction& action)
{
    std::vector<int64_t> pages;
    for (const CXPLActionOp* operation : *action.Operations) {
        if (operation->GetType() == kXPLActionGoto)
            pages.push_back(static_cast<const CXPLGotoActionOp*>(operation)->Dest.PageNum);
        else
            pages.push_back(-operation->GetType());
    }
    return pages;
}

class ActionList : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(0, actions.SetOwner(&top)); }

    CXPLActionsEditor* Editor() { return static_cast<CXPLActionsEditor*>(actions.GetEditor()); }

    Owner top;
    CXPLActions actions;
    const PageTable pages{{3, 103}, {7, 107}};
};

// ---- The check of an action that was read -------------------------------------

TEST(ActionCheck, AnswersByOperationsThenRegionAndMakesAreasHitInside)
{
    enum class Region { None, NullList, EmptyList, Areas };
    struct Case {
        const char* name;
        int operations;  // -1 no list, else the count
        Region region;
        int expected;
    };
    const Case cases[] = {
        {"no operation list", -1, Region::None, kXPLActionNoOperation},
        {"empty operation list", 0, Region::None, kXPLActionNoOperation},
        {"areas but no operation", 0, Region::Areas, kXPLActionNoOperation},
        {"operation without region", 1, Region::None, 0},
        {"region without area list", 1, Region::NullList, kXPLActionNoArea},
        {"region with empty area list", 1, Region::EmptyList, kXPLActionNoArea},
        {"operation and areas", 2, Region::Areas, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CXPLAction action;
        if (c.operations >= 0) {
            action.Operations = new std::vector<CXPLActionOp*>();
            for (int i = 0; i < c.operations; ++i)
                action.Operations->push_back(new CXPLURIActionOp());
        }
        std::vector<CXPLRegionArea*> areas;
        if (c.region != Region::None) {
            action.Region = new __XPL_ACTIONREGION();
            if (c.region != Region::NullList)
                action.Region->Areas = new std::vector<CXPLRegionArea*>();
            if (c.region == Region::Areas) {
                areas = {new CXPLRegionArea(), new CXPLRegionArea()};
                action.Region->Areas->push_back(areas[0]);
                action.Region->Areas->push_back(nullptr);  // skipped, not a crash
                action.Region->Areas->push_back(areas[1]);
            }
        }
        EXPECT_EQ(c.expected, action.ValidateParsed());
        // Areas change only when the whole check passes; a path's own
        // defaults are not filled and stroked.
        for (const CXPLRegionArea* area : areas) {
            EXPECT_EQ(c.expected == 0, area->Fill);
            EXPECT_EQ(c.expected != 0, area->Stroke);
        }
    }
}

// ---- Goto destinations ----------------------------------------------------------

TEST(GotoDestination, KindIsTypeLessOneAndOtherTypesFailAfterFillingTheRest)
{
    struct Case {
        int32_t type;
        int expected;
        int32_t kind;  // -7: left as it was
    };
    const Case cases[] = {
        {1, 0, 0}, {2, 0, 1}, {3, 0, 2}, {4, 0, 3}, {5, 0, 4},
        {0, kXPLGotoDestBadType, -7}, {6, kXPLGotoDestBadType, -7},
        {-1, kXPLGotoDestBadType, -7}, {0x7FFFFFFF, kXPLGotoDestBadType, -7},
    };
    const PageTable pages{{3, 103}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        CXPLGotoActionOp op;
        op.Dest.Type = DK_ACTION_DEST_TYPE(c.type);
        op.Dest.PageNum = 3;
        op.Dest.Left = 1;
        op.Dest.Right = 2;
        op.Dest.Top = 3;
        op.Dest.Bottom = 4;
        op.Dest.Zoom = 2.5;
        op.Dest.AnchorName = L"intro";
        XEK_GOTOPARAMS info;
        info.DestType = -7;
        EXPECT_EQ(c.expected, op.Dest.FillParameters(&info, &pages, kXPLGotoDestBadType));
        EXPECT_EQ(c.kind, info.DestType);
        EXPECT_EQ(3u, info.PageNum);
        EXPECT_EQ(103, info.PageID);
        // The box is handed out left, top, right, bottom.
        EXPECT_EQ(1, info.Left);
        EXPECT_EQ(3, info.Top);
        EXPECT_EQ(2, info.Right);
        EXPECT_EQ(4, info.Bottom);
        EXPECT_FLOAT_EQ(2.5f, info.Zoom);
        ASSERT_NE(nullptr, info.AnchorName);
        EXPECT_EQ(std::wstring(L"intro"), info.AnchorName);
    }

    CXPLGotoActionOp empty;
    XEK_GOTOPARAMS info;
    info.AnchorName = L"stale";
    EXPECT_EQ(5, empty.GetParameters(nullptr));
    EXPECT_EQ(kXPLGotoDestBadType, empty.GetParameters(&info));
    EXPECT_EQ(nullptr, info.AnchorName);

    // A GotoR fills the same destination block but fails with its own code.
    CXPLGotoRActionOp remote;
    XEK_GOTORPARAMS remoteInfo;
    remote.Dest.Type = DK_ACTION_DEST_TYPE(5);
    EXPECT_EQ(0, remote.GetParameters(&remoteInfo));
    EXPECT_EQ(4, remoteInfo.Dest.DestType);
    remote.Dest.Type = DK_ACTION_DEST_TYPE(9);
    EXPECT_EQ(kXPLGotoRDestBadType, remote.GetParameters(&remoteInfo));
    EXPECT_EQ(5, remote.GetParameters(nullptr));
}

TEST(GotoDestination, APageGivenOneWayIsLookedUpTheOther)
{
    const PageTable table{{3, 103}, {7, 107}};
    struct Case {
        const char* name;
        int64_t pageID;
        uint32_t pageNum;
        const IXPLPageLookup* pages;
        int64_t expectedID;
        uint32_t expectedNum;
    };
    const Case cases[] = {
        {"both given: neither converted", 12, 3, &table, 12, 3},
        {"number only", 0, 3, &table, 103, 3},
        {"ID only", 107, 0, &table, 107, 7},
        {"neither", 0, 0, &table, 0, 0},
        {"negative ID counts as none", -107, 0, &table, 0, 0},
        {"unknown number", 0, 9, &table, 0, 9},
        {"unknown ID", 55, 0, &table, 55, 0},
        {"number, no page tree", 0, 3, nullptr, 0, 3},
        {"ID, no page tree", 107, 0, nullptr, 107, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CXPLGotoActionOp local;
        local.Dest.PageID = c.pageID;
        local.Dest.PageNum = c.pageNum;
        EXPECT_EQ(c.expectedID, local.GetPageID(c.pages));
        EXPECT_EQ(c.expectedNum, local.GetPageNum(c.pages));
        CXPLGotoRActionOp remote;
        remote.Dest.PageID = c.pageID;
        remote.Dest.PageNum = c.pageNum;
        EXPECT_EQ(c.expectedNum, remote.GetPageNum(c.pages));
        // Another file's page is never named by ID.
        EXPECT_EQ(0, remote.GetPageID());
    }
}

// ---- Page fix-ups ---------------------------------------------------------------

TEST_F(ActionList, ShiftMovesGotosAtOrAfterThePageAndScalesTheirBoxes)
{
    CXPLGotoActionOp* onSeven = MakeGoto(7);
    CXPLGotoActionOp* onFour = MakeGoto(4);
    CXPLGotoActionOp* byID = MakeGoto(0, 107);
    CXPLGotoActionOp* noPage = MakeGoto(0);
    auto* remote = new CXPLGotoRActionOp();
    remote->Dest.PageNum = 9;
    AddAction(actions, {onSeven, new CXPLURIActionOp(), onFour});
    AddAction(actions, {byID, noPage, remote});

    ASSERT_NE(nullptr, Editor());
    EXPECT_EQ(0, Editor()->ShiftGotoPages(5, 2, 0.5, &pages));

    EXPECT_EQ(9u, onSeven->Dest.PageNum);
    EXPECT_EQ(5, onSeven->Dest.Left);
    EXPECT_EQ(10, onSeven->Dest.Top);
    EXPECT_EQ(15, onSeven->Dest.Right);
    EXPECT_EQ(20, onSeven->Dest.Bottom);
    EXPECT_EQ(1.5, onSeven->Dest.Zoom);
    // Before the page: untouched.
    EXPECT_EQ(4u, onFour->Dest.PageNum);
    EXPECT_EQ(10, onFour->Dest.Left);
    // Named by ID: resolved, then named by number.
    EXPECT_EQ(9u, byID->Dest.PageNum);
    EXPECT_EQ(0, byID->Dest.PageID);
    EXPECT_EQ(15, byID->Dest.Right);
    // No page and 0 below the first page; GotoR is never shifted.
    EXPECT_EQ(0u, noPage->Dest.PageNum);
    EXPECT_EQ(10, noPage->Dest.Left);
    EXPECT_EQ(9u, remote->Dest.PageNum);

    // From page 0 on, a Goto without a page keeps page 0 but is scaled.
    EXPECT_EQ(0, Editor()->ShiftGotoPages(0, 1, 2.0, &pages));
    EXPECT_EQ(0u, noPage->Dest.PageNum);
    EXPECT_EQ(20, noPage->Dest.Left);
    EXPECT_EQ(80, noPage->Dest.Bottom);
    EXPECT_EQ(10u, onSeven->Dest.PageNum);
    // The change climbed to the tracking owner at the top.
    EXPECT_TRUE(top.IsModified());
}

TEST_F(ActionList, ShiftedPagesStayWithinThePageNumbers)
{
    CXPLGotoActionOp* low = MakeGoto(2);
    CXPLGotoActionOp* high = MakeGoto(std::numeric_limits<uint32_t>::max() - 3);
    AddAction(actions, {low, high});
    EXPECT_EQ(0, Editor()->ShiftGotoPages(1, -5, 1.0));
    EXPECT_EQ(0u, low->Dest.PageNum);
    EXPECT_EQ(std::numeric_limits<uint32_t>::max() - 8, high->Dest.PageNum);
    EXPECT_EQ(0, Editor()->ShiftGotoPages(1, std::numeric_limits<int32_t>::max(), 1.0));
    EXPECT_EQ(std::numeric_limits<uint32_t>::max(), high->Dest.PageNum);
    EXPECT_EQ(0u, low->Dest.PageNum);
}

TEST_F(ActionList, RemoveTakesGotosInTheRangeAndThoseWhosePageIsGoneButKeepsAnchorOnlyOnes)
{
    CXPLAction* first = AddAction(actions, {MakeGoto(2), MakeGoto(3), new CXPLURIActionOp(),
                                            MakeGoto(4), MakeGoto(5), MakeGoto(0)});
    CXPLAction* second = AddAction(actions, {MakeGoto(0, 103), MakeGoto(0, 107), MakeGoto(0, 55),
                                             new CXPLSetActionOp()});
    EXPECT_EQ(0, Editor()->RemoveGotoPages(3, 5, &pages));
    // A Goto that names no page (an anchor or a position) is not about the
    // deleted pages and stays.
    EXPECT_EQ((std::vector<int64_t>{2, -kXPLActionURI, 5, 0}), Pages(*first));
    // By ID: page 3 goes, page 7 stays, an unknown page goes.
    ASSERT_EQ(2u, second->Operations->size());
    EXPECT_EQ(107, static_cast<CXPLGotoActionOp*>((*second->Operations)[0])->Dest.PageID);
    EXPECT_EQ(kXPLActionSet, (*second->Operations)[1]->GetType());

    // An action may be left without operations.
    EXPECT_EQ(0, Editor()->RemoveGotoPages(0, 1000, &pages));
    EXPECT_EQ((std::vector<int64_t>{-kXPLActionURI, 0}), Pages(*first));
    EXPECT_EQ(1u, second->Operations->size());
}

TEST_F(ActionList, FixUpsAnswerTheirCodesWhenEditingIsRefused)
{
    // Without actions there is nothing to refuse.
    EXPECT_EQ(0, Editor()->ShiftGotoPages(0, 1, 1.0));
    EXPECT_EQ(0, Editor()->RemoveGotoPages(0, 1));

    CXPLGotoActionOp* gotoOp = MakeGoto(4);
    CXPLAction* action = AddAction(actions, {gotoOp});
    top.Refuses = true;
    EXPECT_EQ(kXPLShiftGotoNoActionEditor, Editor()->ShiftGotoPages(0, 1, 1.0));
    EXPECT_EQ(kXPLRemoveGotoNoActionEditor, Editor()->RemoveGotoPages(0, 10));
    EXPECT_EQ(1u, action->Operations->size());

    // The action's editor exists, the operation's cannot be had.
    top.Refuses = false;
    ASSERT_NE(nullptr, action->GetEditor());
    top.Refuses = true;
    EXPECT_EQ(kXPLShiftGotoNoOperationEditor, Editor()->ShiftGotoPages(0, 1, 1.0));
    EXPECT_EQ(4u, gotoOp->Dest.PageNum);
    // Gotos below the first page need no editor.
    EXPECT_EQ(0, Editor()->ShiftGotoPages(5, 1, 1.0));
}

// ---- The set operation's editor -------------------------------------------------

TEST(SetActionEditor, AddsANamedRecordWithCopiesOfItsValues)
{
    Owner top;
    CXPLSetActionOp op;
    op.SetOwner(&top);
    auto* editor = static_cast<CXPLSetActionOpEditor*>(op.GetEditor());
    ASSERT_NE(nullptr, editor);

    std::vector<int64_t> ids = {12, 13};
    std::wstring value = L"10 20";
    XPL_SETATTRIBUTEINFO info;
    info.AttributeCode = XPLAnimNameToAttr(L"Ellipse[1].Center", &info.AttributeIndex);
    info.AttributeIndex = 3;
    info.Value = value.c_str();
    info.RefIDs = ids.data();
    info.RefIDCount = 2;
    EXPECT_EQ(0, editor->AddAttribute(info));
    EXPECT_TRUE(top.IsModified());
    ids[0] = 99;
    value[0] = L'X';

    XPL_SETATTRIBUTEINFO plain;
    const int64_t one = 5;
    plain.AttributeCode = XPLAnimNameToAttr(L"Alpha", nullptr);
    plain.AttributeIndex = 4;  // kept, though the name has no index
    plain.RefIDs = &one;
    plain.RefIDCount = 1;
    EXPECT_EQ(0, editor->AddAttribute(plain));

    ASSERT_NE(nullptr, op.Attributes);
    ASSERT_EQ(2u, op.Attributes->size());
    const XPLSETATTRIBUTEOP& first = *(*op.Attributes)[0];
    EXPECT_EQ(0x020D1420, first.AttributeCode);
    EXPECT_EQ(3u, first.AttributeIndex);
    EXPECT_EQ(L"Ellipse[3].Center", WideOf(first.Name));
    EXPECT_EQ(L"10 20", WideOf(first.Value));
    ASSERT_NE(nullptr, first.RefIDs);
    EXPECT_EQ((std::vector<int64_t>{12, 13}), *first.RefIDs);
    const XPLSETATTRIBUTEOP& second = *(*op.Attributes)[1];
    EXPECT_EQ(L"Alpha", WideOf(second.Name));
    EXPECT_EQ(4u, second.AttributeIndex);
    EXPECT_TRUE(second.Value.IsEmpty());

    // Refused inputs add nothing.
    struct Case {
        const char* name;
        int32_t code;
        bool ids;
        int32_t count;
        int expected;
    };
    const Case cases[] = {
        {"identifier 0", 0, true, 1, 5},
        {"no IDs", 0x00041FFF, false, 1, 5},
        {"count 0", 0x00041FFF, true, 0, 5},
        {"negative count", 0x00041FFF, true, -3, 5},
        {"identifier without a name", 0x00041FFE, true, 1, kXPLSetAttributeNoName},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        XPL_SETATTRIBUTEINFO bad;
        bad.AttributeCode = c.code;
        bad.RefIDs = c.ids ? &one : nullptr;
        bad.RefIDCount = c.count;
        EXPECT_EQ(c.expected, editor->AddAttribute(bad));
        EXPECT_EQ(2u, op.Attributes->size());
    }

    CXPLSetActionOp fresh;
    XPL_SETATTRIBUTEINFO unnamed = plain;
    unnamed.AttributeCode = 0x12345678;
    EXPECT_EQ(kXPLSetAttributeNoName,
              static_cast<CXPLSetActionOpEditor*>(fresh.GetEditor())->AddAttribute(unnamed));
    EXPECT_EQ(nullptr, fresh.Attributes);
}

// ---- Ownership ------------------------------------------------------------------

TEST(ActionOwnership, ALaunchOperationOwnsItsFileAndSharesItsContext)
{
    CXPLDocContext context(CUnicodeString(L"/res"));
    CXPLAction action;
    action.Context = &context;
    CXPLLaunchActionOp launch;
    EXPECT_EQ(1, launch.SetOwner(nullptr));
    EXPECT_EQ(nullptr, launch.File.Owner);
    EXPECT_EQ(0, launch.SetOwner(&action));
    EXPECT_EQ(&action, launch.Owner);
    EXPECT_EQ(&context, launch.Context);
    EXPECT_EQ(&launch, launch.File.Owner);
    EXPECT_EQ(&context, launch.File.Context);
}

TEST(ActionOwnership, DestroyingAListFreesEveryActionOperationAndArea)
{
    Owner top;
    auto* actions = new CXPLActions();
    actions->SetOwner(&top);
    actions->HighlightMode = DK_ACTIONS_HIGHLIGHTMODE_TYPE(2);

    auto* submit = new CXPLSubmitActionOp();
    submit->Fields = new std::vector<CUnicodeString>{CUnicodeString(L"name"), CUnicodeString(L"mail")};
    auto* reset = new CXPLResetActionOp();
    reset->Fields = new std::vector<CUnicodeString>{CUnicodeString(L"name")};
    auto* set = new CXPLSetActionOp();
    set->Attributes = new std::vector<XPLSETATTRIBUTEOP*>{new XPLSETATTRIBUTEOP(), nullptr};
    (*set->Attributes)[0]->RefIDs = new std::vector<int64_t>{1, 2};
    auto* launch = new CXPLLaunchActionOp();
    launch->File.SetPath(L"/Doc/LaunchAction/File.mp4");
    auto* gotoR = new CXPLGotoRActionOp();
    gotoR->File = L"other.drux";
    gotoR->Dest.AnchorName = L"chapter";

    CXPLAction* action = AddAction(*actions, {MakeGoto(1), gotoR, launch, new CXPLURIActionOp(),
                                              new CXPLSoundActionOp(), new CXPLMovieActionOp(), submit,
                                              reset, new CXPLRunScriptActionOp(), set,
                                              new CXPLTimeLineActionOp()});
    action->Region = new __XPL_ACTIONREGION();
    action->Region->Areas = new std::vector<CXPLRegionArea*>{new CXPLRegionArea(), new CXPLRegionArea()};
    action->Operations->push_back(nullptr);
    ASSERT_NE(nullptr, action->GetEditor());
    ASSERT_NE(nullptr, set->GetEditor());
    ASSERT_NE(nullptr, actions->GetEditor());
    actions->Actions->push_back(nullptr);
    AddAction(*actions, {});

    std::vector<int32_t> kinds;
    for (const CXPLActionOp* operation : *action->Operations) {
        if (operation != nullptr)
            kinds.push_back(operation->GetType());
    }
    EXPECT_EQ((std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12}), kinds);
    delete actions;

    // A region that no longer owns its areas leaves them to their new owner.
    auto* region = new __XPL_ACTIONREGION();
    auto* kept = new CXPLRegionArea();
    region->Areas = new std::vector<CXPLRegionArea*>{kept};
    region->OwnsAreas = false;
    delete region;
    EXPECT_EQ(14, kept->GetUnitKind());
    delete kept;
}

TEST(ActionOwnership, NewObjectsHoldTheirDefaults)
{
    const CXPLGotoRActionOp gotoR;
    const CXPLSoundActionOp sound;
    const CXPLSubmitActionOp submit;
    const CXPLLaunchActionOp launch;
    const __XPL_ACTIONREGION region;
    const CXPLRegionArea area;
    EXPECT_TRUE(gotoR.NewWindow);
    EXPECT_EQ(0, static_cast<int32_t>(gotoR.Dest.Type));
    EXPECT_EQ(100, sound.Volume);
    EXPECT_EQ(1, static_cast<int32_t>(submit.Type));
    EXPECT_TRUE(launch.File.GetPath().IsEmpty());
    EXPECT_EQ(nullptr, launch.File.Owner);
    EXPECT_TRUE(region.OwnsAreas);
    EXPECT_EQ(nullptr, region.Areas);
    EXPECT_FALSE(area.Fill);
    EXPECT_TRUE(area.Stroke);

    // Object kinds: every operation 3, action 4, list 5, areas are units.
    EXPECT_EQ(3, gotoR.GetObjectKind());
    EXPECT_EQ(3, sound.GetObjectKind());
    EXPECT_EQ(4, CXPLAction().GetObjectKind());
    EXPECT_EQ(5, CXPLActions().GetObjectKind());
    EXPECT_EQ(6, area.GetObjectKind());
}

}  // namespace
