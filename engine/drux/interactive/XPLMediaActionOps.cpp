// The sound, movie, submit, reset and run-script operations: their binding
// to units, kit faces, parameter blocks, editors and the XML their editors
// write. They are data: nothing is played, sent, reset or run here.
#include "drux/interactive/XPLActions.h"

#include "drux/core/XPLDocContext.h"
#include "drux/core/XPLIDRemapTable.h"
#include "drux/core/XPLXMLWriting.h"
#include "drux/pages/XPLAudio.h"
#include "drux/pages/XPLResourceLookup.h"
#include "drux/text/XPLScript.h"
#include "foundation/EosStream.h"

namespace {

// Stores the value and reports the change through the editor.
template <typename T, typename V>
int StoreMediaOpValue(CXPLEditorObject& editor, T& field, V value)
{
    // The cast lets a setter's plain argument go into a field of another type. The value is not
    // range-checked, and storing an equal value still counts as a change, so out-of-range values
    // stay in the operation until Write clamps, skips or refuses them.
    field = static_cast<T>(value);
    return editor.NotifyChanged();
}

// A unit's ID through the context's remap table, when it has one.
int64_t RemapMediaOpID(const CXPLDocContext& context, int64_t id)
{
    return context.UnitIDs != nullptr ? context.UnitIDs->Lookup(id) : id;
}

// The kind's face, or the editor's and the operation's shared faces; others
// go to the operation.
template <typename Editor, typename EditorFace, typename KindFace>
void* QueryMediaOpEditor(Editor* editor, int32_t identifier, int32_t editorID, int32_t kindID)
{
    // The result travels as void*, so each face is cast to its exact type first. With several base
    // classes the face can sit at a different address than the object, and a caller that casts the
    // void* back would otherwise read the wrong subobject.
    if (identifier == editorID)
        return static_cast<EditorFace*>(editor);
    if (identifier == kindID)
        return static_cast<KindFace*>(editor->GetOperation());
    if (identifier == kXEKIIDActionOp)
        return static_cast<IXEKActionOp*>(editor->GetOperation());
    // The editor's own identifier has been answered above, so the operation is not asked for it
    // from here and the two QueryInterface methods do not call each other in a circle.
    return editor->GetOperation()->QueryInterface(identifier);
}

// Appends the entry to the field list (made on first use) unless it is
// null or empty; reports the change only then.
void AddMediaOpField(CXPLEditorObject& editor, std::vector<CUnicodeString>*& fields, const wchar_t* field)
{
    // An empty entry is refused here as well as skipped in WriteMediaOpFields. Duplicates are
    // kept, in the order they were added.
    if (field == nullptr || field[0] == 0)
        return;
    // `fields` refers to the operation's own pointer, so the list made here stays with the
    // operation for later calls and for Write. Until a first usable entry arrives the pointer
    // stays null, which the writer treats as an empty list.
    if (fields == nullptr)
        fields = new std::vector<CUnicodeString>();
    fields->emplace_back(field);
    editor.NotifyChanged();
}

// One "Fields" element per entry that is not empty; any failure is `site`.
int WriteMediaOpFields(IEosXMLSAXWriter* writer, const std::vector<CUnicodeString>* fields, int site)
{
    // No list is a valid state and writes nothing. For the entries "a", "" and "b" two elements
    // are written, in list order; a failure stops the loop with the earlier elements already in
    // the output.
    if (fields == nullptr)
        return 0;
    for (const CUnicodeString& field : *fields) {
        if (field.IsEmpty())
            continue;
        if (XPLWriteTextElement(writer, L"Fields", field, site) != 0)
            return site;
    }
    return 0;
}

// Writes the value true and has no way to write false. Callers test the flag first and leave the
// attribute out when it is off.
int WriteMediaOpBool(IEosXMLSAXWriter* writer, const wchar_t* name, int site)
{
    return XPLWriteAttributeWith(writer, name, [&] { return writer->WriteBool(true); }) != 0 ? site : 0;
}

// Every failure of the writer is folded into `site`, so the caller learns which write failed but
// not the writer's own code.
int WriteMediaOpWord(IEosXMLSAXWriter* writer, const wchar_t* name, const wchar_t* word, int site)
{
    return XPLWriteAttributeWith(writer, name, [&] { return writer->WriteText(word, -1, true); }) != 0 ? site : 0;
}

// The ID becomes the text of a child element, not an attribute. Callers therefore have to write
// their attributes first, since a start tag takes no more attributes once content has begun.
int WriteMediaOpID(IEosXMLSAXWriter* writer, const wchar_t* name, int64_t id, int site)
{
    return XPLWriteElementWith(writer, name, [&] { return writer->WriteLong(id); }) != 0 ? site : 0;
}

}  // namespace

