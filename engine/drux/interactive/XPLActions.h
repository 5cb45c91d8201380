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
#include "drux/interactive/XEKActions.h"
#include "drux/interactive/XPLFormRecords.h"
#include "drux/pages/XPLPath.h"
#include "drux/schema/Enumerations.h"
#include "foundation/UnicodeString.h"

#include <cstdint>
#include <vector>

class CXPLDocContext;
class IEosXMLSAXWriter;

// Results of the actions' checks, queries, editors and writers.
enum : int {
    kXPLActionNoOperation = 1090,         // an action read without operations
    kXPLActionNoArea = 1091,              // a region read without areas
    kXPLActionNoFileLoc = 1092,           // a GotoR or Launch written without a file
    kXPLActionNoURL = 1093,               // a URI written without an address
    kXPLAreaNullStart = 20110112,
    kXPLAreaNoSegmentsStart = 20110113,   // an area of its start point alone
    kXPLAreaStartSegment = 20110114,
    kXPLAreaNullSegment = 20110137,
    kXPLAreaNoSegments = 20110139,
    kXPLAreaSegment = 20110140,
    kXPLVisitOperationFailed = 20110207,  // an operation's binding failed
    kXPLGotoDestBadType = 20110363,       // a Goto destination type outside 1 to 5
    kXPLGotoRDestBadType = 20110422,      // the same for a GotoR
    kXPLGotoRFileTooLong = 20110423,      // a GotoR file of 1024 characters or more
    kXPLLaunchFileTooLong = 20110463,
    kXPLLaunchParametersTooLong = 20110466,
    kXPLURITooLong = 20110509,
    kXPLURIBaseTooLong = 20110512,
    kXPLMoveActionNoList = 20120086,
    kXPLShiftGotoNoActionEditor = 20120098,
    kXPLShiftGotoActionFailed = 20120099,
    kXPLRemoveGotoNoActionEditor = 20120112,
    kXPLCopyActionNoEditor = 20120150,
    kXPLWriteHighlightContent = 20120184,
    kXPLWriteHighlightBorder = 20120187,
    kXPLWriteHighlightBadMode = 20120190,
    kXPLWriteNoActions = 20120196,
    kXPLWriteNoActionEditor = 20120199,
    kXPLWriteActionStart = 20120203,
    kXPLWriteActionContent = 20120204,
    kXPLWriteActionEnd = 20120205,
    kXPLMoveOperationNoList = 20120295,
    kXPLShiftGotoNoOperationEditor = 20120387,
    kXPLWriteBadEvent = 20120627,
    kXPLWriteEvent = 20120631,
    kXPLWriteRegionStart = 20120636,
    kXPLWriteAreaStart = 20120643,
    kXPLWriteAreaStartPoint = 20120660,
    kXPLWriteSegmentStart = 20120691,
    kXPLWriteSegmentContent = 20120692,
    kXPLWriteSegmentEnd = 20120693,
    kXPLWriteAreaEnd = 20120698,
    kXPLWriteRegionEnd = 20120700,
    kXPLWriteNoOperations = 20120704,
    kXPLWriteNoOperationEditor = 20120780,
    kXPLWriteOperationStart = 20120781,
    kXPLWriteOperationContent = 20120782,
    kXPLWriteOperationEnd = 20120783,
    kXPLWriteNothingWritable = 20120788,
    kXPLDestWritePageID = 20120822,
    kXPLDestWritePageNum = 20120828,
    kXPLDestWriteAnchor = 20120833,
    kXPLDestWriteFit = 20120839,
    kXPLDestWriteFitH = 20120842,
    kXPLDestWriteFitHTop = 20120844,
    kXPLDestWriteFitV = 20120847,
    kXPLDestWriteFitVLeft = 20120849,
    kXPLDestWriteFitR = 20120852,
    kXPLDestWriteFitRLeft = 20120854,
    kXPLDestWriteFitRRight = 20120856,
    kXPLDestWriteFitRTop = 20120858,
    kXPLDestWriteFitRBottom = 20120860,
    kXPLDestWriteXYZ = 20120863,
    kXPLDestWriteXYZTop = 20120865,
    kXPLDestWriteXYZLeft = 20120867,
    kXPLDestWriteXYZZoom = 20120869,
    kXPLDestWriteBadType = 20120872,
    kXPLGotoWriteDestStart = 20120926,
    kXPLGotoWriteDest = 20120927,
    kXPLGotoWriteDestEnd = 20120928,
    kXPLGotoRWriteNewWindow = 20120949,
    kXPLGotoRWriteFile = 20120956,
    kXPLGotoRWriteDestStart = 20120960,
    kXPLGotoRWriteDest = 20120961,
    kXPLGotoRWriteDestEnd = 20120962,
    kXPLLaunchWriteMac = 20121043,
    kXPLLaunchWriteUnix = 20121046,
    kXPLLaunchWriteBadOS = 20121049,
    kXPLLaunchWriteFile = 20121058,
    kXPLLaunchWriteNoFileEditor = 20121064,
    kXPLLaunchWriteFileData = 20121065,
    kXPLLaunchWriteParameters = 20121070,
    kXPLURIWriteURI = 20121093,
    kXPLURIWriteBase = 20121096,
    kXPLActionNoScript = 1094,            // a RunScript written without a script
    kXPLSoundNotFound = 20110557,         // no audio unit bound after the look-up
    kXPLScriptNotFound = 20110686,        // no script unit bound after the look-up
    kXPLSetAttributeBadIndex = 20110748,
    kXPLSetAttributeNullRecord = 20110751,
    kXPLSoundWriteVolume = 20121144,
    kXPLSoundWriteRepeat = 20121148,
    kXPLSoundWriteSynchronous = 20121150,
    kXPLSoundWriteNoSound = 20121153,
    kXPLSoundWriteSound = 20121154,
    kXPLMovieWriteNoMovie = 20121197,
    kXPLMovieWriteMovie = 20121198,
    kXPLMovieWriteStop = 20121206,
    kXPLMovieWritePause = 20121209,
    kXPLMovieWriteResume = 20121212,
    kXPLSubmitWriteHttp = 20121264,
    kXPLSubmitWriteMail = 20121267,
    kXPLSubmitWriteWebService = 20121270,
    kXPLSubmitWriteBadType = 20121273,
    kXPLSubmitWriteNoURI = 20121277,
    kXPLSubmitWriteURI = 20121278,
    kXPLSubmitWriteField = 20121285,
    kXPLResetWriteField = 20121331,
    kXPLRunScriptWriteRefresh = 20121380,
    kXPLRunScriptWriteScript = 20121384,
    kXPLSetAttributeNoName = 20121415,    // an attribute identifier without a name
    kXPLSetRemoveBadIndex = 20121438,
    kXPLSetWriteNotKept = 20121460,       // a Set for the archive subset or before 259
    kXPLSetWriteNoRecords = 20121463,
    kXPLSetWriteAttributeStart = 20121468,
    kXPLSetWriteNoName = 20121471,
    kXPLSetWriteName = 20121472,
    kXPLSetWriteValue = 20121473,
    kXPLSetWriteRefIDs = 20121476,
    kXPLSetWriteAttributeEnd = 20121478,
    kXPLTimeLineOpWriteNoRef = 20121500,
    kXPLTimeLineOpWriteRef = 20121501,
    kXPLTimeLineOpWriteStart = 20121506,
    kXPLTimeLineOpWriteClick = 20121509,
    kXPLTimeLineOpWriteEnd = 20121512,
    kXPLAreaResetNoEditor = 20121550,
    kXPLAreaResetClear = 20121551,
    kXPLAreaResetStart = 20121552,
    kXPLAreaStartNoEditor = 20121561,
    kXPLAreaStartFailed = 20121562,
    kXPLAreaLineNoEditor = 20121571,
    kXPLAreaLineFailed = 20121572,
    kXPLAreaQuadNoEditor = 20121581,
    kXPLAreaQuadFailed = 20121582,
    kXPLAreaCubicNoEditor = 20121591,
    kXPLAreaCubicFailed = 20121592,
    kXPLAreaArcNoEditor = 20121601,
    kXPLAreaArcFailed = 20121602,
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
    // Fills the Goto block: 5 without one; for a type outside 1 to 5 every
    // field but the type is filled and `badType` is answered.
    int FillParameters(XEK_GOTOPARAMS* block, const IXPLPageLookup* pages, int badType) const;
};

