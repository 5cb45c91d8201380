// The WebKitGTK web view (desktop builds only).
#pragma once

#include <webkit2/webkit2.h>

#include <string>
#include <vector>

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
    // lives in an offscreen window. The shell calls these when it opens
    // (every live web view takes its place) and when its window goes (every
    // web view leaves it before the window's widgets are destroyed).
    static void placeAllInShell();
    static void leaveShellAll();

protected:
    void didMoveToWindow() override;

    void evaluate(std::string script, Completion completion) override;
    void handlerAdded(const std::string& name) override;

private:
    bool decide(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type);
    void placeInShell();
    void leaveShell();
    bool shownInShell() const;
    bool deliverFromPage(const std::string& handler, const std::string& json);
    GtkWidget* m_view = nullptr;
    GtkWidget* m_host = nullptr;
    WebKitUserContentManager* m_manager = nullptr;
    std::vector<std::string> m_registered;
    std::vector<gulong> m_signals;
    std::vector<std::string> m_refused;
    uint64_t m_frameObserver = 0;
};

// The factory the shell puts into Env::makeWebView.
std::shared_ptr<WebView> MakeGtkWebView(Rect frame);

}  // namespace plat
