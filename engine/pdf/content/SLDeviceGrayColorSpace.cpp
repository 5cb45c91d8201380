/*
 * Clamps the one component to 0..1 for gray and CMYK; RGB is left to SLGrayToRGB.
 */
#include "pdf/content/SLDeviceGrayColorSpace.h"

#include "pdf/content/SLObjectValues.h"

void CSLDeviceGrayColorSpace::GetGray(const double* values, double* gray) const
{
    *gray = SLClamp01(values[0]);
}

void CSLDeviceGrayColorSpace::GetRGB(const double* values, double* rgb, bool) const
{
    SLGrayToRGB(values[0], rgb);
}

void CSLDeviceGrayColorSpace::GetCMYK(const double* values, double* cmyk) const
{
    cmyk[0] = cmyk[1] = cmyk[2] = 0.0;
    // Black ink alone carries the grey: 0.25 gives K 0.75.
    cmyk[3] = SLClamp01(1.0 - values[0]);
}
