/*
 * Edits the ordered layer list of a content, in which index 0 is the bottom layer. Adding a
 * reference first makes sure that a list exists and then looks for a fitting layer; when there is
 * none, a bare layer is inserted and afterwards given its default block and the reference. Work
 * inside a layer is left to that layer's own editor, whose failure codes go up through EosSiteCode
 * with the code of the call site. The list in the content is the shared state, so the adding calls
 * run EnsureLayers before they touch it.
 */
#include "drux/pages/XPLContentEditor.h"

#include "drux/core/XPLOwnedList.h"
#include "drux/pages/XPLContent.h"
#include "drux/pages/XPLLayer.h"
#include "drux/pages/XPLLayerEditor.h"
#include "drux/pages/XPLPage.h"
#include "drux/pages/XPLPageBlockEditor.h"
#include "package/xml/XMLWriter.h"
#include "drux/schema/ParserBindings.h"
#include "foundation/EosStream.h"

#include <algorithm>

namespace {

// A null layer and a layer without an editor both give null, so callers need a single test.
CXPLLayerEditor* EditorOf(CXPLLayer* layer)
{
    return layer != nullptr ? static_cast<CXPLLayerEditor*>(layer->GetEditor()) : nullptr;
}

// Runs `change` on the editor of every layer of the content, stopping at the
// first failure: `noEditor` when a layer has no editor, else the change's
// code under `site`.
template <typename Change>
int ChangeEveryLayer(CXPLContent* content, int noEditor, int site, Change change)
{
    // No list means no layers to change, which counts as success.
    if (content->Layers == nullptr)
        return 0;
    for (CXPLLayer* layer : *content->Layers) {
        CXPLLayerEditor* editor = EditorOf(layer);
        if (editor == nullptr)
            return noEditor;
        const int rc = change(*editor);
        // The loop ends here without undoing anything: with three layers and a failure in the
        // second, the first keeps its change and the third is never visited.
        if (rc != 0)
            return EosSiteCode(rc, site);
    }
    return 0;
}

}  // namespace

CXPLContentEditor::CXPLContentEditor(CXPLContent* content) : CXPLEditorObject(content) {}

CXPLContent* CXPLContentEditor::GetContent() const
{
    // The constructor accepts nothing but a CXPLContent, which is what makes this unchecked
    // downcast valid.
    return static_cast<CXPLContent*>(Object);
}

void* CXPLContentEditor::QueryInterface(int32_t identifier)
{
    if (identifier == kXEKIIDContentEditor)
        return static_cast<IXEKContentEditor*>(this);
    return GetContent()->QueryInterface(identifier);
}

void CXPLContentEditor::AttachContext(CXPLDocContext& context)
{
    CXPLContent* content = GetContent();
    if (content->Layers != nullptr) {
        for (CXPLLayer* layer : *content->Layers) {
            // A layer without an editor is skipped here, whereas ChangeEveryLayer and WriteLayers
            // treat it as a failure.
            if (CXPLLayerEditor* editor = EditorOf(layer))
                editor->AttachContext(context);
        }
    }
    CXPLEditorObject::AttachContext(context);
}

// Does nothing for a content that has no owning page. Both child notifications call this before
// they pass the event up, so that code reacting further up does not meet a map built from the
// state before the change.
void CXPLContentEditor::DropPageMaps()
{
    if (CXPLPage* page = GetContent()->GetOwningPage())
        page->DropRefMap();
}

int CXPLContentEditor::ChildChanged(int detail)
{
    DropPageMaps();
    return CXPLEditorObject::ChildChanged(detail);
}

int CXPLContentEditor::ChildReplaced(CXPLObject* child, int detail)
{
    DropPageMaps();
    return CXPLEditorObject::ChildReplaced(child, detail);
}

