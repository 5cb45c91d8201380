// The lazily made, process-wide single instances of the shared logic's
// services (`Instance`): made on first use by one thread while others wait,
// then shared. Each registers a reset with plat::SingletonRegistry, so that
// the test harness gives every test fresh ones; holders of the old instance
// keep it until they let it go.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "core/Env.h"

namespace app {

template <class T>
class LazyInstance {
public:
    explicit LazyInstance(std::string name) : m_name(std::move(name)) {}

    // The instance, made by `make` on first use. A failure of `make` is
    // thrown to the caller and the next call tries again.
    std::shared_ptr<T> get(const std::function<std::shared_ptr<T>()>& make) {
        std::lock_guard<std::mutex> hold(m_mutex);
        if (!m_instance) {
            m_instance = make();
            plat::SingletonRegistry::add(m_name, [this] { reset(); });
        }
        return m_instance;
    }

    void reset() {
        std::shared_ptr<T> old;
        std::lock_guard<std::mutex> hold(m_mutex);
        old.swap(m_instance);
        // `old` goes after the lock: its destructor may take other locks.
    }

private:
    std::string m_name;
    std::mutex m_mutex;
    std::shared_ptr<T> m_instance;
};

}  // namespace app
