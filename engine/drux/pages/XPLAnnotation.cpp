/*
 * Keeps an annotation's data on a page unit, edits it and writes it out as XML. CXPLAnnotation
 * holds the state and passes edit requests to its owner, while CXPLAnnotationEditor changes that
 * state through the annotation it belongs to. The text, type and signature setters store the
 * value, stamp the modification date and then send the change notice; the flag setters leave the
 * date alone. Dates come from a replaceable process-wide clock. Loading and writing both insist on
 * a creator and a modification date, so a new annotation needs both before WriteXML succeeds.
 */
#include "drux/pages/XPLAnnotation.h"

#include "drux/core/XPLBaseUnit.h"
#include "drux/core/XPLDocContext.h"
#include "drux/core/XPLIDRemapTable.h"
#include "drux/core/XPLXMLWriting.h"
#include "drux/pages/XPLPageRecords.h"
#include "foundation/EosStream.h"
#include "foundation/NumberText.h"

#include <atomic>
#include <cstddef>
#include <ctime>
#include <string>

namespace {

// The edit target with which an annotation asks its unit.
constexpr intptr_t kAnnotationEditTarget = 32;
// The subset decides how much WriteXML puts out: 1 leaves out Associate, CustomInfomation and the
// attachment, and 16 is the one value that lets the attachment path through.
constexpr uint32_t kAnnotSubsetArchive = 1;
constexpr uint32_t kAnnotSubsetFull = 16;

int64_t AnnotationSystemClock()
{
    return static_cast<int64_t>(std::time(nullptr));
}

// Never null, since XPLSetAnnotationClock swaps null for the system clock; StampDate relies on
// this and calls it unchecked. Atomic, so the clock can be swapped while another thread stamps a
// date.
std::atomic<XPLAnnotationClock> g_annotationClock{&AnnotationSystemClock};

// The word of an annotation type; null for a type that has none.
const wchar_t* AnnotationTypeWord(int32_t type)
{
    switch (type) {
    case kXPLAnnotText: return L"Text";
    case kXPLAnnotNote: return L"Note";
    case kXPLAnnotLink: return L"Link";
    case kXPLAnnotPath: return L"Path";
    case kXPLAnnotHighlight: return L"Highlight";
    case kXPLAnnotStamp: return L"Stamp";
    case kXPLAnnotAttachment: return L"Attachment";
    case kXPLAnnotWatermark: return L"Watermark";
    default: return nullptr;
    }
}

}  // namespace

// Returns the clock that was in place, so a caller can put it back afterwards. Null brings back
// the system clock.
XPLAnnotationClock XPLSetAnnotationClock(XPLAnnotationClock clock)
{
    return g_annotationClock.exchange(clock != nullptr ? clock : &AnnotationSystemClock);
}

// Formats in UTC without a zone suffix: 0 seconds gives "1970-01-01T00:00:00".
CUnicodeString XPLFormatAnnotationDate(int64_t seconds)
{
    const std::time_t time = static_cast<std::time_t>(seconds);
    std::tm parts{};
    // A time whose year does not fit the calendar record gives empty text, which CompleteLoad and
    // WriteXML treat as a missing date.
    if (gmtime_r(&time, &parts) == nullptr)
        return CUnicodeString();
    // Each field zero-padded to its width after its sign, as "%04d" and
    // "%02d" pad; a year of more than four digits only widens the text.
    const struct {
        int value;
        size_t width;
        const char* after;
    } fields[] = {
        {parts.tm_year + 1900, 4, "-"}, {parts.tm_mon + 1, 2, "-"}, {parts.tm_mday, 2, "T"},
        {parts.tm_hour, 2, ":"},        {parts.tm_min, 2, ":"},     {parts.tm_sec, 2, ""},
    };
    std::string text;
    for (const auto& field : fields) {
        std::string digits = IntegerText(field.value);
        // Zeros go in behind a minus sign: the value 7 at width 2 becomes "07", and -5 at width 4
        // becomes "-005".
        if (digits.size() < field.width)
            digits.insert(digits[0] == '-' ? 1 : 0, field.width - digits.size(), '0');
        text += digits;
        text += field.after;
    }
    CUnicodeString out;
    // The text holds only ASCII digits and punctuation, so widening it character by character is
    // enough.
    for (const char c : text)
        out += static_cast<wchar_t>(c);
    return out;
}

