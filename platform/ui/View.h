// The view tree: responders and touches, views with frames, autoresizing,
// drawing and frame observation, layers (corner radius, masks, transitions),
// block and begin/commit animations on the loop's clock, gesture recognisers
// (tap, long press, pan, pinch) with failure requirements, the scroll view
// with its own pan and pinch recognisers and deceleration, and the window
// that receives touches. Everything here is main-thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/Runtime.h"
#include "core/Value.h"
#include "ui/Draw.h"

namespace plat {

class View;
class Window;
class GestureRecognizer;
class ViewController;
class TextInput;
struct RawEvent;

enum class TouchPhase { Began, Moved, Stationary, Ended, Cancelled };

// One finger. Locations are in window coordinates; `locationInView` converts.
class Touch {
public:
    Point locationInView(const View* view) const;
    Point previousLocationInView(const View* view) const;
    TouchPhase phase() const { return m_phase; }
    int64_t tapCount() const { return m_tapCount; }
    double timestamp() const { return m_timestamp; }
    View* view() const { return m_view; }
    Window* window() const { return m_window; }

private:
    friend class Window;
    Point m_location, m_previous;
    TouchPhase m_phase = TouchPhase::Began;
    int64_t m_tapCount = 1;
    double m_timestamp = 0;
    View* m_view = nullptr;
    Window* m_window = nullptr;
    std::vector<GestureRecognizer*> m_recognizers;
    int m_id = 0;
};

using TouchSet = std::vector<Touch*>;

class Event {
public:
    const TouchSet& allTouches() const { return m_touches; }
    TouchSet touchesForView(const View* view) const;
    double timestamp() const { return m_timestamp; }

private:
    friend class Window;
    TouchSet m_touches;
    double m_timestamp = 0;
};

// The responder chain: a view's next responder is its view controller, else
// its superview.
class Responder : public Object {
public:
    // A responder that goes while it is first leaves no first responder.
    ~Responder() override;
    virtual Responder* nextResponder() const { return nullptr; }
    virtual bool canBecomeFirstResponder() const { return false; }
    virtual bool becomeFirstResponder();
    virtual bool resignFirstResponder();
    bool isFirstResponder() const;
    // Whether this responder handles `action` (a selector name) now; the
    // default asks the next responder.
    virtual bool canPerformActionWithSender(const std::string& action, const Object* sender) const;
    // Runs `action` on the first responder in the chain that can perform it.
    virtual bool performAction(const std::string& action, const Object* sender);
    // A key pressed on the keyboard (its name and modifiers, as RawEvent
    // gives them): true when this responder used it; the default asks the
    // next responder.
    virtual bool pressKey(const RawEvent& key);
    virtual void touchesBeganWithEvent(const TouchSet& touches, const Event& event);
    virtual void touchesMovedWithEvent(const TouchSet& touches, const Event& event);
    virtual void touchesEndedWithEvent(const TouchSet& touches, const Event& event);
    virtual void touchesCancelledWithEvent(const TouchSet& touches, const Event& event);
    static Responder* firstResponder();
};

// Autoresizing mask bits.
enum AutoresizingMask : unsigned {
    kAutoresizingNone = 0,
    kFlexibleLeftMargin = 1,
    kFlexibleWidth = 2,
    kFlexibleRightMargin = 4,
    kFlexibleTopMargin = 8,
    kFlexibleHeight = 16,
    kFlexibleBottomMargin = 32,
};

enum class ContentMode : int64_t {
    ScaleToFill = 0, ScaleAspectFit = 1, ScaleAspectFill = 2, Redraw = 3, Center = 4,
    Top = 5, Bottom = 6, Left = 7, Right = 8, TopLeft = 9, TopRight = 10, BottomLeft = 11, BottomRight = 12
};

enum class AnimationCurve : int64_t { EaseInOut = 0, EaseIn = 1, EaseOut = 2, Linear = 3 };
enum AnimationOptions : unsigned {
    kAnimationOptionCurveEaseInOut = 0,
    kAnimationOptionCurveEaseIn = 1u << 16,
    kAnimationOptionCurveEaseOut = 2u << 16,
    kAnimationOptionCurveLinear = 3u << 16,
    kAnimationOptionAllowUserInteraction = 1u << 1,
    kAnimationOptionBeginFromCurrentState = 1u << 2,
};
enum class AnimationTransition : int64_t { None = 0, FlipFromLeft = 1, FlipFromRight = 2, CurlUp = 3, CurlDown = 4 };

// A layer animation that replaces the layer's picture: the old picture is
// kept when it is added and the new one comes in over `duration`. In a
// "pageCurl" the old picture curls up from the side the subtype names,
// its back folded over the new one (or what lies beneath), and turns off
// the view; "fade", "push" and "moveIn" are drawn as their names say, and
// "reveal" and other types slide the old picture away over the new. A
// view hidden after its transition was added shows the old picture leaving
// until the transition ends, over whatever lies beneath it.
class Transition : public Object {
public:
    class Delegate {
    public:
        virtual ~Delegate();
        virtual void animationDidStart(Transition* animation) {}
        virtual void animationDidStopFinished(Transition* animation, bool finished) {}
    };
    static std::shared_ptr<Transition> animation();
    std::string type = "fade";
    std::string subtype;  // "fromRight", "fromLeft", "fromTop", "fromBottom"
    double duration = 0.25;
    double startProgress = 0;
    double endProgress = 1;
    std::string fillMode;
    bool removedOnCompletion = true;
    AnimationCurve timingFunction = AnimationCurve::EaseInOut;
    // Retained while the animation runs, as layer animations retain theirs.
    std::shared_ptr<Delegate> delegate;
    void setValueForKey(Value value, const std::string& key);
    Value valueForKey(const std::string& key) const;

private:
    std::map<std::string, Value> m_values;
};

// The drawing side of a view.
class Layer {
public:
    double cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(double radius);
    bool masksToBounds() const { return m_masksToBounds; }
    void setMasksToBounds(bool masks);
    double borderWidth() const { return m_borderWidth; }
    void setBorderWidth(double width);
    Color borderColor() const { return m_borderColor; }
    void setBorderColor(Color color);
    // A layer whose alpha masks this one's content (nullptr: none).
    void setMask(std::shared_ptr<View> mask);
    // Draws the view and its subtree (as shown now) into `gc` at the origin.
    void renderInContext(Gc& gc) const;
    void addAnimationForKey(std::shared_ptr<Transition> animation, const std::string& key);
    std::shared_ptr<Transition> animationForKey(const std::string& key) const;
    void removeAnimationForKey(const std::string& key);
    void removeAllAnimations();
    View* view() const { return m_view; }

private:
    friend class View;
    friend class Compositor;
    friend class Animator;
    explicit Layer(View* view) : m_view(view) {}
    View* m_view;
    double m_cornerRadius = 0;
    bool m_masksToBounds = false;
    double m_borderWidth = 0;
    Color m_borderColor = Color::blackColor();
    std::shared_ptr<View> m_mask;
    struct Running {
        std::shared_ptr<Transition> animation;
        std::shared_ptr<const Image> before;
        double start;
        bool started;
    };
    std::map<std::string, Running> m_animations;
};

using FrameObserver = std::function<void(View* view, Rect oldFrame, Rect newFrame)>;

class View : public Responder {
public:
    View();
    explicit View(Rect frame);
    ~View() override;
    static std::shared_ptr<View> make(Rect frame) { return std::make_shared<View>(frame); }

