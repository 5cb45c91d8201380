// The editors of resources: they create units of a kind with the next unit
// ID, add and remove units (with the data files of removed ones listed for
// deletion), pass page renumbering on to the units' actions, and write a
// resource part back into the package with the data files of its new and
// changed units. A collection of parts hands units to its last part (made
// when it has none), looks for units to remove in every part and then in
// its parent, and inserts and removes whole parts.
//
// A part is written whole into memory before anything reaches the package,
// so a unit that cannot be written leaves the package as it was; the data
// files of removed units are deleted only after the new part is written, and
// a failed save keeps both lists for the next one.
#pragma once

#include "drux/core/XEKResource.h"
#include "drux/core/XPLObject.h"

#include <cstdint>
#include <functional>

class CXPLBaseUnit;
class CXPLBaseUnitCollection;
class CXPLBaseUnitCollectionEditor;
class CXPLResource;
class CXPLResourceCollection;
class CXPLSingleResource;
class IEosStream;
class CXPLFontDownloader;

// Result codes of the resource editors' call sites.
enum : int {
    kXPLResEditShiftNoEditor = 21240245,
    kXPLResEditShift = 21240246,
    kXPLResEditRemoveGotoNoEditor = 21240259,
    kXPLResEditRemoveGoto = 21240260,
    kXPLResEditCopyNoPackage = 21240295,
    kXPLResEditSaveNoPackage = 21240476,
    kXPLResEditSaveStream = 21240485,
    kXPLResEditSaveXML = 21240486,
    kXPLResEditSavePart = 21240489,
    kXPLResEditSaveCopyFiles = 21240494,
    kXPLResEditSaveImage = 21240507,
    kXPLResEditSaveMedia = 21240517,
    kXPLResEditSaveFontData = 21240532,
    kXPLResEditSaveFontFile = 21240533,
    kXPLResEditSaveFontCluster = 21240541,
    kXPLResEditSaveClusterEntry = 21240555,
    kXPLResEditSaveComposite = 21240563,
    kXPLResEditSaveDelete = 21240576,
    kXPLResEditBadKind = 21240600,
    kXPLResEditWriteNoWriter = 21240712,
    kXPLResEditWriteStart = 21240714,
    kXPLResEditWriteRes = 21240715,
    kXPLResEditWriteCollection = 21240739,
    kXPLResEditWriteResEnd = 21240742,
    kXPLResEditWriteEnd = 21240743,
    kXPLResCollAppendNoRoadMap = 21230060,
    kXPLResCollAppendNoEditor = 21230068,
    kXPLResCollAppendName = 21230071,
    kXPLResCollAppendFolder = 21230074,
    kXPLResCollShiftNoEditor = 21230114,
    kXPLResCollShift = 21230115,
    kXPLResCollRemoveGotoNoEditor = 21230125,
    kXPLResCollRemoveGoto = 21230126,
    kXPLResCollInsertNoFolder = 21230138,
    kXPLResCollInsertNoRoadMap = 21230140,
    kXPLResCollInsertName = 21230141,
    kXPLResCollAddAppend = 21230176,
    kXPLResCollSaveNoEditor = 21230190,
    kXPLResCollSave = 21230191,
    kXPLResCollAddNoEditor = 21230210,
    kXPLResCollAdd = 21230211,
};

class CXPLResourceEditor : public CXPLEditorObject, public IXEKResourceEditor {
public:
    explicit CXPLResourceEditor(CXPLResource* resource);

    CXPLResource* GetResource() const;

    // Passes a page shift (removal) to every unit collection the resource
    // covers, which passes it to its units' actions; the first failure ends
    // the walk.
    virtual int ShiftGotoPages(uint32_t pageIndex, int32_t delta, double scale) = 0;
    virtual int RemoveGotoPages(uint32_t first, uint32_t last) = 0;
    // Adds the unit to the resource (the part that receives it is handed
    // back through `receiver` when given). Unless `dataInPlace` is set the
    // unit's data files are written at the next save.
    virtual int AddUnit(CXPLBaseUnit* unit, bool dataInPlace, CXPLSingleResource** receiver) = 0;
    // Removes the unit of the kind and ID: its data files are listed for
    // deletion unless `keepFiles` is set, and it is destroyed when
    // `destroy` is set. 1 when a unit was removed, else 0.
    virtual int RemoveUnit(int32_t kind, int64_t id, bool keepFiles, bool destroy) = 0;
    // The save's gather step for font embedding (null: nothing): the
    // resource offers its fonts to the downloader and has its text units
    // report the codes they draw; a collection does nothing.
    virtual int GatherFontUse(CXPLFontDownloader* downloader) { return 0; }

