/*
 * Turns presses and handle drags into selected text, places the edit menus beside it and marks
 * positions on the page. A press goes to the engine, whose text object is kept in pageObject_
 * while its rectangles, converted to the animation view's coordinates, are shown by the text
 * controller. A handle drag locks scrolling, selects anew at each move, and at its end orders the
 * two points and brings the menu back. ptStart_ keeps the press in scene coordinates for the
 * menus. Scene, view and engine are fetched through the delegate for each operation, and may be
 * missing.
 */
#include "controller/CMKSelectionController.h"

#include <algorithm>
#include <utility>

#include "views/CMKDocView.h"
#include "views/CMKSearchResultView.h"
#include "engines/base/CMKDocEngine.h"
#include "shared/CMKLocalized.h"
#include "core/Assert.h"
#include "core/Files.h"
#include "ui/Controls.h"

namespace {

// A rectangle with a negative height as the same area with a positive one.
plat::Rect SelectionNormalised(plat::Rect r) {
    // The origin moves up by the height: y 100 with height −20 becomes y 80 with height 20. Widths
    // are left as they are.
    if (r.size.height < 0) {
        r.origin.y += r.size.height;
        r.size.height = -r.size.height;
    }
    return r;
}

// The rectangles of a list, normalised and taken from one view into another.
std::shared_ptr<plat::Array> SelectionConverted(const std::shared_ptr<plat::Array>& rects, const plat::View* from,
                                                const plat::View* to) {
    auto converted = plat::Array::make();
    // A missing list gives an empty one, so callers can walk the result without a null check.
    if (!rects) return converted;
    for (const plat::Value& value : rects->items()) {
        plat::Rect r = SelectionNormalised(value.toRect());
        // Without both views the rectangles are normalised but stay in their own coordinates.
        if (from && to) r = from->convertRectToView(r, to);
        converted->push(r);
    }
    return converted;
}

}  // namespace

CMKSelectionController::~CMKSelectionController() = default;

std::shared_ptr<CMKSelectionTextController> CMKSelectionController::makeTextController() {
    // Made on first use, and again after a removal has reset it. Its link back here is weak, or
    // the two would keep each other alive. shared_from_this needs this object to be owned by a
    // shared_ptr already.
    if (!selectTextController_) {
        selectTextController_ = std::make_shared<CMKSelectionTextController>();
        selectTextController_->setSelectControllerDelegate(std::weak_ptr<CMKSelectViewControllerDelegate>(
            std::static_pointer_cast<CMKSelectionController>(shared_from_this())));
    }
    return selectTextController_;
}

// ---- Selecting -------------------------------------------------------------------------------------

bool CMKSelectionController::selectObject(plat::Point point) {
    PLAT_ASSERT_MAIN();
    // The old text and its handles go before the new press is tried, so a press that finds nothing
    // leaves no selection behind.
    pageObject_.reset();
    if (selectTextController_) {
        selectTextController_->removeAllSelection();
        selectTextController_.reset();
    }
    if (!selectTextByPointIsSelectAll(point, false)) return false;
    auto scene = delegate();
    if (selectTextController_ && pageObject_)
        selectTextController_->setMagnifyVisibleInView(false, scene ? scene->getSceneView() : nullptr);
    return pageObject_ != nullptr;
}

