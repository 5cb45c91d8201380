// The recording fake output system.
#include "RecordingOutputSystem.h"

#include <algorithm>
#include <charconv>

#include "render/CPKSkiaOutputImage.h"
#include "render/PixelMath.h"
#include "render/SkiaOutputBrush.h"
#include "render/SkiaOutputPath.h"
#include "render/SkiaOutputPen.h"
#include "render/SkiaOutputRegion.h"

namespace {

// The text is the shortest that reads back to the same double, and std::to_chars ignores the
// locale, so 10.0 gives "10" and 0.5 gives "0.5" everywhere. Tests can therefore compare
// transcripts as plain strings. The longest such text, as for -1.7976931348623157e+308, has 24
// characters and fits the buffer.
std::string Number(double v) {
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof(buffer), v);
    return ec == std::errc() ? std::string(buffer, end) : "?";
}

std::string ImageText(IDKOutputImage* image) {
    if (!image) return "image=null";
    return "image=" + Number(image->GetWidth()) + "x" + Number(image->GetHeight());
}

// Lower-case hexadecimal without leading zeros: 0xFF102030 gives "#ff102030", but 0x00000080 gives
// "#80". A 32-bit value needs at most eight digits, so the conversion can't run out of room and
// its error code is not looked at.
std::string ColorText(uint32_t c) {
    char buffer[16];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof(buffer), c, 16);
    return '#' + std::string(buffer, end);
}

// A shading's ramp: "stops=" and each stop as position:colour, then
// " sampler" when a colour sampler comes with it.
std::string StopsText(const CPKShadingParams* s) {
    std::string out = "stops=";
    // Null stops end the loop at once whatever stopCount says, leaving a bare "stops=". Two stops
    // come out as "stops=0:#ff000000,1:#ffffffff".
    for (int32_t i = 0; s->stops && i < s->stopCount; ++i) {
        out.append(i == 0 ? "" : ",").append(Number(s->stops[i].position) + ":" + ColorText(s->stops[i].color));
    }
    if (s->sampler) out += " sampler";
    return out;
}

}  // namespace

CRecordingOutputSystem::CRecordingOutputSystem() = default;
CRecordingOutputSystem::~CRecordingOutputSystem() = default;

// Null and paths of another class both give "path=null", while a path without verbs gives an empty
// string, so a test can tell the two apart.
std::string CRecordingOutputSystem::Describe(IDKOutputPath* path) {
    auto* p = dynamic_cast<CSkiaOutputPath*>(path);
    if (!p) return "path=null";
    std::string text;
    const auto& pts = p->GetPath().Points();
    // The points lie in one flat list with no link to their verbs, so this index runs on across
    // the whole path and must advance by exactly the number of points each verb uses.
    size_t i = 0;
    for (CRenderPath::Verb v : p->GetPath().Verbs()) {
        int n = 0;
        switch (v) {
        case CRenderPath::kMove: text += "M"; n = 1; break;
        case CRenderPath::kLine: text += "L"; n = 1; break;
        case CRenderPath::kCubic: text += "C"; n = 3; break;
        // A close has no points of its own, so n stays 0 and the index does not move.
        case CRenderPath::kClose: text += "Z"; break;
        }
        for (int k = 0; k < n; ++k, ++i) text += ' ' + Number(pts[i].x) + " " + Number(pts[i].y);
        text += " ";
    }
    // Each verb leaves a space behind it, and the last one is dropped here. The test is needed
    // because pop_back on an empty string is undefined.
    if (!text.empty()) text.pop_back();
    return text;
}

// Stamps the call with the clip in force at this moment. The methods that change the clip call
// this before they do so, so their entries show the clip they started from and the next entry
// shows the result.
void CRecordingOutputSystem::Record(const char* name, std::vector<double> numbers, std::string detail) {
    __DK_BOX clip{0, 0, -1, -1};
    if (m_attached && !m_clip.IsInfinite()) {
        CRenderIRect r = m_clip.Bounds();
        clip = {double(r.left), double(r.top), double(r.right), double(r.bottom)};
    }
    m_calls.push_back({name, std::move(numbers), std::move(detail), clip});
}

// Returns copies, so the result stays usable after Clear or further calls.
std::vector<RecordedCall> CRecordingOutputSystem::CallsNamed(const std::string& name) const {
    std::vector<RecordedCall> out;
    for (const RecordedCall& c : m_calls)
        if (c.name == name) out.push_back(c);
    return out;
}

