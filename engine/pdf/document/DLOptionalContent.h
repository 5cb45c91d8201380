// Optional content: the document's groups with their state for viewing,
// read once at open from the catalogue's OCProperties, and a page's ties of
// marked-content property names (BDC /OC /name) to a group or to a
// membership rule, so that content of hidden groups is left out when the
// page is drawn.
//
// Every group starts on. The default configuration D is read in this
// order: BaseState (/OFF turns every group off), ON, OFF, then the first
// usage application of the View event whose categories name View. Order
// gives the groups their parents, 20 levels deep at most. Visibility
// expressions (VE) nest 20 levels at most; deeper levels, and groups the
// document does not list, count as hidden.
#pragma once

#include "pdf/parser/DPKArrayHandle.h"
#include "pdf/parser/DPKObjectHandle.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class COLArray;
class COLDict;

struct CDLOCGroup {
    std::wstring name;
    // The group before this group's sub-array in Order, or null.
    CDLOCGroup* parent = nullptr;
    int32_t objectNumber = -1;
    int32_t generation = 0;
    uint8_t on = 1;
};

// The groups sorted by object number, owning them.
class CDLOCGroupList {
public:
    // Reads the catalogue's OCProperties; false (no groups: all content is
    // visible) without a usable OCProperties, OCGs or D.
    bool Read(const CDPKObjectHandle& catalog);
    void Clear() { m_groups.clear(); }
    bool Empty() const { return m_groups.empty(); }
    const std::vector<std::unique_ptr<CDLOCGroup>>& Groups() const { return m_groups; }
    // The group of the object, or null (the generation must match).
    CDLOCGroup* Find(int32_t objectNumber, int32_t generation) const;
    // The group of an indirect dictionary handle, or null.
    CDLOCGroup* FindFor(const CDPKObjectHandle& handle) const;
    // 1 visible, 0 hidden.
    int32_t EvaluateVisibility(const COLArray* expression, int32_t depth) const;

private:
    void SetParents(const COLArray* order, CDLOCGroup* parent, int32_t depth);
    std::vector<std::unique_ptr<CDLOCGroup>> m_groups;
};

// Membership policies (P).
enum : int32_t { kDLOCAllOn = 0, kDLOCAnyOn = 1, kDLOCAnyOff = 2, kDLOCAllOff = 3 };

struct CDLOCMembership {
    std::vector<CDLOCGroup*> groups;
    // VE, held while the membership lives.
    CDPKObjectHandle expression = CDPKObjectHandle::Null();
    int32_t policy = kDLOCAnyOn;
};

int32_t DLGetMembershipPolicy(const COLDict* membership);
// 1 visible, 0 hidden: by VE when there is one, else by the policy.
int32_t DLIsMembershipVisible(const CDLOCMembership& membership, const CDLOCGroupList& groups);

// One property name of a page tied to a group (kind 1) or a membership
// (kind 0).
struct CDLOCEntry {
    std::string property;
    int32_t kind = 1;
    CDLOCGroup* group = nullptr;
    std::unique_ptr<CDLOCMembership> membership;
    // 1 when the content under the name is shown.
    int32_t Visible(const CDLOCGroupList& groups) const;
};

// The entries of a page's resources (its own or inherited): nothing when
// the document has no groups or the resources have no Properties. An OCMD
// without usable OCGs and without VE gets no entry.
std::vector<CDLOCEntry> DLCollectOptionalContent(const CDPKObjectHandle& resources, const CDLOCGroupList& groups);
