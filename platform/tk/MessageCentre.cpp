// The message centre's subscription list.
#include "tk/MessageCentre.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "core/Assert.h"
#include "core/Env.h"

namespace plat::tk {

namespace {

struct Subscription {
    const void* subscriber;
    std::string name;
    std::type_index sender;
    std::type_index args;
    std::function<void(void*, const void*)> handler;
    bool live = true;
};

struct Subscriptions {
    // Shared, so that a delivery keeps the entries it walks alive while
    // handlers unsubscribe them.
    std::vector<std::shared_ptr<Subscription>> list;
};

Subscriptions& SubscriptionTable() {
    static auto* table = new Subscriptions();  // lives for the process
    static std::once_flag registered;
    std::call_once(registered, [] { SingletonRegistry::add("MessageCentre", [] { MessageCentre::clear(); }); });
    return *table;
}

}  // namespace

void MessageCentre::add(const void* subscriber, Key key, Handler handler) {
    PLAT_ASSERT_MAIN();
    auto& list = SubscriptionTable().list;
    for (auto& s : list) {
        if (s->subscriber == subscriber && s->name == key.name && s->sender == key.sender && s->args == key.args) {
            s->live = false;  // replaced: a delivery under way skips the old handler
            s = std::make_shared<Subscription>(
                Subscription{subscriber, std::move(key.name), key.sender, key.args, std::move(handler)});
            return;
        }
    }
    list.push_back(std::make_shared<Subscription>(
        Subscription{subscriber, std::move(key.name), key.sender, key.args, std::move(handler)}));
}

void MessageCentre::remove(const void* subscriber, const Key& key) {
    PLAT_ASSERT_MAIN();
    auto& list = SubscriptionTable().list;
    std::erase_if(list, [&](const std::shared_ptr<Subscription>& s) {
        bool match = s->subscriber == subscriber && s->name == key.name && s->sender == key.sender &&
                     s->args == key.args;
        if (match) s->live = false;
        return match;
    });
}

void MessageCentre::deliver(const Key& key, void* sender, const void* args) {
    PLAT_ASSERT_MAIN();
    std::vector<std::shared_ptr<Subscription>> matching;
    for (const auto& s : SubscriptionTable().list) {
        if (s->name == key.name && s->sender == key.sender && s->args == key.args) matching.push_back(s);
    }
    for (const auto& s : matching) {
        if (!s->live) continue;  // unsubscribed by an earlier handler of this send
        // A copy: the handler may replace or drop its own subscription.
        auto handler = s->handler;
        handler(sender, args);
    }
}

size_t MessageCentre::subscriptionCount() { return SubscriptionTable().list.size(); }

void MessageCentre::clear() {
    std::vector<std::shared_ptr<Subscription>> old;
    old.swap(SubscriptionTable().list);
    for (auto& s : old) s->live = false;
}

}  // namespace plat::tk
