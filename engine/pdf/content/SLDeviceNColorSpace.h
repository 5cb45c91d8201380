// CSLDeviceNColorSpace: DeviceN, up to 32 named colorants converted together
// through one tint transform into the alternate space.
#pragma once

#include "pdf/content/PDFFunction.h"
#include "pdf/content/SLColorSpace.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

class CSLDeviceNColorSpace : public CSLColorSpace {
public:
    CSLDeviceNColorSpace(const CSLDeviceNColorSpace& other);

    // From [/DeviceN names alternate tintTransform attributes?]; null when
    // the array has not 4 or 5 elements, names is not an array of at most 32
    // names, or the alternate or tint transform cannot be made.
    static CSLColorSpace* Create(COLArray* array, int32_t depth, CPDFFunctionBudget& budget);

    CSLColorSpace* Clone() const override { return new CSLDeviceNColorSpace(*this); }
    int32_t GetMode() const override { return kSLColorSpaceDeviceN; }
    void GetGray(const double* values, double* gray) const override;
    // Hands its own quick flag on to the alternate.
    void GetRGB(const double* values, double* rgb, bool quick) const override;
    void GetCMYK(const double* values, double* cmyk) const override;
    int32_t GetNComps() const override { return static_cast<int32_t>(m_colorants.size()); }
    bool MarksNothing() const override
    {
        return !m_colorants.empty() &&
               std::all_of(m_colorants.begin(), m_colorants.end(), [](const std::string& c) { return c == "None"; });
    }

    const std::vector<std::string>& GetColorants() const { return m_colorants; }
    const CSLColorSpace* GetAlternate() const { return m_alternate.get(); }
    const CPDFFunction* GetTintTransform() const { return m_tint.get(); }

private:
    CSLDeviceNColorSpace() = default;

    std::vector<std::string> m_colorants;
    std::unique_ptr<CSLColorSpace> m_alternate;
    std::unique_ptr<CPDFFunction> m_tint;
};
