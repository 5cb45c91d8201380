// The page controller while the reader scrolls, drags, zooms and taps: the
// scroll events passed on to the active reading view in their order, the
// fixed layout's zoom state, taps, a page's video, and positions. All of it
// runs on the main thread.
#include <cmath>
#include "controller/CMKDocController.h"
#include "engines/base/CMKDocDictKeys.h"
#include "shared/CMKLocalized.h"
#include "shared/CMKSettingData.h"
#include "tk/Alert.h"
#include "ui/Controls.h"
#include "ui/Web.h"

namespace {

// Does nothing when no menu is up, so the drag callbacks can call it without asking first.
void DocControllerHideEditMenu() {
    auto& menu = plat::MenuController::sharedMenuController();
    if (menu.isMenuVisible()) menu.setMenuVisibleAnimated(false, false);
}

// Asks the reader whether to open an address out of the book, and hands it
// to the desktop's browser when he agrees.
plat::Task<void> DocControllerOpenOutsideLink(std::string address) {
    // The address is a by-value parameter, so it lives in the coroutine's frame. followLink starts
    // the task detached and returns while the alert is still open, when its own string is already
    // gone.
    auto asked = plat::tk::Alert::Show(CMKLocalizedString("STRING_LINK_OPEN_TITLE"), plat::str::fromUtf8(address),
                                       CMKLocalizedString("STRING_LINK_OPEN"), CMKLocalizedString("STRING_CANCEL"));
    const bool open = co_await std::move(asked);
    // The opener is reached after a yes alone, because && stops at a refusal. A failed open is
    // logged and the reader is told nothing.
    if (open && !plat::SystemOpener::shared()->open(address)) plat::Log("reading scene: a link could not be opened");
}

}  // namespace

// ---- Scroll events ------------------------------------------------------------------------------------

plat::View* CMKDocController::viewForZoomingInScrollView(plat::ScrollView*) {
    // The zoom scales the reading view's animation view, the same view in which taps are resolved
    // and a video's rectangle is placed. Without an active view the answer is null.
    auto view = activeView();
    return view ? view->getAnimationView().get() : nullptr;
}

// The part view was drawn for the old scale, so it is removed before the view hears that a zoom
// begins. The end of the zoom schedules a new drawing.
void CMKDocController::scrollViewWillBeginZoomingWithView(plat::ScrollView*, plat::View*) {
    auto view = activeView();
    if (!view) return;
    view->removePartView();
    view->scrollViewWillBeginZooming();
}

// A video ends with the first scroll event, even when there is no active view, because the stop
// comes before that check.
void CMKDocController::scrollViewDidScroll(plat::ScrollView*) {
    stopPlayVideo();
    auto view = activeView();
    if (!view) return;
    view->tilePages();
    view->disableHorizontalDragging();
}

// The flag goes up before the view is looked for, so a tap that arrives during the drag is
// swallowed by hitOnText. The end of the drag, or that one swallowed tap, takes it down again.
void CMKDocController::scrollViewWillBeginDragging(plat::ScrollView*) {
    isIgnoringSingleTap_ = true;
    DocControllerHideEditMenu();
    auto view = activeView();
    if (!view) return;
    view->setLockedPosition();
    // While the view is zooming, the drag belongs to the pinch and is not passed on as a page
    // drag. The position is locked in both cases.
    if (!view->getIsZooming()) view->scrollViewWillBeginDragging();
}

void CMKDocController::scrollViewDidEndDraggingWillDecelerate(plat::ScrollView*, bool decelerate) {
    isIgnoringSingleTap_ = false;
    DocControllerHideEditMenu();
    auto view = activeView();
    if (!view) return;
    view->setLockedPosition();
    if (view->getIsZooming()) return;
    view->disableHorizontalDragging();
    view->scrollViewDidEndDragging(decelerate);
    // When the page glides on, the request is left to scrollViewDidEndDecelerating. Asking here
    // covers the drag that stops dead, after which no deceleration callback follows.
    if (view->bDrawPart() && !decelerate) askAgainForPartDrawing();
}

