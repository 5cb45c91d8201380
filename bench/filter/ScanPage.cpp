// Lays out the synthetic page: glyphs are drawn once per size from a few
// stroke primitives, set in justified-looking lines with word gaps and
// paragraph indents, then the edges are roughened as a scanner's threshold
// leaves them, and the gray scan is the page softened, on a paper tone with
// grain.
#include "ScanPage.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace {

// A fixed pseudo-random sequence (xorshift), so the page is the same in
// every run.
class Random {
public:
    explicit Random(uint64_t seed) : m_state(seed) {}
    uint32_t Next()
    {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 7;
        m_state ^= m_state << 17;
        return uint32_t(m_state >> 32);
    }
    // A value in [low, high].
    int Between(int low, int high) { return low + int(Next() % uint32_t(high - low + 1)); }

private:
    uint64_t m_state;
};

// One pixel per byte, 1 = ink.
struct Mask {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;

    Mask(int w, int h) : width(w), height(h), pixels(size_t(w) * size_t(h), 0) {}
    void Set(int x, int y)
    {
        if (x >= 0 && y >= 0 && x < width && y < height)
            pixels[size_t(y) * size_t(width) + size_t(x)] = 1;
    }
    void Box(int x0, int y0, int x1, int y1)
    {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                Set(x, y);
    }
    // An elliptical ring of the given stroke width.
    void Ring(double cx, double cy, double rx, double ry, double stroke)
    {
        for (int y = int(cy - ry) - 1; y <= int(cy + ry) + 1; ++y) {
            for (int x = int(cx - rx) - 1; x <= int(cx + rx) + 1; ++x) {
                const double outer = std::pow((x - cx) / rx, 2) + std::pow((y - cy) / ry, 2);
                const double inner =
                    std::pow((x - cx) / (rx - stroke), 2) + std::pow((y - cy) / (ry - stroke * 0.8), 2);
                if (outer <= 1.0 && inner >= 1.0)
                    Set(x, y);
            }
        }
    }
    // A stroke of the given width between two points.
    void Line(double x0, double y0, double x1, double y1, double stroke)
    {
        const double dx = x1 - x0;
        const double dy = y1 - y0;
        const double length2 = dx * dx + dy * dy;
        const int left = int(std::min(x0, x1) - stroke);
        const int right = int(std::max(x0, x1) + stroke);
        const int top = int(std::min(y0, y1) - stroke);
        const int bottom = int(std::max(y0, y1) + stroke);
        for (int y = top; y <= bottom; ++y) {
            for (int x = left; x <= right; ++x) {
                const double t = std::clamp(((x - x0) * dx + (y - y0) * dy) / length2, 0.0, 1.0);
                const double ex = x0 + t * dx - x;
                const double ey = y0 + t * dy - y;
                if (ex * ex + ey * ey <= stroke * stroke / 4)
                    Set(x, y);
            }
        }
    }
};

// A glyph: its ink and advance, with the baseline at row `ascent`.
struct Glyph {
    Mask ink;
    int advance;
};

