// Helpers of the page controller tests: a fake engine (a colour per page,
// recording each request with its thread, and a page-break run that lasts
// until it is cancelled), a reading view that records what the controller
// asks of it and whether that happened off the main thread, a scene, and a
// controller that counts its annotation requests.
#pragma once
#include <gtest/gtest.h>
#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>
#include "controller/CMKDocController.h"
#include "views/CMKDocView.h"
#include "engines/base/CMKDocDictKeys.h"
#include "engines/base/CMKDocEngine.h"
#include "engines/base/CMKDocStrategy.h"
#include "core/Threads.h"
#include "testkit/Harness.h"
#include "ui/Draw.h"

namespace scenetest {

// The colour of a page's image: each page its own.
inline plat::Color PageColour(int64_t page) {
    // Each channel steps by its own amount and wraps at 256: page 1 gives 40, 90, 235 and page 13
    // gives 8, 146, 251. The three together repeat after 128 pages, so colours tell pages apart
    // within any run of 128. Page numbers are expected not to be negative, since % would then give
    // negative channels.
    return plat::Color::rgba((page * 40 % 256) / 255.0, (page * 90 % 256) / 255.0, (255 - page * 20 % 256) / 255.0);
}
// The page's colour as an opaque 0xAARRGGBB value, to compare with what Image::pixel returns; page
// 1 is 0xFF285AEB.
inline uint32_t PagePixel(int64_t page) {
    // The half rounds to the nearest step. A channel went through a division by 255, and a product
    // landing just under a whole number would otherwise be cut to one less.
    auto byte = [](double v) { return static_cast<uint32_t>(v * 255 + 0.5); };
    plat::Color c = PageColour(page);
    return 0xFF000000u | byte(c.red) << 16 | byte(c.green) << 8 | byte(c.blue);
}

// How many probed pixels of a screen differ from a page image, and how many
// of the page's are ink; every second pixel both ways.
struct ScreenComparison {
    int ink = 0;
    int differ = 0;
};

// Compares the top left area both images share; a difference in size is not counted. If either
// image is empty both counts stay 0, so a test should look at ink as well as differ, or an empty
// or blank page passes as a match.
inline ScreenComparison CompareScreen(const plat::Image& screen, const plat::Image& page) {
    ScreenComparison result;
    const int width = std::min(screen.pixelWidth(), page.pixelWidth());
    const int height = std::min(screen.pixelHeight(), page.pixelHeight());
    // Steps of two probe a quarter of the pixels: a shared area of 5 by 5 is read at 0, 2 and 4
    // both ways, nine probes.
    for (int y = 0; y < height; y += 2) {
        for (int x = 0; x < width; x += 2) {
            const uint32_t pixel = page.pixel(x, y);
            // Ink is judged by the low byte alone, which is blue: below 0x80 counts. Black text is
            // ink, while white paper or a strong blue is not.
            if ((pixel & 0xFF) < 0x80) ++result.ink;
            if (screen.pixel(x, y) != pixel) ++result.differ;
        }
    }
    return result;
}

class FakeEngine : public CMKDocEngine {
public:
    // One request to move; page is where the move started, not where it led.
    struct Step {
        int64_t page;
        int32_t action;
        bool onMain;
    };
    struct Render {
        int64_t page;
        plat::Rect rcPage;
        bool drawPart;
        bool onMain;
    };
    // Both strategies are made whichever is current, so a test can switch or drop one later. The
    // casts give both arms of the conditional the same pointer type.
    FakeEngine(int32_t type, int64_t pages, bool fixed) {
        setDocType(type);
        setNTotalPageNumber(static_cast<uint64_t>(pages));
        fixed_ = std::make_shared<CMKDocFixed>();
        flow_ = std::make_shared<CMKDocFlow>();
        currentStrategy_ = fixed ? std::static_pointer_cast<CMKDocStrategy>(fixed_)
                                 : std::static_pointer_cast<CMKDocStrategy>(flow_);
    }
    // Must happen in this destructor: a page-break run on another thread uses
    // pagesBreakCondition_, and the members here are gone before the base destructor starts.
    ~FakeEngine() override { stopBackgroundWork(); }
    // A fixed strategy of the test's own, made current.
    void useFixedStrategy(std::shared_ptr<CMKDocFixed> strategy) {
        fixed_ = std::move(strategy);
        currentStrategy_ = fixed_;
    }
    // Keeps only the strategies asked for (the current one among them).
    void keepStrategies(bool fixed, bool reflow) {
        if (!fixed) fixed_.reset();
        if (!reflow) flow_.reset();
        // The fixed strategy wins whenever it is left, even if the reflow one was current. With
        // both dropped the current strategy becomes null, and a dropped strategy is not made again
        // by a later call.
        currentStrategy_ = fixed_ ? std::static_pointer_cast<CMKDocStrategy>(fixed_)
                                  : std::static_pointer_cast<CMKDocStrategy>(flow_);
    }

