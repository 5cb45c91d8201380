/*
 * Makes three test pictures from formulas, wraps them as image files or as a one-page PDF, and
 * judges how a renderer draws them reduced. Sample() is the one source of pixels for both
 * FileBytes() and PdfFile(). DrawReferences() has pdftoppm and mutool draw the PDF, and
 * FindPictures() then finds the drawn copies on a page as boxes. JudgeDrawing() pairs those boxes
 * by index, so it relies on PdfFile() placing the copies from left to right in the order of
 * kDrawnSides. Judge() blurs each box and accepts a drawing that is about as close to both
 * references as they are to each other.
 */
#include "support/ReducedPictures.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "RunProgram.h"

namespace reducedpictures {

namespace {

// A repeatable pseudo-random value 0 to 1 of an integer lattice point.
double Lattice(int x, int y, uint32_t seed)
{
    // Unsigned arithmetic wraps, so negative coordinates are fine and the value is the same on
    // every run.
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    // The low 24 bits over their largest value, so both 0 and 1 can occur.
    return double(h & 0xFFFFFF) / double(0xFFFFFF);
}

// Value noise: the lattice, cell pixels apart, interpolated smoothly.
double Noise(double x, double y, double cell, uint32_t seed)
{
    const double fx = x / cell, fy = y / cell;
    // floor(), unlike a cast, rounds down below zero too, which keeps fx - ix between 0 and 1.
    const int ix = int(std::floor(fx)), iy = int(std::floor(fy));
    // The curve is flat at 0 and 1, so neighbouring cells join without a crease. For x = 50 and
    // cell = 40, fx is 1.25 and the weight of the right-hand point is fade(0.25), about 0.156.
    auto fade = [](double t) { return t * t * (3 - 2 * t); };
    const double tx = fade(fx - ix), ty = fade(fy - iy);
    const double top = Lattice(ix, iy, seed) * (1 - tx) + Lattice(ix + 1, iy, seed) * tx;
    const double bottom = Lattice(ix, iy + 1, seed) * (1 - tx) + Lattice(ix + 1, iy + 1, seed) * tx;
    return top * (1 - ty) + bottom * ty;
}

uint8_t Byte(double v)
{
    // Rounds to nearest, then clamps: 0.5 gives 128 and 1.2 gives 255.
    return uint8_t(std::clamp(std::lround(v * 255), 0L, 255L));
}

// A landscape: a sky graded down to a haze, a soft sun, hills of fine
// textured grass, and a house whose windows are a grid of thin bars.
uint8_t Photograph(int x, int y, int c)
{
    const double sky[3] = {0.35, 0.55, 0.9}, haze[3] = {0.85, 0.88, 0.92};
    // The skyline, a row between 185 and 315. Rows count downwards, so a smaller y is sky, and the
    // division by `hill` below never meets zero.
    const double hill = 250 + 40 * std::sin(x / 70.0) + 25 * std::sin(x / 23.0 + 1);
    if (y < hill) {
        const double t = y / hill;
        double v = sky[c] * (1 - t) + haze[c] * t;
        const double sun = std::hypot(x - 340.0, y - 110.0);
        // The sun is full within 30 pixels of its centre and gone at 60; at 45 the weight is 0.5.
        // Multiplying by 1 - v moves the colour towards white without passing it, and the weaker
        // blue leaves a warm tint.
        v += std::clamp((60 - sun) / 30, 0.0, 1.0) * (1.0 - v) * (c == 2 ? 0.6 : 1.0);
        return Byte(v + 0.03 * (Noise(x, y, 40, 7) - 0.5));
    }
    // Reached only below the skyline, so where the hill dips under row 290 the sky covers the top
    // of the house.
    if (x >= 90 && x < 210 && y >= 290 && y < 400) {
        // The house: a wall with windows of bars three pixels apart.
        const bool window = ((x - 110) % 40 < 24 && (y - 310) % 45 < 28 && x >= 110 && y >= 310 && y < 390);
        // The windows span columns 110-133, 150-173 and 190-209 (cut by the house's edge) and rows
        // 310-337 and 355-382. The lower bounds in the test matter, because % gives negative
        // results left of 110 and above 310, which would pass as window.
        if (window)
            return Byte((x % 3 == 0 || y % 3 == 0) ? 0.15 : 0.75);
        const double wall[3] = {0.7, 0.45, 0.35};
        return Byte(wall[c] * (0.85 + 0.3 * Noise(x, y, 3, 11)));
    }
    const double grass[3] = {0.25, 0.5, 0.15};
    // The weights add up to 1, so the brightness runs from 0.5 to 1.5 times the grass colour, with
    // detail at 32 pixels, 6 pixels and single pixels.
    const double texture = 0.5 * Noise(x, y, 32, 3) + 0.3 * Noise(x, y, 6, 5) + 0.2 * Lattice(x, y, 9);
    return Byte(grass[c] * (0.5 + texture));
}

// A line engraving of a lit sphere on a graded ground: the tone is cut as
// parallel lines 2.5 pixels apart at a slant, thicker where it is darker,
// crossed by a second set in the shadows.
uint8_t Engraving(int x, int y)
{
    const double dx = x - 230.0, dy = y - 220.0, r = 150;
    double tone;  // 0 white to 1 black
    if (dx * dx + dy * dy < r * r) {
        // Height of the sphere's surface towards the viewer, 1 at the centre and 0 at the rim.
        // With dx / r and dy / r it forms the surface normal.
        const double z = std::sqrt(r * r - dx * dx - dy * dy) / r;
        // The normal times a light direction of about unit length from the upper left; a side
        // turned away clamps to 0. The tone then runs from 0.1 in full light to 0.9 in shadow.
        const double lit = std::clamp(-0.5 * dx / r - 0.55 * dy / r + 0.67 * z, 0.0, 1.0);
        tone = 0.9 - 0.8 * lit;
    } else {
        tone = 0.15 + 0.5 * y / double(kSide);
    }
    const double period = 2.5;
    // Positions along two directions at right angles, counted in line periods, so the fractional
    // part tells how far a pixel lies into its line.
    const double u = (x * 0.866 + y * 0.5) / period, v = (x * 0.5 - y * 0.866) / period;
    const double cut = u - std::floor(u), cross = v - std::floor(v);
    // The inked share of a period grows with the tone: 0.5 inks 0.4 of 2.5 pixels, a line one
    // pixel thick.
    bool ink = cut < tone * 0.8;
    // The crossing lines start from no width at tone 0.55, so they set in without a visible step;
    // at 0.9 they ink 0.42 of the period.
    if (tone > 0.55)
        ink = ink || cross < (tone - 0.55) * 1.2;
    return ink ? 20 : 235;
}

// Line art: circles, a star of lines, a square hatched with one-pixel lines
// four pixels apart and a zigzag, in black strokes on white.
uint8_t LineArt(int x, int y)
{
    auto near = [](double d, double width) { return std::fabs(d) <= width / 2; };
    const double cx = x - 170.0, cy = y - 170.0, d = std::hypot(cx, cy);
    if (near(d - 120, 3) || near(d - 90, 2) || near(d - 60, 1.2))
        return 0;
    for (int k = 0; k < 12; ++k) {
        const double a = k * 3.14159265 / 12;
        if (d < 55 && near(cx * std::sin(a) - cy * std::cos(a), 1.5))
            return 0;
    }
    if (x >= 300 && x < 450 && y >= 60 && y < 210 && (x + y) % 4 == 0)
        return 0;
    const int t = x % 30;
    // The zigzag repeats every 30 columns: its offset from row 380 climbs from -30 at t = 0 to 30
    // at t = 15, then falls back.
    if (x >= 300 && x < 450 && near(y - (380 + (t < 15 ? t * 4 - 30 : 90 - t * 4)), 2.5))
        return 0;
    // A row of upright dashes, two columns black and four white, ten rows high.
    if (x >= 40 && x < 450 && y >= 430 && y < 440 && x % 6 < 2)
        return 0;
    return 255;
}

std::string Deflate(const std::string& raw)
{
    // compressBound() gives the most the output can need; compress2() then puts the real length in
    // `size`, to which the string is cut.
    uLongf size = compressBound(uLong(raw.size()));
    std::string out(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
                  uLong(raw.size()), 9) != Z_OK)
        return {};
    out.resize(size);
    return out;
}

// A box of a page softened by a 5 x 5 box average of each channel (pixels
// past the page's edges repeat the edge): three values a pixel, rows of
// `width` pixels, for the top-left width x height of the box.
std::vector<float> BlurredBox(const lectrapage::PageBitmap& page, const Box& box, int width, int height)
{
    // Rows first: the sums of five pixels across, for the box's rows and the
    // two rows above and below it.
    const int rows = height + 4;
    // Splitting the 5 x 5 sum into a pass across and a pass down gives the same result with 10
    // additions a value where a direct sum takes 25.
    std::vector<float> across(size_t(rows) * size_t(width) * 3);
    const uint8_t* pixels = page.pixels.data();
    auto at = [&](int x, int y) {
        return pixels + (size_t(std::clamp(y, 0, page.height - 1)) * size_t(page.width) +
                         size_t(std::clamp(x, 0, page.width - 1))) * 4;
    };
    for (int r = 0; r < rows; ++r)
        for (int x = 0; x < width; ++x) {
            float sums[3] = {0, 0, 0};
            for (int dx = -2; dx <= 2; ++dx) {
                // Row r of `across` is page row box.top + r - 2, so rows 0 and 1 lie above the
                // box.
                const uint8_t* p = at(box.left + x + dx, box.top + r - 2);
                for (int c = 0; c < 3; ++c)
                    sums[c] += p[c];
            }
            for (int c = 0; c < 3; ++c)
                across[(size_t(r) * size_t(width) + size_t(x)) * 3 + size_t(c)] = sums[c];
        }
    std::vector<float> out(size_t(width) * size_t(height) * 3);
    for (int y = 0; y < height; ++y)
        for (int i = 0; i < width * 3; ++i) {
            float sum = 0;
            // Rows y to y + 4 of `across` are box rows y - 2 to y + 2, which centres the average
            // on row y.
            for (int dy = 0; dy < 5; ++dy)
                sum += across[size_t(y + dy) * size_t(width) * 3 + size_t(i)];
            out[size_t(y) * size_t(width) * 3 + size_t(i)] = sum / 25;
        }
    return out;
}

// The mean difference of two blurred boxes of one size over their inside.
double InsideDifference(const std::vector<float>& a, const std::vector<float>& b, int width, int height)
{
    double total = 0;
    int64_t count = 0;
    // Leaves out a rim of two pixels, where the 5 x 5 average takes in pixels from outside the box
    // and so depends on the page around the picture.
    for (int y = 2; y < height - 2; ++y)
        for (int i = 2 * 3; i < (width - 2) * 3; ++i) {
            const size_t at = size_t(y) * size_t(width) * 3 + size_t(i);
            total += std::fabs(double(a[at]) - double(b[at]));
            ++count;
        }
    // Nothing to compare counts as 255, the largest difference there can be.
    return count > 0 ? total / double(count) : 255;
}

}  // namespace

