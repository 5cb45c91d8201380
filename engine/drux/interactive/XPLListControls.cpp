// Drop-down lists and list boxes: their faces, the item editing and the
// writing they share, and their drawing.
#include "drux/core/XEKIdentifiers.h"
#include "drux/core/XPLDocContext.h"
#include "drux/core/XPLXMLWriting.h"
#include "drux/interactive/XPLDropdownList.h"
#include "drux/interactive/XPLFormsEditor.h"
#include "drux/interactive/XPLListBox.h"
#include "foundation/EosStream.h"
#include "foundation/Geometry2D.h"
#include "package/xml/XMLWriter.h"
#include "render/CPKOutputSystem.h"
#include "render/DKOutput.h"
#include "render/OutputSystemFactory.h"

#include <algorithm>

namespace {

uint32_t ListItemCount(const __XPL_CTRL_LISTITEMS* items)
{
    return items != nullptr && items->Items != nullptr ? static_cast<uint32_t>(items->Items->size()) : 0;
}

void ListItem(const __XPL_CTRL_LISTITEMS* items, uint32_t index, const wchar_t** text, const wchar_t** value)
{
    if (text != nullptr)
        *text = nullptr;
    if (value != nullptr)
        *value = nullptr;
    if (index >= ListItemCount(items) || (*items->Items)[index] == nullptr)
        return;
    const __XPL_CTRL_LISTITEM* item = (*items->Items)[index];
    if (text != nullptr)
        *text = item->ItemText.GetBuffer();
    if (value != nullptr)
        *value = item->ItemValue.GetBuffer();
}

int ListTextStyle(const __XPL_FORMTEXTSTYLE* style, __XEK_FORMTEXTSTYLE* out)
{
    if (style == nullptr)
        return 1;
    XPLTextStyleToKit(*style, out);
    return 0;
}

// The height of one line of the text style (10 points without one), in
// document units.
double ListLineHeight(const CXPLDocContext* context, const __XPL_FORMTEXTSTYLE* style)
{
    const double points = style != nullptr ? static_cast<double>(style->Size) : 10.0;
    return context != nullptr ? context->PointsToUnits(points) : points;
}

}  // namespace

// ---- CXPLDropdownList -----------------------------------------------------------------------

CXPLDropdownList::~CXPLDropdownList()
{
    delete Items;
    delete InputFieldBorder;
    delete InputFieldBackground;
    delete TextStyle;
}

CXPLControlEditor* CXPLDropdownList::NewEditor()
{
    return new CXPLDropdownListEditor(this);
}

void* CXPLDropdownList::QueryInterface(int32_t identifier)
{
    switch (identifier) {
    case kXEKIIDDropdownList:
        return static_cast<IXEKDropdownList*>(this);
    case kXEKIIDDropdownListEditor: {
        auto* editor = static_cast<CXPLDropdownListEditor*>(GetEditor());
        return editor != nullptr ? static_cast<IXEKDropdownListEditor*>(editor) : nullptr;
    }
    default:
        return CXPLControl::QueryInterface(identifier);
    }
}

int CXPLDropdownList::CompleteLoad(CXPLBaseUnitCollection* collection)
{
    return CompleteListControl(collection, Items, kXPLControlNoDropdownItem, kXPLControlBadDropdownItemHeight,
                               kXPLDropdownRegister);
}

void CXPLDropdownList::GetUIBoundary(__DK_BOX* box)
{
    if (box != nullptr)
        *box = UIBoundary;
}

double CXPLDropdownList::GetItemHeight()
{
    return Items != nullptr ? Items->ItemHeight : 0;
}

uint32_t CXPLDropdownList::GetItemCount()
{
    return ListItemCount(Items);
}

void CXPLDropdownList::GetItem(uint32_t index, const wchar_t** text, const wchar_t** value)
{
    ListItem(Items, index, text, value);
}

int CXPLDropdownList::GetTextStyle(__XEK_FORMTEXTSTYLE* style)
{
    return ListTextStyle(TextStyle, style);
}

const __XPL_CTRL_LISTITEM* CXPLDropdownList::SelectedItem()
{
    const wchar_t* value = nullptr;
    if (GetBoundValue(&value) != 0 || ListItemCount(Items) == 0)
        return nullptr;
    const __XPL_CTRL_LISTITEM* selected = nullptr;
    for (const __XPL_CTRL_LISTITEM* item : *Items->Items) {
        if (item != nullptr && item->ItemValue == value)
            selected = item;  // the last of equal values
    }
    return selected;
}

