#include "shared/WebViewer.h"

namespace app {

const plat::tk::BindableProperty& WebViewer::PageAddressProperty() {
    static const auto property = plat::tk::BindableProperty::Create(
        "PageAddress", "WebViewer", std::nullopt, plat::tk::BindingMode::OneWay, nullptr);
    return *property;
}

WebViewer::WebViewer() : WebViewer(std::make_unique<ScriptBridge>()) {}

WebViewer::WebViewer(std::unique_ptr<ScriptBridge> bridge) : m_bridge(std::move(bridge)) {}

WebViewer::~WebViewer() = default;

plat::tk::PropertyValue WebViewer::PageAddress() const { return GetValue(PageAddressProperty()); }

void WebViewer::SetPageAddress(plat::tk::PropertyValue address) {
    SetValue(PageAddressProperty(), std::move(address));
}

void WebViewer::AttachScriptCallback(ReplyCallback callback) {
    if (m_bridge) m_bridge->Attach(std::move(callback));
}

void WebViewer::DetachScriptCallback() {
    if (m_bridge) m_bridge->Detach();
}

void WebViewer::InvokeCommand(const std::optional<std::string>& name, const std::string& argument) {
    if (m_bridge && name) m_bridge->Dispatch(*name, argument);
}

void WebViewer::InvokeCommand(const std::optional<std::string>& name, const std::string& argument1,
                              const std::string& argument2) {
    if (m_bridge && name) m_bridge->Dispatch(*name, argument1, argument2);
}

}  // namespace app
