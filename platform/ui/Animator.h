// The animation engine behind View's animation calls, layer transitions and
// scroll-view motion: it records property changes made inside an animation
// block, computes presentation values on the loop's clock, and runs a 1/60 s
// display tick while anything moves. Internal to the platform.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ui/View.h"

namespace plat {

enum class AnimProp { Center, Bounds, Alpha, Transform, Background };

class Animator {
public:
    static Animator& shared();
    static constexpr double kTick = 1.0 / 60.0;

    // A property of `view` changed from `from` (what was shown) to `to`.
    void changed(View* view, AnimProp prop, Point from, Point to);
    void changed(View* view, AnimProp prop, Rect from, Rect to);
    void changed(View* view, double fromAlpha, double toAlpha);
    void changed(View* view, Transform from, Transform to);
    void changed(View* view, const Color& from, const Color& to);

    // Presentation values; `model` when the property does not animate.
    Point presentPoint(const View* view, AnimProp prop, Point model) const;
    Rect presentRect(const View* view, AnimProp prop, Rect model) const;
    double presentAlpha(const View* view, double model) const;
    Transform presentTransform(const View* view, const Transform& model) const;
    Color presentColor(const View* view, const Color& model) const;
    bool animating(const View* view) const;

    // Block and begin/commit animations.
    struct Block {
        double duration = 0.2;
        double delay = 0;
        AnimationCurve curve = AnimationCurve::EaseInOut;
        std::function<void(bool)> completion;
        std::string animationId;
        const void* context = nullptr;
        std::function<void(const std::string&, bool, const void*)> didStop;
        AnimationTransition transition = AnimationTransition::None;
        View* transitionView = nullptr;
    };
    void begin(Block block);
    Block* current();
    void commit();
    bool enabled = true;

    // Views that need a step on each tick (scrolling motion).
    void addStepper(ScrollView* view);
    void removeStepper(ScrollView* view);
    // Layer transitions need ticks until they end.
    void transitionAdded(Layer* layer);

    void forget(const View* view);
    // 0..1 progress on a timing curve.
    static double curve(AnimationCurve curve, double t);
    double now() const;

private:
    struct Group {
        int remaining = 0;
        bool finished = true;
        std::function<void(bool)> completion;
        std::string animationId;
        const void* context = nullptr;
        std::function<void(const std::string&, bool, const void*)> didStop;
    };
    struct Anim {
        std::array<double, 6> from{}, to{};
        double start = 0, duration = 0;
        AnimationCurve curve = AnimationCurve::EaseInOut;
        std::shared_ptr<Group> group;
    };
    void record(View* view, AnimProp prop, const std::array<double, 6>& from, const std::array<double, 6>& to);
    const Anim* find(const View* view, AnimProp prop) const;
    std::array<double, 6> value(const Anim& anim) const;
    void finishPart(const std::shared_ptr<Group>& group, bool finished);
    void ensureTick();
    void tick();

    std::map<std::pair<const View*, AnimProp>, Anim> m_anims;
    std::vector<std::pair<Block, std::shared_ptr<Group>>> m_open;
    std::set<ScrollView*> m_steppers;
    std::set<Layer*> m_transitions;
    TimerId m_tick = 0;
};

}  // namespace plat
