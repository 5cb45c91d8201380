// The web view on WebKitGTK: bundled pages from the "lectra-app:" scheme
// (regular files under the resources' Web folder only, sent with a content
// security policy), every navigation off the scheme cancelled in every
// frame, new windows and downloads refused, script messages accepted only
// while the shown page is on the scheme, and evaluation only through
// callScript.
#include <webkit2/webkit2.h>

#include <cstring>

#include "core/Env.h"
#include "core/Files.h"
#include "desktop/GtkShell.h"
#include "desktop/GtkWebView.h"
#include "ui/Web.h"

namespace plat {

namespace {

// Pictures may also come as data addresses (the library's covers); nothing
// else leaves the scheme.
constexpr const char* kCsp = "default-src lectra-app:; img-src lectra-app: data:; frame-src lectra-app:; connect-src 'none'";

// The extension is matched after folding A to Z only, so "INDEX.HTML" is served as text/html.
// Responses go out with nosniff, so a script or style sheet whose extension falls through to
// application/octet-stream is not used by the engine: a new kind of bundled resource needs its
// line here.
const char* MimeType(const std::string& path) {
    std::string ext = fs::extension(path);
    for (char& c : ext) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    if (ext == "html" || ext == "htm") return "text/html";
    if (ext == "js") return "text/javascript";
    if (ext == "css") return "text/css";
    if (ext == "png") return "image/png";
    if (ext == "jpg" || ext == "jpeg") return "image/jpeg";
    if (ext == "svg") return "image/svg+xml";
    if (ext == "json") return "application/json";
    if (ext == "woff2") return "font/woff2";
    if (ext == "ttf") return "font/ttf";
    return "application/octet-stream";
}

// Finishes the request with an error, so a caller must return at once: a request is finished only
// once. The engine keeps its own copy of the error, which is why it is freed here.
void Fail(WebKitURISchemeRequest* request, const char* why) {
    GError* error = g_error_new_literal(g_quark_from_static_string("lectra-app"), 404, why);
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
}

// Serves "lectra-app:///Web/<path>" from the web folder (Env::webFolder,
// else <resources>/Web).
void ServeAppScheme(WebKitURISchemeRequest* request, gpointer) {
    // The path is unescaped before any check, so "%2e%2e" is judged as "..". A malformed escape
    // gives null, which becomes an empty path and fails the prefix test below.
    const char* rawPath = webkit_uri_scheme_request_get_path(request);
    char* unescaped = rawPath ? g_uri_unescape_string(rawPath, nullptr) : nullptr;
    std::string path = unescaped ? unescaped : "";
    g_free(unescaped);
    const Env& env = Env::current();
    std::string webRoot = env.webFolder.empty() ? fs::join(env.resources, "Web") : env.webFolder;
    while (!path.empty() && path.front() == '/') path.erase(0, 1);
    // A prefix test: "/Web/a/b.html" has lost its leading slash by now, passes, and substr(4)
    // leaves "a/b.html" to join to the web root.
    if (path.rfind("Web/", 0) != 0) return Fail(request, "outside the bundle's Web folder");
    std::string file = fs::join(webRoot, path.substr(4));
    // The prefix alone would let "Web/../x" through, so the joined path is tested against the root
    // as well. A folder and a missing file get the same answer as a path outside.
    if (!fs::isInside(webRoot, file) || !fs::isRegularFile(file)) return Fail(request, "no such page");
    auto bytes = fs::readFile(file, 64u << 20);
    if (!bytes) return Fail(request, "unreadable page");
    // g_bytes_new copies: the engine reads the stream after this function has returned and the
    // file's buffer is gone.
    GBytes* data = g_bytes_new(bytes->data(), bytes->size());
    GInputStream* stream = g_memory_input_stream_new_from_bytes(data);
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(bytes->size()));
    webkit_uri_scheme_response_set_content_type(response, MimeType(file));
    webkit_uri_scheme_response_set_status(response, 200, nullptr);
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    // The headers replace the response's own: the type goes in with them.
    soup_message_headers_append(headers, "Content-Type", MimeType(file));
    soup_message_headers_append(headers, "X-Content-Type-Options", "nosniff");
    soup_message_headers_append(headers, "Content-Security-Policy", kCsp);
    webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
    webkit_uri_scheme_request_finish_with_response(request, response);
    // The request and the response hold their own references by now, so the local ones are
    // dropped. The headers are not freed here, having been handed over.
    g_object_unref(response);
    g_object_unref(stream);
    g_bytes_unref(data);
}

// The web views alive now, for the shell's opening and closing (main
// thread only).
std::vector<GtkWebView*>& LiveWebViews() {
    // Raw pointers, kept valid by the constructor adding each view and the destructor erasing it.
    // The loops over this list walk it directly, so placing or moving a view must not create or
    // destroy another.
    static std::vector<GtkWebView*> views;
    return views;
}

// One context for all the web views, made with the first of them and kept until the process ends.
// The scheme is registered inside the initializer because a context accepts a given scheme once.
WebKitWebContext* AppContext() {
    static WebKitWebContext* context = [] {
        WebKitWebContext* c = webkit_web_context_new();
        webkit_web_context_register_uri_scheme(c, kAppScheme, ServeAppScheme, nullptr, nullptr);
        WebKitSecurityManager* security = webkit_web_context_get_security_manager(c);
        webkit_security_manager_register_uri_scheme_as_secure(security, kAppScheme);
        // Downloads never start.
        g_signal_connect(c, "download-started", G_CALLBACK(+[](WebKitWebContext*, WebKitDownload* download, gpointer) {
                             webkit_download_cancel(download);
                         }), nullptr);
        return c;
    }();
    return context;
}

}  // namespace

