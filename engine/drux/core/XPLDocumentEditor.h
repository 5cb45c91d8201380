// The editor of a document: the write side of CXPLDocument. It makes and
// removes the document-level members (outlines, actions, forms, template
// pages, page sections, reading modes, the page area, extension parts),
// moves and copies references between pages, inserts, copies, stamps and
// deletes pages, and saves the document back into its package.
//
// Changes are tracked by the editor's guard: the first change marks the
// document modified and tells the package file's editor, so that the
// package knows it must be saved. A save writes the parts that changed (or
// every part when the package is written anew), the document part last,
// and then commits the package; nothing reaches the book file before the
// commit, so a save that fails or is cancelled leaves the book as it was,
// the document still modified and the written parts pending for the next
// save.
//
// Pages taken from another book are read from a private opening of that
// book, made for the call and closed after it: their units move into this
// document under new unit IDs, their resource parts and data files are
// copied into this package, and the other book is left as it is. A page of
// a document that is open elsewhere is copied from its package the same
// way, so the open document keeps its page.
//
// Security edits (passwords, segments, permissions, removing the protection)
// go to the pending copy of the document's security descriptor, made on the
// first change (with a descriptor made first for a document that has none);
// the next save writes the security part from it, writes every part under
// its keys and puts it in place. The document's main entry names the
// security part only while the descriptor holds something to write, so a
// book never names a part its save did not write. Signing saves the
// document without committing, digests it as the reader reads it, signs
// the digest, records a new revision and saves the document as one more
// block.
//
// Locking: the page-area, page-section and extension operations, the
// document ID's renewal, the security edits and signing take the
// document's write lock (AddSegmentComponents in turns: never while a
// page is read); the others take none, and callers keep them apart from
// readers of the document. Save and SaveTo take no document lock, so that
// signing calls them under its own.
#pragma once

#include "drux/core/XEKDocEditor.h"
#include "drux/core/XPLObject.h"
#include "foundation/DKTypes.h"
#include "foundation/UnicodeString.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace druxns {
class IEosContainer;
}

class CXPLDocument;
class CXPLExtensionPart;
class CXPLFontDownloader;
class CXPLGraphicRef;
class CXPLPage;
class CXPLPageEditor;
class CXPLResourceCollection;
class CXPLSecurity;
class CXPLSecurityEditor;
class CXPLSignature;
class CXPLTemplatePage;
class IEosStream;
class IEosXMLSAXWriter;
class IXEKResource;
struct XPLSignInfo;

