// The editors of forms: the forms editor (forms and control styles added,
// removed and copied from another document, values set by binding, the
// forms part written), the form editor (its name and data), the control
// style editor with the element writers that styles and controls share
// (borders, border sides, backgrounds, text styles), and the border editor.
//
// Every successful change ends with the change notice, which marks the
// forms modified: the forms part is written again only then (or when the
// save writes every part). Every change is first put to the document's
// rights (see XPLForms.h): a refused addition answers null, a refused
// removal 51, any other refused change its own code, and nothing changes.
#pragma once

#include "drux/core/XPLBaseUnit.h"
#include "drux/core/XPLObject.h"
#include "drux/interactive/XEKForms.h"
#include "drux/interactive/XPLForms.h"

#include <cstdint>

class IEosStream;
class IEosXMLSAXWriter;

// Result codes of the editors' call sites.
enum : int {
    kXPLFormsEditRefused = 51,
    kXPLFormsRemoveIndex = 20630099,
    kXPLFormsRemoveByNameArguments = 20630124,
    kXPLFormsRemoveByName = 20630129,
    kXPLFormsRemoveByNameNone = 20630133,
    kXPLStylesRemoveIndex = 20630191,
    kXPLStylesRemoveByNameArguments = 20630212,
    kXPLStylesRemoveByName = 20630217,
    kXPLFormsBindingNoForm = 20630233,
    kXPLFormsCopyNoForm = 20630243,
    kXPLFormsCopyForm = 20630244,
    kXPLFormsCopyNoStyle = 20630249,
    kXPLFormsCopyBadName = 20630276,
    kXPLFormsCopyAdd = 20630277,
    kXPLFormsCopyContent = 20630278,
    kXPLFormsWriteNoPartName = 20630325,
    kXPLFormsWriteStream = 20630328,
    kXPLFormsWriteXML = 20630329,
    kXPLFormsWritePart = 20630334,
    kXPLFormsXMLNoWriter = 20630352,
    kXPLFormsXMLStart = 20630354,
    kXPLFormsXMLForms = 20630355,
    kXPLFormsXMLNoForms = 20630358,
    kXPLFormsXMLNoFormEditor = 20630362,
    kXPLFormsXMLFormStart = 20630363,
    kXPLFormsXMLForm = 20630364,
    kXPLFormsXMLFormEnd = 20630365,
    kXPLFormsXMLNoStyleEditor = 20630374,
    kXPLFormsXMLStyleStart = 20630375,
    kXPLFormsXMLStyle = 20630376,
    kXPLFormsXMLStyleEnd = 20630377,
    kXPLFormsXMLFormsEnd = 20630381,
    kXPLFormsXMLEnd = 20630382,
    kXPLFormsBindingPath = 20630414,
    kXPLFormLoadDataNone = 20630427,
    kXPLFormLoadData = 20630429,
    kXPLFormLoadDefaultNone = 20630438,
    kXPLFormLoadDefault = 20630439,
    kXPLFormEditBadName = 20630452,
    kXPLFormEditDuplicateName = 20630453,
    kXPLFormEditRefused = 20630455,
    kXPLFormsCopyData = 20630490,
    kXPLFormsCopyReadDefault = 20630494,
    kXPLFormsCopyDefault = 20630495,
    kXPLFormWriteID = 20630509,
    kXPLFormWriteName = 20630513,
    kXPLFormWriteDefaultPath = 20630523,
    kXPLFormWriteDefaultData = 20630527,
    kXPLFormWriteDataPath = 20630534,
    kXPLFormWriteData = 20630536,
    kXPLFormWriteDataSchema = 20630538,
    kXPLFormsWriteVersion = 22,
    kXPLFormsWriteSubset = 23,
    // The control style's writer and the element writers.
    kXPLControlStyleWriteName = 20370071,
    kXPLStyleNoBorder = 20370073,
    kXPLStyleBorder = 20370074,
    kXPLStyleNoBackground = 20370076,
    kXPLStyleBackground = 20370077,
    kXPLStyleNoUIBorder = 20370079,
    kXPLStyleUIBorder = 20370080,
    kXPLStyleNoUIBackground = 20370082,
    kXPLStyleUIBackground = 20370083,
    kXPLStyleNoTextStyle = 20370085,
    kXPLStyleTextStyle = 20370086,
    kXPLSideStart = 20370101,
    kXPLSideLineWidth = 20370104,
    kXPLSideColor = 20370110,
    kXPLSideTypeNone = 20370120,
    kXPLSideTypeDash = 20370126,
    kXPLSideBadType = 20370129,
    kXPLSideEnd = 20370133,
    kXPLBorderStart = 20370145,
    kXPLBorderSunken = 20370157,
    kXPLBorderFlat = 20370160,
    kXPLBorderBadAppearance = 20370163,
    kXPLBorderLineWidth = 20370168,
    kXPLBorderColor = 20370174,
    kXPLBorderTypeNone = 20370184,
    kXPLBorderTypeDash = 20370190,
    kXPLBorderBadType = 20370193,
    kXPLBorderTop = 20370199,
    kXPLBorderBottom = 20370201,
    kXPLBorderLeft = 20370203,
    kXPLBorderRight = 20370205,
    kXPLBorderEnd = 20370207,
    kXPLBackgroundStart = 20370224,
    kXPLBackgroundColorStart = 20370228,
    kXPLBackgroundColorValue = 20370230,
    kXPLBackgroundColorEnd = 20370231,
    kXPLBackgroundImage = 20370235,
    kXPLBackgroundShading = 20370238,
    kXPLBackgroundEnd = 20370240,
    kXPLTextStyleStart = 20370256,
    kXPLTextStyleMiddle = 20370267,
    kXPLTextStyleRight = 20370270,
    kXPLTextStyleJustify = 20370273,
    kXPLTextStyleBadHAlign = 20370276,
    kXPLTextStyleTop = 20370286,
    kXPLTextStyleBottom = 20370292,
    kXPLTextStyleBadVAlign = 20370295,
    kXPLTextStyleFont = 20370300,
    kXPLTextStyleSize = 20370302,
    kXPLTextStyleColor = 20370307,
    kXPLTextStyleEnd = 20370310,
};