bool CMKSelectionController::selectTextByPointIsSelectAll(plat::Point point, bool selectAll) {
    PLAT_ASSERT_MAIN();
    // Kept even when nothing is selected, because the menu for empty space is placed by it and
    // "select all" starts from it.
    ptStart_ = point;
    auto scene = delegate();
    auto reading = scene ? scene->getActiveDocView() : nullptr;
    auto engine = scene ? scene->getDocEngine() : nullptr;
    auto sceneView = scene ? scene->getSceneView() : nullptr;
    auto group = reading ? reading->getAnimationView() : nullptr;
    if (!engine || !group) return false;
    // The press is taken in two steps, from the scene view to the animation view and from there
    // into the page found under it, because the engine expects page coordinates.
    const plat::Point inGroup = group->convertPointFromView(point, sceneView.get());
    auto page = reading->getReadingDocPageByAniPoint(inGroup);
    if (!page || !page->docPageData()) return false;
    const plat::Point inPage = page->convertPointFromView(inGroup, group.get());
    // A press beside the text is tried again straight above and below it:
    // +0, −0, +1, −1, … +4, −4.
    std::shared_ptr<CMKPageTextObject> text;
    plat::Point start, end;
    for (int i = 0; i <= kPressTries && !text; ++i) {
        // At distance 0 both signs ask for the same point. The first hit ends both loops, so the
        // nearest text wins, and at equal distance the point with the larger y.
        for (int sign : {1, -1}) {
            // The two points are cleared for each try, so a failed one leaves nothing in them.
            start = end = plat::Point();
            text = engine->getWordByPoint(page->docPageData(), plat::Point(inPage.x, inPage.y + sign * i), &start, &end,
                                          selectAll);
            if (text) break;
        }
    }
    if (!text) {
        if (selectTextController_) selectTextController_->setTextInfo(nullptr);
        return false;
    }
    auto rects = text->textRectArray();
    if (rects && !rects->empty()) {
        // The engine's rectangles are in page coordinates, while the selection is drawn in the
        // animation view that holds the pages.
        auto converted = SelectionConverted(rects, page.get(), group.get());
        auto views = makeTextController();
        views->addSelectionTextArrayInView(group->frame(), converted, group);
        views->setPtStart(group->convertPointFromView(start, page.get()));
        views->setPtEnd(group->convertPointFromView(end, page.get()));
        views->setNPageNumber(page->docPageData()->nPageNumber());
        views->setFirstDocPageView(page);
        // A press selects on a single page; a second page comes in when a handle is moved.
        views->setSecondDocPageView(nullptr);
        views->setTextInfo(text);
        // The converted rectangles replace the page's own in the text object.
        // getMenuRectfromArrayBDown later reads them as animation view coordinates and would
        // misplace the menu otherwise.
        text->setTextRectArray(converted);
    }
    pageObject_ = text;
    return true;
}

