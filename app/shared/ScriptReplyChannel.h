// The one process-wide way out of the shared logic to the web page: whoever
// has an answer (the bridge handlers, the library, the transfers) hands a
// `ScriptCall` to `Raise`, and the channel passes it to the reply callback
// that the web-view renderer attached, which runs it with
// WebView::callScript. An answer is a page function and its argument
// values, never script text: `text()` is the call as the page sees it, each
// argument a JSON literal.
//
// The callback is process-wide: attaching a second web view replaces the
// first one's, and clearing it silences both. Without a callback answers are
// dropped, nothing is queued. Any thread may raise, set or clear: the
// callback is stored and copied under a mutex and called outside it, on the
// raising thread.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/Value.h"

namespace app {

struct ScriptCall {
    std::string function;          // a page function: a plain dotted name
    std::vector<plat::Value> args;

    // "function(arg,...)" with every argument a JSON literal (quotes,
    // backslashes, control characters, U+2028, U+2029 and "</" escaped).
    std::string text() const;
    friend bool operator==(const ScriptCall& a, const ScriptCall& b) {
        return a.function == b.function && a.args == b.args;
    }
};

using ReplyCallback = std::function<void(const ScriptCall&)>;

class ScriptReplyChannel {
public:
    // The one channel, made on first use with no callback.
    static std::shared_ptr<ScriptReplyChannel> Instance();

    // Stores `callback` (an empty one clears it).
    void SetCallback(ReplyCallback callback);
    // Passes `call` to the callback when one is set; otherwise drops it.
    void Raise(const ScriptCall& call);
    void ClearCallback();

private:
    std::mutex m_mutex;
    ReplyCallback m_callback;
};

}  // namespace app
