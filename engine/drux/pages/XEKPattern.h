// IXEKPattern and IXEKPatternEditor: the kit's faces of a pattern unit
// (identifier 64) and of its editor (identifier 150).
#pragma once

#include "drux/core/XEKUnknown.h"
#include "foundation/DKTypes.h"

#include <cstdint>

class IXEKContent;

class IXEKPattern : public IXEKUnknown {
public:
    virtual double GetWidth() = 0;
    virtual double GetHeight() = 0;
    virtual __DK_POS GetViewportOrg() = 0;
    // The step when set, else the cell's size (0 without a cell).
    virtual double GetXStep() = 0;
    virtual double GetYStep() = 0;
    // 0 Normal, 1 Row, 2 Column, 3 RowAndColumn.
    virtual int32_t GetReflectMethod() = 0;
    // 0 without a cell.
    virtual double GetCellWidth() = 0;
    virtual double GetCellHeight() = 0;
    // The cell's content, or null.
    virtual IXEKContent* GetCellContent() = 0;
};

class IXEKPatternEditor : public IXEKUnknown {
public:
    // Each stores the value as given and sends the change notice; 0. The
    // cell's size needs a cell (5 without one).
    virtual int SetWidth(double width) = 0;
    virtual int SetHeight(double height) = 0;
    virtual int SetViewportOrg(const __DK_POS& origin) = 0;
    virtual int SetXStep(double step) = 0;
    virtual int SetYStep(double step) = 0;
    // Values of 4 and above store 0.
    virtual int SetReflectMethod(int32_t method) = 0;
    virtual int SetCellWidth(double width) = 0;
    virtual int SetCellHeight(double height) = 0;
};