// The pages carried over when actions are attached to another document: the
// first page of the source, where it lands in the target, and how many.
struct XPL_PAGERANGEMAP {
    uint32_t FirstSource = 0;
    uint32_t FirstTarget = 0;
    uint32_t Count = 0;
};

// Writes the attributes of a "Dest" element (the caller writes the element
// around them): "PageID" (with the switch on, from version 258, when the
// resolved ID is above 0) or else "PageNum" (when the resolved number is
// not 0, also when no ID could be found for it), "AnchorName" (not for subset 1), "Type" and the coordinates the
// type uses whose magnitude is at least 0.0001 (a zoom only when above
// 0). 5 without context or writer; 20120872 for a type outside 1 to 5,
// after the page and anchor attributes; a failing attribute gives its
// code.
int XPLWriteGotoDest(const CXPLDocContext* context, IEosXMLSAXWriter* writer, uint32_t subset,
                     int32_t version, const XPL_GOTOACTIONDEST& dest, bool writePageID,
                     const IXPLPageLookup* pages);

// Whether an operation of the kind is written for the subset and version.
bool XPLIsOperationWritable(int32_t kind, uint32_t subset, int32_t version);

// ---- Regions ----------------------------------------------------------------

// An area of an action's region: a path whose interior (once read) is
// where the action is hit. The kit sees it only as an IXEKRegionArea.
class CXPLRegionArea : public CXPLPath, public IXEKRegionArea {
public:
    CXPLRegionArea() = default;

    CXPLEditorObject* GetEditor() override;
    // 0 the area, 71 IXEKRegionArea, 157 its editor's face; nothing else.
    void* QueryInterface(int32_t identifier) override;

    // ---- IXEKRegionArea (the path is built first) -----------------------------
    int GetStartPoint(__DK_POS* point) override;
    // The path's commands less the start: 0 for a start alone or none.
    uint32_t GetSegmentCount() override;
    int GetSegment(uint32_t index, XPLPathSegment* segment) override;
    using CXPLPath::GetSegment;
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

// The base of the eleven kinds of operation. Its query answers 0 and 6;
// each kind adds its own interface and its editor's.
class CXPLActionOp : public CXPLObject, public IXEKActionOp {
public:
    int32_t GetObjectKind() const override { return 3; }
    // Binds what the operation names to the owner's resources once the
    // owner has loaded: 5 for null resources, else 0 for kinds that bind
    // nothing.
    virtual int Resolve(IXPLResourceLookup* resources) { return resources == nullptr ? 5 : 0; }
    void* QueryInterface(int32_t identifier) override;
    // A new operation of the kind with the same values, without owner or
    // editor (a Launch's file keeps its path and any replaced data).
    virtual CXPLActionOp* Clone() const = 0;
    // Kinds whose block is not built yet answer 1.
    int GetParameters(void* block) override { return block == nullptr ? 5 : 1; }

    // The pages of the operation's document, under its read lock; null
    // without a document.
    const IXPLPageLookup* DocumentPages() const;
    // The same without the lock, for the page fix-ups that run while the
    // document's editor holds the document.
    const IXPLPageLookup* DocumentPagesUnlocked() const;

protected:
    // The answer to the kind's own identifiers, or null.
    void* QueryKind(int32_t identifier, int32_t kindID, void* kindFace, int32_t editorID);
};

class CXPLGotoActionOp : public CXPLActionOp, public IXEKActionGoto {
public:
    CXPLGotoActionOp() = default;