int CXPLContentEditor::EnsureLayers()
{
    CXPLContent* content = GetContent();
    if (content->Layers != nullptr)
        return 0;
    content->Layers = new std::vector<CXPLLayer*>();
    auto* layer = new CXPLLayer();
    layer->SetOwner(content);
    CXPLLayerEditor* editor = EditorOf(layer);
    if (editor == nullptr) {
        delete layer;
        return kXPLContentEnsureNoEditor;
    }
    editor->SetType(kXPLLayerBody);
    const int rc = editor->EnsureDefaultBlock();
    if (rc != 0) {
        delete layer;
        return EosSiteCode(rc, kXPLContentEnsureBlock);
    }
    // The layer joins the list only once it has its type and default block. Until then this method
    // alone holds it, which is why the failure paths above delete it themselves.
    content->Layers->push_back(layer);
    NotifyChanged();
    return 0;
}

// Inserts a bare layer: neither a type nor a block is set here, and AddGraphicRef and
// AddGraphicRefToBlock complete it through FillNewLayer. The pointer put into `out` is borrowed,
// as the layer belongs to the content's list and RemoveLayer deletes it.
int CXPLContentEditor::InsertLayer(uint32_t index, IXEKLayer** out)
{
    int rc = EnsureLayers();
    if (rc != 0)
        return EosSiteCode(rc, kXPLContentInsertEnsure);
    CXPLContent* content = GetContent();
    auto* layer = new CXPLLayer();
    layer->SetOwner(content);
    if (out != nullptr)
        *out = layer;
    // An index past the end appends: with 3 layers, index 9 becomes 3.
    const size_t at = std::min<size_t>(index, content->Layers->size());
    content->Layers->insert(content->Layers->begin() + static_cast<std::ptrdiff_t>(at), layer);
    NotifyChanged();
    return 0;
}

int CXPLContentEditor::AppendLayer(IXEKLayer** layer)
{
    return InsertLayer(GetContent()->GetLayerCount(), layer);
}

int CXPLContentEditor::RemoveLayer(uint32_t index)
{
    CXPLContent* content = GetContent();
    if (index >= content->GetLayerCount())
        return kXPLBadArgument;
    CXPLLayer* layer = (*content->Layers)[index];
    // The entry leaves the list before the layer is deleted, so the list never holds a dangling
    // pointer.
    content->Layers->erase(content->Layers->begin() + index);
    delete layer;
    NotifyChanged();
    return 0;
}

// `to` is the layer's index after the move, not a gap in the old list. Moving 0 to 2 in A, B, C
// first leaves B, C and then inserts at 2, giving B, C, A. Since `to` is below the old count, it
// is at most the size of the shortened list and the insertion stays in range.
int CXPLContentEditor::MoveLayer(uint32_t from, uint32_t to)
{
    CXPLContent* content = GetContent();
    if (content->Layers == nullptr)
        return kXPLContentMoveNoList;
    const uint32_t count = content->GetLayerCount();
    if (from >= count || to >= count || from == to)
        return kXPLBadArgument;
    CXPLLayer* layer = (*content->Layers)[from];
    content->Layers->erase(content->Layers->begin() + from);
    content->Layers->insert(content->Layers->begin() + to, layer);
    NotifyChanged();
    return 0;
}