size_t CRecordingOutputSystem::Count(const std::string& name) const {
    return std::count_if(m_calls.begin(), m_calls.end(), [&](const RecordedCall& c) { return c.name == name; });
}

// Numbers and detail are left out when empty. A fill on a 16 by 16 target might read "FillPath [M
// 0 0 L 4 0 brush=#ff000000] clip=(0 0 16 16)".
std::string CRecordingOutputSystem::Transcript() const {
    std::string out;
    for (const RecordedCall& c : m_calls) {
        out += c.name;
        for (double v : c.numbers) out += ' ' + Number(v);
        if (!c.detail.empty()) out += " [" + c.detail + "]";
        out += " clip=(" + Number(c.clip.x0) + " " + Number(c.clip.y0) + " " + Number(c.clip.x1) + " " +
               Number(c.clip.y1) + ")\n";
    }
    return out;
}

CRenderIRect CRecordingOutputSystem::Window() const {
    if (m_attached)
        return {0, 0, static_cast<int32_t>(m_target.lWidth), static_cast<int32_t>(m_target.lHeight)};
    // Reached only through GetClipBounds, because the clipping methods return before asking for
    // the window when nothing is attached.
    const int32_t l = CRenderRegion::kPlaneLimit;
    return {-l, -l, l, l};
}

void CRecordingOutputSystem::Combine(const CRenderRegion& shape, int mode) {
    // The mode is cast straight to the region's operation, so the two numberings must stay the
    // same for 0 to 5. Anything else, such as -1 or 6, intersects.
    CRenderRegion::Op op = mode >= 0 && mode <= 5 ? static_cast<CRenderRegion::Op>(mode) : CRenderRegion::kIntersect;
    m_clip.Combine(shape, op);
}

// ---- Target and state ------------------------------------------------------------

int CRecordingOutputSystem::BeginDevice(int type, const __DK_BITMAPBUFFER_DEV* target, int printing,
                                        const CPKPrintOptions*, const double* viewTransform) {
    // Logged before the arguments are checked, so a refused target still appears in the
    // transcript.
    Record("BeginDevice", {double(type), double(printing)});
    // A refusal returns before any state is changed, so a target attached earlier stays attached
    // with its clip.
    if (type != 1 || !target || target->lWidth < 1 || target->lHeight < 1 || target->nDPI < 1 || !target->pbyBuffer)
        return 0;
    // A range test on the enumerators, both ends included; it depends on the order in which the
    // pixel kinds are declared.
    if (target->nKind < kDKPixelKindRGB32 || target->nKind > kDKPixelKindARGB32) return 0;
    m_target = *target;
    m_attached = true;
    // Only the low byte counts: 257 is kept as 1 and 256 as 0. PrefersTextOutlines follows this
    // value too.
    m_printing = printing & 0xFF;
    m_hasViewTransform = viewTransform != nullptr;
    // Exactly three doubles are read, so the caller's array must hold that many. They are copied,
    // and the array need not outlive the call.
    if (viewTransform) std::copy(viewTransform, viewTransform + 3, m_viewTransform);
    // Must follow the two assignments to m_target and m_attached, since Window reads both. Done
    // earlier, the clip would start as the whole plane or as the size of a previous target.
    m_clip = CRenderRegion(Window());
    return 1;
}

int CRecordingOutputSystem::EndDevice() {
    // Logged before the reset so that the entry still carries the last clip. The log, the gamma,
    // the pen and the brush survive the end of the device.
    Record("EndDevice", {});
    m_attached = false;
    m_layers = 0;
    m_printing = 0;
    m_flags = 0;
    m_textMode = 0;
    m_displayFlags = 0;
    m_hasViewTransform = false;
    m_clip.SetInfinite();
    return 1;
}

IDKOutputImage* CRecordingOutputSystem::BeginLayer(int32_t width, int32_t height) {
    Record("BeginLayer", {double(width), double(height)});
    if (!m_attached) return nullptr;
    // Keep has already turned an image without a bitmap into null, so once the check below is
    // passed the bitmap can be used directly. The caller owns the image.
    IDKOutputImage* image = Keep(new CCPKSkiaOutputImage(width, height));
    if (!image) return nullptr;
    CRenderBitmap* b = image->GetBitmap();
    // Clears whole rows, any padding included. The cast makes the product a size_t, so a large
    // image does not overflow 32 bits.
    std::fill(b->Pixels(), b->Pixels() + b->RowBytes() * size_t(b->Height()), 0);
    ++m_layers;
    // EndLayer does not bring the text mode back; it takes another SetRenderFlags call once no
    // layer is open.
    m_textMode = 0;
    return image;
}