// Selects the text between two points given in the animation view's coordinates, for moveHandle.
// Across two pages it joins two partial selections; on one page it selects by lines.
bool CMKSelectionController::selectTextInViewEndPoint(plat::Point start, plat::Point end) {
    PLAT_ASSERT_MAIN();
    auto scene = delegate();
    auto reading = scene ? scene->getActiveDocView() : nullptr;
    auto engine = scene ? scene->getDocEngine() : nullptr;
    auto group = reading ? reading->getAnimationView() : nullptr;
    auto views = makeTextController();
    if (!engine || !group) return false;
    if (views->crossLeftAndRightPage()) {
        // Across pages x decides the order: with start at x 900 and end at x 200, the end is the
        // left point. The left page is then selected from its point to the page's end, the right
        // one from the page's start to its point.
        const bool endFirst = end.x < start.x;
        const plat::Point left = endFirst ? end : start, right = endFirst ? start : end;
        auto leftPage = reading->getReadingDocPageByAniPoint(left);
        auto rightPage = reading->getReadingDocPageByAniPoint(right);
        std::shared_ptr<CMKPageTextObject> first, second;
        if (leftPage && leftPage->docPageData())
            first = engine->selectTextToPageEndFromStart(leftPage->docPageData(),
                                                         leftPage->convertPointFromView(left, group.get()));
        if (rightPage && rightPage->docPageData())
            second = engine->selectTextFromPageStartToEnd(rightPage->docPageData(),
                                                          rightPage->convertPointFromView(right, group.get()));
        auto merged = engine->mergeTextInfoWithTextInfo(first, second);
        auto rects = plat::Array::make();
        // Each part is converted from its own page, because the two pages have different origins
        // in the animation view. The left page's rectangles come first.
        for (const auto& [part, page] : {std::pair{first, leftPage}, std::pair{second, rightPage}}) {
            if (!part || !page) continue;
            const auto converted = SelectionConverted(part->textRectArray(), page.get(), group.get());
            for (const plat::Value& r : converted->items()) rects->push(r);
        }
        if (merged) merged->setTextRectArray(rects);
        if (rects->empty() || !merged) {
            views->setTextInfo(nullptr);
        } else {
            views->addSelectionTextArrayInView(group->frame(), rects, group);
            // The points are stored in the order the handles have now, even when they have
            // crossed. setSelectionPointEnd sorts them when the drag ends.
            views->setPtStart(start);
            views->setPtEnd(end);
            views->setTextInfo(merged);
        }
        // The text the press selected stays the controller's own.
        return true;
    }
    // On one page y decides the order: with start at y 300 and end at y 120, the end is the upper
    // point. The engine is given the upper point first.
    const bool endAbove = end.y < start.y;
    const plat::Point upper = endAbove ? end : start, lower = endAbove ? start : end;
    auto page = reading->getReadingDocPageByAniPoint(start);
    if (!page || !page->docPageData()) return false;
    auto text = engine->hitTestByLineFromStartToEnd(page->docPageData(), page->convertPointFromView(upper, group.get()),
                                                    page->convertPointFromView(lower, group.get()));
    // A move that finds no text clears the text controller's text but leaves pageObject_ holding
    // the last text found.
    if (!text) {
        views->setTextInfo(nullptr);
        return false;
    }
    auto rects = text->textRectArray();
    if (rects && !rects->empty()) {
        auto converted = SelectionConverted(rects, page.get(), group.get());
        views->addSelectionTextArrayInView(group->frame(), converted, group);
        views->setPtStart(start);
        views->setPtEnd(end);
        views->setTextInfo(text);
        text->setTextRectArray(converted);
    }
    pageObject_ = text;
    return true;
}

std::optional<plat::Str> CMKSelectionController::getSelectText() const {
    // No selection gives nullopt, which differs from a selection whose text is empty: hitOnText
    // treats the latter as selected text.
    if (!pageObject_) return std::nullopt;
    return pageObject_->strContent();
}

std::shared_ptr<plat::Array> CMKSelectionController::getSelectTextRectArray() const {
    return pageObject_ ? pageObject_->textRectArray() : nullptr;
}

// Drops the text alone and leaves the handles' views; removeAllObject clears both.
void CMKSelectionController::clearSelectText() { pageObject_.reset(); }

void CMKSelectionController::removeAllObject() {
    pageObject_.reset();
    auto scene = delegate();
    auto reading = scene ? scene->getActiveDocView() : nullptr;
    // The marks laid by highlightPosition sit in the animation view and do not belong to the text
    // controller, so they are removed separately.
    if (auto group = reading ? reading->getAnimationView() : nullptr) CMKSearchResultObject::removeSearchResult(group);
    if (selectTextController_) {
        selectTextController_->removeAllSelection();
        selectTextController_.reset();
    }
}

// ---- Handle drags --------------------------------------------------------------------------------------

void CMKSelectionController::setReadingViewDragging(bool dragging) {
    // While a handle is dragged, the reading view neither scrolls nor holds touches back;
    // otherwise the page would move under the finger. setSelectionPointEnd undoes this, so a drag
    // that begins must also reach its end call.
    auto scene = delegate();
    if (auto reading = scene ? scene->getActiveDocView() : nullptr) {
        reading->setDelaysContentTouches(!dragging);
        reading->setScrollEnabled(!dragging);
    }
}

void CMKSelectionController::beginchangeStartPointEnd(plat::Point, plat::Point) { setReadingViewDragging(true); }

void CMKSelectionController::beginchangeEndPointEnd(plat::Point, plat::Point) { setReadingViewDragging(true); }