void CMKDocController::scrollViewWillBeginDecelerating(plat::ScrollView*) {
    auto view = activeView();
    if (!view || view->getIsZooming()) return;
    view->disableHorizontalDragging();
    view->scrollViewWillBeginDecelerating();
}

void CMKDocController::scrollViewDidEndScrollingAnimation(plat::ScrollView*) {
    auto view = activeView();
    if (!view || view->getIsZooming()) return;
    view->setLockedPosition();
    view->scrollViewDidEndScrollingAnimation();
}

void CMKDocController::scrollViewDidEndDecelerating(plat::ScrollView*) {
    auto view = activeView();
    if (!view) return;
    view->scrollViewDidEndDecelerating();
    if (view->bDrawPart()) askAgainForPartDrawing();
}

// The name given here is the key that scrollViewDidEndZoomingWithViewAtScale cancels by. The
// strings must stay equal, or a pending drawing would outlive a change of scale.
void CMKDocController::askAgainForPartDrawing() {
    performLater("delayDrawingFastMoving", kPartDrawingDelay, &CMKDocController::delayDrawingFastMoving);
}

// A zoom ends in one of three ways. Reflowed text takes the scale as its new page scale and is
// drawn afresh; a fixed page at or below the minimum returns to its fitted size; a fixed page
// above it stays enlarged, keeps its offset, and gets a delayed redrawing.
void CMKDocController::scrollViewDidEndZoomingWithViewAtScale(plat::ScrollView*, plat::View*, double scale) {
    // A part drawing still waiting from an earlier scroll is withdrawn first, before the early
    // return, since it was asked for at the old scale.
    plat::MainLoop::main().cancelPerforms(this, plat::PerformKey{"delayDrawingFastMoving"});
    clearSelectionsOrAnns();
    auto view = activeView();
    auto docEngine = engine();
    if (!view || !docEngine) return;
    // Reflow keeps no enlarged state: the engine gets the scale, the view's zoom and offset are
    // reset, and the cached pages go because they show the old scale.
    if (docEngine->getCurrentStrategy() == CMKDocEngine::kStrategyFlow) {
        docEngine->setCurrentPageScale(scale);
        view->resetZoomScale();
        view->scrollViewDidEndZooming();
        view->setPtOffsetOfCurrent(plat::Point{0, 0});
        view->waitingOperation();
        view->clearCachePages();
        int32_t type = docEngine->docType();
        // In these two formats the stored page breaks no longer fit once the scale changes, so
        // they are dropped before a new run is considered.
        if (type == CMKDocEngine::kDocTypeTXT || type == CMKDocEngine::kDocTypeEPUB) {
            auto settings = CMKSettingData::sharedSetting();
            settings->setPagesBreakInfo(nullptr);
            // While a run is still going, the breaks are switched off and no second run is started
            // from here. Otherwise they are switched on and a run follows after kPagesBreakDelay.
            if (docEngine->eGeneratePageBreak() == CMKDocEngine::kPagesBreakRunning) {
                settings->setBEnablePagesBreak(false);
            } else {
                settings->setBEnablePagesBreak(true);
                performLater("startProcessPagesBreak", kPagesBreakDelay, &CMKDocController::startProcessPagesBreak);
            }
        }
        // The engine already has the new scale at this point, so the page drawn next uses it. The
        // return leaves the fixed layout's dZoomToRectScale_ and bZoomToRect_ untouched.
        cleanCachePageData();
        drawPageImage();
        return;
    }
    cancelDrawPartQueueOperation();
    // Scales accumulate over successive pinches: a page at 2.0 pinched by 1.5 stands at 3.0, and
    // bZoomToRect_ is true because 3.0 is above 1. The snap back below overrides both values.
    dZoomToRectScale_ *= scale;
    bZoomToRect_ = dZoomToRectScale_ > 1;
    view->removePartView();
    stopPlayVideo();
    // The test takes this pinch's own scale, not the accumulated one. If the minimum were 0.5, a
    // page at 3.0 pinched by 0.5 would go to 1.0 and not to 1.5.
    if (scale <= view->minimumZoomScale()) {
        // The page snaps back to its fitted size.
        bZoomToRect_ = false;
        dZoomToRectScale_ = 1.0;
        view->setDScale(1.0);
        view->resetZoomScale();
        view->setToFitViewLayout();
        // The offset is recorded after the refit, so the remembered point belongs to the fitted
        // page and not to the enlarged one.
        view->setPtOffsetOfCurrent(view->contentOffset());
        view->scrollViewDidEndZooming();
        view->setLockedPosition();
        showPagesAnnInfo();
        return;
    }
    // Read before the zoom scale and the image frames are reset, and put back afterwards, so the
    // reader goes on looking at the same place.
    plat::Point offset = view->contentOffset();
    view->setDScale(dZoomToRectScale_);
    // The view gets two factors: the accumulated scale through setDScale and this pinch's own
    // through setViewScale. After pinches of 2.0 and 1.5 they are 3.0 and 1.5.
    view->setViewScale(static_cast<float>(scale));
    view->resetZoomScale();
    view->resetImageViewScaleFrame();
    view->setContentOffset(offset);
    view->setPtOffsetOfCurrent(offset);
    view->setEdgeViewImage();
    view->scrollViewDidEndZooming();
    view->setDrawPartStatus();
    view->setLockedPosition();
    // Read after setDrawPartStatus, this picks the drawing of parts or of the whole scaled page,
    // each with its own delay. The part drawing uses the key cancelled at the top, so a further
    // pinch withdraws it.
    if (view->bDrawPart()) {
        performLater("delayDrawingFastMoving", kZoomPartDrawingDelay, &CMKDocController::delayDrawingFastMoving);
    } else {
        performLater("drawScalePage", kZoomPageDrawingDelay, &CMKDocController::drawScalePage);
    }
}

