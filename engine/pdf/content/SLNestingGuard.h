// CSLNestingGuard, the bound on nested content of one top-level
// interpretation: the forms, tiling-pattern cells and soft-mask groups
// being interpreted, by object, and how deep they are nested. A form,
// pattern or mask that would re-enter one of them, or go deeper than
// kMaxDepth, is skipped, so a file whose resources use themselves cannot
// recurse without end. It also carries the interpretation's budget of
// operators and recorded bytes (SLContentBudget), which the same runs share.
#pragma once

#include "pdf/content/SLContentBudget.h"
#include "pdf/parser/DPKObjectHandle.h"

#include <cstdint>
#include <set>

class CSLNestingGuard {
public:
    static constexpr int32_t kMaxDepth = 32;

    // True, with the stream marked as being interpreted, when the stream is
    // not being interpreted already and the nesting stays within
    // kMaxDepth; false otherwise (the caller skips the content).
    bool Enter(const CDPKObjectHandle& stream);
    // Ends what a successful Enter began.
    void Leave(const CDPKObjectHandle& stream);
    int32_t GetDepth() const { return m_depth; }
    // True while the stream is being interpreted.
    bool IsActive(const CDPKObjectHandle& stream) const { return m_active.count(KeyOf(stream)) != 0; }
    SLContentBudget& GetBudget() { return m_budget; }
    // What tells streams apart: the object number of one read from the
    // file, else the object's address.
    static uintptr_t KeyOf(const CDPKObjectHandle& stream);

private:

    SLContentBudget m_budget;

    std::set<uintptr_t> m_active;
    int32_t m_depth = 0;
};

// Enters on construction and leaves on destruction when the entry was let
// in; Entered() tells which.
class CSLNestingScope {
public:
    CSLNestingScope(CSLNestingGuard* guard, const CDPKObjectHandle& stream);
    ~CSLNestingScope();
    CSLNestingScope(const CSLNestingScope&) = delete;
    CSLNestingScope& operator=(const CSLNestingScope&) = delete;
    bool Entered() const { return m_entered; }

private:
    CSLNestingGuard* m_guard;
    CDPKObjectHandle m_stream;
    bool m_entered = false;
};