// A font of `count` glyph shapes at a body size in pixels.
std::vector<Glyph> MakeFont(int size, int count, Random& random)
{
    const int ascent = size * 72 / 100;
    const int descent = size * 24 / 100;
    const int xHeight = size * 46 / 100;
    const int stem = std::max(3, size * 9 / 100);
    std::vector<Glyph> font;
    for (int g = 0; g < count; ++g) {
        const int width = size * random.Between(30, 62) / 100;
        Mask m(width + stem, ascent + descent);
        const int base = ascent;
        const int top = random.Between(0, 3) == 0 ? 0 : base - xHeight;  // ascender or x-height
        switch (g % 6) {
        case 0:  // a stem and a bowl (b, d, p, q)
            m.Box(0, top, stem, base + (random.Between(0, 3) == 0 ? descent : 0));
            m.Ring(width / 2.0 + stem / 2.0, base - xHeight / 2.0, width / 2.0, xHeight / 2.0, stem);
            break;
        case 1:  // two stems and an arch (n, h, u)
            m.Box(0, top, stem, base);
            m.Box(width - stem, base - xHeight * 3 / 4, width, base);
            m.Line(stem / 2.0, base - xHeight * 0.7, width - stem / 2.0, base - xHeight * 0.8, stem * 0.8);
            m.Box(stem, base - xHeight, width - stem, base - xHeight + stem * 3 / 4);
            break;
        case 2:  // a bowl alone or open (o, c, e)
            m.Ring(width / 2.0, base - xHeight / 2.0, width / 2.0, xHeight / 2.0, stem);
            if (random.Between(0, 1))
                m.Box(stem / 2, base - xHeight / 2 - stem / 3, width - stem / 2, base - xHeight / 2 + stem / 3);
            break;
        case 3:  // diagonals (v, w, x, k)
            m.Line(stem / 2.0, base - xHeight, width / 2.0, base, stem);
            m.Line(width / 2.0, base, width - stem / 2.0, base - xHeight, stem * 0.7);
            if (random.Between(0, 1))
                m.Line(stem / 2.0, base, width - stem / 2.0, base - xHeight, stem * 0.7);
            break;
        case 4:  // a stem with bars (t, f, l, i with its dot)
            m.Box(width / 3, top, width / 3 + stem, base);
            if (top == 0)
                m.Box(width / 3 - stem, base - xHeight, width / 3 + stem * 2, base - xHeight + stem * 2 / 3);
            else
                m.Box(width / 3, base - xHeight - stem * 2, width / 3 + stem, base - xHeight - stem / 2);
            m.Box(width / 3 - stem / 2, base - stem / 2, width / 3 + stem * 3 / 2, base);
            break;
        default:  // a capital: tall stems and bars (E, H, T)
            m.Box(0, 0, stem, base);
            m.Box(width - stem, 0, width, base);
            m.Box(0, base / 2 - stem / 3, width, base / 2 + stem / 3);
            if (random.Between(0, 1))
                m.Box(0, 0, width, stem * 2 / 3);
            break;
        }
        font.push_back(Glyph{std::move(m), width + stem + size * 7 / 100});
    }
    return font;
}

class PageBuilder {
public:
    explicit PageBuilder(Random& random)
        : m_random(random), m_ink(size_t(ScanPage::kWidth) * ScanPage::kHeight, 0)
    {
    }

    void Draw(const Glyph& glyph, int x, int baseline, int ascent)
    {
        const int top = baseline - ascent;
        for (int y = 0; y < glyph.ink.height; ++y) {
            const int py = top + y;
            if (py < 0 || py >= int(ScanPage::kHeight))
                continue;
            for (int gx = 0; gx < glyph.ink.width; ++gx) {
                const int px = x + gx;
                if (px >= 0 && px < int(ScanPage::kWidth) && glyph.ink.pixels[size_t(y) * size_t(glyph.ink.width) + size_t(gx)])
                    m_ink[size_t(py) * ScanPage::kWidth + size_t(px)] = 1;
            }
        }
    }

    // Sets a line of words from `font` between `left` and `right`; the last
    // line of a paragraph stops early.
    void Line(const std::vector<Glyph>& font, int size, int left, int right, int baseline, bool last)
    {
        const int ascent = size * 72 / 100;
        const int end = last ? left + (right - left) * m_random.Between(20, 85) / 100 : right;
        int x = left;
        for (;;) {
            // Two draws, in this order whatever the compiler.
            int letters = m_random.Between(1, 4);
            letters += m_random.Between(0, 5);
            int width = 0;
            std::vector<const Glyph*> word;
            for (int i = 0; i < letters; ++i) {
                word.push_back(&font[size_t(m_random.Next() % font.size())]);
                width += word.back()->advance;
            }
            if (x + width > end)
                break;
            for (const Glyph* g : word) {
                Draw(*g, x, baseline, ascent);
                x += g->advance;
            }
            x += size * 30 / 100;
        }
    }

