#include "pdf/content/SLBlendMode.h"

#include "render/DPKOutputSystem.h"

void SLApplyBlendMode(int32_t mode, IDPKOutputSystem* out)
{
    if (!out)
        return;
    const bool separable = mode >= kSLBlendMultiply && mode <= kSLBlendExclusion;
    out->SetBlendMode(separable ? mode : kSLOutputBlendNormal);
}

void SLResetBlendMode(IDPKOutputSystem* out)
{
    if (out)
        out->SetBlendMode(kSLOutputBlendNormal);
}
