/*
 * Keeps the units of one collection, makes them findable by ID through the maps of the resource
 * part, and writes them as XML. List and maps are filled separately: adding a unit does not
 * register it, and registering does not add it. The kind of the last unit stands for the whole
 * collection and selects its element, the sorting and the poster extraction, while the units of
 * mixed collections choose their own child elements. Page changes for Goto operations share one
 * loop that calls a step on the unit editors and stops at the first failure.
 */
#include "drux/core/XPLBaseUnitCollection.h"

#include "drux/core/XPLBaseUnit.h"
#include "drux/core/XPLDocContext.h"
#include "drux/core/XPLOwnedList.h"
#include "drux/core/XPLSingleResource.h"
#include "drux/pages/XPLVideo.h"
#include "drux/schema/SchemaBuilder.h"
#include "foundation/EosStream.h"
#include "package/xml/XMLWriter.h"

#include <algorithm>
#include <memory>

namespace {

// The kinds whose units are all written as one element name.
struct PlainKind {
    int32_t Kind;
    const wchar_t* Collection;
    const wchar_t* Unit;
};

// Only names are held here. Scripts and functions have a row too, though CollectionElement also
// limits the subsets and versions they are written for.
constexpr PlainKind kPlainKinds[] = {
    {kXPLUnitColorSpace, L"ColorSpaces", L"ColorSpace"},
    {kXPLUnitDrawParam, L"DrawParams", L"DrawParam"},
    {kXPLUnitScript, L"Scripts", L"Script"},
    {kXPLUnitFunction, L"Functions", L"Function"},
    {kXPLUnitText, L"Texts", L"Text"},
    {kXPLUnitPath, L"Paths", L"Path"},
    {kXPLUnitCompositeGraphicUnit, L"CompositeGraphicUnits", L"CompositeGraphicUnit"},
    {kXPLUnitPattern, L"Patterns", L"Pattern"},
};

// Null means the kind has no row; both callers end up reporting that as a bad kind.
const PlainKind* FindPlainKind(int32_t kind)
{
    for (const PlainKind& plain : kPlainKinds) {
        if (plain.Kind == kind)
            return &plain;
    }
    return nullptr;
}

// The element a collection of a kind is written as, and whether the subset
// and the version have it. Null for a kind without an element.
const wchar_t* CollectionElement(int32_t kind, uint32_t subset, int32_t version, bool* written)
{
    *written = true;
    // A case that breaks takes its name from the plain table below the switch and settles at most
    // whether it is written. A case that returns has a name the table cannot give.
    switch (kind) {
    case kXPLUnitScript:
        *written = subset == kXPLSubsetFull && version >= kXPLVersion1_2;
        break;
    case kXPLUnitFunction:
        *written = subset == kXPLSubsetFull;
        break;
    // A collection is known by the kind of its last unit, so both kinds that can share a list must
    // lead to the same element. The image and media pairs below follow the same rule.
    case kXPLUnitEmbeddedFontCluster:
    case kXPLUnitFont:
        return L"Fonts";
    case kXPLUnitImageFileCluster:
    case kXPLUnitImage:
        return L"Images";
    case kXPLUnitAudio:
    case kXPLUnitVideo:
        *written = subset != kXPLSubsetA;
        return L"Media";
    case kXPLUnitShading:
        return L"Shadings";
    case kXPLUnitControl:
        *written = subset == kXPLSubsetFull && version >= kXPLVersion1_1;
        return L"Controls";
    case kXPLUnitTable:
        *written = subset != kXPLSubsetA && version >= kXPLVersion1_1;
        // UnitElement changes the child name at the same version. The two must change together, or
        // a table would stand under a collection element of the other form.
        return version >= kXPLVersion1_3 ? L"CompositeGraphicUnits" : L"Tables";
    default:
        break;
    }
    const PlainKind* plain = FindPlainKind(kind);
    return plain != nullptr ? plain->Collection : nullptr;
}

// The element one unit of a collection of `kind` is written as. Null and
// *code 0 for a unit that is left out, null and a code for a unit that
// does not belong in the collection.
const wchar_t* UnitElement(int32_t kind, const CXPLBaseUnit* unit, int32_t version,
                           int32_t ownVersion, int* code)
{
    static const wchar_t* const kShadings[] = {L"AxialShd", L"RadialShd", L"TriShd"};
    static const wchar_t* const kControls[] = {L"Button",       L"ImageField",    L"CheckBox",
                                               L"RadioGroup",   L"Radio",         L"TextField",
                                               L"RichTextField", L"DropdownList", L"ListBox"};
    *code = 0;
    const int32_t unitKind = unit->GetUnitKind();
    const int32_t subtype = unit->GetUnitSubtype();
    // The switch goes by the collection's kind and then looks at the unit's own kind where a list
    // may be mixed. A video in an image collection therefore gives kXPLCollectionBadImage.
    switch (kind) {
    case kXPLUnitEmbeddedFontCluster:
    case kXPLUnitFont:
        if (unitKind == kXPLUnitEmbeddedFontCluster)
            return L"EmbeddedFontCluster";
        if (unitKind == kXPLUnitFont)
            return L"Font";
        *code = kXPLCollectionBadFont;
        return nullptr;
    case kXPLUnitImageFileCluster:
    case kXPLUnitImage:
        if (unitKind == kXPLUnitImage)
            return L"Image";
        if (unitKind == kXPLUnitImageFileCluster) {
            // Clusters of an older document have no form in the newer versions.
            if (version >= kXPLVersion1_2 && ownVersion < kXPLVersion1_2)
                return nullptr;
            return L"ImageFileCluster";
        }
        *code = kXPLCollectionBadImage;
        return nullptr;
    case kXPLUnitAudio:
    case kXPLUnitVideo:
        if (unitKind == kXPLUnitAudio)
            return L"Audio";
        if (unitKind == kXPLUnitVideo)
            return L"Video";
        *code = kXPLCollectionBadMedia;
        return nullptr;
    case kXPLUnitShading:
        // The subtype is used directly as the index, so 1 gives RadialShd. The range check keeps a
        // unit that reports another number from reading past the table.
        if (subtype >= 0 && subtype <= 2)
            return kShadings[subtype];
        *code = kXPLCollectionBadShading;
        return nullptr;
    case kXPLUnitControl:
        // Control types count from 1 and the table from 0: type 3 reads entry 2, CheckBox. Type 0,
        // the default of units without a subtype, is refused here.
        if (subtype >= 1 && subtype <= 9)
            return kControls[subtype - 1];
        *code = kXPLCollectionBadControl;
        return nullptr;
    case kXPLUnitTable:
        return version >= kXPLVersion1_3 ? L"CompositeGraphicUnit" : L"Table";
    default:
        if (const PlainKind* plain = FindPlainKind(kind))
            return plain->Unit;
        *code = kXPLCollectionBadKind;
        return nullptr;
    }
}

// Null both for a unit without an editor and for an editor of another class, so callers need a
// single check.
CXPLBaseUnitEditor* UnitEditor(CXPLBaseUnit* unit)
{
    return dynamic_cast<CXPLBaseUnitEditor*>(unit->GetEditor());
}

}  // namespace

