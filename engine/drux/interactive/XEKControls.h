// The kit's faces of the nine kinds of form control and of their editors:
// buttons (25, 113), image fields (54, 140), check boxes (27, 115), radio
// groups (69, 155) and radios (68, 154), text fields (86, 171), rich text
// fields (74, 160), drop-down lists (37, 125) and list boxes (56, 142).
// What every control shares is IXEKControl and IXEKControlEditor
// (XEKForms.h).
//
// Texts handed out point into the control and stay valid while it lives
// unchanged; null stands for an empty text where an operation says so.
#pragma once

#include "drux/interactive/XEKForms.h"
#include "foundation/DKTypes.h"

#include <cstdint>

class IXEKRadio;

class IXEKButton : public IXEKUnknown {
public:
    // 0 Push, 1 Inverted.
    virtual int32_t GetHighlighting() = 0;
};

class IXEKButtonEditor : public IXEKUnknown {
public:
    virtual int SetHighlighting(int32_t highlighting) = 0;
};

class IXEKImageField : public IXEKUnknown {
public:
    virtual void GetUIBoundary(__DK_BOX* box) = 0;
    virtual bool GetScaleToFit() = 0;
    virtual bool GetAnisotropic() = 0;
    virtual IXEKFormBorder* GetUIBorder() = 0;
    // 0, or 1 when there is no UI background or it has no colour.
    virtual int GetUIBackgroundARGB(DKColorARGB* argb) = 0;
    virtual int GetUIBackgroundColor(DKColorValue* color) = 0;
};

class IXEKImageFieldEditor : public IXEKUnknown {
public:
    virtual int SetUIBoundary(const __DK_BOX& box) = 0;
    virtual int SetScaleToFit(bool scale) = 0;
    virtual int SetAnisotropic(bool anisotropic) = 0;
    virtual IXEKFormBorder* GetOrCreateUIBorder() = 0;
    virtual int RemoveUIBorder() = 0;
    virtual int SetUIBackgroundColor(const DKColorValue& color) = 0;
};

class IXEKCheckBox : public IXEKUnknown {
public:
    virtual void GetUIBoundary(__DK_BOX* box) = 0;
    // 0 SolidCircle, 1 SolidSquare, 2 SunkenCircle, 3 SunkenSquare.
    virtual int32_t GetShape() = 0;
    // 0 Check, 1 Cross, 2 Star, 3 Circle.
    virtual int32_t GetMark() = 0;
    virtual bool GetAllowNeutral() = 0;
    virtual const wchar_t* GetOnValue() = 0;
    virtual const wchar_t* GetOffValue() = 0;
    virtual const wchar_t* GetNeutralValue() = 0;
    virtual IXEKFormBorder* GetUIBorder() = 0;
    virtual int GetUIBackgroundARGB(DKColorARGB* argb) = 0;
    virtual int GetUIBackgroundColor(DKColorValue* color) = 0;
};

class IXEKCheckBoxEditor : public IXEKUnknown {
public:
    virtual int SetUIBoundary(const __DK_BOX& box) = 0;
    virtual int SetShape(int32_t shape) = 0;
    virtual int SetMark(int32_t mark) = 0;
    virtual int SetAllowNeutral(bool allow) = 0;
    // A null text empties the value.
    virtual int SetOnValue(const wchar_t* value) = 0;
    virtual int SetOffValue(const wchar_t* value) = 0;
    virtual int SetNeutralValue(const wchar_t* value) = 0;
    virtual IXEKFormBorder* GetOrCreateUIBorder() = 0;
    virtual int RemoveUIBorder() = 0;
    virtual int SetUIBackgroundColor(const DKColorValue& color) = 0;
};

class IXEKRadioGroup : public IXEKUnknown {
public:
    virtual uint32_t GetRadioCount() = 0;
    // Null out of range.
    virtual IXEKRadio* GetRadio(uint32_t index) = 0;
};

