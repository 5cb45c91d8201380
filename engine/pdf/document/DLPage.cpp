/*
 * Implements one page of a PDF document: its boxes and unit conversions, the passes that run its
 * content, its text and search queries, and the staging of annotation changes for a save. Prepare
 * resolves the page dictionary into attributes, contents, resources and an annotation list; Setup
 * packs these for an interpreter and relies on the attributes being there. Drawing fills a
 * graphics list that lasts until the content is dropped, while the text and graphics-item passes
 * use interpreters of their own. The text queries take the render lock first and m_mutex inside
 * it, and that order has to be kept. Text, rectangles and search hits are handed out as pointers
 * into members of the page, good until a later call rebuilds them.
 */
#include "pdf/document/DLPage.h"

#include "pdf/annotations/DLAnnotList.h"
#include "pdf/annotations/DLAnnotationKinds.h"
#include "pdf/annotations/DLAppearanceStream.h"
#include "pdf/document/DLCatalog.h"
#include "pdf/document/DLDoc.h"
#include "pdf/document/DLNames.h"
#include "pdf/document/DLOptionalContent.h"
#include "pdf/document/ImageEnumerator.h"
#include "pdf/content/SLContentBudget.h"
#include "pdf/content/SLContentStream.h"
#include "pdf/content/SLGraphicsGroup.h"
#include "pdf/content/SLGraphicsList.h"
#include "pdf/content/SLState.h"
#include "pdf/content/SLKitServices.h"
#include "pdf/content/SLGeometry.h"
#include "pdf/parser/ContentTextStream.h"
#include "pdf/text/PDFTextDistiller.h"
#include "pdf/parser/OLArray.h"
#include "pdf/parser/OLDict.h"
#include "pdf/parser/OLObject.h"

#include <cmath>
#include <cstring>
#include <set>

namespace {

// Default user space has 72 units to the inch; UnitsPerInch divides this by the page's user unit.
constexpr double kPointsPerInch = 72.0;
constexpr double kMillimetresPerInch = 25.4;

// True for the turns that exchange width and height. The comparison is exact, so the angle must
// already lie within 0 to 359.
bool IsRotatedQuarter(int32_t rotation) { return rotation == 90 || rotation == 270; }

}  // namespace

// The inherited attributes are copied, so the caller's object may go away afterwards. Nothing is
// read from the dictionary until EnsureAttributes or Prepare runs.
CDLPage::CDLPage(CPDFParser* parser, CDLDoc* document, CDLCatalog* catalog, const CDPKObjectHandle& dict,
                 const CDLPageAttributes* inherited, int32_t index)
    : m_parser(parser), m_dict(dict), m_index(index), m_document(document), m_catalog(catalog)
{
    if (inherited)
        m_inherited = *inherited;
}

// Defaulted here rather than in the header because destroying the unique_ptr members needs their
// complete types, which the includes above supply.
CDLPage::~CDLPage() = default;

// The result travels as void*, so the caller must cast it back to exactly the type the number
// stands for: the page interface is a base whose address may differ from that of the object. No
// reference is added.
void* CDLPage::QueryInterface(int32_t interfaceNumber)
{
    if (interfaceNumber == kDPKInterfaceObject)
        return this;
    if (interfaceNumber == kDPKInterfacePage)
        return static_cast<IDPKPage*>(this);
    return nullptr;
}

// Combines the inherited attributes with the page's own dictionary, once. m_usesTransparency is
// only ever raised, here for blending and in Prepare for annotations, so the order of the two does
// not matter.
void CDLPage::EnsureAttributes()
{
    if (m_attributesEnsured)
        return;
    m_attributesEnsured = 1;
    m_attributes = std::make_unique<CDLPageAttributes>();
    m_attributes->Init(&m_inherited, m_dict);
    if (m_attributes->UsesBlending())
        m_usesTransparency = 1;
}

// Does not build the attributes itself: before EnsureAttributes or Prepare has run it returns 0.
// An unknown kind returns 1 and leaves the box as the caller passed it.
int32_t CDLPage::GetBox(int32_t kind, DPKBox* box)
{
    if (!m_attributes || !box)
        return 0;
    const DPKBox& visible = m_attributes->GetVisibleBox();
    const bool quarter = IsRotatedQuarter(m_attributes->GetRotation());
    switch (kind) {
        case kDPKBoxVisible:
            *box = visible;
            break;
        // The visible box moved to the origin, as the reader sees it after rotation. A visible box
        // of 612 by 792 turned by 90 gives left 0, top 612, right 792, bottom 0.
        case kDPKBoxPageSize: {
            double width = visible.right - visible.left;
            double height = visible.top - visible.bottom;
            if (quarter)
                std::swap(width, height);
            *box = DPKBox{0, height, width, 0};
            break;
        }
        // The media box measured from the lower left corner of the visible box, so edges outside
        // the visible part may be negative. On an unturned page, media 0, 0 to 612, 792 with a
        // visible corner at 10, 20 gives left -10, bottom -20, right 602, top 772.
        case kDPKBoxMediaInView: {
            const DPKBox& media = m_attributes->GetMediaBox();
            *box = DPKBox{media.left - visible.left, media.top - visible.bottom, media.right - visible.left,
                          media.bottom - visible.bottom};
            if (quarter)
                std::swap(box->top, box->right);
            break;
        }
        default:
            break;
    }
    return 1;
}