class CXPLFormsEditor : public CXPLTrackingEditorObject, public IXEKFormsEditor {
public:
    explicit CXPLFormsEditor(CXPLForms* forms) : CXPLTrackingEditorObject(forms) {}

    CXPLForms* GetForms() const { return static_cast<CXPLForms*>(Object); }

    // 135 this face, 48 the forms' face; others go to the forms.
    void* QueryInterface(int32_t identifier) override;

    // ---- IXEKFormsEditor ---------------------------------------------------------
    // Writes the value at the binding into the form's current data, which
    // is made (with a data part name) when the form has none: 51 refused,
    // 20630233 when no form matches the binding or it gives no editor,
    // 20630414 when the data refuses the path.
    int SetValueByBinding(const wchar_t* binding, const wchar_t* value) override;
    // A new form with empty default data, a unit ID from the context and the
    // name; null when refused, for a name that is taken or breaks the name
    // rule.
    CXPLForm* AddForm(const wchar_t* name) override;
    // 51 refused, 20630099 for an index out of range; the form's data parts
    // leave the package (those inside the document's folder).
    int RemoveForm(uint32_t index) override;
    // 51 refused, 20630124 for a null name or no forms, 20630133 when no
    // form has the name.
    int RemoveFormByName(const wchar_t* name) override;

    // A new control style with the name and its default parts; null when
    // refused, for a null or empty name or one that is taken.
    CXPLControlStyle* AddControlStyle(const wchar_t* name);
    // 51 refused, 20630191 for an index out of range.
    int RemoveControlStyle(uint32_t index);
    // 51 refused, 20630212 for a null name or no styles; 0 when no style has
    // the name.
    int RemoveControlStyleByName(const wchar_t* name);

    // Copies every form of the source (with the bytes stored in its data
    // parts) and every control style into these forms; a name already used
    // here takes "-1", "-2", ... and the rename is entered in the copy
    // context. 51 refused; see the 206302xx and 206304xx codes above.
    int CopyForms(CXPLForms* source, XPLFormsCopyContext& copy);

    // Writes the forms part: 23 for a subset other than the full one and 22
    // below version 1.1 (nothing written, for this target); 20630325
    // without a part name. The part is written (whole) only when the forms
    // changed or every part is asked for; the change flags then end.
    int WritePart(uint32_t subset, int32_t version);
    // The forms part's XML into the stream: the forms, then the styles.
    int WriteXML(IEosStream* stream);

private:
    bool Granted(intptr_t argument);
    int CopyForm(CXPLForm* source, XPLFormsCopyContext& copy);
    int CopyControlStyle(CXPLControlStyle* source, XPLFormsCopyContext& copy);
};

class CXPLFormEditor : public CXPLBaseUnitEditor, public IXEKFormEditor {
public:
    explicit CXPLFormEditor(CXPLForm* form) : CXPLBaseUnitEditor(form) {}

    CXPLForm* GetForm() const { return static_cast<CXPLForm*>(Object); }

    // 133 this face, 46 the form's; others as every unit editor.
    void* QueryInterface(int32_t identifier) override;
    int WriteXML(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version) override { return Write(writer); }

