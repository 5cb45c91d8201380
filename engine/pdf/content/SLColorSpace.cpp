/*
 * Builds colour spaces from PDF names and arrays and holds the conversions that the device-like
 * families share. Create starts at depth 0 with a new budget, and CreateNested picks the family by
 * name, handing depth and budget on to the families that can contain another space. The conversion
 * functions work on plain double arrays and clamp to 0..1.
 */
#include "pdf/content/SLColorSpace.h"

#include "pdf/content/PDFFunction.h"
#include "pdf/content/SLCalGrayColorSpace.h"
#include "pdf/content/SLCalRGBColorSpace.h"
#include "pdf/content/SLDeviceCMYKColorSpace.h"
#include "pdf/content/SLDeviceGrayColorSpace.h"
#include "pdf/content/SLDeviceNColorSpace.h"
#include "pdf/content/SLDeviceRGBColorSpace.h"
#include "pdf/content/SLICCBasedColorSpace.h"
#include "pdf/content/SLIndexedColorSpace.h"
#include "pdf/content/SLLabColorSpace.h"
#include "pdf/content/SLObjectValues.h"
#include "pdf/content/SLPatternColorSpace.h"
#include "pdf/content/SLSeparationColorSpace.h"
#include "pdf/parser/OLArray.h"

#include <cstring>

namespace {

// The device spaces by name ("G", "RGB" and "CMYK" are the short forms of
// inline images); null for any other name.
CSLColorSpace* CreateDevice(const char* name)
{
    if (!std::strcmp(name, "DeviceGray") || !std::strcmp(name, "G"))
        return new CSLDeviceGrayColorSpace;
    if (!std::strcmp(name, "DeviceRGB") || !std::strcmp(name, "RGB"))
        return new CSLDeviceRGBColorSpace;
    if (!std::strcmp(name, "DeviceCMYK") || !std::strcmp(name, "CMYK"))
        return new CSLDeviceCMYKColorSpace;
    return nullptr;
}

// The 16 corners of the unit CMYK cube (index C·8 + M·4 + Y·2 + K) and
// their red, green and blue.
const double kCorners[16][3] = {
    {1, 1, 1},                {0.1373, 0.1216, 0.1255}, {1, 0.9490, 0},
    {0.1098, 0.1020, 0},      {0.9255, 0, 0.5490},      {0.1412, 0, 0},
    {0.9294, 0.1098, 0.1412}, {0.1333, 0, 0},           {0, 0.6784, 0.9373},
    {0, 0.0588, 0.1412},      {0, 0.6510, 0.3137},      {0, 0.0745, 0},
    {0.1804, 0.1922, 0.5725}, {0, 0, 0.0078},           {0.2118, 0.2119, 0.2235},
    {0, 0, 0},
};

}  // namespace

CSLColorSpace* CSLColorSpace::Create(const CDPKObjectHandle& object)
{
    CPDFFunctionBudget budget;
    return CreateNested(object, 0, budget);
}

CSLColorSpace* CSLColorSpace::CreateNested(const CDPKObjectHandle& object, int32_t depth,
                                           CPDFFunctionBudget& budget)
{
    // The check comes before any look at the object: depth 8 still builds a space, depth 9 gives
    // null.
    if (depth > kSLColorSpaceMaxDepth)
        return nullptr;
    const int32_t kind = object.GetKind();
    if (kind == kOLKindNone || kind == kOLKindNull)
        return new CSLDeviceGrayColorSpace;
    if (object.IsName()) {
        const char* name = object.GetName();
        if (!name)
            return nullptr;
        // A bare Pattern name brings no underlying space, hence the null; the array form below can
        // name one.
        if (!std::strcmp(name, "Pattern"))
            return new CSLPatternColorSpace(nullptr);
        return CreateDevice(name);
    }
    COLArray* array = SLAsArray(object);
    if (!array)
        return nullptr;
    const CDPKObjectHandle first = array->GetAt(0);
    if (!first.IsName() || !first.GetName())
        return nullptr;
    const char* name = first.GetName();
    // A device name may also stand in an array, as in [/DeviceRGB]; further elements are then
    // ignored.
    if (CSLColorSpace* device = CreateDevice(name))
        return device;
    if (!std::strcmp(name, "CalGray"))
        return CSLCalGrayColorSpace::Create(array);
    if (!std::strcmp(name, "CalRGB"))
        return CSLCalRGBColorSpace::Create(array);
    if (!std::strcmp(name, "Lab"))
        return CSLLabColorSpace::Create(array);
    if (!std::strcmp(name, "ICCBased"))
        return CSLICCBasedColorSpace::Create(array, depth, budget);
    // "I" is the short form of inline images; as a bare name it is nothing.
    if (!std::strcmp(name, "Indexed") || !std::strcmp(name, "I"))
        return CSLIndexedColorSpace::Create(array, depth, budget);
    if (!std::strcmp(name, "Separation"))
        return CSLSeparationColorSpace::Create(array, depth, budget);
    if (!std::strcmp(name, "DeviceN"))
        return CSLDeviceNColorSpace::Create(array, depth, budget);
    if (!std::strcmp(name, "Pattern"))
        return CSLPatternColorSpace::Create(array, depth, budget);
    return nullptr;
}

