// CSLLabColorSpace: Lab, three components (L, a, b), converted to RGB from
// the white point through XYZ, with the result square-rooted.
#pragma once

#include "pdf/content/SLColorSpace.h"

class CSLLabColorSpace : public CSLColorSpace {
public:
    // From [/Lab dict]; null when element 1 is no dictionary.
    static CSLColorSpace* Create(COLArray* array);

    CSLColorSpace* Clone() const override { return new CSLLabColorSpace(*this); }
    int32_t GetMode() const override { return kSLColorSpaceLab; }
    void GetGray(const double* values, double* gray) const override;
    void GetRGB(const double* values, double* rgb, bool quick) const override;
    void GetCMYK(const double* values, double* cmyk) const override;
    int32_t GetNComps() const override { return 3; }
    // Lows (0, a min, b min), spans (100, a max − a min, b max − b min).
    void GetDefaultRanges(double* lows, double* spans, int32_t maxSample) const override;

private:
    double m_whitePoint[3] = {1, 1, 1};
    double m_blackPoint[3] = {0, 0, 0};
    double m_range[4] = {-100, 100, -100, 100};  // a min, a max, b min, b max
    double m_kr = 1.0;
    double m_kg = 1.0;
    double m_kb = 1.0;
};
