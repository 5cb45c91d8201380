// The PDF book's annotation store: reading, adding, editing, deleting and
// hiding the reader's marks through the PDF kit's annotation editors, the
// text under a mark, and the incremental save.
#include "engines/pdf/CMKPDFAnnotation.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "engines/base/CMKDocEngineBuilder.h"
#include "core/Device.h"
#include "core/Text.h"
#include "core/Value.h"
#include "pdf/annotations/DPKAnnotation.h"
#include "pdf/annotations/DPKAnnotationEditor.h"
#include "pdf/annotations/DPKAppearanceStream.h"
#include "pdf/content/SLKitServices.h"
#include "pdf/document/DPKDoc.h"
#include "pdf/document/DPKPage.h"

namespace {

// The flags written: print on the text marks; print, no zoom and no rotate
// on a note's popup.
constexpr int32_t kPDFAnnotPrintFlag = 4;
constexpr int32_t kPDFAnnotPopupFlags = 28;
// The border widths written: a highlight's, and an underline's or delete
// line's whatever its own width (which the drawn line uses).
constexpr double kPDFAnnotHighlightBorder = 5.0;
constexpr double kPDFAnnotLineBorder = 1.0;
// A note's box from its lower left corner.
constexpr double kPDFAnnotNoteWidth = 29;
constexpr double kPDFAnnotNoteHeight = 25;

template <class Interface>
Interface* PDFAnnotQuery(IDPKUnknown* object, int32_t number) {
    return object ? static_cast<Interface*>(object->QueryInterface(number)) : nullptr;
}

// The kit subtype of a kind the store keeps, or 0.
int32_t PDFAnnotSubtypeOfKind(int32_t kind) {
    switch (kind) {
        case CMKAnnTypeNote: return kDLAnnotText;
        case CMKAnnTypeHighlight: return kDLAnnotHighlight;
        case CMKAnnTypeUnderline: return kDLAnnotUnderline;
        case CMKAnnTypeDeleteline: return kDLAnnotStrikeOut;
        case CMKAnnTypePencil: return kDLAnnotInk;
        default: return 0;
    }
}

// A page number the kit can take.
bool PDFAnnotPageNumber(int64_t number) { return number >= 1 && number <= std::numeric_limits<int32_t>::max(); }

// The render lock and the page taken under it. The page goes back with the
// lock released (the kit takes the lock itself there), as do the kit calls
// that lock for themselves, for which unlock() lets go early.
class PDFAnnotPageHold {
public:
    PDFAnnotPageHold(IDPKDoc* document, int64_t number) : document_(document) {
        lock_.emplace();
        if (document && PDFAnnotPageNumber(number)) page_ = document->GetPage(static_cast<int32_t>(number));
    }
    ~PDFAnnotPageHold() {
        lock_.reset();
        if (page_) document_->ReleasePage(page_, 0);
    }
    PDFAnnotPageHold(const PDFAnnotPageHold&) = delete;
    PDFAnnotPageHold& operator=(const PDFAnnotPageHold&) = delete;
    IDPKPage* page() const { return page_; }
    void unlock() { lock_.reset(); }

private:
    IDPKDoc* document_;
    IDPKPage* page_ = nullptr;
    std::optional<CSLRenderLock> lock_;
};

std::u32string PDFAnnotWide(const plat::Str& text) { return plat::str::toKit(text); }
const wchar_t* PDFAnnotChars(const std::u32string& text) { return reinterpret_cast<const wchar_t*>(text.c_str()); }

// The annotation's colour: three numbers RGB, four CMYK (each channel
// (1 - c)(1 - k)), opaque; none for any other count.
std::optional<plat::Color> PDFAnnotColor(IDPKAnnotation* annot) {
    const double* c = nullptr;
    const int32_t count = annot->GetColor(&c);
    if (!c) return std::nullopt;
    const auto unit = [](double v) { return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0.0; };
    if (count == 3) return plat::Color::rgba(unit(c[0]), unit(c[1]), unit(c[2]), 1);
    if (count == 4) {
        const double k = 1 - unit(c[3]);
        return plat::Color::rgba((1 - unit(c[0])) * k, (1 - unit(c[1])) * k, (1 - unit(c[2])) * k, 1);
    }
    return std::nullopt;
}

// The first three components of the object's colour.
bool PDFAnnotComponents(const std::optional<plat::Color>& color, double out[3]) {
    if (!color) return false;
    out[0] = color->red;
    out[1] = color->green;
    out[2] = color->blue;
    return true;
}

// A finite number, or 0.
double PDFAnnotFinite(double v) { return std::isfinite(v) ? v : 0; }

// The dash array of a line style; none for solid (and unknown codes).
std::vector<double> PDFAnnotDashes(int32_t style) {
    switch (style) {
        case 2: return {8, 4};
        case 3: return {2, 5};
        case 4: return {8, 4, 2, 4};
        default: return {};
    }
}

// The line width a stroked mark's rectangle must take in beyond its
// points: half the line, at least one unit.
double PDFAnnotLineMargin(double width) { return std::max(1.0, width / 2); }

void PDFAnnotSetRect(IDPKAnnotationEditor* editor, const double box[4], double margin) {
    const DPKBox rect{box[0] - margin, box[1] + margin, box[2] + margin, box[3] - margin};
    editor->SetRect(&rect);
}

}  // namespace

