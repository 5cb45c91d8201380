// CSkiaOutputPen: the stroke paint of the output systems with its width
// scale and dash pattern. The stroke width is width x scale, never below
// 0.75; until the width is first set the paint draws hairlines.
#pragma once

#include <vector>

#include "render/DKOutput.h"
#include "render/RenderPaint.h"

class CSkiaOutputPen : public IDKOutputPen {
public:
    static constexpr double kMinStrokeWidth = 0.75;
    static constexpr int kDashStyleCustom = 3;

    CSkiaOutputPen();
    ~CSkiaOutputPen() override = default;

    void SetWidth(double width) override;
    void SetColor(uint32_t argb) override;
    void SetStartCap(int cap) override;
    void SetEndCap(int cap) override;
    void SetMiterLimit(double limit) override;
    void SetLineJoin(int join) override;
    void SetDashPattern(const double* intervals, int32_t count, double offset) override;
    void SetDashStyle(int style) override;
    void SetUserData(void* data) override { m_userData = data; }
    void SetTransform(const __DK_MATRIX* matrix) override;
    double GetWidth() override { return m_width; }

    // The paint strokes draw with; the output systems set its flags.
    CRenderPaint& GetPaint() { return m_paint; }
    const CRenderPaint& GetPaint() const { return m_paint; }
    double GetWidthScale() const { return m_scale; }
    // The transform's linear part over its width scale, when it stretches
    // or slants the pen (it is not a turn at one scale): strokes are then
    // drawn through it, so that their width follows the stretch.
    bool GetStretch(CRenderMatrix* shape) const;
    int GetDashStyle() const { return m_dashStyle; }
    void* GetUserData() const { return m_userData; }

private:
    void ApplyWidth();

    CRenderPaint m_paint;
    std::vector<double> m_dashPattern;  // the offset, then the intervals
    int m_dashStyle = 1;
    double m_width = 1.0;
    double m_scale = 1.0;
    CRenderMatrix m_linear;  // the linear part of the last transform
    void* m_userData = nullptr;
};