// ---- Sound --------------------------------------------------------------------------------

CXPLEditorObject* CXPLSoundActionOp::GetEditor()
{
    return EnsureEditor<CXPLSoundActionOpEditor>(this);
}

void* CXPLSoundActionOp::QueryInterface(int32_t identifier)
{
    return QueryKind(identifier, kXEKIIDActionSound, static_cast<IXEKActionSound*>(this), kXEKIIDActionSoundEditor);
}

// Binds the stored ID to its unit. A unit of another class fails the dynamic_cast and counts as
// not found. With an ID of 0 no lookup is made and the result depends on whether SetSound or an
// earlier call has already bound a unit.
int CXPLSoundActionOp::Resolve(IXPLResourceLookup* resources)
{
    if (resources == nullptr)
        return 5;
    if (Sound != 0)
        SoundUnit = dynamic_cast<CXPLAudio*>(resources->FindUnit(Sound, kXPLUnitAudio));
    return SoundUnit != nullptr ? 0 : kXPLSoundNotFound;
}

// Null until Resolve or SetSound has bound a unit; a non-zero Sound alone is not enough.
IXEKAudio* CXPLSoundActionOp::GetSound()
{
    return SoundUnit != nullptr ? static_cast<IXEKAudio*>(SoundUnit) : nullptr;
}

void* CXPLSoundActionOpEditor::QueryInterface(int32_t identifier)
{
    return QueryMediaOpEditor<CXPLSoundActionOpEditor, IXEKActionSoundEditor, IXEKActionSound>(
        this, identifier, kXEKIIDActionSoundEditor, kXEKIIDActionSound);
}

// Volume and the playing mode are attributes and so come before the Sound element. The
// missing-sound test comes after them, so on kXPLSoundWriteNoSound the writer may already hold
// attributes and the caller has to treat the output as incomplete.
int CXPLSoundActionOpEditor::Write(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version)
{
    if (writer == nullptr)
        return 5;
    const CXPLSoundActionOp* operation = GetOperation();
    // 100 is full volume and needs no attribute.
    if (operation->Volume <= 99) {
        // Negative volumes are written as 0: -5 gives "0", 40 gives "40", while 100 and 150 do not
        // get here and write nothing. The operation keeps its stored value.
        const int32_t volume = operation->Volume < 0 ? 0 : operation->Volume;
        if (XPLWriteIntAttribute(writer, L"Volume", volume) != 0)
            return kXPLSoundWriteVolume;
    }
    // A repeated sound cannot be waited for: repeat wins.
    int rc = 0;
    if (operation->Repeat)
        rc = WriteMediaOpBool(writer, L"Repeat", kXPLSoundWriteRepeat);
    else if (operation->Synchronous)
        rc = WriteMediaOpBool(writer, L"Synchronous", kXPLSoundWriteSynchronous);
    if (rc != 0)
        return rc;
    // The test is on the ID and not on SoundUnit, so a sound whose unit was not resolved can still
    // be saved.
    if (operation->Sound == 0)
        return kXPLSoundWriteNoSound;
    return WriteMediaOpID(writer, L"Sound", operation->Sound, kXPLSoundWriteSound);
}

// Replaces the ID in place with its mapped value. Attaching again with a table would look up the
// already mapped ID, so one remap per move is what this expects. SoundUnit is not touched.
void CXPLSoundActionOpEditor::AttachContext(CXPLDocContext& context)
{
    GetOperation()->Sound = RemapMediaOpID(context, GetOperation()->Sound);
    CXPLEditorObject::AttachContext(context);
}