    // Black pixels at a scanned edge come and go: a pixel next to white is
    // flipped now and then, and some dust lands on the page.
    void Roughen()
    {
        const size_t w = ScanPage::kWidth;
        for (size_t y = 1; y + 1 < ScanPage::kHeight; ++y) {
            for (size_t x = 1; x + 1 < w; ++x) {
                const size_t at = y * w + x;
                if (m_ink[at] != m_ink[at + 1] && (m_random.Next() & 7) == 0)
                    m_ink[at] ^= 1;
            }
        }
        for (int speck = 0; speck < 400; ++speck) {
            const int x = m_random.Between(0, int(w) - 4);
            const int y = m_random.Between(0, int(ScanPage::kHeight) - 4);
            const int size = m_random.Between(1, 3);
            for (int dy = 0; dy < size; ++dy)
                for (int dx = 0; dx < size; ++dx)
                    m_ink[size_t(y + dy) * w + size_t(x + dx)] = 1;
        }
    }

    void Finish(ScanPage& page)
    {
        const size_t w = ScanPage::kWidth;
        const size_t h = ScanPage::kHeight;
        const size_t rowBytes = ScanPage::RowBytes();
        page.bits.assign(rowBytes * h, 0);
        for (size_t y = 0; y < h; ++y)
            for (size_t x = 0; x < w; ++x)
                if (m_ink[y * w + x])
                    page.bits[y * rowBytes + x / 8] |= uint8_t(0x80 >> (x % 8));

        // The gray scan: ink coverage of the 3 x 3 neighbourhood between
        // paper (235) and ink (25), with a little grain.
        page.gray.assign(w * h, 235);
        for (size_t y = 0; y < h; ++y) {
            for (size_t x = 0; x < w; ++x) {
                int cover = 0;
                for (size_t yy = y ? y - 1 : 0; yy <= std::min(y + 1, h - 1); ++yy)
                    for (size_t xx = x ? x - 1 : 0; xx <= std::min(x + 1, w - 1); ++xx)
                        cover += m_ink[yy * w + xx];
                const int grain = int(m_random.Next() % 7) - 3;
                page.gray[y * w + x] = uint8_t(std::clamp(235 - cover * 210 / 9 + grain, 0, 255));
            }
        }
    }

private:
    Random& m_random;
    std::vector<uint8_t> m_ink;
};

ScanPage Build()
{
    Random random(0x5CA7B00C);
    const int bodySize = 100;    // 12 pt at 600 dpi
    const int headingSize = 170;
    const std::vector<Glyph> body = MakeFont(bodySize, 66, random);
    const std::vector<Glyph> heading = MakeFont(headingSize, 30, random);

    PageBuilder builder(random);
    const int left = 620;
    const int right = int(ScanPage::kWidth) - 620;
    int baseline = 640 + headingSize;
    builder.Line(heading, headingSize, left + 500, right - 500, baseline, true);
    baseline += headingSize * 2;
    const int bottom = int(ScanPage::kHeight) - 800;
    int linesLeft = random.Between(4, 12);
    bool first = true;
    for (; baseline < bottom; baseline += bodySize * 125 / 100) {
        const bool last = --linesLeft == 0;
        builder.Line(body, bodySize, left + (first ? 200 : 0), right, baseline, last);
        first = last;
        if (last)
            linesLeft = random.Between(4, 12);
    }
    // The page number.
    builder.Line(body, bodySize, int(ScanPage::kWidth) / 2 - 100, int(ScanPage::kWidth) / 2 + 100,
                 int(ScanPage::kHeight) - 450, false);
    builder.Roughen();

    ScanPage page;
    builder.Finish(page);
    return page;
}

}  // namespace

const ScanPage& ScanPage::Get()
{
    static const ScanPage page = Build();
    return page;
}
