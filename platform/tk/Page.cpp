// Pages, their children, and navigation stacks.
#include "tk/Page.h"

#include <algorithm>
#include <coroutine>
#include <stdexcept>

#include "core/Assert.h"
#include "core/Device.h"
#include "tk/Alert.h"
#include "tk/Element.h"
#include "ui/Controls.h"
#include "ui/View.h"

namespace plat::tk {

namespace {

// Resumes the awaiting coroutine on main after `seconds` of the loop's clock.
struct TransitionEnd {
    double seconds;
    // A zero or negative duration never suspends, so an unanimated step completes without a loop
    // timer.
    bool await_ready() const { return seconds <= 0; }
    void await_suspend(std::coroutine_handle<> handle) const {
        // The timer holds only the handle; the frame behind it must live until the timer fires.
        MainLoop::main().after(Seconds(seconds), [handle] { handle.resume(); });
    }
    void await_resume() const {}
};

}  // namespace

Page::Page() : m_view(View::make(Device::screenBounds())) {}

// Elements may outlive the page through other owners, so their renderers are taken off here. Plain
// controls fail the cast and are skipped.
Page::~Page() {
    for (auto& child : m_children) {
        if (auto element = std::dynamic_pointer_cast<Element>(child.object)) element->unrealize();
    }
}

std::shared_ptr<ViewController> Page::controller() {
    // Made on first use and then kept, so each call answers the same controller around the page's
    // one view.
    if (!m_controller) {
        m_controller = std::make_shared<ViewController>();
        m_controller->setView(m_view);
    }
    return m_controller;
}

std::vector<std::string> Page::names() const {
    std::vector<std::string> names;
    for (const auto& child : m_children) {
        if (!child.name.empty()) names.push_back(child.name);
    }
    return names;
}

void Page::checkName(const std::string& name) const {
    // Unnamed children are exempt from the uniqueness rule; a page may have several.
    if (name.empty()) return;
    bool taken = std::any_of(m_children.begin(), m_children.end(), [&](const Child& c) { return c.name == name; });
    if (taken) throw std::invalid_argument("a page child named \"" + name + "\" exists already");
}

void Page::Add(std::string name, std::shared_ptr<Element> element, Rect frame) {
    PLAT_ASSERT_MAIN();
    if (!element) throw std::invalid_argument("a page child must not be none");
    // Both checks come before any change, so a throw leaves the page and the element as they were.
    checkName(name);
    // Set before `realize`, so that a renderer made there can already read the element's name. It
    // is copied because `name` is still needed for the child entry below.
    element->m_name = name;
    auto shown = element->realize();
    shown->setFrame(frame);
    m_view->addSubview(shown);
    m_children.push_back(Child{std::move(name), std::move(element)});
}

void Page::Add(std::string name, std::shared_ptr<View> control, Rect frame) {
    PLAT_ASSERT_MAIN();
    if (!control) throw std::invalid_argument("a page child must not be none");
    checkName(name);
    control->setFrame(frame);
    m_view->addSubview(control);
    m_children.push_back(Child{std::move(name), std::move(control)});
}

Task<bool> Page::DisplayAlert(Str title, Str message, Str accept, Str cancel) {
    return Alert::Show(std::move(title), std::move(message), std::move(accept), std::move(cancel));
}

std::shared_ptr<Navigation> Navigation::create(std::shared_ptr<Page> root) {
    PLAT_ASSERT_MAIN();
    if (!root) throw std::invalid_argument("a navigation needs a root page");
    if (root->navigation()) throw std::invalid_argument("the root page is on a navigation already");
    // The constructor is private, which std::make_shared cannot reach, hence the plain `new`.
    std::shared_ptr<Navigation> navigation(new Navigation());
    navigation->m_stack.push_back(root);
    navigation->m_controller = std::make_shared<NavigationController>(root->controller());
    navigation->m_controller->setNavigationBarHiddenAnimated(true, false);
    // A weak link: the stack owns its pages, and a strong link back would keep both alive forever.
    root->m_navigation = navigation;
    return navigation;
}

Navigation::~Navigation() = default;

Task<void> Navigation::PushAsync(std::shared_ptr<Page> page, bool animated) {
    // Hands the coroutine a strong reference by value. Its frame then keeps the navigation alive
    // through the transition, even if the caller drops its own.
    return push(std::static_pointer_cast<Navigation>(shared_from_this()), std::move(page), animated);
}

Task<std::shared_ptr<Page>> Navigation::PopAsync(bool animated) {
    return pop(std::static_pointer_cast<Navigation>(shared_from_this()), animated);
}

Task<void> Navigation::push(std::shared_ptr<Navigation> self, std::shared_ptr<Page> page, bool animated) {
    PLAT_ASSERT_MAIN();
    // Thrown inside the coroutine body, so the exception surfaces when the task is awaited, not
    // from the `PushAsync` call.
    if (!page) throw std::invalid_argument("pushing no page");
    if (page->navigation()) throw std::invalid_argument("the page is on a navigation already");
    // Read before the push, while it is still the top. The stack is never empty: `create` puts the
    // root in and `pop` refuses to take it out.
    std::shared_ptr<Page> below = self->m_stack.back();
    self->m_stack.push_back(page);
    // Stack and link are updated before the page callbacks run, so `OnDisappearing` and
    // `OnAppearing` already see the new order.
    page->m_navigation = self;
    below->OnDisappearing();
    self->m_controller->pushViewControllerAnimated(page->controller(), animated);
    page->OnAppearing();
    TransitionEnd end{animated ? kTransition : 0};
    co_await end;
}

Task<std::shared_ptr<Page>> Navigation::pop(std::shared_ptr<Navigation> self, bool animated) {
    PLAT_ASSERT_MAIN();
    if (self->m_stack.size() <= 1) co_return nullptr;
    // This reference keeps the page alive once the stack lets go of it, for its callback and for
    // the answer.
    std::shared_ptr<Page> page = self->m_stack.back();
    self->m_stack.pop_back();
    // From here the page counts as free and may be pushed again, even before the transition has
    // ended.
    page->m_navigation.reset();
    page->OnDisappearing();
    self->m_controller->popViewControllerAnimated(animated);
    // The top is now the uncovered page: popping from root, A, B calls `OnDisappearing` on B, then
    // `OnAppearing` on A.
    self->m_stack.back()->OnAppearing();
    TransitionEnd end{animated ? kTransition : 0};
    co_await end;
    co_return page;
}

}  // namespace plat::tk
