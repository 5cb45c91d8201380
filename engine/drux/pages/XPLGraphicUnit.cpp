/*
 * Implements what graphic units have in common: the gate before drawing, the lookup of custom
 * objects, and the editor that changes and writes the shared data. Render checks permission,
 * watermark and annotation in turn and hands over to Draw only when none of them objects, with a
 * matrix that may be corrected for the view. The unit owns its name, actions, annotation and
 * custom objects; the editor creates and deletes them in place and reports changes through
 * NotifyChanged. Custom objects are addressed by their position in the list, so a removal shifts
 * the later ones.
 */
#include "drux/pages/XPLGraphicUnit.h"

#include "drux/core/XPLDocContext.h"
#include "drux/core/XPLIDRemapTable.h"
#include "drux/core/XPLOwnedList.h"
#include "drux/core/XPLXMLWriting.h"
#include "drux/interactive/XPLActions.h"
#include "drux/interactive/XPLFormRecords.h"
#include "drux/pages/XPLAnnotation.h"
#include "drux/pages/XPLGraphicUnitEnumerator.h"
#include "drux/pages/XPLTolerance.h"
#include "foundation/EosStream.h"
#include "foundation/Geometry2D.h"
#include "render/CPKOutputSystem.h"
#include "drux/security/XPLSecurity.h"

#include <cmath>
#include <cwchar>
#include <numbers>

// IsWatermark recognises a watermark by these three strings together: the application name, the
// property and its value must all match exactly.
const wchar_t kXPLWatermarkAppName[] = L"Orvel Maker";
const wchar_t kXPLWatermarkProperty[] = L"WaterMark";
const wchar_t kXPLWatermarkPropertyValue[] = L"OrvelWaterMark";

namespace {

// The edit target with which a unit is asked for leave to edit its
// annotation.
constexpr intptr_t kAnnotationTarget = 32;
// The permission request of printing.
constexpr int kPrintRequest = 3;

// Lets the comparisons below run on text that may be null, which wcscmp does not accept.
const wchar_t* TextOrEmpty(const wchar_t* text)
{
    return text != nullptr ? text : L"";
}

// Null and empty text count as equal; otherwise the comparison is exact, including case.
bool SameText(const CUnicodeString& a, const wchar_t* b)
{
    return std::wcscmp(TextOrEmpty(a.GetBuffer()), TextOrEmpty(b)) == 0;
}

// The hidden-content bits of an annotation type: on screen, in print; 0 for
// types that are always shown.
uintptr_t AnnotationHideBit(int32_t type, bool printing)
{
    uintptr_t bit = 0;
    switch (type) {
    case kXPLAnnotText: bit = 0x1; break;
    case kXPLAnnotNote: bit = 0x2; break;
    case kXPLAnnotLink: bit = 0x4; break;
    case kXPLAnnotPath: bit = 0x8; break;
    case kXPLAnnotHighlight: bit = 0x10; break;
    case kXPLAnnotStamp: bit = 0x20; break;
    case kXPLAnnotAttachment: bit = 0x40; break;
    case kXPLAnnotWatermark: bit = 0x80; break;
    default: return 0;
    }
    // The print bits lie eight places above the screen bits: a stamp has 0x20 on screen and 0x2000
    // in print, so each can be hidden without the other.
    return printing ? bit << 8 : bit;
}

bool IsNearZero(double value)
{
    return value < kXPLEpsilon && value > -kXPLEpsilon;
}

}  // namespace

// ---- CXPLGraphicUnit ------------------------------------------------------------

CXPLGraphicUnit::~CXPLGraphicUnit()
{
    // Deleting a null pointer does nothing, so parts the unit never had need no test.
    delete Name;
    Name = nullptr;
    delete Actions;
    Actions = nullptr;
    delete Annotation;
    Annotation = nullptr;
    XPLDeleteOwnedList(CustomObjects);
}

