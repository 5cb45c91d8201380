// The page's kit enumerators over its content, the four info lists built
// from them, and the binding of Set operations to the references they name.
#include "drux/core/XPLDocContext.h"
#include "drux/core/kit/XEKGraphicRefEnumerator.h"
#include "drux/core/kit/XEKImageEnumerator.h"
#include "drux/core/kit/XEKPathEnumerator.h"
#include "drux/core/kit/XEKTextEnumerator.h"
#include "drux/interactive/XPLActions.h"
#include "drux/pages/XPLContent.h"
#include "drux/pages/XPLDrawParam.h"
#include "drux/pages/XPLGraphicRef.h"
#include "drux/pages/XPLGraphicUnitEnumerator.h"
#include "drux/pages/XPLPage.h"
#include "drux/pages/XPLPagePieceManager.h"
#include "drux/text/XPLTimeLine.h"
#include "foundation/EosSync.h"
#include "drux/security/XPLSecurity.h"

#include <algorithm>
#include <cstdint>
#include <cwchar>
#include <memory>

namespace {

template <typename Item>
void FreeList(Item*& head)
{
    while (head != nullptr) {
        Item* next = head->Next;
        delete head;
        head = next;
    }
}

// Appends items at the end of a singly linked list in O(1).
template <typename Item>
class ListBuilder {
public:
    ~ListBuilder() { FreeList(m_head); }
    Item* Append()
    {
        auto* item = new Item();
        if (m_tail == nullptr)
            m_head = item;
        else
            m_tail->Next = item;
        m_tail = item;
        return item;
    }
    bool Empty() const { return m_head == nullptr; }
    // Hands the list over.
    Item* Take()
    {
        Item* head = m_head;
        m_head = m_tail = nullptr;
        return head;
    }

private:
    Item* m_head = nullptr;
    Item* m_tail = nullptr;
};

}  // namespace

// ---- Enumerators ----------------------------------------------------------------------------

bool CXPLPage::MayBeSeen()
{
    const CXPLSecurity* security = Context != nullptr ? Context->GetSecurity() : nullptr;
    return security == nullptr || security->MaySee(security->GetSegmentIDOfPage(PageNumber));
}

bool CXPLPage::MayReadContent(int32_t readKind)
{
    if (RequestEdit(kXPLRequestReadContent, reinterpret_cast<void*>(static_cast<intptr_t>(readKind))) == 0)
        return false;
    // The document's answer holds for content in no segment; the page's own
    // segment has rights of its own.
    const CXPLSecurity* security = Context != nullptr ? Context->GetSecurity() : nullptr;
    if (security == nullptr)
        return true;
    const int64_t segment = security->GetSegmentIDOfPage(PageNumber);
    return readKind == kXPLReadText ? security->MayTakeText(segment) : security->MaySee(segment);
}

CXPLGraphicUnitEnumerator* CXPLPage::CreateWalk(int32_t unitKind, int32_t readKind)
{
    CXPLContent* content = GetContent();
    if (readKind != 0 && !MayReadContent(readKind))
        return nullptr;
    CEosAutoRWLock guard(Lock, CEosAutoRWLock::kRead);
    if (content == nullptr)
        return new CXPLGraphicUnitEnumerator();
    CXPLGraphicUnitEnumerator* walk = content->CreateUnitEnumeratorOfKind(unitKind);
    // Each unit has the rights of its own segment too.
    if (walk != nullptr && readKind != 0)
        walk->SetReadFilter(readKind == kXPLReadText ? kXPLUnitsTextReadable : kXPLUnitsViewable);
    return walk;
}

IXEKTextEnumerator* CXPLPage::CreateTextEnumerator()
{
    CXPLGraphicUnitEnumerator* walk = CreateWalk(kXPLUnitText, kXPLReadText);
    return walk != nullptr ? new CXEKTextEnumerator(walk) : nullptr;
}

IXEKPathEnumerator* CXPLPage::CreatePathEnumerator()
{
    CXPLGraphicUnitEnumerator* walk = CreateWalk(kXPLUnitPath, kXPLReadPaths);
    return walk != nullptr ? new CXEKPathEnumerator(walk) : nullptr;
}

