/*
 * Joins one open book's engine, page controller and views into a single container view, and stands
 * between them and the application. openWith makes the engine and opens the book, buildScene
 * creates the controller, reading views, brightness veil and gestures, and releaseContents takes
 * them down in a fixed order. Requests from the application pass down to docController_ or
 * docEngine_, and do nothing or return an empty answer when that object is absent; reports travel
 * up through sceneToPublicDelegate. Opening, building and releaseScene must run on the main
 * thread.
 */
#include "scene/CMKScene.h"

#include <algorithm>
#include <utility>

#include "support/CMKLock.h"
#include "views/ScrollToNextRectObject.h"
#include "shared/CMKLocalized.h"
#include "shared/CMKSettingData.h"
#include "orvelkit/OrvelKitAnnObjectStyle.h"
#include "core/Assert.h"
#include "core/Device.h"
#include "core/Files.h"
#include "core/Text.h"
#include "ui/Controls.h"
#include "ui/Draw.h"

namespace {

// The keys of the annotation styles handed to the application.
constexpr const char* kSceneStyleHighlight = "Highlight";
constexpr const char* kSceneStyleDeleteLine = "DeleteLine";
constexpr const char* kSceneStyleUnderLine = "UnderLine";
constexpr const char* kSceneStyleFreehand = "Freehand";

}  // namespace

// The scene must be owned by a shared_ptr from the start, because self() and the weak references
// handed to views, gestures and timers come from shared_from_this. Nothing is opened here; open or
// openwithKey does that.
std::shared_ptr<CMKScene> CMKScene::initWithDocWithSettingWithType(const plat::Str& path,
                                                                    std::shared_ptr<plat::Object> setting,
                                                                    int32_t type) {
    return std::shared_ptr<CMKScene>(new CMKScene(path, std::move(setting), type));
}

CMKScene::CMKScene(const plat::Str& path, std::shared_ptr<plat::Object> setting, int32_t type)
    : setting_(std::move(setting)), bookPath_(path), docType_(type) {}

CMKScene::~CMKScene() {
    // A scene dropped without releaseScene is still taken down, but with false, so the application
    // gets neither the styles nor a report of marks not kept. No shared reference to the scene can
    // be made at this stage, so nothing on this path may call self().
    if (!released_) releaseContents(false);
    if (view_ && frameObserver_) view_->removeFrameObserver(frameObserver_);
    view_.reset();
}

std::shared_ptr<CMKScene> CMKScene::self() { return std::static_pointer_cast<CMKScene>(shared_from_this()); }

std::shared_ptr<CMKDocEngine> CMKScene::makeEngine(int32_t type) { return CMKDocEngine::createEngineWithType(type); }

// ---- Opening, building, releasing ----------------------------------------------------------------

int32_t CMKScene::open() { return openWith(nullptr); }

int32_t CMKScene::openwithKey(const plat::Secret& key) { return openWith(&key); }

// Opens the book, a null key meaning none, and maps the engine's result to the scene's own codes.
// An engine that fails or asks for a password stays in docEngine_; the next call, such as
// openwithKey after kOpenNeedsPassword, closes it and starts with a new one.
int32_t CMKScene::openWith(const plat::Secret* key) {
    PLAT_ASSERT_MAIN();
    if (auto old = std::move(docEngine_)) {
        // An engine of an earlier open: its background work ends before its
        // book closes, and the book closes while no drawing renders.
        old->stopBackgroundWork();
        bool kept = true;
        {
            CMKLock::RenderHold hold;
            kept = old->closeBook();
        }
        if (!kept) tellMarksNotKept();
    }
    auto engine = makeEngine(docType_);
    if (!engine) return kOpenError;
    docEngine_ = engine;
    // The delegate is set before the book opens, so reports made during opening can already reach
    // the scene. It is weak because the scene owns the engine, and a strong one would keep both
    // alive.
    engine->setDelegate(std::weak_ptr<CMKDocEngineDelegate>(self()));
    const int32_t result = key ? engine->openBookfromPathWithCode(bookPath_, key) : engine->openBookfromPath(bookPath_);
    switch (result) {
    case CMKDocEngine::kOpenDone: {
        // Plain text gets no outline on opening; startGenerateCatalog can ask for one later. For
        // other types the order depends on the key: without one the outline starts before the
        // views are built, with one it starts after them.
        const bool outline = docType_ != CMKDocEngine::kDocTypeTXT;
        if (outline && !key) engine->performOutlineInBackground();
        buildScene();
        if (outline && key) engine->performOutlineInBackground();
        return kOpened;
    }
    case CMKDocEngine::kOpenFailed:
        return kOpenFailed;
    case CMKDocEngine::kOpenNeedsPassword:
        return kOpenNeedsPassword;
    default:
        return kOpenError;
    }
}