int CXPLSoundActionOpEditor::SetVolume(int32_t volume)
{
    return StoreMediaOpValue(*this, GetOperation()->Volume, volume);
}

int CXPLSoundActionOpEditor::SetSynchronous(bool value)
{
    return StoreMediaOpValue(*this, GetOperation()->Synchronous, value);
}

int CXPLSoundActionOpEditor::SetRepeat(bool value)
{
    return StoreMediaOpValue(*this, GetOperation()->Repeat, value);
}

// Sets the unit and its ID together so that GetSound and Write agree. Null, or an audio face whose
// unit is not a CXPLAudio, clears both, after which Write returns kXPLSoundWriteNoSound.
int CXPLSoundActionOpEditor::SetSound(IXEKAudio* audio)
{
    CXPLSoundActionOp* operation = GetOperation();
    CXPLAudio* unit = audio != nullptr ? dynamic_cast<CXPLAudio*>(XPLUnitOf(audio)) : nullptr;
    operation->SoundUnit = unit;
    operation->Sound = unit != nullptr ? unit->GetID() : 0;
    return NotifyChanged();
}

// ---- Movie --------------------------------------------------------------------------------

CXPLEditorObject* CXPLMovieActionOp::GetEditor()
{
    return EnsureEditor<CXPLMovieActionOpEditor>(this);
}

void* CXPLMovieActionOp::QueryInterface(int32_t identifier)
{
    return QueryKind(identifier, kXEKIIDActionMovie, static_cast<IXEKActionMovie*>(this), kXEKIIDActionMovieEditor);
}

void* CXPLMovieActionOpEditor::QueryInterface(int32_t identifier)
{
    return QueryMediaOpEditor<CXPLMovieActionOpEditor, IXEKActionMovieEditor, IXEKActionMovie>(
        this, identifier, kXEKIIDActionMovieEditor, kXEKIIDActionMovie);
}

// The Movie element comes first and is required; the Operator element follows it only for the
// three words in the table.
int CXPLMovieActionOpEditor::Write(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version)
{
    if (writer == nullptr)
        return 5;
    const CXPLMovieActionOp* operation = GetOperation();
    if (operation->Movie == 0)
        return kXPLMovieWriteNoMovie;
    if (WriteMediaOpID(writer, L"Movie", operation->Movie, kXPLMovieWriteMovie) != 0)
        return kXPLMovieWriteMovie;
    struct OperatorWord {
        const wchar_t* Word;
        int Site;
    };
    // Play (0) is what a reader assumes without the element.
    static constexpr OperatorWord kWords[] = {
        {L"Stop", kXPLMovieWriteStop}, {L"Pause", kXPLMovieWritePause}, {L"Resume", kXPLMovieWriteResume}};
    const int32_t op = operation->Operator;
    // Guards the table index: 1 picks entry 0 (Stop) and 3 picks entry 2 (Resume). The value 0 and
    // values outside the table, such as 4, succeed without an element, so a reader takes them as
    // Play.
    if (op < 1 || op > 3)
        return 0;
    const OperatorWord& word = kWords[op - 1];
    return XPLWriteElementWith(writer, L"Operator", [&] { return writer->WriteText(word.Word, -1, true); }) != 0
               ? word.Site
               : 0;
}

void CXPLMovieActionOpEditor::AttachContext(CXPLDocContext& context)
{
    GetOperation()->Movie = RemapMediaOpID(context, GetOperation()->Movie);
    CXPLEditorObject::AttachContext(context);
}

// Keeps just the unit's ID, with no pointer to the unit and no check of its class. Null stores 0,
// which Write refuses.
int CXPLMovieActionOpEditor::SetMovie(IXEKVideo* video)
{
    CXPLBaseUnit* unit = video != nullptr ? XPLUnitOf(video) : nullptr;
    return StoreMediaOpValue(*this, GetOperation()->Movie, unit != nullptr ? unit->GetID() : 0);
}

