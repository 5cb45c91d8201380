// COGManager: one per open PDF document. It serialises the drawing of the
// document's pages (its mutex is held from BeginPage to EndPage, which the
// same thread must call), keeps the canvas, output system and save count
// of the page being drawn, and computes the page-to-device matrix for the
// page's rotation.
#pragma once

#include <cstdint>

#include "foundation/EosSync.h"
#include "render/PDDrawJob.h"

class COGManager {
public:
    COGManager();
    virtual ~COGManager();
    COGManager(const COGManager&) = delete;
    COGManager& operator=(const COGManager&) = delete;

    // Locks the manager, saves the canvas and computes the page matrix from
    // the request's rotation and horizontal zoom, the area's left and top,
    // the page box (four numbers) and the request's device offset. A page graphics object of kind 7 is
    // kept with its drawing fields reset. Answers 1.
    virtual int BeginPage(PDDrawRequest* request, CRenderCanvas* canvas, IDPKOutputSystem* output,
                          IPDProgressSink* sink, int zero, IPDDrawGraphics* pageGraphics, uint8_t quiet,
                          const double box[4], uintptr_t userValue);
    // Draws the item's object through the page matrix within the request's
    // display area scaled by the zooms. Answers 1 whatever the drawing
    // answered.
    virtual int DrawObject(const PDDrawItem& item, PDDrawRequest* request, CRenderCanvas* canvas,
                           IPDProgressSink* sink, uint32_t objectFlags, uint8_t quiet, uintptr_t userValue);
    // Finishes the page graphics object, restores the canvas and unlocks.
    virtual void EndPage();

    // x' = a*x + c*y + e, y' = b*x + d*y + f.
    const double* GetPageMatrix() const { return m_matrix; }
    CRenderCanvas* GetCanvas() const { return m_canvas; }
    IDPKOutputSystem* GetOutput() const { return m_output; }
    int GetSaveCount() const { return m_saveCount; }
    IPDDrawGraphics* GetPageGraphics() const { return m_pageGraphics; }

private:
    // Leaves the matrix as it was for a rotation other than 0, 90, 180 or
    // 270.
    void SetPageMatrix(int rotation, const double box[4], double left, double topOffset, double scale);

    EosMutexHandle m_mutex;
    double m_matrix[6] = {0, 0, 0, 0, 0, 0};
    CRenderCanvas* m_canvas = nullptr;
    IDPKOutputSystem* m_output = nullptr;
    int m_saveCount = 0;
    IPDDrawGraphics* m_pageGraphics = nullptr;
};
