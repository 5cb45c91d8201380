// Control styles, their editor, and the element writers that styles and
// controls share: borders with their sides, backgrounds and text styles.
#include "drux/core/XEKIdentifiers.h"
#include "drux/core/XPLDocContext.h"
#include "drux/core/XPLXMLWriting.h"
#include "drux/interactive/XPLForms.h"
#include "drux/interactive/XPLFormsEditor.h"
#include "drux/pages/XPLResourceLookup.h"
#include "foundation/EosStream.h"
#include "package/xml/XMLWriter.h"

#include <cmath>

// ---- Shared records ------------------------------------------------------------------

int XPLBackgroundARGB(const __XPL_FORMBACKGROUND* background, DKColorARGB* argb)
{
    if (background == nullptr || background->Color.Value == nullptr)
        return 1;
    if (argb != nullptr)
        DKColorGetARGB(*background->Color.Value, *argb);
    return 0;
}

int XPLBackgroundColor(const __XPL_FORMBACKGROUND* background, DKColorValue* color)
{
    if (background == nullptr || background->Color.Value == nullptr)
        return 1;
    if (color != nullptr)
        DKColorToValue(*background->Color.Value, *color);
    return 0;
}

void XPLTextStyleToKit(const __XPL_FORMTEXTSTYLE& style, __XEK_FORMTEXTSTYLE* out)
{
    if (out == nullptr)
        return;
    out->HAlign = static_cast<int32_t>(style.HAlign);
    out->VAlign = static_cast<int32_t>(style.VAlign);
    out->Font = style.Font.GetBuffer();
    out->Size = style.Size;
    DKColorGetARGB(style.Color, out->ARGB);
    DKColorToValue(style.Color, out->Color);
}

void XPLTextStyleFromKit(const __XEK_FORMTEXTSTYLE& in, __XPL_FORMTEXTSTYLE& style)
{
    style.HAlign = static_cast<DK_FORM_TEXTHALIGN_TYPE>(in.HAlign);
    style.VAlign = static_cast<DK_FORM_TEXTVALIGN_TYPE>(in.VAlign);
    style.Font = in.Font != nullptr ? in.Font : L"";
    style.Size = static_cast<float>(in.Size);
    if (in.Color.kind != 0)
        DKColorFromValue(in.Color, style.Color);
    else
        DKColorSetARGB(in.ARGB, style.Color, 8);
}

// ---- CXPLControlStyle --------------------------------------------------------------------

CXPLControlStyle::~CXPLControlStyle()
{
    delete Border;
    delete Background;
    delete UIBorder;
    delete UIBackground;
    delete TextStyle;
}

CXPLEditorObject* CXPLControlStyle::GetEditor()
{
    return EnsureEditor<CXPLControlStyleEditor>(this);
}

void* CXPLControlStyle::QueryInterface(int32_t identifier)
{
    switch (identifier) {
    case kXEKSelf:
        return static_cast<CXPLObject*>(this);
    case kXEKIIDControlStyle:
        return static_cast<IXEKControlStyle*>(this);
    case kXEKIIDControlStyleEditor: {
        auto* editor = static_cast<CXPLControlStyleEditor*>(GetEditor());
        return editor != nullptr ? static_cast<IXEKControlStyleEditor*>(editor) : nullptr;
    }
    default:
        return nullptr;
    }
}

int CXPLControlStyle::GetTextStyle(__XEK_FORMTEXTSTYLE* style)
{
    if (TextStyle == nullptr)
        return 1;
    XPLTextStyleToKit(*TextStyle, style);
    return 0;
}

namespace {

// Binds one background's units; false when an ID names nothing.
bool StyleResolveBackground(__XPL_FORMBACKGROUND* background, IXPLResourceLookup* resources)
{
    if (background == nullptr)
        return true;
    if (resources != nullptr) {
        background->ImageUnit = background->Image != 0 ? resources->FindUnit(background->Image, kXPLUnitImage) : nullptr;
        background->ShadingUnit =
            background->Shading != 0 ? resources->FindUnit(background->Shading, kXPLUnitShading) : nullptr;
    }
    return !(background->Image != 0 && background->ImageUnit == nullptr) &&
           !(background->Shading != 0 && background->ShadingUnit == nullptr);
}

}  // namespace

