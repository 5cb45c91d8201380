// OrvelKitSceneDelegate (application side): the base class of the
// application's scene delegates. The application derives its delegate from
// it, overrides the messages it wants to hear and hands the constructor the
// list of what it overrides, made by overridesOf<Derived>() from the
// derived class itself; the scene proxy passes the delegate on to the
// scene facade, which sees only the listed messages as answered. A message
// not listed is, for the scene, not implemented: nothing is sent for it, and
// isPageBreakExists reads as no answer. A delegate class that is derived
// from further hands its own list on through a constructor that takes one:
//
//     class ReadingDelegate : public app::sdk::OrvelKitSceneDelegate {
//     public:
//         ReadingDelegate() : ReadingDelegate(overridesOf<ReadingDelegate>()) {}
//         void didTurnPage() override;
//     protected:
//         explicit ReadingDelegate(Overrides o) : OrvelKitSceneDelegate(o) {}
//     };
//
// The base class's own methods are never meant to run: each throws
// std::logic_error when invoked (a derived class that calls up to its
// base). The scene never reaches them, as it hears only what the derived
// class overrides.
//
// The twelve messages of the scene's delegate protocol come first; then the
// messages the scene sends its delegate outside the protocol (the styles
// and brightness to keep, page-break work, the selection menu's share and
// dictionary entries, drawings, a close that could not keep the marks).
// Threads are the scene's: taps, turns and menus arrive on the main thread,
// the table of contents and page-break reports on the engine's background
// thread.
#pragma once

#include <bitset>
#include <cstdint>
#include <memory>
#include <optional>
#include <type_traits>

#include "orvelkit/OrvelKitSceneDelegate.h"
#include "core/Geometry.h"
#include "core/Value.h"

namespace app::sdk {

// The messages a delegate can answer.
enum class SceneDelegateMethod : int {
    singleTap,
    doubleTap,
    touchMovingHorizontalWithPoints,
    toucHMovingVerticalWithPoints,
    didClosedDoc,
    didTurnPage,
    processingCatalog,
    completedCatalog,
    changedStrategy,
    popAnnotationViewController,
    didSelectedAnnotationViewController,
    didAnnotated,
    // Outside the protocol.
    saveAnnData,
    saveLightDegree,
    savePagesBreakInfo,
    isPageBreakExists,
    processingPages,
    startingProcessPages,
    updateFixedSettings,
    selectShareItem,
    selectDictionaryItem,
    donePageDrawing,
    didFailToSaveAnnotations,
};
inline constexpr int kSceneDelegateMethodCount = static_cast<int>(SceneDelegateMethod::didFailToSaveAnnotations) + 1;
// The count of the protocol's own messages (the first ones above).
inline constexpr int kSceneDelegateProtocolCount = 12;

class OrvelKitSceneDelegate {
public:
    // A set of messages: none, or what overridesOf finds, so that a
    // message listed is always one the class overrides.
    class Overrides {
    public:
        Overrides() = default;
        bool has(SceneDelegateMethod method) const { return m_bits.test(static_cast<size_t>(method)); }
        size_t count() const { return m_bits.count(); }

    private:
        friend class OrvelKitSceneDelegate;
        void set(SceneDelegateMethod method) { m_bits.set(static_cast<size_t>(method)); }
        std::bitset<kSceneDelegateMethodCount> m_bits;
    };

    virtual ~OrvelKitSceneDelegate() = default;
    OrvelKitSceneDelegate(const OrvelKitSceneDelegate&) = delete;
    OrvelKitSceneDelegate& operator=(const OrvelKitSceneDelegate&) = delete;

    // The messages of `Derived` that it (or a class between it and this
    // one) declares itself: those whose member, named through Derived, is
    // not this class's own. Overrides must be public.
    template <class Derived>
    static Overrides overridesOf();

    // Whether the delegate answers the message; what the scene sees.
    bool answers(SceneDelegateMethod method) const { return m_overrides.has(method); }
    const Overrides& overrides() const { return m_overrides; }

    // The protocol.
    virtual void singleTap(plat::Point point);
    virtual void doubleTap(plat::Point point);
    virtual void touchMovingHorizontalWithPoints(int64_t direction, const plat::Value& points);
    virtual void toucHMovingVerticalWithPoints(int64_t direction, const plat::Value& points);
    virtual void didClosedDoc();
    virtual void didTurnPage();
    virtual void processingCatalog(double progress);
    virtual void completedCatalog();
    virtual void changedStrategy();
    virtual void popAnnotationViewController();
    virtual void didSelectedAnnotationViewController();
    virtual void didAnnotated(int64_t kind);

