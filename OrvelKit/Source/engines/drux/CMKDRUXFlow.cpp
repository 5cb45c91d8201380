// The DRUX reflow strategy: the reader's settings in the structure's style
// table, the layout request, page drawing, stepping, the page found by a
// point of a fixed page and the fixed page of a position.
#include "engines/drux/CMKDRUXFlow.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <optional>

#include "annotations/CMKAnnotationObject.h"
#include "support/CMKBitMap.h"
#include "engines/drux/CMKDRUXFlowPage.h"
#include "annotations/CMKDataBase.h"
#include "support/CMKLock.h"
#include "engines/base/CMKDocDictKeys.h"
#include "engines/base/CMKDocPageData.h"
#include "engines/drux/CMKDRUXEngine.h"
#include "engines/drux/CMKDRUXFixed.h"
#include "shared/CMKScreen.h"
#include "shared/CMKSettingData.h"
#include "drux/core/XEKDoc.h"
#include "drux/reflow/XPLDispPiece.h"
#include "drux/text/XPLPieceStyle.h"
#include "drux/text/XPLStyleTable.h"
#include "drux/text/structure/XPLStructureRoot.h"
#include "render/DKBitmapBuffer.h"
#include "core/Text.h"
#include "ui/Draw.h"

namespace {

// Null for missing page data and for data of another strategy; callers test for it before they
// touch the flow positions.
CMKDRUXDocPageData* DRUXFlowPageData(const CMKDocStrategy::PageData& pageData) {
    return dynamic_cast<CMKDRUXDocPageData*>(pageData.get());
}

// The hyphenation language of the layout for the reader's setting; none for
// a setting without one (the table keeps its own).
std::optional<int32_t> DRUXFlowHyphenation(int32_t setting) {
    // The two numberings agree only at 0: settings 1, 2 and 3 become 2, 3 and 1. For other values
    // applyReflowProperty makes no call at all.
    switch (setting) {
    case 0:
        return 0;
    case 1:
        return 2;
    case 2:
        return 3;
    case 3:
        return 1;
    default:
        return std::nullopt;
    }
}

// The render lock for a scope.
using DRUXFlowRenderHold = CMKLock::RenderHold;

// Device pixels a view point: the screen's scale when above 1, else 1.
double DRUXFlowScreenScale() {
    const double scale = CMKMainScreenScale();
    return scale > 1 ? scale : 1;
}

// A structure box in device pixels as a rectangle in view points.
plat::Rect DRUXFlowViewRect(const __DK_BOX& box, double scale) {
    // With a scale of 2, a box from (20, 40) to (220, 80) becomes a rectangle at (10, 20), 100
    // wide and 20 high.
    return plat::Rect(box.x0 / scale, box.y0 / scale, (box.x1 - box.x0) / scale, (box.y1 - box.y0) / scale);
}

// The structure's answer for a position past the document's end.
constexpr uint32_t kDRUXFlowPastEnd = 0xFFFFFFFFu;

// One marked index is enough, so both are tested.
bool DRUXFlowIsPastEnd(const __DK_FLOWPOSITION& position) {
    return position.nParaIndex == kDRUXFlowPastEnd || position.nElemIndex == kDRUXFlowPastEnd;
}

// Paragraph first, then element: paragraph 2, element 9 comes before paragraph 3, element 0. Equal
// positions answer false, which textBetweenHeld uses to detect an empty or reversed range.
bool DRUXFlowBefore(const __DK_FLOWPOSITION& a, const __DK_FLOWPOSITION& b) {
    return a.nParaIndex < b.nParaIndex || (a.nParaIndex == b.nParaIndex && a.nElemIndex < b.nElemIndex);
}

// The position just after a character of a paragraph.
__DK_FLOWPOSITION DRUXFlowAfter(const __DK_FLOWPOSITION& position) {
    // Plain arithmetic that does not ask the structure, so the result may lie behind the
    // paragraph's last character. It serves as the excluded end of a range.
    return __DK_FLOWPOSITION(position.nParaIndex, position.nElemIndex + 1);
}

// The first box of a stretch of the laid-out page; false when the structure
// gives none. The caller holds the render lock.
bool DRUXFlowFirstBox(CXPLStructureRoot* structure, const __DK_FLOWPOSITION& from, const __DK_FLOWPOSITION& to,
                      __DK_BOX* box) {
    // The array belongs to the structure: the first box is copied out before FreeRects gives the
    // array back.
    __DK_BOX* boxes = nullptr;
    int32_t count = 0;
    structure->GetRangeRects(&from, &to, &boxes, &count);
    const bool found = boxes && count >= 1;
    if (found) *box = boxes[0];
    if (boxes) structure->FreeRects(boxes);
    return found;
}

}  // namespace

// The structure may be null here; structureDoc then fetches it from the document on first use.
CMKDRUXFlow::CMKDRUXFlow(IXEKDRUXFile* file, IXEKDoc* doc, CXPLStructureRoot* structure, int64_t pageCount)
    : _pXEKFile(file), _pXEKDoc(doc), _pStructDoc(structure) {
    setNTotalNumber(pageCount);
}

CMKDRUXFlow::~CMKDRUXFlow() = default;

CXPLStructureRoot* CMKDRUXFlow::structureDoc() {
    // A null answer is not remembered, so the next call asks the document again.
    if (!_pStructDoc && _pXEKDoc) _pStructDoc = _pXEKDoc->GetStructureDoc();
    return _pStructDoc;
}

// ---- Request and settings -----------------------------------------------------------------

