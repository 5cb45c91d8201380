// The page model below the page: page blocks, layers and contents with
// their editors, and the graphic reference's editor: bounds, reflow units,
// lookups, the order of layer types, moves between blocks, copies, and the
// "Layer", "PageBlock" and "PageObject" XML of each format version and
// subset, read back where the reader keeps what was written.
#include <gtest/gtest.h>

#include "PageTestSupport.h"
#include "PagesTestSupport.h"
#include "drux/pages/XPLAnnotation.h"
#include "drux/pages/XPLClip.h"
#include "drux/pages/XPLClipEditor.h"
#include "drux/pages/XPLContent.h"
#include "drux/pages/XPLContentEditor.h"
#include "drux/pages/XPLGraphicRef.h"
#include "drux/pages/XPLGraphicRefEditor.h"
#include "drux/pages/XPLLayer.h"
#include "drux/pages/XPLLayerEditor.h"
#include "drux/pages/XPLPageBlock.h"
#include "drux/pages/XPLPageBlockEditor.h"

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace pagetest;
using drawingtest::ExpectBox;
using pagestest::TestGraphicUnit;

CXPLPageBlockEditor* BlockEditor(CXPLPageBlock* block)
{
    return static_cast<CXPLPageBlockEditor*>(block->GetEditor());
}

CXPLLayerEditor* LayerEditor(CXPLLayer* layer)
{
    return static_cast<CXPLLayerEditor*>(layer->GetEditor());
}

CXPLContentEditor* ContentEditor(CXPLContent* content)
{
    return static_cast<CXPLContentEditor*>(content->GetEditor());
}

// Keeps pointer and ID in step when a unit is given. Without one the reference is unbound, which
// many checks below rely on. The units passed in are locals or members of the tests, so the
// reference does not own them.
CXPLGraphicRef* NewRef(int64_t id, CXPLGraphicUnit* unit = nullptr)
{
    auto* ref = new CXPLGraphicRef();
    ref->ID = id;
    ref->Unit = unit;
    if (unit != nullptr)
        ref->BaseRef = unit->ID;
    return ref;
}

// Puts the entries into a new block and makes the block their owner. The list exists even when it
// is empty, unlike in a block that was just constructed, and some editor calls tell the two apart.
// The new block itself has no owner yet.
CXPLPageBlock* NewBlock(int64_t id, std::vector<CXPLBaseUnit*> units)
{
    auto* block = new CXPLPageBlock();
    block->ID = id;
    block->Units = new std::vector<CXPLBaseUnit*>();
    for (CXPLBaseUnit* unit : units) {
        unit->SetOwner(block);
        block->Units->push_back(unit);
    }
    return block;
}

// The IDs of a block's entries, nested blocks as "[ID ...]".
std::string Outline(const CXPLPageBlock& block)
{
    // Example: a block with reference 3 and an empty nested block 9 gives "3 [9 ]". The space
    // behind the ID is written before the nested outline, so it stays when there is nothing to
    // list.
    std::string out;
    if (block.Units == nullptr)
        return out;
    for (const CXPLBaseUnit* unit : *block.Units) {
        out += out.empty() ? "" : " ";
        if (unit->GetUnitKind() == kXPLUnitPageBlock)
            out += "[" + std::to_string(unit->ID) + " " + Outline(*static_cast<const CXPLPageBlock*>(unit)) + "]";
        else
            out += std::to_string(unit->ID);
    }
    return out;
}

// The types of a content's layers, bottom first.
std::string Types(const CXPLContent& content)
{
    // Each type is a single digit, so the digits can simply be joined: "54" is a layer of type 5
    // below one of type 4.
    std::string out;
    if (content.Layers != nullptr) {
        for (const CXPLLayer* layer : *content.Layers)
            out += std::to_string(layer->Type.Type);
    }
    return out;
}

// Fills the list directly, without the content's editor, and therefore has to set the owners
// itself. The layers start without a block list, so adding a reference to one also has to create
// its first block.
CXPLContent* ContentOf(std::vector<int32_t> types)
{
    auto* content = new CXPLContent();
    content->Layers = new std::vector<CXPLLayer*>();
    for (int32_t type : types) {
        auto* layer = new CXPLLayer();
        layer->Type.Type = type;
        layer->SetOwner(content);
        content->Layers->push_back(layer);
    }
    return content;
}

