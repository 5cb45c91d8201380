// The small subtrees that recur across the schema trees: a colour as read
// (a colour value or a palette index), a text colour, table grid spans and
// rectangles, the colour stop of a shading, the fill, border, border side
// and text style of form controls, and the border line, edge distances and
// background of block styles.
//
// Each builder adds its element to the given parent under the caller's name
// and occurrence and fills the element's own nodes; the caller gives the
// element its factory and its binding, since the same subtree is read into
// different objects in different places. A builder whose element does not
// exist in the set (its gate is closed, or the parent is the null element)
// answers the null element.
#pragma once

#include "drux/schema/SchemaBuilder.h"

#include <cstdint>

// A colour element: "@Value" (a new colour) and "@Index" (a palette index)
// of a __DK_COLORDATA.
XPLElementRef BuildColorSchema(XPLElementRef& parent, const wchar_t* name, uint32_t occurrence,
                               const XPLGate& gate);
// A text-colour element: "@Value" and the element's text, each a new colour
// of a __XPL_TEXTCOLOR.
XPLElementRef BuildTextColorSchema(XPLElementRef& parent, const wchar_t* name,
                                   uint32_t occurrence, const XPLGate& gate);
// A table grid span ("@Width", "@Height" of a __XEK_TABLEGRIDRECT in place),
// and a grid rectangle (also "@X", "@Y" of a __XEK_TABLEGRIDRECTEX).
XPLElementRef BuildGridSpanSchema(XPLElementRef& parent, const wchar_t* name, uint32_t occurrence);
XPLElementRef BuildGridRectSchema(XPLElementRef& parent, const wchar_t* name, uint32_t occurrence);
// Completes an element whose value is a __XPL_SAMPLEPOINT: "@Position" and
// its "Color" element; the element itself is answered.
XPLElementRef& BuildColorStopSchema(XPLElementRef& stop);
// The fill of a form control (a __XPL_FORMBACKGROUND): "Color" in place,
// "Shading" and "Image" unit IDs.
XPLElementRef BuildFillSchema(XPLElementRef& parent, const wchar_t* name, uint32_t occurrence);
// The border of a form control (a CXPLFormBorder, which takes the enclosing
// object as owner when it starts): four attributes and its four sides.
XPLElementRef BuildBorderSchema(XPLElementRef& parent, const wchar_t* name, uint32_t occurrence);
// One side of a form border (a __XPL_FORMBORDERLINESTYLE).
XPLElementRef BuildBorderLineSchema(XPLElementRef& parent, const wchar_t* name,
                                    uint32_t occurrence);
// The text style of a form control (a __XPL_FORMTEXTSTYLE).
XPLElementRef BuildFormTextStyleSchema(XPLElementRef& parent, const wchar_t* name,
                                       uint32_t occurrence);
// A border line of a block style (a __XPL_STYLELINESTYLE), from version 1.3.
XPLElementRef BuildStyleLineSchema(XPLElementRef& parent, const wchar_t* name, uint32_t occurrence);
// Edge distances (a __XPL_EDGEDISTANCE): "Left", "Right", "Top", "Bottom".
XPLElementRef BuildEdgeDistanceSchema(XPLElementRef& parent, const wchar_t* name,
                                      uint32_t occurrence, const XPLGate& gate);
// The background of a block style (a __XPL_PIECESTYLEBACKGROUND): "BgColor"
// and "BgImage".
XPLElementRef BuildStyleBackgroundSchema(XPLElementRef& parent, const wchar_t* name,
                                         uint32_t occurrence, const XPLGate& gate);

// The gate of a building block's caller: a mask, a first version and a
// version from which the element is flagged deprecated.
inline XPLGate XPLMaskedFrom(int32_t mask, int32_t first, int32_t deprecatedFrom)
{
    XPLGate gate = XPLFrom(first, deprecatedFrom);
    gate.Mask = mask;
    return gate;
}
