// Pages: loading by levels, templates, the page area's fallbacks, drawing
// templates and content into the recording output with time-line states
// and skip answers, hit tests, lookups by ID, anchor name and box, and the
// visibility of references.
#include <gtest/gtest.h>

#include "DruxGen.h"
#include "PageTestSupport.h"
#include "drux/interactive/XPLActions.h"
#include "drux/interactive/XPLAnimTimeNode.h"
#include "drux/pages/XPLDrawState.h"
#include "drux/pages/XPLGraphicRef.h"
#include "drux/pages/XPLGraphicUnit.h"
#include "drux/pages/XPLLayer.h"
#include "drux/pages/XPLPageBlock.h"
#include "drux/text/XPLTimeLine.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace pagetest;
using drawingtest::ExpectBox;
using drawingtest::Output;
using druxtest::Text;
using pagestest::kIdentity;

CXPLGraphicRef* RefAt(CXPLPage& page, uint32_t layer, int32_t block, int32_t index)
{
    CXPLPageBlock* found = page.Content->GetLayer(layer)->GetPageBlock(block);
    return static_cast<CXPLGraphicRef*>(found->GetObjectAt(index));
}

TEST(Page, LoadsByLevelsAndBindsItsContentToItsResources)
{
    FakeDocument doc;
    doc.PutResources(PathsRes({{100, "R 0 0 10 10"}}));
    auto page = doc.Open(PageXml(Layer(Block(1, Ref(2, 100)))));
    ASSERT_EQ(page->LoadLevel, 1);
    ASSERT_NE(page->PageRes, nullptr);
    EXPECT_EQ(Text((*page->PageRes)[0]), "/Doc_1/Res/Page.xml");
    CXPLGraphicRef* ref = RefAt(*page, 0, 0, 0);
    EXPECT_EQ(ref->GetUnit(), nullptr);

    ASSERT_EQ(page->Load(2), 0);
    EXPECT_EQ(page->LoadLevel, 2);
    ASSERT_NE(ref->GetUnit(), nullptr);
    EXPECT_EQ(ref->GetUnit()->ID, 100);
    EXPECT_FALSE(page->Content->Drawn);

    // The content getter prepares the page by drawing it without output.
    EXPECT_EQ(page->GetContent(), page->Content);
    EXPECT_EQ(page->LoadLevel, 3);
    EXPECT_TRUE(page->Content->Drawn);
    ExpectBox(*ref->GetRefBoundary(), 0, 0, 10, 10);

    // A part without content gets an empty one; drawing it draws nothing.
    auto bare = doc.Open("<Page/>", 2, L"/Doc_1/Pages/Page_2.xml");
    ASSERT_NE(bare->Content, nullptr);
    EXPECT_EQ(bare->Content->Owner, bare.get());
    EXPECT_EQ(bare->Content->GetLayerCount(), 0u);
    Output output;
    EXPECT_EQ(bare->Draw(&output, kIdentity, nullptr, nullptr), 0);
    EXPECT_EQ(output.Count("FillPath"), 0u);
    EXPECT_EQ(bare->LoadLevel, 3);
}

TEST(Page, APagePartOfTheBookWriterLoadsToEveryLevel)
{
    druxgen::Page part;
    part.PageRes = {L"../Res/Page.xml"};
    druxgen::Layer layer;
    druxgen::PageBlock block;
    block.ID = L"1";
    druxgen::BlockItem item;
    item.Object.ID = L"2";
    item.Object.BaseRef = L"100";
    item.Object.CTM = L"[1 0 0 1 3 4]";
    block.Items = {item};
    layer.Blocks = {block};
    part.Layers = {layer};
    druxgen::Bytes bytes;
    ASSERT_EQ(druxgen::PagePartBytes(part, bytes), "");

    FakeDocument doc;
    doc.PutResources(PathsRes({{100, "R 0 0 10 10"}}));
    int rc = -1;
    auto page = doc.Open(std::string(bytes.begin(), bytes.end()), 1, L"/Doc_1/Pages/Page_1.xml", &rc);
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(page->LoadLevel, 1);
    ASSERT_EQ(page->EnsureLoaded(3), 0);
    EXPECT_EQ(page->LoadLevel, 3);
    CXPLGraphicRef* ref = page->FindGraphicRef(2);
    ASSERT_NE(ref, nullptr);
    ExpectBox(*ref->GetRefBoundary(), 3, 4, 13, 14);
    std::vector<CUnicodeString> parts;
    page->CollectPartLocations(parts);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(Text(parts[0]), "/Doc_1/Res/Page.xml");
    EXPECT_EQ(Text(parts[1]), "/Doc_1/Pages/Page_1.xml");
}

