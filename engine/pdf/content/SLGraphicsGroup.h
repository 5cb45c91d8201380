// CSLGraphicsGroup, one named run of a page's graphics objects: a run of the
// page content (outside optional content "PageContent", else the section's
// name) or an annotation's appearance. The group holds a reference to every
// object and owns every item's state.
#pragma once

#include "pdf/content/SLGraphicsItem.h"

#include <cstdint>
#include <string>
#include <vector>

class ISLGraphics;
struct DPKImageRecord;

class CSLGraphicsGroup {
public:
    enum : int32_t { kContent = 1, kAnnotation = 2 };

    CSLGraphicsGroup(int32_t kind, const char* name, void* annotation);
    ~CSLGraphicsGroup();
    CSLGraphicsGroup(const CSLGraphicsGroup&) = delete;
    CSLGraphicsGroup& operator=(const CSLGraphicsGroup&) = delete;

    // False for an item without an object; else retains the object and
    // appends the item (the group takes the state).
    bool AddItem(const SLGraphicsItem& item);
    // Appends every item with an object, retaining each; the group takes the
    // states of those items and deletes the states of the others.
    void AddItems(const std::vector<SLGraphicsItem>& items);
    size_t GetCount() const { return m_items.size(); }
    // An empty item past the end.
    SLGraphicsItem GetItem(size_t index) const;
    const std::vector<SLGraphicsItem>& GetItems() const { return m_items; }
    // Releases the objects and deletes the states.
    void Clear();

    // The first object of the type that answers HitTest for the page-space
    // point under its state's CTM, items in order; a form's content (the
    // group it interpreted for the item's state) is searched in the form's
    // place. Items without a state are passed over.
    ISLGraphics* FindObjectAt(int32_t type, const double point[2]) const;
    // Adds 1 to count for every image item with a state, in order, the
    // content of each form counted in its place; with records, appends the
    // record of each.
    void CollectImages(std::vector<DPKImageRecord>* records, size_t* count) const;
    // The record of an image item with a state: its placed box, bitmap,
    // decomposed CTM, visible box and soft mask. Raw samples still pending
    // are converted at full size first.
    static void FillImageRecord(const SLGraphicsItem& item, DPKImageRecord* record);

    int32_t GetKind() const { return m_kind; }
    bool HasName() const { return m_hasName; }
    const std::string& GetName() const { return m_name; }
    void* GetAnnotation() const { return m_annotation; }
    bool m_visible = true;

private:
    // depth counts the forms entered, bounded by the content nesting bound.
    ISLGraphics* FindObjectAt(int32_t type, const double point[2], int32_t depth) const;
    void CollectImages(std::vector<DPKImageRecord>* records, size_t* count, int32_t depth) const;

    int32_t m_kind;
    bool m_hasName;
    std::string m_name;
    void* m_annotation;
    std::vector<SLGraphicsItem> m_items;
};
