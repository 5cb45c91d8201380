// CSLSeparationColorSpace: Separation, one tint component converted through
// its tint transform into the alternate space. The colorants "All" and
// "None" are converted like any other.
#pragma once

#include "pdf/content/PDFFunction.h"
#include "pdf/content/SLColorSpace.h"

#include <memory>
#include <string>

class CSLSeparationColorSpace : public CSLColorSpace {
public:
    CSLSeparationColorSpace(const CSLSeparationColorSpace& other);

    // From [/Separation name alternate tintTransform]; null when the array
    // does not have 4 elements, element 1 is no name, or the alternate or
    // the tint transform cannot be made.
    static CSLColorSpace* Create(COLArray* array, int32_t depth, CPDFFunctionBudget& budget);

    CSLColorSpace* Clone() const override { return new CSLSeparationColorSpace(*this); }
    int32_t GetMode() const override { return kSLColorSpaceSeparation; }
    void GetGray(const double* values, double* gray) const override;
    void GetRGB(const double* values, double* rgb, bool quick) const override;
    void GetCMYK(const double* values, double* cmyk) const override;
    int32_t GetNComps() const override { return 1; }
    bool MarksNothing() const override { return m_colorant == "None"; }

    const std::string& GetColorant() const { return m_colorant; }
    const CSLColorSpace* GetAlternate() const { return m_alternate.get(); }
    const CPDFFunction* GetTintTransform() const { return m_tint.get(); }
    // The alternate's components for a tint, in a buffer of 8 values.
    void Tint(const double* values, double* buffer) const;

private:
    CSLSeparationColorSpace() = default;

    std::string m_colorant;
    std::unique_ptr<CSLColorSpace> m_alternate;
    std::unique_ptr<CPDFFunction> m_tint;
};