    int32_t GetType() const override { return kXPLActionGoto; }
    CXPLActionOp* Clone() const override;
    CXPLEditorObject* GetEditor() override;
    void* QueryInterface(int32_t identifier) override;
    // The Goto block (XEK_GOTOPARAMS): 5 without one; kXPLGotoDestBadType
    // for a type outside 1 to 5 (every field but the type is filled).
    int GetParameters(void* block) override;

    // The destination's page, resolved through the given pages.
    int64_t GetPageID(const IXPLPageLookup* pages) const { return Dest.ResolvePageID(pages); }
    uint32_t GetPageNum(const IXPLPageLookup* pages) const { return Dest.ResolvePageNum(pages); }

    // ---- IXEKActionGoto -----------------------------------------------------------
    int32_t GetDestType() override { return Dest.Type; }
    int64_t GetPageID() override { return Dest.ResolvePageID(DocumentPages()); }
    uint32_t GetPageNum() override { return Dest.ResolvePageNum(DocumentPages()); }
    const wchar_t* GetAnchorName() override { return Dest.AnchorName.GetStringOrNull(); }
    double GetLeft() override { return Dest.Left; }
    double GetRight() override { return Dest.Right; }
    double GetTop() override { return Dest.Top; }
    double GetBottom() override { return Dest.Bottom; }
    double GetZoom() override { return Dest.Zoom; }

    XPL_GOTOACTIONDEST Dest;
};

class CXPLGotoRActionOp : public CXPLActionOp, public IXEKActionGotoR {
public:
    CXPLGotoRActionOp() = default;

    int32_t GetType() const override { return kXPLActionGotoR; }
    CXPLActionOp* Clone() const override;
    CXPLEditorObject* GetEditor() override;
    void* QueryInterface(int32_t identifier) override;
    // The GotoR block (XEK_GOTORPARAMS): 5 without one; a file of 1024
    // characters or more answers kXPLGotoRFileTooLong and fills nothing;
    // else the new-window flag, the file and the destination, whose type
    // outside 1 to 5 answers kXPLGotoRDestBadType.
    int GetParameters(void* block) override;

    uint32_t GetPageNum(const IXPLPageLookup* pages) const { return Dest.ResolvePageNum(pages); }

    // ---- IXEKActionGotoR ----------------------------------------------------------
    bool GetNewWindow() override { return NewWindow; }
    const wchar_t* GetFile() override { return File.GetStringOrNull(); }
    int32_t GetDestType() override { return Dest.Type; }
    int64_t GetPageID() override { return 0; }
    uint32_t GetPageNum() override { return Dest.ResolvePageNum(DocumentPages()); }
    const wchar_t* GetAnchorName() override { return Dest.AnchorName.GetStringOrNull(); }
    double GetLeft() override { return Dest.Left; }
    double GetRight() override { return Dest.Right; }
    double GetTop() override { return Dest.Top; }
    double GetBottom() override { return Dest.Bottom; }
    double GetZoom() override { return Dest.Zoom; }

    XPL_GOTOACTIONDEST Dest;
    bool NewWindow = true;
    CUnicodeString File;  // path of the other file; only kept, never opened
};

class CXPLLaunchActionOp : public CXPLActionOp, public IXEKActionLaunch {
public:
    CXPLLaunchActionOp() = default;

    int32_t GetType() const override { return kXPLActionLaunch; }
    CXPLActionOp* Clone() const override;
    // Takes the owner and its context, then becomes the owner of File and
    // answers that result. A null owner answers 1 and changes nothing.
    int SetOwner(CXPLObject* owner) override;
    CXPLEditorObject* GetEditor() override;
    void* QueryInterface(int32_t identifier) override;
    // The Launch block (XEK_LAUNCHPARAMS): 5 without one; the OS type, then
    // kXPLLaunchFileTooLong for a path of 1024 characters or more (nothing
    // more copied), kXPLLaunchParametersTooLong for parameters as long.
    int GetParameters(void* block) override;

    // ---- IXEKActionLaunch ---------------------------------------------------------
    int32_t GetOSType() override { return OSType; }
    const wchar_t* GetFilePath() override { return File.Path.GetStringOrNull(); }
    int ReadFileData(XPLFileData* data) override;
    void ReleaseFileData(XPLFileData* data) override;
    const wchar_t* GetParametersText() override { return Parameters.GetStringOrNull(); }

    DK_ACTION_LAUNCH_OSTYPE OSType = DK_ACTION_LAUNCH_OSTYPE(0);
    CXPLContainerFile File;
    CUnicodeString Parameters;
};

class CXPLURIActionOp : public CXPLActionOp, public IXEKActionURI {
public:
    CXPLURIActionOp() = default;

    int32_t GetType() const override { return kXPLActionURI; }
    CXPLActionOp* Clone() const override;
    CXPLEditorObject* GetEditor() override;
    void* QueryInterface(int32_t identifier) override;
    // The URI block (XEK_URIPARAMS): 5 without one; kXPLURITooLong for an
    // address of 2048 characters or more (nothing copied),
    // kXPLURIBaseTooLong for a base as long.
    int GetParameters(void* block) override;

    // ---- IXEKActionURI ------------------------------------------------------------
    const wchar_t* GetURI() override { return URI.GetBuffer(); }
    const wchar_t* GetBase() override { return Base.GetBuffer(); }

    CUnicodeString URI;
    CUnicodeString Base;
};

class CXPLAudio;
class CXPLScript;

// Plays a sound: the audio unit named by Sound, bound by Resolve or by the
// editor. Nothing is played by the engine.
class CXPLSoundActionOp : public CXPLActionOp, public IXEKActionSound {
public:
    CXPLSoundActionOp() = default;