int32_t CDLPage::GetRotation() { return m_attributes ? m_attributes->GetRotation() : 0; }

// The length of one page unit in inches: 1/72 for a user unit of 1, 1/36 for a user unit of 2.
double CDLPage::GetUnitSize() { return 1.0 / UnitsPerInch(); }

// The user unit tells how many 72nds of an inch one page unit spans, so 2 gives 36 units per inch.
// Until the attributes exist it counts as 1, and conversions made that early ignore the page's own
// value.
double CDLPage::UnitsPerInch() const
{
    return kPointsPerInch / (m_attributes ? m_attributes->GetUserUnit() : 1.0);
}

// Scales the edges about the origin, so the position of the rectangle changes along with its size.
void CDLPage::ScaleRect(DPKBox* rect, double factor) const
{
    Scale(&rect->left, factor);
    Scale(&rect->right, factor);
    Scale(&rect->top, factor);
    Scale(&rect->bottom, factor);
}

// The conversions work in place. With a user unit of 1, 144 units become 2 inches.
void CDLPage::UnitsToInches(double* value) { Scale(value, 1.0 / UnitsPerInch()); }
void CDLPage::PointToInches(DPKPos* point)
{
    Scale(&point->x, 1.0 / UnitsPerInch());
    Scale(&point->y, 1.0 / UnitsPerInch());
}
void CDLPage::RectToInches(DPKBox* rect) { ScaleRect(rect, 1.0 / UnitsPerInch()); }
// Goes through inches: 72 units at a user unit of 1 are one inch, hence 25.4 millimetres.
void CDLPage::UnitsToMillimetres(double* value) { Scale(value, kMillimetresPerInch / UnitsPerInch()); }
void CDLPage::PointToMillimetres(DPKPos* point)
{
    Scale(&point->x, kMillimetresPerInch / UnitsPerInch());
    Scale(&point->y, kMillimetresPerInch / UnitsPerInch());
}
void CDLPage::RectToMillimetres(DPKBox* rect) { ScaleRect(rect, kMillimetresPerInch / UnitsPerInch()); }
void CDLPage::InchesToUnits(double* value) { Scale(value, UnitsPerInch()); }
void CDLPage::PointFromInches(DPKPos* point)
{
    Scale(&point->x, UnitsPerInch());
    Scale(&point->y, UnitsPerInch());
}
void CDLPage::RectFromInches(DPKBox* rect) { ScaleRect(rect, UnitsPerInch()); }
// The inverse of UnitsToMillimetres: 10 millimetres become 10 * 72 / 25.4, about 28.35 units, at a
// user unit of 1.
void CDLPage::MillimetresToUnits(double* value) { Scale(value, UnitsPerInch() / kMillimetresPerInch); }
void CDLPage::PointFromMillimetres(DPKPos* point)
{
    Scale(&point->x, UnitsPerInch() / kMillimetresPerInch);
    Scale(&point->y, UnitsPerInch() / kMillimetresPerInch);
}
void CDLPage::RectFromMillimetres(DPKBox* rect) { ScaleRect(rect, UnitsPerInch() / kMillimetresPerInch); }

// Takes no lock itself, because LoadContent, LoadGraphicsItems and RunTextPass call it with
// m_mutex held and a std::mutex cannot be taken twice by one thread. For a dictionary that is no
// page node it returns 0 and leaves m_prepared unset, so the next call tries again; the attributes
// exist by then even so.
int32_t CDLPage::Prepare()
{
    if (m_prepared)
        return 1;
    EnsureAttributes();
    const COLDict* dict = DLDictOf(m_dict);
    if (!DLIsPageNode(dict))
        return 0;
    // The annotations are read also for a page without content of its own.
    if (!m_annotList) {
        const CDPKObjectHandle annots = dict->Get("Annots");
        if (DLArrayOf(annots)) {
            // kDLUnchanged marks a list that came from the file. DeleteAnnotList depends on it:
            // such a list is marked removed, while a kDLNew one is simply taken back.
            m_annotList = std::make_unique<CDLAnnotList>(m_document, annots, kDLUnchanged);
            if (m_annotList->UsesTransparency())
                m_usesTransparency = 1;
        }
    }
    // A page without content of its own still shows its annotations: its
    // content reads as empty. One without resources, its own or inherited,
    // draws the operators that need none.
    m_contents = dict->Get("Contents");
    // The kinds are compared as the constant plus one. Anything but a stream or an array is
    // replaced by an empty handle, so Setup passes on either usable content or none.
    const int32_t contentKind = m_contents.GetKind();
    if (contentKind != kOLKindStream + 1 && contentKind != kOLKindArray + 1)
        m_contents = CDPKObjectHandle();
    const CDPKObjectHandle own = dict->Get("Resources");
    // The page's own Resources replace the inherited ones as a whole; the two are not merged. A
    // page dictionary with only fonts does not fall back to the parent's XObjects.
    m_resources = DLDictOf(own) ? own : m_attributes->GetResources();
    if (!DLDictOf(m_resources))
        m_resources = CDPKObjectHandle();
    m_prepared = 1;
    return 1;
}

