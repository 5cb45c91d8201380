// A progress receiver: whoever does the work (on any thread) reports values
// through `report`, and the handler gets each of them on the main loop, in
// the order reported, after the work posted before it. The receiver may be
// copied into the work; the handler lives as long as any copy.
#pragma once

#include <functional>
#include <memory>
#include <utility>

#include "core/Runtime.h"

namespace plat::tk {

template <class T>
class Progress {
public:
    explicit Progress(std::function<void(const T&)> handler)
        : m_handler(std::make_shared<std::function<void(const T&)>>(std::move(handler))) {}

    void report(T value) const {
        MainLoop::main().post([handler = m_handler, value = std::move(value)] {
            if (*handler) (*handler)(value);
        });
    }

private:
    std::shared_ptr<std::function<void(const T&)>> m_handler;
};

}  // namespace plat::tk
