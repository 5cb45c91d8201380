/*
 * Changes a page block and writes it out as XML. The editing methods alter the block's fields or
 * its list directly and then report the change, and the whole-tree operations reach nested units
 * through those units' own editors. New and moved units go in through one insert step that sets
 * the owner, so that the climb from a block to its layer keeps working. Taking a unit out of a
 * list and destroying it are separate steps, which lets units change blocks or outlive them.
 */
#include "drux/pages/XPLPageBlockEditor.h"

#include "drux/core/XPLDocContext.h"
#include "drux/core/XPLIDRemapTable.h"
#include "drux/core/XPLXMLWriting.h"
#include "drux/pages/XPLGraphicRef.h"
#include "drux/pages/XPLGraphicRefEditor.h"
#include "drux/pages/XPLPageBlock.h"
#include "drux/schema/ParserBindings.h"
#include "drux/schema/SchemaBuilder.h"
#include "foundation/EosStream.h"
#include "foundation/Geometry2D.h"

#include <algorithm>
#include <cmath>

namespace {

// The cast is unchecked, so the unit must already be known to be a page block. The editor can be
// null, and callers test for that.
CXPLPageBlockEditor* EditorOf(CXPLBaseUnit* block)
{
    return static_cast<CXPLPageBlockEditor*>(block->GetEditor());
}

// Any single coordinate further than 0.0001 from zero is enough, so the box (5, 5, 5, 5) counts
// although it has no area, while (0, 0, 0, 0.00005) does not.
bool HasExtent(const __DK_BOX& box)
{
    return std::fabs(box.x0) > 1e-4 || std::fabs(box.y0) > 1e-4 || std::fabs(box.x1) > 1e-4 ||
           std::fabs(box.y1) > 1e-4;
}

}  // namespace

// The three codes let each caller name its own place of failure for each word; only the code that
// belongs to the written layout is used.
int XPLWriteLayout(IEosXMLSAXWriter* writer, int32_t layout, int wrapCode, int horizonCode, int canvasCode)
{
    const wchar_t* word = nullptr;
    int failure = 0;
    switch (layout) {
    case 3:
        word = L"WrapLayout";
        failure = wrapCode;
        break;
    case 1:
        word = L"HorizonLayout";
        failure = horizonCode;
        break;
    case 0:
        word = L"CanvasLayout";
        failure = canvasCode;
        break;
    // Other values, among them 2 for vertical, which is a page block's initial layout, write no
    // attribute and count as success.
    default:
        return 0;
    }
    return EosSiteCode(XPLWriteAttribute(writer, L"Layout", CUnicodeString(word)), failure);
}

CXPLPageBlockEditor::CXPLPageBlockEditor(CXPLPageBlock* block) : CXPLBaseUnitEditor(block) {}

CXPLPageBlock* CXPLPageBlockEditor::GetBlock() const
{
    return static_cast<CXPLPageBlock*>(Object);
}

void* CXPLPageBlockEditor::QueryInterface(int32_t identifier)
{
    switch (identifier) {
    case kXEKIIDPageBlockEditor:
        return static_cast<IXEKPageBlockEditor*>(this);
    case kXEKIIDPageBlock:
        return static_cast<IXEKPageBlock*>(GetBlock());
    default:
        return CXPLBaseUnitEditor::QueryInterface(identifier);
    }
}

void CXPLPageBlockEditor::AttachContext(CXPLDocContext& context)
{
    CXPLPageBlock* block = GetBlock();
    // Zero means that no drawing parameter was inherited and is not looked up. Each block holds
    // its own copy of the ID, so nested blocks translate theirs when their editors are attached
    // below.
    if (block->InheritedDrawParam != 0 && context.UnitIDs != nullptr)
        block->InheritedDrawParam = context.UnitIDs->Lookup(block->InheritedDrawParam);
    if (block->Units != nullptr) {
        for (CXPLBaseUnit* unit : *block->Units) {
            // GetEditor is asked for every unit, not only for those edited before, so that the
            // context reaches the whole subtree. A unit without an editor is passed over.
            if (CXPLEditorObject* editor = unit != nullptr ? unit->GetEditor() : nullptr)
                editor->AttachContext(context);
        }
    }
    CXPLBaseUnitEditor::AttachContext(context);
}

void CXPLPageBlockEditor::SetBlockBoundary(const __DK_BOX& box)
{
    GetBlock()->Boundary = box;
    NotifyChanged();
}

void CXPLPageBlockEditor::SetFlag(XEK_PAGEBLOCKFLAG_TYPE flag)
{
    GetBlock()->Flag = flag;
    NotifyChanged();
}

