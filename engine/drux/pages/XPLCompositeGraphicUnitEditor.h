// The editor of a composite graphic unit: it sets the unit's size, gives it
// a content and a resource part of its own, places graphic references in
// its content and fits its size to them, stores its thumbnail and
// substitution pictures as parts of the unit's folder, writes the
// "CompositeGraphicUnit" element, moves the unit into another document and
// copies its data parts into a package being written. Every change drops
// the unit's kept rendering.
#pragma once

#include "drux/pages/XEKCompositeGraphicUnit.h"
#include "drux/pages/XPLCompositeGraphicUnit.h"
#include "drux/pages/XPLGraphicUnit.h"

#include <cstdint>
#include <functional>

class CXPLBaseUnit;
class CXPLDocContext;
class CXPLFontDownloader;

// Result codes of the editor's call sites.
enum : int {
    kXPLCompositeEditNoContentEditor = 20290058,
    kXPLCompositeEditEnsureLayers = 20290059,
    kXPLCompositeEditShift = 20290129,
    kXPLCompositeEditShiftNoResource = 20290132,
    kXPLCompositeEditShiftResource = 20290133,
    kXPLCompositeEditRemove = 20290141,
    kXPLCompositeEditRemoveNoResource = 20290144,
    kXPLCompositeEditRemoveResource = 20290145,
    kXPLCompositeWriteCommon = 20290157,
    kXPLCompositeWriteWidth = 20290160,
    kXPLCompositeWriteHeight = 20290161,
    kXPLCompositeWriteElements = 20290163,
    kXPLCompositeWriteRes = 20290170,
    kXPLCompositeWriteThumbnail = 20290178,
    kXPLCompositeWriteSubstitution = 20290186,
    kXPLCompositeWriteFunction = 20290194,
    kXPLCompositeWriteMaskStart = 20290202,
    kXPLCompositeWriteMaskImage = 20290203,
    kXPLCompositeWriteMaskEnd = 20290204,
    kXPLCompositeWriteAlphaMaskStart = 20290208,
    kXPLCompositeWriteAlphaStart = 20290209,
    kXPLCompositeWriteAlphaWidth = 20290216,
    kXPLCompositeWriteAlphaHeight = 20290217,
    kXPLCompositeWriteOldAlphaWidth = 20290222,
    kXPLCompositeWriteOldAlphaHeight = 20290224,
    kXPLCompositeWriteAlphaBits = 20290227,
    kXPLCompositeWriteAlphaData = 20290232,
    kXPLCompositeWriteAlphaEnd = 20290235,
    kXPLCompositeWriteAlphaMaskEnd = 20290236,
    kXPLCompositeWriteNoContent = 20290243,
    kXPLCompositeWriteContentStart = 20290244,
    kXPLCompositeWriteContent = 20290245,
    kXPLCompositeWriteContentEnd = 20290246,
    kXPLCompositeCopyAlpha = 20290254,
    kXPLCompositeCopyThumbnail = 20290257,
    kXPLCompositeCopySubstitution = 20290260,
    kXPLCompositeSaveResource = 20290268,
    kXPLCompositeBadThumbnail = 20290375,
    kXPLCompositeStoreThumbnail = 20290376,
    kXPLCompositeBadSubstitution = 20290389,
    kXPLCompositeStoreSubstitution = 20290390,
    kXPLCompositeStoreNoContext = 20290405,
    kXPLCompositeStoreNoRoadMap = 20290419,
    kXPLCompositeStoreFolder = 20290422,
    kXPLCompositeStoreName = 20290424,
    kXPLCompositeStoreWrite = 20290427,
};

// The first format version whose alpha arrays state their size always.
constexpr int32_t kXPLCompositeAlphaSizeVersion = 258;

class CXPLCompositeGraphicUnitEditor : public CXPLGraphicUnitEditor, public IXEKCompositeGraphicUnitEditor {
public:
    explicit CXPLCompositeGraphicUnitEditor(CXPLCompositeGraphicUnit* unit) : CXPLGraphicUnitEditor(unit) {}

    CXPLCompositeGraphicUnit* GetComposite() const { return static_cast<CXPLCompositeGraphicUnit*>(Object); }