// Builds the controller and the view tree once; a later call keeps what exists and merely chooses
// docView_ again. The reading views follow the strategies the engine has when view_ is made, so
// the engine must be open by then. Returns whether there is an engine, not whether a view was
// made.
bool CMKScene::buildScene() {
    PLAT_ASSERT_MAIN();
    auto settings = CMKSettingData::sharedSetting();
    const plat::Rect boundary = settings->boundryRect();
    if (!docController_) {
        docController_ = CMKDocController::create();
        docController_->setDelegate(self());
    }
    if (!view_) {
        view_ = plat::View::make(boundary);
        view_->setUserInteractionEnabled(true);
        auto place = [&](const std::shared_ptr<CMKReadingFixedDocView>& reading, bool hidden) {
            reading->setNDocFormat(docType_);
            reading->setDelegate(std::weak_ptr<plat::ScrollViewDelegate>(docController_));
            reading->setReadingDocDelegate(docController_);
            reading->setBHorizontalTurnPage(settings->bEnableHorizontalPage());
            reading->setBVerticalTurnPage(settings->bEnableVerticalPage());
            reading->setDScale(1.0);
            reading->setUserInteractionEnabled(true);
            view_->addSubview(reading);
            reading->setHidden(hidden);
        };
        if (docEngine_ && docEngine_->hasFixedStrategy()) {
            fixedView_ = std::make_shared<CMKReadingFixedDocView>(boundary);
            place(fixedView_, false);
        }
        if (docEngine_ && docEngine_->hasReflowStrategy()) {
            reflowView_ = std::make_shared<CMKReadingReflowDocView>(boundary);
            // With both strategies present the fixed view is shown first and the reflow view waits
            // hidden; a reflow-only book shows the reflow view at once.
            place(reflowView_, fixedView_ != nullptr);
        }
        // A book with nothing to read says so over its blank page, in the
        // reader's language.
        if (docEngine_ && !docEngine_->holdsText()) {
            auto notice = std::make_shared<plat::Label>(plat::Rect(0, 0, boundary.width(), boundary.height()));
            notice->setTag(kNoTextNoticeTag);
            notice->setAutoresizingMask(plat::kFlexibleWidth | plat::kFlexibleHeight);
            notice->setUserInteractionEnabled(false);
            notice->setBackgroundColor(plat::Color::clear());
            notice->setOpaque(false);
            notice->setNumberOfLines(0);
            notice->setFont(plat::Font::systemFontOfSize(20));
            notice->setTextColor(settings->textColor().value_or(plat::Color::white(0.3)));
            notice->setTextAlignment(plat::TextAlignment::Center);
            notice->setText(CMKLocalizedString(kNoTextNoticeKey));
            view_->addSubview(notice);
        }
        // The brightness veil: a clear view over the container, which
        // changeBrightnessWithChangeValue tints black. It must stay in front to dim the pages and
        // the notice, and must take no touches, or the views below would get none.
        backgroundView_ = plat::View::make(boundary);
        backgroundView_->setBackgroundColor(plat::Color::clear());
        backgroundView_->setUserInteractionEnabled(false);
        view_->addSubview(backgroundView_);
        view_->bringSubviewToFront(backgroundView_.get());

        // The scene owns view_, and the view owns these callbacks, so a strong capture would form
        // a cycle and the scene would never be freed.
        std::weak_ptr<CMKScene> weakSelf = self();
        frameObserver_ = view_->observeFrame([weakSelf](plat::View*, plat::Rect, plat::Rect) {
            if (auto scene = weakSelf.lock()) scene->containerFrameChanged();
        });

        auto longPress = std::make_shared<plat::LongPressGestureRecognizer>([weakSelf](plat::GestureRecognizer* r) {
            if (auto scene = weakSelf.lock()) scene->longPressed(r);
        });
        longPress->numberOfTouchesRequired = 1;
        auto singleTap = std::make_shared<plat::TapGestureRecognizer>([weakSelf](plat::GestureRecognizer* r) {
            if (auto scene = weakSelf.lock()) scene->singleTapped(r);
        });
        singleTap->numberOfTouchesRequired = 1;
        singleTap->numberOfTapsRequired = 1;
        auto doubleTap = std::make_shared<plat::TapGestureRecognizer>([weakSelf](plat::GestureRecognizer* r) {
            if (auto scene = weakSelf.lock()) scene->doubleTapped(r);
        });
        doubleTap->numberOfTouchesRequired = 1;
        doubleTap->numberOfTapsRequired = 2;
        // A long press rules out a double tap, and a single tap waits until both others have
        // failed. Without this the first tap of a double tap could already turn a page.
        doubleTap->requireGestureRecognizerToFail(longPress);
        singleTap->requireGestureRecognizerToFail(doubleTap);
        singleTap->requireGestureRecognizerToFail(longPress);
        for (const auto& recognizer : {std::shared_ptr<plat::GestureRecognizer>(longPress),
                                       std::shared_ptr<plat::GestureRecognizer>(singleTap),
                                       std::shared_ptr<plat::GestureRecognizer>(doubleTap)}) {
            recognizer->setDelegate(std::weak_ptr<plat::GestureRecognizerDelegate>(self()));
            view_->addGestureRecognizer(recognizer);
        }
        longPress_ = longPress;
        singleTap_ = singleTap;
        doubleTap_ = doubleTap;
    }
    if (fixedView_)
        docView_ = fixedView_;
    else if (reflowView_)
        docView_ = reflowView_;
    return docEngine_ != nullptr;
}

