// The form control of a group of radios bound to one value: the radios
// whose value is exactly the bound value are drawn on (several may be), the
// others off; choosing a radio writes its value through the group's editor.
#pragma once

#include "drux/interactive/XEKControls.h"
#include "drux/interactive/XPLControl.h"
#include "drux/interactive/XPLRadio.h"

#include <cstdint>
#include <vector>


// Result codes of the group's end check, editor and writer.
enum : int {
    kXPLRadioGroupWriteAttributes = 20350475,
    kXPLRadioGroupWriteBinding = 20350478,
    kXPLRadioGroupWriteElements = 20350480,
    kXPLRadioGroupWriteNoRadioEditor = 20350487,
    kXPLRadioGroupWriteRadioStart = 20350488,
    kXPLRadioGroupWriteRadio = 20350489,
    kXPLRadioGroupWriteRadioEnd = 20350490,
    kXPLRadioGroupMoveNoRadios = 20350533,
};

class CXPLRadioGroup : public CXPLControl, public IXEKRadioGroup {
public:
    CXPLRadioGroup() = default;
    // Frees what it owns.
    ~CXPLRadioGroup() override;

    int32_t GetUnitSubtype() const override { return kXPLControlRadioGroup; }
    // 69 IXEKRadioGroup, 155 the editor's IXEKRadioGroupEditor; others as
    // every control.
    void* QueryInterface(int32_t identifier) override;
    // Without a radio warning 1161 and 1161; else each radio takes the
    // resource part's segments and resolves its caption (it is not
    // registered; a null radio gives 20340360, a generic failure 20340361),
    // then the group's own check (20340365).
    int CompleteLoad(CXPLBaseUnitCollection* collection) override;
    // The frame and caption, then every radio on or off by the bound value.
    void Draw(ICPKOutputSystem* output, const __DK_MATRIX& ctm, const CXPLDrawParam* drawParam) override;

    // ---- IXEKRadioGroup ------------------------------------------------------------
    uint32_t GetRadioCount() override { return Radios != nullptr ? static_cast<uint32_t>(Radios->size()) : 0; }
    CXPLRadio* GetRadio(uint32_t index) override;

    std::vector<CXPLRadio*>* Radios = nullptr;  // owned, with the radios

protected:
    CXPLControlEditor* NewEditor() override;
};

class CXPLRadioGroupEditor : public CXPLControlEditor, public IXEKRadioGroupEditor {
public:
    explicit CXPLRadioGroupEditor(CXPLRadioGroup* group) : CXPLControlEditor(group) {}

    CXPLRadioGroup* GetGroup() const { return static_cast<CXPLRadioGroup*>(Object); }

    // 155 this face, 69 the group's; others as every control editor.
    void* QueryInterface(int32_t identifier) override;
    // Every radio (that gives an editor) moves along, then the group.
    void AttachContext(CXPLDocContext& context) override;
    // The control attributes, "Binding", the control elements and one
    // "Radio" per radio: 5 without a writer, 1164 without a binding, 1161
    // without radios; see the codes above.
    int WriteXML(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version) override;

    // ---- IXEKRadioGroupEditor --------------------------------------------------------
    // A new radio of the group with the next unit ID.
    CXPLRadio* AddRadio() override;
    CXPLRadio* InsertRadio(uint32_t index) override;
    int RemoveRadio(uint32_t index) override;
    int MoveRadio(uint32_t from, uint32_t to) override;
};
