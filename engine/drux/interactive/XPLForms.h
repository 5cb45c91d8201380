// Forms of a document and the appearance pieces of form controls.
//
// The forms object of a document holds its forms and its named control
// styles, and owns both; it reads them from the document's forms part and
// indexes them by name. A form is a unit with a name and the package parts
// of its data: an optional data schema, the default data and the current
// data, each an XML document of the book's own design (CXPLFormData). The
// controls of the pages read and write their values in a form's current
// data through their binding, the form's name, a colon and an element path
// ("survey:/answers/name").
//
// A control style names a set of borders, backgrounds and a text style
// that controls refer to by name. A form border describes the frame of a
// control or of its input box, with optional styles of its four sides; a
// caption holds the text units shown on a control.
//
// Rights: every change of the forms, a form or a form's data is an edit
// request put to the document's security descriptor (Edit, on the form
// data of the document); a refused request changes nothing.
//
// Names: a form's name becomes part of package part names and of bindings,
// so a name is refused when it is empty or holds "/", "\", "..", a colon
// or a control character. Data parts are kept inside the document's
// folder: a book's path that folds to a place outside it is not read, and
// nothing is written to or removed from such a place.
//
// The forms are used by the thread that works on the document; nothing here
// is locked. The value text of GetValue is shared by all its callers.
#pragma once

#include "drux/core/XPLBaseUnit.h"
#include "drux/core/XPLContainerFile.h"
#include "drux/core/XPLObject.h"
#include "drux/interactive/XEKForms.h"
#include "drux/interactive/XPLFormRecords.h"
#include "drux/schema/Enumerations.h"
#include "foundation/ColorValue.h"
#include "foundation/UnicodeString.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class CXMLDOMDocument;
class CXPLGraphicRef;
class CXPLResource;
class IEosXMLSAXWriter;
class IXPLResourceLookup;

// Results of the forms' checks, loads and queries.
enum : int {
    kXPLFormsNoForm = 1140,           // a forms part without a form (also logged)
    kXPLFormNoName = 1141,            // a form read without a name (also logged)
    kXPLFormNoDefaultData = 1143,
    kXPLFormBadData = 1144,
    kXPLFormBadDefaultData = 1145,
    kXPLFormDuplicateName = 1146,
    kXPLFormBadNameCharacters = 1147,
    kXPLStyleNoName = 1150,
    kXPLStyleInvalid = 1151,
    kXPLStyleDuplicateName = 1152,
    kXPLFormDataLoadArguments = 20610045,
    kXPLFormDataLoadRead = 20610050,
    kXPLFormDataLoadParse = 20610052,
    kXPLFormDataTextArguments = 20610062,
    kXPLFormDataTextParse = 20610066,
    kXPLFormDataSaveArguments = 20610076,
    kXPLFormDataSaveDOM = 20610081,
    kXPLFormDataSaveDeclaration = 20610087,
    kXPLFormsLoadNoPartName = 20620083,
    kXPLFormsLoadParse = 20620088,
    kXPLFormsValueNotFound = 20620294,
    kXPLFormsValueCopyNotFound = 20620305,
    kXPLFormNameHasSlash = 20620474,  // a form name with a slash or a backslash
    kXPLStyleBackgroundUnit = 20360064,
    kXPLStyleUIBackgroundUnit = 20360065,
};

// The edit request arguments of the forms editor's additions and removals.
constexpr intptr_t kXPLEditForms = 512;
constexpr intptr_t kXPLEditControlStyles = 256;

// Whether a form name may be used: not empty, without "/", "\", "..", a
// colon or a control character.
bool XPLIsValidFormName(const wchar_t* name);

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
// sides that are given have a style of their own. Drawing uses the
// appearance, the line width and the colour; the dash type and the sides
// are kept, read and written.
class CXPLFormBorder : public CXPLObject, public IXEKFormBorder {
public:
    CXPLFormBorder() { Color.argb = kXPLFormOpaqueBlack; }
    // Frees the four side styles.
    ~CXPLFormBorder() override;

    int32_t GetObjectKind() const override { return 28; }
    // The border editor, made once RequestEdit(5) is granted.
    CXPLEditorObject* GetEditor() override;
    // 0 the border, 47 this face, 134 the editor's face; others null.
    void* QueryInterface(int32_t identifier) override;

