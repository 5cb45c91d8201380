/*
 * Draws a text selection as filled rectangles with a handle at each end, and turns touches into
 * calls on the delegate. Drawing also records the end points and the hit squares that the touch
 * methods test, so touch handling depends on the last draw. A touch that begins on a handle sets a
 * flag that steers the later moves and the release. Without a flag, a release is taken as a tap on
 * or beside the selection. The rectangles are not changed here: the delegate receives the points.
 */
#include "views/CMKSelectionView.h"

#include "shared/CMKSettingData.h"
#include "core/Device.h"
#include "core/Text.h"
#include "ui/Draw.h"

namespace {

// The handle image of the settings, read once per view that shows it.
std::shared_ptr<const plat::Image> SelectionHandleImage() {
    // With an empty path there is no image, and placeHandle leaves the handle as a bare 16 by 16
    // view.
    const plat::Str path = CMKSettingData::sharedSetting()->selectTextImagePath();
    return path.empty() ? nullptr : plat::Image::fromFile(plat::str::toUtf8(path));
}

}  // namespace

CMKSelectionView::CMKSelectionView(plat::Rect frame) : plat::View(frame), rectArray_(plat::Array::make()) {
    setBackgroundColor(plat::Color::clear());
}

// The comparisons are strict: a point on an edge is outside, and a rectangle of zero width or
// height contains nothing.
bool CMKSelectionView::isInRectInRect(plat::Point point, plat::Rect rect) {
    return point.x > rect.minX() && point.y > rect.minY() && point.x < rect.maxX() && point.y < rect.maxY();
}

void CMKSelectionView::drawRect(plat::Rect) {
    plat::Gc* gc = plat::graphicsGetCurrentContext();
    if (!gc || !rectArray_ || rectArray_->empty()) return;
    const plat::Point origin = frame().origin;
    const auto& rects = rectArray_->items();
    auto bar = [gc](plat::Point from, plat::Point to) {
        gc->setLineWidth(1);
        gc->setRGBStrokeColor(0, 0, 1, 1);
        gc->beginPath();
        gc->moveToPoint(from.x, from.y);
        gc->addLineToPoint(to.x, to.y);
        gc->strokePath();
    };
    // Order matters: the first rectangle gives the start point and the last gives the end point. A
    // single rectangle gives both.
    for (size_t i = 0; i < rects.size(); ++i) {
        const plat::Rect r = rects[i].toRect();
        if (i == 0) {
            ptStart_ = r.origin;
            setStartPointViewPos(ptStart_);
            // This square is centred on the start edge and sits on top of the rectangle; the end's
            // square hangs below the last one.
            rcStartRect_ = plat::Rect(r.minX() - kHandleSide / 2, r.minY() - kHandleSide, kHandleSide, kHandleSide);
            bar(plat::Point(r.minX(), r.minY()), plat::Point(r.minX(), r.maxY()));
        }
        gc->setRGBFillColor(0.05, 0.47, 0.85, 0.36);
        gc->fillRect(r.offsetBy(-origin.x, -origin.y));
        if (i + 1 == rects.size()) {
            ptEnd_ = plat::Point(r.maxX(), r.maxY());
            setEndPointViewPos(ptEnd_);
            rcEndRect_ = plat::Rect(r.maxX() - kHandleSide / 2, r.maxY(), kHandleSide, kHandleSide);
            bar(plat::Point(r.maxX(), r.minY()), plat::Point(r.maxX(), r.maxY()));
        }
    }
}

// Creates the handle on first use and only moves it afterwards, so repeated draws don't add more
// subviews.
void CMKSelectionView::placeHandle(std::shared_ptr<plat::ImageView>& handle, plat::Point point, double dy) {
    if (handle) {
        handle->setCenter(plat::Point(point.x, point.y + dy));
        return;
    }
    handle = std::make_shared<plat::ImageView>(plat::Rect(point.x, point.y, 16, 16));
    handle->setCenter(plat::Point(point.x, point.y + dy));
    if (auto image = SelectionHandleImage()) {
        handle->setImage(image);
        // Sized to the image, its top-left corner kept.
        const plat::Rect at = handle->frame();
        handle->setFrame(plat::Rect(at.origin, image->size()));
    }
    addSubview(handle);
}

