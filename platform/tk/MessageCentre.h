// The toolkit's message centre: named messages from a sender to every
// subscriber of that name, sender kind and argument kind, delivered
// synchronously in the order of subscription.
//
// A message is told by three things: its name, the sender's kind (the static
// type the sender is sent as, not its dynamic type) and the kind of its one
// argument, or no argument. A subscription receives only the sends that agree
// on all three; `Send<Page>(page, "x")` never reaches a subscription made
// with `Subscribe<Page, int>(..., "x", ...)`.
//
// A subscriber is known by its address and may subscribe once per message
// key; subscribing again replaces the handler. It unsubscribes under the same
// key before it goes. Unsubscribing during a delivery stops the delivery to
// that subscription at once, even when this very send would have reached it
// later; subscriptions made during a delivery receive the next sends.
//
// Main thread only (the handlers change page elements).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <utility>

namespace plat::tk {

class MessageCentre {
public:
    template <class TSender>
    static void Subscribe(const void* subscriber, std::string message, std::function<void(TSender&)> callback) {
        add(subscriber, Key{std::move(message), typeid(TSender), typeid(void)},
            [callback = std::move(callback)](void* sender, const void*) { callback(*static_cast<TSender*>(sender)); });
    }

    template <class TSender, class TArgs>
    static void Subscribe(const void* subscriber, std::string message,
                          std::function<void(TSender&, const TArgs&)> callback) {
        add(subscriber, Key{std::move(message), typeid(TSender), typeid(TArgs)},
            [callback = std::move(callback)](void* sender, const void* args) {
                callback(*static_cast<TSender*>(sender), *static_cast<const TArgs*>(args));
            });
    }

    template <class TSender>
    static void Unsubscribe(const void* subscriber, const std::string& message) {
        remove(subscriber, Key{message, typeid(TSender), typeid(void)});
    }

    template <class TSender, class TArgs>
    static void Unsubscribe(const void* subscriber, const std::string& message) {
        remove(subscriber, Key{message, typeid(TSender), typeid(TArgs)});
    }

    template <class TSender>
    static void Send(TSender& sender, const std::string& message) {
        deliver(Key{message, typeid(TSender), typeid(void)}, const_cast<void*>(static_cast<const void*>(&sender)),
                nullptr);
    }

    template <class TSender, class TArgs>
    static void Send(TSender& sender, const std::string& message, const TArgs& args) {
        deliver(Key{message, typeid(TSender), typeid(TArgs)}, const_cast<void*>(static_cast<const void*>(&sender)),
                &args);
    }

    // How many subscriptions there are now (for tests and leak checks).
    static size_t subscriptionCount();
    // Drops every subscription (the harness does between tests).
    static void clear();

private:
    struct Key {
        std::string name;
        std::type_index sender;
        std::type_index args;
    };
    using Handler = std::function<void(void* sender, const void* args)>;
    static void add(const void* subscriber, Key key, Handler handler);
    static void remove(const void* subscriber, const Key& key);
    static void deliver(const Key& key, void* sender, const void* args);
};

}  // namespace plat::tk
