/*
 * Describes recurring XML subtrees as schema nodes: each function places an element under a
 * parent, or completes one it is given, and ties its attributes, children or text to fields of a
 * record through member pointers. Nothing is read from a document here; the calls only lay down
 * the tree. The functions keep no state between calls, so the same one can serve many parents. The
 * object a caller attaches to the answered element must be of the record type whose member
 * pointers are used inside, because the nodes below it write into that object.
 */
#include "drux/trees/XPLSchemaBlocks.h"

#include "drux/interactive/XPLFormRecords.h"
#include "drux/interactive/XPLForms.h"
#include "drux/pages/XPLColorRecords.h"
#include "drux/pages/XPLPageRecords.h"
#include "drux/text/XPLStyleRecords.h"

XPLElementRef BuildColorSchema(XPLElementRef& parent, const wchar_t* name, uint32_t occurrence,
                               const XPLGate& gate)
{
    // Only the element carries the gate. The attributes below need none of their own, since a
    // closed gate removes the whole subtree.
    XPLElementRef color = parent.Element(name, occurrence, gate);
    // Value and Index are both optional, so the schema itself neither demands one of them nor
    // rules out both together.
    color.Attribute(L"Value", kXPLOptionalOnce).Optional(&__DK_COLORDATA::Value);
    color.Attribute(L"Index", kXPLOptionalOnce).Member(&__DK_COLORDATA::Index);
    return color;
}

XPLElementRef BuildTextColorSchema(XPLElementRef& parent, const wchar_t* name,
                                   uint32_t occurrence, const XPLGate& gate)
{
    XPLElementRef color = parent.Element(name, occurrence, gate);
    color.Attribute(L"Value", kXPLOptionalOnce).Optional(&__XPL_TEXTCOLOR::Value);
    // The text goes into a field of its own, so a value given as text does not overwrite one given
    // by the attribute.
    color.TextNode().Optional(&__XPL_TEXTCOLOR::Text);
    return color;
}

XPLElementRef BuildGridSpanSchema(XPLElementRef& parent, const wchar_t* name, uint32_t occurrence)
{
    XPLElementRef span = parent.Element(name, occurrence);
    span.Attribute(L"Width", kXPLRequiredOnce).Member(&__XEK_TABLEGRIDRECT::Width);
    span.Attribute(L"Height", kXPLRequiredOnce).Member(&__XEK_TABLEGRIDRECT::Height);
    return span;
}

XPLElementRef BuildGridRectSchema(XPLElementRef& parent, const wchar_t* name, uint32_t occurrence)
{
    // Width and Height come from the span builder, and only the position is added here. The caller
    // must therefore attach the extended record, because a plain span has no X or Y to receive it.
    XPLElementRef rect = BuildGridSpanSchema(parent, name, occurrence);
    rect.Attribute(L"X", kXPLRequiredOnce).Member(&__XEK_TABLEGRIDRECTEX::X);
    rect.Attribute(L"Y", kXPLRequiredOnce).Member(&__XEK_TABLEGRIDRECTEX::Y);
    return rect;
}

XPLElementRef& BuildColorStopSchema(XPLElementRef& stop)
{
    stop.Attribute(L"Position", kXPLRequiredOnce).Member(&__XPL_SAMPLEPOINT::Position);
    // The sample point refers to its colour by pointer, so a separate object is made and linked.
    // The default gate adds no version limit, and the colour is required whenever the stop is
    // present.
    BuildColorSchema(stop, L"Color", kXPLRequiredOnce, XPLGate())
        .New<__DK_COLORDATA>()
        .Link(&__XPL_SAMPLEPOINT::Color);
    return stop;
}

XPLElementRef BuildFillSchema(XPLElementRef& parent, const wchar_t* name, uint32_t occurrence)
{
    XPLElementRef fill = parent.Element(name, occurrence);
    // The colour is part of the background record itself, so MemberObject reads into it in place,
    // where the colour stop above makes a new object.
    BuildColorSchema(fill, L"Color", kXPLOptionalOnce, XPLGate())
        .MemberObject(&__XPL_FORMBACKGROUND::Color);
    // Colour, shading and image are independent and optional; the schema sets no precedence among
    // them, so the code that uses the record has to choose.
    fill.Element(L"Shading", kXPLOptionalOnce).Member(&__XPL_FORMBACKGROUND::Shading);
    fill.Element(L"Image", kXPLOptionalOnce).Member(&__XPL_FORMBACKGROUND::Image);
    return fill;
}

