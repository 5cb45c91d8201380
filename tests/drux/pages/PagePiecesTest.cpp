// The page's piece manager (regrouping a page's references into blocks per
// structure component, with nothing lost), the page holder (pages fetched
// by number or ID and given back, availability under security) and the
// least-recently-used cache.
#include <gtest/gtest.h>

#include "../core/DocumentTestSupport.h"
#include "../core/ScriptedSecurity.h"
#include "PageTestSupport.h"
#include "drux/pages/XPLContentEditor.h"
#include "drux/pages/XPLLRUCache.h"
#include "drux/pages/XPLLayer.h"
#include "drux/pages/XPLPageBlock.h"
#include "drux/pages/XPLPageEditor.h"
#include "drux/pages/XPLPageHolder.h"
#include "drux/pages/XPLPagePieceManager.h"
#include "drux/text/XPLFragmentComponent.h"
#include "drux/text/structure/XPLStructureRoot.h"

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace pagetest;

// A page of paths with its structure root, whose components the test
// places on it.
class PiecesPage {
public:
    explicit PiecesPage(const std::string& layers)
    {
        Doc.Context->SetMaxUnitID(20);
        Doc.Context->StructureRoot = &Root;
        Doc.PutResources(PathsRes({{100, "R 0 0 10 10"}}));
        Page = Doc.Open(PageXml(layers));
        EXPECT_EQ(0, Page->Load(2));
    }
    ~PiecesPage() { Doc.Context->StructureRoot = nullptr; }

    // A component of the page (ID 101) listing the units of the flow entries.
    CXPLFragmentComponent* Component(const std::vector<std::vector<int64_t>>& entries)
    {
        Components.push_back(std::make_unique<CXPLFragmentComponent>());
        CXPLFragmentComponent* component = Components.back().get();
        component->FlowEntries = new std::vector<std::vector<int64_t>>(entries);
        Root.AddPageComponent(101, component);
        return component;
    }
    CXPLPagePieceManager* Manager()
    {
        return static_cast<CXPLPagePieceManager*>(
            static_cast<IXEKPagePieceManager*>(Page->QueryInterface(kXEKIIDPagePieceManager)));
    }
    IXEKBaseUnit* Unit(int64_t id) { return Page->FindResourceUnit(id); }

    // The page's blocks, layer by layer: "ID[refs]" with nested blocks in
    // braces, a block's flag and anchor after a colon.
    std::string Blocks()
    {
        std::string out;
        for (uint32_t i = 0; i < Page->Content->GetLayerCount(); ++i) {
            CXPLLayer* layer = Page->Content->GetLayer(i);
            out += (out.empty() ? "" : " | ");
            for (uint32_t b = 0; b < layer->GetPageBlockCount(); ++b)
                out.append(b == 0 ? "" : " ").append(Describe(*layer->GetPageBlock(int32_t(b))));
        }
        return out;
    }
    // The content's layers as written.
    std::string Written()
    {
        auto* editor = static_cast<CXPLContentEditor*>(Page->Content->GetEditor());
        return druxtest::WriteXMLText(L"/Doc_1/Pages/", [&](IEosXMLSAXWriter* writer) {
                   return editor->WriteLayers(writer, 16, 0x103, nullptr);
               }).Text;
    }

    FakeDocument Doc;
    CXPLStructureRoot Root;
    std::vector<std::unique_ptr<CXPLFragmentComponent>> Components;
    std::unique_ptr<CXPLPage> Page;

private:
    static std::string Describe(const CXPLPageBlock& block)
    {
        std::string out = std::to_string(block.ID) + "[";
        for (uint32_t i = 0; block.Units != nullptr && i < block.Units->size(); ++i) {
            const CXPLBaseUnit* unit = (*block.Units)[i];
            out += (i == 0 ? "" : " ");
            out += unit->GetUnitKind() == kXPLUnitPageBlock ? "{" + Describe(*static_cast<const CXPLPageBlock*>(unit)) + "}"
                                                            : std::to_string(unit->ID);
        }
        out += "]";
        if (block.Flag != 0 || block.AnchorName != nullptr)
            out += ":" + std::to_string(block.Flag) +
                   (block.AnchorName != nullptr ? "," + druxtest::Narrow(block.AnchorName->GetBuffer()) : "");
        return out;
    }
};

std::vector<int64_t> IDsOf(const CXPLFragmentComponent& component)
{
    return component.PageBlockIDs != nullptr ? *component.PageBlockIDs : std::vector<int64_t>{};
}

