// Radio groups and their radios: the end check, faces, editors, writers and
// drawing.
#include "drux/interactive/XPLRadioGroup.h"

#include "drux/core/XEKIdentifiers.h"
#include "drux/core/XPLBaseUnitCollection.h"
#include "drux/core/XPLDocContext.h"
#include "drux/core/XPLOwnedList.h"
#include "drux/core/XPLSingleResource.h"
#include "drux/core/XPLXMLWriting.h"
#include "foundation/EosStream.h"
#include "foundation/Geometry2D.h"
#include "package/xml/XMLWriter.h"

// ---- CXPLRadioGroup --------------------------------------------------------------------

CXPLRadioGroup::~CXPLRadioGroup()
{
    // The vector holds plain pointers, so destroying it alone would leave the radios behind; the
    // list helper is used because the group owns both.
    XPLDeleteOwnedList(Radios);
}

CXPLControlEditor* CXPLRadioGroup::NewEditor()
{
    return new CXPLRadioGroupEditor(this);
}

// The result is a void pointer, so each case first casts to the exact face asked for. With several
// base classes the faces lie at different addresses, and returning plain "this" would give a
// caller the wrong one.
void* CXPLRadioGroup::QueryInterface(int32_t identifier)
{
    switch (identifier) {
    case kXEKIIDRadioGroup:
        return static_cast<IXEKRadioGroup*>(this);
    case kXEKIIDRadioGroupEditor: {
        // The downcast relies on GetEditor giving the kind of object NewEditor makes; another
        // class from NewEditor would break it.
        auto* editor = static_cast<CXPLRadioGroupEditor*>(GetEditor());
        return editor != nullptr ? static_cast<IXEKRadioGroupEditor*>(editor) : nullptr;
    }
    default:
        return CXPLControl::QueryInterface(identifier);
    }
}

CXPLRadio* CXPLRadioGroup::GetRadio(uint32_t index)
{
    // A missing list and an index past the end both give null, and a stored entry may itself be
    // null, so callers test the result either way.
    return Radios != nullptr && index < Radios->size() ? (*Radios)[index] : nullptr;
}

// Works through the radios in list order and stops at the first failure, so radios before the
// failing one are already resolved while the group's own check has not run.
int CXPLRadioGroup::CompleteLoad(CXPLBaseUnitCollection* collection)
{
    if (Radios == nullptr || Radios->empty()) {
        LogWarning(kXPLControlNoRadio);
        return kXPLControlNoRadio;
    }
    for (CXPLRadio* radio : *Radios) {
        if (radio == nullptr)
            return kXPLRadioGroupNoRadio;
        if (int rc = radio->ResolveRadioResources(collection); rc != 0)
            return EosSiteCode(rc, kXPLRadioGroupRadio);
        radio->ResolveCaption(collection != nullptr ? collection->Resource : nullptr);
    }
    return EosSiteCode(CheckControl(collection, true), kXPLRadioGroupRegister);
}

void CXPLRadioGroup::Draw(ICPKOutputSystem* output, const __DK_MATRIX& ctm, const CXPLDrawParam* drawParam)
{
    DrawInside(output, ctm, [&](const __DK_MATRIX& matrix) {
        if (Radios == nullptr)
            return;
        const wchar_t* value = nullptr;
        // The bound value is read once, before the loop, so that the radios are all compared with
        // the same text. When the read fails, "read" is false and every radio is drawn off.
        const bool read = GetBoundValue(&value) == 0;
        // On is set anew for each radio in each drawing, so no mark survives from an earlier
        // value. With the bound value "A" and radios "A", "B", "A", the first and third come out
        // on.
        for (CXPLRadio* radio : *Radios) {
            if (radio == nullptr)
                continue;
            // Exact: a value read as empty turns on the radios without one.
            radio->On = read && radio->Value == value;
            radio->DrawRadio(output, matrix);
        }
    });
}

