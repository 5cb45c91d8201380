// One document of an open DRUX package: the in-memory form of the
// document's main part.
//
// Lifetime
// --------
// Made by the package file when the document is opened and destroyed when
// it is closed. The document holds its identity (its entry in the main
// entry, its part path and folder, its index), its own load-and-save
// context and what its main part holds: the common data, the page tree,
// outlines, actions, the paths of its forms, structure and custom tags
// parts, and its extension parts, and its public resources.
//
// Pages and their holds
// ---------------------
// Pages are read one at a time, when asked for, into a bounded cache of
// loaded pages (the page-slot list with its most-recently-used order). A
// page is held while any of its holds is set: the internal hold
// (kXPLSlotInternal), the caller's hold through the interface
// (kXPLSlotInterface), and a count of the holds of renders running on it
// (PageSlot::RenderHolds). A render takes a hold of its own and gives back
// only that one, so a caller's page survives the render and every trim
// until the caller gives it back. Every give-back trims the cache: when
// more pages are listed than the limit, unheld pages are dropped from the
// least recently used end until three quarters of the limit are left (a
// page whose time line runs or whose editor holds unsaved changes stays
// too). A page whose part failed to read stays unreadable for the life of
// the document.
//
// Locking
// -------
// The document's read-write lock is taken exclusively by loading, page
// fetching and giving back and setting a default font, and shared by the
// queries and by rendering. What changes under the shared lock (the
// render's fetch and give-back) goes through a small cache mutex, so that
// queries may run beside a render; two renders of one document run one
// after the other (the render mutex). Lock order:
//   1. the read-write lock (m_lock)
//   2. the render mutex (m_renderMutex)
//   3. the cache mutex (m_cacheMutex)
//
// Security
// --------
// The queries ask the document's security descriptor. Until the security
// part is read in full the descriptor knows no protection, segments or
// signatures. A signature covers the document part, forms, structure,
// custom tags, resource, extension data, template page and page parts; the
// package's main entry, the document information, the security part and
// the signature parts themselves are not covered. Verification checks the
// digest against the certificate the book itself carries: it proves
// integrity against that key only, not who signed.
#pragma once

#include "drux/core/XEKDoc.h"
#include "drux/core/XPLObject.h"
#include "drux/interactive/XPLActions.h"
#include "drux/pages/XPLPageDocument.h"
#include "foundation/EosSync.h"
#include "foundation/UnicodeString.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

class CXPLActions;
class CXPLBaseUnit;
class CXPLDocumentToolkit;
class CXPLExtensionPart;
class CXSLDigester;
class ICPKOutputSystem;
class CXPLDocBody;
class CXPLDocInfo;
class CXPLDRUXFile;
class CXPLOutlines;
class CXPLPages;
class CXPLResourceCollection;
class XPL_EXTENSION;
struct XPL_DOCCOMMONDATA;

