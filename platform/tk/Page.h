// Toolkit pages and the navigation between them.
//
// A `Page` is a screen of the shared logic. Its code stands in for markup:
// the constructor of a page type (its InitializeComponent) builds the page's
// children in order with `Add`, each an element (shown through its
// renderer's view) or a platform control, named or not, and finds them again
// by name with `FindByName`. The page's platform view holds the children's
// views at their frames, in the order built.
//
// A `Navigation` is a stack of pages on a platform navigation controller:
// `PushAsync` shows a page above the top one and `PopAsync` takes the top one
// off. Both change the stack and the shown view at once; their task completes
// when the transition has ended: at once without animation, after
// `kTransition` on the loop's clock with it. Pushing none, or a page that is
// on a stack already, fails the task with std::invalid_argument; popping the
// root page leaves the stack as it is and answers none. An animated step
// waits on a loop timer: a test advances the clock past `kTransition`.
//
// Main thread only.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/Geometry.h"
#include "core/Runtime.h"
#include "core/Task.h"
#include "core/Value.h"

namespace plat {
class View;
class ViewController;
class NavigationController;
}  // namespace plat

namespace plat::tk {

class Element;
class Navigation;

class Page : public Object {
public:
    Page();
    ~Page() override;
    Page(const Page&) = delete;
    Page& operator=(const Page&) = delete;

    // The page's platform view (screen-sized), holding its children's views.
    std::shared_ptr<View> view() const { return m_view; }
    // The controller through which a navigation shows the page.
    std::shared_ptr<ViewController> controller();

    // The navigation whose stack holds the page; none before it is pushed or
    // made an application's main page, and after it is popped.
    std::shared_ptr<Navigation> navigation() const { return m_navigation.lock(); }

    // The child built under `name`, when it is of type T; else none.
    template <class T>
    std::shared_ptr<T> FindByName(const std::string& name) const {
        for (const auto& child : m_children) {
            if (child.name == name) return std::dynamic_pointer_cast<T>(child.object);
        }
        return nullptr;
    }
    // The names of the named children, in the order they were built.
    std::vector<std::string> names() const;
    // Every child (elements and controls), in the order built.
    size_t childCount() const { return m_children.size(); }

    // An alert over the window with the page's question: true when the
    // reader accepts, false when he cancels (see Alert).
    Task<bool> DisplayAlert(Str title, Str message, Str accept, Str cancel);

    // Called when the page comes to the top of its navigation and when it
    // leaves the top.
    virtual void OnAppearing() {}
    virtual void OnDisappearing() {}

protected:
    // Builds a child: an element's renderer is made now and its view placed
    // at `frame`; a control's view is placed as it is. An empty name adds an
    // unnamed child. Names are unique within a page (std::invalid_argument).
    void Add(std::string name, std::shared_ptr<Element> element, Rect frame);
    void Add(std::string name, std::shared_ptr<View> control, Rect frame);

private:
    friend class Navigation;
    struct Child {
        std::string name;
        std::shared_ptr<Object> object;
    };
    void checkName(const std::string& name) const;
    std::vector<Child> m_children;
    std::shared_ptr<View> m_view;
    std::shared_ptr<ViewController> m_controller;
    std::weak_ptr<Navigation> m_navigation;
};

class Navigation : public Object {
public:
    // The duration of an animated push or pop.
    static constexpr double kTransition = 0.3;

    // A navigation whose stack holds `root` (which must not be none, nor on
    // another stack: std::invalid_argument).
    static std::shared_ptr<Navigation> create(std::shared_ptr<Page> root);
    ~Navigation() override;

    Task<void> PushAsync(std::shared_ptr<Page> page, bool animated);
    Task<std::shared_ptr<Page>> PopAsync(bool animated);

    // The pages, root first.
    const std::vector<std::shared_ptr<Page>>& NavigationStack() const { return m_stack; }
    // The platform controller that shows the top page.
    std::shared_ptr<NavigationController> controller() const { return m_controller; }

private:
    Navigation() = default;
    static Task<void> push(std::shared_ptr<Navigation> self, std::shared_ptr<Page> page, bool animated);
    static Task<std::shared_ptr<Page>> pop(std::shared_ptr<Navigation> self, bool animated);
    std::vector<std::shared_ptr<Page>> m_stack;
    std::shared_ptr<NavigationController> m_controller;
};

}  // namespace plat::tk
