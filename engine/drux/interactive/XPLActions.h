// Actions: what a page, a graphic unit, an outline entry or the document
// does when an event reaches it. An owner holds one action list; each
// action has an event code, an optional region of areas that restricts
// where it reacts, and its operations in document order. An operation is
// one of eleven kinds (go to a page, open another file, launch a file, open
// an address, play a sound, control a movie, submit or reset form fields,
// run a script, set attributes of units, send a message to a time line).
//
// The list owns its actions, an action owns its region and its operations,
// a region owns its areas while OwnsAreas is set. Lists are made on first
// use; a missing list and an empty one mean the same.
#pragma once

#include "drux/core/XPLContainerFile.h"
#include "drux/core/XPLObject.h"
#include "drux/interactive/XPLFormRecords.h"
#include "drux/pages/XPLPath.h"
#include "drux/schema/Enumerations.h"
#include "foundation/UnicodeString.h"

#include <cstdint>
#include <vector>

// Results of the actions' checks, queries and editors.
enum : int {
    kXPLActionNoOperation = 1090,         // an action read without operations
    kXPLActionNoArea = 1091,              // a region read without areas
    kXPLGotoDestBadType = 20110363,       // a Goto destination type outside 1 to 5
    kXPLGotoRDestBadType = 20110422,      // the same for a GotoR
    kXPLShiftGotoNoActionEditor = 20120098,
    kXPLShiftGotoActionFailed = 20120099,
    kXPLRemoveGotoNoActionEditor = 20120112,
    kXPLShiftGotoNoOperationEditor = 20120387,
    kXPLSetAttributeNoName = 20121415,    // an attribute identifier without a name
    kXPLVisitOperationFailed = 20110207,  // an operation's binding failed
};

// The kinds of operation (CXPLActionOp::GetType). 10 belongs to no kind.
enum : int32_t {
    kXPLActionGoto = 1,
    kXPLActionGotoR = 2,
    kXPLActionLaunch = 3,
    kXPLActionURI = 4,
    kXPLActionSound = 5,
    kXPLActionMovie = 6,
    kXPLActionSubmit = 7,
    kXPLActionReset = 8,
    kXPLActionRunScript = 9,
    kXPLActionSet = 11,
    kXPLActionTimeLine = 12,
};

// The pages of the document, as Goto destinations need them: a destination
// names its page by ID or by number, and the other one is looked up here.
// The document that owns the page tree supplies it to the queries and the
// page fix-ups below; without one (null) every look-up answers 0, that is
// "no such page".
class IXPLPageLookup {
public:
    virtual ~IXPLPageLookup() = default;
    // The ID of the page with this number; 0 when there is none.
    virtual int64_t GetPageID(uint32_t pageNum) const = 0;
    // The number of the page with this ID; 0 when there is none.
    virtual uint32_t GetPageNum(int64_t pageID) const = 0;
};

// The destination of a Goto or GotoR. Type: 1 XYZ, 2 Fit, 3 FitH, 4 FitV,
// 5 FitR, 0 none. A page is named by PageID or by PageNum (0: not given).
struct XPL_GOTOACTIONDEST {
    DK_ACTION_DEST_TYPE Type = DK_ACTION_DEST_TYPE(0);
    CUnicodeString AnchorName;
    int64_t PageID = 0;
    uint32_t PageNum = 0;
    double Left = 0;
    double Right = 0;
    double Top = 0;
    double Bottom = 0;
    double Zoom = 0;

    // PageID when positive, else the ID of page PageNum when PageNum is not
    // 0, else 0.
    int64_t ResolvePageID(const IXPLPageLookup* pages) const;
    // PageNum when not 0, else the number of page PageID when PageID is
    // positive, else 0.
    uint32_t ResolvePageNum(const IXPLPageLookup* pages) const;
};

// A destination as handed out to a reader: the kind is the type less one
// (0 XYZ to 4 FitR), the pages are resolved, the box is ordered left, top,
// right, bottom, and the anchor name is null when empty (valid while the
// operation lives unchanged).
struct XPL_GOTODESTINFO {
    int32_t Kind = 0;
    uint64_t PageNum = 0;
    int64_t PageID = 0;
    double Left = 0;
    double Top = 0;
    double Right = 0;
    double Bottom = 0;
    float Zoom = 0;
    const wchar_t* AnchorName = nullptr;
};

