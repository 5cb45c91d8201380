// The text pieces of a text unit on a fixed DRUX page, as the DRUX engine's
// anchor services read them: the visible text unit a graphic reference
// places, a piece's character count and the right edge of one of its
// characters.
#pragma once

#include <cstdint>
#include <cwchar>

#include "drux/core/XEKIdentifiers.h"
#include "drux/pages/XEKGraphicRef.h"
#include "drux/pages/XEKGraphicUnit.h"
#include "drux/pages/XPLPage.h"
#include "drux/text/XEKText.h"

// The visible text unit a reference of the page places, or null.
inline IXEKText* DRUXEngineTextOfRef(CXPLPage* page, int64_t refID, IXEKGraphicRef** reference = nullptr) {
    IXEKGraphicRef* ref = page ? page->FindGraphicRef(refID) : nullptr;
    IXEKGraphicUnit* unit = ref ? ref->GetGraphicUnit() : nullptr;
    if (!unit || unit->IsInvisible()) return nullptr;
    if (reference) *reference = ref;
    return static_cast<IXEKText*>(unit->QueryInterface(kXEKIIDText));
}

// The characters of a text piece.
inline uint32_t DRUXEngineTextPieceLength(const __DK_TEXTCODEINFO& piece) {
    return piece.Text ? static_cast<uint32_t>(std::wcslen(piece.Text)) : 0;
}

// The right edge of character i of a piece of n characters: its end
// position, or, for a piece not measured, its share of the piece's box.
inline double DRUXEngineRightEdge(const __DK_TEXTCODEINFO& piece, uint32_t n, uint32_t i) {
    if (piece.EndPositions) return piece.EndPositions[i];
    return piece.Box.x0 + (piece.Box.x1 - piece.Box.x0) * (static_cast<double>(i) + 1) / static_cast<double>(n);
}
