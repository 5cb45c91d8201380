/*
 * Builds a gray space from its dictionary and converts its single component directly to gray, RGB
 * or CMYK; the calibration values are stored for the getters and enter no conversion.
 */
#include "pdf/content/SLCalGrayColorSpace.h"

#include "pdf/content/SLCalibration.h"
#include "pdf/content/SLObjectValues.h"
#include "pdf/parser/OLArray.h"
#include "pdf/parser/OLDict.h"

CSLColorSpace* CSLCalGrayColorSpace::Create(COLArray* array)
{
    const COLDict* dict = SLAsDict(array->GetAt(1));
    if (!dict)
        return nullptr;
    auto* space = new CSLCalGrayColorSpace;
    SLReadWhiteBlackPoints(dict, space->m_whitePoint, space->m_blackPoint);
    const CDPKObjectHandle gamma = dict->Get("Gamma");
    // A Gamma that is missing or not a number leaves the default of 1.0.
    if (SLIsNumber(gamma))
        space->m_gamma = gamma.GetNumber();
    return space;
}

void CSLCalGrayColorSpace::GetGray(const double* values, double* gray) const
{
    *gray = SLClamp01(values[0]);
}

void CSLCalGrayColorSpace::GetRGB(const double* values, double* rgb, bool) const
{
    SLGrayToRGB(values[0], rgb);
}

void CSLCalGrayColorSpace::GetCMYK(const double* values, double* cmyk) const
{
    // Gray becomes black ink alone: 0.25 gives 0, 0, 0, 0.75.
    cmyk[0] = cmyk[1] = cmyk[2] = 0.0;
    cmyk[3] = SLClamp01(1.0 - values[0]);
}
