// The renderer of the shared logic's web viewer: a platform web view that
// shows the element's page and carries the page's script messages to the
// element's bridge and the application's answers back to the page.
//
// When it first takes an element it makes the web view with a token of its
// own, puts the bridge script (carrying the token) into the top frame of
// every page at the end of the document, listens on the bridge's handler
// and hands the element its script runner; then it loads the element's
// page. A message counts only when it carries the view's token and the
// shown page is on the application's scheme; sub-frames get no bridge. An
// answer runs as a call of a page function under the page object's prefix,
// its arguments as JSON values, once the page has loaded (a call made while
// it loads waits for its load to end); a failed call goes to the log. Web
// addresses (http, https) the page navigates to go to the system opener as
// one argument and are never followed in the view.
//
// Main thread only; the runner may be called on any thread and hands the
// call to main.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shared/ScriptReplyChannel.h"
#include "tk/Element.h"
#include "ui/Web.h"

namespace app::shell {

class WebViewerRenderer : public plat::tk::Renderer, public plat::WebViewDelegate {
public:
    // Makes this the renderer of app::WebViewer, and points the
    // application's scheme at the application bundle's Web folder when
    // nothing else was set.
    static void Register();

    WebViewerRenderer();
    ~WebViewerRenderer() override;

    // The web view (none before the first element) and its token.
    std::shared_ptr<plat::WebView> webView() const { return m_webView; }
    const std::string& token() const { return m_token; }

    // A message of the page: a dictionary with the command, and the argument
    // and the third text when given, all texts, and the view's token.
    void userContentControllerDidReceiveScriptMessage(const plat::ScriptMessage& message);

    // The navigation delegate: web addresses are handed to the opener and
    // refused; the rest is left to the view's policy.
    std::optional<bool> webViewDecidePolicyForNavigation(plat::WebView* view, const std::string& url,
                                                         bool mainFrame) override;
    // Loading ended: the view is drawn again, and the calls held while the
    // page loaded run.
    void webViewDidFinishNavigation(plat::WebView* view) override;
    void webViewDidFailNavigation(plat::WebView* view, const std::string& url) override;

protected:
    void OnElementChanged(std::shared_ptr<plat::tk::Element> oldElement,
                          std::shared_ptr<plat::tk::Element> newElement) override;

private:
    void CreateWebView();
    void InstallBridge();
    void RemoveBridge();
    void RunScript(const ScriptCall& call);
    // The page can take calls: its load ended, or it has spoken. Until then
    // calls wait (the oldest dropped past a bound): a call that came before
    // the page's script would fail.
    void PageReady();

    std::shared_ptr<plat::WebView> m_webView;
    bool m_pageReady = true;
    std::vector<ScriptCall> m_held;
    std::string m_token;
    plat::WebView::Completion m_scriptDone;
};

}  // namespace app::shell