void CMKDRUXFlow::setBaseReflowRenderOptionRcPaintWithbTextGamma(__DK_FLOWRENDEROPTION* option,
                                                                 const __DK_BOX& paint, bool textGamma) {
    // Fills what layout and drawing requests have in common. The start position, start offset and
    // alignment are left to the caller. It also has a lasting effect: the limited scale is stored
    // in this strategy and in the shared settings.
    if (!option) return;
    auto setting = CMKSettingData::sharedSetting();
    option->nOutputType = 1;
    option->nDPI = static_cast<int32_t>(setting->appDPI());
    option->rcPaint = paint;
    // A scale that is not a number counts as the smallest.
    double scale = dScale();
    // The negated comparison is what catches a scale that is not a number; a plain less-than would
    // let it through to the layout.
    if (!(scale >= kMinScale)) scale = kMinScale;
    setDScale(scale);
    if (scale > kMaxScale) scale = kMaxScale;
    setDScale(scale);
    // The settings hold the scale in use.
    setting->setDScale(scale);
    option->dScale = scale;
    option->nRenderFlags = kRenderFlags;
    if (textGamma) option->stGamma.Gamma = kTextGamma;
}

void CMKDRUXFlow::applyTextStyle(IXEKPieceStyle* style) {
    if (!style) return;
    auto setting = CMKSettingData::sharedSetting();
    __XEK_PIECESTYLETEXTINFO text;
    // The style's present values are read first and written back at the end, so fields not named
    // here keep what the book gave them.
    style->GetText(&text);
    const double lineSpace = setting->lineSpace(), paraSpace = setting->paraSpace();
    // The book's spacing is marked by one special value; with it the style's own gap stays.
    if (lineSpace != kBookSpacing) text.LineGap = lineSpace;
    if (paraSpace != kBookSpacing) text.ParaSpacing = paraSpace;
    if (std::optional<plat::Color> color = setting->textColor()) {
        // Components are scaled from 0 to 1 up to 0 to 255 and cut, not rounded: 0.5 gives 127.5
        // and so 127.
        text.Red = static_cast<int32_t>(color->red * 255);
        text.Green = static_cast<int32_t>(color->green * 255);
        text.Blue = static_cast<int32_t>(color->blue * 255);
        text.Alpha = static_cast<int32_t>(color->alpha * 255);
    } else {
        // Without a chosen colour the text is opaque black.
        text.Red = text.Green = text.Blue = 0;
        text.Alpha = 255;
    }
    // Kind 0: the four integers are the colour.
    text.Color.kind = 0;
    style->SetText(&text);
}

void CMKDRUXFlow::applyReflowProperty() {
    // Writes the reader's settings into the table's styles and its default style. preparePage
    // calls it ahead of each layout and drawing, so a changed setting takes effect with the next
    // page.
    CXPLStructureRoot* structure = structureDoc();
    if (!structure || structure->IsEmpty()) return;
    IXEKStyleTable* table = structure->GetStyleTable();
    if (!table) return;
    auto setting = CMKSettingData::sharedSetting();
    table->SetMaximumFontSize(true, kMaxFontSize);
    if (std::optional<int32_t> language = DRUXFlowHyphenation(setting->nHyphenationLanguage()))
        table->SetHyphenationOption(*language);
    // The mask is the table's layout options: bit 4 keeps a text unit's own
    // colour over the styles'.
    table->SetLayoutOptions(static_cast<uint32_t>(setting->textColor() ? kStyleMaskTextColor : kStyleMaskAll));
    // One of the two spacings above the limit is enough, and then the whole table is reset, not
    // just the spacing concerned.
    const bool reset = setting->lineSpace() > kSpacingResetAbove || setting->paraSpace() > kSpacingResetAbove;
    const uint32_t count = table->GetStyleCount();
    for (uint32_t i = 0; i < count; ++i) {
        // The release comes before GetStyle, so the settings are written to the style fetched
        // afterwards. In the opposite order the release would come after the change.
        if (reset) table->ReleaseStyle(i);
        applyTextStyle(table->GetStyle(i));
    }
    // The default style stands outside the counted ones, so it gets the same release and settings
    // separately.
    if (reset) table->ReleaseDefaultStyle();
    applyTextStyle(table->GetDefaultStyle());
}

// Settings go in before the sizes are worked out. Layout requests and drawing both pass through
// here, which keeps their paint box and styles alike.
void CMKDRUXFlow::preparePage(const CMKDocPageData& pageData, __DK_BOX* paint, int64_t* width, int64_t* height) {
    applyReflowProperty();
    CMKDocEngineBuilder::getRenderPageSizeRcPaintWidthHeightWithBookType(pageData.rcPage().size, paint, width,
                                                                        height, 0);
}

// Prepares a request that measures without drawing. The request keeps a pointer to the device, so
// the caller's device must live until RenderPage returns. The paint box is returned because
// callers take the start offset from its top or bottom edge.
__DK_BOX CMKDRUXFlow::layoutRequest(const CMKDocPageData& pageData, __DK_BITMAPBUFFER_DEV* device,
                                    __DK_FLOWRENDEROPTION* request) {
    __DK_BOX paint{};
    int64_t w = 0, h = 0;
    preparePage(pageData, &paint, &w, &h);
    CMKDocEngineBuilder::setBaseDevOptionWidthHeightWithImage(device, w, h, false);
    request->pDevice = device;
    // The flag separates this request from the drawing one, which passes its own pixels and sets
    // it to false.
    request->bLayoutOnly = true;
    setBaseReflowRenderOptionRcPaintWithbTextGamma(request, paint, false);
    return paint;
}

