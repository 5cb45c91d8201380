// The editors of action lists, actions and region areas: their edits, the
// copy of another list's actions, attaching to another document and the
// page fix-ups of Goto destinations.
#include "drux/interactive/XPLActions.h"

#include "drux/core/XPLDocContext.h"
#include "drux/core/XPLOwnedList.h"
#include "foundation/EosStream.h"

#include <algorithm>
#include <cstddef>
#include <limits>

namespace {

// The page number plus the delta, kept within the page numbers.
uint32_t ShiftedGotoPage(uint32_t page, int32_t delta)
{
    const int64_t shifted = static_cast<int64_t>(page) + delta;
    return static_cast<uint32_t>(std::clamp<int64_t>(shifted, 0, std::numeric_limits<uint32_t>::max()));
}

// A new area with the geometry and the fill and stroke of the source.
CXPLRegionArea* CopyRegionArea(CXPLRegionArea& source)
{
    source.EnsureBuilt();
    auto* area = new CXPLRegionArea();
    area->InitNewPath();
    area->Fill = source.Fill;
    area->Stroke = source.Stroke;
    area->Rule = source.Rule;
    area->Commands = source.Commands;
    area->Coordinates = source.Coordinates;
    area->CachedBoundary = source.CachedBoundary;
    return area;
}

}  // namespace

// ---- CXPLActionsEditor --------------------------------------------------------

void* CXPLActionsEditor::QueryInterface(int32_t identifier)
{
    switch (identifier) {
    case kXEKIIDActionsEditor:
        return static_cast<IXEKActionsEditor*>(this);
    case kXEKIIDActions:
        return static_cast<IXEKActions*>(GetActions());
    default:
        return GetActions()->QueryInterface(identifier);
    }
}

void CXPLActionsEditor::AttachContext(CXPLDocContext& context, const XPL_PAGERANGEMAP* pages)
{
    CXPLActions* actions = GetActions();
    if (actions->Actions != nullptr) {
        for (CXPLAction* action : *actions->Actions) {
            if (action == nullptr)
                continue;
            if (auto* editor = static_cast<CXPLActionEditor*>(action->GetEditor()))
                editor->AttachContext(context, pages);
        }
    }
    CXPLEditorObject::AttachContext(context);
}

void CXPLActionsEditor::SetHighlightMode(int mode)
{
    GetActions()->HighlightMode = DK_ACTIONS_HIGHLIGHTMODE_TYPE(mode);
    NotifyChanged();
}

void CXPLActionsEditor::RemoveAction(uint32_t index)
{
    CXPLActions* actions = GetActions();
    if (actions->Actions == nullptr || index >= actions->Actions->size())
        return;
    CXPLAction* action = (*actions->Actions)[index];
    actions->Actions->erase(actions->Actions->begin() + index);
    delete action;
    NotifyChanged();
}

CXPLAction* CXPLActionsEditor::AppendAction()
{
    return InsertAction(GetActions()->GetActionCount());
}

CXPLAction* CXPLActionsEditor::InsertAction(uint32_t index)
{
    CXPLActions* actions = GetActions();
    if (actions->Actions == nullptr)
        actions->Actions = new std::vector<CXPLAction*>();
    auto* action = new CXPLAction();
    action->SetOwner(actions);
    const size_t at = std::min<size_t>(index, actions->Actions->size());
    actions->Actions->insert(actions->Actions->begin() + static_cast<std::ptrdiff_t>(at), action);
    NotifyChanged();
    return action;
}

int CXPLActionsEditor::MoveAction(uint32_t from, uint32_t to)
{
    CXPLActions* actions = GetActions();
    if (actions->Actions == nullptr)
        return kXPLMoveActionNoList;
    const int rc = XPLMoveListEntry(*actions->Actions, from, to);
    if (rc == 0)
        NotifyChanged();
    return rc;
}