CMKPDFAnnotation::CMKPDFAnnotation(IDPKDoc* document) : document_(document) {}

CMKPDFAnnotation::~CMKPDFAnnotation() = default;

// ---- The store interface ---------------------------------------------------------------

bool CMKPDFAnnotation::saveAnnotation() {
    if (bChanged() && document_ && !document_->IsEncrypted()) {
        // The document keeps its changes when the save fails: the store stays
        // changed, so that a later save writes them.
        if (!document_->Save(1)) return false;
    }
    // The rest is saved; a reader's change that never reached its page is
    // not in the file, and the answer says so.
    const bool kept = CMKDocAnnotation::saveAnnotation();
    return kept && !bEditRefused_;
}

bool CMKPDFAnnotation::addAnnot(const std::shared_ptr<CMKAnnotationObject>& annotation) {
    if (!annotation || !document_ || document_->IsEncrypted()) return false;
    CMKDocAnnotation::addAnnot(annotation);
    return addAnnotation(annotation);
}

void CMKPDFAnnotation::updateAnnObject(const std::shared_ptr<CMKAnnotationObject>& annotation) {
    if (!annotation || !document_ || document_->IsEncrypted()) return;
    CMKDocAnnotation::updateAnnObject(annotation);
    if (!editAnnot(annotation)) bEditRefused_ = true;
}

bool CMKPDFAnnotation::deleteAnnot(const std::shared_ptr<CMKAnnotationObject>& annotation) {
    if (!annotation || !document_ || document_->IsEncrypted()) return false;
    CMKDocAnnotation::deleteAnnot(annotation);
    return deleteAnnotation(annotation);
}

void CMKPDFAnnotation::hiddenAnnot(int64_t pageNumber) {
    if (!document_ || document_->IsEncrypted()) return;
    PDFAnnotPageHold hold(document_, pageNumber);
    IDPKAnnotList* list = hold.page() ? hold.page()->GetAnnotList() : nullptr;
    for (int32_t i = 0; list && i < list->GetCount(); ++i) {
        IDPKAnnotation* annot = list->GetAt(i);
        if (!annot) continue;
        switch (annot->GetSubtype()) {
            case kDLAnnotText:
            case kDLAnnotPopup:
            case kDLAnnotHighlight:
            case kDLAnnotUnderline:
            case kDLAnnotStrikeOut:
            case kDLAnnotInk: annot->SetVisible(0); break;
            default: break;
        }
    }
}

// ---- Reading -----------------------------------------------------------------------------

std::shared_ptr<CMKAnnotationObjects> CMKPDFAnnotation::getAnnObjectsfromPageWithViewRectWithPageRect(
    int64_t pageNumber, plat::Rect viewRect, plat::Rect pageRect) {
    if (!document_) return nullptr;
    // A view or page without size gives no scale (and no objects).
    const double scale = std::min(pageRect.size.width / viewRect.size.width,
                                  pageRect.size.height / viewRect.size.height);
    if (!std::isfinite(scale) || !(scale > 0)) return nullptr;
    PDFAnnotPageHold hold(document_, pageNumber);
    IDPKAnnotList* list = hold.page() ? hold.page()->GetAnnotList() : nullptr;
    if (!list) return nullptr;
    auto objects = std::make_shared<CMKAnnotationObjects>();
    plat::Array* array = objects->annObjects().get();
    for (int32_t i = 0; i < list->GetCount(); ++i) {
        IDPKAnnotation* annot = list->GetAt(i);
        if (!annot) continue;
        switch (annot->GetSubtype()) {
            case kDLAnnotText:
                getNote(annot, pageNumber, i, pageRect, scale, array);
                break;
            case kDLAnnotHighlight:
                getHightLight(annot, pageNumber, i, pageRect, scale, array);
                break;
            case kDLAnnotUnderline:
                getUnderline(annot, pageNumber, i, pageRect, scale, array);
                break;
            case kDLAnnotStrikeOut:
                getCrossline(annot, pageNumber, i, pageRect, scale, array);
                break;
            case kDLAnnotInk:
                getPencil(annot, pageNumber, i, pageRect, scale, array);
                break;
            default: break;
        }
    }
    return objects->getAnnotationCount() > 0 ? objects : nullptr;
}

void CMKPDFAnnotation::readTextMark(const std::shared_ptr<CMKAnnTextBlockObject>& object, IDPKAnnotation* annot,
                                    int64_t page, int64_t index, plat::Rect pageRect, double scale,
                                    plat::Array* array) {
    object->setNPageNumber(page);
    object->setNIndex(static_cast<uint64_t>(index));
    auto rects = plat::Array::make();
    auto views = plat::Array::make();
    const double* quads = nullptr;
    auto* markup = PDFAnnotQuery<IDPKTextMarkupAnnot>(annot, kDPKInterfaceTextMarkupAnnot);
    const uint32_t count = markup ? markup->GetQuadPoints(&quads) : 0;
    const double bottom = pageRect.origin.y + pageRect.size.height;
    for (uint32_t q = 0; quads && q < count; ++q) {
        const double* p = quads + size_t(q) * 8;
        const double x1 = p[0], y1 = p[1], x2 = p[2], y3 = p[5];
        rects->push(plat::Rect(x1, y1, x2 - x1, y3 - y1));
        views->push(plat::Rect((x1 - pageRect.origin.x) / scale, (bottom - y1) / scale, (x2 - x1) / scale,
                               (y1 - y3) / scale));
    }
    object->setRectsArray(rects);
    object->setDataArray(views);
    object->setColor(PDFAnnotColor(annot));
    if (auto* line = dynamic_cast<CMKAnnLineObject*>(object.get())) {
        line->setWidth(static_cast<float>(annot->GetBorderWidth()));
        setAnnotInfoLineStyleToObject(annot, line);
    }
    setAnnotInfofromIDPKToObject(annot, object.get());
    array->push(plat::Value(std::static_pointer_cast<plat::Object>(object)));
}