void* CXPLGraphicUnit::QueryInterface(int32_t identifier)
{
    switch (identifier) {
    case kXEKIIDGraphicUnitEditor: {
        // The dynamic_cast yields null when the unit's editor is of another kind, and the caller
        // then gets null instead of a wrongly typed pointer.
        auto* editor = dynamic_cast<CXPLGraphicUnitEditor*>(GetEditor());
        return editor != nullptr ? static_cast<IXEKGraphicUnitEditor*>(editor) : nullptr;
    }
    case kXEKIIDBaseUnit:
        return static_cast<IXEKBaseUnit*>(this);
    default:
        return CXPLBaseUnit::QueryInterface(identifier);
    }
}

// A missing name and an empty one look the same to the caller: both give null.
const wchar_t* CXPLGraphicUnit::GetName()
{
    if (Name == nullptr || Name->IsEmpty())
        return nullptr;
    return Name->GetBuffer();
}

// Null stands for a missing list, an index past the end or an empty slot, so the accessors below
// need just one test.
CXPLCustomObject* CXPLGraphicUnit::CustomObjectAt(uint32_t index) const
{
    if (CustomObjects == nullptr || index >= CustomObjects->size())
        return nullptr;
    return (*CustomObjects)[index];
}

int32_t CXPLGraphicUnit::FindCustomObject(const wchar_t* appName)
{
    return FindNextCustomObject(appName, -1);
}

int32_t CXPLGraphicUnit::FindNextCustomObject(const wchar_t* appName, int32_t after)
{
    if (appName == nullptr || CustomObjects == nullptr)
        return -1;
    // The search starts behind the given position: after = 2 begins at 3, and any negative value
    // begins at 0. Passing each result back in therefore visits all matches until -1 comes.
    const size_t start = after < 0 ? 0 : static_cast<size_t>(after) + 1;
    for (size_t i = start; i < CustomObjects->size(); ++i) {
        const CXPLCustomObject* object = (*CustomObjects)[i];
        if (object != nullptr && SameText(object->AppName, appName))
            return static_cast<int32_t>(i);
    }
    return -1;
}

uint32_t CXPLGraphicUnit::GetCustomObjectCount()
{
    return CustomObjects != nullptr ? static_cast<uint32_t>(CustomObjects->size()) : 0;
}

const wchar_t* CXPLGraphicUnit::GetCustomObjectAppName(uint32_t index)
{
    const CXPLCustomObject* object = CustomObjectAt(index);
    // Null means there is no such object, while an object without a name gives an empty string.
    return object != nullptr ? TextOrEmpty(object->AppName.GetBuffer()) : nullptr;
}

const wchar_t* CXPLGraphicUnit::GetCustomObjectAppVersion(uint32_t index)
{
    const CXPLCustomObject* object = CustomObjectAt(index);
    return object != nullptr ? TextOrEmpty(object->AppVersion.GetBuffer()) : nullptr;
}

const wchar_t* CXPLGraphicUnit::GetCustomObjectProperty(uint32_t index, const wchar_t* name)
{
    const CXPLCustomObject* object = CustomObjectAt(index);
    if (object == nullptr || name == nullptr || name[0] == 0)
        return nullptr;
    const wchar_t* value = nullptr;
    // A nonzero result from GetProperty becomes null, so a caller cannot tell a missing property
    // from a missing object.
    return object->GetProperty(name, &value) == 0 ? value : nullptr;
}

uint32_t CXPLGraphicUnit::GetCustomObjectPropertyCount(uint32_t index)
{
    const CXPLCustomObject* object = CustomObjectAt(index);
    return object != nullptr ? object->GetPropertyCount() : 0;
}

int CXPLGraphicUnit::GetCustomObjectPropertyAt(uint32_t index, uint32_t propertyIndex, const wchar_t** name,
                                               const wchar_t** value)
{
    const CXPLCustomObject* object = CustomObjectAt(index);
    // Without an object the result is 1 and the two output pointers are left untouched.
    return object != nullptr ? object->GetPropertyAt(propertyIndex, name, value) : 1;
}

