// The page controller: its life, its page data, its drawing queue and the
// drawings. Scrolling, zooming, taps, video and positions are in
// CMKDocControllerScroll.cpp; menus, switches, the annotation list and
// bookmarks in CMKDocControllerMenus.cpp.
#include "controller/CMKDocController.h"
#include <algorithm>
#include <cmath>
#include "support/CMKBitMap.h"
#include "support/CMKLock.h"
#include "shared/CMKSettingData.h"
#include "core/Device.h"
#include "core/Runtime.h"
#include "ui/Controls.h"

namespace {

// A copy of page data for stepping or rendering away from main, with the
// part rectangle and flag that the plain copy leaves out.
std::shared_ptr<CMKDocPageData> DocControllerRenderCopy(const std::shared_ptr<CMKDocPageData>& pageData) {
    // Null passes through, so an engine answer can be wrapped without a check. A change made to
    // the copy's rectangles, such as a smaller rcPage, does not reach the page data a cell shows.
    if (!pageData) return nullptr;
    auto copy = CMKDocPageData::initWithPageData(*pageData);
    copy->setRcPart(pageData->rcPart());
    copy->setBDrawPart(pageData->bDrawPart());
    return copy;
}

// The rectangle a group's pages are drawn for: the kept-zoom rectangle
// while the group, zoomed, is not larger than the view in both directions,
// else the initial page rectangle.
plat::Rect DocControllerPageRectFor(CMKDocView& view, const CMKDocPageGroupView* group) {
    if (!group) return view.getIntialDocPageRect();
    plat::Rect zoomed = view.getZoomedFrameFromOriginal(group->rcCellOriginal());
    plat::Rect initFrame = view.rcInitFrame();
    // One fitting direction is enough. In an 800 by 600 view a page zoomed to 1000 by 500 gets the
    // kept-zoom rectangle, one of 1000 by 700 the initial one.
    bool notLarger = zoomed.size.width <= initFrame.size.width || zoomed.size.height <= initFrame.size.height;
    return notLarger ? view.getKeepZoomedDocPageRect() : view.getIntialDocPageRect();
}

// A page rectangle whose pixels pass the largest side a page image can have
// is drawn at the largest scale that fits; the factor, 1 when it fits.
double DocControllerFitFactor(plat::Rect rect) {
    double scale = plat::Device::screenScale();
    // The negated test also catches NaN, not just zero and negative scales.
    if (!(scale > 0)) scale = 1;
    double longest = std::max(rect.size.width, rect.size.height) * scale;
    double limit = static_cast<double>(CMKBitMap::kMaxSide);
    // A longest side of twice the limit, counted in pixels and not points, gives 0.5; a side
    // exactly at the limit gives 1. An empty rectangle gives 1 too, so there is no division by
    // zero.
    return longest > limit ? limit / longest : 1.0;
}

}  // namespace

// What a whole-page drawing hands from one of its steps to the next.
struct CMKDocController::Drawn {
    std::shared_ptr<CMKDocView> view;
    std::shared_ptr<CMKDocPageView> left, right;
    // The cells' page data, and copies of them made on main for rendering.
    PageData leftData, rightData;
    // finishPageDrawing compares leftData and rightData by pointer with what the cells hold by
    // then. The render copies are what the engine reads, and their rcPage may be reduced.
    PageData leftRender, rightRender;
    std::shared_ptr<const plat::Image> leftImage, rightImage;
    bool fixed = false;
    // The page is larger than a page image can be: drawn smaller, stretched
    // in its cell, and its visible part drawn sharp at once.
    bool oversized = false;
};

CMKDocController::CMKDocController() = default;

std::shared_ptr<CMKDocController> CMKDocController::create() {
    std::shared_ptr<CMKDocController> controller(new CMKDocController());
    // init comes after the shared_ptr exists, for it calls self(), which needs an owner and so
    // cannot work in the constructor.
    controller->init();
    return controller;
}

void CMKDocController::init() {
    selectionController_ = makeSelectionController();
    drawPartPageQueue_ = std::make_unique<plat::OperationQueue>("page drawing", 1);
    dZoomToRectScale_ = 1.0;
    // The observers hold the controller weakly: a strong reference in a callback would keep it
    // alive, and the tokens that end the observing are released by the controller itself.
    std::weak_ptr<CMKDocController> weakSelf = self();
    auto& center = plat::NotificationCenter::defaultCenter();
    didHideMenu_ = plat::ObserverToken(center.addObserver(plat::MenuController::kDidHideMenu, nullptr,
                                                          [weakSelf](const plat::Notification&) {
                                                              if (auto controller = weakSelf.lock())
                                                                  controller->menuDidHidden();
                                                          }));
    willHideMenu_ = plat::ObserverToken(center.addObserver(plat::MenuController::kWillHideMenu, nullptr,
                                                           [weakSelf](const plat::Notification&) {
                                                               if (auto controller = weakSelf.lock())
                                                                   controller->menuWillHidden();
                                                           }));
}

