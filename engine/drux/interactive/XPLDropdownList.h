// The form control of a drop-down list of items: it shows, in one line, the
// text of the last item whose value the form holds at its binding, with a
// drop-down button at the right end of its input box.
#pragma once

#include "drux/interactive/XEKControls.h"
#include "drux/interactive/XPLControl.h"
#include "drux/interactive/XPLFormRecords.h"
#include "foundation/DKTypes.h"

#include <cstdint>

// Result codes of the list controls' writers and editors: the drop-down
// list's, then the list box's (XPLListBox.h).
enum : int {
    kXPLDropdownWriteAttributes = 20350774,
    kXPLDropdownWriteBinding = 20350777,
    kXPLDropdownWriteUIBoundary = 20350778,
    kXPLDropdownWriteReadOnly = 20350781,
    kXPLDropdownWriteElements = 20350783,
    kXPLDropdownWriteNoItems = 20350785,
    kXPLDropdownWriteItemsStart = 20350787,
    kXPLDropdownWriteItemHeight = 20350788,
    kXPLDropdownWriteItemStart = 20350792,
    kXPLDropdownWriteItemText = 20350793,
    kXPLDropdownWriteItemValue = 20350795,
    kXPLDropdownWriteItemEnd = 20350796,
    kXPLDropdownWriteItemsEnd = 20350798,
    kXPLDropdownWriteBorder = 20350801,
    kXPLDropdownWriteBackground = 20350804,
    kXPLDropdownWriteTextStyle = 20350807,
};

// The codes of one list kind's writer, in the order of its steps.
struct XPLListWriteCodes {
    int Attributes, Binding, UIBoundary, Flag, Elements, NoItems, ItemsStart, ItemHeight, ItemStart, ItemText,
        ItemValue, ItemEnd, ItemsEnd, Border, Background, TextStyle;
};

// The grey of the drop-down button.
constexpr uint32_t kXPLDropdownButtonGrey = 0xFFDCDCDCu;

class CXPLDropdownList : public CXPLControl, public IXEKDropdownList {
public:
    CXPLDropdownList() = default;
    // Frees what it owns.
    ~CXPLDropdownList() override;

    int32_t GetUnitSubtype() const override { return kXPLControlDropdownList; }
    // 37 IXEKDropdownList, 125 the editor's IXEKDropdownListEditor; others
    // as every control.
    void* QueryInterface(int32_t identifier) override;
    // Without items warning 1162 and 1162; a negative item height warning
    // 1166 and 1166; an item without a value takes its 1-based position;
    // then the control check (a generic failure is 20340711).
    int CompleteLoad(CXPLBaseUnitCollection* collection) override;
    // The frame and caption, the input box (with both its border and
    // background), the chosen item's text and the drop-down button.
    void Draw(ICPKOutputSystem* output, const __DK_MATRIX& ctm, const CXPLDrawParam* drawParam) override;
    // The last item whose value is exactly the bound value; null when none
    // or the value cannot be read.
    const __XPL_CTRL_LISTITEM* SelectedItem();

    // ---- IXEKDropdownList ------------------------------------------------------------
    void GetUIBoundary(__DK_BOX* box) override;
    bool GetReadOnly() override { return ReadOnly; }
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
    bool ReadOnly = true;
    __XPL_CTRL_LISTITEMS* Items = nullptr;                // owned; null when absent
    CXPLFormBorder* InputFieldBorder = nullptr;            // owned; null when absent
    __XPL_FORMBACKGROUND* InputFieldBackground = nullptr;  // owned; null when absent
    __XPL_FORMTEXTSTYLE* TextStyle = nullptr;              // owned; null when absent

protected:
    CXPLControlEditor* NewEditor() override;
};

// The editing and writing the two list kinds share, over a list's members.
class CXPLListEditor : public CXPLControlEditor {
public:
    CXPLListEditor(CXPLControl* list, __XPL_CTRL_LISTITEMS*& items, CXPLFormBorder*& border,
                   __XPL_FORMBACKGROUND*& background, __XPL_FORMTEXTSTYLE*& style)
        : CXPLControlEditor(list), m_items(items), m_border(border), m_background(background), m_style(style)
    {
    }

