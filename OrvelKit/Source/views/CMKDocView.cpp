/*
 * Implements the scrolling reading view around one current page group, which holds one or two page
 * cells. Layout creates or reuses that group, and scrolling and zooming then work on its frame,
 * measured against rcInitFrame_ and dScale_. From the scroll offset the code derives which part of
 * each cell is visible and stores it in the cells' page data. Points are mapped back through the
 * group to a cell and its page number. Single-finger vertical swipes change the brightness, with
 * scrolling switched off until the touch ends.
 */
#include "views/CMKDocView.h"
#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include "shared/CMKSettingData.h"
#include "core/Device.h"
#include "core/Runtime.h"

CMKDocView::CMKDocView(plat::Rect frame) : CMKScrollView(frame) {
    setAutoresizesSubviews(true);
    setUserInteractionEnabled(true);
    setScrollEnabled(true);
    setContentMode(plat::ContentMode::Redraw);
    setAutoresizingMask(plat::kFlexibleWidth | plat::kFlexibleHeight);
    setBackgroundColor(plat::Color::clear());
}

CMKDocView::~CMKDocView() { CMKDocView::teardown(); }

// Cancelling comes first so that the wait covers only operations that have already begun; the
// queue is released once it is idle. A second call finds no queue and returns, which lets the
// destructor run this again after an explicit teardown.
void CMKDocView::teardown() {
    if (!loadingQueue_) return;
    loadingQueue_->cancelAll();
    loadingQueue_->waitUntilAllFinished();
    loadingQueue_.reset();
}

void CMKDocView::setLayout(int32_t layout) {
    nViewLayout_ = layout;
    initLayout();
}

// The first subview with the tag decides: if it is not a page group the result is null and the
// search does not go on, so tags have to be unique among the subviews.
std::shared_ptr<CMKDocPageGroupView> CMKDocView::groupForTag(int64_t tag) const {
    for (const auto& subview : subviews())
        if (subview->tag() == tag) return std::dynamic_pointer_cast<CMKDocPageGroupView>(subview);
    return nullptr;
}

void CMKDocView::setImageViewScaleView() {
    if (!loadingQueue_) loadingQueue_ = std::make_unique<plat::OperationQueue>("CMKDocView.loadPages", 1);
    const plat::Rect frame(0, 0, rcInitFrame_.size.width, rcInitFrame_.size.height);
    // A group that already exists is kept with its cells, page data and delegates; only its frame,
    // initial frame and book format are refreshed. This makes repeated layout calls cheap and
    // keeps a single current group.
    if (auto current = getCurrentReadingPageView()) {
        current->setFrame(frame);
        current->setRcInitFrame(frame);
        current->setNDocFormat(nDocFormat_);
        return;
    }
    auto controller = readingDocDelegate();
    auto group = std::make_shared<CMKDocPageGroupView>(frame);
    group->setTag(kTagCurrentCell);
    // The controller may be absent. The group is then still built, without page data from here and
    // with the separator flag false.
    if (controller) controller->setPageDataForTag(group, CMKReadingDocDelegate::kTagCurrent);
    group->setNDocFormat(nDocFormat_);
    group->setRcInitFrame(rcInitFrame_);
    group->setBackgroundColor(plat::Color::clear());
    group->setSeperatedImageisWhite(controller && controller->isShowWhiteSeperate());
    group->setContentMode(plat::ContentMode::ScaleAspectFit);
    group->setReadingViewDelegate(controller);
    group->setUserInteractionEnabled(true);
    // The subview relation is the view's only hold on the group.
    addSubview(group);
}

void CMKDocView::initLayout() {
    // The group has to exist before setLayout can give it cells, so this step comes first. The
    // zoom factor goes back to 1 because the cells are laid out afresh.
    setImageViewScaleView();
    dScale_ = 1.0;
    if (auto current = getCurrentReadingPageView()) current->setLayout(nViewLayout_);
    plat::Color background = plat::Color::clear();
    auto controller = readingDocDelegate();
    // Only strategy 1 takes the background from the settings, and there a colour wins over an
    // image. With neither set, or with another strategy, the view stays clear.
    if (controller && controller->getDocStrategy() == 1) {
        auto settings = CMKSettingData::sharedSetting();
        if (auto color = settings->backgroundColor())
            background = *color;
        else if (auto image = settings->backgroundImage())
            background = plat::Color::colorWithPatternImage(image);
    }
    setBackgroundColor(background);
}

