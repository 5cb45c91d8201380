#include "pdf/content/SLGraphicsGroup.h"

#include "pdf/content/SLGraphics.h"
#include "pdf/content/SLState.h"

CSLGraphicsGroup::CSLGraphicsGroup(int32_t kind, const char* name, void* annotation)
    : m_kind(kind), m_hasName(name && *name), m_name(m_hasName ? name : ""), m_annotation(annotation)
{
}

CSLGraphicsGroup::~CSLGraphicsGroup()
{
    Clear();
}

bool CSLGraphicsGroup::AddItem(const SLGraphicsItem& item)
{
    if (!item.object)
        return false;
    item.object->Retain();
    m_items.push_back(item);
    return true;
}

void CSLGraphicsGroup::AddItems(const std::vector<SLGraphicsItem>& items)
{
    m_items.reserve(m_items.size() + items.size());
    for (const SLGraphicsItem& item : items) {
        if (!AddItem(item))
            delete item.state;
    }
}

SLGraphicsItem CSLGraphicsGroup::GetItem(size_t index) const
{
    return index < m_items.size() ? m_items[index] : SLGraphicsItem{};
}

void CSLGraphicsGroup::Clear()
{
    std::vector<SLGraphicsItem> items;
    items.swap(m_items);
    for (SLGraphicsItem& item : items) {
        item.object->Release();
        delete item.state;
    }
}
