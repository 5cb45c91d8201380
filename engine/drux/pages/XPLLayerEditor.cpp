/*
 * Changes and writes a layer through its page blocks, passing work inside a block on to that
 * block's own editor. Structural edits change the layer's list and then report the change, while
 * notices from below drop the layer's ID index on their way up. References are placed beside a
 * given neighbour or at the end of the last block, which is made first when the layer has none.
 * Writing puts out the layer's attributes, then one element per block, and so needs the layer's
 * element already open.
 */
#include "drux/pages/XPLLayerEditor.h"

#include "drux/core/XPLDocContext.h"
#include "drux/core/XPLIDRemapTable.h"
#include "drux/core/XPLXMLWriting.h"
#include "drux/pages/XPLLayer.h"
#include "drux/pages/XPLPageBlock.h"
#include "drux/pages/XPLPageBlockEditor.h"
#include "drux/schema/ParserBindings.h"
#include "foundation/EosStream.h"

#include <algorithm>

namespace {

CXPLPageBlockEditor* EditorOf(CXPLPageBlock* block)
{
    return static_cast<CXPLPageBlockEditor*>(block->GetEditor());
}

// The "Type" word of the layer types that write one (the form layer only
// in the full subset, a custom layer only with a name); null for none.
const wchar_t* TypeWord(const CXPLLayer& layer, uint32_t subset, int* failure)
{
    // The failure code is set even where no word results; Write uses it only when it has a word to
    // write. The body layer falls to the default and so is written without a Type attribute.
    switch (layer.Type.Type) {
    case kXPLLayerAnnotation:
        *failure = kXPLLayerWriteAnnotation;
        return L"Annotation";
    case kXPLLayerForm:
        *failure = kXPLLayerWriteForm;
        return subset == 16 ? L"Form" : nullptr;
    case kXPLLayerForeground:
        *failure = kXPLLayerWriteForeground;
        return L"Foreground";
    case kXPLLayerCustom:
        *failure = kXPLLayerWriteCustom;
        return layer.Type.CustomName != nullptr && !layer.Type.CustomName->IsEmpty()
                   ? layer.Type.CustomName->GetBuffer()
                   : nullptr;
    case kXPLLayerBackground:
        *failure = kXPLLayerWriteBackground;
        return L"Background";
    default:
        return nullptr;
    }
}

}  // namespace

CXPLLayerEditor::CXPLLayerEditor(CXPLLayer* layer) : CXPLEditorObject(layer) {}

CXPLLayer* CXPLLayerEditor::GetLayer() const
{
    return static_cast<CXPLLayer*>(Object);
}

void* CXPLLayerEditor::QueryInterface(int32_t identifier)
{
    if (identifier == kXEKIIDLayerEditor)
        return static_cast<IXEKLayerEditor*>(this);
    return GetLayer()->QueryInterface(identifier);
}

void CXPLLayerEditor::AttachContext(CXPLDocContext& context)
{
    CXPLLayer* layer = GetLayer();
    // A layer copied into another document must name the drawing parameter by its ID there. Zero
    // means no parameter and is not looked up.
    if (layer->DrawParam > 0 && context.UnitIDs != nullptr)
        layer->DrawParam = context.UnitIDs->Lookup(layer->DrawParam);
    if (layer->PageBlocks != nullptr) {
        for (CXPLPageBlock* block : *layer->PageBlocks) {
            if (CXPLPageBlockEditor* editor = EditorOf(block))
                editor->AttachContext(context);
        }
    }
    CXPLEditorObject::AttachContext(context);
}

int CXPLLayerEditor::ChildChanged(int detail)
{
    // The index is dropped before the notice goes up, so that no owner reacting to it can search a
    // stale index.
    GetLayer()->DropBlockIndex();
    return CXPLEditorObject::ChildChanged(detail);
}

int CXPLLayerEditor::ChildReplaced(CXPLObject* child, int detail)
{
    GetLayer()->DropBlockIndex();
    return CXPLEditorObject::ChildReplaced(child, detail);
}

void CXPLLayerEditor::SetType(int32_t type)
{
    CXPLLayer* layer = GetLayer();
    // The custom name goes with any call, even one that sets the custom type. A layer just made
    // custom therefore has no name, and TypeWord gives no word for it.
    delete layer->Type.CustomName;
    layer->Type.CustomName = nullptr;
    layer->Type.Type = type;
    NotifyChanged();
}