int32_t CSLColorSpace::Release()
{
    // The count is kept in a local because the member is gone after the delete. Releasing a space
    // whose count is still 0 gives -1 and deletes nothing.
    const int32_t count = --m_refCount;
    if (count == 0)
        delete this;
    return count;
}

void CSLColorSpace::GetDefaultRanges(double* lows, double* spans, int32_t) const
{
    for (int32_t i = 0; i < GetNComps(); ++i) {
        lows[i] = 0.0;
        spans[i] = 1.0;
    }
}

void SLRGBToPixel(const double* rgb, uint8_t* pixel)
{
    // The clamp keeps the byte defined for any input; GetRGB results already lie in 0..1.
    pixel[0] = static_cast<uint8_t>(SLClamp01(rgb[2]) * 255.0);
    pixel[1] = static_cast<uint8_t>(SLClamp01(rgb[1]) * 255.0);
    pixel[2] = static_cast<uint8_t>(SLClamp01(rgb[0]) * 255.0);
    pixel[3] = 255;
}

void SLGrayToRGB(double gray, double* rgb)
{
    rgb[0] = rgb[1] = rgb[2] = SLClamp01(gray);
}

double SLRGBToGray(const double* rgb)
{
    // The weights add up to 1, so a neutral colour keeps its level: 0.5 in all three channels
    // gives 0.5.
    return SLClamp01(0.299 * rgb[0] + 0.587 * rgb[1] + 0.114 * rgb[2]);
}

void SLRGBToCMYK(const double* rgb, double* cmyk)
{
    const double c = SLClamp01(1.0 - rgb[0]);
    const double m = SLClamp01(1.0 - rgb[1]);
    const double y = SLClamp01(1.0 - rgb[2]);
    // The smallest of the three becomes black and is taken out of each: RGB 0.2, 0.5, 0.6 gives
    // 0.8, 0.5, 0.4, so K is 0.4 and CMY are 0.4, 0.1, 0.
    double k = c < m ? c : m;
    k = y < k ? y : k;
    cmyk[0] = c - k;
    cmyk[1] = m - k;
    cmyk[2] = y - k;
    cmyk[3] = k;
}

void SLCMYKToRGBFormula(const double* cmyk, double* rgb)
{
    double sum[3] = {0, 0, 0};
    // The corner weights add up to 1, so the result blends linearly along each ink. Pure cyan (1,
    // 0, 0, 0) puts the whole weight on corner 8 and gives 0, 0.6784, 0.9373.
    for (int corner = 0; corner < 16; ++corner) {
        double weight = 1.0;
        for (int axis = 0; axis < 4; ++axis) {
            const double x = cmyk[axis];
            // C is the highest of the four bits: axis 0 reads bit 3 and axis 3, K, reads bit 0.
            weight *= (corner >> (3 - axis)) & 1 ? x : 1.0 - x;
        }
        for (int j = 0; j < 3; ++j)
            sum[j] += weight * kCorners[corner][j];
    }
    for (int j = 0; j < 3; ++j)
        rgb[j] = SLClamp01(sum[j]);
}
