#include "pdf/annotations/DLAnnotationEditor.h"

#include "pdf/annotations/DLAnnotList.h"
#include "pdf/annotations/DLAnnotationKinds.h"
#include "pdf/annotations/DLAppearanceStream.h"
#include "pdf/document/DLDoc.h"
#include "pdf/document/DLNames.h"
#include "pdf/parser/OLDict.h"
#include "pdf/parser/OLObject.h"

#include <algorithm>
#include <memory>

namespace {

DLText EditorText(const wchar_t* text) { return text ? DLText(std::wstring(text)) : DLText(); }

}  // namespace

CDLAnnotation* DLAnnotationOf(IDPKAnnotation* annotation)
{
    return annotation ? static_cast<CDLAnnotation*>(annotation->QueryInterface(kDPKInterfaceObject)) : nullptr;
}

// ---- CDLAnnotationEditor ----

void* CDLAnnotationEditor::QueryInterface(int32_t interfaceNumber)
{
    return m_annotation ? m_annotation->QueryInterface(interfaceNumber) : nullptr;
}

void* CDLAnnotationEditor::QueryEditor(int32_t interfaceNumber)
{
    return interfaceNumber == kDPKInterfaceAnnotationEditor ? static_cast<IDPKAnnotationEditor*>(this) : nullptr;
}

void CDLAnnotationEditor::MarkModified() { m_annotation->MarkModified(); }

void CDLAnnotationEditor::SetFlags(int32_t flags)
{
    m_annotation->SetFlags(flags);
    MarkModified();
}

void CDLAnnotationEditor::SetName(const wchar_t* name)
{
    m_annotation->SetName(EditorText(name));
    MarkModified();
}

void CDLAnnotationEditor::SetContents(const wchar_t* contents)
{
    m_annotation->SetContents(EditorText(contents));
    MarkModified();
}

void CDLAnnotationEditor::SetRect(const DPKBox* rect)
{
    if (rect)
        m_annotation->SetRect(*rect);
    MarkModified();
}

void CDLAnnotationEditor::SetBorderWidth(double width)
{
    // Not a number counts as negative.
    m_annotation->SetBorderWidth(width > 0 ? width : 0);
    MarkModified();
}

void CDLAnnotationEditor::SetBorderDash(const double* dashes, int32_t count)
{
    if (!dashes || count <= 0)
        m_annotation->SetBorderDash(DLDash());
    else
        m_annotation->SetBorderDash(std::vector<double>(dashes, dashes + count));
    MarkModified();
}

void CDLAnnotationEditor::SetColor(int32_t count, const double* components)
{
    if (!components || count <= 0)
        m_annotation->SetColor({});
    else if (count <= 4)
        m_annotation->SetColor(std::vector<double>(components, components + count));
    MarkModified();
}

void CDLAnnotationEditor::SetModificationDate(const wchar_t* date)
{
    m_annotation->SetModificationDate(EditorText(date));
    MarkModified();
}

IDPKAppearanceStream* CDLAnnotationEditor::GetAppearanceStream() { return m_annotation->GetAppearance(); }

IDPKAppearanceStream* CDLAnnotationEditor::CreateAppearanceStream()
{
    if (CDPKAppearanceStream* appearance = m_annotation->GetAppearance())
        return appearance;
    const CDPKObjectHandle stream = CDPKAppearanceStream::CreateFormStream(m_annotation);
    m_annotation->SetAppearance(std::make_unique<CDPKAppearanceStream>(m_annotation, stream));
    return m_annotation->GetAppearance();
}

