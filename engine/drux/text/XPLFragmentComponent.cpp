#include "drux/text/XPLFragmentComponent.h"

CXPLFragmentComponent::~CXPLFragmentComponent()
{
    delete PageBlockIDs;
    PageBlockIDs = nullptr;
    delete FlowEntries;
    FlowEntries = nullptr;
}

CXPLEditorObject* CXPLFragmentComponent::GetEditor()
{
    return EnsureEditor<CXPLFragmentComponentEditor>(this);
}

uint32_t CXPLFragmentComponent::GetFlowEntryCount() const
{
    return FlowEntries != nullptr ? static_cast<uint32_t>(FlowEntries->size()) : 0;
}

const std::vector<int64_t>* CXPLFragmentComponent::GetFlowEntryUnitIDs(uint32_t index) const
{
    if (FlowEntries == nullptr || index >= FlowEntries->size())
        return nullptr;
    return &(*FlowEntries)[index];
}

void CXPLFragmentComponentEditor::ClearPageBlockRefs()
{
    CXPLFragmentComponent* component = GetComponent();
    if (component->PageBlockIDs != nullptr)
        component->PageBlockIDs->clear();
    NotifyChanged();
}

void CXPLFragmentComponentEditor::AppendPageBlockID(int64_t id)
{
    CXPLFragmentComponent* component = GetComponent();
    if (component->PageBlockIDs == nullptr)
        component->PageBlockIDs = new std::vector<int64_t>();
    component->PageBlockIDs->push_back(id);
    NotifyChanged();
}