void CMKSelectionController::moveHandle(plat::Point start, plat::Point end, plat::Point magnify) {
    auto scene = delegate();
    auto reading = scene ? scene->getActiveDocView() : nullptr;
    if (!reading) return;
    reading->setDelaysContentTouches(false);
    auto views = makeTextController();
    // Both page views are set before the selection is made, because selectTextInViewEndPoint asks
    // this same text controller whether the selection crosses pages.
    views->setFirstDocPageView(reading->getReadingDocPageByAniPoint(start));
    views->setSecondDocPageView(reading->getReadingDocPageByAniPoint(end));
    selectTextInViewEndPoint(start, end);
    // The loupe follows one move behind the finger.
    views->setPtMagnify(magnify);
}

// The loupe is placed at the handle being moved: the start point here, the end point in
// changeEndPointEnd.
void CMKSelectionController::changeStartPointEnd(plat::Point start, plat::Point end) { moveHandle(start, end, start); }

void CMKSelectionController::changeEndPointEnd(plat::Point start, plat::Point end) { moveHandle(start, end, end); }

void CMKSelectionController::setSelectionPointEnd(plat::Point start, plat::Point end) {
    auto scene = delegate();
    auto reading = scene ? scene->getActiveDocView() : nullptr;
    auto views = selectTextController_;
    if (views) {
        if (views->crossLeftAndRightPage()) {
            const bool swap = end.x < start.x;
            views->setPtStart(swap ? end : start);
            views->setPtEnd(swap ? start : end);
        } else if (end.x != 0 && end.y != 0) {
            const auto rects = views->dataArray();
            // Two or more rectangles are taken as several lines and ordered by y, a single one by
            // x. With one rectangle, start at x 300 and end at x 120, the points are exchanged.
            const bool byLines = rects && rects->size() >= 2;
            const bool swap = byLines ? end.y < start.y : end.x < start.x;
            views->setPtStart(swap ? end : start);
            views->setPtEnd(swap ? start : end);
        }
        if (reading) {
            // The pages are looked up again from the sorted points, so the first page belongs to
            // ptStart() even after the handles have crossed.
            views->setFirstDocPageView(reading->getReadingDocPageByAniPoint(views->ptStart()));
            views->setSecondDocPageView(reading->getReadingDocPageByAniPoint(views->ptEnd()));
        }
    }
    showMainMenuOnText(ptStart_);
    // Reached even without a text controller, so scrolling comes back whenever a drag ends.
    setReadingViewDragging(false);
}

void CMKSelectionController::didChangedStartPointEnd(plat::Point start, plat::Point end) {
    setSelectionPointEnd(start, end);
}

void CMKSelectionController::didChangedEndPointEnd(plat::Point start, plat::Point end) {
    setSelectionPointEnd(start, end);
}

void CMKSelectionController::selectCancelled(plat::Point) { pageObject_.reset(); }

void CMKSelectionController::cancelSelectText(CMKSelectionView*) {
    if (!selectTextController_) return;
    // The handles go at once, but pageObject_ keeps its text. The flag tells the page controller's
    // hitOnText to release that text at the next tap.
    bEnableDeleting_ = true;
    selectTextController_->removeAllSelection();
}

// ---- Menus -------------------------------------------------------------------------------------------------

void CMKSelectionController::showMenu(std::vector<plat::MenuItem> items) {
    auto scene = delegate();
    auto sceneView = scene ? scene->getSceneView() : nullptr;
    bool down = true;
    // The call also sets the arrow: down means the menu stands above its target, up that it stands
    // below. The target is a point, a rectangle without size.
    const plat::Rect target = getMenuShowRectOnText(&down, true);
    auto& menu = plat::MenuController::sharedMenuController();
    // A menu already up is taken down before its items and target change. The responder becomes
    // first responder before the menu is shown, as the menu's actions are sent to it.
    if (menu.isMenuVisible()) menu.setMenuVisibleAnimated(false, false);
    if (auto responder = scene ? scene->getResponder() : nullptr) responder->becomeFirstResponder();
    menu.setMenuItems(std::move(items));
    menu.setArrowDirection(down ? plat::MenuArrowDirection::Down : plat::MenuArrowDirection::Up);
    menu.setTargetRectInView(target, sceneView.get());
    menu.setMenuVisibleAnimated(true, true);
}