const char* Name(Picture picture)
{
    switch (picture) {
    case Picture::kPhotograph: return "photograph";
    case Picture::kEngraving: return "engraving";
    case Picture::kLineArt: return "line art";
    }
    return "?";
}

int Components(Picture picture) { return picture == Picture::kPhotograph ? 3 : 1; }

bool IsJpeg(Picture picture) { return picture != Picture::kLineArt; }

uint8_t Sample(Picture picture, int x, int y, int c)
{
    // The grey frame is darker than the limit FindPictures() uses, so a picture whose own edge is
    // white still shows its full outline on the white page.
    if (x < kFrame || y < kFrame || x >= kSide - kFrame || y >= kSide - kFrame)
        return 128;
    switch (picture) {
    case Picture::kPhotograph: return Photograph(x, y, c);
    case Picture::kEngraving: return Engraving(x, y);
    case Picture::kLineArt: return LineArt(x, y);
    }
    return 0;
}

rendertest::Bytes FileBytes(Picture picture)
{
    auto sample = [picture](int x, int y, int c) { return Sample(picture, x, y, c); };
    if (IsJpeg(picture))
        return rendertest::EncodeJpeg(kSide, kSide, Components(picture), sample, 92);
    std::vector<rendertest::Bytes> rows(kSide, rendertest::Bytes(kSide));
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            rows[size_t(y)][size_t(x)] = Sample(picture, x, y, 0);
    return rendertest::EncodePng(kSide, kSide, 0, 8, false, rows, {}, {}, nullptr);
}

