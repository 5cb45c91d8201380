// The kit's faces of actions: the action list, the action, the operation
// with its eleven kinds (go to a page, go to another file, launch a file,
// open an address, play a sound, control a movie, submit or reset form
// fields, run a script, set attributes of units, message a time line), the
// region area, their editors, and the parameter blocks that GetParameters
// fills.
//
// Texts handed out point into the object's own strings and stay valid while
// the object lives unchanged; a null text stands for an empty one where the
// operation says so. Nothing here runs on the host: a Launch, a GotoR and a
// URI are only stored, handed out and written, and so are a sound, a movie,
// a submit, a reset and a script: nothing is played, sent, reset or run.
// What a host does with them is its own decision.
#pragma once

#include "drux/core/XEKUnknown.h"
#include "drux/pages/XEKPath.h"
#include "foundation/DKTypes.h"

#include <cstdint>

struct XPLFileData;
class IXEKAudio;
class IXEKVideo;
class IXEKScript;

// The Goto block: the destination type less one (0 XYZ to 4 FitR), the
// resolved page number and ID, the box ordered left, top, right, bottom,
// the zoom in single precision and the anchor name (null when empty).
struct XEK_GOTOPARAMS {
    int32_t DestType = 0;
    uint64_t PageNum = 0;
    int64_t PageID = 0;
    double Left = 0;
    double Top = 0;
    double Right = 0;
    double Bottom = 0;
    int32_t Reserved = 0;  // never written by an operation
    float Zoom = 0;
    const wchar_t* AnchorName = nullptr;
};

// The text fields of the other blocks hold their text and a terminating
// zero; a longer text is refused with the operation's code, never cut.
constexpr int kXEKLaunchTextSize = 1024;
constexpr int kXEKURITextSize = 2048;

struct XEK_GOTORPARAMS {
    bool NewWindow = true;
    wchar_t File[kXEKLaunchTextSize] = {};
    XEK_GOTOPARAMS Dest;
};

struct XEK_LAUNCHPARAMS {
    int32_t OSType = 0;
    wchar_t File[kXEKLaunchTextSize] = {};
    wchar_t Parameters[kXEKLaunchTextSize] = {};
};

struct XEK_URIPARAMS {
    wchar_t URI[kXEKURITextSize] = {};
    wchar_t Base[kXEKURITextSize] = {};
};

// The RunScript block: the refresh flag, then the script unit's ID at the
// next eight-byte boundary.
struct XEK_RUNSCRIPTPARAMS {
    bool Refresh = false;
    int64_t ScriptID = 0;
};

// The Set block: the operation itself, which a host hands to the page to
// run it.
struct XEK_SETPARAMS {
    void* Operation = nullptr;
};

// The TimeLine block: the time line's unit ID, then the message (0
// Default, 1 Start, 2 Click, 3 End).
struct XEK_TIMELINEPARAMS {
    int64_t TimeLineRef = 0;
    int32_t Message = 0;
};

// One attribute assignment of a Set: its identifier and index (see
// XPLAnimAttributes.h), the value text (null for an empty value) and the
// IDs of the graphic references to change. Filled by GetAttribute with
// pointers into the operation's own record, valid while it lives
// unchanged; taken by the editor's AddAttribute.
struct XPL_SETATTRIBUTEINFO {
    int32_t AttributeCode = 0;
    uint32_t AttributeIndex = 0;
    const wchar_t* Value = nullptr;
    const int64_t* RefIDs = nullptr;
    int32_t RefIDCount = 0;
};

class IXEKActionOp : public IXEKUnknown {
public:
    // The kind code: 1 Goto, 2 GotoR, 3 Launch, 4 URI, 5 to 9, 11 and 12 the
    // others.
    virtual int32_t GetType() const = 0;
    // Fills the kind's parameter block (XEK_GOTOPARAMS ...): 5 for null.
    virtual int GetParameters(void* block) = 0;
};

class IXEKRegionArea : public IXEKUnknown {
public:
    // The area's first point: 20110113 when the area has no segment after
    // it.
    virtual int GetStartPoint(__DK_POS* point) = 0;
    // The segments after the start point.
    virtual uint32_t GetSegmentCount() = 0;
    // Segment `index` of the path, 0 being the start.
    virtual int GetSegment(uint32_t index, XPLPathSegment* segment) = 0;
};

class IXEKAction : public IXEKUnknown {
public:
    virtual int GetEvent() = 0;
    virtual uint32_t GetOperationCount() = 0;
    virtual IXEKActionOp* GetOperation(uint32_t index) = 0;
    virtual uint32_t GetRegionAreaCount() = 0;
    virtual IXEKRegionArea* GetRegionArea(uint32_t index) = 0;
};

class IXEKActions : public IXEKUnknown {
public:
    virtual int GetHighlightMode() = 0;
    virtual uint32_t GetActionCount() = 0;
    virtual IXEKAction* GetAction(uint32_t index) = 0;
};

