/*
 * Converts four ink values to gray, RGB or clamped CMYK; only RGB can go through the shared
 * converter, with a plain formula behind it.
 */
#include "pdf/content/SLDeviceCMYKColorSpace.h"

#include "pdf/content/CMYK2RGBConverter.h"
#include "pdf/content/SLObjectValues.h"

namespace {

bool NearZero(double x) { return x > -0.0001 && x < 0.0001; }

}  // namespace

void CSLDeviceCMYKColorSpace::GetGray(const double* values, double* gray) const
{
    *gray = SLClamp01(1.0 - values[3] - 0.299 * values[0] - 0.587 * values[1] - 0.114 * values[2]);
}

void CSLDeviceCMYKColorSpace::GetRGB(const double* values, double* rgb, bool quick) const
{
    // Inks all within 0.0001 of zero give exact white, bypassing both conversions.
    if (NearZero(values[0]) && NearZero(values[1]) && NearZero(values[2]) && NearZero(values[3])) {
        rgb[0] = rgb[1] = rgb[2] = 1.0;
        return;
    }
    // The formula runs when quick is set or the converter returns false.
    if (!quick && CCMYK2RGBConverter::ConvertShared(values, rgb))
        return;
    SLCMYKToRGBFormula(values, rgb);
}

void CSLDeviceCMYKColorSpace::GetCMYK(const double* values, double* cmyk) const
{
    for (int j = 0; j < 4; ++j)
        cmyk[j] = SLClamp01(values[j]);
}
