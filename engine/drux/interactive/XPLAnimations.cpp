// Animations and their operations: kit queries, editors and the XML their
// editors write.
#include "drux/interactive/XPLAnimations.h"

#include "drux/core/XPLDocContext.h"
#include "drux/core/XPLIDRemapTable.h"
#include "drux/core/XPLOwnedList.h"
#include "drux/core/XPLXMLWriting.h"
#include "drux/interactive/XPLAnimAttributes.h"
#include "foundation/EosStream.h"
#include "foundation/TextForms.h"

#include <cmath>
#include <string>

namespace {

// Magnitudes below this count as not given for times, repeat counts and the fixed rotation angle
// alike, whatever their sign: 0.00005 is left out of the XML, 0.0001 is kept.
constexpr double kAnimGivenEpsilon = 1e-4;

// The answer of a writer step: 0, or the step's code.
int AnimStep(int rc, int site)
{
    // The writer's own code is dropped, so the caller learns which attribute failed but not why.
    return rc != 0 ? site : 0;
}

// Empty text is not filtered here; callers test IsEmpty first wherever an empty attribute must be
// left out.
int WriteAnimText(IEosXMLSAXWriter* writer, const wchar_t* name, const CUnicodeString& text, int site)
{
    return AnimStep(XPLWriteAttribute(writer, name, text), site);
}

int WriteAnimWord(IEosXMLSAXWriter* writer, const wchar_t* name, const wchar_t* word, int site)
{
    return AnimStep(XPLWriteAttributeWith(writer, name, [&] { return writer->WriteText(word, -1, true); }), site);
}

// A time is written when it is given and its text, at the three decimals
// the text keeps, still reads as a given time: a time of a few
// microseconds would otherwise be written as "0ms", which a reader takes
// for no time, so a saved book would change again on its next save.
int WriteAnimClockTime(IEosXMLSAXWriter* writer, const wchar_t* name, const DK_CLOCKTIME& time, int site)
{
    // Leaving a time out is success, not failure, so callers can chain these calls and stop only
    // on a real writer error.
    if (!XPLIsClockTimeGiven(time))
        return 0;
    CUnicodeString text;
    DKClockTimeToText(time, text);
    DK_CLOCKTIME back{0, false};
    // The second test catches a time that is large enough to pass the first but is rounded to
    // nothing in its text. The parse must come first in the condition, because the given test is
    // meaningful only on a time that was really read.
    if (ParseDKClockTime(text.GetBuffer(), &back) == nullptr || !XPLIsClockTimeGiven(back))
        return 0;
    return WriteAnimText(writer, name, text, site);
}

// Null is how a setter removes a text. The cleared field is empty, and the writers then omit its
// attribute.
void AssignAnimText(CUnicodeString& target, const wchar_t* text)
{
    if (text == nullptr)
        target.Empty();
    else
        target = text;
}

}  // namespace

// An indefinite time is given whatever its number, and the sign is ignored: {0, true} and {-5,
// false} are given, {0.00005, false} is not. Zero therefore cannot be told apart from a time that
// was never set.
bool XPLIsClockTimeGiven(const DK_CLOCKTIME& time)
{
    return time.indefinite || std::fabs(time.value) >= kAnimGivenEpsilon;
}

// The same rule as for times: an indefinite count is given even with a count of 0, while a finite
// 0 means no count.
bool XPLIsRepeatCountGiven(const DK_REPEATCOUNT& count)
{
    return count.indefinite || std::fabs(count.count) >= kAnimGivenEpsilon;
}

// ---- The animation ---------------------------------------------------------------------------

CXPLAnimation::~CXPLAnimation()
{
    // The animation owns both the ID list and the operations, so pointers handed out by
    // GetOperation and GetOperationObject end with it.
    delete RefIDList;
    RefIDList = nullptr;
    XPLDeleteOwnedList(Operations);
}

CXPLEditorObject* CXPLAnimation::GetEditor()
{
    return EnsureEditor<CXPLAnimationEditor>(this);
}

void* CXPLAnimation::QueryInterface(int32_t identifier)
{
    // Each answer leaves as void*, so it must first be cast to exactly the face that was asked
    // for: with several bases the faces can lie at different addresses. The caller must cast the
    // pointer back to that same type.
    switch (identifier) {
    case kXEKSelf:
        return static_cast<CXPLAnimation*>(this);
    case kXEKIIDAnimation:
        return static_cast<IXEKAnimation*>(this);
    case kXEKIIDAnimationEditor: {
        auto* editor = static_cast<CXPLAnimationEditor*>(GetEditor());
        return editor != nullptr ? static_cast<IXEKAnimationEditor*>(editor) : nullptr;
    }
    default:
        return nullptr;
    }
}

