#include "pdf/content/SLBlendMode.h"

void SLApplyBlendMode(int32_t mode, ISLBlendOutput* out)
{
    if (!out)
        return;
    const bool separable = mode >= kSLBlendMultiply && mode <= kSLBlendExclusion;
    out->SetBlendMode(separable ? mode : kSLOutputBlendNormal);
}

void SLResetBlendMode(ISLBlendOutput* out)
{
    if (out)
        out->SetBlendMode(kSLOutputBlendNormal);
}
