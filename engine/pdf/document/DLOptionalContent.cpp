#include "pdf/document/DLOptionalContent.h"

#include "pdf/annotations/DLAnnotationValues.h"
#include "pdf/document/DLNames.h"
#include "pdf/parser/OLArray.h"
#include "pdf/parser/OLDict.h"
#include "pdf/parser/OLObject.h"
#include "pdf/parser/OLString.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int32_t kOCMaxDepth = 20;

bool OCNameIs(const CDPKObjectHandle& value, const char* name)
{
    return value.IsName() && std::strcmp(value.GetName(), name) == 0;
}

const COLObject* OCIndirect(const CDPKObjectHandle& handle)
{
    const COLObject* object = DLDictOf(handle) ? handle.GetObject() : nullptr;
    return object && object->IsIndirect() ? object : nullptr;
}

}  // namespace

CDLOCGroup* CDLOCGroupList::Find(int32_t objectNumber, int32_t generation) const
{
    const auto at = std::lower_bound(m_groups.begin(), m_groups.end(), objectNumber,
                                     [](const std::unique_ptr<CDLOCGroup>& g, int32_t n) { return g->objectNumber < n; });
    if (at == m_groups.end() || (*at)->objectNumber != objectNumber || (*at)->generation != generation)
        return nullptr;
    return at->get();
}

CDLOCGroup* CDLOCGroupList::FindFor(const CDPKObjectHandle& handle) const
{
    const COLObject* object = OCIndirect(handle);
    return object ? Find(object->GetObjectNumber(), object->GetGeneration()) : nullptr;
}

bool CDLOCGroupList::Read(const CDPKObjectHandle& catalog)
{
    m_groups.clear();
    const COLDict* entries = DLDictOf(catalog);
    const COLDict* properties = entries ? DLDictOf(entries->Get("OCProperties")) : nullptr;
    const COLArray* list = properties ? DLArrayOf(properties->Get("OCGs")) : nullptr;
    if (!list)
        return false;
    for (int32_t i = 0; i < list->GetCount(); ++i) {
        const CDPKObjectHandle element = list->GetAt(i);
        const COLObject* object = OCIndirect(element);
        const CDPKObjectHandle name = object ? DLDictOf(element)->Get("Name") : CDPKObjectHandle();
        if (!object || name.GetKind() != kOLKindString + 1)
            continue;
        auto group = std::make_unique<CDLOCGroup>();
        DLText text;
        DLReadTextString(&text, name);
        group->name = text ? *text : std::wstring();
        group->objectNumber = object->GetObjectNumber();
        group->generation = object->GetGeneration();
        m_groups.push_back(std::move(group));
    }
    // Equal numbers keep their order in OCGs; Find answers the first.
    std::stable_sort(m_groups.begin(), m_groups.end(),
                     [](const auto& a, const auto& b) { return a->objectNumber < b->objectNumber; });
    const COLDict* config = DLDictOf(properties->Get("D"));
    if (!config) {
        m_groups.clear();
        return false;
    }
    // BaseState and ON before OFF, so that a hidden base and the groups
    // listed as off stay hidden.
    if (OCNameIs(config->Get("BaseState"), "OFF"))
        for (auto& group : m_groups)
            group->on = 0;
    auto setAll = [&](const char* key, uint8_t on) {
        if (const COLArray* array = DLArrayOf(config->Get(key)))
            for (int32_t i = 0; i < array->GetCount(); ++i)
                if (CDLOCGroup* group = FindFor(array->GetAt(i)))
                    group->on = on;
    };
    setAll("ON", 1);
    setAll("OFF", 0);
    if (const COLArray* applications = DLArrayOf(config->Get("AS"))) {
        for (int32_t i = 0; i < applications->GetCount(); ++i) {
            const COLDict* application = DLDictOf(applications->GetAt(i));
            if (!application || !OCNameIs(application->Get("Event"), "View"))
                continue;
            const COLArray* categories = DLArrayOf(application->Get("Category"));
            bool view = false;
            for (int32_t k = 0; categories && k < categories->GetCount(); ++k)
                view = view || OCNameIs(categories->GetAt(k), "View");
            const COLArray* groups = view ? DLArrayOf(application->Get("OCGs")) : nullptr;
            for (int32_t k = 0; groups && k < groups->GetCount(); ++k) {
                const CDPKObjectHandle element = groups->GetAt(k);
                const COLDict* usage = DLDictOf(element) ? DLDictOf(DLDictOf(element)->Get("Usage")) : nullptr;
                const COLDict* viewUsage = usage ? DLDictOf(usage->Get("View")) : nullptr;
                const CDPKObjectHandle state = viewUsage ? viewUsage->Get("ViewState") : CDPKObjectHandle();
                CDLOCGroup* group = state.IsName() ? FindFor(element) : nullptr;
                if (group)
                    group->on = OCNameIs(state, "OFF") ? 0 : 1;
            }
            break;
        }
    }
    if (const COLArray* order = DLArrayOf(config->Get("Order"))) {
        int32_t budget = kDLOCMaxOrderArrays;
        SetParents(order, nullptr, 0, &budget);
    }
    return true;
}

void CDLOCGroupList::SetParents(const COLArray* order, CDLOCGroup* parent, int32_t depth, int32_t* budget)
{
    if (depth > kOCMaxDepth || *budget <= 0)
        return;
    --*budget;
    for (int32_t i = 0; i < order->GetCount(); ++i) {
        const CDPKObjectHandle element = order->GetAt(i);
        if (const COLArray* nested = DLArrayOf(element)) {
            CDLOCGroup* before = i > 0 ? FindFor(order->GetAt(i - 1)) : nullptr;
            SetParents(nested, before, depth + 1, budget);
        } else if (parent) {
            if (CDLOCGroup* group = FindFor(element))
                group->parent = parent;
        }
    }
}