bool CXPLGraphicUnit::IsWatermark() const
{
    if (CustomObjects == nullptr)
        return false;
    // The search goes on after an object whose property does not match, because AddCustomObject
    // allows several objects with the same application name but different versions.
    for (const CXPLCustomObject* object : *CustomObjects) {
        if (object == nullptr || !SameText(object->AppName, kXPLWatermarkAppName))
            continue;
        const wchar_t* value = nullptr;
        if (object->GetProperty(kXPLWatermarkProperty, &value) == 0 &&
            std::wcscmp(value, kXPLWatermarkPropertyValue) == 0)
            return true;
    }
    return false;
}

bool CXPLGraphicUnit::IsAnnotationShown(ICPKOutputSystem* output) const
{
    // Without an output there are no display flags to consult, so nothing is hidden.
    if (output == nullptr)
        return true;
    if (Annotation == nullptr)
        return false;
    // Types without a bit give 0, which no flags can match, so they are shown. With the flag
    // 0x2000 set, a stamp is left out of print but still appears on screen.
    const uintptr_t bit = AnnotationHideBit(Annotation->Type, output->IsPrinting() != 0);
    return (output->GetDisplayFlags() & bit) == 0;
}

// Builds a matrix that counters the view's rotation or zoom for annotations that must not follow
// it. True means that out was filled; on false it is untouched and the caller goes on with its own
// matrix.
bool CXPLGraphicUnit::AdjustForAnnotation(ICPKOutputSystem* output, const __DK_MATRIX& ctm,
                                          __DK_MATRIX* out) const
{
    if (output == nullptr || Annotation == nullptr || out == nullptr)
        return false;
    const bool noRotate = Annotation->Has(kXPLAnnotNoRotate);
    const bool noZoom = Annotation->Has(kXPLAnnotNoZoom);
    if (!noRotate && !noZoom)
        return false;
    const double* view = output->GetViewTransform();
    if (view == nullptr)
        return false;
    bool changed = false;
    double angle = 0;
    // The third view value is an angle in degrees, and the matrix is composed from radians: 90
    // becomes about 1.571.
    if (noRotate && !IsNearZero(view[2])) {
        angle = view[2] * std::numbers::pi / 180;
        changed = true;
    }
    double fx = 1;
    double fy = 1;
    if (noZoom) {
        // Each axis is corrected by the reciprocal of its own scale, so a view scale of 2 gives
        // 0.5. A scale near 1 needs no correction, and one near 0 is left alone because its
        // reciprocal would be infinite or huge.
        if (std::fabs(view[0] - 1) > kXPLEpsilon && !IsNearZero(view[0])) {
            fx = 1 / view[0];
            changed = true;
        }
        if (std::fabs(view[1] - 1) > kXPLEpsilon && !IsNearZero(view[1])) {
            fy = 1 / view[1];
            changed = true;
        }
    }
    if (!changed)
        return false;
    __DK_MATRIX m{1, 0, 0, 1, 0, 0};
    ComposeDKMatrix(m, fx, angle, 0, fy, 0, 0);
    // The correction acts before ctm, in the unit's own coordinates, and ctm then puts the result
    // in its place.
    MultiplyDKMatrix(m, ctm, *out);
    return true;
}

