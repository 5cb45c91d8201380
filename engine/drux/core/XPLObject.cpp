/*
 * Passes changes up a tree of owned objects and records the changed ones in the document context.
 * A plain editor keeps no state and hands each report to its owner's editor, until an object has
 * no owner or the owner yields no editor. A tracking editor stops the detailed report, marks
 * itself through its guard and tells its owner only that the structure changed. The guard's flags
 * last from the first change to EndChange, which also takes the object out of the context's edit
 * set.
 */
#include "drux/core/XPLObject.h"

#include "drux/core/XPLDocContext.h"

// ---- CXPLObject -----------------------------------------------------------

CXPLObject::~CXPLObject()
{
    delete Editor;
    Editor = nullptr;
}

int CXPLObject::SetOwner(CXPLObject* owner)
{
    // A null owner is refused with 1, and the previous owner and context stay in place.
    if (owner == nullptr)
        return 1;
    Owner = owner;
    return AttachContext(owner);
}

CXPLEditorObject* CXPLObject::GetEditor()
{
    return nullptr;
}

bool CXPLObject::HasEditor() const
{
    return Editor != nullptr;
}

int CXPLObject::RequestEdit(int kind, void* argument)
{
    if (Owner == nullptr)
        return 1;
    return Owner->RequestEdit(kind, argument);
}

int CXPLObject::AttachContext(const CXPLObject* object)
{
    if (object == nullptr)
        return 1;
    // Copies the pointer as it is now, null included; a context the owner takes later does not
    // reach this object.
    Context = object->Context;
    return 0;
}

bool CXPLObject::IsModified() const
{
    return Editor != nullptr && Editor->IsModified();
}

// ---- CXPLEditorObject -----------------------------------------------------

CXPLEditorObject* CXPLEditorObject::GetOwnerEditor() const
{
    if (Object == nullptr || Object->Owner == nullptr)
        return nullptr;
    return Object->Owner->GetEditor();
}

void CXPLEditorObject::AttachContext(CXPLDocContext& context)
{
    // The context is set before the report, because a tracking editor adds its object to the edit
    // set of the context found there.
    if (Object != nullptr)
        Object->Context = &context;
    NotifyChanged();
}

int CXPLEditorObject::NotifyChanged()
{
    return ChildChanged(0);
}

int CXPLEditorObject::ChildChanged(int detail)
{
    if (CXPLEditorObject* owner = GetOwnerEditor())
        return owner->ChildReplaced(Object, detail);
    return 0;
}

int CXPLEditorObject::ChildReplaced(CXPLObject* child, int detail)
{
    // Passes on its own object instead of the child, so each ancestor is told of its direct child.
    if (CXPLEditorObject* owner = GetOwnerEditor())
        return owner->ChildReplaced(Object, detail);
    return 0;
}

int CXPLEditorObject::NotifyStructureChanged()
{
    return StructureChanged();
}

int CXPLEditorObject::StructureChanged()
{
    if (CXPLEditorObject* owner = GetOwnerEditor())
        return owner->StructureChanged();
    return 0;
}

// ---- CXPLModifyGuard ------------------------------------------------------

namespace {

CXPLDocContext* ContextOf(const CXPLEditorObject* editor)
{
    return editor != nullptr && editor->Object != nullptr ? editor->Object->Context : nullptr;
}

}  // namespace

void CXPLModifyGuard::Begin(CXPLEditorObject* editor)
{
    Begun = true;
}

void CXPLModifyGuard::MarkModified(CXPLEditorObject* editor)
{
    if (Modified)
        return;
    Modified = true;
    if (CXPLEditorObject* owner = editor->GetOwnerEditor())
        owner->NotifyStructureChanged();
    if (CXPLDocContext* context = ContextOf(editor))
        context->AddToEditSet(editor->Object);
}

int CXPLModifyGuard::MarkModifiedAndReport(CXPLEditorObject* editor)
{
    // Adds to the edit set on the first change only, whereas the report below goes to the owner on
    // every call.
    MarkModified(editor);
    if (CXPLEditorObject* owner = editor->GetOwnerEditor())
        return owner->NotifyStructureChanged();
    return 0;
}

void CXPLModifyGuard::MarkStructureChanged(CXPLEditorObject* editor)
{
    if (StructureChanged)
        return;
    StructureChanged = true;
    if (CXPLEditorObject* owner = editor->GetOwnerEditor())
        owner->StructureChanged();
}

void CXPLModifyGuard::Release(CXPLEditorObject* editor)
{
    // Modified stays set here, so a change after Release does not add the object again until End
    // clears the flag.
    if (!Modified)
        return;
    if (CXPLDocContext* context = ContextOf(editor))
        context->RemoveFromEditSet(editor->Object);
}

void CXPLModifyGuard::End(CXPLEditorObject* editor)
{
    // Must come before the flags are cleared: with Modified false, Release returns early and the
    // object would stay in the edit set.
    Release(editor);
    Begun = false;
    Modified = false;
    StructureChanged = false;
}

// ---- CXPLTrackingEditorObject ---------------------------------------------

void CXPLTrackingEditorObject::BeginChange()
{
    Guard.Begin(this);
    OnBeginChange();
}

void CXPLTrackingEditorObject::ReleaseChange()
{
    Guard.Release(this);
}

int CXPLTrackingEditorObject::ChildChanged(int detail)
{
    Guard.MarkModified(this);
    return 0;
}

int CXPLTrackingEditorObject::ChildReplaced(CXPLObject* child, int detail)
{
    return Guard.MarkModifiedAndReport(this);
}

int CXPLTrackingEditorObject::NotifyStructureChanged()
{
    Guard.MarkStructureChanged(this);
    return 0;
}

void CXPLTrackingEditorObject::EndChange()
{
    Guard.End(this);
}