// Looks up the fixed page of the stored start position, so it must run after setPosStart. When the
// structure cannot answer, the page data keeps its former number.
void CMKDRUXFlow::numberPage(CMKDRUXDocPageData& pageData) {
    CXPLStructureRoot* structure = structureDoc();
    if (!structure) return;
    const __DK_FLOWPOSITION start = pageData.posStart();
    int32_t page = 1;
    __DK_POS point{};
    if (structure->GetPositionPage(&start, &page, &point) == 0) pageData.setNPageNumber(page);
}

// ---- Drawing ------------------------------------------------------------------------------

CMKDocEngineBuilder::PixelBuffer CMKDRUXFlow::getPageImageBytesToWidthToHeight(const PageData& pageData,
                                                                               int64_t* width, int64_t* height) {
    // Draws into the shared bitmap under two locks and hands back a copy of the pixels. The page
    // data is updated after a successful rendering, so a failure leaves its positions as they
    // were.
    CMKDRUXDocPageData* page = DRUXFlowPageData(pageData);
    if (!page) return nullptr;
    auto setting = CMKSettingData::sharedSetting();
    const std::optional<plat::Color> background = setting->backgroundColor();
    const std::shared_ptr<const plat::Image> image = setting->backgroundImage();

    // Held to the end of the method, so no other holder of this lock can change the layout between
    // rendering and numbering.
    DRUXFlowRenderHold render;
    CXPLStructureRoot* structure = structureDoc();
    if (!structure) return nullptr;
    const __DK_FLOWPOSITION start = page->posStart();
    __DK_BOX paint{};
    int64_t w = 0, h = 0;
    preparePage(*page, &paint, &w, &h);
    // The limits come before the product below, which keeps the byte count bounded and positive.
    if (w <= 0 || h <= 0 || w > CMKBitMap::kMaxSide || h > CMKBitMap::kMaxSide) return nullptr;
    // Four bytes a pixel: 100 by 50 pixels need 20000 bytes.
    const auto size = static_cast<size_t>(w * h * 4);
    // The non-throwing form turns a lack of memory into a null result, handled like the other
    // failures.
    CMKDocEngineBuilder::PixelBuffer pixels(new (std::nothrow) uint8_t[size]);
    if (!pixels) return nullptr;
    // Declared outside the block because the page data takes it over after the bitmap has been let
    // go.
    __DK_FLOWRENDERRESULT result;
    {
        // Taken after the render lock. Code that needs both should keep this order, since the
        // opposite one could deadlock with this method.
        CMKBitMap::Hold hold;
        if (!CMKBitMap::reSizeMap(plat::Size{static_cast<double>(w), static_cast<double>(h)})) return nullptr;
        // Asked for after the resize, which may have moved the bitmap's memory.
        uint8_t* bytes = CMKBitMap::getBitMapBytes();
        if (!bytes) return nullptr;
        // The background goes in before RenderPage, so the text is drawn over it.
        CMKDocEngineBuilder::setEnvironmentBackgroundImageData(
            &bytes, w, h, static_cast<int64_t>(size), background ? &*background : nullptr, image, setting->bStretch());
        __DK_BITMAPBUFFER_DEV device{};
        CMKDocEngineBuilder::setBaseDevOptionWidthHeightWithImage(&device, w, h, true);
        if (!device.pbyBuffer) return nullptr;
        __DK_FLOWRENDEROPTION request;
        request.pDevice = &device;
        setBaseReflowRenderOptionRcPaintWithbTextGamma(&request, paint, false);
        request.posStart = start;
        request.dStartOffset = paint.y0;
        request.nAlignMode = 2;
        request.bLayoutOnly = false;
        if (structure->RenderPage(&request, &result) != 0) return nullptr;
        // Copied while the bitmap is still held; once released, another page could be drawn into
        // it.
        std::memcpy(pixels.get(), bytes, size);
    }
    page->setRenderResult(result);
    // The requested start is kept, not the one in the result, so drawing a page again begins at
    // the same character.
    page->setPosStart(start);
    page->setPosEnd(result.posEnd);
    numberPage(*page);
    if (width) *width = w;
    if (height) *height = h;
    return pixels;
}

std::shared_ptr<const plat::Image> CMKDRUXFlow::getPageImage(const PageData& pageData) {
    int64_t width = 0, height = 0;
    CMKDocEngineBuilder::PixelBuffer pixels = getPageImageBytesToWidthToHeight(pageData, &width, &height);
    if (!pixels) return nullptr;
    // The buffer's ownership passes to the image maker; it must not be used here afterwards.
    return CMKDocEngineBuilder::generateBMPDatafromBytes(std::move(pixels), 0, 0, width, height);
}

// ---- Stepping -----------------------------------------------------------------------------