int CXPLControlStyle::ResolveBackgrounds(IXPLResourceLookup* resources)
{
    if (!StyleResolveBackground(Background, resources))
        return kXPLStyleBackgroundUnit;
    if (!StyleResolveBackground(UIBackground, resources))
        return kXPLStyleUIBackgroundUnit;
    return 0;
}

// ---- CXPLControlStyleEditor ----------------------------------------------------------------

void* CXPLControlStyleEditor::QueryInterface(int32_t identifier)
{
    if (identifier == kXEKIIDControlStyleEditor)
        return static_cast<IXEKControlStyleEditor*>(this);
    if (identifier == kXEKIIDControlStyle)
        return static_cast<IXEKControlStyle*>(GetStyle());
    return GetStyle()->QueryInterface(identifier);
}

void CXPLControlStyleEditor::AttachContext(CXPLDocContext& context, double scale)
{
    CXPLControlStyle* style = GetStyle();
    // A scale that could not divide leaves the size as it is.
    const float divisor = static_cast<float>(scale);
    if (style->TextStyle != nullptr && std::isfinite(divisor) && divisor != 0.0f) {
        const float size = style->TextStyle->Size / divisor;
        if (std::isfinite(size))
            style->TextStyle->Size = size;
    }
    for (CXPLFormBorder* border : {style->Border, style->UIBorder}) {
        if (border != nullptr)
            border->Context = &context;
    }
    CXPLEditorObject::AttachContext(context);
}

int CXPLControlStyleEditor::SetName(const wchar_t* name)
{
    GetStyle()->Name = name;
    return NotifyChanged();
}

void CXPLControlStyleEditor::CreateDefaults()
{
    CXPLControlStyle* style = GetStyle();
    for (CXPLFormBorder** border : {&style->Border, &style->UIBorder}) {
        if (*border == nullptr) {
            *border = new CXPLFormBorder();
            // Owned by the style, so that its changes are asked for and
            // reported like the style's own.
            (*border)->SetOwner(style);
        }
    }
    if (style->Background == nullptr)
        style->Background = new __XPL_FORMBACKGROUND();
    if (style->UIBackground == nullptr)
        style->UIBackground = new __XPL_FORMBACKGROUND();
    if (style->TextStyle == nullptr)
        style->TextStyle = new __XPL_FORMTEXTSTYLE();
}

int CXPLControlStyleEditor::Write(IEosXMLSAXWriter* writer)
{
    if (writer == nullptr)
        return 5;
    const CXPLControlStyle* style = GetStyle();
    if (style->Name.IsEmpty())
        return kXPLStyleNoName;
    if (XPLWriteAttribute(writer, L"Name", style->Name) != 0)
        return kXPLControlStyleWriteName;
    if (style->Border == nullptr)
        return kXPLStyleNoBorder;
    if (int rc = WriteBorderElement(L"Border", style->Border, writer); rc != 0)
        return EosSiteCode(rc, kXPLStyleBorder);
    if (style->Background == nullptr)
        return kXPLStyleNoBackground;
    if (int rc = WriteBackgroundElement(L"Background", style->Background, writer); rc != 0)
        return EosSiteCode(rc, kXPLStyleBackground);
    if (style->UIBorder == nullptr)
        return kXPLStyleNoUIBorder;
    if (int rc = WriteBorderElement(L"UIBorder", style->UIBorder, writer); rc != 0)
        return EosSiteCode(rc, kXPLStyleUIBorder);
    if (style->UIBackground == nullptr)
        return kXPLStyleNoUIBackground;
    if (int rc = WriteBackgroundElement(L"UIBackground", style->UIBackground, writer); rc != 0)
        return EosSiteCode(rc, kXPLStyleUIBackground);
    if (style->TextStyle == nullptr)
        return kXPLStyleNoTextStyle;
    if (int rc = WriteTextStyleElement(L"TextStyle", style->TextStyle, writer); rc != 0)
        return EosSiteCode(rc, kXPLStyleTextStyle);
    return 0;
}

