/*
 * Reads a PDF annotation dictionary into fields, answers queries about them and writes them back
 * after a change. DLCreateAnnotation picks a code from the Subtype name, DLMakeAnnotation
 * constructs the class for that code, and Load fills it from the dictionary, whose handle the
 * object keeps. Commit saves according to the change state and tells its caller whether the
 * containing object must be written instead. The state and the appearance's dirty mark last until
 * ClearChanges.
 */
#include "pdf/annotations/DLAnnotation.h"

#include "pdf/annotations/DLAnnotationEditor.h"
#include "pdf/annotations/DLAnnotationKinds.h"
#include "pdf/annotations/DLAnnotationMedia.h"
#include "pdf/annotations/DLAppearanceStream.h"
#include "pdf/document/DLDoc.h"
#include "pdf/document/DLNames.h"
#include "pdf/parser/OLArray.h"
#include "pdf/parser/OLDict.h"
#include "pdf/parser/OLStream.h"
#include "pdf/parser/OLString.h"

#include <cmath>
#include <cstring>

namespace {

// Indexed by subtype code, in the same order as the table in DLMakeAnnotation; the two must change
// together. Slot 0 belongs to the unknown kind.
const char* const kDLSubtypeNames[kDLAnnotSubtypeCount] = {
    "",          "Text",  "Popup", "Link",           "FreeText", "Highlight", "Underline", "Squiggly",
    "StrikeOut", "Caret", "Stamp", "Ink",            "Line",     "FileAttachment", "Sound", "Movie",
    "Screen",    "Watermark", "Polygon", "PolyLine", "Square",   "Circle",
};

// A width this close to 1 counts as the default width.
constexpr double kDLDefaultWidthTolerance = 0.0001;

COLDict* AnnotDictOf(const CDPKObjectHandle& handle)
{
    return handle.GetKind() == kOLKindDict + 1 ? static_cast<COLDict*>(handle.GetObject()) : nullptr;
}

// For example 1.00005 counts as the default, being off by 0.00005, while 1.001 does not.
// SaveBorder leaves the width or the whole border entry out on this answer.
bool AnnotIsDefaultWidth(double width) { return std::fabs(width - 1.0) <= kDLDefaultWidthTolerance; }

template <class Kind>
std::unique_ptr<CDLAnnotation> MakeAnnotationOf(CDLDoc* document, int32_t subtype)
{
    return std::make_unique<Kind>(document, subtype);
}

}  // namespace

CDLAnnotation::CDLAnnotation(CDLDoc* document, int32_t subtype) : m_document(document), m_subtype(subtype) {}

CDLAnnotation::~CDLAnnotation() = default;

CPDFParser* CDLAnnotation::GetParser() const { return m_document ? m_document->GetParser() : nullptr; }

COLDict* CDLAnnotation::Dict() const { return AnnotDictOf(m_dict); }

void* CDLAnnotation::QueryInterface(int32_t interfaceNumber)
{
    if (interfaceNumber == kDPKInterfaceObject)
        return this;
    if (interfaceNumber == kDPKInterfaceAnnotation)
        return static_cast<IDPKAnnotation*>(this);
    // Numbers from the first annotation editor upward go to the editor, which is made on demand.
    // The list editor's number is left out because CDLAnnotList answers it; here it falls through
    // to QueryKind.
    if (interfaceNumber >= kDPKInterfaceAnnotationEditor && interfaceNumber != kDPKInterfaceAnnotListEditor) {
        CDLAnnotationEditor* editor = GetEditor();
        return editor ? editor->QueryEditor(interfaceNumber) : nullptr;
    }
    return QueryKind(interfaceNumber);
}

void* CDLAnnotation::QueryKind(int32_t) { return nullptr; }

CDLAnnotationEditor* CDLAnnotation::GetEditor()
{
    if (!m_editor)
        m_editor = MakeEditor();
    return m_editor.get();
}

std::unique_ptr<CDLAnnotationEditor> CDLAnnotation::MakeEditor()
{
    if (m_subtype == kDLAnnotUnknown)
        return std::make_unique<CDLUnknownAnnotationEditor>(this);
    return std::make_unique<CDLAnnotationEditor>(this);
}

const char* CDLAnnotation::SubtypeName(int32_t subtype)
{
    return subtype > 0 && subtype < kDLAnnotSubtypeCount ? kDLSubtypeNames[subtype] : "";
}