    int32_t GetType() const override { return kXPLActionSound; }
    CXPLActionOp* Clone() const override;
    CXPLEditorObject* GetEditor() override;
    // 10 IXEKActionSound, 98 its editor's face, then the operation's.
    void* QueryInterface(int32_t identifier) override;
    // Binds the audio unit named by a non-zero Sound (an ID of 0 keeps the
    // unit bound before): 5 for null resources; kXPLSoundNotFound when no
    // unit is bound afterwards.
    int Resolve(IXPLResourceLookup* resources) override;
    // A sound has no block: 3.
    int GetParameters(void* block) override { return 3; }

    CXPLAudio* GetSoundUnit() const { return SoundUnit; }

    // ---- IXEKActionSound ---------------------------------------------------------
    int32_t GetVolume() override { return Volume; }
    bool IsSynchronous() override { return Synchronous; }
    bool IsRepeat() override { return Repeat; }
    IXEKAudio* GetSound() override;

    int32_t Volume = 100;
    bool Synchronous = false;
    bool Repeat = false;
    int64_t Sound = 0;                // unit ID of the audio unit
    CXPLAudio* SoundUnit = nullptr;   // bound unit, not owned
};

// Controls a movie: the video unit named by Movie, which is never bound.
class CXPLMovieActionOp : public CXPLActionOp, public IXEKActionMovie {
public:
    CXPLMovieActionOp() = default;

    int32_t GetType() const override { return kXPLActionMovie; }
    CXPLActionOp* Clone() const override;
    CXPLEditorObject* GetEditor() override;
    // 5 IXEKActionMovie, 94 its editor's face, then the operation's.
    void* QueryInterface(int32_t identifier) override;
    // A movie has no block: 3.
    int GetParameters(void* block) override { return 3; }

    int64_t GetMovieID() const { return Movie; }

    // ---- IXEKActionMovie ---------------------------------------------------------
    int64_t GetMovie() override { return Movie; }
    int32_t GetOperator() override { return Operator; }

    int64_t Movie = 0;  // unit ID of the video unit
    DK_ACTION_MOVIE_OPTYPE Operator = DK_ACTION_MOVIE_OPTYPE(0);
};

// Submits form fields to an address. Nothing is sent by the engine.
class CXPLSubmitActionOp : public CXPLActionOp, public IXEKActionSubmit {
public:
    CXPLSubmitActionOp() = default;
    ~CXPLSubmitActionOp() override { delete Fields; }

    int32_t GetType() const override { return kXPLActionSubmit; }
    CXPLActionOp* Clone() const override;
    CXPLEditorObject* GetEditor() override;
    // 11 IXEKActionSubmit, 99 its editor's face, then the operation's.
    void* QueryInterface(int32_t identifier) override;
    // No block is filled, and the caller's is left untouched: 0.
    int GetParameters(void* block) override { return 0; }

    DK_ACTION_SUBMIT_TYPE Type = DK_ACTION_SUBMIT_TYPE(1);
    CUnicodeString URI;
    std::vector<CUnicodeString>* Fields = nullptr;  // owned
};

// Resets form fields. Nothing is reset by the engine.
class CXPLResetActionOp : public CXPLActionOp, public IXEKActionReset {
public:
    CXPLResetActionOp() = default;
    ~CXPLResetActionOp() override { delete Fields; }

    int32_t GetType() const override { return kXPLActionReset; }
    CXPLActionOp* Clone() const override;
    CXPLEditorObject* GetEditor() override;
    // 7 IXEKActionReset, 95 its editor's face, then the operation's.
    void* QueryInterface(int32_t identifier) override;
    // No block is filled: 0.
    int GetParameters(void* block) override { return 0; }

    std::vector<CUnicodeString>* Fields = nullptr;  // owned
};

// Runs a script: the script unit named by Script, bound by Resolve or by
// the editor. No script is run by the engine.
class CXPLRunScriptActionOp : public CXPLActionOp, public IXEKActionRunScript {
public:
    CXPLRunScriptActionOp() = default;

    int32_t GetType() const override { return kXPLActionRunScript; }
    CXPLActionOp* Clone() const override;
    CXPLEditorObject* GetEditor() override;
    // 8 IXEKActionRunScript, 96 its editor's face, then the operation's.
    void* QueryInterface(int32_t identifier) override;
    // As the sound's, with script units; kXPLScriptNotFound.
    int Resolve(IXPLResourceLookup* resources) override;
    // The block XEK_RUNSCRIPTPARAMS: 5 without one.
    int GetParameters(void* block) override;

    CXPLScript* GetScriptUnit() const { return ScriptUnit; }

    // ---- IXEKActionRunScript -----------------------------------------------------
    bool IsRefresh() override { return Refresh; }
    IXEKScript* GetScript() override;

    bool Refresh = false;
    int64_t Script = 0;                 // unit ID of the script unit
    CXPLScript* ScriptUnit = nullptr;   // bound unit, not owned
};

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

class CXPLSetActionOp : public CXPLActionOp, public IXEKActionSet {
public:
    CXPLSetActionOp() = default;
    // Destroys every attribute record, then the list.
    ~CXPLSetActionOp() override;

    int32_t GetType() const override { return kXPLActionSet; }
    CXPLActionOp* Clone() const override;
    CXPLEditorObject* GetEditor() override;
    // 13 IXEKActionSet, 101 its editor's face, then the operation's.
    void* QueryInterface(int32_t identifier) override;
    // Every record read by name takes the name's identifier and index: 5
    // for null resources (they are not used otherwise), else 0.
    int Resolve(IXPLResourceLookup* resources) override;
    // The block XEK_SETPARAMS: the operation's own address. 5 without one.
    int GetParameters(void* block) override;

    // The record at the index; null without a list or past its end.
    XPLSETATTRIBUTEOP* GetAttributeOp(uint32_t index) const;

    // ---- IXEKActionSet -------------------------------------------------------------
    uint32_t GetAttributeCount() override;
    int GetAttribute(uint32_t index, XPL_SETATTRIBUTEINFO* info) override;

