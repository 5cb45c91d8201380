// Buttons, image fields and check boxes: their faces, editors, writers and
// drawing.
#include "drux/interactive/XPLButton.h"

#include "drux/core/XEKIdentifiers.h"
#include "drux/core/XPLXMLWriting.h"
#include "drux/interactive/XPLCheckBox.h"
#include "drux/interactive/XPLImageField.h"
#include "foundation/ColorValue.h"
#include "foundation/EosStream.h"
#include "package/xml/XMLWriter.h"
#include "render/CPKOutputSystem.h"
#include "render/DKOutput.h"

#include <memory>
#include <string>

// ---- CXPLButton --------------------------------------------------------------------

CXPLControlEditor* CXPLButton::NewEditor()
{
    // CXPLControl::GetEditor calls this when no editor exists yet and the edit is granted, then
    // keeps the result in Editor. The downcasts in QueryInterface rely on the kind made here.
    return new CXPLButtonEditor(this);
}

// The object has several bases, each at its own address, so the pointer is cast to the exact
// interface before it becomes a void*. The caller has to cast it back to that same interface; a
// cast to another base would give a wrong address.
void* CXPLButton::QueryInterface(int32_t identifier)
{
    switch (identifier) {
    case kXEKIIDButton:
        return static_cast<IXEKButton*>(this);
    case kXEKIIDButtonEditor: {
        // Asking for the editor's face can create the editor, and it gives null when GetEditor is
        // refused the edit.
        auto* editor = static_cast<CXPLButtonEditor*>(GetEditor());
        return editor != nullptr ? static_cast<IXEKButtonEditor*>(editor) : nullptr;
    }
    default:
        return CXPLControl::QueryInterface(identifier);
    }
}

void CXPLButton::Draw(ICPKOutputSystem* output, const __DK_MATRIX& ctm, const CXPLDrawParam* drawParam)
{
    // DrawInside already paints the frame and the caption through DrawCommon, so a button has
    // nothing to add in its own step.
    DrawInside(output, ctm, [](const __DK_MATRIX&) {});
}

void* CXPLButtonEditor::QueryInterface(int32_t identifier)
{
    switch (identifier) {
    case kXEKIIDButtonEditor:
        return static_cast<IXEKButtonEditor*>(this);
    case kXEKIIDButton:
        // The editor answers for its button too, so a caller holding either face can reach the
        // other.
        return static_cast<IXEKButton*>(GetButton());
    default:
        return CXPLControlEditor::QueryInterface(identifier);
    }
}

int CXPLButtonEditor::SetHighlighting(int32_t highlighting)
{
    // The number is stored as given. Only 0 produces an attribute in WriteXML.
    return Set(GetButton()->Highlighting, static_cast<DK_BUTTON_HIGHLIGHTING_TYPE>(highlighting));
}

int CXPLButtonEditor::WriteXML(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version)
{
    if (writer == nullptr)
        return 5;
    // Attributes go first because an XML start tag cannot take more of them once child elements
    // have begun. EosSiteCode puts this call site's code in place of a generic failure and passes
    // specific codes on, such as 1165 for a bad size.
    if (int rc = WriteControlAttributes(writer, subset, version); rc != 0)
        return EosSiteCode(rc, kXPLButtonWriteAttributes);
    // The field starts as 1, and 1 is expressed by leaving the attribute out. The test on 0 comes
    // first, so nothing is written for other values.
    if (static_cast<int32_t>(GetButton()->Highlighting) == 0 &&
        XPLWriteAttribute(writer, L"Highlighting", CUnicodeString(L"Push")) != 0)
        return kXPLButtonWriteHighlighting;
    return EosSiteCode(WriteControlElements(writer, subset, version), kXPLButtonWriteElements);
}

// ---- CXPLImageField ------------------------------------------------------------------

CXPLImageField::~CXPLImageField()
{
    // These two belong to the image field alone. The base destructor runs afterwards and frees the
    // separate Border and Background.
    delete UIBorder;
    delete UIBackground;
}

CXPLControlEditor* CXPLImageField::NewEditor()
{
    return new CXPLImageFieldEditor(this);
}

void* CXPLImageField::QueryInterface(int32_t identifier)
{
    switch (identifier) {
    case kXEKIIDImageField:
        return static_cast<IXEKImageField*>(this);
    case kXEKIIDImageFieldEditor: {
        // The cast is valid because NewEditor of this class makes a CXPLImageFieldEditor; a
        // subclass with another editor would have to derive it from that one.
        auto* editor = static_cast<CXPLImageFieldEditor*>(GetEditor());
        return editor != nullptr ? static_cast<IXEKImageFieldEditor*>(editor) : nullptr;
    }
    default:
        return CXPLControl::QueryInterface(identifier);
    }
}