// Result codes of the document's call sites.
enum : int {
    kXPLDocLoadNoContext = 20420296,
    kXPLDocLoadNoPath = 20420297,
    kXPLDocLoadNoContainer = 20420299,
    kXPLDocLoadFontEngine = 20420304,
    kXPLDocLoadNoSchema = 20420310,
    kXPLDocLoadParse = 20420313,
    kXPLDocLoadNoCommonData = 20420314,
    kXPLDocLoadNoRoadMap = 20420323,
    kXPLDocCompleteNoContext = 20420658,
    kXPLDocCompletePagePaths = 20420691,
    kXPLDocCompleteSections = 20420694,
    kXPLDocSlotBadNumber = 20420628,
    kXPLDocSlotNoPath = 20420633,
    kXPLDocSlotRead = 20420648,
    kXPLDocPageFailedBefore = 20421089,
    kXPLDocPageNoPathList = 20421094,
    kXPLDocPageRead = 20421103,
    kXPLDocFontNoEngine = 20421693,
    kXPLDocFontNotFound = 20421696,
    kXPLDocFontData = 20421697,
    kXPLDocFontInfos = 20421764,
    kXPLDocAreaNoCommonData = 20421318,
    kXPLDocAreaNoPhysical0 = 20421329,
    kXPLDocAreaNoPhysical1 = 20421340,
    kXPLDocAreaNoPhysical2 = 20421351,
    kXPLDocAreaNoPhysical3 = 20421362,
    kXPLDocAreaBadKind = 20421366,
    kXPLDocSectionNoTree = 20421630,
    kXPLDocSectionNone = 20421633,
    kXPLDocExtensionNone = 20421789,
    kXPLDocExtensionRead = 20421792,
    kXPLDocExtensionIDNone = 20421802,
    kXPLDocExtensionIDRead = 20421805,
    // Rendering: RenderPage's codes, then RenderPageEx's.
    kXPLRenderBadPage = 20421133,
    kXPLRenderNoTarget = 20421134,
    kXPLRenderBadScale = 20421135,
    kXPLRenderOutputSystem = 20421137,
    kXPLRenderCore = 20421142,
    kXPLRenderThrew = 20421147,
    kXPLRenderExBadPage = 20421163,
    kXPLRenderExNoTarget = 20421164,
    kXPLRenderExBadScale = 20421165,
    kXPLRenderExOutputSystem = 20421167,
    kXPLRenderExCore = 20421176,
    kXPLRenderExThrew = 20421181,
    kXPLRenderNoSlots = 20421208,
    kXPLRenderNoPage = 20421211,
    kXPLRenderPageBox = 20421213,
    kXPLRenderBeginRefused = 20421219,
    // Security and signatures.
    kXPLDocDigestNoContainer = 20420432,
    kXPLDocDigestCollect = 20420438,
    kXPLDocDigestNoParts = 20420439,
    kXPLDocDigestTimeStamp = 20420450,
    kXPLDocDigestPartLength = 20420469,
    kXPLDocDigestNegativeLength = 20420473,
    kXPLDocDigestPartRead = 20420476,
    kXPLDocDigestNegativeRead = 20420478,
    kXPLDocDigestPart = 20420479,
    kXPLDocDigestMessage = 20420489,
    kXPLDocSignedTemplates = 20420548,
    kXPLDocSignedPageLists = 20420557,
    kXPLDocSignedPages = 20420566,
    kXPLDocNextSignatureNoSecurity = 20420954,
    kXPLDocNextSignature = 20420956,
    kXPLDocNextSignatureBlock = 20420957,
    kXPLDocSignatureNoBlock = 20421069,
    kXPLDocSignatureNoFile = 20421057,
    kXPLDocSignatureNoInfo = 20421058,
    kXPLDocHighestRevisionNoFile = 20421037,
};

// Holds of a page slot.
enum : uint32_t {
    kXPLSlotInternal = 1,   // fetched for the document's own use
    kXPLSlotInterface = 2,  // fetched through the interface
};

class CXPLDocument : public CXPLObject, public IXEKDoc, public IXPLPageLookup, public IXPLPageDocument {
    // The editor keeps the page lists in step when it inserts and deletes
    // pages, and takes the document's lock for its own changes.
    friend class CXPLDocumentEditor;
    friend class CXPLDocumentToolkit;

public:
    // Takes over the context; the owner (the package file) is recorded
    // without taking its context.
    CXPLDocument(CXPLDocContext* context, const CUnicodeString& partPath, int32_t index,
                 CXPLDocBody* body, CXPLObject* owner);
    // Destroys the loaded pages, what the main part gave (the template pages
    // with the common data), then the document's context and the locks.
    ~CXPLDocument() override;
    CXPLDocument(const CXPLDocument&) = delete;
    CXPLDocument& operator=(const CXPLDocument&) = delete;

    int32_t GetObjectKind() const override { return 16; }
    // Granted unless the document's security descriptor refuses the
    // operation.
    int RequestEdit(int kind, void* argument) override;

    // 0 the document, 34 this face, 122 the editor's face and 175 the
    // toolkit's (each made on first request when the document's rights
    // grant editing, else null); others null.
    void* QueryInterface(int32_t identifier) override;
    // The document editor, made on first request once RequestEdit(5)
    // grants editing; null when refused.
    CXPLEditorObject* GetEditor() override;
    void Release() override { delete this; }

