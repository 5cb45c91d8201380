// Animations on the loop's clock: recorded property changes, presentation
// values, completions, layer transitions and the display tick.
#include "ui/Animator.h"

#include <algorithm>
#include <cmath>

#include "core/Env.h"

namespace plat {

namespace {

using Values = std::array<double, 6>;

// Six slots fit the largest value, a transform. Unused slots are 0 on both sides, so the from !=
// to test in record() compares only real fields. The present functions unpack the slots in the
// order used here.
Values Pack(Point p) { return {p.x, p.y, 0, 0, 0, 0}; }
Values Pack(Rect r) { return {r.origin.x, r.origin.y, r.size.width, r.size.height, 0, 0}; }
Values Pack(const Transform& t) { return {t.a, t.b, t.c, t.d, t.tx, t.ty}; }
Values Pack(const Color& c) { return {c.red, c.green, c.blue, c.alpha, 0, 0}; }

// A cubic Bézier timing curve through (0,0), (x1,y1), (x2,y2), (1,1).
double Bezier(double x1, double y1, double x2, double y2, double t) {
    // One coordinate of the curve at parameter s. The end points 0 and 1 are built into the
    // formula, so only the two control values are passed.
    auto coord = [](double a, double b, double s) {
        return 3 * a * s * (1 - s) * (1 - s) + 3 * b * s * s * (1 - s) + s * s * s;
    };
    // The curve gives x and y by s, but progress is wanted at x = t, so s is found by bisection.
    // This needs x to rise with s, which holds for control x values within 0 to 1. Forty halvings
    // leave an error far below anything visible. For EaseInOut at t = 0.5, s = 0.5 gives x = 0.5
    // and y = 0.5.
    double lo = 0, hi = 1, s = t;
    for (int i = 0; i < 40; ++i) {
        s = (lo + hi) / 2;
        if (coord(x1, x2, s) < t) lo = s;
        else hi = s;
    }
    return coord(y1, y2, s);
}

}  // namespace

Animator& Animator::shared() {
    // The instance is never deleted. The registered callback empties it in place, so references
    // from shared() stay valid. It drops pending groups without running their completions.
    static Animator* animator = [] {
        auto* a = new Animator();
        SingletonRegistry::add("Animator", [a] {
            // The timer must be invalidated while m_tick still holds its id. The 0 that follows
            // lets ensureTick() start a new one.
            if (a->m_tick) MainLoop::main().invalidate(a->m_tick);
            a->m_tick = 0;
            a->m_anims.clear();
            a->m_open.clear();
            a->m_steppers.clear();
            a->m_transitions.clear();
            a->enabled = true;
        });
        return a;
    }();
    return *animator;
}

double Animator::now() const { return MainLoop::main().now().count(); }

double Animator::curve(AnimationCurve c, double t) {
    // During a delay t is negative and becomes 0, which holds the starting value. Past the end it
    // becomes 1, which holds the target until tick() removes the entry.
    t = std::clamp(t, 0.0, 1.0);
    switch (c) {
    case AnimationCurve::Linear: return t;
    case AnimationCurve::EaseIn: return Bezier(0.42, 0, 1, 1, t);
    case AnimationCurve::EaseOut: return Bezier(0, 0, 0.58, 1, t);
    case AnimationCurve::EaseInOut: return Bezier(0.42, 0, 0.58, 1, t);
    }
    return t;
}

// Each view and property pair has at most one animation, so a new change always ends the old one.
// That holds with no open block, with animations disabled and with equal values: the entry goes,
// its group is told false, and the model value shows.
void Animator::record(View* view, AnimProp prop, const Values& from, const Values& to) {
    auto key = std::make_pair(static_cast<const View*>(view), prop);
    auto existing = m_anims.find(key);
    std::shared_ptr<Group> interrupted;
    if (existing != m_anims.end()) {
        interrupted = existing->second.group;
        m_anims.erase(existing);
    }
    if (!m_open.empty() && enabled && from != to) {
        // Only the innermost open block takes the change. These are references into m_open, so
        // nothing that may open or close a block can run while they are in use.
        auto& [block, group] = m_open.back();
        Anim anim;
        anim.from = from;
        anim.to = to;
        anim.start = now() + std::max(0.0, block.delay);
        anim.duration = std::max(0.0, block.duration);
        anim.curve = block.curve;
        anim.group = group;
        // A change with no duration is not stored, so its new value shows at once. If the block
        // has nothing else to wait for, commit() posts the completion.
        if (anim.duration > 0) {
            ++group->remaining;
            m_anims[key] = anim;
            ensureTick();
        }
    }
    // This comes last because it may run a completion that calls back into the animator. Counting
    // the new part first also matters when both parts belong to one block: remaining goes 1, 2, 1
    // and does not touch 0 early.
    if (interrupted) finishPart(interrupted, false);
}

void Animator::changed(View* view, AnimProp prop, Point from, Point to) { record(view, prop, Pack(from), Pack(to)); }
void Animator::changed(View* view, AnimProp prop, Rect from, Rect to) { record(view, prop, Pack(from), Pack(to)); }
void Animator::changed(View* view, double from, double to) {
    record(view, AnimProp::Alpha, Values{from, 0, 0, 0, 0, 0}, Values{to, 0, 0, 0, 0, 0});
}
void Animator::changed(View* view, Transform from, Transform to) {
    record(view, AnimProp::Transform, Pack(from), Pack(to));
}
void Animator::changed(View* view, const Color& from, const Color& to) {
    // A pattern has no channels to mix. Passing the same value twice makes record() start nothing,
    // while still ending a background animation that is running.
    if (from.pattern || to.pattern) {
        record(view, AnimProp::Background, Pack(to), Pack(to));
        return;
    }
    record(view, AnimProp::Background, Pack(from), Pack(to));
}

// The result points into m_anims and is valid only until that entry is erased, so callers use it
// at once and don't keep it.
const Animator::Anim* Animator::find(const View* view, AnimProp prop) const {
    if (m_anims.empty()) return nullptr;
    auto it = m_anims.find(std::make_pair(view, prop));
    return it == m_anims.end() ? nullptr : &it->second;
}

// Each slot is mixed on its own, a transform's matrix entries included. For alpha going from 1 to
// 0 on a linear curve over 0.2 s, 0.05 s after the start t is 0.25 and the result is 0.75.
Values Animator::value(const Anim& anim) const {
    double t = anim.duration > 0 ? (now() - anim.start) / anim.duration : 1;
    double p = curve(anim.curve, t);
    Values out;
    for (size_t i = 0; i < out.size(); ++i) out[i] = anim.from[i] + (anim.to[i] - anim.from[i]) * p;
    return out;
}

Point Animator::presentPoint(const View* view, AnimProp prop, Point model) const {
    const Anim* a = find(view, prop);
    if (!a) return model;
    Values v = value(*a);
    return Point{v[0], v[1]};
}

Rect Animator::presentRect(const View* view, AnimProp prop, Rect model) const {
    const Anim* a = find(view, prop);
    if (!a) return model;
    Values v = value(*a);
    return Rect(v[0], v[1], v[2], v[3]);
}

double Animator::presentAlpha(const View* view, double model) const {
    const Anim* a = find(view, AnimProp::Alpha);
    return a ? value(*a)[0] : model;
}

Transform Animator::presentTransform(const View* view, const Transform& model) const {
    const Anim* a = find(view, AnimProp::Transform);
    if (!a) return model;
    Values v = value(*a);
    return Transform{v[0], v[1], v[2], v[3], v[4], v[5]};
}

Color Animator::presentColor(const View* view, const Color& model) const {
    const Anim* a = find(view, AnimProp::Background);
    if (!a) return model;
    Values v = value(*a);
    return Color::rgba(v[0], v[1], v[2], v[3]);
}

// An animation still waiting out its delay counts too, as its entry exists from the moment of the
// change.
bool Animator::animating(const View* view) const {
    for (const auto& [key, anim] : m_anims)
        if (key.first == view) return true;
    return false;
}

void Animator::begin(Block block) {
    PLAT_ASSERT_MAIN();
    auto group = std::make_shared<Group>();
    // The group outlives the block, so it takes its own copies of what the callbacks need. They
    // must be taken before the block is moved into m_open below.
    group->completion = block.completion;
    group->animationId = block.animationId;
    group->context = block.context;
    group->didStop = block.didStop;
    m_open.emplace_back(std::move(block), group);
}

// Points into the m_open vector, so the next begin() or commit() can invalidate it. Null when no
// block is open.
Animator::Block* Animator::current() { return m_open.empty() ? nullptr : &m_open.back().first; }

void Animator::commit() {
    PLAT_ASSERT_MAIN();
    if (m_open.empty()) return;
    // The block is taken off the stack before anything else runs. Delegates and layout triggered
    // by adding the transition below then see the enclosing block, if there is one, as the current
    // one.
    Block block = std::move(m_open.back().first);
    std::shared_ptr<Group> group = std::move(m_open.back().second);
    m_open.pop_back();
    group->didStop = block.didStop;  // may have been set after begin
    if (block.transition != AnimationTransition::None && block.transitionView && enabled) {
        auto transition = Transition::animation();
        // Whatever is not a flip becomes a page curl. The subtype then tells the compositor which
        // side lifts: the top for CurlDown, the bottom otherwise. The flips are drawn without
        // looking at it.
        transition->type = block.transition == AnimationTransition::FlipFromLeft    ? "flipFromLeft"
                           : block.transition == AnimationTransition::FlipFromRight ? "flipFromRight"
                                                                                     : "pageCurl";
        transition->duration = block.duration;
        transition->subtype = block.transition == AnimationTransition::CurlDown ? "fromTop" : "fromBottom";
        // The transition counts as one more part, so the completion waits for it as well as for
        // the property changes. It is counted before the transition is added, so the group already
        // expects its end.
        ++group->remaining;
        // Passes the end of the transition on to the group. The transition owns the relay and the
        // relay shares the group, which keeps the group alive until then.
        struct Relay : Transition::Delegate {
            Animator* animator;
            std::shared_ptr<Group> group;
            void animationDidStopFinished(Transition*, bool finished) override { animator->finishPart(group, finished); }
        };
        auto relay = std::make_shared<Relay>();
        relay->animator = this;
        relay->group = group;
        transition->delegate = relay;
        block.transitionView->layer().addAnimationForKey(transition, "transition");
    }
    if (group->remaining == 0) {
        // Nothing moved: the completion still comes, on the next loop turn.
        group->remaining = 1;
        // The 1 set above is the part that finishPart() takes off again, which brings the count to
        // 0 and runs the callbacks. Posting means they don't run inside the caller's commit.
        MainLoop::main().post([this, group] { finishPart(group, true); });
    }
}

// Called once for each part. A single interrupted part makes the whole group report false, even if
// the others ran to their end. The callbacks run with the last part, completion before didStop,
// and may start new animations.
void Animator::finishPart(const std::shared_ptr<Group>& group, bool finished) {
    if (!finished) group->finished = false;
    if (--group->remaining > 0) return;
    if (group->completion) group->completion(group->finished);
    if (group->didStop) group->didStop(group->animationId, group->finished, group->context);
}

void Animator::addStepper(ScrollView* view) {
    m_steppers.insert(view);
    ensureTick();
}

// The timer is not stopped here; the next tick() does that if nothing else moves.
void Animator::removeStepper(ScrollView* view) { m_steppers.erase(view); }

void Animator::transitionAdded(Layer* layer) {
    m_transitions.insert(layer);
    ensureTick();
}

// The containers hold raw pointers, so a view must be forgotten before it is destroyed. Otherwise
// tick() would go on to use a dead scroll view or layer.
void Animator::forget(const View* view) {
    for (auto it = m_anims.begin(); it != m_anims.end();) {
        if (it->first.first == view) {
            auto group = it->second.group;
            it = m_anims.erase(it);
            finishPart(group, false);
        } else {
            ++it;
        }
    }
    for (auto it = m_steppers.begin(); it != m_steppers.end();) {
        if (static_cast<const View*>(*it) == view) it = m_steppers.erase(it);
        else ++it;
    }
    m_transitions.erase(const_cast<Layer*>(&view->layer()));
}

// May be called for every new piece of motion, since a running timer is kept. An m_tick of 0 means
// there is none.
void Animator::ensureTick() {
    if (m_tick) return;
    m_tick = MainLoop::main().timer(Seconds(kTick), true, [this](TimerId) { tick(); });
}

void Animator::tick() {
    // Read once, so that everything in this tick is judged against the same time.
    double t = now();
    // Finished property animations, oldest first.
    std::vector<std::shared_ptr<Group>> done;
    for (auto it = m_anims.begin(); it != m_anims.end();) {
        // The small slack absorbs rounding. Without it, a tick landing on the end could miss by a
        // hair and the animation would last one tick longer.
        if (t >= it->second.start + it->second.duration - 1e-9) {
            done.push_back(it->second.group);
            it = m_anims.erase(it);
        } else {
            ++it;
        }
    }
    // Callbacks run only after the loop above, because they may add or erase entries in m_anims. A
    // group appears in the list once for each part that ended, which matches its count.
    for (auto& group : done) finishPart(group, true);
    // Walks a copy, because a step may add or remove steppers. The membership check comes before
    // the pointer is used, so a view removed earlier in this tick is skipped.
    for (ScrollView* view : std::vector<ScrollView*>(m_steppers.begin(), m_steppers.end()))
        if (m_steppers.count(view)) view->step(kTick);
    for (Layer* layer : std::vector<Layer*>(m_transitions.begin(), m_transitions.end())) {
        if (!m_transitions.count(layer)) continue;
        // Keys are collected first and looked up again below, as a delegate may remove other
        // transitions of the same layer.
        std::vector<std::string> ended;
        for (auto& [key, running] : layer->m_animations) {
            const Transition& a = *running.animation;
            if (t >= running.start + a.duration - 1e-9) ended.push_back(key);
        }
        for (const auto& key : ended) {
            auto it = layer->m_animations.find(key);
            if (it == layer->m_animations.end()) continue;
            // This copy keeps the transition alive after its entry is erased. Erasing before the
            // call means a delegate that removes the same key finds nothing, and the end is not
            // reported twice.
            auto animation = it->second.animation;
            layer->m_animations.erase(it);
            if (animation->delegate) {
                auto delegate = animation->delegate;
                delegate->animationDidStopFinished(animation.get(), true);
            }
        }
        if (layer->m_animations.empty()) m_transitions.erase(layer);
    }
    // Checked after all callbacks, so motion they have just started keeps the timer running.
    if (m_anims.empty() && m_steppers.empty() && m_transitions.empty() && m_tick) {
        MainLoop::main().invalidate(m_tick);
        m_tick = 0;
    }
}

// View's animation calls -------------------------------------------------

void View::animateWithDurationAnimations(double duration, std::function<void()> animations) {
    animateWithDuration(duration, 0, 0, std::move(animations), nullptr);
}

void View::animateWithDurationAnimationsCompletion(double duration, std::function<void()> animations,
                                                   std::function<void(bool)> completion) {
    animateWithDuration(duration, 0, 0, std::move(animations), std::move(completion));
}

void View::animateWithDuration(double duration, double delay, unsigned options, std::function<void()> animations,
                               std::function<void(bool)> completion) {
    Animator::Block block;
    block.duration = duration;
    block.delay = delay;
    // The curve sits in bits 16 and 17: options 0x20000 gives 2. Other bits are ignored, and the
    // result replaces the block's default curve even when options is 0.
    block.curve = static_cast<AnimationCurve>((options >> 16) & 3);
    block.completion = std::move(completion);
    Animator::shared().begin(std::move(block));
    // Runs at once, between begin and commit, so the changes it makes land in this block. With no
    // function the block is empty and the completion still comes.
    if (animations) animations();
    Animator::shared().commit();
}

// Must be paired with commitAnimations(), and pairs may nest. The id and context are handed back
// to the didStop callback unchanged.
void View::beginAnimationsContext(const std::string& animationId, const void* context) {
    Animator::Block block;
    block.animationId = animationId;
    block.context = context;
    Animator::shared().begin(std::move(block));
}

void View::setAnimationDuration(double duration) {
    // Each change copies the duration when it is recorded, so this affects later changes only.
    // After one change at the default 0.2, setting 1 leaves that change at 0.2 and gives the next
    // ones 1. A transition reads the value at commit. With no open block the call does nothing.
    if (auto* b = Animator::shared().current()) b->duration = duration;
}
void View::setAnimationDelay(double delay) {
    if (auto* b = Animator::shared().current()) b->delay = delay;
}
void View::setAnimationCurve(AnimationCurve curve) {
    if (auto* b = Animator::shared().current()) b->curve = curve;
}
void View::setAnimationDidStop(std::function<void(const std::string&, bool, const void*)> didStop) {
    if (auto* b = Animator::shared().current()) b->didStop = std::move(didStop);
}
// A block holds one transition, so the last call wins. The view is kept as a raw pointer and must
// live until the commit. The cache flag is ignored.
void View::setAnimationTransitionForViewCache(AnimationTransition transition, View* view, bool) {
    if (auto* b = Animator::shared().current()) {
        b->transition = transition;
        b->transitionView = view;
    }
}
void View::commitAnimations() { Animator::shared().commit(); }
// Animations already running go on. While disabled, changes take effect at once, and blocks still
// deliver their completions.
void View::setAnimationsEnabled(bool enabled) { Animator::shared().enabled = enabled; }
bool View::areAnimationsEnabled() { return Animator::shared().enabled; }

Rect View::presentationBounds() const { return Animator::shared().presentRect(this, AnimProp::Bounds, m_bounds); }
Point View::presentationCenter() const { return Animator::shared().presentPoint(this, AnimProp::Center, m_center); }
double View::presentationAlpha() const { return Animator::shared().presentAlpha(this, m_alpha); }
Transform View::presentationTransform() const { return Animator::shared().presentTransform(this, m_transform); }
Color View::presentationBackgroundColor() const {
    return Animator::shared().presentColor(this, m_backgroundColor);
}
// Layer transitions are kept on the layer, not in the animator's property entries, so both places
// are checked.
bool View::hasAnimations() const { return Animator::shared().animating(this) || !m_layer.m_animations.empty(); }

// The box is built around (0, 0) so that the transform acts about the view's centre, then moved
// there. Bounds of 100 by 40 centred on (70, 50) give (20, 30, 100, 40); with a scale of 2 they
// give (-30, 10, 200, 80).
Rect View::presentationFrame() const {
    Rect b = presentationBounds();
    Point c = presentationCenter();
    Transform t = presentationTransform();
    Rect local(-b.size.width / 2, -b.size.height / 2, b.size.width, b.size.height);
    Rect r = t.isIdentity() ? local : t.apply(local);
    return r.offsetBy(c.x, c.y);
}

// Transitions and layers -------------------------------------------------

Transition::Delegate::~Delegate() = default;

std::shared_ptr<Transition> Transition::animation() { return std::make_shared<Transition>(); }

void Transition::setValueForKey(Value value, const std::string& key) { m_values[key] = std::move(value); }

Value Transition::valueForKey(const std::string& key) const {
    auto it = m_values.find(key);
    return it == m_values.end() ? Value() : it->second;
}

void Layer::setCornerRadius(double radius) {
    PLAT_ASSERT_MAIN();
    // Only the lower limit is set here. Drawing also caps the radius at half the shorter side, so
    // 30 on a 100 by 40 view is drawn as 20.
    m_cornerRadius = std::max(0.0, radius);
}
void Layer::setMasksToBounds(bool masks) {
    PLAT_ASSERT_MAIN();
    m_masksToBounds = masks;
}
void Layer::setBorderWidth(double width) {
    PLAT_ASSERT_MAIN();
    // A width of 0 means no border. The stroke is drawn half its width inside the edge, so it
    // doesn't reach beyond the view's box.
    m_borderWidth = std::max(0.0, width);
}
void Layer::setBorderColor(Color color) {
    PLAT_ASSERT_MAIN();
    m_borderColor = std::move(color);
}
void Layer::setMask(std::shared_ptr<View> mask) {
    PLAT_ASSERT_MAIN();
    m_mask = std::move(mask);
}

void Layer::addAnimationForKey(std::shared_ptr<Transition> animation, const std::string& key) {
    PLAT_ASSERT_MAIN();
    if (!animation) return;
    // An older transition under this key ends first, and its delegate hears false. Only then is
    // the picture taken, so the old transition is not in it.
    removeAnimationForKey(key);
    Running running;
    running.animation = animation;
    // Must be taken before the new entry is stored, because the snapshot also draws the layer's
    // running transitions.
    running.before = Compositor::snapshot(*m_view);
    running.start = Animator::shared().now();
    running.started = true;
    m_animations[key] = running;
    Animator::shared().transitionAdded(this);
    if (animation->delegate) {
        auto delegate = animation->delegate;
        // The start is reported from the loop, not from inside this call. The captured pointers
        // keep the transition and its delegate alive until then.
        MainLoop::main().post([delegate, animation] { delegate->animationDidStart(animation.get()); });
    }
}

std::shared_ptr<Transition> Layer::animationForKey(const std::string& key) const {
    auto it = m_animations.find(key);
    return it == m_animations.end() ? nullptr : it->second.animation;
}

void Layer::removeAnimationForKey(const std::string& key) {
    auto it = m_animations.find(key);
    if (it == m_animations.end()) return;
    auto animation = it->second.animation;
    // The key may be a reference into this very entry, as removeAllAnimations() passes one, so it
    // must not be read after the erase. The layer stays registered with the animator until the
    // next tick finds it empty.
    m_animations.erase(it);
    if (animation->delegate) animation->delegate->animationDidStopFinished(animation.get(), false);
}

void Layer::removeAllAnimations() {
    while (!m_animations.empty()) removeAnimationForKey(m_animations.begin()->first);
}

}  // namespace plat
