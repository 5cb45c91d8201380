/*
 * Prints a PDF's annotations as text, one line of common fields each and, for some kinds, a second
 * line of their own fields, and can save the file again afterwards. Small formatting helpers turn
 * numbers, points, strings and file references into text, and the listing joins their results.
 * Opening is a separate step shared with other callers: it needs a kit object that has started and
 * that must outlive the document. The listing reads straight from the document's catalog, page by
 * page, and marks annotations as modified when a resave is asked for.
 */
#include "PdfAnnots.h"

#include "foundation/CodePage.h"
#include "pdf/annotations/DLAnnotList.h"
#include "pdf/annotations/DLAnnotationKinds.h"
#include "pdf/annotations/DLAnnotationMedia.h"
#include "pdf/annotations/DLAnnotationValues.h"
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

// Gives the shortest text that reads back as the same double, whatever the locale: 1.0 becomes "1"
// and 0.1 stays "0.1". That form fits the buffer with room to spare.
std::string AnnotsNumber(double value)
{
    char text[64];
    const auto end = std::to_chars(text, text + sizeof text, value);
    return std::string(text, end.ptr);
}

// Separates with single spaces, as in "[1 0.5 0]". A count of 0 gives "[]" without reading the
// pointer, which may then be null.
std::string AnnotsNumbers(const double* values, int32_t count)
{
    std::string text = "[";
    for (int32_t i = 0; i < count; ++i)
        text.append(i ? " " : "").append(AnnotsNumber(values[i]));
    return text + "]";
}

// A text field as UTF-8 in quotes, or "-" when absent.
std::string AnnotsText(const wchar_t* text)
{
    // An absent field and an empty one stay distinguishable: the first prints a bare dash, the
    // second a pair of quotes.
    if (!text)
        return "-";
    // The converted text is a new array that has to be freed here. A failed conversion prints as
    // empty quotes.
    char* bytes = WideToMultiByte(text, kCodePageUTF8);
    std::string quoted = '"' + std::string(bytes ? bytes : "") + "\"";
    delete[] bytes;
    return quoted;
}


// Two points (1, 2) and (3, 4) print as one flat list, "[1 2 3 4]".
std::string AnnotsPoints(const DPKPos* points, uint32_t count)
{
    std::vector<double> numbers;
    for (uint32_t i = 0; i < count; ++i) {
        numbers.push_back(points[i].x);
        numbers.push_back(points[i].y);
    }
    return AnnotsNumbers(numbers.data(), int32_t(numbers.size()));
}

// Prints left, top, right, bottom, which is not the order of the annotation's rectangle in the
// listing (left, bottom, right, top).
std::string AnnotsInsets(const DPKBox& box)
{
    const double values[4] = {box.left, box.top, box.right, box.bottom};
    return AnnotsNumbers(values, 4);
}

// A file reference's names, type, sizes, dates and digest, and the
// length of its embedded data (never the data).
std::string AnnotsFile(IDPKFileSpecData* file)
{
    const uint8_t* digest = nullptr;
    const size_t digestLength = file->GetCheckSum(&digest);
    // Starts as a dash when there is no digest; otherwise it is filled with two lower-case hex
    // digits a byte, high half first, so 0x3F gives "3f".
    std::string checksum = digestLength ? "" : "-";
    static const char kHex[] = "0123456789abcdef";
    for (size_t i = 0; i < digestLength; ++i) {
        checksum += kHex[digest[i] >> 4];
        checksum += kHex[digest[i] & 15];
    }
    DPKFileData data;
    // The length is used just when this read succeeds; otherwise a dash stands in its place.
    const bool read = file->GetFileData(&data);
    return "file " + AnnotsText(file->GetFileName()) + " unicode " + AnnotsText(file->GetUnicodeFileName()) +
           " embedded " + (file->HasEmbeddedFile() ? "yes" : "no") + " type " + AnnotsText(file->GetMimeType()) +
           " size " + std::to_string(file->GetSize()) + " created " + AnnotsText(file->GetFileCreationDate()) +
           " modified " + AnnotsText(file->GetFileModDate()) + " checksum " + checksum + " data " +
           (read ? std::to_string(data.length) : std::string("-"));
}