// Takes the scene down and then calls the release handler. A second call skips the teardown and
// returns true, but still calls the handler if one is set; false means the book closed without
// keeping its marks.
bool CMKScene::releaseScene() {
    PLAT_ASSERT_MAIN();
    // The director may hold the last reference.
    auto keep = self();
    const bool kept = released_ || releaseContents(true);
    // A copy: the handler may drop the last holder of this scene's handler.
    if (auto handler = releaseHandler_) handler(this);
    return kept;
}

void CMKScene::tellMarksNotKept() {
    if (auto delegate = sceneToPublicDelegate()) delegate->didFailToSaveAnnotations();
}

// Stops the work, hands over the styles, closes the book under the render lock, then lets the
// objects go. The order matters: a thread still running could use a closed book, and joining it
// under the lock could hang if it waits for that lock. view_ stays, so that its holder keeps a
// valid, emptied container and the destructor can remove the observer.
bool CMKScene::releaseContents(bool tellApplication) {
    // Set first, so that a frame change or prompt request arriving during the teardown is turned
    // away by containerFrameChanged and presentSheetAtY.
    released_ = true;
    // Holding no lock: everything that runs in the background is stopped
    // and joined, each wait serving the main-thread hand-offs of what it
    // waits for.
    if (docController_) docController_->teardown();
    if (docEngine_) docEngine_->stopBackgroundWork();
    if (reflowView_) reflowView_->teardown();
    if (fixedView_) fixedView_->teardown();
    if (promptTimer_) {
        plat::MainLoop::main().invalidate(promptTimer_);
        promptTimer_ = 0;
    }
    plat::MainLoop::main().cancelPerforms(this);
    if (tellApplication) {
        auto settings = CMKSettingData::sharedSetting();
        auto styles = plat::Dict::make();
        auto put = [&styles](const char* key, const std::shared_ptr<OrvelKitAnnObjectStyle>& style) {
            if (style) styles->set(key, plat::Value(std::static_pointer_cast<plat::Object>(style)));
        };
        put(kSceneStyleHighlight, settings->highlightStyle());
        put(kSceneStyleDeleteLine, settings->deletelineStyle());
        put(kSceneStyleUnderLine, settings->underlineStyle());
        put(kSceneStyleFreehand, settings->freehandStyle());
        if (auto delegate = sceneToPublicDelegate()) delegate->saveAnnData(styles);
    }

    std::shared_ptr<CMKDocEngine> engine;
    bool kept = true;
    {
        // No page may be rendering while the images are cleared and the book closes. Moving the
        // engine to a local makes docEngine_ null at once, while the engine itself is let go after
        // the lock is dropped.
        CMKLock::RenderHold hold;
        if (reflowView_) reflowView_->clearImageView();
        if (fixedView_) fixedView_->clearImageView();
        if (docEngine_) kept = docEngine_->closeBook();
        engine = std::move(docEngine_);
    }
    // Told outside the lock.
    if (!kept && tellApplication) tellMarksNotKept();
    // Let go outside the lock.
    for (const auto& reading : {std::shared_ptr<plat::View>(reflowView_), std::shared_ptr<plat::View>(fixedView_),
                                backgroundView_})
        if (reading) reading->removeFromSuperview();
    reflowView_.reset();
    fixedView_.reset();
    docView_.reset();
    responder_.reset();
    setting_.reset();
    docController_.reset();
    backgroundView_.reset();
    engine.reset();
    return kept;
}

// ---- Access ---------------------------------------------------------------------------------------------

plat::Rect CMKScene::getInitialFrame() { return view_ ? view_->frame() : plat::Rect(); }

