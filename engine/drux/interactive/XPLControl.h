// The base of the form controls that a resource part's "Controls" holds:
// a graphic unit with its data binding, size, state, style name, prompt,
// caption, border and background, and the check that ends each control's
// element. The nine kinds (button, image field, check box, radio group,
// radio, text field, rich text field, drop-down list, list box) add their
// own fields; how they draw and behave comes with the forms model.
#pragma once

#include "drux/interactive/XPLForms.h"
#include "drux/pages/XPLGraphicUnit.h"
#include "foundation/UnicodeString.h"

#include <cstdint>

class CXPLBaseUnitCollection;
class CXPLFormBorder;
struct __XPL_CTRL_LISTITEMS;
struct __XPL_FORMBACKGROUND;

// Findings and results of the controls' end checks.
enum : int {
    kXPLControlBadTextObj = 1160,
    kXPLControlNoRadio = 1161,
    kXPLControlNoDropdownItem = 1162,
    kXPLControlNoListItem = 1163,
    kXPLControlNoBinding = 1164,
    kXPLControlBadSize = 1165,
    kXPLControlBadDropdownItemHeight = 1166,
    kXPLControlBadListItemHeight = 1167,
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

class CXPLControl : public CXPLGraphicUnit {
public:
    CXPLControl() = default;
    // Frees the border and the background.
    ~CXPLControl() override;

    int32_t GetUnitKind() const override { return kXPLUnitControl; }
    // The box of its size.
    bool GetBoundary(const CXPLDrawParam* drawParam, __DK_BOX* box) override;

    // The end of a control's element, given its collection: CheckControl
    // with registration.
    virtual int CompleteLoad(CXPLBaseUnitCollection* collection);
    // A size that is not positive gives warning 1165 and 1165; a control
    // that needs a binding (all but buttons and radios) without one gives
    // warning 1164 and 1164. When asked, the unit is then registered in the
    // collection (a generic failure is 20320196). Last every caption text
    // object that names no text unit of the chain is dropped with warning
    // 1160.
    int CheckControl(CXPLBaseUnitCollection* collection, bool registerUnit);
    // Whether an empty binding fails the control.
    virtual bool NeedsBinding() const { return true; }

    CUnicodeString Binding;
    double Width = 0;
    double Height = 0;
    bool Disabled = false;
    CUnicodeString StyleName;
    CUnicodeString PromptText;
    __XPL_FORMCAPTION Caption;
    CXPLFormBorder* Border = nullptr;             // owned; null when absent
    __XPL_FORMBACKGROUND* Background = nullptr;  // owned; null when absent

protected:
    void LogWarning(int code) const;
    // The end check of the list controls: without items the first code,
    // with a negative item height the second (each also logged as a
    // warning); an item without a value takes its 1-based position; then
    // the control check (a generic failure is 20340711).
    int CompleteListControl(CXPLBaseUnitCollection* collection, __XPL_CTRL_LISTITEMS* items, int noItemCode,
                            int badHeightCode);
};