// ---- CXPLBaseUnitCollection ---------------------------------------------------

CXPLBaseUnitCollection::~CXPLBaseUnitCollection()
{
    // Must come before the deletion: the units' IDs and kinds are read to find their map entries,
    // and an entry left behind would point to a destroyed unit.
    UnregisterUnits();
    XPLDeleteOwnedList(Units);
}

void CXPLBaseUnitCollection::UnregisterUnits()
{
    if (Resource == nullptr || Units == nullptr)
        return;
    auto forget = [](XPLUnitMap* map, const CXPLBaseUnit* unit) {
        if (map == nullptr)
            return;
        auto found = map->find(unit->ID);
        // An entry under this ID may belong to another unit, since a duplicate is never entered.
        // If A and B both have ID 7 and A came first, dropping B finds A here and leaves it
        // registered.
        if (found != map->end() && found->second == unit)
            map->erase(found);
    };
    for (const CXPLBaseUnit* unit : *Units) {
        if (unit == nullptr)
            continue;
        forget(Resource->Units, unit);
        forget(Resource->GetKindMap(unit->GetUnitKind(), false), unit);
    }
}

CXPLEditorObject* CXPLBaseUnitCollection::GetEditor()
{
    return EnsureEditor<CXPLBaseUnitCollectionEditor>(this);
}

