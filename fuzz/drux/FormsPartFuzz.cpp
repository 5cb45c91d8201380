// Reads arbitrary bytes as a forms part and as a form data part of a
// package made in memory (schema set 1.3).
//
// As a forms part: the forms and control styles are read and indexed, the
// values at a few bindings of every form are looked up, one value is set
// through the forms editor, and the part is written. The written part is
// read again into fresh forms and written once more: the two texts must be
// the same.
//
// As a form data part: a fixed forms part names the bytes as a form's data;
// values are looked up and one is set, the data is saved under another name
// and read from there, where the value set must be found again.
#include "DruxFuzzPackage.h"
#include "drux/core/XPLDocContext.h"
#include "drux/core/XPLDocument.h"
#include "drux/core/XPLRoadMap.h"
#include "drux/interactive/XPLForms.h"
#include "drux/interactive/XPLFormsEditor.h"
#include "drux/schema/SchemaBuilder.h"
#include "foundation/EosStream.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

const wchar_t kFormsDocumentPath[] = L"/Doc_1/Document.xml";
const wchar_t kFormsPartPath[] = L"/Doc_1/Forms.xml";
const wchar_t kFormsAgainPath[] = L"/Doc_1/Again.xml";
const wchar_t kFormsDataPath[] = L"/Doc_1/F_Data.xml";
const wchar_t kFormsSavedDataPath[] = L"/Doc_1/Saved_Data.xml";

// A document over the package, whose context and road map the forms use.
struct FormsFuzzDocument {
    explicit FormsFuzzDocument(druxns::IEosContainer* package)
    {
        auto* context = new CXPLDocContext(CUnicodeString(L""));
        context->SetContainer(package);
        context->SetVersion(kXPLVersion1_3, 16);
        context->ParseLog.Enable(true);
        if (context->RoadMap != nullptr)
            context->RoadMap->SetRoot(CUnicodeString(L"/Doc_1/"));
        Document = std::make_unique<CXPLDocument>(context, CUnicodeString(kFormsDocumentPath), 0, nullptr, nullptr);
    }
    ~FormsFuzzDocument()
    {
        if (Document != nullptr && Document->Context != nullptr)
            druxfuzz::FormatDiagnostics(Document->Context->ParseLog);
    }

    std::unique_ptr<CXPLDocument> Document;
};

// The forms part's text as the editor writes it; false when it cannot be
// written.
bool FormsFuzzWrite(CXPLForms& forms, std::string& text)
{
    auto* editor = static_cast<CXPLFormsEditor*>(forms.GetWritingEditor());
    IEosStream* stream = nullptr;
    if (CreateEosStream(&stream, kEosKindDynamicMemory, nullptr, kEosModeWrite) != kEosOK)
        return false;
    const bool written = editor->WriteXML(stream) == 0;
    return druxfuzz::TakeWrittenText(stream, written, text);
}

void FormsFuzzLookUp(CXPLForms& forms)
{
    for (uint32_t i = 0; i < forms.GetFormCount(); ++i) {
        CXPLForm* form = forms.GetForm(i);
        if (form == nullptr || form->Name.IsEmpty())
            continue;
        const std::wstring name(form->Name.GetBuffer(), form->Name.GetLength());
        for (const wchar_t* path : {L":/data", L":/data/name", L":/a/b[2]/c", L":", L"::/x"}) {
            const std::wstring binding = name + path;
            const wchar_t* value = nullptr;
            forms.GetValue(binding.c_str(), &value);
            wchar_t* copy = nullptr;
            forms.GetValueCopy(binding.c_str(), &copy);
            forms.FreeValue(copy);
        }
        XPLFileData data;
        if (form->ReadFormData(&data) == 0)
            form->FreeData(&data);
    }
    for (uint32_t i = 0; i < forms.GetControlStyleCount(); ++i) {
        CXPLControlStyle* style = forms.GetControlStyle(i);
        __XEK_FORMTEXTSTYLE text;
        DKColorARGB argb{};
        if (style != nullptr) {
            style->GetTextStyle(&text);
            style->GetBackgroundARGB(&argb);
            forms.FindControlStyle(style->GetName());
        }
    }
}

void FormsFuzzAsFormsPart(const uint8_t* data, size_t size)
{
    druxfuzz::Package package = druxfuzz::MakePackage({kFormsPartPath}, data, size);
    if (package == nullptr)
        return;
    FormsFuzzDocument document(package.get());
    CXPLForms forms(document.Document.get(), CUnicodeString(kFormsPartPath));
    if (forms.LoadPart(nullptr) != 0)
        return;
    FormsFuzzLookUp(forms);
    if (CXPLForm* first = forms.GetForm(0); first != nullptr && !first->Name.IsEmpty()) {
        auto* editor = static_cast<CXPLFormsEditor*>(forms.GetEditor());
        const std::wstring binding = std::wstring(first->Name.GetBuffer(), first->Name.GetLength()) + L":/data/set";
        if (editor != nullptr)
            editor->SetValueByBinding(binding.c_str(), L"fuzz");
    }
    std::string written;
    if (!FormsFuzzWrite(forms, written))
        return;
    // Read what was written, and write it once more.
    if (package->AddEntryFromBuffer(kFormsAgainPath, reinterpret_cast<const uint8_t*>(written.data()),
                                    static_cast<int64_t>(written.size()), nullptr, 0, false) != 0)
        return;
    CXPLForms again(document.Document.get(), CUnicodeString(kFormsAgainPath));
    if (again.LoadPart(nullptr) != 0)
        std::abort();  // a written forms part must read
    std::string rewritten;
    if (!FormsFuzzWrite(again, rewritten) || rewritten != written)
        std::abort();
}

void FormsFuzzAsFormData(const uint8_t* data, size_t size)
{
    druxfuzz::Package package = druxfuzz::MakePackage({kFormsDataPath}, data, size);
    if (package == nullptr)
        return;
    static const char kForms[] =
        "<Forms><Form ID=\"1\" Name=\"F\"><DefaultFormData>F_Data.xml</DefaultFormData>"
        "<FormData>F_Data.xml</FormData></Form></Forms>";
    if (package->AddEntryFromBuffer(kFormsPartPath, reinterpret_cast<const uint8_t*>(kForms),
                                    static_cast<int64_t>(std::strlen(kForms)), nullptr, 0, false) != 0)
        return;
    FormsFuzzDocument document(package.get());
    CXPLForms forms(document.Document.get(), CUnicodeString(kFormsPartPath));
    if (forms.LoadPart(nullptr) != 0)
        return;
    FormsFuzzLookUp(forms);
    CXPLForm* form = forms.FindForm(L"F");
    if (form == nullptr || form->Data == nullptr)
        return;
    // A value set under the document's own root must be found there again.
    const CUnicodeString path(L"/data/fuzz");
    if (form->Data->SetValue(path, CUnicodeString(L"v")) != 0)
        return;
    if (form->Data->Save(document.Document->Context, CUnicodeString(kFormsSavedDataPath)) != 0)
        return;
    CXPLFormData saved;
    if (saved.LoadPart(document.Document->Context, CUnicodeString(kFormsSavedDataPath)) != 0)
        return;
    CUnicodeString value;
    if (saved.GetValue(path, value) != 0 && form->Data->GetValue(path, value) == 0)
        std::abort();  // the value read before the save is lost in it
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    FormsFuzzAsFormsPart(data, size);
    FormsFuzzAsFormData(data, size);
    return 0;
}