CMKDocController::~CMKDocController() {
    // On main the full teardown runs, with its waits. If the owner has already called it, the
    // second call returns at once.
    if (plat::MainLoop::main().isMainThread()) {
        teardown();
        return;
    }
    // Released off main (the last holder was a drawing that just ended): the
    // queue and the page-break thread cannot be waited for from here, so
    // main ends them.
    closing_ = true;
    if (drawPartPageQueue_) drawPartPageQueue_->cancelAll();
    if (auto engine = pagesBreakEngine_.lock()) engine->cancelProcessPagesBreak();
    // These members are moved out because this object is gone when main runs the task; from here
    // on the task owns them. self() is no help here, the last reference having been dropped.
    auto queue = std::shared_ptr<plat::OperationQueue>(std::move(drawPartPageQueue_));
    auto thread = std::make_shared<plat::BackgroundThread>(std::move(pagesBreakThread_));
    auto movie = std::move(movieController_);
    auto didHide = std::make_shared<plat::ObserverToken>(std::move(didHideMenu_));
    auto willHide = std::make_shared<plat::ObserverToken>(std::move(willHideMenu_));
    // Moved into the task, so that no reference stays here: the last one
    // must go on main.
    plat::MainLoop::main().post([queue = std::move(queue), thread = std::move(thread), movie = std::move(movie),
                                 didHide = std::move(didHide), willHide = std::move(willHide)]() mutable {
        if (movie) movie->teardown();
        thread->join();
        queue.reset();
    });
}

void CMKDocController::teardown() {
    if (tornDown_) return;
    tornDown_ = true;
    // Set before any waiting, so that a drawing that starts meanwhile returns at its first test,
    // and queueDrawing and performLater take nothing new.
    closing_ = true;
    plat::MainLoop::main().cancelPerforms(this);
    didHideMenu_ = plat::ObserverToken();
    willHideMenu_ = plat::ObserverToken();
    if (drawPartPageQueue_) {
        // Cancelled first, so that waiting drawings need not be sat through. A running one reaches
        // main through onMain, so this wait relies on main serving its loop meanwhile.
        drawPartPageQueue_->cancelAll();
        drawPartPageQueue_->waitUntilAllFinished();
    }
    if (pagesBreakThread_.joinable()) {
        // The page-break task does not read its stop flag, so the engine's cancel is what can make
        // getPagesBreak return early; join then waits for that return.
        pagesBreakThread_.requestStop();
        if (auto engine = pagesBreakEngine_.lock()) engine->cancelProcessPagesBreak();
        pagesBreakThread_.join();
    }
    if (movieController_) {
        movieController_->teardown();
        movieController_.reset();
    }
    // Released last, when no drawing or page-break thread is left to use them.
    currentDocPageData_.reset();
    docDocViewPageData_.clear();
    selectionController_.reset();
    annotationController_.reset();
}

std::shared_ptr<CMKSelectionController> CMKDocController::makeSelectionController() {
    return std::make_shared<CMKSelectionController>();
}

std::shared_ptr<CMKAnnotationController> CMKDocController::makeAnnotationController() {
    return std::make_shared<CMKAnnotationController>();
}

std::shared_ptr<CMKDocController> CMKDocController::self() {
    return std::static_pointer_cast<CMKDocController>(shared_from_this());
}

void CMKDocController::setDelegate(const std::shared_ptr<CMKDocControllerDelegate>& delegate) {
    delegate_ = delegate;
    // The selection controller reports straight to the scene, whereas the annotation controller
    // gets this controller as its delegate.
    if (selectionController_) selectionController_->setDelegate(std::weak_ptr<CMKSceneDelegate>(delegate));
}

std::shared_ptr<CMKAnnotationController> CMKDocController::annotationController() {
    // Made on first use and not made again after teardown, so callers have to allow for null.
    if (!annotationController_ && !tornDown_) {
        annotationController_ = makeAnnotationController();
        if (annotationController_) annotationController_->setDelegate(self());
    }
    return annotationController_;
}

std::shared_ptr<CMKDocEngine> CMKDocController::engine() {
    // Looked up through the scene on every call and not cached, so the answer is null once the
    // scene is gone. The drawings take one pointer at their start and keep to it.
    auto scene = delegate_.lock();
    return scene ? scene->getDocEngine() : nullptr;
}

std::shared_ptr<CMKDocView> CMKDocController::activeView() {
    auto scene = delegate_.lock();
    return scene ? scene->getActiveDocView() : nullptr;
}

// The call returns after the task has run, which is what lets the lambdas below capture locals by
// reference. A caller off main must not hold a lock that main may want, or both would block.
void CMKDocController::onMain(const std::function<void()>& task) { plat::MainLoop::main().invokeAndWait(task); }

bool CMKDocController::isFixedLayout() {
    auto docEngine = engine();
    return docEngine && docEngine->getCurrentStrategy() == CMKDocEngine::kStrategyFixed;
}

CMKDocController::PageData CMKDocController::pageDataForTag(const std::string& tag, const std::string& side) const {
    // find at both levels, so that asking for a missing tag or side adds no entry; canPageNext and
    // canPagePrevious choose their group by whether a tag is present.
    auto entry = docDocViewPageData_.find(tag);
    if (entry == docDocViewPageData_.end()) return nullptr;
    auto found = entry->second.find(side);
    return found == entry->second.end() ? nullptr : found->second;
}

// ---- Page data ----------------------------------------------------------------------------------

CMKDocController::PageData CMKDocController::getResetPageData() {
    auto view = activeView();
    if (!view) return nullptr;
    return CMKDocPageData::sharedWithDocFormatWithPageSize(view->nDocFormat(), view->getIntialDocPageRect().size);
}