void CDLAnnotationEditor::DeleteAppearanceStream()
{
    CDPKAppearanceStream* appearance = m_annotation->GetAppearance();
    if (!appearance)
        return;
    if (!appearance->IsWritable()) {
        // An appearance of the file: its stream is deleted with AP.
        const COLObject* object = appearance->GetStream().GetObject();
        CDLDoc* document = m_annotation->GetDocument();
        if (document && object && object->IsIndirect() && object->GetObjectNumber() > 0 &&
            object->GetGeneration() >= 0)
            document->AddChangedObject(appearance->GetStream(), kDLRemoved);
        if (COLDict* dict = DLDictOf(m_annotation->GetDictionary()))
            dict->Remove("AP");
        MarkModified();
    }
    m_annotation->SetAppearance(nullptr);
}

// ---- CDLMarkupAnnotationEditor ----

CDLMarkupAnnotationEditor::CDLMarkupAnnotationEditor(CDLMarkupAnnotation* annotation)
    : CDLAnnotationEditor(annotation)
{
}

CDLMarkupAnnotation* CDLMarkupAnnotationEditor::Markup() const
{
    return static_cast<CDLMarkupAnnotation*>(GetAnnotation());
}

void* CDLMarkupAnnotationEditor::QueryEditor(int32_t interfaceNumber)
{
    if (interfaceNumber == kDPKInterfaceMarkupAnnotEditor)
        return static_cast<IDPKMarkupAnnotEditor*>(this);
    return CDLAnnotationEditor::QueryEditor(interfaceNumber);
}

void CDLMarkupAnnotationEditor::SetPopup(IDPKAnnotation* popup)
{
    Markup()->SetPopupLink(DLAnnotationOf(popup));
    MarkModified();
}

void CDLMarkupAnnotationEditor::SetTitle(const wchar_t* title)
{
    Markup()->SetTitle(EditorText(title));
    MarkModified();
}

void CDLMarkupAnnotationEditor::SetOpacity(double opacity)
{
    if (!(opacity >= 0 && opacity <= 1))
        return;
    Markup()->SetOpacity(opacity);
    MarkModified();
}

void CDLMarkupAnnotationEditor::SetCreationDate(const wchar_t* date)
{
    Markup()->SetCreationDate(EditorText(date));
    MarkModified();
}

void CDLMarkupAnnotationEditor::SetReply(int32_t replyType, IDPKAnnotation* inReplyTo)
{
    Markup()->SetReplyType(replyType);
    Markup()->SetInReplyToLink(DLAnnotationOf(inReplyTo));
    MarkModified();
}

void CDLMarkupAnnotationEditor::SetIntent(const wchar_t* intent)
{
    Markup()->SetIntent(EditorText(intent));
    MarkModified();
}

// ---- CDLPopupAnnotationEditor ----

CDLPopupAnnotationEditor::CDLPopupAnnotationEditor(CDLPopupAnnotation* annotation)
    : CDLAnnotationEditor(annotation), m_popup(annotation)
{
}

void* CDLPopupAnnotationEditor::QueryEditor(int32_t interfaceNumber)
{
    if (interfaceNumber == kDPKInterfacePopupAnnotEditor)
        return static_cast<IDPKPopupAnnotEditor*>(this);
    return CDLAnnotationEditor::QueryEditor(interfaceNumber);
}

void CDLPopupAnnotationEditor::SetParent(IDPKAnnotation* parent)
{
    m_popup->SetParentLink(DLAnnotationOf(parent));
    MarkModified();
}

void CDLPopupAnnotationEditor::SetOpen(uint8_t open)
{
    m_popup->SetOpen(open);
    MarkModified();
}

// ---- CDLTextAnnotationEditor ----

CDLTextAnnotationEditor::CDLTextAnnotationEditor(CDLTextAnnotation* annotation)
    : CDLMarkupAnnotationEditor(annotation), m_note(annotation)
{
}

void* CDLTextAnnotationEditor::QueryEditor(int32_t interfaceNumber)
{
    if (interfaceNumber == kDPKInterfaceTextAnnotEditor)
        return static_cast<IDPKTextAnnotEditor*>(this);
    return CDLMarkupAnnotationEditor::QueryEditor(interfaceNumber);
}

