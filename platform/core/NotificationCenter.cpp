// The notification centre.
#include <algorithm>
#include <mutex>
#include <vector>

#include "core/Env.h"
#include "core/Notify.h"

namespace plat {

// Keeps a mutex-guarded list of observers and delivers each posted notification to those whose
// name and sender match. Posting copies the matches under the lock, then calls the handlers with
// the lock released, looking each id up again just before its call. Registering hands out the ids
// that removal needs, and tokens use theirs to remove an observer from the shared centre.
struct NotificationCenter::Impl {
    struct Entry {
        ObserverId id;
        std::string name;
        const void* sender;
        // Shared, so the copy post() holds keeps a handler alive while it runs, even if it removes
        // itself.
        std::shared_ptr<std::function<void(const Notification&)>> handler;
    };
    std::mutex mutex;
    std::vector<Entry> entries;
    // Starts at 1 because ObserverToken uses 0 for "holds nothing".
    ObserverId nextId = 1;
};

NotificationCenter::NotificationCenter() : m(std::make_unique<Impl>()) {}
NotificationCenter::~NotificationCenter() = default;

NotificationCenter& NotificationCenter::defaultCenter() {
    // Held by pointer, so no static destructor ends it and a token destroyed late in exit can
    // still call it.
    static NotificationCenter* center = [] {
        auto* c = new NotificationCenter();
        SingletonRegistry::add("NotificationCenter", [c] { c->reset(); });
        return c;
    }();
    return *center;
}

ObserverId NotificationCenter::addObserver(std::string name, const void* sender,
                                           std::function<void(const Notification&)> handler) {
    std::lock_guard<std::mutex> hold(m->mutex);
    ObserverId id = m->nextId++;
    m->entries.push_back(Impl::Entry{
        id, std::move(name), sender,
        std::make_shared<std::function<void(const Notification&)>>(std::move(handler))});
    return id;
}

void NotificationCenter::removeObserver(ObserverId id) {
    std::lock_guard<std::mutex> hold(m->mutex);
    std::erase_if(m->entries, [id](const Impl::Entry& e) { return e.id == id; });
}

void NotificationCenter::post(std::string name, const void* object, std::shared_ptr<Dict> userInfo) {
    std::vector<std::pair<ObserverId, std::shared_ptr<std::function<void(const Notification&)>>>> targets;
    {
        std::lock_guard<std::mutex> hold(m->mutex);
        for (const auto& e : m->entries)
            if (e.name == name && (!e.sender || e.sender == object)) targets.emplace_back(e.id, e.handler);
    }
    Notification note{std::move(name), object, std::move(userInfo)};
    // No lock is held during a handler, since the mutex is not recursive and handlers may add,
    // remove or post. Observers added meanwhile are not in targets and wait for the next post.
    for (auto& [id, handler] : targets) {
        bool still;
        {
            std::lock_guard<std::mutex> hold(m->mutex);
            still = std::any_of(m->entries.begin(), m->entries.end(),
                                [id = id](const Impl::Entry& e) { return e.id == id; });
        }
        if (still) (*handler)(note);
    }
}

void NotificationCenter::reset() {
    std::lock_guard<std::mutex> hold(m->mutex);
    m->entries.clear();
}

ObserverToken& ObserverToken::operator=(ObserverToken&& other) noexcept {
    if (this != &other) {
        // The old registration goes first; overwriting m_id would leave that observer registered
        // with no owner.
        if (m_id) NotificationCenter::defaultCenter().removeObserver(m_id);
        m_id = other.m_id;
        other.m_id = 0;
    }
    return *this;
}

ObserverToken::~ObserverToken() {
    if (m_id) NotificationCenter::defaultCenter().removeObserver(m_id);
}

}  // namespace plat
