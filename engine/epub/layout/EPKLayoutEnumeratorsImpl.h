// CEPKLayoutEnumeratorsImpl, the page's enumerator of its page items. It
// reads the page slot in place and takes no lock, so it sees entries added
// after it was made; it is valid while the page slot exists.
#pragma once

#include <cstddef>
#include <cstdint>

#include "epub/layout/IEPKLayoutEnumerator.h"

struct EKPageSlot;

class CEPKLayoutEnumeratorsImpl : public IEPKLayoutEnumerator {
public:
    // slot may be null: the walk is then empty.
    explicit CEPKLayoutEnumeratorsImpl(const EKPageSlot* slot) : m_slot(slot) {}
    ~CEPKLayoutEnumeratorsImpl() override = default;

    bool Next() override;
    void GetCurrent(EKPageItem* item) override;

private:
    const EKPageSlot* m_slot;  // not owned
    size_t m_current = 0;
    size_t m_next = 0;
    uint8_t m_started = 0;
};