int CXPLBaseUnitCollection::BindResource(CXPLSingleResource* resource)
{
    // Recorded before the owner is set, so the collection knows its part even when SetOwner fails.
    Resource = resource;
    return EosSiteCode(SetOwner(resource), kXPLCollectionBindResource);
}

int32_t CXPLBaseUnitCollection::GetKind() const
{
    // In a list with its clusters first, the last unit is an image or font, so that kind is
    // answered for the mix. A null last entry counts like an empty list. Callers rely on a nonzero
    // kind to mean that Units exists and is not empty.
    if (IsEmpty() || Units->back() == nullptr)
        return 0;
    return Units->back()->GetUnitKind();
}

int CXPLBaseUnitCollection::RegisterUnit(CXPLBaseUnit* unit)
{
    if (unit == nullptr)
        return 5;
    if (Resource == nullptr)
        return kXPLCollectionNoResource;
    if (Resource->Units == nullptr)
        return kXPLCollectionNoUnitMap;
    // emplace does not replace an existing entry, so the first unit with an ID stays the one that
    // lookups find. A duplicate answers 0 and does not stop the caller.
    if (!Resource->Units->emplace(unit->ID, unit).second) {
        // The unit's own context comes first and the collection's is the fallback; with neither,
        // the duplicate is skipped without a warning.
        CXPLDocContext* context = unit->Context != nullptr ? unit->Context : Context;
        if (context != nullptr)
            context->ParseLog.AddWarningNumber(kXPLDiagDuplicateUnitID, unit->ID);
        return 0;
    }
    XPLUnitMap* kindMap = Resource->GetKindMap(unit->GetUnitKind(), true);
    if (kindMap == nullptr)
        return kXPLCollectionNoKindMap;
    kindMap->emplace(unit->ID, unit);
    return 0;
}

void CXPLBaseUnitCollection::CollectUnitPartPaths(int64_t id, std::vector<CUnicodeString>& paths) const
{
    if (Units == nullptr)
        return;
    // Searches the list and not the part's maps, so a unit that was added but not registered is
    // found too.
    for (CXPLBaseUnit* unit : *Units) {
        if (unit != nullptr && unit->ID == id) {
            unit->CollectPartPaths(paths);
            return;
        }
    }
}

// ---- CXPLBaseUnitCollectionEditor ---------------------------------------------

int CXPLBaseUnitCollectionEditor::AddUnit(CXPLBaseUnit* unit)
{
    if (unit == nullptr)
        return 5;
    CXPLBaseUnitCollection* collection = GetCollection();
    // The list is created with the first unit; until then a null Units means an empty collection.
    if (collection->Units == nullptr)
        collection->Units = new std::vector<CXPLBaseUnit*>();
    collection->Units->push_back(unit);
    NotifyChanged();
    return 0;
}

bool CXPLBaseUnitCollectionEditor::RemoveUnit(int64_t id, bool destroy)
{
    std::vector<CXPLBaseUnit*>* units = GetCollection()->Units;
    if (units == nullptr)
        return false;
    auto found = std::find_if(units->begin(), units->end(),
                              [id](const CXPLBaseUnit* unit) { return unit != nullptr && unit->ID == id; });
    if (found == units->end())
        return false;
    CXPLBaseUnit* unit = *found;
    // Erased before the deletion, so the list never holds a destroyed unit. Without `destroy` the
    // unit lives on and belongs to the caller, who must already have its pointer because only a
    // flag is returned.
    units->erase(found);
    if (destroy)
        delete unit;
    NotifyChanged();
    return true;
}