// Result codes of the document editor's call sites.
enum : int {
    kXPLDocEditInitPageSet = 20430140,
    kXPLDocEditInitNoIDs = 20430158,
    kXPLDocEditInitFontEngine = 20430159,
    kXPLDocEditInitNoRoadMap = 20430164,
    kXPLDocEditRenewDocID = 20430192,
    kXPLDocEditSaveVersion = 20430204,
    kXPLDocEditSave = 20430211,
    kXPLDocEditTemplateNoContext = 20431350,
    kXPLDocEditTemplateNoRoadMap = 20431352,
    kXPLDocEditTemplatePath = 20431353,
    kXPLDocEditTemplateNoPageEditor = 20431358,
    kXPLDocEditTemplateInitPage = 20431360,
    kXPLDocEditTemplateNoEditor = 20431371,
    kXPLDocEditSetSectionNone = 20431409,
    kXPLDocEditSetSectionIndex = 20431412,
    kXPLDocEditClearSectionsNoTree = 20431432,
    kXPLDocEditInsertSectionNoTree = 20431446,
    kXPLDocEditInsertSection = 20431465,
    kXPLDocEditRemoveSectionNoTree = 20431481,
    kXPLDocEditRemoveSection = 20431484,
    kXPLDocEditMoveSectionNoTree = 20431494,
    kXPLDocEditMoveSection = 20431497,
    kXPLDocEditExtNoEditor = 20431786,
    kXPLDocEditExtSetPart = 20431787,
    // Page insertion, stamping and deletion.
    kXPLDocEditInsertPage = 20430628,
    // The source page is not stored as it stands: changed since the last
    // save, or never saved.
    kXPLDocEditInsertSourceNotStored = 20430629,
    kXPLDocEditSourceOpenCallback = 20430646,
    kXPLDocEditSourceOpenPath = 20430652,
    kXPLDocEditSourceNoPath = 20430655,
    kXPLDocEditSourceDoc = 20430657,
    kXPLDocEditSourceNoDoc = 20430658,
    kXPLDocEditInsertFromSource = 20430673,
    kXPLDocEditFileNoPath = 20430694,
    kXPLDocEditFileOpen = 20430697,
    kXPLDocEditFileDoc = 20430699,
    kXPLDocEditFileNoDoc = 20430700,
    kXPLDocEditFileRange = 20430703,
    kXPLDocEditInsertFromFile = 20430705,
    kXPLDocEditAreaNoEditor = 20430724,
    kXPLDocEditFormsNoEditor = 20430768,
    kXPLDocEditFormsCopy = 20430769,
    kXPLDocEditInsertNoContext = 20430795,
    kXPLDocEditInsertTooManyPages = 20430797,
    kXPLDocEditInsertSourceNoContext = 20430805,
    kXPLDocEditInsertPosition = 20430828,
    kXPLDocEditInsertSourceLoad = 20430837,
    kXPLDocEditInsertPagePath = 20430856,
    kXPLDocEditInsertNoPageEditor = 20430864,
    kXPLDocEditInsertFit = 20430875,
    kXPLDocEditInsertNoResourceEditor = 20430880,
    kXPLDocEditInsertResources = 20430881,
    kXPLDocEditInsertImport = 20430891,
    kXPLDocEditInsertInitPage = 20430899,
    kXPLDocEditInsertTree = 20430906,
    kXPLDocEditInsertOutlines = 20430958,
    kXPLDocEditInsertNoStructureEditor = 20430970,
    kXPLDocEditInsertStructure = 20430971,
    kXPLDocEditInsertRebuild = 20430976,
    kXPLDocEditApplyFileNoPath = 20430993,
    kXPLDocEditApplyFileOpen = 20430996,
    kXPLDocEditApplyFileDoc = 20430998,
    kXPLDocEditApplyFileNoDoc = 20430999,
    kXPLDocEditApplyFile = 20431002,
    kXPLDocEditApplySourceOpenCallback = 20431029,
    kXPLDocEditApplySourceOpenPath = 20431035,
    kXPLDocEditApplySourceNoPath = 20431038,
    kXPLDocEditApplySourceDoc = 20431040,
    kXPLDocEditApplySourceNoDoc = 20431041,
    kXPLDocEditApplySourcePage = 20431047,
    kXPLDocEditApplySource = 20431050,
    kXPLDocEditFitPages = 20431073,
    kXPLDocEditFitSourceBox = 20431080,
    kXPLDocEditFitTargetBox = 20431081,
    kXPLDocEditStampNoSource = 20431159,
    kXPLDocEditStampSourceNoDoc = 20431168,
    kXPLDocEditStampRange = 20431177,
    kXPLDocEditStampSourceNoContext = 20431179,
    kXPLDocEditStampSourceLoad = 20431182,
    kXPLDocEditStampSourceNoEditor = 20431185,
    kXPLDocEditStampSourceCommit = 20431186,
    kXPLDocEditStampTarget = 20431201,
    kXPLDocEditStampTargetLoad = 20431203,
    kXPLDocEditStampFit = 20431207,
    kXPLDocEditStampNoResourceEditor = 20431212,
    kXPLDocEditStampResources = 20431213,
    kXPLDocEditStampImport = 20431220,
    kXPLDocEditDeleteNoStructureEditor = 20431242,
    kXPLDocEditDeleteNoOutlinesEditor = 20431250,
    kXPLDocEditDeleteOutlineRefs = 20431251,
    kXPLDocEditDeleteOutlineShift = 20431252,
    kXPLDocEditDeleteResourceGotos = 20431259,
    kXPLDocEditDeleteResourceShift = 20431260,
    kXPLDocEditDeleteLoad = 20431284,
    kXPLDocEditDeleteNoPageEditor = 20431291,
    kXPLDocEditDeleteRebuild = 20431326,
    // Security edits and signing.
    kXPLDocEditRemoveSecurityNone = 20430220,
    kXPLDocEditRemoveSecurityEnsure = 20430221,
    kXPLDocEditRemoveSecurityClear = 20430225,
    kXPLDocEditUserPasswordEnsure = 20430321,
    kXPLDocEditUserPassword = 20430323,
    kXPLDocEditAdminPasswordEnsure = 20430331,
    kXPLDocEditAdminPassword = 20430332,
    kXPLDocEditRemoveSegmentBadID = 20430341,
    kXPLDocEditRemoveSegmentEnsure = 20430342,
    kXPLDocEditRemoveSegment = 20430344,
    kXPLDocEditRemoveAllSegmentsEnsure = 20430356,
    kXPLDocEditRemoveAllSegments = 20430358,
    kXPLDocEditAddSegmentEnsure = 20430366,
    kXPLDocEditAddSegment = 20430367,
    kXPLDocEditAddRangeBadID = 20430375,
    kXPLDocEditAddRangeEnsure = 20430376,
    kXPLDocEditAddRange = 20430377,
    kXPLDocEditComponentsBadID = 20430384,
    kXPLDocEditComponentsEnsure = 20430387,
    kXPLDocEditComponentsPath = 20430393,
    kXPLDocEditComponentsAddOne = 20430397,
    kXPLDocEditComponentsRanges = 20430406,
    kXPLDocEditComponentsBadRange = 20430415,
    kXPLDocEditComponentsAddPages = 20430431,
    kXPLDocEditPermissionEnsure = 20430441,
    kXPLDocEditPermission = 20430442,
    kXPLDocEditSignEnsure = 20430462,
    kXPLDocEditSignVersion = 20430465,
    kXPLDocEditSignRevision = 20430467,
    kXPLDocEditSignUnitID = 20430475,
    kXPLDocEditSignNoAnnotation = 20430477,
    kXPLDocEditSignNoAnnotationEditor = 20430478,
    kXPLDocEditSignAnnotation = 20430479,
    kXPLDocEditSignCreate = 20430485,
    kXPLDocEditSignRecordRevision = 20430501,
    kXPLDocEditSignSave = 20430504,
    kXPLDocEditCreateSignatureEnsure = 20430524,
    kXPLDocEditCreateSignatureNoRoadMap = 20430528,
    kXPLDocEditCreateSignatureNoEditor = 20430539,
    kXPLDocEditCreateSignatureSetup = 20430540,
    kXPLDocEditCreateSignatureSign = 20430546,
    kXPLDocEditCreateSignatureAdd = 20430558,
    kXPLDocEditSignDocumentNoEditor = 20430576,
    kXPLDocEditSignDocumentDigestName = 20430582,
    kXPLDocEditSignDocumentNoDigester = 20430584,
    kXPLDocEditSignDocumentDigestLength = 20430586,
    kXPLDocEditSignDocumentStamp = 20430591,
    kXPLDocEditSignDocumentSave = 20430594,
    kXPLDocEditSignDocumentDigest = 20430598,
    kXPLDocEditSignDocumentSign = 20430601,
    kXPLDocEditEnsureSecurityBegin = 20432494,
    kXPLDocEditEnsureSecurityNoMainEntry = 20432499,
    kXPLDocEditEnsureSecurityNoEditor = 20432516,
    kXPLDocEditEnsureSecurityPending = 20432517,
    // Saving.
    kXPLDocSaveWriteNoContext = 20431836,
    kXPLDocSaveWriteNoWriter = 20431839,
    kXPLDocSaveWriteNoCommonData = 20431845,
    kXPLDocSaveWriteNoPhysicalBox = 20431876,
    kXPLDocSaveWriteElement = 20431900,
    kXPLDocSaveWriteNoStructurePath = 20432047,
    kXPLDocSaveWriteEnd = 20432072,
    kXPLDocSaveNoContext = 20432205,
    kXPLDocSaveNoContainer = 20432207,
    kXPLDocSaveSecurityPart = 20432264,
    kXPLDocSavePlaceholder = 20432271,
    kXPLDocSaveExtensions = 20432276,
    kXPLDocSaveStructure = 20432287,
    kXPLDocSaveStoredPartUnreadable = 20432289,
    kXPLDocSaveResources = 20432302,
    kXPLDocSaveTemplateLoad = 20432312,
    kXPLDocSaveTemplatePage = 20432316,
    kXPLDocSaveForms = 20432322,
    kXPLDocSaveStructureRoot = 20432325,
    kXPLDocSavePage = 20432333,
    kXPLDocSaveTemporaryPageLoad = 20432342,
    kXPLDocSaveTemporaryPage = 20432344,
    kXPLDocSaveRemovedPage = 20432361,
    kXPLDocSaveFonts = 20432374,
    kXPLDocSaveDocumentPart = 20432378,
    kXPLDocSaveCommit = 20432388,
    kXPLDocSavePartStream = 20432412,
    kXPLDocSavePartXML = 20432415,
    kXPLDocSavePartNoContext = 20432418,
    kXPLDocSavePartWrite = 20432419,
    kXPLDocSaveExtensionWrite = 20432435,
};