    // Reads the document's main part once (the package file's opening of
    // the document): parsed through the context with the document part's
    // tree into this document, then the context takes the unit size and
    // the highest unit ID, and the road map the document's folder. 0 when
    // loaded; without context 20420296, without part path 20420297, without
    // package 20420299, a font engine that cannot start 20420304, without
    // a tree 20420310, a generic parse failure
    // 20420313, no common data 20420314, no road map 20420323. A failed
    // load leaves the document unloaded and drops what the read had filled,
    // so that a later load starts afresh.
    int Load();
    // The package file's name for Load.
    int LoadPart() { return Load(); }
    // Reads the forms part the document names into its forms (the end of a
    // load); a part that does not load leaves the document without forms.
    void LoadForms();

    // The end of the "Document" element. Makes the part paths it read
    // absolute against the document's folder (public resources, template
    // pages, pages, forms, structure, extension data), numbers the pages
    // (PagePaths, PageCount) and makes one empty slot per page, indexes the
    // page sections, and attaches the extension parts. 20420658 without
    // context, else 0.
    int CompleteLoad();

    // Frees common data with its template pages (the record itself frees
    // only the storage of their list).
    static void DeleteCommonData(XPL_DOCCOMMONDATA* data);

    // The absolute part path of page n (1 to PageCount); null otherwise.
    const CUnicodeString* GetPagePath(uint32_t n) const;

    // ---- IXEKDoc: units ----------------------------------------------------------
    float GetUnit() override;
    double UnitToMM(double value) override { return value * UnitSize(); }
    void PosToMM(__DK_POS* pos) override;
    void BoxToMM(__DK_BOX* box) override;
    double UnitToInch(double value) override { return value * UnitSize() / 25.4; }
    void PosToInch(__DK_POS* pos) override;
    void BoxToInch(__DK_BOX* box) override;
    double MMToUnit(double value) override { return value / UnitSize(); }
    void PosFromMM(__DK_POS* pos) override;
    void BoxFromMM(__DK_BOX* box) override;
    double InchToUnit(double value) override { return value * 25.4 / UnitSize(); }
    void PosFromInch(__DK_POS* pos) override;
    void BoxFromInch(__DK_BOX* box) override;

    // ---- IXEKDoc: security -------------------------------------------------------
    // 99 (full access) without a descriptor.
    int GetAccessLevel() override;
    // The access level the password opens: 99 without a descriptor or
    // protection, 0 when refused.
    int CheckPassword(const wchar_t* password) override;
    // The descriptor's answers; 1 without a descriptor (and for an ID of 0
    // or less where an ID is asked).
    int GetSegmentIDs(int64_t** ids, int32_t* count) override;
    // 0 for page 0, a number above the page count or without a descriptor.
    int64_t GetPageSegmentID(uint32_t pageNumber) override;
    int GetSegmentPageRanges(int64_t id, __XEK_PAGERANGE** ranges, int32_t* count) override;
    int GetSegmentInfo(int64_t id, __XEK_SEGMENTINFO* info) override;
    void FreeSegmentInfo(__XEK_SEGMENTINFO* info) override;
    int GetPermission(int32_t kind, int32_t target, int32_t* value) override;
    int GetSignatureInfo(int32_t* type, __XEK_SIGNCERT** certificate, int32_t* revision,
                         const wchar_t** timeStamp, int64_t signatureID, const wchar_t* password) override;
    // Null record 0; type 2 gives 3; type 1 frees the bytes and the record,
    // 0; other types 5.
    int FreeCertData(int32_t type, __XEK_SIGNCERT* certificate) override;
    int VerifySignature(int32_t type, const __XEK_SIGNCERT* certificate, int64_t signatureID,
                        const wchar_t* password) override;
    // Walks the descriptor's signatures from the last towards the first:
    // 20420954 without a descriptor; the descriptor's 21330459 (none) and
    // 21330476 (past the first, or an unknown previous ID); 20421069 when the
    // signature's revision has no entry block. The outputs are cleared on
    // failure.
    int GetNextSignature(int64_t previousID, int64_t* signatureID, int32_t* revision,
                         int32_t* entryBlock) override;

