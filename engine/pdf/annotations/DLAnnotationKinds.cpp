/*
 * Moves the kind-specific entries of PDF annotations between the file's dictionaries and typed
 * members, for notes, popups, text markup, carets, ink, links, free text, stamps, watermarks and
 * shapes. Each Load runs its base class's Load first and then reads its own keys through Dict(),
 * where a missing key generally leaves the member as it was. Each Save works in the opposite
 * order: its own keys go into the dictionary first and the base class's Save comes last, even when
 * there is no dictionary. Several default values are expressed by removing the key. Getters of
 * point lists lend pointers into the member vectors, and MakeEditor wraps the annotation in the
 * editor of its kind.
 */
#include "pdf/annotations/DLAnnotationKinds.h"

#include "pdf/annotations/DLAnnotationEditor.h"
#include "pdf/document/DLAction.h"
#include "pdf/document/DLDoc.h"
#include "pdf/document/DLNames.h"
#include "pdf/parser/OLArray.h"
#include "pdf/parser/OLDict.h"
#include "pdf/parser/OLObject.h"
#include "pdf/parser/OLString.h"

#include <cmath>
#include <cstring>

namespace {

// The position of a name is the icon's code: Load stores the index it matched ("Help" gives 3) and
// Save writes the name found at m_icon. The order has to stay in step with the kDLIcon constants.
const char* const kKindsIconNames[kDLIconCount] = {"Note",         "Key",       "Comment", "Help",
                                                   "NewParagraph", "Paragraph", "Insert"};
// State codes index this table. Slot 0 stands for no state at all, which differs from the state
// named "None" at 1. The states of the marked model have to stay at the end, because a code from
// kDLStateUnmarked upwards is taken to belong to that model.
const char* const kKindsStateNames[kDLStateCount] = {"",          "None",      "Accepted", "Rejected",
                                                     "Cancelled", "Completed", "Unmarked", "Marked"};
// Indexed by m_highlightMode. CDLLinkAnnotation checks the range against a literal 4, so a new
// entry needs its loop and its range test changed as well.
const char* const kKindsHighlightNames[] = {"I", "N", "O", "P"};

// An opacity this close to 1 counts as opaque.
constexpr double kKindsOpacityTolerance = 0.0001;

bool KindsIsString(const CDPKObjectHandle& value) { return value.GetKind() == kOLKindString + 1; }

// Another annotation's dictionary can be referred to only when it is an
// indirect object.
bool KindsCanReferTo(const CDLAnnotation* annotation)
{
    // A null annotation and one without a dictionary object both answer false.
    const COLObject* object = annotation ? annotation->GetDictionary().GetObject() : nullptr;
    return object && object->IsIndirect();
}

// Writes a reference to another annotation's dictionary under the key,
// removes the key without one, and leaves it when the dictionary cannot be
// referred to. A new dictionary gets its object number now (its commit
// keeps it). A reference, never the object itself: a note and its popup
// name each other, and held objects would keep each other alive.
void KindsWriteLink(CDLDoc* document, COLDict* dict, const char* key, const CDLAnnotation* target)
{
    if (!target) {
        dict->Remove(key);
        return;
    }
    // This return leaves whatever the key held before. A caller that writes a companion key has to
    // ask KindsCanReferTo first, as CDLMarkupAnnotation::Save does before it writes RT.
    if (!KindsCanReferTo(target) || !document)
        return;
    const COLObject* object = target->GetDictionary().GetObject();
    // The number and generation are read from the object again after the assignment, so the
    // reference below carries the values just given and not the earlier ones.
    if (object->GetObjectNumber() <= 0 || object->GetGeneration() < 0)
        document->AssignObjectNumber(target->GetDictionary());
    dict->Set(key, CDPKObjectHandle::Reference(object->GetObjectNumber(), object->GetGeneration()));
}

// Four numbers of an array of at least four elements into a box (left, top,
// right, bottom); an element that is not a number reads as 0. False for
// anything else.
bool KindsReadBox(const CDPKObjectHandle& value, DPKBox* box)
{
    // The box is untouched when this fails, so callers can ignore the result and keep their
    // current insets or margins. [1 2 3 4] gives left 1, top 2, right 3, bottom 4, and elements
    // past the fourth are ignored.
    const COLArray* array = DLArrayOf(value);
    if (!array || array->GetCount() < 4)
        return false;
    double numbers[4];
    for (int32_t i = 0; i < 4; ++i)
        if (!DLReadNumber(array->GetAt(i), &numbers[i]))
            numbers[i] = 0;
    box->left = numbers[0];
    box->top = numbers[1];
    box->right = numbers[2];
    box->bottom = numbers[3];
    return true;
}

// The inverse of KindsReadBox, with the same order of left, top, right, bottom. A change of order
// has to be made in both, or boxes would come back with their sides swapped.
CDPKObjectHandle KindsBoxArray(CPDFParser* parser, const DPKBox& box)
{
    const double numbers[4] = {box.left, box.top, box.right, box.bottom};
    return DLMakeRealArray(parser, numbers, 4);
}

// Every point of the quads lies inside the rectangle, bounds included.
bool KindsQuadsInside(const double* quads, uint32_t count, const DPKBox& rect)
{
    // Eight doubles make a quad, stepped through as x, y pairs. The count is widened before the
    // multiplication because 32-bit arithmetic could wrap: 536870912 quads times 8 would become 0
    // and skip the check. A count of 0 passes without reading the pointer.
    for (size_t i = 0; i < size_t(count) * 8; i += 2) {
        const double x = quads[i], y = quads[i + 1];
        // Written as a negated "inside" test so that a NaN coordinate, for which each comparison
        // is false, is refused. With a rectangle from (0, 0) to (100, 50), the point (100, 50)
        // passes and (100.5, 20) does not. The rectangle must have bottom <= top and left <=
        // right, or no point can pass.
        if (!(x >= rect.left && x <= rect.right && y >= rect.bottom && y <= rect.top))
            return false;
    }
    return true;
}

// Copies the caller's flat array, so the annotation does not depend on that memory afterwards.
// Quad q starts at double q * 8, which requires DLQuad to be exactly eight doubles.
std::vector<DLQuad> KindsQuads(const double* quads, uint32_t count)
{
    std::vector<DLQuad> out(count);
    for (uint32_t q = 0; q < count; ++q)
        std::memcpy(out[q].data(), quads + size_t(q) * 8, sizeof(DLQuad));
    return out;
}

// Lends a pointer to the first double of the first quad; the vector keeps the quads one after
// another, so a caller can read 8 * count doubles from it. The pointer belongs to the annotation
// and is good only until its quads are replaced. An empty list gives null and 0, and out may be
// null when only the count is wanted.
uint32_t KindsAnswerQuads(const std::vector<DLQuad>& quads, const double** out)
{
    if (out)
        *out = quads.empty() ? nullptr : quads[0].data();
    return static_cast<uint32_t>(quads.size());
}

}  // namespace

