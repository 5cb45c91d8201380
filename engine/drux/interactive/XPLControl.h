// The base of the form controls that a resource part's "Controls" holds:
// a graphic unit with its data binding, size, state, style name, prompt,
// caption, border and background, the check that ends each control's
// element, the value it shows (read from its form's data by its binding,
// written only through its editor), and the drawing every kind shares: the
// frame of a box (background and bevelled border), the caption's text
// units, and the box and mark of check boxes and radios. The nine kinds
// (button, image field, check box, radio group, radio, text field, rich
// text field, drop-down list, list box) add their own fields and drawing.
//
// A control is hit everywhere in its unit: it keeps the graphic unit's
// point test.
#pragma once

#include "drux/interactive/XEKForms.h"
#include "drux/interactive/XPLForms.h"
#include "drux/pages/XPLClipRectGuard.h"
#include "drux/pages/XPLGraphicUnit.h"
#include "drux/pages/XPLRenderLayerGuard.h"
#include "foundation/UnicodeString.h"

#include <cstdint>
#include <map>
#include <string>

class CXPLBaseUnitCollection;
class CXPLControlEditor;
class CXPLFormBorder;
class CXPLGraphicRef;
class IXPLResourceLookup;
struct __XPL_CTRL_LISTITEMS;
struct __XPL_FORMBACKGROUND;

// Findings and results of the controls' end checks and queries.
enum : int {
    kXPLControlBadTextObj = 1160,
    kXPLControlNoRadio = 1161,
    kXPLControlNoDropdownItem = 1162,
    kXPLControlNoListItem = 1163,
    kXPLControlNoBinding = 1164,
    kXPLControlBadSize = 1165,
    kXPLControlBadDropdownItemHeight = 1166,
    kXPLControlBadListItemHeight = 1167,
    kXPLControlNoValue = 20320092,
    kXPLControlValue = 20320093,
    kXPLControlRegister = 20320196,
    kXPLRadioGroupNoRadio = 20340360,
    kXPLRadioGroupRadio = 20340361,
    kXPLRadioGroupRegister = 20340365,
    kXPLDropdownRegister = 20340711,
};

// The control kinds.
enum : int32_t {
    kXPLControlButton = 1,
    kXPLControlImageField = 2,
    kXPLControlCheckBox = 3,
    kXPLControlRadioGroup = 4,
    kXPLControlRadio = 5,
    kXPLControlTextField = 6,
    kXPLControlRichTextField = 7,
    kXPLControlDropdownList = 8,
    kXPLControlListBox = 9,
};

// The colours of control drawing (opaque ARGB) and the pen width of marks
// drawn without a border.
constexpr uint32_t kXPLControlWhite = 0xFFFFFFFFu;
constexpr uint32_t kXPLControlBlack = 0xFF000000u;
constexpr uint32_t kXPLControlGrey = 0xFF808080u;       // a neutral mark
constexpr uint32_t kXPLControlLightGrey = 0xFFF0F0F0u;  // a background without colour
constexpr double kXPLControlMarkPenWidth = 1.0;

// Check marks: the shapes of the box, the marks and the states.
enum : int32_t {
    kXPLMarkShapeSolidCircle = 0,
    kXPLMarkShapeSolidSquare = 1,
    kXPLMarkShapeSunkenCircle = 2,
    kXPLMarkShapeSunkenSquare = 3,
    kXPLMarkCheck = 0,
    kXPLMarkCross = 1,
    kXPLMarkStar = 2,
    kXPLMarkCircle = 3,
    kXPLMarkOff = 0,
    kXPLMarkOn = 1,
    kXPLMarkNeutral = 2,
};

class CXPLControl : public CXPLGraphicUnit, public IXEKControl {
public:
    CXPLControl() = default;
    // Frees the border and the background.
    ~CXPLControl() override;