void* CXPLRadioGroupEditor::QueryInterface(int32_t identifier)
{
    switch (identifier) {
    case kXEKIIDRadioGroupEditor:
        return static_cast<IXEKRadioGroupEditor*>(this);
    case kXEKIIDRadioGroup:
        // The editor also hands out the face of the group it edits, so a holder of either face can
        // reach the other.
        return static_cast<IXEKRadioGroup*>(GetGroup());
    default:
        return CXPLControlEditor::QueryInterface(identifier);
    }
}

// Radios are not registered by ID, so the group has to pass the new context on to them itself;
// without this loop they would stay with the old one.
void CXPLRadioGroupEditor::AttachContext(CXPLDocContext& context)
{
    CXPLRadioGroup* group = GetGroup();
    if (group->Radios != nullptr) {
        for (CXPLRadio* radio : *group->Radios) {
            if (CXPLEditorObject* editor = radio != nullptr ? radio->GetEditor() : nullptr)
                editor->AttachContext(context);
        }
    }
    // Runs before the base call, so the group itself has not yet been attached when the change is
    // reported.
    NotifyChanged();
    CXPLControlEditor::AttachContext(context);
}

// Puts the new radio before the one now at index; an index at or past the end appends. With three
// radios, index 1 makes it the second, while 3 and 9 both make it the fourth. The group owns the
// result, so the caller must not delete it.
CXPLRadio* CXPLRadioGroupEditor::InsertRadio(uint32_t index)
{
    CXPLRadioGroup* group = GetGroup();
    // The list is made on first use. The other methods treat a null list and an empty one alike as
    // a group without radios.
    if (group->Radios == nullptr)
        group->Radios = new std::vector<CXPLRadio*>();
    auto* radio = new CXPLRadio();
    // Owner and ID are set before the radio enters the list, so the change report below already
    // finds a complete radio.
    radio->SetOwner(group);
    // As every unit an editor makes: a version-1.0 document gives a
    // temporary ID, never 0.
    if (group->Context != nullptr)
        radio->ID = group->Context->NewUnitID();
    if (index < group->Radios->size())
        group->Radios->insert(group->Radios->begin() + index, radio);
    else
        group->Radios->push_back(radio);
    NotifyChanged();
    return radio;
}

CXPLRadio* CXPLRadioGroupEditor::AddRadio()
{
    const CXPLRadioGroup* group = GetGroup();
    // Passes the present count as the index, which InsertRadio takes as "append"; without a list 0
    // does the same, as InsertRadio makes the list.
    return InsertRadio(group->Radios != nullptr ? static_cast<uint32_t>(group->Radios->size()) : 0);
}

int CXPLRadioGroupEditor::RemoveRadio(uint32_t index)
{
    CXPLRadioGroup* group = GetGroup();
    if (group->Radios == nullptr || index >= group->Radios->size())
        return 5;
    // The radio is freed first, then its slot is closed, so pointers got earlier from GetRadio or
    // InsertRadio are dead after this. Taking out the last radio leaves an empty list, which
    // CompleteLoad and WriteXML refuse.
    delete (*group->Radios)[index];
    group->Radios->erase(group->Radios->begin() + index);
    return NotifyChanged();
}

// Here "to" is the index the radio has afterwards. Moving 0 to 2 in A B C D first gives B C D,
// then B C A D; moving 3 to 0 gives D A B C.
int CXPLRadioGroupEditor::MoveRadio(uint32_t from, uint32_t to)
{
    CXPLRadioGroup* group = GetGroup();
    if (group->Radios == nullptr)
        return kXPLRadioGroupMoveNoRadios;
    const size_t count = group->Radios->size();
    // A move onto its own place also gives 5 and reports no change.
    if (from >= count || to >= count || from == to)
        return 5;
    CXPLRadio* radio = (*group->Radios)[from];
    // Erasing drops the pointer, not the radio, which stays alive in the local variable. The list
    // is now one shorter, so the largest "to" equals its end, still a valid place to insert.
    group->Radios->erase(group->Radios->begin() + from);
    group->Radios->insert(group->Radios->begin() + to, radio);
    return NotifyChanged();
}

