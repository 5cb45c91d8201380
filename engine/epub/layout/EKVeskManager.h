// CEKVeskManager, the maker of a layout processor's layout slots: each slot
// is a content provider for the processor with an HTML block processor from
// the book's callback that pulls its content from that provider. The
// manager owns its slots and gives their block processors back through the
// callback when it goes.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "epub/layout/EKLayoutSlot.h"

class CEKLayoutProcessor;

class CEKVeskManager {
public:
    explicit CEKVeskManager(CEKLayoutProcessor* layout) : m_layout(layout) {}
    virtual ~CEKVeskManager();

    CEKVeskManager(const CEKVeskManager&) = delete;
    CEKVeskManager& operator=(const CEKVeskManager&) = delete;

    // A new slot, kept by the manager; null when the callback gives no block
    // processor.
    EKLayoutSlot* AcquireSlot();
    int32_t GetSlotCount() const { return static_cast<int32_t>(m_slots.size()); }

private:
    CEKLayoutProcessor* m_layout;  // not owned
    std::map<int32_t, std::unique_ptr<EKLayoutSlot>> m_slots;
    int32_t m_counter = 0;
};
