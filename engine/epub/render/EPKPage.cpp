/*
 * Draws one laid-out page's stored entries through an output system created for each drawing, and
 * answers point queries against the same entries. Render sets m_output for the length of a
 * drawing; text runs, images and shapes reach the device only through it, and CheckDrawing refuses
 * them while it is null. Entries paint in slot order, between the chapter's backgrounds and its
 * closing decorations. Text goes glyph by glyph through the chapter's font engine, while SVG
 * drawings go through paths mapped by their placement matrix. Hit tests compare the stored boxes
 * directly, without the conversion to pixels that drawing makes.
 */
#include "epub/render/EPKPage.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "epub/book/EKPageSlot.h"
#include "epub/book/EPKBook.h"
#include "epub/book/EPKChapter.h"
#include "epub/layout/EKLayoutProcessor.h"
#include "epub/layout/EPKLayoutEnumeratorsImpl.h"
#include "epub/render/EPKMPFontEngine.h"
#include "epub/xhtml/EKChapterContent.h"
#include "epub/xhtml/EKSVGGroup.h"
#include "render/CPKOutputSystem.h"
#include "render/OutputSystemFactory.h"

namespace {

constexpr int kFillNonZero = 1;
constexpr double kMinGamma = 0.1;
constexpr double kMaxGamma = 10.0;
// A type-7 point closes its figure above this value.
constexpr double kCloseThreshold = 0.5;

uint32_t ToArgb(const EKColor& color)
{
    return KitColorToArgb(color.alpha, color.red, color.green, color.blue);
}

// Affine map: m[0..3] scale and turn, m[4] and m[5] shift. With {2, 0, 0, 2, 10, 20} the point (3,
// 4) lands on (16, 28).
__DK_POS Apply(const float m[6], double x, double y)
{
    return {m[0] * x + m[2] * y + m[4], m[1] * x + m[3] * y + m[5]};
}

// Pixels a length of an image inside a drawing stands for: user units,
// percentages of the view.
double DrawingLength(const EKLength& length, double view)
{
    // 50 percent of a view 200 wide gives 100; a length in any other unit is used as its bare
    // number.
    if (length.unit == kEKUnitPercent)
        return length.value * view / 100.0;
    return length.value;
}

// Adds one shape's points, already in page pixels, to the path.
void AddShape(IDKOutputPath* path, const EKSVGShape& shape, const float m[6])
{
    // A curve, rectangle or ellipse takes the points after it as operands, whatever type those
    // carry. When the list ends too early for them, only the one point is skipped, so i grows on
    // every pass and the loop ends.
    const std::vector<EKPathPoint>& points = shape.points;
    const size_t count = points.size();
    size_t i = 0;
    while (i < count) {
        const EKPathPoint& point = points[i];
        const __DK_POS p = Apply(m, point.x, point.y);
        switch (point.type) {
        case kEKPointMove:
            path->MoveTo(p.x, p.y);
            ++i;
            break;
        case kEKPointLine:
            path->LineTo(p.x, p.y);
            ++i;
            break;
        case kEKPointQuadControl:
            if (i + 2 <= count) {
                path->QuadTo(p, Apply(m, points[i + 1].x, points[i + 1].y));
                i += 2;
            } else {
                ++i;
            }
            break;
        case kEKPointCubicControl:
            if (i + 3 <= count) {
                path->CubicTo(p, Apply(m, points[i + 1].x, points[i + 1].y), Apply(m, points[i + 2].x, points[i + 2].y));
                i += 3;
            } else {
                ++i;
            }
            break;
        case kEKPointClose:
            // Here x is a flag and not a coordinate; at 0.5 or below the point adds nothing and
            // the figure stays open.
            if (point.x > kCloseThreshold)
                path->CloseFigure();
            ++i;
            break;
        case kEKPointRect:
            if (i + 2 <= count) {
                // The second point holds width and height. The corners are therefore built in user
                // units and mapped one by one, so a turned or skewed placement yields the right
                // parallelogram.
                const double x = point.x, y = point.y, w = points[i + 1].x, h = points[i + 1].y;
                const __DK_POS corners[4] = {Apply(m, x, y), Apply(m, x + w, y), Apply(m, x + w, y + h),
                                             Apply(m, x, y + h)};
                path->MoveTo(corners[0].x, corners[0].y);
                for (int k = 1; k < 4; ++k)
                    path->LineTo(corners[k].x, corners[k].y);
                path->CloseFigure();
                i += 2;
            } else {
                ++i;
            }
            break;
        case kEKPointEllipse:
            // Centre; semi-major axis and eccentricity; rotation in degrees.
            if (i + 3 <= count) {
                // The semi-minor axis follows from the eccentricity: a = 10 and e = 0.6 give b =
                // 8. An e above 1 is held to b = 0, which the test below then leaves undrawn.
                const double a = points[i + 1].x;
                const double e = points[i + 1].y;
                const double b = a * std::sqrt(std::max(0.0, 1 - e * e));
                const double turn = points[i + 2].x * M_PI / 180.0;
                if (std::isfinite(a) && std::isfinite(b) && a > 0 && b > 0) {
                    // The outline is 64 chords, each end mapped through the matrix, so any
                    // placement works without an arc operation. Step 64 comes back to the starting
                    // point before the figure is closed.
                    constexpr int kSteps = 64;
                    for (int k = 0; k <= kSteps; ++k) {
                        const double t = 2 * M_PI * k / kSteps;
                        const double ex = a * std::cos(t), ey = b * std::sin(t);
                        const double x = point.x + ex * std::cos(turn) - ey * std::sin(turn);
                        const double y = point.y + ex * std::sin(turn) + ey * std::cos(turn);
                        const __DK_POS q = Apply(m, x, y);
                        if (k == 0)
                            path->MoveTo(q.x, q.y);
                        else
                            path->LineTo(q.x, q.y);
                    }
                    path->CloseFigure();
                }
                i += 3;
            } else {
                ++i;
            }
            break;
        default:
            ++i;
            break;
        }
    }
}

}  // namespace