void CMKPDFAnnotation::getHightLight(IDPKAnnotation* annot, int64_t page, int64_t index, plat::Rect pageRect,
                                     double scale, plat::Array* array) {
    readTextMark(std::make_shared<CMKAnnHighlightObject>(), annot, page, index, pageRect, scale, array);
}

void CMKPDFAnnotation::getUnderline(IDPKAnnotation* annot, int64_t page, int64_t index, plat::Rect pageRect,
                                    double scale, plat::Array* array) {
    readTextMark(std::make_shared<CMKAnnUnderlineObject>(), annot, page, index, pageRect, scale, array);
}

void CMKPDFAnnotation::getCrossline(IDPKAnnotation* annot, int64_t page, int64_t index, plat::Rect pageRect,
                                    double scale, plat::Array* array) {
    readTextMark(std::make_shared<CMKAnnCrosslineObject>(), annot, page, index, pageRect, scale, array);
}

void CMKPDFAnnotation::getPencil(IDPKAnnotation* annot, int64_t page, int64_t index, plat::Rect pageRect, double scale,
                                 plat::Array* array) {
    auto* ink = PDFAnnotQuery<IDPKInkAnnot>(annot, kDPKInterfaceInkAnnot);
    const DPKPos* points = nullptr;
    // Only the first ink list is the reader's stroke; a stroke without
    // points is not one.
    const uint32_t count = ink && ink->GetPathCount() > 0 ? ink->GetPath(0, &points) : 0;
    if (!points || count == 0) return;
    auto pagePoints = plat::Array::make();
    auto views = plat::Array::make();
    const double bottom = pageRect.origin.y + pageRect.size.height;
    for (uint32_t i = 0; i < count; ++i) {
        pagePoints->push(plat::Point{points[i].x, points[i].y});
        views->push(plat::Point{(points[i].x - pageRect.origin.x) / scale, (bottom - points[i].y) / scale});
    }
    auto object = std::make_shared<CMKAnnPencilObject>();
    object->setNPageNumber(page);
    object->setNIndex(static_cast<uint64_t>(index));
    object->setArrayPoints(pagePoints);
    object->setDataArray(views);
    object->setColor(PDFAnnotColor(annot));
    object->setWidth(static_cast<float>(annot->GetBorderWidth()));
    object->setBDone(true);
    setAnnotInfofromIDPKToObject(annot, object.get());
    array->push(plat::Value(std::static_pointer_cast<plat::Object>(object)));
}

void CMKPDFAnnotation::getNote(IDPKAnnotation* annot, int64_t page, int64_t index, plat::Rect, double,
                               plat::Array* array) {
    auto object = std::make_shared<CMKAnnNoteObject>();
    object->setNPageNumber(page);
    object->setNIndex(static_cast<uint64_t>(index));
    if (auto contents = CMKDocEngineBuilder::WCharArrayToNSString(annot->GetContents()))
        object->setStrContent(*contents);
    object->setBAddedNew(false);
    setAnnotInfofromIDPKToObject(annot, object.get());
    // Rect's first and second numbers, which the kit answers as left and
    // bottom.
    DPKBox rect;
    annot->GetRect(&rect);
    object->setPtPosition(plat::Point{PDFAnnotFinite(rect.left), PDFAnnotFinite(rect.bottom)});
    array->push(plat::Value(std::static_pointer_cast<plat::Object>(object)));
}

void CMKPDFAnnotation::setAnnotInfofromIDPKToObject(IDPKAnnotation* annot, CMKAnnotationObject* object) {
    auto* markup = PDFAnnotQuery<IDPKMarkupAnnot>(annot, kDPKInterfaceMarkupAnnot);
    if (!markup) return;
    if (auto title = CMKDocEngineBuilder::WCharArrayToNSString(markup->GetTitle())) object->setAuthor(*title);
    auto date = CMKDocEngineBuilder::WCharArrayToNSString(markup->GetCreationDate());
    // "D:YYYYMMDDHHmmSS" and more: the zone that follows is not read.
    if (!date || date->size() <= 15) return;
    const plat::Str& d = *date;
    object->setCreatedTime(d.substr(2, 4) + u"-" + d.substr(6, 2) + u"-" + d.substr(8, 2) + u" " + d.substr(10, 2) +
                           u":" + d.substr(12, 2) + u":" + d.substr(14, 2));
}

void CMKPDFAnnotation::setAnnotInfoLineStyleToObject(IDPKAnnotation* annot, CMKAnnotationObject* object) {
    auto* line = dynamic_cast<CMKAnnLineObject*>(object);
    if (!line || (object->nType() != CMKAnnTypeUnderline && object->nType() != CMKAnnTypeDeleteline)) return;
    const double* dashes = nullptr;
    const int32_t count = annot->GetBorderDash(&dashes);
    // Without a dash array the object keeps its style.
    if (!dashes) return;
    if (count <= 1) line->setStyle(1);
    else if (count == 2) line->setStyle(dashes[0] >= dashes[1] ? 2 : 3);
    else line->setStyle(4);
}