// ---- Markup ----

std::unique_ptr<CDLAnnotationEditor> CDLMarkupAnnotation::MakeEditor()
{
    // The caller owns the returned editor, which is built on a bare pointer to this annotation.
    return std::make_unique<CDLMarkupAnnotationEditor>(this);
}

// Does not set m_popup or m_inReplyTo. Both have to be filled in before Save, which removes Popup,
// or RT and IRT, when the matching pointer is null.
void CDLMarkupAnnotation::Load(const CDPKObjectHandle& dict)
{
    CDLAnnotation::Load(dict);
    const COLDict* entries = Dict();
    if (!entries)
        return;
    const CDPKObjectHandle title = entries->Get("T");
    if (KindsIsString(title))
        DLReadTextString(&m_title, title);
    double opacity = 0;
    if (DLReadNumber(entries->Get("CA"), &opacity))
        m_opacity = opacity;
    const CDPKObjectHandle created = entries->Get("CreationDate");
    if (KindsIsString(created))
        DLReadTextString(&m_creationDate, created);
    // A name other than these two, or a value that is no name, leaves m_replyType unchanged.
    const CDPKObjectHandle replyType = entries->Get("RT");
    if (replyType.IsName()) {
        if (std::strcmp(replyType.GetName(), "R") == 0)
            m_replyType = 0;
        else if (std::strcmp(replyType.GetName(), "Group") == 0)
            m_replyType = 1;
    }
    // The intent is a name object in the file, so its bytes are passed on with an explicit length;
    // Save turns the text back into a name.
    const CDPKObjectHandle intent = entries->Get("IT");
    if (intent.IsName()) {
        const char* name = intent.GetName();
        DLReadTextString(&m_intent, reinterpret_cast<const uint8_t*>(name), static_cast<int32_t>(std::strlen(name)));
    }
}

void CDLMarkupAnnotation::Save()
{
    if (COLDict* dict = Dict()) {
        CPDFParser* parser = GetParser();
        KindsWriteLink(GetDocument(), dict, "Popup", m_popup);
        if (m_title)
            dict->Set("T", DLMakeTextString(parser, *m_title));
        else
            dict->Remove("T");
        // The tolerance absorbs rounding: 0.99995 differs from 1 by 0.00005 and removes CA, while
        // 0.5 is written. Removing the key says the same as 1, the default in PDF.
        if (std::fabs(m_opacity - 1.0) <= kKindsOpacityTolerance)
            dict->Remove("CA");
        else
            dict->Set("CA", CDPKObjectHandle::Real(m_opacity));
        if (m_creationDate)
            dict->Set("CreationDate", DLMakeByteString(parser, DLAsciiText(*m_creationDate)));
        else
            dict->Remove("CreationDate");
        // Three cases: a target that can be referred to gets RT and IRT together, no target
        // removes both, and a target that cannot be referred to leaves both as the dictionary has
        // them. Testing before RT is set keeps a new RT from appearing beside an IRT that was not
        // updated.
        if (m_inReplyTo && KindsCanReferTo(m_inReplyTo)) {
            dict->Set("RT", DLMakeName(parser, m_replyType != 0 ? "Group" : "R"));
            KindsWriteLink(GetDocument(), dict, "IRT", m_inReplyTo);
        } else if (!m_inReplyTo) {
            // A reply whose annotation is gone (or an RT without IRT) keeps
            // neither.
            dict->Remove("RT");
            dict->Remove("IRT");
        }
        // An empty intent counts as none, so no empty name reaches the file.
        if (m_intent && !m_intent->empty())
            dict->Set("IT", DLMakeName(parser, DLAsciiText(*m_intent).c_str()));
        else
            dict->Remove("IT");
    }
    CDLAnnotation::Save();
}