GtkWebView::GtkWebView(Rect frame) : WebView(frame) {
    shell::Shell::attachLoop();
    m_manager = webkit_user_content_manager_new();
    // The context and the manager can only be given at construction, hence g_object_new with
    // properties and a manager made beforehand.
    m_view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", AppContext(), "user-content-manager",
                                     m_manager, nullptr));
    // A new widget's reference is floating and the first container would take it. Sinking it makes
    // this object an owner, so the widget survives being removed from one container before it
    // enters the next.
    g_object_ref_sink(m_view);
    WebKitSettings* settings = webkit_web_view_get_settings(WEBKIT_WEB_VIEW(m_view));
#ifdef NDEBUG
    webkit_settings_set_enable_developer_extras(settings, FALSE);
#else
    webkit_settings_set_enable_developer_extras(settings, TRUE);
#endif
    webkit_settings_set_allow_file_access_from_file_urls(settings, FALSE);
    webkit_settings_set_allow_universal_access_from_file_urls(settings, FALSE);
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
    g_signal_connect(m_view, "decide-policy", G_CALLBACK(+[](WebKitWebView*, WebKitPolicyDecision* decision,
                                                              WebKitPolicyDecisionType type, gpointer self) -> gboolean {
                         // True tells the engine that the decision has been made; false leaves it
                         // to the default handling.
                         return static_cast<GtkWebView*>(self)->decide(decision, type);
                     }), this);
    g_signal_connect(m_view, "create", G_CALLBACK(+[](WebKitWebView*, WebKitNavigationAction*, gpointer) -> GtkWidget* {
                         return nullptr;  // no new windows
                     }), nullptr);
    g_signal_connect(m_view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer self) {
                         auto* me = static_cast<GtkWebView*>(self);
                         // The redirect and commit stages in between are not reported. The engine
                         // also sends the finished event after a failed load, so didFinish does
                         // not by itself mean that the page arrived.
                         if (event == WEBKIT_LOAD_STARTED) me->didStart(me->url());
                         if (event == WEBKIT_LOAD_FINISHED) me->didFinish();
                     }), this);
    // It starts in an offscreen window and moves into the shell's window
    // once its view is shown there.
    m_host = gtk_offscreen_window_new();
    gtk_widget_set_size_request(m_view, static_cast<int>(frame.size.width), static_cast<int>(frame.size.height));
    gtk_container_add(GTK_CONTAINER(m_host), m_view);
    gtk_widget_show_all(m_host);
    // The old and new rectangles are ignored, as placeInShell works out the place afresh. The
    // observer captures this object, so the destructor removes it.
    m_frameObserver = observeFrame([this](View*, Rect, Rect) { placeInShell(); });
    LiveWebViews().push_back(this);
    placeInShell();
}

// Judges by the view tree, not by GTK's state: the view must be in the shell's own window, and
// neither it nor any view above it may be hidden. A visible web view inside a hidden panel answers
// false.
bool GtkWebView::shownInShell() const {
    if (!shell::Shell::exists() || !window() || window() != shell::Shell::current().window()) return false;
    for (const View* v = this; v; v = v->superview())
        if (v->isHidden()) return false;
    return true;
}

