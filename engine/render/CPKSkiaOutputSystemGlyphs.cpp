// The DRUX-side system's glyph blits: grey and subpixel (LCD) coverage
// blended straight into the canvas's pixels in the brush colour through the
// gamma colour table, over the clip's spans only.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "render/CPKSkiaOutputSystem.h"
#include "render/PixelMath.h"
#include "render/RenderCanvas.h"
#include "render/RenderGeometry.h"
#include "render/SkiaOutputBrush.h"

namespace {

// The most scratch bytes one subpixel glyph may take.
constexpr int64_t kMaxScratchBytes = int64_t(64) << 20;

// Per channel: T.c + ((d.c * (256 - T.alpha)) >> 8), on the
// channel pairs of the packed pixels.
inline uint32_t BlendOver(uint32_t t, uint32_t d) {
    // Scaling by 256 less the alpha keeps both ends exact under the shift by 8: alpha 0 gives 256
    // and leaves d as it was, alpha 255 gives 1, which shifts every channel of d to 0. The sum
    // can't carry into the next channel as long as t is premultiplied, with no channel above its
    // alpha.
    uint32_t scale = 256 - (t >> 24);
    uint32_t rb = (((d & 0x00FF00FF) * scale) >> 8) & 0x00FF00FF;
    uint32_t ag = (((d >> 8) & 0x00FF00FF) * scale) & 0xFF00FF00;
    return t + (rb | ag);
}

inline uint32_t Channel(uint32_t c, int shift) { return (c >> shift) & 0xFF; }

// The rectangle [left, left + width) x [top, top + height) cut to the canvas;
// empty when they do not meet.
CRenderIRect CutToCanvas(int64_t left, int64_t top, int64_t width, int64_t height, const CRenderCanvas& canvas) {
    int64_t l = std::max<int64_t>(left, 0), t = std::max<int64_t>(top, 0);
    int64_t r = std::min<int64_t>(left + width, canvas.Width()), b = std::min<int64_t>(top + height, canvas.Height());
    if (l >= r || t >= b) return {};
    return {int32_t(l), int32_t(t), int32_t(r), int32_t(b)};
}

// The parts of rect that lie in the clip, row band by row band.
std::vector<CRenderIRect> ClipSpans(const CRenderRegion& clip, const CRenderIRect& rect) {
    if (clip.ContainsRect(rect)) return {rect};
    std::vector<CRenderIRect> spans;
    // The blits blend over what the pixels hold, so these rectangles must not overlap: a pixel in
    // two spans would take the glyph twice.
    for (const CRenderIRect& c : clip.Rectangles()) {
        CRenderIRect s{std::max(c.left, rect.left), std::max(c.top, rect.top), std::min(c.right, rect.right),
                       std::min(c.bottom, rect.bottom)};
        if (!s.IsEmpty()) spans.push_back(s);
    }
    return spans;
}

}  // namespace

void CCPKSkiaOutputSystem::PrepareGlyphColors() {
    uint32_t color = m_brush ? m_brush->GetPaint().GetColor() : 0xFF000000u;
    // The brush colour is the only key of the table, so whatever changes m_gammaTable has to clear
    // m_glyphColorsValid, or glyphs keep the old gamma.
    if (m_glyphColorsValid && color == m_glyphColorSource) return;
    uint32_t p = PixelMath::Premultiply(color);
    for (int k = 0; k < 256; ++k) {
        // Adding 1 makes full coverage exact: a gamma entry of 255 gives scale 256 and keeps p, 0
        // gives scale 1 and shifts to 0, and 127 turns an alpha of 255 into 255 * 128 >> 8 = 127.
        // One scale for all four channels keeps each at or below the alpha, as BlendOver needs.
        uint32_t scale = uint32_t(m_gammaTable[k]) + 1;
        m_glyphColors[k] = ((Channel(p, 24) * scale) >> 8) << 24 | ((Channel(p, 16) * scale) >> 8) << 16 |
                           ((Channel(p, 8) * scale) >> 8) << 8 | ((Channel(p, 0) * scale) >> 8);
    }
    m_glyphColorSource = color;
    m_glyphColorsValid = true;
}

void CCPKSkiaOutputSystem::DrawGlyph(const CPKGlyphBitmap* glyph, double x, double y) {
    if (!m_canvas || !glyph || glyph->height < 1 || glyph->width < 1 || !glyph->coverage) return;
    if (!std::isfinite(x) || !std::isfinite(y)) return;
    if (glyph->mode == CPKGlyphBitmap::kGrey) {
        BlitGreyGlyph(*glyph, RoundHalfAway(x), RoundHalfAway(y));
    } else if (glyph->mode == CPKGlyphBitmap::kSubpixelRGB || glyph->mode == CPKGlyphBitmap::kSubpixelBGR) {
        BlitSubpixelGlyph(*glyph, x, y);
    }
}

