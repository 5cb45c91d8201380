// The web-view seam: policy, message dispatch, script calls and JSON, the
// headless web view, and the system opener.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>

#include "core/Env.h"
#include "core/Files.h"
#include "core/Text.h"
#include "ui/Web.h"

// Carries calls and data between the application and a page's script. On the way out, callScript
// builds the text with web::scriptCall and hands it to the back end's evaluate. On the way in, a
// JSON body passes through web::fromJson, and dispatchMessage picks the handler registered under
// the message's name. web::hasScheme is the one test behind page navigation, message acceptance
// and the opener's list of schemes. The headless view runs these same paths and records what it
// was asked to do.
extern char** environ;

namespace plat {

namespace web {

bool hasScheme(std::string_view url, std::string_view scheme) {
    // The size test comes first so that the index stays in range. The colon must follow at once:
    // "https:x" is not on scheme "http", because its fifth character is "s".
    if (url.size() <= scheme.size() || url[scheme.size()] != ':') return false;
    for (size_t i = 0; i < scheme.size(); ++i) {
        char a = url[i], b = scheme[i];
        // Folds ASCII letters by hand, so the result does not depend on the process locale.
        if (a >= 'A' && a <= 'Z') a = static_cast<char>(a + 32);
        if (b >= 'A' && b <= 'Z') b = static_cast<char>(b + 32);
        if (a != b) return false;
    }
    return true;
}

namespace {

// Writes a quoted literal byte by byte. Bytes of multi-byte characters are copied unchanged,
// except for the two line separators below.
void AppendString(std::string& out, std::string_view utf8) {
    static const char* hex = "0123456789abcdef";
    out += '"';
    for (size_t i = 0; i < utf8.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        // Only the pair is rewritten and a lone "<" stays. JSON reads an escaped slash as a plain
        // one, so the page receives the original text.
        case '<':
            // "</script>" must not end a script element the call sits in.
            if (i + 1 < utf8.size() && utf8[i + 1] == '/') out += "<\\/", ++i;
            else out += '<';
            break;
        default:
            if (c < 0x20 || c == 0x7F) {
                out += "\\u00";
                out += hex[c >> 4];
                out += hex[c & 15];
            } else if (c == 0xE2 && i + 2 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) == 0x80 &&
                       (static_cast<unsigned char>(utf8[i + 2]) == 0xA8 || static_cast<unsigned char>(utf8[i + 2]) == 0xA9)) {
                // U+2028 and U+2029 end lines in older script engines.
                out += static_cast<unsigned char>(utf8[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
                // The character has three bytes: two are skipped here and the loop's own step
                // takes the third.
                i += 2;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    out += '"';
}

// Writes one value and recurses into containers. `depth` is 0 for the outermost value.
void Append(std::string& out, const Value& v, int depth) {
    // A container at depth 64 is still written, but its items become null. This also ends the
    // recursion when an array holds itself.
    if (depth > 64) {
        out += "null";
        return;
    }
    switch (v.kind()) {
    case Value::Kind::Null: case Value::Kind::Object: out += "null"; break;
    case Value::Kind::Bool: out += v.toBool() ? "true" : "false"; break;
    case Value::Kind::Int: out += std::to_string(v.toInt()); break;
    case Value::Kind::Double: {
        double d = v.toDouble();
        // JSON has no form for infinity or NaN, so they become null and the argument keeps its
        // place in the call.
        out += std::isfinite(d) ? str::shortest(d) : "null";
        break;
    }
    case Value::Kind::String: AppendString(out, v.toUtf8()); break;
    // The pattern stops at seconds, so fractions are lost. The page gets a string, and fromJson
    // would turn it back into a string, not a date.
    case Value::Kind::Date: AppendString(out, DateFormat("yyyy-MM-dd'T'HH:mm:ss'Z'", true).format(v.toDate())); break;
    // Bytes travel as base64 text. Nothing in the JSON marks it as data, so the page has to know
    // which fields to decode.
    case Value::Kind::Data: {
        const Bytes& b = *v.data();
        AppendString(out, codec::base64Encode(std::string_view(reinterpret_cast<const char*>(b.data()), b.size())));
        break;
    }
    case Value::Kind::Array: {
        out += '[';
        bool first = true;
        for (const auto& item : v.array()->items()) {
            if (!first) out += ',';
            first = false;
            Append(out, item, depth + 1);
        }
        out += ']';
        break;
    }
    case Value::Kind::Dict: {
        out += '{';
        bool first = true;
        for (const auto& [key, item] : v.dict()->items()) {
            if (!first) out += ',';
            first = false;
            AppendString(out, key);
            out += ':';
            Append(out, item, depth + 1);
        }
        out += '}';
        break;
    }
    default: AppendString(out, v.describe()); break;
    }
}

// The name goes into the script unescaped, so this check decides what may stand there. `start` is
// true at the beginning of each dotted part: "app.show2" passes, while "a..b", "a.", "a.2b" and
// "a(1)" fail.
bool PlainName(std::string_view name) {
    if (name.empty() || name.size() > 256) return false;
    bool start = true;
    for (char c : name) {
        bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$';
        bool digit = c >= '0' && c <= '9';
        if (c == '.') {
            if (start) return false;
            start = true;
            continue;
        }
        if (!(letter || (digit && !start))) return false;
        start = false;
    }
    // Still being at a part's start here means that the name ended in a dot.
    return !start;
}

// 8 MiB, counted in bytes of JSON text; a body of exactly this size is still parsed.
constexpr size_t kMaxBody = 8u << 20;
constexpr int kBridgeMaxDepth = 64;

// Recurses with no depth check of its own, relying on the limit that fromJson applies while
// parsing.
Value FromNlohmann(const nlohmann::json& j) {
    switch (j.type()) {
    case nlohmann::json::value_t::boolean: return Value(j.get<bool>());
    case nlohmann::json::value_t::number_integer: return Value(j.get<int64_t>());
    case nlohmann::json::value_t::number_unsigned: {
        uint64_t u = j.get<uint64_t>();
        // The parser reports non-negative whole numbers as unsigned, so 5 comes through here and
        // stays an integer. 9223372036854775808, one past the signed range, becomes a double and
        // may lose low digits in general.
        return u <= static_cast<uint64_t>(INT64_MAX) ? Value(static_cast<int64_t>(u)) : Value(static_cast<double>(u));
    }
    case nlohmann::json::value_t::number_float: return Value(j.get<double>());
    case nlohmann::json::value_t::string: return Value::fromUtf8(j.get_ref<const std::string&>());
    case nlohmann::json::value_t::array: {
        auto array = Array::make();
        for (const auto& item : j) array->push(FromNlohmann(item));
        return Value(array);
    }
    case nlohmann::json::value_t::object: {
        auto dict = Dict::make();
        // nlohmann::json keeps objects sorted by key, so the dictionary is filled in that order
        // and not in the order of the text.
        for (auto it = j.begin(); it != j.end(); ++it) dict->set(it.key(), FromNlohmann(it.value()));
        return Value(dict);
    }
    default: return Value();
    }
}

}  // namespace

std::string toJson(const Value& value) {
    std::string out;
    Append(out, value, 0);
    return out;
}

std::string scriptCall(std::string_view function, std::initializer_list<Value> args) {
    return scriptCall(function, std::vector<Value>(args));
}

std::string scriptCall(std::string_view function, const std::vector<Value>& args) {
    // The empty string is the failure signal callScript looks for; a valid call has at least a
    // name and two parentheses.
    if (!PlainName(function)) return std::string();
    std::string out(function);
    out += '(';
    bool first = true;
    for (const auto& arg : args) {
        if (!first) out += ',';
        first = false;
        Append(out, arg, 0);
    }
    out += ')';
    return out;
}

std::optional<Value> fromJson(std::string_view text) {
    if (text.size() > kMaxBody) return std::nullopt;
    // Answering false from the callback only discards the value at hand, which could leave a body
    // with pieces missing. The flag makes the whole parse fail instead.
    bool tooDeep = false;
    auto limit = [&](int depth, nlohmann::json::parse_event_t, nlohmann::json&) {
        if (depth > kBridgeMaxDepth) tooDeep = true;
        return !tooDeep;
    };
    // The last argument turns exceptions off: malformed text yields a discarded value, tested
    // below.
    nlohmann::json j = nlohmann::json::parse(text.begin(), text.end(), limit, false);
    if (tooDeep || j.is_discarded()) return std::nullopt;
    return FromNlohmann(j);
}

}  // namespace web

WebPolicy::WebPolicy(std::string appScheme) : m_scheme(std::move(appScheme)) {}

bool WebPolicy::allowNavigation(std::string_view url) const {
    // The blank page must match exactly, so "about:blank#a" is refused.
    return web::hasScheme(url, m_scheme) || url == "about:blank";
}

// Stricter than allowNavigation: the blank page may be shown, but messages are not accepted from
// it, nor before a first page when the address is empty.
bool WebPolicy::acceptMessage(std::string_view currentPageUrl) const { return web::hasScheme(currentPageUrl, m_scheme); }

WebViewDelegate::~WebViewDelegate() = default;

WebView::WebView(Rect frame) : View(frame) {}
WebView::~WebView() = default;

std::shared_ptr<WebView> WebView::create(Rect frame) {
    if (auto& make = Env::current().makeWebView)
        if (auto view = make(frame)) return view;
    // Reached when no factory is set and also when the factory returns null.
    return std::make_shared<HeadlessWebView>(frame);
}

void WebView::addScriptMessageHandler(std::string name, Handler handler) {
    PLAT_ASSERT_MAIN();
    // Keeps one handler per name: adding a name again replaces the earlier handler and moves it to
    // the end.
    removeScriptMessageHandler(name);
    m_handlers.emplace_back(name, std::move(handler));
    // Called after the entry is stored, so an override already finds it in handlerNames(). It is
    // called for a replaced name too.
    handlerAdded(name);
}

// An unknown name is ignored. The back end is not told of a removal; later messages under that
// name find no entry and dispatchMessage answers false.
void WebView::removeScriptMessageHandler(const std::string& name) {
    std::erase_if(m_handlers, [&](const auto& h) { return h.first == name; });
}

std::vector<std::string> WebView::handlerNames() const {
    std::vector<std::string> names;
    for (const auto& h : m_handlers) names.push_back(h.first);
    return names;
}

void WebView::callScript(std::string_view function, std::initializer_list<Value> args, Completion completion) {
    callScript(function, std::vector<Value>(args), std::move(completion));
}

void WebView::callScript(std::string_view function, const std::vector<Value>& args, Completion completion) {
    PLAT_ASSERT_MAIN();
    std::string script = web::scriptCall(function, args);
    if (script.empty()) {
        // Posted instead of called directly, so the completion does not run inside the caller's
        // own call.
        if (completion) MainLoop::main().post([completion] { completion(std::nullopt); });
        return;
    }
    evaluate(std::move(script), std::move(completion));
}

bool WebView::decideNavigation(const std::string& url, bool mainFrame) {
    bool allowed = m_policy.allowNavigation(url);
    auto delegate = m_delegate.lock();
    if (delegate) {
        // The delegate hears refused addresses too, but cannot allow them.
        std::optional<bool> answer = delegate->webViewDecidePolicyForNavigation(this, url, mainFrame);
        // The answer can only narrow the policy: false cancels an allowed address, while true or
        // no answer leaves the policy's decision as it was.
        if (allowed && answer.has_value() && !*answer) allowed = false;
    }
    return allowed;
}

bool WebView::dispatchMessage(const ScriptMessage& message) {
    // Judges the view's own current address, not the pageUrl the message carries.
    if (!m_policy.acceptMessage(url())) return false;
    for (const auto& [name, handler] : m_handlers)
        if (name == message.handler) {
            // The handler may drop the last outside reference to this view; `keep` holds it until
            // the call has returned.
            auto keep = shared_from_this();
            handler(message);
            return true;
        }
    return false;
}

void WebView::didStart(const std::string& address) {
    if (auto d = m_delegate.lock()) d->webViewDidStartProvisionalNavigation(this, address);
}

void WebView::didFinish() {
    if (auto d = m_delegate.lock()) d->webViewDidFinishNavigation(this);
}

void WebView::didFail(const std::string& address) {
    if (auto d = m_delegate.lock()) d->webViewDidFailNavigation(this, address);
}

HeadlessWebView::HeadlessWebView(Rect frame) : WebView(frame) { setBackgroundColor(Color::whiteColor()); }

void HeadlessWebView::addUserScript(UserScript script) { m_scripts.push_back(std::move(script)); }
void HeadlessWebView::removeAllUserScripts() { m_scripts.clear(); }

std::vector<std::string> HeadlessWebView::scriptsForFrame(bool mainFrame) const {
    std::vector<std::string> sources;
    for (const auto& script : m_scripts)
        if (mainFrame || !script.topFrameOnly) sources.push_back(script.source);
    return sources;
}

void HeadlessWebView::loadRequest(std::string address) {
    PLAT_ASSERT_MAIN();
    // Recorded before the policy decides, so loads() lists refused addresses too.
    m_loads.push_back(address);
    navigateFrame(address, true);
}

// A sub-frame only gets the decision: the current address stays and no start or failure is
// reported. A refused main-frame load also leaves the previous page as the current one.
bool HeadlessWebView::navigateFrame(const std::string& address, bool mainFrame) {
    if (!decideNavigation(address, mainFrame)) {
        if (mainFrame) didFail(address);
        return false;
    }
    if (mainFrame) {
        // Set before didStart, so a delegate that asks for url() during the callback sees the new
        // address.
        m_url = address;
        didStart(address);
    }
    return true;
}

void HeadlessWebView::finishNavigation() { didFinish(); }

bool HeadlessWebView::deliver(const std::string& handler, std::string_view bodyJson, const std::string& pageUrl) {
    auto body = web::fromJson(bodyJson);
    if (!body) return false;
    if (pageUrl != m_url) return false;  // a page no longer shown
    // The scheme is still tested there: with the blank page shown, a matching pageUrl gets this
    // far and the message is refused.
    return dispatchMessage(ScriptMessage{handler, std::move(*body), pageUrl});
}

void HeadlessWebView::evaluate(std::string script, Completion completion) {
    // Recorded even when the evaluation is set to fail.
    m_evaluated.push_back(std::move(script));
    std::optional<std::string> result;
    if (m_failNext) m_failNext = false;
    else result = m_result;
    // The result is captured by value, so a later setEvaluationResult does not change an answer
    // already queued.
    if (completion) MainLoop::main().post([completion, result] { completion(result); });
}

// System opener ----------------------------------------------------------------

SystemOpener::~SystemOpener() = default;

std::shared_ptr<SystemOpener> SystemOpener::shared() {
    static std::mutex mutex;
    static std::shared_ptr<SystemOpener> opener;
    std::lock_guard<std::mutex> hold(mutex);
    if (!opener) {
        opener = Env::current().makeOpener ? Env::current().makeOpener() : std::make_shared<SystemOpener>();
        // The reset takes the same lock as the lookup. After it, the next call makes a new opener
        // and registers again, while callers holding the old one keep it alive.
        SingletonRegistry::add("SystemOpener", [] {
            std::lock_guard<std::mutex> again(mutex);
            opener.reset();
        });
    }
    return opener;
}

bool SystemOpener::isAllowed(std::string_view url) {
    if (!(web::hasScheme(url, "http") || web::hasScheme(url, "https") || web::hasScheme(url, "mailto"))) return false;
    // No control characters or spaces: the address goes on as one argument.
    return std::none_of(url.begin(), url.end(), [](char c) { return static_cast<unsigned char>(c) <= 0x20 || c == 0x7F; });
}

bool SystemOpener::open(const std::string& url) {
    if (!isAllowed(url)) return false;
    // An accepted address begins with its scheme, so the program cannot take it for an option
    // starting with a dash.
    const char* argv[] = {"xdg-open", url.c_str(), nullptr};
    pid_t pid;
    // posix_spawnp returns an error number directly, with zero for success, and looks the program
    // up in PATH.
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0) return false;
    // Reaped on a thread of its own so the loop never waits for the desktop.
    std::thread([pid] {
        int status;
        waitpid(pid, &status, 0);
    }).detach();
    // True means that the process started; its exit status is collected but not examined.
    return true;
}

}  // namespace plat