// SaveBorder writes BS for these kinds and the Border array for the rest. LoadCommon asks the same
// question before it reads a BS dictionary, so reading and writing agree.
bool CDLAnnotation::KeepsBorderInBS(int32_t subtype)
{
    switch (subtype) {
    case kDLAnnotFreeText: case kDLAnnotInk: case kDLAnnotLine: case kDLAnnotPolygon:
    case kDLAnnotPolyLine: case kDLAnnotSquare: case kDLAnnotCircle:
        return true;
    default:
        return false;
    }
}

void CDLAnnotation::GetRect(DPKBox* box)
{
    if (box)
        *box = m_rect;
}

// The pointer handed out refers to the annotation's own storage, so it holds only until the dash
// changes. No dash gives null and 0.
int32_t CDLAnnotation::GetBorderDash(const double** dashes)
{
    if (dashes)
        *dashes = m_borderDash ? m_borderDash->data() : nullptr;
    return m_borderDash ? static_cast<int32_t>(m_borderDash->size()) : 0;
}

int32_t CDLAnnotation::GetColor(const double** components)
{
    if (components)
        *components = m_color.empty() ? nullptr : m_color.data();
    return static_cast<int32_t>(m_color.size());
}

void CDLAnnotation::Load(const CDPKObjectHandle& dict)
{
    m_dict = dict;
    LoadCommon();
}

void CDLAnnotation::LoadCommon()
{
    const COLDict* dict = Dict();
    if (!dict)
        return;
    if (const COLArray* rect = DLArrayOf(dict->Get("Rect"))) {
        double values[4] = {0, 0, 0, 0};
        // The order is left, bottom, right, top: [10 20 110 70] gives left 10, bottom 20, right
        // 110 and top 70. An element that is not a number counts as 0 and does not stop the rest.
        for (int32_t i = 0; i < 4; ++i)
            if (!DLReadNumber(rect->GetAt(i), &values[i]))
                values[i] = 0;
        m_rect.left = values[0];
        m_rect.bottom = values[1];
        m_rect.right = values[2];
        m_rect.top = values[3];
    }
    const CDPKObjectHandle bs = dict->Get("BS");
    if (AnnotDictOf(bs)) {
        // The kinds that keep their border in BS read it; Border is then
        // not read by any kind.
        if (KeepsBorderInBS(m_subtype))
            DLReadBorderStyle(bs, &m_borderWidth, &m_borderDash);
    } else if (const COLArray* border = DLArrayOf(dict->Get("Border"))) {
        // The array holds two corner radii, the width and optionally a dash array: [0 0 2 [3 1]]
        // gives width 2 and hands [3 1] to the dash reader. A third element that is not a number
        // makes the width 0, not the default width.
        double width = 0;
        m_borderWidth = DLReadNumber(border->GetAt(2), &width) ? width : 0;
        const CDPKObjectHandle dash = border->GetAt(3);
        if (DLArrayOf(dash))
            DLReadDashArray(dash, &m_borderDash);
    }
    LoadAppearance();
    const CDPKObjectHandle color = dict->Get("C");
    if (DLArrayOf(color))
        DLReadColorArray(color, &m_color);
    struct {
        const char* key;
        DLText* field;
    } const texts[] = {{"Contents", &m_contents}, {"NM", &m_name}, {"M", &m_modificationDate}};
    for (const auto& text : texts) {
        const CDPKObjectHandle value = dict->Get(text.key);
        if (value.GetKind() == kOLKindString + 1)
            DLReadTextString(text.field, value);
    }
    const CDPKObjectHandle flags = dict->Get("F");
    if (flags.IsInteger())
        m_flags = flags.GetInteger();
}

void CDLAnnotation::LoadAppearance()
{
    // An appearance that is already there is kept, so a repeated load does not throw away its
    // changes.
    if (m_appearance)
        return;
    const COLDict* dict = Dict();
    const COLDict* ap = dict ? AnnotDictOf(dict->Get("AP")) : nullptr;
    if (!ap)
        return;
    const CDPKObjectHandle normal = ap->Get("N");
    // Only a stream is taken. An N that is a dictionary of several states leaves the annotation
    // without an appearance object, and SaveAppearance then does not touch AP.
    if (normal.GetKind() == kOLKindStream + 1 && normal.GetObject())
        m_appearance = std::make_unique<CDPKAppearanceStream>(this, normal);
}

void CDLAnnotation::SetAppearance(std::unique_ptr<CDPKAppearanceStream> appearance)
{
    m_appearance = std::move(appearance);
}

