// The content of one cell of a pattern, with the cell's size.
#pragma once

#include "drux/pages/XPLContent.h"

class CXPLPatternCellContent : public CXPLContent {
public:
    double CellWidth = 0;
    double CellHeight = 0;
};