std::shared_ptr<OrvelKitSceneDelegate> CMKScene::sceneToPublicDelegate() const {
    // The lock covers just the conversion from weak to shared and is free again before a caller
    // uses the result. A delegate method can therefore call setSceneToPublicDelegate without a
    // deadlock, and the returned reference keeps the delegate alive during the call.
    plat::LockGuard hold(delegateLock_);
    return sceneToPublicDelegate_.lock();
}

void CMKScene::setSceneToPublicDelegate(const std::shared_ptr<OrvelKitSceneDelegate>& delegate) {
    plat::LockGuard hold(delegateLock_);
    sceneToPublicDelegate_ = delegate;
}

void CMKScene::cleanViews() {
    if (auto reading = getActiveDocView()) reading->clearCachePages();
}

// Applies changed settings to the page on show. The cached page data must go before drawing, or
// drawPageImage could reuse pages laid out with the old settings.
void CMKScene::updateViews() {
    if (!docController_) return;
    const plat::Rect boundary = CMKSettingData::sharedSetting()->boundryRect();
    docController_->setViewlayoutWithLayout(plat::Rect(0, 0, boundary.width(), boundary.height()),
                                            CMKSettingData::sharedSetting()->viewLayoutType());
    docController_->cleanCachePageData();
    docController_->drawPageImage();
}

void CMKScene::updateViewWithoutDrawing() {
    changeBrightnessWithChangeValue(static_cast<float>(CMKSettingData::sharedSetting()->viewDegree()));
}

void CMKScene::containerFrameChanged() {
    if (released_ || !view_) return;
    auto settings = CMKSettingData::sharedSetting();
    const plat::Rect frame = view_->frame();
    // Newer systems get a boundary at (0, 0); up to and including kBoundaryOriginVersion the
    // frame's own origin is kept. A frame of (20, 10, 300, 400) becomes (0, 0, 300, 400) in the
    // first case. The controller gets a zero origin either way.
    const bool originZero =
        plat::str::compareVersions(plat::Device::profile().systemVersion, kBoundaryOriginVersion) > 0;
    const plat::Rect boundary = originZero ? plat::Rect(0, 0, frame.width(), frame.height()) : frame;
    settings->setBoundryRect(boundary);
    if (backgroundView_) backgroundView_->setFrame(boundary);
    changeBrightnessWithChangeValue(static_cast<float>(settings->viewDegree()));
    const int32_t layout = settings->viewLayoutType();
    // Layouts 2 and 3 halve the page width: a frame of 1024 by 768 gives pages of 512 by 768,
    // other layouts the full 1024 by 768.
    settings->setPageSize(layout == 2 || layout == 3 ? plat::Size(frame.width() / 2, frame.height()) : frame.size);
    if (docController_)
        docController_->setViewlayoutWithLayout(plat::Rect(0, 0, boundary.width(), boundary.height()), layout);
}

// ---- Taps -------------------------------------------------------------------------------------------------

void CMKScene::singleTapped(plat::GestureRecognizer* recognizer) {
    auto controller = docController_;
    auto reading = getActiveDocView();
    if (!controller || !reading || !view_ || !recognizer) return;
    if (controller->isControllerIgnoreTap()) {
        controller->setControllerIgnoreTap();
        return;
    }
    const plat::Point point = recognizer->locationInView(view_.get());
    // A video on the page, then text or an annotation, take the tap first
    // (the controller finds the page under the point itself).
    if (controller->hitTestDocPageObject(point)) return;
    if (controller->hitOnText(point)) return;

    auto settings = CMKSettingData::sharedSetting();
    const bool horizontal = settings->bEnableHorizontalPage(), vertical = settings->bEnableVerticalPage();
    const plat::Size size = view_->bounds().size;
    // The edges are outer quarters: in a view of 400 by 800, left is x below 100, right x above
    // 300, top y below 200 and bottom y above 600. A point exactly on a limit belongs to the
    // middle.
    const bool left = point.x < size.width / 4, right = point.x > 3 * size.width / 4;
    const bool top = point.y < size.height / 4, bottom = point.y > 3 * size.height / 4;
    // An edge tap while the view's offset count is not 0 is dropped: it turns no page and does not
    // reach the application.
    const bool idle = reading->getOffsestCount() == 0;
    const bool fixed = reading == fixedView_;
    auto byArea = [&reading](int32_t area) {
        auto turning = std::dynamic_pointer_cast<CMKReadingFixedDocView>(reading);
        return turning ? turning->scrollViewByArea(area) : false;
    };
    bool pass = false;
    // Vertical turning alone tests top and bottom first; other settings, both directions on or
    // both off included, test left and right first. The order decides the corners: with 400 by
    // 800, a tap at (10, 10) means up in the first case and left in the second.
    if (!horizontal && vertical) {
        if (top) {
            if (idle) byArea(ScrollToNextRectObject::kAreaUp);
        } else if (bottom) {
            if (idle) byArea(ScrollToNextRectObject::kAreaDown);
        } else if (left) {
            // Across the turning direction just the fixed view responds, and scrollViewByArea's
            // result decides whether the application hears of the tap. Along the turning direction
            // the result is ignored, so those taps stay inside the scene.
            if (fixed && idle) pass = byArea(ScrollToNextRectObject::kAreaLeft);
        } else if (right) {
            if (fixed && idle) pass = byArea(ScrollToNextRectObject::kAreaRight);
        } else {
            pass = true;
        }
    } else {
        if (left) {
            if (idle) byArea(ScrollToNextRectObject::kAreaLeft);
        } else if (right) {
            if (idle) byArea(ScrollToNextRectObject::kAreaRight);
        } else if (bottom) {
            if (fixed && idle) pass = byArea(ScrollToNextRectObject::kAreaDown);
        } else if (top) {
            if (fixed && idle) pass = byArea(ScrollToNextRectObject::kAreaUp);
        } else {
            pass = true;
        }
    }
    if (!pass) return;
    if (auto delegate = sceneToPublicDelegate()) delegate->singleTap(point);
    // The tap may have released the scene.
    if (docController_) docController_->pausePlayVideo();
}