// ---- Regions ----------------------------------------------------------------

// An area of an action's region: a path whose interior is where the action
// is hit.
class CXPLRegionArea : public CXPLPath {
public:
    CXPLRegionArea() = default;
};

// The region of an action: its areas.
struct __XPL_ACTIONREGION {
    __XPL_ACTIONREGION() = default;
    __XPL_ACTIONREGION(const __XPL_ACTIONREGION&) = delete;
    __XPL_ACTIONREGION& operator=(const __XPL_ACTIONREGION&) = delete;
    // Destroys the areas while OwnsAreas is set, then frees the list.
    ~__XPL_ACTIONREGION();

    std::vector<CXPLRegionArea*>* Areas = nullptr;
    bool OwnsAreas = true;  // cleared when another action took the areas over
};

// ---- Operations -------------------------------------------------------------

class IXPLResourceLookup;

// The base of the eleven kinds of operation.
class CXPLActionOp : public CXPLObject {
public:
    int32_t GetObjectKind() const override { return 3; }
    // Binds what the operation names to the owner's resources once the
    // owner has loaded: 5 for null resources, else 0 for kinds that bind
    // nothing.
    virtual int Resolve(IXPLResourceLookup* resources) { return resources == nullptr ? 5 : 0; }
    // The kind of the operation (kXPLActionGoto ...).
    virtual int32_t GetType() const = 0;
};

class CXPLGotoActionOp : public CXPLActionOp {
public:
    CXPLGotoActionOp() = default;

    int32_t GetType() const override { return kXPLActionGoto; }
    CXPLEditorObject* GetEditor() override;

    int64_t GetPageID(const IXPLPageLookup* pages = nullptr) const { return Dest.ResolvePageID(pages); }
    uint32_t GetPageNum(const IXPLPageLookup* pages = nullptr) const { return Dest.ResolvePageNum(pages); }
    // Fills the whole destination: 5 without a record; kXPLGotoDestBadType
    // for a type outside 1 to 5 (every field but the kind is filled); else 0.
    int GetDestination(XPL_GOTODESTINFO* info, const IXPLPageLookup* pages = nullptr) const;

    XPL_GOTOACTIONDEST Dest;
};

class CXPLGotoRActionOp : public CXPLActionOp {
public:
    CXPLGotoRActionOp() = default;

    int32_t GetType() const override { return kXPLActionGotoR; }

    int64_t GetPageID(const IXPLPageLookup* pages = nullptr) const { return Dest.ResolvePageID(pages); }
    uint32_t GetPageNum(const IXPLPageLookup* pages = nullptr) const { return Dest.ResolvePageNum(pages); }
    // As the Goto's; a bad type answers kXPLGotoRDestBadType.
    int GetDestination(XPL_GOTODESTINFO* info, const IXPLPageLookup* pages = nullptr) const;

    XPL_GOTOACTIONDEST Dest;
    bool NewWindow = true;
    CUnicodeString File;  // path of the other file
};

class CXPLLaunchActionOp : public CXPLActionOp {
public:
    CXPLLaunchActionOp() = default;

    int32_t GetType() const override { return kXPLActionLaunch; }
    // Takes the owner and its context, then becomes the owner of File and
    // answers that result. A null owner answers 1 and changes nothing.
    int SetOwner(CXPLObject* owner) override;

    DK_ACTION_LAUNCH_OSTYPE OSType = DK_ACTION_LAUNCH_OSTYPE(0);
    CXPLContainerFile File;
    CUnicodeString Parameters;
};

class CXPLURIActionOp : public CXPLActionOp {
public:
    CXPLURIActionOp() = default;

    int32_t GetType() const override { return kXPLActionURI; }

    CUnicodeString URI;
    CUnicodeString Base;
};

class CXPLSoundActionOp : public CXPLActionOp {
public:
    CXPLSoundActionOp() = default;

    int32_t GetType() const override { return kXPLActionSound; }

    int32_t Volume = 100;
    bool Synchronous = false;
    bool Repeat = false;
    int64_t Sound = 0;  // unit ID of the audio unit
};

class CXPLMovieActionOp : public CXPLActionOp {
public:
    CXPLMovieActionOp() = default;

    int32_t GetType() const override { return kXPLActionMovie; }

    int64_t Movie = 0;  // unit ID of the video unit
    DK_ACTION_MOVIE_OPTYPE Operator = DK_ACTION_MOVIE_OPTYPE(0);
};

