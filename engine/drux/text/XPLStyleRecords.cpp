#include "drux/text/XPLStyleRecords.h"

#include "drux/core/XPLContainerFile.h"

namespace {

template <typename T>
void Free(T*& value)
{
    delete value;
    value = nullptr;
}

}  // namespace

__XPL_TEXTCOLOR::~__XPL_TEXTCOLOR()
{
    Free(Text);
    Free(Value);
}

__XPL_STYLELINESTYLE::~__XPL_STYLELINESTYLE()
{
    Free(LineWidth);
    Free(Color);
    Free(Type);
}

void __XPL_STYLELINESTYLE::Clear()
{
    LineWidth = nullptr;
    Color = nullptr;
    Type = nullptr;
}

__XPL_STYLEBORDER::~__XPL_STYLEBORDER()
{
    Free(Left);
    Free(Right);
    Free(Top);
    Free(Bottom);
}

void __XPL_STYLEBORDER::Clear()
{
    Left = nullptr;
    Right = nullptr;
    Top = nullptr;
    Bottom = nullptr;
}

__XPL_EDGEDISTANCE::~__XPL_EDGEDISTANCE()
{
    Free(Left);
    Free(Right);
    Free(Top);
    Free(Bottom);
}

void __XPL_EDGEDISTANCE::Clear()
{
    Left = nullptr;
    Right = nullptr;
    Top = nullptr;
    Bottom = nullptr;
}

__XPL_PIECESTYLEBACKGROUND::~__XPL_PIECESTYLEBACKGROUND()
{
    Free(BgColor);
    Free(BgImage);
}

void __XPL_PIECESTYLEBACKGROUND::Clear()
{
    BgColor = nullptr;
    BgImage = nullptr;
}

__XPL_PIECESTYLETEXT::~__XPL_PIECESTYLETEXT()
{
    Free(ColorData);
    Free(Color);
    Free(Align);
    Free(Indent);
    Free(LineGap);
    Free(ParaSpacing);
}

void __XPL_PIECESTYLETEXT::Clear()
{
    ColorData = nullptr;
    Color = nullptr;
    Align = nullptr;
    Indent = nullptr;
    LineGap = nullptr;
    ParaSpacing = nullptr;
}

__XPL_STYLECONTAINER::~__XPL_STYLECONTAINER()
{
    Free(HAlign);
    Free(VAlign);
    Free(Padding);
}

void __XPL_STYLECONTAINER::Clear()
{
    HAlign = nullptr;
    VAlign = nullptr;
    Padding = nullptr;
}

__XPL_STYLEBLOCK::~__XPL_STYLEBLOCK()
{
    Free(WidthOp);
    Free(HeightOp);
    Free(VAlignInline);
    Free(Background);
    Free(Border);
    Free(Margin);
    Free(Container);
}

void __XPL_STYLEBLOCK::Clear()
{
    WidthOp = nullptr;
    HeightOp = nullptr;
    VAlignInline = nullptr;
    Background = nullptr;
    Border = nullptr;
    Margin = nullptr;
    Container = nullptr;
}