uint32_t CXPLAnimation::GetRefIDCount()
{
    // A missing list and an empty one look the same to callers.
    return RefIDList != nullptr ? static_cast<uint32_t>(RefIDList->size()) : 0;
}

int64_t CXPLAnimation::GetRefID(uint32_t index)
{
    // An index past the end, or a missing list, answers 0 rather than failing.
    return RefIDList != nullptr && index < RefIDList->size() ? (*RefIDList)[index] : 0;
}

uint32_t CXPLAnimation::GetOperationCount()
{
    return Operations != nullptr ? static_cast<uint32_t>(Operations->size()) : 0;
}

CXPLBaseAnimationOp* CXPLAnimation::GetOperationObject(uint32_t index) const
{
    // The operation stays owned by the animation. Null can mean a bad index, and the loops over
    // this list also allow for null entries.
    return Operations != nullptr && index < Operations->size() ? (*Operations)[index] : nullptr;
}

IXEKAnimationOp* CXPLAnimation::GetOperation(uint32_t index)
{
    CXPLBaseAnimationOp* operation = GetOperationObject(index);
    return operation != nullptr ? static_cast<IXEKAnimationOp*>(operation) : nullptr;
}

// ---- Operations ------------------------------------------------------------------------------

void* CXPLBaseAnimationOp::QueryInterface(int32_t identifier)
{
    switch (identifier) {
    case kXEKSelf:
        // Self is the common base class here, not the concrete kind, so a caller has to cast the
        // result back to CXPLBaseAnimationOp*.
        return static_cast<CXPLBaseAnimationOp*>(this);
    case kXEKIIDAnimationOp:
        return static_cast<IXEKAnimationOp*>(this);
    case kXEKIIDAnimationOpEditor: {
        auto* editor = static_cast<CXPLBaseAnimationOpEditor*>(GetEditor());
        return editor != nullptr ? static_cast<IXEKAnimationOpEditor*>(editor) : nullptr;
    }
    default:
        return nullptr;
    }
}

// The shared query of the four kinds. Each passes its own ID and face and the ID of its editor's
// face; what matches neither goes to the faces common to all operations. A simple operation asked
// for kXEKIIDSimpleAnimationOp thus returns kindFace at once, and asked for kXEKIIDAnimationOp
// ends in the base query.
void* CXPLBaseAnimationOp::QueryKind(int32_t identifier, int32_t kindID, void* kindFace, int32_t editorID)
{
    if (identifier == kindID)
        return kindFace;
    if (identifier == editorID) {
        // Every operation's editor is a CXPLBaseAnimationOpEditor; its
        // query answers the kind's editor face.
        auto* editor = static_cast<CXPLBaseAnimationOpEditor*>(GetEditor());
        // The editor has to know editorID itself. An ID it does not know is forwarded to the
        // operation, which would come back to this line without end, so a kind must use the same
        // editor ID here and in its editor's QueryEditorKind call.
        return editor != nullptr ? editor->QueryInterface(editorID) : nullptr;
    }
    // The class name in front of the call matters: a plain QueryInterface would dispatch to the
    // kind's override, which calls QueryKind again and never ends.
    return CXPLBaseAnimationOp::QueryInterface(identifier);
}

int CXPLAttributeAnimationOp::CompleteLoad()
{
    // The name is what the XML holds; code and index are derived from it after loading. Store goes
    // the other way, from code and index to the name.
    uint32_t element = 0;
    AttributeCode = XPLAnimNameToAttr(AttributeName.GetBuffer(), &element);
    // Indices never exceed the largest int32_t (XPLAnimNameToAttr).
    AttributeIndex = static_cast<int32_t>(element);
    // The result is 0 whatever the lookup answered, so an attribute name it cannot resolve does
    // not stop the load.
    return 0;
}

void CXPLAttributeAnimationOp::AttributeOf(int32_t* identifier, uint32_t* index) const
{
    // Either pointer may be null when the caller wants only the other half.
    if (identifier != nullptr)
        *identifier = AttributeCode;
    if (index != nullptr)
        *index = static_cast<uint32_t>(AttributeIndex);
}

int32_t CXPLAttributeAnimationOp::AttributeValueKind() const
{
    return XPLAnimAttrValueKind(AttributeCode, static_cast<uint32_t>(AttributeIndex));
}

