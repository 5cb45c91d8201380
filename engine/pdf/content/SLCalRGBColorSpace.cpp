/*
 * Reads the calibration entries of a three-component space, while GetRGB passes the components
 * through without using them.
 */
#include "pdf/content/SLCalRGBColorSpace.h"

#include "pdf/content/SLCalibration.h"
#include "pdf/content/SLObjectValues.h"
#include "pdf/parser/OLArray.h"
#include "pdf/parser/OLDict.h"

CSLColorSpace* CSLCalRGBColorSpace::Create(COLArray* array)
{
    const COLDict* dict = SLAsDict(array->GetAt(1));
    // Testing before the allocation leaves nothing to free on this return.
    if (!dict)
        return nullptr;
    auto* space = new CSLCalRGBColorSpace;
    SLReadWhiteBlackPoints(dict, space->m_whitePoint, space->m_blackPoint);
    SLReadFixedNumbers(dict, "Gamma", 3, space->m_gamma);
    SLReadFixedNumbers(dict, "Matrix", 9, space->m_matrix);
    return space;
}

void CSLCalRGBColorSpace::GetRGB(const double* values, double* rgb, bool) const
{
    // Each component is limited on its own, so 1.2 becomes 1 and the other two keep their values.
    for (int j = 0; j < 3; ++j)
        rgb[j] = SLClamp01(values[j]);
}
