// Schema sets: one set per pair of version and subset, each tree built once
// even under concurrent requests, failed builds leaving nothing behind, and
// shared elements released after the trees that use them.
#include <gtest/gtest.h>

#include "drux/schema/SchemaBuilder.h"
#include "drux/trees/XPLSchemaSet.h"

#include <atomic>
#include <new>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

TEST(SchemaSets, OnePairOneSetAndEachTreeIsBuiltOnce)
{
    CXPLSchemaSet* set = GetSchemaSet(0x103, 16);
    ASSERT_NE(nullptr, set);
    EXPECT_EQ(set, GetSchemaSet(0x103, 16));
    EXPECT_EQ(0x103, set->Version);
    EXPECT_EQ(16u, set->Subset);
    EXPECT_NE(set, GetSchemaSet(0x102, 16));
    EXPECT_NE(set, GetSchemaSet(0x103, 8));

    CXPLXMLElementParser* tree = set->GetMainEntrySchema();
    ASSERT_NE(nullptr, tree);
    EXPECT_FALSE(tree->IsNull());
    EXPECT_EQ(tree, set->GetMainEntrySchema());
    EXPECT_EQ(tree, set->MainEntry);
    EXPECT_NE(tree, GetSchemaSet(0x102, 16)->GetMainEntrySchema());
    EXPECT_TRUE(XPLSchemaIndexesConsistent(tree));
}

TEST(SchemaSets, TheFormsTreeBelongsToVersionsFrom11)
{
    CXPLXMLElementParser* forms = GetSchemaSet(0x103, 16)->GetFormsSchema();
    ASSERT_NE(nullptr, forms);
    EXPECT_FALSE(forms->IsNull());
    EXPECT_TRUE(XPLSchemaIndexesConsistent(forms));
    CXPLXMLElementParser* old = GetSchemaSet(0x100, 16)->GetFormsSchema();
    EXPECT_TRUE(old == nullptr || old->IsNull());
}

TEST(SchemaSets, ConcurrentRequestsShareOneSetAndOneTree)
{
    // A pair that no other test asks for, so the build happens here.
    constexpr int kThreads = 8;
    std::vector<CXPLSchemaSet*> sets(kThreads, nullptr);
    std::vector<CXPLXMLElementParser*> trees(kThreads, nullptr);
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            ++ready;
            while (ready.load() < kThreads) {
            }
            sets[static_cast<size_t>(i)] = GetSchemaSet(0x1F0, 1);
            trees[static_cast<size_t>(i)] = sets[static_cast<size_t>(i)]->GetMainEntrySchema();
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (int i = 0; i < kThreads; ++i) {
        EXPECT_EQ(sets[0], sets[static_cast<size_t>(i)]);
        EXPECT_EQ(trees[0], trees[static_cast<size_t>(i)]);
    }
    ASSERT_NE(nullptr, trees[0]);
    // Only the set holds the root: a second build would have left another.
    EXPECT_EQ(1, trees[0]->GetRefCount());
}

TEST(SchemaSets, BelowVersionOneEveryTreeIsTheNullElement)
{
    CXPLXMLElementParser* tree = GetSchemaSet(0xFF, 16)->GetMainEntrySchema();
    ASSERT_NE(nullptr, tree);
    EXPECT_TRUE(tree->IsNull());
    EXPECT_TRUE(tree->GetChildren().empty());
    EXPECT_TRUE(tree->GetAttributes().empty());
}

TEST(SchemaSets, TheProbeTreeReadsOnlyTheThreeRootAttributes)
{
    CXPLXMLElementParser* probe = GetMainEntryProbeSchema();
    ASSERT_NE(nullptr, probe);
    std::wstring outline;
    XPLDumpSchemaTree(probe, outline);
    EXPECT_EQ(L"<__main> (required once, index 0)\n"
              L"  @Version (required once, index 0) factory value\n"
              L"  @PhysicalModel (required once, index 1) factory value\n"
              L"  @SubsetType (required once, index 2) factory value\n",
              outline);
}