CXPLEditorObject* CXPLSimpleAnimationOp::GetEditor()
{
    return EnsureEditor<CXPLSimpleAnimationOpEditor>(this);
}

void* CXPLSimpleAnimationOp::QueryInterface(int32_t identifier)
{
    // The cast to the kind's face has to be made here, where the concrete type is known, because
    // QueryKind receives a void* and can no longer adjust the address. The other kinds follow the
    // same pattern.
    return QueryKind(identifier, kXEKIIDSimpleAnimationOp, static_cast<IXEKSimpleAnimationOp*>(this),
                     kXEKIIDSimpleAnimationOpEditor);
}

CXPLEditorObject* CXPLSetAnimationOp::GetEditor()
{
    return EnsureEditor<CXPLSetAnimationOpEditor>(this);
}

void* CXPLSetAnimationOp::QueryInterface(int32_t identifier)
{
    return QueryKind(identifier, kXEKIIDSetAnimationOp, static_cast<IXEKSetAnimationOp*>(this),
                     kXEKIIDSetAnimationOpEditor);
}

CXPLEditorObject* CXPLColorAnimationOp::GetEditor()
{
    return EnsureEditor<CXPLColorAnimationOpEditor>(this);
}

void* CXPLColorAnimationOp::QueryInterface(int32_t identifier)
{
    return QueryKind(identifier, kXEKIIDColorAnimationOp, static_cast<IXEKColorAnimationOp*>(this),
                     kXEKIIDColorAnimationOpEditor);
}

CXPLEditorObject* CXPLMotionAnimationOp::GetEditor()
{
    return EnsureEditor<CXPLMotionAnimationOpEditor>(this);
}

void* CXPLMotionAnimationOp::QueryInterface(int32_t identifier)
{
    return QueryKind(identifier, kXEKIIDMotionAnimationOp, static_cast<IXEKMotionAnimationOp*>(this),
                     kXEKIIDMotionAnimationOpEditor);
}

// ---- The animation's editor ------------------------------------------------------------------

void* CXPLAnimationEditor::QueryInterface(int32_t identifier)
{
    // The editor answers for its own face and the animation's; everything else is passed to the
    // animation. Asking an editor for kXEKSelf therefore yields the CXPLAnimation, not the editor.
    switch (identifier) {
    case kXEKIIDAnimationEditor:
        return static_cast<IXEKAnimationEditor*>(this);
    case kXEKIIDAnimation:
        return static_cast<IXEKAnimation*>(GetAnimation());
    default:
        return GetAnimation()->QueryInterface(identifier);
    }
}

void CXPLAnimationEditor::AttachContext(CXPLDocContext& context)
{
    CXPLAnimation* animation = GetAnimation();
    // The target IDs are translated in place, so from here on the list holds the new IDs and a
    // further attach with a table would look those up. Without a table the IDs stay as they are.
    if (context.UnitIDs != nullptr && animation->RefIDList != nullptr) {
        for (int64_t& id : *animation->RefIDList)
            id = context.UnitIDs->Lookup(id);
    }
    // The animation attaches before its operations, since they are attached to the animation and
    // not to the context directly.
    CXPLEditorObject::AttachContext(context);
    if (animation->Operations != nullptr) {
        for (CXPLBaseAnimationOp* operation : *animation->Operations) {
            if (operation != nullptr)
                operation->AttachContext(animation);
        }
    }
}

int CXPLAnimationEditor::SetRefIDList(const int64_t* ids, uint32_t count)
{
    // An empty list is refused rather than stored; ClearRefIDList is the way to remove the
    // targets.
    if (ids == nullptr || count == 0)
        return 5;
    CXPLAnimation* animation = GetAnimation();
    if (animation->RefIDList == nullptr)
        animation->RefIDList = new std::vector<int64_t>();
    // The IDs are copied, replacing the earlier ones. The source must not lie inside this same
    // vector, which assign does not allow.
    animation->RefIDList->assign(ids, ids + count);
    NotifyChanged();
    return 0;
}

int CXPLAnimationEditor::ClearRefIDList()
{
    CXPLAnimation* animation = GetAnimation();
    // With nothing to clear no change is announced. After a real clear, SaveTo fails with
    // kXPLAnimSaveNoTarget until new IDs are set.
    if (animation->RefIDList == nullptr)
        return 0;
    delete animation->RefIDList;
    animation->RefIDList = nullptr;
    return NotifyChanged();
}