// Needs an existing list, which AddGraphicRef guarantees through EnsureLayers. Besides the index
// it picks the code to report if the insertion fails. With background, body, form, annotation in
// the list, a foreground layer goes to 2 (below form and annotation) and a custom layer also to 2
// (above background and body). With background and form only, a body layer goes to 1.
bool CXPLContentEditor::InsertionIndex(int32_t type, uint32_t* index, int* failure) const
{
    const std::vector<CXPLLayer*>& layers = *GetContent()->Layers;
    const auto count = static_cast<uint32_t>(layers.size());
    // Below the run of top layers whose types the predicate accepts.
    auto belowTop = [&](auto accepted) {
        uint32_t i = count;
        while (i > 0 && accepted(layers[i - 1]->Type.Type))
            --i;
        return i;
    };
    // Before the first layer, from the bottom, that the predicate refuses.
    auto firstRefused = [&](auto accepted) {
        for (uint32_t i = 0; i < count; ++i) {
            if (!accepted(layers[i]->Type.Type))
                return i;
        }
        return count;
    };
    switch (type) {
    case kXPLLayerAnnotation:
        *index = count;
        *failure = kXPLContentAddAnnotation;
        return true;
    case kXPLLayerForm:
        *index = belowTop([](int32_t t) { return t == kXPLLayerAnnotation; });
        *failure = kXPLContentAddForm;
        return true;
    case kXPLLayerForeground:
        *index = belowTop([](int32_t t) { return t == kXPLLayerAnnotation || t == kXPLLayerForm; });
        *failure = kXPLContentAddForeground;
        return true;
    case kXPLLayerCustom:
        *index = firstRefused([](int32_t t) { return t == kXPLLayerBackground || t == kXPLLayerBody; });
        *failure = kXPLContentAddCustom;
        return true;
    case kXPLLayerBody:
        *index = firstRefused([](int32_t t) { return t == kXPLLayerBackground; });
        *failure = kXPLContentAddBody;
        return true;
    case kXPLLayerBackground:
        *index = 0;
        *failure = kXPLContentAddBackground;
        return true;
    default:
        return false;
    }
}

// `setType` does two jobs: it decides whether the type is set at all, and it selects which
// caller's failure codes are returned. The default block is ensured before the reference is added,
// so that the reference has a block to go into.
int CXPLContentEditor::FillNewLayer(CXPLLayer* layer, int32_t type, CXPLBaseUnit* reference, CXPLBaseUnit* before,
                                    bool setType)
{
    CXPLLayerEditor* editor = EditorOf(layer);
    if (editor == nullptr)
        return setType ? kXPLContentAddBadType : kXPLContentToBlockNoLayer;
    if (setType)
        editor->SetType(type);
    int rc = editor->EnsureDefaultBlock();
    if (rc != 0)
        return EosSiteCode(rc, setType ? kXPLContentAddBlock : kXPLContentToBlockBlock);
    rc = editor->AddGraphicRef(reference, before);
    if (rc != 0)
        return EosSiteCode(rc, setType ? kXPLContentAddToNewLayer : kXPLContentToBlockAdd);
    NotifyChanged();
    return 0;
}

// Only the first layer of the type is used, even if later ones share it. For a content without a
// list, EnsureLayers makes a body layer: a body reference lands in it, while an annotation
// reference finds no match and gets a new layer at index 1. A type unknown to InsertionIndex is
// refused only when no existing layer carries it.
int CXPLContentEditor::AddGraphicRef(int32_t layerType, CXPLBaseUnit* reference, CXPLBaseUnit* before)
{
    int rc = EnsureLayers();
    if (rc != 0)
        return EosSiteCode(rc, kXPLContentAddEnsure);
    CXPLContent* content = GetContent();
    for (CXPLLayer* layer : *content->Layers) {
        if (layer->Type.Type != layerType)
            continue;
        CXPLLayerEditor* editor = EditorOf(layer);
        if (editor == nullptr)
            return kXPLContentAddNoEditor;
        rc = editor->AddGraphicRef(reference, before);
        if (rc != 0)
            return EosSiteCode(rc, kXPLContentAdd);
        NotifyChanged();
        return 0;
    }
    uint32_t index = 0;
    int failure = 0;
    if (!InsertionIndex(layerType, &index, &failure))
        return kXPLContentAddBadType;
    IXEKLayer* made = nullptr;
    rc = InsertLayer(index, &made);
    if (rc != 0)
        return EosSiteCode(rc, failure);
    return FillNewLayer(static_cast<CXPLLayer*>(made), layerType, reference, before, true);
}