// ---- Adding ------------------------------------------------------------------------------

bool CMKPDFAnnotation::addAnnotation(const std::shared_ptr<CMKAnnotationObject>& annotation) {
    if (!document_ || PDFAnnotSubtypeOfKind(annotation->nType()) == 0) return false;
    PDFAnnotPageHold hold(document_, annotation->nPageNumber());
    if (!hold.page()) return false;
    IDPKAnnotList* list = hold.page()->GetAnnotList();
    if (!list) list = hold.page()->CreateAnnotList();
    if (!list) return false;
    // New annotations are appended.
    annotation->setNIndex(static_cast<uint64_t>(std::max(list->GetCount(), 0)));
    switch (annotation->nType()) {
        case CMKAnnTypeNote: return addNote(annotation, list);
        case CMKAnnTypeHighlight: return addHighLight(annotation, list);
        case CMKAnnTypeUnderline: return addUnderLine(annotation, list);
        case CMKAnnTypeDeleteline: return addCrossLine(annotation, list);
        case CMKAnnTypePencil: return addPencil(annotation, list);
        default: return false;
    }
}

IDPKAnnotation* CMKPDFAnnotation::addBaseAnnotInfo(IDPKAnnotList* list, int32_t subtype) {
    auto* listEditor = PDFAnnotQuery<IDPKAnnotListEditor>(list, kDPKInterfaceAnnotListEditor);
    IDPKAnnotation* annot = listEditor ? listEditor->AddAnnotation(subtype) : nullptr;
    if (!annot) return nullptr;
    auto* editor = PDFAnnotQuery<IDPKAnnotationEditor>(annot, kDPKInterfaceAnnotationEditor);
    auto* markup = PDFAnnotQuery<IDPKMarkupAnnotEditor>(editor, kDPKInterfaceMarkupAnnotEditor);
    if (markup) {
        const std::u32string author = PDFAnnotWide(plat::str::fromUtf8(plat::Device::profile().deviceName));
        const std::u32string date = PDFAnnotWide(plat::str::fromUtf8(getCurrentTime()));
        markup->SetTitle(PDFAnnotChars(author));
        markup->SetCreationDate(PDFAnnotChars(date));
    }
    return annot;
}

namespace {

// Whether the text mark has rectangles, the pencil points.
bool PDFAnnotHasRects(const std::shared_ptr<CMKAnnotationObject>& annotation) {
    auto* text = dynamic_cast<CMKAnnTextBlockObject*>(annotation.get());
    return text && text->rectsArray() && !text->rectsArray()->empty();
}

bool PDFAnnotHasPoints(const std::shared_ptr<CMKAnnotationObject>& annotation) {
    auto* pencil = dynamic_cast<CMKAnnPencilObject*>(annotation.get());
    return pencil && pencil->arrayPoints() && !pencil->arrayPoints()->empty();
}

// The new annotation stays when its kind's routine wrote it; otherwise it
// leaves the list again (a new one leaves no trace in the file).
bool PDFAnnotKeepOrRemove(IDPKAnnotList* list, IDPKAnnotation* annot, bool written) {
    if (written) return true;
    auto* listEditor = PDFAnnotQuery<IDPKAnnotListEditor>(list, kDPKInterfaceAnnotListEditor);
    const int32_t index = list->IndexOf(annot);
    if (listEditor && index >= 0) listEditor->RemoveAt(index);
    return false;
}

}  // namespace

bool CMKPDFAnnotation::addHighLight(const std::shared_ptr<CMKAnnotationObject>& annotation, IDPKAnnotList* list) {
    if (!PDFAnnotHasRects(annotation)) return false;
    IDPKAnnotation* annot = addBaseAnnotInfo(list, kDLAnnotHighlight);
    return annot && PDFAnnotKeepOrRemove(list, annot, editHighLightWithAnnotListWithAnnot(annotation, list, annot));
}

bool CMKPDFAnnotation::addUnderLine(const std::shared_ptr<CMKAnnotationObject>& annotation, IDPKAnnotList* list) {
    if (!PDFAnnotHasRects(annotation)) return false;
    IDPKAnnotation* annot = addBaseAnnotInfo(list, kDLAnnotUnderline);
    return annot && PDFAnnotKeepOrRemove(list, annot, editUnderLineWithAnnotListWithAnnot(annotation, list, annot));
}

bool CMKPDFAnnotation::addCrossLine(const std::shared_ptr<CMKAnnotationObject>& annotation, IDPKAnnotList* list) {
    if (!PDFAnnotHasRects(annotation)) return false;
    IDPKAnnotation* annot = addBaseAnnotInfo(list, kDLAnnotStrikeOut);
    return annot && PDFAnnotKeepOrRemove(list, annot, editCrossLineWithAnnotListWithAnnot(annotation, list, annot));
}

