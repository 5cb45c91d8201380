// Reads arbitrary bytes as the abbreviated data of a path unit (each byte
// a character, as the reader keeps them) and builds the path, then measures
// it, hit-tests it filled and stroked and builds its outline under a
// scaling matrix on a device-less output system, as a clip or a hit test on
// a page would.
#include "drux/pages/XPLPath.h"
#include "render/CPKOutputSystem.h"
#include "render/OutputSystemFactory.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace {

// Long texts add nothing the short ones do not reach.
constexpr size_t kMaxText = 4096;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > kMaxText)
        return 0;
    std::wstring text(size, L'\0');
    for (size_t i = 0; i < size; ++i)
        text[i] = static_cast<wchar_t>(data[i]);

    std::unique_ptr<ICPKOutputSystem> output(CreateSkiaOutputSystem());
    for (int pass = 0; pass < 2; ++pass) {
        CXPLPath path;
        path.Fill = pass == 0;
        path.Stroke = true;
        path.Rule = DK_FILLRULE_TYPE(pass + 1);
        path.SetAbbreviatedData(text.c_str());
        __DK_BOX box{0, 0, 0, 0};
        path.GetBoundary(nullptr, &box);
        path.HitTest(box.x0 + 1, box.y0 + 1, output.get(), nullptr);
        if (output != nullptr) {
            IDKOutputPath* outline = output->CreatePath(nullptr);
            path.BuildOutputPath(outline, {2, 0, 0, 2, 5, 5});
            output->ReleaseObject(outline);
        }
        XPLPathSegment segment;
        for (uint32_t i = 0; i < path.GetSegmentCount(); ++i)
            path.GetSegment(static_cast<int32_t>(i), &segment);
    }
    return 0;
}
