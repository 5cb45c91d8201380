// The web viewer's renderer.
#include "shell/WebViewerRenderer.h"

#include <exception>
#include <string_view>
#include <utility>

#include "core/Env.h"
#include "core/Files.h"
#include "core/Runtime.h"
#include "net/HttpMessage.h"
#include "shared/BridgeNames.h"
#include "shared/BridgeScript.h"
#include "shared/StorageRoots.h"
#include "shared/WebViewer.h"

namespace app::shell {

namespace {

// The web view's token: 128 random bits as 32 hex digits.
std::string NewBridgeToken() {
    static const char* digits = "0123456789abcdef";
    std::string bytes = plat::net::randomBytes(16);
    std::string token;
    for (unsigned char c : bytes) {
        token += digits[c >> 4];
        token += digits[c & 15];
    }
    return token;
}

// Equal texts, in a time that does not depend on where they differ.
bool SameToken(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    for (size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

// The text under `key`: the default when the key is missing, none when its
// value is not a text.
std::optional<std::string> MessageText(const plat::Dict& body, const char* key, std::optional<std::string> missing) {
    if (!body.has(key)) return missing;
    plat::Value value = body.get(key);
    if (value.kind() != plat::Value::Kind::String) return std::nullopt;
    return value.toUtf8();
}

// The calls a page that is still loading is kept, at most.
constexpr size_t kHeldCallLimit = 64;

bool IsWebAddress(std::string_view url) {
    return plat::web::hasScheme(url, "http") || plat::web::hasScheme(url, "https");
}

}  // namespace

void WebViewerRenderer::Register() {
    plat::tk::Renderers::add<WebViewer, WebViewerRenderer>();
    plat::Env& env = plat::Env::current();
    if (env.webFolder.empty()) {
        if (auto bundle = plat::Bundle::named(StorageRoots::BundleName))
            env.webFolder = plat::fs::join(bundle->resourcePath(), "Web");
    }
}

WebViewerRenderer::WebViewerRenderer() {
    // One completion for every call: only a failure has something to say.
    m_scriptDone = [](std::optional<std::string> result) {
        if (!result) plat::Log("lectra: a script call in the library's page failed");
    };
}

WebViewerRenderer::~WebViewerRenderer() {
    if (m_webView) m_webView->removeScriptMessageHandler(bridge::kBridgeHandlerName);
}

void WebViewerRenderer::OnElementChanged(std::shared_ptr<plat::tk::Element> oldElement,
                                         std::shared_ptr<plat::tk::Element> newElement) {
    plat::tk::Renderer::OnElementChanged(oldElement, newElement);
    auto viewer = std::dynamic_pointer_cast<WebViewer>(newElement);
    if (!m_webView && viewer) CreateWebView();
    if (auto old = std::dynamic_pointer_cast<WebViewer>(oldElement)) {
        RemoveBridge();
        old->DetachScriptCallback();
    }
    if (!viewer) return;
    // A later element gets the bridge again: the old one's was taken away.
    if (oldElement) InstallBridge();
    std::weak_ptr<Object> weak = weak_from_this();
    viewer->AttachScriptCallback([weak](const ScriptCall& call) {
        if (auto self = std::static_pointer_cast<WebViewerRenderer>(weak.lock())) self->RunScript(call);
    });
    if (auto address = viewer->PageAddress()) {
        m_pageReady = false;
        m_webView->loadRequest(*address);
    }
}

void WebViewerRenderer::CreateWebView() {
    m_token = NewBridgeToken();
    m_webView = plat::WebView::create(nativeView()->frame());
    m_webView->setNavigationDelegate(std::static_pointer_cast<WebViewerRenderer>(shared_from_this()));
    InstallBridge();
    SetNativeControl(m_webView);
}

void WebViewerRenderer::InstallBridge() {
    plat::UserScript script;
    script.source = BridgeScript(m_token);
    script.atDocumentEnd = true;
    script.topFrameOnly = true;
    m_webView->addUserScript(std::move(script));
    std::weak_ptr<Object> weak = weak_from_this();
    m_webView->addScriptMessageHandler(bridge::kBridgeHandlerName, [weak](const plat::ScriptMessage& message) {
        if (auto self = std::static_pointer_cast<WebViewerRenderer>(weak.lock()))
            self->userContentControllerDidReceiveScriptMessage(message);
    });
}

void WebViewerRenderer::RemoveBridge() {
    m_webView->removeAllUserScripts();
    m_webView->removeScriptMessageHandler(bridge::kBridgeHandlerName);
}

void WebViewerRenderer::userContentControllerDidReceiveScriptMessage(const plat::ScriptMessage& message) {
    PLAT_ASSERT_MAIN();
    // The view accepts messages only while its page is on the application's
    // scheme; the token shows that the bridge of the top frame sent it.
    if (!m_webView || !m_webView->policy().acceptMessage(message.pageUrl)) return;
    auto body = message.body.dict();
    if (!body) return;
    auto token = MessageText(*body, bridge::kTokenKey, std::nullopt);
    if (!token || !SameToken(*token, m_token)) return;
    auto command = MessageText(*body, bridge::kCommandKey, std::nullopt);
    auto argument = MessageText(*body, bridge::kArgumentKey, std::string(bridge::kDefaultArgument));
    if (!command || !argument) return;
    auto viewer = std::dynamic_pointer_cast<WebViewer>(element());
    if (!viewer) return;
    PageReady();  // a page that speaks runs its script
    try {
        if (!body->has(bridge::kThirdKey)) {
            viewer->InvokeCommand(command, *argument);
        } else if (auto third = MessageText(*body, bridge::kThirdKey, std::nullopt)) {
            viewer->InvokeCommand(command, *argument, *third);
        }
    } catch (const std::exception& e) {
        // A page's command never ends the application.
        plat::Log("lectra: the page's command " + *command + " failed: " + e.what());
    }
}

void WebViewerRenderer::RunScript(const ScriptCall& call) {
    if (!plat::MainLoop::main().isMainThread()) {
        std::weak_ptr<Object> weak = weak_from_this();
        plat::MainLoop::main().post([weak, call] {
            if (auto self = std::static_pointer_cast<WebViewerRenderer>(weak.lock())) self->RunScript(call);
        });
        return;
    }
    if (!m_webView) return;
    if (call.function.rfind(bridge::kPageFunctionPrefix, 0) != 0) {
        plat::Log("lectra: refused a script call outside the page object: " + call.function);
        return;
    }
    if (!m_pageReady) {
        if (m_held.size() >= kHeldCallLimit) m_held.erase(m_held.begin());
        m_held.push_back(call);
        return;
    }
    m_webView->callScript(call.function, call.args, m_scriptDone);
}

void WebViewerRenderer::PageReady() {
    if (m_pageReady) return;
    m_pageReady = true;
    auto held = std::move(m_held);
    m_held.clear();
    for (const ScriptCall& call : held) RunScript(call);
}

std::optional<bool> WebViewerRenderer::webViewDecidePolicyForNavigation(plat::WebView*, const std::string& url,
                                                                        bool mainFrame) {
    if (!IsWebAddress(url)) return std::nullopt;
    // The reader's browser shows web pages; the view never follows them.
    if (mainFrame && !plat::SystemOpener::shared()->open(url)) plat::Log("lectra: a web address could not be opened");
    return false;
}

void WebViewerRenderer::webViewDidFinishNavigation(plat::WebView*) {
    nativeView()->setNeedsDisplay();
    PageReady();
}

void WebViewerRenderer::webViewDidFailNavigation(plat::WebView*, const std::string&) { PageReady(); }

}  // namespace app::shell
