// The overlay of a search hit or a highlighted position over the page group
// view: CMKSearchResultView fills its rectangles in translucent blue, and
// CMKSearchResultObject shows and removes the one overlay a view has, found
// by its tag. FindReflowResult is a search hit in reflowed text. Main thread
// only.
#pragma once

#include <cstdint>
#include <memory>

#include "core/Value.h"
#include "ui/View.h"

class CMKSearchResultView : public plat::View {
public:
    // The overlay's tag in the view that receives it.
    static constexpr int64_t kTag = 755869;

    // A clear view with an empty rectangle list.
    explicit CMKSearchResultView(plat::Rect frame);
    // Fills every rectangle, less the view's own origin, in (0, 0, 1, 0.36).
    void drawRect(plat::Rect rect) override;
    // Adds itself to the view and redraws.
    void showInView(const std::shared_ptr<plat::View>& view);
    // The rectangles, in the coordinates of the view that receives the
    // overlay.
    std::shared_ptr<plat::Array> dataArray() const { return dataArray_; }
    void setDataArray(std::shared_ptr<plat::Array> rects) { dataArray_ = std::move(rects); }

private:
    std::shared_ptr<plat::Array> dataArray_;
};

class CMKSearchResultObject {
public:
    // Removes the view's overlay; with `show`, puts a new one of the
    // rectangles, framed by `rect`, over it in front.
    static void showSearchResultRectInViewBShow(const std::shared_ptr<plat::Array>& rects, plat::Rect rect,
                                                const std::shared_ptr<plat::View>& view, bool show);
    static void removeSearchResult(const std::shared_ptr<plat::View>& view);
};

// A search hit in reflowed text: its start and end positions (paragraph
// and element index), both zero when made.
struct FindReflowResult {
    uint32_t posStartParaIndex = 0;
    uint32_t posStartElemIndex = 0;
    uint32_t posEndParaIndex = 0;
    uint32_t posEndElemIndex = 0;
};
