// CMKDocPageGroupView: a page group, the view in which a reading view shows
// one page cell, or two cells side by side in the two-page layouts, with a
// thin separator image between them in layout 2. The group computes its
// cells' geometry from the page sizes the engine reports, scales its cells
// for a zoom factor and hands page loading to its reading view.
//
// View layouts (nViewLayout): 0 and 1 one cell (1 gives the page data fit
// type 1, the page scaled by its width), 2 two cells with the separator, 3
// two cells without it.
//
// A group is a view: its operations are for the main thread, except
// setLayerZeroImageRight, which hands the cells' images to main without
// waiting, and the page-load requests, which run on the reading view's
// loading queue and go straight to the reading view.
#pragma once
#include <cstdint>
#include <memory>
#include "views/CMKDocPageView.h"
#include "core/Geometry.h"
#include "core/Threads.h"
#include "ui/Controls.h"

class CMKDocPageGroupView;
class CMKReadingDocDelegate;

// The reading view's side of page loading: fills `group` with the page
// after or before it.
class CMKDocPageGroupViewDelegate {
public:
    virtual ~CMKDocPageGroupViewDelegate() = default;
    virtual void loadNextPageWithGetData(const std::shared_ptr<CMKDocPageGroupView>& group, bool getData) = 0;
    virtual void loadPreviousPageWithGetData(const std::shared_ptr<CMKDocPageGroupView>& group, bool getData) = 0;
};

class CMKDocPageGroupView : public plat::View {
public:
    // The separator image's size in points.
    static constexpr double kSeparatorWidth = 3;
    static constexpr double kSeparatorHeight = 768;

    // initWithFrame: takes touches; rcCellOriginal starts as the frame; the
    // loading flag is clear.
    explicit CMKDocPageGroupView(plat::Rect frame);
    ~CMKDocPageGroupView() override;

    // Creates, sizes and removes cells for the layout; any layout other than
    // 0 to 3 changes no cell. The cells' page data get fit type 1 for layout
    // 1, else 0.
    void setLayout(int32_t layout);
    // setLayout with the group's current frame in place of rcInitFrame, the
    // fit types left alone.
    void resetViewsBoundsByScaleView();
    // Places the cells for the left and right page sizes at zoom 1: their
    // frames, their page data's rcViewMinimumPage, the group's bounds (two
    // pages) and rcCellOriginal within rcInitFrame.
    void setBaseRectfromSizeWithRightSize(plat::Size left, plat::Size right);
    // Scales the group's bounds and its cells' frames by `scale`; each
    // cell's page data gets its frame as rcPage.
    void zoomToFitScale(double scale);
    // bDrawPart of both cells' page data.
    void setIsDrawPart(bool drawPart);
    // From any thread: the cells show the images (the right one only in the
    // two-page layouts), handed to main without waiting.
    void setLayerZeroImageRight(std::shared_ptr<const plat::Image> left, std::shared_ptr<const plat::Image> right);
    // The same, on main, at once.
    void setLayerZeroImageWaitMainThreadRight(std::shared_ptr<const plat::Image> left,
                                              std::shared_ptr<const plat::Image> right);
    // Layout 2: shows the separator (its white variant when `white`) in the
    // middle of the group, in front; any other layout removes it.
    void setSperatedImage(bool white);
    void removeSeperatedImageView();
    // Only stores the flag.
    void setSeperatedImageisWhite(bool white) { bSeperateWhite_ = white; }
    // rcInitFrame, the bounds and the separator flag of `other`.
    void setOtherDatafrom(const CMKDocPageGroupView& other);
    // Ask the cell delegate to fill this group with the page before or
    // after it (run as operations of the reading view's loading queue).
    void loadPreviousPage(bool getData);
    void loadNextPage(bool getData);
    // Stores a non-zero count (and calls the empty hook setPageView); zero
    // is ignored.
    void setCount(int64_t count);
    void setPageView() {}
    // Withdraws the delayed performs aimed at the group, then waits while
    // the loading flag is set. Nothing sets the flag, so it returns at once.
    void waitingThread();
    void loadPreviousPageOnThread() {}
    void loadNextPageOnThread() {}

    std::shared_ptr<CMKDocPageView> imageViewLeft() const { return imageViewLeft_.lock(); }
    std::shared_ptr<CMKDocPageView> imageViewRight() const { return imageViewRight_.lock(); }
    std::shared_ptr<plat::ImageView> seperatedImageView() const { return seperatedImageView_; }
    plat::Rect rcInitFrame() const { return rcInitFrame_; }
    void setRcInitFrame(plat::Rect rect) { rcInitFrame_ = rect; }
    int32_t nViewLayout() const { return nViewLayout_; }
    plat::Rect rcCellOriginal() const { return rcCellOriginal_; }
    // Stored rounded outward to whole points.
    void setRcCellOriginal(plat::Rect rect) { rcCellOriginal_ = rect.integral(); }
    bool bSeperateWhite() const { return bSeperateWhite_; }
    std::shared_ptr<CMKDocPageGroupViewDelegate> cellViewDelegate() const { return cellViewDelegate_.lock(); }
    void setCellViewDelegate(std::weak_ptr<CMKDocPageGroupViewDelegate> delegate) {
        cellViewDelegate_ = std::move(delegate);
    }
    std::shared_ptr<CMKReadingDocDelegate> readingViewDelegate() const { return readingViewDelegate_.lock(); }
    void setReadingViewDelegate(std::weak_ptr<CMKReadingDocDelegate> delegate) {
        readingViewDelegate_ = std::move(delegate);
    }
    int32_t nDocFormat() const { return nDocFormat_; }
    void setNDocFormat(int32_t format) { nDocFormat_ = format; }
    int64_t count() const { return count_; }

private:
    void layoutCells(int32_t layout, plat::Rect space, bool setFitType);
    std::shared_ptr<CMKDocPageView> makeCell(plat::Rect frame);
    // Held by the view hierarchy.
    std::weak_ptr<CMKDocPageView> imageViewLeft_;
    std::weak_ptr<CMKDocPageView> imageViewRight_;
    std::shared_ptr<plat::ImageView> seperatedImageView_;
    bool bSeperateWhite_ = false;
    int32_t nViewLayout_ = 0;
    int32_t nDocFormat_ = 0;
    int64_t count_ = 0;
    plat::Rect rcInitFrame_;
    plat::Rect rcCellOriginal_;
    std::weak_ptr<CMKDocPageGroupViewDelegate> cellViewDelegate_;
    std::weak_ptr<CMKReadingDocDelegate> readingViewDelegate_;
    plat::Condition conditionloadPages_;
    bool isloadingPages_ = false;
};