CMKDocStrategy::PageData CMKDRUXFlow::getDocPageDatafromWithAction(const PageData& pageData, int32_t action) {
    // Builds new page data and leaves the given one unchanged. Action 0 goes back, 1 goes forward,
    // 2 lays out again from the same start, and 3 goes to the fixed page number in the data. It
    // measures without drawing.
    CMKDRUXDocPageData* given = DRUXFlowPageData(pageData);
    if (!given) return nullptr;
    const __DK_FLOWRENDERRESULT last = given->renderResult();
    const __DK_FLOWPOSITION start = given->posStart(), end = given->posEnd();
    const __DK_FLOWPOSITION origin;
    // Nothing is laid out past either end.
    if (action == 0 && (start == origin || last.bDocBegin)) return nullptr;
    if (action == 1 && last.bDocEnd) return nullptr;

    DRUXFlowRenderHold render;
    CXPLStructureRoot* structure = structureDoc();
    if (!structure) return nullptr;
    // Declared beside the request, which points to it until RenderPage has returned.
    __DK_BITMAPBUFFER_DEV device{};
    __DK_FLOWRENDEROPTION request;
    const __DK_BOX paint = layoutRequest(*given, &device, &request);
    switch (action) {
    case 0:
        // The new page ends where the given one begins.
        request.posStart = start;
        // The bottom edge together with alignment 1 makes the layout grow upwards from the start
        // position. The forward cases use the top edge and alignment 2.
        request.dStartOffset = paint.y1;
        request.nAlignMode = 1;
        break;
    case 1:
        // The given page's end is the next page's first position, so no text is skipped or
        // repeated.
        request.posStart = end;
        request.dStartOffset = paint.y0;
        request.nAlignMode = 2;
        break;
    case 2:
        request.posStart = start;
        request.dStartOffset = paint.y0;
        request.nAlignMode = 2;
        break;
    case 3: {
        __DK_FLOWPOSITION first;
        // The page number has 64 bits and the structure takes 32; limiting it first keeps the cast
        // from wrapping to another page.
        const int64_t number = std::clamp<int64_t>(given->nPageNumber(), INT32_MIN, INT32_MAX);
        structure->GetPagePosition(static_cast<int32_t>(number), &first);
        request.posStart = first;
        request.dStartOffset = paint.y0;
        request.nAlignMode = 2;
        break;
    }
    default:
        break;
    }
    __DK_FLOWRENDERRESULT result;
    if (structure->RenderPage(&request, &result) != 0) return nullptr;
    // The new data begins as a copy of the given one and takes its positions from the result
    // below.
    auto made = CMKDocPageData::initWithPageData(*given);
    auto* page = DRUXFlowPageData(made);
    if (!page) return nullptr;
    page->setRenderResult(result);
    // A repeated layout keeps the start it was asked for. In the other cases the result decides,
    // above all going back, where the start is not known beforehand.
    if (action != 2) page->setPosStart(result.posStart);
    page->setPosEnd(result.posEnd);
    // Comes last because it reads the start position set just above.
    numberPage(*page);
    return made;
}

// Finds the flow position of a point on a fixed page and lays out a page around it. Unlike
// stepping, it changes the given page data itself, and only when the layout succeeds.
bool CMKDRUXFlow::getPageImageByPointWithPoint(const PageData& pageData, plat::Point point) {
    CMKDRUXDocPageData* page = DRUXFlowPageData(pageData);
    if (!page) return false;
    DRUXFlowRenderHold render;
    CXPLStructureRoot* structure = structureDoc();
    if (!structure) return false;
    const int64_t number = std::clamp<int64_t>(page->nPageNumber(), INT32_MIN, INT32_MAX);
    __DK_BITMAPBUFFER_DEV device{};
    __DK_FLOWRENDEROPTION request;
    // The returned paint box is not needed, because the start offset comes from the page height.
    layoutRequest(*page, &device, &request);
    __DK_FLOWPOSITION start;
    structure->GetPagePointPosition(static_cast<int32_t>(number), point.x, point.y, &start);
    request.posStart = start;
    // The position found stands a third of the way down, with some text before it: at a height of
    // 900 the offset is 300.
    request.dStartOffset = page->rcPage().size.height / 3;
    request.nAlignMode = 2;
    __DK_FLOWRENDERRESULT result;
    if (structure->RenderPage(&request, &result) != 0) return false;
    page->setRenderResult(result);
    // The page begins before the position looked up, so its start is taken from the result.
    page->setPosStart(result.posStart);
    page->setPosEnd(result.posEnd);
    numberPage(*page);
    return true;
}

bool CMKDRUXFlow::canPageNext(const PageData& pageData) {
    CMKDRUXDocPageData* page = DRUXFlowPageData(pageData);
    // Reads the flag of the last layout and lays nothing out. Page data that is not reflowed
    // answers true.
    return !page || !page->renderResult().bDocEnd;
}

bool CMKDRUXFlow::canPagePrevious(const PageData& pageData) {
    CMKDRUXDocPageData* page = DRUXFlowPageData(pageData);
    // The same rule as canPageNext, with the flag for the document's beginning.
    return !page || !page->renderResult().bDocBegin;
}

// ---- Geometry -----------------------------------------------------------------------------

void CMKDRUXFlow::reRenderHeld(CXPLStructureRoot* structure, const CMKDRUXDocPageData& pageData) {
    // The structure answers questions about boxes and points for the page it laid out last, so
    // this page must be laid out again before such questions. The caller holds the render lock and
    // keeps it until the answers are read.
    __DK_BITMAPBUFFER_DEV device{};
    __DK_FLOWRENDEROPTION request;
    const __DK_BOX paint = layoutRequest(pageData, &device, &request);
    request.posStart = pageData.posStart();
    request.dStartOffset = paint.y0;
    request.nAlignMode = 2;
    // The result is dropped; the page data keeps the one from its own layout.
    __DK_FLOWRENDERRESULT scratch;
    structure->RenderPage(&request, &scratch);
}

// The common frame of the selection and annotation methods: check the page data, take the lock,
// lay the page out, then run the given step. Failures give the step's empty value, a null pointer
// or false. The step runs under the lock, so it calls the helpers whose names end in Held.
template <typename Use>
auto CMKDRUXFlow::withPageLaidOut(const PageData& pageData, Use use)
    -> std::invoke_result_t<Use&, CXPLStructureRoot*, CMKDRUXDocPageData&, double> {
    CMKDRUXDocPageData* page = DRUXFlowPageData(pageData);
    if (!page) return {};
    const double scale = DRUXFlowScreenScale();
    DRUXFlowRenderHold render;
    CXPLStructureRoot* structure = structureDoc();
    if (!structure) return {};
    // Must precede the step, whose hit tests and boxes would otherwise refer to whichever page was
    // laid out before.
    reRenderHeld(structure, *page);
    return use(structure, *page, scale);
}

