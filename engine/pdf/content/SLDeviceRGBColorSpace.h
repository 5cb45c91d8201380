// CSLDeviceRGBColorSpace: DeviceRGB, three components.
#pragma once

#include "pdf/content/SLColorSpace.h"

// Declares no data members, so Clone is a plain copy that the caller owns. The gray and CMYK
// conversions pass the three values on as they came, without clamping them first.
class CSLDeviceRGBColorSpace : public CSLColorSpace {
public:
    CSLColorSpace* Clone() const override { return new CSLDeviceRGBColorSpace(*this); }
    int32_t GetMode() const override { return kSLColorSpaceDeviceRGB; }
    // The weighted sum of the unclamped components, clamped.
    void GetGray(const double* values, double* gray) const override { *gray = SLRGBToGray(values); }
    // The implementation ignores quick.
    void GetRGB(const double* values, double* rgb, bool quick) const override;
    void GetCMYK(const double* values, double* cmyk) const override { SLRGBToCMYK(values, cmyk); }
    int32_t GetNComps() const override { return 3; }
};
