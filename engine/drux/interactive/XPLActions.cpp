// The action data objects: destinations, region areas, the operation base,
// actions and lists with their kit queries, the hit test and the binding
// of operations after loading.
#include "drux/interactive/XPLActions.h"

#include "drux/core/XPLDocContext.h"
#include "drux/core/XPLOwnedList.h"
#include "drux/interactive/XPLAnimAttributes.h"
#include "foundation/EosStream.h"
#include "render/CPKOutputSystem.h"
#include "render/OutputSystemFactory.h"

#include <memory>

// ---- XPL_GOTOACTIONDEST -----------------------------------------------------

int64_t XPL_GOTOACTIONDEST::ResolvePageID(const IXPLPageLookup* pages) const
{
    // The ID comes first here and the number comes first in ResolvePageNum, so with both set each
    // answers its own field without a look-up: PageID 40 with PageNum 3 gives 40 here and 3 there.
    if (PageID > 0)
        return PageID;
    if (pages != nullptr && PageNum != 0)
        return pages->GetPageID(PageNum);
    return 0;
}

uint32_t XPL_GOTOACTIONDEST::ResolvePageNum(const IXPLPageLookup* pages) const
{
    if (PageNum != 0)
        return PageNum;
    if (pages != nullptr && PageID > 0)
        return pages->GetPageNum(PageID);
    return 0;
}

int XPL_GOTOACTIONDEST::FillParameters(XEK_GOTOPARAMS* block, const IXPLPageLookup* pages, int badType) const
{
    if (block == nullptr)
        return 5;
    block->PageNum = ResolvePageNum(pages);
    block->PageID = ResolvePageID(pages);
    block->AnchorName = AnchorName.GetStringOrNull();
    block->Zoom = static_cast<float>(Zoom);
    block->Left = Left;
    block->Top = Top;
    block->Right = Right;
    block->Bottom = Bottom;
    const int32_t type = static_cast<int32_t>(Type);
    if (type < 1 || type > 5)
        return badType;
    // The block counts types from 0 while Type counts from 1: XYZ (1) goes out as 0 and FitR (5)
    // as 4.
    block->DestType = type - 1;
    return 0;
}

bool XPLIsOperationWritable(int32_t kind, uint32_t subset, int32_t version)
{
    constexpr uint32_t kArchive = 1;
    constexpr uint32_t kMobile = 8;
    // Versions are inclusive lower bounds: for subset 0 a Set is refused at 258 and written at
    // 259, a RunScript already at 258. The unused kind 10 falls to the default and is not written.
    switch (kind) {
    case kXPLActionGoto:
        return true;
    case kXPLActionGotoR:
    case kXPLActionLaunch:
    case kXPLActionURI:
    case kXPLActionSound:
    case kXPLActionMovie:
        return subset != kArchive;
    case kXPLActionSubmit:
    case kXPLActionReset:
        return subset != kArchive && subset != kMobile;
    case kXPLActionRunScript:
        return version >= 258 && subset != kArchive && subset != kMobile;
    case kXPLActionSet:
    case kXPLActionTimeLine:
        return version >= 259 && subset != kArchive;
    default:
        return false;
    }
}

// ---- Region areas -------------------------------------------------------------

__XPL_ACTIONREGION::~__XPL_ACTIONREGION()
{
    if (OwnsAreas) {
        XPLDeleteOwnedList(Areas);
        return;
    }
    // Another action holds the areas now, so just the list is freed; deleting the areas here as
    // well would destroy them twice.
    delete Areas;
    Areas = nullptr;
}

CXPLEditorObject* CXPLRegionArea::GetEditor()
{
    return EnsureEditor<CXPLRegionAreaEditor>(this);
}