TEST(SchemaSets, ShutdownDropsEverySetAndTheKitStartsAgain)
{
    XPLSchemaRegistry& registry = XPLSchemaRegistry::Instance();
    GetSchemaSet(0x103, 16)->GetMainEntrySchema();
    ASSERT_NE(nullptr, GetMainEntryProbeSchema());
    EXPECT_GT(registry.GetSetCount(), 0u);
    registry.Shutdown();
    EXPECT_EQ(0u, registry.GetSetCount());

    CXPLXMLElementParser* probe = GetMainEntryProbeSchema();
    ASSERT_NE(nullptr, probe);
    EXPECT_EQ(3u, probe->GetAttributes().size());
    CXPLSchemaSet* set = GetSchemaSet(0x103, 16);
    EXPECT_EQ(nullptr, set->MainEntry);
    EXPECT_NE(nullptr, set->GetMainEntrySchema());
}

// ---- Builders over a set of the test's own --------------------------------

// A tree whose root uses the shared Action element of its set, made on
// first use with the set's one reference.
void BuildWithSharedAction(CXPLSchemaSet& set)
{
    const XPLSchemaKey key = {set.Version, set.Subset};
    XPLElementRef root = XPLSchemaRoot(key, L"Page", kXPLRequiredOnce);
    if (set.SharedAction == nullptr) {
        XPLElementRef action = XPLSchemaRoot(key, L"Action", kXPLOptionalRepeated);
        action.Attribute(L"Event", kXPLRequiredOnce);
        set.SharedAction = action.Detach();
    }
    root.Add(XPLElementRef(set.SharedAction, key));
    set.Page = root.Detach();
}

void BuildDocumentWithSharedAction(CXPLSchemaSet& set)
{
    const XPLSchemaKey key = {set.Version, set.Subset};
    XPLElementRef root = XPLSchemaRoot(key, L"Document", kXPLRequiredOnce);
    root.Add(XPLElementRef(set.SharedAction, key));
    set.Document = root.Detach();
}

// Fails after it filled its root slot and a shared slot.
void BuildThenFail(CXPLSchemaSet& set)
{
    const XPLSchemaKey key = {set.Version, set.Subset};
    XPLElementRef root = XPLSchemaRoot(key, L"Res", kXPLRequiredOnce);
    XPLElementRef layer = XPLSchemaRoot(key, L"Layer", kXPLOptionalRepeated);
    set.SharedLayer = layer.Detach();
    root.Add(XPLElementRef(set.SharedLayer, key));
    set.Resource = root.Detach();
    throw std::bad_alloc();
}

TEST(SchemaSetSlots, SharedElementsAreReleasedAfterTheTreesThatUseThem)
{
    auto set = std::make_unique<CXPLSchemaSet>(0x103, 16);
    CXPLXMLElementParser* page = set->GetOrBuild(XPLSchemaSlot::Page, &BuildWithSharedAction);
    ASSERT_NE(nullptr, page);
    CXPLXMLElementParser* document =
        set->GetOrBuild(XPLSchemaSlot::Document, &BuildDocumentWithSharedAction);
    ASSERT_NE(nullptr, document);
    ASSERT_NE(nullptr, set->SharedAction);
    EXPECT_EQ(set->SharedAction, page->FindChild(L"Action"));
    EXPECT_EQ(set->SharedAction, document->FindChild(L"Action"));
    // The set and both trees hold it; destroying the set frees every node
    // once (checked by the address sanitizer).
    EXPECT_EQ(3, set->SharedAction->GetRefCount());
    set.reset();
}

TEST(SchemaSetSlots, AFailingBuildClearsWhatItFilledAndTheNextRequestBuildsAgain)
{
    CXPLSchemaSet set(0x103, 16);
    ASSERT_NE(nullptr, set.GetOrBuild(XPLSchemaSlot::Page, &BuildWithSharedAction));
    CXPLXMLElementParser* action = set.SharedAction;

    EXPECT_EQ(nullptr, set.GetOrBuild(XPLSchemaSlot::Resource, &BuildThenFail));
    EXPECT_EQ(nullptr, set.Resource);
    EXPECT_EQ(nullptr, set.SharedLayer);
    // A shared element filled by an earlier build stays.
    EXPECT_EQ(action, set.SharedAction);
    EXPECT_EQ(2, action->GetRefCount());

    auto build = [](CXPLSchemaSet& s) {
        const XPLSchemaKey key = {s.Version, s.Subset};
        s.Resource = XPLSchemaRoot(key, L"Res", kXPLRequiredOnce).Detach();
    };
    CXPLXMLElementParser* resource = set.GetOrBuild(XPLSchemaSlot::Resource, build);
    ASSERT_NE(nullptr, resource);
    EXPECT_EQ(resource, set.GetOrBuild(XPLSchemaSlot::Resource, &BuildThenFail));
}

}  // namespace