    int32_t GetUnitKind() const override { return kXPLUnitControl; }
    // The box of its size.
    bool GetBoundary(const CXPLDrawParam* drawParam, __DK_BOX* box) override;
    bool GetBoundingBox(__DK_BOX* box) { return GetBoundary(nullptr, box); }
    // The control editor (the kind's), made once RequestEdit(5) is granted.
    CXPLEditorObject* GetEditor() override;
    // 32 IXEKControl, 52 IXEKGraphicUnit, 120 the editor's IXEKControlEditor;
    // others as every graphic unit.
    void* QueryInterface(int32_t identifier) override;

    // The end of a control's element, given its collection: CheckControl
    // with registration.
    virtual int CompleteLoad(CXPLBaseUnitCollection* collection);
    int OnParsed(CXPLBaseUnitCollection* collection) { return CompleteLoad(collection); }
    // A size that is not positive gives warning 1165 and 1165; a control
    // that needs a binding (all but buttons and radios) without one gives
    // warning 1164 and 1164. When asked, the unit is then registered in the
    // collection (a generic failure is 20320196). Last the caption is
    // resolved against the collection's resources.
    int CheckControl(CXPLBaseUnitCollection* collection, bool registerUnit);
    // Binds every caption reference; one that names no text unit of the
    // resources is dropped with warning 1160. The others keep their order.
    void ResolveCaption(IXPLResourceLookup* resources);
    // Whether an empty binding fails the control (and whether the control
    // shows a value at all).
    virtual bool NeedsBinding() const { return true; }

    // ---- IXEKControl -------------------------------------------------------------
    int32_t GetControlType() override { return GetUnitSubtype(); }
    // The value at the binding in the form's current data, owned by the
    // forms and valid until their next value query: 20320092 without forms
    // or a binding, 20320093 for the forms' generic failure, else the
    // forms' code (20620294 when nothing is there).
    int GetBoundValue(const wchar_t** value) override;
    const wchar_t* GetBinding() override { return Binding.GetStringOrNull(); }
    double GetWidth() override { return Width; }
    double GetHeight() override { return Height; }
    bool IsDisabled() override { return Disabled; }
    const wchar_t* GetStyleName() override { return StyleName.GetStringOrNull(); }
    const wchar_t* GetPromptText() override { return PromptText.GetStringOrNull(); }
    uint32_t GetCaptionCount() override;
    CXPLGraphicRef* GetCaptionRef(uint32_t index) const;
    IXEKGraphicRef* GetCaptionUnit(uint32_t index) override;
    CXPLFormBorder* GetBorder() override { return Border; }
    int GetBackgroundARGB(DKColorARGB* argb) override { return XPLBackgroundARGB(Background, argb); }
    int GetBackgroundColor(DKColorValue* color) override { return XPLBackgroundColor(Background, color); }

    // ---- Drawing shared by the kinds -------------------------------------------------
    // Nothing without an output or for an invisible control; else the frame
    // of the control box (when it has a border or a background) and the
    // caption's units.
    void DrawCommon(ICPKOutputSystem* output, const __DK_MATRIX& ctm);
    void DrawCaption(ICPKOutputSystem* output, const __DK_MATRIX& ctm);
    // The box filled with the background's colour (light grey without one)
    // and stroked with the border, bevelled for a raised or sunken border:
    // white on the x0 and y0 sides and the lightened colour on the others
    // (raised), or the other way round (sunken). Nothing without an output
    // or without either.
    static void DrawFrame(ICPKOutputSystem* output, const __DK_MATRIX& ctm, const __DK_BOX& box,
                          const __XPL_FORMBACKGROUND* background, const CXPLFormBorder* border);
    // DrawFrame with the border drawn as of another appearance (the border
    // is not changed).
    static void DrawFrameAs(ICPKOutputSystem* output, const __DK_MATRIX& ctm, const __DK_BOX& box,
                            const __XPL_FORMBACKGROUND* background, const CXPLFormBorder* border,
                            int32_t appearance);
    // The box of a check box or radio (only with a border: a flat or sunken
    // square, a solid or sunken circle) and its mark (only for a state
    // other than off: black when on, grey 128 when neutral).
    static void DrawCheckMark(ICPKOutputSystem* output, const __DK_MATRIX& ctm, const __DK_BOX& box,
                              const __XPL_FORMBACKGROUND* background, const CXPLFormBorder* border, int32_t shape,
                              int32_t mark, int32_t state);
    // The lightened colour of a bevel: each of red, green and blue halfway
    // to 255, alpha kept.
    static uint32_t LightColor(uint32_t argb);

