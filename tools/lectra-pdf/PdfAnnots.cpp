#include "PdfAnnots.h"

#include "foundation/CodePage.h"
#include "pdf/annotations/DLAnnotList.h"
#include "pdf/annotations/DLAppearanceStream.h"
#include "pdf/document/DLCatalog.h"
#include "pdf/document/DLDoc.h"
#include "pdf/document/DLPage.h"
#include "pdf/document/PdfKit.h"

#include <charconv>
#include <memory>
#include <vector>

namespace lectrapdf {

namespace {

std::string AnnotsNumber(double value)
{
    char text[64];
    const auto end = std::to_chars(text, text + sizeof text, value);
    return std::string(text, end.ptr);
}

std::string AnnotsNumbers(const double* values, int32_t count)
{
    std::string text = "[";
    for (int32_t i = 0; i < count; ++i)
        text += (i ? " " : "") + AnnotsNumber(values[i]);
    return text + "]";
}

// A text field as UTF-8 in quotes, or "-" when absent.
std::string AnnotsText(const wchar_t* text)
{
    if (!text)
        return "-";
    char* bytes = WideToMultiByte(text, kCodePageUTF8);
    std::string quoted = "\"" + std::string(bytes ? bytes : "") + "\"";
    delete[] bytes;
    return quoted;
}

}  // namespace

AnnotsKit::AnnotsKit() : started(PdfKitInitialize(nullptr, nullptr, nullptr) == kPdfKitOK) {}

AnnotsKit::~AnnotsKit()
{
    if (started)
        PdfKitTerminate();
}

std::unique_ptr<CDLDoc> OpenAnnotatedBook(const AnnotsKit& kit, const std::string& path, const std::string& password,
                                          std::string* error)
{
    if (!kit.started) {
        *error = "the PDF kit does not start";
        return nullptr;
    }
    wchar_t* wide = MultiByteToWide(path.c_str(), kCodePageLocale);
    auto doc = std::make_unique<CDLDoc>();
    const int32_t opened =
        wide ? doc->Open(wide, reinterpret_cast<const uint8_t*>(password.data()), int32_t(password.size())) : 0;
    delete[] wide;
    if (!opened) {
        *error = doc->IsEncrypted() ? "wrong or missing password" : "not a PDF file the kit can open";
        return nullptr;
    }
    return doc;
}

bool ListAnnotations(const std::string& path, const std::string& password, int32_t page, bool resave,
                     std::ostream& out, std::string* error)
{
    AnnotsKit kit;
    std::unique_ptr<CDLDoc> doc = OpenAnnotatedBook(kit, path, password, error);
    if (!doc)
        return false;
    const int32_t count = doc->GetPageCount();
    if (page < 0 || page > count) {
        *error = "no page " + std::to_string(page) + " (the file has " + std::to_string(count) + ")";
        return false;
    }
    int32_t listed = 0;
    for (int32_t number = page ? page : 1; number <= (page ? page : count); ++number) {
        CDLPage* own = doc->GetCatalog()->GetPage(number - 1);
        CDLAnnotList* list = own ? own->GetAnnotListObject() : nullptr;
        if (!list || list->GetState() == kDLRemoved)
            continue;
        for (int32_t i = 0; i < list->GetCount(); ++i) {
            CDLAnnotation* annotation = list->GetAnnotation(i);
            DPKBox rect;
            annotation->GetRect(&rect);
            const double box[4] = {rect.left, rect.bottom, rect.right, rect.top};
            const double* values = nullptr;
            const int32_t colors = annotation->GetColor(&values);
            const double* dashes = nullptr;
            const int32_t dashCount = annotation->GetBorderDash(&dashes);
            const char* name = CDLAnnotation::SubtypeName(annotation->GetSubtype());
            out << "page " << number << " annotation " << i << " " << (*name ? name : "Unknown")
                << " rect " << AnnotsNumbers(box, 4) << " flags " << annotation->GetFlags() << " color "
                << AnnotsNumbers(values, colors) << " border " << AnnotsNumber(annotation->GetBorderWidth())
                << (dashes ? " dash " + AnnotsNumbers(dashes, dashCount) : std::string()) << " contents "
                << AnnotsText(annotation->GetContents()) << " name " << AnnotsText(annotation->GetName())
                << " modified " << AnnotsText(annotation->GetModificationDate()) << " appearance "
                << (annotation->GetAppearance() ? "yes" : "no") << "\n";
            if (resave)
                annotation->MarkModified();
            ++listed;
        }
    }
    if (resave) {
        if (doc->IsEncrypted()) {
            *error = "an encrypted file is not saved";
            return false;
        }
        if (!doc->Save(1)) {
            *error = "the file could not be saved; it is as it was";
            return false;
        }
        out << "saved " << listed << " annotations\n";
    }
    return true;
}

}  // namespace lectrapdf