    // Geometry. The frame is derived from center, bounds and transform.
    Rect frame() const;
    void setFrame(Rect frame);
    Rect bounds() const { return m_bounds; }
    void setBounds(Rect bounds);
    Point center() const { return m_center; }
    void setCenter(Point center);
    Transform transform() const { return m_transform; }
    void setTransform(Transform transform);

    double alpha() const { return m_alpha; }
    void setAlpha(double alpha);
    bool isHidden() const { return m_hidden; }
    void setHidden(bool hidden);
    Color backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(Color color);
    bool isOpaque() const { return m_opaque; }
    void setOpaque(bool opaque);
    bool clipsToBounds() const { return m_layer.m_masksToBounds; }
    void setClipsToBounds(bool clips);
    int64_t tag() const { return m_tag; }
    void setTag(int64_t tag);
    bool isUserInteractionEnabled() const { return m_userInteraction; }
    void setUserInteractionEnabled(bool enabled);
    bool isMultipleTouchEnabled() const { return m_multipleTouch; }
    void setMultipleTouchEnabled(bool enabled);
    unsigned autoresizingMask() const { return m_autoresizingMask; }
    void setAutoresizingMask(unsigned mask);
    bool autoresizesSubviews() const { return m_autoresizesSubviews; }
    void setAutoresizesSubviews(bool on);
    ContentMode contentMode() const { return m_contentMode; }
    void setContentMode(ContentMode mode);
    Layer& layer() { return m_layer; }
    const Layer& layer() const { return m_layer; }

