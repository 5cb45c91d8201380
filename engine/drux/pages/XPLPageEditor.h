// The editor of a page: the write side of a page. It changes the page's
// templates, boxes, actions, time lines and units, rotates the page, takes
// over the content of another page, and writes the page back as its page
// part (the "Page" element) with the page's resources. It keeps the page's
// modified state and is the end of the change notices of the page's
// content; it owns no page data.
//
// Every change of the page's units marks the piece manager stale, drops the
// page's reference map (built again on the next look-up), reports the
// change and sets the load level to 2, so that the next drawing prepares
// the content again.
#pragma once

#include "drux/core/XPLObject.h"
#include "drux/pages/XEKPageEditor.h"
#include "foundation/DKTypes.h"

#include <cstdint>

class CXPLBaseUnit;
class CXPLFontDownloader;
class CXPLGraphicRef;
class CXPLPage;
class CXPLPagePieceManager;
class CXPLResourceCollection;
class CXPLTemplatePage;
class CXPLTimeLine;
class IEosStream;
struct XPL_PAGERANGEMAP;
class IEosXMLSAXWriter;

// Result codes of the page editor's call sites.
enum : int {
    kXPLPageEditImportNoSource = 20980085,
    kXPLPageEditImportNotLoaded = 20980087,
    kXPLPageEditImportNoResourceEditor = 20980094,
    kXPLPageEditImportExtraResources = 20980096,
    kXPLPageEditImportResources = 20980099,
    kXPLPageEditImportNoContentEditor = 20980112,
    kXPLPageEditImportLayers = 20980120,
    kXPLPageEditImportTransform = 20980123,
    kXPLPageEditImportNoActionsEditor = 20980129,
    kXPLPageEditImportNoTimeLineEditor = 20980138,
    kXPLPageEditImportNoTimeLineExEditor = 20980168,
    kXPLPageEditInitNoResourceEditor = 20980464,
    kXPLPageEditInitNoContentEditor = 20980473,
    kXPLPageEditInitLayers = 20980474,
    kXPLPageEditTemplateLists = 20980265,
    kXPLPageEditMoveNoIDs = 20980303,
    kXPLPageEditMoveNoPages = 20980304,
    kXPLPageEditAreaBox0 = 20980191,
    kXPLPageEditAreaBox1 = 20980192,
    kXPLPageEditAreaBox2 = 20980193,
    kXPLPageEditAreaBox3 = 20980194,
    kXPLPageEditRotateBox = 20980213,
    kXPLPageEditRotateArea = 20980218,
    kXPLPageEditRotateNoContentEditor = 20980220,
    kXPLPageEditRotateContent = 20980221,
    kXPLPageEditAddNoUnit = 20980735,
    kXPLPageEditAddLoad = 20980736,
    kXPLPageEditAddNoContentEditor = 20980744,
    kXPLPageEditAdd = 20980745,
    kXPLPageEditNewRef = 20980680,
    kXPLPageEditNewRefInLayer = 20980697,
    kXPLPageEditInsertUnbound = 20980766,
    kXPLPageEditInsertLoad = 20980767,
    kXPLPageEditInsertNoContentEditor = 20980775,
    kXPLPageEditInsert = 20980776,
    kXPLPageEditInsertRef = 20980715,
    kXPLPageEditAddUnitLoad = 20980798,
    kXPLPageEditAddUnitNoTarget = 20980801,
    kXPLPageEditAddUnitNoContentEditor = 20980810,
    kXPLPageEditAddUnit = 20980813,
    kXPLPageEditDeleteNoContentEditor = 20980849,
    kXPLPageEditDelete = 20980850,
    kXPLPageEditDeleteNoResourceEditor = 20980856,
    kXPLPageEditDeleteRelease = 20980857,
    kXPLPageEditRemoveNoContentEditor = 20980920,
    kXPLPageEditRemove = 20980921,
    kXPLPageEditRemoveNoResourceEditor = 20980926,
    kXPLPageEditRemoveTarget = 20980927,
    kXPLPageEditRemoveSecond = 20980932,
    kXPLPageEditRemoveFont = 20980959,
    kXPLPageEditGotoNoActionsEditor = 20980249,
    kXPLPageEditGotoActions = 20980250,
    kXPLPageEditGotoNoResourceEditor = 20980255,
    kXPLPageEditGotoResources = 20980256,
    kXPLPageEditSaveStream = 20981140,
    kXPLPageEditSaveLoad = 20981141,
    kXPLPageEditSaveElement = 20981142,
    kXPLPageEditSavePart = 20981145,
    kXPLPageEditSaveResources = 20981157,
    kXPLPageEditWriteNoWriter = 20980324,
    kXPLPageEditWriteStart = 20980326,
    kXPLPageEditWritePage = 20980327,
    kXPLPageEditWriteTemplateList = 20980336,
    kXPLPageEditWriteTemplateID = 20980339,
    kXPLPageEditWriteArea = 20980346,
    kXPLPageEditReadPhysical = 20980348,
    kXPLPageEditWritePhysical = 20980349,
    kXPLPageEditReadApplication = 20980351,
    kXPLPageEditWriteApplication = 20980352,
    kXPLPageEditReadContentBox = 20980355,
    kXPLPageEditWriteContentBox = 20980357,
    kXPLPageEditReadBleed = 20980359,
    kXPLPageEditWriteBleed = 20980361,
    kXPLPageEditWriteAreaEnd = 20980363,
    kXPLPageEditWritePageRes = 20980376,
    kXPLPageEditWriteNoContentEditor = 20980383,
    kXPLPageEditWriteContent = 20980384,
    kXPLPageEditWriteLayers = 20980385,
    kXPLPageEditWriteContentEnd = 20980386,
    kXPLPageEditWriteActions = 20980392,
    kXPLPageEditWriteActionList = 20980393,
    kXPLPageEditWriteActionsEnd = 20980394,
    kXPLPageEditWriteNoTimeLineEditor = 20980401,
    kXPLPageEditWriteTimeLine = 20980402,
    kXPLPageEditWriteTimeLineBody = 20980403,
    kXPLPageEditWriteTimeLineEnd = 20980404,
    kXPLPageEditWriteNoTimeLineExEditor = 20980415,
    kXPLPageEditWriteTimeLineEx = 20980416,
    kXPLPageEditWriteTimeLineExBody = 20980417,
    kXPLPageEditWriteTimeLineExEnd = 20980418,
    kXPLPageEditWritePageEnd = 20980423,
    kXPLPageEditWriteEnd = 20980424,
};

