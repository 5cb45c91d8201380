/*
 * Edits a composite graphic unit in place and carries it through saving, copying and attaching to
 * another document context. The changes go straight into the unit's own fields; the methods that
 * alter its size, pictures or content then drop its kept rendering and give the change notice, so
 * the next drawing starts afresh. Pictures and the own resource part live in a folder named after
 * the unit's ID, which needs a context with a road map. Saving is split in three: the XML element,
 * the own resource part, and the copies of the data parts the element names. Attaching maps the
 * stored IDs and hands the new context down to the own resource, the data parts and the content.
 */
#include "drux/pages/XPLCompositeGraphicUnitEditor.h"

#include "drux/core/XPLBaseUnitCollection.h"
#include "drux/core/XPLDocContext.h"
#include "drux/core/XPLIDRemapTable.h"
#include "drux/core/XPLResourceEditor.h"
#include "drux/core/XPLRoadMap.h"
#include "drux/core/XPLSingleResource.h"
#include "drux/core/XPLXMLWriting.h"
#include "drux/pages/XPLContent.h"
#include "drux/pages/XPLContentEditor.h"
#include "drux/pages/XPLGraphicRef.h"
#include "drux/pages/XPLGraphicRefEditor.h"
#include "drux/pages/XPLGraphicUnitEnumerator.h"
#include "foundation/EosStream.h"
#include "foundation/NumberText.h"
#include "package/xda/XDAContainer.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Encoding chain of the written picture parts.
constexpr int kCompositePartEncoding = 2;
// The layer argument AddGraphicRef passes to the content's editor for each new reference.
constexpr int32_t kCompositeBodyLayer = 4;
// In this subset WriteXML leaves out the function and an image mask; an alpha array is still
// written.
constexpr uint32_t kCompositeSubsetA = 1;

CUnicodeString CompositeIDText(int64_t id)
{
    return CUnicodeString(IntegerWideText(id).c_str());
}

// Matches the depths the unit's end check accepts when loading, so a mask that passes here is not
// turned down for its depth when read back.
bool CompositeValidDepth(uint32_t bits)
{
    return bits == 1 || bits == 2 || bits == 4 || bits == 8 || bits == 16 || bits == 32;
}

// The size an alpha array takes from its unit when it states none.
uint32_t CompositeRoundedSide(double size)
{
    // Rounds up as loading does: a side of 100.2 gives 101.
    const double rounded = std::ceil(size);
    // A size of 0 or less, NaN or one beyond 32 bits fails the comparisons and gives 0, so the
    // cast never sees a value it cannot hold.
    return rounded >= 1 && rounded <= 4294967295.0 ? static_cast<uint32_t>(rounded) : 0;
}

// Does nothing for an absent file, so callers can pass the optional thumbnail and substitution
// unchecked.
void CompositeAttachPart(CXPLContainerFile* file, CXPLDocContext& context, const CXPLBaseUnit& unit)
{
    if (file == nullptr)
        return;
    // The record is built from the file's present path and the unit's two segment IDs, so both
    // must still be in place when this is called.
    if (auto* editor = static_cast<CXPLContainerFileEditor*>(file->GetEditor()))
        editor->AttachContext(context, XPLAttachRecord::InFolderOf(file->GetPath(), unit.ReadSegmentID, unit.SegmentID));
}

// Copies one data part to the target under the path it already has. A missing file, an empty path
// or a file without an editor has nothing to copy and counts as success; `code` tells the caller
// which of the parts failed.
int CompositeCopyPart(CXPLContainerFile* file, const CXPLBaseUnit& unit, CXPLDocContext* target, int64_t segmentID,
                      int code)
{
    if (file == nullptr || file->GetPath().IsEmpty())
        return 0;
    auto* editor = static_cast<CXPLContainerFileEditor*>(file->GetEditor());
    if (editor == nullptr)
        return 0;
    return EosSiteCode(editor->CopyToPart(unit.ReadSegmentID, segmentID, target, file->GetPath()), code);
}

}  // namespace

