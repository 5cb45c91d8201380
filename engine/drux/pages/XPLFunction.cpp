/*
 * Binds a function unit's name, variables and expression texts into compiled calls, runs them over
 * an argument list and writes the unit back as XML. CompleteLoad drives the binding and keeps its
 * outcome in State, which decides whether the function may run, both from Evaluate and when
 * another function calls it. Variables have to be declared before a text is parsed, because
 * parsing turns their names into slot numbers. The writer works from the source lists, not from
 * the compiled calls.
 */
#include "drux/pages/XPLFunction.h"

#include "drux/core/XPLBaseUnitCollection.h"
#include "drux/core/XPLDocContext.h"
#include "drux/core/XPLOwnedList.h"
#include "drux/core/XPLSingleResource.h"
#include "drux/core/XPLXMLWriting.h"
#include "drux/pages/XPLFuncArg.h"
#include "drux/pages/XPLFuncExp.h"
#include "foundation/EosStream.h"

#include <memory>
#include <new>

namespace {

// The identifier rule of function and variable names.
int CheckIdentifier(const wchar_t* text, size_t length)
{
    // Accepts x1 and refuses 1x; letters are ASCII only. Empty text would pass, so callers test
    // for it first.
    for (size_t i = 0; i < length; ++i) {
        const wchar_t c = text[i];
        const bool digit = c >= L'0' && c <= L'9';
        if (i == 0 && digit)
            return kXPLFunctionLeadingDigit;
        const bool letter = (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || c == L'_';
        if (!letter && !digit)
            return kXPLFunctionBadNameChar;
    }
    return 0;
}

}  // namespace

CXPLFunction::~CXPLFunction()
{
    ClearCompiled();
    delete InOutArgs;
    InOutArgs = nullptr;
    delete LocalVars;
    LocalVars = nullptr;
    XPLDeleteOwnedList(Expressions);
}

// Top-level calls are in Compiled and nested ones in SubExpressions, and a call does not delete
// what it nests, so each is freed once. The names go too; otherwise loading again would report
// them as duplicates.
void CXPLFunction::ClearCompiled()
{
    for (CXPLFuncExp* expression : Compiled)
        delete expression;
    Compiled.clear();
    for (CXPLFuncExp* expression : SubExpressions)
        delete expression;
    SubExpressions.clear();
    m_variables.clear();
}

int32_t CXPLFunction::GetArgumentCount() const
{
    return InOutArgs != nullptr ? InOutArgs->Count() : 0;
}

int32_t CXPLFunction::GetLocalCount() const
{
    return LocalVars != nullptr ? LocalVars->Count() : 0;
}

const wchar_t* CXPLFunction::GetName() const
{
    return Name.IsEmpty() ? nullptr : Name.GetBuffer();
}

CXPLEditorObject* CXPLFunction::GetEditor()
{
    return EnsureEditor<CXPLFunctionEditor>(this);
}

void* CXPLFunction::QueryInterface(int32_t identifier)
{
    // The cast to the interface has to come before the conversion to void*, because a base's
    // address can differ from the object's.
    if (identifier == kXEKIIDBaseUnit)
        return static_cast<IXEKBaseUnit*>(this);
    if (identifier == kXEKIIDBaseUnitEditor) {
        auto* editor = dynamic_cast<CXPLFunctionEditor*>(GetEditor());
        return editor != nullptr ? static_cast<IXEKBaseUnitEditor*>(editor) : nullptr;
    }
    return CXPLBaseUnit::QueryInterface(identifier);
}

int CXPLFunction::Evaluate(CXPLFuncArg* list)
{
    if (State != 0)
        return State == 1 ? kXPLFunctionEvaluateState : State;
    if (list == nullptr)
        return 5;
    // Starts a fresh budget for the whole run. Called functions are run by CXPLFuncExp::Evaluate
    // and not through this method, so they cannot reset the counts.
    list->Steps = 0;
    list->Depth = 0;
    XPLFuncContext context;
    context.List = list;
    for (const CXPLFuncExp* expression : Compiled) {
        if (expression == nullptr)
            return kXPLFunctionEvaluateMissing;
        // The first failure ends the run; what earlier expressions assigned is not undone.
        if (const int rc = expression->Evaluate(context, nullptr); rc != 0)
            return rc == 1 ? kXPLFunctionEvaluateExpression : rc;
    }
    return 0;
}

int CXPLFunction::ValidateName(const CUnicodeString& name)
{
    if (name.IsEmpty())
        return kXPLFunctionNoName;
    if (int rc = CheckIdentifier(name.GetBuffer(), name.GetLength()); rc != 0)
        return rc;
    // ParseExpression looks up built-ins first, so a function sharing such a name could never be
    // called.
    if (CXPLBasicFuncManager::Find(name.GetBuffer()) != nullptr)
        return kXPLFunctionReservedName;
    return 0;
}

int CXPLFunction::DeclareVariables(const DK_ARRAY* list)
{
    // A missing list or one that is not a plain list declares nothing and is no error.
    if (list == nullptr || list->kind != DK_ARRAY::kList)
        return 0;
    for (const DK_ARRAY& item : list->list) {
        const wchar_t* word = item.GetText();
        if (word == nullptr || word[0] == 0)
            return kXPLFunctionNameListItem;
        if (int rc = CheckIdentifier(word, item.word.size()); rc != 0)
            return rc;
        // Numbers start at 1 and continue over both lists: arguments a and b get 1 and 2, and a
        // local t gets 3.
        const int32_t index = static_cast<int32_t>(m_variables.size()) + 1;
        // The map is shared by arguments and locals, so a local that repeats an argument's name is
        // refused too.
        if (!m_variables.emplace(item.word, index).second)
            return kXPLFunctionDuplicateName;
    }
    return 0;
}

bool CXPLFunction::FindVariable(const wchar_t* word, int32_t* index) const
{
    if (word == nullptr || word[0] == 0)
        return false;
    auto it = m_variables.find(std::wstring(word));
    if (it == m_variables.end())
        return false;
    if (index != nullptr)
        *index = it->second;
    return true;
}

// Compiles one list, head first, and calls itself for nested lists. The caller takes over the call
// it gets back; on failure it gets null.
int CXPLFunction::ParseExpression(const DK_ARRAY* list, CXPLFuncExp** expression)
{
    if (expression == nullptr)
        return 5;
    *expression = nullptr;
    if (list == nullptr || list->kind != DK_ARRAY::kList || list->list.empty())
        return kXPLFunctionNotAList;
    const DK_ARRAY& head = list->list[0];
    if (head.kind != DK_ARRAY::kWord)
        return kXPLFunctionHeadIsList;
    if (head.word.empty())
        return kXPLFunctionEmptyHead;

    // Held by a unique_ptr, so an early return frees the unfinished call. Nested calls already
    // finished stay in SubExpressions until ClearCompiled.
    auto call = std::make_unique<CXPLFuncExp>(this);
    call->BuiltIn = CXPLBasicFuncManager::Find(head.word.c_str());
    if (call->BuiltIn == nullptr) {
        // Only functions registered before this one binds are found, so a
        // function never calls itself, directly or through others.
        call->Called = Resource != nullptr ? dynamic_cast<CXPLFunction*>(Resource->FindFunctionByName(head.word.c_str()))
                                           : nullptr;
        if (call->Called == nullptr)
            return kXPLFunctionUnknownHead;
    }
    for (size_t i = 1; i < list->list.size(); ++i) {
        const DK_ARRAY& argument = list->list[i];
        XPLFuncItem item;
        if (argument.kind == DK_ARRAY::kList) {
            CXPLFuncExp* nested = nullptr;
            // The nested code is dropped, so a failure at any depth below the top reads as a bad
            // expression.
            if (ParseExpression(&argument, &nested) != 0)
                return kXPLFunctionBadExpression;
            // Ownership is handed over here because the item keeps only a plain pointer, and a
            // later argument may still fail.
            SubExpressions.push_back(nested);
            item.Type = XPLFuncItem::kExpression;
            item.Expression = nested;
            call->Items.push_back(item);
        } else if (argument.kind == DK_ARRAY::kEmptyList) {
            return kXPLFunctionEmptyListArgument;
        } else if (argument.word.empty()) {
            return kXPLFunctionEmptyArgument;
        } else if (FindVariable(argument.word.c_str(), &item.Integer)) {
            // Variables are tried before literals: AddLiteral accepts any word that starts with
            // "true" or "false", so a variable named trueSize would otherwise be read as a
            // boolean.
            item.Type = XPLFuncItem::kVariable;
            call->Items.push_back(item);
        } else if (int rc = call->AddLiteral(argument.word.c_str()); rc != 0) {
            return rc;
        }
    }
    // Possible only after the loop, when the argument count is final.
    if (int rc = call->CheckArity(); rc != 0)
        return rc == 1 ? kXPLFunctionArity : rc;
    *expression = call.release();
    return 0;
}

int CXPLFunction::Bind()
{
    if (int rc = ValidateName(Name); rc != 0)
        return rc;
    // Arguments have to be declared before locals. A caller's frame holds just the arguments, at 1
    // to n, so their numbers must be the lowest.
    if (DeclareVariables(InOutArgs) != 0)
        return kXPLFunctionBadArguments;
    if (DeclareVariables(LocalVars) != 0)
        return kXPLFunctionBadVariables;
    if (Expressions == nullptr || Expressions->empty())
        return kXPLFunctionNoExpression;
    for (const DK_ARRAY* text : *Expressions) {
        CXPLFuncExp* expression = nullptr;
        // Calls compiled before a failing text stay in Compiled, but the code returned here
        // becomes State and keeps them from running.
        if (ParseExpression(text, &expression) != 0)
            return kXPLFunctionBadExpression;
        Compiled.push_back(expression);
    }
    return 0;
}

int CXPLFunction::CompleteLoad(CXPLBaseUnitCollection* collection)
{
    if (collection == nullptr)
        return 5;
    Resource = collection->Resource;
    // Drops the result of an earlier load, so the unit can be completed again.
    ClearCompiled();
    State = Resource != nullptr ? Bind() : kXPLFunctionNoResource;
    // A failed binding does not fail the load: it is logged with the unit's ID, the unit still
    // joins the collection, and State makes later evaluation return the code.
    if (State != 0 && Context != nullptr)
        Context->ParseLog.AddNoticeNumber(State, ID);
    // Follows Bind, so that the function's own name is not yet registered while its expressions
    // look up their heads.
    AddToCollection(collection);
    return 0;
}

int CXPLFunctionEditor::WriteXML(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version)
{
    constexpr uint32_t kFullSubset = 16;
    if (subset != kFullSubset)
        return kXPLFunctionWriteKind;
    if (writer == nullptr)
        return 5;
    const CXPLFunction* function = GetFunction();
    if (int rc = WriteIDAttribute(writer); rc != 0)
        return EosSiteCode(rc, kXPLFunctionWriteID);
    // The ID attribute is already written when a bad name stops the writing.
    if (int rc = CXPLFunction::ValidateName(function->Name); rc != 0)
        return EosSiteCode(rc, kXPLFunctionWriteNameCheck);
    if (XPLWriteAttribute(writer, L"Name", function->Name) != 0)
        return kXPLFunctionWriteName;
    // Turns a list back into text and writes it as one element; the code passed in tells which
    // element failed.
    const auto writeList = [writer](const wchar_t* element, const DK_ARRAY& list, int code) {
        const std::wstring text = list.ToText();
        return XPLWriteTextElement(writer, element, CUnicodeString(text.c_str()), code);
    };
    if (function->InOutArgs != nullptr) {
        if (int rc = writeList(L"InOutArgs", *function->InOutArgs, kXPLFunctionWriteArguments); rc != 0)
            return rc;
    }
    if (function->LocalVars != nullptr) {
        if (int rc = writeList(L"LocalVars", *function->LocalVars, kXPLFunctionWriteVariables); rc != 0)
            return rc;
    }
    // The same rule as in Bind: a function without expressions is an error, whereas both variable
    // lists may be absent.
    if (function->Expressions == nullptr || function->Expressions->empty())
        return kXPLFunctionWriteNoExpression;
    for (const DK_ARRAY* expression : *function->Expressions) {
        if (expression == nullptr)
            return kXPLFunctionWriteMissingExpression;
        if (int rc = writeList(L"Expression", *expression, kXPLFunctionWriteExpression); rc != 0)
            return rc;
    }
    return 0;
}