int CXPLAnimationEditor::SetTrigger(int32_t trigger)
{
    // The number is not checked here; SaveTo refuses any trigger other than click, sequence and
    // parallel.
    GetAnimation()->Trigger = static_cast<DK_ANIMTRIGGER_TYPE>(trigger);
    return NotifyChanged();
}

int CXPLAnimationEditor::RemoveOperation(uint32_t index)
{
    std::vector<CXPLBaseAnimationOp*>* operations = GetAnimation()->Operations;
    if (operations == nullptr || index >= operations->size())
        return 5;
    // The entry leaves the list before the object is deleted, so the list never holds a dead
    // pointer. Later operations move down by one: after removing index 1 of three, the former
    // index 2 answers at 1. Pointers to the removed operation obtained earlier are no longer
    // valid.
    CXPLBaseAnimationOp* operation = (*operations)[index];
    operations->erase(operations->begin() + index);
    delete operation;
    NotifyChanged();
    return 0;
}

int CXPLAnimationEditor::RemoveAllOperations()
{
    XPLDeleteOwnedList(GetAnimation()->Operations);
    NotifyChanged();
    return 0;
}

int CXPLAnimationEditor::MoveOperation(uint32_t from, uint32_t to)
{
    std::vector<CXPLBaseAnimationOp*>* operations = GetAnimation()->Operations;
    // A missing list has its own code; a bad position is reported with the code of
    // XPLMoveListEntry, passed on unchanged. Only a successful move announces a change.
    if (operations == nullptr)
        return kXPLAnimMoveNoOperations;
    const int rc = XPLMoveListEntry(*operations, from, to);
    if (rc == 0)
        NotifyChanged();
    return rc;
}

template <typename Operation>
Operation* CXPLAnimationEditor::AddKind()
{
    // The list is made on first use, and the owner is set before the operation becomes reachable
    // through it. The animation owns the result, so callers must not delete the returned pointer.
    // A new attribute operation still lacks its attribute name, and Write refuses it until one is
    // stored.
    CXPLAnimation* animation = GetAnimation();
    if (animation->Operations == nullptr)
        animation->Operations = new std::vector<CXPLBaseAnimationOp*>();
    auto* operation = new Operation();
    operation->SetOwner(animation);
    animation->Operations->push_back(operation);
    NotifyChanged();
    return operation;
}

IXEKSimpleAnimationOp* CXPLAnimationEditor::AddSimpleOperation()
{
    return AddKind<CXPLSimpleAnimationOp>();
}

IXEKSetAnimationOp* CXPLAnimationEditor::AddSetOperation()
{
    return AddKind<CXPLSetAnimationOp>();
}

IXEKMotionAnimationOp* CXPLAnimationEditor::AddMotionOperation()
{
    return AddKind<CXPLMotionAnimationOp>();
}

IXEKColorAnimationOp* CXPLAnimationEditor::AddColorOperation()
{
    return AddKind<CXPLColorAnimationOp>();
}

