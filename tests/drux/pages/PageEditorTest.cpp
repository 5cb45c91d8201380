// The page editor: the "Page" element written back for each version and
// mode, templates moved and cleared, the page turned with its content,
// references placed, deleted, grouped into a composite unit and ungrouped,
// and a page saved only when it changed.
#include <gtest/gtest.h>

#include "PageTestSupport.h"
#include "drux/core/XPLDocContext.h"
#include "drux/core/XPLResourceCollection.h"
#include "drux/core/XPLResourceEditor.h"
#include "drux/pages/XPLCompositeGraphicUnit.h"
#include "drux/pages/XPLContent.h"
#include "drux/pages/XPLLayer.h"
#include "drux/pages/XPLPageBlock.h"
#include "drux/pages/XPLGraphicRef.h"
#include "drux/pages/XPLPage.h"
#include "drux/pages/XPLPageEditor.h"
#include "drux/text/XPLTemplatePage.h"
#include "drux/text/XPLTimeLine.h"
#include "drux/security/XPLModelStream.h"

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace pagetest;

CXPLPageEditor* PageEdEditor(CXPLPage& page)
{
    return dynamic_cast<CXPLPageEditor*>(page.GetEditor());
}

// The "Page" element the editor writes for the mode and version.
std::string PageEdWrite(CXPLPage& page, uint32_t mode, int32_t version, int* code = nullptr)
{
    XPLModelStreamPtr stream = XPLNewModelStream();
    const int rc = PageEdEditor(page)->WritePageElement(stream.get(), mode, version);
    if (code != nullptr)
        *code = rc;
    // The text is taken with the stream, which it releases.
    std::string text = druxtest::TakeStreamText(stream.release());
    // The declaration is the writer's, the same for every page.
    if (text.rfind("<?xml", 0) == 0)
        text = text.substr(text.find("?>") + 2);
    return text;
}

const char kPageEdAnimation[] =
    "<Animation RefIDList=\"[2]\" Trigger=\"Click\">"
    "<SimpleAnimation From=\"0 0\" To=\"100 0\" End=\"1\" AttributeName=\"_Offset\"/></Animation>";

// The fill starts of the page drawn without a time-line state (onto the
// 200 by 200 device, scaled down when asked).
std::string PageEdDraw(CXPLPage& page, float scale = 1)
{
    drawingtest::Output output;
    const __DK_MATRIX matrix{scale, 0, 0, scale, 0, 0};
    EXPECT_EQ(0, page.Draw(&output, matrix, nullptr, nullptr));
    return FillOrder(output);
}

// The IDs of the references the page's content holds, in drawing order.
std::vector<int64_t> PageEdRefIDs(CXPLPage& page)
{
    std::vector<int64_t> ids;
    if (page.Content == nullptr || page.Content->Layers == nullptr)
        return ids;
    for (CXPLLayer* layer : *page.Content->Layers) {
        for (CXPLPageBlock* block : *layer->PageBlocks) {
            for (CXPLBaseUnit* unit : *block->Units)
                ids.push_back(unit->ID);
        }
    }
    return ids;
}

// The reference of the ID on the page, whether it places a unit or not.
CXPLGraphicRef* PageEdFindAnyRef(CXPLPage& page, int64_t id)
{
    for (CXPLLayer* layer : *page.Content->Layers) {
        for (CXPLPageBlock* block : *layer->PageBlocks) {
            for (CXPLBaseUnit* unit : *block->Units) {
                if (unit->ID == id)
                    return dynamic_cast<CXPLGraphicRef*>(unit);
            }
        }
    }
    return nullptr;
}

// A document with the template pages 7 and 8 and the unit IDs up to 1000
// handed out.
class PageEdDocument : public FakeDocument {
public:
    PageEdDocument()
    {
        AddTemplate(7, "<Page><Content/></Page>");
        AddTemplate(8, "<Page><Content/></Page>", 0);
        Context->SetMaxUnitID(1000);
    }
};

