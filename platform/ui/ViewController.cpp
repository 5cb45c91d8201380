// View controllers, navigation, the edit menu, the pasteboard, the
// application object and the null movie player.
#include <algorithm>

#include "core/Env.h"
#include "core/Notify.h"
#include "core/Text.h"
#include "ui/Controls.h"
#include "ui/Web.h"

namespace plat {

// View controller ------------------------------------------------------------

ViewController::ViewController() = default;

// The view can outlive its controller, so its raw back pointer is cleared here, but only while it
// still names this controller. A view since handed to another controller keeps its new link.
ViewController::~ViewController() {
    if (m_view && m_view->m_viewController == this) m_view->m_viewController = nullptr;
    // A screen it still presents leaves the window with it: nothing would
    // dismiss it later, and it would keep every touch from the window.
    if (m_presented && m_presented->m_view) {
        // The presented controller may have other owners and live on, and this raw pointer would
        // then dangle.
        m_presented->m_presenting = nullptr;
        if (auto* holder = dynamic_cast<PresentationView*>(m_presented->m_view->superview())) holder->removeFromSuperview();
    }
}

// Loads on first use. An override of loadView may leave the view unset, and then a plain one the
// size of the screen is put in, so viewDidLoad finds a view in place and the result is not null.
std::shared_ptr<View> ViewController::view() {
    PLAT_ASSERT_MAIN();
    if (!m_view) {
        loadView();
        if (!m_view) setView(std::make_shared<View>(Device::screenBounds()));
        viewDidLoad();
    }
    return m_view;
}

// Keeps the two-way link whole: the old view is released from this controller before the new one
// is tied to it. Passing null unloads the view, and the next call of view() runs loadView and
// viewDidLoad again.
void ViewController::setView(std::shared_ptr<View> view) {
    if (m_view && m_view->m_viewController == this) m_view->m_viewController = nullptr;
    m_view = std::move(view);
    if (m_view) m_view->m_viewController = this;
}

void ViewController::loadView() {
    auto view = std::make_shared<View>(Device::screenBounds());
    view->setBackgroundColor(Color::whiteColor());
    setView(view);
}

// Events go on from the view to whatever contains it. Only a controller whose view is not loaded
// or has no superview passes straight to its presenter, which may be null.
Responder* ViewController::nextResponder() const {
    if (m_view && m_view->superview()) return m_view->superview();
    return m_presenting;
}

// Looks first at the controller itself, then at those it was presented from, so a screen presented
// over a pushed controller still finds that controller's navigation.
NavigationController* ViewController::navigationController() const {
    for (const ViewController* c = this; c; c = c->m_presenting)
        if (c->m_navigation) return c->m_navigation;
    return nullptr;
}

// The will callback runs while m_orientation still holds the old value, the did callback after
// both it and the size have changed. An orientation the controller refuses, or already has, leads
// to no callback at all.
void ViewController::rotateToInterfaceOrientation(InterfaceOrientation orientation) {
    if (orientation == m_orientation || !shouldAutorotateToInterfaceOrientation(orientation)) return;
    InterfaceOrientation from = m_orientation;
    willRotateToInterfaceOrientationDuration(orientation, 0.3);
    bool wasPortrait = from == InterfaceOrientation::Portrait || from == InterfaceOrientation::PortraitUpsideDown;
    bool isPortrait = orientation == InterfaceOrientation::Portrait || orientation == InterfaceOrientation::PortraitUpsideDown;
    m_orientation = orientation;
    // Width and height trade places only between upright and sideways: 320x480 becomes 480x320
    // from Portrait to a landscape orientation, while Portrait to PortraitUpsideDown leaves the
    // size alone.
    if (wasPortrait != isPortrait && m_view) {
        Rect f = m_view->frame();
        // A view directly in the window is not resized here. The window itself is, and what it
        // holds follows through the autoresizing masks, including the holder of a presented
        // screen.
        if (Window* w = m_view->window(); w && m_view->superview() == w) {
            Rect wb = w->bounds();
            w->setFrame(Rect(0, 0, wb.size.height, wb.size.width));
        } else {
            m_view->setFrame(Rect(f.origin.x, f.origin.y, f.size.height, f.size.width));
        }
    }
    didRotateFromInterfaceOrientation(from);
}

// The controller must already be owned by a shared_ptr, since shared_from_this fails without one.
// The flexible mask lets the holder keep covering its parent after a rotation.
PresentationView::PresentationView(Rect frame, ViewController* presented)
    : View(frame), m_presented(std::static_pointer_cast<ViewController>(presented->shared_from_this())) {
    setAutoresizingMask(kFlexibleWidth | kFlexibleHeight);
    setBackgroundColor(Color::clear());
    setOpaque(false);
}

// Puts the new screen in a holder that covers the window, or the presenter's own view when that is
// in no window. A controller presents one screen at a time: a further request is dropped, and its
// completion with it.
void ViewController::presentViewControllerAnimatedCompletion(std::shared_ptr<ViewController> controller, bool animated,
                                                             std::function<void()> completion) {
    PLAT_ASSERT_MAIN();
    if (!controller || m_presented) return;
    auto host = view();
    Window* window = host->window();
    // Both links are set before the controller's view is loaded, so its viewDidLoad can already
    // reach the presenter and the navigation controller above it.
    m_presented = controller;
    controller->m_presenting = this;
    auto shown = controller->view();
    Rect screen = window ? window->bounds() : host->bounds();
    auto holder = std::make_shared<PresentationView>(screen, controller.get());
    if (controller->m_style == ModalPresentationStyle::FormSheet && Device::isPad()) {
        // Centred by hand: on a 768x1024 screen the default 540x620 sheet lands at x = 384 - 270 =
        // 114 and y = 512 - 310 = 202. A preferred size counts only if its width is above zero.
        Size s = controller->m_preferredSize.width > 0 ? controller->m_preferredSize : Size{540, 620};
        shown->setFrame(Rect(screen.midX() - s.width / 2, screen.midY() - s.height / 2, s.width, s.height));
        // In the middle at every size of the window, and nothing of it
        // drawn outside its bounds.
        shown->setAutoresizingMask(kFlexibleLeftMargin | kFlexibleRightMargin | kFlexibleTopMargin |
                                   kFlexibleBottomMargin);
        shown->setClipsToBounds(true);
        shown->layer().setCornerRadius(6);
        holder->setBackgroundColor(Color::rgba(0, 0, 0, 0.3));
    } else {
        shown->setFrame(screen);
        shown->setAutoresizingMask(kFlexibleWidth | kFlexibleHeight);
    }
    holder->addSubview(shown);
    // By now the view has its final frame but is not in the window yet; viewDidAppear follows once
    // it is.
    controller->viewWillAppear(animated);
    (window ? static_cast<View*>(window) : host.get())->addSubview(holder);
    controller->viewDidAppear(animated);
    // Posted to the main loop, not called from here, so the completion does not run inside the
    // presenting code.
    if (completion) MainLoop::main().post(std::move(completion));
}

// May be called on the presenter or on the presented screen. A controller that is both dismisses
// the screen it presents, not itself.
void ViewController::dismissViewControllerAnimatedCompletion(bool animated, std::function<void()> completion) {
    PLAT_ASSERT_MAIN();
    ViewController* presenter = m_presented ? this : m_presenting;
    if (!presenter || !presenter->m_presented) return;  // nothing presented: nothing to dismiss
    // This reference keeps the controller alive to the end of the function, even when the
    // presenter's pointer, reset below, was the last other owner.
    auto controller = presenter->m_presented;
    controller->viewWillDisappear(animated);
    if (controller->m_view) {
        // The view leaves with what it was presented in.
        std::shared_ptr<View> holder;
        // The holder has to be found before the view is taken out, because the view's superview is
        // the only way to it from here.
        if (auto* presentation = dynamic_cast<PresentationView*>(controller->m_view->superview()))
            holder = std::static_pointer_cast<View>(presentation->shared_from_this());
        controller->m_view->removeFromSuperview();
        if (holder) holder->removeFromSuperview();
    }
    controller->viewDidDisappear(animated);
    // The links are cut only after viewDidDisappear, so both disappearance callbacks can still
    // reach the presenter.
    controller->m_presenting = nullptr;
    presenter->m_presented.reset();
    if (completion) MainLoop::main().post(std::move(completion));
}

// The root is only recorded here. Its view is loaded when this controller's own view is.
NavigationController::NavigationController(std::shared_ptr<ViewController> root) {
    if (root) {
        root->m_navigation = this;
        m_stack.push_back(std::move(root));
    }
}

void NavigationController::loadView() {
    auto view = std::make_shared<View>(Device::screenBounds());
    // Must come before show(), which calls view(): with no view set, that would enter loadView
    // again without end.
    setView(view);
    // Only the top controller is shown, so those pushed below it before loading get no appearance
    // callbacks yet.
    if (!m_stack.empty()) show(m_stack.back().get(), nullptr, false);
}

// Swaps the visible child. The incoming view is loaded before the outgoing controller hears
// anything, then the outgoing one leaves completely before the incoming one appears. The animated
// flag is just handed to the callbacks; the swap itself is immediate.
void NavigationController::show(ViewController* incoming, ViewController* outgoing, bool animated) {
    auto host = view();
    std::shared_ptr<View> incomingView = incoming ? incoming->view() : nullptr;  // loads first
    if (outgoing) {
        outgoing->viewWillDisappear(animated);
        // Checked first because view() would otherwise load a view merely to remove it.
        if (outgoing->isViewLoaded()) outgoing->view()->removeFromSuperview();
        outgoing->viewDidDisappear(animated);
    }
    if (incoming) {
        auto& v = incomingView;
        // Set at every showing, since the host may have changed size while this view was out of
        // it.
        v->setFrame(host->bounds());
        v->setAutoresizingMask(kFlexibleWidth | kFlexibleHeight);
        incoming->viewWillAppear(animated);
        host->addSubview(v);
        incoming->viewDidAppear(animated);
    }
}

void NavigationController::pushViewControllerAnimated(std::shared_ptr<ViewController> controller, bool animated) {
    PLAT_ASSERT_MAIN();
    if (!controller) return;
    // Read before the push, while the old top is still on top. It is null for an empty stack,
    // which show() accepts.
    ViewController* outgoing = topViewController();
    controller->m_navigation = this;
    m_stack.push_back(controller);
    if (isViewLoaded()) show(controller.get(), outgoing, animated);
}

// The root stays: with one controller or none on the stack this returns null and changes nothing.
// Otherwise the caller receives ownership of the popped controller.
std::shared_ptr<ViewController> NavigationController::popViewControllerAnimated(bool animated) {
    PLAT_ASSERT_MAIN();
    if (m_stack.size() <= 1) return nullptr;
    auto popped = m_stack.back();
    m_stack.pop_back();
    if (isViewLoaded()) show(m_stack.back().get(), popped.get(), animated);
    // Cleared after show(), so the popped controller can still find its navigation during its
    // disappearance callbacks.
    popped->m_navigation = nullptr;
    return popped;
}

// Pops one by one, so the controllers in between come up briefly: from a stack of three, the
// middle one appears and disappears before the root is shown.
void NavigationController::popToRootViewControllerAnimated(bool animated) {
    while (m_stack.size() > 1) popViewControllerAnimated(animated);
}

// Edit menu and pasteboard --------------------------------------------------

MenuController& MenuController::sharedMenuController() {
    // Allocated once and not deleted. The registered callback clears the state but keeps the
    // object, so references handed out earlier stay valid.
    static MenuController* menu = [] {
        auto* m = new MenuController();
        SingletonRegistry::add("MenuController", [m] { m->reset(); });
        return m;
    }();
    return *menu;
}

namespace {

// The title of a standard edit action, for an item that has none.
Str StandardMenuTitle(const std::string& action) {
    static const std::pair<const char*, const char16_t*> kTitles[] = {
        {"cut:", u"Cut"}, {"copy:", u"Copy"}, {"paste:", u"Paste"},
        {"select:", u"Select"}, {"selectAll:", u"Select All"}, {"delete:", u"Delete"}};
    for (const auto& [name, title] : kTitles)
        if (action == name) return title;
    // An action outside the table is shown under its own name, colon included.
    return Str(str::fromUtf8(action));
}

// The edit menu as the window shows it: a dark rounded row of the items'
// titles with an arrow at the target; a tap on a title chooses its item.
class MenuRowView final : public View {
public:
    static constexpr double kHeight = 38, kArrow = 8, kPadding = 14, kMargin = 4;

