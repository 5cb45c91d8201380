/*
 * Adds, changes and deletes annotations through the PDF kit's editor interfaces, and runs one such
 * operation on a file from opening to saving. The building functions share a pattern: ask the list
 * for its editor, add an annotation, query the interfaces it answers to, set its fields, then draw
 * an appearance where the kind has one here. A null at an early step flows through the queries and
 * ends in a null result. The file-level function turns a request into one of these calls, reports
 * the index, releases the page and then saves. Notes and popups are linked in both directions, and
 * deletion depends on those links.
 */
#include "PdfAnnotate.h"

#include "PdfAnnots.h"

#include "pdf/annotations/DPKAnnotationEditor.h"
#include "pdf/document/DLDoc.h"
#include "pdf/document/DPKPage.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>

namespace lectrapdf {

namespace {

// Passes null through, so calls can be chained without a test after each: a null list gives a null
// editor, and a null annotation gives null interfaces. The number must belong to the interface
// named as the template argument, because the cast checks nothing.
template <class Interface>
Interface* AnnotateQuery(IDPKUnknown* object, int32_t number)
{
    return object ? static_cast<Interface*>(object->QueryInterface(number)) : nullptr;
}

// The new annotation's author and creation date.
void AnnotateStamp(IDPKAnnotation* annotation, const MarkStamp& stamp)
{
    // An annotation that does not answer to the markup editor is left without author and date, and
    // the caller is not told.
    auto* markup = AnnotateQuery<IDPKMarkupAnnotEditor>(annotation, kDPKInterfaceMarkupAnnotEditor);
    if (!markup)
        return;
    markup->SetTitle(stamp.author.c_str());
    markup->SetCreationDate(stamp.date.c_str());
}

// The box of the points (x, y pairs) widened by the margin on every side.
DPKBox AnnotateBounds(const double* xy, size_t pairs, double margin)
{
    DPKBox bounds{xy[1], xy[0], xy[0], xy[1]};
    for (size_t i = 0; i < pairs * 2; i += 2) {
        bounds.left = std::min(bounds.left, xy[i]);
        bounds.right = std::max(bounds.right, xy[i]);
        bounds.bottom = std::min(bounds.bottom, xy[i + 1]);
        bounds.top = std::max(bounds.top, xy[i + 1]);
    }
    bounds.left -= margin;
    bounds.bottom -= margin;
    bounds.right += margin;
    bounds.top += margin;
    return bounds;
}

}  // namespace

// Refused input is caught before anything is added to the list. Once the annotation has its editor
// it is returned in any case: a missing quad editor or appearance stream skips that part without
// making the call fail.
IDPKAnnotation* AddTextMarkup(IDPKAnnotList* list, int32_t subtype, const std::vector<double>& quads,
                              const double color[3], const std::vector<double>& dashes, const MarkStamp& stamp)
{
    // Each quad takes eight numbers: 16 numbers are two quads, while 12 are refused, since the
    // loops below read eight at a time and would run past the end.
    if (!list || quads.empty() || quads.size() % 8 != 0)
        return nullptr;
    auto* listEditor = AnnotateQuery<IDPKAnnotListEditor>(list, kDPKInterfaceAnnotListEditor);
    IDPKAnnotation* annotation = listEditor ? listEditor->AddAnnotation(subtype) : nullptr;
    auto* editor = AnnotateQuery<IDPKAnnotationEditor>(annotation, kDPKInterfaceAnnotationEditor);
    if (!editor)
        return nullptr;
    AnnotateStamp(annotation, stamp);
    editor->SetFlags(4);
    const bool highlight = subtype == kDLAnnotHighlight;
    // The rectangle is the bounds of every quad, set before the quads. A
    // line along a quad's lower edge is stroked half outside the quads: the
    // rectangle (and with it the appearance's box, which other readers clip
    // to) takes it in whole.
    const DPKBox bounds = AnnotateBounds(quads.data(), quads.size() / 2, highlight ? 0 : 1);
    editor->SetRect(&bounds);
    editor->SetBorderWidth(highlight ? 5.0 : 1.0);
    editor->SetColor(3, color);
    // An empty pattern is passed as null with a count of 0. A highlight has no line, so its dash
    // is not set at all.
    if (!highlight)
        editor->SetBorderDash(dashes.empty() ? nullptr : dashes.data(), int32_t(dashes.size()));
    auto* markupEditor = AnnotateQuery<IDPKTextMarkupAnnotEditor>(annotation, kDPKInterfaceTextMarkupAnnotEditor);
    if (markupEditor)
        markupEditor->SetQuadPoints(uint32_t(quads.size() / 8), quads.data());
    IDPKAppearanceStream* appearance = editor->CreateAppearanceStream();
    if (!appearance)
        return annotation;
    // The highlight's blend mode and colour are set between a save and a restore of the graphics
    // state, so they end with this drawing.
    if (highlight) {
        appearance->SaveState();
        appearance->SetBlendMode(1);
        appearance->SetFillColor(color, 3);
        for (size_t q = 0; q < quads.size(); q += 8) {
            const double* quad = quads.data() + q;
            // The corners are stored as upper left, upper right, lower left, lower right, but the
            // path must go round the edge. It therefore visits the fourth corner before the third;
            // in stored order the sides would cross and fill a bow tie.
            appearance->MoveTo(quad[0], quad[1]);
            appearance->LineTo(quad[2], quad[3]);
            appearance->LineTo(quad[6], quad[7]);
            appearance->LineTo(quad[4], quad[5]);
            appearance->ClosePath();
            appearance->Fill(1);
        }
        appearance->RestoreState();
        return annotation;
    }
    // The width here repeats the border width of 1 set above, and the dashes are the same ones;
    // the field values and the drawing have to agree.
    appearance->SaveState();
    appearance->SetLineWidth(1.0);
    appearance->SetStrokeColor(color, 3);
    if (!dashes.empty())
        appearance->SetDash(dashes.data(), uint32_t(dashes.size()), 0);
    for (size_t q = 0; q < quads.size(); q += 8) {
        const double* quad = quads.data() + q;
        // An underline runs along the quad's lower edge, a strike-out
        // through its middle.
        const double y3 = subtype == kDLAnnotStrikeOut ? (quad[3] + quad[5]) / 2 : quad[5];
        // The strike-out takes the same two heights for both ends, the upper right and the lower
        // left corner's, so it is drawn level. With the upper edge at 32 and the lower at 20 it
        // runs at 26. The underline uses each lower corner's own height and so follows a slanted
        // edge.
        const double y4 = subtype == kDLAnnotStrikeOut ? (quad[3] + quad[5]) / 2 : quad[7];
        appearance->MoveTo(quad[4], y3);
        appearance->LineTo(quad[6], y4);
    }
    // The lines of all quads gather in one path and are stroked together, unlike the highlight,
    // which fills quad by quad.
    appearance->Stroke();
    appearance->RestoreState();
    return annotation;
}

// Null or empty input adds nothing. The same points go into the ink path and into the appearance,
// so a change to one has to be made to the other as well.
IDPKAnnotation* AddStroke(IDPKAnnotList* list, const std::vector<DPKPos>& points, double width,
                          const double color[3], const MarkStamp& stamp)
{
    if (!list || points.empty())
        return nullptr;
    auto* listEditor = AnnotateQuery<IDPKAnnotListEditor>(list, kDPKInterfaceAnnotListEditor);
    IDPKAnnotation* annotation = listEditor ? listEditor->AddAnnotation(kDLAnnotInk) : nullptr;
    auto* editor = AnnotateQuery<IDPKAnnotationEditor>(annotation, kDPKInterfaceAnnotationEditor);
    auto* ink = AnnotateQuery<IDPKInkAnnotEditor>(annotation, kDPKInterfaceInkAnnotEditor);
    // Reading and editing ink are separate interfaces: this one counts the paths, the editor
    // removes and adds them. Both are needed before any field is set.
    auto* inkRead = AnnotateQuery<IDPKInkAnnot>(annotation, kDPKInterfaceInkAnnot);
    if (!editor || !ink || !inkRead)
        return nullptr;
    AnnotateStamp(annotation, stamp);
    editor->SetBorderWidth(width);
    // Any path the new annotation already has is cleared, so it ends up with the one added below.
    // Going from the last index down keeps the remaining indices valid.
    for (uint32_t i = inkRead->GetPathCount(); i > 0; --i)
        ink->RemovePath(i - 1);
    // The stroke's width lies half outside its points.
    std::vector<double> xy;
    // Flattened to x, y, x, y, the layout the bounds helper reads; it takes the number of pairs,
    // not of numbers.
    for (const DPKPos& point : points) {
        xy.push_back(point.x);
        xy.push_back(point.y);
    }
    const DPKBox bounds = AnnotateBounds(xy.data(), points.size(), width / 2);
    editor->SetRect(&bounds);
    ink->AddPath(points.data(), uint32_t(points.size()));
    if (IDPKAppearanceStream* appearance = editor->CreateAppearanceStream()) {
        appearance->SetLineWidth(width);
        appearance->SetStrokeColor(color, 3);
        // The appearance stream takes its own point type, so the points are copied over one by
        // one.
        std::vector<__DK_POS> line;
        for (const DPKPos& point : points)
            line.push_back({point.x, point.y});
        appearance->Polyline(line.data(), uint32_t(line.size()));
        appearance->Stroke();
    }
    // Set outside the appearance block, so the annotation has its colour even when no appearance
    // stream could be made.
    editor->SetColor(3, color);
    return annotation;
}

// A null list needs no test of its own: the query then gives no list editor, and the function ends
// with null before touching anything.
IDPKAnnotation* AddNote(IDPKAnnotList* list, double x, double y, const std::wstring& text, const MarkStamp& stamp)
{
    auto* listEditor = AnnotateQuery<IDPKAnnotListEditor>(list, kDPKInterfaceAnnotListEditor);
    IDPKAnnotation* note = listEditor ? listEditor->AddAnnotation(kDLAnnotText) : nullptr;
    auto* editor = AnnotateQuery<IDPKAnnotationEditor>(note, kDPKInterfaceAnnotationEditor);
    if (!editor)
        return nullptr;
    AnnotateStamp(note, stamp);
    // The order is left, top, right, bottom. A note at (100, 200) gets left 100, top 225, right
    // 129 and bottom 200.
    const DPKBox box{x, y + 25, x + 29, y};
    editor->SetRect(&box);
    editor->SetContents(text.c_str());
    // The list editor cannot be null here, since the note came from it.
    IDPKAnnotation* popup = listEditor->AddAnnotation(kDLAnnotPopup);
    auto* popupEditor = AnnotateQuery<IDPKAnnotationEditor>(popup, kDPKInterfaceAnnotationEditor);
    auto* popupLinks = AnnotateQuery<IDPKPopupAnnotEditor>(popup, kDPKInterfacePopupAnnotEditor);
    auto* noteLinks = AnnotateQuery<IDPKMarkupAnnotEditor>(note, kDPKInterfaceMarkupAnnotEditor);
    // The note is complete by now, so it is still returned when the popup cannot be set up.
    if (!popupEditor || !popupLinks || !noteLinks)
        return note;
    popupEditor->SetRect(&box);
    popupEditor->SetFlags(28);
    popupLinks->SetOpen(0);
    // Deletion uses both links: it finds the popup through the note, and recognises an orphaned
    // popup by its missing parent.
    popupLinks->SetParent(note);
    noteLinks->SetPopup(popup);
    return note;
}

// Does nothing for null or for an object without the annotation editor. Author, creation date,
// rectangle and popup stay as they are.
void ChangeNote(IDPKAnnotation* note, const std::wstring& text, const std::wstring& date)
{
    auto* editor = AnnotateQuery<IDPKAnnotationEditor>(note, kDPKInterfaceAnnotationEditor);
    if (!editor)
        return;
    editor->SetContents(text.c_str());
    editor->SetModificationDate(date.c_str());
}

int32_t DeleteAnnotation(IDPKAnnotList* list, int32_t index)
{
    auto* listEditor = AnnotateQuery<IDPKAnnotListEditor>(list, kDPKInterfaceAnnotListEditor);
    IDPKAnnotation* annotation = list ? list->GetAt(index) : nullptr;
    if (!listEditor || !annotation)
        return -1;
    // A note and its popup let go of each other first.
    auto* markup = AnnotateQuery<IDPKMarkupAnnot>(annotation, kDPKInterfaceMarkupAnnot);
    // Clearing the popup's parent is what lets the sweep below recognise it as orphaned. An
    // annotation without the markup interface or without a popup skips this step.
    if (IDPKAnnotation* popup = markup ? markup->GetPopup() : nullptr) {
        if (auto* popupLinks = AnnotateQuery<IDPKPopupAnnotEditor>(popup, kDPKInterfacePopupAnnotEditor))
            popupLinks->SetParent(nullptr);
        if (auto* links = AnnotateQuery<IDPKMarkupAnnotEditor>(annotation, kDPKInterfaceMarkupAnnotEditor))
            links->SetPopup(nullptr);
    }
    // A negative result ends the call before the sweep, though the links above have been cleared
    // by then.
    int32_t left = listEditor->RemoveAt(index);
    if (left < 0)
        return left;
    // Walks backwards so that a removal does not shift the entries still to be visited. With a
    // note at 0 and its popup at 1, removing the note moves the popup to 0, where the sweep finds
    // it. Parentless popups that belonged to other notes go too.
    for (int32_t i = list->GetCount() - 1; i >= 0; --i) {
        auto* popup = AnnotateQuery<IDPKPopupAnnot>(list->GetAt(i), kDPKInterfacePopupAnnot);
        if (popup && !popup->GetParent())
            left = listEditor->RemoveAt(i);
    }
    return left;
}

namespace {

// Now in the SDK's form: D:YYYYMMDDHHmmSS and the zone as +HH'mm'.
std::wstring AnnotateNow()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // Minutes east of UTC. The sign is printed apart from the digits, which come from the absolute
    // value: -12600 seconds are -210 minutes and give -03'30', and 19800 seconds give +05'30'.
    const long offset = local.tm_gmtoff / 60;
    // Room for the widest text every field can be given, so a number is never cut.
    char text[128];
    std::snprintf(text, sizeof text, "D:%04d%02d%02d%02d%02d%02d%c%02ld'%02ld'", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, offset < 0 ? '-' : '+',
                  (offset < 0 ? -offset : offset) / 60, (offset < 0 ? -offset : offset) % 60);
    // The text is plain ASCII, so widening it character by character is enough.
    return std::wstring(text, text + std::char_traits<char>::length(text));
}

}  // namespace