TEST(PageBlock, BoundsAndReflowUnits)
{
    TestGraphicUnit unit(100);
    unit.Box = {10, 10, 20, 20};
    CXPLPageBlock empty;
    ExpectBox(empty.GetBounds(), 0, 0, 0, 0);
    // The nested block is empty and has the box 0 0 0 0, which still takes part. Joined with the
    // reference's box 10 10 20 20 it gives 0 0 20 20 and not the reference's box alone.
    std::unique_ptr<CXPLPageBlock> block(NewBlock(1, {NewBlock(2, {}), NewRef(3, &unit)}));
    ExpectBox(block->GetBounds(), 0, 0, 20, 20);

    // Reference 6 has no unit and turns up in no row. With the nested block taken as a block, its
    // ID 2 stands in for its content, giving "2 5". Asking for contents opens an outer block taken
    // as a block, but does not bring back one that does not reflow.
    const struct {
        const char* Name;
        int32_t Outer;
        int32_t Inner;
        bool Contents;
        std::string Units;
    } cases[] = {
        {"reflow", 0, 0, false, "4 5"},
        {"not reflowing hides nested blocks too", 2, 0, true, ""},
        {"as a block", 1, 0, false, "1"},
        {"as a block, contents asked for", 1, 0, true, "4 5"},
        {"a nested block as a block", 0, 1, false, "2 5"},
        {"a nested block left out", 0, 2, false, "5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        std::unique_ptr<CXPLPageBlock> outer(
            NewBlock(1, {NewBlock(2, {NewRef(4, &unit), NewRef(6)}), NewRef(5, &unit)}));
        outer->Flag = XEK_PAGEBLOCKFLAG_TYPE(c.Outer);
        static_cast<CXPLPageBlock*>((*outer->Units)[0])->Flag = XEK_PAGEBLOCKFLAG_TYPE(c.Inner);
        std::vector<CXPLBaseUnit*> units;
        // The collected pointers are borrowed from the tree, so they are read before the outer
        // block is destroyed at the end of the pass.
        outer->CollectUnits(units, c.Contents);
        std::string ids;
        for (const CXPLBaseUnit* found : units)
            ids.append(ids.empty() ? "" : " ").append(std::to_string(found->ID));
        EXPECT_EQ(ids, c.Units);
    }
}

TEST(PageBlock, EditorInsertsRemovesAndMovesEntries)
{
    FakeDocument doc(kXPLVersion1_0);
    // The highest ID in use becomes 50, so the next one given out is 51; the nested block below
    // gets it.
    doc.Context->SetMaxUnitID(50);
    std::unique_ptr<CXPLPageBlock> block(NewBlock(1, {NewRef(2), NewRef(3)}));
    // The owner is the block's way to the document, whose version and ID counter the editor needs
    // when it creates entries.
    block->SetOwner(&doc);
    CXPLPageBlockEditor* editor = BlockEditor(block.get());
    ASSERT_NE(editor, nullptr);

    IXEKGraphicRef* made = nullptr;
    // Position 5 lies past the two entries, so the reference is appended and lands at index 2.
    ASSERT_EQ(editor->InsertGraphicRef(5, &made), 0);
    auto* ref = static_cast<CXPLGraphicRef*>(made);
    EXPECT_EQ(block->GetObjectAt(2), ref);
    EXPECT_LT(ref->ID, 0);  // temporary before format 1.1
    EXPECT_EQ(ref->Owner, block.get());
    IXEKPageBlock* nested = nullptr;
    ASSERT_EQ(editor->InsertPageBlock(0, &nested), 0);
    // A page block takes a real ID even in format 1.0, where a new reference gets a temporary
    // negative one.
    EXPECT_EQ(static_cast<CXPLPageBlock*>(nested)->ID, 51);
    EXPECT_EQ(Outline(*block), "[51 ] 2 3 " + std::to_string(ref->ID));

    // There are four entries, so index 4 is the first one out of range. The list stays as it was.
    EXPECT_EQ(editor->RemoveObject(4), 5);
    EXPECT_EQ(editor->RemoveObject(0), 0);
    // Moving an entry to its own place is refused like an index out of range. After the removal
    // three entries are left, so target 3 on the next line is out of range too.
    EXPECT_EQ(editor->MoveObject(0, 0), 5);
    EXPECT_EQ(editor->MoveObject(0, 3), 5);
    // The target is the index the entry has afterwards: moving 0 to 2 takes reference 2 from the
    // front to the very end.
    EXPECT_EQ(editor->MoveObject(0, 2), 0);
    EXPECT_EQ(Outline(*block), "3 " + std::to_string(ref->ID) + " 2");

    CXPLPageBlock bare;
    // A block that has no entry list at all gives a code of its own, distinct from the 5 for a bad
    // index.
    EXPECT_EQ(BlockEditor(&bare)->MoveObject(0, 1), 20960147);
    EXPECT_EQ(BlockEditor(&bare)->InsertBefore(nullptr, nullptr), 5);
    // Removal by ID searches nested blocks and destroys only when asked.
    std::unique_ptr<CXPLGraphicRef> kept(NewRef(7));
    std::unique_ptr<CXPLPageBlock> holder(NewBlock(8, {NewBlock(9, {kept.get()})}));
    // With false the reference is taken out but not destroyed. It has to leave the block this way,
    // since the unique_ptr above still owns it and would otherwise delete it a second time.
    EXPECT_EQ(BlockEditor(holder.get())->RemoveGraphicRefByID(7, false), 0);
    EXPECT_EQ(Outline(*holder), "[9 ]");
    // The same search again finds nothing, which is reported as 1.
    EXPECT_EQ(BlockEditor(holder.get())->RemoveGraphicRefByID(7, false), 1);
}

