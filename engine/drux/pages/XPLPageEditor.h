// The editor of a page: the end of the change notices of the page's content
// and the keeper of the page's modified state. Importing, rotating and
// saving pages come with the page editing model.
#pragma once

#include "drux/core/XPLObject.h"

class CXPLPage;
class CXPLPagePieceManager;

class CXPLPageEditor : public CXPLTrackingEditorObject {
public:
    explicit CXPLPageEditor(CXPLObject* page) : CXPLTrackingEditorObject(page) {}

    // The page's piece manager, marked to build anew: the page may have
    // changed since it last looked.
    CXPLPagePieceManager* GetPieceManager();
};
