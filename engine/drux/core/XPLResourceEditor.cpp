/*
 * Creates, removes, moves and saves the units of resources, with one editor for a single part and
 * one for a list of parts over a shared base. A new unit gets its ID from the document context and
 * goes through AddUnit: the list hands it to its last part, and that part files it in a unit
 * collection, in the ID maps and among its pending units. A save runs the other way: SaveAll
 * offers the fonts of all parts, then SavePart gathers glyph use, writes the part's XML, writes
 * the data files of pending units and takes out the files of removed ones. The part's change guard
 * decides whether the XML is written; pending units are looked at in either case.
 */
#include "drux/core/XPLResourceEditor.h"

#include "drux/core/XPLBaseUnitCollection.h"
#include "drux/core/XPLContainerFile.h"
#include "drux/core/XPLDocContext.h"
#include "drux/core/XPLDocument.h"
#include "drux/core/XPLIDRemapTable.h"
#include "drux/core/XPLResourceCollection.h"
#include "drux/core/XPLRoadMap.h"
#include "drux/core/XPLSingleResource.h"
#include "drux/interactive/XPLButton.h"
#include "drux/interactive/XPLCheckBox.h"
#include "drux/interactive/XPLDropdownList.h"
#include "drux/interactive/XPLImageField.h"
#include "drux/interactive/XPLListBox.h"
#include "drux/interactive/XPLRadioGroup.h"
#include "drux/interactive/XPLTextField.h"
#include "drux/pages/XPLAudio.h"
#include "drux/pages/XPLAxialShd.h"
#include "drux/pages/XPLColorSpace.h"
#include "drux/pages/XPLCompositeGraphicUnit.h"
#include "drux/pages/XPLCompositeGraphicUnitEditor.h"
#include "drux/pages/XPLDrawParam.h"
#include "drux/pages/XPLFunction.h"
#include "drux/pages/XPLGraphicUnit.h"
#include "drux/pages/XPLPage.h"
#include "drux/pages/XPLPath.h"
#include "drux/pages/XPLPattern.h"
#include "drux/pages/XPLPatternEditor.h"
#include "drux/pages/XPLRadialShd.h"
#include "drux/pages/XPLTriShd.h"
#include "drux/pages/XPLVideo.h"
#include "drux/pages/images/XPLImage.h"
#include "drux/pages/images/XPLImageData.h"
#include "drux/pages/images/XPLImageEditor.h"
#include "drux/pages/images/XPLImageFileCluster.h"
#include "drux/text/XPLEmbeddedFontInfo.h"
#include "drux/text/XPLFontEngine.h"
#include "drux/text/XPLScript.h"
#include "drux/text/XPLText.h"
#include "drux/text/XPLTextEditor.h"
#include "drux/text/fonts/XPLFont.h"
#include "drux/text/fonts/XPLFontDownloader.h"
#include "drux/text/truetype/XPLEmbeddedFontCluster.h"
#include "drux/text/truetype/XPLEmbeddedFontClusterEditor.h"
#include "foundation/EosFile.h"
#include "foundation/EosStream.h"
#include "package/xda/XDAContainer.h"
#include "package/xml/XMLWriter.h"
#include "drux/security/XPLModelStream.h"
#include "drux/security/XPLSecurity.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// The encodings of a written part: binary XML, or deflated text for the
// text subset; data files are deflated; an empty marker entry is stored.
constexpr int kResEditBinaryXML = 1;
constexpr int kResEditDeflated = 2;
constexpr int kResEditStored = 255;

// The collection a unit of the kind joins: font clusters with fonts, image
// file clusters with images, audio with video.
int32_t ResEditCollectionGroup(int32_t kind)
{
    // AddUnit puts both the kind of a held collection and the kind of the new unit through this
    // mapping before comparing them. A font added to a part that holds just a font cluster
    // therefore joins the cluster's collection, and the other way round, whichever came first.
    switch (kind) {
    case kXPLUnitEmbeddedFontCluster:
        return kXPLUnitFont;
    case kXPLUnitImageFileCluster:
        return kXPLUnitImage;
    case kXPLUnitAudio:
        return kXPLUnitVideo;
    default:
        return kind;
    }
}

// The document whose resources hold the part: the first document up the
// owner chain (a composite unit's own part lies below its unit's part);
// null when none.
CXPLDocument* ResEditDocumentOf(CXPLObject* object)
{
    // The walk looks at no more than 64 objects, so an owner chain that runs in a circle ends with
    // null instead of going on for ever.
    for (int depth = 0; object != nullptr && depth < 64; ++depth, object = object->Owner) {
        if (auto* document = dynamic_cast<CXPLDocument*>(object))
            return document;
    }
    return nullptr;
}

CXPLBaseUnitCollectionEditor* ResEditCollectionEditor(CXPLBaseUnitCollection* collection)
{
    return collection != nullptr ? static_cast<CXPLBaseUnitCollectionEditor*>(collection->GetEditor()) : nullptr;
}

CXPLResourceEditor* ResEditEditorOf(CXPLResource* resource)
{
    return resource != nullptr ? dynamic_cast<CXPLResourceEditor*>(resource->GetEditor()) : nullptr;
}

// The container file's editor when it holds new bytes for its part.
CXPLContainerFileEditor* ResEditReplacedFile(CXPLContainerFile& file)
{
    // Asking for the editor may create it, so having an editor does not yet mean that the bytes
    // were replaced. New bytes come as a source file or as data in memory; with neither, the
    // callers leave the stored file as it is.
    auto* editor = static_cast<CXPLContainerFileEditor*>(file.GetEditor());
    if (editor == nullptr || (editor->SourceFile.IsEmpty() && editor->SourceData.IsEmpty()))
        return nullptr;
    return editor;
}

}  // namespace

// ---- CXPLResourceEditor -------------------------------------------------------------

CXPLResourceEditor::CXPLResourceEditor(CXPLResource* resource) : CXPLEditorObject(resource) {}

CXPLResource* CXPLResourceEditor::GetResource() const
{
    return static_cast<CXPLResource*>(Object);
}

void* CXPLResourceEditor::QueryInterface(int32_t identifier)
{
    if (identifier == kXEKIIDResourceEditor)
        return static_cast<IXEKResourceEditor*>(this);
    if (identifier == kXEKIIDResource)
        return static_cast<IXEKResource*>(GetResource());
    return GetResource()->QueryInterface(identifier);
}

// Takes the unit over: when AddUnit refuses it, it is deleted here and the answer is null, so a
// caller must go on with the returned pointer and not with the one it passed in.
CXPLBaseUnit* CXPLResourceEditor::AddCreatedUnit(CXPLBaseUnit* unit, CXPLSingleResource** receiver)
{
    CXPLDocContext* context = GetResource()->Context;
    // The ID has to be set before AddUnit, since RegisterUnit files the unit in the part's maps
    // under the ID it has at that moment.
    unit->ID = context != nullptr ? context->NextUnitID() : 0;
    if (AddUnit(unit, false, receiver) != 0) {
        delete unit;
        return nullptr;
    }
    return unit;
}

