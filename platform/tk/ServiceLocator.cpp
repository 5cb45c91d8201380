// The service locator's table.
#include "tk/ServiceLocator.h"

#include <map>
#include <mutex>

#include "core/Env.h"

namespace plat::tk {

namespace {

struct LocatorTable {
    std::mutex mutex;
    // The type is erased here, so the key must be the very interface the pointer was converted
    // from; `get` casts back to it unchecked.
    std::map<std::type_index, std::shared_ptr<void>> services;
};

LocatorTable& Table() {
    static auto* table = new LocatorTable();  // lives for the process
    static std::once_flag registered;
    // Registers the clean-up once, on the first use of the table, whichever thread gets there
    // first.
    std::call_once(registered, [] { SingletonRegistry::add("ServiceLocator", [] { ServiceLocator::clear(); }); });
    return *table;
}

}  // namespace

void ServiceLocator::clear() {
    std::map<std::type_index, std::shared_ptr<void>> old;
    LocatorTable& table = Table();
    {
        std::lock_guard<std::mutex> hold(table.mutex);
        old.swap(table.services);
    }
    // The services go outside the lock: their destructors may look others up.
}

void ServiceLocator::put(std::type_index type, std::shared_ptr<void> service) {
    // Declared before the lock, so it is destroyed after the unlock. The replaced service's
    // destructor may then call the locator without deadlocking on this non-recursive mutex.
    std::shared_ptr<void> old;
    LocatorTable& table = Table();
    std::lock_guard<std::mutex> hold(table.mutex);
    auto it = table.services.find(type);
    if (it != table.services.end()) {
        old = std::move(it->second);
        table.services.erase(it);
    }
    // A null service ends as a plain removal; no null entry is ever stored.
    if (service) table.services.emplace(type, std::move(service));
}

std::shared_ptr<void> ServiceLocator::find(std::type_index type) {
    LocatorTable& table = Table();
    std::lock_guard<std::mutex> hold(table.mutex);
    auto it = table.services.find(type);
    // The pointer is copied under the lock, so the caller's service stays alive even if another
    // thread replaces it right after.
    return it == table.services.end() ? nullptr : it->second;
}

}  // namespace plat::tk
