// The editor of a pattern unit: it sets the pattern's size, origin, steps,
// reflection and cell size, gives a new pattern its empty cell, and writes
// the "Pattern" element (the caller opens and closes it).
#pragma once

#include "drux/pages/XEKPattern.h"
#include "drux/pages/XPLGraphicUnit.h"
#include "drux/pages/XPLPattern.h"

#include <cstdint>

// Result codes of the editor's call sites.
enum : int {
    kXPLPatternCellNoEditor = 21120048,
    kXPLPatternCellPrepare = 21120049,
    kXPLPatternWriteNoCell = 21120061,
    kXPLPatternWriteCommon = 21120062,
    kXPLPatternWriteWidth = 21120066,
    kXPLPatternWriteHeight = 21120069,
    kXPLPatternWriteOrigin = 21120073,
    kXPLPatternWriteXStep = 21120077,
    kXPLPatternWriteYStep = 21120081,
    kXPLPatternWriteColumn = 21120087,
    kXPLPatternWriteRow = 21120090,
    kXPLPatternWriteRowAndColumn = 21120093,
    kXPLPatternWriteElements = 21120102,
    kXPLPatternWriteNoCellEditor = 21120105,
    kXPLPatternWriteCellStart = 21120106,
    kXPLPatternWriteCellWidth = 21120108,
    kXPLPatternWriteCellHeight = 21120110,
    kXPLPatternWriteLayers = 21120111,
    kXPLPatternWriteCellEnd = 21120112,
};

class CXPLPatternEditor : public CXPLGraphicUnitEditor, public IXEKPatternEditor {
public:
    explicit CXPLPatternEditor(CXPLPattern* pattern) : CXPLGraphicUnitEditor(pattern) {}

    CXPLPattern* GetPattern() const { return static_cast<CXPLPattern*>(Object); }

    // 64 the pattern's IXEKPattern, 150 this face, then the graphic unit
    // editor's answers.
    void* QueryInterface(int32_t identifier) override;
    // The cell's content attaches first, then the unit.
    void AttachContext(CXPLDocContext& context) override;
    // The common attributes, "Width" and "Height" (1080 when not
    // positive), "ViewportOrg" when it is not the origin, the steps that
    // are set, positive and differ from the cell's size, "ReflectMethod"
    // unless Normal, the common elements, then "CellContent" with its size
    // (1081 when not positive) and layers. 21120061 without a cell.
    int WriteXML(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version) override;

    // A pattern without a cell gets an empty one (size 0 by 0) with its
    // body layer: 21120048 when the cell's editor is refused, 21120049 when
    // the layer cannot be made. 0.
    int CreateCellContent();

    // ---- IXEKPatternEditor --------------------------------------------------------
    int SetWidth(double width) override;
    int SetHeight(double height) override;
    int SetViewportOrg(const __DK_POS& origin) override;
    int SetXStep(double step) override;
    int SetYStep(double step) override;
    int SetReflectMethod(int32_t method) override;
    int SetCellWidth(double width) override;
    int SetCellHeight(double height) override;
};