bool CMKPDFAnnotation::addPencil(const std::shared_ptr<CMKAnnotationObject>& annotation, IDPKAnnotList* list) {
    if (!PDFAnnotHasPoints(annotation)) return false;
    IDPKAnnotation* annot = addBaseAnnotInfo(list, kDLAnnotInk);
    return annot && PDFAnnotKeepOrRemove(list, annot, editPencilWithAnnotListWithAnnot(annotation, list, annot));
}

bool CMKPDFAnnotation::addNote(const std::shared_ptr<CMKAnnotationObject>& annotation, IDPKAnnotList* list) {
    auto* note = dynamic_cast<CMKAnnNoteObject*>(annotation.get());
    if (!note) return false;
    IDPKAnnotation* annot = addBaseAnnotInfo(list, kDLAnnotText);
    auto* editor = PDFAnnotQuery<IDPKAnnotationEditor>(annot, kDPKInterfaceAnnotationEditor);
    if (!editor) return false;
    note->setBAddedNew(false);
    const double x = PDFAnnotFinite(note->ptPosition().x), y = PDFAnnotFinite(note->ptPosition().y);
    const DPKBox box{x, y + kPDFAnnotNoteHeight, x + kPDFAnnotNoteWidth, y};
    editor->SetRect(&box);
    const std::u32string contents = PDFAnnotWide(note->strContent());
    editor->SetContents(PDFAnnotChars(contents));
    // The icon the reader shows (AnnNoteView's closed note), so that other
    // readers draw it too: a yellow sheet with its top right corner folded
    // and three lines, in page space (y up) over the box.
    if (IDPKAppearanceStream* appearance = editor->CreateAppearanceStream()) {
        const double top = y + kPDFAnnotNoteHeight, right = x + kPDFAnnotNoteWidth;
        const double fold = std::min(kPDFAnnotNoteWidth, kPDFAnnotNoteHeight) / 3;
        const double sheet[3] = {1, 0.86, 0.3}, ink[3] = {0.55, 0.42, 0.1};
        appearance->SaveState();
        appearance->SetFillColor(sheet, 3);
        appearance->MoveTo(x + 1, top - 1);
        appearance->LineTo(right - 1 - fold, top - 1);
        appearance->LineTo(right - 1, top - 1 - fold);
        appearance->LineTo(right - 1, y + 1);
        appearance->LineTo(x + 1, y + 1);
        appearance->ClosePath();
        appearance->Fill(1);
        appearance->SetStrokeColor(ink, 3);
        appearance->SetLineWidth(1);
        for (int line = 1; line <= 3; ++line) {
            const double below = kPDFAnnotNoteHeight * line / 4.5 + 3;
            appearance->MoveTo(x + 5, top - below);
            appearance->LineTo(right - 6, top - below);
        }
        appearance->Stroke();
        appearance->RestoreState();
    }
    // Its popup: the same box, closed, linked both ways.
    auto* listEditor = PDFAnnotQuery<IDPKAnnotListEditor>(list, kDPKInterfaceAnnotListEditor);
    IDPKAnnotation* popup = listEditor ? listEditor->AddAnnotation(kDLAnnotPopup) : nullptr;
    auto* popupEditor = PDFAnnotQuery<IDPKAnnotationEditor>(popup, kDPKInterfaceAnnotationEditor);
    auto* popupLinks = PDFAnnotQuery<IDPKPopupAnnotEditor>(popup, kDPKInterfacePopupAnnotEditor);
    auto* noteLinks = PDFAnnotQuery<IDPKMarkupAnnotEditor>(annot, kDPKInterfaceMarkupAnnotEditor);
    if (popupEditor && popupLinks && noteLinks) {
        popupEditor->SetRect(&box);
        popupEditor->SetFlags(kPDFAnnotPopupFlags);
        popupLinks->SetOpen(0);
        popupLinks->SetParent(annot);
        noteLinks->SetPopup(popup);
    }
    return true;
}

// ---- Editing -----------------------------------------------------------------------------

bool CMKPDFAnnotation::editAnnot(const std::shared_ptr<CMKAnnotationObject>& annotation) {
    const int32_t subtype = PDFAnnotSubtypeOfKind(annotation->nType());
    if (!document_ || subtype == 0) return false;
    PDFAnnotPageHold hold(document_, annotation->nPageNumber());
    IDPKAnnotList* list = hold.page() ? hold.page()->GetAnnotList() : nullptr;
    if (!list || annotation->nIndex() >= static_cast<uint64_t>(std::max(list->GetCount(), 0))) return false;
    IDPKAnnotation* annot = list->GetAt(static_cast<int32_t>(annotation->nIndex()));
    // Another kind at that place (an index gone stale, another tool's
    // annotation) is never touched.
    if (!annot || annot->GetSubtype() != subtype) return false;
    if (annotation->nType() != CMKAnnTypeNote) {
        if (auto* editor = PDFAnnotQuery<IDPKAnnotationEditor>(annot, kDPKInterfaceAnnotationEditor))
            editor->DeleteAppearanceStream();
    }
    editBaseAnnotInfo(annot);
    switch (annotation->nType()) {
        case CMKAnnTypeNote: return editNoteWithAnnotListWithAnnot(annotation, list, annot);
        case CMKAnnTypeHighlight: return editHighLightWithAnnotListWithAnnot(annotation, list, annot);
        case CMKAnnTypeUnderline: return editUnderLineWithAnnotListWithAnnot(annotation, list, annot);
        case CMKAnnTypeDeleteline: return editCrossLineWithAnnotListWithAnnot(annotation, list, annot);
        case CMKAnnTypePencil: return editPencilWithAnnotListWithAnnot(annotation, list, annot);
        default: return false;
    }
}