int CXPLMovieActionOpEditor::SetOperator(int32_t op)
{
    return StoreMediaOpValue(*this, GetOperation()->Operator, op);
}

// ---- Submit -------------------------------------------------------------------------------

CXPLEditorObject* CXPLSubmitActionOp::GetEditor()
{
    return EnsureEditor<CXPLSubmitActionOpEditor>(this);
}

void* CXPLSubmitActionOp::QueryInterface(int32_t identifier)
{
    return QueryKind(identifier, kXEKIIDActionSubmit, static_cast<IXEKActionSubmit*>(this),
                     kXEKIIDActionSubmitEditor);
}

void* CXPLSubmitActionOpEditor::QueryInterface(int32_t identifier)
{
    return QueryMediaOpEditor<CXPLSubmitActionOpEditor, IXEKActionSubmitEditor, IXEKActionSubmit>(
        this, identifier, kXEKIIDActionSubmitEditor, kXEKIIDActionSubmit);
}

// The order is the Type attribute, the URI element, then the fields. The fields may be missing; a
// known type and a URI may not.
int CXPLSubmitActionOpEditor::Write(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version)
{
    if (writer == nullptr)
        return 5;
    const CXPLSubmitActionOp* operation = GetOperation();
    int rc = 0;
    switch (operation->Type) {
    case 1:
        rc = WriteMediaOpWord(writer, L"Type", L"Http", kXPLSubmitWriteHttp);
        break;
    case 2:
        // The word the reader knows for a mail submit.
        rc = WriteMediaOpWord(writer, L"Type", L"MailAddress", kXPLSubmitWriteMail);
        break;
    case 3:
        rc = WriteMediaOpWord(writer, L"Type", L"WebService", kXPLSubmitWriteWebService);
        break;
    // SetType accepts any number, so an unknown one is caught here, before anything has been
    // written.
    default:
        return kXPLSubmitWriteBadType;
    }
    if (rc != 0)
        return rc;
    if (operation->URI.IsEmpty())
        return kXPLSubmitWriteNoURI;
    if (XPLWriteTextElement(writer, L"URI", operation->URI, kXPLSubmitWriteURI) != 0)
        return kXPLSubmitWriteURI;
    return WriteMediaOpFields(writer, operation->Fields, kXPLSubmitWriteField);
}

int CXPLSubmitActionOpEditor::SetType(int32_t type)
{
    return StoreMediaOpValue(*this, GetOperation()->Type, type);
}

// Null empties the text instead of being assigned to it. An empty URI can be held while editing,
// but Write refuses it.
int CXPLSubmitActionOpEditor::SetURI(const wchar_t* uri)
{
    if (uri == nullptr)
        GetOperation()->URI.Empty();
    else
        GetOperation()->URI = uri;
    return NotifyChanged();
}

void CXPLSubmitActionOpEditor::AddField(const wchar_t* field)
{
    AddMediaOpField(*this, GetOperation()->Fields, field);
}

// ---- Reset --------------------------------------------------------------------------------

CXPLEditorObject* CXPLResetActionOp::GetEditor()
{
    return EnsureEditor<CXPLResetActionOpEditor>(this);
}

void* CXPLResetActionOp::QueryInterface(int32_t identifier)
{
    return QueryKind(identifier, kXEKIIDActionReset, static_cast<IXEKActionReset*>(this), kXEKIIDActionResetEditor);
}

void* CXPLResetActionOpEditor::QueryInterface(int32_t identifier)
{
    return QueryMediaOpEditor<CXPLResetActionOpEditor, IXEKActionResetEditor, IXEKActionReset>(
        this, identifier, kXEKIIDActionResetEditor, kXEKIIDActionReset);
}

// An operation without fields is complete: nothing is written and the result is 0.
int CXPLResetActionOpEditor::Write(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version)
{
    if (writer == nullptr)
        return 5;
    return WriteMediaOpFields(writer, GetOperation()->Fields, kXPLResetWriteField);
}

