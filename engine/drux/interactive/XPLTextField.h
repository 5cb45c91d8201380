// The form control of a field of plain text: the text its form holds at its
// binding, laid out and drawn in its input box. A field with EchoChar set
// shows one "*" per character of its value, never the value itself.
#pragma once

#include "drux/interactive/XEKControls.h"
#include "drux/interactive/XPLControl.h"
#include "foundation/DKTypes.h"

#include <cstdint>

// Result codes of the text field's measure and writer.
enum : int {
    kXPLTextFieldMeasureValue = 20340507,
    kXPLTextFieldMeasureFont = 20340550,
    kXPLTextFieldMeasureLayout = 20340579,
    kXPLTextFieldMeasureNoEnumerator = 20340581,
    kXPLTextFieldWriteAttributes = 20350582,
    kXPLTextFieldWriteBinding = 20350585,
    kXPLTextFieldWriteUIBoundary = 20350586,
    kXPLTextFieldWriteEchoChar = 20350589,
    kXPLTextFieldWriteReadOnly = 20350592,
    kXPLTextFieldWriteNumberOnly = 20350595,
    kXPLTextFieldWriteMultipleLine = 20350598,
    kXPLTextFieldWriteVertical = 20350601,
    kXPLTextFieldWriteRightToLeft = 20350604,
    kXPLTextFieldWriteLineSpacing = 20350607,
    kXPLTextFieldWriteMaxChars = 20350610,
    kXPLTextFieldWriteElements = 20350612,
    kXPLTextFieldWriteUIBorder = 20350615,
    kXPLTextFieldWriteUIBackground = 20350618,
    kXPLTextFieldWriteTextStyle = 20350621,
};

// The character a masked field shows for each character of its value.
constexpr wchar_t kXPLEchoCharacter = L'*';

class CXPLTextField : public CXPLControl, public IXEKTextField {
public:
    CXPLTextField() = default;
    // Frees what it owns.
    ~CXPLTextField() override;

    int32_t GetUnitSubtype() const override { return kXPLControlTextField; }
    // 86 IXEKTextField, 171 the editor's IXEKTextFieldEditor; others as every
    // control.
    void* QueryInterface(int32_t identifier) override;
    // The frame and caption, the input box (only with both its border and
    // background), then the bound text in UIBoundary inset by 1.
    void Draw(ICPKOutputSystem* output, const __DK_MATRIX& ctm, const CXPLDrawParam* drawParam) override;
    // The text the field shows for its value: the value, or its mask.
    CUnicodeString ShownText(const wchar_t* value) const;

    // ---- IXEKTextField -------------------------------------------------------------
    void GetUIBoundary(__DK_BOX* box) override;
    bool GetEchoChar() override { return EchoChar; }
    bool GetReadOnly() override { return ReadOnly; }
    bool GetNumberOnly() override { return NumberOnly; }
    bool GetMultipleLine() override { return MultipleLine; }
    bool GetVertical() override { return Vertical; }
    bool GetRightToLeft() override { return RightToLeft; }
    double GetLineSpacing() override { return LineSpacing; }
    int32_t GetMaxChars() override { return MaxChars; }
    CXPLFormBorder* GetUIBorder() override { return UIBorder; }
    int GetUIBackgroundARGB(DKColorARGB* argb) override { return XPLBackgroundARGB(UIBackground, argb); }
    int GetUIBackgroundColor(DKColorValue* color) override { return XPLBackgroundColor(UIBackground, color); }
    int GetTextStyle(__XEK_FORMTEXTSTYLE* style) override;
    // The height the input box needs for the current text, in document
    // units: the bottom of its last line plus 2 (the size plus 2 without a
    // text); 0 when it does not fit a limit above 0. 20340507 when the value
    // cannot be read, 8 without a layout processor, 20340550 for a refused
    // font, 20340579 for a layout that failed, 20340581 without its result.
    int MeasureTextHeight(double limit, double* height) override;

    __DK_BOX UIBoundary{0, 0, 0, 0};
    bool EchoChar = false;
    bool ReadOnly = false;      // stored, not drawn
    bool NumberOnly = false;    // stored, not drawn
    bool MultipleLine = false;
    bool Vertical = false;      // stored, not drawn
    bool RightToLeft = false;   // stored, not drawn
    double LineSpacing = 1.0;
    int32_t MaxChars = -1;      // stored, not drawn
    CXPLFormBorder* UIBorder = nullptr;             // owned; null when absent
    __XPL_FORMBACKGROUND* UIBackground = nullptr;  // owned; null when absent
    __XPL_FORMTEXTSTYLE* TextStyle = nullptr;      // owned; null when absent

protected:
    CXPLControlEditor* NewEditor() override;
};

class CXPLTextFieldEditor : public CXPLControlEditor, public IXEKTextFieldEditor {
public:
    explicit CXPLTextFieldEditor(CXPLTextField* field) : CXPLControlEditor(field) {}

    CXPLTextField* GetField() const { return static_cast<CXPLTextField*>(Object); }

    // 171 this face, 86 the field's; others as every control editor.
    void* QueryInterface(int32_t identifier) override;
    // 5 without a writer, 1164 for an empty binding; see the codes above.
    int WriteXML(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version) override;

    // ---- IXEKTextFieldEditor -------------------------------------------------------------
    int SetUIBoundary(const __DK_BOX& box) override;
    int SetEchoChar(bool echo) override;
    int SetReadOnly(bool readOnly) override;
    int SetNumberOnly(bool numberOnly) override;
    int SetMultipleLine(bool multipleLine) override;
    int SetVertical(bool vertical) override;
    int SetRightToLeft(bool rightToLeft) override;
    int SetLineSpacing(double spacing) override;
    int SetMaxChars(int32_t maxChars) override;
    CXPLFormBorder* GetOrCreateUIBorder() override { return EnsureBorder(GetField()->UIBorder); }
    int RemoveUIBorder() override { return DropBorder(GetField()->UIBorder); }
    int SetUIBackgroundColor(const DKColorValue& color) override
    {
        return SetBackgroundColorOf(GetField()->UIBackground, color);
    }
    int SetTextStyle(const __XEK_FORMTEXTSTYLE& style) override { return SetTextStyleOf(GetField()->TextStyle, style); }
};
