/*
 * Narrows the output's clip on construction and undoes it in Restore, which the destructor also
 * calls; m_savedClip links the two and stays null when there is nothing to undo.
 */
#include "drux/pages/XPLClipRectGuard.h"

#include "render/CPKOutputSystem.h"
#include "render/OutputSystemFactory.h"

CXPLClipRectGuard::CXPLClipRectGuard(ICPKOutputSystem* output, const __DK_MATRIX& matrix, double width,
                                     double height)
    : m_output(output)
{
    // Negated comparisons also turn away NaN sizes.
    if (!(height > 0) || !(width > 0) || output == nullptr)
        return;
    m_savedClip = output->SaveClip();
    IDKOutputPath* path = output->CreatePath(nullptr);
    if (path == nullptr)
        return;
    const __DK_BOX box{0, 0, width, height};
    AddRectToOutputPath(&matrix, &box, path);
    output->ClipPath(path, ICPKOutputSystem::kClipIntersect);
    output->ReleaseObject(path);
}

CXPLClipRectGuard::~CXPLClipRectGuard()
{
    Restore();
}

void CXPLClipRectGuard::Restore()
{
    if (m_savedClip != nullptr && m_output != nullptr)
        m_output->RestoreClip(m_savedClip);
    // Cleared so that the destructor does nothing after an explicit Restore.
    m_savedClip = nullptr;
}