// Returns what Prepare answered, not the outcome of the pass. A negative mode prepares the page
// without running its content; the page counts as loaded all the same, and DrawAnnotations then
// turns back if no graphics list exists.
int32_t CDLPage::LoadContent(int32_t mode)
{
    std::lock_guard<std::mutex> hold(m_mutex);
    const int32_t prepared = Prepare();
    m_contentLoaded = 1;
    if (!prepared || mode < 0)
        return prepared;
    // The interpreter and the list outlive this call: DrawAnnotations needs the interpreter's
    // scope, and RefreshAnnotations later updates annotation groups in the same list.
    if (!m_content)
        m_content = std::make_unique<CSLContentStream>();
    if (!m_graphicsList)
        m_graphicsList = std::make_unique<CSLGraphicsList>();
    SLPageSetup setup = Setup();
    setup.list = m_graphicsList.get();
    // Content of hidden layers is left out by the interpreter, which asks
    // the document's groups through the resource cache for every section
    // and XObject, the forms' and the inherited resources' included.
    m_content->ProcessPage(setup, static_cast<uint32_t>(mode));
    if (mode == static_cast<int32_t>(CSLContentStream::kModeDraw))
        DrawAnnotations();
    return prepared;
}

// An annotation without an OC entry is shown. Without a document oc stays empty, so the first half
// of the test also keeps m_document from being dereferenced when null.
bool CDLPage::AnnotationShown(const CDLAnnotation& annotation) const
{
    const COLDict* dict = m_document ? DLDictOf(annotation.GetDictionary()) : nullptr;
    const CDPKObjectHandle oc = dict ? dict->Get("OC") : CDPKObjectHandle();
    return !oc.HasValue() || DLIsOptionalContentVisible(oc, m_document->GetOptionalContent()) != 0;
}

// Brings the annotation groups of the graphics list in line with the annotation list, redrawing
// only what changed. The caller holds m_mutex. It can run repeatedly over the same list: groups
// are found again by their annotation, and those not met in this run are emptied at the end.
void CDLPage::DrawAnnotations()
{
    if (!m_graphicsList || !m_content)
        return;
    std::set<const void*> present;
    // The appearances drawn here share one budget of their own, beside the
    // content's: a page with thousands of annotations over one long
    // appearance would otherwise read it in full for each of them.
    CSLNestingGuard appearances;
    appearances.GetBudget().ScaleToPageArea(SLPageArea(Setup().box));
    const bool listed = m_annotList && m_annotList->GetState() != kDLRemoved;
    if (listed) {
        for (const auto& owned : m_annotList->GetAnnotations()) {
            CDLAnnotation* annotation = owned.get();
            CDPKAppearanceStream* appearance = annotation->GetAppearance();
            if (!appearance || !AnnotationShown(*annotation))
                continue;
            present.insert(annotation);
            CSLGraphicsGroup* group =
                m_graphicsList->FindGroupByAnnotation(CSLGraphicsGroup::kAnnotation, annotation);
            // A group that belongs to another annotation is not reused, or its content would be
            // overwritten.
            if (group && group->GetAnnotation() != annotation)
                group = nullptr;
            auto drawn = m_drawnAppearances.find(annotation);
            // The drawing is current only if the group still exists and was made from the same
            // appearance version. Drawn at version 3 with the appearance now at 4, it is redrawn;
            // still at 3, only its visibility is updated below.
            const bool current = group && drawn != m_drawnAppearances.end() && drawn->second == appearance->GetVersion();
            if (!current) {
                // Clearing keeps the group in the list, so a redrawn annotation does not move to
                // another place among the groups.
                if (group)
                    group->Clear();
                else
                    group = m_graphicsList->AddGroup(CSLGraphicsGroup::kAnnotation, "AnnotContent", annotation);
                // The page's first state: its base matrix, nothing of what the
                // page's content left behind.
                double box[4];
                const SLPageSetup setup = Setup();
                UprightBox(setup, box);
                DLDrawAppearanceStream(appearance, group, new CSLState(setup.rotation, box), m_parser,
                                       setup.cache, m_content->GetScope(), &appearances);
                m_drawnAppearances[annotation] = appearance->GetVersion();
            }
            // An annotation its flags hide (Hidden, NoView) is not shown,
            // whatever the reader's switch says.
            constexpr int32_t kHiddenFlags = 2 | 32;
            // Set on each run, outside the redraw, so a change of flags needs no new drawing.
            // Flags of 4 leave the group visible; 6 contains the bit 2 and hides it.
            group->m_visible = annotation->IsVisible() && (annotation->GetFlags() & kHiddenFlags) == 0;
        }
    }
    // Groups of annotations that left the list (or lost their appearance)
    // show nothing.
    for (size_t i = 0; i < m_graphicsList->GetGroupCount(); ++i) {
        CSLGraphicsGroup* group = m_graphicsList->GetGroup(i);
        if (group->GetKind() == CSLGraphicsGroup::kAnnotation && !present.count(group->GetAnnotation())) {
            // The annotation pointer serves only as a key here and is not dereferenced, as its
            // object may be gone. Erasing the version makes an annotation that returns, or a new
            // one at the same address, draw afresh.
            group->Clear();
            group->m_visible = false;
            m_drawnAppearances.erase(static_cast<const CDLAnnotation*>(group->GetAnnotation()));
        }
    }
}