void CMKDocController::setCurrentPageData() {
    auto reset = getResetPageData();
    if (!reset) return;
    auto current = resetCurrentPageDatafrom(reset);
    // When the layout fails, the earlier current page stays in force.
    if (!current) return;
    current->setBDrawPart(false);
    currentDocPageData_ = current;
}

CMKDocController::PageData CMKDocController::getPreviousPageDatafrom(const PageData& pageData) {
    auto docEngine = engine();
    if (!pageData || !docEngine) return nullptr;
    // The three stepping methods differ in the action code alone: 0 here for the previous page, 1
    // for the next, 2 for laying out the given page itself. They return copies, so the rectangles
    // of a result can be set without touching the engine's object.
    return DocControllerRenderCopy(docEngine->getDocPageDatafromWithAction(pageData, 0));
}

CMKDocController::PageData CMKDocController::getNextPageDatafrom(const PageData& pageData) {
    auto docEngine = engine();
    if (!pageData || !docEngine) return nullptr;
    return DocControllerRenderCopy(docEngine->getDocPageDatafromWithAction(pageData, 1));
}

CMKDocController::PageData CMKDocController::resetCurrentPageDatafrom(const PageData& pageData) {
    auto docEngine = engine();
    if (!pageData || !docEngine) return nullptr;
    return DocControllerRenderCopy(docEngine->getDocPageDatafromWithAction(pageData, 2));
}

void CMKDocController::cleanCachePageData() {
    auto docEngine = engine();
    if (!docEngine) return;
    // Waits for a rendering in progress on another thread to end.
    {
        // Taken and given up at once: the closing brace frees it, so the engine calls below do not
        // run under it.
        CMKLock::RenderHold waitForRendering;
    }
    if (selectionController_) selectionController_->removeAllObject();
    docEngine->cleanCacheData();
    bool plainText = docEngine->docType() == CMKDocEngine::kDocTypeTXT;
    if (plainText) docEngine->updateBookSettings();
    if (!currentDocPageData_) {
        setCurrentPageData();
        return;
    }
    auto settings = CMKSettingData::sharedSetting();
    plat::Size pageSize = settings->pageSize();
    plat::Rect pageRect(0, 0, pageSize.width, pageSize.height);
    // Page, part and minimum page get the same rectangle and the part flag is cleared, so no
    // zoomed part from before carries over into the new layout.
    currentDocPageData_->setBDrawPart(false);
    currentDocPageData_->setRcPage(pageRect);
    currentDocPageData_->setRcPart(pageRect);
    currentDocPageData_->setRcViewMinimumPage(pageRect);
    auto breaks = settings->pagesBreakInfo();
    // A null or empty list, or one that starts with -1, counts as having no breaks. Action 4 is
    // kept for plain text that has them: a list starting with 12 leads to 4, one starting with -1
    // to 2.
    bool hasBreaks = breaks && !breaks->empty() && breaks->at(0).toInt(-1) != -1;
    int32_t action = plainText && hasBreaks ? 4 : 2;
    // A failed layout leaves the old page data current, with the new rectangles already in it.
    if (auto laidOut = DocControllerRenderCopy(docEngine->getDocPageDatafromWithAction(currentDocPageData_, action)))
        currentDocPageData_ = laidOut;
}

void CMKDocController::setPageDataForTag(const std::shared_ptr<plat::View>& view, const std::string& tag) {
    auto group = std::dynamic_pointer_cast<CMKDocPageGroupView>(view);
    // A null view, or one that is no page group, leaves the tag's record as it was.
    if (!group) return;
    auto entry = docDocViewPageData_.find(tag);
    std::map<std::string, PageData> sides;
    bool exists = entry != docDocViewPageData_.end();
    // Merging starts from the recorded sides, so a cell without page data does not wipe what is
    // known of its side. If nothing was recorded and neither cell has data, no entry is made.
    if (exists) sides = entry->second;
    auto left = group->imageViewLeft();
    auto right = group->imageViewRight();
    if (left && left->docPageData()) {
        sides[kSideLeft] = left->docPageData();
        exists = true;
    }
    if (right && right->docPageData()) {
        sides[kSideRight] = right->docPageData();
        exists = true;
    }
    if (exists) docDocViewPageData_[tag] = std::move(sides);
}

bool CMKDocController::canPageNext() {
    auto docEngine = engine();
    if (!docEngine) return false;
    // The farthest group recorded decides: the next one when there is an entry for it, else the
    // current one. In it the right page, being the later, is tried before the left.
    const char* tag = docDocViewPageData_.count(kTagNext) ? kTagNext : kTagCurrent;
    auto pageData = pageDataForTag(tag, kSideRight);
    if (!pageData) pageData = pageDataForTag(tag, kSideLeft);
    return docEngine->canPageNext(pageData);
}

bool CMKDocController::canPagePrevious() {
    auto docEngine = engine();
    if (!docEngine) return false;
    // The mirror of canPageNext, starting from the left page of the previous group. There is no
    // second try with the right page: without left data the answer is no.
    const char* tag = docDocViewPageData_.count(kTagPrevious) ? kTagPrevious : kTagCurrent;
    auto pageData = pageDataForTag(tag, kSideLeft);
    return pageData && docEngine->canPagePrevious(pageData);
}