    MenuRowView(std::vector<MenuItem> items, Point target, bool arrowDown, Rect within) : m_items(std::move(items)) {
        setBackgroundColor(Color::clear());
        setOpaque(false);
        const Font font = Font::systemFontOfSize(15);
        double width = 0;
        for (const auto& item : m_items) {
            TextLayout layout(item.title.empty() ? StandardMenuTitle(item.action) : item.title, font);
            const double w = layout.size().width + 2 * kPadding;
            // Cells lie side by side from x = 0. With the arrow on top they start 8 lower, leaving
            // that strip free for it.
            m_cells.push_back(Rect(width, arrowDown ? 0 : kArrow, w, kHeight));
            width += w;
        }
        const double height = kHeight + kArrow;
        // Centred on the target, then pushed inside the margins: in a window 320 wide, a row of
        // 200 aimed at x = 310 would start at 210 and is moved to 116. The inner max keeps the
        // upper limit from falling below the lower one, which std::clamp does not allow; a row too
        // wide for the window starts at the left margin.
        const double x = std::clamp(target.x - width / 2, within.minX() + kMargin,
                                    std::max(within.minX() + kMargin, within.maxX() - kMargin - width));
        const double y = std::clamp(arrowDown ? target.y - height : target.y, within.minY(),
                                    std::max(within.minY(), within.maxY() - height));
        setFrame(Rect(x, y, width, height));
        // The arrow keeps pointing at the target after the row was moved, but stays 10 from either
        // end. In the case above, 310 - 116 = 194 becomes 190.
        m_arrowX = std::clamp(target.x - x, 10.0, std::max(10.0, width - 10));
        m_arrowDown = arrowDown;
    }