// The slot and chapter are borrowed and not freed by the destructor. A null slot is accepted:
// Render then answers kEPKPageNoSlot and the hit tests find nothing.
CEPKPage::CEPKPage(CEPKChapter* chapter, int32_t pageNumber, EKPageSlot* slot)
    : m_slot(slot), m_chapter(chapter), m_pageNumber(pageNumber), m_selection(std::make_unique<EKTextSelection>())
{
    EosRWLockCreate(&m_lock);
}

CEPKPage::~CEPKPage()
{
    EosRWLockDestroy(&m_lock);
}

double CEPKPage::ToPixels(double millimetres) const
{
    // 25.4 mm make one inch, so 254 mm at 96 dots per inch become 960 pixels. Without a chapter or
    // book, 96 is assumed.
    CEPKBook* book = m_chapter ? m_chapter->GetBook() : nullptr;
    const uint32_t resolution = book ? book->GetLayoutParam().resolution : 96;
    return millimetres / 25.4 * resolution;
}

int CEPKPage::Render(const EKRenderRequest* request)
{
    CEosAutoRWLock hold(m_lock, CEosAutoRWLock::kRead);
    if (!m_slot)
        return kEPKPageNoSlot;
    if (!request)
        return 5;
    ICPKOutputSystem* output = nullptr;
    const int rc = CreateOutputSystem(request->deviceKind, request->device, &output);
    // A creation code of 1, or success without an object, is reported as kEPKPageOutputFailed;
    // other codes pass through unchanged. Deleting a null output is harmless.
    if (rc != 0 || !output) {
        delete output;
        return rc == 1 ? int(kEPKPageOutputFailed) : rc != 0 ? rc : int(kEPKPageOutputFailed);
    }
    if (!output->BeginDevice(request->deviceKind, request->device, 0, nullptr, nullptr)) {
        delete output;
        return kEPKPageBeginRefused;
    }
    // From here the draw operations pass CheckDrawing. The pointer is set back to null before the
    // output is deleted, so a later call gets kEPKPageNotDrawing instead of a dangling object.
    m_output = output;
    output->SetRenderFlags(static_cast<uint32_t>(request->flags));
    const double gamma = request->gamma;
    // A gamma outside 0.1 to 10 is replaced by 1.0, not clamped: 12 becomes 1.0. NaN fails both
    // comparisons and also becomes 1.0.
    output->SetGamma(gamma >= kMinGamma && gamma <= kMaxGamma ? gamma : 1.0);

    if (m_chapter) {
        m_chapter->DrawBackgrounds(output, m_pageNumber);
        m_chapter->DrawDecorations(output, m_pageNumber, m_slot, 1);
    }
    // An entry's item takes precedence over its placed object. The draw results are dropped, so
    // one entry that cannot be drawn does not stop the rest and Render still returns 0.
    for (EKPageEntry& entry : m_slot->entries) {
        if (entry.item) {
            if (entry.item->kind == kEKPageItemImage)
                DrawImage(entry.item.get());
            else if (entry.item->kind == kEKPageItemText)
                DrawTextRun(entry.item.get());
        } else if (entry.placedObject) {
            DrawShape(&entry);
        }
    }
    if (m_chapter)
        m_chapter->DrawDecorations(output, m_pageNumber, m_slot, 3);
    output->EndDevice();
    m_output = nullptr;
    delete output;
    return 0;
}