// The most pages an insertion may give a document: each inserted page is
// made and held at once (a blank one for every page the source lacks), so
// that a count beyond any book would exhaust the memory instead of failing.
inline constexpr uint32_t kXPLDocMaxPages = 65536;

// What a save is cancelled with, and what a format version 1.0 document
// that would newly receive password protection answers.
inline constexpr int kXPLSaveCancelled = 11;
inline constexpr int kXPLSaveNoPasswordAt256 = 53;

class CXPLDocumentEditor : public CXPLTrackingEditorObject, public IXEKDocEditor {
public:
    explicit CXPLDocumentEditor(CXPLDocument* document);
    // Destroys the pages deleted since the last save.
    ~CXPLDocumentEditor() override;

    CXPLDocument* GetDocument() const;
    const __XEK_PAGEEDITOPTIONS& GetPageEditOptions() const { return m_options; }

    // 122 this face, 34 the document's IXEKDoc (null without document);
    // others as the document answers.
    void* QueryInterface(int32_t identifier) override;

    // Prepares a document the package file's editor made for a new document
    // body: common data (unit 0.1 mm, a physical box of zeros), a page tree,
    // page lists, the unit IDs from 0, a font engine, the document folder
    // as the road map's root, and resources. 20430140, 20430158, 20430159,
    // 20430164 or 8 when a step fails.
    int InitNewDocument();
    // A new document ID in the document information: 20430192 without it.
    int RenewDocID();
    // The document's resources, made for the document folder when missing.
    IXEKResource* GetResources();
    // The extension part of the PartID (compared without regard to case),
    // made with a new data path when missing; null without a road map.
    CXPLExtensionPart* FindOrCreateExtensionPart(const wchar_t* partID);