void CMKScene::doubleTapped(plat::GestureRecognizer* recognizer) {
    if (!docController_ || !view_ || !recognizer) return;
    // Reflowed pages take no double tap, though a single tap there still waits for the double tap
    // to fail.
    if (getDocStrategy() != CMKDocEngine::kStrategyFixed) return;
    docController_->doubleTap(recognizer->locationInView(view_.get()));
}

void CMKScene::longPressed(plat::GestureRecognizer* recognizer) {
    if (!docController_ || !view_ || !recognizer) return;
    // The recognizer also reports movement and the end of the press; acting at Began alone gives
    // one longTap per press.
    if (recognizer->state() != plat::GestureState::Began) return;
    docController_->longTap(recognizer->locationInView(view_.get()));
}

std::optional<bool> CMKScene::gestureRecognizerShouldBegin(plat::GestureRecognizer*) {
    // Answers for the long press, single tap and double tap alike. Without a controller they may
    // begin, and their handlers then return at once.
    return !(docController_ && docController_->isIngoreSingleTap());
}

// ---- Brightness, strategies, prompts ---------------------------------------------------------------------

void CMKScene::changeBrightnessWithChangeValue(float value) {
    // Brightness becomes the veil's opacity turned round: 0.7, when inside the limits, gives black
    // at 0.3. Values outside the limits are pulled to the nearest one rather than refused.
    const double brightness = std::clamp(static_cast<double>(value), kMinimumBrightness, kMaximumBrightness);
    if (backgroundView_) backgroundView_->setBackgroundColor(plat::Color::rgba(0, 0, 0, 1 - brightness));
}

// Changes the veil and stores nothing; saveLightDegree does the reverse, passing the degree to the
// application without touching the veil.
void CMKScene::setLightDegree(double degree) { changeBrightnessWithChangeValue(static_cast<float>(degree)); }

void CMKScene::saveLightDegree(double degree) {
    if (auto delegate = sceneToPublicDelegate()) delegate->saveLightDegree(degree);
}

bool CMKScene::canSwitchStrategy() { return docEngine_ && docEngine_->hasReflowStrategy(); }

bool CMKScene::holdsText() const { return docEngine_ && docEngine_->holdsText(); }

void CMKScene::setDocStrategy(int64_t strategy) {
    if (!docEngine_) return;
    // A strategy the book lacks, or the current one asked for again, must not reach
    // switchStrategy, which toggles and would move to the other strategy.
    const bool exists = (strategy == CMKDocEngine::kStrategyFixed && docEngine_->hasFixedStrategy()) ||
                        (strategy == CMKDocEngine::kStrategyFlow && docEngine_->hasReflowStrategy());
    // A page on show moves to the wanted strategy with the controller, which
    // switches the engine from its current strategy to the other one; before
    // a page is shown the engine only changes its current strategy.
    if (exists && strategy != docEngine_->getCurrentStrategy() && docController_ &&
        docController_->currentDocPageData()) {
        switchStrategy();
        return;
    }
    docEngine_->setCurrentStrategy(strategy);
    showCurrentStrategyView();
}

void CMKScene::switchStrategy() {
    if (docController_) docController_->switchStrategy();
    showCurrentStrategyView();
}