IXEKBaseUnit* CXPLResourceEditor::CreateResourceUnit(int32_t code)
{
    CXPLBaseUnit* unit = nullptr;
    switch (code) {
    case 7:
        unit = new CXPLColorSpace();
        break;
    case 8:
        unit = new CXPLDrawParam();
        break;
    case 10:
        unit = new CXPLFont();
        break;
    case 11:
        unit = new CXPLScript();
        break;
    case 12:
        unit = new CXPLFunction();
        break;
    // A code that is not listed ends here, before an ID is taken from the context and before the
    // part is touched.
    default:
        return nullptr;
    }
    unit = AddCreatedUnit(unit, nullptr);
    if (unit == nullptr)
        return nullptr;
    // The engine learns of the font only after the part has accepted it. The other way round, a
    // refused font would be deleted by AddCreatedUnit while the engine had already been given it.
    if (auto* font = dynamic_cast<CXPLFont*>(unit)) {
        CXPLDocContext* context = GetResource()->Context;
        if (context != nullptr && context->FontEngine != nullptr)
            context->FontEngine->AddFont(font);
    }
    return static_cast<IXEKBaseUnit*>(unit);
}

IXEKGraphicUnit* CXPLResourceEditor::CreateGraphicUnit(int32_t code)
{
    CXPLGraphicUnit* unit = nullptr;
    switch (code) {
    case 13:
        unit = new CXPLText();
        break;
    case 14:
        unit = new CXPLPath();
        break;
    case 16:
        unit = new CXPLImage();
        break;
    case 17:
        unit = new CXPLAudio();
        break;
    case 18:
        unit = new CXPLVideo();
        break;
    case 19:
        unit = new CXPLCompositeGraphicUnit();
        break;
    case 21:
        unit = new CXPLAxialShd();
        break;
    case 22:
        unit = new CXPLRadialShd();
        break;
    case 23:
        unit = new CXPLTriShd();
        break;
    case 24:
        unit = new CXPLPattern();
        break;
    default:
        return nullptr;
    }
    // A new path is built (empty) at once; its editor adds the commands.
    if (auto* path = dynamic_cast<CXPLPath*>(unit))
        path->InitNewPath();
    // This editor may stand for a list of parts, so the part that really took the unit is known
    // only from AddUnit. A composite unit needs that very part as its resources.
    CXPLSingleResource* receiver = nullptr;
    if (AddCreatedUnit(unit, &receiver) == nullptr)
        return nullptr;
    // The editors are asked for after the unit has joined a part, because a request for an editor
    // climbs the owner chain, and the unit has no owner before AddUnit sets one.
    if (auto* composite = dynamic_cast<CXPLCompositeGraphicUnit*>(unit)) {
        if (auto* editor = dynamic_cast<CXPLCompositeGraphicUnitEditor*>(composite->GetEditor()))
            editor->SetResources(receiver);
    } else if (auto* pattern = dynamic_cast<CXPLPattern*>(unit)) {
        if (auto* editor = dynamic_cast<CXPLPatternEditor*>(pattern->GetEditor()))
            editor->CreateCellContent();
    }
    return static_cast<IXEKGraphicUnit*>(unit->QueryInterface(kXEKIIDGraphicUnit));
}

IXEKBaseUnit* CXPLResourceEditor::CreateControl(int32_t code)
{
    CXPLBaseUnit* unit = nullptr;
    // These codes are a numbering of their own and are not the codes of CreateResourceUnit: 8
    // makes a dropdown list here and drawing parameters there.
    switch (code) {
    case 1:
        unit = new CXPLButton();
        break;
    case 2:
        unit = new CXPLImageField();
        break;
    case 3:
        unit = new CXPLCheckBox();
        break;
    case 4:
        unit = new CXPLRadioGroup();
        break;
    case 6:
        unit = new CXPLTextField();
        break;
    case 8:
        unit = new CXPLDropdownList();
        break;
    case 9:
        unit = new CXPLListBox();
        break;
    default:
        return nullptr;
    }
    unit = AddCreatedUnit(unit, nullptr);
    return unit != nullptr ? static_cast<IXEKBaseUnit*>(unit) : nullptr;
}

int CXPLResourceEditor::RemoveUnitWithFiles(int32_t kind, int64_t id)
{
    // The two flags mean that the unit's files are not kept and that the unit is destroyed. The
    // files are merely noted here; SavePart takes them out of the package later.
    return RemoveUnit(kind, id, false, true);
}

// ---- CXPLSingleResourceEditor -------------------------------------------------------

CXPLSingleResourceEditor::CXPLSingleResourceEditor(CXPLSingleResource* resource) : CXPLResourceEditor(resource) {}

CXPLSingleResource* CXPLSingleResourceEditor::GetSingle() const
{
    return static_cast<CXPLSingleResource*>(Object);
}

int CXPLSingleResourceEditor::ChildChanged(int detail)
{
    // The detail is not looked at: any notice from below marks the part as modified, which makes
    // the next SavePart write its XML again.
    Guard.MarkModified(this);
    return 0;
}

int CXPLSingleResourceEditor::NotifyStructureChanged()
{
    // This sets a flag of its own. SavePart tests Begun and Modified, so a change of structure
    // alone does not make it write the part.
    Guard.MarkStructureChanged(this);
    return 0;
}

void CXPLSingleResourceEditor::AttachContext(CXPLDocContext& context)
{
    CXPLSingleResource* resource = GetSingle();
    // The maps are keyed by unit ID, and units can take new IDs while they move into another
    // context. The old entries go before the collections attach, so that no unit stays filed under
    // an ID it no longer has.
    if (resource->Units != nullptr)
        resource->Units->clear();
    for (XPLUnitMap* map : resource->KindUnits) {
        if (map != nullptr)
            map->clear();
    }
    if (resource->Collections != nullptr) {
        for (CXPLBaseUnitCollection* collection : *resource->Collections) {
            if (CXPLBaseUnitCollectionEditor* editor = ResEditCollectionEditor(collection))
                editor->AttachContext(context);
        }
    }
    // The part itself changes over last. While its collections attach above, it still has the
    // context it comes from, and the change is reported once they are done.
    CXPLEditorObject::AttachContext(context);
}

// Runs the step on the editor of each collection and stops at the first failure; collections
// already handled keep their change. The caller gives two codes so that its result tells a
// collection without an editor from a step that failed. A null entry in the list counts as one
// without an editor.
int CXPLSingleResourceEditor::EachCollection(int noEditor, int failed,
                                             const std::function<int(CXPLBaseUnitCollectionEditor&)>& step)
{
    CXPLSingleResource* resource = GetSingle();
    if (resource->Collections == nullptr)
        return 0;
    for (CXPLBaseUnitCollection* collection : *resource->Collections) {
        CXPLBaseUnitCollectionEditor* editor = ResEditCollectionEditor(collection);
        if (editor == nullptr)
            return noEditor;
        if (int rc = step(*editor); rc != 0)
            return EosSiteCode(rc, failed);
    }
    return 0;
}

int CXPLSingleResourceEditor::ShiftGotoPages(uint32_t pageIndex, int32_t delta, double scale)
{
    return EachCollection(kXPLResEditShiftNoEditor, kXPLResEditShift, [&](CXPLBaseUnitCollectionEditor& editor) {
        return editor.ShiftGotoPages(pageIndex, delta, scale);
    });
}

int CXPLSingleResourceEditor::RemoveGotoPages(uint32_t first, uint32_t last)
{
    return EachCollection(kXPLResEditRemoveGotoNoEditor, kXPLResEditRemoveGoto,
                          [&](CXPLBaseUnitCollectionEditor& editor) { return editor.RemoveGotoPages(first, last); });
}

int CXPLSingleResourceEditor::AddPendingUnit(CXPLBaseUnit* unit)
{
    if (unit == nullptr)
        return 5;
    std::vector<CXPLBaseUnit*>& pending = GetSingle()->PendingUnits;
    // A unit is listed once however often it is reported, so that its data files are written once
    // in a save.
    if (std::find(pending.begin(), pending.end(), unit) == pending.end())
        pending.push_back(unit);
    return 0;
}