// ---- Reading-view callbacks ------------------------------------------------------------------------

void CMKDocController::didScrollPageRect() {
    auto view = activeView();
    if (view && view->bDrawPart()) askAgainForPartDrawing();
}

// Called when a page move has ended, and also by dragScrolledPage: it resets the edge view, brings
// the page number up to date, and asks for parts where the view draws in parts.
void CMKDocController::didScrolledPage() {
    auto view = activeView();
    if (!view) return;
    view->didDraggedResetEdgeView();
    updatePageNumber();
    if (view->bDrawPart()) askAgainForPartDrawing();
}

void CMKDocController::dragScrolledPage() { didScrolledPage(); }

void CMKDocController::didScroll() {
    if (auto view = activeView()) view->didDraggedResetEdgeView();
}

void CMKDocController::didDraggedCleanOperation() {
    // This goes further than dropping the selected text: removeAllObject also takes the handles
    // and the search marks off the animation view.
    if (selectionController_) selectionController_->removeAllObject();
}

// The reader's chosen animation holds for an unenlarged page in a layout other than 1. Otherwise
// the type is 2: with dZoomToRectScale_ at 1.5 the setting is not even read. Without a view the
// layout counts as 0.
int32_t CMKDocController::getPageAnimationType() {
    auto view = activeView();
    int32_t layout = view ? view->nViewLayout() : 0;
    if (dZoomToRectScale_ <= 1 && layout != 1) return CMKSettingData::sharedSetting()->animationType();
    return 2;
}

void CMKDocController::alreadyLastPage() {
    // The scene is held weakly. Once it is gone, this callback and the four after it do nothing.
    if (auto scene = delegate_.lock()) scene->alreadyLastPage();
}

void CMKDocController::alreadyFirstPage() {
    if (auto scene = delegate_.lock()) scene->alreadyFirstPage();
}

void CMKDocController::didTurnPage() {
    if (auto scene = delegate_.lock()) scene->didTurnPage();
}

void CMKDocController::setLightDegree(double degree) {
    if (auto scene = delegate_.lock()) scene->setLightDegree(degree);
}