int CXPLActionsEditor::CopyFrom(CXPLActions* source, CXPLDocContext* context, const XPL_PAGERANGEMAP* pages)
{
    if (source == nullptr)
        return 5;
    if (source->Actions == nullptr || source->Actions->empty())
        return 0;
    CXPLActions* actions = GetActions();
    if (actions->Actions == nullptr)
        actions->Actions = new std::vector<CXPLAction*>();
    for (CXPLAction* from : *source->Actions) {
        if (from == nullptr)
            continue;
        auto* action = new CXPLAction();
        action->SetOwner(actions);
        auto* editor = static_cast<CXPLActionEditor*>(action->GetEditor());
        if (editor == nullptr) {
            delete action;
            return kXPLCopyActionNoEditor;
        }
        editor->CopyFrom(from);
        actions->Actions->push_back(action);
        if (context != nullptr)
            editor->AttachContext(*context, pages);
    }
    NotifyChanged();
    return 0;
}

const IXPLPageLookup* CXPLActionsEditor::PagesOr(const IXPLPageLookup* pages) const
{
    if (pages != nullptr)
        return pages;
    const CXPLDocContext* context = GetActions()->Context;
    return context != nullptr ? context->UnlockedPageLookup : nullptr;
}

template <typename Step>
int CXPLActionsEditor::ForEachActionEditor(Step step, int noEditor)
{
    CXPLActions* actions = GetActions();
    if (actions->Actions == nullptr)
        return 0;
    for (CXPLAction* action : *actions->Actions) {
        if (action == nullptr)
            continue;
        auto* editor = static_cast<CXPLActionEditor*>(action->GetEditor());
        if (editor == nullptr)
            return noEditor;
        if (const int rc = step(*editor); rc != 0)
            return rc;
    }
    return 0;
}

int CXPLActionsEditor::ShiftGotoPages(uint32_t first, int32_t delta, double scale, const IXPLPageLookup* pages)
{
    pages = PagesOr(pages);
    return ForEachActionEditor(
        [&](CXPLActionEditor& editor) {
            return EosSiteCode(editor.ShiftGotoPages(first, delta, scale, pages), kXPLShiftGotoActionFailed);
        },
        kXPLShiftGotoNoActionEditor);
}

int CXPLActionsEditor::RemoveGotoPages(uint32_t first, uint32_t end, const IXPLPageLookup* pages)
{
    pages = PagesOr(pages);
    // An action's own result does not stop the walk.
    return ForEachActionEditor(
        [&](CXPLActionEditor& editor) {
            editor.RemoveGotoPages(first, end, pages);
            return 0;
        },
        kXPLRemoveGotoNoActionEditor);
}

bool CXPLActionsEditor::ContainsOperation(uint32_t subset, int32_t version)
{
    CXPLActions* actions = GetActions();
    if (actions->Actions == nullptr)
        return false;
    for (CXPLAction* action : *actions->Actions) {
        if (action == nullptr || action->Operations == nullptr || action->GetEditor() == nullptr)
            continue;
        for (const CXPLActionOp* operation : *action->Operations) {
            if (operation != nullptr && XPLIsOperationWritable(operation->GetType(), subset, version))
                return true;
        }
    }
    return false;
}

// ---- CXPLActionEditor ---------------------------------------------------------

void* CXPLActionEditor::QueryInterface(int32_t identifier)
{
    switch (identifier) {
    case kXEKIIDActionEditor:
        return static_cast<IXEKActionEditor*>(this);
    case kXEKIIDAction:
        return static_cast<IXEKAction*>(GetAction());
    default:
        return GetAction()->QueryInterface(identifier);
    }
}

