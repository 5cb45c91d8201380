// The kit's faces of forms: the forms of a document (48) and their editor
// (135), a form (46) and its editor (133), a control style (33) and its
// editor (121), a form border (47) and its editor (134), and the faces
// every form control (32) and its editor (120) share, with the records
// through which text styles and border sides travel in and out.
//
// Texts handed out point into the object's own strings (a bound value
// into the forms object's value text) and stay valid while the object
// lives unchanged; a null text stands for an empty one.
#pragma once

#include "drux/core/XEKUnknown.h"
#include "foundation/ColorValue.h"

#include <cstdint>

class IXEKControlStyle;
class IXEKForm;
class IXEKFormBorder;
class IXEKGraphicRef;
struct XPLFileData;

// A text style handed out (GetTextStyle) or taken in (SetTextStyle of the
// field and list editors). Font points into the style and is never null.
// A Color of kind 0 means: take the ARGB form.
struct __XEK_FORMTEXTSTYLE {
    int32_t HAlign = 0;
    int32_t VAlign = 1;
    const wchar_t* Font = L"";
    double Size = 10.0;
    DKColorARGB ARGB{255, 0, 0, 0};
    DKColorValue Color{};
};

// One side of a form border, handed out and taken in; a Color of kind 0
// means: take the ARGB form with 8 bits per component.
struct __XEK_FORMBORDERLINESTYLE {
    double LineWidth = 0;
    DKColorARGB ARGB{255, 0, 0, 0};
    int32_t Type = 1;
    DKColorValue Color{};
};

class IXEKForms : public IXEKUnknown {
public:
    // The value at the binding "form:/path" in the form's current data: 0
    // and the text (null when empty), valid until the next GetValue.
    virtual int GetValue(const wchar_t* binding, const wchar_t** value) = 0;
    virtual uint32_t GetFormCount() = 0;
    // Null out of range.
    virtual IXEKForm* GetForm(uint32_t index) = 0;
    // Exact, case-sensitive; null for a null or empty name.
    virtual IXEKForm* FindForm(const wchar_t* name) = 0;
    virtual uint32_t GetControlStyleCount() = 0;
    virtual IXEKControlStyle* GetControlStyle(uint32_t index) = 0;
    virtual IXEKControlStyle* FindControlStyle(const wchar_t* name) = 0;
    // As GetValue, with a copy of the text that FreeValue gives back.
    virtual int GetValueCopy(const wchar_t* binding, wchar_t** value) = 0;
    virtual void FreeValue(wchar_t* value) = 0;
};

class IXEKForm : public IXEKUnknown {
public:
    // Null when empty.
    virtual const wchar_t* GetName() = 0;
    // The bytes stored in the form's data (default data) part: 0, or 1 when
    // the form has no data object. FreeData gives the buffer back.
    virtual int ReadFormData(XPLFileData* data) = 0;
    virtual int ReadDefaultFormData(XPLFileData* data) = 0;
    virtual void FreeData(XPLFileData* data) = 0;
};

class IXEKFormsEditor : public IXEKUnknown {
public:
    virtual int SetValueByBinding(const wchar_t* binding, const wchar_t* value) = 0;
    virtual IXEKForm* AddForm(const wchar_t* name) = 0;
    virtual int RemoveForm(uint32_t index) = 0;
    virtual int RemoveFormByName(const wchar_t* name) = 0;
};

class IXEKFormEditor : public IXEKUnknown {
public:
    virtual int SetName(const wchar_t* name) = 0;
    virtual int LoadFormDataText(const uint8_t* bytes, int64_t length) = 0;
    virtual int LoadDefaultFormDataText(const uint8_t* bytes, int64_t length) = 0;
};

