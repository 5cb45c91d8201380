// Optional content: the document's groups with their state for viewing,
// read once at open from the catalogue's OCProperties, and the test of a
// group or membership dictionary (the properties of a marked-content
// section BDC /OC /name, an XObject's or an annotation's OC) that the
// content interpreter and the page ask, so that content of hidden groups
// is left out wherever it stands: in a page, in a form, in a section
// nested in another.
//
// Every group starts on. The default configuration D is read in this
// order: BaseState (/OFF turns every group off), ON, OFF, then the first
// usage application of the View event whose categories name View. Order
// gives the groups their parents, 20 levels deep at most. Visibility
// expressions (VE) nest 20 levels at most; deeper levels, and groups the
// document does not list, count as hidden. An array may name itself, or
// name another array more than once, so that the levels widen without end:
// Order's walk reads at most kDLOCMaxOrderArrays sub-arrays, and one
// expression at most kDLOCMaxExpressionArrays arrays; those past the bound
// are left out (in an expression, they count as hidden).
#pragma once

#include "pdf/parser/DPKArrayHandle.h"
#include "pdf/parser/DPKObjectHandle.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class COLArray;
class COLDict;

inline constexpr int32_t kDLOCMaxOrderArrays = 65536;
inline constexpr int32_t kDLOCMaxExpressionArrays = 1024;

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
    // budget: the sub-arrays that may still be read.
    void SetParents(const COLArray* order, CDLOCGroup* parent, int32_t depth, int32_t* budget);
    int32_t Evaluate(const COLArray* expression, int32_t depth, int32_t* budget) const;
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

// What a group or membership dictionary ties content to: a group (kind 1)
// or a membership (kind 0).
struct CDLOCEntry {
    int32_t kind = 1;
    CDLOCGroup* group = nullptr;
    std::unique_ptr<CDLOCMembership> membership;
    // 1 when the content under the name is shown.
    int32_t Visible(const CDLOCGroupList& groups) const;
};

// Reads a group or membership dictionary into entry: false when the value
// ties nothing, being no group dictionary, a
// group the document does not list, another type, or an OCMD without
// usable OCGs and without VE.
bool DLReadOCEntry(const CDPKObjectHandle& value, const CDLOCGroupList& groups, CDLOCEntry* entry);
// 1 when content tied to the group or membership dictionary value (a
// Properties value, or an XObject's or annotation's OC) is shown: 0 only
// for a listed group that is off or a membership that is hidden.
int32_t DLIsOptionalContentVisible(const CDPKObjectHandle& value, const CDLOCGroupList& groups);