// The part's Units map must already exist when this is called, while a missing kind map is passed
// over. An entry with the same ID is replaced in both maps, so the unit registered last is the one
// that lookups find.
void CXPLSingleResourceEditor::RegisterUnit(CXPLBaseUnit* unit, bool dataInPlace)
{
    CXPLSingleResource* resource = GetSingle();
    (*resource->Units)[unit->ID] = unit;
    if (XPLUnitMap* map = resource->GetKindMap(unit->GetUnitKind(), true))
        (*map)[unit->ID] = unit;
    if (!dataInPlace)
        AddPendingUnit(unit);
}

void CXPLSingleResourceEditor::UnregisterUnit(int64_t id, int32_t kind, CXPLBaseUnit* unit)
{
    CXPLSingleResource* resource = GetSingle();
    for (XPLUnitMap* map : {resource->Units, resource->GetKindMap(kind, false)}) {
        if (map == nullptr)
            continue;
        // The entry goes only if it is this very unit. When another unit has been registered under
        // the same ID since, its entry stays and it can still be found.
        auto found = map->find(id);
        if (found != map->end() && found->second == unit)
            map->erase(found);
    }
    // The unit must leave the pending list too. RemoveUnit may destroy it right after this call,
    // and the next SavePart would otherwise walk over a dead pointer.
    std::vector<CXPLBaseUnit*>& pending = resource->PendingUnits;
    pending.erase(std::remove(pending.begin(), pending.end(), unit), pending.end());
}

// Files a unit in this part. On a result other than 0 the unit still has to be disposed of by the
// caller, as AddCreatedUnit does. With dataInPlace set, the unit's files are taken as already
// stored, so it does not become pending and gets no folder for new files.
int CXPLSingleResourceEditor::AddUnit(CXPLBaseUnit* unit, bool dataInPlace, CXPLSingleResource** receiver)
{
    if (unit == nullptr)
        return 8;
    const int32_t kind = unit->GetUnitKind();
    if (kind < 1 || kind > kXPLUnitKindLast)
        return kXPLResEditBadKind;
    CXPLSingleResource* resource = GetSingle();
    if (resource->Collections == nullptr)
        resource->Collections = new std::vector<CXPLBaseUnitCollection*>();
    CXPLBaseUnitCollection* collection = nullptr;
    for (CXPLBaseUnitCollection* held : *resource->Collections) {
        // An empty collection is never chosen, even when one is at hand: a new collection is made
        // beside it, and OrderUnitCollections deletes the empty one at the next write.
        if (held != nullptr && !held->IsEmpty() &&
            ResEditCollectionGroup(held->GetKind()) == ResEditCollectionGroup(kind)) {
            collection = held;
            break;
        }
    }
    if (collection == nullptr) {
        auto made = std::make_unique<CXPLBaseUnitCollection>();
        // The collection needs its owner before its editor is requested below, since the request
        // is granted through the owner chain that starts at this part.
        made->SetOwner(resource);
        made->SetResource(resource);
        resource->Collections->push_back(made.get());
        collection = made.release();
    }
    CXPLBaseUnitCollectionEditor* collectionEditor = ResEditCollectionEditor(collection);
    if (collectionEditor == nullptr)
        return 8;
    unit->SetOwner(collection);
    unit->ReadSegmentID = resource->ReadSegmentID;
    unit->SegmentID = resource->SegmentID;
    if (int rc = collectionEditor->AddUnit(unit); rc != 0)
        return rc;
    // Registration waits until the collection has taken the unit. A refused unit thus leaves no
    // entry in the maps or in the pending list, and its caller can delete it.
    RegisterUnit(unit, dataInPlace);
    if (!dataInPlace) {
        switch (kind) {
        case kXPLUnitFont:
            static_cast<CXPLFont*>(unit)->SetBaseFolder(resource->GetBaseLoc());
            break;
        case kXPLUnitAudio:
        case kXPLUnitVideo:
        case kXPLUnitImage:
            // Their editors take the part's base location when they are made.
            unit->GetEditor();
            break;
        default:
            break;
        }
    }
    // When the call came through a list of parts, this is how the caller learns which part
    // received the unit.
    if (receiver != nullptr)
        *receiver = resource;
    // The owner's answer to the notice is dropped on purpose of the result: the unit has joined by
    // now, and the caller gets 0 for that.
    Guard.MarkModifiedAndReport(this);
    return 0;
}

// Answers 1 when a unit was taken out and 0 when none matched, so a list of parts knows whether to
// ask the next one. ID and kind must both match; a unit of another kind with the same ID stays.
int CXPLSingleResourceEditor::RemoveUnit(int32_t kind, int64_t id, bool keepFiles, bool destroy)
{
    CXPLSingleResource* resource = GetSingle();
    if (resource->Collections == nullptr)
        return 0;
    for (CXPLBaseUnitCollection* collection : *resource->Collections) {
        if (collection == nullptr || collection->Units == nullptr)
            continue;
        auto found = std::find_if(collection->Units->begin(), collection->Units->end(), [&](CXPLBaseUnit* unit) {
            return unit != nullptr && unit->ID == id && unit->GetUnitKind() == kind;
        });
        if (found == collection->Units->end())
            continue;
        CXPLBaseUnitCollectionEditor* collectionEditor = ResEditCollectionEditor(collection);
        if (collectionEditor == nullptr)
            continue;
        CXPLBaseUnit* unit = *found;
        // The paths are asked for while the unit is still whole, since it may be destroyed below.
        // They wait in DeletedPaths until SavePart has checked that no other unit names the same
        // files.
        if (!keepFiles)
            unit->CollectPartPaths(resource->DeletedPaths);
        // The order matters: maps and pending list first, then the pages that may refer to the
        // unit, and the collection last. With destroy set the pointer must not be used after the
        // collection's RemoveUnit, so everything that compares or passes it comes before.
        UnregisterUnit(id, kind, unit);
        // The pages that may place the unit let it go before it leaves: the
        // page of a page's part, every page and template page of the
        // document for its public parts. Their references stay bound to a
        // unit that is only taken out (its caller keeps it alive), and let
        // go of one that is destroyed.
        const CXPLBaseUnit* destroyed = destroy ? unit : nullptr;
        if (resource->Page != nullptr) {
            resource->Page->ForgetUnit(id);
            resource->Page->ForgetResourceUnit(destroyed);
        } else if (CXPLDocument* document = ResEditDocumentOf(resource)) {
            document->ForgetResourceUnit(id, destroyed);
        }
        if (collectionEditor->RemoveUnit(id, destroy)) {
            Guard.MarkModifiedAndReport(this);
            return 1;
        }
    }
    return 0;
}

void CXPLSingleResourceEditor::OfferFonts(CXPLFontDownloader* downloader)
{
    CXPLSingleResource* resource = GetSingle();
    if (downloader == nullptr || resource->Collections == nullptr)
        return;
    // The fonts first, in document order: the list is copied, since the
    // new cluster joins the part's collections.
    std::vector<CXPLFont*> fonts;
    for (CXPLBaseUnitCollection* collection : *resource->Collections) {
        if (collection == nullptr || collection->Units == nullptr)
            continue;
        for (CXPLBaseUnit* unit : *collection->Units) {
            if (unit != nullptr && unit->GetUnitKind() == kXPLUnitFont)
                fonts.push_back(static_cast<CXPLFont*>(unit));
        }
    }
    int64_t cluster = 0;
    for (CXPLFont* font : fonts) {
        if (!downloader->Qualifies(font))
            continue;
        // The cluster is made when the first suitable font turns up and then serves the rest. With
        // three fonts of which the second and third qualify, it is made at the second and used for
        // both. If it cannot be made, the result is 0 and the loop ends without offering further
        // fonts.
        if (cluster == 0 && (cluster = downloader->CreateCluster(resource)) == 0)
            break;
        downloader->AddFontUse(cluster, font);
    }
    // Having a cluster does not mean that a font was really put into it, so the downloader gets
    // the chance to take an empty one away again.
    if (cluster != 0)
        downloader->DropClusterIfEmpty(cluster);
}

