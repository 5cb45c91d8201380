// A piece style: the display attributes of pieces of reflowed text. Styles
// are kept in the style table; a style may inherit from a base style.
#pragma once

#include "drux/core/XPLBaseUnit.h"
#include "drux/schema/Enumerations.h"
#include "drux/text/XPLStyleRecords.h"
#include "foundation/UnicodeString.h"

#include <cstdint>
#include <vector>

class CXPLStyleTable;

class CXPLPieceStyle : public CXPLBaseUnit {
public:
    CXPLPieceStyle() = default;
    ~CXPLPieceStyle() override;

    int32_t GetUnitKind() const override { return kXPLUnitPieceStyle; }

    // The end hook of a style of the table: finds the base style (none when
    // the ID names no style read before, or when its chain would come back
    // here), moves the colour read into the text record, moves a background
    // or margin given directly under the style into the block unless the
    // block has its own, and locates the block's background image against
    // the table's folder. Never fails.
    int CompleteLoad(CXPLStyleTable* table);

    // The first font, or null.
    const __XPL_PIECESTYLEFONT* GetTextFont() const { return Fonts.empty() ? nullptr : Fonts.front(); }

    CUnicodeString* Name = nullptr;     // owned; null while not given
    XEK_PIECE_TYPE Type = XEK_PIECE_TYPE(0);
    int64_t BaseID = 0;                 // 0: no base
    CXPLPieceStyle* BaseStyle = nullptr;  // not owned
    __XPL_PIECESTYLETEXT* Text = nullptr;               // owned
    std::vector<__XPL_PIECESTYLEFONT*> Fonts;           // owned
    __XPL_PIECESTYLEBACKGROUND* Background = nullptr;   // owned; as read, before the block
    __XPL_EDGEDISTANCE* Margin = nullptr;               // owned; as read, before the block
    __XPL_STYLEBLOCK* Block = nullptr;                  // owned
};