    // The tree.
    View* superview() const { return m_superview; }
    const std::vector<std::shared_ptr<View>>& subviews() const { return m_subviews; }
    void addSubview(std::shared_ptr<View> view);
    void insertSubviewAtIndex(std::shared_ptr<View> view, int64_t index);
    void insertSubviewBelowSubview(std::shared_ptr<View> view, View* sibling);
    void insertSubviewAboveSubview(std::shared_ptr<View> view, View* sibling);
    // A first responder in the removed subtree resigns first, while it is
    // still in place: a field that leaves the screen stops editing and takes
    // no more typing.
    void removeFromSuperview();
    // Makes a first responder that is this view or one of its descendants
    // resign; with `force`, one that refuses is no longer first all the
    // same. Answers whether none is left in the subtree.
    bool endEditing(bool force);
    void bringSubviewToFront(View* view);
    void sendSubviewToBack(View* view);
    bool isDescendantOfView(const View* view) const;
    // This view or the first descendant (depth first) with `tag`.
    View* viewWithTag(int64_t tag);
    Window* window() const;
    ViewController* viewController() const { return m_viewController; }

    Point convertPointToView(Point point, const View* view) const;
    Point convertPointFromView(Point point, const View* view) const;
    Rect convertRectToView(Rect rect, const View* view) const;
    Rect convertRectFromView(Rect rect, const View* view) const;
    virtual bool pointInsideWithEvent(Point point, const Event* event) const;
    virtual View* hitTestWithEvent(Point point, const Event* event);

    // Drawing: drawRect draws through graphicsGetCurrentContext().
    virtual void drawRect(Rect rect);
    void setNeedsDisplay();
    void setNeedsDisplayInRect(Rect rect);
    bool needsDisplay() const { return m_needsDisplay; }
    void setNeedsLayout();
    void layoutIfNeeded();
    virtual void layoutSubviews();
    virtual Size sizeThatFits(Size size) const;
    void sizeToFit();

    // A text unique among live views, usable as a dictionary key.
    std::string description() const;

    // Calls `observer` after each frame change (including those caused by
    // bounds, center, transform and autoresizing); answers a token for
    // removeFrameObserver.
    uint64_t observeFrame(FrameObserver observer);
    void removeFrameObserver(uint64_t token);

    void addGestureRecognizer(std::shared_ptr<GestureRecognizer> recognizer);
    void removeGestureRecognizer(GestureRecognizer* recognizer);
    const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const { return m_recognizers; }

    Responder* nextResponder() const override;

    // Animations. Property changes made inside `animations` move from their
    // old to their new values over `duration` on the loop's clock (the model
    // values change at once; the presentation follows).
    static void animateWithDurationAnimations(double duration, std::function<void()> animations);
    static void animateWithDurationAnimationsCompletion(double duration, std::function<void()> animations,
                                                        std::function<void(bool finished)> completion);
    static void animateWithDuration(double duration, double delay, unsigned options, std::function<void()> animations,
                                    std::function<void(bool finished)> completion);
    static void beginAnimationsContext(const std::string& animationId, const void* context);
    static void setAnimationDuration(double duration);
    static void setAnimationDelay(double delay);
    static void setAnimationCurve(AnimationCurve curve);
    // Called when the committed animations stop: (animation id, finished, context).
    static void setAnimationDidStop(std::function<void(const std::string&, bool, const void*)> didStop);
    static void setAnimationTransitionForViewCache(AnimationTransition transition, View* view, bool cache);
    static void commitAnimations();
    static void setAnimationsEnabled(bool enabled);
    static bool areAnimationsEnabled();

    // What is shown now, animations applied.
    Rect presentationFrame() const;
    Point presentationCenter() const;
    Rect presentationBounds() const;
    double presentationAlpha() const;
    Transform presentationTransform() const;
    Color presentationBackgroundColor() const;
    bool hasAnimations() const;

protected:
    // For subclasses whose bounds origin is their scroll offset.
    void setBoundsOrigin(Point origin);
    virtual void didMoveToSuperview() {}
    virtual void didMoveToWindow() {}
    // Draws what the view itself shows, before its subviews; the default
    // calls drawRect.
    virtual void drawContent(Gc& gc);

private:
    friend class Compositor;
    friend class Animator;
    friend class ViewController;
    friend class Layer;
    void frameChanged(Rect oldFrame, bool resizeSubviews);
    void resizeSubviewsFrom(Size oldSize);
    void attach(std::shared_ptr<View> view, size_t index);
    // Takes the view out of its superview's list and tells it; the first
    // responder is left alone (moves within a window keep it).
    void detach();
    void notifyWindow(Window* window);

