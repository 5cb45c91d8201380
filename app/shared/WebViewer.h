// The element that shows one of the application's web pages.
//
// It draws nothing itself: its renderer makes the platform web view, loads
// `PageAddress` into it and hands every script message of the page back
// here as a command name with one or two texts (`InvokeCommand`), which the
// element's script bridge runs. While the renderer holds the element, the
// bridge answers the page through the callback the renderer attached.
//
// Main thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "shared/ScriptBridge.h"
#include "tk/Element.h"

namespace app {

class WebViewer : public plat::tk::Element {
public:
    // The descriptor of `PageAddress`: a text, none by default, one-way.
    static const plat::tk::BindableProperty& PageAddressProperty();

    // Makes the element with its own script bridge.
    WebViewer();
    // Makes the element around `bridge` (kept for the element's life); with
    // none, commands and callbacks are dropped.
    explicit WebViewer(std::unique_ptr<ScriptBridge> bridge);
    ~WebViewer() override;

    plat::tk::PropertyValue PageAddress() const;
    void SetPageAddress(plat::tk::PropertyValue address);

    // The renderer attaches the web view's reply callback when it takes the
    // element and detaches it when it lets the element go.
    void AttachScriptCallback(ReplyCallback callback);
    void DetachScriptCallback();

    // Runs the command a page message names; a message without a name is
    // dropped here, any other (the empty name too) goes to the bridge.
    void InvokeCommand(const std::optional<std::string>& name, const std::string& argument);
    void InvokeCommand(const std::optional<std::string>& name, const std::string& argument1,
                       const std::string& argument2);

    ScriptBridge* bridge() const { return m_bridge.get(); }

private:
    std::unique_ptr<ScriptBridge> m_bridge;
};

}  // namespace app