// Each face is cast to its interface before it becomes a void pointer: with several base classes
// the addresses can differ, and a caller casting back would otherwise get the wrong one.
void* CXPLCompositeGraphicUnitEditor::QueryInterface(int32_t identifier)
{
    switch (identifier) {
    case kXEKIIDCompositeGraphicUnit:
        return static_cast<IXEKCompositeGraphicUnit*>(GetComposite());
    case kXEKIIDCompositeGraphicUnitEditor:
        return static_cast<IXEKCompositeGraphicUnitEditor*>(this);
    default:
        return CXPLGraphicUnitEditor::QueryInterface(identifier);
    }
}

int CXPLCompositeGraphicUnitEditor::ChangedUnit()
{
    GetComposite()->DropCachedImage();
    return NotifyChanged();
}

// The rendering contains what the children drew, so a replaced child makes it stale even though
// the unit's own fields are the same.
int CXPLCompositeGraphicUnitEditor::ChildReplaced(CXPLObject* child, int detail)
{
    GetComposite()->DropCachedImage();
    return CXPLGraphicUnitEditor::ChildReplaced(child, detail);
}

// Takes any value. One that is not positive is stored too: the unit then draws nothing and
// WriteXML refuses it with 1110. The notice's result is dropped, so this returns 0 in every case.
int CXPLCompositeGraphicUnitEditor::SetWidth(double width)
{
    GetComposite()->Width = width;
    // The unit's box is (0, 0, width, height), so a boundary kept from before must follow the new
    // size.
    UpdateCachedBoundary();
    ChangedUnit();
    return 0;
}

int CXPLCompositeGraphicUnitEditor::SetHeight(double height)
{
    GetComposite()->Height = height;
    UpdateCachedBoundary();
    ChangedUnit();
    return 0;
}

// Gives the folder for the unit's files below the base location of the part that holds the unit,
// or below the road map's root when no such part is set. Two units with different IDs thus ask for
// different folder names.
int CXPLCompositeGraphicUnitEditor::UnitFolder(CUnicodeString& folder) const
{
    const CXPLCompositeGraphicUnit* unit = GetComposite();
    CXPLRoadMap* roadMap = unit->Context != nullptr ? unit->Context->RoadMap : nullptr;
    if (roadMap == nullptr)
        return kXPLCompositeStoreNoRoadMap;
    const CUnicodeString base =
        unit->ParentResource != nullptr ? unit->ParentResource->GetBaseLoc() : roadMap->GetRoot();
    return roadMap->MakeCompositeUnitFolder(base, CompositeIDText(unit->ID), folder);
}

// Returns the existing part or makes an empty one. Null when the context, the road map or a name
// is missing; the unit is then unchanged, since its fields are set after the last check.
CXPLSingleResource* CXPLCompositeGraphicUnitEditor::GetOrCreateResource()
{
    CXPLCompositeGraphicUnit* unit = GetComposite();
    if (unit->OwnResource != nullptr)
        return unit->OwnResource;
    if (unit->Context == nullptr || unit->Context->RoadMap == nullptr)
        return nullptr;
    CUnicodeString folder;
    CUnicodeString part;
    if (UnitFolder(folder) != 0 || unit->Context->RoadMap->MakeResourcePartName(folder, part) != 0)
        return nullptr;
    // The holding part is given as parent, so units the new, still empty part lacks can be looked
    // up there.
    auto* resource = new CXPLSingleResource(unit, part, unit->ParentResource);
    resource->SetBaseLoc(CUnicodeString(L"Res"));
    unit->OwnResource = resource;
    // From here on the content's references are looked up in the new part instead of the one that
    // holds the unit.
    unit->ContentResource = resource;
    // WriteXML writes the "Res" element from this path; left empty, the saved element would not
    // name the part.
    unit->Res = part;
    ChangedUnit();
    return resource;
}