    // Action 0 goes one page back, 1 one page on, and any other value stays. The answer is nullptr
    // when the move leaves 1 to the total: page 1 with action 0 gives 0, which is refused. The new
    // number is set on the answer, not on the page data passed in.
    PageData getDocPageDatafromWithAction(const PageData& pageData, int32_t action) override {
        if (!pageData) return nullptr;
        int64_t page = pageData->nPageNumber();
        {
            std::lock_guard<std::mutex> guard(mutex_);
            // Recorded before the move is checked, so refused moves are listed too.
            steps_.push_back({page, action, plat::MainLoop::main().isMainThread()});
        }
        if (action == 0) --page;
        if (action == 1) ++page;
        if (page < 1 || page > static_cast<int64_t>(getTotalPageNum())) return nullptr;
        auto answer = CMKDocPageData::initWithPageData(*pageData);
        answer->setNPageNumber(page);
        return answer;
    }
    std::shared_ptr<const plat::Image> getPageImage(const PageData& pageData) override {
        if (!pageData) return nullptr;
        {
            // The lock covers the record alone. onRender below may block for long or call
            // renders(), which takes the same non-recursive mutex and would deadlock if it were
            // still held.
            std::lock_guard<std::mutex> guard(mutex_);
            renders_.push_back({pageData->nPageNumber(), pageData->rcPage(), pageData->bDrawPart(),
                                plat::MainLoop::main().isMainThread()});
        }
        // Runs on the thread that asked for the image, after the request is recorded and before
        // the image exists, so a test can hold a drawing at this point.
        if (onRender) onRender(pageData);
        // The image is 8 by 8 whatever page rectangle was asked for; only its colour says which
        // page it is.
        return plat::Image::solid(8, 8, PageColour(pageData->nPageNumber()));
    }
    // Agrees with the limits of getDocPageDatafromWithAction: of 40 pages, 39 can go on and 40
    // cannot. Missing page data answers no.
    bool canPageNext(const PageData& pageData) override {
        return pageData && pageData->nPageNumber() < static_cast<int64_t>(getTotalPageNum());
    }
    bool canPagePrevious(const PageData& pageData) override { return pageData && pageData->nPageNumber() > 1; }
    plat::Size getPageSizeToViewFromRectFitType(int64_t pageNumber, plat::Rect viewRect, int32_t fitType) override {
        return pageSize ? *pageSize : CMKDocEngine::getPageSizeToViewFromRectFitType(pageNumber, viewRect, fitType);
    }
    void updateBookSettings() override { ++settingsUpdates; }
    void cleanCacheData() override { ++cacheCleans; }
    void gotoPositionWithPosition(const PageData& pageData, const std::shared_ptr<plat::Dict>& position) override {
        // Kept even when it is null or the page data is not moved.
        lastGoto = position;
        // The page data is changed in place, and the number is taken as it comes, without a check
        // against the page total.
        if (gotoSetsPage && pageData && position && position->has(kCMKPosPage))
            pageData->setNPageNumber(position->get(kCMKPosPage).toInt());
    }
    int64_t getReflowParaIndex(const PageData&) override {
        ++indexQuestions;
        // Differs from the element's 9, so a test can tell if the two are swapped. Both questions
        // raise the same counter, so asking for each once adds 2.
        return 7;
    }
    int64_t getReflowElemIndex(const PageData&) override {
        ++indexQuestions;
        return 9;
    }
    std::shared_ptr<plat::Dict> hitTestObjectByPos(const PageData&, plat::Point) override { return hitObject; }
    plat::Rect hitTestObjectBoxByPos(const PageData&, plat::Point) override { return plat::Rect(10, 20, 30, 40); }
    std::optional<plat::Str> createVideoDataFileByPos(const PageData&, plat::Point) override { return videoPath; }
    // Runs until cancelled (when `blockPagesBreak`), inside an entry of the
    // engine's background work, waiting as the platform's waits do.
    void getPagesBreak(const PageData&) override {
        // Declared before the lock so that it is destroyed after it: the entry in the background
        // work ends once the condition has been released.
        BackgroundWork work(*this);
        if (!work.entered()) return;
        // Counted before the run reports itself inside, so a test that has seen it inside also
        // sees it in the count. A run that was refused entry is not counted.
        pagesBreakRuns++;
        plat::LockGuard guard(pagesBreakCondition_);
        pagesBreakInside_ = true;
        // Wakes a test waiting in waitForPagesBreakInside.
        pagesBreakCondition_.broadcast();
        while (blockPagesBreak && !pagesBreakCancelled_) pagesBreakCondition_.wait();
        pagesBreakInside_ = false;
    }
    void cancelProcessPagesBreak() override {
        plat::LockGuard guard(pagesBreakCondition_);
        // Stays set for the life of the engine: a cancel that comes before the run is not lost,
        // and later runs no longer block.
        pagesBreakCancelled_ = true;
        // A run and a waiting test share this condition, so all are woken and each checks its own
        // flag again.
        pagesBreakCondition_.broadcast();
    }
    // Waits (real time) until a page-break run is inside.
    bool waitForPagesBreakInside() {
        plat::LockGuard guard(pagesBreakCondition_);
        // At most 200 waits of 0.05 seconds, about ten seconds; a wake-up for another reason uses
        // up one of them. Needs blockPagesBreak, as a run that does not block can be in and out
        // before this looks.
        for (int i = 0; i < 200 && !pagesBreakInside_; ++i) pagesBreakCondition_.waitFor(plat::Seconds(0.05));
        return pagesBreakInside_;
    }
    // Returns a copy made under the lock, so a test can walk it while other threads go on
    // recording.
    std::vector<Step> steps() {
        std::lock_guard<std::mutex> guard(mutex_);
        return steps_;
    }
    std::vector<Render> renders() {
        std::lock_guard<std::mutex> guard(mutex_);
        return renders_;
    }
    // Empties the two lists; the counters keep their values.
    void clearRecords() {
        std::lock_guard<std::mutex> guard(mutex_);
        steps_.clear();
        renders_.clear();
    }