    // ---- IXEKFormBorder --------------------------------------------------------
    int32_t GetAppearance() override { return static_cast<int32_t>(Appearance); }
    double GetLineWidth() override { return LineWidth; }
    int GetColorARGB(DKColorARGB* argb) override;
    int GetColor(DKColorValue* color) override;
    int32_t GetDashType() override { return static_cast<int32_t>(Type); }
    int GetTopStyle(__XEK_FORMBORDERLINESTYLE* style) override { return SideStyle(Top, style); }
    int GetBottomStyle(__XEK_FORMBORDERLINESTYLE* style) override { return SideStyle(Bottom, style); }
    int GetLeftStyle(__XEK_FORMBORDERLINESTYLE* style) override { return SideStyle(Left, style); }
    int GetRightStyle(__XEK_FORMBORDERLINESTYLE* style) override { return SideStyle(Right, style); }

    // A copy of the border's values and sides, without owner or editor.
    CXPLFormBorder* Clone() const;

    DK_FORMBORDER_APPEARANCE_TYPE Appearance = DK_FORMBORDER_APPEARANCE_TYPE(0);  // raised
    double LineWidth = 0;
    __DK_COLOR Color;
    DK_DASHSTYLE_TYPE Type = DK_DASHSTYLE_TYPE(1);  // solid
    __XPL_FORMBORDERLINESTYLE* Top = nullptr;     // owned
    __XPL_FORMBORDERLINESTYLE* Bottom = nullptr;  // owned
    __XPL_FORMBORDERLINESTYLE* Left = nullptr;    // owned
    __XPL_FORMBORDERLINESTYLE* Right = nullptr;   // owned

private:
    static int SideStyle(const __XPL_FORMBORDERLINESTYLE* side, __XEK_FORMBORDERLINESTYLE* style);
};

// The cached channels and the component values of a background's colour:
// 0, or 1 (nothing written) without a background or a colour.
int XPLBackgroundARGB(const __XPL_FORMBACKGROUND* background, DKColorARGB* argb);
int XPLBackgroundColor(const __XPL_FORMBACKGROUND* background, DKColorValue* color);
// The text style as the kit hands it out.
void XPLTextStyleToKit(const __XPL_FORMTEXTSTYLE& style, __XEK_FORMTEXTSTYLE* out);
// The kit's record into a text style: the colour from its component values
// when their kind is not 0, else from its ARGB form with 8 bits.
void XPLTextStyleFromKit(const __XEK_FORMTEXTSTYLE& in, __XPL_FORMTEXTSTYLE& style);

// A named set of appearance settings of form controls: the border and
// background of the control box and of its input area ("UI"), and the text
// style.
class CXPLControlStyle : public CXPLObject, public IXEKControlStyle {
public:
    CXPLControlStyle() = default;
    // Frees the borders, the backgrounds and the text style.
    ~CXPLControlStyle() override;

    int32_t GetObjectKind() const override { return 27; }
    // The style editor, made once RequestEdit(5) is granted.
    CXPLEditorObject* GetEditor() override;
    // The editor that writes the style when its document is saved: the
    // style's editor, made without asking (the save was granted).
    CXPLEditorObject* GetWritingEditor();
    // 0 the style, 33 this face, 121 the editor's face; others null.
    void* QueryInterface(int32_t identifier) override;

    // ---- IXEKControlStyle ------------------------------------------------------
    const wchar_t* GetName() override { return Name.GetStringOrNull(); }
    CXPLFormBorder* GetBorder() override { return Border; }
    CXPLFormBorder* GetUIBorder() override { return UIBorder; }
    int GetBackgroundARGB(DKColorARGB* argb) override { return XPLBackgroundARGB(Background, argb); }
    int GetUIBackgroundARGB(DKColorARGB* argb) override { return XPLBackgroundARGB(UIBackground, argb); }
    int GetBackgroundColor(DKColorValue* color) override { return XPLBackgroundColor(Background, color); }
    int GetUIBackgroundColor(DKColorValue* color) override { return XPLBackgroundColor(UIBackground, color); }
    int GetTextStyle(__XEK_FORMTEXTSTYLE* style) override;

    // Binds the image and shading IDs of both backgrounds through the
    // resources (when given): 20360064 (20360065) when the background (the
    // UI background) names an image or shading that is not found, else 0.
    int ResolveBackgrounds(IXPLResourceLookup* resources);