void CXPLActionEditor::AttachContext(CXPLDocContext& context, const XPL_PAGERANGEMAP* pages)
{
    CXPLAction* action = GetAction();
    if (action->Region != nullptr && action->Region->Areas != nullptr) {
        for (CXPLRegionArea* area : *action->Region->Areas) {
            if (area == nullptr)
                continue;
            if (CXPLEditorObject* editor = area->GetEditor())
                editor->AttachContext(context);
        }
    }
    if (action->Operations != nullptr) {
        for (CXPLActionOp* operation : *action->Operations) {
            if (operation == nullptr)
                continue;
            if (auto* editor = static_cast<CXPLActionOpEditor*>(operation->GetEditor()))
                editor->AttachContextWithPages(context, pages);
        }
    }
    CXPLEditorObject::AttachContext(context);
}

void CXPLActionEditor::SetEvent(int event)
{
    GetAction()->Event = DK_ACTION_EVENT_TYPE(event);
    NotifyChanged();
}

int CXPLActionEditor::RemoveOperation(uint32_t index)
{
    CXPLAction* action = GetAction();
    if (action->Operations == nullptr || index >= action->Operations->size())
        return 5;
    CXPLActionOp* operation = (*action->Operations)[index];
    action->Operations->erase(action->Operations->begin() + index);
    if (action->OwnsOperations)
        delete operation;
    NotifyChanged();
    return 0;
}

int CXPLActionEditor::RemoveAllOperations()
{
    CXPLAction* action = GetAction();
    const bool had = action->Operations != nullptr && !action->Operations->empty();
    if (action->OwnsOperations)
        XPLDeleteOwnedList(action->Operations);
    delete action->Operations;
    action->Operations = nullptr;
    action->OwnsOperations = true;
    if (had)
        NotifyChanged();
    return 0;
}

int CXPLActionEditor::MoveOperation(uint32_t from, uint32_t to)
{
    CXPLAction* action = GetAction();
    if (action->Operations == nullptr)
        return kXPLMoveOperationNoList;
    const int rc = XPLMoveListEntry(*action->Operations, from, to);
    if (rc == 0)
        NotifyChanged();
    return rc;
}

CXPLRegionArea* CXPLActionEditor::AddRegionArea()
{
    CXPLAction* action = GetAction();
    if (action->Region == nullptr)
        action->Region = new __XPL_ACTIONREGION();
    if (action->Region->Areas == nullptr)
        action->Region->Areas = new std::vector<CXPLRegionArea*>();
    auto* area = new CXPLRegionArea();
    area->InitNewPath();
    area->SetOwner(action);
    action->Region->Areas->push_back(area);
    NotifyChanged();
    return area;
}

int CXPLActionEditor::RemoveRegionArea(uint32_t index)
{
    CXPLAction* action = GetAction();
    if (action->Region == nullptr || action->Region->Areas == nullptr || index >= action->Region->Areas->size())
        return 5;
    CXPLRegionArea* area = (*action->Region->Areas)[index];
    action->Region->Areas->erase(action->Region->Areas->begin() + index);
    if (action->Region->OwnsAreas)
        delete area;
    NotifyChanged();
    return 0;
}

int CXPLActionEditor::RemoveAllRegionAreas()
{
    CXPLAction* action = GetAction();
    const bool had = action->Region != nullptr && action->Region->Areas != nullptr && !action->Region->Areas->empty();
    delete action->Region;
    action->Region = nullptr;
    if (had)
        NotifyChanged();
    return 0;
}

void CXPLActionEditor::AppendOperation(CXPLActionOp* operation)
{
    if (operation == nullptr)
        return;
    CXPLAction* action = GetAction();
    if (action->Operations == nullptr) {
        action->Operations = new std::vector<CXPLActionOp*>();
        action->OwnsOperations = true;
    }
    operation->SetOwner(action);
    action->Operations->push_back(operation);
    NotifyChanged();
}

template <typename Operation, typename Face>
Face* CXPLActionEditor::AddKind()
{
    auto* operation = new Operation();
    AppendOperation(operation);
    return static_cast<Face*>(operation);
}

IXEKActionGoto* CXPLActionEditor::AddGotoOperation()
{
    return AddKind<CXPLGotoActionOp, IXEKActionGoto>();
}