namespace {

int StyleWriteColor(IEosXMLSAXWriter* writer, const wchar_t* name, const __DK_COLOR& color)
{
    CUnicodeString text;
    DKColorToText(color, text);
    return XPLWriteAttribute(writer, name, text);
}

// "Type" of a border or a side: nothing for Solid, "None", "Dash", else the
// code of an invalid type.
int StyleWriteDashType(IEosXMLSAXWriter* writer, DK_DASHSTYLE_TYPE type, int noneCode, int dashCode, int badCode)
{
    switch (static_cast<int32_t>(type)) {
    case 1:
        return 0;
    case 0:
        return XPLWriteAttribute(writer, L"Type", CUnicodeString(L"None")) != 0 ? noneCode : 0;
    case 2:
        return XPLWriteAttribute(writer, L"Type", CUnicodeString(L"Dash")) != 0 ? dashCode : 0;
    default:
        return badCode;
    }
}

}  // namespace

int CXPLControlStyleEditor::WriteBorderSideElement(const wchar_t* name, const __XPL_FORMBORDERLINESTYLE* side,
                                                   IEosXMLSAXWriter* writer)
{
    if (side == nullptr || writer == nullptr)
        return 5;
    if (int rc = writer->StartElement(name, nullptr); rc != 0)
        return EosSiteCode(rc, kXPLSideStart);
    if (XPLWriteDoubleAttribute(writer, L"LineWidth", side->LineWidth) != 0)
        return kXPLSideLineWidth;
    if (StyleWriteColor(writer, L"Color", side->Color) != 0)
        return kXPLSideColor;
    if (int rc = StyleWriteDashType(writer, side->Type, kXPLSideTypeNone, kXPLSideTypeDash, kXPLSideBadType); rc != 0)
        return rc;
    if (int rc = writer->EndElement(name, nullptr); rc != 0)
        return EosSiteCode(rc, kXPLSideEnd);
    return 0;
}

int CXPLControlStyleEditor::WriteBorderElement(const wchar_t* name, const CXPLFormBorder* border,
                                               IEosXMLSAXWriter* writer)
{
    if (border == nullptr || writer == nullptr)
        return 5;
    if (int rc = writer->StartElement(name, nullptr); rc != 0)
        return EosSiteCode(rc, kXPLBorderStart);
    switch (static_cast<int32_t>(border->Appearance)) {
    case 0:
        break;
    case 1:
        if (XPLWriteAttribute(writer, L"Appearance", CUnicodeString(L"Sunken")) != 0)
            return kXPLBorderSunken;
        break;
    case 2:
        if (XPLWriteAttribute(writer, L"Appearance", CUnicodeString(L"Flat")) != 0)
            return kXPLBorderFlat;
        break;
    default:
        return kXPLBorderBadAppearance;
    }
    if (XPLWriteDoubleAttribute(writer, L"LineWidth", border->LineWidth) != 0)
        return kXPLBorderLineWidth;
    if (StyleWriteColor(writer, L"Color", border->Color) != 0)
        return kXPLBorderColor;
    if (int rc = StyleWriteDashType(writer, border->Type, kXPLBorderTypeNone, kXPLBorderTypeDash, kXPLBorderBadType);
        rc != 0)
        return rc;
    const struct {
        const wchar_t* Name;
        const __XPL_FORMBORDERLINESTYLE* Side;
        int Code;
    } sides[] = {{L"Top", border->Top, kXPLBorderTop},
                 {L"Bottom", border->Bottom, kXPLBorderBottom},
                 {L"Left", border->Left, kXPLBorderLeft},
                 {L"Right", border->Right, kXPLBorderRight}};
    for (const auto& side : sides) {
        if (side.Side == nullptr)
            continue;
        if (int rc = WriteBorderSideElement(side.Name, side.Side, writer); rc != 0)
            return EosSiteCode(rc, side.Code);
    }
    if (int rc = writer->EndElement(name, nullptr); rc != 0)
        return EosSiteCode(rc, kXPLBorderEnd);
    return 0;
}

