// The form control of a check box: its state follows its form value (on
// when it is exactly the on value, neutral when it is exactly the neutral
// value, else off) and is drawn as a mark in a box.
#pragma once

#include "drux/interactive/XEKControls.h"
#include "drux/interactive/XPLControl.h"
#include "drux/schema/Enumerations.h"
#include "foundation/DKTypes.h"
#include "foundation/UnicodeString.h"

#include <cstdint>

// Result codes of the check box's writer.
enum : int {
    kXPLCheckBoxWriteAttributes = 20350180,
    kXPLCheckBoxWriteBinding = 20350183,
    kXPLCheckBoxWriteUIBoundary = 20350184,
    kXPLCheckBoxWriteSolidCircle = 20350192,
    kXPLCheckBoxWriteSunkenCircle = 20350198,
    kXPLCheckBoxWriteSunkenSquare = 20350201,
    kXPLCheckBoxWriteCross = 20350217,
    kXPLCheckBoxWriteStar = 20350220,
    kXPLCheckBoxWriteCircle = 20350223,
    kXPLCheckBoxWriteAllowNeutral = 20350230,
    kXPLCheckBoxWriteOnValue = 20350233,
    kXPLCheckBoxWriteOffValue = 20350236,
    kXPLCheckBoxWriteNeutralValue = 20350239,
    kXPLCheckBoxWriteElements = 20350241,
    kXPLCheckBoxWriteUIBorder = 20350244,
    kXPLCheckBoxWriteUIBackground = 20350247,
};

class CXPLCheckBox : public CXPLControl, public IXEKCheckBox {
public:
    CXPLCheckBox() = default;
    // Frees what it owns.
    ~CXPLCheckBox() override;

    int32_t GetUnitSubtype() const override { return kXPLControlCheckBox; }
    // 27 IXEKCheckBox, 115 the editor's IXEKCheckBoxEditor; others as every
    // control.
    void* QueryInterface(int32_t identifier) override;
    // The frame and caption, then the mark of the state in UIBoundary.
    void Draw(ICPKOutputSystem* output, const __DK_MATRIX& ctm, const CXPLDrawParam* drawParam) override;
    // 1 on, 2 neutral, 0 off (also when the value cannot be read).
    int32_t GetState();

    // ---- IXEKCheckBox --------------------------------------------------------------
    void GetUIBoundary(__DK_BOX* box) override;
    int32_t GetShape() override { return static_cast<int32_t>(Shape); }
    int32_t GetMark() override { return static_cast<int32_t>(Mark); }
    bool GetAllowNeutral() override { return AllowNeutral; }
    const wchar_t* GetOnValue() override { return OnValue.GetStringOrNull(); }
    const wchar_t* GetOffValue() override { return OffValue.GetStringOrNull(); }
    const wchar_t* GetNeutralValue() override { return NeutralValue.GetStringOrNull(); }
    CXPLFormBorder* GetUIBorder() override { return UIBorder; }
    int GetUIBackgroundARGB(DKColorARGB* argb) override { return XPLBackgroundARGB(UIBackground, argb); }
    int GetUIBackgroundColor(DKColorValue* color) override { return XPLBackgroundColor(UIBackground, color); }

    __DK_BOX UIBoundary{0, 0, 0, 0};
    DK_CHECKBOX_SHAPE_TYPE Shape = DK_CHECKBOX_SHAPE_TYPE(1);  // SolidSquare
    DK_CHECKBOX_MARK_TYPE Mark = DK_CHECKBOX_MARK_TYPE(0);     // Check
    bool AllowNeutral = false;  // stored, not used by the state
    CUnicodeString OnValue = CUnicodeString(L"True");
    CUnicodeString OffValue = CUnicodeString(L"False");  // stored, not used by the state
    CUnicodeString NeutralValue = CUnicodeString(L"Neutral");
    CXPLFormBorder* UIBorder = nullptr;             // owned; null when absent
    __XPL_FORMBACKGROUND* UIBackground = nullptr;  // owned; null when absent

protected:
    CXPLControlEditor* NewEditor() override;
};

class CXPLCheckBoxEditor : public CXPLControlEditor, public IXEKCheckBoxEditor {
public:
    explicit CXPLCheckBoxEditor(CXPLCheckBox* box) : CXPLControlEditor(box) {}

    CXPLCheckBox* GetBox() const { return static_cast<CXPLCheckBox*>(Object); }

    // 115 this face, 27 the check box's; others as every control editor.
    void* QueryInterface(int32_t identifier) override;
    // 5 without a writer, 1164 for an empty binding; see the codes above.
    int WriteXML(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version) override;

    // ---- IXEKCheckBoxEditor ----------------------------------------------------------
    int SetUIBoundary(const __DK_BOX& box) override;
    int SetShape(int32_t shape) override;
    int SetMark(int32_t mark) override;
    int SetAllowNeutral(bool allow) override;
    int SetOnValue(const wchar_t* value) override;
    int SetOffValue(const wchar_t* value) override;
    int SetNeutralValue(const wchar_t* value) override;
    CXPLFormBorder* GetOrCreateUIBorder() override { return EnsureBorder(GetBox()->UIBorder); }
    int RemoveUIBorder() override { return DropBorder(GetBox()->UIBorder); }
    int SetUIBackgroundColor(const DKColorValue& color) override
    {
        return SetBackgroundColorOf(GetBox()->UIBackground, color);
    }
};