// Writes into an element the caller has already started: first the animation's attributes, then
// one child element per operation, because XML attributes cannot follow child content. An error
// returns at once with whatever was written so far, possibly inside an open child, so the output
// of a failed save is not usable.
int CXPLAnimationEditor::SaveTo(IEosXMLSAXWriter* writer)
{
    if (writer == nullptr)
        return 5;
    const CXPLAnimation* animation = GetAnimation();
    if (animation->RefIDList == nullptr || animation->RefIDList->empty())
        return kXPLAnimSaveNoTarget;
    // The IDs are copied into a DK_ARRAY only because the text conversion takes that type.
    DK_ARRAY ids;
    ids.items = *animation->RefIDList;
    CUnicodeString idText;
    LongVectorToText(ids, idText);
    if (XPLWriteAttribute(writer, L"RefIDList", idText) != 0)
        return kXPLAnimSaveRefIDList;
    int rc = 0;
    switch (animation->Trigger) {
    case kXPLAnimTriggerClick:
        rc = WriteAnimWord(writer, L"Trigger", L"Click", kXPLAnimSaveClick);
        break;
    case kXPLAnimTriggerSequence:
        rc = WriteAnimWord(writer, L"Trigger", L"Sequence", kXPLAnimSaveSequence);
        break;
    case kXPLAnimTriggerParallel:
        rc = WriteAnimWord(writer, L"Trigger", L"Parallel", kXPLAnimSaveParallel);
        break;
    default:
        // An unknown trigger fails the save instead of being left out, so a reader never has to
        // assume one.
        return kXPLAnimSaveBadTrigger;
    }
    if (rc != 0)
        return rc;
    if (animation->Operations == nullptr || animation->Operations->empty())
        return kXPLAnimSaveNoOperation;
    // Indexed by GetKind, so the order must follow the kind numbers: kind 2 gives MotionAnimation.
    // A new kind needs both an entry here and a wider range check below.
    static const wchar_t* const kElements[] = {L"SimpleAnimation", L"SetAnimation", L"MotionAnimation",
                                               L"ColorAnimation"};
    bool written = false;
    for (CXPLBaseAnimationOp* operation : *animation->Operations) {
        // Null entries and unknown kinds are passed over without an error. The written flag makes
        // sure that at least one operation came out, so a list holding nothing but such entries
        // fails at the end.
        if (operation == nullptr)
            continue;
        const int32_t kind = operation->GetKind();
        if (kind < 0 || kind > 3)
            continue;
        const wchar_t* element = kElements[kind];
        rc = writer->StartElement(element, nullptr);
        if (rc != 0)
            return EosSiteCode(rc, kXPLAnimSaveOpStart);
        auto* editor = static_cast<CXPLBaseAnimationOpEditor*>(operation->GetEditor());
        if (editor == nullptr)
            return kXPLAnimSaveOpNoEditor;
        // Each kind writes its own attributes through its editor, between the start and end of its
        // element.
        rc = editor->Write(writer);
        if (rc != 0)
            return EosSiteCode(rc, kXPLAnimSaveOpContent);
        rc = writer->EndElement(element, nullptr);
        if (rc != 0)
            return EosSiteCode(rc, kXPLAnimSaveOpEnd);
        written = true;
    }
    return written ? 0 : kXPLAnimSaveNothingWritten;
}

// ---- The operations' editors -----------------------------------------------------------------

void* CXPLBaseAnimationOpEditor::QueryInterface(int32_t identifier)
{
    // As with the animation's editor, IDs not known here go on to the operation, so kXEKSelf
    // yields the operation.
    switch (identifier) {
    case kXEKIIDAnimationOpEditor:
        return static_cast<IXEKAnimationOpEditor*>(this);
    case kXEKIIDAnimationOp:
        return static_cast<IXEKAnimationOp*>(GetOperation());
    default:
        return GetOperation()->QueryInterface(identifier);
    }
}

void* CXPLBaseAnimationOpEditor::QueryEditorKind(int32_t identifier, int32_t kindID, void* kindFace,
                                                 int32_t editorID, void* editorFace)
{
    // The editor's own face is tested first and must be answered here, because QueryKind of the
    // operation relies on the editor for it.
    if (identifier == editorID)
        return editorFace;
    if (identifier == kindID)
        return kindFace;
    // Named explicitly for the same reason as in QueryKind: a virtual call would return to the
    // kind's override and recurse without end.
    return CXPLBaseAnimationOpEditor::QueryInterface(identifier);
}

// The attributes every kind shares; each kind's Write calls this first and then adds its own. An
// empty From is simply omitted, while a missing To and By is an error for the kinds whose
// NeedsToOrBy says so.
int CXPLBaseAnimationOpEditor::WriteCommonAttributes(IEosXMLSAXWriter* writer)
{
    const CXPLBaseAnimationOp* operation = GetOperation();
    int rc = 0;
    if (!operation->From.IsEmpty() && (rc = WriteAnimText(writer, L"From", operation->From, kXPLAnimWriteFrom)) != 0)
        return rc;
    // To and By are never both written: To wins.
    if (!operation->To.IsEmpty())
        rc = WriteAnimText(writer, L"To", operation->To, kXPLAnimWriteTo);
    else if (!operation->By.IsEmpty())
        rc = WriteAnimText(writer, L"By", operation->By, kXPLAnimWriteBy);
    else if (NeedsToOrBy())
        return kXPLAnimWriteNoToOrBy;
    // One test serves both the To and the By branch; when neither was taken, rc is still 0 from
    // the From step.
    if (rc != 0)
        return rc;
    // The chain stops at the first failure and rc then holds that attribute's code. Times that are
    // not given answer 0 and let the chain go on.
    if ((rc = WriteAnimClockTime(writer, L"Begin", operation->Begin, kXPLAnimWriteBegin)) != 0 ||
        (rc = WriteAnimClockTime(writer, L"End", operation->End, kXPLAnimWriteEnd)) != 0 ||
        (rc = WriteAnimClockTime(writer, L"Duration", operation->Duration, kXPLAnimWriteDuration)) != 0)
        return rc;
    if (XPLIsRepeatCountGiven(operation->RepeatCount)) {
        CUnicodeString text;
        DKRepeatCountToText(operation->RepeatCount, text);
        // As for times: a count whose text reads as none is not written.
        DK_REPEATCOUNT back{0, false};
        // The write is reached only when the text parses and still reads as given; otherwise rc
        // keeps its 0 and the attribute is left out.
        if (ParseDKRepeatCount(text.GetBuffer(), &back) != nullptr && XPLIsRepeatCountGiven(back) &&
            (rc = WriteAnimText(writer, L"RepeatCount", text, kXPLAnimWriteRepeatCount)) != 0)
            return rc;
    }
    if ((rc = WriteAnimClockTime(writer, L"RepeatDuration", operation->RepeatDuration, kXPLAnimWriteRepeatDuration)) != 0)
        return rc;
    // Only the values other than the defaults are written, each as its one
    // other word.
    if (operation->Fill != 0 && (rc = WriteAnimWord(writer, L"Fill", L"Freeze", kXPLAnimWriteFill)) != 0)
        return rc;
    if (operation->Additive != 0 && (rc = WriteAnimWord(writer, L"Additive", L"Sum", kXPLAnimWriteAdditive)) != 0)
        return rc;
    if (operation->Accumulate != 0 &&
        (rc = WriteAnimWord(writer, L"Accumulate", L"Sum", kXPLAnimWriteAccumulate)) != 0)
        return rc;
    return 0;
}