void CMKDocController::saveLightDegree(double degree) {
    if (auto scene = delegate_.lock()) scene->saveLightDegree(degree);
}

// ---- Taps ------------------------------------------------------------------------------------------------

void CMKDocController::doubleTap(plat::Point point) {
    // The deleting state, left by a cancelled selection, is ended first, so that hitOnText does
    // not clear the text at the next tap.
    if (selectionController_ && selectionController_->bEnableDeleting()) selectionController_->setBEnableDeleting(false);
    auto view = activeView();
    auto scene = delegate_.lock();
    if (view && scene) {
        if (bZoomToRect_) {
            // The reciprocal undoes the accumulated scale: at 2.5 the factor is 0.4, and 2.5 × 0.4
            // is 1.0.
            view->zoomToRectByScale(1.0 / dZoomToRectScale_);
        } else {
            auto sceneView = scene->getSceneView();
            // The tap comes in the scene view's coordinates and is converted to the reading
            // view's. Without a scene view it is used as it stands.
            plat::Point inView = sceneView ? view->convertPointFromView(point, sceneView.get()) : point;
            plat::Rect initial = scene->getInitialFrame();
            // Half the initial frame in both directions is the area to enlarge: a frame of 768 by
            // 1024 gives 384 by 512 around the tap.
            view->zoomToRectBydoubleTapWidthHeight(inView, static_cast<float>(initial.size.width / 2),
                                                   static_cast<float>(initial.size.height / 2));
        }
    }
    bZoomToRect_ = !bZoomToRect_;
}

void CMKDocController::longTap(plat::Point point) {
    if (!selectionController_ || !selectionController_->bEnableSelection()) return;
    if (selectionController_->bEnableDeleting()) selectionController_->setBEnableDeleting(false);
    // The outcome of the selection chooses the menu: text found at the press brings the text menu,
    // anything else the menu for empty space.
    if (selectionController_->selectObject(point)) {
        selectionController_->showMainMenuOnText(point);
    } else {
        selectionController_->showMainMenuOnSpace(point);
    }
}

// Tells whether the tap is already used up; the point itself is not looked at. A held selection,
// an open note or a drag's tap flag uses it up, in that order.
bool CMKDocController::hitOnText(plat::Point) {
    if (selectionController_ && selectionController_->getSelectText()) {
        // After cancelSelectText the handles are gone but the text is still held. This tap
        // releases it and still counts as used; the next one finds no selection.
        if (selectionController_->bEnableDeleting()) {
            selectionController_->setBEnableDeleting(false);
            selectionController_->clearSelectText();
        }
        return true;
    }
    if (bOpenNote_) return true;
    if (isIgnoringSingleTap_) {
        // The flag swallows a single tap and is lowered here, so the following tap gets through.
        isIgnoringSingleTap_ = false;
        return true;
    }
    return false;
}