    CUnicodeString Name;
    CXPLFormBorder* Border = nullptr;            // owned
    __XPL_FORMBACKGROUND* Background = nullptr;  // owned
    CXPLFormBorder* UIBorder = nullptr;            // owned
    __XPL_FORMBACKGROUND* UIBackground = nullptr;  // owned
    __XPL_FORMTEXTSTYLE* TextStyle = nullptr;      // owned
};

// The XML of a form's data, current or default: a DOM made when its part
// is read or its first value is written, and whether it changed since it
// was read (set by LoadText and SetValue, never cleared by Save, so that a
// changed data part is written at every save).
class CXPLFormData {
public:
    CXPLFormData() = default;
    ~CXPLFormData();
    CXPLFormData(const CXPLFormData&) = delete;
    CXPLFormData& operator=(const CXPLFormData&) = delete;

    // Replaces the DOM by the parsed part: 20610045 without a context or a
    // part name, 20610050 when the part cannot be read, 20610052 when it is
    // not XML. Modified stays as it was.
    int LoadPart(CXPLDocContext* context, const CUnicodeString& partName);
    // Replaces the DOM by the parsed bytes: 20610062 for bad arguments,
    // 20610066 when they are not XML; sets Modified.
    int LoadText(CXPLDocContext* context, const uint8_t* bytes, int64_t length);
    // Writes the DOM as the part, or without a DOM the XML declaration
    // alone: 20610076 for bad arguments, 20610081 / 20610087 when the write
    // fails.
    int Save(CXPLDocContext* context, const CUnicodeString& partName);
    // The text of the element at the path: 0; 4 for an empty path or no
    // DOM; 1 when no element is there. The text is emptied first.
    int GetValue(const CUnicodeString& path, CUnicodeString& text) const;
    // Sets the text of the element at the path, making the DOM, the root and
    // the missing elements on the way: 0, or 1 for an empty path or a path
    // the DOM refuses. Sets Modified.
    int SetValue(const CUnicodeString& path, const CUnicodeString& text);

    CXMLDOMDocument* Document = nullptr;  // owned; null until loaded or written
    bool Modified = false;
};

// The declaration an empty form data part holds.
extern const char kXPLEmptyFormData[];  // <?xml version="1.0" encoding="UTF-8" ?>

// A form of the document, a unit of kind 5.
class CXPLForm : public CXPLBaseUnit, public IXEKForm {
public:
    CXPLForm() = default;
    // Frees both data objects.
    ~CXPLForm() override;

    int32_t GetUnitKind() const override { return kXPLUnitForm; }
    // Takes the owner and its context, then becomes the owner of its three
    // parts, which take the form's context. A null owner answers 1 and
    // changes nothing.
    int SetOwner(CXPLObject* owner) override;
    // The form editor, made once RequestEdit(5) is granted.
    CXPLEditorObject* GetEditor() override;
    // The editor that writes the form when its document is saved, made
    // without asking (the save was granted).
    CXPLEditorObject* GetWritingEditor();
    // Put to the document's security as an Edit request on form data (the
    // form's segment); granted without security.
    int RequestEdit(int kind, void* argument) override;
    // 0 the unit, 24 IXEKBaseUnit, 46 this face, 133 the editor's face;
    // others as every unit.
    void* QueryInterface(int32_t identifier) override;

    // The check of a form that was read: an empty name is logged as warning
    // 1141 with the form's unit ID and answers kXPLFormNoName; a name with a
    // slash or a backslash (it becomes part of package part names) answers
    // kXPLFormNameHasSlash; else 0.
    int CompleteLoad();
    int CheckName() { return CompleteLoad(); }

    // ---- IXEKForm --------------------------------------------------------------
    const wchar_t* GetName() override { return Name.GetStringOrNull(); }
    int ReadFormData(XPLFileData* data) override;
    int ReadDefaultFormData(XPLFileData* data) override;
    void FreeData(XPLFileData* data) override;

    // Makes an empty Data object when there is none, and names a data part
    // for a form that has none ("<document folder><name>_Data.xml"), which
    // `created` reports. 0, or 1 when no part name can be made.
    int EnsureFormData(bool* created);

    CUnicodeString Name;
    CXPLContainerFile DataSchema;
    CXPLContainerFile DefaultFormData;
    CXPLContainerFile FormData;
    CXPLFormData* Data = nullptr;         // owned; what controls read and write
    CXPLFormData* DefaultData = nullptr;  // owned
};

