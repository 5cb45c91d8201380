// The style table of the logical structure: the piece styles that
// paragraphs and pieces name by ID, read from the style table part.
#pragma once

#include "drux/core/XPLObject.h"
#include "foundation/UnicodeString.h"

#include <cstdint>
#include <vector>

class CXPLPieceStyle;

class CXPLStyleTable : public CXPLObject {
public:
    CXPLStyleTable() = default;
    ~CXPLStyleTable() override;

    int32_t GetObjectKind() const override;

    // The first style of the ID among those in the table, or null.
    CXPLPieceStyle* FindStyle(int64_t id) const;
    // Reads the style table part (PartPath) into the table. 0 or a code:
    // 5 without a context or path, 21030617 without a tree for the
    // document's version.
    int ReadPart();

    CUnicodeString PartPath;
    // Which of a text unit's own values reflow keeps over the styles': bit
    // 0 its font, 1 its size, 2 and 3 the font's own weight and slant.
    uint32_t OverrideFlags = 0xFFFFFFFFu;
    std::vector<CXPLPieceStyle*> PieceStyles;  // owned
};