void CDLTextAnnotationEditor::SetOpen(uint8_t open)
{
    m_note->SetOpen(open);
    MarkModified();
}

void CDLTextAnnotationEditor::SetIcon(int32_t icon)
{
    m_note->SetIcon(icon);
    MarkModified();
}

void CDLTextAnnotationEditor::SetState(int32_t state, int32_t flag)
{
    if (state != 0 && flag != 0)
        m_note->SetNoteState(state, state == kDLStateUnmarked || state == kDLStateMarked ? kDLStateModelMarked
                                                                                          : kDLStateModelReview);
    else
        m_note->SetNoteState(kDLStateNone, 0);
    MarkModified();
}

// ---- CDLTextMarkupAnnotationEditor ----

CDLTextMarkupAnnotationEditor::CDLTextMarkupAnnotationEditor(CDLTextMarkupAnnotation* annotation)
    : CDLMarkupAnnotationEditor(annotation), m_markup(annotation)
{
}

void* CDLTextMarkupAnnotationEditor::QueryEditor(int32_t interfaceNumber)
{
    if (interfaceNumber == kDPKInterfaceTextMarkupAnnotEditor)
        return static_cast<IDPKTextMarkupAnnotEditor*>(this);
    return CDLMarkupAnnotationEditor::QueryEditor(interfaceNumber);
}

int32_t CDLTextMarkupAnnotationEditor::SetQuadPoints(uint32_t count, const double* quads)
{
    if (count == 0 || !quads)
        return 1;
    if (!m_markup->SetQuads(quads, count))
        return 0;
    MarkModified();
    return 1;
}

// ---- CDLCaretAnnotationEditor ----

namespace {

// Insets or margins fit the rectangle: none negative, left and right
// together no wider, top and bottom together no higher than it.
bool EditorInsetsFit(const DPKBox& insets, const DPKBox& rect)
{
    if (!(insets.left >= 0 && insets.top >= 0 && insets.right >= 0 && insets.bottom >= 0))
        return false;
    return insets.left + insets.right <= rect.right - rect.left && insets.top + insets.bottom <= rect.top - rect.bottom;
}

}  // namespace

CDLCaretAnnotationEditor::CDLCaretAnnotationEditor(CDLCaretAnnotation* annotation)
    : CDLMarkupAnnotationEditor(annotation), m_caret(annotation)
{
}

void* CDLCaretAnnotationEditor::QueryEditor(int32_t interfaceNumber)
{
    if (interfaceNumber == kDPKInterfaceCaretAnnotEditor)
        return static_cast<IDPKCaretAnnotEditor*>(this);
    return CDLMarkupAnnotationEditor::QueryEditor(interfaceNumber);
}

void CDLCaretAnnotationEditor::SetSymbol(int32_t symbol)
{
    m_caret->SetSymbol(symbol);
    MarkModified();
}

int32_t CDLCaretAnnotationEditor::SetInsets(const DPKBox* insets)
{
    DPKBox rect;
    m_caret->GetRect(&rect);
    if (!insets || !EditorInsetsFit(*insets, rect))
        return 0;
    m_caret->SetInsets(*insets);
    MarkModified();
    return 1;
}

// ---- CDLInkAnnotationEditor ----

CDLInkAnnotationEditor::CDLInkAnnotationEditor(CDLInkAnnotation* annotation)
    : CDLMarkupAnnotationEditor(annotation), m_ink(annotation)
{
}

void* CDLInkAnnotationEditor::QueryEditor(int32_t interfaceNumber)
{
    if (interfaceNumber == kDPKInterfaceInkAnnotEditor)
        return static_cast<IDPKInkAnnotEditor*>(this);
    return CDLMarkupAnnotationEditor::QueryEditor(interfaceNumber);
}