class IXEKActionGoto : public IXEKUnknown {
public:
    virtual int32_t GetDestType() = 0;
    // The page resolved through the document (its read lock is taken).
    virtual int64_t GetPageID() = 0;
    virtual uint32_t GetPageNum() = 0;
    virtual const wchar_t* GetAnchorName() = 0;
    virtual double GetLeft() = 0;
    virtual double GetRight() = 0;
    virtual double GetTop() = 0;
    virtual double GetBottom() = 0;
    virtual double GetZoom() = 0;
};

class IXEKActionGotoR : public IXEKUnknown {
public:
    virtual bool GetNewWindow() = 0;
    virtual const wchar_t* GetFile() = 0;
    virtual int32_t GetDestType() = 0;
    // Always 0: another file's page is named by number only.
    virtual int64_t GetPageID() = 0;
    virtual uint32_t GetPageNum() = 0;
    virtual const wchar_t* GetAnchorName() = 0;
    virtual double GetLeft() = 0;
    virtual double GetRight() = 0;
    virtual double GetTop() = 0;
    virtual double GetBottom() = 0;
    virtual double GetZoom() = 0;
};

class IXEKActionLaunch : public IXEKUnknown {
public:
    virtual int32_t GetOSType() = 0;
    virtual const wchar_t* GetFilePath() = 0;
    // The bytes of the file: the replacement a caller gave with
    // SetSourceFile, else the package part of that name. Never a host file
    // that the book names.
    virtual int ReadFileData(XPLFileData* data) = 0;
    virtual void ReleaseFileData(XPLFileData* data) = 0;
    virtual const wchar_t* GetParametersText() = 0;
};

class IXEKActionURI : public IXEKUnknown {
public:
    // Never null: an empty text when there is none.
    virtual const wchar_t* GetURI() = 0;
    virtual const wchar_t* GetBase() = 0;
};

class IXEKActionSound : public IXEKUnknown {
public:
    virtual int32_t GetVolume() = 0;
    virtual bool IsSynchronous() = 0;
    virtual bool IsRepeat() = 0;
    // The bound audio unit; null when none is bound.
    virtual IXEKAudio* GetSound() = 0;
};

class IXEKActionMovie : public IXEKUnknown {
public:
    // The video unit's ID (never bound to the unit).
    virtual int64_t GetMovie() = 0;
    // 0 Play, 1 Stop, 2 Pause, 3 Resume.
    virtual int32_t GetOperator() = 0;
};

// A submit and a reset offer their values only through their XML and
// their editors.
class IXEKActionSubmit : public IXEKUnknown {};
class IXEKActionReset : public IXEKUnknown {};

class IXEKActionRunScript : public IXEKUnknown {
public:
    virtual bool IsRefresh() = 0;
    // The bound script unit; null when none is bound.
    virtual IXEKScript* GetScript() = 0;
};

class IXEKActionSet : public IXEKUnknown {
public:
    virtual uint32_t GetAttributeCount() = 0;
    // 20110748 for an index not below the count, 20110751 for a missing
    // record, 5 without an info; else 0.
    virtual int GetAttribute(uint32_t index, XPL_SETATTRIBUTEINFO* info) = 0;
};

class IXEKActionTimeLine : public IXEKUnknown {
public:
    virtual int64_t GetTimeLineRef() = 0;
    virtual int32_t GetMessage() = 0;
};

// ---- Editors ----------------------------------------------------------------------

class IXEKActionsEditor : public IXEKUnknown {
public:
    virtual void SetHighlightMode(int mode) = 0;
    virtual void RemoveAction(uint32_t index) = 0;
    virtual IXEKAction* AppendAction() = 0;
    virtual IXEKAction* InsertAction(uint32_t index) = 0;
    virtual int MoveAction(uint32_t from, uint32_t to) = 0;
};

class IXEKActionEditor : public IXEKUnknown {
public:
    virtual void SetEvent(int event) = 0;
    virtual int RemoveOperation(uint32_t index) = 0;
    virtual int RemoveAllOperations() = 0;
    virtual int MoveOperation(uint32_t from, uint32_t to) = 0;
    virtual IXEKRegionArea* AddRegionArea() = 0;
    virtual int RemoveRegionArea(uint32_t index) = 0;
    virtual int RemoveAllRegionAreas() = 0;
    virtual IXEKActionGoto* AddGotoOperation() = 0;
    virtual IXEKActionGotoR* AddGotoROperation() = 0;
    virtual IXEKActionLaunch* AddLaunchOperation() = 0;
    virtual IXEKActionURI* AddURIOperation() = 0;
    virtual IXEKActionSound* AddSoundOperation() = 0;
    virtual IXEKActionMovie* AddMovieOperation() = 0;
    virtual IXEKActionSubmit* AddSubmitOperation() = 0;
    virtual IXEKActionReset* AddResetOperation() = 0;
    virtual IXEKActionRunScript* AddRunScriptOperation() = 0;
    virtual IXEKActionSet* AddSetOperation() = 0;
    virtual IXEKActionTimeLine* AddTimeLineOperation() = 0;
};