void CMKDocView::clearImageView() {
    // Neighbours go first, since clearEdgeImage reads the current group's frame for the content
    // size; the group itself is removed last.
    clearEdgeImage();
    if (auto current = getCurrentReadingPageView()) current->removeFromSuperview();
}

void CMKDocView::layoutPreviousPage(const std::shared_ptr<CMKDocPageGroupView>& group) {
    auto current = getCurrentReadingPageView();
    if (current && group) group->setOtherDatafrom(*current);
}

void CMKDocView::layoutNextPage(const std::shared_ptr<CMKDocPageGroupView>& group) {
    auto current = getCurrentReadingPageView();
    if (current && group) group->setOtherDatafrom(*current);
}

void CMKDocView::updateTurnPageStatus() {
    // These are copies, so a later change in the settings shows in the three flags only after
    // another call.
    auto settings = CMKSettingData::sharedSetting();
    bHorizontalTurnPage_ = settings->bEnableHorizontalPage();
    bVerticalTurnPage_ = settings->bEnableVerticalPage();
    bLockedPageDirection_ = settings->bDirectionReverse();
}

// ---- Zoom and sharp parts -----------------------------------------------------------------------

void CMKDocView::centerImage() {
    // Each axis is handled alone: where the group is smaller than rcInitFrame_ the scroll offset
    // becomes 0 and the spare room is split evenly. With an initial width of 768 and a group width
    // of 501, half the rest is 133.5 and x becomes 133. On an axis where the group fills the
    // space, its origin becomes 0 and the offset stays.
    auto current = getCurrentReadingPageView();
    if (!current) return;
    plat::Rect frame = current->frame();
    plat::Point offset = contentOffset();
    double x = 0, y = 0;
    // Halved in double precision, floored in single precision.
    if (frame.size.width < rcInitFrame_.size.width) {
        offset.x = 0;
        x = std::floor(static_cast<float>((rcInitFrame_.size.width - frame.size.width) / 2));
    }
    if (frame.size.height < rcInitFrame_.size.height) {
        offset.y = 0;
        y = std::floor(static_cast<float>((rcInitFrame_.size.height - frame.size.height) / 2));
    }
    // The offset is written only when it differs, which avoids needless scroll updates.
    if (offset != contentOffset()) setContentOffset(offset);
    current->setFrame(plat::Rect(x, y, frame.size.width, frame.size.height));
}

void CMKDocView::resetImageViewScaleFrame() {
    if (auto current = getCurrentReadingPageView()) {
        plat::Rect frame = current->frame();
        current->setFrame(plat::Rect(0, 0, frame.size.width, frame.size.height));
    }
    centerImage();
}

void CMKDocView::zoomToRectByScale(double scale) { setZoomScaleAnimated(scale, true); }

void CMKDocView::zoomToRectBydoubleTapWidthHeight(plat::Point point, double width, double height) {
    // The rectangle is centred on the tapped point: a tap at (300, 400) with width 200 and height
    // 100 gives the origin (200, 350).
    zoomToRectAnimated(plat::Rect(point.x - width / 2, point.y - height / 2, width, height), true);
}

void CMKDocView::setIsDrawPart() {
    if (auto current = getCurrentReadingPageView()) current->setIsDrawPart(bDrawPart_);
}

void CMKDocView::removePartView() {
    auto current = getCurrentReadingPageView();
    if (!current) return;
    if (auto left = current->imageViewLeft()) left->removePartView();
    if (auto right = current->imageViewRight()) right->removePartView();
}

void CMKDocView::setDrawPartStatus() {
    // The offset is saved before the call because setDrawPartRect works from ptOffset_, not from
    // the live scroll position.
    ptOffset_ = contentOffset();
    setDrawPartRect();
}

void CMKDocView::scrollViewWillBeginDragging() {
    bDraggedEnd_ = false;
    setDrawPartStatus();
}