int CXPLSingleResourceEditor::GatherFontUse(CXPLFontDownloader* downloader)
{
    CXPLSingleResource* resource = GetSingle();
    if (downloader == nullptr || resource->Units == nullptr)
        return 0;
    // The fonts are offered before the loop below for two reasons: the downloader has to know them
    // before texts report their glyphs, and a new cluster joins this part, which should not happen
    // while its unit map is being walked.
    OfferFonts(downloader);
    for (const auto& [id, unit] : *resource->Units) {
        if (auto* text = dynamic_cast<CXPLText*>(unit)) {
            if (auto* editor = dynamic_cast<CXPLTextEditor*>(text->GetEditor()))
                editor->CollectUsedGlyphs(downloader);
        } else if (auto* composite = dynamic_cast<CXPLCompositeGraphicUnit*>(unit)) {
            // A composite unit has a part of its own with texts inside. The same call on that
            // part's editor reaches them, and composites nested deeper are reached in the same
            // way.
            if (CXPLResourceEditor* own = ResEditEditorOf(composite->OwnResource))
                own->GatherFontUse(downloader);
        }
    }
    return 0;
}

void CXPLSingleResourceEditor::OrderUnitCollections()
{
    // The table gives the order in which the kinds are written, and it is a filter as well: a
    // collection whose kind is not in it is never placed and goes in the last loop.
    static const int32_t kOrder[] = {7, 8, 9, 10, 12, 11, 18, 17, 14, 20, 13, 15, 16, 25, 24, 19, 26};
    CXPLSingleResource* resource = GetSingle();
    if (resource->Collections == nullptr)
        return;
    // The work is done on a copy, and the part keeps its own list until the new one is complete
    // and takes its place at the end.
    std::vector<CXPLBaseUnitCollection*> old = *resource->Collections;
    std::vector<CXPLBaseUnitCollection*> ordered;
    std::set<CXPLBaseUnitCollection*> placed;
    for (int32_t kind : kOrder) {
        for (CXPLBaseUnitCollection* collection : old) {
            if (collection == nullptr || placed.count(collection) != 0 || collection->IsEmpty() ||
                collection->GetKind() != kind)
                continue;
            CXPLBaseUnitCollectionEditor* editor = ResEditCollectionEditor(collection);
            if (editor != nullptr) {
                editor->SortClustersFirst();
                if (kind == kXPLUnitVideo || kind == kXPLUnitAudio) {
                    // The posters are pushed before the collection they came from, so that the
                    // images are written ahead of the videos that show them. Entering them in the
                    // placed set keeps them from being placed a second time, or deleted below,
                    // should they turn up in the old list.
                    if (CXPLBaseUnitCollection* posters = editor->ExtractVideoPosters(old)) {
                        posters->SetOwner(resource);
                        ordered.push_back(posters);
                        placed.insert(posters);
                    }
                }
            }
            ordered.push_back(collection);
            placed.insert(collection);
        }
    }
    // Collections left out are empty (or of no kind a part holds): they go.
    for (CXPLBaseUnitCollection* collection : old) {
        // Only what the loops above did not place is deleted here. A collection that is in the
        // placed set now belongs to the new list.
        if (collection != nullptr && placed.count(collection) == 0)
            delete collection;
    }
    *resource->Collections = std::move(ordered);
}

int CXPLSingleResourceEditor::WriteXML(IEosStream* stream, uint32_t subset, int32_t version)
{
    if (stream == nullptr)
        return 5;
    CXPLSingleResource* resource = GetSingle();
    std::unique_ptr<IEosXMLSAXWriter> writer(CreateXMLSAXStreamWriter(stream, resource->PartPath));
    if (writer == nullptr)
        return kXPLResEditWriteNoWriter;
    EosXMLWriterOptions options;
    options.noBOM = 1;
    if (int rc = writer->StartDocument(&options); rc != 0)
        return EosSiteCode(rc, kXPLResEditWriteStart);
    if (int rc = writer->StartElement(L"Res", nullptr); rc != 0)
        return EosSiteCode(rc, kXPLResEditWriteRes);

    // The base location relative to the part's folder, without its "/".
    const CUnicodeString base = resource->GetBaseLoc();
    const std::wstring part(resource->PartPath.GetBuffer() != nullptr ? resource->PartPath.GetBuffer() : L"");
    // The folder keeps its closing slash: "/Doc_0/Res.xml" gives "/Doc_0/". For a path without a
    // slash find_last_of answers npos, npos + 1 wraps round to 0, and the folder is empty.
    const std::wstring folder = part.substr(0, part.find_last_of(L'/') + 1);
    CUnicodeString relative = base;
    writer->MakeRelativePath(relative);
    std::wstring text(relative.GetBuffer() != nullptr ? relative.GetBuffer() : L"", relative.GetLength());
    // When the base location is the part's own folder, the attribute is written as a single dot,
    // whatever the relative path came out as.
    if (std::wstring(base.GetBuffer() != nullptr ? base.GetBuffer() : L"") == folder)
        text = L".";
    // Closing slashes are cut, but one character is always left: "Res/" becomes "Res", while a
    // lone "/" stays as it is.
    while (text.size() > 1 && (text.back() == L'/' || text.back() == L'\\'))
        text.pop_back();
    int rc = writer->StartAttribute(L"BaseLoc");
    if (rc == 0)
        rc = writer->WriteText(text.c_str(), -1, true);
    if (rc == 0)
        rc = writer->EndAttribute();
    if (rc != 0)
        return EosSiteCode(rc, kXPLResEditWriteRes);
    // The writer gets its new base after BaseLoc has been written and not before, since that
    // attribute had to be worked out from the part's folder and not from the base it names.
    writer->SetBasePath(base);

    if (resource->Collections != nullptr && !resource->Collections->empty()) {
        // Ordering replaces the list of collections and may delete some of them, so it has to be
        // finished before the loop starts to walk that list.
        OrderUnitCollections();
        for (CXPLBaseUnitCollection* collection : *resource->Collections) {
            CXPLBaseUnitCollectionEditor* editor = ResEditCollectionEditor(collection);
            if (editor == nullptr)
                return 8;
            if ((rc = editor->WriteXML(writer.get(), subset, version)) != 0)
                return EosSiteCode(rc, kXPLResEditWriteCollection);
        }
    }
    if ((rc = writer->EndElement(L"Res", nullptr)) != 0)
        return EosSiteCode(rc, kXPLResEditWriteResEnd);
    if ((rc = writer->EndDocument()) != 0)
        return EosSiteCode(rc, kXPLResEditWriteEnd);
    return 0;
}

