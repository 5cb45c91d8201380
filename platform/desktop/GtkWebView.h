// The WebKitGTK web view (desktop builds only).
#pragma once

#include <webkit2/webkit2.h>

#include <memory>
#include <string>
#include <vector>

#include "desktop/NativeOverlay.h"
#include "ui/Web.h"

namespace plat {

class GtkWebView final : public WebView {
public:
    explicit GtkWebView(Rect frame);
    ~GtkWebView() override;
    void addUserScript(UserScript script) override;
    void removeAllUserScripts() override;
    void loadRequest(std::string url) override;
    std::string url() const override;
    GtkWidget* widget() const { return m_view; }
    // Addresses the policy refused, in order.
    const std::vector<std::string>& refused() const { return m_refused; }

    // The shell window shows a web view where its view stands while the view
    // is in the shell's window (and not hidden); otherwise the web view
    // lives in an offscreen window (NativeOverlay).

protected:
    void didMoveToWindow() override;

    void evaluate(std::string script, Completion completion) override;
    void handlerAdded(const std::string& name) override;

private:
    bool decide(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type);
    bool deliverFromPage(const std::string& handler, const std::string& json);
    GtkWidget* m_view = nullptr;
    std::unique_ptr<NativeOverlay> m_overlay;
    WebKitUserContentManager* m_manager = nullptr;
    std::vector<std::string> m_registered;
    std::vector<gulong> m_signals;
    std::vector<std::string> m_refused;
    uint64_t m_frameObserver = 0;
};

// The factory the shell puts into Env::makeWebView.
std::shared_ptr<WebView> MakeGtkWebView(Rect frame);

}  // namespace plat