    // ---- IXEKDoc: members --------------------------------------------------------
    IXEKDocInfo* GetDocInfo() override;
    CXPLColorSpace* GetDefaultColorSpace() override;
    IXEKResource* GetResource() override;
    CXPLResourceCollection* GetResourceCollection() override { return PublicResources; }
    IXEKOutlines* GetOutlines() override;
    CXPLActions* GetActions() override { return Actions; }

    // ---- IXEKDoc: fonts ----------------------------------------------------------
    // The font descriptions the public resources name, in a new[] list that
    // FreeFontInfos gives back; 0 and no list without resources.
    int GetFontInfos(__XEK_FONTINFO** list, int32_t* count) override;
    void FreeFontInfos(__XEK_FONTINFO* list, int32_t count) override;
    const wchar_t* GetDefaultFontName(uint32_t charset) override;
    int SetDefaultFont(const wchar_t* name, uint32_t charset) override;
    // The bytes of the document's font of that name: 20421693 without a
    // font engine, 20421696 when no font has the name, 20421697 when its
    // data cannot be read.
    int GetFontData(const wchar_t* name, __XEK_DATABUFFER* buffer) override;
    void FreeDataBuffer(__XEK_DATABUFFER* buffer) override;

    // ---- IXEKDoc: pages ----------------------------------------------------------
    // Kind 0 the physical box; 1, 2 and 3 the application, content or bleed
    // box, else the physical box. 20421318 without common data; 20421366
    // for another kind (the box untouched); 20421329, 20421340, 20421351 or
    // 20421362 (kinds 0 to 3) when the physical box is needed but missing
    // (the box zeroed).
    int GetPageArea(int32_t kind, __DK_BOX* box) override;
    uint32_t GetPageCountValue() override { return PageCount; }
    int GetPageCount(uint32_t* count) override;
    int32_t FindPageIndex(int64_t pageID) override;
    int64_t GetPageID(uint32_t pageNumber) override;
    // Fetches page n for the caller (its interface hold); null for 0, a
    // number above the count or a page that cannot be read.
    CXPLPage* LoadPage(uint32_t pageNumber) override;
    // Ends the caller's hold on the page (by its own number), then trims.
    void ReleasePage(CXPLPage* page) override;
    void ReleasePageNumber(uint32_t pageNumber) override;
    // The cache limit (1 for 0), then a trim. 0.
    int SetPageCacheSize(uint32_t size) override;
    int RenderPage(const __DK_PAGERENDEROPTION* request, void* drawResult) override;
    int RenderPageEx(const __DK_PAGERENDEROPTION* request, const __XEK_RENDEROUTPUTOPTION* option) override;
    uint32_t GetTemplatePageCount() override;
    // The template's page is loaded first (under the lock, exclusively); a
    // template whose page cannot be read answers null.
    CXPLTemplatePage* GetTemplatePage(uint32_t index) override;
    // The template page with that unit ID, loaded as above; null for an ID
    // of 0 or less.
    CXPLTemplatePage* FindTemplatePage(int64_t id) override;

    // ---- IXEKDoc: reading modes and sections -------------------------------------
    int32_t GetDefaultReadingType() override;
    uint32_t GetReadingModeCount() override;
    // 5 when the index, taken as unsigned, is not below the count.
    int GetReadingMode(int32_t index, const XEK_READINGMODE** mode) override;
    uint32_t GetPageSectionCount() override;
    // 20421630 without a page tree, 20421633 without a section there.
    int GetPageSection(uint32_t index, __XEK_PAGESECTIONINFO* info) override;

    // ---- IXEKDoc: extension parts ------------------------------------------------
    uint32_t GetExtensionCount() override;
    // The part's texts and a copy of its data; 20421789 when there is no
    // part at the index, 20421792 when its data cannot be read.
    int GetExtension(uint32_t index, __XEK_EXTPARTINFO* info) override;
    // The part whose PartID equals the record's without regard to case;
    // 20421802 when none, 20421805 when its data cannot be read.
    int GetExtensionByID(__XEK_EXTPARTINFO* info) override;
    void FreeExtensionData(__XEK_EXTPARTINFO* info) override;
    // The extension part whose PartID equals the ID without regard to case;
    // null when none. The caller holds the lock.
    CXPLExtensionPart* FindExtensionPart(const wchar_t* partID) const;
    // The zero-based index of the extension part in the document's list; -1
    // when it is not there.
    int32_t GetExtensionIndex(const CXPLExtensionPart* part) const;

