// Drawing a page's graphics list for a render request: the page-to-device
// matrix of the request, the draw list built for the area asked, and every
// item drawn with its state through the PDF output system.
#pragma once

#include "pdf/content/SLGeometry.h"

#include <cstdint>

class CRenderCanvas;
class CSLGraphicsList;
class IDPKOutputSystem;
struct DPKRenderRequest;

// The matrix from the upright page (origin at the lower left, y up, in page
// units) to the device pixels of the request: the request's area (left,
// top, right, bottom) scaled by its scales, its top-left corner at the
// request's offset, y down.
SLMatrix SLRequestDeviceMatrix(const DPKRenderRequest& request);
// Draws the list for the request on the canvas; flags are the render flags
// handed to every object (kSLRenderAntialias among them). Nothing without a
// list or an output, or when the matrix is not finite.
void SLDrawPage(CSLGraphicsList* list, IDPKOutputSystem* output, CRenderCanvas* canvas,
                const DPKRenderRequest& request, int32_t flags);