void CXPLPageBlockEditor::SetLayout(XEK_PAGEBLOCKLAYOUT_TYPE layout)
{
    GetBlock()->Layout = layout;
    NotifyChanged();
}

void CXPLPageBlockEditor::SetBlockAnchorName(const wchar_t* name)
{
    CXPLPageBlock* block = GetBlock();
    delete block->AnchorName;
    block->AnchorName = nullptr;
    // Null and the empty string both remove the name, so an anchor set here is never an empty one.
    if (name != nullptr && name[0] != 0)
        block->AnchorName = new CUnicodeString(name);
    NotifyChanged();
}

// The block takes over the unit and will delete it in its destructor. No change is reported here;
// each caller does that once its own work is complete.
void CXPLPageBlockEditor::Insert(uint32_t index, CXPLBaseUnit* unit)
{
    CXPLPageBlock* block = GetBlock();
    if (block->Units == nullptr)
        block->Units = new std::vector<CXPLBaseUnit*>();
    unit->SetOwner(block);
    // An index past the end appends: index 9 in a list of three entries becomes 3.
    const size_t at = std::min<size_t>(index, block->Units->size());
    block->Units->insert(block->Units->begin() + static_cast<std::ptrdiff_t>(at), unit);
}

int CXPLPageBlockEditor::InsertPageBlock(uint32_t index, IXEKPageBlock** out)
{
    CXPLPageBlock* block = GetBlock();
    auto* nested = new CXPLPageBlock();
    // The ID comes from the document context; a block without one gives its new nested block the
    // ID 0.
    nested->ID = block->Context != nullptr ? block->Context->NextUnitID() : 0;
    Insert(index, nested);
    NotifyChanged();
    if (out != nullptr)
        *out = nested;
    return 0;
}

int CXPLPageBlockEditor::InsertGraphicRef(uint32_t index, IXEKGraphicRef** out)
{
    CXPLPageBlock* block = GetBlock();
    auto* reference = new CXPLGraphicRef();
    reference->ID = block->Context != nullptr ? block->Context->NewUnitID() : 0;
    Insert(index, reference);
    NotifyChanged();
    if (out != nullptr)
        *out = reference;
    return 0;
}

int CXPLPageBlockEditor::AppendPageBlock(IXEKPageBlock** block)
{
    return InsertPageBlock(GetBlock()->GetObjectCount(), block);
}

int CXPLPageBlockEditor::AppendGraphicRef(IXEKGraphicRef** reference)
{
    return InsertGraphicRef(GetBlock()->GetObjectCount(), reference);
}

int CXPLPageBlockEditor::RemoveObject(uint32_t index)
{
    CXPLPageBlock* block = GetBlock();
    // The count is 0 when there is no list, so this test also protects the access to Units below.
    if (index >= block->GetObjectCount())
        return kXPLBadArgument;
    CXPLBaseUnit* unit = (*block->Units)[index];
    block->Units->erase(block->Units->begin() + index);
    delete unit;
    NotifyChanged();
    return 0;
}

// `to` is the position the unit has afterwards, counted with the unit already taken out. In A B C
// D, moving 0 to 2 leaves B C D and then gives B C A D.
int CXPLPageBlockEditor::MoveObject(uint32_t from, uint32_t to)
{
    CXPLPageBlock* block = GetBlock();
    if (block->Units == nullptr)
        return kXPLBlockMoveNoList;
    const uint32_t count = block->GetObjectCount();
    if (from >= count || to >= count || from == to)
        return kXPLBadArgument;
    CXPLBaseUnit* unit = (*block->Units)[from];
    block->Units->erase(block->Units->begin() + from);
    block->Units->insert(block->Units->begin() + to, unit);
    NotifyChanged();
    return 0;
}

int CXPLPageBlockEditor::MoveObjectFrom(uint32_t index, IXEKPageBlock* sourceFace, uint32_t sourceIndex)
{
    if (sourceFace == nullptr)
        return kXPLBadArgument;
    // The query hands back a bare pointer that is read as a base unit; the checked cast then
    // refuses a unit that is not a page block.
    auto* source = dynamic_cast<CXPLPageBlock*>(static_cast<CXPLBaseUnit*>(sourceFace->QueryInterface(kXEKSelf)));
    if (source == nullptr)
        return kXPLBadArgument;
    CXPLPageBlock* block = GetBlock();
    if (!block->IsOnSamePage(source))
        return kXPLBlockMoveOtherPage;
    if (sourceIndex >= source->GetObjectCount())
        return kXPLBadArgument;
    // This is the last check that can fail. Both lists are still unchanged up to here, so an error
    // return leaves the unit where it was.
    CXPLPageBlockEditor* sourceEditor = EditorOf(source);
    if (sourceEditor == nullptr)
        return kXPLBlockMoveNoSourceEditor;
    CXPLBaseUnit* unit = (*source->Units)[sourceIndex];
    // Out of the source first, by identity, so that a move within one block
    // never removes the wrong entry; the index then counts as it would
    // have before the removal.
    source->Units->erase(std::find(source->Units->begin(), source->Units->end(), unit));
    // In A B C D, moving entry 0 to index 2 first leaves B C D; the index drops to 1 and the
    // result is B A C D, with A just before C, the former entry 2. MoveObject would give B C A D
    // for the same numbers.
    if (source == block && index > sourceIndex)
        --index;
    Insert(index, unit);
    NotifyChanged();
    // Both blocks changed, so both report it, but a move within one block reports only once.
    if (sourceEditor != this)
        sourceEditor->NotifyChanged();
    return 0;
}