void CXPLDropdownList::Draw(ICPKOutputSystem* output, const __DK_MATRIX& ctm, const CXPLDrawParam* drawParam)
{
    DrawInside(output, ctm, [&](const __DK_MATRIX& matrix) {
        if (InputFieldBackground != nullptr && InputFieldBorder != nullptr)
            DrawFrame(output, matrix, UIBoundary, InputFieldBackground, InputFieldBorder);
        const double lw = InputFieldBorder != nullptr ? std::max(InputFieldBorder->LineWidth, 0.0) : 1.0;
        const __DK_BOX& b = UIBoundary;
        if (const __XPL_CTRL_LISTITEM* item = SelectedItem(); item != nullptr && !item->ItemText.IsEmpty()) {
            // One line centred in the input box; the button does not shorten it.
            const double line = ListLineHeight(Context, TextStyle);
            const double top = (b.y0 + b.y1 - line) / 2;
            DrawFieldText(output, matrix, __DK_BOX{b.x0 + lw / 2, top, b.x1 - lw / 2, top + line},
                          item->ItemText.GetBuffer(), TextStyle, false, 1.0);
        }
        IDKOutputPath* path = output->CreatePath(nullptr);
        if (path == nullptr)
            return;
        // The button: a grey square with a hairline at the box's right end.
        const double side = (b.y1 - b.y0) - lw;
        const __DK_BOX button{b.x1 - lw / 2 - side, b.y0 + lw / 2, b.x1 - lw / 2, b.y1 - lw / 2};
        AddRectToOutputPath(&matrix, &button, path);
        if (IDKOutputPen* pen = output->GetPen()) {
            pen->SetWidth(0 * DKMatrixScaleX(matrix));
            pen->SetColor(kXPLControlBlack);
            pen->SetDashStyle(1);
        }
        IDKOutputBrush* brush = output->GetBrush();
        if (brush != nullptr)
            brush->SetColor(kXPLDropdownButtonGrey);
        output->FillPath(path);
        output->StrokePath(path);
        // The arrow, a black triangle pointing down.
        path->Reset();
        path->MoveTo(button.x0 + side / 3, button.y0 + side / 2);
        path->LineTo(button.x0 + side / 2, button.y1 - side / 3);
        path->LineTo(button.x1 - side / 3, button.y0 + side / 2);
        path->CloseFigure();
        path->Transform(&matrix);
        if (brush != nullptr)
            brush->SetColor(kXPLControlBlack);
        output->FillPath(path);
        output->ReleaseObject(path);
    });
}

// ---- CXPLListBox ----------------------------------------------------------------------------

CXPLListBox::~CXPLListBox()
{
    delete Items;
    delete InputFieldBorder;
    delete InputFieldBackground;
    delete TextStyle;
}

CXPLControlEditor* CXPLListBox::NewEditor()
{
    return new CXPLListBoxEditor(this);
}

void* CXPLListBox::QueryInterface(int32_t identifier)
{
    switch (identifier) {
    case kXEKIIDListBox:
        return static_cast<IXEKListBox*>(this);
    case kXEKIIDListBoxEditor: {
        auto* editor = static_cast<CXPLListBoxEditor*>(GetEditor());
        return editor != nullptr ? static_cast<IXEKListBoxEditor*>(editor) : nullptr;
    }
    default:
        return CXPLControl::QueryInterface(identifier);
    }
}

int CXPLListBox::CompleteLoad(CXPLBaseUnitCollection* collection)
{
    return CompleteListControl(collection, Items, kXPLControlNoListItem, kXPLControlBadListItemHeight,
                               kXPLListBoxRegister);
}

void CXPLListBox::GetUIBoundary(__DK_BOX* box)
{
    if (box != nullptr)
        *box = UIBoundary;
}

double CXPLListBox::GetItemHeight()
{
    return Items != nullptr ? Items->ItemHeight : 0;
}

uint32_t CXPLListBox::GetItemCount()
{
    return ListItemCount(Items);
}

void CXPLListBox::GetItem(uint32_t index, const wchar_t** text, const wchar_t** value)
{
    ListItem(Items, index, text, value);
}

int CXPLListBox::GetTextStyle(__XEK_FORMTEXTSTYLE* style)
{
    return ListTextStyle(TextStyle, style);
}

