// CSLPatternColorSpace: Pattern, no components of its own. With an
// underlying space (uncoloured patterns) every conversion goes to it;
// without one the colour is black.
#pragma once

#include "pdf/content/SLColorSpace.h"

#include <memory>

class CSLPatternColorSpace : public CSLColorSpace {
public:
    // Takes ownership of the underlying space, which may be null.
    explicit CSLPatternColorSpace(CSLColorSpace* under) : m_under(under) {}
    CSLPatternColorSpace(const CSLPatternColorSpace& other);

    // From [/Pattern] or [/Pattern space]; null for other lengths or when
    // the underlying space cannot be made.
    static CSLColorSpace* Create(COLArray* array, int32_t depth, CPDFFunctionBudget& budget);

    CSLColorSpace* Clone() const override { return new CSLPatternColorSpace(*this); }
    int32_t GetMode() const override { return kSLColorSpacePattern; }
    void GetGray(const double* values, double* gray) const override;
    void GetRGB(const double* values, double* rgb, bool quick) const override;
    void GetCMYK(const double* values, double* cmyk) const override;
    int32_t GetNComps() const override { return 0; }

    const CSLColorSpace* GetUnderlying() const { return m_under.get(); }

private:
    std::unique_ptr<CSLColorSpace> m_under;
};