int CXPLBaseAnimationOpEditor::SetFrom(const wchar_t* text)
{
    // The text is stored unchecked. Whether it reads as a value is found out only when a time
    // node's Init parses it.
    AssignAnimText(GetOperation()->From, text);
    return NotifyChanged();
}

int CXPLBaseAnimationOpEditor::SetTo(const wchar_t* text)
{
    AssignAnimText(GetOperation()->To, text);
    return NotifyChanged();
}

int CXPLBaseAnimationOpEditor::SetBy(const wchar_t* text)
{
    // By takes effect only while To is empty: the writer and CXPLSimpleAnimTimeNode::Init both
    // look at To first. To switch an operation from To to By, clear To with a null text.
    AssignAnimText(GetOperation()->By, text);
    return NotifyChanged();
}

int CXPLBaseAnimationOpEditor::SetBegin(const DK_CLOCKTIME* time)
{
    // Null is an error here, unlike for the text setters. To remove a time pass {0, false}, which
    // counts as not given and is not written.
    if (time == nullptr)
        return 5;
    GetOperation()->Begin = *time;
    return NotifyChanged();
}

int CXPLBaseAnimationOpEditor::SetEnd(const DK_CLOCKTIME* time)
{
    if (time == nullptr)
        return 5;
    GetOperation()->End = *time;
    return NotifyChanged();
}

int CXPLBaseAnimationOpEditor::SetDuration(const DK_CLOCKTIME* time)
{
    if (time == nullptr)
        return 5;
    GetOperation()->Duration = *time;
    return NotifyChanged();
}

int CXPLBaseAnimationOpEditor::SetRepeatCount(const DK_REPEATCOUNT* count)
{
    // A finite count of 0 removes the repeat count, as a zero time does for the time setters.
    if (count == nullptr)
        return 5;
    GetOperation()->RepeatCount = *count;
    return NotifyChanged();
}

int CXPLBaseAnimationOpEditor::SetRepeatDuration(const DK_CLOCKTIME* time)
{
    if (time == nullptr)
        return 5;
    GetOperation()->RepeatDuration = *time;
    return NotifyChanged();
}

int CXPLBaseAnimationOpEditor::SetFill(int32_t fill)
{
    // The number is cast without a check. In the XML, 0 is the default and is left out, and every
    // other value is written as Freeze; Additive and Accumulate work alike with the word Sum.
    GetOperation()->Fill = static_cast<DK_ANIMFILL_TYPE>(fill);
    return NotifyChanged();
}

int CXPLBaseAnimationOpEditor::SetAdditive(int32_t additive)
{
    GetOperation()->Additive = static_cast<DK_ANIMADDITIVE_TYPE>(additive);
    return NotifyChanged();
}

int CXPLBaseAnimationOpEditor::SetAccumulate(int32_t accumulate)
{
    GetOperation()->Accumulate = static_cast<DK_ANIMACCUM_TYPE>(accumulate);
    return NotifyChanged();
}

