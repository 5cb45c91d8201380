// Page parts read into pages: the area, resources, the content tree with
// page blocks nested in document order, graphic references with their
// clips and their IDs, custom tags, page actions and time lines.
#include <gtest/gtest.h>

#include "ModelTestSupport.h"
#include "drux/interactive/XPLActions.h"
#include "drux/interactive/XPLAnimAttributes.h"
#include "drux/interactive/XPLAnimations.h"
#include "drux/pages/XPLClip.h"
#include "drux/pages/XPLContent.h"
#include "drux/pages/XPLGraphicRef.h"
#include "drux/pages/XPLLayer.h"
#include "drux/pages/XPLPageBlock.h"
#include "drux/schema/SchemaBuilder.h"
#include "drux/text/XPLTimeLine.h"

namespace {

using namespace modeltest;
using druxgen::Element;

// The unit IDs of a block's units in order, nested blocks written as
// "[ID ...]".
std::string BlockOutline(const CXPLPageBlock& block)
{
    // The recursion writes a nested block with its own brackets in place of a number, so one
    // string shows both order and depth: block 1 holding 11, a block 2 with 21, and 12 gives "[1
    // 11 [2 21] 12]". A block whose unit list is null gives just "[1]".
    std::string out = '[' + std::to_string(block.ID);
    if (block.Units != nullptr) {
        for (const CXPLBaseUnit* unit : *block.Units) {
            // The kind is checked first because the cast below is static and would accept any
            // unit; a unit that is not a page block adds only its ID.
            if (unit->GetUnitKind() == kXPLUnitPageBlock)
                out += ' ' + BlockOutline(*static_cast<const CXPLPageBlock*>(unit));
            else
                out += ' ' + std::to_string(unit->ID);
        }
    }
    return out + "]";
}

// The page is built as druxgen structures, written to text and read back through a real document,
// so the values checked below have passed through both the writer and the reader.
TEST(PagePart, BlocksNestThreeDeepInDocumentOrderAndReferencesOwnTheirClips)
{
    druxgen::Page page;
    page.HasArea = true;
    // An empty box string stands for a box that is not given. The reader must then leave its
    // pointer null and record nothing, as the empty list of codes below confirms.
    page.Area.ContentBox.clear();
    page.Area.BleedBox = L"1 2 3 4";
    page.PageRes = {L"Res/Page_1.xml", L"../Shared.xml"};
    druxgen::Layer layer;
    druxgen::BlockItem clipped = Object(L"12", L"500");
    clipped.Object.CTM = L"[2 0 0 2 10 20]";
    // The outer braces hold two clips, the first with two areas and the second with one. Each area
    // lists its matrix, its draw parameter and its page object in that order, with an empty string
    // for a value not stated.
    clipped.Object.Clips = {{{L"", L"3", L"600"}, {L"[1 0 0 1 5 5]", L"", L"601"}}, {{L"", L"", L"602"}}};
    druxgen::PageBlock outer;
    outer.ID = L"1";
    // Objects and nested blocks are mixed on purpose: 22 comes after block 3 inside block 2, and
    // the clipped object after block 2. A reader that gathered blocks apart from objects would
    // lose this order.
    outer.Items = {Object(L"11", L"400"),
                   Block(L"2", {Object(L"21", L"401"), Block(L"3", {Object(L"31", L"402")}),
                                Object(L"22", L"403")}),
                   clipped};
    layer.Blocks = {outer};
    page.Layers = {layer};

    TestDocument test(kXPLVersion1_3);
    int rc = -1;
    auto read = test.LoadPage(PageText(page), &rc);
    ASSERT_EQ(0, rc);
    EXPECT_EQ(1, read->LoadLevel);
    // This empties the log as well as checking it, so it has to stand after the load whose codes
    // are meant.
    EXPECT_TRUE(test.TakeCodes().empty());

    // From version 1.2 the content box may be missing.
    EXPECT_EQ(nullptr, read->Area.ContentBox);
    ASSERT_NE(nullptr, read->Area.BleedBox);
    EXPECT_EQ(1, read->Area.BleedBox->x0);
    // The box text is position and size, while the box read holds two corners: "1 2 3 4" starts at
    // y 2 with height 4, so y1 is 2 + 4 = 6.
    EXPECT_EQ(6, read->Area.BleedBox->y1);
    ASSERT_NE(nullptr, read->PageRes);
    // Locations are stored resolved against the folder of the page part, /Doc_1/Page_1/. The
    // second one climbs a level with "..", which gives /Doc_1/Shared.xml.
    EXPECT_EQ("/Doc_1/Page_1/Res/Page_1.xml", druxtest::Text((*read->PageRes)[0]));
    EXPECT_EQ("/Doc_1/Shared.xml", druxtest::Text((*read->PageRes)[1]));

    ASSERT_NE(nullptr, read->Content);
    // Owners are checked at each step down the tree, from the content to the page, the layer to
    // the content, and a nested block to the block around it.
    EXPECT_EQ(read.get(), read->Content->Owner);
    ASSERT_EQ(1u, read->Content->Layers->size());
    const CXPLLayer* readLayer = read->Content->Layers->front();
    EXPECT_EQ(read->Content, readLayer->Owner);
    ASSERT_EQ(1u, readLayer->PageBlocks->size());
    const CXPLPageBlock* block = readLayer->PageBlocks->front();
    EXPECT_EQ("[1 11 [2 21 [3 31] 22] 12]", BlockOutline(*block));
    // Index 1 is block 2 in the outline just compared, which is what makes this static cast fit.
    // Index 1 within that block is in turn block 3.
    const auto* middle = static_cast<const CXPLPageBlock*>((*block->Units)[1]);
    EXPECT_EQ(block, middle->Owner);
    EXPECT_EQ(middle, (*middle->Units)[1]->Owner);

    const auto* reference = static_cast<const CXPLGraphicRef*>((*block->Units)[2]);
    EXPECT_EQ(500, reference->BaseRef);
    // The six numbers of the matrix fill a to f in order, so "[2 0 0 2 10 20]" gives a = 2 and f =
    // 20.
    EXPECT_EQ(2.0f, reference->CTM.a);
    EXPECT_EQ(20.0f, reference->CTM.f);
    ASSERT_NE(nullptr, reference->Clips);
    ASSERT_EQ(2u, reference->Clips->size());
    for (const CXPLClip* clip : *reference->Clips) {
        // A clip points back to the reference that holds it and also carries the document's
        // context; both links have to be set while reading.
        EXPECT_EQ(reference, clip->Owner);
        EXPECT_EQ(&test.Context(), clip->Context);
    }
    const std::vector<__XPL_CLIPAREA>& areas = *reference->Clips->front()->Areas;
    ASSERT_EQ(2u, areas.size());
    EXPECT_EQ(600, areas[0].PageObject);
    EXPECT_EQ(3, areas[0].DrawParam);
    // The first area states no matrix. It must come out with a = 1 and e = 0, as in the identity,
    // and not with zeros, which would collapse the clip to a point.
    EXPECT_EQ(1.0f, areas[0].CTM.a);
    EXPECT_EQ(0.0f, areas[0].CTM.e);
    EXPECT_EQ(601, areas[1].PageObject);
    EXPECT_EQ(5.0f, areas[1].CTM.e);
}

TEST(PagePart, AVersionOnePageGivesItsReferencesDecreasingTemporaryIDs)
{
    // Version 1.0 references have no ID and must state their boundary,
    // which is read and dropped; an ID there is unexpected.
    druxgen::Page page;
    page.HasArea = true;
    druxgen::Layer layer;
    druxgen::PageBlock block;
    block.ID = L"1";
    // The three references start out alike, with a boundary and no ID, so that only the changes
    // made below can set one apart from the others.
    for (const wchar_t* baseRef : {L"400", L"401", L"402"}) {
        druxgen::BlockItem item = Object(L"", baseRef);
        item.Object.Boundary = L"0 0 10 10";
        block.Items.push_back(item);
    }
    // The third reference breaks the rule on IDs and the fourth, added next, the rule on
    // boundaries. The codes expected below follow this order.
    block.Items[2].Object.ID = L"77";
    druxgen::BlockItem unbounded = Object(L"", L"403");
    block.Items.push_back(unbounded);
    layer.Blocks = {block};
    page.Layers = {layer};

    TestDocument test(kXPLVersion1_0);
    int rc = -1;
    auto read = test.LoadPage(PageText(page), &rc);
    ASSERT_EQ(0, rc);
    const CXPLPageBlock* readBlock = read->Content->Layers->front()->PageBlocks->front();
    // Four references were written and three are kept: an unexpected ID costs only the attribute,
    // a missing boundary the whole reference.
    ASSERT_EQ(3u, readBlock->Units->size());
    // The temporary IDs count down from -1 in document order. The third reference gets -3 although
    // its text says 77, because the unexpected ID is not taken over.
    EXPECT_EQ(-1, (*readBlock->Units)[0]->ID);
    EXPECT_EQ(-2, (*readBlock->Units)[1]->ID);
    EXPECT_EQ(-3, (*readBlock->Units)[2]->ID);
    // The ID is unexpected; the reference without boundary is dropped.
    EXPECT_EQ((std::vector<int64_t>{1002, 1009}), test.TakeCodes());

    // The same page in version 1.1: no boundary needed, the IDs required.
    for (druxgen::BlockItem& item : block.Items) {
        item.Object.Boundary.clear();
        // The four references share the ID 9, yet four units are expected and no code. Reading a
        // page does not refuse repeated IDs.
        item.Object.ID = L"9";
    }
    // The layer and the page hold copies, so changing the block's items has no effect on the page
    // until both are assigned again.
    layer.Blocks = {block};
    page.Layers = {layer};
    TestDocument later(kXPLVersion1_1);
    read = later.LoadPage(PageText(page), &rc);
    ASSERT_EQ(0, rc);
    EXPECT_EQ(4u, read->Content->Layers->front()->PageBlocks->front()->Units->size());
    EXPECT_TRUE(later.TakeCodes().empty());
}

TEST(PagePart, CustomTagsAndDefaults)
{
    druxgen::Page page;
    page.ContentTags = {L"7"};
    druxgen::Layer plain;
    plain.CustomTags = {L"8"};
    druxgen::PageBlock block;
    block.ID = L"1";
    // The second tag has an empty ID, which is written as no ID at all. It is the one dropped
    // below, leaving a single tag in the block.
    block.CustomTags = {L"9", L""};
    plain.Blocks = {block};
    druxgen::Layer custom;
    // This is not one of the built-in layer types. The reader turns such a name into type 3 and
    // keeps the text as the custom name.
    custom.Type = L"Watermarks";
    custom.Layout = L"HorizonLayout";
    page.Layers = {plain, custom};

    TestDocument test(kXPLVersion1_3);
    int rc = -1;
    auto read = test.LoadPage(PageText(page), &rc);
    ASSERT_EQ(0, rc);
    // Directly under the content a tag has no attributes: its ID stays 0,
    // silently; in layers and blocks the ID is read, and required.
    ASSERT_EQ(1u, read->Content->CustomTags->size());
    EXPECT_EQ(0, read->Content->CustomTags->front()->ID);
    const CXPLLayer* first = (*read->Content->Layers)[0];
    EXPECT_EQ(8, first->CustomTags->front()->ID);
    // The first layer states neither type, draw parameter nor layout, so 4, 0 and 2 are the
    // defaults. The second layer's "HorizonLayout" reads as 1, which tells a stated layout from
    // the default.
    EXPECT_EQ(4, first->Type.Type);
    EXPECT_EQ(0, first->DrawParam);
    EXPECT_EQ(2, first->Layout);
    const CXPLPageBlock* readBlock = first->PageBlocks->front();
    ASSERT_EQ(1u, readBlock->CustomTags->size());
    EXPECT_EQ(9, readBlock->CustomTags->front()->ID);
    EXPECT_EQ(0, readBlock->Flag);
    EXPECT_EQ(2, readBlock->Layout);
    // An anchor name that is not given stays null and does not become an empty string, so code
    // using it has to test the pointer.
    EXPECT_EQ(nullptr, readBlock->AnchorName);
    const CXPLLayer* second = (*read->Content->Layers)[1];
    EXPECT_EQ(3, second->Type.Type);
    ASSERT_NE(nullptr, second->Type.CustomName);
    EXPECT_EQ("Watermarks", druxtest::Text(*second->Type.CustomName));
    EXPECT_EQ(1, second->Layout);
    // The block's tag without ID is dropped with the missing attribute
    // alone: nothing else is recorded for it.
    EXPECT_EQ((std::vector<int64_t>{1009}), test.TakeCodes());
}

TEST(PagePart, APageWithoutContentEndsWithAnEmptyOne)
{
    druxgen::Page page;
    page.HasContent = false;
    TestDocument test(kXPLVersion1_3);
    int rc = -1;
    auto read = test.LoadPage(PageText(page), &rc);
    ASSERT_EQ(0, rc);
    // A page without content still gets a content object that it owns, so the pointer can be
    // followed after a good load. The layer list inside it stays null and needs its own test.
    ASSERT_NE(nullptr, read->Content);
    EXPECT_EQ(read.get(), read->Content->Owner);
    EXPECT_EQ(nullptr, read->Content->Layers);
    EXPECT_EQ(nullptr, read->TimeLine);
    // A second load at the level reached reads nothing again.
    EXPECT_EQ(0, read->Load(1));
    // The package counts how often a path is opened. One open after two loads shows that the
    // second call returned before touching the part.
    EXPECT_EQ(1, test.Package.Opens[kPagePart]);
}

TEST(PagePart, TimeLinesKeepTheirAnimationsInOrder)
{
    // The fields of an element are its name, attributes, text and children; an operation has only
    // the first two.
    auto op = [](const wchar_t* kind, std::vector<std::pair<std::wstring, std::wstring>> attributes) {
        return Element{kind, std::move(attributes), L"", {}};
    };
    Element animation{L"Animation", {{L"RefIDList", L"11 12"}, {L"Trigger", L"Click"}}, L"", {
        op(L"SimpleAnimation", {{L"AttributeName", L"Ellipse[2].Color"}, {L"Duration", L"500ms"}}),
        op(L"MotionAnimation", {{L"Path", L"M 0 0 L 10 10"}, {L"AttributeName", L"Alpha"}}),
        op(L"SimpleAnimation", {{L"AttributeName", L"NoSuchThing"}}),
    }};
    // This animation is used in both kinds of time line, since having no operations is no reason
    // to drop it, while a further time line without any animation is dropped.
    Element empty{L"Animation", {{L"RefIDList", L"13"}, {L"Trigger", L"Sequence"}}, L"", {}};
    druxgen::Page page;
    page.TimeLines = {Element{L"TimeLine", {{L"ID", L"70"}}, L"", {animation, empty}},
                      Element{L"TimeLineEx", {{L"ID", L"71"}}, L"", {empty}},
                      Element{L"TimeLineEx", {{L"ID", L"72"}}, L"", {}}};
    TestDocument test(kXPLVersion1_3);
    int rc = -1;
    auto read = test.LoadPage(PageText(page), &rc);
    ASSERT_EQ(0, rc);
    ASSERT_NE(nullptr, read->TimeLine);
    EXPECT_EQ(70, read->TimeLine->ID);
    EXPECT_EQ(read.get(), read->TimeLine->Owner);
    ASSERT_EQ(2u, read->TimeLine->Animations->size());
    const CXPLAnimation* first = read->TimeLine->Animations->front();
    EXPECT_EQ(read->TimeLine, first->Owner);
    EXPECT_EQ((std::vector<int64_t>{11, 12}), *first->RefIDList);
    ASSERT_EQ(3u, first->Operations->size());
    const auto* simple = static_cast<const CXPLSimpleAnimationOp*>((*first->Operations)[0]);
    uint32_t index = 0;
    // An unknown name gives code 0, so this check must go with the next one: without it, two
    // unrecognized names would compare equal and the test would pass for nothing.
    EXPECT_NE(0, simple->AttributeCode);
    // The number in brackets is not part of the code: Ellipse[7].Color and Ellipse[2].Color share
    // one code, and the 2 is kept apart as the attribute index.
    EXPECT_EQ(XPLAnimNameToAttr(L"Ellipse[7].Color", &index), simple->AttributeCode);
    EXPECT_EQ(2, simple->AttributeIndex);
    EXPECT_EQ(500, simple->Duration.value);
    EXPECT_EQ(first, simple->Owner);
    EXPECT_NE(nullptr, dynamic_cast<const CXPLMotionAnimationOp*>((*first->Operations)[1]));
    // An operation with an unknown attribute name is kept with code 0, and the codes at the end of
    // the test hold no entry for it.
    EXPECT_EQ(0, static_cast<const CXPLSimpleAnimationOp*>((*first->Operations)[2])->AttributeCode);
    // An animation without operations is kept as it is.
    EXPECT_EQ(nullptr, (*read->TimeLine->Animations)[1]->Operations);
    // The further time line without animation is dropped.
    ASSERT_NE(nullptr, read->TimeLineEx);
    ASSERT_EQ(1u, read->TimeLineEx->size());
    EXPECT_EQ(71, read->TimeLineEx->front()->ID);
    // The motion operation has no attribute name; the empty time line is
    // dropped for its missing animation.
    EXPECT_EQ((std::vector<int64_t>{1002, 1010}), test.TakeCodes());
}

TEST(PagePart, PageActionsShareTheSetsActionElement)
{
    // The curve states only its last point and the arc states each of its attributes, to show what
    // happens to points left out and how flags and sizes are read.
    Element area{L"Area", {{L"Start", L"0 0"}}, L"",
                 {{L"CubicBezier", {{L"Point3", L"5 5"}}, L"", {}},
                  {L"Arc", {{L"EndPoint", L"1 1"}, {L"EllipseSize", L"[3 4]"}, {L"RotationAngle", L"30"},
                            {L"LargeArc", L"true"}, {L"SweepDirection", L"false"}}, L"", {}}}};
    druxgen::Page page;
    page.HighlightMode = L"InvertContent";
    page.Actions = {Element{L"Action", {{L"Event", L"Click"}}, L"", {
        Element{L"Region", {}, L"", {area}},
        Element{L"Sound", {}, L"", {{L"Sound", {}, L"33", {}}}},
        Element{L"GotoR", {}, L"", {{L"File", {}, L"other.drux", {}},
                                    {L"Dest", {{L"Type", L"FitR"}, {L"PageID", L"12"}, {L"PageNum", L"3"}}, L"", {}}}},
    }}};
    TestDocument test(kXPLVersion1_3);
    int rc = -1;
    auto read = test.LoadPage(PageText(page), &rc);
    ASSERT_EQ(0, rc);
    ASSERT_NE(nullptr, read->Actions);
    EXPECT_EQ(read.get(), read->Actions->Owner);
    EXPECT_EQ(1, read->Actions->HighlightMode);
    const CXPLAction* action = read->Actions->Actions->front();
    const auto* sound = static_cast<const CXPLSoundActionOp*>((*action->Operations)[0]);
    // The sound states no volume and the remote jump below no window choice; 100 and true are the
    // defaults put in by the reader.
    EXPECT_EQ(100, sound->Volume);
    EXPECT_EQ(33, sound->Sound);
    const auto* remote = static_cast<const CXPLGotoRActionOp*>((*action->Operations)[1]);
    EXPECT_TRUE(remote->NewWindow);
    EXPECT_EQ(12, remote->Dest.PageID);
    EXPECT_EQ(3u, remote->Dest.PageNum);
    const CXPLRegionArea* region = action->Region->Areas->front();
    // The area's Start attribute becomes a segment of its own at index 0, so two child elements
    // give three segments, with the curve at 1 and the arc at 2.
    ASSERT_EQ(3u, region->Data->size());
    const auto* cubic = static_cast<const CXPLPathCubicBezierData*>((*region->Data)[1]);
    // The two control points are optional and held by pointer, so null tells "not given" from a
    // point at 0 0. The end point is a plain value.
    EXPECT_EQ(nullptr, cubic->Point1);
    EXPECT_EQ(nullptr, cubic->Point2);
    EXPECT_EQ(5, cubic->Point3.x);
    const auto* arc = static_cast<const CXPLPathArcData*>((*region->Data)[2]);
    EXPECT_TRUE(arc->LargeArc);
    EXPECT_FALSE(arc->SweepDirection);
    EXPECT_EQ(2u, arc->EllipseSize.list.size());
}

TEST(PagePart, AFailedReadLeavesNothingAndTheNextReadStartsClean)
{
    // Truncated after its content: the parse fails with the content, a
    // resource location and a template list already read.
    const std::string truncated =
        "<Page Template=\"4\"><PageRes>Res/A.xml</PageRes><Content><Layer/></Content>"
        "<Area><PhysicalBox>0 0 1 1</PhysicalBox>";
    TestDocument test(kXPLVersion1_3);
    test.Package.Put(kPagePart, truncated);
    // The same page object is used for both loads. A fresh one for the second load would hide
    // anything the failed read left behind.
    CXPLPage page(1, CUnicodeString(kPagePart));
    page.SetOwner(test.Document.get());
    EXPECT_NE(0, page.Load(1));
    // The level must stay 0: a load at a level already reached reads nothing, so a page marked as
    // loaded here would skip the second attempt.
    EXPECT_EQ(0, page.LoadLevel);
    EXPECT_EQ(nullptr, page.Template);
    EXPECT_EQ(nullptr, page.PageRes);
    EXPECT_EQ(nullptr, page.Content);
    EXPECT_EQ(nullptr, page.Area.PhysicalBox);

    // Mended, the part reads as if the first attempt never happened.
    test.Package.Put(kPagePart, PageWith("<PageRes>Res/A.xml</PageRes><Content><Layer/></Content>"));
    ASSERT_EQ(0, page.Load(1));
    ASSERT_NE(nullptr, page.PageRes);
    // One location, not two: the list from the failed attempt was discarded and not added to. The
    // single layer below shows the same for the content.
    EXPECT_EQ(1u, page.PageRes->size());
    ASSERT_NE(nullptr, page.Content);
    EXPECT_EQ(1u, page.Content->Layers->size());
    // Only the truncated text had a template, so a value here could only come from the first
    // attempt.
    EXPECT_EQ(nullptr, page.Template);
}

}  // namespace