// The order decides which code a caller sees: a null item outside a drawing yields noItem, not
// kEPKPageNotDrawing. *book is written before its null test, so it may be null when a code comes
// back.
int CEPKPage::CheckDrawing(const void* item, int noItem, bool needsLayout, CEPKBook** book) const
{
    if (!item)
        return noItem;
    if (!m_chapter)
        return kEPKPageNoChapter;
    *book = m_chapter->GetBook();
    if (!*book)
        return kEPKPageNoBook;
    if (needsLayout && !(*book)->GetLayout())
        return kEPKPageNoLayout;
    if (!m_output)
        return kEPKPageNotDrawing;
    return 0;
}

int CEPKPage::DrawTextRun(EKPageItem* item)
{
    CEPKBook* book = nullptr;
    const int rc = CheckDrawing(item, kEPKPageNoTextItem, true, &book);
    if (rc != 0)
        return rc;
    const auto* run = static_cast<const EKTextItem*>(item->data);
    CEPKMPFontEngine* engine = m_chapter->GetFontEngine();
    // An empty run or a missing engine counts as nothing to draw, not as an error.
    if (!run || !engine || run->count <= 0 || !run->text || !run->origins)
        return 0;
    const auto found = book->m_fontsById.find(run->fontId);
    // A run whose font the book does not know is left undrawn.
    if (found == book->m_fontsById.end() || !found->second)
        return 0;
    // This changes the current font and size of the chapter's engine. RenderGlyph works at that
    // current selection, so it has to come before the loop.
    if (!engine->SelectFontObject(found->second, run->fontSize))
        return 0;

    const EKColorValue& forced = book->GetForcedTextColor();
    // Only a forced colour of kind 2 replaces the run's own colour.
    const uint32_t argb = forced.kind == 2 ? KitColorToArgb(forced.alpha, forced.red, forced.green, forced.blue)
                                           : ToArgb(run->color);
    if (IDKOutputBrush* brush = m_output->GetBrush())
        brush->SetColor(argb);
    for (int32_t i = 0; i < run->count; ++i) {
        // Line breaks and tabs of preformatted text place the text after
        // them; they have no glyph to draw.
        if (static_cast<uint32_t>(run->text[i]) < 0x20)
            continue;
        EKGlyphBitmap glyph;
        int32_t left = 0, top = 0;
        if (engine->RenderGlyph(static_cast<int32_t>(run->text[i]), 1, 0, 0, &glyph, &left, &top) != 0) {
            CEPKMPFontEngine::ReleaseGlyphBitmap(&glyph);
            continue;
        }
        // Origins are x, y pairs: character 3 uses elements 6 and 7. They are cut to whole pixels
        // before the glyph's whole-pixel offsets are added.
        const double x = std::trunc(ToPixels(run->origins[2 * static_cast<size_t>(i)]));
        const double y = std::trunc(ToPixels(run->origins[2 * static_cast<size_t>(i) + 1]));
        if (glyph.buffer && glyph.width > 0 && glyph.rows > 0 && glyph.format == kGlyphBitmapGray) {
            const CPKGlyphBitmap bitmap{CPKGlyphBitmap::kGrey, glyph.width, glyph.rows, glyph.pitch, glyph.buffer};
            // top counts upwards from the baseline while page y grows downwards, hence the
            // subtraction: baseline 100 with top 12 starts at row 88.
            m_output->DrawGlyph(&bitmap, x + left, y - top);
        }
        CEPKMPFontEngine::ReleaseGlyphBitmap(&glyph);
    }
    return 0;
}