bool CMKDocController::canPageNextfrom(const std::shared_ptr<CMKDocPageGroupView>& group) {
    auto docEngine = engine();
    if (!docEngine || !group) return false;
    // Asks the group's own cells instead of the recorded tags, so it also answers for a group not
    // filed under any tag.
    PageData pageData;
    if (auto right = group->imageViewRight()) pageData = right->docPageData();
    if (!pageData) {
        if (auto left = group->imageViewLeft()) pageData = left->docPageData();
    }
    return docEngine->canPageNext(pageData);
}

bool CMKDocController::canPagePreviousfrom(const std::shared_ptr<CMKDocPageGroupView>& group) {
    auto docEngine = engine();
    if (!docEngine || !group) return false;
    auto left = group->imageViewLeft();
    auto pageData = left ? left->docPageData() : nullptr;
    return pageData && docEngine->canPagePrevious(pageData);
}

void CMKDocController::updatePageNumber() {
    auto view = activeView();
    if (!view) return;
    auto group = view->getCurrentReadingPageView();
    // The records are renewed before canPageNext is asked below, since it reads them.
    setPageDataForTag(group, kTagCurrent);
    setPageDataForTag(view->getPreviousPageView(), kTagPrevious);
    setPageDataForTag(view->getNextPageView(), kTagNext);
    auto left = group ? group->imageViewLeft() : nullptr;
    auto right = group ? group->imageViewRight() : nullptr;
    PageData leftData = left ? left->docPageData() : nullptr;
    PageData rightData = right ? right->docPageData() : nullptr;
    // Neither cell has a page, so cached pages are dropped and the page is drawn directly, without
    // the queue.
    if (!leftData && !rightData) {
        if (selectionController_) selectionController_->removeAllObject();
        view->clearCachePages();
        drawPageImage();
        return;
    }
    PageData chosen;
    int32_t layout = view->nViewLayout();
    if (layout == 0 || layout == 1) {
        chosen = leftData;
    } else if (isFixedLayout()) {
        // In a spread of pages 8 and 9 with more to follow, 8 becomes current; at the last spread,
        // or when the left page's number is 0, the right one does.
        chosen = leftData && leftData->nPageNumber() > 0 && canPageNext() ? leftData : rightData;
    } else if (canPageNext()) {
        chosen = leftData;
    } else {
        chosen = rightData ? rightData : leftData;
    }
    // In a fixed layout the choice can fall on a right page that is missing; the earlier record
    // then stays.
    if (chosen) currentDocPageData_ = chosen;
}

// ---- Layout --------------------------------------------------------------------------------------

void CMKDocController::setViewlayoutWithLayout(plat::Rect frame, int32_t layout) {
    setCanDragPage();
    auto view = activeView();
    if (!view) return;
    view->clearCachePages();
    if (auto* loading = view->getPageLoadingQueue()) {
        // Pending preparations may wait for main; they are dropped before
        // main waits for the queue.
        loading->cancelAll();
        loading->waitUntilAllFinished();
    }
    if (auto docEngine = engine()) view->setNDocFormat(docEngine->docType());
    double width = frame.size.width;
    double height = frame.size.height;
    // The initial frame is kept at origin (0, 0), as are the bounds; the view's frame alone
    // carries its position in the parent.
    view->setRcInitFrame(plat::Rect(0, 0, width, height));
    view->setBDrawPart(false);
    view->setFrame(frame);
    view->setBounds(plat::Rect(0, 0, width, height));
    view->setZoomScale(1);
    // The controller's own zoom record is reset with the view's. With bZoomToRect_ false, a sharp
    // drawing still under way can no longer place its image.
    dZoomToRectScale_ = 1.0;
    bZoomToRect_ = false;
    view->setContentOffset(plat::Point{0, 0});
    view->setPtOffsetOfCurrent(plat::Point{0, 0});
    view->setContentSize(plat::Size{width, height});
    // The layout is applied last, when frame, zoom and offset already have their fresh values.
    view->setLayout(layout);
}

void CMKDocController::setCanDragPage() {
    auto view = activeView();
    if (!view) return;
    auto settings = CMKSettingData::sharedSetting();
    bool horizontal = settings->bEnableHorizontalPage();
    bool vertical = settings->bEnableVerticalPage();
    // Horizontal pages enabled and vertical ones not gives bounces on, horizontal bounce on and
    // vertical bounce off. With neither enabled the view does not bounce.
    bool bounce = horizontal || vertical;
    view->setBounces(bounce);
    view->setAlwaysBounceVertical(bounce && vertical);
    view->setAlwaysBounceHorizontal(bounce && horizontal);
}

void CMKDocController::setPageCellFrame(const std::shared_ptr<CMKDocPageGroupView>& group) {
    auto view = activeView();
    auto docEngine = engine();
    if (!view || !group || !docEngine) return;
    plat::Rect initial = view->getIntialDocPageRect();
    int32_t fitType = view->nViewLayout() == 1 ? 1 : 0;
    auto left = group->imageViewLeft();
    auto right = group->imageViewRight();
    plat::Size leftSize;
    if (left && left->docPageData())
        leftSize = docEngine->getPageSizeToViewFromRectFitType(left->docPageData()->nPageNumber(), initial, fitType);
    plat::Size rightSize;
    if (right && right->docPageData())
        rightSize =
            docEngine->getPageSizeToViewFromRectFitType(right->docPageData()->nPageNumber(), initial, fitType);
    // The fit type used for the frames is also written into the page data, before the drawings
    // take their render copies from it. Layout 1 uses type 1, other layouts type 0.
    for (const auto& cell : {left, right}) {
        if (cell && cell->docPageData()) cell->docPageData()->setNFitType(fitType);
    }
    group->setBaseRectfromSizeWithRightSize(leftSize, rightSize);
}