// ---- CXPLAnnotation -------------------------------------------------------------------

CXPLAnnotation::~CXPLAnnotation()
{
    delete Galleries;
    Galleries = nullptr;
}

CXPLEditorObject* CXPLAnnotation::GetEditor()
{
    return EnsureEditor<CXPLAnnotationEditor>(this);
}

// The incoming argument is ignored: the owner is asked with the annotation's own edit target
// instead. Without an owner the request is answered with 1.
int CXPLAnnotation::RequestEdit(int kind, void* /*argument*/)
{
    if (Owner == nullptr)
        return 1;
    return Owner->RequestEdit(kind, reinterpret_cast<void*>(kAnnotationEditTarget));
}

// Each case casts to the exact face before the pointer turns into void*, because the faces may lie
// at different addresses within the object. A caller must cast the result back to that same face.
void* CXPLAnnotation::QueryInterface(int32_t identifier)
{
    switch (identifier) {
    case kXEKSelf:
        return static_cast<CXPLAnnotation*>(this);
    case kXEKIIDAnnotation:
        return static_cast<IXEKAnnotation*>(this);
    case kXEKIIDAnnotationEditor: {
        auto* editor = static_cast<CXPLAnnotationEditor*>(GetEditor());
        return editor != nullptr ? static_cast<IXEKAnnotationEditor*>(editor) : nullptr;
    }
    default:
        return nullptr;
    }
}

// The stored signature counts only while the type is stamp. SetType leaves the gallery record in
// place, so the ID is hidden under another type and shows again once the type is back to stamp.
int64_t CXPLAnnotation::GetSignatureID()
{
    if (Type != kXPLAnnotStamp || Galleries == nullptr)
        return 0;
    return Galleries->Signature;
}

void CXPLAnnotation::CollectPartNames(std::vector<CUnicodeString>& paths) const
{
    if (Galleries != nullptr && !Galleries->Attachment.GetPath().IsEmpty())
        paths.push_back(Galleries->Attachment.GetPath());
}

int CXPLAnnotation::CompleteLoad()
{
    // The creator is checked first, so when both are missing only kXPLAnnotNoCreator is logged and
    // returned.
    const int code = Creator.IsEmpty() ? kXPLAnnotNoCreator : LastModDate.IsEmpty() ? kXPLAnnotNoModDate : 0;
    if (code != 0) {
        // Logged with the ID of the unit that carries the annotation.
        const auto* unit = dynamic_cast<const CXPLBaseUnit*>(Owner);
        if (Context != nullptr)
            Context->ParseLog.AddNoticeNumber(code, unit != nullptr ? unit->ID : 0);
        return code;
    }
    // Reached only when both checks pass; a failed load returns before the attachment gets its
    // owner.
    if (Galleries != nullptr)
        Galleries->Attachment.SetOwner(this);
    return 0;
}

// ---- CXPLAnnotationEditor -------------------------------------------------------------

void* CXPLAnnotationEditor::QueryInterface(int32_t identifier)
{
    switch (identifier) {
    case kXEKIIDAnnotationEditor:
        return static_cast<IXEKAnnotationEditor*>(this);
    case kXEKIIDAnnotation:
        return static_cast<IXEKAnnotation*>(GetAnnotation());
    default:
        // The two faces of the editor pair are answered above; everything else goes to the
        // annotation, so either object can be queried for the other.
        return GetAnnotation()->QueryInterface(identifier);
    }
}