    // 30 the unit's IXEKCompositeGraphicUnit, 118 this face, then the
    // graphic unit editor's answers.
    void* QueryInterface(int32_t identifier) override;
    // The own resource's units, the function and mask image IDs (through
    // the target's remap table), the data parts and the content move along,
    // then the unit.
    void AttachContext(CXPLDocContext& context) override;
    // The graphic unit's actions (20290129 / 20290141 for their generic
    // failure), then every unit of the own resource (20290132 / 20290144
    // when the resource has no editor, 20290133 / 20290145 for a unit's
    // generic failure).
    int ShiftGotoPages(uint32_t pageIndex, int32_t delta, double scale) override;
    int RemoveGotoPages(uint32_t first, uint32_t last) override;
    // "CompositeGraphicUnit"'s content: the common attributes, "Width" and
    // "Height" (1110 when not positive), the common elements, "Res",
    // "Thumbnail" and "Substitution" (relative to the writer's folder),
    // "Function" and an image "Mask" (not for subset 1), an alpha array
    // "Mask" (its size left out before version 258 where it is the unit's
    // size rounded up, required from 258: 1110 when 0; 1111 for another
    // depth than 1, 2, 4, 8, 16 or 32 or without data part), then
    // "Content" with the layers (20290243 without content or its editor).
    int WriteXML(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version) override;
    // A change below the unit (its content) drops the kept rendering.
    int ChildReplaced(CXPLObject* child, int detail) override;

    // ---- IXEKCompositeGraphicUnitEditor ------------------------------------------
    // Stored as given (no range test); the cached boundary follows. 0.
    int SetWidth(double width) override;
    int SetHeight(double height) override;
    IXEKResource* GetOrCreateResourceFace() override;
    // Stores the bytes as the part "Image_<ID>_Thumbnail.<extension>"
    // ("_Substitution") in the unit's folder "CGU_<ID>/": 20290375
    // (20290389) without a context or bytes, 20290419 without a road map,
    // 20290427 (or the write's code) when the part cannot be written. The
    // old part is removed only once the new one is written.
    int SetThumbnail(const XPLFileData* data) override;
    int SetSubstitution(const XPLFileData* data) override;

    // The unit's own resource part, made when it has none: "Res_1.xml" (or
    // the next free name) in the unit's folder beside its resource part,
    // with the base location "Res". Null without a context or road map.
    CXPLSingleResource* GetOrCreateResource();
    // The resource part that holds the unit; a unit without content gets
    // an empty one with a body layer (20290058 when its editor is refused,
    // 20290059 for a failure making the layer). 0.
    int SetResources(CXPLSingleResource* resource);
    // Places the reference (null: only makes the content) in the content's
    // body layer.
    void AddGraphicRef(CXPLBaseUnit* reference);
    // Makes the unit as large as the union of its references' boundaries
    // and moves them by its corner (x0, y0), which it answers: where the
    // caller places the unit so that the drawing stays put. (0, 0) and no
    // change without references.
    __DK_POS FitToContent();
    // Writes the unit's own resource part, when it has one, as its holder's
    // save writes its parts (only when it changed, or when every part is
    // written again), under the holder's two segments: 20290268 for a
    // generic failure, which leaves the book to the save's undoing. The
    // unit's data parts need no copy here: when every part is written
    // again they go with every unit's (CXPLSingleResourceEditor::
    // CopyUnitFiles). The holder's save calls it for the unit while the
    // unit is among its pending units, which a change in the own part
    // makes it.
    int Save(uint32_t subset, int32_t version, CXPLFontDownloader* downloader, int64_t readSegmentID,
             int64_t saveSegmentID);
    // Copies the alpha array's data part, the thumbnail and the
    // substitution into the same paths of the target (this document's
    // package without one), written with the target segment's save
    // record: 20290254, 20290257 or 20290260 for a generic failure; the
    // first failure stops.
    int SaveContentPart(CXPLDocContext* target, int64_t targetSegmentID);

private:
    // Runs the operation on the editor of every unit of the own resource
    // part: noEditor when the part has no editor, a unit's generic failure
    // as `failed`; 0 without an own part.
    int EachOwnUnit(int noEditor, int failed, const std::function<int(CXPLBaseUnitEditor&)>& operation);
    int StoreDataPart(const XPLFileData* data, CXPLContainerFile*& file, const wchar_t* name);
    // The folder of the unit's own parts: "CGU_<ID>/" beside its resource
    // part.
    int UnitFolder(CUnicodeString& folder) const;
    int ChangedUnit();
};