int CXPLSingleResourceEditor::WritePendingUnit(CXPLBaseUnit* unit, uint32_t subset, int32_t version,
                                               CXPLFontDownloader* downloader)
{
    CXPLSingleResource* resource = GetSingle();
    CXPLDocContext* context = resource->Context;
    // Writes the data files that belong to one unit; the unit's own element is part of the XML and
    // is not touched here. A kind without data files, and a unit with nothing new to store,
    // answers 0. The context is used without a test, since SavePart has already made sure of it.
    switch (unit->GetUnitKind()) {
    case kXPLUnitEmbeddedFontCluster: {
        const CUnicodeString& path = static_cast<CXPLEmbeddedFontCluster*>(unit)->Location;
        if (path.IsEmpty())
            return 0;
        // The entry holds a single zero byte. It is written with a default crypt record and not,
        // as the other files here are, with one from GetSavePartCryptInfo.
        static const uint8_t kMarker[1] = {0};
        return EosSiteCode(context->WritePartBytes(path, kMarker, 1, XPLCryptInfo(), kResEditStored),
                           kXPLResEditSaveClusterEntry);
    }
    case kXPLUnitFont: {
        auto* font = static_cast<CXPLFont*>(unit);
        __XPL_EMBEDDEDFONTINFO* embedded = font->EmbeddedFont;
        if (embedded == nullptr)
            return 0;
        // Without a cluster the font's own bytes become a file, which needs a name: bytes without
        // a file name are an error and not a silent skip. A font in a cluster is stored by the
        // cluster instead.
        if (embedded->Cluster == nullptr && embedded->Data != nullptr && embedded->DataSize > 0) {
            if (embedded->FontFile.IsEmpty())
                return kXPLResEditSaveFontData;
            const XPLCryptInfo crypt =
                context->GetSavePartCryptInfo(0, embedded->FontFile, resource->SaveSegmentID);
            return EosSiteCode(context->WritePartBytes(embedded->FontFile, embedded->Data, embedded->DataSize, crypt,
                                                       kResEditDeflated),
                               kXPLResEditSaveFontFile);
        }
        CXPLEmbeddedFontCluster* cluster = embedded->Cluster;
        // Several fonts may share one cluster, and each of them leads here. In an ordinary save
        // the first one writes the cluster and clears the mark, so the others find nothing left to
        // do.
        if (cluster != nullptr && cluster->Modified) {
            auto* editor = static_cast<CXPLEmbeddedFontClusterEditor*>(cluster->GetEditor());
            if (editor == nullptr)
                return kXPLResEditSaveFontCluster;
            if (int rc = editor->SavePart(); rc != 0)
                return EosSiteCode(rc, kXPLResEditSaveFontCluster);
            // When every part is being rewritten the mark stays, and the cluster still counts as
            // modified for a later save.
            if (!context->RewriteAll)
                cluster->Modified = false;
        }
        return 0;
    }
    case kXPLUnitImage: {
        auto* image = static_cast<CXPLImage*>(unit);
        // Only image data that lies in a file of the package has something to write back. Other
        // data kinds, or no data at all, end here with 0.
        if (image->Data.Data == nullptr || image->Data.Data->GetKind() != kXPLImageDataFile)
            return 0;
        CXPLContainerFile& file = static_cast<CXPLImageFileData*>(image->Data.Data)->File;
        CXPLContainerFileEditor* editor = ResEditReplacedFile(file);
        if (editor == nullptr)
            return 0;
        // Two records are needed because the stored file may lie under another segment than the
        // one it is to be written under. The first opens what is there now, the second closes what
        // is written.
        const XPLCryptInfo read = context->GetPartCryptInfo(0, file.Path, resource->ReadSegmentID);
        const XPLCryptInfo write = context->GetSavePartCryptInfo(0, file.Path, resource->SaveSegmentID);
        return EosSiteCode(editor->WriteBack(read, write), kXPLResEditSaveImage);
    }
    case kXPLUnitAudio:
    case kXPLUnitVideo: {
        CXPLContainerFile& file = static_cast<CXPLMedia*>(unit)->File;
        CXPLContainerFileEditor* editor = ResEditReplacedFile(file);
        if (editor == nullptr)
            return 0;
        const XPLCryptInfo read = context->GetPartCryptInfo(0, file.Path, resource->ReadSegmentID);
        const XPLCryptInfo write = context->GetSavePartCryptInfo(0, file.Path, resource->SaveSegmentID);
        return EosSiteCode(editor->WriteBack(read, write), kXPLResEditSaveMedia);
    }
    case kXPLUnitCompositeGraphicUnit: {
        auto* composite = static_cast<CXPLCompositeGraphicUnit*>(unit);
        // A composite unit without a part of its own has nothing beyond its element. Otherwise its
        // editor saves that part under the segments of the part that holds the unit.
        if (composite->OwnResource == nullptr)
            return 0;
        auto* editor = dynamic_cast<CXPLCompositeGraphicUnitEditor*>(composite->GetEditor());
        if (editor == nullptr)
            return kXPLResEditSaveComposite;
        return EosSiteCode(
            editor->Save(subset, version, downloader, resource->ReadSegmentID, resource->SaveSegmentID),
            kXPLResEditSaveComposite);
    }
    default:
        return 0;
    }
}