void CXPLListBox::Draw(ICPKOutputSystem* output, const __DK_MATRIX& ctm, const CXPLDrawParam* drawParam)
{
    DrawInside(output, ctm, [&](const __DK_MATRIX& matrix) {
        if (InputFieldBackground != nullptr && InputFieldBorder != nullptr)
            DrawFrame(output, matrix, UIBoundary, InputFieldBackground, InputFieldBorder);
        if (ListItemCount(Items) == 0)
            return;
        // Rows of the stored height, or of the text's; drawing never changes
        // the stored height, so that a save writes what was read.
        const double row = Items->ItemHeight > 0 ? Items->ItemHeight : ListLineHeight(Context, TextStyle);
        __DK_BOX box{UIBoundary.x0 + 1, UIBoundary.y0 + 1, UIBoundary.x1 - 1, UIBoundary.y0 + 1 + row};
        for (const __XPL_CTRL_LISTITEM* item : *Items->Items) {
            if (item != nullptr)
                DrawFieldText(output, matrix, box, item->ItemText.GetBuffer(), TextStyle, false, 1.0);
            box.y0 += row;
            box.y1 += row;
        }
    });
}

// ---- The item editing and writing of both kinds --------------------------------------------

std::vector<__XPL_CTRL_LISTITEM*>& CXPLListEditor::EnsureItems()
{
    if (m_items == nullptr) {
        m_items = new __XPL_CTRL_LISTITEMS();
        NotifyChanged();
    }
    if (m_items->Items == nullptr) {
        m_items->Items = new std::vector<__XPL_CTRL_LISTITEM*>();
        NotifyChanged();
    }
    return *m_items->Items;
}

int CXPLListEditor::EditItemHeight(double height)
{
    EnsureItems();
    m_items->ItemHeight = height;
    NotifyChanged();
    return 0;
}

int CXPLListEditor::EditItem(uint32_t index, const wchar_t* text, const wchar_t* value)
{
    if (index >= ListItemCount(m_items) || (*m_items->Items)[index] == nullptr)
        return 5;
    __XPL_CTRL_LISTITEM* item = (*m_items->Items)[index];
    item->ItemText = text;
    item->ItemValue = value;
    NotifyChanged();
    return 0;
}

int CXPLListEditor::EditInsertItem(uint32_t index, const wchar_t* text, const wchar_t* value)
{
    std::vector<__XPL_CTRL_LISTITEM*>& items = EnsureItems();
    auto* item = new __XPL_CTRL_LISTITEM();
    item->ItemText = text;
    item->ItemValue = value;
    if (index < items.size())
        items.insert(items.begin() + index, item);
    else
        items.push_back(item);
    NotifyChanged();
    return 0;
}

int CXPLListEditor::EditAddItem(uint32_t* index, const wchar_t* text, const wchar_t* value)
{
    const uint32_t at = ListItemCount(m_items);
    if (index != nullptr)
        *index = at;
    return EditInsertItem(at, text, value);
}

int CXPLListEditor::EditRemoveItem(uint32_t index)
{
    if (index >= ListItemCount(m_items))
        return 5;
    delete (*m_items->Items)[index];
    m_items->Items->erase(m_items->Items->begin() + index);
    NotifyChanged();
    return 0;
}

int CXPLListEditor::EditRemoveAllItems()
{
    for (uint32_t i = ListItemCount(m_items); i-- > 0;)
        EditRemoveItem(i);
    NotifyChanged();
    return 0;
}

int CXPLListEditor::WriteList(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version, const __DK_BOX& boundary,
                              const wchar_t* flagName, bool writeFlag, const wchar_t* flagValue,
                              const XPLListWriteCodes& codes)
{
    if (writer == nullptr)
        return 5;
    const CXPLControl* list = GetControl();
    if (int rc = WriteControlAttributes(writer, subset, version); rc != 0)
        return EosSiteCode(rc, codes.Attributes);
    if (list->Binding.IsEmpty())
        return kXPLControlNoBinding;
    if (XPLWriteAttribute(writer, L"Binding", list->Binding) != 0)
        return codes.Binding;
    if (XPLWriteAttributeWith(writer, L"UIBoundary", [&] { return writer->WriteBox(&boundary); }) != 0)
        return codes.UIBoundary;
    if (writeFlag && XPLWriteAttribute(writer, flagName, CUnicodeString(flagValue)) != 0)
        return codes.Flag;
    if (int rc = WriteControlElements(writer, subset, version); rc != 0)
        return EosSiteCode(rc, codes.Elements);
    if (m_items == nullptr || m_items->ItemHeight < 0 || ListItemCount(m_items) == 0)
        return codes.NoItems;
    if (int rc = writer->StartElement(L"Items", nullptr); rc != 0)
        return EosSiteCode(rc, codes.ItemsStart);
    if (XPLWriteDoubleAttribute(writer, L"ItemHeight", m_items->ItemHeight) != 0)
        return codes.ItemHeight;
    for (const __XPL_CTRL_LISTITEM* item : *m_items->Items) {
        if (item == nullptr)
            continue;
        if (int rc = writer->StartElement(L"Item", nullptr); rc != 0)
            return EosSiteCode(rc, codes.ItemStart);
        if (XPLWriteAttribute(writer, L"ItemText", item->ItemText) != 0)
            return codes.ItemText;
        if (!item->ItemValue.IsEmpty() && XPLWriteAttribute(writer, L"ItemValue", item->ItemValue) != 0)
            return codes.ItemValue;
        if (int rc = writer->EndElement(L"Item", nullptr); rc != 0)
            return EosSiteCode(rc, codes.ItemEnd);
    }
    if (int rc = writer->EndElement(L"Items", nullptr); rc != 0)
        return EosSiteCode(rc, codes.ItemsEnd);
    if (int rc = WriteFrameElements(writer, L"InputFieldBorder", m_border, codes.Border, L"InputFieldBackground",
                                    m_background, codes.Background);
        rc != 0)
        return rc;
    if (m_style != nullptr) {
        if (int rc = CXPLControlStyleEditor::WriteTextStyleElement(L"TextStyle", m_style, writer); rc != 0)
            return EosSiteCode(rc, codes.TextStyle);
    }
    return 0;
}