class IXEKRadioGroupEditor : public IXEKUnknown {
public:
    // A new radio at the end (or at the index, when it is below the count).
    virtual IXEKRadio* AddRadio() = 0;
    virtual IXEKRadio* InsertRadio(uint32_t index) = 0;
    // 5 for an index out of range.
    virtual int RemoveRadio(uint32_t index) = 0;
    // 20350533 without radios; 5 for an index out of range or equal ones.
    virtual int MoveRadio(uint32_t from, uint32_t to) = 0;
};

class IXEKRadio : public IXEKUnknown {
public:
    virtual void GetUIBoundary(__DK_BOX* box) = 0;
    virtual __DK_POS GetPos() = 0;
    // Null when empty.
    virtual const wchar_t* GetValue() = 0;
    virtual int32_t GetShape() = 0;
    virtual int32_t GetMark() = 0;
    virtual IXEKFormBorder* GetUIBorder() = 0;
    virtual int GetUIBackgroundARGB(DKColorARGB* argb) = 0;
    virtual int GetUIBackgroundColor(DKColorValue* color) = 0;
};

class IXEKRadioEditor : public IXEKUnknown {
public:
    virtual int SetUIBoundary(const __DK_BOX& box) = 0;
    virtual int SetPos(const __DK_POS& pos) = 0;
    virtual int SetValue(const wchar_t* value) = 0;
    virtual int SetShape(int32_t shape) = 0;
    virtual int SetMark(int32_t mark) = 0;
    virtual IXEKFormBorder* GetOrCreateUIBorder() = 0;
    virtual int RemoveUIBorder() = 0;
    virtual int SetUIBackgroundColor(const DKColorValue& color) = 0;
};

class IXEKTextField : public IXEKUnknown {
public:
    virtual void GetUIBoundary(__DK_BOX* box) = 0;
    virtual bool GetEchoChar() = 0;
    virtual bool GetReadOnly() = 0;
    virtual bool GetNumberOnly() = 0;
    virtual bool GetMultipleLine() = 0;
    virtual bool GetVertical() = 0;
    virtual bool GetRightToLeft() = 0;
    virtual double GetLineSpacing() = 0;
    virtual int32_t GetMaxChars() = 0;
    virtual IXEKFormBorder* GetUIBorder() = 0;
    virtual int GetUIBackgroundARGB(DKColorARGB* argb) = 0;
    virtual int GetUIBackgroundColor(DKColorValue* color) = 0;
    // 0, or 1 (the record untouched) without a text style.
    virtual int GetTextStyle(__XEK_FORMTEXTSTYLE* style) = 0;
    // The height the input box needs for the current text, within the
    // limit (0: none).
    virtual int MeasureTextHeight(double limit, double* height) = 0;
};

class IXEKTextFieldEditor : public IXEKUnknown {
public:
    virtual int SetUIBoundary(const __DK_BOX& box) = 0;
    virtual int SetEchoChar(bool echo) = 0;
    virtual int SetReadOnly(bool readOnly) = 0;
    virtual int SetNumberOnly(bool numberOnly) = 0;
    virtual int SetMultipleLine(bool multipleLine) = 0;
    virtual int SetVertical(bool vertical) = 0;
    virtual int SetRightToLeft(bool rightToLeft) = 0;
    virtual int SetLineSpacing(double spacing) = 0;
    virtual int SetMaxChars(int32_t maxChars) = 0;
    virtual IXEKFormBorder* GetOrCreateUIBorder() = 0;
    virtual int RemoveUIBorder() = 0;
    virtual int SetUIBackgroundColor(const DKColorValue& color) = 0;
    virtual int SetTextStyle(const __XEK_FORMTEXTSTYLE& style) = 0;
};