CXPLPageBlock* CXPLLayerEditor::NewBlock()
{
    CXPLLayer* layer = GetLayer();
    auto* block = new CXPLPageBlock();
    // Without a document there is no counter, and the block gets ID 0. The block has its owner but
    // is in no list yet: the caller must insert it or delete it.
    block->ID = layer->Context != nullptr ? layer->Context->NextUnitID() : 0;
    block->SetOwner(layer);
    return block;
}

int CXPLLayerEditor::InsertPageBlock(uint32_t index, IXEKPageBlock** out)
{
    CXPLLayer* layer = GetLayer();
    if (layer->PageBlocks == nullptr)
        layer->PageBlocks = new std::vector<CXPLPageBlock*>();
    CXPLPageBlock* block = NewBlock();
    if (out != nullptr)
        *out = block;
    // An index past the end is no error but appends: index 9 in a list of 3 blocks becomes 3.
    const size_t at = std::min<size_t>(index, layer->PageBlocks->size());
    layer->PageBlocks->insert(layer->PageBlocks->begin() + static_cast<std::ptrdiff_t>(at), block);
    NotifyChanged();
    return 0;
}

int CXPLLayerEditor::AppendPageBlock(IXEKPageBlock** block)
{
    return InsertPageBlock(GetLayer()->GetPageBlockCount(), block);
}

int CXPLLayerEditor::RemovePageBlock(uint32_t index)
{
    CXPLLayer* layer = GetLayer();
    // A null list counts as 0 blocks, so this test also refuses every index when there is no list.
    if (index >= layer->GetPageBlockCount())
        return kXPLBadArgument;
    CXPLPageBlock* block = (*layer->PageBlocks)[index];
    layer->PageBlocks->erase(layer->PageBlocks->begin() + index);
    // The index may still point to this block, so it goes before the block is destroyed.
    layer->DropBlockIndex();
    delete block;
    NotifyChanged();
    return 0;
}

int CXPLLayerEditor::MovePageBlock(uint32_t from, uint32_t to)
{
    CXPLLayer* layer = GetLayer();
    if (layer->PageBlocks == nullptr)
        return kXPLLayerMoveNoList;
    const uint32_t count = layer->GetPageBlockCount();
    if (from >= count || to >= count || from == to)
        return kXPLBadArgument;
    CXPLPageBlock* block = (*layer->PageBlocks)[from];
    // The target is the block's final index, counted after it has been taken out. Moving 0 to 2 in
    // A, B, C, D leaves B, C, D and then gives B, C, A, D. The highest target, 3, equals the
    // shortened size and so appends.
    layer->PageBlocks->erase(layer->PageBlocks->begin() + from);
    layer->PageBlocks->insert(layer->PageBlocks->begin() + to, block);
    NotifyChanged();
    return 0;
}

int CXPLLayerEditor::Transform(const __DK_MATRIX& matrix)
{
    CXPLLayer* layer = GetLayer();
    if (layer->PageBlocks != nullptr) {
        for (CXPLPageBlock* block : *layer->PageBlocks) {
            CXPLPageBlockEditor* editor = EditorOf(block);
            // A block without an editor is passed over here, whereas RemoveGraphicRef and Write
            // stop with a code.
            if (editor == nullptr)
                continue;
            const int rc = editor->Transform(matrix);
            if (rc != 0)
                return EosSiteCode(rc, kXPLLayerTransform);
        }
    }
    NotifyChanged();
    return 0;
}

int CXPLLayerEditor::EnsureDefaultBlock()
{
    CXPLLayer* layer = GetLayer();
    if (layer->PageBlocks != nullptr && !layer->PageBlocks->empty())
        return 0;
    // The block stays out of the list until its editor and object list exist, so both failure
    // paths can simply delete it and leave the layer as it was.
    CXPLPageBlock* block = NewBlock();
    CXPLPageBlockEditor* editor = EditorOf(block);
    if (editor == nullptr) {
        delete block;
        return kXPLLayerDefaultBlockNoEditor;
    }
    const int rc = editor->EnsureObjectList();
    if (rc != 0) {
        delete block;
        return EosSiteCode(rc, kXPLLayerDefaultBlockList);
    }
    if (layer->PageBlocks == nullptr)
        layer->PageBlocks = new std::vector<CXPLPageBlock*>();
    layer->PageBlocks->push_back(block);
    // This method sends no change notice, so it has to drop the index itself.
    layer->DropBlockIndex();
    return 0;
}