class CXPLPageEditor : public CXPLTrackingEditorObject, public IXEKPageEditor {
public:
    explicit CXPLPageEditor(CXPLObject* page) : CXPLTrackingEditorObject(page) {}

    CXPLPage* GetPage() const;

    // Sets the page's changed flag and passes the notice on.
    int MarkChanged();
    int NotifyChanged() override { return MarkChanged(); }
    // Changes below the page (its content, resources, actions) mark the
    // page changed too.
    int ChildChanged(int detail) override;
    int ChildReplaced(CXPLObject* child, int detail) override;
    // 147 this face, 61 the page's IXEKPage; others as the page answers.
    void* QueryInterface(int32_t identifier) override;

    // The page's resource collection; made for the page part's folder over
    // the document's resources when missing (a change).
    CXPLResourceCollection* GetResources();
    // Prepares a new page: load level 2, an empty resource collection and
    // an empty content with its body layer where missing. 0 or a code.
    int InitNewPage();
    // The page's piece manager, marked to build anew: the page may have
    // changed since it last looked.
    CXPLPagePieceManager* GetPieceManager();

    // ---- Boxes ---------------------------------------------------------------------
    // Stores each of the source's four boxes, mapped through the matrix, as
    // this page's box of the same kind. No change notice.
    int CopyPageArea(CXPLPage* source, const __DK_MATRIX& matrix);

    // ---- Units -----------------------------------------------------------------------
    // The unit joins the page with a new unit ID, in the first layer of the
    // type (before the anchor, or at the end).
    int AddUnitToLayer(int32_t layerType, CXPLBaseUnit* unit, CXPLBaseUnit* anchor);
    // The unit (a reference keeping its ID) joins the layer its target asks
    // for: annotations 0, form controls 1, everything else 4.
    int AddUnit(CXPLBaseUnit* unit);
    // As DeleteUnit, but the content keeps the reference when bit 0 of
    // `keepInContent` is set; the resources only the unit's target part
    // holds are released.
    int RemoveUnit(int64_t unitID, uint32_t keepInContent);
    // The reference of the ID leaves the page without being destroyed (the
    // caller takes it over): the page's Set and time nodes forget it and the
    // content lets it go; the resources stay. 3005 when no reference of the
    // page has the ID.
    int TakeUnit(int64_t unitID);