class IXEKRichTextField : public IXEKUnknown {
public:
    virtual void GetUIBoundary(__DK_BOX* box) = 0;
    // 0 plain, 1 RTF.
    virtual int32_t GetContentType() = 0;
    virtual bool GetReadOnly() = 0;
    virtual bool GetMultipleLine() = 0;
    virtual IXEKFormBorder* GetUIBorder() = 0;
    virtual int GetUIBackgroundARGB(DKColorARGB* argb) = 0;
    virtual int GetUIBackgroundColor(DKColorValue* color) = 0;
};

class IXEKRichTextFieldEditor : public IXEKUnknown {};

// The two list kinds have the same faces but for their flag: the drop-down
// list's ReadOnly, the list box's MultipleSelection.
#define XEK_LIST_CONTROL_FACE(FLAG)                                                                       \
    virtual void GetUIBoundary(__DK_BOX* box) = 0;                                                        \
    virtual bool FLAG() = 0;                                                                              \
    virtual IXEKFormBorder* GetInputFieldBorder() = 0;                                                    \
    virtual double GetItemHeight() = 0;                                                                   \
    virtual uint32_t GetItemCount() = 0;                                                                  \
    /* The texts of the item (never null), or both null out of range. */                                 \
    virtual void GetItem(uint32_t index, const wchar_t** text, const wchar_t** value) = 0;                \
    virtual int GetInputFieldBackgroundARGB(DKColorARGB* argb) = 0;                                       \
    virtual int GetInputFieldBackgroundColor(DKColorValue* color) = 0;                                    \
    virtual int GetTextStyle(__XEK_FORMTEXTSTYLE* style) = 0;

#define XEK_LIST_CONTROL_EDITOR_FACE(FLAG)                                                                \
    virtual int SetUIBoundary(const __DK_BOX& box) = 0;                                                   \
    virtual int FLAG(bool flag) = 0;                                                                      \
    virtual int SetItemHeight(double height) = 0;                                                         \
    /* 5 for an index out of range; null texts empty the item's. */                                       \
    virtual int SetItem(uint32_t index, const wchar_t* text, const wchar_t* value) = 0;                   \
    virtual int InsertItem(uint32_t index, const wchar_t* text, const wchar_t* value) = 0;                \
    /* The new item's index into `index`, then InsertItem there. */                                       \
    virtual int AddItem(uint32_t* index, const wchar_t* text, const wchar_t* value) = 0;                  \
    virtual int RemoveItem(uint32_t index) = 0;                                                           \
    virtual int RemoveAllItems() = 0;

#define XEK_LIST_CONTROL_EDITOR_TAIL                                                                      \
    virtual IXEKFormBorder* GetOrCreateInputFieldBorder() = 0;                                            \
    virtual int RemoveInputFieldBorder() = 0;                                                             \
    virtual int SetInputFieldBackgroundColor(const DKColorValue& color) = 0;                              \
    virtual int SetTextStyle(const __XEK_FORMTEXTSTYLE& style) = 0;

class IXEKDropdownList : public IXEKUnknown {
public:
    XEK_LIST_CONTROL_FACE(GetReadOnly)
};

class IXEKListBox : public IXEKUnknown {
public:
    XEK_LIST_CONTROL_FACE(GetMultipleSelection)
};

class IXEKDropdownListEditor : public IXEKUnknown {
public:
    XEK_LIST_CONTROL_EDITOR_FACE(SetReadOnly)
    XEK_LIST_CONTROL_EDITOR_TAIL
};

class IXEKListBoxEditor : public IXEKUnknown {
public:
    XEK_LIST_CONTROL_EDITOR_FACE(SetMultipleSelection)
    // 20351122 without items, 20351123 without an item array, 5 for an
    // index out of range or equal ones.
    virtual int MoveItem(uint32_t from, uint32_t to) = 0;
    XEK_LIST_CONTROL_EDITOR_TAIL
};

#undef XEK_LIST_CONTROL_FACE
#undef XEK_LIST_CONTROL_EDITOR_FACE
#undef XEK_LIST_CONTROL_EDITOR_TAIL