    std::vector<XPLSETATTRIBUTEOP*>* Attributes = nullptr;  // owned, with the records
};

// A message to a time line of the page, named by its unit ID (never looked
// up). The engine delivers nothing; a host reads the message.
class CXPLTimeLineActionOp : public CXPLActionOp, public IXEKActionTimeLine {
public:
    CXPLTimeLineActionOp() = default;

    int32_t GetType() const override { return kXPLActionTimeLine; }
    CXPLActionOp* Clone() const override;
    CXPLEditorObject* GetEditor() override;
    // 14 IXEKActionTimeLine, 102 its editor's face, then the operation's.
    void* QueryInterface(int32_t identifier) override;
    // The block XEK_TIMELINEPARAMS. 5 without one.
    int GetParameters(void* block) override;

    // ---- IXEKActionTimeLine --------------------------------------------------------
    int64_t GetTimeLineRef() override { return TimeLineRef; }
    int32_t GetMessage() override { return Message; }

    int64_t TimeLineRef = 0;  // unit ID of the time line
    DK_TIMELINEMSG_TYPE Message = DK_TIMELINEMSG_TYPE(0);
};

// ---- Actions ------------------------------------------------------------------

class CXPLAction : public CXPLObject, public IXEKAction {
public:
    CXPLAction() = default;
    // Destroys the region and, while OwnsOperations is set, every
    // operation; then the list.
    ~CXPLAction() override;

    int32_t GetObjectKind() const override { return 4; }
    CXPLEditorObject* GetEditor() override;
    // 0 the action, 1 IXEKAction, 90 its editor's face.
    void* QueryInterface(int32_t identifier) override;

    // The check of an action that was read: kXPLActionNoOperation without
    // operations; 0 without a region; kXPLActionNoArea for a region without
    // areas; else every area is made filled and not stroked (areas are hit
    // in their interior) and the answer is 0. Logs nothing.
    int ValidateParsed();

    // 1 when the point lies in the action's region or the action has no
    // region (or no area list), else 0. The point is compared with the
    // areas as it is given, untransformed; a failed output system is no
    // hit.
    int HitTest(double x, double y);

    // ---- IXEKAction ----------------------------------------------------------------
    int GetEvent() override { return Event; }
    uint32_t GetOperationCount() override;
    CXPLActionOp* GetOperation(uint32_t index) override;
    // 0 without a region or without an area list.
    uint32_t GetRegionAreaCount() override;
    CXPLRegionArea* GetRegionArea(uint32_t index) override;

    DK_ACTION_EVENT_TYPE Event = DK_ACTION_EVENT_TYPE(0);
    __XPL_ACTIONREGION* Region = nullptr;              // owned; null: the whole owner
    std::vector<CXPLActionOp*>* Operations = nullptr;  // owned list
    bool OwnsOperations = true;  // cleared when another action took the operations over
};

class CXPLActions : public CXPLObject, public IXEKActions {
public:
    CXPLActions() = default;
    // Destroys every action, then the list.
    ~CXPLActions() override;

    int32_t GetObjectKind() const override { return 5; }
    CXPLEditorObject* GetEditor() override;
    // 0 the list, 9 IXEKActions, 97 its editor's face.
    void* QueryInterface(int32_t identifier) override;

    // Lets every operation of every action, in order, bind to the owner's
    // resources: 5 for null resources; the first failure stops the walk
    // (a generic failure as 20110207); else 0.
    int VisitOperations(IXPLResourceLookup* resources);

    // ---- IXEKActions ---------------------------------------------------------------
    int GetHighlightMode() override { return HighlightMode; }
    uint32_t GetActionCount() override;
    CXPLAction* GetAction(uint32_t index) override;

    DK_ACTIONS_HIGHLIGHTMODE_TYPE HighlightMode = DK_ACTIONS_HIGHLIGHTMODE_TYPE(0);
    std::vector<CXPLAction*>* Actions = nullptr;  // owned, with the actions
};

// ---- Editors ------------------------------------------------------------------

// The list's editor: its edits, its writer, the taking-over of another
// list's actions, and the fix-ups of Goto destinations when pages of the
// document are inserted, moved or removed. The fix-ups stop at the first
// action that fails; the actions before it keep their changes. They look
// pages up without the document's lock unless given other pages.
class CXPLActionsEditor : public CXPLEditorObject, public IXEKActionsEditor {
public:
    explicit CXPLActionsEditor(CXPLActions* actions) : CXPLEditorObject(actions) {}

    CXPLActions* GetActions() const { return static_cast<CXPLActions*>(Object); }

    // 97 this face, 9 the list's; others go to the list.
    void* QueryInterface(int32_t identifier) override;
    // Attaches every action's editor (made on demand), then itself; Goto
    // destinations lose their page (see the Goto editor).
    void AttachContext(CXPLDocContext& context) override { AttachContext(context, nullptr); }
    // The same with the pages carried over: Goto destinations move with
    // them.
    void AttachContext(CXPLDocContext& context, const XPL_PAGERANGEMAP* pages);

    // ---- IXEKActionsEditor ---------------------------------------------------------
    void SetHighlightMode(int mode) override;
    void RemoveAction(uint32_t index) override;
    CXPLAction* AppendAction() override;
    CXPLAction* InsertAction(uint32_t index) override;
    // 20120086 without a list; 5 for an index out of range or from equal to
    // to; else the action is taken out at `from` and put in at `to` of the
    // shortened list.
    int MoveAction(uint32_t from, uint32_t to) override;

    // ---- Writing ---------------------------------------------------------------------
    // Whether an action of the list has an operation written for the subset
    // and version (actions without an editor are skipped).
    bool ContainsOperation(uint32_t subset, int32_t version);
    // The content of "Actions": "HighlightMode" for modes 1 and 2, then one
    // "Action" per action with a writable operation. 5 for a null writer;
    // see the 201201xx codes above.
    int Write(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version);

