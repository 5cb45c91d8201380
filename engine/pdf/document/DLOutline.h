// CDLOutline, the outline of a PDF document behind IDPKOutline: the items
// of the catalogue's Outlines dictionary, listed lazily. Only the root is
// read when the catalogue loads; the children of an item are read from its
// First/Next chain the first time somebody asks for them, numbered in the
// order they are listed (an item's number is its position). Each item's
// destination or action becomes a CDLAction as the item is read.
//
// The file decides the shape, so every walk is bounded: a chain stops at a
// dictionary already listed (which also ends cycles), and the listing stops
// at kDPKOutlineMaxItems items, so numbers fit 16 bits.
//
// The public operations take the kit's render lock; what they reach inside
// (items, actions, the name tree, the catalogue's pages) does not lock again.
#pragma once

#include "pdf/document/DLAction.h"
#include "pdf/document/DLNames.h"
#include "pdf/document/DPKOutline.h"
#include "pdf/parser/DPKObjectHandle.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

class CDLCatalog;
class CPDFParser;

class CDLOutlineItem {
public:
    // Reads one item: its title, its destination (Dest) or action (A), its
    // First and Next, and whether it is open. True when Count is an integer,
    // or First a dictionary (only the root's answer counts).
    bool Load(CPDFParser* parser, const CDPKObjectHandle& dict, CDLCatalog* catalog);

    CDPKObjectHandle m_dict;
    CPDFParser* m_parser = nullptr;
    CDPKObjectHandle m_first;
    CDPKObjectHandle m_next;
    int32_t m_id = 0;
    int32_t m_parentId = 0;
    int32_t m_marker = 0;
    std::vector<int32_t> m_childIds;
    std::wstring m_title;
    bool m_hasTitle = false;
    bool m_childrenListed = false;
    bool m_open = false;
    std::unique_ptr<CDLAction> m_action;
};

class CDLOutline : public IDPKOutline {
public:
    CDLOutline() = default;
    ~CDLOutline() override;
    CDLOutline(const CDLOutline&) = delete;
    CDLOutline& operator=(const CDLOutline&) = delete;

    // The outline for ids 0 and 3, else null.
    void* QueryInterface(int32_t interfaceNumber) override;
    int32_t GetCount() override;
    int32_t GetItem(int32_t id, DPK_OUTLINEITEM* item) override;
    int32_t HasAction(int32_t id) override;
    int32_t GetAction(int32_t id, int32_t unused, int32_t* type, void* target) override;
    int32_t GetDestPageNumber(int32_t id) override;
    int32_t FindItemForPage(int32_t pageNumber) override;
    int32_t GetRelative(int32_t id, DPK_OUTLINEITEM* item, int32_t relation) override;
    // Not locked: the owner releases the outline when nothing else uses it.
    int32_t Release() override;
    int32_t AddRef() { return ++m_refCount; }

    // Reads the root from the Outlines dictionary; 1 when it could be read
    // (a number Count, or a dictionary First).
    int32_t Load(CPDFParser* parser, const CDPKObjectHandle& outlines, CDLCatalog* catalog);
    // Lists the children of the item (once).
    void ListChildren(CDLOutlineItem* item);
    // Items listed so far, the root included.
    int32_t GetItemCount() const { return static_cast<int32_t>(m_items.size()); }

private:
    // The item of a number in use, else null.
    CDLOutlineItem* Find(int32_t id) const;
    void Fill(const CDLOutlineItem& item, DPK_OUTLINEITEM* out) const;
    int32_t DestPageNumber(CDLOutlineItem* item);

    int32_t m_refCount = 0;
    CDPKObjectHandle m_outlines;
    CPDFParser* m_parser = nullptr;
    CDLCatalog* m_catalog = nullptr;
    int32_t m_nextId = 1;
    int32_t m_marker = 0;
    std::vector<std::unique_ptr<CDLOutlineItem>> m_items;
    // The dictionaries listed so far (the root's included).
    std::set<DLObjectKey> m_listed;
};