IXEKImageEnumerator* CXPLPage::CreateImageEnumerator()
{
    CXPLGraphicUnitEnumerator* walk = CreateWalk(kXPLUnitImage, kXPLReadImages);
    return walk != nullptr ? new CXEKImageEnumerator(walk) : nullptr;
}

CXEKGraphicRefEnumerator* CXPLPage::CreateRefEnumerator(int32_t unitKind)
{
    return new CXEKGraphicRefEnumerator(CreateWalk(unitKind, 0));
}

IXEKGraphicRefEnumerator* CXPLPage::CreateGraphicRefEnumerator(int32_t kind)
{
    return CreateRefEnumerator(kind);
}

IXEKGraphicRefEnumerator* CXPLPage::CreateActionRefEnumerator()
{
    CXEKGraphicRefEnumerator* enumerator = CreateRefEnumerator(0);
    enumerator->SetActionFilter(true);
    return enumerator;
}

IXEKGraphicRefEnumerator* CXPLPage::CreateCustomObjectRefEnumerator()
{
    CXEKGraphicRefEnumerator* enumerator = CreateRefEnumerator(0);
    enumerator->SetCustomObjectFilter(true);
    return enumerator;
}

// ---- Info lists -------------------------------------------------------------------------------

void CXPLPage::FreeInfoLists()
{
    FreeList(m_textCodeInfos);
    FreeList(m_textUnitInfos);
    FreeList(m_pathInfos);
    FreeList(m_imageInfos);
}

namespace {

// Builds a list with `collect` from an enumerator that was made (`made`;
// 8 otherwise) and answers `empty` when nothing was listed. The page's list
// is replaced under its write lock either way.
template <typename Item, typename Collect>
int BuildInfoList(bool made, EosRWLockHandle lock, Item*& stored, Item** head, int empty, Collect collect)
{
    int rc = 8;
    ListBuilder<Item> list;
    if (made) {
        collect(list);
        rc = list.Empty() ? empty : 0;
    }
    CEosAutoRWLock guard(lock, CEosAutoRWLock::kWrite);
    FreeList(stored);
    stored = list.Take();
    if (head != nullptr)
        *head = stored;
    return rc;
}

}  // namespace

int CXPLPage::GetTextCodeInfos(XEK_TEXTCODEINFOITEM** head)
{
    std::unique_ptr<IXEKTextEnumerator> texts(CreateTextEnumerator());
    return BuildInfoList(texts != nullptr, Lock, m_textCodeInfos, head, kXPLPageNoTextCodes,
                         [&texts](ListBuilder<XEK_TEXTCODEINFOITEM>& list) {
                             while (texts->MoveNext())
                                 texts->GetCurrent(&list.Append()->Info);
                         });
}

int CXPLPage::GetTextUnitInfos(XEK_TEXTUNITINFOITEM** head)
{
    std::unique_ptr<IXEKTextEnumerator> texts(CreateTextEnumerator());
    return BuildInfoList(texts != nullptr, Lock, m_textUnitInfos, head, kXPLPageNoTextUnits,
                         [&texts](ListBuilder<XEK_TEXTUNITINFOITEM>& list) {
                             while (texts->MoveNext()) {
                                 IXEKTextCodeEnumerator* codes = texts->CreateTextCodeEnumerator();
                                 if (codes == nullptr)
                                     continue;
                                 while (codes->MoveNext()) {
                                     XEK_TEXTUNITINFOITEM& item = *list.Append();
                                     codes->GetCurrent(&item.Info);
                                     // The enumerator's positions die with it: the item
                                     // keeps a copy of its own.
                                     const size_t count = item.Info.Text != nullptr ? std::wcslen(item.Info.Text) : 0;
                                     if (item.Info.Positions != nullptr && count > 0) {
                                         item.Positions.reset(new double[count]);
                                         std::copy(item.Info.Positions, item.Info.Positions + count,
                                                   item.Positions.get());
                                     }
                                     item.Info.Positions = item.Positions.get();
                                 }
                                 texts->ReleaseTextCodeEnumerator(codes);
                             }
                         });
}