std::string PdfFile(Picture picture)
{
    // Page 492 x 256 pixels at 144 dpi: points are half pixels.
    std::string content;
    int left = 8;
    for (int side : kDrawnSides) {
        // Sides are in pixels and two pixels make a point, so an odd side ends in ".5": 55 becomes
        // "27.5".
        const std::string w = std::to_string(side / 2) + (side % 2 ? ".5" : "");
        // PDF measures y from the bottom of the page. Leaving 8 pixels above the picture, a side
        // of 55 has its lower edge at (256 - 8 - 55) / 2 = 96.5 points.
        const double bottom = (256 - 8 - side) / 2.0;
        const std::string x = std::to_string(left / 2) + (left % 2 ? ".5" : "");
        const std::string y = std::to_string(int(bottom)) + (bottom != std::floor(bottom) ? ".5" : "");
        // The matrix stretches the image's unit square to w x w points at (x, y). q and Q undo it,
        // as the next copy's matrix would otherwise build on this one.
        content += "q " + w + " 0 0 " + w + " " + x + " " + y + " cm /Im0 Do Q\n";
        // The gap of 8 white pixels is what lets FindPictures() tell neighbouring copies apart.
        left += side + 8;
    }
    std::string image;
    std::string dictionary = "<< /Type /XObject /Subtype /Image /Width " + std::to_string(kSide) + " /Height " +
                             std::to_string(kSide) + " /ColorSpace /Device" +
                             (Components(picture) == 3 ? "RGB" : "Gray") + " /BitsPerComponent 8";
    if (IsJpeg(picture)) {
        // The JPEG file goes in unchanged, so the PDF and FileBytes() hold the same compressed
        // data.
        const rendertest::Bytes jpeg = FileBytes(picture);
        image.assign(jpeg.begin(), jpeg.end());
        dictionary += " /Filter /DCTDecode";
    } else {
        std::string raw;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
                raw += char(Sample(picture, x, y, 0));
        image = Deflate(raw);
        dictionary += " /Filter /FlateDecode";
    }
    dictionary += " /Length " + std::to_string(image.size()) + " >>";

    // Entry i becomes object i + 1, and references such as "5 0 R" are written out by hand, so the
    // order here must match them.
    const std::string objects[] = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 246 128] /Resources << /XObject << /Im0 5 0 R >> >> "
        "/Contents 4 0 R >>",
        "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
        dictionary + "\nstream\n" + image + "\nendstream",
    };
    std::string pdf = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
    std::vector<size_t> offsets;
    for (size_t i = 0; i < std::size(objects); ++i) {
        // Taken before the object is written: the cross-reference table needs the byte at which "N
        // 0 obj" starts.
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const size_t xref = pdf.size();
    pdf += "xref\n0 " + std::to_string(std::size(objects) + 1) + "\n0000000000 65535 f \n";
    for (size_t offset : offsets) {
        // Table entries have a fixed length of 20 bytes, so the offset is padded to ten digits: 15
        // becomes "0000000015". The space before the line end counts towards the 20.
        std::string digits = std::to_string(offset);
        pdf += std::string(10 - digits.size(), '0') + digits + " 00000 n \n";
    }
    pdf += "trailer\n<< /Size " + std::to_string(std::size(objects) + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

std::vector<Box> FindPictures(const lectrapage::PageBitmap& page)
{
    // One channel below 235 is enough, so light but strongly coloured pixels count while
    // near-white ones do not.
    auto ink = [&page](int x, int y) {
        const uint32_t rgb = page.RGB(x, y);
        return (rgb >> 16 & 0xFF) < 235 || (rgb >> 8 & 0xFF) < 235 || (rgb & 0xFF) < 235;
    };
    // Runs of indices for which has(i) holds, within [from, to).
    auto runs = [](int from, int to, const auto& has) {
        std::vector<std::pair<int, int>> found;
        // Each run is a half-open pair: if has(i) holds for 3, 4, 5 and 9, the result is (3, 6)
        // and (9, 10).
        for (int i = from; i < to;) {
            if (!has(i)) {
                ++i;
                continue;
            }
            int end = i;
            while (end < to && has(end))
                ++end;
            found.emplace_back(i, end);
            i = end;
        }
        return found;
    };
    std::vector<Box> boxes;
    // First the page is cut into bands of rows with ink, then each band into columns. Boxes
    // therefore come out from top to bottom and, within a band, from left to right.
    const auto rowRuns = runs(0, page.height, [&](int y) {
        for (int x = 0; x < page.width; ++x)
            if (ink(x, y))
                return true;
        return false;
    });
    for (const auto& [top, bottom] : rowRuns) {
        // The bindings are copied by init-captures because a C++17 lambda cannot capture
        // structured bindings directly.
        const auto columnRuns = runs(0, page.width, [&, top = top, bottom = bottom](int x) {
            for (int y = top; y < bottom; ++y)
                if (ink(x, y))
                    return true;
            return false;
        });
        for (const auto& [left, right] : columnRuns) {
            // A band is as high as its tallest picture, so the rows are searched again within
            // these columns to fit a smaller one. Blank rows inside a picture do not split it, as
            // only the first start and last end are used.
            const auto inner = runs(top, bottom, [&, left = left, right = right](int y) {
                for (int x = left; x < right; ++x)
                    if (ink(x, y))
                        return true;
                return false;
            });
            if (!inner.empty())
                boxes.push_back({left, inner.front().first, right, inner.back().second});
        }
    }
    return boxes;
}

bool DrawReferences(const std::string& pdf, const std::string& folder, lectrapage::PageBitmap references[2])
{
    // With -singlefile pdftoppm appends ".png" to the name it is given, while mutool writes to the
    // exact name; hence the two forms.
    const std::string poppler = folder + "/pdftoppm", mupdf = folder + "/mutool.png";
    // Both draw at 144 dpi, the scale PdfFile() lays its page out for. Another value would change
    // the drawn sizes that JudgeDrawing() expects.
    if (lectrapdf::RunProgram({"pdftoppm", "-q", "-r", "144", "-f", "1", "-l", "1", "-singlefile", "-png", pdf,
                               poppler}) != 0 ||
        lectrapdf::RunProgram({"mutool", "draw", "-q", "-r", "144", "-o", mupdf, pdf, "1"}) != 0)
        return false;
    std::string error;
    // The order matters: JudgeDrawing() names references[0] as pdftoppm and references[1] as
    // mutool in its messages.
    return lectrapage::ReadPng(poppler + ".png", &references[0], &error, int64_t(1) << 24) &&
           lectrapage::ReadPng(mupdf, &references[1], &error, int64_t(1) << 24);
}

bool DrawReferences(Picture picture, const std::string& folder, lectrapage::PageBitmap references[2])
{
    const std::string pdf = folder + "/picture.pdf";
    {
        // The stream lives in a block of its own so that the file is flushed and closed before the
        // programs read it.
        std::ofstream out(pdf, std::ios::binary | std::ios::trunc);
        out << PdfFile(picture);
        if (!out)
            return false;
    }
    return DrawReferences(pdf, folder, references);
}

double BlurredMeanDifference(const lectrapage::PageBitmap& a, const Box& boxA, const lectrapage::PageBitmap& b,
                             const Box& boxB)
{
    // Boxes may differ by a pixel through edge rounding, so the size common to both is compared,
    // lined up at the top left.
    const int width = std::min(boxA.Width(), boxB.Width()), height = std::min(boxA.Height(), boxB.Height());
    if (width <= 4 || height <= 4)
        return 255;
    return InsideDifference(BlurredBox(a, boxA, width, height), BlurredBox(b, boxB, width, height), width, height);
}

Judgement Judge(const lectrapage::PageBitmap& own, const Box& ownBox, const lectrapage::PageBitmap references[2],
                const Box referenceBoxes[2])
{
    Judgement j;
    // One size for all three, so that the three differences cover the same area and can be set
    // against each other.
    const int width = std::min({ownBox.Width(), referenceBoxes[0].Width(), referenceBoxes[1].Width()});
    const int height = std::min({ownBox.Height(), referenceBoxes[0].Height(), referenceBoxes[1].Height()});
    if (width <= 4 || height <= 4) {
        j.references = j.first = j.second = 255;
        return j;
    }
    const std::vector<float> mine = BlurredBox(own, ownBox, width, height);
    const std::vector<float> first = BlurredBox(references[0], referenceBoxes[0], width, height);
    const std::vector<float> second = BlurredBox(references[1], referenceBoxes[1], width, height);
    j.references = InsideDifference(first, second, width, height);
    j.first = InsideDifference(mine, first, width, height);
    j.second = InsideDifference(mine, second, width, height);
    // The spread between the references sets the allowance: if they differ by 3, ours may differ
    // from each by up to 3 + kMargin. Being close to just one of them is not enough.
    j.agrees = j.first <= j.references + kMargin && j.second <= j.references + kMargin;
    return j;
}

std::string JudgeDrawing(const lectrapage::PageBitmap& own, const lectrapage::PageBitmap references[2])
{
    const std::vector<Box> ours = FindPictures(own);
    const std::vector<Box> theirs[2] = {FindPictures(references[0]), FindPictures(references[1])};
    const size_t count = std::size(kDrawnSides);
    // Boxes are paired by index below, so one missing or extra box on a page would compare the
    // wrong pictures.
    if (ours.size() != count || theirs[0].size() != count || theirs[1].size() != count)
        return "found " + std::to_string(ours.size()) + " drawn pictures (the references " +
               std::to_string(theirs[0].size()) + " and " + std::to_string(theirs[1].size()) + "), not 3\n";
    // Stays empty when every size agrees; otherwise it gains one line for each size that fails.
    std::string problems;
    for (size_t i = 0; i < count; ++i) {
        const std::string at = "at 1/" + std::to_string(kReductions[i]) + ": ";
        // One pixel either way is allowed for rounding at the edges. A picture further off is
        // reported for its size alone and its pixels are not compared.
        if (std::abs(ours[i].Width() - kDrawnSides[i]) > 1 || std::abs(ours[i].Height() - kDrawnSides[i]) > 1) {
            problems += at + "drawn " + std::to_string(ours[i].Width()) + " x " + std::to_string(ours[i].Height()) +
                        " pixels, not " + std::to_string(kDrawnSides[i]) + "\n";
            continue;
        }
        const Box referenceBoxes[2] = {theirs[0][i], theirs[1][i]};
        const Judgement j = Judge(own, ours[i], references, referenceBoxes);
        if (!j.agrees)
            problems += at + "differs from pdftoppm by " + std::to_string(j.first) + ", from mutool by " +
                        std::to_string(j.second) + ", the references from each other by " +
                        std::to_string(j.references) + "\n";
    }
    return problems;
}

}  // namespace reducedpictures