void* CXPLRegionArea::QueryInterface(int32_t identifier)
{
    // The result is a bare void pointer and the bases lie at different addresses, so each case
    // casts to exactly the type the caller will cast back to. Identifier 0 therefore has to be
    // read back as CXPLBaseUnit.
    switch (identifier) {
    case kXEKSelf:
        return static_cast<CXPLBaseUnit*>(this);
    case kXEKIIDRegionArea:
        return static_cast<IXEKRegionArea*>(this);
    case kXEKIIDRegionAreaEditor: {
        auto* editor = static_cast<CXPLRegionAreaEditor*>(GetEditor());
        return editor != nullptr ? static_cast<IXEKRegionAreaEditor*>(editor) : nullptr;
    }
    default:
        return nullptr;
    }
}

uint32_t CXPLRegionArea::GetSegmentCount()
{
    // Commands is counted only after the path has been built.
    EnsureBuilt();
    // The start command is no segment: 4 commands give 3. The test for empty keeps 0 - 1 from
    // wrapping to 4294967295.
    return Commands.empty() ? 0 : static_cast<uint32_t>(Commands.size() - 1);
}

int CXPLRegionArea::GetStartPoint(__DK_POS* point)
{
    if (point == nullptr)
        return 5;
    // This call also builds the path, which the read below relies on. An area with a start point
    // alone ends here, although it has a start.
    if (GetSegmentCount() == 0)
        return kXPLAreaNoSegmentsStart;
    XPLPathSegment segment;
    const int rc = CXPLPath::GetSegment(0, &segment);
    if (rc != 0)
        return EosSiteCode(rc, kXPLAreaStartSegment);
    point->x = segment.Operands[0];
    point->y = segment.Operands[1];
    return 0;
}

int CXPLRegionArea::GetSegment(uint32_t index, XPLPathSegment* segment)
{
    if (segment == nullptr)
        return 5;
    if (GetSegmentCount() == 0)
        return kXPLAreaNoSegments;
    // The path takes a signed index; 2147483648 would turn negative in the cast below.
    if (index > static_cast<uint32_t>(INT32_MAX))
        return 5;
    return EosSiteCode(CXPLPath::GetSegment(static_cast<int32_t>(index), segment), kXPLAreaSegment);
}

// ---- The operation base ---------------------------------------------------------

void* CXPLActionOp::QueryInterface(int32_t identifier)
{
    switch (identifier) {
    case kXEKSelf:
        return static_cast<CXPLObject*>(this);
    case kXEKIIDActionOp:
        return static_cast<IXEKActionOp*>(this);
    default:
        return nullptr;
    }
}

void* CXPLActionOp::QueryKind(int32_t identifier, int32_t kindID, void* kindFace, int32_t editorID)
{
    if (identifier == kindID)
        return kindFace;
    if (identifier == editorID) {
        // The base does not know the kind's editor class, so it casts sideways to the common
        // interface at run time and lets the editor find its own face.
        auto* editor = dynamic_cast<IXEKUnknown*>(GetEditor());
        return editor != nullptr ? editor->QueryInterface(editorID) : nullptr;
    }
    // The qualified name matters: a plain call would be virtual and enter the kind's override
    // again.
    return CXPLActionOp::QueryInterface(identifier);
}

const IXPLPageLookup* CXPLActionOp::DocumentPages() const
{
    // Without a context the answer is null, and a destination can then give only the page field it
    // stores, or 0.
    return Context != nullptr ? Context->PageLookup : nullptr;
}

const IXPLPageLookup* CXPLActionOp::DocumentPagesUnlocked() const
{
    return Context != nullptr ? Context->UnlockedPageLookup : nullptr;
}

// ---- Actions ------------------------------------------------------------------

CXPLAction::~CXPLAction()
{
    // The region decides by its own OwnsAreas whether its areas go too; OwnsOperations below is a
    // separate flag, so either part can have been taken over alone.
    delete Region;
    Region = nullptr;
    if (OwnsOperations) {
        XPLDeleteOwnedList(Operations);
        return;
    }
    delete Operations;
    Operations = nullptr;
}

CXPLEditorObject* CXPLAction::GetEditor()
{
    return EnsureEditor<CXPLActionEditor>(this);
}