int CXPLPage::GetPathInfos(XEK_PATHINFOITEM** head)
{
    std::unique_ptr<IXEKPathEnumerator> paths(CreatePathEnumerator());
    return BuildInfoList(paths != nullptr, Lock, m_pathInfos, head, kXPLPageNoPaths,
                         [&paths](ListBuilder<XEK_PATHINFOITEM>& list) {
                             while (paths->MoveNext())
                                 paths->GetCurrent(&list.Append()->Info);
                         });
}

int CXPLPage::GetImageInfos(XEK_IMAGEINFOITEM** head)
{
    std::unique_ptr<IXEKImageEnumerator> images(CreateImageEnumerator());
    return BuildInfoList(images != nullptr, Lock, m_imageInfos, head, kXPLPageNoImages,
                         [&images](ListBuilder<XEK_IMAGEINFOITEM>& list) {
                             while (images->MoveNext())
                                 images->GetCurrent(&list.Append()->Info);
                         });
}

// ---- Set operations ---------------------------------------------------------------------------

int CXPLPage::BindSetOperations(CXPLSetActionOp* holder)
{
    if (holder == nullptr || holder->Attributes == nullptr)
        return kXPLPageNoSetOperations;
    for (const XPLSETATTRIBUTEOP* record : *holder->Attributes)
        CXPLGraphicRef::AddSetActionNodes(this, record);
    SetFlags(kXPLPageFlagSetBound, true);
    return 0;
}

int CXPLPage::RunSetAction(const void* block)
{
    if (block == nullptr)
        return kXPLPageNoSetOperations;
    auto* operation = static_cast<CXPLSetActionOp*>(static_cast<const XEK_SETPARAMS*>(block)->Operation);
    if (operation == nullptr)
        return kXPLPageNoSetOperations;
    if (operation->Attributes != nullptr) {
        for (const XPLSETATTRIBUTEOP* record : *operation->Attributes)
            CXPLGraphicRef::AddSetActionNodes(this, record);
    }
    SetFlags(kXPLPageFlagSetBound, true);
    return 0;
}

void CXPLPage::ForgetUnit(int64_t unitID)
{
    // The references as the content holds them: building the reference map
    // would draw the page, which an editor is about to change.
    if (Content != nullptr) {
        std::unique_ptr<CXPLGraphicUnitEnumerator> walk(Content->CreateUnitEnumerator());
        while (walk != nullptr && walk->MoveNext()) {
            if (auto* reference = dynamic_cast<CXPLGraphicRef*>(walk->Current()))
                reference->ForgetSetNodeTarget(unitID);
        }
    }
    if (TimeLine != nullptr)
        TimeLine->ForgetUnit(unitID);
    if (TimeLineEx != nullptr) {
        for (CXPLTimeLine* line : *TimeLineEx) {
            if (line != nullptr)
                line->ForgetUnit(unitID);
        }
    }
}

void CXPLPage::ForgetResourceUnit(const CXPLBaseUnit* unit)
{
    if (unit == nullptr || Content == nullptr)
        return;
    // The walk enters only composites that are still bound; a composite
    // being destroyed is let go before its own references are looked at,
    // and those belong to it.
    std::vector<CXPLGraphicRef*> bound;
    {
        std::unique_ptr<CXPLGraphicUnitEnumerator> walk(Content->CreateUnitEnumerator());
        if (walk != nullptr) {
            walk->SetDescendIntoComposites(true);
            while (walk->MoveNext()) {
                if (auto* reference = dynamic_cast<CXPLGraphicRef*>(walk->Current()))
                    bound.push_back(reference);
            }
        }
    }
    bool changed = false;
    for (CXPLGraphicRef* reference : bound) {
        if (static_cast<const CXPLBaseUnit*>(reference->Unit) == unit) {
            reference->Unit = nullptr;
            changed = true;
        }
        if (static_cast<const CXPLBaseUnit*>(reference->DrawParamUnit) == unit) {
            reference->DrawParamUnit = nullptr;
            changed = true;
        }
    }
    if (!changed)
        return;
    DropRefMap();
    ReleaseCachedData();
    if (m_pieceManager != nullptr)
        m_pieceManager->Invalidate();
}