    // ---- IXEKFormEditor ----------------------------------------------------------
    // Renames the form and indexes it under the new name: 20630455 refused,
    // 20630452 for a name that breaks the name rule, 20630453 for a name
    // another form has. Bindings that name the old name stay as they are.
    int SetName(const wchar_t* name) override;
    // The bytes become the form's current (default) data, which is made
    // first when there is none: 20630455 refused, 20630427 (20630438) when
    // none can be made, 20630429 (20630439) when the bytes are not XML.
    int LoadFormDataText(const uint8_t* bytes, int64_t length) override;
    int LoadDefaultFormDataText(const uint8_t* bytes, int64_t length) override;

    // Makes empty default data (changed) with a part name when the form has
    // none and a name.
    void EnsureDefaultFormData();
    // The content of a "Form" element: "ID", "Name", "DataSchema",
    // "DefaultFormData" and "FormData" (relative to the writer's base
    // folder), each data part saved when it changed or every part is asked
    // for. 1141 without a name, 1147 for a name with a slash, 1143 without
    // a default data part; see the 206305xx codes above.
    int Write(IEosXMLSAXWriter* writer);
};

class CXPLControlStyleEditor : public CXPLEditorObject, public IXEKControlStyleEditor {
public:
    explicit CXPLControlStyleEditor(CXPLControlStyle* style) : CXPLEditorObject(style) {}

    CXPLControlStyle* GetStyle() const { return static_cast<CXPLControlStyle*>(Object); }

    // 121 this face, 33 the style's; others go to the style.
    void* QueryInterface(int32_t identifier) override;
    // The style moves into another document: its borders follow, and with a
    // scale the text size is divided by it (a scale of 0 or one that is not
    // finite leaves it alone).
    void AttachContext(CXPLDocContext& context) override { AttachContext(context, 1.0); }
    void AttachContext(CXPLDocContext& context, double scale);

    // ---- IXEKControlStyleEditor --------------------------------------------------
    int SetName(const wchar_t* name) override;

    // Gives every missing part its default: borders (owned by the style, so
    // that their changes are reported and asked for), backgrounds and the
    // text style.
    void CreateDefaults();
    // The attributes and children of a "ControlStyle" element: 1150 without
    // a name; see the 203700xx codes above.
    int Write(IEosXMLSAXWriter* writer);

    // Whole elements of the given name (start, attributes, children, end);
    // 5 for a null record or writer. The background writes "Image" and
    // "Shading" whenever their IDs are not 0, found or not.
    static int WriteBorderElement(const wchar_t* name, const CXPLFormBorder* border, IEosXMLSAXWriter* writer);
    static int WriteBorderSideElement(const wchar_t* name, const __XPL_FORMBORDERLINESTYLE* side,
                                      IEosXMLSAXWriter* writer);
    static int WriteBackgroundElement(const wchar_t* name, const __XPL_FORMBACKGROUND* background,
                                      IEosXMLSAXWriter* writer);
    static int WriteTextStyleElement(const wchar_t* name, const __XPL_FORMTEXTSTYLE* style,
                                     IEosXMLSAXWriter* writer);
};

class CXPLFormBorderEditor : public CXPLEditorObject, public IXEKFormBorderEditor {
public:
    explicit CXPLFormBorderEditor(CXPLFormBorder* border) : CXPLEditorObject(border) {}

    CXPLFormBorder* GetBorder() const { return static_cast<CXPLFormBorder*>(Object); }

    // 134 this face, 47 the border's; others go to the border.
    void* QueryInterface(int32_t identifier) override;

    // ---- IXEKFormBorderEditor ------------------------------------------------------
    int SetAppearance(int32_t appearance) override;
    int SetLineWidth(double width) override;
    int SetColor(const DKColorValue& color) override;
    int SetDashType(int32_t type) override;
    int SetTopStyle(const __XEK_FORMBORDERLINESTYLE* style) override { return SetSide(&CXPLFormBorder::Top, style); }
    int SetBottomStyle(const __XEK_FORMBORDERLINESTYLE* style) override
    {
        return SetSide(&CXPLFormBorder::Bottom, style);
    }
    int SetLeftStyle(const __XEK_FORMBORDERLINESTYLE* style) override { return SetSide(&CXPLFormBorder::Left, style); }
    int SetRightStyle(const __XEK_FORMBORDERLINESTYLE* style) override
    {
        return SetSide(&CXPLFormBorder::Right, style);
    }

private:
    int SetSide(__XPL_FORMBORDERLINESTYLE* CXPLFormBorder::*side, const __XEK_FORMBORDERLINESTYLE* style);
};