void CMKPDFAnnotation::editBaseAnnotInfo(IDPKAnnotation*) {}

bool CMKPDFAnnotation::getBoundaryfromRectArrayToQuadArray(const plat::Array& rects, std::vector<double>* quads,
                                                           double box[4]) {
    quads->clear();
    for (const plat::Value& value : rects.items()) {
        const plat::Rect r = value.toRect();
        const double x = PDFAnnotFinite(r.origin.x), y = PDFAnnotFinite(r.origin.y);
        const double w = PDFAnnotFinite(r.size.width), h = PDFAnnotFinite(r.size.height);
        // p1 (x, y), p2 (x + w, y), p3 (x, y + h), p4 (x + w, y + h).
        quads->insert(quads->end(), {x, y, x + w, y, x, y + h, x + w, y + h});
    }
    if (quads->empty()) return false;
    // The box of every corner: for rectangles given top down (the
    // selection's) the smallest x1, largest y1, largest x2 and smallest y3;
    // one given bottom up still lies inside it, as the kit requires of the
    // quads.
    box[0] = box[2] = (*quads)[0];
    box[1] = box[3] = (*quads)[1];
    for (size_t i = 0; i < quads->size(); i += 2) {
        box[0] = std::min(box[0], (*quads)[i]);
        box[2] = std::max(box[2], (*quads)[i]);
        box[1] = std::max(box[1], (*quads)[i + 1]);
        box[3] = std::min(box[3], (*quads)[i + 1]);
    }
    return true;
}

bool CMKPDFAnnotation::getBoundaryfromPointArrayToDPKPoints(const plat::Array& points, std::vector<double>* xy,
                                                            double box[4]) {
    xy->clear();
    for (const plat::Value& value : points.items()) {
        const plat::Point p = value.toPoint();
        xy->push_back(PDFAnnotFinite(p.x));
        xy->push_back(PDFAnnotFinite(p.y));
    }
    if (xy->empty()) return false;
    box[0] = box[2] = (*xy)[0];
    box[1] = box[3] = (*xy)[1];
    for (size_t i = 0; i < xy->size(); i += 2) {
        box[0] = std::min(box[0], (*xy)[i]);
        box[2] = std::max(box[2], (*xy)[i]);
        box[1] = std::max(box[1], (*xy)[i + 1]);
        box[3] = std::min(box[3], (*xy)[i + 1]);
    }
    return true;
}

bool CMKPDFAnnotation::editHighLightWithAnnotListWithAnnot(const std::shared_ptr<CMKAnnotationObject>& annotation,
                                                           IDPKAnnotList*, IDPKAnnotation* annot) {
    auto* text = dynamic_cast<CMKAnnTextBlockObject*>(annotation.get());
    auto* editor = PDFAnnotQuery<IDPKAnnotationEditor>(annot, kDPKInterfaceAnnotationEditor);
    std::vector<double> quads;
    double box[4];
    if (!text || !editor || !text->rectsArray() || !getBoundaryfromRectArrayToQuadArray(*text->rectsArray(), &quads, box))
        return false;
    double color[3] = {0, 0, 0};
    const bool colored = PDFAnnotComponents(annotation->color(), color);
    editor->SetFlags(kPDFAnnotPrintFlag);
    PDFAnnotSetRect(editor, box, 0);
    editor->SetBorderWidth(kPDFAnnotHighlightBorder);
    if (colored) editor->SetColor(3, color);
    // A mark whose quads the kit refuses is no mark.
    auto* markup = PDFAnnotQuery<IDPKTextMarkupAnnotEditor>(annot, kDPKInterfaceTextMarkupAnnotEditor);
    if (!markup || !markup->SetQuadPoints(static_cast<uint32_t>(quads.size() / 8), quads.data())) return false;
    if (IDPKAppearanceStream* appearance = editor->CreateAppearanceStream()) {
        appearance->SaveState();
        appearance->SetBlendMode(1);
        if (colored) appearance->SetFillColor(color, 3);
        for (size_t q = 0; q < quads.size(); q += 8) {
            const double* p = quads.data() + q;
            appearance->MoveTo(p[0], p[1]);
            appearance->LineTo(p[2], p[3]);
            appearance->LineTo(p[6], p[7]);
            appearance->LineTo(p[4], p[5]);
            appearance->ClosePath();
            appearance->Fill(1);
        }
        appearance->RestoreState();
    }
    return true;
}

