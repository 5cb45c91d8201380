// The Set and TimeLine operations: their kit faces, parameter blocks,
// editors and the XML their editors write. Running a Set is the page's
// business (its Set nodes); a time-line message is delivered by no one
// here.
#include "drux/interactive/XPLActions.h"

#include "drux/core/XPLDocContext.h"
#include "drux/core/XPLIDRemapTable.h"
#include "drux/core/XPLOwnedList.h"
#include "drux/core/XPLXMLWriting.h"
#include "drux/interactive/XPLAnimAttributes.h"
#include "foundation/DKTypes.h"
#include "foundation/EosStream.h"
#include "foundation/TextForms.h"

// ---- Set ----------------------------------------------------------------------------------

CXPLEditorObject* CXPLSetActionOp::GetEditor()
{
    return EnsureEditor<CXPLSetActionOpEditor>(this);
}

void* CXPLSetActionOp::QueryInterface(int32_t identifier)
{
    // The face is cast here, where the full class is known, and passed along with its own
    // identifier and the editor's.
    return QueryKind(identifier, kXEKIIDActionSet, static_cast<IXEKActionSet*>(this), kXEKIIDActionSetEditor);
}

int CXPLSetActionOp::GetParameters(void* block)
{
    if (block == nullptr)
        return 5;
    // The block receives the operation itself, not a copy of its records: it is usable as long as
    // the operation lives and shows later edits. The caller must pass an XEK_SETPARAMS, as the
    // void pointer cannot be checked.
    static_cast<XEK_SETPARAMS*>(block)->Operation = this;
    return 0;
}

XPLSETATTRIBUTEOP* CXPLSetActionOp::GetAttributeOp(uint32_t index) const
{
    return Attributes != nullptr && index < Attributes->size() ? (*Attributes)[index] : nullptr;
}

uint32_t CXPLSetActionOp::GetAttributeCount()
{
    return Attributes != nullptr ? static_cast<uint32_t>(Attributes->size()) : 0;
}

int CXPLSetActionOp::GetAttribute(uint32_t index, XPL_SETATTRIBUTEINFO* info)
{
    // The index is tested first, then the record, then the caller's pointer, so a bad index gives
    // its own code even when info is null.
    if (Attributes == nullptr || index >= Attributes->size())
        return kXPLSetAttributeBadIndex;
    const XPLSETATTRIBUTEOP* record = (*Attributes)[index];
    if (record == nullptr)
        return kXPLSetAttributeNullRecord;
    if (info == nullptr)
        return 5;
    info->AttributeCode = record->AttributeCode;
    info->AttributeIndex = record->AttributeIndex;
    // Value and RefIDs point into the record and are not copies. They must not be freed by the
    // caller, nor used after RemoveAttribute or ClearAttributes has deleted the record.
    info->Value = record->Value.GetBuffer();
    // An empty list and no list look the same to the caller: null and 0. A record for units 4 and
    // 9 gives a pointer to the two IDs and a count of 2.
    const bool hasIDs = record->RefIDs != nullptr && !record->RefIDs->empty();
    info->RefIDs = hasIDs ? record->RefIDs->data() : nullptr;
    info->RefIDCount = hasIDs ? static_cast<int32_t>(record->RefIDs->size()) : 0;
    return 0;
}

void* CXPLSetActionOpEditor::QueryInterface(int32_t identifier)
{
    switch (identifier) {
    case kXEKIIDActionSetEditor:
        return static_cast<IXEKActionSetEditor*>(this);
    case kXEKIIDActionSet:
        return static_cast<IXEKActionSet*>(GetOperation());
    case kXEKIIDActionOp:
        return static_cast<IXEKActionOp*>(GetOperation());
    default:
        // Identifiers the editor does not know go to the operation, so the editor answers for the
        // faces of the object it edits too.
        return GetOperation()->QueryInterface(identifier);
    }
}

int CXPLSetActionOpEditor::AddAttribute(const XPL_SETATTRIBUTEINFO* info)
{
    return info != nullptr ? AddAttribute(*info) : 5;
}

