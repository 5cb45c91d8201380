// CMKSelectionView: the overlay of a text selection over the page group
// view (its frame is the group's bounds, so its coordinates are the
// group's). It fills the selection's rectangles, strokes the start bar on
// the first rectangle's left edge and the end bar on the last one's right
// edge, shows the handle image above the start and below the end, and
// turns touches into drags of a handle, a tap on the selection (the menu
// again) or a tap beside it (the selection dismissed), reported to its
// ReadingSelectViewDelegate. Main thread only.
#pragma once

#include <memory>

#include "core/Value.h"
#include "ui/Controls.h"
#include "ui/View.h"

class CMKSelectionView;

// What the selection view reports; every point is in its coordinates, the
// first the selection's start, the second its end.
class ReadingSelectViewDelegate {
public:
    virtual ~ReadingSelectViewDelegate() = default;
    virtual void beginChangeSelectStartPointEnd(plat::Point start, plat::Point end) = 0;
    virtual void beginChangeSelectEndPointEnd(plat::Point start, plat::Point end) = 0;
    virtual void changingSelectStartPointEnd(plat::Point start, plat::Point end) = 0;
    virtual void changingSelectEndPointEnd(plat::Point start, plat::Point end) = 0;
    virtual void didChangedSelectStartPointEnd(plat::Point start, plat::Point end) = 0;
    virtual void didChangedSelectEndPointEnd(plat::Point start, plat::Point end) = 0;
    virtual void selectCancelled(plat::Point point) = 0;
    virtual void removeSelectionView(CMKSelectionView* view) = 0;
    virtual void showSelectionMenu() = 0;
};

class CMKSelectionView : public plat::View {
public:
    // The overlay's tag in the page group view.
    static constexpr int64_t kTag = 30000;
    // The handles' areas, how far a touch may be outside one and still take
    // it, and the tap margin around the rectangles on a tablet and a phone.
    static constexpr double kHandleSide = 10;
    static constexpr double kHandleReach = 20;
    static constexpr double kTabletTapMargin = 20;
    static constexpr double kPhoneTapMargin = 10;

    // A clear view without rectangles.
    explicit CMKSelectionView(plat::Rect frame);
    void drawRect(plat::Rect rect) override;
    void touchesBeganWithEvent(const plat::TouchSet& touches, const plat::Event& event) override;
    void touchesMovedWithEvent(const plat::TouchSet& touches, const plat::Event& event) override;
    void touchesEndedWithEvent(const plat::TouchSet& touches, const plat::Event& event) override;
    void touchesCancelledWithEvent(const plat::TouchSet& touches, const plat::Event& event) override;
    // Whether the point lies strictly inside the rectangle.
    static bool isInRectInRect(plat::Point point, plat::Rect rect);
    // The handle image centred 8 points above the start point and below
    // the end point (made on first use at 16 x 16, then sized to the image).
    void setStartPointViewPos(plat::Point point);
    void setEndPointViewPos(plat::Point point);

    std::shared_ptr<plat::Array> rectArray() const { return rectArray_; }
    void setRectArray(std::shared_ptr<plat::Array> rects) { rectArray_ = rects ? std::move(rects) : plat::Array::make(); }
    std::shared_ptr<ReadingSelectViewDelegate> selectDelegate() const { return selectDelegate_.lock(); }
    void setSelectDelegate(std::weak_ptr<ReadingSelectViewDelegate> delegate) { selectDelegate_ = std::move(delegate); }
    std::shared_ptr<plat::View> viewToMagnify() const { return viewToMagnify_.lock(); }
    void setViewToMagnify(std::weak_ptr<plat::View> view) { viewToMagnify_ = std::move(view); }
    plat::Rect rcStartRect() const { return rcStartRect_; }
    plat::Rect rcEndRect() const { return rcEndRect_; }
    bool bChangedStartPoint() const { return bChangedStartPoint_; }
    bool bChangedEndPoint() const { return bChangedEndPoint_; }
    plat::Point ptStart() const { return ptStart_; }
    plat::Point ptEnd() const { return ptEnd_; }
    plat::Point ptClick() const { return ptClick_; }
    bool isInCurrentRect() const { return isInCurrentRect_; }
    void setIsInCurrentRect(bool inside) { isInCurrentRect_ = inside; }
    std::shared_ptr<plat::ImageView> startPointView() const { return startPointView_; }
    std::shared_ptr<plat::ImageView> endPointView() const { return endPointView_; }

private:
    void placeHandle(std::shared_ptr<plat::ImageView>& handle, plat::Point point, double dy);
    void endTouch(const plat::TouchSet& touches, bool cancelled);

    std::shared_ptr<plat::Array> rectArray_;
    std::weak_ptr<plat::View> viewToMagnify_;
    std::weak_ptr<ReadingSelectViewDelegate> selectDelegate_;
    plat::Rect rcStartRect_, rcEndRect_;
    bool bChangedStartPoint_ = false;
    bool bChangedEndPoint_ = false;
    plat::Point ptStart_, ptEnd_;
    std::shared_ptr<plat::ImageView> startPointView_, endPointView_;
    plat::Point ptClick_;
    bool isInCurrentRect_ = false;
};
