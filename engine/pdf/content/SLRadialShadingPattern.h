// CSLRadialShadingPattern, a radial shading (ShadingType 3): rings between
// the circles of the interpolation from (x0, y0, r0) to (x1, y1, r1), at
// most 256 of them, with extensions bounded to the parameter range -20..20.
#pragma once

#include "pdf/content/SLShadingPattern.h"

class CSLRadialShadingPattern : public CSLShadingPattern {
public:
    static constexpr double kMaxExtension = 20;

    // Null without Coords of six numbers or when a function cannot be made.
    static CSLRadialShadingPattern* Create(const COLDict* dict);

    // The parameter range for a clip whose corners lie diag apart in
    // shading space.
    void ParameterRange(double diag, double* umin, double* umax) const;

protected:
    void DrawWith(const SLDrawContext& context, const SLMatrix& m) override;

private:
    double m_coords[6] = {0, 0, 0, 0, 0, 0};
};