    // ---- IXEKDoc: forms and structure --------------------------------------------
    // The forms read from the document's forms part (null when it has none
    // or it did not load).
    CXPLForms* GetForms() override { return FormSet; }
    // The stored logical structure: made on the first request when the
    // document names a structure part, registered in the context and
    // loaded under the lock held exclusively (the load returns once the
    // first paragraph is read); a failed load leaves none, and the next
    // request tries again. Null without a structure part. The document
    // owns it.
    CXPLStructureRoot* GetStructureDoc() override;
    // The structure built from the pages: made on the first request and
    // loaded under the lock held exclusively, with a style table of its
    // own; never registered in the context (the stored structure stays the
    // context's). A failed load leaves none, and the next request tries
    // again. The document owns it.
    CXPLStructureRoot* GetAutoStructureDoc() override;

    // ---- IXPLPageLookup over the page tree, under the shared lock ------------------
    int64_t GetPageID(uint32_t pageNum) const override;
    uint32_t GetPageNum(int64_t pageID) const override;

    // ---- IXPLPageDocument: what the document's pages ask of it ----------------------
    // A page asks while the document loads or draws it, that is while the
    // caller already holds the document's lock, so these answers take no
    // lock of their own. FindTemplatePage and FindPageIndex are shared with
    // the interface above; a page's templates are resolved by the document
    // when it fetches the page, without asking back.
    CXPLResource* GetPublicResources() override;
    // The document's page area (GetPageArea).
    int GetDefaultPageArea(int32_t type, __DK_BOX* box) override { return GetPageArea(type, box); }
    int64_t GetPageID(int32_t pageNumber) override;
    float GetUnitSize() override { return static_cast<float>(UnitSize()); }
    // A render of page n: the request (a __DK_PAGERENDEROPTION) with its page
    // number replaced, drawn through RenderPage with the callback asked
    // between drawn objects.
    int RenderPage(int32_t pageNumber, void* request, IXPLDrawCallback* callback) override;
    // The same through RenderPageEx, the options being a
    // __XEK_RENDEROUTPUTOPTION (null for the defaults).
    int RenderPageWithOptions(int32_t pageNumber, void* request, const void* options) override;

    // ---- Inside the core -----------------------------------------------------------
    // Fetches page n and sets a hold: the interface hold when `forInterface`,
    // else the internal one (a page's own request for a page passes its
    // reload flag here). The caller holds the document's lock
    // exclusively. Null for a number outside 1 to the count; `code` tells
    // why: 20421089 for a page that failed to read before, 20421094 without
    // a page-path list, the read's code (20421103 for a generic failure).
    CXPLPage* LoadPage(int32_t n, bool forInterface) override;
    CXPLPage* LoadPage(int32_t n, bool forInterface, int* code);
    // Gives page n back (with force: every hold of the caller kinds; without:
    // the internal hold only), then trims. A slot whose page reports another
    // number is found by the page's number. The caller holds the lock
    // exclusively.
    void ReleasePageSlot(uint32_t n, bool force);
    // Destroys a loaded page and empties its slot (null and the placeholder
    // are ignored). Takes the lock.
    void UnloadPage(CXPLPage* page);
    // Reads page n at level 2 into its slot, which must hold no page (the
    // editor's use): 20420628 for a number outside 1 to the count, 20420633
    // without its path, the read's code (20420648 for a generic failure),
    // after which the slot stays unreadable.
    int LoadPageIntoSlot(uint32_t n);
    // Reads every page once at level 2 into a page that is dropped again
    // (the package file's test load): 0, or the first failure's code.
    int LoadAllPages();
    // A unit of the document's resources leaves: every loaded page and the
    // page of every template page forget its ID (Set and time nodes) and,
    // when `destroyed` is given, the references bound to it let it go.
    void ForgetResourceUnit(int64_t id, const CXPLBaseUnit* unit);
    // Appends the package paths of the data files that the units of every
    // resource part of the document name: the public resources and the
    // parts of every page and template page, with the own parts of their
    // composite units. A loaded part counts as it stands, any other as
    // stored, each part once. 0, or the code of the first page or part that
    // cannot be read, when the list is incomplete. Without the lock.
    int CollectUnitDataPaths(std::vector<CUnicodeString>& paths);
    // Whether page n is in the cache, and whether anything holds it.
    bool IsPageLoaded(uint32_t n) const;
    bool IsPageHeld(uint32_t n) const;
    uint32_t GetPageCacheLimit() const { return m_cacheLimit; }