    // 158 this face, 72 the resource's IXEKResource; others are asked of the
    // resource.
    void* QueryInterface(int32_t identifier) override;

    // ---- IXEKResourceEditor ---------------------------------------------------
    IXEKBaseUnit* CreateResourceUnit(int32_t code) override;
    IXEKGraphicUnit* CreateGraphicUnit(int32_t code) override;
    IXEKBaseUnit* CreateControl(int32_t code) override;
    int RemoveUnitWithFiles(int32_t kind, int64_t id) override;

private:
    // The new unit takes the context's next unit ID and is added; a unit
    // that cannot be added is destroyed and null answered.
    CXPLBaseUnit* AddCreatedUnit(CXPLBaseUnit* unit, CXPLSingleResource** receiver);
};

class CXPLSingleResourceEditor : public CXPLResourceEditor {
public:
    explicit CXPLSingleResourceEditor(CXPLSingleResource* resource);

    CXPLSingleResource* GetSingle() const;

    // ---- Change tracking, answered by the guard -----------------------------------
    bool IsModified() const override { return Guard.Modified; }
    void BeginChange() override { Guard.Begin(this); }
    void ReleaseChange() override { Guard.Release(this); }
    int ChildChanged(int detail) override;
    int ChildReplaced(CXPLObject* child, int detail) override { return Guard.MarkModifiedAndReport(this); }
    int NotifyStructureChanged() override;
    void EndChange() override { Guard.End(this); }
    // The maps are emptied and every unit collection moves with its units
    // (which registers them again), then the part itself.
    void AttachContext(CXPLDocContext& context) override;

    int ShiftGotoPages(uint32_t pageIndex, int32_t delta, double scale) override;
    int RemoveGotoPages(uint32_t first, uint32_t last) override;
    // 8 for a null unit, 21240600 for a kind above 26; the unit joins the
    // part's collection of its kind (made when missing) and is registered.
    int AddUnit(CXPLBaseUnit* unit, bool dataInPlace, CXPLSingleResource** receiver) override;
    int RemoveUnit(int32_t kind, int64_t id, bool keepFiles, bool destroy) override;
    // OfferFonts, then every text unit reports the codes (and glyph
    // numbers) it draws to the downloader, then every composite unit's own
    // resource part gathers too.
    int GatherFontUse(CXPLFontDownloader* downloader) override;
    // Each font of the part that qualifies, in document order, is offered:
    // the first makes the part's new cluster (none made: nothing more is
    // offered), each is recorded for it; a cluster that no font joined is
    // taken out of the part again.
    void OfferFonts(CXPLFontDownloader* downloader);

    // Appends the unit to the units whose data files are written at the next
    // save, unless it is there already: 5 for null, else 0.
    int AddPendingUnit(CXPLBaseUnit* unit);
    // Enters the unit in the map of all units and its kind's map, and
    // unless the data is in place among the pending units.
    void RegisterUnit(CXPLBaseUnit* unit, bool dataInPlace);
    // Takes the ID out of both maps and the unit out of the pending units.
    void UnregisterUnit(int64_t id, int32_t kind, CXPLBaseUnit* unit);
    // Puts the unit collections in the order they are written in (kinds 7,
    // 8, 9, 10, 12, 11, 18, 17, 14, 20, 13, 15, 16, 25, 24, 19, 26; the
    // poster images of videos in a collection just before theirs); empty
    // collections and other kinds are dropped.
    void OrderUnitCollections();
    // The part's XML: "Res" with its "BaseLoc" and the collections. 5 for a
    // null stream.
    int WriteXML(IEosStream* stream, uint32_t subset, int32_t version);
    // Writes the part (when it changed, or when the whole document is
    // rewritten) as binary XML, or as deflated text for subset 1, then the
    // data files of the pending units, then deletes the files of removed
    // units. Both lists are emptied only by a successful ordinary save.
    int SavePart(uint32_t subset, int32_t version, CXPLFontDownloader* downloader);
    // Copies every unit's data files into the package being written (the
    // whole document is rewritten); units whose bytes cannot be had are
    // left out.
    int CopyUnitFiles(int32_t version);
    // The part's stored bytes written into the package being saved, with
    // the encoding: 0, or the read's or the write's code.
    int CopyStoredPart(int encoding);