void CCPKSkiaOutputSystem::BlitGreyGlyph(const CPKGlyphBitmap& glyph, int32_t px, int32_t py) {
    CRenderIRect cut = CutToCanvas(px, py, glyph.width, glyph.height, *m_canvas);
    if (cut.IsEmpty()) return;
    const CRenderRegion& clip = m_canvas->GetClip();
    if (clip.IsEmpty() || !clip.IntersectsRect(cut)) return;
    PrepareGlyphColors();
    m_canvas->BeginPixelAccess();
    uint8_t* pixels = m_canvas->Pixels();
    const int stride = m_canvas->Stride();
    for (const CRenderIRect& s : ClipSpans(clip, cut)) {
        for (int32_t y = s.top; y < s.bottom; ++y) {
            uint32_t* row = reinterpret_cast<uint32_t*>(pixels + int64_t(y) * stride);
            // Coverage is indexed from the glyph's own origin, so samples cut off by the canvas or
            // clip are skipped: with px = -3 and s.left = 0 the row starts at sample 3.
            const uint8_t* cov = glyph.coverage + int64_t(y - py) * glyph.pitch + (s.left - px);
            for (int32_t x = s.left; x < s.right; ++x) row[x] = BlendOver(m_glyphColors[*cov++], row[x]);
        }
    }
    m_canvas->EndPixelAccess(cut);
}

void CCPKSkiaOutputSystem::BlitSubpixelGlyph(const CPKGlyphBitmap& glyph, double x, double y) {
    const double e = std::floor(x);
    const double limit = CRenderRegion::kPlaneLimit;
    if (e < -limit || e > limit) return;
    // The offset in thirds of a pixel: x = 10.4 gives e = 10 and shift 1. The clamp matters for a
    // tiny negative x, where e is -1 and x - e rounds to 1.0, which would give 3.
    const int32_t shift = std::clamp(static_cast<int32_t>((x - e) * 3), 0, 2);
    // Coverage has three samples to a pixel, so the row is rounded up to whole pixels: width 7
    // with shift 1 needs 8 samples and gets 9.
    const int64_t rowWidth = (int64_t(shift) + glyph.width + 2) / 3 * 3;
    if (rowWidth * glyph.height > kMaxScratchBytes) return;
    const int64_t left = static_cast<int64_t>(e), top = RoundHalfAway(y);
    CRenderIRect cut = CutToCanvas(left, top, rowWidth / 3, glyph.height, *m_canvas);
    if (cut.IsEmpty()) return;
    const CRenderRegion& clip = m_canvas->GetClip();
    if (clip.IsEmpty() || !clip.IntersectsRect(cut)) return;

    // The scratch rows hold the glyph shifted by its subpixel offset.
    size_t need = size_t(rowWidth) * size_t(glyph.height);
    if (m_lcd.size() < need) m_lcd.resize(need);
    m_lcdWidth = static_cast<int32_t>(rowWidth);
    m_lcdHeight = glyph.height;
    // The buffer is reused between glyphs, so the samples before the shift and the padding after
    // the glyph would show an earlier glyph if they were not cleared.
    std::memset(m_lcd.data(), 0, need);
    for (int32_t r = 0; r < glyph.height; ++r) {
        std::memcpy(m_lcd.data() + size_t(r) * size_t(rowWidth) + shift, glyph.coverage + int64_t(r) * glyph.pitch,
                    size_t(glyph.width));
    }

    PrepareGlyphColors();
    const bool rgb = glyph.mode == CPKGlyphBitmap::kSubpixelRGB;
    m_canvas->BeginPixelAccess();
    uint8_t* pixels = m_canvas->Pixels();
    const int stride = m_canvas->Stride();
    for (const CRenderIRect& s : ClipSpans(clip, cut)) {
        for (int32_t py = s.top; py < s.bottom; ++py) {
            uint32_t* row = reinterpret_cast<uint32_t*>(pixels + int64_t(py) * stride);
            const uint8_t* scratch = m_lcd.data() + size_t(py - top) * size_t(rowWidth);
            for (int32_t px = s.left; px < s.right; ++px) {
                const uint8_t* k = scratch + (px - left) * 3;
                uint32_t red = rgb ? k[0] : k[2], green = k[1], blue = rgb ? k[2] : k[0];
                uint32_t d = row[px];
                // Each channel takes the table entry of its own coverage, alpha included, so a
                // pixel can be covered fully in red and hardly in blue. BlendOver can't serve
                // here, as it applies one alpha to the whole pixel.
                auto mix = [&](uint32_t coverage, int sh) {
                    uint32_t t = m_glyphColors[coverage];
                    uint32_t v = Channel(t, sh) + ((Channel(d, sh) * (256 - (t >> 24))) >> 8);
                    return std::min<uint32_t>(v, 255) << sh;
                };
                row[px] = 0xFF000000u | mix(red, 16) | mix(green, 8) | mix(blue, 0);
            }
        }
    }
    m_canvas->EndPixelAccess(cut);
}