// ---- Popup ----

std::unique_ptr<CDLAnnotationEditor> CDLPopupAnnotation::MakeEditor()
{
    return std::make_unique<CDLPopupAnnotationEditor>(this);
}

// Reads only Open on top of the common keys. A value that is not a boolean leaves m_open alone,
// and Parent is not read here.
void CDLPopupAnnotation::Load(const CDPKObjectHandle& dict)
{
    CDLAnnotation::Load(dict);
    const COLDict* entries = Dict();
    const CDPKObjectHandle open = entries ? entries->Get("Open") : CDPKObjectHandle();
    if (open.GetValueKind() == kOLKindBoolean)
        m_open = open.GetBoolean() ? 1 : 0;
}

// Parent follows m_parent, so saving with a null m_parent removes the key. The link back from the
// note is the Popup key that CDLMarkupAnnotation::Save writes.
void CDLPopupAnnotation::Save()
{
    if (COLDict* dict = Dict()) {
        if (m_open)
            dict->Set("Open", CDPKObjectHandle::Boolean(true));
        else
            dict->Remove("Open");
        KindsWriteLink(GetDocument(), dict, "Parent", m_parent);
    }
    CDLAnnotation::Save();
}

// ---- Text (note) ----

std::unique_ptr<CDLAnnotationEditor> CDLTextAnnotation::MakeEditor()
{
    return std::make_unique<CDLTextAnnotationEditor>(this);
}

void CDLTextAnnotation::Load(const CDPKObjectHandle& dict)
{
    CDLMarkupAnnotation::Load(dict);
    const COLDict* entries = Dict();
    if (!entries)
        return;
    // A name the table lacks leaves m_icon unchanged, so m_icon alone cannot tell an unknown icon
    // from a known one. Save therefore looks at the dictionary's Name again.
    const CDPKObjectHandle icon = entries->Get("Name");
    if (icon.IsName())
        for (int32_t i = 0; i < kDLIconCount; ++i)
            if (std::strcmp(icon.GetName(), kKindsIconNames[i]) == 0)
                m_icon = i;
    const CDPKObjectHandle open = entries->Get("Open");
    if (open.GetValueKind() == kOLKindBoolean)
        m_open = open.GetBoolean() ? 1 : 0;
    const CDPKObjectHandle state = entries->Get("State");
    if (KindsIsString(state)) {
        // The text is built from the raw bytes and their length, and the comparison is exact:
        // "accepted" in lower case matches nothing and leaves the state as it was.
        const auto* string = static_cast<const COLString*>(state.GetObject());
        const std::string text(reinterpret_cast<const char*>(string->GetBytes()), size_t(string->GetLength()));
        // Starts at 1 because slot 0 means that there is no state. The model is derived from the
        // matched code and StateModel itself is not read, so "Marked" gives the marked model even
        // if the file names another.
        for (int32_t i = 1; i < kDLStateCount; ++i) {
            if (text == kKindsStateNames[i]) {
                m_noteState = i;
                m_stateModel = i >= kDLStateUnmarked ? kDLStateModelMarked : kDLStateModelReview;
            }
        }
    }
}

void CDLTextAnnotation::Save()
{
    if (COLDict* dict = Dict()) {
        CPDFParser* parser = GetParser();
        if (m_open)
            dict->Set("Open", CDPKObjectHandle::Boolean(true));
        else
            dict->Remove("Open");
        // A Name outside the table read from the file stays until an editor
        // chooses an icon.
        const CDPKObjectHandle name = dict->Get("Name");
        bool keepName = false;
        // Example: a file's Name of "Star" is in no slot of the table, so it stays while m_iconSet
        // is false. Once an editor has set an icon, or if the name is a known one, m_icon decides.
        if (!m_iconSet && name.IsName()) {
            keepName = true;
            for (const char* known : kKindsIconNames)
                keepName = keepName && std::strcmp(name.GetName(), known) != 0;
        }
        if (!keepName) {
            // Note is the default icon and needs no key. A code outside the table falls through
            // both branches and leaves Name as it is.
            if (m_icon == kDLIconNote)
                dict->Remove("Name");
            else if (m_icon > 0 && m_icon < kDLIconCount)
                dict->Set("Name", DLMakeName(parser, kKindsIconNames[m_icon]));
        }
        // State and StateModel are written or removed as a pair, the model being derived from the
        // code by the same rule as in Load. A code out of range touches neither.
        if (m_noteState == kDLStateNone) {
            dict->Remove("State");
            dict->Remove("StateModel");
        } else if (m_noteState > 0 && m_noteState < kDLStateCount) {
            // Every known state is written, "None" and "Unmarked" included,
            // so that it reads back as itself.
            dict->Set("State", DLMakeByteString(parser, kKindsStateNames[m_noteState]));
            dict->Set("StateModel",
                      DLMakeByteString(parser, m_noteState >= kDLStateUnmarked ? "Marked" : "Review"));
        }
    }
    CDLMarkupAnnotation::Save();
}