// Null when the annotation is not of that kind, which is how the kinds are told apart below. The
// annotation itself must not be null, and the number must match the template argument, because the
// cast checks nothing.
template <class Interface>
Interface* AnnotsKind(CDLAnnotation* annotation, int32_t number)
{
    return static_cast<Interface*>(annotation->QueryInterface(number));
}

// The kind's own fields on a line of their own, or nothing for the kinds
// without them here.
std::string AnnotsKindFields(CDLAnnotation* annotation)
{
    // The tests below are independent, not an else chain, and each assigns the whole text: if an
    // annotation answered to several of these interfaces, the last match would win. It stays empty
    // when none matches, and the caller then prints no second line.
    std::string text;
    const double* values = nullptr;
    if (auto* stamp = AnnotsKind<IDPKStampAnnot>(annotation, kDPKInterfaceStampAnnot))
        text = "stamp " + std::to_string(stamp->GetIcon());
    if (auto* mark = AnnotsKind<IDPKWatermarkAnnot>(annotation, kDPKInterfaceWatermarkAnnot)) {
        // The matrix is six numbers, or a dash when there is none, so the pointer is tested before
        // it is read.
        text = "matrix " + (mark->GetMatrix() ? AnnotsNumbers(mark->GetMatrix(), 6) : std::string("-")) + " h " +
               AnnotsNumber(mark->GetHorizontalOffset()) + " v " + AnnotsNumber(mark->GetVerticalOffset());
    }
    if (auto* shape = AnnotsKind<IDPKRectAnnot>(annotation, kDPKInterfaceRectAnnot)) {
        const int32_t count = shape->GetInteriorColor(&values);
        DPKBox insets;
        shape->GetInsets(&insets);
        text = "interior " + AnnotsNumbers(values, count) + " effect " + std::to_string(shape->GetBorderEffectStyle()) +
               " " + AnnotsNumber(shape->GetBorderEffectIntensity()) + " insets " + AnnotsInsets(insets);
    }
    if (auto* poly = AnnotsKind<IDPKPolyAnnot>(annotation, kDPKInterfacePolyAnnot)) {
        const DPKPos* points = nullptr;
        const uint32_t vertices = poly->GetVertices(&points);
        const int32_t count = poly->GetInteriorColor(&values);
        // The ending asked for with 1 is printed before the one asked for with 0; the line kind
        // below keeps the same order.
        text = "vertices " + AnnotsPoints(points, vertices) + " interior " + AnnotsNumbers(values, count) +
               " effect " + std::to_string(poly->GetBorderEffectStyle()) + " " +
               AnnotsNumber(poly->GetBorderEffectIntensity()) + " endings " +
               DLLineEndingName(poly->GetLineEnding(1)) + " " + DLLineEndingName(poly->GetLineEnding(0));
    }
    if (auto* line = AnnotsKind<IDPKLineAnnot>(annotation, kDPKInterfaceLineAnnot)) {
        const int32_t count = line->GetInteriorColor(&values);
        // A line has exactly two points, hence the fixed count.
        text = "line " + (line->GetLine() ? AnnotsPoints(line->GetLine(), 2) : std::string("-")) + " interior " +
               AnnotsNumbers(values, count) + " endings " + DLLineEndingName(line->GetLineEnding(1)) + " " +
               DLLineEndingName(line->GetLineEnding(0));
    }
    if (auto* sound = AnnotsKind<IDPKSoundAnnot>(annotation, kDPKInterfaceSoundAnnot)) {
        text = "sound icon " + std::to_string(sound->GetIcon()) + " rate " + AnnotsNumber(sound->GetSamplingRate()) +
               " channels " + std::to_string(sound->GetChannels()) + " bits " +
               std::to_string(sound->GetBitsPerSample()) + " encoding " + std::to_string(sound->GetEncoding());
    }
    if (auto* file = AnnotsKind<IDPKFileAttAnnot>(annotation, kDPKInterfaceFileAttAnnot))
        text = "attachment icon " + std::to_string(file->GetIcon()) + " " + AnnotsFile(file);
    if (auto* movie = AnnotsKind<IDPKMovieAnnot>(annotation, kDPKInterfaceMovieAnnot)) {
        const int32_t* aspect = nullptr;
        const size_t sides = movie->GetAspect(&aspect);
        DPKMoviePoster poster;
        // The aspect is read when the kit reports two sides, as in "320x240"; any other count
        // prints a dash and leaves the pointer alone.
        text = "movie title " + AnnotsText(movie->GetTitle()) + " aspect " +
               (sides == 2 ? std::to_string(aspect[0]) + "x" + std::to_string(aspect[1]) : std::string("-")) +
               " rotation " + std::to_string(movie->GetRotation()) + " poster " +
               (movie->GetPoster(&poster) ? "yes" : "no") + " " + AnnotsFile(movie);
    }
    if (auto* screen = AnnotsKind<IDPKScreenAnnot>(annotation, kDPKInterfaceScreenAnnot))
        text = "screen " + AnnotsFile(screen);
    return text;
}

}  // namespace

