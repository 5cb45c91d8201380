// Running a page-drawing job in the calling thread.
#include "render/SyncPDThreadMediator.h"

#include <chrono>
#include <cmath>

#include "render/DPKOutputSystem.h"
#include "render/OGManager.h"
#include "render/PDDrawJob.h"

namespace {

// Draws the requested pages one after another on the calling thread. For each page Run gets a
// canvas, fills the page's graphics list, passes its items to the manager between BeginPage and
// EndPage, then clears the list and releases the canvas. Ticks reads a monotonic clock in
// milliseconds, which spaces out the progress reports.
int64_t Ticks() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

int CSyncPDThreadMediator::Run(PDDrawJob* job) {
    if (!job || !job->document) return 0;
    // Quiet silences only the reports made here; the manager still receives the sink, along with
    // the quiet flag.
    const bool reporting = job->sink && !job->quiet;
    IDPKOutputSystem* output = job->output;
    for (uint32_t i = 0; job->requests && i < job->count; ++i) {
        PDDrawRequest& request = job->requests[i];
        IPDDrawPage* page = job->document->GetPage(request.pageNumber);
        // A request without a page or graphics list is skipped before a canvas is made, so it gets
        // no PageDone either.
        if (!page) continue;
        IPDGraphicsList* list = page->GetGraphicsList();
        if (!list) continue;
        double box[4] = {0, 0, 0, 0};
        page->GetBox(1, box);
        int32_t resX = 0, resY = 0;
        CRenderCanvas* canvas =
            output ? output->CreateDeviceCanvas(request.outputType, request.target, &resX, &resY) : nullptr;
        page->LoadAttributes();
        // A user unit that is not a positive number counts as 1.
        double unit = page->GetUserUnit();
        // The negated comparison also catches NaN, which fails every ordering test.
        if (!(unit > 0) || !std::isfinite(unit)) unit = 1;
        // Scales the caller's request in place, because BeginPage and DrawObject read it
        // afterwards; running the same request again would scale it twice. With resX 144 and unit
        // 1, a zoom of 1 becomes 2.
        request.zoomX *= resX / (unit * 72);
        request.zoomY *= resY / (unit * 72);
        // Progress reports take the area with its second and fourth values swapped: {10, 20, 110,
        // 220} is reported as {10, 220, 110, 20}.
        const double area[4] = {request.area[0], request.area[3], request.area[2], request.area[1]};

        list->SetDisplayArea(request.area);
        if (page->HasBuiltGraphics()) {
            list->BuildDrawList(true);
        } else {
            page->LoadContent(0);
        }
        job->document->TouchPageCache(page);
        list->SetDrawingMark(true);
        if (list->WantsSeparateTarget() && output) canvas = output->SetTargetCanvas(canvas);

        COGManager* manager = job->document->GetOGManager();
        // EndPage is paired with a successful BeginPage; when that fails, the list cleanup,
        // PageDone and canvas release below still run.
        if (manager && manager->BeginPage(&request, canvas, output, job->sink, 0, page->GetAnnotationGraphics(),
                                          job->quiet, box, job->userValue)) {
            int64_t last = Ticks();
            const int32_t count = list->GetDrawItemCount();
            for (int32_t j = 0; j < count; ++j) {
                PDDrawItem item;
                list->GetDrawItem(j, &item);
                if (item.graphics) {
                    manager->DrawObject(item, &request, canvas, job->sink, request.objectFlags, job->quiet,
                                        job->userValue);
                }
                if (reporting && Ticks() - last > kProgressTicks) {
                    job->sink->Progress(request.pageNumber, area, 0, request.sinkValue);
                    // Read again after the report, so time spent inside the sink does not count
                    // towards the next interval.
                    last = Ticks();
                }
            }
            if (reporting) job->sink->Progress(request.pageNumber, area, 0, request.sinkValue);
            manager->EndPage();
        }
        if (output && output->HasOverlay()) canvas = output->GetTargetCanvas();
        list->ClearDrawList();
        if (reporting) job->sink->PageDone(request.pageNumber, 1, request.sinkValue);
        if (output) output->ReleaseDeviceCanvas(canvas);
    }
    if (reporting) job->sink->JobDone(1);
    return 0;
}
