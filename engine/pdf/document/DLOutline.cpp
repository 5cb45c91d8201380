#include "pdf/document/DLOutline.h"

#include "foundation/UnicodeString.h"
#include "pdf/content/SLKitServices.h"
#include "pdf/content/SLTextHelpers.h"
#include "pdf/document/DLCatalog.h"
#include "pdf/parser/OLDict.h"
#include "pdf/parser/OLString.h"

#include <cstdlib>
#include <limits>

namespace {

// The best item FindItemForPage accepts lies at most this many pages before
// the page asked for.
constexpr int32_t kDLOutlineMaxDistance = 1000;

}  // namespace

// ---- Items --------------------------------------------------------------------------

bool CDLOutlineItem::Load(CPDFParser* parser, const CDPKObjectHandle& dict, CDLCatalog* catalog)
{
    m_dict = dict;
    m_parser = parser;
    const COLDict* entries = DLDictOf(dict);
    if (!entries)
        return false;
    const CDPKObjectHandle title = entries->Get("Title");
    if (title.GetKind() == kOLKindString + 1) {
        const auto* string = static_cast<const COLString*>(title.GetObject());
        CUnicodeString text;
        const int32_t count = SLDecodePDFText(string->GetBytes(), string->GetLength(), text);
        m_title.assign(text.GetBuffer(), static_cast<size_t>(count > 0 ? count : 0));
        m_hasTitle = true;
    }
    m_action = CDLAction::CreateFor(entries, catalog);
    m_first = entries->Get("First");
    m_next = entries->Get("Next");
    const CDPKObjectHandle count = entries->Get("Count");
    if (count.IsInteger()) {
        m_open = count.GetInteger() >= 1;
        return true;
    }
    return DLDictOf(m_first) != nullptr;
}

// ---- The outline ------------------------------------------------------------------

CDLOutline::~CDLOutline() = default;

void* CDLOutline::QueryInterface(int32_t interfaceNumber)
{
    if (interfaceNumber == kDPKInterfaceObject || interfaceNumber == kDPKInterfaceOutline)
        return this;
    return nullptr;
}

int32_t CDLOutline::Release()
{
    const int32_t left = --m_refCount;
    if (left <= 0) {
        delete this;
        return 0;
    }
    return left;
}

int32_t CDLOutline::Load(CPDFParser* parser, const CDPKObjectHandle& outlines, CDLCatalog* catalog)
{
    m_outlines = outlines;
    m_parser = parser;
    m_catalog = catalog;
    m_nextId = 1;
    m_items.clear();
    m_listed.clear();
    auto root = std::make_unique<CDLOutlineItem>();
    if (!root->Load(parser, outlines, catalog))
        return 0;
    root->m_id = 0;
    root->m_parentId = 0;
    root->m_marker = m_marker;
    m_listed.insert(DLKeyOf(outlines));
    m_items.push_back(std::move(root));
    return 1;
}

void CDLOutline::ListChildren(CDLOutlineItem* item)
{
    if (!item || item->m_childrenListed)
        return;
    item->m_childrenListed = true;
    if (item->m_marker == m_marker)
        ++m_marker;
    for (CDPKObjectHandle next = item->m_first; DLDictOf(next);) {
        // A dictionary met before (a cycle, or an item listed twice) ends
        // the chain; so does the last number that fits 16 bits.
        if (GetItemCount() >= kDPKOutlineMaxItems || !m_listed.insert(DLKeyOf(next)).second)
            break;
        auto child = std::make_unique<CDLOutlineItem>();
        child->Load(m_parser, next, m_catalog);
        child->m_id = m_nextId++;
        child->m_parentId = item->m_id;
        child->m_marker = m_marker;
        item->m_childIds.push_back(child->m_id);
        next = child->m_next;
        m_items.push_back(std::move(child));
    }
}

CDLOutlineItem* CDLOutline::Find(int32_t id) const
{
    if (id < 0 || id >= GetItemCount())
        return nullptr;
    return m_items[static_cast<size_t>(id)].get();
}

void CDLOutline::Fill(const CDLOutlineItem& item, DPK_OUTLINEITEM* out) const
{
    out->id = static_cast<uint16_t>(item.m_id);
    out->title = item.m_hasTitle && item.m_id != 0 ? item.m_title.c_str() : nullptr;
    out->hasChildren = DLDictOf(item.m_first) ? 1 : 0;
    out->open = item.m_open ? 1 : 0;
}