class IXEKControlStyle : public IXEKUnknown {
public:
    // Null when empty.
    virtual const wchar_t* GetName() = 0;
    // Null when the style has none.
    virtual IXEKFormBorder* GetBorder() = 0;
    virtual IXEKFormBorder* GetUIBorder() = 0;
    // 0, or 1 when there is no background or it has no colour.
    virtual int GetBackgroundARGB(DKColorARGB* argb) = 0;
    virtual int GetUIBackgroundARGB(DKColorARGB* argb) = 0;
    virtual int GetBackgroundColor(DKColorValue* color) = 0;
    virtual int GetUIBackgroundColor(DKColorValue* color) = 0;
    // 0, or 1 (the record untouched) when the style has no text style.
    virtual int GetTextStyle(__XEK_FORMTEXTSTYLE* style) = 0;
};

class IXEKControlStyleEditor : public IXEKUnknown {
public:
    // A null name empties it.
    virtual int SetName(const wchar_t* name) = 0;
};

class IXEKFormBorder : public IXEKUnknown {
public:
    virtual int32_t GetAppearance() = 0;
    virtual double GetLineWidth() = 0;
    virtual int GetColorARGB(DKColorARGB* argb) = 0;
    virtual int GetColor(DKColorValue* color) = 0;
    virtual int32_t GetDashType() = 0;
    // 0, or 1 when the side has no style of its own.
    virtual int GetTopStyle(__XEK_FORMBORDERLINESTYLE* style) = 0;
    virtual int GetBottomStyle(__XEK_FORMBORDERLINESTYLE* style) = 0;
    virtual int GetLeftStyle(__XEK_FORMBORDERLINESTYLE* style) = 0;
    virtual int GetRightStyle(__XEK_FORMBORDERLINESTYLE* style) = 0;
};

class IXEKFormBorderEditor : public IXEKUnknown {
public:
    virtual int SetAppearance(int32_t appearance) = 0;
    virtual int SetLineWidth(double width) = 0;
    virtual int SetColor(const DKColorValue& color) = 0;
    virtual int SetDashType(int32_t type) = 0;
    // Makes the side's style when it has none; 5 for a null record.
    virtual int SetTopStyle(const __XEK_FORMBORDERLINESTYLE* style) = 0;
    virtual int SetBottomStyle(const __XEK_FORMBORDERLINESTYLE* style) = 0;
    virtual int SetLeftStyle(const __XEK_FORMBORDERLINESTYLE* style) = 0;
    virtual int SetRightStyle(const __XEK_FORMBORDERLINESTYLE* style) = 0;
};

class IXEKControl : public IXEKUnknown {
public:
    // 1 button to 9 list box.
    virtual int32_t GetControlType() = 0;
    // The value at the binding; see CXPLControl::GetBoundValue.
    virtual int GetBoundValue(const wchar_t** value) = 0;
    virtual const wchar_t* GetBinding() = 0;
    virtual double GetWidth() = 0;
    virtual double GetHeight() = 0;
    virtual bool IsDisabled() = 0;
    virtual const wchar_t* GetStyleName() = 0;
    virtual const wchar_t* GetPromptText() = 0;
    virtual uint32_t GetCaptionCount() = 0;
    // The caption's reference to a text unit; null out of range.
    virtual IXEKGraphicRef* GetCaptionUnit(uint32_t index) = 0;
    virtual IXEKFormBorder* GetBorder() = 0;
    virtual int GetBackgroundARGB(DKColorARGB* argb) = 0;
    virtual int GetBackgroundColor(DKColorValue* color) = 0;
};

class IXEKControlEditor : public IXEKUnknown {
public:
    // A null form, or a null or empty path, leaves the binding as it is.
    virtual int SetBinding(IXEKForm* form, const wchar_t* path) = 0;
    virtual int SetWidth(double width) = 0;
    virtual int SetHeight(double height) = 0;
    virtual int SetDisabled(bool disabled) = 0;
    virtual int SetStyleName(const wchar_t* name) = 0;
    virtual int SetPromptText(const wchar_t* text) = 0;
    virtual IXEKFormBorder* GetOrCreateBorder() = 0;
    virtual int RemoveBorder() = 0;
    virtual int SetBackgroundColor(const DKColorValue& color) = 0;
    // A new reference at the end of the caption, handed out.
    virtual int AddCaptionUnit(IXEKGraphicRef** reference) = 0;
};
