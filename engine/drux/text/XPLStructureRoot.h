// The logical structure of a document: its stories with their sections and
// paragraphs, read from the structure part or built from the pages.
#pragma once

#include "drux/core/XPLObject.h"
#include "foundation/UnicodeString.h"

#include <cstdint>

class CXPLStructureView;

class CXPLStructureRoot : public CXPLObject {
public:
    CXPLStructureRoot() = default;
    ~CXPLStructureRoot() override;

    int32_t GetObjectKind() const override { return 52; }

    // Rebuilds the structure that was built from the pages (a stored
    // structure stays as read). 0 or a code.
    int RebuildStructure();
    // The view over the structure, or null while none was made.
    CXPLStructureView* GetStructureView() const { return View; }

    CUnicodeString PartPath;
    CUnicodeString Styles;
    int32_t Mode = 0;  // 0 stored structure, 1 built structure

private:
    CXPLStructureView* View = nullptr;  // owned once views exist
};
