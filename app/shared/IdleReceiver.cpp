// The idle receiver.
#include <mutex>

#include "core/Env.h"
#include "shared/PlatformServices.h"
#include "shared/WideRecord.h"
#include "tk/ServiceLocator.h"

namespace app {

namespace {

// Keeps one ServiceB, looked up at the first use and shared by all receivers under one mutex,
// while received values are ignored. The registered callback empties the slot, so the next use
// looks the service up and registers again.
struct IdleReceiverSlot {
    std::mutex mutex;
    bool lookedUp = false;
    std::shared_ptr<ServiceB> service;
};

IdleReceiverSlot& IdleReceiverState() {
    static auto* slot = new IdleReceiverSlot();
    return *slot;
}

std::shared_ptr<ServiceB> IdleReceiverLookUp() {
    IdleReceiverSlot& slot = IdleReceiverState();
    std::lock_guard<std::mutex> hold(slot.mutex);
    if (!slot.lookedUp) {
        slot.lookedUp = true;
        slot.service = plat::tk::ServiceLocator::get<ServiceB>();
        plat::SingletonRegistry::add("IdleReceiver", [] {
            // Declared before the lock, so it is destroyed after the unlock: if this was the last
            // reference, the service's destructor runs without the mutex held.
            std::shared_ptr<ServiceB> old;
            IdleReceiverSlot& again = IdleReceiverState();
            std::lock_guard<std::mutex> relock(again.mutex);
            again.lookedUp = false;
            old.swap(again.service);
        });
    }
    return slot.service;
}

}  // namespace

IdleReceiver::IdleReceiver() { IdleReceiverLookUp(); }

void IdleReceiver::Receive(const plat::Value&) {}

std::shared_ptr<ServiceB> IdleReceiver::KeptService() { return IdleReceiverLookUp(); }

}  // namespace app