void CXPLResetActionOpEditor::AddField(const wchar_t* field)
{
    AddMediaOpField(*this, GetOperation()->Fields, field);
}

// ---- RunScript ----------------------------------------------------------------------------

CXPLEditorObject* CXPLRunScriptActionOp::GetEditor()
{
    return EnsureEditor<CXPLRunScriptActionOpEditor>(this);
}

void* CXPLRunScriptActionOp::QueryInterface(int32_t identifier)
{
    return QueryKind(identifier, kXEKIIDActionRunScript, static_cast<IXEKActionRunScript*>(this),
                     kXEKIIDActionRunScriptEditor);
}

// Follows the same rule as the sound's Resolve: a wrong class counts as not found, and an ID of 0
// leaves an earlier binding in place and reports success for it.
int CXPLRunScriptActionOp::Resolve(IXPLResourceLookup* resources)
{
    if (resources == nullptr)
        return 5;
    if (Script != 0)
        ScriptUnit = dynamic_cast<CXPLScript*>(resources->FindUnit(Script, kXPLUnitScript));
    return ScriptUnit != nullptr ? 0 : kXPLScriptNotFound;
}

// The block must be an XEK_RUNSCRIPTPARAMS, as the cast cannot check it. The ID is the stored one,
// so it can be read whether or not Resolve has found the script.
int CXPLRunScriptActionOp::GetParameters(void* block)
{
    if (block == nullptr)
        return 5;
    auto* params = static_cast<XEK_RUNSCRIPTPARAMS*>(block);
    params->Refresh = Refresh;
    params->ScriptID = Script;
    return 0;
}

IXEKScript* CXPLRunScriptActionOp::GetScript()
{
    return ScriptUnit != nullptr ? static_cast<IXEKScript*>(ScriptUnit) : nullptr;
}

void* CXPLRunScriptActionOpEditor::QueryInterface(int32_t identifier)
{
    return QueryMediaOpEditor<CXPLRunScriptActionOpEditor, IXEKActionRunScriptEditor, IXEKActionRunScript>(
        this, identifier, kXEKIIDActionRunScriptEditor, kXEKIIDActionRunScript);
}

// Refresh is an attribute and must precede the Script element. Without a script the result is
// kXPLActionNoScript, possibly with Refresh already written.
int CXPLRunScriptActionOpEditor::Write(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version)
{
    if (writer == nullptr)
        return 5;
    const CXPLRunScriptActionOp* operation = GetOperation();
    if (operation->Refresh && WriteMediaOpBool(writer, L"Refresh", kXPLRunScriptWriteRefresh) != 0)
        return kXPLRunScriptWriteRefresh;
    // A script that was not found keeps the ID the book gave it, as a
    // sound does, so saving does not lose the operation.
    const int64_t id = operation->ScriptUnit != nullptr ? operation->ScriptUnit->GetID() : operation->Script;
    if (id == 0)
        return kXPLActionNoScript;
    return WriteMediaOpID(writer, L"Script", id, kXPLRunScriptWriteScript);
}

// Changes the stored ID alone. While a unit is bound, Write takes the ID from that unit instead.
void CXPLRunScriptActionOpEditor::AttachContext(CXPLDocContext& context)
{
    GetOperation()->Script = RemapMediaOpID(context, GetOperation()->Script);
    CXPLEditorObject::AttachContext(context);
}

int CXPLRunScriptActionOpEditor::SetRefresh(bool value)
{
    return StoreMediaOpValue(*this, GetOperation()->Refresh, value);
}

// Unit and ID change together, as for a sound; null or a unit of another class clears both.
int CXPLRunScriptActionOpEditor::SetScript(IXEKScript* script)
{
    CXPLRunScriptActionOp* operation = GetOperation();
    CXPLScript* unit = script != nullptr ? dynamic_cast<CXPLScript*>(XPLUnitOf(script)) : nullptr;
    operation->ScriptUnit = unit;
    operation->Script = unit != nullptr ? unit->GetID() : 0;
    // The result of the notification is dropped here, unlike in SetSound, so callers get 0 in
    // every case.
    NotifyChanged();
    return 0;
}