void CRecordingOutputSystem::EndLayer() {
    Record("EndLayer", {});
    // A surplus EndLayer is logged but can't take the depth below zero.
    if (m_layers > 0) --m_layers;
}

void CRecordingOutputSystem::GetResolution(double* x, double* y) {
    // Both axes share the target's one resolution; without a target it is 96.
    double r = m_attached ? m_target.nDPI : 96;
    if (x) *x = r;
    if (y) *y = r;
}

// Made on first use and owned by this object, so callers must not release it. Its settings carry
// over from one device to the next.
IDKOutputBrush* CRecordingOutputSystem::GetBrush() {
    if (!m_brush) m_brush = std::make_unique<CSkiaOutputBrush>();
    return m_brush.get();
}

IDKOutputPen* CRecordingOutputSystem::GetPen() {
    if (!m_pen) m_pen = std::make_unique<CSkiaOutputPen>();
    return m_pen.get();
}

void CRecordingOutputSystem::SetRenderFlags(uint32_t flags) {
    m_flags = flags;
    // Translates the interface's flags into the paint's own bits. Pen and brush both get them, and
    // are created here if nobody has asked for them yet.
    uint32_t paint = ((flags & kFlagAntialias) ? uint32_t(CRenderPaint::kAntiAlias) : 0u) |
                     ((flags & kFlagImageSmoothing) ? uint32_t(CRenderPaint::kFilterBitmap) : 0u);
    static_cast<CSkiaOutputPen*>(GetPen())->GetPaint().SetFlags(paint);
    static_cast<CSkiaOutputBrush*>(GetBrush())->GetPaint().SetFlags(paint);
    m_textMode = 0;
    // A subpixel text mode needs fine rendering, an attached RGB32 target and no open layer;
    // otherwise it stays 0. When both orders are set, the first wins. The mode is worked out only
    // at this call, so flags set before BeginDevice leave it at 0.
    if ((flags & kFlagFineRendering) && m_layers == 0 && m_attached && m_target.nKind == kDKPixelKindRGB32) {
        m_textMode = (flags & kFlagSubpixelOrder1) ? 1 : (flags & kFlagSubpixelOrder2) ? 2 : 0;
    }
}

void CRecordingOutputSystem::SetGamma(double gamma) {
    // Both limits are accepted; 0.05 or 11 falls back to 1.0 instead of being clamped to the
    // nearer limit.
    m_gamma = gamma < 0.1 || gamma > 10 ? 1.0 : gamma;
}

// ---- Objects ----------------------------------------------------------------------

IDKOutputPath* CRecordingOutputSystem::CreatePath(IDKOutputPath* copyFrom) {
    auto* path = new CSkiaOutputPath();
    if (copyFrom) path->AppendPath(copyFrom);
    return path;
}

IDKOutputRegion* CRecordingOutputSystem::CreateRegion() { return new CSkiaOutputRegion(); }

// The image constructors can't return a failure, so a missing bitmap is how one shows. Every
// creator passes its new image through here, which leaves callers a single null check and nothing
// to free.
IDKOutputImage* CRecordingOutputSystem::Keep(IDKOutputImage* image) {
    if (image && !image->GetBitmap()) {
        delete image;
        return nullptr;
    }
    return image;
}

IDKOutputImage* CRecordingOutputSystem::CreateImage(int32_t width, int32_t height) {
    return Keep(new CCPKSkiaOutputImage(width, height));
}

IDKOutputImage* CRecordingOutputSystem::CreateImageFromDIB(const DKBitmapInfoHeader* info, const void* data,
                                                           uint64_t dataLength) {
    return Keep(new CCPKSkiaOutputImage(info, data, dataLength));
}

IDKOutputImage* CRecordingOutputSystem::CreateImageFromStream(IEosStream* stream) {
    return Keep(new CCPKSkiaOutputImage(stream));
}

IDKOutputImage* CRecordingOutputSystem::CreateImageFromFile(const wchar_t* path) {
    return Keep(new CCPKSkiaOutputImage(path));
}

IDKOutputImage* CRecordingOutputSystem::CreateScaledImageFromFile(const wchar_t* path, const double* sizeRecord,
                                                                  const __DK_MATRIX* transform, float tag) {
    return Keep(new CCPKSkiaOutputImage(path, sizeRecord, transform, tag));
}

IDKOutputImage* CRecordingOutputSystem::CreateScaledImageFromStream(IEosStream* stream, const double* sizeRecord,
                                                                    const __DK_MATRIX* transform, float tag) {
    return Keep(new CCPKSkiaOutputImage(stream, sizeRecord, transform, tag));
}

