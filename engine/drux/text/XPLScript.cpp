// Script units: the end of their element, their kit face, and the editor that
// changes their includes and code and writes them back.
#include "drux/text/XPLScript.h"

#include "drux/core/XPLBaseUnitCollection.h"
#include "drux/core/XPLDocContext.h"
#include "drux/core/XPLIDRemapTable.h"
#include "drux/core/XPLSingleResource.h"
#include "drux/core/XPLXMLWriting.h"
#include "package/xml/XMLWriter.h"

#include <cstddef>
#include <new>

namespace {

// The only subset that holds scripts, and the version that brought them.
constexpr uint32_t kScriptSubset = 16;
// 258 is 0x0102, the major version 1 in the high byte and the minor version 2 in the low byte, so
// a plain integer comparison puts versions in order.
constexpr int32_t kScriptFirstVersion = 258;

}  // namespace

// ---- The script ---------------------------------------------------------------------------------

CXPLEditorObject* CXPLScript::GetEditor()
{
    return EnsureEditor<CXPLScriptEditor>(this);
}

void* CXPLScript::QueryInterface(int32_t identifier)
{
    // Each face is cast to its interface type before it becomes a void pointer: with two base
    // classes the address of a face can differ from that of the object, and a void pointer cannot
    // be corrected afterwards.
    switch (identifier) {
    case kXEKIIDScript:
        return static_cast<IXEKScript*>(this);
    case kXEKIIDScriptEditor: {
        auto* editor = static_cast<CXPLScriptEditor*>(GetEditor());
        return editor != nullptr ? static_cast<IXEKScriptEditor*>(editor) : nullptr;
    }
    default:
        return CXPLBaseUnit::QueryInterface(identifier);
    }
}

int CXPLScript::CompleteLoad(CXPLBaseUnitCollection* collection)
{
    const CXPLSingleResource* resource = collection != nullptr ? collection->Resource : nullptr;
    // Includes are looked up through the resource, so without one the load stops here, with
    // nothing logged and the unit not registered.
    if (resource == nullptr)
        return 1;
    // A missing context only silences the warnings; a bad include neither leaves the list nor
    // keeps the script from being registered.
    if (Includes != nullptr) {
        for (const __XEK_SCRIPTINCLUDE& include : *Includes) {
            if (resource->FindUnit(include.RefID, kXPLUnitScript) == nullptr && Context != nullptr)
                Context->ParseLog.AddWarningNumber(kXPLDiagScriptBadInclude, include.RefID);
        }
    }
    return AddToCollection(collection);
}

uint32_t CXPLScript::GetIncludeCount()
{
    return Includes != nullptr ? static_cast<uint32_t>(Includes->size()) : 0;
}

int CXPLScript::GetInclude(uint32_t index, int64_t* id)
{
    // The count is 0 while Includes is null, so the index test also guards the dereference below.
    // On a refusal *id keeps its old value.
    if (id == nullptr || index >= GetIncludeCount())
        return 5;
    *id = (*Includes)[index].RefID;
    return 0;
}

// ---- The editor ---------------------------------------------------------------------------------

void* CXPLScriptEditor::QueryInterface(int32_t identifier)
{
    switch (identifier) {
    case kXEKIIDScript:
        return static_cast<IXEKScript*>(GetScript());
    case kXEKIIDScriptEditor:
        return static_cast<IXEKScriptEditor*>(this);
    default:
        return CXPLBaseUnitEditor::QueryInterface(identifier);
    }
}

void CXPLScriptEditor::AttachContext(CXPLDocContext& context)
{
    CXPLScript* script = GetScript();
    if (script->Includes != nullptr && context.UnitIDs != nullptr) {
        for (__XEK_SCRIPTINCLUDE& include : *script->Includes) {
            if (include.RefID != 0)
                include.RefID = context.UnitIDs->Lookup(include.RefID);
        }
    }
    CXPLBaseUnitEditor::AttachContext(context);
}

