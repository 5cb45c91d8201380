// Opens arbitrary bytes as a PDF file and interprets object 2 as the
// content of a 100 x 100 page with object 3 as its Resources, so that the
// file's image dictionaries and data, inline images, forms, soft masks,
// tiling patterns and shadings are read; then draws the page twice: into an
// output system that records its calls (the saves and restores must
// balance) and into 64 x 64 pixels through the real output system.
#include "../../tests/pdf/ContentTestSupport.h"

#include "PdfGenFile.h"
#include "PdfFuzzLimits.h"
#include "render/DKBitmapBuffer.h"
#include "render/DPKSkiaOutputSystem.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Serves the page of a file whose bytes are given.
class FuzzPage {
public:
    explicit FuzzPage(std::string bytes) : m_document(std::move(bytes)), m_cache(m_document.Parser()) {}

    void Run()
    {
        CPDFParser* parser = m_document.Parser();
        if (!parser || !parser->IsValid())
            return;
        SLPageSetup setup;
        setup.parser = parser;
        setup.contents = parser->GetObject(2, 0);
        setup.resources = parser->GetObject(3, 0);
        const double box[4] = {0, 100, 100, 0};
        std::copy(box, box + 4, setup.box);
        setup.list = &m_list;
        setup.cache = &m_cache;
        m_interpreter.ProcessPage(setup, CSLContentStream::kModeDraw);

        SLDrawContext context;
        const double view[4] = {0, 0, 64, 64};
        std::copy(view, view + 4, context.viewBox);
        context.deviceMatrix = {0.64, 0, 0, -0.64, 0, 64};
        {
            contenttest::RecordingOutput recorder;
            context.output = &recorder;
            m_list.BuildDrawList(true);
            m_list.DrawPage(context);
            if (recorder.saves != recorder.restores)
                std::abort();
        }
        std::vector<uint32_t> pixels(64 * 64, 0xFFFFFFFF);
        __DK_BITMAPBUFFER_DEV target;
        target.lWidth = target.lHeight = 64;
        target.nKind = 1;
        target.lStride = 256;
        target.pbyBuffer = reinterpret_cast<uint8_t*>(pixels.data());
        CDPKSkiaOutputSystem output;
        int32_t rx = 0, ry = 0;
        CRenderCanvas* canvas = output.CreateDeviceCanvas(1, &target, &rx, &ry);
        if (!canvas)
            return;
        context.output = &output;
        context.device = canvas;
        m_list.BuildDrawList(true);
        m_list.DrawPage(context);
        m_list.ClearDrawList();
        output.ReleaseDeviceCanvas(canvas);
    }

private:
    pdfgen::MemoryDocument m_document;
    CSLDocResourceCache m_cache;
    CSLGraphicsList m_list;
    CSLContentStream m_interpreter;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    pdffuzz::LimitContentForFuzzing();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzPage page(std::string(reinterpret_cast<const char*>(data), size));
    page.Run();
    return 0;
}