// The checks run from permission to appearance, and the first that fails ends the call without
// drawing. With a null output the permission and watermark checks are skipped, but an annotation
// marked hidden still stops the drawing.
void CXPLGraphicUnit::Render(ICPKOutputSystem* output, const __DK_MATRIX& ctm, const CXPLDrawParam* drawParam)
{
    const bool printing = output != nullptr && output->IsPrinting() != 0;
    if (output != nullptr && Context != nullptr) {
        const CXPLSecurity* security = Context->GetSecurity();
        // Printing and viewing ask different questions. In print a unit is held back only if the
        // document is protected and the print request is refused; on screen MayBeRead decides for
        // the unit's segment.
        if (printing ? security != nullptr && security->IsProtected() && RequestEdit(kPrintRequest, nullptr) == 0
                     : !MayBeRead(kXPLUnitsViewable))
            return;
    }
    if (output != nullptr && IsWatermark()) {
        const uintptr_t flags = output->GetDisplayFlags();
        // Screen and print have separate flags, so a watermark can be hidden in one and kept in
        // the other.
        if ((flags & (printing ? kXPLHideWatermarkInPrint : kXPLHideWatermarkOnScreen)) != 0)
            return;
    }
    // The pointer refers either to the caller's matrix or to the local one, which is declared at
    // this level so that it still exists when Draw runs.
    const __DK_MATRIX* matrix = &ctm;
    __DK_MATRIX adjusted{1, 0, 0, 1, 0, 0};
    if (Annotation != nullptr) {
        if (Annotation->Has(kXPLAnnotHidden))
            return;
        // Printing needs the annotation's explicit leave, whereas on screen the absence of the
        // hidden flag is enough.
        if (printing && !Annotation->Has(kXPLAnnotPrintable))
            return;
        if (!IsAnnotationShown(output))
            return;
        if ((Annotation->Has(kXPLAnnotNoRotate) || Annotation->Has(kXPLAnnotNoZoom)) &&
            AdjustForAnnotation(output, ctm, &adjusted))
            matrix = &adjusted;
    }
    Draw(output, *matrix, drawParam);
}

bool CXPLGraphicUnit::MayBeRead(int32_t what) const
{
    // A unit without a context or without security data is unrestricted.
    const CXPLSecurity* security = Context != nullptr ? Context->GetSecurity() : nullptr;
    if (security == nullptr || what == kXPLUnitsAll)
        return true;
    // Every request other than the one for text is judged by whether the segment may be seen.
    return what == kXPLUnitsTextReadable ? security->MayTakeText(SegmentID) : security->MaySee(SegmentID);
}

void CXPLGraphicUnit::CollectPartPaths(std::vector<CUnicodeString>& paths)
{
    if (Annotation != nullptr)
        Annotation->CollectPartNames(paths);
}

int CXPLGraphicUnit::ResolveResources(CXPLBaseUnitCollection* collection)
{
    return AddToCollection(collection);
}

// ---- CXPLGraphicUnitEditor ------------------------------------------------------

void* CXPLGraphicUnitEditor::QueryInterface(int32_t identifier)
{
    CXPLGraphicUnit* unit = GetGraphicUnit();
    // The editor answers for its own interfaces and passes other identifiers to the unit. The
    // unit's interfaces are offered only while there is a unit.
    switch (identifier) {
    case kXEKIIDGraphicUnitEditor:
        return static_cast<IXEKGraphicUnitEditor*>(this);
    case kXEKIIDBaseUnitEditor:
        return static_cast<IXEKBaseUnitEditor*>(this);
    case kXEKIIDGraphicUnit:
        return unit != nullptr ? static_cast<IXEKGraphicUnit*>(unit) : nullptr;
    case kXEKIIDBaseUnit:
        return unit != nullptr ? static_cast<IXEKBaseUnit*>(unit) : nullptr;
    default:
        return unit != nullptr ? unit->QueryInterface(identifier) : nullptr;
    }
}

void CXPLGraphicUnitEditor::AttachContext(CXPLDocContext& context)
{
    CXPLGraphicUnit* unit = GetGraphicUnit();
    // The annotation's editor is made when needed: a stamp's signature ID
    // must follow the unit into the target.
    if (unit->Annotation != nullptr) {
        if (CXPLEditorObject* editor = unit->Annotation->GetEditor())
            editor->AttachContext(context);
    }
    if (unit->Actions != nullptr) {
        unit->Actions->SetOwner(unit);
        if (CXPLEditorObject* editor = unit->Actions->GetEditor())
            editor->AttachContext(context);
    }
    // The annotation and actions have been attached by now, while the unit still had its old ID.
    // Without a table the ID stays as it is.
    if (context.UnitIDs != nullptr)
        unit->ID = context.UnitIDs->Add(unit->ID);
    CXPLBaseUnitEditor::AttachContext(context);
}