int CXPLSingleResourceEditor::SavePart(uint32_t subset, int32_t version, CXPLFontDownloader* downloader)
{
    CXPLSingleResource* resource = GetSingle();
    CXPLDocContext* context = resource->Context;
    druxns::IEosContainer* package = context != nullptr ? context->GetContainer() : nullptr;
    if (package == nullptr)
        return kXPLResEditSaveNoPackage;
    // The gathering comes before the test of the change guard and before the XML is written,
    // because it can add a font cluster to this part, and that cluster has to appear in the XML.
    GatherFontUse(downloader);
    // A page's own part (and the files of its units) is written under the
    // key of the segment that holds the page in the descriptor the save
    // writes: a new segmentation moves it from one key to another.
    if (resource->Page != nullptr) {
        const CXPLSecurity* saving = context->GetSecurity();
        // Without a protecting descriptor the segment is set to 0, so that one left from an
        // earlier save is not used again.
        resource->SetSaveSegmentID(saving != nullptr && saving->IsProtected()
                                       ? saving->GetSegmentIDOfPage(resource->Page->PageNumber)
                                       : 0);
    }
    const bool rewriteAll = context->RewriteAll;
    // A change that has begun counts as well as one that was marked, so a part under edit is
    // written even if nothing reported a modification yet.
    const bool writesPart = Guard.Begun || Guard.Modified || rewriteAll;
    if (writesPart) {
        const XPLCryptInfo crypt = context->GetSavePartCryptInfo(0, resource->PartPath, resource->SaveSegmentID);
        XPLModelStreamPtr stream = XPLNewModelStream();
        if (stream == nullptr)
            return kXPLResEditSaveStream;
        const int encoding = subset == kXPLSubsetA ? kResEditDeflated : kResEditBinaryXML;
        // (Writing makes the units' editors, whose start may report a
        // change: whether the part changed is taken before.)
        const bool unchanged = !Guard.Begun && !Guard.Modified;
        if (int rc = WriteXML(stream.get(), subset, version); rc != 0) {
            // A part that holds a unit this model cannot write yet (a form
            // control) is carried as it is stored when every part is
            // written again (into another package, or under new keys), when
            // it is unchanged and keeps its format.
            const bool carried = rewriteAll && unchanged && version == context->Version &&
                                 subset == context->Subset && CopyStoredPart(encoding) == 0;
            if (!carried)
                return EosSiteCode(rc, kXPLResEditSaveXML);
        } else if (int rc = context->WritePartFromStream(resource->PartPath, stream.get(), crypt, encoding);
                   rc != 0) {
            return EosSiteCode(rc, kXPLResEditSavePart);
        }
        // The XML is stored by now, and its buffer is let go before the data files are read into
        // memory.
        stream.reset();
        if (rewriteAll) {
            // The copy has to come before the pending units. It writes the bytes as they are
            // stored, and WritePendingUnit then puts replaced files over them; in the other order
            // the old bytes would win.
            if (int rc = CopyUnitFiles(version); rc != 0)
                return EosSiteCode(rc, kXPLResEditSaveCopyFiles);
        }
    }
    // The pending units are written also when the part itself is as stored:
    // a composite unit whose own part changed (a unit in it edited) leaves
    // its unit element, and so this part, unchanged. A unit's write may add
    // nothing to the list, but work on a copy so that a unit editor
    // reporting back cannot move the list under us.
    const std::vector<CXPLBaseUnit*> pending = resource->PendingUnits;
    for (CXPLBaseUnit* unit : pending) {
        if (unit == nullptr)
            continue;
        if (int rc = WritePendingUnit(unit, subset, version, downloader); rc != 0)
            return rc;
    }
    if (writesPart) {
        // Files are taken out in an ordinary save only. A full rewrite copies what the units still
        // in the part name, so a removed unit's files are not carried along.
        if (!rewriteAll && !resource->DeletedPaths.empty()) {
            // A data file that a unit still in the part names (two units
            // may share one file) stays.
            std::vector<CUnicodeString> kept;
            resource->CollectPartPaths(kept);
            auto isKept = [&](const CUnicodeString& path) {
                return std::find(kept.begin(), kept.end(), path) != kept.end();
            };
            std::vector<CUnicodeString> removed;
            for (const CUnicodeString& path : resource->DeletedPaths) {
                // An entry type of 0 stands for a path the package does not have. A file that was
                // never stored, or that an earlier save already took out, is therefore not asked
                // for again.
                if (!isKept(path) && package->GetEntryType(path.GetBuffer()) != 0)
                    removed.push_back(path);
            }
            // So does one that a unit of another part of the document names
            // (a page's part and the document's share one folder). When a
            // part cannot be read, what it names is not known, and every
            // file stays.
            if (!removed.empty()) {
                if (CXPLDocument* document = ResEditDocumentOf(resource)) {
                    // The document adds its paths to the same list that isKept searches, so the
                    // test below covers both this part and the rest. Say A, B and C are noted,
                    // this part still names A, and B is not in the package: C is left, and it
                    // stays too if a page's part names it.
                    if (document->CollectUnitDataPaths(kept) != 0)
                        removed.clear();
                }
            }
            for (const CUnicodeString& path : removed) {
                if (isKept(path))
                    continue;
                // If one removal fails, the save stops with DeletedPaths still complete. The next
                // save tries the remaining ones again and passes over those already gone.
                if (int rc = package->RemoveEntry(path.GetBuffer()); rc != 0)
                    return EosSiteCode(rc, kXPLResEditSaveDelete);
            }
        }
        if (rewriteAll) {
            // The full rewrite ends the change but leaves PendingUnits and DeletedPaths as they
            // are, unlike the ordinary save below.
            if (!context->IsSavingToTarget())
                EndChange();
            return 0;
        }
    }
    // While the save goes to a separate target, all change state stays, because the document's own
    // package has not received these changes and a later save to it must still find them.
    if (!context->IsSavingToTarget()) {
        resource->DeletedPaths.clear();
        resource->PendingUnits.clear();
        EndChange();
    }
    return 0;
}

// Carries the part over without going through the model: the stored bytes are opened under the
// read segment and written under the save segment. Nothing in them is changed, which is why
// SavePart allows this only for an unchanged part that keeps its version and subset.
int CXPLSingleResourceEditor::CopyStoredPart(int encoding)
{
    CXPLSingleResource* resource = GetSingle();
    CXPLDocContext* context = resource->Context;
    uint8_t* bytes = nullptr;
    int64_t size = 0;
    const XPLCryptInfo read = context->GetPartCryptInfo(0, resource->PartPath, resource->ReadSegmentID);
    int rc = context->ReadPartBytes(resource->PartPath, read, &bytes, &size, true);
    // A read that succeeds but gives no bytes skips the write and ends with 1, so that SavePart
    // does not take the part as carried and reports the failure of the XML instead.
    if (rc == 0 && bytes != nullptr) {
        const XPLCryptInfo write = context->GetSavePartCryptInfo(0, resource->PartPath, resource->SaveSegmentID);
        rc = context->WritePartBytes(resource->PartPath, bytes, size, write, encoding);
    }
    delete[] bytes;
    return rc != 0 ? rc : bytes == nullptr ? 1 : 0;
}

int CXPLSingleResourceEditor::CopyUnitFiles(int32_t version)
{
    CXPLSingleResource* resource = GetSingle();
    CXPLDocContext* context = resource->Context;
    if (context == nullptr || context->GetContainer() == nullptr)
        return kXPLResEditCopyNoPackage;
    if (resource->Units == nullptr)
        return 0;
    // Tiny pictures became parts of their own in 1.2: a copy into 1.2 or
    // later writes each as the BMP part its writer named and leaves the
    // image file clusters behind; a copy of a later document into 1.1 or
    // earlier writes its clusters in the format those versions read.
    const int32_t documentVersion = context->Version;
    // At most one of the two is true. From 1.1 to 1.2 is upward, from 1.2 to 1.1 is downward; from
    // 1.2 to 1.2 both are false and the files are copied as they are.
    const bool upward = documentVersion < kXPLImageBmpPartVersion && version >= kXPLImageBmpPartVersion;
    const bool downward = documentVersion >= kXPLImageBmpPartVersion && version < kXPLImageBmpPartVersion;
    // Whatever the bytes come from, they are written deflated and under the save segment, so all
    // copies made here end up under the key of the part that names them.
    auto write = [&](const CUnicodeString& path, const uint8_t* bytes, int64_t size) {
        const XPLCryptInfo crypt = context->GetSavePartCryptInfo(0, path, resource->SaveSegmentID);
        return context->WritePartBytes(path, bytes, size, crypt, kResEditDeflated);
    };
    for (const auto& [id, unit] : *resource->Units) {
        if (unit == nullptr)
            continue;
        if (auto* composite = dynamic_cast<CXPLCompositeGraphicUnit*>(unit)) {
            if (composite->OwnResource != nullptr) {
                auto* editor = dynamic_cast<CXPLSingleResourceEditor*>(composite->OwnResource->GetEditor());
                if (editor != nullptr) {
                    // The composite unit's own part takes both segments of the part around it
                    // before its files are copied, since its files are opened and closed with
                    // them. After that the unit itself goes through the steps below like any
                    // other.
                    composite->OwnResource->ReadSegmentID = resource->ReadSegmentID;
                    composite->OwnResource->SaveSegmentID = resource->SaveSegmentID;
                    if (int rc = editor->CopyUnitFiles(version); rc != 0)
                        return rc;
                }
            }
        }
        if (unit->GetUnitKind() == kXPLUnitImageFileCluster) {
            auto* cluster = static_cast<CXPLImageFileCluster*>(unit);
            // An upward copy has no use for the clusters, and one without a location names no file
            // to write. Both are passed over, and so is the plain copy at the end of the loop.
            if (upward || cluster->BaseLoc.IsEmpty())
                continue;
            if (downward) {
                uint8_t* bytes = nullptr;
                uint32_t length = 0;
                // ReadData may have set the pointer before it failed, so it is freed on this way
                // out as well; delete[] on null does nothing.
                if (cluster->ReadData(&bytes, &length) != 0 || bytes == nullptr) {
                    delete[] bytes;
                    continue;  // a cluster that cannot be had is left out
                }
                const int rc = write(cluster->BaseLoc, bytes, length);
                delete[] bytes;
                if (rc != 0)
                    return rc;
                continue;
            }
        }
        if (upward && unit->GetUnitKind() == kXPLUnitImage) {
            auto* image = static_cast<CXPLImage*>(unit);
            auto* editor = dynamic_cast<CXPLImageEditor*>(image->GetEditor());
            // The converted data holds the file name that was given to the picture when the XML
            // was written. For that reason SavePart calls WriteXML before this method: without a
            // name there is no path to write the picture to, and it is passed over.
            const CXPLImageFileData* converted = editor != nullptr ? editor->GetConvertedData() : nullptr;
            if (image->Data.Data != nullptr && image->Data.Data->GetKind() == kXPLImageDataTiny &&
                converted != nullptr && !converted->File.GetPath().IsEmpty()) {
                uint8_t* bytes = nullptr;
                uint64_t length = 0;
                // Three things must hold before anything is written: the call succeeds, there is a
                // buffer, and its length is above zero. In the other cases the buffer is freed and
                // the loop goes on.
                if (image->Data.Data->GetBitmapFile(&bytes, &length) == 0 && bytes != nullptr && length > 0) {
                    const int rc = write(converted->File.GetPath(), bytes, static_cast<int64_t>(length));
                    delete[] bytes;
                    if (rc != 0)
                        return rc;
                } else {
                    delete[] bytes;
                }
            }
        }
        std::vector<CUnicodeString> paths;
        unit->CollectPartPaths(paths);
        for (const CUnicodeString& path : paths) {
            const XPLCryptInfo read = context->GetPartCryptInfo(0, path, resource->ReadSegmentID);
            uint8_t* bytes = nullptr;
            int64_t size = 0;
            // A failed read and a failed write are treated differently. A file that cannot be read
            // costs just that file, while a write that fails ends the whole copy with its code.
            if (context->ReadPartBytes(path, read, &bytes, &size, true) != 0 || bytes == nullptr) {
                delete[] bytes;
                continue;  // bytes that cannot be had are left out
            }
            const int rc = write(path, bytes, size);
            delete[] bytes;
            if (rc != 0)
                return rc;
        }
    }
    return 0;
}