namespace {

std::vector<DPKPos> EditorPath(const DPKPos* points, uint32_t count)
{
    return points ? std::vector<DPKPos>(points, points + count) : std::vector<DPKPos>();
}

}  // namespace

void CDLInkAnnotationEditor::AddPath(const DPKPos* points, uint32_t count)
{
    m_ink->Paths().push_back(EditorPath(points, count));
    MarkModified();
}

void CDLInkAnnotationEditor::InsertPath(uint32_t index, const DPKPos* points, uint32_t count)
{
    auto& paths = m_ink->Paths();
    // At or beyond the last path's position: before the last path.
    const size_t at = paths.empty() ? 0 : std::min<size_t>(index, paths.size() - 1);
    paths.insert(paths.begin() + std::ptrdiff_t(at), EditorPath(points, count));
    MarkModified();
}

void CDLInkAnnotationEditor::RemovePath(uint32_t index)
{
    auto& paths = m_ink->Paths();
    if (paths.empty())
        return;
    const size_t at = std::min<size_t>(index, paths.size() - 1);
    paths.erase(paths.begin() + std::ptrdiff_t(at));
    MarkModified();
}

void CDLInkAnnotationEditor::MovePath(uint32_t from, uint32_t to)
{
    auto& paths = m_ink->Paths();
    if (from >= paths.size() || to >= paths.size() || from == to)
        return;
    std::vector<DPKPos> moved = std::move(paths[from]);
    paths.erase(paths.begin() + std::ptrdiff_t(from));
    paths.insert(paths.begin() + std::ptrdiff_t(std::min<size_t>(to, paths.size())), std::move(moved));
    MarkModified();
}

// ---- CDLLinkAnnotationEditor ----

CDLLinkAnnotationEditor::CDLLinkAnnotationEditor(CDLLinkAnnotation* annotation)
    : CDLAnnotationEditor(annotation), m_link(annotation)
{
}

void* CDLLinkAnnotationEditor::QueryEditor(int32_t interfaceNumber)
{
    if (interfaceNumber == kDPKInterfaceLinkAnnotEditor)
        return static_cast<IDPKLinkAnnotEditor*>(this);
    return CDLAnnotationEditor::QueryEditor(interfaceNumber);
}

void CDLLinkAnnotationEditor::SetHighlightMode(int32_t mode)
{
    m_link->SetHighlightMode(mode);
    MarkModified();
}

int32_t CDLLinkAnnotationEditor::SetQuadPoints(uint32_t count, const double* quads)
{
    if (!m_link->SetQuads(count && quads ? quads : nullptr, quads ? count : 0))
        return 0;
    MarkModified();
    return 1;
}

// ---- CDLFreeTextAnnotationEditor ----

CDLFreeTextAnnotationEditor::CDLFreeTextAnnotationEditor(CDLFreeTextAnnotation* annotation)
    : CDLMarkupAnnotationEditor(annotation), m_freeText(annotation)
{
}

void* CDLFreeTextAnnotationEditor::QueryEditor(int32_t interfaceNumber)
{
    if (interfaceNumber == kDPKInterfaceFreeTextAnnotEditor)
        return static_cast<IDPKFreeTextAnnotEditor*>(this);
    return CDLMarkupAnnotationEditor::QueryEditor(interfaceNumber);
}

void CDLFreeTextAnnotationEditor::SetDefaultAppearance(const wchar_t* appearance)
{
    m_freeText->SetDefaultAppearance(EditorText(appearance));
    MarkModified();
}

void CDLFreeTextAnnotationEditor::SetQuadding(int32_t quadding)
{
    m_freeText->SetQuadding(quadding);
    MarkModified();
}

void CDLFreeTextAnnotationEditor::SetCallout(const DPKPos* points, uint32_t count)
{
    m_freeText->SetCallout(EditorPath(points, count));
    MarkModified();
}