void CXPLBaseUnitCollectionEditor::SortClustersFirst()
{
    CXPLBaseUnitCollection* collection = GetCollection();
    const int32_t kind = collection->GetKind();
    int32_t cluster = 0;
    if (kind == kXPLUnitImage)
        cluster = kXPLUnitImageFileCluster;
    else if (kind == kXPLUnitFont)
        cluster = kXPLUnitEmbeddedFontCluster;
    // Zero for other kinds and for an empty collection, whose Units may be null and must not be
    // touched. The change notice goes out in either case.
    if (cluster != 0) {
        // Stable, so the order within each group survives: cluster 1, image 2, cluster 3, image 4
        // becomes 1, 3, 2, 4. A null entry goes with the second group.
        std::stable_partition(collection->Units->begin(), collection->Units->end(),
                              [cluster](const CXPLBaseUnit* unit) {
                                  return unit != nullptr && unit->GetUnitKind() == cluster;
                              });
    }
    NotifyChanged();
}

CXPLBaseUnitCollection* CXPLBaseUnitCollectionEditor::ExtractVideoPosters(
    const std::vector<CXPLBaseUnitCollection*>& collections)
{
    CXPLBaseUnitCollection* collection = GetCollection();
    const int32_t kind = collection->GetKind();
    // Also protects the loop below: an empty collection has kind 0 and returns here, so Units is
    // not null there.
    if (kind != kXPLUnitAudio && kind != kXPLUnitVideo)
        return nullptr;
    auto posters = std::make_unique<CXPLBaseUnitCollection>();
    posters->SetOwner(collection);
    // Set directly and not through BindResource, which would make the resource part the owner in
    // place of this collection.
    posters->SetResource(collection->Resource);

    for (CXPLBaseUnit* unit : *collection->Units) {
        auto* video = dynamic_cast<CXPLVideo*>(unit);
        if (video == nullptr || video->Poster == nullptr)
            continue;
        // The image is looked up by ID. When two videos share a poster, the first one moves it and
        // the second finds nothing more to move.
        const int64_t id = video->Poster->ID;
        for (CXPLBaseUnitCollection* images : collections) {
            auto* postersEditor = static_cast<CXPLBaseUnitCollectionEditor*>(posters->GetEditor());
            if (postersEditor == nullptr)
                break;
            if (images == nullptr || images->GetKind() != kXPLUnitImage || !images->HasEditor())
                continue;
            auto found = std::find_if(images->Units->begin(), images->Units->end(),
                                      [id](const CXPLBaseUnit* image) {
                                          return image != nullptr && image->ID == id;
                                      });
            if (found == images->Units->end())
                continue;
            CXPLBaseUnit* image = *found;
            // Taken out of the old list before it is added to the new one, because each collection
            // destroys the units in its list. The erase cannot disturb the outer loop, which runs
            // over an audio or video collection while this one holds images.
            images->Units->erase(found);
            images->GetEditor()->NotifyChanged();
            postersEditor->AddUnit(image);
            break;
        }
    }
    // Nothing was moved, so the unique_ptr destroys just the empty collection.
    if (posters->IsEmpty())
        return nullptr;
    return posters.release();
}

int CXPLBaseUnitCollectionEditor::ForEachGraphicUnit(int noEditorCode, int failureCode,
                                                     int (*step)(CXPLBaseUnitEditor*, const void*),
                                                     const void* arguments)
{
    CXPLBaseUnitCollection* collection = GetCollection();
    if (collection->IsEmpty() || collection->Units->front() == nullptr ||
        !collection->Units->front()->IsGraphic())
        return 0;
    for (CXPLBaseUnit* unit : *collection->Units) {
        // A null entry counts as a missing editor and ends the pass, unlike in WriteXML, which
        // skips it.
        CXPLBaseUnitEditor* editor = unit != nullptr ? UnitEditor(unit) : nullptr;
        if (editor == nullptr)
            return noEditorCode;
        const int rc = step(editor, arguments);
        // Stops here; units before the failing one keep the change they have already made.
        if (rc != 0)
            return EosSiteCode(rc, failureCode);
    }
    return 0;
}