    CUnicodeString Binding;
    double Width = 0;
    double Height = 0;
    bool Disabled = false;
    CUnicodeString StyleName;
    CUnicodeString PromptText;
    __XPL_FORMCAPTION Caption;
    CXPLFormBorder* Border = nullptr;             // owned; null when absent
    __XPL_FORMBACKGROUND* Background = nullptr;  // owned; null when absent

    // Draws the text into the box (the control's coordinates) with the text
    // style (the defaults without one): laid out by the text block layout
    // library in the document's fonts (a style without a font takes the
    // default font of character set 134), aligned, single-line (only the
    // first line drawn) or multi-line, placed vertically when the whole
    // text was laid out. The document font engine's lock is held for writing
    // from the layout to the last glyph. Draws nothing without an output or
    // a text, or when the layout gives nothing.
    void DrawFieldText(ICPKOutputSystem* output, const __DK_MATRIX& ctm, const __DK_BOX& box, const wchar_t* text,
                       const __XPL_FORMTEXTSTYLE* style, bool multiLine, double lineSpacing);
    // The font name and the size in document units a text style gives (the
    // defaults without one).
    void FieldFont(const __XPL_FORMTEXTSTYLE* style, CUnicodeString& font, double* size) const;

protected:
    // The drawing every kind does: its clip and layer (the unit's Alpha)
    // around the frame and caption, then the kind's own step with the
    // layer's matrix when there is an output and the unit is visible.
    template <typename Step>
    void DrawInside(ICPKOutputSystem* output, const __DK_MATRIX& ctm, Step step);
    // The kind's editor over this control.
    virtual CXPLControlEditor* NewEditor();
    void LogWarning(int code) const;
    // The end check of the list controls: without items the first code,
    // with a negative item height the second (each also logged as a
    // warning); an item without a value takes its 1-based position; then
    // the control check (its generic failure is the last code).
    int CompleteListControl(CXPLBaseUnitCollection* collection, __XPL_CTRL_LISTITEMS* items, int noItemCode,
                            int badHeightCode, int registerCode);
};

template <typename Step>
void CXPLControl::DrawInside(ICPKOutputSystem* output, const __DK_MATRIX& ctm, Step step)
{
    if (output == nullptr)
        return;
    CXPLClipRectGuard clip(output, ctm, Width, Height);
    CXPLRenderLayerGuard layer(output, ctm, Width, Height, Alpha);
    const __DK_MATRIX matrix = layer.GetMatrix();
    DrawCommon(output, matrix);
    if (!Invisible)
        step(matrix);
    layer.End();
    clip.Restore();
}

// Result codes of the control editor's call sites.
enum : int {
    kXPLControlRemapBinding = 20330077,
    kXPLControlWriteCommon = 20330217,
    kXPLControlWriteWidth = 20330220,
    kXPLControlWriteHeight = 20330221,
    kXPLControlWriteDisabled = 20330224,
    kXPLControlWriteStyleName = 20330227,
    kXPLControlWritePromptText = 20330230,
    kXPLControlWriteCommonElements = 20330240,
    kXPLControlWriteCaptionStart = 20330243,
    kXPLControlWriteNoRefEditor = 20330249,
    kXPLControlWriteTextObjStart = 20330250,
    kXPLControlWriteTextObj = 20330251,
    kXPLControlWriteTextObjEnd = 20330252,
    kXPLControlWriteCaptionEnd = 20330255,
    kXPLControlWriteBorder = 20330258,
    kXPLControlWriteBackground = 20330261,
    kXPLControlSetValueNoForms = 20330270,
    kXPLControlSetValue = 20330271,
    // A kind whose writer this model does not have.
    kXPLControlWriteKind = 3,
};