IXEKResource* CXPLCompositeGraphicUnitEditor::GetOrCreateResourceFace()
{
    CXPLSingleResource* resource = GetOrCreateResource();
    return resource != nullptr ? static_cast<IXEKResource*>(resource) : nullptr;
}

// Writes a picture as a new part and points the unit at it. `file` is a reference to the unit's
// own pointer, so a container file made here becomes the unit's and is destroyed with it.
int CXPLCompositeGraphicUnitEditor::StoreDataPart(const XPLFileData* data, CXPLContainerFile*& file,
                                                  const wchar_t* name)
{
    CXPLCompositeGraphicUnit* unit = GetComposite();
    CXPLDocContext* context = unit->Context;
    if (context == nullptr)
        return kXPLCompositeStoreNoContext;
    if (context->RoadMap == nullptr)
        return kXPLCompositeStoreNoRoadMap;
    CUnicodeString folder;
    if (int rc = UnitFolder(folder); rc != 0)
        return EosSiteCode(rc, kXPLCompositeStoreFolder);
    CUnicodeString path;
    // The name is made from the given file name, the unit's ID and the kind of picture, so
    // thumbnail and substitution can share one folder.
    if (int rc = context->RoadMap->MakeImageFileName(folder, data->Name, CompositeIDText(unit->ID), name, path);
        rc != 0)
        return EosSiteCode(rc, kXPLCompositeStoreName);
    if (int rc = context->WritePartBytes(path, data->Data, data->Length, XPLCryptInfo(), kCompositePartEncoding);
        rc != 0)
        return EosSiteCode(rc, kXPLCompositeStoreWrite);
    // Made after the write has succeeded: a failed first store leaves the pointer null, which the
    // unit reads as having no such picture.
    if (file == nullptr) {
        file = new CXPLContainerFile();
        file->SetOwner(unit);
    }
    // The old part goes only now that the new one is written, so a failure
    // above leaves the unit with the picture it had.
    const CUnicodeString old = file->GetPath();
    // When the new name equals the old one, the write has already gone to that path, and removing
    // the entry would take away the new picture.
    if (!old.IsEmpty() && !(old == path) && context->GetContainer() != nullptr)
        context->GetContainer()->RemoveEntry(old.GetBuffer());
    file->Path = path;
    ChangedUnit();
    return 0;
}

// Null or empty data is refused before anything is written, so this call cannot be used to clear
// the thumbnail.
int CXPLCompositeGraphicUnitEditor::SetThumbnail(const XPLFileData* data)
{
    CXPLCompositeGraphicUnit* unit = GetComposite();
    if (unit->Context == nullptr || data == nullptr || data->Length <= 0 || data->Data == nullptr)
        return kXPLCompositeBadThumbnail;
    return EosSiteCode(StoreDataPart(data, unit->Thumbnail, L"Thumbnail"), kXPLCompositeStoreThumbnail);
}

int CXPLCompositeGraphicUnitEditor::SetSubstitution(const XPLFileData* data)
{
    CXPLCompositeGraphicUnit* unit = GetComposite();
    if (unit->Context == nullptr || data == nullptr || data->Length <= 0 || data->Data == nullptr)
        return kXPLCompositeBadSubstitution;
    return EosSiteCode(StoreDataPart(data, unit->Substitution, L"Substitution"), kXPLCompositeStoreSubstitution);
}

// Ties the unit to the part that holds it and makes sure it has a content with layers. A unit that
// already has a content keeps it, and the call then ends without a change notice.
int CXPLCompositeGraphicUnitEditor::SetResources(CXPLSingleResource* resource)
{
    CXPLCompositeGraphicUnit* unit = GetComposite();
    unit->SetParentResource(resource);
    // The own resource part goes first as the place to find units; the holding part serves only a
    // unit without one. A place already set beside an own resource is kept.
    if (unit->ContentResource == nullptr || unit->OwnResource == nullptr)
        unit->ContentResource = unit->OwnResource != nullptr ? static_cast<CXPLResource*>(unit->OwnResource)
                                                             : static_cast<CXPLResource*>(resource);
    if (unit->Content != nullptr)
        return 0;
    auto* content = new CXPLContent();
    // The owner is set before the editor is asked for, and the unit destroys the content from now
    // on.
    content->SetOwner(unit);
    unit->Content = content;
    auto* editor = static_cast<CXPLContentEditor*>(content->GetEditor());
    if (editor == nullptr)
        return kXPLCompositeEditNoContentEditor;
    if (int rc = editor->EnsureLayers(); rc != 0)
        return EosSiteCode(rc, kXPLCompositeEditEnsureLayers);
    ChangedUnit();
    return 0;
}