int CXPLSetActionOpEditor::AddAttribute(const XPL_SETATTRIBUTEINFO& info)
{
    // A record needs an attribute code and at least one target unit. Value may be null; it then
    // stays empty and is written as an empty attribute.
    if (info.AttributeCode == 0 || info.RefIDs == nullptr || info.RefIDCount < 1)
        return 5;
    auto* record = new XPLSETATTRIBUTEOP();
    // The name is worked out now because Write puts out the name, not the code and index. The
    // record is not in the list yet, so on failure it has to be deleted here.
    if (!XPLAnimAttrToName(info.AttributeCode, info.AttributeIndex, record->Name)) {
        delete record;
        return kXPLSetAttributeNoName;
    }
    record->AttributeCode = info.AttributeCode;
    record->AttributeIndex = info.AttributeIndex;
    // The IDs are copied, so the caller may free its array after the call.
    record->RefIDs = new std::vector<int64_t>(info.RefIDs, info.RefIDs + info.RefIDCount);
    if (info.Value != nullptr)
        record->Value = info.Value;
    CXPLSetActionOp* operation = GetOperation();
    // The list is made only once the record is complete, so a refused call leaves the operation
    // unchanged.
    if (operation->Attributes == nullptr)
        operation->Attributes = new std::vector<XPLSETATTRIBUTEOP*>();
    operation->Attributes->push_back(record);
    NotifyChanged();
    return 0;
}

int CXPLSetActionOpEditor::RemoveAttribute(uint32_t index)
{
    std::vector<XPLSETATTRIBUTEOP*>* records = GetOperation()->Attributes;
    if (records == nullptr || index >= records->size())
        return kXPLSetRemoveBadIndex;
    // The record goes first, then its slot; later records move down by one. After removing index 1
    // of four, the old 2 and 3 are 1 and 2, so a caller removing several should go from the back.
    delete (*records)[index];
    records->erase(records->begin() + index);
    NotifyChanged();
    return 0;
}

int CXPLSetActionOpEditor::ClearAttributes()
{
    // Afterwards Write gives kXPLSetWriteNoRecords until a record is added again.
    XPLDeleteOwnedList(GetOperation()->Attributes);
    return NotifyChanged();
}

void CXPLSetActionOpEditor::AttachContext(CXPLDocContext& context)
{
    std::vector<XPLSETATTRIBUTEOP*>* records = GetOperation()->Attributes;
    // Without an ID table the references keep their numbers; the base class is attached to the
    // context in either case.
    if (context.UnitIDs != nullptr && records != nullptr) {
        for (XPLSETATTRIBUTEOP* record : *records) {
            if (record == nullptr || record->RefIDs == nullptr)
                continue;
            // Taken by reference so that the list is rewritten in place. A second pass would
            // translate the new IDs again: with a table holding 4 to 9 and 9 to 12, an ID 4 would
            // end up as 12.
            for (int64_t& id : *record->RefIDs)
                id = context.UnitIDs->Lookup(id);
        }
    }
    CXPLEditorObject::AttachContext(context);
}

int CXPLSetActionOpEditor::Write(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version)
{
    // Tested before the writer, so an output that does not keep Set operations gives this code
    // even with a null writer.
    if (subset == 1 || version < 259)
        return kXPLSetWriteNotKept;
    if (writer == nullptr)
        return 5;
    const std::vector<XPLSETATTRIBUTEOP*>* records = GetOperation()->Attributes;
    if (records == nullptr || records->empty())
        return kXPLSetWriteNoRecords;
    for (const XPLSETATTRIBUTEOP* record : *records) {
        // Null records are skipped without an element of their own.
        if (record == nullptr)
            continue;
        int rc = writer->StartElement(L"Attribute", nullptr);
        if (rc != 0)
            return EosSiteCode(rc, kXPLSetWriteAttributeStart);
        // The element is already open at this point, so a record without a name ends the writing
        // with "Attribute" unclosed.
        if (record->Name.IsEmpty())
            return kXPLSetWriteNoName;
        if (XPLWriteAttribute(writer, L"Name", record->Name) != 0)
            return kXPLSetWriteName;
        if (XPLWriteAttribute(writer, L"Value", record->Value) != 0)
            return kXPLSetWriteValue;
        // "[1 2]", "[]" for an empty list, an empty value without a list.
        CUnicodeString ids;
        // The IDs are copied into the array type that the text conversion takes; the record itself
        // is not changed.
        if (record->RefIDs != nullptr) {
            DK_ARRAY array;
            array.items = *record->RefIDs;
            LongVectorToText(array, ids);
        }
        if (XPLWriteAttribute(writer, L"RefIDs", ids) != 0)
            return kXPLSetWriteRefIDs;
        rc = writer->EndElement(L"Attribute", nullptr);
        if (rc != 0)
            return EosSiteCode(rc, kXPLSetWriteAttributeEnd);
    }
    return 0;
}