// Before LoadContent there is nothing to refresh; a later load in draw mode draws the annotations
// anyway.
void CDLPage::RefreshAnnotations()
{
    std::lock_guard<std::mutex> hold(m_mutex);
    if (m_contentLoaded)
        DrawAnnotations();
}

// Turns the box, held as left, top, right, bottom, into the box before rotation is applied to a
// quarter-turned page by exchanging the axes: 0, 792, 612, 0 becomes 0, 612, 792, 0. Other
// rotations copy it unchanged.
void CDLPage::UprightBox(const SLPageSetup& setup, double box[4])
{
    if (setup.rotation == 90 || setup.rotation == 270) {
        box[0] = setup.box[3];
        box[1] = setup.box[2];
        box[2] = setup.box[1];
        box[3] = setup.box[0];
    } else {
        std::memcpy(box, setup.box, 4 * sizeof(double));
    }
}

// Dereferences m_attributes, so EnsureAttributes or Prepare must have run. Callers add their own
// target, such as a list, a distiller or a stream, to the returned copy.
SLPageSetup CDLPage::Setup() const
{
    SLPageSetup setup;
    setup.parser = m_parser;
    setup.contents = m_contents;
    setup.resources = m_resources;
    // The remainder of a negative number is negative in C++, hence the added 360: -90 becomes 270,
    // and 450 becomes 90.
    setup.rotation = ((m_attributes->GetRotation() % 360) + 360) % 360;
    const DPKBox& visible = m_attributes->GetVisibleBox();
    setup.box[0] = visible.left;
    setup.box[1] = visible.top;
    setup.box[2] = visible.right;
    setup.box[3] = visible.bottom;
    setup.cache = m_document ? m_document->GetResourceCache() : nullptr;
    return setup;
}

// Empties the item list and runs the pass again on each call, so nodes handed out earlier by
// GetGraphicsItems no longer hold afterwards.
int32_t CDLPage::LoadGraphicsItems()
{
    std::lock_guard<std::mutex> hold(m_mutex);
    if (!m_graphicsItems)
        m_graphicsItems = std::make_unique<CContentGraStream>();
    m_graphicsItems->Clear();
    if (!Prepare()) {
        m_contentLoaded = 1;
        return 0;
    }
    // A pass of its own, so that the drawing pass's states stay as they are.
    CSLContentStream interpreter;
    SLPageSetup setup = Setup();
    setup.graphicsStream = m_graphicsItems.get();
    return interpreter.ProcessPage(setup, CSLContentStream::kModeGraphicsStream);
}

// The callers here pass either a distiller or a text stream, with the mode that matches it.
// m_mutex is held for the whole pass, so a caller must not hold it already.
int32_t CDLPage::RunTextPass(int32_t mode, CPDFTextDistiller* distiller, CContentTextStream* textStream)
{
    std::lock_guard<std::mutex> hold(m_mutex);
    if (!Prepare())
        return 0;
    CSLContentStream interpreter;
    SLPageSetup setup = Setup();
    setup.distiller = distiller;
    setup.textStream = textStream;
    return interpreter.ProcessPage(setup, static_cast<uint32_t>(mode));
}

// Runs the pass only while no item list exists; later calls answer from the stored one. The node
// belongs to the page and goes with DropContent.
int32_t CDLPage::GetGraphicsItems(const CContentGraStream::Node** first)
{
    if (first)
        *first = nullptr;
    CSLRenderLock render;
    if (!m_graphicsItems && !LoadGraphicsItems())
        return 0;
    if (first && m_graphicsItems)
        *first = m_graphicsItems->GetHead();
    return 1;
}

// Each call makes a new enumerator, which the page does not keep.
IDPKImageEnumerator* CDLPage::CreateImageEnumerator()
{
    return new CImageEnumerator(this);
}