int CXPLGraphicUnitEditor::ShiftGotoPages(uint32_t pageIndex, int32_t delta, double scale)
{
    CXPLActions* actions = GetGraphicUnit()->Actions;
    // No actions means there is nothing to shift, which counts as success; actions without an
    // editor are an error.
    if (actions == nullptr)
        return 0;
    auto* editor = static_cast<CXPLActionsEditor*>(actions->GetEditor());
    if (editor == nullptr)
        return kXPLGraphicShiftNoActionsEditor;
    return EosSiteCode(editor->ShiftGotoPages(pageIndex, delta, scale), kXPLGraphicShiftActions);
}

int CXPLGraphicUnitEditor::RemoveGotoPages(uint32_t first, uint32_t last)
{
    CXPLActions* actions = GetGraphicUnit()->Actions;
    // As in ShiftGotoPages, a unit without actions succeeds without any work.
    if (actions == nullptr)
        return 0;
    auto* editor = static_cast<CXPLActionsEditor*>(actions->GetEditor());
    if (editor == nullptr)
        return kXPLGraphicRemoveNoActionsEditor;
    return EosSiteCode(editor->RemoveGotoPages(first, last), kXPLGraphicRemoveActions);
}

int CXPLGraphicUnitEditor::SetName(const wchar_t* name)
{
    CXPLGraphicUnit* unit = GetGraphicUnit();
    // An empty name deletes the string, so that GetName and the writer treat the unit as unnamed.
    if (name == nullptr || name[0] == 0) {
        delete unit->Name;
        unit->Name = nullptr;
    } else if (unit->Name != nullptr) {
        *unit->Name = name;
    } else {
        unit->Name = new CUnicodeString(name);
    }
    return NotifyChanged();
}

int CXPLGraphicUnitEditor::SetInvisible(bool invisible)
{
    GetGraphicUnit()->Invisible = invisible;
    return NotifyChanged();
}

int CXPLGraphicUnitEditor::SetAlpha(float alpha)
{
    // The value is stored as given, without limiting it to 0 to 1; WriteCommonAttributes decides
    // which values reach the file.
    GetGraphicUnit()->Alpha = alpha;
    return NotifyChanged();
}

CXPLActions* CXPLGraphicUnitEditor::GetOrCreateActions()
{
    CXPLGraphicUnit* unit = GetGraphicUnit();
    // The change is reported only when actions are really created; asking for existing ones does
    // not mark the unit as changed. The unit keeps ownership of the result.
    if (unit->Actions == nullptr) {
        unit->Actions = new CXPLActions();
        unit->Actions->SetOwner(unit);
        NotifyChanged();
    }
    return unit->Actions;
}

void CXPLGraphicUnitEditor::RemoveActions()
{
    CXPLGraphicUnit* unit = GetGraphicUnit();
    if (unit->Actions == nullptr)
        return;
    delete unit->Actions;
    unit->Actions = nullptr;
    NotifyChanged();
}

CXPLAnnotation* CXPLGraphicUnitEditor::GetOrCreateAnnotation()
{
    CXPLGraphicUnit* unit = GetGraphicUnit();
    // Permission is asked for only when an annotation has to be created, so an existing one is
    // returned without a request. If leave is refused the result is null, which callers must
    // expect. The pointer argument carries the target number and is not the address of an object.
    if (unit->Annotation == nullptr &&
        unit->RequestEdit(kXPLEditRequest, reinterpret_cast<void*>(kAnnotationTarget)) != 0) {
        unit->Annotation = new CXPLAnnotation();
        unit->Annotation->SetOwner(unit);
        NotifyChanged();
    }
    return unit->Annotation;
}