    Point m_center;
    Rect m_bounds;
    Transform m_transform;
    double m_alpha = 1;
    bool m_hidden = false;
    Color m_backgroundColor;
    bool m_opaque = true;
    int64_t m_tag = 0;
    bool m_userInteraction = true;
    bool m_multipleTouch = false;
    unsigned m_autoresizingMask = 0;
    bool m_autoresizesSubviews = true;
    ContentMode m_contentMode = ContentMode::ScaleToFill;
    bool m_needsDisplay = true;
    bool m_needsLayout = true;
    Layer m_layer{this};
    View* m_superview = nullptr;
    ViewController* m_viewController = nullptr;
    std::vector<std::shared_ptr<View>> m_subviews;
    std::vector<std::shared_ptr<GestureRecognizer>> m_recognizers;
    std::map<uint64_t, FrameObserver> m_frameObservers;
    uint64_t m_nextObserver = 1;
    uint64_t m_serial;
};

enum class GestureState { Possible, Began, Changed, Ended, Cancelled, Failed, Recognized = Ended };

// The optional questions a recogniser asks its delegate.
class GestureRecognizerDelegate {
public:
    virtual ~GestureRecognizerDelegate();
    virtual std::optional<bool> gestureRecognizerShouldBegin(GestureRecognizer* recognizer) { return std::nullopt; }
    virtual std::optional<bool> gestureRecognizerShouldReceiveTouch(GestureRecognizer* recognizer, Touch* touch) {
        return std::nullopt;
    }
    virtual std::optional<bool> gestureRecognizerShouldRecognizeSimultaneously(GestureRecognizer* recognizer,
                                                                               GestureRecognizer* other) {
        return std::nullopt;
    }
};

// Recognises a gesture from the touches of its view (and the view's
// subviews) and calls its actions. A recogniser that requires another to
// fail waits for that one's failure before it recognises.
class GestureRecognizer : public Object {
public:
    using Action = std::function<void(GestureRecognizer*)>;
    explicit GestureRecognizer(Action action = nullptr);
    ~GestureRecognizer() override;
    void addTarget(Action action);
    GestureState state() const { return m_state; }
    View* view() const { return m_view; }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    bool cancelsTouchesInView() const { return m_cancelsTouches; }
    void setCancelsTouchesInView(bool cancels) { m_cancelsTouches = cancels; }
    void setDelegate(std::weak_ptr<GestureRecognizerDelegate> delegate) { m_delegate = std::move(delegate); }
    void requireGestureRecognizerToFail(std::shared_ptr<GestureRecognizer> other);
    // The centroid of the current touches.
    Point locationInView(const View* view) const;
    int64_t numberOfTouches() const { return static_cast<int64_t>(m_touches.size()); }
    Point locationOfTouchInView(int64_t index, const View* view) const;