void CDLAnnotation::Save()
{
    COLDict* dict = Dict();
    if (!dict)
        return;
    CPDFParser* parser = GetParser();
    // Code 0, the unknown kind, fails this test, so the Subtype name it was read with stays in the
    // dictionary.
    if (WritesSubtype() && m_subtype > 0 && m_subtype < kDLAnnotSubtypeCount)
        dict->Set("Subtype", DLMakeName(parser, SubtypeName(m_subtype)));
    // Empty fields are removed, not just skipped; otherwise the value read from the file would
    // survive an edit that cleared it.
    if (m_flags != 0)
        dict->Set("F", CDPKObjectHandle::Integer(m_flags));
    else
        dict->Remove("F");
    if (m_name)
        dict->Set("NM", DLMakeTextString(parser, *m_name));
    else
        dict->Remove("NM");
    if (m_contents)
        dict->Set("Contents", DLMakeTextString(parser, *m_contents));
    else
        dict->Remove("Contents");
    const double rect[4] = {m_rect.left, m_rect.bottom, m_rect.right, m_rect.top};
    dict->Set("Rect", DLMakeRealArray(parser, rect, 4));
    SaveBorder(dict);
    if (!m_color.empty())
        DLWriteColorArray(parser, dict, m_color, kDLColorKeyC);
    else
        dict->Remove("C");
    if (m_modificationDate)
        dict->Set("M", DLMakeByteString(parser, DLAsciiText(*m_modificationDate)));
    else
        dict->Remove("M");
    SaveAppearance(dict);
}

void CDLAnnotation::SaveBorder(COLDict* dict)
{
    CPDFParser* parser = GetParser();
    if (KeepsBorderInBS(m_subtype)) {
        if (AnnotIsDefaultWidth(m_borderWidth) && !m_borderDash) {
            dict->Remove("BS");
            return;
        }
        // An existing BS dictionary is reused, so its entries other than W, D and S stay. Width 2
        // with dash 3 1 gives W 2, D [3 1] and S /D; with the default width and the same dash, W
        // is left out.
        CDPKObjectHandle bs = dict->Get("BS");
        if (!AnnotDictOf(bs))
            bs = COLDict::Create(parser, false, 0, 0);
        COLDict* style = AnnotDictOf(bs);
        if (AnnotIsDefaultWidth(m_borderWidth))
            style->Remove("W");
        else
            style->Set("W", CDPKObjectHandle::Real(m_borderWidth));
        if (m_borderDash) {
            style->Set("D", DLMakeRealArray(parser, m_borderDash->data(), m_borderDash->size()));
            style->Set("S", DLMakeName(parser, "D"));
        } else {
            style->Remove("D");
            style->Remove("S");
        }
        dict->Set("BS", bs);
        return;
    }
    if (AnnotIsDefaultWidth(m_borderWidth) && !m_borderDash) {
        dict->Remove("Border");
        return;
    }
    // Width 2 with dash 3 1 becomes [0 0 2 [3 1]], the layout LoadCommon reads back; without a
    // dash the fourth element is left off.
    const double corners[3] = {0, 0, m_borderWidth};
    CDPKObjectHandle border = DLMakeRealArray(parser, corners, 3);
    if (m_borderDash)
        DLArrayOf(border)->Add(DLMakeRealArray(parser, m_borderDash->data(), m_borderDash->size()));
    dict->Set("Border", border);
}

void CDLAnnotation::SaveAppearance(COLDict* dict)
{
    if (!m_appearance || !m_appearance->IsDirty() || !m_document)
        return;
    CPDFParser* parser = GetParser();
    CDPKObjectHandle ap = dict->Get("AP");
    if (!AnnotDictOf(ap)) {
        ap = COLDict::Create(parser, false, 0, 0);
        dict->Set("AP", ap);
    }
    m_appearance->Flush();
    const CDPKObjectHandle& stream = m_appearance->GetStream();
    AnnotDictOf(ap)->Set("N", stream);
    m_document->AssignObjectNumber(stream);
    m_document->AddChangedObject(stream, kDLNew);
}

bool CDLAnnotation::Commit()
{
    if (m_state == kDLUnchanged || !m_document)
        return false;
    const COLObject* object = m_dict.GetObject();
    // Without a positive object number the dictionary gets no record of its own. The true answer
    // passes the duty to the list, which records its array or passes it on to the page.
    const bool inPlace = !object || !object->IsIndirect() || object->GetObjectNumber() <= 0;
    switch (m_state) {
    case kDLModified:
        Save();
        if (!inPlace)
            m_document->AddChangedObject(m_dict, kDLModified);
        break;
    case kDLNew:
        Save();
        m_document->AssignObjectNumber(m_dict);
        m_document->AddChangedObject(m_dict, kDLNew);
        // False whatever inPlace says: that was worked out from the temporary number, and the
        // dictionary now has a record of its own.
        return false;
    case kDLRemoved:
        if (!inPlace)
            m_document->AddChangedObject(m_dict, kDLRemoved);
        break;
    default:
        break;
    }
    return inPlace;
}