// ---- Attribute operations' editors -----------------------------------------------------------

namespace {

// The entries are positional: the bit an attribute code must carry, then the codes Store and Write
// report. The separate pair for types lets a caller tell a failed StoreAttributeType from a failed
// StoreAttribute.
constexpr XPL_ANIMATTRCODES kSimpleAnimCodes{0x1000,
                                             kXPLSimpleAnimNotNumeric,
                                             kXPLSimpleAnimNoName,
                                             kXPLSimpleAnimTypeNotNumeric,
                                             kXPLSimpleAnimTypeNoName,
                                             kXPLSimpleAnimWriteCommon,
                                             kXPLSimpleAnimWriteName};
// With no required bit, a set operation takes any attribute code other than 0.
constexpr XPL_ANIMATTRCODES kSetAnimCodes{0,
                                          kXPLSetAnimNoAttribute,
                                          kXPLSetAnimNoName,
                                          kXPLSetAnimTypeNoAttribute,
                                          kXPLSetAnimTypeNoName,
                                          kXPLSetAnimWriteCommon,
                                          kXPLSetAnimWriteName};
// A code such as 0x2003 carries this bit and is accepted here, while the simple operation refuses
// it because 0x2003 & 0x1000 is 0.
constexpr XPL_ANIMATTRCODES kColorAnimCodes{0x2000,
                                            kXPLColorAnimNotColor,
                                            kXPLColorAnimNoName,
                                            kXPLColorAnimTypeNotColor,
                                            kXPLColorAnimTypeNoName,
                                            kXPLColorAnimWriteCommon,
                                            kXPLColorAnimWriteName};

}  // namespace

int CXPLAttributeAnimationOpEditor::Write(IEosXMLSAXWriter* writer)
{
    if (writer == nullptr)
        return 5;
    // The common attributes come first, and their code is combined with the kind's own site so
    // that the failing kind can be identified.
    const int rc = WriteCommonAttributes(writer);
    if (rc != 0)
        return EosSiteCode(rc, Codes.WriteCommon);
    const CXPLAttributeAnimationOp* operation = GetAttributeOperation();
    // An operation without an attribute name would animate nothing, so this is an error and not an
    // omitted attribute.
    if (operation->AttributeName.IsEmpty())
        return kXPLAnimWriteNoAttributeName;
    return WriteAnimText(writer, L"AttributeName", operation->AttributeName, Codes.WriteName);
}

int CXPLAttributeAnimationOpEditor::Store(int32_t identifier, uint32_t index, int noAttribute, int noName)
{
    // A code of 0 fails in both forms, since it is no attribute and carries no bit. With a
    // required bit of 0x1000, 0x1005 passes and 0x2005 does not. The casts keep the bit test on
    // unsigned numbers.
    const bool accepted =
        Codes.RequiredBit == 0 ? identifier != 0 : (static_cast<uint32_t>(identifier) & static_cast<uint32_t>(Codes.RequiredBit)) != 0;
    if (!accepted)
        return noAttribute;
    CXPLAttributeAnimationOp* operation = GetAttributeOperation();
    operation->AttributeCode = identifier;
    operation->AttributeIndex = static_cast<int32_t>(index);
    if (!XPLAnimAttrToName(identifier, index, operation->AttributeName))
        return noName;
    NotifyChanged();
    return 0;
}

int CXPLAttributeAnimationOpEditor::StoreAttribute(int32_t identifier, uint32_t index)
{
    return Store(identifier, index, Codes.NoAttribute, Codes.NoName);
}

int CXPLAttributeAnimationOpEditor::StoreAttributeType(int32_t type)
{
    // The type is first translated into a code and an index. When the translation answers 0, Store
    // refuses it for every kind with the TypeNoAttribute code.
    uint32_t index = 0;
    const int32_t identifier = XPLAnimTypeToAttr(type, &index);
    return Store(identifier, index, Codes.TypeNoAttribute, Codes.TypeNoName);
}

CXPLSimpleAnimationOpEditor::CXPLSimpleAnimationOpEditor(CXPLSimpleAnimationOp* operation)
    : CXPLAttributeAnimationOpEditor(operation, kSimpleAnimCodes)
{
}

void* CXPLSimpleAnimationOpEditor::QueryInterface(int32_t identifier)
{
    // The downcast holds because the constructor accepts only an operation of this kind. The set
    // and colour editors rely on the same rule.
    auto* operation = static_cast<CXPLSimpleAnimationOp*>(Object);
    return QueryEditorKind(identifier, kXEKIIDSimpleAnimationOp, static_cast<IXEKSimpleAnimationOp*>(operation),
                           kXEKIIDSimpleAnimationOpEditor, static_cast<IXEKSimpleAnimationOpEditor*>(this));
}