    // ---- Saving (XPLDocumentSave.cpp) ------------------------------------------------
    // Writes the changed parts (subset T, version V), the document part when
    // the document changed, and commits when asked: see the header comment.
    // 11 when the progress callback cancels after a page, 53 for a version
    // 1.0 document that would newly get password protection.
    int SaveTo(uint32_t subset, int32_t version, bool incremental, bool merge, bool commit,
               IXEKSaveProgress* progress);
    // SaveTo's steps with the save's font downloader (null: no fonts are
    // embedded); pages loaded for the while whose fonts it changed go into
    // `gathered`.
    int SaveDocumentParts(uint32_t subset, int32_t version, bool incremental, bool merge, bool commit,
                          IXEKSaveProgress* progress, CXPLFontDownloader* downloader,
                          std::vector<std::unique_ptr<CXPLPage>>& gathered);
    // The document part, written into the package: binary XML, or deflated
    // text for subset 1.
    int WriteDocumentPart(uint32_t subset, int32_t version);
    // The "Document" element into the stream. 5 for a null stream.
    int WriteDocumentXML(IEosStream* stream, uint32_t subset, int32_t version);
    // The data of every extension part that changed (every one when the
    // whole package is written).
    int WriteBackExtensionParts();
    // After a save: the road map forgets its names, the removed pages go.
    int DiscardSaveState();
    // Every loaded page's piece manager is to be built anew.
    void MarkPagePiecesStale();
    // Whether a save into the document's own package wrote parts that no
    // commit of it has taken into the book yet (it failed, was cancelled,
    // or was told not to commit): until a save of the document commits,
    // the package's pending changes hold half a save, which no other
    // commit may take into the book.
    bool HasUnfinishedSave() const { return m_unfinishedSave; }

    // ---- IXEKDocEditor ---------------------------------------------------------------
    int Save(const __XEK_SAVEOPTIONS& options, IXEKSaveProgress* progress) override;

