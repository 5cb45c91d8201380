/*
 * Converts L, a, b to RGB by way of XYZ, and derives gray and CMYK from that RGB, so a change to
 * the conversion shows in all three. The white point scales XYZ and also fixes one factor per
 * channel, so it must be read before the factors are computed.
 */
#include "pdf/content/SLLabColorSpace.h"

#include "pdf/content/SLCalibration.h"
#include "pdf/content/SLObjectValues.h"
#include "pdf/parser/OLArray.h"
#include "pdf/parser/OLDict.h"

#include <cmath>

namespace {

// XYZ to linear RGB rows.
double Red(double x, double y, double z) { return 3.240449 * x - 1.537136 * y - 0.498531 * z; }
double Green(double x, double y, double z) { return -0.969265 * x + 1.876011 * y + 0.041556 * z; }
double Blue(double x, double y, double z) { return 0.055643 * x - 0.204026 * y + 1.057229 * z; }

// Undoes the Lab curve: a cube from 6/29 up, a straight line below. Both give about 0.008856 at
// the joint, so there is no step; below 4/29 the result is negative.
double F(double u)
{
    return u >= 0.20689655172413793 ? u * u * u : (u - 0.13793103448275862) * 0.12841854934601665;
}

}  // namespace

CSLColorSpace* CSLLabColorSpace::Create(COLArray* array)
{
    const COLDict* dict = SLAsDict(array->GetAt(1));
    if (!dict)
        return nullptr;
    auto* space = new CSLLabColorSpace;
    SLReadWhiteBlackPoints(dict, space->m_whitePoint, space->m_blackPoint);
    SLReadFixedNumbers(dict, "Range", 4, space->m_range);
    const double* w = space->m_whitePoint;
    // The factors that make the white point convert to (1, 1, 1).
    space->m_kr = 1.0 / Red(w[0], w[1], w[2]);
    space->m_kg = 1.0 / Green(w[0], w[1], w[2]);
    space->m_kb = 1.0 / Blue(w[0], w[1], w[2]);
    return space;
}

void CSLLabColorSpace::GetRGB(const double* values, double* rgb, bool) const
{
    // With L 50 and a and b 0, all three arguments are 66 / 116 = 0.569, F gives 0.184 and each
    // channel ends as sqrt(0.184) = 0.429.
    const double t = (values[0] + 16.0) / 116.0;
    const double tx = t + values[1] / 500.0;
    const double tz = t - values[2] / 200.0;
    const double x = F(tx) * m_whitePoint[0];
    const double y = F(t) * m_whitePoint[1];
    const double z = F(tz) * m_whitePoint[2];
    // Clamped before the root: a colour outside the RGB range can come out negative, and its root
    // would be NaN.
    rgb[0] = std::sqrt(SLClamp01(m_kr * Red(x, y, z)));
    rgb[1] = std::sqrt(SLClamp01(m_kg * Green(x, y, z)));
    rgb[2] = std::sqrt(SLClamp01(m_kb * Blue(x, y, z)));
}

void CSLLabColorSpace::GetGray(const double* values, double* gray) const
{
    double rgb[3];
    GetRGB(values, rgb, false);
    *gray = SLRGBToGray(rgb);
}

void CSLLabColorSpace::GetCMYK(const double* values, double* cmyk) const
{
    double rgb[3];
    GetRGB(values, rgb, false);
    SLRGBToCMYK(rgb, cmyk);
}

void CSLLabColorSpace::GetDefaultRanges(double* lows, double* spans, int32_t) const
{
    lows[0] = 0.0;
    spans[0] = 100.0;
    lows[1] = m_range[0];
    spans[1] = m_range[1] - m_range[0];
    lows[2] = m_range[2];
    spans[2] = m_range[3] - m_range[2];
}
