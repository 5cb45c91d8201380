// The toolkit's alert: a question with an accept and a cancel answer, drawn
// over the key window (when there is one) until it is answered. `Show`
// answers a task that completes with true when the reader accepts and false
// when he cancels. Alerts stack: the newest is in front and is the one
// `front()` gives. Tests answer through test::Harness::answerAlert.
//
// Main thread only. An alert still open when the singletons are reset is
// dropped with its waiting task, which then never completes.
#pragma once

#include <coroutine>
#include <memory>
#include <vector>

#include "core/Runtime.h"
#include "core/Task.h"
#include "core/Value.h"

namespace plat {
class View;
}

namespace plat::tk {

class Alert : public Object {
public:
    // Shows the alert; an empty `cancel` gives an alert with the accept
    // button only.
    static Task<bool> Show(Str title, Str message, Str accept, Str cancel);

    // The alert in front, none when no alert is open.
    static std::shared_ptr<Alert> front();
    // The open alerts, oldest first.
    static std::vector<std::shared_ptr<Alert>> open();

    ~Alert() override;
    const Str& title() const { return m_title; }
    const Str& message() const { return m_message; }
    const Str& accept() const { return m_accept; }
    const Str& cancel() const { return m_cancel; }
    // The alert's drawing (a dimmed screen with the box and its buttons).
    std::shared_ptr<View> view() const { return m_view; }
    // Answers the alert as its buttons do: takes it off the window and
    // completes its task (on main, after the work posted before). A second
    // answer is ignored.
    void answer(bool accepted);
    bool isAnswered() const { return m_answered; }

    // Drops every open alert (the harness does between tests).
    static void reset();

private:
    struct Answer;
    Alert() = default;
    static Task<bool> wait(std::shared_ptr<Alert> alert);
    void build();
    Str m_title, m_message, m_accept, m_cancel;
    std::shared_ptr<View> m_view;
    bool m_answered = false;
    bool m_accepted = false;
    std::coroutine_handle<> m_waiter;
};

}  // namespace plat::tk
