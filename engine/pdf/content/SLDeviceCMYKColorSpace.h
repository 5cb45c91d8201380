// CSLDeviceCMYKColorSpace: DeviceCMYK, four components. RGB comes from the
// kit's CMYK-to-RGB table, under its lock, when the table is loaded and the
// caller did not ask for a quick conversion; otherwise from the 16-corner
// formula. A colour within 0.0001 of paper white is white without either.
#pragma once

#include "pdf/content/SLColorSpace.h"

class CSLDeviceCMYKColorSpace : public CSLColorSpace {
public:
    CSLColorSpace* Clone() const override { return new CSLDeviceCMYKColorSpace(*this); }
    int32_t GetMode() const override { return kSLColorSpaceDeviceCMYK; }
    void GetGray(const double* values, double* gray) const override;
    void GetRGB(const double* values, double* rgb, bool quick) const override;
    void GetCMYK(const double* values, double* cmyk) const override;
    int32_t GetNComps() const override { return 4; }
};