void* CXPLAction::QueryInterface(int32_t identifier)
{
    switch (identifier) {
    case kXEKSelf:
        return static_cast<CXPLObject*>(this);
    case kXEKIIDAction:
        return static_cast<IXEKAction*>(this);
    case kXEKIIDActionEditor: {
        auto* editor = static_cast<CXPLActionEditor*>(GetEditor());
        return editor != nullptr ? static_cast<IXEKActionEditor*>(editor) : nullptr;
    }
    default:
        return nullptr;
    }
}

int CXPLAction::ValidateParsed()
{
    // Operations are checked before the region, so an action lacking both operations and areas
    // reports kXPLActionNoOperation.
    if (Operations == nullptr || Operations->empty())
        return kXPLActionNoOperation;
    if (Region == nullptr)
        return 0;
    if (Region->Areas == nullptr || Region->Areas->empty())
        return kXPLActionNoArea;
    for (CXPLRegionArea* area : *Region->Areas) {
        if (area == nullptr)
            continue;
        // Paths start out stroked and not filled; without this change the hit test would not go by
        // the interior.
        area->Fill = true;
        area->Stroke = false;
    }
    return 0;
}

int CXPLAction::HitTest(double x, double y)
{
    // A missing area list counts as the whole owner, but a list that is present and empty falls
    // through the loop and gives 0.
    if (Region == nullptr || Region->Areas == nullptr)
        return 1;
    // The output system is made anew for each call and freed on every return; the areas only
    // borrow it.
    std::unique_ptr<ICPKOutputSystem> output(CreateSkiaOutputSystem());
    if (output == nullptr)
        return 0;
    for (CXPLRegionArea* area : *Region->Areas) {
        if (area != nullptr && area->HitTest(x, y, output.get(), nullptr))
            return 1;
    }
    return 0;
}

uint32_t CXPLAction::GetOperationCount()
{
    return Operations != nullptr ? static_cast<uint32_t>(Operations->size()) : 0;
}

CXPLActionOp* CXPLAction::GetOperation(uint32_t index)
{
    // The index is unsigned, so one comparison covers the range. The slot itself may hold null,
    // which the walks in this class and in VisitOperations allow for.
    if (Operations == nullptr || index >= Operations->size())
        return nullptr;
    return (*Operations)[index];
}

uint32_t CXPLAction::GetRegionAreaCount()
{
    if (Region == nullptr || Region->Areas == nullptr)
        return 0;
    return static_cast<uint32_t>(Region->Areas->size());
}

CXPLRegionArea* CXPLAction::GetRegionArea(uint32_t index)
{
    if (Region == nullptr || Region->Areas == nullptr || index >= Region->Areas->size())
        return nullptr;
    return (*Region->Areas)[index];
}

CXPLActions::~CXPLActions()
{
    // Each action's destructor then deals with its own region and operations.
    XPLDeleteOwnedList(Actions);
}

CXPLEditorObject* CXPLActions::GetEditor()
{
    return EnsureEditor<CXPLActionsEditor>(this);
}

void* CXPLActions::QueryInterface(int32_t identifier)
{
    switch (identifier) {
    case kXEKSelf:
        return static_cast<CXPLObject*>(this);
    case kXEKIIDActions:
        return static_cast<IXEKActions*>(this);
    case kXEKIIDActionsEditor: {
        auto* editor = static_cast<CXPLActionsEditor*>(GetEditor());
        return editor != nullptr ? static_cast<IXEKActionsEditor*>(editor) : nullptr;
    }
    default:
        return nullptr;
    }
}

uint32_t CXPLActions::GetActionCount()
{
    return Actions != nullptr ? static_cast<uint32_t>(Actions->size()) : 0;
}

CXPLAction* CXPLActions::GetAction(uint32_t index)
{
    if (Actions == nullptr || index >= Actions->size())
        return nullptr;
    return (*Actions)[index];
}