bool CMKPDFAnnotation::editLine(const std::shared_ptr<CMKAnnotationObject>& annotation, IDPKAnnotation* annot,
                                bool mid) {
    auto* line = dynamic_cast<CMKAnnLineObject*>(annotation.get());
    auto* editor = PDFAnnotQuery<IDPKAnnotationEditor>(annot, kDPKInterfaceAnnotationEditor);
    std::vector<double> quads;
    double box[4];
    if (!line || !editor || !line->rectsArray() || !getBoundaryfromRectArrayToQuadArray(*line->rectsArray(), &quads, box))
        return false;
    double color[3] = {0, 0, 0};
    const bool colored = PDFAnnotComponents(annotation->color(), color);
    const double width = line->width();
    const std::vector<double> dashes = PDFAnnotDashes(line->style());
    editor->SetFlags(kPDFAnnotPrintFlag);
    // The line is stroked half outside the quads: the rectangle (and the
    // appearance's box, which other readers clip to) takes it in.
    PDFAnnotSetRect(editor, box, PDFAnnotLineMargin(width));
    editor->SetBorderWidth(kPDFAnnotLineBorder);
    if (colored) editor->SetColor(3, color);
    editor->SetBorderDash(dashes.empty() ? nullptr : dashes.data(), static_cast<int32_t>(dashes.size()));
    // A mark whose quads the kit refuses is no mark.
    auto* markup = PDFAnnotQuery<IDPKTextMarkupAnnotEditor>(annot, kDPKInterfaceTextMarkupAnnotEditor);
    if (!markup || !markup->SetQuadPoints(static_cast<uint32_t>(quads.size() / 8), quads.data())) return false;
    if (IDPKAppearanceStream* appearance = editor->CreateAppearanceStream()) {
        appearance->SaveState();
        appearance->SetLineWidth(width);
        if (colored) appearance->SetStrokeColor(color, 3);
        if (!dashes.empty()) appearance->SetDash(dashes.data(), static_cast<uint32_t>(dashes.size()), 0);
        for (size_t q = 0; q < quads.size(); q += 8) {
            const double* p = quads.data() + q;
            // An underline from p3 to p4; a delete line through the middle of
            // the quad's height.
            const double y = mid ? (p[3] + p[5]) / 2 : p[5];
            appearance->MoveTo(p[4], y);
            appearance->LineTo(p[6], mid ? y : p[7]);
        }
        appearance->Stroke();
        appearance->RestoreState();
    }
    return true;
}

bool CMKPDFAnnotation::editUnderLineWithAnnotListWithAnnot(const std::shared_ptr<CMKAnnotationObject>& annotation,
                                                           IDPKAnnotList*, IDPKAnnotation* annot) {
    return editLine(annotation, annot, false);
}

bool CMKPDFAnnotation::editCrossLineWithAnnotListWithAnnot(const std::shared_ptr<CMKAnnotationObject>& annotation,
                                                           IDPKAnnotList*, IDPKAnnotation* annot) {
    return editLine(annotation, annot, true);
}

bool CMKPDFAnnotation::editPencilWithAnnotListWithAnnot(const std::shared_ptr<CMKAnnotationObject>& annotation,
                                                        IDPKAnnotList*, IDPKAnnotation* annot) {
    auto* pencil = dynamic_cast<CMKAnnPencilObject*>(annotation.get());
    auto* editor = PDFAnnotQuery<IDPKAnnotationEditor>(annot, kDPKInterfaceAnnotationEditor);
    auto* ink = PDFAnnotQuery<IDPKInkAnnotEditor>(annot, kDPKInterfaceInkAnnotEditor);
    auto* inkRead = PDFAnnotQuery<IDPKInkAnnot>(annot, kDPKInterfaceInkAnnot);
    std::vector<double> xy;
    double box[4];
    if (!pencil || !editor || !ink || !inkRead || !pencil->arrayPoints() ||
        !getBoundaryfromPointArrayToDPKPoints(*pencil->arrayPoints(), &xy, box))
        return false;
    const double width = pencil->width();
    editor->SetBorderWidth(width);
    for (uint32_t i = inkRead->GetPathCount(); i > 0; --i) ink->RemovePath(i - 1);
    // The stroke's width lies half outside its points.
    PDFAnnotSetRect(editor, box, width / 2);
    std::vector<DPKPos> points;
    std::vector<__DK_POS> line;
    for (size_t i = 0; i < xy.size(); i += 2) {
        points.push_back(DPKPos{xy[i], xy[i + 1]});
        line.push_back(__DK_POS{xy[i], xy[i + 1]});
    }
    ink->AddPath(points.data(), static_cast<uint32_t>(points.size()));
    double color[3] = {0, 0, 0};
    const bool colored = PDFAnnotComponents(annotation->color(), color);
    if (IDPKAppearanceStream* appearance = editor->CreateAppearanceStream()) {
        appearance->SetLineWidth(width);
        if (colored) appearance->SetStrokeColor(color, 3);
        appearance->Polyline(line.data(), static_cast<uint32_t>(line.size()));
        appearance->Stroke();
    }
    if (colored) editor->SetColor(3, color);
    return true;
}

bool CMKPDFAnnotation::editNoteWithAnnotListWithAnnot(const std::shared_ptr<CMKAnnotationObject>& annotation,
                                                      IDPKAnnotList*, IDPKAnnotation* annot) {
    auto* note = dynamic_cast<CMKAnnSimpleTextObject*>(annotation.get());
    auto* editor = PDFAnnotQuery<IDPKAnnotationEditor>(annot, kDPKInterfaceAnnotationEditor);
    if (!note || !editor) return false;
    const std::u32string contents = PDFAnnotWide(note->strContent());
    const std::u32string date = PDFAnnotWide(plat::str::fromUtf8(getCurrentTime()));
    editor->SetContents(PDFAnnotChars(contents));
    editor->SetModificationDate(PDFAnnotChars(date));
    return true;
}

// ---- Deleting ----------------------------------------------------------------------------