int CXPLLayerEditor::AddGraphicRef(CXPLBaseUnit* reference, CXPLBaseUnit* before)
{
    CXPLLayer* layer = GetLayer();
    if (before != nullptr) {
        // A neighbour that no block of this layer holds is not an error: the reference is then
        // appended as if no neighbour had been given.
        if (CXPLPageBlock* holder = layer->FindBlockHolding(before)) {
            CXPLPageBlockEditor* editor = EditorOf(holder);
            return editor != nullptr ? editor->InsertBefore(reference, before) : kXPLPageNoEditor;
        }
    }
    const int rc = EnsureDefaultBlock();
    if (rc != 0)
        return EosSiteCode(rc, kXPLLayerAddDefaultBlock);
    // The list is neither null nor empty here, because EnsureDefaultBlock has succeeded.
    CXPLPageBlockEditor* editor = EditorOf(layer->PageBlocks->back());
    if (editor == nullptr)
        return kXPLLayerAddNoEditor;
    return editor->AppendUnit(reference);
}

int CXPLLayerEditor::RemoveGraphicRef(int64_t id, bool release)
{
    CXPLLayer* layer = GetLayer();
    if (layer->PageBlocks == nullptr)
        return 0;
    for (CXPLPageBlock* block : *layer->PageBlocks) {
        CXPLPageBlockEditor* editor = EditorOf(block);
        if (editor == nullptr)
            return kXPLPageNoEditor;
        // The loop does not stop at a match, so each top block is asked, and the answer is not
        // used.
        editor->RemoveGraphicRefByID(id, release);
    }
    return 0;
}

void CXPLLayerEditor::ClearBlocks()
{
    CXPLLayer* layer = GetLayer();
    layer->DropBlockIndex();
    if (layer->PageBlocks != nullptr) {
        for (CXPLPageBlock* block : *layer->PageBlocks) {
            // The nested blocks are dealt with through the editor before the block that holds them
            // is destroyed.
            if (CXPLPageBlockEditor* editor = EditorOf(block))
                editor->DeleteNestedBlocks();
            delete block;
        }
    }
    delete layer->PageBlocks;
    layer->PageBlocks = nullptr;
    NotifyChanged();
}

int CXPLLayerEditor::Write(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version, const __DK_MATRIX* matrix)
{
    if (writer == nullptr)
        return kXPLBadArgument;
    CXPLLayer* layer = GetLayer();
    int failure = 0;
    if (const wchar_t* word = TypeWord(*layer, subset, &failure)) {
        const int rc = XPLWriteAttribute(writer, L"Type", CUnicodeString(word));
        if (rc != 0)
            return EosSiteCode(rc, failure);
    }
    int rc = 0;
    if (layer->DrawParam != 0) {
        rc = XPLWriteLongAttribute(writer, L"DrawParam", layer->DrawParam);
        if (rc != 0)
            return EosSiteCode(rc, kXPLLayerWriteDrawParam);
    }
    // Subset 1 is written without a layout. XPLWriteLayout is given a code for each layout word,
    // so its result is returned as it is.
    if (subset != 1) {
        rc = XPLWriteLayout(writer, layer->Layout, kXPLLayerWriteWrap, kXPLLayerWriteHorizon, kXPLLayerWriteCanvas);
        if (rc != 0)
            return rc;
    }
    if (layer->PageBlocks == nullptr)
        return 0;
    // Attributes belong to the start tag, so they must all be written before the first child
    // element starts.
    for (CXPLPageBlock* block : *layer->PageBlocks) {
        CXPLPageBlockEditor* editor = EditorOf(block);
        if (editor == nullptr)
            return kXPLPageNoEditor;
        rc = writer->StartElement(L"PageBlock", nullptr);
        if (rc != 0)
            return EosSiteCode(rc, kXPLLayerWriteBlockStart);
        rc = editor->Write(writer, subset, version, matrix);
        if (rc != 0)
            return EosSiteCode(rc, kXPLLayerWriteBlock);
        rc = writer->EndElement(L"PageBlock", nullptr);
        if (rc != 0)
            return EosSiteCode(rc, kXPLLayerWriteBlockEnd);
    }
    return 0;
}