// Makes the content on first use. A null reference adds nothing, yet the content is still made and
// the notice still given.
void CXPLCompositeGraphicUnitEditor::AddGraphicRef(CXPLBaseUnit* reference)
{
    CXPLCompositeGraphicUnit* unit = GetComposite();
    if (unit->Content == nullptr) {
        unit->Content = new CXPLContent();
        unit->Content->SetOwner(unit);
    }
    if (reference != nullptr) {
        if (auto* editor = static_cast<CXPLContentEditor*>(unit->Content->GetEditor()))
            editor->AddGraphicRef(kCompositeBodyLayer, reference);
    }
    ChangedUnit();
}

// Shrinks the unit to the box around its references and moves them so that this box starts at (0,
// 0). Returns the corner the box had before: a caller that moves the unit's placement by it keeps
// the drawing where it was. Without references nothing changes and the result is (0, 0).
__DK_POS CXPLCompositeGraphicUnitEditor::FitToContent()
{
    CXPLCompositeGraphicUnit* unit = GetComposite();
    if (unit->Content == nullptr)
        return __DK_POS{0, 0};
    std::vector<CXPLGraphicRef*> references;
    {
        // The references are gathered first and the enumerator destroyed at the end of this block,
        // so none is moved while the walk is under way.
        std::unique_ptr<CXPLGraphicUnitEnumerator> walk(unit->Content->CreateUnitEnumerator());
        while (walk != nullptr && walk->MoveNext())
            references.push_back(static_cast<CXPLGraphicRef*>(walk->Current()));
    }
    if (references.empty())
        return __DK_POS{0, 0};
    __DK_BOX all = references.front()->Boundary;
    // Both corners enter each minimum and maximum because a box may be stored the wrong way round.
    // With (30, 10)-(10, 40) and (50, 20)-(70, 60) the result is (10, 10)-(70, 60): width 60,
    // height 50, and every reference moves by (-10, -10). The first box is run through again to
    // put its own corners in order.
    for (const CXPLGraphicRef* reference : references) {
        const __DK_BOX& box = reference->Boundary;
        all.x0 = std::min({all.x0, box.x0, box.x1});
        all.y0 = std::min({all.y0, box.y0, box.y1});
        all.x1 = std::max({all.x1, box.x0, box.x1});
        all.y1 = std::max({all.y1, box.y0, box.y1});
    }
    unit->Width = std::fabs(all.x1 - all.x0);
    unit->Height = std::fabs(all.y1 - all.y0);
    for (CXPLGraphicRef* reference : references) {
        if (auto* editor = dynamic_cast<CXPLGraphicRefEditor*>(reference->GetEditor()))
            editor->Offset(-all.x0, -all.y0);
    }
    UpdateCachedBoundary();
    ChangedUnit();
    return __DK_POS{all.x0, all.y0};
}

// Saves the own resource part. A unit without one, or whose part gives no editor, has nothing to
// do here and returns 0.
int CXPLCompositeGraphicUnitEditor::Save(uint32_t subset, int32_t version, CXPLFontDownloader* downloader,
                                         int64_t readSegmentID, int64_t saveSegmentID)
{
    CXPLSingleResource* own = GetComposite()->OwnResource;
    if (own == nullptr)
        return 0;
    auto* editor = dynamic_cast<CXPLSingleResourceEditor*>(own->GetEditor());
    if (editor == nullptr)
        return 0;
    // SavePart takes no segment IDs, so they must be on the resource before the call.
    own->ReadSegmentID = readSegmentID;
    own->SaveSegmentID = saveSegmentID;
    return EosSiteCode(editor->SavePart(subset, version, downloader), kXPLCompositeSaveResource);
}

