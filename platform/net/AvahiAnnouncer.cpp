// Announcing over Avahi: the client's watches and time-outs become main-loop
// fd watches and timers; one entry group holds the one announced service.
#if LECTRA_HAS_AVAHI

#include "net/AvahiAnnouncer.h"

#include <avahi-client/client.h>
#include <avahi-client/publish.h>
#include <avahi-common/error.h>
#include <avahi-common/strlst.h>
#include <avahi-common/timeval.h>
#include <avahi-common/watch.h>

#include <string>

#include "core/Runtime.h"

// The poll interface's types are declared by Avahi as incomplete structs.
struct AvahiWatch {
    int fd = -1;
    AvahiWatchEvent events = static_cast<AvahiWatchEvent>(0);
    // What the last loop event brought; AvahiWatchGetEvents answers with this, not with the events
    // asked for.
    AvahiWatchEvent happened = static_cast<AvahiWatchEvent>(0);
    AvahiWatchCallback callback = nullptr;
    void* userdata = nullptr;
    plat::WatchId watch = 0;
};

struct AvahiTimeout {
    AvahiTimeoutCallback callback = nullptr;
    void* userdata = nullptr;
    plat::TimerId timer = 0;
};

namespace plat::desktop {

namespace {

// Replaces the loop watch with one for the events now in w->events. The old watch goes first, so
// an AvahiWatch has at most one loop watch; with neither read nor write asked, none is left and
// w->watch stays 0.
void RewatchAvahiFd(AvahiWatch* w) {
    auto& loop = MainLoop::main();
    if (w->watch) loop.unwatchFd(w->watch);
    w->watch = 0;
    unsigned events = 0;
    if (w->events & AVAHI_WATCH_IN) events |= kFdRead;
    if (w->events & AVAHI_WATCH_OUT) events |= kFdWrite;
    if (!events) return;
    w->watch = loop.watchFd(w->fd, events, [w](unsigned happened) {
        int flags = 0;
        if (happened & kFdRead) flags |= AVAHI_WATCH_IN;
        if (happened & kFdWrite) flags |= AVAHI_WATCH_OUT;
        if (happened & kFdError) flags |= AVAHI_WATCH_ERR | AVAHI_WATCH_HUP;
        w->happened = static_cast<AvahiWatchEvent>(flags);
        // This is the last use of w here: Avahi may update or free the watch from inside its
        // callback.
        w->callback(w, w->fd, w->happened, w->userdata);
    });
}

AvahiWatch* AvahiWatchNew(const AvahiPoll*, int fd, AvahiWatchEvent events, AvahiWatchCallback callback,
                          void* userdata) {
    auto* w = new AvahiWatch;
    w->fd = fd;
    w->events = events;
    w->callback = callback;
    w->userdata = userdata;
    RewatchAvahiFd(w);
    return w;
}

void AvahiWatchUpdate(AvahiWatch* w, AvahiWatchEvent events) {
    w->events = events;
    RewatchAvahiFd(w);
}

AvahiWatchEvent AvahiWatchGetEvents(AvahiWatch* w) { return w->happened; }

// The loop's lambda holds a bare pointer to w, so the loop watch has to go before the delete.
void AvahiWatchFree(AvahiWatch* w) {
    if (w->watch) MainLoop::main().unwatchFd(w->watch);
    delete w;
}

// Sets, moves or, with a null `when`, switches off the time-out. A pending timer is dropped first,
// so at most one is live for t.
void ArmAvahiTimeout(AvahiTimeout* t, const struct timeval* when) {
    auto& loop = MainLoop::main();
    if (t->timer) loop.invalidate(t->timer);
    t->timer = 0;
    if (!when) return;
    // Avahi gives an absolute time on the real clock.
    AvahiUsec left = avahi_age(when);
    // avahi_age is now minus `when` in microseconds, so a future time is negative: 1.5 s ahead
    // gives -1500000 and a delay of 1.5. A time already past gives a delay of 0.
    double delay = left < 0 ? static_cast<double>(-left) / 1e6 : 0.0;
    t->timer = loop.timer(Seconds(delay), false, [t](TimerId) {
        // Cleared before the callback, which may arm t again or free it; clearing afterwards would
        // lose the new timer's id or write to freed memory.
        t->timer = 0;
        t->callback(t, t->userdata);
    });
}

AvahiTimeout* AvahiTimeoutNew(const AvahiPoll*, const struct timeval* when, AvahiTimeoutCallback callback,
                              void* userdata) {
    auto* t = new AvahiTimeout;
    t->callback = callback;
    t->userdata = userdata;
    ArmAvahiTimeout(t, when);
    return t;
}

void AvahiTimeoutUpdate(AvahiTimeout* t, const struct timeval* when) { ArmAvahiTimeout(t, when); }

void AvahiTimeoutFree(AvahiTimeout* t) {
    if (t->timer) MainLoop::main().invalidate(t->timer);
    delete t;
}

// Avahi keeps a pointer to this table for the life of the client, so it has to have static
// lifetime.
const AvahiPoll kMainLoopAvahiPoll = {nullptr,          AvahiWatchNew,   AvahiWatchUpdate, AvahiWatchGetEvents,
                                      AvahiWatchFree,   AvahiTimeoutNew, AvahiTimeoutUpdate, AvahiTimeoutFree};

// Avahi wants the type without the trailing dot, and no domain for "local.".
std::string AvahiName(std::string text) {
    if (!text.empty() && text.back() == '.') text.pop_back();
    return text;
}

class AvahiAnnouncer final : public net::ServiceAnnouncer {
public:
    ~AvahiAnnouncer() override { stop(); }