    // The common core of both render entries over a made output system:
    // fetches the page with a render hold, draws it into the system under
    // the page-to-device matrix and clip, and gives back the render hold on
    // every path. The page box is the page's application box (GetPageArea:
    // its own, its templates', the document's). 5 for a null system or
    // request, 20421208 without page slots, 20421211 when the page cannot be
    // fetched, 20421213 when its box cannot be found, 20421219 when the
    // system refuses the target, 8 when no clip path can be made, else the
    // page's drawing code; 0 without drawing when the area misses the page.
    // The callback, when given, may cut the drawing short.
    int RenderCore(ICPKOutputSystem* system, const __DK_PAGERENDEROPTION* request,
                   const __XEK_RENDEROUTPUTOPTION* option, void* drawResult,
                   IXPLDrawCallback* callback = nullptr);
    // The page-to-device matrix of a request, for a device of that
    // resolution.
    __DK_MATRIX RenderMatrix(const __DK_PAGERENDEROPTION& request, double dpiX, double dpiY) const;

    // Whether the operation on the target (a segment) is permitted (1) or
    // not (0): without a security descriptor 1; otherwise as the
    // descriptor's IsOperationAllowed at the level reached (mask 0: any
    // target).
    int CheckPermission(int32_t target, int32_t kind, int32_t mask);

    // The package paths a signature covers: the document part, forms,
    // structure, custom tags, the public resource parts, the extension data
    // and the template page and page parts. With `pages`, each path's page:
    // n for page n's part, -n for a resource part of page n, else 0. 0, or
    // 20420557 when the page lists disagree.
    int CollectSignedParts(std::vector<CUnicodeString>& paths, std::vector<int32_t>* pages = nullptr);
    // H(UTF-8(time stamp) || H(part) || ...) over the sorted distinct covered
    // parts, empty parts skipped, into `digest` (length bytes, the
    // digester's length). 5 without a digester or with length <= 0; see the
    // 204204xx codes above.
    int ComputeSignedDigest(const CXSLDigester* digester, uint8_t* digest, int32_t length,
                            const wchar_t* timeStamp);
    // One part's step of the signed digest: H(part) into `digest` (length
    // bytes), then appended to the message. A part of no bytes adds nothing;
    // a negative size gives 20420478, a failed digest 20420479.
    static int AppendPartDigest(const CXSLDigester* digester, const uint8_t* bytes, int64_t size,
                                uint8_t* digest, int32_t length, std::vector<uint8_t>& message);
    // The revision the package is opened at: the one the revision track
    // pairs with the package's block count; 0 when unknown.
    int32_t GetCurrentRevision();
    // The highest revision number recorded for the document in its
    // package's main entry (0 when none): 20421037 without an owning package
    // file, 8 without a main entry, else 0. `revision` starts at 0.
    int GetHighestRevision(int32_t* revision);
    // The package file that owns the document; null when none.
    CXPLDRUXFile* GetFile() const;
    // The document information object of the document's entry; null when
    // none.
    CXPLDocInfo* GetDocInfoObject() const;

    // Whether a save must write the unit IDs again: 1 when the common data's
    // highest unit ID differs from the context's, or when saving at a
    // version above 256 while the context has handed out temporary
    // (negative) IDs; 0 otherwise, and without context or common data.
    int UnitIDsChanged(int32_t version) const;