    // ---- Taking over -------------------------------------------------------------------
    // Appends a copy of every source action: its event, and new copies of
    // its region areas and operations (a Launch's file by its path and any
    // replaced data). The source keeps its own and stays usable. Each new
    // action's editor is then attached to the context (when given) with the
    // pages. 5 for a null source; 20120150 when a new action's editor
    // cannot be had.
    int CopyFrom(CXPLActions* source, CXPLDocContext* context, const XPL_PAGERANGEMAP* pages);

    // ---- Page fix-ups ------------------------------------------------------------------
    // Every Goto whose resolved page number is at least `first` moves to
    // that page plus `delta` (named by number from then on; a result below
    // 0 becomes 0, one above the largest page number that number) unless it
    // names no page; its box is multiplied by `scale` either way, its zoom
    // is kept. kXPLShiftGotoNoActionEditor when an action's editor cannot
    // be had; the action's failure 1 becomes kXPLShiftGotoActionFailed.
    int ShiftGotoPages(uint32_t first, int32_t delta, double scale, const IXPLPageLookup* pages = nullptr);
    // Destroys every Goto whose resolved page number lies in [first, end),
    // and every Goto that names a page that cannot be found; a Goto that
    // names no page (an anchor or a position only) stays. The other
    // operations keep their order. kXPLRemoveGotoNoActionEditor when an
    // action's editor cannot be had.
    int RemoveGotoPages(uint32_t first, uint32_t end, const IXPLPageLookup* pages = nullptr);

private:
    const IXPLPageLookup* PagesOr(const IXPLPageLookup* pages) const;
    // Runs the step on every action's editor in order: `noEditor` for an
    // action without one; the first non-zero answer ends the walk.
    template <typename Step>
    int ForEachActionEditor(Step step, int noEditor);
};

class CXPLActionEditor : public CXPLEditorObject, public IXEKActionEditor {
public:
    explicit CXPLActionEditor(CXPLAction* action) : CXPLEditorObject(action) {}

    CXPLAction* GetAction() const { return static_cast<CXPLAction*>(Object); }

    // 90 this face, 1 the action's; others go to the action.
    void* QueryInterface(int32_t identifier) override;
    void AttachContext(CXPLDocContext& context) override { AttachContext(context, nullptr); }
    // Attaches the editor of every area and operation (made on demand),
    // then itself.
    void AttachContext(CXPLDocContext& context, const XPL_PAGERANGEMAP* pages);

    // ---- IXEKActionEditor ----------------------------------------------------------
    void SetEvent(int event) override;
    // 5 without a list or for an index out of range.
    int RemoveOperation(uint32_t index) override;
    // Notifies only when there were operations. 0.
    int RemoveAllOperations() override;
    // 20120295 without a list; else as the list's MoveAction.
    int MoveOperation(uint32_t from, uint32_t to) override;
    // A new area keeps the path's defaults (stroked, not filled).
    CXPLRegionArea* AddRegionArea() override;
    int RemoveRegionArea(uint32_t index) override;
    // Destroys the areas and the region: the action covers its whole owner
    // again. Notifies only when areas were destroyed. 0.
    int RemoveAllRegionAreas() override;
    IXEKActionGoto* AddGotoOperation() override;
    IXEKActionGotoR* AddGotoROperation() override;
    IXEKActionLaunch* AddLaunchOperation() override;
    IXEKActionURI* AddURIOperation() override;
    IXEKActionSound* AddSoundOperation() override;
    IXEKActionMovie* AddMovieOperation() override;
    IXEKActionSubmit* AddSubmitOperation() override;
    IXEKActionReset* AddResetOperation() override;
    IXEKActionRunScript* AddRunScriptOperation() override;
    IXEKActionSet* AddSetOperation() override;
    IXEKActionTimeLine* AddTimeLineOperation() override;
    // Appends an operation made elsewhere (the action owns it from then on)
    // and reports the change.
    void AppendOperation(CXPLActionOp* operation);

    // The content of "Action": "Event", the region, then every writable
    // operation in its element. 5 for a null writer; see the 201206xx and
    // 201207xx codes above.
    int Write(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version);
    // The event of the source, and copies of its areas and operations.
    int CopyFrom(CXPLAction* source);

    // The steps of the list editor's fix-ups for this action.
    // kXPLShiftGotoNoOperationEditor when a Goto's editor cannot be had.
    int ShiftGotoPages(uint32_t first, int32_t delta, double scale, const IXPLPageLookup* pages);
    int RemoveGotoPages(uint32_t first, uint32_t end, const IXPLPageLookup* pages);

private:
    int WriteRegion(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version);
    template <typename Operation, typename Face>
    Face* AddKind();
};

// The editor of a region area: the path's segments through the path's add
// operations. Between BeginEdit and EndEdit the area's box is refreshed
// once, at the end.
class CXPLRegionAreaEditor : public CXPLEditorObject, public IXEKRegionAreaEditor {
public:
    explicit CXPLRegionAreaEditor(CXPLRegionArea* area) : CXPLEditorObject(area) {}

    CXPLRegionArea* GetArea() const { return static_cast<CXPLRegionArea*>(Object); }

    // 0 this editor, 71 the area's face, 157 this face; nothing else.
    void* QueryInterface(int32_t identifier) override;

    void BeginEdit() override { Batch = true; }
    void EndEdit() override;
    // Empties the path and starts it at (0, 0).
    int Reset() override;
    int SetStartPoint(double x, double y) override;
    int LineTo(double x, double y) override;
    int QuadraticBezierTo(double x1, double y1, double x2, double y2) override;
    int CubicBezierTo(double x1, double y1, double x2, double y2, double x3, double y3) override;
    int ArcTo(int largeArc, int sweep, double rx, double ry, double angle, double x, double y) override;

    bool Batch = false;

private:
    // The add operation's result: 0 (refresh and notice), its failure 1 as
    // `failed`, or another code as it is.
    int Finish(int rc, int failed);
};

// The base of the operations' editors.
class CXPLActionOpEditor : public CXPLEditorObject {
public:
    explicit CXPLActionOpEditor(CXPLActionOp* operation) : CXPLEditorObject(operation) {}

