/*
 * Clamps each component to 0..1; the quick flag is ignored.
 */
#include "pdf/content/SLDeviceRGBColorSpace.h"

#include "pdf/content/SLObjectValues.h"

void CSLDeviceRGBColorSpace::GetRGB(const double* values, double* rgb, bool) const
{
    for (int j = 0; j < 3; ++j)
        rgb[j] = SLClamp01(values[j]);
}
