/*
 * Connects a resource unit to its document and to its editor. Edit requests go to the context's
 * security descriptor, and registration copies the resource part's segments into the unit before
 * entering it in the part's maps. Unit and editor answer interface queries for each other, the
 * editor passing on what it does not know. A structure change climbs the owner chain from unit to
 * collection to resource part, so the owners must be set for the part to note it.
 */
#include "drux/core/XPLBaseUnit.h"

#include "drux/core/XEKIdentifiers.h"
#include "drux/core/XPLBaseUnitCollection.h"
#include "drux/core/XPLDocContext.h"
#include "drux/core/XPLSingleResource.h"
#include "foundation/EosStream.h"
#include "package/xml/XMLWriter.h"
#include "drux/security/XPLSecurity.h"

namespace {

// The argument with which an edit request without one is put to the
// security descriptor.
constexpr int64_t kNoArgument = 256;


}  // namespace

CXPLBaseUnit* XPLUnitOf(IXEKUnknown* face)
{
    return face != nullptr ? static_cast<CXPLBaseUnit*>(face->QueryInterface(kXEKSelf)) : nullptr;
}

// ---- CXPLBaseUnit -----------------------------------------------------------

int CXPLBaseUnit::RequestEdit(int kind, void* argument)
{
    CXPLSecurity* security = Context != nullptr ? Context->GetSecurity() : nullptr;
    if (security == nullptr)
        return 1;
    // The pointer's bits are the number itself, so an argument of 0 looks the same as none and is
    // also put as 256.
    const int64_t value =
        argument != nullptr ? static_cast<int64_t>(reinterpret_cast<intptr_t>(argument)) : kNoArgument;
    return security->IsOperationAllowed(SegmentID, kind, value);
}

void* CXPLBaseUnit::QueryInterface(int32_t identifier)
{
    switch (identifier) {
    case kXEKSelf:
        // XPLUnitOf casts the void pointer straight back to CXPLBaseUnit. The class has two bases,
        // so a pointer to one of them could carry another address.
        return static_cast<CXPLBaseUnit*>(this);
    case kXEKIIDBaseUnitEditor: {
        auto* editor = dynamic_cast<CXPLBaseUnitEditor*>(GetEditor());
        return editor != nullptr ? static_cast<IXEKBaseUnitEditor*>(editor) : nullptr;
    }
    default:
        return nullptr;
    }
}

int CXPLBaseUnit::AddToCollection(CXPLBaseUnitCollection* collection)
{
    if (collection == nullptr)
        return 5;
    if (const CXPLSingleResource* resource = collection->Resource) {
        ReadSegmentID = resource->ReadSegmentID;
        SegmentID = resource->SegmentID;
    }
    return EosSiteCode(collection->RegisterUnit(this), kXPLUnitRegister);
}

int CXPLBaseUnit::BindOwner(CXPLObject* owner)
{
    if (owner == nullptr)
        return 5;
    return EosSiteCode(SetOwner(owner), kXPLUnitBindOwner);
}

// ---- CXPLBaseUnitEditor -------------------------------------------------------

int CXPLBaseUnitEditor::NotifyStructureChanged()
{
    CXPLBaseUnit* unit = GetUnit();
    CXPLObject* collection = unit != nullptr ? unit->Owner : nullptr;
    // The kind checks make the static_cast below valid; a unit owned by anything else just passes
    // its notice up.
    if (collection != nullptr && collection->GetObjectKind() == kXPLObjectUnitCollection &&
        collection->Owner != nullptr && collection->Owner->GetObjectKind() == kXPLObjectResourcePart &&
        collection->Owner->HasEditor()) {
        static_cast<CXPLSingleResourceEditor*>(collection->Owner->GetEditor())->AddPendingUnit(unit);
    }
    return CXPLEditorObject::NotifyStructureChanged();
}

void* CXPLBaseUnitEditor::QueryInterface(int32_t identifier)
{
    if (identifier == kXEKIIDBaseUnitEditor)
        return static_cast<IXEKBaseUnitEditor*>(this);
    CXPLBaseUnit* unit = GetUnit();
    return unit != nullptr ? unit->QueryInterface(identifier) : nullptr;
}

int CXPLBaseUnitEditor::WriteIDAttribute(IEosXMLSAXWriter* writer)
{
    if (writer == nullptr)
        return 5;
    const CXPLBaseUnit* unit = GetUnit();
    int64_t value = unit->ID;
    int failure = kXPLUnitIDWrite;
    if (value < 0) {
        const int64_t base = unit->Context != nullptr ? unit->Context->GetMaxUnitID() : 0;
        // With a highest ID of 40, -3 is written as 40 - (-3) = 43; without a context the base is
        // 0 and it becomes 3.
        value = base - value;
        failure = kXPLUnitTemporaryIDWrite;
    }
    if (writer->StartAttribute(L"ID") != 0 || writer->WriteLong(value) != 0 ||
        writer->EndAttribute() != 0)
        return failure;
    return 0;
}
