// The style table part: the piece styles of the logical structure with
// their text, fonts and block layout.
#include "drux/trees/XPLSchemaBlocks.h"
#include "drux/trees/XPLSchemaBuilders.h"
#include "drux/trees/XPLSchemaSet.h"
#include "drux/text/XPLPieceStyle.h"
#include "drux/text/XPLStyleTable.h"

namespace {

void BuildStyleText(XPLElementRef& style)
{
    XPLElementRef text = style.Element(L"Text", kXPLOptionalOnce);
    text.NewOwned(&CXPLPieceStyle::Text);
    BuildTextColorSchema(text, L"Color", kXPLOptionalOnce, XPLGate()).NewOwned(&__XPL_PIECESTYLETEXT::ColorData);
    text.Element(L"Align", kXPLOptionalOnce).Optional(&__XPL_PIECESTYLETEXT::Align);
    text.Element(L"Indent", kXPLOptionalOnce).Optional(&__XPL_PIECESTYLETEXT::Indent);
    text.Element(L"LineGap", kXPLOptionalOnce).Optional(&__XPL_PIECESTYLETEXT::LineGap);
    text.Element(L"ParaSpacing", kXPLOptionalOnce).Optional(&__XPL_PIECESTYLETEXT::ParaSpacing);
}

void BuildStyleFont(XPLElementRef& style)
{
    XPLElementRef font = style.Element(L"Font", kXPLOptionalRepeated);
    font.New<__XPL_PIECESTYLEFONT>().Append(&CXPLPieceStyle::Fonts);
    font.Element(L"Name", kXPLRequiredOnce).Member(&__XPL_PIECESTYLEFONT::Name);
    font.Element(L"Size", kXPLRequiredOnce).Member(&__XPL_PIECESTYLEFONT::Size);
    font.Element(L"Encoding", kXPLRequiredOnce).Member(&__XPL_PIECESTYLEFONT::Encoding);
    font.Element(L"Style", kXPLOptionalOnce).Member(&__XPL_PIECESTYLEFONT::Style);
    font.Element(L"Weight", kXPLOptionalOnce).Member(&__XPL_PIECESTYLEFONT::Weight);
}

void BuildStyleBlock(XPLElementRef& style)
{
    const XPLGate from13 = XPLFrom(kXPLVersion1_3);
    XPLElementRef block = style.Element(L"Block", kXPLOptionalOnce, from13);
    block.NewOwned(&CXPLPieceStyle::Block);
    block.Attribute(L"WidthOp", kXPLOptionalOnce).Optional(&__XPL_STYLEBLOCK::WidthOp);
    block.Attribute(L"HeightOp", kXPLOptionalOnce).Optional(&__XPL_STYLEBLOCK::HeightOp);
    block.Attribute(L"VAlignInline", kXPLOptionalOnce).Optional(&__XPL_STYLEBLOCK::VAlignInline);
    BuildStyleBackgroundSchema(block, L"Background", kXPLOptionalOnce, from13)
        .NewOwned(&__XPL_STYLEBLOCK::Background);
    BuildEdgeDistanceSchema(block, L"Margin", kXPLOptionalOnce, from13).NewOwned(&__XPL_STYLEBLOCK::Margin);

    XPLElementRef border = block.Element(L"Border", kXPLOptionalOnce, from13);
    border.NewOwned(&__XPL_STYLEBLOCK::Border);
    border.Attribute(L"LineWidth", kXPLOptionalOnce).Optional<__XPL_STYLEBORDER, double>(&__XPL_STYLEBORDER::LineWidth);
    border.Attribute(L"Color", kXPLOptionalOnce).Optional<__XPL_STYLEBORDER, __DK_COLOR>(&__XPL_STYLEBORDER::Color);
    border.Attribute(L"Type", kXPLOptionalOnce)
        .Optional<__XPL_STYLEBORDER, DK_DASHSTYLE_TYPE>(&__XPL_STYLEBORDER::Type);
    BuildStyleLineSchema(border, L"Left", kXPLOptionalOnce).NewOwned(&__XPL_STYLEBORDER::Left);
    BuildStyleLineSchema(border, L"Right", kXPLOptionalOnce).NewOwned(&__XPL_STYLEBORDER::Right);
    BuildStyleLineSchema(border, L"Top", kXPLOptionalOnce).NewOwned(&__XPL_STYLEBORDER::Top);
    BuildStyleLineSchema(border, L"Bottom", kXPLOptionalOnce).NewOwned(&__XPL_STYLEBORDER::Bottom);

    XPLElementRef container = block.Element(L"Container", kXPLOptionalOnce, from13);
    container.NewOwned(&__XPL_STYLEBLOCK::Container);
    container.Attribute(L"HAlign", kXPLOptionalOnce).Optional(&__XPL_STYLECONTAINER::HAlign);
    container.Attribute(L"VAlign", kXPLOptionalOnce).Optional(&__XPL_STYLECONTAINER::VAlign);
    BuildEdgeDistanceSchema(container, L"Padding", kXPLOptionalOnce, from13)
        .NewOwned(&__XPL_STYLECONTAINER::Padding);
}

}  // namespace

void BuildStyleTableSchema(CXPLSchemaSet& set)
{
    const XPLSchemaKey key = XPLKeyOf(set);
    const XPLGate from11 = XPLFrom(kXPLVersion1_1);
    XPLElementRef root = XPLSchemaRoot(key, L"StyleTable", kXPLRequiredOnce, from11);
    XPLElementRef style = root.Element(L"PieceStyle", kXPLOptionalRepeated, from11);
    style.New<CXPLPieceStyle>()
        .Append(&CXPLStyleTable::PieceStyles)
        .OnStart(&CXPLObject::SetOwner)
        .OnEnd(&CXPLPieceStyle::CompleteLoad);
    style.Attribute(L"ID", kXPLRequiredOnce, from11).Member<CXPLPieceStyle, int64_t>(&CXPLPieceStyle::ID);
    style.Attribute(L"Name", kXPLOptionalOnce, from11).Optional(&CXPLPieceStyle::Name);
    style.Attribute(L"Type", kXPLOptionalOnce, from11).Member(&CXPLPieceStyle::Type);
    style.Attribute(L"Base", kXPLOptionalOnce, from11).Member(&CXPLPieceStyle::BaseID);
    BuildStyleText(style);
    BuildStyleFont(style);
    // Given directly under the style before blocks existed; moved into the
    // block when the style closes.
    const XPLGate deprecatedFrom13 = XPLFrom(kXPLVersion1_1, kXPLVersion1_3);
    BuildStyleBackgroundSchema(style, L"Background", kXPLOptionalOnce, deprecatedFrom13)
        .NewOwned(&CXPLPieceStyle::Background);
    BuildEdgeDistanceSchema(style, L"Margin", kXPLOptionalOnce, deprecatedFrom13).NewOwned(&CXPLPieceStyle::Margin);
    BuildStyleBlock(style);
    set.StyleTable = root.Detach();
}