// Brings the widget in line with the view tree and can be called again at any time. The widget
// starts in the offscreen host, moves to the shell's overlay when first shown, and from then on is
// only hidden or shown there; leaveShell takes it back.
void GtkWebView::placeInShell() {
    if (!m_view) return;
    GtkWidget* parent = gtk_widget_get_parent(m_view);
    if (!shownInShell()) {
        if (parent && parent != m_host) {
            // A hidden view keeps no keys: without this the window would
            // have no focus, and its first arrow key would only move the
            // focus back to the composited views.
            GtkWidget* top = gtk_widget_get_toplevel(m_view);
            // Focus is looked up before hiding, since hiding the widget makes the window drop it.
            // It may sit on a child of the web view, so descendants count too.
            GtkWidget* focus = GTK_IS_WINDOW(top) ? gtk_window_get_focus(GTK_WINDOW(top)) : nullptr;
            const bool focused = shell::Shell::exists() && focus && (focus == m_view || gtk_widget_is_ancestor(focus, m_view));
            gtk_widget_hide(m_view);
            if (focused) shell::Shell::current().takeKeyboardFocus();
        }
        return;
    }
    shell::Shell& shell = shell::Shell::current();
    // In the window's own units; the shell applies the zoom. At zoom 2, a view at (10, 20) sized
    // 300 by 200 gets margins of 20 and 40 and a size of 600 by 400.
    Rect inWindow = convertRectToView(bounds(), nullptr);
    if (parent != shell.overlay()) {
        // A widget has one parent at a time, so it must leave the offscreen host before the
        // overlay can take it.
        if (parent) gtk_container_remove(GTK_CONTAINER(parent), m_view);  // the view's own reference keeps it
        shell.addOverlay(m_view, inWindow);
    } else {
        shell.placeOverlay(m_view, inWindow);
        // An earlier pass may have hidden the widget while its view was hidden; addOverlay does
        // this itself in the other branch.
        gtk_widget_show(m_view);
    }
}

// Destroying a GTK container destroys its children, so the widget must be out of the shell's
// window before that goes. Back in the offscreen host, it keeps its page and can enter a later
// window.
void GtkWebView::leaveShell() {
    GtkWidget* parent = m_view ? gtk_widget_get_parent(m_view) : nullptr;
    if (!parent || parent == m_host) return;
    gtk_container_remove(GTK_CONTAINER(parent), m_view);
    gtk_container_add(GTK_CONTAINER(m_host), m_view);
    // The widget may have been hidden in the overlay, and in the host it is kept shown as at the
    // start.
    gtk_widget_show(m_view);
}

void GtkWebView::didMoveToWindow() { placeInShell(); }

void GtkWebView::placeAllInShell() {
    for (GtkWebView* view : LiveWebViews()) view->placeInShell();
}

void GtkWebView::leaveShellAll() {
    for (GtkWebView* view : LiveWebViews()) view->leaveShell();
}

GtkWebView::~GtkWebView() {
    // Leaves the list first, so that no pass over the live views reaches one being taken apart.
    std::erase(LiveWebViews(), this);
    removeFrameObserver(m_frameObserver);
    // The engine may keep the manager alive: no message reaches this view
    // once it is gone.
    for (gulong id : m_signals) g_signal_handler_disconnect(m_manager, id);
    // Disconnecting the signals above also freed their Channel objects, which point to this view;
    // the names are then withdrawn so that pages can no longer post to them.
    for (const auto& name : m_registered)
        webkit_user_content_manager_unregister_script_message_handler(m_manager, name.c_str());
    // The overlay holds a reference of its own and would go on showing the widget after this
    // object is gone. A widget still in the host goes with the host below.
    if (m_view && gtk_widget_get_parent(m_view) && gtk_widget_get_parent(m_view) != m_host)
        gtk_container_remove(GTK_CONTAINER(gtk_widget_get_parent(m_view)), m_view);
    if (m_host) gtk_widget_destroy(m_host);
    if (m_view) g_object_unref(m_view);
    if (m_manager) g_object_unref(m_manager);
}

bool GtkWebView::decide(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type) {
    // Refused without asking decideNavigation, and not entered in m_refused, which records refused
    // navigations only.
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        webkit_policy_decision_ignore(decision);
        return true;
    }
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
        auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
        if (!webkit_response_policy_decision_is_mime_type_supported(response)) {
            webkit_policy_decision_ignore(decision);  // would be a download
            return true;
        }
        // A type the engine can show is left to its default handling; the address was already
        // judged as a navigation.
        return false;
    }
    auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(navigation);
    WebKitURIRequest* request = webkit_navigation_action_get_request(action);
    const char* uri = webkit_uri_request_get_uri(request);
    // The frame is not told: the policy is the same for every frame.
    bool allowed = uri && decideNavigation(uri, true);
    if (!allowed) {
        // Refused addresses are kept in the order they came, a missing one as an empty string.
        m_refused.push_back(uri ? uri : "");
        webkit_policy_decision_ignore(decision);
    } else {
        webkit_policy_decision_use(decision);
    }
    return true;
}

