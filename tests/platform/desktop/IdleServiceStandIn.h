// A stand-in for the desktop's screensaver (org.freedesktop.ScreenSaver) or
// session manager (org.gnome.SessionManager) on the test's private session
// bus, keeping the inhibitions asked of it. It answers on GLib's default
// context, which the desktop tests pump. The desktop tests run on a bus of
// their own (private-session.sh sets LECTRA_PRIVATE_SESSION_BUS); without
// one a test that needs the stand-in skips, so that nothing is ever
// registered on a reader's own session bus.
#pragma once

#include <gio/gio.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace plat::test {

inline bool PrivateSessionBus() {
    const char* marked = std::getenv("LECTRA_PRIVATE_SESSION_BUS");
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    return marked && *marked && address && *address;
}

// A connection of its own to the session bus, or null.
inline GDBusConnection* SessionConnection() {
    gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    GDBusConnection* bus = address ? g_dbus_connection_new_for_address_sync(
                                         address,
                                         GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                                         nullptr, nullptr, nullptr)
                                   : nullptr;
    g_free(address);
    return bus;
}

// The connections on the session bus now (their unique names), asked over
// a connection of its own that leaves again: a program's connection gone
// from the bus has had every call it made delivered and answered.
inline size_t BusConnections() {
    GDBusConnection* bus = SessionConnection();
    if (!bus) return 0;
    size_t count = 0;
    GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                  "org.freedesktop.DBus", "ListNames", nullptr, G_VARIANT_TYPE("(as)"),
                                                  G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
    if (reply) {
        GVariantIter* names = nullptr;
        const gchar* name = nullptr;
        g_variant_get(reply, "(as)", &names);
        while (g_variant_iter_next(names, "&s", &name)) count += name[0] == ':' ? 1 : 0;
        g_variant_iter_free(names);
        g_variant_unref(reply);
    }
    g_dbus_connection_close_sync(bus, nullptr, nullptr);
    g_object_unref(bus);
    return count;
}

class IdleServiceStandIn {
public:
    enum class Kind { ScreenSaver, SessionManager };

    explicit IdleServiceStandIn(Kind kind) : m_kind(kind) {
        const char* name = kind == Kind::ScreenSaver ? "org.freedesktop.ScreenSaver" : "org.gnome.SessionManager";
        const std::string xml =
            kind == Kind::ScreenSaver
                ? "<node><interface name='org.freedesktop.ScreenSaver'>"
                  "<method name='Inhibit'><arg type='s' direction='in'/><arg type='s' direction='in'/>"
                  "<arg type='u' direction='out'/></method>"
                  "<method name='UnInhibit'><arg type='u' direction='in'/></method></interface></node>"
                : "<node><interface name='org.gnome.SessionManager'>"
                  "<method name='Inhibit'><arg type='s' direction='in'/><arg type='u' direction='in'/>"
                  "<arg type='s' direction='in'/><arg type='u' direction='in'/><arg type='u' direction='out'/></method>"
                  "<method name='Uninhibit'><arg type='u' direction='in'/></method></interface></node>";
        m_bus = SessionConnection();
        if (!m_bus) return;
        m_node = g_dbus_node_info_new_for_xml(xml.c_str(), nullptr);
        static const GDBusInterfaceVTable vtable = {
            +[](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method, GVariant* arguments,
                GDBusMethodInvocation* invocation, gpointer self) {
                static_cast<IdleServiceStandIn*>(self)->called(method, arguments, invocation);
            },
            nullptr, nullptr, {}};
        const char* path = kind == Kind::ScreenSaver ? "/org/freedesktop/ScreenSaver" : "/org/gnome/SessionManager";
        m_object = g_dbus_connection_register_object(m_bus, path, m_node->interfaces[0], &vtable, this, nullptr,
                                                     nullptr);
        // The name, at once or not at all (nobody else may hold it here).
        GVariant* reply = g_dbus_connection_call_sync(m_bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                      "org.freedesktop.DBus", "RequestName",
                                                      g_variant_new("(su)", name, 4u), G_VARIANT_TYPE("(u)"),
                                                      G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
        if (reply) {
            guint32 answer = 0;
            g_variant_get(reply, "(u)", &answer);
            m_owned = answer == 1;
            g_variant_unref(reply);
        }
    }
    ~IdleServiceStandIn() {
        if (m_object) g_dbus_connection_unregister_object(m_bus, m_object);
        if (m_node) g_dbus_node_info_unref(m_node);
        if (m_bus) {
            g_dbus_connection_close_sync(m_bus, nullptr, nullptr);
            g_object_unref(m_bus);
        }
    }
    IdleServiceStandIn(const IdleServiceStandIn&) = delete;
    IdleServiceStandIn& operator=(const IdleServiceStandIn&) = delete;

    bool ok() const { return m_owned && m_object != 0; }
    // The calls in order: "Inhibit <application> -> <cookie>" (the session
    // manager's with " window" when a window was named and " flags <n>"
    // before the arrow) and "UnInhibit <cookie>".
    const std::vector<std::string>& calls() const { return m_calls; }
    // The inhibitions held now.
    int held() const {
        int count = 0;
        for (const auto& call : m_calls) count += call.rfind("Inhibit ", 0) == 0 ? 1 : -1;
        return count;
    }

private:
    void called(const char* method, GVariant* arguments, GDBusMethodInvocation* invocation) {
        const std::string name = method;
        if (name == "Inhibit") {
            const guint32 cookie = m_next++;
            std::string call = "Inhibit ";
            if (m_kind == Kind::ScreenSaver) {
                const gchar *application = nullptr, *reason = nullptr;
                g_variant_get(arguments, "(&s&s)", &application, &reason);
                call += application;
            } else {
                const gchar *application = nullptr, *reason = nullptr;
                guint32 window = 0, flags = 0;
                g_variant_get(arguments, "(&su&su)", &application, &window, &reason, &flags);
                call += std::string(application) + (window ? " window" : "") + " flags " + std::to_string(flags);
            }
            m_calls.push_back(call + " -> " + std::to_string(cookie));
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", cookie));
            return;
        }
        guint32 cookie = 0;
        g_variant_get(arguments, "(u)", &cookie);
        m_calls.push_back("UnInhibit " + std::to_string(cookie));
        g_dbus_method_invocation_return_value(invocation, nullptr);
    }

    Kind m_kind;
    GDBusConnection* m_bus = nullptr;
    GDBusNodeInfo* m_node = nullptr;
    guint m_object = 0;
    bool m_owned = false;
    guint32 m_next = 7;
    std::vector<std::string> m_calls;
};

}  // namespace plat::test