IDKOutputImage* CRecordingOutputSystem::CreateImageFromDIBEx(const DKBitmapInfoHeader* info, const void* data,
                                                             uint64_t dataLength, void*,
                                                             const __DK_MATRIX* transform) {
    return Keep(new CCPKSkiaOutputImage(info, data, dataLength, transform));
}

// ---- Clipping ---------------------------------------------------------------------

IDKOutputRegion* CRecordingOutputSystem::SaveClip() {
    // The returned region must go to either RestoreClip or FreeClip, once, as both delete it.
    return m_attached ? new CSkiaOutputRegion(m_clip) : nullptr;
}

void CRecordingOutputSystem::RestoreClip(IDKOutputRegion* clip) {
    Record("RestoreClip", {});
    if (auto* r = dynamic_cast<CSkiaOutputRegion*>(clip); r && m_attached) m_clip = r->GetRegion();
    // Deleted even when it was not applied, so the caller must not use or free it after this call.
    delete clip;
}

void CRecordingOutputSystem::FreeClip(IDKOutputRegion* clip) { delete clip; }

__DK_BOX CRecordingOutputSystem::GetClipBounds() {
    // An infinite clip has no bounds of its own to report, so the window stands in for it.
    CRenderIRect r = m_clip.IsInfinite() ? Window() : m_clip.Bounds();
    return {double(r.left), double(r.top), double(r.right), double(r.bottom)};
}

void CRecordingOutputSystem::ClipPath(IDKOutputPath* path, int mode) {
    // Clip calls are logged even when they have no effect, unlike the drawing calls, which leave
    // no entry without a target.
    Record("ClipPath", {double(mode)}, Describe(path));
    auto* p = dynamic_cast<CSkiaOutputPath*>(path);
    if (!m_attached || !p) return;
    Combine(CRenderRegion::FromPath(p->GetPath(), Window()), mode);
}

void CRecordingOutputSystem::ClipRegion(IDKOutputRegion* region, int mode) {
    Record("ClipRegion", {double(mode)});
    auto* r = dynamic_cast<CSkiaOutputRegion*>(region);
    if (!m_attached || !r) return;
    Combine(r->GetRegion(), mode);
}

void CRecordingOutputSystem::ClipRect(int mode, double x0, double y0, double x1, double y1) {
    Record("ClipRect", {double(mode), x0, y0, x1, y1});
    if (!m_attached) return;
    CRenderPath rect;
    // The path takes floats while the log keeps the caller's doubles, so the recorded numbers can
    // be finer than the rectangle that clips.
    rect.AddRect({float(x0), float(y0), float(x1), float(y1)});
    Combine(CRenderRegion::FromPath(rect, Window()), mode);
}

// ---- Drawing ----------------------------------------------------------------------

void CRecordingOutputSystem::StrokePath(IDKOutputPath* path) {
    if (!m_attached) return;
    const CRenderPaint& pen = static_cast<CSkiaOutputPen*>(GetPen())->GetPaint();
    // Width and colour are read from the pen now, so later changes to it do not alter the entry.
    Record("StrokePath", {pen.GetStrokeWidth()}, Describe(path) + " pen=" + ColorText(pen.GetColor()));
}

void CRecordingOutputSystem::FillPath(IDKOutputPath* path) {
    if (!m_attached) return;
    Record("FillPath", {}, Describe(path) + " brush=" + ColorText(GetBrush()->GetColor()));
}

void CRecordingOutputSystem::DrawPath(IDKOutputPath* path, int fill, int stroke) {
    // A null path is dropped here, whereas StrokePath and FillPath log it as "path=null".
    if (!m_attached || !path) return;
    Record("DrawPath", {double(fill), double(stroke)}, Describe(path));
}

void CRecordingOutputSystem::DrawImageAt(IDKOutputImage* image, const __DK_POS* position, const __DK_MATRIX* matrix,
                                         double opacity) {
    if (!m_attached || !image || !position) return;
    // The image's own size makes the box: a 4 by 3 image at (10, 20) gives 10 20 14 23. The call
    // is then logged as DrawImage, so a test has to look for that name.
    __DK_BOX box{position->x, position->y, position->x + image->GetWidth(), position->y + image->GetHeight()};
    DrawImage(image, &box, matrix, opacity);
}