void GtkWebView::addUserScript(UserScript script) {
    // The two null lists are the allowed and blocked address patterns: with neither, the script is
    // injected whatever the page's address.
    WebKitUserScript* user = webkit_user_script_new(
        script.source.c_str(),
        script.topFrameOnly ? WEBKIT_USER_CONTENT_INJECT_TOP_FRAME : WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
        script.atDocumentEnd ? WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_END : WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START,
        nullptr, nullptr);
    webkit_user_content_manager_add_script(m_manager, user);
    webkit_user_script_unref(user);
}

// Only scripts go; the message handlers registered by handlerAdded stay.
void GtkWebView::removeAllUserScripts() { webkit_user_content_manager_remove_all_scripts(m_manager); }

// Opens a channel from the page's scripts to this view under the given name. A name already known
// is left alone, as a second connection would deliver each message twice. m_registered and
// m_signals grow together, one entry each per name.
void GtkWebView::handlerAdded(const std::string& name) {
    for (const auto& known : m_registered)
        if (known == name) return;
    // The signal's callback is not told which handler was posted to, so each connection carries
    // the name. The closure owns the Channel and deletes it when the signal is disconnected.
    struct Channel {
        GtkWebView* view;
        std::string name;
    };
    // The name is the signal's detail: for "player" the string is
    // "script-message-received::player", and messages to other handlers do not arrive here.
    std::string signal = "script-message-received::" + name;
    gulong id = g_signal_connect_data(
        m_manager, signal.c_str(),
        G_CALLBACK(+[](WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
            auto* channel = static_cast<Channel*>(data);
            JSCValue* value = webkit_javascript_result_get_js_value(result);
            // A value with no JSON form, such as undefined, gives null here and is delivered as
            // JSON null rather than dropped.
            char* json = jsc_value_to_json(value, 0);
            channel->view->deliverFromPage(channel->name, json ? json : "null");
            g_free(json);
        }),
        new Channel{this, name}, +[](gpointer data, GClosure*) { delete static_cast<Channel*>(data); },
        GConnectFlags(0));
    // Registered after the signal is connected, so that no message can come in before there is a
    // listener.
    webkit_user_content_manager_register_script_message_handler(m_manager, name.c_str());
    m_registered.push_back(name);
    m_signals.push_back(id);
}

void GtkWebView::loadRequest(std::string address) {
    PLAT_ASSERT_MAIN();
    // Returns before the page has loaded. The address passes through decide like a link followed
    // in the page, so it can still be refused there.
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(m_view), address.c_str());
}

// Empty until something has been loaded. This is the address of the view's main page, not of a
// frame inside it.
std::string GtkWebView::url() const {
    const char* uri = webkit_web_view_get_uri(WEBKIT_WEB_VIEW(m_view));
    return uri ? uri : "";
}

// Runs the script asynchronously. The completion moves to the heap because this call returns
// first, and the callback deletes it after its single use; the callback works from its source
// argument and does not touch this object.
void GtkWebView::evaluate(std::string script, Completion completion) {
    auto* callback = new Completion(std::move(completion));
    webkit_web_view_evaluate_javascript(
        WEBKIT_WEB_VIEW(m_view), script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr, nullptr,
        +[](GObject* source, GAsyncResult* result, gpointer data) {
            auto* done = static_cast<Completion*>(data);
            GError* error = nullptr;
            JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
            // Stays empty when the script throws or cannot run. A script that succeeds without a
            // JSON value answers "null", so the two cases can be told apart.
            std::optional<std::string> answer;
            if (value) {
                char* json = jsc_value_to_json(value, 0);
                answer = json ? json : "null";
                g_free(json);
                g_object_unref(value);
            }
            if (error) g_error_free(error);
            // A caller that wants no answer may pass an empty completion.
            if (*done) (*done)(answer);
            delete done;
        },
        callback);
}

// Answers false when the text does not parse, without dispatching anything. The address is read at
// delivery and is the main page's, whichever frame posted the message.
bool GtkWebView::deliverFromPage(const std::string& handler, const std::string& json) {
    auto body = web::fromJson(json);
    if (!body) return false;
    return dispatchMessage(ScriptMessage{handler, std::move(*body), url()});
}

// The factory that UseDesktopServices puts into Env::makeWebView when none is set there.
std::shared_ptr<WebView> MakeGtkWebView(Rect frame) { return std::make_shared<GtkWebView>(frame); }

}  // namespace plat
