// The page manager of a PDF document.
#include "render/OGManager.h"

#include <cmath>

#include "render/DPKOutputSystem.h"

// Keeps the state of one page drawing in members guarded by a mutex. BeginPage takes the lock,
// records the canvas and output and builds the page matrix; DrawObject then passes that matrix and
// output to each item, and EndPage undoes the canvas state and releases the lock. Each BeginPage
// therefore needs its EndPage, or the next page on another thread waits forever.
COGManager::COGManager() : m_mutex(EosMutexCreate()) {}

COGManager::~COGManager() { EosMutexDestroy(m_mutex); }

int COGManager::BeginPage(PDDrawRequest* request, CRenderCanvas* canvas, IDPKOutputSystem* output, IPDProgressSink*,
                          int, IPDDrawGraphics* pageGraphics, uint8_t, const double box[4], uintptr_t) {
    EosMutexLock(m_mutex);
    m_canvas = canvas;
    // Set before SetPageMatrix runs, which asks m_output for the direction of the y axis.
    m_output = output;
    m_saveCount = output ? output->SaveCanvas(canvas) : 0;
    m_pageGraphics = pageGraphics;
    if (request && box) {
        const double s = request->zoomX;
        const double left = request->area[0], top = request->area[3];
        // A rotation that is not a whole number of degrees in range keeps
        // the previous matrix, as any other angle does.
        const double r = std::trunc(request->rotation);
        // Casting NaN or a huge double to int is undefined, so these become 1, which matches no
        // case.
        const int rotation = std::fabs(r) <= 360 ? static_cast<int>(r) : 1;
        SetPageMatrix(rotation, box, left, (box[1] - top) * s, s);
        // Offsets are added only to a freshly computed matrix; on a kept one they would pile up
        // page after page.
        if (rotation == 0 || rotation == 90 || rotation == 180 || rotation == 270) {
            m_matrix[4] += request->offsetX;
            m_matrix[5] += request->offsetY;
        }
    }
    if (m_pageGraphics && m_pageGraphics->GetKind() == IPDDrawGraphics::kAnnotationGraphics) {
        m_pageGraphics->ResetDrawing();
    } else {
        // Forgetting any other kind keeps EndPage from closing it.
        m_pageGraphics = nullptr;
    }
    return 1;
}

void COGManager::SetPageMatrix(int rotation, const double box[4], double left, double ty, double s) {
    const bool k = m_output ? m_output->IsYAxisDown() != 0 : true;
    const double b0 = box[0], b1 = box[1], b2 = box[2], b3 = box[3];
    double* m = m_matrix;
    switch (rotation) {
    case 0:
        m[0] = s, m[1] = 0, m[2] = 0, m[3] = k ? -s : s;
        // With box {0, 0, 612, 792}, left 0, top 792, scale 2 and y down, ty is -1584 and m[5] is
        // 1584, so page y 792 maps to 0.
        m[4] = -(b0 + left) * s, m[5] = (k ? b1 : -b3) * s - ty;
        break;
    case 90:
        m[0] = 0, m[1] = k ? s : -s, m[2] = s, m[3] = 0;
        m[4] = -(b1 + left) * s, m[5] = (k ? -b0 : b2) * s - ty;
        break;
    case 180:
        m[0] = -s, m[1] = 0, m[2] = 0, m[3] = k ? s : -s;
        m[4] = (b0 - left) * s, m[5] = (k ? -b1 : b3) * s - ty;
        break;
    case 270:
        m[0] = 0, m[1] = k ? s : -s, m[2] = -s, m[3] = 0;
        m[4] = (b1 - left) * s, m[5] = (k ? b0 : -b0) * s - ty;
        break;
    default: break;
    }
}

int COGManager::DrawObject(const PDDrawItem& item, PDDrawRequest* request, CRenderCanvas* canvas, IPDProgressSink*,
                           uint32_t objectFlags, uint8_t quiet, uintptr_t userValue) {
    if (!item.graphics || !request) return 1;
    const double zx = request->zoomX, zy = request->zoomY;
    // Reorders left, bottom, right, top into left, top, right, bottom: {0, 0, 612, 792} at zoom 2
    // gives {0, 1584, 1224, 0}.
    const double area[4] = {request->area[0] * zx, request->area[3] * zy, request->area[2] * zx,
                            request->area[1] * zy};
    item.graphics->Draw(m_output, canvas, m_matrix, area, objectFlags, item.state, quiet, userValue);
    return 1;
}

void COGManager::EndPage() {
    if (m_pageGraphics) {
        m_pageGraphics->CloseAll();
        m_pageGraphics = nullptr;
    }
    if (m_output && m_saveCount) {
        m_output->RestoreCanvas(m_canvas, m_saveCount, 0, 0);
        m_saveCount = 0;
    }
    m_output = nullptr;
    m_canvas = nullptr;
    // Unlocked last, since the next BeginPage overwrites these members.
    EosMutexUnlock(m_mutex);
}
