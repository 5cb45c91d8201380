#include "drux/text/XPLPieceStyle.h"

CXPLPieceStyle::~CXPLPieceStyle()
{
    delete Name;
}