// Failures set the message and return before the save, so the file on disk is not written.
bool AnnotateFile(const std::string& path, const std::string& password, int32_t page,
                  const AnnotateRequest& request, std::ostream& out, std::string* error)
{
    // Declared before the document so that it is destroyed after it: the kit must not be shut down
    // while the document is alive.
    AnnotsKit kit;
    std::unique_ptr<CDLDoc> doc = OpenAnnotatedBook(kit, path, password, error);
    if (!doc)
        return false;
    // Tested before any edit, since the result could not be saved.
    if (doc->IsEncrypted()) {
        *error = "an encrypted file is not saved";
        return false;
    }
    if (page < 1 || page > doc->GetPageCount()) {
        *error = "no page " + std::to_string(page) + " (the file has " + std::to_string(doc->GetPageCount()) + ")";
        return false;
    }
    IDPKPage* own = doc->GetPage(page);
    IDPKAnnotList* list = own ? own->CreateAnnotList() : nullptr;
    if (!list) {
        *error = "the page cannot hold annotations";
        return false;
    }
    const MarkStamp stamp{request.author, AnnotateNow()};
    const std::string& op = request.operation;
    IDPKAnnotation* made = nullptr;
    if (op == "highlight" || op == "underline" || op == "strikeout") {
        // The request gives left, bottom, right, top; the quad wants its corners from the upper
        // left. The rectangle 10, 20, 110, 32 becomes 10 32, 110 32, 10 20, 110 20, which puts an
        // underline at height 20.
        const double l = request.rect[0], b = request.rect[1], r = request.rect[2], t = request.rect[3];
        const int32_t subtype = op == "highlight" ? kDLAnnotHighlight
                                : op == "underline" ? kDLAnnotUnderline
                                                    : kDLAnnotStrikeOut;
        const double yellow[3] = {1, 1, 0}, red[3] = {1, 0, 0};
        made = AddTextMarkup(list, subtype, {l, t, r, t, l, b, r, b},
                             request.hasColor ? request.color : (subtype == kDLAnnotHighlight ? yellow : red),
                             request.dashes, stamp);
    } else if (op == "ink") {
        const double red[3] = {1, 0, 0};
        made = AddStroke(list, request.points, request.width, request.hasColor ? request.color : red, stamp);
    } else if (op == "note") {
        made = AddNote(list, request.at[0], request.at[1], request.text, stamp);
    } else if (op == "delete") {
        if (DeleteAnnotation(list, request.index) < 0) {
            *error = "no annotation " + std::to_string(request.index) + " on page " + std::to_string(page);
            doc->ReleasePage(own, 0);
            return false;
        }
    } else {
        *error = "unknown operation " + op;
        doc->ReleasePage(own, 0);
        return false;
    }
    // Deletion makes no annotation and has reported its own failure above, so a null pointer
    // counts as an error for the other operations alone.
    if (op != "delete" && !made) {
        *error = "the " + op + " was not added (a rectangle or points are needed)";
        doc->ReleasePage(own, 0);
        return false;
    }
    // Looked up while the page is still held. The index is asked for and not taken to be the last
    // one, because a note's popup is added after the note. For a deletion the requested index is
    // reported.
    const int32_t index = made ? list->IndexOf(made) : request.index;
    doc->ReleasePage(own, 0);
    if (!doc->Save(1)) {
        *error = "the file could not be saved; it is as it was";
        return false;
    }
    out << (op == "delete" ? "deleted annotation " : "added " + op + " as annotation ") << index << " of page "
        << page << "\n";
    return true;
}

}  // namespace lectrapdf