    // Touch input, from the window.
    virtual void touchesBeganWithEvent(const TouchSet& touches, const Event& event);
    virtual void touchesMovedWithEvent(const TouchSet& touches, const Event& event);
    virtual void touchesEndedWithEvent(const TouchSet& touches, const Event& event);
    virtual void touchesCancelledWithEvent(const TouchSet& touches, const Event& event);
    virtual void reset();

protected:
    // Subclasses move the state; the window resolves failure requirements
    // and calls the actions.
    void setState(GestureState state);
    std::vector<Touch*> m_touches;
    Point m_lastLocation;  // window coordinates, kept after the touches end

private:
    friend class View;
    friend class Window;
    friend class GestureArena;
    View* m_view = nullptr;
    bool m_enabled = true;
    bool m_cancelsTouches = true;
    GestureState m_state = GestureState::Possible;
    bool m_waiting = false;  // recognised, waiting for others to fail
    bool m_pendingReport = false;
    bool m_started = false;  // reported its start (or its recognition)
    uint64_t m_session = 0;  // counts resets: one gesture per session
    // While waiting: the recognisers it waits for, with their sessions then.
    std::vector<std::pair<std::weak_ptr<GestureRecognizer>, uint64_t>> m_blockers;
    std::vector<Action> m_actions;
    std::weak_ptr<GestureRecognizerDelegate> m_delegate;
    std::vector<std::weak_ptr<GestureRecognizer>> m_mustFail;
    TimerId m_timer = 0;
    friend class TapGestureRecognizer;
    friend class LongPressGestureRecognizer;
};

// Taps within 0.35 s of each other, moving less than 10 points.
class TapGestureRecognizer : public GestureRecognizer {
public:
    explicit TapGestureRecognizer(Action action = nullptr);
    int64_t numberOfTapsRequired = 1;
    int64_t numberOfTouchesRequired = 1;
    void touchesBeganWithEvent(const TouchSet& touches, const Event& event) override;
    void touchesMovedWithEvent(const TouchSet& touches, const Event& event) override;
    void touchesEndedWithEvent(const TouchSet& touches, const Event& event) override;
    void reset() override;
    static constexpr double kTapInterval = 0.35;

private:
    int64_t m_taps = 0;
    Point m_start;
    size_t m_maxTouches = 0;
};

// A hold of `minimumPressDuration` (0.5 s) within 10 points; then Changed
// on moves and Ended on release.
class LongPressGestureRecognizer : public GestureRecognizer {
public:
    explicit LongPressGestureRecognizer(Action action = nullptr);
    double minimumPressDuration = 0.5;
    double allowableMovement = 10;
    int64_t numberOfTouchesRequired = 1;
    void touchesBeganWithEvent(const TouchSet& touches, const Event& event) override;
    void touchesMovedWithEvent(const TouchSet& touches, const Event& event) override;
    void touchesEndedWithEvent(const TouchSet& touches, const Event& event) override;
    void reset() override;

private:
    Point m_start;
};

// Begins after 10 points of movement; translation and velocity in points
// and points per second.
class PanGestureRecognizer : public GestureRecognizer {
public:
    explicit PanGestureRecognizer(Action action = nullptr);
    int64_t minimumNumberOfTouches = 1;
    int64_t maximumNumberOfTouches = 1;
    Point translationInView(const View* view) const;
    void setTranslationInView(Point translation, const View* view);
    Point velocityInView(const View* view) const;
    void touchesBeganWithEvent(const TouchSet& touches, const Event& event) override;
    void touchesMovedWithEvent(const TouchSet& touches, const Event& event) override;
    void touchesEndedWithEvent(const TouchSet& touches, const Event& event) override;
    void reset() override;

private:
    Point m_start, m_current;
    Point m_velocity;
    double m_lastTime = 0;
};

// Two touches; `scale` is their distance over the distance at the start.
class PinchGestureRecognizer : public GestureRecognizer {
public:
    explicit PinchGestureRecognizer(Action action = nullptr);
    double scale() const { return m_scale; }
    void setScale(double scale) { m_scale = scale; }
    double velocity() const { return m_velocity; }
    void touchesBeganWithEvent(const TouchSet& touches, const Event& event) override;
    void touchesMovedWithEvent(const TouchSet& touches, const Event& event) override;
    void touchesEndedWithEvent(const TouchSet& touches, const Event& event) override;
    void reset() override;

private:
    double distance() const;
    double m_startDistance = 0;
    double m_scale = 1;
    double m_velocity = 0;
    double m_lastTime = 0;
};

class ScrollView;

// The scroll view's callbacks, all optional.
class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate();
    virtual void scrollViewDidScroll(ScrollView* scrollView) {}
    virtual void scrollViewWillBeginDragging(ScrollView* scrollView) {}
    virtual void scrollViewDidEndDraggingWillDecelerate(ScrollView* scrollView, bool decelerate) {}
    virtual void scrollViewWillBeginDecelerating(ScrollView* scrollView) {}
    virtual void scrollViewDidEndDecelerating(ScrollView* scrollView) {}
    virtual void scrollViewDidEndScrollingAnimation(ScrollView* scrollView) {}
    virtual View* viewForZoomingInScrollView(ScrollView* scrollView) { return nullptr; }
    virtual void scrollViewWillBeginZoomingWithView(ScrollView* scrollView, View* view) {}
    virtual void scrollViewDidZoom(ScrollView* scrollView) {}
    virtual void scrollViewDidEndZoomingWithViewAtScale(ScrollView* scrollView, View* view, double scale) {}
};

