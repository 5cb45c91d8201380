#include "drux/text/XPLStyleRecords.h"

#include "drux/core/XPLContainerFile.h"

namespace {

// Deletes what each pointer holds, in the order given, and nulls it.
template <typename... T>
void Free(T*&... values)
{
    ((delete values, values = nullptr), ...);
}

// Nulls each pointer without deleting anything.
template <typename... T>
void Forget(T*&... values)
{
    ((values = nullptr), ...);
}

}  // namespace

__XPL_TEXTCOLOR::~__XPL_TEXTCOLOR()
{
    Free(Text, Value);
}

__XPL_STYLELINESTYLE::~__XPL_STYLELINESTYLE()
{
    Free(LineWidth, Color, Type);
}

void __XPL_STYLELINESTYLE::Clear()
{
    Forget(LineWidth, Color, Type);
}

__XPL_STYLEBORDER::~__XPL_STYLEBORDER()
{
    Free(Left, Right, Top, Bottom);
}

void __XPL_STYLEBORDER::Clear()
{
    // The line the border inherits is forgotten too, or the destructor
    // would still free it.
    __XPL_STYLELINESTYLE::Clear();
    Forget(Left, Right, Top, Bottom);
}

__XPL_EDGEDISTANCE::~__XPL_EDGEDISTANCE()
{
    Free(Left, Right, Top, Bottom);
}

void __XPL_EDGEDISTANCE::Clear()
{
    Forget(Left, Right, Top, Bottom);
}

__XPL_PIECESTYLEBACKGROUND::~__XPL_PIECESTYLEBACKGROUND()
{
    Free(BgColor, BgImage);
}

void __XPL_PIECESTYLEBACKGROUND::Clear()
{
    Forget(BgColor, BgImage);
}

__XPL_PIECESTYLETEXT::~__XPL_PIECESTYLETEXT()
{
    Free(ColorData, Color, Align, Indent, LineGap, ParaSpacing);
}

void __XPL_PIECESTYLETEXT::Clear()
{
    Forget(ColorData, Color, Align, Indent, LineGap, ParaSpacing);
}

__XPL_STYLECONTAINER::~__XPL_STYLECONTAINER()
{
    Free(HAlign, VAlign, Padding);
}

void __XPL_STYLECONTAINER::Clear()
{
    Forget(HAlign, VAlign, Padding);
}

__XPL_STYLEBLOCK::~__XPL_STYLEBLOCK()
{
    Free(WidthOp, HeightOp, VAlignInline, Background, Border, Margin, Container);
}

void __XPL_STYLEBLOCK::Clear()
{
    Forget(WidthOp, HeightOp, VAlignInline, Background, Border, Margin, Container);
}