int CEPKPage::DrawImage(EKPageItem* item)
{
    CEPKBook* book = nullptr;
    const int rc = CheckDrawing(item, kEPKPageNoImageItem, false, &book);
    if (rc != 0)
        return rc;
    const auto* image = static_cast<const EKImageItem*>(item->data);
    if (!image)
        return 0;
    const CEPKBook::ImageFile& file = book->m_images[image->imageKey];
    // An image without a file path, or one the output cannot load, is left out and still answers
    // 0.
    if (file.path.IsEmpty())
        return 0;
    IDKOutputImage* output = m_output->CreateImageFromFile(file.path.GetBuffer());
    if (!output)
        return 0;
    const double x0 = ToPixels(image->x), y0 = ToPixels(image->y);
    // At 96 dots per inch, x = 25.4 mm and width = 50.8 mm span pixels 96 to 288. Fractions are
    // kept here, unlike for glyph positions.
    const __DK_BOX box{x0, y0, x0 + ToPixels(image->width), y0 + ToPixels(image->height)};
    m_output->DrawImage(output, &box, nullptr, 1.0);
    m_output->ReleaseObject(output);
    return 0;
}

int CEPKPage::DrawShape(const EKPageEntry* object)
{
    CEPKBook* book = nullptr;
    // A null object is turned into a null item, so it leaves with kEPKPageNoShape before its
    // placement is read.
    const int rc = CheckDrawing(object ? object->placedObject : nullptr, kEPKPageNoShape, false, &book);
    if (rc != 0)
        return rc;
    const auto* drawing = static_cast<const EKSVGGroup*>(object->placedObject);
    const float* m = object->placement;
    // Without a view the box is empty, so percentage sizes come to 0 and such images fail the size
    // test below; plain lengths are unaffected.
    const __DK_BOX view = drawing->view ? drawing->view->viewBox : __DK_BOX{0, 0, 0, 0};

    // Images of the drawing, in user units through the placement.
    for (const auto& image : drawing->images) {
        if (!image)
            continue;
        const CEPKBook::ImageFile& file = book->m_images[image->imageId];
        if (file.path.IsEmpty())
            continue;
        IDKOutputImage* output = m_output->CreateImageFromFile(file.path.GetBuffer());
        if (!output)
            continue;
        const double w = DrawingLength(image->width, view.x1 - view.x0);
        const double h = DrawingLength(image->height, view.y1 - view.y0);
        const __DK_POS a = Apply(m, drawing->x, drawing->y);
        const __DK_POS b = Apply(m, drawing->x + w, drawing->y + h);
        // A mirroring placement swaps the mapped corners, so they are sorted: with m[0] = -1 and
        // no shift, x from 0 to 10 maps to 0 and -10, and the box runs from -10 to 0.
        const __DK_BOX box{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
        if (box.x1 > box.x0 && box.y1 > box.y0)
            m_output->DrawImage(output, &box, nullptr, 1.0);
        m_output->ReleaseObject(output);
    }

    // Each shape filled and stroked with its own colours: non-zero filling,
    // a pen of one user unit through the placement.
    IDKOutputBrush* brush = m_output->GetBrush();
    IDKOutputPen* pen = m_output->GetPen();
    if (!brush || !pen)
        return 0;
    // Brush and pen belong to the output and are shared with later entries, so this colour and
    // width are put back at the end.
    const uint32_t brushColor = brush->GetColor();
    const double penWidth = pen->GetWidth();
    const double unit = std::fabs(static_cast<double>(m[0]));
    for (const auto& shape : drawing->shapes) {
        if (!shape || shape->points.empty() || (!shape->fill && !shape->stroke))
            continue;
        IDKOutputPath* path = m_output->CreatePath(nullptr);
        if (!path)
            continue;
        AddShape(path, *shape, m);
        path->SetFillMode(kFillNonZero);
        // Filling comes first so that the stroke lies on top of it.
        if (shape->fill) {
            brush->SetColor(ToArgb(shape->fillColor));
            m_output->FillPath(path);
        }
        if (shape->stroke) {
            pen->SetColor(ToArgb(shape->strokeColor));
            // The horizontal scale serves as pen width: m[0] = 2.5 gives 2.5 pixels. A scale of 0,
            // as in a quarter turn, falls back to 1.
            pen->SetWidth(unit > 0 && std::isfinite(unit) ? unit : 1.0);
            m_output->StrokePath(path);
        }
        m_output->ReleaseObject(path);
    }
    // Text is drawn after the shapes so they don't cover it, and before the restore because it
    // changes the brush colour too.
    DrawDrawingText(*drawing, m);
    brush->SetColor(brushColor);
    pen->SetWidth(penWidth);
    return 0;
}

void CEPKPage::DrawDrawingText(const EKSVGGroup& drawing, const float* m)
{
    // In the Latin default font, from the start of each baseline, at the
    // size of the text element through the placement's scale.
    CEPKMPFontEngine* engine = m_chapter ? m_chapter->GetFontEngine() : nullptr;
    const wchar_t* family = CEPKMPFontEngine::GetDefaultFontName(0);
    IDKOutputBrush* brush = m_output->GetBrush();
    if (!engine || !family || !brush || drawing.texts.empty())
        return;
    const double dpi = engine->GetResolution() ? engine->GetResolution() : 96;
    const double scale = std::fabs(static_cast<double>(m[0]));
    for (const EKSVGText& text : drawing.texts) {
        const double pixels = text.fontSize * scale;
        // The negated comparison also rejects NaN. Font sizes are points, so 16 pixels at 96 dots
        // per inch are selected as 12.
        if (!(pixels >= 1) || pixels > kEKMaxLength || !engine->SelectFont(family, 1, 1, pixels * 72 / dpi))
            continue;
        brush->SetColor(ToArgb(text.fill));
        __DK_POS pen = Apply(m, text.x, text.y);
        for (wchar_t ch : text.text) {
            EKGlyphBitmap glyph;
            int32_t left = 0, top = 0;
            if (engine->RenderGlyph(static_cast<int32_t>(ch), 1, 0, 0, &glyph, &left, &top) == 0 && glyph.buffer &&
                glyph.width > 0 && glyph.rows > 0 && glyph.format == kGlyphBitmapGray) {
                const CPKGlyphBitmap bitmap{CPKGlyphBitmap::kGrey, glyph.width, glyph.rows, glyph.pitch, glyph.buffer};
                // Only the drawn position is cut to whole pixels; pen.x keeps its fraction, so
                // rounding errors do not add up along the line.
                m_output->DrawGlyph(&bitmap, std::trunc(pen.x) + left, std::trunc(pen.y) - top);
            }
            CEPKMPFontEngine::ReleaseGlyphBitmap(&glyph);
            // The advance comes in points: 6 at 96 dots per inch moves 8 pixels. The pen moves
            // even when no glyph was drawn, which keeps the room for blanks.
            pen.x += engine->GetCharAdvance(ch) * dpi / 72;
        }
    }
}

bool CEPKPage::GetCharBoxUnion(const EKPageItem& item, int32_t from, int32_t to, double box[4])
{
    if (item.kind != kEKPageItemText || !item.data)
        return false;
    const auto& run = *static_cast<const EKTextItem*>(item.data);
    from = std::max(from, 0);
    if (run.count <= from || !run.boxes)
        return false;
    // With 5 characters, from 2 to -1 covers 2 to 4. A to that lies before from is raised to it,
    // giving the single box at from.
    if (to < 0 || to >= run.count)
        to = run.count - 1;
    if (to < from)
        to = from;
    for (int32_t i = from; i <= to; ++i) {
        const double* b = run.boxes.get() + 4 * static_cast<size_t>(i);
        // The first box seeds the result, so the caller need not initialise box; on false it is
        // left unwritten.
        if (i == from) {
            std::copy(b, b + 4, box);
            continue;
        }
        box[0] = std::min(box[0], b[0]);
        box[1] = std::min(box[1], b[1]);
        box[2] = std::max(box[2], b[2]);
        box[3] = std::max(box[3], b[3]);
    }
    return true;
}

int CEPKPage::HitTestObject(EKHitTestRecord* out, double x, double y)
{
    if (!m_slot)
        return 0;
    const EKPageItem* inBook = nullptr;
    const EKPageItem* outside = nullptr;
    // The first linked item under the point in slot order wins. Unlinked items are passed over, so
    // they do not hide a link stored after them.
    for (const EKPageEntry& entry : m_slot->entries) {
        const EKPageItem* item = entry.item.get();
        if (!item || !item->data)
            continue;
        bool hit = false;
        if (item->kind == kEKPageItemImage) {
            const auto& image = *static_cast<const EKImageItem*>(item->data);
            hit = image.x <= x && x <= image.x + image.width && image.y <= y && y <= image.y + image.height;
        } else if (item->kind == kEKPageItemText) {
            double box[4];
            // The union of all character boxes is tested, so gaps between characters of the run
            // count as hits.
            hit = GetCharBoxUnion(*item, 0, -1, box) && box[0] <= x && x <= box[2] && box[1] <= y && y <= box[3];
        }
        if (!hit)
            continue;
        // The target is checked before the text, so an item with both is reported as a link in the
        // book.
        if (item->linkTarget) {
            inBook = item;
            break;
        }
        if (item->linkText) {
            outside = item;
            break;
        }
    }
    const EKPageItem* found = inBook ? inBook : outside;
    if (!found)
        return 0;
    // out may be null when only the answer matters; on a miss the record is left untouched.
    if (out) {
        out->found = 1;
        out->kind = 3;
        out->objectKind = inBook ? kEPKHitLinkInBook : kEPKHitLinkOutside;
        out->item = found;
    }
    return 1;
}

int32_t CEPKPage::GetItemAtPoint(EKPageItem** out, double x, double y)
{
    if (!m_slot)
        return -1;
    for (const EKPageEntry& entry : m_slot->entries) {
        EKPageItem* item = entry.item.get();
        if (!item || !item->data)
            continue;
        if (item->kind == kEKPageItemImage) {
            const auto& image = *static_cast<const EKImageItem*>(item->data);
            if (image.x <= x && x <= image.x + image.width && image.y <= y && y <= image.y + image.height) {
                if (out)
                    *out = item;
                return 0;
            }
        } else if (item->kind == kEKPageItemText) {
            const auto& run = *static_cast<const EKTextItem*>(item->data);
            // Each character box is tested on its own, so a point in a gap falls through to later
            // entries. Edges are inclusive: on a border shared by two characters the lower index
            // is returned.
            for (int32_t i = 0; i < run.count && run.boxes; ++i) {
                const double* b = run.boxes.get() + 4 * static_cast<size_t>(i);
                if (b[0] <= x && x <= b[2] && b[1] <= y && y <= b[3]) {
                    if (out)
                        *out = item;
                    return i;
                }
            }
        }
    }
    // *out is not written on a miss. Since 0 means either an image or a run's first character,
    // callers tell them apart by the item's kind.
    return -1;
}

IEPKLayoutEnumerator* CEPKPage::CreateLayoutEnumerators()
{
    CEosAutoRWLock hold(m_lock, CEosAutoRWLock::kRead);
    // Returns null when memory runs out, because the allocation does not throw.
    return new (std::nothrow) CEPKLayoutEnumeratorsImpl(m_slot);
}

void CEPKPage::ReleaseLayoutEnumerators(IEPKLayoutEnumerator* enumerator)
{
    // Pairs with the new in CreateLayoutEnumerators; null is accepted.
    delete enumerator;
}