    // ---- Taking over another book's page ------------------------------------------------
    // The source page (of another book, read for this call) becomes part of
    // this one: the extra resources (the source document's, when given) and
    // the source page's resource parts move into this page's resources,
    // then the source's layers move into this page's content (below it when
    // `placeFirst`, else above) and are transformed by the matrix, and the
    // source's actions (Goto destinations into the carried pages follow
    // them), time line and further time lines come along. Moved units take
    // new unit IDs through the context's remap table; the page's own units
    // keep theirs. The source page is left empty. 20980085 without a source
    // or a package, 20980087 for a page not yet read; see the 209800xx
    // codes above for the steps.
    int ImportPage(CXPLPage* source, const __DK_MATRIX& matrix, bool placeFirst, CXPLResourceCollection* extra,
                   int64_t segmentID, const XPL_PAGERANGEMAP* pages);
    // What a page copied from another book no longer needs: the Goto
    // destinations into the pages first to end - 1 of that book, in the
    // page's actions and its resources' units (RemoveGotoPages).
    int CommitResources(uint32_t first, uint32_t end) { return RemoveGotoPages(first, end); }

    // ---- Page fix-ups and writing --------------------------------------------------------
    // Removes the Goto operations into the page range from the page's
    // actions and from its resources' units.
    int RemoveGotoPages(uint32_t first, uint32_t last);
    // Writes the page part (when the page changed or the whole document is
    // written: deflated text in mode 1, else binary XML), then saves the
    // page's resources, with the save's font downloader when it embeds.
    int SavePagePart(uint32_t mode, int32_t version, CXPLFontDownloader* downloader = nullptr);
    // The "Page" element into the stream. 5 for a null stream.
    int WritePageElement(IEosStream* stream, uint32_t mode, int32_t version);

    // ---- IXEKPageEditor ------------------------------------------------------------------
    int SetPageBox(int32_t kind, const __DK_BOX& box) override;
    IXEKActions* GetActions() override;
    void RemoveActions() override;
    IXEKTimeLine* GetTimeLine() override;
    void RemoveTimeLine() override;
    IXEKTimeLine* AddTimeLineEx() override;
    void RemoveAllTimeLineEx() override;
    int RemoveTimeLineEx(uint32_t index) override;
    int NewRef(IXEKGraphicRef** reference) override;
    int NewRefInLayer(int32_t layerType, IXEKGraphicRef** reference) override;
    int NewRefBefore(IXEKGraphicRef** reference, IXEKGraphicRef* anchor) override;
    int NewRefInLayerBefore(int32_t layerType, IXEKGraphicRef** reference, IXEKGraphicRef* anchor) override;
    // A block that does not exist answers 5 and the new reference is
    // released; an anchor that places no unit answers 20980766.
    int InsertRef(uint32_t layerIndex, int64_t blockID, IXEKGraphicRef** reference, IXEKGraphicRef* anchor) override;
    // 3005 when no reference of the page has the ID. With
    // `releaseResources` the target unit leaves the page's own resource
    // parts when no other reference of the page places it.
    int DeleteUnit(int64_t unitID, bool releaseResources) override;
    int Ungroup(IXEKGraphicRef* group, IXEKGraphicRef** references, bool placeBefore) override;
    // The listed references move, without being released, into a new
    // composite unit of the page's resources; the composite's new reference
    // takes their place before the reference at the anchor index.
    IXEKGraphicRef* Group(IXEKGraphicRef** references, uint32_t count, uint32_t anchorIndex) override;
    int AppendTemplate(IXEKTemplatePage* page) override;
    // 5 for a null template page; the index is clamped to the count.
    int InsertTemplate(uint32_t index, IXEKTemplatePage* page) override;
    // 5 for an index not below the count.
    int RemoveTemplate(uint32_t index) override;
    void ClearTemplates() override;
    // 5 when from or to is out of range or from equals to.
    int MoveTemplate(uint32_t from, uint32_t to) override;
    int ReplaceFontCode(CXPLFont* font, uint32_t fromCode, uint32_t toCode) override;
    int ReplaceFontCodeByID(int64_t fontID, uint32_t fromCode, uint32_t toCode) override;
    int Rotate(double degrees) override;
    void LimitLoadLevel() override;

private:
    // After a change of the page's units: the piece manager is stale, the
    // reference map goes, the change is reported and the load level is 2.
    void UnitsChanged();
    // A new graphic reference placed in the layer of the type before the
    // anchor; null output and the reference released on failure (a generic
    // failure becomes `failure`).
    int PlaceNewRef(int32_t layerType, IXEKGraphicRef** reference, IXEKGraphicRef* anchor, int failure);
    // The time line and further time lines, the content (unless kept) and,
    // when asked, the resources of the removed reference.
    int RemoveUnitCore(int64_t unitID, bool keepInContent, bool releaseResources, int noContentEditor,
                       int contentFailure, int noResourceEditor, int releaseFailure);
    // The unit of the ID leaves every resource part of the page itself (not
    // the document's) when no reference left on the page places it.
    int ReleasePageUnit(int32_t kind, int64_t unitID, int refused);
    CXPLTimeLine* NewTimeLine();
    int WriteArea(IEosXMLSAXWriter* writer, int32_t version);
};
