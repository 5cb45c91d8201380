// Forms of a document and the appearance pieces of form controls.
//
// The forms object of a document holds its forms and its named control
// styles, and owns both. A form is a unit with a name and the package parts
// of its data: an optional data schema, the default data and the current
// data. A control style names a set of borders, backgrounds and a text
// style that controls refer to by name. A form border describes the frame
// of a control or of its input box, with optional styles of its four
// sides; a caption holds the text units shown on a control.
#pragma once

#include "drux/core/XPLBaseUnit.h"
#include "drux/core/XPLContainerFile.h"
#include "drux/core/XPLObject.h"
#include "drux/interactive/XPLFormRecords.h"
#include "drux/schema/Enumerations.h"
#include "foundation/ColorValue.h"
#include "foundation/UnicodeString.h"

#include <cstdint>
#include <vector>

class CXPLGraphicRef;

// Results of the forms' checks.
enum : int {
    kXPLFormNoName = 1141,           // a form read without a name (also logged)
    kXPLFormNameHasSlash = 20620474,  // a form name with a slash or a backslash
};

// The caption of a control: references to the text units it shows.
class __XPL_FORMCAPTION : public CXPLObject {
public:
    __XPL_FORMCAPTION() = default;
    // Destroys every reference, then the list.
    ~__XPL_FORMCAPTION() override;

    int32_t GetObjectKind() const override { return 30; }

    std::vector<CXPLGraphicRef*>* TextObjs = nullptr;  // owned, with the references
};

// The frame of a control, of its input box or of a control style. Only the
// sides that are given have a style of their own.
class CXPLFormBorder : public CXPLObject {
public:
    CXPLFormBorder() { Color.argb = kXPLFormOpaqueBlack; }
    // Frees the four side styles.
    ~CXPLFormBorder() override;

    int32_t GetObjectKind() const override { return 28; }

    DK_FORMBORDER_APPEARANCE_TYPE Appearance = DK_FORMBORDER_APPEARANCE_TYPE(0);  // raised
    double LineWidth = 0;
    __DK_COLOR Color;
    DK_DASHSTYLE_TYPE Type = DK_DASHSTYLE_TYPE(1);  // solid
    __XPL_FORMBORDERLINESTYLE* Top = nullptr;     // owned
    __XPL_FORMBORDERLINESTYLE* Bottom = nullptr;  // owned
    __XPL_FORMBORDERLINESTYLE* Left = nullptr;    // owned
    __XPL_FORMBORDERLINESTYLE* Right = nullptr;   // owned
};

// A named set of appearance settings of form controls: the border and
// background of the control box and of its input area ("UI"), and the text
// style.
class CXPLControlStyle : public CXPLObject {
public:
    CXPLControlStyle() = default;
    // Frees the borders, the backgrounds and the text style.
    ~CXPLControlStyle() override;

    int32_t GetObjectKind() const override { return 27; }

    CUnicodeString Name;
    CXPLFormBorder* Border = nullptr;            // owned
    __XPL_FORMBACKGROUND* Background = nullptr;  // owned
    CXPLFormBorder* UIBorder = nullptr;            // owned
    __XPL_FORMBACKGROUND* UIBackground = nullptr;  // owned
    __XPL_FORMTEXTSTYLE* TextStyle = nullptr;      // owned
};

// A form of the document, a unit of kind 5.
class CXPLForm : public CXPLBaseUnit {
public:
    CXPLForm() = default;

    int32_t GetUnitKind() const override { return kXPLUnitForm; }
    // Takes the owner and its context, then becomes the owner of its three
    // parts, which take the form's context. A null owner answers 1 and
    // changes nothing.
    int SetOwner(CXPLObject* owner) override;

    // The check of a form that was read: an empty name is logged as warning
    // 1141 with the form's unit ID and answers kXPLFormNoName; a name with a
    // slash or a backslash (it becomes part of package part names) answers
    // kXPLFormNameHasSlash; else 0.
    int CompleteLoad();

    CUnicodeString Name;
    CXPLContainerFile DataSchema;
    CXPLContainerFile DefaultFormData;
    CXPLContainerFile FormData;
};

// The forms of a document and its named control styles.
class CXPLForms : public CXPLObject {
public:
    CXPLForms() = default;
    // Destroys every form and every control style, then both lists.
    ~CXPLForms() override;

    int32_t GetObjectKind() const override { return 29; }

    std::vector<CXPLForm*>* Forms = nullptr;                  // owned, with the forms
    std::vector<CXPLControlStyle*>* ControlStyles = nullptr;  // owned, with the styles
};