// ---- The drawing queue --------------------------------------------------------------------------

void CMKDocController::queueDrawing(const char* selector, void (CMKDocController::*work)(),
                                    plat::QueuePriority priority) {
    if (closing_ || !drawPartPageQueue_) return;
    plat::MainLoop::main().cancelPerforms(this, plat::PerformKey{selector});
    // The newest request wins: whatever waits is cancelled, be it a whole-page or a sharp drawing,
    // since both share this queue. A drawing already past its start does not look at the
    // cancellation and runs on.
    drawPartPageQueue_->cancelAll();
    // The operation is given a strong self(), so a drawing can turn out to be the controller's
    // last holder; the destructor allows for that.
    auto operation = std::make_shared<CMKOperation>(
        self(),
        [work](const std::shared_ptr<plat::Object>& target, const std::shared_ptr<plat::Object>&) {
            (static_cast<CMKDocController*>(target.get())->*work)();
        },
        std::weak_ptr<plat::Object>());
    operation->setOperationDelegate(std::static_pointer_cast<CMKOperationDelegate>(self()));
    operation->setQueuePriority(priority);
    drawPartPageQueue_->add(operation);
}

void CMKDocController::drawScalePage() {
    queueDrawing("drawScalePage", &CMKDocController::drawPageImage, plat::QueuePriority::Normal);
}

void CMKDocController::delayDrawingFastMoving() {
    queueDrawing("delayDrawingFastMoving", &CMKDocController::drawPartPageImage, plat::QueuePriority::High);
}

void CMKDocController::cancelDrawPartQueueOperation() {
    if (drawPartPageQueue_) drawPartPageQueue_->cancelAll();
}

size_t CMKDocController::wantedDrawings() const {
    size_t wanted = 0;
    if (!drawPartPageQueue_) return wanted;
    for (const auto& operation : drawPartPageQueue_->operations()) {
        if (!operation->isCancelled()) ++wanted;
    }
    return wanted;
}

void CMKDocController::performLater(const char* selector, double delay, void (CMKDocController::*work)()) {
    if (closing_) return;
    auto& loop = plat::MainLoop::main();
    // Withdrawing the earlier request restarts the delay: three calls in quick succession lead to
    // a single run, counted from the last.
    loop.cancelPerforms(this, plat::PerformKey{selector});
    std::weak_ptr<CMKDocController> weakSelf = self();
    loop.performAfter(self(), plat::PerformKey{selector}, plat::Seconds(delay), [weakSelf, work]() {
        if (auto controller = weakSelf.lock()) (controller.get()->*work)();
    });
}

// The answer for operations that have this controller as their delegate: nothing needs loading
// once it is closing.
bool CMKDocController::isNeedLoading(const std::shared_ptr<plat::Object>&) { return !closing_; }

bool CMKDocController::isNeedLoadingPage(const std::shared_ptr<plat::Object>&) { return !closing_; }

// ---- Drawings -------------------------------------------------------------------------------------