// A view whose bounds origin is its content offset, moved by its own pan
// recogniser (which leaves the view's touch handlers their touches) and
// zoomed by its own pinch recogniser.
class ScrollView : public View {
public:
    ScrollView();
    explicit ScrollView(Rect frame);
    ~ScrollView() override;

    Point contentOffset() const { return bounds().origin; }
    void setContentOffset(Point offset);
    void setContentOffsetAnimated(Point offset, bool animated);
    Size contentSize() const { return m_contentSize; }
    void setContentSize(Size size);
    struct Insets {
        double top = 0, left = 0, bottom = 0, right = 0;
    };
    Insets contentInset() const { return m_inset; }
    void setContentInset(Insets inset);
    void scrollRectToVisibleAnimated(Rect rect, bool animated);

    double zoomScale() const { return m_zoomScale; }
    void setZoomScale(double scale);
    void setZoomScaleAnimated(double scale, bool animated);
    double minimumZoomScale() const { return m_minZoom; }
    void setMinimumZoomScale(double scale) { m_minZoom = scale; }
    double maximumZoomScale() const { return m_maxZoom; }
    void setMaximumZoomScale(double scale) { m_maxZoom = scale; }
    void zoomToRectAnimated(Rect rect, bool animated);

    bool bounces() const { return m_bounces; }
    void setBounces(bool on) { m_bounces = on; }
    bool bouncesZoom() const { return m_bouncesZoom; }
    void setBouncesZoom(bool on) { m_bouncesZoom = on; }
    bool alwaysBounceVertical() const { return m_alwaysBounceVertical; }
    void setAlwaysBounceVertical(bool on) { m_alwaysBounceVertical = on; }
    bool alwaysBounceHorizontal() const { return m_alwaysBounceHorizontal; }
    void setAlwaysBounceHorizontal(bool on) { m_alwaysBounceHorizontal = on; }
    bool isScrollEnabled() const { return m_scrollEnabled; }
    void setScrollEnabled(bool enabled);
    bool isPagingEnabled() const { return m_paging; }
    void setPagingEnabled(bool on) { m_paging = on; }
    bool delaysContentTouches() const { return m_delaysContentTouches; }
    void setDelaysContentTouches(bool on) { m_delaysContentTouches = on; }
    bool showsHorizontalScrollIndicator() const { return m_showsH; }
    void setShowsHorizontalScrollIndicator(bool on) { m_showsH = on; }
    bool showsVerticalScrollIndicator() const { return m_showsV; }
    void setShowsVerticalScrollIndicator(bool on) { m_showsV = on; }
    bool isDragging() const { return m_dragging; }
    bool isDecelerating() const { return m_decelerating; }
    bool isTracking() const { return m_tracking; }
    bool isZooming() const { return m_zooming; }
    void setDelegate(std::weak_ptr<ScrollViewDelegate> delegate) { m_delegate = std::move(delegate); }
    std::shared_ptr<ScrollViewDelegate> delegate() const { return m_delegate.lock(); }
    PanGestureRecognizer* panGestureRecognizer() const { return m_pan.get(); }
    PinchGestureRecognizer* pinchGestureRecognizer() const { return m_pinch.get(); }

    // One display-tick step of deceleration or animated scrolling (the
    // loop's display tick calls it).
    void step(double dt);

private:
    void handlePan(PanGestureRecognizer* pan);
    void handlePinch(PinchGestureRecognizer* pinch);
    Point minOffset() const;
    Point maxOffset() const;
    Point clampOffset(Point p) const;
    void applyZoom(double scale, Point anchorInSelf);
    void stopMotion();
    Size m_contentSize;
    Insets m_inset;
    double m_zoomScale = 1, m_minZoom = 1, m_maxZoom = 1;
    bool m_bounces = true, m_bouncesZoom = true, m_alwaysBounceVertical = false, m_alwaysBounceHorizontal = false;
    bool m_scrollEnabled = true, m_paging = false, m_delaysContentTouches = true, m_showsH = true, m_showsV = true;
    bool m_dragging = false, m_decelerating = false, m_tracking = false, m_zooming = false, m_animating = false;
    Point m_panStartOffset;
    Point m_velocity;
    Point m_animFrom, m_animTo;
    double m_animTime = 0, m_animDuration = 0;
    double m_pinchStartScale = 1;
    std::weak_ptr<ScrollViewDelegate> m_delegate;
    std::shared_ptr<PanGestureRecognizer> m_pan;
    std::shared_ptr<PinchGestureRecognizer> m_pinch;
};