// Drops what the passes built for drawing but keeps the attributes, the annotation list and the
// text results, so the next load need not prepare again. The drawn versions must go with the
// graphics list, since they describe groups in it.
void CDLPage::DropContent()
{
    std::lock_guard<std::mutex> hold(m_mutex);
    m_content.reset();
    m_graphicsList.reset();
    m_drawnAppearances.clear();
    m_graphicsItems.reset();
    m_contentLoaded = 0;
}

// Takes the render lock before DropContent takes m_mutex, the same order as the text queries. A
// distiller obtained from GetDistiller ends here.
int32_t CDLPage::UnloadContent()
{
    CSLRenderLock render;
    DropContent();
    // The distiller goes only here: the page cache drops content inside
    // other renders, while a reader may still hold the distiller.
    m_distiller.reset();
    return 1;
}

// The text operations run the page's content outside a render: each takes
// the render lock first (none of them is called from inside a render).
CPDFTextDistiller* CDLPage::EnsureDistiller()
{
    // One distiller serves text, selection and search until UnloadContent resets it, so the page's
    // content is interpreted once for all of them.
    if (m_distiller)
        return m_distiller.get();
    // Built in a local and stored only after the pass and Finish have succeeded. A failed pass
    // thus leaves m_distiller empty, and the next call starts over instead of using half a page.
    auto distiller = std::make_unique<CPDFTextDistiller>(this);
    distiller->Reset();
    if (!RunTextPass(CSLContentStream::kModeText, distiller.get(), nullptr))
        return nullptr;
    distiller->Finish();
    m_distiller = std::move(distiller);
    return m_distiller.get();
}

// Builds the same upright base matrix the annotations are drawn with and applies its inverse. It
// needs only the attributes, not prepared content. When the matrix cannot be inverted it returns
// false and leaves the outputs untouched.
bool CDLPage::TextSpaceToUser(double x, double y, double* userX, double* userY)
{
    EnsureAttributes();
    if (!m_attributes)
        return false;
    const SLPageSetup setup = Setup();
    double box[4];
    UprightBox(setup, box);
    const CSLState upright(setup.rotation, box);
    SLMatrix inverse;
    if (!SLMatrixInvert(upright.GetCTM(), inverse))
        return false;
    SLMatrixTransformPoint(userX, userY, inverse, x, y);
    return true;
}

// A page without a document has no permissions to ask and allows it. Otherwise either the right to
// copy or owner authentication is enough.
bool CDLPage::MayTakeText() const
{
    return m_document == nullptr || m_document->CanCopy() != 0 || m_document->IsOwnerAuthenticated() != 0;
}

int32_t CDLPage::GetTextLines(const SLTextRunNode** first, int32_t mode)
{
    CSLRenderLock render;
    if (first)
        *first = nullptr;
    if (!MayTakeText())
        return 0;
    // The stored lines belong to one mode; asking with another drops them and runs the pass again,
    // which ends the nodes handed out before.
    if (m_textLines && mode != m_textLinesMode)
        m_textLines.reset();
    m_textLinesMode = mode;
    if (!m_textLines) {
        auto lines = std::make_unique<CContentTextStream>();
        if (!RunTextPass(CSLContentStream::kModeTextStream, nullptr, lines.get()))
            return 0;
        m_textLines = std::move(lines);
    }
    if (first)
        *first = m_textLines->GetHead();
    return 1;
}

// The cast to the interface comes before the conversion to void*, so the address is that of
// IDPKPageDistiller and the caller can cast it back. A failed pass gives null.
void* CDLPage::GetDistiller()
{
    CSLRenderLock render;
    return static_cast<IDPKPageDistiller*>(EnsureDistiller());
}

// The outputs are reset before the checks, so a refusal leaves null and 0. The text lives in
// m_textResult, which GetSelectedText also writes: a call of either replaces what the other
// returned. An unknown kind succeeds with an empty string.
int32_t CDLPage::GetText(const wchar_t** text, int32_t* length, int32_t lineBreaks, int32_t kind)
{
    CSLRenderLock render;
    if (text)
        *text = nullptr;
    if (length)
        *length = 0;
    if (!MayTakeText())
        return 0;
    CPDFTextDistiller* distiller = EnsureDistiller();
    if (!distiller)
        return 0;
    m_textResult.clear();
    if (kind == kDPKTextWholePage) {
        distiller->GetPageText(lineBreaks != 0, &m_textResult);
    } else if (kind == kDPKTextInPageBox) {
        // The page-size box starts at the origin and has its sides exchanged for a quarter turn,
        // so it covers the upright page. Its attributes exist by now, since making the distiller
        // prepared the page.
        DPKBox box;
        if (GetBox(kDPKBoxPageSize, &box))
            distiller->GetTextInRect(&m_textResult, box.left, box.bottom, box.right, box.top);
    }
    if (text)
        *text = m_textResult.c_str();
    if (length)
        *length = static_cast<int32_t>(m_textResult.size());
    return 1;
}