    // This and the other plain fields have no lock, so set them before work on another thread can
    // read them.
    std::function<void(const PageData&)> onRender;
    std::atomic<int> settingsUpdates{0};
    std::atomic<int> cacheCleans{0};
    std::atomic<int> indexQuestions{0};
    std::atomic<int> pagesBreakRuns{0};
    bool blockPagesBreak = false;
    // Whether a position's "page" moves the page data there (as the PDF
    // engine does).
    bool gotoSetsPage = false;
    std::shared_ptr<plat::Dict> lastGoto;
    std::shared_ptr<plat::Dict> hitObject;
    std::optional<plat::Str> videoPath;
    // Every page's size fitted into the view, when set.
    std::optional<plat::Size> pageSize;

private:
    std::mutex mutex_;
    std::vector<Step> steps_;
    std::vector<Render> renders_;
    plat::Condition pagesBreakCondition_;
    bool pagesBreakInside_ = false;
    bool pagesBreakCancelled_ = false;
};

// A reading view with one page group, recording the controller's requests.
class RecordingDocView : public CMKDocView {
public:
    RecordingDocView(plat::Rect frame, int32_t layout, int32_t format) : CMKDocView(frame) {
        // The frame's size with its origin at zero: a frame at 10, 20 of 300 by 400 gives 0, 0,
        // 300, 400.
        setRcInitFrame(plat::Rect(0, 0, frame.width(), frame.height()));
        setNDocFormat(format);
        // Not through setLayout, which would put an entry in the record before the test has begun.
        setNViewLayout(layout);
        animation_ = plat::View::make(plat::Rect(0, 0, frame.width(), frame.height()));
        addSubview(animation_);
        group_ = std::make_shared<CMKDocPageGroupView>(plat::Rect(0, 0, frame.width(), frame.height()));
        group_->setRcInitFrame(rcInitFrame());
        group_->setNDocFormat(format);
        group_->setLayout(layout);
        animation_->addSubview(group_);
    }
    std::shared_ptr<CMKDocPageGroupView> getCurrentReadingPageView() override { return group_; }
    std::shared_ptr<plat::View> getAnimationView() override { return animation_; }
    // Answers the left cell for every point, also in layouts of two pages.
    std::shared_ptr<CMKDocPageView> getReadingDocPageByAniPoint(plat::Point) override {
        return group_->imageViewLeft();
    }
    plat::OperationQueue* getPageLoadingQueue() override { return loadingQueue; }
    bool getIsZooming() override { return zooming; }

