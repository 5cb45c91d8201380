#include "epub/layout/EKDecorationStore.h"

void ClearDecorations(EKDecorationStore& store)
{
    store.bordersOver.clear();
    store.bordersUnder.clear();
    store.backgroundsOver.clear();
    store.backgroundsUnder.clear();
    store.recordCount = 0;
    store.limitReported = false;
}