IXEKActionGotoR* CXPLActionEditor::AddGotoROperation()
{
    return AddKind<CXPLGotoRActionOp, IXEKActionGotoR>();
}

IXEKActionLaunch* CXPLActionEditor::AddLaunchOperation()
{
    return AddKind<CXPLLaunchActionOp, IXEKActionLaunch>();
}

IXEKActionURI* CXPLActionEditor::AddURIOperation()
{
    return AddKind<CXPLURIActionOp, IXEKActionURI>();
}

IXEKActionSound* CXPLActionEditor::AddSoundOperation()
{
    return AddKind<CXPLSoundActionOp, IXEKActionSound>();
}

IXEKActionMovie* CXPLActionEditor::AddMovieOperation()
{
    return AddKind<CXPLMovieActionOp, IXEKActionMovie>();
}

IXEKActionSubmit* CXPLActionEditor::AddSubmitOperation()
{
    return AddKind<CXPLSubmitActionOp, IXEKActionSubmit>();
}

IXEKActionReset* CXPLActionEditor::AddResetOperation()
{
    return AddKind<CXPLResetActionOp, IXEKActionReset>();
}

IXEKActionRunScript* CXPLActionEditor::AddRunScriptOperation()
{
    return AddKind<CXPLRunScriptActionOp, IXEKActionRunScript>();
}

IXEKActionSet* CXPLActionEditor::AddSetOperation()
{
    return AddKind<CXPLSetActionOp, IXEKActionSet>();
}

IXEKActionTimeLine* CXPLActionEditor::AddTimeLineOperation()
{
    return AddKind<CXPLTimeLineActionOp, IXEKActionTimeLine>();
}

int CXPLActionEditor::CopyFrom(CXPLAction* source)
{
    if (source == nullptr)
        return 5;
    CXPLAction* action = GetAction();
    action->Event = source->Event;
    if (source->Region != nullptr && source->Region->Areas != nullptr) {
        if (action->Region == nullptr)
            action->Region = new __XPL_ACTIONREGION();
        if (action->Region->Areas == nullptr)
            action->Region->Areas = new std::vector<CXPLRegionArea*>();
        for (CXPLRegionArea* from : *source->Region->Areas) {
            if (from == nullptr)
                continue;
            CXPLRegionArea* area = CopyRegionArea(*from);
            area->SetOwner(action);
            action->Region->Areas->push_back(area);
        }
    }
    if (source->Operations != nullptr) {
        if (action->Operations == nullptr)
            action->Operations = new std::vector<CXPLActionOp*>();
        for (const CXPLActionOp* from : *source->Operations) {
            if (from == nullptr)
                continue;
            CXPLActionOp* operation = from->Clone();
            operation->SetOwner(action);
            action->Operations->push_back(operation);
        }
    }
    return 0;
}

int CXPLActionEditor::ShiftGotoPages(uint32_t first, int32_t delta, double scale, const IXPLPageLookup* pages)
{
    CXPLAction* action = GetAction();
    if (action->Operations == nullptr)
        return 0;
    for (CXPLActionOp* operation : *action->Operations) {
        if (operation == nullptr || operation->GetType() != kXPLActionGoto)
            continue;
        auto* gotoOp = static_cast<CXPLGotoActionOp*>(operation);
        const uint32_t page = gotoOp->GetPageNum(pages);
        if (page < first)
            continue;
        auto* editor = static_cast<CXPLGotoActionOpEditor*>(gotoOp->GetEditor());
        if (editor == nullptr)
            return kXPLShiftGotoNoOperationEditor;
        if (page != 0)
            editor->SetPageNum(ShiftedGotoPage(page, delta));
        const XPL_GOTOACTIONDEST& dest = gotoOp->Dest;
        editor->SetLeft(dest.Left * scale);
        editor->SetTop(dest.Top * scale);
        editor->SetRight(dest.Right * scale);
        editor->SetBottom(dest.Bottom * scale);
    }
    return 0;
}

