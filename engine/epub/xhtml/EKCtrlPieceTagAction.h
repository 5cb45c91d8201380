// CEKCtrlPieceTagAction, the action of the elements that add a marker pair
// of one kind (blocks, lists, list items, tables and their parts, ruby and
// its parts) or a single empty element (br, hr), with the table, cell and
// break records they carry.
#pragma once

#include <cstdint>

#include "epub/xhtml/EKXMLTagActionBase.h"

class CEKCtrlPieceTagAction : public CEKXMLTagActionBase {
public:
    // kind: the start marker's kind; the end marker is kind + 1, except for
    // kind 4, which has none.
    CEKCtrlPieceTagAction(int32_t elementId, uint32_t kind) : CEKXMLTagActionBase(elementId), m_kind(kind) {}

    void OnTagStart(CE2DBookPageParser& parser, const wchar_t* const* attributes) const override;
    void OnTagEnd(CE2DBookPageParser& parser) const override;

private:
    uint32_t m_kind;
};
