// CSLCalRGBColorSpace: CalRGB, three components. The dictionary's white
// point, black point, gammas and matrix are kept; conversions are
// DeviceRGB's.
#pragma once

#include "pdf/content/SLColorSpace.h"

class CSLCalRGBColorSpace : public CSLColorSpace {
public:
    // From [/CalRGB dict]; null when element 1 is no dictionary.
    static CSLColorSpace* Create(COLArray* array);

    CSLColorSpace* Clone() const override { return new CSLCalRGBColorSpace(*this); }
    int32_t GetMode() const override { return kSLColorSpaceCalRGB; }
    void GetGray(const double* values, double* gray) const override { *gray = SLRGBToGray(values); }
    void GetRGB(const double* values, double* rgb, bool quick) const override;
    void GetCMYK(const double* values, double* cmyk) const override { SLRGBToCMYK(values, cmyk); }
    int32_t GetNComps() const override { return 3; }

    const double* GetWhitePoint() const { return m_whitePoint; }
    const double* GetBlackPoint() const { return m_blackPoint; }
    const double* GetGamma() const { return m_gamma; }
    const double* GetMatrix() const { return m_matrix; }

private:
    double m_whitePoint[3] = {1, 1, 1};
    double m_blackPoint[3] = {0, 0, 0};
    double m_gamma[3] = {1, 1, 1};
    double m_matrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
};
