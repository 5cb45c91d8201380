#include "pdf/document/DLDrawPageJob.h"

#include "pdf/content/SLGraphics.h"
#include "pdf/content/SLGraphicsList.h"
#include "pdf/content/SLState.h"
#include "pdf/document/DLDoc.h"
#include "pdf/document/DLPage.h"
#include "render/DPKOutputSystem.h"
#include "render/OutputSystemFactory.h"
#include "render/PDDrawJob.h"
#include "render/SyncPDThreadMediator.h"

#include <deque>
#include <memory>

namespace {

// A draw-list item as the job draws it: the object drawn with the state
// the job hands back, through the page matrix of the document's manager.
class CDrawObject : public IPDDrawGraphics {
public:
    explicit CDrawObject(ISLGraphics* object) : m_object(object) {}

    int Draw(IDPKOutputSystem* output, CRenderCanvas* canvas, const double matrix[6], const double area[4],
             uint32_t objectFlags, void* state, uint8_t, uintptr_t userValue) override
    {
        if (!m_object)
            return 0;
        SLDrawContext context;
        context.output = output;
        context.device = canvas;
        context.deviceMatrix = {matrix[0], matrix[1], matrix[2], matrix[3], matrix[4], matrix[5]};
        // area holds left, top, right, bottom of the display area scaled
        // to device pixels with the page's y upward; the device box starts
        // where the matrix puts the area's top-left corner.
        const double left = matrix[4] + area[0], top = matrix[5] - area[1];
        context.viewBox[0] = left;
        context.viewBox[1] = top;
        context.viewBox[2] = left + (area[2] - area[0]);
        context.viewBox[3] = top + (area[1] - area[3]);
        context.renderFlags = static_cast<int32_t>(objectFlags);
        context.requestContext = reinterpret_cast<void*>(userValue);
        m_object->Draw(context, static_cast<CSLState*>(state));
        return 1;
    }
    int GetKind() override { return m_object ? m_object->GetType() : -1; }
    void ResetDrawing() override {}
    int CloseAll() override { return 0; }

private:
    ISLGraphics* m_object;
};

// The page's graphics list as the job sees it. The page makes its list when
// it first loads its content, so the list is looked up on every call.
class CDrawList : public IPDGraphicsList {
public:
    explicit CDrawList(CDLPage* page) : m_page(page) {}

    void SetDisplayArea(const double area[4]) override
    {
        // The job's area: left, bottom, right, top; the list's: left, top,
        // right, bottom.
        m_viewBox[0] = area[0];
        m_viewBox[1] = area[3];
        m_viewBox[2] = area[2];
        m_viewBox[3] = area[1];
        if (CSLGraphicsList* list = List())
            list->SetViewBox(m_viewBox);
    }
    void BuildDrawList(bool noCull) override
    {
        // Annotations shown or hidden, or given a new appearance, since the
        // page was loaded.
        if (List())
            m_page->RefreshAnnotations();
        if (CSLGraphicsList* list = List()) {
            list->SetViewBox(m_viewBox);
            list->BuildDrawList(noCull);
        }
    }
    void SetDrawingMark(bool drawing) override
    {
        CSLGraphicsList* list = List();
        if (!list)
            return;
        list->SetReady(drawing);
        if (drawing)
            list->BeginDrawing();
    }
    bool WantsSeparateTarget() override { return false; }
    int32_t GetDrawItemCount() override
    {
        CSLGraphicsList* list = List();
        const size_t count = list ? list->GetDrawItemCount() : 0;
        return count > static_cast<size_t>(INT32_MAX) ? INT32_MAX : static_cast<int32_t>(count);
    }
    void GetDrawItem(int32_t index, PDDrawItem* item) override
    {
        if (!item)
            return;
        *item = PDDrawItem{};
        CSLGraphicsList* list = List();
        if (!list || index < 0)
            return;
        const SLGraphicsItem found = list->GetDrawItem(static_cast<size_t>(index));
        if (!found.object)
            return;
        // Each object drawn gets its own entry, kept until the list is
        // cleared (a deque keeps the earlier entries where they are).
        m_objects.emplace_back(found.object);
        item->graphics = &m_objects.back();
        item->state = found.state;
    }
    void ClearDrawList() override
    {
        if (CSLGraphicsList* list = List()) {
            list->EndDrawing();
            list->ClearDrawList();
        }
        m_objects.clear();
    }

private:
    CSLGraphicsList* List() const { return m_page->GetGraphicsList(); }