void CXPLImageField::GetUIBoundary(__DK_BOX* box)
{
    if (box != nullptr)
        *box = UIBoundary;
}

namespace {

// The image file a value holds: "[", a word, "]:" and Base64 text. False
// when the value has no such form or its text does not decode.
bool ImageFieldPicture(const wchar_t* value, std::unique_ptr<unsigned char[]>& bytes, int* length)
{
    // Plain text and a missing value leave here before any string is copied.
    if (value == nullptr || value[0] != L'[')
        return false;
    const std::wstring text(value);
    const size_t marker = text.find(L"]:");
    // For "[png]:QUJD" the marker is at 4 and the Base64 text starts at 6, giving the three bytes
    // "ABC". The word itself is not looked at and may be empty, as in "[]:QUJD". A value that ends
    // right after "]:" is refused, so the subtraction below leaves at least 1.
    if (marker == std::wstring::npos || marker < 1 || marker + 2 >= text.size())
        return false;
    // Base64 is ASCII: any other character cannot be part of it.
    std::string ascii;
    ascii.reserve(text.size() - marker - 2);
    for (size_t i = marker + 2; i < text.size(); ++i) {
        if (text[i] > 0x7F)
            return false;
        ascii.push_back(static_cast<char>(text[i]));
    }
    unsigned char* decoded = nullptr;
    CXPLBase64 base64;
    // Success alone is not enough: a null buffer or a length of zero also counts as no picture, so
    // Draw gets a non-empty buffer whenever this function answers true.
    if (base64.Decode(ascii.data(), static_cast<int>(ascii.size()), &decoded, length) != CXPLBase64::kOK ||
        decoded == nullptr || *length <= 0) {
        // The buffer is still a raw pointer here, so it is freed by hand; deleting null does
        // nothing.
        delete[] decoded;
        return false;
    }
    // From here the caller's unique_ptr owns the array and frees it with delete[].
    bytes.reset(decoded);
    return true;
}

}  // namespace

// The picture is decoded anew from the bound value on each drawing, so a changed value shows
// without any cache to refresh. Whenever a step fails, the lambda just returns and the frame and
// caption drawn before it remain.
void CXPLImageField::Draw(ICPKOutputSystem* output, const __DK_MATRIX& ctm, const CXPLDrawParam* drawParam)
{
    DrawInside(output, ctm, [&](const __DK_MATRIX& matrix) {
        const wchar_t* value = nullptr;
        if (GetBoundValue(&value) != 0)
            return;
        // Declared outside the stream's lifetime on purpose: the stream is given a pointer into
        // this buffer, which must stay until ReleaseEosStream has run.
        std::unique_ptr<unsigned char[]> bytes;
        int length = 0;
        if (!ImageFieldPicture(value, bytes, &length))
            return;
        EosMemoryStreamParam param{bytes.get(), length, length};
        IEosStream* stream = nullptr;
        if (CreateEosStream(&stream, kEosKindMemory, &param, kEosModeNone) != kEosOK || stream == nullptr)
            return;
        if (stream->Open(kEosModeRead) == kEosOK) {
            // The image is drawn and released while its stream is still open, so the output can
            // still read from the stream during drawing.
            if (IDKOutputImage* image = output->CreateImageFromStream(stream)) {
                output->DrawImage(image, &UIBoundary, &matrix, 1.0);
                output->ReleaseObject(image);
            }
            stream->Close();
        }
        // Reached whether or not Open succeeded, since the stream exists in both cases.
        ReleaseEosStream(&stream);
    });
}

void* CXPLImageFieldEditor::QueryInterface(int32_t identifier)
{
    switch (identifier) {
    case kXEKIIDImageFieldEditor:
        return static_cast<IXEKImageFieldEditor*>(this);
    case kXEKIIDImageField:
        return static_cast<IXEKImageField*>(GetField());
    default:
        return CXPLControlEditor::QueryInterface(identifier);
    }
}

int CXPLImageFieldEditor::SetUIBoundary(const __DK_BOX& box)
{
    // Set stores the value before it reports the change, so whoever reacts to the report already
    // sees the new box.
    return Set(GetField()->UIBoundary, box);
}

int CXPLImageFieldEditor::SetScaleToFit(bool scale)
{
    return Set(GetField()->ScaleToFit, scale);
}

int CXPLImageFieldEditor::SetAnisotropic(bool anisotropic)
{
    return Set(GetField()->Anisotropic, anisotropic);
}

