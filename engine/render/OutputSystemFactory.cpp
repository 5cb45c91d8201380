// The output-system factory and its helpers.
#include "render/OutputSystemFactory.h"

#include "foundation/Geometry2D.h"
#include "render/CPKSkiaOutputSystem.h"
#include "render/DPKSkiaOutputSystem.h"

// Checks render targets, makes Skia-backed output systems for both sides and turns a box into a
// path. The creators hand over a plain new object that the caller owns, and CreateOutputSystem
// only validates the target without attaching it to the system.
bool CheckBitmapDevice(int type, const __DK_BITMAPBUFFER_DEV* target) {
    return type == 1 && target && target->lWidth >= 1 && target->lHeight >= 1 && target->nDPI >= 1 &&
           target->pbyBuffer && target->nKind >= kDKPixelKindRGB32 && target->nKind <= kDKPixelKindARGB32;
}

int CreateOutputSystem(int type, const __DK_BITMAPBUFFER_DEV* target, ICPKOutputSystem** out) {
    if (out) *out = nullptr;
    if (!target) return kSiteOutputNoTarget;
    if (type == 1) {
        // Tested ahead of CheckBitmapDevice, which would also reject it, so that a missing buffer
        // gets its own answer; a buffer with width 0 gives kOutputSystemUnusableTarget.
        if (!target->pbyBuffer) return kSiteOutputNoPixelBuffer;
        if (!CheckBitmapDevice(1, target) || !out) return kOutputSystemUnusableTarget;
        *out = new CCPKSkiaOutputSystem();
        return kOutputSystemMade;
    }
    if (type == 2 && target->lWidth == 0) return kSiteOutputZeroWidth;
    return kOutputSystemUnusableTarget;
}

ICPKOutputSystem* CreateSkiaOutputSystem() { return new CCPKSkiaOutputSystem(); }

// The kind is unsigned, so a negative number passed in becomes large and yields null.
ICPKOutputSystem* CreateCPKOutputSystem(uint32_t kind) { return kind <= 1 ? CreateSkiaOutputSystem() : nullptr; }

IDPKOutputSystem* CreateDPKOutputSystem(uint32_t kind) { return kind <= 1 ? new CDPKSkiaOutputSystem() : nullptr; }

int InitializeCPKOutput() { return 0; }
void TerminateCPKOutput() {}
int InitializeDPKOutput() { return 0; }
void TerminateDPKOutput() {}

void AddRectToOutputPath(const __DK_MATRIX* matrix, const __DK_BOX* box, IDKOutputPath* path) {
    if (!path || !matrix || !box) return;
    __DK_POS corners[4] = {{box->x0, box->y0}, {box->x1, box->y0}, {box->x1, box->y1}, {box->x0, box->y1}};
    // All four corners are transformed, because a rotated or skewed box is no longer described by
    // two opposite ones.
    for (__DK_POS& p : corners) TransformDKPos(*matrix, p);
    path->Reset();
    path->BeginFigure();
    path->MoveTo(corners[0].x, corners[0].y);
    for (int i = 1; i < 4; ++i) path->LineTo(corners[i].x, corners[i].y);
    path->CloseFigure();
}
