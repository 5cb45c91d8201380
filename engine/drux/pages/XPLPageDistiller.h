// The distiller of a page: finds text runs, images and actions at points
// and in rectangles of the page. The page makes it on first request and
// drops it with its cached data; what it finds comes with the text
// selection model.
#pragma once

#include "foundation/EosSync.h"

class CXPLPage;

class CXPLPageDistiller {
public:
    CXPLPageDistiller(CXPLPage* page, EosRWLockHandle pageLock) : Page(page), PageLock(pageLock) {}

    CXPLPage* Page;             // not owned
    EosRWLockHandle PageLock;   // not owned: taken before the distiller's own
};
