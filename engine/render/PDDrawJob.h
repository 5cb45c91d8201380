// The page-drawing job of the PDF kit and what running it needs of the
// kit: the per-page request and the job record the kit builds, the
// progress sink of its caller, and the document, page, graphics list and
// graphics objects as the job sees them. The PDF kit's classes implement
// these interfaces; the back end runs the job (CSyncPDThreadMediator) and
// serialises the drawing of one document's pages (COGManager).
#pragma once

#include <cstdint>

#include "render/DKBitmapBuffer.h"

class COGManager;
class CRenderCanvas;
class IDPKOutputSystem;

// One page to draw.
struct PDDrawRequest {
    int32_t pageNumber = 1;  // from 1
    int32_t outputType = 1;
    __DK_BITMAPBUFFER_DEV* target = nullptr;
    // The display area in page units: left, bottom, right, top.
    double area[4] = {0, 0, 0, 0};
    double zoomX = 1;  // rescaled in place by the device resolution when run
    double zoomY = 1;
    double rotation = 0;  // degrees: 0, 90, 180 or 270
    // Where the area's top-left corner lands on the device, in pixels.
    double offsetX = 0;
    double offsetY = 0;
    uint32_t objectFlags = 0;  // handed to each object's drawing
    int32_t sinkValue = 0;     // handed to the progress sink
};

// The caller's progress reports, in slot order.
class IPDProgressSink {
public:
    virtual ~IPDProgressSink() = default;
    // area: left, top, right, bottom of the request's display area.
    virtual void Progress(int32_t pageNumber, const double area[4], int32_t zero, int32_t sinkValue) = 0;
    virtual void PageDone(int32_t pageNumber, int32_t done, int32_t sinkValue) = 0;
    virtual void JobDone(int32_t done) = 0;
};

// A graphics object of a page's content as the job draws it.
class IPDDrawGraphics {
public:
    // The kind of the page's own graphics object for annotations.
    static constexpr int kAnnotationGraphics = 7;

    virtual ~IPDDrawGraphics() = default;
    // Draws with the output system on the canvas through the page matrix
    // (a, b, c, d, e, f) within the device area (left, top, right,
    // bottom); the job ignores the answer.
    virtual int Draw(IDPKOutputSystem* output, CRenderCanvas* canvas, const double matrix[6], const double area[4],
                     uint32_t objectFlags, void* state, uint8_t quiet, uintptr_t userValue) = 0;
    virtual int GetKind() = 0;
    // For the annotation graphics object: clears its two drawing fields
    // (the count of entries drawn and the drawing mark).
    virtual void ResetDrawing() = 0;
    // Closes the object, completing its pending entries; answers how many
    // were added.
    virtual int CloseAll() = 0;
};

// One entry of a graphics list's draw array: an object and its state.
struct PDDrawItem {
    IPDDrawGraphics* graphics = nullptr;
    void* state = nullptr;
};

// A page's graphics list.
class IPDGraphicsList {
public:
    virtual ~IPDGraphicsList() = default;
    // left, bottom, right, top in page units.
    virtual void SetDisplayArea(const double area[4]) = 0;
    // Fills the draw array with the items that meet the display area, or
    // with every item when noCull is set.
    virtual void BuildDrawList(bool noCull) = 0;
    virtual void SetDrawingMark(bool drawing) = 0;
    // True when the list asks for a separate target.
    virtual bool WantsSeparateTarget() = 0;
    virtual int32_t GetDrawItemCount() = 0;
    // An empty item for an index out of range.
    virtual void GetDrawItem(int32_t index, PDDrawItem* item) = 0;
    // Empties the draw array and clears the drawing mark.
    virtual void ClearDrawList() = 0;
};

// A page of the document.
class IPDDrawPage {
public:
    virtual ~IPDDrawPage() = default;
    virtual IPDGraphicsList* GetGraphicsList() = 0;
    // Kind 1: (0, y0 - y1, x1 - x0, 0) of the crop box; answers 1, or 0
    // without a box.
    virtual int GetBox(int kind, double box[4]) = 0;
    virtual int LoadAttributes() = 0;
    // The user-unit factor of the page's attributes.
    virtual double GetUserUnit() = 0;
    // True when the page's graphics are already built.
    virtual bool HasBuiltGraphics() = 0;
    // Interprets the page content into the graphics list.
    virtual void LoadContent(int mode) = 0;
    // The page's graphics object for annotations, or null.
    virtual IPDDrawGraphics* GetAnnotationGraphics() = 0;
};

// The document a job draws from.
class IPDDrawDocument {
public:
    virtual ~IPDDrawDocument() = default;
    // The page numbered from 1, or null.
    virtual IPDDrawPage* GetPage(int32_t pageNumber) = 0;
    // Moves the page to the front of the recently used pages.
    virtual void TouchPageCache(IPDDrawPage* page) = 0;
    // The manager that serialises the document's page drawings.
    virtual COGManager* GetOGManager() = 0;
};

// The job: its requests are drawn in order, one page at a time.
struct PDDrawJob {
    uint8_t quiet = 0;  // set: no progress reports
    PDDrawRequest* requests = nullptr;
    uint32_t count = 0;
    IPDDrawDocument* document = nullptr;
    IPDProgressSink* sink = nullptr;  // may be null
    IDPKOutputSystem* output = nullptr;
    uintptr_t userValue = 0;  // handed to BeginPage and to each object's drawing
};
