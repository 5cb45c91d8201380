// The drawing every control kind shares: the frame of a box, the caption's
// text units, and the box and mark of check boxes and radios.
#include "drux/interactive/XPLControl.h"

#include "drux/pages/XPLDrawContext.h"
#include "drux/pages/XPLGraphicRef.h"
#include "foundation/Geometry2D.h"
#include "render/CPKOutputSystem.h"
#include "render/DKOutput.h"
#include "render/OutputSystemFactory.h"

#include <algorithm>

namespace {

constexpr int kControlPenSolid = 1;
constexpr int kControlFillNonZero = 1;

// The pen in a known state: the width and colour, plain ends and joins, no
// dashes (the pen is shared with every other drawing of the output).
void ControlSetPen(IDKOutputPen* pen, double width, uint32_t argb)
{
    if (pen == nullptr)
        return;
    pen->SetWidth(width);
    pen->SetColor(argb);
    pen->SetStartCap(0);
    pen->SetEndCap(0);
    pen->SetLineJoin(0);
    pen->SetMiterLimit(10);
    pen->SetDashStyle(kControlPenSolid);
}

uint32_t ControlBackgroundColor(const __XPL_FORMBACKGROUND* background)
{
    return background->Color.Value != nullptr ? background->Color.Value->argb : kXPLControlLightGrey;
}

__DK_POS ControlMapped(const __DK_MATRIX& ctm, double x, double y)
{
    __DK_POS point{x, y};
    TransformDKPos(ctm, point);
    return point;
}

// A path of the output, released when the guard ends.
class ControlPath {
public:
    explicit ControlPath(ICPKOutputSystem* output) : m_output(output), m_path(output->CreatePath(nullptr)) {}
    ~ControlPath()
    {
        if (m_path != nullptr)
            m_output->ReleaseObject(m_path);
    }
    ControlPath(const ControlPath&) = delete;
    ControlPath& operator=(const ControlPath&) = delete;

    IDKOutputPath* operator->() const { return m_path; }
    IDKOutputPath* Get() const { return m_path; }

private:
    ICPKOutputSystem* m_output;
    IDKOutputPath* m_path;
};

}  // namespace

uint32_t CXPLControl::LightColor(uint32_t argb)
{
    const uint32_t red = (((argb >> 16) & 0xFF) + 255) / 2;
    const uint32_t green = (((argb >> 8) & 0xFF) + 255) / 2;
    const uint32_t blue = ((argb & 0xFF) + 255) / 2;
    return (argb & 0xFF000000u) | (red << 16) | (green << 8) | blue;
}

void CXPLControl::DrawCommon(ICPKOutputSystem* output, const __DK_MATRIX& ctm)
{
    if (output == nullptr || Invisible)
        return;
    if (Border != nullptr || Background != nullptr)
        DrawFrame(output, ctm, __DK_BOX{0, 0, Width, Height}, Background, Border);
    DrawCaption(output, ctm);
}

void CXPLControl::DrawCaption(ICPKOutputSystem* output, const __DK_MATRIX& ctm)
{
    if (Caption.TextObjs == nullptr || Caption.TextObjs->empty())
        return;
    CXPLDrawContext context(output, ctm);
    for (CXPLGraphicRef* reference : *Caption.TextObjs) {
        if (reference != nullptr)
            reference->Draw(output, ctm, &context, nullptr, nullptr);
    }
}

void CXPLControl::DrawFrame(ICPKOutputSystem* output, const __DK_MATRIX& ctm, const __DK_BOX& box,
                            const __XPL_FORMBACKGROUND* background, const CXPLFormBorder* border)
{
    DrawFrameAs(output, ctm, box, background, border,
                border != nullptr ? static_cast<int32_t>(border->Appearance) : 2);
}