// ---- Text markup ----

std::unique_ptr<CDLAnnotationEditor> CDLTextMarkupAnnotation::MakeEditor()
{
    return std::make_unique<CDLTextMarkupAnnotationEditor>(this);
}

// m_quads is handed to the reader only when QuadPoints is an array; otherwise it keeps its
// content.
void CDLTextMarkupAnnotation::Load(const CDPKObjectHandle& dict)
{
    CDLMarkupAnnotation::Load(dict);
    const COLDict* entries = Dict();
    const CDPKObjectHandle quads = entries ? entries->Get("QuadPoints") : CDPKObjectHandle();
    if (DLArrayOf(quads))
        DLReadQuadPoints(quads, &m_quads);
}

void CDLTextMarkupAnnotation::Save()
{
    if (COLDict* dict = Dict())
        DLWriteQuadPoints(GetParser(), dict, m_quads);
    CDLMarkupAnnotation::Save();
}

uint32_t CDLTextMarkupAnnotation::GetQuadPoints(const double** quads) { return KindsAnswerQuads(m_quads, quads); }

// Checks against the current rectangle, so when both change the rectangle has to be set first. On
// a null pointer or a point outside, the old quads stay. A non-null pointer with a count of 0
// succeeds and empties the list.
bool CDLTextMarkupAnnotation::SetQuads(const double* quads, uint32_t count)
{
    DPKBox rect;
    GetRect(&rect);
    if (!quads || !KindsQuadsInside(quads, count, rect))
        return false;
    m_quads = KindsQuads(quads, count);
    return true;
}

// ---- Caret ----

std::unique_ptr<CDLAnnotationEditor> CDLCaretAnnotation::MakeEditor()
{
    return std::make_unique<CDLCaretAnnotationEditor>(this);
}

void CDLCaretAnnotation::Load(const CDPKObjectHandle& dict)
{
    CDLMarkupAnnotation::Load(dict);
    const COLDict* entries = Dict();
    if (!entries)
        return;
    // The result can be ignored: without a usable RD the insets keep their values.
    KindsReadBox(entries->Get("RD"), &m_insets);
    const CDPKObjectHandle symbol = entries->Get("Sy");
    if (symbol.IsName()) {
        if (std::strcmp(symbol.GetName(), "None") == 0)
            m_symbol = 0;
        else if (std::strcmp(symbol.GetName(), "P") == 0)
            m_symbol = 1;
    }
}

// RD is written even when the insets are all 0. Sy is removed for symbol 0, so "None" in a file is
// not written back as a name; symbol codes other than 0 and 1 leave the key alone.
void CDLCaretAnnotation::Save()
{
    if (COLDict* dict = Dict()) {
        CPDFParser* parser = GetParser();
        dict->Set("RD", KindsBoxArray(parser, m_insets));
        if (m_symbol == 0)
            dict->Remove("Sy");
        else if (m_symbol == 1)
            dict->Set("Sy", DLMakeName(parser, "P"));
    }
    CDLMarkupAnnotation::Save();
}

// ---- Ink ----

std::unique_ptr<CDLAnnotationEditor> CDLInkAnnotation::MakeEditor()
{
    return std::make_unique<CDLInkAnnotationEditor>(this);
}

// Appends to m_paths without emptying it first, so it expects an annotation that holds no paths
// yet.
void CDLInkAnnotation::Load(const CDPKObjectHandle& dict)
{
    CDLMarkupAnnotation::Load(dict);
    const COLDict* entries = Dict();
    const COLArray* list = entries ? DLArrayOf(entries->Get("InkList")) : nullptr;
    if (!list)
        return;
    for (int32_t i = 0; i < list->GetCount(); ++i) {
        const COLArray* path = DLArrayOf(list->GetAt(i));
        if (!path) {
            // An element that is no path spoils the whole list.
            m_paths.clear();
            return;
        }
        // Two numbers make a point and an odd one at the end is dropped: five numbers give two
        // points.
        std::vector<DPKPos> points(size_t(path->GetCount() / 2));
        bool numbers = true;
        for (size_t k = 0; k < points.size() && numbers; ++k)
            numbers = DLReadNumber(path->GetAt(int32_t(2 * k)), &points[k].x) &&
                      DLReadNumber(path->GetAt(int32_t(2 * k + 1)), &points[k].y);
        // A path with a coordinate that is no number is left out by itself and the paths around it
        // are kept, unlike an element that is not an array at all, which ends the load with no
        // paths.
        if (numbers)
            m_paths.push_back(std::move(points));
    }
}

