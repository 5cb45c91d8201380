// The logical structure of a document: its stories with their sections and
// paragraphs, read from the structure part or built from the pages.
#pragma once

#include "drux/core/XPLObject.h"
#include "drux/pages/XPLLRUCache.h"
#include "foundation/UnicodeString.h"

#include <cstdint>
#include <map>
#include <vector>

class CXPLFragmentComponent;
class CXPLStructureView;

class CXPLStructureRoot : public CXPLObject {
public:
    CXPLStructureRoot() = default;
    ~CXPLStructureRoot() override;

    int32_t GetObjectKind() const override { return 52; }

    // Rebuilds the structure that was built from the pages (a stored
    // structure stays as read). 0 or a code.
    int RebuildStructure();
    // The view over the structure, or null while none was made.
    CXPLStructureView* GetStructureView() const { return View; }

    // Appends the fragment components that lie on the page of the ID, in
    // the structure's order. 0.
    int CollectPageComponents(int64_t pageID, std::vector<CXPLFragmentComponent*>& components) const;
    // Records a component as lying on the page of the ID (the structure's
    // reading does, as it reads the fragments). Not owned.
    void AddPageComponent(int64_t pageID, CXPLFragmentComponent* component);
    void RemovePageComponent(CXPLFragmentComponent* component);

    // The objects the structure has loaded, kept by recency of use.
    CXPLLRUCache Cache;

    CUnicodeString PartPath;
    CUnicodeString Styles;
    int32_t Mode = 0;  // 0 stored structure, 1 built structure

private:
    CXPLStructureView* View = nullptr;  // owned once views exist
    std::multimap<int64_t, CXPLFragmentComponent*> m_pageComponents;  // by page ID; not owned
};