class CXPLSubmitActionOp : public CXPLActionOp {
public:
    CXPLSubmitActionOp() = default;
    ~CXPLSubmitActionOp() override { delete Fields; }

    int32_t GetType() const override { return kXPLActionSubmit; }

    DK_ACTION_SUBMIT_TYPE Type = DK_ACTION_SUBMIT_TYPE(1);
    CUnicodeString URI;
    std::vector<CUnicodeString>* Fields = nullptr;  // owned
};

class CXPLResetActionOp : public CXPLActionOp {
public:
    CXPLResetActionOp() = default;
    ~CXPLResetActionOp() override { delete Fields; }

    int32_t GetType() const override { return kXPLActionReset; }

    std::vector<CUnicodeString>* Fields = nullptr;  // owned
};

class CXPLRunScriptActionOp : public CXPLActionOp {
public:
    CXPLRunScriptActionOp() = default;

    int32_t GetType() const override { return kXPLActionRunScript; }

    bool Refresh = false;
    int64_t Script = 0;  // unit ID of the script unit
};

class CXPLActionSetNode;
class CXPLGraphicRef;

// The attribute identifiers that Set operations bind on a page.
enum : int32_t {
    kXPLSetAttrOffset = 0x00011FFF,
    kXPLSetAttrScale = 0x00021FFF,
    kXPLSetAttrRotate = 0x00031FFF,
    kXPLSetAttrFillColor = 0x01032005,
    kXPLSetAttrStrokeColor = 0x01042005,
};

// The identifier and index of an attribute record: those the editor set,
// else those of its name (0 for an unknown one).
int32_t XPLSetAttributeCode(const XPLSETATTRIBUTEOP& record, uint32_t* index);

class CXPLSetActionOp : public CXPLActionOp {
public:
    CXPLSetActionOp() = default;
    // Destroys every attribute record, then the list.
    ~CXPLSetActionOp() override;

    int32_t GetType() const override { return kXPLActionSet; }
    CXPLEditorObject* GetEditor() override;
    // Every record read by name takes the name's identifier and index: 5
    // for null resources (they are not used otherwise), else 0.
    int Resolve(IXPLResourceLookup* resources) override;

    // The node that gives the reference the record's value (the caller
    // owns it), or null: for a reference without a unit, an attribute
    // other than the reference's offset ("x y"), scale or rotation (a
    // number) or, for a text or path, its fill or stroke colour, and for a
    // value text that is empty or, for an offset or colour, does not parse.
    // Colours change the drawing parameter the reference draws with; the
    // reference's animation state is made when it has none.
    static CXPLActionSetNode* BuildSetNodes(CXPLGraphicRef* reference, const XPLSETATTRIBUTEOP* record);

    std::vector<XPLSETATTRIBUTEOP*>* Attributes = nullptr;  // owned, with the records
};

class CXPLTimeLineActionOp : public CXPLActionOp {
public:
    CXPLTimeLineActionOp() = default;

    int32_t GetType() const override { return kXPLActionTimeLine; }

    int64_t TimeLineRef = 0;  // unit ID of the time line
    DK_TIMELINEMSG_TYPE Message = DK_TIMELINEMSG_TYPE(0);
};

// ---- Actions ------------------------------------------------------------------

class CXPLAction : public CXPLObject {
public:
    CXPLAction() = default;
    // Destroys the region, every operation and the list.
    ~CXPLAction() override;

    int32_t GetObjectKind() const override { return 4; }
    CXPLEditorObject* GetEditor() override;

    // The check of an action that was read: kXPLActionNoOperation without
    // operations; 0 without a region; kXPLActionNoArea for a region without
    // areas; else every area is made filled and not stroked (areas are hit
    // in their interior) and the answer is 0. Logs nothing.
    int CompleteLoad();

    DK_ACTION_EVENT_TYPE Event = DK_ACTION_EVENT_TYPE(0);
    __XPL_ACTIONREGION* Region = nullptr;            // owned; null: the whole owner
    std::vector<CXPLActionOp*>* Operations = nullptr;  // owned, with the operations
};

class CXPLActions : public CXPLObject {
public:
    CXPLActions() = default;
    // Destroys every action, then the list.
    ~CXPLActions() override;

    int32_t GetObjectKind() const override { return 5; }
    CXPLEditorObject* GetEditor() override;