    CUnicodeString PartPath;       // the package path of the main part
    CUnicodeString Folder;         // the folder of the main part, ending in "/"
    int32_t Index = 0;
    uint32_t PageCount = 0;
    bool Loaded = false;
    CXPLDocBody* Body = nullptr;  // not owned: the main entry's

    // What the main part holds.
    XPL_DOCCOMMONDATA* CommonData = nullptr;  // owned, with its template pages
    CXPLPages* Pages = nullptr;               // owned
    CXPLOutlines* Outlines = nullptr;         // owned
    CUnicodeString Forms;                     // the forms part; empty when none
    CXPLForms* FormSet = nullptr;             // owned; the forms read or made by the editor
    CXPLDocumentToolkit* Toolkit = nullptr;   // owned; made on first request
    CXPLActions* Actions = nullptr;           // owned
    CUnicodeString StructureRoot;             // the logical structure's part; empty when none
    CUnicodeString CustomTags;                // the custom tags part; empty when none
    XPL_EXTENSION* Extension = nullptr;       // owned
    // The public resource parts, loaded when the main part ends; the parent
    // of every page's resources.
    CXPLResourceCollection* PublicResources = nullptr;  // owned
    // Entry n is the absolute part path of page n; entry 0 is unused.
    std::vector<CUnicodeString> PagePaths;

private:
    // One entry of the page cache. A slot without a page is either not
    // loaded (Failed false) or a page that failed to read (Failed true).
    struct PageSlot {
        CXPLPage* Page = nullptr;
        uint32_t Flags = 0;        // kXPLSlotInternal, kXPLSlotInterface
        uint32_t RenderHolds = 0;  // renders running on the page
        bool Failed = false;
    };

    // Frees everything read from the main part; the document is then as
    // made.
    void ReleasePartContent();
    // The common data's part paths (public resources, template pages) made
    // absolute, the public resource parts loaded into a new collection, and
    // the default colour space looked up there.
    void CompleteCommonData();
    // The context's unit, 0.1 without a context.
    double UnitSize() const;
    // Page cache work; the caller holds the lock exclusively or the cache
    // mutex under the shared lock.
    CXPLPage* FetchPage(uint32_t n, bool forInterface, bool forRender, int* code);
    void GivePageBack(uint32_t n, bool force, bool forRender);
    void TrimCache();
    void DestroyPages();
    // The template page of the unit ID with its page loaded, without the
    // lock; null when none or its page cannot be read.
    CXPLTemplatePage* TemplatePageOf(int64_t id);
    // The template with its page loaded; null when it cannot be read.
    CXPLTemplatePage* LoadedTemplate(CXPLTemplatePage* page);

    // The page look-ups without the lock, for work that runs while the
    // document is held (the page fix-ups of an edit).
    class UnlockedPages : public IXPLPageLookup {
    public:
        explicit UnlockedPages(const CXPLDocument& document) : m_document(document) {}
        int64_t GetPageID(uint32_t pageNum) const override;
        uint32_t GetPageNum(int64_t pageID) const override;

    private:
        const CXPLDocument& m_document;
    };
    UnlockedPages m_unlockedPages{*this};
    int FillExtension(CXPLExtensionPart* part, __XEK_EXTPARTINFO* info);
    int RenderEntry(const __DK_PAGERENDEROPTION* request, const __XEK_RENDEROUTPUTOPTION* option,
                    void* drawResult, bool extended, IXPLDrawCallback* callback = nullptr);

    EosRWLockHandle m_lock = nullptr;
    // The stored structure once loaded; owned. Read without the lock once
    // set (it stays until the document goes).
    std::atomic<CXPLStructureRoot*> m_structure{nullptr};
    // The built structure once loaded; owned, read as m_structure.
    std::atomic<CXPLStructureRoot*> m_autoStructure{nullptr};
    // Guards the page cache while it changes under the shared lock.
    mutable std::mutex m_cacheMutex;
    // Keeps two renders of the document apart.
    std::mutex m_renderMutex;
    std::vector<PageSlot> m_slots;   // entry n for page n; entry 0 unused
    std::vector<uint32_t> m_recent;  // page numbers, most recently fetched first
    uint32_t m_cacheLimit = 50;
};
