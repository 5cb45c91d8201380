// The router between a web page and the application: the web view's
// renderer turns each script message into a command name and one or two
// texts and calls Dispatch, which runs the handler registered under the
// name (14 commands with one text, one with two). Answers do not come back
// from Dispatch: whoever has one raises it on the reply channel, which
// passes it to the callback attached here. There is no request identifier;
// an answer names the page function that receives it.
//
// The reply callback is process-wide: attaching a second web view's
// callback replaces the first's, and detaching either clears it for both.
// Detach also empties the one-text table for good (a detached bridge is not
// attached again); the two-text command stays. Dispatch runs on main.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "shared/ScriptReplyChannel.h"

namespace app {

class BridgeHandlers;

class ScriptBridge {
public:
    using CommandHandler = std::function<void(const std::string&)>;
    using PairCommandHandler = std::function<void(const std::string&, const std::string&)>;

    ScriptBridge();
    virtual ~ScriptBridge();
    ScriptBridge(const ScriptBridge&) = delete;
    ScriptBridge& operator=(const ScriptBridge&) = delete;

    // Enters a handler under a name; an empty name or handler is ignored, a
    // name entered again replaces its handler.
    void AddHandler(const std::string& name, CommandHandler handler);
    void AddPairHandler(const std::string& name, PairCommandHandler handler);

    void Attach(ReplyCallback callback);
    void Detach();

    // Runs the handler of `name` with the argument(s); an empty or unknown
    // name does nothing. A handler's synchronous failure reaches the caller.
    virtual void Dispatch(const std::string& name, const std::string& argument);
    virtual void Dispatch(const std::string& name, const std::string& argument1, const std::string& argument2);

private:
    void RegisterHandlers();

    int32_t m_singleCapacity = 15;
    int32_t m_pairCapacity = 1;
    std::unordered_map<std::string, CommandHandler> m_singleHandlers;
    std::unordered_map<std::string, PairCommandHandler> m_pairHandlers;
    std::unique_ptr<BridgeHandlers> m_handlers;
};

}  // namespace app