    // Lets every operation of every action, in order, bind to the owner's
    // resources: 5 for null resources; the first failure stops the walk
    // (a generic failure as 20110207); else 0.
    int VisitOperations(IXPLResourceLookup* resources);

    DK_ACTIONS_HIGHLIGHTMODE_TYPE HighlightMode = DK_ACTIONS_HIGHLIGHTMODE_TYPE(0);
    std::vector<CXPLAction*>* Actions = nullptr;  // owned, with the actions
};

// ---- Editors ------------------------------------------------------------------

// The fix-ups of Goto destinations when pages of the document are inserted,
// moved or removed. They stop at the first action that fails; the actions
// before it keep their changes.
class CXPLActionsEditor : public CXPLEditorObject {
public:
    explicit CXPLActionsEditor(CXPLActions* actions) : CXPLEditorObject(actions) {}

    CXPLActions* GetActions() const { return static_cast<CXPLActions*>(Object); }

    // Every Goto whose resolved page number is at least `first` moves to
    // that page plus `delta` (named by number from then on; a result below
    // 0 becomes 0, one above the largest page number that number) unless it
    // names no page; its box is multiplied by `scale` either way, its zoom
    // is kept. kXPLShiftGotoNoActionEditor when an action's editor cannot
    // be had; the action's failure 1 becomes kXPLShiftGotoActionFailed.
    int ShiftGotoPages(uint32_t first, int32_t delta, double scale, const IXPLPageLookup* pages = nullptr);
    // Destroys every Goto whose resolved page number lies in [first, end),
    // and every Goto whose page cannot be resolved (number 0); the other
    // operations keep their order. kXPLRemoveGotoNoActionEditor when an
    // action's editor cannot be had.
    int RemoveGotoPages(uint32_t first, uint32_t end, const IXPLPageLookup* pages = nullptr);
};

class CXPLActionEditor : public CXPLEditorObject {
public:
    explicit CXPLActionEditor(CXPLAction* action) : CXPLEditorObject(action) {}

    CXPLAction* GetAction() const { return static_cast<CXPLAction*>(Object); }

    // The steps of the list editor's fix-ups for this action.
    // kXPLShiftGotoNoOperationEditor when a Goto's editor cannot be had.
    int ShiftGotoPages(uint32_t first, int32_t delta, double scale, const IXPLPageLookup* pages);
    int RemoveGotoPages(uint32_t first, uint32_t end, const IXPLPageLookup* pages);
};

// The base of the operations' editors.
class CXPLActionOpEditor : public CXPLEditorObject {
public:
    explicit CXPLActionOpEditor(CXPLActionOp* operation) : CXPLEditorObject(operation) {}
};

// Each setter stores its value and reports the change.
class CXPLGotoActionOpEditor : public CXPLActionOpEditor {
public:
    explicit CXPLGotoActionOpEditor(CXPLGotoActionOp* operation) : CXPLActionOpEditor(operation) {}

    CXPLGotoActionOp* GetOperation() const { return static_cast<CXPLGotoActionOp*>(Object); }

    // The page is named by number from then on: PageID becomes 0.
    int SetPageNum(uint32_t pageNum);
    int SetLeft(double value);
    int SetTop(double value);
    int SetRight(double value);
    int SetBottom(double value);
};

// An attribute to add to a set operation: its identifier and index (see
// XPLAnimAttributes.h), the value text (null for an empty value) and the
// IDs of the graphic references to change.
struct XPL_SETATTRIBUTEINFO {
    int32_t AttributeCode = 0;
    uint32_t AttributeIndex = 0;
    const wchar_t* Value = nullptr;
    const int64_t* RefIDs = nullptr;
    int32_t RefIDCount = 0;
};

class CXPLSetActionOpEditor : public CXPLActionOpEditor {
public:
    explicit CXPLSetActionOpEditor(CXPLSetActionOp* operation) : CXPLActionOpEditor(operation) {}

    CXPLSetActionOp* GetOperation() const { return static_cast<CXPLSetActionOp*>(Object); }

    // Appends a record made from the info, named after its identifier and
    // index, and reports the change: 0. 5 for identifier 0, no IDs or a
    // count below 1; kXPLSetAttributeNoName (nothing added) when the
    // identifier has no name.
    int AddAttribute(const XPL_SETATTRIBUTEINFO& info);
};
