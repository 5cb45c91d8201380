// The idle inhibition on the session bus. Calls are asynchronous, so a
// slow service never holds up the window; an answer that comes after the
// inhibition is no longer wanted is released at once. A service forgets
// the inhibitions of a program that leaves the bus, so one still unanswered
// when the program ends holds nothing after it.
#include "desktop/IdleInhibitor.h"

#include <gio/gio.h>

#include <cstdlib>
#include <optional>

#include "core/Files.h"
#include "core/Runtime.h"

namespace plat {

namespace {

constexpr const char* kReason = "The application keeps the screen on";
// The session manager's flag for an inhibition of idle.
constexpr guint32 kSessionIdleFlag = 8;
constexpr int kCallTimeoutMs = 5000;

struct Service {
    const char* name;
    const char* path;
    const char* interface;
    const char* release;  // the release method's name
};
constexpr Service kScreenSaver{"org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver",
                               "org.freedesktop.ScreenSaver", "UnInhibit"};
constexpr Service kSessionManager{"org.gnome.SessionManager", "/org/gnome/SessionManager",
                                  "org.gnome.SessionManager", "Uninhibit"};

// A session bus is there: named by the environment or at its usual place.
// Without one nothing is connected, so that no bus is started on the side.
bool SessionBusNamed() {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address && *address) return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    return runtime && *runtime && fs::exists(fs::join(runtime, "bus"));
}

}  // namespace

struct IdleInhibitor::State {
    std::string application;
    GDBusConnection* bus = nullptr;
    bool connectTried = false;
    bool wanted = false;
    bool asking = false;  // an Inhibit call is unanswered
    uint32_t window = 0;
    // What is held, and by which service.
    std::optional<guint32> cookie;
    const Service* holder = nullptr;
    bool complained = false;

    // The last one to go may be an answer that came after the inhibitor
    // was gone and released what it was given: that release is written
    // out before the connection ends, or the service would keep it.
    ~State() {
        if (!bus) return;
        g_dbus_connection_flush_sync(bus, nullptr, nullptr);
        g_object_unref(bus);
    }
    void complain(const std::string& why) {
        if (complained) return;
        complained = true;
        Log("desktop shell: the screen may blank and lock while the application asks it not to: " + why);
    }
};

namespace {

using StateRef = std::shared_ptr<IdleInhibitor::State>;

void Release(const StateRef& state) {
    if (!state->cookie || !state->bus) return;
    const Service& service = *state->holder;
    g_dbus_connection_call(state->bus, service.name, service.path, service.interface, service.release,
                           g_variant_new("(u)", *state->cookie), nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START,
                           kCallTimeoutMs, nullptr, nullptr, nullptr);
    state->cookie.reset();
    state->holder = nullptr;
}

void Ask(const StateRef& state, const Service& service);

// The answer to an Inhibit call of `service`.
void Answered(const StateRef& state, const Service& service, GVariant* reply, GError* error) {
    if (reply) {
        guint32 cookie = 0;
        g_variant_get(reply, "(u)", &cookie);
        g_variant_unref(reply);
        state->asking = false;
        state->cookie = cookie;
        state->holder = &service;
        if (!state->wanted) Release(state);
        return;
    }
    const std::string why = error && error->message ? error->message : "no answer";
    if (error) g_error_free(error);
    if (&service == &kScreenSaver) return Ask(state, kSessionManager);
    state->asking = false;
    state->complain("neither the screensaver nor the session manager holds it (" + why + ")");
}

void Ask(const StateRef& state, const Service& service) {
    state->asking = true;
    GVariant* arguments = &service == &kScreenSaver
                              ? g_variant_new("(ss)", state->application.c_str(), kReason)
                              : g_variant_new("(susu)", state->application.c_str(), state->window, kReason,
                                              kSessionIdleFlag);
    struct Call {
        StateRef state;
        const Service* service;
    };
    g_dbus_connection_call(
        state->bus, service.name, service.path, service.interface, "Inhibit", arguments, G_VARIANT_TYPE("(u)"),
        G_DBUS_CALL_FLAGS_NO_AUTO_START, kCallTimeoutMs, nullptr,
        +[](GObject* source, GAsyncResult* result, gpointer data) {
            auto* call = static_cast<Call*>(data);
            GError* error = nullptr;
            GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
            Answered(call->state, *call->service, reply, error);
            delete call;
        },
        new Call{state, &service});
}

}  // namespace

IdleInhibitor::IdleInhibitor(std::string application) : m_state(std::make_shared<State>()) {
    m_state->application = std::move(application);
}

// The release is written out when the state goes: now, or once the answer
// still awaited has come.
IdleInhibitor::~IdleInhibitor() {
    m_state->wanted = false;
    Release(m_state);
}

void IdleInhibitor::setHeld(bool held, uint32_t window) {
    State& state = *m_state;
    state.wanted = held;
    state.window = window;
    if (!held) return Release(m_state);
    if (state.cookie || state.asking) return;
    if (!state.connectTried) {
        state.connectTried = true;
        // A connection of its own, which (unlike the process's shared one)
        // does not end the program should the bus go away.
        GError* error = nullptr;
        gchar* address = SessionBusNamed() ? g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &error)
                                           : nullptr;
        if (address)
            state.bus = g_dbus_connection_new_for_address_sync(
                address,
                GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                     G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                nullptr, nullptr, &error);
        g_free(address);
        if (!state.bus) {
            state.complain(error && error->message ? std::string("no session bus (") + error->message + ")"
                                                   : std::string("no session bus"));
            if (error) g_error_free(error);
        }
    }
    if (state.bus) Ask(m_state, kScreenSaver);
}

}  // namespace plat