// Follows a tap from the scene view through the animation view into the page cell under it, then
// asks the engine what lies there. In an EPUB the answer can be a link, in a DRUX book a video.
// True means that the tap has been used.
bool CMKDocController::hitTestDocPageObject(plat::Point point) {
    auto docEngine = engine();
    auto view = activeView();
    auto scene = delegate_.lock();
    if (!docEngine || !view || !scene) return false;
    const int32_t type = docEngine->docType();
    if (type != CMKDocEngine::kDocTypeDRUX && type != CMKDocEngine::kDocTypeEPUB) return false;
    auto animation = view->getAnimationView();
    if (!animation) return false;
    auto sceneView = scene->getSceneView();
    plat::Point inAnimation = sceneView ? animation->convertPointFromView(point, sceneView.get()) : point;
    auto cell = view->getReadingDocPageByAniPoint(inAnimation);
    if (!cell || !cell->docPageData()) return false;
    plat::Point inCell = cell->convertPointFromView(inAnimation, animation.get());
    auto pageData = cell->docPageData();
    auto object = docEngine->hitTestObjectByPos(pageData, inCell);
    if (type == CMKDocEngine::kDocTypeEPUB) return followLink(object);
    // Both keys must be present and the type must be 2, the kind played as a video here. A tap on
    // any other object is left to the caller.
    if (!object || !object->has("type") || !object->has("id") || object->get("type").toInt() != 2) return false;
    int64_t id = object->get("id").toInt();
    // A second tap on the loaded video is taken without starting it again. Another id releases the
    // old player first, so movieController_ is empty from here on.
    if (movieController_) {
        if (movieController_->movieID() == id) return true;
        stopPlayVideo();
    }
    auto path = docEngine->createVideoDataFileByPos(pageData, inCell);
    if (!path) return false;
    std::string file = plat::str::toUtf8(*path);
    // Only a file the engine wrote into the caches folder is played.
    if (!CMKMovieController::isPlayableFile(file)) return false;
    // The box is in the page's logical coordinates. It becomes a device rectangle in the cell,
    // then one in the animation view, where the player is placed. The logical box is kept too, so
    // that isVideoInPlace can repeat the calculation.
    plat::Rect box = docEngine->hitTestObjectBoxByPos(pageData, inCell);
    plat::Rect inCellRect =
        docEngine->logicalToDeviceRectWithViewRectAndPageNumber(box, pageData->rcPage(), pageData->nPageNumber());
    plat::Rect rect = cell->convertRectToView(inCellRect, animation.get());
    auto movie = std::make_shared<CMKMovieController>("file://" + file, pageData->nPageNumber(), rect, animation);
    movie->setMovieID(id);
    movie->setRectInPage(box);
    movie->play();
    movieController_ = std::move(movie);
    return true;
}

// Returns true when the tap ends on the link, which includes an outside address that is refused. A
// null link or an unknown type gives false, and the tap stays free.
bool CMKDocController::followLink(const std::shared_ptr<plat::Dict>& link) {
    if (!link) return false;
    const int64_t type = link->get(kCMKHitType).toInt();
    if (type == kCMKHitLinkInBook) {
        // The chapter's start, or the place its tag names, as a table of
        // contents entry goes there.
        auto position = plat::Dict::make();
        // A new dictionary carries just the chapter and the tag, so the link's other keys do not
        // reach the engine. Having no bookmark flag, it passes through gotoPosition untranslated.
        position->set(kCMKPosChapter, link->get(kCMKPosChapter).toInt());
        if (link->has(kCMKPosTag)) position->set(kCMKPosTag, link->get(kCMKPosTag).toStr());
        gotoPosition(position);
        didTurnPage();
        return true;
    }
    if (type != kCMKHitLinkOutside) return false;
    const std::string address = plat::str::toUtf8(link->get(kCMKHitLink).toStr());
    // Addresses the browser is not given (a script, a file) lead nowhere,
    // and the tap ends on the link all the same.
    if (plat::SystemOpener::isAllowed(address))
        plat::detach(DocControllerOpenOutsideLink(address));
    else
        plat::Log("reading scene: a link of a kind the reader does not open");
    return true;
}

void CMKDocController::pausePlayVideo() {
    if (movieController_) movieController_->pause();
}

// teardown is called and not left to the destructor, because another holder of the shared pointer
// could delay that and leave the picture on the page. With no video loaded the call does nothing.
void CMKDocController::stopPlayVideo() {
    if (!movieController_) return;
    movieController_->stop();
    movieController_->teardown();
    movieController_.reset();
}