// Brings the hidden flags and docView_ in line with the engine's strategy, no engine counting as
// fixed. If the matching view was never built, the flags and docView_ stay as they are, so a view
// on show is not hidden with nothing to replace it.
void CMKScene::showCurrentStrategyView() {
    const bool fixed = !docEngine_ || docEngine_->getCurrentStrategy() == CMKDocEngine::kStrategyFixed;
    if (fixed && fixedView_) {
        fixedView_->setHidden(false);
        if (reflowView_) reflowView_->setHidden(true);
        docView_ = fixedView_;
    } else if (!fixed && reflowView_) {
        if (fixedView_) fixedView_->setHidden(true);
        reflowView_->setHidden(false);
        docView_ = reflowView_;
    }
    if (view_) view_->setBackgroundColor(plat::Color::clear());
}

int64_t CMKScene::getDocStrategy() {
    // The built views answer first: with one view there is no choice, whatever the engine reports.
    // The engine decides when both exist. With no view at all, as after a release, the answer is
    // kStrategyFlow.
    if (!fixedView_) return CMKDocEngine::kStrategyFlow;
    if (!reflowView_) return CMKDocEngine::kStrategyFixed;
    return docEngine_ && docEngine_->getCurrentStrategy() != CMKDocEngine::kStrategyFixed ? CMKDocEngine::kStrategyFlow
                                                                                           : CMKDocEngine::kStrategyFixed;
}

void CMKScene::alreadyLastPage() { presentSheet(CMKLocalizedString(kLastPagePromptKey)); }

void CMKScene::alreadyFirstPage() { presentSheet(CMKLocalizedString(kFirstPagePromptKey)); }

void CMKScene::presentSheet(const plat::Str& text) {
    if (!view_) return;
    presentSheetAtY(text, view_->bounds().size.height - kPromptBottomDistance);
}

void CMKScene::presentSheetAtY(const plat::Str& text, double y) {
    // One prompt at a time: while one is on show or shrinking away it still carries the tag, and a
    // new text is dropped, not queued. The shown prompt's time is not extended.
    if (!view_ || released_ || view_->viewWithTag(kPromptTag)) return;
    const double width = view_->bounds().size.width;
    auto prompt = std::make_shared<plat::Label>(
        plat::Rect((width - kPromptWidth) / 2, y, kPromptWidth, kPromptHeight));
    prompt->setAutoresizingMask(plat::kFlexibleLeftMargin | plat::kFlexibleRightMargin);
    prompt->setTag(kPromptTag);
    prompt->setAlpha(0.8);
    prompt->layer().setCornerRadius(8);
    prompt->layer().setMasksToBounds(true);
    prompt->setBackgroundColor(plat::Color::blackColor());
    prompt->setTextColor(plat::Color::whiteColor());
    prompt->setTextAlignment(plat::TextAlignment::Center);
    prompt->setText(text);
    view_->addSubview(prompt);
    view_->bringSubviewToFront(prompt.get());
    prompt->setTransform(plat::Transform::scale(0.1, 0.1));
    plat::View::animateWithDuration(
        kPromptAnimation, 0, plat::kAnimationOptionCurveEaseOut,
        [prompt] { prompt->setTransform(plat::Transform::identity()); }, nullptr);
    std::weak_ptr<CMKScene> weakSelf = self();
    promptTimer_ = plat::MainLoop::main().timer(plat::Seconds(kPromptShown), false, [weakSelf](plat::TimerId id) {
        if (auto scene = weakSelf.lock()) scene->performDismiss(id);
    });
}

void CMKScene::performDismiss(plat::TimerId) {
    // The one-shot timer has fired, so its id is spent; clearing it keeps releaseContents from
    // invalidating it.
    promptTimer_ = 0;
    plat::View* found = view_ ? view_->viewWithTag(kPromptTag) : nullptr;
    if (!found) return;
    // viewWithTag gives a bare pointer. The shared reference keeps the label alive for the
    // animation even if the scene lets go of its view meanwhile.
    auto prompt = std::static_pointer_cast<plat::View>(found->shared_from_this());
    std::weak_ptr<CMKScene> weakSelf = self();
    plat::View::animateWithDuration(
        kPromptAnimation, 0, plat::kAnimationOptionCurveEaseOut,
        [prompt] {
            prompt->setTransform(plat::Transform::scale(0.1, 0.1));
            prompt->setAlpha(0);
        },
        [weakSelf](bool finished) {
            if (auto scene = weakSelf.lock()) scene->finishedRemovePromptAnimationFinishedContext("", finished, nullptr);
        });
}