    // The content of the operation's element (the action's writer starts
    // and ends it). Kinds whose writer is not built yet answer 1.
    virtual int Write(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version) { return writer == nullptr ? 5 : 1; }
    // Attaches to the context; Goto destinations move with the pages.
    virtual void AttachContextWithPages(CXPLDocContext& context, const XPL_PAGERANGEMAP* pages)
    {
        CXPLEditorObject::AttachContext(context);
    }
};

class CXPLGotoActionOpEditor : public CXPLActionOpEditor, public IXEKActionGotoEditor {
public:
    explicit CXPLGotoActionOpEditor(CXPLGotoActionOp* operation) : CXPLActionOpEditor(operation) {}

    CXPLGotoActionOp* GetOperation() const { return static_cast<CXPLGotoActionOp*>(Object); }

    // 91 this face, 2 and 6 the operation's; others go to the operation.
    void* QueryInterface(int32_t identifier) override;
    // "Dest" with the destination, its page named by ID from version 258.
    int Write(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version) override;
    void AttachContext(CXPLDocContext& context) override { AttachContextWithPages(context, nullptr); }
    // With pages: a page ID takes the target's new ID (PageNum 0), a page
    // number inside the range moves with it, any other becomes 0. Without:
    // the destination names no page any more.
    void AttachContextWithPages(CXPLDocContext& context, const XPL_PAGERANGEMAP* pages) override;

    // ---- IXEKActionGotoEditor ------------------------------------------------------
    int SetDestType(int32_t type) override;
    int SetPageID(int64_t id) override;
    int SetPageNum(uint32_t pageNum) override;
    int SetAnchorName(const wchar_t* name) override;
    int SetLeft(double value) override;
    int SetRight(double value) override;
    int SetTop(double value) override;
    int SetBottom(double value) override;
    int SetZoom(double value) override;
};

class CXPLGotoRActionOpEditor : public CXPLActionOpEditor, public IXEKActionGotoREditor {
public:
    explicit CXPLGotoRActionOpEditor(CXPLGotoRActionOp* operation) : CXPLActionOpEditor(operation) {}

    CXPLGotoRActionOp* GetOperation() const { return static_cast<CXPLGotoRActionOp*>(Object); }

    void* QueryInterface(int32_t identifier) override;
    // "NewWindow" when false, "File" (1092 when empty), "Dest" by number.
    int Write(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version) override;

    // ---- IXEKActionGotoREditor -----------------------------------------------------
    int SetNewWindow(bool value) override;
    int SetFile(const wchar_t* file) override;
    int SetDestType(int32_t type) override;
    void SetPageID(int64_t id) override {}
    int SetPageNum(uint32_t pageNum) override;
    int SetAnchorName(const wchar_t* name) override;
    int SetLeft(double value) override;
    int SetRight(double value) override;
    int SetTop(double value) override;
    int SetBottom(double value) override;
    int SetZoom(double value) override;
};

class CXPLLaunchActionOpEditor : public CXPLActionOpEditor, public IXEKActionLaunchEditor {
public:
    explicit CXPLLaunchActionOpEditor(CXPLLaunchActionOp* operation) : CXPLActionOpEditor(operation) {}

    CXPLLaunchActionOp* GetOperation() const { return static_cast<CXPLLaunchActionOp*>(Object); }

    void* QueryInterface(int32_t identifier) override;
    // "OSType" (Mac, Unix; nothing for Win), "File" (1092 when empty), the
    // file's replaced data into the package being saved, "Parameters" when
    // not empty.
    int Write(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version) override;
    // The file's editor is attached first.
    void AttachContext(CXPLDocContext& context) override;
    void AttachContextWithPages(CXPLDocContext& context, const XPL_PAGERANGEMAP* pages) override
    {
        AttachContext(context);
    }

    // ---- IXEKActionLaunchEditor ----------------------------------------------------
    int SetOSType(int32_t type) override;
    void SetFilePath(const wchar_t* path) override;
    void SetSourceFile(const wchar_t* localPath) override;
    int SetParametersText(const wchar_t* text) override;
};

class CXPLURIActionOpEditor : public CXPLActionOpEditor, public IXEKActionURIEditor {
public:
    explicit CXPLURIActionOpEditor(CXPLURIActionOp* operation) : CXPLActionOpEditor(operation) {}

    CXPLURIActionOp* GetOperation() const { return static_cast<CXPLURIActionOp*>(Object); }

    void* QueryInterface(int32_t identifier) override;
    // "URI" (1093 when empty) and "Base" when not empty.
    int Write(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version) override;

    // ---- IXEKActionURIEditor -------------------------------------------------------
    int SetURI(const wchar_t* uri) override;
    int SetBase(const wchar_t* base) override;
};

class CXPLSoundActionOpEditor : public CXPLActionOpEditor, public IXEKActionSoundEditor {
public:
    explicit CXPLSoundActionOpEditor(CXPLSoundActionOp* operation) : CXPLActionOpEditor(operation) {}

    CXPLSoundActionOp* GetOperation() const { return static_cast<CXPLSoundActionOp*>(Object); }

    void* QueryInterface(int32_t identifier) override;
    // "Volume" below 100 (a negative one as 0), "Repeat" or else
    // "Synchronous" when set, then the "Sound" element with the stored ID.
    int Write(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version) override;
    // The stored ID takes its new number from the context's table.
    void AttachContext(CXPLDocContext& context) override;
    void AttachContextWithPages(CXPLDocContext& context, const XPL_PAGERANGEMAP* pages) override
    {
        AttachContext(context);
    }

    // ---- IXEKActionSoundEditor -----------------------------------------------------
    int SetVolume(int32_t volume) override;
    int SetSynchronous(bool value) override;
    int SetRepeat(bool value) override;
    int SetSound(IXEKAudio* audio) override;
};

class CXPLMovieActionOpEditor : public CXPLActionOpEditor, public IXEKActionMovieEditor {
public:
    explicit CXPLMovieActionOpEditor(CXPLMovieActionOp* operation) : CXPLActionOpEditor(operation) {}

