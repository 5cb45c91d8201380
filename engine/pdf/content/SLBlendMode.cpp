/*
 * Translates between two numberings that disagree on normal, which is 1 in the graphics state and
 * 0 for the output.
 */
#include "pdf/content/SLBlendMode.h"

#include "render/DPKOutputSystem.h"

void SLApplyBlendMode(int32_t mode, IDPKOutputSystem* out)
{
    if (!out)
        return;
    const bool blended = mode >= kSLBlendMultiply && mode <= kSLBlendLuminosity;
    out->SetBlendMode(blended ? mode : kSLOutputBlendNormal);
}

void SLResetBlendMode(IDPKOutputSystem* out)
{
    if (out)
        out->SetBlendMode(kSLOutputBlendNormal);
}
