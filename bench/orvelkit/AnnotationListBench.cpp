// The annotation list's gathering over a 1000-page PDF book with a
// highlight on every tenth page, each run on a freshly opened book (the
// kit loads a page's annotations once; the opening is not timed):
//   BM_AnnotationListGather      the list screen asking its delegate for
//                                every page, one section per page with
//                                marks, as the screen does one loop turn
//                                after it appears;
//   BM_AnnotationListEngineWalk  the plain baseline: the engine's marks of
//                                every page asked in a loop.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "PdfBenchBook.h"
#include "PdfGen.h"
#include "controller/AnnotationViewController.h"
#include "controller/CMKSelectionController.h"
#include "engines/base/CMKDocDictKeys.h"
#include "engines/base/CMKDocEngine.h"
#include "engines/pdf/CMKPDFEngine.h"

namespace {

constexpr int kAnnListBenchPages = 1000;
constexpr int kAnnListBenchEvery = 10;
const plat::Rect kAnnListBenchView(0, 0, 375, 667);

// Pages are objects 3, 5, ...; the highlight of page i (from 0, every
// tenth) is object 10000 + i.
std::string AnnListBenchBook() {
    pdfgen::Builder file;
    file.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    std::string kids;
    for (int i = 0; i < kAnnListBenchPages; ++i) kids += std::to_string(2 * i + 3) + " 0 R ";
    file.Object(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(kAnnListBenchPages) +
                       " /MediaBox [0 0 300 400] >>");
    for (int i = 0; i < kAnnListBenchPages; ++i) {
        const bool marked = i % kAnnListBenchEvery == 0;
        file.Object(2 * i + 3, std::string("<< /Type /Page /Parent 2 0 R") +
                                   (marked ? " /Annots [" + std::to_string(10000 + i) + " 0 R]" : "") + " >>");
        if (marked)
            file.Object(10000 + i, "<< /Type /Annot /Subtype /Highlight /Rect [38 314 200 334] "
                                   "/QuadPoints [40 332 200 332 40 316 200 316] /C [1 1 0] >>");
    }
    file.Trailer("/Root 1 0 R");
    file.XRefTable();
    file.StartXRef();
    return file.Bytes();
}

const PdfBenchBook& AnnListBench() {
    static const PdfBenchBook book("lectra-annlist-bench-", "marked.pdf", AnnListBenchBook());
    return book;
}

// The page controller's answers and the scene's engine, as the list sees
// them.
class AnnListBenchHost : public GotoAnnotationDelegate, public CMKSceneDelegate {
public:
    std::shared_ptr<CMKDocEngine> engine;
    std::shared_ptr<CMKAnnotationObjects> getAnnotationsByPageNumber(int64_t page) override {
        return engine->getAnnObjectsfromPageNumberWithViewRect(page, kAnnListBenchView);
    }
    void annotationViewControllerAnnotationObject(AnnotationViewController*,
                                                  const std::shared_ptr<CMKAnnotationObject>&) override {}
    void deleteAnnotation(const std::shared_ptr<CMKAnnotationObject>&) override {}
    void popAnnotationViewController(AnnotationViewController*) override {}
    std::shared_ptr<CMKDocView> getActiveDocView() override { return nullptr; }
    std::shared_ptr<plat::View> getSceneView() override { return nullptr; }
    std::shared_ptr<CMKDocEngine> getDocEngine() override { return engine; }
    std::shared_ptr<plat::ViewController> getResponder() override { return nullptr; }
    int64_t getDocStrategy() override { return 0; }
};

void BM_AnnotationListGather(benchmark::State& state) {
    int64_t sections = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto host = std::make_shared<AnnListBenchHost>();
        host->engine = AnnListBench().Open(state);
        if (!host->engine) return;
        auto screen = std::make_shared<AnnotationViewController>();
        screen->setDelegate(host);
        screen->setSceneDelegate(host);
        screen->view();  // builds the screen and reads the page count
        state.ResumeTiming();
        screen->getAnnotation();
        sections = static_cast<int64_t>(screen->arrayAnnotation().size());
        state.PauseTiming();
        screen.reset();
        host->engine->closeBook();
        state.ResumeTiming();
    }
    state.counters["sections"] = static_cast<double>(sections);
    if (sections != kAnnListBenchPages / kAnnListBenchEvery) state.SkipWithError("sections missing");
}
BENCHMARK(BM_AnnotationListGather)->Unit(benchmark::kMillisecond);

void BM_AnnotationListEngineWalk(benchmark::State& state) {
    int64_t marked = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto engine = AnnListBench().Open(state);
        if (!engine) return;
        state.ResumeTiming();
        marked = 0;
        for (int64_t page = 1; page <= kAnnListBenchPages; ++page)
            marked += engine->getAnnObjectsfromPageNumberWithViewRect(page, kAnnListBenchView) != nullptr;
        state.PauseTiming();
        engine->closeBook();
        state.ResumeTiming();
    }
    state.counters["sections"] = static_cast<double>(marked);
}
BENCHMARK(BM_AnnotationListEngineWalk)->Unit(benchmark::kMillisecond);

}  // namespace
