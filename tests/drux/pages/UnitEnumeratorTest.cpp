// The walk over a content's graphic references (nesting, type filter,
// unbound references, descent into composite units and their combined
// matrices) and the ID remap table.
#include <gtest/gtest.h>

#include "PagesTestSupport.h"
#include "drux/core/XPLIDRemapTable.h"
#include "drux/pages/XPLCompositeGraphicUnit.h"
#include "drux/pages/XPLContent.h"
#include "drux/pages/XPLGraphicRef.h"
#include "drux/pages/XPLGraphicUnitEnumerator.h"
#include "drux/pages/XPLLayer.h"
#include "drux/pages/XPLPageBlock.h"
#include "foundation/Geometry2D.h"

#include <memory>
#include <vector>

namespace {

using namespace pagestest;

// Builds contents whose references point at units the builder keeps.
struct ContentBuilder {
    // Owns the plain units. References hold only bare pointers to them, so a builder must be
    // declared before the contents made with it and so outlive them. The pointers stay good when
    // this vector grows, because only the unique_ptrs move.
    std::vector<std::unique_ptr<CXPLGraphicUnit>> Units;

    // The builder keeps no hold on the reference; the caller has to hang it in a block. A null
    // unit is allowed and makes an unbound reference. The default matrix is the identity.
    CXPLGraphicRef* Ref(int64_t id, CXPLGraphicUnit* unit, __DK_MATRIX ctm = {1, 0, 0, 1, 0, 0})
    {
        auto* ref = new CXPLGraphicRef();
        ref->ID = id;
        ref->Unit = unit;
        ref->CTM = ctm;
        return ref;
    }
    CXPLGraphicUnit* Unit(int32_t type)
    {
        Units.push_back(std::make_unique<TestGraphicUnit>(0, type));
        return Units.back().get();
    }
    // Children are taken as base units, so one list can mix references with further blocks, which
    // is how the tests nest them.
    static CXPLPageBlock* Block(std::vector<CXPLBaseUnit*> children)
    {
        auto* block = new CXPLPageBlock();
        // An empty argument still makes a list, one with no entries. A plain new CXPLPageBlock
        // instead keeps whatever its constructor puts in Units, and the first test walks over both
        // forms.
        block->Units = new std::vector<CXPLBaseUnit*>(std::move(children));
        return block;
    }
    static CXPLLayer* Layer(std::vector<CXPLPageBlock*> blocks)
    {
        auto* layer = new CXPLLayer();
        layer->PageBlocks = new std::vector<CXPLPageBlock*>(std::move(blocks));
        return layer;
    }
    static CXPLContent* Content(std::vector<CXPLLayer*> layers)
    {
        auto* content = new CXPLContent();
        content->Layers = new std::vector<CXPLLayer*>(std::move(layers));
        return content;
    }
};

// Uses the walk up, so each check needs an enumerator of its own. The IDs come back in visiting
// order with repeats kept, which the test of self-holding composites depends on.
std::vector<int64_t> WalkUnits(CXPLGraphicUnitEnumerator& walk)
{
    std::vector<int64_t> ids;
    while (walk.MoveNext())
        ids.push_back(walk.Current()->ID);
    EXPECT_FALSE(walk.MoveNext());  // finished for ever
    return ids;
}

TEST(GraphicUnitEnumerator, NestedBlocksInDocumentOrderAndEmptyContents)
{
    ContentBuilder b;
    CXPLGraphicUnit* path = b.Unit(kXPLUnitPath);
    // Layer 1: block [1, block [2, block [3], 4], 5]; an empty layer; a layer
    // whose blocks have no children; layer 4: block [6].
    std::unique_ptr<CXPLContent> content(ContentBuilder::Content({
        ContentBuilder::Layer({ContentBuilder::Block(
            {b.Ref(1, path),
             ContentBuilder::Block({b.Ref(2, path), ContentBuilder::Block({b.Ref(3, path)}), b.Ref(4, path)}),
             b.Ref(5, path)})}),
        new CXPLLayer(),
        ContentBuilder::Layer({ContentBuilder::Block({}), new CXPLPageBlock()}),
        ContentBuilder::Layer({ContentBuilder::Block({b.Ref(6, path)})}),
    }));
    CXPLGraphicUnitEnumerator walk(content->Layers);
    EXPECT_EQ(WalkUnits(walk), (std::vector<int64_t>{1, 2, 3, 4, 5, 6}));

    // Layers and blocks exist here but no reference does, so the very first MoveNext has to pass
    // over them all and answer false. The enumerator built without any layers must do the same.
    std::unique_ptr<CXPLContent> hollow(ContentBuilder::Content(
        {new CXPLLayer(), ContentBuilder::Layer({ContentBuilder::Block({}), new CXPLPageBlock()})}));
    CXPLGraphicUnitEnumerator none(hollow->Layers);
    EXPECT_FALSE(none.MoveNext());
    CXPLGraphicUnitEnumerator nothing;
    EXPECT_FALSE(nothing.MoveNext());
}

TEST(GraphicUnitEnumerator, TypeFilterAndUnboundReferences)
{
    ContentBuilder b;
    CXPLGraphicUnit* image = b.Unit(kXPLUnitImage);
    CXPLGraphicUnit* path = b.Unit(kXPLUnitPath);
    std::unique_ptr<CXPLContent> content(ContentBuilder::Content({ContentBuilder::Layer(
        {ContentBuilder::Block({b.Ref(1, image), b.Ref(2, path), b.Ref(3, nullptr), b.Ref(4, image)})})}));
    // Filter 0 lets every type through, yet reference 3 is still missing from its list: without a
    // unit it has nothing to show and is passed over whatever the filter.
    struct Case {
        int32_t filter;
        std::vector<int64_t> expected;
    } cases[] = {
        {0, {1, 2, 4}},
        {kXPLUnitImage, {1, 4}},
        {kXPLUnitPath, {2}},
        {kXPLUnitText, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        CXPLGraphicUnitEnumerator walk(content->Layers, c.filter);
        EXPECT_EQ(WalkUnits(walk), c.expected);
    }
}

TEST(GraphicUnitEnumerator, DescentIntoCompositesCombinesTheirMatrices)
{
    ContentBuilder b;
    CXPLGraphicUnit* path = b.Unit(kXPLUnitPath);
    CXPLGraphicUnit* image = b.Unit(kXPLUnitImage);
    // Three kinds of composite: one holding references, one whose content has no layers, and one
    // whose Content is never set. The last two must add nothing and must not end the walk before
    // reference 5.
    auto inner = std::make_unique<CXPLCompositeGraphicUnit>();
    inner->Content = ContentBuilder::Content(
        {ContentBuilder::Layer({ContentBuilder::Block({b.Ref(20, path, {2, 0, 0, 2, 0, 0}), b.Ref(21, image)})})});
    auto empty = std::make_unique<CXPLCompositeGraphicUnit>();
    empty->Content = ContentBuilder::Content({});
    auto bare = std::make_unique<CXPLCompositeGraphicUnit>();
    std::unique_ptr<CXPLContent> content(ContentBuilder::Content({ContentBuilder::Layer({ContentBuilder::Block(
        {b.Ref(1, path), b.Ref(2, inner.get(), {1, 0, 0, 1, 10, 0}), b.Ref(3, empty.get()), b.Ref(4, bare.get()),
         b.Ref(5, path)})})}));

    // Without descent a composite is a unit like any other: references 2, 3 and 4 are reported
    // themselves, and 20 and 21 stay hidden.
    CXPLGraphicUnitEnumerator flat(content->Layers);
    EXPECT_EQ(WalkUnits(flat), (std::vector<int64_t>{1, 2, 3, 4, 5}));

    CXPLGraphicUnitEnumerator deep(content->Layers);
    // With descent the reference to a composite gives way to what it holds: 2 is replaced by 20
    // and 21, while 3 and 4 leave no trace.
    deep.SetDescendIntoComposites(true);
    std::vector<int64_t> ids;
    while (deep.MoveNext()) {
        ids.push_back(deep.Current()->ID);
        if (deep.Current()->ID == 20) {
            // scale(2, 2) . translate(10, 0): (1, 0) lands on (12, 0).
            __DK_POS point{1, 0};
            // The inner matrix must act first: 1 * 2 + 10 = 12. The other order would give (1 +
            // 10) * 2 = 22, so this point tells the two apart.
            TransformDKPos(*deep.CurrentCTM(), point);
            EXPECT_NEAR(point.x, 12, 1e-6);
            EXPECT_NEAR(point.y, 0, 1e-6);
        }
    }
    EXPECT_EQ(ids, (std::vector<int64_t>{1, 20, 21, 5}));

    // The filter judges the references found, not the way to them: the composite is entered
    // although it is no image itself, and path 20 inside it is dropped.
    CXPLGraphicUnitEnumerator images(content->Layers, kXPLUnitImage);
    images.SetDescendIntoComposites(true);
    EXPECT_EQ(WalkUnits(images), (std::vector<int64_t>{21}));
}

TEST(GraphicUnitEnumerator, CompositesThatHoldThemselvesAreWalkedOnce)
{
    ContentBuilder b;
    CXPLGraphicUnit* path = b.Unit(kXPLUnitPath);
    // One that holds itself, and two that hold each other.
    auto loop = std::make_unique<CXPLCompositeGraphicUnit>();
    // Content is set only after the composite exists, because the reference inside needs its
    // address.
    loop->Content = ContentBuilder::Content(
        {ContentBuilder::Layer({ContentBuilder::Block({b.Ref(7, path), b.Ref(8, loop.get())})})});
    auto first = std::make_unique<CXPLCompositeGraphicUnit>();
    auto second = std::make_unique<CXPLCompositeGraphicUnit>();
    first->Content = ContentBuilder::Content(
        {ContentBuilder::Layer({ContentBuilder::Block({b.Ref(11, path), b.Ref(12, second.get())})})});
    second->Content = ContentBuilder::Content(
        {ContentBuilder::Layer({ContentBuilder::Block({b.Ref(21, path), b.Ref(22, first.get())})})});
    std::unique_ptr<CXPLContent> page(ContentBuilder::Content({ContentBuilder::Layer({ContentBuilder::Block(
        {b.Ref(1, loop.get()), b.Ref(2, first.get()), b.Ref(3, second.get()), b.Ref(4, path)})})}));

    CXPLGraphicUnitEnumerator walk(page->Layers);
    walk.SetDescendIntoComposites(true);
    // The guard covers the composites currently open, not all those seen before. Reference 2 opens
    // first (11), then second (21), and stops at 22 because first is still open. Reference 3 then
    // opens both again from the other end, giving 21 and 11. References 8, 12 and 22 in turn are
    // not reported when they close a loop.
    EXPECT_EQ(WalkUnits(walk), (std::vector<int64_t>{7, 11, 21, 21, 11, 4}));
}

// Composites that each place the next one twice: the walk stops
// descending after its budget instead of visiting 2^20 references.
TEST(GraphicUnitEnumerator, FanOutOfNestedCompositesIsBounded)
{
    ContentBuilder b;
    CXPLGraphicUnit* path = b.Unit(kXPLUnitPath);
    constexpr int kLevels = 20;
    std::vector<std::unique_ptr<CXPLCompositeGraphicUnit>> levels(kLevels);
    // Built from the deepest level up, since each level needs the address of the next. Levels 0 to
    // 18 place their successor twice, so 2^19 = 524288 ways lead down to the single path reference
    // 100.
    for (int i = kLevels - 1; i >= 0; --i) {
        levels[i] = std::make_unique<CXPLCompositeGraphicUnit>();
        if (i == kLevels - 1) {
            levels[i]->Content =
                ContentBuilder::Content({ContentBuilder::Layer({ContentBuilder::Block({b.Ref(100, path)})})});
        } else {
            levels[i]->Content = ContentBuilder::Content({ContentBuilder::Layer(
                {ContentBuilder::Block({b.Ref(i, levels[i + 1].get()), b.Ref(i, levels[i + 1].get())})})});
        }
    }
    CXPLGraphicUnitEnumerator walk(levels[0]->Content->Layers);
    walk.SetDescendIntoComposites(true);
    const size_t visited = WalkUnits(walk).size();
    EXPECT_GT(visited, 0u);
    // Reference 100 can turn up only once per descent into the last level, so the budget of
    // descents also caps these finds. The check above asks that the budget still suffices to get
    // to the bottom at least once.
    EXPECT_LE(visited, static_cast<size_t>(CXPLGraphicUnitEnumerator::kMaxCompositeDescents));
}

TEST(IDRemapTable, AddLookupAndReset)
{
    const int64_t n = 40;
    CXPLIDRemapTable table(n);
    EXPECT_EQ(table.Add(7), n + 1);
    // Adding an ID again uses up another number, 42 after 41, but the lookup keeps answering with
    // the first. An ID never added, such as 8, comes back unchanged.
    EXPECT_EQ(table.Add(7), n + 2);
    EXPECT_EQ(table.Lookup(7), n + 1);
    EXPECT_EQ(table.Lookup(8), 8);
    table.Reset();
    EXPECT_EQ(table.Lookup(7), 7);
    // Reset forgets the pairs but does not wind the counter back: the next number is 43, not 41,
    // so numbers already handed out are not given twice. InitialID stays at 40 throughout.
    EXPECT_EQ(table.Add(9), n + 3);
    EXPECT_EQ(table.InitialID, n);
}

}  // namespace