XPLElementRef BuildBorderSchema(XPLElementRef& parent, const wchar_t* name, uint32_t occurrence)
{
    XPLElementRef border = parent.Element(name, occurrence);
    border.OnStart(&CXPLObject::SetOwner);
    border.Attribute(L"Appearance", kXPLOptionalOnce).Member(&CXPLFormBorder::Appearance);
    border.Attribute(L"LineWidth", kXPLOptionalOnce).Member(&CXPLFormBorder::LineWidth);
    border.Attribute(L"Color", kXPLOptionalOnce).Member(&CXPLFormBorder::Color);
    border.Attribute(L"Type", kXPLOptionalOnce).Member(&CXPLFormBorder::Type);
    // The two arrays are parallel: index 2 pairs the name "Left" with the member Left. Reordering
    // one without the other would read a side into the wrong field, and a new side needs an entry
    // in both and a larger loop bound.
    __XPL_FORMBORDERLINESTYLE* CXPLFormBorder::*const sides[] = {
        &CXPLFormBorder::Top, &CXPLFormBorder::Bottom, &CXPLFormBorder::Left, &CXPLFormBorder::Right};
    const wchar_t* const names[] = {L"Top", L"Bottom", L"Left", L"Right"};
    for (size_t i = 0; i < 4; ++i) {
        // A side object is made only when its element occurs, so a side that the document leaves
        // out gets none from here.
        BuildBorderLineSchema(border, names[i], kXPLOptionalOnce)
            .New<__XPL_FORMBORDERLINESTYLE>()
            .Link(sides[i]);
    }
    return border;
}

// Makes only the element and its attributes. The object and the link come from BuildBorderSchema,
// because the target member differs for each side.
XPLElementRef BuildBorderLineSchema(XPLElementRef& parent, const wchar_t* name,
                                    uint32_t occurrence)
{
    XPLElementRef side = parent.Element(name, occurrence);
    side.Attribute(L"LineWidth", kXPLOptionalOnce).Member(&__XPL_FORMBORDERLINESTYLE::LineWidth);
    side.Attribute(L"Color", kXPLOptionalOnce).Member(&__XPL_FORMBORDERLINESTYLE::Color);
    side.Attribute(L"Type", kXPLOptionalOnce).Member(&__XPL_FORMBORDERLINESTYLE::Type);
    return side;
}

XPLElementRef BuildFormTextStyleSchema(XPLElementRef& parent, const wchar_t* name,
                                       uint32_t occurrence)
{
    XPLElementRef style = parent.Element(name, occurrence);
    style.Attribute(L"HAlign", kXPLOptionalOnce).Member(&__XPL_FORMTEXTSTYLE::HAlign);
    style.Attribute(L"VAlign", kXPLOptionalOnce).Member(&__XPL_FORMTEXTSTYLE::VAlign);
    // Font and Size are the only required attributes: a style element may be left out if the
    // caller's occurrence allows it, but one that is present must give both.
    style.Attribute(L"Font", kXPLRequiredOnce).Member(&__XPL_FORMTEXTSTYLE::Font);
    style.Attribute(L"Size", kXPLRequiredOnce).Member(&__XPL_FORMTEXTSTYLE::Size);
    style.Attribute(L"Color", kXPLOptionalOnce).Member(&__XPL_FORMTEXTSTYLE::Color);
    return style;
}

XPLElementRef BuildStyleLineSchema(XPLElementRef& parent, const wchar_t* name, uint32_t occurrence)
{
    // The version gate is fixed here and not passed in, so every caller gets the null element in
    // sets before 1.3 and must be able to carry on with it.
    XPLElementRef line = parent.Element(name, occurrence, XPLFrom(kXPLVersion1_3));
    // These three attributes have the same names as those of a form border side but use Optional
    // bindings on another record type, so the two builders cannot stand in for each other.
    line.Attribute(L"LineWidth", kXPLOptionalOnce).Optional(&__XPL_STYLELINESTYLE::LineWidth);
    line.Attribute(L"Color", kXPLOptionalOnce).Optional(&__XPL_STYLELINESTYLE::Color);
    line.Attribute(L"Type", kXPLOptionalOnce).Optional(&__XPL_STYLELINESTYLE::Type);
    return line;
}

XPLElementRef BuildEdgeDistanceSchema(XPLElementRef& parent, const wchar_t* name,
                                      uint32_t occurrence, const XPLGate& gate)
{
    XPLElementRef edges = parent.Element(name, occurrence, gate);
    // Each distance is a child element, not an attribute, and each may be missing without
    // affecting the other three.
    edges.Element(L"Left", kXPLOptionalOnce).Optional(&__XPL_EDGEDISTANCE::Left);
    edges.Element(L"Right", kXPLOptionalOnce).Optional(&__XPL_EDGEDISTANCE::Right);
    edges.Element(L"Top", kXPLOptionalOnce).Optional(&__XPL_EDGEDISTANCE::Top);
    edges.Element(L"Bottom", kXPLOptionalOnce).Optional(&__XPL_EDGEDISTANCE::Bottom);
    return edges;
}

XPLElementRef BuildStyleBackgroundSchema(XPLElementRef& parent, const wchar_t* name,
                                         uint32_t occurrence, const XPLGate& gate)
{
    XPLElementRef background = parent.Element(name, occurrence, gate);
    // Both children are optional, so an empty background element is accepted and sets neither
    // field.
    background.Element(L"BgColor", kXPLOptionalOnce).Optional(&__XPL_PIECESTYLEBACKGROUND::BgColor);
    background.Element(L"BgImage", kXPLOptionalOnce).Optional(&__XPL_PIECESTYLEBACKGROUND::BgImage);
    return background;
}