void CXPLGraphicUnitEditor::RemoveAnnotation()
{
    CXPLGraphicUnit* unit = GetGraphicUnit();
    if (unit->Annotation == nullptr ||
        unit->RequestEdit(kXPLEditRequest, reinterpret_cast<void*>(kAnnotationTarget)) == 0)
        return;
    // The change is reported while the annotation still exists; RemoveActions reports after its
    // deletion.
    NotifyChanged();
    delete unit->Annotation;
    unit->Annotation = nullptr;
}

int CXPLGraphicUnitEditor::SetCustomObjectAppVersion(uint32_t index, const wchar_t* appVersion)
{
    CXPLGraphicUnit* unit = GetGraphicUnit();
    // An empty version text is accepted; only null is refused. The result is 5 for a bad argument
    // and 1 for an empty slot.
    if (appVersion == nullptr || index >= unit->GetCustomObjectCount())
        return 5;
    CXPLCustomObject* object = (*unit->CustomObjects)[index];
    if (object == nullptr)
        return 1;
    object->AppVersion = appVersion;
    NotifyChanged();
    return 0;
}

int32_t CXPLGraphicUnitEditor::AddCustomObject(const wchar_t* appName, const wchar_t* appVersion)
{
    if (appName == nullptr || appVersion == nullptr || appName[0] == 0)
        return -1;
    CXPLGraphicUnit* unit = GetGraphicUnit();
    if (unit->CustomObjects != nullptr) {
        // Name and version together identify an object. Adding the same pair twice returns the
        // first position and reports no change, while the same name with another version adds a
        // new entry.
        for (size_t i = 0; i < unit->CustomObjects->size(); ++i) {
            const CXPLCustomObject* object = (*unit->CustomObjects)[i];
            if (object != nullptr && SameText(object->AppName, appName) &&
                SameText(object->AppVersion, appVersion))
                return static_cast<int32_t>(i);
        }
    } else {
        unit->CustomObjects = new std::vector<CXPLCustomObject*>();
    }
    unit->CustomObjects->push_back(new CXPLCustomObject(appName, appVersion));
    NotifyChanged();
    return static_cast<int32_t>(unit->CustomObjects->size() - 1);
}

int CXPLGraphicUnitEditor::RemoveCustomObject(uint32_t index)
{
    CXPLGraphicUnit* unit = GetGraphicUnit();
    if (index >= unit->GetCustomObjectCount())
        return 1;
    delete (*unit->CustomObjects)[index];
    // Later objects move down by one: after removing index 1 of three, the former index 2 is found
    // at 1, so positions held by callers must be renewed.
    unit->CustomObjects->erase(unit->CustomObjects->begin() + index);
    NotifyChanged();
    return 0;
}

int CXPLGraphicUnitEditor::SetCustomObjectProperty(uint32_t index, const wchar_t* name, const wchar_t* value)
{
    CXPLGraphicUnit* unit = GetGraphicUnit();
    if (name == nullptr || value == nullptr || name[0] == 0 || index >= unit->GetCustomObjectCount())
        return 5;
    CXPLCustomObject* object = (*unit->CustomObjects)[index];
    if (object == nullptr)
        return 1;
    const int rc = object->SetProperty(name, value);
    // The change is reported, so that a save knows the unit changed.
    NotifyChanged();
    return rc;
}

int CXPLGraphicUnitEditor::RemoveCustomObjectProperty(uint32_t index, const wchar_t* name)
{
    CXPLGraphicUnit* unit = GetGraphicUnit();
    // A bad name gives 1 here, though SetCustomObjectProperty answers 5 for it.
    if (name == nullptr || name[0] == 0)
        return 1;
    if (index >= unit->GetCustomObjectCount())
        return 5;
    CXPLCustomObject* object = (*unit->CustomObjects)[index];
    if (object == nullptr)
        return 1;
    const int rc = object->RemoveProperty(name);
    // A failed removal leaves the unit unreported, unlike a failed set, which is reported either
    // way.
    if (rc == 0)
        NotifyChanged();
    return rc;
}