TEST(PagePieces, ComponentRunsBecomeBlocksThatReuseOldIDsFirst)
{
    PiecesPage test(Layer(Block(7, Ref(1, 100) + Ref(2, 100)) + Block(9, Ref(3, 100))));
    CXPLFragmentComponent* a = test.Component({{1}, {3}});
    CXPLPagePieceManager* manager = test.Manager();
    ASSERT_NE(nullptr, manager);
    EXPECT_TRUE(manager->IsBuilt());
    EXPECT_EQ(manager, manager->QueryInterface(kXEKIIDPagePieceManager));
    EXPECT_EQ(static_cast<IXEKPage*>(test.Page.get()), manager->QueryInterface(kXEKIIDPage));
    ASSERT_EQ(0, manager->Commit());
    // A, none, A: three blocks; the old IDs 7 and 9, then the document's next.
    EXPECT_EQ("7[1] 9[2] 21[3]", test.Blocks());
    EXPECT_EQ((std::vector<int64_t>{7, 21}), IDsOf(*a));

    IXEKBaseUnit** units = nullptr;
    uint32_t count = 0;
    ASSERT_EQ(0, manager->GetComponentUnits(a, &units, &count));
    ASSERT_EQ(2u, count);
    EXPECT_EQ(1, units[0]->GetID());
    EXPECT_EQ(3, units[1]->GetID());
    manager->FreeUnits(units);
    CXPLFragmentComponent nowhere;
    EXPECT_EQ(kXPLPiecesNoFlowPiece, manager->GetComponentUnits(&nowhere, &units, &count));
    EXPECT_EQ(nullptr, units);
    EXPECT_EQ(5, manager->GetComponentUnits(nullptr, &units, &count));

    // Written and read back, the page is the same.
    const std::string written = test.Written();
    PiecesPage again(written);
    EXPECT_EQ(written, again.Written());
}

TEST(PagePieces, AssignWaitsForCommitWhileAddAndRemoveRegroupAtOnce)
{
    PiecesPage test(Layer(Block(7, Ref(1, 100) + Ref(2, 100) + Ref(3, 100))));
    CXPLFragmentComponent* a = test.Component({{1}});
    CXPLPagePieceManager* manager = test.Manager();
    IXEKBaseUnit* second = test.Unit(2);
    IXEKBaseUnit* third = test.Unit(3);

    ASSERT_EQ(0, manager->AssignUnits(a, &second, 1));
    EXPECT_EQ("7[1 2 3]", test.Blocks());
    ASSERT_EQ(0, manager->Commit());
    EXPECT_EQ("7[1] 21[2] 22[3]", test.Blocks());
    EXPECT_EQ((std::vector<int64_t>{21}), IDsOf(*a));

    ASSERT_EQ(0, manager->AddUnits(a, &third, 1));
    EXPECT_EQ("7[1] 21[2 3]", test.Blocks());
    ASSERT_EQ(0, manager->RemoveUnits(a, &second, 1));
    EXPECT_EQ("7[1 2] 21[3]", test.Blocks());
    EXPECT_EQ((std::vector<int64_t>{21}), IDsOf(*a));

    // The checks of the three edits.
    EXPECT_EQ(5, manager->AddUnits(nullptr, &third, 1));
    EXPECT_EQ(5, manager->AddUnits(a, nullptr, 1));
    EXPECT_EQ(5, manager->AddUnits(a, &third, 0));
    EXPECT_EQ(1, manager->AddComponent(a));
    CXPLFragmentComponent stranger;
    EXPECT_EQ(1, manager->RemoveComponent(&stranger));
    EXPECT_EQ(0, manager->AddComponent(&stranger));
    EXPECT_EQ(0, manager->RemoveComponent(&stranger));
    EXPECT_EQ(5, manager->DetachComponent(nullptr));
    ASSERT_EQ(0, manager->DetachComponent(a));
    EXPECT_EQ((std::vector<int64_t>{}), IDsOf(*a));
    EXPECT_EQ("7[1 2] 21[3]", test.Blocks());
    ASSERT_EQ(0, manager->Commit());
    EXPECT_EQ("7[1 2 3]", test.Blocks());

    // The page editor hands the manager out marked to build anew.
    auto* pageEditor = static_cast<CXPLPageEditor*>(test.Page->GetEditor());
    ASSERT_NE(nullptr, pageEditor);
    EXPECT_EQ(manager, pageEditor->GetPieceManager());
}

TEST(PagePieces, RegroupingKeepsUnreflowedBlocksUnboundReferencesAndAnchorNames)
{
    // Block 8 is not reflowed; reference 5 names no unit; block 7 has an
    // anchor name and a horizontal layout.
    PiecesPage test(Layer(Block(7, Ref(1, 100) + Ref(2, 100), "AnchorName=\"top\" Layout=\"HorizonLayout\"") +
                          Block(8, Ref(4, 100), "Flag=\"NotReflow\"") + Block(9, Ref(3, 100) + Ref(5, 999))));
    CXPLFragmentComponent* a = test.Component({{2, 3}});
    CXPLPagePieceManager* manager = test.Manager();
    ASSERT_EQ(0, manager->Commit());
    // Every reference stays, in drawing order; block 8 is kept whole with
    // its ID, which no new block takes; the blocks made of block 7's
    // references keep its anchor name and layout.
    EXPECT_EQ("7[1]:0,top 9[2]:0,top 8[4]:2 21[3] 22[5]", test.Blocks());
    EXPECT_EQ((std::vector<int64_t>{9, 21}), IDsOf(*a));
    CXPLGraphicRef* anchored = nullptr;
    EXPECT_EQ(7, test.Page->Content->FindByAnchorName(L"top", &anchored)->ID);
    EXPECT_EQ(test.Page->Content->GetLayer(0)->GetPageBlock(1)->Layout, test.Page->Content->GetLayer(0)->GetPageBlock(0)->Layout);
    EXPECT_NE(2, test.Page->Content->GetLayer(0)->GetPageBlock(0)->Layout);
    // A second regrouping changes nothing.
    ASSERT_EQ(0, manager->Commit());
    EXPECT_EQ("7[1]:0,top 9[2]:0,top 8[4]:2 21[3] 22[5]", test.Blocks());
    const std::string written = test.Written();
    PiecesPage again(written);
    EXPECT_EQ(written, again.Written());
}