int32_t CDLOutline::GetCount()
{
    CSLRenderLock render;
    const COLDict* outlines = DLDictOf(m_outlines);
    const CDPKObjectHandle count = outlines ? outlines->Get("Count") : CDPKObjectHandle();
    if (count.IsInteger()) {
        const int64_t value = std::llabs(static_cast<int64_t>(count.GetInteger()));
        return static_cast<int32_t>(std::min<int64_t>(value, std::numeric_limits<int32_t>::max()));
    }
    return GetItemCount();
}

int32_t CDLOutline::GetItem(int32_t id, DPK_OUTLINEITEM* item)
{
    CSLRenderLock render;
    const CDLOutlineItem* found = id >= 1 ? Find(id) : nullptr;
    if (!found || !item)
        return 0;
    Fill(*found, item);
    return 1;
}

int32_t CDLOutline::HasAction(int32_t id)
{
    CSLRenderLock render;
    const CDLOutlineItem* found = Find(id);
    return found && found->m_action ? 1 : 0;
}

int32_t CDLOutline::GetAction(int32_t id, int32_t, int32_t* type, void* target)
{
    CSLRenderLock render;
    const CDLOutlineItem* found = Find(id);
    if (!found || !found->m_action)
        return 0;
    if (target)
        return found->m_action->GetTarget(target);
    if (type)
        *type = found->m_action->GetType();
    return 1;
}

int32_t CDLOutline::DestPageNumber(CDLOutlineItem* item)
{
    const DPK_DEST* dest = item && item->m_action ? item->m_action->GetDest() : nullptr;
    if (!dest || !m_catalog)
        return 0;
    int64_t page = 0;
    if (dest->pageIsObject)
        page = static_cast<int64_t>(m_catalog->FindPageIndex(dest->page, dest->generation)) + 1;
    else
        page = static_cast<int64_t>(dest->page) + 1;
    // A page the document does not have is no page.
    return page >= 1 && page <= m_catalog->GetPageCount() ? static_cast<int32_t>(page) : 0;
}

int32_t CDLOutline::GetDestPageNumber(int32_t id)
{
    CSLRenderLock render;
    return DestPageNumber(Find(id));
}

int32_t CDLOutline::FindItemForPage(int32_t pageNumber)
{
    CSLRenderLock render;
    if (pageNumber < 1 || GetItemCount() <= 1 || !m_catalog || pageNumber > m_catalog->GetPageCount())
        return -1;
    int32_t best = -1;
    int32_t bestDistance = kDLOutlineMaxDistance;
    int32_t previous = -1;
    for (int32_t position = 1; position < GetItemCount(); ++position) {
        CDLOutlineItem* item = m_items[static_cast<size_t>(position)].get();
        if (!item->m_action || !item->m_action->GetDest())
            continue;
        // A destination on a page the document does not have leads nowhere:
        // it is no page before every other.
        const int32_t page = DestPageNumber(item);
        if (page == 0)
            continue;
        if (page == pageNumber)
            return item->m_id;
        if (page < pageNumber && pageNumber - page <= bestDistance) {
            best = item->m_id;
            bestDistance = pageNumber - page;
        }
        // An open group that starts after the page while the item before it
        // started on or before it: the item before it.
        if (item->m_childrenListed && page > pageNumber && previous != -1 && previous <= pageNumber &&
            item->m_marker == m_marker)
            return item->m_id - 1;
        previous = page;
    }
    return best;
}

int32_t CDLOutline::GetRelative(int32_t id, DPK_OUTLINEITEM* item, int32_t relation)
{
    CSLRenderLock render;
    if (m_items.empty() || !item)
        return 0;
    if (relation == kDPKOutlineRoot) {
        *item = DPK_OUTLINEITEM{0, nullptr, 1, 1};
        return 1;
    }
    CDLOutlineItem* found = Find(id);
    if (!found)
        return 0;
    if (relation == kDPKOutlineFirstChild) {
        if (!found->m_childrenListed && DLDictOf(found->m_first))
            ListChildren(found);
        if (found->m_childIds.empty())
            return 0;
        Fill(*Find(found->m_childIds.front()), item);
        return 1;
    }
    if (relation == kDPKOutlineNextSibling) {
        // The root has no siblings; the children of one item are numbered
        // one after another.
        const CDLOutlineItem* next = id >= 1 ? Find(id + 1) : nullptr;
        if (!next || next->m_parentId != found->m_parentId)
            return 0;
        Fill(*next, item);
        return 1;
    }
    return 0;
}