int CXPLImageFieldEditor::WriteXML(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version)
{
    if (writer == nullptr)
        return 5;
    const CXPLImageField* field = GetField();
    if (int rc = WriteControlAttributes(writer, subset, version); rc != 0)
        return EosSiteCode(rc, kXPLImageFieldWriteAttributes);
    // An image field cannot be written without a binding. The control attributes have already gone
    // to the writer at this point, so a caller that gets 1164 holds a partly written element.
    if (field->Binding.IsEmpty())
        return kXPLControlNoBinding;
    if (XPLWriteAttribute(writer, L"Binding", field->Binding) != 0)
        return kXPLImageFieldWriteBinding;
    // Written even when the box is all zeros, unlike the flags below, which appear only when set.
    if (XPLWriteAttributeWith(writer, L"UIBoundary", [&] { return writer->WriteBox(&field->UIBoundary); }) != 0)
        return kXPLImageFieldWriteUIBoundary;
    if (int rc = WriteFlag(writer, L"ScaleToFit", field->ScaleToFit, kXPLImageFieldWriteScaleToFit); rc != 0)
        return rc;
    if (int rc = WriteFlag(writer, L"Anisotropic", field->Anisotropic, kXPLImageFieldWriteAnisotropic); rc != 0)
        return rc;
    if (int rc = WriteControlElements(writer, subset, version); rc != 0)
        return EosSiteCode(rc, kXPLImageFieldWriteElements);
    // The UI frame follows the control's own "Caption", "Border" and "Background" elements, so it
    // has to stay after WriteControlElements.
    return WriteFrameElements(writer, L"UIBorder", field->UIBorder, kXPLImageFieldWriteUIBorder, L"UIBackground",
                              field->UIBackground, kXPLImageFieldWriteUIBackground);
}

// ---- CXPLCheckBox ----------------------------------------------------------------------

CXPLCheckBox::~CXPLCheckBox()
{
    delete UIBorder;
    delete UIBackground;
}

CXPLControlEditor* CXPLCheckBox::NewEditor()
{
    return new CXPLCheckBoxEditor(this);
}

void* CXPLCheckBox::QueryInterface(int32_t identifier)
{
    switch (identifier) {
    case kXEKIIDCheckBox:
        return static_cast<IXEKCheckBox*>(this);
    case kXEKIIDCheckBoxEditor: {
        auto* editor = static_cast<CXPLCheckBoxEditor*>(GetEditor());
        return editor != nullptr ? static_cast<IXEKCheckBoxEditor*>(editor) : nullptr;
    }
    default:
        return CXPLControl::QueryInterface(identifier);
    }
}

void CXPLCheckBox::GetUIBoundary(__DK_BOX* box)
{
    if (box != nullptr)
        *box = UIBoundary;
}

int32_t CXPLCheckBox::GetState()
{
    const wchar_t* value = nullptr;
    // A failed read and a null value both count as off, so the comparisons below have real text to
    // work on.
    if (GetBoundValue(&value) != 0 || value == nullptr)
        return kXPLMarkOff;
    // Exact comparisons: "true" is not "True".
    if (OnValue == value)
        return kXPLMarkOn;
    // The on value is tested first and wins if both texts are equal. With OnValue "1", a bound
    // "True" matches neither text and gives off.
    if (NeutralValue == value)
        return kXPLMarkNeutral;
    return kXPLMarkOff;
}

void CXPLCheckBox::Draw(ICPKOutputSystem* output, const __DK_MATRIX& ctm, const CXPLDrawParam* drawParam)
{
    DrawInside(output, ctm, [&](const __DK_MATRIX& matrix) {
        // GetState runs inside the step, so the form value is read only when there is an output
        // and the box is visible.
        DrawCheckMark(output, matrix, UIBoundary, UIBackground, UIBorder, static_cast<int32_t>(Shape),
                      static_cast<int32_t>(Mark), GetState());
    });
}

void* CXPLCheckBoxEditor::QueryInterface(int32_t identifier)
{
    switch (identifier) {
    case kXEKIIDCheckBoxEditor:
        return static_cast<IXEKCheckBoxEditor*>(this);
    case kXEKIIDCheckBox:
        return static_cast<IXEKCheckBox*>(GetBox());
    default:
        return CXPLControlEditor::QueryInterface(identifier);
    }
}

int CXPLCheckBoxEditor::SetUIBoundary(const __DK_BOX& box)
{
    return Set(GetBox()->UIBoundary, box);
}

int CXPLCheckBoxEditor::SetShape(int32_t shape)
{
    // Any number is accepted and kept; CheckBoxWriteWord does the range check when the shape is
    // written.
    return Set(GetBox()->Shape, static_cast<DK_CHECKBOX_SHAPE_TYPE>(shape));
}

int CXPLCheckBoxEditor::SetMark(int32_t mark)
{
    return Set(GetBox()->Mark, static_cast<DK_CHECKBOX_MARK_TYPE>(mark));
}

int CXPLCheckBoxEditor::SetAllowNeutral(bool allow)
{
    return Set(GetBox()->AllowNeutral, allow);
}

int CXPLCheckBoxEditor::SetOnValue(const wchar_t* value)
{
    // GetState compares against this text, so changing it can change the state shown while the
    // form value stays the same.
    GetBox()->OnValue = value;
    return NotifyChanged();
}