// Adapts the annotation to the context it is being attached to: a stamp's signature ID is
// translated through the unit ID table, and an attachment's file is attached with a record built
// from its path and the unit's read and current segments. Without a carrying unit both segments
// are 0.
void CXPLAnnotationEditor::AttachContext(CXPLDocContext& context)
{
    CXPLAnnotation* annotation = GetAnnotation();
    if (XPL_ANNOTGALLERIES* galleries = annotation->Galleries) {
        if (annotation->Type == kXPLAnnotStamp && galleries->Signature > 0 && context.UnitIDs != nullptr)
            galleries->Signature = context.UnitIDs->Lookup(galleries->Signature);
        if (annotation->Type == kXPLAnnotAttachment) {
            CXPLContainerFile& file = galleries->Attachment;
            const auto* unit = dynamic_cast<const CXPLBaseUnit*>(annotation->Owner);
            const int64_t readSegment = unit != nullptr ? unit->ReadSegmentID : 0;
            const int64_t segment = unit != nullptr ? unit->SegmentID : 0;
            if (auto* editor = static_cast<CXPLContainerFileEditor*>(file.GetEditor()))
                editor->AttachContext(context, XPLAttachRecord::InFolderOf(file.GetPath(), readSegment, segment));
        }
    }
    CXPLEditorObject::AttachContext(context);
}

void CXPLAnnotationEditor::StampDate()
{
    GetAnnotation()->LastModDate = XPLFormatAnnotationDate(g_annotationClock.load()());
}

int CXPLAnnotationEditor::SetCreator(const wchar_t* creator)
{
    GetAnnotation()->Creator = creator;
    StampDate();
    NotifyChanged();
    return 0;
}

// Any number is stored, but WriteXML refuses a type that AnnotationTypeWord has no word for.
int CXPLAnnotationEditor::SetType(int32_t type)
{
    GetAnnotation()->Type = type;
    StampDate();
    NotifyChanged();
    return 0;
}

int CXPLAnnotationEditor::SetRemark(const wchar_t* remark)
{
    GetAnnotation()->Remark = remark;
    StampDate();
    NotifyChanged();
    return 0;
}

int CXPLAnnotationEditor::SetAssociate(const wchar_t* associate)
{
    GetAnnotation()->Associate = associate;
    StampDate();
    NotifyChanged();
    return 0;
}

// Answers 1 and changes nothing for ID 0 or when the type is not stamp, so SetType must come first
// on a new stamp.
int CXPLAnnotationEditor::SetSignatureID(int64_t id)
{
    CXPLAnnotation* annotation = GetAnnotation();
    if (id == 0 || annotation->Type != kXPLAnnotStamp)
        return 1;
    if (annotation->Galleries == nullptr) {
        // Made on first use and owned by the annotation, whose destructor deletes it. The
        // attachment gets its owner here just as CompleteLoad gives it to a loaded record.
        annotation->Galleries = new XPL_ANNOTGALLERIES();
        annotation->Galleries->Attachment.SetOwner(annotation);
    }
    annotation->Galleries->Signature = id;
    StampDate();
    NotifyChanged();
    return 0;
}

int CXPLAnnotationEditor::SetFlag(uint32_t flag, bool on)
{
    CXPLAnnotation* annotation = GetAnnotation();
    // Touches only the given bits: with Flags 5, switching flag 4 off leaves 1, and switching it
    // on again gives 5.
    annotation->Flags = on ? (annotation->Flags | flag) : (annotation->Flags & ~flag);
    NotifyChanged();
    return 0;
}

int CXPLAnnotationEditor::SetHidden(bool hidden)
{
    return SetFlag(kXPLAnnotHidden, hidden);
}

int CXPLAnnotationEditor::SetPrintable(bool printable)
{
    return SetFlag(kXPLAnnotPrintable, printable);
}

