/*
 * Frees the entries a reference list owns.
 */
#include "drux/text/XPLRuby.h"

CXPLReferenceObjList::~CXPLReferenceObjList()
{
    for (XPL_PIECEREFOBJ*& entry : ReferenceObjs) {
        // Derived entries destruct virtually; null is harmless.
        delete entry;
        entry = nullptr;
    }
}