// Gives one rectangle for each selected run and the runs' text joined into one string. An empty
// selection returns 0 before the stored results are cleared, so pointers from the previous
// selection survive it.
int32_t CDLPage::GetSelectedText(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t mode, int32_t,
                                 const DPKBox** rects, int32_t* rectCount, const wchar_t** text,
                                 int32_t* textLength)
{
    CSLRenderLock render;
    if (rects)
        *rects = nullptr;
    if (rectCount)
        *rectCount = 0;
    if (text)
        *text = nullptr;
    if (textLength)
        *textLength = 0;
    if (!MayTakeText())
        return 0;
    CPDFTextDistiller* distiller = EnsureDistiller();
    if (!distiller)
        return 0;
    const CPDFSelTextArray* runs = distiller->SelectText(mode, x1, y1, x2, y2);
    if (!runs || runs->GetCount() == 0)
        return 0;
    m_selectionRects.clear();
    m_textResult.clear();
    for (int32_t i = 0; i < runs->GetCount(); ++i) {
        const CPDFSelectedText* run = runs->GetAt(i);
        // Rounded half away from zero; left, top, right, bottom for a
        // horizontal run.
        DPKBox box;
        box.left = std::round(run->x0);
        box.top = std::round(run->y1);
        box.right = std::round(run->x1);
        box.bottom = std::round(run->y0);
        m_selectionRects.push_back(box);
        if (i > 0) {
            // A run that starts a new line gets a line break before it.
            const CPDFSelectedText* previous = runs->GetAt(i - 1);
            // The direction is a fraction of a full turn: 0.25 and 0.75 run vertically, 0.5
            // leftwards. The small tolerance absorbs rounding in the stored value.
            const bool vertical = std::fabs(run->direction - 0.25) < 0.0001 || std::fabs(run->direction - 0.75) < 0.0001;
            // A shift across the writing direction of more than three quarters of the run's height
            // means a new line. For a run 12 high the limit is 9: a drop of 14 breaks the line, a
            // figure raised by 4 does not. Vertical runs compare x and their width instead.
            const bool newLine = vertical ? std::fabs(run->x1 - previous->x1) > 0.75 * (run->x1 - run->x0)
                                          : std::fabs(run->y0 - previous->y0) > 0.75 * (run->y1 - run->y0);
            if (newLine) {
                m_textResult.push_back(L'\n');
            } else if (!vertical && !run->text.empty() && !m_textResult.empty() && m_textResult.back() != L' ' &&
                       run->text.front() != L' ') {
                // Runs of one visual line apart by more than a space's
                // width (columns, a table of contents' page numbers), or a
                // run that lies wholly behind the one before it, keep a
                // space between their words; runs that touch (a raised
                // figure) join as they stand.
                const bool leftwards = std::fabs(run->direction - 0.5) < 0.0001;
                // Measured along the reading direction, from the end of the previous run to the
                // start of this one. At a height of 10 the limit is 2: a gap of 3 adds a space, a
                // gap of 1 does not. A run behind the previous one has a gap of zero or less,
                // which is why it is tested separately.
                const double gap = leftwards ? previous->x0 - run->x1 : run->x0 - previous->x1;
                const bool behind = leftwards ? run->x0 >= previous->x1 : run->x1 <= previous->x0;
                if (gap > 0.2 * std::fabs(run->y1 - run->y0) || behind)
                    m_textResult.push_back(L' ');
            }
        }
        m_textResult += run->text;
    }
    if (rects)
        *rects = m_selectionRects.data();
    if (rectCount)
        *rectCount = static_cast<int32_t>(m_selectionRects.size());
    if (text)
        *text = m_textResult.c_str();
    if (textLength)
        *textLength = static_cast<int32_t>(m_textResult.size());
    return 1;
}

