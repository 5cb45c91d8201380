// A piece style: the display attributes of pieces of reflowed text. Styles
// are units of the style table; a style may inherit from a base style.
#pragma once

#include "drux/core/XPLBaseUnit.h"
#include "drux/schema/Enumerations.h"
#include "foundation/UnicodeString.h"

#include <cstdint>

class CXPLPieceStyle : public CXPLBaseUnit {
public:
    CXPLPieceStyle() = default;
    ~CXPLPieceStyle() override;

    int32_t GetUnitKind() const override { return kXPLUnitPieceStyle; }

    CUnicodeString* Name = nullptr;     // owned; null while not given
    XEK_PIECE_TYPE Type = XEK_PIECE_TYPE(0);
    int64_t BaseID = 0;                 // 0: no base
    CXPLPieceStyle* BaseStyle = nullptr;  // not owned
};
