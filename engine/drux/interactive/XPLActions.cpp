#include "drux/interactive/XPLActions.h"
#include "drux/core/XPLOwnedList.h"

#include "drux/interactive/XPLAnimAttributes.h"

#include <algorithm>
#include <limits>

namespace {

// Fills everything but the kind; the kind from a type 1 to 5, else the
// given failure.
int FillDestination(const XPL_GOTOACTIONDEST& dest, XPL_GOTODESTINFO* info,
                    const IXPLPageLookup* pages, int badType)
{
    if (info == nullptr)
        return 5;
    info->PageNum = dest.ResolvePageNum(pages);
    info->PageID = dest.ResolvePageID(pages);
    info->AnchorName = dest.AnchorName.GetStringOrNull();
    info->Zoom = static_cast<float>(dest.Zoom);
    info->Left = dest.Left;
    info->Top = dest.Top;
    info->Right = dest.Right;
    info->Bottom = dest.Bottom;
    const int32_t type = static_cast<int32_t>(dest.Type);
    if (type < 1 || type > 5)
        return badType;
    info->Kind = type - 1;
    return 0;
}

// The page number plus the delta, kept within the page numbers.
uint32_t ShiftedPage(uint32_t page, int32_t delta)
{
    const int64_t shifted = static_cast<int64_t>(page) + delta;
    return static_cast<uint32_t>(
        std::clamp<int64_t>(shifted, 0, std::numeric_limits<uint32_t>::max()));
}

}  // namespace

// ---- XPL_GOTOACTIONDEST -----------------------------------------------------

int64_t XPL_GOTOACTIONDEST::ResolvePageID(const IXPLPageLookup* pages) const
{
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

// ---- Regions and operations -------------------------------------------------

__XPL_ACTIONREGION::~__XPL_ACTIONREGION()
{
    if (OwnsAreas) {
        XPLDeleteOwnedList(Areas);
        return;
    }
    delete Areas;
    Areas = nullptr;
}

CXPLEditorObject* CXPLGotoActionOp::GetEditor()
{
    return EnsureEditor<CXPLGotoActionOpEditor>(this);
}

int CXPLGotoActionOp::GetDestination(XPL_GOTODESTINFO* info, const IXPLPageLookup* pages) const
{
    return FillDestination(Dest, info, pages, kXPLGotoDestBadType);
}

int CXPLGotoRActionOp::GetDestination(XPL_GOTODESTINFO* info, const IXPLPageLookup* pages) const
{
    return FillDestination(Dest, info, pages, kXPLGotoRDestBadType);
}

int CXPLLaunchActionOp::SetOwner(CXPLObject* owner)
{
    if (CXPLObject::SetOwner(owner) != 0)
        return 1;
    return File.SetOwner(this);
}

CXPLSetActionOp::~CXPLSetActionOp()
{
    XPLDeleteOwnedList(Attributes);
}

CXPLEditorObject* CXPLSetActionOp::GetEditor()
{
    return EnsureEditor<CXPLSetActionOpEditor>(this);
}

// ---- Actions ------------------------------------------------------------------

CXPLAction::~CXPLAction()
{
    delete Region;
    Region = nullptr;
    XPLDeleteOwnedList(Operations);
}

CXPLEditorObject* CXPLAction::GetEditor()
{
    return EnsureEditor<CXPLActionEditor>(this);
}

int CXPLAction::CompleteLoad()
{
    if (Operations == nullptr || Operations->empty())
        return kXPLActionNoOperation;
    if (Region == nullptr)
        return 0;
    if (Region->Areas == nullptr || Region->Areas->empty())
        return kXPLActionNoArea;
    for (CXPLRegionArea* area : *Region->Areas) {
        if (area == nullptr)
            continue;
        area->Fill = true;
        area->Stroke = false;
    }
    return 0;
}

CXPLActions::~CXPLActions()
{
    XPLDeleteOwnedList(Actions);
}

CXPLEditorObject* CXPLActions::GetEditor()
{
    return EnsureEditor<CXPLActionsEditor>(this);
}

int CXPLActions::VisitOperations(IXPLResourceLookup* resources)
{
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
            if (rc != 0)
                return rc == 1 ? kXPLVisitOperationFailed : rc;
        }
    }
    return 0;
}