void CMKDocController::drawPageImage() {
    if (closing_) return;
    auto drawn = std::make_shared<Drawn>();
    std::shared_ptr<CMKDocEngine> docEngine;
    PageData current;
    int32_t format = 0;
    plat::Rect initial;
    bool hasRight = false;
    // One visit to main takes a snapshot: the view, the engine and a copy of the current page
    // data. The steps that follow can run on the queue's thread and work from these, not from
    // members that main may change.
    onMain([&] {
        drawn->view = activeView();
        if (!drawn->view) return;
        docEngine = engine();
        drawn->fixed = docEngine && docEngine->getCurrentStrategy() == CMKDocEngine::kStrategyFixed;
        current = DocControllerRenderCopy(currentDocPageData_);
        format = drawn->view->nDocFormat();
        initial = drawn->view->getIntialDocPageRect();
        hasRight = drawn->view->getImageViewSecond() != nullptr;
    });
    auto view = drawn->view;
    if (!view) return;
    if (docEngine) docEngine->updateBookSettings();
    onMain([&] {
        // A video whose page is drawn again as it is plays on; its place is
        // looked at again once the cells are laid out below.
        stopPlayVideoUnlessInPlace();
        std::weak_ptr<CMKDocController> weakSelf = self();
        // Posted, not called, so that the clearing runs in a later turn of main and not within
        // this step.
        plat::MainLoop::main().post([weakSelf]() {
            if (auto controller = weakSelf.lock()) controller->clearSelectionsOrAnns();
        });
        drawn->left = view->getImageViewFirst();
        drawn->right = view->getImageViewSecond();
        // The sharp parts of the last drawing are taken off first, so that they do not lie over
        // the new page.
        if (drawn->left) drawn->left->removePartView();
        if (drawn->right) drawn->right->removePartView();
    });

    // Steps through the engine, away from main, from copies.
    bool madeCurrent = false;
    // With no current page yet, one is laid out from a fresh record. madeCurrent remembers that,
    // so that it is stored below, on main, unless main has set one in the meantime.
    if (!current && docEngine) {
        if (auto reset = CMKDocPageData::sharedWithDocFormatWithPageSize(format, initial.size)) {
            current = DocControllerRenderCopy(docEngine->getDocPageDatafromWithAction(reset, 2));
            if (current) current->setBDrawPart(false);
            madeCurrent = current != nullptr;
        }
    }
    PageData next;
    if (current && docEngine) {
        // With 10 pages this holds for page number 9. The next page is then fetched even when
        // there is no second cell yet, because one may turn up once the page's layout is set
        // below.
        bool lastButOne = drawn->fixed && current->nPageNumber() + 1 == static_cast<int64_t>(docEngine->getTotalPageNum());
        if (hasRight || lastButOne) next = getNextPageDatafrom(current);
    }

    // Cells, page numbers and frames on main.
    std::shared_ptr<CMKDocEngine> engineSeen = docEngine;
    onMain([&] {
        if (madeCurrent && !currentDocPageData_) currentDocPageData_ = current;
        // The cells show the page this drawing copied and the page after it.
        // The controller's own record of the current page stands in for the
        // copy while it names the same page; when main moved it meanwhile
        // (a finished older drawing records the page its cells show), the
        // copy stays, or the two cells would show pages of two spreads.
        if (!current || (currentDocPageData_ && currentDocPageData_->nPageNumber() == current->nPageNumber()))
            current = currentDocPageData_;
        auto group = view->getCurrentReadingPageView();
        if (drawn->left) drawn->left->setDocPageData(current);
        if (drawn->right) drawn->right->setDocPageData(next);
        if (drawn->fixed && current) {
            view->setPageCustomLayoutPageNumberRect(current->nPageNumber(),
                                                    CMKSettingData::sharedSetting()->boundryRect());
            if (current->nPageNumber() + 1 == static_cast<int64_t>(engineSeen->getTotalPageNum())) {
                // Asked for again, for the call above may have brought in a second cell that was
                // not there at the first look.
                if (auto right = view->getImageViewSecond()) {
                    right->setDocPageData(next);
                    drawn->right = right;
                }
            }
        }
        setPageDataForTag(group, kTagCurrent);
        if (group) {
            // Base frames come before the zoom, and the page rectangle is worked out after both.
            setPageCellFrame(group);
            group->zoomToFitScale(view->dScale());
        }
        plat::Rect rect = DocControllerPageRectFor(*view, group.get());
        for (auto* side : {&drawn->left, &drawn->right}) {
            auto cell = *side;
            auto pageData = cell ? cell->docPageData() : nullptr;
            // A cell without page data leaves its fields in `drawn` null, so nothing is rendered
            // for that side.
            if (!pageData) continue;
            pageData->setRcPage(rect);
            pageData->setBDrawPart(false);
            bool isLeft = side == &drawn->left;
            (isLeft ? drawn->leftData : drawn->rightData) = pageData;
            auto render = DocControllerRenderCopy(pageData);
            double factor = DocControllerFitFactor(rect);
            if (factor < 1) {
                drawn->oversized = true;
                // With factor 0.5 a page of 6000 by 3000 is rendered at 3000 by 1500, while the
                // cell's own data keeps the full size. Rounding down keeps the fraction from
                // pushing a side over the limit.
                render->setRcPage(plat::Rect(rect.origin.x * factor, rect.origin.y * factor,
                                             std::floor(rect.size.width * factor), std::floor(rect.size.height * factor)));
            }
            (isLeft ? drawn->leftRender : drawn->rightRender) = render;
        }
        stopPlayVideoUnlessInPlace();
    });

    // Rendering, from copies.
    if (docEngine) {
        if (drawn->leftRender) drawn->leftImage = docEngine->getPageImage(drawn->leftRender);
        if (drawn->rightRender) drawn->rightImage = docEngine->getPageImage(drawn->rightRender);
    }

    // updatePageNumber can call in on main, and then the finish follows directly. From the queue
    // it is posted, so the operation may end before its images are shown.
    if (plat::MainLoop::main().isMainThread()) {
        finishPageDrawing(drawn);
        return;
    }
    std::weak_ptr<CMKDocController> weakSelf = self();
    plat::MainLoop::main().post([weakSelf, drawn]() {
        if (auto controller = weakSelf.lock()) controller->finishPageDrawing(drawn);
    });
}

void CMKDocController::finishPageDrawing(const std::shared_ptr<Drawn>& drawn) {
    if (closing_) return;
    auto& view = drawn->view;
    // The images are shown only while the cells still show those pages.
    bool leftCurrent = !drawn->left || drawn->left->docPageData() == drawn->leftData;
    bool rightCurrent = !drawn->right || drawn->right->docPageData() == drawn->rightData;
    // The same page number is not enough: the cells must hold the very objects this drawing
    // recorded. If either side has moved on, neither image is placed, so the two halves cannot
    // come from different drawings.
    if (leftCurrent && rightCurrent) view->setImageViewImageRight(drawn->leftImage, drawn->rightImage);
    // Without data on either side updatePageNumber would ask for another drawing at once, and the
    // two methods would go on calling each other.
    if (drawn->leftData || drawn->rightData) updatePageNumber();
    view->setEdgeViewImage();
    if (!drawn->fixed) {
        // The sharp drawing serves fixed layout alone, so here the marks are asked for directly;
        // in the other two branches drawPartPageImage asks for them at its end.
        showPagesAnnInfo();
    } else if (drawn->oversized) {
        // The page was drawn smaller than shown: its visible part now.
        delayDrawingFastMoving();
    } else {
        // Fixed layout: the sharp part is asked for once the view has rested.
        // This call is not withdrawn by later withdrawals; each one, when it
        // fires, replaces whatever waits on the queue.
        auto& loop = plat::MainLoop::main();
        loop.cancelPerforms(this, plat::PerformKey{"delayDrawingFastMoving"});
        std::weak_ptr<CMKDocController> weakSelf = self();
        loop.after(plat::Seconds(kPartDrawingDelay), [weakSelf]() {
            if (auto controller = weakSelf.lock()) controller->delayDrawingFastMoving();
        });
    }
    // The scene is told even when the images were dropped as stale.
    if (auto scene = delegate_.lock()) scene->donePageDrawing();
}