// Works out where the video would be placed now and compares that with where it was placed. True
// needs the fixed strategy and the video's page still shown in the left or the right cell.
bool CMKDocController::isVideoInPlace() {
    if (!movieController_) return false;
    auto docEngine = engine();
    auto view = activeView();
    if (!docEngine || !view || docEngine->getCurrentStrategy() != CMKDocEngine::kStrategyFixed) return false;
    auto animation = view->getAnimationView();
    auto group = view->getCurrentReadingPageView();
    if (!animation || !group) return false;
    const int64_t page = movieController_->pageNumber();
    // With two pages side by side either cell may hold the video's page. The first cell with its
    // number decides, and empty cells are passed over.
    for (const auto& cell : {group->imageViewLeft(), group->imageViewRight()}) {
        auto pageData = cell ? cell->docPageData() : nullptr;
        if (!pageData || pageData->nPageNumber() != page) continue;
        // Placed as a tap places it (hitTestDocPageObject).
        plat::Rect inCell = docEngine->logicalToDeviceRectWithViewRectAndPageNumber(movieController_->rectInPage(),
                                                                                   pageData->rcPage(), page);
        plat::Rect rect = cell->convertRectToView(inCell, animation.get());
        plat::Rect placed = movieController_->rectInView();
        // Differences below half a point count as rounding: 100.3 against 100.0 is in place, 100.5
        // is not, since the comparison is strict. All four values must agree.
        return std::fabs(rect.origin.x - placed.origin.x) < 0.5 && std::fabs(rect.origin.y - placed.origin.y) < 0.5 &&
               std::fabs(rect.size.width - placed.size.width) < 0.5 &&
               std::fabs(rect.size.height - placed.size.height) < 0.5;
    }
    return false;
}

void CMKDocController::stopPlayVideoUnlessInPlace() {
    if (!isVideoInPlace()) stopPlayVideo();
}

// ---- Positions -------------------------------------------------------------------------------------------

void CMKDocController::gotoPosition(const std::shared_ptr<plat::Dict>& position) {
    auto docEngine = engine();
    if (!docEngine || !position) return;
    // The flow scale is set before the engine looks for the position, because the scale decides
    // which text falls on which page.
    if (position->has(kCMKPosFlowScale))
        docEngine->setFlowScale(static_cast<float>(position->get(kCMKPosFlowScale).toDouble()));
    int32_t type = docEngine->docType();
    if (type == CMKDocEngine::kDocTypeTXT) docEngine->updateBookSettings();
    // The engine is handed the current page data together with the target, so the data must exist
    // before either call below.
    if (!currentDocPageData_) setCurrentPageData();
    // A bookmark is stored under keys of its own and is translated into position keys first. Other
    // positions go to the engine as they are.
    if (position->get(kCMKBookMarkFlag).toBool()) {
        int64_t page = position->get(kCMKBookMarkPageNo).toInt();
        int64_t para = position->get(kCMKBookMarkParaIndex).toInt();
        int64_t elem = position->get(kCMKBookMarkElemIndex).toInt();
        auto translated = std::make_shared<plat::Dict>();
        bool reflow = docEngine->getCurrentStrategy() == CMKDocEngine::kStrategyFlow;
        if (type == CMKDocEngine::kDocTypeTXT) {
            // For TXT the paragraph field holds the start offset: a stored 1200 becomes start
            // offset 1200, and page and element are not used.
            translated->set(kCMKPosStartOffset, para);
        } else if (type == CMKDocEngine::kDocTypePDF || type == CMKDocEngine::kDocTypeEPUB ||
                   (reflow && (para != 0 || elem != 0))) {
            translated->set(kCMKPosPara, para);
            translated->set(kCMKPosElem, elem);
            translated->set(kCMKPosPage, page);
        } else {
            // Remaining formats go by page alone when the layout is fixed or both indexes are
            // zero. A fixed DRUX bookmark with paragraph 3 on page 12 leads to page 12.
            translated->set(kCMKPosPage, page);
        }
        docEngine->gotoPositionWithPosition(currentDocPageData_, translated);
    } else {
        docEngine->gotoPositionWithPosition(currentDocPageData_, position);
    }
    // The view's cached pages belong to the old place and are dropped before the new page is
    // drawn.
    if (auto view = activeView()) view->clearCachePages();
    drawPageImage();
}