int32_t CDLFreeTextAnnotationEditor::SetInnerMargins(const DPKBox* margins)
{
    DPKBox rect;
    m_freeText->GetRect(&rect);
    if (!margins || !EditorInsetsFit(*margins, rect))
        return 0;
    m_freeText->SetInnerMargins(*margins);
    MarkModified();
    return 1;
}

void CDLFreeTextAnnotationEditor::SetBorderEffect(uint8_t style, double intensity)
{
    m_freeText->SetBorderEffect(style, intensity > 0 ? std::min(intensity, 2.0) : 0.0);
    MarkModified();
}

void CDLFreeTextAnnotationEditor::SetLineEnding(int32_t code, int32_t which)
{
    m_freeText->SetLineEnding(code, which);
    MarkModified();
}

// ---- Stamps, watermarks and shapes ----

namespace {

// An interior colour as the shapes' editors take it: none for null or no
// components, else the components as given; false (nothing to store) for
// more than four.
bool EditorInteriorColor(const double* components, int32_t count, std::vector<double>* color)
{
    if (count > 4)
        return false;
    if (!components || count <= 0)
        color->clear();
    else
        color->assign(components, components + count);
    return true;
}

double EditorEffectIntensity(double intensity) { return intensity > 0 ? std::min(intensity, 2.0) : 0.0; }

// Not a number counts as 0.
double EditorFraction(double value) { return value > 0 ? std::min(value, 1.0) : 0.0; }

}  // namespace

CDLStampAnnotationEditor::CDLStampAnnotationEditor(CDLStampAnnotation* annotation)
    : CDLMarkupAnnotationEditor(annotation), m_stamp(annotation)
{
}

void* CDLStampAnnotationEditor::QueryEditor(int32_t interfaceNumber)
{
    if (interfaceNumber == kDPKInterfaceStampAnnotEditor)
        return static_cast<IDPKStampAnnotEditor*>(this);
    return CDLMarkupAnnotationEditor::QueryEditor(interfaceNumber);
}

void CDLStampAnnotationEditor::SetIcon(int32_t icon)
{
    m_stamp->SetIcon(icon);
    MarkModified();
}

CDLWatermarkAnnotationEditor::CDLWatermarkAnnotationEditor(CDLWatermarkAnnotation* annotation)
    : CDLAnnotationEditor(annotation), m_watermark(annotation)
{
}

void* CDLWatermarkAnnotationEditor::QueryEditor(int32_t interfaceNumber)
{
    if (interfaceNumber == kDPKInterfaceWatermarkAnnotEditor)
        return static_cast<IDPKWatermarkAnnotEditor*>(this);
    return CDLAnnotationEditor::QueryEditor(interfaceNumber);
}

void CDLWatermarkAnnotationEditor::SetMatrix(const __DK_MATRIX* matrix)
{
    if (matrix)
        m_watermark->SetMatrix(std::array<double, 6>{matrix->a, matrix->b, matrix->c, matrix->d, matrix->e, matrix->f});
    else
        m_watermark->SetMatrix(std::nullopt);
    MarkModified();
}

void CDLWatermarkAnnotationEditor::SetHorizontalOffset(double offset)
{
    m_watermark->SetHorizontalOffset(EditorFraction(offset));
    MarkModified();
}

void CDLWatermarkAnnotationEditor::SetVerticalOffset(double offset)
{
    m_watermark->SetVerticalOffset(EditorFraction(offset));
    MarkModified();
}

CDLRectAnnotationEditor::CDLRectAnnotationEditor(CDLRectAnnotation* annotation)
    : CDLMarkupAnnotationEditor(annotation), m_shape(annotation)
{
}

void* CDLRectAnnotationEditor::QueryEditor(int32_t interfaceNumber)
{
    if (interfaceNumber == kDPKInterfaceRectAnnotEditor)
        return static_cast<IDPKRectAnnotEditor*>(this);
    return CDLMarkupAnnotationEditor::QueryEditor(interfaceNumber);
}