class CXPLControlEditor : public CXPLGraphicUnitEditor, public IXEKControlEditor {
public:
    explicit CXPLControlEditor(CXPLControl* control) : CXPLGraphicUnitEditor(control) {}

    CXPLControl* GetControl() const { return static_cast<CXPLControl*>(Object); }

    // 120 this face, 32 the control's IXEKControl, 138 this editor's
    // IXEKGraphicUnitEditor; others as every graphic-unit editor.
    void* QueryInterface(int32_t identifier) override;
    // The control moves into another document: its caption's references,
    // border and background follow, a binding whose form took a new name in
    // the copy (the context's forms copy) names the new one, then the unit
    // moves as every graphic unit.
    void AttachContext(CXPLDocContext& context) override;
    // The kind's content inside its element; a kind without a writer of its
    // own answers 3.
    int WriteXML(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version) override;

    // ---- IXEKControlEditor -------------------------------------------------------
    int SetBinding(IXEKForm* form, const wchar_t* path) override;
    int SetWidth(double width) override;
    int SetHeight(double height) override;
    int SetDisabled(bool disabled) override;
    int SetStyleName(const wchar_t* name) override;
    int SetPromptText(const wchar_t* text) override;
    CXPLFormBorder* GetOrCreateBorder() override;
    int RemoveBorder() override;
    int SetBackgroundColor(const DKColorValue& color) override;
    int AddCaptionUnit(IXEKGraphicRef** reference) override;

    // Writes the value into the form's data at the binding: 20330270
    // without forms or a binding, or when the forms refuse the change (the
    // document's rights), 20330271 for the forms editor's generic failure.
    // Kinds that show no value answer 0 and do nothing.
    int SetBoundValue(const wchar_t* value);
    // The form name before the binding's first colon, replaced through the
    // map: 20330077 (the binding unchanged) when the binding has no colon
    // after a name or ends with its first colon; else 0.
    int RemapBinding(const std::map<std::wstring, std::wstring>& names);

    // The attributes every control writes after the unit's own ("Width",
    // "Height", "Disabled" when set, "StyleName" and "PromptText" when not
    // empty): 5 without a writer, 1165 (nothing more written) for a size
    // that is not positive.
    int WriteControlAttributes(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version);
    // The unit's elements, "Caption" (always, possibly empty) with one
    // "TextObj" per reference, "Border" and "Background" when present.
    int WriteControlElements(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version);

protected:
    // A border slot of the control: made (owned by the control) and
    // reported when empty; dropped and reported.
    CXPLFormBorder* EnsureBorder(CXPLFormBorder*& border);
    int DropBorder(CXPLFormBorder*& border);
    // A background slot: made when empty, its colour made when it has none,
    // then set from the value; each step reported.
    int SetBackgroundColorOf(__XPL_FORMBACKGROUND*& background, const DKColorValue& color);
    // A text style slot: made with its defaults when empty, then set from
    // the kit's record; reported.
    int SetTextStyleOf(__XPL_FORMTEXTSTYLE*& style, const __XEK_FORMTEXTSTYLE& from);
    // One setter's step: the member takes the value, then the change is
    // reported.
    template <typename T, typename V>
    int Set(T& member, const V& value)
    {
        member = value;
        return NotifyChanged();
    }
    // "true" under the name when the flag is set; the code when the write
    // fails.
    static int WriteFlag(IEosXMLSAXWriter* writer, const wchar_t* name, bool flag, int code);
    // The border and background elements of the name when present; the
    // codes when their writes fail with the generic failure.
    static int WriteFrameElements(IEosXMLSAXWriter* writer, const wchar_t* borderName, const CXPLFormBorder* border,
                                  int borderCode, const wchar_t* backgroundName,
                                  const __XPL_FORMBACKGROUND* background, int backgroundCode);
};