    // Records and stores the number without the base class's setLayout, unlike setDScale below,
    // which passes the value on.
    void setLayout(int32_t layout) override {
        record("setLayout:" + std::to_string(layout));
        setNViewLayout(layout);
    }
    void setDScale(double scale) override {
        // std::to_string writes six decimals, so a scale of 1.5 is recorded as
        // "setDScale:1.500000"; expected strings in tests need the same form.
        record("setDScale:" + std::to_string(scale));
        CMKDocView::setDScale(scale);
    }
    void setPageCustomLayoutPageNumberRect(int64_t page, plat::Rect) override {
        record("setPageCustomLayoutPageNumber:" + std::to_string(page));
    }
    // The images are kept and handed to the group even when the call comes off main; record() then
    // counts it but does not stop it.
    void setImageViewImageRight(std::shared_ptr<const plat::Image> left,
                                std::shared_ptr<const plat::Image> right) override {
        record("setImageViewImage");
        shownLeft = left;
        shownRight = right;
        group_->setLayerZeroImageWaitMainThreadRight(left, right);
    }
    void setPartViewImageRight(std::shared_ptr<const plat::Image> left,
                               std::shared_ptr<const plat::Image> right) override {
        record("setPartViewImage");
        partLeft = left;
        partRight = right;
    }
    // From here to scrollViewDidEndDecelerating the overrides leave an entry and do not call the
    // base class, so the view itself does not change. After removePartView, partLeft and partRight
    // still hold the last images.
    void removePartView() override { record("removePartView"); }
    void setDrawPartStatus() override { record("setDrawPartStatus"); }
    void clearCachePages() override { record("clearCachePages"); }
    void waitingOperation() override { record("waitingOperation"); }
    void setEdgeViewImage() override { record("setEdgeViewImage"); }
    void updateTurnPageStatus() override { record("updateTurnPageStatus"); }
    void didDraggedResetEdgeView() override { record("didDraggedResetEdgeView"); }
    void resetZoomScale() override { record("resetZoomScale"); }
    void setToFitViewLayout() override { record("setToFitViewLayout"); }
    void setViewScale(float scale) override { record("setViewScale:" + std::to_string(scale)); }
    void resetImageViewScaleFrame() override { record("resetImageViewScaleFrame"); }
    void tilePages() override { record("tilePages"); }
    void disableHorizontalDragging() override { record("disableHorizontalDragging"); }
    void setLockedPosition() override { record("setLockedPosition"); }
    void zoomToRectByScale(double scale) override { record("zoomToRectByScale:" + std::to_string(scale)); }
    void zoomToRectBydoubleTapWidthHeight(plat::Point point, double width, double height) override {
        // The entry's name is shorter than the method's. Point 10, 20 with 30 by 40 gives
        // "zoomToRectBydoubleTap:10.000000,20.000000 30.000000x40.000000".
        record("zoomToRectBydoubleTap:" + std::to_string(point.x) + "," + std::to_string(point.y) + " " +
               std::to_string(width) + "x" + std::to_string(height));
    }
    void scrollViewWillBeginZooming() override { record("scrollViewWillBeginZooming"); }
    void scrollViewDidEndZooming() override { record("scrollViewDidEndZooming"); }
    void scrollViewWillBeginDragging() override { record("scrollViewWillBeginDragging"); }
    void scrollViewDidEndDragging(bool decelerate) override {
        record(std::string("scrollViewDidEndDragging:") + (decelerate ? "1" : "0"));
    }
    void scrollViewWillBeginDecelerating() override { record("scrollViewWillBeginDecelerating"); }
    void scrollViewDidEndScrollingAnimation() override { record("scrollViewDidEndScrollingAnimation"); }
    void scrollViewDidEndDecelerating() override { record("scrollViewDidEndDecelerating"); }