// Collects matches by calling the distiller again from where the last match ended. A missing query
// or a null answer is kDPKSearchFailed; no distiller or no match is kDPKSearchNothing. On failure
// the outputs stay null and 0, even if matches were found before it. The results hold until the
// next search.
int32_t CDLPage::Search(const DPKSearchRequest* request, const DPKSearchResult** results, int32_t* resultCount)
{
    CSLRenderLock render;
    if (results)
        *results = nullptr;
    if (resultCount)
        *resultCount = 0;
    m_searchResults.clear();
    m_searchRects.clear();
    m_searchTexts.clear();
    CPDFTextDistiller* distiller = EnsureDistiller();
    if (!distiller)
        return kDPKSearchNothing;
    if (!request || !request->text)
        return kDPKSearchFailed;
    const std::wstring query(request->text);
    int32_t line = 0, character = 0;
    std::vector<int32_t> starts, lengths;
    // At most 1001 matches: the loop stops after the one past 1000.
    while (m_searchRects.size() <= 1000) {
        const CPDFSelTextArray* runs =
            distiller->Search(query, static_cast<int32_t>(query.size()), request->matchCase, request->wholeWord,
                              request->splitWords, line, character, request->contextLength);
        // Null means the search failed, while an empty array means there are no more matches.
        if (!runs)
            return kDPKSearchFailed;
        if (runs->GetCount() == 0)
            break;
        std::vector<DPKBox> boxes;
        std::wstring text;
        for (int32_t i = 0; i < runs->GetCount(); ++i) {
            const CPDFSelectedText* run = runs->GetAt(i);
            DPKBox box;
            box.left = run->x0;
            box.top = run->y0;
            box.right = run->x1;
            box.bottom = run->y1;
            boxes.push_back(box);
            text += run->text;
        }
        // One match may span several runs; the last of them carries the range of the match and the
        // position to go on from. Without carrying that position over, the loop would find the
        // same match until the limit.
        const CPDFSelectedText* last = runs->GetAt(runs->GetCount() - 1);
        starts.push_back(last->matchStart);
        lengths.push_back(last->matchEnd - last->matchStart);
        m_searchRects.push_back(std::move(boxes));
        m_searchTexts.push_back(std::move(text));
        line = last->nextLine;
        character = last->nextChar;
    }
    // Without leave to take the text a hit keeps its rectangles only.
    const bool withText = MayTakeText();
    // The results are built only once all matches are in. They point into the stored strings, and
    // a short string may keep its characters inside the object, so growing m_searchTexts
    // afterwards would leave such pointers dangling.
    for (size_t i = 0; i < m_searchRects.size(); ++i) {
        DPKSearchResult result;
        result.rects = m_searchRects[i].data();
        result.rectCount = static_cast<int32_t>(m_searchRects[i].size());
        if (!withText)
            m_searchTexts[i].clear();
        // Taken after the clearing above, so a withheld text is an empty string and not null.
        result.text = m_searchTexts[i].data();
        result.start = withText ? starts[i] : 0;
        result.length = withText ? lengths[i] : 0;
        m_searchResults.push_back(result);
    }
    if (results)
        *results = m_searchResults.empty() ? nullptr : m_searchResults.data();
    if (resultCount)
        *resultCount = static_cast<int32_t>(m_searchResults.size());
    return m_searchResults.empty() ? kDPKSearchNothing : kDPKSearchFound;
}

// The array is allocated here and belongs to the caller, who returns it through
// FreeAnnotationInfos. It gives 0 and allocates nothing when the list is absent, removed or empty,
// or when either output pointer is null.
int32_t CDLPage::GetAnnotationInfos(DPKAnnotationInfo** infos, int32_t* count)
{
    if (infos)
        *infos = nullptr;
    if (count)
        *count = 0;
    CDLAnnotList* list = GetAnnotListObject();
    if (!list || list->GetState() == kDLRemoved || list->GetCount() == 0 || !infos || !count)
        return 0;
    const int32_t n = list->GetCount();
    auto* made = new DPKAnnotationInfo[static_cast<size_t>(n)];
    for (int32_t i = 0; i < n; ++i) {
        // A link tells the type of its action; its target stays with the
        // link (actions are data, nothing runs them here).
        CDLAnnotation* annotation = list->GetAnnotation(i);
        annotation->GetRect(&made[i].rect);
        // The cast to the link type is valid only because the subtype was checked first; other
        // annotations report 0.
        made[i].actionType = annotation->GetSubtype() == kDLAnnotLink
                                 ? static_cast<CDLLinkAnnotation*>(annotation)->GetActionType()
                                 : 0;
        made[i].target = nullptr;
    }
    *infos = made;
    *count = n;
    return 1;
}

// Takes arrays made by GetAnnotationInfos, which match this delete[]. The count is not needed, and
// null is harmless.
int32_t CDLPage::FreeAnnotationInfos(DPKAnnotationInfo* infos, int32_t)
{
    delete[] infos;
    return 1;
}

// Returns the references left, or 0 once the page is deleted. The catalogue and the page cache
// must forget the page before the delete, or they would keep a pointer to freed memory.
int32_t CDLPage::Release()
{
    const int32_t left = --m_refCount;
    if (left > 0)
        return left;
    // Changes not saved yet keep the page (with the catalogue's reference)
    // until the save or the document's close.
    if (!m_closing && HasUnsavedChanges()) {
        // The reference just given up is restored, so a page with unsaved changes answers 1 and
        // lives on. m_closing bypasses this.
        m_refCount = 1;
        return 1;
    }
    if (m_catalog)
        m_catalog->ForgetPage(m_index);
    if (m_document)
        m_document->RemoveFromPageCache(this);
    delete this;
    return 0;
}

// A page dictionary that is not an indirect object has no number of its own: it gives -1 and 0 and
// returns false. Both pointers must be valid.
bool CDLPage::GetObjectRef(int32_t* number, int32_t* generation) const
{
    const COLObject* object = m_dict.GetObject();
    const bool indirect = object && object->IsIndirect();
    *number = indirect ? object->GetObjectNumber() : -1;
    *generation = indirect ? object->GetGeneration() : 0;
    return indirect;
}