// Lays the page out without asking anything. The lock ends with the method, so the layout lasts
// until the next one replaces it.
void CMKDRUXFlow::reRenderBeforeSelect(const PageData& pageData) {
    CMKDRUXDocPageData* page = DRUXFlowPageData(pageData);
    if (!page) return;
    DRUXFlowRenderHold render;
    if (CXPLStructureRoot* structure = structureDoc()) reRenderHeld(structure, *page);
}

std::vector<__DK_BOX> CMKDRUXFlow::rangeBoxesOnPage(const CMKDRUXDocPageData& pageData,
                                                   const __DK_FLOWPOSITION& start, const __DK_FLOWPOSITION& end) {
    // The boxes are returned in the structure's own device pixels, not in view points. An empty
    // list stands for a failure as well as for a range without boxes.
    std::vector<__DK_BOX> out;
    CXPLStructureRoot* structure = structureDoc();
    if (!structure) return out;
    // One hold covers the layout, the question and the copying, so the boxes belong to this page.
    DRUXFlowRenderHold render;
    reRenderHeld(structure, pageData);
    __DK_BOX* boxes = nullptr;
    int32_t count = 0;
    if (structure->GetRangeRects(&start, &end, &boxes, &count) == 0 && boxes && count > 0)
        out.assign(boxes, boxes + count);
    if (boxes) structure->FreeRects(boxes);
    return out;
}

// ---- Selection ----------------------------------------------------------------------------

std::shared_ptr<CMKRefPosObject> CMKDRUXFlow::anchorHeld(CXPLStructureRoot* structure,
                                                         const __DK_FLOWPOSITION& position) {
    // The element's fixed page and the character of the page object that
    // shows it.
    int32_t page = 0;
    XPLDispSourceRef unit;
    // A position without a page object has no anchor; the callers accept a null one.
    if (structure->GetPositionUnit(&position, &page, &unit, nullptr) != 0) return nullptr;
    __DK_GREFELEMPOS element;
    // The structure names the place by line and offset; the engine's index takes the same values
    // as code and character index.
    element.UnitID = unit.UnitID;
    element.CodeIndex = unit.Line;
    element.CharIndex = unit.Offset;
    auto* engine = dynamic_cast<CMKDRUXEngine*>(docEngine_);
    // Without a DRUX engine the index is 0, while the page, unit and flow position are still
    // stored.
    const uint64_t index = engine ? engine->getRefElemObjIndexPage(element, page) : 0;
    // The anchor holds the place twice, on the fixed page and in the flow, so it can be found
    // again in both views.
    return std::make_shared<CMKRefPosObject>(static_cast<uint64_t>(element.UnitID), static_cast<uint64_t>(page), index,
                                             position.nParaIndex, position.nElemIndex);
}

std::shared_ptr<CMKPageTextObject> CMKDRUXFlow::rangeTextHeld(CXPLStructureRoot* structure,
                                                              const __DK_FLOWPOSITION& start,
                                                              const __DK_FLOWPOSITION& end, double scale,
                                                              bool strict) {
    // Collects the rectangles and the text of a range whose end is excluded. With strict set,
    // failing boxes give null. Otherwise an object is returned even if it is empty, and
    // textBetweenHeld relies on that.
    __DK_BOX* boxes = nullptr;
    int32_t count = 0;
    const int found = structure->GetRangeRects(&start, &end, &boxes, &count);
    if (strict && found != 0) {
        // Boxes can be handed out along with a failure, so they are freed on this way out too.
        if (boxes) structure->FreeRects(boxes);
        return nullptr;
    }
    // Boxes without width are left out below, as they would mark nothing.
    auto rects = plat::Array::make();
    for (int32_t i = 0; boxes && i < count; ++i)
        if (boxes[i].x1 - boxes[i].x0 != 0) rects->push(DRUXFlowViewRect(boxes[i], scale));
    if (boxes) structure->FreeRects(boxes);

    // A structure that refuses text access (51) gives no text, as any
    // failure does.
    wchar_t* text = nullptr;
    int32_t length = 0;
    std::optional<plat::Str> content;
    // The text is converted into its own string before the structure's buffer is freed.
    if (structure->GetText(&start, &end, &text, &length) == 0 && text)
        content = CMKDocEngineBuilder::WCharArrayToNSString(text);
    if (text) structure->FreeText(text);

    auto selection = std::make_shared<CMKPageTextObject>();
    selection->setTextRectArray(rects);
    if (content) selection->setStrContent(*content);
    return selection;
}

