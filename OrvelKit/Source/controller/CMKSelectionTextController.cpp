/*
 * Keeps the on-screen parts of one text selection in step and passes touch reports from the
 * selection view on to a delegate. Each layout call reuses the views that exist and makes those
 * that are missing, so it can run again for every move of a handle. The loupe and its glass follow
 * ptMagnify_, which has to be set before the call that should show it. Reports go out only while
 * the weakly held delegate is alive, and the stored points change only through their setters.
 */
#include "controller/CMKSelectionTextController.h"

#include "ui/Controls.h"

CMKSelectionTextController::~CMKSelectionTextController() {
    for (const std::shared_ptr<plat::View>& view : {std::shared_ptr<plat::View>(selectionView_),
                                                    std::shared_ptr<plat::View>(magnifyView_),
                                                    std::shared_ptr<plat::View>(magnifyGlass_)})
        if (view) view->removeFromSuperview();
}

void CMKSelectionTextController::addSelectionTextArrayInView(plat::Rect frame,
                                                             const std::shared_ptr<plat::Array>& rects,
                                                             const std::shared_ptr<plat::View>& view) {
    // Without a parent view nothing changes, not even the stored rectangles.
    if (!view) return;
    dataArray_ = rects;
    // Only the size of the frame is used: (40, 60, 300, 400) becomes (0, 0, 300, 400).
    const plat::Rect own(0, 0, frame.width(), frame.height());
    if (selectionView_) {
        selectionView_->setFrame(own);
    } else {
        selectionView_ = std::make_shared<CMKSelectionView>(own);
        // The view gets a weak reference because this object owns the view, and a strong one would
        // form a cycle. shared_from_this needs a shared_ptr owner, so this can't run from a
        // constructor.
        selectionView_->setSelectDelegate(
            std::weak_ptr<ReadingSelectViewDelegate>(std::static_pointer_cast<CMKSelectionTextController>(shared_from_this())));
        selectionView_->setTag(CMKSelectionView::kTag);
        view->addSubview(selectionView_);
        view->bringSubviewToFront(selectionView_.get());
    }
    const plat::Point at = ptMagnify_;
    if (magnifyView_) {
        // The loupe's lower left corner sits on the point: (200, 300) gives the frame (200, 185,
        // 115, 115), and the glass below gets (200, 180, 120, 120).
        magnifyView_->setFrame(plat::Rect(at.x, at.y - kMovedLoupeSide, kMovedLoupeSide, kMovedLoupeSide));
    } else {
        magnifyView_ = std::make_shared<MagnifyView>(plat::Rect());
        magnifyView_->setTag(MagnifyView::kTag);
        view->addSubview(magnifyView_);
    }
    if (magnifyGlass_) {
        magnifyGlass_->setFrame(plat::Rect(at.x, at.y - kMovedGlassSide, kMovedGlassSide, kMovedGlassSide));
    } else {
        magnifyGlass_ = std::make_shared<MagnifyGlass>(plat::Rect());
        magnifyGlass_->setTag(MagnifyGlass::kTag);
        // The glass is placed relative to the loupe, so the loupe must already exist here.
        view->insertSubviewAboveSubview(magnifyGlass_, magnifyView_.get());
    }
    magnifyView_->setTouchPoint(at);
    magnifyGlass_->setTouchPoint(at);
    selectionView_->setRectArray(rects);
    selectionView_->setNeedsDisplay();
    magnifyView_->setNeedsDisplay();
    magnifyGlass_->setNeedsDisplay();
}

// Clearing the pointers makes a second call harmless and lets the next showing build new views.
void CMKSelectionTextController::removeMagnifier() {
    if (magnifyView_) magnifyView_->removeFromSuperview();
    if (magnifyGlass_) magnifyGlass_->removeFromSuperview();
    magnifyView_.reset();
    magnifyGlass_.reset();
}

// The points, page views and text object stay; only hasSelection() turns false.
void CMKSelectionTextController::removeAllSelection() {
    auto& menu = plat::MenuController::sharedMenuController();
    if (menu.isMenuVisible()) menu.setMenuVisibleAnimated(false, false);
    removeMagnifier();
    if (selectionView_) selectionView_->removeFromSuperview();
    selectionView_.reset();
}

void CMKSelectionTextController::setMagnifyVisibleInView(bool visible, const std::shared_ptr<plat::View>& view) {
    if (!visible) {
        removeMagnifier();
        return;
    }
    // The loupe alone is tested, since removeMagnifier drops both views together.
    if (!magnifyView_ && view) {
        magnifyView_ = std::make_shared<MagnifyView>(plat::Rect());
        magnifyView_->setTag(MagnifyView::kTag);
        view->addSubview(magnifyView_);
        magnifyGlass_ = std::make_shared<MagnifyGlass>(plat::Rect());
        magnifyGlass_->setTag(MagnifyGlass::kTag);
        view->insertSubviewAboveSubview(magnifyGlass_, magnifyView_.get());
    }
    if (magnifyView_) magnifyView_->setTouchPoint(ptMagnify_);
    if (magnifyGlass_) magnifyGlass_->setTouchPoint(ptMagnify_);
}

// Also false once the second page view has been destroyed, as it is held weakly.
bool CMKSelectionTextController::crossLeftAndRightPage() const {
    auto second = secondDocPageView();
    return second && second != firstDocPageView();
}

// The end passed by the view is ignored in favour of the stored ptEnd_; reports for the other
// handle use ptStart_ likewise.
void CMKSelectionTextController::beginChangeSelectStartPointEnd(plat::Point start, plat::Point) {
    if (auto delegate = selectControllerDelegate()) delegate->beginchangeStartPointEnd(start, ptEnd_);
}

void CMKSelectionTextController::beginChangeSelectEndPointEnd(plat::Point, plat::Point end) {
    if (auto delegate = selectControllerDelegate()) delegate->beginchangeEndPointEnd(ptStart_, end);
}

void CMKSelectionTextController::changingSelectStartPointEnd(plat::Point start, plat::Point) {
    if (auto delegate = selectControllerDelegate()) delegate->changeStartPointEnd(start, ptEnd_);
}

void CMKSelectionTextController::changingSelectEndPointEnd(plat::Point, plat::Point end) {
    if (auto delegate = selectControllerDelegate()) delegate->changeEndPointEnd(ptStart_, end);
}

void CMKSelectionTextController::didChangedSelectStartPointEnd(plat::Point start, plat::Point) {
    // The delegate may release its last reference to this object during the call, and
    // removeMagnifier still needs the members afterwards.
    auto keep = shared_from_this();
    if (auto delegate = selectControllerDelegate()) delegate->didChangedStartPointEnd(start, ptEnd_);
    removeMagnifier();
}

void CMKSelectionTextController::didChangedSelectEndPointEnd(plat::Point, plat::Point end) {
    auto keep = shared_from_this();
    if (auto delegate = selectControllerDelegate()) delegate->didChangedEndPointEnd(ptStart_, end);
    removeMagnifier();
}

void CMKSelectionTextController::selectCancelled(plat::Point point) {
    if (auto delegate = selectControllerDelegate()) delegate->selectCancelled(point);
}

void CMKSelectionTextController::removeSelectionView(CMKSelectionView* view) {
    auto keep = shared_from_this();
    if (auto delegate = selectControllerDelegate()) delegate->cancelSelectText(view);
}

void CMKSelectionTextController::showSelectionMenu() {
    if (auto delegate = selectControllerDelegate()) delegate->showSelectionMenu();
}
