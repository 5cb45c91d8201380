// The script reply channel.
#include "shared/ScriptReplyChannel.h"

#include <utility>

#include "shared/LazyInstance.h"
#include "ui/Web.h"

namespace app {

std::string ScriptCall::text() const { return plat::web::scriptCall(function, args); }

std::shared_ptr<ScriptReplyChannel> ScriptReplyChannel::Instance() {
    static auto* lazy = new LazyInstance<ScriptReplyChannel>("ScriptReplyChannel");
    return lazy->get([] { return std::make_shared<ScriptReplyChannel>(); });
}

void ScriptReplyChannel::SetCallback(ReplyCallback callback) {
    ReplyCallback old;
    std::lock_guard<std::mutex> hold(m_mutex);
    old = std::exchange(m_callback, std::move(callback));
    // The old callback is released after the lock: its captures may raise.
}

void ScriptReplyChannel::Raise(const ScriptCall& call) {
    ReplyCallback callback;
    {
        std::lock_guard<std::mutex> hold(m_mutex);
        callback = m_callback;
    }
    // Called outside the lock, so a callback may set, clear or raise.
    if (callback) callback(call);
}

void ScriptReplyChannel::ClearCallback() { SetCallback(nullptr); }

}  // namespace app
