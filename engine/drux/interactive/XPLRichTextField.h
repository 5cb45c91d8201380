// The form control of a field of formatted text. Its content is kept in
// its form's data; the field itself draws nothing, not even its caption.
#pragma once

#include "drux/interactive/XEKControls.h"
#include "drux/interactive/XPLControl.h"
#include "drux/schema/Enumerations.h"
#include "foundation/DKTypes.h"

#include <cstdint>

// Result codes of the rich text field's writer.
enum : int {
    kXPLRichTextWriteAttributes = 20350727,
    kXPLRichTextWriteBinding = 20350730,
    kXPLRichTextWriteUIBoundary = 20350731,
    kXPLRichTextWriteContentType = 20350736,
    kXPLRichTextWriteReadOnly = 20350744,
    kXPLRichTextWriteMultipleLine = 20350747,
    kXPLRichTextWriteElements = 20350749,
    kXPLRichTextWriteUIBorder = 20350752,
    kXPLRichTextWriteUIBackground = 20350755,
};

class CXPLRichTextField : public CXPLControl, public IXEKRichTextField {
public:
    CXPLRichTextField() = default;
    // Frees what it owns.
    ~CXPLRichTextField() override;

    int32_t GetUnitSubtype() const override { return kXPLControlRichTextField; }
    // 74 IXEKRichTextField, 160 the editor's IXEKRichTextFieldEditor; others
    // as every control.
    void* QueryInterface(int32_t identifier) override;

    // ---- IXEKRichTextField ---------------------------------------------------------
    void GetUIBoundary(__DK_BOX* box) override;
    int32_t GetContentType() override { return static_cast<int32_t>(ContentType); }
    bool GetReadOnly() override { return ReadOnly; }
    bool GetMultipleLine() override { return MultipleLine; }
    CXPLFormBorder* GetUIBorder() override { return UIBorder; }
    int GetUIBackgroundARGB(DKColorARGB* argb) override { return XPLBackgroundARGB(UIBackground, argb); }
    int GetUIBackgroundColor(DKColorValue* color) override { return XPLBackgroundColor(UIBackground, color); }

    __DK_BOX UIBoundary{0, 0, 0, 0};
    DK_RICHEDITCONTENT_TYPE ContentType = DK_RICHEDITCONTENT_TYPE(0);
    bool ReadOnly = false;
    bool MultipleLine = false;
    CXPLFormBorder* UIBorder = nullptr;             // owned; null when absent
    __XPL_FORMBACKGROUND* UIBackground = nullptr;  // owned; null when absent

protected:
    CXPLControlEditor* NewEditor() override;
};

class CXPLRichTextFieldEditor : public CXPLControlEditor, public IXEKRichTextFieldEditor {
public:
    explicit CXPLRichTextFieldEditor(CXPLRichTextField* field) : CXPLControlEditor(field) {}

    CXPLRichTextField* GetField() const { return static_cast<CXPLRichTextField*>(Object); }

    // 160 this face, 74 the field's; others as every control editor.
    void* QueryInterface(int32_t identifier) override;
    // 5 without a writer, 1164 for an empty binding; see the codes above.
    int WriteXML(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version) override;
};
