// CMKDocPageView: a page cell, the image view that shows the rendered image
// of one page inside a page group (CMKDocPageGroupView). While the page is
// zoomed a second cell, the part view, lies on top of it with a sharper
// image of the visible part only. Each cell carries the page data of its
// page, through which the engine and the page controller know the page
// number, the page rectangle, the part rectangle and the fit type.
//
// A cell is a view and lives on the main thread: every operation is for the
// main thread except drawTitledLayerImageDrawRect, which hands its work to
// main without waiting.
#pragma once
#include <cstdint>
#include <memory>
#include "engines/base/CMKDocPageData.h"
#include "core/Geometry.h"
#include "ui/Controls.h"

class CMKDocPageView : public plat::ImageView {
public:
    // initWithFrame: takes touches, not opaque.
    explicit CMKDocPageView(plat::Rect frame);
    // initWithURL:page:password: the arguments are not used: a cell with
    // the zero frame.
    static std::shared_ptr<CMKDocPageView> initWithURLPagePassword(const plat::Str& path, int64_t page,
                                                                  const plat::Str& password);
    ~CMKDocPageView() override;

    // The frame rounded outward to whole points. (Hides View::setFrame: set a
    // cell's frame through this class.)
    void setFrame(plat::Rect frame);

    // Shows `image`, brings the part view (if any) to the front and marks
    // the cell for redisplay.
    void drawBackgroundImage(std::shared_ptr<const plat::Image> image);
    // From any thread: has drawTitledLayerImageOnMainThread run on main
    // with the image and the rectangle, without waiting.
    void drawTitledLayerImageDrawRect(std::shared_ptr<const plat::Image> image, plat::Rect rect);
    // Replaces the part view by a new cell of frame `rect` (clipping to its
    // bounds) that shows `image`.
    void drawTitledLayerImageOnMainThread(std::shared_ptr<const plat::Image> image, plat::Rect rect);
    void removePartView();
    // The part view, or this cell when there is none.
    CMKDocPageView* getViewVisible();
    std::shared_ptr<CMKDocPageView> viewVisible() const { return viewVisible_.lock(); }
    // A page image is shown, or a part view is held.
    bool hasImage() const;
    // A new image of what the cell shows, part view included, at the
    // screen's scale (1 when the screen tells none).
    std::shared_ptr<const plat::Image> getMergeImage();
    // rcPart of the page data (nothing without page data).
    void setPartRect(plat::Rect rect);
    // New page data of the book type's class (0 DRUX, 2 plain text, 3 EPUB,
    // any other the PDF class): page 1, fit type 0, and rcPage,
    // rcViewMinimumPage and rcPart the cell's own (0, 0, width, height).
    void setDocPageDataType(int32_t docFormat);
    // Does nothing.
    void highlightPageLinks() {}

    std::shared_ptr<CMKDocPageData> docPageData() const { return docPageData_; }
    void setDocPageData(std::shared_ptr<CMKDocPageData> pageData) { docPageData_ = std::move(pageData); }
    int32_t nDocFormat() const { return nDocFormat_; }
    void setNDocFormat(int32_t format) { nDocFormat_ = format; }
    std::shared_ptr<plat::Object> drawLayerDelegate() const { return drawLayerDelegate_.lock(); }
    void setDrawLayerDelegate(std::weak_ptr<plat::Object> delegate) { drawLayerDelegate_ = std::move(delegate); }

private:
    std::shared_ptr<CMKDocPageData> docPageData_;
    // Held by the view hierarchy.
    std::weak_ptr<CMKDocPageView> viewVisible_;
    int32_t nDocFormat_ = 0;
    std::weak_ptr<plat::Object> drawLayerDelegate_;
};
