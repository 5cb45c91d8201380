/*
 * Holds the list items, custom object properties and background records of form controls, with the
 * freeing and copying they need. A custom object keeps its properties in an owned list of owned
 * records, made on the first set, and finds them by exact, case-sensitive name. Null names and
 * values are treated as empty text throughout. Lookups and sets stop at the first match, while
 * removal takes every match.
 */
#include "drux/interactive/XPLFormRecords.h"
#include "drux/core/XPLOwnedList.h"
#include "drux/core/XPLXMLWriting.h"
#include "package/xml/XMLWriter.h"

#include <cwchar>

// Frees the entries from first up to, but not including, end and nulls each slot, so a second pass
// deletes nothing. The array keeps its size; a null first does nothing.
void __XPL_CTRL_LISTITEMS::DeleteItems(__XPL_CTRL_LISTITEM** first, __XPL_CTRL_LISTITEM** end)
{
    for (__XPL_CTRL_LISTITEM** entry = first; entry != nullptr && entry < end; ++entry) {
        delete *entry;
        *entry = nullptr;
    }
}

__XPL_CTRL_LISTITEMS::~__XPL_CTRL_LISTITEMS()
{
    if (Items == nullptr)
        return;
    DeleteItems(Items->data(), Items->data() + Items->size());
    delete Items;
    Items = nullptr;
}

CXPLCustomObject::~CXPLCustomObject()
{
    XPLDeleteOwnedList(Properties);
}

namespace {

bool SameName(const CUnicodeString& name, const wchar_t* text)
{
    return std::wcscmp(name.GetBuffer() != nullptr ? name.GetBuffer() : L"", text != nullptr ? text : L"") == 0;
}

const wchar_t* TextOf(const CUnicodeString& text)
{
    return text.GetBuffer() != nullptr ? text.GetBuffer() : L"";
}

}  // namespace

// The value handed out points into the property's own text: the caller must not free it, nor use
// it after that property is changed or removed.
int CXPLCustomObject::GetProperty(const wchar_t* name, const wchar_t** value) const
{
    if (value != nullptr)
        *value = nullptr;
    if (Properties == nullptr)
        return 1;
    for (const __XPL_CUSTOMOBJPROP* property : *Properties) {
        if (property != nullptr && SameName(property->Type, name)) {
            if (value != nullptr)
                *value = TextOf(property->Data);
            return 0;
        }
    }
    return 1;
}

int CXPLCustomObject::SetProperty(const wchar_t* name, const wchar_t* value)
{
    if (Properties == nullptr)
        Properties = new std::vector<__XPL_CUSTOMOBJPROP*>();
    for (__XPL_CUSTOMOBJPROP* property : *Properties) {
        if (property != nullptr && SameName(property->Type, name)) {
            property->Data = value != nullptr ? value : L"";
            return 0;
        }
    }
    // Reached only when no property has the name, so setting never adds a duplicate.
    auto* property = new __XPL_CUSTOMOBJPROP();
    property->Type = name != nullptr ? name : L"";
    property->Data = value != nullptr ? value : L"";
    Properties->push_back(property);
    return 0;
}

int CXPLCustomObject::RemoveProperty(const wchar_t* name)
{
    if (Properties == nullptr || Properties->empty())
        return kXPLCustomObjectNoProperties;
    bool removed = false;
    // Walks from the back because erasing shifts the later entries down: removing index 2 moves 3
    // to 2, which has already been visited.
    for (size_t i = Properties->size(); i-- > 0;) {
        __XPL_CUSTOMOBJPROP* property = (*Properties)[i];
        if (property != nullptr && SameName(property->Type, name)) {
            delete property;
            Properties->erase(Properties->begin() + static_cast<std::ptrdiff_t>(i));
            removed = true;
        }
    }
    return removed ? 0 : kXPLCustomObjectNoSuchProperty;
}

int CXPLCustomObject::GetPropertyAt(uint32_t index, const wchar_t** name, const wchar_t** value) const
{
    // A null entry gives 1 just as an index past the end does, so 1 alone does not prove that the
    // list is finished.
    if (Properties == nullptr || index >= Properties->size() || (*Properties)[index] == nullptr)
        return 1;
    if (name != nullptr)
        *name = TextOf((*Properties)[index]->Type);
    if (value != nullptr)
        *value = TextOf((*Properties)[index]->Data);
    return 0;
}

int CXPLCustomObject::Write(IEosXMLSAXWriter* writer) const
{
    if (writer == nullptr)
        return 5;
    // Checked before anything is written, so an object without properties leaves no output.
    if (Properties == nullptr || Properties->empty())
        return kXPLCustomObjectWriteEmpty;
    if (XPLWriteAttribute(writer, L"AppName", AppName) != 0)
        return kXPLCustomObjectWriteAppName;
    if (XPLWriteAttribute(writer, L"AppVersion", AppVersion) != 0)
        return kXPLCustomObjectWriteAppVersion;
    for (const __XPL_CUSTOMOBJPROP* property : *Properties) {
        if (property == nullptr)
            continue;
        int rc = writer->StartElement(L"Property", nullptr);
        // A plain 1 from the writer is replaced by this step's code to show where it failed; other
        // codes pass through unchanged.
        if (rc != 0)
            return rc == 1 ? kXPLCustomObjectWritePropertyStart : rc;
        if (XPLWriteAttribute(writer, L"Type", property->Type) != 0)
            return kXPLCustomObjectWritePropertyType;
        if (XPLWriteAttribute(writer, L"Data", property->Data) != 0)
            return kXPLCustomObjectWritePropertyData;
        rc = writer->EndElement(L"Property", nullptr);
        if (rc != 0)
            return rc == 1 ? kXPLCustomObjectWritePropertyEnd : rc;
    }
    return 0;
}

__XPL_FORMBACKGROUND* __XPL_FORMBACKGROUND::Clone() const
{
    auto* copy = new __XPL_FORMBACKGROUND();
    // The colour is held by pointer, so the copy gets its own; without one the copy's pointer is
    // left as constructed, and the index is copied either way.
    if (Color.Value != nullptr)
        copy->Color.Value = new __DK_COLOR(*Color.Value);
    copy->Color.Index = Color.Index;
    copy->Image = Image;
    copy->Shading = Shading;
    return copy;
}