// Raw pointer input as the shell and the touch driver deliver it.
struct RawEvent {
    enum class Kind { PointerDown, PointerMove, PointerUp, Scroll, Key, Text };
    Kind kind = Kind::PointerDown;
    Point location;     // window points
    int button = 1;     // 1 left, 3 right
    unsigned modifiers = 0;
    Point delta;        // scroll
    // The key's name as the desktop names it ("Left", "Right", "Up", "Down",
    // "Page_Up", "Page_Down", "Home", "End", "space", "Return", "KP_Enter",
    // "Escape", "F1", "plus", "minus", "0", "r", ...); a letter pressed with
    // Control is in lower case.
    std::string key;
    std::string text;   // committed text
    static constexpr unsigned kShift = 1, kControl = 4, kAlt = 8;
};

// The root of a view tree: receives touches and routes them to views and
// recognisers.
class Window : public View {
public:
    Window();
    explicit Window(Rect frame);
    ~Window() override;
    void makeKeyAndVisible();
    bool isKeyWindow() const;
    ViewController* rootViewController() const { return m_root.get(); }
    void setRootViewController(std::shared_ptr<ViewController> controller);

    // One touch event: the touches listed (by id) are in `phase` at window
    // points `locations`; other live touches are stationary.
    void sendTouches(TouchPhase phase, const std::vector<std::pair<int, Point>>& touches);
    // Raw pointer, wheel and key input, mapped as the shell maps it:
    // - the left button is one finger, a hold a long press; a right click
    //   is a long press where it falls (the selection menu); Control with
    //   the left button, or Control with the wheel, is a pinch about the
    //   pointer; the wheel pans the scroll view under the pointer;
    // - a key goes first to the edit menu (Escape hides it), then to the
    //   field being typed in (Return is its return key; the keys that move
    //   in a text are its own), then up the responder chain from the key
    //   responder; a key no responder takes: Escape dismisses the topmost
    //   presented screen; the page keys (arrows, Page Up and Down, Space and
    //   Shift+Space) become taps in the zones of the window, unless a
    //   screen is presented; the rest go to onKey.
    void sendRawEvent(const RawEvent& event);
    // Called with keys nothing else took ("Escape" with nothing presented,
    // "r", "F12", ...).
    std::function<void(const std::string& key)> onKey;
    // Where keys go first: with a screen presented, the first responder
    // when it lies in that screen, else the screen itself; otherwise the
    // first responder when it lies in this window, else the frontmost view
    // controller (over its view) that can become first responder, else the
    // root view controller.
    Responder* keyResponder() const;
    // The screen presented last and still shown in this window, or none.
    ViewController* topPresentedViewController() const;
    // Two fingers about `centre` spreading by `factor` (below 1 they close),
    // as one pinch.
    void pinchAt(Point centre, double factor);
    // The first responder when typing reaches it now: one that takes text,
    // inside this window, shown (neither it nor an ancestor hidden) and, for
    // a control, enabled. Else nullptr.
    TextInput* typingTarget() const;
    // Text committed while no responder takes it.
    std::function<void(const std::string& text)> onText;
    size_t liveTouches() const;
    // Ends view delivery of these touches (a recogniser took them over).
    static void cancelViewTouches(const std::vector<Touch*>& touches);

private:
    struct Impl;
    std::unique_ptr<Impl> m;
    std::shared_ptr<ViewController> m_root;
};

// Writes a view tree into an image, animations as they stand now.
class Compositor {
public:
    // The whole view at `scale` pixels per point (0: the screen's).
    static std::shared_ptr<const Image> snapshot(const View& view, double scale = 0);
    static void render(const View& view, Gc& gc);
    // Draws into a caller's cairo context (the shell's window), whose
    // transform already maps points to its pixels: no copy is made.
    static void renderIntoNative(const View& view, void* cairoContext, double deviceScale);
    // Draws `view` as its superview would, with its frame and transform.
    static void renderSubtree(const View& view, Gc& gc);
    // Whether the view is drawn now: when it is not hidden, or while a
    // transition of its layer runs (the old picture leaving a view that was
    // hidden as the transition began).
    static bool isShown(const View& view);

private:
    static void drawLayer(const View& view, Gc& gc, bool withTransitions);
    static void drawPlain(const View& view, Gc& gc);
};

}  // namespace plat