// Takes two points in device pixels and makes a selection in four steps: hit test, replacing
// positions past the document's end, turning a reversed range round, then text and anchors. The
// page must be laid out and the lock held.
std::shared_ptr<CMKPageTextObject> CMKDRUXFlow::textBetweenHeld(CXPLStructureRoot* structure,
                                                                const CMKDRUXDocPageData& pageData, __DK_POS start,
                                                                __DK_POS end, double scale) {
    // Ordered by height, each point keeping its own x.
    const __DK_POS upper{start.x, std::min(start.y, end.y)}, lower{end.x, std::max(start.y, end.y)};
    // A start at (300, 80) and an end at (50, 20) were ordered as (300, 20) and (50, 80). The
    // range found runs from the first position up to, but not including, the second.
    __DK_FLOWPOSITION first, after;
    if (structure->HitTestRange(&upper, &lower, &first, &after) != 0) return nullptr;

    // Past the document's end on its last page: the page's last character,
    // included in the selection.
    const __DK_FLOWRENDERRESULT& result = pageData.renderResult();
    // Replaced only when the page really ends the document; on other pages the marked position is
    // left alone.
    if (result.bDocEnd && (DRUXFlowIsPastEnd(first) || DRUXFlowIsPastEnd(after))) {
        for (__DK_FLOWPOSITION* position : {&first, &after}) {
            if (!DRUXFlowIsPastEnd(*position)) continue;
            // A short-lived helper over the same layout, with scale 1 so that it works in device
            // pixels.
            CMKDRUXFlowPage page(0, 1.0, plat::Rect(), result, structure);
            page.setBDocEnd(true);
            __DK_FLOWPOSITION lastChar;
            plat::Point centre;
            if (!page.getLastElemToPointEnd(&lastChar, &centre)) return nullptr;
            *position = position == &after ? DRUXFlowAfter(lastChar) : lastChar;
        }
    }
    // The end point left of the start point on their line: the characters
    // from the end point's to the start point's, both included.
    if (!DRUXFlowBefore(first, after)) {
        // An example within one paragraph: with first at 8 and the excluded end at 4, the lower
        // character is 3 and the new end is 9, so characters 3 to 8 are selected.
        __DK_FLOWPOSITION lowerChar = after;
        // When nothing lies before the end position, the range stays as it was.
        if (structure->PrevPosition(&lowerChar) == 0) {
            after = DRUXFlowAfter(first);
            first = lowerChar;
        }
    }
    // Not strict, so the result is not null and the anchors can be set on it below.
    std::shared_ptr<CMKPageTextObject> selection = rangeTextHeld(structure, first, after, scale, false);
    // The range's anchors: its first character and its last, one before the
    // end (the start of the document when there is none before).
    __DK_FLOWPOSITION last = after;
    // The range's end is excluded, so its last character is one step back.
    if (structure->PrevPosition(&last) != 0) last = __DK_FLOWPOSITION(0, 0);
    auto range = std::make_shared<CMKRefContentObject>();
    range->setStartPos(anchorHeld(structure, first));
    range->setEndPos(anchorHeld(structure, last));
    selection->setRefContent(range);
    return selection;
}

std::shared_ptr<CMKPageTextObject> CMKDRUXFlow::hitTestByLineFromStartToEnd(const PageData& pageData,
                                                                            plat::Point start, plat::Point end) {
    // View points are multiplied by the screen scale, because the structure works in device
    // pixels; the rectangles are divided by it again later.
    return withPageLaidOut(pageData, [&](CXPLStructureRoot* structure, CMKDRUXDocPageData& page, double scale) {
        return textBetweenHeld(structure, page, __DK_POS{start.x * scale, start.y * scale},
                               __DK_POS{end.x * scale, end.y * scale}, scale);
    });
}

std::shared_ptr<CMKPageTextObject> CMKDRUXFlow::selectTextFromPageStartToEnd(const PageData& pageData,
                                                                             plat::Point end) {
    if (!_pXEKDoc) return nullptr;
    return withPageLaidOut(pageData, [&](CXPLStructureRoot* structure, CMKDRUXDocPageData& page,
                                         double scale) -> std::shared_ptr<CMKPageTextObject> {
        const __DK_FLOWPOSITION first = page.posStart();
        // One step on from the page's start gives a range of exactly the first character, whose
        // box supplies the corner.
        __DK_FLOWPOSITION next = first;
        structure->NextPosition(&next);
        __DK_BOX box{};
        if (!DRUXFlowFirstBox(structure, first, next, &box)) return nullptr;
        // The first character's top-left corner.
        const __DK_POS corner{box.x0, box.y0};
        // The corner is already in device pixels, so only the reader's point is scaled.
        return textBetweenHeld(structure, page, corner, __DK_POS{end.x * scale, end.y * scale}, scale);
    });
}

std::shared_ptr<CMKPageTextObject> CMKDRUXFlow::selectTextToPageEndFromStart(const PageData& pageData,
                                                                             plat::Point start) {
    if (!_pXEKDoc) return nullptr;
    return withPageLaidOut(pageData, [&](CXPLStructureRoot* structure, CMKDRUXDocPageData& page,
                                         double scale) -> std::shared_ptr<CMKPageTextObject> {
        // The page's end is excluded, so the last character is one step before it. Both are kept,
        // as together they form the range of that one character.
        __DK_FLOWPOSITION end = page.posEnd(), last = end;
        // The mark is tested first, so no step back is tried from a position past the end.
        if (DRUXFlowIsPastEnd(end) || structure->PrevPosition(&last) != 0) {
            // The document's last page ends past its end, from which no
            // element steps back: its last character, found on the page.
            if (!page.renderResult().bDocEnd) return nullptr;
            CMKDRUXFlowPage geometry(0, 1.0, plat::Rect(), page.renderResult(), structure);
            plat::Point centre;
            if (!geometry.getLastElemToPointEnd(&last, &centre)) return nullptr;
            // Set again so that the last character and the end still enclose exactly one
            // character.
            end = DRUXFlowAfter(last);
        }
        __DK_BOX box{};
        if (!DRUXFlowFirstBox(structure, last, end, &box)) return nullptr;
        // The last character's bottom-right corner.
        const __DK_POS corner{box.x1, box.y1};
        return textBetweenHeld(structure, page, __DK_POS{start.x * scale, start.y * scale}, corner, scale);
    });
}