    // Judged by where the first touch is lifted. The cells are extended by the arrow's height
    // above and below, so a tap on the arrow strip counts for the title next to it.
    void touchesEndedWithEvent(const TouchSet& touches, const Event&) override {
        if (touches.empty()) return;
        const Point at = touches.front()->locationInView(this);
        for (size_t i = 0; i < m_cells.size(); ++i)
            if (m_cells[i].insetBy(0, -kArrow).contains(at)) {
                // Copied because chooseItem hides the menu, which can destroy this row and its
                // items while the action is still running. Nothing of the row may be used after
                // that call.
                const std::string action = m_items[i].action;
                MenuController::sharedMenuController().chooseItem(action);
                return;
            }
    }

protected:
    void drawContent(Gc& gc) override {
        const Color fill = Color::rgba(0.12, 0.12, 0.12, 0.94);
        const Rect row(0, m_arrowDown ? 0 : kArrow, bounds().size.width, kHeight);
        gc.setFillColor(fill);
        gc.beginPath();
        gc.addRoundedRect(row, 7);
        gc.fillPath();
        gc.beginPath();
        if (m_arrowDown) {
            gc.moveToPoint(m_arrowX - kArrow, row.maxY());
            gc.addLineToPoint(m_arrowX, row.maxY() + kArrow);
            gc.addLineToPoint(m_arrowX + kArrow, row.maxY());
        } else {
            gc.moveToPoint(m_arrowX - kArrow, row.minY());
            gc.addLineToPoint(m_arrowX, row.minY() - kArrow);
            gc.addLineToPoint(m_arrowX + kArrow, row.minY());
        }
        gc.closePath();
        gc.fillPath();
        const Font font = Font::systemFontOfSize(15);
        for (size_t i = 0; i < m_cells.size(); ++i) {
            const Rect cell = m_cells[i];
            // A thin divider at the left edge of each cell but the first, 8 short of the row at
            // top and bottom.
            if (i > 0) {
                gc.setFillColor(Color::white(1, 0.3));
                gc.fillRect(Rect(cell.minX(), cell.minY() + 8, 1, cell.size.height - 16));
            }
            TextLayout layout(m_items[i].title.empty() ? StandardMenuTitle(m_items[i].action) : m_items[i].title, font);
            layout.setWidth(cell.size.width);
            layout.setMaxLines(1);
            layout.setAlignment(TextAlignment::Center);
            layout.setColor(Color::whiteColor());
            layout.draw(gc, Point{cell.minX(), cell.midY() - layout.size().height / 2});
        }
    }

private:
    std::vector<MenuItem> m_items;
    std::vector<Rect> m_cells;
    double m_arrowX = 0;
    bool m_arrowDown = true;
};

}  // namespace

// Builds the row anew each time from what the first responder accepts at that moment. Without a
// living target view in a window there is nowhere to put it, and no row is made.
void MenuController::showView() {
    hideView();
    auto target = m_view.lock();
    Window* window = target ? target->window() : nullptr;
    if (!window) return;
    const Rect anchor = target->convertRectToView(m_target, nullptr);
    // Just an explicit Up places the row below the target; any other direction, Default included,
    // places it above with the arrow down.
    const bool down = m_arrow != MenuArrowDirection::Up;
    m_menuView = std::make_shared<MenuRowView>(visibleItems(), Point{anchor.midX(), anchor.midY()}, down,
                                               window->bounds());
    window->addSubview(m_menuView);
}

void MenuController::hideView() {
    if (!m_menuView) return;
    // The member is emptied before the removal, so a nested call finds nothing left to hide, and
    // the local reference keeps the row alive until it is out of the window.
    auto view = std::move(m_menuView);
    view->removeFromSuperview();
}

// Unlike setMenuVisible(false), this posts no notifications.
void MenuController::reset() {
    hideView();
    m_visible = false;
    m_items.clear();
    m_view.reset();
    m_target = Rect();
    m_arrow = MenuArrowDirection::Default;
}

void MenuController::setMenuVisible(bool visible) { setMenuVisibleAnimated(visible, false); }

// The second argument has no effect. Observers of the will notifications still see the old state,
// those of the did notifications the new one. Asking for the current state does nothing, so a menu
// already showing is not rebuilt for new items or a new target.
void MenuController::setMenuVisibleAnimated(bool visible, bool) {
    PLAT_ASSERT_MAIN();
    if (visible == m_visible) return;
    auto& center = NotificationCenter::defaultCenter();
    if (visible && visibleItems().empty()) return;  // a menu with nothing to offer is not shown
    center.post(visible ? kWillShowMenu : kWillHideMenu, this);
    m_visible = visible;
    if (visible) showView();
    else hideView();
    center.post(visible ? kDidShowMenu : kDidHideMenu, this);
}

// Kept as a weak reference, so the menu does not prolong the life of the view. The view must
// itself be owned by a shared_ptr.
void MenuController::setTargetRectInView(Rect rect, View* view) {
    m_target = rect;
    m_view = view ? std::static_pointer_cast<View>(view->shared_from_this()) : nullptr;
}

void MenuController::setMenuItems(std::vector<MenuItem> items) { m_items = std::move(items); }

// Standard actions come first in fixed order, then the custom items in theirs. Only the first
// responder is asked, and without one the list is empty. Standard items carry no title; the row
// fills it in.
std::vector<MenuItem> MenuController::visibleItems() const {
    std::vector<MenuItem> out;
    Responder* first = Responder::firstResponder();
    static const char* const standard[] = {"cut:", "copy:", "paste:", "select:", "selectAll:", "delete:"};
    if (!first) return out;
    for (const char* action : standard)
        if (first->canPerformActionWithSender(action, sender())) out.push_back(MenuItem{Str(), action});
    for (const auto& item : m_items)
        if (first->canPerformActionWithSender(item.action, sender())) out.push_back(item);
    return out;
}

bool MenuController::chooseItem(const std::string& action) {
    // The menu goes first, so that the action may show another one.
    setMenuVisibleAnimated(false, true);
    Responder* first = Responder::firstResponder();
    bool done = false;
    // Goes up the responder chain until someone reports the action done. A responder that accepts
    // the action but returns false from performAction passes it on to the next.
    for (Responder* r = first; r && !done; r = r->nextResponder())
        if (r->canPerformActionWithSender(action, sender())) done = r->performAction(action, sender());
    return done;
}

Pasteboard& Pasteboard::generalPasteboard() {
    static Pasteboard* board = [] {
        auto* b = new Pasteboard();
        SingletonRegistry::add("Pasteboard", [b] {
            b->m_text.reset();
            b->onChange = nullptr;
        });
        return b;
    }();
    return *board;
}

// Empty until a text is set, which differs from holding an empty text.
std::optional<Str> Pasteboard::string() const { return m_text; }

void Pasteboard::setString(Str text) {
    // Stored before the handler is called, so a handler that reads the pasteboard gets the new
    // text.
    m_text = std::move(text);
    if (onChange) onChange(*m_text);
}

// Application ----------------------------------------------------------------

ApplicationDelegate::~ApplicationDelegate() = default;

Application& Application::sharedApplication() {
    static Application* app = [] {
        auto* a = new Application();
        SingletonRegistry::add("Application", [a] { a->reset(); });
        return a;
    }();
    return *app;
}

// The window is released before the delegate, so if this was its last owner, its views go while
// the delegate still exists.
void Application::reset() {
    m_window.reset();
    m_delegate.reset();
    m_idleTimerDisabled = false;
}

Window* Application::keyWindow() const { return m_window.get(); }

void Application::setKeyWindow(std::shared_ptr<Window> window) {
    // Stored first, so code run by makeKeyAndVisible already finds this window through
    // keyWindow(). Null just drops the current one.
    m_window = std::move(window);
    if (m_window) m_window->makeKeyAndVisible();
}

// False when no opener is set; otherwise the opener's own answer.
bool Application::openURL(const std::string& url) {
    auto opener = SystemOpener::shared();
    return opener && opener->open(url);
}

// Movie player ------------------------------------------------------------------

MoviePlayer::~MoviePlayer() = default;

// The factory in Env is optional and may itself return null. Either way the null player steps in,
// so callers always get a player.
std::shared_ptr<MoviePlayer> MoviePlayer::create(const std::string& fileUrl) {
    if (auto& make = Env::current().makeMoviePlayer) {
        auto player = make();
        if (player) {
            player->m_url = fileUrl;
            return player;
        }
    }
    return std::make_shared<NullMoviePlayer>(fileUrl);
}

NullMoviePlayer::NullMoviePlayer(std::string fileUrl) { m_url = std::move(fileUrl); }

// Every state change goes through here. Observers are told only of real changes, and find the new
// state already set.
void NullMoviePlayer::set(MoviePlaybackState state) {
    if (state == m_state) return;
    m_state = state;
    NotificationCenter::defaultCenter().post(kPlaybackStateDidChange, this);
}

void NullMoviePlayer::prepareToPlay() { m_prepared = true; }

void NullMoviePlayer::play() {
    PLAT_ASSERT_MAIN();
    // Playing implies preparing, so a call of prepareToPlay beforehand is optional.
    m_prepared = true;
    set(MoviePlaybackState::Playing);
}

void NullMoviePlayer::pause() {
    PLAT_ASSERT_MAIN();
    // Pausing a player that is stopped, interrupted or already paused leaves its state as it is.
    if (m_state == MoviePlaybackState::Playing) set(MoviePlaybackState::Paused);
}

void NullMoviePlayer::stop() {
    PLAT_ASSERT_MAIN();
    set(MoviePlaybackState::Stopped);
}

void NullMoviePlayer::interrupt() {
    if (m_state == MoviePlaybackState::Playing) set(MoviePlaybackState::Interrupted);
}

// Built on first request and then reused, so each caller gets the same view. The label stretches
// with it, which keeps the mark centred across at any size.
std::shared_ptr<View> NullMoviePlayer::view() {
    if (!m_view) {
        // A dark placeholder with a play mark, where a movie would show.
        auto view = std::make_shared<View>(Rect(0, 0, 320, 180));
        view->setBackgroundColor(Color::white(0.1));
        auto label = std::make_shared<Label>(Rect(0, 0, 320, 180));
        label->setText(u"\u25B6");
        label->setFont(Font::systemFontOfSize(40));
        label->setTextColor(Color::white(0.8));
        label->setTextAlignment(TextAlignment::Center);
        label->setAutoresizingMask(kFlexibleWidth | kFlexibleHeight);
        view->addSubview(label);
        m_view = view;
    }
    return m_view;
}

}  // namespace plat