int CXPLCheckBoxEditor::SetOffValue(const wchar_t* value)
{
    GetBox()->OffValue = value;
    return NotifyChanged();
}

int CXPLCheckBoxEditor::SetNeutralValue(const wchar_t* value)
{
    GetBox()->NeutralValue = value;
    return NotifyChanged();
}

namespace {

// A value written only when it is not empty and not the default.
int CheckBoxWriteValue(IEosXMLSAXWriter* writer, const wchar_t* name, const CUnicodeString& value,
                       const wchar_t* standard, int code)
{
    // The standard texts passed by WriteXML equal the initial values in CXPLCheckBox and must
    // change together with them. "True" as OnValue writes nothing, while "Yes" or "true" is
    // written.
    if (value.IsEmpty() || value == standard)
        return 0;
    return XPLWriteAttribute(writer, name, value) != 0 ? code : 0;
}

// An enumeration word written for a value of the table, nothing for others.
int CheckBoxWriteWord(IEosXMLSAXWriter* writer, const wchar_t* name, int32_t value,
                      const wchar_t* const* words, const int* codes)
{
    // Both tables need four entries, for the values 0 to 3. A null word marks the default, which
    // is left out; the range test must come before the lookup because setters store any number.
    if (value < 0 || value > 3 || words[value] == nullptr)
        return 0;
    return XPLWriteAttribute(writer, name, CUnicodeString(words[value])) != 0 ? codes[value] : 0;
}

}  // namespace

int CXPLCheckBoxEditor::WriteXML(IEosXMLSAXWriter* writer, uint32_t subset, int32_t version)
{
    if (writer == nullptr)
        return 5;
    const CXPLCheckBox* box = GetBox();
    if (int rc = WriteControlAttributes(writer, subset, version); rc != 0)
        return EosSiteCode(rc, kXPLCheckBoxWriteAttributes);
    if (box->Binding.IsEmpty())
        return kXPLControlNoBinding;
    if (XPLWriteAttribute(writer, L"Binding", box->Binding) != 0)
        return kXPLCheckBoxWriteBinding;
    if (XPLWriteAttributeWith(writer, L"UIBoundary", [&] { return writer->WriteBox(&box->UIBoundary); }) != 0)
        return kXPLCheckBoxWriteUIBoundary;
    // Indexed by the shape's number. Shape 2 writes "SunkenCircle" and a failure gives
    // kXPLCheckBoxWriteSunkenCircle; shape 1, the initial one, has no word.
    static const wchar_t* const kShapes[] = {L"SolidCircle", nullptr, L"SunkenCircle", L"SunkenSquare"};
    static const int kShapeCodes[] = {kXPLCheckBoxWriteSolidCircle, 0, kXPLCheckBoxWriteSunkenCircle,
                                      kXPLCheckBoxWriteSunkenSquare};
    if (int rc = CheckBoxWriteWord(writer, L"Shape", static_cast<int32_t>(box->Shape), kShapes, kShapeCodes); rc != 0)
        return rc;
    // Here the initial value is 0, so the gap is in the first place.
    static const wchar_t* const kMarks[] = {nullptr, L"Cross", L"Star", L"Circle"};
    static const int kMarkCodes[] = {0, kXPLCheckBoxWriteCross, kXPLCheckBoxWriteStar, kXPLCheckBoxWriteCircle};
    if (int rc = CheckBoxWriteWord(writer, L"Mark", static_cast<int32_t>(box->Mark), kMarks, kMarkCodes); rc != 0)
        return rc;
    if (int rc = WriteFlag(writer, L"AllowNeutral", box->AllowNeutral, kXPLCheckBoxWriteAllowNeutral); rc != 0)
        return rc;
    if (int rc = CheckBoxWriteValue(writer, L"OnValue", box->OnValue, L"True", kXPLCheckBoxWriteOnValue); rc != 0)
        return rc;
    if (int rc = CheckBoxWriteValue(writer, L"OffValue", box->OffValue, L"False", kXPLCheckBoxWriteOffValue); rc != 0)
        return rc;
    if (int rc = CheckBoxWriteValue(writer, L"NeutralValue", box->NeutralValue, L"Neutral",
                                    kXPLCheckBoxWriteNeutralValue);
        rc != 0)
        return rc;
    // No attribute may be written after this call, because it starts the child elements.
    if (int rc = WriteControlElements(writer, subset, version); rc != 0)
        return EosSiteCode(rc, kXPLCheckBoxWriteElements);
    return WriteFrameElements(writer, L"UIBorder", box->UIBorder, kXPLCheckBoxWriteUIBorder, L"UIBackground",
                              box->UIBackground, kXPLCheckBoxWriteUIBackground);
}