// Copies the files behind the alpha array, the thumbnail and the substitution, stopping at the
// first failure; parts copied before it stay in the target. A mask image is a unit of its own and
// is not copied here.
int CXPLCompositeGraphicUnitEditor::SaveContentPart(CXPLDocContext* target, int64_t targetSegmentID)
{
    const CXPLCompositeGraphicUnit* unit = GetComposite();
    CXPLContainerFile* alpha =
        unit->Mask != nullptr && unit->Mask->AlphaArray != nullptr ? &unit->Mask->AlphaArray->Data : nullptr;
    if (int rc = CompositeCopyPart(alpha, *unit, target, targetSegmentID, kXPLCompositeCopyAlpha); rc != 0)
        return rc;
    if (int rc = CompositeCopyPart(unit->Thumbnail, *unit, target, targetSegmentID, kXPLCompositeCopyThumbnail);
        rc != 0)
        return rc;
    return CompositeCopyPart(unit->Substitution, *unit, target, targetSegmentID, kXPLCompositeCopySubstitution);
}

void CXPLCompositeGraphicUnitEditor::AttachContext(CXPLDocContext& context)
{
    CXPLCompositeGraphicUnit* unit = GetComposite();
    if (CXPLSingleResource* resource = unit->OwnResource) {
        // The collections' editors are attached one by one, before the resource's own editor.
        if (resource->Collections != nullptr) {
            for (CXPLBaseUnitCollection* collection : *resource->Collections) {
                if (CXPLEditorObject* editor = collection != nullptr ? collection->GetEditor() : nullptr)
                    editor->AttachContext(context);
            }
        }
        if (CXPLEditorObject* editor = resource->GetEditor())
            editor->AttachContext(context);
    }
    if (context.UnitIDs != nullptr) {
        // 0 means no function or no mask image and is not looked up, so an absent one stays
        // absent. Without an ID table the IDs stay as they are.
        if (unit->FunctionID != 0)
            unit->FunctionID = context.UnitIDs->Lookup(unit->FunctionID);
        if (unit->Mask != nullptr && unit->Mask->Image != 0)
            unit->Mask->Image = context.UnitIDs->Lookup(unit->Mask->Image);
    }
    if (unit->Mask != nullptr && unit->Mask->AlphaArray != nullptr)
        CompositeAttachPart(&unit->Mask->AlphaArray->Data, context, *unit);
    CompositeAttachPart(unit->Thumbnail, context, *unit);
    CompositeAttachPart(unit->Substitution, context, *unit);
    if (unit->Content != nullptr) {
        if (CXPLEditorObject* editor = unit->Content->GetEditor())
            editor->AttachContext(context);
    }
    // The kept rendering was made before the IDs, parts and content were attached to the new
    // context.
    unit->DropCachedImage();
    CXPLGraphicUnitEditor::AttachContext(context);
}

// Runs the operation on the units of the own resource part and stops at the first failure, leaving
// units already handled as changed. No own part means success; a part that refuses editing gives
// `noEditor`, even if it holds no units. The operation runs during the walk over the unit table,
// so it must not add or remove units there.
int CXPLCompositeGraphicUnitEditor::EachOwnUnit(int noEditor, int failed,
                                                const std::function<int(CXPLBaseUnitEditor&)>& operation)
{
    CXPLSingleResource* resource = GetComposite()->OwnResource;
    if (resource == nullptr)
        return 0;
    if (resource->GetEditor() == nullptr)
        return noEditor;
    if (resource->Units == nullptr)
        return 0;
    for (const auto& [id, member] : *resource->Units) {
        // Members that are null or give no unit editor are skipped, not counted as failures.
        auto* editor = member != nullptr ? dynamic_cast<CXPLBaseUnitEditor*>(member->GetEditor()) : nullptr;
        if (editor == nullptr)
            continue;
        if (int rc = operation(*editor); rc != 0)
            return EosSiteCode(rc, failed);
    }
    return 0;
}

