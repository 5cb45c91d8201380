/*
 * Empties a chapter's decoration store, either whole or just for the pages up to a given number.
 */
#include "epub/layout/EKDecorationStore.h"

#include <iterator>

void ClearDecorations(EKDecorationStore& store)
{
    store.bordersOver.clear();
    store.bordersUnder.clear();
    store.backgroundsOver.clear();
    store.backgroundsUnder.clear();
    store.recordCount = 0;
    store.limitReported = false;
}

void ClearDecorationsThrough(EKDecorationStore& store, int32_t last)
{
    for (EKBorderMap* borders : {&store.bordersOver, &store.bordersUnder}) {
        for (auto it = borders->begin(); it != borders->end();) {
            EKBorderPages& pages = it->second;
            // Borders are keyed by appearance first and page second, so each appearance is trimmed
            // separately; one left without pages is erased, so that IsEmpty can become true.
            pages.erase(pages.begin(), pages.upper_bound(last));
            it = pages.empty() ? borders->erase(it) : std::next(it);
        }
    }
    for (EKBackgroundMap* backgrounds : {&store.backgroundsOver, &store.backgroundsUnder})
        backgrounds->erase(backgrounds->begin(), backgrounds->upper_bound(last));
}
