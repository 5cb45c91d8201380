// Notifications by name: observers register for a name (and optionally one
// sender) and are called synchronously on the posting thread, in the order
// they registered. An observer removed while a post runs is not called
// afterwards.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/Value.h"

namespace plat {

struct Notification {
    std::string name;
    const void* object = nullptr;  // the sender, compared by identity
    std::shared_ptr<Dict> userInfo;
};

using ObserverId = uint64_t;

class NotificationCenter {
public:
    static NotificationCenter& defaultCenter();
    // `sender` null observes every sender.
    ObserverId addObserver(std::string name, const void* sender,
                           std::function<void(const Notification&)> handler);
    void removeObserver(ObserverId id);
    void post(std::string name, const void* object = nullptr, std::shared_ptr<Dict> userInfo = nullptr);
    void reset();  // drops every observer

    NotificationCenter();
    ~NotificationCenter();
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

// Removes its observer when it goes.
class ObserverToken {
public:
    ObserverToken() = default;
    explicit ObserverToken(ObserverId id) : m_id(id) {}
    ObserverToken(ObserverToken&& other) noexcept : m_id(other.m_id) { other.m_id = 0; }
    ObserverToken& operator=(ObserverToken&& other) noexcept;
    ~ObserverToken();
    ObserverToken(const ObserverToken&) = delete;
    ObserverToken& operator=(const ObserverToken&) = delete;

private:
    ObserverId m_id = 0;
};

}  // namespace plat