// The unit's own part of the work comes first; if that fails, the units in its resource are not
// touched.
int CXPLCompositeGraphicUnitEditor::ShiftGotoPages(uint32_t pageIndex, int32_t delta, double scale)
{
    if (int rc = CXPLGraphicUnitEditor::ShiftGotoPages(pageIndex, delta, scale); rc != 0)
        return EosSiteCode(rc, kXPLCompositeEditShift);
    return EachOwnUnit(kXPLCompositeEditShiftNoResource, kXPLCompositeEditShiftResource,
                       [&](CXPLBaseUnitEditor& editor) { return editor.ShiftGotoPages(pageIndex, delta, scale); });
}

int CXPLCompositeGraphicUnitEditor::RemoveGotoPages(uint32_t first, uint32_t last)
{
    if (int rc = CXPLGraphicUnitEditor::RemoveGotoPages(first, last); rc != 0)
        return EosSiteCode(rc, kXPLCompositeEditRemove);
    return EachOwnUnit(kXPLCompositeEditRemoveNoResource, kXPLCompositeEditRemoveResource,
                       [&](CXPLBaseUnitEditor& editor) { return editor.RemoveGotoPages(first, last); });
}

// Writes attributes before child elements, and each step has its own code so a failure shows where
// it arose. Nothing is taken back on failure: what was written up to then stays in the writer's
// output.
int CXPLCompositeGraphicUnitEditor::WriteXML(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version)
{
    if (writer == nullptr)
        return 5;
    CXPLCompositeGraphicUnit* unit = GetComposite();
    if (int rc = WriteCommonAttributes(writer, subset, version); rc != 0)
        return EosSiteCode(rc, kXPLCompositeWriteCommon);
    // Written as a negated comparison so that NaN is refused along with zero and negative sizes.
    if (!(unit->Width > 0) || !(unit->Height > 0))
        return kXPLCompositeBadSize;
    if (XPLWriteDoubleAttribute(writer, L"Width", unit->Width) != 0)
        return kXPLCompositeWriteWidth;
    if (XPLWriteDoubleAttribute(writer, L"Height", unit->Height) != 0)
        return kXPLCompositeWriteHeight;
    if (int rc = WriteCommonElements(writer, subset, version); rc != 0)
        return EosSiteCode(rc, kXPLCompositeWriteElements);
    if (!unit->Res.IsEmpty()) {
        if (int rc = XPLWritePathElement(writer, L"Res", unit->Res, kXPLCompositeWriteRes); rc != 0)
            return rc;
    }
    if (unit->Thumbnail != nullptr && !unit->Thumbnail->GetPath().IsEmpty()) {
        if (int rc = XPLWritePathElement(writer, L"Thumbnail", unit->Thumbnail->GetPath(), kXPLCompositeWriteThumbnail);
            rc != 0)
            return rc;
    }
    if (unit->Substitution != nullptr && !unit->Substitution->GetPath().IsEmpty()) {
        if (int rc = XPLWritePathElement(writer, L"Substitution", unit->Substitution->GetPath(),
                                         kXPLCompositeWriteSubstitution);
            rc != 0)
            return rc;
    }
    if (subset != kCompositeSubsetA && unit->FunctionID != 0) {
        if (XPLWriteElementWith(writer, L"Function", [&] { return writer->WriteLong(unit->FunctionID); }) != 0)
            return kXPLCompositeWriteFunction;
    }
    if (const __XPL_CGUMASK* mask = unit->Mask) {
        // An image ID that found no unit is not written; an alpha array, if there is one, is then
        // used instead. Loading drops the alpha array once an image is bound, so such a unit gets
        // no mask at all in the subset that leaves image masks out.
        if (mask->Image != 0 && mask->MaskImage != nullptr && subset != kCompositeSubsetA) {
            if (writer->StartElement(L"Mask", nullptr) != 0)
                return kXPLCompositeWriteMaskStart;
            if (XPLWriteElementWith(writer, L"Image", [&] { return writer->WriteLong(mask->Image); }) != 0)
                return kXPLCompositeWriteMaskImage;
            if (writer->EndElement(L"Mask", nullptr) != 0)
                return kXPLCompositeWriteMaskEnd;
        } else if (const __XPL_ALPHAARRAY* alpha = mask->AlphaArray) {
            if (writer->StartElement(L"Mask", nullptr) != 0)
                return kXPLCompositeWriteAlphaMaskStart;
            if (writer->StartElement(L"AlphaArray", nullptr) != 0)
                return kXPLCompositeWriteAlphaStart;
            // Below this version a side is written only if it differs from what a reader would
            // fill in. For a unit 100.2 wide, an alpha width of 101 is left out, since the reader
            // rounds 100.2 up to 101 again; 200 is written.
            if (version < kXPLCompositeAlphaSizeVersion) {
                if (alpha->Width != 0 && alpha->Width != CompositeRoundedSide(unit->Width) &&
                    XPLWriteLongAttribute(writer, L"Width", alpha->Width) != 0)
                    return kXPLCompositeWriteOldAlphaWidth;
                if (alpha->Height != 0 && alpha->Height != CompositeRoundedSide(unit->Height) &&
                    XPLWriteLongAttribute(writer, L"Height", alpha->Height) != 0)
                    return kXPLCompositeWriteOldAlphaHeight;
            } else {
                // From this version on both sides are written, and a 0 is refused instead of being
                // filled in from the unit's size.
                if (alpha->Width == 0 || alpha->Height == 0)
                    return kXPLCompositeBadSize;
                if (XPLWriteLongAttribute(writer, L"Width", alpha->Width) != 0)
                    return kXPLCompositeWriteAlphaWidth;
                if (XPLWriteLongAttribute(writer, L"Height", alpha->Height) != 0)
                    return kXPLCompositeWriteAlphaHeight;
            }
            // Loading turns down a mask with another depth or without a data part, so neither is
            // written.
            if (!CompositeValidDepth(alpha->BitsPerChannel))
                return kXPLCompositeBadMask;
            if (XPLWriteLongAttribute(writer, L"BitsPerChannel", alpha->BitsPerChannel) != 0)
                return kXPLCompositeWriteAlphaBits;
            if (alpha->Data.GetPath().IsEmpty())
                return kXPLCompositeBadMask;
            // The path is made relative on a copy; the unit goes on holding the path its reads
            // use.
            CUnicodeString data = alpha->Data.GetPath();
            writer->MakeRelativePath(data);
            if (XPLWriteAttribute(writer, L"Data", data) != 0)
                return kXPLCompositeWriteAlphaData;
            if (writer->EndElement(L"AlphaArray", nullptr) != 0)
                return kXPLCompositeWriteAlphaEnd;
            if (writer->EndElement(L"Mask", nullptr) != 0)
                return kXPLCompositeWriteAlphaMaskEnd;
        }
    }
    auto* contentEditor =
        unit->Content != nullptr ? static_cast<CXPLContentEditor*>(unit->Content->GetEditor()) : nullptr;
    // A content is required, but this is found out late: by now the size, the files and the mask
    // have already been written.
    if (contentEditor == nullptr)
        return kXPLCompositeWriteNoContent;
    if (writer->StartElement(L"Content", nullptr) != 0)
        return kXPLCompositeWriteContentStart;
    if (int rc = contentEditor->WriteLayers(writer, subset, version, nullptr); rc != 0)
        return EosSiteCode(rc, kXPLCompositeWriteContent);
    if (writer->EndElement(L"Content", nullptr) != 0)
        return kXPLCompositeWriteContentEnd;
    return 0;
}