// ---- CXPLResourceCollectionEditor ---------------------------------------------------

CXPLResourceCollectionEditor::CXPLResourceCollectionEditor(CXPLResourceCollection* collection)
    : CXPLResourceEditor(collection)
{
}

CXPLResourceCollection* CXPLResourceCollectionEditor::GetCollection() const
{
    return static_cast<CXPLResourceCollection*>(Object);
}

void* CXPLResourceCollectionEditor::QueryInterface(int32_t identifier)
{
    if (identifier == kXEKIIDResourceCollectionEditor)
        return static_cast<IXEKResourceCollectionEditor*>(this);
    if (identifier == kXEKIIDResourceCollection)
        return static_cast<IXEKResourceCollection*>(GetCollection());
    return CXPLResourceEditor::QueryInterface(identifier);
}

void CXPLResourceCollectionEditor::AttachContext(CXPLDocContext& context)
{
    // The parts attach before the collection does, so the collection reports its change when its
    // parts already have the new context. Parts that are null or refuse an editor are passed over.
    for (CXPLSingleResource* resource : GetCollection()->Resources) {
        if (CXPLEditorObject* editor = resource != nullptr ? resource->GetEditor() : nullptr)
            editor->AttachContext(context);
    }
    CXPLEditorObject::AttachContext(context);
}

// Works on the parts as EachCollection does on the collections of one part: it stops at the first
// failure, and a null part or one without an editor gives the first code. Parts before the failure
// keep what the step did to them.
int CXPLResourceCollectionEditor::EachPart(int noEditor, int failed,
                                           const std::function<int(CXPLResourceEditor&)>& step)
{
    for (CXPLSingleResource* resource : GetCollection()->Resources) {
        CXPLResourceEditor* editor = ResEditEditorOf(resource);
        if (editor == nullptr)
            return noEditor;
        if (int rc = step(*editor); rc != 0)
            return EosSiteCode(rc, failed);
    }
    return 0;
}

int CXPLResourceCollectionEditor::ShiftGotoPages(uint32_t pageIndex, int32_t delta, double scale)
{
    return EachPart(kXPLResCollShiftNoEditor, kXPLResCollShift,
                    [&](CXPLResourceEditor& editor) { return editor.ShiftGotoPages(pageIndex, delta, scale); });
}

int CXPLResourceCollectionEditor::RemoveGotoPages(uint32_t first, uint32_t last)
{
    return EachPart(kXPLResCollRemoveGotoNoEditor, kXPLResCollRemoveGoto,
                    [&](CXPLResourceEditor& editor) { return editor.RemoveGotoPages(first, last); });
}

int CXPLResourceCollectionEditor::AddUnit(CXPLBaseUnit* unit, bool dataInPlace, CXPLSingleResource** receiver)
{
    CXPLResourceCollection* collection = GetCollection();
    // A document or page may have no part yet. One is made on the spot, so that a first unit can
    // be added without any preparation by the caller.
    if (collection->Resources.empty()) {
        CXPLSingleResource* made = nullptr;
        if (int rc = InsertResource(static_cast<uint32_t>(collection->Resources.size()), &made); rc != 0)
            return EosSiteCode(rc, kXPLResCollAddAppend);
    }
    // New units go into the last part of the list. The list cannot be empty here, which back()
    // requires.
    CXPLResourceEditor* editor = ResEditEditorOf(collection->Resources.back());
    if (editor == nullptr)
        return kXPLResCollAddNoEditor;
    return EosSiteCode(editor->AddUnit(unit, dataInPlace, receiver), kXPLResCollAdd);
}

// Asks the parts in order and stops at the first that removed the unit. If none did, the request
// goes up to the parent, so a call on a page's resources can take a unit out of the document's
// public ones.
int CXPLResourceCollectionEditor::RemoveUnit(int32_t kind, int64_t id, bool keepFiles, bool destroy)
{
    CXPLResourceCollection* collection = GetCollection();
    for (CXPLSingleResource* resource : collection->Resources) {
        CXPLResourceEditor* editor = ResEditEditorOf(resource);
        if (editor != nullptr && editor->RemoveUnit(kind, id, keepFiles, destroy) == 1)
            return 1;
    }
    CXPLResourceEditor* parent = ResEditEditorOf(collection->Parent);
    return parent != nullptr && parent->RemoveUnit(kind, id, keepFiles, destroy) == 1 ? 1 : 0;
}