int CXPLActions::VisitOperations(IXPLResourceLookup* resources)
{
    // Tested before the list, so null resources give 5 even when there is nothing to bind.
    if (resources == nullptr)
        return 5;
    if (Actions == nullptr)
        return 0;
    for (CXPLAction* action : *Actions) {
        if (action == nullptr || action->Operations == nullptr)
            continue;
        for (CXPLActionOp* operation : *action->Operations) {
            if (operation == nullptr)
                continue;
            const int rc = operation->Resolve(resources);
            // Only the generic 1 is replaced; a specific code such as kXPLSoundNotFound passes
            // through unchanged. Operations before the failing one stay bound, and those after it
            // are not visited.
            if (rc != 0)
                return rc == 1 ? kXPLVisitOperationFailed : rc;
        }
    }
    return 0;
}

// ---- The other kinds' copies and the set operation ----------------------------------

namespace {

std::vector<CUnicodeString>* CopyActionFieldList(const std::vector<CUnicodeString>* fields)
{
    // Null stays null and an empty list stays an empty list. The copy must be a separate vector
    // because the submit and reset operations delete Fields in their destructors.
    return fields != nullptr ? new std::vector<CUnicodeString>(*fields) : nullptr;
}

}  // namespace

CXPLActionOp* CXPLSoundActionOp::Clone() const
{
    auto* copy = new CXPLSoundActionOp();
    copy->Volume = Volume;
    copy->Synchronous = Synchronous;
    copy->Repeat = Repeat;
    // Only the ID is copied. SoundUnit stays null in the copy until Resolve or the editor binds
    // it.
    copy->Sound = Sound;
    return copy;
}

CXPLActionOp* CXPLMovieActionOp::Clone() const
{
    auto* copy = new CXPLMovieActionOp();
    copy->Movie = Movie;
    copy->Operator = Operator;
    return copy;
}

CXPLActionOp* CXPLSubmitActionOp::Clone() const
{
    auto* copy = new CXPLSubmitActionOp();
    copy->Type = Type;
    copy->URI = URI;
    copy->Fields = CopyActionFieldList(Fields);
    return copy;
}

CXPLActionOp* CXPLResetActionOp::Clone() const
{
    auto* copy = new CXPLResetActionOp();
    copy->Fields = CopyActionFieldList(Fields);
    return copy;
}

CXPLActionOp* CXPLRunScriptActionOp::Clone() const
{
    auto* copy = new CXPLRunScriptActionOp();
    copy->Refresh = Refresh;
    // As with the sound, the ID is carried over and ScriptUnit is left unbound.
    copy->Script = Script;
    return copy;
}

CXPLActionOp* CXPLSetActionOp::Clone() const
{
    auto* copy = new CXPLSetActionOp();
    if (Attributes == nullptr)
        return copy;
    copy->Attributes = new std::vector<XPLSETATTRIBUTEOP*>();
    for (const XPLSETATTRIBUTEOP* record : *Attributes) {
        // Null records are dropped, so later ones move up: from three records with the second
        // null, the copy holds two and the third is found at index 1.
        if (record == nullptr)
            continue;
        auto* item = new XPLSETATTRIBUTEOP();
        item->AttributeCode = record->AttributeCode;
        item->AttributeIndex = record->AttributeIndex;
        item->Name = record->Name;
        item->Value = record->Value;
        // A missing ID list stays missing instead of becoming an empty one, because the writer
        // gives the two different texts. The vector is copied, so renumbering the IDs of the copy
        // leaves the source alone.
        if (record->RefIDs != nullptr)
            item->RefIDs = new std::vector<int64_t>(*record->RefIDs);
        copy->Attributes->push_back(item);
    }
    return copy;
}

CXPLActionOp* CXPLTimeLineActionOp::Clone() const
{
    auto* copy = new CXPLTimeLineActionOp();
    // The ID is copied as it stands; it still has the source's numbering until the copy's editor
    // is attached to a context.
    copy->TimeLineRef = TimeLineRef;
    copy->Message = Message;
    return copy;
}

CXPLSetActionOp::~CXPLSetActionOp()
{
    // Clone gives each copy its own records, so destroying these leaves the copies intact.
    XPLDeleteOwnedList(Attributes);
}