void CMKDocController::drawPartPageImage() {
    if (closing_) return;
    std::shared_ptr<CMKDocEngine> docEngine;
    std::shared_ptr<CMKDocView> view;
    bool fixed = false;
    onMain([&] {
        docEngine = engine();
        view = activeView();
        fixed = docEngine && docEngine->getCurrentStrategy() == CMKDocEngine::kStrategyFixed;
    });
    if (!view || !docEngine || !fixed) return;
    std::shared_ptr<CMKDocPageView> left, right;
    PageData leftData, rightData, leftRender, rightRender;
    plat::Point before;
    bool drawPart = false;
    onMain([&] {
        // A sharp drawing of the page as it is leaves its video playing.
        stopPlayVideoUnlessInPlace();
        std::weak_ptr<CMKDocController> weakSelf = self();
        std::weak_ptr<CMKDocView> weakView = view;
        // Controller and view are held weakly, so that neither is kept alive by the task if the
        // book is closed during the delay.
        plat::MainLoop::main().after(plat::Seconds(kAnnotationRemovalDelay), [weakSelf, weakView]() {
            auto controller = weakSelf.lock();
            auto docView = weakView.lock();
            if (!controller || !docView || controller->isClosing()) return;
            if (auto annotations = controller->annotationController())
                annotations->removeAnnotationViewsInView(docView->getAnimationView());
        });
        before = view->contentOffset();
        left = view->getImageViewFirst();
        right = view->getImageViewSecond();
        view->setDrawPartStatus();
        if (currentDocPageData_) {
            view->setPageCustomLayoutPageNumberRect(currentDocPageData_->nPageNumber(),
                                                    CMKSettingData::sharedSetting()->boundryRect());
        }
        drawPart = view->bDrawPart();
        leftData = left ? left->docPageData() : nullptr;
        rightData = right ? right->docPageData() : nullptr;
        // Copied after setDrawPartStatus, so that the copies carry the part rectangle and flag as
        // they stand after it.
        leftRender = DocControllerRenderCopy(leftData);
        rightRender = DocControllerRenderCopy(rightData);
    });
    if (drawPart) {
        std::shared_ptr<const plat::Image> leftImage, rightImage;
        if (leftRender) leftImage = docEngine->getPageImage(leftRender);
        if (rightRender) rightImage = docEngine->getPageImage(rightRender);
        onMain([&] {
            plat::Point after = view->contentOffset();
            view->setDrawPartStatus();
            // Movement below one point on both axes counts as rest: from (0, 100) to (0.4, 100.9)
            // is still, to (0, 101) is not.
            bool rested = std::fabs(after.x - before.x) < 1 && std::fabs(after.y - before.y) < 1;
            bool sameCells = (!left || left->docPageData() == leftData) && (!right || right->docPageData() == rightData);
            // A stale part image (the view moved, another drawing waits, the
            // page is no longer zoomed or shown) is dropped.
            if (bZoomToRect_ && wantedDrawings() <= 1 && rested && sameCells && !closing_)
                view->setPartViewImageRight(leftImage, rightImage);
        });
    }
    // Asked for whether or not a part image was drawn or placed.
    std::weak_ptr<CMKDocController> weakSelf = self();
    plat::MainLoop::main().post([weakSelf]() {
        if (auto controller = weakSelf.lock()) {
            if (!controller->isClosing()) controller->showPagesAnnInfo();
        }
    });
}

void CMKDocController::toNextDocPageCellView(bool flag, const std::shared_ptr<CMKDocPageGroupView>& group) {
    setGroupViewImageWithGroupView(flag, group);
}

void CMKDocController::toPreviousDocPageCellView(bool flag, const std::shared_ptr<CMKDocPageGroupView>& group) {
    setGroupViewImageWithGroupView(flag, group);
}