// Nested units get the same matrix, not one combined with that of an enclosing block, so each box
// and reference is transformed exactly once.
int CXPLPageBlockEditor::Transform(const __DK_MATRIX& matrix)
{
    CXPLPageBlock* block = GetBlock();
    block->Boundary = TransformDKBox(matrix, block->Boundary);
    if (block->Units != nullptr) {
        for (CXPLBaseUnit* unit : *block->Units) {
            if (XPLIsPageBlock(unit)) {
                if (CXPLPageBlockEditor* editor = EditorOf(unit))
                    editor->Transform(matrix);
            } else if (XPLIsGraphicRef(unit)) {
                if (auto* editor = static_cast<CXPLGraphicRefEditor*>(unit->GetEditor()))
                    editor->Transform(matrix);
            }
        }
    }
    NotifyChanged();
    return 0;
}

// Lets a block hold an empty list instead of none. The change is not reported.
int CXPLPageBlockEditor::EnsureObjectList()
{
    CXPLPageBlock* block = GetBlock();
    if (block->Units == nullptr)
        block->Units = new std::vector<CXPLBaseUnit*>();
    return 0;
}

// The block becomes the owner of an existing unit. The unit must not remain in another block's
// list, since both blocks would then delete it.
int CXPLPageBlockEditor::AppendUnit(CXPLBaseUnit* unit)
{
    if (unit == nullptr)
        return kXPLBadArgument;
    Insert(GetBlock()->GetObjectCount(), unit);
    NotifyChanged();
    return 0;
}

int CXPLPageBlockEditor::InsertBefore(CXPLBaseUnit* unit, CXPLBaseUnit* before)
{
    if (unit == nullptr)
        return kXPLBadArgument;
    CXPLPageBlock* block = GetBlock();
    uint32_t index = block->GetObjectCount();
    if (before != nullptr && block->Units != nullptr) {
        for (size_t i = 0; i < block->Units->size(); ++i) {
            // Only a graphic reference directly in this list serves as the mark. If `before` is
            // null, a nested block or an entry of another block, the index keeps its starting
            // value and the unit goes to the end.
            if ((*block->Units)[i] == before && XPLIsGraphicRef(before)) {
                index = static_cast<uint32_t>(i);
                break;
            }
        }
    }
    Insert(index, unit);
    NotifyChanged();
    return 0;
}

// Searches depth first in list order and stops at the first reference with the ID; a nested block
// with the same ID is not a match. With `release` false the reference stays alive and the caller
// has to take charge of it.
int CXPLPageBlockEditor::RemoveGraphicRefByID(int64_t id, bool release)
{
    CXPLPageBlock* block = GetBlock();
    if (block->Units == nullptr)
        return kEosFailure;
    for (size_t i = 0; i < block->Units->size(); ++i) {
        CXPLBaseUnit* unit = (*block->Units)[i];
        if (XPLIsPageBlock(unit)) {
            CXPLPageBlockEditor* editor = EditorOf(unit);
            // The nested editor has already reported the change for the block that held the
            // reference, so the enclosing blocks do not report it again.
            if (editor != nullptr && editor->RemoveGraphicRefByID(id, release) == 0)
                return 0;
        } else if (XPLIsGraphicRef(unit) && unit->ID == id) {
            block->Units->erase(block->Units->begin() + static_cast<std::ptrdiff_t>(i));
            NotifyChanged();
            if (release)
                delete unit;
            return 0;
        }
    }
    return kEosFailure;
}