TEST(PageBlock, MovingFromABlockRemovesTheMovedEntryAndStaysOnItsPage)
{
    FakeDocument doc;
    doc.PutResources(PathsRes({{100, "R 0 0 1 1"}}));
    auto page = doc.Open(PageXml(Layer(Block(1, Ref(2, 100) + Ref(3, 100) + Ref(4, 100)) + Block(5, Ref(6, 100)))));
    auto other = doc.Open(PageXml(Layer(Block(1, Ref(7, 100)))), 2, L"/Doc_1/Pages/Page_2.xml");
    CXPLLayer* layer = page->Content->GetLayer(0);
    CXPLPageBlock* first = layer->GetPageBlock(0);
    CXPLPageBlock* second = layer->GetPageBlock(1);
    CXPLPageBlockEditor* editor = BlockEditor(first);

    // Within one block the entry lands where inserting before removing
    // puts it, and the other entries are kept.
    ASSERT_EQ(editor->MoveObjectFrom(0, first, 2), 0);
    EXPECT_EQ(Outline(*first), "4 2 3");
    // The other direction: inserting at 3 gives "4 2 3 4", and since the source lies before the
    // target its index 0 still holds when it is removed.
    ASSERT_EQ(editor->MoveObjectFrom(3, first, 0), 0);
    EXPECT_EQ(Outline(*first), "2 3 4");

    // From another block of the page: the entry changes owner.
    ASSERT_EQ(editor->MoveObjectFrom(1, second, 0), 0);
    EXPECT_EQ(Outline(*first), "2 6 3 4");
    EXPECT_EQ(Outline(*second), "");
    EXPECT_EQ(first->GetObjectAt(1)->Owner, first);

    CXPLPageBlock* foreign = other->Content->GetLayer(0)->GetPageBlock(0);
    // The source block is on another page of the same document. The move is refused before
    // anything changes, so reference 7 is still in its place.
    EXPECT_EQ(editor->MoveObjectFrom(0, foreign, 0), 20960158);
    EXPECT_EQ(Outline(*foreign), "7");
    EXPECT_EQ(editor->MoveObjectFrom(0, nullptr, 0), 5);
    // The second block gave away its one entry above, so index 0 no longer exists there.
    EXPECT_EQ(editor->MoveObjectFrom(0, second, 0), 5);
}

TEST(Layer, BlockLookupsFollowEveryChangeBelowTheLayer)
{
    auto* content = ContentOf({kXPLLayerBody});
    std::unique_ptr<CXPLContent> owner(content);
    CXPLLayer* layer = content->GetLayer(0);
    // The list is filled directly, so the loop below has to make the layer the owner of its top
    // blocks. Changes further down can then reach the layer.
    layer->PageBlocks = new std::vector<CXPLPageBlock*>{NewBlock(1, {NewBlock(2, {NewBlock(3, {})})}), NewBlock(4, {})};
    for (CXPLPageBlock* block : *layer->PageBlocks)
        block->SetOwner(layer);
    // Looks the block up before anything changes, so that a lookup index kept from this call would
    // give a stale answer after the removal below.
    ASSERT_NE(layer->FindPageBlock(3), nullptr);
    EXPECT_EQ(layer->FindPageBlock(9), nullptr);

    // A nested block removed through a block's editor leaves the index.
    CXPLPageBlock* middle = static_cast<CXPLPageBlock*>(layer->GetPageBlock(0)->GetObjectAt(0));
    ASSERT_EQ(BlockEditor(middle)->RemoveObject(0), 0);
    EXPECT_EQ(layer->FindPageBlock(3), nullptr);
    EXPECT_EQ(layer->FindPageBlock(2), middle);

    IXEKPageBlock* added = nullptr;
    // Position 99 is past the end, so the block is appended behind blocks 1 and 4, at index 2.
    ASSERT_EQ(LayerEditor(layer)->InsertPageBlock(99, &added), 0);
    EXPECT_EQ(layer->GetPageBlock(2), added);
    EXPECT_EQ(layer->FindPageBlock(static_cast<CXPLPageBlock*>(added)->ID), added);

    EXPECT_EQ(LayerEditor(layer)->MovePageBlock(0, 0), 5);
    // Blocks 1, 4 and the new one become 4, the new one and 1: the target again counts as the
    // index after the move.
    ASSERT_EQ(LayerEditor(layer)->MovePageBlock(0, 2), 0);
    EXPECT_EQ(layer->GetPageBlock(2)->ID, 1);
    EXPECT_EQ(LayerEditor(layer)->RemovePageBlock(3), 5);

    // Clearing destroys the blocks but leaves their references to the
    // caller, who files them anew.
    std::unique_ptr<CXPLGraphicRef> kept(NewRef(20));
    IXEKPageBlock* holder = nullptr;
    ASSERT_EQ(LayerEditor(layer)->AppendPageBlock(&holder), 0);
    IXEKPageBlock* inner = nullptr;
    ASSERT_EQ(BlockEditor(static_cast<CXPLPageBlock*>(holder))->AppendPageBlock(&inner), 0);
    // The reference sits two blocks deep, so clearing has to let go of references in nested blocks
    // as well as in the top ones.
    ASSERT_EQ(BlockEditor(static_cast<CXPLPageBlock*>(inner))->AppendUnit(kept.get()), 0);
    LayerEditor(layer)->ClearBlocks();
    EXPECT_EQ(layer->GetPageBlockCount(), 0u);
    EXPECT_EQ(layer->FindPageBlock(1), nullptr);
    // Reads the reference after its blocks are gone. Had clearing destroyed it, this would touch
    // freed memory, and the unique_ptr would delete it again.
    EXPECT_EQ(kept->ID, 20);
    CXPLLayer bare;
    // A layer without a block list answers with its own code, not with the 5 for an index that
    // does not fit.
    EXPECT_EQ(LayerEditor(&bare)->MovePageBlock(0, 1), 20800226);
}