void CMKDocController::setGroupViewImageWithGroupView(bool, const std::shared_ptr<CMKDocPageGroupView>& group) {
    if (closing_ || !group) return;
    std::shared_ptr<CMKDocEngine> docEngine;
    std::shared_ptr<CMKDocView> view;
    PageData leftData, rightData, leftRender, rightRender;
    std::shared_ptr<CMKDocPageView> left, right;
    onMain([&] {
        docEngine = engine();
        view = activeView();
        if (!docEngine || !view) return;
        view->updateTurnPageStatus();
        setPageCellFrame(group);
        group->zoomToFitScale(view->dScale());
        plat::Rect rect = DocControllerPageRectFor(*view, group.get());
        left = group->imageViewLeft();
        right = group->imageViewRight();
        // The rectangle is set in the cells' own data before the copies below are taken, for the
        // copies fix what is rendered.
        for (const auto& cell : {left, right}) {
            if (cell && cell->docPageData()) cell->docPageData()->setRcPage(rect);
        }
        leftData = left ? left->docPageData() : nullptr;
        rightData = right ? right->docPageData() : nullptr;
        leftRender = DocControllerRenderCopy(leftData);
        rightRender = DocControllerRenderCopy(rightData);
    });
    if (!docEngine || !view) return;
    std::shared_ptr<const plat::Image> leftImage, rightImage;
    if (leftRender) leftImage = docEngine->getPageImage(leftRender);
    if (rightRender) rightImage = docEngine->getPageImage(rightRender);
    std::weak_ptr<CMKDocController> weakSelf = self();
    std::weak_ptr<CMKDocView> weakView = view;
    // The task holds the group and its cells strongly, so they last until it runs, but the
    // controller and the view weakly, so that a pending turn does not keep a closed book alive.
    plat::MainLoop::main().post([weakSelf, weakView, group, left, right, leftData, rightData, leftImage,
                                 rightImage]() {
        auto controller = weakSelf.lock();
        auto docView = weakView.lock();
        if (!controller || !docView || controller->isClosing()) return;
        bool sameCells = (!left || left->docPageData() == leftData) && (!right || right->docPageData() == rightData);
        if (sameCells) group->setLayerZeroImageWaitMainThreadRight(leftImage, rightImage);
        // Done even when the images were dropped, as the view's scale may have changed during the
        // rendering.
        group->zoomToFitScale(docView->dScale());
        controller->updateSperatedViewOnMainThread(group);
    });
    // The prepared pages' marks: asked for here, placed on main.
    showAnnotationOnDocPageView(left);
    showAnnotationOnDocPageView(right);
}

void CMKDocController::updateSperatedViewOnMainThread(const std::shared_ptr<CMKDocPageGroupView>& group) {
    if (!group) return;
    // Removing first keeps separators from piling up over repeated calls and leaves none on fixed
    // layouts. isFixedLayout also answers no when there is no engine, hence the second test below.
    group->removeSeperatedImageView();
    if (!isFixedLayout() && engine()) group->setSperatedImage(isShowWhiteSeperate());
}

bool CMKDocController::isShowWhiteSeperate() { return !CMKSettingData::sharedSetting()->bNightMode(); }

// ---- Annotations and menus --------------------------------------------------------------------------

void CMKDocController::showPagesAnnInfo() { performLater("drawAnnDelayed", kAnnotationDrawDelay, &CMKDocController::drawAnnDelayed); }

// ---- Page breaks and strategies -------------------------------------------------------------------

bool CMKDocController::isProcessingPagesBreak() const { return pagesBreakThread_.isRunning(); }

void CMKDocController::startProcessPagesBreak() {
    if (closing_) return;
    auto docEngine = engine();
    if (!docEngine) return;
    int32_t type = docEngine->docType();
    if (type != CMKDocEngine::kDocTypeTXT && type != CMKDocEngine::kDocTypeEPUB) return;
    auto settings = CMKSettingData::sharedSetting();
    if (!settings->bEnablePagesBreak()) return;
    // One run at a time: a request made during a run is dropped, not queued.
    if (pagesBreakThread_.isRunning()) return;
    // A finished thread still has to be joined before its handle can take a new one.
    if (pagesBreakThread_.joinable()) pagesBreakThread_.join();
    // Old breaks are cleared first, so that until new ones arrive cleanCachePageData lays plain
    // text out with action 2 and not by stale breaks.
    settings->setPagesBreakInfo(nullptr);
    auto pageData = getResetPageData();
    // Kept weakly for teardown, which cancels the run through this same engine even if the scene
    // has since moved to another. The task itself holds the engine strongly, so the engine lasts
    // as long as the run.
    pagesBreakEngine_ = docEngine;
    pagesBreakThread_ = plat::BackgroundThread::start(
        "pages break", [docEngine, pageData](const std::atomic<bool>&) { docEngine->getPagesBreak(pageData); });
}

void CMKDocController::switchStrategy() {
    auto docEngine = engine();
    // The switch starts from the current page, so nothing happens before there is one.
    if (!currentDocPageData_ || !docEngine) return;
    stopPlayVideo();
    // The strategy is changed on main only once no queue thread asks it for
    // a page.
    auto view = activeView();
    if (view) stopPageWork(*view);
    docEngine->switchStrategy(currentDocPageData_);
    // Pages prepared under the old strategy no longer apply. This method itself queues no new
    // drawing.
    if (view) view->clearCachePages();
}

void CMKDocController::stopPageWork(CMKDocView& view) {
    // Cancelled first: a waiting preparation may ask main for something,
    // and main is about to wait (it serves its loop while it waits).
    plat::OperationQueue* loading = view.getPageLoadingQueue();
    // The view may have no loading queue. Both queues are cancelled before either wait, so that no
    // waiting drawing is started while main waits for the first queue.
    if (loading) loading->cancelAll();
    if (drawPartPageQueue_) drawPartPageQueue_->cancelAll();
    if (loading) loading->waitUntilAllFinished();
    if (drawPartPageQueue_) drawPartPageQueue_->waitUntilAllFinished();
}

int64_t CMKDocControllerDelegate::getDocStrategy() {
    auto engine = getDocEngine();
    // Without an engine the answer is 0, as in the page controller's own method below.
    return engine ? engine->getCurrentStrategy() : 0;
}

int64_t CMKDocController::getDocStrategy() {
    auto docEngine = engine();
    return docEngine ? docEngine->getCurrentStrategy() : 0;
}