void CMKSelectionController::showMainMenuOnSpace(plat::Point) {
    PLAT_ASSERT_MAIN();
    auto scene = delegate();
    auto engine = scene ? scene->getDocEngine() : nullptr;
    const bool fixed = scene && scene->getDocStrategy() == 0;
    std::vector<plat::MenuItem> items;
    if (bEnableSelection_) items.push_back({CMKLocalizedString(kKeySelectAll), "selectAllTextItem:"});
    // Drawing is offered on fixed pages, and when both the engine and this controller's own switch
    // allow annotations.
    if (fixed && engine && engine->enableAnnotation() && bEnableAnnotation_)
        items.push_back({CMKLocalizedString(kKeyDraw), "drawMenuItem:"});
    if (bEnableShared_) items.push_back({CMKLocalizedString(kKeyShare), "selectShareItem:"});
    // Shown even without items.
    showMenu(std::move(items));
}

void CMKSelectionController::showMainMenuOnText(plat::Point) {
    PLAT_ASSERT_MAIN();
    auto scene = delegate();
    auto engine = scene ? scene->getDocEngine() : nullptr;
    const bool annotate = engine && engine->enableAnnotation() && bEnableAnnotation_;
    std::vector<plat::MenuItem> items;
    if (bEnableCopy_) items.push_back({CMKLocalizedString(kKeyCopyText), "copyTextMenuItem:"});
    if (annotate) {
        items.push_back({CMKLocalizedString(kKeyAnnotation), "annMenuItem:"});
        items.push_back({CMKLocalizedString(kKeyNote), "noteMenuItem:"});
    }
    if (bEnableShared_) items.push_back({CMKLocalizedString(kKeyShare), "selectShareItem:"});
    if (bEnableDictionary_) items.push_back({CMKLocalizedString(kKeyDictionary), "selectDictionaryItem:"});
    if (bEnableSearching_) items.push_back({CMKLocalizedString(kKeySearch), "selectSearchItem:"});
    // Unlike the menu for empty space, this one does not appear without items. A menu already
    // showing then stays as it is.
    if (items.empty()) return;
    showMenu(std::move(items));
}

void CMKSelectionController::showAnnotaionMenu() {
    PLAT_ASSERT_MAIN();
    auto scene = delegate();
    // The first item leads back to the text menu through backMainMenuItem.
    std::vector<plat::MenuItem> items = {{u"<<", "backMainMenuItem:"},
                                         {CMKLocalizedString(kKeyHighlight), "highlightMenuItem:"},
                                         {CMKLocalizedString(kKeyCrossline), "crosslineMenuItem:"},
                                         {CMKLocalizedString(kKeyUnderline), "underlineMenuItem:"}};
    if (scene && scene->getDocStrategy() == 0) items.push_back({CMKLocalizedString(kKeyDraw), "drawMenuItem:"});
    showMenu(std::move(items));
}

void CMKSelectionController::showSelectionMenu() {
    PLAT_ASSERT_MAIN();
    // Shows the present items again at the selection's current place. showMenu takes the list by
    // value, so hiding the menu first does not touch it.
    showMenu(plat::MenuController::sharedMenuController().menuItems());
}

