// The script the web view puts into the top frame of every page at the end
// of the document: it gives the page `lectra.send(command, argument,
// third)`, which posts {command, argument, third, token} to the handler
// kBridgeHandlerName, and then fires the document event kBridgeReadyEvent.
// The token is the web view's own, kept inside the script where the page's
// other frames cannot see it.
#pragma once

#include <string>
#include <string_view>

namespace app {

// The event a page waits for when its own script ran before the bridge.
inline constexpr char kBridgeReadyEvent[] = "lectrabridge";

// The bridge script carrying `token`; empty when the token is not 16 to 128
// letters and digits (it is spliced into the script as it is).
std::string BridgeScript(std::string_view token);

}  // namespace app
