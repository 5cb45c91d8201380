// The web-view seam: the view that shows the application's bundled pages
// and carries their script messages, the policy that keeps it on the
// application's own scheme, script calls built only from escaped JSON
// literals, and the system opener for the few addresses handed out.
#pragma once

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Value.h"
#include "ui/View.h"

namespace plat {

// The scheme of the application's bundled pages.
constexpr const char* kAppScheme = "lectra-app";

// A message a page posted to a named handler. There is no frame flag: a
// message is accepted only while the view's current page is on the
// application's scheme.
struct ScriptMessage {
    std::string handler;
    Value body;
    std::string pageUrl;
};

struct UserScript {
    std::string source;
    bool atDocumentEnd = true;
    // Injected into the top frame only; sub-frames never get the script.
    bool topFrameOnly = false;
};

// Which addresses a web view may show and whose messages count.
class WebPolicy {
public:
    explicit WebPolicy(std::string appScheme = kAppScheme);
    // Every frame, main or not: only the application's scheme (and the
    // empty page a frame starts with).
    bool allowNavigation(std::string_view url) const;
    // Messages count only while the current page is on the scheme.
    bool acceptMessage(std::string_view currentPageUrl) const;
    const std::string& appScheme() const { return m_scheme; }

private:
    std::string m_scheme;
};

class WebView;

// The navigation callbacks, all optional.
class WebViewDelegate {
public:
    virtual ~WebViewDelegate();
    // Asked for navigations the policy allows and for those it refuses, so
    // that the application can hand some addresses to the system opener;
    // answering false cancels an allowed one. A refused one stays refused.
    virtual std::optional<bool> webViewDecidePolicyForNavigation(WebView* view, const std::string& url, bool mainFrame) {
        return std::nullopt;
    }
    virtual void webViewDidStartProvisionalNavigation(WebView* view, const std::string& url) {}
    virtual void webViewDidFinishNavigation(WebView* view) {}
    virtual void webViewDidFailNavigation(WebView* view, const std::string& url) {}
};

class WebView : public View {
public:
    using Handler = std::function<void(const ScriptMessage&)>;
    using Completion = std::function<void(std::optional<std::string> resultJson)>;

    // Made by Env's factory (the desktop's real view), else a headless one.
    static std::shared_ptr<WebView> create(Rect frame);
    ~WebView() override;

    virtual void addUserScript(UserScript script) = 0;
    virtual void removeAllUserScripts() = 0;
    void addScriptMessageHandler(std::string name, Handler handler);
    void removeScriptMessageHandler(const std::string& name);
    virtual void loadRequest(std::string url) = 0;
    // The address of the page shown now ("" before any).
    virtual std::string url() const = 0;
    void setNavigationDelegate(std::weak_ptr<WebViewDelegate> delegate) { m_delegate = std::move(delegate); }
    const WebPolicy& policy() const { return m_policy; }

    // Calls page function `function` with the arguments as JSON literals;
    // `completion` gets the result as JSON, or nullopt on failure (also when
    // `function` is not a plain dotted name).
    void callScript(std::string_view function, std::initializer_list<Value> args, Completion completion);
    void callScript(std::string_view function, const std::vector<Value>& args, Completion completion);

protected:
    explicit WebView(Rect frame);
    // Raw evaluation, reached only through callScript.
    virtual void evaluate(std::string script, Completion completion) = 0;
    // A handler name was added (a back end registers its channel).
    virtual void handlerAdded(const std::string& name) {}
    // Back ends call these. A navigation answers whether it may go ahead.
    bool decideNavigation(const std::string& url, bool mainFrame);
    // Hands a message to its handler when the policy accepts it; answers
    // whether it was delivered.
    bool dispatchMessage(const ScriptMessage& message);
    void didStart(const std::string& url);
    void didFinish();
    void didFail(const std::string& url);
    std::vector<std::string> handlerNames() const;

private:
    WebPolicy m_policy;
    std::weak_ptr<WebViewDelegate> m_delegate;
    std::vector<std::pair<std::string, Handler>> m_handlers;
};

// A web view with no engine: it keeps the policy, the scripts and handlers,
// records loads and evaluations, and lets a test (or the headless program)
// play the page's part.
class HeadlessWebView : public WebView {
public:
    explicit HeadlessWebView(Rect frame);
    void addUserScript(UserScript script) override;
    void removeAllUserScripts() override;
    void loadRequest(std::string url) override;
    std::string url() const override { return m_url; }

    // The page's part. A sub-frame navigation to `url`: answers whether it
    // was allowed.
    bool navigateFrame(const std::string& url, bool mainFrame);
    void finishNavigation();
    // A page posting `body` (a JSON text, as the engine serialises it) to
    // `handler` while `pageUrl` is shown; answers whether it was delivered.
    bool deliver(const std::string& handler, std::string_view bodyJson, const std::string& pageUrl);
    const std::vector<std::string>& evaluated() const { return m_evaluated; }
    const std::vector<std::string>& loads() const { return m_loads; }
    const std::vector<UserScript>& userScripts() const { return m_scripts; }
    // The sources a frame of that kind gets injected, in order: a sub-frame
    // gets none of the top-frame-only scripts.
    std::vector<std::string> scriptsForFrame(bool mainFrame) const;
    // The next evaluation fails; `result` is what later ones answer.
    void failNextEvaluation() { m_failNext = true; }
    void setEvaluationResult(std::string json) { m_result = std::move(json); }

protected:
    void evaluate(std::string script, Completion completion) override;

private:
    std::string m_url;
    std::vector<std::string> m_loads, m_evaluated;
    std::vector<UserScript> m_scripts;
    bool m_failNext = false;
    std::string m_result = "null";
};

namespace web {

// "fn(arg, ...)" with each argument as a JSON literal, where quotes,
// backslashes, control characters, U+2028, U+2029 and "</" are escaped;
// empty when `function` is not a plain dotted name.
std::string scriptCall(std::string_view function, std::initializer_list<Value> args);
std::string scriptCall(std::string_view function, const std::vector<Value>& args);
// A value as a JSON literal with the escapes above.
std::string toJson(const Value& value);
// A message body from its JSON text: objects become dictionaries, arrays
// arrays, numbers integers when whole and in range, else doubles. Bounded
// in size and depth; nullopt when malformed.
std::optional<Value> fromJson(std::string_view text);
// Whether `url` is on scheme `scheme` ("scheme:...", case-insensitive).
bool hasScheme(std::string_view url, std::string_view scheme);

}  // namespace web

// Opens an address with the desktop's handler: http, https and mailto only,
// by argument vector (no shell).
class SystemOpener {
public:
    virtual ~SystemOpener();
    static std::shared_ptr<SystemOpener> shared();
    static bool isAllowed(std::string_view url);
    // Answers false for addresses that are not allowed or cannot be handed on.
    virtual bool open(const std::string& url);
};

}  // namespace plat