int CXPLContentEditor::AddGraphicRefToBlock(uint32_t layerIndex, int64_t blockID, CXPLBaseUnit* reference,
                                            CXPLBaseUnit* before)
{
    int rc = EnsureLayers();
    if (rc != 0)
        return EosSiteCode(rc, kXPLContentToBlockEnsure);
    CXPLContent* content = GetContent();
    if (layerIndex < content->GetLayerCount()) {
        CXPLPageBlock* block = (*content->Layers)[layerIndex]->FindPageBlock(blockID);
        // A reference that lands nowhere is reported, so that its caller
        // keeps (and frees) it.
        if (block == nullptr)
            return kXPLBadArgument;
        auto* editor = static_cast<CXPLPageBlockEditor*>(block->GetEditor());
        if (editor == nullptr)
            return kXPLPageNoEditor;
        rc = editor->InsertBefore(reference, before);
        if (rc != 0)
            return rc;
        NotifyChanged();
        return 0;
    }
    // Reached when the index is at or past the count. The new layer goes to the end whatever the
    // index was, so with 2 layers index 7 yields layer 2, and the block ID plays no part.
    IXEKLayer* made = nullptr;
    rc = AppendLayer(&made);
    if (rc != 0)
        return EosSiteCode(rc, kXPLContentToBlockAppend);
    if (made == nullptr)
        return kXPLContentToBlockNoLayer;
    return FillNewLayer(static_cast<CXPLLayer*>(made), kXPLLayerBody, reference, before, false);
}

int CXPLContentEditor::RemoveGraphicRef(int64_t id, bool release)
{
    return ChangeEveryLayer(GetContent(), kXPLContentRemoveNoEditor, kXPLContentRemove,
                            [&](CXPLLayerEditor& editor) { return editor.RemoveGraphicRef(id, release); });
}

int CXPLContentEditor::Transform(const __DK_MATRIX& matrix)
{
    const int rc = ChangeEveryLayer(GetContent(), kXPLContentTransformNoEditor, kXPLContentTransform,
                                    [&](CXPLLayerEditor& editor) { return editor.Transform(matrix); });
    if (rc != 0)
        return rc;
    // Sent once after all layers are done, and also when the content has no list.
    NotifyChanged();
    return 0;
}

int CXPLContentEditor::ImportLayers(CXPLContent* source, CXPLDocContext* context, bool prepend)
{
    if (source == nullptr || source->Layers == nullptr)
        return 0;
    CXPLContent* content = GetContent();
    if (content->Layers == nullptr)
        content->Layers = new std::vector<CXPLLayer*>();
    for (CXPLLayer* layer : *source->Layers) {
        layer->SetOwner(content);
        // Each layer goes to the very front, which reverses them: source A, B into X gives B, A,
        // X, while appending gives X, A, B.
        if (prepend)
            content->Layers->insert(content->Layers->begin(), layer);
        else
            content->Layers->push_back(layer);
    }
    // The source keeps no list of layers it no longer owns.
    source->Layers->clear();
    source->OwnsLayers = false;
    if (context != nullptr)
        AttachContext(*context);
    return 0;
}

int CXPLContentEditor::WriteLayers(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version,
                                   const __DK_MATRIX* matrix)
{
    CXPLContent* content = GetContent();
    if (content->Layers == nullptr)
        return 0;
    for (CXPLLayer* layer : *content->Layers) {
        CXPLLayerEditor* editor = EditorOf(layer);
        if (editor == nullptr)
            return kXPLContentWriteNoEditor;
        int rc = writer->StartElement(L"Layer", nullptr);
        if (rc != 0)
            return EosSiteCode(rc, kXPLContentWriteStart);
        // The layer's editor writes between start and end, so its output nests inside the element.
        // A failure returns at once and leaves the element open, so the output is then incomplete.
        rc = editor->Write(writer, subset, version, matrix);
        if (rc != 0)
            return EosSiteCode(rc, kXPLContentWriteLayer);
        rc = writer->EndElement(L"Layer", nullptr);
        if (rc != 0)
            return EosSiteCode(rc, kXPLContentWriteEnd);
    }
    return 0;
}