plat::Rect CMKSelectionController::getMenuShowRectOnText(bool* down, bool onText) {
    if (down) *down = true;
    auto scene = delegate();
    auto reading = scene ? scene->getActiveDocView() : nullptr;
    auto group = reading ? reading->getAnimationView() : nullptr;
    // A selection over both pages has no single side to stand on, so the menu points at the
    // middle: a view of 1024 by 768 gives (512, 384).
    if (selectTextController_ && selectTextController_->crossLeftAndRightPage() && group) {
        const plat::Size size = group->frame().size;
        return plat::Rect(size.width / 2, size.height / 2, 0, 0);
    }
    if (selectTextController_ && selectTextController_->textInfo() && onText)
        return getMenuRectfromArrayBDown(selectTextController_->textInfo()->textRectArray(), down);
    // Without text the press itself is the target. Close to the top there is no room above it, so
    // the menu goes kMenuGap below with its arrow up.
    if (ptStart_.y < kPressMenuEdge) {
        if (down) *down = false;
        return plat::Rect(ptStart_.x, ptStart_.y + kMenuGap, 0, 0);
    }
    return plat::Rect(ptStart_.x, ptStart_.y - kMenuGap, 0, 0);
}

// Finds the menu's target for the selected text: centred on the text's bounding box, above it
// where there is room, and otherwise below or inside it.
plat::Rect CMKSelectionController::getMenuRectfromArrayBDown(const std::shared_ptr<plat::Array>& rects, bool* down) {
    auto scene = delegate();
    auto sceneView = scene ? scene->getSceneView() : nullptr;
    auto reading = scene ? scene->getActiveDocView() : nullptr;
    auto group = reading ? reading->getAnimationView() : nullptr;
    plat::Rect box = getBoundaryBoxfromArray(rects);
    const double lastHeight = rects && !rects->empty() ? rects->items().back().toRect().size.height : 0;
    if (group && sceneView) box = group->convertRectToView(box, sceneView.get());
    const plat::Size bounds = sceneView ? sceneView->bounds().size : plat::Size();
    // A box that begins outside the scene is moved to its edge before the centre is taken: x −40
    // with width 200 gives a centre at 0 + 100 = 100.
    const double x = std::max(0.0, box.origin.x), y = std::max(0.0, box.origin.y);
    const double width = std::min(box.size.width, bounds.width), h = std::min(box.size.height, bounds.height);
    const double H = bounds.height, cx = x + width / 2;
    // Turns the arrow up and passes the height through, so the choice of place and of arrow stay
    // together.
    auto below = [down](double at) {
        if (down) *down = false;
        return at;
    };
    double targetY;
    // A low box gets the menu above, or below when it lies near the top. A tall box at the top
    // gets it below if there is room, else in its middle. A tall box starting further down gets it
    // above, or at its last line when it starts near the bottom. If kMenuEdge were 100 and
    // kMenuGap 10, a box at y 30 and 40 high would give 30 + 40 + 10 = 80.
    if (h < kMenuEdge)
        targetY = y < kMenuEdge ? below(y + h + kMenuGap) : y - kMenuGap;
    else if (y < kMenuEdge)
        targetY = y + h < H - kMenuEdge ? below(y + h + kMenuGap) : y + h / 2;
    else if (y < H - kMenuEdge)
        targetY = y - kMenuGap;
    else
        targetY = below(y + h - lastHeight);
    return plat::Rect(cx, targetY, 0, 0);
}

plat::Rect CMKSelectionController::getBoundaryBoxfromArray(const std::shared_ptr<plat::Array>& rects) {
    // No rectangles give an empty box at the origin, and a single one is returned unchanged.
    if (!rects || rects->empty()) return plat::Rect();
    plat::Rect box = rects->items().front().toRect();
    if (rects->size() == 1) return box;
    // The box is the union of all the lines: (100, 50, 200, 20) and (40, 80, 150, 20) give left
    // 40, top 50, right 300 and bottom 100, so (40, 50, 260, 50).
    double left = box.minX(), top = box.minY(), right = box.maxX(), bottom = box.maxY();
    for (const plat::Value& value : rects->items()) {
        const plat::Rect r = value.toRect();
        left = std::min(left, r.minX());
        top = std::min(top, r.minY());
        right = std::max(right, r.maxX());
        bottom = std::max(bottom, r.maxY());
    }
    return plat::Rect(left, top, right - left, bottom - top);
}