void CDLInkAnnotation::Save()
{
    if (COLDict* dict = Dict()) {
        if (m_paths.empty()) {
            dict->Remove("InkList");
        } else {
            CPDFParser* parser = GetParser();
            CDPKObjectHandle list = COLArray::Create(parser, false, 0, 0);
            // Builds one inner array per path, x before y, as Load reads them. A path without
            // points still gets its empty array, so the indexes of the paths after it do not
            // shift.
            for (const std::vector<DPKPos>& path : m_paths) {
                std::vector<double> numbers;
                numbers.reserve(path.size() * 2);
                for (const DPKPos& point : path) {
                    numbers.push_back(point.x);
                    numbers.push_back(point.y);
                }
                DLArrayOf(list)->Add(DLMakeRealArray(parser, numbers.data(), numbers.size()));
            }
            dict->Set("InkList", list);
        }
    }
    // The markup and common keys are written also without paths, so that a
    // new stroke always has its Subtype and Rect.
    CDLMarkupAnnotation::Save();
}

// A result of 0 with a null pointer can mean an index past the end or a path without points.
// Otherwise the pointer is lent from m_paths and holds until the paths change.
uint32_t CDLInkAnnotation::GetPath(uint32_t index, const DPKPos** points)
{
    if (index >= m_paths.size()) {
        if (points)
            *points = nullptr;
        return 0;
    }
    if (points)
        *points = m_paths[index].empty() ? nullptr : m_paths[index].data();
    return static_cast<uint32_t>(m_paths[index].size());
}

// ---- Link ----

CDLLinkAnnotation::CDLLinkAnnotation(CDLDoc* document, int32_t subtype) : CDLAnnotation(document, subtype) {}

CDLLinkAnnotation::~CDLLinkAnnotation() = default;

std::unique_ptr<CDLAnnotationEditor> CDLLinkAnnotation::MakeEditor()
{
    return std::make_unique<CDLLinkAnnotationEditor>(this);
}

void CDLLinkAnnotation::Load(const CDPKObjectHandle& dict)
{
    CDLAnnotation::Load(dict);
    const COLDict* entries = Dict();
    if (!entries)
        return;
    // The catalog may be null when the annotation has no document; the action is then created with
    // a null catalog.
    CDLCatalog* catalog = GetDocument() ? GetDocument()->GetCatalog() : nullptr;
    m_action = CDLAction::CreateFor(entries, catalog);
    const CDPKObjectHandle mode = entries->Get("H");
    // The match's index becomes the mode, so "O" gives 2. An unknown name leaves the mode as it
    // was.
    if (mode.IsName())
        for (int32_t i = 0; i < 4; ++i)
            if (std::strcmp(mode.GetName(), kKindsHighlightNames[i]) == 0)
                m_highlightMode = i;
    const CDPKObjectHandle quads = entries->Get("QuadPoints");
    if (DLArrayOf(quads))
        DLReadQuadPoints(quads, &m_quads);
}

// Writes the highlight mode and the quads but not m_action, so a changed action does not reach the
// dictionary through this method. Invert is PDF's default for H and is expressed by the missing
// key; a mode outside the table leaves H untouched.
void CDLLinkAnnotation::Save()
{
    if (COLDict* dict = Dict()) {
        CPDFParser* parser = GetParser();
        if (m_highlightMode == kDLHighlightInvert)
            dict->Remove("H");
        else if (m_highlightMode > 0 && m_highlightMode < 4)
            dict->Set("H", DLMakeName(parser, kKindsHighlightNames[m_highlightMode]));
        if (m_quads.empty())
            dict->Remove("QuadPoints");
        else
            DLWriteQuadPoints(parser, dict, m_quads);
    }
    CDLAnnotation::Save();
}

uint32_t CDLLinkAnnotation::GetQuadPoints(const double** quads) { return KindsAnswerQuads(m_quads, quads); }

// 0 stands for a link without an action.
int32_t CDLLinkAnnotation::GetActionType() const { return m_action ? m_action->GetType() : 0; }

// Here a null pointer or a count of 0 is a request to clear the quads and succeeds, whereas
// CDLTextMarkupAnnotation::SetQuads refuses null. Other quads must lie inside the current
// rectangle, so that has to be set before them; on failure the old quads stay.
bool CDLLinkAnnotation::SetQuads(const double* quads, uint32_t count)
{
    if (!quads || count == 0) {
        m_quads.clear();
        return true;
    }
    DPKBox rect;
    GetRect(&rect);
    if (!KindsQuadsInside(quads, count, rect))
        return false;
    m_quads = KindsQuads(quads, count);
    return true;
}

// ---- Free text ----

std::unique_ptr<CDLAnnotationEditor> CDLFreeTextAnnotation::MakeEditor()
{
    return std::make_unique<CDLFreeTextAnnotationEditor>(this);
}