// Writes into an element the caller has already opened. Attributes must come before child
// elements, so the order of the blocks is fixed. A failure returns at once and leaves what was
// written so far in the output.
int CXPLRadioGroupEditor::WriteXML(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version)
{
    if (writer == nullptr)
        return 5;
    CXPLRadioGroup* group = GetGroup();
    if (int rc = WriteControlAttributes(writer, subset, version); rc != 0)
        return EosSiteCode(rc, kXPLRadioGroupWriteAttributes);
    if (group->Binding.IsEmpty())
        return kXPLControlNoBinding;
    if (XPLWriteAttribute(writer, L"Binding", group->Binding) != 0)
        return kXPLRadioGroupWriteBinding;
    if (int rc = WriteControlElements(writer, subset, version); rc != 0)
        return EosSiteCode(rc, kXPLRadioGroupWriteElements);
    if (group->Radios == nullptr || group->Radios->empty())
        return kXPLControlNoRadio;
    for (CXPLRadio* radio : *group->Radios) {
        // A null entry is passed over here, whereas CompleteLoad refuses it.
        if (radio == nullptr)
            continue;
        auto* editor = static_cast<CXPLRadioEditor*>(radio->GetEditor());
        if (editor == nullptr)
            return kXPLRadioGroupWriteNoRadioEditor;
        // The "Radio" element is opened and closed here because the radio's own WriteXML writes
        // just the attributes and children inside it.
        if (int rc = writer->StartElement(L"Radio", nullptr); rc != 0)
            return EosSiteCode(rc, kXPLRadioGroupWriteRadioStart);
        if (int rc = editor->WriteXML(writer, subset, version); rc != 0)
            return EosSiteCode(rc, kXPLRadioGroupWriteRadio);
        if (int rc = writer->EndElement(L"Radio", nullptr); rc != 0)
            return EosSiteCode(rc, kXPLRadioGroupWriteRadioEnd);
    }
    return 0;
}

// ---- CXPLRadio ----------------------------------------------------------------------------

CXPLRadio::~CXPLRadio()
{
    delete UIBorder;
    delete UIBackground;
}

CXPLControlEditor* CXPLRadio::NewEditor()
{
    return new CXPLRadioEditor(this);
}

void* CXPLRadio::QueryInterface(int32_t identifier)
{
    switch (identifier) {
    case kXEKIIDRadio:
        return static_cast<IXEKRadio*>(this);
    case kXEKIIDRadioEditor: {
        auto* editor = static_cast<CXPLRadioEditor*>(GetEditor());
        return editor != nullptr ? static_cast<IXEKRadioEditor*>(editor) : nullptr;
    }
    default:
        return CXPLControl::QueryInterface(identifier);
    }
}

void CXPLRadio::GetUIBoundary(__DK_BOX* box)
{
    if (box != nullptr)
        *box = UIBoundary;
}

// Without a collection or a resource part the two segment IDs keep their values, and that is no
// failure.
int CXPLRadio::ResolveRadioResources(CXPLBaseUnitCollection* collection)
{
    if (collection != nullptr && collection->Resource != nullptr) {
        ReadSegmentID = collection->Resource->ReadSegmentID;
        SegmentID = collection->Resource->SegmentID;
    }
    return 0;
}

void CXPLRadio::DrawRadio(ICPKOutputSystem* output, const __DK_MATRIX& ctm)
{
    if (output == nullptr || Invisible)
        return;
    // A pure shift: 1 0 0 1 leaves scale and direction alone. With Pos 20, 30 the radio's own
    // origin falls on 20, 30 of the group, and UIBoundary is then measured from there.
    const __DK_MATRIX offset{1, 0, 0, 1, static_cast<float>(Pos.x), static_cast<float>(Pos.y)};
    __DK_MATRIX matrix;
    MultiplyDKMatrix(offset, ctm, matrix);
    CXPLClipRectGuard clip(output, matrix, Width, Height);
    DrawCommon(output, matrix);
    // Drawn after the frame and caption, so the mark lies on top of them. On must have been set by
    // the group's Draw just before.
    DrawCheckMark(output, matrix, UIBoundary, UIBackground, UIBorder, static_cast<int32_t>(Shape),
                  static_cast<int32_t>(Mark), On ? kXPLMarkOn : kXPLMarkOff);
    clip.Restore();
}