// ---- CXPLActionsEditor --------------------------------------------------------

int CXPLActionsEditor::ShiftGotoPages(uint32_t first, int32_t delta, double scale,
                                      const IXPLPageLookup* pages)
{
    CXPLActions* actions = GetActions();
    if (actions->Actions == nullptr)
        return 0;
    for (CXPLAction* action : *actions->Actions) {
        if (action == nullptr)
            continue;
        auto* editor = static_cast<CXPLActionEditor*>(action->GetEditor());
        if (editor == nullptr)
            return kXPLShiftGotoNoActionEditor;
        const int result = editor->ShiftGotoPages(first, delta, scale, pages);
        if (result == 1)
            return kXPLShiftGotoActionFailed;
        if (result != 0)
            return result;
    }
    return 0;
}

int CXPLActionsEditor::RemoveGotoPages(uint32_t first, uint32_t end, const IXPLPageLookup* pages)
{
    CXPLActions* actions = GetActions();
    if (actions->Actions == nullptr)
        return 0;
    for (CXPLAction* action : *actions->Actions) {
        if (action == nullptr)
            continue;
        auto* editor = static_cast<CXPLActionEditor*>(action->GetEditor());
        if (editor == nullptr)
            return kXPLRemoveGotoNoActionEditor;
        editor->RemoveGotoPages(first, end, pages);
    }
    return 0;
}

// ---- CXPLActionEditor ---------------------------------------------------------

int CXPLActionEditor::ShiftGotoPages(uint32_t first, int32_t delta, double scale,
                                     const IXPLPageLookup* pages)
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
            editor->SetPageNum(ShiftedPage(page, delta));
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
    auto removed = std::remove_if(operations.begin(), operations.end(), [&](CXPLActionOp* operation) {
        if (operation == nullptr || operation->GetType() != kXPLActionGoto)
            return false;
        const uint32_t page = static_cast<CXPLGotoActionOp*>(operation)->GetPageNum(pages);
        if (page != 0 && (page < first || page >= end))
            return false;
        delete operation;
        return true;
    });
    operations.erase(removed, operations.end());
    if (operations.size() != before)
        NotifyChanged();
    return 0;
}

// ---- Operation editors --------------------------------------------------------

int CXPLGotoActionOpEditor::SetPageNum(uint32_t pageNum)
{
    GetOperation()->Dest.PageNum = pageNum;
    GetOperation()->Dest.PageID = 0;
    return NotifyChanged();
}

int CXPLGotoActionOpEditor::SetLeft(double value)
{
    GetOperation()->Dest.Left = value;
    return NotifyChanged();
}

int CXPLGotoActionOpEditor::SetTop(double value)
{
    GetOperation()->Dest.Top = value;
    return NotifyChanged();
}

int CXPLGotoActionOpEditor::SetRight(double value)
{
    GetOperation()->Dest.Right = value;
    return NotifyChanged();
}

int CXPLGotoActionOpEditor::SetBottom(double value)
{
    GetOperation()->Dest.Bottom = value;
    return NotifyChanged();
}

int CXPLSetActionOpEditor::AddAttribute(const XPL_SETATTRIBUTEINFO& info)
{
    if (info.AttributeCode == 0 || info.RefIDs == nullptr || info.RefIDCount < 1)
        return 5;
    auto* record = new XPLSETATTRIBUTEOP();
    if (!XPLAnimAttrToName(info.AttributeCode, info.AttributeIndex, record->Name)) {
        delete record;
        return kXPLSetAttributeNoName;
    }
    record->AttributeCode = info.AttributeCode;
    record->AttributeIndex = info.AttributeIndex;
    record->RefIDs = new std::vector<int64_t>(info.RefIDs, info.RefIDs + info.RefIDCount);
    record->Value = info.Value;
    CXPLSetActionOp* operation = GetOperation();
    if (operation->Attributes == nullptr)
        operation->Attributes = new std::vector<XPLSETATTRIBUTEOP*>();
    operation->Attributes->push_back(record);
    NotifyChanged();
    return 0;
}