// A constructor cannot return the result, so it is kept in the flag; whoever uses the kit has to
// look at it before opening a document.
AnnotsKit::AnnotsKit() : started(PdfKitInitialize(nullptr, nullptr, nullptr) == kPdfKitOK) {}

// Shuts down just what the constructor started, so a failed start is not followed by a terminate
// call.
AnnotsKit::~AnnotsKit()
{
    if (started)
        PdfKitTerminate();
}

// The returned document belongs to the caller, who must let go of it before the kit object. Null
// means failure, with the reason in the message.
std::unique_ptr<CDLDoc> OpenAnnotatedBook(const AnnotsKit& kit, const std::string& path, const std::string& password,
                                          std::string* error)
{
    if (!kit.started) {
        *error = "the PDF kit does not start";
        return nullptr;
    }
    // The path is converted from the locale's encoding to wide characters, while the password goes
    // to the kit as its raw bytes with a length. A path that cannot be converted counts as a
    // failed opening.
    wchar_t* wide = MultiByteToWide(path.c_str(), kCodePageLocale);
    auto doc = std::make_unique<CDLDoc>();
    const int32_t opened =
        wide ? doc->Open(wide, reinterpret_cast<const uint8_t*>(password.data()), int32_t(password.size())) : 0;
    delete[] wide;
    // The document object is still there after a failed opening, so it can be asked whether
    // encryption was the reason.
    if (!opened) {
        *error = doc->IsEncrypted() ? "wrong or missing password" : "not a PDF file the kit can open";
        return nullptr;
    }
    return doc;
}

// Page 0 means the whole file, any other number that single page. The lines go out as they are
// made, so a false result from the save at the end can follow a full listing.
bool ListAnnotations(const std::string& path, const std::string& password, int32_t page, bool resave,
                     std::ostream& out, std::string* error)
{
    // The kit comes before the document so that it is destroyed after it.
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
    // Page numbers start at 1 here but at 0 in the catalog: in a file of three pages, page 0 runs
    // 1 to 3 and page 2 runs 2 to 2, asking the catalog for index 1.
    for (int32_t number = page ? page : 1; number <= (page ? page : count); ++number) {
        CDLPage* own = doc->GetCatalog()->GetPage(number - 1);
        CDLAnnotList* list = own ? own->GetAnnotListObject() : nullptr;
        // Pages without an annotation list, or whose list is marked as removed, add no lines and
        // do not count.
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
            // A subtype with an empty name prints as "Unknown". The dash part depends on the
            // pointer and not on the count, so it is left out when the annotation has no pattern.
            out << "page " << number << " annotation " << i << " " << (*name ? name : "Unknown")
                << " rect " << AnnotsNumbers(box, 4) << " flags " << annotation->GetFlags() << " color "
                << AnnotsNumbers(values, colors) << " border " << AnnotsNumber(annotation->GetBorderWidth())
                << (dashes ? " dash " + AnnotsNumbers(dashes, dashCount) : std::string()) << " contents "
                << AnnotsText(annotation->GetContents()) << " name " << AnnotsText(annotation->GetName())
                << " modified " << AnnotsText(annotation->GetModificationDate()) << " appearance "
                << (annotation->GetAppearance() ? "yes" : "no") << "\n";
            const std::string fields = AnnotsKindFields(annotation);
            if (!fields.empty())
                out << "  " << fields << "\n";
            // Done after the lines are printed, so they show the annotation as it was read.
            if (resave)
                annotation->MarkModified();
            ++listed;
        }
    }
    if (resave) {
        // Tested after the listing, so an encrypted file can still be listed with its password;
        // just the saving is refused.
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
