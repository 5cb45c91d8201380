// The bridge script.
#include "shared/BridgeScript.h"

#include <algorithm>

#include "shared/BridgeNames.h"

namespace app {

namespace {

// Runs once per page, in the top frame only. `send` cannot be replaced or
// read back by the page, and only texts go out.
constexpr std::string_view kScriptHead = R"JS((function () {
  "use strict";
  if (window.top !== window) return;
  var handlers = window.webkit && window.webkit.messageHandlers;
  var handler = handlers && handlers[")JS";
// The parts are cut inside the quotation marks of the script, so the handler name and the token
// land within string literals.
constexpr std::string_view kScriptMiddle = R"JS("];
  if (!handler) return;
  var token = ")JS";
// When the page already has its own `send`, the script stops before defining it again and before
// firing the ready event a second time.
constexpr std::string_view kScriptTail = R"JS(";
  var page = window.lectra || (window.lectra = {});
  if (Object.prototype.hasOwnProperty.call(page, "send")) return;
  var text = function (value) { return value === undefined || value === null ? undefined : String(value); };
  Object.defineProperty(page, "send", {
    value: function (command, argument, third) {
      var message = {command: String(command), token: token};
      if (text(argument) !== undefined) message.argument = text(argument);
      if (text(third) !== undefined) message.third = text(third);
      handler.postMessage(message);
    }
  });
  document.dispatchEvent(new CustomEvent(")JS";
constexpr std::string_view kScriptEnd = R"JS("));
})();
)JS";

// Letters and digits cannot end the string literal the token is spliced into. Both limits are
// included: 16 and 128 characters pass, 15 and 129 do not.
bool PlainToken(std::string_view token) {
    if (token.size() < 16 || token.size() > 128) return false;
    return std::all_of(token.begin(), token.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    });
}

}  // namespace

// The parts must be joined in this order, with the event name placed last inside the dispatchEvent
// call.
std::string BridgeScript(std::string_view token) {
    if (!PlainToken(token)) return std::string();
    std::string script;
    script += kScriptHead;
    script += bridge::kBridgeHandlerName;
    script += kScriptMiddle;
    script += token;
    script += kScriptTail;
    script += kBridgeReadyEvent;
    script += kScriptEnd;
    return script;
}

}  // namespace app