TEST(Page, AFormatBelowTheFirstPageVersionGivesAnEmptyPage)
{
    FakeDocument doc(0xFF);
    doc.PutResources(PathsRes({{100, "R 0 0 10 10"}}));
    int rc = -1;
    auto page = doc.Open(PageXml(Layer(Block(1, Ref(2, 100))), "Template=\"[5]\"",
                                 "<Area><PhysicalBox>0 0 5 5</PhysicalBox></Area>"),
                         1, L"/Doc_1/Pages/Page_1.xml", &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(page->Area.PhysicalBox, nullptr);
    EXPECT_EQ(page->Content->GetLayerCount(), 0u);
    EXPECT_EQ(page->GetTemplateCount(), 0u);
    Output output;
    EXPECT_EQ(page->Draw(&output, kIdentity, nullptr, nullptr), 0);
    EXPECT_EQ(output.Count("FillPath"), 0u);
}

TEST(Page, TemplatesThatNameNoTemplatePageAreDroppedAndInheritedListsAreMarked)
{
    FakeDocument doc;
    doc.AddTemplate(5, "<Page/>");
    auto own = doc.Open(PageXml("", "Template=\"[5 7]\""));
    EXPECT_EQ(own->GetTemplateCount(), 1u);
    ASSERT_NE(own->GetTemplate(0), nullptr);
    EXPECT_EQ(own->GetTemplate(0)->ID, 5);
    EXPECT_EQ(own->GetTemplate(1), nullptr);
    EXPECT_FALSE(own->TemplatesInherited);

    doc.TreeTemplates = {7, 5};
    auto inherited = doc.Open(PageXml(""), 2, L"/Doc_1/Pages/Page_2.xml");
    EXPECT_TRUE(inherited->TemplatesInherited);
    ASSERT_EQ(inherited->GetTemplateCount(), 1u);
    EXPECT_EQ(inherited->GetTemplate(0)->ID, 5);

    // A template's own page never resolves templates, so templates do not
    // nest (and one that names itself is harmless).
    CXPLPage* templatePage = doc.Templates[5]->Page;
    std::vector<int64_t> self{5};
    templatePage->SetTemplateIDs(&self, false);
    templatePage->ResolveTemplates();
    EXPECT_EQ(templatePage->GetTemplate(0), nullptr);
}

TEST(Page, PageAreaFallsBackToThePhysicalBoxTheTemplatesAndTheDocument)
{
    FakeDocument doc;
    doc.AddTemplate(5, "<Page/>");
    doc.Templates[5]->Page->Area.ContentBox = new __DK_BOX{1, 1, 9, 9};

    auto page = doc.Open(PageXml("", "Template=\"[5]\""));
    __DK_BOX box{};
    // No boxes: the template's content box, else what it asks of the
    // document.
    EXPECT_EQ(page->GetPageArea(2, &box), 0);
    ExpectBox(box, 1, 1, 9, 9);
    EXPECT_EQ(page->GetPageArea(1, &box), 0);
    ExpectBox(box, 0, 0, 100, 200);
    // The document's failure for a type outside 0 to 3 passes through.
    EXPECT_EQ(page->GetPageArea(7, &box), 20421366);

    // With only a physical box every type answers it.
    page->Area.PhysicalBox = new __DK_BOX{0, 0, 50, 60};
    for (int32_t type = 0; type < 4; ++type) {
        SCOPED_TRACE(type);
        box = {};
        EXPECT_EQ(page->GetPageArea(type, &box), 0);
        ExpectBox(box, 0, 0, 50, 60);
    }
    page->Area.BleedBox = new __DK_BOX{2, 2, 3, 3};
    EXPECT_EQ(page->GetPageArea(3, &box), 0);
    ExpectBox(box, 2, 2, 3, 3);

    // No boxes and no templates: the document's default.
    auto plain = doc.Open(PageXml(""), 2, L"/Doc_1/Pages/Page_2.xml");
    EXPECT_EQ(plain->GetPageArea(2, &box), 0);
    ExpectBox(box, 0, 0, 100, 200);
}

// A document that refuses every edit.
class ReadOnlyDocument : public FakeDocument {
public:
    int RequestEdit(int, void*) override { return 0; }
};

TEST(Page, EditRequestsAreDecidedByTheDocument)
{
    ReadOnlyDocument doc;
    auto page = doc.Open(PageXml(Layer(Block(1, ""))));
    EXPECT_EQ(page->GetEditor(), nullptr);
    EXPECT_EQ(page->QueryInterface(147), nullptr);
    EXPECT_EQ(page->Content->GetEditor(), nullptr);
    EXPECT_EQ(page->Content->GetLayer(0)->GetEditor(), nullptr);

    FakeDocument open;
    auto editable = open.Open(PageXml(Layer(Block(1, ""))));
    EXPECT_NE(editable->Content->GetLayer(0)->GetEditor(), nullptr);
}

TEST(Page, QueriesAndTheDocumentsAnswers)
{
    FakeDocument doc;
    auto page = doc.Open(PageXml(""), 3, L"/Doc_1/Pages/Page_3.xml");
    EXPECT_EQ(page->QueryInterface(0), static_cast<CXPLObject*>(page.get()));
    EXPECT_EQ(page->QueryInterface(61), static_cast<IXEKPage*>(page.get()));
    EXPECT_EQ(page->QueryInterface(60), nullptr);
    void* distiller = page->QueryInterface(176);
    ASSERT_NE(distiller, nullptr);
    EXPECT_EQ(page->QueryInterface(176), distiller);
    page->ReleaseCachedData();
    void* fresh = page->QueryInterface(176);
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(page->QueryInterface(147), nullptr);

    EXPECT_EQ(page->GetPageIndex(), 3);
    EXPECT_EQ(page->GetPageID(), 103);
    EXPECT_FLOAT_EQ(page->GetOwnerScale(), 0.25f);
    EXPECT_EQ(page->GetKind(), 3);
    EXPECT_EQ(page->Render(nullptr, nullptr), 0);
    EXPECT_EQ(doc.Rendered, std::vector<int32_t>{3});
    EXPECT_EQ(page->FindTimeLine(0), nullptr);
    EXPECT_EQ(page->GetTimeLineEx(0), nullptr);

    CXPLPage orphan(0, CUnicodeString(L"/x.xml"));
    EXPECT_EQ(orphan.GetPageID(), 0);
    EXPECT_FLOAT_EQ(orphan.GetOwnerScale(), 0.1f);
    EXPECT_EQ(orphan.Render(nullptr, nullptr), 1);
}

TEST(Page, DrawsBackgroundTemplatesThenContentThenForegroundTemplates)
{
    FakeDocument doc;
    doc.PutResources(PathsRes({{100, "R 1 1 5 5"}, {101, "R 2 2 5 5"}, {102, "R 3 3 5 5"}}));
    doc.AddTemplate(5, PageXml(Layer(Block(1, Ref(2, 102)))), 0);
    doc.AddTemplate(6, PageXml(Layer(Block(1, Ref(2, 100)))), 1);
    auto page = doc.Open(PageXml(Layer(Block(1, Ref(2, 101))), "Template=\"[5 6]\""));
    Output output;
    EXPECT_EQ(page->Draw(&output, kIdentity, nullptr, nullptr), 0);
    EXPECT_EQ(FillOrder(output), "1,1 2,2 3,3");
    EXPECT_EQ(page->LoadLevel, 3);
    // A template page is drawn in the page's coordinates like the page.
    output.Clear();
    const __DK_MATRIX shift{1, 0, 0, 1, 10, 20};
    EXPECT_EQ(page->Draw(&output, shift, nullptr, nullptr), 0);
    EXPECT_EQ(FillOrder(output), "11,21 12,22 13,23");
}

TEST(Page, ASkipAnswerLeavesTheContentUndrawn)
{
    FakeDocument doc;
    doc.PutResources(PathsRes({{100, "R 1 1 5 5"}}));
    auto page = doc.Open(PageXml(Layer(Block(1, Ref(2, 100)))));
    Output output;
    SkipCallback skip(true);
    EXPECT_EQ(page->Draw(&output, kIdentity, nullptr, &skip), 0);
    EXPECT_EQ(skip.Asked, 1);
    EXPECT_EQ(output.Count("FillPath"), 0u);
    EXPECT_FALSE(page->Content->Drawn);

    // Each level asks: content, layer, block and reference.
    SkipCallback draw(false);
    EXPECT_EQ(page->Draw(&output, kIdentity, nullptr, &draw), 0);
    EXPECT_EQ(draw.Asked, 4);
    EXPECT_EQ(output.Count("FillPath"), 1u);
    EXPECT_TRUE(page->Content->Drawn);
}

struct MoveLog {
    std::vector<std::string> Lines;
};

class PageMotionNode : public CXPLAnimTimeNode {
public:
    PageMotionNode(MoveLog* log, std::string name) : m_log(log), m_name(std::move(name)) {}
    bool Update(uint32_t step, const DK_CLOCKTIME*) override
    {
        m_log->Lines.push_back(m_name + " " + std::to_string(step));
        return true;
    }
    bool Restore() override { return false; }
    void ForgetTarget(int64_t) override {}

private:
    MoveLog* m_log;
    std::string m_name;
};

TEST(Page, TimeLineStatesBindOnScreenOnlyAndKeepMainLeavesTheMainLine)
{
    FakeDocument doc;
    doc.PutResources(PathsRes({{100, "R 1 1 5 5"}, {101, "R 2 2 5 5"}}));
    auto page = doc.Open(PageXml(Layer(Block(1, Ref(2, 100) + Ref(3, 101)))));
    page->TimeLine = new CXPLTimeLine();
    page->TimeLine->ID = 50;
    page->TimeLineEx = new std::vector<CXPLTimeLine*>{new CXPLTimeLine()};
    page->TimeLineEx->front()->ID = 60;
    ASSERT_EQ(page->Load(2), 0);

    MoveLog log;
    PageMotionNode mainNode(&log, "main");
    PageMotionNode furtherNode(&log, "further");
    RefAt(*page, 0, 0, 0)->AddMotionAnimationNode(50, &mainNode);
    RefAt(*page, 0, 0, 1)->AddMotionAnimationNode(60, &furtherNode);

    XPLTimeLineRecord mainStep;
    mainStep.Step = 7;
    XPLTimeLineRecord furtherStep;
    furtherStep.Step = 9;
    uint8_t mainRecord[sizeof mainStep] = {};
    uint8_t furtherRecord[sizeof furtherStep] = {};
    std::memcpy(mainRecord, &mainStep, sizeof mainStep);
    std::memcpy(furtherRecord, &furtherStep, sizeof furtherStep);
    const XPLFurtherTimeLineState further[] = {{nullptr, 61}, {furtherRecord, 60}};

    const struct {
        const char* Name;
        bool Printing;
        uint8_t KeepMain;
        std::vector<std::string> Moves;
    } cases[] = {
        {"screen", false, 0, {"main 7", "further 9"}},
        {"keep main", false, 1, {"further 9"}},
        {"print", true, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        XPLTimeLineState state;
        state.Record = mainRecord;
        state.PlayFlag = 0;
        state.KeepMain = c.KeepMain;
        state.Further = further;
        state.FurtherCount = 2;
        log.Lines.clear();
        Output output(c.Printing);
        EXPECT_EQ(page->Draw(&output, kIdentity, &state, nullptr), 0);
        EXPECT_EQ(log.Lines, c.Moves);
    }
}

TEST(Page, HitTestsFindTheTopmostReferenceAndItsActions)
{
    FakeDocument doc;
    doc.PutResources(PathsRes({{100, "R 0 0 10 10"}, {101, "R 5 5 10 10"}}));
    auto page = doc.Open(PageXml(Layer(Block(1, Ref(2, 100))) + Layer(Block(4, Ref(3, 101)))));
    XEK_HITINFO record;
    record.RefID = -1;
    EXPECT_FALSE(page->HitTestInfo(50, 50, &record));
    EXPECT_EQ(record.RefID, -1);
    ASSERT_TRUE(page->HitTestInfo(7, 7, &record));
    EXPECT_EQ(record.RefID, 3);
    EXPECT_EQ(record.UnitKind, kXPLUnitPath);
    ExpectBox(record.Box, 5, 5, 15, 15);
    EXPECT_EQ(record.HasActions, 0);
    EXPECT_EQ(record.EventKind, 3);
    EXPECT_EQ(record.OperationKind, 1);
    EXPECT_EQ(page->HitTestGraphicRef(2, 2, false)->ID, 2);
    // Below the topmost, and among references with actions only.
    EXPECT_EQ(page->HitTestGraphicRefBelow(7, 7, page->FindGraphicRef(3), false)->ID, 2);
    EXPECT_EQ(page->HitTestGraphicRef(7, 7, true), nullptr);

    // Actions whose regions miss the point: found, but no action hit.
    CXPLGraphicUnit* unit = page->FindGraphicRef(3)->GetUnit();
    auto* actions = new CXPLActions();
    actions->Actions = new std::vector<CXPLAction*>();
    auto addAction = [&](int32_t event, const char* region) {
        auto* action = new CXPLAction();
        action->Event = DK_ACTION_EVENT_TYPE(event);
        action->Operations = new std::vector<CXPLActionOp*>{new CXPLGotoActionOp()};
        action->Region = new __XPL_ACTIONREGION();
        auto* area = new CXPLRegionArea();
        ASSERT_EQ(area->SetAbbreviatedData(druxtest::Wide(region).c_str()), 0);
        area->Fill = true;
        area->Stroke = false;
        action->Region->Areas = new std::vector<CXPLRegionArea*>{area};
        actions->Actions->push_back(action);
    };
    addAction(2, "R 100 100 1 1");
    addAction(9, "R 0 0 20 20");  // an event kind out of range never matches
    // An action without operations is never the answer, wherever it covers.
    auto* bare = new CXPLAction();
    bare->Event = DK_ACTION_EVENT_TYPE(1);
    bare->Operations = new std::vector<CXPLActionOp*>();
    actions->Actions->push_back(bare);
    unit->Actions = actions;
    ASSERT_TRUE(page->HitTestInfo(7, 7, &record));
    EXPECT_EQ(record.HasActions, 1);
    EXPECT_EQ(record.ActionHit, 0);
    EXPECT_EQ(record.EventKind, 3);
    EXPECT_EQ(record.OperationKind, 1);
    EXPECT_EQ(page->HitTestGraphicRef(7, 7, true)->ID, 3);

    addAction(4, "R 0 0 20 20");
    ASSERT_TRUE(page->HitTestInfo(7, 7, &record));
    EXPECT_EQ(record.ActionHit, 1);
    EXPECT_EQ(record.EventKind, 4);
    EXPECT_EQ(record.OperationKind, kXPLActionGoto);
}

TEST(Page, ReferencesInABoxIncludeTouchingEdges)
{
    FakeDocument doc;
    doc.PutResources(PathsRes({{100, "R 0 0 10 10"}, {101, "R 20 20 5 5"}}));
    auto page = doc.Open(PageXml(Layer(Block(1, Ref(2, 100) + Ref(3, 101) + Ref(4, 999)))));
    const struct {
        const char* Name;
        __DK_BOX Box;
        int32_t Mode;
        std::vector<int64_t> IDs;
    } cases[] = {
        {"inside, equal box", {0, 0, 10, 10}, 0, {2}},
        {"inside, corners given reversed", {25, 25, 0, 0}, 0, {2, 3}},
        {"inside, a part only", {1, 1, 10, 10}, 0, {}},
        {"touching an edge", {10, 10, 15, 15}, 1, {2}},
        {"touching nothing", {11, 11, 19, 19}, 1, {}},
        {"any other mode", {0, 0, 0, 0}, 2, {2, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        IXEKGraphicRef** refs = nullptr;
        uint32_t count = 99;
        ASSERT_EQ(page->GetGraphicRefsInBox(c.Box, c.Mode, &refs, &count), 0);
        std::vector<int64_t> ids;
        for (uint32_t i = 0; i < count; ++i)
            ids.push_back(static_cast<CXPLGraphicRef*>(refs[i])->ID);
        EXPECT_EQ(ids, c.IDs);
        EXPECT_EQ(refs == nullptr, count == 0);
        page->FreeArray(refs);
    }
}

TEST(Page, LookupsByIDAnchorNameAndPosition)
{
    FakeDocument doc;
    doc.PutResources(PathsRes({{100, "R 0 0 10 10"}}));
    const std::string deep =
        Block(3, Block(4, Ref(5, 100, "AnchorName=\"here\"") + Ref(6, 100)), "AnchorName=\"outer\"");
    auto page = doc.Open(PageXml(Layer(Block(1, Ref(2, 100))) + Layer(Block(7, Ref(8, 999)) + deep)));

    CXPLGraphicRef* anchored = page->FindGraphicRefByAnchorName(L"here");
    ASSERT_NE(anchored, nullptr);
    EXPECT_EQ(anchored->ID, 5);
    CXPLGraphicRef* out = nullptr;
    CXPLPageBlock* holder = page->Content->FindByAnchorName(L"here", &out);
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->ID, 4);
    EXPECT_EQ(out, anchored);
    // A block's own name answers the block and no reference.
    EXPECT_EQ(page->FindGraphicRefByAnchorName(L"outer"), nullptr);
    EXPECT_EQ(page->Content->FindByAnchorName(L"outer", &out)->ID, 3);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(page->FindGraphicRefByAnchorName(L""), nullptr);
    EXPECT_EQ(page->FindGraphicRefByAnchorName(nullptr), nullptr);

    CXPLLayer* layer = nullptr;
    ASSERT_NE(page->FindPageBlock(4, &layer), nullptr);
    EXPECT_EQ(layer, page->Content->GetLayer(1));

    // IDs: only references that place a unit are found.
    EXPECT_NE(page->FindGraphicRef(6), nullptr);
    EXPECT_NE(page->FindGraphicRef(2), nullptr);
    EXPECT_EQ(page->FindGraphicRef(8), nullptr);
    EXPECT_EQ(page->FindGraphicRef(0), nullptr);

    int64_t blockID = -1;
    int32_t layerIndex = -1;
    EXPECT_EQ(page->LocateGraphicRef(anchored, &blockID, &layerIndex), 0);
    EXPECT_EQ(blockID, 4);
    EXPECT_EQ(layerIndex, 1);
    CXPLGraphicRef stranger;
    blockID = -1;
    EXPECT_EQ(page->LocateGraphicRef(&stranger, &blockID, &layerIndex), 0);
    EXPECT_EQ(blockID, -1);

    ASSERT_NE(page->GetFollowingObject(anchored), nullptr);
    EXPECT_EQ(page->GetFollowingObject(anchored)->ID, 6);
    EXPECT_EQ(page->GetFollowingObject(page->FindGraphicRef(6)), nullptr);
    EXPECT_EQ(page->GetFollowingObject(nullptr), nullptr);
}

TEST(Page, AReferenceAddedThroughTheEditorsIsFoundAfterTheMapWasBuilt)
{
    FakeDocument doc;
    doc.PutResources(PathsRes({{100, "R 0 0 10 10"}}));
    auto page = doc.Open(PageXml(Layer(Block(1, Ref(2, 100)))));
    CXPLGraphicRef* first = page->FindGraphicRef(2);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(page->FindGraphicRef(9), nullptr);

    auto* added = new CXPLGraphicRef();
    added->ID = 9;
    added->Unit = first->GetUnit();
    auto* editor = static_cast<CXPLContentEditor*>(page->Content->GetEditor());
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(editor->AddGraphicRef(kXPLLayerBody, added), 0);
    EXPECT_EQ(page->FindGraphicRef(9), added);

    // Removed again (and destroyed), it is no longer found.
    ASSERT_EQ(editor->RemoveGraphicRef(9, true), 0);
    EXPECT_EQ(page->FindGraphicRef(9), nullptr);
}

TEST(Page, VisibilityIsSetPerReferenceAndClearedForAll)
{
    FakeDocument doc;
    doc.PutResources(PathsRes({{100, "R 0 0 10 10"}, {101, "R 20 20 5 5"}}));
    auto page = doc.Open(PageXml(Layer(Block(1, Ref(2, 100) + Block(3, Ref(4, 101))))));
    EXPECT_EQ(page->SetGraphicRefVisibility(nullptr, true, true), 20942066);
    ASSERT_EQ(page->SetGraphicRefVisibility(page->FindGraphicRef(4), true, false), 0);
    EXPECT_NE(page->Flags & kXPLPageFlagVisibility, 0u);
    Output output;
    page->Draw(&output, kIdentity, nullptr, nullptr);
    EXPECT_EQ(FillOrder(output), "0,0");
    page->ClearGraphicRefVisibility();
    EXPECT_EQ(page->Flags & kXPLPageFlagVisibility, 0u);
    output.Clear();
    page->Draw(&output, kIdentity, nullptr, nullptr);
    EXPECT_EQ(FillOrder(output), "0,0 20,20");
}

}  // namespace