void* CXPLRadioEditor::QueryInterface(int32_t identifier)
{
    switch (identifier) {
    case kXEKIIDRadioEditor:
        return static_cast<IXEKRadioEditor*>(this);
    case kXEKIIDRadio:
        return static_cast<IXEKRadio*>(GetRadio());
    default:
        return CXPLControlEditor::QueryInterface(identifier);
    }
}

int CXPLRadioEditor::SetUIBoundary(const __DK_BOX& box)
{
    return Set(GetRadio()->UIBoundary, box);
}

int CXPLRadioEditor::SetPos(const __DK_POS& pos)
{
    return Set(GetRadio()->Pos, pos);
}

int CXPLRadioEditor::SetValue(const wchar_t* value)
{
    // An empty value is accepted here, but WriteXML later refuses the radio with
    // kXPLRadioWriteNoValue.
    GetRadio()->Value = value;
    return NotifyChanged();
}

int CXPLRadioEditor::SetShape(int32_t shape)
{
    // The number is stored as given. WriteXML writes a Shape for 1 to 3 and leaves the attribute
    // out for others.
    return Set(GetRadio()->Shape, static_cast<DK_RADIO_SHAPE_TYPE>(shape));
}

int CXPLRadioEditor::SetMark(int32_t mark)
{
    return Set(GetRadio()->Mark, static_cast<DK_RADIO_MARK_TYPE>(mark));
}

int CXPLRadioEditor::WriteXML(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version)
{
    if (writer == nullptr)
        return 5;
    const CXPLRadio* radio = GetRadio();
    if (int rc = WriteControlAttributes(writer, subset, version); rc != 0)
        return EosSiteCode(rc, kXPLRadioWriteAttributes);
    if (XPLWriteAttributeWith(writer, L"UIBoundary", [&] { return writer->WriteBox(&radio->UIBoundary); }) != 0)
        return kXPLRadioWriteUIBoundary;
    if (XPLWriteAttributeWith(writer, L"Pos", [&] { return writer->WritePos(&radio->Pos); }) != 0)
        return kXPLRadioWritePos;
    if (radio->Value.IsEmpty())
        return kXPLRadioWriteNoValue;
    if (XPLWriteAttribute(writer, L"Value", radio->Value) != 0)
        return kXPLRadioWriteValue;
    // Indexed directly by the shape, so slot 0, the default, is an unused placeholder. Shape 2
    // writes "SunkenCircle" and reports a failure with the code in the same slot of the table
    // below; the two tables must stay in step.
    static const wchar_t* const kShapes[] = {nullptr, L"SolidSquare", L"SunkenCircle", L"SunkenSquare"};
    static const int kShapeCodes[] = {0, kXPLRadioWriteSolidSquare, kXPLRadioWriteSunkenCircle,
                                      kXPLRadioWriteSunkenSquare};
    const int32_t shape = static_cast<int32_t>(radio->Shape);
    if (shape >= 1 && shape <= 3 && XPLWriteAttribute(writer, L"Shape", CUnicodeString(kShapes[shape])) != 0)
        return kShapeCodes[shape];
    // Marks count from 0, so no placeholder is needed: mark 1 writes "Cross". The default mark 3
    // lies outside the table and is expressed by leaving the attribute out.
    static const wchar_t* const kMarks[] = {L"Check", L"Cross", L"Star"};
    static const int kMarkCodes[] = {kXPLRadioWriteCheck, kXPLRadioWriteCross, kXPLRadioWriteStar};
    const int32_t mark = static_cast<int32_t>(radio->Mark);
    if (mark >= 0 && mark <= 2 && XPLWriteAttribute(writer, L"Mark", CUnicodeString(kMarks[mark])) != 0)
        return kMarkCodes[mark];
    // From here on child elements are written, so a new attribute has to go above this call.
    if (int rc = WriteControlElements(writer, subset, version); rc != 0)
        return EosSiteCode(rc, kXPLRadioWriteElements);
    return WriteFrameElements(writer, L"UIBorder", radio->UIBorder, kXPLRadioWriteUIBorder, L"UIBackground",
                              radio->UIBackground, kXPLRadioWriteUIBackground);
}
