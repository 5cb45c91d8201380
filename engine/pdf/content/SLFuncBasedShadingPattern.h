// CSLFuncBasedShadingPattern, a function-based shading (ShadingType 1): the
// functions of two inputs sampled at 256 levels per axis of the Domain into
// an image of the domain's device box, drawn unrotated. Only the part of
// that box inside the device clip is made, so a huge domain costs no more
// than the visible area; a box turned over (device y growing downwards) is
// drawn flipped.
#pragma once

#include "pdf/content/SLShadingPattern.h"

class CSLFuncBasedShadingPattern : public CSLShadingPattern {
public:
    // Pixels of the largest image one drawing makes.
    static constexpr int64_t kMaxPixels = int64_t{1} << 24;

    static CSLFuncBasedShadingPattern* Create(const COLDict* dict);

protected:
    void DrawWith(const SLDrawContext& context, const SLMatrix& m) override;

private:
    double m_domain[4] = {0, 0, 1, 1};  // x0, y0, x1, y1
    SLMatrix m_matrix = {1, 0, 0, 1, 0, 0};
};