void CMKDocView::setDrawPartRect() {
    // Computes the visible rectangle in the group's coordinates and shares it out between the
    // cells as their rcPart. Every lookup may come back null, and each write is guarded by its own
    // check, so a group with one cell or without page data passes through.
    auto current = getCurrentReadingPageView();
    auto left = current ? current->imageViewLeft() : nullptr;
    auto right = current ? current->imageViewRight() : nullptr;
    auto leftData = left ? left->docPageData() : nullptr;
    auto rightData = right ? right->docPageData() : nullptr;
    const plat::Rect cell = current ? current->frame() : plat::Rect();
    const double width = frame().size.width, height = frame().size.height;
    // A starting value for the left page; it remains only when none of the cases below stores
    // another rectangle.
    if (leftData) leftData->setRcPart(frame());
    // The offset can lie beyond a page that has just become smaller, so each coordinate is held to
    // at most the group's size.
    const plat::Rect visible(std::min(ptOffset_.x, cell.size.width), std::min(ptOffset_.y, cell.size.height), width,
                             height);
    // Part drawing needs the group to exceed the view in both directions. A group of 900 by 700 in
    // a view of 768 by 1024 is wider but not taller, so it counts as whole: both pages get the
    // group's frame as their part and bDrawPart_ is cleared.
    if (!(cell.size.width > width && cell.size.height > height)) {
        if (leftData) leftData->setRcPart(cell);
        if (rightData) rightData->setRcPart(cell);
        bDrawPart_ = false;
        setIsDrawPart();
        return;
    }
    bDrawPart_ = true;
    setIsDrawPart();
    if (nViewLayout_ == 0 || nViewLayout_ == 1) {
        if (left && leftData) {
            // The part is stored in the cell's own coordinates, so the origin is converted from
            // the group; the size remains that of the view.
            const plat::Point origin = left->convertPointFromView(visible.origin, current.get());
            leftData->setRcPart(plat::Rect(origin.x, origin.y, width, height));
        }
        return;
    }
    if (nViewLayout_ != 2 && nViewLayout_ != 3) return;
    const plat::Rect lf = left ? left->frame() : plat::Rect();
    const plat::Rect rf = right ? right->frame() : plat::Rect();
    auto setParts = [&](plat::Rect leftPart, plat::Rect rightPart) {
        if (leftData) leftData->setRcPart(leftPart);
        if (rightData) rightData->setRcPart(rightPart);
    };
    // In a spread the left cell's width marks the start of the right page. With a left width of
    // 800 and a visible range from x 500 to 1268, the left part is 300 wide from x 500 and the
    // right part 468 wide from x 0, together the 768 visible points. When the left cell holds the
    // whole range, the right page gets an empty part.
    if (visible.intersects(lf)) {
        if (lf.contains(visible))
            setParts(visible, plat::Rect());
        else
            setParts(plat::Rect(visible.origin.x, visible.origin.y, lf.size.width - visible.origin.x, height),
                     plat::Rect(0, visible.origin.y, visible.maxX() - lf.size.width, height));
    } else if (rf.contains(visible)) {
        // Only the right page is visible, so the left width is subtracted from x: with a left
        // width of 800, a visible x of 900 becomes 100 in the right page.
        setParts(plat::Rect(), plat::Rect(visible.origin.x - lf.size.width, visible.origin.y, width, height));
    }
}

// ---- Offset animation, locked position and direction lock ----------------------------------------

void CMKDocView::setOffsetAnimation(plat::Point offset) {
    ++offsetAnimationCount_;
    // The completion holds the view: it must run even when the scene lets
    // the view go while the animation runs.
    auto self = std::static_pointer_cast<CMKDocView>(shared_from_this());
    plat::View::animateWithDurationAnimationsCompletion(
        0.2, [self, offset] { self->setContentOffset(offset); }, [self](bool) { self->endAnimation(); });
}

void CMKDocView::endAnimation() {
    // The count is lowered before the zoom check, so every completed animation balances its
    // increment even when the remaining steps are skipped during a zoom.
    --offsetAnimationCount_;
    if (getIsZooming()) return;
    setLockedPosition();
    scrollViewDidEndScrollingAnimation();
}

void CMKDocView::disableHorizontalDragging() {
    if (!CMKSettingData::sharedSetting()->bDirectionReverse() || bDraggedEnd_ || bBeganZooming_) return;
    // While a drag lasts, x is put back to ptWhenDragging_ and y follows the finger, so the page
    // moves only vertically.
    setContentOffset(plat::Point(ptWhenDragging_.x, contentOffset().y));
}

