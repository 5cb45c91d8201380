/*
 * Turns a render request into a draw context and runs the graphics list through it. The same area
 * goes to the list in page units and to the context in device pixels; only then is the draw list
 * built, drawn and cleared.
 */
#include "pdf/content/SLPageDrawing.h"

#include "pdf/content/SLGraphics.h"
#include "pdf/content/SLGraphicsList.h"
#include "pdf/document/DPKDoc.h"

#include <cmath>

SLMatrix SLRequestDeviceMatrix(const DPKRenderRequest& request)
{
    const double sx = request.scaleX, sy = request.scaleY;
    // With scaleX 2, area.left 10 and offset.x 5 the shift is -15, so page x 10 lands on device x
    // 5.
    return {sx, 0, 0, -sy, request.offset.x - request.area.left * sx, request.offset.y + request.area.top * sy};
}

void SLDrawPage(CSLGraphicsList* list, IDPKOutputSystem* output, CRenderCanvas* canvas,
                const DPKRenderRequest& request, int32_t flags)
{
    if (!list || !output)
        return;
    SLDrawContext context;
    context.output = output;
    context.device = canvas;
    context.deviceMatrix = SLRequestDeviceMatrix(request);
    const SLMatrix& m = context.deviceMatrix;
    // The other two entries, b and c, are constant zeros and need no test.
    if (!std::isfinite(m.a) || !std::isfinite(m.d) || !std::isfinite(m.e) || !std::isfinite(m.f))
        return;
    const DPKBox& area = request.area;
    const double view[4] = {area.left, area.top, area.right, area.bottom};
    context.viewBox[0] = request.offset.x;
    context.viewBox[1] = request.offset.y;
    context.viewBox[2] = request.offset.x + (area.right - area.left) * request.scaleX;
    // Top minus bottom, because page y grows upward and device y downward.
    context.viewBox[3] = request.offset.y + (area.top - area.bottom) * request.scaleY;
    context.renderFlags = flags;
    list->SetViewBox(view);
    list->BuildDrawList(false);
    list->SetReady(true);
    list->DrawPage(context);
    list->ClearDrawList();
}