bool CDLAnnotation::HitTestPoint(double x, double y, DPKBox* box, int32_t subtype, double tolerance) const
{
    if (subtype != m_subtype)
        return false;
    // With left 10, right 110 and tolerance 2, x = 8 is inside and x = 7.5 is not. The whole
    // condition is negated, so a NaN coordinate, for which each comparison is false, counts as a
    // miss.
    if (!(m_rect.left - tolerance <= x && x <= m_rect.right + tolerance && m_rect.bottom - tolerance <= y &&
          y <= m_rect.top + tolerance))
        return false;
    if (box)
        *box = m_rect;
    return true;
}

void CDLAnnotation::MarkModified()
{
    // New and removed annotations keep their state, which decides how Commit records them.
    if (m_state == kDLUnchanged)
        m_state = kDLModified;
}

bool CDLAnnotation::HasUnsavedChanges() const
{
    return m_state != kDLUnchanged || (m_appearance && m_appearance->IsDirty());
}

void CDLAnnotation::ClearChanges()
{
    m_state = kDLUnchanged;
    if (m_appearance)
        m_appearance->ClearDirty();
}

std::unique_ptr<CDLAnnotation> DLMakeAnnotation(CDLDoc* document, int32_t code)
{
    using Maker = std::unique_ptr<CDLAnnotation> (*)(CDLDoc*, int32_t);
    // Codes 5 to 8 share one class, as do 18 with 19 and 20 with 21; the code is passed on so that
    // the object still knows which it is.
    static const Maker kMakers[kDLAnnotSubtypeCount] = {
        MakeAnnotationOf<CDLUnknownAnnotation>,    MakeAnnotationOf<CDLTextAnnotation>,
        MakeAnnotationOf<CDLPopupAnnotation>,      MakeAnnotationOf<CDLLinkAnnotation>,
        MakeAnnotationOf<CDLFreeTextAnnotation>,   MakeAnnotationOf<CDLTextMarkupAnnotation>,
        MakeAnnotationOf<CDLTextMarkupAnnotation>, MakeAnnotationOf<CDLTextMarkupAnnotation>,
        MakeAnnotationOf<CDLTextMarkupAnnotation>, MakeAnnotationOf<CDLCaretAnnotation>,
        MakeAnnotationOf<CDLStampAnnotation>,      MakeAnnotationOf<CDLInkAnnotation>,
        MakeAnnotationOf<CDLLineAnnotation>,       MakeAnnotationOf<CDLFileAttAnnotation>,
        MakeAnnotationOf<CDLSoundAnnotation>,      MakeAnnotationOf<CDLMovieAnnotation>,
        MakeAnnotationOf<CDLScreenAnnotation>,     MakeAnnotationOf<CDLWatermarkAnnotation>,
        MakeAnnotationOf<CDLPolyAnnotation>,       MakeAnnotationOf<CDLPolyAnnotation>,
        MakeAnnotationOf<CDLRectAnnotation>,       MakeAnnotationOf<CDLRectAnnotation>,
    };
    if (code < 0 || code >= kDLAnnotSubtypeCount)
        return nullptr;
    return kMakers[code](document, code);
}

std::unique_ptr<CDLAnnotation> DLCreateAnnotation(CDLDoc* document, const CDPKObjectHandle& dict,
                                                  const CDPKObjectHandle& annots)
{
    const COLDict* entries = AnnotDictOf(dict);
    if (!document || !entries || !annots.HasValue())
        return nullptr;
    const CDPKObjectHandle subtype = entries->Get("Subtype");
    if (!subtype.IsName())
        return nullptr;
    // A name that matches no entry keeps the unknown code, so the annotation still gets an object
    // and a place in the list. The comparison is case-sensitive: Highlight ends the search with 5,
    // highlight does not.
    int32_t code = kDLAnnotUnknown;
    for (int32_t i = 1; i < kDLAnnotSubtypeCount; ++i) {
        if (std::strcmp(subtype.GetName(), kDLSubtypeNames[i]) == 0) {
            code = i;
            break;
        }
    }
    std::unique_ptr<CDLAnnotation> annotation = DLMakeAnnotation(document, code);
    annotation->Load(dict);
    return annotation;
}