// What a copy of forms into another document hands on to the controls
// copied with them: the forms and control styles that took a new name (old
// name -> new name), and the unit scale from the source document to this
// one (control styles divide their text size by it).
struct XPLFormsCopyContext {
    double Scale = 1.0;
    std::map<std::wstring, std::wstring> FormNames;
    std::map<std::wstring, std::wstring> StyleNames;
};

// The forms of a document and its named control styles.
class CXPLForms : public CXPLObject, public IXEKForms {
public:
    // The forms of a document that had none: the part name comes from the
    // document's road map ("Forms.xml" in its folder) when the owner has
    // one.
    explicit CXPLForms(CXPLObject* owner = nullptr);
    // The forms of a document that names its forms part.
    CXPLForms(CXPLObject* owner, const CUnicodeString& partName);
    // Destroys every form and every control style, then both lists.
    ~CXPLForms() override;

    int32_t GetObjectKind() const override { return 29; }
    // The forms editor, made once RequestEdit(5) is granted.
    CXPLEditorObject* GetEditor() override;
    CXPLEditorObject* CreateEditor() { return GetEditor(); }
    // The editor that writes the forms part when the document is saved,
    // made without asking (the save was granted).
    CXPLEditorObject* GetWritingEditor();
    // Put to the document's security as an Edit request on everything of the
    // document (65535); granted without security.
    int RequestEdit(int kind, void* argument) override;
    // 0 the forms, 48 this face, 135 the editor's face; others null.
    void* QueryInterface(int32_t identifier) override;

    // Reads the forms part once (nothing is done when the forms are read):
    // 20620083 without a part name, 20620088 for a generic parse failure,
    // 1140 (also logged) when it holds no form, else the forms are indexed
    // and 0. The resources resolve the control styles' backgrounds.
    int LoadPart(IXPLResourceLookup* resources);
    // Enters every named form (the first of a name wins; 1141 and 1146
    // logged) and loads its data parts, then every valid, named style
    // (1150, 1151 and 1152 logged).
    void IndexForms(IXPLResourceLookup* resources);
    // The position of the form in the list; -1 when absent.
    int32_t IndexOfForm(const CXPLForm* form) const;
    // Splits the binding at its first colon; the form of the name before it
    // (exact) and the path after it. Null when either side is empty.
    CXPLForm* ResolveBinding(const wchar_t* binding, CUnicodeString* path);

    // ---- IXEKForms ---------------------------------------------------------------
    // 0 and the text of the value (null when empty), valid until the next
    // GetValue: 20620294 when no form matches, the form has no data or no
    // element is at the path; 4 for an empty path or a data object without
    // a document.
    int GetValue(const wchar_t* binding, const wchar_t** value) override;
    uint32_t GetFormCount() override { return Forms != nullptr ? static_cast<uint32_t>(Forms->size()) : 0; }
    CXPLForm* GetForm(uint32_t index) override;
    CXPLForm* FindForm(const wchar_t* name) override;
    uint32_t GetControlStyleCount() override
    {
        return ControlStyles != nullptr ? static_cast<uint32_t>(ControlStyles->size()) : 0;
    }
    CXPLControlStyle* GetControlStyle(uint32_t index) override;
    CXPLControlStyle* FindControlStyle(const wchar_t* name) override;
    // A copy of the value (null when empty) that FreeValue gives back;
    // 20620305 where GetValue answers 20620294.
    int GetValueCopy(const wchar_t* binding, wchar_t** value) override;
    void FreeValue(wchar_t* value) override { delete[] value; }

    // The folder a form's data parts stay in: the document's folder (the
    // road map's root), else the forms part's folder.
    CUnicodeString DataFolder() const;
    // Whether a data part's path lies inside DataFolder.
    bool IsDataPathAllowed(const CUnicodeString& path) const;

    std::vector<CXPLForm*>* Forms = nullptr;                  // owned, with the forms
    std::vector<CXPLControlStyle*>* ControlStyles = nullptr;  // owned, with the styles
    CUnicodeString PartName;
    std::map<std::wstring, CXPLForm*> FormsByName;
    std::map<std::wstring, CXPLControlStyle*> StylesByName;
    CUnicodeString ValueText;

private:
    // The form's data part (or default data part) read into a new data
    // object: 0, 1143 for a default part without path, 1144 / 1145 (also
    // logged) when it cannot be read or lies outside the data folder.
    int LoadFormDataPart(CXPLForm* form, bool defaultData);
};