int32_t CDLOCGroupList::EvaluateVisibility(const COLArray* expression, int32_t depth) const
{
    int32_t budget = kDLOCMaxExpressionArrays;
    return Evaluate(expression, depth, &budget);
}

int32_t CDLOCGroupList::Evaluate(const COLArray* expression, int32_t depth, int32_t* budget) const
{
    if (!expression || depth > kOCMaxDepth || *budget <= 0 || expression->GetCount() < 2 ||
        !expression->GetAt(0).IsName())
        return 0;
    --*budget;
    const CDPKObjectHandle op = expression->GetAt(0);
    if (OCNameIs(op, "Not")) {
        const CDPKObjectHandle operand = expression->GetAt(1);
        if (const COLArray* nested = DLArrayOf(operand))
            return Evaluate(nested, depth + 1, budget) ? 0 : 1;
        if (DLDictOf(operand)) {
            const CDLOCGroup* group = FindFor(operand);
            return group ? (group->on ? 0 : 1) : 0;
        }
        return 0;
    }
    const bool all = OCNameIs(op, "And");
    if (!all && !OCNameIs(op, "Or"))
        return 0;
    for (int32_t i = 1; i < expression->GetCount(); ++i) {
        const CDPKObjectHandle operand = expression->GetAt(i);
        int32_t value = -1;
        if (const COLArray* nested = DLArrayOf(operand)) {
            value = Evaluate(nested, depth + 1, budget);
        } else if (DLDictOf(operand)) {
            const CDLOCGroup* group = FindFor(operand);
            if (!group)
                return 0;  // a group the document does not list
            value = group->on;
        }
        if (value < 0)
            continue;  // other operands are ignored
        if (all && value == 0)
            return 0;
        if (!all && value == 1)
            return 1;
    }
    return all ? 1 : 0;
}

int32_t DLGetMembershipPolicy(const COLDict* membership)
{
    const CDPKObjectHandle policy = membership ? membership->Get("P") : CDPKObjectHandle();
    static const char* const kPolicies[] = {"AllOn", "AnyOn", "AnyOff", "AllOff"};
    for (int32_t i = 0; i < 4; ++i)
        if (OCNameIs(policy, kPolicies[i]))
            return i;
    return kDLOCAnyOn;
}

int32_t DLIsMembershipVisible(const CDLOCMembership& membership, const CDLOCGroupList& groups)
{
    if (const COLArray* expression = DLArrayOf(membership.expression))
        return groups.EvaluateVisibility(expression, 0);
    const auto on = [](const CDLOCGroup* g) { return g->on != 0; };
    const std::vector<CDLOCGroup*>& listed = membership.groups;
    switch (membership.policy) {
    case kDLOCAllOn:
        return std::all_of(listed.begin(), listed.end(), on) ? 1 : 0;
    case kDLOCAnyOn:
        return std::any_of(listed.begin(), listed.end(), on) ? 1 : 0;
    case kDLOCAnyOff:
        return std::any_of(listed.begin(), listed.end(), [&](const CDLOCGroup* g) { return !on(g); }) ? 1 : 0;
    case kDLOCAllOff:
        return std::none_of(listed.begin(), listed.end(), on) ? 1 : 0;
    default:
        return 1;
    }
}

int32_t CDLOCEntry::Visible(const CDLOCGroupList& groups) const
{
    if (kind == 1)
        return group && group->on ? 1 : 0;
    return membership ? DLIsMembershipVisible(*membership, groups) : 1;
}

bool DLReadOCEntry(const CDPKObjectHandle& value, const CDLOCGroupList& groups, CDLOCEntry* entry)
{
    const COLDict* property = DLDictOf(value);
    const CDPKObjectHandle type = property ? property->Get("Type") : CDPKObjectHandle();
    if (OCNameIs(type, "OCG")) {
        entry->kind = 1;
        entry->group = groups.FindFor(value);
        return entry->group != nullptr;
    }
    if (!OCNameIs(type, "OCMD"))
        return false;
    auto membership = std::make_unique<CDLOCMembership>();
    const CDPKObjectHandle members = property->Get("OCGs");
    if (const COLArray* array = DLArrayOf(members)) {
        for (int32_t k = 0; k < array->GetCount(); ++k)
            if (CDLOCGroup* group = groups.FindFor(array->GetAt(k)))
                membership->groups.push_back(group);
    } else if (CDLOCGroup* group = groups.FindFor(members)) {
        membership->groups.push_back(group);
    }
    const CDPKObjectHandle expression = property->Get("VE");
    if (DLArrayOf(expression))
        membership->expression = expression;
    // Without groups or an expression the membership says nothing.
    if (membership->groups.empty() && !DLArrayOf(membership->expression))
        return false;
    membership->policy = DLGetMembershipPolicy(property);
    entry->kind = 0;
    entry->membership = std::move(membership);
    return true;
}

int32_t DLIsOptionalContentVisible(const CDPKObjectHandle& value, const CDLOCGroupList& groups)
{
    if (groups.Empty())
        return 1;
    CDLOCEntry entry;
    return DLReadOCEntry(value, groups, &entry) ? entry.Visible(groups) : 1;
}