TEST(PageHolder, AvailabilityAsksTheSecurityForTheAccessReached)
{
    druxtest::OpenedBook book(druxtest::PagedBook(3));
    ASSERT_EQ(0, book.OpenCode);
    CXPLDocContext* context = book.Doc->Context;
    druxtest::ScriptedSecurity open(context, false, L"");
    druxtest::ScriptedSecurity guarded(context, true, L"pw");
    struct {
        const char* name;
        CXPLSecurity* security;
        bool allow;
        int64_t pageID;
        int available;
    } const cases[] = {
        {"no security, a page", nullptr, true, 1002, 1},
        {"no security, no page", nullptr, true, 5555, 1},
        {"unprotected, a page", &open, true, 1002, 1},
        {"unprotected, no page", &open, true, 5555, 0},
        {"protected and granted, a page", &guarded, true, 1002, 1},
        {"protected and granted, no page", &guarded, true, 5555, 0},
        {"protected and refused, a page", &guarded, false, 1002, 0},
    };
    for (const auto& c : cases) {
        context->Security = c.security;
        guarded.Allow = c.allow;
        CXPLPageHolder holder(book.Doc);
        EXPECT_EQ(c.available, holder.IsPageAvailable(c.pageID)) << c.name;
        // The answer is kept for its ID.
        guarded.Allow = !c.allow;
        EXPECT_EQ(c.available, holder.IsPageAvailable(c.pageID)) << c.name;
    }
    context->Security = nullptr;
}

TEST(PageHolder, FetchedPagesAreKeptAndGivenBackAtTheEnd)
{
    druxtest::OpenedBook book(druxtest::PagedBook(3));
    ASSERT_EQ(0, book.OpenCode);
    {
        CXPLPageHolder holder(book.Doc);
        CXPLPage* third = holder.GetPageByID(1003);
        ASSERT_NE(nullptr, third);
        EXPECT_EQ(third, holder.GetPageByID(1003));
        EXPECT_EQ(nullptr, holder.GetPageByID(5555));
        int64_t id = 0;
        CXPLPage* first = holder.GetPage(1, &id);
        ASSERT_NE(nullptr, first);
        EXPECT_EQ(1001, id);
        EXPECT_EQ(nullptr, holder.GetPage(0, &id));
        EXPECT_EQ(nullptr, holder.GetPage(7, nullptr));
        EXPECT_EQ((std::set<uint32_t>{1, 3}), holder.GetFetchedPages());
        EXPECT_TRUE(book.Doc->IsPageHeld(1));
        EXPECT_TRUE(book.Doc->IsPageHeld(3));
        EXPECT_FALSE(book.Doc->IsPageHeld(2));
    }
    EXPECT_FALSE(book.Doc->IsPageHeld(1));
    EXPECT_FALSE(book.Doc->IsPageHeld(3));
}

class CachedObject : public IXPLCacheable {
public:
    explicit CachedObject(uint64_t size) : Size(size) {}
    uint64_t GetCacheSize() const override { return Size; }
    void Unload() override { ++Unloads; }
    uint64_t Size;
    int Unloads = 0;
};

TEST(LRUCache, TrimUnloadsTheLeastRecentlyUsedFirst)
{
    // 60 then 50 at a budget of 100: the first goes; touched again before
    // the trim, the second goes instead.
    for (bool touchFirstAgain : {false, true}) {
        CachedObject first(60);
        CachedObject second(50);
        CXPLLRUCache cache;
        cache.Touch(&first);
        cache.Touch(&second);
        if (touchFirstAgain)
            cache.Touch(&first);
        EXPECT_EQ(110u, cache.GetTotal());
        cache.Trim(100);
        EXPECT_EQ(touchFirstAgain ? 0 : 1, first.Unloads) << touchFirstAgain;
        EXPECT_EQ(touchFirstAgain ? 1 : 0, second.Unloads) << touchFirstAgain;
        EXPECT_EQ(touchFirstAgain ? 60u : 50u, cache.GetTotal());
        EXPECT_EQ(1u, cache.GetCount());
        cache.Clear();
        EXPECT_EQ(0u, cache.GetTotal());
        EXPECT_EQ(touchFirstAgain ? 0 : 1, first.Unloads);  // forgotten, not unloaded
    }
    CXPLLRUCache cache;
    cache.Touch(nullptr);
    EXPECT_EQ(0u, cache.GetCount());
}

}  // namespace