void CDLFreeTextAnnotation::Load(const CDPKObjectHandle& dict)
{
    CDLMarkupAnnotation::Load(dict);
    const COLDict* entries = Dict();
    if (!entries)
        return;
    // DA holds content operators as bytes; they read as text character for
    // character.
    const CDPKObjectHandle appearance = entries->Get("DA");
    if (KindsIsString(appearance))
        DLReadTextString(&m_defaultAppearance, appearance);
    const CDPKObjectHandle quadding = entries->Get("Q");
    // Only 0, 1 and 2 are accepted. A Q of 3 or a real number leaves m_quadding unchanged.
    if (quadding.IsInteger() && quadding.GetInteger() >= 0 && quadding.GetInteger() <= 2)
        m_quadding = quadding.GetInteger();
    const CDPKObjectHandle callout = entries->Get("CL");
    if (DLArrayOf(callout))
        DLReadCallout(callout, &m_callout);
    const CDPKObjectHandle endings = entries->Get("LE");
    if (DLArrayOf(endings))
        DLReadLineEndings(endings, &m_startEnding, &m_endEnding);
    const CDPKObjectHandle effect = entries->Get("BE");
    if (DLDictOf(effect))
        DLReadBorderEffect(effect, &m_effectStyle, &m_effectIntensity);
    KindsReadBox(entries->Get("RD"), &m_margins);
}

// Treats absent values differently by key: a missing default appearance leaves the file's DA in
// place, while an empty callout removes CL. RD is written in any case.
void CDLFreeTextAnnotation::Save()
{
    if (COLDict* dict = Dict()) {
        CPDFParser* parser = GetParser();
        // A byte string, as other readers (and this one) parse it.
        if (m_defaultAppearance)
            dict->Set("DA", DLMakeByteString(parser, DLAsciiText(*m_defaultAppearance)));
        // Quadding 0 is the default in PDF and is expressed by the missing key. A value other than
        // 0, 1 or 2 leaves Q as the file has it.
        if (m_quadding == 1 || m_quadding == 2)
            dict->Set("Q", CDPKObjectHandle::Integer(m_quadding));
        else if (m_quadding == 0)
            dict->Remove("Q");
        if (m_callout.empty()) {
            dict->Remove("CL");
        } else {
            std::vector<double> numbers;
            for (const DPKPos& point : m_callout) {
                numbers.push_back(point.x);
                numbers.push_back(point.y);
            }
            dict->Set("CL", DLMakeRealArray(parser, numbers.data(), numbers.size()));
        }
        dict->Set("RD", KindsBoxArray(parser, m_margins));
        DLWriteBorderEffect(parser, dict, m_effectStyle, m_effectIntensity);
        DLWriteLineEndings(parser, dict, m_startEnding, m_endEnding);
    }
    CDLMarkupAnnotation::Save();
}

// Lends the callout's points, good until m_callout changes; null and 0 mean that there is no
// callout line. The pointer argument may be null to ask only for the count.
uint32_t CDLFreeTextAnnotation::GetCallout(const DPKPos** points)
{
    if (points)
        *points = m_callout.empty() ? nullptr : m_callout.data();
    return static_cast<uint32_t>(m_callout.size());
}

// ---- Stamp ----

namespace {

// The position is the stamp code, so "Sold" is 9. The order has to match the kDLStamp constants,
// since Load stores the index and Save looks the name up by it.
const char* const kKindsStampNames[kDLStampCount] = {
    "Draft", "Approved", "Experimental", "NotApproved", "AsIs",         "Expired",  "NotForPublicRelease",
    "Confidential", "Final", "Sold",     "Departmental", "ForComment", "TopSecret", "ForPublicRelease"};

// The code of a name of the table, or -1.
int32_t KindsStampCode(const CDPKObjectHandle& name)
{
    if (!name.IsName())
        return -1;
    for (int32_t i = 0; i < kDLStampCount; ++i)
        if (std::strcmp(name.GetName(), kKindsStampNames[i]) == 0)
            return i;
    return -1;
}

// Values this close to 0 count as 0 (not written).
constexpr double kKindsZeroTolerance = 0.0001;

// Both bounds are exclusive: 0.00005 counts as zero, 0.0001 itself does not.
bool KindsNearZero(double value) { return value > -kKindsZeroTolerance && value < kKindsZeroTolerance; }

// Flattens points to x, y, x, y, the layout in which the shapes' Load methods read them: (1, 2)
// and (3, 4) become 1, 2, 3, 4.
std::vector<double> KindsPointNumbers(const DPKPos* points, size_t count)
{
    std::vector<double> numbers;
    numbers.reserve(count * 2);
    for (size_t i = 0; i < count; ++i) {
        numbers.push_back(points[i].x);
        numbers.push_back(points[i].y);
    }
    return numbers;
}

}  // namespace

std::unique_ptr<CDLAnnotationEditor> CDLStampAnnotation::MakeEditor()
{
    return std::make_unique<CDLStampAnnotationEditor>(this);
}

// Without a dictionary, or with a name the table lacks, the code is -1 and m_icon keeps its value.
void CDLStampAnnotation::Load(const CDPKObjectHandle& dict)
{
    CDLMarkupAnnotation::Load(dict);
    const COLDict* entries = Dict();
    const int32_t code = entries ? KindsStampCode(entries->Get("Name")) : -1;
    if (code >= 0)
        m_icon = code;
}