class IXEKRegionAreaEditor : public IXEKUnknown {
public:
    virtual void BeginEdit() = 0;
    virtual void EndEdit() = 0;
    virtual int Reset() = 0;
    virtual int SetStartPoint(double x, double y) = 0;
    virtual int LineTo(double x, double y) = 0;
    virtual int QuadraticBezierTo(double x1, double y1, double x2, double y2) = 0;
    virtual int CubicBezierTo(double x1, double y1, double x2, double y2, double x3, double y3) = 0;
    // The flags are the large-arc and sweep flags; then the two radii, the
    // rotation in degrees and the end point.
    virtual int ArcTo(int largeArc, int sweep, double rx, double ry, double angle, double x, double y) = 0;
};

class IXEKActionGotoEditor : public IXEKUnknown {
public:
    virtual int SetDestType(int32_t type) = 0;
    // PageID := id and PageNum := 0; SetPageNum the other way round.
    virtual int SetPageID(int64_t id) = 0;
    virtual int SetPageNum(uint32_t pageNum) = 0;
    virtual int SetAnchorName(const wchar_t* name) = 0;
    virtual int SetLeft(double value) = 0;
    virtual int SetRight(double value) = 0;
    virtual int SetTop(double value) = 0;
    virtual int SetBottom(double value) = 0;
    virtual int SetZoom(double value) = 0;
};

class IXEKActionGotoREditor : public IXEKUnknown {
public:
    virtual int SetNewWindow(bool value) = 0;
    virtual int SetFile(const wchar_t* file) = 0;
    virtual int SetDestType(int32_t type) = 0;
    // Does nothing: another file's page is named by number only.
    virtual void SetPageID(int64_t id) = 0;
    virtual int SetPageNum(uint32_t pageNum) = 0;
    virtual int SetAnchorName(const wchar_t* name) = 0;
    virtual int SetLeft(double value) = 0;
    virtual int SetRight(double value) = 0;
    virtual int SetTop(double value) = 0;
    virtual int SetBottom(double value) = 0;
    virtual int SetZoom(double value) = 0;
};

class IXEKActionLaunchEditor : public IXEKUnknown {
public:
    virtual int SetOSType(int32_t type) = 0;
    // Takes a path beginning with "file://" or "@" (any case) as the name
    // of the launched file; any other text changes nothing.
    virtual void SetFilePath(const wchar_t* path) = 0;
    // The local file replaces the launched file's data; a launch without a
    // path gets a new part name "LaunchAction/File.<extension>".
    virtual void SetSourceFile(const wchar_t* localPath) = 0;
    virtual int SetParametersText(const wchar_t* text) = 0;
};

class IXEKActionURIEditor : public IXEKUnknown {
public:
    virtual int SetURI(const wchar_t* uri) = 0;
    virtual int SetBase(const wchar_t* base) = 0;
};

// The setters store what they are given, unchecked, and answer the change
// notice's result unless they say otherwise.
class IXEKActionSoundEditor : public IXEKUnknown {
public:
    virtual int SetVolume(int32_t volume) = 0;
    virtual int SetSynchronous(bool value) = 0;
    virtual int SetRepeat(bool value) = 0;
    // Binds the unit and takes its ID; null clears both.
    virtual int SetSound(IXEKAudio* audio) = 0;
};

class IXEKActionMovieEditor : public IXEKUnknown {
public:
    // Takes the unit's ID (0 for null); the unit itself is not kept.
    virtual int SetMovie(IXEKVideo* video) = 0;
    virtual int SetOperator(int32_t op) = 0;
};

class IXEKActionSubmitEditor : public IXEKUnknown {
public:
    virtual int SetType(int32_t type) = 0;
    virtual int SetURI(const wchar_t* uri) = 0;
    // Appends a field entry; a null or empty text changes nothing and
    // reports nothing.
    virtual void AddField(const wchar_t* field) = 0;
};

class IXEKActionResetEditor : public IXEKUnknown {
public:
    virtual void AddField(const wchar_t* field) = 0;
};

class IXEKActionRunScriptEditor : public IXEKUnknown {
public:
    virtual int SetRefresh(bool value) = 0;
    // Binds the unit and takes its ID; null clears both. 0.
    virtual int SetScript(IXEKScript* script) = 0;
};

class IXEKActionSetEditor : public IXEKUnknown {
public:
    // 5 for no info, identifier 0 or no IDs; 20121415 for an identifier
    // without a name.
    virtual int AddAttribute(const XPL_SETATTRIBUTEINFO* info) = 0;
    // 20121438 for an index not below the count.
    virtual int RemoveAttribute(uint32_t index) = 0;
    virtual int ClearAttributes() = 0;
};

class IXEKActionTimeLineEditor : public IXEKUnknown {
public:
    virtual int SetTimeLineRef(int64_t id) = 0;
    virtual int SetMessage(int32_t message) = 0;
};