CXPLSetAnimationOpEditor::CXPLSetAnimationOpEditor(CXPLSetAnimationOp* operation)
    : CXPLAttributeAnimationOpEditor(operation, kSetAnimCodes)
{
}

void* CXPLSetAnimationOpEditor::QueryInterface(int32_t identifier)
{
    auto* operation = static_cast<CXPLSetAnimationOp*>(Object);
    return QueryEditorKind(identifier, kXEKIIDSetAnimationOp, static_cast<IXEKSetAnimationOp*>(operation),
                           kXEKIIDSetAnimationOpEditor, static_cast<IXEKSetAnimationOpEditor*>(this));
}

CXPLColorAnimationOpEditor::CXPLColorAnimationOpEditor(CXPLColorAnimationOp* operation)
    : CXPLAttributeAnimationOpEditor(operation, kColorAnimCodes)
{
}

void* CXPLColorAnimationOpEditor::QueryInterface(int32_t identifier)
{
    auto* operation = static_cast<CXPLColorAnimationOp*>(Object);
    return QueryEditorKind(identifier, kXEKIIDColorAnimationOp, static_cast<IXEKColorAnimationOp*>(operation),
                           kXEKIIDColorAnimationOpEditor, static_cast<IXEKColorAnimationOpEditor*>(this));
}

// ---- The motion operation's editor ------------------------------------------------------------

void* CXPLMotionAnimationOpEditor::QueryInterface(int32_t identifier)
{
    return QueryEditorKind(identifier, kXEKIIDMotionAnimationOp, static_cast<IXEKMotionAnimationOp*>(GetMotion()),
                           kXEKIIDMotionAnimationOpEditor, static_cast<IXEKMotionAnimationOpEditor*>(this));
}

// Unlike an attribute operation without a name, a motion without a path is still written, just
// without the Path attribute.
int CXPLMotionAnimationOpEditor::Write(IEosXMLSAXWriter* writer)
{
    if (writer == nullptr)
        return 5;
    int rc = WriteCommonAttributes(writer);
    if (rc != 0)
        return EosSiteCode(rc, kXPLMotionAnimWriteCommon);
    const CXPLMotionAnimationOp* motion = GetMotion();
    if (!motion->Path.IsEmpty() && (rc = WriteAnimText(writer, L"Path", motion->Path, kXPLMotionAnimWritePath)) != 0)
        return rc;
    // The rotation is saved either as a type or as an angle, never both: with type 1 or 2 a stored
    // angle is not written, and a value outside 1 to 3 writes nothing.
    switch (motion->RotateType) {
    case 1:
        return WriteAnimWord(writer, L"RotateType", L"Auto", kXPLMotionAnimWriteAuto);
    case 2:
        return WriteAnimWord(writer, L"RotateType", L"AutoReverse", kXPLMotionAnimWriteAutoReverse);
    case 3:
        // A fixed angle is the default type: only the angle is written.
        if (std::fabs(motion->RotateAngle) < kAnimGivenEpsilon)
            return 0;
        // Reached only for a fixed rotation of noticeable size: 45 is written, 0.00005 is not. The
        // number is written in degrees, as SetRotateAngle stored it.
        return AnimStep(XPLWriteDoubleAttribute(writer, L"RotateAngle", motion->RotateAngle), kXPLMotionAnimWriteAngle);
    default:
        return 0;
    }
}

int CXPLMotionAnimationOpEditor::SetPath(const wchar_t* path)
{
    // The path is kept as text without being parsed; null removes it.
    AssignAnimText(GetMotion()->Path, path);
    return NotifyChanged();
}

int CXPLMotionAnimationOpEditor::SetRotateType(int32_t type)
{
    // Changing the type leaves the stored angle alone, so going back to type 3 in the same session
    // brings the angle into use and into the XML again.
    GetMotion()->RotateType = static_cast<DK_MOTIONANIMROTATE_TYPE>(type);
    return NotifyChanged();
}

int CXPLMotionAnimationOpEditor::SetRotateAngle(double degrees)
{
    // Stored in degrees without conversion or wrapping, whereas the time node's RotateAngle is in
    // radians; code that passes one to the other must convert.
    GetMotion()->RotateAngle = degrees;
    return NotifyChanged();
}