void CDLStampAnnotation::Save()
{
    if (COLDict* dict = Dict()) {
        // A name the table lacks (a stamp of another tool) stays until an
        // editor chooses a stamp: it would otherwise read back as Draft.
        const CDPKObjectHandle name = dict->Get("Name");
        // Keeping the file's name takes three things at once: no editor has chosen a stamp, the
        // entry is a name, and the table does not know it. In other cases m_icon decides, with
        // Draft expressed by the missing key.
        const bool keepName = !m_iconSet && name.IsName() && KindsStampCode(name) < 0;
        if (!keepName) {
            if (m_icon == kDLStampDraft)
                dict->Remove("Name");
            else if (m_icon > 0 && m_icon < kDLStampCount)
                dict->Set("Name", DLMakeName(GetParser(), kKindsStampNames[m_icon]));
        }
    }
    CDLMarkupAnnotation::Save();
}

// ---- Watermark ----

std::unique_ptr<CDLAnnotationEditor> CDLWatermarkAnnotation::MakeEditor()
{
    return std::make_unique<CDLWatermarkAnnotationEditor>(this);
}

void CDLWatermarkAnnotation::Load(const CDPKObjectHandle& dict)
{
    CDLAnnotation::Load(dict);
    const COLDict* entries = Dict();
    const COLDict* print = entries ? DLDictOf(entries->Get("FixedPrint")) : nullptr;
    if (!print)
        return;
    const COLArray* matrix = DLArrayOf(print->Get("Matrix"));
    if (matrix && matrix->GetCount() >= 6) {
        std::array<double, 6> numbers{};
        // The matrix is taken whole or not at all. The six numbers are read into a local array, so
        // one bad element cannot leave m_matrix half changed; elements past the sixth are ignored.
        bool all = true;
        for (int32_t i = 0; i < 6 && all; ++i)
            all = DLReadNumber(matrix->GetAt(i), &numbers[size_t(i)]);
        if (all)
            m_matrix = numbers;
    }
    double offset = 0;
    // Each offset is stored only when its read succeeds, so the value left in the shared local by
    // H cannot end up in m_vertical.
    if (DLReadNumber(print->Get("H"), &offset))
        m_horizontal = offset;
    if (DLReadNumber(print->Get("V"), &offset))
        m_vertical = offset;
}

void CDLWatermarkAnnotation::Save()
{
    if (COLDict* dict = Dict()) {
        CPDFParser* parser = GetParser();
        if (!m_matrix && KindsNearZero(m_horizontal) && KindsNearZero(m_vertical)) {
            dict->Remove("FixedPrint");
        } else {
            // FixedPrint is built anew and replaces the old dictionary, so entries other than
            // Type, Matrix, H and V are not carried over. Offsets near zero are left out: with H
            // 0.5 and V 0.00005 only H is written.
            CDPKObjectHandle print = COLDict::Create(parser, false, 0, 0);
            COLDict* entries = DLDictOf(print);
            entries->Set("Type", DLMakeName(parser, "FixedPrint"));
            if (m_matrix)
                entries->Set("Matrix", DLMakeRealArray(parser, m_matrix->data(), 6));
            if (!KindsNearZero(m_horizontal))
                entries->Set("H", CDPKObjectHandle::Real(m_horizontal));
            if (!KindsNearZero(m_vertical))
                entries->Set("V", CDPKObjectHandle::Real(m_vertical));
            dict->Set("FixedPrint", print);
        }
    }
    // The common keys are written whatever FixedPrint holds, so that edits
    // of the rectangle, flags or appearance reach the file.
    CDLAnnotation::Save();
}

// ---- Shapes ----

int32_t CDLShapeFill::AnswerInteriorColor(const double** components) const
{
    // Returns the number of colour components, with a pointer lent from m_interior that holds
    // until the colour changes. No interior colour gives 0 and null.
    if (components)
        *components = m_interior.empty() ? nullptr : m_interior.data();
    return static_cast<int32_t>(m_interior.size());
}

// Shared by the shapes. The caller must pass a non-null dictionary; effect tells whether the shape
// has a border effect, and with false the BE entry is ignored.
void CDLShapeFill::LoadFill(const COLDict* entries, bool effect)
{
    const CDPKObjectHandle interior = entries->Get("IC");
    if (DLArrayOf(interior))
        DLReadColorArray(interior, &m_interior);
    const CDPKObjectHandle be = entries->Get("BE");
    if (effect && DLDictOf(be))
        DLReadBorderEffect(be, &m_effectStyle, &m_effectIntensity);
}

// Has to be called with the same effect flag as LoadFill. A line passes false, so a BE in its
// dictionary is neither read nor rewritten here.
void CDLShapeFill::SaveFill(CPDFParser* parser, COLDict* dict, bool effect) const
{
    // A colour of another count (two components an editor set) leaves the
    // file's IC as it is.
    if (m_interior.empty())
        dict->Remove("IC");
    else
        DLWriteColorArray(parser, dict, m_interior, kDLColorKeyIC);
    if (effect)
        DLWriteBorderEffect(parser, dict, m_effectStyle, m_effectIntensity);
}

