/*
 * Copies calibration arrays from a colour-space dictionary over the defaults its callers pass in,
 * so an absent or wrongly sized entry leaves its default standing.
 */
#include "pdf/content/SLCalibration.h"

#include "pdf/content/SLObjectValues.h"
#include "pdf/parser/OLArray.h"
#include "pdf/parser/OLDict.h"

void SLReadFixedNumbers(const COLDict* dict, const char* key, int32_t count, double* out)
{
    const COLArray* array = SLAsArray(dict->Get(key));
    if (array && array->GetCount() == count)
        SLReadNumbers(array, count, out);
}

void SLReadWhiteBlackPoints(const COLDict* dict, double* whitePoint, double* blackPoint)
{
    SLReadFixedNumbers(dict, "WhitePoint", 3, whitePoint);
    SLReadFixedNumbers(dict, "BlackPoint", 3, blackPoint);
}
