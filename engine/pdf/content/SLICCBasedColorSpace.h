// CSLICCBasedColorSpace: ICCBased with N components (1 to 4). The profile
// is not read: conversions go to the Alternate space, or to the device space
// of N components when there is none.
#pragma once

#include "pdf/content/SLColorSpace.h"

#include <memory>

class CSLICCBasedColorSpace : public CSLColorSpace {
public:
    // The range table holds this many components.
    static constexpr int32_t kMaxComps = 4;

    CSLICCBasedColorSpace(const CSLICCBasedColorSpace& other);

    // From [/ICCBased stream]; null when element 1 is no stream, N is not
    // an integer from 1 to 4, or no alternate can be found.
    static CSLColorSpace* Create(COLArray* array, int32_t depth, CPDFFunctionBudget& budget);

    CSLColorSpace* Clone() const override { return new CSLICCBasedColorSpace(*this); }
    int32_t GetMode() const override { return kSLColorSpaceICCBased; }
    void GetGray(const double* values, double* gray) const override;
    void GetRGB(const double* values, double* rgb, bool quick) const override;
    void GetCMYK(const double* values, double* cmyk) const override;
    int32_t GetNComps() const override { return m_comps; }
    void GetDefaultRanges(double* lows, double* spans, int32_t maxSample) const override;

    const CSLColorSpace* GetAlternate() const { return m_alternate.get(); }
    // The profile stream's object number and generation (0 0 for a direct stream).
    int32_t GetProfileNumber() const { return m_profileNumber; }
    int32_t GetProfileGeneration() const { return m_profileGeneration; }

private:
    CSLICCBasedColorSpace() = default;
    // The components padded with zeros to the working buffer, since the
    // alternate may read more components than N.
    void Pad(const double* values, double* buffer) const;

    std::unique_ptr<CSLColorSpace> m_alternate;
    int32_t m_comps = 0;
    double m_min[kMaxComps] = {0, 0, 0, 0};
    double m_max[kMaxComps] = {1, 1, 1, 1};
    int32_t m_profileNumber = 0;
    int32_t m_profileGeneration = 0;
};