    // Outside the protocol.
    virtual void saveAnnData(const std::shared_ptr<plat::Dict>& styles);
    virtual void saveLightDegree(double degree);
    virtual void savePagesBreakInfo(const std::shared_ptr<plat::Array>& info);
    virtual bool isPageBreakExists(double scale);
    virtual void processingPages(double progress);
    virtual void startingProcessPages();
    virtual void updateFixedSettings();
    virtual void selectShareItem(const plat::Str& text);
    virtual void selectDictionaryItem(const plat::Value& item);
    virtual void donePageDrawing();
    virtual void didFailToSaveAnnotations();

protected:
    explicit OrvelKitSceneDelegate(Overrides overrides) : m_overrides(overrides) {}

private:
    const Overrides m_overrides;
};

template <class Derived>
OrvelKitSceneDelegate::Overrides OrvelKitSceneDelegate::overridesOf() {
    static_assert(std::is_base_of_v<OrvelKitSceneDelegate, Derived>);
    Overrides overrides;
#define LECTRA_SDK_OVERRIDDEN(name)                                                                   \
    if constexpr (!std::is_same_v<decltype(&Derived::name), decltype(&OrvelKitSceneDelegate::name)>) \
        overrides.set(SceneDelegateMethod::name);
    LECTRA_SDK_OVERRIDDEN(singleTap)
    LECTRA_SDK_OVERRIDDEN(doubleTap)
    LECTRA_SDK_OVERRIDDEN(touchMovingHorizontalWithPoints)
    LECTRA_SDK_OVERRIDDEN(toucHMovingVerticalWithPoints)
    LECTRA_SDK_OVERRIDDEN(didClosedDoc)
    LECTRA_SDK_OVERRIDDEN(didTurnPage)
    LECTRA_SDK_OVERRIDDEN(processingCatalog)
    LECTRA_SDK_OVERRIDDEN(completedCatalog)
    LECTRA_SDK_OVERRIDDEN(changedStrategy)
    LECTRA_SDK_OVERRIDDEN(popAnnotationViewController)
    LECTRA_SDK_OVERRIDDEN(didSelectedAnnotationViewController)
    LECTRA_SDK_OVERRIDDEN(didAnnotated)
    LECTRA_SDK_OVERRIDDEN(saveAnnData)
    LECTRA_SDK_OVERRIDDEN(saveLightDegree)
    LECTRA_SDK_OVERRIDDEN(savePagesBreakInfo)
    LECTRA_SDK_OVERRIDDEN(isPageBreakExists)
    LECTRA_SDK_OVERRIDDEN(processingPages)
    LECTRA_SDK_OVERRIDDEN(startingProcessPages)
    LECTRA_SDK_OVERRIDDEN(updateFixedSettings)
    LECTRA_SDK_OVERRIDDEN(selectShareItem)
    LECTRA_SDK_OVERRIDDEN(selectDictionaryItem)
    LECTRA_SDK_OVERRIDDEN(donePageDrawing)
    LECTRA_SDK_OVERRIDDEN(didFailToSaveAnnotations)
#undef LECTRA_SDK_OVERRIDDEN
    return overrides;
}

// What the scene facade holds: the scene's own delegate interface, passing
// on to the application's delegate only the messages it answers. It keeps
// the application's delegate alive while a message is under way (the scene
// reads its delegate, then calls it outside its lock).
class SceneDelegateBridge final : public ::OrvelKitSceneDelegate {
public:
    explicit SceneDelegateBridge(std::shared_ptr<app::sdk::OrvelKitSceneDelegate> target)
        : m_target(std::move(target)) {}
    const std::shared_ptr<app::sdk::OrvelKitSceneDelegate>& target() const { return m_target; }

    void singleTap(plat::Point point) override;
    void doubleTap(plat::Point point) override;
    void touchMovingHorizontalWithPoints(int64_t direction, const plat::Value& points) override;
    void toucHMovingVerticalWithPoints(int64_t direction, const plat::Value& points) override;
    void didClosedDoc() override;
    void didTurnPage() override;
    void processingCatalog(double progress) override;
    void completedCatalog() override;
    void changedStrategy() override;
    void popAnnotationViewController() override;
    void didSelectedAnnotationViewController() override;
    void didAnnotated(int64_t kind) override;
    void saveAnnData(const std::shared_ptr<plat::Dict>& styles) override;
    void didFailToSaveAnnotations() override;
    void saveLightDegree(double degree) override;
    void selectShareItem(const plat::Str& text) override;
    void selectDictionaryItem(const plat::Value& item) override;
    void donePageDrawing() override;
    void updateFixedSettings() override;
    void startingProcessPages() override;
    void processingPages(double progress) override;
    void savePagesBreakInfo(const std::shared_ptr<plat::Array>& info) override;
    std::optional<bool> isPageBreakExists(double scale) override;

private:
    bool answers(SceneDelegateMethod method) const { return m_target && m_target->answers(method); }

    const std::shared_ptr<app::sdk::OrvelKitSceneDelegate> m_target;
};

}  // namespace app::sdk
