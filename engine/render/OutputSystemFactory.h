// The entry points through which the kits obtain drawing back ends: the
// factory of DRUX-side systems over a render target, the device-less
// creators of both sides, the start and stop hooks of the output library,
// the render-target check, and AddRectToOutputPath, which lays a
// transformed rectangle into a path.
#pragma once

#include <cstdint>

#include "foundation/DKTypes.h"
#include "render/CPKOutputSystem.h"
#include "render/DPKOutputSystem.h"

// Answers of CreateOutputSystem.
enum : int {
    kOutputSystemMade = 0,
    kOutputSystemUnusableTarget = 7,    // a target that fails CheckBitmapDevice, type 2, any other type
    kSiteOutputNoTarget = 9990048,      // no render target given
    kSiteOutputNoPixelBuffer = 9990065, // type 1 and the target has no pixel buffer
    kSiteOutputZeroWidth = 9990052,     // type 2 and the target's width is 0
};

// A new DRUX-side system for a type-1 target, stored in *out (null on
// every failure); the caller attaches the target with BeginDevice and frees
// the system with its deleting destructor. The PDF side never gets its
// system here.
int CreateOutputSystem(int type, const __DK_BITMAPBUFFER_DEV* target, ICPKOutputSystem** out);
// A DRUX-side system with no target, for callers that only make paths.
ICPKOutputSystem* CreateSkiaOutputSystem();
// The same for kind 0 or 1; null for other kinds.
ICPKOutputSystem* CreateCPKOutputSystem(uint32_t kind);
// A PDF-side system with no target for kind 0 or 1; null otherwise.
IDPKOutputSystem* CreateDPKOutputSystem(uint32_t kind);

// The hooks of the DRUX and PDF kits' start and stop; they do nothing.
int InitializeCPKOutput();
void TerminateCPKOutput();
int InitializeDPKOutput();
void TerminateDPKOutput();

// True when type is 1 and the target has a size and resolution of at least
// 1, a pixel buffer and pixel kind 1, 2 or 3.
bool CheckBitmapDevice(int type, const __DK_BITMAPBUFFER_DEV* target);

// Resets the path to one closed figure through the box's corners (x0, y0),
// (x1, y0), (x1, y1), (x0, y1), each transformed by the matrix. Nothing
// happens without a path, a matrix or a box.
void AddRectToOutputPath(const __DK_MATRIX* matrix, const __DK_BOX* box, IDKOutputPath* path);
