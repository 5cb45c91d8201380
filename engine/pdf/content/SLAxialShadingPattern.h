// CSLAxialShadingPattern, an axial shading (ShadingType 2): colour bands
// across the axis from (x0, y0) to (x1, y1), at most 256 of them, steps
// whose colours stay close merged into one band.
#pragma once

#include "pdf/content/SLShadingPattern.h"

class CSLAxialShadingPattern : public CSLShadingPattern {
public:
    // Null without Coords of four numbers or when a function cannot be made.
    static CSLAxialShadingPattern* Create(const COLDict* dict);

    // The parameter range the bands cover for a shading-space box (four
    // corners' projections, cut at 0 and 1 unless extended); false for an
    // axis of no length.
    bool ParameterRange(const double box[4], double* umin, double* umax) const;

protected:
    void DrawWith(const SLDrawContext& context, const SLMatrix& m) override;

private:
    double m_coords[4] = {0, 0, 0, 0};
};
