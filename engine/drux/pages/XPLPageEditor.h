// The editor of a page: the end of the change notices of the page's content
// and the keeper of the page's modified state. Importing, rotating and
// saving pages come with the page editing model.
#pragma once

#include "drux/core/XPLObject.h"

class CXPLPage;

class CXPLPageEditor : public CXPLTrackingEditorObject {
public:
    explicit CXPLPageEditor(CXPLObject* page) : CXPLTrackingEditorObject(page) {}
};