// The offset is half the 16-point handle: for a start at (100, 200) the centre is (100, 192), so a
// bare handle spans y 184 to 200 and ends at the point.
void CMKSelectionView::setStartPointViewPos(plat::Point point) { placeHandle(startPointView_, point, -8); }

void CMKSelectionView::setEndPointViewPos(plat::Point point) { placeHandle(endPointView_, point, 8); }

void CMKSelectionView::touchesBeganWithEvent(const plat::TouchSet& touches, const plat::Event&) {
    if (touches.empty()) return;
    const plat::Point at = touches.front()->locationInView(this);
    ptClick_ = at;
    auto delegate = selectDelegate();
    // A negative inset enlarges the square, making the handle easier to hit. The start is tested
    // first, so it wins where the two enlarged squares overlap.
    if (isInRectInRect(at, rcStartRect_.insetBy(-kHandleReach, -kHandleReach))) {
        bChangedStartPoint_ = true;
        if (delegate) delegate->beginChangeSelectStartPointEnd(at, ptEnd_);
    } else if (isInRectInRect(at, rcEndRect_.insetBy(-kHandleReach, -kHandleReach))) {
        bChangedEndPoint_ = true;
        if (delegate) delegate->beginChangeSelectEndPointEnd(ptStart_, at);
    }
}

void CMKSelectionView::touchesMovedWithEvent(const plat::TouchSet& touches, const plat::Event&) {
    if (touches.empty()) return;
    const plat::Point at = touches.front()->locationInView(this);
    auto delegate = selectDelegate();
    if (!delegate) return;
    if (bChangedStartPoint_)
        delegate->changingSelectStartPointEnd(at, ptEnd_);
    else if (bChangedEndPoint_)
        delegate->changingSelectEndPointEnd(ptStart_, at);
}

void CMKSelectionView::endTouch(const plat::TouchSet& touches, bool cancelled) {
    if (touches.empty()) return;
    const plat::Point at = touches.front()->locationInView(this);
    // The delegate may let this view go.
    auto keep = shared_from_this();
    auto delegate = selectDelegate();
    if (bChangedStartPoint_) {
        // The flag is cleared before the delegate is called, so the drag is already over when the
        // delegate runs.
        bChangedStartPoint_ = false;
        isInCurrentRect_ = true;
        if (delegate) delegate->didChangedSelectStartPointEnd(at, ptEnd_);
    } else if (bChangedEndPoint_) {
        bChangedEndPoint_ = false;
        isInCurrentRect_ = true;
        if (delegate) delegate->didChangedSelectEndPointEnd(ptStart_, at);
    } else if (cancelled) {
        // A cancelled touch is reported only if the last finished touch was neither a handle drag
        // nor a tap inside the selection.
        if (!isInCurrentRect_ && delegate) delegate->selectCancelled(at);
    } else {
        // A tap: on the selection (with a margin) or beside it.
        const double margin = plat::Device::profile().idiom == plat::Idiom::Pad ? kTabletTapMargin : kPhoneTapMargin;
        bool inside = false;
        // One hit is enough. With a margin of 10, a rectangle from x 100 to 200 would accept x
        // between 90 and 210.
        for (const plat::Value& value : rectArray_->items())
            inside = inside || isInRectInRect(at, value.toRect().insetBy(-margin, -margin));
        isInCurrentRect_ = inside;
        if (!delegate) return;
        if (inside)
            delegate->showSelectionMenu();
        else
            delegate->removeSelectionView(this);
    }
}

void CMKSelectionView::touchesEndedWithEvent(const plat::TouchSet& touches, const plat::Event&) {
    endTouch(touches, false);
}

void CMKSelectionView::touchesCancelledWithEvent(const plat::TouchSet& touches, const plat::Event&) {
    endTouch(touches, true);
}
