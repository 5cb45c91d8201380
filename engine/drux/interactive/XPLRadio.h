// One radio of a radio group: a control placed at its offset inside the
// group, with the box of its mark and the value it stands for. It belongs
// to its group and is not registered by ID.
#pragma once

#include "drux/interactive/XEKControls.h"
#include "drux/interactive/XPLControl.h"
#include "drux/schema/Enumerations.h"
#include "foundation/DKTypes.h"
#include "foundation/UnicodeString.h"

#include <cstdint>

// Result codes of the radio's writer.
enum : int {
    kXPLRadioWriteAttributes = 20350323,
    kXPLRadioWriteUIBoundary = 20350325,
    kXPLRadioWritePos = 20350326,
    kXPLRadioWriteNoValue = 20350327,
    kXPLRadioWriteValue = 20350328,
    kXPLRadioWriteSolidSquare = 20350340,
    kXPLRadioWriteSunkenCircle = 20350343,
    kXPLRadioWriteSunkenSquare = 20350346,
    kXPLRadioWriteCheck = 20350360,
    kXPLRadioWriteCross = 20350363,
    kXPLRadioWriteStar = 20350366,
    kXPLRadioWriteElements = 20350376,
    kXPLRadioWriteUIBorder = 20350380,
    kXPLRadioWriteUIBackground = 20350383,
};

class CXPLRadio : public CXPLControl, public IXEKRadio {
public:
    CXPLRadio() = default;
    // Frees what it owns.
    ~CXPLRadio() override;

    int32_t GetUnitSubtype() const override { return kXPLControlRadio; }
    bool NeedsBinding() const override { return false; }
    // 68 IXEKRadio, 154 the editor's IXEKRadioEditor; others as every
    // control.
    void* QueryInterface(int32_t identifier) override;
    // A radio's own element end does nothing: its group checks it. 0.
    int CompleteLoad(CXPLBaseUnitCollection* collection) override { return 0; }
    int OnElementEnd(CXPLBaseUnitCollection* collection) { return CompleteLoad(collection); }
    // Takes the segments of the collection's resource part, as a registered
    // unit does, without being registered. 0.
    int ResolveRadioResources(CXPLBaseUnitCollection* collection);
    // The radio moved by Pos, inside its own box: its frame, caption and its
    // mark, on when the group set it so. Drawn by its group.
    void DrawRadio(ICPKOutputSystem* output, const __DK_MATRIX& ctm);

    // ---- IXEKRadio -----------------------------------------------------------------
    void GetUIBoundary(__DK_BOX* box) override;
    __DK_POS GetPos() override { return Pos; }
    const wchar_t* GetValue() override { return Value.GetStringOrNull(); }
    int32_t GetShape() override { return static_cast<int32_t>(Shape); }
    int32_t GetMark() override { return static_cast<int32_t>(Mark); }
    CXPLFormBorder* GetUIBorder() override { return UIBorder; }
    int GetUIBackgroundARGB(DKColorARGB* argb) override { return XPLBackgroundARGB(UIBackground, argb); }
    int GetUIBackgroundColor(DKColorValue* color) override { return XPLBackgroundColor(UIBackground, color); }

    __DK_BOX UIBoundary{0, 0, 0, 0};
    __DK_POS Pos{0, 0};
    CUnicodeString Value;
    DK_RADIO_SHAPE_TYPE Shape = DK_RADIO_SHAPE_TYPE(0);  // SolidCircle
    DK_RADIO_MARK_TYPE Mark = DK_RADIO_MARK_TYPE(3);     // Circle
    CXPLFormBorder* UIBorder = nullptr;             // owned; null when absent
    __XPL_FORMBACKGROUND* UIBackground = nullptr;  // owned; null when absent
    // Set by the group before each drawing; not stored.
    bool On = false;

protected:
    CXPLControlEditor* NewEditor() override;
};

class CXPLRadioEditor : public CXPLControlEditor, public IXEKRadioEditor {
public:
    explicit CXPLRadioEditor(CXPLRadio* radio) : CXPLControlEditor(radio) {}

    CXPLRadio* GetRadio() const { return static_cast<CXPLRadio*>(Object); }

    // 154 this face, 68 the radio's; others as every control editor.
    void* QueryInterface(int32_t identifier) override;
    // 5 without a writer, 20350327 for an empty value; see the codes above.
    int WriteXML(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version) override;

    // ---- IXEKRadioEditor ---------------------------------------------------------------
    int SetUIBoundary(const __DK_BOX& box) override;
    int SetPos(const __DK_POS& pos) override;
    int SetValue(const wchar_t* value) override;
    int SetShape(int32_t shape) override;
    int SetMark(int32_t mark) override;
    CXPLFormBorder* GetOrCreateUIBorder() override { return EnsureBorder(GetRadio()->UIBorder); }
    int RemoveUIBorder() override { return DropBorder(GetRadio()->UIBorder); }
    int SetUIBackgroundColor(const DKColorValue& color) override
    {
        return SetBackgroundColorOf(GetRadio()->UIBackground, color);
    }
};