    CXPLModifyGuard Guard;

private:
    // Runs the step on the editor of every unit collection: `noEditor` for
    // a collection without one, `failed` for a generic failure.
    int EachCollection(int noEditor, int failed, const std::function<int(CXPLBaseUnitCollectionEditor&)>& step);
    int WritePendingUnit(CXPLBaseUnit* unit, uint32_t subset, int32_t version, CXPLFontDownloader* downloader);
};

class CXPLResourceCollectionEditor : public CXPLResourceEditor, public IXEKResourceCollectionEditor {
public:
    explicit CXPLResourceCollectionEditor(CXPLResourceCollection* collection);

    CXPLResourceCollection* GetCollection() const;

    // 159 this face, 73 the collection's IXEKResourceCollection, then the
    // resource editor's answers.
    void* QueryInterface(int32_t identifier) override;
    // Every part's editor moves, then the collection itself.
    void AttachContext(CXPLDocContext& context) override;

    int ShiftGotoPages(uint32_t pageIndex, int32_t delta, double scale) override;
    int RemoveGotoPages(uint32_t first, uint32_t last) override;
    // An empty collection first gets a part (21230176 when it cannot); the
    // last part's editor adds the unit (21230210 without one, 21230211 for
    // its generic failure).
    int AddUnit(CXPLBaseUnit* unit, bool dataInPlace, CXPLSingleResource** receiver) override;
    // Asks every part in order, then the parent resource.
    int RemoveUnit(int32_t kind, int64_t id, bool keepFiles, bool destroy) override;

    // A new empty part named in the collection's folder with the base
    // location "Res", at the index (the end for an index past it):
    // 21230138 without a folder, 21230140 without a context or road map,
    // 21230141 when no name is free.
    int InsertResource(uint32_t index, CXPLSingleResource** made);
    // SavePart of every part in order: 21230190 for a part without editor,
    // 21230191 for a generic failure. With a downloader every part offers
    // its fonts first, so that text of one part finds the fonts of another.
    int SaveAll(uint32_t subset, int32_t version, CXPLFontDownloader* downloader);
    // The name of SaveAll that the document's saving uses.
    int Save(uint32_t subset, int32_t version, CXPLFontDownloader* downloader)
    {
        return SaveAll(subset, version, downloader);
    }

    // Moves every part of the source collection (a page or document of
    // another book) into this collection of the target context's document:
    // each part gets a new name in this collection's folder and a fresh data
    // folder beside it, into which its units' data files are copied; its
    // units take new unit IDs (references between them follow) and the
    // given security segment. The source keeps listing the parts but no
    // longer owns them. Nothing moves unless every part can: 5 for a null
    // source, 21230060 without the target's road map, 21230068 for a part
    // without editor, 21230071 (21230074) when no part name (data folder)
    // is free.
    int AppendResourcesFrom(CXPLResourceCollection* source, CXPLDocContext* target, int64_t segmentID);
    // The import of a page's or document's resources from another book:
    // AppendResourcesFrom into the document of this collection.
    int ImportResources(CXPLResourceCollection* source, int64_t segmentID);

    // ---- IXEKResourceCollectionEditor -------------------------------------------
    IXEKResource* InsertResource(uint32_t index) override;
    IXEKResource* AppendResource() override;
    int RemoveResource(uint32_t index) override;

private:
    // Runs the step on the editor of every part: `noEditor` for a part
    // without one, `failed` for a generic failure.
    int EachPart(int noEditor, int failed, const std::function<int(CXPLResourceEditor&)>& step);
};