// Also returns a list marked removed, which GetAnnotList hides, so callers here check the state
// themselves.
CDLAnnotList* CDLPage::GetAnnotListObject()
{
    if (!m_prepared)
        Prepare();
    return m_annotList.get();
}

IDPKAnnotList* CDLPage::GetAnnotList()
{
    CDLAnnotList* list = GetAnnotListObject();
    return list && list->GetState() != kDLRemoved ? list : nullptr;
}

// A copy of the pointers, so the caller's loop does not depend on the list's own vector. The
// annotations stay owned by the list.
std::vector<CDLAnnotation*> CDLPage::GetAnnotations()
{
    std::vector<CDLAnnotation*> annotations;
    CDLAnnotList* list = GetAnnotListObject();
    if (list && list->GetState() != kDLRemoved)
        for (const auto& annotation : list->GetAnnotations())
            annotations.push_back(annotation.get());
    return annotations;
}

// Returns the present list if there is one, else puts a new empty array under Annots. It gives
// null only when the page has no dictionary to hold it.
IDPKAnnotList* CDLPage::CreateAnnotList()
{
    if (!m_prepared)
        Prepare();
    if (m_annotList) {
        if (m_annotList->GetState() == kDLRemoved) {
            // A removed list came from the file, so it returns as modified and not as new.
            // DeleteAnnotList emptied it, and its old annotations do not come back.
            m_annotList->SetState(kDLModified);
            m_state = kDLModified;
        }
        return m_annotList.get();
    }
    COLDict* dict = DLDictOf(m_dict);
    if (!dict)
        return nullptr;
    const CDPKObjectHandle array = COLArray::Create(m_parser, false, 0, 0);
    // On a prepared page this is no array, or Prepare would have made a list of it. It is kept so
    // that DeleteAnnotList can put it back if the new list is dropped before a save.
    m_annotsBefore = dict->GetDirect("Annots");
    dict->Set("Annots", array);
    m_annotList = std::make_unique<CDLAnnotList>(m_document, array, kDLNew);
    // A page in state kDLNew keeps that state, because CommitChanges still has to give it an
    // object number.
    if (m_state == kDLUnchanged || m_state == kDLRemoved)
        m_state = kDLModified;
    return m_annotList.get();
}

void CDLPage::DeleteAnnotList()
{
    if (!m_annotList)
        return;
    m_annotList->RemoveAll();
    if (m_annotList->GetState() == kDLNew) {
        // The list never reached the file: the page is as it was read.
        m_annotList.reset();
        if (COLDict* dict = DLDictOf(m_dict)) {
            if (m_annotsBefore.HasValue())
                dict->Set("Annots", m_annotsBefore);
            else
                dict->Remove("Annots");
        }
        m_annotsBefore = CDPKObjectHandle();
        m_state = kDLUnchanged;
        return;
    }
    // The emptied list stays as a marker: CommitChanges takes Annots out of the dictionary because
    // of it, and ClearChanges then drops it.
    m_annotList->SetState(kDLRemoved);
    if (m_state == kDLUnchanged)
        m_state = kDLModified;
}

// Writes the pending changes into the page dictionary and registers it with the document. The
// states are left as they are; ClearChanges resets them.
void CDLPage::CommitChanges()
{
    std::lock_guard<std::mutex> hold(m_mutex);
    // The list's Commit stands before the state test, so it runs even when the page is already
    // marked. A change it reports marks an unchanged page.
    if (m_annotList && m_annotList->Commit() && m_state == kDLUnchanged)
        m_state = kDLModified;
    if (m_state == kDLUnchanged || !m_document)
        return;
    COLDict* dict = DLDictOf(m_dict);
    if (m_state != kDLRemoved && dict && m_annotList) {
        if (m_annotList->GetState() == kDLRemoved)
            dict->Remove("Annots");
        else
            dict->Set("Annots", m_annotList->GetArray());
    }
    // A new page gets its object number before it is registered as changed.
    if (m_state == kDLNew)
        m_document->AssignObjectNumber(m_dict);
    m_document->AddChangedObject(m_dict, m_state);
}

// Makes the present state the unchanged one. The saved former Annots value goes too, since there
// is no longer anything to go back to.
void CDLPage::ClearChanges()
{
    std::lock_guard<std::mutex> hold(m_mutex);
    m_state = kDLUnchanged;
    m_annotsBefore = CDPKObjectHandle();
    if (!m_annotList)
        return;
    // A removed list is gone from the file with the page's Annots.
    if (m_annotList->GetState() == kDLRemoved) {
        m_annotList.reset();
        // The versions are keyed by annotations that went with the list; a new annotation at the
        // same address could otherwise pass for already drawn.
        m_drawnAppearances.clear();
        return;
    }
    m_annotList->ClearChanges();
}

// Changes in the list reach m_state only in CommitChanges, so both are asked. Release relies on
// this to keep an edited page alive.
bool CDLPage::HasUnsavedChanges() const
{
    return m_state != kDLUnchanged || (m_annotList && m_annotList->HasUnsavedChanges());
}