// ---- TimeLine -------------------------------------------------------------------------------

CXPLEditorObject* CXPLTimeLineActionOp::GetEditor()
{
    return EnsureEditor<CXPLTimeLineActionOpEditor>(this);
}

void* CXPLTimeLineActionOp::QueryInterface(int32_t identifier)
{
    return QueryKind(identifier, kXEKIIDActionTimeLine, static_cast<IXEKActionTimeLine*>(this),
                     kXEKIIDActionTimeLineEditor);
}

int CXPLTimeLineActionOp::GetParameters(void* block)
{
    if (block == nullptr)
        return 5;
    auto* params = static_cast<XEK_TIMELINEPARAMS*>(block);
    // Both values are copied, so unlike the Set block this one stays valid after the operation
    // changes or goes.
    params->TimeLineRef = TimeLineRef;
    params->Message = Message;
    return 0;
}

void* CXPLTimeLineActionOpEditor::QueryInterface(int32_t identifier)
{
    switch (identifier) {
    case kXEKIIDActionTimeLineEditor:
        return static_cast<IXEKActionTimeLineEditor*>(this);
    case kXEKIIDActionTimeLine:
        return static_cast<IXEKActionTimeLine*>(GetOperation());
    case kXEKIIDActionOp:
        return static_cast<IXEKActionOp*>(GetOperation());
    default:
        return GetOperation()->QueryInterface(identifier);
    }
}

int CXPLTimeLineActionOpEditor::Write(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version)
{
    if (writer == nullptr)
        return 5;
    const CXPLTimeLineActionOp* operation = GetOperation();
    // 0 stands for "no time line", and the reference is required, so nothing is written without
    // it.
    if (operation->TimeLineRef == 0)
        return kXPLTimeLineOpWriteNoRef;
    if (XPLWriteLongAttribute(writer, L"TimeLineRef", operation->TimeLineRef) != 0)
        return kXPLTimeLineOpWriteRef;
    // Pairs each word with the result code to give when writing that word fails.
    struct MessageWord {
        const wchar_t* Word;
        int Site;
    };
    // Default (0) is what a reader assumes without the attribute.
    static constexpr MessageWord kWords[] = {
        {L"Start", kXPLTimeLineOpWriteStart}, {L"Click", kXPLTimeLineOpWriteClick}, {L"End", kXPLTimeLineOpWriteEnd}};
    const int32_t message = operation->Message;
    if (message < 1 || message > 3)
        return 0;
    // Messages count from 1 and the table from 0: message 2 takes entry 1, "Click". The range test
    // above is what keeps the index inside the table.
    const MessageWord& word = kWords[message - 1];
    return XPLWriteAttributeWith(writer, L"Message", [&] { return writer->WriteText(word.Word, -1, true); }) != 0
               ? word.Site
               : 0;
}

void CXPLTimeLineActionOpEditor::AttachContext(CXPLDocContext& context)
{
    // The reference is a unit ID like those of a Set and has to follow the units to their new
    // numbers; without a table it stays as it is.
    if (context.UnitIDs != nullptr)
        GetOperation()->TimeLineRef = context.UnitIDs->Lookup(GetOperation()->TimeLineRef);
    CXPLEditorObject::AttachContext(context);
}

int CXPLTimeLineActionOpEditor::SetTimeLineRef(int64_t id)
{
    // 0 is accepted here, but Write refuses the operation until a real ID is set.
    GetOperation()->TimeLineRef = id;
    return NotifyChanged();
}

int CXPLTimeLineActionOpEditor::SetMessage(int32_t message)
{
    // The number is not checked. Write puts out a word for 1 to 3; for another number it succeeds
    // with the reference alone.
    GetOperation()->Message = static_cast<DK_TIMELINEMSG_TYPE>(message);
    return NotifyChanged();
}