std::shared_ptr<CMKPageTextObject> CMKDRUXFlow::getWordByPoint(const PageData& pageData, plat::Point point,
                                                               plat::Point* start, plat::Point* end, bool selectAll) {
    // Asks the page geometry for the first and last character, of the sentence at the point or of
    // the page, and then builds text, rectangles and anchors from these positions.
    return withPageLaidOut(pageData, [&](CXPLStructureRoot* structure, CMKDRUXDocPageData& page,
                                         double scale) -> std::shared_ptr<CMKPageTextObject> {
        const plat::Point device{point.x * scale, point.y * scale};
        __DK_FLOWPOSITION first, last, after;
        plat::Point firstCentre, lastCentre;
        {
            // The inner block limits the geometry helper to the search for positions; what follows
            // asks the structure directly.
            CMKDRUXFlowPage geometry(0, 1.0, plat::Rect(), page.renderResult(), structure);
            if (selectAll) {
                if (!geometry.getSelectAllEndToPointStartToPointEnd(&first, &last, &firstCentre, &lastCentre))
                    return nullptr;
            } else {
                plat::Rect box;
                // The call needs somewhere to put its rectangle, but the selection's rectangles
                // come from rangeTextHeld.
                if (!geometry.getSentenceByPointRcStartEndToPointStartToPointEnd(device, &box, &first, &last,
                                                                                 &firstCentre, &lastCentre))
                    return nullptr;
            }
        }
        after = DRUXFlowAfter(last);
        if (selectAll) {
            // The element after the page's last character; at the document's
            // end the position just after that character.
            __DK_FLOWPOSITION next = last;
            // The step can cross into the next paragraph, which adding one to the element index
            // cannot do.
            if (structure->NextPosition(&next) == 0) after = next;
        }
        // Strict here: a word whose boxes cannot be found gives no selection, and the caller's
        // points stay untouched.
        std::shared_ptr<CMKPageTextObject> selection = rangeTextHeld(structure, first, after, scale, true);
        if (!selection) return nullptr;
        // Anchors only when the first character has one.
        if (std::shared_ptr<CMKRefPosObject> from = anchorHeld(structure, first)) {
            auto range = std::make_shared<CMKRefContentObject>();
            range->setStartPos(from);
            range->setEndPos(anchorHeld(structure, last));
            selection->setRefContent(range);
        }
        // The centres come in device pixels and go back in view points, like the point that was
        // passed in.
        if (start) *start = plat::Point{firstCentre.x / scale, firstCentre.y / scale};
        if (end) *end = plat::Point{lastCentre.x / scale, lastCentre.y / scale};
        return selection;
    });
}

// ---- Annotations ---------------------------------------------------------------------------

std::shared_ptr<plat::Array> CMKDRUXFlow::getAnnObjectsfromPage(const PageData& pageData) {
    // The page's flow range; all zero without a reflowed page.
    __DK_FLOWRENDERRESULT result;
    if (CMKDRUXDocPageData* page = DRUXFlowPageData(pageData)) result = page->renderResult();
    // The range is given as flow positions, so annotations are matched by their place in the text
    // and not by a page number, which changes with the text size.
    std::shared_ptr<CMKAnnotationObjects> objects = CMKDataBase::sharedDatabase()->getAnnotationsfromRange(
        result.posStart.nParaIndex, result.posStart.nElemIndex, result.posEnd.nParaIndex, result.posEnd.nElemIndex);
    return objects ? objects->annObjects() : nullptr;
}

bool CMKDRUXFlow::getRectfromAnnWithPageDataToRcValue(const std::shared_ptr<CMKAnnotationObject>& annotation,
                                                      const PageData& pageData, plat::Rect* rect) {
    // The place is looked up by paragraph and element, which this kind of annotation carries;
    // others answer false.
    auto* anchored = dynamic_cast<CMKAnnSimpleTextObject*>(annotation.get());
    if (!anchored) return false;
    return withPageLaidOut(pageData, [&](CXPLStructureRoot* structure, CMKDRUXDocPageData& page, double scale) {
        CMKDRUXFlowPage geometry(0, 1.0, plat::Rect(), page.renderResult(), structure);
        plat::Rect found;
        // A position that the geometry cannot find on this page answers false and leaves the
        // rectangle unchanged.
        if (!geometry.getPosbyParaIndexElemIndexRcValue(anchored->nParaIndex(), anchored->nElemIndex(), &found))
            return false;
        if (rect)
            *rect = plat::Rect(found.origin.x / scale, found.origin.y / scale, found.size.width / scale,
                               found.size.height / scale);
        return true;
    });
}

// ---- Rectangles ----------------------------------------------------------------------------

std::shared_ptr<plat::Array> CMKDRUXFlow::getRectsfromPosition(const std::shared_ptr<plat::Dict>& position) {
    // The dictionary supplies the range and the page data to lay out. Null means that one of them
    // or the structure is absent; an empty array means that the range has no boxes here.
    CXPLStructureRoot* structure = structureDoc();
    if (!position || !structure) return nullptr;
    // A missing key counts as 0. The limits keep the cast from wrapping: -5 becomes 0, not a huge
    // index.
    auto cursor = [&](const char* key) {
        return static_cast<uint32_t>(std::clamp<int64_t>(position->get(key).toInt(0), 0, UINT32_MAX));
    };
    const __DK_FLOWPOSITION start(cursor(kCMKPosPara), cursor(kCMKPosElem));
    const __DK_FLOWPOSITION end(cursor(kCMKResultEndPara), cursor(kCMKResultEndElem));
    auto current = std::dynamic_pointer_cast<CMKDRUXDocPageData>(position->get(kCMKPosCurrent).object<plat::Object>());
    if (!current) return nullptr;
    const double scale = DRUXFlowScreenScale();
    auto rects = plat::Array::make();
    DRUXFlowRenderHold render;
    // The boxes depend on the page under the current key, so it is laid out before they are asked
    // for.
    reRenderHeld(structure, *current);
    __DK_BOX* boxes = nullptr;
    int32_t count = 0;
    structure->GetRangeRects(&start, &end, &boxes, &count);
    // Boxes of zero width are kept here, unlike in rangeTextHeld.
    for (int32_t i = 0; boxes && i < count; ++i) {
        rects->push(DRUXFlowViewRect(boxes[i], scale));
    }
    if (boxes) structure->FreeRects(boxes);
    return rects;
}