// ---- The two editors ------------------------------------------------------------------------

void* CXPLDropdownListEditor::QueryInterface(int32_t identifier)
{
    switch (identifier) {
    case kXEKIIDDropdownListEditor:
        return static_cast<IXEKDropdownListEditor*>(this);
    case kXEKIIDDropdownList:
        return static_cast<IXEKDropdownList*>(GetList());
    default:
        return CXPLControlEditor::QueryInterface(identifier);
    }
}

int CXPLDropdownListEditor::WriteXML(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version)
{
    static const XPLListWriteCodes kCodes = {
        kXPLDropdownWriteAttributes, kXPLDropdownWriteBinding,    kXPLDropdownWriteUIBoundary,
        kXPLDropdownWriteReadOnly,   kXPLDropdownWriteElements,   kXPLDropdownWriteNoItems,
        kXPLDropdownWriteItemsStart, kXPLDropdownWriteItemHeight, kXPLDropdownWriteItemStart,
        kXPLDropdownWriteItemText,   kXPLDropdownWriteItemValue,  kXPLDropdownWriteItemEnd,
        kXPLDropdownWriteItemsEnd,   kXPLDropdownWriteBorder,     kXPLDropdownWriteBackground,
        kXPLDropdownWriteTextStyle,
    };
    // ReadOnly is true unless the element says "false".
    const CXPLDropdownList* list = GetList();
    return WriteList(writer, subset, version, list->UIBoundary, L"ReadOnly", !list->ReadOnly, L"false", kCodes);
}

void* CXPLListBoxEditor::QueryInterface(int32_t identifier)
{
    switch (identifier) {
    case kXEKIIDListBoxEditor:
        return static_cast<IXEKListBoxEditor*>(this);
    case kXEKIIDListBox:
        return static_cast<IXEKListBox*>(GetList());
    default:
        return CXPLControlEditor::QueryInterface(identifier);
    }
}

int CXPLListBoxEditor::WriteXML(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version)
{
    static const XPLListWriteCodes kCodes = {
        kXPLListBoxWriteAttributes, kXPLListBoxWriteBinding,    kXPLListBoxWriteUIBoundary,
        kXPLListBoxWriteMultipleSelection, kXPLListBoxWriteElements, kXPLListBoxWriteNoItems,
        kXPLListBoxWriteItemsStart, kXPLListBoxWriteItemHeight, kXPLListBoxWriteItemStart,
        kXPLListBoxWriteItemText,   kXPLListBoxWriteItemValue,  kXPLListBoxWriteItemEnd,
        kXPLListBoxWriteItemsEnd,   kXPLListBoxWriteBorder,     kXPLListBoxWriteBackground,
        kXPLListBoxWriteTextStyle,
    };
    const CXPLListBox* list = GetList();
    return WriteList(writer, subset, version, list->UIBoundary, L"MultipleSelection", list->MultipleSelection,
                     L"true", kCodes);
}

int CXPLListBoxEditor::MoveItem(uint32_t from, uint32_t to)
{
    __XPL_CTRL_LISTITEMS* items = GetList()->Items;
    if (items == nullptr)
        return kXPLListBoxMoveNoItems;
    if (items->Items == nullptr)
        return kXPLListBoxMoveNoArray;
    const size_t count = items->Items->size();
    if (from >= count || to >= count || from == to)
        return 5;
    __XPL_CTRL_LISTITEM* item = (*items->Items)[from];
    items->Items->erase(items->Items->begin() + from);
    items->Items->insert(items->Items->begin() + to, item);
    NotifyChanged();
    return 0;
}