int CXPLResourceCollectionEditor::InsertResource(uint32_t index, CXPLSingleResource** made)
{
    CXPLResourceCollection* collection = GetCollection();
    if (collection->BaseFolder.IsEmpty())
        return kXPLResCollInsertNoFolder;
    CXPLDocContext* context = collection->Context;
    if (context == nullptr || context->RoadMap == nullptr)
        return kXPLResCollInsertNoRoadMap;
    CUnicodeString path;
    // The name is settled before the part is made, so a failure here leaves the list as it was and
    // nothing to free.
    if (int rc = context->RoadMap->MakeResourcePartName(collection->BaseFolder, path); rc != 0)
        return EosSiteCode(rc, kXPLResCollInsertName);
    auto* resource = new CXPLSingleResource(collection, path, collection);
    resource->Page = collection->Page;
    resource->SetBaseLoc(CUnicodeString(L"Res"));
    // An index beyond the end is taken as the end: 9 in a list of 3 parts inserts at 3, which
    // appends.
    const size_t at = std::min<size_t>(index, collection->Resources.size());
    collection->Resources.insert(collection->Resources.begin() + static_cast<std::ptrdiff_t>(at), resource);
    // A new part is written at the next save even while it holds nothing.
    if (auto* editor = dynamic_cast<CXPLSingleResourceEditor*>(resource->GetEditor()))
        editor->Guard.MarkModified(editor);
    if (made != nullptr)
        *made = resource;
    NotifyChanged();
    return 0;
}

// Moves all parts of another collection into this one in three passes: names for every part, new
// IDs for their units, then the move itself. What can fail with a code lies in the first pass,
// before any part, unit or list has been changed.
int CXPLResourceCollectionEditor::AppendResourcesFrom(CXPLResourceCollection* source, CXPLDocContext* target,
                                                      int64_t segmentID)
{
    if (source == nullptr)
        return 5;
    if (target == nullptr || target->RoadMap == nullptr)
        return kXPLResCollAppendNoRoadMap;
    CXPLResourceCollection* collection = GetCollection();
    struct Move {
        CXPLSingleResource* Part;
        CXPLSingleResourceEditor* Editor;
        CUnicodeString PartPath;
        CUnicodeString DataFolder;
    };
    std::vector<Move> moves;
    // Every name first: a part that cannot move stops the whole move before
    // anything has changed.
    for (CXPLSingleResource* part : source->Resources) {
        if (part == nullptr)
            continue;
        auto* editor = dynamic_cast<CXPLSingleResourceEditor*>(part->GetEditor());
        if (editor == nullptr)
            return kXPLResCollAppendNoEditor;
        Move move{part, editor, CUnicodeString(), CUnicodeString()};
        if (int rc = target->RoadMap->MakeResourcePartName(collection->BaseFolder, move.PartPath); rc != 0)
            return EosSiteCode(rc, kXPLResCollAppendName);
        CUnicodeString name;
        if (int rc = target->RoadMap->MakeResourceFolder(move.PartPath, name); rc != 0)
            return EosSiteCode(rc, kXPLResCollAppendFolder);
        // The folder name is added directly, so the directory has to end in a slash: "/Doc_0/" and
        // "Res_1" give "/Doc_0/Res_1/", which becomes the place of the part's data files.
        GetFileDirectory(move.PartPath, move.DataFolder);
        move.DataFolder += name;
        move.DataFolder += L"/";
        moves.push_back(move);
    }
    // Units that do not take a new ID as they move (everything but graphic
    // units and references) take one now, before anything that names them
    // moves, so that no moved unit shares an ID with one of this document.
    if (target->UnitIDs == nullptr)
        target->SetMaxUnitID(0);
    for (const Move& move : moves) {
        if (move.Part->Units == nullptr)
            continue;
        for (const auto& [id, unit] : *move.Part->Units) {
            // Only the unit's own ID changes; the key in the map stays, so walking the map is not
            // disturbed. The outdated keys are cleared when the part attaches to its new context
            // below.
            if (unit != nullptr && dynamic_cast<CXPLGraphicUnit*>(unit) == nullptr)
                unit->ID = target->UnitIDs->Add(id);
        }
    }
    for (const Move& move : moves) {
        CXPLSingleResource* part = move.Part;
        // Units named by others move first (colour spaces before drawing
        // parameters, images before the videos that show them...).
        move.Editor->OrderUnitCollections();
        // The record takes a copy of the part's old read segment now, because that field is
        // overwritten further down. It tells the attaching units where their files go and which
        // segments they leave and enter.
        const XPLAttachRecord record{move.DataFolder, part->ReadSegmentID, segmentID};
        target->ImportRecord = &record;
        move.Editor->AttachContext(*target);
        // The context holds only a pointer to a local record, so it has to be cleared before this
        // round of the loop ends and the record is gone.
        target->ImportRecord = nullptr;
        // The part gets its new path, folder and segments after its units have attached; until
        // then its own fields still describe the place it comes from.
        part->SetPartPath(move.PartPath);
        part->BaseLoc = move.DataFolder;
        part->BaseLocResolved = true;
        part->SetSaveSegmentID(segmentID);
        part->ReadSegmentID = segmentID;
        part->Page = collection->Page;
        // Both links are turned to this collection: the owner for editing requests and change
        // notices, the parent for unit lookups, which from now on go up this document's chain.
        part->SetOwner(collection);
        part->Parent = collection;
        // The part has a new name and nothing is stored under it yet. Without the mark SavePart
        // could take it as unchanged and leave it out.
        move.Editor->Guard.MarkModified(move.Editor);
        collection->Resources.push_back(part);
    }
    // The moved parts are still in the source's list as well. From here on that list is no more
    // than a set of borrowed pointers, and this collection is the one that deletes the parts.
    source->OwnsResources = false;
    NotifyChanged();
    return 0;
}

int CXPLResourceCollectionEditor::ImportResources(CXPLResourceCollection* source, int64_t segmentID)
{
    return AppendResourcesFrom(source, GetCollection()->Context, segmentID);
}

IXEKResource* CXPLResourceCollectionEditor::InsertResource(uint32_t index)
{
    CXPLSingleResource* made = nullptr;
    if (InsertResource(index, &made) != 0 || made == nullptr)
        return nullptr;
    return static_cast<IXEKResource*>(made);
}

IXEKResource* CXPLResourceCollectionEditor::AppendResource()
{
    return InsertResource(static_cast<uint32_t>(GetCollection()->Resources.size()));
}

int CXPLResourceCollectionEditor::RemoveResource(uint32_t index)
{
    CXPLResourceCollection* collection = GetCollection();
    if (index >= collection->Resources.size())
        return 5;
    CXPLSingleResource* resource = collection->Resources[index];
    // The part leaves the list before it is deleted, so the list never holds a dead pointer. A
    // collection that does not own its parts just lets go of it.
    collection->Resources.erase(collection->Resources.begin() + static_cast<std::ptrdiff_t>(index));
    if (collection->OwnsResources)
        delete resource;
    return NotifyChanged();
}

int CXPLResourceCollectionEditor::SaveAll(uint32_t subset, int32_t version, CXPLFontDownloader* downloader)
{
    // The fonts of all parts are offered before the first part is saved. A text in the first part
    // may use a font that lies in the second, and its glyphs are gathered while the first part is
    // being saved.
    if (downloader != nullptr) {
        for (CXPLSingleResource* resource : GetCollection()->Resources) {
            if (auto* editor =
                    resource != nullptr ? dynamic_cast<CXPLSingleResourceEditor*>(resource->GetEditor()) : nullptr)
                editor->OfferFonts(downloader);
        }
    }
    for (CXPLSingleResource* resource : GetCollection()->Resources) {
        auto* editor = resource != nullptr ? dynamic_cast<CXPLSingleResourceEditor*>(resource->GetEditor()) : nullptr;
        // A part without an editor was passed over in the loop above, but here it ends the save
        // with an error, since the part could not be written. The parts before it are already
        // saved by then.
        if (editor == nullptr)
            return kXPLResCollSaveNoEditor;
        if (int rc = editor->SavePart(subset, version, downloader); rc != 0)
            return EosSiteCode(rc, kXPLResCollSave);
    }
    return 0;
}