void CMKDocView::clearEdgeImage() {
    auto current = getCurrentReadingPageView();
    plat::Point offset = contentOffset();
    // The current group is given the place it has when it stands alone, at the present zoom,
    // before the neighbours are removed.
    if (current) current->setFrame(getZoomedFrameFromOriginal(current->rcCellOriginal()));
    if (auto left = getLeftReadingPageView()) {
        // Removing the left neighbour moves the content left by that neighbour's right edge plus
        // the page gap, and the offset has to follow or the text would jump. With an edge at 768,
        // a gap of 20 and an offset of 800, the new x is 12. The upper neighbour is treated alike
        // in y; the right and lower ones lie after the current page and need no correction.
        offset.x = contentOffset().x - (left->frame().maxX() + static_cast<double>(nDisOfTwoPage_));
        left->removeFromSuperview();
    }
    if (auto right = getRightReadingPageView()) right->removeFromSuperview();
    if (auto up = getUpReadingPageView()) {
        offset.y -= up->frame().maxY() + static_cast<double>(nDisOfTwoPage_);
        up->removeFromSuperview();
    }
    if (auto down = getDownReadingPageView()) down->removeFromSuperview();
    setContentOffset(offset);
    setContentSize(current ? current->frame().size : plat::Size());
    // The bounds take the frame's size; their origin is the offset just set
    // (a zero origin would scroll the view back to the start).
    setBounds(plat::Rect(offset.x, offset.y, frame().size.width, frame().size.height));
}

void CMKDocView::setNextReadingPageCellView(const std::shared_ptr<CMKDocPageGroupView>& group) {
    if (auto controller = readingDocDelegate()) controller->toNextDocPageCellView(true, group);
}

void CMKDocView::setPreviousReadingPageCellView(const std::shared_ptr<CMKDocPageGroupView>& group) {
    if (auto controller = readingDocDelegate()) controller->toPreviousDocPageCellView(true, group);
}

// ---- Hit mapping ------------------------------------------------------------------------------

std::shared_ptr<CMKDocPageView> CMKDocView::getReadingDocPageByAniPoint(plat::Point point) {
    // The point is expected in the group's coordinates. Layouts 0 and 1 give the left cell for any
    // point, and a spread without a left cell uses 0 as the boundary.
    auto current = getCurrentReadingPageView();
    if (!current) return nullptr;
    auto left = current->imageViewLeft();
    // A point exactly on the left cell's width still belongs to the left page.
    if (nViewLayout_ >= 2 && point.x > (left ? left->frame().size.width : 0)) return current->imageViewRight();
    return left;
}

plat::Point CMKDocView::convertPointFromSuperView(plat::Point point) {
    auto current = getCurrentReadingPageView();
    if (!current) return point;
    // The conversion takes two steps, since the cell can be chosen only once the point is in the
    // group's coordinates. Without a group the point comes back unchanged, and without a cell it
    // stays in group coordinates.
    const plat::Point inGroup = current->convertPointFromView(point, superview());
    auto cell = getReadingDocPageByAniPoint(inGroup);
    return cell ? cell->convertPointFromView(inGroup, current.get()) : inGroup;
}

static int64_t cmkDocViewPageNumberOf(const std::shared_ptr<CMKDocPageView>& cell) {
    auto data = cell ? cell->docPageData() : nullptr;
    // 0 stands for no page: it is returned when the cell or its page data is missing.
    return data ? data->nPageNumber() : 0;
}

int64_t CMKDocView::getPageNumberfromAnimationViewPoint(plat::Point point) {
    return cmkDocViewPageNumberOf(getReadingDocPageByAniPoint(point));
}

int64_t CMKDocView::getPageNumberfromPoint(plat::Point point) {
    auto current = getCurrentReadingPageView();
    if (!current) return 0;
    // The point is in the superview's coordinates here, whereas
    // getPageNumberfromAnimationViewPoint takes one already converted to the group's.
    return getPageNumberfromAnimationViewPoint(current->convertPointFromView(point, superview()));
}

std::shared_ptr<CMKDocPageView> CMKDocView::getImageViewByNumber(int64_t page) {
    auto left = getImageViewFirst();
    if (left && cmkDocViewPageNumberOf(left) == page) return left;
    // The second cell is returned without comparing its number, so callers get it, or null if
    // there is none, for every page that is not the first cell's.
    return getImageViewSecond();
}