    // ---- Security and signing (XPLDocumentSecurityEdit.cpp) ---------------------------
    // 20430220 without a descriptor. The password security and the
    // segments go; the signatures stay (and with them the security part).
    int RemoveSecurity() override;
    // New passwords, at full access only (51 below). A save that makes the
    // protection or changes the rights needs both set again.
    int SetUserPassword(const wchar_t* password) override;
    int SetAdminPassword(const wchar_t* password) override;
    // 20430341 for an ID not above 0 or a document without descriptor.
    int RemoveSegment(int64_t segmentID) override;
    // 0 at once, making no descriptor, for a document without one.
    int RemoveAllSegments() override;
    int AddSegment(uint32_t firstPage, uint32_t lastPage, int64_t* segmentID) override;
    // 20430375 for an ID not above 0.
    int AddSegmentPageRange(int64_t segmentID, uint32_t firstPage, uint32_t lastPage) override;
    // A part path (beginning with "/", else 20430393) joins the segment's
    // components; a null or empty path adds the resource parts of every
    // page of the segment's page ranges, each page read for it and given
    // back. 20430384 for an ID below 1.
    int AddSegmentComponents(int64_t segmentID, const wchar_t* partPath) override;
    // What the permission of the kind grants in the segment (target; 0 the
    // whole document): the target bits given.
    int SetPermission(int64_t target, int32_t kind, int32_t allowed) override;
    // Signs the document (type 1, binary; 2 gives 3, others 5) with the
    // parameters (an XPLSignInfo: the digest and signature methods, the
    // private key and the certificate to record) as a new revision saved as
    // one more block; with a unit, its signature annotation records the
    // signature's ID. 5 without parameters, 22 for a format 1.0 document.
    // `saved` tells whether the book was committed: a signing that fails
    // after it wrote the document saves once more.
    int Sign(int32_t type, const void* parameters, uint8_t* saved, IXEKGraphicRef* visibleUnit) override;

    // The pending descriptor that security edits change, made on first
    // use; a document without descriptor gets one first (digest "SHA-1",
    // cipher "AES-128-CTR", full access) that its body holds. 51 below full
    // access; 8 when a needed editor is missing; 20432494, 20432499,
    // 20432516 or 20432517 as the steps fail. The caller holds the lock.
    int EnsurePendingSecurity();
    // A new signature of the type over the document, appended to the
    // pending descriptor: see SignDocument for the save it makes.
    int CreateSignature(int32_t type, const XPLSignInfo* parameters, bool* mustSave, int64_t id, int32_t revision,
                        uint32_t subset, int32_t version);
    // Stamps the signature, writes the document into the package without
    // committing (must-save is set then), digests it and signs the digest.
    int SignDocument(CXPLSignature* signature, const XPLSignInfo* parameters, bool* mustSave, uint32_t subset,
                     int32_t version);
    // The document's body names the security part when the document's
    // descriptor (its pending one first) holds something to write, and no
    // part otherwise.
    int SyncBodySecurityPath();

    IXEKOutlines* GetOutlines() override;
    void RemoveOutlines() override;
    IXEKActions* GetActions() override;
    void RemoveActions() override;
    // An empty forms object of the document; its part is written with the
    // forms model.
    CXPLForms* GetForms() override;
    void RemoveForms() override;
    // The document's logical structure. A new one is not made: an empty
    // structure cannot be written yet, and a document part naming a part
    // that is never written would not read back. Null without one.
    CXPLStructureRoot* GetStructureRoot() override;
    void RemoveStructureRoot() override;

    int SetPageArea(int32_t kind, const __DK_BOX& box) override;
    void SetPageEditOptions(const __XEK_PAGEEDITOPTIONS& options) override { m_options = options; }
    int InsertPagesFromSource(uint32_t position, const __XEK_INSERTPAGES* pages) override;
    int ApplyPageFromSource(uint32_t firstPage, uint32_t count, const __XEK_PAGEOVERLAY* overlay) override;
    // 5 for a first page of 0 or above the count, or a count of 0; the count
    // is cut at the last page. Links and outline entries into the deleted
    // pages go, later page references move down; the stored structure,
    // loaded when it was not, gives up their content (a structure that
    // cannot be read leaves its part as stored; 20431242 when it grants no
    // editor, before anything changes); the pages' parts leave the package
    // at the next save.
    int DeletePages(uint32_t firstPage, uint32_t count) override;
    int AddTemplatePage(IXEKTemplatePage** page) override;

    int SetDefaultReadingType(int32_t type) override;
    int AddReadingMode(const XEK_READINGMODE& mode) override;
    int SetReadingMode(uint32_t index, const XEK_READINGMODE& mode) override;
    int RemoveReadingMode(uint32_t index) override;
    int SetPageSection(uint32_t index, const __XEK_PAGESECTIONINFO& info) override;
    int InsertPageSection(uint32_t index, const __XEK_PAGESECTIONINFO& info) override;
    int AppendPageSection(const __XEK_PAGESECTIONINFO& info) override;
    int RemovePageSection(uint32_t index) override;
    int RemoveAllPageSections() override;
    int MovePageSection(uint32_t from, uint32_t to) override;