int CXPLGraphicUnitEditor::WriteCommonAttributes(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version)
{
    if (writer == nullptr)
        return 5;
    const CXPLGraphicUnit* unit = GetGraphicUnit();
    int rc = WriteIDAttribute(writer);
    if (rc != 0)
        return EosSiteCode(rc, kXPLGraphicWriteID);
    if (unit->Name != nullptr && !unit->Name->IsEmpty() && XPLWriteAttribute(writer, L"Name", *unit->Name) != 0)
        return kXPLGraphicWriteName;
    // Only the invisible state is written; a visible unit is recognised by the missing attribute.
    if (unit->Invisible &&
        XPLWriteAttributeWith(writer, L"Invisible", [&] { return writer->WriteBool(true); }) != 0)
        return kXPLGraphicWriteInvisible;
    const double alpha = unit->Alpha;
    // Full opacity is left out, and so are values outside the range: 0 and 0.5 are written, 1 and
    // 1.5 are not. The first test is needed because the second requires a value above 0.
    const bool writeAlpha = std::fabs(alpha) < kXPLEpsilon || (alpha > 0 && alpha < 1 && std::fabs(alpha - 1) > kXPLEpsilon);
    if (writeAlpha && XPLWriteDoubleAttribute(writer, L"Alpha", alpha) != 0)
        return kXPLGraphicWriteAlpha;
    return 0;
}

int CXPLGraphicUnitEditor::WriteCommonElements(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version)
{
    if (writer == nullptr)
        return 5;
    CXPLGraphicUnit* unit = GetGraphicUnit();
    // Actions whose editor cannot be had are not dropped silently: the
    // write fails, as it does for the annotation. Their writer comes with
    // the actions model.
    if (unit->Actions != nullptr && unit->Actions->GetEditor() == nullptr)
        return 8;
    if (unit->Annotation != nullptr) {
        auto* editor = static_cast<CXPLAnnotationEditor*>(unit->Annotation->GetEditor());
        if (editor == nullptr)
            return 8;
        int rc = writer->StartElement(L"Annot", nullptr);
        if (rc != 0)
            return EosSiteCode(rc, kXPLGraphicWriteAnnotStart);
        rc = editor->WriteXML(writer, subset, version);
        if (rc != 0)
            return EosSiteCode(rc, kXPLGraphicWriteAnnot);
        rc = writer->EndElement(L"Annot", nullptr);
        if (rc != 0)
            return EosSiteCode(rc, kXPLGraphicWriteAnnotEnd);
    }
    constexpr uint32_t kSubsetArchive = 1;
    constexpr int32_t kFirstVersionWithCustomObjects = 257;
    // Subset 1 and versions below 257 leave out custom objects without an error: subset 16 at
    // version 257 writes them, at 256 it does not.
    if (subset != kSubsetArchive && version >= kFirstVersionWithCustomObjects && unit->CustomObjects != nullptr) {
        for (const CXPLCustomObject* object : *unit->CustomObjects) {
            // Empty slots are passed over and do not fail the write.
            if (object == nullptr)
                continue;
            int rc = writer->StartElement(L"CustomObject", nullptr);
            if (rc != 0)
                return EosSiteCode(rc, kXPLGraphicWriteCustomStart);
            rc = object->Write(writer);
            if (rc != 0)
                return EosSiteCode(rc, kXPLGraphicWriteCustom);
            rc = writer->EndElement(L"CustomObject", nullptr);
            if (rc != 0)
                return EosSiteCode(rc, kXPLGraphicWriteCustomEnd);
        }
    }
    return 0;
}

void CXPLGraphicUnitEditor::UpdateCachedBoundary()
{
    CXPLGraphicUnit* unit = GetGraphicUnit();
    // The box is computed into a local, so when GetBoundary fails the earlier cached boundary
    // stays in force.
    __DK_BOX box{0, 0, 0, 0};
    if (unit->GetBoundary(nullptr, &box))
        unit->CachedBoundary = box;
}
