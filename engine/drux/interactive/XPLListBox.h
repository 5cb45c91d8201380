// The form control of a list box of items: every item's text, one row
// below the other; it shows no choice.
#pragma once

#include "drux/interactive/XPLDropdownList.h"

#include <cstdint>

// Result codes of the list box's writer and editor.
enum : int {
    kXPLListBoxRegister = 20340899,
    kXPLListBoxWriteAttributes = 20351006,
    kXPLListBoxWriteBinding = 20351009,
    kXPLListBoxWriteUIBoundary = 20351010,
    kXPLListBoxWriteMultipleSelection = 20351013,
    kXPLListBoxWriteElements = 20351015,
    kXPLListBoxWriteNoItems = 20351017,
    kXPLListBoxWriteItemsStart = 20351019,
    kXPLListBoxWriteItemHeight = 20351020,
    kXPLListBoxWriteItemStart = 20351024,
    kXPLListBoxWriteItemText = 20351026,
    kXPLListBoxWriteItemValue = 20351028,
    kXPLListBoxWriteItemEnd = 20351030,
    kXPLListBoxWriteItemsEnd = 20351032,
    kXPLListBoxWriteBorder = 20351035,
    kXPLListBoxWriteBackground = 20351038,
    kXPLListBoxWriteTextStyle = 20351041,
    kXPLListBoxMoveNoItems = 20351122,
    kXPLListBoxMoveNoArray = 20351123,
};

class CXPLListBox : public CXPLControl, public IXEKListBox {
public:
    CXPLListBox() = default;
    // Frees what it owns.
    ~CXPLListBox() override;

    int32_t GetUnitSubtype() const override { return kXPLControlListBox; }
    // 56 IXEKListBox, 142 the editor's IXEKListBoxEditor; others as every
    // control.
    void* QueryInterface(int32_t identifier) override;
    // As the drop-down list, with 1163 and 1167 (and 20340899).
    int CompleteLoad(CXPLBaseUnitCollection* collection) override;
    // The frame and caption, the input box, then every item's text in rows
    // of ItemHeight (the text size when it is 0 or less; the stored height
    // is not changed).
    void Draw(ICPKOutputSystem* output, const __DK_MATRIX& ctm, const CXPLDrawParam* drawParam) override;

    // ---- IXEKListBox -----------------------------------------------------------------
    void GetUIBoundary(__DK_BOX* box) override;
    bool GetMultipleSelection() override { return MultipleSelection; }
    CXPLFormBorder* GetInputFieldBorder() override { return InputFieldBorder; }
    double GetItemHeight() override;
    uint32_t GetItemCount() override;
    void GetItem(uint32_t index, const wchar_t** text, const wchar_t** value) override;
    int GetInputFieldBackgroundARGB(DKColorARGB* argb) override
    {
        return XPLBackgroundARGB(InputFieldBackground, argb);
    }
    int GetInputFieldBackgroundColor(DKColorValue* color) override
    {
        return XPLBackgroundColor(InputFieldBackground, color);
    }
    int GetTextStyle(__XEK_FORMTEXTSTYLE* style) override;

    __DK_BOX UIBoundary{0, 0, 0, 0};
    bool MultipleSelection = false;
    __XPL_CTRL_LISTITEMS* Items = nullptr;                // owned; null when absent
    CXPLFormBorder* InputFieldBorder = nullptr;            // owned; null when absent
    __XPL_FORMBACKGROUND* InputFieldBackground = nullptr;  // owned; null when absent
    __XPL_FORMTEXTSTYLE* TextStyle = nullptr;              // owned; null when absent

protected:
    CXPLControlEditor* NewEditor() override;
};

class CXPLListBoxEditor : public CXPLListEditorFaces<IXEKListBoxEditor> {
public:
    explicit CXPLListBoxEditor(CXPLListBox* list)
        : CXPLListEditorFaces(list, list->Items, list->InputFieldBorder, list->InputFieldBackground, list->TextStyle)
    {
    }

    CXPLListBox* GetList() const { return static_cast<CXPLListBox*>(Object); }

    // 142 this face, 56 the list's; others as every control editor.
    void* QueryInterface(int32_t identifier) override;
    // 5 without a writer, 1164 for an empty binding, 20351017 without items;
    // see the codes above.
    int WriteXML(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version) override;

    // ---- IXEKListBoxEditor (the rest: CXPLListEditorFaces) -----------------------------
    int SetUIBoundary(const __DK_BOX& box) override { return Set(GetList()->UIBoundary, box); }
    int SetMultipleSelection(bool multiple) override { return Set(GetList()->MultipleSelection, multiple); }
    int MoveItem(uint32_t from, uint32_t to) override;
};