// ---- Search -------------------------------------------------------------------------------

void CMKDRUXFlow::searchingFor(const std::shared_ptr<plat::Dict>& search) {
    // The dictionary is both request and answer: the start position is read from it and the
    // position to go on from is written to the same keys. Passing it in again therefore resumes
    // the search.
    CXPLStructureRoot* structure = structureDoc();
    if (!search || !structure) return;
    const std::u32string sought = plat::str::toKit(search->get(kCMKSearchTitle).toStr());  // ends in U+0000
    XEK_STRUCTSEARCH request;
    // The string's size includes its closing zero, so a size of 1 is an empty title and gives a
    // null pattern. The request points into this string, which must outlive the search call.
    request.Pattern = sought.size() > 1 ? reinterpret_cast<const wchar_t*>(sought.c_str()) : nullptr;
    request.ContextLength = kSearchContext;
    auto cursor = [&](const char* key) {
        return static_cast<uint32_t>(std::clamp<int64_t>(search->get(key).toInt(0), 0, UINT32_MAX));
    };
    // Passed by address: the search begins here and may move it on, and the value afterwards is
    // the place to continue from if there are no hits.
    __DK_FLOWPOSITION position(cursor(kCMKPosPara), cursor(kCMKPosElem));
    XEK_STRUCTSEARCHHIT* hits = nullptr;
    int32_t count = 0;
    const int rc = structure->SearchParagraph(&request, &position, &hits, &count);
    __DK_FLOWPOSITION continuation = position;
    int64_t page = getPageNumberFromReflowPos(continuation);
    auto results = plat::Array::make();
    if (rc == 0 && hits) {
        for (int32_t i = 0; i < count; ++i) {
            const XEK_STRUCTSEARCHHIT& hit = hits[i];
            // Empty when the structure refuses text access.
            plat::Str content;
            int64_t begin = 0, length = 0;
            // Cuts the found text out of its context and gives the match's place within it, by the
            // same routine as the fixed strategy.
            CMKDRUXFixed::searchResultText(hit.Context, hit.Offset, hit.Length, &content, &begin, &length);
            const __DK_FLOWPOSITION start(hit.StartParagraph, hit.StartElement);
            const int64_t hitPage = getPageNumberFromReflowPos(start);
            auto result = plat::Dict::make();
            result->set(kCMKResultContentText, content);
            result->set(kCMKResultMatchBegin, begin);
            result->set(kCMKResultMatchLength, length);
            result->set(kCMKPosPara, static_cast<int64_t>(hit.StartParagraph));
            result->set(kCMKPosElem, static_cast<int64_t>(hit.StartElement));
            result->set(kCMKResultEndPara, static_cast<int64_t>(hit.EndParagraph));
            result->set(kCMKResultEndElem, static_cast<int64_t>(hit.EndElement));
            // A hit stores its page as text, while the search dictionary below stores it as a
            // number.
            result->set(kCMKPosPage, plat::str::fromUtf8(std::to_string(hitPage)));
            // The chapter title is optional: without a delegate or a title the key is left unset.
            if (docEngineDelegate())
                if (std::optional<plat::Str> catalog = docEngineDelegate()->getCatalogTextByNumber(hitPage))
                    result->set(kCMKPosCatalogInfo, *catalog);
            results->push(result);
            // Overwritten by each hit, so the next search goes on behind the last one and does not
            // find it again.
            continuation = __DK_FLOWPOSITION(hit.EndParagraph, hit.EndElement);
            page = hitPage;
        }
    }
    // Freed whatever the return code, since hits may be present without being used.
    if (hits) structure->FreeSearchHits(hits, count);
    // Only these two codes set the end mark. Others leave the key as it was, so a caller that
    // reuses the dictionary must clear it before a new search.
    if (rc == 2 || rc == 3) search->set(kCMKSearchIsEnd, true);
    search->set(kCMKPosElem, static_cast<int64_t>(continuation.nElemIndex));
    search->set(kCMKPosPara, static_cast<int64_t>(continuation.nParaIndex));
    search->set(kCMKPosPage, page);
    // Set even without hits, so results of an earlier call do not remain.
    search->set(kCMKSearchResultsArray, results);
}

// ---- Fixed pages --------------------------------------------------------------------------

int64_t CMKDRUXFlow::getPageNumberFromReflowPos(const __DK_FLOWPOSITION& position) {
    // Reads the field directly and does not fetch the structure, so the answer is -1 until
    // structureDoc has run or the constructor was given one.
    CXPLStructureRoot* structure = _pStructDoc;
    if (!structure) return -1;
    int32_t page = 1;
    __DK_POS point{};
    // The point is required by the call but not used. A failure gives -1, which can be told apart
    // from a page number.
    if (structure->GetPositionPage(&position, &page, &point) != 0) return -1;
    return page;
}

bool CMKDRUXFlow::switchStrategy(const PageData& pageData) {
    // Carries the reading place over to the fixed view by turning the flow start into a page
    // number.
    if (CMKDRUXDocPageData* page = DRUXFlowPageData(pageData)) {
        const int64_t number = getPageNumberFromReflowPos(page->posStart());
        // A negative answer means unknown, and the page data then keeps the number it had.
        if (number >= 0) page->setNPageNumber(number);
    }
    // The switch is allowed even without reflowed page data; there is then just no number to
    // update.
    return true;
}