void CDLRectAnnotationEditor::SetInteriorColor(const double* components, int32_t count)
{
    std::vector<double> color;
    if (EditorInteriorColor(components, count, &color))
        m_shape->SetInteriorColor(std::move(color));
    MarkModified();
}

void CDLRectAnnotationEditor::SetBorderEffect(int32_t style, double intensity)
{
    m_shape->SetEffect(static_cast<uint8_t>(style), EditorEffectIntensity(intensity));
    MarkModified();
}

int32_t CDLRectAnnotationEditor::SetInsets(const DPKBox* insets)
{
    DPKBox rect;
    m_shape->GetRect(&rect);
    if (!insets || !EditorInsetsFit(*insets, rect))
        return 0;
    m_shape->SetInsets(*insets);
    MarkModified();
    return 1;
}

CDLPolyAnnotationEditor::CDLPolyAnnotationEditor(CDLPolyAnnotation* annotation)
    : CDLMarkupAnnotationEditor(annotation), m_poly(annotation)
{
}

void* CDLPolyAnnotationEditor::QueryEditor(int32_t interfaceNumber)
{
    if (interfaceNumber == kDPKInterfacePolyAnnotEditor)
        return static_cast<IDPKPolyAnnotEditor*>(this);
    return CDLMarkupAnnotationEditor::QueryEditor(interfaceNumber);
}

void CDLPolyAnnotationEditor::SetVertices(const DPKPos* points, uint32_t count)
{
    m_poly->SetVertices(EditorPath(points, count));
    MarkModified();
}

void CDLPolyAnnotationEditor::SetInteriorColor(const double* components, int32_t count)
{
    std::vector<double> color;
    if (EditorInteriorColor(components, count, &color))
        m_poly->SetInteriorColor(std::move(color));
    MarkModified();
}

void CDLPolyAnnotationEditor::SetBorderEffect(int32_t style, double intensity)
{
    m_poly->SetEffect(static_cast<uint8_t>(style), EditorEffectIntensity(intensity));
    MarkModified();
}

void CDLPolyAnnotationEditor::SetLineEnding(int32_t code, int32_t start)
{
    m_poly->SetLineEnding(code, start);
    MarkModified();
}

CDLLineAnnotationEditor::CDLLineAnnotationEditor(CDLLineAnnotation* annotation)
    : CDLMarkupAnnotationEditor(annotation), m_line(annotation)
{
}

void* CDLLineAnnotationEditor::QueryEditor(int32_t interfaceNumber)
{
    if (interfaceNumber == kDPKInterfaceLineAnnotEditor)
        return static_cast<IDPKLineAnnotEditor*>(this);
    return CDLMarkupAnnotationEditor::QueryEditor(interfaceNumber);
}

void CDLLineAnnotationEditor::SetLine(const DPKPos* points)
{
    if (!points)
        return;
    m_line->SetLine({points[0], points[1]});
    MarkModified();
}

void CDLLineAnnotationEditor::SetInteriorColor(const double* components, int32_t count)
{
    std::vector<double> color;
    if (EditorInteriorColor(components, count, &color))
        m_line->SetInteriorColor(std::move(color));
    MarkModified();
}

void CDLLineAnnotationEditor::SetLineEnding(int32_t code, int32_t start)
{
    m_line->SetLineEnding(code, start);
    MarkModified();
}

// ---- CDLAnnotListEditor ----

void* CDLAnnotListEditor::QueryInterface(int32_t interfaceNumber) { return m_list->QueryInterface(interfaceNumber); }

IDPKAnnotation* CDLAnnotListEditor::AddAnnotation(int32_t subtype) { return m_list->AddAnnotation(subtype); }

int32_t CDLAnnotListEditor::RemoveAt(int32_t index) { return m_list->RemoveAt(index); }

void CDLAnnotListEditor::RemoveAll() { m_list->RemoveAll(); }