int CXPLActionEditor::RemoveGotoPages(uint32_t first, uint32_t end, const IXPLPageLookup* pages)
{
    CXPLAction* action = GetAction();
    if (action->Operations == nullptr)
        return 0;
    std::vector<CXPLActionOp*>& operations = *action->Operations;
    const size_t before = operations.size();
    const bool owns = action->OwnsOperations;
    auto removed = std::remove_if(operations.begin(), operations.end(), [&](CXPLActionOp* operation) {
        if (operation == nullptr || operation->GetType() != kXPLActionGoto)
            return false;
        const auto* gotoOp = static_cast<const CXPLGotoActionOp*>(operation);
        // A destination that names no page (an anchor or a position only)
        // is not about the deleted pages.
        if (gotoOp->Dest.PageNum == 0 && gotoOp->Dest.PageID <= 0)
            return false;
        const uint32_t page = gotoOp->GetPageNum(pages);
        if (page != 0 && (page < first || page >= end))
            return false;
        if (owns)
            delete operation;
        return true;
    });
    operations.erase(removed, operations.end());
    if (operations.size() != before)
        NotifyChanged();
    return 0;
}

// ---- CXPLRegionAreaEditor -----------------------------------------------------

void* CXPLRegionAreaEditor::QueryInterface(int32_t identifier)
{
    switch (identifier) {
    case kXEKSelf:
        return static_cast<CXPLEditorObject*>(this);
    case kXEKIIDRegionArea:
        return static_cast<IXEKRegionArea*>(GetArea());
    case kXEKIIDRegionAreaEditor:
        return static_cast<IXEKRegionAreaEditor*>(this);
    default:
        return nullptr;
    }
}

void CXPLRegionAreaEditor::EndEdit()
{
    Batch = false;
    GetArea()->EnsureBuilt();
    GetArea()->GetBoundary(nullptr, &GetArea()->CachedBoundary);
}

int CXPLRegionAreaEditor::Finish(int rc, int failed)
{
    if (rc != 0)
        return EosSiteCode(rc, failed);
    if (!Batch)
        GetArea()->GetBoundary(nullptr, &GetArea()->CachedBoundary);
    NotifyChanged();
    return 0;
}

int CXPLRegionAreaEditor::Reset()
{
    CXPLRegionArea* area = GetArea();
    area->EnsureBuilt();
    int rc = area->Clear();
    if (rc != 0)
        return EosSiteCode(rc, kXPLAreaResetClear);
    rc = area->AddStart(0, 0);
    if (rc != 0)
        return EosSiteCode(rc, kXPLAreaResetStart);
    return Finish(0, kXPLAreaResetStart);
}

int CXPLRegionAreaEditor::SetStartPoint(double x, double y)
{
    return Finish(GetArea()->SetStartPoint(x, y), kXPLAreaStartFailed);
}

int CXPLRegionAreaEditor::LineTo(double x, double y)
{
    return Finish(GetArea()->AddLine(x, y), kXPLAreaLineFailed);
}

int CXPLRegionAreaEditor::QuadraticBezierTo(double x1, double y1, double x2, double y2)
{
    return Finish(GetArea()->AddQuadraticBezier(x1, y1, x2, y2), kXPLAreaQuadFailed);
}

int CXPLRegionAreaEditor::CubicBezierTo(double x1, double y1, double x2, double y2, double x3, double y3)
{
    return Finish(GetArea()->AddCubicBezier(x1, y1, x2, y2, x3, y3), kXPLAreaCubicFailed);
}

int CXPLRegionAreaEditor::ArcTo(int largeArc, int sweep, double rx, double ry, double angle, double x, double y)
{
    return Finish(GetArea()->AddArc(largeArc != 0, sweep != 0, rx, ry, angle, x, y), kXPLAreaArcFailed);
}
