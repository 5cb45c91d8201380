// IDPKAppearanceStream, the writer of an annotation's normal appearance: each
// operation appends one line of content operators to the appearance, and
// the opacity, blend-mode and font operations enter the resources they name.
// Every operation does nothing on an appearance read from the file.
#pragma once

#include "foundation/DKTypes.h"

#include <cstdint>

class IDPKAppearanceStream {
public:
    virtual void SetLineWidth(double width) = 0;
    // A cap or join above 2 is written as 0.
    virtual void SetLineCap(uint32_t cap) = 0;
    virtual void SetLineJoin(uint32_t join) = 0;
    virtual void SetMiterLimit(double limit) = 0;
    // Nothing for more than 10 dashes.
    virtual void SetDash(const double* dashes, uint32_t count, double phase) = 0;
    virtual void SetFlatness(int32_t flatness) = 0;
    // A new graphics state with both alphas (clamped to 0..1, not a number
    // counting as 1), keeping the blend mode of the state before it.
    virtual void SetOpacity(double alpha) = 0;
    // A new graphics state with blend mode Multiply (mode 1) or Normal,
    // keeping the alphas of the state before it.
    virtual void SetBlendMode(int32_t mode) = 0;
    virtual void SaveState() = 0;
    // Always writes Q; the state saved last becomes the current one.
    virtual void RestoreState() = 0;
    virtual void Concat(const __DK_MATRIX* matrix) = 0;
    virtual void MoveTo(double x, double y) = 0;
    virtual void LineTo(double x, double y) = 0;
    // MoveTo the first point, LineTo the others; nothing without points.
    virtual void Polyline(const __DK_POS* points, uint32_t count) = 0;
    virtual void CurveTo(double x1, double y1, double x2, double y2, double x3, double y3) = 0;
    virtual void ClosePath() = 0;
    // The box is left, top, right, bottom.
    virtual void Rectangle(const __DK_BOX* box) = 0;
    virtual void Stroke() = 0;
    virtual void Fill(int32_t nonZero) = 0;
    virtual void FillStroke(int32_t nonZero) = 0;
    virtual void EndPath() = 0;
    virtual void Clip(int32_t nonZero) = 0;
    // 1 grey, 3 RGB or 4 CMYK components; any other count writes nothing.
    virtual void SetStrokeColor(const double* components, uint32_t count) = 0;
    virtual void SetFillColor(const double* components, uint32_t count) = 0;
    virtual void BeginText() = 0;
    virtual void EndText() = 0;
    // cjk != 0: the Chinese font Song, else Helv; the text of ShowText is
    // encoded for the font chosen last.
    virtual void SetFont(int32_t cjk, int32_t size) = 0;
    // Moves the text point to (x, y); nothing outside a text object.
    virtual void MoveText(double x, double y) = 0;
    virtual void ShowText(const wchar_t* text) = 0;
    virtual void MoveShowText(double x, double y, const wchar_t* text) = 0;
    // Empties the content and removes the Font and ExtGState resources; the
    // names of new graphics states go on counting.
    virtual void Reset() = 0;
    virtual ~IDPKAppearanceStream() = default;
};
