// CSkiaOutputPath: the output systems' path object over CRenderPath, with
// the figure flag that makes segments given with their own start point
// begin a new figure or join the open one.
#pragma once

#include "render/DKOutput.h"
#include "render/RenderPath.h"

class CSkiaOutputPath : public IDKOutputPath {
public:
    CSkiaOutputPath() = default;
    // A copy of the other path and its figure flag (an empty path, flag true,
    // for null).
    explicit CSkiaOutputPath(const CSkiaOutputPath* other);
    ~CSkiaOutputPath() override = default;

    __DK_POS GetLastPoint() override;
    void MoveTo(double x, double y) override;
    void LineTo(double x, double y) override;
    void QuadTo(const __DK_POS& control, const __DK_POS& end) override;
    void CubicTo(const __DK_POS& control1, const __DK_POS& control2, const __DK_POS& end) override;
    void AddArc(const __DK_BOX* oval, const __DK_MATRIX* matrix, double startAngle, double sweepAngle) override;
    void Reset() override;
    void BeginFigure() override;
    void CloseFigure() override;
    void AddLine(double x0, double y0, double x1, double y1) override;
    void AddBezier(double x0, double y0, double x1, double y1, double x2, double y2, double x3,
                   double y3) override;
    void AddEllipse(double x, double y, double width, double height) override;
    void AddRect(double x, double y, double width, double height) override;
    void AddRoundRect(const __DK_BOX* box, const __DK_MATRIX* matrix, double radiusX, double radiusY) override;
    void Rotate(float degrees) override;
    void AppendPath(IDKOutputPath* other) override;
    void SetFillMode(int mode) override;
    int GetBounds(__DK_BOX* box, double penWidth) override;
    IDKOutputPath* Clone() override;
    void Reverse() override;
    void Widen(IDKOutputPen* pen) override;
    int Flatten(std::vector<__DK_POS>* points, std::vector<uint32_t>* figureStarts, double flatness) override;
    void Transform(const __DK_MATRIX* matrix) override;
    int SnapRectangle() override;
    int Contains(double x, double y) override;
    int OutlineContains(IDKOutputPen* pen, double x, double y) override;

    // The geometry the output systems draw.
    CRenderPath& GetPath() { return m_path; }
    const CRenderPath& GetPath() const { return m_path; }
    // True when no figure is open.
    bool GetFigureFlag() const { return m_figureDone; }

private:
    // Begins a figure at (x, y), or joins the open one to it by a line.
    void StartSegmentAt(double x, double y);
    // Adds a shape built in a scratch path, through the matrix unless it is
    // null or counts as the identity.
    void AddThrough(const CRenderPath& shape, const __DK_MATRIX* matrix);

    CRenderPath m_path;
    bool m_figureDone = true;
};