    int EditItemHeight(double height);
    int EditItem(uint32_t index, const wchar_t* text, const wchar_t* value);
    int EditInsertItem(uint32_t index, const wchar_t* text, const wchar_t* value);
    int EditAddItem(uint32_t* index, const wchar_t* text, const wchar_t* value);
    int EditRemoveItem(uint32_t index);
    int EditRemoveAllItems();
    // The border is given the list as owner, so that its edits are asked
    // for and reported like the list's own.
    CXPLFormBorder* EditInputFieldBorder() { return EnsureBorder(m_border); }
    int EditRemoveInputFieldBorder() { return DropBorder(m_border); }
    int EditInputFieldBackgroundColor(const DKColorValue& color) { return SetBackgroundColorOf(m_background, color); }
    int EditTextStyle(const __XEK_FORMTEXTSTYLE& style) { return SetTextStyleOf(m_style, style); }
    // The list's element content: see the writing codes.
    int WriteList(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version, const __DK_BOX& boundary,
                  const wchar_t* flagName, bool writeFlag, const wchar_t* flagValue, const XPLListWriteCodes& codes);

protected:
    // The items and their array, made (and reported) when missing.
    std::vector<__XPL_CTRL_LISTITEM*>& EnsureItems();

    __XPL_CTRL_LISTITEMS*& m_items;
    CXPLFormBorder*& m_border;
    __XPL_FORMBACKGROUND*& m_background;
    __XPL_FORMTEXTSTYLE*& m_style;
};

// The faces of a list's kit editor interface (`Face`) that both list kinds
// have, answered by the shared editing: the items, the input field's border
// and background and the text style.
template <typename Face>
class CXPLListEditorFaces : public CXPLListEditor, public Face {
public:
    using CXPLListEditor::CXPLListEditor;

    int SetItemHeight(double height) override { return EditItemHeight(height); }
    int SetItem(uint32_t index, const wchar_t* text, const wchar_t* value) override
    {
        return EditItem(index, text, value);
    }
    int InsertItem(uint32_t index, const wchar_t* text, const wchar_t* value) override
    {
        return EditInsertItem(index, text, value);
    }
    int AddItem(uint32_t* index, const wchar_t* text, const wchar_t* value) override
    {
        return EditAddItem(index, text, value);
    }
    int RemoveItem(uint32_t index) override { return EditRemoveItem(index); }
    int RemoveAllItems() override { return EditRemoveAllItems(); }
    CXPLFormBorder* GetOrCreateInputFieldBorder() override { return EditInputFieldBorder(); }
    int RemoveInputFieldBorder() override { return EditRemoveInputFieldBorder(); }
    int SetInputFieldBackgroundColor(const DKColorValue& color) override
    {
        return EditInputFieldBackgroundColor(color);
    }
    int SetTextStyle(const __XEK_FORMTEXTSTYLE& style) override { return EditTextStyle(style); }
};

class CXPLDropdownListEditor : public CXPLListEditorFaces<IXEKDropdownListEditor> {
public:
    explicit CXPLDropdownListEditor(CXPLDropdownList* list)
        : CXPLListEditorFaces(list, list->Items, list->InputFieldBorder, list->InputFieldBackground, list->TextStyle)
    {
    }

    CXPLDropdownList* GetList() const { return static_cast<CXPLDropdownList*>(Object); }

    // 125 this face, 37 the list's; others as every control editor.
    void* QueryInterface(int32_t identifier) override;
    // 5 without a writer, 1164 for an empty binding, 20350785 without items;
    // see the codes above.
    int WriteXML(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version) override;

    // ---- IXEKDropdownListEditor (the rest: CXPLListEditorFaces) ------------------------
    int SetUIBoundary(const __DK_BOX& box) override { return Set(GetList()->UIBoundary, box); }
    int SetReadOnly(bool readOnly) override { return Set(GetList()->ReadOnly, readOnly); }
};