int CXPLAnnotationEditor::SetNoZoom(bool noZoom)
{
    return SetFlag(kXPLAnnotNoZoom, noZoom);
}

int CXPLAnnotationEditor::SetNoRotate(bool noRotate)
{
    return SetFlag(kXPLAnnotNoRotate, noRotate);
}

int CXPLAnnotationEditor::SetFlagBit4(bool set)
{
    return SetFlag(kXPLAnnotFlagBit4, set);
}

// Writes into an element the caller has already opened. The attributes must all come before the
// first child element, and a failure part way leaves what was already written in the writer.
int CXPLAnnotationEditor::WriteXML(IEosXMLSAXWriter* writer, uint32_t subset, int32_t /*version*/)
{
    if (writer == nullptr)
        return 5;
    const CXPLAnnotation* annotation = GetAnnotation();
    const wchar_t* word = AnnotationTypeWord(annotation->Type);
    if (word == nullptr)
        return kXPLAnnotWriteBadType;
    if (XPLWriteAttribute(writer, L"Type", CUnicodeString(word)) != 0)
        return kXPLAnnotWriteType;
    if (annotation->Creator.IsEmpty())
        return kXPLAnnotNoCreator;
    if (XPLWriteAttribute(writer, L"Creator", annotation->Creator) != 0)
        return kXPLAnnotWriteCreator;
    // The flags as read, bits above the five known ones included.
    if (XPLWriteAttributeWith(writer, L"Flag", [&] { return writer->WriteLong(int64_t(annotation->Flags)); }) != 0)
        return kXPLAnnotWriteFlag;
    if (annotation->LastModDate.IsEmpty())
        return kXPLAnnotNoModDate;
    if (XPLWriteAttribute(writer, L"LastModDate", annotation->LastModDate) != 0)
        return kXPLAnnotWriteModDate;
    if (!annotation->Remark.IsEmpty())
        if (int rc = XPLWriteTextElement(writer, L"Remark", annotation->Remark, kXPLAnnotWriteRemark))
            return rc;
    if (subset != kAnnotSubsetArchive) {
        if (!annotation->Associate.IsEmpty())
            if (int rc = XPLWriteTextElement(writer, L"Associate", annotation->Associate, kXPLAnnotWriteAssociate))
                return rc;
        if (!annotation->CustomInfomation.IsEmpty())
            if (int rc = XPLWriteTextElement(writer, L"CustomInfomation", annotation->CustomInfomation,
                                             kXPLAnnotWriteCustomInfo))
                return rc;
    }
    const XPL_ANNOTGALLERIES* galleries = annotation->Galleries;
    if (galleries == nullptr)
        return 0;
    const bool attachment = annotation->Type == kXPLAnnotAttachment && !galleries->Attachment.GetPath().IsEmpty();
    const bool stamp = annotation->Type == kXPLAnnotStamp && galleries->Signature != 0;
    // Tested before the element is opened, so no empty Galleries is written. An annotation has one
    // type, so stamp and attachment are never both true.
    if (!stamp && !(subset == kAnnotSubsetFull && attachment))
        return 0;
    int rc = writer->StartElement(L"Galleries", nullptr);
    if (rc != 0)
        return EosSiteCode(rc, kXPLAnnotWriteGalleries);
    if (subset == kAnnotSubsetArchive || !attachment) {
        rc = XPLWriteElementWith(writer, L"Signature", [&] { return writer->WriteLong(galleries->Signature); });
        if (rc != 0)
            return kXPLAnnotWriteSignature;
    } else if ((rc = XPLWritePathElement(writer, L"Attachment", galleries->Attachment.GetPath(),
                                         kXPLAnnotWriteAttachment)) != 0) {
        return rc;
    }
    rc = writer->EndElement(L"Galleries", nullptr);
    if (rc != 0)
        return EosSiteCode(rc, kXPLAnnotWriteGalleriesEnd);
    return 0;
}
