// Interprets arbitrary bytes as the content of a 100 x 100 page (with an
// ExtGState resource to select) in the drawing pass, then draws the page's
// graphics list for a small device area twice, through an output system
// that records its calls, and checks that the saves and restores balance.
#include "../../tests/pdf/ContentTestSupport.h"
#include "PdfFuzzLimits.h"

#include "pdf/content/SLPageDrawing.h"
#include "pdf/document/DPKDoc.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    pdffuzz::LimitContentForFuzzing();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    contenttest::Page page;
    page.Run({std::string(reinterpret_cast<const char*>(data), size)}, false,
             "<< /ExtGState << /G << /CA 0.5 /ca 0.5 /BM /Multiply >> >> >>");
    DPKRenderRequest request;
    request.area = DPKBox{0, 100, 100, 0};
    request.scaleX = request.scaleY = 0.32;
    for (int pass = 0; pass < 2; ++pass) {
        contenttest::RecordingOutput output;
        SLDrawPage(&page.list, &output, nullptr, request, 4);
        if (output.saves != output.restores || output.depth != 0)
            std::abort();
    }
    return 0;
}