int CXPLScriptEditor::Write(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version)
{
    // The subset is compared as a whole, not as a bit mask: 17 is refused although it contains 16.
    // These three tests run before any output, and their order decides the code when several fail.
    if (subset != kScriptSubset)
        return kXPLScriptWriteTarget;
    if (version < kScriptFirstVersion)
        return kXPLScriptWriteVersion;
    if (writer == nullptr)
        return 5;
    const CXPLScript* script = GetScript();
    if (WriteIDAttribute(writer) != 0)
        return kXPLScriptWriteID;
    // Only language 0 has a name to write. The ID attribute has already gone to the writer when
    // another value is refused.
    if (script->LanguageType != 0)
        return kXPLScriptWriteUnknownLanguage;
    if (XPLWriteAttribute(writer, L"LanguageType", CUnicodeString(L"JavaScript")) != 0)
        return kXPLScriptWriteLanguage;
    if (script->Includes != nullptr) {
        for (const __XEK_SCRIPTINCLUDE& include : *script->Includes) {
            if (writer->StartElement(L"Include", nullptr) != 0)
                return kXPLScriptWriteIncludeStart;
            if (XPLWriteLongAttribute(writer, L"RefID", include.RefID) != 0)
                return kXPLScriptWriteIncludeRef;
            if (writer->EndElement(L"Include", nullptr) != 0)
                return kXPLScriptWriteIncludeEnd;
        }
    }
    return XPLWriteTextElement(writer, L"Code", script->Code, kXPLScriptWriteCode);
}

int CXPLScriptEditor::SetLanguageType(int32_t type)
{
    GetScript()->LanguageType = XEK_SCRIPTLANGUAGE_TYPE(type);
    NotifyChanged();
    return 0;
}

int CXPLScriptEditor::SetCode(const wchar_t* code)
{
    CXPLScript* script = GetScript();
    if (code == nullptr)
        script->Code.Empty();
    else
        script->Code = CUnicodeString(code);
    NotifyChanged();
    return 0;
}

int CXPLScriptEditor::SetInclude(uint32_t index, const int64_t* id)
{
    CXPLScript* script = GetScript();
    if (id == nullptr || index >= script->GetIncludeCount())
        return 5;
    (*script->Includes)[index].RefID = *id;
    NotifyChanged();
    return 0;
}

int CXPLScriptEditor::AppendInclude(const int64_t* id)
{
    return InsertInclude(GetScript()->GetIncludeCount(), id);
}

int CXPLScriptEditor::InsertInclude(uint32_t index, const int64_t* id)
{
    if (id == nullptr)
        return 5;
    CXPLScript* script = GetScript();
    if (script->Includes == nullptr) {
        script->Includes = new (std::nothrow) std::vector<__XEK_SCRIPTINCLUDE>();
        if (script->Includes == nullptr)
            return 8;
    }
    std::vector<__XEK_SCRIPTINCLUDE>& includes = *script->Includes;
    // An index past the end appends instead of failing: with 3 includes, index 9 becomes 3.
    const size_t at = index < includes.size() ? index : includes.size();
    __XEK_SCRIPTINCLUDE include;
    // The ID is copied before the insertion, which may reallocate the list, so id may point into
    // that same list.
    include.RefID = *id;
    includes.insert(includes.begin() + static_cast<std::ptrdiff_t>(at), include);
    NotifyChanged();
    return 0;
}

int CXPLScriptEditor::MoveInclude(uint32_t from, uint32_t to)
{
    CXPLScript* script = GetScript();
    // Only a list that was never made gives this code; one emptied by RemoveInclude still exists
    // and fails the range test below with 5.
    if (script->Includes == nullptr)
        return kXPLScriptMoveNoIncludes;
    std::vector<__XEK_SCRIPTINCLUDE>& includes = *script->Includes;
    if (from >= includes.size() || to >= includes.size() || from == to)
        return 5;
    const __XEK_SCRIPTINCLUDE moved = includes[from];
    // The include ends up at index to, counted after the erasure. With A, B, C, D, a move from 0
    // to 2 first leaves B, C, D, then inserts at 2: B, C, A, D. The largest to, 3, equals the
    // shortened size and so appends.
    includes.erase(includes.begin() + from);
    includes.insert(includes.begin() + to, moved);
    NotifyChanged();
    return 0;
}

int CXPLScriptEditor::RemoveInclude(uint32_t index)
{
    CXPLScript* script = GetScript();
    if (index >= script->GetIncludeCount())
        return 5;
    // Removing the last include leaves an empty list, not a null pointer; code that reads Includes
    // must accept both.
    script->Includes->erase(script->Includes->begin() + index);
    NotifyChanged();
    return 0;
}
