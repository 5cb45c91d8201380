// The referenced objects of a piece and the rubies of a ruby group.
#pragma once

#include "drux/core/XPLObject.h"

#include <cstdint>
#include <vector>

// A referenced object of a piece: a style and the IDs of the units it
// refers to.
struct XPL_PIECEREFOBJ {
    virtual ~XPL_PIECEREFOBJ() = default;

    int32_t StyleID = 0;
    std::vector<int64_t> RefIDList;
};

// A referenced object that lies on a page.
struct XPL_REFPAGEOBJ : XPL_PIECEREFOBJ {
    int32_t PageID = 0;
};

// A list of referenced objects (a model object, kind 48); it owns its entries.
class CXPLReferenceObjList : public CXPLObject {
public:
    CXPLReferenceObjList() = default;
    ~CXPLReferenceObjList() override;

    int32_t GetObjectKind() const override { return 48; }

    std::vector<XPL_PIECEREFOBJ*> ReferenceObjs;  // entries owned
};

// One ruby of a ruby group (a model object without editor, kind 49): the
// guide text and the base it annotates.
class XPL_RUBY : public CXPLObject {
public:
    XPL_RUBY() = default;
    // Destroys the base, then the guide text (reverse declaration order).
    ~XPL_RUBY() override = default;

    int32_t GetObjectKind() const override { return 49; }
    CXPLEditorObject* GetEditor() override { return nullptr; }

    CXPLReferenceObjList GuideText;
    CXPLReferenceObjList Base;
};
