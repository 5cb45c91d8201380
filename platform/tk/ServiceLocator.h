// The toolkit's service locator: the platform layer registers its services
// (files, folders, documents, ...) under the interface type the shared logic
// asks for, and a lookup by that type gives the registered object, or none
// when nothing is registered. Process-wide; any thread; the test harness
// empties it between tests.
#pragma once

#include <memory>
#include <typeindex>

namespace plat::tk {

class ServiceLocator {
public:
    // Registers `service` as the implementation of interface `I`, replacing
    // an earlier one; a null service removes the registration.
    template <class I>
    static void registerService(std::shared_ptr<I> service) {
        put(std::type_index(typeid(I)), std::static_pointer_cast<void>(std::move(service)));
    }
    // The implementation registered for `I`, or null.
    template <class I>
    static std::shared_ptr<I> get() {
        return std::static_pointer_cast<I>(find(std::type_index(typeid(I))));
    }
    template <class I>
    static void remove() {
        put(std::type_index(typeid(I)), nullptr);
    }
    // Forgets every registration.
    static void clear();

private:
    static void put(std::type_index type, std::shared_ptr<void> service);
    static std::shared_ptr<void> find(std::type_index type);
};

}  // namespace plat::tk