TEST(PageEditor, ThePageElementFollowsTheVersionAndMode)
{
    PageEdDocument doc;
    doc.PutResources(PathsRes({{100, "R 0 0 10 10"}}));
    const std::string box = "0 0 100 200";
    const std::string actions = "<Actions><Action Event=\"ME\"><Goto><Dest Type=\"Fit\" PageNum=\"1\"/></Goto>"
                                "</Action></Actions>";
    const std::string timeLine = std::string("<TimeLine ID=\"50\">") + kPageEdAnimation + "</TimeLine>";
    const std::string timeLineEx = std::string("<TimeLineEx ID=\"51\">") + kPageEdAnimation + "</TimeLineEx>";
    // Every box equal to the physical one.
    const std::string area = "<Area><PhysicalBox>" + box + "</PhysicalBox><ApplicationBox>" + box +
                             "</ApplicationBox><ContentBox>" + box + "</ContentBox><BleedBox>" + box +
                             "</BleedBox></Area>";
    auto page = doc.Open("<Page Template=\"[7 8]\">" + area + "<PageRes>../Res/Page.xml</PageRes><Content>" +
                         Layer(Block(1, Ref(2, 100))) + "</Content>" + actions + timeLine + timeLineEx + "</Page>");
    ASSERT_EQ(0, page->Load(2));

    const std::string physical = "<PhysicalBox>" + box + "</PhysicalBox><ApplicationBox>" + box + "</ApplicationBox>";
    const std::string contentBox = "<ContentBox>" + box + "</ContentBox>";
    const std::string res = "<PageRes>../Res/Page.xml</PageRes>";
    const std::string content = "<Content><Layer><PageBlock ID=\"1\"><PageObject ID=\"2\" BaseRef=\"100\"/>"
                                "</PageBlock></Layer></Content>";
    const std::string writtenActions = "<Actions><Action Event=\"ME\"><Goto><Dest PageNum=\"1\" Type=\"Fit\"/>"
                                       "</Goto></Action></Actions>";
    struct Case {
        int32_t version;
        uint32_t mode;
        std::string expected;
    };
    const Case cases[] = {
        // The template list from 258, its first ID at 257; the content box
        // equal to the physical box only below 258; the bleed box never.
        {257, 16, "<Page Template=\"7\"><Area>" + physical + contentBox + "</Area>" + res + content + writtenActions +
                      "</Page>"},
        {258, 16, "<Page Template=\"[7 8]\"><Area>" + physical + "</Area>" + res + content + writtenActions +
                      timeLine + "</Page>"},
        {259, 16, "<Page Template=\"[7 8]\"><Area>" + physical + "</Area>" + res + content + writtenActions +
                      timeLine + timeLineEx + "</Page>"},
        // Subset 1 carries no time lines.
        {259, 1, "<Page Template=\"[7 8]\"><Area>" + physical + "</Area>" + res + content + writtenActions + "</Page>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.version) + "/" + std::to_string(c.mode));
        int rc = -1;
        EXPECT_EQ(c.expected, PageEdWrite(*page, c.mode, c.version, &rc));
        EXPECT_EQ(0, rc);
    }
    // Below 257 no template is written.
    EXPECT_EQ(0u, PageEdWrite(*page, 16, 256).find("<Page><Area>"));

    // A content box of its own is written at 258 too, and the written page
    // reads back with its boxes.
    const __DK_BOX narrow{10, 10, 90, 190};
    ASSERT_EQ(0, PageEdEditor(*page)->SetPageBox(2, narrow));
    ASSERT_EQ(5, PageEdEditor(*page)->SetPageBox(4, narrow));
    const std::string written = PageEdWrite(*page, 16, 258);
    EXPECT_NE(std::string::npos, written.find("<ContentBox>10 10 80 180</ContentBox>")) << written;
    auto again = doc.Open(written, 1, L"/Doc_1/Pages/Page_2.xml");
    __DK_BOX read{};
    ASSERT_EQ(0, again->GetPageArea(2, &read));
    EXPECT_EQ(narrow.x0, read.x0);
    EXPECT_EQ(narrow.y1, read.y1);
    ASSERT_EQ(2u, again->GetTemplateCount());
}

TEST(PageEditor, InheritedTemplatesAreWrittenOnlyOnceTheyAreEdited)
{
    PageEdDocument doc;
    doc.TreeTemplates = {7};
    auto page = doc.Open("<Page><Content/></Page>");
    ASSERT_TRUE(page->TemplatesInherited);
    CXPLPageEditor* editor = PageEdEditor(*page);
    EXPECT_EQ("<Page><Content/></Page>", PageEdWrite(*page, 16, 259));

    EXPECT_EQ(5, editor->InsertTemplate(0, nullptr));
    ASSERT_EQ(0, editor->InsertTemplate(0, doc.FindTemplatePage(8)));
    EXPECT_TRUE(editor->IsModified());
    EXPECT_NE(0u, page->Flags & kXPLPageFlagChanged);
    EXPECT_EQ("<Page Template=\"[8 7]\"><Content/></Page>", PageEdWrite(*page, 16, 259));
    EXPECT_EQ(doc.FindTemplatePage(8), page->GetTemplate(0));
    // Writing the page clears its changed flag.
    EXPECT_EQ(0u, page->Flags & kXPLPageFlagChanged);

    struct Move {
        uint32_t from, to;
        int expected;
        const char* order;
    };
    const Move moves[] = {
        {0, 0, 5, "[8 7]"}, {1, 1, 5, "[8 7]"}, {0, 2, 5, "[8 7]"}, {2, 0, 5, "[8 7]"}, {0, 1, 0, "[7 8]"},
    };
    for (const Move& m : moves) {
        SCOPED_TRACE(std::to_string(m.from) + "->" + std::to_string(m.to));
        EXPECT_EQ(m.expected, editor->MoveTemplate(m.from, m.to));
        EXPECT_NE(std::string::npos, PageEdWrite(*page, 16, 259).find(std::string("Template=\"") + m.order));
    }
    EXPECT_EQ(doc.FindTemplatePage(7), page->GetTemplate(0));
    EXPECT_EQ(5, editor->RemoveTemplate(2));
    ASSERT_EQ(0, editor->RemoveTemplate(0));
    EXPECT_EQ("<Page Template=\"[8]\"><Content/></Page>", PageEdWrite(*page, 16, 259));
    editor->ClearTemplates();
    EXPECT_EQ("<Page><Content/></Page>", PageEdWrite(*page, 16, 259));
    EXPECT_EQ(20980303, editor->MoveTemplate(0, 1));
}

TEST(PageEditor, RotateTurnsTheBoxesAndTheContent)
{
    PageEdDocument doc;
    doc.PutResources(PathsRes({{100, "R 0 0 10 10"}, {101, "R 100 300 10 10"}}));
    auto page = doc.Open(PageXml(Layer(Block(1, Ref(2, 100) + Ref(3, 101))), "",
                                 "<Area><PhysicalBox>0 0 600 800</PhysicalBox></Area>"
                                 "<PageRes>../Res/Page.xml</PageRes>"));
    ASSERT_EQ("0,0 20,60", PageEdDraw(*page, 0.2f));
    ASSERT_EQ(0, PageEdEditor(*page)->Rotate(90));
    for (int32_t kind = 0; kind < 4; ++kind) {
        SCOPED_TRACE(kind);
        __DK_BOX box{};
        ASSERT_EQ(0, page->GetPageArea(kind, &box));
        EXPECT_NEAR(0, box.x0, 0.01);
        EXPECT_NEAR(0, box.y0, 0.01);
        EXPECT_NEAR(800, box.x1, 0.01);
        EXPECT_NEAR(600, box.y1, 0.01);
    }
    // A quarter turn clockwise on the page (y grows downwards): (x, y) goes
    // to (800 - y, x); the squares' first corners follow (drawn at a fifth).
    EXPECT_EQ("160,0 100,20", PageEdDraw(*page, 0.2f));
}

TEST(PageEditor, ReferencesArePlacedAndDeletedWithTheirResources)
{
    PageEdDocument doc;
    doc.PutResources(PathsRes({{100, "R 0 0 10 10"}, {101, "R 20 0 10 10"}}));
    auto page = doc.Open(PageXml(Layer(Block(1, Ref(2, 100) + Ref(3, 100) + Ref(4, 101)))));
    ASSERT_EQ(0, page->Load(2));
    CXPLPageEditor* editor = PageEdEditor(*page);
    ASSERT_NE(nullptr, editor);
    EXPECT_EQ(static_cast<IXEKPageEditor*>(editor), page->QueryInterface(147));

    EXPECT_EQ(3005, editor->DeleteUnit(99, true));
    EXPECT_FALSE(editor->IsModified());

    // A new reference takes the next unit ID and goes to the end of the
    // body layer.
    IXEKGraphicRef* made = nullptr;
    ASSERT_EQ(0, editor->NewRef(&made));
    ASSERT_NE(nullptr, made);
    EXPECT_EQ((std::vector<int64_t>{2, 3, 4, 1001}), PageEdRefIDs(*page));
    EXPECT_TRUE(editor->IsModified());
    EXPECT_EQ(2, page->LoadLevel);

    // No such block: 5, and the new reference does not stay behind (the
    // leak check sees it otherwise).
    IXEKGraphicRef* inserted = made;
    EXPECT_EQ(5, editor->InsertRef(0, 77, &inserted, nullptr));
    EXPECT_EQ(nullptr, inserted);
    // An anchor that places nothing is no place in a block.
    EXPECT_EQ(20980766, editor->InsertRef(0, 1, &inserted, made));
    ASSERT_EQ(0, editor->InsertRef(0, 1, &inserted, static_cast<IXEKGraphicRef*>(page->FindGraphicRef(3))));
    EXPECT_EQ((std::vector<int64_t>{2, 1002, 3, 4, 1001}), PageEdRefIDs(*page));

    // Releasing the resources: unit 100 stays while reference 3 places it,
    // unit 101 leaves the page's part with its last reference.
    CXPLResourceCollection* resources = page->Resources;
    ASSERT_NE(nullptr, resources);
    ASSERT_EQ(0, editor->DeleteUnit(2, true));
    ASSERT_EQ(0, editor->DeleteUnit(4, true));
    EXPECT_NE(nullptr, resources->Resources[0]->FindUnit(100, 0));
    EXPECT_EQ(nullptr, resources->Resources[0]->FindUnit(101, 0));
    EXPECT_EQ((std::vector<int64_t>{1002, 3, 1001}), PageEdRefIDs(*page));
    // The new references place nothing yet; reference 3 draws.
    EXPECT_EQ("0,0", PageEdDraw(*page));
}

TEST(PageEditor, GroupThenUngroupDrawsAsBefore)
{
    PageEdDocument doc;
    doc.PutResources(PathsRes({{100, "R 0 0 10 10"}, {101, "R 20 5 10 10"}, {102, "R 50 50 5 5"}}));
    auto page = doc.Open(PageXml(Layer(Block(1, Ref(2, 100, "CTM=\"1 0 0 1 5 0\"") + Ref(3, 101) + Ref(4, 102)))));
    ASSERT_EQ(0, page->Load(2));
    const std::string before = PageEdDraw(*page);
    ASSERT_EQ("5,0 20,5 50,50", before);
    CXPLPageEditor* editor = PageEdEditor(*page);

    IXEKGraphicRef* members[] = {page->FindGraphicRef(2), page->FindGraphicRef(3)};
    ASSERT_NE(nullptr, members[0]);
    ASSERT_NE(nullptr, members[1]);
    EXPECT_EQ(nullptr, editor->Group(members, 0, 0));
    IXEKGraphicRef* group = editor->Group(members, 2, 0);
    ASSERT_NE(nullptr, group);
    auto* groupRef = static_cast<CXPLGraphicRef*>(XPLUnitOf(group));
    // One reference in place of the two, before the one that followed them.
    EXPECT_EQ((std::vector<int64_t>{groupRef->ID, 4}), PageEdRefIDs(*page));
    auto* composite = dynamic_cast<CXPLCompositeGraphicUnit*>(groupRef->GetUnit());
    ASSERT_NE(nullptr, composite);
    EXPECT_EQ(2, editor->Ungroup(group, nullptr, false));
    EXPECT_EQ(before, PageEdDraw(*page));

    IXEKGraphicRef* restored[2] = {};
    ASSERT_EQ(2, editor->Ungroup(group, restored, true));
    ASSERT_NE(nullptr, restored[0]);
    ASSERT_NE(nullptr, restored[1]);
    EXPECT_EQ(3u, PageEdRefIDs(*page).size());
    EXPECT_EQ(before, PageEdDraw(*page));
    EXPECT_EQ(-1, editor->Ungroup(restored[0], restored, true));
}

TEST(PageEditor, ThePagePartIsWrittenOnlyWhenThePageChanged)
{
    PageEdDocument doc;
    doc.PutResources(PathsRes({{100, "R 0 0 10 10"}}));
    auto page = doc.Open(PageXml(Layer(Block(1, Ref(2, 100)))));
    ASSERT_EQ(0, page->Load(2));
    CXPLPageEditor* editor = PageEdEditor(*page);
    auto pageWrites = [&] {
        return std::count_if(doc.Package.Writes.begin(), doc.Package.Writes.end(),
                             [](const druxtest::WriteRecord& write) { return write.Path == L"/Doc_1/Pages/Page_1.xml"; });
    };
    ASSERT_EQ(0, editor->SavePagePart(1, 259));
    EXPECT_EQ(0, pageWrites());

    const __DK_BOX box{0, 0, 50, 60};
    ASSERT_EQ(0, editor->SetPageBox(0, box));
    ASSERT_EQ(0, editor->SavePagePart(1, 259));
    EXPECT_EQ(1, pageWrites());
    EXPECT_FALSE(editor->IsModified());
    EXPECT_EQ(0u, page->Flags & kXPLPageFlagChanged);

    // The written part reads back as the page it came from.
    auto again = doc.Open(doc.Package.Get(L"/Doc_1/Pages/Page_1.xml"), 1, L"/Doc_1/Pages/Page_1.xml");
    __DK_BOX read{};
    ASSERT_EQ(0, again->GetPageArea(0, &read));
    EXPECT_EQ(60, read.y1);
    EXPECT_EQ("0,0", PageEdDraw(*again));
}

TEST(PageEditor, AUnitTheResourceEditorDestroysLeavesNoReferenceToIt)
{
    PageEdDocument doc;
    doc.PutResources(PathsRes({{100, "R 0 0 10 10"}, {101, "R 20 0 10 10"}}));
    auto page = doc.Open(PageXml(Layer(Block(1, Ref(2, 100) + Ref(3, 101)))));
    ASSERT_EQ("0,0 20,0", PageEdDraw(*page));
    CXPLResourceCollection* resources = page->GetResourceCollection();
    ASSERT_NE(nullptr, resources);
    auto* editor = dynamic_cast<CXPLResourceCollectionEditor*>(resources->GetEditor());
    ASSERT_NE(nullptr, editor);
    ASSERT_EQ(1, editor->RemoveUnitWithFiles(kXPLUnitPath, 100));
    // The reference stays on the page but places nothing: it is neither
    // drawn nor found, and its unit is not read after it was destroyed.
    EXPECT_EQ("20,0", PageEdDraw(*page));
    CXPLGraphicRef* orphan = PageEdFindAnyRef(*page, 2);
    ASSERT_NE(nullptr, orphan);
    EXPECT_EQ(nullptr, orphan->GetUnit());
    EXPECT_EQ(nullptr, page->FindGraphicRef(2));
    double x = 5;
    double y = 5;
    EXPECT_EQ(nullptr, page->HitTestGraphicRef(x, y, false));
}

}  // namespace
