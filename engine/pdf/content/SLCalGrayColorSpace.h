// CSLCalGrayColorSpace: CalGray, one component. The dictionary's white
// point, black point and gamma are kept; conversions are DeviceGray's.
#pragma once

#include "pdf/content/SLColorSpace.h"

class CSLCalGrayColorSpace : public CSLColorSpace {
public:
    // From [/CalGray dict]; null when element 1 is no dictionary.
    static CSLColorSpace* Create(COLArray* array);

    CSLColorSpace* Clone() const override { return new CSLCalGrayColorSpace(*this); }
    int32_t GetMode() const override { return kSLColorSpaceCalGray; }
    void GetGray(const double* values, double* gray) const override;
    void GetRGB(const double* values, double* rgb, bool quick) const override;
    void GetCMYK(const double* values, double* cmyk) const override;
    int32_t GetNComps() const override { return 1; }

    const double* GetWhitePoint() const { return m_whitePoint; }
    const double* GetBlackPoint() const { return m_blackPoint; }
    double GetGamma() const { return m_gamma; }

private:
    double m_whitePoint[3] = {1, 1, 1};
    double m_blackPoint[3] = {0, 0, 0};
    double m_gamma = 1.0;
};