// Removes the prompt whether or not the animation ran to its end; otherwise the label would stay,
// and its tag would block later prompts.
void CMKScene::finishedRemovePromptAnimationFinishedContext(const std::string&, bool, const void*) {
    if (!view_) return;
    if (plat::View* prompt = view_->viewWithTag(kPromptTag)) prompt->removeFromSuperview();
}

// ---- The controller's reports --------------------------------------------------------------------------------

void CMKScene::donePageDrawing() {
    // These reports are passed straight on, and without a delegate they are lost, not kept for
    // later. The delegate is looked up afresh for each report, so a replaced one takes effect at
    // the next.
    if (auto delegate = sceneToPublicDelegate()) delegate->donePageDrawing();
}

void CMKScene::didTurnPage() {
    if (auto delegate = sceneToPublicDelegate()) delegate->didTurnPage();
}

void CMKScene::changedStrategy() {
    if (auto delegate = sceneToPublicDelegate()) delegate->changedStrategy();
}

void CMKScene::popAnnotationViewController() {
    if (auto delegate = sceneToPublicDelegate()) delegate->popAnnotationViewController();
}

void CMKScene::didSelectedAnnotationViewController() {
    if (auto delegate = sceneToPublicDelegate()) delegate->didSelectedAnnotationViewController();
}

void CMKScene::didAnnotated(int64_t kind) {
    if (auto delegate = sceneToPublicDelegate()) delegate->didAnnotated(kind);
}

void CMKScene::shareSelectItem(const plat::Str& text) {
    if (auto delegate = sceneToPublicDelegate()) delegate->selectShareItem(text);
}

void CMKScene::dictionarySelectItem(const plat::Value& item) {
    if (auto delegate = sceneToPublicDelegate()) delegate->selectDictionaryItem(item);
}

void CMKScene::updateFixedSettings() {
    if (auto delegate = sceneToPublicDelegate()) delegate->updateFixedSettings();
}

void CMKScene::saveAnnData(const std::shared_ptr<plat::Dict>& data) {
    if (auto delegate = sceneToPublicDelegate()) delegate->saveAnnData(data);
}

// ---- The engine's background reports ---------------------------------------------------------------------------

void CMKScene::generatingProcess(double progress) {
    if (auto delegate = sceneToPublicDelegate()) delegate->processingCatalog(progress);
}

void CMKScene::completedCatalog() {
    if (auto delegate = sceneToPublicDelegate()) delegate->completedCatalog();
}

bool CMKScene::isPageBreakExists(double scale) {
    // A question, not a report: the caller waits for the application's answer. No delegate, or a
    // delegate that returns no value, counts as false.
    auto delegate = sceneToPublicDelegate();
    return delegate ? delegate->isPageBreakExists(scale).value_or(false) : false;
}

void CMKScene::startingProcessPages() {
    if (auto delegate = sceneToPublicDelegate()) delegate->startingProcessPages();
}

void CMKScene::processingPages(double done) {
    if (auto delegate = sceneToPublicDelegate()) delegate->processingPages(done);
}

void CMKScene::savePagesBreakInfo(const std::shared_ptr<plat::Array>& info) {
    if (auto delegate = sceneToPublicDelegate()) delegate->savePagesBreakInfo(info);
}

// ---- The application's requests --------------------------------------------------------------------------------

std::shared_ptr<const plat::Image> CMKScene::getPageImageFromSize(int64_t pageNumber, plat::Size size) {
    if (pageNumber < 0 || !docController_) return nullptr;
    return docController_->getPageImageFromSize(pageNumber, size);
}

plat::Rect CMKScene::getPageRectFromCropsType(int64_t pageNumber, int32_t cropsType) {
    if (pageNumber < 0 || !docController_) return plat::Rect();
    return docController_->getPageRectFromCropsType(pageNumber, cropsType);
}

void CMKScene::setCropsInfo(const std::shared_ptr<CMKBookCropsInfo>& cropsInfo) {
    if (docController_) docController_->setCropsInfo(cropsInfo);
}

void CMKScene::gotoPosition(const std::shared_ptr<plat::Dict>& position) {
    // An empty dictionary names no place, so it is ignored and the reader stays where it is.
    if (docController_ && position && position->size() > 0) docController_->gotoPosition(position);
}

void CMKScene::highlightPosition(const std::shared_ptr<plat::Dict>& position) {
    if (docController_ && position && position->size() > 0) docController_->highlightPosition(position);
}

// The dictionary is there for the controller to fill, so an empty one is accepted here, unlike in
// gotoPosition. Without a controller it comes back unchanged.
void CMKScene::getCurrentPosition(const std::shared_ptr<plat::Dict>& position) {
    if (docController_ && position) docController_->getCurrentPosition(position);
}