    CXPLMovieActionOp* GetOperation() const { return static_cast<CXPLMovieActionOp*>(Object); }

    void* QueryInterface(int32_t identifier) override;
    // The "Movie" element, then "Operator" for Stop, Pause and Resume.
    int Write(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version) override;
    void AttachContext(CXPLDocContext& context) override;
    void AttachContextWithPages(CXPLDocContext& context, const XPL_PAGERANGEMAP* pages) override
    {
        AttachContext(context);
    }

    // ---- IXEKActionMovieEditor -----------------------------------------------------
    int SetMovie(IXEKVideo* video) override;
    int SetOperator(int32_t op) override;
};

class CXPLSubmitActionOpEditor : public CXPLActionOpEditor, public IXEKActionSubmitEditor {
public:
    explicit CXPLSubmitActionOpEditor(CXPLSubmitActionOp* operation) : CXPLActionOpEditor(operation) {}

    CXPLSubmitActionOp* GetOperation() const { return static_cast<CXPLSubmitActionOp*>(Object); }

    void* QueryInterface(int32_t identifier) override;
    // "Type" ("Http", "MailAddress", "WebService"), the "URI" element, then
    // one "Fields" element per field entry that is not empty.
    int Write(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version) override;

    // ---- IXEKActionSubmitEditor ----------------------------------------------------
    int SetType(int32_t type) override;
    int SetURI(const wchar_t* uri) override;
    void AddField(const wchar_t* field) override;
};

class CXPLResetActionOpEditor : public CXPLActionOpEditor, public IXEKActionResetEditor {
public:
    explicit CXPLResetActionOpEditor(CXPLResetActionOp* operation) : CXPLActionOpEditor(operation) {}

    CXPLResetActionOp* GetOperation() const { return static_cast<CXPLResetActionOp*>(Object); }

    void* QueryInterface(int32_t identifier) override;
    // One "Fields" element per field entry that is not empty.
    int Write(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version) override;

    // ---- IXEKActionResetEditor -----------------------------------------------------
    void AddField(const wchar_t* field) override;
};

class CXPLRunScriptActionOpEditor : public CXPLActionOpEditor, public IXEKActionRunScriptEditor {
public:
    explicit CXPLRunScriptActionOpEditor(CXPLRunScriptActionOp* operation) : CXPLActionOpEditor(operation) {}

    CXPLRunScriptActionOp* GetOperation() const { return static_cast<CXPLRunScriptActionOp*>(Object); }

    void* QueryInterface(int32_t identifier) override;
    // "Refresh" when set, then the "Script" element with the bound unit's
    // ID, or the stored ID when no unit is bound; kXPLActionNoScript when
    // that is 0 too.
    int Write(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version) override;
    void AttachContext(CXPLDocContext& context) override;
    void AttachContextWithPages(CXPLDocContext& context, const XPL_PAGERANGEMAP* pages) override
    {
        AttachContext(context);
    }

    // ---- IXEKActionRunScriptEditor -------------------------------------------------
    int SetRefresh(bool value) override;
    int SetScript(IXEKScript* script) override;
};

class CXPLSetActionOpEditor : public CXPLActionOpEditor, public IXEKActionSetEditor {
public:
    explicit CXPLSetActionOpEditor(CXPLSetActionOp* operation) : CXPLActionOpEditor(operation) {}

    CXPLSetActionOp* GetOperation() const { return static_cast<CXPLSetActionOp*>(Object); }

    void* QueryInterface(int32_t identifier) override;
    // One "Attribute" per record with its "Name", "Value" and "RefIDs"
    // ("[1 2]", "[]" for an empty list, an empty value without one).
    // kXPLSetWriteNotKept for the archive subset and before version 259.
    int Write(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version) override;
    // Every record's reference IDs take their new numbers from the
    // context's table, so the copied Set changes the copied units.
    void AttachContext(CXPLDocContext& context) override;
    void AttachContextWithPages(CXPLDocContext& context, const XPL_PAGERANGEMAP* pages) override
    {
        AttachContext(context);
    }

    // Appends a record made from the info, named after its identifier and
    // index, and reports the change: 0. 5 for identifier 0, no IDs or a
    // count below 1; kXPLSetAttributeNoName (nothing added) when the
    // identifier has no name.
    int AddAttribute(const XPL_SETATTRIBUTEINFO& info);

    // ---- IXEKActionSetEditor -------------------------------------------------------
    int AddAttribute(const XPL_SETATTRIBUTEINFO* info) override;
    // Destroys the record; the later ones move up. kXPLSetRemoveBadIndex
    // without a list or for an index not below the count.
    int RemoveAttribute(uint32_t index) override;
    // Destroys every record and the list, then reports the change.
    int ClearAttributes() override;
};

class CXPLTimeLineActionOpEditor : public CXPLActionOpEditor, public IXEKActionTimeLineEditor {
public:
    explicit CXPLTimeLineActionOpEditor(CXPLTimeLineActionOp* operation) : CXPLActionOpEditor(operation) {}

    CXPLTimeLineActionOp* GetOperation() const { return static_cast<CXPLTimeLineActionOp*>(Object); }

    void* QueryInterface(int32_t identifier) override;
    // "TimeLineRef", then "Message" for Start, Click and End.
    int Write(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version) override;
    // The time line's ID takes its new number from the context's table.
    void AttachContext(CXPLDocContext& context) override;
    void AttachContextWithPages(CXPLDocContext& context, const XPL_PAGERANGEMAP* pages) override
    {
        AttachContext(context);
    }

    // ---- IXEKActionTimeLineEditor --------------------------------------------------
    int SetTimeLineRef(int64_t id) override;
    int SetMessage(int32_t message) override;
};