    CDLPage* m_page;
    double m_viewBox[4] = {0, 0, 0, 0};
    std::deque<CDrawObject> m_objects;
};

class CDrawPage : public IPDDrawPage {
public:
    explicit CDrawPage(CDLPage* page) : m_page(page), m_list(page) {}

    CDLPage* GetPage() const { return m_page; }
    IPDGraphicsList* GetGraphicsList() override { return &m_list; }
    int GetBox(int kind, double box[4]) override
    {
        DPKBox own;
        if (!box || !m_page->GetBox(kind, &own))
            return 0;
        box[0] = own.left;
        box[1] = own.top;
        box[2] = own.right;
        box[3] = own.bottom;
        return 1;
    }
    int LoadAttributes() override
    {
        m_page->EnsureAttributes();
        return 1;
    }
    double GetUserUnit() override { return 72.0 * m_page->GetUnitSize(); }
    bool HasBuiltGraphics() override { return m_page->IsContentLoaded() && m_page->GetGraphicsList(); }
    void LoadContent(int mode) override
    {
        m_page->LoadContent(mode);
        m_list.BuildDrawList(false);
    }
    IPDDrawGraphics* GetAnnotationGraphics() override { return nullptr; }

private:
    CDLPage* m_page;
    CDrawList m_list;
};

class CDrawDocument : public IPDDrawDocument {
public:
    explicit CDrawDocument(CDLDoc* document) : m_document(document) {}

    IPDDrawPage* GetPage(int32_t pageNumber) override
    {
        IDPKPage* found = m_document->GetPage(pageNumber);
        auto* page = found ? static_cast<CDLPage*>(found->QueryInterface(kDPKInterfaceObject)) : nullptr;
        if (!page)
            return nullptr;
        if (!m_page || m_page->GetPage() != page)
            m_page = std::make_unique<CDrawPage>(page);
        return m_page.get();
    }
    void TouchPageCache(IPDDrawPage* page) override
    {
        if (page == m_page.get() && m_page)
            m_document->MarkPageInUse(m_page->GetPage());
    }
    COGManager* GetOGManager() override { return m_document->GetOGManager(); }

private:
    CDLDoc* m_document;
    std::unique_ptr<CDrawPage> m_page;
};

}  // namespace

void DLRunDrawPageJob(CDLDoc* document, const DPKRenderRequest& request, void*)
{
    if (!document)
        return;
    std::unique_ptr<IDPKOutputSystem> output(CreateDPKOutputSystem(1));
    if (!output)
        return;
    output->SetGamma(request.gamma);

    PDDrawRequest drawRequest;
    drawRequest.pageNumber = request.pageNumber;
    drawRequest.outputType = request.deviceKind;
    drawRequest.target = request.device;
    drawRequest.area[0] = request.area.left;
    drawRequest.area[1] = request.area.bottom;
    drawRequest.area[2] = request.area.right;
    drawRequest.area[3] = request.area.top;
    drawRequest.zoomX = request.scaleX;
    drawRequest.zoomY = request.scaleY;
    drawRequest.offsetX = request.offset.x;
    drawRequest.offsetY = request.offset.y;
    drawRequest.objectFlags = static_cast<uint32_t>(request.flags);

    CDrawDocument drawDocument(document);
    PDDrawJob job;
    job.requests = &drawRequest;
    job.count = 1;
    job.document = &drawDocument;
    job.output = output.get();
    CSyncPDThreadMediator mediator;
    mediator.Run(&job);
}