int CXPLControlStyleEditor::WriteBackgroundElement(const wchar_t* name, const __XPL_FORMBACKGROUND* background,
                                                   IEosXMLSAXWriter* writer)
{
    if (background == nullptr || writer == nullptr)
        return 5;
    if (int rc = writer->StartElement(name, nullptr); rc != 0)
        return EosSiteCode(rc, kXPLBackgroundStart);
    if (background->Color.Value != nullptr) {
        if (int rc = writer->StartElement(L"Color", nullptr); rc != 0)
            return EosSiteCode(rc, kXPLBackgroundColorStart);
        // The palette index is not written.
        if (StyleWriteColor(writer, L"Value", *background->Color.Value) != 0)
            return kXPLBackgroundColorValue;
        if (int rc = writer->EndElement(L"Color", nullptr); rc != 0)
            return EosSiteCode(rc, kXPLBackgroundColorEnd);
    }
    // The IDs are written whether or not they were found, so that a save
    // loses no reference of a control or style.
    if (background->Image != 0 &&
        XPLWriteElementWith(writer, L"Image", [&] { return writer->WriteLong(background->Image); }) != 0)
        return kXPLBackgroundImage;
    if (background->Shading != 0 &&
        XPLWriteElementWith(writer, L"Shading", [&] { return writer->WriteLong(background->Shading); }) != 0)
        return kXPLBackgroundShading;
    if (int rc = writer->EndElement(name, nullptr); rc != 0)
        return EosSiteCode(rc, kXPLBackgroundEnd);
    return 0;
}

int CXPLControlStyleEditor::WriteTextStyleElement(const wchar_t* name, const __XPL_FORMTEXTSTYLE* style,
                                                  IEosXMLSAXWriter* writer)
{
    if (style == nullptr || writer == nullptr)
        return 5;
    if (int rc = writer->StartElement(name, nullptr); rc != 0)
        return EosSiteCode(rc, kXPLTextStyleStart);
    static const wchar_t* const kHAlign[] = {nullptr, L"Middle", L"Right", L"Justify"};
    static const int kHAlignCodes[] = {0, kXPLTextStyleMiddle, kXPLTextStyleRight, kXPLTextStyleJustify};
    const int32_t hAlign = static_cast<int32_t>(style->HAlign);
    if (hAlign < 0 || hAlign > 3)
        return kXPLTextStyleBadHAlign;
    if (hAlign != 0 && XPLWriteAttribute(writer, L"HAlign", CUnicodeString(kHAlign[hAlign])) != 0)
        return kHAlignCodes[hAlign];
    switch (static_cast<int32_t>(style->VAlign)) {
    case 1:
        break;
    case 0:
        if (XPLWriteAttribute(writer, L"VAlign", CUnicodeString(L"Top")) != 0)
            return kXPLTextStyleTop;
        break;
    case 2:
        if (XPLWriteAttribute(writer, L"VAlign", CUnicodeString(L"Bottom")) != 0)
            return kXPLTextStyleBottom;
        break;
    default:
        return kXPLTextStyleBadVAlign;
    }
    // The font is written also when it is empty: a reader requires it, and
    // a text style without it would be dropped with its style when read.
    if (XPLWriteAttribute(writer, L"Font", style->Font) != 0)
        return kXPLTextStyleFont;
    if (XPLWriteDoubleAttribute(writer, L"Size", static_cast<double>(style->Size)) != 0)
        return kXPLTextStyleSize;
    if (StyleWriteColor(writer, L"Color", style->Color) != 0)
        return kXPLTextStyleColor;
    if (int rc = writer->EndElement(name, nullptr); rc != 0)
        return EosSiteCode(rc, kXPLTextStyleEnd);
    return 0;
}