std::unique_ptr<CDLAnnotationEditor> CDLRectAnnotation::MakeEditor()
{
    return std::make_unique<CDLRectAnnotationEditor>(this);
}

void CDLRectAnnotation::Load(const CDPKObjectHandle& dict)
{
    CDLMarkupAnnotation::Load(dict);
    const COLDict* entries = Dict();
    if (!entries)
        return;
    LoadFill(entries, true);
    KindsReadBox(entries->Get("RD"), &m_insets);
}

// RD is written even when the insets are all 0, next to the fill and the border effect.
void CDLRectAnnotation::Save()
{
    if (COLDict* dict = Dict()) {
        CPDFParser* parser = GetParser();
        SaveFill(parser, dict, true);
        dict->Set("RD", KindsBoxArray(parser, m_insets));
    }
    CDLMarkupAnnotation::Save();
}

std::unique_ptr<CDLAnnotationEditor> CDLPolyAnnotation::MakeEditor()
{
    return std::make_unique<CDLPolyAnnotationEditor>(this);
}

void CDLPolyAnnotation::Load(const CDPKObjectHandle& dict)
{
    CDLMarkupAnnotation::Load(dict);
    const COLDict* entries = Dict();
    if (!entries)
        return;
    if (const COLArray* vertices = DLArrayOf(entries->Get("Vertices"))) {
        // The old vertices are replaced, and an odd number at the end is dropped: seven numbers
        // give three points.
        m_vertices.assign(size_t(vertices->GetCount() / 2), DPKPos{});
        for (size_t k = 0; k < m_vertices.size(); ++k) {
            if (!DLReadNumber(vertices->GetAt(int32_t(2 * k)), &m_vertices[k].x) ||
                !DLReadNumber(vertices->GetAt(int32_t(2 * k + 1)), &m_vertices[k].y)) {
                // One coordinate that is no number discards the whole outline, since leaving out a
                // single vertex would change the shape.
                m_vertices.clear();
                break;
            }
        }
    }
    const CDPKObjectHandle endings = entries->Get("LE");
    if (DLArrayOf(endings))
        DLReadLineEndings(endings, &m_startEnding, &m_endEnding);
    LoadFill(entries, true);
}

void CDLPolyAnnotation::Save()
{
    if (COLDict* dict = Dict()) {
        CPDFParser* parser = GetParser();
        // Without vertices the file's entry stays as it is, so a list that Load rejected is not
        // erased by a save.
        if (!m_vertices.empty()) {
            const std::vector<double> numbers = KindsPointNumbers(m_vertices.data(), m_vertices.size());
            dict->Set("Vertices", DLMakeRealArray(parser, numbers.data(), numbers.size()));
        }
        SaveFill(parser, dict, true);
        DLWriteLineEndings(parser, dict, m_startEnding, m_endEnding);
    }
    CDLMarkupAnnotation::Save();
}

// Lends the vertices until m_vertices changes; null and 0 mean that there are none.
uint32_t CDLPolyAnnotation::GetVertices(const DPKPos** points)
{
    if (points)
        *points = m_vertices.empty() ? nullptr : m_vertices.data();
    return static_cast<uint32_t>(m_vertices.size());
}

std::unique_ptr<CDLAnnotationEditor> CDLLineAnnotation::MakeEditor()
{
    return std::make_unique<CDLLineAnnotationEditor>(this);
}

void CDLLineAnnotation::Load(const CDPKObjectHandle& dict)
{
    CDLMarkupAnnotation::Load(dict);
    const COLDict* entries = Dict();
    if (!entries)
        return;
    const COLArray* line = DLArrayOf(entries->Get("L"));
    // Needs exactly four numbers: x and y of the start, then of the end. An array of another
    // length leaves m_line as it was, while four elements with one that is no number reset it.
    if (line && line->GetCount() == 4) {
        std::array<DPKPos, 2> points{};
        if (DLReadNumber(line->GetAt(0), &points[0].x) && DLReadNumber(line->GetAt(1), &points[0].y) &&
            DLReadNumber(line->GetAt(2), &points[1].x) && DLReadNumber(line->GetAt(3), &points[1].y))
            m_line = points;
        else
            m_line.reset();
    }
    // False because a line has no border effect here; Save passes the same flag.
    LoadFill(entries, false);
    const CDPKObjectHandle endings = entries->Get("LE");
    if (DLArrayOf(endings))
        DLReadLineEndings(endings, &m_startEnding, &m_endEnding);
}

void CDLLineAnnotation::Save()
{
    if (COLDict* dict = Dict()) {
        CPDFParser* parser = GetParser();
        // A line without end points leaves the dictionary's L alone, so an entry Load could not
        // use is still there after a save.
        if (m_line) {
            const std::vector<double> numbers = KindsPointNumbers(m_line->data(), 2);
            dict->Set("L", DLMakeRealArray(parser, numbers.data(), numbers.size()));
        }
        SaveFill(parser, dict, false);
        DLWriteLineEndings(parser, dict, m_startEnding, m_endEnding);
    }
    CDLMarkupAnnotation::Save();
}