plat::Rect CMKDocView::getRectFromPageNumber(int64_t page) {
    auto cell = getImageViewByNumber(page);
    return cell ? cell->frame() : plat::Rect();
}

plat::Rect CMKDocView::getImageViewFirstRect() {
    auto cell = getImageViewFirst();
    return cell ? cell->frame() : plat::Rect();
}

plat::Rect CMKDocView::getImageViewSecondRect() {
    auto cell = getImageViewSecond();
    return cell ? cell->frame() : plat::Rect();
}

std::shared_ptr<CMKDocPageView> CMKDocView::getImageViewByReflowPos(const std::shared_ptr<CMKDocPageGroupView>& group,
                                                                   int64_t paraIndex, int64_t elemIndex) {
    if (!group) return nullptr;
    auto left = group->imageViewLeft();
    if (!left) return group->imageViewRight();
    // Page data that is missing (or of another book type) reads as zeros.
    switch (nDocFormat_) {
    case 0: {
        auto data = std::dynamic_pointer_cast<CMKDRUXDocPageData>(left->docPageData());
        const __DK_FLOWRENDERRESULT result = data ? data->renderResult() : __DK_FLOWRENDERRESULT();
        const int64_t startPara = result.posStart.nParaIndex;
        const int64_t endPara = result.posEnd.nParaIndex;
        const int64_t endElem = result.posEnd.nElemIndex;
        // A page running from paragraph 3 to paragraph 7, element 20, holds (7, 19) but not (7,
        // 20), which goes to the right cell, as does anything in paragraph 2 or 8. In a one-cell
        // group the right cell is null.
        if (startPara > paraIndex || endPara < paraIndex) return group->imageViewRight();
        if (endPara > paraIndex) return left;
        // The page ends inside the position's paragraph: the end element
        // begins the following page.
        return endElem > elemIndex ? left : group->imageViewRight();
    }
    case 2: {
        auto data = std::dynamic_pointer_cast<CMKTXTDocPageData>(left->docPageData());
        const int64_t start = data ? data->startOffset() : 0;
        const int64_t end = data ? data->currentOffset() : 0;
        // For plain text the two arguments are compared as offsets, paraIndex with the page's
        // start and elemIndex with its end. For a page from 1000 to 2000, the pair 1200 and 1300
        // gives the left cell, while 1900 and 2100 gives the right one.
        return (start > paraIndex || end < elemIndex) ? group->imageViewRight() : left;
    }
    default:
        return left;
    }
}

// ---- The brightness swipe -----------------------------------------------------------------------

void CMKDocView::touchesBeganWithEvent(const plat::TouchSet&, const plat::Event& event) {
    const auto& touches = event.allTouches();
    if (touches.size() != 1) return;
    gestureStart_ = touches.front()->locationInView(this);
    // 0 means that this touch has not changed the brightness; touchesEndedWithEvent saves only a
    // value above it.
    newLightDegree_ = 0;
}

void CMKDocView::touchesMovedWithEvent(const plat::TouchSet&, const plat::Event& event) {
    auto settings = CMKSettingData::sharedSetting();
    if (settings->bEnableVerticalPage() || !settings->bEnableAjustLightDegreeByGesture()) return;
    const auto& touches = event.allTouches();
    if (touches.size() != 1) return;
    const plat::Point point = touches.front()->locationInView(this);
    const double dx = std::fabs(point.x - gestureStart_.x);
    const double dy = std::fabs(point.y - gestureStart_.y);
    // Only a swipe steeper than 30 degrees from the horizontal (a vertical
    // one included) adjusts the brightness.
    if (dy == 0 || (dx != 0 && dy / dx < 0.57735)) return;
    // Scrolling is held off so that the page does not move along with the swipe;
    // touchesEndedWithEvent turns it on again.
    setScrollEnabled(false);
    setDelaysContentTouches(false);
    const double height = plat::Device::screenBounds().size.height;
    const double degree = settings->viewDegree();
    // Twice the whole points travelled, as a share of the screen's height.
    const float change = static_cast<float>(2 * std::trunc(dy) / height);
    // The change is measured from the touch's start and added to the stored degree, so moves do
    // not accumulate. On a screen 1024 high, 256 points give 0.5: from 0.4, an upward swipe leads
    // to 0.9 and a downward one stops at the floor of 0.2.
    if (gestureStart_.y > point.y)
        newLightDegree_ = std::min(degree + change, 1.0);
    else
        newLightDegree_ = std::max(degree - change, 0.2);
    if (auto controller = readingDocDelegate()) controller->setLightDegree(newLightDegree_);
}

