// Opens arbitrary bytes as an EPUB book through the SDK's engine, as the
// reader opens one, and uses it as a reader would: the table of contents,
// the cover decoded, the first page drawn, next twice (each drawn), and the
// last page's position dictionary taken and gone back to.
#include <cstddef>
#include <cstdint>
#include <string>

#include "EPubEngineFuzzState.h"
#include "engines/base/CMKDocDictKeys.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    EPubEngineFuzzState& state = EPubEngineFuzzState::Get();
    if (!state.Ready()) return 0;
    auto engine = state.Open(std::string(reinterpret_cast<const char*>(data), size));
    if (!engine) return 0;
    engine->getOutlineInBackground();
    engine->getOutline();
    engine->getCover();
    CMKDocEngine::PageData page = EPubEngineFuzzState::FirstPage();
    for (int step = 0; step < 3 && page; ++step) {
        int64_t width = 0, height = 0;
        engine->getPageImageBytesToWidthToHeight(page, &width, &height);
        if (step < 2) {
            auto next = engine->getDocPageDatafromWithAction(page, 1);
            if (!next) break;
            page = next;
        }
    }
    auto position = plat::Dict::make();
    if (page && engine->getPositionfromDataToPosition(page, position)) {
        auto back = EPubEngineFuzzState::FirstPage();
        engine->gotoPositionWithPosition(back, position);
    }
    engine->closeBook();
    return 0;
}