int CXPLBaseUnitCollectionEditor::ShiftGotoPages(uint32_t pageIndex, int32_t delta, double scale)
{
    // The step is a plain function pointer and its lambda cannot capture, so the values travel
    // through the untyped pointer. The struct may be local because the loop is finished before
    // this method returns.
    struct Shift {
        uint32_t PageIndex;
        int32_t Delta;
        double Scale;
    } const shift = {pageIndex, delta, scale};
    return ForEachGraphicUnit(kXPLCollectionShiftNoEditor, kXPLCollectionShift,
                              [](CXPLBaseUnitEditor* editor, const void* arguments) {
                                  const auto* a = static_cast<const Shift*>(arguments);
                                  return editor->ShiftGotoPages(a->PageIndex, a->Delta, a->Scale);
                              },
                              &shift);
}

int CXPLBaseUnitCollectionEditor::RemoveGotoPages(uint32_t first, uint32_t last)
{
    // The order in the array is the contract with the lambda: entry 0 is the first page, entry 1
    // the last.
    const uint32_t range[2] = {first, last};
    return ForEachGraphicUnit(kXPLCollectionRemoveNoEditor, kXPLCollectionRemove,
                              [](CXPLBaseUnitEditor* editor, const void* arguments) {
                                  const auto* r = static_cast<const uint32_t*>(arguments);
                                  return editor->RemoveGotoPages(r[0], r[1]);
                              },
                              range);
}

void CXPLBaseUnitCollectionEditor::AttachContext(CXPLDocContext& context)
{
    CXPLBaseUnitCollection* collection = GetCollection();
    if (collection->Units != nullptr) {
        for (CXPLBaseUnit* unit : *collection->Units) {
            CXPLEditorObject* editor = unit != nullptr ? unit->GetEditor() : nullptr;
            if (editor == nullptr)
                continue;
            // The unit is attached before it is registered, so registration works with the ID and
            // context it has after the move.
            editor->AttachContext(context);
            collection->RegisterUnit(unit);
        }
    }
    CXPLEditorObject::AttachContext(context);
}

int CXPLBaseUnitCollectionEditor::WriteXML(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version)
{
    if (writer == nullptr)
        return 5;
    CXPLBaseUnitCollection* collection = GetCollection();
    const int32_t kind = collection->GetKind();
    bool written = false;
    const wchar_t* element = CollectionElement(kind, subset, version, &written);
    // An empty collection ends here with kind 0, which is why the loop below can use Units
    // unchecked.
    if (element == nullptr)
        return kXPLCollectionBadKind;
    if (!written)
        return 0;
    // Without a context the target version stands in for the document's own. Then no cluster can
    // count as older than the target, and UnitElement leaves none out.
    const int32_t ownVersion = collection->Context != nullptr ? collection->Context->Version : version;

    int rc = writer->StartElement(element, nullptr);
    if (rc != 0)
        return EosSiteCode(rc, kXPLCollectionStart);
    for (CXPLBaseUnit* unit : *collection->Units) {
        if (unit == nullptr)
            continue;
        int code = 0;
        const wchar_t* child = UnitElement(kind, unit, version, ownVersion, &code);
        if (child == nullptr) {
            if (code != 0)
                return code;
            continue;
        }
        CXPLBaseUnitEditor* editor = UnitEditor(unit);
        // Checked before the child element is started, so a missing editor does not leave an
        // opened child behind.
        if (editor == nullptr)
            return kXPLCollectionUnitNoEditor;
        if ((rc = writer->StartElement(child, nullptr)) != 0)
            return EosSiteCode(rc, kXPLCollectionUnitStart);
        if ((rc = editor->WriteXML(writer, subset, version)) != 0)
            return EosSiteCode(rc, kXPLCollectionUnitContent);
        if ((rc = writer->EndElement(child, nullptr)) != 0)
            return EosSiteCode(rc, kXPLCollectionUnitEnd);
    }
    rc = writer->EndElement(element, nullptr);
    if (rc != 0)
        return EosSiteCode(rc, kXPLCollectionEnd);
    return 0;
}
