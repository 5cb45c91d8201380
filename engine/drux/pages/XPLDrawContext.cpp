/*
 * Keeps the output's clip in step with the graphic reference being drawn. ApplyClips compares the
 * new reference with the one whose clips are in force, and restores, saves and applies only when
 * the lists differ. The output system and the owning reference must outlive their use here, as
 * both are read again later.
 */
#include "drux/pages/XPLDrawContext.h"

#include "drux/pages/XPLClip.h"
#include "drux/pages/XPLGraphicRef.h"
#include "render/CPKOutputSystem.h"

namespace {

bool HasClips(const CXPLGraphicRef* reference)
{
    return reference != nullptr && reference->Clips != nullptr && !reference->Clips->empty();
}

}  // namespace

CXPLDrawContext::CXPLDrawContext(ICPKOutputSystem* output, const __DK_MATRIX& matrix)
    : m_output(output), m_matrix(matrix)
{
}

CXPLDrawContext::~CXPLDrawContext()
{
    ApplyClips(nullptr);
}

// A null first reference counts as one without a list. Clips match by identity or by IsEqual.
bool CXPLDrawContext::SameClips(const CXPLGraphicRef* first, const CXPLGraphicRef* second)
{
    if (second == nullptr)
        return false;
    const std::vector<CXPLClip*>* a = first != nullptr ? first->Clips : nullptr;
    const std::vector<CXPLClip*>* b = second->Clips;
    if (a == nullptr || b == nullptr)
        return a == b;
    if (a->size() != b->size())
        return false;
    for (size_t i = 0; i < a->size(); ++i) {
        const CXPLClip* x = (*a)[i];
        const CXPLClip* y = (*b)[i];
        if (x != y && (x == nullptr || !x->IsEqual(y)))
            return false;
    }
    return true;
}

void CXPLDrawContext::Restore()
{
    if (m_savedClip != nullptr)
        m_output->RestoreClip(m_savedClip);
    m_savedClip = nullptr;
    m_clipOwner = nullptr;
}

void CXPLDrawContext::ApplyClips(const CXPLGraphicRef* reference)
{
    if (m_output == nullptr)
        return;
    const bool hasClips = HasClips(reference);
    if (m_clipOwner != nullptr) {
        if (!hasClips) {
            Restore();
            return;
        }
        if (SameClips(m_clipOwner, reference))
            return;
        Restore();
    }
    if (!hasClips)
        return;
    // Saved before the first clip is applied, so Restore brings back the unclipped state.
    m_savedClip = m_output->SaveClip();
    for (CXPLClip* clip : *reference->Clips) {
        if (clip != nullptr)
            clip->Apply(m_output, m_matrix);
    }
    // An equal list returns earlier, so the first reference of a run remains the owner.
    m_clipOwner = reference;
}
