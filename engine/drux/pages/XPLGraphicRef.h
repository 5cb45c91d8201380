// The graphic reference of pages: a unit that places another unit of the
// resources on a page (or in a control's caption) by its unit ID, with a
// matrix, drawing parameters and optional clips. The referenced unit is
// found when the content's resources are bound; drawing comes later.
#pragma once

#include "drux/core/XPLBaseUnit.h"
#include "foundation/DKTypes.h"
#include "foundation/UnicodeString.h"

#include <cstdint>
#include <vector>

class CXPLClip;
class CXPLGraphicUnit;

class CXPLGraphicRef : public CXPLBaseUnit {
public:
    CXPLGraphicRef() = default;
    // Frees the anchor name and destroys every clip.
    ~CXPLGraphicRef() override;

    int32_t GetUnitKind() const override { return kXPLUnitGraphicRef; }

    // The end of a reference's element. A document of a version below 1.1
    // has no IDs on its references: the reference takes the next temporary
    // (negative) ID of the context. Every clip then takes the reference as
    // its owner. Always 0.
    int CompleteLoad();
    const __DK_MATRIX* GetCTM() const { return &CTM; }

    int64_t BaseRef = 0;    // unit ID of the referenced unit
    int64_t DrawParam = 0;  // unit ID of a drawing parameter; 0 for none
    __DK_MATRIX CTM{1, 0, 0, 1, 0, 0};
    CUnicodeString* AnchorName = nullptr;       // owned; null when absent
    std::vector<CXPLClip*>* Clips = nullptr;    // owned, with the clips
    CXPLGraphicUnit* Unit = nullptr;            // not owned; the bound BaseRef unit, null until bound
};