void CMKDocController::highlightPosition(const std::shared_ptr<plat::Dict>& position) {
    setControllerIgnoreTap();
    if (!currentDocPageData_ || !position) return;
    // The current page comes first and the second visible page, if there is one, after it.
    // CMKSelectionController::highlightPosition relies on that order.
    auto pages = plat::Array::make();
    pages->push(plat::Value(std::static_pointer_cast<plat::Object>(currentDocPageData_)));
    if (auto view = activeView()) {
        auto second = view->getImageViewSecond();
        if (second && second->docPageData())
            pages->push(plat::Value(std::static_pointer_cast<plat::Object>(second->docPageData())));
    }
    // This writes into the caller's own dictionary, which the delayed call then keeps alive.
    position->set("PageDatas", pages);
    // The delayed call holds the selection controller weakly, so a reader closed before
    // kHighlightDelay has passed is not kept alive by it, and the call then does nothing.
    std::weak_ptr<CMKSelectionController> selection = selectionController_;
    plat::MainLoop::main().performAfter(self(), plat::PerformKey{"highlightPosition"}, plat::Seconds(kHighlightDelay),
                                        [selection, position]() {
                                            if (auto controller = selection.lock())
                                                controller->highlightPosition(position);
                                        });
}

void CMKDocController::getCurrentPosition(const std::shared_ptr<plat::Dict>& position) {
    auto docEngine = engine();
    if (!docEngine || !position) return;
    if (!currentDocPageData_) setCurrentPageData();
    // Still without page data, the position is left as the caller gave it.
    if (!currentDocPageData_) return;
    docEngine->getPositionfromDataToPosition(currentDocPageData_, position);
    int64_t para = 0;
    int64_t elem = 0;
    getBookMarkIndexes(*docEngine, &para, &elem);
    position->set("hasBookMark",
                  docEngine->hasBookMarkWithParaIndexWithElemIndex(currentDocPageData_->nPageNumber(), para, elem));
}

void CMKDocController::getPosfromPercentToPos(double percent, const std::shared_ptr<plat::Dict>& position) {
    auto docEngine = engine();
    if (!docEngine) return;
    if (!currentDocPageData_) setCurrentPageData();
    docEngine->getPosfromPercentToPos(percent, position);
}

void CMKDocController::getPosfromPagesInfoToPos(const std::shared_ptr<plat::Array>& pagesInfo,
                                                const std::shared_ptr<plat::Dict>& position) {
    auto docEngine = engine();
    if (!docEngine) return;
    if (!currentDocPageData_) setCurrentPageData();
    docEngine->getPosfromPagesInfoToPos(pagesInfo, position);
}

std::shared_ptr<const plat::Image> CMKDocController::getPageImageFromSize(int64_t pageNumber, plat::Size size) {
    auto docEngine = engine();
    if (!docEngine) return nullptr;
    // The thumbnail is drawn without crops; the reader's crops come back
    // afterwards.
    auto crops = docEngine->cropsInfo();
    docEngine->setCropsInfo(nullptr);
    auto pageData = CMKDocPageData::sharedWithDocFormatWithPageSize(docEngine->docType(), size);
    // A null from the factory is replaced by plain page data, so the drawing below has an object
    // to fill. It is a separate object, and currentDocPageData_ stays as it is.
    if (!pageData) pageData = std::make_shared<CMKDocPageData>();
    pageData->setNPageNumber(pageNumber);
    pageData->setRcPage(plat::Rect(0, 0, size.width, size.height));
    // The part equals the page, so the whole page is asked for: at 90 by 120 both are (0, 0, 90,
    // 120).
    pageData->setRcPart(plat::Rect(0, 0, size.width, size.height));
    auto image = docEngine->getPageImage(pageData);
    // There is no return between the removal of the crops and this line, so they come back even
    // when the drawing yields no image.
    docEngine->setCropsInfo(crops);
    return image;
}

plat::Rect CMKDocController::getPageRectFromCropsType(int64_t pageNumber, int32_t cropsType) {
    auto docEngine = engine();
    return docEngine ? docEngine->getPageRectFromCropsType(pageNumber, cropsType) : plat::Rect();
}

void CMKDocController::setCropsInfo(const std::shared_ptr<CMKBookCropsInfo>& cropsInfo) {
    if (auto docEngine = engine()) docEngine->setCropsInfo(cropsInfo);
}
