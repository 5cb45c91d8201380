// Alerts: their drawing over the window and the task that waits for the
// answer.
#include "tk/Alert.h"

#include <algorithm>
#include <mutex>

#include "core/Assert.h"
#include "core/Env.h"
#include "ui/Controls.h"
#include "ui/View.h"

namespace plat::tk {

namespace {

// The open alerts, oldest first, shared by Show, answer, front and reset. The first use also
// registers the reset, so a process that never touches alerts registers nothing.
std::vector<std::shared_ptr<Alert>>& OpenAlerts() {
    static auto* alerts = new std::vector<std::shared_ptr<Alert>>();  // lives for the process
    static std::once_flag registered;
    std::call_once(registered, [] { SingletonRegistry::add("Alerts", [] { Alert::reset(); }); });
    return *alerts;
}

constexpr double kBoxWidth = 270;
constexpr double kButtonHeight = 44;

}  // namespace

// Suspends the waiting coroutine until the alert is answered. The waiting
// task keeps the alert.
struct Alert::Answer {
    // A plain pointer is enough because the frame of wait() holds a shared pointer to the alert
    // for as long as this awaiter exists.
    Alert* alert;
    // An alert answered before its task reaches the await does not suspend at all; the stored
    // answer is returned directly.
    bool await_ready() const { return alert->m_answered; }
    // Holds a single handle, which answer() resumes or reset() destroys. Both clear the field
    // first, so the handle is used once.
    void await_suspend(std::coroutine_handle<> handle) const { alert->m_waiter = handle; }
    bool await_resume() const { return alert->m_accepted; }
};

// Builds and lists the alert before looking for a window. Without a key window it is still open,
// found by front() and answerable; it is just not drawn.
Task<bool> Alert::Show(Str title, Str message, Str accept, Str cancel) {
    PLAT_ASSERT_MAIN();
    std::shared_ptr<Alert> alert(new Alert());
    alert->m_title = std::move(title);
    alert->m_message = std::move(message);
    alert->m_accept = std::move(accept);
    alert->m_cancel = std::move(cancel);
    alert->build();
    OpenAlerts().push_back(alert);
    if (Window* window = Application::sharedApplication().keyWindow()) {
        // build() sized the view to the screen, so it is fitted to the actual window here.
        alert->m_view->setFrame(window->bounds());
        window->addSubview(alert->m_view);
    }
    return wait(alert);
}

// Takes the shared pointer by value so that the coroutine frame owns a reference. The alert then
// outlives its removal from the open list until the task has read the answer.
Task<bool> Alert::wait(std::shared_ptr<Alert> alert) {
    Answer answer{alert.get()};
    co_return co_await answer;
}

Alert::~Alert() = default;

// Needs the alert to be owned by a shared pointer already, since the buttons take a weak reference
// from it.
void Alert::build() {
    Rect screen = Device::screenBounds();
    m_view = View::make(screen);
    m_view->setBackgroundColor(Color::white(0, 0.4));
    m_view->setAutoresizingMask(kFlexibleWidth | kFlexibleHeight);

    double textWidth = kBoxWidth - 32;
    auto titleLabel = std::make_shared<Label>(Rect(16, 20, textWidth, 22));
    titleLabel->setText(m_title);
    titleLabel->setFont(Font::boldSystemFontOfSize(17));
    titleLabel->setTextAlignment(TextAlignment::Center);
    auto messageLabel = std::make_shared<Label>(Rect(16, 48, textWidth, 60));
    messageLabel->setText(m_message);
    messageLabel->setFont(Font::systemFontOfSize(13));
    messageLabel->setTextAlignment(TextAlignment::Center);
    messageLabel->setNumberOfLines(0);
    // With no limit on lines, the label is measured at the fixed text width and then resized, with
    // at least 20 points of height. The buttons and the box follow from that height.
    Size fitted = messageLabel->sizeThatFits(Size{textWidth, 400});
    messageLabel->setFrame(Rect(16, 48, textWidth, std::max(20.0, fitted.height)));

    // For a message 20 high, the label ends at 48 + 20 = 68, the buttons start at 88 and the box
    // is 132 high. On a screen 320 by 480 it is placed at (25, 174).
    double buttonsTop = messageLabel->frame().maxY() + 20;
    double boxHeight = buttonsTop + kButtonHeight;
    auto box = View::make(Rect((screen.size.width - kBoxWidth) / 2, (screen.size.height - boxHeight) / 2, kBoxWidth,
                               boxHeight));
    box->setBackgroundColor(Color::white(0.97));
    box->layer().setCornerRadius(12);
    box->layer().setMasksToBounds(true);
    box->setAutoresizingMask(kFlexibleLeftMargin | kFlexibleRightMargin | kFlexibleTopMargin |
                             kFlexibleBottomMargin);
    box->addSubview(titleLabel);
    box->addSubview(messageLabel);

    // Weak, because the alert holds its view, the view holds the buttons and the buttons hold
    // these handlers; a strong reference would close a cycle and keep the alert alive.
    std::weak_ptr<Object> self = weak_from_this();
    auto makeButton = [&](const Str& text, bool accepted, Rect frame) {
        auto button = std::make_shared<Button>(frame, ButtonType::System);
        button->setTitleForState(text, kControlStateNormal);
        button->setTitleColorForState(Color::rgba(0, 0.48, 1), kControlStateNormal);
        button->addTargetForControlEvents(
            [self, accepted](Control*) {
                if (auto alert = std::static_pointer_cast<Alert>(self.lock())) alert->answer(accepted);
            },
            kControlEventTouchUpInside);
        box->addSubview(button);
    };
    // A lone accept button takes the full width of the box; otherwise cancel is on the left and
    // accept on the right, 135 wide each.
    if (m_cancel.empty()) {
        makeButton(m_accept, true, Rect(0, buttonsTop, kBoxWidth, kButtonHeight));
    } else {
        makeButton(m_cancel, false, Rect(0, buttonsTop, kBoxWidth / 2, kButtonHeight));
        makeButton(m_accept, true, Rect(kBoxWidth / 2, buttonsTop, kBoxWidth / 2, kButtonHeight));
    }
    m_view->addSubview(box);
}

void Alert::answer(bool accepted) {
    PLAT_ASSERT_MAIN();
    // Guards against a second tap or call, so the first answer stands and the waiter is not
    // resumed twice.
    if (m_answered) return;
    m_answered = true;
    m_accepted = accepted;
    if (m_view) m_view->removeFromSuperview();
    // Keeps the alert alive to the end of this method, as the erase below may drop another
    // reference to it.
    auto self = std::static_pointer_cast<Alert>(shared_from_this());
    std::erase(OpenAlerts(), self);
    if (auto waiter = std::exchange(m_waiter, nullptr)) {
        // Resuming through the main loop lets answer() and the button handler that called it
        // return before the waiting code runs.
        MainLoop::main().post([waiter] { waiter.resume(); });
    }
}

std::shared_ptr<Alert> Alert::front() {
    auto& alerts = OpenAlerts();
    return alerts.empty() ? nullptr : alerts.back();
}

std::vector<std::shared_ptr<Alert>> Alert::open() { return OpenAlerts(); }

void Alert::reset() {
    std::vector<std::shared_ptr<Alert>> alerts;
    // Emptying the shared list first means that code run during the teardown sees no open alerts,
    // while the local list keeps each alert alive through the loop.
    alerts.swap(OpenAlerts());
    for (auto& alert : alerts) {
        if (alert->m_view) alert->m_view->removeFromSuperview();
        // The alert's own waiting step goes with its frame; its task never
        // completes.
        if (auto waiter = std::exchange(alert->m_waiter, nullptr)) waiter.destroy();
    }
}

}  // namespace plat::tk
