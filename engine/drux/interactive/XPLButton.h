// The form control of a push button: a caption, a frame and, through its
// graphic-unit base, actions; it shows no value.
#pragma once

#include "drux/interactive/XEKControls.h"
#include "drux/interactive/XPLControl.h"
#include "drux/schema/Enumerations.h"

#include <cstdint>

// Result codes of the button's writer.
enum : int {
    kXPLButtonWriteAttributes = 20350052,
    kXPLButtonWriteHighlighting = 20350059,
    kXPLButtonWriteElements = 20350068,
};

class CXPLButton : public CXPLControl, public IXEKButton {
public:
    int32_t GetUnitSubtype() const override { return kXPLControlButton; }
    bool NeedsBinding() const override { return false; }
    // 25 IXEKButton, 113 the editor's IXEKButtonEditor; others as every
    // control.
    void* QueryInterface(int32_t identifier) override;
    // The frame and the caption, inside the control's clip and layer.
    void Draw(ICPKOutputSystem* output, const __DK_MATRIX& ctm, const CXPLDrawParam* drawParam) override;

    // ---- IXEKButton ----------------------------------------------------------------
    int32_t GetHighlighting() override { return static_cast<int32_t>(Highlighting); }

    // 0 Push, 1 Inverted; not drawn.
    DK_BUTTON_HIGHLIGHTING_TYPE Highlighting = DK_BUTTON_HIGHLIGHTING_TYPE(1);

protected:
    CXPLControlEditor* NewEditor() override;
};

class CXPLButtonEditor : public CXPLControlEditor, public IXEKButtonEditor {
public:
    explicit CXPLButtonEditor(CXPLButton* button) : CXPLControlEditor(button) {}

    CXPLButton* GetButton() const { return static_cast<CXPLButton*>(Object); }

    // 113 this face, 25 the button's; others as every control editor.
    void* QueryInterface(int32_t identifier) override;
    // The control attributes, "Highlighting" ("Push" only), the control
    // elements. 5 without a writer.
    int WriteXML(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version) override;

    // ---- IXEKButtonEditor ------------------------------------------------------------
    int SetHighlighting(int32_t highlighting) override;
};