void CMKScene::getPosfromPercentToPos(double percent, const std::shared_ptr<plat::Dict>& position) {
    if (docController_ && position) docController_->getPosfromPercentToPos(percent, position);
}

void CMKScene::getPosfromPagesInfoToPos(const std::shared_ptr<plat::Array>& pagesInfo,
                                        const std::shared_ptr<plat::Dict>& position) {
    if (docController_ && position) docController_->getPosfromPagesInfoToPos(pagesInfo, position);
}

void CMKScene::startProcessPagesBreak() {
    if (docController_) docController_->startProcessPagesBreak();
}

// Bookmark work is split: titles, the list and writing it go to the engine, while addBookMark and
// deleteBookMark go through the controller.
void CMKScene::updateBookMarkTitleWithIndex(const plat::Str& title, int64_t index) {
    if (docEngine_) docEngine_->updateBookMarkTitleWithIndex(title, index);
}

std::shared_ptr<plat::Array> CMKScene::getBookMarks() { return docEngine_ ? docEngine_->getBookMark() : nullptr; }

void CMKScene::writeBookMarks(const std::shared_ptr<plat::Array>& bookMarks) {
    if (docEngine_) docEngine_->writeBookMarks(bookMarks);
}

std::shared_ptr<plat::Array> CMKScene::getCatalogArray() { return docEngine_ ? docEngine_->getOutline() : nullptr; }

void CMKScene::startGenerateCatalog() {
    if (docEngine_) docEngine_->performOutlineInBackground();
}

void CMKScene::cancelGenerateCatalog() {
    if (docEngine_) docEngine_->cancelGenerateOutline();
}

void CMKScene::deleteCatalog() {
    if (docEngine_) docEngine_->deleteCatalog();
}

void CMKScene::cancelProcessPagesBreak() {
    if (docEngine_) docEngine_->cancelProcessPagesBreak();
}

// The dictionary carries the request in and the results out. A plain-text search covers one block
// per call and moves "offset" on, so the caller repeats with the same dictionary until "isEnd" is
// set.
void CMKScene::searchingFor(const std::shared_ptr<plat::Dict>& search) {
    if (docEngine_) docEngine_->searchingFor(search);
}

void CMKScene::stopSearching() {
    if (docEngine_) docEngine_->stopSearching();
}

std::shared_ptr<const plat::Bytes> CMKScene::getExtentionData() {
    return docEngine_ ? docEngine_->getExtentionData() : nullptr;
}

bool CMKScene::canPerformActionWithSender(const std::string& action, const plat::Object* sender) {
    return docController_ && docController_->canPerformActionWithSender(action, sender);
}

// This and the menu actions that follow are left to the controller, and quietly do nothing before
// it is built or once it is gone.
void CMKScene::copyTextMenuItem(const plat::Object* sender) {
    if (docController_) docController_->copyTextMenuItem(sender);
}

void CMKScene::selectAllTextItem(const plat::Object* sender) {
    if (docController_) docController_->selectAllTextItem(sender);
}

void CMKScene::backMainMenuItem(const plat::Object* sender) {
    if (docController_) docController_->backMainMenuItem(sender);
}

void CMKScene::annMenuItem(const plat::Object* sender) {
    if (docController_) docController_->annMenuItem(sender);
}

void CMKScene::noteMenuItem(const plat::Object* sender) {
    if (docController_) docController_->noteMenuItem(sender);
}

void CMKScene::highlightMenuItem(const plat::Object* sender) {
    if (docController_) docController_->highlightMenuItem(sender);
}

void CMKScene::crosslineMenuItem(const plat::Object* sender) {
    if (docController_) docController_->crosslineMenuItem(sender);
}

void CMKScene::underlineMenuItem(const plat::Object* sender) {
    if (docController_) docController_->underlineMenuItem(sender);
}

void CMKScene::drawMenuItem(const plat::Object* sender) {
    if (docController_) docController_->drawMenuItem(sender);
}

// False covers both a missing controller and a bookmark the controller did not add.
bool CMKScene::addBookMark() { return docController_ && docController_->addBookMarkWhenReading(); }

void CMKScene::deleteBookMark(int64_t index) {
    if (docController_) docController_->deleteBookMark(index);
}

std::shared_ptr<AnnotationViewController> CMKScene::getAnnotationViewController() {
    return docController_ ? docController_->getAnnotationViewController() : nullptr;
}

// Without a controller the answer is nullopt, which a caller can tell from an empty string.
std::optional<plat::Str> CMKScene::getSelectText() {
    return docController_ ? docController_->getSelectText() : std::nullopt;
}

std::shared_ptr<plat::Array> CMKScene::getSelectTextRectArray() {
    return docController_ ? docController_->getSelectTextRectArray() : nullptr;
}
