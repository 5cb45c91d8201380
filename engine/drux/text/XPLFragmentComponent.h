// The base of a fragment's components (pieces, markers, ruby groups, quote
// annotations), as far as the page's piece manager needs it: the page
// blocks a component names by ID and the unit IDs of its flow piece's
// entries, with the editor through which the piece manager rewrites the
// block IDs when it regroups a page. The component kinds and their reading
// come with the logical structure.
#pragma once

#include "drux/core/XPLObject.h"

#include <cstdint>
#include <vector>

class CXPLFragmentComponent : public CXPLObject {
public:
    CXPLFragmentComponent() = default;
    ~CXPLFragmentComponent() override;

    int32_t GetObjectKind() const override { return 47; }
    // Made on first request when editing is granted.
    CXPLEditorObject* GetEditor() override;

    // The page blocks the component covers; null when it names none.
    const std::vector<int64_t>* GetPageBlockIDs() const { return PageBlockIDs; }
    // Whether the component has a flow piece, its entries and each entry's
    // unit IDs (null past the end).
    bool HasFlowPiece() const { return FlowEntries != nullptr; }
    uint32_t GetFlowEntryCount() const;
    const std::vector<int64_t>* GetFlowEntryUnitIDs(uint32_t index) const;

    std::vector<int64_t>* PageBlockIDs = nullptr;             // owned; null when absent
    std::vector<std::vector<int64_t>>* FlowEntries = nullptr;  // owned; null without a flow piece
};

class CXPLFragmentComponentEditor : public CXPLTrackingEditorObject {
public:
    explicit CXPLFragmentComponentEditor(CXPLFragmentComponent* component) : CXPLTrackingEditorObject(component) {}

    CXPLFragmentComponent* GetComponent() const { return static_cast<CXPLFragmentComponent*>(Object); }

    // Forgets every page-block ID (the list stays, empty) and reports the
    // change.
    void ClearPageBlockRefs();
    // Appends one page-block ID (making the list when there is none) and
    // reports the change.
    void AppendPageBlockID(int64_t id);
};