    // An earlier announcement is withdrawn first; then client, group, service and commit follow in
    // that order, each needing the one before. True means that the commit was accepted, not yet
    // that the name is established on the network.
    bool publish(const std::string& domain, const std::string& type, const std::string& name, uint16_t port,
                 const net::TxtRecord& txt) override {
        PLAT_ASSERT_MAIN();
        stop();
        int error = 0;
        // Without AVAHI_CLIENT_NO_FAIL in the flags, this fails when no daemon runs instead of
        // waiting for one.
        m_client = avahi_client_new(&kMainLoopAvahiPoll, static_cast<AvahiClientFlags>(0), nullptr, nullptr, &error);
        if (!m_client) {
            Log(std::string("service announcement: ") + avahi_strerror(error) + "; the service is not announced");
            return false;
        }
        m_group = avahi_entry_group_new(m_client, nullptr, nullptr);
        m_domain = AvahiName(domain);
        m_type = AvahiName(type);
        m_name = name;
        m_port = port;
        AvahiStringList* list = TxtList(txt);
        bool ok = m_group &&
                  avahi_entry_group_add_service_strlst(m_group, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC,
                                                       static_cast<AvahiPublishFlags>(0), m_name.c_str(),
                                                       m_type.c_str(), DomainOrNull(), nullptr, m_port, list) == 0 &&
                  avahi_entry_group_commit(m_group) == 0;
        avahi_string_list_free(list);
        if (!ok) {
            // The error is read before stop(), which frees the client that holds it.
            Log(std::string("service announcement: ") + avahi_strerror(avahi_client_errno(m_client)) +
                "; the service is not announced");
            stop();
        }
        return ok;
    }

    void updateTxtRecord(const net::TxtRecord& txt) override {
        if (!m_group) return;
        AvahiStringList* list = TxtList(txt);
        avahi_entry_group_update_service_txt_strlst(m_group, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC,
                                                    static_cast<AvahiPublishFlags>(0), m_name.c_str(), m_type.c_str(),
                                                    DomainOrNull(), list);
        avahi_string_list_free(list);
    }

    void stop() override {
        // The group goes first: freeing the client frees its groups too and would leave m_group
        // dangling. Both pointers are nulled, so stop can run again at no cost, as it does in
        // publish and the destructor.
        if (m_group) avahi_entry_group_free(m_group);
        m_group = nullptr;
        if (m_client) avahi_client_free(m_client);
        m_client = nullptr;
    }

    bool isPublished() const override { return m_group != nullptr; }

    // The daemon's host name as it stands now: it renames the host after a
    // name conflict on the network.
    std::optional<std::string> hostName() const override {
        if (!m_group || !m_client) return std::nullopt;
        const char* name = avahi_client_get_host_name_fqdn(m_client);
        if (!name || !*name) return std::nullopt;
        return AvahiName(name);
    }

private:
    static AvahiStringList* TxtList(const net::TxtRecord& txt) {
        AvahiStringList* list = nullptr;
        // Each call returns the new head of the list, which must replace the old one. Values go in
        // by length, so they may hold NUL bytes; an empty record yields a null list.
        for (const auto& [key, value] : txt)
            list = avahi_string_list_add_pair_arbitrary(list, key.c_str(),
                                                        reinterpret_cast<const uint8_t*>(value.data()), value.size());
        return list;
    }
    // A null domain makes Avahi use its default. AvahiName has already cut "local." to "local", so
    // both spellings end up here.
    const char* DomainOrNull() const { return m_domain.empty() || m_domain == "local" ? nullptr : m_domain.c_str(); }

    AvahiClient* m_client = nullptr;
    AvahiEntryGroup* m_group = nullptr;
    std::string m_domain, m_type, m_name;
    uint16_t m_port = 0;
};

}  // namespace

std::shared_ptr<net::ServiceAnnouncer> makeAvahiAnnouncer() { return std::make_shared<AvahiAnnouncer>(); }

}  // namespace plat::desktop

#endif  // LECTRA_HAS_AVAHI