void CXPLPageBlockEditor::DeleteNestedBlocks()
{
    CXPLPageBlock* block = GetBlock();
    if (block->Units != nullptr) {
        for (CXPLBaseUnit* unit : *block->Units) {
            if (!XPLIsPageBlock(unit))
                continue;
            // The nested block has to give up its list before it is deleted. Otherwise its
            // destructor would also destroy the graphic references in it, which this method leaves
            // alive.
            if (CXPLPageBlockEditor* editor = EditorOf(unit))
                editor->DeleteNestedBlocks();
            delete unit;
        }
    }
    // Only the list itself is freed. The references it named still exist but can no longer be
    // reached from here, so a caller that wants them must collect them beforehand.
    delete block->Units;
    block->Units = nullptr;
    NotifyChanged();
}

// Writes only the attributes and children; the element around them is opened and closed by the
// caller, as the loop below does for nested blocks. Attributes have to come first, because XML
// allows none once a child element has begun. The first failure ends the writing and leaves the
// open elements unclosed.
int CXPLPageBlockEditor::Write(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version,
                               const __DK_MATRIX* matrix)
{
    if (writer == nullptr)
        return kXPLBadArgument;
    CXPLPageBlock* block = GetBlock();
    int rc = WriteIDAttribute(writer);
    if (rc != 0)
        return EosSiteCode(rc, kXPLBlockWriteID);
    // Version 1.0 gets the box even when it is all zeros; later versions leave such a box out.
    if (version == kXPLVersion1_0 || HasExtent(block->Boundary)) {
        rc = XPLWriteAttributeWith(writer, L"Boundary", [&] { return writer->WriteBox(&block->Boundary); });
        if (rc != 0)
            return EosSiteCode(rc, kXPLBlockWriteBoundary);
    }
    // Subset 1 leaves out the flag, the layout and the anchor name, and nested blocks follow suit
    // because they receive the same subset. A plain "Reflow" flag is never written.
    if (subset != 1) {
        if (block->Flag == kXPLBlockNotReflow) {
            rc = XPLWriteAttribute(writer, L"Flag", CUnicodeString(L"NotReflow"));
            if (rc != 0)
                return EosSiteCode(rc, kXPLBlockWriteNotReflow);
        } else if (block->Flag == kXPLBlockReflowAsBlock) {
            rc = XPLWriteAttribute(writer, L"Flag", CUnicodeString(L"ReflowAsBlock"));
            if (rc != 0)
                return EosSiteCode(rc, kXPLBlockWriteReflowAsBlock);
        }
        rc = XPLWriteLayout(writer, block->Layout, kXPLBlockWriteWrap, kXPLBlockWriteHorizon, kXPLBlockWriteCanvas);
        // The code is returned as it stands, since XPLWriteLayout has already tied it to the place
        // of failure.
        if (rc != 0)
            return rc;
        if (version > kXPLVersion1_0 && block->AnchorName != nullptr && !block->AnchorName->IsEmpty()) {
            rc = XPLWriteAttribute(writer, L"AnchorName", *block->AnchorName);
            if (rc != 0)
                return EosSiteCode(rc, kXPLBlockWriteAnchorName);
        }
    }
    if (block->Units == nullptr)
        return 0;
    for (CXPLBaseUnit* unit : *block->Units) {
        if (XPLIsPageBlock(unit)) {
            CXPLPageBlockEditor* editor = EditorOf(unit);
            if (editor == nullptr)
                return kXPLBlockWriteBlockNoEditor;
            rc = writer->StartElement(L"PageBlock", nullptr);
            if (rc != 0)
                return EosSiteCode(rc, kXPLBlockWriteBlockStart);
            rc = editor->Write(writer, subset, version, matrix);
            if (rc != 0)
                return EosSiteCode(rc, kXPLBlockWriteBlock);
            rc = writer->EndElement(L"PageBlock", nullptr);
            if (rc != 0)
                return EosSiteCode(rc, kXPLBlockWriteBlockEnd);
        } else if (XPLIsGraphicRef(unit)) {
            auto* editor = static_cast<CXPLGraphicRefEditor*>(unit->GetEditor());
            if (editor == nullptr)
                return kXPLBlockWriteRefNoEditor;
            // Asked before the element is opened, so that a reference left out of this subset or
            // version does not leave an empty PageObject behind.
            if (!editor->ShouldWrite(subset, version))
                continue;
            rc = writer->StartElement(L"PageObject", nullptr);
            if (rc != 0)
                return EosSiteCode(rc, kXPLBlockWriteRefStart);
            rc = editor->Write(writer, subset, version, matrix);
            if (rc != 0)
                return EosSiteCode(rc, kXPLBlockWriteRef);
            rc = writer->EndElement(L"PageObject", nullptr);
            if (rc != 0)
                return EosSiteCode(rc, kXPLBlockWriteRefEnd);
        }
    }
    return 0;
}