void CMKSelectionController::selectAllTextItem(const plat::Object*) {
    PLAT_ASSERT_MAIN();
    auto scene = delegate();
    auto sceneView = scene ? scene->getSceneView() : nullptr;
    // The press point is handed over in the scene view's coordinates, as
    // the selection by point expects it.
    if (selectTextByPointIsSelectAll(ptStart_, true)) showMainMenuOnText(ptStart_);
    // Done whether or not text was found, since an earlier selection's text controller may still
    // be there.
    if (selectTextController_) selectTextController_->setMagnifyVisibleInView(false, sceneView);
}

void CMKSelectionController::copyTextMenuItem(const plat::Object*) {
    PLAT_ASSERT_MAIN();
    auto text = selectTextController_ ? selectTextController_->textInfo() : nullptr;
    // With nothing selected, or an empty text, the pasteboard keeps what it held.
    if (!text || text->strContent().empty()) return;
    plat::Pasteboard::generalPasteboard().setString(text->strContent());
}

void CMKSelectionController::backMainMenuItem(const plat::Object*) { showMainMenuOnText(ptStart_); }

void CMKSelectionController::annMenuItem(const plat::Object*) { showAnnotaionMenu(); }

// ---- Highlighted positions -------------------------------------------------------------------------------

void CMKSelectionController::highlightPosition(const std::shared_ptr<plat::Dict>& position) {
    PLAT_ASSERT_MAIN();
    if (!position) return;
    // The page controller puts one or two page data objects here, the current page first.
    auto pages = position->get("PageDatas").array();
    if (!pages || pages->empty()) return;
    auto scene = delegate();
    auto reading = scene ? scene->getActiveDocView() : nullptr;
    auto engine = scene ? scene->getDocEngine() : nullptr;
    auto group = reading ? reading->getAnimationView() : nullptr;
    if (!group) return;
    // Rectangles that come with the position are used as they are. The engine is asked when there
    // are none, and only then is a second page looked at.
    std::shared_ptr<plat::Array> first = position->get("rects").array(), second;
    position->set("Current", pages->at(0));
    if (!first && engine) {
        first = engine->getRectsfromPosition(position);
        if (pages->size() == 2) {
            // "Current" names the page the engine searches, so it must be changed before the
            // second question; otherwise the first page would be searched twice.
            position->set("Current", pages->at(1));
            second = engine->getRectsfromPosition(position);
        }
    }
    auto rects = plat::Array::make();
    // The scene cannot be null here, because the animation view checked above was reached through
    // it.
    const bool fixed = scene->getDocStrategy() == 0;
    auto current = reading->getCurrentReadingPageView();
    if (first) {
        const int64_t number = position->get("page").toInt();
        // Fixed pages are found by their number; in reflow the left cell of the current group is
        // taken.
        auto page = fixed ? reading->getImageViewByNumber(number) : (current ? current->imageViewLeft() : nullptr);
        for (const plat::Value& value : first->items()) {
            // On fixed pages the rectangles are in logical page coordinates and are first scaled
            // to the page's frame. In reflow they go straight to the conversion into the animation
            // view.
            plat::Rect r = value.toRect();
            if (fixed && engine && page)
                r = engine->logicalToDeviceRectWithViewRectAndPageNumber(r, page->frame(), number);
            rects->push(page ? page->convertRectToView(r, group.get()) : r);
        }
    }
    if (second) {
        auto right = current ? current->imageViewRight() : nullptr;
        for (const plat::Value& value : second->items())
            rects->push(right ? right->convertRectToView(value.toRect(), group.get()) : value.toRect());
    }
    CMKSearchResultObject::showSearchResultRectInViewBShow(rects, getBoundaryBoxfromArray(rects), group, true);
}