    // 8 when no part can be found or made, 20431786 without its editor,
    // 20431787 for a generic failure of taking the record.
    int SetExtensionPart(const __XEK_EXTPARTINFO* info) override;
    // 3003 without such a part; its data entry stays in the package.
    int RemoveExtensionPartAt(uint32_t index) override;
    // 5 for a null or empty PartID, 3003 without such a part.
    int RemoveExtensionPart(const wchar_t* partID) override;

    // A copy of the reference (a new unit ID) placed on the target page;
    // the source page keeps its own. Null for a composite unit, a page that
    // cannot be had or a reference the source page does not place.
    IXEKGraphicRef* CopyUnitToPage(uint32_t fromPage, IXEKGraphicRef* reference, uint32_t toPage) override;
    // The reference itself leaves the source page for the target page.
    IXEKGraphicRef* MoveUnitToPage(uint32_t fromPage, IXEKGraphicRef* reference, uint32_t toPage) override;

    // A blank page, or a copy of the source page, at the position (1 to the
    // count + 1): 20430828 beyond that.
    int InsertPage(uint32_t position, IXEKPage* source, IXEKPage** inserted) override;
    int InsertPagesFromFile(uint32_t position, const wchar_t* path, uint32_t firstPage, uint32_t count) override;
    int ApplyPageFromFile(uint32_t firstPage, const wchar_t* path, uint32_t sourcePage,
                          int32_t importMode) override;

    // ---- Page work, inside the core (XPLDocumentPages.cpp) -----------------------------
    // N pages from page F of the source (null: blank pages) at position P,
    // with the source's stored structure for them (ImportStructure). A
    // failure after some pages went in leaves them in, and reported.
    int InsertPages(uint32_t position, CXPLDocument* source, uint32_t first, uint32_t count, int32_t areaMode,
                    const __XEK_PAGEFIT* fit, IXEKPage** inserted);
    // After pages [first, first + count) of the source went in at the
    // position (the context's remap table holds their units' new IDs): the
    // stored structure of this book takes the source's stories for them.
    // 0 when either book has no stored structure; 8 when this book's
    // cannot be loaded, 20430970 when it grants no editor, else the
    // structure editor's code (20430971 for its generic failure).
    int ImportStructure(CXPLDocument* source, uint32_t position, uint32_t first, uint32_t count);
    // The new page's boxes from the reference page the mode names: mode 1
    // none (the document's page area shows), 2 the page beside the
    // position as numbered before the insertion (`inserted` pages of it
    // are in already), any other the source page scaled by the units.
    int SetNewPageArea(int32_t areaMode, uint32_t position, uint32_t inserted, CXPLPageEditor* editor,
                       CXPLPage* sourcePage);
    // The matrix that fits the source page onto the target page.
    int ComputeFitMatrix(CXPLPage* target, CXPLPage* source, const __XEK_PAGEFIT* fit, __DK_MATRIX* matrix);
    // The source page's content stamped onto the pages first to first +
    // count - 1 (0: to the last page).
    int ApplyPageToRange(uint32_t first, uint32_t count, CXPLPage* source, int32_t importMode,
                         const __XEK_PAGEFIT* fit);

    // The pages the last deletions took out, kept until the next save
    // writes them, removes their parts and destroys them (owned).
    std::vector<CXPLPage*> RemovedPages;

private:
    CXPLPage* LoadDocumentPage(uint32_t number);
    void ReleaseDocumentPage(uint32_t number);
    // The reference on the page with the face's ID, when the page places it.
    CXPLGraphicRef* FindPlacedRef(CXPLPage* page, IXEKGraphicRef* reference) const;
    // Makes the placed reference's unit and drawing parameter reachable
    // from every page: a unit only a page's own part holds moves, as it is,
    // into the document's resources.
    void ShareWithDocument(CXPLGraphicRef* reference);
    IXEKGraphicRef* PlaceOnPage(uint32_t fromPage, IXEKGraphicRef* reference, uint32_t toPage, bool copy);
    int RemoveExtensionPartAtIndex(uint32_t index);
    int EnsurePageTree();
    // The parts of the deleted pages leave the package: each page's own part
    // and the resource parts no page left in the document names.
    int RemoveDeletedPageParts(druxns::IEosContainer* container);
    // While the package is written anew: the parts no model of the document
    // writes (forms with their data, the logical structure, custom tags)
    // are copied as they are stored.
    int CopyStoredParts(uint32_t subset);

    __XEK_PAGEEDITOPTIONS m_options;
    bool m_unfinishedSave = false;
};
