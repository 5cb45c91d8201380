/*
 * Pairs content providers with block processors from the book's callback and keeps each pair in a
 * map under a rising id. Creation and teardown both reach the callback through the layout
 * processor's context, so a layout given to the manager must outlive it.
 */
#include "epub/layout/EKVeskManager.h"

#include <new>

#include "epub/book/E2DBookCallBack.h"
#include "epub/layout/EKLayoutProcessor.h"

CEKVeskManager::~CEKVeskManager()
{
    CE2DBookCallBack* callback = m_layout ? m_layout->GetContext().callback : nullptr;
    for (auto& entry : m_slots) {
        EKLayoutSlot& slot = *entry.second;
        slot.provider.reset();
        if (callback && slot.processor)
            callback->DestroyBlockProcessor(slot.processor);
        slot.processor = nullptr;
    }
    m_slots.clear();
}

EKLayoutSlot* CEKVeskManager::AcquireSlot()
{
    CE2DBookCallBack* callback = m_layout ? m_layout->GetContext().callback : nullptr;
    auto slot = std::unique_ptr<EKLayoutSlot>(new (std::nothrow) EKLayoutSlot);
    if (!slot || !callback)
        return nullptr;
    // A failed attempt uses up its id too: after two failures the first slot kept has id 3.
    slot->id = ++m_counter;
    slot->provider.reset(new (std::nothrow) EKContentProvider(m_layout));
    if (slot->provider)
        slot->processor = callback->CreateBlockProcessor(slot->provider.get(), &EKContentProvider::NextPiece);
    if (!slot->provider || !slot->processor) {
        slot->provider.reset();
        if (slot->processor)
            callback->DestroyBlockProcessor(slot->processor);
        return nullptr;
    }
    // Taken before the move, which leaves slot null.
    EKLayoutSlot* result = slot.get();
    m_slots.emplace(result->id, std::move(slot));
    return result;
}
