// The form control of a field that shows an image held in its form value:
// "[", a word, "]:" and the Base64 text of an image file, drawn stretched
// into the field's input box.
#pragma once

#include "drux/interactive/XEKControls.h"
#include "drux/interactive/XPLControl.h"
#include "foundation/DKTypes.h"

#include <cstdint>

// Result codes of the image field's writer.
enum : int {
    kXPLImageFieldWriteAttributes = 20350086,
    kXPLImageFieldWriteBinding = 20350089,
    kXPLImageFieldWriteUIBoundary = 20350090,
    kXPLImageFieldWriteScaleToFit = 20350093,
    kXPLImageFieldWriteAnisotropic = 20350096,
    kXPLImageFieldWriteElements = 20350098,
    kXPLImageFieldWriteUIBorder = 20350101,
    kXPLImageFieldWriteUIBackground = 20350104,
};

class CXPLImageField : public CXPLControl, public IXEKImageField {
public:
    CXPLImageField() = default;
    // Frees what it owns.
    ~CXPLImageField() override;

    int32_t GetUnitSubtype() const override { return kXPLControlImageField; }
    // 54 IXEKImageField, 140 the editor's IXEKImageFieldEditor; others as
    // every control.
    void* QueryInterface(int32_t identifier) override;
    // The frame and caption, then the image of the bound value into
    // UIBoundary; a value that gives no image draws nothing more.
    void Draw(ICPKOutputSystem* output, const __DK_MATRIX& ctm, const CXPLDrawParam* drawParam) override;

    // ---- IXEKImageField ------------------------------------------------------------
    void GetUIBoundary(__DK_BOX* box) override;
    bool GetScaleToFit() override { return ScaleToFit; }
    bool GetAnisotropic() override { return Anisotropic; }
    CXPLFormBorder* GetUIBorder() override { return UIBorder; }
    int GetUIBackgroundARGB(DKColorARGB* argb) override { return XPLBackgroundARGB(UIBackground, argb); }
    int GetUIBackgroundColor(DKColorValue* color) override { return XPLBackgroundColor(UIBackground, color); }

    __DK_BOX UIBoundary{0, 0, 0, 0};
    bool ScaleToFit = false;   // stored, not drawn
    bool Anisotropic = false;  // stored, not drawn
    CXPLFormBorder* UIBorder = nullptr;             // owned; null when absent; not drawn
    __XPL_FORMBACKGROUND* UIBackground = nullptr;  // owned; null when absent; not drawn

protected:
    CXPLControlEditor* NewEditor() override;
};

class CXPLImageFieldEditor : public CXPLControlEditor, public IXEKImageFieldEditor {
public:
    explicit CXPLImageFieldEditor(CXPLImageField* field) : CXPLControlEditor(field) {}

    CXPLImageField* GetField() const { return static_cast<CXPLImageField*>(Object); }

    // 140 this face, 54 the field's; others as every control editor.
    void* QueryInterface(int32_t identifier) override;
    // 5 without a writer, 1164 for an empty binding; see the codes above.
    int WriteXML(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version) override;

    // ---- IXEKImageFieldEditor --------------------------------------------------------
    int SetUIBoundary(const __DK_BOX& box) override;
    int SetScaleToFit(bool scale) override;
    int SetAnisotropic(bool anisotropic) override;
    CXPLFormBorder* GetOrCreateUIBorder() override { return EnsureBorder(GetField()->UIBorder); }
    int RemoveUIBorder() override { return DropBorder(GetField()->UIBorder); }
    int SetUIBackgroundColor(const DKColorValue& color) override
    {
        return SetBackgroundColorOf(GetField()->UIBackground, color);
    }
};