TEST(Content, NewReferencesGoIntoLayersInTheOrderOfLayerTypes)
{
    // The types run downwards from bottom to top: 5, 4, 3, 2, 1, 0. A new layer goes above those
    // with a higher number and below those with a lower one; type 4 between 5 and 2 gives "542".
    // If the type is already there, no layer is added.
    const struct {
        const char* Name;
        std::vector<int32_t> Layers;
        int32_t Type;
        std::string After;
    } cases[] = {
        {"background below the body", {4}, 5, "54"},
        {"custom above the body", {5, 4}, 3, "543"},
        {"annotation at the top", {5, 4, 2}, 0, "5420"},
        {"form below the annotations", {4, 0}, 1, "410"},
        {"foreground below form and annotations", {4, 1, 0}, 2, "4210"},
        {"body above the backgrounds", {5, 2}, 4, "542"},
        {"an existing layer of the type", {4, 0}, 4, "40"},
        {"no layers at all", {}, 4, "4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        std::unique_ptr<CXPLContent> content(ContentOf(c.Layers));
        // A plain pointer, because the content takes the reference over when adding succeeds. The
        // refused reference at the end stays with the test and is held by a unique_ptr for that
        // reason.
        auto* ref = NewRef(9);
        ASSERT_EQ(ContentEditor(content.get())->AddGraphicRef(c.Type, ref), 0);
        EXPECT_EQ(Types(*content), c.After);
        CXPLLayer* holder = content->GetLayerByType(c.Type);
        ASSERT_NE(holder, nullptr);
        EXPECT_NE(holder->FindBlockHolding(ref), nullptr);
    }
    std::unique_ptr<CXPLContent> content(ContentOf({4}));
    std::unique_ptr<CXPLGraphicRef> stray(NewRef(9));
    // Type 6 is outside the range 0 to 5 used above, so no layer is made for it and the reference
    // is not taken.
    EXPECT_EQ(ContentEditor(content.get())->AddGraphicRef(6, stray.get()), 20310286);
}

TEST(Content, LayerListsAreMadeImportedAndEdited)
{
    // A content without layers: the new layer and, above it, the body
    // layer that was made first with its block.
    CXPLContent content;
    IXEKLayer* inserted = nullptr;
    ASSERT_EQ(ContentEditor(&content)->InsertLayer(0, &inserted), 0);
    ASSERT_EQ(content.GetLayerCount(), 2u);
    EXPECT_EQ(content.GetLayer(0), inserted);
    EXPECT_EQ(content.GetLayer(1)->GetPageBlockCount(), 1u);
    EXPECT_EQ(ContentEditor(&content)->MoveLayer(0, 0), 5);
    EXPECT_EQ(ContentEditor(&content)->RemoveLayer(2), 5);

    // Import in front: the moved layers in reverse order, and the source
    // keeps no list of layers it no longer owns.
    std::unique_ptr<CXPLContent> source(ContentOf({5, 2}));
    std::unique_ptr<CXPLContent> target(ContentOf({0}));
    // Each imported layer goes to the very front: type 5 before 0 gives "50", then type 2 before
    // both gives "250".
    ASSERT_EQ(ContentEditor(target.get())->ImportLayers(source.get(), nullptr, true), 0);
    EXPECT_EQ(Types(*target), "250");
    EXPECT_EQ(target->GetLayer(0)->Owner, target.get());
    EXPECT_EQ(source->GetLayerCount(), 0u);
    // Both contents are destroyed at the end of the test. The source must not delete layers that
    // now belong to the target.
    EXPECT_FALSE(source->OwnsLayers);

    // A layer whose block list was emptied still takes a reference.
    CXPLLayer* body = ContentOf({4})->GetLayer(0);
    // ContentOf handed out the content, but so far only the layer's owner pointer leads to it. It
    // is picked up here so that it gets freed.
    std::unique_ptr<CXPLContent> holder(static_cast<CXPLContent*>(body->Owner));
    body->PageBlocks = new std::vector<CXPLPageBlock*>();
    auto* ref = NewRef(3);
    ASSERT_EQ(LayerEditor(body)->AddGraphicRef(ref, nullptr), 0);
    ASSERT_EQ(body->GetPageBlockCount(), 1u);
    EXPECT_EQ(body->GetPageBlock(0)->GetObjectAt(0), ref);

    // A block that is not found takes nothing and says so.
    std::unique_ptr<CXPLGraphicRef> stray(NewRef(4));
    EXPECT_EQ(ContentEditor(holder.get())->AddGraphicRefToBlock(0, 999, stray.get(), nullptr), 5);
    // The block was made by AddGraphicRef, so its ID is read back and not assumed.
    const int64_t blockID = body->GetPageBlock(0)->ID;
    auto* second = NewRef(5);
    // The last argument names the entry to insert in front of, hence reference 5 before 3. With
    // null, as above, the reference is simply added.
    ASSERT_EQ(ContentEditor(holder.get())->AddGraphicRefToBlock(0, blockID, second, ref), 0);
    EXPECT_EQ(Outline(*body->GetPageBlock(0)), "5 3");
    auto* appended = NewRef(6);
    // There is no layer 7, and this is not an error: a new layer is added for the reference, which
    // brings the count to 2.
    ASSERT_EQ(ContentEditor(holder.get())->AddGraphicRefToBlock(7, 0, appended, nullptr), 0);
    EXPECT_EQ(holder->GetLayerCount(), 2u);
}

TEST(Layer, DrawingParameterOfTheLayerIsInheritedByItsReferences)
{
    FakeDocument doc;
    doc.PutResources(PathsRes({{100, "R 0 0 1 1"}},
                              "<DrawParams><DrawParam ID=\"12\"/><DrawParam ID=\"13\"/></DrawParams>"));
    // The layer names drawing parameter 12. Reference 2 names none and falls back to it, while the
    // 13 of reference 3 takes precedence.
    auto page = doc.Open(PageXml(Layer(Block(1, Ref(2, 100) + Ref(3, 100, "DrawParam=\"13\"")), "DrawParam=\"12\"")));
    ASSERT_EQ(page->Load(2), 0);
    auto* inherited = static_cast<CXPLGraphicRef*>(page->Content->GetLayer(0)->GetPageBlock(0)->GetObjectAt(0));
    auto* own = static_cast<CXPLGraphicRef*>(page->Content->GetLayer(0)->GetPageBlock(0)->GetObjectAt(1));
    ASSERT_NE(inherited->GetDrawParamUnit(), nullptr);
    EXPECT_EQ(inherited->GetDrawParamUnit()->ID, 12);
    ASSERT_NE(own->GetDrawParamUnit(), nullptr);
    EXPECT_EQ(own->GetDrawParamUnit()->ID, 13);
}

// A clip whose editor cannot be had, so that it cannot be copied.
class LockedClip : public CXPLClip {
public:
    // Copying a clip goes through its editor, so a null editor is enough to make the copy fail.
    CXPLEditorObject* GetEditor() override { return nullptr; }
};

// Makes a clip with a single area that names the given unit. It has no owner yet; the callers set
// one where the test needs it.
CXPLClip* ClipOver(int64_t unitID)
{
    auto* clip = new CXPLClip();
    __XPL_CLIPAREA area;
    area.PageObject = unitID;
    clip->Areas = new std::vector<__XPL_CLIPAREA>{area};
    return clip;
}

TEST(GraphicRefEditor, CopiesAndChanges)
{
    TestGraphicUnit unit(100);
    unit.Box = {0, 0, 10, 10};
    std::unique_ptr<CXPLGraphicRef> ref(NewRef(7, &unit));
    ref->AnchorName = new CUnicodeString(L"here");
    ref->Clips = new std::vector<CXPLClip*>{ClipOver(100), ClipOver(101)};
    for (CXPLClip* clip : *ref->Clips)
        clip->SetOwner(ref.get());
    auto* editor = static_cast<CXPLGraphicRefEditor*>(ref->GetEditor());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(ref->QueryInterface(137), static_cast<IXEKGraphicRefEditor*>(editor));

    std::unique_ptr<CXPLGraphicRef> copy(editor->Duplicate());
    ASSERT_NE(copy, nullptr);
    // The copy starts out detached, with no owner and ID 0. It shares the unit with the original,
    // but its anchor name and clips are its own, as the checks below show.
    EXPECT_EQ(copy->ID, 0);
    EXPECT_EQ(copy->Owner, nullptr);
    EXPECT_EQ(copy->GetUnit(), &unit);
    EXPECT_EQ(druxtest::Narrow(copy->GetAnchorName()), "here");
    ASSERT_EQ(copy->GetClipCount(), 2u);
    EXPECT_EQ(copy->GetClip(0)->Owner, copy.get());
    EXPECT_NE(copy->GetClip(0), ref->GetClip(0));

    // Attached to another document the copy takes a new ID there, and a
    // reference with an ID is remapped.
    CXPLDocContext target{CUnicodeString(L"")};
    target.SetVersion(kXPLVersion1_2, 16);
    // The counter stands at 50, so the two attachments below take 51 and 52 in the order in which
    // they are made.
    target.SetMaxUnitID(50);
    auto* copyEditor = static_cast<CXPLGraphicRefEditor*>(copy->GetEditor());
    ASSERT_NE(copyEditor, nullptr);
    copyEditor->AttachContext(target);
    EXPECT_EQ(copy->ID, 51);
    EXPECT_EQ(copy->Context, &target);
    editor->AttachContext(target);
    // The ID 7 from before is not carried over, even though it is below the target's counter: the
    // reference is numbered anew.
    EXPECT_EQ(ref->ID, 52);
    EXPECT_EQ(copy->GetClip(0)->Context, &target);

    // A clip that cannot be copied: no copy and nothing left behind.
    ref->Clips->push_back(new LockedClip());
    EXPECT_EQ(editor->Duplicate(), nullptr);

    editor->Offset(2.5, -1);
    // The box 0 0 10 10 moves by 2.5 to the right and by -1 in y. The move is stored in the CTM as
    // well, so the next drawing keeps it.
    ExpectBox(*ref->GetRefBoundary(), 2.5, -1, 12.5, 9);
    EXPECT_FLOAT_EQ(ref->CTM.e, 2.5f);
    editor->SetAnchorName(L"");
    // An empty name removes the anchor altogether: null comes back, not an empty string.
    EXPECT_EQ(ref->GetAnchorName(), nullptr);
    // Three clips are left, so index 3 is out of range. Index 2 on the next line is the one that
    // cannot be copied; removing it works.
    EXPECT_EQ(editor->RemoveClip(3), 5);
    EXPECT_EQ(editor->RemoveClip(2), 0);
    editor->RemoveAllClips();
    EXPECT_EQ(ref->GetClipCount(), 0u);
    ASSERT_NE(editor->AddClip(), nullptr);
    EXPECT_EQ(ref->GetClip(0)->Owner, ref.get());

    TestGraphicUnit image(200, kXPLUnitImage);
    image.Box = {0, 0, 4, 4};
    editor->SetBaseRef(&image);
    EXPECT_EQ(ref->BaseRef, 200);
    editor->SetBaseRef(nullptr);
    // Null is ignored and the earlier unit ID stays, so SetBaseRef cannot be used to unbind a
    // reference.
    EXPECT_EQ(ref->BaseRef, 200);
}

// ---- XML of layers, page blocks and page objects ------------------------------------

struct WriteFixture {
    // The units are declared before the content, so they are destroyed after it. References in the
    // content point at them without owning them.
    TestGraphicUnit Path{100, kXPLUnitPath};
    TestGraphicUnit Audio{101, kXPLUnitAudio};
    TestGraphicUnit Video{102, kXPLUnitVideo};
    TestGraphicUnit Control{103, kXPLUnitControl};
    TestGraphicUnit Table{104, kXPLUnitTable};
    TestGraphicUnit Annotated{105, kXPLUnitPath};
    std::unique_ptr<CXPLContent> Content{ContentOf({kXPLLayerBody})};
    // Has to be declared after Content, because members are initialised in the order of their
    // declaration and this one reads the content.
    CXPLLayer* Layer = Content->GetLayer(0);

    WriteFixture()
    {
        Annotated.Annotation = new CXPLAnnotation();
        auto* clipped = NewRef(10, &Path);
        clipped->AnchorName = new CUnicodeString(L"a");
        // Not exactly the identity, but within the 1e-4 that the writer tolerates, so no CTM may
        // appear for this reference.
        clipped->CTM = {1, 0, 0, 1, 0.00005f, 0};
        clipped->Clips = new std::vector<CXPLClip*>{ClipOver(100), ClipOver(101), ClipOver(102)};
        auto* scaled = NewRef(11, &Audio);
        scaled->CTM = {2, 0, 0, 2, 5, 5};
        auto* nested = NewBlock(2, {NewRef(13, &Control), NewRef(14, &Table), NewRef(15, &Annotated)});
        // Stored as two corners but written as position and size: 1 1 2 2 becomes Boundary="1 1 1
        // 1".
        nested->Boundary = {1, 1, 2, 2};
        // One path, one sound, one film, a nested block with three more kinds, and last the
        // unbound reference 16. Each version and subset can then be checked for what it drops.
        auto* block = NewBlock(1, {clipped, scaled, NewRef(12, &Video), nested, NewRef(16)});
        block->Flag = kXPLBlockNotReflow;
        block->Layout = XEK_PAGEBLOCKLAYOUT_TYPE(0);
        block->AnchorName = new CUnicodeString(L"blk");
        block->SetOwner(Layer);
        Layer->PageBlocks = new std::vector<CXPLPageBlock*>{block};
        Layer->Layout = XEK_PAGEBLOCKLAYOUT_TYPE(3);
        for (CXPLClip* clip : *clipped->Clips)
            clip->SetOwner(clipped);
        // The references know their boxes as the drawing leaves them.
        Content->Draw(nullptr, __DK_MATRIX{1, 0, 0, 1, 0, 0}, nullptr, nullptr);
    }

    druxtest::WrittenXML Write(int32_t version, uint32_t subset)
    {
        return druxtest::WriteXMLText(L"/", [&](IEosXMLSAXWriter* writer) {
            return ContentEditor(Content.get())->WriteLayers(writer, subset, version, nullptr);
        });
    }
};

TEST(PageModelXML, LayersBlocksAndPageObjectsByVersionAndSubset)
{
    // Subset 1 leaves out layouts, flags, anchor names, audio, video and
    // tables; form controls need subset 16 above 1.0. Version 1.0 writes no
    // IDs and every Boundary, 1.1 no reference Boundary, 1.2 the Boundary of
    // an annotated unit. An identity CTM (within 1e-4) is not written, nor
    // is an unbound reference.
    const std::string clips = R"(<Clips><Area PageObject="100"/></Clips><Clips><Area PageObject="101"/></Clips>)"
                              R"(<Clips><Area PageObject="102"/></Clips>)";
    // Boundary is position and size. The doubled reference 11 carries the unit box "1 2 2 2" to 2
    // * 1 + 5 = 7 and 2 * 2 + 5 = 9 with a size of 4. Page blocks keep their ID in 1.0, though
    // references lose theirs. Version 1.0 also drops the control, the table and the block's anchor
    // name in subset 16, but not the reference's anchor name.
    const struct {
        int32_t Version;
        uint32_t Subset;
        std::string Xml;
    } cases[] = {
        {kXPLVersion1_0, 1,
         R"(<Layer><PageBlock ID="1" Boundary="0 0 0 0"><PageObject BaseRef="100" Boundary="1 2 2 2">)" + clips +
             R"(</PageObject><PageBlock ID="2" Boundary="1 1 1 1"><PageObject BaseRef="105" Boundary="1 2 2 2"/>)"
             R"(</PageBlock></PageBlock></Layer>)"},
        {kXPLVersion1_0, 16,
         R"(<Layer Layout="WrapLayout"><PageBlock ID="1" Boundary="0 0 0 0" Flag="NotReflow" Layout="CanvasLayout">)"
         R"(<PageObject BaseRef="100" Boundary="1 2 2 2" AnchorName="a">)" +
             clips +
             R"(</PageObject><PageObject BaseRef="101" CTM="[2 0 0 2 5 5]" Boundary="7 9 4 4"/>)"
             R"(<PageObject BaseRef="102" Boundary="1 2 2 2"/><PageBlock ID="2" Boundary="1 1 1 1">)"
             R"(<PageObject BaseRef="105" Boundary="1 2 2 2"/></PageBlock></PageBlock></Layer>)"},
        {kXPLVersion1_1, 1,
         R"(<Layer><PageBlock ID="1"><PageObject ID="10" BaseRef="100">)" + clips +
             R"(</PageObject><PageBlock ID="2" Boundary="1 1 1 1"><PageObject ID="15" BaseRef="105"/></PageBlock>)"
             R"(</PageBlock></Layer>)"},
        {kXPLVersion1_1, 16,
         R"(<Layer Layout="WrapLayout"><PageBlock ID="1" Flag="NotReflow" Layout="CanvasLayout" AnchorName="blk">)"
         R"(<PageObject ID="10" BaseRef="100" AnchorName="a">)" +
             clips +
             R"(</PageObject><PageObject ID="11" BaseRef="101" CTM="[2 0 0 2 5 5]"/><PageObject ID="12" BaseRef="102"/>)"
             R"(<PageBlock ID="2" Boundary="1 1 1 1"><PageObject ID="13" BaseRef="103"/>)"
             R"(<PageObject ID="14" BaseRef="104"/><PageObject ID="15" BaseRef="105"/></PageBlock></PageBlock></Layer>)"},
        {kXPLVersion1_2, 1,
         R"(<Layer><PageBlock ID="1"><PageObject ID="10" BaseRef="100">)" + clips +
             R"(</PageObject><PageBlock ID="2" Boundary="1 1 1 1"><PageObject ID="15" BaseRef="105" )"
             R"(Boundary="1 2 2 2"/></PageBlock></PageBlock></Layer>)"},
        {kXPLVersion1_2, 16,
         R"(<Layer Layout="WrapLayout"><PageBlock ID="1" Flag="NotReflow" Layout="CanvasLayout" AnchorName="blk">)"
         R"(<PageObject ID="10" BaseRef="100" AnchorName="a">)" +
             clips +
             R"(</PageObject><PageObject ID="11" BaseRef="101" CTM="[2 0 0 2 5 5]"/><PageObject ID="12" BaseRef="102"/>)"
             R"(<PageBlock ID="2" Boundary="1 1 1 1"><PageObject ID="13" BaseRef="103"/>)"
             R"(<PageObject ID="14" BaseRef="104"/><PageObject ID="15" BaseRef="105" Boundary="1 2 2 2"/>)"
             R"(</PageBlock></PageBlock></Layer>)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.Version << " subset " << std::dec << c.Subset);
        // Built anew for each row, so no row can depend on what writing another one left in the
        // model.
        WriteFixture fixture;
        druxtest::WrittenXML written = fixture.Write(c.Version, c.Subset);
        EXPECT_EQ(written.Code, 0);
        EXPECT_EQ(written.Text, c.Xml);

        // Read back, the tree keeps what was written.
        FakeDocument doc(c.Version);
        int rc = -1;
        auto page = doc.Open("<Page><Content>" + written.Text + "</Content></Page>", 1, L"/Doc_1/P.xml", &rc);
        ASSERT_EQ(rc, 0);
        // An empty log shows that the reader met nothing it objects to in the written XML, even in
        // the reduced forms.
        EXPECT_TRUE(doc.Context->ParseLog.GetCount() == 0) << doc.Context->ParseLog.GetCount();
        ASSERT_EQ(page->Content->GetLayerCount(), 1u);
        CXPLLayer* layer = page->Content->GetLayer(0);
        // Subset 1 writes no Layout, and the reader then falls back to 2; WrapLayout reads back as
        // the 3 set in the fixture. The flag of the block below behaves the same way.
        EXPECT_EQ(layer->Layout, c.Subset == 1 ? 2 : 3);
        CXPLPageBlock* block = layer->GetPageBlock(0);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(block->Flag, c.Subset == 1 ? kXPLBlockReflow : kXPLBlockNotReflow);
        auto* clipped = static_cast<CXPLGraphicRef*>(block->GetObjectAt(0));
        EXPECT_EQ(clipped->BaseRef, 100);
        EXPECT_EQ(clipped->GetClipCount(), 3u);
        // Version 1.0 writes no IDs for references, so an outline by ID can be compared for the
        // later versions only.
        if (c.Version > kXPLVersion1_0) {
            // Reference 16 is missing from both outlines because it was unbound and never written.
            // Subset 1 also loses 11 and 12, and 13 and 14 in the nested block.
            const std::string expected = c.Subset == 1 ? "10 [2 15]" : "10 11 12 [2 13 14 15]";
            EXPECT_EQ(Outline(*block), expected);
        }
    }
}

TEST(PageModelXML, LayerTypesAndWriteFailures)
{
    // Known names are read without regard to case and written in their own spelling. Any other
    // name, even an empty one, makes a custom layer that keeps its text. Body is the default and
    // is left out, and subset 1 writes no Type at all.
    const struct {
        const char* Read;
        int32_t Type;
        uint32_t Subset;
        std::string Written;
    } cases[] = {
        {"background", kXPLLayerBackground, 16, R"(<Layer Type="Background"/>)"},
        {"Notes", kXPLLayerCustom, 16, R"(<Layer Type="Notes"/>)"},
        {"", kXPLLayerCustom, 16, "<Layer/>"},
        {"Form", kXPLLayerForm, 16, R"(<Layer Type="Form"/>)"},
        {"FORM", kXPLLayerForm, 1, "<Layer/>"},
        {"Body", kXPLLayerBody, 16, "<Layer/>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Read);
        FakeDocument doc;
        auto page = doc.Open("<Page><Content><Layer Type=\"" + std::string(c.Read) + "\"/></Content></Page>");
        ASSERT_EQ(page->Content->GetLayerCount(), 1u);
        EXPECT_EQ(page->Content->GetLayer(0)->GetType(), c.Type);
        druxtest::WrittenXML written = druxtest::WriteXMLText(L"/", [&](IEosXMLSAXWriter* writer) {
            return ContentEditor(page->Content)->WriteLayers(writer, c.Subset, kXPLVersion1_2, nullptr);
        });
        EXPECT_EQ(written.Code, 0);
        EXPECT_EQ(written.Text, c.Written);
    }

    // A reference that places no unit fails when written alone.
    std::unique_ptr<CXPLGraphicRef> unbound(NewRef(3));
    druxtest::WrittenXML written = druxtest::WriteXMLText(L"/", [&](IEosXMLSAXWriter* writer) {
        return static_cast<CXPLGraphicRefEditor*>(unbound->GetEditor())->Write(writer, 16, kXPLVersion1_2, nullptr);
    });
    // Inside a layer an unbound reference is passed over and writing still returns 0, as reference
    // 16 shows above. Writing it directly is an error, so that the caller learns that nothing was
    // written.
    EXPECT_EQ(written.Code, 20680314);
}

}  // namespace