    // The recorded requests since the last call, and a reset.
    std::vector<std::string> take() {
        // Swapping with an empty list hands over the entries and resets in one step. calls_ has no
        // lock, so call this on main.
        std::vector<std::string> taken;
        taken.swap(calls_);
        return taken;
    }
    std::shared_ptr<CMKDocPageGroupView> group() const { return group_; }

    std::atomic<int> offMain{0};
    bool zooming = false;
    // Not owned: a queue set here must outlive its use through the view. Null until a test sets
    // one.
    plat::OperationQueue* loadingQueue = nullptr;
    std::shared_ptr<const plat::Image> shownLeft, shownRight, partLeft, partRight;

private:
    // A call off main is counted in offMain and left out of the list. That keeps the unlocked
    // calls_ to one thread, and it means a missing entry may show up as a count instead.
    void record(std::string call) {
        if (!plat::MainLoop::main().isMainThread()) {
            ++offMain;
            return;
        }
        calls_.push_back(std::move(call));
    }
    std::vector<std::string> calls_;
    std::shared_ptr<plat::View> animation_;
    std::shared_ptr<CMKDocPageGroupView> group_;
};

class FakeScene : public plat::Object, public CMKDocControllerDelegate {
public:
    std::shared_ptr<CMKDocEngine> getDocEngine() override { return engine; }
    std::shared_ptr<CMKDocView> getActiveDocView() override { return view; }
    std::shared_ptr<plat::View> getSceneView() override { return sceneView; }
    // An empty rectangle until the scene view is set.
    plat::Rect getInitialFrame() override { return sceneView ? sceneView->frame() : plat::Rect(); }
    void donePageDrawing() override { ++donePageDrawings; }
    void alreadyFirstPage() override { ++firstPageReports; }
    void alreadyLastPage() override { ++lastPageReports; }
    std::shared_ptr<CMKDocEngine> engine;
    std::shared_ptr<CMKDocView> view;
    std::shared_ptr<plat::View> sceneView;
    // Atomic, so it may be raised from any thread; the two page reports below are plain and belong
    // to one thread.
    std::atomic<int> donePageDrawings{0};
    int firstPageReports = 0;
    int lastPageReports = 0;
};

// A selection that finds text where a test says, recording the menus.
class RecordingSelection : public CMKSelectionController {
public:
    bool selectObject(plat::Point point) override {
        // Clears the earlier hit first, so a miss does not leave the last text selected. With
        // textAt unset every point misses.
        setPageObject(nullptr);
        if (textAt && textAt->contains(point)) {
            auto text = std::make_shared<CMKPageTextObject>();
            text->setStrContent(u"text");
            setPageObject(text);
        }
        return pageObject() != nullptr;
    }
    void showMainMenuOnText(plat::Point) override { menus.push_back("text"); }
    void showMainMenuOnSpace(plat::Point) override { menus.push_back("space"); }
    std::optional<plat::Rect> textAt;
    std::vector<std::string> menus;
};

// Counts the requests to show annotations and to clear the selection.
class RecordingController : public CMKDocController {
public:
    static std::shared_ptr<RecordingController> make() {
        // The constructor is private, which std::make_shared could not reach. init() runs on the
        // finished object, where virtual calls arrive at the overrides here; from the base
        // constructor they would not.
        std::shared_ptr<RecordingController> controller(new RecordingController());
        controller->init();
        return controller;
    }
    void showPagesAnnInfo() override {
        // Counted before the base class does the real work, so the controller behaves as usual.
        ++annotationShows;
        CMKDocController::showPagesAnnInfo();
    }
    void clearSelectionsOrAnns() override {
        ++clears;
        CMKDocController::clearSelectionsOrAnns();
    }
    std::shared_ptr<RecordingSelection> selection() const {
        // The cast is unchecked and relies on makeSelectionController below having made the
        // object.
        return std::static_pointer_cast<RecordingSelection>(selectionController());
    }
    std::atomic<int> annotationShows{0};
    std::atomic<int> clears{0};

protected:
    std::shared_ptr<CMKSelectionController> makeSelectionController() override {
        return std::make_shared<RecordingSelection>();
    }

private:
    RecordingController() = default;
};

// A harness of `profile` whose queues run only when a test steps them.
inline plat::test::HarnessOptions ManualQueueOptions(plat::DeviceProfile profile) {
    plat::test::HarnessOptions options;
    options.profile = std::move(profile);
    options.queueMode = plat::QueueMode::Manual;
    return options;
}

// Shows `view` in `window` as the scene's reading view of a `format` book,
// its initial frame its own, with `controller` as its page controller.
inline void PlaceReadingView(const std::shared_ptr<FakeScene>& scene, const std::shared_ptr<CMKDocView>& view,
                             const std::shared_ptr<CMKDocController>& controller,
                             const std::shared_ptr<plat::View>& window, int32_t format) {
    view->setNDocFormat(format);
    // Copies the frame as it is now; the initial frame does not follow later changes, so give the
    // view its frame before calling this.
    view->setRcInitFrame(view->frame());
    scene->view = view;
    scene->sceneView = window;
    window->addSubview(view);
    // The scene gets its view and window first, so that a controller asking its delegate finds
    // both. The scene's engine is not set here and is left to the caller.
    controller->setDelegate(scene);
    view->setReadingDocDelegate(controller);
}

// The operations of the drawing queue that still will run.
inline std::vector<std::shared_ptr<plat::Operation>> WantedDrawings(CMKDocController& controller) {
    // A snapshot in the queue's order. Cancelled operations can still be listed by the queue, so
    // counting operations() directly could give too many. The shared pointers keep the operations
    // alive after they leave the queue.
    std::vector<std::shared_ptr<plat::Operation>> wanted;
    for (const auto& operation : controller.drawPartPageQueue().operations()) {
        if (!operation->isCancelled()) wanted.push_back(operation);
    }
    return wanted;
}

}  // namespace scenetest
