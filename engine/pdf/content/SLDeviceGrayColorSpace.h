// CSLDeviceGrayColorSpace: DeviceGray, one component.
#pragma once

#include "pdf/content/SLColorSpace.h"

// Reads one value, values[0], in each conversion and declares no data members, so Clone is a plain
// copy that the caller owns.
class CSLDeviceGrayColorSpace : public CSLColorSpace {
public:
    CSLColorSpace* Clone() const override { return new CSLDeviceGrayColorSpace(*this); }
    int32_t GetMode() const override { return kSLColorSpaceDeviceGray; }
    void GetGray(const double* values, double* gray) const override;
    // The quick flag changes nothing here.
    void GetRGB(const double* values, double* rgb, bool quick) const override;
    void GetCMYK(const double* values, double* cmyk) const override;
    int32_t GetNComps() const override { return 1; }
};
