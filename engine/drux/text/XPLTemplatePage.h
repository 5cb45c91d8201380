// A template page of a document: a unit of the document's common data that
// names the part of a page drawn behind (or in front of) the content of
// the pages that list the template. The page itself is loaded on first use,
// which comes with the page model.
#pragma once

#include "drux/core/XPLBaseUnit.h"
#include "drux/schema/Enumerations.h"
#include "foundation/UnicodeString.h"

#include <cstdint>

class CXPLPage;

class CXPLTemplatePage : public CXPLBaseUnit {
public:
    CXPLTemplatePage() = default;

    int32_t GetUnitKind() const override { return kXPLUnitTemplatePage; }

    CUnicodeString BaseLoc;  // the template's page part; absolute once the document is loaded
    CUnicodeString Name;
    XEK_TEMPLATEPAGEZORDER_TYPE ZOrderType = XEK_TEMPLATEPAGEZORDER_TYPE(1);  // background
    // The template's own page (page number 0), drawn behind or in front of
    // the pages that list the template. Not owned here: whoever loads the
    // template's page keeps it.
    CXPLPage* Page = nullptr;
};