void CRecordingOutputSystem::DrawImage(IDKOutputImage* image, const __DK_BOX* box, const __DK_MATRIX* matrix,
                                       double opacity) {
    // Negative opacity drops the call; a value above 1 is logged as given.
    if (!m_attached || !image || !box || opacity < 0 || !image->GetBitmap()) return;
    std::vector<double> numbers{box->x0, box->y0, box->x1, box->y1, opacity};
    // The matrix is told by the count alone: five numbers without it, eleven with it.
    if (matrix) numbers.insert(numbers.end(), {matrix->a, matrix->b, matrix->c, matrix->d, matrix->e, matrix->f});
    Record("DrawImage", numbers, ImageText(image));
}

void CRecordingOutputSystem::BlendBackdropIntoImage(IDKOutputImage* image, double x, double y) {
    if (!m_attached) return;
    Record("BlendBackdropIntoImage", {x, y}, ImageText(image));
}

void CRecordingOutputSystem::DrawGlyph(const CPKGlyphBitmap* glyph, double x, double y) {
    if (!m_attached || !glyph) return;
    Record("DrawGlyph", {double(glyph->mode), double(glyph->width), double(glyph->height), x, y},
           "brush=" + ColorText(GetBrush()->GetColor()));
}

void CRecordingOutputSystem::FillAxialShading(const CPKShadingParams* s) {
    if (!m_attached || !s) return;
    Record("FillAxialShading", {s->startX, s->startY, s->endX, s->endY, double(s->stopCount), double(s->mapType),
                                s->mapUnit, double(s->extend)},
           StopsText(s));
}

void CRecordingOutputSystem::FillRadialShading(const CPKShadingParams* s) {
    if (!m_attached || !s) return;
    // Twelve numbers against the axial shading's eight: the radii, eccentricity and angle sit
    // between the end points and the stop count, which moves from index 4 to index 8.
    Record("FillRadialShading", {s->startX, s->startY, s->endX, s->endY, s->startRadius, s->endRadius,
                                 s->eccentricity, s->angle, double(s->stopCount), double(s->mapType), s->mapUnit,
                                 double(s->extend)},
           StopsText(s));
}

void CRecordingOutputSystem::FillTriangleShading(const CPKShadingTriangle* t) {
    if (!m_attached || !t) return;
    std::vector<double> numbers;
    std::string colours;
    for (const auto& v : t->vertices) {
        numbers.insert(numbers.end(), {v.x, v.y});
        // The space follows the last colour as well, so an expected detail string must end with
        // one.
        colours += ColorText(v.color) + " ";
    }
    Record("FillTriangleShading", numbers, colours);
}

void CRecordingOutputSystem::FillImagePattern(IDKOutputImage* image, const __DK_POS* origin, const __DK_BOX* area,
                                              int tiling, const __DK_MATRIX* matrix, double stepX, double stepY) {
    if (!m_attached || !image || !origin || !area) return;
    // The area comes before the tiling and the steps, giving nine numbers, or fifteen when a
    // matrix follows.
    std::vector<double> numbers{origin->x, origin->y, area->x0, area->y0, area->x1, area->y1, double(tiling), stepX, stepY};
    if (matrix) numbers.insert(numbers.end(), {matrix->a, matrix->b, matrix->c, matrix->d, matrix->e, matrix->f});
    Record("FillImagePattern", numbers, ImageText(image));
}

// Does real work on the pixels instead of logging, and needs no target. Both bitmaps must have
// pixels and equal sizes, and the destination must be 8-bit indexed; otherwise it returns 0 with
// the destination untouched.
int CRecordingOutputSystem::ConvertToGrey(const CRenderBitmap* source, CRenderBitmap* destination) {
    if (!source || !destination || source->Width() != destination->Width() ||
        source->Height() != destination->Height() || !source->HasPixels() || !destination->HasPixels() ||
        destination->GetFormat() != CRenderBitmap::kIndex8) {
        return 0;
    }
    for (int32_t y = 0; y < source->Height(); ++y) {
        for (int32_t x = 0; x < source->Width(); ++x) {
            // Undoing the premultiplication first keeps a translucent colour from turning darker
            // than the same colour when opaque. The alpha itself has no part in the grey.
            uint32_t c = PixelMath::Unpremultiply(source->PixelAt(x, y));
            // The weights add up to 16, so the shift by 4 divides by their sum and the result
            // always fits a byte. White gives 255 * 16 >> 4 = 255, and pure red gives 1275 >> 4 =
            // 79, rounded down.
            destination->Row8(y)[x] = static_cast<uint8_t>(
                (5 * PixelMath::Red(c) + 7 * PixelMath::Green(c) + 4 * PixelMath::Blue(c)) >> 4);
        }
    }
    return 1;
}