void CXPLControl::DrawFrameAs(ICPKOutputSystem* output, const __DK_MATRIX& ctm, const __DK_BOX& box,
                              const __XPL_FORMBACKGROUND* background, const CXPLFormBorder* border,
                              int32_t appearance)
{
    if (output == nullptr || (background == nullptr && border == nullptr))
        return;
    ControlPath path(output);
    if (path.Get() == nullptr)
        return;
    AddRectToOutputPath(&ctm, &box, path.Get());
    if (background != nullptr) {
        if (IDKOutputBrush* brush = output->GetBrush())
            brush->SetColor(ControlBackgroundColor(background));
        output->FillPath(path.Get());
    }
    if (border == nullptr)
        return;
    const double w = std::max(border->LineWidth, 0.0);
    const double penWidth = w * DKMatrixScaleX(ctm);
    IDKOutputPen* pen = output->GetPen();
    ControlSetPen(pen, penWidth, border->Color.argb);
    output->StrokePath(path.Get());
    if (appearance != 0 && appearance != 1)
        return;
    const __DK_POS p1 = ControlMapped(ctm, box.x0 + w, box.y0 + w);
    const __DK_POS p2 = ControlMapped(ctm, box.x1 - w, box.y0 + w);
    const __DK_POS p3 = ControlMapped(ctm, box.x1 - w, box.y1 - w);
    const __DK_POS p4 = ControlMapped(ctm, box.x0 + w, box.y1 - w);
    const uint32_t light = LightColor(border->Color.argb);
    const bool raised = appearance == 0;
    path->Reset();
    path->MoveTo(p4.x, p4.y);
    path->LineTo(p1.x, p1.y);
    path->LineTo(p2.x, p2.y);
    ControlSetPen(pen, penWidth, raised ? kXPLControlWhite : light);
    output->StrokePath(path.Get());
    path->Reset();
    path->MoveTo(p2.x, p2.y);
    path->LineTo(p3.x, p3.y);
    path->LineTo(p4.x, p4.y);
    ControlSetPen(pen, penWidth, raised ? light : kXPLControlWhite);
    output->StrokePath(path.Get());
}

void CXPLControl::DrawCheckMark(ICPKOutputSystem* output, const __DK_MATRIX& ctm, const __DK_BOX& box,
                                const __XPL_FORMBACKGROUND* background, const CXPLFormBorder* border, int32_t shape,
                                int32_t mark, int32_t state)
{
    if (output == nullptr)
        return;
    const double pw =
        border != nullptr ? std::max(border->LineWidth, 0.0) * DKMatrixScaleX(ctm) : kXPLControlMarkPenWidth;
    const __DK_BOX mapped = TransformDKBox(ctm, box);
    IDKOutputPen* pen = output->GetPen();
    IDKOutputBrush* brush = output->GetBrush();

    if (border != nullptr) {
        if (shape == kXPLMarkShapeSolidCircle || shape == kXPLMarkShapeSunkenCircle) {
            ControlPath path(output);
            if (path.Get() != nullptr) {
                path->AddArc(&mapped, nullptr, 0, 360);
                if (background != nullptr) {
                    if (brush != nullptr)
                        brush->SetColor(ControlBackgroundColor(background));
                    output->FillPath(path.Get());
                }
                ControlSetPen(pen, pw, border->Color.argb);
                output->StrokePath(path.Get());
                if (shape == kXPLMarkShapeSunkenCircle) {
                    const __DK_BOX grown{mapped.x0 - pw, mapped.y0 - pw, mapped.x1 + pw, mapped.y1 + pw};
                    path->Reset();
                    path->AddArc(&grown, nullptr, 135, 180);
                    ControlSetPen(pen, pw, LightColor(border->Color.argb));
                    output->StrokePath(path.Get());
                }
            }
        } else {
            DrawFrameAs(output, ctm, box, background, border, shape == kXPLMarkShapeSolidSquare ? 2 : 1);
        }
    }

    if (state == kXPLMarkOff)
        return;
    const uint32_t color = state == kXPLMarkOn ? kXPLControlBlack : kXPLControlGrey;
    ControlSetPen(pen, pw, color);
    if (brush != nullptr)
        brush->SetColor(color);
    const double x0 = mapped.x0 + pw;
    const double y0 = mapped.y0 + pw;
    const double x1 = mapped.x1 - pw;
    const double y1 = mapped.y1 - pw;
    ControlPath path(output);
    if (path.Get() == nullptr)
        return;
    switch (mark) {
    case kXPLMarkCheck:
        path->MoveTo(x0, (y0 + y1) / 2);
        path->LineTo(x0 + (x1 - x0) / 3, y1);
        path->LineTo(x1, y0);
        output->StrokePath(path.Get());
        break;
    case kXPLMarkCross:
        path->MoveTo(x0, y0);
        path->LineTo(x1, y1);
        output->StrokePath(path.Get());
        path->Reset();
        path->MoveTo(x1, y0);
        path->LineTo(x0, y1);
        output->StrokePath(path.Get());
        break;
    case kXPLMarkStar: {
        const double cx = (x0 + x1) / 2;
        const double d = (x1 - x0) / 1.6 * 0.5;
        const double ym = y0 + (y1 - y0) / 1.6 * 0.6;
        path->MoveTo(cx, y0);
        path->LineTo(cx - d, y1);
        path->LineTo(x1, ym);
        path->LineTo(x0, ym);
        path->LineTo(cx + d, y1);
        path->CloseFigure();
        path->SetFillMode(kControlFillNonZero);
        output->FillPath(path.Get());
        break;
    }
    case kXPLMarkCircle: {
        const __DK_BOX inner{x0, y0, x1, y1};
        path->AddArc(&inner, nullptr, 0, 360);
        output->FillPath(path.Get());
        break;
    }
    default:
        break;
    }
}