bool CMKPDFAnnotation::deleteAnnotation(const std::shared_ptr<CMKAnnotationObject>& annotation) {
    const int32_t subtype = PDFAnnotSubtypeOfKind(annotation->nType());
    if (!document_ || document_->IsEncrypted() || subtype == 0 || annotation->nPageNumber() < 1) return false;
    PDFAnnotPageHold hold(document_, annotation->nPageNumber());
    IDPKAnnotList* list = hold.page() ? hold.page()->GetAnnotList() : nullptr;
    if (!list || annotation->nIndex() >= static_cast<uint64_t>(std::max(list->GetCount(), 0))) return false;
    const auto index = static_cast<int32_t>(annotation->nIndex());
    IDPKAnnotation* annot = list->GetAt(index);
    auto* listEditor = PDFAnnotQuery<IDPKAnnotListEditor>(list, kDPKInterfaceAnnotListEditor);
    if (!annot || !listEditor || annot->GetSubtype() != subtype) return false;

    // The popup that belongs to it: the one it names, when that popup has
    // no other parent. Popups of other annotations (or of none) stay.
    int32_t popupIndex = -1;
    auto* markup = PDFAnnotQuery<IDPKMarkupAnnot>(annot, kDPKInterfaceMarkupAnnot);
    if (IDPKAnnotation* popup = markup ? markup->GetPopup() : nullptr) {
        auto* popupRead = PDFAnnotQuery<IDPKPopupAnnot>(popup, kDPKInterfacePopupAnnot);
        IDPKAnnotation* parent = popupRead ? popupRead->GetParent() : nullptr;
        if (popupRead && (!parent || parent == annot)) {
            popupIndex = list->IndexOf(popup);
            if (auto* popupLinks = PDFAnnotQuery<IDPKPopupAnnotEditor>(popup, kDPKInterfacePopupAnnotEditor)) {
                popupLinks->SetOpen(0);
                popupLinks->SetParent(nullptr);
            }
        }
        if (auto* links = PDFAnnotQuery<IDPKMarkupAnnotEditor>(annot, kDPKInterfaceMarkupAnnotEditor))
            links->SetPopup(nullptr);
    }

    // The higher place first, so that both places are those of the list as
    // it was.
    std::vector<int32_t> places{index};
    if (popupIndex >= 0 && popupIndex != index) places.push_back(popupIndex);
    std::sort(places.rbegin(), places.rend());
    std::vector<uint64_t> removed;
    for (int32_t place : places) {
        if (listEditor->RemoveAt(place) < 0) {
            // Only the annotation's own removal decides the answer.
            if (place == index) return false;
            continue;
        }
        removed.push_back(static_cast<uint64_t>(place));
    }
    removedIndexes_ = std::move(removed);
    return true;
}

// ---- The text under a mark ---------------------------------------------------------------

std::shared_ptr<CMKPageTextObject> CMKPDFAnnotation::getContentTextforAnnObject(
    const std::shared_ptr<CMKAnnotationObject>& annotation) {
    auto* text = dynamic_cast<CMKAnnTextBlockObject*>(annotation.get());
    if (!document_ || !text || !text->rectsArray() || text->rectsArray()->empty()) return nullptr;
    PDFAnnotPageHold hold(document_, annotation->nPageNumber());
    if (!hold.page()) return nullptr;
    // The page's text selection takes the render lock itself.
    hold.unlock();
    const auto integer = [](double v) {
        if (!std::isfinite(v)) return int32_t(0);
        return static_cast<int32_t>(std::clamp(std::trunc(v), -2147483648.0, 2147483647.0));
    };
    plat::Str content;
    for (const plat::Value& value : text->rectsArray()->items()) {
        const plat::Rect r = value.toRect();
        double x = PDFAnnotFinite(r.origin.x), y = PDFAnnotFinite(r.origin.y);
        double w = PDFAnnotFinite(r.size.width), h = PDFAnnotFinite(r.size.height);
        if (w < 0) {
            x += w;
            w = -w;
        }
        if (h < 0) {
            y += h;
            h = -h;
        }
        // Across the middle of a line; down the middle of a column of
        // vertical text.
        double x1 = x + 1, y1 = y + h / 2, x2 = x + w - 1, y2 = y + h / 2;
        if (w < h) {
            y1 = y + 1;
            x2 = x + w / 2;
            y2 = y + h - 1;
        }
        const DPKBox* rects = nullptr;
        const wchar_t* found = nullptr;
        int32_t count = 0, length = 0;
        if (hold.page()->GetSelectedText(integer(x1), integer(y1), integer(x2), integer(y2), 2, 1, &rects, &count,
                                         &found, &length) &&
            found && length > 0)
            content += plat::str::fromKit(reinterpret_cast<const char32_t*>(found), static_cast<size_t>(length));
    }
    if (content.empty()) return nullptr;
    auto object = std::make_shared<CMKPageTextObject>();
    object->setStrContent(content);
    return object;
}

// ---- Dates -------------------------------------------------------------------------------

std::string CMKPDFAnnotation::getCurrentTime() {
    const plat::Date now = plat::Date::now();
    std::string date = "D:" + plat::DateFormat("yyyyMMddHHmmss").format(now);
    // The zone as +hhmm, written +hh'mm'.
    const std::string zone = plat::DateFormat("Z").format(now);
    if (zone.size() == 5) date += zone.substr(0, 3) + "'" + zone.substr(3, 2) + "'";
    return date;
}