void CMKDocView::touchesEndedWithEvent(const plat::TouchSet&, const plat::Event&) {
    if (newLightDegree_ > 0) {
        if (auto controller = readingDocDelegate()) controller->saveLightDegree(newLightDegree_);
        CMKSettingData::sharedSetting()->setViewDegree(newLightDegree_);
        newLightDegree_ = 0;
    }
    // This runs for every ended touch, whether or not the brightness was changed.
    setScrollEnabled(true);
    setDelaysContentTouches(true);
}

// ---- Device model -------------------------------------------------------------------------------

std::string CMKDocView::deviceString() {
    static constexpr std::array<std::pair<const char*, const char*>, 17> kModels{{
        {"iPhone1,1", "iPhone 1G"},
        {"iPhone1,2", "iPhone 3G"},
        {"iPhone2,1", "iPhone 3GS"},
        {"iPhone3,1", "iPhone 4"},
        {"iPhone4,1", "iPhone 4S"},
        {"iPhone5,2", "iPhone 5"},
        {"iPhone3,2", "Verizon iPhone 4"},
        {"iPod1,1", "iPod Touch 1G"},
        {"iPod2,1", "iPod Touch 2G"},
        {"iPod3,1", "iPod Touch 3G"},
        {"iPod4,1", "iPod Touch 4G"},
        {"iPad1,1", "iPad"},
        {"iPad2,1", "iPad 2 (WiFi)"},
        {"iPad2,2", "iPad 2 (GSM)"},
        {"iPad2,3", "iPad 2 (CDMA)"},
        {"i386", "Simulator"},
        {"x86_64", "Simulator"},
    }};
    const std::string machine = plat::Device::profile().machine;
    for (const auto& [identifier, name] : kModels)
        if (machine == identifier) return name;
    // An identifier that is not in the table is logged and returned as it is, so the result is not
    // always a readable name.
    plat::Log("NOTE: Unknown device type: " + machine);
    return machine;
}

plat::Rect CMKDocView::getIntialDocPageRect() const {
    plat::Rect rect = rcInitFrame_;
    // In the two-page layouts each page gets half the width: an initial width of 1024 gives 512.
    if (nViewLayout_ == 2 || nViewLayout_ == 3) rect.size.width /= 2;
    return rect;
}

plat::Rect CMKDocView::getKeepZoomedDocPageRect() const {
    // The origin is scaled along with the size, then a spread is halved: a width of 1024 at zoom
    // 1.5 becomes 1536, or 768 for each page.
    plat::Rect rect(rcInitFrame_.origin.x * dScale_, rcInitFrame_.origin.y * dScale_,
                    rcInitFrame_.size.width * dScale_, rcInitFrame_.size.height * dScale_);
    if (nViewLayout_ == 2 || nViewLayout_ == 3) rect.size.width /= 2;
    return rect;
}

plat::Rect CMKDocView::getZoomedFrameFromOriginal(plat::Rect rect) const {
    // The given origin is ignored: the result starts at 0 and is centred on an axis only where it
    // is smaller than rcInitFrame_. A size of 400 by 600 at zoom 1.5 becomes 600 by 900, which
    // within 768 by 1024 lies at (84, 62). Unlike centerImage, this does not round the halves.
    plat::Rect zoomed(0, 0, rect.size.width * dScale_, rect.size.height * dScale_);
    if (zoomed.size.width < rcInitFrame_.size.width) zoomed.origin.x = (rcInitFrame_.size.width - zoomed.size.width) / 2;
    if (zoomed.size.height < rcInitFrame_.size.height)
        zoomed.origin.y = (rcInitFrame_.size.height - zoomed.size.height) / 2;
    return zoomed;
}

std::shared_ptr<CMKDocPageView> CMKDocView::getImageViewFirst() {
    // The group is looked up on every call, so a replaced group is picked up and no cell is cached
    // here.
    auto group = getCurrentReadingPageView();
    return group ? group->imageViewLeft() : nullptr;
}

std::shared_ptr<CMKDocPageView> CMKDocView::getImageViewSecond() {
    auto group = getCurrentReadingPageView();
    return group ? group->imageViewRight() : nullptr;
}
